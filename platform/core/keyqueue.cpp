// The bounded queue of keys and mouse events; see keyqueue.h.
#include "core/keyqueue.h"

#include "core/mouse.h"

namespace zot::pc::keyqueue {

namespace {

void put(queue& q, int code) { q.ring[(q.head + q.count++) % capacity] = code; }

// A step of the wheel: one of many a flick sends, each worth less than a key.
bool wheel_step(int code) {
    if (!mouse::is_event(code)) return false;
    const int kind = mouse::kind_of(code);
    return kind == mouse_wheel_up || kind == mouse_wheel_down;
}

}  // namespace

// A paste that has lost one key loses the rest of itself too. A paste and
// the wheel's steps leave room for typing.
void push(queue& q, int code) {
    const std::size_t room = q.in_paste || wheel_step(code) ? capacity - kept_for_typing : capacity;
    if (q.in_paste && !q.paste_cut && q.count >= room) q.paste_cut = true;
    if ((q.in_paste && q.paste_cut) || q.count >= room) {
        ++q.dropped;
        return;
    }
    put(q, code);
}

int take(queue& q) {
    const int code = q.ring[q.head];
    q.head = (q.head + 1) % capacity;
    --q.count;
    return code;
}

void set_mouse(queue& q, bool on) {
    q.mouse = on;
    if (on) return;
    const std::size_t was = q.count;
    q.count = 0;
    for (std::size_t i = 0; i < was; ++i) {
        const int code = q.ring[(q.head + i) % capacity];
        if (!mouse::is_event(code)) put(q, code);
    }
}

}  // namespace zot::pc::keyqueue
