#!/usr/bin/env bash
# Runs the README's main-job command and checks that it produced the demo's WAV, PNG and report.
set -euo pipefail
script="$1"; out="$2"
rm -rf "$out"
TESSIVAL_DEMO_DIR="$out" "$script" render > "$out.log" 2>&1 || { cat "$out.log"; exit 1; }
for f in in.wav out.wav out.png report.json; do
    [ -s "$out/$f" ] || { echo "missing $out/$f"; cat "$out.log"; exit 1; }
done
grep -q '"gainChange"' "$out/report.json" || { echo "report lacks gainChange"; exit 1; }
grep -q '"gainChange"' "$out.log" || { echo "report was not printed"; exit 1; }
echo "demo ok: $(du -h "$out/out.wav" | cut -f1) WAV, $(du -h "$out/out.png" | cut -f1) PNG"
