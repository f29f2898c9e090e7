// The tour on a real pseudo-terminal under faults: killed with SIGTERM or
// SIGHUP in the middle of the window storm, by every signal whose default
// ends a program, while the terminal has stopped reading, its terminal
// closed under it, its input ending, the terminal resized while the storm
// rages, a megabyte typed ahead or pasted, a slow link that spreads keys
// apart. Every time the terminal modes (the mouse reports the tour turns on
// among them) come back as they were, the program ends, and it does not spin
// on its way out.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pty_spawn.h"
#include "pty_expect.h"
#include "pty_harness.h"

namespace {

const std::string zotdemo = ZOTDEMO;
const std::string probe = PTY_PROBE;
constexpr int patience_ms = 20000;  // a bound for slow machines, never a speed goal

const std::string down = "\x1b[B";
const std::string user_prompt = "user$ ";  // what the user's screen showed before
const std::string esc = "\x1b";
const std::string probe_request = "\x1b[6n";  // the console's start-up question to the terminal

using pty::shows;

::testing::AssertionResult wait_for(pty::session& s, const std::string& text) {
    if (s.wait_until([&] { return shows(s, text); }, patience_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never showed \"" << text << "\"\n" << s.describe();
}

// The ESC key alone: a lone ESC counts once no byte follows it for a moment.
void press_esc(pty::session& s) {
    s.send(esc);
    s.wait_quiet(100, 1000);
}

// Types bytes in pieces, giving up once patience has run out: a program that
// takes its input a key at a time at the display's pace would hold a
// megabyte's typing for hours.
::testing::AssertionResult type_in_time(pty::session& s, const std::string& bytes) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
    constexpr std::size_t piece = 1024;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (std::chrono::steady_clock::now() > until)
            return ::testing::AssertionFailure() << "took only " << at << " of " << bytes.size() << " bytes\n" << s.describe();
        s.send(std::string_view(bytes).substr(at, piece));
    }
    return ::testing::AssertionSuccess();
}

// Sends bytes one at a time, gap_ms apart, as a slow link delivers them.
void send_spread(pty::session& s, const std::string& bytes, int gap_ms) {
    for (const char c : bytes) {
        s.send(std::string(1, c));
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(gap_ms);
        while (std::chrono::steady_clock::now() < next) s.pump(1);
    }
}

// ESC, again after a moment if the program lives on, as a person presses
// it again when a full type-ahead dropped it; true once the program has ended.
bool esc_until_it_ends(pty::session& s) {
    for (int tries = 0; tries < patience_ms / 1000; ++tries) {
        s.send(esc);
        if (s.wait_exit(1000)) return true;
    }
    return false;
}

// A megabyte of text as it is pasted: words and spaces, no line ends.
std::string megabyte_of_text() {
    const std::string words = "the quick brown fox jumps over the lazy dog ";
    std::string text;
    while (text.size() < (1u << 20)) text += words;
    return text;
}

// From the start to the middle of the window storm: a name, the greeting's
// two seconds, "Newwin()/Rmwin() Demo" from the menu, its two pages, and
// then enough of the storm's output to be sure it is under way.
::testing::AssertionResult into_the_storm(pty::session& s) {
    if (auto r = wait_for(s, "Please enter your name here"); !r) return r;
    s.send("Ada\r");
    if (auto r = wait_for(s, "[ Choose Your Poison ]"); !r) return r;
    std::string keys;
    for (int j = 0; j < 6; ++j) keys += down;
    s.send(keys + "\r");
    if (auto r = wait_for(s, "[ newwin() ]"); !r) return r;
    s.send("x");
    if (auto r = wait_for(s, "[ rmwin() ]"); !r) return r;
    s.send("x");
    if (auto r = wait_for(s, "Notice how the pop-ups"); !r) return r;
    const std::size_t before = s.output().size();
    if (!s.wait_until([&] { return s.output().size() > before + 20000; }, patience_ms))
        return ::testing::AssertionFailure() << "the storm does not rage\n" << s.describe();
    return ::testing::AssertionSuccess();
}

// CPU time of the children reaped so far, in seconds. Each test reaps its
// one program, so the difference over a test is that program's CPU time.
double children_cpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Measures one program's life: wall time from its start, CPU time once reaped.
struct life {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double cpu_before = children_cpu();

