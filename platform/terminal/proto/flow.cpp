// Pictures paced by the terminal's answers (flow.h).
#include "flow.h"

#include <algorithm>

namespace platform::flow {

void answered(state& s, int n) {
    if (n <= 0) return;
    s.heard = true;
    if (s.probe_late) s.on = true;
    s.probe_late = false;
    s.answered = std::min(s.sent, s.answered + n);
}

// The ring holds the send times of the requests in flight, by their number:
// never more than most_in_flight of them, as may_send sees to it.
bool may_send(state& s, long long now_ns) {
    if (!s.on || in_flight(s) < most_in_flight) return true;
    const long long oldest = s.sent_ns[static_cast<std::size_t>(s.answered % most_in_flight)];
    if (now_ns - oldest < answer_timeout_ns) return false;
    s.on = s.heard;
    s.heard = false;
    forget(s);
    return true;
}

void sent(state& s, long long now_ns) {
    s.sent_ns[static_cast<std::size_t>(s.sent % most_in_flight)] = now_ns;
    ++s.sent;
}

}  // namespace platform::flow
