#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, failing on any report;
# with --shared, the same with shared libraries (BUILD_SHARED_LIBS=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
dir=build/test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_BUILD_TESTS=ON -DZOT_WERROR=ON)
case "${1:-}" in
--sanitize)
    dir=build/sanitize
    flags+=(-DZOT_SANITIZE=ON)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
--shared)
    dir=build/shared
    flags+=(-DBUILD_SHARED_LIBS=ON)
    ;;
"") ;;
*)
    echo "usage: $0 [--sanitize | --shared]" >&2
    exit 2
    ;;
esac
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(jobs)"
ctest --test-dir "$dir" --output-on-failure -j "$(jobs)"
