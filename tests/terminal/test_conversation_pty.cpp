// The console's conversation with the terminal, on a pseudo-terminal whose
// terminal answers late, in pieces, twice or never, as slow and strange
// links do: what the console asks never reaches the program as a key, nor
// the shell after it, and what the user types for the shell stays for it.
// The program runs as a shell's job, so that Ctrl-Z really stops it.
#include <signal.h>
#include <string.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include "pty_expect.h"
#include "pty_harness.h"

namespace {

const std::string probe = PTY_PROBE;
constexpr int patience_ms = 20000;  // a bound for slow machines, never a speed goal

const std::string enter_alt = "\x1b[?1049h";
const std::string leave_alt = "\x1b[?1049l";
const std::string probe_request = "\x1b[6n";
const std::string user_prompt = "user$ ";
using pty::printable;

// A link between the program and its terminal.
struct link {
    const char* name;
    bool answers;
    pty::options::answering with;
};

pty::options::answering late(int ms) { return {ms, 0, 0, false, 0}; }
// Complete after ms, its first three bytes (ESC [ 0 of a status answer)
// 60 ms before the rest: longer than the ESC wait.
pty::options::answering split(int ms) { return {ms > 60 ? ms - 60 : 0, 3, 60, false, 0}; }
pty::options::answering twice(int ms) { return {ms, 0, 0, true, 0}; }
// Late once the pictures fill the link: the probe's three answers in time.
pty::options::answering busy(int ms) { return {ms, 0, 0, false, 3}; }
// Cursor position reports only, no status answer (st): pictures are paced
// by reports, which must no more reach the program or the shell.
pty::options::answering reports_only(pty::options::answering a) {
    a.no_status = true;
    return a;
}

const link links[] = {
    {"AtOnce", true, late(0)},          {"Late150ms", true, late(150)},       {"Late500ms", true, late(500)},
    {"SplitAtOnce", true, split(0)},    {"Split150ms", true, split(150)},     {"Split500ms", true, split(500)},
    {"TwiceAtOnce", true, twice(0)},    {"Twice150ms", true, twice(150)},     {"Twice500ms", true, twice(500)},
    {"Busy150ms", true, busy(150)},     {"Busy500ms", true, busy(500)},       {"Never", false, late(0)},
    {"ReportsOnlyAtOnce", true, reports_only(late(0))}, {"ReportsOnlySplit150ms", true, reports_only(split(150))},
    {"ReportsOnlyBusy500ms", true, reports_only(busy(500))},
};

// Test names say which; so do their parameters.
void PrintTo(const link& l, std::ostream* os) { *os << l.name; }

pty::options on_link(const link& l) {
    pty::options opt;
    opt.user_screen = user_prompt;
    opt.job_control = true;
    opt.answer_queries = l.answers;
    opt.answer_with = l.with;
    return opt;
}

// How many pictures (synchronized updates) the program has sent; to a
// terminal that never answers, which never says it knows those, nothing
// marks a picture, and every 512 bytes count as one.
std::size_t pictures(const pty::session& s) {
    std::size_t n = 0;
    const std::string& out = s.output();
    for (std::size_t i = out.find("\x1b[?2026h"); i != std::string::npos; i = out.find("\x1b[?2026h", i + 1)) ++n;
    return n > 0 ? n : out.size() / 512;
}

::testing::AssertionResult storm_under_way(pty::session& s) {
    const std::size_t before = pictures(s);
    if (s.wait_until([&] { return s.alt_screen() && pictures(s) >= before + 2; }, patience_ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no storm\n" << s.describe();
}

// One way out of the storm.
struct way_out {
    const char* name;
    enum { bye_key, key, signal, ctrl_z, end_of_input } how;
    const char* keys;
    int sig;
    int code;         // expected exit status, or -1
    int end_signal;   // expected ending signal, or 0
};

void PrintTo(const way_out& w, std::ostream* os) { *os << w.name; }

const way_out ways_out[] = {
    {"ReturnFromMain", way_out::bye_key, "q", 0, 0, 0},
    {"Exit", way_out::bye_key, "x", 0, 3, 0},
    {"CtrlC", way_out::key, "\x03", 0, -1, SIGINT},
    {"CtrlBackslash", way_out::key, "\x1c", 0, -1, SIGQUIT},
    {"Sigterm", way_out::signal, nullptr, SIGTERM, -1, SIGTERM},
    {"Sighup", way_out::signal, nullptr, SIGHUP, -1, SIGHUP},
    {"Crash", way_out::signal, nullptr, SIGSEGV, -1, SIGSEGV},
    {"Abort", way_out::signal, nullptr, SIGABRT, -1, SIGABRT},
    {"CtrlZThenFg", way_out::ctrl_z, "\x1a", 0, 0, 0},
    {"EndOfInput", way_out::end_of_input, nullptr, 0, 1, 0},
};

// The sanitizers report a crash and end by exit; these tests want the
// signal's own ending.
void leave_crash_signals_alone(pty::options& opt) {
    const std::string off = "handle_segv=0:handle_abort=0";
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* now = std::getenv(name);
        opt.env.emplace_back(name, now && *now ? std::string(now) + ":" + off : off);
    }
}

const std::string typed = "echo hi";

// Ctrl-Z mid-storm: the program stops with the terminal back, the user
// types at the shell, and fg brings the storm back; then 'q' ends it.
void ctrl_z_and_fg(pty::session& s, const std::string& label) {
    const std::size_t before = s.output().size();
    s.send("\x1a");
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(leave_alt, before) != std::string::npos && s.stopped(); },
                             patience_ms))
        << label << "\n" << s.describe();
    s.send(typed);
    pty::expect_nothing_asked_reaches_the_shell(s, typed, before, label + ", stopped");
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label << ": the shell's modes while stopped";
    const std::size_t back = s.output().size();
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(enter_alt, back) != std::string::npos; }, patience_ms))
        << label << "\n" << s.describe();
    ASSERT_TRUE(storm_under_way(s)) << label;
    s.send("q");
}

