/*
 * Tests TSettingsStore, which holds sections of keyed values and writes them to an INI-style file
 * when flush is called. Each test gets its own file name from init and builds stores on it. Each
 * test then checks either what the reads return or the raw bytes found on disk. Round trips read
 * through a second store opened on a copy, so the written text is really parsed. Failed writes are
 * forced by lowering the process file-size limit with FileSizeLimit, which must stay in scope only
 * around the flush expected to fail.
 */
#include "CreationMode.h"
#include "TestEnvironment.h"

#include "core/TSettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString section = QStringLiteral("Settings");
const QString key = QStringLiteral("Value");

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// as empty instead of failing the test.
QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates any earlier content. QVERIFY in a void helper only returns from the helper, so the
// calling test goes on even if the open fails.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Lets no file of the process grow beyond a few bytes while it lives.
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored first so that writing past the limit makes the write call fail instead of
    // ending the process. Only the soft limit is lowered, to 8 bytes, which leaves the hard limit
    // in place so the destructor can raise it back.
    FileSizeLimit()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit tight = m_previous;
        tight.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }

private:
    // Limits in force before construction, restored by the destructor.
    rlimit m_previous{};
};

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so no settings file outlives
    // the run.
    QTemporaryDir m_folder;
    int m_fileNumber = 0;
    QString m_fileName;

