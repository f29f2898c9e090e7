#!/usr/bin/env bash
# Takes ZOT into the small program main.cpp from outside, one way per call,
# builds it and runs it (it draws a window on the headless console and checks
# the screen):
#   run.sh WAY SOURCE WORK CMAKE CXX
# WAY is one of
#   install, install-shared   build ZOT (static, or BUILD_SHARED_LIBS=ON) and
#                             install it into WORK/prefix or WORK/prefix-shared
#   subdirectory              add_subdirectory of the checkout
#   fetchcontent              FetchContent from the checkout's git repository
#   find_package              find_package after install
#   find_package-shared       the same after install-shared, and only ZOT's
#                             own names exported from the shared libraries
#   pkg-config                a plain compiler line after install
#   readme                    README.md shows each way exactly as used here
# Status 77 (skipped) for fetchcontent outside a git checkout.
set -euo pipefail
way=$1
src=$(cd "$2" && pwd)
work=$3
cmake=$4
cxx=$5
here=$(cd "$(dirname "$0")" && pwd)
jobs=4
mkdir -p "$work"

# A fresh project folder named after the way, holding main.cpp and the way's
# CMakeLists.txt; prints its path.
new_project() {
    local dir=$work/$1
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$here/main.cpp" "$dir/"
    if [ -n "${2:-}" ]; then cp "$here/$2/CMakeLists.txt" "$dir/"; fi
    echo "$dir"
}

# Configures the project in $1 with the further arguments.
configure() {
    local dir=$1
    shift
    "$cmake" -S "$dir" -B "$dir/build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
}

# Builds the project in $1 and runs its program.
build_and_run() {
    "$cmake" --build "$1/build" -j "$jobs"
    "$1/build/app"
}

# Fails when ZOT's own build leaked into the project in $1: its demo, tests or
# benchmarks configured, or its warning flags on the project's own file.
check_nothing_leaked() {
    local dir=$1 targets own_entry
    targets=$("$cmake" --build "$dir/build" --target help)
    for t in zotdemo zotdemo_lib test_screen fast_path hello; do
        if grep -qw "$t" <<<"$targets"; then
            echo "error: the parent project got ZOT's target $t" >&2
            exit 1
        fi
    done
    # Taken whole before it is searched: grep -q leaves at its first match,
    # and under pipefail the writer it cut off would fail the pipeline.
    own_entry=$(grep -F "$dir/main.cpp" "$dir/build/compile_commands.json" -B3 || true)
    if grep -qE -- '-Wall|-Wextra|-Werror' <<<"$own_entry"; then
        echo "error: ZOT's warning flags reached the parent's main.cpp" >&2
        exit 1
    fi
}

# Builds ZOT alone and installs it into $1; further arguments go to cmake.
install_zot() {
    local prefix=$1 build=$work/build-$(basename "$1")
    shift
    "$cmake" -S "$src" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
        -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=OFF -DZOT_BUILD_EXAMPLES=OFF "$@"
    "$cmake" --build "$build" -j "$jobs"
    rm -rf "$prefix"
    "$cmake" --install "$build" --prefix "$prefix"
}

# Fails when a shared library under $1 exports a name outside zot and platform.
check_exports() {
    local leaked
    leaked=$(find "$1" -name 'libzot*.so' -exec nm -D --defined-only {} + | awk 'NF >= 3 { print $3 }' |
        c++filt | grep -vE '^(zot::|platform::|typeinfo for (zot|platform)::|typeinfo name for (zot|platform)::)' |
        grep -vE '^(_init|_fini|_edata|_end|__bss_start)$' || true)
    if [ -n "$leaked" ]; then
        echo "error: the shared libraries export more than ZOT's names:" >&2
        echo "$leaked" | head -20 >&2
        exit 1
    fi
}

case "$way" in
install) install_zot "$work/prefix" ;;
install-shared) install_zot "$work/prefix-shared" -DBUILD_SHARED_LIBS=ON ;;
subdirectory)
    dir=$(new_project subdirectory subdirectory)
    ln -s "$src" "$dir/zot"
    configure "$dir"
    check_nothing_leaked "$dir"
    build_and_run "$dir"
    ;;
fetchcontent)
    if ! git -C "$src" rev-parse HEAD >/dev/null 2>&1; then
        echo "skipped: $src is not a git checkout"
        exit 77
    fi
    dir=$(new_project fetchcontent fetchcontent)
    configure "$dir" -DZOT_REPOSITORY="$src" -DZOT_TAG="$(git -C "$src" rev-parse HEAD)"
    check_nothing_leaked "$dir"
    # A parent can still ask for any of them.
    configure "$dir" -DZOT_BUILD_EXAMPLES=ON >/dev/null
    targets=$("$cmake" --build "$dir/build" --target help)
    if ! grep -qw hello <<<"$targets"; then
        echo "error: ZOT_BUILD_EXAMPLES=ON from the parent did not configure the examples" >&2
        exit 1
    fi
    configure "$dir" -DZOT_BUILD_EXAMPLES=OFF >/dev/null
    build_and_run "$dir"
    ;;
find_package)
    dir=$(new_project find_package find_package)
    configure "$dir" -DCMAKE_PREFIX_PATH="$work/prefix"
    build_and_run "$dir"
    ;;
find_package-shared)
    check_exports "$work/prefix-shared"
    dir=$(new_project find_package-shared find_package)
    configure "$dir" -DCMAKE_PREFIX_PATH="$work/prefix-shared"
    build_and_run "$dir"
    # Taken whole first, as above: ldd writes a line at a time and would
    # die of SIGPIPE behind a grep -q that had already matched.
    libs=$(ldd "$dir/build/app")
    if ! grep -q 'libzot.*\.so' <<<"$libs"; then
        echo "error: the program did not link the shared libraries" >&2
        exit 1
    fi
    ;;
pkg-config)
    dir=$(new_project pkg-config)
    pc=$(find "$work/prefix" -name zot-headless.pc)
    # The line from pkg-config.sh as it stands, with this build's compiler as c++.
    c++() { "$cxx" "$@"; }
    (cd "$dir" && PKG_CONFIG_PATH=$(dirname "$pc") && export PKG_CONFIG_PATH && . "$here/pkg-config.sh")
    "$dir/app"
    ;;
readme)
    readme=$(cat "$src/README.md")
    for f in subdirectory/CMakeLists.txt fetchcontent/CMakeLists.txt find_package/CMakeLists.txt pkg-config.sh; do
        if [[ "$readme" != *"$(cat "$here/$f")"* ]]; then
            echo "error: README.md does not show tests/consumer/$f as it is" >&2
            exit 1
        fi
    done
    echo "README.md shows every way in as the consumer tests use it"
    ;;
*)
    echo "usage: $0 WAY SOURCE WORK CMAKE CXX" >&2
    exit 2
    ;;
esac
