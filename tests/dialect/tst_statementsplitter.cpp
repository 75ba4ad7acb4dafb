/*
 * Checks StatementSplitter::split, which cuts a script at semicolons and at lines that hold only
 * GO. It keeps both inside literals, bracketed names, comments and trigger bodies, drops pieces
 * that hold only comments, and gives each statement its first line and the line of any unclosed
 * token. The helper piecesOf turns the result into readable strings so whole lists can be
 * compared.
 */
#include "TestEnvironment.h"

#include "dialect/StatementSplitter.h"

using namespace dal;

namespace {

// Each statement as "line:text", or "line:text!unterminated-line" when it holds an unclosed token.
QStringList piecesOf(const QByteArray& text)
{
    QStringList pieces;
    for (const StatementSplitter::Statement& statement : StatementSplitter::split(text)) {
        // start and end are byte offsets into the text, so the piece is cut from the bytes before
        // it is decoded.
        QString piece = QString::number(statement.line) + QLatin1Char(':')
            + QString::fromUtf8(text.mid(statement.start, statement.end - statement.start)).trimmed();
        if (statement.unterminatedAt >= 0)
            piece += QLatin1Char('!') + QString::number(statement.unterminatedLine);
        pieces << piece;
    }
    return pieces;
}

} // namespace

class TestStatementSplitter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("semicolons") << QByteArray("SELECT 1; SELECT 2;\n;SELECT 3") << QStringList{"1:SELECT 1", "1:SELECT 2", "2:SELECT 3"};
        // GO may carry blanks and a trailing comment; a final GO leaves no empty statement.
        QTest::newRow("GO lines in any case, with a comment")
            << QByteArray("SELECT 1\r\nGO\r\n  go  -- done\r\nSELECT 2\nGo /* x */\nSELECT 3\nGO")
            << QStringList{"1:SELECT 1", "4:SELECT 2", "6:SELECT 3"};
        QTest::newRow("GO inside a line is a name") << QByteArray("SELECT 1 AS go\nGO") << QStringList{"1:SELECT 1 AS go"};
        QTest::newRow("GO and ; inside literals, names and comments")
            << QByteArray("SELECT 'a;\nGO\n' AS [x;\nGO\n], 1 /* ;\nGO\n*/ -- ;\nFROM t") 
            << QStringList{"1:SELECT 'a;\nGO\n' AS [x;\nGO\n], 1 /* ;\nGO\n*/ -- ;\nFROM t"};
        QTest::newRow("doubled quotes stay inside") << QByteArray("SELECT 'it''s;'; SELECT \"a\"\"b;\"")
                                                    << QStringList{"1:SELECT 'it''s;'", "1:SELECT \"a\"\"b;\""};
        QTest::newRow("comment-only pieces are left out") << QByteArray("-- head\n;\n/* x */;\nGO\nSELECT 1 -- tail")
                                                          << QStringList{"5:SELECT 1 -- tail"};
        QTest::newRow("trigger body keeps its semicolons")
            << QByteArray("CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n UPDATE t SET a = CASE WHEN 1 THEN 2 END;\n DELETE FROM u;\nEND;\nSELECT 1")
            << QStringList{"1:CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n UPDATE t SET a = CASE WHEN 1 THEN 2 END;\n DELETE FROM u;\nEND",
                           "5:SELECT 1"};
        QTest::newRow("unterminated literal: the line where it starts")
            << QByteArray("SELECT 1;\nSELECT\n 'abc;\nGO\nSELECT 2") << QStringList{"1:SELECT 1", "2:SELECT\n 'abc;\nGO\nSELECT 2!3"};
        QTest::newRow("unterminated bracket") << QByteArray("SELECT [a\n;") << QStringList{"1:SELECT [a\n;!1"};
        QTest::newRow("unterminated comment") << QByteArray("SELECT 1;\n/* open") << QStringList{"1:SELECT 1", "2:/* open!2"};
        QTest::newRow("lone CR line breaks") << QByteArray("SELECT 1\rGO\rSELECT 2") << QStringList{"1:SELECT 1", "3:SELECT 2"};
    }

    void split()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, pieces);
        QCOMPARE(piecesOf(text), pieces);
    }

    void manyStatementsWithGoBatches()
    {
        QByteArray text;
        for (int i = 0; i < 100000; ++i)
            text += "INSERT INTO t VALUES (" + QByteArray::number(i) + ", 'x');\n" + (i % 1000 == 999 ? "GO\n" : "");
        const std::vector<StatementSplitter::Statement> statements = StatementSplitter::split(text);
        QCOMPARE(int(statements.size()), 100000);
        QCOMPARE(statements.back().line, 100000 + 99);
    }
};

TESSALY_TEST_MAIN(TestStatementSplitter)
#include "tst_statementsplitter.moc"
