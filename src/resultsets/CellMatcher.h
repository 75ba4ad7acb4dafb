#pragma once

#include <QString>

namespace dal {
class TVirtualTable;
}

// The match test of one column of a grid search, chosen once per search from the column's kind
// and the search text: whether a cell's ordinary text form holds the text (or, for whole words,
// is the text). Null cells match nothing; without matchCase letter case is ignored.
//
// Numbers are compared without their text where the text is known by its value: a whole integer
// by its value, a whole float by its value before its text; a column whose text form can never
// hold the search text (a text with a letter in an integer column, say) is not read at all.
class CellMatcher
{
public:
    CellMatcher(const dal::TVirtualTable& table, int field, const QString& text, bool matchCase, bool wholeWord);

    bool matches(int record);

private:
    enum class Test { Never, IntegerEquals, IntegerText, FloatEquals, Text };

    static Test testFor(const dal::TVirtualTable& table, int field, const QString& text, bool matchCase,
                        bool wholeWord);
    bool textMatches(int record);

    const dal::TVirtualTable& m_table;
    int m_field;
    QString m_text;
    QByteArray m_latin1; // the text, for integer texts
    Qt::CaseSensitivity m_sensitivity;
    bool m_wholeWord;
    Test m_test;
    qint64 m_integer = 0;
    double m_float = 0;
    double m_tolerance = 0; // relative distance of a value from m_float that may still show as the text
    QString m_cell; // scratch: keeps its capacity, so that formatting a cell allocates nothing
};
