// Fuzzing the library through its public calls on the headless console.
//
// The input is read as a program: a heap size, then a run of calls, each with
// arguments kept inside the limits callers promise (boxes on the screen,
// windows whose saved rectangle fits, fields and strings that end on the
// screen, text lists that fit a window) and with the keys an interactive call
// needs queued beforehand. Every argument the library only stores (attributes,
// border styles, characters) takes any value.
//
// Checked after every call, besides what the sanitizers see:
// - the heap holds exactly one record and one save area per open window, and
//   the chain from cw is the stack of windows this program opened;
// - newwin succeeds exactly when the heap has room, and a failed one changes
//   nothing; rmwin and killwins put back the screen each window covered and
//   change nothing else; msgwin and showmenu leave screen and stack as found;
// - fill, attribute, display, center, helpline and the window-relative texts
//   store exactly the cells a simple model says, and boxes stay in their cells;
// - interactive calls return the key that ended them and use no other key;
// - strings and buffers passed in are written only where allowed (the line
//   editor's buffer is allocated to its exact size, so ASan sees any overrun).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "zot/zot.h"

namespace {

namespace hl = platform::headless;

using screen_copy = std::array<unsigned char, platform::screen_bytes>;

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
    for (int i = 0; i < platform::screen_bytes; ++i) {
        if (got[i] != want[static_cast<std::size_t>(i)]) {
            std::fprintf(stderr, "library fuzz: row %d col %d %s byte is %d, expected %d\n", i / 160 + 1,
                         (i % 160) / 2 + 1, i % 2 ? "attribute" : "character", got[i],
                         want[static_cast<std::size_t>(i)]);
            fail(what);
        }
    }
}

// ---- The model ----

// A window this program opened: its saved rectangle and the screen it covered.
struct model_window {
    int top, left, bottom, right;
    screen_copy beneath;
};

std::vector<model_window> stack;  // the lowest first
std::size_t heap_room = 0;

// A save area is one column wider than the rectangle it saves.
std::size_t save_bytes(int top, int left, int bottom, int right) {
    return 2 * static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 2);
}

// What the open windows hold: a record and a save area each.
std::size_t expected_heap() {
    std::size_t n = 0;
    for (const model_window& w : stack) n += sizeof(zot::zotwin) + save_bytes(w.top, w.left, w.bottom, w.right);
    return n;
}

// Copies the saved rectangle of w from its saved screen into s.
void put_back(screen_copy& s, const model_window& w) {
    for (int row = w.top; row <= w.bottom; ++row)
        for (int col = w.left; col <= w.right; ++col) {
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
        expect(w->topr == m.top && w->topc == m.left && w->botr == m.bottom && w->botc == m.right,
               "a window record does not hold its saved rectangle");
        expect(w->scrbuff != nullptr, "a window without a save area");
    }
    expect(w == nullptr, "the chain from cw is longer than the stack of open windows");
    expect(hl::heap_used() == expected_heap(), "the heap does not hold exactly the open windows");
    expect(hl::cursor_row() >= 1 && hl::cursor_row() <= 25 && hl::cursor_col() >= 1 && hl::cursor_col() <= 80,
           "the cursor is off the screen");
    expect(hl::keys_left() == 0, "an interactive call left keys unread or took too many");
}

// What display() stores: the model the exact checks use.
void model_display(screen_copy& s, int row, int col, int attr, const std::string& str) {
    long off = 2L * ((row - 1) * 80 + (col - 1));
    unsigned char cur = static_cast<unsigned char>(attr);
    const char* p = str.c_str();
    for (;; ++p) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b == 255) {
            cur = static_cast<unsigned char>(*++p);
        } else if (b == 0) {
            break;
        } else {
            s[static_cast<std::size_t>(off)] = b;
            s[static_cast<std::size_t>(off) + 1] = cur;
            off += 2;
        }
    }
}

