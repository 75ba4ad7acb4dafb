/*
 * Wraps one rendering pass over a Scintilla view. The constructor saves the view's update flag and
 * modification event mask before changing them, and the destructor puts both back, so a sink must
 * live exactly as long as the appending it serves.
 */
#include "resultviews/TextViewSink.h"

#include "desktop/QsciHeaders.h"

TextViewSink::TextViewSink(QsciScintilla& view, qint64 expectedBytes)
    : m_view(view),
      m_updatesWereEnabled(view.updatesEnabled()),
      m_modificationEvents(view.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK))
{
    m_view.setUpdatesEnabled(false);
    m_view.setReadOnly(false);
    m_view.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    m_view.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    // A size of zero or less skips the reservation; appending still works without it.
    if (expectedBytes > 0)
        m_view.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(expectedBytes));
}

TextViewSink::~TextViewSink()
{
    // The saved mask is restored as it was, so whatever notifications were enabled before
    // rendering come back.
    m_view.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(m_modificationEvents));
    m_view.setReadOnly(true);
    m_view.setUpdatesEnabled(m_updatesWereEnabled);
}

void TextViewSink::append(QByteArrayView chunk)
{
    m_view.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(chunk.size()), chunk.data());
}
