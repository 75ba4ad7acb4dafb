/*
 * Turns SQL text that starts at a line start into one style byte per input byte. scan first
 * finishes a multi-line span carried over from the previous line, then calls styleToken
 * repeatedly; each call tries the span table in order, then the operator characters, then a whole
 * word, and returns where the next token starts. spanEnd decides where a span stops according to
 * its extent, and every key match ignores ASCII letter case.
 */
#include "script/SqlStyleScanner.h"

#include <algorithm>

namespace {

// Bytes of 0x80 and above count as word bytes, so all bytes of a UTF-8 multibyte character stay
// inside one word.
bool isWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
           || byte == '_' || byte == '@' || byte == '#' || byte >= 0x80;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Returns the index of the first CR or LF at or after `from`, or the text's size when none
// follows.
qsizetype lineEnd(QByteArrayView text, qsizetype from)
{
    const auto end = std::find_if(text.begin() + from, text.end(), isLineEnd);
    return end - text.begin();
}

qsizetype wordEnd(QByteArrayView text, qsizetype from)
{
    const auto end = std::find_if_not(text.begin() + from, text.end(), isWordByte);
    return end - text.begin();
}

// Position after the first `key` at or after `from` and before `limit`, or -1.
qsizetype afterKey(QByteArrayView text, qsizetype from, qsizetype limit, QByteArrayView key)
{
    // Cutting the view at `limit` means a stop key that starts before the limit but runs past it
    // is not found.
    const qsizetype found = text.first(limit).indexOf(key, from);
    return found < 0 ? -1 : found + key.size();
}

void fill(QByteArray& styles, qsizetype from, qsizetype to, SqlStyle style)
{
    std::fill(styles.begin() + from, styles.begin() + to, char(style));
}

} // namespace

SqlStyleScanner::SqlStyleScanner(const SqlWordTable& words, const SqlSpanTable& spans)
    : m_words(words), m_spans(spans)
{
}

QByteArray SqlStyleScanner::scan(QByteArrayView text, SqlStyle carried) const
{
    // Every byte not claimed by a span, an operator or a listed word keeps the Default style.
    QByteArray styles(text.size(), char(SqlStyle::Default));
    qsizetype pos = 0;
    // Only the style of a multi-line span matters here: a previous line that ended inside a block
    // comment carries BlockComment, so the text up to and including the stop key is styled as
    // comment before normal scanning resumes.
    if (const SqlSpanEntry* open = m_spans.multiLineSpanStyled(carried)) {
        pos = spanEnd(text, 0, *open);
        fill(styles, 0, pos, open->style);
    }
    // Every start key in this table is non-empty, so each step returns a position past pos and the
    // loop ends.
    while (pos < text.size())
        pos = styleToken(text, pos, styles);
    return styles;
}

// Styles what starts at `pos` and returns the position after it.
qsizetype SqlStyleScanner::styleToken(QByteArrayView text, qsizetype pos, QByteArray& styles) const
{
    // Spans are tried first, so a comment start such as "--" wins over styling two '-' operator
    // characters.
    for (const SqlSpanEntry& span : m_spans.entries()) {
        if (!startsWithKey(text, pos, span.startKey))
            continue;
        const qsizetype end = spanEnd(text, pos + span.startKey.size(), span);
        fill(styles, pos, end, span.style);
        return end;
    }
    if (const SqlWordEntry* op = m_words.findOperatorCharacter(text[pos])) {
        fill(styles, pos, pos + 1, op->style);
        return pos + 1;
    }
    // A byte that starts no span and is neither an operator nor a word byte, such as a blank, is
    // skipped and stays Default.
    if (!isWordByte(text[pos]))
        return pos + 1;
    // The whole word is consumed even when it is not listed, so a keyword never matches inside a
    // longer word such as SELECTED.
    const qsizetype end = wordEnd(text, pos);
    const QByteArrayView word = text.sliced(pos, end - pos);
    if (const SqlWordEntry* entry = m_words.findWholeWord(std::string_view(word.data(), word.size())))
        fill(styles, pos, end, entry->style);
    return end;
}

bool SqlStyleScanner::startsWithKey(QByteArrayView text, qsizetype pos, QByteArrayView key)
{
    // A key that would run past the end of the text cannot match.
    if (text.size() - pos < key.size())
        return false;
    return std::equal(key.begin(), key.end(), text.begin() + pos,
                      [](char k, char t) { return asciiUpper(k) == asciiUpper(t); });
}

qsizetype SqlStyleScanner::spanEnd(QByteArrayView text, qsizetype afterStartKey, const SqlSpanEntry& span)
{
    switch (span.extent) {
    case SqlSpanExtent::WithinLine: {
        const qsizetype end = lineEnd(text, afterStartKey);
        // E.g. a quote with no closing quote on its line: afterKey returns -1 and the string stops
        // at the line end, leaving the line break unstyled.
        const qsizetype afterStop = afterKey(text, afterStartKey, end, span.stopKey);
        return afterStop < 0 ? end : afterStop;
    }
    case SqlSpanExtent::AcrossLines: {
        // An unclosed block comment takes the rest of the text, and its style on the last byte is
        // what carries into the next scan.
        const qsizetype afterStop = afterKey(text, afterStartKey, text.size(), span.stopKey);
        return afterStop < 0 ? text.size() : afterStop;
    }
    case SqlSpanExtent::ToLineEnd:
        return lineEnd(text, afterStartKey);
    case SqlSpanExtent::StartKeyWord:
        // The span is the start key plus the word bytes right after it, so a key followed by a
        // blank ends right after the key.
        return wordEnd(text, afterStartKey);
    }
    // Reached only for an extent value outside the enum; the span is then the start key alone.
    return afterStartKey;
}
