// The renderer for a terminal that draws East Asian Ambiguous glyphs two
// columns wide, read back through the terminal model told to draw them so.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "cell_look.h"
#include "core/cp437.h"
#include "render_check.h"
#include "terminal/pure/render.h"
#include "vt_model.h"

namespace {

using namespace render_check;

// For a terminal that draws East Asian Ambiguous glyphs two columns wide:
// every code goes as a glyph of one column there, whichever candidates the
// terminal draws narrow (none, all, each alone), the candidates taken where
// they may be; REP and the runs as ever. Read back through the model told to
// draw those wide, each cell stands in its own column.
TEST(Render, WhereAmbiguousGlyphsAreWideEveryCodeTakesOneColumn) {
    const screen_array s = all_codes();
    const unsigned all = (1u << std::size(zot::pc::narrow_candidates)) - 1;
    std::vector<unsigned> masks = {0, all};
    for (std::size_t k = 0; k < std::size(zot::pc::narrow_candidates); ++k) masks.push_back(1u << k);
    for (const unsigned ok : masks) {
        vt::model e(25, 80, false);
        e.draw_ambiguous_wide();
        render::options opt{colours::ansi16};
        opt.ambiguous_wide = true;
        opt.narrow_ok = ok;
        opt.rep = opt.rep_any_glyph = true;
        render::view v;
        std::string out;
        render::update(v, s.data(), 37, 13, opt, out);
        e.feed(out);
        for (int cell = 0; cell < cells; ++cell) {
            const int row = cell / 80 + 1, col = cell % 80 + 1;
            const char32_t own = zot::pc::cp437_unicode(s[2 * static_cast<std::size_t>(cell)]);
            const char32_t shown = e.glyph(row, col);
            const zot::pc::narrow_glyph n = zot::pc::cp437_narrow_glyph(s[2 * static_cast<std::size_t>(cell)]);
            const bool blank = look::blank_cell(s[2 * static_cast<std::size_t>(cell)], s[2 * static_cast<std::size_t>(cell) + 1]);
            const bool candidate = n.candidate >= 0 && (ok >> n.candidate) & 1u;
            const char32_t want = blank ? shown
                                  : vt::east_asian_ambiguous_char(own) || n.candidate >= 0
                                      ? (candidate ? zot::pc::narrow_candidates[n.candidate] : char32_t(n.ascii))
                                      : own;
            ASSERT_EQ(shown, want) << "row " << row << " col " << col << " candidates " << ok;
            ASSERT_FALSE(vt::east_asian_ambiguous_char(shown)) << "row " << row << " col " << col;
        }
        EXPECT_EQ(e.cursor_row(), 13);
        EXPECT_EQ(e.cursor_col(), 37);
    }
}

}  // namespace
