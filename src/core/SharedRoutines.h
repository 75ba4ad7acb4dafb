#pragma once

#include "core/TSQLConnectionProperties.h"

#include <QString>
#include <QStringList>

// True when an argument (the program path included) is "/" or "-" followed by the name,
// compared in upper case. The first form reads the application's arguments.
bool HasCommandLineSwitch(const QString& name);
bool HasCommandLineSwitch(const QString& name, const QStringList& arguments);

// The database file named on the command line: the first argument after the program path
// that is not a switch, as an absolute path; empty when there is none. A switch is "-"
// followed by anything, or "/" followed by a plain word ("/DEBUG") that names no existing
// file, so that absolute paths are never taken for switches.
QString databaseFileArgument(const QStringList& arguments);

// "SQL Server Compact Edition " and the connection's server version text.
QString EngineText(const TSQLConnectionProperties& properties);

// "h:mm:ss" for a duration in whole seconds (75 gives "0:01:15"); a negative duration
// counts as 0.
QString FormatElapsed(qint64 seconds);

// The text cut to width display cells (DisplayWidth) or filled with blanks on the right up
// to width cells, so that aligned text lines up also with wide and combining characters. A
// cut keeps whole characters: one that would overrun the width is left out and its place
// filled with a blank.
QString PadOrTruncate(const QString& text, int width);
