/*
 * Lets a spin box take out-of-range numbers while typing and clamps them when the text is fixed
 * up. validate strips prefix and suffix, treats an empty field or a lone sign as still being
 * typed, refuses text that is no number, and marks numbers beyond the range Intermediate rather
 * than Invalid. fixup clamps a number to the nearer limit; text it cannot read is left alone, and
 * the previous-value correction mode then restores the last value.
 */
#include "controls/TSpinEdit.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

bool isIncompleteNumber(const QString& text)
{
    return text.isEmpty() || text == u"-" || text == u"+";
}

bool isLongDigitString(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern.match(text).hasMatch();
}

} // namespace

TSpinEdit::TSpinEdit(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString TSpinEdit::numberPart(const QString& input) const
{
    QString text = input;
    // Prefix and suffix are removed only when present, so text the user has trimmed of them is
    // still read.
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    return text.trimmed();
}

std::optional<qlonglong> TSpinEdit::typedNumber(const QString& text) const
{
    bool ok = false;
    const qlonglong value = locale().toLongLong(text, &ok);
    if (ok)
        return value;
    // A digit string the locale cannot read as qlonglong is too long for it, so it is taken as
    // beyond the matching limit: a leading minus gives the minimum, otherwise the maximum.
    if (isLongDigitString(text))
        return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                 : std::numeric_limits<qlonglong>::max();
    return std::nullopt;
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const QString text = numberPart(input);
    if (isIncompleteNumber(text))
        return QValidator::Intermediate;
    const std::optional<qlonglong> value = typedNumber(text);
    if (!value)
        return QValidator::Invalid;
    // In a 6 to 72 field, "100" is Intermediate, so it can still be edited; leaving the field runs
    // fixup, which makes it 72.
    return *value >= minimum() && *value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void TSpinEdit::fixup(QString& input) const
{
    const std::optional<qlonglong> value = typedNumber(numberPart(input));
    // The clamp runs in qlonglong, so the cast to int only sees a value already inside the field's
    // range.
    if (value)
        input = prefix() + textFromValue(int(std::clamp<qlonglong>(*value, minimum(), maximum()))) + suffix();
}
