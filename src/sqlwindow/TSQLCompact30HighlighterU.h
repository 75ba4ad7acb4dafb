#pragma once

#include "desktop/QsciHeaders.h"
#include "script/SqlSpanTable.h"
#include "script/SqlStyleScanner.h"
#include "script/SqlWordTable.h"
#include "sqlwindow/EditorColours.h"

#include <QColor>
#include <QPointer>

#include <vector>

class QsciScintilla;

// The style groups the highlighter publishes. Their records do not colour anything: the
// displayed colours come from the word and span tables.
enum class SqlStyleGroup { SQLKeywords, Strings, Comments, Numbers, Operators };

struct SqlStyleRecord
{
    bool bold = false;
    bool italic = false;
    QColor background; // invalid: none
    QColor foreground; // invalid: the default colour
    bool operator==(const SqlStyleRecord&) const = default;
};

// Colours the SQL Server Compact dialect in script editors, in the colours of the word and
// span tables on a light palette and in their counterparts on a dark one (EditorColours).
//
// One instance serves every editor at once. QScintilla's custom lexer styles only the editor
// attached last, so this class listens to each attached editor itself and styles the editor
// that asks. Styling is incremental: only the range the editor asks for is scanned, starting at
// a line start whose state comes from the style of the previous line's last character.
class TSQLCompact30HighlighterU : public QsciLexerCustom
{
    Q_OBJECT

public:
    explicit TSQLCompact30HighlighterU(QObject* owner = nullptr);

    SqlStyleRecord styleRecord(SqlStyleGroup group) const;
    void setStyleRecord(SqlStyleGroup group, const SqlStyleRecord& record);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;

    void setEditor(QsciScintilla* editor) override;
    // Styles [start, end) of the editor attached last.
    void styleText(int start, int end) override;

private:
    // Styles [start, end) of `editor`, from the start of the line holding `start`.
    void styleRange(QsciScintilla& editor, int start, int end);
    void listenTo(QsciScintilla* editor);
    void styleNeeded(QsciScintilla* editor, int position);
    SqlStyle carriedStyle(const QsciScintilla& editor, int lineStart) const;

    SqlWordTable m_words;
    SqlSpanTable m_spans;
    SqlStyleScanner m_scanner;
    std::vector<QPointer<QsciScintilla>> m_editors;
    SqlStyleRecord m_styleRecords[5];
    // Taken from the application's palette when the highlighter is made.
    EditorColours m_colours;
};
