// The fast path in wall time: a full-screen fill(), attribute() and display()
// against plain loops that store the same bytes, on the console it is linked
// with: the headless one, never due, or one due every 262 stores as the
// terminal console is. Ends with one "ratio NAME VALUE" line per
// figure, from the medians of the repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fast_path_loops.h"
#include "platform/video.h"

namespace {

// Runs op once per iteration; the screen array counts as read afterwards, so
// no store can be dropped.
template <void (*op)()>
void run(benchmark::State& state) {
    bench::reset_console();
    for (auto _ : state) {
        op();
        benchmark::DoNotOptimize(platform::video_ram);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * platform::screen_bytes);
}

constexpr int repetitions = 9;

BENCHMARK(run<bench::zot_fill>)->Name("zot_fill")->Repetitions(repetitions);
BENCHMARK(run<bench::plain_fill>)->Name("plain_fill")->Repetitions(repetitions);
BENCHMARK(run<bench::zot_attribute>)->Name("zot_attribute")->Repetitions(repetitions);
BENCHMARK(run<bench::plain_attribute>)->Name("plain_attribute")->Repetitions(repetitions);
BENCHMARK(run<bench::zot_display>)->Name("zot_display")->Repetitions(repetitions);
BENCHMARK(run<bench::plain_display>)->Name("plain_display")->Repetitions(repetitions);
BENCHMARK(run<bench::zot_batched_fill>)->Name("batched_fill")->Repetitions(repetitions);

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
    for (const char* name : {"zot_fill", "plain_fill", "zot_attribute", "plain_attribute", "zot_display",
                             "plain_display", "batched_fill"})
        if (!t.count(name)) return 0;  // a filter left some out: no figures
    for (const auto& [name, ns] : t) std::printf("time %s %.1f ns\n", name.c_str(), ns);
    const double ours = t["zot_fill"] + t["zot_attribute"] + t["zot_display"];
    const double plain = t["plain_fill"] + t["plain_attribute"] + t["plain_display"];
    const char* name = bench::figure_name();
    std::printf("ratio %s %.2f\n", name, ours / plain);
    std::printf("ratio %s.fill %.2f\n", name, t["zot_fill"] / t["plain_fill"]);
    std::printf("ratio %s.attribute %.2f\n", name, t["zot_attribute"] / t["plain_attribute"]);
    std::printf("ratio %s.display %.2f\n", name, t["zot_display"] / t["plain_display"]);
    std::printf("ratio %s.if_batched %.2f\n", name, t["batched_fill"] / t["plain_fill"]);
    return 0;
}
