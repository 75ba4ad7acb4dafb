/*
 * Maps a script snapshot and its connection properties to a JSON object and back, and to indented
 * JSON bytes and back. fromJson requires the database file and the script text and fills any other
 * missing key with a default. decode runs the JSON parse and shape checks before calling fromJson.
 * Every failure is thrown as FormatError.
 */
#include "history/ScriptSnapshotFormat.h"

#include <QJsonDocument>

namespace {

constexpr int Engine30 = 30;
constexpr int Engine35 = 35;

// The engine version is stored as 30 or 35; any version other than cv30 is written as 35.
int engineCode(TCompactVersion version)
{
    return version == TCompactVersion::cv30 ? Engine30 : Engine35;
}

TCompactVersion engineOf(int code)
{
    // Any code other than 30, including a missing engine key, reads back as cv35.
    return code == Engine30 ? TCompactVersion::cv30 : TCompactVersion::cv35;
}

QString requiredText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key and a value of another JSON type both throw.
    if (!value.isString())
        throw ScriptSnapshotFormat::FormatError(std::string("no text for \"") + key + "\"");
    return value.toString();
}

} // namespace

namespace ScriptSnapshotFormat {

QJsonObject toJson(const TScriptSnapshot& snapshot)
{
    const TSQLConnectionProperties& connection = snapshot.connection;
    return QJsonObject{
        {QStringLiteral("database"), connection.DatabaseFile},
        {QStringLiteral("commandTimeout"), connection.CommandTimeout},
        {QStringLiteral("maxDatabaseSize"), connection.MaxDatabaseSize},
        {QStringLiteral("lockEscalation"), connection.LockEscalation},
        {QStringLiteral("engine"), engineCode(connection.CompactVersion)},
        {QStringLiteral("scriptFile"), snapshot.scriptFileName},
        {QStringLiteral("encoding"), snapshot.encodingName},
        {QStringLiteral("caretLine"), snapshot.caretLine},
        {QStringLiteral("caretIndex"), snapshot.caretIndex},
        {QStringLiteral("changed"), snapshot.changed},
        {QStringLiteral("script"), snapshot.text},
    };
}

TScriptSnapshot fromJson(const QJsonObject& object)
{
    TScriptSnapshot snapshot;
    TSQLConnectionProperties& connection = snapshot.connection;
    connection.DatabaseFile = requiredText(object, "database");
    if (connection.DatabaseFile.isEmpty())
        throw FormatError("no database file");
    // toInt is given the current value as its default, so the connection record keeps its own
    // default when the key is missing or holds no whole number.
    connection.CommandTimeout = object.value(QStringLiteral("commandTimeout")).toInt(connection.CommandTimeout);
    connection.MaxDatabaseSize = object.value(QStringLiteral("maxDatabaseSize")).toInt(connection.MaxDatabaseSize);
    connection.LockEscalation = object.value(QStringLiteral("lockEscalation")).toInt(connection.LockEscalation);
    connection.CompactVersion = engineOf(object.value(QStringLiteral("engine")).toInt(Engine35));
    snapshot.scriptFileName = object.value(QStringLiteral("scriptFile")).toString();
    snapshot.encodingName = object.value(QStringLiteral("encoding")).toString();
    // Caret positions below 0 are raised to 0, and a missing key also gives 0.
    snapshot.caretLine = std::max(0, object.value(QStringLiteral("caretLine")).toInt());
    snapshot.caretIndex = std::max(0, object.value(QStringLiteral("caretIndex")).toInt());
    snapshot.changed = object.value(QStringLiteral("changed")).toBool();
    snapshot.text = requiredText(object, "script");
    return snapshot;
}

QByteArray encode(const TScriptSnapshot& snapshot)
{
    return QJsonDocument(toJson(snapshot)).toJson(QJsonDocument::Indented);
}

TScriptSnapshot decode(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // The message carries Qt's parse error text. A top-level array parses without error but fails
    // the object check below.
    if (parseError.error != QJsonParseError::NoError)
        throw FormatError(parseError.errorString().toStdString());
    if (!document.isObject())
        throw FormatError("not a JSON object");
    return fromJson(document.object());
}

} // namespace ScriptSnapshotFormat