// The terminal's modes put back to line mode behind the program's back, and
// the end-of-file key, again until it ends (answers standing in the line
// take the first); those pressed after the one that ended it are the
// shell's. Returns them.
std::string end_of_input(pty::session& s) {
    s.set_modes(s.modes_at_start());
    std::string pressed = "\x04";
    s.send(pressed);
    for (int i = 0; i < 5 && !s.wait_exit(1000); ++i) {
        s.send("\x04");
        pressed += "\x04";
    }
    return pressed;
}

class Conversation : public ::testing::TestWithParam<std::tuple<way_out, link>> {};

TEST_P(Conversation, NothingAskedReachesTheShellAndWhatIsTypedStaysForIt) {
    const auto& [w, l] = GetParam();
    const std::string label = std::string(w.name) + " on a link " + l.name;
    pty::options opt = on_link(l);
    leave_crash_signals_alone(opt);
    pty::session s({probe, "storm"}, opt);
    ASSERT_TRUE(storm_under_way(s)) << label;
    const std::size_t from = s.output().size();
    std::string typed_on_the_way = typed;
    switch (w.how) {
        case way_out::bye_key:
            // Typed once the program has left main: for the shell.
            s.send(w.keys);
            ASSERT_TRUE(s.wait_until([&] { return s.output().find("bye", from) != std::string::npos; }, patience_ms))
                << label << "\n" << s.describe();
            s.send(typed);
            break;
        case way_out::key: s.send(w.keys); s.send(typed); break;
        case way_out::signal: s.signal(w.sig); s.send(typed); break;
        case way_out::ctrl_z: ASSERT_NO_FATAL_FAILURE(ctrl_z_and_fg(s, label)); typed_on_the_way = ""; break;
        case way_out::end_of_input: typed_on_the_way = end_of_input(s); break;
    }
    ASSERT_TRUE(s.wait_exit(patience_ms)) << label << "\n" << s.describe();
    EXPECT_EQ(s.exit_code(), w.code) << label << "\n" << s.describe();
    EXPECT_EQ(s.term_signal(), w.end_signal) << label;
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label;
    EXPECT_FALSE(s.alt_screen()) << label;
    pty::expect_nothing_asked_reaches_the_shell(s, typed_on_the_way, from, label);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<way_out, link>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(WaysOutAndLinks, Conversation,
                         ::testing::Combine(::testing::ValuesIn(ways_out), ::testing::ValuesIn(links)), case_name);

// ---- Each fault on its own ----

// Killed while the start-up probe waits for its answers: all three are
// taken before the terminal goes back.
TEST(Conversation, ASignalDuringTheProbeLeavesNoAnswerForTheShell) {
    for (const int sig : {SIGTERM, SIGINT}) {
        const std::string label = strsignal(sig);
        pty::options opt = on_link({"late", true, late(300)});
        pty::session s({probe, "keys"}, opt);
        ASSERT_TRUE(s.wait_until([&] { return s.output().find(probe_request) != std::string::npos; }, patience_ms))
            << label << "\n" << s.describe();
        s.signal(sig);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << label << "\n" << s.describe();
        EXPECT_EQ(s.term_signal(), sig) << label;
        pty::expect_nothing_asked_reaches_the_shell(s, "", 0, label);
    }
}

// A terminal that has stopped reading answers nothing: the way out waits
// for its answers a second at most, then goes (bound far above that, far
// below a hang).
TEST(Conversation, OnAStalledTerminalTheWayOutEndsWithinAboutASecond) {
    for (const char* how : {"q", "SIGTERM"}) {
        pty::session s({probe, "storm"}, on_link({"at once", true, late(0)}));
        ASSERT_TRUE(storm_under_way(s)) << how;
        ASSERT_TRUE(s.stall()) << how << ": the terminal's buffer never filled";
        const auto stalled = std::chrono::steady_clock::now();
        if (how[0] == 'q')
            s.send(how);
        else
            s.signal(SIGTERM);
        ASSERT_TRUE(s.wait_exit_unread(patience_ms)) << how << ": still running on the stalled terminal";
        EXPECT_LT(std::chrono::steady_clock::now() - stalled, std::chrono::milliseconds(5000)) << how;
        EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << how << ": modes while stalled";
    }
}

// A status answer, or one of the probe's reports, arriving in two pieces
// further apart than the ESC wait: its start waits for its rest, and no
// piece of it becomes a key. Each key is sent once the link is empty, so
// that a stray key would come before it.
TEST(Conversation, AnAnswerInTwoPiecesTypesNoKey) {
    for (const std::size_t at : {1, 2, 3, 4}) {
        const std::string label = "split after " + std::to_string(at) + " bytes";
        pty::options opt = on_link({"split", true, {0, at, 150, false, 0}});
        pty::session s({probe, "keys"}, opt);
        ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).starts_with("ready"); }, patience_ms)) << label;
        int row = 2;
        for (const char* key : {"a", "b", "c"}) {
            ASSERT_TRUE(s.deliver_answers(patience_ms)) << label;
            s.send(key);
            const std::string want = std::to_string(static_cast<int>(key[0])) + " ";
            EXPECT_TRUE(s.wait_until([&] { return s.row_text(row).starts_with(want); }, patience_ms))
                << label << ", key " << key << "\n" << s.describe();
            ++row;
        }
        ASSERT_TRUE(s.deliver_answers(patience_ms)) << label;
        EXPECT_TRUE(s.wait_quiet(300, patience_ms)) << label;
        EXPECT_EQ(s.row_text(row).find_first_not_of(' '), std::string::npos) << label << "\n" << s.describe();
    }
}

