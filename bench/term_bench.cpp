// The terminal console on a real (pseudo-)terminal, measured from inside:
//
//   pace   a paced zoombox of the fill window and a full-screen fill, each
//          five times: wall time against emulated time (stores at one display
//          line each, 15,700 a second)
//   storm  the window storm for as long as the driver waits before its key:
//          CPU time over wall time, bytes written, wake-ups; then it shows
//          "Key seen", whose arrival the driver times from the key
//   wait   getch with no key for as long as the driver waits: the same
//   frame spacing: during the zooms and the storm, the gap between two
//          pictures the console sends against the time the display owes
//          between them (stores at a line each, but a picture at least
//          once a frame of them; delays at their length); seen by a tap on
//          write() that stamps every update as it goes out. Checked on a
//          zoom the console is made to store at once and show after one
//          sleep, which the figure must fail
//
//   term_bench RESULTS READY_FD     (run by pty_drive, which owns the terminal)
//   term_bench --first READY_FD     the first picture only, then the end
//   term_bench --link=RESULTS READY_FD   the pace and the storm (for a slow link)
//   term_bench --echo=RESULTS READY_FD   the storm alone (a slow link that answers nothing)
//
// Before the storm and the wait it writes one byte to READY_FD; the driver
// then sends a key after its delay. Results go to RESULTS as "name value"
// lines once all is done, so that writing them is not measured.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/pacing.h"
#include "zot/console.h"
#include "core/video.h"
#include "zot/zot.h"

namespace {

long long now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// What the process has used so far: CPU, voluntary sleeps, and output.
struct usage {
    long long wall_ns = 0;
    long long cpu_us = 0;
    long sleeps = 0;  // voluntary context switches: each a wait that ended
    long long bytes_written = 0;
    long long write_calls = 0;
};

// The counter named in /proc/self/io, or -1.
long long proc_io(const char* name) {
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return -1;
    char key[64];
    long long value = -1, found = -1;
    while (std::fscanf(f, "%63s %lld", key, &value) == 2)
        if (std::strncmp(key, name, std::strlen(name)) == 0) found = value;
    std::fclose(f);
    return found;
}

usage take_usage() {
    usage u;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    u.cpu_us = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1'000'000LL + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec;
    u.sleeps = ru.ru_nvcsw;
    u.bytes_written = proc_io("wchar");
    u.write_calls = proc_io("syscw");
    u.wall_ns = now_ns();  // last, so the reading itself falls before the measured span
    return u;
}

std::vector<std::string> results;

void result(const std::string& name, double value) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s %.15g", name.c_str(), value);
    results.emplace_back(buf);
}

// ---- The pictures as the console sends them ----

// One update as it went out: wall time, the stores and delays made by then,
// and the bytes written to the terminal before it.
struct stamp {
    long long wall_ns;
    long stores;
    long long delays_ns;
    long long bytes;
};

constexpr char sync_begin[] = "\x1b[?2026h";
std::vector<stamp> stamps;
bool stamping = false;
long long delays_ns = 0;  // the delays made so far, at their length
long long out_bytes = 0;  // written to the terminal so far

// A delay that counts into the emulated time once it is over.
void timed_delay(unsigned ms) {
    zot::pc::delay(ms);
    delays_ns += 1'000'000LL * ms;
}

// The 99th percentile of |wall gap - owed gap| between consecutive pictures
// over the spans, in milliseconds, and of the wall gaps alone; with the
// median and the count over 1 ms, which tell a miss of every window from a
// single late wake-up (with under 100 gaps the 99th percentile is the worst).
struct spacing {
    double error_p99_ms = 0;
    double error_median_ms = 0;
    std::size_t errors_over_1ms = 0;
    double gap_p99_ms = 0;
    std::size_t gaps = 0;
};

// The value at fraction q of the way up v: the nearest rank.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1];
}

// The gap the display owes between two pictures, in milliseconds: the
// delays made between them at their length, and their stores at a line
// each but at most a frame's worth, since the display shows a picture every
// frame. Counted at the stores' whole time, a console that made all of an
// operation's stores at once and showed one picture after one sleep of that
// whole time would keep every gap exact.
double owed_ms(const stamp& a, const stamp& b) {
    namespace pacing = zot::pc::pacing;
    const long long stores_ns = std::min(static_cast<long long>(b.stores - a.stores) * pacing::line_ns, pacing::frame_ns);
    return static_cast<double>(b.delays_ns - a.delays_ns + stores_ns) / 1e6;
}

