#!/usr/bin/env bash
# Runs the tour in real terminal emulators under Xvfb and checks what they
# show, picture by picture, against a reference shown in the same emulator.
#
#   bash scripts/terminals.sh [-j N] [EMULATOR...]
#
# EMULATOR is any of: xterm urxvt st kitty alacritty xfce4-terminal konsole
# mlterm lxterminal tmux screen (tmux and GNU screen run inside xterm). With
# none given all run, and TERMINALS.md and docs/pictures/ are written anew;
# with some given only build/terminals/ gets the results. Ends with status 1
# when any emulator shows any screen wrong. As root it installs the emulators
# (without their recommended packages), otherwise it names them.
#
# Each emulator gets its own X display, a fresh HOME, DejaVu Sans Mono 12,
# 80x25 cells, no scroll or menu bar and a steady cursor, once in 24-bit
# colour (COLORTERM=truecolor) and once in 16 colours (COLORTERM unset).
# Keys go by xdotool to the focused window, and so does one click: the
# tutorial page is opened by a click on its menu item. The click's pixel is
# found from the emulator's own mouse reports: right clicks (which the menu
# passes over) until the cell it reports is the item's, then the left
# button there. Before every picture the window is unmapped and mapped
# again, so that it repaints whole.
#
# The reference for each picture is the same emulator showing the same screen
# printed by screen_print, one cell at a time with its full SGR, which shares
# no code with the renderer under test. The screen comes from the headless
# tour run with the same keys (tour_screen), or, for the screens that hang on
# the clock (the greeting's two seconds, the random fill and storm), from the
# very bytes the program sent in this run, recorded by the relay between it
# and the emulator and replayed in libvterm (vt_screen). The pictures must be
# equal pixel for pixel, within pixel_fuzz (compare -metric AE -fuzz gives 0);
# where they are not, the rows and columns that differ are named and the
# difference picture is kept.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

all_emulators=(xterm urxvt st kitty alacritty xfce4-terminal konsole mlterm lxterminal tmux screen)
screens=(title name greeting menu page fill storm closing after)
out=$PWD/build/terminals
tools=build/terminals-tools
parallel=4

# ---- Set-up ----

packages_of() {
    case $1 in
        urxvt) echo rxvt-unicode ;;
        st) echo stterm ;;
        tmux | screen) echo xterm "$1" ;;
        *) echo "$1" ;;
    esac
}

build_tools() {
    cmake -S . -B "$tools" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_BUILD_TESTS=ON -DZOT_BUILD_BENCH=OFF >/dev/null &&
        cmake --build "$tools" -j "$(jobs)" --target zotdemo tour_screen screen_print vt_screen relay colour_chart >/dev/null
}

# Absolute paths, for the scripts the emulators run from their own HOME.
tool() { echo "$PWD/$tools/tests/emulators/$1"; }
zotdemo_bin() { echo "$PWD/$tools/demo/zotdemo"; }

# ---- The X server of one emulator ----

# Starts an X server on a display number it finds free itself (so that runs
# side by side never collide) and prints that number. It must not reset when
# one emulator leaves: for a moment then the next one could not connect.
start_xvfb() {
    local dir=$1 i
    rm -f "$dir/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    for i in $(seq 200); do
        if [ -s "$dir/display" ] && [ -e "/tmp/.X11-unix/X$(head -n 1 "$dir/display")" ]; then
            head -n 1 "$dir/display"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

stop_xvfb() { [ -f "$1/xvfb.pid" ] && kill "$(cat "$1/xvfb.pid")" 2>/dev/null; }

# ---- Launching an emulator ----

# Settings that only a file in the fresh HOME can give.
write_config() {
    local emu=$1 home=$2
    mkdir -p "$home/.config" "$home/run"
    chmod 700 "$home/run"
    case $emu in
        mlterm)
            mkdir -p "$home/.mlterm"
            printf 'type_engine = xft\nfontsize = 16\nuse_scrollbar = false\nblink_cursor = false\n' >"$home/.mlterm/main"
            printf 'DEFAULT = DejaVu Sans Mono\n' >"$home/.mlterm/aafont"
            ;;
        lxterminal)
            mkdir -p "$home/.config/lxterminal"
            printf '[general]\nfontname=DejaVu Sans Mono 12\nhidescrollbar=true\nhidemenubar=true\ncursorblinks=false\ngeometry_columns=80\ngeometry_rows=25\n' \
                >"$home/.config/lxterminal/lxterminal.conf"
            ;;
        konsole)
            # Neither toolbar: only a file can hide them.
            printf '[MainWindow][Toolbar mainToolBar]\nHidden=true\n\n[MainWindow][Toolbar sessionToolbar]\nHidden=true\n' \
                >"$home/.config/konsolerc"
            ;;
        tmux)
            # No status line (it would take a row), and the outer xterm's 24-bit colour.
            printf 'set -g status off\nset -as terminal-features ",xterm*:RGB"\n' >"$home/tmux.conf"
            ;;
        screen)
            printf 'startup_message off\nautodetach off\n' >"$home/screenrc"
            ;;
    esac
}

