// Fuzzing the library through its public calls on the headless console.
//
// The input is read as a program: a heap size, then a run of calls, each with
// arguments kept inside the limits callers promise (boxes on the screen,
// windows whose saved rectangle fits, fields and strings that end on the
// screen, text lists that fit a window) and with the keys an interactive call
// needs queued beforehand. Every argument the library only stores (attributes,
// border styles, characters) takes any value. A second set of the same calls
// takes coordinates and sizes from the whole int range, where the library
// must neither overflow nor store anything but the cells exact arithmetic
// puts in the array; the line editor gets texts with colour escapes anywhere,
// also last, and the menu empty and one-item lists.
//
// Checked after every call, besides what the sanitizers see:
// - the heap holds exactly one record and one save area per open window, and
//   the chain from cw is the stack of windows this program opened, also when
//   a console reset has taken the heap away beneath open windows;
// - newwin succeeds exactly when the heap has room, and a failed one changes
//   nothing; rmwin and killwins put back the screen each window covered and
//   change nothing else; msgwin and showmenu leave screen and stack as found;
// - fill, attribute, display, center, helpline and the window-relative texts
//   store exactly the cells a simple model says, and boxes stay in their cells;
// - interactive calls return the key that ended them and use no other key,
//   whatever mouse events they pass over on the way (the mouse is on but
//   after a console reset): releases and wheel steps for msgwin, releases
//   for showmenu (whose model follows the wheel's steps too), anything the
//   mouse does for the line editor;
// - strings and buffers passed in are written only where allowed (the line
//   editor's buffer is allocated to its exact size, so ASan sees any overrun),
//   and the line editor hands back a valid colour-coded string.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zot/console.h"
#include "zot/headless.h"
#include "core/video.h"
#include "zot/zot.h"

namespace {

namespace hl = zot::headless;

using screen_copy = std::array<unsigned char, zot::pc::screen_bytes>;

// What one window record costs the heap.
constexpr std::size_t record_bytes = zot::zotwin_heap_bytes;

// The whole screen as it stands, to compare with later.
screen_copy snapshot() {
    screen_copy s;
    std::memcpy(s.data(), hl::screen(), s.size());
    return s;
}

// The call being checked, for the failure message.
const char* current_op = "start";

// A broken promise: abort, so that libFuzzer keeps the input.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "library fuzz: after %s: %s\n", current_op, what);
    std::abort();
}

// Fails unless ok.
void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

// The screen equals want; the first differing cell goes into the failure message.
void expect_screen(const screen_copy& want, const char* what) {
    const unsigned char* got = hl::screen();
    for (int i = 0; i < zot::pc::screen_bytes; ++i) {
        if (got[i] != want[static_cast<std::size_t>(i)]) {
            std::fprintf(stderr, "library fuzz: row %d col %d %s byte is %d, expected %d\n", i / 160 + 1,
                         (i % 160) / 2 + 1, i % 2 ? "attribute" : "character", got[i],
                         want[static_cast<std::size_t>(i)]);
            fail(what);
        }
    }
}

// ---- The model ----

// Wide enough for any int coordinate plus the steps the library adds.
using coord = long long;

// The int nearest to v, as a window record keeps a rectangle beyond int.
int nearest_int(coord v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// A window this program opened: its saved rectangle and the screen it covered.
struct model_window {
    coord top, left, bottom, right;
    screen_copy beneath;
    bool small;  // a box under 2 x 2
};

// Only a rectangle wholly on the screen is saved and put back, and only the
// closing frames of a box of at least 2 x 2 stay inside it; of any other
// window the frames stay where they fall.
bool restores_exactly(const model_window& w) {
    return !w.small && w.top >= 1 && w.left >= 1 && w.bottom <= 25 && w.right <= 80 && w.top <= w.bottom &&
           w.left <= w.right;
}

std::vector<model_window> stack;  // the lowest first
std::size_t heap_room = 0;

// A save area is one column wider than the rectangle it saves; a rectangle
// without rows or columns has none (0), nor one too large to count.
std::size_t save_bytes(coord top, coord left, coord bottom, coord right) {
    const coord rows = bottom - top + 1, cols = right - left + 1;
    if (rows < 1 || cols < 1 || cols + 1 > LLONG_MAX / 4 / rows) return 0;
    return static_cast<std::size_t>(2 * rows * (cols + 1));
}

// What the open windows hold: a record and a save area each.
std::size_t expected_heap() {
    std::size_t n = 0;
    for (const model_window& w : stack) n += record_bytes + save_bytes(w.top, w.left, w.bottom, w.right);
    return n;
}

// Copies the saved rectangle of w from its saved screen into s.
void put_back(screen_copy& s, const model_window& w) {
    if (!restores_exactly(w)) return;
    for (int row = int(w.top); row <= w.bottom; ++row)
        for (int col = int(w.left); col <= w.right; ++col) {
            const std::size_t off = static_cast<std::size_t>((row - 1) * 160 + 2 * (col - 1));
            s[off] = w.beneath[off];
            s[off + 1] = w.beneath[off + 1];
        }
}

// The chain from cw is the model's stack, and the heap holds what it should.
void check_invariants() {
    const zot::zotwin* w = zot::cw;
    for (std::size_t i = stack.size(); i-- > 0; w = w->prev) {
        expect(w != nullptr, "the chain from cw is shorter than the stack of open windows");
        const model_window& m = stack[i];
        expect(w->topr == nearest_int(m.top) && w->topc == nearest_int(m.left) && w->botr == nearest_int(m.bottom) &&
                   w->botc == nearest_int(m.right),
               "a window record does not hold its saved rectangle");
        expect(w->scrbuff != nullptr, "a window without a save area");
    }
    expect(w == nullptr, "the chain from cw is longer than the stack of open windows");
    expect(hl::heap_used() == expected_heap(), "the heap does not hold exactly the open windows");
    expect(hl::cursor_row() >= 1 && hl::cursor_row() <= 25 && hl::cursor_col() >= 1 && hl::cursor_col() <= 80,
           "the cursor is off the screen");
    expect(hl::keys_left() == 0, "an interactive call left keys unread or took too many");
}

// What display() stores, in exact arithmetic: the characters go into the
// cells from (row, col) on, and those beyond the array are lost. An escape
// right before a NUL has no attribute: the string ends there.
void model_display(screen_copy& s, coord row, coord col, int attr, const std::string& str) {
    coord cell = (row - 1) * 80 + (col - 1);
    unsigned char cur = static_cast<unsigned char>(attr);
    const char* p = str.c_str();
    for (;; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b == 255 && p[1] == '\0') break;
        if (b == 255) {
            cur = static_cast<unsigned char>(*++p);
        } else if (b == 0) {
            break;
        } else {
            if (cell >= 0 && cell < 2000) {
                s[static_cast<std::size_t>(2 * cell)] = b;
                s[static_cast<std::size_t>(2 * cell) + 1] = cur;
            }
            ++cell;
        }
    }
}

