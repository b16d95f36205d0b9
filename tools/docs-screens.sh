#!/usr/bin/env bash
# Draws every picture in docs/screens again: SHOT_TOOL OUTPUT_DIR PRESET_DIR
set -euo pipefail

shot="$1" out="$2" presets="$3"
mkdir -p "$out"
empty="$(mktemp -d)"
trap 'rm -rf "$empty"' EXIT

drum=(--preset "factory:Drum Bus" --audio demo)
take() {
    local name="$1"
    shift
    "$shot" "$@" -o "$out/$name.png"
}

for size in S M L XL; do
    take "$size-params-stereo" --size "$size" "${drum[@]}"
    take "$size-plain-stereo" --size "$size" --params off "${drum[@]}"
done
take M-params-mono --layout mono "${drum[@]}"
take M-params-51 --layout 5.1 "${drum[@]}"
take M-params-asym --set asymMode=1 "${drum[@]}"
take M-presets --open presets --preset-folder "$presets" "${drum[@]}"
take M-question --open question --preset-folder "$presets" "${drum[@]}"
take M-reset-menu --open reset "${drum[@]}"
take M-about --open about "${drum[@]}"
take M-readout-latched --pointer -30,-32.6 --latch "${drum[@]}"
take M-segment-toggle --pointer -30,-32.6 "${drum[@]}"
take M-presets-factory --open presets --preset-folder "$empty" "${drum[@]}"
take M-zoomed --zoom -20,-24,4 "${drum[@]}"
