#pragma once

// Style numbers the SQL highlighter gives the editor. A word or span is styled with the
// context number of its table entry, so the style at a position names the rule that coloured it.
enum class SqlStyle : unsigned char {
    Default = 0,
    Keyword = 1,
    Comment = 2,
    String = 3,
    OperatorCharacter = 4,
    Function = 6,
    Predicate = 7,
    DataType = 9,
    SystemObject = 10,
    // A comment that may span lines (context number 2). It has a number of its own because the
    // style of a line's last character tells whether the next line starts inside the comment.
    BlockComment = 11,
};

inline constexpr int sqlStyleCount = 12;

// A colour of the word and span tables as 0xRRGGBB, the value QColor takes as a QRgb: the
// tables need no Qt Gui.
using SqlColour = unsigned int;
