/*
 * Measures the streaming figures. first-rows and sort-ui drive a shown query window (StreamingRun)
 * and time, on the wall clock, how long the user waits. first-rows runs from resuming an execution
 * thread to the first chunk of rows in the grid; sort-ui covers only the part of a header click
 * that runs on the user-interface thread. The cli-memory figures run the command-line runner
 * inside this process and read its peak resident growth from /proc. The window is built once any
 * of these figures is wanted.
 */
#include "StreamingBench.h"

#include "cli/TCommandLineRunner.h"
#include "execution/ExecutionFinishedEvent.h"
#include "execution/ResultRowsArrivedEvent.h"
#include "execution/TExecuteSQL.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "resultviews/VirtualGridModel.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

constexpr int repetitions = 3;

// Where the execution thread's events land, as the SQL window's run control.
class RunReceiver : public QObject
{
public:
    // Set on the user-interface thread when the matching event is delivered; processEventsUntil
    // polls them.
    bool rowsArrived = false;
    bool finished = false;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == ResultRowsArrivedEvent::EventType)
            rowsArrived = true;
        else if (event->type() == ExecutionFinishedEvent::EventType)
            finished = true;
        else
            return QObject::event(event);
        // The two run events are consumed here; every other event goes to QObject.
        return true;
    }
};

void processEventsUntil(const bool& condition)
{
    // Takes a reference so it sees the flag change while events are processed. WaitForMoreEvents
    // blocks on an empty queue instead of spinning.
    while (!condition)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class StreamingRun
{
public:
    explicit StreamingRun(const BenchContext& context) : m_context(context)
    {
        m_connection.setDatabase(context.databasePath);
        m_connection.open();
        m_view.resize(1280, 800);
        m_view.initialise(1);
        m_view.show();
        // Lets the window be laid out and painted before any time is taken.
        QApplication::processEvents();
    }

    // Seconds from Resume() to the first rows in the grid; the run then ends as usual.
    double firstRows()
    {
        dal::TMSQuery query(m_connection);
        auto stores = std::make_shared<TResultSetDataLinkArray>();
        (*stores)[0] = std::make_unique<TResultSetDataLink>();
        RunReceiver receiver;
        double seconds = 0;
        {
            // Kept in its own block, so the thread is destroyed after it has finished and before
            // the view is cleared. Being declared after query, it is destroyed before query.
            TExecuteSQL thread(&receiver, query, 1, stores);
            thread.setSQL(m_context.query);
            QElapsedTimer timer;
            timer.start();
            thread.Resume();
            // The timer runs until the first chunk has arrived and the bound grid shows rows; the
            // rest of the run is waited out untimed.
            processEventsUntil(receiver.rowsArrived);
            frame().binding().attach(*(*stores)[0]);
            if (frame().rowsModel()->rowCount() == 0)
                throw std::runtime_error("first-rows: the grid shows no rows after the first chunk");
            seconds = timer.nsecsElapsed() / 1e9;
            processEventsUntil(receiver.finished);
        }
        m_view.clear();
        return seconds;
    }

    // Seconds the header click keeps the user-interface thread; then waits for the sort.
    double sortUi(TResultSetDataLink& store, int column)
    {
        // Each round's click meets a freshly cleared view with the stored result attached anew.
        m_view.clear();
        frame().binding().attach(store);
        QHeaderView* header = frame().rowsGrid()->horizontalHeader();
        QElapsedTimer timer;
        timer.start();
        Q_EMIT header->sectionClicked(column);
        // Only the synchronous part of the click is timed. The sort itself finishes while the loop
        // below waits, so the next round never starts during a sort.
        const double seconds = timer.nsecsElapsed() / 1e9;
        while (frame().binding().isSorting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return seconds;
    }

    void store(TResultSetDataLink& store)
    {
        dal::TMSQuery query(m_connection);
        query.setSql(m_context.query);
        query.execute();
        store.store(query);
        store.finishDefinitions();
    }

    TfmeQueryDetailsData& frame() { return *m_view.dataFrame(); }

private:
    const BenchContext& m_context;
    dal::TMSCompactConnection m_connection;
    TfmeQueryDetails m_view;
};

// A kernel counter of this process in bytes, from /proc/self/status ("VmRSS", "VmHWM").
std::size_t statusBytes(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon keeps a name from matching a longer one that begins with it. A line "VmRSS:
    // 123456 kB" yields 123456 * 1024 = 126,418,944 bytes; a missing line or unreadable file gives
    // 0.
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return std::size_t(line.mid(key.size()).trimmed().split(' ').value(0).toULongLong()) * 1024;
    }
    return 0;
}

// Peak resident growth of tessaly-cli's runner writing the result of sql to /dev/null with the
// arguments before the database, run in this process: the high-water mark is reset to the
// resident size first (clear_refs 5).
std::size_t cliPeakGrowth(const BenchContext& context, const QStringList& options, const QString& sql)
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets VmHWM to the current resident size, so the peak read
    // afterwards reflects this run.
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        throw std::runtime_error("cli-memory: the peak resident size cannot be reset");
    clearRefs.close();
    const std::size_t before = statusBytes("VmRSS");
    // The SQL serves as the runner's script input; its output is discarded and its error text is
    // kept for the exception.
    std::istringstream script(sql.toStdString());
    std::ofstream output("/dev/null");
    std::ostringstream errors;
    TCommandLineRunner runner(script, output, errors);
    if (runner.run(options + QStringList{context.databasePath}) != 0)
        throw std::runtime_error("cli-memory: " + errors.str());
    const std::size_t peak = statusBytes("VmHWM");
    return peak > before ? peak - before : 0;
}

