#!/usr/bin/env bash
# The main road under Wine: the shipped marvessa.exe loads data\app.dll, and the road's driver (loaded into it by the
# test build's hook) walks the real screens against the sandbox and the cloud emulators, all running natively on
# this machine on loopback: the administrator signs in, the till is set up, a staff member logs in with a PIN, a phone
# is scanned and paid, its receipt is printed on the sandbox's loopback printer, and the till is closed. Then the
# sandbox's records, the printer's bytes and the machine id the till was set up with, against Wine's registry.
#
#   main_road.sh <wine.sh> <prefix> <shipped folder> <driver.dll> <the Linux build's sandbox> <state folder>
set -uo pipefail
wine_sh="$1" prefix="$2" shipped="$3" driver="$4" sandbox="$5" state="$6"
here="$(cd "$(dirname "$0")" && pwd)"
tools="$here/../../tools"

if [ ! -x "$sandbox" ]; then
  echo "SKIPPED: no sandbox at $sandbox: the Linux build (cmake --preset default && cmake --build build) makes it" >&2
  exit 77
fi
export POS_EMULATORS_DIR="${POS_EMULATORS_DIR:-$HOME/.cache/pos-emulators}"
firestore_bin=/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator
if [ ! -x "$firestore_bin" ] || [ ! -x "$POS_EMULATORS_DIR/node_modules/.bin/firebase" ]; then
  echo "SKIPPED: the cloud emulators are not installed: tools/install-deps installs them" >&2
  exit 77
fi

rm -rf "$state"
mkdir -p "$state/printer" "$state/shots"
sandbox_pid=""
stop_all() {
  if [ -n "$sandbox_pid" ] && kill -0 "$sandbox_pid" 2>/dev/null; then
    kill -TERM "$sandbox_pid" 2>/dev/null
    wait "$sandbox_pid" 2>/dev/null
  fi
  bash "$tools/emulators/stop_auth.sh" "$state/auth" >/dev/null 2>&1
  bash "$tools/emulators/firestore_emulator.sh" stop "$state/firestore" >/dev/null 2>&1
}
trap stop_all EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

bash "$tools/emulators/firestore_emulator.sh" start "$state/firestore" "$firestore_bin" >"$state/firestore.log" 2>&1 ||
  fail "the document database's emulator did not start (see $state/firestore.log)"
bash "$tools/emulators/start_auth.sh" "$state/auth" >"$state/auth.log" 2>&1 ||
  fail "the sign-in emulator did not start (see $state/auth.log)"
FIRESTORE_EMULATOR_HOST="127.0.0.1:$(cat "$state/firestore/port")"
FIREBASE_AUTH_EMULATOR_HOST="127.0.0.1:$(cat "$state/auth/port")"
export FIRESTORE_EMULATOR_HOST FIREBASE_AUTH_EMULATOR_HOST
export POS_FIREBASE_PROJECT_ID=demo-pos POS_FIREBASE_API_KEY=sandbox POS_FIREBASE_STORAGE_BUCKET=demo-pos.appspot.com

# A fresh sandbox with its printer on a free loopback port, where the seed's terminal prints.
"$sandbox" --reset --db "$state/sandbox.db" --printer-dir "$state/printer" --port-file "$state/sandbox.port" \
  >"$state/sandbox.log" 2>&1 &
sandbox_pid=$!
for _ in $(seq 1 300); do
  [ -s "$state/sandbox.port" ] && break
  kill -0 "$sandbox_pid" 2>/dev/null || fail "the sandbox did not start (see $state/sandbox.log)"
  sleep 0.2
done
[ -s "$state/sandbox.port" ] || fail "the sandbox did not answer within 60 s"
port=$(cat "$state/sandbox.port")
export POS_API_BASE_URL="http://127.0.0.1:$port/api/" POS_DEDICATED_SERVER_URL="http://127.0.0.1:$port/dedicated/"
export POS_STORAGE_BASE_URL="http://127.0.0.1:$port/storage/" POS_CRASH_REPORT_DSN="http://sandbox@127.0.0.1:$port/crash/1"
export POS_UPDATE_FEED_URL=""
credentials=$("$sandbox" --demo-credentials)
export POS_TEST_ADMIN_EMAIL POS_TEST_ADMIN_PASSWORD
read -r POS_TEST_ADMIN_EMAIL POS_TEST_ADMIN_PASSWORD < <(echo "$credentials" | sed -n 's/^Administrator: \(.*\) \/ \(.*\)$/\1 \2/p')
[ -n "$POS_TEST_ADMIN_EMAIL" ] || fail "the sandbox names no administrator: $credentials"

