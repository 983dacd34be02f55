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

# Three free ports at once (emulator, hub, log stream), so that parallel runs never collide on fixed ones.
read -r port hub logging < <(node -e '
  const net = require("net");
  const servers = [0, 1, 2].map(() => net.createServer());
  let pending = servers.length;
  servers.forEach((s) => s.listen(0, "127.0.0.1", () => {
    if (--pending === 0) {
      console.log(servers.map((x) => x.address().port).join(" "));
      servers.forEach((x) => x.close());
    }
  }));')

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
  # Its own session, so stop_auth.sh ends the emulator and everything it started, and nothing else.
  setsid "$firebase" emulators:start --only auth --project demo-pos >"$state/emulator.log" 2>&1 </dev/null &
  echo $! >"$state/pid"
)

pid="$(cat "$state/pid")"
for _ in $(seq 1 120); do
  if curl -s -o /dev/null "http://127.0.0.1:$port/"; then
    echo "$port" >"$state/port"
    echo "sign-in emulator ready on 127.0.0.1:$port (pid $pid)"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "The sign-in emulator stopped while starting:" >&2
    cat "$state/emulator.log" >&2
    exit 1
  fi
  sleep 0.5
done
echo "The sign-in emulator did not answer within 60 s:" >&2
cat "$state/emulator.log" >&2
"$here/stop_auth.sh" "$state"
exit 1
