/*
 * Applies a FontAdaptation to a built window. AdaptFonts chooses the adaptation from the window's
 * current font and the desktop, stores it for currentAdaptation, gives the window the chosen
 * family and size and then walks the child widgets. Adapted fonts keep their other attributes and
 * change only family and point size, while grid header heights are set outright from the design
 * height.
 */
#include "controls/DisplayAdaptation.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeView>

namespace {

FontAdaptation& storedAdaptation()
{
    static FontAdaptation adaptation;
    return adaptation;
}

int pointSizeOf(const QFont& font)
{
    // A font set in pixels reports no point size, so the size resolved through QFontInfo is used
    // instead.
    return font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
}

QFont adaptedOwnFont(QFont font, const FontAdaptation& adaptation)
{
    // Example: a label set to 10 points, under an adaptation with delta 1, becomes 11 points in
    // the adaptation's family.
    const int size = pointSizeOf(font) + adaptation.delta;
    font.setFamily(adaptation.name);
    font.setPointSize(size);
    return font;
}

void adaptOwnFont(QWidget* widget, const FontAdaptation& adaptation)
{
    widget->setFont(adaptedOwnFont(widget->font(), adaptation));
}

QHeaderView* gridHeader(QWidget* widget)
{
    if (auto* tree = qobject_cast<QTreeView*>(widget))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(widget))
        return table->horizontalHeader();
    return nullptr;
}

QList<QWidget*> childControls(QWidget* parent)
{
    QList<QWidget*> controls;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Windows are skipped, so a dialog parented to the form keeps its own fonts.
        if (widget && !widget->isWindow())
            controls.append(widget);
    }
    return controls;
}

void adaptSelf(QWidget* control, const FontAdaptation& adaptation)
{
    const QVariant headerFont = control->property(kHeaderFontProperty);
    if (headerFont.canConvert<QFont>())
        control->setProperty(kHeaderFontProperty,
                             adaptedOwnFont(headerFont.value<QFont>(), adaptation));
    if (qobject_cast<QTextBrowser*>(control) && control->testAttribute(Qt::WA_SetFont))
        adaptOwnFont(control, adaptation);
}

void adaptChildren(QWidget* control, const FontAdaptation& adaptation)
{
    for (QWidget* child : childControls(control)) {
        // Depth-first: a child's own children are handled before the child itself. adaptSelf then
        // runs for each control that reached this function, and for the form last.
        if (!childControls(child).isEmpty())
            adaptChildren(child, adaptation);
        if (qobject_cast<QLabel*>(child)) {
            // Labels that inherit their font already follow the window's new size; adapting them
            // as well would add the delta twice.
            if (child->testAttribute(Qt::WA_SetFont))
                adaptOwnFont(child, adaptation);
        } else if (QHeaderView* header = gridHeader(child)) {
            // The height is set outright, so it is not added to the current height: 18 + 1 = 19
            // pixels for delta 1.
            header->setFixedHeight(kDesignGridHeaderHeight + adaptation.delta);
        }
    }
    adaptSelf(control, adaptation);
}

} // namespace

void AdaptFonts(QWidget* form)
{
    AdaptFonts(form, desktop::DesktopInfo::current());
}

void AdaptFonts(QWidget* form, const desktop::DesktopInfo& desktop)
{
    const FontAdaptation adaptation =
        FontAdaptation::choose(form->font().family(), pointSizeOf(form->font()), desktop);
    storedAdaptation() = adaptation;

    QFont font = form->font();
    font.setFamily(adaptation.name);
    font.setPointSize(adaptation.size);
    form->setFont(font);

    adaptChildren(form, adaptation);
}

void AdaptFrameFonts(QWidget* frame)
{
    AdaptFonts(frame);
}

FontAdaptation currentAdaptation()
{
    return storedAdaptation();
}
