/*
 * Tests gettext-based translation: tr_ looks a text up in the bound domain, and trNumbers also
 * fills %d placeholders with numbers. Without a catalogue, texts come back unchanged. The last
 * test compiles a small catalogue with msgfmt, selects it through LANGUAGE and
 * bindTranslationDomain, and checks lookups through tr_, trNumbers and EngineErrorText.
 */
#include "TestEnvironment.h"

#include "core/EngineErrorText.h"
#include "core/Translation.h"
#include "engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <clocale>

class TestTranslation : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;

    // A catalogue of the "tessaly" domain for the language "xx", compiled with msgfmt.
    bool writeCatalogue(const QString& folder)
    {
        const QString messages = QDir(folder).filePath(QStringLiteral("xx/LC_MESSAGES"));
        QFile source(QDir(folder).filePath(QStringLiteral("tessaly.po")));
        // Fails if the message folder or the .po source cannot be made.
        if (!QDir().mkpath(messages) || !source.open(QIODevice::WriteOnly))
            return false;
        // The header entry declares UTF-8, so the German texts are read as such.
        source.write("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgid \"Cannot check for updates.\"\nmsgstr \"Keine Prüfung möglich.\"\n\n"
                     "msgid \"Rows: %d  (Matching search criteria: %d)\"\nmsgstr \"%d Zeilen, %d passend\"\n\n"
                     "msgid \"Level %d, State %d, Line %d\"\nmsgstr \"Stufe %d, Status %d, Zeile %d\"\n");
        source.close();
        // msgfmt writes the compiled catalogue to xx/LC_MESSAGES/tessaly.mo under the given
        // folder; a non-zero exit counts as failure.
        return QProcess::execute(QStringLiteral("msgfmt"), {QStringLiteral("-o"),
                                 QDir(messages).filePath(QStringLiteral("tessaly.mo")), source.fileName()}) == 0;
    }

private Q_SLOTS:
    void withoutCatalogueTextsStayUnchanged_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QByteArray("Cannot check for updates.");
        QTest::newRow("format") << QByteArray("SQL error %d: %s (Severity %d, State %d)");
        QTest::newRow("non-ASCII") << QByteArray("Größe ☃");
        QTest::newRow("empty") << QByteArray();
    }

    // With no catalogue bound, the UTF-8 input comes back as a QString, even for the empty text.
    void withoutCatalogueTextsStayUnchanged()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(tr_(text.constData()), QString::fromUtf8(text));
    }

    // Numbers replace %d in order. With 5 and 7, the format %d, %d, %d becomes 5, 7, %d. A number
    // with no %d left is dropped, and %s or a lone % are kept as they are.
    void numbersFillTheirPlaceholdersWhateverTheirCount_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as many") << QByteArray("Rows: %d of %d") << QStringLiteral("Rows: 5 of 7");
        QTest::newRow("fewer numbers") << QByteArray("%d, %d, %d") << QStringLiteral("5, 7, %d");
        QTest::newRow("more numbers") << QByteArray("Rows: %d") << QStringLiteral("Rows: 5");
        QTest::newRow("other placeholders stay") << QByteArray("%s and %d%") << QStringLiteral("%s and 5%");
    }

    void numbersFillTheirPlaceholdersWhateverTheirCount()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, expected);
        QCOMPARE(trNumbers(format.constData(), {5, 7}), expected);
    }

    // Runs last: the bound catalogue stays for the rest of the program.
    void textsBuiltAnywhereAreLookedUpInTheBoundDomain()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("msgfmt")).isEmpty())
            QSKIP("msgfmt is not installed");
        const QString folder = m_files.scratchPath(QStringLiteral("locale"));
        QVERIFY(writeCatalogue(folder));
        // LANGUAGE names the catalogue language, and LC_MESSAGES is set to a UTF-8 locale before
        // the domain is bound.
        qputenv("LANGUAGE", "xx");
        QVERIFY(std::setlocale(LC_MESSAGES, "C.UTF-8"));
        bindTranslationDomain(folder);

        QCOMPARE(tr_("Cannot check for updates."), QStringLiteral("Keine Prüfung möglich."));
        QCOMPARE(trNumbers("Rows: %d  (Matching search criteria: %d)", {12, 3}), QStringLiteral("12 Zeilen, 3 passend"));
        // 15, 1 and 3 appear as level, state and line in the translated heading, so heading must
        // build its text from the catalogued format.
        const dal::EngineError error(25501, QStringLiteral("syntax error"), 15, 1, 3);
        QCOMPARE(EngineErrorText::heading(error), QStringLiteral("Stufe 15, Status 1, Zeile 3"));
        // A text missing from the catalogue still comes back unchanged.
        QCOMPARE(tr_("A text without translation"), QStringLiteral("A text without translation"));
    }
};

TESSALY_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
