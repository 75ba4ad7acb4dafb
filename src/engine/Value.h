#pragma once

#include <QtGlobal>

namespace dal {

// One value of the current row as the engine holds it, read without a copy: valid until
// the command moves to the next row. Numbers carry no text: Command::engineText gives a
// number's text as the engine writes it.
struct Value
{
    enum class Kind { Null, Integer, Real, Text, Bytes };

    Kind kind = Kind::Null;
    int size = 0; // Text and Bytes: the bytes at data
    // Which member holds the value is the kind's.
    union {
        qint64 integer = 0; // Integer
        double real;        // Real
        const char* data;   // Text (UTF-8) and Bytes
    };

    bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
    // The value as a double: an Integer converted, a Real as it is.
    double number() const { return kind == Kind::Integer ? double(integer) : real; }
};

} // namespace dal
