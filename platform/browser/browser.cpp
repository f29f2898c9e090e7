// The browser console: the screen array drawn in a web page, keys from the
// page, and the colour display's pace.
//
// The program runs on the page's one thread. Every wait (the display's pace,
// a key, a delay) gives the thread back to the page through Asyncify: the
// program's stack is put aside, a timer or a key wakes it, and it goes on
// where it stood. So the page draws, blinks and takes keys while the program
// waits. A program polling kbhit gives it back about once a frame.
//
// What this file asks of the page (web/zot_console.js), as the module's zot_page:
//   open(screen)      where the screen array lies in the module's memory
//   show(col, row)    draw the screen array as it stands, the cursor there
//   wait(ms, for_key) a promise, resolved after ms milliseconds (0: once the
//                     page has had its turn; negative: never), or by a key
//                     when for_key is set
//   ended(status)     the program has ended with that status
//   clock()           the calendar time in seconds, the real one or one fixed
// and what it gives the page (exported, callable while the program waits):
//   zot_web_buffer()        where the page writes a key event's strings or a paste
//   zot_web_key(mods)       a key event, its key and code in the buffer; 1
//                           when it is a key here (the page then keeps the
//                           browser from acting on it)
//   zot_web_typed(bytes)    text typed without key events (an input method's),
//                           that many bytes of UTF-8 in the buffer
//   zot_web_paste_begin(), zot_web_paste_part(bytes), zot_web_paste_end()
//                           pasted text, in parts of that many bytes of UTF-8
//                           in the buffer, none splitting a character or a
//                           line end; a part gives 0 once the paste is cut,
//                           so that the rest need not come
//   zot_web_mouse(kind, row, col, button)
//                           a mouse event at a cell (console.h's kinds and
//                           buttons); 1 when the program has the mouse on and
//                           takes it (the page then keeps the browser from
//                           acting on it)
//   zot_web_mouse_on()      1 while the program has the mouse on
//   zot_web_argv(count)     argv for main, from count strings in the buffer;
//                           null when they are more than it holds or do
//                           not all lie whole in the buffer
//   zot_web_unicode(code)   the code page 437 glyph of a code, as Unicode
//   zot_web_waiting()       1 while the program waits for a key and none waits
//   zot_web_stores()        the stores into the screen so far (the pace's measure)
// The page starts main itself (the module is built not to), and learns of a
// return from main by its promise. The module never exits: functions
// registered with atexit do not run.
#include <emscripten.h>

#include <cstring>
#include <string_view>

#include "core/console_contract.h"
#include "core/core_state.h"
#include "core/cp437.h"
#include "core/mouse.h"
#include "core/pacing.h"
#include "zot/console.h"
#include "core/video.h"
#include "browser/webkeys.h"

namespace {

EM_JS(void, zot_js_open, (const unsigned char* screen), { Module["zot_page"].open(screen); });
EM_JS(void, zot_js_show, (int col, int row), { Module["zot_page"].show(col, row); });
EM_ASYNC_JS(void, zot_js_wait, (double ms, int for_key), { await Module["zot_page"].wait(ms, for_key); });
EM_JS(void, zot_js_ended, (int status), { Module["zot_page"].ended(status); });
EM_JS(double, zot_js_clock, (), { return Module["zot_page"].clock(); });

// Room for a key event's two strings (each well under half of it), for a
// part of a paste or typed text, or for the program's arguments.
constexpr std::size_t buffer_bytes = 4096;
constexpr std::size_t code_offset = buffer_bytes / 2;
char buffer[buffer_bytes];
constexpr int max_args = 64;

// The buffer's first bytes as text, for what the page wrote there.
std::string_view buffer_text(int bytes) {
    const std::size_t n = bytes < 0 ? 0 : static_cast<std::size_t>(bytes);
    return std::string_view(buffer, n < buffer_bytes ? n : buffer_bytes);
}

}  // namespace

