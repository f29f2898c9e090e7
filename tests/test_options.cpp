// What a program of its own may choose: the heap's room, the display's pace,
// and colours by name.
#include <cstddef>
#include <string>

#include "headless_support.h"
#include "zot/console.h"

namespace {

using namespace zot_test;
using namespace zot;

class options : public console_test {
protected:
    void TearDown() override {
        killwins();
        zot::pc::set_pace(1);
    }
};

// Opens full-screen windows until newwin fails or max are open; returns how many opened.
int open_full_windows(int max) {
    int n = 0;
    while (n < max && newwin(1, 1, 24, 79, 0x1F, BORDER_SINGLE, "", SH_NONE)) ++n;
    return n;
}

// What one full-screen window holds of the heap while it is open.
std::size_t full_window_bytes() {
    open_full_windows(1);
    const std::size_t bytes = hl::heap_used();
    killwins();
    return bytes;
}

TEST_F(options, the_heap_room_decides_how_many_windows_open) {
    const std::size_t w = full_window_bytes();
    ASSERT_GT(w, 4000u);
    struct room_case {
        std::size_t room;
        int windows;
    };
    const room_case cases[] = {
        {0, 0},
        {w - 1, 0},
        {w, 1},
        {3 * w + w - 1, 3},
        {zot::pc::heap_default_room, static_cast<int>(zot::pc::heap_default_room / w)},
        {40 * w, 40},
    };
    for (const room_case& c : cases) {
        fresh_console();
        zot::pc::set_heap_room(c.room);
        EXPECT_EQ(open_full_windows(100), c.windows) << "room " << c.room;
    }
}

TEST_F(options, the_default_room_is_too_small_for_twenty_full_screen_windows) {
    EXPECT_LT(open_full_windows(20), 20);
    killwins();
    zot::pc::set_heap_room(20 * full_window_bytes());
    EXPECT_EQ(open_full_windows(20), 20);
}

TEST_F(options, a_room_below_what_is_held_keeps_the_windows_and_refuses_more) {
    ASSERT_EQ(open_full_windows(3), 3);
    zot::pc::set_heap_room(0);
    const auto before = snapshot();
    EXPECT_EQ(newwin(5, 5, 5, 20, 0x4E, BORDER_DOUBLE, "no room", SH_RIGHT), 0);
    EXPECT_EQ(snapshot(), before);
    killwins();  // the windows held still close and give their room back
    EXPECT_EQ(hl::heap_used(), 0u);
    EXPECT_EQ(cw, nullptr);
}

TEST_F(options, drawing_with_the_pace_off_stores_the_same_cells_and_waits_for_no_retrace) {
    // The same drawing, paced and not: the same screen, and no stores counted
    // (none waits for a retrace, so no console has any to pace) while off.
    auto draw = [] {
        fill(1, 1, 25, 80, 0x1E, '\xB0');
        attribute(3, 3, 4, 40, 0x4E);
        display(10, 5, 0x1F, "paced or not");
        zoombox(5, 10, 12, 50, 0x70, BORDER_DOUBLE_TOP, "[ box ]");
    };
    draw();
    const auto paced = snapshot();
    const long paced_stores = hl::stores();
    ASSERT_GT(paced_stores, 4000);

    fresh_console();
    zot::pc::set_pace(0);
    draw();
    EXPECT_EQ(snapshot(), paced);
    EXPECT_EQ(hl::stores(), 0);

    zot::pc::set_pace(1);
    draw();
    EXPECT_EQ(hl::stores(), paced_stores);
}

TEST_F(options, the_pace_is_on_at_start) {
    fill(1, 1, 25, 80, 7, ' ');
    EXPECT_EQ(hl::stores(), 2000);
    zot::pc::set_pace(0);
    hl::reset();
    fill(1, 1, 25, 80, 7, ' ');
    EXPECT_EQ(hl::stores(), 2000) << "reset() puts the pace back on";
}

// The attribute bytes the tour uses, spelt with the colours' names.
TEST(colours, makeattr_gives_the_pc_attribute_bytes) {
    struct attr_case {
        int fg, bg, blink, byte;
        const char* what;
    };
    constexpr attr_case cases[] = {
        {LIGHT_GREY, BLACK, 0, 0x07, "grey on black"},
        {DARK_GREY, BLACK, 0, 0x08, "dark grey on black, the shadow"},
        {YELLOW, BLUE, 0, 0x1E, "yellow on blue"},
        {WHITE, BLUE, 0, 0x1F, "bright white on blue"},
        {YELLOW, RED, 0, 0x4E, "yellow on red"},
        {BLACK, LIGHT_GREY, 0, 0x70, "black on grey"},
        {LIGHT_CYAN, MAGENTA, 1, 0xDB, "blinking light cyan on magenta"},
        {BROWN, GREEN, 0, 0x26, "brown on green"},
        {LIGHT_RED, CYAN, 0, 0x3C, "light red on cyan"},
        {LIGHT_BLUE, BLACK, 0, 0x09, "light blue"},
        {LIGHT_GREEN, BLACK, 0, 0x0A, "light green"},
        {LIGHT_MAGENTA, BLACK, 0, 0x0D, "light magenta"},
        {WHITE, WHITE, 0, 0x7F, "a bright background does not blink"},
        {WHITE, BLACK, 7, 0x8F, "any non-zero blink"},
    };
    for (const attr_case& c : cases) EXPECT_EQ(makeattr(c.fg, c.bg, c.blink), c.byte) << c.what;
    // Usable where a constant is required.
    static_assert(makeattr(YELLOW, RED) == 0x4E);
}

}  // namespace
