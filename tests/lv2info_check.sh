#!/usr/bin/env bash
# Debian's lilv tools must find and describe the bundle: name, class, maker, latency and audio ports.
set -euo pipefail
lv2info="$1"; bundle="$2"; uri="$3"
# The system bundles describe the LV2 classes, so lilv can name ours.
out=$(LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2" "$lv2info" "$uri")
echo "$out"
fail() { echo "lv2info check failed: $*" >&2; exit 1; }
grep -q "^$uri" <<<"$out" || fail "URI missing"
grep -Eq "Name:[[:space:]]+Tessival" <<<"$out" || fail "name"
grep -Eq "Class:[[:space:]]+Dynamics" <<<"$out" || fail "class"
grep -Eq "Author:[[:space:]]+Korrendal Audio" <<<"$out" || fail "author"
[ "$(grep -c 'http://lv2plug.in/ns/lv2core#AudioPort' <<<"$out")" -ge 4 ] || fail "expected 2 main inputs, 2 sidechain inputs and 2 outputs"
grep -q "http://lv2plug.in/ns/lv2core#OutputPort" <<<"$out" || fail "no output port"
grep -q "latency" <<<"$out" || fail "no latency port"
