/*
 * Copies a range of result text, or any text a builder produces, to the clipboard, at once or on a
 * worker thread. A running job is a QObject child of its view named "resultTextCopy"; cancel and
 * isRunning find it by that name, and each way it ends clears the name before deleteLater so a new
 * job is not mistaken for it. On the GUI thread a timer polls atomics the worker sets, and the
 * text and completion flag the worker writes are read only after joining it. The progress dialog's
 * Cancel and the timer's final poll both end the job, each closing the dialog and emitting
 * finished.
 */
#include "resultviews/ResultTextCopy.h"

#include "controls/TfrmMessageBox.h"
#include "core/Translation.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

#include <memory>

namespace {

// Milliseconds between polls of the worker.
constexpr int pollInterval = 100;
// The dialog counts in thousandths, so line totals beyond int still fit its range.
constexpr int progressSteps = 1000;

} // namespace

QString ResultTextCopy::refusal(qint64 length)
{
    if (length <= clipboardLimit)
        return {};
    const QLocale locale;
    return tr_("The selection holds %1 characters; the clipboard takes at most %2 characters. "
               "Select fewer lines to copy.")
        .arg(locale.toString(length), locale.toString(clipboardLimit));
}

void ResultTextCopy::start(QWidget* view, const ResultTextLines& lines, TextPosition from, TextPosition to)
{
    // Any earlier copy of this view stops first, so its worker never runs alongside this one.
    cancel(view);
    if (to < from)
        std::swap(from, to);
    // Length in the units of the store's offsets, checked before any text is built.
    const qint64 length = lines.offsetOf(to) - lines.offsetOf(from);
    // An empty range clears the clipboard rather than leaving older content there.
    if (lines.isEmpty() || length <= 0) {
        QApplication::clipboard()->setText(QString());
        return;
    }
    const QString refused = refusal(length);
    if (!refused.isEmpty()) {
        ShowError(tr_("Copy"), refused);
        return;
    }
    // Short ranges are built and copied on the GUI thread with no dialog.
    if (to.line - from.line < asyncLineCount && length < asyncLength) {
        QApplication::clipboard()->setText(lines.text(from, to));
        return;
    }
    // The worker reads through its own copy of the line order, kept alive by the builder's capture
    // for as long as the builder lives.
    auto order = std::make_shared<std::vector<int>>();
    if (lines.order())
        *order = *lines.order();
    const ResultTextLines ownLines = lines.withOrder(lines.order() ? order.get() : nullptr);
    startBuilding(view, to.line - from.line + 1,
                  [order, ownLines, from, to](QString& text, const std::function<bool(qint64)>& progress) {
                      return ownLines.appendText(from, to, text, progress);
                  });
}

void ResultTextCopy::startBuilding(QWidget* view, qint64 total, Builder builder)
{
    cancel(view);
    // The job is owned by the view through its parent and deletes itself when it ends.
    new ResultTextCopy(view, total, std::move(builder));
}

ResultTextCopy::ResultTextCopy(QWidget* view, qint64 total, Builder builder) : QObject(view), m_total(total)
{
    setObjectName(QStringLiteral("resultTextCopy"));

    m_progress = new QProgressDialog(tr_("Copying the selected lines..."), tr_("Cancel"), 0, progressSteps, view);
    m_progress->setObjectName(QStringLiteral("copyProgress"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    // Neither closing nor resetting happens on its own when the value reaches the maximum; poll
    // closes the dialog.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setValue(0);
    // Cancel joins the worker and drops the text; clearing the name lets isRunning report false at
    // once.
    connect(m_progress, &QProgressDialog::canceled, this, [this] {
        stop();
        setObjectName(QString());
        Q_EMIT finished(false);
        deleteLater();
    });
    m_progress->open();

    m_timer = new QTimer(this);
    m_timer->setInterval(pollInterval);
    connect(m_timer, &QTimer::timeout, this, &ResultTextCopy::poll);
    m_timer->start();

    m_worker = std::thread([this, builder = std::move(builder)] {
        // m_text and m_complete are written only here until the join in poll or stop.
        m_complete = builder(m_text, [this](qint64 done) {
            m_linesDone.store(std::min(done, m_total));
            // Returning false makes the builder stop: either Cancel was pressed or the text
            // already exceeds what the clipboard takes.
            return !m_cancelled.load() && m_text.size() <= clipboardLimit;
        });
        m_done.store(true);
    });
}

ResultTextCopy::~ResultTextCopy()
{
    // The dialog belongs to the view, not to the job, so it is released separately.
    stop();
    if (m_progress)
        m_progress->deleteLater();
}

void ResultTextCopy::poll()
{
    if (m_progress)
        m_progress->setValue(int(m_linesDone.load() * progressSteps / std::max<qint64>(m_total, 1)));
    if (!m_done.load())
        return;
    m_timer->stop();
    // m_done is set as the worker's last step, so this join returns without waiting long.
    m_worker.join();
    const QString tooLong = refusal(m_text.size());
    if (m_complete && tooLong.isEmpty())
        QApplication::clipboard()->setText(m_text);
    m_text.clear();
    if (m_progress) {
        // Disconnecting first keeps closing the dialog from running the Cancel handler.
        m_progress->disconnect(this);
        m_progress->close();
    }
    if (!tooLong.isEmpty())
        ShowError(tr_("Copy"), tooLong);
    setObjectName(QString());
    Q_EMIT finished(m_complete);
    deleteLater();
}

void ResultTextCopy::stop()
{
    // The flag makes the progress callback return false so the worker ends soon and the join does
    // not block for long.
    m_cancelled.store(true);
    if (m_worker.joinable())
        m_worker.join();
    if (m_timer)
        m_timer->stop();
    m_complete = false;
    m_text = QString();
}

void ResultTextCopy::cancel(QWidget* view)
{
    if (!view)
        return;
    // Only a direct child still carrying the name counts as running.
    if (auto* job = view->findChild<ResultTextCopy*>(QStringLiteral("resultTextCopy"), Qt::FindDirectChildrenOnly)) {
        job->stop();
        if (job->m_progress) {
            job->m_progress->disconnect(job);
            job->m_progress->close();
        }
        job->setObjectName(QString());
        job->deleteLater();
    }
}

bool ResultTextCopy::isRunning(const QWidget* view)
{
    return view
        && view->findChild<ResultTextCopy*>(QStringLiteral("resultTextCopy"), Qt::FindDirectChildrenOnly) != nullptr;
}