private Q_SLOTS:
    // Runs before each test function and each data row, so every case gets its own file
    // (settings1.ini, settings2.ini and so on) and none sees another's writes.
    void init() { m_fileName = m_folder.filePath(QStringLiteral("settings%1.ini").arg(++m_fileNumber)); }

    // Nothing has been written, so no file exists. Each read falls back to the caller's default,
    // or for a SettingsKeys entry to that key's own default.
    void missingFileGivesDefaults()
    {
        TSettingsStore store(m_fileName);
        QVERIFY(!store.fileExists());
        QCOMPARE(store.readString(section, key, QStringLiteral("fallback")), QStringLiteral("fallback"));
        QCOMPARE(store.readInteger(section, key, 42), 42);
        QCOMPARE(store.readBoolean(section, key, true), true);
        QCOMPARE(store.read(SettingsKeys::EditorFontName), QStringLiteral("Courier New"));
    }

    // Values chosen to hit INI syntax: separators, quotes and escapes, blanks at the ends, section
    // and comment characters, a variant marker, and text outside ASCII.
    void stringsRoundTripThroughTheFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("Courier New");
        QTest::newRow("empty") << QString();
        QTest::newRow("commas and semicolons") << QStringLiteral("a, b; c");
        QTest::newRow("quotes and backslashes") << QStringLiteral("\"C:\\data\\x.sdf\" \\n");
        QTest::newRow("blanks at the ends") << QStringLiteral("  padded  ");
        QTest::newRow("ini syntax") << QStringLiteral("[Other]\nKey=1 ; not a comment #");
        QTest::newRow("variant marker") << QStringLiteral("@Variant(x)");
        QTest::newRow("history format") << QStringLiteral("/tmp/a.sdf*100*128*100*35*|");
        QTest::newRow("non-ANSI") << QStringLiteral("/tmp/Данные ☃ 𝄞.sdf");
    }

    void stringsRoundTripThroughTheFile()
    {
        QFETCH(QString, value);
        {
            // The writer is scoped so it is destroyed before the file is copied.
            TSettingsStore store(m_fileName);
            store.writeString(section, key, value);
            store.flush();
        }
        // A copy is parsed afresh, not served from what the writer still holds.
        const QString copy = m_fileName + QStringLiteral(".copy");
        QVERIFY(QFile::copy(m_fileName, copy));
        TSettingsStore reader(copy);
        QCOMPARE(reader.readString(section, key, QStringLiteral("missing")), value);
    }

    void fileIsUtf8()
    {
        TSettingsStore store(m_fileName);
        store.writeString(section, key, QStringLiteral("Zürich"));
        store.flush();
        // The file must hold the raw UTF-8 bytes of the value, not an escaped form of it.
        QVERIFY(fileBytes(m_fileName).contains("Value=Z\xC3\xBCrich"));
    }

    // Booleans are stored as the words TRUE and FALSE, not as 1 and 0.
    void booleansAreWrittenAsWords()
    {
        TSettingsStore store(m_fileName);
        store.writeBoolean(section, QStringLiteral("On"), true);
        store.writeBoolean(section, QStringLiteral("Off"), false);
        store.flush();
        const QByteArray bytes = fileBytes(m_fileName);
        QVERIFY(bytes.contains("On=TRUE"));
        QVERIFY(bytes.contains("Off=FALSE"));
    }

    // Recognised words match regardless of case and of blanks around them. A stored text that is
    // none of them, such as maybe or an empty value, gives back the default.
    void booleanForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("TRUE") << "TRUE" << false << true;
        QTest::newRow("YES") << "YES" << false << true;
        QTest::newRow("Y") << "Y" << false << true;
        QTest::newRow("lower yes") << "yes" << false << true;
        QTest::newRow("FALSE") << "FALSE" << true << false;
        QTest::newRow("NO") << "NO" << true << false;
        QTest::newRow("n with blanks") << " n " << true << false;
        QTest::newRow("number") << "1" << false << false;
        QTest::newRow("word") << "maybe" << true << true;
        QTest::newRow("empty") << "" << true << true;
    }

    // Reads back from the same store without flushing, so no file is involved; this checks how the
    // stored text is turned into a boolean.
    void booleanForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        TSettingsStore store(m_fileName);
        store.writeString(section, key, stored);
        QCOMPARE(store.readBoolean(section, key, defaultValue), expected);
    }

    // Only a whole number that fits an int, with blanks allowed around it, is read. Anything else,
    // such as 12px, 1.5, 1, 2 or 99999999999, yields the default 5.
    void integers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "409" << 409;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("blanks") << " 12 " << 12;
        QTest::newRow("text") << "wide" << 5;
        QTest::newRow("trailing text") << "12px" << 5;
        QTest::newRow("fraction") << "1.5" << 5;
        QTest::newRow("too large") << "99999999999" << 5;
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("list") << "1, 2" << 5;
    }

    void integers()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // The value is written as raw file text, bypassing writeString, so the reader parses
        // exactly these bytes.
        writeFile(m_fileName, "[Settings]\nValue=" + stored.toUtf8() + "\n");
        TSettingsStore store(m_fileName);
        QCOMPARE(store.readInteger(section, key, 5), expected);
    }

    // EditorFontSize has an accepted range: writing 200 reads back as the key's default 10, while
    // 72 is kept.
    void integerKeysOutsideTheirRangeGiveTheDefault()
    {
        TSettingsStore store(m_fileName);
        store.write(SettingsKeys::EditorFontSize, 200);
        QCOMPARE(store.read(SettingsKeys::EditorFontSize), 10);
        store.write(SettingsKeys::EditorFontSize, 72);
        QCOMPARE(store.read(SettingsKeys::EditorFontSize), 72);
    }

    // Both files are already longer than the 8-byte limit, so a rewrite cannot complete while the
    // limit holds.
    void failedWriteKeepsTheFileOnDisk_data()
    {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("well-formed") << QByteArray("[Settings]\nValue=old\n");
        // QSettings reports such a file as malformed while it writes.
        QTest::newRow("malformed") << QByteArray("[Settings\ngarbage line\nValue=old\n");
    }

    // A failed flush must throw TSettingsError, leave the old bytes on disk, keep the new value
    // readable from the store, and succeed on a later flush once the limit is gone.
    void failedWriteKeepsTheFileOnDisk()
    {
        QFETCH(QByteArray, onDisk);
        writeFile(m_fileName, onDisk);
        TSettingsStore store(m_fileName);
        store.writeString(section, key, QStringLiteral("new value that no longer fits"));
        bool raised = false;
        {
            // The limit applies only inside this block; its destructor restores the old limit
            // before the checks below.
            FileSizeLimit limit;
            try {
                store.flush();
            } catch (const TSettingsError&) {
                raised = true;
            }
        }
        QVERIFY(raised);
        QCOMPARE(fileBytes(m_fileName), onDisk);
        QCOMPARE(store.readString(section, key, QString()), QStringLiteral("new value that no longer fits"));

        // The limit has been lifted, so the same value, still unsaved, is written now.
        store.flush();
        QVERIFY(fileBytes(m_fileName).contains("new value that no longer fits"));
    }

    // A new settings file is the user's alone; a write that fails leaves none behind.
    void aNewFileIsTheUsersAlone()
    {
        // Kept alive for the whole test, so the mode checked at its end is the one the file is
        // created with.
        const CreationMode usualMode;
        TSettingsStore store(m_fileName);
        // A flush with nothing written creates no file.
        store.flush();
        QVERIFY(!store.fileExists());
        store.writeString(section, key, QStringLiteral("a value longer than the limit"));
        {
            FileSizeLimit limit;
            QVERIFY_THROWS_EXCEPTION(TSettingsError, store.flush());
        }
        QVERIFY(!store.fileExists());
        // With the limit lifted the retry creates the file, and that file must pass
        // CreationMode::isUserOnly.
        store.flush();
        QVERIFY(fileBytes(m_fileName).contains("a value longer than the limit"));
        QVERIFY(CreationMode::isUserOnly(m_fileName));
    }

    void anExistingFileKeepsItsMode()
    {
        writeFile(m_fileName, "[Settings]\nValue=old\n");
        // Owner read and write plus group and other read; after the rewrite both read bits for
        // group and other must still be set.
        const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(m_fileName, shared));
        TSettingsStore store(m_fileName);
        store.writeString(section, key, QStringLiteral("new"));
        store.flush();
        QCOMPARE(QFile::permissions(m_fileName) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(fileBytes(m_fileName).contains("Value=new"));
    }

    void fileInAMissingPlaceRaises()
    {
        // A plain file stands where a folder is needed, so the settings path beneath it cannot be
        // created and flush must throw.
        const QString blocker = m_folder.filePath(QStringLiteral("not-a-folder"));
        writeFile(blocker, "x");
        TSettingsStore store(blocker + QStringLiteral("/settings.ini"));
        store.writeString(section, key, QStringLiteral("v"));
        QVERIFY_THROWS_EXCEPTION(TSettingsError, store.flush());
    }

    // An unparsable file on disk does not stop the store: flush succeeds without throwing and the
    // new key is written.
    void malformedFileIsReplacedWithoutComplaint()
    {
        writeFile(m_fileName, "[Settings\ngarbage line\nValue=1\n");
        TSettingsStore store(m_fileName);
        store.writeString(section, QStringLiteral("Other"), QStringLiteral("2"));
        store.flush();
        QVERIFY(fileBytes(m_fileName).contains("Other=2"));
    }
};

TESSALY_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
