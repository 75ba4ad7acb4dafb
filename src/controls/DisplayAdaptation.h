#pragma once

#include "controls/FontAdaptation.h"

class QWidget;

// Adapts a window designed with 8-point "Tahoma" to the desktop's interface font;
// called once, when the window has been built with its designed font.
// The window takes the chosen font; children that inherit their font follow. Then,
// depth-first: labels with a font of their own take the chosen family and grow by
// the adaptation's delta, tree and table views get a header 18 + delta pixels high,
// and text browsers with a font of their own, and widgets that carry the
// kHeaderFontProperty, are adapted like labels. Child windows (dialogs owned by
// the window) are left to adapt themselves.
void AdaptFonts(QWidget* form);
void AdaptFonts(QWidget* form, const desktop::DesktopInfo& desktop);

// The same for a frame embedded in a window (a result view).
void AdaptFrameFonts(QWidget* frame);

// The adaptation chosen by the latest AdaptFonts or AdaptFrameFonts call.
FontAdaptation currentAdaptation();

// A widget whose caption is drawn in a font of its own (a folding panel's header)
// declares Q_PROPERTY(QFont headerFont ...) under this name to have it adapted.
inline constexpr char kHeaderFontProperty[] = "headerFont";

// The designed header height of grids before adaptation.
inline constexpr int kDesignGridHeaderHeight = 18;
