#!/usr/bin/env bash
# The clang-tidy check on small files, in a throw-away copy of the tree's layout (the check takes the folder above
# its own as the project): a file whose only errors are those clang 14 gives on valid C++20 passes, even past
# clang's 20-error limit, and so does a compiler warning in a unit compiled with -Werror (as CI's build is); the
# same errors followed by a real fault (in a template, which clang instantiates only when it goes on past that
# limit) fail, naming the fault's file, line and check.
set -u
checker=$1
config=$2
files=$3
tidy=${POS_CLANG_TIDY:-clang-tidy-14}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/tools" "$root/app" "$root/build"
cp "$checker" "$root/tools/check-tidy"
cp "$config" "$root/.clang-tidy"
cp "$files"/*.cpp "$root/app/"
printf '[%s,\n%s]\n' \
  "{\"directory\": \"$root/build\", \"file\": \"$root/app/gaps_only.cpp\", \"command\": \"c++ -std=c++20 -Wall -Werror -c $root/app/gaps_only.cpp\"}" \
  "{\"directory\": \"$root/build\", \"file\": \"$root/app/gaps_then_fault.cpp\", \"command\": \"c++ -std=c++20 -c $root/app/gaps_then_fault.cpp\"}" \
  >"$root/build/compile_commands.json"
cd "$root" || exit 1

out=$(POS_CLANG_TIDY=$tidy python3 tools/check-tidy --build build app/gaps_only.cpp 2>&1)
[ $? -eq 0 ] || fail "a file with only clang 14's C++20 errors was refused: $out"

out=$(POS_CLANG_TIDY=$tidy python3 tools/check-tidy --build build app/gaps_then_fault.cpp 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "the fault after the errors gave exit code $rc, not 1: $out"
grep -q '^app/gaps_then_fault.cpp:96:.*\[bugprone-suspicious-string-compare\]' <<<"$out" ||
  fail "the fault after the errors is not named with its file, line and check: $out"

[ $failed -eq 0 ] && echo "check-tidy: fixture files as expected"
exit $failed
