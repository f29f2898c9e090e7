# bench.sh's slow lines, sourced by it: the runs, started in the background
# early on, and their figures once they are done: the storm bench's on each
# line and kind of terminal, and the tour's own (bench/slow_tour.script).
# Uses bench.sh's out, bin, dir and its field, div, note, ratio and
# side_by_side; start_links sets links, kinds and links_job.

# The runs, side by side in the background.
start_links() {
    echo "the terminal console on slow lines, in the background (about 40 s)..." >&2
    links="9600:960 115200:11520 1M:125000 10M:1250000"
    kinds="answering reports_only silent round_trip"
    tour_runs="1 2 3 4 5"
    : >"$out/links.cmds"
    for link in $links; do
        name=${link%%:*}
        rate=${link#*:}
        for kind in $kinds; do
            answer=$(case $kind in answering) echo --answer ;; reports_only) echo --answer-reports ;;
                round_trip) echo --answer --answer-delay 100 ;; esac)
            mode=$(case $kind in answering | round_trip) echo --link ;; *) echo --echo ;; esac)
            echo "'$bin/pty_drive' $answer --rate $rate --log '$out/link.$kind.$name.log' 2000 -- '$bin/term_bench'" \
                "'$mode=$out/link.$kind.$name.txt' >'$out/link.$kind.$name.drive'" >>"$out/links.cmds"
        done
    done
    # The tour itself on the same lines, from a terminal that answers: the
    # name, the windows demonstration, a key 2 s into the storm and its echo,
    # the pile's first picture (bench/slow_tour.script). Five runs a line,
    # each started 2 s after the one before: the tour seeds its random
    # windows with the time in seconds, so the storm, and where the key falls
    # in it, differ from run to run.
    for link in $links; do
        name=${link%%:*}
        for run in $tour_runs; do
            echo "sleep $((2 * (run - 1))) && '$bin/pty_drive' --answer --rate ${link#*:} --script bench/slow_tour.script" \
                "--log '$out/link.tour.$name.$run.log' -- /bin/sh -c 'exec \"\$0\"' '$dir/demo/zotdemo'" \
                ">'$out/link.tour.$name.$run.drive'" >>"$out/links.cmds"
        done
    done
    side_by_side "$out/links.cmds" 36 &
}

# The figures of the runs start_links started, once they are done.
link_figures_all() {
    frame_us=16688.1  # a display frame
    for link in $links; do
        name=${link%%:*}
        rate=${link#*:}
        for kind in $kinds; do
            l=$out/link.$kind.$name.txt
            d=$out/link.$kind.$name.drive
            "$bin/link_figures" "$l" "$out/link.$kind.$name.log" "$rate" >"$out/link.$kind.$name.figures"
            f=$out/link.$kind.$name.figures
            key_at=$(field storm.key_seen_at_us "$l")
            echo_at=$(field key_echo_at_us "$d")
            echo_ms=$(awk -v a="$echo_at" -v b="$key_at" 'BEGIN { printf "%.1f", (a - b) / 1000 }')
            # A picture's time on this line: the mean update's bytes over the
            # rate (the mean, so that the goal does not loosen as the largest
            # grows), or a display frame where that is shorter.
            picture_ms=$(awk -v m="$(field mean_update "$f")" -v r="$rate" -v f="$frame_us" 'BEGIN {
                t = m / r * 1000; printf "%.2f", (t > f / 1000 ? t : f / 1000) }')
            # The updates that began to arrive once the program had the key, up to
            # and with the one that shows it.
            echo_updates=$(awk -v b="$key_at" '$1 == "update_after_key_us" && $2 > b { n++ } END { print n + 0 }' "$d")
            tag=$([ $kind = answering ] || echo ".$kind")
            note "line $name ($rate bytes a second), $kind: at most $(field backlog_pictures "$f") pictures" \
                "($(field backlog_bytes "$f") bytes) queued while it ran ($(field backlog_pictures.with_way_out "$f") with the way out)," \
                "largest update $(field largest_update "$f") bytes, mean $(field mean_update "$f"); the key echoed $echo_ms ms" \
                "after the program had it (a picture here $picture_ms ms), in update $echo_updates of those arriving since," \
                "$(field key_echo_ms "$d") ms after it was typed"
            ratio "link_backlog_at_terminal$tag.$name" "$(field backlog_pictures "$f")"
            # From when the key was typed, as the user waits for it.
            ratio "link_key_echo_vs_two_pictures$tag.$name" \
                "$(div "$(field key_echo_ms "$d")" "$(awk -v p="$picture_ms" 'BEGIN { print 2 * p }')")"
            ratio "link_key_echo_updates$tag.$name" "$echo_updates"
            [ $kind = answering ] || [ $kind = round_trip ] || continue
            program=$(awk '$1 ~ /^pace.*worst_ratio$/ { if ($2 > w) w = $2 } END { printf "%.4f", w }' "$l")
            note "line $name, $kind: at the terminal the worst run $(field pace_at_terminal "$f") of its limit" \
                "($(field terminal_ms "$f") ms against $(field owed_ms "$f") ms owed, $(field line_ms "$f") ms of line;" \
                "$(field frames_late "$f") frames late; zoombox $(field pace_at_terminal.zoombox "$f"), fill" \
                "$(field pace_at_terminal.fill "$f")), in the program $program"
            ratio "link_pace_at_terminal$tag.$name" "$(field pace_at_terminal "$f")"
            ratio "link_frames_late_at_terminal$tag.$name" "$(field frames_late "$f")"
            ratio "link_pace$tag.$name" "$program"
        done
    done

    # The tour on the slow lines: the key's echo from when it was typed against
    # two pictures' time (a picture: the mean update over the rate, or a display
    # frame where that is longer), and the most output queued from the key to
    # its echo, in mean updates; the median of the runs of each.
    median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    for link in $links; do
        name=${link%%:*}
        rate=${link#*:}
        : >"$out/link.tour.$name.runs"
        for run in $tour_runs; do
            d=$out/link.tour.$name.$run.drive
            mean=$(field mean_update "$d")
            picture_ms=$(awk -v m="$mean" -v r="$rate" -v f="$frame_us" 'BEGIN { t = m / r * 1000; printf "%.2f", (t > f / 1000 ? t : f / 1000) }')
            echo_ms=$(field script_echo_ms "$d")
            backlog=$(field span_backlog "$d")
            note "the tour on line $name ($rate bytes a second), run $run: the key 2 s into the storm echoed $echo_ms ms" \
                "after it was typed (a picture here $picture_ms ms, the mean update $mean bytes), at most $backlog" \
                "bytes queued meanwhile, $(field pty_bytes "$d") bytes in all"
            echo "$(div "$echo_ms" "$(awk -v p="$picture_ms" 'BEGIN { print 2 * p }')") $(div "$backlog" "$mean")" >>"$out/link.tour.$name.runs"
        done
        ratio "link_echo_vs_two_pictures.tour.$name" "$(awk '{ print $1 }' "$out/link.tour.$name.runs" | median)"
        ratio "link_backlog_at_terminal.tour.$name" "$(awk '{ print $2 }' "$out/link.tour.$name.runs" | median)"
        note "the tour on line $name: echo over two pictures $(awk '{ print $1 }' "$out/link.tour.$name.runs" | sort -g | tr '\n' ' ')," \
            "backlog in pictures $(awk '{ print $2 }' "$out/link.tour.$name.runs" | sort -g | tr '\n' ' ')"
    done
}
