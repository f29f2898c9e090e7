# After cmake --install; PKG_CONFIG_PATH names the prefix's lib/pkgconfig.
c++ -std=c++17 main.cpp $(pkg-config --cflags --libs zot-headless) -o app