// A span runs from the last picture before an operation (from) to the end
// of the pictures it made (to): the first gap is the wait for its first
// picture, so an operation shown in one picture still has a gap to judge.
spacing spacing_of(const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    std::vector<double> errors, gaps;
    for (const auto& [from, to] : spans)
        for (std::size_t i = from + 1; i < to; ++i) {
            const double wall = static_cast<double>(stamps[i].wall_ns - stamps[i - 1].wall_ns) / 1e6;
            errors.push_back(std::fabs(wall - owed_ms(stamps[i - 1], stamps[i])));
            gaps.push_back(wall);
        }
    const auto over = static_cast<std::size_t>(std::count_if(errors.begin(), errors.end(), [](double e) { return e > 1; }));
    return {quantile(errors, 0.99), quantile(errors, 0.5), over, quantile(gaps, 0.99), errors.size()};
}

// The stamp of the last picture sent so far, where a span begins.
std::size_t last_picture() { return stamps.empty() ? 0 : stamps.size() - 1; }

void report_spacing(const std::string& name, const spacing& s) {
    result("spacing." + name + ".error_p99_ms", s.error_p99_ms);
    result("spacing." + name + ".error_median_ms", s.error_median_ms);
    result("spacing." + name + ".errors_over_1ms", static_cast<double>(s.errors_over_1ms));
    result("spacing." + name + ".gap_p99_ms", s.gap_p99_ms);
    result("spacing." + name + ".gaps", static_cast<double>(s.gaps));
}


void report_span(const std::string& phase, const usage& a, const usage& b) {
    const double wall_s = static_cast<double>(b.wall_ns - a.wall_ns) / 1e9;
    const double cpu_s = static_cast<double>(b.cpu_us - a.cpu_us) / 1e6;
    result(phase + ".wall_s", wall_s);
    result(phase + ".cpu_ms", cpu_s * 1e3);
    result(phase + ".busy_fraction", cpu_s / wall_s);
    result(phase + ".bytes_written", static_cast<double>(b.bytes_written - a.bytes_written));
    result(phase + ".write_calls", static_cast<double>(b.write_calls - a.write_calls));
    result(phase + ".sleeps", static_cast<double>(b.sleeps - a.sleeps));
}

int ready_fd = -1;

// Tells the driver that the next measured span begins.
void ready() {
    const char byte = 'R';
    if (write(ready_fd, &byte, 1) != 1) std::exit(3);
}

// Every store so far paid for and shown: a wait of no time settles the console.
void settle() { zot::pc::delay(0); }

// The title screen of the tour, settled on the terminal.
void background() {
    zot::clearscr(30, 31, "ZOT Screen Stuff Demo");
    zot::fill(4, 2, 19, 78, 30, '\xB0');
    settle();
}

// Runs draw() paced and settled (the last stores paid and shown) and reports
// its wall time against its emulated time.
struct pace_figures {
    double worst_frames = 0;    // the largest |wall - emulated|, in emulated frames
    double worst_fraction = 0;  // the same, as a fraction of the emulated time
    double worst_ratio = 1;     // wall / emulated of that run
    double wall = 0;            // sums over the runs, ns
    double emulated = 0;
    double cpu = 0;             // the process's CPU time over the runs, ns
};

long long cpu_ns() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Where a paced run's pictures lie in the output, for the driver's log:
// the first byte of its first picture, the end of its last, and the time
// the display owes from the first picture on (the stores and delays made
// after it). The driver times their arrival at the terminal.
void report_bytes(const char* name, int rep, std::size_t before, long long end_ns) {
    if (before + 1 >= stamps.size()) return;
    const stamp& first = stamps[before + 1];
    const std::string p = std::string("span.") + name + "." + std::to_string(rep);
    result(p + ".first_byte", static_cast<double>(first.bytes));
    result(p + ".end_byte", static_cast<double>(out_bytes));
    result(p + ".owed_ns", static_cast<double>((zot::pc::detail::retrace_count - first.stores) * zot::pc::pacing::line_ns +
                                               delays_ns - first.delays_ns));
    result(p + ".program_ns", static_cast<double>(end_ns - first.wall_ns));
}

// The stamps of the zooms: (first, end) of each run.
std::vector<std::pair<std::size_t, std::size_t>> zoom_spans;

template <typename F>
void pace_one(const char* name, int rep, F draw, pace_figures& f) {
    const long s0 = zot::pc::detail::retrace_count;
    const std::size_t first = last_picture();
    const long long c0 = cpu_ns();
    const long long t0 = now_ns();
    draw();
    settle();
    const long long t1 = now_ns();
    f.cpu += static_cast<double>(cpu_ns() - c0);
    if (std::string(name) == "zoombox") zoom_spans.emplace_back(first, stamps.size());
    report_bytes(name, rep, first, t1);
    const long stores = zot::pc::detail::retrace_count - s0;
    const double emulated = static_cast<double>(stores) * zot::pc::pacing::line_ns;
    const double wall = static_cast<double>(t1 - t0);
    const double off = wall > emulated ? wall - emulated : emulated - wall;
    if (off / emulated >= f.worst_fraction) {
        f.worst_fraction = off / emulated;
        f.worst_frames = off / zot::pc::pacing::frame_ns;
        f.worst_ratio = wall / emulated;
    }
    f.wall += wall;
    f.emulated += emulated;
    if (rep == 0) result(std::string("pace.") + name + ".stores", static_cast<double>(stores));
}

