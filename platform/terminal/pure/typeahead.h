// The terminal console's type-ahead: the bytes read from the terminal,
// decoded into keys as they come and kept in the bounded queue every paced
// console has (keyqueue.h) until the program takes them.
//
// No descriptor and no clock: the console hands in what it reads and the
// time (monotonic nanoseconds), and asks how long a waiting prefix may still
// wait. So the bound, the cut of a paste and the ESC wait are tested without
// a terminal.
//
// A bracketed paste is a paste to the queue: cut to what fits, keeping its
// first keys. Mouse reports (keydecode.h) go into the same queue as keys, in
// order, as the events of mouse.h, while the console has the mouse on; with
// it off, one that comes (sent before the terminal took the switch) is
// dropped.
//
// The ESC wait: a lone ESC is the ESC key once `base_wait_ns` have passed
// without a further byte, and the start of a sequence is complete by then.
// On a link that spreads a sequence's bytes apart (a slow or jittery remote
// line), the bytes of one key would come apart into ESC and letters. So once
// a sequence has been seen to arrive spread out, the wait grows to twice the
// largest gap seen, up to `longest_wait_ns`; every `whole_to_shrink` keys
// that then arrive whole, each sequence in one read, halve it again, down to
// the short wait. A local terminal delivers a sequence whole and keeps the
// short wait. Within a paste the wait is `longest_wait_ns`: its bytes come
// from the terminal, and its end marker may be spread as far as any key.
//
// What swallows input (a paste that has been cut, a control string or a CSI
// run on past the longest key) ends on a pause: bytes that come after the
// wait has passed since it last took one are read afresh. And it ends when
// the program comes back from a stop (`resumed`), as the kernel has thrown
// away the rest with the input it flushed. So a paste or a string whose end
// never comes costs a person typing no more than a moment. The rest of a
// mouse report that the wait cut off is the one exception: it comes after a
// pause by its nature, so it is swallowed when it comes within
// `torn_report_wait_ns`; it takes only bytes of a report's form (the X10
// form's three, the SGR form's digits and ';' up to M or m, and after a
// bare CSI first the introducer, < or M). So is the rest of an answer due
// whose start was broken off (by another answer overtaking its rest, as
// where two parties answer on one link): coming with nothing but answers
// before it, within `torn_report_wait_ns`, it completes that answer.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "terminal/pure/keydecode.h"
#include "terminal/pure/replies.h"
#include "core/keyqueue.h"

namespace zot::pc::typeahead {

inline constexpr std::size_t capacity = keyqueue::capacity;
inline constexpr std::size_t kept_for_typing = keyqueue::kept_for_typing;

inline constexpr long long base_wait_ns = 20'000'000;
inline constexpr long long longest_wait_ns = 100'000'000;
// How late the rest of a torn mouse report is still taken as its rest: as
// late as the link delays a terminal's answers.
inline constexpr long long torn_report_wait_ns = 1'000'000'000;
// A gap inside one sequence shorter than this is the reads' own splitting,
// not the link's: it teaches nothing.
inline constexpr long long spread_gap_ns = 5'000'000;
// Keys arriving whole, one after another with none spread, that halve a
// wait the link had lengthened.
inline constexpr int whole_to_shrink = 16;

// A cursor position report the terminal sent.
struct position {
    int row = 0;
    int col = 0;
};
// How many reports are kept until the console clears them: the answers to
// the questions of one round trip (the probe's, a row each), from a
// terminal that answers each more than once too (answers.h).
inline constexpr std::size_t reports_kept = 48;

// The synchronized-update mode, whose report the console asks for.
inline constexpr int sync_mode = 2026;

struct state {
    std::string bytes;   // read and not yet decoded: a waiting prefix, mostly
    keys::inside inside = keys::inside::nothing;
    bool waiting = false;           // the bytes are a prefix waiting for more
    long long last_byte_ns = 0;     // when the latest bytes were read
    keyqueue::queue queued;         // the keys decoded, waiting for the program
    long long wait_ns = base_wait_ns;
    long long carried_gap_ns = 0;   // the largest gap inside the bytes carried over
    std::size_t carried = 0;        // bytes at the front that an earlier read left waiting
    int whole_keys = 0;             // keys seen whole since one was last seen spread
    long long swallowed_ns = 0;     // when what swallows input last took a byte
    std::string broken_answer;      // the start of an answer due, broken off before its rest came
    long long broken_ns = 0;        // when it was read
    std::string cut_prefix;         // a prefix the wait ended, to know its late rest
    long long cut_prefix_ns = 0;    // when that prefix was read
    std::array<position, reports_kept> reports{};  // the first ones since cleared
    std::size_t report_count = 0;
    replies::heard heard;           // what the terminal's control strings have said
    keys::origin picture;           // where the screen stands on the terminal, for mouse reports
    int status_answers = 0;         // status reports since last taken
    int sync_setting = -1;          // the terminal's report of sync_mode (DECRPM); -1 none yet
    int reports_heard = 0;          // cursor reports since last taken
    long long answers_due_until = 0;  // the console's answers due are given up then (0: none due)
    long long reports_due_until = 0;  // the same for cursor reports alone
    std::size_t shifted = 0;        // bytes ever moved to the front of bytes
};

// Bytes read at now_ns, which arrived after arrived_after_ns (the last time
// the console saw no input, or now_ns when its wait ended with their arrival).
void add(state& t, std::string_view bytes, long long now_ns, long long arrived_after_ns);

// Decodes the bytes as far as they are complete at now_ns: keys into the
// queue (or dropped), reports kept, a prefix left waiting for more.
void decode(state& t, long long now_ns);

// Milliseconds until a waiting prefix counts as complete; -1 when none waits.
int wait_ms(const state& t, long long now_ns);

inline bool has_key(const state& t) { return keyqueue::has_key(t.queued); }

// Every key waiting goes, as if never typed.
inline void drop_keys(state& t) { keyqueue::drop_keys(t.queued); }

// And with them every byte not yet decoded, and whatever it was in the middle of.
void drop_input(state& t);

// The column of the first report on row since the reports were cleared, or
// 0 when none has come.
int reported_col(const state& t, int row);

// Whether a report of (row, col) has come since the reports were cleared.
bool reported(const state& t, int row, int col);

// How many of the reports kept are of row.
int reports_on(const state& t, int row);

inline void clear_reports(state& t) { t.report_count = 0; }

// The status reports that have come since the last call.
inline int take_status_answers(state& t) {
    const int n = t.status_answers;
    t.status_answers = 0;
    return n;
}

// Mouse reports queued from now on, or dropped from now on together with
// every event waiting.
inline void set_mouse(state& t, bool on) { keyqueue::set_mouse(t.queued, on); }

// The cursor reports that have come since the last call.
inline int take_reports(state& t) {
    const int n = t.reports_heard;
    t.reports_heard = 0;
    return n;
}

// The bytes kept that may still become an answer (empty when they may not).
std::string_view answer_start(const state& t);

// Those bytes go: the way out took the answer they began.
void drop_answer_start(state& t);

// The oldest key (or mouse event) waiting; has_key must hold.
inline int take(state& t) { return keyqueue::take(t.queued); }

// Back from a stop: what was being swallowed is over, and the bytes waiting
// for the rest of a sequence go, as its rest went with the input the kernel
// flushed. Keys already decoded stay.
void resumed(state& t);

}  // namespace zot::pc::typeahead
