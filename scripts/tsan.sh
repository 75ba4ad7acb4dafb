#!/usr/bin/env bash
# Builds the tests of the threads' hand-over with ThreadSanitizer into build-tsan/ (or
# $TESSALY_TSAN_BUILD_DIR) and runs them headless: the script execution thread, the
# stores that rows arrive in, and the sorting of the result grid on a worker.
# Any data race fails the run. Arguments are passed on to ctest (e.g. -V).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSALY_TSAN_BUILD_DIR:-$root/build-tsan}"
tests=(tst_executesql tst_resultsetstore tst_gridbinding tst_querydetails tst_commandlinerunner)
"$root/scripts/install-deps.sh"
# The engine's source package is checked by its hash; a copy from the default build
# spares a second download.
if [[ -d "$root/build/engine" && ! -d "$build/engine" ]]; then
    mkdir -p "$build/engine"
    cp "$root/build/engine/"*.tgz "$build/engine/" 2>/dev/null || true
fi
flags="-fsanitize=thread -g -O1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
find "$build" -path '*_autogen/timestamp' -delete
cmake --build "$build" --parallel "$(nproc)" --target "${tests[@]}"
cd "$build"
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp ${TSAN_OPTIONS:-}" \
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R "$pattern" "$@"
