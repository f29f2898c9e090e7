// The window stack: pop-up boxes over a saved copy of the screen beneath,
// closed again in reverse order with a shrinking animation.
#include <climits>
#include <cstddef>
#include <new>

#include "zot/console.h"
#include "wide.h"
#include "zot/zot.h"

namespace zot {

zotwin* cw = nullptr;

static_assert(sizeof(zotwin) <= zotwin_heap_bytes, "a window record fits the heap bytes charged for it");

namespace {

// The heap generation the stack's blocks were had under.
unsigned long stack_generation = zot::pc::heap_generation();

// Once the whole heap has been given back beneath the stack (a console reset
// between tests), its windows are gone with it: the stack is empty again
// rather than a chain into freed memory. Every call that follows cw comes
// through here first.
zotwin* current() {
    const unsigned long now = zot::pc::heap_generation();
    if (now != stack_generation) {
        cw = nullptr;
        stack_generation = now;
    }
    return cw;
}

using wide::coord;

// Shadow cells keep their characters and turn dark grey on black.
constexpr int shadow_attr = 8;

// The rectangle a window saves: box, shadow and a spare row and column. It
// is worked out wide; the record keeps the nearest ints, which differ only
// for a rectangle so far off the screen that nothing of it shows.
struct saved_rect {
    coord top, left, bottom, right;
};

// Any shadow value other than left or right is taken as no shadow.
saved_rect rect_for(coord row, coord col, coord rows, coord cols, int shadow) {
    if (shadow == SH_LEFT) return {row, col - 2, row + rows + 1, col + cols};
    if (shadow == SH_RIGHT) return {row, col, row + rows + 1, col + cols + 2};
    return {row, col, row + rows, col + cols};
}

// One column's worth more than the cells need, as the save area always had.
// 0 when no save area can be had at all: a rectangle without rows or columns
// (from a size far below zero) has nothing to save, and one too large for
// any heap to count would only overflow the count.
std::size_t save_bytes(const saved_rect& r) {
    const coord rows = r.bottom - r.top + 1;
    const coord cols = r.right - r.left + 1;
    if (rows < 1 || cols < 1) return 0;
    constexpr coord most = LLONG_MAX / 4;
    if (cols + 1 > most / rows) return 0;
    return static_cast<std::size_t>(2 * rows * (cols + 1));
}

// The shadow: the box's outline moved one row down and one column sideways,
// vertical strip first, then the horizontal one.
void draw_shadow(coord row, coord col, coord rows, coord cols, int shadow) {
    if (shadow == SH_LEFT) {
        wide::attribute(row + 1, col - 1, rows, 1, shadow_attr);
        wide::attribute(row + rows, col - 1, 1, cols, shadow_attr);
    } else if (shadow == SH_RIGHT) {
        wide::attribute(row + 1, col + cols, rows, 1, shadow_attr);
        wide::attribute(row + rows, col + 1, 1, cols, shadow_attr);
    }
}

// Puts the screen beneath the current window back over its whole rectangle.
void restore_beneath(const zotwin* w) { zot::pc::puttext(w->topc, w->topr, w->botc, w->botr, w->scrbuff); }

// Columns shrink faster than rows on a wide window, at most four a side. A
// window without rows (never opened by callers) shrinks sideways at full speed.
coord shrink_ratio(coord h, coord w) {
    const coord ratio = h > 0 ? w / h + 1 : 4;
    return ratio > 4 ? 4 : ratio;
}

// The closing animation: each frame stands alone on the restored background
// and shrinks towards a 2 x 2 box of corners at the centre.
void shrink(const zotwin* win) {
    coord h = coord{win->botr} - win->topr;
    coord w = coord{win->botc} - win->topc;
    const coord rt = win->topr + h / 2 - 1;
    const coord ct = win->topc + w / 2 - 1;
    const coord ratio = shrink_ratio(h, w);
    coord r1 = win->topr;
    coord c1 = win->topc;
    do {
        r1 += 1;
        c1 += ratio;
        h -= 2;
        w -= 2 * ratio;
        if (r1 > rt) r1 = rt;
        if (c1 > ct) c1 = ct;
        if (h < 2) h = 2;
        if (w < 2) w = 2;
        restore_beneath(win);
        wide::drawbox(r1, c1, h, w, win->att, win->bor, "");
    } while (h != 2 || w != 2);
}

}  // namespace

// Record and save area are both had before anything changes, so a push that
// runs out of heap leaves stack, screen and heap exactly as they were.
int newwin(int row, int col, int rows, int cols, int color, int border, const char* s, int shadow) {
    const saved_rect r = rect_for(row, col, rows, cols, shadow);
    current();  // a stack lost to a reset is forgotten before the new window links to it
    const std::size_t bytes = save_bytes(r);
    if (bytes == 0) return 0;
    void* record = zot::pc::malloc(zotwin_heap_bytes);
    if (!record) return 0;
    void* area = zot::pc::malloc(bytes);
    if (!area) {
        zot::pc::free(record);
        return 0;
    }
    cw = new (record) zotwin{wide::nearest_int(r.top),    wide::nearest_int(r.left),
                             wide::nearest_int(r.bottom), wide::nearest_int(r.right),
                             color, border, area, cw};
    zot::pc::gettext(cw->topc, cw->topr, cw->botc, cw->botr, cw->scrbuff);
    zoombox(row, col, rows, cols, color, border, s);
    draw_shadow(row, col, rows, cols, shadow);
    return 1;
}

// The final restore wipes the last frame; the cursor stays where that frame
// left it. Save area first, then the record, go back to the heap.
void rmwin() {
    zotwin* win = current();
    if (!win) return;
    shrink(win);
    restore_beneath(win);
    cw = win->prev;
    zot::pc::free(win->scrbuff);
    win->~zotwin();
    zot::pc::free(win);
}

void killwins() {
    while (current()) rmwin();
}

// Centred on the saved rectangle's width, which is why the text sits one or two
// columns off the box's own title for windows without a right shadow.
void wcenter(int row, int color, const char* s) {
    if (!current()) return;
    const auto len = static_cast<coord>(zot::pc::strlen(s));
    wide::display(coord{cw->topr} + row, cw->topc + (coord{cw->botc} - cw->topc) / 2 - len / 2 - 1, color, s);
}

void wheading(int color, const char* s) { wcenter(0, color, s); }

// Relative to the saved corner, not the box: with a left shadow that is two
// columns left of the box.
void wdisp(int row, int col, int attr, const char* chr) {
    if (!current()) return;
    wide::display(coord{cw->topr} + row, coord{cw->topc} + col, attr, chr);
}

}  // namespace zot
