#pragma once

#include <QSpinBox>

#include <optional>

// A whole-number spin edit that lets the user type any number and checks it when the
// field is left (focus out, Enter, or interpretText()): a number beyond a limit is cut
// back to that limit, so typing 100 into a field of 6 to 72 gives 72. Text that is no
// number at all is refused while typing; an emptied field goes back to its last value.
class TSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    TSpinEdit(int minimum, int maximum, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    QString numberPart(const QString& input) const;
    // The number in the text; numbers too long for qlonglong come back as its limits.
    std::optional<qlonglong> typedNumber(const QString& text) const;
};
