/*
 * Checks desktop::elidePath, which shortens a path to fit a pixel width in a font, with an
 * optional limit on characters. The folder part gives way to an ellipsis before the file name
 * does, and the file name itself is cut only when nothing else is left.
 */
#include "TestEnvironment.h"

#include "desktop/PathEllipsis.h"

namespace {

const QString path = QStringLiteral("/home/ann/projects/inventory/scripts/monthly-report.sql");

} // namespace

class TestPathEllipsis : public QObject
{
    Q_OBJECT

private:
    // Measures with the application font, which is the same on every call.
    QFontMetrics metrics() const { return QFontMetrics(QApplication::font()); }

private Q_SLOTS:
    void pathThatFitsIsUnchanged()
    {
        QCOMPARE(desktop::elidePath(path, metrics(), metrics().horizontalAdvance(path)), path);
    }

    void folderGivesWayToTheEllipsis_data()
    {
        QTest::addColumn<QString>("shortened");
        QTest::newRow("most of the folder") << QStringLiteral("/home/ann/projects/invent.../monthly-report.sql");
        QTest::newRow("little of the folder") << QStringLiteral("/h.../monthly-report.sql");
        QTest::newRow("none of the folder") << QStringLiteral(".../monthly-report.sql");
    }

    void folderGivesWayToTheEllipsis()
    {
        QFETCH(QString, shortened);
        // The sample string only sets the width; any result passes if it fits, ends with the file
        // name, keeps a real prefix of the path and is at least as long as the sample.
        const int width = metrics().horizontalAdvance(shortened);
        const QString result = desktop::elidePath(path, metrics(), width);
        QVERIFY2(result.endsWith(QStringLiteral(".../monthly-report.sql")), qPrintable(result));
        QVERIFY(path.startsWith(result.left(result.indexOf(QStringLiteral("...")))));
        QVERIFY(metrics().horizontalAdvance(result) <= width);
        QVERIFY(result.size() >= shortened.size());
    }

    void fileNameIsCutWhenNothingElseIsLeft()
    {
        const int width = metrics().horizontalAdvance(QStringLiteral(".../monthly..."));
        const QString result = desktop::elidePath(path, metrics(), width);
        QVERIFY2(result.startsWith(QStringLiteral(".../month")), qPrintable(result));
        QVERIFY(result.endsWith(QStringLiteral("...")));
        QVERIFY(metrics().horizontalAdvance(result) <= width);
    }

    void resultHasAtMost260Characters()
    {
        // 80 copies of /data make 400 characters, plus 11 for the file, 411 in all; the width is
        // too large to matter, so the 260-character limit alone shortens the path while keeping
        // the file name.
        const QString longPath = QStringLiteral("/data").repeated(80) + QStringLiteral("/orders.sdf");
        const QString result = desktop::elidePath(longPath, metrics(), 1000000, 260);
        QCOMPARE(result.size(), 260);
        QVERIFY(result.endsWith(QStringLiteral(".../orders.sdf")));
    }
};

TESSALY_TEST_MAIN(TestPathEllipsis)
#include "tst_pathellipsis.moc"
