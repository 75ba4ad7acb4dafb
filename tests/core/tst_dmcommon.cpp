/*
 * Tests TdmCommon, which loads option and layout settings from settings.ini in a given folder,
 * records the connection history, and turns exceptions into an error list. init renews the
 * settings folder before each test. Many tests use one instance to write, end it in an inner scope
 * or flush it, and then build a second instance to read the file back. compareWithDefaults holds
 * the option values that any missing or unusable setting must fall back to. The history tests
 * cover case-folded replacement, names the format cannot hold, names the C locale cannot encode,
 * and lone surrogates; the error tests cover the lines produced for engine, OLE DB and other
 * exceptions.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "core/TdmCommon.h"
#include "engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <stdexcept>

using fixtures::connection;
using fixtures::fileBytes;

namespace {

// The values every option must have when its setting is missing or cannot be used.
void compareWithDefaults(const TAppOptions& options)
{
    QCOMPARE(options.EditorOptions.fontName, QStringLiteral("Courier New"));
    QCOMPARE(options.EditorOptions.fontSize, 10);
    QCOMPARE(options.EditorOptions.tabSize, 4);
    QCOMPARE(options.EditorOptions.highlightRow, true);
    QCOMPARE(options.EditorOptions.rowColor, 15138815);
    QCOMPARE(options.displayMaxText, 255);
    QCOMPARE(options.displayMaxBinary, 255);
}

} // namespace

class TestDmCommon : public QObject
{
    Q_OBJECT

private:
    fixtures::SettingsFolder m_folder;

private Q_SLOTS:
    void init() { m_folder.renew(); }

    void withoutFileEveryKeyHasItsDefault()
    {
        TdmCommon common(m_folder.path());
        // Constructing an instance makes it the one instance() returns.
        QCOMPARE(TdmCommon::instance(), &common);
        compareWithDefaults(common.options());
        QCOMPARE(common.layout().ErrorsPanelHeight, 84);
        QCOMPARE(common.layout().ColumnsPanelWidth, 409);
        QCOMPARE(common.layout().ObjectListWidth, 260);
        QCOMPARE(common.ReadSetting(QStringLiteral("ConnectionList")), QString());
        // Reading defaults writes nothing: no settings file is created.
        QVERIFY(!QFile::exists(m_folder.settingsFile()));
    }

    void optionsRoundTrip()
    {
        {
            // SaveOptions writes the file. The inner scope ends this instance before the bytes are
            // checked and a second instance reads them.
            TdmCommon common(m_folder.path());
            TAppOptions& options = common.options();
            options.EditorOptions = {QStringLiteral("DejaVu Sans Mono"), 12, 8, false, 0x123456};
            options.displayMaxText = 1000;
            options.displayMaxBinary = 16;
            common.SaveOptions();
        }
        const QByteArray bytes = fileBytes(m_folder.settingsFile());
        // Booleans are stored as the words TRUE and FALSE, and the colour as a decimal number:
        // 0x123456 is 1193046.
        QVERIFY(bytes.contains("EditorHighlightRow=FALSE"));
        QVERIFY(bytes.contains("EditorRowColor=1193046"));

        TdmCommon reloaded(m_folder.path());
        const TAppOptions& options = reloaded.options();
        QCOMPARE(options.EditorOptions.fontName, QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(options.EditorOptions.fontSize, 12);
        QCOMPARE(options.EditorOptions.tabSize, 8);
        QCOMPARE(options.EditorOptions.highlightRow, false);
        QCOMPARE(options.EditorOptions.rowColor, 0x123456);
        QCOMPARE(options.displayMaxText, 1000);
        QCOMPARE(options.displayMaxBinary, 16);
    }

    void unusableOptionValuesGiveTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("lines");
        // None of these values parses as a number of the option's type. Each must give the default
        // rather than a partial value, so "0x10" is not read as hex.
        QTest::newRow("text for numbers") << QByteArray("EditorFontSize=large\nEditorTabSize=\nDisplayMaxText=all\n"
                                                        "DisplayMaxBinary=0x10\nEditorRowColor=yellow\n");
        // Each value is just outside its accepted range: font size 0, tab size 100, a negative
        // text limit, 9000 for the binary limit, and a colour one past 0xFFFFFF.
        QTest::newRow("numbers out of range") << QByteArray("EditorFontSize=0\nEditorTabSize=100\nDisplayMaxText=-1\n"
                                                            "DisplayMaxBinary=9000\nEditorRowColor=16777216\n");
        // A boolean word other than the stored TRUE or FALSE, and a font name of blanks only, also
        // fall back to the defaults.
        QTest::newRow("other words") << QByteArray("EditorHighlightRow=sometimes\nEditorFontName=\"   \"\n");
    }

    void unusableOptionValuesGiveTheDefaults()
    {
        QFETCH(QByteArray, lines);
        QVERIFY(m_folder.writeSettingsFile("[Settings]\n" + lines));
        TdmCommon common(m_folder.path());
        compareWithDefaults(common.options());
    }

    void layoutValues()
    {
        // Editor_Height_01 feeds ErrorsPanelHeight, giving 120. The unreadable
        // Results_Data_Width_01 gives the default that ReadLayoutValue's caller passes, here 7.
        QVERIFY(m_folder.writeSettingsFile("[Settings]\nEditor_Height_01=120\nResults_Data_Width_01=wide\n"));
        {
            TdmCommon common(m_folder.path());
            QCOMPARE(common.layout().ErrorsPanelHeight, 120);
            QCOMPARE(common.layout().ColumnsPanelWidth, 409);
            QCOMPARE(common.ReadLayoutValue(QStringLiteral("Results_Data_Width_01"), 7), 7);
            // WriteLayoutValue reaches the file only once FlushSettings runs, and
            // ObjectBrowser_Width_01 is read back as ObjectListWidth.
            common.WriteLayoutValue(QStringLiteral("ObjectBrowser_Width_01"), 300);
            common.FlushSettings();
        }
        QVERIFY(fileBytes(m_folder.settingsFile()).contains("ObjectBrowser_Width_01=300"));
        TdmCommon reloaded(m_folder.path());
        QCOMPARE(reloaded.layout().ObjectListWidth, 300);
    }

    void historyKeepsOneEntryPerFileWithTheNewerValues()
    {
        TdmCommon common(m_folder.path());
        QVERIFY(common.AddToConnectionHistory(connection("/data/Orders.sdf")));
        QVERIFY(common.AddToConnectionHistory(connection("/data/other.sdf")));
        // The same file in different case replaces the Orders.sdf entry at the top with the new
        // spelling and values, leaving two entries.
        QVERIFY(common.AddToConnectionHistory(connection("/DATA/orders.SDF", 30, 256, 200, TCompactVersion::cv30)));
        const QString expected = QStringLiteral("/DATA/orders.SDF*30*256*200*30*|/data/other.sdf*100*128*100*35*|");
        QCOMPARE(common.ReadSetting(QStringLiteral("ConnectionList")), expected);
        QCOMPARE(common.connectionHistory().size(), 2);
        // The history is written to the file at once, without any call to SaveOptions.
        QVERIFY(fileBytes(m_folder.settingsFile()).contains(expected.toUtf8()));
    }

    void historyEntryWithoutNameStays()
    {
        QVERIFY(m_folder.writeSettingsFile("[Settings]\nConnectionList=*1*16*50*30*|/d/a.sdf*1*16*50*30*|\n"));
        TdmCommon common(m_folder.path());
        QVERIFY(common.AddToConnectionHistory(connection("/d/a.sdf")));
        // The new a.sdf entry goes first and replaces the old one, while the nameless entry stays.
        QCOMPARE(common.ReadSetting(QStringLiteral("ConnectionList")),
                 QStringLiteral("/d/a.sdf*100*128*100*35*|*1*16*50*30*|"));
    }

    void nonAnsiNamesRoundTrip()
    {
        // In the C locale neither name has a form in the locale's character set.
        const QByteArray previousLocale = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C");
        const QString first = QStringLiteral("/d/Данные ☃.sdf");
        const QString second = QStringLiteral("/d/Записи ☃.sdf");
        {
            TdmCommon common(m_folder.path());
            QVERIFY(common.AddToConnectionHistory(connection(first)));
            QVERIFY(common.AddToConnectionHistory(connection(second)));
        }
        // The locale is restored before the file is read back.
        std::setlocale(LC_CTYPE, previousLocale.constData());

        QTemporaryDir copyFolder;
        QVERIFY(QFile::copy(m_folder.settingsFile(), copyFolder.filePath(QStringLiteral("settings.ini"))));
        TdmCommon reader(copyFolder.path());
        QCOMPARE(reader.ReadSetting(QStringLiteral("ConnectionList")),
                 second + QStringLiteral("*100*128*100*35*|") + first + QStringLiteral("*100*128*100*35*|"));
        // The file holds the name as UTF-8 bytes.
        QVERIFY(fileBytes(m_folder.settingsFile()).contains(first.toUtf8()));
    }

    // One entry holding a surrogate without its pair, recorded by the program or found in
    // the file, must not take the other entries with it.
    void aLoneSurrogateInOneEntryKeepsTheOthers_data()
    {
        QTest::addColumn<QByteArray>("settingsFile");
        QTest::newRow("recorded") << QByteArray();
        // This row stores b's lone surrogate as an escape inside the value, next to a valid a.sdf
        // entry.
        QTest::newRow("in the file") << QByteArray("[Settings]\nConnectionList=/d/b\\xd800.sdf*100*128*100*35*|"
                                                   "/d/a.sdf*100*128*100*35*|\n");
    }

    void aLoneSurrogateInOneEntryKeepsTheOthers()
    {
        QFETCH(QByteArray, settingsFile);
        // U+D800 on its own is a high surrogate with no low partner.
        const QString odd = QStringLiteral("/d/b") + QChar(0xD800) + QStringLiteral(".sdf");
        {
            if (!settingsFile.isEmpty())
                QVERIFY(m_folder.writeSettingsFile(settingsFile));
            TdmCommon common(m_folder.path());
            if (settingsFile.isEmpty()) {
                QVERIFY(common.AddToConnectionHistory(connection("/d/a.sdf")));
                QVERIFY(common.AddToConnectionHistory(connection(odd)));
            }
            // In both rows, adding c rewrites a history that holds the odd entry.
            QVERIFY(common.AddToConnectionHistory(connection("/d/c.sdf")));
        }
        TdmCommon reader(m_folder.path());
        // A second instance reads the file and adds d, so the whole list is read and rewritten
        // once more.
        QVERIFY(reader.AddToConnectionHistory(connection("/d/d.sdf")));
        // The lone surrogate comes back as U+FFFD, and all four entries survive in newest-first
        // order.
        const QString repaired = QStringLiteral("/d/b\uFFFD.sdf");
        QCOMPARE(reader.connectionHistory(),
                 (QStringList{QStringLiteral("/d/d.sdf*100*128*100*35*"), QStringLiteral("/d/c.sdf*100*128*100*35*"),
                              repaired + QStringLiteral("*100*128*100*35*"), QStringLiteral("/d/a.sdf*100*128*100*35*")}));
    }

    void nameThatWouldBreakTheHistoryIsNotRecorded()
    {
        TdmCommon common(m_folder.path());
        QVERIFY(common.AddToConnectionHistory(connection("/d/a.sdf")));
        // The call still returns true even though the name holds a bar and a star; the name is
        // left out of the history instead.
        QVERIFY(common.AddToConnectionHistory(connection("/d/odd|name*.sdf")));
        QCOMPARE(common.ReadSetting(QStringLiteral("ConnectionList")), QStringLiteral("/d/a.sdf*100*128*100*35*|"));
    }

    void historyThatCannotBeWrittenIsReported()
    {
        // A plain file stands where the settings folder should be, so every write into it fails.
        const QString notAFolder = QDir(m_folder.path()).filePath(QStringLiteral("plain-file"));
        QFile blocker(notAFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        TdmCommon common(notAFolder);
        // A failed history write is reported as false, while SaveOptions reports its failure by
        // throwing TSettingsError.
        QVERIFY(!common.AddToConnectionHistory(connection("/d/a.sdf")));
        QVERIFY_THROWS_EXCEPTION(TSettingsError, common.SaveOptions());
    }

    void engineErrorGivesOneLinePerError()
    {
        TdmCommon common(m_folder.path());
        // Main error 25046 with severity 16 and state 1, followed by three detail records.
        const dal::EngineError error(25046, QStringLiteral("The database file cannot be found. [ File name = /d/x.sdf ]"),
                                     16, 1, 0,
                                     {{25046, QStringLiteral("first")}, {25047, QStringLiteral("second")},
                                      {80, QStringLiteral("100%s")}});
        common.fillErrorList(error);
        // Only the main message gets severity and state; detail records give only their number and
        // text. "100%s" appears as written and is not treated as a format.
        QCOMPARE(common.errorList(),
                 (QStringList{"SQL error 25046: The database file cannot be found. [ File name = /d/x.sdf ] "
                              "(Severity 16, State 1)",
                              "SQL error 25046: first", "SQL error 25047: second", "SQL error 80: 100%s"}));
        // ErrorListText ends every line with a newline: four lines give four breaks.
        QCOMPARE(common.ErrorListText().count(QLatin1Char('\n')), 4);
        QVERIFY(common.ErrorListText().endsWith(QLatin1String("100%s\n")));
    }

    void engineErrorMessageShowsOnce()
    {
        TdmCommon common(m_folder.path());
        const QString message = QStringLiteral("file is not a database");
        common.fillErrorList(dal::EngineError(26, message, 11, 1, 0));
        // With no detail records the message appears once, and is not repeated as a detail line.
        QCOMPARE(common.errorList(), QStringList{QStringLiteral("SQL error 26: file is not a database (Severity 11, State 1)")});
        QCOMPARE(common.ErrorListText().count(message), 1);
    }

    void oleDbErrorGivesItsResultCode()
    {
        TdmCommon common(m_folder.path());
        common.fillErrorList(dal::OleDbError(0x80004005u, QStringLiteral("Unspecified failure")));
        // An OLE DB error gives three lines, the second of them empty.
        QCOMPARE(common.errorList().size(), 3);
        QCOMPARE(common.errorList().first(), QStringLiteral("OLEDB error 80004005: Unspecified failure"));
        QVERIFY(common.errorList().at(1).isEmpty());
        common.fillErrorList(dal::OleDbError(0x3u, QStringLiteral("Small")));
        // The result code is written in hex with at least two digits, so 0x3 gives "03", and the
        // earlier lines are replaced rather than appended to.
        QCOMPARE(common.errorList(), QStringList{QStringLiteral("OLEDB error 03: Small")});
    }

    void otherExceptionGivesItsMessage()
    {
        TdmCommon common(m_folder.path());
        common.fillErrorList(dal::EngineError(1, QStringLiteral("old"), 0, 0, 0));
        // Any other exception replaces the previous list with its what() text, and its non-ASCII
        // letters come through unchanged.
        common.fillErrorList(std::runtime_error("Datei fehlt: Größe"));
        QCOMPARE(common.errorList(), QStringList{QStringLiteral("Datei fehlt: Größe")});
        QCOMPARE(common.ErrorListText(), QStringLiteral("Datei fehlt: Größe\n"));
    }
};

TESSALY_TEST_MAIN(TestDmCommon)
#include "tst_dmcommon.moc"