// A cursor report of row 1 has the form of F3 with modifiers: from a
// terminal that put the probe's cursor there, or late, it is no key while
// the probe's reports are due.
TEST(Conversation, ACursorReportOfRowOneIsNoKeyWhileReportsAreDue) {
    pty::options opt = on_link({"never", false, late(0)});
    pty::session s({probe, "keys"}, opt);
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(probe_request) != std::string::npos; }, patience_ms));
    s.send("\x1b[1;3R");  // Alt-F3's form, as the answer to the probe
    s.send("a");
    EXPECT_TRUE(s.wait_until([&] { return s.row_text(2).starts_with("97 "); }, patience_ms)) << s.describe();
    s.send("\x1b[1;5R");  // Ctrl-F3's, after the probe's wait
    s.send("b");
    EXPECT_TRUE(s.wait_until([&] { return s.row_text(3).starts_with("98 "); }, patience_ms)) << s.describe();
    EXPECT_TRUE(s.wait_quiet(100, patience_ms));
    EXPECT_EQ(s.row_text(4).find_first_not_of(' '), std::string::npos) << s.describe();
}

// ESC, then x after a pause as a person types it (well after the ESC wait
// and a round trip of the link): two keys, shown on rows row and row + 1.
::testing::AssertionResult esc_then_x_are_two_keys(pty::session& s, int row) {
    if (!s.deliver_answers(patience_ms)) return ::testing::AssertionFailure() << "answers never delivered";
    s.send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.send("x");
    for (const char* want : {"27 ", "120 "}) {
        if (!s.wait_until([&] { return s.row_text(row).starts_with(want); }, patience_ms))
            return ::testing::AssertionFailure() << "row " << row << " wants " << want << "\n" << s.describe();
        ++row;
    }
    return ::testing::AssertionSuccess();
}

// A terminal that skips one kind of request (st answers cursor reports but
// never a status request) shows it by answering the questions asked after
// one of that kind: the answer skipped is then no longer awaited, and a
// lone ESC is the ESC key within its wait, so that a letter typed after a
// pause is that letter, not Alt with it. Twice: right after the start, and
// after a picture (whose request would have moved the wait on).
TEST(Conversation, WhereStatusRequestsGoUnansweredEscAndThenALetterAreTwoKeys) {
    const link kinds[] = {
        {"reports only", true, reports_only(late(0))},
        {"reports only, 100 ms late", true, reports_only(late(100))},
        {"reports only, split", true, reports_only(split(100))},
        {"both at once", true, late(0)},
    };
    for (const link& l : kinds) {
        pty::session s({probe, "keys"}, on_link(l));
        ASSERT_TRUE(s.wait_until([&] { return s.row_text(1).starts_with("ready"); }, patience_ms)) << l.name;
        const ::testing::AssertionResult at_start = esc_then_x_are_two_keys(s, 2);
        EXPECT_TRUE(at_start) << l.name << ", right after the start";
        if (at_start) {
            EXPECT_TRUE(esc_then_x_are_two_keys(s, 4)) << l.name << ", after a picture";
        }
    }
}

}  // namespace
