// The Windows console (zot_wincon): the screen array shown in a Windows
// console, keys read from it, the colour display's pace kept.
//
// A program linked with it needs nothing else: the first console call (the
// first store into the screen, time(), getch(), ...) takes the console over,
// and every way out (return from main, exit(), Ctrl-C, Ctrl-Break, the window
// closed, a crash) puts it back as it was. When standard input or output is
// not a console, that first call prints one line on stderr and ends the
// program with status 2; zot::pc::start_console returns that line instead,
// and with CONSOLE_TTY takes the console's own CONIN$ and CONOUT$.
//
// Picture: a screen buffer of its own, made the active one, so the user's
// buffer and its scroll-back are untouched and come back whole on leaving.
// It is set to 80x25, window and buffer, where the console allows; on a
// larger one the picture sits at the top left. Cells go out with
// WriteConsoleOutputW, only the rectangles that changed (winframe.h), each
// code page 437 byte as its Unicode glyph through the library's table.
// Blinking cells are redrawn at every change of the blink's phase while any
// are shown; with none the console does not wake.
// Keys: ReadConsoleInputW's key events, mapped by winkeys.h. Ctrl-C and
// Ctrl-Break stay with the system (processed input), which calls the control
// handler. Mouse: while the program has it on, the input mode takes mouse
// events (ENABLE_MOUSE_INPUT), mapped by winkeys.h into the key queue; the
// console's QuickEdit selection, which would take the clicks, is off the
// whole time (ENABLE_EXTENDED_FLAGS without it). Leaving puts the user's
// input mode back.
// Pace: the display clock every paced console shares (console_contract.h),
// slept on a high-resolution waitable timer.
//
// Only Win32 calls and standard C++: it builds with MinGW-w64 and is meant to
// build with MSVC.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>

#include "core/console_contract.h"
#include "core/core_state.h"
#include "core/cp437.h"
#include "core/keyqueue.h"
#include "core/mouse.h"
#include "zot/console.h"
#include "core/video.h"
#include "windows/winframe.h"
#include "windows/winkeys.h"

namespace zot::pc {

namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION (Windows 10 1803 on); older systems
// refuse it and get an ordinary timer.
constexpr DWORD high_resolution_timer = 0x00000002;

// STATUS_CONTROL_C_EXIT: what a program ended by Ctrl-C returns on Windows.
constexpr UINT control_c_exit = 0xC000013A;

// What the console had before we took it over.
struct saved_console {
    DWORD in_mode = 0;
    DWORD out_mode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    UINT input_cp = 0;
    UINT output_cp = 0;
};

struct console_state {
    HANDLE in = nullptr;
    HANDLE out = nullptr;     // the user's screen buffer
    HANDLE screen = nullptr;  // the one we draw in (out when no buffer of our own could be had)
    bool opened = false;
    bool left = false;        // given back by a way out (end_console): the next call takes it again
    bool active = false;      // the console is ours; guarded by lock
    saved_console saved;
    CRITICAL_SECTION lock;    // taken by the control handler's thread as well
    winframe::frame shown{};  // what the console shows
    bool shown_valid = false;
    bool shown_blinks = false;  // blinking cells are on the screen
    int cursor_col = 0;       // where the console's cursor stands, 1-based; 0 unknown
    int cursor_row = 0;
    std::array<CHAR_INFO, screen_cells> cells{};
    keyqueue::queue keys;     // keys mapped, in getkey form, bounded as the terminal's are
    bool mouse = false;       // the program has the mouse on
    unsigned mouse_held = 0;  // the buttons down after the last mouse event (winkeys.h)
    long long shown_ns = 0;
    HANDLE timer = nullptr;
    LARGE_INTEGER frequency{};
    LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
    std::terminate_handler previous_terminate = nullptr;
};

console_state con;

// Nanoseconds of the performance counter, split so that it never overflows.
long long counter_ns() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const long long f = con.frequency.QuadPart;
    return c.QuadPart / f * 1'000'000'000LL + c.QuadPart % f * 1'000'000'000LL / f;
}

// ---- Size ----

// Sets a screen buffer's size and window. Which must go first depends on
// whether they grow or shrink (the window must always lie in the buffer), so
// the buffer is tried again once the window has changed. Where the console
// refuses either, things stay as the console allows.
void set_geometry(HANDLE h, COORD size, SMALL_RECT window) {
    const bool sized = SetConsoleScreenBufferSize(h, size) != 0;
    const bool placed = SetConsoleWindowInfo(h, TRUE, &window) != 0;
    if (!sized && SetConsoleScreenBufferSize(h, size) && !placed) SetConsoleWindowInfo(h, TRUE, &window);
}