// Whether cell n (0..1999) is one of the block's: n lies d cells after the
// block's first, and d falls in the first cols cells of one of its rows,
// each row 80 cells after the last.
bool in_block(int n, coord row, coord col, coord rows, coord cols) {
    const coord d = n - ((row - 1) * 80 + (col - 1));
    if (d < 0 || rows <= 0 || cols <= 0) return false;
    const coord k = d / 80;  // the last row that starts at or before n
    if (d - 80 * std::min(k, rows - 1) < cols) return true;
    return false;
}

// The cells display() writes: every byte but the escapes and their attributes.
int shown(const std::string& s) {
    int n = 0;
    for (const char* p = s.c_str(); *p; ++p) {
        if (static_cast<unsigned char>(*p) == 255 && p[1] == '\0') break;
        if (static_cast<unsigned char>(*p) == 255)
            ++p;
        else
            ++n;
    }
    return n;
}

// The byte length the library centres by: up to the first NUL.
int length(const std::string& s) { return static_cast<int>(std::strlen(s.c_str())); }

// A display from (row, col) stays on the screen: its last cell is row 25, column 80 at most.
bool fits(coord row, coord col, const std::string& s) {
    return col >= 1 && (row - 1) * 80 + (col - 1) + shown(s) <= 2000;
}

// Runs display-like call f and checks that it stored exactly what display
// of s at (row, col) in attr stores, and placed the cursor as display does.
template <typename F>
void expect_display(coord row, coord col, int attr, const std::string& s, F f) {
    screen_copy want = snapshot();
    model_display(want, row, col, attr, s);
    const int cur_row = hl::cursor_row(), cur_col = hl::cursor_col();
    f();
    expect_screen(want, "the cells stored differ from the colour-coded string");
    const coord to = col + length(s);
    const bool moved = to >= 1 && to <= 80 && row >= 1 && row <= 25;
    expect(hl::cursor_row() == (moved ? row : cur_row) && hl::cursor_col() == (moved ? to : cur_col),
           "the cursor is not behind the string");
}

// ---- Arguments ----

// Arguments drawn from the fuzzer's bytes.
struct input {
    FuzzedDataProvider& fdp;

    int in(int lo, int hi) { return fdp.ConsumeIntegralInRange<int>(lo, hi); }
    bool flag() { return fdp.ConsumeBool(); }
    // Anything a 16-bit int holds: the library stores only the low byte.
    int attr() { return fdp.ConsumeIntegral<std::int16_t>(); }
    char chr() { return static_cast<char>(fdp.ConsumeIntegral<std::uint8_t>()); }

    // A colour-coded string of at most max_bytes bytes. With nul_attr a
    // colour escape may be followed by a NUL, which ends the string there
    // whatever bytes come after (only where the caller counts the cells shown).
    std::string text(int max_bytes, bool nul_attr = false) {
        std::string s;
        const int want = in(0, std::max(0, max_bytes));
        while (static_cast<int>(s.size()) < want && fdp.remaining_bytes() > 0) {
            const std::uint8_t b = fdp.ConsumeIntegral<std::uint8_t>();
            if (b % 8 == 0 && static_cast<int>(s.size()) + 2 <= want) {
                std::uint8_t a = fdp.ConsumeIntegral<std::uint8_t>();
                if (a == 0 && !nul_attr) a = 7;
                s += '\xFF';
                s += static_cast<char>(a);
            } else {
                std::uint8_t c = fdp.ConsumeIntegral<std::uint8_t>();
                if (c == 0 || c == 255) c = ' ';
                s += static_cast<char>(c);
            }
        }
        return s;
    }

