#!/usr/bin/env bash
# Configures and builds Tessaly into build/ (or $TESSALY_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSALY_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
# $TESSALY_CMAKE_OPTIONS: more options for the configuration (scripts/test.sh --sanitize).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TESSALY_CMAKE_OPTIONS:-} >/dev/null
# Moc bookkeeping can miss a header added since the last build; a rescan is cheap.
find "$build" -path '*_autogen/timestamp' -delete
cmake --build "$build" --parallel "$(nproc)"