# The emulator's command line, running the script $2 in HOME $3.
emulator_command() {
    local emu=$1 cmd=$2 home=$3
    case $emu in
        xterm) echo_args xterm -fa 'DejaVu Sans Mono' -fs 12 -geometry 80x25+0+0 +sb -xrm 'XTerm*cursorBlink: false' -e "$cmd" ;;
        tmux) emulator_command xterm "$(inside tmux "$cmd" "$home")" "$home" ;;
        screen) emulator_command xterm "$(inside screen "$cmd" "$home")" "$home" ;;
        urxvt) echo_args urxvt -fn 'xft:DejaVu Sans Mono:size=12' -geometry 80x25+0+0 +sb -e "$cmd" ;;
        st) echo_args stterm -f 'DejaVu Sans Mono:size=12' -g 80x25+0+0 -e "$cmd" ;;
        kitty)
            echo_args env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o 'font_family=DejaVu Sans Mono' -o font_size=12 \
                -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c \
                -o cursor_blink_interval=0 -o placement_strategy=top-left "$cmd"
            ;;
        alacritty)
            echo_args env LIBGL_ALWAYS_SOFTWARE=1 alacritty -o 'font.normal.family=DejaVu Sans Mono' -o font.size=12 \
                -o window.dimensions.columns=80 -o window.dimensions.lines=25 -o cursor.style.blinking=Never -e "$cmd"
            ;;
        xfce4-terminal)
            echo_args dbus-run-session -- xfce4-terminal --disable-server --geometry 80x25+0+0 --hide-menubar \
                --hide-toolbar --hide-scrollbar --font='DejaVu Sans Mono 12' -x "$cmd"
            ;;
        konsole)
            echo_args dbus-run-session -- konsole --nofork --hide-menubar --hide-tabbar \
                -p 'Font=DejaVu Sans Mono,12' -p TerminalColumns=80 -p TerminalRows=25 -p ScrollBarPosition=2 \
                -p BlinkingCursorEnabled=false -p ShowTerminalSizeHint=false -e "$cmd"
            ;;
        mlterm) echo_args mlterm -geometry 80x25+0+0 -e "$cmd" ;;
        lxterminal) echo_args dbus-run-session -- lxterminal --geometry=80x25 -e "$cmd" ;;
    esac
}

# Arguments one per line, so that a caller can read them back as an array.
echo_args() { printf '%s\n' "$@"; }

# A script that runs $2 inside the multiplexer $1.
inside() {
    local mux=$1 cmd=$2 home=$3 script=$3/in-$1.sh
    case $mux in
        tmux) printf '#!/bin/sh\nexec tmux -f "%s/tmux.conf" -S "%s/tmux.sock" new-session "%s"\n' "$home" "$home" "$cmd" >"$script" ;;
        screen) printf '#!/bin/sh\nexec screen -c "%s/screenrc" "%s"\n' "$home" "$cmd" >"$script" ;;
    esac
    chmod +x "$script"
    echo "$script"
}

# Starts emulator $1 on display $2 running script $3 with a fresh HOME $4;
# sets launched_pid.
launch() {
    local emu=$1 disp=$2 cmd=$3 home=$4
    rm -rf "$home"
    mkdir -p "$home"
    write_config "$emu" "$home"
    local -a argv
    mapfile -t argv < <(emulator_command "$emu" "$cmd" "$home")
    env -i HOME="$home" PATH="$PATH" DISPLAY=":$disp" LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/run" \
        XDG_CONFIG_HOME="$home/.config" setsid "${argv[@]}" >"$home/emulator.log" 2>&1 &
    launched_pid=$!
}

# Ends what launch started: the emulator's process group, and a
# multiplexer's server that outlives its window.
finish() {
    local pid=$1 home=$2
    [ -S "$home/tmux.sock" ] && tmux -S "$home/tmux.sock" kill-server 2>/dev/null
    kill -- "-$pid" 2>/dev/null
    sleep 0.2
    kill -9 -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# The emulator's window: the largest top-level window on the display once
# one shows; waits up to 30 s.
find_window() {
    local disp=$1 i w best area best_area
    for i in $(seq 300); do
        best='' best_area=0
        for w in $(DISPLAY=":$disp" xdotool search --onlyvisible --maxdepth 1 . 2>/dev/null); do
            area=$(DISPLAY=":$disp" xdotool getwindowgeometry --shell "$w" 2>/dev/null |
                awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w*h}')
            [ "${area:-0}" -gt "$best_area" ] && best=$w best_area=$area
        done
        [ "$best_area" -gt 40000 ] && { echo "$best"; return 0; }
        sleep 0.1
    done
    return 1
}

wait_for_file() {
    local file=$1 tries=$(($2 * 20)) i
    for i in $(seq "$tries"); do
        [ -e "$file" ] && return 0
        sleep 0.05
    done
    return 1
}

# ---- Pictures ----

# The window as it shows after a full repaint, focused.
# The repaint is done once two pictures a quarter of a second apart are the
# same: on a busy machine an emulator may take seconds over it, and a
# picture taken halfway has half the old screen. A blinking screen may never
# hold still; after about 8 s its last picture is taken as it is.
shot() {
    local disp=$1 win=$2 png=$3 tries last='' now
    DISPLAY=":$disp" timeout 10 xdotool windowunmap --sync "$win"
    DISPLAY=":$disp" timeout 10 xdotool windowmap --sync "$win"
    DISPLAY=":$disp" timeout 5 xdotool windowfocus --sync "$win"
    sleep 0.7
    for tries in $(seq 1 30); do
        DISPLAY=":$disp" xwd -nobdrs -id "$win" -out "$png.xwd" || return 1
        now=$(md5sum <"$png.xwd" | cut -c1-32)
        [ "$now" = "$last" ] && break
        last=$now
        sleep 0.25
    done
    convert "$png.xwd" "$png" && rm -f "$png.xwd"
}

# A blinking screen: one repaint, then pictures every 0.2 s for a bit over a
# second, so that both phases of the blink are caught: $3.png, $3.2.png ...
blink_shots=6
shot_series() {
    local disp=$1 win=$2 base=$3 i
    shot "$disp" "$win" "$base.png"
    for i in $(seq 2 "$blink_shots"); do
        sleep 0.2
        DISPLAY=":$disp" xwd -nobdrs -id "$win" -out "$base.xwd" && convert "$base.xwd" "$base.$i.png" && rm -f "$base.xwd"
    done
}

# The pixels of a picture, as a checksum.
pixel_sum() { convert "$1" rgb:- | md5sum | cut -c1-32; }

# The picture of a series showing the most of the blinking line (row 24):
# the README's picture has its text on.
brightest() {
    local f best='' mean top=-1
    for f in "$@"; do
        mean=$(convert "$f" -gravity south -crop 100%x8%+0+0 -colorspace gray -format '%[fx:int(1000*mean)]' info:)
        [ "$mean" -gt "$top" ] && top=$mean best=$f
    done
    echo "$best"
}

# A blinking screen passes when every picture of the emulator's series
# equals some picture of the reference's; otherwise the first picture is
# compared with the reference's first for the report.
compare_series() {
    local run=$1 s=$2 f
    local -A ref_sums=()
    for f in "$run/ref/$s".png "$run/ref/$s".*.png; do [ -f "$f" ] && ref_sums[$(pixel_sum "$f")]=1; done
    for f in "$run/$s".png "$run/$s".*.png; do
        [[ $f == *.diff.png ]] && continue
        [ -n "${ref_sums[$(pixel_sum "$f")]:-}" ] && continue
        compare_pictures "$run/$s.png" "$run/ref/$s.png" "$run/$s.diff.png" "$run/$s.where" && echo "blink phase" >"$run/$s.where"
        return 1
    done
    return 0
}

# Sends the keys: xdotool key names, text:CHARS to type, or click:ROW:COL
# for the left button on a cell.
send_keys() {
    local disp=$1 win=$2 k
    shift 2
    DISPLAY=":$disp" timeout 5 xdotool windowfocus --sync "$win"
    for k in "$@"; do
        case $k in
            text:*) DISPLAY=":$disp" xdotool type --delay 40 -- "${k#text:}" ;;
            click:*) click_cell "$disp" "$win" "${k#click:}" ;;
            *) DISPLAY=":$disp" xdotool key --delay 40 "$k" ;;
        esac
        sleep 0.05
    done
}

