// The tour with the mouse: it turns the mouse on, a click on a menu item
// runs what Enter there would, and wherever it waits for any key a click
// does what the key does, the release behind the click ending nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_demo_support.h"

namespace {

using namespace demo_test;

// The menu's items lie on rows 9..16, from column 28.
int item_row(int item) { return 9 + item; }

// Where a click for "any key" goes: the title bar, away from every window.
constexpr int any_row = 2, any_col = 5;

// One step of a run: a key, or a click standing for one (any key, or the
// menu item of choose()).
struct step {
    enum what_t { key, any_click, item_click } what;
    int value;  // the key, or the item
};

step key(int k) { return {step::key, k}; }
step any_click() { return {step::any_click, 0}; }
step item_click(int item) { return {step::item_click, item}; }

void queue(const std::vector<step>& steps) {
    for (const step& s : steps) {
        if (s.what == step::key) hl::press(s.value);
        if (s.what == step::any_click) hl::click(any_row, any_col);
        if (s.what == step::item_click) hl::click(item_row(s.value), 30);
    }
}

// What a run left: the screen, the paper clock, the heap, the windows.
struct state_after {
    std::vector<unsigned char> screen;
    long elapsed;
    std::size_t heap;
    std::size_t windows;
    outcome::how_t how;
    int status;
    bool operator==(const state_after&) const = default;
};

state_after run_steps(const std::vector<step>& steps) {
    fresh_console();
    enter_name("Ada");
    queue(steps);
    const outcome o = run();
    return {zot_test::snapshot(), hl::elapsed_ms(), hl::heap_used(), windows().size(), o.how, o.status};
}

// The keys of a run with every "any key" a click instead: after each step
// the tour must stand where the keys alone leave it.
void expect_clicks_do_what_keys_do(const std::vector<step>& with_keys, const std::string& what) {
    std::vector<step> with_clicks = with_keys;
    for (step& s : with_clicks)
        if (s.what == step::key && s.value == 'x') s = any_click();
    for (std::size_t n = 1; n <= with_keys.size(); ++n) {
        const std::vector<step> keys(with_keys.begin(), with_keys.begin() + static_cast<std::ptrdiff_t>(n));
        const std::vector<step> clicks(with_clicks.begin(), with_clicks.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_TRUE(run_steps(clicks) == run_steps(keys)) << what << ": after step " << n;
    }
}

// The keys that choose item i at a fresh menu, and its click.
std::vector<step> menu_keys(int item) {
    std::vector<step> v(static_cast<std::size_t>(item), key(zot::KEY_DOWN));
    v.push_back(key(zot::KEY_ENTER));
    return v;
}

using DemoMouse = DemoTest;

TEST_F(DemoMouse, TheTourTurnsTheMouseOnFromItsStart) {
    EXPECT_EQ(hl::mouse_on(), 0);
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(hl::mouse_on(), 1) << "at the name prompt";
}

TEST_F(DemoMouse, AClickOnAMenuItemDoesWhatEnterOnItDoes) {
    for (int item = 0; item < 8; ++item) {
        const state_after by_keys = run_steps(menu_keys(item));
        const state_after by_click = run_steps({item_click(item)});
        EXPECT_TRUE(by_click == by_keys) << "item " << item;
        EXPECT_EQ(by_click.how, outcome::waiting) << "item " << item;
    }
}

TEST_F(DemoMouse, AClickElsewhereAtTheMenuDoesNothing) {
    const state_after menu = run_steps({});
    fresh_console();
    enter_name("Ada");
    hl::click(any_row, any_col);
    hl::click(8, 40);   // the menu's title
    hl::click(20, 40);  // below it
    ASSERT_EQ(run().how, outcome::waiting);
    expect_menu(0, "after clicks beside the menu");
    EXPECT_EQ(zot_test::snapshot(), menu.screen);
    EXPECT_EQ(hl::keys_left(), 0);
}

// Every place the tour waits for any key, reached by keys; then the key or
// a click, and on to the next.
struct any_key_case {
    const char* name;
    std::vector<step> steps;
};

std::vector<step> then(std::vector<step> a, const std::vector<step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<step> xs(int n) { return std::vector<step>(static_cast<std::size_t>(n), key('x')); }

const std::vector<any_key_case> any_key_cases = {
    {"clearscr() page", then(menu_keys(cs_item), xs(1))},
    {"helpline() page and its end", then(menu_keys(hl_item), xs(2))},
    {"display() pages", then(menu_keys(ds_item), xs(2))},
    {"fill() page and its end", then(menu_keys(fl_item), xs(2))},
    {"attribute() page, its plain text and its end", then(menu_keys(at_item), xs(3))},
    {"the window pages, the storm and the pile", then(menu_keys(wn_item), xs(4))},
    {"run through all", then(menu_keys(run_all), xs(14))},
    {"the closing message", {key(zot::KEY_ESC), key('x')}},
};

TEST_F(DemoMouse, WhereverTheTourWaitsForAnyKeyAClickDoesWhatTheKeyDoes) {
    for (const any_key_case& c : any_key_cases) expect_clicks_do_what_keys_do(c.steps, c.name);
}

TEST_F(DemoMouse, TheTourGoesRoundWithTheMouseAloneOnceNamed) {
    // Every demonstration from its menu item, every wait by a click.
    std::vector<step> steps;
    const int waits[] = {14, 1, 2, 2, 2, 3, 4, 0};
    for (int item = 0; item < 8; ++item) {
        steps.push_back(item_click(item));
        for (int j = 0; j < waits[item]; ++j) steps.push_back(any_click());
    }
    fresh_console();
    enter_name("Ada");
    queue(steps);
    ASSERT_EQ(run().how, outcome::waiting);
    expect_menu(0, "after every demonstration by the mouse");
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(hl::keys_left(), 0);
}

TEST_F(DemoMouse, AReleaseOrTheWheelEndsNoWait) {
    // On a page: still the page.
    fresh_console();
    enter_name("Ada");
    queue(menu_keys(cs_item));
    ASSERT_EQ(run().how, outcome::waiting);
    const auto page = zot_test::snapshot();
    fresh_console();
    enter_name("Ada");
    queue(menu_keys(cs_item));
    hl::mouse_event(zot::pc::mouse_release, 12, 40, zot::pc::mouse_left);
    hl::wheel(12, 40, 3);
    hl::wheel(12, 40, -3);
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(zot_test::snapshot(), page);
    // The storm: a release waiting does not stop it; the key behind it does,
    // after as many windows as with the key alone.
    const state_after by_key = [] {
        fresh_console();
        enter_name("Ada");
        queue(then(menu_keys(wn_item), xs(2)));
        hl::press_later(4, 's');
        const outcome o = run();
        return state_after{zot_test::snapshot(), hl::elapsed_ms(), hl::heap_used(), windows().size(), o.how, o.status};
    }();
    fresh_console();
    enter_name("Ada");
    queue(then(menu_keys(wn_item), xs(2)));
    hl::mouse_event(zot::pc::mouse_release, 12, 40, zot::pc::mouse_left);
    hl::press_later(4, 's');
    const outcome o = run();
    const state_after by_release_and_key{zot_test::snapshot(), hl::elapsed_ms(), hl::heap_used(), windows().size(), o.how,
                                         o.status};
    EXPECT_TRUE(by_release_and_key == by_key) << "the storm ran as long, and the pile after it";
    EXPECT_GT(by_key.elapsed, 2000) << "the storm took its time";
}

}  // namespace
