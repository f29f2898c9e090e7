// Runs a program on a new 80x25 pseudo-terminal (TERM=xterm-256color, no
// COLORTERM) and plays the user: it reads everything the program writes, so
// the program never stalls on a full terminal, and each time the program
// writes a byte to the ready pipe it answers, after the next of the given
// delays, with a key (a blank).
//
//   pty_drive [--answer|--answer-reports] [--answer-delay MS] [--rate BYTES_PER_S] [--script FILE] [--until TEXT] [--log FILE] DELAY_MS... -- PROGRAM ARG...
//
// With --answer the output also goes through libvterm, which answers the
// program's queries (status requests, cursor position reports, and the
// synchronized-update mode, reported known; no question in a control
// string) as a terminal does; with --answer-reports the same but for status requests, which go
// unanswered; without, nothing is answered. With --answer-delay the answers
// go back that many milliseconds late, as over a link with that round trip. With --rate the output is taken no
// faster than that, as from a slow line (9,600 baud is 960 bytes a second)
// that never saves up: after an idle spell it goes on at its rate, with at
// most a millisecond's worth at once (the driver looks every millisecond),
// where a rate counted from the start would let a burst through; and while
// bytes wait it carries them at its full rate, however late a look comes,
// and the driver also prints the most the program had written and the
// driver not yet taken (max_backlog) and the largest update (max_frame). The program gets the ready pipe's
// descriptor as its last argument. Prints the bytes the terminal received
// and the milliseconds from the start to the end of the first picture (the
// first synchronized update closed) and from the first key to "Key seen" on
// the terminal (key_echo_ms, where it came), with --rate also when each
// update began to arrive from the key to its echo (update_after_key_us), and
// returns the program's exit status. With --until, the milliseconds from the
// start until the screen shows TEXT (until_ms), when ESC is typed. With --log, FILE gets a line for every
// read ("read MICROSECONDS RECEIVED WRITTEN": the bytes taken so far, and
// those the program had written to the terminal by then), for every update
// that begins ("picture OFFSET") and for every ready byte ("ready
// MICROSECONDS"), all on the monotonic clock, for bench/link_figures.cpp.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "pty_spawn.h"
#include "vt_model.h"

extern char** environ;

namespace {

long long now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

long long now_ms() { return now_us() / 1000; }

constexpr long long give_up_ms = 180'000;

// Starts argv on the slave side of a new 80x25 terminal, with the write end
// of the ready pipe as its last argument; returns its pid, master in master.
pid_t start_program(const std::vector<std::string>& argv, int ready_write, int& master) {
    ptys::terminal t;
    if (!ptys::open_terminal(t, 25, 80)) return -1;
    ptys::start how;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TERM=", 0) != 0 && entry.rfind("COLORTERM=", 0) != 0) how.env.push_back(entry);
    }
    how.env.push_back("TERM=xterm-256color");
    how.keep_fds = {ready_write};
    std::vector<std::string> args = argv;
    args.push_back(std::to_string(ready_write));
    const pid_t pid = ptys::spawn(t, args, how);
    // Only the program holds the slave side: its end shows here as the end
    // of the master's reads.
    close(t.slave);
    master = t.master;
    return pid;
}

// The end of a picture: a synchronized update closed.
constexpr char sync_end[] = "\x1b[?2026l";

// With --answer-reports the status answer is left out, as a terminal that
// answers the cursor position report but no status request does.
bool drop_status_answers = false;

// With --answer-delay each answer goes back this long after libvterm gave
// it, as over a link with that round trip; answers waiting, in order.
long long answer_delay_us = 0;
std::vector<std::pair<long long, std::string>> answers_due;

void write_to(int fd, const std::string& s) {
    const char* bytes = s.data();
    std::size_t len = s.size();
    while (len > 0) {
        const ssize_t n = write(fd, bytes, len);
        if (n <= 0) return;
        bytes += n;
        len -= static_cast<std::size_t>(n);
    }
}

