#!/usr/bin/env bash
# Takes ZOT into small programs from outside, one way per call, builds them
# and runs them; each works on the headless console and checks the screen:
#   app    main.cpp alone, linking zot::zot and the console
#   todo   todo.cpp, linking the console and then a library of the
#          program's screens (screens.cpp) that links zot::zot alone
#   capp   main.c, a C program on the C interface
#   shadow shadow.cpp, with headers of its own named as ZOT's internal ones,
#          from a library linked after ZOT (as a folder and fetched only)
# ZOT is installed by install.sh, the README's recipe, as it stands.
#   run.sh WAY SOURCE WORK CMAKE CXX CC
# WAY is one of
#   install, install-shared   build ZOT (static, or BUILD_SHARED_LIBS=ON) and
#                             install it into WORK/prefix or WORK/prefix-shared;
#                             only what is installed is built, and every
#                             pkg-config file ends its last line
#   subdirectory              add_subdirectory of the checkout
#   fetchcontent              FetchContent from the checkout's git repository
#   find_package              find_package after install
#   find_package-shared       the same after install-shared, and only ZOT's
#                             own names exported from the shared libraries
#   pkg-config                plain compiler lines after install
#   pkg-config-shared         the same after install-shared
#   readme                    README.md and docs/ show each way exactly as
#                             used here
# Status 77 (skipped) for fetchcontent outside a git checkout.
set -euo pipefail
way=$1
src=$(cd "$2" && pwd)
work=$3
cmake=$4
cxx=$5
c_compiler=$6
here=$(cd "$(dirname "$0")" && pwd)
jobs=4
mkdir -p "$work"

# A fresh project folder named after the way, holding the programs' sources
# and the way's CMakeLists.txt; prints its path.
new_project() {
    local dir=$work/$1
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$here/main.cpp" "$here/main.c" "$here/screens.h" "$here/screens.cpp" "$here/todo.cpp" "$dir/"
    if [ -n "${2:-}" ]; then cp "$here/$2/CMakeLists.txt" "$dir/"; fi
    echo "$dir"
}

# Configures the project in $1 with the further arguments.
configure() {
    local dir=$1
    shift
    "$cmake" -S "$dir" -B "$dir/build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$c_compiler" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
}

# Adds the program with headers named as ZOT's internal ones to the project
# in $1.
add_shadow() {
    cp -r "$here/own" "$here/shadow.cpp" "$1/"
    cat "$here/shadow.cmake" >>"$1/CMakeLists.txt"
}

# Runs the programs built in $1.
run_programs() {
    local p
    for p in app todo capp; do "$1/$p"; done
    for p in shadow todo_shared; do
        if [ -e "$1/$p" ]; then "$1/$p"; fi
    done
}

# Builds the project in $1 and runs its programs.
build_and_run() {
    "$cmake" --build "$1/build" -j "$jobs"
    run_programs "$1/build"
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

# Installs ZOT into $1 by install.sh as it stands, in a folder of its own
# with the checkout as zot and HOME the folder, so "$HOME/.local" is $1;
# further arguments go to the configure step.
install_zot() {
    local prefix=$1 dir=$work/install-$(basename "$1")
    shift
    rm -rf "$dir" "$prefix"
    mkdir -p "$dir"
    ln -s "$src" "$dir/zot"
    local real_cmake=$cmake extra=("$@")
    cmake() {
        if [ "$1" = "-S" ]; then
            "$real_cmake" "$@" -DCMAKE_CXX_COMPILER="$cxx" "${extra[@]}"
        else
            "$real_cmake" "$@"
        fi
    }
    (cd "$dir" && HOME=$dir && . "$here/install.sh")
    unset -f cmake
    mv "$dir/.local" "$prefix"
    check_only_installed "$dir/build/zot"
    check_pc_files "$prefix"
}

# Fails when the build in $1 made more than it installs: tests, benchmarks
# or examples.
check_only_installed() {
    local targets
    targets=$("$cmake" --build "$1" --target help)
    for t in test_screen fast_path hello; do
        if grep -qw "$t" <<<"$targets"; then
            echo "error: the install recipe builds $t, which it does not install" >&2
            exit 1
        fi
    done
}

# Fails when a pkg-config file under $1 does not end its last line.
check_pc_files() {
    local pc
    for pc in $(find "$1" -name '*.pc'); do
        if [ "$(tail -c 1 "$pc" | od -An -c | tr -d ' ')" != '\n' ]; then
            echo "error: $pc does not end with a newline" >&2
            exit 1
        fi
    done
}

# Fails when a shared library under $1 is not named for the version in
# version.h (libzot_headless.so.MAJOR.MINOR, its soname the same).
check_sonames() {
    local major minor lib
    major=$(sed -n 's/^#define ZOT_VERSION_MAJOR \([0-9]*\)$/\1/p' "$src/zot/include/zot/version.h")
    minor=$(sed -n 's/^#define ZOT_VERSION_MINOR \([0-9]*\)$/\1/p' "$src/zot/include/zot/version.h")
    lib=$(find "$1" -name "libzot_headless.so.$major.$minor")
    if [ -z "$lib" ] || ! readelf -d "$lib" | grep -q "SONAME.*\[libzot_headless.so.$major.$minor\]"; then
        echo "error: no libzot_headless.so.$major.$minor with that soname under $1" >&2
        exit 1
    fi
}

# Fails when a shared library under $1 exports a name outside the namespace zot and the C interface.
check_exports() {
    local leaked
    leaked=$(find "$1" -name 'libzot*.so' -exec nm -D --defined-only {} + | awk 'NF >= 3 { print $3 }' |
        c++filt | grep -vE '^(zot::|typeinfo for zot::|typeinfo name for zot::|zot_)' |
        grep -vE '^(_init|_fini|_edata|_end|__bss_start)$' || true)
    if [ -n "$leaked" ]; then
        echo "error: the shared libraries export more than ZOT's names:" >&2
        echo "$leaked" | head -20 >&2
        exit 1
    fi
}

case "$way" in
install) install_zot "$work/prefix" ;;
install-shared)
    install_zot "$work/prefix-shared" -DBUILD_SHARED_LIBS=ON
    # Each console finds libzot.so beside it, loaded by whatever loads it
    # (another language's loader, say), with no LD_LIBRARY_PATH.
    for lib in "$work"/prefix-shared/lib*/libzot_*.so; do
        deps=$(env -u LD_LIBRARY_PATH ldd "$lib")
        if grep -q 'not found' <<<"$deps"; then
            echo "error: $(basename "$lib") does not find what it needs where it is installed:" >&2
            echo "$deps" >&2
            exit 1
        fi
    done
    ;;
