#!/usr/bin/env bash
# Builds the demo and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}"
dir=build/release
# The first build takes a while: say so, and let CMake show its progress then.
if [ ! -x "$dir/demo/zotdemo" ]; then
    echo "Building the tour in $dir (the first time takes a minute)..."
    quiet=/dev/stdout
else
    quiet=/dev/null
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=OFF \
    -DZOT_BUILD_EXAMPLES=OFF >"$quiet"
cmake --build "$dir" --target zotdemo -j "$(jobs)" >"$quiet"
exec "$dir/demo/zotdemo"
