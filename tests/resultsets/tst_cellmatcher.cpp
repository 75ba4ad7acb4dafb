/*
 * Checks that CellMatcher gives the same answer as a plain reference rule for every field, record,
 * search text and flag pair. fill builds an in-memory table of integer, large integer, two float,
 * currency, date-time and wide string columns, holding edge values and nulls. For each search
 * text, agreesWithTheTextForm builds one matcher per field and flag pair and compares
 * matches(record) with reference, which searches the cell's displayText. initTestCase must fill
 * the shared table before any data row runs.
 */
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include "resultsets/CellMatcher.h"
#include "table/TVirtualTable.h"

#include <QDateTime>

#include <limits>

using fixtures::field;

using dal::DataType;
using dal::TVirtualTable;

namespace {

// Every kind whose test takes a shortcut, with values at the edges of their text forms.
void fill(TVirtualTable& table)
{
    table.addField(field(QStringLiteral("i"), DataType::Integer));
    table.addField(field(QStringLiteral("big"), DataType::LargeInt));
    table.addField(field(QStringLiteral("f"), DataType::Float, 0, 15));
    table.addField(field(QStringLiteral("real"), DataType::Float, 0, 7));
    table.addField(field(QStringLiteral("money"), DataType::Currency));
    table.addField(field(QStringLiteral("stamp"), DataType::DateTime));
    table.addField(field(QStringLiteral("s"), DataType::WideString, 20));
    table.open();
    const QDateTime stamp(QDate(2008, 6, 3), QTime(10, 0, 5));
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and double(0.1f) is not 0.1, so the search
    // texts "0.3" and "0.1" show whether the matcher uses the same text form as the reference.
    table.appendRecord({-210, std::numeric_limits<qint64>::min(), 0.1 + 0.2, double(0.1f), -2.5, stamp,
                        QStringLiteral("Straße 10")});
    table.appendRecord({10, qint64(1000000), 1e20, 1e6, 1000000.0, stamp.addDays(400), QStringLiteral("ABC-1")});
    // Record 2 leaves stamp and s null; record 3 leaves every numeric column null, so each column
    // has a null to skip.
    table.appendRecord({0, qint64(-7), -1.5e-7, 3.25, 0.0, QVariant(), QVariant()});
    table.appendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), stamp, QStringLiteral("e")});
}

} // namespace

class TestCellMatcher : public QObject
{
    Q_OBJECT

private:
    TVirtualTable m_table;

    // The rule the shortcuts must keep: the cell's ordinary text form holds the text (or is it).
    bool reference(int record, int fieldIndex, const QString& text, bool matchCase, bool wholeWord) const
    {
        // A null cell never matches, whatever the text, even though its display text could be
        // searched.
        if (m_table.isNull(record, fieldIndex))
            return false;
        const QString cell = m_table.displayText(record, fieldIndex);
        const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Whole-word here means the entire cell equals the text: with "Straße 10", "10" matches
        // only when wholeWord is false.
        return wholeWord ? cell.compare(text, sensitivity) == 0 : cell.contains(text, sensitivity);
    }

private Q_SLOTS:
    void initTestCase() { fill(m_table); }

    void agreesWithTheTextForm_data()
    {
        QTest::addColumn<QString>("text");
        // The texts hit edge forms: a lone sign, the qint64 minimum, exponents in both letter
        // cases, a padded decimal, a date prefix, a time fragment, "inf", and ß against STRASSE
        // for case folding.
        for (const char* text : {"10", "-2", "21", "-210", "0", "-", "1000000", "-9223372036854775808", "0.3",
                                 "0.30000000000000004", "0.1", "1E+20", "1e+20", "e", "-1.5E-07", "1.5e-7", "3.25",
                                 "-2.5000", "2.5", "1000000.0000", "2008-06-0", "2008-06-03 10:00:05", ":00", "abc",
                                 "STRASSE", "straße", "C-1", "inf", "E"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void agreesWithTheTextForm()
    {
        QFETCH(QString, text);
        for (int fieldIndex = 0; fieldIndex < m_table.fieldCount(); ++fieldIndex) {
            for (bool matchCase : {false, true}) {
                for (bool wholeWord : {false, true}) {
                    // One matcher is built per field and flag pair and then asked about every
                    // record, so any state it prepares from the text is shared across records.
                    CellMatcher matcher(m_table, fieldIndex, text, matchCase, wholeWord);
                    for (int record = 0; record < m_table.recordCount(); ++record) {
                        const bool expected = reference(record, fieldIndex, text, matchCase, wholeWord);
                        QVERIFY2(matcher.matches(record) == expected,
                                 qPrintable(QStringLiteral("field %1, record %2, case %3, whole %4, cell \"%5\"")
                                                .arg(fieldIndex)
                                                .arg(record)
                                                .arg(matchCase)
                                                .arg(wholeWord)
                                                .arg(m_table.displayText(record, fieldIndex))));
                    }
                }
            }
        }
    }
};

TESSALY_TEST_MAIN(TestCellMatcher)
#include "tst_cellmatcher.moc"
