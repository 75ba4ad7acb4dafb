#pragma once

#include <QString>

// A name as the SQL the program writes quotes it: in brackets, or, when it holds a "]" (which
// brackets cannot carry in every engine), in double quotes with any double quote doubled.
QString quotedSqlName(const QString& name);
