// Windows console mouse records to mouse events: tables of the records
// ReadConsoleInputW gives (MOUSE_EVENT_RECORD's fields) one after another,
// with the buttons held carried from each to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/mouse.h"
#include "zot/console.h"
#include "windows/winkeys.h"

namespace {

using namespace zot::pc::winkeys;
namespace mouse = zot::pc::mouse;

// Short names for the button masks in the tables; buttons held together are joined with |, and
// none is the state after the last release.
constexpr unsigned none = 0;
constexpr unsigned left = left_button;
constexpr unsigned right = right_button;
constexpr unsigned middle = middle_button;

// A wheel record's button state: the turn in the high word.
unsigned turn(int amount) { return static_cast<unsigned>(static_cast<unsigned short>(static_cast<short>(amount))) << 16; }

// Turns a mouse code into text such as "press 5 10 1": kind, row, column, button. The order of
// kinds must follow the numbers kind_of returns, as they index the array. Row and column count
// from 1, so a record at x 9, y 4 reads as row 5, column 10; the button is 0 for a wheel step.
std::string word(int code) {
    static const char* const kinds[] = {"press", "release", "up", "down"};
    return std::string(kinds[mouse::kind_of(code)]) + " " + std::to_string(mouse::row_of(code)) + " " +
           std::to_string(mouse::col_of(code)) + " " + std::to_string(mouse::button_of(code));
}

// A run of records and what it must add up to. The events are one list for the whole run, so a
// record that gives none leaves no mark there.
struct record_case {
    const char* name;
    std::vector<mouse_record> records;  // from nothing held
    std::vector<std::string> events;    // all the records' events, in order
    unsigned held_after;
};

// At most 65 characters with 32-bit values, so buf has room. Buttons are in hex to keep a wheel
// turn in the high word apart from the buttons in the low one.
std::string show(const mouse_record& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(x %d y %d buttons 0x%08X flags 0x%X)", r.x, r.y, r.buttons, r.flags);
    return buf;
}

// A wheel step is 120: 360 gives three events, -1200 would be ten but is held to three, and 30
// still counts as one. A press at x 85 is beyond column 80 and gives no event, yet the button is
// remembered, so its later release at x 9, y 4 comes out as "release 5 10 1".
const std::vector<record_case> cases = {
    {"left click", {{9, 4, left, 0}, {9, 4, none, 0}}, {"press 5 10 1", "release 5 10 1"}, none},
    {"right click at the far corner", {{79, 24, right, 0}, {79, 24, none, 0}}, {"press 25 80 3", "release 25 80 3"}, none},
    {"middle press held", {{0, 0, middle, 0}}, {"press 1 1 2"}, middle},
    {"a second button while the first is held",
     {{3, 3, left, 0}, {3, 3, left | right, 0}, {3, 3, right, 0}, {3, 3, none, 0}},
     {"press 4 4 1", "press 4 4 3", "release 4 4 1", "release 4 4 3"},
     none},
    {"two buttons in one record, left first", {{3, 3, left | middle | right, 0}}, {"press 4 4 1", "press 4 4 2", "press 4 4 3"},
     left | middle | right},
    {"a double click's second press", {{5, 5, left, 0}, {5, 5, none, 0}, {5, 5, left, double_click}, {5, 5, none, 0}},
     {"press 6 6 1", "release 6 6 1", "press 6 6 1", "release 6 6 1"},
     none},
    {"motion with a button held is no event", {{5, 5, left, 0}, {6, 5, left, mouse_moved}, {7, 5, none, 0}},
     {"press 6 6 1", "release 6 8 1"},
     none},
    {"motion alone", {{5, 5, none, mouse_moved}}, {}, none},
    {"a button up during motion is its release", {{5, 5, left, 0}, {6, 5, none, mouse_moved}}, {"press 6 6 1", "release 6 7 1"},
     none},
    {"buttons beyond the third do not count", {{5, 5, 0x0008 | 0x0010, 0}}, {}, none},
    {"wheel forward is up", {{40, 11, turn(120), mouse_wheeled}}, {"up 12 41 0"}, none},
    {"wheel back is down", {{40, 11, turn(-120), mouse_wheeled}}, {"down 12 41 0"}, none},
    {"a fast turn is steps", {{40, 11, turn(360), mouse_wheeled}}, {"up 12 41 0", "up 12 41 0", "up 12 41 0"}, none},
    {"a turn of many steps gives three", {{40, 11, turn(-1200), mouse_wheeled}}, {"down 12 41 0", "down 12 41 0", "down 12 41 0"},
     none},
    {"a fine wheel's small turn is one step", {{40, 11, turn(30), mouse_wheeled}}, {"up 12 41 0"}, none},
    {"the wheel with a button held keeps it held", {{1, 1, left, 0}, {1, 1, left | turn(120), mouse_wheeled}, {1, 1, none, 0}},
     {"press 2 2 1", "up 2 2 0", "release 2 2 1"},
     none},
    {"the sideways wheel", {{40, 11, turn(120), mouse_hwheeled}}, {}, none},
    {"a click off the picture is none, its button still held",
     {{85, 4, left, 0}, {9, 30, left, mouse_moved}, {9, 4, none, 0}},
     {"release 5 10 1"},
     none},
    {"below the picture", {{9, 25, left, 0}, {9, 25, none, 0}}, {}, none},
};

TEST(WinMouse, RecordsToEvents) {
    for (const record_case& c : cases) {
        // Starts from nothing for each case, so a button left held by one, as in the middle press,
        // cannot leak into the next.
        unsigned held = 0;
        std::vector<std::string> got;
        std::string shown;
        for (const mouse_record& r : c.records) {
            // map_mouse compares the record's buttons with held and updates held for the next
            // record, so the records must go through in order.
            const mouse_events e = map_mouse(r, held);
            // One record can give no event or several; only the first count entries of codes
            // belong to it.
            for (int i = 0; i < e.count; ++i) got.push_back(word(e.codes[i]));
            shown += show(r) + " ";
        }
        EXPECT_EQ(got, c.events) << c.name << ": " << shown;
        // Checked apart from the events, since a press off the picture changes held without giving
        // any.
        EXPECT_EQ(held, c.held_after) << c.name << ": " << shown;
    }
}

TEST(WinMouse, EveryEventIsAboveEveryKey) {
    unsigned held = 0;
    const mouse_events e = map_mouse({0, 0, left, 0}, held);
    // ASSERT_EQ stops the test here if there is no event, as codes[0] would then mean nothing.
    ASSERT_EQ(e.count, 1);
    // Key codes end at 511, so a caller can tell a mouse code from a key by its value alone.
    EXPECT_GT(e.codes[0], 511);
    EXPECT_TRUE(mouse::is_event(e.codes[0]));
}

}  // namespace
