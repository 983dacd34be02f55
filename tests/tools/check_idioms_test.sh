#!/usr/bin/env bash
# The idiom checker on two small trees: one that awaits dialogs only through the helper and lists and checks every
# page key passes; one with a raw await on a dialog's finished signal, a page key missing from its header's list and
# a list no test checks fails, naming each.
set -u
checker=$1
trees=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

out=$("$checker" --root "$trees/good/app" --tests "$trees/good/tests" 2>&1)
[ $? -eq 0 ] || fail "the good tree was refused: $out"

out=$("$checker" --root "$trees/bad/app" --tests "$trees/bad/tests" 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "the bad tree gave exit code $rc, not 1: $out"
grep -q "screen/beta/beta.cpp:4: awaits a dialog's finished signal; use openDialogAndWait" <<<"$out" ||
  fail "the raw await is not named with its file and line: $out"
grep -q "route/pages/alpha_pages.h: the page key alphaView is missing from the header's list" <<<"$out" ||
  fail "the unlisted key is not named: $out"
grep -q "route/pages/gamma_pages.h: the list gammaPageKeys is not checked by" <<<"$out" ||
  fail "the unchecked list is not named: $out"
[ "$(grep -c -v '^check-idioms:' <<<"$out")" -eq 3 ] || fail "the bad tree should have exactly three breaches: $out"

[ $failed -eq 0 ] && echo "check-idioms: fixture trees as expected"
exit $failed
