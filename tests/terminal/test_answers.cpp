// The terminal's answers on their own: which bytes are one, which may still
// become one, taking them out of input a byte at a time, and the count of
// those due.
#include "terminal/pure/answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace answers = zot::pc::answers;
using answers::kind;

constexpr long long ms = 1'000'000;

std::string printable(const std::string& s) {
    std::string out;
    for (const char c : s) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    return out;
}

TEST(Answers, WholeAnswersAndTheirStarts) {
    const struct {
        std::string bytes;
        kind whole;
        int row, col;
        bool start;
    } cases[] = {
        {"\x1b[0n", kind::status, 0, 0, false},
        {"\x1b[n", kind::status, 0, 0, false},  // CSI n is CSI 0 n
        {"\x1b[2;3R", kind::report, 2, 3, false},
        {"\x1b[1;5R", kind::report, 1, 5, false},  // also Ctrl-F3
        {"\x1b[25;80R", kind::report, 25, 80, false},
        {"\x1b[65535;65535R", kind::report, 65535, 65535, false},
        {"\x1b", kind::none, 0, 0, true},
        {"\x1b[", kind::none, 0, 0, true},
        {"\x1b[0", kind::none, 0, 0, true},
        {"\x1b[2", kind::none, 0, 0, true},
        {"\x1b[2;", kind::none, 0, 0, true},
        {"\x1b[2;3", kind::none, 0, 0, true},
        {"\x1b[12345;12345", kind::none, 0, 0, true},
        {"\x1b[123456", kind::none, 0, 0, false},  // longer than any row
        {"\x1b[1n", kind::none, 0, 0, false},
        {"\x1b[00n", kind::none, 0, 0, false},
        {"\x1b[0;1R", kind::none, 0, 0, false},
        {"\x1b[2;0R", kind::none, 0, 0, false},
        {"\x1b[;3R", kind::none, 0, 0, false},
        {"\x1b[2;R", kind::none, 0, 0, false},
        {"\x1b[A", kind::none, 0, 0, false},
        {"\x1b[0nx", kind::none, 0, 0, false},
        {"\x1bO", kind::none, 0, 0, false},
        {"\x1b[?1;2c", kind::none, 0, 0, false},
        {"\x1b[?2026;2$y", kind::mode, 2026, 2, false},  // a mode report: the mode, its setting
        {"\x1b[?2026;0$y", kind::mode, 2026, 0, false},
        {"\x1b[?", kind::none, 0, 0, true},
        {"\x1b[?2026;0", kind::none, 0, 0, true},
        {"\x1b[?2026;0$", kind::none, 0, 0, true},
        {"\x1b[?;0$y", kind::none, 0, 0, false},
        {"\x1b[?2026;$y", kind::none, 0, 0, false},
        {"\x1b[?2026;0$z", kind::none, 0, 0, false},
        {"x", kind::none, 0, 0, false},
        {"", kind::none, 0, 0, false},
        // The probe's questions answered in control strings (replies.h).
        {"\x1bP1$r0;38:2::170:85:0m\x1b\\", kind::string, 0, 0, false},
        {"\x1b]4;1;rgb:cdcd/0000/0000\a", kind::string, 0, 0, false},
        {"\x1b]4;1;rgb:cdcd/0000/0000\x1b\\", kind::string, 0, 0, false},
        {"\x1bP", kind::none, 0, 0, true},
        {"\x1bP1$r2 q", kind::none, 0, 0, true},
        {"\x1bP1$r2 q\x1b", kind::none, 0, 0, true},
        {"\x1bP1$r2 q\x1bx", kind::none, 0, 0, false},
        {"\x1bP1$r\x18", kind::none, 0, 0, false},
        {"\x1bP1$r2 q\a", kind::none, 0, 0, true},  // BEL ends only an OSC
        {"\x1bP" + std::string(60, 'x'), kind::none, 0, 0, false},  // longer than any answer
    };
    for (const auto& c : cases) {
        const answers::answer a = answers::whole(c.bytes);
        EXPECT_EQ(a.what, c.whole) << printable(c.bytes);
        EXPECT_EQ(a.row, c.row) << printable(c.bytes);
        EXPECT_EQ(a.col, c.col) << printable(c.bytes);
        EXPECT_EQ(answers::may_become(c.bytes), c.start) << printable(c.bytes);
    }
}

