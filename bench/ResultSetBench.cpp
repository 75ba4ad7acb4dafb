#include "ResultSetBench.h"

#include "dal/TMSCompactConnection.h"
#include "dal/TMSQuery.h"
#include "platform/QsciHeaders.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultsets/TfmeQueryDetails.h"
#include "resultsets/TfmeQueryDetailsData.h"
#include "resultsets/VirtualGridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QTableView>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int repetitions = 3;

std::size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// The SQL window's steps of a run for one result set: store, finish, attach.
class ResultSetRun
{
public:
    explicit ResultSetRun(const BenchContext& context) : m_context(context)
    {
        m_connection.setDatabase(context.databasePath);
        m_connection.open();
        m_view.resize(1280, 800);
        m_view.initialise(1);
        m_view.show();
        QApplication::processEvents();
    }

    double store(TResultSetDataLink& store)
    {
        return secondsOf([&] {
            dal::TMSQuery query(m_connection);
            query.setSql(m_context.query);
            query.execute();
            store.store(query);
            store.finishDefinitions();
        });
    }

    // Attaching and painting the grid once: the texts of one screen of cells.
    double bind(TResultSetDataLink& store)
    {
        m_view.clear();
        return secondsOf([&] {
            store.attach(frame());
            frame().rowsGrid()->viewport()->grab();
        });
    }

    double sortByColumn(TResultSetDataLink& store, int column)
    {
        bind(store);
        QHeaderView* header = frame().rowsGrid()->horizontalHeader();
        return secondsOf([&] {
            Q_EMIT header->sectionClicked(column);
            frame().rowsGrid()->viewport()->grab();
        });
    }

    double renderText(TResultSetDataLink& store)
    {
        frame().setTextRendered(false);
        const double seconds = secondsOf([&] {
            store.showTextRendered();
            frame().textView()->grab();
        });
        frame().showGrid();
        return seconds;
    }

    TfmeQueryDetailsData& frame() { return *m_view.dataFrame(); }

private:
    const BenchContext& m_context;
    dal::TMSCompactConnection m_connection;
    TfmeQueryDetails m_view;
};

int fieldIndex(const TResultSetDataLink& store, const char* name)
{
    return store.rowsTable().fieldIndex(QString::fromLatin1(name));
}

double best(const std::function<double()>& measure)
{
    double seconds = 1e300;
    for (int run = 0; run < repetitions; ++run)
        seconds = std::min(seconds, measure());
    return seconds;
}

} // namespace

void runResultSetBenchmarks(const BenchContext& context)
{
    ResultSetRun run(context);
    auto shown = std::make_unique<TResultSetDataLink>();

    const std::size_t residentBefore = residentBytes();
    double storeSeconds = run.store(*shown);
    const double firstBindSeconds = run.bind(*shown);
    const std::size_t residentShown = residentBytes();
    const std::size_t added = residentShown > residentBefore ? residentShown - residentBefore : 0;

    for (int repeat = 1; repeat < repetitions; ++repeat) {
        TResultSetDataLink other;
        storeSeconds = std::min(storeSeconds, run.store(other));
    }
    const double bindSeconds = std::min(firstBindSeconds, best([&] { return run.bind(*shown); }));
    const double nvarcharSeconds = best([&] { return run.sortByColumn(*shown, fieldIndex(*shown, "name")); });
    const double floatSeconds = best([&] { return run.sortByColumn(*shown, fieldIndex(*shown, "ratio")); });
    run.bind(*shown);
    const double textSeconds = best([&] { return run.renderText(*shown); });

    context.note(QStringLiteral("store: %1 s, bind: %2 s, sort nvarchar: %3 s, sort float: %4 s, text view: %5 s "
                                "(best of %6)")
                     .arg(storeSeconds, 0, 'f', 3).arg(bindSeconds, 0, 'f', 3).arg(nvarcharSeconds, 0, 'f', 3)
                     .arg(floatSeconds, 0, 'f', 3).arg(textSeconds, 0, 'f', 3).arg(repetitions));
    context.note(QStringLiteral("grid-memory: resident set growth %1 bytes with the result set stored and shown")
                     .arg(added));
    context.report("store", storeSeconds / context.baselineSeconds);
    context.report("bind", bindSeconds / context.baselineSeconds);
    context.report("sort-nvarchar", nvarcharSeconds / context.baselineSeconds);
    context.report("sort-float", floatSeconds / context.baselineSeconds);
    context.report("text-view", textSeconds / context.baselineSeconds);
    context.report("grid-memory", double(added) / double(context.rawValueBytes));
}
