/*
 * Looks up user texts with gettext and fills the "%d" placeholders of a translated format with
 * numbers in order.
 */
#include "resultsets/UiText.h"

#include <libintl.h>

namespace resultsets {

QString UiText::translated(const char* text) { return QString::fromUtf8(gettext(text)); }

QString UiText::format(const char* format, std::initializer_list<qint64> numbers)
{
    const QString pattern = translated(format);
    QString text;
    text.reserve(pattern.size() + 16);
    auto number = numbers.begin();
    // A "%d" with no number left stays as written, extra numbers are ignored, and any other '%' is
    // copied: "%d of %d" with {3} gives "3 of %d".
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('d')
            && number != numbers.end()) {
            text += QString::number(*number++);
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}

} // namespace resultsets
