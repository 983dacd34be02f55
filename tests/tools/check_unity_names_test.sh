#!/usr/bin/env bash
# The unity name checker on small files: two files that share no file-local function name pass (a member function,
# a public function, a lambda, a logging category and a commented-out helper of the same names are no clash); a file
# whose anonymous-namespace and static helpers take the names of another file's fails, naming each name with both
# files and lines.
set -u
checker=$1
files=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

out=$("$checker" --target apart "$files/labels.cpp" "$files/receipts.cpp" 2>&1)
[ $? -eq 0 ] || fail "files without a shared helper name were refused: $out"

out=$("$checker" --target clash "$files/labels.cpp" "$files/receipts.cpp" "$files/tickets.cpp" 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "the clashing files gave exit code $rc, not 1: $out"
grep -q 'clash: the file-local function label is defined in 2 files .*check_unity_names/labels.cpp:8, .*check_unity_names/tickets.cpp:4' \
  <<<"$out" || fail "the anonymous-namespace clash is not named with both files and lines: $out"
grep -q 'clash: the file-local function rounded is defined in 2 files .*labels.cpp:19, .*tickets.cpp:11' \
  <<<"$out" || fail "the static clash is not named with both files and lines: $out"
[ "$(grep -c 'the file-local function' <<<"$out")" -eq 2 ] || fail "exactly two clashes expected: $out"

[ $failed -eq 0 ] && echo "check-unity-names: fixture files as expected"
exit $failed
