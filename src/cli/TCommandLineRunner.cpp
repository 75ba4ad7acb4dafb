/*
 * Runs a SQL script from the command line. Arguments become CommandLineOptions. The script is read
 * from a file or standard input and decoded strictly, then sent as one command to a database that
 * may be created first. Each result set goes to m_results, a sink that runOnDatabase points at the
 * output stream or at a committed file, as text, an export format or SQL. run prints help or
 * version before any database is touched, and turns every failure into lines on the error stream
 * and status 1.
 */
#include "cli/TCommandLineRunner.h"

#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "core/UnicodeText.h"
#include "engine/Command.h"
#include "engine/EngineError.h"
#include "platform/CommittedFile.h"
#include "platform/ProgramVersion.h"
#include "resultsets/TResultSetDataLink.h"
#include "resultsets/TResultSetToTextRenderEngine.h"
#include "script/ScriptFile.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"
#include "table/ResultSetCopier.h"
#include "table/TVirtualTable.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace {

// Size of the blocks in which printSql copies the spooled INSERT statements to the sink.
constexpr qsizetype spoolBlockBytes = 1 << 20;

void write(std::ostream& stream, QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    stream.write(bytes.constData(), bytes.size());
}

[[noreturn]] void refuseArguments(const QString& message)
{
    throw std::invalid_argument(message.toStdString());
}

// "--name=value" or "--name value"; index moves past what was consumed.
QString optionValue(const QStringList& arguments, qsizetype& index, const QString& name)
{
    const QString& argument = arguments[index];
    // A longer argument is "--name=value": mid skips the name and the '='. "--format=csv" gives
    // "csv", and "--format=" gives an empty value. The function is reached only after isOption has
    // matched the name.
    if (argument.size() > name.size())
        return argument.mid(name.size() + 1);
    if (index + 1 >= arguments.size())
        refuseArguments(tr_("the option %1 needs a value").arg(name));
    // The index is moved onto the value, so the caller's loop skips it.
    return arguments[++index];
}

bool isOption(const QString& argument, const QString& name)
{
    // "--passwordx" does not match; only the bare name or the name followed by '=' does.
    return argument == name || argument.startsWith(name + QLatin1Char('='));
}

int parseTimeout(const QString& text)
{
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // "30" gives 30; "-1", "1.5" and "" are refused.
    if (!ok || seconds < 0)
        refuseArguments(tr_("the time-out must be a whole number of seconds, 0 or more: %1").arg(text));
    return seconds;
}

// Scripts carry a byte order mark (UTF-8, UTF-16, UTF-32) or are UTF-8, read as the SQL window
// reads the marks. Bytes that are not valid text stop the run, with the offset of the first,
// instead of reaching the engine as replacement characters or being dropped.
QString decodeScript(const QByteArray& bytes, const QString& source)
{
    try {
        return ScriptFile::decodeStrictly(bytes);
    } catch (const UnicodeText::DecodeError& error) {
        // Turned into a runtime_error, so run writes it as one line naming the source.
        throw std::runtime_error(tr_("%1 is %2.").arg(source, error.description()).toStdString());
    }
}

[[noreturn]] void refuseStatementsFile(const QTemporaryFile& file)
{
    // errno is read here, just after the failed call that invoked this.
    throw std::runtime_error(tr_("The temporary file of the SQL statements cannot be written: %1")
                                 .arg(platform::CommittedFile::failureCause(file, errno))
                                 .toStdString());
}

// None for "text", the fixed-width text of the result view.
std::optional<ExportFormat> parseFormat(const QString& name)
{
    if (name == QLatin1String("text"))
        return std::nullopt;
    // A name formatOfName knows is still refused when it is "txt"; text output is asked for as
    // "text".
    if (const std::optional<ExportFormat> format = ResultSetWriter::formatOfName(name); format && name != QLatin1String("txt"))
        return format;
    refuseArguments(tr_("unknown format %1 (text, csv, tsv, json, jsonl or sql)").arg(name));
}

} // namespace

TCommandLineRunner::TCommandLineRunner(std::istream& input, std::ostream& output, std::ostream& errors)
    : m_input(input)
    , m_output(output)
    , m_errors(errors)
{
}

