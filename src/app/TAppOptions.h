#pragma once

#include <QColor>
#include <QString>

// Options of the script editor.
struct TEditorOptions
{
    QString fontName;
    int fontSize = 0;
    int tabSize = 0;
    bool highlightRow = false;
    int rowColor = 0; // 0x00BBGGRR, see colorFromBgr
};

// The program-wide options: loaded at start, changed by the options dialog.
struct TAppOptions
{
    TEditorOptions EditorOptions;
    int displayMaxText = 0;   // characters of a long text value that result views show
    int displayMaxBinary = 0; // bytes of a binary value that result views show
};

// Colours are kept in the settings as 0x00BBGGRR.
inline QColor colorFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline int bgrFromColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
