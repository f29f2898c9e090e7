#!/usr/bin/env bash
# Compiles the terminal console (and the core it links) as on a system that
# offers POSIX.1-2008 and nothing more: the GNU extensions the compiler turns
# on by default are off, so a Linux-only call fails to build here rather than
# on macOS or a BSD. Where the console uses something beyond POSIX it does so
# in code guarded by a check, with a POSIX fallback.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}"
dir=build/posix
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_WERROR=ON -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L" >/dev/null
cmake --build "$dir" -j "$(jobs)" --target zot_terminal
echo "posix_check: the terminal console builds with POSIX.1-2008 alone"
