#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the libFuzzer harnesses share: the application object some Qt classes want, a
// folder of their own for files, and the report of a broken property.
namespace fuzz {

// Makes the application object and the scratch folder once, from LLVMFuzzerInitialize.
void initialize(int* argc, char*** argv);
// A path in the harness's scratch folder, which is removed when the harness ends.
QString scratchPath(const QString& name);
// The input as bytes.
QByteArray bytesOf(const std::uint8_t* data, std::size_t size);
// Ends the run as a finding when a property does not hold, with what was expected and found.
void require(bool holds, const char* property, const QString& expected = {}, const QString& found = {});

} // namespace fuzz
