/*
 * Maps help context numbers to HTML files in the help folder, falls back to the contents page when
 * a topic's file is missing, and hands the chosen file to the desktop. contextOf walks up the
 * parent widgets to find the nearest context, and openPage reports in a message box when the
 * desktop cannot open the page.
 */
#include "controls/THelpRouter.h"

#include "controls/TfrmMessageBox.h"
#include "core/Translation.h"
#include "desktop/DesktopOpen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

QString pageFile(const QString& name)
{
    return QDir(THelpRouter::helpFolder()).filePath(name);
}

} // namespace

QString THelpRouter::helpFolder()
{
    return helpFolderOf(QCoreApplication::applicationDirPath());
}

QString THelpRouter::helpFolderOf(const QString& programFolder)
{
    // cleanPath removes any "." or ".." segments and doubled separators the joined path holds.
    return QDir::cleanPath(programFolder + QStringLiteral("/" TESSALY_DATA_FROM_PROGRAM "/tessaly/help"));
}

QString THelpRouter::pageFor(int context)
{
    const QString topic = pageFile(QString::number(context) + QStringLiteral(".html"));
    // Context 42 gives "42.html" when that file exists, else "index.html", whose existence is not
    // checked.
    return QFileInfo::exists(topic) ? topic : pageFile(QStringLiteral("index.html"));
}

int THelpRouter::contextOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const int context = widget->property(ContextProperty).toInt();
        // Zero counts as unset, so a widget with context 0 passes the search to its parent; a
        // missing or non-numeric property also reads as 0.
        if (context != 0)
            return context;
    }
    return 0;
}

void THelpRouter::showContents()
{
    openPage(pageFile(QStringLiteral("index.html")));
}

void THelpRouter::showTopic(int context)
{
    openPage(pageFor(context));
}

void THelpRouter::openPage(const QString& target)
{
    if (desktop::openWithDesktop(target))
        return;
    // The message shows a local file as a native path and anything else as its address.
    const QUrl url = desktop::documentUrl(target);
    ShowError(tr_("The page could not be opened."),
              tr_("No program of the desktop opens this page. Open it by hand:") + u'\n'
                  + (url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString()));
}
