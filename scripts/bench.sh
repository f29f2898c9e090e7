#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, in one run:
#   1. the fast path against plain store loops (wall time and instructions),
#      headless and on a console due every 262 stores as the terminal is
#   2. the tour, and three fixed scenes, as the real terminal console sends
#      them, and through ncurses: bytes, instructions, and libvterm's proof
#      that both streams leave the same cells after every frame
#   3. the terminal console on a pseudo-terminal: pace, and CPU while the
#      window storm animates and while getch waits
# Everything lands in build/bench/results; the last lines printed are one per
# figure, "ratio NAME VALUE". Takes about a minute, most of it the waits of 3.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

dir=build/bench
bin=$dir/bench
out=$dir/results
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" --target bench_all -j "$(jobs)" >/dev/null
rm -rf "$out"
mkdir -p "$out"

# The value after NAME in a "NAME VALUE" file.
field() { awk -v k="$1" '$1 == k { print $2; exit }' "$2"; }
# a / b to the given decimals.
div() { awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN { printf "%.*f", d, a / b }'; }
# Runs a program under callgrind, collecting only where it toggles collection
# on; prints the instructions counted. Its output goes to $out/NAME.out.
instructions() {
    local name=$1
    shift
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$name.callgrind" \
        "$@" >"$out/$name.out" 2>"$out/$name.valgrind" || {
        echo "error: $name failed; see $out/$name.valgrind" >&2
        exit 1
    }
    awk '/^totals:/ { print $2 }' "$out/$name.callgrind"
}

summary=$out/summary.txt
ratios=$out/ratios.txt
note() { echo "$*" | tee -a "$summary"; }
ratio() { echo "ratio $1 $2" >>"$ratios"; }

note "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs, $(uname -sr)"
note "date: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"

# ---- 1. The fast path ----
# On the headless console (never due) and on one due every 262 stores, as
# the terminal console is ("terminal"): each operation against its plain loop.
ops="zot_fill plain_fill zot_attribute plain_attribute zot_display plain_display batched_fill"
for console in headless terminal; do
    suffix=$([ $console = terminal ] && echo _paced || true)
    echo "fast path ($console): Google Benchmark..." >&2
    "$bin/fast_path$suffix" --benchmark_color=false >"$out/fast_path.$console.txt" 2>&1
    for op in $ops; do
        ir=$(instructions "ir_$console.$op" "$bin/fast_path${suffix}_ir" "$op")
        echo "$op $(div "$ir" 100 0)" >>"$out/fast_path_ir.$console.txt"
    done
    for op in $ops; do
        note "fast path ($console) $op: $(awk -v k="$op" '$1 == "time" && $2 == k { print $3 }' "$out/fast_path.$console.txt") ns," \
            "$(field "$op" "$out/fast_path_ir.$console.txt") instructions a call"
    done
    grep '^ratio ' "$out/fast_path.$console.txt" >>"$ratios"
    ir() { field "$1" "$out/fast_path_ir.$console.txt"; }
    name=fill_vs_memset$([ $console = terminal ] && echo .terminal || true)
    ratio "$name.instructions" \
        "$(div "$(($(ir zot_fill) + $(ir zot_attribute) + $(ir zot_display)))" \
            "$(($(ir plain_fill) + $(ir plain_attribute) + $(ir plain_display)))")"
    for op in fill attribute display; do
        ratio "$name.$op.instructions" "$(div "$(ir zot_$op)" "$(ir plain_$op)")"
    done
done

# ---- 2. Our renderer against ncurses ----
# The console's own bytes: record_tour runs the real terminal console on a
# pseudo-terminal (libvterm at the other end, an emulated clock, scripted
# keys) and keeps every update it sends with the frame it shows. The replay
# through the renderer alone gives the instructions, and must send the very
# same bytes; ncurses gets the same frames.
echo "recording the tour and the scenes..." >&2
for run in tour fill box random; do
    if [ "$run" = tour ]; then
        "$bin/record_tour" tour "$out/$run.frames" "$out/$run.ours.stream" >"$out/$run.ours.out"
    else
        "$bin/record_tour" scene "$run" "$out/$run.frames" "$out/$run.ours.stream" >"$out/$run.ours.out"
    fi