    // A key as the console delivers it: 1..255, or 256 + a scan code.
    int key() { return in(1, 511); }

    // Any int, mostly near the screen or near either end of the range, where
    // the library's sums would overflow an int.
    int any() {
        switch (in(0, 3)) {
            case 0: return in(-100, 200);
            case 1: return INT_MIN + in(0, 200);
            case 2: return INT_MAX - in(0, 200);
            default: return fdp.ConsumeIntegral<int>();
        }
    }

    // A row and column anywhere, now and then a pair whose cell lands in or
    // near the array although both are far off: the column runs on over
    // many rows, as the array is linear.
    void any_place(int& row, int& col) {
        col = any();
        row = any();
        if (flag()) {
            const coord r = 1 - (coord{col} - 1) / 80 + in(-3, 27);
            if (r >= INT_MIN && r <= INT_MAX) row = static_cast<int>(r);
        }
    }

    // A size anywhere in the int range, or a small one.
    int any_size() { return flag() ? in(-3, 100) : any(); }
};

// ---- The calls ----

// fill: exactly its block, in its character and attribute.
void do_fill(input& in) {
    const int row = in.in(1, 25), col = in.in(1, 80);
    const int rows = in.in(0, 26 - row), cols = in.in(0, 81 - col);
    const int attr = in.attr();
    const char chr = in.chr();
    screen_copy want = snapshot();
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) {
            const std::size_t off = static_cast<std::size_t>((r - 1) * 160 + 2 * (c - 1));
            want[off] = static_cast<unsigned char>(chr);
            want[off + 1] = static_cast<unsigned char>(attr);
        }
    zot::fill(row, col, rows, cols, attr, chr);
    expect_screen(want, "fill stored other cells than its block");
}

// attribute: exactly the attribute bytes of its block.
void do_attribute(input& in) {
    const int row = in.in(1, 25), col = in.in(1, 80);
    const int rows = in.in(0, 26 - row), cols = in.in(0, 81 - col);
    const int attr = in.attr();
    screen_copy want = snapshot();
    for (int r = row; r < row + rows; ++r)
        for (int c = col; c < col + cols; ++c) want[static_cast<std::size_t>((r - 1) * 160 + 2 * (c - 1) + 1)] = static_cast<unsigned char>(attr);
    zot::attribute(row, col, rows, cols, attr);
    expect_screen(want, "attribute changed other bytes than its block's attributes");
}

// fill or attribute anywhere: exactly the cells of the block that lie in the
// array (a block reaching beyond it is cut, not wrapped).
void do_block_anywhere(input& in, bool attr_only) {
    int row = 0, col = 0;
    in.any_place(row, col);
    const int rows = in.any_size(), cols = in.any_size();
    const int attr = in.attr();
    const char chr = in.chr();
    screen_copy want = snapshot();
    for (int n = 0; n < 2000; ++n) {
        if (!in_block(n, row, col, rows, cols)) continue;
        if (!attr_only) want[static_cast<std::size_t>(2 * n)] = static_cast<unsigned char>(chr);
        want[static_cast<std::size_t>(2 * n) + 1] = static_cast<unsigned char>(attr);
    }
    if (attr_only) zot::attribute(row, col, rows, cols, attr);
    else zot::fill(row, col, rows, cols, attr, chr);
    expect_screen(want, "a block stored other cells than it reaches in the array");
}

// display and center anywhere: the characters that land in the array.
void do_display_anywhere(input& in, bool centred) {
    int row = 0, col = 0;
    in.any_place(row, col);
    const int attr = in.attr();
    const std::string s = in.text(90, true);
    if (centred) col = 40 - length(s) / 2;
    expect_display(row, col, attr, s, [&] {
        if (centred) zot::center(row, attr, s.c_str());
        else zot::display(row, col, attr, s.c_str());
    });
}

// display: long strings too, running on over rows to the last cell.
void do_display(input& in) {
    const int row = in.in(1, 25), col = in.in(1, 80);
    const int attr = in.attr();
    const std::string s = in.text(in.flag() ? 90 : 2000 - ((row - 1) * 80 + col - 1), true);
    if (!fits(row, col, s)) return;
    expect_display(row, col, attr, s, [&] { zot::display(row, col, attr, s.c_str()); });
}

// center: display from column 40 - length / 2.
void do_center(input& in) {
    const int row = in.in(1, 25);
    const int color = in.attr();
    const std::string s = in.text(79, true);
    const int col = 40 - length(s) / 2;
    if (!fits(row, col, s)) return;
    expect_display(row, col, color, s, [&] { zot::center(row, color, s.c_str()); });
}

