// The fast path in instructions: runs one operation a hundred times with
// callgrind's collection on around the calls only. Run it as
//   valgrind --tool=callgrind --collect-atstart=no fast_path_ir NAME
// and divide the total by 100. Outside valgrind it just runs.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>

#include "fast_path_loops.h"

namespace {

struct operation {
    const char* name;
    void (*run)();
};

constexpr operation operations[] = {
    {"zot_fill", bench::zot_fill},           {"byte_loop_fill", bench::byte_loop_fill},
    {"zot_attribute", bench::zot_attribute}, {"byte_loop_attribute", bench::byte_loop_attribute},
    {"zot_display", bench::zot_display},     {"byte_loop_display", bench::byte_loop_display},
    {"memset", bench::memset_screen},
};

constexpr int calls = 100;

}  // namespace

int main(int argc, char** argv) {
    for (const operation& op : operations) {
        if (argc != 2 || std::strcmp(argv[1], op.name) != 0) continue;
        bench::reset_console();
        op.run();  // the first store hands over to the console once; not measured
        CALLGRIND_TOGGLE_COLLECT;
        for (int i = 0; i < calls; ++i) op.run();
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("calls %d\n", calls);
        return 0;
    }
    std::fprintf(stderr, "usage: fast_path_ir NAME (");
    for (const operation& op : operations) std::fprintf(stderr, " %s", op.name);
    std::fprintf(stderr, " )\n");
    return 2;
}
