#include "controls/TfrmMessageBox.h"
#include "core/SharedRoutines.h"
#include "core/TdmCommon.h"
#include "core/Translation.h"
#include "search/TfrmFind.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmSplash.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    bindTranslationDomain();

    auto splash = std::make_unique<TfrmSplash>();
    splash->HideCloseButton();
    splash->show();
    QApplication::processEvents();

    auto mainWindow = std::make_unique<TfrmMain>();
    TdmCommon common;
    // The shared find dialog and message box: the first of each that is created, owned by
    // the main window and reached through their shared() accessors.
    new TfrmFind(mainWindow.get());
    new TfrmMessageBox(mainWindow.get());
    auto* aboutBox = new TfrmSplash(mainWindow.get());
    mainWindow->setAboutBox(aboutBox);
    mainWindow->setInitialDatabaseFile(databaseFileArgument(QCoreApplication::arguments()));

    splash.reset();
    mainWindow->ShowWithPlacement();
    const int status = QApplication::exec();
    // The windows go before the shared data module they use.
    mainWindow.reset();
    return status;
}