// Boxes stay inside their rows and columns; only the title's row may change
// beyond them (it never does with a title narrower than the box).
void do_box(input& in, bool zoom) {
    const int row = in.in(1, 24), col = in.in(1, 79);
    const int rows = in.in(2, 26 - row), cols = in.in(2, std::min(80, 81 - col));
    const int color = in.attr(), border = in.in(-2, 5);
    const std::string title = in.text(cols - 2);
    const screen_copy before = snapshot();
    if (zoom)
        zot::zoombox(row, col, rows, cols, color, border, title.c_str());
    else
        zot::drawbox(row, col, rows, cols, color, border, title.c_str());
    const unsigned char* now = hl::screen();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const bool inside = r >= row && r < row + rows && c >= col && c < col + cols;
            const int off = (r - 1) * 160 + 2 * (c - 1);
            if (!inside) expect(now[off] == before[static_cast<std::size_t>(off)] && now[off + 1] == before[static_cast<std::size_t>(off) + 1], "a box wrote outside its cells");
        }
    const int bottom = row + rows - 1, right = col + cols - 1;
    const unsigned char bl = border == 2 ? 200 : border == 3 ? 212 : 192;
    const unsigned char br = border == 2 ? 188 : border == 3 ? 190 : 217;
    expect(hl::cell_char(bottom, col) == bl && hl::cell_char(bottom, right) == br, "a box without its bottom corners");
    expect(hl::cell_attr(bottom, col) == (color & 0xFF), "a box not in its colour");
    if (rows > 2 && cols > 2) expect(hl::cell_char(row + 1, col + 1) == ' ', "a box whose inside is not blank");
}

// drawbox and zoombox anywhere: nothing outside the box's cells in the
// array. zoombox draws a frame per step, so its sizes stay small enough to
// finish; its place is anywhere.
void do_box_anywhere(input& in, bool zoom) {
    int row = 0, col = 0;
    in.any_place(row, col);
    const int rows = zoom ? in.in(-3, 300) : in.any_size();
    const int cols = zoom ? in.in(-3, 300) : in.any_size();
    const int color = in.attr(), border = in.in(-2, 5);
    const std::string title = in.text(static_cast<int>(std::min<coord>(80, coord{cols} - 2)));
    const screen_copy before = snapshot();
    if (zoom) zot::zoombox(row, col, rows, cols, color, border, title.c_str());
    else zot::drawbox(row, col, rows, cols, color, border, title.c_str());
    if (rows < 1 || cols < 2) return;  // a box too small for its edges: only that it is safe
    const unsigned char* now = hl::screen();
    for (int n = 0; n < 2000; ++n)
        if (!in_block(n, row, col, rows, cols))
            expect(now[2 * n] == before[static_cast<std::size_t>(2 * n)] &&
                       now[2 * n + 1] == before[static_cast<std::size_t>(2 * n) + 1],
                   "a box anywhere wrote outside its cells");
}

void open_window(input& in, int row, int col, int rows, int cols, int shadow);

// newwin: a window whose saved rectangle lies on the screen, for each shadow.
void do_newwin(input& in) {
    const int shadow = in.in(0, 2);
    const int row = in.in(1, shadow ? 22 : 23);
    const int rows = in.in(2, (shadow ? 24 : 25) - row);
    const int col = in.in(shadow == zot::SH_LEFT ? 3 : 1, shadow == zot::SH_RIGHT ? 76 : 78);
    const int cols = in.in(2, (shadow == zot::SH_RIGHT ? 78 : 80) - col);
    open_window(in, row, col, rows, cols, shadow);
}

// newwin anywhere: a window whose saved rectangle lies anywhere, of any size,
// with any shadow value. It opens exactly when its save area can be had.
void do_newwin_anywhere(input& in) {
    int row = 0, col = 0;
    in.any_place(row, col);
    const int rows = in.any_size(), cols = in.any_size();
    open_window(in, row, col, rows, cols, in.in(-1, 3));
}

// Opens a window and follows it in the model.
void open_window(input& in, int row, int col, int rows, int cols, int shadow) {
    const int color = in.attr(), border = in.in(-2, 5);
    const std::string title = in.text(static_cast<int>(std::min<coord>(80, coord{cols} - 2)));
    const bool any_shadow = shadow == zot::SH_LEFT || shadow == zot::SH_RIGHT;
    model_window m{row, col, coord{row} + rows + (any_shadow ? 1 : 0), coord{col} + cols, snapshot(),
                   rows < 2 || cols < 2};
    if (shadow == zot::SH_LEFT) m.left = coord{col} - 2;
    if (shadow == zot::SH_RIGHT) m.right = coord{col} + cols + 2;
    const std::size_t bytes = save_bytes(m.top, m.left, m.bottom, m.right);
    const bool room = bytes != 0 && hl::heap_used() + record_bytes + bytes <= heap_room;
    const zot::zotwin* under = zot::cw;
    const int got = zot::newwin(row, col, rows, cols, color, border, title.c_str(), shadow);
    expect(got == (room ? 1 : 0), "newwin's result does not follow the heap's room");
    if (!got) {
        expect(zot::cw == under, "a failed newwin changed cw");
        expect_screen(m.beneath, "a failed newwin drew");
        return;
    }
    expect(zot::cw->prev == under, "the new window does not lie on the old current one");
    stack.push_back(m);
}

