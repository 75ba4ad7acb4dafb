/*
 * Tests EngineErrorText::lineOfHeading, which reads the line number back out of a "Level n, State
 * n, Line n" heading and gives no value for any other text. The data uses -1 for "no value", so
 * that value_or covers both outcomes with one comparison.
 */
#include "TestEnvironment.h"

#include "core/EngineErrorText.h"

class TestEngineErrorText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLineOfAHeadingIsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line"); // -1: not a heading
        QTest::newRow("heading") << QStringLiteral("Level 16, State 1, Line 2") << 2;
        QTest::newRow("large line") << QStringLiteral("Level 11, State 0, Line 1204") << 1204;
        // Line numbers are not limited to 16 bits.
        QTest::newRow("line past 16 bits") << QStringLiteral("Level 16, State 1, Line 70000") << 70000;
        QTest::newRow("line zero") << QStringLiteral("Level 16, State 1, Line 0") << 0;
        // Blanks after the number are accepted.
        QTest::newRow("trailing blanks") << QStringLiteral("Level 16, State 1, Line 7  ") << 7;
        QTest::newRow("error line") << QStringLiteral("SQL error 1: no such table: nowhere") << -1;
        // The heading must start at the beginning of the text.
        QTest::newRow("heading inside a message") << QStringLiteral("x Level 16, State 1, Line 2") << -1;
        QTest::newRow("empty") << QString() << -1;
    }

    void theLineOfAHeadingIsReadBack()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        const std::optional<int> read = EngineErrorText::lineOfHeading(text);
        QCOMPARE(read.value_or(-1), line);
    }
};

TESSALY_TEST_MAIN(TestEngineErrorText)
#include "tst_engineerrortext.moc"
