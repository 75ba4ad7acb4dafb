/*
 * Tests UnicodeText::decode and encode for UTF-8, UTF-16 and UTF-32 in both byte orders. Valid
 * rows must convert both ways between the same bytes and text. Invalid rows must throw DecodeError
 * naming the form, the problem and a byte offset counted from the start position passed to decode.
 * A lone surrogate in a QString is not refused on encode but is written as a replacement
 * character.
 */
#include "TestEnvironment.h"

#include "core/UnicodeText.h"

using UnicodeText::Form;

// Registers Form with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(UnicodeText::Form)

class TestUnicodeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No byte-order mark is added or stripped, so a leading U+FEFF stays in the text. The UTF-16LE
    // bytes are copied straight from the code units of the QString.
    void validTextRoundTrips_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString text = QString::fromUtf8("\xEF\xBB\xBFSELECT 'Grüße ✓ 𝄞'\r\n");
        QTest::newRow("UTF-8, a leading U+FEFF kept") << Form::Utf8 << text.toUtf8() << text;
        QTest::newRow("UTF-16LE") << Form::Utf16LE
                                  << QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) << text;
        QTest::newRow("UTF-16BE pair") << Form::Utf16BE << QByteArray("\xD8\x34\xDD\x1E\x00\x41", 6)
                                       << QString::fromUtf8("𝄞A");
        QTest::newRow("UTF-32LE") << Form::Utf32LE << QByteArray("\x1E\xD1\x01\x00\x41\x00\x00\x00", 8)
                                  << QString::fromUtf8("𝄞A");
        QTest::newRow("UTF-32BE last code point") << Form::Utf32BE << QByteArray("\x00\x10\xFF\xFF", 4)
                                                  << QString::fromUcs4(U"\U0010FFFF", 1);
        QTest::newRow("empty") << Form::Utf16LE << QByteArray() << QString();
        // An embedded NUL survives both ways, so lengths come from the arrays, not from a
        // terminator.
        QTest::newRow("NUL") << Form::Utf8 << QByteArray("a\0b", 3) << QString(QStringLiteral("a") + QChar(0) + u'b');
    }

    void validTextRoundTrips()
    {
        QFETCH(Form, form);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(UnicodeText::decode(bytes, form), text);
        QCOMPARE(UnicodeText::encode(text, form), bytes);
    }

    // Each fault is refused with its byte offset, counted from where the bytes stand in
    // their file.
    void invalidTextIsRefusedWithItsOffset_data()
    {
        // Offsets include the start 2 that the test passes to decode. In caf followed by a lone
        // lead byte, the bad sequence starts at index 3, so the reported offset is 5. A trailing
        // odd byte at index 2 gives 4.
        QTest::addColumn<Form>("form");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<QString>("problem");
        QTest::newRow("UTF-16 lone high surrogate") << Form::Utf16LE << QByteArray("A\0\x00\xD8" "B\0", 6) << qsizetype(4)
                                                    << QStringLiteral("a surrogate without its pair");
        QTest::newRow("UTF-16 lone low surrogate") << Form::Utf16BE << QByteArray("\xDC\x00", 2) << qsizetype(2)
                                                   << QStringLiteral("a surrogate without its pair");
        QTest::newRow("UTF-16 high surrogate at the end") << Form::Utf16LE << QByteArray("A\0\x34\xD8", 4)
                                                          << qsizetype(4) << QStringLiteral("a surrogate without its pair");
        QTest::newRow("UTF-16 trailing odd byte") << Form::Utf16LE << QByteArray("A\0B", 3) << qsizetype(4)
                                                  << QStringLiteral("a trailing odd byte");
        QTest::newRow("UTF-8 cut at the end") << Form::Utf8 << QByteArray("caf\xC3", 4) << qsizetype(5)
                                              << QStringLiteral("a UTF-8 sequence cut short");
        QTest::newRow("UTF-8 four bytes cut") << Form::Utf8 << QByteArray("\xF0\x9D\x84", 3) << qsizetype(2)
                                              << QStringLiteral("a UTF-8 sequence cut short");
        QTest::newRow("UTF-8 stray continuation") << Form::Utf8 << QByteArray("ab\x80", 3) << qsizetype(4)
                                                  << QStringLiteral("an invalid UTF-8 sequence");
        QTest::newRow("UTF-8 overlong") << Form::Utf8 << QByteArray("\xC0\x80", 2) << qsizetype(2)
                                        << QStringLiteral("an invalid UTF-8 sequence");
        QTest::newRow("UTF-8 surrogate") << Form::Utf8 << QByteArray("\xED\xA0\x80", 3) << qsizetype(2)
                                         << QStringLiteral("an invalid UTF-8 sequence");
        QTest::newRow("UTF-8 past U+10FFFF") << Form::Utf8 << QByteArray("\xF4\x90\x80\x80", 4) << qsizetype(2)
                                             << QStringLiteral("an invalid UTF-8 sequence");
        QTest::newRow("UTF-32 past U+10FFFF") << Form::Utf32LE << QByteArray("A\0\0\0\0\0\x11\0", 8) << qsizetype(6)
                                              << QStringLiteral("a code point past U+10FFFF");
        QTest::newRow("UTF-32 surrogate") << Form::Utf32BE << QByteArray("\0\0\xD8\0", 4) << qsizetype(2)
                                          << QStringLiteral("a surrogate code point");
        QTest::newRow("UTF-32 trailing bytes") << Form::Utf32LE << QByteArray("A\0\0\0B\0", 6) << qsizetype(6)
                                               << QStringLiteral("an incomplete code unit at the end");
    }

    void invalidTextIsRefusedWithItsOffset()
    {
        QFETCH(Form, form);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, offset);
        QFETCH(QString, problem);
        try {
            // The third argument is where the bytes begin in their file; it is added to every
            // reported offset.
            UnicodeText::decode(bytes, form, 2);
            // Reaching this line means the bad bytes were accepted.
            QFAIL("no error");
        } catch (const UnicodeText::DecodeError& error) {
            QCOMPARE(error.byteOffset(), offset);
            // The message is built from formName, the problem text and the offset.
            QCOMPARE(error.description(), QStringLiteral("not valid %1 text: %2 at byte offset %3")
                                              .arg(UnicodeText::formName(form), problem, QString::number(offset)));
        }
    }

    void aLoneSurrogateEncodesAsAReplacementCharacter()
    {
        // Encoding a lone surrogate does not throw: UTF-8 and UTF-16BE both write U+FFFD in its
        // place.
        const QString text = QStringLiteral("a") + QChar(0xD800) + u'b';
        QCOMPARE(UnicodeText::encode(text, Form::Utf8), QByteArray("a\xEF\xBF\xBD" "b"));
        QCOMPARE(UnicodeText::encode(text, Form::Utf16BE), QByteArray("\0a\xFF\xFD\0b", 6));
    }
};

TESSALY_TEST_MAIN(TestUnicodeText)
#include "tst_unicodetext.moc"