# This PC's machine id, where Windows keeps it; a new one each run, so only a read of this value can match it.
machine_id="{$(python3 -c 'import uuid; print(str(uuid.uuid4()).upper())')}"
WINEPREFIX="$prefix" WINEDEBUG=-all wine reg add 'HKLM\SOFTWARE\Microsoft\SQMClient' /v MachineId /t REG_SZ \
  /d "$machine_id" /f /reg:64 >/dev/null 2>&1 || fail "the machine id cannot be written to Wine's registry"

# The application's preferences and secret store start empty in the prefix's user profile.
unset QT_QPA_PLATFORM
export POS_TEST_DRIVER="Z:$driver" POS_TEST_ROAD_LOG="Z:$state/road.log" POS_TEST_SHOT_DIR="Z:$state/shots"
"$wine_sh" run "$prefix" "$shipped/marvessa.exe" >"$state/program.log" 2>&1
status=$?
[ "$status" = 77 ] && exit 77
echo "--- the road, as the driver walked it:"
cat "$state/road.log" 2>/dev/null
grep -q '^PASSED$' "$state/road.log" 2>/dev/null ||
  { tail -n 30 "$state/program.log" >&2; fail "the road was not walked to its end (program exit $status)"; }
[ "$status" = 0 ] || fail "marvessa.exe exited with $status after the road"

# The backend's side of it.
python3 - "$state/sandbox.db" "$machine_id" <<'EOF' || fail "the sandbox's records"
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
def records(collection):
    return [json.loads(body) for (body,) in db.execute("SELECT body FROM records WHERE collection = ?", (collection,))]
terminal = next(t for t in records("Terminal") if t.get("_id") == "t-demo")
problems = []
if terminal.get("deviceId") != sys.argv[2]:
    problems.append(f"the till was set up with machine id {terminal.get('deviceId')!r}, the registry holds {sys.argv[2]!r}")
if terminal.get("lock") is not True:
    problems.append(f"the till is not closed: lock {terminal.get('lock')!r}")
sales = [i for i in records("Invoice") if i.get("type") == "Sales"]
if len(sales) != 1:
    problems.append(f"{len(sales)} sales invoices stored, one expected")
elif sales[0].get("staff") != "st-alex" or sales[0].get("terminal") != "t-demo":
    problems.append(f"the invoice names staff {sales[0].get('staff')!r} at terminal {sales[0].get('terminal')!r}")
for problem in problems:
    print(problem, file=sys.stderr)
if not problems:
    print(f"The sandbox holds invoice {sales[0].get('number')} of the till set up as {sys.argv[2]}, now closed.")
    with open(sys.argv[1] + ".invoice", "w") as out:
        out.write(str(sales[0].get("number")))
sys.exit(1 if problems else 0)
EOF

documents=("$state"/printer/*)
[ -f "${documents[0]}" ] || fail "nothing reached the loopback printer"
[ "${#documents[@]}" = 1 ] || fail "${#documents[@]} documents reached the printer, one expected"
receipt="${documents[0]}"
invoice=$(cat "$state/sandbox.db.invoice")
for text in "SALES RECEIPT" "356938035643817" "Invoice No." "*$invoice*"; do
  grep -qaF -- "$text" "$receipt" || fail "the receipt ($receipt, $(stat -c %s "$receipt") bytes) does not hold \"$text\""
done
# It opens the cash drawer and ends with a cut (ESC p, GS V).
grep -qaP '\x1bp' "$receipt" || fail "the receipt does not open the drawer"
grep -qaP '\x1dV' "$receipt" || fail "the receipt is not cut"
echo "The receipt of invoice $invoice reached the loopback printer: $(stat -c %s "$receipt") bytes."
echo "Pictures of the window: $state/shots"
