// Cursor moves: the shortest way from where the terminal's cursor stands to
// the next cell to send. Rows and columns are the picture's; the moves that
// name the terminal's (CUP, CHA) add where the picture stands on it, and
// those that go to the terminal's column 1 (CR, CNL, CPL) serve only where
// the picture stands at its left.
//
// Sequences used (CSI is ESC [):
//   CSI r ; c H        cursor to row r, column c (CSI H is the top left)
//   CSI c G            cursor to column c of this row
//   CSI n C            cursor n columns right
//   BS, CSI n D        cursor one, or n, columns left (never from column 1,
//                      nor from past a row's end, where terminals differ)
//   CSI n A / B        cursor n rows up / down, the column kept
//   CSI n E / F        CNL / CPL: cursor to column 1, n rows down / up
//   ESC M              RI: cursor up a row, the column kept (never from row 1)
//   CR                 cursor to column 1 of this row
//   LF                 cursor down a row: the column kept where the tty
//                      passes LF on as it is (options::lf_down), else only
//                      ever after CR (column 1 either way)
#include "terminal/pure/render_parts.h"

namespace zot::pc::render {

namespace {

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
    const int left = picture_place(opt).left;
    along best{across::column, 3 + digits(col + left)};
    const auto consider = [&](across k, std::size_t cost) {
        if (cost > 0 && cost < best.cost) best = {k, cost};
    };
    // CR goes to the terminal's column 1: the picture's only where it stands at the left.
    if (col == 1 && left == 0) consider(across::carriage_return, 1);
    if (col > 1 && col - 1 <= max_resend && left == 0) {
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
            append_int(out, col + picture_place(opt).left);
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
// a row below, then along it from column 1; LFs down with the column kept
// (lf_down), RI a row up, CNL or CPL to column 1 of another row, then along
// it. Without lf_down a LF is only ever sent after a CR, so that where the
// tty turns LF into CR LF the column is 1 either way. plan_move prices the
// way, move_to takes it.
enum class way { absolute, along_here, vertical, newlines, line_feeds, reverse, next_line };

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
    const place at = picture_place(opt);
    move_plan best{way::absolute, {across::stay, 0}, cup_cost(row + at.top, col + at.left)};
    const auto consider = [&](way w, std::size_t lead, along a) {
        if (lead + a.cost < best.cost) best = {w, a, lead + a.cost};
    };
    const int d = row - v.cursor_row;
    if (v.cursor_row > 0) {
        const along here = along_row(v, row, v.cursor_col, col, opt);
        if (d == 0) consider(way::along_here, 0, here);
        if (d != 0 && v.cursor_col > 0) consider(way::vertical, vertical_cost(d > 0 ? d : -d), here);
        // CR and CNL go to the terminal's column 1, the picture's only at the left.
        if (d > 0 && at.left == 0)
            consider(way::newlines, 1 + static_cast<std::size_t>(d), along_row(v, row, 1, col, opt));
        if (d > 0 && opt.lf_down && v.cursor_col > 0) consider(way::line_feeds, static_cast<std::size_t>(d), here);
        if (d == -1 && v.cursor_col > 0) consider(way::reverse, 2, here);
        if (d != 0 && opt.line_moves && at.left == 0) {
            const int n = d > 0 ? d : -d;
            consider(way::next_line, n == 1 ? 3 : 3 + digits(n), along_row(v, row, 1, col, opt));
        }
    }
    return best;
}

}  // namespace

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

std::size_t along_cost(const view& v, int row, int from, int col, const options& opt) {
    return along_row(v, row, from, col, opt).cost;
}

std::size_t move_cost(const view& v, int row, int col, const options& opt) { return plan_move(v, row, col, opt).cost; }

// Sends the shortest way to (row, col) and records the cursor there.
void move_to(view& v, int row, int col, const options& opt, std::string& out) {
    if (v.cursor_row == row && v.cursor_col == col) return;
    const move_plan p = plan_move(v, row, col, opt);
    const int d = row - v.cursor_row;
    switch (p.kind) {
        case way::absolute: append_cup(out, row + picture_place(opt).top, col + picture_place(opt).left); break;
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
        case way::line_feeds:
            out.append(static_cast<std::size_t>(d), '\n');
            append_along(v, row, v.cursor_col, col, p.how.kind, opt, out);
            break;
        case way::reverse:
            out += "\x1bM";
            append_along(v, row, v.cursor_col, col, p.how.kind, opt, out);
            break;
        case way::next_line:
            append_vertical(out, d > 0 ? d : -d, d > 0 ? 'E' : 'F');
            append_along(v, row, 1, col, p.how.kind, opt, out);
            break;
    }
    v.cursor_row = row;
    v.cursor_col = col;
}

}  // namespace zot::pc::render
