// The headless console: keys come from a queue the test fills, time passes
// only on paper, and the screen is there to be looked at. Not paced, so it
// defines the whole of a console's half itself (console_contract.h).
#include "zot/headless.h"

#include <climits>
#include <deque>
#include <string>

#include "core/core_state.h"
#include "core/cp437.h"
#include "core/mouse.h"
#include "zot/console.h"
#include "core/video.h"

namespace zot::pc {

namespace {

struct queued_key {
    int code;
    int polls;  // a poll (kbhit, getch_within) answers "no key" this many more times first
};

std::deque<queued_key> keys;
int pending_scan = -1;  // second half of an extended key, due at the next getch
long empty_polls = 0;
long elapsed = 0;
long clock_seconds = 0;
bool mouse_wanted = false;
bool taken = false;       // from the first console call until end_console
int out_of_keys_key = 0;  // what a read with no key queued returns; 0: it throws
int ran_out = 0;          // reads so answered since reset()

// How many empty polls in a row (kbhit, getch_within with nothing queued),
// and how many reads answered with out_of_keys_key, before out_of_keys is
// thrown anyway: a program that never stops asking.
constexpr long max_empty_polls = 1000000;

// What start_console answers while a test has it refuse; empty: it starts.
std::string start_refusal;
// A mouse event queued while the program has the mouse off goes when it
// comes up, unseen, as a terminal would never have sent it.
void drop_unwanted_mouse() {
    while (!mouse_wanted && !keys.empty() && mouse::is_event(keys.front().code)) keys.pop_front();
}

// Where a program that cannot catch out_of_keys has asked for a key
// instead, that key, up to the bound; else the throw.
int no_key_queued() {
    if (out_of_keys_key == 0 || ran_out >= max_empty_polls) throw headless::out_of_keys{};
    ++ran_out;
    return out_of_keys_key;
}

// The first half of the next key queued; or, with none, what no_key_queued says.
int next_key() {
    if (keys.empty()) return detail::first_half(no_key_queued(), pending_scan);
    const int code = keys.front().code;
    keys.pop_front();
    empty_polls = 0;
    return detail::first_half(code, pending_scan);
}

// A poll (kbhit, getch_within): whether a key is there now. A key queued
// for later lets its polls pass first; a million empty polls in a row, and
// the keys have run out: no_key_queued's key goes in front, or it throws.
bool poll_key() {
    drop_unwanted_mouse();
    if (!keys.empty() && keys.front().polls <= 0) return true;
    if (!keys.empty()) --keys.front().polls;
    if (++empty_polls < max_empty_polls) return false;
    empty_polls = 0;
    keys.push_front({no_key_queued(), 0});
    return true;
}

}  // namespace

bool monochrome() { return false; }

// No picture to pace: let every later store through without coming back
// here, until end_console (whose next store takes the console again).
void detail::retrace_slow() {
    taken = true;
    detail::retrace_due = LONG_MAX;
}

int getch() {
    taken = true;
    if (pending_scan >= 0) return detail::second_half(pending_scan);
    drop_unwanted_mouse();
    return next_key();
}

// A poll that may take the key: time passes on paper when none is there.
int getch_within(unsigned milliseconds) {
    taken = true;
    if (pending_scan >= 0) return detail::second_half(pending_scan);
    if (poll_key()) return next_key();
    elapsed += milliseconds;
    return -1;
}

int kbhit() {
    taken = true;
    if (pending_scan >= 0) return 1;
    return poll_key() ? 1 : 0;
}

void set_mouse(int on) { mouse_wanted = on != 0; }

void delay(unsigned milliseconds) {
    taken = true;
    elapsed += milliseconds;
}
void sleep(unsigned seconds) {
    taken = true;
    elapsed += 1000L * seconds;
}

long time(long* t) {
    taken = true;
    if (t) *t = clock_seconds;
    return clock_seconds;
}

void exit(int status) { throw headless::exit_called{status}; }

// Always there, wherever asked for, unless a test has it refuse.
const char* start_console(int) {
    if (!start_refusal.empty()) return start_refusal.c_str();
    taken = true;
    return nullptr;
}

// The next store comes back to retrace_slow, which takes the console again.
void end_console() {
    taken = false;
    detail::retrace_due = detail::retrace_count;
}

}  // namespace zot::pc

namespace zot::headless {

// The console's own state, above, is the headless console's to show.
using namespace zot::pc;

void reset() {
    detail::reset_screen();
    keys.clear();
    pending_scan = -1;
    empty_polls = 0;
    elapsed = 0;
    clock_seconds = 0;
    mouse_wanted = false;
    taken = false;
    out_of_keys_key = 0;
    ran_out = 0;
    detail::reset_mouse();
    srand(1);
    detail::retrace_count = 0;
    detail::retrace_due = 0;  // as in a fresh program: the first store takes the console
    detail::retrace_step = 1;
    detail::heap_reset(heap_default_room);
    start_refusal.clear();
}

void refuse_start(const char* why) { start_refusal = why ? why : ""; }

void press(int key) { keys.push_back({key, 0}); }
void press_later(int polls, int key) { keys.push_back({key, polls}); }

void type(const char* s) {
    for (; *s; ++s) press(static_cast<unsigned char>(*s));
}

void mouse_event(int kind, int row, int col, int button) {
    if (const int code = mouse::event(kind, row, col, button)) press(code);
}

void click(int row, int col, int button) {
    mouse_event(mouse_press, row, col, button);
    mouse_event(mouse_release, row, col, button);
}

// A count beyond most_steps is refused whole (INT_MIN has no negation), as
// is a cell off the screen.
int wheel(int row, int col, int steps) {
    if (steps < -most_steps || steps > most_steps || mouse::event(mouse_wheel_up, row, col, mouse_no_button) == 0)
        return 0;
    const int kind = steps < 0 ? mouse_wheel_up : mouse_wheel_down;
    const int n = steps < 0 ? -steps : steps;
    for (int i = 0; i < n; ++i) mouse_event(kind, row, col, mouse_no_button);
    return n;
}

int mouse_on() { return mouse_wanted ? 1 : 0; }
int console_taken() { return taken ? 1 : 0; }

void when_out_of_keys(int key) { out_of_keys_key = key; }
int keys_ran_out() { return ran_out; }

int keys_left() { return static_cast<int>(keys.size()) + (pending_scan >= 0 ? 1 : 0); }

namespace {
bool on_screen(int row, int col) { return row >= 1 && row <= screen_rows && col >= 1 && col <= screen_cols; }
int cell_offset(int row, int col) { return (row - 1) * row_bytes + 2 * (col - 1); }
}  // namespace

// Off the screen there is no cell to read: -1.
int cell_char(int row, int col) { return on_screen(row, col) ? video_ram[cell_offset(row, col)] : -1; }
int cell_attr(int row, int col) { return on_screen(row, col) ? video_ram[cell_offset(row, col) + 1] : -1; }
const unsigned char* screen() { return video_ram; }

std::string row_text(int row) {
    std::string s;
    if (!on_screen(row, 1)) return s;
    for (int col = 1; col <= screen_cols; ++col) s += cp437_utf8(cell_char(row, col));
    return s;
}

int cursor_row() { return detail::cursor_y; }
int cursor_col() { return detail::cursor_x; }

long elapsed_ms() { return elapsed; }
void set_time(long seconds) { clock_seconds = seconds; }
long stores() { return detail::retrace_count; }
std::size_t heap_used() { return detail::heap_held(); }
void set_heap_limit(std::size_t bytes) { detail::heap_set_room(bytes); }

}  // namespace zot::headless