void fit_screen(HANDLE h) {
    const SHORT right = static_cast<SHORT>(screen_cols - 1);
    const SHORT bottom = static_cast<SHORT>(screen_rows - 1);
    set_geometry(h, COORD{static_cast<SHORT>(screen_cols), static_cast<SHORT>(screen_rows)},
                 SMALL_RECT{0, 0, right, bottom});
}

// ---- Putting the console back ----

// Safe from any thread and more than once: the control handler runs on a
// thread of its own, the crash filter on the thread that crashed.
void leave_console() {
    EnterCriticalSection(&con.lock);
    if (con.active) {
        con.active = false;
        SetConsoleActiveScreenBuffer(con.out);
        set_geometry(con.out, con.saved.info.dwSize, con.saved.info.srWindow);
        SetConsoleCursorInfo(con.out, &con.saved.cursor);
        SetConsoleMode(con.in, con.saved.in_mode);
        SetConsoleMode(con.out, con.saved.out_mode);
        SetConsoleCP(con.saved.input_cp);
        SetConsoleOutputCP(con.saved.output_cp);
    }
    LeaveCriticalSection(&con.lock);
}

// Ctrl-C and Ctrl-Break end the program as the system's own handler does
// (which under Wine ends it with status 0); the window closed, log-off and
// shut-down go on to the next handler, and the system ends the program in
// any case. The console goes back first.
BOOL WINAPI on_control(DWORD event) {
    leave_console();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(control_c_exit);
    return FALSE;
}

// A crash: the console back, then whatever was to happen anyway.
LONG WINAPI on_crash(EXCEPTION_POINTERS* info) {
    leave_console();
    return con.previous_filter ? con.previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// An exception nobody caught ends in std::terminate, which no filter sees.
void on_terminate() {
    leave_console();
    if (con.previous_terminate) con.previous_terminate();
    std::abort();
}

// The console is gone (input or a wait failed): put back what can still be
// put back and end with status 1, never spinning on it.
[[noreturn]] void lost_console() {
    leave_console();
    std::exit(1);
}

// ---- Output ----

// The cells of rectangle r of frame f into the CHAR_INFO array, which the
// console reads in the screen array's layout.
void fill_cells(const winframe::frame& f, const winframe::rect& r) {
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int col = r.left; col <= r.right; ++col) {
            const std::size_t cell = static_cast<std::size_t>(row * screen_cols + col);
            CHAR_INFO& c = con.cells[cell];
            c.Char.UnicodeChar = static_cast<WCHAR>(cp437_unicode(f[2 * cell]));
            c.Attributes = f[2 * cell + 1];
        }
    }
}

void write_rect(const winframe::rect& r) {
    SMALL_RECT target{static_cast<SHORT>(r.left), static_cast<SHORT>(r.top), static_cast<SHORT>(r.right),
                      static_cast<SHORT>(r.bottom)};
    WriteConsoleOutputW(con.screen, con.cells.data(), COORD{static_cast<SHORT>(screen_cols), static_cast<SHORT>(screen_rows)},
                        COORD{static_cast<SHORT>(r.left), static_cast<SHORT>(r.top)}, &target);
}

// Brings the console up to date with the screen array, in the blink phase
// of now: only the rectangles that changed, then the cursor.
void present() {
    const long long now = counter_ns();
    con.shown_ns = now;
    EnterCriticalSection(&con.lock);
    if (con.active) {
        winframe::frame next;
        winframe::compose(video_ram, winframe::blink_on(now), next);
        con.shown_blinks = winframe::any_blink(video_ram);
        const winframe::rect whole{0, 0, screen_cols - 1, screen_rows - 1};
        const std::vector<winframe::rect> rects =
            con.shown_valid ? winframe::changed(con.shown, next) : std::vector<winframe::rect>{whole};
        for (const winframe::rect& r : rects) {
            fill_cells(next, r);
            write_rect(r);
        }
        con.shown = next;
        con.shown_valid = true;
        if (con.cursor_col != detail::cursor_x || con.cursor_row != detail::cursor_y) {
            con.cursor_col = detail::cursor_x;
            con.cursor_row = detail::cursor_y;
            SetConsoleCursorPosition(con.screen, COORD{static_cast<SHORT>(con.cursor_col - 1),
                                                       static_cast<SHORT>(con.cursor_row - 1)});
        }
    }
    LeaveCriticalSection(&con.lock);
}

// ---- Entering ----

// Wine's console on a terminal leaves the terminal in line mode, echoing,
// until the program first waits on (or peeks at) its input: a key typed
// after the first picture but before then lands on the picture as well
// (counting the events does not count). A wait that returns at once settles
// that before anything is drawn; on Windows it costs nothing.
void claim_input() { WaitForSingleObject(con.in, 0); }

