// The renderer's options for this terminal; see termopts.h.
#include "terminal/pure/termopts.h"

#include <cstring>

#include "terminal/pure/termenv.h"

namespace zot::pc::termopts {

namespace {

// What the terminal outside says it takes, whatever stands between.
bool says_truecolor(const char* colorterm) {
    return colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

// The user keeps the terminal's own colours.
bool own_colours(const facts& f) { return f.palette && std::strcmp(f.palette, own_palette) == 0; }

// Nothing stands between the program and the terminal that answered the
// probe: its answers are that terminal's own.
bool answers_own(const facts& f) {
    return termenv::inside(f.term, f.tmux, f.sty) == termenv::multiplexer::none && !termenv::linux_console(f.term);
}

render::colours palette(const facts& f) {
    const termenv::multiplexer m = termenv::inside(f.term, f.tmux, f.sty);
    if (own_colours(f)) return render::colours::ansi16;
    if (m == termenv::multiplexer::screen) return render::colours::ansi16;
    if (m == termenv::multiplexer::tmux && !f.tmux_rgb) return render::colours::ansi16;
    if (termenv::linux_console(f.term)) return render::colours::ansi16;
    const bool said = answers_own(f) && (f.said.sgr_rgb || f.said.rgb_cap);
    return says_truecolor(f.colorterm) || said ? render::colours::truecolor : render::colours::ansi16;
}

}  // namespace

render::options decide(const facts& f) {
    render::options opt;
    opt.palette = palette(f);
    opt.pc_palette = opt.palette == render::colours::ansi16 && f.said.palette() && answers_own(f) && !own_colours(f);
    opt.linux_console = termenv::linux_console(f.term);
    opt.bce = f.term && !termenv::starts_with(f.term, "screen") && !termenv::starts_with(f.term, "tmux");
    opt.lf_down = true;  // the console turns the tty's ONLCR off
    opt.sync = false;    // until the terminal reports the mode
    opt.line_moves = termenv::inside(f.term, f.tmux, f.sty) != termenv::multiplexer::screen;
    return opt;
}

bool sets_cursor(const facts& f) { return f.said.cursor_shape >= 0 && answers_own(f); }

bool worth_asking_tmux(const facts& f) {
    facts if_rgb = f;
    if_rgb.tmux_rgb = true;
    return termenv::inside(f.term, f.tmux, f.sty) == termenv::multiplexer::tmux && f.tmux && *f.tmux &&
           palette(if_rgb) == render::colours::truecolor;
}

render::encoding encoding_from(int col) {
    return col == 0 || col == 2 ? render::encoding::utf8 : render::encoding::latin1;
}

}  // namespace zot::pc::termopts