// Everything fed a byte at a time: the answers found, and the bytes that
// came out as no answer, flushed at the end.
struct taken {
    std::string answers;  // 's' for a status, 'r' for a report, 'c' for a control string, 'm' for a mode report
    std::string passed;
};

taken feed_all(const std::string& bytes) {
    answers::recogniser r;
    taken t;
    char out[answers::longest];
    for (const char b : bytes) {
        const answers::fed f = answers::feed(r, b, out);
        t.passed.append(out, f.passed);
        if (f.got.what == kind::status) t.answers += 's';
        if (f.got.what == kind::report) t.answers += 'r';
        if (f.got.what == kind::string) t.answers += 'c';
        if (f.got.what == kind::mode) t.answers += 'm';
    }
    t.passed.append(out, answers::flush(r, out));
    return t;
}

TEST(Answers, TheRecogniserTakesAnswersAndPassesEverythingElseInOrder) {
    const struct {
        std::string bytes;
        std::string answers;
        std::string passed;
    } cases[] = {
        {"\x1b[0n", "s", ""},
        {"echo\x1b[0n hi", "s", "echo hi"},
        {"\x1b\x1b[0n", "s", "\x1b"},
        {"\x1b[\x1b[0n", "s", "\x1b["},
        {"\x1b[0\x1b[2;3R", "r", "\x1b[0"},
        {"\x1b[A\x1b[0n\x1b[B", "s", "\x1b[A\x1b[B"},
        {"\x1b[2;3R\x1b[3;3R\x1b[0n", "rrs", ""},
        {"ls\x1b[?2026;0$y\x1b[4;2R", "mr", "ls"},  // the probe's last answers, after a key
        {"\x1b[0", "", "\x1b[0"},  // never completed: all of it comes out at the end
        {"\x1b[123456;1R", "", "\x1b[123456;1R"},
        {std::string(40, '\x1b') + "[0n", "s", std::string(39, '\x1b')},
        // An answer in a control string goes as an answer, not as typed.
        {"a\x1bP1$r2 q\x1b\\b\x1b[0n", "cs", "ab"},
        {"\x1b]4;1;rgb:cdcd/0000/0000\ax", "c", "x"},
    };
    for (const auto& c : cases) {
        const taken t = feed_all(c.bytes);
        EXPECT_EQ(t.answers, c.answers) << printable(c.bytes);
        EXPECT_EQ(printable(t.passed), printable(c.passed)) << printable(c.bytes);
    }
}

TEST(Answers, EveryRequestIsDueUntilAnsweredOrGivenUp) {
    answers::ledger l;
    const long long t0 = 1000 * ms;
    EXPECT_EQ(answers::due_until(l), 0);
    answers::ask(l, kind::status, 1, t0);
    answers::ask(l, kind::report, 2, t0);
    EXPECT_EQ(answers::due(l, kind::status, t0), 1);
    EXPECT_EQ(answers::due(l, kind::report, t0), 2);
    EXPECT_EQ(answers::due_until(l), t0 + answers::give_up_ns);
    answers::hear(l, 1, 1);
    EXPECT_EQ(answers::due(l, kind::status, t0), 0);
    EXPECT_EQ(answers::due(l, kind::report, t0), 1);
    EXPECT_TRUE(l.heard_status);
    EXPECT_TRUE(l.heard_reports);
    // Given up at its time, and by the console.
    EXPECT_EQ(answers::due(l, kind::report, t0 + answers::give_up_ns), 0);
    answers::give_up(l);
    EXPECT_EQ(answers::due(l, kind::report, t0), 0);
    EXPECT_EQ(answers::due_until(l), 0);
    // A later request is due from its own time.
    answers::ask(l, kind::status, 1, t0 + 5000 * ms);
    EXPECT_EQ(answers::due(l, kind::status, t0 + 6000 * ms), 1);
    EXPECT_EQ(answers::due_until(l), t0 + 5000 * ms + answers::give_up_ns);
}

