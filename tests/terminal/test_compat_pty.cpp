// The terminal console where terminals differ, on a pseudo-terminal with
// libvterm as the terminal: a terminal smaller than the screen is asked to
// grow and gets its size back on leaving; where it does not grow, the notice
// stands and keys do not reach the program; dumb terminals are refused; GNU
// screen and tmux get the colours they can pass on.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_harness.h"
#include "terminal/pure/render.h"

namespace {

const std::string probe = PTY_PROBE;
const std::string zotdemo = ZOTDEMO;
constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal

const std::string leave_alt = "\x1b[?1049l";

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

std::string screen_text(const pty::session& s) {
    std::string text;
    for (int row = 1; row <= s.rows(); ++row) text += s.row_text(row) + "\n";
    return text;
}

// Whether out holds a window resize, CSI 8 ; rows ; cols t (not a cursor
// move to row 8, which starts alike).
bool has_resize(const std::string& out) {
    const auto digits = [&](std::size_t& at) {
        const std::size_t from = at;
        while (at < out.size() && out[at] >= '0' && out[at] <= '9') ++at;
        return at > from;
    };
    for (std::size_t at = out.find("\x1b[8;"); at != std::string::npos; at = out.find("\x1b[8;", at + 1)) {
        std::size_t i = at + 4;
        if (digits(i) && i < out.size() && out[i++] == ';' && digits(i) && i < out.size() && out[i] == 't') return true;
    }
    return false;
}

// The text at (row, col) on, cell by cell (rows hold UTF-8).
std::string cells(const pty::session& s, int row, int col, int n) {
    std::string text;
    for (int j = 0; j < n; ++j) text += static_cast<char>(s.glyph(row, col + j));
    return text;
}

bool notice_up(const pty::session& s) { return contains(screen_text(s), "press Ctrl-C to leave"); }

// Waits for the program's request to grow; a terminal that honours it then
// takes the size asked for.
::testing::AssertionResult asked(pty::session& s, const std::string& request) {
    if (s.wait_until([&] { return contains(s.output(), request); }, patience_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no request to grow\n" << s.describe();
}

::testing::AssertionResult ready(pty::session& s) {
    if (s.wait_until([&] { return s.picture_row(1).rfind("ready", 0) == 0; }, patience_ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"ready\"\n" << s.describe();
}

// After the program has gone: modes, screen and cursor as before.
void expect_restored(const pty::session& s, const std::string& label) {
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label;
    EXPECT_FALSE(s.alt_screen()) << label;
    EXPECT_TRUE(s.cursor_visible()) << label;
}

// One way to end the program.
struct way_out {
    const char* name;
    const char* keys;  // sent when not null
    int sig;           // sent when keys is null
};
const way_out ways_out[] = {
    {"q", "q", 0},
    {"Ctrl-C", "\x03", 0},
    {"SIGTERM", nullptr, SIGTERM},
    {"SIGHUP", nullptr, SIGHUP},
};

void leave(pty::session& s, const way_out& w) {
    if (w.keys)
        s.send(w.keys);
    else
        s.signal(w.sig);
}

TEST(CompatPty, ASmallTerminalIsAskedToGrowAndGetsItsSizeBackHoweverTheProgramEnds) {
    const struct {
        int cols, rows;
        const char* request;
        const char* back;
    } sizes[] = {
        {80, 24, "\x1b[8;25;80t", "\x1b[8;24;80t"},
        {120, 24, "\x1b[8;25;120t", "\x1b[8;24;120t"},
        {70, 30, "\x1b[8;30;80t", "\x1b[8;30;70t"},
    };
    for (const auto& size : sizes) {
        for (const way_out& w : ways_out) {
            const std::string label = std::to_string(size.cols) + "x" + std::to_string(size.rows) + ", " + w.name;
            pty::options opt;
            opt.cols = size.cols;
            opt.rows = size.rows;
            pty::session s({probe, "keys"}, opt);
            ASSERT_TRUE(asked(s, size.request)) << label;
            s.resize(size.cols < 80 ? 80 : size.cols, size.rows < 25 ? 25 : size.rows);
            const std::size_t grown = s.output().size();
            ASSERT_TRUE(ready(s)) << label;
            // A loaded machine may have the notice up before the test grew
            // the terminal (the wait is 250 ms); never after.
            EXPECT_EQ(s.output().find("Ctrl-C", grown), std::string::npos) << label << ": no notice once it grew";
            leave(s, w);
            ASSERT_TRUE(s.wait_exit(patience_ms)) << label << "\n" << s.describe();
            const std::string& out = s.output();
            const std::size_t back = out.rfind(size.back);
            ASSERT_NE(back, std::string::npos) << label << ": the old size back";
            EXPECT_GT(back, out.find(size.request)) << label;
            EXPECT_EQ(out.substr(out.size() - leave_alt.size()), leave_alt) << label;
            expect_restored(s, label);
        }
    }
}

TEST(CompatPty, ASizeTheUserChoseAfterwardsIsKept) {
    pty::options opt;
    opt.rows = 24;
    pty::session s({probe, "keys"}, opt);
    ASSERT_TRUE(asked(s, "\x1b[8;25;80t"));
    s.resize(80, 25);
    ASSERT_TRUE(ready(s));
    s.resize(100, 30);  // the user's own choice
    s.send("a");
    ASSERT_TRUE(s.wait_until([&] { return s.picture_row(2).rfind("97", 0) == 0; }, patience_ms)) << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_FALSE(contains(s.output(), "\x1b[8;24;80t")) << "the user's 100x30 stays";
    expect_restored(s, "after a resize of the user's");
}

// Ctrl-Z is no leaving for good: the terminal keeps the size it grew to,
// which the picture comes back to, and gets its old one when the program ends.
TEST(CompatPty, CtrlZKeepsTheGrownSizeForTheWayBack) {
    pty::options opt;
    opt.rows = 24;
    pty::session s({probe, "keys"}, opt);
    ASSERT_TRUE(asked(s, "\x1b[8;25;80t"));
    s.resize(80, 25);
    ASSERT_TRUE(ready(s));
    // Ctrl-Z throws away the input waiting, which poll may have seen already:
    // a read that could block would then wait for a key with the stop unserved.
    EXPECT_EQ(s.modes_now().c_cc[VMIN], 0) << "a read in raw mode may block";
    const std::size_t before = s.output().size();
    s.send("\x1a");
    ASSERT_TRUE(s.wait_until([&] { return s.output().find(leave_alt, before) != std::string::npos; }, patience_ms))
        << s.describe();
    EXPECT_EQ(s.output().find("\x1b[8;24;80t", before), std::string::npos) << "no size back on Ctrl-Z";
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_until([&] { return s.alt_screen(); }, patience_ms)) << s.describe();
    ASSERT_TRUE(ready(s));
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_NE(s.output().find("\x1b[8;24;80t", before), std::string::npos) << "the old size back at the end";
    expect_restored(s, "after Ctrl-Z and back");
}

// A window manager slower than the wait: the terminal grows once the
// notice is up, with nothing typed meanwhile. It is still the terminal's
// answer to the request, and leaving puts the old size back.
TEST(CompatPty, ATerminalThatGrowsLateStillGetsItsSizeBack) {
    for (const way_out& w : ways_out) {
        pty::options opt;
        opt.rows = 24;
        pty::session s({probe, "keys"}, opt);
        ASSERT_TRUE(asked(s, "\x1b[8;25;80t")) << w.name;
        ASSERT_TRUE(s.wait_until([&] { return notice_up(s); }, patience_ms)) << w.name << "\n" << s.describe();
        s.resize(80, 25);
        ASSERT_TRUE(ready(s)) << w.name;
        const std::size_t before = s.output().size();
        leave(s, w);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << w.name << "\n" << s.describe();
        EXPECT_NE(s.output().find("\x1b[8;24;80t", before), std::string::npos) << w.name << ": the old size back";
        expect_restored(s, w.name);
    }
}

TEST(CompatPty, ATerminalThatDoesNotGrowShowsTheNoticeAndKeysDoNotReachTheProgram) {
    pty::options opt;
    opt.rows = 24;
    pty::session s({probe, "keys"}, opt);
    ASSERT_TRUE(s.wait_until([&] { return notice_up(s); }, patience_ms)) << s.describe();
    EXPECT_TRUE(contains(s.output(), "\x1b[8;25;80t")) << "asked first";
    EXPECT_TRUE(has_resize(s.output()));
    EXPECT_TRUE(contains(screen_text(s), "80 x 24")) << s.describe();
    // Keys typed while the notice stands, ESC and Enter among them.
    s.send("abc\x1b[A\r\x1b");
    s.wait_quiet(200, patience_ms);
    s.send("de");
    s.wait_quiet(100, patience_ms);
    EXPECT_TRUE(notice_up(s)) << s.describe();
    EXPECT_FALSE(s.exited()) << "ESC did not reach the program";
    // The user makes it big enough: the program is where it was, and the next
    // key is the first it sees.
    s.resize(80, 25);
    ASSERT_TRUE(ready(s));
    s.send("z");
    ASSERT_TRUE(s.wait_until([&] { return s.picture_row(2).rfind("122", 0) == 0; }, patience_ms)) << s.describe();
    EXPECT_TRUE(s.wait_quiet(60, patience_ms));
    EXPECT_EQ(s.picture_row(3).find_first_not_of(' '), std::string::npos) << s.describe();
    s.send("q");
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_FALSE(contains(s.output(), "\x1b[8;24;80t")) << "it never grew: no size to put back";
}

TEST(CompatPty, WhileTheNoticeStandsSignalsKeepTheirMeaning) {
    const struct {
        const char* name;
        const char* keys;
        int sig;
        int want_signal;
    } table[] = {
        {"Ctrl-C", "\x03", 0, SIGINT},
        {"Ctrl-\\", "\x1c", 0, SIGQUIT},
        {"SIGTERM", nullptr, SIGTERM, SIGTERM},
    };
    for (const auto& c : table) {
        pty::options opt;
        opt.cols = 60;
        opt.rows = 20;
        pty::session s({probe, "keys"}, opt);
        ASSERT_TRUE(s.wait_until([&] { return notice_up(s); }, patience_ms)) << c.name << "\n" << s.describe();
        if (c.keys)
            s.send(c.keys);
        else
            s.signal(c.sig);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << c.name << "\n" << s.describe();
        EXPECT_EQ(s.term_signal(), c.want_signal) << c.name;
        expect_restored(s, c.name);
    }
}

// On a tiny terminal the notice still says, on the screen, the size needed
// and how to leave.
TEST(CompatPty, OnATinyTerminalTheNoticeShowsTheSizeNeededAndCtrlC) {
    for (const auto& [cols, rows] : {std::pair{10, 5}, std::pair{6, 2}, std::pair{12, 1}, std::pair{20, 3}}) {
        const std::string size = std::to_string(cols) + "x" + std::to_string(rows);
        pty::options opt;
        opt.cols = cols;
        opt.rows = rows;
        pty::session s({probe, "keys"}, opt);
        const auto says_it = [&] {
            std::string text;  // the rows joined as the words run on
            for (int row = 1; row <= rows; ++row) {
                std::string line = s.row_text(row);
                line.erase(line.find_last_not_of(' ') + 1);
                text += (text.empty() ? "" : " ") + line;
            }
            const std::size_t needed = text.find("80");
            return needed != std::string::npos && text.find("25", needed) != std::string::npos && contains(text, "Ctrl-C");
        };
        EXPECT_TRUE(s.wait_until(says_it, patience_ms)) << size << "\n" << s.describe();
        s.send("\x03");
        ASSERT_TRUE(s.wait_exit(patience_ms)) << size;
        expect_restored(s, size.c_str());
    }
}

TEST(CompatPty, TheTourBehindTheNoticeGetsNoName) {
    pty::options opt;
    opt.rows = 24;
    pty::session s({zotdemo}, opt);
    ASSERT_TRUE(s.wait_until([&] { return notice_up(s); }, patience_ms)) << s.describe();
    s.send("Ada");
    s.wait_quiet(200, patience_ms);
    s.send("\r");
    s.wait_quiet(200, patience_ms);
    s.resize(80, 25);
    ASSERT_TRUE(s.wait_until([&] { return contains(s.row_text(7), "Please enter your name here"); }, patience_ms))
        << s.describe();
    EXPECT_TRUE(s.wait_quiet(100, patience_ms));
    EXPECT_EQ(cells(s, 8, 26, 30), std::string(30, ' ')) << "the name field is empty\n" << s.describe();
    s.send("Bo");
    EXPECT_TRUE(s.wait_until([&] { return cells(s, 8, 26, 3) == "Bo "; }, patience_ms)) << s.describe();
}

TEST(CompatPty, NoRequestToGrowWhereItCannotOrNeedNotHelp) {
    const struct {
        const char* name;
        int cols, rows;
        const char* term;
        const char* tmux;
    } table[] = {
        {"80x25", 80, 25, "xterm-256color", nullptr},
        {"tmux pane", 80, 24, "tmux-256color", "/tmp/nowhere,1,0"},
        {"screen window", 80, 24, "screen", nullptr},
        {"the Linux console", 80, 24, "linux", nullptr},
    };
    for (const auto& c : table) {
        pty::options opt;
        opt.cols = c.cols;
        opt.rows = c.rows;
        opt.env.emplace_back("TERM", c.term);
        if (c.tmux) opt.env.emplace_back("TMUX", c.tmux);
        pty::session s({probe, "keys"}, opt);
        if (c.rows < 25) {
            ASSERT_TRUE(s.wait_until([&] { return notice_up(s); }, patience_ms)) << c.name << "\n" << s.describe();
        } else {
            ASSERT_TRUE(ready(s)) << c.name;
        }
        EXPECT_FALSE(has_resize(s.output())) << c.name;
    }
}

TEST(CompatPty, TerminalsThatCannotPlaceTheCursorAreRefusedInOneLine) {
    for (const char* term : {"dumb", "unknown", ""}) {
        const std::string label = std::string("TERM ") + (*term ? term : "unset");
        pty::options opt;
        opt.env.emplace_back("TERM", term);
        pty::session s({probe, "keys"}, opt);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << label << "\n" << s.describe();
        EXPECT_EQ(s.exit_code(), 2) << label;
        EXPECT_EQ(s.output(), "") << label << ": nothing on the terminal";
        const std::string& err = s.stderr_text();
        EXPECT_EQ(err.find('\n'), err.size() - 1) << label << ": one line: " << err;
        EXPECT_NE(err.find("cursor"), std::string::npos) << label << ": " << err;
        EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label;
    }
}

// A program that asks (start_console) gets the same line back instead, and
// carries on without the console: nothing of the console on the terminal,
// the modes untouched. Where the terminal is fine it starts as ever.
TEST(CompatPty, StartConsoleReturnsTheRefusalForTheProgramToHandle) {
    for (const char* term : {"dumb", "unknown", ""}) {
        const std::string label = std::string("TERM ") + (*term ? term : "unset");
        pty::options opt;
        opt.env.emplace_back("TERM", term);
        pty::session s({probe, "start"}, opt);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << label << "\n" << s.describe();
        EXPECT_EQ(s.exit_code(), 0) << label;
        EXPECT_EQ(s.stderr_text(), "") << label;
        const std::string& out = s.output();
        EXPECT_EQ(out.rfind("carried on: pty_probe: ", 0), 0u) << label << ": " << out;
        EXPECT_NE(out.find("cursor"), std::string::npos) << label << ": " << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << label << ": the console wrote to the terminal";
        EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label;
    }
    pty::session s({probe, "start"});
    EXPECT_TRUE(ready(s)) << s.describe();
}

// A stand-in for the tmux command in a directory of its own, for PATH: it
// prints what a tmux asked for its client's terminal features would, or
// hangs.
class fake_tmux {
public:
    explicit fake_tmux(const std::string& script) {
        char tmpl[] = "/tmp/zot-fake-tmux-XXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "";
        std::ofstream(dir_ + "/tmux") << "#!/bin/sh\n" << script << "\n";
        chmod((dir_ + "/tmux").c_str(), 0755);
    }
    ~fake_tmux() {
        for (const char* name : {"tmux.asked", "tmux.fd7", "probe", "tmux"}) unlink((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }
    fake_tmux(const fake_tmux&) = delete;
    fake_tmux& operator=(const fake_tmux&) = delete;
    std::string path() const { return dir_ + ":/usr/bin:/bin"; }
    const std::string& dir() const { return dir_; }
    // Whether the script has left a file of that name beside itself.
    bool left(const std::string& name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }

private:
    std::string dir_;
};

TEST(CompatPty, ColoursInsideScreenAndTmux) {
    const std::string rgb_features =
        "[ \"$*\" = 'display-message -p #{client_termfeatures} #{client_created}' ] && "
        "echo 256,bpaste,clipboard,RGB,title $(date +%s)";
    // A client that has just attached: tmux hears from its terminal between
    // the first question and the second.
    const std::string learns_late =
        "if [ -e \"$0.asked\" ]; then echo RGB,title $(date +%s); else touch \"$0.asked\"; echo title $(date +%s); fi";
    // One attached long ago that has no RGB: asked once.
    const std::string long_attached =
        "if [ -e \"$0.asked\" ]; then echo RGB,title 1; else touch \"$0.asked\"; echo title 1; fi";
    const struct {
        const char* name;
        const char* term;
        const char* tmux;
        const char* sty;
        const char* fake;  // the tmux command's script, or null for none on PATH
        bool rgb;
    } table[] = {
        {"a plain terminal", "xterm-256color", nullptr, nullptr, nullptr, true},
        {"GNU screen", "screen", nullptr, nullptr, nullptr, false},
        {"GNU screen, its own TERM", "screen.xterm-256color", nullptr, "123.pts-1.host", nullptr, false},
        {"tmux that knows RGB", "screen", "/tmp/x,1,0", nullptr, rgb_features.c_str(), true},
        {"tmux that does not", "tmux-256color", "/tmp/x,1,0", nullptr, "echo 256,bpaste,title", false},
        {"tmux that learns RGB after the client attached", "tmux-256color", "/tmp/x,1,0", nullptr,
         learns_late.c_str(), true},
        {"tmux whose client attached long ago", "tmux-256color", "/tmp/x,1,0", nullptr, long_attached.c_str(),
         false},
        {"tmux that cannot be asked", "tmux-256color", "/tmp/x,1,0", nullptr, nullptr, false},
        {"tmux that hangs", "tmux-256color", "/tmp/x,1,0", nullptr, "exec sleep 30", false},
        {"screen inside tmux", "screen", "/tmp/x,1,0", "123.pts-1.host", rgb_features.c_str(), false},
    };
    for (const auto& c : table) {
        const fake_tmux fake(c.fake ? c.fake : "exit 1");
        pty::options opt;
        opt.env = {{"COLORTERM", "truecolor"}, {"TERM", c.term}, {"TMUX", c.tmux ? c.tmux : ""},
                   {"STY", c.sty ? c.sty : ""}, {"PATH", c.fake ? fake.path() : "/nonexistent"}};
        const auto start = std::chrono::steady_clock::now();
        pty::session s({probe, "keys"}, opt);
        ASSERT_TRUE(ready(s)) << c.name;
        // A tmux that hangs holds the start for half a second, not for ever.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.name;
        const pty::colour want = c.rgb ? pty::colour{pty::colour::rgb, -1, 0xAAAAAA} : pty::colour{pty::colour::indexed, 7, 0};
        EXPECT_EQ(s.fg(1, 1), want) << c.name << ": " << pty::to_string(s.fg(1, 1));
    }
}

// The environment of a program inside a tmux that knows RGB, with the fake
// tmux first on PATH.
pty::options inside_tmux(const fake_tmux& fake) {
    pty::options opt;
    opt.env = {{"COLORTERM", "truecolor"}, {"TERM", "tmux-256color"}, {"TMUX", "/tmp/x,1,0"}, {"PATH", fake.path()}};
    return opt;
}

const pty::colour grey_rgb{pty::colour::rgb, -1, 0xAAAAAA};
const pty::colour grey_ansi{pty::colour::indexed, 7, 0};

// tmux gets /dev/null, the pipe for its answer and nothing else of the
// program's: here descriptor 7, open and not marked close-on-exec.
TEST(CompatPty, TmuxGetsNoDescriptorButItsPipe) {
    const fake_tmux fake("touch \"$0.asked\"; { true >&7; } 2>/dev/null && touch \"$0.fd7\"; "
                         "echo RGB,title $(date +%s)");
    pty::session s({probe, "keys-fd7"}, inside_tmux(fake));
    ASSERT_TRUE(ready(s));
    EXPECT_TRUE(fake.left("tmux.asked")) << "tmux was not asked";
    EXPECT_FALSE(fake.left("tmux.fd7")) << "the program's descriptor 7 reached tmux";
    EXPECT_EQ(s.fg(1, 1), grey_rgb) << "the answer came through: " << pty::to_string(s.fg(1, 1));
}

// Whether a set-ID copy of a program in dir takes effect when the test
// starts it: as root, where the file system and the process allow it.
bool set_id_takes_effect(const std::string& dir) {
    struct statvfs fs {};
    if (geteuid() != 0 || statvfs(dir.c_str(), &fs) != 0 || (fs.f_flag & ST_NOSUID)) return false;
#ifdef PR_GET_NO_NEW_PRIVS
    if (prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) != 0) return false;
#endif
    return true;
}

// Whether the loader can start program as uid: a set-user-ID program gets
// no library path, and its libraries are opened as its owner, so a shared
// build in a folder closed to others (root's home) cannot start as nobody.
// The loader's own failure is status 127; the program itself, with no
// terminal, stops otherwise.
bool loads_as(const std::string& program, uid_t uid) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        if (setuid(uid) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), "keys", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

// A set-user-ID or set-group-ID program runs no tmux from the user's PATH,
// whatever it says its terminal takes: here copies of the probe that run as
// nobody, or in the group nogroup with root's own user.
TEST(CompatPty, AnElevatedProgramRunsNoTmux) {
    const struct {
        const char* name;
        bool set_user;  // else set-group-ID
    } table[] = {{"set-user-ID nobody", true}, {"set-group-ID nogroup", false}};
    int ran = 0;
    for (const auto& c : table) {
        const fake_tmux fake("touch \"$0.asked\"; echo RGB,title $(date +%s)");
        const passwd* nobody = getpwnam("nobody");
        const group* nogroup = getgrnam("nogroup");
        if (!set_id_takes_effect(fake.dir()) || !nobody || !nogroup) continue;
        const std::string copy = fake.dir() + "/probe";
        std::filesystem::copy_file(probe, copy);
        if (c.set_user && !loads_as(copy, nobody->pw_uid)) continue;  // shared, and out of nobody's reach
        ASSERT_EQ(chown(copy.c_str(), c.set_user ? nobody->pw_uid : static_cast<uid_t>(-1),
                        c.set_user ? static_cast<gid_t>(-1) : nogroup->gr_gid),
                  0)
            << c.name;
        ASSERT_EQ(chmod(copy.c_str(), c.set_user ? 04755 : 02755), 0) << c.name;
        ASSERT_EQ(chmod(fake.dir().c_str(), 0777), 0);  // nobody's tmux could leave its mark there
        pty::session s({copy, "keys"}, inside_tmux(fake));
        ASSERT_TRUE(ready(s)) << c.name << ": " << s.stderr_text();
        EXPECT_FALSE(fake.left("tmux.asked")) << c.name << ": a program running as another user ran the user's tmux";
        EXPECT_EQ(s.fg(1, 1), grey_ansi) << c.name << ": 16 colours, as where tmux cannot be asked: "
                                         << pty::to_string(s.fg(1, 1));
        ++ran;
    }
    if (ran == 0) GTEST_SKIP() << "needs root and a file system that honours set-user-ID";
}

// The real tmux between the program and libvterm, told by its configuration
// or by the terminal whether the terminal takes RGB: the program's colours
// come through tmux in 24-bit only where tmux knows they reach the terminal.
TEST(CompatPty, ThroughTheRealTmux) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    const struct {
        const char* name;
        bool configured;  // terminal-features gives RGB
        bool late;        // the terminal says it is xterm just after the program asked
        bool rgb;
    } table[] = {
        {"configured", true, false, true},
        {"not told", false, false, false},
        {"told by the terminal after the program started", false, true, true},
    };
    char dir_template[] = "/tmp/zot-tmux-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string socket = dir + "/socket", conf = dir + "/conf";
    for (const auto& c : table) {
        std::ofstream(conf) << "set -g status off\n"
                            << (c.configured ? "set -as terminal-features ',xterm-256color:RGB'\n" : "");
        pty::options opt;
        opt.env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"TMUX", ""}};
        {
            pty::session s({"/usr/bin/env", "tmux", "-S", socket, "-f", conf, "new-session", probe + " keys"}, opt);
            if (c.late) {
                // tmux asks the terminal for its name and version (XTVERSION)
                // as the client starts; libvterm does not answer, so the test
                // does, as xterm would, after the program has asked tmux.
                ASSERT_TRUE(s.wait_until([&] { return contains(s.output(), "\x1b[>q"); }, patience_ms)) << c.name;
                s.wait_quiet(50, patience_ms);
                s.send("\x1bP>|XTerm(379)\x1b\\");
            }
            ASSERT_TRUE(ready(s)) << c.name;
            const pty::colour want =
                c.rgb ? pty::colour{pty::colour::rgb, -1, 0xAAAAAA} : pty::colour{pty::colour::indexed, 7, 0};
            EXPECT_EQ(s.fg(1, 1), want) << c.name << ": " << pty::to_string(s.fg(1, 1));
            s.send("q");
            EXPECT_TRUE(s.wait_exit(patience_ms)) << s.describe();
        }
        EXPECT_EQ(std::system(("tmux -S " + socket + " kill-server >/dev/null 2>&1; true").c_str()), 0);
        unlink(socket.c_str());
        unlink(conf.c_str());
    }
    rmdir(dir.c_str());
}

// The real GNU screen between the program and libvterm, with COLORTERM
// passed through from outside: the colours come through, in the 16.
TEST(CompatPty, ThroughTheRealGnuScreen) {
    if (std::system("screen -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no screen";
    char dir_template[] = "/tmp/zot-screen-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    pty::options opt;
    opt.env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"TMUX", ""}, {"STY", ""}, {"SCREENDIR", dir}};
    {
        pty::session s({"/usr/bin/env", "screen", "-q", "-c", "/dev/null", probe, "pattern"}, opt);
        // Cell 20 of the probe's pattern (probe_pattern.h) is in attribute
        // 0x14: red on blue, 1 on 4 in ANSI's order.
        const int cell = 20;
        const pty::colour red{pty::colour::indexed, zot::pc::render::ansi_index(4), 0};
        const pty::colour blue{pty::colour::indexed, zot::pc::render::ansi_index(1), 0};
        EXPECT_TRUE(s.wait_until([&] { return s.fg(1, cell + 1) == red && s.bg(1, cell + 1) == blue; }, patience_ms))
            << "fg " << pty::to_string(s.fg(1, cell + 1)) << " bg " << pty::to_string(s.bg(1, cell + 1)) << "\n"
            << s.describe();
        s.send("q");
        EXPECT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    }
    EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace

// A resize that comes just after a picture, while the program is on its way
// into the wait for a key, is served at once: every one of many brings its
// repaint, or the notice, without a key to wake the program.
TEST(CompatPty, EveryResizeIsServedWithoutAKey) {
    pty::session s({probe, "keys"});
    ASSERT_TRUE(ready(s));
    for (int i = 0; i < 2000; ++i) {
        const bool small = i % 2 == 0;
        const std::size_t before = s.output().size();
        s.resize(small ? 60 : 80, small ? 20 : 25);
        const auto served = [&] {
            return s.output().size() > before && (small ? notice_up(s) : s.picture_row(1).rfind("ready", 0) == 0);
        };
        ASSERT_TRUE(s.wait_until(served, patience_ms)) << "resize " << i << " not served\n" << s.describe();
    }
}
