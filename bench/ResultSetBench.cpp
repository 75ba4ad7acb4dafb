#include "ResultSetBench.h"

#include "platform/FreeMemory.h"
#include "resultsets/NodeSorter.h"
#include "resultsets/ResultSetWriter.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultviews/ResultSetBinding.h"
#include "resultviews/ResultTextView.h"
#include "resultviews/TfmeQueryDetails.h"
#include "resultviews/TfmeQueryDetailsData.h"
#include "resultviews/VirtualGridModel.h"
#include "search/ResultSetSearch.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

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

// Wall-clock and CPU seconds (all threads of the process) of one measured step.
struct Timing
{
    double wall = 0;
    double cpu = 0;

    Timing best(const Timing& other) const { return {std::min(wall, other.wall), std::min(cpu, other.cpu)}; }
};

Timing timingOf(const std::function<void()>& work)
{
    const double cpuStart = BenchContext::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e9, BenchContext::cpuSeconds() - cpuStart};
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

    Timing store(TResultSetDataLink& store) { return storeFrom(store, m_context.query); }

    // As the execution thread's cycle: the query is closed and the heap's free memory
    // returned before the result is shown.
    Timing storeFrom(TResultSetDataLink& store, const QString& sql)
    {
        return timingOf([&] {
            {
                dal::TMSQuery query(m_connection);
                query.setSql(sql);
                query.execute();
                store.store(query);
                store.finishDefinitions();
            }
            platform::returnFreeMemory();
        });
    }

    // Attaching and painting the grid once: the texts of one screen of cells.
    Timing bind(TResultSetDataLink& store)
    {
        m_view.clear();
        return timingOf([&] {
            frame().binding().attach(store);
            frame().rowsGrid()->viewport()->grab();
        });
    }

    Timing sortByColumn(TResultSetDataLink& store, int column)
    {
        bind(store);
        QHeaderView* header = frame().rowsGrid()->horizontalHeader();
        return timingOf([&] {
            Q_EMIT header->sectionClicked(column);
            while (frame().binding().isSorting())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            frame().rowsGrid()->viewport()->grab();
        });
    }

    // Switching a freshly attached result to text, as after a new run, up to
    // the first painted screen; the text of the previous run was cleared with
    // the frame.
    Timing renderText(TResultSetDataLink& store)
    {
        bind(store);
        const Timing timing = timingOf([&] {
            frame().binding().showTextRendered();
            frame().textView()->viewport()->repaint();
        });
        frame().showGrid();
        return timing;
    }

    // Resident growth from the grid shown to the text view shown and scrolled
    // to its end with Ctrl+End, painted at the start and at the end.
    std::size_t textViewMemory(TResultSetDataLink& store)
    {
        bind(store);
        QApplication::processEvents();
        const std::size_t before = residentBytes();
        frame().binding().showTextRendered();
        ResultTextView* view = frame().textView();
        view->viewport()->repaint();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(view, &end);
        view->viewport()->repaint();
        QApplication::processEvents();
        const std::size_t after = residentBytes();
        if (view->paintedLines().second != view->lineCount())
            throw std::runtime_error("Ctrl+End did not show the last line of the text view");
        frame().showGrid();
        return after > before ? after - before : 0;
    }

    // One grid search from the top of a freshly attached result, up to the painted grid.
    Timing gridSearch(TResultSetDataLink& store, const TSearchParams& params)
    {
        bind(store);
        ResultSetSearch search(nullptr);
        store.searchParams() = params;
        return timingOf([&] {
            search.search(store, frame());
            frame().rowsGrid()->viewport()->grab();
        });
    }

    TfmeQueryDetailsData& frame() { return *m_view.dataFrame(); }

private:
    const BenchContext& m_context;
    dal::TMSCompactConnection m_connection;
    TfmeQueryDetails m_view;
};

// "Display matching lines only" over all columns for a text that about 1% of the rows hold: the
// stamps of nine days of the fixture's 712 (with a million rows).
TSearchParams filterParams()
{
    TSearchParams params;
    params.Text = QStringLiteral("2008-06-0");
    params.MatchingLines = true;
    params.FromTop = true;
    return params;
}

// Find next from the first row to the one match, the id of the last row.
TSearchParams findLastParams(int rowCount)
{
    TSearchParams params;
    params.Text = QString::number(rowCount);
    params.WholeWord = true;
    params.FromTop = true;
    return params;
}

int fieldIndex(const TResultSetDataLink& store, const char* name)
{
    return store.rowsTable().fieldIndex(QString::fromLatin1(name));
}

Timing best(const std::function<Timing()>& measure)
{
    Timing fastest{1e300, 1e300};
    for (int run = 0; run < repetitions; ++run)
        fastest = fastest.best(measure());
    return fastest;
}

// Writing the whole stored result set to a file, as an export does, in the layout's order.
Timing exportToFile(const TResultSetDataLink& store, const ExportLayout& layout, ExportFormat format)
{
    const QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("export")));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("the export file cannot be written");
    return timingOf([&] {
        ResultSetWriter(store, layout).write(format, [&file](QByteArrayView bytes) {
            file.write(bytes.data(), bytes.size());
        });
        file.flush();
    });
}

Timing exportToFile(const TResultSetDataLink& store, ExportFormat format)
{
    return exportToFile(store, ExportLayout::natural(store), format);
}

// The grid's layout after a header click on the name column: every field, the records sorted by name.
ExportLayout sortedByName(const TResultSetDataLink& store)
{
    ExportLayout layout = ExportLayout::natural(store);
    layout.records = NodeSorter::sorted(store.rowsTable(), fieldIndex(store, "name"), layout.records, false);
    return layout;
}

