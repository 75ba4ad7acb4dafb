#pragma once

#include <QString>
#include <QStringList>

// What `tessaly` answers on the command line before any window opens: --help (or -h) prints
// how to call it, --version its name and version; the program then ends.
namespace CommandLineHelp {

// The text to print for the arguments (the program's name left out); empty when the window
// is to open.
QString textFor(const QStringList& arguments);

} // namespace CommandLineHelp
