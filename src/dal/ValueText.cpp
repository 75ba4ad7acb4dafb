/*
 * Gives the display text of field values: integers in decimal, booleans as True or False, currency
 * with four decimals, date-times as year-month-day with 24-hour time, and bytes as 0x followed by
 * upper-case hex pairs. floatText and fmtBcdText ignore their second argument.
 */
#include "dal/ValueText.h"

namespace dal {

QString ValueText::defaultText(const FieldDef&, const QVariant& value) { return value.toString(); }
QString ValueText::integerText(qint64 value) { return QString::number(value); }
QString ValueText::booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
QString ValueText::floatText(double value, int) { return QString::number(value); }
QString ValueText::currencyText(double value) { return QString::number(value, 'f', 4); }
QString ValueText::dateTimeText(const QDateTime& value) { return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
QString ValueText::hexText(const QByteArray& bytes) { return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex().toUpper()); }
QString ValueText::fmtBcdText(const QString& decimal, int) { return decimal; }
QString ValueText::guidText(const QByteArray&) { return {}; }

} // namespace dal
