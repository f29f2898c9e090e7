// The tour served over ssh: real ssh clients, each on a pseudo-terminal of
// its own with libvterm as the visitor's terminal, against the sshd that
// scripts/serve.sh starts for them (`bash scripts/serve.sh test`, which
// tells this program where it listens). Twelve visitors at once, half of them
// over a link that delays every byte 150 ms each way, each named, greeted in
// the PC's colours and shown out; requests for anything but the tour refused; the tour of a
// client that is killed, or whose link falls silent, ended.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pty_expect.h"
#include "pty_harness.h"

namespace {

constexpr int patience_ms = 60000;  // a bound for a busy machine, never a speed goal
const std::string slow_link = SLOW_LINK;
const std::string esc = "\x1b";

// Where the script's sshd listens, and as whom to log in.
struct server {
    std::string ssh, port, account, key, known_hosts, tour;
    int sessions = 0;
};

std::string from_env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The server the script named, or nullptr when this program was started some other way.
const server* the_server() {
    static const server s{from_env("ZOT_SERVE_SSH"),  from_env("ZOT_SERVE_PORT"),
                          from_env("ZOT_SERVE_ACCOUNT"), from_env("ZOT_SERVE_KEY"),
                          from_env("ZOT_SERVE_KNOWN_HOSTS"), from_env("ZOT_SERVE_TOUR"),
                          std::atoi(from_env("ZOT_SERVE_SESSIONS").c_str())};
    return s.ssh.empty() || s.port.empty() || s.tour.empty() ? nullptr : &s;
}

const char* const no_server = "needs the sshd of `bash scripts/serve.sh test`, which runs this program";

// Whether the sshd can give a visitor a terminal. Run by an ordinary user it
// cannot change a terminal's group, so it gives none unless the system makes
// them in the group tty already (devpts mounted with gid=5, as Linux
// distributions do; some containers do not), or the user is in that group.
bool sshd_gives_terminals() {
    if (geteuid() == 0) return true;
    const group* tty = getgrnam("tty");
    if (!tty) return true;  // then sshd leaves the group as it is
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    struct stat st {};
    const bool made_so = master >= 0 && stat(ptsname(master), &st) == 0 && st.st_gid == tty->gr_gid;
    if (master >= 0) close(master);
    gid_t groups[256];
    const int n = getgroups(static_cast<int>(std::size(groups)), groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == tty->gr_gid) return true;
    return made_so;
}
const char* const no_terminals =
    "this system makes pseudo-terminals outside the group tty (devpts without gid=5), and an sshd run by an "
    "ordinary user cannot put them there, so it gives visitors no terminal: run it as root, or where devpts "
    "has gid=5";

// The ssh command line of a visitor: no configuration of the user's, the
// server's host key known, never a prompt, LANG and COLORTERM sent (and one
// more variable that must not arrive); over the slow link where asked.
// Options go before the host, a command after it.
std::vector<std::string> ssh_command(const server& srv, bool slow, const std::vector<std::string>& options,
                                     const std::string& account, const std::vector<std::string>& command = {}) {
    std::vector<std::string> argv{srv.ssh, "-F", "/dev/null", "-p", srv.port, "-l", account,
                                  "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=yes",
                                  "-o", "UserKnownHostsFile=" + srv.known_hosts, "-o", "GlobalKnownHostsFile=/dev/null",
                                  "-o", "SendEnv=LANG COLORTERM ZOT_SNEAK"};
    if (!srv.key.empty()) argv.insert(argv.end(), {"-i", srv.key, "-o", "IdentitiesOnly=yes"});
    if (slow) argv.insert(argv.end(), {"-o", "ProxyCommand=" + slow_link + " 150 %h %p"});
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("127.0.0.1");
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

// A visitor's terminal: 80x25, xterm-256color, the user's prompt on it before.
pty::options visitor_terminal(bool colour) {
    pty::options opt;
    opt.user_screen = "$ ";
    opt.env = {{"LANG", "C.UTF-8"}, {"ZOT_SNEAK", "1"}};
    if (colour) opt.env.push_back({"COLORTERM", "truecolor"});
    return opt;
}

// The tours running now: the processes of the sshd's copy of the tour.
std::vector<pid_t> tours(const server& srv) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* e = readdir(proc)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        char exe[4096];
        const std::string link = "/proc/" + std::string(e->d_name) + "/exe";
        const ssize_t n = readlink(link.c_str(), exe, sizeof exe);
        if (n > 0 && std::string(exe, static_cast<std::size_t>(n)) == srv.tour) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// Waits until exactly count tours run (the list), or gives up (empty unless count is 0).
std::vector<pid_t> wait_for_tours(const server& srv, std::size_t count, int patience = patience_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience);
    for (;;) {
        std::vector<pid_t> now = tours(srv);
        if (now.size() == count || std::chrono::steady_clock::now() > until) return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A child of parent's with that name (as /proc/PID/stat gives it), or 0.
pid_t child_named(pid_t parent, const std::string& name) {
    pid_t found = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (const dirent* e = readdir(proc)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream f("/proc/" + std::string(e->d_name) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // "PID (NAME) STATE PPID ...": the name may hold anything, so the last ')' ends it.
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const int ppid = std::atoi(stat.c_str() + close + 4);
        if (ppid == parent && stat.substr(open + 1, close - open - 1) == name) found = pid;
    }
    closedir(proc);
    return found;
}

// A process's environment, one NAME=VALUE each.
std::set<std::string> environment_of(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::set<std::string> vars;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\0', at);
        vars.insert(all.substr(at, end - at));
        at = end == std::string::npos ? all.size() : end + 1;
    }
    return vars;
}

// Leaving from the menu: ESC, the closing message, ESC again; ssh ends with
// the tour's status 0, and the visitor's terminal is as it was, with nothing
// of the tour's questions left for the shell.
void leave_from_the_menu(pty::session& s, const std::string& label) {
    s.send(esc);
    ASSERT_TRUE(pty::comes_up(s, 13, 17, "Okay, we're all done for now.  Press any key: ", patience_ms)) << label;
    s.send(esc);
    ASSERT_TRUE(s.wait_exit(patience_ms)) << label << "\n" << s.describe();
    EXPECT_EQ(s.exit_code(), 0) << label << ": " << s.stderr_text();
    EXPECT_EQ(pty::mode_diff(s.modes_at_start(), s.modes_now()), "") << label;
    EXPECT_FALSE(s.alt_screen()) << label;
    EXPECT_EQ(s.row_text(1).substr(0, 2), "$ ") << label << "\n" << s.describe();
    pty::expect_nothing_asked_reaches_the_shell(s, "", 0, label, patience_ms);
}

// From the title screen to the menu: the name typed, its own greeting met.
void name_and_greeting(pty::session& s, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(pty::title_and_prompt_come_up(s, patience_ms)) << name;
    s.send(name);
    ASSERT_TRUE(pty::comes_up(s, 8, 26, name, patience_ms)) << name;
    s.send("\r");
    const std::string thanks = "Thanks, " + name + "!";
    ASSERT_TRUE(s.wait_until([&] { return pty::shows(s, thanks); }, patience_ms)) << thanks << "\n" << s.describe();
    ASSERT_TRUE(pty::comes_up(s, 8, 30, "[ Choose Your Poison ]", patience_ms)) << name;
    ASSERT_TRUE(pty::comes_up(s, 16, 28, "Showmenu() Demo", patience_ms)) << name;
}

// Where the visitors meet: each arrives at the menu (or fails on the way) and
// keeps its terminal read until all may leave.
struct meeting {
    std::mutex m;
    std::condition_variable changed;
    std::size_t arrived = 0;
    bool may_leave = false;

    void arrive() {
        std::lock_guard lock(m);
        ++arrived;
        changed.notify_all();
    }
    bool all_arrived(std::size_t count) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, std::chrono::milliseconds(3 * patience_ms), [&] { return arrived == count; });
    }
    void let_leave() {
        std::lock_guard lock(m);
        may_leave = true;
        changed.notify_all();
    }
    void wait_to_leave(pty::session& s) {
        for (;;) {
            s.pump(20);
            std::lock_guard lock(m);
            if (may_leave) return;
        }
    }
};

struct visitor {
    std::string name;
    bool slow;    // over the slow link
    bool colour;  // sends COLORTERM
};

// One visitor's whole tour, on a thread of its own.
void visit(const server& srv, const visitor& v, meeting& at_menu) {
    pty::session s(ssh_command(srv, v.slow, {}, srv.account), visitor_terminal(v.colour));
    struct arrival {
        meeting& m;
        bool done = false;
        ~arrival() {
            if (!done) m.arrive();
        }
    } arrived{at_menu};
    ASSERT_TRUE(s.started()) << v.name;
    ASSERT_NO_FATAL_FAILURE(name_and_greeting(s, v.name));
    // The PC's own yellow on blue in the shade, with COLORTERM sent or not:
    // the tour asks the terminal what it shows.
    const pty::colour yellow{pty::colour::rgb, -1, 0xFFFF55}, blue{pty::colour::rgb, -1, 0x0000AA};
    EXPECT_EQ(s.fg(4, 2), yellow) << v.name << ": " << pty::to_string(s.fg(4, 2));
    EXPECT_EQ(s.bg(4, 2), blue) << v.name << ": " << pty::to_string(s.bg(4, 2));
    arrived.done = true;
    at_menu.arrive();
    at_menu.wait_to_leave(s);
    leave_from_the_menu(s, v.name);
}

TEST(Serving, TwelveVisitorsAtOnceHalfOverASlowLink) {
    const server* srv = the_server();
    if (!srv) GTEST_SKIP() << no_server;
    if (!sshd_gives_terminals()) GTEST_SKIP() << no_terminals;
    ASSERT_EQ(srv->sessions, 12) << "the script's sshd has places for exactly these twelve";
    ASSERT_EQ(wait_for_tours(*srv, 0).size(), 0u) << "tours of an earlier run still going";
    const std::vector<visitor> visitors{
        {"Ada", false, false},     {"Alan", true, false},    {"Grace", false, true},   {"Edsger", true, true},
        {"Barbara", false, false}, {"Donald", true, false},  {"Frances", false, true}, {"Niklaus", true, true},
        {"Ken", false, false},     {"Dennis", true, false},  {"Margaret", false, true}, {"John", true, true}};
    meeting at_menu;
    std::vector<std::thread> threads;
    for (const visitor& v : visitors) threads.emplace_back(visit, std::cref(*srv), std::cref(v), std::ref(at_menu));
    EXPECT_TRUE(at_menu.all_arrived(visitors.size()));

    // Twelve tours, each with the terminal's variables alone.
    const std::vector<pid_t> running = tours(*srv);
    EXPECT_EQ(running.size(), visitors.size());
    std::size_t with_colour = 0;
    for (const pid_t pid : running) {
        std::set<std::string> env = environment_of(pid);
        EXPECT_EQ(env.erase("TERM=xterm-256color"), 1u) << pid;
        EXPECT_EQ(env.erase("LANG=C.UTF-8"), 1u) << pid;
        with_colour += env.erase("COLORTERM=truecolor");
        std::string more;
        for (const std::string& var : env) more += " " + var;
        EXPECT_EQ(more, "") << "tour " << pid << " has more in its environment";
    }
    EXPECT_EQ(with_colour, visitors.size() / 2);

    // A thirteenth is told that every place is taken, and gets no tour.
    {
        pty::session late(ssh_command(*srv, false, {}, srv->account), visitor_terminal(false));
        const std::string full = "All 12 places on the ZOT tour are taken";
        EXPECT_TRUE(late.wait_until([&] { return pty::shows(late, full) || pty::shows(late, "ZOT Screen"); },
                                    patience_ms));
        EXPECT_TRUE(late.wait_exit(pty::shows(late, full) ? patience_ms : 0)) << late.describe();
        EXPECT_EQ(late.exit_code(), 1) << late.describe() << late.stderr_text();
        EXPECT_TRUE(pty::shows(late, full)) << late.describe();
        EXPECT_EQ(tours(*srv).size(), visitors.size());
    }

    at_menu.let_leave();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wait_for_tours(*srv, 0).size(), 0u) << "tours left running after their visitors left";
}

