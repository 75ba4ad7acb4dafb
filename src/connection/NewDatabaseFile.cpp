/*
 * Checks typed names and creates new database files through TMSCompactConnection. When an existing
 * file is to be replaced, the database is first created under a reserved hidden name in the same
 * folder and then moved over the target with std::rename. Until that rename the target itself is
 * never touched, and a file with a journal beside it is refused before any work starts.
 */
#include "connection/NewDatabaseFile.h"

#include "core/Translation.h"
#include "engine/DalError.h"
#include "sqlite/TMSCompactConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace NewDatabaseFile {

namespace {

// A journal beside a database belongs to it: a rollback journal left by a crash would be
// played into the new file, and a write-ahead log means a program has the file open.
void refuseFileWithJournal(const QString& fileName)
{
    // Both suffixes are checked, and the first journal found throws. Neither file is ever deleted
    // here.
    for (const char* suffix : {"-journal", "-wal"}) {
        if (QFileInfo::exists(fileName + QLatin1String(suffix)))
            throw dal::DalError(tr_("%1 is not replaced: its journal file %2 lies beside it, so a program may be "
                                    "using the database.")
                                    .arg(fileName, fileName + QLatin1String(suffix)));
    }
}

// A free name in the folder of fileName for the database made before the rename.
QString stagingNameBeside(const QString& fileName)
{
    const QFileInfo target(fileName);
    // The name is reserved in the target's own folder so the later rename stays on one file
    // system. For /data/a.sdf the pattern is /data/.a.sdf.XXXXXX, and QTemporaryFile fills in the
    // X's.
    QTemporaryFile reserved(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!reserved.open())
        throw dal::DalError(tr_("No new file can be made in the folder of %1: %2").arg(fileName, reserved.errorString()));
    const QString name = reserved.fileName();
    // Only the name is kept. The empty reserved file is removed so that createDatabase makes the
    // file itself under that name.
    reserved.remove();
    return name;
}

void replaceWith(const QString& staging, const QString& fileName)
{
    // Within one folder, std::rename puts the new file in the target's place in one step.
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(fileName).constData()) != 0) {
        // errno is read before QFile::remove, which could overwrite it. The staging file is
        // removed so that a failed replace leaves no stray copy beside the old file.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(staging);
        throw dal::DalError(tr_("%1 could not be replaced: %2").arg(fileName, reason));
    }
}

} // namespace

QString problemWith(const QString& fileName, const QString& password, const QString& confirmation)
{
    // Checks run in order and the first problem is returned, so a name made only of spaces counts
    // as empty before anything else is checked.
    if (fileName.trimmed().isEmpty())
        return tr_("Enter the name of the new database file.");
    if (QFileInfo(fileName).isDir())
        return tr_("%1 is a folder. Enter the name of a file.").arg(fileName);
    if (password != confirmation)
        return tr_("The two passwords differ. Enter the same password twice.");
    return {};
}

QString withDefaultSuffix(const QString& typedName)
{
    const QFileInfo file(typedName);
    const QString path = file.absoluteFilePath();
    // The path is made absolute against the current folder. "notes" becomes "<cwd>/notes.sdf",
    // while "db.bak" keeps its extension.
    return file.suffix().isEmpty() ? path + QStringLiteral(".sdf") : path;
}

bool exists(const QString& fileName)
{
    const QFileInfo info(fileName);
    // QFileInfo::exists follows links, so a dangling link reports false. isSymLink still counts it
    // as something in the way.
    return info.exists() || info.isSymLink();
}

void create(const QString& fileName, const QString& password, bool replaceExisting)
{
    // Without a request to replace, or with nothing there, the database is made directly under the
    // final name.
    if (!replaceExisting || !exists(fileName)) {
        dal::TMSCompactConnection::createDatabase(fileName, password);
        return;
    }
    // The journal check comes before a staging name is reserved, so a refusal leaves nothing
    // behind in the folder.
    refuseFileWithJournal(fileName);
    const QString staging = stagingNameBeside(fileName);
    dal::TMSCompactConnection::createDatabase(staging, password);
    replaceWith(staging, fileName);
}

} // namespace NewDatabaseFile
