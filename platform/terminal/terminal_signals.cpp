// The terminal console's signals, entering and leaving: the handlers of the
// signals that end the program (the terminal back first, then the signal's
// own effect), of the flag signals (SIGWINCH, SIGTSTP, SIGCONT: a flag and a
// byte in the wake pipe, served at the next wait or frame), leaving safely
// from any of them and from every normal way out, and Ctrl-Z. The handlers do
// async-signal-safe work only.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "terminal/terminal_state.h"

namespace zot::pc::termcon {

// What the signal handlers may touch (and talk.awaited, terminal_talk.cpp's).
volatile sig_atomic_t active = 0;
volatile sig_atomic_t got_winch = 0;
volatile sig_atomic_t got_tstp = 0;
volatile sig_atomic_t got_cont = 0;
int wake_pipe[2] = {-1, -1};

namespace {

// Everything that puts the terminal back, written in one go (also from signal handlers).
constexpr std::string_view leave_seq = "\x18\x1b[?2026l\x1b(B\x1b[0m\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[?1049l";
constexpr std::string_view leave_linux_seq = "\x18\x1b[0m\x1b[?25h\x1b[?1006l\x1b[?1000l\x1b[H\x1b[2J";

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

// Ctrl-Z: the terminal back as the user had it (but for a size it grew to,
// which the picture comes back to), stopped until SIGCONT, then raw mode and
// the whole picture again.
void suspend() {
    leave_terminal(false);
    struct sigaction ours {};
    sigaction(SIGTSTP, nullptr, &ours);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);  // the program's own, from before, stays in previous
    got_cont = 0;
    enter_terminal();
}

}  // namespace

// The Linux console has no alternate screen to leave: it is cleared instead.
std::string_view leave_string() { return tty.linux_console ? leave_linux_seq : leave_seq; }

// For what goes out while the terminal is being taken over: blocking, as
// the pictures are.
void write_raw(std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = write(tty.out, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        tty.raw_written += n;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The terminal's answers still due first, taken out of the input while the
// modes still keep them off the screen (last_answers.h); then the modes, as they
// need no room in the output; then the string, which a terminal that has
// stopped reading may never take (ttyio.h), with the user's palette and
// cursor shape in front (looks.h): every way out comes here.
// Marked done only at the end, so that a signal arriving half-way through
// (during exit, say) does it all again rather than leave it half done. For
// good (not Ctrl-Z) the terminal also gets its old size back.
void leave_terminal(bool for_good) {
    if (!active) return;
    tcsetattr(tty.in, TCSANOW, &tty.raw);  // answers in a line mode set behind our back become readable
    last_answers::take_answers(tty.in, tty.out, talk.awaited, ttyio::now_ns() + last_answers::answer_wait_ns);
    tcsetattr(tty.in, TCSANOW, &tty.saved);
    const std::string_view leave = for_good ? size_restore::leaving(tty.size_back, leave_string()) : leave_string();
    std::array<char, 1024> all;  // on the stack: a signal may come while another leaves
    ttyio::send_leave(tty.out, looks::with_leave(pic.looks, leave, all.data(), all.size()));
    tty.in_alt = false;
    active = 0;
}

// The fatal handlers and the wake pipe, once at the first opening; the
// fatal handlers stay, as leave_terminal does nothing once the terminal is
// back.
void install_handlers() {
    install_fatal_handlers();
    open_wake_pipe();
}

// Flags that a signal set while the terminal was the program's own are
// not served after it.
void take_flag_signals() {
    got_winch = 0;
    got_tstp = 0;
    got_cont = 0;
    for (const int sig : flag_signals) install(sig, on_flag_signal);
}

void give_back_flag_signals() {
    for (const int sig : flag_signals) sigaction(sig, &previous[sig], nullptr);
}

// Once its bytes have ended a wait, so that the next wait is not ended by them.
void drain_wake_pipe() {
    char buf[64];
    while (read(wake_pipe[0], buf, sizeof buf) > 0) {
    }
}

// The terminal is gone (hang-up, end of input, failed write): put back what
// can still be put back and end with status 1, never spinning on it.
[[noreturn]] void lost_terminal() {
    leave_terminal();
    std::exit(1);
}

// Handles what the flag signals have asked for since the last time.
void serve_signals() {
    if (!tty.opened || tty.left) return;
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

}  // namespace zot::pc::termcon
