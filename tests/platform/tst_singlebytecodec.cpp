/*
 * Tests platform::SingleByteCodec on several single-byte character sets. It checks that all 256
 * bytes decode and encode back, that Windows-1252 gives its expected characters including its
 * undefined bytes, and that characters a set lacks are found and encoded as '?'. It also checks
 * that an unknown set, or one with more than one byte per character, makes the constructor throw
 * runtime_error.
 */
#include "TestEnvironment.h"

#include "platform/SingleByteCodec.h"

#include <stdexcept>

class TestSingleByteCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every byte decodes, to a character no other byte gives, and encodes back to itself.
    void everyByteRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("charset");
        for (const char* charset : {"Windows-1252", "Windows-1250", "Windows-1251", "ISO-8859-1", "ISO-8859-15"})
            QTest::newRow(charset) << QByteArray(charset);
    }

    void everyByteRoundTrips()
    {
        QFETCH(QByteArray, charset);
        const platform::SingleByteCodec codec(charset);
        QByteArray everyByte;
        for (int byte = 0; byte < 256; ++byte)
            everyByte.append(char(byte));
        const QString text = codec.decode(everyByte);
        // 256 characters means exactly one character per byte, with none dropped or merged.
        QCOMPARE(text.size(), 256);
        // nullopt means every decoded character can be encoded again.
        QCOMPARE(codec.firstUnencodable(text), std::nullopt);
        QCOMPARE(codec.encode(text), everyByte);
    }

    void windows1252ReadsLikeWindows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin-1 letters") << QByteArray("na\xEFve caf\xE9") << QString::fromUtf8("naïve café");
        QTest::newRow("euro and quotes") << QByteArray("\x80 \x93x\x94") << QString::fromUtf8("€ “x”");
        // Undefined bytes decode to the C1 control character with the same value; for example 0x81
        // becomes U+0081.
        QTest::newRow("undefined bytes") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                         << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    }

    void windows1252ReadsLikeWindows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(platform::SingleByteCodec("Windows-1252").decode(bytes), text);
    }

    void charactersOutsideTheSetAreFound()
    {
        const platform::SingleByteCodec latin1("ISO-8859-1");
        const QString text = QString::fromUtf8("café € 𝄞");
        // "café " takes indices 0 to 4, so the euro sign at index 5 is the first character Latin-1
        // cannot hold.
        QCOMPARE(latin1.firstUnencodable(text), qsizetype(5));
        QCOMPARE(latin1.encode(text), QByteArray("caf\xE9 ? ??"));
    }

    void refusesCharacterSetsItCannotHold_data()
    {
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("unknown") << QByteArray("NO-SUCH-CHARSET");
        QTest::newRow("several bytes a character") << QByteArray("UTF-8");
    }

    void refusesCharacterSetsItCannotHold()
    {
        QFETCH(QByteArray, charset);
        // The braces make this a temporary object; with parentheses the statement would instead
        // declare a variable named charset.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, platform::SingleByteCodec{charset});
    }
};

TESSALY_TEST_MAIN(TestSingleByteCodec)
#include "tst_singlebytecodec.moc"
