#!/usr/bin/env bash
# The layer checker on two small trees laid out like app/: one whose includes all point down passes; one with a
# wrong-way include (a helper including a record), a module including another module's header and a file in a folder
# of no layer fails, naming each file (and line).
set -u
checker=$1
trees=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

out=$("$checker" --root "$trees/good" 2>&1)
[ $? -eq 0 ] || fail "the good tree was refused: $out"

out=$("$checker" --root "$trees/bad" 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "the bad tree gave exit code $rc, not 1: $out"
grep -q 'bad/util/text.h:3: includes "model/record.h": a header of layer model, which is not beneath layer util' \
  <<<"$out" || fail "the wrong-way include is not named with its file and line: $out"
grep -q 'bad/screen/beta/beta_screen.cpp:2: includes "screen/alpha/alpha_screen.h": a header of another module (alpha) from module beta' \
  <<<"$out" || fail "the include of another module is not named with its file and line: $out"
grep -q 'bad/service/helper.cpp: in no layer' <<<"$out" || fail "a file of a folder in no layer passed unchecked: $out"
[ "$(grep -c ': includes ' <<<"$out")" -eq 2 ] || fail "the bad tree should have exactly two wrong-way includes: $out"

out=$("$checker" --root "$trees/good" --graph 2>&1)
grep -q 'feature:beta .*screen/beta/' <<<"$out" || fail "the graph does not list the module beta: $out"
grep -q 'shell .*-> .*feature:alpha 1, feature:beta 1' <<<"$out" || fail "the graph does not show the shell's includes: $out"

[ $failed -eq 0 ] && echo "check-layers: fixture trees as expected"
exit $failed
