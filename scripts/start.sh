#!/usr/bin/env bash
# Builds the demo and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOT_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target zotdemo -j "$(jobs)" >/dev/null
exec build/release/demo/zotdemo
