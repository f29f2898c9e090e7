// What every paced console does alike, written once over the hooks of
// console_contract.h: the console's half of console.h and video.h, the way
// out among it. Compiled into each paced console's own library
// (zot_console's PACED).
#include "core/console_contract.h"

#include <cstdlib>

#include "core/core_state.h"
#include "core/keyqueue.h"
#include "core/pacing.h"
#include "zot/console.h"
#include "core/video.h"

namespace zot::pc {

namespace {

pacing::clock display;  // the emulated colour display's clock
int second = -1;        // the rest of an extended key or mouse event, due at the next getch
bool up = false;        // taken over: a normal way out owes it the last picture and leave()

// The stores made so far take the time they took on the colour display.
void pay_stores() { paced::wait_until(pacing::advance(display, detail::retrace_count, paced::now_ns())); }

// Before every wait: the stores made so far take their time, and the
// picture shows them.
void settle() {
    paced::open();
    paced::serve_pending();
    pay_stores();
    paced::show(paced::occasion::wait);
}

// After a wait or a poll: the stores counted, and the display's clock never
// behind the wall clock, so idle time is not paid back as a burst of stores.
void catch_up() { pacing::catch_up(display, detail::retrace_count, paced::now_ns()); }

// Waits for a key until deadline: its first half, or -1 where none came.
int take_key(long long deadline) {
    paced::wait_for_key(deadline);
    catch_up();
    if (!keyqueue::has_key(paced::keys())) return -1;
    return detail::first_half(keyqueue::take(paced::keys()), second);
}

// Every normal way out while the console is up, the end of main's among
// them: the last picture its chance, then the console put back.
void give_back() {
    if (!up) return;
    up = false;
    paced::show(paced::occasion::last);
    paced::leave();
}

}  // namespace

// The way out is registered at the first opening, not before: a program's
// own atexit registered before the console started (printing its result)
// then runs after the console is back.
void paced::opened() {
    pacing::start(display, now_ns(), detail::retrace_count);
    up = true;
    static const bool leaves_at_exit = std::atexit(give_back) == 0;
    (void)leaves_at_exit;
}

bool monochrome() { return false; }

// Once per emulated frame while the program draws: keep the display's pace,
// then show the frame.
void detail::retrace_slow() {
    paced::open();
    paced::serve_pending();
    pay_stores();
    paced::show(paced::occasion::frame);
    detail::retrace_due = detail::retrace_count + pacing::lines_per_frame;
}

// Shows the picture, then waits until a key is there.
int getch() {
    if (second >= 0) return detail::second_half(second);
    settle();
    return take_key(paced::no_deadline);
}

// The same, the wait bounded; counted from once the picture shows, as a
// delay is.
int getch_within(unsigned milliseconds) {
    if (second >= 0) return detail::second_half(second);
    settle();
    return take_key(paced::now_ns() + 1'000'000LL * milliseconds);
}

// Never waits: the stores are paid for at the next frame or wait, and the
// picture is brought up to date at most once a frame, so that a program
// polling between single stores does not send a picture per store; and only
// once the stores it would show are done on the display's clock: sooner,
// the picture comes before its time and the one after it that much late.
int kbhit() {
    if (second >= 0 || keyqueue::has_key(paced::keys())) return 1;
    paced::open();
    paced::serve_pending();
    const long long now = paced::now_ns();
    if (now - paced::shown_ns() >= pacing::frame_ns && pacing::done(display, detail::retrace_count, now))
        paced::show(paced::occasion::frame);
    paced::look_for_keys();
    catch_up();
    return keyqueue::has_key(paced::keys()) ? 1 : 0;
}

// A pause in real time, after the stores before it have taken theirs.
void delay(unsigned milliseconds) {
    settle();
    paced::wait_until(paced::now_ns() + 1'000'000LL * milliseconds);
    catch_up();
}

void sleep(unsigned seconds) { delay(1000U * seconds); }

// Called once at start-up, before any drawing: the console opens here.
long time(long* t) {
    paced::open();
    const long now = paced::calendar_time();
    if (t) *t = now;
    return now;
}

void end_console() { give_back(); }

// The last picture out and the console back, then the end.
void exit(int status) {
    give_back();
    paced::end(status);
}

}  // namespace zot::pc
