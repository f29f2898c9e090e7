// Placeholder terminal console: enough to link a program; replaced by the real one.
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/console.h"
#include "platform/video.h"

namespace platform {

bool monochrome() { return false; }
void detail::retrace_slow() { detail::retrace_due = LONG_MAX; }
int getch() { return std::getchar() & 0xFF; }
int kbhit() { return 0; }
void delay(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void sleep(unsigned s) { std::this_thread::sleep_for(std::chrono::seconds(s)); }
long time(long* t) {
    const long now = static_cast<long>(std::time(nullptr));
    if (t) *t = now;
    return now;
}
void exit(int status) { std::exit(status); }

}  // namespace platform
