#pragma once

#include <QChar>
#include <QString>

// The user's number and time conventions as the result views use them. All
// answers come from the default QLocale, which follows the system locale unless
// the program set another one.
class LocaleFormats
{
public:
    static QChar decimalPoint();
    // The character between hours and minutes in the locale's long time format;
    // ":" when the format has none.
    static QChar timeSeparator();
    // value with at least one integer digit and up to `decimals` decimals, without
    // trailing zeros, the locale's decimal point, no group separators ("0.######").
    static QString shortFloatText(double value, int decimals = 6);
    // Length of 2222-12-31 23:59:59.999 in the short date and long time formats.
    static int longestDateTimeLength();
};
