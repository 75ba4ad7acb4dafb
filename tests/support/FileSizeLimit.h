#pragma once

#include <sys/resource.h>

#include <csignal>

// Limits the size of the files the test process writes while it lives (RLIMIT_FSIZE), with
// SIGXFSZ ignored: a write past the limit then writes what fits and fails as a full disk
// does, part of a block taken and the rest refused with an error in errno (EFBIG).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    struct sigaction m_previousAction{};
};
