#!/usr/bin/env bash
# The format check on two small files: one as .clang-format makes it passes, one that is not fails and is named.
set -u
checker=$1
files=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

out=$("$checker" "$files/formatted.cpp" 2>&1)
[ $? -eq 0 ] || fail "a formatted file was refused: $out"

out=$("$checker" "$files/formatted.cpp" "$files/misformatted.cpp" 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "a misformatted file gave exit code $rc, not 1: $out"
grep -q '^tests/data/check_format/misformatted.cpp: not formatted as .clang-format says' <<<"$out" ||
  fail "the misformatted file is not named: $out"
grep -q 'formatted.cpp: not formatted' <<<"$(grep -v misformatted <<<"$out")" && fail "the formatted file was named: $out"

[ $failed -eq 0 ] && echo "check-format: fixture files as expected"
exit $failed
