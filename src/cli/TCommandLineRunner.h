#pragma once

#include "resultsets/ResultSetWriter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <optional>

namespace dal {
class EngineError;
class Command;
} // namespace dal

// What one tessaly-cli invocation asks for, parsed from its arguments.
struct CommandLineOptions
{
    QString database;        // DATABASE
    QString script;          // SCRIPT; empty or "-" reads standard input
    QString password;        // --password, else the environment's password; empty for none
    int timeoutSeconds = 0;  // --timeout; 0 means no limit
    bool create = false;     // --create
    std::optional<ExportFormat> format; // --format; none: fixed-width text
    QString output;          // --output; empty: standard output
    bool help = false;       // --help
    bool version = false;    // --version
};

// tessaly-cli without its process: parses the arguments, runs the script as
// one command against the database and prints every result set as
// fixed-width text, each followed by a blank line, or in one of the export
// formats (see ResultSetWriter), to standard output or to a file that
// appears only once the whole script has run. Rows are written chunk by chunk
// as they are read, so memory stays flat however long a result is; SQL's
// INSERT statements wait in a temporary file until their CREATE TABLE, which
// needs the whole result's column sizes, has been written.
//
// Contract of run():
// - returns 0 when the whole script ran, 1 on any failure (bad arguments
//   included, reported with the usage line);
// - result sets go to the output stream, failures to the error stream, both
//   as UTF-8; engine errors as "Level %d, State %d, Line %d" followed by one
//   "SQL error %d: %s" line per individual error;
// - the password is never written to either stream;
// - with --create, a database file that the run made is removed again when
//   the run fails, so that the same command can simply be repeated.
class TCommandLineRunner
{
public:
    // Name of the environment variable that may hold the password.
    static constexpr const char* passwordVariable = "TESSALY_PASSWORD";

    TCommandLineRunner(std::istream& input, std::ostream& output, std::ostream& errors);

    // The password to use when --password is not given (the environment's
    // TESSALY_PASSWORD in the program). Empty means none.
    void setEnvironmentPassword(const QString& password) { m_environmentPassword = password; }

    // Runs one invocation; arguments come without the program name.
    int run(const QStringList& arguments);

    // Parses arguments (without the program name); raises std::invalid_argument
    // with a message for the user on bad arguments.
    CommandLineOptions parseArguments(const QStringList& arguments) const;

    // Overwrites the value of --password in the process's argument strings,
    // so that it no longer shows in the process list once the program runs.
    // Call after the arguments have been copied.
    static void hidePasswordArguments(int argc, char** argv);

    static QString usageText();
    static QString helpText();
    // "tessaly-cli 1.0.0.0" and a line break.
    static QString versionText();

private:
    void runOnDatabase(const CommandLineOptions& options, const QString& script);
    void writeToFile(const CommandLineOptions& options, const QString& script);
    void runScript(const CommandLineOptions& options, const QString& script);
    void executeScript(const CommandLineOptions& options, const QString& script);
    void printResultSet(dal::Command& query, const CommandLineOptions& options, bool first);
    void printText(dal::Command& query);
    void printRows(dal::Command& query, ExportFormat format);
    void printSql(dal::Command& query);
    QString readScript(const QString& path);
    void printEngineError(const dal::EngineError& error);
    void writeError(const QString& text);

    std::istream& m_input;
    std::ostream& m_output;
    std::ostream& m_errors;
    QString m_environmentPassword;
    // Where result sets go: standard output, or the output file.
    std::function<void(QByteArrayView)> m_results;
};