TEST(Answers, MoreStatusAnswersThanAskedShowATerminalThatAnswersTwice) {
    answers::ledger l;
    const long long t0 = 1000 * ms;
    answers::ask(l, kind::status, 1, t0);
    answers::ask(l, kind::report, 2, t0);
    answers::hear(l, 2, 0);
    EXPECT_TRUE(l.per_request_known);
    EXPECT_EQ(l.per_request, 2);
    EXPECT_EQ(answers::due(l, kind::report, t0), 4);
}

TEST(Answers, ATerminalThatAnswersTwiceIsCountedTwice) {
    answers::ledger l;
    const long long t0 = 1000 * ms;
    answers::ask(l, kind::status, 1, t0);
    answers::ask(l, kind::report, 2, t0);
    // The probe's answers, each twice; the first row's both in before the second row's.
    answers::hear(l, 2, 3);
    answers::learn_per_request(l, 2);
    EXPECT_EQ(answers::due(l, kind::status, t0), 0);
    EXPECT_EQ(answers::due(l, kind::report, t0), 1);
    answers::hear(l, 0, 1);
    EXPECT_EQ(answers::due(l, kind::report, t0), 0);
    // From now on each request is due twice, and an answer beyond those asked
    // stands for none to come.
    answers::ask(l, kind::status, 1, t0);
    answers::hear(l, 1, 0);
    EXPECT_EQ(answers::due(l, kind::status, t0), 1);
    answers::hear(l, 3, 0);
    EXPECT_EQ(answers::due(l, kind::status, t0), 0);
    answers::ask(l, kind::status, 1, t0);
    EXPECT_EQ(answers::due(l, kind::status, t0), 2);
    answers::learn_per_request(l, 99);
    EXPECT_EQ(l.per_request, answers::most_per_request);
}

// Answers come in the order asked: once one comes to a request asked after
// an unanswered one of the other kind, that one never will (st answers
// cursor reports and skips status requests), and it is due no longer, so
// that it holds up neither an ESC nor the way out. Until then it is due,
// and a terminal that answers both is waited for as ever.
TEST(Answers, AnAnswerSkippedIsDueNoLongerOnceALaterOneHasCome) {
    const long long t0 = 1000 * ms;
    const struct {
        const char* name;
        kind first, then;
        int heard_status, heard_reports;
        int due_status, due_reports;
    } cases[] = {
        {"status, then reports; the reports answered", kind::status, kind::report, 0, 3, 0, 0},
        {"status, then reports; one report answered", kind::status, kind::report, 0, 1, 0, 2},
        {"status, then reports; nothing answered yet", kind::status, kind::report, 0, 0, 1, 3},
        {"status, then reports; all answered", kind::status, kind::report, 1, 3, 0, 0},
        {"reports, then status; the status answered", kind::report, kind::status, 1, 0, 0, 0},
        {"reports, then status; one report answered", kind::report, kind::status, 0, 1, 1, 2},
    };
    for (const auto& c : cases) {
        answers::ledger l;
        answers::ask(l, c.first, c.first == kind::status ? 1 : 3, t0);
        answers::ask(l, c.then, c.then == kind::status ? 1 : 3, t0);
        answers::hear(l, c.heard_status, c.heard_reports);
        EXPECT_EQ(answers::due(l, kind::status, t0), c.due_status) << c.name;
        EXPECT_EQ(answers::due(l, kind::report, t0), c.due_reports) << c.name;
        EXPECT_EQ(answers::due_until(l) != 0, c.due_status + c.due_reports > 0) << c.name;
    }
    // A terminal that skips status requests, asked cursor reports a picture
    // at a time: nothing stays due between the pictures.
    answers::ledger st;
    answers::ask(st, kind::status, 1, t0);
    answers::ask(st, kind::report, 3, t0);
    answers::hear(st, 0, 3);
    for (int picture = 1; picture <= 3; ++picture) {
        answers::ask(st, kind::report, 1, t0 + picture * 100 * ms);
        EXPECT_EQ(answers::due(st, kind::report, t0 + picture * 100 * ms), 1) << "picture " << picture;
        answers::hear(st, 0, 1);
        EXPECT_EQ(answers::due_until(st), 0) << "picture " << picture;
    }
}

}  // namespace
