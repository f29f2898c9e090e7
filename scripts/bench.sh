#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, in one run:
#   1. the fast path against byte loops and memset (wall time and
#      instructions), headless and on a console due every 262 stores as the
#      terminal is; and its CPU time per full-screen call on the real console
#   2. the tour, and three fixed scenes, as the real terminal console sends
#      them, through ncurses and through termbox: bytes, instructions, CPU
#      time per frame, libvterm's proof that the streams leave the same cells
#      after every frame, and the least bytes any renderer could send
#   3. the terminal console on a pseudo-terminal: pace, frame spacing, CPU
#      while the window storm animates and while getch waits; and on slow
#      lines, timed at the terminal, with status answers (also 100 ms
#      late), with cursor position reports only, and with none; the time to
#      the tour's name prompt
# Everything lands in build/bench/results; the last lines printed are one per
# figure, "ratio NAME VALUE". Takes about two and a half minutes after the
# build: the slow lines and the instruction counts run side by side, the
# timed parts alone.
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
started=$(date +%s)

# The value after NAME in a "NAME VALUE" file.
field() { awk -v k="$1" '$1 == k { print $2; exit }' "$2"; }
# a / b to the given decimals.
div() { awk -v a="$1" -v b="$2" -v d="${3:-2}" 'BEGIN { printf "%.*f", d, a / b }'; }
# Runs a program under callgrind, collecting only where it toggles collection
# on; its output goes to $out/NAME.out, the instructions counted to $out/NAME.ir.
count() {
    local name=$1
    shift
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$name.callgrind" \
        "$@" >"$out/$name.out" 2>"$out/$name.valgrind" || {
        echo "error: $name failed; see $out/$name.valgrind" >&2
        return 1
    }
    awk '/^totals:/ { print $2 }' "$out/$name.callgrind" >"$out/$name.ir"
}
# Runs the commands of a file, one a line, a few at a time; fails if any does.
side_by_side() { xargs -a "$1" -d '\n' -P "${2:-6}" -I{} bash -c '{}'; }
export -f count
export out

summary=$out/summary.txt
ratios=$out/ratios.txt
note() { echo "$*" | tee -a "$summary"; }
ratio() { echo "ratio $1 $2" >>"$ratios"; }
. scripts/bench_links.sh  # start_links, link_figures_all

note "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) CPUs, $(uname -sr)"
note "date: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"

# ---- 1. The fast path, in wall time (alone, first) ----
# On the headless console (never due) and on one due every 262 stores, as
# the terminal console is ("terminal"): each operation against its byte loop
# and against memset over the array.
ops="zot_fill byte_loop_fill zot_attribute byte_loop_attribute zot_display byte_loop_display memset"
for console in headless terminal; do
    suffix=$([ $console = terminal ] && echo _paced || true)
    echo "fast path ($console): Google Benchmark..." >&2
    "$bin/fast_path$suffix" --benchmark_color=false >"$out/fast_path.$console.txt" 2>&1
    grep '^ratio ' "$out/fast_path.$console.txt" >>"$ratios"
done

# ---- 2. Renderers: the recordings, then each renderer's CPU time per frame (alone) ----
# The console's own bytes: record_tour runs the real terminal console on a
# pseudo-terminal (libvterm at the other end, an emulated clock, scripted
# keys) and keeps every update it sends with the frame it shows.
echo "recording the tour and the scenes..." >&2
"$bin/record_tour" tour "$out/tour.frames" "$out/tour.ours.stream" >"$out/tour.ours.out"
for run in fill box random; do
    "$bin/record_tour" scene "$run" "$out/$run.frames" "$out/$run.ours.stream" >"$out/$run.ours.out"
done
warm_of() { [ "$1" = tour ] && echo "--warm 0" || echo "--warm 1"; }  # a scene's first frame only sets it up
# CPU time per frame on the random scene (every cell changed each frame): our
# renderer and termbox, 300 runs of its 16 frames each, the median run.
echo "CPU time per frame, ours and termbox..." >&2
"$bin/replay_ours" "$out/random.frames" "$out/random.timed.stream" --warm 1 --time 300 >"$out/random.ours.time"
"$bin/replay_termbox" "$out/random.frames" "$out/random.termbox.timed.stream" --warm 1 --time 300 >"$out/random.termbox.time"

