// The fast path in wall time: a full-screen fill(), attribute() and display()
// against byte loops that store the same bytes and against memset over the
// whole array, on the console it is linked with: the headless one, never
// due, or one due every 262 stores as the terminal console is. Ends with one
// "ratio NAME VALUE" line per figure, from the medians of the repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fast_path_loops.h"
#include "core/video.h"

namespace {

// Runs op once per iteration; the screen array counts as read afterwards, so
// no store can be dropped.
template <void (*op)()>
void run(benchmark::State& state) {
    bench::reset_console();
    for (auto _ : state) {
        op();
        benchmark::DoNotOptimize(zot::pc::video_ram);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * zot::pc::screen_bytes);
}

// Nine repetitions of a tenth of a second each: the medians move by a few
// per cent from run to run, as they did at half a second.
constexpr int repetitions = 9;
constexpr double min_time_s = 0.1;

BENCHMARK(run<bench::zot_fill>)->Name("zot_fill")->Repetitions(repetitions)->MinTime(min_time_s);
BENCHMARK(run<bench::byte_loop_fill>)->Name("byte_loop_fill")->Repetitions(repetitions)->MinTime(min_time_s);
BENCHMARK(run<bench::zot_attribute>)->Name("zot_attribute")->Repetitions(repetitions)->MinTime(min_time_s);
BENCHMARK(run<bench::byte_loop_attribute>)->Name("byte_loop_attribute")->Repetitions(repetitions)->MinTime(min_time_s);
BENCHMARK(run<bench::zot_display>)->Name("zot_display")->Repetitions(repetitions)->MinTime(min_time_s);
BENCHMARK(run<bench::byte_loop_display>)->Name("byte_loop_display")->Repetitions(repetitions)->MinTime(min_time_s);
BENCHMARK(run<bench::memset_screen>)->Name("memset")->Repetitions(repetitions)->MinTime(min_time_s);

// Keeps the median real time of every benchmark, by name, besides printing as usual.
class median_reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median_ns;

    median_reporter() : ConsoleReporter(OO_Tabular) {}  // no colour codes: the output goes to a file

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_ns[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    median_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.median_ns;
    for (const char* name : {"zot_fill", "byte_loop_fill", "zot_attribute", "byte_loop_attribute", "zot_display",
                             "byte_loop_display", "memset"})
        if (!t.count(name)) return 0;  // a filter left some out: no figures
    for (const auto& [name, ns] : t) std::printf("time %s %.1f ns\n", name.c_str(), ns);
    const std::string suffix = bench::console_suffix();
    const double ours = t["zot_fill"] + t["zot_attribute"] + t["zot_display"];
    const double loops = t["byte_loop_fill"] + t["byte_loop_attribute"] + t["byte_loop_display"];
    std::printf("ratio fill_vs_byte_loop%s %.2f\n", suffix.c_str(), ours / loops);
    for (const char* op : {"fill", "attribute", "display"}) {
        const double zot = t[std::string("zot_") + op];
        std::printf("ratio fill_vs_byte_loop%s.%s %.2f\n", suffix.c_str(), op, zot / t[std::string("byte_loop_") + op]);
        std::printf("ratio fill_vs_memset%s.%s %.2f\n", suffix.c_str(), op, zot / t["memset"]);
    }
    return 0;
}
