/*
 * Strips the foundry suffix that the font database adds to family names and rewrites a font
 * combo's list so each family appears once. It also restores the combo's previous choice by its
 * bare name.
 */
#include "preferences/FontFamilies.h"

#include <QFontComboBox>
#include <QRegularExpression>
#include <QStringListModel>

QString FontFamilies::withoutFoundry(const QString& family)
{
    // Only a trailing bracket group and the spaces before it are removed, so "Nimbus Mono PS
    // [urw]" becomes "Nimbus Mono PS".
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return QString(family).remove(foundry);
}

QStringList FontFamilies::listed(const QStringList& families)
{
    QStringList result;
    for (const QString& family : families)
        result.append(withoutFoundry(family));
    result.removeDuplicates();
    return result;
}

// QFontComboBox fills its own string list model and refills it whenever its filters change.
void FontFamilies::tidy(QFontComboBox& fonts)
{
    auto* model = qobject_cast<QStringListModel*>(fonts.model());
    if (!model)
        return;
    const QString current = withoutFoundry(fonts.currentText());
    model->setStringList(listed(model->stringList()));
    // If the old choice is no longer listed, findText gives -1 and the first entry is chosen
    // instead.
    fonts.setCurrentIndex(std::max(fonts.findText(current), 0));
}