# ---- 3a. Slow lines, in the background while 2's counts run ----
# The driver takes the output at a fixed rate (bytes a second: 9,600 and
# 115,200 baud, 1 and 10 Mbit/s) that never saves up, from a terminal that
# answers the probe and the status requests, where term_bench paces the zoom
# and the fill twice and then storms, with a key typed 2 s in; from one that
# answers cursor position requests but no status request (as st), and from
# one that answers nothing, the storm alone; and the first again with its
# answers 100 ms late, as over a link with that round trip; and the tour
# itself from a terminal that answers, five times. All side by side: each mostly
# waits on its line (scripts/bench_links.sh).
start_links
links_job=$!

# ---- 2, continued: bytes, instructions, equivalence, the bound (side by side) ----
# Instructions: callgrind around the calls measured only, so the same on any
# machine, and unmoved by what runs beside them.
echo "instruction counts, equivalence and the bound..." >&2
: >"$out/counts.cmds"
for run in tour box random fill; do  # the longest first
    warm=$(warm_of $run)
    limits=$(case $run in tour | box) echo "--time 1" ;; esac)  # and each of our limits alone
    echo "'$bin/bound' '$out/$run.frames' '$out/$run.ours.stream' $warm $limits >'$out/$run.bound'" >>"$out/counts.cmds"
    echo "count $run.replay '$bin/replay_ours' '$out/$run.frames' '$out/$run.replay.stream' $warm" >>"$out/counts.cmds"
    echo "count $run.ncurses '$bin/replay_ncurses' '$out/$run.frames' '$out/$run.ncurses.stream' $warm" >>"$out/counts.cmds"
    echo "count $run.termbox '$bin/replay_termbox' '$out/$run.frames' '$out/$run.termbox.stream' $warm" >>"$out/counts.cmds"
done
# The ncurses comparison without REP of non-ASCII glyphs, and without REP at all.
for rep in ascii none; do
    echo "'$bin/replay_ours' '$out/tour.frames' '$out/tour.rep_$rep.stream' --rep $rep >'$out/tour.rep_$rep.out'" >>"$out/counts.cmds"
done
for console in headless terminal; do
    suffix=$([ $console = terminal ] && echo _paced || true)
    for op in $ops; do echo "count ir_$console.$op '$bin/fast_path${suffix}_ir' $op" >>"$out/counts.cmds"; done
done
side_by_side "$out/counts.cmds" 8

for console in headless terminal; do
    ir() { echo $(($(cat "$out/ir_$console.$1.ir") / 100)); }
    for op in $ops; do
        note "fast path ($console) $op: $(awk -v k="$op" '$1 == "time" && $2 == k { print $3 }' "$out/fast_path.$console.txt") ns," \
            "$(ir "$op") instructions a call"
    done
    suffix=$([ $console = terminal ] && echo .terminal || true)
    ratio "fill_vs_byte_loop$suffix.instructions" \
        "$(div "$(($(ir zot_fill) + $(ir zot_attribute) + $(ir zot_display)))" \
            "$(($(ir byte_loop_fill) + $(ir byte_loop_attribute) + $(ir byte_loop_display)))")"
    for op in fill attribute display; do
        ratio "fill_vs_byte_loop$suffix.$op.instructions" "$(div "$(ir zot_$op)" "$(ir byte_loop_$op)")"
        ratio "fill_vs_memset$suffix.$op.instructions" "$(div "$(ir zot_$op)" "$(ir memset)")"
    done
done

# The replay through the renderer alone must send the very bytes the console
# sent, but for the console's status requests after its pictures (where the
# terminal answers them, as libvterm does) and its way out at the end, which
# starts with CAN; and no comparison of streams that do not show the same.
: >"$out/equivalence.cmds"
for run in tour fill box random; do
    echo "instructions $(cat "$out/$run.replay.ir")" >>"$out/$run.ours.out"
    for peer in ncurses termbox; do echo "instructions $(cat "$out/$run.$peer.ir")" >>"$out/$run.$peer.out"; done
    setup=$(awk '$1 == "setup" { print $2 }' "$out/$run.ours.stream.idx")
    if ! tail -c +$((setup + 1)) "$out/$run.ours.stream" | perl -0777 -pe 's/\e\[5n//g; s/\x18[^\x18]*\z//' |
        cmp -s - "$out/$run.replay.stream"; then
        echo "error: $run: the renderer replayed does not send what the console sent" >&2
        exit 1
    fi
    for peer in ncurses termbox; do
        echo "'$bin/equivalence' '$out/$run.frames' '$out/$run.ours.stream' '$out/$run.$peer.stream' >'$out/$run.$peer.equivalence'" \
            >>"$out/equivalence.cmds"
    done
