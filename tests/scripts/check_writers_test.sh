#!/usr/bin/env bash
# scripts/check_writers on its fixtures (tests/scripts/writers/): every line
# marked "writes: KIND[, KIND]" is found as each kind named, and no other
# line is found at all (comments, strings, reads, a buffer in memory, a
# reference handed on, a function that only shares a name).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/writers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$fixtures" && awk -F'// writes: ' 'NF > 1 {
    n = split($2, kinds, ", ")
    for (i = 1; i <= n; i++) print FILENAME ":" FNR ": " kinds[i]
}' *.cc) | LC_ALL=C sort >"$work/expected"
"$here/../../scripts/check_writers" --report "$fixtures" | LC_ALL=C sort >"$work/found"

[ -s "$work/expected" ] || { echo "FAIL: no marked line in $fixtures"; exit 1; }
if ! diff -u "$work/expected" "$work/found" >"$work/diff"; then
    echo "FAIL: check_writers differs from the fixtures' marks (- marked but not found, + found but not marked):"
    grep '^[-+][^-+]' "$work/diff"
    exit 1
fi
echo "ok: $(wc -l <"$work/expected") writes found as marked"