    // A program that spins burns CPU for the whole of its life; one that waits
    // for the display and the keys uses a fraction of it.
    ::testing::AssertionResult did_not_spin() const {
        const double wall = seconds_since(start);
        const double cpu = children_cpu() - cpu_before;
        if (cpu < 0.25 * wall) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "CPU " << cpu << " s over " << wall << " s of life";
    }
};

// After the program has gone: the modes as before (the tour's mouse reports
// off too), the user's screen back.
void expect_terminal_back(const pty::session& s, const std::string& label) {
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label;
    EXPECT_FALSE(s.alt_screen()) << label << "\n" << s.describe();
    EXPECT_FALSE(s.mouse_reports()) << label << ": the terminal still reports the mouse";
    EXPECT_FALSE(s.sgr_mouse()) << label << ": the terminal is left in the SGR mouse form";
    EXPECT_TRUE(s.cursor_visible()) << label;
    EXPECT_EQ(s.row_text(1).substr(0, user_prompt.size()), user_prompt) << label << "\n" << s.describe();
}

pty::options user_terminal() {
    pty::options opt;
    opt.user_screen = user_prompt;
    return opt;
}

TEST(Faults, AFatalSignalMidStormRestoresTheTerminalAndEnds) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        const life l;
        {
            pty::session s({zotdemo}, user_terminal());
            ASSERT_TRUE(into_the_storm(s)) << strsignal(sig);
            s.signal(sig);
            ASSERT_TRUE(s.wait_exit(patience_ms)) << strsignal(sig) << ": still running\n" << s.describe();
            EXPECT_EQ(s.term_signal(), sig) << strsignal(sig) << "\n" << s.describe();
            expect_terminal_back(s, strsignal(sig));
        }
        EXPECT_TRUE(l.did_not_spin()) << strsignal(sig);
    }
}

// A terminal whose answers come 150 to 500 ms late once the pictures fill
// the link, as over ssh to another continent, the tour run as a shell's job: what the shell finds after the
// tour has gone (or stopped) is what was typed meanwhile, and nothing the
// console asked for. sig: SIGTSTP for Ctrl-Z in the storm, 0 for ESC at
// the name prompt, else a signal mid-storm.
void late_answers_never_reach_the_shell(int late_ms, int sig) {
    const std::string typed = "echo hi";
    pty::options opt = user_terminal();
    opt.job_control = true;
    opt.answer_with.delay_ms = late_ms;
    opt.answer_with.on_time = 3;  // the probe's: the link fills up with the pictures
    pty::session s({zotdemo}, opt);
    if (sig == 0) {
        ASSERT_TRUE(wait_for(s, "Please enter your name here"));
        press_esc(s);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        pty::expect_nothing_asked_reaches_the_shell(s, "", 0, "ESC");
        return;
    }
    ASSERT_TRUE(into_the_storm(s));
    const std::size_t before = s.output().size();
    if (sig == SIGTSTP) {
        s.send("\x1a");
        ASSERT_TRUE(s.wait_until([&] { return s.output().find("\x1b[?1049l", before) != std::string::npos && s.stopped(); },
                                 patience_ms))
            << s.describe();
        s.send(typed);  // at the shell's prompt
        pty::expect_nothing_asked_reaches_the_shell(s, typed, before, "Ctrl-Z");
        return;
    }
    s.signal(sig);
    s.send(typed);
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.term_signal(), sig);
    pty::expect_nothing_asked_reaches_the_shell(s, typed, before, strsignal(sig));
}

TEST(Faults, AnswersLateByCtrlZInTheStormNeverReachTheShell) { late_answers_never_reach_the_shell(150, SIGTSTP); }
TEST(Faults, AnswersLateByASignalInTheStormNeverReachTheShell) { late_answers_never_reach_the_shell(150, SIGTERM); }
TEST(Faults, AnswersLateByTheTourEndingNeverReachTheShell) { late_answers_never_reach_the_shell(400, 0); }

