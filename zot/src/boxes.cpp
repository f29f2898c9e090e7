// Framed boxes and the zoom that grows one out of its centre.
#include "zot/console.h"
#include "wide.h"
#include "zot/zot.h"

namespace zot {

namespace {

using wide::coord;

// The six glyphs of one border style (code page 437).
struct glyph_set {
    char tb;   // top and bottom edges
    char sid;  // the sides
    char tlc, trc, blc, brc;
};

constexpr glyph_set single_lines{'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9'};
constexpr glyph_set double_lines{'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};
constexpr glyph_set double_top{'\xCD', '\xB3', '\xD5', '\xB8', '\xD4', '\xBE'};

// The longest edge line the buffer holds: a full screen row.
constexpr int max_line = 80;

// Any border value that is not double or double-top means single lines, so a
// caller's stray value still draws a proper box.
const glyph_set& glyphs_for(int border) {
    if (border == BORDER_DOUBLE) return double_lines;
    if (border == BORDER_DOUBLE_TOP) return double_top;
    return single_lines;
}

// Builds an edge line of cols characters: left end, cols - 2 fillers, right
// end. A line wider than the buffer is cut at its 80th character, so an
// oversized box can never write past the buffer.
void build_line(char (&line)[max_line + 1], coord cols, char left, char mid, char right) {
    const int n = cols < max_line ? static_cast<int>(cols) : max_line;
    int i = 0;
    for (; i < n; ++i) line[i] = (i == 0) ? left : (i == cols - 1) ? right : mid;
    line[i] = '\0';
}

// Draws the title over the top edge, centred by byte length so that colour
// escapes count as two columns, as everywhere in the library.
void draw_title(coord row, coord col, coord cols, int color, const char* s) {
    const auto len = static_cast<coord>(zot::pc::strlen(s));
    wide::display(row, col + (cols - 1) / 2 - len / 2 + 1, color, s);
}

}  // namespace

// Edges first, then the title over the top edge, then the blanked inside:
// each frame of a zoom or a shrink is one complete box.
void wide::drawbox(coord row, coord col, coord rows, coord cols, int color, int border, const char* s) {
    const glyph_set& g = glyphs_for(border);
    char horizontal[max_line + 1];
    build_line(horizontal, cols, g.tlc, g.tb, g.trc);
    wide::display(row, col, color, horizontal);
    build_line(horizontal, cols, g.blc, g.tb, g.brc);
    wide::display(row + rows - 1, col, color, horizontal);
    wide::fill(row + 1, col, rows - 2, 1, color, g.sid);
    wide::fill(row + 1, col + cols - 1, rows - 2, 1, color, g.sid);
    if (s[0] != '\0') draw_title(row, col, cols, color, s);
    wide::fill(row + 1, col + 1, rows - 2, cols - 2, color, ' ');
}

void drawbox(int row, int col, int rows, int cols, int color, int border, const char* s) {
    wide::drawbox(row, col, rows, cols, color, border, s);
}

namespace {

// Columns grow faster than rows on a wide box so that both edges arrive
// together, but never more than four a side per frame.
coord zoom_ratio(coord rows, coord cols) {
    const coord ratio = cols / rows + 1;
    return ratio > 4 ? 4 : ratio;
}

// Moves one edge a step towards its target without passing it.
coord step_down(coord at, coord target, coord step) {
    if (at > target) at -= step;
    return at < target ? target : at;
}
coord step_up(coord at, coord target, coord step) {
    if (at < target) at += step;
    return at > target ? target : at;
}

}  // namespace

// Frames are kept as top/left and just-past bottom/right edges, starting as a
// sliver at the centre; the test follows the drawing, so the last frame drawn
// is always exactly the box asked for.
void zoombox(int row, int col, int rows, int cols, int color, int border, const char* s) {
    if (rows < 1 || cols < 1) {
        // Nothing to grow (and no ratio to work out): draw it once as given.
        drawbox(row, col, rows, cols, color, border, s);
        return;
    }
    const coord ratio = zoom_ratio(rows, cols);
    const coord bottom = coord{row} + rows;  // just past the box, which may lie beyond int
    const coord right = coord{col} + cols;
    coord r1 = coord{row} + rows / 2;
    coord r2 = bottom - rows / 2;
    coord c1 = coord{col} + cols / 2;
    coord c2 = right - cols / 2;
    do {
        r1 = step_down(r1, row, 1);
        r2 = step_up(r2, bottom, 1);
        c1 = step_down(c1, col, ratio);
        c2 = step_up(c2, right, ratio);
        wide::drawbox(r1, c1, r2 - r1, c2 - c1, color, border, s);
    } while (r1 != row || r2 != bottom || c1 != col || c2 != right);
}

}  // namespace zot
