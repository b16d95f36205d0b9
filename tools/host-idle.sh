#!/usr/bin/env bash
# What an open, idle editor costs inside real hosts, measured from outside the process: the
# Standalone app with no audio device, and jalv (a GTK LV2 host) playing silence through JACK's
# dummy driver. Prints each process's share of one core over the same span. Run it under a
# display (tests/with_display.sh gives a private Xvfb with Mesa's software GL).
# usage: host-idle.sh STANDALONE_APP LV2_BUNDLE_DIR LV2_URI [SECONDS]
set -euo pipefail

app=$1 bundles=$2 uri=$3 seconds=${4:-10}
home=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"' EXIT

# User plus system time of a process so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Lets the window open and settle, then reports the share of a core over the span.
measure() {
    local name=$1 pid=$2
    sleep 6
    local before; before=$(ticks "$pid")
    sleep "$seconds"
    local after; after=$(ticks "$pid")
    awk -v name="$name" -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%-44s %.1f %% of a core over %d s\n", name, 100 * t / hz / s, s }'
}

HOME=$home "$app" >/dev/null 2>&1 &
measure "Standalone, editor open at M, no audio:" $!
kill %1 && wait %1 2>/dev/null || true

jackd --no-realtime -d dummy -r 48000 -p 512 >/dev/null 2>&1 &
sleep 2
HOME=$home LV2_PATH=$bundles jalv.gtk3 "$uri" >/dev/null 2>&1 &
measure "jalv.gtk3 with the editor open, silence:" $!
