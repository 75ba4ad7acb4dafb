#include "StreamingBench.h"

#include "core/ExecutionFinishedEvent.h"
#include "core/ResultRowsArrivedEvent.h"
#include "dal/TMSCompactConnection.h"
#include "dal/TMSQuery.h"
#include "execution/TExecuteSQL.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "resultviews/VirtualGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int repetitions = 3;

// Where the execution thread's events land, as the SQL window's run control.
class RunReceiver : public QObject
{
public:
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
        return true;
    }
};

void processEventsUntil(const bool& condition)
{
    while (!condition)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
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
            TExecuteSQL thread(&receiver, query, 1, stores);
            thread.setProgressReceiver(&receiver);
            thread.setSQL(m_context.query);
            QElapsedTimer timer;
            timer.start();
            thread.Resume();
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
        m_view.clear();
        frame().binding().attach(store);
        QHeaderView* header = frame().rowsGrid()->horizontalHeader();
        QElapsedTimer timer;
        timer.start();
        Q_EMIT header->sectionClicked(column);
        const double seconds = timer.nsecsElapsed() / 1e9;
        while (frame().binding().isSorting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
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

// Peak resident bytes of one tessaly-cli run over the database with the script, its
// output going to /dev/null.
std::size_t cliPeakResident(const BenchContext& context, const QString& script)
{
    const std::string program = TESSALY_CLI_PATH;
    const std::string database = context.databasePath.toStdString();
    const std::string command = script.toStdString();
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>(database.c_str()),
                                 const_cast<char*>("-"), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    int input[2];
    if (pipe(input) != 0)
        throw std::runtime_error("cli-memory: no pipe");
    posix_spawn_file_actions_adddup2(&files, input[0], 0);
    posix_spawn_file_actions_addclose(&files, input[1]);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &files, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        throw std::runtime_error("cli-memory: tessaly-cli cannot be started");
    }
    if (write(input[1], command.data(), command.size()) != ssize_t(command.size()))
        throw std::runtime_error("cli-memory: the script did not reach tessaly-cli");
    close(input[1]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cli-memory: tessaly-cli failed");
    return std::size_t(usage.ru_maxrss) * 1024;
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
    context.report(name, seconds / context.baselineSeconds);
}

} // namespace

bool isStreamingFigure(const QString& name)
{
    return name == QLatin1String("first-rows") || name == QLatin1String("sort-ui")
        || name == QLatin1String("cli-memory");
}

void runStreamingBenchmarks(const BenchContext& context, const QString& figure)
{
    const auto wanted = [&figure](const char* name) { return figure.isEmpty() || figure == QLatin1String(name); };
    StreamingRun run(context);
    if (wanted("first-rows"))
        reportWall(context, "first-rows", best([&] { return run.firstRows(); }));
    if (wanted("sort-ui")) {
        TResultSetDataLink store;
        run.store(store);
        const int name = store.rowsTable().fieldIndex(QStringLiteral("name"));
        reportWall(context, "sort-ui", best([&] { return run.sortUi(store, name); }));
        run.frame().binding().detach();
    }
    if (wanted("cli-memory")) {
        const std::size_t empty = cliPeakResident(context, context.query + QStringLiteral(" WHERE 0 = 1"));
        const std::size_t full = cliPeakResident(context, context.query);
        const std::size_t growth = full > empty ? full - empty : 0;
        context.note(QStringLiteral("cli-memory: peak resident %1 bytes for the result, %2 bytes for an empty one; "
                                    "the figure is the growth in MB (2^20 bytes)")
                         .arg(full)
                         .arg(empty));
        context.report("cli-memory", double(growth) / (1024.0 * 1024.0));
    }
}
