// The terminal console: the screen array on a real terminal, keys from it,
// and the colour display's pace.
//
// Its files by job: this one (the console's hooks and calls, the opening),
// terminal_signals.cpp (signals, entering and leaving), terminal_start.cpp
// (the start-up questions), terminal_output.cpp (the picture),
// terminal_input.cpp (input and waiting), terminal_talk.cpp (the questions
// asked and the answers due), over terminal_state.h. This file owns the
// terminal's own state (tty), the output file the picture's (pic), the
// input file what was read (input), the talk file the conversation (talk).
//
// The escape sequences this console writes itself, and the answers it reads,
// are listed in docs/terminals.md ("The sequences it sends"); the picture's
// own are in the render*.cpp files, each listing its own.
//
// Before opening: TERM that cannot place the cursor is refused (one line,
// status 2); inside tmux, tmux itself is asked whether its client's terminal
// takes 24-bit colour (the tmux command, at most tmux_wait_ms; a second time
// tmux_learning_ms later for a client that has only just attached; never by
// a program with privileges beyond its user's, asktmux.h).
//
// Life cycle: the first console call opens (raw mode, alternate screen,
// handlers); leaving restores, from main's return and exit() and
// end_console (paced_console.cpp's way out, through paced::leave), a fatal
// signal (the handler puts the modes back, gives a prebuilt string a bounded
// chance and re-raises) or a dead terminal (status 1). Each first takes the
// answers due out of the input (last_answers.h). After end_console the next
// console call opens again (open_again). Leaving never waits long for a
// terminal that has stopped reading (ttyio.h, last_answers.h). Ctrl-Z, SIGCONT
// and SIGWINCH only set flags, served at the next wait or frame.
#include "zot/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/console_contract.h"
#include "core/keyqueue.h"
#include "zot/console.h"
#include "terminal/terminal_state.h"
#include "terminal/pure/typeahead.h"

namespace zot::pc {

namespace termcon {

terminal tty;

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
    tcsetattr(tty.in, TCSANOW, &tty.raw);
    active = 1;
    if (!tty.in_alt && !tty.linux_console) write_raw(enter_seq);
    tty.in_alt = true;
    write_raw(looks::entering(pic.looks));
    if (input.ahead.queued.mouse && tty.mouse_allowed) write_raw(mouse_on_seq);
}

// Back from a stop, ours or someone else's: what was half read lost its
// rest, what was answered went to the shell, the modes may have changed.
void enter_terminal() {
    typeahead::resumed(input.ahead);  // a paste or string half read lost its rest to the stop
    take_over();
    forget_answers();
    repaint_all();
}

namespace {

// Bytes as typed: no echo, no line editing, no CR/LF translation either
// way, no flow control; Ctrl-C, Ctrl-\ and Ctrl-Z keep their signals. A
// read never blocks (VMIN 0): what poll saw may be gone by the read, as
// Ctrl-Z and Ctrl-C throw away the input waiting, and a blocking read would
// then wait for the next key with the signal already served.
termios raw_modes(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // The picture goes as the renderer wrote it: its LFs each follow a CR
    // already, which ONLCR would send twice.
    t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return t;
}

termenv::multiplexer multiplexer_of(const char* term) {
    return termenv::inside(term, std::getenv("TMUX"), std::getenv("STY"));
}

// Where the console cannot start: the one line and status 2, having
// written nothing else.
void refused(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(2);
}

}  // namespace

// The first console call: checks for a terminal, saves its modes, takes it over.
void open_console() {
    if (tty.opened) return;
    tty.opened = true;
    if (const char* why = refusal(tty.own_tty)) refused(why);
    const char* term = std::getenv("TERM");
    tty.raw = raw_modes(tty.saved);
    tty.linux_console = termenv::linux_console(term);
    const termenv::multiplexer mux = multiplexer_of(term);
    tty.mouse_allowed = termenv::mouse_reports(mux);
    pic.render_opts = choose_options(term);
    install_handlers();
    take_flag_signals();
    take_over();
    grow(mux);
    talk.probe_settled = tty.linux_console;
    if (!tty.linux_console) probe();
    ttyio::wake_on_time();
    paced::opened();  // the probe's wait is not the display's
    repaint_all();
}

// After end_console, on the same descriptors: the modes read afresh (the
// program may have changed them meanwhile), a terminal too small asked to
// grow again; what the first opening learnt of the terminal (its options,
// the probe's answers) still holds, but not what it was waiting for, which
// the way out took.
void open_again() {
    if (const char* why = refusal(tty.own_tty)) refused(why);
    tty.left = false;
    tty.raw = raw_modes(tty.saved);
    take_flag_signals();
    typeahead::resumed(input.ahead);
    take_over();
    grow(multiplexer_of(std::getenv("TERM")));
    forget_answers();
    paced::opened();
    repaint_all();
}

}  // namespace termcon

