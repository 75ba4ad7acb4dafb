#pragma once

#include <QStringView>

class QsciScintilla;

namespace resultsets {

// Appends rendered text to a read-only text view. Construction empties the view
// and suspends its painting; destruction (also when rendering fails) makes it
// read-only again and paints once.
class TextViewSink
{
public:
    explicit TextViewSink(QsciScintilla& view);
    ~TextViewSink();
    TextViewSink(const TextViewSink&) = delete;
    TextViewSink& operator=(const TextViewSink&) = delete;

    void append(QStringView chunk);

private:
    QsciScintilla& m_view;
    bool m_updatesWereEnabled;
};

} // namespace resultsets
