/*
 * A QScintilla custom lexer that colours SQL for any number of editors at once. It tracks each
 * editor it is attached to and handles that editor's style-needed notices itself. Each request is
 * widened back to the start of its line. The text is scanned with the style inherited from the
 * previous character, and the result is written as one style byte per text byte. Default colours
 * come from the first word-table or span-table entry with the asked style, mapped through
 * EditorColours for the palette read at construction. The style records are only stored and handed
 * back.
 */
#include "sqlwindow/TSQLCompact30HighlighterU.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

const QColor blue(0x00, 0x00, 0xFF);
const QColor red(0xFF, 0x00, 0x00);

} // namespace

TSQLCompact30HighlighterU::TSQLCompact30HighlighterU(QObject* owner)
    : QsciLexerCustom(owner)
    , m_scanner(m_words, m_spans)
    , m_styleRecords{
          {false, false, {}, blue}, // SQLKeywords
          {false, false, {}, red},  // Strings
          {false, true, {}, blue},  // Comments
          {false, false, {}, {}},   // Numbers
          {true, false, {}, red},   // Operators
      }
    , m_colours(QGuiApplication::palette())
{
}

SqlStyleRecord TSQLCompact30HighlighterU::styleRecord(SqlStyleGroup group) const
{
    // The enum value indexes the five-entry array directly.
    return m_styleRecords[static_cast<int>(group)];
}

void TSQLCompact30HighlighterU::setStyleRecord(SqlStyleGroup group, const SqlStyleRecord& record)
{
    m_styleRecords[static_cast<int>(group)] = record;
}

const char* TSQLCompact30HighlighterU::language() const
{
    return "SQL";
}

// QScintilla sets up exactly the styles with a description.
QString TSQLCompact30HighlighterU::description(int style) const
{
    switch (static_cast<SqlStyle>(style)) {
    case SqlStyle::Default: return QStringLiteral("Default");
    case SqlStyle::Keyword: return QStringLiteral("Keyword");
    case SqlStyle::Comment: return QStringLiteral("Comment");
    case SqlStyle::String: return QStringLiteral("String");
    case SqlStyle::OperatorCharacter: return QStringLiteral("Operator character");
    case SqlStyle::Function: return QStringLiteral("Function or global variable");
    case SqlStyle::Predicate: return QStringLiteral("Logical operator or predicate");
    case SqlStyle::DataType: return QStringLiteral("Data type");
    case SqlStyle::SystemObject: return QStringLiteral("System object");
    case SqlStyle::BlockComment: return QStringLiteral("Block comment");
    }
    return {};
}

QColor TSQLCompact30HighlighterU::defaultColor(int style) const
{
    const auto sqlStyle = static_cast<SqlStyle>(style);
    // Word entries are searched before span entries, and the first entry whose style matches
    // supplies the colour.
    for (const SqlWordEntry& entry : m_words.entries()) {
        if (entry.style == sqlStyle)
            return m_colours.ofTable(entry.foreground);
    }
    for (const SqlSpanEntry& entry : m_spans.entries()) {
        if (entry.style == sqlStyle)
            return m_colours.ofTable(entry.foreground);
    }
    // With no table entry, a dark palette gives the palette's text colour and a light one the base
    // lexer's default.
    return m_colours.isDark() ? m_colours.text() : QsciLexerCustom::defaultColor(style);
}

QColor TSQLCompact30HighlighterU::defaultPaper(int style) const
{
    return m_colours.isDark() ? m_colours.paper() : QsciLexerCustom::defaultPaper(style);
}

// Bypasses QsciLexerCustom::setEditor, which would stop styling the editor attached before.
void TSQLCompact30HighlighterU::setEditor(QsciScintilla* editor)
{
    QsciLexer::setEditor(editor);
    if (editor)
        listenTo(editor);
}

void TSQLCompact30HighlighterU::listenTo(QsciScintilla* editor)
{
    // Destroyed editors are pruned first so the list does not grow. The duplicate check keeps one
    // connection per editor, which avoids styling a range twice.
    std::erase_if(m_editors, [](const QPointer<QsciScintilla>& known) { return known.isNull(); });
    if (std::find(m_editors.begin(), m_editors.end(), editor) != m_editors.end())
        return;
    m_editors.emplace_back(editor);
    connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, this,
            [this, editor](int position) { styleNeeded(editor, position); });
}

void TSQLCompact30HighlighterU::styleNeeded(QsciScintilla* editor, int position)
{
    // The connection outlives a lexer change on the editor, so requests from an editor now using
    // another lexer are ignored.
    if (editor->lexer() != this)
        return;
    const long endStyled = editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    // Example: a request up to 300 with styling done to 120 styles 120 to 300, widened back to the
    // start of the line holding 120.
    if (endStyled < position)
        styleRange(*editor, int(endStyled), position);
}

void TSQLCompact30HighlighterU::styleText(int start, int end)
{
    if (editor())
        styleRange(*editor(), start, end);
}

void TSQLCompact30HighlighterU::styleRange(QsciScintilla& editor, int start, int end)
{
    // The end is clamped to the document length, so a request past the end cannot read beyond the
    // text.
    end = std::min(end, int(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    const long line = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    const int lineStart = int(editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    // Nothing to style when the clamped end does not pass the line start.
    if (lineStart >= end)
        return;
    // The editor hands the range over with a terminating zero byte.
    const QByteArray text = editor.bytes(lineStart, end).left(end - lineStart);
    const QByteArray styles = m_scanner.scan(text, carriedStyle(editor, lineStart));
    editor.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, lineStart);
    // Styling restarts at the line start, with as many style bytes as the scanned text had bytes.
    editor.SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, uintptr_t(styles.size()), styles.constData());
}

SqlStyle TSQLCompact30HighlighterU::carriedStyle(const QsciScintilla& editor, int lineStart) const
{
    // The first line has no preceding character, so it starts in the default state.
    if (lineStart == 0)
        return SqlStyle::Default;
    // The last style of the previous line carries open constructs, such as a block comment, into
    // this line.
    return static_cast<SqlStyle>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, lineStart - 1));
}
