/*
 * Installs the build twice with cmake --install: once to a scratch prefix whose name holds a
 * blank, and once staged under DESTDIR for /usr/local. It then checks the installed files, the
 * programs' own answers and the desktop validators. The helpers here run processes. run merges the
 * output streams and reports -1 on a timeout or crash, install calls cmake with only the DESTDIR
 * it is given, and validate returns a Run with exit code -1 when a tool is missing, which the
 * tests turn into a skip. Every test reads what initTestCase installed. The MIME test builds its
 * own MIME database once through mergeMimeDatabase.
 */
#include "TestEnvironment.h"

#include "controls/THelpRouter.h"
#include "platform/ProgramVersion.h"
#include "shell/ProgramIcon.h"
#include "sqlite/TMSCompactConnection.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString buildFolder = QStringLiteral(TESSALY_BUILD_DIR);
const QString appId = QLatin1String(ProgramIcon::name);
const QString databaseType = QStringLiteral("application/x-tessaly-database");

struct Run
{
    // -1 is also what validate returns when the tool is missing.
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // 120000 ms is two minutes. An exit code is used only after a normal exit; on a timeout or
    // crash the error string becomes the output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, process.errorString()};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

Run install(const QString& prefix, const QString& destdir = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing any inherited DESTDIR keeps the plain prefix install from being staged.
    environment.remove(QStringLiteral("DESTDIR"));
    if (!destdir.isEmpty())
        environment.insert(QStringLiteral("DESTDIR"), destdir);
    return run(QStringLiteral("cmake"), {QStringLiteral("--install"), buildFolder, QStringLiteral("--prefix"), prefix},
               environment);
}

// Runs a validator on an installed file; skips the check where the tool is missing.
Run validate(const QString& tool, QStringList arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    return run(program, arguments, QProcessEnvironment::systemEnvironment());
}

// A database made by Tessaly, written with another header where one is given.
void writeDatabase(const QString& fileName, const QByteArray& applicationId = {})
{
    dal::TMSCompactConnection::createDatabase(fileName, QString());
    if (applicationId.isEmpty())
        return;
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The four bytes of applicationId overwrite the file at offset 68; the write must report
    // exactly four bytes.
    QVERIFY(file.seek(68));
    QCOMPARE(file.write(applicationId), qint64(4));
}

} // namespace

