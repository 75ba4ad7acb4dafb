/*
 * Tests the main window's desktop behaviour against a single database built once in initTestCase.
 * It covers drops onto the window, files offered while the connect dialog is open, and New
 * database opening its result in a tab. init gives every test a fresh window and common module
 * with an empty connection list, and cleanup drops them, while m_database stays on disk for all
 * tests. Dialog contents are read or filled in through ModalCloser callbacks while the dialog is
 * modal.
 */
#include "ModalCloser.h"
#include "TestEnvironment.h"

#include "core/SettingsKeys.h"
#include "core/TdmCommon.h"
#include "dal/TMSCompactConnection.h"
#include "shell/TfrmMain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

// The main window on the desktop: files dropped on it or handed over by a later start
// are offered in the connect dialog, and "New database..." opens what it made in a tab.
class TestMainDesktop : public QObject
{
    Q_OBJECT

private:
    TestEnvironment m_files;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TdmCommon> m_common;
    QString m_database;

    QTabWidget* tabs() const { return m_main->findChild<QTabWidget*>(QStringLiteral("pgcMain")); }
    void trigger(const char* action) { m_main->findChild<QAction*>(QLatin1String(action))->trigger(); }

    static QString offeredIn(QDialog* dialog)
    {
        return dialog->findChild<QComboBox*>(QStringLiteral("edtFileName"))->currentText();
    }

    // Drags the data onto the middle of the window and drops it there when the window
    // accepts the drag; answers whether it did.
    bool drop(const QMimeData& data)
    {
        const QPointF centre = QRectF(m_main->rect()).center();
        QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &enter);
        // Without an accepted drag enter no drop is sent, the same as in a real drag.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_main.get(), &dropped);
        return dropped.isAccepted();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString folder = m_files.scratchPath(QStringLiteral("files"));
        QVERIFY(QDir().mkpath(folder));
        // The name has a space in it, so the dropped URL must be turned back into exactly this
        // local path.
        m_database = QDir(folder).filePath(QStringLiteral("Dropped shop.sdf"));
        dal::TMSCompactConnection::createDatabase(m_database, QString());
    }

    void init()
    {
        m_main = std::make_unique<TfrmMain>();
        m_common = std::make_unique<TdmCommon>();
        m_common->settings().write(SettingsKeys::ConnectionList, QString());
    }

    void cleanup()
    {
        m_main.reset();
        m_common.reset();
    }

    void aDroppedFileIsOfferedInTheConnectDialog()
    {
        QMimeData data;
        // The https URL comes first; the local file after it is the one that must be offered.
        data.setUrls({QUrl(QStringLiteral("https://example.com/remote.sdf")), QUrl::fromLocalFile(m_database)});
        QString offered;
        ModalCloser closer([&](QDialog* dialog) { offered = offeredIn(dialog); });
        QVERIFY(drop(data));
        // The dialog opens after drop() has returned, hence the wait.
        QTRY_VERIFY(closer.sawDialog());
        QCOMPARE(offered, m_database);
    }

    void whatIsNoFileIsNotTaken_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QList<QUrl>() << QStringLiteral("SELECT 1");
        // The folder initTestCase made exists, but it is a folder, not a file.
        QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(m_files.scratchPath(QStringLiteral("files")))} << QString();
        QTest::newRow("missing file") << QList<QUrl>{QUrl::fromLocalFile(m_files.scratchPath(QStringLiteral("gone.sdf")))}
                                      << QString();
        QTest::newRow("remote file") << QList<QUrl>{QUrl(QStringLiteral("sftp://host/shop.sdf"))} << QString();
    }

    void whatIsNoFileIsNotTaken()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QMimeData data;
        data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // Each row must be refused, at the drag enter or at the drop.
        QVERIFY(!drop(data));
    }

    // A file handed over while the connect dialog is open goes into that dialog.
    void anOfferedFileGoesIntoTheOpenDialog()
    {
        QString offered;
        ModalCloser closer([&](QDialog* dialog) {
            // The offer goes into the name field of the dialog that is already open.
            m_main->OfferDatabaseFile(m_database);
            offered = offeredIn(dialog);
        });
        trigger("actConnect");
        QVERIFY(closer.sawDialog());
        QCOMPARE(offered, m_database);
    }

    void aNewDatabaseOpensInANewTab()
    {
        // Inside the folder initTestCase made; the dialog creates the file.
        const QString file = m_files.scratchPath(QStringLiteral("files/New shop.sdf"));
        ModalCloser closer([&](QDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edtFileName")), file);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        trigger("actNewDatabase");
        QVERIFY(closer.sawDialog());
        QCOMPARE(closer.seenTitle(), QStringLiteral("New database"));
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(tabs()->tabText(0), file);
        // The new file is put at the front of the connection list, followed by a star.
        QVERIFY(m_common->ReadSetting(QStringLiteral("ConnectionList")).startsWith(file + QLatin1Char('*')));

        // The open file is not replaced under its tab.
        QString refusal;
        ModalCloser again([&](QDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edtFileName")), file);
            // Armed before OK so it catches the error box the click brings up.
            ModalCloser error([&](QDialog* box) {
                refusal = box->findChild<QWidget*>(QStringLiteral("mmText"))->property("plainText").toString();
            });
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        trigger("actNewDatabase");
        QVERIFY2(refusal.contains(QStringLiteral("is open in Tessaly")), qPrintable(refusal));
        // Still one tab: the open file was neither replaced nor opened a second time.
        QCOMPARE(tabs()->count(), 1);
    }
};

TESSALY_TEST_MAIN(TestMainDesktop)
#include "tst_maindesktop.moc"
