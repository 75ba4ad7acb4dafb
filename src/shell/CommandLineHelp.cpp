/*
 * Scans the arguments in order and answers the first --help, -h or --version it meets; any other
 * argument is passed over.
 */
#include "shell/CommandLineHelp.h"

#include "core/Translation.h"
#include "platform/ProgramVersion.h"

namespace CommandLineHelp {

QString textFor(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        // Arguments after "--" are not options: `tessaly -- --help` gives an empty text, and the
        // window opens.
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return tr_(R"(Usage: tessaly [-DEBUG] [DATABASE]

Opens the Tessaly window, a desktop query tool for database files in the
SQL Server Compact dialect. With DATABASE, the connect dialog offers that
file; when Tessaly already runs, the running copy takes it instead.

Options:
  -DEBUG, /DEBUG  write a trace of the run to trace.txt in the program's
                  settings folder.
  --help, -h      show this text.
  --version       show the program's name and version.

Scripts run without a window with tessaly-cli (see tessaly-cli --help).
)");
        if (argument == QLatin1String("--version"))
            return QStringLiteral("tessaly %1\n").arg(platform::programVersionText());
    }
    return QString();
}

} // namespace CommandLineHelp
