#!/usr/bin/env bash
# The references check themselves: a screen printed by screen_print and read
# back by vt_screen (libvterm) must be the same screen, in both colour modes.
# The screen holds every character 1..255 and every attribute 0..255, so a
# wrong glyph, colour or blink in either tool shows, named by its cell.
#   round_trip.sh DIR   (DIR holds screen_print and vt_screen)
set -euo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Cell i (0..1999): character 1 + i % 255, attribute i * 7 % 256 (7 is odd,
# so every attribute comes up); the cursor at column 17, row 9.
for i in $(seq 0 1999); do
    printf "\\$(printf %o $((1 + i % 255)))\\$(printf %o $((i * 7 % 256)))"
done >"$tmp/in.scr"
printf '\021\011' >>"$tmp/in.scr"

for mode in 24 16; do
    rm -f "$tmp/in.scr.shown"
    "$bin/screen_print" "$mode" "$tmp/in.scr" >"$tmp/out.$mode" </dev/null &
    pid=$!
    for _ in $(seq 100); do [ -e "$tmp/in.scr.shown" ] && break; sleep 0.05; done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    "$bin/vt_screen" "$tmp/out.$mode" "$tmp/back.$mode.scr"
    if ! cmp -s "$tmp/in.scr" "$tmp/back.$mode.scr"; then
        byte=$({ cmp "$tmp/in.scr" "$tmp/back.$mode.scr" || true; } | awk '{print $5 + 0}')
        cell=$(((byte - 1) / 2))
        echo "mode $mode: row $((cell / 80 + 1)) column $((cell % 80 + 1)) differs (byte $byte)" >&2
        exit 1
    fi
done
echo "both modes give the screen back"