// rmwin: the screen beneath the top window back over its rectangle, nothing else.
void do_rmwin() {
    screen_copy want = snapshot();
    const bool known = stack.empty() || restores_exactly(stack.back());
    if (!stack.empty()) put_back(want, stack.back());
    zot::rmwin();
    if (!stack.empty()) stack.pop_back();
    if (known) expect_screen(want, "rmwin did not put back exactly the screen its window covered");
}

// killwins: every window's screen back, topmost first.
void do_killwins() {
    screen_copy want = snapshot();
    bool known = true;
    for (std::size_t i = stack.size(); i-- > 0;) {
        known = known && restores_exactly(stack[i]);
        put_back(want, stack[i]);
    }
    zot::killwins();
    stack.clear();
    expect(zot::cw == nullptr, "killwins left a window open");
    if (known) expect_screen(want, "killwins did not put back the screen beneath every window");
}

// wcenter, wheading and wdisp anywhere relative to the current window: the
// place worked out exactly from its record.
void do_window_text_anywhere(input& in, int which) {
    const int color = in.attr();
    const std::string s = in.text(80, true);
    const int r = in.any(), c = in.any();
    if (!zot::cw) {
        const screen_copy before = snapshot();
        if (which == 0) zot::wcenter(r, color, s.c_str());
        if (which == 2) zot::wdisp(r, c, color, s.c_str());
        expect_screen(before, "window text with no window open wrote");
        return;
    }
    const zot::zotwin& w = *zot::cw;
    const coord row = coord{w.topr} + r;
    const coord col = which == 2 ? coord{w.topc} + c : w.topc + (coord{w.botc} - w.topc) / 2 - length(s) / 2 - 1;
    expect_display(row, col, color, s, [&] {
        if (which == 0) zot::wcenter(r, color, s.c_str());
        if (which == 2) zot::wdisp(r, c, color, s.c_str());
    });
}

// wcenter, wheading and wdisp: display at the place the current window gives,
// or nothing at all when no window is open.
void do_window_text(input& in, int which) {
    const int color = in.attr();
    const std::string s = in.text(80, true);
    if (!zot::cw) {
        const screen_copy before = snapshot();
        if (which == 0) zot::wcenter(in.in(0, 5), color, s.c_str());
        if (which == 1) zot::wheading(color, s.c_str());
        if (which == 2) zot::wdisp(in.in(0, 5), in.in(0, 5), color, s.c_str());
        expect_screen(before, "window text with no window open wrote");
        return;
    }
    if (!restores_exactly(stack.back())) return;  // a window opened anywhere: the calls anywhere check that
    const zot::zotwin& w = *zot::cw;
    int row = 0, col = 0, r = 0, c = 0;
    if (which == 2) {
        r = in.in(0, w.botr - w.topr);
        c = in.in(0, w.botc - w.topc);
        row = w.topr + r;
        col = w.topc + c;
    } else {
        r = which == 0 ? in.in(0, w.botr - w.topr) : 0;
        row = w.topr + r;
        col = w.topc + (w.botc - w.topc) / 2 - length(s) / 2 - 1;
    }
    if (!fits(row, col, s)) return;
    expect_display(row, col, color, s, [&] {
        if (which == 0) zot::wcenter(r, color, s.c_str());
        if (which == 1) zot::wheading(color, s.c_str());
        if (which == 2) zot::wdisp(r, c, color, s.c_str());
    });
}

// clearscr: the whole frame; its corners show it was drawn.
void do_clearscr(input& in) {
    const int color = in.attr(), color2 = in.attr();
    const std::string title = in.text(75);
    zot::clearscr(color, color2, title.c_str());
    expect(hl::cell_char(1, 1) == 213 && hl::cell_char(25, 80) == 190, "clearscr without its frame");
}

// helpline: row 24 blanked inside the frame, the text centred on it.
void do_helpline(input& in) {
    const int color = in.attr();
    const std::string help = in.text(77);
    screen_copy want = snapshot();
    for (int c = 2; c <= 79; ++c) {
        want[static_cast<std::size_t>(23 * 160 + 2 * (c - 1))] = ' ';
        want[static_cast<std::size_t>(23 * 160 + 2 * (c - 1) + 1)] = static_cast<unsigned char>(color);
    }
    model_display(want, 24, 40 - length(help) / 2, color, help);
    zot::helpline(color, help.c_str());
    expect_screen(want, "helpline stored other cells than its row");
}

// A text list of at most max_lines lines no wider than max_width; a line is
// never empty, as the empty string ends the list.
struct text_list {
    std::vector<std::string> lines;
    std::vector<const char*> ptrs;
};

text_list make_list(input& in, int min_lines, int max_lines, int max_width) {
    text_list t;
    const int n = in.in(min_lines, max_lines);
    for (int j = 0; j < n; ++j) {
        std::string s = in.text(max_width);
        if (s.empty()) s = " ";
        t.lines.push_back(s);
    }
    for (const std::string& s : t.lines) t.ptrs.push_back(s.c_str());
    t.ptrs.push_back("");
    return t;
}

