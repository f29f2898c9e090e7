// The terminal console's way out, its part on the descriptors: before the
// terminal goes back to line mode and echo, the answers still due are taken
// out of the input, and nothing else is.
//
// Every way out (the end of main, exit(), Ctrl-Z, a signal that ends the
// program, a crash, the end of input) comes here while the terminal is still
// in raw mode, echo off: an answer that came after the modes went back would
// be echoed on the user's screen and read by the shell as typed.
//
// Where the terminal has answered cursor position requests, one more is
// asked (the cursor moved to column 1 first), twice, whenever an answer may
// still come: the terminal answers in the order asked, so once that answer has
// come no earlier one can follow, however many of them the kernel threw
// away meanwhile (Ctrl-C and Ctrl-Z throw away the input waiting), the
// terminal sent twice, or the console stopped counting (answers given up
// come late). Elsewhere the answers counted due are waited for.
//
// A terminal that answers each request twice (two programs answering on one
// link) sends each answer twice in a row; where the probe has not shown it
// (its answers thrown away, or still to come), the copies of the first of
// the last two questions' answers do, all in before the second's.
//
// The input is read a byte at a time and only while an answer is due, so
// that what comes after the last answer stays in the input for the shell.
// What is read that is no answer (what the user typed while the answers were
// on their way) is given back to the input after the last answer, together
// with whatever is waiting behind it, in the order typed (TIOCSTI; where the
// system refuses it, those few bytes are lost).
//
// Only async-signal-safe calls (read, write, poll, ioctl, fcntl,
// clock_gettime): this runs in the fatal signals' handler too.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "terminal/pure/answers.h"
#include "terminal/pure/typeahead.h"

namespace zot::pc::last_answers {

// The longest the way out waits for answers: twice the round trip of a link
// across the world, so that answers 500 ms late are still taken; a terminal
// that never answers holds up the way out this long.
inline constexpr long long answer_wait_ns = 1'000'000'000LL;

// The last questions: the cursor to column 1, where no answer of the
// probe's is, of row 2 and of row 3, and where is it. Their answers are
// reports of column 1.
inline constexpr std::string_view last_question = "\x1b[2;1H\x1b[6n\x1b[3;1H\x1b[6n";

// How many bytes that are no answer the way out keeps to give back; beyond
// that it stops reading (a paste arriving as the program ends).
inline constexpr std::size_t give_back_room = 4096;

// A monotonic time that a signal handler may read while the console is
// changing it: seconds and nanoseconds, with a count of changes bumped
// before and after each, so that a reader finds a time half written out.
struct shared_time {
    volatile sig_atomic_t changes = 0;
    volatile sig_atomic_t s = 0;
    volatile sig_atomic_t ns = 0;
};

void store(shared_time& t, long long ns);

// The time stored, or `torn` where a change was under way.
long long load(const shared_time& t, long long torn);

// What the way out is to wait for. The console keeps it up to date as it
// asks and hears (never from a signal handler); the way out reads it, also
// from one.
struct expected {
    volatile sig_atomic_t status = 0;       // status answers due
    volatile sig_atomic_t reports = 0;      // cursor reports due
    volatile sig_atomic_t per_request = 1;  // answers the terminal gives to one request
    volatile sig_atomic_t per_request_known = 0;  // else the last questions show it
    volatile sig_atomic_t ask_last = 0;     // the terminal answers cursor position requests, or may
    shared_time until;                      // no answer to anything asked can come after this
    std::array<char, answers::longest> start{};  // the start of an answer, read already
    volatile sig_atomic_t start_len = 0;
};

// After every request sent and every answer heard, from the ledger at
// now_ns: what the way out is to wait for, and until when the type-ahead
// holds what may still become an answer. The start of an answer is copied
// with its length set last, so that a signal meanwhile finds none rather
// than half of one.
void note(expected& e, typeahead::state& t, const answers::ledger& l, long long now_ns);

struct outcome {
    int answers = 0;             // taken out of the input
    bool all = false;            // nothing due is left
    std::size_t given_back = 0;  // bytes read that were no answer, given back
    std::size_t lost = 0;        // and those the system would not take back
};

// Takes the answers due out of in (a terminal in raw mode), asking the last
// question on out where the terminal answers it, until none is due or the
// monotonic time deadline; then gives back what it read that was no answer.
// A hang-up or the end of input ends the wait.
outcome take_answers(int in, int out, const expected& e, long long deadline);

}  // namespace zot::pc::last_answers