// The tour's fill window opening.
void fill_window_zoom() { zot::zoombox(5, 5, 15, 70, 14, 1, " Fill Demonstration "); }

// Runs of each paced operation: five, or two on a slow link, where each takes long.
int reps = 5;

// Every printable ASCII character in turn, a full screen of them.
std::string screen_text() {
    std::string s;
    for (int i = 0; i < zot::pc::screen_cells; ++i) s += static_cast<char>('!' + i % 94);
    return s;
}

// The paced runs; with full_screen also a full-screen attribute() and
// display(), whose CPU time per call is reported with fill's.
void pace(bool full_screen) {
    const unsigned char glyphs[] = {0xB1, 0xB2, 0xDB, 0xB0, 0xFE};
    const int attrs[] = {0x1E, 0x4F, 0x70, 0x2A, 0x1F};
    const std::string text = screen_text();
    pace_figures zoom, fill, attribute, display;
    for (int rep = 0; rep < reps; ++rep) {
        background();
        pace_one("zoombox", rep, fill_window_zoom, zoom);
        pace_one("fill", rep, [&] { zot::fill(1, 1, 25, 80, attrs[rep], static_cast<char>(glyphs[rep])); }, fill);
        if (!full_screen) continue;
        pace_one("attribute", rep, [&] { zot::attribute(1, 1, 25, 80, attrs[(rep + 1) % 5]); }, attribute);
        pace_one("display", rep, [&] { zot::display(1, 1, attrs[(rep + 2) % 5], text.c_str()); }, display);
    }
    report_spacing("zoombox", spacing_of(zoom_spans));
    for (const auto& [name, f] : {std::pair{"attribute", attribute}, std::pair{"display", display}, std::pair{"fill", fill}})
        if (f.emulated > 0) result(std::string("pace.") + name + ".cpu_ms_per_call", f.cpu / reps / 1e6);
    for (const auto& [name, f] : {std::pair{"zoombox", zoom}, std::pair{"fill", fill}}) {
        const std::string p = std::string("pace.") + name;
        result(p + ".wall_ms", f.wall / reps / 1e6);
        result(p + ".emulated_ms", f.emulated / reps / 1e6);
        result(p + ".worst_off_frames", f.worst_frames);
        result(p + ".worst_off_fraction", f.worst_fraction);
        result(p + ".worst_ratio", f.worst_ratio);
    }
}

// The zoom as a console that stores everything at once and sleeps once
// would show it: no frame comes due while it stores, so the console's wait
// at the end pays all of its time in one sleep and shows one picture. Its
// wall time is its emulated time, so pacing_accuracy scores it 1; the
// spacing figure must fail it.
void one_sleep_zoom() {
    background();
    const std::size_t first = last_picture();
    const long s0 = zot::pc::detail::retrace_count;
    const long due = zot::pc::detail::retrace_due;
    zot::pc::detail::retrace_due = LONG_MAX;
    const long long t0 = now_ns();
    fill_window_zoom();
    settle();
    const long long t1 = now_ns();
    zot::pc::detail::retrace_due = due;  // passed by now: the next store shows a frame and sets it anew
    const spacing s = spacing_of({{first, stamps.size()}});
    result("spacing.check.one_sleep.error_p99_ms", s.error_p99_ms);
    result("spacing.check.one_sleep.pictures", static_cast<double>(stamps.size() - first - 1));
    result("spacing.check.one_sleep.wall_vs_emulated",
           static_cast<double>(t1 - t0) /
               static_cast<double>((zot::pc::detail::retrace_count - s0) * zot::pc::pacing::line_ns));
}

// How long the program waits after the echo: at 9,600 baud the two
// pictures before it take up to two seconds to cross the link.
constexpr unsigned echo_wait_ms = 3000;

// What the program shows once it has seen the key that ends the storm.
constexpr char key_echo[] = "Key seen";

