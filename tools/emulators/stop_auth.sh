#!/usr/bin/env bash
# Stops the sign-in emulator that start_auth.sh started for <state dir> (its own process group only).
set -uo pipefail

state="${1:?usage: stop_auth.sh <state dir>}"
rm -f "$state/port"
[ -f "$state/pid" ] || exit 0
pid="$(cat "$state/pid")"
rm -f "$state/pid"
[ -n "$pid" ] || exit 0
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 0.25
  done
  kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
fi
exit 0