// What a client may ask for besides the tour, and what it gets instead.
struct request {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> command;
    const char* account;       // nullptr: the tour's
    int status;                // ssh's exit status
    const char* shows;         // on the terminal or in ssh's messages
    const char* keys;          // sent once that shows
    bool terminal;             // whether the server gives it a terminal
};

TEST(Serving, NothingButTheTour) {
    const server* srv = the_server();
    if (!srv) GTEST_SKIP() << no_server;
    // Whatever runs the command would print 42 for it.
    const std::string command = "echo FORTY$((6*7)); cat /etc/passwd";
    const std::string forward = "127.0.0.1:" + srv->port;
    const std::vector<request> table{
        {"a command", {}, {command}, nullptr, 1, "needs a terminal", nullptr, false},
        {"a command on a terminal", {"-t"}, {command}, nullptr, 1, "Please enter your name here", "\x1b", true},
        {"the sftp subsystem", {"-s"}, {"sftp"}, nullptr, 255, "subsystem request failed", nullptr, false},
        {"a connection forwarded from the server", {"-W", forward}, {}, nullptr, 255, "prohibited", nullptr, false},
        {"a port forwarded to the client", {"-N", "-o", "ExitOnForwardFailure=yes", "-R", "0:" + forward}, {},
         nullptr, 255, "forwarding failed", nullptr, false},
        {"another account", {}, {"true"}, "root", 255, "Permission denied", nullptr, false},
    };
    const bool terminals = sshd_gives_terminals();
    for (const request& r : table) {
        if (r.terminal && !terminals) {
            std::printf("left out, %s: %s\n", r.what, no_terminals);
            continue;
        }
        pty::session s(ssh_command(*srv, false, r.options, r.account ? r.account : srv->account, r.command),
                       visitor_terminal(false));
        const auto seen = [&] {
            return pty::shows(s, r.shows) || s.output().find(r.shows) != std::string::npos ||
                   s.stderr_text().find(r.shows) != std::string::npos;
        };
        EXPECT_TRUE(s.wait_until(seen, patience_ms) || seen()) << r.what << "\n" << s.describe() << s.stderr_text();
        if (r.keys) s.send(r.keys);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << r.what << "\n" << s.describe();
        EXPECT_EQ(s.exit_code(), r.status) << r.what << "\n" << s.describe() << s.stderr_text();
        const std::string all = s.output() + s.stderr_text();
        EXPECT_EQ(all.find("FORTY42"), std::string::npos) << r.what << ": the command ran";
        EXPECT_EQ(all.find("root:x:0"), std::string::npos) << r.what << ": the command ran";
    }
    EXPECT_EQ(wait_for_tours(*srv, 0).size(), 0u);
}

