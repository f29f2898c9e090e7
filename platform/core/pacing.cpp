// The emulated display clock; see pacing.h.
#include "pacing.h"

namespace platform::pacing {

void start(clock& c, long long now, long stores) {
    c.emulated_ns = now;
    c.stores = stores;
}

long long advance(clock& c, long stores, long long now) {
    c.emulated_ns += static_cast<long long>(stores - c.stores) * line_ns;
    c.stores = stores;
    // Behind by more than a frame: the rest is forgiven, never caught up in a rush.
    if (c.emulated_ns < now - frame_ns) c.emulated_ns = now - frame_ns;
    return c.emulated_ns;
}

bool done(const clock& c, long stores, long long now) {
    return c.emulated_ns + static_cast<long long>(stores - c.stores) * line_ns <= now;
}

void catch_up(clock& c, long stores, long long now) {
    c.emulated_ns += static_cast<long long>(stores - c.stores) * line_ns;
    c.stores = stores;
    if (c.emulated_ns < now) c.emulated_ns = now;
}

}  // namespace platform::pacing
