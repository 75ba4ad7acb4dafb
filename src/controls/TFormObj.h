#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Watches one window for changes of its keyboard cues (the underlined access keys
// shown after Alt) and remembers that the window needs a repaint. The watcher sits
// in front of the window's own event handling as an event filter; it never consumes
// an event.
class TFormObj : public QObject
{
    Q_OBJECT
public:
    explicit TFormObj(QWidget* form);
    ~TFormObj() override;

    // The event a platform with keyboard-cue messages delivers to a window whose
    // cues changed. Nothing on Linux sends it.
    static QEvent::Type updateUiStateEventType();

    QWidget* form() const { return m_form; }
    bool Used = true;         // seen in the latest idle pass
    bool NeedRepaint = false; // the cues changed since the last repaint

    // Repaints the window and every control on it, depth-first.
    void repaintForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_form;
};
