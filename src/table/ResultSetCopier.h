#pragma once

#include "engine/FieldDef.h"
#include "engine/Value.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace dal {

class Command;
class CopyObserver;
class TVirtualTable;
class TableColumn;

// Copies a command's current result set into a TVirtualTable, reading each value
// straight from the engine into the table's typed columns (no intermediate
// values). The one owner of the copy of a result set into a table. Keeps, per field, how its values are read, and turns a field to
// text when a value does not fit its kind.
//
// Rows are handed out in chunks (see CopyObserver): recordCount() grows every
// chunkRows rows, and every 64 rows when publishInterval has passed since the
// last step, so that slow results show their first rows soon too.
class ResultSetCopier
{
public:
    static constexpr int chunkRows = 1024;
    static constexpr int publishIntervalMs = 100;

    // Replaces the table's definitions and rows with the command's current result set: the
    // fields with their definitions, then every row from the current one to the end of the
    // result set; opens the table. Text and binary fields sized by values get the longest
    // value as size. A value that its field's type cannot hold without loss (text in an
    // integer column, say) turns that field into a WideString field, so that nothing is
    // lost. Engine errors while reading (cancel) propagate; the table is then empty.
    static void copyAll(Command& query, TVirtualTable& table);
    // The same for a reader on another thread (see CopyObserver): the rows are handed out
    // in chunks as they arrive. When reading fails, the complete rows stay and the failure
    // propagates; the caller decides what to keep.
    static void copyAll(Command& query, TVirtualTable& table, CopyObserver& observer);

    // Copies into a table that has the command's field definitions already
    // (TVirtualTable::takeFieldDefinitions). observer may be null: nobody else reads the
    // table during the copy.
    ResultSetCopier(Command& query, TVirtualTable& table, CopyObserver* observer = nullptr);
    // Copies the rows from the query's current one to the end. When reading
    // fails, the complete rows stay counted, fields sized by values get the
    // longest of them as size, and the failure propagates.
    void copyRows();
    // Copies at most limit rows (and hands them out); returns how many it
    // copied, 0 at the end of the result set. finish() after the last.
    int copySome(int limit);
    // Gives fields sized by values the length of their longest value so far.
    void finish();
    // Drops the rows copied so far (a reader that streams them took them); the
    // next copySome() starts at row 0 again.
    void emptyTable();

private:
    enum class Reader { Integer, Boolean, Real, DateTime, Decimal, Guid, Text, Bytes, WidenedText };

    // How one field is copied; the cache holds the last date seen in a
    // date-time field, since neighbouring rows often share it.
    struct Target
    {
        Reader reader;
        TableColumn* column;
        FieldDef* definition;
        int longest; // longest value so far of a field sized by values (UTF-16 units or bytes), -1 otherwise
        std::array<char, 10> cachedDate{};
        std::int64_t cachedDay = -1;
    };

    static Reader readerFor(const FieldDef& field);
    void copyValue(Target& target, int field);
    bool tryCopyTyped(Target& target, const Value& value, int field);
    static bool copyDateTime(Target& target, const Value& value);
    static void appendText(Target& target, const char* text, int length);
    void widen(Target& target, int field);
    void publishIfDue();
    void publish();
    void exclusively(const std::function<void()>& change);

    Command& m_query;
    TVirtualTable& m_table;
    CopyObserver* m_observer;
    std::vector<Target> m_targets;
    std::vector<Value> m_row; // the values of the row being copied, one per field
    int m_copied;                 // rows whose every value is in the columns
    QElapsedTimer m_sincePublished;
};

} // namespace dal
