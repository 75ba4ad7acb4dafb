/*
 * Tests saving a window's placement into the "frmMain" section of a TSettingsStore and restoring
 * it onto another widget. init gives each test its own ini file in the temporary folder (p1.ini,
 * p2.ini, …), so no test sees values saved by another. A placement is written either by
 * saveWindowPlacement from a shown window, or directly through TWindowPlacement::write or raw
 * keys. It is then read back with restoreWindowPlacement, whose result says whether a saved
 * placement was found.
 */
#include "TestEnvironment.h"

#include "controls/TWindowPlacement.h"
#include "core/TSettingsStore.h"

#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

namespace {

const QString section = QStringLiteral("frmMain");

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TSettingsStore> m_settings;
    // Incremented before it is used, so the first test writes p1.ini.
    int m_fileNumber = 0;

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TSettingsStore>(m_folder.filePath(QStringLiteral("p%1.ini").arg(++m_fileNumber)));
    }

    void normalWindowComesBackWhereItWas()
    {
        QWidget window;
        window.setGeometry(100, 120, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The geometry is taken after the window is exposed, because the window system may adjust
        // the requested rectangle.
        const QRect placed = window.geometry();
        saveWindowPlacement(*m_settings, section, window);

        QWidget restored;
        QVERIFY(restoreWindowPlacement(*m_settings, section, restored));
        restored.show();
        QVERIFY(QTest::qWaitForWindowExposed(&restored));
        QCOMPARE(restored.geometry(), placed);
        QVERIFY(!restored.isMaximized());
    }

    void maximizedWindowComesBackMaximizedWithItsNormalSize()
    {
        QWidget window;
        window.setGeometry(50, 60, 320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        saveWindowPlacement(*m_settings, section, window);
        // The maximized state is stored under the key Maximized as the text TRUE.
        QCOMPARE(m_settings->readString(section, QStringLiteral("Maximized"), QString()), QStringLiteral("TRUE"));

        QWidget restored;
        QVERIFY(restoreWindowPlacement(*m_settings, section, restored));
        QVERIFY(restored.windowState().testFlag(Qt::WindowMaximized));
        // The saved normal geometry keeps the size from before maximizing, 320x200, not the
        // maximized size.
        QCOMPARE(TWindowPlacement::read(*m_settings, section)->normalGeometry.size(), QSize(320, 200));
    }

    void withoutSavedPlacementTheWindowIsLeftAlone()
    {
        QWidget window;
        window.setGeometry(10, 20, 300, 200);
        // With nothing saved, restore returns false and the window keeps its geometry.
        QVERIFY(!restoreWindowPlacement(*m_settings, section, window));
        QCOMPARE(window.geometry(), QRect(10, 20, 300, 200));
    }

    void placementOffEveryScreenIsMovedOnOne()
    {
        // A rectangle at -20000,-20000 lies outside every screen, so restore must move it onto the
        // primary screen's available area while keeping its 400x300 size.
        TWindowPlacement{QRect(-20000, -20000, 400, 300), false}.write(*m_settings, section);
        QWidget window;
        QVERIFY(restoreWindowPlacement(*m_settings, section, window));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(window.geometry()));
        QCOMPARE(window.size(), QSize(400, 300));
    }

    void unreadableGeometryKeepsTheWindowsOwn()
    {
        // Only Left is unreadable. Restore still returns true because a placement exists, but the
        // window keeps its own geometry.
        m_settings->writeString(section, QStringLiteral("Left"), QStringLiteral("left"));
        m_settings->writeInteger(section, QStringLiteral("Top"), 5);
        m_settings->writeInteger(section, QStringLiteral("Width"), 500);
        m_settings->writeInteger(section, QStringLiteral("Height"), 400);
        m_settings->writeBoolean(section, QStringLiteral("Maximized"), false);
        QWidget window;
        window.setGeometry(10, 20, 300, 200);
        QVERIFY(restoreWindowPlacement(*m_settings, section, window));
        QCOMPARE(window.geometry(), QRect(10, 20, 300, 200));
    }
};

TESSALY_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
