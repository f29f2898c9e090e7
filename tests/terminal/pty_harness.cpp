// A pseudo-terminal driven from a test, with libvterm as the terminal.
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "latin1_terminal.h"
#include "pty_spawn.h"

// Runs a program on a pseudo-terminal and plays the terminal for it. pump() is the centre: it
// hands over planned answers that have come due, reads the program's output into output_ and the
// libvterm model, collects stderr and reaps the program. The waiting methods mostly loop on
// pump(), so the program makes progress only while a test waits. Answers libvterm gives while
// being fed pass through vterm_output(), which writes, holds or queues them in answers_. The
// session keeps the slave side open too, to read modes and pending input even after the program
// has ended.
extern char** environ;

namespace pty {

namespace {

using clock_type = std::chrono::steady_clock;

// Never negative; 0 means the deadline is reached, and a last fraction of a millisecond counts as
// reached.
long ms_left(clock_type::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

// The environment the program gets: the test's own, with the session's changes.
std::vector<std::string> child_environment(const options& opt) {
    // A map keeps each name once, so the changes below replace entries instead of adding second
    // ones.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Set ahead of the session's own changes, which may therefore override TERM or bring COLORTERM
    // back.
    vars["TERM"] = "xterm-256color";
    vars.erase("COLORTERM");
    for (const auto& [name, value] : opt.env) {
        // An empty value removes the variable; it cannot be passed on as set but empty.
        if (value.empty())
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

// Writes all of s to fd, as far as it takes it.
void write_all(int fd, const char* s, size_t len) {
    // Any error ends the loop, a full line included; send() is the one that pumps and tries again.
    // A negative fd writes nothing.
    while (len > 0 && fd >= 0) {
        const ssize_t n = write(fd, s, len);
        if (n <= 0) return;
        s += n;
        len -= static_cast<size_t>(n);
    }
}

// libvterm answers queries (cursor position, device attributes and such)
// through this, one answer a call; the answers go back to the program as a
// terminal's would, at once or as the plan says (see pump), or wait for
// release_answers().
void vterm_output(const char* s, size_t len, void* user) {
    auto* a = static_cast<session::answers*>(user);
    const options::answering& plan = a->plan;
    const std::string_view said(s, len);
    // Answers dropped here return before given is counted, so they do not use up the plan's
    // on_time ones.
    if (plan.no_status && said == "\x1b[0n") return;
    if (plan.no_dcs && said.starts_with("\x1bP")) return;
    if (plan.no_sgr_state && said.starts_with("\x1bP1$r") && said.ends_with("m\x1b\\")) return;
    static constexpr std::string_view sync_unknown = "\x1b[?2026;0$y", sync_known = "\x1b[?2026;2$y";
    // The program asked about mode 2026 (synchronized output); the 0 for an unknown mode becomes
    // 2, known but off.
    if (plan.knows_sync && said == sync_unknown) {
        s = sync_known.data();
        len = sync_known.size();
    }
    // Held answers run together in one string, and neither delays nor splits apply to them.
    if (a->hold) {
        a->held.append(s, len);
        return;
    }
    // With on_time = 2 the first two answers go straight out and the third is the first to follow
    // the plan.
    const bool on_time = a->given++ < plan.on_time;
    if (on_time || (plan.delay_ms == 0 && plan.split_at == 0 && !plan.twice)) {
        write_all(*a->fd, s, len);
        return;
    }
    // Queued answers need a copy of their own, since s is only good during this call.
    const std::string answer(s, len);
    const auto at = clock_type::now() + std::chrono::milliseconds(plan.delay_ms);
    const bool status = std::string_view(s, len) == "\x1b[0n";
    // With split_every 0 or 1 each answer reaching this point is split. Otherwise only status
    // answers are, and counted: split_every 3 with split_phase 1 splits numbers 1, 4, 7 and so on,
    // from 0. The counter moves for status answers alone, as the test before it short-circuits.
    const bool split = plan.split_at > 0 && (plan.split_every <= 1 || (status && a->statuses++ % plan.split_every == plan.split_phase));
    if (!split && plan.rest_overtaken) {
        write_all(*a->fd, s, len);  // ahead of a split answer's rest
        return;
    }
    // At least one byte is kept for the rest: split_at 10 on the four bytes of ESC [0n cuts after
    // 3. An answer of a single byte stays whole.
    const std::size_t cut = !split ? len : std::min(plan.split_at, len > 1 ? len - 1 : len);
    if (plan.rest_overtaken) {
        write_all(*a->fd, s, cut);  // the start at once, the rest behind what comes next
        a->due.push_back({at + std::chrono::milliseconds(plan.split_gap_ms), answer.substr(cut), true, false});
        return;
    }
    // Entries join the queue in the order they are to arrive; deliver_due_answers() never lets a
    // later one pass an earlier one, whatever their times.
    for (int copy = 0; copy < (plan.twice ? 2 : 1); ++copy) {
        a->due.push_back({at, answer.substr(0, cut), false, false});
        if (cut < len)
            a->due.push_back({at + std::chrono::milliseconds(plan.split_gap_ms), answer.substr(cut), true, false});
    }
}

// xterm's 16 colours, by ANSI number.
constexpr std::array<std::uint32_t, 16> xterm_palette = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The fields of s cut at ';'.
std::vector<std::string> fields(std::string_view s) {
    // There is at least one field, if an empty one, so callers may read the first unchecked:
    // "4;1;?" gives "4", "1" and "?".
    std::vector<std::string> out;
    for (;;) {
        const std::size_t at = s.find(';');
        out.emplace_back(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        s.remove_prefix(at + 1);
    }
}

// An X colour "rgb:h/h/h" of one to four hex digits a part, or -1.
long parse_rgb(const std::string& name) {
    if (name.rfind("rgb:", 0) != 0) return -1;
    long rgb = 0;
    std::size_t from = 4;
    for (int part = 0; part < 3; ++part) {
        // The last part runs to the end of the name, so a further slash lands among its digits and
        // is refused by the strtol check.
        const std::size_t end = part < 2 ? name.find('/', from) : name.size();
        if (end == std::string::npos || end == from || end - from > 4) return -1;
        const std::string digits = name.substr(from, end - from);
        char* stop = nullptr;
        const long v = std::strtol(digits.c_str(), &stop, 16);
        if (*stop) return -1;
        // Each part is scaled from its own width to 0..255 and rounded: a single "8" is 8 of 15,
        // (8 * 255 + 7) / 15 = 136 or 0x88, and "ebcb" comes to 0xEB.
        const long max = (1L << (4 * digits.size())) - 1;
        rgb = (rgb << 8) | (v * 255 + max / 2) / max;
        from = end + 1;
    }
    return rgb;
}

// OSC 4 and OSC 104 on the terminal's palette, as xterm takes them: a
// question (?) answered in the form xterm answers one ended by BEL.
int on_osc(const char* command, std::size_t len, void* user) {
    auto* m = static_cast<session::terminal_model*>(user);
    // 0 tells libvterm that the sequence was not handled, as on a terminal without a palette to
    // change.
    if (!m->palette_on) return 0;
    const std::vector<std::string> f = fields({command, len});
    if (f[0] == "104") {
        // Taken as handled, yet the colours stay as they are.
        if (m->ignores_reset) return 1;
        for (std::size_t i = 1; i < f.size(); ++i) {
            const int n = std::atoi(f[i].c_str());
            if (n >= 0 && n < 16) m->palette[static_cast<std::size_t>(n)] = m->configured[static_cast<std::size_t>(n)];
        }
        // OSC 104 without numbers resets all sixteen colours.
        if (f.size() == 1) m->palette = m->configured;
        return 1;
    }
    if (f[0] != "4") return 0;
    // Numbers and colours come in pairs, several to one sequence; a number left without a partner
    // is passed over.
    for (std::size_t i = 1; i + 1 < f.size(); i += 2) {
        const int n = std::atoi(f[i].c_str());
        if (n < 0 || n >= 16) continue;
        if (f[i + 1] == "?") {
            const std::uint32_t c = m->palette[static_cast<std::size_t>(n)];
            char answer[64];
            // Each 8-bit part is written twice to fill 16 bits: 0xCD0000 is answered as
            // rgb:cdcd/0000/0000.
            std::snprintf(answer, sizeof answer, "\x1b]4;%d;rgb:%02x%02x/%02x%02x/%02x%02x\a", n, c >> 16, c >> 16,
                          (c >> 8) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c & 0xFF);
            // It goes the same way as libvterm's own answers, so the plan's holding, delays and
            // splits cover it too.
            vterm_output(answer, std::strlen(answer), m->answer_to);
        } else if (const long rgb = parse_rgb(f[i + 1]); rgb >= 0) {
            m->palette[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(rgb);
        }
    }
    return 1;
}

// At namespace scope because libvterm keeps the pointer for as long as the terminal lives.
// Sequences it does not handle itself come here.
const VTermParserCallbacks fallbacks = {nullptr, nullptr, nullptr, nullptr, on_osc, nullptr, nullptr};

colour from_vterm(const VTermColor& c, bool is_fg) {
    colour out;
    // Asked first, because a default colour is a flag that libvterm sets beside an indexed or RGB
    // kind, and the tests below would match it too.
    if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return out;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        out.kind = colour::indexed;
        out.index = c.indexed.idx;
    } else {
        out.kind = colour::rgb;
        out.value = (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
    }
    return out;
}

}  // namespace

std::string to_string(const colour& c) {
    char buf[32];
    switch (c.kind) {
        case colour::default_colour: return "default";
        case colour::indexed: std::snprintf(buf, sizeof buf, "index %d", c.index); return buf;
        case colour::rgb: std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c.value)); return buf;
    }
    // Reached only by a kind outside the enumeration.
    return "?";
}

session::session(const std::vector<std::string>& argv, const options& opt)
    : rows_(opt.rows), cols_(opt.cols), latin1_(!opt.decodes_utf8), vt_(opt.rows, opt.cols, opt.alternate_screen) {
    // A pointer to the member, not its value: master_ is opened further down and hang_up() sets it
    // to -1, and answers follow both.
    answers_.fd = &master_;
    answers_.hold = !opt.answer_queries;
    answers_.plan = opt.answer_with;
    job_control_ = opt.job_control;
    vt_.answers_to(vterm_output, &answers_);
    if (opt.ambiguous_wide) vt_.draw_ambiguous_wide(opt.also_wide);
    model_.palette_on = opt.palette;
    model_.ignores_reset = opt.palette_ignores_reset;
    model_.palette = model_.configured = xterm_palette;
    model_.answer_to = &answers_;
    // Must precede the theme below, which is itself fed as an OSC 4 sequence and reaches the
    // palette through on_osc().
    vterm_state_set_unrecognised_fallbacks(vterm_obtain_state(vt_.raw()), &fallbacks, &model_);
    // Changes palette but not configured, so a program's OSC 104 brings back xterm's colours and
    // not the theme's. at_start records the themed palette.
    if (opt.palette_theme) vt_.feed("\x1b]4;1;rgb:bf/61/6a;4;rgb:81/a1/c1;6;rgb:ebcb/8b8b/0000\a");
    model_.at_start = model_.palette;
    if (opt.user_cursor_shape > 0) vt_.feed("\x1b[" + std::to_string(opt.user_cursor_shape) + " q");
    if (!opt.user_screen.empty()) feed(opt.user_screen.data(), opt.user_screen.size());
    // Read after the user's shape and screen were fed, so it is the shape the program finds.
    start_cursor_shape_ = cursor_shape();

    ptys::terminal t;
    // On failure the session is left without a program; nothing is thrown.
    if (!ptys::open_terminal(t, rows_, cols_, true)) return;
    master_ = t.master;
    slave_ = t.slave;
    // The kernel's defaults for a new terminal are the usual cooked modes;
    // make sure of the few a shell would have set.
    tcgetattr(slave_, &start_modes_);
    start_modes_.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    start_modes_.c_iflag |= ICRNL;
    start_modes_.c_oflag |= OPOST | ONLCR;
    tcsetattr(slave_, TCSANOW, &start_modes_);
    // Read back because the driver may not take every bit as asked; start_modes_ is what the
    // terminal really has before the program touches it.
    tcgetattr(slave_, &start_modes_);

    int err_pipe[2] = {-1, -1};
    if (opt.capture_stderr && pipe2(err_pipe, O_CLOEXEC) != 0) return;
    ptys::start how;
    how.env = child_environment(opt);
    how.out_fd =
        opt.stdout_path.empty() ? -1 : open(opt.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    how.err_fd = err_pipe[1];
    how.ignored_signals = opt.ignored_signals;
    how.nonblocking = opt.nonblocking;
    how.job_control = opt.job_control;
    pid_ = ptys::spawn(t, argv, how);
    if (how.out_fd >= 0) close(how.out_fd);
    // Our copy of the write end has to go, or drain_stderr() would never see the end of the pipe
    // after the program has closed its own.
    if (err_pipe[1] >= 0) close(err_pipe[1]);
    err_pipe_ = err_pipe[0];
    // Non-blocking, so that drain_stderr() can read until nothing is left and return.
    if (err_pipe_ >= 0) fcntl(err_pipe_, F_SETFL, fcntl(err_pipe_, F_GETFL) | O_NONBLOCK);
}

session::~session() {
    // SIGKILL ends even a stopped program, so the blocking wait that follows comes to an end and
    // leaves no zombie.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (err_pipe_ >= 0) close(err_pipe_);
}

// The terminal model takes whole UTF-8 sequences by itself; a terminal that
// takes each byte as a character of Latin-1 gets them as such.
void session::feed(const char* bytes, std::size_t n) {
    if (!latin1_) {
        vt_.feed({bytes, n});
        return;
    }
    // Each call converts by itself: a byte stands alone in Latin-1, so no state is needed between
    // reads.
    vt_.feed(latin1::as_utf8({bytes, n}));
}

void session::send(std::string_view bytes) {
    // A link keeps the order of what goes through it: keys typed after an
    // answer had begun to arrive come after its rest.
    auto& due = answers_.due;
    // A rest at the front means that the answer's start has already gone out. Keys then queue
    // right behind it, after keys queued earlier: with a rest and a second answer waiting, "a" and
    // then "b" make rest, a, b, second answer. They take the rest's time and so leave together
    // with it.
    if (!due.empty() && due.front().rest) {
        auto after = due.begin() + 1;
        while (after != due.end() && after->typed) ++after;
        due.insert(after, {due.front().at, std::string(bytes), false, true});
        return;
    }
    while (!bytes.empty() && master_ >= 0) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pump(5);  // the program is not reading; keep its output flowing meanwhile
            continue;
        }
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void session::reap(bool block) {
    // Once reaped, the pid may belong to another process; exited_ keeps it from being waited for
    // or signalled again.
    if (pid_ <= 0 || exited_) return;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    // The status is stored only for a real end, by exit or by signal.
    if (r == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
        exited_ = true;
        wait_status_ = status;
    }
}

void session::drain_stderr() {
    char buf[4096];
    while (err_pipe_ >= 0) {
        const ssize_t n = read(err_pipe_, buf, sizeof buf);
        if (n > 0) {
            stderr_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // 0 is the end of the pipe, which is then closed for good; an error such as EAGAIN leaves
        // it open for the next call.
        if (n == 0) {
            close(err_pipe_);
            err_pipe_ = -1;
        }
        return;
    }
}

// The planned answers whose time has come go to the program, in order;
// the milliseconds until the next one's time, or -1 when none waits.
int session::deliver_due_answers() {
    auto& due = answers_.due;
    const auto now = clock_type::now();
    std::size_t sent = 0;
    // Stops at the first entry not yet due, even if a later one is, which keeps the link's order.
    while (sent < due.size() && due[sent].at <= now) {
        write_all(master_, due[sent].bytes.data(), due[sent].bytes.size());
        ++sent;
    }
    due.erase(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(sent));
    if (due.empty()) return -1;
    // The cast cuts off fractions, so one is added: 4.7 ms gives 5, and poll does not wake just
    // before the time and spin.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(due.front().at - now).count()) + 1;
}

std::size_t session::pump(int timeout_ms) {
    std::size_t total = 0;
    // poll skips negative descriptors, so a side already closed needs no special case.
    pollfd fds[2] = {{master_, POLLIN, 0}, {err_pipe_, POLLIN, 0}};
    int wait = timeout_ms;
    for (;;) {
        if (master_ < 0 && err_pipe_ < 0) break;
        const int next = deliver_due_answers();
        const int r = poll(fds, 2, next >= 0 && (wait < 0 || next < wait) ? next : wait);
        // With wait 20 and an answer due in 5, poll sleeps 5, wait drops to 15, and the next round
        // delivers the answer and goes on waiting.
        if (r == 0 && next >= 0 && next <= wait) {
            wait -= next;
            continue;  // an answer's time came before the wait's end
        }
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        bool got = false;
        // A hang-up with nothing left to read leaves got false, which ends the loop.
        if (fds[0].revents & POLLIN) {
            char buf[65536];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                output_.append(buf, static_cast<std::size_t>(n));
                // Queries in this output may be answered from inside this call, before the next
                // poll.
                feed(buf, static_cast<std::size_t>(n));
                total += static_cast<std::size_t>(n);
                got = true;
            }
        }
        // The pipe's hang-up counts as well: drain_stderr() has to run to find its end and close
        // it.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            const std::size_t before = stderr_.size();
            drain_stderr();
            // The pipe may just have been closed; -1 makes poll skip it from now on.
            fds[1].fd = err_pipe_;
            got = got || stderr_.size() != before;
        }
        if (!got) break;
        wait = 0;  // take whatever else is already there, then return
    }
    reap(false);
    // Bytes of terminal output alone; stderr does not count, so wait_quiet() does not take it for
    // activity.
    return total;
}

bool session::wait_until(const std::function<bool()>& pred, int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Tested before any waiting, so a condition that already holds succeeds even with a
        // timeout of 0.
        if (pred()) return true;
        if (exited_) {
            // The program is gone: what it wrote last is all there will be.
            while (pump(20) > 0) {
            }
            return pred();
        }
        const long left = ms_left(deadline);
        if (left == 0) return false;
        // Short slices, so that the condition is looked at again at least about every 20 ms while
        // the program is silent.
        pump(static_cast<int>(left < 20 ? left : 20));
    }
}

bool session::wait_exit(int timeout_ms) {
    const bool done = wait_until([this] { return exited_; }, timeout_ms);
    if (done) {
        // wait_until() returns as soon as exited_ is set, without reading on, so the last output
        // is collected here.
        while (pump(20) > 0) {
        }
        drain_stderr();
    }
    return done;
}

bool session::wait_quiet(int quiet_ms, int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    // Quiet is counted from the call at the earliest: with quiet_ms 50 the wait takes at least 50
    // ms, and each piece of output starts it anew.
    auto last = clock_type::now();
    for (;;) {
        const long left = ms_left(deadline);
        if (left == 0) return false;
        if (pump(static_cast<int>(left < 10 ? left : 10)) > 0) last = clock_type::now();
        if (clock_type::now() - last >= std::chrono::milliseconds(quiet_ms)) return true;
    }
}

bool session::stall() {
    if (slave_ < 0) return false;
    // Our own hold on the slave is an open file of its own: making it
    // non-blocking leaves the program's as it is.
    const int flags = fcntl(slave_, F_GETFL);
    fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
    // The kernel moves bytes on to the reading side's line buffer in the
    // background, making room again: full means that a pause made none.
    static const char filler[4096] = {};
    // At most 200 rounds with pauses of 20 ms, about four seconds. Nothing is read from the master
    // meanwhile, as that would make room again.
    bool full = false;
    for (int round = 0; round < 200 && !full; ++round) {
        std::size_t taken = 0;
        for (;;) {
            const ssize_t n = write(slave_, filler, sizeof filler);
            if (n > 0) taken += static_cast<std::size_t>(n);
            if (n < 0 && errno != EINTR) break;
        }
        // errno is still the last write's here. The first round never counts as full, since no
        // pause has come before it.
        full = errno == EAGAIN && taken == 0 && round > 0;
        poll(nullptr, 0, 20);
    }
    fcntl(slave_, F_SETFL, flags);
    return full;
}

bool session::wait_exit_unread(int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Only reaps and never pumps: the output stays unread, and the program has to end without
        // anyone taking it.
        reap(false);
        if (exited_) return true;
        if (ms_left(deadline) == 0) return false;
        poll(nullptr, 0, 10);
    }
}

void session::signal(int sig) {
    if (pid_ <= 0 || exited_) return;
    // Under job control pid_ may be the job's parent, so the terminal's foreground group is asked
    // for and signalled as a whole, through the negative number. Without such a group the signal
    // goes to pid_.
    const pid_t job = job_control_ && master_ >= 0 ? tcgetpgrp(master_) : -1;
    if (job > 0)
        kill(-job, sig);
    else
        kill(pid_, sig);
}

bool session::stopped() const {
    if (pid_ <= 0 || exited_) return false;
    const pid_t job = job_control_ && master_ >= 0 ? tcgetpgrp(master_) : pid_;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(job > 0 ? job : pid_));
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The last parenthesis is the one searched for, because a name may hold one itself: in "12 (a)
    // b) T" the state still follows the final one.
    const char* end = read ? std::strrchr(line, ')') : nullptr;  // the state follows the name in parentheses
    return end && end[1] == ' ' && end[2] == 'T';
}

bool session::deliver_answers(int timeout_ms) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    // pump() delivers the entries as their times come; false means that some were still waiting at
    // the deadline.
    while (!answers_.due.empty()) {
        const long left = ms_left(deadline);
        if (left == 0) return false;
        pump(static_cast<int>(left < 20 ? left : 20));
    }
    return true;
}

