#!/usr/bin/env bash
# scripts/run started twice: the program it starts must be left to open the
# file its settings name (the user's own file after the first day), so the
# script passes no sample file of its own; a file given to the script is
# passed on unchanged.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/bin" "$work/data"
echo sample >"$work/build/bin/sample.qrd"
# A stand-in for the program that records the arguments of each start.
cat >"$work/build/bin/divez" <<STUB
#!/bin/sh
printf '%s\n' "\$#:\$*" >>"$work/starts"
STUB
chmod +x "$work/build/bin/divez"
export DIVEZ_RUN_NO_BUILD=1 BUILD_DIR="$work/build" DIVEZ_USER_DIR="$work/data"
fail() { echo "FAIL: $*"; cat "$work/starts"; exit 1; }

"$repo/scripts/run"
"$repo/scripts/run"
"$repo/scripts/run" "$work/cafe.qrd"
[ "$(sed -n 1p "$work/starts")" = "0:" ] || fail "first start was given a file"
[ "$(sed -n 2p "$work/starts")" = "0:" ] || fail "second start was given a file"
[ "$(sed -n 3p "$work/starts")" = "1:$work/cafe.qrd" ] || fail "a named file was not passed on"
[ -f "$work/data/sample.qrd" ] || fail "the sample copy was not made"
echo ok
