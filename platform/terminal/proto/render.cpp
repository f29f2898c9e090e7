// The screen array as terminal bytes: a diff against what the terminal shows.
//
// Sequences used (CSI is ESC [):
//   CSI ? 2026 h / l   begin / end a synchronized update
//   CSI r ; c H        cursor to row r, column c (CSI H is the top left)
//   CSI c G            cursor to column c of this row
//   CSI n C            cursor n columns right
//   BS, CSI n D        cursor one, or n, columns left (never from column 1,
//                      nor from past a row's end, where terminals differ)
//   CSI n A / B        cursor n rows up / down, the column kept
//   CSI n b            REP: the preceding graphic character n more times
//   CR                 cursor to column 1 of this row
//   CSI 2 J            clear the whole terminal (in the default colours after
//                      CSI 0 m, else in the current background where the
//                      terminal erases so)
//   CSI n X            ECH: erase n characters from the cursor, which stays
//   LF                 cursor down a row, only ever after CR (so column 1
//                      whether or not the terminal's output turns it into CR LF)
//   ESC ( 0 / ESC ( B  the DEC line-drawing set on / off (encoding::latin1
//                      only; off again before each update ends)
//   CSI ... m          SGR: 0 reset (as an empty first parameter, which is 0),
//                      5 / 25 blink on / off, 22 normal intensity,
//                      30-37 90-97 foreground,
//                      40-47 background, 38;2;r;g;b 48;2;r;g;b 24-bit colours;
//                      never more than 10 parameters in one (see max_sgr_params)
#include "terminal/proto/render.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "core/cp437.h"

