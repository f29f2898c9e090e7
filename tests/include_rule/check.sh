#!/usr/bin/env bash
# Fails when a platform source includes an internal header it may not see:
# the core sees only its own ("core/..."), a console its own folder's and the
# core's, and a console's pure parts (terminal/pure) only theirs and the
# core's. Internal headers are included by their path from platform/, so the
# path says whose a header is; the installed ones (zot/...) are everyone's.
#   check.sh PLATFORM_FOLDER
set -euo pipefail
cd "$1"
find . \( -name '*.cpp' -o -name '*.h' \) -not -path './include/*' -print0 | xargs -0 grep -H '^#include "' |
    awk '{
        file = substr($0, 3, index($0, ":") - 3)
        match($0, /#include "[^"]*"/)
        header = substr($0, RSTART + 10, RLENGTH - 11)
        folder = file; sub(/\/.*/, "", folder)
        own = (file ~ /^terminal\/pure\//) ? "terminal/pure/" : folder "/"
        if (header ~ /^zot\// || header ~ /^core\// || index(header, own) == 1) next
        printf "error: %s includes \"%s\", which is not its own or the core'"'"'s\n", file, header
        bad = 1
    }
    END { exit bad }'
