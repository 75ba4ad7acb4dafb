// A second program writing into a query history, for the test of two running copies:
// history_writer <file> <runs> <tag> writes the runs one transaction each.
#include "history/THistoryWriter.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const int runs = arguments.at(2).toInt();
    THistoryWriter writer(arguments.at(1), qint64(64) * 1024 * 1024);
    for (int run = 0; run < runs; ++run) {
        THistoryEntry entry;
        entry.text = QStringLiteral("SELECT %1 AS run_%2").arg(run).arg(arguments.at(3));
        entry.databaseFile = arguments.at(3) + QStringLiteral(".sdf");
        entry.startedAt = QDateTime::currentDateTime();
        writer.record(entry);
        writer.flush();
    }
    return 0;
}
