/*
 * Holds the program-wide state behind one instance: the settings store, the options record with a
 * copy of its last loaded or saved values, the layout manager, the connection history and a
 * private connection for testing a connect record. The constructor opens the settings and loads
 * the options and the layout. SaveOptions and AddToConnectionHistory write keys and flush, and
 * each handles a failed flush in its own way. TestConnection opens and closes the private
 * connection and, on failure, turns the exception into the error list that ErrorListText joins.
 */
#include "core/TdmCommon.h"

#include "core/ConnectionHistory.h"
#include "core/ConnectionSetup.h"
#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "engine/EngineError.h"

#include <QDir>

namespace {

// Set by the constructor and cleared by the destructor; instance() returns it.
TdmCommon* currentInstance = nullptr;

QString settingsSection()
{
    return QString::fromLatin1(SettingsKeys::settingsSection);
}

// Closes a connection and forgets its key when the scope ends, however it ends.
class ClosingScope
{
public:
    explicit ClosingScope(dal::TMSCompactConnection& connection) : m_connection(connection) {}
    ~ClosingScope()
    {
        // Closing first and then clearing the password leaves no key on the connection between
        // tests.
        m_connection.close();
        m_connection.setPassword(QString());
    }
    ClosingScope(const ClosingScope&) = delete;
    ClosingScope& operator=(const ClosingScope&) = delete;

private:
    dal::TMSCompactConnection& m_connection;
};

} // namespace

// m_settings is declared before m_layoutManager, so it is built before the manager takes its
// reference to it.
TdmCommon::TdmCommon(const QString& folder)
    : m_settings(QDir(folder).filePath(QStringLiteral("settings.ini"))), m_layoutManager(m_settings)
{
    Q_ASSERT(!currentInstance);
    currentInstance = this;
    LoadOptions();
    m_layoutManager.Load();
}

TdmCommon::~TdmCommon()
{
    currentInstance = nullptr;
}

TdmCommon* TdmCommon::instance()
{
    return currentInstance;
}

void TdmCommon::LoadOptions()
{
    TEditorOptions& editor = m_options.EditorOptions;
    // A blank or all-space font name falls back to the key's default.
    editor.fontName = m_settings.read(SettingsKeys::EditorFontName).trimmed();
    if (editor.fontName.isEmpty())
        editor.fontName = QString::fromLatin1(SettingsKeys::EditorFontName.defaultValue);
    editor.fontSize = m_settings.read(SettingsKeys::EditorFontSize);
    editor.tabSize = m_settings.read(SettingsKeys::EditorTabSize);
    editor.highlightRow = m_settings.read(SettingsKeys::EditorHighlightRow);
    editor.rowColor = m_settings.read(SettingsKeys::EditorRowColor);
    editor.resultsBelowEditor = m_settings.read(SettingsKeys::ResultsBelowEditor);
    m_options.displayMaxText = m_settings.read(SettingsKeys::DisplayMaxText);
    m_options.displayMaxBinary = m_settings.read(SettingsKeys::DisplayMaxBinary);
    m_options.reopenLastSession = m_settings.read(SettingsKeys::ReopenLastSession);
    m_options.queryHistorySize = m_settings.read(SettingsKeys::QueryHistorySize);
    // This snapshot is what SaveOptions restores into the settings after a failed flush.
    m_savedOptions = m_options;
}

void TdmCommon::SaveOptions()
{
    writeOptionKeys(m_options);
    try {
        FlushSettings();
    } catch (const TSettingsError&) {
        // Writing the snapshot back replaces the pending values, so a later flush cannot store the
        // options of this failed save. m_options itself is left as the caller set it.
        writeOptionKeys(m_savedOptions);
        throw;
    }
    m_savedOptions = m_options;
}

void TdmCommon::writeOptionKeys(const TAppOptions& options)
{
    const TEditorOptions& editor = options.EditorOptions;
    m_settings.write(SettingsKeys::EditorFontName, editor.fontName);
    m_settings.write(SettingsKeys::EditorFontSize, editor.fontSize);
    m_settings.write(SettingsKeys::EditorTabSize, editor.tabSize);
    m_settings.write(SettingsKeys::EditorHighlightRow, editor.highlightRow);
    m_settings.write(SettingsKeys::EditorRowColor, editor.rowColor);
    m_settings.write(SettingsKeys::ResultsBelowEditor, editor.resultsBelowEditor);
    m_settings.write(SettingsKeys::DisplayMaxText, options.displayMaxText);
    m_settings.write(SettingsKeys::DisplayMaxBinary, options.displayMaxBinary);
    m_settings.write(SettingsKeys::ReopenLastSession, options.reopenLastSession);
    m_settings.write(SettingsKeys::QueryHistorySize, options.queryHistorySize);
}

QString TdmCommon::ReadSetting(const QString& key) const
{
    return m_settings.readString(settingsSection(), key, QString());
}

