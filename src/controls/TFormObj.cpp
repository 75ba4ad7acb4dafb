/*
 * Filters the events of one window and sets NeedRepaint when the window receives the registered
 * keyboard-cue event, letting every event through. repaintForm then schedules an update of the
 * window and of every widget below it that is not a window of its own.
 */
#include "controls/TFormObj.h"

namespace {

void updateTree(QWidget* widget)
{
    widget->update();
    for (QObject* child : widget->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Child windows are skipped, so a dialog parented to the form is not repainted with it.
        if (control && !control->isWindow())
            updateTree(control);
    }
}

} // namespace

TFormObj::TFormObj(QWidget* form)
    : m_form(form)
{
    m_form->installEventFilter(this);
}

TFormObj::~TFormObj()
{
    // The guarded pointer is null once the form is gone, so no filter is removed from a destroyed
    // window.
    if (m_form)
        m_form->removeEventFilter(this);
}

QEvent::Type TFormObj::updateUiStateEventType()
{
    // Registered on the first call only, so every caller gets the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void TFormObj::repaintForm()
{
    if (m_form)
        updateTree(m_form);
}

bool TFormObj::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form && event->type() == updateUiStateEventType())
        NeedRepaint = true;
    return false;
}
