// For the page's tests: a program that shows what reaches it, and ends in
// the ways a program can.
//   (no argument)   every key and mouse code getkey returns, in order, on
//                   the rows below the first (the mouse on)
//   args            argc and the length of each argument
//   print N         N lines on the standard output, then waits for a key
//   exit | abort | throw | trap
//                   ends so: exit(3), abort(), an exception no one catches,
//                   a trap
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "zot/console.h"
#include "zot/zot.h"

namespace {

// Text from row 2 on, 80 columns a row, as far as the screen goes.
void show_from_row_2(const std::string& s) {
    const int attr = zot::makeattr(zot::WHITE, zot::BLUE);
    for (std::size_t at = 0, row = 2; at < s.size() && row <= 25; at += 80, ++row)
        zot::display(static_cast<int>(row), 1, attr, s.substr(at, 80).c_str());
}

// Every code getkey returns, each followed by a blank, until the page closes.
[[noreturn]] void echo_keys() {
    zot::mouseon();
    zot::display(1, 1, zot::makeattr(zot::YELLOW, zot::BLUE), "Codes:");
    std::string codes;
    for (;;) {
        codes += std::to_string(zot::getkey()) + ' ';
        show_from_row_2(codes);
    }
}

void show_args(int argc, char** argv) {
    std::string s = "argc " + std::to_string(argc) + " lengths";
    for (int i = 0; i < argc; ++i) s += ' ' + std::to_string(argv[i] ? std::strlen(argv[i]) : 9999);
    zot::display(1, 1, zot::makeattr(zot::YELLOW, zot::BLUE), "Arguments:");
    show_from_row_2(s);
    zot::getkey();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode.empty()) echo_keys();
    if (mode == "args") show_args(argc, argv);
    if (mode == "print" && argc > 2) {
        for (int i = 1, n = std::atoi(argv[2]); i <= n; ++i) std::printf("line %d\n", i);
        std::fflush(stdout);
        zot::display(1, 1, zot::makeattr(zot::YELLOW, zot::BLUE), "Printed");
        zot::getkey();
    }
    zot::display(1, 1, zot::makeattr(zot::YELLOW, zot::BLUE), ("Ending: " + mode).c_str());
    if (mode == "exit") std::exit(3);
    if (mode == "abort") std::abort();
    if (mode == "throw") throw std::runtime_error("no one catches this");
    if (mode == "trap") __builtin_trap();
    return 0;
}