// The terminal stops reading mid-storm until its buffer is full; then the
// signal. The program must end by it at once, its modes back; the user's
// screen comes back when the terminal reads again.
void signal_on_a_stalled_terminal(bool nonblocking) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string label = std::string(strsignal(sig)) + (nonblocking ? ", O_NONBLOCK" : "");
        pty::options opt = user_terminal();
        opt.nonblocking = nonblocking;
        pty::session s({zotdemo}, opt);
        ASSERT_TRUE(into_the_storm(s)) << label;
        ASSERT_TRUE(s.stall()) << label << ": the terminal's buffer never filled";
        s.signal(sig);
        ASSERT_TRUE(s.wait_exit_unread(patience_ms)) << label << ": still running on the stalled terminal";
        EXPECT_EQ(s.term_signal(), sig) << label;
        EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label << ": modes while stalled";
        ASSERT_TRUE(s.wait_exit(patience_ms));
        expect_terminal_back(s, label + ", once the terminal reads again");
    }
}

TEST(Faults, AFatalSignalEndsTheProgramWhileTheTerminalHasStoppedReading) {
    signal_on_a_stalled_terminal(false);
}

TEST(Faults, AFatalSignalEndsTheProgramOnAStalledNonBlockingTerminal) { signal_on_a_stalled_terminal(true); }

// The program's own ways out while the terminal reads nothing.
struct way_out {
    const char* name;
    const char* key;  // what the probe answers with it
    int want_code;
};

const way_out stalled_ways_out[] = {
    {"return from main", "q", 0},
    {"exit()", "x", 3},
    {"exit() with a whole picture still to show", "e", 4},
};

TEST(Faults, ExitAndReturnEndTheProgramWhileTheTerminalHasStoppedReading) {
    for (const bool nonblocking : {false, true}) {
        for (const way_out& w : stalled_ways_out) {
            const std::string label = std::string(w.name) + (nonblocking ? ", O_NONBLOCK" : "");
            pty::options opt = user_terminal();
            opt.nonblocking = nonblocking;
            pty::session s({probe, "pattern"}, opt);
            // The pattern drawn whole: on the alternate screen, and no frame for a while.
            ASSERT_TRUE(s.wait_until([&] { return s.alt_screen(); }, patience_ms)) << label << "\n" << s.describe();
            ASSERT_TRUE(s.wait_quiet(300, patience_ms)) << label;
            ASSERT_TRUE(s.stall()) << label << ": the terminal's buffer never filled";
            s.send(w.key);
            ASSERT_TRUE(s.wait_exit_unread(patience_ms)) << label << ": still running on the stalled terminal";
            EXPECT_EQ(s.exit_code(), w.want_code) << label;
            EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label << ": modes while stalled";
            ASSERT_TRUE(s.wait_exit(patience_ms));
            expect_terminal_back(s, label + ", once the terminal reads again");
        }
    }
}

// Every signal whose default action ends a program. SIGKILL and SIGSTOP
// cannot be caught; the rest must put the terminal back first.
std::vector<int> default_fatal_signals() {
    std::vector<int> v = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                          SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF,
                          SIGSYS,  SIGPOLL};
#ifdef __linux__
    v.push_back(SIGSTKFLT);
    v.push_back(SIGPWR);
#endif
    for (const int sig : {SIGRTMIN, SIGRTMIN + 1, (SIGRTMIN + SIGRTMAX) / 2, SIGRTMAX}) v.push_back(sig);
    return v;
}

// The sanitizers report a crash and end by exit; this test wants each
// signal's own ending, so they leave the crash signals alone.
void leave_crash_signals_alone(pty::options& opt) {
    const std::string off = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* now = std::getenv(name);
        opt.env.emplace_back(name, now && *now ? std::string(now) + ":" + off : off);
    }
}