// libvterm's answers to the program's queries go back to it, as a terminal's
// that knows synchronized updates (libvterm says it does not, so that its
// pictures come marked and are found by the markers); none in a control
// string (DECRQSS, XTGETTCAP), as urxvt gives none, so that its colours are
// the 16 ANSI ones, as for xterm-256color.
void answer(const char* bytes, std::size_t len, void* master) {
    std::string kept(bytes, len);
    if (kept.starts_with("\x1bP")) return;
    if (kept == "\x1b[?2026;0$y") kept = "\x1b[?2026;2$y";
    for (std::size_t at; drop_status_answers && (at = kept.find("\x1b[0n")) != std::string::npos;) kept.erase(at, 4);
    if (answer_delay_us > 0)
        answers_due.emplace_back(now_us() + answer_delay_us, kept);
    else
        write_to(*static_cast<int*>(master), kept);
}

// The delayed answers whose time has come.
void send_due_answers(int master) {
    std::size_t n = 0;
    for (; n < answers_due.size() && answers_due[n].first <= now_us(); ++n) write_to(master, answers_due[n].second);
    answers_due.erase(answers_due.begin(), answers_due.begin() + static_cast<std::ptrdiff_t>(n));
}

// BYTES with \r, \e and \xHH escapes taken.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'r') out += '\r';
        else if (c == 'e') out += '\x1b';
        else if (c == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

// A script's steps: the first word of a line, and the rest (type's unescaped).
bool read_script(const char* path, std::vector<std::pair<std::string, std::string>>& steps) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        if (l.empty() || l[0] == '#') continue;
        const std::size_t sp = l.find(' ');
        const std::string what = l.substr(0, sp), arg = sp == std::string::npos ? "" : l.substr(sp + 1);
        steps.emplace_back(what, what == "type" ? unescape(arg) : arg);
    }
    std::fclose(f);
    return true;
}

struct driver {
    int master = -1;
    vt::model* vt = nullptr;  // with --answer: the terminal that answers
    long long started_us = 0;
    long long first_picture_us = -1;
    std::string tail;  // the last bytes read, to find sync_end across reads
    // --script: the user's steps, one a line: "wait TEXT" (until the screen
    // shows it), "type BYTES" (\r, \e and \xHH escapes), "sleep MS",
    // "key" (a blank, the key measured), "echo TEXT" (until the screen shows
    // the key's echo). From the key to its echo the driver counts the most
    // output queued (span_backlog) and the updates that began (span_updates,
    // span_update_bytes: the mean update is their bytes over their number).
    std::vector<std::pair<std::string, std::string>> script;
    std::size_t script_at = 0;
    long long sleep_until_us = -1;
    long long script_key_us = -1, script_echo_us = -1;
    bool in_span = false;
    long long span_backlog = 0, span_first_update = -1, span_last_update = -1, span_updates = 0;
    long long first_update = -1, last_update = -1, updates = 0;  // every update's start, for the mean
    std::string until;       // --until: text the screen is waited for
    long long until_us = -1;  // when it showed
    int ready = -1;  // read end of the ready pipe
    std::vector<long long> delays;
    std::size_t next_delay = 0;
    long long send_at = -1;  // when the next key is due, or -1
    long long received = 0;
    bool master_open = true;
    bool ready_open = true;
    long long rate = 0;  // bytes a second the output is taken at; 0: as it comes
    double credit = 0;   // bytes the line may carry now
    bool line_busy = false;  // bytes were left waiting at the last read
    long long credit_at_us = 0;
    std::FILE* log = nullptr;
    long long ready_bytes = 0;  // the program's writes to the ready pipe, which wchar counts too
    pid_t child = -1;
    long long max_backlog = 0;
    long long frame_start = -1;  // where the update being read began, in bytes received
    long long max_frame = 0;
    std::string begin_tail;
    long long first_key_us = -1;  // when the first key was sent
    long long echo_us = -1;       // how long its echo took to arrive
    std::vector<long long> updates_after_key_us;  // when each update began to arrive, until the echo
    std::string echo_tail;