done
for run in tour fill box random; do
    warm=()
    [ "$run" = tour ] || warm=(--warm 1)  # a scene's first frame only sets it up
    echo "replaying $run..." >&2
    n=$(instructions "$run.replay" "$bin/replay_ours" "$out/$run.frames" "$out/$run.replay.stream" "${warm[@]}")
    echo "instructions $n" >>"$out/$run.ours.out"
    setup=$(awk '$1 == "setup" { print $2 }' "$out/$run.ours.stream.idx")
    # The console's status requests after its pictures (where the terminal
    # answers them, as libvterm does) and its way out at the end, which
    # starts with CAN, are the console's, not the renderer's.
    if ! tail -c +$((setup + 1)) "$out/$run.ours.stream" | perl -0777 -pe 's/\e\[5n//g; s/\x18[^\x18]*\z//' |
        cmp -s - "$out/$run.replay.stream"; then
        echo "error: $run: the renderer replayed does not send what the console sent" >&2
        exit 1
    fi
    n=$(instructions "$run.ncurses" "$bin/replay_ncurses" "$out/$run.frames" "$out/$run.ncurses.stream" "${warm[@]}")
    echo "instructions $n" >>"$out/$run.ncurses.out"
    # No comparison of streams that do not show the same thing.
    if ! "$bin/equivalence" "$out/$run.frames" "$out/$run.ours.stream" "$out/$run.ncurses.stream" \
        >"$out/$run.equivalence"; then
        echo "error: $run: the two streams differ; no figures compared" >&2
        cat "$out/$run.equivalence" >&2
        exit 1
    fi
    frames=$(field frames "$out/$run.ours.out")
    for side in ours ncurses; do
        f=$out/$run.$side.out
        note "$run $side: $frames frames, $(field bytes "$f") bytes ($(div "$(field bytes "$f")" "$frames" 0) a frame," \
            "largest $(field max_frame_bytes "$f")), $(field instructions "$f") instructions" \
            "($(div "$(field instructions "$f")" "$frames" 0) a frame)"
    done
    note "$run: $(cat "$out/$run.equivalence"); the console's set-up $(field setup_bytes "$out/$run.ours.out") bytes," \
        "leaving $(field other_bytes "$out/$run.ours.out"); the renderer replayed sends the same bytes"
done
ratio output_bytes_vs_ncurses "$(div "$(field bytes "$out/tour.ours.out")" "$(field bytes "$out/tour.ncurses.out")")"
ratio output_instructions_vs_ncurses \
    "$(div "$(field instructions "$out/tour.ours.out")" "$(field instructions "$out/tour.ncurses.out")")"
ratio output_largest_frame_vs_20KB "$(div "$(field max_frame_bytes "$out/tour.ours.out")" 20480)"
for scene in fill box random; do
    b=$(field bytes "$out/$scene.ncurses.out")
    [ "$b" -gt 0 ] && ratio "output_bytes_vs_ncurses.$scene" "$(div "$(field bytes "$out/$scene.ours.out")" "$b")"
    ratio "output_instructions_vs_ncurses.$scene" \
        "$(div "$(field instructions "$out/$scene.ours.out")" "$(field instructions "$out/$scene.ncurses.out")")"
done

# ---- 3. The terminal console on a pseudo-terminal ----
echo "the terminal console on a pseudo-terminal (about 20 s)..." >&2
storm_ms=4000
wait_ms=10000
"$bin/pty_drive" "$storm_ms" "$wait_ms" -- "$bin/term_bench" "$out/term.txt" >"$out/pty_drive.txt"
t=$out/term.txt
for op in zoombox fill; do
    note "pace $op: $(field "pace.$op.stores" "$t") stores, wall $(field "pace.$op.wall_ms" "$t") ms against" \
        "emulated $(field "pace.$op.emulated_ms" "$t") ms on average; worst run off by" \
        "$(field "pace.$op.worst_off_frames" "$t") frames, $(field "pace.$op.worst_off_fraction" "$t") of its time"
    ratio "pacing_accuracy.$op" "$(div "$(field "pace.$op.worst_ratio" "$t")" 1 4)"
done
ratio pacing_accuracy "$(awk '$1 ~ /worst_ratio$/ { d = $2 > 1 ? $2 - 1 : 1 - $2; if (d >= w) { w = d; r = $2 } }
    END { printf "%.4f", r }' "$t")"
for phase in storm wait; do
    note "$phase: $(field "$phase.wall_s" "$t") s wall, $(field "$phase.cpu_ms" "$t") ms CPU," \
        "$(field "$phase.bytes_written" "$t") bytes in $(field "$phase.write_calls" "$t") writes," \
        "$(field "$phase.sleeps" "$t") wake-ups$([ "$phase" = storm ] && echo ", $(field storm.windows "$t") windows")"