namespace zot::pc {

namespace {

struct console_state {
    bool opened = false;
    webkeys::queue keys;
    long long last_yield_ns = 0;
    bool waiting_for_key = false;
    bool mouse = false;        // the program has the mouse on
};

console_state con;

// The screen array as it stands to the page, which draws it on its turn.
void draw() { zot_js_show(detail::cursor_x, detail::cursor_y); }

}  // namespace

// ---- The console's hooks (console_contract.h) ----

// The first console call (and the first after end_console): the page
// learns where the screen is, the display's clock starts.
void paced::open() {
    if (con.opened) return;
    con.opened = true;
    zot_js_open(video_ram);
    opened();
    con.last_yield_ns = now_ns();
}

void paced::serve_pending() {}

long long paced::now_ns() { return static_cast<long long>(emscripten_get_now() * 1e6); }

// The page draws the screen array on its turn; on the way out the last
// picture stays.
void paced::show(occasion) { draw(); }

// The page draws at its turns: the picture was last given its chance then.
long long paced::shown_ns() { return con.last_yield_ns; }

// Gives the page its turn until the monotonic time t; at once when t has
// passed, but never less than once a frame, so that a program behind the
// display's pace still lets the page draw and take keys.
void paced::wait_until(long long t) {
    const long long now = now_ns();
    if (t <= now && now - con.last_yield_ns < pacing::frame_ns) return;
    zot_js_wait(t > now ? static_cast<double>(t - now) / 1e6 : 0.0, 0);
    con.last_yield_ns = now_ns();
}

// Until a key or the deadline; the page's timer ends a wait with one.
void paced::wait_for_key(long long deadline) {
    con.waiting_for_key = true;
    for (long long now = now_ns(); !webkeys::has_key(con.keys) && now < deadline; now = now_ns())
        zot_js_wait(deadline == no_deadline ? -1.0 : static_cast<double>(deadline - now) / 1e6, 1);
    con.waiting_for_key = false;
    con.last_yield_ns = now_ns();
}

// Keys come in only while the page has its turn: about once a frame.
void paced::look_for_keys() {
    const long long now = now_ns();
    if (now - con.last_yield_ns >= pacing::frame_ns) wait_until(now);
}

keyqueue::queue& paced::keys() { return con.keys; }

// The page's calendar time, which the page may fix (its tests seed the tour with it).
long paced::calendar_time() { return static_cast<long>(zot_js_clock()); }

// The page has nothing to give back: the last picture stays, and what the
// program prints goes under it as ever. The page has its turn, so that the
// picture shows before what is printed next.
void paced::leave() {
    con.opened = false;
    zot_js_wait(0.0, 0);
    con.last_yield_ns = now_ns();
}

// The page says the program has ended (and where the screen is, for a
// program that ends before any console call). The program never runs
// again: its stack waits for ever, and a new run is a new module.
void paced::end(int status) {
    zot_js_open(video_ram);
    zot_js_ended(status);
    for (;;) zot_js_wait(-1.0, 0);
}

// ---- The console's own calls of console.h ----

// Off, the events not yet read go with it.
void set_mouse(int on) {
    con.mouse = on != 0;
    keyqueue::set_mouse(con.keys, con.mouse);
}

// The page is always there to draw on, wherever the program asks for it.
const char* start_console(int) { return nullptr; }

}  // namespace zot::pc

// ---- What the page calls ----

extern "C" {

EMSCRIPTEN_KEEPALIVE char* zot_web_buffer() { return buffer; }

EMSCRIPTEN_KEEPALIVE int zot_web_key(int mods) {
    buffer[code_offset - 1] = buffer[buffer_bytes - 1] = '\0';
    const int code = zot::pc::webkeys::map_key(buffer, buffer + code_offset, mods);
    if (code == 0) return 0;
    zot::pc::webkeys::push(zot::pc::con.keys, code);
    return 1;
}

EMSCRIPTEN_KEEPALIVE void zot_web_typed(int bytes) { zot::pc::webkeys::type(zot::pc::con.keys, buffer_text(bytes)); }

EMSCRIPTEN_KEEPALIVE void zot_web_paste_begin() { zot::pc::webkeys::paste_begins(zot::pc::con.keys); }

EMSCRIPTEN_KEEPALIVE int zot_web_paste_part(int bytes) {
    return zot::pc::webkeys::paste_part(zot::pc::con.keys, buffer_text(bytes)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void zot_web_paste_end() { zot::pc::webkeys::paste_ends(zot::pc::con.keys); }

// A mouse event from the page, queued as the terminal's would be; none while
// the program has the mouse off.
EMSCRIPTEN_KEEPALIVE int zot_web_mouse(int kind, int row, int col, int button) {
    if (!zot::pc::con.mouse) return 0;
    if (const int code = zot::pc::mouse::event(kind, row, col, button)) zot::pc::keyqueue::push(zot::pc::con.keys, code);
    return 1;
}

EMSCRIPTEN_KEEPALIVE int zot_web_mouse_on() { return zot::pc::con.mouse ? 1 : 0; }

// The program's arguments, its name first: count strings in the buffer, each
// ended by a zero, made into the argv the page passes to main; all of them
// or none.
EMSCRIPTEN_KEEPALIVE char** zot_web_argv(int count) {
    static char bytes[buffer_bytes];
    static char* argv[max_args + 1];
    if (count < 1 || count > max_args) return nullptr;
    std::memcpy(bytes, buffer, buffer_bytes);
    std::size_t at = 0;
    for (int n = 0; n < count; ++n) {
        const void* end = at < buffer_bytes ? std::memchr(bytes + at, 0, buffer_bytes - at) : nullptr;
        if (end == nullptr) return nullptr;
        argv[n] = bytes + at;
        at = static_cast<std::size_t>(static_cast<const char*>(end) - bytes) + 1;
    }
    argv[count] = nullptr;
    return argv;
}

EMSCRIPTEN_KEEPALIVE int zot_web_unicode(int code) { return static_cast<int>(zot::pc::cp437_unicode(code)); }

EMSCRIPTEN_KEEPALIVE int zot_web_waiting() {
    return zot::pc::con.waiting_for_key && !zot::pc::webkeys::has_key(zot::pc::con.keys) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double zot_web_stores() { return static_cast<double>(zot::pc::detail::retrace_count); }

}  // extern "C"
