#pragma once

#include <QByteArrayView>

class QsciScintilla;

// Appends rendered text to a read-only text view. Construction empties the view,
// reserves room for the expected number of bytes and suspends painting and
// change notifications; destruction (also when rendering fails) makes the view
// read-only again, restores the notifications and paints once.
//
// Change notifications stay off while appending because each one makes the
// text view count the characters before the insertion, which would make
// appending a long text quadratic.
class TextViewSink
{
public:
    TextViewSink(QsciScintilla& view, qint64 expectedBytes);
    ~TextViewSink();
    TextViewSink(const TextViewSink&) = delete;
    TextViewSink& operator=(const TextViewSink&) = delete;

    // UTF-8 text
    void append(QByteArrayView chunk);

private:
    QsciScintilla& m_view;
    bool m_updatesWereEnabled;
    long m_modificationEvents;
};
