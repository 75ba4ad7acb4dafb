#pragma once

#include <QString>

namespace platform {

// The folder that holds the settings file and the trace file:
// $XDG_CONFIG_HOME/Orvane/Tessaly/ (~/.config/Orvane/Tessaly/ when the variable is unset
// or not an absolute path). Formed and created, with missing parents, on the first call;
// the same path, ending in "/", is returned for the rest of the run.
QString programFolder();

// The folder for files the program can lose, such as downloaded updates:
// $XDG_CACHE_HOME/Orvane/Tessaly/ (~/.cache/Orvane/Tessaly/ when the variable is unset or
// not an absolute path), ending in "/". Formed from the current environment; not created.
QString cacheFolder();

// Forms the folder from the current environment and creates it, without remembering it.
QString locateProgramFolder();

} // namespace platform
