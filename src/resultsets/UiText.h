#pragma once

#include <QString>

#include <initializer_list>

namespace resultsets {

// Texts the result views build for the user, looked up in the translation
// catalogue (unchanged when there is none).
class UiText
{
public:
    static QString translated(const char* text);
    // The translated format with each "%d", in order, replaced by the next
    // number; a format with fewer or more "%d" than numbers stays well-defined.
    static QString format(const char* format, std::initializer_list<qint64> numbers);
};

} // namespace resultsets
