#pragma once

#include "script/SqlSpanTable.h"
#include "script/SqlStyle.h"
#include "script/SqlWordTable.h"

#include <QByteArray>
#include <QByteArrayView>

// Colours SQL text by the word and span tables, without an editor. The text is UTF-8, as the
// editor holds it, and the result has one style number per byte.
//
// At each position the spans are tried in table order, then the operator characters, then a
// whole word. A word is a run of ASCII letters, digits, '_', '@', '#' and non-ASCII characters;
// it is consumed whole, so a start key or a word never matches inside another word.
class SqlStyleScanner
{
public:
    SqlStyleScanner(const SqlWordTable& words, const SqlSpanTable& spans);

    // `text` begins at the start of a line. `carried` is the style of the character just before
    // it (the previous line's end), or Default at the start of the text: a span that may cross
    // lines and is styled so continues at the start of `text`.
    QByteArray scan(QByteArrayView text, SqlStyle carried) const;

private:
    qsizetype styleToken(QByteArrayView text, qsizetype pos, QByteArray& styles) const;
    static bool startsWithKey(QByteArrayView text, qsizetype pos, QByteArrayView key);
    static qsizetype spanEnd(QByteArrayView text, qsizetype afterStartKey, const SqlSpanEntry& span);

    const SqlWordTable& m_words;
    const SqlSpanTable& m_spans;
};
