/*
 * Helpers shared across the program: command-line switch checks, the database-file argument, the
 * engine name text, an elapsed-time format and cell-aligned padding. PadOrTruncate takes both its
 * cut point and its padding width from DisplayWidth.
 */
#include "core/SharedRoutines.h"

#include "core/DisplayWidth.h"
#include "core/Translation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

bool HasCommandLineSwitch(const QString& name)
{
    return HasCommandLineSwitch(name, QCoreApplication::arguments());
}

bool HasCommandLineSwitch(const QString& name, const QStringList& arguments)
{
    const QString upperName = name.toUpper();
    const QString slashForm = QLatin1Char('/') + upperName;
    const QString dashForm = QLatin1Char('-') + upperName;
    for (const QString& argument : arguments) {
        const QString upperArgument = argument.toUpper();
        // Both sides are upper-cased, so "-debug" and "/Debug" both match the name "DEBUG".
        if (upperArgument == slashForm || upperArgument == dashForm)
            return true;
    }
    return false;
}

namespace {

bool isCommandLineSwitch(const QString& argument)
{
    static const QRegularExpression slashWord(QStringLiteral("^/\\w+$"));
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    // A "/word" that names an existing file is taken as a path, not as a switch.
    return slashWord.match(argument).hasMatch() && !QFileInfo::exists(argument);
}

} // namespace

QString databaseFileArgument(const QStringList& arguments)
{
    // Index 0 is the program path and is never taken as the database file.
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (!argument.isEmpty() && !isCommandLineSwitch(argument))
            return QFileInfo(argument).absoluteFilePath();
    }
    return QString();
}

QString EngineText(const TSQLConnectionProperties& properties)
{
    return tr_("SQL Server Compact Edition ") + properties.ServerVersion;
}

QString FormatElapsed(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    // 3725 seconds gives 1 hour, 2 minutes and 5 seconds, shown as "1:02:05"; hours are neither
    // padded nor capped.
    const qint64 minutes = seconds % 3600 / 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PadOrTruncate(const QString& text, int width)
{
    if (width <= 0)
        return QString();
    const qsizetype cut = DisplayWidth::indexAtColumn(text, width);
    // A wide character that would cross the width is left out. For "ab" followed by one wide
    // character at width 3, the cut is at index 2 (column 2), and one blank fills the text to 3
    // cells.
    return text.left(cut) + QString(width - DisplayWidth::columnAtIndex(text, cut), QLatin1Char(' '));
}
