// The terminal's answers: their forms, taking them out of input, and the
// count of those due. See answers.h.
#include "terminal/pure/answers.h"

#include <algorithm>

namespace zot::pc::answers {

namespace {

constexpr char esc = 0x1B;
constexpr std::size_t most_digits = 5;

// How far s goes as an answer: none, a start of one, or one whole.
enum class reach { none, start, whole };

struct scanned {
    reach how = reach::none;
    answer a;
};

// A run of digits from i on, at most most_digits of them: their value and
// how many there were (more than most_digits: none of an answer).
std::size_t digits(std::string_view s, std::size_t& i, int& value) {
    const std::size_t from = i;
    value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - from <= most_digits) value = value * 10 + (s[i++] - '0');
    return i - from;
}

// ESC P or ESC ] and what follows up to ST (ESC \\), or for ESC ] BEL: a
// control string, in which the terminal answers some of the probe's
// questions (replies.h), or the start of one; no longer than `longest`.
scanned scan_string(std::string_view s) {
    constexpr char bel = 0x07, can = 0x18, sub = 0x1A;
    const bool osc = s[1] == ']';
    for (std::size_t i = 2; i < s.size(); ++i) {
        const char b = s[i];
        if (osc && b == bel) return i + 1 == s.size() ? scanned{reach::whole, {kind::string}} : scanned{};
        if (b == can || b == sub) return {};
        if (b != esc) continue;
        if (i + 1 == s.size()) return {reach::start, {}};
        return s[i + 1] == '\\' && i + 2 == s.size() ? scanned{reach::whole, {kind::string}} : scanned{};
    }
    return s.size() < longest ? scanned{reach::start, {}} : scanned{};
}

// ESC [ ? mode ; setting $ y from the ?, or the start of it.
scanned scan_mode(std::string_view s) {
    std::size_t i = 3;
    int mode = 0, setting = 0;
    if (digits(s, i, mode) > most_digits) return {};
    if (i == s.size()) return {reach::start, {}};
    if (s[i] != ';' || i == 3) return {};
    ++i;
    const std::size_t setting_digits = digits(s, i, setting);
    if (setting_digits > most_digits) return {};
    if (i == s.size()) return {reach::start, {}};
    if (setting_digits == 0 || s[i] != '$') return {};
    if (++i == s.size()) return {reach::start, {}};
    return s[i] == 'y' && i + 1 == s.size() ? scanned{reach::whole, {kind::mode, mode, setting}} : scanned{};
}

// ESC [ 0 n, or ESC [ row ; col R, or ESC [ ? mode ; setting $ y, or a
// control string, or the start of one of them.
scanned scan(std::string_view s) {
    if (s.empty() || s[0] != esc) return {};
    if (s.size() == 1) return {reach::start, {}};
    if (s[1] == 'P' || s[1] == ']') return scan_string(s);
    if (s[1] != '[') return {};
    if (s.size() == 2) return {reach::start, {}};
    if (s[2] == '?') return scan_mode(s);
    std::size_t i = 2;
    int row = 0, col = 0;
    const std::size_t row_digits = digits(s, i, row);
    if (row_digits > most_digits) return {};
    if (i == s.size()) return {reach::start, {}};
    if (s[i] == 'n') {
        const bool zero = row_digits == 0 || (row_digits == 1 && row == 0);  // CSI n is CSI 0 n
        return zero && i + 1 == s.size() ? scanned{reach::whole, {kind::status, 0, 0}} : scanned{};
    }
    if (s[i] != ';' || row_digits == 0 || row < 1) return {};
    ++i;
    const std::size_t col_digits = digits(s, i, col);
    if (col_digits > most_digits) return {};
    if (i == s.size()) return {reach::start, {}};
    if (col_digits == 0 || col < 1 || s[i] != 'R' || i + 1 != s.size()) return {};
    return {reach::whole, {kind::report, row, col}};
}

}  // namespace

answer whole(std::string_view s) {
    const scanned r = scan(s);
    return r.how == reach::whole ? r.a : answer{};
}

bool may_become(std::string_view s) { return scan(s).how == reach::start; }

