#!/usr/bin/env bash
# Runs the tour in real terminal emulators under Xvfb and checks what they
# show, picture by picture, against a reference shown in the same emulator.
#
#   bash scripts/terminals.sh [-j N] [EMULATOR...]
#
# EMULATOR is any of: xterm urxvt st kitty alacritty xfce4-terminal konsole
# mlterm lxterminal tmux screen (tmux and GNU screen run inside xterm), N how
# many run at once (4). With none given all run, and TERMINALS.md and
# docs/pictures/ are written anew; with some given only build/terminals/ gets
# the results. Ends with status 1 when any emulator shows any screen wrong.
# As root it installs the emulators (without their recommended packages),
# otherwise it names them.
#
# Each emulator is started as a user starts it, on its own X display, with a
# fresh HOME and nothing set for the colours: the tour finds out by itself
# what the emulator shows. Keys go by xdotool to the focused window, and so
# does one click, at the pixel the emulator's own mouse reports place on the
# cell. The emulators are a table (scripts/terminals/emulators.py); the
# driver over it is in Debian's python3, standard library only
# (scripts/terminals/main.py and the modules beside it say how each picture
# is taken and judged).
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# Debian's own python3, whatever else the PATH holds.
need_packages --no-install-recommends python3
python=/usr/bin/python3
[ -x "$python" ] || python=python3
driver=scripts/terminals/main.py

packages=$("$python" -B "$driver" --packages "$@") || exit 2
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# shellcheck disable=SC2086 # one package a word
need_packages --no-install-recommends "${EMULATOR_BASE_PACKAGES[@]}" $packages

tools=build/terminals-tools
targets=(zotdemo tour_screen screen_print vt_screen relay colour_chart)
cmake -S . -B "$tools" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_BUILD_TESTS=ON -DZOT_BUILD_BENCH=OFF >/dev/null &&
    cmake --build "$tools" -j "$(jobs)" --target "${targets[@]}" >/dev/null ||
    { echo "error: the tools did not build" >&2; exit 1; }

exec "$python" -B "$driver" "$@"
