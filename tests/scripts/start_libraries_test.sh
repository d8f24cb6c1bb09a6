#!/bin/sh
# The programs name none of the libraries only some features use (they are
# loaded on their first call), so a start does not load them and the
# libraries they bring. Arguments: the programs.
set -eu
for program in "$@"; do
    needed=$(readelf -d "$program")
    if printf '%s\n' "$needed" | grep -E 'NEEDED.*\[(libcurl|libpq|libcups|libxlsxwriter|libsodium)\.'; then
        echo "$program loads a feature's library at its start" >&2
        exit 1
    fi
    printf '%s\n' "$needed" | grep -q 'NEEDED.*libQt6Core' || { echo "$program: no dynamic section read" >&2; exit 1; }
done
echo "no feature library loaded at the start"
