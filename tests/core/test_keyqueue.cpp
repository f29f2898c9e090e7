// The queue of keys every paced console fills: the PC's bound, the cut of a
// paste that keeps room for typing, and mouse events dropped in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/keyqueue.h"
#include "core/mouse.h"
#include "zot/console.h"

namespace {

namespace kq = zot::pc::keyqueue;

std::vector<int> take_all(kq::queue& q) {
    std::vector<int> out;
    while (kq::has_key(q)) out.push_back(kq::take(q));
    return out;
}

// Typed keys, pasted keys, then typed keys again: what stays, and in order.
TEST(KeyQueue, ABoundForTypingAndACutPasteThatLeavesRoomForIt) {
    const struct {
        const char* what;
        std::size_t typed_before, pasted, typed_after;
        std::size_t kept_of_paste, kept_after;
    } table[] = {
        {"typing alone, within the bound", 10, 0, 0, 0, 0},
        {"typing beyond the bound", kq::capacity + 5, 0, 0, 0, 0},
        {"a paste that fits", 0, 20, 1, 20, 1},
        {"a paste too long: its first keys, room for typing after",
         0, 1000, kq::kept_for_typing, kq::capacity - kq::kept_for_typing, kq::kept_for_typing},
        {"a paste behind typed keys", 100, 50, 3, kq::capacity - kq::kept_for_typing - 100, 3},
    };
    for (const auto& c : table) {
        kq::queue q;
        for (std::size_t i = 0; i < c.typed_before; ++i) kq::push(q, 'a');
        kq::paste_begins(q);
        for (std::size_t i = 0; i < c.pasted; ++i) kq::push(q, 'p');
        kq::paste_ends(q);
        for (std::size_t i = 0; i < c.typed_after; ++i) kq::push(q, 27);
        const std::vector<int> keys = take_all(q);
        const std::size_t before = std::min(c.typed_before, kq::capacity);
        ASSERT_EQ(keys.size(), before + c.kept_of_paste + c.kept_after) << c.what;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const int want = i < before ? 'a' : i < before + c.kept_of_paste ? 'p' : 27;
            ASSERT_EQ(keys[i], want) << c.what << ": key " << i;
        }
        EXPECT_EQ(q.dropped, c.typed_before + c.pasted + c.typed_after - keys.size()) << c.what;
    }
}

// A paste that lost a key loses the rest of itself, even once room is made.
TEST(KeyQueue, ACutPasteLosesItsRestEvenWhenRoomComes) {
    kq::queue q;
    kq::paste_begins(q);
    for (std::size_t i = 0; i < kq::capacity; ++i) kq::push(q, 'p');
    take_all(q);
    kq::push(q, 'x');
    kq::paste_ends(q);
    kq::push(q, 'y');
    EXPECT_EQ(take_all(q), std::vector<int>{'y'});
}

// The mouse turned off drops the events waiting, and only them, in place.
TEST(KeyQueue, MouseOffDropsOnlyTheMouseEventsWaiting) {
    const int click = zot::pc::mouse::event(zot::pc::mouse_press, 3, 4, zot::pc::mouse_left);
    kq::queue q;
    kq::set_mouse(q, true);
    for (std::size_t i = 0; i < kq::capacity - 3; ++i) {  // so that the events wrap round the ring
        kq::push(q, 0);
        kq::take(q);
    }
    for (const int code : std::vector<int>{'a', click, 'b', click, click, 'c'}) kq::push(q, code);
    kq::set_mouse(q, false);
    EXPECT_FALSE(q.mouse);
    EXPECT_EQ(take_all(q), (std::vector<int>{'a', 'b', 'c'}));
}

// The codes in runs, "97 x100, 27", so that a long queue reads at a glance.
std::string runs(const std::vector<int>& codes) {
    std::string out;
    for (std::size_t i = 0; i < codes.size();) {
        std::size_t n = 1;
        while (i + n < codes.size() && codes[i + n] == codes[i]) ++n;
        out += (out.empty() ? "" : ", ") + std::to_string(codes[i]) + (n > 1 ? " x" + std::to_string(n) : "");
        i += n;
    }
    return out;
}

// Wheel steps are worth less than keys: a flood of them fills the queue
// only up to the room kept for typing, so that the key or click after it
// still goes in; keys alone keep the whole bound.
TEST(KeyQueue, AFloodOfWheelStepsLeavesRoomForTheKeysAfterIt) {
    namespace mouse = zot::pc::mouse;
    const int step = mouse::event(zot::pc::mouse_wheel_down, 5, 5, zot::pc::mouse_no_button);
    const int click = mouse::event(zot::pc::mouse_press, 3, 4, zot::pc::mouse_left);
    const std::size_t wheel_room = kq::capacity - kq::kept_for_typing;
    const struct {
        const char* what;
        std::size_t keys_before, steps;
        std::size_t steps_kept;
    } table[] = {
        {"a few steps", 0, 10, 10},
        {"steps up to the room", 0, wheel_room, wheel_room},
        {"a flood of a full queue", 0, kq::capacity, wheel_room},
        {"a flood of 1,000", 0, 1000, wheel_room},
        {"a flood behind typed keys", 100, 1000, wheel_room - 100},
        {"steps behind keys that fill the room", wheel_room + 5, 10, 0},
    };
    for (const auto& c : table) {
        kq::queue q;
        kq::set_mouse(q, true);
        for (std::size_t i = 0; i < c.keys_before; ++i) kq::push(q, 'a');
        for (std::size_t i = 0; i < c.steps; ++i) kq::push(q, step);
        kq::push(q, 27);
        kq::push(q, click);
        std::vector<int> want(c.keys_before, 'a');
        want.insert(want.end(), c.steps_kept, step);
        want.push_back(27);
        want.push_back(click);
        EXPECT_EQ(runs(take_all(q)), runs(want)) << c.what;
    }
}

}  // namespace
