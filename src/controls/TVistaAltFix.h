#pragma once

#include "controls/TFormObj.h"

#include <QObject>

#include <memory>
#include <vector>

// Repaints a window once, at the next idle moment, after the desktop has toggled
// its keyboard cues. Active only on desktops that send keyboard-cue messages (none
// does on Linux); an inactive instance does nothing at all. While active it keeps
// one watcher per top-level window, in the order the windows were first seen.
class TVistaAltFix : public QObject
{
    Q_OBJECT
public:
    // Active as the running desktop allows.
    explicit TVistaAltFix(QObject* owner);
    TVistaAltFix(QObject* owner, bool active);
    ~TVistaAltFix() override;

    bool isActive() const { return m_active; }
    const std::vector<std::unique_ptr<TFormObj>>& watchers() const { return m_watchers; }
    TFormObj* watcherFor(const QWidget* form) const;

    // One idle pass over the windows on screen: watch new windows, repaint the
    // windows whose cues changed, forget the windows that are gone.
    void idlePass(const QList<QWidget*>& forms);

    // Whether this desktop tells windows that their keyboard cues changed.
    static bool desktopSendsKeyboardCues();

private:
    void applicationIdle();
    void markAllUnused();
    void markOrWatch(QWidget* form);
    void repaintAndPrune();

    bool m_active = false;
    std::vector<std::unique_ptr<TFormObj>> m_watchers;
};
