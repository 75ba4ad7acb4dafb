/*
 * Turns engine errors and other exceptions into the text lines shown to the user, and reads a line
 * number back out of a heading. heading and lineOfHeading use the same translated format, so a
 * heading written in the current language is recognised again.
 */
#include "core/EngineErrorText.h"

#include "core/Translation.h"
#include "engine/EngineError.h"

#include <QRegularExpression>

QString EngineErrorText::heading(const dal::EngineError& error)
{
    // asprintf takes a C format string, so the translated format is passed as UTF-8.
    return QString::asprintf(tr_("Level %d, State %d, Line %d").toUtf8().constData(), int(error.severity()),
                             int(error.state()), int(error.line()));
}

std::optional<int> EngineErrorText::lineOfHeading(const QString& text)
{
    QStringList pieces = tr_("Level %d, State %d, Line %d").split(QStringLiteral("%d"));
    for (QString& piece : pieces)
        piece = QRegularExpression::escape(piece);
    // Each "%d" becomes a signed-integer capture between the escaped literal pieces, so the
    // surrounding text must match the translation exactly.
    const QString pattern = pieces.join(QStringLiteral("(-?\\d+)"));
    const QRegularExpression heading(QStringLiteral("^") + pattern + QStringLiteral("$"));
    const QRegularExpressionMatch match = heading.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(heading.captureCount()).toInt();
}

QStringList EngineErrorText::lines(const dal::EngineError& error)
{
    return QStringList{heading(error)} + errorLines(error);
}

QString EngineErrorText::messageOf(const std::exception& error)
{
    if (const auto* dalError = dynamic_cast<const dal::DalError*>(&error))
        return dalError->message();
    return QString::fromUtf8(error.what());
}

QStringList EngineErrorText::messageLines(const std::exception& error)
{
    if (const auto* engineError = dynamic_cast<const dal::EngineError*>(&error))
        return lines(*engineError);
    return {messageOf(error)};
}

QStringList EngineErrorText::errorLines(const dal::EngineError& error)
{
    QStringList lines;
    for (const dal::EngineErrorItem& item : error.errors())
        lines.append(errorLine(item.number, item.message));
    return lines;
}

QString EngineErrorText::errorLine(int number, const QString& message)
{
    return QString::asprintf(tr_("SQL error %d: %s").toUtf8().constData(), number, message.toUtf8().constData());
}
