// A slow line's figures as the terminal sees them, from term_bench's results
// (where each paced run's pictures lie in the output, and the time the
// display owes them) and pty_drive's log (when each byte arrived, and what
// the program had written by then).
//
//   link_figures RESULTS LOG BYTES_PER_S
//
// For each run: from its first picture's first byte arriving to its last
// byte arriving, against the larger of the time the display owes and the
// time the line takes to carry those bytes (its own limit). Prints, for the
// worst run, "pace_at_terminal" (that ratio), "frames_late" (how much longer,
// in display frames), "owed_ms", "line_ms" and "terminal_ms", and the same
// ratio per operation; and "backlog_pictures", the most output ever queued
// on the line, counted in pictures (each picture queued counting the share
// of its bytes not yet arrived), with "backlog_bytes", while the program
// runs: up to its way out, whose last picture goes unpaced (as a program
// that ends must end; "backlog_pictures.with_way_out" counts it too).
// Without paced runs in RESULTS (term_bench --echo), the backlog only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/pacing.h"

namespace {

struct arrival {
    long long us;
    long long received;
    long long written;
};

struct span {
    double first_byte = -1, end_byte = -1, owed_ns = 0;
};

// When the terminal had received more than `bytes` bytes, or -1.
long long arrived_past(const std::vector<arrival>& reads, double bytes) {
    const auto it = std::find_if(reads.begin(), reads.end(), [&](const arrival& a) { return static_cast<double>(a.received) > bytes; });
    return it == reads.end() ? -1 : it->us;
}

// The pictures queued in (received, written]: each counts the share of its
// bytes in that range. starts are the pictures' first bytes, in order.
double pictures_queued(const std::vector<long long>& starts, long long end, long long received, long long written) {
    double n = 0;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const long long from = starts[k], to = k + 1 < starts.size() ? starts[k + 1] : end;
        const long long lo = std::max(from, received), hi = std::min(to, written);
        if (hi > lo && to > from) n += static_cast<double>(hi - lo) / static_cast<double>(to - from);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: link_figures RESULTS LOG BYTES_PER_S\n");
        return 2;
    }
    const double rate = std::atof(argv[3]);
    std::map<std::string, span> spans;
    std::ifstream results(argv[1]);
    std::string name;
    double value = 0;
    double way_out = -1;  // where the way out's bytes begin
    std::vector<long long> updates;  // where the program's updates began, as it wrote them
    while (results >> name >> value) {
        if (name == "output.end_byte") way_out = value;
        if (name == "update_at") updates.push_back(static_cast<long long>(value));
        if (name.rfind("span.", 0) != 0) continue;
        const std::size_t dot = name.rfind('.');
        span& s = spans[name.substr(5, dot - 5)];
        const std::string field = name.substr(dot + 1);
        if (field == "first_byte") s.first_byte = value;
        if (field == "end_byte") s.end_byte = value;
        if (field == "owed_ns") s.owed_ns = value;
    }
    std::vector<arrival> reads;
    std::vector<long long> starts;
    std::ifstream log(argv[2]);
    for (std::string line; std::getline(log, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        arrival a{};
        long long at = 0;
        if (kind == "read" && in >> a.us >> a.received >> a.written) reads.push_back(a);
        if (kind == "picture" && in >> at) starts.push_back(at);
    }
    // A terminal that never reported the synchronized-update mode got no
    // markers for the driver to find pictures by: the program's writes, as
    // it stamped them, stand for them.
    if (starts.empty()) starts = updates;
    if (reads.empty() || rate <= 0) {
        std::fprintf(stderr, "link_figures: no reads\n");
        return 1;
    }
    const double frame_ns = static_cast<double>(zot::pc::pacing::frame_ns);
    double worst = 0, late = 0, owed = 0, line = 0, seen = 0;
    std::map<std::string, double> by_op;
    for (const auto& [run, s] : spans) {
        const long long t0 = arrived_past(reads, s.first_byte), t1 = arrived_past(reads, s.end_byte - 1);
        if (t0 < 0 || t1 < 0) {
            std::fprintf(stderr, "link_figures: run %s never arrived whole\n", run.c_str());
            return 1;
        }
        const double terminal_ns = static_cast<double>(t1 - t0) * 1e3;
        const double line_ns = (s.end_byte - s.first_byte) / rate * 1e9;
        const double limit = std::max(s.owed_ns, line_ns);
        const double ratio = terminal_ns / limit;
        const std::string op = run.substr(0, run.find('.'));
        by_op[op] = std::max(by_op[op], ratio);
        if (ratio < worst) continue;
        worst = ratio;
        late = (terminal_ns - limit) / frame_ns;
        owed = s.owed_ns;
        line = line_ns;
        seen = terminal_ns;
    }
    const long long end = reads.back().received;
    const long long running_end = way_out < 0 ? end : std::min(end, static_cast<long long>(way_out));
    std::vector<long long> running_starts;
    for (const long long at : starts)
        if (at < running_end) running_starts.push_back(at);
    double backlog = 0, with_way_out = 0;
    long long backlog_bytes = 0;
    for (const arrival& a : reads) {
        const long long written = std::min(a.written, end);  // the program's own files come after its output
        with_way_out = std::max(with_way_out, pictures_queued(starts, end, a.received, written));
        const long long running = std::min(written, running_end);
        backlog = std::max(backlog, pictures_queued(running_starts, running_end, a.received, running));
        backlog_bytes = std::max(backlog_bytes, running - a.received);
    }
    if (!spans.empty())
        std::printf("pace_at_terminal %.4f\nframes_late %.3f\nowed_ms %.2f\nline_ms %.2f\nterminal_ms %.2f\n", worst, late, owed / 1e6,
                line / 1e6, seen / 1e6);
    for (const auto& [op, r] : by_op) std::printf("pace_at_terminal.%s %.4f\n", op.c_str(), r);
    std::printf("backlog_pictures %.3f\nbacklog_bytes %lld\nbacklog_pictures.with_way_out %.3f\n", backlog, backlog_bytes,
                with_way_out);
    // The largest and the mean update while the program runs.
    long long largest = 0, total = 0;
    for (std::size_t k = 0; k + 1 < running_starts.size(); ++k) {
        largest = std::max(largest, running_starts[k + 1] - running_starts[k]);
        total += running_starts[k + 1] - running_starts[k];
    }
    const std::size_t n = running_starts.size() > 1 ? running_starts.size() - 1 : 1;
    std::printf("largest_update %lld\nmean_update %.1f\n", largest, static_cast<double>(total) / static_cast<double>(n));
    return 0;
}
