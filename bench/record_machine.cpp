// The recording machine; see record_machine.h.
#include "record_machine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "terminal/pure/flow.h"
#include "zot/console.h"
#include "zot/terminal.h"
#include "core/video.h"
#include "pty_spawn.h"
#include "vt_model.h"

namespace bench::rec {

namespace {

struct queued_key {
    int code;
    int polls;  // 0: typed when getch waits; else kbhit's looks find none this many times first
};

std::deque<queued_key> keys;
long empty_polls = 0;
constexpr long max_empty_polls = 1'000'000;

// The emulated clock, in nanoseconds; the user takes think_ns per key.
long long clock_ns = 1'000'000'000'000LL;
constexpr long long think_ns = 200'000'000;

int master = -1;
int slave = -1;
vt::model* vt = nullptr;  // the terminal that answers the console's questions
recording rec;
bool probed = false;   // the start-up probe has gone: writes from now on are pictures
bool leaving = false;  // the way out has begun

ssize_t real_write(int fd, const void* buf, std::size_t n) { return syscall(SYS_write, fd, buf, n); }

void write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        const ssize_t n = real_write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The terminal's answers (status and cursor position reports, its report of
// the synchronized-update mode, which it does not know) go back to the
// console; none in a control string (DECRQSS, XTGETTCAP), as urxvt gives
// none, so that the colours are the 16 ANSI ones as for xterm-256color.
void answer(const char* bytes, std::size_t len, void*) {
    const std::string_view said(bytes, len);
    if (said.starts_with("\x1bP")) return;
    write_all(master, said);
}

// The bytes a key arrives as from an xterm.
std::string key_bytes(int code) {
    switch (code) {
        case 256 + 72: return "\x1b[A";
        case 256 + 80: return "\x1b[B";
        case 256 + 75: return "\x1b[D";
        case 256 + 77: return "\x1b[C";
        case 8: return "\x7f";
        default: return std::string(1, static_cast<char>(code));
    }
}

int real_poll(pollfd* fds, nfds_t n, int timeout_ms) {
    timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
    return ppoll(fds, n, timeout_ms < 0 ? nullptr : &ts, nullptr);
}

// The script does not fit the program: said, and the end.
[[noreturn]] void script_misfit(const char* what) {
    std::fprintf(stderr, "record_tour: %s (%zu frames so far, %zu keys left)\n", what, rec.frames.size(), keys.size());
    std::_Exit(1);
}

// Types the next key of the script and waits (really) until the console can read it.
void type_next(pollfd* fds, nfds_t n) {
    write_all(master, key_bytes(keys.front().code));
    keys.pop_front();
    empty_polls = 0;
    clock_ns += think_ns;
    real_poll(fds, n, 5000);
}

// The console's look for input: zero timeout from kbhit (and before every
// wait), -1 from getch's wait, a positive one while a sequence or an answer
// may still be coming.
int input_poll(pollfd* fds, nfds_t n, int timeout_ms) {
    if (timeout_ms == 0) {
        // Only a key kbhit is to find comes at a look; the others come when
        // getch waits, never while keys are still being taken.
        if (!keys.empty() && keys.front().polls > 0 && --keys.front().polls == 0) {
            type_next(fds, n);
        } else {
            if (++empty_polls >= max_empty_polls) script_misfit("kbhit found no key a million times in a row");
        }
        return real_poll(fds, n, 0);
    }
    if (timeout_ms < 0) {
        if (keys.empty()) script_misfit("getch waits with the script run out");
        type_next(fds, n);
        return real_poll(fds, n, -1);
    }
    // The rest of a sequence or an answer comes at once or not at all.
    const int r = real_poll(fds, n, std::min(timeout_ms, 100));
    if (r == 0) clock_ns += 1'000'000LL * timeout_ms;
    return r;
}

// Any other wait in poll (the console sleeps on its wake pipe): what is
// ready now, or else the whole timeout passed on the emulated clock.
int other_poll(pollfd* fds, nfds_t n, int timeout_ms) {
    if (timeout_ms < 0) return real_poll(fds, n, -1);
    const int r = real_poll(fds, n, 0);
    if (r == 0) clock_ns += 1'000'000LL * timeout_ms;
    return r;
}

// The frame an update shows: the screen array and cursor as it went out.
frame snapshot() {
    frame f;
    std::memcpy(f.cells.data(), zot::pc::video_ram, f.cells.size());
    f.cursor_col = static_cast<unsigned char>(zot::pc::wherex());
    f.cursor_row = static_cast<unsigned char>(zot::pc::wherey());
    return f;
}

// What arrives at the master for bytes written to the slave, in pieces the
// pseudo-terminal holds at once: each piece read back before the next goes,
// so no write waits on a full buffer. At least as many bytes arrive as go;
// what output processing adds arrives with them, as the kernel passes the
// piece on, or with the next.
std::string through_pty(std::string_view bytes) {
    constexpr std::size_t piece = 1024;
    std::string arrived;
    char buf[4096];
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        write_all(slave, bytes.substr(at, n));
        const std::size_t want = arrived.size() + n;
        while (true) {
            pollfd p{master, POLLIN, 0};
            if (real_poll(&p, 1, arrived.size() < want ? 5000 : 0) <= 0) break;
            const ssize_t got = read(master, buf, sizeof buf);
            if (got <= 0) break;
            arrived.append(buf, static_cast<std::size_t>(got));
        }
        if (arrived.size() < want) script_misfit("the pseudo-terminal passed on fewer bytes than were written");
    }
    rec.written += bytes.size();
    return arrived;
}

// One write to the terminal, kept and shown to libvterm. Once the start-up
// probe has gone (its cursor position requests), every write is one
// picture, with the status request after it where the terminal answers
// (libvterm does), until the way out: its last questions (cursor position
// requests, which no picture to this terminal asks) and its CAN. The
// console writes each picture at once, and this terminal always takes it all.
void tap(std::string_view bytes) {
    constexpr std::string_view report_request = "\x1b[6n";
    const bool picture = probed && !leaving && !bytes.starts_with("\x18") && bytes.find(report_request) == std::string_view::npos;
    leaving = leaving || (probed && !picture);
    probed = probed || bytes.find(report_request) != std::string_view::npos;
    if (picture) {
        if (rec.frames.empty()) rec.setup = rec.stream.size();
        rec.frames.push_back(snapshot());
    }
    rec.stream.append(bytes);
    if (picture)
        rec.ends.push_back(rec.stream.size());
    else if (!rec.frames.empty())
        rec.other += bytes.size();
    vt->feed(bytes);
}

}  // namespace

