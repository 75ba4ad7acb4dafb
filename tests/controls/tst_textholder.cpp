/*
 * Tests TqorTextHolder, which keeps titled texts. TextByTitle finds a text by its title in any
 * letter case and gives the first match when titles differ only in case. An unknown title or an
 * empty holder gives an empty string. setItems takes a copy, so later additions to the source
 * holder do not show in the copy.
 */
#include "TestEnvironment.h"

#include "controls/TqorTextHolder.h"

class TestTextHolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textsAreFoundByTitleInAnyLetterCase_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("exact") << "get indexes" << "SELECT 2";
        QTest::newRow("other case") << "GET Indexes" << "SELECT 2";
        // "twice" and "TWICE" match alike, so the earlier entry, "first", must win.
        QTest::newRow("first of two with one title") << "twice" << "first";
        QTest::newRow("unknown") << "nothing" << "";
    }

    void textsAreFoundByTitleInAnyLetterCase()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        TqorTextHolder holder;
        holder.add(QStringLiteral("user tables"), QStringLiteral("SELECT 1"));
        holder.add(QStringLiteral("Get Indexes"), QStringLiteral("SELECT 2"));
        holder.add(QStringLiteral("twice"), QStringLiteral("first"));
        holder.add(QStringLiteral("TWICE"), QStringLiteral("second"));
        QCOMPARE(holder.TextByTitle(title), text);
    }

    void anEmptyHolderFindsNothing() { QCOMPARE(TqorTextHolder().TextByTitle(QStringLiteral("x")), QString()); }

    void copiedItemsAreIndependent()
    {
        TqorTextHolder first;
        first.add(QStringLiteral("a"), QStringLiteral("one"));
        TqorTextHolder second;
        second.setItems(first.Items());
        first.add(QStringLiteral("b"), QStringLiteral("two"));
        // Items() reports its size as std::size_t, so the expected count is built in that type for
        // QCOMPARE.
        QCOMPARE(second.Items().size(), std::size_t(1));
        QCOMPARE(second.TextByTitle(QStringLiteral("b")), QString());
    }
};

TESSALY_TEST_MAIN(TestTextHolder)
#include "tst_textholder.moc"
