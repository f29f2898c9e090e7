#!/usr/bin/env bash
# The Python module (bindings/python) over the shared libraries.
#
#   bash scripts/python.sh build   the shared consoles, in build/python, where
#                                  the installed module finds them
#   bash scripts/python.sh test    that, then the module installed into a
#                                  virtual environment of Debian's python3 and
#                                  its tests run with pytest: headless, and on
#                                  a pseudo-terminal through the terminal console
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

dir=build/python
venv=$dir/venv
python=/usr/bin/python3
# Debian's python3 with venv, pip, setuptools and wheel, to install the module
# from the checkout with nothing fetched; pytest; and pyte, the terminal
# emulator in which the tests run the terminal console.
PYTHON_PACKAGES=(python3 python3-venv python3-pip python3-setuptools python3-wheel python3-pytest python3-pyte)

# The two consoles the module loads, shared, and nothing else.
build_libraries() {
    need_packages "${BUILD_PACKAGES[@]}"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON -DZOT_WERROR=ON \
        -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=OFF -DZOT_BUILD_EXAMPLES=OFF -DZOT_BUILD_DEMO=OFF >/dev/null
    cmake --build "$dir" -j "$(jobs)" --target zot_terminal zot_headless >/dev/null
}

# pip installs from the checkout with nothing fetched: Debian's setuptools
# and wheel build the package (no build isolation, no index). The venv sees
# Debian's pytest and pyte (the tests' terminal emulator) through the system's
# site packages, and keeps the install out of the system's own Python.
install_module() {
    need_packages --no-install-recommends "${PYTHON_PACKAGES[@]}"
    # What an earlier build left (a module since removed) never reaches the install.
    rm -rf "$venv" bindings/python/build
    "$python" -m venv --system-site-packages "$venv"
    "$venv/bin/python" -m pip install -q --no-index --no-build-isolation ./bindings/python
}

case "${1:-}" in
build)
    build_libraries
    ;;
test)
    build_libraries
    install_module
    # From the folder of the tests, so that the module comes from the venv,
    # never from the checkout's sources beside them.
    cd bindings/python/tests
    "../../../$venv/bin/python" -m pytest -q -p no:cacheprovider .
    ;;
*)
    echo "usage: $0 build | test" >&2
    exit 2
    ;;
esac
