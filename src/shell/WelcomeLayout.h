#pragma once

#include <QPoint>
#include <QSize>

// Positions of the welcome screen's two pictures and two links, centred in the window.
// All sizes are the window's outer size; division truncates towards zero.
struct WelcomeLayout
{
    QPoint connectPicture;
    QPoint connectLink;
    QPoint closePicture;
    QPoint closeLink;

    static WelcomeLayout compute(QSize window, QSize picture, int connectTextWidth);
};