namespace zot::pc::render {

namespace {

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";
constexpr std::string_view dec_on = "\x1b(0";
constexpr std::string_view dec_off = "\x1b(B";

// The character set a glyph's bytes need: either (bytes outside 0x5F..0x7E,
// and every UTF-8 glyph, look the same whether the DEC line-drawing set is
// on or not), the usual one, or the DEC one.
enum glyph_set : unsigned char { either_set, usual_set, dec_set };

// A code's glyph as the terminal gets it: its bytes and the set they need.
struct glyph {
    std::array<char, 3> bytes;
    unsigned char len;
    glyph_set set;
};
using glyph_table = std::array<glyph, 256>;

glyph_table utf8_glyphs() {
    glyph_table t{};
    for (int code = 0; code < 256; ++code) {
        const char* g = cp437_utf8(code);
        glyph& out = t[static_cast<std::size_t>(code)];
        out.len = static_cast<unsigned char>(std::strlen(g));
        std::memcpy(out.bytes.data(), g, out.len);
        out.set = either_set;
    }
    return t;
}

glyph_table latin1_glyphs() {
    glyph_table t{};
    for (int code = 0; code < 256; ++code) {
        const byte_glyph b = cp437_byte_glyph(code);
        const bool remapped = b.byte >= 0x5F && b.byte <= 0x7E;  // the bytes the DEC set draws otherwise
        const glyph_set set = b.dec ? dec_set : remapped ? usual_set : either_set;
        t[static_cast<std::size_t>(code)] = {{static_cast<char>(b.byte)}, 1, set};
    }
    return t;
}

// One table per encoding, so that a cell's bytes are one lookup.
const std::array<glyph_table, 2> glyph_tables = {utf8_glyphs(), latin1_glyphs()};

const glyph& glyph_of(unsigned char ch, const options& opt) {
    return glyph_tables[static_cast<std::size_t>(opt.output)][ch];
}

// Whether the glyph shows right with the DEC set as it stands.
bool in_set(const view& v, const glyph& g) { return g.set == either_set || (g.set == dec_set) == v.dec_graphics; }

// A glyph's bytes, the DEC set turned on or off first where it is not as
// the glyph needs it.
void put_glyph(view& v, const glyph& g, std::string& out) {
    if (!in_set(v, g)) {
        v.dec_graphics = g.set == dec_set;
        out += v.dec_graphics ? dec_on : dec_off;
    }
    out.append(g.bytes.data(), g.len);
}

// The DEC set off at the end of an update, so that between updates the
// terminal's characters are the usual ones.
void dec_graphics_off(view& v, std::string& out) {
    if (!v.dec_graphics) return;
    out += dec_off;
    v.dec_graphics = false;
}

constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void append_int(std::string& out, int n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// Decimal digits of a screen coordinate or count (1..999).
std::size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The most parameters one SGR carries: mlterm ignores an SGR with more, and
// a 24-bit colour is five, so blink or a reset with both 24-bit colours goes
// as two SGRs.
constexpr int max_sgr_params = 10;

// Opens a group of n parameters in the SGR being written at out's end:
// params counts those the SGR already has (0: none is open yet). Where the
// group would take it past max_sgr_params that SGR is closed and a new one
// opened, so a group (one colour's 38;2;r;g;b) never splits. The caller ends
// the last SGR with 'm'.
void sgr_group(std::string& out, int& params, int n) {
    if (params > 0 && params + n > max_sgr_params) {
        out += 'm';
        params = 0;
    }
    out += params == 0 ? "\x1b[" : ";";
    params += n;
}

// The SGR parameters of one colour, foreground or background, as a group.
void append_colour(std::string& out, int& params, int colour, bool foreground, colours mode) {
    if (mode == colours::truecolor) {
        const std::uint32_t rgb = palette[static_cast<std::size_t>(colour)];
        sgr_group(out, params, 5);
        out += foreground ? "38;2;" : "48;2;";
        append_int(out, static_cast<int>(rgb >> 16));
        out += ';';
        append_int(out, static_cast<int>((rgb >> 8) & 0xFF));
        out += ';';
        append_int(out, static_cast<int>(rgb & 0xFF));
        return;
    }
    sgr_group(out, params, 1);
    const int ansi = ansi_index(colour);
    if (foreground)
        append_int(out, (ansi & 8) ? 90 + (ansi & 7) : 30 + ansi);
    else
        append_int(out, 40 + (ansi & 7));
}

int fg_of(int attr) { return attr & 0x0F; }
int bg_of(int attr) { return (attr >> 4) & 0x07; }
bool blink_of(int attr) { return (attr & 0x80) != 0; }

// A cell that shows nothing but its background: a blank glyph (the space,
// code 0 and code 255, the no-break space), or a foreground of the
// background's own colour (only a dim one can be), which hides any glyph,
// blinking or not. Such a cell is sent as a space in its background and
// blink, in whatever foreground is in force.
bool looks_blank(unsigned char ch, unsigned char attr) {
    return ch == ' ' || ch == 0 || ch == 0xFF || fg_of(attr) == bg_of(attr);
}

// True when a cell the terminal shows as (vc, va) looks as (sc, sa) does.
// Blink counts even in a blank: some terminals show it as a bright
// background.
bool looks_same(unsigned char vc, unsigned char va, unsigned char sc, unsigned char sa) {
    if (vc == sc && va == sa) return true;
    return looks_blank(vc, va) && looks_blank(sc, sa) && (va & 0xF0) == (sa & 0xF0);
}

// Moves the terminal's SGR state from v.attr to attr with as few parameters
// as it takes: only what changes, or a reset and the new colours where that
// is shorter (blink off with both colours changing: the reset, an empty
// parameter, is two bytes less than 25).
// The same in the 16 ANSI colours, where every colour is two digits and an
// SGR has at most four parameters: written whole into a small buffer and
// appended at once, since this runs for most cells of a busy frame.
void set_attr16(view& v, int attr, const options& opt, std::string& out) {
    // ANSI's digit for each PC colour of three bits (ansi_index), looked up.
    constexpr std::string_view ansi_digit = "04261537";
    // Every parameter goes with a separator before it, after CSI at buf[0]:
    // the reset's empty first parameter is then already there, and without a
    // reset CSI moves up over the first separator.
    char buf[24];
    std::size_t n = 2;
    bool reset_form = false;
    const auto param = [&](char a, char b) {  // a parameter of one or two digits
        buf[n++] = ';';
        buf[n++] = a;
        if (b) buf[n++] = b;
    };
    const auto colour = [&](int pc, bool foreground) {
        param(foreground ? ((pc & 8) ? '9' : '3') : '4', ansi_digit[static_cast<std::size_t>(pc & 7)]);
    };
    const auto reset = [&] {  // an empty first parameter (0), then blink and both colours
        n = 2;
        reset_form = true;
        if (blink_of(attr)) param('5', 0);
        colour(fg_of(attr), true);
        colour(bg_of(attr), false);
    };
    if (v.attr < 0) {
        reset();
    } else {
        if (blink_of(attr) != blink_of(v.attr)) param(blink_of(attr) ? '5' : '2', blink_of(attr) ? 0 : '5');
        if (fg_of(attr) != fg_of(v.attr)) {
            // The Linux console: normal intensity before a dim foreground after a bright one.
            if (opt.linux_console && (fg_of(v.attr) & 8) && !(fg_of(attr) & 8)) param('2', '2');
            colour(fg_of(attr), true);
        }
        if (bg_of(attr) != bg_of(v.attr)) colour(bg_of(attr), false);
        // Only blink going off can make the reset the shorter: 9 bytes with both colours.
        constexpr std::size_t reset_bytes = 9;
        if (blink_of(v.attr) && !blink_of(attr) && n > reset_bytes) reset();
    }
    buf[n++] = 'm';
    const std::size_t from = reset_form ? 0 : 1;
    buf[from] = '\x1b';
    buf[from + 1] = '[';
    out.append(buf + from, n - from);
    v.attr = attr;
}

void set_attr(view& v, int attr, const options& opt, std::string& out) {
    const colours mode = opt.palette;
    if (v.attr == attr) return;
    if (mode == colours::ansi16) {
        set_attr16(v, attr, opt, out);
        return;
    }
    if (v.attr < 0) {
        out += sgr(attr, mode);
        v.attr = attr;
        return;
    }
    const std::size_t start = out.size();
    int params = 0;
    if (blink_of(attr) != blink_of(v.attr)) {
        sgr_group(out, params, 1);
        out += blink_of(attr) ? "5" : "25";
    }
    if (fg_of(attr) != fg_of(v.attr)) {
        // The Linux console shows 90-97 by turning on bold, which 30-37 leave
        // on: there, from a bright colour to a dim one, normal intensity first.
        if (opt.linux_console && mode == colours::ansi16 && (fg_of(v.attr) & 8) && !(fg_of(attr) & 8)) {
            sgr_group(out, params, 1);
            out += "22";
        }
        append_colour(out, params, fg_of(attr), true, mode);
    }
    if (bg_of(attr) != bg_of(v.attr)) append_colour(out, params, bg_of(attr), false, mode);
    out += 'm';
    // Only blink going off can make the reset the shorter.
    if (blink_of(v.attr) && !blink_of(attr)) {
        const std::string scratch = sgr(attr, mode);
        if (out.size() - start > scratch.size()) out.replace(start, std::string::npos, scratch);
    }
    v.attr = attr;
}

void append_cup(std::string& out, int row, int col) {
    if (row == 1 && col == 1) {
        out += "\x1b[H";
        return;
    }
    out += "\x1b[";
    append_int(out, row);
    out += ';';
    append_int(out, col);
    out += 'H';
}

std::size_t cup_cost(int row, int col) { return row == 1 && col == 1 ? 3 : 4 + digits(row) + digits(col); }

// The cells worth sending again instead of a move: at most this many.
constexpr int max_resend = 4;

// The bytes it takes to send again the cell at offset i as the terminal
// shows it: as it is, in the attribute and the character set in force; as a
// space, where it shows only the background in force; 0 where neither.
std::size_t resend_one_cost(const view& v, std::size_t i, const options& opt) {
    const glyph& g = glyph_of(v.cells[i], opt);
    if (v.cells[i + 1] == v.attr && in_set(v, g)) return g.len;
    if (v.attr >= 0 && looks_blank(v.cells[i], v.cells[i + 1]) && (v.cells[i + 1] & 0xF0) == (v.attr & 0xF0)) return 1;
    return 0;
}

// The bytes it takes to send again the cells of row from column from up to
// column to, exclusive, or 0 when one of them cannot go as it shows.
std::size_t resend_cost(const view& v, int row, int from, int to, const options& opt) {
    std::size_t n = 0;
    for (int col = from; col < to; ++col) {
        const std::size_t one =
            resend_one_cost(v, 2 * static_cast<std::size_t>((row - 1) * screen_cols + (col - 1)), opt);
        if (one == 0) return 0;
        n += one;
    }
    return n;
}

// The most columns left that go as BS, one byte each, rather than CUB.
constexpr int max_backspaces = 4;

// The bytes of a move n columns left: BS n times, or CUB (CSI n D).
std::size_t back_cost(int n) { return n <= max_backspaces ? static_cast<std::size_t>(n) : 3 + digits(n); }

// How the cursor gets along its row to the column wanted.
enum class across { stay, carriage_return, column, forward, back, resend, return_resend };

struct along {
    across kind;
    std::size_t cost;
};

// The cheapest way along row from column from to col: from 0 stands for
// "past the row's end" (after its last column, where the cursor waits to
// wrap or stands beyond the picture), whence only CR or an absolute column
// leads back.
along along_row(const view& v, int row, int from, int col, const options& opt) {
    if (from == col) return {across::stay, 0};
    along best{across::column, 3 + digits(col)};
    const auto consider = [&](across k, std::size_t cost) {
        if (cost > 0 && cost < best.cost) best = {k, cost};
    };
    if (col == 1) consider(across::carriage_return, 1);
    if (col > 1 && col - 1 <= max_resend) {
        const std::size_t n = resend_cost(v, row, 1, col, opt);
        if (n > 0) consider(across::return_resend, 1 + n);
    }
    const int gap = col - from;
    if (from > 0 && gap > 0) {
        consider(across::forward, gap == 1 ? 3 : 3 + digits(gap));
        if (gap <= max_resend) consider(across::resend, resend_cost(v, row, from, col, opt));
    }
    if (from > 0 && gap < 0) consider(across::back, back_cost(-gap));
    return best;
}

// Sends again the cells resend_cost() priced; a blank that goes as a space
// is recorded in the attribute in force.
void resend(view& v, int row, int from, int to, const options& opt, std::string& out) {
    for (int c = from; c < to; ++c) {
        const std::size_t i = 2 * static_cast<std::size_t>((row - 1) * screen_cols + (c - 1));
        const glyph& g = glyph_of(v.cells[i], opt);
        if (v.cells[i + 1] == v.attr && in_set(v, g)) {
            out.append(g.bytes.data(), g.len);
            continue;
        }
        out += ' ';
        v.cells[i] = ' ';
        v.cells[i + 1] = static_cast<unsigned char>(v.attr);
    }
}

void append_along(view& v, int row, int from, int col, across kind, const options& opt, std::string& out) {
    switch (kind) {
        case across::stay: break;
        case across::carriage_return: out += '\r'; break;
        case across::column:
            out += "\x1b[";
            append_int(out, col);
            out += 'G';
            break;
        case across::forward:
            out += "\x1b[";
            if (col - from > 1) append_int(out, col - from);
            out += 'C';
            break;
        case across::back:
            if (from - col <= max_backspaces) {
                out.append(static_cast<std::size_t>(from - col), '\b');
                break;
            }
            out += "\x1b[";
            append_int(out, from - col);
            out += 'D';
            break;
        case across::resend: resend(v, row, from, col, opt, out); break;
        case across::return_resend:
            out += '\r';
            resend(v, row, 1, col, opt, out);
            break;
    }
}

// A vertical move of d rows, down (CUD, CSI n B) or up (CUU, CSI n A); the
// column stays.
void append_vertical(std::string& out, int d, char final) {
    out += "\x1b[";
    if (d > 1) append_int(out, d);
    out += final;
}

std::size_t vertical_cost(int d) { return d == 1 ? 3 : 3 + digits(d); }

// Brings the terminal's cursor to (row, col) by the shortest of: an absolute
// move; a move along the row (CR, a column, forward or back, or sending
// again the unchanged cells between); the same after a move up or down; CR and LFs to
// a row below, then along it from column 1. A LF is only ever sent after a
// CR: where the terminal's output processing turns LF into CR LF (ONLCR, as
// the console leaves it) the column is then 1 either way. plan_move prices
// the way, move_to takes it.
enum class way { absolute, along_here, vertical, newlines };

// A way to a cell and its bytes.
struct move_plan {
    way kind;
    along how;
    std::size_t cost;
};

// The shortest way from the terminal's cursor to (row, col); nothing sent, so
// that a caller may price several.
move_plan plan_move(const view& v, int row, int col, const options& opt) {
    if (v.cursor_row == row && v.cursor_col == col) return {way::along_here, {across::stay, 0}, 0};
    move_plan best{way::absolute, {across::stay, 0}, cup_cost(row, col)};
    const auto consider = [&](way w, std::size_t lead, along a) {
        if (lead + a.cost < best.cost) best = {w, a, lead + a.cost};
    };
    const int d = row - v.cursor_row;
    if (v.cursor_row > 0) {
        const along here = along_row(v, row, v.cursor_col, col, opt);
        if (d == 0) consider(way::along_here, 0, here);
        if (d != 0 && v.cursor_col > 0) consider(way::vertical, vertical_cost(d > 0 ? d : -d), here);
        if (d > 0) consider(way::newlines, 1 + static_cast<std::size_t>(d), along_row(v, row, 1, col, opt));
    }
    return best;
}

// Sends the shortest way to (row, col) and records the cursor there.
void move_to(view& v, int row, int col, const options& opt, std::string& out) {
    if (v.cursor_row == row && v.cursor_col == col) return;
    const move_plan p = plan_move(v, row, col, opt);
    const int d = row - v.cursor_row;
    switch (p.kind) {
        case way::absolute: append_cup(out, row, col); break;
        case way::along_here: append_along(v, row, v.cursor_col, col, p.how.kind, opt, out); break;
        case way::vertical:
            append_vertical(out, d > 0 ? d : -d, d > 0 ? 'B' : 'A');
            append_along(v, row, v.cursor_col, col, p.how.kind, opt, out);
            break;
        case way::newlines:
            out += '\r';
            out.append(static_cast<std::size_t>(d), '\n');
            append_along(v, row, 1, col, p.how.kind, opt, out);
            break;
    }
    v.cursor_row = row;
    v.cursor_col = col;
}

// Sends one cell and records it; after the last column the cursor waits to
// wrap (or stands beyond the picture on a wider terminal): its row is known,
// its column counts as past the end.
void put_cell(view& v, int row, int col, unsigned char ch, unsigned char attr, const options& opt, std::string& out) {
    // Both checked here too: in a busy frame most cells need neither.
    if (v.cursor_row != row || v.cursor_col != col) move_to(v, row, col, opt, out);
    if (v.attr != attr) set_attr(v, attr, opt, out);
    put_glyph(v, glyph_of(ch, opt), out);
    const std::size_t i = 2 * static_cast<std::size_t>((row - 1) * screen_cols + (col - 1));
    v.cells[i] = ch;
    v.cells[i + 1] = attr;
    v.cursor_col = col < screen_cols ? col + 1 : 0;
}

// Whether the cell at offset i is the one under the cursor and only looks as
// it should: a block cursor shows the cell's foreground, so it goes again as
// it is, in its place among the others.
bool needs_exact(const view& v, const unsigned char* screen, std::size_t i, std::size_t cursor) {
    return i == cursor && (v.cells[i] != screen[i] || v.cells[i + 1] != screen[i + 1]);
}

// The attribute of the first cell after col (1-based, in row base) that goes
// as a glyph, where the blanks before it need no other background or blink
// than attr's; -1 where the row has none, or a blank of another background
// comes first.
int glyph_ahead(const view& v, const unsigned char* screen, std::size_t base, int col, unsigned char attr,
                std::size_t cursor) {
    for (int c = col + 1; c <= screen_cols; ++c) {
        const std::size_t i = base + 2 * static_cast<std::size_t>(c - 1);
        if (looks_same(v.cells[i], v.cells[i + 1], screen[i], screen[i + 1]) && !needs_exact(v, screen, i, cursor))
            continue;
        if (i == cursor || !looks_blank(screen[i], screen[i + 1]))
            return (screen[i + 1] & 0xF0) == (attr & 0xF0) ? screen[i + 1] : -1;
        if ((screen[i + 1] & 0xF0) != (attr & 0xF0)) return -1;
    }
    return -1;
}

// The attribute the cell at col (1-based, in row base), which looks blank in
// attr, goes in as a space: its background and blink, the foreground left as
// it is where the terminal's SGR state is known and already has them. Where
// an SGR must go anyway, the foreground is the one the next glyph of the same
// background and blink needs, which then needs no SGR of its own. Blink goes
// as the cell's own: urxvt and the Linux console may show it as a bright
// background.
unsigned char blank_attr(const view& v, const unsigned char* screen, std::size_t base, int col, unsigned char attr,
                         std::size_t cursor) {
    if (v.attr >= 0 && (v.attr & 0xF0) == (attr & 0xF0)) return static_cast<unsigned char>(v.attr);
    const int ahead = glyph_ahead(v, screen, base, col, attr, cursor);
    const int fg = ahead >= 0 ? ahead : v.attr >= 0 ? v.attr : attr;
    return static_cast<unsigned char>((fg & 0x0F) | (attr & 0xF0));
}

// The last column a REP may reach: libvterm 0.1.4 loses the character after
// a REP that ends in column 79, and in column 80 terminals differ in whether
// the cursor then waits to wrap.
constexpr int last_rep_col = 78;

// ASCII is repeated wherever REP is; a glyph of several UTF-8 bytes only
// where the terminal has shown that it repeats one (some repeat only ASCII).
bool repeatable(unsigned char ch, const options& opt) {
    return opt.rep && ((ch >= 0x20 && ch <= 0x7E) || opt.rep_any_glyph);
}

// Whether a REP of (ch, attr) may cover the cell at offset i, which then
// looks as the screen wants it: the cell is (ch, attr), or, where the run
// goes as a blank, looks blank in attr's background and blink (the cell
// under the cursor only as it is).
bool covers(const unsigned char* screen, std::size_t i, unsigned char ch, unsigned char attr, bool blank,
            std::size_t cursor) {
    if (screen[i] == ch && screen[i + 1] == attr) return true;
    return blank && i != cursor && looks_blank(screen[i], screen[i + 1]) && ((screen[i + 1] ^ attr) & 0xF0) == 0;
}

// How far a REP may reach: changed, up to the last cell that still differs
// from v, and most, up to the last it may cover at all (no further than
// last_rep_col); each counts cells from its first on, 1 when there is no run.
struct reach {
    int changed;
    int most;
};

// How far a REP of (ch, attr) sent at col (1-based, in row base) may reach.
reach run_length(const view& v, const unsigned char* screen, std::size_t base, int col, unsigned char ch,
                 unsigned char attr, bool blank, std::size_t cursor) {
    reach r{1, 1};
    for (int c = col + 1; c <= last_rep_col; ++c) {
        const std::size_t i = base + 2 * static_cast<std::size_t>(c - 1);
        if (!covers(screen, i, ch, attr, blank, cursor)) break;
        r.most = c - col + 1;
        if (!looks_same(v.cells[i], v.cells[i + 1], screen[i], screen[i + 1]) || needs_exact(v, screen, i, cursor))
            r.changed = r.most;
    }
    return r;
}

// The bytes of n cells of a glyph of g bytes: the glyph and REP where that
// is shorter, else the glyph n times.
std::size_t run_bytes(std::size_t g, int n) {
    const std::size_t each = g * static_cast<std::size_t>(n);
    return n >= 2 && g + 3 + digits(n - 1) < each ? g + 3 + digits(n - 1) : each;
}

// The first column from col on (1-based, in row base) whose cell must be
// sent, or 0 where none is left in the row.
int next_change(const view& v, const unsigned char* screen, std::size_t base, int col, std::size_t cursor) {
    for (int c = col; c <= screen_cols; ++c) {
        const std::size_t i = base + 2 * static_cast<std::size_t>(c - 1);
        if (!looks_same(v.cells[i], v.cells[i + 1], screen[i], screen[i + 1]) || needs_exact(v, screen, i, cursor))
            return c;
    }
    return 0;
}

// A run's first column and its cells.
struct run {
    int first;
    int n;
};

// The run of (ch, attr) at col made longer where that saves bytes, r being
// how far it may reach: on over unchanged cells it may cover up to the next
// change, where the longer REP costs less than the move to that change; and
// from an earlier column whose cells up to col it may cover, where the move
// there and the longer REP cost less (REP covers a row's unchanged shade or
// blanks for the digits of its count, where a move to col may cost more).
run widen_run(const view& v, const unsigned char* screen, std::size_t base, int row, int col, unsigned char ch,
              unsigned char attr, bool blank, std::size_t cursor, reach r, const options& opt) {
    const std::size_t g = glyph_of(ch, opt).len;
    run best{col, r.changed};
    if (r.most > r.changed) {
        const int next = next_change(v, screen, base, col + r.changed, cursor);
        if (next > 0 && next - col <= r.most &&
            run_bytes(g, next - col) < run_bytes(g, r.changed) + along_row(v, row, col + r.changed, next, opt).cost)
            best.n = next - col;
    }
    if (v.cursor_row == row && v.cursor_col == col) return best;  // no move to save
    int left = col;
    while (left > 1 && covers(screen, base + 2 * static_cast<std::size_t>(left - 2), ch, attr, blank, cursor)) --left;
    if (left == col) return best;
    std::size_t best_cost = plan_move(v, row, col, opt).cost + run_bytes(g, best.n);
    const auto consider = [&](int from) {
        if (from < left || from >= col) return;
        const std::size_t cost = plan_move(v, row, from, opt).cost + run_bytes(g, best.n + col - from);
        if (cost < best_cost) {
            best_cost = cost;
            best.first = from;
        }
    };
    consider(left);
    consider(9);  // the last column of one digit
    consider(v.cursor_col);
    if (best.first < col) best.n += col - best.first;
    return best;
}

// The run of (ch, attr) that sends the changed cell at col (1-based, in row
// base) in the fewest bytes: up to the last changed cell it may cover, made
// longer (widen_run) only where it could save a move, so that most cells of
// a busy frame take no more than run_length.
run plan_run(const view& v, const unsigned char* screen, std::size_t base, int row, int col, unsigned char ch,
             unsigned char attr, bool blank, std::size_t cursor, const options& opt) {
    const reach r = run_length(v, screen, base, col, ch, attr, blank, cursor);
    if (r.most == r.changed && v.cursor_row == row && v.cursor_col == col) return {col, r.changed};
    return widen_run(v, screen, base, row, col, ch, attr, blank, cursor, r, opt);
}

// A run of n cells as the glyph and REP, where that is shorter than the
// glyphs one by one; the cursor then stands after the run (column 79 at most,
// so its place is known). False, and nothing sent, where it is not shorter.
bool put_run(view& v, int row, int col, int n, unsigned char ch, unsigned char attr, const options& opt,
             std::string& out) {
    const glyph& gl = glyph_of(ch, opt);
    const std::size_t g = gl.len;
    if (n < 2 || g + 3 + digits(n - 1) >= g * static_cast<std::size_t>(n)) return false;
    move_to(v, row, col, opt, out);
    set_attr(v, attr, opt, out);
    put_glyph(v, gl, out);
    out += "\x1b[";
    append_int(out, n - 1);
    out += 'b';
    for (int c = col; c < col + n; ++c) {
        const std::size_t i = 2 * static_cast<std::size_t>((row - 1) * screen_cols + (c - 1));
        v.cells[i] = ch;
        v.cells[i + 1] = attr;
    }
    v.cursor_col = col + n;
    return true;
}

// Every cell that looks different in v and screen, row by row; the cell at
// offset cursor (where the cursor will stand) goes exactly as it is, where
// it is not so already.
void send_changes(view& v, const unsigned char* screen, std::size_t cursor, const options& opt, std::string& out) {
    for (int row = 1; row <= screen_rows; ++row) {
        const std::size_t base = static_cast<std::size_t>(row - 1) * row_bytes;
        if (std::memcmp(v.cells.data() + base, screen + base, row_bytes) == 0) continue;
        for (int col = 1; col <= screen_cols; ++col) {
            const std::size_t i = base + 2 * static_cast<std::size_t>(col - 1);
            if (looks_same(v.cells[i], v.cells[i + 1], screen[i], screen[i + 1]) && !needs_exact(v, screen, i, cursor))
                continue;
            const bool blank = i != cursor && looks_blank(screen[i], screen[i + 1]);
            const unsigned char ch = blank ? ' ' : screen[i];
            const unsigned char attr =
                blank ? blank_attr(v, screen, base, col, screen[i + 1], cursor) : screen[i + 1];
            if (col < last_rep_col && repeatable(ch, opt)) {
                const run r = plan_run(v, screen, base, row, col, ch, attr, blank, cursor, opt);
                if (put_run(v, row, r.first, r.n, ch, attr, opt, out)) {
                    col = r.first + r.n - 1;
                    continue;
                }
            }
            put_cell(v, row, col, ch, attr, opt, out);
        }
    }
}

// The byte offset of the cell the cursor stands on, or one past the array
// where it stands off the picture.
std::size_t cursor_cell(int cursor_col, int cursor_row) {
    if (cursor_row < 1 || cursor_row > screen_rows || cursor_col < 1 || cursor_col > screen_cols) return screen_bytes;
    return 2 * static_cast<std::size_t>((cursor_row - 1) * screen_cols + (cursor_col - 1));
}

// Every change, and the cell under the cursor as it is in the screen where
// it only looks the same (the cursor came to it since): a block cursor
// shows the cell's foreground, as the PC's cursor is drawn in it.
void send_picture(view& v, const unsigned char* screen, int cursor_col, int cursor_row, const options& opt,
                  std::string& out) {
    const std::size_t i = cursor_cell(cursor_col, cursor_row);
    send_changes(v, screen, i, opt, out);
    if (i < screen_bytes && (v.cells[i] != screen[i] || v.cells[i + 1] != screen[i + 1]))
        put_cell(v, cursor_row, cursor_col, screen[i], screen[i + 1], opt, out);
}

// The attribute most of the screen's blanks (spaces without blink) are in,
// or -1 when it has none: what a repaint clears the terminal to.
int commonest_blank(const unsigned char* screen) {
    std::array<int, 128> seen{};
    int best = -1;
    for (int i = 0; i < screen_bytes; i += 2) {
        if (screen[i] != ' ' || blink_of(screen[i + 1])) continue;
        const int attr = screen[i + 1];
        const int n = ++seen[static_cast<std::size_t>(attr)];
        if (best < 0 || n > seen[static_cast<std::size_t>(best)]) best = attr;
    }
    return best;
}

// Clears the terminal for a repaint and records in v what it then shows.
// Where the terminal erases in the current background, the picture's area is
// cleared to its commonest blank, so that only the other cells need sending:
// the whole terminal at once where the picture fills it, else the terminal
// in its own colours and then the picture's 80 columns row by row (ECH), so
// that what lies beyond stays plain. Elsewhere every cell is sent.
void clear(view& v, const unsigned char* screen, const options& opt, std::string& out) {
    const int blank = opt.bce ? commonest_blank(screen) : -1;
    const bool fills = opt.cols == screen_cols && opt.rows == screen_rows;
    v.attr = -1;
    // A terminal of one byte a character may have been left in the DEC set.
    if (opt.output == encoding::latin1) out += dec_off;
    v.dec_graphics = false;
    out += "\x1b[0m\x1b[H";
    if (blank >= 0 && fills) set_attr(v, blank, opt, out);
    out += "\x1b[2J";
    v.cursor_row = 1;
    v.cursor_col = 1;
    if (blank < 0) {
        // Mark every cell as different so that all are sent.
        for (std::size_t i = 0; i < v.cells.size(); ++i) v.cells[i] = static_cast<unsigned char>(~screen[i]);
        return;
    }
    if (!fills) {
        set_attr(v, blank, opt, out);
        for (int row = 1; row <= screen_rows; ++row) {
            out += "\x1b[80X";
            if (row < screen_rows) out += '\n';  // down a row; the column stays 1
        }
        v.cursor_row = screen_rows;
    }
    for (std::size_t i = 0; i < v.cells.size(); i += 2) {
        v.cells[i] = ' ';
        v.cells[i + 1] = static_cast<unsigned char>(blank);
    }
}

}  // namespace

std::uint32_t pc_rgb(int colour) { return palette[static_cast<std::size_t>(colour & 15)]; }

int ansi_index(int colour) { return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2) | (colour & 8); }

std::string sgr(int attr, colours mode) {
    std::string out;
    int params = 0;
    sgr_group(out, params, 1);  // the reset: an empty first parameter is 0
    if (blink_of(attr)) {
        sgr_group(out, params, 1);
        out += '5';
    }
    append_colour(out, params, fg_of(attr), true, mode);
    append_colour(out, params, bg_of(attr), false, mode);
    out += 'm';
    return out;
}

void update(view& v, const unsigned char* screen, int cursor_col, int cursor_row, const options& opt,
            std::string& out) {
    if (!v.valid) {
        repaint(v, screen, cursor_col, cursor_row, opt, out);
        return;
    }
    const std::size_t start = out.size();
    out += sync_begin;
    const std::size_t body = out.size();
    send_picture(v, screen, cursor_col, cursor_row, opt, out);
    move_to(v, cursor_row, cursor_col, opt, out);
    dec_graphics_off(v, out);
    if (out.size() == body)
        out.resize(start);  // nothing changed: nothing to send
    else
        out += sync_end;
}

void repaint(view& v, const unsigned char* screen, int cursor_col, int cursor_row, const options& opt,
             std::string& out) {
    out += sync_begin;
    clear(v, screen, opt, out);
    v.valid = true;
    send_picture(v, screen, cursor_col, cursor_row, opt, out);
    move_to(v, cursor_row, cursor_col, opt, out);
    dec_graphics_off(v, out);
    out += sync_end;
}

void notice(view& v, const std::vector<std::string>& lines, int rows, std::string& out) {
    out += sync_begin;
    out += "\x1b[0m\x1b[H\x1b[2J";
    int row = 1;
    for (const std::string& line : lines) {
        if (row > rows) break;
        append_cup(out, row, 1);
        out += line;
        ++row;
    }
    out += sync_end;
    v.valid = false;
    v.attr = -1;
    v.cursor_row = 0;
    v.cursor_col = 0;
}

}  // namespace zot::pc::render
