// The tutorial pages for clearscr(), helpline() and display(), and the
// help-line demonstration with its colour sweep.
#include "demo_internal.h"
#include "zot/console.h"
#include "zot/zot.h"

namespace zotdemo {

namespace {

// Shows one page in the pages' colours; returns the key that closed it.
int page(const char* const* lines, const char* title) {
    return zot::msgwin(yellow_on_blue, lines, title, zot::SH_RIGHT);
}

// The help line at work: a two-colour text, a bright one, then one text swept
// through 63 attributes and left blinking. It reads no key meanwhile, so keys
// pressed during it wait for the final read.
void show_off_helpline() {
    const char* const notice = "Now we're REALLY trying be noticed!";
    zot::helpline(grey_on_black, "LOOK!" "\xFF\x1E" "  Here's some help text down here!");
    zot::pc::delay(3000);
    zot::helpline(white_on_black, "Using a brighter color helps attract attention...");
    zot::pc::delay(3000);
    // All 16 foregrounds on blue, green and cyan, then the first 15 on red.
    for (int attr = 16; attr <= 78; ++attr) {
        zot::helpline(attr, notice);
        zot::pc::delay(10);
    }
    zot::helpline(blinking_yellow_on_red, notice);
    zot::pc::delay(2000);
}

}  // namespace

// One page on clearscr(), under the help line that explains the keys.
int csdemo() {
    zot::helpline(white_on_blue, help_move_on);
    return page(csmsg, "[ clearscr() ]");
}

// The helpline() page, then the help line at work, then a key.
int hldemo() {
    // No help line of its own first: the page stands over the caller's.
    if (page(hlmsg, "[ helpline() ]") == esc) return esc;
    show_off_helpline();
    zot::helpline(yellow_on_blue, help_to_menu);
    return zot::anykey();
}

// Two pages on display(); ESC on the first skips the second.
int dsdemo() {
    zot::helpline(white_on_blue, help_move_on);
    if (page(dsmsg, "[ display() pg. 1 ]") == esc) return esc;
    zot::helpline(yellow_on_blue, help_to_menu);
    return page(dsmsg2, "[ display() pg. 2 ]");
}

}  // namespace zotdemo
