/*
 * Starts the GUI: builds the main window and the shared common data, hands the database file named
 * on the command line to the window, shows it and runs the event loop.
 */
#include "app/SharedRoutines.h"
#include "app/TdmCommon.h"
#include "app/TfrmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessaly"));

    TfrmMain mainWindow;
    TdmCommon common;
    mainWindow.setInitialDatabaseFile(DatabaseFileArgument(QCoreApplication::arguments()));
    mainWindow.ShowWithPlacement();
    return QApplication::exec();
}