int TCommandLineRunner::run(const QStringList& arguments)
{
    CommandLineOptions options;
    try {
        options = parseArguments(arguments);
    } catch (const std::invalid_argument& error) {
        // The usage line follows the message; bad arguments end with status 1.
        writeError(QStringLiteral("tessaly-cli: ") + EngineErrorText::messageOf(error));
        writeError(usageText());
        return 1;
    }
    // Help is checked before version, so giving both prints only the help.
    if (options.help) {
        write(m_output, helpText());
        return 0;
    }
    if (options.version) {
        write(m_output, versionText());
        return 0;
    }
    try {
        // The script is read before the database is opened or created, so an unreadable script
        // leaves no new file behind.
        runOnDatabase(options, readScript(options.script));
        return 0;
    } catch (const dal::EngineError& error) {
        printEngineError(error);
    } catch (const std::exception& error) {
        writeError(EngineErrorText::messageOf(error));
    }
    return 1;
}

CommandLineOptions TCommandLineRunner::parseArguments(const QStringList& arguments) const
{
    CommandLineOptions options;
    // The environment password is the default, and a later "--password" replaces it.
    options.password = m_environmentPassword;
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        // A lone "-" is positional and means standard input. After "--" every argument is
        // positional, "--help" included.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-')))
            positional.append(argument);
        else if (argument == QLatin1String("--"))
            optionsEnded = true;
        else if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (argument == QLatin1String("--version"))
            options.version = true;
        else if (argument == QLatin1String("--create"))
            options.create = true;
        else if (isOption(argument, QStringLiteral("--password")))
            options.password = optionValue(arguments, index, QStringLiteral("--password"));
        else if (isOption(argument, QStringLiteral("--format")))
            options.format = parseFormat(optionValue(arguments, index, QStringLiteral("--format")));
        else if (isOption(argument, QStringLiteral("--output")))
            options.output = optionValue(arguments, index, QStringLiteral("--output"));
        else if (isOption(argument, QStringLiteral("--timeout")))
            options.timeoutSeconds = parseTimeout(optionValue(arguments, index, QStringLiteral("--timeout")));
        else // the name only: an option mistyped with "=" may carry the password
            refuseArguments(tr_("unknown option %1").arg(argument.section(QLatin1Char('='), 0, 0)));
    }
    // Help and version skip the positional checks, so they work without a database name.
    if (options.help || options.version)
        return options;
    if (positional.isEmpty())
        refuseArguments(tr_("no database file given"));
    if (positional.size() > 2)
        refuseArguments(tr_("too many arguments (one database file and one script at most)"));
    options.database = positional.value(0);
    // Empty when no script is given, which makes readScript read standard input.
    options.script = positional.value(1);
    if (options.database.isEmpty())
        refuseArguments(tr_("the database file name is empty"));
    return options;
}

// Overwrites in place, with 'x', each value given to "--password" in argv, so the process list no
// longer shows it; "--password=abc" becomes "--password=xxx". Scanning stops at "--", and a
// trailing "--password" without a value is left as it is.
void TCommandLineRunner::hidePasswordArguments(int argc, char** argv)
{
    constexpr std::size_t optionLength = std::char_traits<char>::length("--password");
    for (int index = 1; index < argc; ++index) {
        char* argument = argv[index];
        if (std::strcmp(argument, "--") == 0)
            return;
        if (std::strcmp(argument, "--password") == 0 && index + 1 < argc)
            argument = argv[++index];
        else if (std::strncmp(argument, "--password=", optionLength + 1) == 0)
            argument += optionLength + 1;
        else
            continue;
        std::memset(argument, 'x', std::strlen(argument));
    }
}

QString TCommandLineRunner::usageText()
{
    return tr_("Usage: tessaly-cli [--password P] [--create] [--timeout S] [--format F] [--output FILE] DATABASE [SCRIPT]");
}

