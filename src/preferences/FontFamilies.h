#pragma once

#include <QStringList>

class QFontComboBox;

// The font families a font list offers: each family once, without the foundry that the
// font database appends ("Nimbus Mono PS [urw]") when a family comes from several.
class FontFamilies
{
public:
    static QString withoutFoundry(const QString& family);
    // The families without foundries, each once, in their first order.
    static QStringList listed(const QStringList& families);
    // Replaces the entries of a font list by the listed families, keeping its choice.
    static void tidy(QFontComboBox& fonts);
};
