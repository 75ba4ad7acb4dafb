/*
 * Checks platform::toAnsi and fromAnsi against the C library's LC_CTYPE locale. Each test selects
 * its locale and is skipped when the system lacks it. initTestCase saves the starting locale and
 * cleanup restores it after every test, so one test's locale does not leak into the next.
 */
#include "TestEnvironment.h"

#include "platform/AnsiCodec.h"

#include <clocale>

class TestAnsiCodec : public QObject
{
    Q_OBJECT

private:
    // The name is copied into bytes because the pointer setlocale returns may be overwritten by a
    // later setlocale call.
    QByteArray m_previousLocale;

    void useLocale(const char* name)
    {
        if (!std::setlocale(LC_CTYPE, name))
            QSKIP("locale not available");
    }

private Q_SLOTS:
    void initTestCase() { m_previousLocale = std::setlocale(LC_CTYPE, nullptr); }
    void cleanup() { std::setlocale(LC_CTYPE, m_previousLocale.constData()); }

    void utf8LocaleRoundTrip()
    {
        useLocale("C.UTF-8");
        // The text mixes Latin, Cyrillic, a symbol and a character outside the BMP, which is
        // stored as a surrogate pair.
        const QString text = QStringLiteral("Zürich Данные ☃ 𝄞");
        QCOMPARE(platform::toAnsi(text), text.toUtf8());
        QCOMPARE(platform::fromAnsi(platform::toAnsi(text)), text);
    }

    void asciiLocaleRoundTripsWhatItCanHold()
    {
        useLocale("C");
        const QString text = QStringLiteral("SELECT * FROM [Order Details]; -- ok\r\n");
        QCOMPARE(platform::fromAnsi(platform::toAnsi(text)), text);
    }

    void charactersTheLocaleCannotHoldBecomeQuestionMarks()
    {
        useLocale("C");
        // The surrogate pair for 𝄞 becomes a single '?', not two.
        QCOMPARE(platform::toAnsi(QStringLiteral("Zürich 𝄞!")), QByteArray("Z?rich ?!"));
    }

    void invalidBytesBecomeReplacementCharacters()
    {
        useLocale("C.UTF-8");
        // A lone 0xFF byte and a truncated 0xC3 lead byte each become one U+FFFD.
        QCOMPARE(platform::fromAnsi(QByteArray("a\xFF" "b\xC3")), QStringLiteral("a\uFFFDb\uFFFD"));
    }

    void longTextConvertsWhole()
    {
        useLocale("C.UTF-8");
        // Repeating the word 5000 times gives 30000 characters, which must convert whole and not
        // be cut off.
        const QString text = QStringLiteral("Größe ").repeated(5000);
        QCOMPARE(platform::fromAnsi(platform::toAnsi(text)), text);
    }
};

TESSALY_TEST_MAIN(TestAnsiCodec)
#include "tst_ansicodec.moc"
