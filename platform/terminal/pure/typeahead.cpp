// The type-ahead: bytes to keys into the bounded queue, the cut of a paste
// and the ESC wait that learns from the link. See typeahead.h.
#include "terminal/pure/typeahead.h"

#include <algorithm>

#include "terminal/pure/answers.h"

namespace zot::pc::typeahead {

namespace {

// The wait for a prefix now, which is also the pause that ends what
// swallows input: a paste's bytes come from the terminal, however spread.
long long current_wait(const state& t) { return t.queued.in_paste ? longest_wait_ns : t.wait_ns; }

// The pause that ends what swallows input.
long long swallow_pause(const state& t) { return keys::torn_report(t.inside) ? torn_report_wait_ns : current_wait(t); }

bool swallowing(const state& t) { return t.queued.in_paste || t.inside != keys::inside::nothing; }

void end_swallowing(state& t) {
    t.inside = keys::inside::nothing;
    t.queued.in_paste = t.queued.paste_cut = false;
}

// A sequence has been seen to take gap_ns between two of its bytes: from
// now on the wait covers twice that, so that jitter on the link does not cut
// the next one.
void learn_gap(state& t, long long gap_ns) {
    if (gap_ns < spread_gap_ns) return;
    t.wait_ns = std::min(longest_wait_ns, std::max(t.wait_ns, 2 * gap_ns));
    t.whole_keys = 0;
}

// A key sent as a sequence came within one read: a run of them shows that
// the link delivers keys whole again, and a wait it had lengthened halves.
void saw_whole(state& t) {
    if (t.wait_ns <= base_wait_ns || ++t.whole_keys < whole_to_shrink) return;
    t.whole_keys = 0;
    t.wait_ns = std::max(base_wait_ns, t.wait_ns / 2);
}

// What a step at offset shows of the link: a sequence that took bytes an
// earlier read left waiting was spread by the gaps between the reads (and
// not one that only began there: Alt-P held for a string's end, then keys);
// a key sent as a sequence that came within one read was whole.
void learn_from_step(state& t, std::size_t offset, std::string_view rest, const keys::decoded& d) {
    if (offset < t.carried) {
        if (offset + d.used > t.carried) learn_gap(t, t.carried_gap_ns);
    } else if (d.kind == keys::step::key && rest.size() > 2 && rest[0] == '\x1b' && (rest[1] == '[' || rest[1] == 'O')) {
        saw_whole(t);
    }
}

// Whether bytes read after the wait ended prefix are its rest: together,
// and taken as complete as the wait took the prefix, they make one step
// longer than the prefix (Alt-P and a letter after it do not). A lone ESC
// counts only with an introducer after it, since ESC and a letter a moment
// later is what a person types.
bool continues(std::string_view prefix, std::string_view late) {
    if (late.empty()) return false;
    if (prefix == "\x1b" && late[0] != '[' && late[0] != 'O') return false;
    std::string joined(prefix);
    joined.append(late.substr(0, keys::max_sequence));
    return keys::decode(joined, false).used > prefix.size();
}

// What one decoded step (its bytes first in rest) means for the queue.
void apply(state& t, const keys::decoded& d, std::string_view rest) {
    switch (d.kind) {
        case keys::step::key: keyqueue::push(t.queued, d.code); break;
        case keys::step::position:
            ++t.reports_heard;
            if (t.report_count < reports_kept) t.reports[t.report_count++] = {d.row, d.code};
            break;
        case keys::step::status: ++t.status_answers; break;
        case keys::step::mode_report:
            if (d.code == sync_mode) t.sync_setting = d.row;
            break;
        case keys::step::paste_start: keyqueue::paste_begins(t.queued); break;
        case keys::step::paste_end: keyqueue::paste_ends(t.queued); break;
        case keys::step::mouse:
            if (t.queued.mouse) keyqueue::push(t.queued, d.code);
            break;
        case keys::step::string: replies::take(t.heard, rest.substr(0, d.used)); break;
        case keys::step::skipped: case keys::step::need_more: break;
    }
}

// While cursor reports are due, CSI 1 ; c R is one of them: F3 with
// modifiers has that form too, and a report of row 1 (a terminal that put
// the probe's cursor elsewhere) must not type a key.
keys::decoded as_report_while_due(const state& t, keys::decoded d, std::string_view bytes, long long now_ns) {
    if (d.kind != keys::step::key || now_ns >= t.reports_due_until) return d;
    const answers::answer a = answers::whole(bytes.substr(0, d.used));
    if (a.what != answers::kind::report) return d;
    d.kind = keys::step::position;
    d.row = a.row;
    d.code = a.col;
    return d;
}

// Whether bytes wait for their rest because they may still become an
// answer due: the ESC wait does not cut them.
bool held_for_answer(const state& t, std::string_view bytes, long long now_ns) {
    return now_ns < t.answers_due_until && t.inside == keys::inside::nothing && answers::may_become(bytes);
}

// Whether a step is one of the terminal's answers to what was asked.
bool is_answer(keys::step kind) {
    return kind == keys::step::status || kind == keys::step::position || kind == keys::step::mode_report;
}

// Whether the answer broken off may still take its rest at now_ns: within
// torn_report_wait_ns of it, while answers are due.
bool broken_may_go_on(const state& t, long long now_ns) {
    return !t.broken_answer.empty() && t.last_byte_ns - t.broken_ns <= torn_report_wait_ns &&
           now_ns < t.answers_due_until;
}

// How many bytes at the front of rest complete the answer broken off
// before them; 0 where they do not (or no answer was broken off), and
// need_rest where more of its rest may yet come.
constexpr std::size_t need_rest = static_cast<std::size_t>(-1);
std::size_t completes_broken(const state& t, std::string_view rest, long long now_ns) {
    if (t.broken_answer.empty() || t.last_byte_ns - t.broken_ns > torn_report_wait_ns) return 0;
    std::string joined = t.broken_answer;
    for (std::size_t k = 0; k < rest.size() && joined.size() < answers::longest; ++k) {
        joined += rest[k];
        const answers::answer a = answers::whole(joined);
        if (a.what == answers::kind::status) return k + 1;
        if (a.what == answers::kind::report) return a.row != 1 || now_ns < t.reports_due_until ? k + 1 : 0;
        if (!answers::may_become(joined)) return 0;
    }
    return broken_may_go_on(t, now_ns) ? need_rest : 0;
}

// The answer the broken-off start and the used bytes of rest make, counted.
void take_completed(state& t, std::string_view rest, std::size_t used) {
    const answers::answer a = answers::whole(t.broken_answer + std::string(rest.substr(0, used)));
    apply(t, {a.what == answers::kind::status ? keys::step::status : keys::step::position, a.col, used,
              keys::inside::nothing, a.row}, rest);
    t.broken_answer.clear();
}

// After a step: bytes skipped that may have begun an answer due are kept
// in case its rest comes later; a key, a mouse event or a paste ends the
// wait for it, as what is typed comes behind the terminal's answers.
void note_broken(state& t, std::string_view used, keys::step kind, long long now_ns) {
    if (kind == keys::step::skipped && now_ns < t.answers_due_until && answers::may_become(used) && used.size() > 1) {
        t.broken_answer = used;
        t.broken_ns = t.last_byte_ns;
    } else if (kind == keys::step::key || kind == keys::step::mouse || kind == keys::step::paste_start ||
               kind == keys::step::paste_end) {
        t.broken_answer.clear();
    }
}

}  // namespace

void add(state& t, std::string_view bytes, long long now_ns, long long arrived_after_ns) {
    if (bytes.empty()) return;
    // After a pause, what swallowed input is over: these bytes are read afresh.
    if (swallowing(t) && arrived_after_ns - t.swallowed_ns >= swallow_pause(t)) end_swallowing(t);
    // The gap is counted from when the earlier bytes were read to the last
    // moment these were known not to be there: never more than it was. For
    // bytes that waited, it teaches once they turn out to be one sequence
    // with these.
    if (t.waiting) {
        t.carried_gap_ns = std::max(t.carried_gap_ns, arrived_after_ns - t.last_byte_ns);
    } else if (!t.cut_prefix.empty() && arrived_after_ns - t.cut_prefix_ns <= longest_wait_ns &&
               continues(t.cut_prefix, bytes)) {
        learn_gap(t, arrived_after_ns - t.cut_prefix_ns);
    }
    t.cut_prefix.clear();
    t.waiting = false;
    t.carried = t.bytes.size();
    t.bytes.append(bytes);
    t.last_byte_ns = now_ns;
}

void decode(state& t, long long now_ns) {
    const bool more_may_come = now_ns - t.last_byte_ns < current_wait(t);
    std::string_view rest = t.bytes;
    while (!rest.empty()) {
        const bool more = more_may_come || held_for_answer(t, rest, now_ns);
        if (t.inside == keys::inside::nothing) {
            const std::size_t rest_of_broken = completes_broken(t, rest, now_ns);
            if (rest_of_broken == need_rest) break;
            if (rest_of_broken > 0) {
                take_completed(t, rest, rest_of_broken);
                rest.remove_prefix(rest_of_broken);
                continue;
            }
        }
        const keys::decoded d = as_report_while_due(t, keys::decode(rest, more, t.inside, t.picture), rest, now_ns);
        if (d.kind == keys::step::need_more) break;
        // The wait ended a prefix that would have waited on: remember it, in
        // case its rest turns up late.
        if (!more && t.inside == keys::inside::nothing && d.used == rest.size() &&
            keys::decode(rest, true, t.inside).kind == keys::step::need_more) {
            t.cut_prefix = rest;
            t.cut_prefix_ns = t.last_byte_ns;
        }
        learn_from_step(t, t.bytes.size() - rest.size(), rest, d);
        if (t.inside == keys::inside::nothing) note_broken(t, rest.substr(0, d.used), d.kind, now_ns);
        t.inside = d.after;
        apply(t, d, rest);
        // Answers are no part of what is being swallowed.
        if (swallowing(t) && !is_answer(d.kind)) t.swallowed_ns = t.last_byte_ns;
        rest.remove_prefix(d.used);
    }
    // One move per call, of what is left (a prefix of at most
    // max_sequence bytes), however many keys came out: linear in the input.
    const std::size_t used = t.bytes.size() - rest.size();
    if (used > 0) {
        t.shifted += rest.size();
        t.bytes.erase(0, used);
    }
    t.carried = t.carried > used ? t.carried - used : 0;
    if (t.carried == 0) t.carried_gap_ns = 0;
    t.waiting = !t.bytes.empty();
}

int wait_ms(const state& t, long long now_ns) {
    if (t.bytes.empty()) return -1;
    long long until = t.last_byte_ns + current_wait(t);
    const bool rest_of_broken = broken_may_go_on(t, now_ns) && completes_broken(t, t.bytes, now_ns) == need_rest;
    if (held_for_answer(t, t.bytes, now_ns) || rest_of_broken) until = std::max(until, t.answers_due_until);
    const long long left = until - now_ns;
    return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

void resumed(state& t) {
    end_swallowing(t);
    t.broken_answer.clear();
    t.bytes.clear();
    t.waiting = false;
    t.carried = 0;
    t.carried_gap_ns = 0;
    t.cut_prefix.clear();
}

void drop_input(state& t) {
    drop_keys(t);
    resumed(t);
}

int reported_col(const state& t, int row) {
    for (std::size_t i = 0; i < t.report_count; ++i)
        if (t.reports[i].row == row) return t.reports[i].col;
    return 0;
}

std::string_view answer_start(const state& t) {
    return t.inside == keys::inside::nothing && answers::may_become(t.bytes) ? std::string_view(t.bytes)
                                                                              : std::string_view();
}

void drop_answer_start(state& t) {
    if (answer_start(t).empty()) return;
    t.bytes.clear();
    t.waiting = false;
}

bool reported(const state& t, int row, int col) {
    for (std::size_t i = 0; i < t.report_count; ++i)
        if (t.reports[i].row == row && t.reports[i].col == col) return true;
    return false;
}

int reports_on(const state& t, int row) {
    int n = 0;
    for (std::size_t i = 0; i < t.report_count; ++i) n += t.reports[i].row == row ? 1 : 0;
    return n;
}

}  // namespace zot::pc::typeahead