    // Bytes the program has written so far (all of them to the terminal).
    long long written() const {
        std::FILE* f = std::fopen(("/proc/" + std::to_string(child) + "/io").c_str(), "r");
        if (!f) return -1;
        char key[64];
        long long value = -1, found = -1;
        while (std::fscanf(f, "%63s %lld", key, &value) == 2)
            if (std::strcmp(key, "wchar:") == 0) found = value;
        std::fclose(f);
        return found;
    }

    // How much may be read now, at the given rate: the line's credit grows
    // with time; while bytes were left waiting at the last read the line has
    // been carrying them all along, however late this look comes, but idle it
    // saves up no more than a millisecond's worth (at least a byte).
    std::size_t allowed(std::size_t most) {
        if (rate <= 0) return most;
        const long long t = now_us();
        const double cap = std::max(1.0, static_cast<double>(rate) / 1000.0);
        credit += static_cast<double>(rate) * static_cast<double>(t - credit_at_us) / 1e6;
        if (!line_busy) credit = std::min(cap, credit);
        credit_at_us = t;
        const auto due = static_cast<long long>(credit);
        return due <= 0 ? 0 : static_cast<std::size_t>(std::min<long long>(due, static_cast<long long>(most)));
    }

    // The largest update: from one opening of a synchronized update to the next.
    void note_frames(const char* buf, std::size_t n) {
        static const std::string begin = "\x1b[?2026h";
        const std::string seen = begin_tail + std::string(buf, n);
        const long long base = received - static_cast<long long>(seen.size());
        for (std::size_t at = seen.find(begin); at != std::string::npos; at = seen.find(begin, at + 1)) {
            const long long pos = base + static_cast<long long>(at);
            const bool new_here = pos + static_cast<long long>(begin.size()) > received - static_cast<long long>(n);
            if (first_key_us >= 0 && echo_us < 0 && new_here)
                updates_after_key_us.push_back(now_us());
            if (log && new_here) std::fprintf(log, "picture %lld\n", pos);
            if (frame_start >= 0) max_frame = std::max(max_frame, pos - frame_start);
            frame_start = pos;
            if (new_here) {
                if (first_update < 0) first_update = pos;
                last_update = pos;
                ++updates;
            }
            if (in_span && new_here) {
                if (span_first_update < 0) span_first_update = pos;
                span_last_update = pos;
                ++span_updates;
            }
        }
        begin_tail = seen.substr(seen.size() > begin.size() ? seen.size() - begin.size() : 0);
    }

