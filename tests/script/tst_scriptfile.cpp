/*
 * Tests saving and loading SQL script files. save writes a text in a chosen encoding; load detects
 * the encoding from the file's leading bytes, so the pair round-trips. Bytes with no mark are read
 * as Ascii when they are valid UTF-8 and as Windows-1252 otherwise. Failures come back as
 * ScriptFileError, carrying a heading and a text that starts with the file name. decodeStrictly,
 * the stricter reading, throws DecodeError instead. The scoped helpers change the locale's
 * character set or the process's file size limit for one test and restore them afterwards.
 */
#include "TestEnvironment.h"

#include "core/UnicodeText.h"
#include "platform/AnsiCodec.h"
#include "script/ScriptFile.h"
#include "script/ScriptFileError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <csignal>
#include <sys/resource.h>

namespace {

// Mixes accented Latin letters, a check mark, a character outside the Basic Multilingual Plane (a
// surrogate pair) and both CRLF and LF breaks. A round trip must keep all of them.
const QString sampleScript = QString::fromUtf8("SELECT 'Grüße ✓ 𝄞' AS x\r\nFROM t\n-- end");

QByteArray fileBytes(const QString& fileName)
{
    // Returns an empty array when the file cannot be opened, which looks the same as an empty
    // file.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // A failed check here returns only from this helper; the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray utf16Le(const QString& text)
{
    // Copies the string's UTF-16 code units as they lie in memory, which matches the UTF-16LE form
    // on a little-endian host.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Sets the locale's character set for the lifetime of the object.
class CharacterSetOverride
{
public:
    // setlocale with a null locale only reports the current name. It is copied because a later
    // setlocale call may overwrite the returned buffer.
    explicit CharacterSetOverride(const char* locale) : m_previous(std::setlocale(LC_CTYPE, nullptr))
    {
        std::setlocale(LC_CTYPE, locale);
    }
    ~CharacterSetOverride() { std::setlocale(LC_CTYPE, m_previous.c_str()); }

private:
    std::string m_previous;
};

// Limits the size of files this process writes for the lifetime of the object.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Keeps the hard limit and lowers only the soft one. Ignoring SIGXFSZ makes a write past
        // the limit fail with EFBIG instead of ending the process.
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit comes back before the signal handler.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

class TestScriptFile : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;

private Q_SLOTS:
    void saveAndLoadRoundTrip_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("expectedBytes");
        // A Unicode save writes the FF FE mark and then UTF-16LE. An Ascii save in a UTF-8 locale
        // writes UTF-8 with no mark.
        QTest::newRow("unicode") << int(ScriptEncoding::Unicode) << QByteArray("\xFF\xFE") + utf16Le(sampleScript);
        QTest::newRow("ascii in a UTF-8 locale") << int(ScriptEncoding::Ascii) << sampleScript.toUtf8();
    }

    void saveAndLoadRoundTrip()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, expectedBytes);
        const QString name = m_files.scratchPath(QStringLiteral("round trip.sql"));
        ScriptFile::save(name, sampleScript, ScriptEncoding(encoding));
        QCOMPARE(fileBytes(name), expectedBytes);

