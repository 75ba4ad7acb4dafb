#pragma once

#include "core/TFormLayout.h"
#include "core/TSQLConnectionProperties.h"
#include "engine/EngineError.h"
#include "engine/FieldDef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// Small builders and probes that several test programs share.
namespace dal {
class TMSCompactConnection;
class TMSQuery;
}

namespace fixtures {

// A command cancelled from another thread: its first statement "SELECT 1" gave its rows, its
// second ran on a worker thread for 200 ms, then breakExec() stopped it.
struct Cancellation
{
    std::optional<dal::EngineError> failure; // what the worker's nextResultSet() raised
    bool wasExecuting = false;               // the query said it was executing before the break
    qint64 milliseconds = 0;                 // from breakExec() to the worker's end
};
Cancellation cancelSecondStatement(dal::TMSQuery& query, const QString& longStatement);

// A connection record for a file with the given options.
TSQLConnectionProperties connection(const QString& file, int timeout = 100, int size = 128, int escalation = 100,
                                    TCompactVersion version = TCompactVersion::cv35);

// A field definition of a name, type and sizes.
dal::FieldDef field(const QString& name, dal::DataType type, int size = 0, int precision = 0);

// The rows of a query's current result set as lines of default texts separated by "|"; null
// as "NULL".
QStringList rowsOf(dal::TMSQuery& query);
// Runs a command on the connection; engine errors propagate.
void execute(dal::TMSCompactConnection& connection, const QString& sql);
// The rows, as rowsOf gives them, of a query run on the connection.
QStringList selectRows(dal::TMSCompactConnection& connection, const QString& sql);

// Rendered result text split into its lines; every line is equally wide in display cells,
// so a line break inside a value does not split.
QStringList renderedLines(const QString& text);

// The whole content of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& fileName);

// Whether a settings file holds the three pane sizes of the layout.
bool fileHoldsLayout(const QString& fileName, const TFormLayout& layout);

// A fresh program folder per test, with its settings file.
class SettingsFolder
{
public:
    void renew() { m_folder = std::make_unique<QTemporaryDir>(); }
    QString path() const { return m_folder->path(); }
    QString settingsFile() const { return m_folder->filePath(QStringLiteral("settings.ini")); }
    // Replaces the settings file by these bytes; false when it cannot be written.
    bool writeSettingsFile(const QByteArray& bytes) const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace fixtures
