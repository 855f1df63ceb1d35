#!/usr/bin/env bash
# Both programs' command lines as a shell without a display sees them: help and version on
# standard output with status 0, an unknown option the usage on standard error with status 2,
# and the panel, asked to open, one line saying there is no display, with status 1.
# Usage: command_line.sh PANEL PUMP_SIM
set -uo pipefail
panel=$1
sim=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# expect STATUS STDOUT_PATTERN STDERR_PATTERN PROGRAM ARGUMENTS...; an empty pattern wants nothing.
expect() {
  local status=$1 out=$2 err=$3
  shift 3
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  local what="${*##*/}"
  [ "$got" -eq "$status" ] || { echo "FAIL: $what: status $got, not $status" >&2; failed=1; }
  for stream in out err; do
    local pattern=${!stream}
    if [ -z "$pattern" ]; then
      [ ! -s "$work/$stream" ] || { echo "FAIL: $what: std$stream not empty:" >&2; cat "$work/$stream" >&2; failed=1; }
    else
      grep -Eq -e "$pattern" "$work/$stream" || { echo "FAIL: $what: std$stream lacks '$pattern':" >&2; cat "$work/$stream" >&2; failed=1; }
    fi
  done
}

number='[0-9]+\.[0-9]+\.[0-9]+'
expect 0 '^Usage: duravel-panel ' '' "$panel" --help
expect 0 "^duravel-panel $number\$" '' "$panel" --version
expect 2 '' "Unknown option 'bogus'" "$panel" --bogus
expect 2 '' '^Usage: duravel-panel ' "$panel" --bogus
expect 1 '' 'no display.*xvfb-run' "$panel"
expect 1 '' 'no display' "$panel" --port 1
expect 2 '' '^duravel-panel: --mqtt: ' "$panel" --mqtt mqtt://panel:hunter2@broker
! grep -q hunter2 "$work/err" || { echo "FAIL: the refused URL's password is repeated" >&2; failed=1; }
expect 2 '' '^duravel-panel: --mqtt-name: ' "$panel" --mqtt mqtt://broker --mqtt-name 'a b'
[ "$("$panel" 2>&1 | wc -l)" -eq 1 ] || { echo "FAIL: the no-display message is not one line" >&2; failed=1; }

expect 0 '^Usage: duravel-pump-sim ' '' "$sim" --help
expect 0 "^duravel-pump-sim $number\$" '' "$sim" --version
expect 2 '' 'unknown option: --bogus' "$sim" --bogus
exit "$failed"