// The heap room a centred pop-up of n lines of width w needs.
bool popup_fits(int n, int w, int shadow) {
    const int row = 12 - n / 2, col = 38 - w / 2, rows = n + 2, cols = w + 4;
    const int top = row, bottom = row + rows + (shadow ? 1 : 0);
    const int left = shadow == zot::SH_LEFT ? col - 2 : col;
    const int right = shadow == zot::SH_RIGHT ? col + cols + 2 : col + cols;
    return hl::heap_used() + record_bytes + save_bytes(top, left, bottom, right) <= heap_room;
}

// The pop-up's width: its widest line or its title, in bytes.
int widest(const text_list& t, const std::string& title) {
    int w = length(title);
    for (const std::string& s : t.lines) w = std::max(w, length(s));
    return w;
}

// Mouse events at any cells, which the call passes over: releases; with
// wheel, wheel steps too; with presses, presses as well.
void queue_mouse(input& in, bool wheel, bool presses) {
    for (int j = in.in(0, 3); j > 0; --j) {
        int kind = zot::pc::mouse_release;
        if (wheel && in.flag()) kind = in.flag() ? zot::pc::mouse_wheel_up : zot::pc::mouse_wheel_down;
        if (presses && in.flag()) kind = zot::pc::mouse_press;
        hl::mouse_event(kind, in.in(1, 25), in.in(1, 80), in.in(0, 3));
    }
}

// msgwin: a list that fits a window with that shadow, ended by any key.
void do_msgwin(input& in) {
    const int shadow = in.in(0, 2);
    const int max_lines = shadow ? 20 : 22;
    const int max_width = shadow == zot::SH_NONE ? 75 : shadow == zot::SH_LEFT ? 71 : 72;
    const text_list list = make_list(in, 0, max_lines, max_width);
    const std::string title = in.text(max_width);
    const int attr = in.attr();
    const int k = in.key();
    queue_mouse(in, true, false);
    hl::press(k);
    const bool room = popup_fits(static_cast<int>(list.lines.size()), widest(list, title), shadow);
    const screen_copy before = snapshot();
    const zot::zotwin* under = zot::cw;
    expect(zot::msgwin(attr, list.ptrs.data(), title.c_str(), shadow) == k, "msgwin did not return its key");
    expect(zot::cw == under, "msgwin changed the window stack");
    if (room) expect_screen(before, "msgwin did not leave the screen as it found it");
}

// A key that leaves the menu choosing, for the keys before the last.
int menu_key(input& in) {
    const int k = in.flag() ? in.key() : std::array<int, 8>{9, 271, 327, 328, 331, 333, 335, 336}[static_cast<std::size_t>(in.in(0, 7))];
    return k == zot::KEY_ENTER || k == zot::KEY_ESC ? zot::KEY_DOWN : k;
}

// showmenu: moves that the model follows, then Enter or ESC.
void do_showmenu(input& in) {
    const int kind = in.in(0, 3);  // an empty list, one item, or up to 20
    const text_list items = make_list(in, kind == 0 ? 0 : 1, kind <= 1 ? kind : 20, 71);
    const std::string title = in.text(71);
    const int clrn = in.attr(), clrr = in.attr();
    const int n = static_cast<int>(items.lines.size());
    if (n == 0) {
        // Nothing to choose: -1 at once, the key left unread, nothing drawn.
        hl::press(in.key());
        const screen_copy before = snapshot();
        const zot::zotwin* under = zot::cw;
        expect(zot::showmenu(clrn, clrr, title.c_str(), items.ptrs.data()) == -1, "an empty menu did not return -1");
        expect(hl::keys_left() > 0, "an empty menu read a key");
        zot::getkey();
        expect(zot::cw == under, "an empty menu changed the window stack");
        expect_screen(before, "an empty menu drew");
        return;
    }
    int i = 0;
    for (int j = in.in(0, 12); j > 0; --j) {
        queue_mouse(in, false, false);
        if (hl::mouse_on() && in.in(0, 3) == 0) {
            // A wheel step moves the bar as Down or Up.
            const int steps = in.flag() ? 1 : -1;
            hl::wheel(in.in(1, 25), in.in(1, 80), steps);
            i += steps;
            if (i >= n) i = 0;
            if (i < 0) i = n - 1;
            continue;
        }
        const int k = menu_key(in);
        hl::press(k);
        if (k == 9 || k == 333 || k == 336) ++i;
        if (k == 271 || k == 328 || k == 331) --i;
        if (k == 327) i = 0;
        if (k == 335) i = n - 1;
        if (i >= n) i = 0;
        if (i < 0) i = n - 1;
    }
    const bool cancel = in.flag();
    hl::press(cancel ? zot::KEY_ESC : zot::KEY_ENTER);
    const bool room = popup_fits(n, widest(items, title), zot::SH_LEFT);
    const screen_copy before = snapshot();
    const zot::zotwin* under = zot::cw;
    expect(zot::showmenu(clrn, clrr, title.c_str(), items.ptrs.data()) == (cancel ? -1 : i),
           "showmenu did not return the item the keys chose");
    expect(zot::cw == under, "showmenu changed the window stack");
    if (room) expect_screen(before, "showmenu did not leave the screen as it found it");
}