done
for rep in ascii none; do
    echo "'$bin/equivalence' '$out/tour.frames' '$out/tour.rep_$rep.stream' '$out/tour.ncurses.stream' >'$out/tour.rep_$rep.equivalence'" \
        >>"$out/equivalence.cmds"
done
if ! side_by_side "$out/equivalence.cmds" 8; then
    echo "error: streams that do not show the same thing; no figures compared:" >&2
    grep -L '^equivalent' "$out"/*.equivalence >&2
    exit 1
fi
for run in tour fill box random; do
    frames=$(field frames "$out/$run.ours.out")
    for side in ours ncurses termbox; do
        f=$out/$run.$side.out
        note "$run $side: $frames frames, $(field bytes "$f") bytes ($(div "$(field bytes "$f")" "$frames" 0) a frame," \
            "largest $(field max_frame_bytes "$f")), $(field instructions "$f") instructions" \
            "($(div "$(field instructions "$f")" "$frames" 0) a frame)"
    done
    b=$out/$run.bound
    note "$run: $(cat "$out/$run.ncurses.equivalence") (ncurses), $(cat "$out/$run.termbox.equivalence") (termbox);" \
        "the console's set-up $(field setup_bytes "$out/$run.ours.out") bytes, leaving $(field other_bytes "$out/$run.ours.out");" \
        "the renderer replayed sends the same bytes; the least any renderer could send $(field bound "$b")," \
        "under our renderer's limits $(field bound_limited "$b"); of the bytes sent, $(field protocol "$b") show nothing"
    sent=$(field sent "$b")
    bare=$((sent - $(field protocol "$b")))
    ratio "output_bytes_vs_full_bound.$run" "$(div "$sent" "$(field bound "$b")" 3)"
    ratio "output_bytes_vs_full_bound.$run.no_protocol" "$(div "$bare" "$(field bound "$b")" 3)"
    ratio "output_bytes_vs_full_bound.$run.limited" "$(div "$sent" "$(field bound_limited "$b")" 3)"
    ratio "output_bytes_vs_full_bound.$run.no_protocol.limited" "$(div "$bare" "$(field bound_limited "$b")" 3)"
    ratio "protocol_share.$run" "$(div "$(field protocol "$b")" "$sent" 4)"
    for peer in ncurses termbox; do
        ratio "output_bytes_vs_full_bound.$run.$peer" "$(div "$(field bytes "$out/$run.$peer.out")" "$(field bound "$b")")"
    done
    # What each of the renderer's limits costs alone, over the full bound.
    for limit in $(awk '$1 ~ /^bound_only\./ { sub(/^bound_only\./, "", $1); print $1 }' "$b"); do
        only=$(field "bound_only.$limit" "$b")
        note "$run: the full bound with only the limit $limit: $only bytes, $((only - $(field bound "$b"))) more"
        ratio "limit_cost.$run.$limit" "$(div "$only" "$(field bound "$b")" 4)"
    done
    # The terminal's own count against the console's writes: the tty adds nothing.
    ratio "arrived_vs_written.$run" "$(div "$(field arrived_bytes "$out/$run.ours.out")" "$(field written_bytes "$out/$run.ours.out")" 4)"
done
ratio output_bytes_vs_ncurses "$(div "$(field bytes "$out/tour.ours.out")" "$(field bytes "$out/tour.ncurses.out")")"
for rep in ascii none; do
    note "tour, REP $rep: $(field bytes "$out/tour.rep_$rep.out") bytes; $(cat "$out/tour.rep_$rep.equivalence") (against ncurses)"
    ratio "output_bytes_vs_ncurses.rep_$rep" "$(div "$(field bytes "$out/tour.rep_$rep.out")" "$(field bytes "$out/tour.ncurses.out")")"
done
ratio output_instructions_vs_ncurses \
    "$(div "$(field instructions "$out/tour.ours.out")" "$(field instructions "$out/tour.ncurses.out")")"
ratio output_largest_frame_vs_20KB "$(div "$(field max_frame_bytes "$out/tour.ours.out")" 20480)"
for peer in ncurses termbox; do
    for scene in fill box random; do
        b=$(field bytes "$out/$scene.$peer.out")
        [ "$b" -gt 0 ] && ratio "output_bytes_vs_$peer.$scene" "$(div "$(field bytes "$out/$scene.ours.out")" "$b")"
        ratio "output_instructions_vs_$peer.$scene" \
            "$(div "$(field instructions "$out/$scene.ours.out")" "$(field instructions "$out/$scene.$peer.out")")"
    done
done
ratio output_bytes_vs_termbox "$(div "$(field bytes "$out/tour.ours.out")" "$(field bytes "$out/tour.termbox.out")")"
ratio output_instructions_vs_termbox \
    "$(div "$(field instructions "$out/tour.ours.out")" "$(field instructions "$out/tour.termbox.out")")"
ours_ns=$(field cpu_ns_per_frame "$out/random.ours.time")
termbox_ns=$(field cpu_ns_per_frame "$out/random.termbox.time")
note "CPU time per random frame: ours $ours_ns ns (least $(field cpu_ns_per_frame_least "$out/random.ours.time")), termbox" \
    "$termbox_ns ns (least $(field cpu_ns_per_frame_least "$out/random.termbox.time")), the median of 300 runs each"
ratio cpu_per_frame_vs_termbox "$(div "$ours_ns" "$termbox_ns")"

# ---- 3b. The terminal console on a pseudo-terminal (alone but for the slow lines' waits) ----
echo "the terminal console on a pseudo-terminal (about 25 s)..." >&2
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
ratio pacing_accuracy "$(awk '$1 ~ /^pace.*worst_ratio$/ { d = $2 > 1 ? $2 - 1 : 1 - $2; if (d >= w) { w = d; r = $2 } }
    END { printf "%.4f", r }' "$t")"
for op in fill attribute display; do
    note "full-screen $op on the real console: $(field "pace.$op.cpu_ms_per_call" "$t") ms of CPU a call of" \
        "$(div "$(field "pace.fill.emulated_ms" "$t")" 1 1) ms"
    ratio "cpu_per_call.terminal.$op.ms" "$(div "$(field "pace.$op.cpu_ms_per_call" "$t")" 1 3)"
done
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
        "$bin/pty_drive" "$@" --until "ZOT first picture" -- "$bin/term_bench" --first | awk '$1 == "until_ms" { print $2 }'
    done | sort -g | sed -n 3p
}
answering=$(first_picture --answer)
silent=$(first_picture)
note "first picture: $answering ms on a terminal that answers the probe, $silent ms on one that never does"
ratio first_picture.answering_vs_20ms "$(div "$answering" 20)"
ratio first_picture.silent_vs_probe_wait "$(div "$silent" 150)"
# Time to the tour's name prompt on the screen, the median of five runs each.
name_prompt() {
    for run in 1 2 3 4 5; do
        # ESC at the prompt ends the tour with status 1.
        { "$bin/pty_drive" "$@" --until "Please enter your name" -- /bin/sh -c 'exec "$0"' "$dir/demo/zotdemo" || true; } |
            awk '$1 == "until_ms" { print $2 }'
    done | sort -g | sed -n 3p
}
prompt_answering=$(name_prompt --answer)
prompt_silent=$(name_prompt)
note "the tour's name prompt: $prompt_answering ms on a terminal that answers, $prompt_silent ms on one that never does"
ratio name_prompt_ms.answering "$prompt_answering"
ratio name_prompt_ms.silent "$prompt_silent"

# ---- 3a, the figures: the slow lines (scripts/bench_links.sh) ----
echo "waiting for the slow lines..." >&2
wait "$links_job"
link_figures_all

note "bench.sh took $(($(date +%s) - started)) s after the build"
echo
cat "$ratios"