void press(int key) { keys.push_back({key, 0}); }
void press_later(int polls, int key) { keys.push_back({key, polls + 1}); }
void type(const char* s) {
    for (; *s; ++s) press(static_cast<unsigned char>(*s));
}
int keys_left() { return static_cast<int>(keys.size()); }

bool start() {
    ptys::terminal t;
    if (!ptys::open_terminal(t, zot::pc::screen_rows, zot::pc::screen_cols)) return false;
    master = t.master;
    slave = t.slave;
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    unsetenv("TMUX");
    unsetenv("STY");
    vt = new vt::model(zot::pc::screen_rows, zot::pc::screen_cols, false);
    vt->answers_to(answer, nullptr);
    return zot::terminal::attach(slave, slave);
}

const recording& recorded() { return rec; }

}  // namespace bench::rec

namespace rec = bench::rec;

// ---- The C library calls the console makes, on the emulated machine ----

extern "C" {

int clock_gettime(clockid_t clock, timespec* ts) {
    if (clock != CLOCK_MONOTONIC) return static_cast<int>(syscall(SYS_clock_gettime, clock, ts));
    ts->tv_sec = static_cast<time_t>(rec::clock_ns / 1'000'000'000LL);
    ts->tv_nsec = static_cast<long>(rec::clock_ns % 1'000'000'000LL);
    return 0;
}

int clock_nanosleep(clockid_t, int flags, const timespec* t, timespec*) {
    const long long ns = static_cast<long long>(t->tv_sec) * 1'000'000'000LL + t->tv_nsec;
    if (flags & TIMER_ABSTIME) {
        if (ns > rec::clock_ns) rec::clock_ns = ns;
    } else {
        rec::clock_ns += ns;
    }
    return 0;
}

int nanosleep(const timespec* t, timespec*) {
    rec::clock_ns += static_cast<long long>(t->tv_sec) * 1'000'000'000LL + t->tv_nsec;
    return 0;
}

// A fixed calendar time: the same seed, so the same random pictures, every run.
time_t time(time_t* t) {
    constexpr time_t fixed = 1'000'000'000;
    if (t) *t = fixed;
    return fixed;
}

// glibc declares poll's array as written only, which a stand-in that reads
// what it is asked for contradicts; the callers do fill it in.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
int poll(pollfd* fds, nfds_t n, int timeout_ms) {
    if (n >= 1 && fds[0].fd == rec::slave && (fds[0].events & POLLIN)) return rec::input_poll(fds, n, timeout_ms);
    return rec::other_poll(fds, n, timeout_ms);
}
#pragma GCC diagnostic pop

// What the console writes to the terminal goes through the pseudo-terminal
// and is taken at its far end, whole and at once, as by a terminal that
// always keeps up: the pseudo-terminal's own buffer, which fills at a pace of
// the machine's, never decides what is sent. What the tty's output
// processing makes of it is what is kept.
ssize_t write(int fd, const void* buf, size_t n) {
    if (fd != rec::slave) return rec::real_write(fd, buf, n);
    rec::tap(rec::through_pty(std::string_view(static_cast<const char*>(buf), n)));
    return static_cast<ssize_t>(n);
}

}  // extern "C"
