/*
 * Sets up what the fuzzing harnesses share: an application object and a scratch folder, made once,
 * kept for the whole process and freed at exit, plus helpers to wrap input bytes and report a
 * broken property.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

std::unique_ptr<QCoreApplication> application;
std::unique_ptr<QTemporaryDir> scratch;

} // namespace

void initialize(int* argc, char*** argv)
{
    std::setlocale(LC_ALL, "");
    application = std::make_unique<QCoreApplication>(*argc, *argv);
    scratch = std::make_unique<QTemporaryDir>();
    // The folder is removed before the application object goes, the reverse of the order they were
    // created in.
    std::atexit([] {
        scratch.reset();
        application.reset();
    });
}

QString scratchPath(const QString& name)
{
    // initialize must have run first, since scratch is null until then.
    return scratch->filePath(name);
}

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void require(bool holds, const char* property, const QString& expected, const QString& found)
{
    if (holds)
        return;
    // Each text is cut to 2000 characters, and abort ends the run so the fuzzer records it as a
    // finding.
    std::fprintf(stderr, "Property broken: %s\n  expected: %s\n  found:    %s\n", property,
                 qPrintable(expected.left(2000)), qPrintable(found.left(2000)));
    std::abort();
}

} // namespace fuzz
