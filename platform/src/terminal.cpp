// The terminal console: the screen array on a real terminal, keys from it,
// and the colour display's pace.
//
// Escape sequences this console writes itself (the picture's own are in
// render.cpp):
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
//                      UTF-8, else it gets one byte a glyph (termenv.h,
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
//                      taken. While two pictures are unanswered, pictures
//                      are dropped, and the one a wait is owed goes when an
//                      answer comes.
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
#include "platform/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "asktmux.h"
#include "core_state.h"
#include "platform/answers.h"
#include "platform/console.h"
#include "platform/flow.h"
#include "platform/keydecode.h"
#include "platform/pacing.h"
#include "platform/render.h"
#include "platform/sizeback.h"
#include "platform/termenv.h"
#include "platform/typeahead.h"
#include "platform/ttyio.h"
#include "platform/video.h"
#include "platform/wayout.h"

namespace platform {

namespace {

constexpr std::string_view enter_seq = "\x1b[?1049h\x1b[?2004h";
// Everything that puts the terminal back, written in one go (also from signal handlers).
constexpr std::string_view leave_seq = "\x18\x1b[?2026l\x1b(B\x1b[0m\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[?1049l";
constexpr std::string_view leave_linux_seq = "\x18\x1b[0m\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[H\x1b[2J";
// The mouse's reports, switched while the program runs (the leave strings
// switch them off too).
constexpr std::string_view mouse_on_seq = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view mouse_off_seq = "\x1b[?1006l\x1b[?1000l";

// The most bytes read at one look: a flood of input (a huge paste) is read
// in these steps between keys, never holding the program in one read.
constexpr std::size_t read_limit = 64 * 1024;

// How long the REP probe waits for the terminal's answer: a local terminal
// answers within a millisecond or two, a remote one within a round trip; the
// cost of a terminal that never answers is this much delay once at start-up.
constexpr int probe_wait_ms = 150;

// How long a terminal asked to grow has to do it: a window manager answers
// within tens of milliseconds; a terminal that ignores the request costs this
// much once, before the notice.
constexpr int grow_wait_ms = 250;

// How long tmux has to say what its client's terminal takes; it answers in a
// few milliseconds, and a tmux that hangs must not hold the start for long.
constexpr int tmux_wait_ms = 500;

// How long a client that has just attached is given to hear from its
// terminal before tmux is asked again: a local terminal answers tmux's
// queries within milliseconds, one over a network within a round trip.
constexpr int tmux_learning_ms = 250;

// Nanoseconds of the monotonic clock.
long long now_ns() { return ttyio::now_ns(); }

struct console_state {
    int in = 0;
    int out = 1;
    bool opened = false;         // the first console call has happened
    termios saved{};             // the user's modes
    termios raw{};
    bool linux_console = false;
    bool mouse_allowed = true;   // the mouse's reports may go on here (termenv.h)
    render::options render_opts;
    render::view view;
    bool too_small = false;      // the notice is up instead of the picture
    sizeback::state size_back;   // the old size, where the terminal grew at opening
    bool in_alt = false;         // the alternate screen is up
    std::string out_buf;
    typeahead::state ahead;      // input decoded, keys in getkey form
    long long quiet_ns = 0;      // the last time there was no input to read
    int pending_scan = -1;       // second half of an extended key
    pacing::clock display;       // the emulated colour display's clock
    long long last_present_ns = 0;
    flow::state link;            // pictures paced by the terminal's answers
    answers::ledger asked;       // every request whose answer is due (answers.h)
    bool probe_settled = false;  // the probe's answers have all come
    bool owed = false;           // the picture was dropped: the screen is ahead of it
};

console_state con;

// What the signal handlers may touch.
volatile sig_atomic_t active = 0;  // raw mode and the picture are up
volatile sig_atomic_t got_winch = 0;
volatile sig_atomic_t got_tstp = 0;
volatile sig_atomic_t got_cont = 0;
wayout::expected owed;  // what the way out waits for (wayout.h)

// Signals whose default action ends the program. A crash signal's handler
// from before (a sanitizer's or a crash reporter's) still runs, after the
// terminal is back; any other is taken only at its default, since a handler
// there means the program uses that signal itself.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
#ifdef SIGEMT
                                 SIGEMT,
#endif
};
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM, SIGUSR1, SIGUSR2,
                                  SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM,
#ifdef SIGPOLL
                                  SIGPOLL,
#endif
#ifdef __linux__
                                  SIGSTKFLT, SIGPWR,
#endif
};
constexpr std::array<int, 3> flag_signals = {SIGWINCH, SIGTSTP, SIGCONT};

