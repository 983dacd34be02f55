#!/usr/bin/env bash
# Starts the cloud sign-in emulator for one test run, on free loopback ports, and writes its port to
# <state dir>/port once it answers. Stop it with stop_auth.sh <state dir>.
set -euo pipefail

state="${1:?usage: start_auth.sh <state dir>}"
here="$(cd "$(dirname "$0")" && pwd)"
emulators="${POS_EMULATORS_DIR:-$HOME/.cache/pos-emulators}"
firebase="$emulators/node_modules/.bin/firebase"
if [ ! -x "$firebase" ]; then
  echo "The sign-in emulator is not installed in $emulators: run tools/install-deps" >&2
  exit 1
fi

"$here/stop_auth.sh" "$state"
mkdir -p "$state"

. "$here/ports.sh"

# The emulator itself answers on <port>: its root says it is the sign-in emulator and ready, and the test project's
# configuration reads as its JSON. Any other HTTP server on the port fails this.
is_sign_in_emulator() {
  local root config
  root=$(curl -s --max-time 2 "http://127.0.0.1:$1/") || return 1
  config=$(curl -s --max-time 2 "http://127.0.0.1:$1/emulator/v1/projects/demo-pos/config") || return 1
  ROOT="$root" CONFIG="$config" node -e '
    const root = JSON.parse(process.env.ROOT), config = JSON.parse(process.env.CONFIG);
    process.exit(root.authEmulator && root.authEmulator.ready === true && config.signIn ? 0 : 1);' 2>/dev/null
}

for attempt in 1 2 3; do
  # Three ports at once (emulator, hub, log stream), so that parallel runs never collide on fixed ones.
  # POS_AUTH_EMULATOR_PORTS ("port hub logging") names the first try's ports: concurrent-starts --decoy uses it to
  # put another server on the port the emulator is given.
  if [ "$attempt" = 1 ] && [ -n "${POS_AUTH_EMULATOR_PORTS:-}" ]; then
    ports=$POS_AUTH_EMULATOR_PORTS
  else
    ports=$(free_ports 3) || { echo "No free ports on 127.0.0.1 for the sign-in emulator" >&2; exit 1; }
  fi
  read -r port hub logging <<<"$ports"

  cat > "$state/firebase.json" <<JSON
{"emulators": {"auth": {"host": "127.0.0.1", "port": $port},
               "hub": {"host": "127.0.0.1", "port": $hub},
               "logging": {"host": "127.0.0.1", "port": $logging},
               "ui": {"enabled": false},
               "singleProjectMode": true}}
JSON

  # Offline and quiet: no message-of-the-day or update check, and a configuration folder of its own (so no
  # usage reporting that a developer may have allowed elsewhere).
  (
    cd "$state"
    export CI=1 NO_UPDATE_NOTIFIER=1 XDG_CONFIG_HOME="$state/config"
    # Its own session, so stop_auth.sh ends the emulator and everything it started, and nothing else; the session's
    # id is its pid, which the port's listener must carry to count as this emulator.
    setsid "$firebase" emulators:start --only auth --project demo-pos >"$state/emulator.log" 2>&1 </dev/null &
    echo $! >"$state/pid"
  )

  pid="$(cat "$state/pid")"
  for _ in $(seq 1 120); do
    if port_held_by_session "$port" "$pid" && is_sign_in_emulator "$port" && port_held_by_session "$port" "$pid"; then
      echo "$port" >"$state/port"
      echo "sign-in emulator ready on 127.0.0.1:$port (pid $pid)"
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "Attempt $attempt: the sign-in emulator did not answer as itself on 127.0.0.1:$port within 60 s" >&2
  else
    echo "Attempt $attempt: the sign-in emulator stopped while starting on 127.0.0.1:$port" >&2
  fi
  tail -n 20 "$state/emulator.log" >&2
  "$here/stop_auth.sh" "$state"
done
echo "The sign-in emulator could not be started: its last log is $state/emulator.log" >&2
exit 1
