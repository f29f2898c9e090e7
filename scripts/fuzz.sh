#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each
# for a set time: bash scripts/fuzz.sh [seconds], 60 by default. Any crash,
# sanitizer report, hang or failed check stops that target and fails the run;
# the input that did it is left in fuzz/out/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
seconds=${1:-60}
case "$seconds" in ''|*[!0-9]*) echo "usage: $0 [seconds]" >&2; exit 2 ;; esac
dir=build/fuzz
cmake -S fuzz -B "$dir" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$dir" --target fuzz_keydecode fuzz_library -j "$(jobs)" >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target; the first corpus directory takes what it finds, the
# committed seeds after it are only read.
run() {
    local name=$1 max_len=$2
    shift 2
    local work=fuzz/out/$name
    mkdir -p "$work"
    echo "== $name: ${seconds}s"
    "$dir/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix=fuzz/out/"$name"- "$work" "$@" 2>fuzz/out/"$name".log || {
        tail -n 40 fuzz/out/"$name".log >&2
        echo "error: fuzz_$name failed; see fuzz/out/$name.log" >&2
        return 1
    }
    grep -E '^stat::number_of_executed_units|^#[0-9]+[[:space:]]+DONE' fuzz/out/"$name".log
}
mkdir -p fuzz/out
run keydecode 512 fuzz/corpus/keys
run library 4096
