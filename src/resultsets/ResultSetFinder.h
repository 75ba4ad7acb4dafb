#pragma once

class TResultSetDataLink;

// The find commands on a result view. The find dialog's side implements them
// (grid search over the rows table, text search in the text view) and is handed
// to every store; without one, the store's find commands do nothing.
class ResultSetFinder
{
public:
    virtual ~ResultSetFinder() = default;
    // Opens the find dialog for the store's attached view and searches.
    virtual void find(TResultSetDataLink& store) = 0;
    // Searches again with the store's last search.
    virtual void repeatFind(TResultSetDataLink& store) = 0;
};