# ---- The mouse ----

# The relay's copy of what the emulator sent the program, for the tour
# under way (drive_tour sets it).
relay_input=''

# The cell of the last right-button press the emulator reported after byte
# $1 of the relay's input: "ROW COL", in the SGR form (ESC [ < 2 ; col ; row
# M) or the X10 one (ESC [ M, then 32 plus button, column and row).
reported_cell() {
    tail -c +"$(($1 + 1))" "$relay_input" | od -An -tu1 -v | tr -s ' \n' '\n\n' | awk '
        NF { b[n++] = $1 }
        END {
            for (i = 0; i + 5 < n; i++) {
                if (b[i] != 27 || b[i + 1] != 91) continue
                if (b[i + 2] == 77 && b[i + 3] == 34) { row = b[i + 5] - 32; col = b[i + 4] - 32 }
                if (b[i + 2] == 60 && b[i + 3] == 50 && b[i + 4] == 59) {
                    s = ""
                    for (j = i + 5; j < n && b[j] != 77 && b[j] != 109; j++) s = s sprintf("%c", b[j])
                    if (j < n && b[j] == 77 && split(s, v, ";") == 2) { col = v[1]; row = v[2] }
                }
            }
            if (row != "") print row, col
        }'
}

# One button at the window's pixel: press and release.
click_pixel() {
    local disp=$1 win=$2 x=$3 y=$4 button=$5
    DISPLAY=":$disp" xdotool mousemove --window "$win" "$x" "$y" click "$button"
}

