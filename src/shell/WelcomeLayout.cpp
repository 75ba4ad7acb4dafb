/*
 * Centres the welcome screen's two picture-and-link rows as one block in the window.
 */
#include "shell/WelcomeLayout.h"

namespace {
constexpr int LinkGap = 24;
constexpr int RowPitch = 96;
constexpr int LinkDrop = 12;
}

WelcomeLayout WelcomeLayout::compute(QSize window, QSize picture, int connectTextWidth)
{
    // E.g. window 800x600, picture 48x48, text 200: pictures at x 264, links at 336; rows at y 204
    // and 300, links 12 lower.
    const int pictureLeft = (window.width() - picture.width() - connectTextWidth - LinkGap) / 2;
    const int linkLeft = pictureLeft + picture.width() + LinkGap;
    const int connectTop = (window.height() - 2 * picture.height() - RowPitch) / 2;
    const int closeTop = connectTop + RowPitch;

    WelcomeLayout layout;
    layout.connectPicture = QPoint(pictureLeft, connectTop);
    layout.connectLink = QPoint(linkLeft, connectTop + LinkDrop);
    layout.closePicture = QPoint(pictureLeft, closeTop);
    layout.closeLink = QPoint(linkLeft, closeTop + LinkDrop);
    return layout;
}
