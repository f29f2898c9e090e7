// The terminal console: the screen array on a real terminal, keys from it,
// and the colour display's pace.
//
// Its files by job: this one (the console's hooks and calls, the opening),
// terminal_signals.cpp (signals, entering and leaving), terminal_start.cpp
// (the start-up questions), terminal_output.cpp (the picture),
// terminal_input.cpp (input and waiting), over terminal_state.h.
//
// Escape sequences this console writes itself (the picture's own are in
// render*.cpp, each file listing its own):
//   CSI ? 1049 h / l   enter / leave the alternate screen; leaving brings back
//                      the user's screen and cursor
//   CSI ? 2004 h / l   bracketed paste on / off: a paste comes marked, so
//                      that the type-ahead can cut it to what fits
//   CSI ? 2026 l       end a synchronized update (sent on leaving in case a
//                      signal cut one off)
//   CSI ? 1000 h / l   mouse reports of presses, releases and the wheel on /
//   CSI ? 1006 h / l   off, in the SGR form (terminals without it send the
//                      X10 form); on while the program has the mouse on,
//                      off on leaving in every case, as the other modes;
//                      never motion (1002, 1003); never inside GNU screen
//                      (termenv.h says why)
//   ESC ( B            the usual character set, in case a signal cut off an
//                      update in the DEC line-drawing one (render.h)
//   CSI 0 m            SGR reset: the user's colours
//   CSI ? 25 h         cursor shown
//   CSI H CSI 2 J      home and clear; on leaving the Linux console, which has
//                      no alternate screen
//   CAN (0x18)         cancels a sequence a signal may have cut off mid-way
//   CSI 5 n, CSI 0 m, CSI 2 ; 1 H, a space, CSI 1 b, CSI 6 n,
//   CSI 3 ; 1 H, U+00A3, CSI 1 b, CSI 6 n, CSI 4 ; 1 H, U+00A3, CSI 6 n
//                      the probe, once at opening, on the alternate
//                      screen before the first picture (which clears it):
//                      a status request, then on row 2 a space, on row 3 a
//                      pound sign (two bytes in UTF-8, both printable
//                      Latin-1, so no C1 control in a terminal that takes
//                      them as two characters; narrow even where ambiguous
//                      widths are wide), each followed by REP once and a
//                      cursor position report request, then on row 4 the
//                      pound sign and a request alone, all in one write. The
//                      answers CSI 2 ; c R and CSI 3 ; c R say c 3 where the
//                      terminal repeated the glyph, 2 where it did not: REP
//                      for ASCII after the first, for every glyph after
//                      both. CSI 4 ; c R says c 2 where the terminal decodes
//                      UTF-8, else it gets one byte a glyph (termopts.h,
//                      render.h). The status answer CSI 0 n,
//                      which comes before them where it comes at all, says
//                      that pictures can be paced by such answers (flow.h).
//                      Up to probe_wait_ms for them, one round trip; no
//                      answer in time means no REP until they come. Input
//                      is decoded as it comes meanwhile: keys go to the
//                      type-ahead, the answers are counted due until they
//                      come (answers.h), and are never keys. Not on the
//                      Linux console, which has no REP.
//   CSI 5 n            after each picture, where the terminal answered the
//                      probe's: its answer CSI 0 n says the picture has been
//                      taken. While a picture is unanswered and the line, at
//                      the rate the answers show, has not yet carried it,
//                      pictures are dropped, and the one a wait is owed goes
//                      when an answer comes (flow.h).
//   CSI 6 n            the same, where the terminal answered the probe's
//                      cursor position requests but not its status request
//                      (st): the report says the picture has been taken.
//   CSI 8 ; rows ; cols t
//                      resize the window: once at opening where the terminal
//                      is smaller than 80x25 (termenv.h says where), then on
//                      leaving for good back to the old size, where it grew
//                      and the user has not resized it since (sizeback.h)
//   CSI 2 ; 1 H, CSI 6 n, CSI 3 ; 1 H, CSI 6 n
//                      the way out's last two questions (wayout.h)
// It reads no other answers from the terminal than these; the rest of its
// input is keys (keydecode.cpp, typeahead.cpp).
//
// Before opening: TERM that cannot place the cursor is refused (one line,
// status 2); inside tmux, tmux itself is asked whether its client's terminal
// takes 24-bit colour (the tmux command, at most tmux_wait_ms; a second time
// tmux_learning_ms later for a client that has only just attached; never by
// a program with privileges beyond its user's, asktmux.h).
//
// Life cycle: the first console call opens (raw mode, alternate screen,
// handlers); leaving restores, from main's return (atexit), exit(), a fatal
// signal (the handler puts the modes back, gives a prebuilt string a bounded
// chance and re-raises) or a dead terminal (status 1). Each first takes the
// answers due out of the input (wayout.h). Leaving never waits long for a
// terminal that has stopped reading (ttyio.h, wayout.h). Ctrl-Z, SIGCONT
// and SIGWINCH only set flags, served at the next wait or frame.
#include "zot/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/console_contract.h"
#include "core/keyqueue.h"
#include "zot/console.h"
#include "terminal/terminal_state.h"
#include "terminal/proto/typeahead.h"

