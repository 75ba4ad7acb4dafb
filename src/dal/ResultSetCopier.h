#pragma once

#include "dal/FieldDef.h"

#include <array>
#include <cstdint>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace dal {

class TMSQuery;
class TVirtualTable;
class TableColumn;

// Copies a query's current result set into a TVirtualTable, reading each value
// straight from the engine into the table's typed columns (no intermediate
// values). Keeps, per field, how its values are read, and turns a field to
// text when a value does not fit its kind.
class ResultSetCopier
{
public:
    ResultSetCopier(TMSQuery& query, TVirtualTable& table);
    // Copies the rows from the query's current one to the end.
    void copyRows();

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

    TMSQuery& m_query;
    TVirtualTable& m_table;
    sqlite3_stmt* m_statement;
    std::vector<Target> m_targets;
};

} // namespace dal
