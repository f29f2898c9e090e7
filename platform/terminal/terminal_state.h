// The terminal console's own state, and the calls its files make on each
// other: terminal.cpp (the console's hooks, its calls, the opening),
// terminal_signals.cpp (signals, entering and leaving), terminal_start.cpp
// (the start-up questions: probe, grow, tmux), terminal_output.cpp (the
// picture), terminal_input.cpp (input, waiting), terminal_talk.cpp (the
// questions asked and the answers due). Nothing here is seen outside the
// console.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>

#include "terminal/pure/answers.h"
#include "core/console_contract.h"
#include "terminal/pure/flow.h"
#include "terminal/pure/looks.h"
#include "terminal/pure/render.h"
#include "terminal/pure/size_restore.h"
#include "terminal/pure/termenv.h"
#include "terminal/pure/termopts.h"
#include "terminal/ttyio.h"
#include "terminal/pure/typeahead.h"
#include "terminal/last_answers.h"

namespace zot::pc::termcon {

// Each part of the console's state belongs to one file, which alone says
// what it means; the others reach it through that file's calls where they
// can, and by its name where a hook must.

// The terminal itself: its descriptors, the modes taken and to put back,
// and what the way in has done to it. terminal.cpp's.
struct terminal {
    int in = 0;
    int out = 1;
    bool opened = false;         // the first console call has happened
    bool left = false;           // given back by a way out (end_console): the next call takes it again
    bool own_tty = false;        // on /dev/tty (CONSOLE_TTY)
    termios saved{};             // the user's modes
    termios raw{};
    bool linux_console = false;
    bool mouse_allowed = true;   // the mouse's reports may go on here (termenv.h)
    bool in_alt = false;         // the alternate screen is up
    size_restore::state size_back;   // the old size, where the terminal grew at opening
    long long raw_written = 0;   // bytes written by write_raw (the opening's), for flow::start
};
extern terminal tty;

// The picture and how it goes: terminal_output.cpp's.
struct picture {
    termopts::facts env;         // what the options were decided from (the probe's answers added)
    render::options render_opts;
    looks::state looks;          // the PC's palette and cursor, the user's put back (looks.h)
    render::view view;           // what the terminal shows
    bool too_small = false;      // the notice is up instead of the picture
    std::string out_buf;
    long long shown_ns = 0;      // when the picture was last brought up to date
    bool stale = false;          // a picture was dropped: the screen is ahead of what the terminal shows
};
extern picture pic;

// What the terminal sends, read and decoded: terminal_input.cpp's.
struct input_state {
    typeahead::state ahead;      // input decoded, keys in getkey form
    long long quiet_ns = 0;      // the last time there was no input to read
};
extern input_state input;

// The conversation with the terminal, the questions asked and the answers
// heard: terminal_talk.cpp's.
struct conversation {
    flow::state link;            // pictures paced by the terminal's answers
    answers::ledger asked;       // every request whose answer is due (answers.h)
    bool probe_settled = false;  // the probe's answers have all come
    last_answers::expected awaited;    // what the way out waits for (last_answers.h); signal handlers read it
};
extern conversation talk;

// What the signal handlers may touch, besides talk.awaited.
extern volatile sig_atomic_t active;  // raw mode and the picture are up
extern volatile sig_atomic_t got_winch;
extern volatile sig_atomic_t got_tstp;
extern volatile sig_atomic_t got_cont;

// A byte the flag signals' handler writes, which the wait for input also
// polls: a signal that comes after the flags were last looked at but before
// the wait began still ends the wait, rather than stand until the next key.
extern int wake_pipe[2];

// Nanoseconds of the monotonic clock.
inline long long now_ns() { return ttyio::now_ns(); }

// ---- terminal.cpp ----

// The first console call: checks for a terminal, saves its modes, takes it over.
void open_console();
// The first console call after the terminal was given back: takes it again.
void open_again();
// Raw mode and the alternate screen, with nothing drawn yet.
void take_over();
// Back from a stop: raw mode and the whole picture again.
void enter_terminal();

// ---- terminal_signals.cpp ----

// The string that puts the terminal back.
std::string_view leave_string();
// Blocking writes for what goes out while the terminal is being taken over.
void write_raw(std::string_view s);
// Puts the terminal back; for good (not Ctrl-Z) with its old size too.
void leave_terminal(bool for_good = true);
// The terminal is gone: what can be put back, then status 1.
[[noreturn]] void lost_terminal();
// The handlers of the signals that end the program, and the wake pipe, once.
void install_handlers();
// The flag signals' handlers, at every opening; back to the program's own
// when the terminal is given back, so that Ctrl-Z and the rest do to the
// program what they did before it started the console.
void take_flag_signals();
void give_back_flag_signals();
void drain_wake_pipe();
// Handles what the flag signals have asked for since the last time.
void serve_signals();

// ---- terminal_start.cpp ----

// Why the console cannot start (own: on /dev/tty), in one line; null when it can.
const char* refusal(bool own);
// The renderer's options from the environment, tmux asked where it matters.
render::options choose_options(const char* term);
// A terminal smaller than the screen asked to grow, once at opening.
void grow(termenv::multiplexer m);
// The REP, UTF-8 and status probe, once at opening.
void probe();
// What the probe's answers say, whenever they come.
void take_probe_answers();
// What its control strings said: colours, palette and cursor (looks.h).
void take_what_was_said();
// How wide the terminal draws an East Asian Ambiguous glyph and the stand-ins.
void take_widths();

// ---- terminal_output.cpp ----

// (The picture goes to the terminal by the hook paced::show, here too.)
// The terminal's size; the screen's where it does not say.
void read_size(int& cols, int& rows);
// The whole picture again (or the notice), after a resize or a stop.
void repaint_all();

// ---- terminal_talk.cpp ----

// n requests of a kind have gone to the terminal.
void asked_for(answers::kind what, int n);
// The answers due are waited for no more.
void give_up_answers();
// What the decoder has found of the terminal's answers by now, heard:
// counted, the probe's taken, the pictures' pacing told. Returns how many
// were of the kind that paces the pictures.
int hear_answers(long long now);
// The answers no longer say when pictures are taken (line mode behind the
// program's back): pacing ends, and none is waited for.
void stop_pacing();
// After every request sent and every answer heard: what the way out and
// the type-ahead wait for.
void note_answers_due();
// Taken again after it was given back: nothing asked before is waited for.
void forget_answers();
// Whether the terminal answers, so that pictures wait for it.
bool pictures_paced();
// Whether pictures' requests are still unanswered.
bool pictures_unanswered();
// After a picture appended to out from before on: the request that paces it,
// where the terminal answers and the picture's report could not be taken for
// the way out's (report_like).
void ask_after_picture(std::string& out, std::size_t before, bool report_like);
// Whether the pictures unanswered hold the next one back now, an overdue
// answer given up; answered: the terminal still answers.
bool answers_hold_picture(bool& answered);

// ---- terminal_input.cpp ----

// Reads what has come, or else waits up to timeout_ms (-1: no limit) for it.
void read_input(int timeout_ms);
// What has come, decoded into keys; the notice's keys dropped.
void take_keys();
// How long a wait for a key may last before it must look again.
int key_wait_ms();
// Whether input has come that the console has not yet read.
bool input_waiting();
// Sleeps until t, sending the picture owed and serving signals meanwhile.
void sleep_until(long long t);

}  // namespace zot::pc::termcon
