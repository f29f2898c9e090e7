// The selection menu: a centred pop-up list with a highlight bar that the
// cursor keys, Tab and Shift-Tab move round, Enter chooses and ESC cancels;
// with the mouse on, a click chooses and the wheel moves the bar too.
#include "popup.h"
#include "wide.h"
#include "zot/zot.h"

namespace zot {

namespace {

enum menu_state { choosing = 0, chosen = 1, cancelled = 2 };

// Where the highlight goes for key k from index i among n items, before the
// wrap: one on, one back, to either end, or nowhere.
int moved(int k, int i, int n) {
    switch (k) {
        case KEY_TAB:
        case KEY_RIGHT:
        case KEY_DOWN:
        case KEY_WHEEL_DOWN:
            return i + 1;
        case KEY_SHIFT_TAB:
        case KEY_UP:
        case KEY_LEFT:
        case KEY_WHEEL_UP:
            return i - 1;
        case KEY_HOME:
            return 0;
        case KEY_END:
            return n - 1;
        default:
            return i;
    }
}

// Enter chooses, ESC cancels; every other key leaves the user choosing.
menu_state state_after(int k) {
    if (k == KEY_ENTER) return chosen;
    if (k == KEY_ESC) return cancelled;
    return choosing;
}

// More items than menu_max_items would put the window and its shadow off the
// screen, where nothing is saved or shown: the menu takes the first ones.
int items_shown(const char* const* m) {
    const int n = popup::count_lines(m);
    return n > menu_max_items ? menu_max_items : n;
}

// The item a press of the left button at mouserow(), mousecol() lies on: one
// of the n rows below row, between the frame's sides (the columns c - 1 to
// c + w, the items' width w and a blank either side); -1 for any other code
// or cell.
int clicked_item(int k, int row, int c, int w, int n) {
    if (k != KEY_MOUSE_PRESS || mousebutton() != MOUSE_LEFT) return -1;
    const int j = mouserow() - row - 1;
    const int col = mousecol();
    if (j < 0 || j >= n || col < c - 1 || col > c + w) return -1;
    return j;
}

// Past the last item is the first again, before the first is the last.
int wrapped(int i, int n) {
    if (i >= n) i = 0;
    if (i < 0) i = n - 1;
    return i;
}

}  // namespace

// One pass per key: the bar is drawn, a key moves it, and the item it left
// goes back to the normal colour.
int showmenu(int clrn, int clrr, const char* s, const char* const* m) {
    const int n = items_shown(m);
    if (n == 0) return -1;  // nothing to choose: as if cancelled, before any key
    const int w = popup::widest(m, n, s);
    const int row = popup::first_row(n);
    const int c = popup::text_col(w);
    const int opened = popup::open(n, w, clrn, s, SH_LEFT);
    for (int j = 0; j < n; ++j) display(row + 1 + j, c, clrn, m[j]);
    int i = 0;
    menu_state done = choosing;
    while (done == choosing) {
        // The bar is the item's own text redrawn, as wide as the item shows;
        // the cursor stands at its start, where screen readers and braille
        // displays, which follow the cursor, find the item chosen.
        display(row + 1 + i, c, clrr, m[i]);
        wide::gotoxy(c, row + 1 + i);
        const int o = i;
        const int k = getkey();
        done = state_after(k);
        i = wrapped(moved(k, i, n), n);
        if (const int hit = clicked_item(k, row, c, w, n); hit >= 0) {
            i = hit;
            done = chosen;
        }
        if (i != o) display(row + 1 + o, c, clrn, m[o]);
    }
    popup::close(opened);
    return done == chosen ? i : -1;
}

}  // namespace zot
