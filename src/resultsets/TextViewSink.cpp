/*
 * Wraps a text view for one rendering. The constructor records whether updates were enabled, stops
 * painting, makes the view writable and clears it. append() adds each chunk at the end, and the
 * destructor restores read-only mode and the recorded update state.
 */
#include "resultsets/TextViewSink.h"

#include "platform/QsciHeaders.h"

namespace resultsets {

TextViewSink::TextViewSink(QsciScintilla& view) : m_view(view), m_updatesWereEnabled(view.updatesEnabled())
{
    m_view.setUpdatesEnabled(false);
    m_view.setReadOnly(false);
    m_view.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
}

TextViewSink::~TextViewSink()
{
    m_view.setReadOnly(true);
    m_view.setUpdatesEnabled(m_updatesWereEnabled);
}

void TextViewSink::append(QStringView chunk)
{
    // Scintilla takes bytes with a length, so each chunk is converted to UTF-8 first.
    const QByteArray bytes = chunk.toUtf8();
    m_view.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                         bytes.constData());
}

} // namespace resultsets