// A time figure is the ratio of CPU times; the wall-clock ratio goes on a note.
void reportTime(const BenchContext& context, const char* name, const Timing& timing)
{
    context.note(QStringLiteral("%1: %2 s CPU, %3 s wall-clock, wall-clock ratio %4 (best of %5)")
                     .arg(QLatin1String(name))
                     .arg(timing.cpu, 0, 'f', 3)
                     .arg(timing.wall, 0, 'f', 3)
                     .arg(timing.wall / context.baselineSeconds, 0, 'f', 2)
                     .arg(repetitions));
    context.report(name, timing.cpu / context.baselineCpuSeconds);
}

} // namespace

QStringList resultSetFigureNames()
{
    return {QStringLiteral("store"),      QStringLiteral("bind"),        QStringLiteral("sort-nvarchar"),
            QStringLiteral("sort-float"), QStringLiteral("text-view"),   QStringLiteral("export-csv"),
            QStringLiteral("export-json"), QStringLiteral("export-sorted"), QStringLiteral("filter"),
            QStringLiteral("find-last"),
            QStringLiteral("text-view-memory"), QStringLiteral("grid-memory"), QStringLiteral("grid-memory-sorted")};
}

namespace {

// Resident growth with the rows of sql stored and shown, over the raw value bytes.
void reportGridMemory(const BenchContext& context, ResultSetRun& run, const char* name, const QString& sql)
{
    auto shown = std::make_unique<TResultSetDataLink>();
    const std::size_t residentBefore = residentBytes();
    run.storeFrom(*shown, sql);
    run.bind(*shown);
    const std::size_t residentShown = residentBytes();
    const std::size_t added = residentShown > residentBefore ? residentShown - residentBefore : 0;
    run.frame().clear();
    context.note(QStringLiteral("%1: resident set growth %2 bytes with the rows of \"%3\" stored and shown")
                     .arg(QLatin1String(name)).arg(added).arg(sql));
    context.report(name, double(added) / double(context.rawValueBytes));
}

} // namespace

// The memory figures come first, each on a heap that holds no freed result set yet.
void runResultSetBenchmarks(const BenchContext& context)
{
    ResultSetRun run(context);
    if (context.wants("grid-memory"))
        reportGridMemory(context, run, "grid-memory", context.query);
    if (context.wants("grid-memory-sorted"))
        reportGridMemory(context, run, "grid-memory-sorted", context.query + QStringLiteral(" ORDER BY name"));
    QStringList viewFigures = resultSetFigureNames();
    viewFigures.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("grid-memory")); });
    if (!context.wantsAny(viewFigures))
        return;

    auto shown = std::make_unique<TResultSetDataLink>();
    Timing store = run.store(*shown);
    const Timing firstBind = run.bind(*shown);
    if (context.wants("store")) {
        for (int repeat = 1; repeat < repetitions; ++repeat) {
            TResultSetDataLink other;
            store = store.best(run.store(other));
        }
        reportTime(context, "store", store);
    }
    if (context.wants("bind"))
        reportTime(context, "bind", firstBind.best(best([&] { return run.bind(*shown); })));
    if (context.wants("sort-nvarchar"))
        reportTime(context, "sort-nvarchar",
                   best([&] { return run.sortByColumn(*shown, fieldIndex(*shown, "name")); }));
    if (context.wants("sort-float"))
        reportTime(context, "sort-float", best([&] { return run.sortByColumn(*shown, fieldIndex(*shown, "ratio")); }));
    if (context.wants("text-view-memory")) {
        const std::size_t textViewMemory = run.textViewMemory(*shown);
        context.note(QStringLiteral("text-view-memory: resident set growth %1 bytes from the grid shown to the text "
                                    "view shown and scrolled to its end; the figure is in MB (2^20 bytes)")
                         .arg(textViewMemory));
        context.report("text-view-memory", double(textViewMemory) / (1024.0 * 1024.0));
    }
    if (context.wants("text-view"))
        reportTime(context, "text-view", best([&] { return run.renderText(*shown); }));
    if (context.wants("export-csv"))
        reportTime(context, "export-csv", best([&] { return exportToFile(*shown, ExportFormat::Csv); }));
    if (context.wants("export-json"))
        reportTime(context, "export-json", best([&] { return exportToFile(*shown, ExportFormat::Json); }));
    if (context.wants("export-sorted")) {
        const ExportLayout sorted = sortedByName(*shown);
        const Timing unsortedExport = best([&] { return exportToFile(*shown, ExportFormat::Csv); });
        const Timing sortedExport = best([&] { return exportToFile(*shown, sorted, ExportFormat::Csv); });
        context.note(QStringLiteral("export-sorted: CSV export in the order of the name column %1 s CPU, %2 s "
                                    "wall-clock; in the stored order %3 s CPU, %4 s wall-clock (best of %5)")
                         .arg(sortedExport.cpu, 0, 'f', 3)
                         .arg(sortedExport.wall, 0, 'f', 3)
                         .arg(unsortedExport.cpu, 0, 'f', 3)
                         .arg(unsortedExport.wall, 0, 'f', 3)
                         .arg(repetitions));
        context.report("export-sorted", sortedExport.cpu / unsortedExport.cpu);
    }
    if (context.wants("filter")) {
        const Timing filter = best([&] { return run.gridSearch(*shown, filterParams()); });
        context.note(QStringLiteral("filter: %1 of %2 rows match").arg(run.frame().gridMatchCount()).arg(context.rowCount));
        reportTime(context, "filter", filter);
    }
    if (context.wants("find-last"))
        reportTime(context, "find-last", best([&] { return run.gridSearch(*shown, findLastParams(context.rowCount)); }));
}
