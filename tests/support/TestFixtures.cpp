/*
 * Builds connection and field records for tests, runs SQL and flattens result rows to strings. It
 * also cancels a running statement from a second thread, splits fixed-width rendered text into
 * lines, and reads or writes settings files.
 */
#include "TestFixtures.h"

#include "core/DisplayWidth.h"
#include "sqlite/TMSQuery.h"
#include "table/ResultSetCopier.h"
#include "table/TVirtualTable.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

namespace fixtures {

Cancellation cancelSecondStatement(dal::TMSQuery& query, const QString& longStatement)
{
    // The leading SELECT 1 makes execute() return after the first statement, so the long one runs
    // inside nextResultSet() on the worker.
    query.setSql(QStringLiteral("SELECT 1;\n") + longStatement);
    std::atomic<bool> started = false;
    Cancellation cancellation;
    std::thread worker([&] {
        try {
            query.execute();
            // Set only after execute() returns, so the main thread waits for the first statement
            // before timing anything.
            started = true;
            query.nextResultSet();
        } catch (const dal::EngineError& error) {
            cancellation.failure = error;
        }
    });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The extra 200 ms lets the long statement get under way before the break.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancellation.wasExecuting = query.isExecuting();
    QElapsedTimer clock;
    clock.start();
    query.breakExec();
    worker.join();
    // Measured from the break request to the worker's exit, including the join.
    cancellation.milliseconds = clock.elapsed();
    return cancellation;
}

TSQLConnectionProperties connection(const QString& file, int timeout, int size, int escalation, TCompactVersion version)
{
    TSQLConnectionProperties properties;
    properties.DatabaseFile = file;
    properties.CommandTimeout = timeout;
    properties.MaxDatabaseSize = size;
    properties.LockEscalation = escalation;
    properties.CompactVersion = version;
    return properties;
}

dal::FieldDef field(const QString& name, dal::DataType type, int size, int precision)
{
    dal::FieldDef definition;
    definition.name = name;
    definition.dataType = type;
    definition.size = size;
    definition.precision = precision;
    return definition;
}

QStringList rowsOf(dal::TMSQuery& query)
{
    dal::TVirtualTable table;
    dal::ResultSetCopier::copyAll(query, table);
    QStringList rows;
    for (int row = 0; row < table.recordCount(); ++row) {
        QStringList values;
        // Nulls are tested first, so they read NULL rather than their display text.
        for (int field = 0; field < table.fieldCount(); ++field)
            values << (table.isNull(row, field) ? QStringLiteral("NULL") : table.displayText(row, field));
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

void execute(dal::TMSCompactConnection& connection, const QString& sql)
{
    dal::TMSQuery query(connection);
    query.setSql(sql);
    query.execute();
}

QStringList selectRows(dal::TMSCompactConnection& connection, const QString& sql)
{
    dal::TMSQuery query(connection);
    query.setSql(sql);
    query.open();
    return rowsOf(query);
}

QStringList renderedLines(const QString& text)
{
    // Every rendered line is as wide as the first, so the display width of the first line, up to
    // its CRLF, sets the cut for all lines.
    const int width = DisplayWidth::ofText(QStringView(text).first(text.indexOf(QStringLiteral("\r\n"))));
    QStringList lines;
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype length = DisplayWidth::indexAtColumn(QStringView(text).sliced(start), width);
        lines << text.mid(start, length);
        // Skips the CRLF after each line. For the text ab, CRLF, cd the width is 2, the first line
        // is ab, and the next starts at index 4.
        start += length + 2;
    }
    return lines;
}

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool fileHoldsLayout(const QString& fileName, const TFormLayout& layout)
{
    const QByteArray bytes = fileBytes(fileName);
    // Each key must be followed by its number and a newline, so a stored 120 does not match a
    // height of 12.
    return bytes.contains("Editor_Height_01=" + QByteArray::number(layout.ErrorsPanelHeight) + "\n")
           && bytes.contains("Results_Data_Width_01=" + QByteArray::number(layout.ColumnsPanelWidth) + "\n")
           && bytes.contains("ObjectBrowser_Width_01=" + QByteArray::number(layout.ObjectListWidth) + "\n")
           && bytes.contains("Results_Below_Height_01=" + QByteArray::number(layout.ResultsBelowHeight) + "\n");
}

bool SettingsFolder::writeSettingsFile(const QByteArray& bytes) const
{
    QFile file(settingsFile());
    // Truncates any old file; the result is true only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace fixtures
