#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb on the first free display number) under the
# openbox window manager, as a keeper's desktop runs the program, and stops both at the end, also
# when the command fails or is interrupted. The command's exit code is the script's.
# Usage: run_on_xvfb.sh WIDTHxHEIGHT command [arguments...]
set -euo pipefail
size="${1:-}"
if [[ ! "$size" =~ ^[0-9]+x[0-9]+$ || $# -lt 2 ]]; then
  echo "usage: $0 WIDTHxHEIGHT command [arguments...]" >&2
  exit 2
fi
shift

work="$(mktemp -d "${TMPDIR:-/tmp}/reagent-xvfb.XXXXXX")"
xvfb_pid=""
wm_pid=""
stop() {
  local status=$?
  set +e
  for pid in "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] || continue
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
  exit "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Where X servers put their sockets; an unprivileged Xvfb cannot make it itself.
[[ -d /tmp/.X11-unix ]] || mkdir -p -m 1777 /tmp/.X11-unix 2>/dev/null || true
# Xvfb writes the display number it took to the descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do
  grep -q . "$work/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
grep -q . "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The window manager's own settings stay out of the keeper's home.
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# openbox names itself on the root window once it manages the screen.
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "$wm_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "openbox did not start" >&2; exit 1; }

QT_QPA_PLATFORM=xcb "$@"
