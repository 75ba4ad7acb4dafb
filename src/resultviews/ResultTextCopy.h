#pragma once

#include "resultsets/ResultTextLines.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <utility>
#include <thread>
#include <vector>

class QProgressDialog;
class QWidget;
class QTimer;

// Copies a range of a result text view to the clipboard. A short range is
// copied at once; a long one (asyncLineCount lines or asyncLength display
// cells and more) is built on a worker thread while a progress dialog with
// Cancel shows how far it got, and goes to the clipboard when it is complete.
// A range longer than the clipboard takes (clipboardLimit code units) is
// refused with a message: at once when its cells say so, otherwise once the
// text built on the worker reaches the limit (zero-width characters take code
// units but no cells; the renderer keeps at most 30 in a row, so a short range
// stays below the limit).
//
// The worker reads the store through a copy of the line order taken at the
// start, so that sorting the grid meanwhile changes nothing it reads; the
// view cancels the copy (and waits for the worker) before its lines change.
//
// The same job builds any other long text for the clipboard (startBuilding): the
// selected cells of a rows grid among them.
class ResultTextCopy : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 asyncLineCount = 20000;
    static constexpr qint64 asyncLength = 8 * 1024 * 1024;
    // The largest text put on the clipboard, in UTF-16 code units: 2^29. The
    // clipboard keeps the text (2 bytes a code unit) and hands other programs
    // a UTF-8 copy made in one piece (up to 3 bytes a code unit), so this keeps
    // that copy below the 2^31 bytes that programs reading it into one buffer
    // with a 32-bit length (Qt 5 programs among them) can take.
    static constexpr qint64 clipboardLimit = qint64(1) << 29;

    // The message shown instead of copying length code units; empty when the
    // clipboard takes them.
    static QString refusal(qint64 length);

    // Copies from..to of lines for view (the owner of the job and of its dialog).
    static void start(QWidget* view, const ResultTextLines& lines, TextPosition from, TextPosition to);
    // Appends a text to the clipboard's text on the worker, the progress counting
    // `total` steps; returns false when it stopped because progress(done) said so.
    using Builder = std::function<bool(QString& text, const std::function<bool(qint64 done)>& progress)>;
    // Builds a text of `total` steps on a worker, with the progress and Cancel, for
    // view (the owner of the job), and puts it on the clipboard. The builder must
    // read nothing that view lets change before it cancels the copy.
    static void startBuilding(QWidget* view, qint64 total, Builder builder);
    // Cancels a copy of view that is still running and waits for its worker.
    static void cancel(QWidget* view);
    // Whether view has a copy running.
    static bool isRunning(const QWidget* view);

    ~ResultTextCopy() override;

Q_SIGNALS:
    void finished(bool copied);

private:
    ResultTextCopy(QWidget* view, qint64 total, Builder builder);
    void poll();
    void stop();

    qint64 m_total;
    QString m_text;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_linesDone{0};
    bool m_complete = false;
    std::thread m_worker;
    QPointer<QProgressDialog> m_progress;
    QTimer* m_timer = nullptr;
};
