// Pictures paced by the terminal's own answers. A terminal answers a status
// request (CSI 5 n) with CSI 0 n only once it has taken everything sent
// before it, so a request after each picture says, when its answer comes,
// that the picture has reached the screen. Nothing else can say so on a
// pseudo-terminal: its driver counts no queued bytes (TIOCOUTQ is 0) and
// takes about 18 KB before it stops taking more (POLLOUT), however far
// behind its reader (the emulator, or sshd on a slow network) has fallen.
//
// Pure bookkeeping, no descriptor: the console sends the requests and counts
// the answers its decoder finds.
#pragma once

#include <array>
#include <string_view>

namespace platform::flow {

// Sent after a picture where the terminal answers.
inline constexpr std::string_view request = "\x1b[5n";
// The terminal's answer: everything sent before the request has been taken.
inline constexpr std::string_view answer = "\x1b[0n";

// Pictures that may be on their way, not yet known to be taken: the one the
// terminal is taking and one behind it. One more waits for an answer, so
// what queues behind the picture being taken is never more than a picture.
inline constexpr int most_in_flight = 2;

// An answer this late is given up: the requests in flight are forgotten and
// the next picture goes. Where none has come by the next time either, the
// terminal has stopped answering, and pictures go from then on as to one
// that never answered. Two pictures of the storm take about a second at
// 9,600 baud; where they take longer, a picture more is queued each time.
inline constexpr long long answer_timeout_ns = 2'000'000'000LL;

struct state {
    bool on = false;                 // the terminal answers: pictures wait for it
    bool heard = false;              // an answer has come since start or the last timeout
    bool probe_late = false;         // the probe's answer had not come by its end; it may still
    long long sent = 0;              // requests sent
    long long answered = 0;          // of those, answered (never more than sent)
    std::array<long long, most_in_flight> sent_ns{};  // when those in flight went
};

// Before the start-up probe's status request: nothing heard, not paced.
inline void start(state& s) { s = state{}; }

// After the probe: pictures are paced where the terminal answered it, and
// from its answer on where that comes later.
inline void decide(state& s) {
    s.on = s.heard;
    s.probe_late = !s.heard;
}

// Requests sent and not answered.
inline int in_flight(const state& s) { return static_cast<int>(s.sent - s.answered); }

// n answers have come. One to a request forgotten (see forget), or to the
// probe's, is heard but counts for no picture; the probe's, late, starts
// the pacing.
void answered(state& s, int n);

// Whether another picture may go at now_ns. Where the oldest answer is
// overdue, it is given up (answer_timeout_ns).
bool may_send(state& s, long long now_ns);

// A picture and its request have gone at now_ns.
void sent(state& s, long long now_ns);

// The answers no longer say when pictures are taken: pictures go from now
// on as to a terminal that never answered.
inline void stop(state& s) {
    s.on = false;
    s.probe_late = false;
    s.answered = s.sent;
}

// Requests whose answers may never come: the terminal was given back (Ctrl-Z)
// and whatever it answered meanwhile went to another program.
inline void forget(state& s) { s.answered = s.sent; }

}  // namespace platform::flow