// A visitor's client killed in the middle of the tour: its tour ends too.
TEST(Serving, AClientKilledEndsItsTour) {
    const server* srv = the_server();
    if (!srv) GTEST_SKIP() << no_server;
    if (!sshd_gives_terminals()) GTEST_SKIP() << no_terminals;
    for (const bool slow : {false, true}) {
        const std::string label = slow ? "over the slow link" : "direct";
        ASSERT_EQ(wait_for_tours(*srv, 0).size(), 0u) << label;
        pty::session s(ssh_command(*srv, slow, {}, srv->account), visitor_terminal(true));
        ASSERT_NO_FATAL_FAILURE(name_and_greeting(s, "Killed")) << label;
        const std::vector<pid_t> running = wait_for_tours(*srv, 1);
        ASSERT_EQ(running.size(), 1u) << label;
        s.signal(SIGKILL);
        ASSERT_TRUE(s.wait_exit(patience_ms)) << label;
        EXPECT_EQ(s.term_signal(), SIGKILL) << label;
        EXPECT_EQ(wait_for_tours(*srv, 0).size(), 0u) << label << ": tour " << running[0] << " still runs";
    }
}

// A link that falls silent without closing, as when the network goes: sshd's
// keep-alive questions go unanswered, it gives the client up, and the tour
// ends. The client cannot end it: its link is stopped, and it asks nothing.
TEST(Serving, AClientThatFallsSilentIsGivenUp) {
    const server* srv = the_server();
    if (!srv) GTEST_SKIP() << no_server;
    if (!sshd_gives_terminals()) GTEST_SKIP() << no_terminals;
    ASSERT_EQ(wait_for_tours(*srv, 0).size(), 0u);
    pty::session s(ssh_command(*srv, true, {}, srv->account), visitor_terminal(false));
    ASSERT_NO_FATAL_FAILURE(name_and_greeting(s, "Silent"));
    ASSERT_EQ(wait_for_tours(*srv, 1).size(), 1u);
    const pid_t link = child_named(s.pid(), "slow_link");
    ASSERT_GT(link, 0) << "no link under ssh " << s.pid();
    ASSERT_EQ(kill(link, SIGSTOP), 0);
    // sshd gives up once four keep-alive questions go unanswered: about
    // 150 s with OpenSSH 9.2, which asks every other 15 s interval.
    constexpr int given_up_ms = 300000;
    EXPECT_EQ(wait_for_tours(*srv, 0, given_up_ms).size(), 0u) << "the tour outlived its silent client";
    kill(link, SIGKILL);
    EXPECT_TRUE(s.wait_exit(patience_ms)) << "ssh, once its link has gone\n" << s.describe();
}

}  // namespace
