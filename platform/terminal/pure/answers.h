// What the terminal console asks the terminal, and the answers still due.
//
// The console asks two kinds of question: a status request (CSI 5 n), after
// each picture and once in the start-up probe, and a cursor position request
// (CSI 6 n), twice in the probe and twice on the way out. Their answers,
// CSI 0 n and CSI r ; c R, come in the order asked, each within a round trip
// of the link, in as many pieces as the link cuts them into. An answer read
// as keys would be typed into the program; one left unread when the program
// ends would be typed into the shell and echoed. So the console counts every
// request whose answer is due, and while one is due:
//   - bytes that may still become an answer wait for their rest, rather
//     than be cut into keys by the ESC wait;
//   - while cursor reports are due, CSI 1 ; c R (also F3 with modifiers) is
//     a report, not a key;
//   - no way out gives the terminal back to line mode and echo before the
//     answers due have been taken out of the input (see last_answers.h).
// Answers are given up give_up_ns after the last request, and then no
// longer waited for: a terminal that has stopped answering holds up nothing
// for longer. And since answers come in the order asked, one that comes to
// a request asked after an unanswered one of the other kind shows that the
// terminal skips that kind (st answers cursor reports, never a status
// request): the skipped answers are due no longer, at once.
//
// Pure: no descriptor and no clock; the console hands in the time.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zot::pc::answers {

// The longest answer taken: a control string of the probe's (replies.h),
// longer than ESC [ and two numbers of up to five digits.
inline constexpr std::size_t longest = 48;

// A control string (DCS or OSC) is an answer too, and so is a mode report
// (DECRPM, CSI ? mode ; setting $ y, whether the terminal knows synchronized
// updates), though none is counted due: a terminal that does not know the
// question says nothing.
enum class kind { none, status, report, string, mode };

struct answer {
    kind what = kind::none;
    int row = 0;  // a report's; a mode report's mode
    int col = 0;  // a report's; a mode report's setting
};

// The answer s is, whole; what == none when it is none.
answer whole(std::string_view s);

// Whether s is the start of an answer and not yet all of it: ESC, ESC [,
// ESC [ 0, ESC [ 2 ; 3, ESC P 1 $ r, ESC [ ? 2026 ; 0 $ are.
bool may_become(std::string_view s);

// ---- Taking answers out of input a byte at a time (the way out) ----

// Bytes held because they may still become an answer. No allocation, so
// that a signal handler may use it.
struct recogniser {
    std::array<char, longest> held{};
    std::size_t len = 0;
};

struct fed {
    answer got;              // the answer this byte completed, if any
    std::size_t passed = 0;  // bytes that turned out to be no answer, written to out
};

// Takes one byte. Bytes held earlier that can no longer become an answer
// come out, in order, at out (room for `longest`); the byte itself is held,
// completes an answer, or comes out with them.
fed feed(recogniser& r, char byte, char* out);

// What is held when no more comes: written to out (room for `longest`);
// returns how many.
std::size_t flush(recogniser& r, char* out);

// ---- Answers due ----

// An answer this long after the last request is given up: twice what a
// link across the world takes, and what pacing waits for a picture's answer.
inline constexpr long long give_up_ns = 2'000'000'000LL;

// Where the terminal answers each request more than once (two programs
// answering on one link), the probe sees it; no more than this is believed.
inline constexpr int most_per_request = 3;

struct ledger {
    long long status_asked = 0;
    long long status_heard = 0;
    long long reports_asked = 0;
    long long reports_heard = 0;
    long long last_asked_ns = 0;
    long long reports_before_status = 0;  // reports asked before the latest status request
    long long status_before_reports = 0;  // and status requests before the latest report request
    int per_request = 1;            // answers the terminal gives to one request
    bool per_request_known = false; // until then an answer beyond those asked is kept in the count
    bool heard_status = false;      // ever: the terminal answers status requests
    bool heard_reports = false;     // ever: and cursor position requests
};

// n requests of this kind sent at now_ns.
void ask(ledger& l, kind what, int n, long long now_ns);

// Answers found in the input. More status answers than were asked for
// show, before the probe does, that the terminal answers more than once.
// Those of one kind asked before a request of the other kind now answered
// are no longer due.
void hear(ledger& l, int status, int reports);

// Answers of this kind still due at now_ns: none once given up.
int due(const ledger& l, kind what, long long now_ns);

// When the answers due are given up; 0 when none is due.
long long due_until(const ledger& l);

// Until when an answer to some request may still come, counted due or not
// (one given up may still come late); 0 when nothing was ever asked.
long long may_come_until(const ledger& l);

// The answers due are no longer waited for (the terminal was given back
// meanwhile, or has stopped answering): whatever it still sends is taken
// as it comes.
void give_up(ledger& l);

// The probe found that each request gets n answers.
void learn_per_request(ledger& l, int n);

}  // namespace zot::pc::answers