int TdmCommon::ReadLayoutValue(const QString& key, int defaultValue) const
{
    return m_settings.readInteger(settingsSection(), key, defaultValue);
}

void TdmCommon::WriteLayoutValue(const QString& key, int value)
{
    m_settings.writeInteger(settingsSection(), key, value);
}

void TdmCommon::FlushSettings()
{
    m_settings.flush();
}

bool TdmCommon::AddToConnectionHistory(const TSQLConnectionProperties& properties)
{
    // The history is parsed afresh from the settings on each call, so m_connectionHistory follows
    // the file even when nothing is added.
    m_connectionHistory = ConnectionHistory::parse(m_settings.read(SettingsKeys::ConnectionList));
    // A file name that cannot be recorded counts as success, since nothing was to be written.
    if (!ConnectionHistory::canRecord(properties.DatabaseFile))
        return true;
    m_connectionHistory = ConnectionHistory::withConnection(m_connectionHistory, properties);
    m_settings.write(SettingsKeys::ConnectionList, ConnectionHistory::format(m_connectionHistory));
    try {
        FlushSettings();
    } catch (const TSettingsError&) {
        return false;
    }
    return true;
}

bool TdmCommon::TestConnection(TSQLConnectionProperties& properties)
{
    try {
        prepareTestConnection(properties);
        // Built before open() so that the connection is closed and its password cleared even when
        // open() throws.
        const ClosingScope closeAgain(connCommonCompact);
        connCommonCompact.open();
        properties.ServerVersion = connCommonCompact.serverVersion();
        return true;
    } catch (const std::exception& error) {
        recordTestFailure(&error);
    } catch (...) {
        recordTestFailure(nullptr);
    }
    return false;
}

void TdmCommon::prepareTestConnection(const TSQLConnectionProperties& properties)
{
    // Closing first means the new properties are set on a closed connection.
    connCommonCompact.close();
    configureConnection(connCommonCompact, properties);
}

void TdmCommon::recordTestFailure(const std::exception* error) noexcept
{
    // Building the error texts may itself throw; the list is then left empty, which keeps the
    // noexcept promise.
    try {
        if (error)
            fillErrorList(*error);
        else
            m_errorList = {tr_("The connection failed for an unknown reason.")};
    } catch (...) {
        m_errorList.clear();
    }
}

void TdmCommon::fillErrorList(const std::exception& error)
{
    // The engine error is tried before the OLE DB error, and any other exception gives one line
    // holding its message.
    if (const auto* engineError = dynamic_cast<const dal::EngineError*>(&error))
        m_errorList = engineErrorList(*engineError);
    else if (const auto* oleDbError = dynamic_cast<const dal::OleDbError*>(&error))
        m_errorList = oleDbErrorList(*oleDbError);
    else
        m_errorList = {EngineErrorText::messageOf(error)};
}

// The heading line already states the error's own number and message, so an individual
// error that repeats both (as the one error of a failed open does) gets no line of its own.
QStringList TdmCommon::engineErrorList(const dal::EngineError& error)
{
    // The translated heading is a printf format that takes the number, message, severity and state
    // in that order; it is turned into UTF-8 for asprintf.
    const QByteArray heading = tr_("SQL error %d: %s (Severity %d, State %d)").toUtf8();
    QStringList individualLines = EngineErrorText::errorLines(error);
    individualLines.removeAll(EngineErrorText::errorLine(error.number(), error.message()));
    return QStringList{QString::asprintf(heading.constData(), error.number(), error.message().toUtf8().constData(),
                                         int(error.severity()), int(error.state()))}
        + individualLines;
}

QStringList TdmCommon::oleDbErrorList(const dal::OleDbError& error)
{
    constexpr std::uint32_t UnspecifiedFailure = 0x80004005u;
    const QByteArray format = tr_("OLEDB error %s: %s").toUtf8();
    // The hex code is padded to 8 digits when the top bit is set and to at least 2 otherwise:
    // 0x80004005 gives "80004005", and 0xA gives "0A".
    const QString code = QStringLiteral("%1").arg(error.resultCode(), error.resultCode() & 0x80000000u ? 8 : 2, 16,
                                                  QLatin1Char('0')).toUpper();
    QStringList lines{QString::asprintf(format.constData(), code.toUtf8().constData(), error.message().toUtf8().constData())};
    // Only the unspecified-failure code adds a blank line and a hint about the connection
    // provider.
    if (error.resultCode() == UnspecifiedFailure)
        lines << QString() << tr_("If the server is active, try changing the connection provider to MDAC if you are "
                                  "connecting to a SQL Server 2000 instance.");
    return lines;
}

QString TdmCommon::ErrorListText() const
{
    QString text;
    // Every line, the last one included, ends with a line break; an empty list gives an empty
    // text.
    for (const QString& line : m_errorList)
        text += line + QLatin1Char('\n');
    return text;
}
