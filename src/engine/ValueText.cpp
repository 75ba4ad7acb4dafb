/*
 * Turns field values into text that does not depend on the user's locale. defaultText picks a form
 * from the QVariant's type and the field definition, then hands the value to one formatter per
 * kind, and each formatter can also be called on its own. Guid text is built from 16 raw bytes,
 * reordered by guidFromBytes, or from canonical text after it passes a check.
 */
#include "engine/ValueText.h"

#include <charconv>

namespace dal {

namespace {

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The first three groups take their bytes in reverse order and the last two in stored order: bytes
// 00 01 ... 0F give {03020100-0504-0706-0809-0A0B0C0D0E0F}.
QString guidFromBytes(const QByteArray& bytes)
{
    const auto hex = [&](std::initializer_list<int> order) {
        QByteArray part;
        for (int index : order)
            part.append(bytes.at(index));
        return QString::fromLatin1(part.toHex().toUpper());
    };
    return QLatin1Char('{') + hex({3, 2, 1, 0}) + QLatin1Char('-') + hex({5, 4}) + QLatin1Char('-') + hex({7, 6})
        + QLatin1Char('-') + hex({8, 9}) + QLatin1Char('-') + hex({10, 11, 12, 13, 14, 15}) + QLatin1Char('}');
}

} // namespace

QString ValueText::defaultText(const FieldDef& field, const QVariant& value)
{
    switch (value.typeId()) {
    // An invalid QVariant, which is what a null value gives, yields the empty text.
    case QMetaType::UnknownType: return {};
    case QMetaType::Bool: return booleanText(value.toBool());
    case QMetaType::LongLong:
    case QMetaType::Int: return integerText(value.toLongLong());
    case QMetaType::Double:
        if (field.isCurrencyField())
            return currencyText(value.toDouble());
        // Only a float field passes its own precision; every other double gets 15, and floatText
        // turns any precision except 7 into 15 digits.
        return floatText(value.toDouble(), field.isFloatField() ? field.precision : 15);
    case QMetaType::QDateTime: return dateTimeText(value.toDateTime());
    case QMetaType::QByteArray: return hexText(value.toByteArray());
    case QMetaType::QString:
        return field.isFmtBcdField() ? fmtBcdText(value.toString(), field.scale) : value.toString();
    default: return value.toString();
    }
}

QString ValueText::integerText(qint64 value)
{
    return QString::number(value);
}

QString ValueText::booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString ValueText::floatText(double value, int precision)
{
    // Example: 1e20 in 'g' form gives "1e+20", which the next lines turn into "1E+20"; 2.5 stays
    // "2.5".
    QString text = QString::number(value, 'g', precision == 7 ? 7 : 15);
    const qsizetype exponent = text.indexOf(QLatin1Char('e'));
    if (exponent >= 0)
        text[exponent] = QLatin1Char('E');
    return text;
}

QString ValueText::currencyText(double value)
{
    char buffer[currencyBufferSize];
    return QString::fromLatin1(buffer, currencyChars(value, buffer));
}

int ValueText::currencyChars(double value, char* buffer)
{
    // Fixed notation with exactly four decimals: 12.5 gives "12.5000". The character count comes
    // from the end pointer that to_chars returns.
    const auto result = std::to_chars(buffer, buffer + currencyBufferSize, value, std::chars_format::fixed, 4);
    return int(result.ptr - buffer);
}

QString ValueText::dateTimeText(const QDateTime& value)
{
    const QTime time = value.time();
    const QString text = value.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("hh:mm:ss"));
    return time.msec() == 0 ? text : text + time.toString(QStringLiteral(".zzz"));
}

QString ValueText::hexText(const QByteArray& bytes)
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex().toUpper());
}

QString ValueText::fmtBcdText(const QString& decimal, int scale)
{
    // A leading plus is dropped before padding. With scale 2, "+12.5" has one decimal and becomes
    // "12.50"; "12" gets "." and "00"; "12.505" keeps its three decimals unchanged.
    QString text = decimal.startsWith(QLatin1Char('+')) ? decimal.mid(1) : decimal;
    if (scale <= 0)
        return text;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point < 0)
        text.append(QLatin1Char('.'));
    if (decimals < scale)
        text.append(QString(scale - decimals, QLatin1Char('0')));
    return text;
}

QString ValueText::guidText(const QByteArray& bytesOrText)
{
    // Exactly 16 bytes are always read as the raw value. Any other size is taken as text, trimmed,
    // and stripped of one pair of enclosing braces.
    if (bytesOrText.size() == 16)
        return guidFromBytes(bytesOrText);
    QString text = QString::fromLatin1(bytesOrText).trimmed();
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        text = text.mid(1, text.size() - 2);
    if (text.size() != 36)
        return {};
    // Dashes must sit at positions 8, 13, 18 and 23, and every other character must be a hex
    // digit; otherwise the result is empty.
    for (int i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text.at(i) != QLatin1Char('-') : !isHex(text.at(i)))
            return {};
    }
    return QLatin1Char('{') + text.toUpper() + QLatin1Char('}');
}

} // namespace dal
