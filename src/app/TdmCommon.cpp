/*
 * Keeps the program-wide options, panel layout, connection history and the error list shown to the
 * user, all backed by settings.ini in the given folder. The one live instance registers itself for
 * instance(), and its constructor loads options and layout at once. SaveOptions writes the options
 * back through typed SettingsKeys entries and flushes. Layout values and plain settings are read
 * by key from a single section. Each fillErrorList replaces the error list, and ErrorListText
 * joins it.
 */
#include "app/TdmCommon.h"

#include "app/ConnectionHistory.h"
#include "app/Translation.h"

#include <QDir>

namespace {

TdmCommon* currentInstance = nullptr;

QString settingsSection()
{
    return QString::fromLatin1(SettingsKeys::settingsSection);
}

} // namespace

TdmCommon::TdmCommon(const QString& folder)
    : m_settings(QDir(folder).filePath(QStringLiteral("settings.ini")))
{
    // Only one instance at a time; the destructor clears the pointer so a later one may be built.
    Q_ASSERT(!currentInstance);
    currentInstance = this;
    LoadOptions();
    loadLayout();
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
    // A blank or whitespace-only name falls back to the key's own default.
    editor.fontName = m_settings.read(SettingsKeys::EditorFontName).trimmed();
    if (editor.fontName.isEmpty())
        editor.fontName = QString::fromLatin1(SettingsKeys::EditorFontName.defaultValue);
    editor.fontSize = m_settings.read(SettingsKeys::EditorFontSize);
    editor.tabSize = m_settings.read(SettingsKeys::EditorTabSize);
    editor.highlightRow = m_settings.read(SettingsKeys::EditorHighlightRow);
    editor.rowColor = m_settings.read(SettingsKeys::EditorRowColor);
    m_options.displayMaxText = m_settings.read(SettingsKeys::DisplayMaxText);
    m_options.displayMaxBinary = m_settings.read(SettingsKeys::DisplayMaxBinary);
}

void TdmCommon::SaveOptions()
{
    const TEditorOptions& editor = m_options.EditorOptions;
    m_settings.write(SettingsKeys::EditorFontName, editor.fontName);
    m_settings.write(SettingsKeys::EditorFontSize, editor.fontSize);
    m_settings.write(SettingsKeys::EditorTabSize, editor.tabSize);
    m_settings.write(SettingsKeys::EditorHighlightRow, editor.highlightRow);
    m_settings.write(SettingsKeys::EditorRowColor, editor.rowColor);
    m_settings.write(SettingsKeys::DisplayMaxText, m_options.displayMaxText);
    m_settings.write(SettingsKeys::DisplayMaxBinary, m_options.displayMaxBinary);
    // All options are written first and then flushed once.
    FlushSettings();
}

void TdmCommon::loadLayout()
{
    // Each layout value is read under its key's name, with the key's default.
    const auto readKey = [this](const TIntegerSetting& setting) {
        return ReadLayoutValue(QString::fromLatin1(setting.key), setting.defaultValue);
    };
    m_layout.ErrorsPanelHeight = readKey(SettingsKeys::EditorHeight01);
    m_layout.ColumnsPanelWidth = readKey(SettingsKeys::ResultsDataWidth01);
    m_layout.ObjectListWidth = readKey(SettingsKeys::ObjectBrowserWidth01);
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
    // The stored list is re-parsed on every call rather than relying on the copy kept in
    // m_connectionHistory.
    m_connectionHistory = ConnectionHistory::parse(m_settings.read(SettingsKeys::ConnectionList));
    // A file the history cannot record leaves the settings untouched and still counts as success.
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

void TdmCommon::fillErrorList(const std::exception& error)
{
    m_errorList = {QString::fromUtf8(error.what())};
}

void TdmCommon::fillErrorList(const TEngineErrorInfo& error)
{
    // The format strings are translated before use, so a catalogue entry must keep the %d, %s, %d,
    // %d order. For example, 25016, "x", 14 and 1 give "SQL error 25016: x (Severity 14, State
    // 1)".
    const QByteArray heading = tr_("SQL error %d: %s (Severity %d, State %d)").toUtf8();
    const QByteArray item = tr_("SQL error %d: %s").toUtf8();
    m_errorList = {QString::asprintf(heading.constData(), error.number, error.message.toUtf8().constData(),
                                     error.severity, error.state)};
    for (const TEngineErrorItem& each : error.errors)
        m_errorList.append(QString::asprintf(item.constData(), each.number, each.message.toUtf8().constData()));
}

QString TdmCommon::ErrorListText() const
{
    QString text;
    for (const QString& line : m_errorList)
        text += line + QLatin1Char('\n');
    return text;
}
