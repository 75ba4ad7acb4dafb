#pragma once

#include "engine/FieldDef.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace dal {

// The default text form of field values, as the layer gives it wherever a
// consumer asks a field for its text. Independent of the user's locale:
//   integer kinds      decimal digits, "-" for negatives           "42", "-7"
//   Boolean            "True" / "False"
//   Float              shortest text that reads back the same value, at most
//                      15 significant digits (7 for real), "." as separator,
//                      exponent as "E+20"                          "2.5", "3", "1E+20"
//   Currency           four decimals                               "12.5000"
//   FmtBcd             exact digits, padded to the scale, never rounded
//                                                                  "12.50", "12.505" (scale 2)
//   DateTime           "yyyy-MM-dd hh:mm:ss", with ".zzz" when the
//                      milliseconds are not 0                      "2008-01-10 13:45:07.123"
//   Guid               upper case in braces                        "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"
//   String, WideString, Memo   the text itself
//   Bytes, VarBytes, Blob      "0x" and two upper-case hex digits per byte
//   null               the empty text
class ValueText
{
public:
    // The default text form of value in a field of that definition; value is
    // what Command::value() / TVirtualTable::value() give.
    static QString defaultText(const FieldDef& field, const QVariant& value);

    static QString integerText(qint64 value);
    static QString booleanText(bool value);
    // precision 7 gives real's 7 significant digits, anything else 15.
    static QString floatText(double value, int precision);
    static QString currencyText(double value);
    // The same as characters in buffer, which holds currencyBufferSize of them (any double
    // fits); returns their count.
    static constexpr int currencyBufferSize = 330;
    static int currencyChars(double value, char* buffer);
    static QString dateTimeText(const QDateTime& value);
    static QString hexText(const QByteArray& bytes);
    // decimal: exact digits with "." (e.g. "12.5"); scale: digits to pad to.
    static QString fmtBcdText(const QString& decimal, int scale);
    // 16-byte value in the engine's byte order, or canonical text, to "{...}";
    // the empty text when it is neither.
    static QString guidText(const QByteArray& bytesOrText);
};

} // namespace dal