done
ratio busy_fraction "$(div "$(field storm.busy_fraction "$t")" 1 4)"
ratio busy_fraction.waiting "$(div "$(field wait.busy_fraction "$t")" 1 6)"
# Frame spacing: the 99th percentile of how far the gap between two pictures
# sent is from the time the display owes between them, against 1 ms.
for span in zoombox storm; do
    note "frame spacing $span: $(field "spacing.$span.gaps" "$t") gaps, 99th percentile" \
        "$(field "spacing.$span.gap_p99_ms" "$t") ms, off the owed gap by $(field "spacing.$span.error_p99_ms" "$t") ms" \
        "(median $(field "spacing.$span.error_median_ms" "$t") ms, $(field "spacing.$span.errors_over_1ms" "$t") gaps over 1 ms)"
    ratio "frame_spacing.$span" "$(div "$(field "spacing.$span.error_p99_ms" "$t")" 1 2)"
done
# The figure's own check: a zoom stored at once and shown after one sleep
# keeps the pace, and must miss the spacing by far.
one_sleep=$(field spacing.check.one_sleep.error_p99_ms "$t")
note "frame spacing check: a zoom shown in $(field spacing.check.one_sleep.pictures "$t") picture after one sleep," \
    "wall / emulated $(div "$(field spacing.check.one_sleep.wall_vs_emulated "$t")" 1 4), off the owed gap by $one_sleep ms"
if ! awk -v v="$one_sleep" 'BEGIN { exit !(v > 1) }'; then
    echo "error: the frame spacing figure does not see a zoom shown after one sleep ($one_sleep ms)" >&2
    exit 1
fi
# Time to the first picture: on a terminal that answers the REP probe (libvterm
# in the driver) against 20 ms, and on one that never answers against the
# probe's 150 ms wait; the median of five runs each.
first_picture() {
    for run in 1 2 3 4 5; do
        "$bin/pty_drive" "$@" -- "$bin/term_bench" --first | awk '$1 == "first_picture_ms" { print $2 }'
    done | sort -g | sed -n 3p
}
# A slow link: the driver takes the output at a fixed rate (bytes a second:
# 9,600 and 115,200 baud, 1 and 10 Mbit/s) from a terminal that answers the
# probe; the pace of the zoom and the fill, the most output the program had
# written and the link not yet taken against the largest update, and a key
# typed 2 s into the storm: from when the program has it (kbhit) to its echo
# on the terminal, in frames, and from when it was typed.
echo "the terminal console on slow links (about two minutes)..." >&2
for link in 9600:960 115200:11520 1M:125000 10M:1250000; do
    name=${link%%:*}
    rate=${link#*:}
    "$bin/pty_drive" --answer --rate "$rate" 2000 -- "$bin/term_bench" "--link=$out/link.$name.txt" \
        >"$out/link.$name.drive"
    l=$out/link.$name.txt
    d=$out/link.$name.drive
    worst=$(awk '$1 ~ /worst_ratio$/ { if ($2 > w) w = $2 } END { printf "%.4f", w }' "$l")
    echo_frames=$(awk -v a="$(field key_echo_at_us "$d")" -v b="$(field storm.key_seen_at_us "$l")" \
        'BEGIN { printf "%.2f", (a - b) / 16688.1 }')
    # The updates that began to arrive once the program had the key, up to
    # and with the one that shows it.
    echo_updates=$(awk -v b="$(field storm.key_seen_at_us "$l")" '$1 == "update_after_key_us" && $2 > b { n++ }
        END { print n + 0 }' "$d")
    note "link $name ($rate bytes a second): pace worst $worst (zoombox $(field pace.zoombox.worst_ratio "$l")," \
        "fill $(field pace.fill.worst_ratio "$l")); backlog at most $(field max_backlog "$d") bytes," \
        "largest update $(field max_frame "$d") bytes; the key echoed $echo_frames frames after the program had it," \
        "in update $echo_updates of those arriving since, $(field key_echo_ms "$d") ms after it was typed"
    ratio "link_pace.$name" "$worst"
    ratio "link_backlog_vs_frame.$name" "$(div "$(field max_backlog "$d")" "$(field max_frame "$d")")"
    ratio "link_key_echo_frames.$name" "$echo_frames"
    ratio "link_key_echo_updates.$name" "$echo_updates"
done
answering=$(first_picture --answer)
silent=$(first_picture)
note "first picture: $answering ms on a terminal that answers the probe, $silent ms on one that never does"
ratio first_picture.answering_vs_20ms "$(div "$answering" 20)"
ratio first_picture.silent_vs_probe_wait "$(div "$silent" 150)"

echo
cat "$ratios"
