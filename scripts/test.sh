#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# --sanitize: builds everything, the engine included, with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (or $TESSALY_SANITIZE_BUILD_DIR) and runs
# every test there; any finding fails its test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  build="${TESSALY_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
  TESSALY_BUILD_DIR="$build" TESSALY_CMAKE_OPTIONS="-DTESSALY_SANITIZE=ON" "$root/scripts/build.sh"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
else
  build="${TESSALY_BUILD_DIR:-$root/build}"
  "$root/scripts/build.sh"
fi
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
