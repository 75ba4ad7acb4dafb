#pragma once

#include <QIcon>

// The SQL window's toolbar images, drawn in code. An image has a normal and a hot
// (hovered) form; the disabled form is derived from the normal one.
class TSQLWindowImages
{
public:
    static constexpr int Search = 2;
    static constexpr int Execute = 4;
    static constexpr int Cancel = 5;
    static constexpr int Open = 9;
    static constexpr int Save = 10;
    static constexpr int New = 12;
    static constexpr int SaveAs = 13;
    static constexpr int Export = 14;
    static constexpr int Count = 15;

    // The image at index (0 to 14); indices without a picture give an empty icon.
    static QIcon toolbarImage(int index);
};
