/*
 * Parses the build's dotted TESSALY_VERSION into four numbers and formats them back as text.
 */
#include "platform/ProgramVersion.h"

#include <QStringList>

namespace platform {

std::array<int, 4> programVersionNumbers()
{
    const QStringList parts = QStringLiteral(TESSALY_VERSION).split(QLatin1Char('.'));
    std::array<int, 4> numbers{};
    // Extra parts are dropped; missing or non-numeric parts give 0, so "2.5" yields {2, 5, 0, 0}.
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(numbers.size()); ++i)
        numbers[std::size_t(i)] = parts[i].toInt();
    return numbers;
}

QString programVersionText()
{
    const auto numbers = programVersionNumbers();
    return QStringLiteral("%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}

} // namespace platform
