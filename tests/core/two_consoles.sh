#!/usr/bin/env bash
# Builds a program that links two consoles and checks that it goes no
# further than it may: a static build fails to link, on the name that says
# why; a shared one links, and the program ends before main with one line
# on stderr and status 2.
#   two_consoles.sh CMAKE BUILD_DIR TARGET PROGRAM SHARED
set -uo pipefail
cmake=$1 build=$2 target=$3 program=$4 shared=$5

built=$("$cmake" --build "$build" --target "$target" 2>&1)
status=$?
case "$shared" in
ON | on | TRUE | true | 1 | YES | yes) ;;
*)
    if [ "$status" -eq 0 ]; then
        echo "FAIL: $target linked"
        exit 1
    fi
    if ! grep -q "zot_link_only_one_console" <<<"$built"; then
        echo "FAIL: the link failed, but not on zot_link_only_one_console:"
        echo "$built"
        exit 1
    fi
    echo "ok: the link fails on zot_link_only_one_console"
    exit 0
    ;;
esac

if [ "$status" -ne 0 ]; then
    echo "FAIL: $target did not build:"
    echo "$built"
    exit 1
fi
err=$("$program" 2>&1 >/dev/null </dev/null)
status=$?
name=$(basename "$program")
pattern="^$name: two ZOT consoles in one program, zot_(headless and zot_terminal|terminal and zot_headless): link only one\$"
if [ "$status" -ne 2 ] || [ "$(wc -l <<<"$err")" -ne 1 ] || ! grep -Eq "$pattern" <<<"$err"; then
    echo "FAIL: status $status, stderr:"
    echo "$err"
    exit 1
fi
echo "ok: $err"
