#!/usr/bin/env bash
# The idiom checker on two small trees: one that awaits dialogs only through the helper, lists and checks every page
# key and keeps the screen context by pointer passes; one with a raw await on a dialog's finished signal and one on
# a message box's over two lines, a page key missing from its header's list, a list no test checks, a context kept
# by value as a member, as a local and as a parameter over lines, a coroutine taking it by reference and lambdas
# capturing it by name or by reference, and awaits on the accepted and rejected signals of dialog classes that are
# namespaced or not named "...Dialog" fails, naming each (words in comments and texts are no breach; a capture of
# a pointer made by an init-capture, a capture of a widget named context, and the key store's own await on its job
# are none either); so does an await on the helper's own awaiter outside the helper, and a look-up by class
# (findChild, findChildren, qobject_cast) of a class of ours, a final or a nested one, that declares no Q_OBJECT, and
# Qt's logging macro in a file with coroutines (a file without them may use it, and words in comments are none).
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
grep -q "screen/beta/beta.cpp:16: awaits a dialog's finished signal; use openDialogAndWait" <<<"$out" ||
  fail "the raw await on a message box, over two lines, is not named: $out"
grep -q "route/pages/alpha_pages.h: the page key alphaView is missing from the header's list" <<<"$out" ||
  fail "the unlisted key is not named: $out"
grep -q "route/pages/gamma_pages.h: the list gammaPageKeys is not checked by" <<<"$out" ||
  fail "the unchecked list is not named: $out"
grep -q "screen/beta/beta.h:7: takes or keeps a copy of the screen context (m_context)" <<<"$out" ||
  fail "the member copy of the context is not named: $out"
grep -q "screen/beta/beta.cpp:9: takes or keeps a copy of the screen context (shared)" <<<"$out" ||
  fail "the local copy of the context is not named: $out"
grep -q "screen/beta/beta.cpp:22: takes or keeps a copy of the screen context (services)" <<<"$out" ||
  fail "the parameter taken by value, over lines, is not named: $out"
grep -q "screen/beta/beta.cpp:10: a lambda captures the screen context as \[shared\]" <<<"$out" ||
  fail "the capture of a context copy is not named: $out"
grep -q "screen/delta/delta.cpp:1: the coroutine pickOver takes the screen context by reference" <<<"$out" ||
  fail "the coroutine taking the context by reference, over lines, is not named: $out"
grep -q "screen/delta/delta.cpp:9: a lambda captures the screen context as \[context\]" <<<"$out" ||
  fail "the lambda copying a context reference is not named: $out"
grep -q "screen/delta/delta.cpp:10: a lambda captures the screen context as \[&context\]" <<<"$out" ||
  fail "the lambda keeping a reference to the context is not named: $out"
grep -q "screen/beta/beta.cpp:31: awaits a dialog's accepted signal; use openDialogAndWait" <<<"$out" ||
  fail "the await on a namespaced, misspelt dialog class's accepted signal is not named: $out"
grep -q "screen/beta/beta.cpp:33: awaits a dialog's rejected signal; use openDialogAndWait" <<<"$out" ||
  fail "the await on the rejected signal of a dialog not named Dialog, over lines, is not named: $out"
grep -q "screen/delta/delta.cpp:16: awaits a dialog's finished signal; use openDialogAndWait" <<<"$out" ||
  fail "the key-store job's await outside the key store is not named: $out"
grep -q "screen/delta/delta.cpp:21: awaits a dialog with DialogClosed; use openDialogAndWait" <<<"$out" ||
  fail "the await on the helper's own awaiter is not named: $out"
grep -q "screen/epsilon/epsilon.cpp:3: findChild<PlainTile \*> on a class without Q_OBJECT" <<<"$out" ||
  fail "the look-up of a class without Q_OBJECT is not named: $out"
grep -q "screen/epsilon/epsilon.cpp:5: findChildren<PlainTile \*> on a class without Q_OBJECT" <<<"$out" ||
  fail "the look-up of a const, namespaced class without Q_OBJECT is not named: $out"
grep -q "screen/epsilon/epsilon.cpp:6: qobject_cast<Part \*> on a class without Q_OBJECT" <<<"$out" ||
  fail "the cast to a nested class without Q_OBJECT inside one with it is not named: $out"
grep -q "screen/epsilon/epsilon.cpp:8: findChild<SealedTile \*> on a class without Q_OBJECT" <<<"$out" ||
  fail "the look-up of a final class without Q_OBJECT is not named: $out"
grep -q "screen/zeta/zeta.cpp:4: qCWarning in a file with coroutines; log with posWarning (util/logging.h)" <<<"$out" ||
  fail "Qt's logging macro in a file with coroutines is not named: $out"
[ "$(grep -c -v '^check-idioms:' <<<"$out")" -eq 20 ] || fail "the bad tree should have exactly twenty breaches: $out"

[ $failed -eq 0 ] && echo "check-idioms: fixture trees as expected"
exit $failed
