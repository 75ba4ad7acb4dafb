#pragma once

class TResultSetDataLink;
class ResultFrame;

// The find commands on a result view. The find dialog's side implements them
// (grid search over the rows table, text search in the text view) and is handed
// to every binding; without one, the binding's find commands do nothing.
class ResultSetFinder
{
public:
    virtual ~ResultSetFinder() = default;
    // Opens the find dialog for the frame showing the store and searches.
    virtual void find(TResultSetDataLink& store, ResultFrame& frame) = 0;
    // Searches again with the store's last search.
    virtual void repeatFind(TResultSetDataLink& store, ResultFrame& frame) = 0;
};
