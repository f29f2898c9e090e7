// Runs a program on a new 80x25 pseudo-terminal (TERM=xterm-256color, no
// COLORTERM) and plays the user: it reads everything the program writes, so
// the program never stalls on a full terminal, and each time the program
// writes a byte to the ready pipe it answers, after the next of the given
// delays, with a key (a blank).
//
//   pty_drive DELAY_MS... -- PROGRAM ARG...
//
// The program gets the ready pipe's descriptor as its last argument. Prints
// the bytes the terminal received and returns the program's exit status.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

constexpr long long give_up_ms = 180'000;

}  // namespace

int main(int argc, char** argv) {
    std::vector<long long> delays;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) delays.push_back(std::atoll(argv[i]));
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: pty_drive DELAY_MS... -- PROGRAM ARG...\n");
        return 2;
    }
    int ready[2];
    if (pipe(ready) != 0) return 1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return 1;
    if (pid == 0) {
        close(ready[0]);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("COLORTERM");
        std::vector<std::string> args(argv + i + 1, argv + argc);
        args.push_back(std::to_string(ready[1]));
        std::vector<char*> cargs;
        for (std::string& a : args) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        execv(cargs[0], cargs.data());
        _exit(127);
    }
    close(ready[1]);
    long long received = 0;
    std::size_t next_delay = 0;
    long long send_at = -1;
    const long long start = now_ms();
    bool master_open = true, ready_open = true;
    int status = 0;
    for (;;) {
        const long long now = now_ms();
        if (send_at >= 0 && now >= send_at) {
            if (write(master, " ", 1) != 1) break;
            send_at = -1;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (now - start > give_up_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::fprintf(stderr, "pty_drive: gave up after %lld ms\n", give_up_ms);
            return 1;
        }
        pollfd p[2] = {{master_open ? master : -1, POLLIN, 0}, {ready_open ? ready[0] : -1, POLLIN, 0}};
        const int timeout = send_at >= 0 ? static_cast<int>(std::max(0LL, send_at - now)) : 100;
        if (poll(p, 2, std::min(timeout, 100)) < 0 && errno != EINTR) break;
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[65536];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                received += n;
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                master_open = false;  // the program's side is closed
        }
        if (p[1].revents & (POLLIN | POLLHUP)) {
            char byte;
            const ssize_t n = read(ready[0], &byte, 1);
            if (n == 1 && next_delay < delays.size())
                send_at = now_ms() + delays[next_delay++];
            else if (n == 0)
                ready_open = false;
        }
    }
    // What is still on its way.
    char buf[65536];
    for (ssize_t n; master_open && (n = read(master, buf, sizeof buf)) > 0;) received += n;
    std::printf("pty_bytes %lld\n", received);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