double best(const std::function<double()>& measure)
{
    double fastest = 1e300;
    for (int run = 0; run < repetitions; ++run)
        fastest = std::min(fastest, measure());
    return fastest;
}

void reportWall(const BenchContext& context, const char* name, double seconds)
{
    context.note(QStringLiteral("%1: %2 s wall-clock (best of %3), over the bare loop's %4 s")
                     .arg(QLatin1String(name))
                     .arg(seconds, 0, 'f', 4)
                     .arg(repetitions)
                     .arg(context.baselineSeconds, 0, 'f', 3));
    // A wall-clock ratio: for example, 0.012 s over a bare loop of 0.400 s prints 0.03.
    context.report(name, seconds / context.baselineSeconds);
}

} // namespace

QStringList streamingFigureNames()
{
    return {QStringLiteral("first-rows"), QStringLiteral("sort-ui"), QStringLiteral("cli-memory"),
            QStringLiteral("cli-memory-csv")};
}

void runStreamingBenchmarks(const BenchContext& context)
{
    if (!context.wantsAny(streamingFigureNames()))
        return;
    StreamingRun run(context);
    if (context.wants("first-rows"))
        reportWall(context, "first-rows", best([&] { return run.firstRows(); }));
    if (context.wants("sort-ui")) {
        TResultSetDataLink store;
        run.store(store);
        const int name = store.rowsTable().fieldIndex(QStringLiteral("name"));
        reportWall(context, "sort-ui", best([&] { return run.sortUi(store, name); }));
        // Detached before store leaves scope at the end of the block, so the binding keeps no
        // reference to it.
        run.frame().binding().detach();
    }
    if (context.wants("cli-memory")) {
        const std::size_t growth = cliPeakGrowth(context, {}, context.query);
        context.note(QStringLiteral("cli-memory: peak resident growth %1 bytes while tessaly-cli's runner wrote the "
                                    "result as text to /dev/null; the figure is in MB (2^20 bytes)")
                         .arg(growth));
        context.report("cli-memory", double(growth) / (1024.0 * 1024.0));
    }
    if (context.wants("cli-memory-csv")) {
        const QStringList csv{QStringLiteral("--format=csv")};
        // The same query returning no rows measures the runner without rows, so the figure is what
        // the rows add. For example, 50 MiB less 2 MiB prints 48.00.
        const std::size_t noRows = cliPeakGrowth(context, csv, context.query + QStringLiteral(" WHERE 0 = 1"));
        const std::size_t growth = cliPeakGrowth(context, csv, context.query);
        const std::size_t added = growth > noRows ? growth - noRows : 0;
        context.note(QStringLiteral("cli-memory-csv: peak resident growth %1 bytes while tessaly-cli's runner wrote the "
                                    "result as CSV to /dev/null, %2 bytes for the same query returning no rows; the "
                                    "figure is the difference in MB (2^20 bytes)")
                         .arg(growth)
                         .arg(noRows));
        context.report("cli-memory-csv", double(added) / (1024.0 * 1024.0));
    }
}