// "cmake --install" of the build: every file where the desktop looks for it, found by
// the installed program, and accepted by the desktop's own validators.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    QString m_prefix;
    QString m_stage; // DESTDIR of a package build with the prefix /usr/local

    // Data folder of the merged database. It stays empty until the first successful merge, and
    // later calls reuse it.
    QString m_mimeData;

    QString installed(const QString& path) const { return QDir(m_prefix).filePath(path); }

    // A MIME database of the desktop's own types and the installed one, the only one this
    // program reads: it reads the data folders once, at its first use.
    bool mergeMimeDatabase()
    {
        if (!m_mimeData.isEmpty())
            return true;
        const QString shared = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        // Without the desktop's shared package there is nothing to merge, so the test fails
        // through the QVERIFY.
        if (!QFileInfo::exists(shared))
            return false;
        const QString data = m_files.scratchPath(QStringLiteral("mime-data"));
        const QDir packages(data + QStringLiteral("/mime/packages"));
        if (!packages.mkpath(QStringLiteral("."))
            || !QFile::copy(shared, packages.filePath(QStringLiteral("freedesktop.org.xml")))
            || !QFile::copy(installed(QStringLiteral("share/mime/packages/%1.xml").arg(appId)),
                            packages.filePath(appId + QStringLiteral(".xml"))))
            return false;
        // When the tool is missing, validate gives exit code -1, and the merge reports failure.
        const Run update = validate(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
        if (update.exitCode != 0)
            return false;
        // XDG_DATA_HOME points to a scratch path and XDG_DATA_DIRS to the merged folder alone, so
        // only the merged folder supplies types.
        qputenv("XDG_DATA_HOME", m_files.scratchPath(QStringLiteral("no-data-home")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", data.toLocal8Bit());
        m_mimeData = data;
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_prefix = m_files.scratchPath(QStringLiteral("install prefix"));
        const Run result = install(m_prefix);
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        m_stage = m_files.scratchPath(QStringLiteral("stage"));
        // The staged install uses the prefix /usr/local, so its files land under
        // m_stage/usr/local.
        const Run staged = install(QStringLiteral("/usr/local"), m_stage);
        QVERIFY2(staged.exitCode == 0, qPrintable(staged.output));
    }

    void installsEveryFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::newRow("program") << QStringLiteral("bin/tessaly") << true;
        QTest::newRow("runner") << QStringLiteral("bin/tessaly-cli") << true;
        QTest::newRow("desktop entry") << QStringLiteral("share/applications/%1.desktop").arg(appId) << false;
        QTest::newRow("metainfo") << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId) << false;
        QTest::newRow("MIME type") << QStringLiteral("share/mime/packages/%1.xml").arg(appId) << false;
        QTest::newRow("SVG icon") << QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(appId) << false;
        QTest::newRow("man page") << QStringLiteral("share/man/man1/tessaly-cli.1") << false;
        // Each help page in the build folder becomes a row. The QVERIFY guards against an empty
        // folder yielding no rows at all.
        const QDir help(QStringLiteral(TESSALY_BUILD_DIR "/share/tessaly/help"));
        const QStringList pages = help.entryList(QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        for (const QString& page : pages)
            QTest::newRow(qPrintable(page)) << QStringLiteral("share/tessaly/help/") + page << false;
    }

    void installsEveryFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
        // The executable bit must match: set for the two programs, clear for every data file.
        QCOMPARE(file.isExecutable(), executable);
    }

    void pngIconsHaveTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        // One row per icon size, named by the number.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", size) << size;
    }

    void pngIconsHaveTheirSizes()
    {
        QFETCH(int, size);
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId)));
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        // The corner pixel must be fully transparent and the centre fully opaque; for the 16-pixel
        // icon the centre is (8, 8).
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(icon.pixelColor(size / 2, size / 2).alpha(), 255);
    }

    // The installed program looks for its data from its own folder: the pages and icons
    // are there, wherever the prefix is.
    void installedProgramFindsItsHelpPagesAndIcon()
    {
        const QString program = installed(QStringLiteral("bin"));
        // The bin folder is passed as the program's folder, and the help folder must resolve
        // inside the same prefix.
        QCOMPARE(THelpRouter::helpFolderOf(program), installed(QStringLiteral("share/tessaly/help")));
        QVERIFY(QFileInfo(QDir(THelpRouter::helpFolderOf(program)).filePath(QStringLiteral("index.html"))).isFile());
        const QIcon icon = ProgramIcon::iconOf(program);
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    }

    // Both programs answer --help and --version on the terminal, the window never opening;
    // the manual page names every option tessaly-cli's help names.
    void theProgramsExplainThemselves()
    {
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // answer reads standard output only. After 10 seconds it kills the process and reports -1
        // with a note.
        const auto answer = [&](const QString& program, const QString& option) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(installed(QStringLiteral("bin/") + program), {option});
            if (!process.waitForFinished(10000)) {
                process.kill();
                process.waitForFinished();
                return Run{-1, QStringLiteral("%1 %2 did not end").arg(program, option)};
            }
            return Run{process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput())};
        };
        const QString version = platform::programVersionText();
        for (const QString& program : {QStringLiteral("tessaly"), QStringLiteral("tessaly-cli")}) {
            const Run help = answer(program, QStringLiteral("--help"));
            QVERIFY2(help.exitCode == 0, qPrintable(help.output));
            QVERIFY2(help.output.startsWith(QStringLiteral("Usage: %1 ").arg(program)), qPrintable(help.output));
            const Run named = answer(program, QStringLiteral("--version"));
            QCOMPARE(named.exitCode, 0);
            // --version must print exactly the program name, a space, the version and a newline.
            QCOMPARE(named.output, QStringLiteral("%1 %2\n").arg(program, version));
        }

        QFile manual(installed(QStringLiteral("share/man/man1/tessaly-cli.1")));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(manual.readAll());
        const QString help = answer(QStringLiteral("tessaly-cli"), QStringLiteral("--help")).output;
        // man pages write hyphens as \-, so each option in the help must appear in the page as
        // \-\- followed by the name. The pattern captures the run of lowercase letters after each
        // --.
        static const QRegularExpression option(QStringLiteral("--([a-z]+)"));
        for (const QRegularExpressionMatch& match : option.globalMatch(help)) {
            const QString written = QStringLiteral("\\-\\-") + match.captured(1);
            QVERIFY2(page.contains(written), qPrintable(written));
        }
    }

    void stagedInstallLandsUnderDestdir()
    {
        QVERIFY(QFileInfo(m_stage + QStringLiteral("/usr/local/bin/tessaly")).isExecutable());
        QVERIFY(QFileInfo(m_stage + QStringLiteral("/usr/local/share/applications/%1.desktop").arg(appId)).isFile());
        QVERIFY(QFileInfo(m_stage + QStringLiteral("/usr/local/share/tessaly/help/index.html")).isFile());
        // The caches belong to the package's own install steps.
        QVERIFY(!QFileInfo::exists(m_stage + QStringLiteral("/usr/local/share/mime/mime.cache")));
    }

    void desktopEntryValidates()
    {
        const Run result = validate(QStringLiteral("desktop-file-validate"),
                                    {installed(QStringLiteral("share/applications/%1.desktop").arg(appId))});
        if (result.exitCode == -1)
            QSKIP("desktop-file-validate is not installed (scripts/install-deps.sh installs it)");
        // Any output at all fails the test, so warnings count as well as errors.
        QVERIFY2(result.exitCode == 0 && result.output.trimmed().isEmpty(), qPrintable(result.output));
    }

    void metainfoValidates()
    {
        const Run result = validate(QStringLiteral("appstreamcli"),
                                    {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                     installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appId))});
        if (result.exitCode == -1)
            QSKIP("appstreamcli is not installed (scripts/install-deps.sh installs it)");
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    }

    // The entry starts the installed program by its path (the prefix here holds a blank),
    // also from a package staged under DESTDIR.
    void desktopEntryStartsTheInstalledProgram_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("program");
        QTest::newRow("direct") << installed(QStringLiteral("share/applications/%1.desktop").arg(appId))
                                << installed(QStringLiteral("bin/tessaly"));
        // The staged entry must name the final /usr/local path, not the staging folder.
        QTest::newRow("staged") << m_stage + QStringLiteral("/usr/local/share/applications/%1.desktop").arg(appId)
                                << QStringLiteral("/usr/local/bin/tessaly");
    }

    void desktopEntryStartsTheInstalledProgram()
    {
        QFETCH(QString, entry);
        QFETCH(QString, program);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The path is quoted because of the blank in the prefix. One Exec line takes a file with
        // %f, the other takes none.
        QVERIFY(lines.contains(QStringLiteral("Exec=\"%1\" %f").arg(program)));
        QVERIFY(lines.contains(QStringLiteral("Exec=\"%1\"").arg(program)));
        // TryExec carries the path unquoted.
        QVERIFY(lines.contains(QStringLiteral("TryExec=%1").arg(program)));
        QVERIFY(lines.contains(QStringLiteral("MimeType=%1;").arg(databaseType)));
        QVERIFY(lines.contains(QStringLiteral("Icon=%1").arg(appId)));
    }

    // Database files are known by name, and those made by Tessaly by their header, with
    // the installed type merged into the desktop's MIME database as a system install does.
    void mimeTypeKnowsDatabaseFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("applicationId");
        QTest::addColumn<QString>("expected");
        // The "by name" row zeroes the four header bytes, so only the .sdf name can identify the
        // file. The "by header" row keeps the header as createDatabase writes it under a neutral
        // .data name. The "other SQLite file" row zeroes the header under the same name, so only
        // the generic SQLite type fits.
        QTest::newRow("by name") << QStringLiteral("shop.sdf") << QByteArray("\0\0\0\0", 4) << databaseType;
        QTest::newRow("by header") << QStringLiteral("shop.data") << QByteArray() << databaseType;
        QTest::newRow("other SQLite file") << QStringLiteral("other.data") << QByteArray("\0\0\0\0", 4)
                                           << QStringLiteral("application/vnd.sqlite3");
    }

    void mimeTypeKnowsDatabaseFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, applicationId);
        QFETCH(QString, expected);
        // The test is skipped when the install produced no mime.cache under the prefix.
        if (!QFileInfo::exists(installed(QStringLiteral("share/mime/mime.cache"))))
            QSKIP("update-mime-database is not installed (scripts/install-deps.sh installs it)");
        QVERIFY(mergeMimeDatabase());
        const QString folder = m_files.scratchPath(QStringLiteral("mime"));
        // Every row writes into the same scratch folder.
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name);
        writeDatabase(file, applicationId);
        QCOMPARE(QMimeDatabase().mimeTypeForFile(file).name(), expected);
    }
};

TESSALY_TEST_MAIN(TestInstall)
#include "tst_install.moc"
