#!/usr/bin/env bash
# The tour and the examples in a web page, on the browser console
# (zot::browser), built with Debian's emscripten.
#
#   bash scripts/web.sh          builds the page's folder, build/web/site, and
#                                serves it on 127.0.0.1 (the address printed on
#                                a line of its own) until Ctrl-C
#   bash scripts/web.sh build    builds the folder only
#   bash scripts/web.sh test     the browser tests: the page in headless
#                                Chromium against the headless console's
#                                screens, and the headless test suite and
#                                screens built for WebAssembly under node
#                                (the page built apart, in build/web-test, with
#                                a program of the tests' own beside the tour)
#   bash scripts/web.sh bench    the page's figures, "ratio NAME VALUE" lines
#   bash scripts/web.sh picture  README's picture of the page, docs/pictures/web_page.png
#   bash scripts/web.sh pack     the console as an npm package, with the tour and
#                                the examples: build/web/zot-console-VERSION.tgz
#
# The folder is all a static web host needs: zot_page.html, its script, style
# and glyphs (with the glyphs' licence), and each program as NAME.js and
# NAME.wasm, opened as zot_page.html?run=NAME. As root, what is missing is
# installed; PORT (default 8437, any free one when taken) sets the port.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
mode=${1:-serve}
case "$mode" in serve | build | test | bench | picture | pack) ;; *)
    echo "usage: bash scripts/web.sh [build|test|bench|picture|pack]" >&2
    exit 2
    ;;
esac

need_packages --no-install-recommends "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
for tool in node npm; do
    command -v "$tool" >/dev/null 2>&1 || { echo "error: $tool is not on the PATH (Node.js 20 or newer)" >&2; exit 1; }
done
# Debian's emscripten runs its JavaScript tools on node with the acorn that
# Debian keeps in its own folder of node modules.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

site=build/web/site

# The page's folder: the page, the tour and the examples, built small.
build_site() {
    emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=MinSizeRel -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=OFF \
        -DZOT_INSTALL=OFF -DZOT_WERROR=ON >/dev/null
    cmake --build build/web -j "$(jobs)"
}

# The same folder for the tests, in a build of its own: with the program of
# the page's own tests beside the tour and the examples (tests/browser).
build_test_site() {
    emcmake cmake -S . -B build/web-test -DCMAKE_BUILD_TYPE=MinSizeRel -DZOT_BUILD_TESTS=ON -DZOT_BUILD_BENCH=OFF \
        -DZOT_INSTALL=OFF -DZOT_WERROR=ON -DZOT_GTEST_SOURCE=/usr/src/googletest >/dev/null
    cmake --build build/web-test -j "$(jobs)" --target zot_page zotdemo hello form picker zot_polling zot_echo zot_within
}

# The npm package from a built folder ($1) into the folder $2: the console's
# files, and the tour and the examples as its programs; prints the tarball.
pack_package() {
    local from=$1 to=$2 version
    version=$(sed -n 's/^#define ZOT_VERSION_\(MAJOR\|MINOR\) \([0-9]*\).*/\2/p' zot/include/zot/version.h | paste -sd.)
    rm -rf "$to/package" && mkdir -p "$to/package/programs"
    sed "s/@VERSION@/$version.0/" platform/browser/web/package.json.in >"$to/package/package.json"
    cp platform/browser/web/README.md "$to/package/"
    for f in zot_console.js zot_picture.js zot_reader.js zot_console.css zot_vga_9x16.bin zot_vga_9x16_LICENSE.txt; do
        cp "$from/$f" "$to/package/"
    done
    for p in zotdemo hello form picker; do cp "$from/$p.js" "$from/$p.wasm" "$to/package/programs/"; done
    (cd "$to" && npm pack --silent ./package)
}

# playwright-core, as the lock file has it, in build/npm (it downloads no browser).
npm_modules() {
    mkdir -p build/npm
    cp tests/browser/package.json tests/browser/package-lock.json build/npm/
    (cd build/npm && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    export NODE_PATH=$PWD/build/npm/node_modules:$NODE_PATH
}

# Debian's chromium, or the one ZOT_CHROMIUM names.
find_chromium() {
    ZOT_CHROMIUM=${ZOT_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
    [ -x "$ZOT_CHROMIUM" ] || { echo "error: no chromium on the PATH (or set ZOT_CHROMIUM)" >&2; exit 1; }
    export ZOT_CHROMIUM
}

# The headless console's screens on this machine (keys_to_screen) and the
# check of the page's glyphs against their font.
build_native() {
    need_packages "${TEST_PACKAGES[@]}"
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOT_BUILD_TESTS=ON -DZOT_WERROR=ON >/dev/null
    cmake --build build/test -j "$(jobs)" --target keys_to_screen zot_fontbits test_webkeys
    ctest --test-dir build/test --output-on-failure -R 'web_glyphs|WebKey'
}

# The headless test suite and keys_to_screen built for WebAssembly, run under
# node: the library, the tour and the heap count the same there. GoogleTest
# is built from Debian's sources, with exceptions (the headless console
# throws them), memory that grows and the machine's files.
test_wasm() {
    local dir=build/wasm-node
    emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZOT_BUILD_TESTS=ON -DZOT_BUILD_BENCH=OFF \
        -DZOT_BUILD_EXAMPLES=OFF -DZOT_INSTALL=OFF -DZOT_WERROR=ON -DZOT_GTEST_SOURCE=/usr/src/googletest \
        -DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_EXE_LINKER_FLAGS="-fexceptions -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
    ctest --test-dir "$dir" --output-on-failure -j "$(jobs)"
    export ZOT_KEYS_TO_SCREEN_WASM=$PWD/$dir/tests/browser/keys_to_screen.js
}

case "$mode" in
build)
    build_site
    ;;
pack)
    build_site
    echo "$PWD/build/web/$(pack_package "$site" build/web)"
    ;;
serve)
    build_site
    exec node scripts/web_serve.js "$site" "${PORT:-8437}"
    ;;
test)
    need_packages --no-install-recommends "${WEB_TEST_PACKAGES[@]}"
    build_test_site
    build_native
    test_wasm
    npm_modules
    find_chromium
    ZOT_PACKAGE=$PWD/build/web-test/$(pack_package build/web-test/site build/web-test)
    export ZOT_PACKAGE ZOT_WEB_SITE=$PWD/build/web-test/site ZOT_KEYS_TO_SCREEN=$PWD/build/test/tests/browser/keys_to_screen
    node --test tests/browser/
    ;;
bench | picture)
    need_packages --no-install-recommends "${WEB_TEST_PACKAGES[@]}"
    build_site >/dev/null
    npm_modules
    find_chromium
    export ZOT_WEB_SITE=$PWD/$site
    if [ "$mode" = bench ]; then node bench/web_bench.js; else node scripts/web_picture.js; fi
    ;;
esac
