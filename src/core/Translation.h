#pragma once

#include <QString>

#include <initializer_list>

// The translation lookup for texts the program builds for the user. Texts are looked up in
// the gettext catalogue of the text domain "tessaly"; with no catalogue or no entry the text
// comes back unchanged. Texts are UTF-8; format strings keep their printf placeholders.

// Binds the text domain to the catalogue folder, by default share/locale beside the
// program's folder when that exists. Both programs call it once at start-up, before any
// text is looked up.
void bindTranslationDomain(const QString& catalogueFolder = QString());

QString tr_(const char* text);

// The translated format with each "%d", in order, replaced by the next number; a
// translation with fewer or more "%d" than numbers stays well-defined.
QString trNumbers(const char* format, std::initializer_list<qint64> numbers);
