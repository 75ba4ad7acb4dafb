#pragma once

#include <QString>

class QWidget;

// Opens the program's HTML help pages with the desktop's browser. Each window names its
// topic by a context number, kept in the widget property "helpContext"; the pages are
// "<context>.html" in the help folder, the contents page "index.html".
class THelpRouter
{
public:
    static constexpr const char* ContextProperty = "helpContext";

    // The help folder of the running program: helpFolderOf its own folder.
    static QString helpFolder();
    // "<datadir>/tessaly/help" seen from a program in <bindir>; the build tree stages
    // the pages in the same place relative to its programs.
    static QString helpFolderOf(const QString& programFolder);
    static QString pageFor(int context);
    // The context of a widget: its own, or the nearest parent's; 0 when none has one.
    static int contextOf(const QWidget* widget);

    static void showContents();
    static void showTopic(int context);
    // Hands a page (a file or an address) to the desktop; when no program takes it, says
    // so in the message box, with the page's path, so that the user can open it by hand.
    static void openPage(const QString& target);
};
