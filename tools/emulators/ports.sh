# Sourced by the emulator scripts: free loopback ports, and who holds one.
#
# Ports are picked below the kernel's ephemeral range, so that no program that asks the kernel for any free port
# (the document-database emulator opens several as it starts) can be handed one of ours between the pick and the
# bind; and a port counts as an emulator's only while the processes listening on it belong to the session that the
# script started.

# The pids listening on 127.0.0.1:<port> (or on every address), one a line.
listening_pids() {
    ss -ltnpH "sport = :$1" 2>/dev/null | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u
}

port_in_use() {
    [ -n "$(ss -ltnH "sport = :$1" 2>/dev/null)" ]
}

# True when something listens on <port> and every listener belongs to session <sid> (the setsid'ed emulator).
port_held_by_session() {
    local port=$1 sid=$2 pids pid owner
    pids=$(listening_pids "$port")
    [ -n "$pids" ] || return 1
    for pid in $pids; do
        owner=$(ps -o sid= -p "$pid" 2>/dev/null | tr -d ' ')
        [ "$owner" = "$sid" ] || return 1
    done
    return 0
}

# <count> distinct ports that nothing listens on, from 10000 up to the start of the ephemeral range.
free_ports() {
    local count=$1 low=10000 high picked=() port tries=0
    high=$(awk '{ print $1 - 1 }' /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null)
    [ -n "$high" ] && [ "$high" -gt $((low + 1000)) ] || high=32767
    while [ "${#picked[@]}" -lt "$count" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 500 ] || return 1
        port=$((low + (RANDOM * 32768 + RANDOM) % (high - low)))
        port_in_use "$port" && continue
        case " ${picked[*]} " in *" $port "*) continue ;; esac
        picked+=("$port")
    done
    echo "${picked[*]}"
}
