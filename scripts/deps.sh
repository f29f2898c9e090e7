# Sourced by the other scripts: makes sure what the build needs is there.
# On Debian or Ubuntu it checks the packages named: as root it installs what
# is missing; otherwise it names what to install and stops. Elsewhere (no
# dpkg-query) it checks only that cmake and a C++ compiler are on the PATH and
# leaves the rest to CMake, which names any library it cannot find.
# A first argument --no-install-recommends leaves out the recommended packages,
# which for the graphical ones would pull in whole desktops.
need_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        need_tools
        return
    fi
    local missing=()
    local apt_flags=()
    local p
    if [ "${1:-}" = "--no-install-recommends" ]; then
        apt_flags+=("$1")
        shift
    fi
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        # Another install under way (a second script, the system's own) is waited for.
        local wait_lock=(-o DPkg::Lock::Timeout=600)
        apt-get "${wait_lock[@]}" update -qq &&
            apt-get "${wait_lock[@]}" install -y -qq "${apt_flags[@]}" "${missing[@]}" >/dev/null || {
            echo "error: could not install ${missing[*]}" >&2
            exit 1
        }
    else
        echo "error: missing packages; install them with:" >&2
        echo "  sudo apt-get install ${apt_flags[*]} ${missing[*]}" >&2
        exit 1
    fi
}

# Without a package manager to ask: the tools themselves.
need_tools() {
    local missing=()
    command -v cmake >/dev/null 2>&1 || missing+=(cmake)
    if [ -z "${CXX:-}" ] && ! command -v g++ >/dev/null 2>&1 && ! command -v c++ >/dev/null 2>&1; then
        missing+=("a C++ compiler (g++, or CXX set)")
    fi
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "error: not on the PATH: ${missing[*]}" >&2
    exit 1
}

# Packages every build needs.
BUILD_PACKAGES=(cmake g++ make pkg-config)
# Packages the tests need on top (tmux and screen: the real multiplexers
# between the terminal console and libvterm; git: a consumer test fetches ZOT
# from this checkout).
TEST_PACKAGES=(libgtest-dev libgmock-dev libvterm-dev tmux screen git)
# Packages the benchmarks need (scripts/bench.sh; libtermbox-dev: termbox 1.1, the
# lightest peer); without them the build skips bench/ (without termbox, its replay).
BENCH_PACKAGES=(libbenchmark-dev libncurses-dev libvterm-dev valgrind libtermbox-dev)

# How many jobs the builds and test runs take: JOBS when it is set (JOBS=2 on
# a machine shared with others), else every processor. A JOBS that is no
# number stops the script here, as it is sourced, not in a build's -j.
case "${JOBS:-}" in
*[!0-9]* | 0*)
    echo "error: JOBS=$JOBS: give a number of jobs, 1 or more" >&2
    exit 2
    ;;
esac
jobs() { echo "${JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# Packages the fuzz targets need (libFuzzer comes with clang's run-time library).
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# The X server, input, screenshots and font that scripts/terminals.sh needs
# around the emulators (dbus-daemon brings dbus-run-session for VTE and konsole).
EMULATOR_BASE_PACKAGES=(xvfb xdotool imagemagick x11-apps fonts-dejavu-core dbus-daemon libvterm-dev)
# Packages the Windows cross build and its runs under Wine need (scripts/windows.sh).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64)
# Packages the web page needs (scripts/web.sh): emscripten builds it (with
# Debian's clang and binaryen, and the machine's node); its tests drive
# Debian's chromium, and check the page's glyphs against the font they came
# from (fonts-pc), with the text copy laid over the screen in DejaVu Sans
# Mono. node and npm are looked for on the PATH: they may come from
# elsewhere than Debian.
WEB_PACKAGES=(emscripten)
WEB_TEST_PACKAGES=(chromium fonts-pc fonts-dejavu-core)