// The cells display() writes: every byte but the escapes and their attributes.
int shown(const std::string& s) {
    int n = 0;
    for (const char* p = s.c_str(); *p; ++p) {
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
bool fits(int row, int col, const std::string& s) { return col >= 1 && (row - 1) * 80 + (col - 1) + shown(s) <= 2000; }

// Runs display-like call f and checks that it stored exactly what display
// of s at (row, col) in attr stores, and placed the cursor as display does.
template <typename F>
void expect_display(int row, int col, int attr, const std::string& s, F f) {
    screen_copy want = snapshot();
    model_display(want, row, col, attr, s);
    const int cur_row = hl::cursor_row(), cur_col = hl::cursor_col();
    f();
    expect_screen(want, "the cells stored differ from the colour-coded string");
    const int to = col + length(s);
    const bool moved = to >= 1 && to <= 80;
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
    // colour escape may set attribute 0, after which the string goes on
    // behind that byte (only where the caller counts the cells shown).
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

// newwin: a window whose saved rectangle lies on the screen, for each shadow.
void do_newwin(input& in) {
    const int shadow = in.in(0, 2);
    const int row = in.in(1, shadow ? 22 : 23);
    const int rows = in.in(2, (shadow ? 24 : 25) - row);
    const int col = in.in(shadow == zot::SH_LEFT ? 3 : 1, shadow == zot::SH_RIGHT ? 76 : 78);
    const int cols = in.in(2, (shadow == zot::SH_RIGHT ? 78 : 80) - col);
    const int color = in.attr(), border = in.in(-2, 5);
    const std::string title = in.text(cols - 2);
    model_window m{row, col, row + rows + (shadow ? 1 : 0), col + cols, snapshot()};
    if (shadow == zot::SH_LEFT) m.left = col - 2;
    if (shadow == zot::SH_RIGHT) m.right = col + cols + 2;
    const bool room = hl::heap_used() + sizeof(zot::zotwin) + save_bytes(m.top, m.left, m.bottom, m.right) <= heap_room;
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
    if (!stack.empty()) put_back(want, stack.back());
    zot::rmwin();
    if (!stack.empty()) stack.pop_back();
    expect_screen(want, "rmwin did not put back exactly the screen its window covered");
}

// killwins: every window's screen back, topmost first.
void do_killwins() {
    screen_copy want = snapshot();
    for (std::size_t i = stack.size(); i-- > 0;) put_back(want, stack[i]);
    zot::killwins();
    stack.clear();
    expect(zot::cw == nullptr, "killwins left a window open");
    expect_screen(want, "killwins did not put back the screen beneath every window");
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
    return hl::heap_used() + sizeof(zot::zotwin) + save_bytes(top, left, bottom, right) <= heap_room;
}

// The pop-up's width: its widest line or its title, in bytes.
int widest(const text_list& t, const std::string& title) {
    int w = length(title);
    for (const std::string& s : t.lines) w = std::max(w, length(s));
    return w;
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
    const text_list items = make_list(in, 1, 20, 71);
    const std::string title = in.text(71);
    const int clrn = in.attr(), clrr = in.attr();
    const int n = static_cast<int>(items.lines.size());
    int i = 0;
    for (int j = in.in(0, 12); j > 0; --j) {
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

// getline: a field on the screen, editing keys, then a key that ends it.
void do_getline(input& in) {
    const int l = in.in(0, 80);
    const int r = in.in(1, 25);
    const int c = in.in(1, l == 0 ? 80 : 81 - l);
    const int ec = in.attr(), xc = in.attr(), t = in.in(-1, 3);
    // Plain text: the field shows it as a colour-coded string, and an edit
    // could leave an escape without its attribute.
    std::string text;
    for (int j = in.in(0, 80); j > 0; --j) {
        const int b = in.in(1, 254);
        text += static_cast<char>(b);
    }
    // Ctrl-R shows the whole text passed in, which must end on the screen too.
    const int room_left = 2000 - ((r - 1) * 80 + c - 1);
    if (static_cast<int>(text.size()) > room_left) text.resize(static_cast<std::size_t>(room_left));
    for (int j = in.in(0, 24); j > 0; --j) hl::press(editing_key(in));
    const int end = ending_key(in);
    hl::press(end);
    // Exactly the bytes the editor may use: l + 1, and the text with its NUL.
    std::vector<char> buf(std::max(static_cast<std::size_t>(l) + 1, text.size() + 1), '\0');
    std::memcpy(buf.data(), text.c_str(), text.size() + 1);
    const screen_copy before = snapshot();
    expect(zot::getline(r, c, l, ec, xc, buf.data(), t) == end, "getline did not return the key that ended it");
    expect(std::memchr(buf.data(), '\0', buf.size()) != nullptr, "getline left its buffer without an end");
    for (int col = 70; col <= 74; ++col) {
        const int off = 24 * 160 + 2 * (col - 1);
        expect(hl::screen()[off] == before[static_cast<std::size_t>(off)] &&
                   hl::screen()[off + 1] == before[static_cast<std::size_t>(off) + 1],
               "getline did not put back the cells under its mode label");
    }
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

// The calls by number; newwin twice, so that stacks get deep.
constexpr const char* op_names[] = {"fill",    "attribute", "display", "center",   "drawbox", "zoombox", "newwin",
                                    "rmwin",   "killwins",  "wcenter", "wheading", "wdisp",   "clearscr", "helpline",
                                    "msgwin",  "showmenu",  "getline", "getkey",   "mcat",    "newwin"};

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
    stack.clear();
    // Mostly the full heap; sometimes so little that pushes fail part way.
    heap_room = in.flag() ? platform::heap_default_room : static_cast<std::size_t>(in.in(0, 12000));
    hl::set_heap_limit(heap_room);
    for (int n = 0; n < max_calls && fdp.remaining_bytes() > 0; ++n) run_one(in, in.in(0, op_count - 1));
    current_op = "the final killwins";
    do_killwins();
    check_invariants();
    expect(hl::heap_used() == 0, "the heap is not empty after killwins");
    return 0;
}
