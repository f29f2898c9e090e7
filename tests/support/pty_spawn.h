// The one way tests, benchmarks and the emulator runs make a pseudo-terminal
// and start a program on it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ptys {

// A new pseudo-terminal: its master side, its slave side (opened without
// becoming anyone's controlling terminal, so that its modes and its line
// outlive the program) and the slave's path.
struct terminal {
    int master = -1;
    int slave = -1;
    std::string slave_path;
};

// Opens one of rows x cols, both sides close-on-exec, the master
// non-blocking where asked. False (and nothing left open) when it cannot.
bool open_terminal(terminal& t, int rows, int cols, bool nonblocking_master = false);
// Closes whatever of it is open.
void close_terminal(terminal& t);

// How the program starts on the terminal.
struct start {
    // Its environment, NAME=value each; empty: the caller's own.
    std::vector<std::string> env;
    // Where its stdout and stderr go instead of the terminal (-1: there).
    int out_fd = -1;
    int err_fd = -1;
    // Signals it starts with ignored; every other has its default action.
    std::vector<int> ignored_signals;
    // Whether it opens its terminal O_NONBLOCK.
    bool nonblocking = false;
    // Whether it runs as a shell's job: in a process group of its own under
    // a parent in its session, so that a stop signal stops it.
    bool job_control = false;
    // Whether argv[0] is looked for on PATH (otherwise it is a path).
    bool search_path = false;
    // Descriptors beyond 2 it keeps (a pipe it reports on, say); every
    // other is closed.
    std::vector<int> keep_fds;
};

// Starts argv on the terminal's slave side as a session leader with the
// terminal as its controlling terminal, so that resizes, hang-ups and job
// control reach it as from a terminal window; core dumps off, no inherited
// descriptors. Returns its pid, or -1 where fork fails; a failed exec shows
// as status 127.
pid_t spawn(const terminal& t, const std::vector<std::string>& argv, const start& how = {});

}  // namespace ptys
