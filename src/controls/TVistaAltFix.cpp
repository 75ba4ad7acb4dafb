/*
 * Keeps one TFormObj watcher per ordinary top-level window and repaints a window when its watcher
 * has NeedRepaint set. An active instance connects applicationIdle to the thread's event
 * dispatcher, so the work runs each time the event loop is about to block. applicationIdle
 * collects the ordinary windows and passes them to idlePass. idlePass clears every Used flag, then
 * marks the watcher of each listed window or adds a new one, and finally drops unmarked or
 * formless watchers and repaints the rest.
 */
#include "controls/TVistaAltFix.h"

#include "desktop/DesktopInfo.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

namespace {

// Only real windows count here; popups, tooltips and every other window type return false and
// never get a watcher.
bool isOrdinaryWindow(const QWidget* widget)
{
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

} // namespace

// desktopSendsKeyboardCues returns false here, so this constructor always yields an inactive
// instance.
TVistaAltFix::TVistaAltFix(QObject* owner)
    : TVistaAltFix(owner, desktop::IsVistaOrLater() && desktopSendsKeyboardCues())
{
}

TVistaAltFix::TVistaAltFix(QObject* owner, bool active)
    : QObject(owner)
    , m_active(active)
{
    // An inactive instance connects nothing, so applicationIdle never runs, and a direct idlePass
    // call returns at once.
    if (!m_active)
        return;
    // With no dispatcher yet for the thread, nothing connects and only direct idlePass calls do
    // any work.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TVistaAltFix::applicationIdle);
}

TVistaAltFix::~TVistaAltFix() = default;

bool TVistaAltFix::desktopSendsKeyboardCues()
{
    return false;
}

TFormObj* TVistaAltFix::watcherFor(const QWidget* form) const
{
    // markOrWatch adds a watcher only when this search finds none, so the first match is the only
    // one.
    for (const auto& watcher : m_watchers) {
        if (watcher->form() == form)
            return watcher.get();
    }
    return nullptr;
}

void TVistaAltFix::idlePass(const QList<QWidget*>& forms)
{
    if (!m_active)
        return;
    // Clearing first means a watcher not marked again by this pass belongs to a window no longer
    // listed, and repaintAndPrune drops it.
    markAllUnused();
    for (QWidget* form : forms)
        markOrWatch(form);
    repaintAndPrune();
}

void TVistaAltFix::applicationIdle()
{
    QList<QWidget*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isOrdinaryWindow(widget))
            forms.append(widget);
    }
    idlePass(forms);
}

void TVistaAltFix::markAllUnused()
{
    for (auto& watcher : m_watchers)
        watcher->Used = false;
}

void TVistaAltFix::markOrWatch(QWidget* form)
{
    if (TFormObj* watcher = watcherFor(form))
        watcher->Used = true;
    else
        m_watchers.push_back(std::make_unique<TFormObj>(form));
}

void TVistaAltFix::repaintAndPrune()
{
    // Walks from the end, so erasing one entry leaves the lower, unvisited indexes in place; with
    // three watchers it visits 2, 1 and 0, and the post-decrement test stops cleanly at zero for
    // the unsigned size.
    for (auto index = m_watchers.size(); index-- > 0;) {
        TFormObj& watcher = *m_watchers[index];
        // A null form() drops the watcher even when this pass marked it Used.
        if (!watcher.Used || !watcher.form()) {
            m_watchers.erase(m_watchers.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (watcher.NeedRepaint) {
            watcher.NeedRepaint = false;
            watcher.repaintForm();
        }
    }
}
