// Pseudo-terminals and the programs started on them.
#include "pty_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace ptys {

bool open_terminal(terminal& t, int rows, int cols, bool nonblocking_master) {
    t.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) {
        close_terminal(t);
        return false;
    }
    t.slave_path = ptsname(t.master);
    t.slave = open(t.slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.slave < 0) {
        close_terminal(t);
        return false;
    }
    if (nonblocking_master) fcntl(t.master, F_SETFL, fcntl(t.master, F_GETFL) | O_NONBLOCK);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(t.master, TIOCSWINSZ, &ws);
    return true;
}

void close_terminal(terminal& t) {
    if (t.master >= 0) close(t.master);
    if (t.slave >= 0) close(t.slave);
    t.master = t.slave = -1;
}

namespace {

// Runs the program: by its path, or looked for on PATH.
void exec_program(char* const* argv, char* const* envp, bool search_path) {
    if (search_path)
        execvpe(argv[0], argv, envp);
    else
        execve(argv[0], argv, envp);
}

// A shell's part in job control, in the child that leads the session: the
// program runs as its job, in a process group of its own in the
// foreground, so that a stop signal stops it (a stop coming to a group
// that leads its session, with no parent in it, is thrown away). This
// process ends as the program did.
[[noreturn]] void run_as_job(char* const* argv, char* const* envp, bool search_path) {
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        sigset_t ttou, before;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, &before);
        tcsetpgrp(0, getpid());
        sigprocmask(SIG_SETMASK, &before, nullptr);
        exec_program(argv, envp, search_path);
        _exit(127);
    }
    if (job < 0) _exit(126);
    setpgid(job, job);
    int status = 0;
    while (waitpid(job, &status, 0) != job || !(WIFEXITED(status) || WIFSIGNALED(status))) {
        if (errno == ECHILD) _exit(126);
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    signal(WTERMSIG(status), SIG_DFL);
    kill(getpid(), WTERMSIG(status));
    _exit(126);
}

// In the child after fork: only async-signal-safe calls until the exec.
[[noreturn]] void exec_child(const char* slave_path, const start& how, const int* ignored, std::size_t n_ignored,
                             const int* keep, std::size_t n_keep, char* const* argv, char* const* envp) {
    setsid();
    const int tty = open(slave_path, O_RDWR | (how.nonblocking ? O_NONBLOCK : 0));  // a session leader's first terminal
    if (tty < 0) _exit(126);
    ioctl(tty, TIOCSCTTY, 0);
    dup2(tty, 0);
    dup2(how.out_fd >= 0 ? how.out_fd : tty, 1);
    dup2(how.err_fd >= 0 ? how.err_fd : tty, 2);
    // A fresh program: default dispositions, nothing blocked, no inherited descriptors.
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    for (std::size_t i = 0; i < n_ignored; ++i) signal(ignored[i], SIG_IGN);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int fd = 3; fd < 1024; ++fd) {
        bool kept = false;
        for (std::size_t i = 0; i < n_keep; ++i) kept = kept || keep[i] == fd;
        if (!kept) close(fd);
    }
    if (how.job_control) run_as_job(argv, envp, how.search_path);
    exec_program(argv, envp, how.search_path);
    _exit(127);
}

}  // namespace

pid_t spawn(const terminal& t, const std::vector<std::string>& argv, const start& how) {
    // Everything the child needs is built before fork: after it only
    // async-signal-safe calls are allowed.
    std::vector<std::string> env = how.env;
    std::vector<char*> envp;
    if (env.empty()) {
        for (char** e = environ; *e; ++e) envp.push_back(*e);
    } else {
        for (auto& e : env) envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    const std::vector<int> ignored = how.ignored_signals;
    const std::vector<int> keep = how.keep_fds;
    const pid_t pid = fork();
    if (pid == 0)
        exec_child(t.slave_path.c_str(), how, ignored.data(), ignored.size(), keep.data(), keep.size(), argp.data(),
                   envp.data());
    return pid;
}

}  // namespace ptys