// Storm windows as the tour draws them: random place, colour and border, the
// name inside, a random moment open, closed again, until a key waits.
void storm() {
    static const char name[] = "Grace";
    const int cs = static_cast<int>(std::strlen(name)) + 4;
    background();
    zot::newwin(7, 10, 5, 55, 30, 1, "", zot::SH_LEFT);
    zot::wdisp(2, 4, 30, "Notice how the pop-ups don't destroy these windows!");
    zot::newwin(14, 40, 5, 33, 30, 1, "", zot::SH_LEFT);
    zot::wdisp(2, 4, 30, "And newwin()s are fast, too!");
    settle();
    const auto below = [](int n) { return static_cast<int>(zot::pc::rand() * static_cast<long>(n) / 32768); };
    ready();
    const usage a = take_usage();
    const std::size_t first_stamp = last_picture();
    long windows = 0;
    while (!zot::pc::kbhit()) {
        const int r = below(14) + 4;
        const int c = below(78 - cs) + 3;
        const int attr = below(127) + 1;
        const int border = below(3) + 1;
        const int td = below(100) + 5;
        const int opened = zot::newwin(r, c, 5, cs, attr, border, "", zot::SH_LEFT);
        if (opened) zot::display(r + 2, c + 2, attr, name);
        timed_delay(static_cast<unsigned>(td));
        if (opened) zot::rmwin();
        ++windows;
    }
    const usage b = take_usage();
    result("storm.key_seen_at_us", static_cast<double>(b.wall_ns / 1000));  // kbhit has just found it
    report_spacing("storm", spacing_of({{first_stamp, stamps.size()}}));
    // The key's echo: the driver times it from the key to this on the
    // terminal. The key taken, the echo drawn, then a wait as a program's
    // next screen makes one: the picture it is owed goes as soon as the
    // terminal has caught up, which on the slowest link takes a second or two.
    zot::pc::getch();
    zot::display(25, 1, 0x4F, key_echo);
    zot::pc::delay(echo_wait_ms);
    report_span("storm", a, b);
    result("storm.windows", static_cast<double>(windows));
    zot::killwins();
}

// getch with nothing to read: the program should sleep and nothing else.
void wait_for_key() {
    background();
    zot::center(12, 31, " Waiting for a key ");
    settle();
    ready();
    const usage a = take_usage();
    zot::pc::getch();
    const usage b = take_usage();
    report_span("wait", a, b);
}

}  // namespace

// Whether a write to the terminal begins an update: a synchronized update
// opened, or, to a terminal that gets no markers (it never reported the
// mode), any write without one, the way out's closing marker apart (a
// picture the terminal took only in part then counts again with its rest).
bool begins_update(const void* buf, size_t n) {
    const std::string_view bytes(static_cast<const char*>(buf), n);
    return bytes.starts_with(sync_begin) || bytes.find("\x1b[?2026") == std::string_view::npos;
}

// Stamps every update the console writes to the terminal (standard output)
// while the spans are measured; every write then goes on as it came.
extern "C" ssize_t write(int fd, const void* buf, size_t n) {
    if (stamping && fd == 1 && begins_update(buf, n) && stamps.size() < stamps.capacity())
        stamps.push_back({now_ns(), zot::pc::detail::retrace_count, delays_ns, out_bytes});
    const ssize_t r = syscall(SYS_write, fd, buf, n);
    if (fd == 1 && r > 0) out_bytes += r;
    return r;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: term_bench RESULTS|--first|--link=RESULTS READY_FD\n");
        return 2;
    }
    ready_fd = std::atoi(argv[2]);
    zot::pc::srand(1);
    if (std::strcmp(argv[1], "--first") == 0) {
        // Takes the terminal over: the probe and the first picture, a line
        // the driver waits for on the screen.
        zot::display(1, 1, 0x1F, "ZOT first picture");
        settle();
        return 0;
    }
    // The pace alone, on a slow link: --link=RESULTS.
    const bool link_only = std::strncmp(argv[1], "--link=", 7) == 0;
    const bool echo_only = std::strncmp(argv[1], "--echo=", 7) == 0;
    const char* results_path = link_only || echo_only ? argv[1] + 7 : argv[1];
    if (link_only) reps = 2;
    stamps.reserve(100'000);  // never grown inside write()
    settle();  // takes the terminal over
    stamping = true;
    if (!echo_only) pace(!link_only);
    if (!link_only && !echo_only) one_sleep_zoom();
    storm();
    if (!link_only && !echo_only) wait_for_key();
    // Where the way out's bytes begin: its last picture goes unpaced, as a
    // program that ends must end.
    result("output.end_byte", static_cast<double>(out_bytes));
    // Where each update began, for a line whose terminal sees no markers.
    for (const stamp& st : stamps) result("update_at", static_cast<double>(st.bytes));
    std::FILE* f = std::fopen(results_path, "w");
    if (!f) return 1;
    for (const std::string& line : results) std::fprintf(f, "%s\n", line.c_str());
    return std::fclose(f) == 0 ? 0 : 1;
}
