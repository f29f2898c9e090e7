// picker: a menu over the items given on the command line; prints the one
// chosen.
//
//   picker red green blue
//   colour=$(picker red green blue)
//
// The menu is drawn on the terminal itself, so standard output may go to a
// pipe. Enter prints the highlighted item on standard output, as it was
// given, and ends with status 0; ESC prints nothing and ends with status 1;
// a wrong command line, or no terminal to draw on, is status 2. The menu
// fits 1 to 20 items of 1 to 71 characters (UTF-8 on the command line,
// shown in code page 437: a character the screen lacks shows as '?').
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zot/console.h>
#include <zot/zot.h>

namespace {

constexpr int max_items = zot::menu_max_items;
constexpr int max_width = 71;

// The items as the screen shows them, one byte a character. Room for one
// more than fits, so that an item too long shows as such.
char shown[max_items][max_width + 2];

// What is printed once the program ends, empty for nothing: an item as
// given, at most four UTF-8 bytes for each character shown.
char choice[4 * max_width + 1] = "";

// Runs at exit after the console has put the terminal back (the console
// registers its own exit hook when it starts, later than this one), so the
// line lands on the user's screen, not on the menu's.
void print_choice() {
    if (choice[0] != '\0') std::printf("%s\n", choice);
}

// Turns the items into screen text; true when they fit the menu. An empty
// one cannot be shown: the menu's list ends at the first empty string.
bool items_fit(int count, char** items) {
    if (count < 1 || count > max_items) return false;
    for (int i = 0; i < count; ++i) {
        const int len = zot::from_utf8(shown[i], sizeof shown[i], items[i]);
        if (len == 0 || len > max_width) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    choice[0] = '\0';
    if (!items_fit(argc - 1, argv + 1)) {
        std::fprintf(stderr, "usage: picker ITEM... (1 to %d items of 1 to %d characters)\n", max_items, max_width);
        return 2;
    }
    std::atexit(print_choice);
    if (const char* why = zot::pc::start_console(zot::pc::CONSOLE_TTY)) {
        std::fprintf(stderr, "%s\n", why);
        return 2;
    }

    // The menu takes a list ended by an empty string.
    const char* items[max_items + 1];
    for (int i = 1; i < argc; ++i) items[i - 1] = shown[i - 1];
    items[argc - 1] = "";

    using namespace zot;
    const int chosen = showmenu(makeattr(BLACK, CYAN), makeattr(WHITE, BLUE), "[ Pick one ]", items);
    if (chosen < 0) return 1;
    std::snprintf(choice, sizeof choice, "%s", argv[chosen + 1]);
    return 0;
}