// The held bytes are scanned again after each byte: at most `longest` of
// them, since a start of an answer is never longer.
fed feed(recogniser& r, char byte, char* out) {
    fed f;
    r.held[r.len++] = byte;
    for (;;) {
        const scanned s = scan({r.held.data(), r.len});
        if (s.how == reach::whole) {
            f.got = s.a;
            r.len = 0;
            return f;
        }
        if (s.how == reach::start) return f;
        // The first byte held starts no answer: it goes, and the rest is
        // looked at again from the next.
        out[f.passed++] = r.held[0];
        std::copy(r.held.begin() + 1, r.held.begin() + static_cast<std::ptrdiff_t>(r.len), r.held.begin());
        if (--r.len == 0) return f;
    }
}

std::size_t flush(recogniser& r, char* out) {
    const std::size_t n = r.len;
    std::copy(r.held.begin(), r.held.begin() + static_cast<std::ptrdiff_t>(n), out);
    r.len = 0;
    return n;
}

namespace {

// Answers of one kind still to come, however long ago they were asked for.
long long outstanding(const ledger& l, kind what) {
    if (what == kind::status) return l.status_asked * l.per_request - l.status_heard;
    if (what == kind::report) return l.reports_asked * l.per_request - l.reports_heard;
    return 0;
}

// Answers beyond those asked are kept in the count only while the terminal
// may be one that answers more than once: afterwards they would stand for
// answers to requests not yet sent.
void bound_heard(ledger& l) {
    if (!l.per_request_known) return;
    l.status_heard = std::min(l.status_heard, l.status_asked * l.per_request);
    l.reports_heard = std::min(l.reports_heard, l.reports_asked * l.per_request);
}

// Answers come in the order asked: where one has come to a request of the
// other kind asked after the latest of this kind, every answer of this kind
// still to come has been skipped, and is counted as heard.
void skip_passed(const ledger& l, long long& heard, long long asked, long long other_heard, long long other_before) {
    if (other_heard > other_before * l.per_request) heard = std::max(heard, asked * l.per_request);
}

}  // namespace

void ask(ledger& l, kind what, int n, long long now_ns) {
    if ((what != kind::status && what != kind::report) || n <= 0) return;
    if (what == kind::status) {
        l.status_asked += n;
        l.reports_before_status = l.reports_asked;
    } else {
        l.reports_asked += n;
        l.status_before_reports = l.status_asked;
    }
    l.last_asked_ns = now_ns;
}

void hear(ledger& l, int status, int reports) {
    if (status > 0) l.heard_status = true;
    if (reports > 0) l.heard_reports = true;
    l.status_heard += std::max(status, 0);
    l.reports_heard += std::max(reports, 0);
    // More status answers than requests: the terminal answers more than once.
    if (!l.per_request_known && l.status_asked > 0 && l.status_heard > l.status_asked)
        learn_per_request(l, static_cast<int>((l.status_heard + l.status_asked - 1) / l.status_asked));
    bound_heard(l);
    skip_passed(l, l.status_heard, l.status_asked, l.reports_heard, l.reports_before_status);
    skip_passed(l, l.reports_heard, l.reports_asked, l.status_heard, l.status_before_reports);
}

int due(const ledger& l, kind what, long long now_ns) {
    if (now_ns - l.last_asked_ns >= give_up_ns) return 0;
    const long long left = outstanding(l, what);
    return left > 0 ? static_cast<int>(std::min<long long>(left, 1 << 20)) : 0;
}

long long due_until(const ledger& l) {
    const bool any = outstanding(l, kind::status) > 0 || outstanding(l, kind::report) > 0;
    return any ? l.last_asked_ns + give_up_ns : 0;
}

long long may_come_until(const ledger& l) {
    return l.status_asked + l.reports_asked > 0 ? l.last_asked_ns + give_up_ns : 0;
}

void give_up(ledger& l) {
    l.status_heard = std::max(l.status_heard, l.status_asked * l.per_request);
    l.reports_heard = std::max(l.reports_heard, l.reports_asked * l.per_request);
}

void learn_per_request(ledger& l, int n) {
    l.per_request = std::clamp(n, 1, most_per_request);
    l.per_request_known = true;
    bound_heard(l);
}

}  // namespace zot::pc::answers