// No line editing, echo or window events, no quick-edit selection (which
// would freeze the program's output, and take the clicks); mouse events
// while the program has the mouse on. Ctrl-C stays the system's.
DWORD input_mode() { return ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS | (con.mouse ? ENABLE_MOUSE_INPUT : 0); }

// A screen buffer of our own, made at the first opening and kept for the
// next (after end_console), in front; the user's where none can be had.
void own_buffer_in_front() {
    if (!con.screen)
        con.screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (con.screen == con.out) return;
    if (con.screen == INVALID_HANDLE_VALUE || !SetConsoleActiveScreenBuffer(con.screen)) {
        if (con.screen != INVALID_HANDLE_VALUE) CloseHandle(con.screen);
        con.screen = con.out;
    }
}

// Our own screen buffer in front, 80x25, cursor shown; keys as pressed. The
// picture goes whole, whatever the buffer showed before.
void take_over() {
    own_buffer_in_front();
    con.shown_valid = false;
    con.cursor_col = con.cursor_row = 0;
    fit_screen(con.screen);
    const CONSOLE_CURSOR_INFO cursor{con.saved.cursor.dwSize ? con.saved.cursor.dwSize : 25, TRUE};
    SetConsoleCursorInfo(con.screen, &cursor);
    SetConsoleMode(con.in, input_mode());
    claim_input();
    con.active = true;
}

// The program's name as the user started it, for the one-line message.
std::string program_name() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, n < MAX_PATH ? n : 0);
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? std::string("zot") : name;
}

// Why the console cannot start on standard input and output, in one line.
std::string refusal() { return program_name() + ": standard input and output must be a console"; }

[[noreturn]] void not_a_console() {
    std::fprintf(stderr, "%s\n", refusal().c_str());
    std::exit(2);
}

// Whatever leaving puts back, read before anything changes.
bool save_console() {
    saved_console& s = con.saved;
    if (!GetConsoleMode(con.in, &s.in_mode) || !GetConsoleMode(con.out, &s.out_mode) ||
        !GetConsoleScreenBufferInfo(con.out, &s.info))
        return false;
    GetConsoleCursorInfo(con.out, &s.cursor);
    s.input_cp = GetConsoleCP();
    s.output_cp = GetConsoleOutputCP();
    return true;
}

// The first console call: checks for a console, saves it, takes it over.
void open_console() {
    if (con.opened) return;
    con.opened = true;
    // start_console may have chosen the console's own handles already.
    if (!con.in) con.in = GetStdHandle(STD_INPUT_HANDLE);
    if (!con.out) con.out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!save_console()) not_a_console();
    QueryPerformanceFrequency(&con.frequency);
    InitializeCriticalSection(&con.lock);
    con.timer = CreateWaitableTimerExW(nullptr, nullptr, high_resolution_timer, TIMER_ALL_ACCESS);
    if (!con.timer) con.timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    SetConsoleCtrlHandler(on_control, TRUE);
    con.previous_filter = SetUnhandledExceptionFilter(on_crash);
    con.previous_terminate = std::set_terminate(on_terminate);
    take_over();
    paced::opened();
    present();
}

// After end_console, on the same console: its state read afresh (the
// program may have changed it meanwhile), then taken over again.
void open_again() {
    if (!save_console()) not_a_console();
    con.left = false;
    take_over();
    paced::opened();
    present();
}

// ---- Keys ----

// A mouse record's events into the key queue, after the keys before it.
void queue_mouse(const MOUSE_EVENT_RECORD& m) {
    const winkeys::mouse_events e =
        winkeys::map_mouse({m.dwMousePosition.X, m.dwMousePosition.Y, m.dwButtonState, m.dwEventFlags}, con.mouse_held);
    for (int i = 0; i < e.count; ++i) keyqueue::push(con.keys, e.codes[i]);
}

// Takes every input event waiting, never blocking; key events become keys,
// a read's worth at a time (winkeys.h says how many are kept), mouse events
// (while the mouse is on) mouse events.
void read_events() {
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(con.in, &waiting)) lost_console();
        if (waiting == 0) return;
        INPUT_RECORD records[64];
        DWORD got = 0;
        if (!ReadConsoleInputW(con.in, records, waiting < 64 ? waiting : 64, &got)) lost_console();
        winkeys::event events[64];
        std::size_t n = 0;
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType == MOUSE_EVENT && con.mouse) {
                // The keys before it go first: events keep their order.
                winkeys::queue_events(con.keys, events, n);
                n = 0;
                queue_mouse(records[i].Event.MouseEvent);
            }
            if (records[i].EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
            events[n++] = {k.bKeyDown != 0, k.wVirtualKeyCode, k.uChar.UnicodeChar, k.dwControlKeyState, k.wRepeatCount};
        }
        winkeys::queue_events(con.keys, events, n);
    }
}