        const ScriptFileContents loaded = ScriptFile::load(name);
        QCOMPARE(loaded.text, sampleScript);
        QCOMPARE(int(loaded.encoding), encoding);
    }

    void encodingComesFromTheFirstBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        // Each row gives a file's bytes and the text and encoding load must find.
        QTest::newRow("FF FE") << QByteArray("\xFF\xFE") + utf16Le("é x") << QString::fromUtf8("é x")
                               << int(ScriptEncoding::Unicode);
        QTest::newRow("UTF-8 mark dropped") << QByteArray("\xEF\xBB\xBFSELECT '\xC3\xA9'")
                                            << QString::fromUtf8("SELECT 'é'") << int(ScriptEncoding::Utf8);
        QTest::newRow("FE FF read as big-endian") << QByteArray("\xFE\xFF\x00\x41\x00\xE9", 6)
                                                  << QString::fromUtf8("Aé") << int(ScriptEncoding::Utf16BE);
        // FF FE 00 00 must be taken as a UTF-32 LE mark, not as a UTF-16 LE mark followed by a NUL
        // character.
        QTest::newRow("FF FE 00 00 read as UTF-32 LE") << QByteArray("\xFF\xFE\0\0A\0\0\0\x1E\xD1\x01\0", 12)
                                                       << QString::fromUtf8("A𝄞") << int(ScriptEncoding::Utf32LE);
        QTest::newRow("00 00 FE FF read as UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0A\0\0\0\xE9", 12)
                                                       << QString::fromUtf8("Aé") << int(ScriptEncoding::Utf32BE);
        QTest::newRow("no mark") << QByteArray("SELECT 1") << QStringLiteral("SELECT 1") << int(ScriptEncoding::Ascii);
        QTest::newRow("no mark, UTF-8") << QByteArray("caf\xC3\xA9") << QString::fromUtf8("café")
                                        << int(ScriptEncoding::Ascii);
        QTest::newRow("empty file") << QByteArray() << QString() << int(ScriptEncoding::Ascii);
        QTest::newRow("one byte") << QByteArray("a") << QStringLiteral("a") << int(ScriptEncoding::Ascii);
        QTest::newRow("8-bit text read as Windows-1252") << QByteArray("na\xEFve caf\xE9 \x80") << QString::fromUtf8("naïve café €")
                                                         << int(ScriptEncoding::Windows1252);
        // EF BB alone is not a UTF-8 mark, and it is not valid UTF-8, so it reads as Windows-1252.
        QTest::newRow("two bytes of a UTF-8 mark") << QByteArray("\xEF\xBB") << QString::fromUtf8("ï»")
                                                   << int(ScriptEncoding::Windows1252);
        QTest::newRow("UTF-8 cut at the end, no mark") << QByteArray("caf\xC3") << QString::fromUtf8("cafÃ")
                                                       << int(ScriptEncoding::Windows1252);
        // F4 BB BB BF has the shape of UTF-8 but would be a code point past U+10FFFF.
        QTest::newRow("Windows-1252 shaped like UTF-8 past Unicode") << QByteArray("'\xF4\xBB\xBB\xBF'")
                                                                     << QString::fromUtf8("'ô»»¿'")
                                                                     << int(ScriptEncoding::Windows1252);
    }

    void encodingComesFromTheFirstBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        const QString name = m_files.scratchPath(QStringLiteral("marked.sql"));
        writeBytes(name, bytes);
        const ScriptFileContents loaded = ScriptFile::load(name);
        QCOMPARE(loaded.text, text);
        QCOMPARE(int(loaded.encoding), encoding);
        // Saving an unchanged script writes the bytes it was read from.
        ScriptFile::save(name, loaded.text, loaded.encoding);
        QCOMPARE(fileBytes(name), bytes);
    }

    // A text that starts with U+FEFF keeps it however often it is saved and read.
    void aLeadingByteOrderMarkCharacterSurvives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row holds a mark followed by an encoded U+FEFF character and then text. Loading
        // removes the first as the mark and keeps the second. Three cycles show saving adds no
        // mark and loses none.
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFSELECT 1");
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE\xFF\xFEx\0", 6);
        QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF\xFE\xFF\0x", 6);
        QTest::newRow("UTF-32LE") << QByteArray("\xFF\xFE\0\0\xFF\xFE\0\0x\0\0\0", 12);
        QTest::newRow("UTF-32BE") << QByteArray("\0\0\xFE\xFF\0\0\xFE\xFF\0\0\0x", 12);
    }

    void aLeadingByteOrderMarkCharacterSurvives()
    {
        QFETCH(QByteArray, bytes);
        const QString name = m_files.scratchPath(QStringLiteral("feff.sql"));
        writeBytes(name, bytes);
        for (int cycle = 0; cycle < 3; ++cycle) {
            const ScriptFileContents loaded = ScriptFile::load(name);
            QVERIFY(loaded.text.startsWith(QChar(0xFEFF)));
            ScriptFile::save(name, loaded.text, loaded.encoding);
            QCOMPARE(fileBytes(name), bytes);
        }
    }

    // Text after a mark must be valid in the mark's form: nothing is replaced or dropped.
    void invalidTextAfterAMarkIsRefusedWithItsOffset_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // The mark takes bytes 0–1 and "x" bytes 2–3, so the lone surrogate starts at byte 4.
        QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xFF\xFEx\0\x00\xD8", 6)
                                               << QStringLiteral("Not valid UTF-16 text: a surrogate without its pair at byte offset 4.");
        QTest::newRow("UTF-16 odd byte") << QByteArray("\xFE\xFF\0xy", 5)
                                         << QStringLiteral("Not valid UTF-16 text: a trailing odd byte at byte offset 4.");
        // The three-byte mark and "caf" take bytes 0 to 5, so the cut sequence starts at byte 6.
        QTest::newRow("UTF-8 cut") << QByteArray("\xEF\xBB\xBF" "caf\xC3", 7)
                                   << QStringLiteral("Not valid UTF-8 text: a UTF-8 sequence cut short at byte offset 6.");
        // The mark and "x" take bytes 0 to 7. The code unit at byte 8 is past U+10FFFF.
        QTest::newRow("UTF-32 past Unicode") << QByteArray("\xFF\xFE\0\0x\0\0\0\0\0\x11\0", 12)
                                             << QStringLiteral("Not valid UTF-32 text: a code point past U+10FFFF at byte offset 8.");
        QTest::newRow("UTF-32 cut") << QByteArray("\0\0\xFE\xFF\0\0\0", 7)
                                    << QStringLiteral("Not valid UTF-32 text: an incomplete code unit at the end at byte offset 4.");
    }

    void invalidTextAfterAMarkIsRefusedWithItsOffset()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const QString name = m_files.scratchPath(QStringLiteral("broken.sql"));
        writeBytes(name, bytes);
        try {
            ScriptFile::load(name);
            QFAIL("no error");
        } catch (const ScriptFileError& error) {
            QCOMPARE(error.heading(), QStringLiteral("Failed to open SQL script file."));
            // The error text is the file name, a blank line and then the problem.
            QCOMPARE(error.text(), name + QStringLiteral("\r\n\r\n") + problem);
        }
    }

    // tessaly-cli's reading: the marks as the window reads them, UTF-8 without one, and no
    // one-byte character set for what is no valid text.
    void strictReading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("UTF-8 without a mark") << QByteArray("caf\xC3\xA9") << QString::fromUtf8("café") << QString();
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("x") << QString();
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFEx\0", 4) << QStringLiteral("x") << QString();
        QTest::newRow("UTF-32 BE mark") << QByteArray("\0\0\xFE\xFF\0\0\0x", 8) << QStringLiteral("x") << QString();
        // decodeStrictly refuses text that is not valid UTF-8 instead of falling back to a
        // one-byte character set. Its descriptions start in lower case and end without a period.
        QTest::newRow("Windows-1252 without a mark")
            << QByteArray("caf\xE9!") << QString()
            << QStringLiteral("not valid UTF-8 text: an invalid UTF-8 sequence at byte offset 3");
        // Six bytes are a four-byte UTF-32 mark plus two bytes left over, so the incomplete unit
        // starts at byte 4.
        QTest::newRow("UTF-32 LE mark, UTF-16 text")
            << QByteArray("\xFF\xFE\0\0x\0", 6) << QString()
            << QStringLiteral("not valid UTF-32 text: an incomplete code unit at the end at byte offset 4");
    }

    void strictReading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        try {
            QCOMPARE(ScriptFile::decodeStrictly(bytes), text);
            // A decode that succeeds is only right for rows that expect no problem.
            QVERIFY2(problem.isEmpty(), "no error");
        } catch (const UnicodeText::DecodeError& error) {
            QCOMPARE(error.description(), problem);
        }
    }

    void aSingleByteEncodingRefusesCharactersItCannotHold()
    {
        const QString name = m_files.scratchPath(QStringLiteral("latin1.sql"));
        ScriptFile::save(name, QStringLiteral("SELECT 'x'"), ScriptEncoding::Latin1);
        try {
            ScriptFile::save(name, QString::fromUtf8("SELECT 'é'\n-- 20 €"), ScriptEncoding::Latin1);
            QFAIL("no error");
        } catch (const ScriptFileError& error) {
            QVERIFY2(error.text().endsWith(QString::fromUtf8("The character '€' (U+20AC) on line 2 cannot be written in "
                                                             "ISO-8859-1. Choose \"Use Unicode character set\" in the "
                                                             "encoding menu to keep it.")),
                     qPrintable(error.text()));
        }
        QCOMPARE(fileBytes(name), QByteArray("SELECT 'x'"));
        // ASCII bytes read the same in Windows-1251.
        QCOMPARE(ScriptFile::loadIn(name, ScriptEncoding::Windows1251), QStringLiteral("SELECT 'x'"));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString missing = m_files.scratchPath(QStringLiteral("missing.sql"));
        // scratchPath with an empty name gives the scratch folder itself. A folder is reported as
        // a file that does not exist.
        const QString folder = m_files.scratchPath(QString());
        QTest::newRow("empty name") << QString() << QStringLiteral("File name cannot be empty.");
        // A name of only blanks and line breaks counts as empty.
        QTest::newRow("blanks and controls") << QStringLiteral(" \t\r\n ") << QStringLiteral("File name cannot be empty.");
        QTest::newRow("missing file") << missing << "The file '" + missing + "' does not exist.";
        QTest::newRow("folder") << folder << "The file '" + folder + "' does not exist.";
    }

    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        try {
            ScriptFile::load(name);
            QFAIL("no error");
        } catch (const ScriptFileError& error) {
            QCOMPARE(error.heading(), QStringLiteral("Failed to open SQL script file."));
            QCOMPARE(error.text(), text);
        }
    }

    void saveFailures()
    {
        try {
            ScriptFile::save(QStringLiteral("  "), sampleScript, ScriptEncoding::Unicode);
            QFAIL("no error");
        } catch (const ScriptFileError& error) {
            QCOMPARE(error.heading(), QStringLiteral("Failed to save SQL script file."));
            QCOMPARE(error.text(), QStringLiteral("File name cannot be empty."));
        }
        // The parent folder does not exist. The error text starts with the file name and a blank
        // line, and a reason follows.
        const QString name = m_files.scratchPath(QStringLiteral("no such folder/x.sql"));
        try {
            ScriptFile::save(name, sampleScript, ScriptEncoding::Unicode);
            QFAIL("no error");
        } catch (const ScriptFileError& error) {
            QCOMPARE(error.heading(), QStringLiteral("Failed to save SQL script file."));
            QVERIFY2(error.text().startsWith("File name - " + name + "\r\n\r\n"), qPrintable(error.text()));
            QVERIFY(error.text().size() > ("File name - " + name + "\r\n\r\n").size());
        }
    }

    // The disk fills up in the middle of writing: the old script must survive whole.
    void failedSaveLeavesTheOldFileIntact()
    {
        const QString folder = m_files.scratchPath(QStringLiteral("full disk"));
        QVERIFY(QDir().mkpath(folder));
        const QString name = folder + QStringLiteral("/script.sql");
        ScriptFile::save(name, QStringLiteral("SELECT 1"), ScriptEncoding::Unicode);
        const QByteArray before = fileBytes(name);

        const QString longScript(200000, QLatin1Char('x'));
        {
            // 200000 characters saved as UTF-16 need about 400000 bytes, far past the 4096-byte
            // limit, so the write fails with EFBIG.
            const FileSizeLimit limit(4096);
            try {
                ScriptFile::save(name, longScript, ScriptEncoding::Unicode);
                QFAIL("no error");
            } catch (const ScriptFileError& error) {
                QCOMPARE(error.text(), "File name - " + name + "\r\n\r\n" + QString::fromLocal8Bit(strerror(EFBIG)));
            }
        }
        // The old bytes remain, and the folder holds no other file, hidden ones included.
        QCOMPARE(fileBytes(name), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("script.sql")});
    }

    void savingKeepsTheFilePermissions()
    {
        const QString name = m_files.scratchPath(QStringLiteral("private.sql"));
        ScriptFile::save(name, QStringLiteral("SELECT 1"), ScriptEncoding::Ascii);
        // Owner read and write only. Saving again must keep them. Qt also reports the User flags
        // here, because the current user owns the file.
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner));
        ScriptFile::save(name, QStringLiteral("SELECT 2"), ScriptEncoding::Ascii);
        QCOMPARE(QFile::permissions(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(fileBytes(name), QByteArray("SELECT 2"));
    }

    void asciiInALocaleWithoutTheCharacters()
    {
        // In the "C" locale, byte E9 reads as U+FFFD. An é written back becomes either '?' or 'e'.
        const CharacterSetOverride ascii("C");
        QCOMPARE(platform::fromAnsi("caf\xE9!"), QString::fromUtf8("caf\uFFFD!"));
        const QByteArray written = platform::toAnsi(QString::fromUtf8("café!"));
        QVERIFY2(written == "caf?!" || written == "cafe!", written.constData());
    }
};

TESSALY_TEST_MAIN(TestScriptFile)
#include "tst_scriptfile.moc"
