// The emulated display clock; see pacing.h.
#include "core/pacing.h"

namespace zot::pc::pacing {

namespace {

// When the stores counted up to the counter value stores are done, on the
// clock as it stands.
long long due(const clock& c, long stores) { return c.emulated_ns + static_cast<long long>(stores - c.stores) * line_ns; }

// Those stores counted: the clock stands where they are done.
void count(clock& c, long stores) {
    c.emulated_ns = due(c, stores);
    c.stores = stores;
}

}  // namespace

void start(clock& c, long long now, long stores) {
    c.emulated_ns = now;
    c.stores = stores;
}

long long advance(clock& c, long stores, long long now) {
    count(c, stores);
    // Behind by more than a frame: the rest is forgiven, never caught up in a rush.
    if (c.emulated_ns < now - frame_ns) c.emulated_ns = now - frame_ns;
    return c.emulated_ns;
}

bool done(const clock& c, long stores, long long now) {
    return due(c, stores) <= now;
}

void catch_up(clock& c, long stores, long long now) {
    count(c, stores);
    if (c.emulated_ns < now) c.emulated_ns = now;
}

}  // namespace zot::pc::pacing