// Enough for every signal number, the real-time ones included.
constexpr int signal_slots = 129;
struct sigaction previous[signal_slots];

std::string_view leave_string() { return con.linux_console ? leave_linux_seq : leave_seq; }

// ---- Answers due (answers.h) ----

// After every request sent and every answer heard (wayout.h).
void note_due() { wayout::note(owed, con.ahead, con.asked, now_ns()); }

// n requests of a kind have gone to the terminal.
void asked_for(answers::kind what, int n) {
    answers::ask(con.asked, what, n, now_ns());
    note_due();
}

// The answers due are waited for no more: the terminal was given back
// meanwhile, or has stopped answering.
void give_up_answers() {
    answers::give_up(con.asked);
    note_due();
}

// ---- Putting the terminal back (async-signal-safe) ----

// For what goes out while the terminal is being taken over: blocking, as
// the pictures are.
void write_raw(std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = write(con.out, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The terminal's answers still due first, taken out of the input while the
// modes still keep them off the screen (wayout.h); then the modes, as they
// need no room in the output; then the string, which a terminal that has
// stopped reading may never take (ttyio.h).
// Marked done only at the end, so that a signal arriving half-way through
// (during exit, say) does it all again rather than leave it half done. For
// good (not Ctrl-Z) the terminal also gets its old size back.
void leave_terminal(bool for_good = true) {
    if (!active) return;
    tcsetattr(con.in, TCSANOW, &con.raw);  // answers in a line mode set behind our back become readable
    wayout::take_answers(con.in, con.out, owed, ttyio::now_ns() + wayout::answer_wait_ns);
    tcsetattr(con.in, TCSANOW, &con.saved);
    ttyio::send_leave(con.out, for_good ? sizeback::leaving(con.size_back, leave_string()) : leave_string());
    con.in_alt = false;
    active = 0;
}

// A signal that ends the program: the terminal back first, then the signal's
// own effect (termination, core dump, or whatever crash handler was there
// before), delivered here and now by unblocking it, so that no other signal
// pending meanwhile ends the program in its place.
void on_fatal_signal(int sig) {
    const int saved_errno = errno;
    leave_terminal();
    sigaction(sig, &previous[sig], nullptr);
    raise(sig);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, sig);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    errno = saved_errno;
}

// A byte the flag signals' handler writes, which the wait for input also
// polls: a signal that comes after the flags were last looked at but before
// the wait began still ends the wait, rather than stand until the next key.
int wake_pipe[2] = {-1, -1};

void on_flag_signal(int sig) {
    if (sig == SIGWINCH) got_winch = 1;
    if (sig == SIGTSTP) got_tstp = 1;
    if (sig == SIGCONT) got_cont = 1;
    const int saved_errno = errno;
    if (wake_pipe[1] >= 0) {
        const ssize_t n = write(wake_pipe[1], "", 1);  // a full pipe is awake already
        (void)n;
    }
    errno = saved_errno;
}

// The wake pipe, non-blocking at both ends and kept from child programs;
// without one the wait ends by EINTR alone, as before.
void open_wake_pipe() {
    if (pipe(wake_pipe) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
        return;
    }
    for (const int fd : wake_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void drain_wake_pipe() {
    char buf[64];
    while (read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

// Installs a handler unless the signal was ignored when the program started
// (nohup, a background job): that choice is the user's. The fatal handler
// blocks every other signal while it puts the terminal back.
void install(int sig, void (*handler)(int)) {
    if (sig <= 0 || sig >= signal_slots) return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    if (handler == on_fatal_signal)
        sigfillset(&sa.sa_mask);
    else
        sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, nullptr, &previous[sig]);
    if (previous[sig].sa_handler == SIG_IGN) return;
    sigaction(sig, &sa, nullptr);
}

// An ending signal only where its default would end the program unseen.
void install_at_default(int sig) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) install(sig, on_fatal_signal);
}

void install_fatal_handlers() {
    for (const int sig : crash_signals) install(sig, on_fatal_signal);
    for (const int sig : ending_signals) install_at_default(sig);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install_at_default(sig);
#endif
}

void present_last();

// The end of main, or exit() from anywhere: the picture owed goes first, as
// platform::exit sends it, so that a terminal without an alternate screen
// is left with the last picture whole.
void at_exit_restore() {
    if (active) present_last();
    leave_terminal();
}

// ---- Output ----

// The terminal is gone (hang-up, end of input, failed write): put back what
// can still be put back and end with status 1, never spinning on it.
[[noreturn]] void lost_terminal() {
    leave_terminal();
    std::exit(1);
}

// Sends the update in one write where the terminal takes it; a descriptor
// left non-blocking by another program is waited on, never spun on.
void flush() {
    const bool sent = ttyio::write_all(con.out, con.out_buf);
    con.out_buf.clear();
    if (!sent) lost_terminal();
}

// The update that brings the terminal up to date with the screen array, in
// out_buf; false when the terminal shows no picture.
bool render_frame() {
    if (!active || con.too_small) return false;
    render::update(con.view, video_ram, detail::cursor_x, detail::cursor_y, con.render_opts, con.out_buf);
    return true;
}

// Renders what changed into out_buf, followed, where the terminal answers,
// by the request whose answer says it has taken it; false when nothing did.
bool render_picture() {
    const std::size_t before = con.out_buf.size();
    if (!render_frame() || con.out_buf.size() == before) return false;
    if (con.link.on) {
        con.out_buf += flow::request;
        flow::sent(con.link, now_ns());
        asked_for(answers::kind::status, 1);
    }
    return true;
}

void present_frame();

// Brings the terminal up to date with the screen array. Where the terminal
// answers, the picture is paced like any other, and the one owed goes as
// soon as an answer says the terminal has caught up (wait_until, getch).
void present() {
    con.last_present_ns = now_ns();
    if (con.link.on) {
        present_frame();
        return;
    }
    if (render_picture()) flush();
}

// Whether the terminal has yet to take what was sent before: where it
// answers, two pictures not yet answered (flow.h); otherwise bytes still
// queued for it (TIOCOUTQ, where the driver counts them, as a serial line's
// does), or no room for more (the reader of a pseudo-terminal, such as ssh
// on a slow link, has fallen behind).
bool behind() {
    if (con.link.on) {
        const int before = flow::in_flight(con.link);
        const bool may = flow::may_send(con.link, now_ns());
        if (flow::in_flight(con.link) < before) give_up_answers();  // an overdue answer is given up
        if (con.link.on) return !may;  // else the terminal has stopped answering
    }
#ifdef TIOCOUTQ
    int queued = 0;
    if (ioctl(con.out, TIOCOUTQ, &queued) == 0 && queued > 0) return true;
#endif
    pollfd p{con.out, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && !(p.revents & POLLOUT);
}

// Sends as much of out_buf as the terminal takes at once, without waiting,
// and keeps the rest to go first next time; false when some is left.
bool send_what_fits() {
    const long sent = ttyio::write_what_fits(con.out, con.out_buf);
    if (sent < 0) {
        con.out_buf.clear();
        lost_terminal();
    }
    con.out_buf.erase(0, static_cast<std::size_t>(sent));
    return con.out_buf.empty();
}

void read_input(int timeout_ms);

// A picture while the program draws: dropped where the terminal is behind,
// rather than queued behind what it has not taken, so the animation keeps
// its pace and keys their echo; and never waited for: what the terminal does
// not take at once goes first next time, so no more than one picture's
// bytes wait behind the one it is taking. The next picture sends what
// changed since the last one sent; before every wait the picture always
// goes whole, so the final picture is exact.
void present_frame() {
    con.last_present_ns = now_ns();
    con.owed = true;
    // The answers that have come first: a signal served while reading them
    // may repaint, and its picture too must go whole before the next.
    if (flow::in_flight(con.link) > 0) read_input(0);
    if (!con.out_buf.empty() && !send_what_fits()) return;
    if (behind()) return;
    con.owed = render_picture() && !send_what_fits();  // the rest goes first next time
}

// On the way out the last picture gets the leave string's bounded chance: a
// program that ends must end even while its terminal has stopped reading.
void present_last() {
    if (render_frame()) ttyio::write_by(con.out, con.out_buf, now_ns() + ttyio::leave_chance_ns);
    con.out_buf.clear();
}

// ---- Size ----

// TIOCGWINSZ is not POSIX.1-2008, though every system here has it; where it
// is missing the terminal is taken to fit.
void read_size(int& cols, int& rows) {
    cols = screen_cols;  // a terminal that does not say: assume it fits
    rows = screen_rows;
#ifdef TIOCGWINSZ
    winsize ws{};
    if (ioctl(con.out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
#endif
}

// Keys typed while the notice was up are not the program's: the kernel's
// unread input and the console's own go.
void drop_typed_keys() {
    tcflush(con.in, TCIFLUSH);
    typeahead::drop_input(con.ahead);
}

// Keys typed while the notice stands are not the program's; and a size
// taken after them is the user's (sizeback.h).
void drop_notice_keys() {
    if (typeahead::has_key(con.ahead)) sizeback::typed(con.size_back);
    typeahead::drop_keys(con.ahead);
}

// Whether input has come that the console has not yet read.
bool input_waiting() {
    pollfd p{con.in, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// After a resize (or a return from the background) the whole picture goes
// again, or the notice when the terminal is now too small. Leaving keeps a
// size the user chose (sizeback.h).
void repaint_all() {
    int cols = 0, rows = 0;
    read_size(cols, rows);
    sizeback::took(con.size_back, cols, rows, typeahead::has_key(con.ahead) || input_waiting());
    const bool was_small = con.too_small;
    con.too_small = cols < screen_cols || rows < screen_rows;
    con.render_opts.cols = cols;  // a repaint keeps the terminal's colours beyond the picture
    con.render_opts.rows = rows;
    if (was_small && !con.too_small) drop_typed_keys();
    con.view.valid = false;
    if (con.too_small) {
        render::notice(con.view, cols, rows, con.out_buf);
        flush();
    } else {
        present();
    }
}

// ---- Entering, suspending, coming back ----

// Raw mode and the alternate screen, with nothing drawn yet; the mouse's
// reports where the program has the mouse on.
void take_over() {
    tcsetattr(con.in, TCSANOW, &con.raw);
    active = 1;
    if (!con.in_alt && !con.linux_console) write_raw(enter_seq);
    con.in_alt = true;
    if (con.ahead.mouse && con.mouse_allowed) write_raw(mouse_on_seq);
}

void enter_terminal() {
    typeahead::resumed(con.ahead);  // a paste or string half read lost its rest to the stop
    take_over();
    flow::forget(con.link);  // what was answered while away went to the shell
    typeahead::drop_answer_start(con.ahead);  // the way out took the rest of it
    give_up_answers();
    repaint_all();
}

// Ctrl-Z: the terminal back as the user had it (but for a size it grew to,
// which the picture comes back to), stopped until SIGCONT, then raw mode and
// the whole picture again.
void suspend() {
    leave_terminal(false);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    install(SIGTSTP, on_flag_signal);
    got_cont = 0;
    enter_terminal();
}

// Handles what the flag signals have asked for since the last time.
void serve_signals() {
    if (!con.opened) return;
    if (got_tstp) {
        got_tstp = 0;
        suspend();
    }
    if (got_cont) {
        got_cont = 0;
        enter_terminal();  // someone else stopped us: the modes may have been changed meanwhile
    }
    if (got_winch) {
        got_winch = 0;
        if (active) repaint_all();
    }
}

// ---- The REP probe (see the top of the file) ----

constexpr std::string_view probe_seq =
    "\x1b[5n"
    "\x1b[0m\x1b[2;1H \x1b[1b\x1b[6n"
    "\x1b[3;1H\xc2\xa3\x1b[1b\x1b[6n"
    "\x1b[4;1H\xc2\xa3\x1b[6n";
constexpr int ascii_row = 2;  // the rows the answers name
constexpr int glyph_row = 3;
constexpr int utf8_row = 4;

// What the probe's answers say, whenever they come, within its wait or
// after it: REP where the terminal repeated (the first answer alone: ASCII
// at most), and whether it decodes UTF-8 (termenv.h; one that takes each
// byte as a character repeats no glyph of several bytes: its glyphs are of
// one); and once the last row's has come, after every answer to the first
// (answers come in the order asked), how many answers the terminal gives to
// one request. A report of column 1 is the way out's (wayout.h).
void take_probe_answers() {
    render::options& opt = con.render_opts;
    const int ascii = typeahead::reported_col(con.ahead, ascii_row);
    if (ascii <= 1) return;
    const int glyph = typeahead::reported_col(con.ahead, glyph_row);
    const int utf8 = glyph > 0 ? typeahead::reported_col(con.ahead, utf8_row) : 0;
    opt.output = termenv::encoding_from(utf8);
    opt.rep = ascii == 3;
    opt.rep_any_glyph = opt.rep && glyph == 3 && opt.output == render::encoding::utf8;
    if (utf8 <= 0) return;
    answers::learn_per_request(con.asked, typeahead::reports_on(con.ahead, ascii_row));
    con.probe_settled = true;
}

// Whether the terminal repeats a character on REP, ASCII and a wider glyph,
// whether it decodes UTF-8 and whether it answers a status request: the
// probe, and at most probe_wait_ms for the answers, which come in the order
// asked; answers that come later still count (take_probe_answers, flow.h).
// Its requests are counted due before they go, as a signal may end the
// program at any moment after. A terminal with fewer than 4 rows or 3
// columns could not show the answers apart from a key's; it gets no REP and
// no pacing by answers.
void probe() {
    con.render_opts.rep = con.render_opts.rep_any_glyph = false;
    flow::start(con.link);
    int cols = 0, rows = 0;
    read_size(cols, rows);
    con.probe_settled = rows < utf8_row || cols < 3;
    if (con.probe_settled) return;
    typeahead::clear_reports(con.ahead);
    asked_for(answers::kind::status, 1);
    asked_for(answers::kind::report, 3);
    write_raw(probe_seq);
    const long long deadline = now_ns() + probe_wait_ms * 1'000'000LL;
    for (long long left; !con.probe_settled && (left = deadline - now_ns()) > 0;)
        read_input(static_cast<int>((left + 999'999) / 1'000'000));
    flow::decide(con.link);
}

// Why the console cannot start on con.in and con.out (own: /dev/tty's), in
// one line, or null when it can: both must be a terminal whose modes can be
// read (they are kept for leaving), and TERM must name one that can place
// the cursor.
const char* refusal(bool own) {
    static std::string why;
    const char* term = std::getenv("TERM");
    if (!isatty(con.in) || !isatty(con.out) || tcgetattr(con.in, &con.saved) != 0)
        why = termenv::no_terminal(termenv::program_name(), own);
    else if (termenv::cannot_address(term))
        why = termenv::refusal(termenv::program_name(), term);
    else
        return nullptr;
    return why.c_str();
}

// Sleeps for ms milliseconds or until a signal comes.
void nap(int ms) {
    const timespec ts{0, ms * 1'000'000L};
    nanosleep(&ts, nullptr);
}

// Once at opening: a terminal smaller than the screen is asked to grow, and
// given grow_wait_ms to; leaving for good puts the old size back where it
// grew, then or later (sizeback.h).
void grow(termenv::multiplexer m) {
    int cols = 0, rows = 0;
    read_size(cols, rows);
    if (!termenv::ask_to_grow(cols, rows, m, con.linux_console)) return;
    sizeback::asked(con.size_back, cols, rows, leave_string());
    write_raw(termenv::grow_request(cols, rows));
    int now_cols = cols, now_rows = rows;
    for (const long long deadline = now_ns() + grow_wait_ms * 1'000'000LL; now_ns() < deadline;) {
        nap(5);
        read_size(now_cols, now_rows);
        if (now_cols >= screen_cols && now_rows >= screen_rows) break;
    }
    sizeback::waited(con.size_back, now_cols, now_rows);
}

// Whether tmux says its client's terminal takes RGB; asked twice where the
// client has only just attached (tmux new-session with the program in it).
bool tmux_says_rgb() {
    termenv::tmux_answer a = termenv::read_tmux_answer(asktmux::features(termenv::tmux_question, tmux_wait_ms));
    if (termenv::ask_tmux_again(a, ::time(nullptr))) {
        nap(tmux_learning_ms);
        a = termenv::read_tmux_answer(asktmux::features(termenv::tmux_question, tmux_wait_ms));
    }
    return a.rgb;
}

// The palette, tmux asked only where its answer matters.
render::colours choose_palette(const char* term, termenv::multiplexer m) {
    const char* colorterm = std::getenv("COLORTERM");
    const bool rgb = termenv::worth_asking_tmux(term, colorterm, std::getenv("TMUX"), m) && tmux_says_rgb();
    return termenv::palette(term, colorterm, m, rgb);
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
    con.linux_console = termenv::starts_with(term, "linux");
    const termenv::multiplexer mux = termenv::inside(term, std::getenv("TMUX"), std::getenv("STY"));
    con.mouse_allowed = termenv::mouse_reports(mux);
    con.render_opts = render::options_for(term, std::getenv("COLORTERM"));
    con.render_opts.palette = choose_palette(term, mux);
    install_fatal_handlers();
    open_wake_pipe();
    for (const int sig : flag_signals) install(sig, on_flag_signal);
    std::atexit(at_exit_restore);
    take_over();
    grow(mux);
    con.probe_settled = con.linux_console;
    if (!con.linux_console) probe();
    ttyio::wake_on_time();
    pacing::start(con.display, now_ns(), detail::retrace_count);  // the probe's wait is not the display's
    repaint_all();
}

// ---- Keys ----

enum class looked { nothing, input, signal };

// Waits up to timeout_ms (-1: no limit) for input. A signal ends the wait
// early and is served; a terminal gone ends the program.
looked input_ready(int timeout_ms) {
    pollfd both[2] = {{con.in, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int r = poll(both, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (r < 0) {
        if (errno != EINTR && errno != EAGAIN) lost_terminal();
        serve_signals();
        return looked::signal;
    }
    if (r == 0) return looked::nothing;
    if (both[1].revents & POLLIN) {
        drain_wake_pipe();
        serve_signals();
        return looked::signal;  // the input is looked at again (a stop may have let the shell read it)
    }
    if (both[0].revents & POLLIN) return looked::input;
    lost_terminal();  // POLLHUP, POLLERR or POLLNVAL without data
}

// Whether the terminal's modes have been put back to line mode behind the
// program's back (by a program it started, say).
bool line_mode() {
    termios now{};
    return tcgetattr(con.in, &now) == 0 && (now.c_lflag & ICANON) != 0;
}

// Whether a read of nothing means the input has ended: in line mode the
// end-of-file key; otherwise only a hang-up, as in raw mode a read of
// nothing is input thrown away after poll saw it.
bool input_ended() {
    if (line_mode()) return true;
    pollfd p{con.in, POLLIN, 0};
    return poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Decodes the input read as far as it is complete at now: keys into the
// type-ahead, the terminal's status answers to the pacing of pictures. In
// line mode the answers wait in the line until the user ends it, so they
// say nothing of when pictures were taken, and the next ones would keep
// the line from ever being empty for the end-of-file key: pacing ends.
void decode_at(long long now) {
    typeahead::decode(con.ahead, now);
    const int answers = typeahead::take_status_answers(con.ahead);
    const int reports = typeahead::take_reports(con.ahead);
    answers::hear(con.asked, answers, reports);
    flow::answered(con.link, answers);
    if (reports > 0 && !con.probe_settled) take_probe_answers();
    if (answers > 0 && con.link.on && line_mode()) {
        flow::stop(con.link);
        answers::give_up(con.asked);
    }
    note_due();
}

// Reads what the terminal has sent, up to read_limit bytes, into the
// type-ahead, decoding each piece as it comes so that the bytes kept stay
// few however much arrives. The bytes came after arrived_after_ns.
void read_available(long long arrived_after_ns) {
    char buf[4096];
    for (std::size_t total = 0; total < read_limit;) {
        const ssize_t n = read(con.in, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n < 0) lost_terminal();
        if (n == 0) {
            if (input_ended()) lost_terminal();
            return;  // what poll saw was thrown away
        }
        const long long now = now_ns();
        typeahead::add(con.ahead, std::string_view(buf, static_cast<std::size_t>(n)), now, arrived_after_ns);
        decode_at(now);
        total += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < sizeof buf || input_ready(0) != looked::input) {
            con.quiet_ns = now_ns();  // all read: what comes next comes after this
            return;
        }
    }
}

// Reads what has come, or else waits up to timeout_ms (-1: no limit) for
// input and reads that. Input found at once came at some time since the last
// look found none; input a wait ended with came just now (the ESC wait
// learns from the difference). A signal served on the first look ends it
// too: what the signal did (a repaint the terminal has not all taken, say)
// may call for a shorter wait.
void read_input(int timeout_ms) {
    const looked first = input_ready(0);
    if (first == looked::input) {
        read_available(con.quiet_ns);
        return;
    }
    con.quiet_ns = now_ns();
    if (timeout_ms == 0 || first == looked::signal) return;
    const bool ready = input_ready(timeout_ms) == looked::input;
    con.quiet_ns = now_ns();  // nothing had come until the wait ended, or it came just now
    if (ready) read_available(con.quiet_ns);
}

// Turns buffered bytes into keys, as far as they are complete; a prefix waits
// for more until the ESC wait has passed since its last byte.
void decode_input() { decode_at(now_ns()); }

// Milliseconds until a waiting prefix counts as complete; -1 when nothing waits.
int prefix_timeout_ms() { return typeahead::wait_ms(con.ahead, now_ns()); }

// How long getch waits for input at most: until a waiting prefix counts
// as complete, and a frame while a picture is owed, so that one left half
// sent is tried again; otherwise for ever (-1).
int key_wait_ms() {
    const int prefix = prefix_timeout_ms();
    if (!con.owed) return prefix;
    const int frame = static_cast<int>(pacing::frame_ns / 1'000'000);
    return prefix < 0 ? frame : std::min(prefix, frame);
}

// One key (or mouse event) in getch form.
int take_key() { return detail::first_half(typeahead::take(con.ahead), con.pending_scan); }

// While a picture is owed, up to t: waits for the terminal's answers a frame
// at most at a time (so that a picture left half sent is tried again too)
// and sends the picture once the terminal has caught up. In whole
// milliseconds, so it stops short of t by less than one.
void send_owed_until(long long t) {
    for (long long left; con.owed && (left = t - now_ns()) >= 1'000'000;) {
        read_input(static_cast<int>(std::min(left, pacing::frame_ns) / 1'000'000));
        present_frame();
    }
}

// Sleeps until the monotonic time t, serving signals that wake it early,
// then on to the same t. The sleep watches the wake pipe: a signal that came
// after the flags were last looked at, or while they were served, ends it
// rather than stand until t.
void wait_until(long long t) {
    send_owed_until(t);
    while (!ttyio::sleep_until_readable(wake_pipe[0], t)) {
        drain_wake_pipe();
        serve_signals();
    }
}

// The stores made so far take the time they took on the colour display.
void pay_stores() { wait_until(pacing::advance(con.display, detail::retrace_count, now_ns())); }

// Before every wait: the stores made so far take their time, and the picture
// shows them.
void settle() {
    open_console();
    serve_signals();
    pay_stores();
    present();
}

// After a wait: the display's clock is never behind the wall clock, so idle
// time is not paid back as a burst of stores.
void catch_up() { pacing::catch_up(con.display, now_ns()); }

}  // namespace

// ---- The console's half of console.h and video.h ----

bool monochrome() { return false; }

// Once per emulated frame while the program draws: keep the display's pace,
// then show the frame.
void detail::retrace_slow() {
    open_console();
    serve_signals();
    pay_stores();
    present_frame();
    detail::retrace_due = detail::retrace_count + pacing::lines_per_frame;
}

// Shows the picture, then sleeps in poll until a whole key is there.
int getch() {
    if (con.pending_scan >= 0) {
        const int scan = con.pending_scan;
        con.pending_scan = -1;
        return scan;
    }
    settle();
    // What has come meanwhile, however many keys wait already: a long paste
    // is read (and cut) as fast as it comes, not at the program's pace.
    read_input(0);
    for (;;) {
        decode_input();
        if (con.too_small) drop_notice_keys();
        if (typeahead::has_key(con.ahead)) break;
        read_input(key_wait_ms());
        if (con.owed) present_frame();  // an answer may have come
    }
    catch_up();
    return take_key();
}

// Never waits: the stores are paid for at the next frame or wait, and the
// picture is brought up to date at most once a frame, so that a program
// polling between single stores does not send a write per store; and only
// once the stores it would show are done on the display's clock: sooner,
// the picture comes before its time and the one after it that much late.
int kbhit() {
    if (con.pending_scan >= 0 || typeahead::has_key(con.ahead)) return 1;
    open_console();
    serve_signals();
    const long long now = now_ns();
    if (now - con.last_present_ns >= pacing::frame_ns && pacing::done(con.display, detail::retrace_count, now))
        present_frame();
    read_input(0);
    decode_input();
    if (con.too_small) drop_notice_keys();
    catch_up();
    return typeahead::has_key(con.ahead) ? 1 : 0;
}

// Before opening, only noted: the opening switches the reports on. Behind
// the rest of a picture where one is still going out, so as not to split
// its sequences. Reports already on their way when they go off are dropped
// as they come.
void set_mouse(int on) {
    if ((on != 0) == con.ahead.mouse) return;
    typeahead::set_mouse(con.ahead, on != 0);
    if (!active || !con.mouse_allowed) return;
    const std::string_view seq = on ? mouse_on_seq : mouse_off_seq;
    if (con.out_buf.empty())
        write_raw(seq);
    else
        con.out_buf += seq;
}

// A pause in real time, after the stores before it have taken theirs.
void delay(unsigned milliseconds) {
    settle();
    wait_until(now_ns() + 1'000'000LL * milliseconds);
    catch_up();
}

void sleep(unsigned seconds) { delay(1000U * seconds); }

// Called once at start-up, before any drawing: the console opens here.
long time(long* t) {
    open_console();
    const long now = static_cast<long>(::time(nullptr));
    if (t) *t = now;
    return now;
}

// The last picture out, then the atexit hook puts the terminal back.
void exit(int status) {
    present_last();
    std::exit(status);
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

// Only before opening: the descriptors are fixed from then on.
bool terminal::attach(int in_fd, int out_fd) {
    if (con.opened || !isatty(in_fd) || !isatty(out_fd)) return false;
    con.in = in_fd;
    con.out = out_fd;
    return true;
}

}  // namespace platform
