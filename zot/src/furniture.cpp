// Screen furniture: the full-screen frame with its title bar, the help line,
// the centred message window and the string joiner they are built with.
#include <cstddef>

#include "zot/console.h"
#include "popup.h"
#include "core/video.h"
#include "zot/zot.h"

namespace zot {

namespace {

constexpr char glyph_double_h = '\xCD';       // ═
constexpr char glyph_shade = '\xB0';          // ░
constexpr const char* join_left = "\xC6";     // ╞: the single side meets the double line
constexpr const char* join_right = "\xB5";    // ╡
constexpr int last_row = zot::pc::screen_rows;
constexpr int last_col = zot::pc::screen_cols;
constexpr int title_row = 2;
constexpr int help_row = last_row - 1;
constexpr int inner_cols = last_col - 2;      // columns 2..79, inside the sides
constexpr std::size_t hz_size = 80;           // separator line or padded title, and its NUL
constexpr char title_pad[] = "  ";
constexpr std::size_t pad_len = sizeof title_pad - 1;
// Two pads, the title and the NUL must fit in hz.
constexpr std::size_t max_title = hz_size - 1 - 2 * pad_len;
static_assert(hz_size > static_cast<std::size_t>(inner_cols), "hz holds a separator line");

// A separator row across the frame, joined to the sides at both ends.
void draw_separator(int row, const char* hz, int color) {
    display(row, 1, color, join_left);
    display(row, last_col, color, join_right);
    display(row, 2, color, hz);
}

// Copies the title into out, cut to max_title bytes when it is longer, so
// the padded title always fits hz. The cut never parts a colour escape from
// its attribute byte, and an escape the title ends with, which has none, is
// left out: either would make the padding after it an attribute.
void cut_title(const char* title, char* out) {
    std::size_t len = 0;
    while (title[len] != '\0') {
        const bool esc = title[len] == color_escape;
        if (len + (esc ? 2 : 1) > max_title || (esc && title[len + 1] == '\0')) break;
        len += esc ? 2 : 1;
    }
    for (std::size_t i = 0; i < len; ++i) out[i] = title[i];
    out[len] = '\0';
}

}  // namespace

// Joins in place, so callers build a string in a buffer of their own sizing.
char* mcat_list(char* s1, const char* const* strings) {
    for (; (*strings)[0] != '\0'; ++strings) zot::pc::strcat(s1, *strings);
    return s1;
}

// The bounded join: the bytes that fit before the buffer's last byte go in,
// as mcat would join them, and where the cut leaves a colour escape last,
// without its attribute byte, the escape goes too, so the result is always a
// whole colour-coded string.
char* mcatn_list(char* s1, int size, const char* const* strings) {
    if (size <= 0) return s1;
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t n = 0;
    while (n < room && s1[n] != '\0') ++n;
    for (; (*strings)[0] != '\0'; ++strings)
        for (const char* p = *strings; *p != '\0' && n < room; ++p) s1[n++] = *p;
    s1[n] = '\0';
    std::size_t i = 0;
    while (s1[i] != '\0' && !(s1[i] == color_escape && s1[i + 1] == '\0')) i += s1[i] == color_escape ? 2 : 1;
    s1[i] = '\0';
    return s1;
}

// Paints the whole screen as the program's frame; nothing beneath is kept.
void clearscr(int color, int color2, const char* title) {
    char hz[hz_size];
    zot::pc::memset(hz, static_cast<unsigned char>(glyph_double_h), inner_cols);
    hz[inner_cols] = '\0';
    drawbox(1, 1, last_row, last_col, color, BORDER_DOUBLE_TOP, "");
    draw_separator(title_row + 1, hz, color);
    draw_separator(help_row - 1, hz, color);
    fill(title_row, 2, 1, inner_cols, color, glyph_shade);
    char shown[max_title + 1];
    cut_title(title, shown);
    hz[0] = '\0';
    // The closing pad is a call of its own: an empty title would end a single
    // list before it, and the empty bar would show two spaces, not four.
    mcat(hz, title_pad, shown, "");
    mcat(hz, title_pad, "");
    center(title_row, color2, hz);
}

// Blanks first, so a shorter text never leaves the end of a longer one.
void helpline(int color, const char* help) {
    fill(help_row, 2, 1, inner_cols, color, ' ');
    center(help_row, color, help);
}

// The window saves the screen, so the message leaves no trace once read. A
// mouse press closes it as a key would; the release after it, or a wheel
// step, does not.
int msgwin(int attr, const char* const* s, const char* t, int shadow) {
    const int n = popup::count_lines(s);
    const int w = popup::widest(s, n, t);
    const int row = popup::first_row(n);
    const int c = popup::text_col(w);
    const int opened = popup::open(n, w, attr, t, shadow);
    for (int j = 0; j < n; ++j) display(row + 1 + j, c, attr, s[j]);
    const int key = anykey();
    popup::close(opened);
    return key;
}

}  // namespace zot
