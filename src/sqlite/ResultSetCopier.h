#pragma once

#include "engine/FieldDef.h"

#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace dal {

class CopyObserver;
class TMSQuery;
class TVirtualTable;
class TableColumn;

// Copies a query's current result set into a TVirtualTable, reading each value
// straight from the engine into the table's typed columns (no intermediate
// values). Keeps, per field, how its values are read, and turns a field to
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

    // observer may be null: nobody else reads the table during the copy.
    ResultSetCopier(TMSQuery& query, TVirtualTable& table, CopyObserver* observer = nullptr);
    // Copies the rows from the query's current one to the end. When reading
    // fails, the complete rows stay counted and the failure propagates.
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
    bool tryCopyTyped(Target& target, sqlite3_value* value, int type);
    static bool copyDateTime(Target& target, sqlite3_value* value, int type);
    static void appendText(Target& target, const char* text, int length);
    void widen(Target& target, int field);
    void publishIfDue();
    void publish();
    void exclusively(const std::function<void()>& change);

    TMSQuery& m_query;
    TVirtualTable& m_table;
    CopyObserver* m_observer;
    sqlite3_stmt* m_statement;
    std::vector<Target> m_targets;
    int m_copied;                 // rows whose every value is in the columns
    QElapsedTimer m_sincePublished;
};

} // namespace dal
