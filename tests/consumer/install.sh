# Only what is installed is built: the library, its consoles and zotdemo;
# ZOT's checkout is in the folder zot.
cmake -S zot -B build/zot -DCMAKE_BUILD_TYPE=Release \
    -DZOT_BUILD_TESTS=OFF -DZOT_BUILD_BENCH=OFF -DZOT_BUILD_EXAMPLES=OFF
cmake --build build/zot -j4
cmake --install build/zot --prefix "$HOME/.local"