// A key that keeps the line editor editing: a character or one of its own keys.
int editing_key(input& in) {
    static constexpr std::array<int, 9> own = {5, 8, 18, 327, 331, 333, 335, 338, 339};
    if (in.flag()) return own[static_cast<std::size_t>(in.in(0, static_cast<int>(own.size()) - 1))];
    const int k = in.in(1, 255);
    return k == 9 || k == 13 || k == 27 ? 'x' : k;
}

// A key that ends editing: Enter, ESC, Tab or an extended key the editor does not use.
int ending_key(input& in) {
    const int k = in.in(0, 3);
    if (k == 0) return 13;
    if (k == 1) return 27;
    if (k == 2) return 9;
    const int e = in.in(256, 511);
    return e == 327 || e == 331 || e == 333 || e == 335 || e == 338 || e == 339 ? 328 : e;
}

// A caller's text for the line editor: any bytes but the terminator, colour
// escapes among them, and now and then an escape just where the field ends,
// so that the cut at entry or an insert parts it from its attribute.
std::string editor_text(input& in, int field) {
    std::string text;
    for (int j = in.in(0, 80); j > 0; --j) text += static_cast<char>(in.in(0, 5) == 0 ? 255 : in.in(1, 254));
    if (in.flag() && field >= 1) {
        const auto at = static_cast<std::size_t>(field - in.in(0, 1));
        if (at < text.size()) text[at] = zot::color_escape;
    }
    return text;
}

// The text handed back is a colour-coded string: no escape lacks its attribute.
bool valid_colour_coded(const char* s) {
    for (; *s; ++s)
        if (*s == zot::color_escape && *++s == '\0') return false;
    return true;
}

// getline at (r, c) with length l: editing keys, then a key that ends it.
// Afterwards the field shows the text handed back, in xc over l blanks, the
// mode label's cells are back, and nothing else changed but the cells behind
// the field that a longer text drew while editing.
void run_getline(input& in, int r, int c, int l, std::string text) {
    const int field = std::clamp(l, 0, 80);
    const int ec = in.attr(), xc = in.attr(), t = in.in(-1, 3);
    for (int j = in.in(0, 24); j > 0; --j) {
        if (in.in(0, 7) == 0)
            queue_mouse(in, true, true);
        else
            hl::press(editing_key(in));
    }
    const int end = ending_key(in);
    hl::press(end);
    // Exactly the bytes the editor may use: l + 1, and the text with its NUL.
    std::vector<char> buf(std::max(static_cast<std::size_t>(field) + 1, text.size() + 1), '\0');
    std::memcpy(buf.data(), text.c_str(), text.size() + 1);
    const screen_copy before = snapshot();
    expect(zot::getline(r, c, l, ec, xc, buf.data(), t) == end, "getline did not return the key that ended it");
    expect(std::memchr(buf.data(), '\0', buf.size()) != nullptr, "getline left its buffer without an end");
    expect(valid_colour_coded(buf.data()), "getline handed back an escape without its attribute");
    const std::string after(buf.data());
    screen_copy want = before;
    model_display(want, r, c, xc, std::string(static_cast<std::size_t>(field), ' '));
    model_display(want, r, c, xc, after);
    const coord base = (coord{r} - 1) * 80 + (coord{c} - 1);
    const coord drawn = std::max(field, shown(after));
    for (int n = 0; n < 2000; ++n) {
        const bool label = n >= 24 * 80 + 69 && n <= 24 * 80 + 73;
        const coord d = n - base;
        if (!label && d >= drawn && d <= 81) continue;  // a longer text may have been drawn there
        const std::size_t off = static_cast<std::size_t>(2 * n);
        const screen_copy& from = label ? before : want;
        expect(hl::screen()[off] == from[off] && hl::screen()[off + 1] == from[off + 1],
               label ? "getline did not put back the cells under its mode label"
                     : "getline left other cells than its field and its text");
    }
}

// getline: a field on the screen, whose text ends on the screen too (Ctrl-R
// shows the whole text passed in).
void do_getline(input& in) {
    const int l = in.in(0, 80);
    const int r = in.in(1, 25);
    const int c = in.in(1, l == 0 ? 80 : 81 - l);
    std::string text = editor_text(in, l);
    const int room_left = 2000 - ((r - 1) * 80 + c - 1);
    if (static_cast<int>(text.size()) > room_left) text.resize(static_cast<std::size_t>(room_left));
    run_getline(in, r, c, l, text);
}

// getline anywhere, of any length.
void do_getline_anywhere(input& in) {
    int r = 0, c = 0;
    in.any_place(r, c);
    const int l = in.any_size();
    run_getline(in, r, c, l, editor_text(in, std::clamp(l, 0, 80)));
}

// getkey: the key as queued, extended ones folded into one code.
void do_getkey(input& in) {
    const int k = in.key();
    hl::press(k);
    expect(zot::getkey() == k, "getkey did not return the key queued");
}

