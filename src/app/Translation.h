#pragma once

#include <QString>

// The translation lookup for texts the program builds for the user. The text is looked up
// in the gettext catalogue of the text domain "tessaly" (bound to share/locale beside the
// program when that folder exists); with no catalogue or no entry the text comes back
// unchanged. Texts are UTF-8; format strings keep their printf placeholders.
QString tr_(const char* text);
