// The terminal console's picture: the screen array rendered (render.h) and
// sent, paced by what the terminal has taken (flow.h), and the notice
// instead where the terminal is too small.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cstddef>
#include <string>

#include "core/core_state.h"
#include "terminal/terminal_state.h"
#include "core/video.h"

namespace zot::pc::termcon {

picture pic;

namespace {

// Sends the update in one write where the terminal takes it; a descriptor
// left non-blocking by another program is waited on, never spun on.
void flush() {
    const bool sent = ttyio::write_all(tty.out, pic.out_buf);
    pic.out_buf.clear();
    if (!sent) lost_terminal();
}

// The update that brings the terminal up to date with the screen array,
// appended to out_buf; false where the terminal shows no picture (not taken
// over, or the notice is up).
bool append_update() {
    if (!active || pic.too_small) return false;
    render::update(pic.view, video_ram, detail::cursor_x, detail::cursor_y, pic.render_opts, pic.out_buf);
    return true;
}

// Whether a cursor position report after the picture could not be told
// from the way out's last questions' answers (column 1 of rows 2 and 3,
// last_answers.h), or says nothing known: that picture goes unpaced.
bool report_like_way_outs() {
    const render::view& v = pic.view;
    if (v.cursor_row <= 0 || v.cursor_col <= 0) return true;
    const render::place at = render::picture_place(pic.render_opts);  // the report names the terminal's cell
    const int row = v.cursor_row + at.top, col = v.cursor_col + at.left;
    return col == 1 && (row == 2 || row == 3);
}

// The same, followed, where the terminal answers, by the request whose
// answer says it has taken it (flow.h says which); false when nothing
// changed.
bool append_answered_update() {
    const std::size_t before = pic.out_buf.size();
    if (!append_update() || pic.out_buf.size() == before) return false;
    ask_after_picture(pic.out_buf, before, report_like_way_outs());
    return true;
}

// Whether the terminal has yet to take what was sent before: where it
// answers, pictures unanswered that the line should not yet have carried
// (flow.h); otherwise bytes still queued for it (TIOCOUTQ, where the driver
// counts them, as a serial line's does), or no room for more (the reader of
// a pseudo-terminal, such as ssh on a slow link, has fallen behind).
bool behind() {
    bool answered = false;
    if (answers_hold_picture(answered)) return true;
    if (answered) return false;
#ifdef TIOCOUTQ
    int queued = 0;
    if (ioctl(tty.out, TIOCOUTQ, &queued) == 0 && queued > 0) return true;
#endif
    pollfd p{tty.out, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && !(p.revents & POLLOUT);
}

// Sends as much of out_buf as the terminal takes at once, without waiting,
// and keeps the rest to go first next time; false when some is left.
bool send_what_fits() {
    const long sent = ttyio::write_what_fits(tty.out, pic.out_buf);
    if (sent < 0) {
        pic.out_buf.clear();
        lost_terminal();
    }
    pic.out_buf.erase(0, static_cast<std::size_t>(sent));
    return pic.out_buf.empty();
}

// Keys typed while the notice was up are not the program's: the kernel's
// unread input and the console's own go.
void drop_typed_keys() {
    tcflush(tty.in, TCIFLUSH);
    typeahead::drop_input(input.ahead);
}

}  // namespace

// TIOCGWINSZ is not POSIX.1-2008, though every system here has it; where it
// is missing the terminal is taken to fit.
void read_size(int& cols, int& rows) {
    cols = screen_cols;  // a terminal that does not say: assume it fits
    rows = screen_rows;
#ifdef TIOCGWINSZ
    winsize ws{};
    if (ioctl(tty.out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
#endif
}

// After a resize (or a return from the background) the whole picture goes
// again, or the notice when the terminal is now too small. Leaving keeps a
// size the user chose (size_restore.h).
void repaint_all() {
    int cols = 0, rows = 0;
    read_size(cols, rows);
    size_restore::took(tty.size_back, cols, rows, typeahead::has_key(input.ahead) || input_waiting());
    const bool was_small = pic.too_small;
    pic.too_small = cols < screen_cols || rows < screen_rows;
    pic.render_opts.cols = cols;  // the picture stands in the middle, black around it
    pic.render_opts.rows = rows;
    const render::place at = render::picture_place(pic.render_opts);
    input.ahead.picture = {at.top, at.left};  // and the mouse's cells are counted from there
    if (was_small && !pic.too_small) drop_typed_keys();
    pic.view.valid = false;
    if (pic.too_small) {
        render::notice(pic.view, termenv::notice_lines(cols, rows), rows, pic.render_opts.sync, pic.out_buf);
        flush();
    } else {
        paced::show(paced::occasion::wait);
    }
}

}  // namespace zot::pc::termcon

namespace zot::pc {

// The one way the picture goes to the terminal:
// - a frame, while the program draws: dropped where the terminal is behind,
//   rather than queued behind what it has not taken, so the animation keeps
//   its pace and keys their echo; and never waited for: what the terminal
//   does not take at once goes first next time, so no more than one
//   picture's bytes wait behind the one it is taking. The next picture
//   sends what changed since the last one sent.
// - before every wait: the picture goes whole, so the final picture is
//   exact. Where the terminal answers, it is paced like a frame, and the one
//   owed goes as soon as an answer says the terminal has caught up
//   (sleep_until, the wait for a key).
// - the last, on the way out: the leave string's bounded chance, as a
//   program that ends must end even while its terminal has stopped reading.
void paced::show(occasion why) {
    using namespace termcon;
    if (why == occasion::last) {
        if (append_update()) ttyio::write_by(tty.out, pic.out_buf, ttyio::now_ns() + ttyio::leave_chance_ns);
        pic.out_buf.clear();
        return;
    }
    pic.shown_ns = ttyio::now_ns();
    if (why == occasion::wait && !pictures_paced()) {
        if (append_answered_update()) flush();
        return;
    }
    pic.stale = true;
    // The answers that have come first: a signal served while reading them
    // may repaint, and its picture too must go whole before the next.
    if (pictures_unanswered()) read_input(0);
    if (!pic.out_buf.empty() && !send_what_fits()) return;
    if (behind()) return;
    pic.stale = append_answered_update() && !send_what_fits();  // the rest goes first next time
}

}  // namespace zot::pc
