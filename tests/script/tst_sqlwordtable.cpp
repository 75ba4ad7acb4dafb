/*
 * Checks SqlWordTable's built-in entries and its whole-word lookup. The first test walks the 258
 * entries as five consecutive groups, checking each group's bounds and shared attributes. The
 * second looks words up in any letter case and maps a miss to SqlStyle::Default.
 */
#include "TestEnvironment.h"

#include "script/SqlWordTable.h"

class TestSqlWordTable : public QObject
{
    Q_OBJECT

private:
    // One const table serves every test slot, and nothing here changes it.
    const SqlWordTable m_words;

private Q_SLOTS:
    void wordTableHasItsGroupsInOrder()
    {
        const auto& entries = m_words.entries();
        // 258 is the sum of the group counts below: 164 + 49 + 13 + 23 + 9.
        QCOMPARE(entries.size(), size_t(258));
        // Each row gives a group's size, its first and last words, and the colour, context number
        // and match mode that every entry in it must carry.
        const struct
        {
            SqlWordGroup group;
            size_t count;
            const char* first;
            const char* last;
            SqlColour colour;
            int context;
            SqlWordMatch match;
        } groups[] = {
            {SqlWordGroup::Keyword, 164, "ADD", "WRITETEXT", 0x0000FF, 1, SqlWordMatch::WholeWord},
            {SqlWordGroup::Function, 49, "@@IDENTITY", "GETDATE", 0xFF00FF, 6, SqlWordMatch::WholeWord},
            {SqlWordGroup::Predicate, 13, "ALL", "OR", 0x808080, 7, SqlWordMatch::WholeWord},
            {SqlWordGroup::DataType, 23, "BIGINT", "VARCHAR", 0x0000FF, 9, SqlWordMatch::WholeWord},
            {SqlWordGroup::OperatorCharacter, 9, "(", "=", 0x808080, 4, SqlWordMatch::Anywhere},
        };
        // Start index of the current group: 0 for Keyword, then 164, 213, 226 and 249.
        size_t at = 0;
        for (const auto& group : groups) {
            QCOMPARE(entries[at].word, QLatin1String(group.first));
            QCOMPARE(entries[at + group.count - 1].word, QLatin1String(group.last));
            for (size_t i = at; i < at + group.count; ++i) {
                QCOMPARE(entries[i].group, group.group);
                QCOMPARE(entries[i].foreground, group.colour);
                QCOMPARE(entries[i].contextNumber, group.context);
                QCOMPARE(entries[i].match, group.match);
            }
            at += group.count;
        }
    }

    void wordLookupIgnoresCase_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("style");
        QTest::newRow("upper") << QByteArray("SELECT") << int(SqlStyle::Keyword);
        QTest::newRow("lower") << QByteArray("select") << int(SqlStyle::Keyword);
        QTest::newRow("mixed") << QByteArray("SeLeCt") << int(SqlStyle::Keyword);
        // coalesce and Convert resolve to Keyword rather than Function.
        QTest::newRow("keyword entry before function") << QByteArray("coalesce") << int(SqlStyle::Keyword);
        QTest::newRow("convert is a keyword") << QByteArray("Convert") << int(SqlStyle::Keyword);
        QTest::newRow("function") << QByteArray("getdate") << int(SqlStyle::Function);
        QTest::newRow("global variable") << QByteArray("@@identity") << int(SqlStyle::Function);
        QTest::newRow("predicate") << QByteArray("not") << int(SqlStyle::Predicate);
        // The batch separator go is looked up as a Keyword, and inner, left and outer as
        // Predicates.
        QTest::newRow("batch separator") << QByteArray("go") << int(SqlStyle::Keyword);
        QTest::newRow("NEWID") << QByteArray("NewId") << int(SqlStyle::Function);
        QTest::newRow("INNER JOIN") << QByteArray("inner") << int(SqlStyle::Predicate);
        QTest::newRow("LEFT OUTER JOIN") << QByteArray("left") << int(SqlStyle::Predicate);
        QTest::newRow("OUTER") << QByteArray("OUTER") << int(SqlStyle::Predicate);
        QTest::newRow("data type") << QByteArray("nvarchar") << int(SqlStyle::DataType);
        // NOTE begins with NOT but is no whole word, so the lookup must match the full length.
        QTest::newRow("prefix of a predicate") << QByteArray("NOTE") << int(SqlStyle::Default);
        QTest::newRow("keyword prefix") << QByteArray("SELEC") << int(SqlStyle::Default);
        QTest::newRow("operator is no word") << QByteArray("+") << int(SqlStyle::Default);
        QTest::newRow("empty") << QByteArray() << int(SqlStyle::Default);
        // Two hundred letters A, longer than any entry, must simply miss.
        QTest::newRow("longer than any word") << QByteArray(200, 'A') << int(SqlStyle::Default);
    }

    void wordLookupIgnoresCase()
    {
        QFETCH(QByteArray, word);
        QFETCH(int, style);
        // The view is built from pointer and size, so the lookup needs no terminator and the empty
        // row passes length zero.
        const SqlWordEntry* entry = m_words.findWholeWord(std::string_view(word.constData(), word.size()));
        QCOMPARE(entry ? int(entry->style) : int(SqlStyle::Default), style);
    }
};

TESSALY_TEST_MAIN(TestSqlWordTable)
#include "tst_sqlwordtable.moc"
