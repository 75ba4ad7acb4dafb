#pragma once

#include <QString>

#include <sys/types.h>

// For its lifetime, files are created readable by everyone unless their creator asks for
// less (umask 022, the usual one), so that a test sees the mode a program gives its files.
class CreationMode
{
public:
    CreationMode();
    ~CreationMode();
    CreationMode(const CreationMode&) = delete;
    CreationMode& operator=(const CreationMode&) = delete;

    // Neither the group nor others may read or write the file.
    static bool isUserOnly(const QString& fileName);

private:
    mode_t m_previous;
};
