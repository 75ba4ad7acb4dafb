/*
 * Tests the trace log: WriteTrace appends one line per call to the file at traceFilePath, but only
 * while tracing is enabled. Lines are UTF-16LE with no byte-order mark, end in CR LF, and carry a
 * prefix before the message. init deletes the file and turns tracing off, so each test starts with
 * no file and must enable tracing itself.
 */
#include "CreationMode.h"
#include "TestEnvironment.h"

#include "core/Trace.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <thread>

namespace {

QByteArray traceBytes()
{
    QFile file(traceFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes the whole file as UTF-16LE and splits it on CR LF. The empty piece after the final
// terminator is dropped, so two written lines give a list of two.
QStringList traceLines()
{
    QStringDecoder fromUtf16(QStringDecoder::Utf16LE);
    QStringList lines = QString(fromUtf16(traceBytes())).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestTrace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QFile::remove(traceFilePath());
        setTraceEnabled(false);
    }

    // Leaves tracing off for whatever runs after this test object.
    void cleanupTestCase() { setTraceEnabled(false); }

    void offWritesNoFile()
    {
        QVERIFY(!TraceEnabled());
        WriteTrace(QStringLiteral("TExecuteSQL.ProcessResultSets.ResultSetIndex: 1"));
        QVERIFY(!QFile::exists(traceFilePath()));
    }

    void aNewTraceFileIsTheUsersAlone()
    {
        const CreationMode usualMode;
        setTraceEnabled(true);
        WriteTrace(QStringLiteral("first"));
        QVERIFY(CreationMode::isUserOnly(traceFilePath()));
    }

    void linesAreUtf16WithoutMark()
    {
        setTraceEnabled(true);
        WriteTrace(QStringLiteral("first"));
        WriteTrace(QStringLiteral("Größe ☃ 𝄞"));

        const QByteArray bytes = traceBytes();
        QVERIFY(!bytes.startsWith("\xFF\xFE"));
        QCOMPARE(bytes.size() % 2, 0);
        // CR LF as little-endian UTF-16 code units, two bytes each.
        QVERIFY(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
        const QStringList lines = traceLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QStringLiteral(": first")));
        QVERIFY(lines[1].endsWith(QStringLiteral(": Größe ☃ 𝄞")));
        // Each line carries a non-empty prefix before the colon and the message.
        QVERIFY(lines[0].size() > QStringLiteral(": first").size());
    }

    // Two threads write 200 lines each at the same time. The file must then hold exactly 400
    // lines, each matching the full pattern and each thread and index pair appearing once, so no
    // line was lost, split or merged with another.
    void linesFromTwoThreadsStayWhole()
    {
        setTraceEnabled(true);
        constexpr int linesPerThread = 200;
        const auto writeLines = [](char name) {
            for (int i = 0; i < linesPerThread; ++i)
                WriteTrace(QStringLiteral("thread %1 line %2").arg(QLatin1Char(name)).arg(i));
        };
        std::thread first(writeLines, 'A');
        std::thread second(writeLines, 'B');
        first.join();
        second.join();

        const QStringList lines = traceLines();
        QCOMPARE(lines.size(), 2 * linesPerThread);
        static const QRegularExpression wholeLine(QStringLiteral("^.+: thread ([AB]) line (\\d+)$"));
        QSet<QString> seen;
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = wholeLine.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            seen.insert(match.captured(1) + match.captured(2));
        }
        QCOMPARE(seen.size(), 2 * linesPerThread);
    }
};

TESSALY_TEST_MAIN(TestTrace)
#include "tst_trace.moc"
