#include "TestEnvironment.h"

#include "core/Translation.h"

class TestTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutCatalogueTextsStayUnchanged_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QByteArray("Cannot check for updates.");
        QTest::newRow("format") << QByteArray("SQL error %d: %s (Severity %d, State %d)");
        QTest::newRow("non-ASCII") << QByteArray("Größe ☃");
        QTest::newRow("empty") << QByteArray();
    }

    void withoutCatalogueTextsStayUnchanged()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(tr_(text.constData()), QString::fromUtf8(text));
    }
};

TESSALY_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