QString TCommandLineRunner::helpText()
{
    return usageText() + QLatin1Char('\n') + tr_(R"(
Runs a SQL script against a Tessaly database file (SQLite, optionally encrypted)
and prints every result set as fixed-width text, each followed by a blank line.

The whole script is sent as one command in the SQL Server Compact dialect. It is
read from the file SCRIPT, or from standard input when SCRIPT is missing or "-".
Scripts are UTF-8, or carry a byte order mark (UTF-8, UTF-16, UTF-32); a script
that is not valid text in its form is refused, naming the first bad byte's offset.

Options:
  --password P  the database's password, its encryption key. Other users can read
                a command line in the process list: prefer the environment
                variable TESSALY_PASSWORD, which is used when --password is not
                given.
  --create      first make DATABASE as a new database file, encrypted when a
                password is given. An existing file is refused. When the run
                fails, the new file is removed again.
  --timeout S   stop a statement that runs longer than S seconds
                (0, the default: no limit).
  --format F    write result sets as text (the default), csv, tsv, json, jsonl
                (one JSON object a line) or sql (CREATE TABLE and INSERT
                statements that recreate the rows). In csv, tsv and json a
                blank line separates one result set from the next.
  --output FILE write result sets to FILE instead of standard output. The
                file appears, or replaces an earlier one, only once the whole
                script has run.
  --help        show this text.
  --version     show the program's name and version.

Engine errors go to standard error as the lines
  Level <severity class>, State <state>, Line <line in the script>
  SQL error <number>: <message>
Other failures go there as one line each.

Exit status: 0 when the whole script ran, 1 on any failure (bad arguments
included).
)");
}

QString TCommandLineRunner::versionText()
{
    return QStringLiteral("tessaly-cli %1\n").arg(platform::programVersionText());
}

void TCommandLineRunner::runOnDatabase(const CommandLineOptions& options, const QString& script)
{
    if (!options.output.isEmpty()) {
        // File output returns here, because writeToFile points m_results at the file itself.
        writeToFile(options, script);
        return;
    }
    // Bytes go to the output stream unchanged.
    m_results = [this](QByteArrayView bytes) { m_output.write(bytes.data(), bytes.size()); };
    runScript(options, script);
}

// The file is written beside its final name and takes that name only when the whole script
// has run: a failed run leaves an earlier file as it was.
void TCommandLineRunner::writeToFile(const CommandLineOptions& options, const QString& script)
{
    try {
        platform::CommittedFile file(options.output);
        // The sink refers to the local file, so it stays valid only while this try block runs.
        m_results = [&file](QByteArrayView bytes) { file.write(bytes); };
        runScript(options, script);
        // Reached only when the whole script ran; an exception skips the commit.
        file.commit();
    } catch (const platform::FileWriteFailure& failure) {
        // Only file write failures get the file's name added; other errors pass through unchanged.
        throw std::runtime_error(
            tr_("%1 cannot be written: %2").arg(options.output, EngineErrorText::messageOf(failure)).toStdString());
    }
}

void TCommandLineRunner::runScript(const CommandLineOptions& options, const QString& script)
{
    if (!options.create) {
        executeScript(options, script);
        return;
    }
    // If creating fails, nothing is removed. Once it succeeds, any failure in the script removes
    // the new file and is rethrown.
    dal::TMSCompactConnection::createDatabase(options.database, options.password);
    try {
        executeScript(options, script);
    } catch (...) {
        QFile::remove(options.database);
        throw;
    }
}

void TCommandLineRunner::executeScript(const CommandLineOptions& options, const QString& script)
{
    dal::TMSCompactConnection connection;
    connection.setDatabase(options.database);
    connection.setPassword(options.password);
    connection.open();
    dal::TMSQuery query(connection);
    query.setSql(script);
    // 0 means no limit, as the help text says.
    query.setCommandTimeout(options.timeoutSeconds);
    query.execute();
    // first is true only for the first result set. The loop ends when the query is inactive or has
    // no further result set.
    for (bool first = true; query.isActive(); first = false) {
        printResultSet(query, options, first);
        if (!query.nextResultSet())
            break;
    }
}

// The text ends every result set with a blank line; csv, tsv and json put one between
// result sets only, so that a single result set is a file of its format as it stands.
void TCommandLineRunner::printResultSet(dal::Command& query, const CommandLineOptions& options, bool first)
{
    if (!options.format) {
        printText(query);
        // A "\r\n" after each text result set gives the blank line that follows it.
        m_results("\r\n");
    } else if (*options.format == ExportFormat::Sql) {
        printSql(query);
    } else {
        // JSON lines never gets a separator; the other formats get one before every result set but
        // the first.
        if (!first && *options.format != ExportFormat::JsonLines)
            m_results("\r\n");
        printRows(query, *options.format);
    }
    m_output.flush();
}