std::string session::input_left(std::size_t at_least, int timeout_ms) {
    if (slave_ < 0) return {};
    termios was{};
    tcgetattr(slave_, &was);
    termios raw = was;
    // Without ICANON, and with VMIN and VTIME 0, read returns at once with whatever is there, a
    // line without its newline included.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    // What was written to the master reaches the slave's input in the
    // kernel's own time.
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    // Ends early once at_least bytes are there, or at the deadline. Pumping keeps queued answers
    // and the program's output moving.
    for (int n = 0; ioctl(slave_, FIONREAD, &n) == 0 && static_cast<std::size_t>(n) < at_least && ms_left(deadline) > 0;)
        pump(5);
    std::string out;
    char buf[4096];
    // This takes the bytes out of the queue; a second call finds only what has come since.
    for (ssize_t n; (n = read(slave_, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    tcsetattr(slave_, TCSANOW, &was);
    return out;
}

void session::resize(int cols, int rows) {
    rows_ = rows;
    cols_ = cols;
    // The model changes size first, so that what the program redraws after the kernel's SIGWINCH
    // lands on a screen of the new size.
    vt_.resize(rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_ >= 0 ? master_ : slave_, TIOCSWINSZ, &ws);
}

// The terminal's input queue, through our own hold on the slave side.
bool session::wait_input_read(int timeout_ms) {
    return wait_until(
        [&] {
            int unread = 0;
            // A failed query, or a slave side already closed, counts as not read, so the wait runs
            // on to its timeout.
            return slave_ >= 0 && ioctl(slave_, FIONREAD, &unread) == 0 && unread == 0;
        },
        timeout_ms);
}

// Shown on the model as if the program had written it, but not added to output_.
void session::emulate(std::string_view bytes) { feed(bytes.data(), bytes.size()); }

void session::release_answers() {
    // hold stays as it was, so answers to later queries are gathered again until the next release.
    write_all(master_, answers_.held.data(), answers_.held.size());
    answers_.held.clear();
}

// The report leaves through vterm_output() like an answer and is held, delayed or split as one.
void session::mouse_button(int row, int col, int button, bool pressed) { vt_.mouse_button(row, col, button, pressed); }

void session::click(int row, int col, int button) {
    mouse_button(row, col, button, true);
    mouse_button(row, col, button, false);
}

// libvterm's buttons 4 and 5 are the wheel's steps up and down.
void session::wheel(int row, int col, bool up) { mouse_button(row, col, up ? 4 : 5, true); }

int session::cursor_shape() const {
    const int shape = vt_.now().cursor_shape;
    // The numbers are those of the sequence that sets the shape (CSI n SP q): 1 and 2 for a block,
    // 3 and 4 for an underline, 5 and 6 for a bar, the odd ones blinking.
    const int base = shape == VTERM_PROP_CURSORSHAPE_UNDERLINE ? 3 : shape == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? 5 : 1;
    return vt_.now().cursor_blink ? base : base + 1;
}

bool session::sgr_mouse() const {
    // Judged from the bytes written: the mode is on if it was ever switched on and the last
    // switching off, if any, came before that.
    const std::size_t on = output_.rfind("\x1b[?1006h");
    const std::size_t off = output_.rfind("\x1b[?1006l");
    return on != std::string::npos && (off == std::string::npos || off < on);
}

void session::set_modes(const termios& t) {
    if (slave_ >= 0) tcsetattr(slave_, TCSANOW, &t);
}

void session::hang_up() {
    // Our own hold on the slave would keep the line up; let it go first.
    if (slave_ >= 0) close(slave_);
    // -1 makes the other methods skip the closed descriptors instead of using numbers that may be
    // given out again.
    slave_ = -1;
    if (master_ >= 0) close(master_);
    master_ = -1;
}

char32_t session::glyph(int row, int col) const { return vt_.glyph(row, col); }
colour session::fg(int row, int col) const { return from_vterm(vt_.cell(row, col).fg, true); }
colour session::bg(int row, int col) const { return from_vterm(vt_.cell(row, col).bg, false); }
bool session::blink(int row, int col) const { return vt_.cell(row, col).attrs.blink != 0; }
std::string session::row_text(int row) const { return vt_.row_text(row); }

std::string session::picture_row(int row) const {
    // The 80x25 picture is taken as centred on a larger terminal: at 100 columns by 30 rows top is
    // 2 and left 10, so picture row 1 is terminal row 3, columns 11 to 90.
    const int top = rows_ > 25 ? (rows_ - 25) / 2 : 0, left = cols_ > 80 ? (cols_ - 80) / 2 : 0;
    std::string s;
    for (int col = left + 1; col <= left + 80 && col <= cols_; ++col) vt::append_utf8(s, glyph(top + row, col));
    return s;
}
int session::cursor_row() const { return vt_.cursor_row(); }
int session::cursor_col() const { return vt_.cursor_col(); }

// -1 while the program runs and also when a signal ended it; term_signal() tells these apart,
// giving 0 where no signal did.
int session::exit_code() const { return exited_ && WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : -1; }
int session::term_signal() const { return exited_ && WIFSIGNALED(wait_status_) ? WTERMSIG(wait_status_) : 0; }

termios session::modes_now() const {
    // All zero once the slave side is closed.
    termios t{};
    if (slave_ >= 0) tcgetattr(slave_, &t);
    return t;
}

std::string session::describe() const {
    std::string s;
    char buf[160];
    if (!exited_)
        std::snprintf(buf, sizeof buf, "program %d running", static_cast<int>(pid_));
    else if (term_signal())
        std::snprintf(buf, sizeof buf, "program %d killed by signal %d", static_cast<int>(pid_), term_signal());
    else
        std::snprintf(buf, sizeof buf, "program %d exited with %d", static_cast<int>(pid_), exit_code());
    s += buf;
    std::snprintf(buf, sizeof buf, "; terminal %dx%d, cursor row %d col %d%s%s; %zu bytes written\n", cols_, rows_,
                  cursor_row(), cursor_col(), cursor_visible() ? "" : " (hidden)",
                  alt_screen() ? ", alternate screen" : "", output_.size());
    s += buf;
    // The whole screen goes in, with bars around each row so that trailing blanks can be seen in a
    // failure message.
    for (int row = 1; row <= rows_; ++row) {
        std::snprintf(buf, sizeof buf, "%2d|", row);
        s += buf;
        s += row_text(row);
        s += "|\n";
    }
    if (!stderr_.empty()) s += "stderr: " + stderr_ + "\n";
    return s;
}

bool takes_bytes_back() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const std::string name = ptsname(master);
    // Tried in a child, as it needs a new session with this terminal as its controlling one, and
    // the test's own session must stay as it is.
    const pid_t pid = fork();
    if (pid == 0) {
        // Comes first: only a session leader without a terminal can take one with TIOCSCTTY, and
        // TIOCSTI is then tried on that terminal. The exit status carries the result.
        setsid();
        const int tty = open(name.c_str(), O_RDWR);
        char c = 'x';
        _exit(tty >= 0 && ioctl(tty, TIOCSCTTY, 0) == 0 && ioctl(tty, TIOCSTI, &c) == 0 ? 0 : 1);
    }
    // Starts as a value that does not read as a clean exit, so a failed waitpid counts as no.
    int status = 1;
    if (pid > 0) waitpid(pid, &status, 0);
    close(master);
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool same_modes(const termios& a, const termios& b) { return mode_diff(a, b).empty(); }

std::string mode_diff(const termios& a, const termios& b) {
    std::string s;
    char buf[96];
    const auto flag = [&](const char* name, tcflag_t x, tcflag_t y) {
        // Equal fields add nothing, so an empty result means the same modes; same_modes() rests on
        // that.
        if (x == y) return;
        std::snprintf(buf, sizeof buf, "%s %#lo -> %#lo; ", name, static_cast<unsigned long>(x),
                      static_cast<unsigned long>(y));
        s += buf;
    };
    flag("c_iflag", a.c_iflag, b.c_iflag);
    flag("c_oflag", a.c_oflag, b.c_oflag);
    flag("c_cflag", a.c_cflag, b.c_cflag);
    flag("c_lflag", a.c_lflag, b.c_lflag);
    for (int i = 0; i < NCCS; ++i) {
        if (a.c_cc[i] == b.c_cc[i]) continue;
        std::snprintf(buf, sizeof buf, "c_cc[%d] %d -> %d; ", i, a.c_cc[i], b.c_cc[i]);
        s += buf;
    }
    // Speeds are compared through their accessors, as where they are stored differs between
    // systems.
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) s += "speed; ";
    return s;
}

}  // namespace pty
