// Runs a program on a pseudo-terminal of its own and passes everything
// through between it and the real terminal, keeping a copy of every byte the
// program sent: what the emulator was given, for libvterm to replay; and in
// LOG.in every byte the emulator sent the program (its mouse reports say
// which cell a click landed on).
//
//   relay LOG PIDFILE PROGRAM [ARG...]
// Writes its own pid to PIDFILE. SIGUSR1 holds the output at the next frame
// boundary (the end of a synchronized update, CSI ? 2026 h ... l, or outside
// one the status or cursor position request that follows each picture), so
// the emulator and LOG stand at the same whole picture; once held it creates
// LOG.held. SIGUSR2 lets the output go on (and removes LOG.held). SIGURG,
// while held, lets exactly one more frame through and holds again (creating
// LOG.held anew), for taking an animation frame by frame. Ends with the
// program's exit status.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pty_spawn.h"

namespace {

volatile sig_atomic_t want_hold = 0;
volatile sig_atomic_t want_release = 0;
volatile sig_atomic_t got_winch = 0;
volatile sig_atomic_t want_step = 0;

void on_signal(int sig) {
    if (sig == SIGUSR1) want_hold = 1;
    if (sig == SIGUSR2) want_release = 1;
    if (sig == SIGURG) want_step = 1;
    if (sig == SIGWINCH) got_winch = 1;
}

// Follows the output byte by byte to know whether it stands inside a
// synchronized update, however the markers are split between reads. A
// terminal that does not report the mode gets no markers; until one comes,
// the request the program sends after each picture, to learn when it has
// been taken, ends the picture.
struct frame_tracker {
    static constexpr std::string_view begin = "\x1b[?2026h";
    static constexpr std::string_view end = "\x1b[?2026l";
    static constexpr std::string_view status_request = "\x1b[5n";
    static constexpr std::string_view position_request = "\x1b[6n";
    std::string tail;
    bool inside = false;
    bool marked = false;  // a marker has come: only markers end frames

    bool ends_with(std::string_view s) const {
        return tail.size() >= s.size() && std::string_view(tail).substr(tail.size() - s.size()) == s;
    }

    // True when c completes the end of a frame.
    bool feed(char c) {
        tail += c;
        if (tail.size() > begin.size()) tail.erase(0, 1);
        if (tail == begin) inside = marked = true;
        if (tail == end) inside = false;
        return tail == end || (!marked && (ends_with(status_request) || ends_with(position_request)));
    }
};

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

void install(int sig) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

struct relay_state {
    int master = -1;
    std::FILE* log = nullptr;
    std::FILE* input_log = nullptr;
    std::string log_path;
    frame_tracker frames;
    std::string pending;  // output held back
    bool held = false;
    bool stepping = false;  // one frame goes through before the next hold
};

void mark_held(relay_state& r, bool on) {
    const std::string flag = r.log_path + ".held";
    r.held = on;
    if (on) {
        std::fflush(r.log);
        if (std::FILE* f = std::fopen(flag.c_str(), "w")) std::fclose(f);
    } else {
        std::remove(flag.c_str());
    }
}

// Passes on what may go now: all of it, or while a hold is wanted, up to the
// first frame boundary; the rest waits in pending.
void pass_output(relay_state& r) {
    std::size_t n = 0;
    const bool stop_now = r.held || (want_hold && !r.frames.inside && !r.stepping);
    while (!stop_now && n < r.pending.size()) {
        if (r.frames.feed(r.pending[n++])) r.stepping = false;
        if (want_hold && !r.frames.inside && !r.stepping) break;
    }
    write_all(1, r.pending.data(), n);
    // Flushed as it goes: the script watches the log's size to see the program rest.
    if (n > 0 && (std::fwrite(r.pending.data(), 1, n, r.log) != n || std::fflush(r.log) != 0)) std::perror("relay: log");
    r.pending.erase(0, n);
    if (want_hold && !r.frames.inside && !r.stepping && !r.held) mark_held(r, true);
}

void copy_size(int master) {
    winsize ws{};
    if (ioctl(0, TIOCGWINSZ, &ws) == 0) ioctl(master, TIOCSWINSZ, &ws);
}

// The loop: input to the program, its output (through the hold) to us.
void run(relay_state& r) {
    char buf[4096];
    for (;;) {
        if (want_release) {
            want_release = 0;
            want_hold = 0;
            r.stepping = false;
            mark_held(r, false);
        }
        if (want_step) {
            want_step = 0;
            if (r.held) {
                mark_held(r, false);
                r.stepping = true;
            }
        }
        if (got_winch) {
            got_winch = 0;
            copy_size(r.master);
        }
        pass_output(r);
        pollfd fds[2] = {{0, POLLIN, 0}, {r.master, static_cast<short>(r.held ? 0 : POLLIN), 0}};
        if (poll(fds, 2, 50) < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(0, buf, sizeof buf);
            if (n > 0) write_all(r.master, buf, static_cast<std::size_t>(n));
            if (n > 0 && (std::fwrite(buf, 1, static_cast<std::size_t>(n), r.input_log) != static_cast<std::size_t>(n) ||
                          std::fflush(r.input_log) != 0))
                std::perror("relay: input log");
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(r.master, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the program has gone
            r.pending.append(buf, static_cast<std::size_t>(n));
        }
    }
    want_hold = 0;
    if (r.held) mark_held(r, false);
    pass_output(r);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: relay LOG PIDFILE PROGRAM [ARG...]\n");
        return 2;
    }
    relay_state r;
    r.log_path = argv[1];
    r.log = std::fopen(argv[1], "wb");
    r.input_log = std::fopen((r.log_path + ".in").c_str(), "wb");
    std::FILE* pidfile = std::fopen(argv[2], "w");
    if (!r.log || !r.input_log || !pidfile) {
        std::perror("relay");
        return 2;
    }
    std::fprintf(pidfile, "%d\n", static_cast<int>(getpid()));
    std::fclose(pidfile);

    termios saved{};
    const bool tty = tcgetattr(0, &saved) == 0;
    winsize ws{};
    ioctl(0, TIOCGWINSZ, &ws);
    ptys::terminal t;
    if (!ptys::open_terminal(t, ws.ws_row, ws.ws_col)) {
        std::perror("relay: a pseudo-terminal");
        return 2;
    }
    if (tty) tcsetattr(t.slave, TCSANOW, &saved);
    ptys::start how;
    how.search_path = true;
    const pid_t child = ptys::spawn(t, std::vector<std::string>(argv + 3, argv + argc), how);
    // Only the program holds the slave side: its end shows here as the end
    // of the master's reads.
    close(t.slave);
    r.master = t.master;
    if (child < 0) {
        std::perror("relay: fork");
        return 2;
    }
    for (const int sig : {SIGUSR1, SIGUSR2, SIGURG, SIGWINCH}) install(sig);
    if (tty) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(0, TCSANOW, &raw);
    }
    run(r);
    if (tty) tcsetattr(0, TCSANOW, &saved);
    std::fclose(r.log);
    std::fclose(r.input_log);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
