// The recording console; see record_console.h.
#include "record_console.h"

#include <climits>
#include <deque>

#include "platform/console.h"
#include "platform/pacing.h"
#include "platform/video.h"

namespace bench::rec {

namespace {

struct queued_key {
    int code;
    int polls;  // kbhit answers "no key" this many more times first
};

std::deque<queued_key> keys;
int pending_scan = -1;  // second half of an extended key
long empty_polls = 0;
bool opened = false;
bool on_retrace = true;
std::vector<frame> taken;

// The emulated clock: every store takes one display line, a delay its time,
// and the user takes think_ns to press each key. kbhit presents only when a
// frame's time has passed since the last picture, as the terminal console does.
long long clock_ns = 0;
long stores_seen = 0;
long long last_present_ns = 0;
constexpr long long think_ns = 200'000'000;

constexpr long max_empty_polls = 1000000;

// The terminal console's first call takes the terminal over and paints it whole.
void open_once() {
    if (opened) return;
    opened = true;
    snapshot(frame_kind::open);
}

// The stores made since the last look take their time.
void pay_stores() {
    clock_ns += (platform::detail::retrace_count - stores_seen) * platform::pacing::line_ns;
    stores_seen = platform::detail::retrace_count;
}

// One moment at which the terminal console brings the terminal up to date.
void present(frame_kind kind) {
    open_once();
    pay_stores();
    last_present_ns = clock_ns;
    snapshot(kind);
}

// kbhit's picture: only once a frame's time has passed since the last one.
void present_if_due() {
    open_once();
    pay_stores();
    if (clock_ns - last_present_ns >= platform::pacing::frame_ns) present(frame_kind::kbhit);
}

}  // namespace

void skip_open_frame() { opened = true; }

void press(int key) { keys.push_back({key, 0}); }
void press_later(int polls, int key) { keys.push_back({key, polls}); }
void type(const char* s) {
    for (; *s; ++s) press(static_cast<unsigned char>(*s));
}
int keys_left() { return static_cast<int>(keys.size()); }

void retrace_frames(bool on) { on_retrace = on; }

void snapshot(frame_kind kind) {
    frame f;
    for (int i = 0; i < platform::screen_bytes; ++i) f.cells[static_cast<std::size_t>(i)] = platform::video_ram[i];
    f.cursor_col = static_cast<unsigned char>(platform::wherex());
    f.cursor_row = static_cast<unsigned char>(platform::wherey());
    f.kind = kind;
    taken.push_back(f);
}

const std::vector<frame>& frames() { return taken; }
void clear_frames() { taken.clear(); }

namespace {

// The next scripted key in getch form, or none (throws).
int next_key() {
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    if (keys.empty()) throw out_of_keys{};
    const int code = keys.front().code;
    keys.pop_front();
    empty_polls = 0;
    if (code >= 256) {
        pending_scan = code - 256;
        return 0;
    }
    return code;
}

// Whether a scripted key is due at this poll.
bool key_waiting() {
    if (pending_scan >= 0) return true;
    if (!keys.empty()) {
        if (keys.front().polls <= 0) return true;
        --keys.front().polls;
    }
    if (++empty_polls >= max_empty_polls) throw out_of_keys{};
    return false;
}

}  // namespace

}  // namespace bench::rec

namespace platform {

using bench::frame_kind;
namespace rec = bench::rec;

bool monochrome() { return false; }

// Every emulated frame while drawing, as the terminal console paces it.
void detail::retrace_slow() {
    detail::retrace_due = detail::retrace_count + pacing::lines_per_frame;
    if (rec::on_retrace) rec::present(frame_kind::retrace);
}

int getch() {
    // The second half of an extended key comes without a wait, so without a frame.
    if (rec::pending_scan >= 0) return rec::next_key();
    rec::present(frame_kind::getch);
    rec::clock_ns += rec::think_ns;
    return rec::next_key();
}

int kbhit() {
    if (rec::pending_scan >= 0) return 1;
    rec::present_if_due();
    return rec::key_waiting() ? 1 : 0;
}

void delay(unsigned milliseconds) {
    rec::present(frame_kind::delay);
    rec::clock_ns += 1'000'000LL * milliseconds;
}
void sleep(unsigned seconds) { delay(1000U * seconds); }

// A fixed clock: the same seed, so the same random pictures, every run.
long time(long* t) {
    rec::open_once();
    constexpr long fixed_time = 1'000'000'000L;
    if (t) *t = fixed_time;
    return fixed_time;
}

void exit(int status) {
    rec::present(frame_kind::exit);
    throw rec::exit_called{status};
}

}  // namespace platform
