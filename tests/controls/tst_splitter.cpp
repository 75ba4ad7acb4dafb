/*
 * Tests TqorSplitterHandle's grip: gripSquareStarts gives where each of 13 grip squares begins
 * along a handle of a given length, 6 pixels apart. Both cases fit a first start of half the
 * length minus 40: 343 - 40 = 303 for 686 and 20 - 40 = -20 for 40, which then lies before the
 * handle's edge. paintedGrip checks the pixels a TqorSplitterEx handle draws at those starts in
 * both orientations.
 */
#include "TestEnvironment.h"

#include "controls/TqorSplitterEx.h"
#include "controls/TqorSplitterHandle.h"

class TestSplitter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gripOfA686PixelSplitter()
    {
        const QList<int> starts = TqorSplitterHandle::gripSquareStarts(686);
        QCOMPARE(starts.size(), 13);
        QCOMPARE(starts.first(), 303);
        QCOMPARE(starts.last(), 375);
        // Equal steps of 6 from 303 give 303 + 12 * 6 = 375 for the last start.
        for (int index = 1; index < starts.size(); ++index)
            QCOMPARE(starts[index] - starts[index - 1], 6);
    }

    void shortSplitterStartsBeforeItsEdge()
    {
        const QList<int> starts = TqorSplitterHandle::gripSquareStarts(40);
        QCOMPARE(starts.size(), 13);
        QCOMPARE(starts.first(), -20);
    }

    void paintedGrip_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("handle across stacked areas") << Qt::Vertical;
        QTest::newRow("upright handle between side-by-side areas") << Qt::Horizontal;
    }

    void paintedGrip()
    {
        QFETCH(Qt::Orientation, orientation);
        const QColor colour(20, 160, 60);
        const QRgb grey = qRgb(128, 128, 128);
        const QRgb white = qRgb(255, 255, 255);
        TqorSplitterEx splitter(orientation);
        splitter.setColor(colour);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        // The splitter is 686 long in the handle's direction, so its handle is as long as the one
        // in gripOfA686PixelSplitter.
        splitter.resize(orientation == Qt::Vertical ? QSize(686, 200) : QSize(200, 686));
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));

        QSplitterHandle* handle = splitter.handle(1);
        // The handle is 5 pixels thick, so across runs 0 to 4 and rows 0 and 4 are the edges.
        QCOMPARE(orientation == Qt::Vertical ? handle->height() : handle->width(), 5);
        const QImage image = handle->grab().toImage();
        const bool upright = orientation == Qt::Horizontal;
        // (along, across) in the handle's own direction
        auto pixel = [&](int along, int across) {
            // The mask drops alpha, leaving bare RGB to compare.
            return image.pixel(upright ? QPoint(across, along) : QPoint(along, across)) & 0xffffff;
        };
        const QRgb flat = colour.rgb() & 0xffffff;
        // At each start the grip has a white pixel at (s, 1) and grey at (s + 1, 2) and (s + 2,
        // 3). Along the edges and at s + 3 the handle keeps the flat chosen colour.
        for (int square = 303; square <= 375; square += 6) {
            QCOMPARE(pixel(square, 1), white & 0xffffff);
            QCOMPARE(pixel(square + 2, 3), grey & 0xffffff);
            QCOMPARE(pixel(square + 1, 2), grey & 0xffffff);
            QCOMPARE(pixel(square + 3, 2), flat);
            QCOMPARE(pixel(square, 0), flat);
            QCOMPARE(pixel(square, 4), flat);
        }
        // 302 lies just before the first square and 381 just after the last, so the grip must not
        // spill past them.
        QCOMPARE(pixel(302, 2), flat);
        QCOMPARE(pixel(381, 1), flat);
        QCOMPARE(pixel(10, 2), flat);
        QVERIFY(!handle->accessibleName().isEmpty());
    }
};

TESSALY_TEST_MAIN(TestSplitter)
#include "tst_splitter.moc"
