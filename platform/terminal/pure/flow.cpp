// Pictures paced by the terminal's answers (flow.h).
#include "terminal/pure/flow.h"

#include <algorithm>

namespace zot::pc::flow {

namespace {

// Whether an answer has shown the line's rate yet.
bool rate_judged(const state& s) { return s.rate_ns > 0 && s.rate_bytes > 0; }

// Nanoseconds the line takes for this many bytes at its judged rate.
double line_ns(const state& s, long long bytes) { return static_cast<double>(bytes) * s.rate_ns / s.rate_bytes; }

// The ring slot of request number n: never more than most_in_flight are in
// flight, as may_send sees to it.
std::size_t slot(long long n) { return static_cast<std::size_t>(n % most_in_flight); }

// Request number k has been answered at now_ns: what its picture tells of
// the line's rate. An answer at the very time its picture went (a clock that
// stands still, as in a recording) tells nothing.
void judge_rate(state& s, long long k, long long now_ns) {
    const long long from = std::max(s.sent_ns[slot(k)] + round_trip_ns(s), s.last_answer_ns);
    s.last_answer_ns = now_ns;
    if (now_ns <= from) return;
    s.rate_bytes = s.rate_bytes / 2 + static_cast<double>(s.bytes[slot(k)]);
    s.rate_ns = s.rate_ns / 2 + static_cast<double>(now_ns - from);
}

}  // namespace

void decide(state& s) {
    s.on = s.heard_since_timeout || s.reports_came;
    s.by_reports = !s.heard_since_timeout && s.reports_came;
    s.probe_late = !s.on;
}

void probe_reports(state& s) {
    s.reports_came = true;
    if (!s.probe_late) return;  // still in the probe's wait: decide sees to it
    s.on = s.by_reports = true;
    s.probe_late = false;
}

long long round_trip_ns(const state& s) {
    if (s.probe_answer_ns == 0 || !rate_judged(s)) return 0;
    const double trip = static_cast<double>(s.probe_answer_ns - s.probe_ns) - line_ns(s, s.probe_bytes);
    return trip > 0 ? static_cast<long long>(trip) : 0;
}

void take_answers(state& s, int n, long long now_ns) {
    if (n <= 0) return;
    if (s.requests_sent == 0 && !s.by_reports && s.probe_answer_ns == 0) s.probe_answer_ns = now_ns;  // the probe's
    s.heard_since_timeout = true;
    if (s.probe_late) s.on = true;
    s.probe_late = false;
    for (; n > 0 && s.requests_answered < s.requests_sent; --n, ++s.requests_answered) judge_rate(s, s.requests_answered, now_ns);
}

long long carried_by(const state& s) {
    if (in_flight(s) == 0 || !rate_judged(s)) return 0;
    double free = static_cast<double>(s.last_answer_ns - round_trip_ns(s));
    for (long long k = s.requests_answered; k < s.requests_sent; ++k)
        free = std::max(free, static_cast<double>(s.sent_ns[slot(k)])) + line_ns(s, s.bytes[slot(k)]) * carried_margin;
    return static_cast<long long>(free);
}

bool may_send(state& s, long long now_ns) {
    if (!s.on || in_flight(s) == 0) return true;
    const long long oldest = s.sent_ns[slot(s.requests_answered)];
    if (now_ns - oldest >= answer_timeout_ns) {
        s.on = s.heard_since_timeout;
        s.heard_since_timeout = false;
        forget(s);
        return true;
    }
    const long long carried = carried_by(s);
    return in_flight(s) < most_in_flight && carried > 0 && now_ns >= carried;
}

void sent(state& s, long long now_ns, long long bytes) {
    s.sent_ns[slot(s.requests_sent)] = now_ns;
    s.bytes[slot(s.requests_sent)] = bytes;
    ++s.requests_sent;
}

}  // namespace zot::pc::flow
