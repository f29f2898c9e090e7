#include "zotdemo.h"

// The command line is answered first, so that --help needs no terminal.
int main(int argc, char** argv) {
    const int status = zotdemo_arguments(argc, argv, stdout, stderr);
    return status >= 0 ? status : zotdemo_main();
}