// mcat: into a buffer of exactly the room the result needs.
void do_mcat(input& in) {
    std::string start = in.text(20);
    std::vector<std::string> parts;
    for (int j = in.in(0, 4); j > 0; --j) {
        std::string s = in.text(20);
        if (s.empty()) s = "-";
        parts.push_back(s);
    }
    std::string want = start;
    for (const std::string& s : parts) want += s;
    std::vector<char> buf(want.size() + 1, '\0');
    std::memcpy(buf.data(), start.c_str(), start.size() + 1);
    std::vector<const char*> list;
    for (const std::string& s : parts) list.push_back(s.c_str());
    list.push_back("");
    expect(zot::mcat_list(buf.data(), list.data()) == buf.data(), "mcat did not return its buffer");
    expect(want == buf.data(), "mcat did not append every string");
}

// A console reset with windows open gives their heap back: the next window
// call, whichever it is, must find the stack empty (cw is not to be read
// before it).
void do_reset(input& in) {
    hl::reset();
    hl::set_heap_limit(heap_room);
    stack.clear();
    const screen_copy blank = snapshot();
    const int which = in.in(0, 4);
    if (which == 4) {
        model_window m{5, 5, 10, 15, blank, false};
        const bool room = record_bytes + save_bytes(m.top, m.left, m.bottom, m.right) <= heap_room;
        expect(zot::newwin(5, 5, 5, 10, in.attr(), 1, "", zot::SH_NONE) == (room ? 1 : 0),
               "newwin after a reset does not follow the heap's room");
        if (room) {
            expect(zot::cw->prev == nullptr, "a window after a reset lies on a window that is gone");
            stack.push_back(m);
        }
        return;
    }
    if (which == 0) zot::rmwin();
    if (which == 1) zot::killwins();
    if (which == 2) zot::wdisp(in.any(), in.any(), in.attr(), "x");
    if (which == 3) zot::wcenter(in.any(), in.attr(), "x");
    expect(zot::cw == nullptr, "a window call after a reset did not find the stack empty");
    expect_screen(blank, "a window call after a reset drew a window that is gone");
}

// The calls by number; newwin twice, so that stacks get deep. Then the same
// calls with coordinates from the whole int range.
constexpr const char* op_names[] = {"fill",    "attribute", "display", "center",   "drawbox", "zoombox", "newwin",
                                    "rmwin",   "killwins",  "wcenter", "wheading", "wdisp",   "clearscr", "helpline",
                                    "msgwin",  "showmenu",  "getline", "getkey",   "mcat",    "newwin",
                                    "fill anywhere",    "attribute anywhere", "display anywhere", "center anywhere",
                                    "drawbox anywhere", "zoombox anywhere",   "newwin anywhere",  "wcenter anywhere",
                                    "wdisp anywhere",   "getline anywhere",   "reset"};

// One call, then the invariants that hold between any two calls.
void run_one(input& in, int op) {
    current_op = op_names[op];
    switch (op) {
        case 0: do_fill(in); break;
        case 1: do_attribute(in); break;
        case 2: do_display(in); break;
        case 3: do_center(in); break;
        case 4: do_box(in, false); break;
        case 5: do_box(in, true); break;
        case 6: case 19: do_newwin(in); break;
        case 7: do_rmwin(); break;
        case 8: do_killwins(); break;
        case 9: do_window_text(in, 0); break;
        case 10: do_window_text(in, 1); break;
        case 11: do_window_text(in, 2); break;
        case 12: do_clearscr(in); break;
        case 13: do_helpline(in); break;
        case 14: do_msgwin(in); break;
        case 15: do_showmenu(in); break;
        case 16: do_getline(in); break;
        case 17: do_getkey(in); break;
        case 18: do_mcat(in); break;
        case 20: do_block_anywhere(in, false); break;
        case 21: do_block_anywhere(in, true); break;
        case 22: do_display_anywhere(in, false); break;
        case 23: do_display_anywhere(in, true); break;
        case 24: do_box_anywhere(in, false); break;
        case 25: do_box_anywhere(in, true); break;
        case 26: do_newwin_anywhere(in); break;
        case 27: do_window_text_anywhere(in, 0); break;
        case 28: do_window_text_anywhere(in, 2); break;
        case 29: do_getline_anywhere(in); break;
        case 30: do_reset(in); break;
        default: break;
    }
    check_invariants();
}

constexpr int op_count = static_cast<int>(sizeof op_names / sizeof op_names[0]);
constexpr int max_calls = 96;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    input in{fdp};
    hl::reset();
    zot::mouseon();
    stack.clear();
    // Mostly the full heap; sometimes so little that pushes fail part way.
    heap_room = in.flag() ? zot::pc::heap_default_room : static_cast<std::size_t>(in.in(0, 12000));
    hl::set_heap_limit(heap_room);
    try {
        for (int n = 0; n < max_calls && fdp.remaining_bytes() > 0; ++n) run_one(in, in.in(0, op_count - 1));
    } catch (const hl::out_of_keys&) {
        fail("an interactive call waited for more keys than it was given");
    }
    current_op = "the final killwins";
    do_killwins();
    check_invariants();
    expect(hl::heap_used() == 0, "the heap is not empty after killwins");
    return 0;
}
