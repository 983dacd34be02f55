#!/usr/bin/env bash
# The shipped program under Wine: marvessa.exe loads data\app.dll, whose window shows the sign-in page; the test
# build's grab hook draws the window into a PNG a few seconds after its first frame and closes it.
#   sign_in_page.sh <wine.sh> <prefix> <shipped folder> <png to write>
set -uo pipefail
wine_sh="$1" prefix="$2" shipped="$3" png="$4"
mkdir -p "$(dirname "$png")"
rm -f "$png"
# Everything the application may reach is loopback: the backend defaults of the build, and the cloud services'
# emulator addresses pointed at a port where nothing listens (nobody is signed in, so nothing is asked).
unset QT_QPA_PLATFORM
export FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:9 FIRESTORE_EMULATOR_HOST=127.0.0.1:9
export POS_TEST_GRAB_FILE="Z:$png" POS_TEST_GRAB_AFTER_MS="${POS_TEST_GRAB_AFTER_MS:-6000}"
"$wine_sh" run "$prefix" "$shipped/marvessa.exe"
status=$?
[ "$status" = 77 ] && exit 77
if [ "$status" != 0 ]; then
  echo "FAILED: marvessa.exe exited with $status" >&2
  exit 1
fi
[ -s "$png" ] || { echo "FAILED: the window was not grabbed to $png" >&2; exit 1; }
python3 "$(dirname "$0")/compare_shot.py" "$png" "${POS_LINUX_SIGN_IN_SHOT:-}"
