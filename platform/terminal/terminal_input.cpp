// The terminal console's input: what the terminal sends read as it comes,
// decoded into keys (typeahead.h) and the answers heard (terminal_talk.cpp),
// and the waits, for a key or until a time, that serve signals and send the
// picture owed meanwhile.
#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/pacing.h"
#include "terminal/terminal_state.h"

namespace zot::pc::termcon {

input_state input;

namespace {

// The most bytes read at one look: a flood of input (a huge paste) is read
// in these steps between keys, never holding the program in one read.
constexpr std::size_t read_limit = 64 * 1024;

// Keys typed while the notice stands are not the program's; and a size
// taken after them is the user's (size_restore.h).
void drop_notice_keys() {
    if (typeahead::has_key(input.ahead)) size_restore::typed(tty.size_back);
    typeahead::drop_keys(input.ahead);
}

// What a look at the input found.
enum class looked { nothing, input, signal };

// Waits up to timeout_ms (-1: no limit) for input. A signal ends the wait
// early and is served; a terminal gone ends the program.
looked input_ready(int timeout_ms) {
    pollfd both[2] = {{tty.in, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int r = poll(both, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (r < 0) {
        if (errno != EINTR && errno != EAGAIN) lost_terminal();
        serve_signals();
        return looked::signal;
    }
    if (r == 0) return looked::nothing;
    if (both[1].revents & POLLIN) {
        drain_wake_pipe();
        serve_signals();
        return looked::signal;  // the input is looked at again (a stop may have let the shell read it)
    }
    if (both[0].revents & POLLIN) return looked::input;
    lost_terminal();  // POLLHUP, POLLERR or POLLNVAL without data
}

// Whether the terminal's modes have been put back to line mode behind the
// program's back (by a program it started, say).
bool line_mode() {
    termios now{};
    return tcgetattr(tty.in, &now) == 0 && (now.c_lflag & ICANON) != 0;
}

// Whether a read of nothing means the input has ended: in line mode the
// end-of-file key; otherwise only a hang-up, as in raw mode a read of
// nothing is input thrown away after poll saw it.
bool input_ended() {
    if (line_mode()) return true;
    pollfd p{tty.in, POLLIN, 0};
    return poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Decodes the input read as far as it is complete at now: keys into the
// type-ahead, the terminal's answers to the pacing of pictures (its cursor
// reports, where those pace them, flow.h). In
// line mode the answers wait in the line until the user ends it, so they
// say nothing of when pictures were taken, and the next ones would keep
// the line from ever being empty for the end-of-file key: pacing ends.
void decode_at(long long now) {
    typeahead::decode(input.ahead, now);
    if (hear_answers(now) > 0 && pictures_paced() && line_mode()) stop_pacing();
    note_answers_due();
}

// Reads what the terminal has sent, up to read_limit bytes, into the
// type-ahead, decoding each piece as it comes so that the bytes kept stay
// few however much arrives. The bytes came after arrived_after_ns.
void read_available(long long arrived_after_ns) {
    char buf[4096];
    for (std::size_t total = 0; total < read_limit;) {
        const ssize_t n = read(tty.in, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n < 0) lost_terminal();
        if (n == 0) {
            if (input_ended()) lost_terminal();
            return;  // what poll saw was thrown away
        }
        const long long now = now_ns();
        typeahead::add(input.ahead, std::string_view(buf, static_cast<std::size_t>(n)), now, arrived_after_ns);
        decode_at(now);
        total += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < sizeof buf || input_ready(0) != looked::input) {
            input.quiet_ns = now_ns();  // all read: what comes next comes after this
            return;
        }
    }
}

// Turns buffered bytes into keys, as far as they are complete; a prefix waits
// for more until the ESC wait has passed since its last byte.
void decode_input() { decode_at(now_ns()); }

// Milliseconds until a waiting prefix counts as complete; -1 when nothing waits.
int prefix_timeout_ms() { return typeahead::wait_ms(input.ahead, now_ns()); }

// While a picture is owed, up to t: waits for the terminal's answers a frame
// at most at a time (so that a picture left half sent is tried again too)
// and sends the picture once the terminal has caught up. In whole
// milliseconds, so it stops short of t by less than one.
void send_owed_until(long long t) {
    for (long long left; pic.stale && (left = t - now_ns()) >= 1'000'000;) {
        read_input(static_cast<int>(std::min(left, pacing::frame_ns) / 1'000'000));
        paced::show(paced::occasion::frame);
    }
}

}  // namespace

// Reads what has come, or else waits up to timeout_ms (-1: no limit) for
// input and reads that. Input found at once came at some time since the last
// look found none; input a wait ended with came just now (the ESC wait
// learns from the difference). A signal served on the first look ends it
// too: what the signal did (a repaint the terminal has not all taken, say)
// may call for a shorter wait.
void read_input(int timeout_ms) {
    const looked first = input_ready(0);
    if (first == looked::input) {
        read_available(input.quiet_ns);
        return;
    }
    input.quiet_ns = now_ns();
    if (timeout_ms == 0 || first == looked::signal) return;
    const bool ready = input_ready(timeout_ms) == looked::input;
    input.quiet_ns = now_ns();  // nothing had come until the wait ended, or it came just now
    if (ready) read_available(input.quiet_ns);
}

// What has come, decoded; keys typed while the notice is up are not the
// program's.
void take_keys() {
    decode_input();
    if (pic.too_small) drop_notice_keys();
}

// How long getch waits for input at most: until a waiting prefix counts
// as complete, and a frame while a picture is owed, so that one left half
// sent is tried again; otherwise for ever (-1).
int key_wait_ms() {
    const int prefix = prefix_timeout_ms();
    if (!pic.stale) return prefix;
    const int frame = static_cast<int>(pacing::frame_ns / 1'000'000);
    return prefix < 0 ? frame : std::min(prefix, frame);
}

// Whether input has come that the console has not yet read.
bool input_waiting() {
    pollfd p{tty.in, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Sleeps until the monotonic time t, serving signals that wake it early,
// then on to the same t. The sleep watches the wake pipe: a signal that came
// after the flags were last looked at, or while they were served, ends it
// rather than stand until t.
void sleep_until(long long t) {
    send_owed_until(t);
    while (!ttyio::sleep_until_readable(wake_pipe[0], t)) {
        drain_wake_pipe();
        serve_signals();
    }
}

}  // namespace zot::pc::termcon
