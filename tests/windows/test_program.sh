#!/usr/bin/env bash
# The shipped folder and the test build's program. The shipped data\app.dll must not hold the test hooks (a window
# grab to a file, and a driver DLL loaded from a path, both named by the environment): a store's PC runs no code a
# variable points at. The Wine tests that need the hooks run a copy of the shipped folder (hard links where the disk
# allows) with the test build's app.dll in place of the shipped one.
#   test_program.sh <shipped folder> <the test build's app.dll> <test folder>
set -uo pipefail
shipped="$1" hooked="$2" folder="$3"
hooks=(POS_TEST_DRIVER POS_TEST_GRAB_FILE pos_test_drive)

holds_hook() { grep -qaF -e "${hooks[0]}" -e "${hooks[1]}" -e "${hooks[2]}" "$1"; }

[ -f "$shipped/data/app.dll" ] || { echo "FAILED: no $shipped/data/app.dll: the install did not run" >&2; exit 1; }
if holds_hook "$shipped/data/app.dll"; then
  echo "FAILED: the shipped $shipped/data/app.dll holds the test hooks (${hooks[*]})" >&2
  exit 1
fi
# The names looked for are the hooks' own: the test build's library holds them, so their absence above means something.
holds_hook "$hooked" || { echo "FAILED: the test build's $hooked holds none of ${hooks[*]}" >&2; exit 1; }

rm -rf "$folder"
cp -al "$shipped" "$folder" 2>/dev/null || { rm -rf "$folder" && cp -a "$shipped" "$folder"; } || exit 1
# A new file, not a write through the hard link into the shipped one.
rm -f "$folder/data/app.dll"
cp "$hooked" "$folder/data/app.dll" || exit 1
echo "The shipped app.dll holds no test hooks; the test program is in $folder"
