#!/usr/bin/env bash
# Runs the Windows host's tests under Wine in a prefix of the build folder, with Wine's display-less driver (no X
# server is needed). Wine starts nothing the tests need beyond its own server.
#
#   wine.sh setup <prefix>            creates the prefix on first use and starts its server
#   wine.sh run <prefix> <exe> args   runs one test program
#   wine.sh stop <prefix>             ends the prefix's server
#
# Exit code 77 (CTest's skip) only when Wine itself cannot start, with the reason.
set -uo pipefail
action="$1"
prefix="$2"
shift 2
export WINEPREFIX="$prefix"
# No prompts to install .NET or the HTML engine; no file associations or menu entries on the machine.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
ready="$prefix/.pos-ready"

skip() {
  echo "SKIPPED: Wine cannot start: $*" >&2
  exit 77
}

case "$action" in
setup)
  command -v wine >/dev/null || skip "wine is not installed (tools/install-deps installs it)"
  if [ ! -f "$ready" ]; then
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    timeout 240 wineboot --init >"$prefix.log" 2>&1 || skip "wineboot failed, see $prefix.log"
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$prefix.log" 2>&1 ||
      skip "the prefix's registry cannot be written, see $prefix.log"
    # The driver is chosen when the server starts.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    touch "$ready"
  fi
  # Kept running between the tests, and ending by itself a while after the last one.
  wineserver -p15 2>/dev/null || true
  timeout 120 wine cmd /c exit 0 >/dev/null 2>&1 || skip "a first program does not run in $prefix"
  echo "Wine prefix ready: $prefix"
  ;;
run)
  command -v wine >/dev/null || skip "wine is not installed (tools/install-deps installs it)"
  [ -f "$ready" ] || skip "no prefix in $prefix (its set-up test failed)"
  exec timeout 300 wine "$@"
  ;;
stop)
  [ -d "$prefix" ] && wineserver -k 2>/dev/null
  exit 0
  ;;
*)
  echo "usage: $0 setup|run|stop <prefix> ..." >&2
  exit 2
  ;;
esac
