#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The script editor's word separators: tab, line feed, carriage return, blank and
// $ % & , . / : ; < = >. Every other character belongs to a word.
class ScriptWordSeparators
{
public:
    static bool isSeparator(char character);
    // The word around byte `caret` of the UTF-8 line `line`: the characters from the nearest
    // separator before the caret to the nearest one after it. Empty between two separators.
    static QString wordAt(QByteArrayView line, qsizetype caret);
    // The ASCII word characters, in the form the editor takes them (SCI_SETWORDCHARS).
    static QByteArray wordCharacters();
};
