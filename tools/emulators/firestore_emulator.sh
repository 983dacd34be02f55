#!/usr/bin/env bash
# Starts and stops the document database's local emulator for one test run, on a free port of 127.0.0.1.
#
#   firestore_emulator.sh start <state dir> <emulator launcher>   writes <state dir>/port once it answers
#   firestore_emulator.sh stop <state dir>
#
# The emulator runs in its own process group, whose id is kept in <state dir>/pid, so stopping ends the launcher
# and its Java process together and nothing else.
set -uo pipefail

command=${1:?start or stop}
state=${2:?state folder}

answers() {
    # The emulator answers "Ok" on its root.
    local reply
    reply=$( (exec 3<>"/dev/tcp/127.0.0.1/$1" &&
        printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3 && timeout 2 cat <&3) 2>/dev/null)
    [[ $reply == *$'\n'Ok* ]]
}

. "$(cd "$(dirname "$0")" && pwd)/ports.sh"

ours() {
    # Only a process group that this script started: its leader runs the emulator launcher.
    [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q 'cloud_firestore_emulator'
}

stop() {
    [ -f "$state/pid" ] || return 0
    local pid
    pid=$(cat "$state/pid")
    if [ -n "$pid" ] && ours "$pid"; then
        kill -TERM -- "-$pid" 2>/dev/null
        for _ in $(seq 1 50); do
            kill -0 -- "-$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL -- "-$pid" 2>/dev/null
    fi
    rm -f "$state/pid" "$state/port"
    return 0
}

case "$command" in
start)
    launcher=${3:?emulator launcher}
    if [ ! -x "$launcher" ]; then
        echo "The Cloud Firestore emulator is not installed at $launcher (apt-get install google-cloud-cli-firestore-emulator)" >&2
        exit 1
    fi
    if ! command -v java >/dev/null; then
        echo "The Cloud Firestore emulator needs java (apt-get install openjdk-17-jre-headless)" >&2
        exit 1
    fi
    mkdir -p "$state"
    stop
    for attempt in 1 2 3; do
        # POS_FIRESTORE_EMULATOR_PORT names the first try's port (concurrent-starts --decoy).
        if [ "$attempt" = 1 ] && [ -n "${POS_FIRESTORE_EMULATOR_PORT:-}" ]; then
            port=$POS_FIRESTORE_EMULATOR_PORT
        else
            port=$(free_ports 1) || { echo "No free port on 127.0.0.1" >&2; exit 1; }
        fi
        # setsid: the emulator gets its own session and process group, whose id is its pid; the port counts as the
        # emulator's only while its listener carries that session.
        setsid "$launcher" --host=127.0.0.1 --port="$port" >"$state/emulator.log" 2>&1 </dev/null &
        pid=$!
        echo "$pid" >"$state/pid"
        for _ in $(seq 1 300); do
            if port_held_by_session "$port" "$pid" && answers "$port" && port_held_by_session "$port" "$pid"; then
                echo "$port" >"$state/port"
                echo "Cloud Firestore emulator on 127.0.0.1:$port (process group $pid)"
                exit 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        echo "Attempt $attempt: the emulator did not start on port $port" >&2
        stop
    done
    cat "$state/emulator.log" >&2
    exit 1
    ;;
stop)
    stop
    echo "Cloud Firestore emulator stopped"
    ;;
*)
    echo "usage: $0 start|stop <state dir> [launcher]" >&2
    exit 2
    ;;
esac
