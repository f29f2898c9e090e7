// The guided tour of the ZOT library, as a callable program.
#pragma once

#include <cstdio>

// Runs the whole tour from a fresh module state and returns the exit status.
int zotdemo_main();

// What the command line asks for before the tour: nothing (returns -1: run
// the tour); --help or -h, --version or -V (the answer on out, returns 0);
// anything else (the mistake and the usage on err, returns 2). The status
// is the program's to end with.
int zotdemo_arguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err);
