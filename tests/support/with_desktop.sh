#!/usr/bin/env bash
# Runs a command on a desktop of its own: a virtual X server with a window
# manager, so that windows get real frames as on a user's desktop. Exits 77
# (a skipped test) when the X server or the window manager is not installed.
# Usage: with_desktop.sh COMMAND [ARG...]
set -u
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb or openbox missing: skipped"; exit 77; }
runtime=$(mktemp -d)
trap 'kill $wm $server 2>/dev/null; wait 2>/dev/null; rm -rf "$runtime"' EXIT
# -displayfd picks a free display number and tells it when the server is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$runtime/display")
openbox --config-file /dev/null >/dev/null 2>&1 &
wm=$!
if command -v xprop >/dev/null; then
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
else
  sleep 1
fi
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime
"$@"
