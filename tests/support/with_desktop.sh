#!/usr/bin/env bash
# Runs a command on a desktop of its own: a virtual X server with a window
# manager, so that windows get real frames as on a user's desktop. Exits 77
# (a skipped test) when the X server or the window manager is not installed.
# Usage: with_desktop.sh COMMAND [ARG...]
set -u
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
  echo "Xvfb or openbox missing: skipped"
  exit 77
fi
runtime=$(mktemp -d)
trap 'kill $wm $server 2>/dev/null; wait 2>/dev/null; rm -rf "$runtime"' EXIT
# -displayfd picks a free display number and tells it when the server is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$runtime/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 600); do [ -s "$runtime/display" ] && break; sleep 0.05; done
DISPLAY=:$(head -n1 "$runtime/display")
export DISPLAY
openbox --sm-disable >"$runtime/wm.log" 2>&1 &
wm=$!
if command -v xprop >/dev/null; then
  # A loaded machine can take seconds to start the window manager; windows
  # shown before it runs get no frame.
  running=0
  for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then running=1; break; fi
    sleep 0.05
  done
  [ "$running" = 1 ] || { echo "window manager did not start on $DISPLAY:"; cat "$runtime/wm.log"; exit 1; }
else
  sleep 1
fi
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime
"$@"
