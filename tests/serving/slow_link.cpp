// A slow network link for ssh: carries a TCP connection's bytes both ways,
// each one DELAY_MS after it arrived, as a link with twice that round trip
// does. ssh runs it as its ProxyCommand:
//
//   ssh -o ProxyCommand='slow_link 150 %h %p' ...
//
// Standard input goes to the server, the server's bytes to standard output.
// An end on either side is passed on once the bytes before it have gone: the
// end of standard input as a half close (shutdown), the server's as the end
// of this program.
#include <errno.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

using clock_type = std::chrono::steady_clock;

// Bytes on their way one direction, each piece with the moment it may go.
struct direction {
    int from = -1;
    int to = -1;
    struct piece {
        clock_type::time_point due;
        std::string bytes;
    };
    std::deque<piece> queue;
    bool ended = false;   // from has ended: pass the end on once queue is empty
    bool passed = false;  // the end has been passed on
};

// Connects to the server; -1 (with a message) when it cannot.
int connect_to(const char* host, const char* port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int e = getaddrinfo(host, port, &hints, &found); e != 0) {
        std::fprintf(stderr, "slow_link: %s: %s\n", host, gai_strerror(e));
        return -1;
    }
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0) std::perror("slow_link: connect");
    return fd;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads what has come, to go after the delay; notes the end.
void take(direction& d, std::chrono::milliseconds delay) {
    char buf[16384];
    const ssize_t n = read(d.from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        d.ended = true;
        return;
    }
    d.queue.push_back({clock_type::now() + delay, std::string(buf, static_cast<std::size_t>(n))});
}

// Sends what is due; false when the other side can no longer take it.
bool give(direction& d) {
    while (!d.queue.empty() && d.queue.front().due <= clock_type::now()) {
        if (!write_all(d.to, d.queue.front().bytes)) return false;
        d.queue.pop_front();
    }
    return true;
}

// How long poll may sleep: until the first piece of either side is due.
int wait_ms(const direction& a, const direction& b) {
    int ms = -1;
    for (const direction* d : {&a, &b}) {
        if (d->queue.empty()) continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(d->queue.front().due - clock_type::now());
        const int m = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        if (ms < 0 || m < ms) ms = m;
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::atoi(argv[1]) < 0) {
        std::fprintf(stderr, "usage: slow_link DELAY_MS HOST PORT\n");
        return 2;
    }
    const std::chrono::milliseconds delay(std::atoi(argv[1]));
    // A side that has gone shows as a failed write, not as a signal.
    signal(SIGPIPE, SIG_IGN);
    const int server = connect_to(argv[2], argv[3]);
    if (server < 0) return 1;
    direction up;
    up.from = 0;
    up.to = server;
    direction down;
    down.from = server;
    down.to = 1;
    for (;;) {
        if (!give(up) || !give(down)) return 0;
        if (up.ended && up.queue.empty() && !up.passed) {
            shutdown(server, SHUT_WR);
            up.passed = true;
        }
        // The server's end, once carried, ends the link: ssh has all it will get.
        if (down.ended && down.queue.empty()) return 0;
        // A side that has ended is left out (a negative descriptor), or its
        // hang-up would wake poll at once, again and again.
        pollfd fds[2] = {{up.ended ? -1 : 0, POLLIN, 0}, {down.ended ? -1 : server, POLLIN, 0}};
        if (poll(fds, 2, wait_ms(up, down)) < 0 && errno != EINTR) return 1;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) take(up, delay);
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) take(down, delay);
    }
}
