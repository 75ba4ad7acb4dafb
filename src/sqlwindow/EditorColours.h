#pragma once

#include "script/SqlStyle.h"

#include <QColor>
#include <QPalette>

// The colours a script editor and its highlighter start from. On a light palette they are the
// designed ones: the word and span tables' colours on white, the caret line the user chose. On
// a dark palette (its base darker than the middle grey, as a dark desktop theme gives), the
// text and paper follow the palette and every designed colour has a light counterpart that
// reads on it; a caret line colour the user chose other than the designed default stays.
class EditorColours
{
public:
    explicit EditorColours(const QPalette& palette);

    bool isDark() const { return m_dark; }
    // A colour of the word and span tables as this set shows it.
    QColor ofTable(SqlColour colour) const;
    // The caret line for the colour the options hold (0x00BBGGRR).
    QColor caretLine(int chosenBgr) const;
    // The plain text, paper, caret and line-number gutter on a dark palette; on a light one the
    // editor and the highlighter keep their own.
    QColor text() const;
    QColor paper() const;
    QColor caret() const;
    QColor marginsBackground() const;
    QColor marginsText() const;

private:
    QPalette m_palette;
    bool m_dark;
};
