#!/usr/bin/env bash
# Cross-builds ZOT for 64-bit Windows with MinGW-w64 and runs it under Wine:
# the library, both Windows consoles (zot_wincon, zot_headless), the demo, the
# examples and the headless test suite, then that suite under Wine, then the
# console's probe program and the tour's zotdemo.exe on a pseudo-terminal,
# their screens read back through libvterm (tests/windows/test_wine_*.cpp).
# Wine runs headless: no X server, a prefix of its own in a temporary folder,
# its server ended at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
need_packages --no-install-recommends "${WINDOWS_PACKAGES[@]}"

# Debian's wine64 package keeps its loader off the PATH.
wine=$(dpkg -L wine64 | grep -m1 '/wine64$' || true)
[ -x "$wine" ] || { echo "error: no wine64 loader found" >&2; exit 1; }

win_dir=build/windows
cmake -S . -B "$win_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DZOT_WINE="$wine" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_BUILD_TESTS=ON -DZOT_BUILD_BENCH=OFF -DZOT_WERROR=ON \
    -DZOT_GTEST_SOURCE=/usr/src/googletest >/dev/null
cmake --build "$win_dir" -j "$(jobs)"

# The tour's driver is a Linux program on the pseudo-terminal harness.
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_BUILD_TESTS=ON -DZOT_WERROR=ON >/dev/null
cmake --build build/test -j "$(jobs)" --target test_wine_tour test_wine_probe

tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all
# End the server the proper way (it ends its helper processes), never by killing them.
finish() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$tmp"
}
trap finish EXIT
mkdir -p "$WINEPREFIX"  # the server will not start for a prefix that is not there
wineserver -p </dev/null >/dev/null 2>&1
"$wine" wineboot --init </dev/null >/dev/null 2>&1

# ctest reads each test's output through a pipe: on a terminal Wine's
# console would wrap every character in cursor codes.
ctest --test-dir "$win_dir" --output-on-failure -j "$(jobs)" </dev/null

export ZOT_WINE="$wine"
ZOT_WINE_PROBE="$PWD/$win_dir/tests/windows/pty_probe.exe" build/test/tests/windows/test_wine_probe </dev/null
ZOT_WINE_EXE="$PWD/$win_dir/demo/zotdemo.exe" build/test/tests/windows/test_wine_tour </dev/null
