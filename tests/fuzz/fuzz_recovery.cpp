// Reads each input as the layout of a recovery folder that an earlier run, a crash or
// another program left behind, one entry a line:
//   d NAME            a run folder
//   f PATH TEXT       a file (a copy "window-N.json", a lock "owner.lock", anything)
//   l PATH TARGET     a symbolic link; TARGET "outside" is a folder beside the recovery
//                     folder, anything else a path in it
// The offer is made, every copy it offers is discarded, and the offer ends: the folder
// beside the recovery folder keeps every file, and every copy offered was one of the files.

#include "FuzzSupport.h"

#include "history/TRecoveryOffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QStringList outsideFiles = {QStringLiteral("keep.txt"), QStringLiteral("sub/keep.json")};

// The part of a path the layout may name: no way up, no absolute path.
QString inside(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part != QLatin1String("..") && part != QLatin1String("."))
            parts << part;
    }
    return parts.mid(0, 2).join(QLatin1Char('/'));
}

void makeOutside(const QString& outside)
{
    QDir().mkpath(outside + QStringLiteral("/sub"));
    for (const QString& name : outsideFiles) {
        QFile file(QDir(outside).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(name.toUtf8());
    }
}

void makeEntry(const QString& root, const QString& outside, const QString& line)
{
    const QString kind = line.left(2);
    const QString rest = line.mid(2);
    const QString path = inside(rest.section(QLatin1Char(' '), 0, 0));
    if (path.isEmpty())
        return;
    const QString full = QDir(root).filePath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    const QString argument = rest.section(QLatin1Char(' '), 1);
    if (kind == QLatin1String("d ")) {
        QDir().mkpath(full);
    } else if (kind == QLatin1String("f ")) {
        QFile file(full);
        if (file.open(QIODevice::WriteOnly))
            file.write(argument.toUtf8());
    } else if (kind == QLatin1String("l ")) {
        const QString target = argument == QLatin1String("outside") ? outside : QDir(root).filePath(inside(argument));
        QFile::link(target, full);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString base = fuzz::scratchPath(QStringLiteral("layout"));
    QDir(base).removeRecursively();
    const QString root = base + QStringLiteral("/recovery");
    const QString outside = base + QStringLiteral("/outside");
    QDir().mkpath(root);
    makeOutside(outside);
    for (const QString& line : QString::fromUtf8(fuzz::bytesOf(data, size)).split(QLatin1Char('\n')).mid(0, 64))
        makeEntry(root, outside, line);
    {
        const TRecoveryOffer offer(root, QString());
        for (const TRecoveryOffer::Script& script : offer.scripts()) {
            fuzz::require(script.copyFile.startsWith(root + QLatin1Char('/')), "an offered copy is in the recovery folder",
                          root, script.copyFile);
            TRecoveryOffer::discard(script);
        }
    }
    for (const QString& name : outsideFiles) {
        QFile file(QDir(outside).filePath(name));
        fuzz::require(file.open(QIODevice::ReadOnly) && file.readAll() == name.toUtf8(),
                      "files beside the recovery folder stay", name, file.errorString());
    }
    return 0;
}