TEST(Faults, EverySignalThatEndsAProgramRestoresTheTerminalAndEndsIt) {
    for (const int sig : default_fatal_signals()) {
        const std::string label = std::to_string(sig) + " (" + strsignal(sig) + ")";
        pty::options opt = user_terminal();
        leave_crash_signals_alone(opt);
        pty::session s({zotdemo}, opt);
        ASSERT_TRUE(wait_for(s, "Please enter your name here")) << label;
        ASSERT_TRUE(s.wait_until([&] { return s.mouse_reports() && s.sgr_mouse(); }, patience_ms))
            << label << ": the tour has the mouse on\n" << s.describe();
        s.signal(sig);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << label << ": still running\n" << s.describe();
        EXPECT_EQ(s.term_signal(), sig) << label << "\n" << s.describe();
        expect_terminal_back(s, label);
    }
}

TEST(Faults, ASignalIgnoredAtTheStartStaysIgnored) {
    // Under nohup or a shell's trap '' the user chose: the tour goes on.
    pty::options opt = user_terminal();
    opt.ignored_signals = {SIGUSR1, SIGPIPE, SIGALRM, SIGXCPU};
    pty::session s({zotdemo}, opt);
    ASSERT_TRUE(wait_for(s, "Please enter your name here"));
    for (const int sig : opt.ignored_signals) s.signal(sig);
    EXPECT_FALSE(s.wait_exit(500)) << "ended by an ignored signal\n" << s.describe();
    EXPECT_TRUE(s.alt_screen()) << s.describe();
    press_esc(s);
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 1) << s.describe();
    expect_terminal_back(s, "after the ignored signals");
}

TEST(Faults, TheTerminalClosedMidStormEndsTheProgram) {
    // Killed by the hang-up, or (under nohup) ending with status 1 once its
    // writes fail; never living on or spinning on a dead terminal.
    for (const bool nohup : {false, true}) {
        const std::string label = nohup ? "under nohup" : "plain";
        const life l;
        {
            pty::options opt = user_terminal();
            if (nohup) opt.ignored_signals = {SIGHUP};
            pty::session s({zotdemo}, opt);
            ASSERT_TRUE(into_the_storm(s)) << label;
            s.hang_up();
            ASSERT_TRUE(s.wait_exit(patience_ms)) << label << ": lives on after its terminal";
            if (nohup)
                EXPECT_EQ(s.exit_code(), 1) << label;
            else
                EXPECT_EQ(s.term_signal(), SIGHUP) << label;
        }
        EXPECT_TRUE(l.did_not_spin()) << label;
    }
}

// A second pseudo-terminal for the program's standard input alone, so that
// its input can end while its screen lives on.
struct input_terminal {
    int master = -1;
    int slave = -1;  // our hold, for reading its modes
    std::string path;
    termios start{};

