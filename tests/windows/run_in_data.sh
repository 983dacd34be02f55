#!/usr/bin/env bash
# Runs a Windows test program from a copy of the shipped folder, in its data\ (beside app.dll and the libraries it
# loads), under Wine.
#   run_in_data.sh <wine.sh> <prefix> <program folder> <program.exe> [arguments]
set -euo pipefail
wine_sh="$1" prefix="$2" shipped="$3" program="$4"
shift 4
copy="$shipped/data/$(basename "$program")"
cp "$program" "$copy"
# The shipped folder keeps only what ships.
trap 'rm -f "$copy"' EXIT
"$wine_sh" run "$prefix" "$copy" "$@"
