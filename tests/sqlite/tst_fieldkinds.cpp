/*
 * Checks how declared column types, expressions and literal values map to field definitions,
 * column descriptions and default display text. A scratch database is opened once and shared by
 * every slot. The per-type slot recreates its table for each data row. The last two slots test
 * FieldDef's classification helpers and the ValueText formatters directly, without touching the
 * database.
 */
#include "TestEnvironment.h"

#include "engine/ValueText.h"
#include "sqlite/TMSCompactConnection.h"
#include "sqlite/TMSQuery.h"

using namespace dal;

// Lets DataType be used as a QTest data column and with QFETCH.
Q_DECLARE_METATYPE(dal::DataType)

class TestFieldKinds : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    TMSCompactConnection m_connection;

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = m_files.scratchPath(QStringLiteral("kinds.sdf"));
        TMSCompactConnection::createDatabase(path, {});
        m_connection.setDatabase(path);
        m_connection.open();
    }

    // One row per declared type: the column is created, one value stored and
    // read back; the field's kind, size, precision, Unicode flag and the value's
    // default text are checked.
    void declaredTypeGivesFieldKind_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<DataType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<QString>("text");
        // size is the declared length for character and binary types. fixed is true for nchar,
        // char, binary and rowversion.
        QTest::newRow("nvarchar(40)") << "nvarchar(40)" << "'Zoë'" << DataType::WideString << 40 << 0 << 0 << false << true << "Zoë";
        QTest::newRow("nchar(10)") << "nchar(10)" << "'ab'" << DataType::WideString << 10 << 0 << 0 << true << true << "ab";
        QTest::newRow("varchar(20)") << "varchar(20)" << "'abc'" << DataType::String << 20 << 0 << 0 << false << false << "abc";
        QTest::newRow("char(5)") << "char(5)" << "'x'" << DataType::String << 5 << 0 << 0 << true << false << "x";
        QTest::newRow("ntext") << "ntext" << "'long text'" << DataType::Memo << 0 << 0 << 0 << false << true << "long text";
        QTest::newRow("text") << "text" << "'plain'" << DataType::Memo << 0 << 0 << 0 << false << false << "plain";
        // Binary values are written as x'' literals and displayed as 0x followed by hex.
        QTest::newRow("image") << "image" << "x'0AFF00'" << DataType::Blob << 0 << 0 << 0 << false << false << "0x0AFF00";
        QTest::newRow("varbinary(50)") << "varbinary(50)" << "x'01'" << DataType::VarBytes << 50 << 0 << 0 << false << false << "0x01";
        QTest::newRow("binary(16)") << "binary(16)" << "x'0A0B'" << DataType::Bytes << 16 << 0 << 0 << true << false << "0x0A0B";
        QTest::newRow("rowversion") << "rowversion" << "x'0000000000000001'" << DataType::Bytes << 8 << 0 << 0 << true << false << "0x0000000000000001";
        // The lowercase literal is displayed in upper case inside braces. Size 38 is the length of
        // that braced text.
        QTest::newRow("uniqueidentifier") << "uniqueidentifier" << "'6f9619ff-8b86-d011-b42d-00c04fc964ff'" << DataType::Guid << 38 << 0 << 0 << false << false << "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
        QTest::newRow("bit") << "bit" << "1" << DataType::Boolean << 0 << 0 << 0 << false << false << "True";
        // tinyint is reported as Word.
        QTest::newRow("tinyint") << "tinyint" << "200" << DataType::Word << 0 << 0 << 0 << false << false << "200";
        QTest::newRow("smallint") << "smallint" << "-300" << DataType::SmallInt << 0 << 0 << 0 << false << false << "-300";
        QTest::newRow("int") << "int" << "70000" << DataType::Integer << 0 << 0 << 0 << false << false << "70000";
        QTest::newRow("integer") << "integer" << "5" << DataType::Integer << 0 << 0 << 0 << false << false << "5";
        QTest::newRow("bigint") << "bigint" << "9000000000" << DataType::LargeInt << 0 << 0 << 0 << false << false << "9000000000";
        QTest::newRow("numeric(18,2)") << "numeric(18,2)" << "12.5" << DataType::FmtBcd << 0 << 18 << 2 << false << false << "12.50";
        QTest::newRow("decimal(10,3)") << "decimal(10,3)" << "-7" << DataType::FmtBcd << 0 << 10 << 3 << false << false << "-7.000";
        // precision is 15 for money and float and 7 for real. Numeric types report their declared
        // precision and scale.
        QTest::newRow("money") << "money" << "12.5" << DataType::Currency << 0 << 15 << 0 << false << false << "12.5000";
        QTest::newRow("float") << "float" << "2.5" << DataType::Float << 0 << 15 << 0 << false << false << "2.5";
        // 3.0 stored as real displays as 3, with no decimal part.
        QTest::newRow("real") << "real" << "3.0" << DataType::Float << 0 << 7 << 0 << false << false << "3";
        QTest::newRow("datetime") << "datetime" << "'2008-01-10 13:45:07.123'" << DataType::DateTime << 0 << 0 << 0 << false << false << "2008-01-10 13:45:07.123";
    }

    void declaredTypeGivesFieldKind()
    {
        QFETCH(QString, declared);
        QFETCH(QString, literal);
        QFETCH(DataType, type);
        QFETCH(int, size);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(bool, fixed);
        QFETCH(bool, unicode);
        QFETCH(QString, text);
        TMSQuery query(m_connection);
        // DROP TABLE IF EXISTS lets every data row reuse the same table name.
        query.setSql(QStringLiteral("DROP TABLE IF EXISTS k; CREATE TABLE k (c %1); INSERT INTO k VALUES (%2); SELECT c FROM k")
                         .arg(declared, literal));
        query.execute();
        const FieldDef& field = query.fieldDef(0);
        // Types are compared by their names, so a mismatch is reported as readable text.
        QCOMPARE(dataTypeName(field.dataType), dataTypeName(type));
        QCOMPARE(field.size, size);
        QCOMPARE(field.precision, precision);
        QCOMPARE(field.scale, scale);
        QCOMPARE(field.fixedLength, fixed);
        QVERIFY(!field.autoIncrement);
        const ColumnDescription& description = query.columnDescription(0);
        QCOMPARE(description.isUnicode, unicode);
        // The result comes directly from a table column, so its base table and base column are
        // known.
        QCOMPARE(description.baseTable, QStringLiteral("k"));
        QCOMPARE(description.baseColumn, QStringLiteral("c"));
        QCOMPARE(description.columnName, QStringLiteral("c"));
        QCOMPARE(query.displayText(0), text);
    }

    void valuesKeepTheirKind()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("DROP TABLE IF EXISTS v; CREATE TABLE v (d datetime, g uniqueidentifier, n numeric(18,2));"
                                    "INSERT INTO v VALUES ('2008-01-10 13:45:07.123', NEWID(), 12.5); SELECT d, g, n FROM v"));
        query.execute();
        // A datetime value is returned as a QDateTime and keeps its milliseconds.
        QCOMPARE(query.value(0).typeId(), QMetaType::QDateTime);
        QCOMPARE(query.value(0).toDateTime().time().msec(), 123);
        // A GUID field also counts as a string field, and its value is the 38-character braced
        // text.
        QVERIFY(query.fieldDef(1).isGuidField());
        QVERIFY(query.fieldDef(1).isStringField());
        QCOMPARE(query.value(1).toString().size(), 38);
        QVERIFY(query.fieldDef(2).isFmtBcdField());
        QCOMPARE(query.columnDescription(2).scale, 2);
        QCOMPARE(query.columnDescription(2).precision, 18);
    }

    // The two tables have one row each, so the cross join returns one row.
    void identityColumnsAreAutoIncrementIntegers()
    {
        TMSQuery query(m_connection);
        query.setSql(QStringLiteral("CREATE TABLE ident (id int IDENTITY(1,1) PRIMARY KEY, name nvarchar(10));"
                                    "CREATE TABLE rowids (id INTEGER PRIMARY KEY, name nvarchar(10));"
                                    "INSERT INTO ident (name) VALUES ('a'); INSERT INTO rowids (name) VALUES ('b');"
                                    "SELECT i.id, i.name, r.id FROM ident i, rowids r"));
        query.execute();
        QCOMPARE(query.fieldDef(0).dataType, DataType::Integer);
        QVERIFY(query.fieldDef(0).isAutoIncField());
        QVERIFY(query.fieldDef(0).isIntegerField());
        QVERIFY(!query.fieldDef(1).isAutoIncField());
        QCOMPARE(query.fieldDef(2).dataType, DataType::Integer);
        // An INTEGER PRIMARY KEY column is reported as auto-increment even without IDENTITY.
        QVERIFY(query.fieldDef(2).isAutoIncField());
    }

    void expressionsAreTypedByTheirValues_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<DataType>("type");
        QTest::addColumn<int>("size");
        QTest::newRow("integer") << "1 + 1" << DataType::Integer << 0;
        QTest::newRow("large integer") << "9000000000" << DataType::LargeInt << 0;
        QTest::newRow("real") << "1.5 * 2" << DataType::Float << 0;
        // Size is the length of the result: 'abcde' is 5 characters and x'0102' is 2 bytes. NULL
        // is reported as a one-character wide string.
        QTest::newRow("text") << "'abc' || 'de'" << DataType::WideString << 5;
        QTest::newRow("date-time function") << "GETDATE()" << DataType::DateTime << 0;
        QTest::newRow("bytes") << "x'0102'" << DataType::VarBytes << 2;
        QTest::newRow("null") << "NULL" << DataType::WideString << 1;
        QTest::newRow("count") << "(SELECT count(*) FROM sqlite_schema)" << DataType::Integer << 0;
    }

    void expressionsAreTypedByTheirValues()
    {
        QFETCH(QString, expression);
        QFETCH(DataType, type);
        QFETCH(int, size);
        TMSQuery query(m_connection);
        // The alias e gives every expression the same column name.
        query.setSql(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS e"));
        query.open();
        QCOMPARE(dataTypeName(query.fieldDef(0).dataType), dataTypeName(type));
        QCOMPARE(query.fieldDef(0).size, size);
        // A computed column has no base table.
        QVERIFY(query.columnDescription(0).baseTable.isEmpty());
        QCOMPARE(query.columnDescription(0).columnName, QStringLiteral("e"));
    }

    // The helpers test type families, so one DataType can belong to several: Currency counts as
    // float, and Memo counts as blob.
    void classFamilies()
    {
        FieldDef field;
        field.dataType = DataType::Currency;
        QVERIFY(field.isFloatField() && field.isCurrencyField());
        field.dataType = DataType::WideString;
        QVERIFY(field.isStringField() && field.isWideStringField() && !field.isGuidField());
        field.dataType = DataType::Memo;
        QVERIFY(field.isBlobField() && field.isMemoField());
        field.dataType = DataType::VarBytes;
        QVERIFY(field.isBinaryField() && !field.isFixedBinaryField());
        field.dataType = DataType::Word;
        QVERIFY(field.isIntegerField() && field.isWordField() && !field.isLargeIntField());
    }

    void defaultTextForms()
    {
        // The 15 means 15 significant digits. At that precision 0.1 + 0.2 prints as 0.3, and 1e20
        // uses the E+ form.
        QCOMPARE(ValueText::floatText(1e20, 15), QStringLiteral("1E+20"));
        QCOMPARE(ValueText::floatText(0.1 + 0.2, 15), QStringLiteral("0.3"));
        QCOMPARE(ValueText::currencyText(-3), QStringLiteral("-3.0000"));
        // The decimal text is returned unchanged, even though it has more places than the scale 2
        // passed in.
        QCOMPARE(ValueText::fmtBcdText(QStringLiteral("12.505"), 2), QStringLiteral("12.505"));
        // Empty bytes still produce the 0x prefix.
        QCOMPARE(ValueText::hexText(QByteArray()), QStringLiteral("0x"));
        QCOMPARE(ValueText::guidText(QByteArray::fromHex("FF1996F6868B11D0B42D00C04FC964FF")),
                 QStringLiteral("{F69619FF-8B86-D011-B42D-00C04FC964FF}"));
        // Input that is not a GUID gives empty text.
        QVERIFY(ValueText::guidText("not a guid").isEmpty());
    }
};

TESSALY_TEST_MAIN(TestFieldKinds)
#include "tst_fieldkinds.moc"
