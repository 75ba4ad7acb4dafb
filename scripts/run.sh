#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo database once, and starts Tessaly on it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSALY_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
demo="$build/demo.sdf"
if [ -x "$build/src/tessaly-cli" ] && [ ! -f "$demo" ]; then
  "$build/src/tessaly-cli" --create "$demo" "$root/samples/demo.sql" >/dev/null
fi
args=()
[ -f "$demo" ] && args+=("$demo")
exec "$build/src/tessaly" "${args[@]}" "$@"
