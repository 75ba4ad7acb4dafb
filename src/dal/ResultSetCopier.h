#pragma once

#include "dal/FieldDef.h"

#include <vector>

struct sqlite3_stmt;

namespace dal {

class TMSQuery;
class TVirtualTable;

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

    static Reader readerFor(const FieldDef& field);
    void copyValue(int field);
    bool tryCopyTyped(int field, int type);
    void appendText(int field, const char* text, int length);
    void widen(int field);
    void finishSizes();

    TMSQuery& m_query;
    TVirtualTable& m_table;
    sqlite3_stmt* m_statement;
    std::vector<Reader> m_readers;
    std::vector<int> m_longest; // longest value per field sized by values (UTF-16 units or bytes), -1 otherwise
};

} // namespace dal
