// The live demonstrations: 750 random fills, 500 random recolourings of a
// plain text, and a storm and then a pile of random pop-up windows.
//
// Every random value is one rand() call, drawn in a fixed order, so a seed
// gives the same pictures on every machine.
#include <cstdint>

#include "demo_internal.h"
#include "zot/console.h"
#include "zot/zot.h"

namespace zotdemo {

namespace {

// A draw below n: rand() * n / 32768 in 32-bit arithmetic, truncated toward
// zero, so 0..n-1 for a positive n, 0 for n = 0, and -(|n|-1)..0 below that.
int below(int n) {
    const std::int32_t product = static_cast<std::int32_t>(zot::pc::rand()) * static_cast<std::int32_t>(n);
    return static_cast<int>(product / 32768);
}

// Shows one page in the pages' colours; returns the key that closed it.
int page(const char* const* lines, const char* title) {
    return zot::msgwin(yellow_on_blue, lines, title, zot::SH_RIGHT);
}

// The demonstration window of fill() and attribute(): interior rows 6 to 18,
// columns 6 to 73.
void open_work_window(const char* title) {
    zot::newwin(5, 5, 15, 70, yellow_on_black, zot::BORDER_SINGLE, title, zot::SH_RIGHT);
}

// One random block of glyphs. Blocks end on row 14 at the lowest (a start on
// row 17 may even give no rows), so the interior's last row stays blank.
void random_fill() {
    const int r = below(12) + 6;  // the block's own row, not the shared r
    rs = below(15 - r) + 1;
    c = below(68) + 6;
    cs = below(74 - c) + 1;
    a = below(127) + 1;
    b = below(255) + 1;
    zot::fill(r, c, rs, cs, a, static_cast<char>(b));
}

// One random recoloured block, reaching down to row 18 at the lowest.
void random_recolour() {
    const int r = below(12) + 6;  // the block's own row, not the shared r
    rs = below(19 - r) + 1;
    c = below(68) + 6;
    cs = below(74 - c) + 1;
    a = below(127) + 1;
    zot::attribute(r, c, rs, cs, a);
}

// The dull text that attribute() is about to liven up.
void write_plain_text() {
    zot::display(7, 12, grey_on_black, "Here is some rather plain looking text in plain old");
    zot::display(9, 12, grey_on_black, "boring light grey (yawn).  Not at all exciting, not at");
    zot::display(11, 12, grey_on_black, "all sexy.  Who'd wanna stare at an ugly screen like");
    zot::display(13, 12, grey_on_black, "this all day?");
    zot::display(15, 12, grey_on_black, "Please press a key to jazz this joint up!");
}

// Place, colour and border of a storm or pile window, cs columns wide: the
// frame stays within rows 4 to 21 and columns 3 to 79, its left shadow too.
void random_window() {
    r = below(14) + 4;
    c = below(78 - cs) + 3;
    a = below(127) + 1;
    b = below(3) + 1;
}

// Opens a window at the drawn place, with the user's name on its middle row
// in its own colour. Returns whether it opened.
int open_name_window(const char* title) {
    const int opened = zot::newwin(r, c, 5, cs, a, b, title, zot::SH_LEFT);
    if (opened) zot::display(r + 2, c + 2, a, name);
    return opened;
}

// The key or mouse press waiting, taken, or 0 when none waits. Mouse
// releases and wheel steps waiting are taken and passed over: the release
// of the click that closed the page before must not end the storm.
int waiting_key() {
    while (zot::pc::kbhit()) {
        const int key = zot::getkey();
        if (zot::isanykey(key)) return key;
    }
    return 0;
}

// One window at a time, each shown for a random moment and closed again,
// until a key waits; returns that key. A window that did not open is not
// closed: closing then would take away one of the fixed windows beneath.
int storm() {
    int key = 0;
    while (!(key = waiting_key())) {
        random_window();
        const int td = below(100) + 5;
        rs = open_name_window("");
        zot::pc::delay(td);
        if (rs == 1) zot::rmwin();
    }
    return key;
}

// Numbered windows piled up without closing any, until a key waits or the
// heap has no room for another; at least one is pushed. Returns the key
// that ended it, or 0 when the heap did.
int pile() {
    int key = 0;
    k = 0;
    do {
        random_window();
        ++k;
        zot::pc::itoa(k, num, 10);
        temp[0] = '\0';
        zot::mcat(temp, "#", num, "");
        rs = open_name_window(temp);
    } while (rs == 1 && !(key = waiting_key()));
    return key;
}

}  // namespace

// The fill() page, then 750 random blocks in a window left open.
int fldemo() {
    if (page(flmsg, "[ fill() ]") == esc) return esc;
    open_work_window(" Fill Demonstration ");
    for (k = 0; k < 750; ++k) random_fill();
    zot::helpline(yellow_on_blue, help_to_menu);
    return zot::anykey();  // the window stays open for the menu loop to close
}

// The attribute() page, a plain text, then 500 random recolourings of it.
int atdemo() {
    if (page(atmsg, "[ attribute() ]") == esc) return esc;
    open_work_window(" Attribute Demonstration ");
    write_plain_text();
    if (zot::anykey() == esc) return esc;
    for (k = 0; k < 500; ++k) random_recolour();
    zot::helpline(yellow_on_blue, help_to_menu);
    return zot::anykey();  // the window stays open for the menu loop to close
}

// The two window pages, two fixed windows, the storm over them, the pile,
// and at the end every window closed (ESC after the storm leaves that to
// the menu loop).
int wndemo() {
    zot::helpline(white_on_blue, help_move_on);
    if (page(wnmsg1, "[ newwin() ]") == esc) return esc;
    if (page(wnmsg2, "[ rmwin() ]") == esc) return esc;
    zot::helpline(white_on_blue, "Press any key for the next newwin() demo screen");
    // Just wide enough for the name with a blank either side inside the frame.
    cs = static_cast<int>(zot::pc::strlen(name)) + 4;
    zot::newwin(7, 10, 5, 55, yellow_on_blue, zot::BORDER_SINGLE, "", zot::SH_LEFT);
    zot::wdisp(2, 4, yellow_on_blue, "Notice how the pop-ups don't destroy these windows!");
    zot::newwin(14, 40, 5, 33, yellow_on_blue, zot::BORDER_SINGLE, "", zot::SH_LEFT);
    zot::wdisp(2, 4, yellow_on_blue, "And newwin()s are fast, too!");
    r = storm();  // the key that stopped the storm
    if (r == esc) return esc;
    zot::helpline(blinking_white_on_blue, "Press any key to remove all the windows!");
    const int key = pile();
    zot::helpline(yellow_on_blue, help_to_menu);
    r = key ? key : zot::anykey();
    zot::killwins();
    return r;
}

}  // namespace zotdemo
