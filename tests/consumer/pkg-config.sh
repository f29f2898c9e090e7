# After cmake --install; PKG_CONFIG_PATH names the prefix's lib/pkgconfig.
c++ -std=c++17 main.cpp $(pkg-config --cflags --libs zot-headless) -o app

# A library of the program's screens needs only the headers (zot); the
# program links it, then one console.
c++ -std=c++17 -c screens.cpp $(pkg-config --cflags zot)
ar rcs libscreens.a screens.o
c++ -std=c++17 todo.cpp libscreens.a $(pkg-config --cflags --libs zot-headless) -o todo

# A C program, with a C compiler.
cc main.c $(pkg-config --cflags --libs zot-headless) -o capp
