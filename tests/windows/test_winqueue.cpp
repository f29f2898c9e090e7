// The Windows console's key events into the key queue: reads of events as
// ReadConsoleInputW gives them, under the terminal's bound, so that no flood
// of keys (a paste, a held key, keys piled up) keeps ESC from the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyqueue.h"
#include "windows/winkeys.h"

namespace {

using namespace zot::pc;
using winkeys::event;
namespace vk = winkeys::vk;

constexpr int esc = 27;
constexpr std::size_t room_in_a_paste = keyqueue::capacity - keyqueue::kept_for_typing;

event down(int vkey, unsigned ch, unsigned repeat = 1) { return {true, vkey, ch, 0, repeat}; }
event up(int vkey, unsigned ch) { return {false, vkey, ch, 0}; }
event letter(char c) { return down(c - 'a' + vk::letter_a, static_cast<unsigned>(c)); }
const event esc_down = down(vk::escape, 27);

using reads = std::vector<std::vector<event>>;

// count reads of per_read events each: letters pressed and let go, a..z over.
reads flood(std::size_t count, std::size_t per_read) {
    reads r;
    std::size_t made = 0;
    while (made < count) {
        r.emplace_back();
        for (std::size_t i = 0; i < per_read && made < count; ++i, ++made) {
            const char c = static_cast<char>('a' + made % 26);
            r.back().push_back(made % 2 ? up(c - 'a' + vk::letter_a, static_cast<unsigned>(c)) : letter(c));
        }
    }
    return r;
}

reads then(reads r, const reads& more) {
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

// Every read into a fresh key queue, then every key taken, in order.
std::vector<int> keys_after(const reads& r) {
    keyqueue::queue q;
    for (const auto& one : r) winkeys::queue_events(q, one.data(), one.size());
    std::vector<int> out;
    while (keyqueue::has_key(q)) out.push_back(keyqueue::take(q));
    return out;
}

std::string show(const std::vector<int>& keys) {
    std::string s;
    for (std::size_t i = 0; i < keys.size() && i < 12; ++i) s += std::to_string(keys[i]) + " ";
    return s + (keys.size() > 12 ? "... (" + std::to_string(keys.size()) + " keys)" : "");
}

struct flood_case {
    const char* name;
    reads r;
    std::size_t most_before_esc;  // keys the program works through before ESC, at most
};

// A key typed after any flood finds room, behind no more keys than a paste keeps.
TEST(WinQueue, EscAfterAFloodIsKeptBehindABoundedNumberOfKeys) {
    const flood_case table[] = {
        {"20,000 key events, 64 to a read", then(flood(20000, 64), {{esc_down}}), room_in_a_paste},
        {"20,000 key events in one read", then(flood(20000, 20000), {{esc_down}}), room_in_a_paste},
        {"a held key, its repeats folded into one event", {{down('A', 'a', 20000)}, {esc_down}}, room_in_a_paste},
        {"held keys in every read", then(reads(300, {down('A', 'a', 200), down('B', 'b', 200)}), {{esc_down}}),
         room_in_a_paste},
        {"keys one to a read up to the last place, then ESC with its key-up",
         then(flood(2 * (keyqueue::capacity - 1), 1), {{esc_down, up(vk::escape, 27)}}), keyqueue::capacity - 1},
    };
    for (const auto& k : table) {
        const std::vector<int> keys = keys_after(k.r);
        ASSERT_FALSE(keys.empty()) << k.name;
        EXPECT_EQ(keys.back(), esc) << k.name << ": ESC lost; " << show(keys);
        EXPECT_LE(keys.size() - 1, k.most_before_esc) << k.name << ": " << show(keys);
    }
}

struct keys_case {
    const char* name;
    reads r;
    std::vector<int> want;
};

// What a read gives: each key as often as its repeat count says, key-ups
// and lone modifiers nothing, a flood its first keys and none of its middle.
TEST(WinQueue, ReadsGiveTheirKeysInOrder) {
    std::vector<int> first_of_held(room_in_a_paste, 'a');
    std::vector<int> flood_start;
    for (std::size_t i = 0; i < room_in_a_paste; ++i) flood_start.push_back('a' + static_cast<int>((2 * i) % 26));
    const keys_case table[] = {
        {"one key", {{letter('q'), up('Q', 'q')}}, {'q'}},
        {"a repeat count", {{down('A', 'a', 3)}}, {'a', 'a', 'a'}},
        {"a repeat count of 0 as one key", {{down('A', 'a', 0)}}, {'a'}},
        {"key-ups and Shift alone are no keys", {{down(vk::shift, 0), up(vk::shift, 0), up('A', 'a')}}, {}},
        {"Alt-number pad composing: the release is the key",
         {{{true, vk::alt, 0, winkeys::left_alt}, {true, vk::numpad_0 + 1, 0, winkeys::left_alt},
           {false, vk::alt, 0x2591, 0}}},
         {0xB0}},
        {"a held key keeps its first repeats", {{down('A', 'a', 5000)}}, first_of_held},
        {"a flood keeps its first keys", flood(2000, 64), flood_start},
        {"a key alone after a flood", then(flood(2000, 64), {{letter('z')}}), [&] {
             std::vector<int> v = flood_start;
             v.push_back('z');
             return v;
         }()},
    };
    for (const auto& k : table) {
        const std::vector<int> keys = keys_after(k.r);
        EXPECT_EQ(keys, k.want) << k.name << ": " << show(keys);
    }
}

// Keys read one at a time are typed: the queue takes them up to its whole
// capacity, as the terminal's does, and drops only what is beyond.
TEST(WinQueue, KeysReadOneAtATimeFillTheWholeQueue) {
    const std::vector<int> keys = keys_after(flood(4 * keyqueue::capacity, 1));
    EXPECT_EQ(keys.size(), keyqueue::capacity);
}

}  // namespace
