#include "TestEnvironment.h"

#include "controls/TextLinks.h"

class TestTextLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("linked");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("none") << "No address here." << QStringList() << QStringList();
        QTest::newRow("sentence end") << "See https://example.org/a."
                                      << QStringList{"https://example.org/a"}
                                      << QStringList{"https://example.org/a"};
        QTest::newRow("www") << "Visit www.example.org, then" << QStringList{"www.example.org"}
                             << QStringList{"http://www.example.org"};
        // The closing bracket after "(y)" belongs to the address, while the last one closes the
        // sentence's bracket.
        QTest::newRow("brackets") << "(see http://example.org/x_(y))"
                                  << QStringList{"http://example.org/x_(y)"}
                                  << QStringList{"http://example.org/x_(y)"};
        QTest::newRow("mail") << "Write to mailto:help@example.org" << QStringList{"mailto:help@example.org"}
                              << QStringList{"mailto:help@example.org"};
        QTest::newRow("two") << "http://a.example and https://b.example/p?q=1"
                             << QStringList{"http://a.example", "https://b.example/p?q=1"}
                             << QStringList{"http://a.example", "https://b.example/p?q=1"};
        QTest::newRow("files are no links") << "Cannot open file:///home/u/run.sh or C:\\db.sdf"
                                            << QStringList() << QStringList();
        QTest::newRow("scheme alone") << "the prefix http:// and mailto: alone"
                                      << QStringList() << QStringList();
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, linked);
        QFETCH(QStringList, targets);
        QStringList foundTexts;
        QStringList foundTargets;
        for (const TextLinks::Link& link : TextLinks::find(text)) {
            // Each link is cut out of the text by its start and length, so wrong positions show
            // even when the URL is right.
            foundTexts.append(text.mid(link.start, link.length));
            foundTargets.append(link.url.toString());
        }
        QCOMPARE(foundTexts, linked);
        QCOMPARE(foundTargets, targets);
    }
};

TESSALY_TEST_MAIN(TestTextLinks)
#include "tst_textlinks.moc"
