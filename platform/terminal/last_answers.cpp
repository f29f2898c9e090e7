// The way out's wait for the terminal's answers. See last_answers.h.
#include "terminal/last_answers.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "terminal/ttyio.h"

namespace zot::pc::last_answers {

namespace {

constexpr long long ns_per_ms = 1'000'000LL;

// One byte from in, waiting for it up to deadline; false at the deadline, on
// a hang-up, or at the end of input. A signal's interruption waits on.
bool read_one(int in, char& byte, long long deadline) {
    for (;;) {
        const long long left = deadline - ttyio::now_ns();
        if (left <= 0) return false;
        pollfd p{in, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>((left + ns_per_ms - 1) / ns_per_ms));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) return false;
        const ssize_t n = read(in, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return false;  // the end of input (or what poll saw was thrown away)
    }
}

// The bytes read that are no answer, to give back.
struct kept {
    std::array<char, give_back_room> bytes{};
    std::size_t len = 0;
    std::size_t lost = 0;
};

void keep(kept& k, char byte) {
    if (k.len < k.bytes.size())
        k.bytes[k.len++] = byte;
    else
        ++k.lost;
}

// What came after the last answer, already waiting: read too, so that what
// is given back goes in front of it, in the order it came.
void keep_what_waits(int in, kept& k) {
    char buf[256];
    while (k.len < k.bytes.size()) {
        pollfd p{in, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
        const ssize_t n = read(in, buf, std::min(sizeof buf, k.bytes.size() - k.len));
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) keep(k, buf[i]);
    }
}

// Back into the input as if typed, in order; what the system refuses is lost.
void give_back(int in, kept& k, outcome& o) {
    std::size_t i = 0;
#ifdef TIOCSTI
    for (; i < k.len; ++i) {
        char c = k.bytes[i];
        if (ioctl(in, TIOCSTI, &c) != 0) break;
    }
#else
    (void)in;
#endif
    o.given_back = i;
    o.lost = k.len - i + k.lost;
}

// The count of what is still to come: the last questions' answers where
// they were asked, otherwise those counted due. Each last question's answer
// is a report of column 1, the first's of row 2, the second's of row 3: the
// first's copies have all come before the second's first, which shows how
// many times the terminal answers where that is not known yet.
struct still_due {
    int status = 0;
    int reports = 0;
    bool asked_last = false;
    int per = 1;
    bool known = false;
    int first = 0;   // answers to the first last question
    int second = 0;  // and to the second
    bool none() const { return asked_last ? second >= per : status <= 0 && reports <= 0; }
};

void count(still_due& d, const answers::answer& a) {
    if (a.what == answers::kind::status) --d.status;
    if (a.what != answers::kind::report) return;
    if (!d.asked_last || a.col != 1) {
        --d.reports;
        return;
    }
    if (a.row == 2) {
        ++d.first;
        return;
    }
    if (a.row != 3) {  // a picture's, where pictures are paced by reports (flow.h)
        --d.reports;
        return;
    }
    if (!d.known) d.per = std::clamp(d.first, 1, answers::most_per_request);
    d.known = true;
    ++d.second;
}

}  // namespace

void store(shared_time& t, long long ns) {
    t.changes = t.changes + 1;
    t.s = static_cast<sig_atomic_t>(ns / 1'000'000'000LL);
    t.ns = static_cast<sig_atomic_t>(ns % 1'000'000'000LL);
    t.changes = t.changes + 1;
}

long long load(const shared_time& t, long long torn) {
    const sig_atomic_t before = t.changes;
    const long long ns = static_cast<long long>(t.s) * 1'000'000'000LL + t.ns;
    return before % 2 == 0 && t.changes == before ? ns : torn;
}

void note(expected& e, typeahead::state& t, const answers::ledger& l, long long now_ns) {
    const long long until = answers::due_until(l);
    const int reports = answers::due(l, answers::kind::report, now_ns);
    t.answers_due_until = until;
    t.reports_due_until = reports > 0 ? until : 0;
    e.status = answers::due(l, answers::kind::status, now_ns);
    e.reports = reports;
    e.per_request = l.per_request;
    e.per_request_known = l.per_request_known ? 1 : 0;
    e.ask_last = l.heard_reports || reports > 0 ? 1 : 0;
    store(e.until, answers::may_come_until(l));
    const std::string_view start = typeahead::answer_start(t);
    const std::size_t n = std::min(start.size(), e.start.size());
    e.start_len = 0;
    std::copy(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(n), e.start.begin());
    e.start_len = static_cast<sig_atomic_t>(n);
}

// Bytes that were read before the way out began (the start of an answer the
// console held) are the program's: if they become no answer, they are not
// given back.
outcome take_answers(int in, int out, const expected& e, long long deadline) {
    outcome o;
    still_due d;
    // A time half written: an answer may still come.
    if (ttyio::now_ns() >= load(e.until, std::numeric_limits<long long>::max())) {
        o.all = true;
        return o;
    }
    d.status = e.status;
    d.reports = e.reports;
    d.per = e.per_request > 1 ? e.per_request : 1;
    d.known = e.per_request_known;
    d.asked_last = e.ask_last && ttyio::write_by(out, last_question, std::min(deadline, ttyio::now_ns() + ttyio::leave_chance_ns));
    o.all = d.none();
    if (o.all) return o;

    answers::recogniser r;
    const int start_len = e.start_len;
    std::size_t before = std::min(static_cast<std::size_t>(start_len > 0 ? start_len : 0), r.held.size());
    std::copy(e.start.begin(), e.start.begin() + static_cast<std::ptrdiff_t>(before), r.held.begin());
    r.len = before;
    static kept k;  // static: a signal handler's stack may be small
    k.len = k.lost = 0;
    char passed[answers::longest];
    const auto pass = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (before > 0)
                --before;
            else
                keep(k, passed[i]);
        }
    };
    char byte = 0;
    while (!d.none() && k.lost == 0 && read_one(in, byte, deadline)) {
        const answers::fed f = answers::feed(r, byte, passed);
        pass(f.passed);
        if (f.got.what == answers::kind::none) continue;
        before = 0;  // what was held went into the answer
        ++o.answers;
        count(d, f.got);
    }
    pass(answers::flush(r, passed));
    o.all = d.none();
    if (k.len == 0 && k.lost == 0) return o;
    keep_what_waits(in, k);
    give_back(in, k, o);
    return o;
}

}  // namespace zot::pc::last_answers
