// Pictures paced by the terminal's own answers. A terminal answers a status
// request (CSI 5 n) with CSI 0 n only once it has taken everything sent
// before it, so a request after each picture says, when its answer comes,
// that the picture has reached the screen. Nothing else can say so on a
// pseudo-terminal: its driver counts no queued bytes (TIOCOUTQ is 0) and
// takes about 18 KB before it stops taking more (POLLOUT), however far
// behind its reader (the emulator, or sshd on a slow network) has fallen.
// A terminal that answers no status request but answered the start-up
// probe's cursor position requests (CSI 6 n, answered CSI row ; col R, as
// st does) is paced by those instead: their answers say the same.
//
// A picture goes once the line should have carried those before it, so that
// no more than a picture waits on the line: before the answers have shown
// the line's rate, once the last is answered; after, by that rate, not a
// round trip later.
//
// Pure bookkeeping, no descriptor: the console sends the requests and counts
// the answers its decoder finds, and hands in the time.
#pragma once

#include <array>
#include <string_view>

namespace zot::pc::flow {

// Sent after a picture where the terminal answers.
inline constexpr std::string_view request = "\x1b[5n";
// The terminal's answer: everything sent before the request has been taken.
inline constexpr std::string_view answer = "\x1b[0n";
// Sent instead to a terminal that answers only cursor position requests.
inline constexpr std::string_view report_request = "\x1b[6n";

// Pictures that may be on their way, not yet known to be taken: before the
// line's rate is judged, one; then another each time the line, at that rate,
// should have carried those before it (their answers still on their way
// back over a long round trip), up to this many.
inline constexpr int most_in_flight = 8;

// An answer this late is given up: the requests in flight are forgotten and
// the next picture goes. Where none has come by the next time either, the
// terminal has stopped answering, and pictures go from then on as to one
// that never answered. Two pictures of the storm take about a second at
// 9,600 baud; where they take longer, a picture more is queued each time.
inline constexpr long long answer_timeout_ns = 2'000'000'000LL;

struct state {
    bool on = false;                 // the terminal answers: pictures wait for it
    bool by_reports = false;         // and is asked report_request, not request
    bool reports_came = false;       // the probe's cursor position requests were answered
    bool heard_since_timeout = false;  // an answer has come since start or the last timeout
    bool probe_late = false;         // the probe's answer had not come by its end; it may still
    long long requests_sent = 0;     // requests sent
    long long requests_answered = 0;  // of those, answered (never more than sent)
    std::array<long long, most_in_flight> sent_ns{};  // when those in flight went
    std::array<long long, most_in_flight> bytes{};    // and the bytes of their pictures
    long long last_answer_ns = 0;    // when the last answer came
    long long probe_ns = 0;          // when the probe's status request went
    long long probe_bytes = 0;       // bytes written from opening to its end
    long long probe_answer_ns = 0;   // when its answer came; 0 before
    // The line's rate as the answers show it: bytes over the time the line
    // took for them, each sum halved at every answer so that it follows a
    // line that changes. Nothing judged while the time is 0.
    double rate_bytes = 0;
    double rate_ns = 0;
};

// The start-up probe's status request goes at now_ns, the last of bytes
// written since opening: nothing heard, not paced.
inline void start(state& s, long long now_ns, long long bytes) {
    s = state{};
    s.probe_ns = now_ns;
    s.probe_bytes = bytes;
}

// After the probe: pictures are paced where the terminal answered its status
// request, from that answer on where it comes later, and by cursor position
// requests where only those were answered (probe_reports).
void decide(state& s);

// The probe's cursor position requests have all been answered, within its
// wait or after it. Answers come in the order asked, and the status
// request went first: where its answer has not come by now, it never will.
void probe_reports(state& s);

// What to send after a picture: the request whose answer paces it.
inline std::string_view request_of(const state& s) { return s.by_reports ? report_request : request; }

// Requests sent and not answered.
inline int in_flight(const state& s) { return static_cast<int>(s.requests_sent - s.requests_answered); }

// n answers have come at now_ns. One to a request forgotten (see forget),
// or to the probe's, is heard but counts for no picture; the probe's, late,
// starts the pacing. Each answer to a picture tells the line's rate: its
// bytes over the time from when the line could start on them (their going
// and a round trip, or the answer before, whichever is later) to the answer.
// The round trip is judged short, never long (round_trip_ns), so the rate is
// judged low, never high, but for the line's own unevenness (carried_margin).
void take_answers(state& s, int n, long long now_ns);

// The round trip as judged: the probe's answer time, less the line's time,
// at its judged rate, for the bytes written up to the probe's request. The
// rate judged low makes that time long and the round trip short. 0 before
// the probe's answer and a rate are known.
long long round_trip_ns(const state& s);

// Whether another picture may go at now_ns: where none is unanswered; where
// some are, once the line, at its judged rate, should have carried them,
// and fewer than most_in_flight. Where the oldest answer is overdue, it is
// given up (answer_timeout_ns).
bool may_send(state& s, long long now_ns);

// A picture is judged carried only after this much of its time at the
// judged rate: a line is uneven, and the time the answers are read at is
// too, so the rate may be judged a little high, and a picture that goes
// early queues behind the last. Where the next picture goes by this rather
// than by the answer (a long round trip), the line stands idle that much.
inline constexpr double carried_margin = 1.0625;

// When the line should have carried the pictures unanswered, by its judged
// rate and the margin, each counted from its going, or from when the line
// should have carried those before it where that is later (for the first, the
// last answer less a round trip); so that the next picture reaches the line
// as it frees. 0 when none is unanswered, or the rate is not judged yet.
long long carried_by(const state& s);

// A picture of this many bytes, with its request, has gone at now_ns.
void sent(state& s, long long now_ns, long long bytes);

// The answers no longer say when pictures are taken: pictures go from now
// on as to a terminal that never answered.
inline void stop(state& s) {
    s.on = false;
    s.probe_late = false;
    s.requests_answered = s.requests_sent;
}

// Requests whose answers may never come: the terminal was given back (Ctrl-Z)
// and whatever it answered meanwhile went to another program.
inline void forget(state& s) { s.requests_answered = s.requests_sent; }

}  // namespace zot::pc::flow
