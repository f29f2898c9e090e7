// The screen array as terminal bytes: a diff against what the terminal shows,
// cell by cell and in runs, wrapped as one update. The glyphs' bytes
// (render_glyphs.cpp), SGR (render_sgr.cpp) and cursor moves
// (render_moves.cpp) are in files of their own.
//
// Sequences used here (CSI is ESC [):
//   CSI ? 2026 h / l   begin / end a synchronized update (options::sync)
//   CSI n b            REP: the preceding graphic character n more times
//   CSI 2 J            clear the whole terminal (in the default colours after
//                      CSI 0 m, else in the current background where the
//                      terminal erases so)
//   CSI n X            ECH: erase n characters from the cursor, which stays
//   CSI K / CSI J      EL 0 / ED 0: erase to the row's end / the screen's end,
//                      the cursor staying (only on a terminal of 80x25)
//   LF                 down a row in a repaint's clearing, the column kept at 1
#include "terminal/pure/render.h"

#include <cstring>
#include <string_view>

#include "terminal/pure/render_parts.h"

namespace zot::pc::render {

namespace {

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";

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
            run_bytes(g, next - col) < run_bytes(g, r.changed) + along_cost(v, row, col + r.changed, next, opt))
            best.n = next - col;
    }
    if (v.cursor_row == row && v.cursor_col == col) return best;  // no move to save
    int left = col;
    while (left > 1 && covers(screen, base + 2 * static_cast<std::size_t>(left - 2), ch, attr, blank, cursor)) --left;
    if (left == col) return best;
    std::size_t best_cost = move_cost(v, row, col, opt) + run_bytes(g, best.n);
    const auto consider = [&](int from) {
        if (from < left || from >= col) return;
        const std::size_t cost = move_cost(v, row, from, opt) + run_bytes(g, best.n + col - from);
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

// The last column from col on (1-based, in row base) that an erase in the
// background and blink of attr may cover (cells that look blank in that
// background, without blink, not the cell under the cursor), and the last
// of those that must be sent; 0 and 0 where it cannot cover col.
struct erase_reach {
    int last = 0;
    int last_changed = 0;
};

erase_reach erasable(const view& v, const unsigned char* screen, std::size_t base, int col, unsigned char attr,
                     std::size_t cursor) {
    erase_reach r;
    for (int c = col; c <= screen_cols; ++c) {
        const std::size_t i = base + 2 * static_cast<std::size_t>(c - 1);
        if (i == cursor || !looks_blank(screen[i], screen[i + 1]) || ((screen[i + 1] ^ attr) & 0xF0) != 0) break;
        r.last = c;
        if (!looks_same(v.cells[i], v.cells[i + 1], screen[i], screen[i + 1])) r.last_changed = c;
    }
    return r;
}

// Whether every cell after the row of base looks blank in attr's background
// without blink (the cursor's cell apart): ED 0 may then erase them all.
bool blank_below(const unsigned char* screen, std::size_t base, unsigned char attr, std::size_t cursor) {
    for (std::size_t i = base + row_bytes; i < screen_bytes; i += 2)
        if (i == cursor || !looks_blank(screen[i], screen[i + 1]) || ((screen[i + 1] ^ attr) & 0xF0) != 0) return false;
    return true;
}

// The blanks from col on, the last cells to send in their row, erased in
// the current background where the terminal erases so (ECH, or EL 0 / ED 0
// where the terminal is exactly the picture's size and the blanks reach its
// margin) and where that is shorter than sending them: the cursor stays, so
// the move to the next row costs about the same from either end. The cells
// erased show no blink, so only blanks without it go so. Returns the last
// column covered, erased_below where the rest of the screen went, or 0 where
// nothing was sent.
constexpr int erased_below = -1;

int erase_rest(view& v, const unsigned char* screen, std::size_t base, int row, int col, unsigned char attr,
               std::size_t cursor, const options& opt, std::string& out) {
    if (!opt.bce || blink_of(attr) || opt.cols < screen_cols) return 0;
    const erase_reach r = erasable(v, screen, base, col, attr, cursor);
    if (r.last_changed == 0 || next_change(v, screen, base, r.last + 1, cursor) != 0) return 0;
    const int n = r.last_changed - col + 1;
    const bool to_margin = r.last == screen_cols && opt.cols == screen_cols;
    const bool below = to_margin && opt.rows == screen_rows && row < screen_rows && blank_below(screen, base, attr, cursor);
    const std::size_t erase_bytes = to_margin ? 3 : n == 1 ? 3 : 3 + digits(n);
    // Sent instead: spaces and REP as far as REP may reach, spaces after.
    const int by_rep = repeatable(' ', opt) ? std::min(r.last_changed, last_rep_col) - col + 1 : 0;
    const std::size_t sent_bytes =
        by_rep >= 2 ? run_bytes(1, by_rep) + static_cast<std::size_t>(n - by_rep) : static_cast<std::size_t>(n);
    if (!below && erase_bytes >= sent_bytes) return 0;
    move_to(v, row, col, opt, out);
    set_attr(v, attr, opt, out);
    out += below ? "\x1b[J" : to_margin ? "\x1b[K" : "\x1b[";
    if (!to_margin) {
        if (n > 1) append_int(out, n);
        out += 'X';
    }
    const int last = to_margin ? screen_cols : r.last_changed;
    const std::size_t end = below ? screen_bytes : base + 2 * static_cast<std::size_t>(last);
    for (std::size_t i = base + 2 * static_cast<std::size_t>(col - 1); i < end; i += 2) {
        v.cells[i] = ' ';
        v.cells[i + 1] = static_cast<unsigned char>(v.attr & 0x7F);
    }
    return below ? erased_below : last;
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
            if (blank) {
                const int last = erase_rest(v, screen, base, row, col, attr, cursor, opt, out);
                if (last == erased_below) return;
                if (last > 0) {
                    col = last;
                    continue;
                }
            }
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

// The terminal beyond the picture black, as the PC's monitor showed it,
// where the terminal does not erase in the background: spaces on black, a
// space and REP for each stretch where the terminal has REP.
void surround_in_spaces(view& v, const options& opt, std::string& out) {
    const place at = picture_place(opt);
    set_attr(v, 0x00, opt, out);
    const auto stretch = [&](int row, int from, int to) {  // columns from..to of the terminal
        if (from > to) return;
        append_cup(out, row, from);
        out += ' ';
        if (to == from) return;
        if (opt.rep) {
            out += "\x1b[";
            append_int(out, to - from);
            out += 'b';
        } else {
            out.append(static_cast<std::size_t>(to - from), ' ');
        }
    };
    for (int row = 1; row <= opt.rows; ++row) {
        const bool beside = row > at.top && row <= at.top + screen_rows;
        if (!beside) {
            stretch(row, 1, opt.cols);
            continue;
        }
        stretch(row, 1, at.left);
        stretch(row, at.left + screen_cols + 1, opt.cols);
    }
}

// Clears the terminal for a repaint and records in v what it then shows.
// Where the terminal erases in the current background, the picture's area is
// cleared to its commonest blank, so that only the other cells need sending:
// the whole terminal at once where the picture fills it; else the terminal
// black, and then, where that blank is not black too, the picture's 80
// columns row by row (ECH). Elsewhere every cell is sent, and the terminal
// beyond the picture is made black with spaces.
void clear(view& v, const unsigned char* screen, const options& opt, std::string& out) {
    const int blank = opt.bce ? commonest_blank(screen) : -1;
    const bool fills = opt.cols <= screen_cols && opt.rows <= screen_rows;
    v.attr = -1;
    // A terminal of one byte a character may have been left in the DEC set.
    if (opt.output == encoding::latin1) out += dec_off;
    v.dec_graphics = false;
    out += "\x1b[0m\x1b[H";
    if (blank >= 0) set_attr(v, fills ? blank : 0x00, opt, out);
    out += "\x1b[2J";
    v.cursor_row = 1;
    v.cursor_col = 1;
    if (!fills) {
        if (blank < 0) surround_in_spaces(v, opt, out);
        if (blank >= 0 && (blank & 0x70) != 0) {
            const place at = picture_place(opt);
            set_attr(v, blank, opt, out);
            for (int row = 1; row <= screen_rows; ++row) {
                append_cup(out, row + at.top, 1 + at.left);
                out += "\x1b[80X";
            }
        }
        v.cursor_row = v.cursor_col = 0;  // somewhere the moves cannot count from
    }
    if (blank < 0) {
        // Mark every cell as different so that all are sent.
        for (std::size_t i = 0; i < v.cells.size(); ++i) v.cells[i] = static_cast<unsigned char>(~screen[i]);
        return;
    }
    for (std::size_t i = 0; i < v.cells.size(); i += 2) {
        v.cells[i] = ' ';
        v.cells[i + 1] = static_cast<unsigned char>(blank);
    }
}

}  // namespace

void update(view& v, const unsigned char* screen, int cursor_col, int cursor_row, const options& opt,
            std::string& out) {
    if (!v.valid) {
        repaint(v, screen, cursor_col, cursor_row, opt, out);
        return;
    }
    const std::size_t start = out.size();
    if (opt.sync) out += sync_begin;
    const std::size_t body = out.size();
    send_picture(v, screen, cursor_col, cursor_row, opt, out);
    move_to(v, cursor_row, cursor_col, opt, out);
    dec_graphics_off(v, out);
    if (out.size() == body)
        out.resize(start);  // nothing changed: nothing to send
    else if (opt.sync)
        out += sync_end;
}

void repaint(view& v, const unsigned char* screen, int cursor_col, int cursor_row, const options& opt,
             std::string& out) {
    if (opt.sync) out += sync_begin;
    clear(v, screen, opt, out);
    v.valid = true;
    send_picture(v, screen, cursor_col, cursor_row, opt, out);
    move_to(v, cursor_row, cursor_col, opt, out);
    dec_graphics_off(v, out);
    if (opt.sync) out += sync_end;
}

void notice(view& v, const std::vector<std::string>& lines, int rows, bool sync, std::string& out) {
    if (sync) out += sync_begin;
    out += "\x1b[0m\x1b[H\x1b[2J";
    int row = 1;
    for (const std::string& line : lines) {
        if (row > rows) break;
        append_cup(out, row, 1);
        out += line;
        ++row;
    }
    if (sync) out += sync_end;
    v.valid = false;
    v.attr = -1;
    v.cursor_row = 0;
    v.cursor_col = 0;
}

}  // namespace zot::pc::render