using namespace termcon;

namespace {

// Whole milliseconds until deadline, rounded up, for poll: 0 once it has
// come, -1 for none.
int ms_until(long long deadline) {
    if (deadline == paced::no_deadline) return -1;
    const long long left = deadline - ttyio::now_ns();
    if (left <= 0) return 0;
    const long long ms = (left + 999'999) / 1'000'000;
    return ms < INT_MAX ? static_cast<int>(ms) : INT_MAX;
}

}  // namespace

// ---- The console's hooks (console_contract.h) ----

void paced::open() {
    if (!tty.opened)
        open_console();
    else if (tty.left)
        open_again();
}
void paced::serve_pending() { serve_signals(); }
long long paced::now_ns() { return ttyio::now_ns(); }
long long paced::shown_ns() { return pic.shown_ns; }
void paced::wait_until(long long t) { sleep_until(t); }

// Sleeps in poll until a whole key is there or the deadline. What has come
// meanwhile is read first, however many keys wait already: a long paste is
// read (and cut) as fast as it comes, not at the program's pace.
void paced::wait_for_key(long long deadline) {
    read_input(0);
    for (;;) {
        take_keys();
        if (typeahead::has_key(input.ahead)) return;
        const int left_ms = ms_until(deadline);
        if (left_ms == 0) return;
        const int wait_ms = key_wait_ms();
        read_input(wait_ms < 0 || (left_ms >= 0 && left_ms < wait_ms) ? left_ms : wait_ms);
        if (pic.stale) show(occasion::frame);  // an answer may have come
    }
}

void paced::look_for_keys() {
    read_input(0);
    take_keys();
}

keyqueue::queue& paced::keys() { return input.ahead.queued; }
long paced::calendar_time() { return static_cast<long>(::time(nullptr)); }

// Every normal way out: the terminal back for good, and the signals the
// console took for its own.
void paced::leave() {
    leave_terminal();
    give_back_flag_signals();
    tty.left = true;
}

void paced::end(int status) { std::exit(status); }

// ---- The console's own calls of console.h and terminal.h ----

// Before opening, only noted: the opening switches the reports on. Behind
// the rest of a picture where one is still going out, so as not to split
// its sequences. Reports already on their way when they go off are dropped
// as they come.
void set_mouse(int on) {
    if ((on != 0) == input.ahead.queued.mouse) return;
    typeahead::set_mouse(input.ahead, on != 0);
    if (!active || !tty.mouse_allowed) return;
    const std::string_view seq = on ? mouse_on_seq : mouse_off_seq;
    if (pic.out_buf.empty())
        write_raw(seq);
    else
        pic.out_buf += seq;
}

// The checks first, so that a refusal changes nothing: the descriptors go
// back, and the console is not marked open. After end_console, the same
// terminal again.
const char* start_console(int where) {
    if (tty.opened && !tty.left) return nullptr;
    if (tty.opened) {
        if (const char* why = refusal(tty.own_tty)) return why;
        open_again();
        return nullptr;
    }
    const int in = tty.in, out = tty.out;
    const bool own = where == CONSOLE_TTY;
    if (own) tty.in = tty.out = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (const char* why = refusal(own)) {
        if (tty.in != in && tty.in >= 0) close(tty.in);
        tty.in = in;
        tty.out = out;
        return why;
    }
    tty.own_tty = own;
    open_console();
    return nullptr;
}

}  // namespace zot::pc

// Only before opening: the descriptors are fixed from then on.
bool zot::terminal::attach(int in_fd, int out_fd) {
    using pc::termcon::tty;
    if (tty.opened || !isatty(in_fd) || !isatty(out_fd)) return false;
    tty.in = in_fd;
    tty.out = out_fd;
    return true;
}
