#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>

// What every figure of tessaly-bench is measured against, made once by main():
// the fixture database and the figures of the bare engine over it.
//
// Output contract: a figure is one line "<name> <ratio>" (two decimals);
// everything else the program prints is a line starting with "# ".
struct BenchContext
{
    // The fixture database: an unencrypted file holding table t with
    // rowCount rows of (id INTEGER PRIMARY KEY, name nvarchar(40), quantity int,
    // price money, ratio float, stamp datetime, flag bit, note ntext).
    QString databasePath;
    // The query every figure reads.
    QString query;
    int rowCount = 0;
    // Best of three bare sqlite3_step loops that read every column of query,
    // in wall-clock seconds (QElapsedTimer)...
    double baselineSeconds = 0;
    // ...and in CPU seconds of the process (cpuSeconds()), the steadier
    // measure when other programs share the machine. A ratio divides times of
    // the same clock.
    double baselineCpuSeconds = 0;
    // The bytes of every value of query as the engine hands them out: 8 per
    // integer or real, the UTF-8 length of a text, the length of a blob, 0 for
    // a null.
    std::size_t rawValueBytes = 0;
    // The figures asked for on the command line; empty for all of them.
    QStringList figures;

    bool wants(const char* figure) const { return figures.isEmpty() || figures.contains(QLatin1String(figure)); }
    bool wantsAny(const QStringList& names) const
    {
        return std::any_of(names.cbegin(), names.cend(), [this](const QString& name) {
            return figures.isEmpty() || figures.contains(name);
        });
    }

    // CPU seconds used by the process so far; only differences matter.
    static double cpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    // Prints one figure line.
    void report(const char* name, double ratio) const
    {
        std::printf("%s %.2f\n", name, ratio);
        std::fflush(stdout);
    }
    // Prints one "# " line of context.
    void note(const QString& text) const
    {
        std::printf("# %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    }
};
