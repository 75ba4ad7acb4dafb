#include "controls/TfrmMessageBox.h"
#include "core/SharedRoutines.h"
#include "core/TdmCommon.h"
#include "core/Translation.h"
#include "search/TfrmFind.h"
#include "shell/CommandLineHelp.h"
#include "shell/ProgramIcon.h"
#include "shell/TInstanceChannel.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmSplash.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // --help and --version answer on the terminal, without a display.
    std::setlocale(LC_ALL, "");
    bindTranslationDomain();
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    if (const QString help = CommandLineHelp::textFor(arguments); !help.isEmpty()) {
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setDesktopFileName(QLatin1String(ProgramIcon::name));
    QApplication::setWindowIcon(ProgramIcon::icon());

    // A database file opened while Tessaly runs goes to the running copy.
    const QString databaseFile = databaseFileArgument(QCoreApplication::arguments());
    TInstanceChannel channel(TInstanceChannel::defaultServerName());
    if (!databaseFile.isEmpty() && channel.handOver(databaseFile))
        return 0;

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
    mainWindow->setInitialDatabaseFile(databaseFile);
    channel.listen();
    QObject::connect(&channel, &TInstanceChannel::fileReceived, mainWindow.get(), &TfrmMain::OfferDatabaseFile);

    splash.reset();
    mainWindow->ShowWithPlacement();
    const int status = QApplication::exec();
    // The windows go before the shared data module they use.
    mainWindow.reset();
    return status;
}
