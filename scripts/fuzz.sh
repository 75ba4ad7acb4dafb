#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang into build-fuzz/ (or
# $TESSALY_FUZZ_BUILD_DIR) and runs each for the given number of seconds, at low priority.
# Seeds come from samples/, the SQL in the tests and tests/fuzz/seeds/. What a run finds is
# kept: the grown corpus in <build>/corpus/<harness>/, and every input that crashed, broke a
# property or ran out of time in fuzz-findings/<harness>/ (replay one with
# <build>/tests/fuzz/<harness> <file>).
# Usage: scripts/fuzz.sh [seconds per harness, default 60] [harness...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSALY_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
harnesses=("$@")
((${#harnesses[@]})) || harnesses=(fuzz_dialect fuzz_scriptfile fuzz_history fuzz_settings fuzz_recovery)
command -v clang++ >/dev/null || { echo "fuzz.sh needs clang (apt-get install clang)" >&2; exit 1; }

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALY_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${harnesses[@]}"

# Every string literal of the tests that starts like a statement, one file each.
test_statements() {
  local folder="$1" n=0
  grep -rhoE '"(SELECT|INSERT|UPDATE|DELETE|CREATE|ALTER|DROP|WITH|EXEC|SET|BEGIN|sp_rename)[^"]*"' \
    "$root/tests" --include='*.cpp' | while IFS= read -r literal; do
    n=$((n + 1))
    printf '%b' "${literal:1:${#literal}-2}" >"$folder/test-$n.sql"
  done
}

# samples/ as they are, and in each form a script file may take.
script_files() {
  local folder="$1" sample name
  for sample in "$root"/samples/*.sql; do
    name="$(basename "$sample" .sql)"
    cp "$sample" "$folder/$name.sql"
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$sample"; } >"$folder/$name-utf16le.sql"
    { printf '\xfe\xff'; iconv -f UTF-8 -t UTF-16BE "$sample"; } >"$folder/$name-utf16be.sql"
    { printf '\xef\xbb\xbf'; cat "$sample"; } >"$folder/$name-utf8mark.sql"
  done
}

seed() {
  local harness="$1" folder="$build/seeds/$1"
  rm -rf "$folder"
  mkdir -p "$folder"
  case "$harness" in
    fuzz_dialect) cp "$root"/samples/*.sql "$root"/tests/fuzz/seeds/fuzz_dialect/*.sql "$folder/"; test_statements "$folder" ;;
    fuzz_scriptfile) script_files "$folder" ;;
    *) cp "$root/tests/fuzz/seeds/$harness"/* "$folder/" ;;
  esac
}

for harness in "${harnesses[@]}"; do
  seed "$harness"
  corpus="$build/corpus/$harness"
  findings="$root/fuzz-findings/$harness"
  work="$build/work/$harness"
  mkdir -p "$corpus" "$findings" "$work"
  echo "== $harness: $seconds s"
  # Scratch files (a database per input) go to memory where it can hold them.
  scratch="$(test -d /dev/shm && echo /dev/shm || echo "${TMPDIR:-/tmp}")"
  (cd "$work" && TMPDIR="$scratch" LANG=C.UTF-8 LC_ALL=C.UTF-8 nice -n 10 "$build/tests/fuzz/$harness" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -artifact_prefix="$findings/" "$corpus" "$build/seeds/$harness") >"$build/$harness.log" 2>&1 || true
  grep -E '^#[0-9]+' "$build/$harness.log" | tail -n 1 || true
  echo "   findings: $(find "$findings" -type f | wc -l) in $findings"
done