// ---- Waiting ----

// Arms the timer to fire at the performance-counter time t.
void arm_timer(long long t) {
    const long long left = t - counter_ns();
    LARGE_INTEGER due;
    due.QuadPart = -(left > 0 ? (left + 99) / 100 : 1);  // relative, in 100 ns units
    SetWaitableTimer(con.timer, &due, 0, nullptr, nullptr, FALSE);
}

// Sleeps until deadline (-1: none) or, with for_input, until an input event
// is in; meanwhile blinking cells are redrawn at each change of phase.
// Returns true when input woke it.
bool wait(long long deadline, bool for_input) {
    for (;;) {
        const long long now = counter_ns();
        if (deadline >= 0 && now >= deadline) return false;
        long long wake = deadline;
        if (con.shown_blinks) {
            const long long change = winframe::next_blink_change(now);
            if (wake < 0 || change < wake) wake = change;
        }
        // Input first: where both are signalled the lower index is reported.
        const HANDLE handles[2] = {for_input ? con.in : con.timer, con.timer};
        DWORD count = for_input ? 1 : 0;
        if (wake >= 0) {
            arm_timer(wake);
            ++count;
        }
        if (count == 0) return false;  // no deadline and no input to wait for: nothing would end the wait
        const DWORD r = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
        if (r == WAIT_FAILED) lost_console();
        if (for_input && r == WAIT_OBJECT_0) return true;
        if (con.shown_blinks && winframe::blink_on(counter_ns()) != winframe::blink_on(now)) present();
    }
}

// The console's own input and output, whatever the program's standard
// handles are; null for one that cannot be opened.
HANDLE open_own(const wchar_t* name) {
    const HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

}  // namespace

// The checks first, so that a refusal changes nothing: the handles go back
// to none, and the console is not marked open.
const char* start_console(int where) {
    static std::string why;
    if (con.opened && !con.left) return nullptr;
    if (con.opened) {
        if (!save_console()) {
            why = refusal();
            return why.c_str();
        }
        open_again();
        return nullptr;
    }
    const bool own = where == CONSOLE_TTY;
    con.in = own ? open_own(L"CONIN$") : GetStdHandle(STD_INPUT_HANDLE);
    con.out = own ? open_own(L"CONOUT$") : GetStdHandle(STD_OUTPUT_HANDLE);
    if (con.in && con.out && save_console()) {
        open_console();
        return nullptr;
    }
    if (own && con.in) CloseHandle(con.in);
    if (own && con.out) CloseHandle(con.out);
    con.in = con.out = nullptr;
    why = own ? program_name() + ": no console to draw on" : refusal();
    return why.c_str();
}

// ---- The console's hooks (console_contract.h) ----

void paced::open() {
    if (!con.opened)
        open_console();
    else if (con.left)
        open_again();
}
void paced::serve_pending() {}
long long paced::now_ns() { return counter_ns(); }

// Only the rectangles that changed, whatever the occasion (the last one too,
// before leave() puts the user's buffer back: where that buffer is the
// picture's own, under Wine on a terminal, it is what stays).
void paced::show(occasion) { present(); }

long long paced::shown_ns() { return con.shown_ns; }
void paced::wait_until(long long t) { wait(t, false); }

void paced::wait_for_key(long long deadline) {
    for (;;) {
        read_events();
        if (keyqueue::has_key(con.keys)) return;
        if (!wait(deadline == no_deadline ? -1 : deadline, true)) return;
    }
}

void paced::look_for_keys() { read_events(); }
keyqueue::queue& paced::keys() { return con.keys; }
long paced::calendar_time() { return static_cast<long>(std::time(nullptr)); }

// Every normal way out: the user's buffer and modes back.
void paced::leave() {
    leave_console();
    con.left = true;
}

void paced::end(int status) { std::exit(status); }

// ---- The console's own calls of console.h ----

// Before opening, only noted: the opening sets the mode. Off, the events not
// yet read go, and the buttons are counted afresh when it comes on again.
void set_mouse(int on) {
    con.mouse = on != 0;
    con.mouse_held = 0;
    keyqueue::set_mouse(con.keys, con.mouse);
    if (!con.opened) return;
    EnterCriticalSection(&con.lock);
    if (con.active) SetConsoleMode(con.in, input_mode());
    LeaveCriticalSection(&con.lock);
}

}  // namespace zot::pc
