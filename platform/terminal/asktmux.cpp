// The tmux question, asked without handing the helper any privilege or
// descriptor of the program's.
#include "terminal/asktmux.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__) && defined(__GLIBC__)
#include <sys/auxv.h>
#endif

#include "terminal/ttyio.h"

// POSIX has the program declare it; the C library declares it only as an extension.
extern char** environ;

namespace zot::pc::asktmux {

namespace {

// Descriptors from 3 on are closed in the child: at once where the C library
// can (glibc 2.34), else each one open without FD_CLOEXEC by name.
void close_the_rest(posix_spawn_file_actions_t& fa) {
#if defined(__GLIBC__) && defined(_GNU_SOURCE) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
#else
    // The highest descriptor looked at: a program of this kind holds a few.
    constexpr long fallback_fd_limit = 65536;
    long top = sysconf(_SC_OPEN_MAX);
    if (top < 0 || top > fallback_fd_limit) top = fallback_fd_limit;
    for (int fd = 3; fd < top; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) posix_spawn_file_actions_addclose(&fa, fd);
    }
#endif
}

// Reads what fd gives until it ends, 4 KB have come or the monotonic time
// deadline has passed.
std::string read_by(int fd, long long deadline) {
    std::string out;
    for (long long left; out.size() < 4096 && (left = deadline - ttyio::now_ns()) > 0;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left / 1'000'000 + 1)) <= 0) break;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

bool elevated() {
    if (getuid() != geteuid() || getgid() != getegid()) return true;
#if defined(__linux__) && defined(__GLIBC__)
    return getauxval(AT_SECURE) != 0;  // also file capabilities, and a change of ids since
#else
    return false;
#endif
}

std::string features(std::string_view format, int wait_ms) {
    if (elevated()) return {};
    int fds[2];
    if (!ttyio::pipe_cloexec(fds)) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    close_the_rest(fa);
    std::string cmd = "tmux", verb = "display-message", flag = "-p", question(format);
    char* argv[] = {cmd.data(), verb.data(), flag.data(), question.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, cmd.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string out;
    if (rc == 0) out = read_by(fds[0], ttyio::now_ns() + wait_ms * 1'000'000LL);
    close(fds[0]);
    if (rc == 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return out;
}

}  // namespace zot::pc::asktmux
