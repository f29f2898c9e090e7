// The picker example on a real terminal: the choice it prints on leaving
// must land on the user's screen after the menu's screen is gone, not on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pty_harness.h"

namespace {

constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal

// Starts picker with three items, waits for its menu, sends keys and waits
// for it to end; returns the session for the test to look at.
struct picker_run {
    pty::session s{{PICKER_PATH, "red", "green", "blue"}};
    bool menu_up = s.wait_until([this] { return s.row_text(13).find("green") != std::string::npos; }, patience_ms);
};

TEST(picker_pty, enter_prints_the_highlighted_item_on_the_users_screen) {
    picker_run p;
    ASSERT_TRUE(p.menu_up) << p.s.describe();
    p.s.send("\x1b[B\r");  // Down, Enter
    ASSERT_TRUE(p.s.wait_exit(patience_ms)) << p.s.describe();
    EXPECT_EQ(p.s.exit_code(), 0);
    EXPECT_FALSE(p.s.alt_screen());
    EXPECT_TRUE(p.s.row_text(1).starts_with("green ")) << p.s.describe();
}

TEST(picker_pty, esc_prints_nothing_and_ends_with_status_1) {
    picker_run p;
    ASSERT_TRUE(p.menu_up) << p.s.describe();
    p.s.send("\x1b");
    ASSERT_TRUE(p.s.wait_exit(patience_ms)) << p.s.describe();
    EXPECT_EQ(p.s.exit_code(), 1);
    EXPECT_EQ(p.s.row_text(1), std::string(80, ' ')) << p.s.describe();
}

// A file of the test's own for the program's standard output, gone after.
struct output_file {
    std::string path;
    output_file() {
        char tmpl[] = "/tmp/zot-picker-out-XXXXXX";
        const int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path = tmpl;
    }
    ~output_file() { std::remove(path.c_str()); }
    std::string text() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// As in colour=$(picker ...): standard output is not the terminal, yet the
// menu is drawn there, and only the choice goes to standard output.
TEST(picker_pty, draws_on_the_terminal_while_standard_output_goes_elsewhere) {
    output_file out;
    pty::options opt;
    opt.stdout_path = out.path;
    pty::session s({PICKER_PATH, "red", "green", "José"}, opt);
    ASSERT_TRUE(s.wait_until([&] { return s.row_text(14).find("José") != std::string::npos; }, patience_ms))
        << s.describe();
    s.send("\x1b[A\r");  // Up to the last, Enter
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 0) << s.stderr_text();
    EXPECT_EQ(out.text(), "José\n");
    EXPECT_FALSE(s.alt_screen());
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "");
}

// Without a terminal it can use, picker says why in one line and ends with
// status 2, and the terminal is as it was.
TEST(picker_pty, a_terminal_that_cannot_place_the_cursor_is_status_2_in_one_line) {
    output_file out;
    pty::options opt;
    opt.stdout_path = out.path;
    opt.env.emplace_back("TERM", "dumb");
    pty::session s({PICKER_PATH, "red", "green"}, opt);
    ASSERT_TRUE(s.wait_exit(patience_ms)) << s.describe();
    EXPECT_EQ(s.exit_code(), 2);
    const std::string& err = s.stderr_text();
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(err.rfind("picker: ", 0), 0u) << err;
    EXPECT_EQ(s.output(), "");
    EXPECT_EQ(out.text(), "");
}

// Without a terminal of its own at all (no controlling terminal: a job
// started with setsid, cron), picker says so in one line and ends with
// status 2 rather than draw anywhere.
TEST(picker_pty, without_a_terminal_of_its_own_it_says_so_in_one_line) {
    output_file out, err;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setsid();  // a new session has no controlling terminal
        const int null = open("/dev/null", O_RDONLY);
        const int o = open(out.path.c_str(), O_WRONLY | O_TRUNC);
        const int e = open(err.path.c_str(), O_WRONLY | O_TRUNC);
        if (null < 0 || o < 0 || e < 0) _exit(126);
        dup2(null, 0);
        dup2(o, 1);
        dup2(e, 2);
        execl(PICKER_PATH, PICKER_PATH, "red", "green", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(err.text(), "picker: no terminal to draw on (/dev/tty)\n");
    EXPECT_EQ(out.text(), "");
}

}  // namespace
