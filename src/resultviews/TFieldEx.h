#pragma once

#include <QString>

// One row of a grid binding's column definitions: where a column of a query
// comes from and how it is typed (type codes as the result set store gives them).
struct TFieldEx
{
    QString databaseName;
    QString tableName;
    QString fieldNameBase;
    QString fieldNameDisplayed;
    QString displayType;
    int fieldType = 0;
    bool isWideString = false;
    int size = 0;
    int precision = 0;
    int scale = 0;
    int memtableIndex = 0;
};
