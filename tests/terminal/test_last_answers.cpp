// The way out's wait for the terminal's answers, on a bare pseudo-terminal:
// the test writes what the terminal sends on the master side, the way out
// reads the slave side in raw mode. Answers come out of the input, whole,
// split, late or twice; every other byte stays for the shell, in the order
// typed.
#include "pty_spawn.h"
#include "terminal/last_answers.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "terminal/ttyio.h"

namespace {

namespace ttyio = zot::pc::ttyio;
namespace last_answers = zot::pc::last_answers;

constexpr long long ms = 1'000'000;
constexpr long long patience_ns = 10'000 * ms;  // a bound for slow machines, never a speed goal

// A hang ends the test program by SIGALRM's default.
struct hang_guard {
    hang_guard() { alarm(60); }
    ~hang_guard() { alarm(0); }
};

// A pseudo-terminal whose slave is in the console's raw mode.
struct raw_pty {
    int master = -1;
    int slave = -1;
    raw_pty() {
        ptys::terminal pair;
        if (!ptys::open_terminal(pair, 25, 80)) return;
        master = pair.master;
        slave = pair.slave;
        termios t{};
        tcgetattr(slave, &t);
        t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        tcsetattr(slave, TCSANOW, &t);
    }
    ~raw_pty() {
        close(master);
        close(slave);
    }
    // What the terminal sends, on its way to the slave side.
    void send_now(const std::string& bytes) const {
        if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE() << "short write";
    }
    // The same, there to read once this returns.
    void send(const std::string& bytes) const {
        send_now(bytes);
        for (int tries = 0; tries < 10000 && waiting() < bytes.size(); ++tries) poll(nullptr, 0, 1);
    }
    std::size_t waiting() const {
        int n = 0;
        ioctl(slave, FIONREAD, &n);
        return static_cast<std::size_t>(n);
    }
    // Everything the slave side has to read now.
    std::string left() const {
        std::string out;
        char buf[256];
        for (ssize_t n; (n = read(slave, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }
    // What the program wrote to the terminal.
    std::string written() const {
        std::string out;
        char buf[256];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return out;
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
};

std::string printable(const std::string& s) {
    std::string out;
    for (const char c : s) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return out;
}

// What the way out is told is due.
struct due {
    int status = 0;
    int reports = 0;
    int per_request = 1;
    bool ask_last = false;
    std::string start;  // the start of an answer read before
    bool known = true;  // how many answers the terminal gives to a request
};

due due_of(int status, int reports = 0, int per_request = 1, bool ask_last = false, std::string start = "") {
    return {status, reports, per_request, ask_last, std::move(start), true};
}

// Where the probe has not yet shown how many times the terminal answers.
due not_known(due d) {
    d.known = false;
    return d;
}

void fill(last_answers::expected& e, const due& d, long long until) {
    e.status = d.status;
    e.reports = d.reports;
    e.per_request = d.per_request;
    e.per_request_known = d.known ? 1 : 0;
    e.ask_last = d.ask_last ? 1 : 0;
    last_answers::store(e.until, until);
    for (std::size_t i = 0; i < d.start.size(); ++i) e.start[i] = d.start[i];
    e.start_len = static_cast<sig_atomic_t>(d.start.size());
}

// Whether this system takes bytes back into a terminal's input (TIOCSTI),
// tried on a terminal of its own.
bool takes_bytes_back() {
    const raw_pty t;
    char c = 'x';
    return t.slave >= 0 && ioctl(t.slave, TIOCSTI, &c) == 0 && t.left() == "x";
}

// The bytes read that were no answer are either back in the input, in front
// of what was still waiting, or counted lost where the system refuses to
// take them back (TIOCSTI).
void expect_left(const raw_pty& t, const last_answers::outcome& o, const std::string& back, const std::string& after,
                 const std::string& label) {
    const std::string left = t.left();
    if (back.empty()) {
        EXPECT_EQ(printable(left), printable(after)) << label;
        EXPECT_EQ(o.given_back + o.lost, 0u) << label;
        return;
    }
    static const bool back_allowed = takes_bytes_back();
    if (back_allowed) {
        EXPECT_EQ(o.lost, 0u) << label << ": the system takes bytes back";
    }
    if (o.lost == 0) {
        EXPECT_EQ(printable(left), printable(back + after)) << label << ": given back in the order typed";
        EXPECT_EQ(o.given_back, back.size() + after.size()) << label;
    } else {
        EXPECT_EQ(o.given_back + o.lost, back.size() + after.size()) << label << ": refused, and counted lost";
    }
}

TEST(LastAnswers, AnswersComeOutOfTheInputAndEverythingElseStays) {
    const hang_guard guard;
    const struct {
        const char* name;
        std::string sent;
        due d;
        int answers;
        bool all;
        std::string back;   // read as no answer, to be given back
        std::string after;  // never read
    } cases[] = {
        {"two answers", "\x1b[0n\x1b[0n", due_of(2), 2, true, "", ""},
        {"keys among them", "a\x1b[0nb\x1b[A\x1b[0ntail", due_of(2), 2, true, "ab\x1b[A", "tail"},
        {"ESC ESC: the second starts it", "\x1b\x1b[0n", due_of(1), 1, true, "\x1b", ""},
        {"one never comes", "\x1b[0n", due_of(2), 1, false, "", ""},
        {"others are not it", "\x1b[1n\x1b[?0n\x1b[0m", due_of(1), 0, false, "\x1b[1n\x1b[?0n\x1b[0m", ""},
        {"none comes", "", due_of(3), 0, false, "", ""},
        {"what follows the last is not read", "\x1b[0necho hi\r", due_of(1), 1, true, "", "echo hi\r"},
        {"the probe's reports", "\x1b[0n\x1b[2;3R\x1b[3;3Rls", due_of(1, 2), 3, true, "", "ls"},
        {"a report of row 1 (F3's form)", "\x1b[1;5Rx", due_of(0, 1), 1, true, "", "x"},
        {"the rest of an answer begun", "n\x1b[B", due_of(1, 0, 1, false, "\x1b[0"), 1, true, "", "\x1b[B"},
        {"a start that was none is the program's", "x\x1b[0n", due_of(1, 0, 1, false, "\x1b"), 1, true, "x", ""},
        {"nothing due reads nothing", "abc", due_of(0), 0, true, "", "abc"},
    };
    for (const auto& c : cases) {
        raw_pty t;
        ASSERT_GE(t.slave, 0);
        t.send(c.sent);
        last_answers::expected e;
        fill(e, c.d, ttyio::now_ns() + patience_ns);
        const long long deadline = ttyio::now_ns() + 50 * ms;
        const last_answers::outcome o = last_answers::take_answers(t.slave, t.slave, e, deadline);
        EXPECT_EQ(o.answers, c.answers) << c.name;
        EXPECT_EQ(o.all, c.all) << c.name;
        if (!c.all) {
            EXPECT_GE(ttyio::now_ns(), deadline) << c.name << ": gave up before its time";
        }
        expect_left(t, o, c.back, c.after, c.name);
        EXPECT_EQ(t.written(), "") << c.name << ": asked nothing";
    }
}

TEST(LastAnswers, TheLastQuestionEndsTheWaitHoweverTheCountWasOff) {
    const hang_guard guard;
    // Counted due, but thrown away by the kernel (Ctrl-C throws away the
    // input waiting), or sent twice: the answer to the last question says
    // that nothing more can come.
    const struct {
        const char* name;
        std::string sent;
        due d;
        int answers;
        std::string after;
    } cases[] = {
        {"counted three, one came", "\x1b[0n\x1b[2;1R\x1b[3;1Recho", due_of(3, 0, 1, true), 3, "echo"},
        {"counted one, two came", "\x1b[0n\x1b[0n\x1b[2;1R\x1b[3;1R\x1b[A", due_of(1, 0, 1, true), 4, "\x1b[A"},
        {"the probe's reports before it", "\x1b[2;3R\x1b[3;3R\x1b[2;1R\x1b[3;1R", due_of(0, 2, 1, true), 4, ""},
        {"counted none: one given up came late", "\x1b[0n\x1b[2;1R\x1b[3;1Rx", due_of(0, 0, 1, true), 3, "x"},
        {"a terminal that answers twice", "\x1b[0n\x1b[0n\x1b[2;1R\x1b[2;1R\x1b[3;1R\x1b[3;1Rz", due_of(1, 0, 2, true),
         6, "z"},
        {"twice, before the probe shows it",
         "\x1b[2;3R\x1b[2;3R\x1b[3;3R\x1b[3;3R\x1b[2;1R\x1b[2;1R\x1b[3;1R\x1b[3;1Rz", not_known(due_of(0, 2, 1, true)),
         8, "z"},
        {"twice, the probe's answers thrown away", "\x1b[2;1R\x1b[2;1R\x1b[3;1R\x1b[3;1R\x1b[Az",
         not_known(due_of(0, 2, 1, true)), 4, "\x1b[Az"},
        {"once, before the probe shows it", "\x1b[0n\x1b[2;3R\x1b[3;3R\x1b[2;1R\x1b[3;1Rz",
         not_known(due_of(1, 2, 1, true)), 5, "z"},
    };
    for (const auto& c : cases) {
        raw_pty t;
        ASSERT_GE(t.slave, 0);
        t.send(c.sent);
        last_answers::expected e;
        fill(e, c.d, ttyio::now_ns() + patience_ns);
        const last_answers::outcome o = last_answers::take_answers(t.slave, t.slave, e, ttyio::now_ns() + patience_ns);
        EXPECT_TRUE(o.all) << c.name;
        EXPECT_EQ(o.answers, c.answers) << c.name;
        EXPECT_EQ(printable(t.left()), printable(c.after)) << c.name;
        EXPECT_EQ(printable(t.written()), printable(std::string(last_answers::last_question))) << c.name;
    }
}

// The terminal's answers as a slow link brings them: each piece once the
// one before has been read, a gap after it.
void send_late(const raw_pty& t, const std::vector<std::string>& pieces, int gap_ms) {
    for (const std::string& piece : pieces) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
        for (int tries = 0; tries < 10000 && t.waiting() > 0; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        t.send_now(piece);
    }
}

TEST(LastAnswers, LateAndSplitAnswersAreWaitedForAndTakenWhole) {
    const hang_guard guard;
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        due d;
        std::string back;
    } cases[] = {
        {"late", {"\x1b[0n"}, due_of(1), ""},
        {"split after ESC", {"\x1b", "[0n"}, due_of(1), ""},
        {"split after ESC [ 0", {"\x1b[0", "n"}, due_of(1), ""},
        {"a report split in its numbers", {"\x1b[2;", "3", "R"}, due_of(0, 1), ""},
        {"a key, then the answer in two", {"x\x1b[0", "n"}, due_of(1), "x"},
        {"keys typed while it is on its way", {"ec", "ho", "\x1b[0n"}, due_of(1), "echo"},
    };
    for (const auto& c : cases) {
        raw_pty t;
        ASSERT_GE(t.slave, 0);
        last_answers::expected e;
        fill(e, c.d, ttyio::now_ns() + patience_ns);
        std::thread link(send_late, std::cref(t), c.pieces, 60);
        const last_answers::outcome o = last_answers::take_answers(t.slave, t.slave, e, ttyio::now_ns() + patience_ns);
        link.join();
        EXPECT_TRUE(o.all) << c.name;
        EXPECT_EQ(o.answers, c.d.status + c.d.reports) << c.name;
        expect_left(t, o, c.back, "", c.name);
    }
}

TEST(LastAnswers, AStalledTerminalHoldsTheWayOutOnlyToItsDeadline) {
    const hang_guard guard;
    raw_pty t;
    ASSERT_GE(t.slave, 0);
    last_answers::expected e;
    fill(e, due_of(2, 2, 1, true), ttyio::now_ns() + patience_ns);
    const long long start = ttyio::now_ns();
    const last_answers::outcome o = last_answers::take_answers(t.slave, t.slave, e, start + 200 * ms);
    EXPECT_FALSE(o.all);
    EXPECT_GE(ttyio::now_ns(), start + 200 * ms);
    EXPECT_LT(ttyio::now_ns(), start + patience_ns);
}

TEST(LastAnswers, ATimeHalfWrittenReadsAsTorn) {
    last_answers::shared_time t;
    last_answers::store(t, 12'345'678'901'234LL);
    EXPECT_EQ(last_answers::load(t, -1), 12'345'678'901'234LL);
    t.changes = t.changes + 1;  // as a signal finds it mid-change
    EXPECT_EQ(last_answers::load(t, -1), -1);
}

TEST(LastAnswers, AnswersGivenUpAreNotWaitedFor) {
    const hang_guard guard;
    raw_pty t;
    ASSERT_GE(t.slave, 0);
    t.send("typed");
    last_answers::expected e;
    fill(e, due_of(2, 2, 1, true), ttyio::now_ns() - 1);
    const last_answers::outcome o = last_answers::take_answers(t.slave, t.slave, e, ttyio::now_ns() + patience_ns);
    EXPECT_TRUE(o.all);
    EXPECT_EQ(t.left(), "typed");
    EXPECT_EQ(t.written(), "") << "no last question";
}

}  // namespace
