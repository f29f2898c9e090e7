// picker: a menu over the items given on the command line; prints the one
// chosen.
//
//   picker red green blue
//
// Enter prints the highlighted item on standard output and ends with status
// 0; ESC prints nothing and ends with status 1; a wrong command line is
// status 2. The menu fits 1 to 20 items of 1 to 71 characters.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zot/zot.h>

namespace {

constexpr int max_items = 20;
constexpr std::size_t max_width = 71;

// What is printed once the program ends, empty for nothing.
char choice[max_width + 1] = "";

// Runs at exit after the console has put the terminal back (the console
// registers its own exit hook when it starts, later than this one), so the
// line lands on the user's screen, not on the menu's.
void print_choice() {
    if (choice[0] != '\0') std::printf("%s\n", choice);
}

// True when the items fit the menu. An empty one cannot be shown: the menu's
// list ends at the first empty string.
bool items_fit(int count, char** items) {
    if (count < 1 || count > max_items) return false;
    for (int i = 0; i < count; ++i) {
        const std::size_t len = std::strlen(items[i]);
        if (len == 0 || len > max_width) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!items_fit(argc - 1, argv + 1)) {
        std::fprintf(stderr, "usage: picker ITEM... (1 to %d items of 1 to %zu characters)\n", max_items,
                     max_width);
        return 2;
    }
    std::atexit(print_choice);

    // The menu takes a list ended by an empty string.
    const char* items[max_items + 1];
    for (int i = 1; i < argc; ++i) items[i - 1] = argv[i];
    items[argc - 1] = "";

    using namespace zot;
    const int chosen = showmenu(makeattr(BLACK, CYAN), makeattr(WHITE, BLUE), "[ Pick one ]", items);
    if (chosen < 0) return 1;
    std::strcpy(choice, items[chosen]);
    return 0;
}
