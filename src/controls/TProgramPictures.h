#pragma once

#include <QIcon>
#include <QPixmap>

// The main window's pictures, drawn in code so that they scale cleanly and need no files.
class TProgramPictures
{
public:
    static QPixmap connectPicture();   // 48 x 48: a database with a plus badge
    static QPixmap closePicture();     // 48 x 48: a red circle with a cross
    static QIcon idleTabImage();       // tab image 0
    static QIcon runningTabImage();    // tab image 1
};