namespace zot::pc {

namespace termcon {

console_state con;

namespace {

constexpr std::string_view enter_seq = "\x1b[?1049h\x1b[?2004h";
// The mouse's reports, switched while the program runs (the leave strings
// switch them off too).
constexpr std::string_view mouse_on_seq = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouse_off_seq = "\x1b[?1006l\x1b[?1000l";

}  // namespace

// Raw mode and the alternate screen, with nothing drawn yet; the mouse's
// reports where the program has the mouse on.
void take_over() {
    tcsetattr(con.in, TCSANOW, &con.raw);
    active = 1;
    if (!con.in_alt && !con.linux_console) write_raw(enter_seq);
    con.in_alt = true;
    if (con.ahead.queued.mouse && con.mouse_allowed) write_raw(mouse_on_seq);
}

// Back from a stop, ours or someone else's: what was half read lost its
// rest, what was answered went to the shell, the modes may have changed.
void enter_terminal() {
    typeahead::resumed(con.ahead);  // a paste or string half read lost its rest to the stop
    take_over();
    flow::forget(con.link);  // what was answered while away went to the shell
    typeahead::drop_answer_start(con.ahead);  // the way out took the rest of it
    give_up_answers();
    repaint_all();
}

// The first console call: checks for a terminal, saves its modes, takes it over.
// Where it cannot, the one line and status 2, having written nothing else.
void open_console() {
    if (con.opened) return;
    con.opened = true;
    if (const char* why = refusal(false)) {
        std::fprintf(stderr, "%s\n", why);
        std::exit(2);
    }
    const char* term = std::getenv("TERM");
    con.raw = con.saved;
    // Bytes as typed: no echo, no line editing, no CR/LF translation, no
    // flow control; Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals. A read
    // never blocks (VMIN 0): what poll saw may be gone by the read, as Ctrl-Z
    // and Ctrl-C throw away the input waiting, and a blocking read would then
    // wait for the next key with the signal already served.
    con.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    con.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    con.raw.c_cc[VMIN] = 0;
    con.raw.c_cc[VTIME] = 0;
    con.linux_console = termenv::linux_console(term);
    const termenv::multiplexer mux = termenv::inside(term, std::getenv("TMUX"), std::getenv("STY"));
    con.mouse_allowed = termenv::mouse_reports(mux);
    con.render_opts = choose_options(term);
    install_handlers();
    take_over();
    grow(mux);
    con.probe_settled = con.linux_console;
    if (!con.linux_console) probe();
    ttyio::wake_on_time();
    paced::start_display();  // the probe's wait is not the display's
    repaint_all();
}

}  // namespace termcon

using namespace termcon;

// ---- The console's hooks (console_contract.h) ----

void paced::open() { open_console(); }
void paced::tend() { serve_signals(); }
long long paced::now_ns() { return ttyio::now_ns(); }
long long paced::shown_ns() { return con.shown_ns; }
void paced::wait_until(long long t) { sleep_until(t); }

// Sleeps in poll until a whole key is there. What has come meanwhile is
// read first, however many keys wait already: a long paste is read (and
// cut) as fast as it comes, not at the program's pace.
void paced::wait_for_key() {
    read_input(0);
    for (;;) {
        take_keys();
        if (typeahead::has_key(con.ahead)) return;
        read_input(key_wait_ms());
        if (con.owed) show(occasion::frame);  // an answer may have come
    }
}

void paced::look_for_keys() {
    read_input(0);
    take_keys();
}

keyqueue::queue& paced::keys() { return con.ahead.queued; }
long paced::calendar_time() { return static_cast<long>(::time(nullptr)); }

// The atexit hook puts the terminal back.
void paced::end(int status) { std::exit(status); }

// ---- The console's own calls of console.h and terminal.h ----

// Before opening, only noted: the opening switches the reports on. Behind
// the rest of a picture where one is still going out, so as not to split
// its sequences. Reports already on their way when they go off are dropped
// as they come.
void set_mouse(int on) {
    if ((on != 0) == con.ahead.queued.mouse) return;
    typeahead::set_mouse(con.ahead, on != 0);
    if (!active || !con.mouse_allowed) return;
    const std::string_view seq = on ? mouse_on_seq : mouse_off_seq;
    if (con.out_buf.empty())
        write_raw(seq);
    else
        con.out_buf += seq;
}

// The checks first, so that a refusal changes nothing: the descriptors go
// back, and the console is not marked open.
const char* start_console(int where) {
    if (con.opened) return nullptr;
    const int in = con.in, out = con.out;
    if (where == CONSOLE_TTY) con.in = con.out = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (const char* why = refusal(where == CONSOLE_TTY)) {
        if (con.in != in && con.in >= 0) close(con.in);
        con.in = in;
        con.out = out;
        return why;
    }
    open_console();
    return nullptr;
}

}  // namespace zot::pc

// Only before opening: the descriptors are fixed from then on.
bool zot::terminal::attach(int in_fd, int out_fd) {
    using pc::termcon::con;
    if (con.opened || !isatty(in_fd) || !isatty(out_fd)) return false;
    con.in = in_fd;
    con.out = out_fd;
    return true;
}