subdirectory)
    dir=$(new_project subdirectory subdirectory)
    add_shadow "$dir"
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
    add_shadow "$dir"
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
    check_sonames "$work/prefix-shared"
    dir=$(new_project find_package-shared find_package)
    cat "$here/screens_shared.cmake" >>"$dir/CMakeLists.txt"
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
pkg-config | pkg-config-shared)
    prefix=$work/prefix
    [ "$way" = pkg-config-shared ] && prefix=$work/prefix-shared
    dir=$(new_project "$way")
    pc=$(find "$prefix" -name zot-headless.pc)
    # The lines from pkg-config.sh as they stand, with this build's compilers.
    c++() { "$cxx" "$@"; }
    cc() { "$c_compiler" "$@"; }
    (cd "$dir" && PKG_CONFIG_PATH=$(dirname "$pc") && export PKG_CONFIG_PATH && . "$here/pkg-config.sh")
    if [ "$way" = pkg-config-shared ]; then
        # A shared library of the screens on zot alone, complete by -z defs.
        (cd "$dir" && export PKG_CONFIG_PATH=$(dirname "$pc") &&
            c++ -std=c++17 -shared -fPIC screens.cpp $(pkg-config --cflags --libs zot) -Wl,-z,defs -o libscreens.so &&
            c++ -std=c++17 todo.cpp -L. -lscreens -Wl,-rpath,"$dir" $(pkg-config --cflags --libs zot-headless) -o todo_shared)
    fi
    # The shared libraries are found where they lie, with no LD_LIBRARY_PATH:
    # the pkg-config files carry their run path.
    (
        unset LD_LIBRARY_PATH
        run_programs "$dir"
    )
    ;;
readme)
    docs=("$src/README.md" "$src/docs/building.md" "$src/docs/c-interface.md")
    shown=$(cat "${docs[@]}")
    for f in subdirectory/CMakeLists.txt fetchcontent/CMakeLists.txt find_package/CMakeLists.txt pkg-config.sh \
        install.sh; do
        if [[ "$shown" != *"$(cat "$here/$f")"* ]]; then
            echo "error: neither README.md nor docs/ shows tests/consumer/$f as it is" >&2
            exit 1
        fi
    done
    # Every snippet of code there is the text of a file that a test builds.
    built=$(cat "$here"/*/CMakeLists.txt "$here"/*.sh "$here"/*.c "$here"/*.cpp "$here"/*.h \
        "$src"/examples/*.c "$src"/examples/*.cpp)
    snippets=$work/snippets
    rm -rf "$snippets"
    mkdir -p "$snippets"
    for doc in "${docs[@]}"; do
        awk -v dir="$snippets" -v name="$(basename "$doc")" '
            /^```(cmake|sh|c|cpp)$/ { n++; file = dir "/" name "." n; inside = 1; next }
            /^```/ { inside = 0; next }
            inside { print > file }' "$doc"
    done
    for f in "$snippets"/*; do
        [ -e "$f" ] || continue
        if [[ "$built" != *"$(cat "$f")"* ]]; then
            echo "error: a snippet in $(basename "$f" | sed 's/[.][0-9]*$//') is no tested file's text:" >&2
            head -5 "$f" >&2
            exit 1
        fi
    done
    echo "README.md and docs/ show every way in as the consumer tests use it, and only tested code"
    ;;
*)
    echo "usage: $0 WAY SOURCE WORK CMAKE CXX CC" >&2
    exit 2
    ;;
esac