// Each chunk of rows is written as soon as it has been read, as the text is, in the forms
// its columns have then (see ResultSetWriter::writeRecords).
void TCommandLineRunner::printRows(dal::Command& query, ExportFormat format)
{
    TResultSetDataLink store;
    store.takeDefinitions(query);
    ResultSetWriter writer(store, ExportLayout::natural(store));
    writer.writeHead(format, m_results);
    // streamRows calls the lambda for each chunk, and writeRecords writes the records the store
    // holds at that moment.
    store.streamRows(query, [&] { writer.writeRecords(format, ExportLayout::allRecords(store), m_results); });
    writer.writeTail(format, m_results);
}

// The CREATE TABLE names the types of the whole result set, with sizes taken from its longest
// values, so the INSERT statements wait in a temporary file until the last row has been read.
void TCommandLineRunner::printSql(dal::Command& query)
{
    QTemporaryFile statements;
    if (!statements.open())
        refuseStatementsFile(statements);
    // A short write throws, which ends the run.
    const ResultSetWriter::Sink spool = [&statements](QByteArrayView bytes) {
        if (statements.write(bytes.data(), bytes.size()) != bytes.size())
            refuseStatementsFile(statements);
    };
    TResultSetDataLink store;
    store.takeDefinitions(query);
    ResultSetWriter writer(store, ExportLayout::natural(store));
    store.streamRows(query, [&] { writer.writeRecords(ExportFormat::Sql, ExportLayout::allRecords(store), spool); });
    // The head is written only after every row has been read, since it needs their sizes. The
    // spool is then copied from its start.
    writer.writeHead(ExportFormat::Sql, m_results);
    if (!statements.seek(0))
        refuseStatementsFile(statements);
    QByteArray block(spoolBlockBytes, Qt::Uninitialized);
    // read returns 0 at the end and -1 on error; both end the loop.
    for (qint64 read = 0; (read = statements.read(block.data(), block.size())) > 0;)
        m_results(QByteArrayView(block.constData(), read));
}

// Each row is written as soon as its chunk has been read, so memory stays flat however
// long the result is. The widths come from the field definitions as they stand after the
// first chunk: declared types, and for columns without a declared size the longest value
// of that chunk; a longer value later is cut, as any value longer than its column is.
void TCommandLineRunner::printText(dal::Command& query)
{
    dal::TVirtualTable table;
    table.takeFieldDefinitions(query.fieldDefs());
    TResultSetToTextRenderEngine renderer;
    // With no active rowset, the table holds only the field definitions and is rendered as it is.
    if (!query.isActive()) {
        renderer.renderUtf8(table, m_results);
        return;
    }
    dal::ResultSetCopier copier(query, table);
    // The first chunk is copied before prepare, so the widths can use its values.
    copier.copySome(dal::ResultSetCopier::chunkRows);
    copier.finish();
    renderer.prepare(table);
    // true only for the first chunk. After each write emptyTable drops the rows, so at most one
    // chunk is held at a time.
    renderer.writeUtf8(table, m_results, true);
    copier.emptyTable();
    while (copier.copySome(dal::ResultSetCopier::chunkRows) > 0) {
        renderer.writeUtf8(table, m_results, false);
        copier.emptyTable();
    }
}

QString TCommandLineRunner::readScript(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String("-")) {
        // Reads standard input to the end of the stream before decoding.
        const std::string bytes{std::istreambuf_iterator<char>(m_input), std::istreambuf_iterator<char>()};
        return decodeScript(QByteArray::fromStdString(bytes), tr_("The standard input"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(tr_("The script %1 cannot be read: %2").arg(path, file.errorString()).toStdString());
    return decodeScript(file.readAll(), tr_("The script %1").arg(path));
}

void TCommandLineRunner::printEngineError(const dal::EngineError& error)
{
    for (const QString& line : EngineErrorText::lines(error))
        writeError(line);
}

void TCommandLineRunner::writeError(const QString& text)
{
    // Each message gets a "\n", and the stream is flushed at once so errors appear in order.
    write(m_errors, QString(text + QLatin1Char('\n')));
    m_errors.flush();
}
