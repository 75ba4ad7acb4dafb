/*
 * Checks UpdateInformation::parse, which turns the bytes of an update file into version, date,
 * method, download URLs, per-file SHA-256 hashes and a message. It also checks isNewerThan, which
 * compares the published version with a reference version. Parsing tests compare the resulting
 * fields, and refusal tests expect an UpdateError. Version tests set the version field directly on
 * a default-constructed object, so they exercise comparison without parsing.
 */
#include "TestEnvironment.h"

#include "update/UpdateError.h"
#include "update/UpdateInformation.h"

class TestUpdateInformation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryKey()
    {
        // The expected values show that the header line and unknown keys such as #other are
        // ignored and that blanks around = are dropped. The message runs from { across lines to },
        // so the #version inside it does not override 2.3.0.5.
        const UpdateInformation information = UpdateInformation::parse(
            "[Tessaly]\r\n"
            "#version=2.3.0.5\r\n"
            "#date = 20240301\r\n"
            "#url=https://example.com/files/setup2305.exe\r\n"
            "#url2=https://example.com/files/readme2.txt\r\n"
            "#url0=https://example.com/files/readme0.txt\r\n"
            "#url10=https://example.com/files/readme10.txt\r\n"
            "#method=2\r\n"
            "#message={<p>first line\r\n"
            "#version=9.9 inside the message is text\r\n"
            "last line <openbrace>x<closebrace></p>}\r\n"
            "#other=ignored\r\n");
        QCOMPARE(information.version, QStringLiteral("2.3.0.5"));
        QCOMPARE(information.date, QStringLiteral("20240301"));
        QCOMPARE(information.method, QStringLiteral("2"));
        // The plain #url comes first, then the numbered ones by numeric suffix (0, 2, 10), not in
        // text order, where 10 would come before 2.
        QCOMPARE(information.urls, QStringList({QStringLiteral("https://example.com/files/setup2305.exe"),
                                                QStringLiteral("https://example.com/files/readme0.txt"),
                                                QStringLiteral("https://example.com/files/readme2.txt"),
                                                QStringLiteral("https://example.com/files/readme10.txt")}));
        // Line breaks inside the message stay \r\n and the brace placeholders are left as they
        // are; only the enclosing braces are gone.
        QCOMPARE(information.message, QByteArray("<p>first line\r\n#version=9.9 inside the message is text\r\n"
                                                 "last line <openbrace>x<closebrace></p>"));
    }

    // Each #hash belongs to the #url with the same suffix; a file without one has none.
    void readsTheHashOfEachFile()
    {
        const QByteArray setupHash(32, '\x5a');
        const QByteArray readmeHash(32, '\x01');
        // The hashes are listed in a different order than the URLs, and the setup hash is upper
        // case. This checks matching by suffix and case-insensitive hex decoding of the 64 digits.
        const UpdateInformation information = UpdateInformation::parse(
            "#version=2.0\n#url=https://e.com/setup.exe\n#url0=https://e.com/readme.txt\n#url1=https://e.com/x.txt\n"
            "#hash0=" + readmeHash.toHex() + "\n#hash=" + setupHash.toHex().toUpper() + "\n");
        // There is one entry per URL in URL order; #url1 has no #hash1 and gets an empty array.
        QCOMPARE(information.sha256, QList<QByteArray>({setupHash, readmeHash, QByteArray()}));
    }

    void readsAFileThatStartsWithAByteOrderMark()
    {
        // The three leading bytes are the UTF-8 byte order mark, which must be skipped so the
        // first key still reads as #version.
        const UpdateInformation information =
            UpdateInformation::parse("\xEF\xBB\xBF#version=2.0\n#url=https://example.com/setup.exe\n");
        QCOMPARE(information.version, QStringLiteral("2.0"));
        QCOMPARE(information.urls, QStringList{QStringLiteral("https://example.com/setup.exe")});
    }

    void refusesUnusableFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("an HTML page") << QByteArray("<html><body>Not found</body></html>");
        // Each row breaks one requirement: a version, a plain #url for the setup, a message opened
        // by { and closed by }, or a hash of exactly 64 hex digits.
        QTest::newRow("no version") << QByteArray("#url=https://example.com/setup.exe\n#message={}\n");
        QTest::newRow("no setup") << QByteArray("#version=2.0\n#url0=https://example.com/readme.txt\n");
        QTest::newRow("message never closed") << QByteArray("#version=2.0\n#url=https://e.com/s.exe\n#message={<p>\n");
        QTest::newRow("message without brace") << QByteArray("#version=2.0\n#url=https://e.com/s.exe\n#message=<p>\n");
        QTest::newRow("hash too short") << QByteArray("#version=2.0\n#url=https://e.com/s.exe\n#hash=0a1b\n");
        QTest::newRow("hash not hexadecimal")
            << QByteArray("#version=2.0\n#url=https://e.com/s.exe\n#hash=") + QByteArray(64, 'g') + "\n";
        // The message alone holds maximumSize bytes, so the file exceeds the limit whatever its
        // value.
        QTest::newRow("too large") << QByteArray("#version=2.0\n#url=https://e.com/s.exe\n#message={")
                                          + QByteArray(UpdateInformation::maximumSize, 'x') + "}\n";
    }

    void refusesUnusableFiles()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(UpdateError, UpdateInformation::parse(text));
    }

    void comparesVersionsByNumber_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("newer");
        QTest::newRow("higher minor") << "1.1" << "1.0.0" << true;
        QTest::newRow("equal with fewer parts") << "1.0" << "1.0.0" << false;
        QTest::newRow("equal with more parts") << "1.0.0.0" << "1.0.0" << false;
        QTest::newRow("build above") << "1.0.0.1" << "1.0.0" << true;
        QTest::newRow("numbers, not text") << "1.10.0" << "1.9.0" << true;
        QTest::newRow("lower") << "0.9.9" << "1.0.0" << false;
    }

    void comparesVersionsByNumber()
    {
        QFETCH(QString, published);
        QFETCH(QString, reference);
        QFETCH(bool, newer);
        UpdateInformation information;
        information.version = published;
        QCOMPARE(information.isNewerThan(reference), newer);
    }

    void refusesAVersionThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("published");
        // Each part must be a nonempty run of digits; a leading sign counts as not a number.
        QTest::newRow("letters") << "two";
        QTest::newRow("empty part") << "2..1";
        QTest::newRow("sign") << "+2.0";
    }

    void refusesAVersionThatIsNoNumber()
    {
        QFETCH(QString, published);
        UpdateInformation information;
        information.version = published;
        // Only the published version is malformed, so the error has to come from it.
        QVERIFY_THROWS_EXCEPTION(UpdateError, information.isNewerThan(QStringLiteral("1.0.0")));
    }
};

TESSALY_TEST_MAIN(TestUpdateInformation)
#include "tst_updateinformation.moc"