    input_terminal() {
        ptys::terminal t;
        if (!ptys::open_terminal(t, 25, 80)) return;
        master = t.master;
        slave = t.slave;
        path = t.slave_path;
        tcgetattr(slave, &start);
    }
    ~input_terminal() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    void send(const std::string& bytes) const {
        if (write(master, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot type on the input terminal";
    }
    termios now() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
    // The input ends: reads on the other side see end of file.
    void end() {
        close(master);
        master = -1;
    }
};

TEST(Faults, InputThatEndsMidStormRestoresTheTerminalAndEndsWithStatus1) {
    input_terminal in;
    ASSERT_GE(in.slave, 0) << "no second pseudo-terminal";
    const life l;
    {
        // The shell only redirects standard input and makes way for the tour.
        pty::session s({"/bin/sh", "-c", "exec \"$0\" <\"$1\"", zotdemo, in.path}, user_terminal());
        ASSERT_TRUE(wait_for(s, "Please enter your name here"));
        EXPECT_FALSE(pty::same_modes(in.start, in.now())) << "the input terminal is not in raw mode";
        in.send("Ada\r");
        ASSERT_TRUE(wait_for(s, "[ Choose Your Poison ]"));
        in.send(down + down + down + down + down + down + "\r");
        ASSERT_TRUE(wait_for(s, "[ newwin() ]"));
        in.send("x");
        ASSERT_TRUE(wait_for(s, "[ rmwin() ]"));
        in.send("x");
        ASSERT_TRUE(wait_for(s, "Notice how the pop-ups"));
        const std::size_t before = s.output().size();
        ASSERT_TRUE(s.wait_until([&] { return s.output().size() > before + 20000; }, patience_ms)) << s.describe();
        in.end();
        ASSERT_TRUE(s.wait_exit(patience_ms)) << "lives on after its input ended\n" << s.describe();
        EXPECT_EQ(s.exit_code(), 1) << s.describe();
        EXPECT_FALSE(s.alt_screen()) << s.describe();
        EXPECT_TRUE(s.cursor_visible());
        EXPECT_EQ(s.row_text(1).substr(0, user_prompt.size()), user_prompt) << s.describe();
        // The screen's terminal never left its modes; the input terminal's
        // are gone with it and can be read no more.
        EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << "the screen's terminal";
    }
    EXPECT_TRUE(l.did_not_spin());
}

TEST(Faults, EndOfInputOnALiveTerminalRestoresItsModesAndEndsWithStatus1) {
    // Someone puts the terminal back into line mode behind the program's
    // back, and the user types the end-of-file key: the read sees the end.
    const life l;
    {
        pty::session s({zotdemo}, user_terminal());
        ASSERT_TRUE(into_the_storm(s));
        s.set_modes(s.modes_at_start());
        // In line mode the end-of-file key ends the input only on an empty
        // line: the terminal's answers to the program's status requests may
        // stand in the line already, and the first one sends them. A user
        // presses it again, as at a shell.
        s.send("\x04");
        for (int i = 0; i < 3 && !s.wait_exit(1000); ++i) s.send("\x04");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << "lives on after its input ended\n" << s.describe();
        EXPECT_EQ(s.exit_code(), 1) << s.describe();
        expect_terminal_back(s, "after the end of input");
    }
    EXPECT_TRUE(l.did_not_spin());
}

TEST(Faults, ResizesMidStormAndTheTourGoesOnToItsNormalEnd) {
    const life l;
    {
        pty::session s({zotdemo}, user_terminal());
        ASSERT_TRUE(into_the_storm(s));
        // Too small for the screen: a notice, and the storm goes on unseen.
        s.resize(60, 20);
        ASSERT_TRUE(wait_for(s, "Please make it at least"));
        EXPECT_FALSE(s.wait_exit(300)) << "ended on a small terminal\n" << s.describe();
        // Back, larger, back: the storm goes on drawing throughout.
        for (const auto& [cols, rows] : {std::pair{80, 25}, std::pair{100, 30}, std::pair{80, 25}}) {
            s.resize(cols, rows);
            const std::size_t before = s.output().size();
            ASSERT_TRUE(s.wait_until([&] { return s.output().size() > before + 2000; }, patience_ms))
                << cols << "x" << rows << ": the program stopped drawing\n" << s.describe();
        }
        // A burst of resizes, as a window manager sends while a corner is dragged.
        for (int j = 0; j < 40; ++j) s.resize(79 + j % 3, 24 + j % 3);
        s.resize(80, 25);
        const std::size_t after_burst = s.output().size();
        ASSERT_TRUE(s.wait_until([&] { return s.output().size() > after_burst + 2000; }, patience_ms))
            << "the program stopped drawing after a burst of resizes\n" << s.describe();
        // The screen seen so far may be one drawn before the burst, while the
        // program has yet to serve a size read during it: once more through a
        // notice for a size the burst never had, so that the picture seen next
        // is drawn after the last size was read. A key sent before that could
        // fall to the notice, which keys do not pass.
        s.resize(70, 21);
        ASSERT_TRUE(wait_for(s, "This terminal is 70 x 21."));
        s.resize(80, 25);
        ASSERT_TRUE(wait_for(s, "Notice how the pop-ups")) << "the picture did not come back whole";
        // A key ends the storm and starts the pile; the next one ends the pile.
        s.send("x");
        ASSERT_TRUE(wait_for(s, "Press any key to remove all the windows!"));
        s.send("x");
        ASSERT_TRUE(wait_for(s, "[ Choose Your Poison ]"));
        press_esc(s);
        ASSERT_TRUE(wait_for(s, "Okay, we're all done for now."));
        s.send("x");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        EXPECT_EQ(s.exit_code(), 0) << s.describe();
        expect_terminal_back(s, "after the resizes");
    }
    EXPECT_TRUE(l.did_not_spin());
}

TEST(Faults, AMegabyteTypedAheadOfTheFirstPictureCostsOnlyWhatFits) {
    // Typed while the console waits for its probe's answer, which comes
    // behind it: read and decoded in linear time, the type-ahead keeps what
    // fits, and the prompt takes ESC at once.
    const life l;
    {
        pty::session s({zotdemo}, user_terminal());
        ASSERT_TRUE(s.wait_until([&] { return s.output().find(probe_request) != std::string::npos; }, patience_ms))
            << "no probe\n" << s.describe();
        ASSERT_TRUE(type_in_time(s, std::string(1u << 20, 'a')));
        ASSERT_TRUE(wait_for(s, "Please enter your name here"));
        ASSERT_TRUE(wait_for(s, "aaaaaaaaaaaaaaaaaaaa")) << "the type-ahead did not reach the name field";
        ASSERT_TRUE(esc_until_it_ends(s)) << "still busy with the type-ahead\n" << s.describe();
        EXPECT_EQ(s.exit_code(), 1) << s.describe();
        expect_terminal_back(s, "after a megabyte of type-ahead");
    }
    EXPECT_TRUE(l.did_not_spin());
}

TEST(Faults, AHugePasteAtTheMenuLetsTheEscBehindItThrough) {
    // Bracketed, the paste is cut to what fits and the ESC typed right
    // behind it is kept; plain, the keys beyond the bound are dropped and
    // ESC gets through once pressed again.
    for (const bool bracketed : {true, false}) {
        const std::string label = bracketed ? "bracketed" : "plain";
        const life l;
        {
            pty::session s({zotdemo}, user_terminal());
            ASSERT_TRUE(wait_for(s, "Please enter your name here")) << label;
            s.send("Ada\r");
            ASSERT_TRUE(wait_for(s, "[ Choose Your Poison ]")) << label;
            const std::string text = megabyte_of_text();
            if (bracketed) {
                ASSERT_TRUE(type_in_time(s, "\x1b[200~" + text + "\x1b[201~" + esc)) << label;
                ASSERT_TRUE(wait_for(s, "Okay, we're all done for now.")) << label << ": the ESC was lost";
                s.send("x");
                ASSERT_TRUE(s.wait_exit(patience_ms)) << label << "\n" << s.describe();
            } else {
                ASSERT_TRUE(type_in_time(s, text)) << label;
                ASSERT_TRUE(esc_until_it_ends(s)) << label << ": still busy with the paste\n" << s.describe();
            }
            EXPECT_EQ(s.exit_code(), 0) << label << "\n" << s.describe();
            expect_terminal_back(s, label);
        }
        EXPECT_TRUE(l.did_not_spin()) << label;
    }
}

TEST(Faults, OnASlowLinkTheBytesOfOneKeyStayOneKey) {
    // Every byte well behind the one before, beyond the short ESC wait:
    // the probe's answers (45 ms apart) show the console the link, and Down
    // at the menu (30 ms apart) then moves the bar instead of quitting as
    // ESC and two letters.
    pty::options opt = user_terminal();
    opt.answer_queries = false;  // the test answers, as slowly as the link
    pty::session s({zotdemo}, opt);
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(probe_request) != std::string::npos; }, patience_ms))
        << "no probe\n" << s.describe();
    send_spread(s, "\x1b[2;3R\x1b[3;3R", 45);
    ASSERT_TRUE(wait_for(s, "Please enter your name here"));
    s.send("Ada\r");
    ASSERT_TRUE(wait_for(s, "[ Choose Your Poison ]"));
    ASSERT_TRUE(s.wait_quiet(200, patience_ms)) << "the menu is drawn and waits for a key";
    send_spread(s, down, 30);
    s.send("\r");
    ASSERT_TRUE(wait_for(s, "[ clearscr() ]")) << "Down came apart";
    press_esc(s);
    ASSERT_TRUE(wait_for(s, "[ Choose Your Poison ]"));
    ASSERT_TRUE(esc_until_it_ends(s)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0) << s.describe();
    expect_terminal_back(s, "on a slow link");
}

}  // namespace