    // Reads what the program has written; the terminal is gone when that fails.
    void read_output() {
        char buf[65536];
        const std::size_t most = allowed(sizeof buf);
        if (most == 0) return;
        const ssize_t n = read(master, buf, most);
        if (n > 0) {
            const long long w = rate > 0 || log ? written() - ready_bytes : 0;
            if (rate > 0) max_backlog = std::max(max_backlog, w - received);
            if (in_span) span_backlog = std::max(span_backlog, written() - received);
            credit -= static_cast<double>(n);
            received += n;
            int waiting = 0;
            line_busy = rate > 0 && ioctl(master, FIONREAD, &waiting) == 0 && waiting > 0;
            if (log) std::fprintf(log, "read %lld %lld %lld\n", now_us(), received, w);
            if (vt) vt->feed(std::string_view(buf, static_cast<std::size_t>(n)));
            note_first_picture(buf, static_cast<std::size_t>(n));
            note_until();
            if (rate > 0 || log) note_frames(buf, static_cast<std::size_t>(n));  // before the echo: its own update counts
            note_echo(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            master_open = false;
        } else {
            line_busy = false;
        }
    }

    // When the first picture is complete: its synchronized update closed
    // (where the terminal reports that mode; else --until says when).
    void note_first_picture(const char* buf, std::size_t n) {
        if (first_picture_us >= 0) return;
        tail.append(buf, n);
        if (tail.find(sync_end) != std::string::npos) first_picture_us = now_us() - started_us;
        if (tail.size() > sizeof sync_end) tail.erase(0, tail.size() - sizeof sync_end);
    }

    // With --until: when the screen first shows the text, and then ESC (which
    // ends the tour at its name prompt).
    void note_until() {
        if (until.empty() || until_us >= 0 || !vt) return;
        for (int row = 1; row <= vt->rows(); ++row)
            if (vt->row_text(row).find(until) != std::string::npos) {
                until_us = now_us() - started_us;
                if (write(master, "\x1b", 1) != 1) return;
                return;
            }
    }

    // A ready byte: the next key goes out after the next delay.
    void read_ready() {
        char byte;
        const ssize_t n = read(ready, &byte, 1);
        if (n == 1) {
            ++ready_bytes;
            if (log) std::fprintf(log, "ready %lld\n", now_us());
        }
        if (n == 1 && next_delay < delays.size())
            send_at = now_ms() + delays[next_delay++];
        else if (n == 0)
            ready_open = false;
    }

    bool screen_shows(const std::string& text) const {
        for (int row = 1; vt && row <= vt->rows(); ++row)
            if (vt->row_text(row).find(text) != std::string::npos) return true;
        return false;
    }

    // Takes the script's steps that may go now; false when the terminal is gone.
    bool run_script() {
        while (script_at < script.size()) {
            const auto& [what, arg] = script[script_at];
            if ((what == "wait" || what == "echo") && !screen_shows(arg)) return true;
            if (what == "sleep") {
                if (sleep_until_us < 0) sleep_until_us = now_us() + 1000 * std::atoll(arg.c_str());
                if (now_us() < sleep_until_us) return true;
                sleep_until_us = -1;
            }
            if (what == "type" && write(master, arg.data(), arg.size()) != static_cast<ssize_t>(arg.size())) return false;
            if (what == "key") {
                if (write(master, " ", 1) != 1) return false;
                script_key_us = now_us();
                in_span = true;
            }
            if (what == "echo") {
                script_echo_us = now_us();
                in_span = false;
            }
            ++script_at;
        }
        return true;
    }

    // Sends the key when it is due; false when the terminal is gone.
    bool send_due_key() {
        if (send_at < 0 || now_ms() < send_at) return true;
        send_at = -1;
        if (first_key_us < 0) first_key_us = now_us();
        return write(master, " ", 1) == 1;
    }

    // The first key's echo: "Key seen" arriving after the key was sent.
    void note_echo(const char* buf, std::size_t n) {
        static const std::string echo = "Key seen";
        if (first_key_us < 0 || echo_us >= 0) return;
        echo_tail.append(buf, n);
        if (echo_tail.find(echo) != std::string::npos) echo_us = now_us() - first_key_us;
        if (echo_tail.size() > echo.size()) echo_tail.erase(0, echo_tail.size() - echo.size());
    }

    // Waits up to max_ms for output or a ready byte and serves them.
    void serve(int max_ms) {
        send_due_answers(master);
        if (!answers_due.empty()) max_ms = std::min(max_ms, 1);
        // At a fixed rate the output is not looked at while none may be taken.
        const bool take = master_open && allowed(1) > 0;
        pollfd p[2] = {{take ? master : -1, POLLIN, 0}, {ready_open ? ready : -1, POLLIN, 0}};
        const long long until_key = send_at >= 0 ? std::max(0LL, send_at - now_ms()) : max_ms;
        // At a fixed rate, the output is looked at every millisecond.
        const long long wait = rate > 0 ? std::min(1LL, until_key) : std::min<long long>(until_key, max_ms);
        if (poll(p, 2, static_cast<int>(wait)) <= 0) return;
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) read_output();
        if (p[1].revents & (POLLIN | POLLHUP)) read_ready();
    }
};

}  // namespace