# The pixel of the cell ROW COL (as "X Y"): first where an even grid of
# 80x25 cells over the window puts it, then moved by whole cells until a
# right click there is reported on the cell itself. Fails when the emulator
# reports nothing, or no such pixel is found in a few tries.
cell_pixel() {
    local disp=$1 win=$2 row=$3 col=$4 w h x y i size got r c
    read -r w h < <(DISPLAY=":$disp" xdotool getwindowgeometry --shell "$win" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
    x=$(((2 * col - 1) * w / 160))
    y=$(((2 * row - 1) * h / 50))
    for i in 1 2 3 4; do
        size=$(stat -c %s "$relay_input")
        click_pixel "$disp" "$win" "$x" "$y" 3
        got=''
        for _ in $(seq 40); do
            got=$(reported_cell "$size")
            [ -n "$got" ] && break
            sleep 0.05
        done
        [ -n "$got" ] || return 1
        read -r r c <<<"$got"
        if [ "$r" = "$row" ] && [ "$c" = "$col" ]; then
            # tmux takes a press of another button soon after one as no
            # press at all (its double-click detection): let that pass.
            sleep 0.5
            echo "$x $y"
            return 0
        fi
        x=$((x + (col - c) * w / 80))
        y=$((y + (row - r) * h / 25))
    done
    return 1
}

# The left button on the cell, once its pixel is found; a note where the
# emulator never said where the pointer was.
click_cell() {
    local disp=$1 win=$2 cell=$3 at
    if at=$(cell_pixel "$disp" "$win" "${cell%%:*}" "${cell##*:}"); then
        click_pixel "$disp" "$win" ${at% *} ${at#* } 1
    else
        echo "no click on row ${cell%%:*}, column ${cell##*:}: the emulator reported no mouse there" >>"$(dirname "$relay_input")/notes"
    fi
}

# Waits until the program has sent nothing for 0.6 s (up to $2 seconds).
settle() {
    local log=$1 limit=$(($2 * 10)) last=-1 same=0 size i
    for i in $(seq "$limit"); do
        size=$(stat -c %s "$log" 2>/dev/null || echo 0)
        if [ "$size" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 6 ] && return 0
        else
            same=0 last=$size
        fi
        sleep 0.1
    done
    return 1
}

# Holds the program's output at a whole frame; the log then is what the
# emulator shows.
hold() {
    kill -USR1 "$(cat "$1/relay.pid")" && wait_for_file "$1/tour.log.held" 10
}
release() { kill -USR2 "$(cat "$1/relay.pid")"; }

# How far a pixel's colour may be from the reference's and still count as
# the same: 3% of the range, about 8 of 255 a channel, for the faint edge a
# glyph's antialiasing bleeds into its neighbour, which konsole draws a shade
# differently from run to run (#0303AB for #0000AA). Any two colours of the
# PC palette differ by 85 of 255 in some channel, so a cell in a wrong colour
# or a wrong glyph's strokes still differ, in every pixel they cover.
pixel_fuzz=3%

# The pixel count of the difference; on any but seams, the difference
# picture and the cells it covers in $4 (a window of 80x25 cells).
compare_pictures() {
    local a=$1 b=$2 diff=$3 where=$4 ae
    ae=$(compare -metric AE -fuzz "$pixel_fuzz" "$a" "$b" "$diff" 2>&1 >/dev/null)
    # Anything but a number (pictures of different sizes, say) is a difference.
    [[ $ae =~ ^[0-9.e+]+$ ]] && ae=$(awk -v n="$ae" 'BEGIN{printf "%d", n}') || ae=-1
    if [ "$ae" = 0 ] || { [ "$ae" -gt 0 ] && only_seams "$a" "$b"; }; then
        rm -f "$diff"
        return 0
    fi
    cells_of_difference "$a" "$b" >"$where"
    return 1
}

# Whether every pixel in which the pictures differ lies on the first or last
# pixel line of its cell, fewer in any cell than the cell is wide. Where
# two glyphs of a run meet, st draws the faint seam of a full block a pixel
# to one side or the other, by where its drawing of the row was split
# (row 13, column 63 of the chart, one run in three). A wrong colour or a
# wrong glyph differs inside the cell, and is still seen.
only_seams() {
    local grid
    grid=$(cat "$(dirname "$1")/geometry" 2>/dev/null) || return 1
    convert "$1" "$2" -compose difference -composite -fuzz "$pixel_fuzz" -fill black -opaque black \
        -threshold 0 txt:- 2>/dev/null |
        awk -v grid="$grid" '
            BEGIN { split(grid, g, " "); left = g[1]; top = g[2]; cw = g[3]; ch = g[4]; if (cw <= 0 || ch <= 0) exit 1 }
            /^#/ || /black/ { next }
            {
                split($1, xy, "[,:]"); x = xy[1]; y = xy[2]
                row = int((y - top) / ch); line = y - (top + row * ch)
                if (line >= 1.5 && line <= ch - 1.5) exit 1
                if (++n[row "," int((x - left) / cw)] >= cw) exit 1
            }'
}

# The rows and columns the differing pixels span, from their bounding box
# and the cell grid found by calibrate (or the window split evenly).
cells_of_difference() {
    local box grid
    box=$(difference_box "$1" "$2")
    grid=$(cat "$(dirname "$1")/geometry" 2>/dev/null || identify -format '0 0 %[fx:w/80] %[fx:h/25]' "$1")
    echo "$box $grid" | awk '{
        cw = $7; ch = $8
        c1 = int(($3 - $5) / cw) + 1; c2 = int(($3 + $1 - 1 - $5) / cw) + 1
        r1 = int(($4 - $6) / ch) + 1; r2 = int(($4 + $2 - 1 - $6) / ch) + 1
        if (r1 == r2) r = "row " r1; else r = "rows " r1 "-" r2
        if (c1 == c2) c = "column " c1; else c = "columns " c1 "-" c2
        print r ", " c }'
}

# ---- Colours ----

pc_rgb=(0,0,0 0,0,170 0,170,0 0,170,170 170,0,0 170,0,170 170,85,0 170,170,170
    85,85,85 85,85,255 85,255,85 85,255,255 255,85,85 255,85,255 255,255,85 255,255,255)

# Samples the chart (colour_chart): the middle of each colour's block, in the
# upper half (blank cells for 0-7) and the lower (full blocks); prints the
# samples that are not the exact PC colour.
sample_chart() {
    local png=$1 w h n x fmt=''
    read -r w h < <(identify -format '%w %h' "$png")
    for n in $(seq 0 15); do
        x=$(((10 * n + 5) * w / 160))
        for y in $((13 * h / 50)) $((37 * h / 50)); do
            fmt+="$n %[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)]\n"
        done
    done
    convert "$png" -format "$fmt" info: | while read -r n rgb; do
        [ "$rgb" = "${pc_rgb[$n]}" ] || echo "$n:$rgb"
    done | sort -u -t: -k1,1n
}

# ---- One run of the tour ----

# The keys that lead to each screen, from the start; the headless tour
# reads the same lists.
keys_name=(text:Adz BackSpace text:a Home Insert "text:Lady " End)
keys_greeting=("${keys_name[@]}" Return)
keys_menu=("${keys_greeting[@]}" Down Down)
# The fill() page by a click on its item, "Fill() Demo", two below the bar.
fill_item=click:13:35
keys_page=("${keys_menu[@]}" "$fill_item")
keys_fill=("${keys_page[@]}" space)
keys_storm=("${keys_fill[@]}" space Down Down Down Down Down Down Return space space space)
keys_closing=("${keys_storm[@]}" space Escape)

# What the emulator runs for the tour: a user's screen first, then the tour
# through the relay once told to go, then its exit status, and it stays.
write_tour_script() {
    local run=$1 mode=$2 colour
    [ "$mode" = 24 ] && colour='env COLORTERM=truecolor' || colour='env -u COLORTERM'
    cat >"$run/tour.sh" <<EOF
#!/bin/sh
printf '\033[0m\033[H\033[2J\033[1muser@host\033[0m:\033[34m~\033[0m\$ echo before\nbefore\n\033[1muser@host\033[0m:\033[34m~\033[0m\$ zotdemo'
stty size > "$run/size"
touch "$run/ready"
while [ ! -e "$run/go" ]; do sleep 0.05; done
$colour "$(tool relay)" "$run/tour.log" "$run/relay.pid" "$(zotdemo_bin)"
echo \$? > "$run/status"
exec sleep 100000
EOF
    chmod +x "$run/tour.sh"
}

# The log as it stands, replayed in libvterm, as a reference dump.
log_dump() { "$(tool vt_screen)" "$1/tour.log" "$1/ref/$2.scr" 2>>"$1/notes"; }

# Drives the tour through every screen, taking the emulator's pictures and
# making the reference dumps; records what went wrong in notes.
drive_tour() {
    local emu=$1 disp=$2 run=$3 win start
    start=$(date +%s.%N)
    local home_dir=$run/home-tour
    relay_input=$run/tour.log.in
    launch "$emu" "$disp" "$run/tour.sh" "$home_dir"
    local pid=$launched_pid
    if ! wait_for_file "$run/ready" 40 || ! win=$(find_window "$disp"); then
        echo "the emulator did not come up: $(tail -n 2 "$home_dir/emulator.log" | tr '\n' ' ')" >>"$run/notes"
        finish "$pid" "$home_dir"
        return 1
    fi
    echo "$(date +%s.%N) $start" | awk '{printf "%.1f s\n", $1 - $2}' >"$run/first_picture"
    sleep 0.5
    [ "$(cat "$run/size")" = "25 80" ] || echo "the terminal is $(cat "$run/size") (rows columns), not 25 80" >>"$run/notes"
    shot "$disp" "$win" "$run/ref/after.png"
    touch "$run/go"
    wait_for_file "$run/relay.pid" 10
    settle "$run/tour.log" 20
    shot "$disp" "$win" "$run/title.png"
    "$(tool tour_screen)" "$run/ref/title.scr"

    send_keys "$disp" "$win" "${keys_name[@]}"
    settle "$run/tour.log" 10
    shot "$disp" "$win" "$run/name.png"
    "$(tool tour_screen)" "$run/ref/name.scr" "${keys_name[@]}"

    # The greeting stands two seconds: held at a whole frame once drawn.
    send_keys "$disp" "$win" Return
    sleep 1
    hold "$run" && shot "$disp" "$win" "$run/greeting.png" && log_dump "$run" greeting
    release "$run"

    settle "$run/tour.log" 10
    send_keys "$disp" "$win" Down Down
    settle "$run/tour.log" 10
    shot "$disp" "$win" "$run/menu.png"
    "$(tool tour_screen)" "$run/ref/menu.scr" "${keys_menu[@]}"

    # Inside GNU screen the tour keeps the mouse off (see known_causes):
    # the keys that move the bar there and Enter open the same page.
    if [ "$emu" = screen ]; then
        send_keys "$disp" "$win" Down Down Return
    elif [ "$emu" = xterm ] && [[ $run == */24 ]]; then
        zoom_frames "$disp" "$win" "$run"
    else
        send_keys "$disp" "$win" "$fill_item"
    fi
    settle "$run/tour.log" 10
    shot "$disp" "$win" "$run/page.png"
    "$(tool tour_screen)" "$run/ref/page.scr" "${keys_page[@]}"

    send_keys "$disp" "$win" space
    settle "$run/tour.log" 60
    shot "$disp" "$win" "$run/fill.png"
    log_dump "$run" fill

    # The storm runs until a key; the next key ends the pile of windows
    # under the blinking help line, which is held mid-way.
    send_keys "$disp" "$win" space
    settle "$run/tour.log" 10
    send_keys "$disp" "$win" Down Down Down Down Down Down Return
    settle "$run/tour.log" 10
    send_keys "$disp" "$win" space
    settle "$run/tour.log" 10
    send_keys "$disp" "$win" space
    sleep 2
    send_keys "$disp" "$win" space
    sleep 0.4  # the pile fills the heap within about a second
    hold "$run" && shot_series "$disp" "$win" "$run/storm" && log_dump "$run" storm
    release "$run"

    send_keys "$disp" "$win" space
    settle "$run/tour.log" 30
    send_keys "$disp" "$win" Escape
    settle "$run/tour.log" 10
    shot "$disp" "$win" "$run/closing.png"
    "$(tool tour_screen)" "$run/ref/closing.scr" "${keys_closing[@]}"

    send_keys "$disp" "$win" space
    wait_for_file "$run/status" 10 || echo "the tour did not end after the closing key" >>"$run/notes"
    sleep 0.3
    shot "$disp" "$win" "$run/after.png"
    [ "$(cat "$run/status" 2>/dev/null)" = 0 ] || echo "exit status $(cat "$run/status" 2>/dev/null)" >>"$run/notes"
    finish "$pid" "$home_dir"
}

# The click on the menu item, taken frame by frame: the menu shrinks shut
# and the tutorial page zooms open. The click's pixel is found first; then
# the relay holds the output and lets one frame through at a time; each is
# taken as it stands (no repaint: the animation shows no glyph that spills
# over its cell). Frames go to $run/zoom/.
zoom_frames() {
    local disp=$1 win=$2 run=$3 n=0 pid cell=${fill_item#click:} at
    pid=$(cat "$run/relay.pid")
    mkdir -p "$run/zoom"
    DISPLAY=":$disp" timeout 5 xdotool windowfocus --sync "$win"
    if ! at=$(cell_pixel "$disp" "$win" "${cell%%:*}" "${cell##*:}"); then
        echo "no click on row ${cell%%:*}, column ${cell##*:}: the emulator reported no mouse there" >>"$run/notes"
        return
    fi
    hold "$run" || return
    DISPLAY=":$disp" xwd -nobdrs -id "$win" -out "$run/zoom/0000.xwd"
    click_pixel "$disp" "$win" ${at% *} ${at#* } 1
    while [ "$n" -lt 400 ]; do
        rm -f "$run/tour.log.held"
        kill -URG "$pid"
        wait_for_file "$run/tour.log.held" 2 || break
        n=$((n + 1))
        DISPLAY=":$disp" xwd -nobdrs -id "$win" -out "$run/zoom/$(printf %04d "$n").xwd"
    done
    release "$run"
}

# The animated picture from the frames: 40 ms each (a little slower than
# the tour draws them, for the eye to follow), the first and last held a while.
make_gif() {
    local frames=("$1"/*.xwd)
    [ ${#frames[@]} -ge 3 ] || return 1
    convert -delay 80 "${frames[0]}" -delay 4 "${frames[@]:1:${#frames[@]}-2}" -delay 200 "${frames[-1]}" \
        -loop 0 -layers Optimize "$2"
}

# What the tour learnt from the probe (the bytes before its first frame):
# whether it sent REP, and for which glyphs (where it repeats non-ASCII
# glyphs too, the pictures prove the emulator repeats them right), and
# whether it paced its pictures by the emulator's status answers.
probe_findings() {
    local log=$1 start after
    start=$(LC_ALL=C grep -abo -m 1 $'\x1b\\[?2026h' "$log" | cut -d: -f1 | sed -n 1p)
    [ -n "$start" ] || return 0
    # The bytes from the first frame on, in a file of their own: grep -q on a
    # pipe ends early, and pipefail would take the writer's SIGPIPE for "no".
    after=$(dirname "$log")/after_probe.log
    tail -c +"$((start + 1))" "$log" >"$after"
    if LC_ALL=C grep -aqP '[\x80-\xbf]\x1b\[[0-9]+b' "$after"; then
        echo "REP sent for non-ASCII glyphs too"
    elif LC_ALL=C grep -aqP '[\x20-\x7e]\x1b\[[0-9]+b' "$after"; then
        echo "REP sent for ASCII only"
    else
        echo "no REP sent"
    fi
    # A status request after the first picture: the emulator answered the
    # probe's, and the pictures were paced by its answers. Otherwise a
    # cursor position request straight after a picture's end: paced by
    # those (the way out's own cursor questions come after a move).
    if LC_ALL=C grep -aq $'\x1b\\[5n' "$after"; then
        echo "pictures paced by its status answers"
    elif LC_ALL=C grep -aq $'\x1b\\[?2026l\x1b\\[6n' "$after"; then
        echo "no status answers: pictures paced by its cursor position reports"
    else
        echo "no status answers: pictures not paced by them"
    fi
    rm -f "$after"
}

# The colours the tour really used in this run: 24 when it sent any 24-bit SGR.
mode_used() { grep -aq $'\x1b\\[[0-9;]*38;2;' "$1/tour.log" && echo 24 || echo 16; }

# The colour chart drawn by the renderer in the tour's colours, its
# reference dump beside it.
chart_run() {
    local emu=$1 disp=$2 run=$3 mode=$4 win
    printf '#!/bin/sh\nexec "%s" %s "%s"\n' "$(tool colour_chart)" "$mode" "$run/ref/chart.scr" >"$run/chart.sh"
    chmod +x "$run/chart.sh"
    local home_dir=$run/home-chart
    launch "$emu" "$disp" "$run/chart.sh" "$home_dir"
    local pid=$launched_pid
    if win=$(find_window "$disp") && wait_for_file "$run/ref/chart.scr" 20; then
        sleep 1
        shot "$disp" "$win" "$run/chart.png"
    fi
    finish "$pid" "$home_dir"
}

# A copy of a dump with one cell made a white full block (219, attribute 15),
# which differs from the title screen's cell in every pixel: the pictures of
# two such cells show that a one-cell change is seen, and where cells lie.
changed_cell() {
    cp "$1" "$2"
    printf '\333\017' | dd of="$2" bs=1 seek=$(((($3 - 1) * 80 + $4 - 1) * 2)) conv=notrunc status=none
}

# The bounding box of the pixels in which two pictures differ by more than
# pixel_fuzz: W H X Y.
difference_box() {
    convert "$1" "$2" -compose difference -composite -fuzz "$pixel_fuzz" -fill black -opaque black \
        -threshold 0 -format '%@' info: 2>/dev/null |
        awk -F'[x+]' 'NF == 4 {print $1, $2, $3, $4}'
}

# From the two changed cells (row 3 column 5, row 22 column 70): the cell
# grid in the picture (left, top, width, height), into $run/geometry. Fails
# unless each change shows, and as no more than one and a half cells.
calibrate() {
    local run=$1 b1 b2
    b1=$(difference_box "$run/ref/title.png" "$run/ref/probe1.png")
    b2=$(difference_box "$run/ref/title.png" "$run/ref/probe2.png")
    # Kept for the report, should the check fail.
    echo "${b1:-none} ${b2:-none}" >"$run/probe_boxes"
    [ -n "$b1" ] && [ -n "$b2" ] || return 1
    # By the boxes' centres: a glyph's antialiasing may spill a pixel or two
    # into a neighbouring cell, on one side more than the other, and how far
    # depends on the font's rendering, which differs from machine to machine.
    echo "$b1 $b2" | awk '{
        x1 = $3 + $1 / 2; y1 = $4 + $2 / 2; x2 = $7 + $5 / 2; y2 = $8 + $6 / 2
        cw = (x2 - x1) / 65; ch = (y2 - y1) / 19
        if (cw <= 0 || ch <= 0 || $1 > 1.5 * cw || $2 > 1.5 * ch || $5 > 1.5 * cw || $6 > 1.5 * ch) exit 1
        printf "%.2f %.2f %.4f %.4f\n", x1 - 4.5 * cw, y1 - 2.5 * ch, cw, ch }' >"$run/geometry"
}

# Shows every reference dump with screen_print in the emulator and takes
# its picture beside the emulator's own.
reference_run() {
    local emu=$1 disp=$2 run=$3 mode=$4 win s
    local -a dumps=()
    for s in "${screens[@]}" chart; do
        [ "$s" = after ] && continue
        [ -f "$run/ref/$s.scr" ] && dumps+=("$run/ref/$s.scr")
    done
    [ ${#dumps[@]} -eq 0 ] && return 1
    if [ -f "$run/ref/title.scr" ]; then
        changed_cell "$run/ref/title.scr" "$run/ref/probe1.scr" 3 5
        changed_cell "$run/ref/title.scr" "$run/ref/probe2.scr" 22 70
        dumps+=("$run/ref/probe1.scr" "$run/ref/probe2.scr")
    fi
    printf '#!/bin/sh\nexec "%s" %s' "$(tool screen_print)" "$mode" >"$run/print.sh"
    printf ' "%s"' "${dumps[@]}" >>"$run/print.sh"
    chmod +x "$run/print.sh"
    local home_dir=$run/home-print
    launch "$emu" "$disp" "$run/print.sh" "$home_dir"
    local pid=$launched_pid
    if win=$(find_window "$disp"); then
        for s in "${dumps[@]}"; do
            wait_for_file "$s.shown" 20 || break
            if [ "$s" = "$run/ref/storm.scr" ]; then
                shot_series "$disp" "$win" "${s%.scr}"
            else
                shot "$disp" "$win" "${s%.scr}.png"
            fi
            touch "$s.next"
        done
    fi
    finish "$pid" "$home_dir"
}

# One colour mode of one emulator: tour, chart, references, comparisons.
# Writes result lines "SCREEN ok|missing|CELLS" to $run/results.
run_mode() {
    local emu=$1 disp=$2 run=$3 mode=$4 used s
    rm -rf "$run"
    mkdir -p "$run/ref"
    : >"$run/notes"
    write_tour_script "$run" "$mode"
    drive_tour "$emu" "$disp" "$run" || true
    used=$mode
    [ -f "$run/tour.log" ] && used=$(mode_used "$run")
    [ "$used" = "$mode" ] || echo "the tour used $used colours" >>"$run/notes"
    echo "$used" >"$run/mode_used"
    [ -f "$run/tour.log" ] && probe_findings "$run/tour.log" >>"$run/notes"
    chart_run "$emu" "$disp" "$run" "$used"
    reference_run "$emu" "$disp" "$run" "$used"
    : >"$run/results"
    if [ -f "$run/ref/title.png" ] && ! calibrate "$run"; then
        echo "the comparison did not see a single changed cell as one cell (the changes' boxes, W H X Y: $(cat "$run/probe_boxes"))" >>"$run/notes"
        echo "self-check failed" >>"$run/results"
    fi
    for s in "${screens[@]}" chart; do
        if [ ! -f "$run/$s.png" ] || [ ! -f "$run/ref/$s.png" ]; then
            echo "$s missing" >>"$run/results"
        elif [ "$s" = storm ] && compare_series "$run" "$s"; then
            echo "$s ok" >>"$run/results"
        elif [ "$s" != storm ] && compare_pictures "$run/$s.png" "$run/ref/$s.png" "$run/$s.diff.png" "$run/$s.where"; then
            echo "$s ok" >>"$run/results"
        else
            echo "$s $(cat "$run/$s.where")" >>"$run/results"
        fi
    done
    if [ "$mode" = 24 ] && [ -f "$run/chart.png" ]; then
        sample_chart "$run/chart.png" >"$run/colours"
    fi
}

emulator_version() {
    local p v=''
    for p in $(packages_of "$1"); do
        v+="${v:+ in }$p $(dpkg-query -W -f='${Version}' "$p" 2>/dev/null)"
    done
    # Read as "tmux 3.3a in xterm 379": the multiplexer first.
    [ "$1" = tmux ] || [ "$1" = screen ] && v="$(echo "$v" | awk -F' in ' '{print $2 " in " $1}')"
    echo "$v"
}

run_emulator() {
    local emu=$1 dir=$out/$1 disp
    rm -rf "$dir"
    mkdir -p "$dir"
    emulator_version "$emu" >"$dir/version"
    if ! disp=$(start_xvfb "$dir"); then
        echo "Xvfb did not start: $(tail -n 1 "$dir/xvfb.log")" >"$dir/failed"
        return
    fi
    run_mode "$emu" "$disp" "$dir/24" 24
    run_mode "$emu" "$disp" "$dir/16" 16
    stop_xvfb "$dir"
}

# ---- The table ----

# A screen's cell: ok, or what differs in which mode.
table_cell() {
    local dir=$1 s=$2 r24 r16
    r24=$(awk -v s="$s" '$1 == s {sub(/^[^ ]+ /, ""); print}' "$dir/24/results" 2>/dev/null)
    r16=$(awk -v s="$s" '$1 == s {sub(/^[^ ]+ /, ""); print}' "$dir/16/results" 2>/dev/null)
    if [ "$r24" = ok ] && [ "$r16" = ok ]; then
        echo "ok"
    else
        echo "24-bit: ${r24:-missing}; 16: ${r16:-missing}"
    fi
}

colours_cell() {
    local dir=$1
    if [ ! -f "$dir/24/colours" ]; then
        echo "not sampled"
    elif [ "$(cat "$dir/24/mode_used")" != 24 ]; then
        echo "16 colours only"
    elif [ ! -s "$dir/24/colours" ]; then
        echo "exact"
    else
        echo "limit: $(awk -F: '{printf "%s%s as %s", (NR > 1 ? ", " : ""), $1, $2}' "$dir/24/colours")"
    fi
}

keys_cell() {
    local dir=$1 s
    for s in name menu page; do
        grep -qx "$s ok" "$dir/24/results" 2>/dev/null && grep -qx "$s ok" "$dir/16/results" 2>/dev/null || {
            echo "see name, menu, page"
            return
        }
    done
    echo "ok"
}

# What is known of an emulator's failures, said where they show.
known_causes() {
    local emu=$1 dir=$2
    case $emu in
        mlterm)
            echo "font size 16 pixels (mlterm counts pixels, 12 points at 96 dpi)"
            grep -qv ' ok$' "$dir/24/results" 2>/dev/null &&
                echo "mlterm ignores an SGR of more than 10 parameters (the renderer keeps to 10: test_render checks it)"
            ;;
        konsole)
            echo "konsole's toolbar shows (its settings file did not hide it), the pictures include it"
            grep -qv ' ok$' "$dir/24/results" "$dir/16/results" 2>/dev/null &&
                echo "konsole's differences are a few pixels where glyphs spill over their cells (the fill's random glyphs), in other places from run to run, which the repaint before each picture does not even out as it does elsewhere"
            ;;
        tmux) echo "tmux set up with status off (its status line would take a row) and terminal-features ',xterm*:RGB'" ;;
        screen)
            echo "GNU screen set up with startup_message off and autodetach off"
            echo "the page opened by keys: the tour keeps the mouse off inside GNU screen, which holds a lone ESC back while a program has mouse reports on"
            grep -q '^after ok' "$dir/24/results" 2>/dev/null ||
                echo "GNU screen has no alternate screen unless .screenrc says altscreen on, so the user's screen does not come back"
            ;;
    esac
}

notes_cell() {
    local emu=$1 dir=$2
    {
        [ -f "$dir/failed" ] && cat "$dir/failed"
        cat "$dir/24/notes" "$dir/16/notes" 2>/dev/null | sort -u
        known_causes "$emu" "$dir"
    } | awk 'NF {printf "%s%s", (n++ ? "; " : ""), $0}'
}

write_table() {
    local file=$1 emu dir s
    shift
    {
        echo "# The tour in real terminal emulators"
        echo
        echo "Made by \`bash scripts/terminals.sh\` on $(date -u +%Y-%m-%d); do not edit by hand."
        echo "Each emulator ran under Xvfb with a fresh HOME, DejaVu Sans Mono 12, 80×25 cells,"
        echo "once in 24-bit colour and once in 16 colours. \"ok\" means the emulator's picture"
        echo "of that screen equals, pixel for pixel, the same screen printed in the same"
        echo "emulator by a plain cell-by-cell printer (see the script); otherwise the rows and"
        echo "columns that differ, in each mode. The screens: the title with the name prompt,"
        echo "the name typed and edited, the greeting, the menu with the bar moved, the"
        echo "\"fill()\" tutorial page (opened by a click on its menu item, two below the bar),"
        echo "the end of the fill demonstration, the window pile under"
        echo "the blinking help line, the closing message, and the terminal after the tour"
        echo "ended (compared with the same terminal before it started); chart is a colour"
        echo "chart drawn by the renderer. Colours: the 16 PC colours sampled in the 24-bit"
        echo "run; \"exact\" means every one is the PC's RGB, otherwise the emulator's limit"
        echo "(PC colour number as the RGB shown). Keys: the typed, edited and moved screens"
        echo "and the clicked page came out right. First picture: from starting the emulator to its first"
        echo "picture of the run. Before comparing, each run checks that two single changed"
        echo "cells show in the comparison, each as about one cell, and takes the cell grid from"
        echo "them to name the rows and columns of a difference. A difference's picture is"
        echo "kept as build/terminals/EMULATOR/24 or 16/SCREEN.diff.png."
        echo
        printf '| Emulator | %s | colours | keys | first picture | notes |\n' "$(printf '%s | ' "${screens[@]}" chart | sed 's/ | $//')"
        printf '|---%.0s' $(seq $((${#screens[@]} + 6)))
        echo '|'
        for emu in "$@"; do
            dir=$out/$emu
            printf '| %s |' "$(cat "$dir/version" 2>/dev/null || echo "$emu")"
            for s in "${screens[@]}" chart; do printf ' %s |' "$(table_cell "$dir" "$s")"; done
            printf ' %s | %s | %s | %s |\n' "$(colours_cell "$dir")" "$(keys_cell "$dir")" \
                "$(cat "$dir/24/first_picture" 2>/dev/null || echo -)" "$(notes_cell "$emu" "$dir")"
        done
    } >"$file"
}

# Whether every screen of the emulator came out right.
passed() {
    local dir=$out/$1
    [ ! -f "$dir/failed" ] && [ -s "$dir/24/results" ] && [ -s "$dir/16/results" ] &&
        ! grep -qv ' ok$' "$dir/24/results" "$dir/16/results"
}

# The README's pictures, from xterm in 24-bit colour.
copy_pictures() {
    mkdir -p docs/pictures
    local s
    for s in title menu fill; do cp "$out/xterm/24/$s.png" "docs/pictures/$s.png"; done
    cp "$(brightest "$out"/xterm/24/storm.png "$out"/xterm/24/storm.[0-9].png)" docs/pictures/storm.png
    # The animation only while it stays small.
    rm -f docs/pictures/zoom.gif
    if make_gif "$out/xterm/24/zoom" "$out/xterm/24/zoom.gif" &&
        [ "$(stat -c %s "$out/xterm/24/zoom.gif")" -lt 300000 ]; then
        cp "$out/xterm/24/zoom.gif" docs/pictures/zoom.gif
    fi
}

# ---- Main ----

main() {
    local -a chosen=()
    while [ $# -gt 0 ]; do
        case $1 in
            -j) parallel=$2; shift 2 ;;
            *) chosen+=("$1"); shift ;;
        esac
    done
    local full=0
    [ ${#chosen[@]} -eq 0 ] && chosen=("${all_emulators[@]}") && full=1
    local -a pkgs=()
    local emu
    for emu in "${chosen[@]}"; do
        case " ${all_emulators[*]} " in *" $emu "*) ;; *) echo "unknown emulator: $emu" >&2; exit 2 ;; esac
        read -ra p < <(packages_of "$emu")
        pkgs+=("${p[@]}")
    done
    need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    need_packages --no-install-recommends "${EMULATOR_BASE_PACKAGES[@]}" "${pkgs[@]}"
    build_tools || { echo "error: the tools did not build" >&2; exit 1; }
    mkdir -p "$out"
    local running=0
    for emu in "${chosen[@]}"; do
        run_emulator "$emu" &
        running=$((running + 1))
        if [ "$running" -ge "$parallel" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
    wait
    write_table "$out/TERMINALS.md" "${chosen[@]}"
    if [ "$full" = 1 ]; then
        cp "$out/TERMINALS.md" TERMINALS.md
        passed xterm && copy_pictures
    fi
    cat "$out/TERMINALS.md"
    local failed=0
    for emu in "${chosen[@]}"; do passed "$emu" || { echo "FAILED: $emu (see $out/$emu)"; failed=1; }; done
    return "$failed"
}

# On one line, so that bash has read the whole file before it runs any of it.
main "$@"; exit
