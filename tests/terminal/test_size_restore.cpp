// The terminal's old size put back on leaving, on its own: which sizes taken
// after the request to grow are the terminal's answer to it, and which the
// user's.
#include "terminal/pure/size_restore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace size_restore = zot::pc::size_restore;

// The leave string handed to both asked and leaving: CSI ? 1049 l, which takes the terminal off
// its alternate screen. Where no size goes back, leaving must return exactly this.
const std::string plain = "\x1b[?1049l";

// What happens after the request: the wait's end, then resizes, with or
// without keys typed before each.
struct event {
    // A key event leaves cols and rows at 0, and the loop below never reads them for it.
    enum { wait_ends, resize, key } what;
    int cols = 0;
    int rows = 0;
};

// The size asked for keeps whichever side is already big enough, so 80x24 counts as grown at 80x25
// and 70x30 at 80x30. With no events at all, leaving comes straight after asked, and the old size
// still goes back, since the terminal may yet grow.
TEST(SizeRestore, TheOldSizeGoesBackWhereTheTerminalGrewThenOrLater) {
    const struct {
        const char* name;
        int cols, rows;  // before the request
        std::vector<event> events;
        bool back;
    } cases[] = {
        {"grew within the wait", 80, 24, {{event::wait_ends, 80, 25}}, true},
        {"grew within the wait, then the user's size", 80, 24, {{event::wait_ends, 80, 25}, {event::resize, 100, 30}}, false},
        {"never grew", 80, 24, {{event::wait_ends, 80, 24}}, false},
        {"grew after the wait", 80, 24, {{event::wait_ends, 80, 24}, {event::resize, 80, 25}}, true},
        {"grew after the wait, wider too", 70, 30, {{event::wait_ends, 70, 30}, {event::resize, 80, 30}}, true},
        {"after the wait, to another size", 80, 24, {{event::wait_ends, 80, 24}, {event::resize, 90, 40}}, false},
        {"after the wait and a key: the user's", 80, 24,
         {{event::wait_ends, 80, 24}, {event::key}, {event::resize, 80, 25}}, false},
        {"grew late, then the user's size", 80, 24,
         {{event::wait_ends, 80, 24}, {event::resize, 80, 25}, {event::resize, 120, 40}}, false},
        {"the user's size, then the one asked for", 80, 24,
         {{event::wait_ends, 80, 24}, {event::resize, 90, 40}, {event::resize, 80, 25}}, false},
        {"a signal before the wait ends", 80, 24, {}, true},
    };
    for (const auto& c : cases) {
        size_restore::state s;
        size_restore::asked(s, c.cols, c.rows, plain);
        // Stays set once a key has come, so each later resize in the case is told of it too.
        bool typed = false;
        for (const event& e : c.events) {
            if (e.what == event::wait_ends) size_restore::waited(s, e.cols, e.rows);
            if (e.what == event::key) {
                size_restore::typed(s);
                typed = true;
            }
            if (e.what == event::resize) size_restore::took(s, e.cols, e.rows, typed);
        }
        // CAN first, which ends any control sequence cut off midway, then the resize with rows
        // before columns: 80x24 gives CSI 8;24;80 t, then the leave string.
        const std::string back = "\x18\x1b[8;" + std::to_string(c.rows) + ";" + std::to_string(c.cols) + "t" + plain;
        EXPECT_EQ(std::string(size_restore::leaving(s, plain)), c.back ? back : plain) << c.name;
    }
}

// No call to typed here: the last argument of took must be enough by itself, though 80x25 is the
// very size asked for.
TEST(SizeRestore, InputWaitingAtTheResizeMakesItTheUsers) {
    size_restore::state s;
    size_restore::asked(s, 80, 24, plain);
    size_restore::waited(s, 80, 24);
    size_restore::took(s, 80, 25, true);
    EXPECT_EQ(std::string(size_restore::leaving(s, plain)), plain);
}

// Without asked the state holds no old size, so even a resize to 80x25 with no key typed must
// leave the string as given.
TEST(SizeRestore, NothingGoesBackWhereTheTerminalWasNeverAsked) {
    size_restore::state s;
    EXPECT_EQ(std::string(size_restore::leaving(s, plain)), plain);
    size_restore::took(s, 80, 25, false);
    EXPECT_EQ(std::string(size_restore::leaving(s, plain)), plain);
}

}  // namespace