int main(int argc, char** argv) {
    driver d;
    int i = 1;
    drop_status_answers = i < argc && std::strcmp(argv[i], "--answer-reports") == 0;
    const bool answering = drop_status_answers || (i < argc && std::strcmp(argv[i], "--answer") == 0);
    if (answering) ++i;
    if (i + 1 < argc && std::strcmp(argv[i], "--answer-delay") == 0) {
        answer_delay_us = 1000 * std::atoll(argv[i + 1]);
        i += 2;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--rate") == 0) {
        d.rate = std::atoll(argv[i + 1]);
        i += 2;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--script") == 0) {
        if (!read_script(argv[i + 1], d.script)) return 1;
        i += 2;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--until") == 0) {
        d.until = argv[i + 1];
        i += 2;
    }
    if (i + 1 < argc && std::strcmp(argv[i], "--log") == 0) {
        d.log = std::fopen(argv[i + 1], "w");
        if (!d.log) return 1;
        i += 2;
    }
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) d.delays.push_back(std::atoll(argv[i]));
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: pty_drive [--answer|--answer-reports] [--answer-delay MS] [--rate BYTES_PER_S] [--script FILE] [--until TEXT] [--log FILE] DELAY_MS... -- PROGRAM ARG...\n");
        return 2;
    }
    int ready[2];
    if (pipe(ready) != 0) return 1;
    d.started_us = now_us();
    d.credit_at_us = d.started_us;
    const pid_t pid = start_program(std::vector<std::string>(argv + i + 1, argv + argc), ready[1], d.master);
    if (pid < 0) return 1;
    d.child = pid;
    if (answering || !d.until.empty() || !d.script.empty()) d.vt = new vt::model(25, 80, false);
    if (answering) d.vt->answers_to(answer, &d.master);
    close(ready[1]);
    d.ready = ready[0];
    const long long start = now_ms();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (!d.send_due_key() || !d.run_script() || now_ms() - start > give_up_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::fprintf(stderr, "pty_drive: the terminal went away or the program took over %lld ms\n", give_up_ms);
            return 1;
        }
        d.serve(d.script.empty() ? 100 : 5);
    }
    // What is still on its way: at a fixed rate, until the terminal has
    // nothing more (a minute at most).
    if (d.rate > 0) {
        for (const long long until = now_ms() + 60'000; d.master_open && now_ms() < until;) d.serve(1);
    }
    for (long long before = -1; d.master_open && before != d.received;) {
        before = d.received;
        d.serve(0);
    }
    std::printf("pty_bytes %lld\nfirst_picture_ms %.1f\n", d.received, static_cast<double>(d.first_picture_us) / 1000);
    if (d.until_us >= 0) std::printf("until_ms %.1f\n", static_cast<double>(d.until_us) / 1000);
    if (d.script_echo_us >= 0)
        std::printf("script_echo_ms %.1f\nspan_backlog %lld\nspan_updates %lld\nspan_update_bytes %lld\n",
                    static_cast<double>(d.script_echo_us - d.script_key_us) / 1000, d.span_backlog, d.span_updates,
                    d.span_last_update - d.span_first_update);
    if (!d.script.empty() && d.script_at < d.script.size()) {
        std::fprintf(stderr, "pty_drive: the script stopped at step %zu (%s %s)\n", d.script_at + 1,
                     d.script[d.script_at].first.c_str(), d.script[d.script_at].second.c_str());
        return 1;
    }
    if (d.rate > 0) std::printf("max_backlog %lld\nmax_frame %lld\n", d.max_backlog, d.max_frame);
    if (d.updates > 1)
        std::printf("mean_update %.1f\n", static_cast<double>(d.last_update - d.first_update) / static_cast<double>(d.updates - 1));
    if (d.echo_us >= 0)
        std::printf("key_echo_ms %.1f\nkey_echo_at_us %lld\n", static_cast<double>(d.echo_us) / 1000,
                    d.first_key_us + d.echo_us);
    for (const long long t : d.updates_after_key_us) std::printf("update_after_key_us %lld\n", t);
    delete d.vt;
    if (d.log && std::fclose(d.log) != 0) return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
