#pragma once

#include <QString>

#include <array>

namespace platform {

// The program's version, four numbers set by the build (major, minor, release, build).
std::array<int, 4> programVersionNumbers();

// The four numbers joined by dots, e.g. "1.0.0.0".
QString programVersionText();

} // namespace platform
