/*
 * Saves and loads the list of open script windows, plus the index of the active one, as a JSON
 * file. Each window is stored in the snapshot form of ScriptSnapshotFormat.
 */
#include "history/SessionFile.h"

#include "history/ScriptSnapshotFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/UserOnlyFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace SessionFile {

QString defaultFileName()
{
    return platform::programFolder() + QStringLiteral("session.json");
}

bool write(const QString& fileName, const TSession& session)
{
    QJsonArray windows;
    for (const TScriptSnapshot& window : session.windows)
        windows.append(ScriptSnapshotFormat::toJson(window));
    const QJsonObject object{{QStringLiteral("active"), session.activeIndex}, {QStringLiteral("windows"), windows}};
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    const platform::UserOnlyFile userOnly(fileName);
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
    // commit returns false and leaves any earlier session file in place.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

TSession read(const QString& fileName)
{
    QFile file(fileName);
    // A file that does not exist yet is not an error: it gives a default-constructed session.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw ScriptSnapshotFormat::FormatError(file.errorString().toStdString());
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject() || !document.object().value(QStringLiteral("windows")).isArray())
        throw ScriptSnapshotFormat::FormatError("not a session");
    TSession session;
    for (const QJsonValue& window : document.object().value(QStringLiteral("windows")).toArray())
        session.windows.push_back(ScriptSnapshotFormat::fromJson(window.toObject()));
    // A missing or non-numeric active key gives 0.
    session.activeIndex = document.object().value(QStringLiteral("active")).toInt();
    return session;
}

} // namespace SessionFile
