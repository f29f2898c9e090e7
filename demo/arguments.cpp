// The tour's command line: none at all runs the tour; --help and --version
// answer and end, before the terminal is touched; anything else is a mistake.
#include <cstdio>
#include <cstring>

#include "zot/version.h"
#include "zotdemo.h"

namespace {

constexpr const char* usage = "usage: zotdemo [--help | --version]\n";

bool is(const char* arg, const char* long_form, const char* short_form) {
    return std::strcmp(arg, long_form) == 0 || std::strcmp(arg, short_form) == 0;
}

}  // namespace

int zotdemo_arguments(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    if (argc <= 1) return -1;
    const char* arg = argv[1];
    if (argc == 2 && is(arg, "--help", "-h")) {
        std::fputs(usage, out);
        std::fputs("The guided tour of ZOT, a text-mode screen library for the 80x25 PC screen:\n"
                   "a title screen, your name, then a menu of the library's calls at work.\n"
                   "It needs a terminal of at least 80 columns by 25 rows; ESC leaves every step.\n",
                   out);
        return 0;
    }
    if (argc == 2 && is(arg, "--version", "-V")) {
        std::fprintf(out, "zotdemo (ZOT) %d.%d\n", ZOT_VERSION_MAJOR, ZOT_VERSION_MINOR);
        return 0;
    }
    std::fprintf(err, "zotdemo: unexpected argument '%s'\n%s", arg, usage);
    return 2;
}
