#!/usr/bin/env bash
# Runs a command with an X display: the caller's when it answers, otherwise a private Xvfb with
# Mesa's software OpenGL and a window manager (windows on a desktop without one miss the
# properties every real desktop has). Tests that open windows or GL contexts go through here.
set -euo pipefail

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

fifo_dir="$(mktemp -d)"
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -dpi 96 -nolisten tcp +extension GLX 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
wm_pid=""
cleanup() {
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$fifo_dir"
}
trap cleanup EXIT

if ! read -r -t 20 number <"$fifo_dir/display"; then
    echo "Xvfb did not start:" >&2
    cat "$fifo_dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$number"
export LIBGL_ALWAYS_SOFTWARE=1

openbox --sm-disable >"$fifo_dir/wm.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
done
"$@"
