/*
 * Answers the result views' locale questions from a default QLocale made anew on every call, so
 * each answer follows the current default locale; shortFloatText uses decimalPoint for its
 * separator.
 */
#include "resultsets/LocaleFormats.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

QChar LocaleFormats::decimalPoint()
{
    const QString point = QLocale().decimalPoint();
    // Only the first character of the locale's decimal point is used, and an empty one falls back
    // to '.'.
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QChar LocaleFormats::timeSeparator()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    const qsizetype hour = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hour < 0)
        return QLatin1Char(':');
    // Skips the run of hour letters after the first one, so for "HH:mm:ss" the scan stops on ':'
    // and for "h.mm" on '.'; a letter, digit, space or the end of the format gives ':'.
    qsizetype position = hour;
    while (position < format.size() && format.at(position).toLower() == QLatin1Char('h'))
        ++position;
    if (position < format.size() && !format.at(position).isLetterOrNumber() && !format.at(position).isSpace())
        return format.at(position);
    return QLatin1Char(':');
}

QString LocaleFormats::shortFloatText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Example with 6 decimals: 2.5 gives "2.500000", and trimming gives "2.5"; 3.0 gives
    // "3.000000", then "3.", then "3".
    QString text = QString::number(value, 'f', decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype end = text.size();
        while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end == point + 1)
            --end;
        text.truncate(end);
        // A point is left only when fraction digits remain; it is swapped for the locale's
        // character only after trimming, because the trimming searches for '.'.
        if (point < text.size())
            text[point] = decimalPoint();
    }
    // A tiny negative value such as -0.0000001 rounds to "-0.000000", which trims to "-0" and is
    // shown as "0".
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

int LocaleFormats::longestDateTimeLength()
{
    const QLocale locale;
    // December 31 and 23:59:59.999 give two digits in the month, day, hour, minute and second
    // fields and three in the milliseconds.
    const QDate date(2222, 12, 31);
    const QTime time(23, 59, 59, 999);
    const QString text = locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(time, QLocale::LongFormat);
    return int(text.size());
}
