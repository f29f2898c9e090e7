// The mouse in the library, on the headless console: off unless a program
// turns it on; getkey's mouse codes with their cell and button; clicks and
// the wheel in the menu, the line editor and the message window, beside
// their keys, which behave as ever.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zot/console.h"
#include "zot/headless.h"
#include "zot/zot.h"
#include "headless_support.h"

namespace hl = zot::headless;

namespace {

using namespace zot_test;

// One thing the user does: a key, or a mouse event at a cell.
struct input {
    // The order of these kinds must match the names array in show, which is indexed by them: click
    // is 1 and must find "click" there.
    enum what_t { key, click, press, release, wheel } what;
    int a;           // the key; or the row
    int col = 0;
    int extra = 0;   // the button of click, press and release; the wheel's steps
};

// These builders let a script read as a list of actions. They share their names with the kinds, so
// the kinds are written input::key and so on. A key leaves col and extra at 0.
input key(int k) { return {input::key, k}; }
input click(int row, int col, int button = zot::MOUSE_LEFT) { return {input::click, row, col, button}; }
input press(int row, int col, int button = zot::MOUSE_LEFT) { return {input::press, row, col, button}; }
input release(int row, int col, int button = zot::MOUSE_LEFT) { return {input::release, row, col, button}; }
// The sign of steps gives the direction: wheel(9, 9, -2) is read back as two KEY_WHEEL_UP codes,
// wheel(9, 10, 1) as one KEY_WHEEL_DOWN.
input wheel(int row, int col, int steps) { return {input::wheel, row, col, steps}; }

// Puts the script on the console's queue in order, before the code under test runs. A click goes
// in as a press and a release, so it takes two reads; the press and release kinds queue just one
// half, for tests that need the halves apart.
void queue(const std::vector<input>& script) {
    for (const input& i : script) {
        switch (i.what) {
            case input::key: hl::press(i.a); break;
            case input::click: hl::click(i.a, i.col, i.extra); break;
            case input::press: hl::mouse_event(zot::pc::mouse_press, i.a, i.col, i.extra); break;
            case input::release: hl::mouse_event(zot::pc::mouse_release, i.a, i.col, i.extra); break;
            case input::wheel: hl::wheel(i.a, i.col, i.extra); break;
        }
    }
}

// Spells a script out for failure messages: a click at row 5, column 10 with button b becomes
// "click (5,10) b; ", and a key shows just its code.
std::string show(const std::vector<input>& script) {
    static const char* const names[] = {"key", "click", "press", "release", "wheel"};
    std::string s;
    for (const input& i : script) {
        s += names[i.what];
        s += i.what == input::key ? " " + std::to_string(i.a) : " (" + std::to_string(i.a) + "," + std::to_string(i.col) + ")";
        if (i.what != input::key) s += " " + std::to_string(i.extra);
        s += "; ";
    }
    return "[" + s + "]";
}

class Mouse : public console_test {};

// ---- getkey and the console ----

TEST_F(Mouse, IsOffUnlessTheProgramTurnsItOn) {
    // Events queued while it is off are never seen, not even by kbhit.
    EXPECT_EQ(hl::mouse_on(), 0);
    // The click and the wheel steps stand before the key, so getkey has to pass over them to
    // return 'a'.
    queue({click(5, 10), wheel(5, 10, 2), key('a')});
    EXPECT_EQ(zot::getkey(), 'a');
    queue({click(5, 10)});
    // With nothing but a click queued, kbhit must report no key, and the queue must count as
    // empty, or a caller that polls before reading would wait on an event it cannot get.
    EXPECT_EQ(zot::pc::kbhit(), 0);
    EXPECT_EQ(hl::keys_left(), 0);
    zot::mouseon();
    EXPECT_EQ(hl::mouse_on(), 1);
    zot::mouseoff();
    EXPECT_EQ(hl::mouse_on(), 0);
}

TEST_F(Mouse, OffAgainDropsTheEventsNotYetRead) {
    zot::mouseon();
    // Mouse events and keys are interleaved to show that mouseoff takes out the events alone and
    // keeps the keys in their order.
    queue({click(5, 10), key('a'), wheel(1, 1, -1), key('b')});
    zot::mouseoff();
    EXPECT_EQ(zot::getkey(), 'a');
    EXPECT_EQ(zot::getkey(), 'b');
}

TEST_F(Mouse, GetkeyReturnsTheMouseCodesWithTheirCellAndButton) {
    struct event_case {
        input in;
        std::vector<int> codes;
        int row, col, button;  // of the last event
    };
    // A click yields two codes and each wheel step one of its own. The wheel reports button 0, and
    // so does a release queued with button 0.
    const std::vector<event_case> cases = {
        {click(1, 1), {zot::KEY_MOUSE_PRESS, zot::KEY_MOUSE_RELEASE}, 1, 1, zot::MOUSE_LEFT},
        {click(25, 80, zot::MOUSE_RIGHT), {zot::KEY_MOUSE_PRESS, zot::KEY_MOUSE_RELEASE}, 25, 80, zot::MOUSE_RIGHT},
        {press(12, 40, zot::MOUSE_MIDDLE), {zot::KEY_MOUSE_PRESS}, 12, 40, zot::MOUSE_MIDDLE},
        {release(3, 7, zot::MOUSE_LEFT), {zot::KEY_MOUSE_RELEASE}, 3, 7, zot::MOUSE_LEFT},
        {release(3, 7, 0), {zot::KEY_MOUSE_RELEASE}, 3, 7, 0},
        {wheel(9, 9, -2), {zot::KEY_WHEEL_UP, zot::KEY_WHEEL_UP}, 9, 9, 0},
        {wheel(9, 10, 1), {zot::KEY_WHEEL_DOWN}, 9, 10, 0},
    };
    zot::mouseon();
    for (const event_case& c : cases) {
        queue({c.in});
        // Reads until the queue is empty, so a code too many shows as well as one missing.
        std::vector<int> got;
        while (hl::keys_left() > 0) got.push_back(zot::getkey());
        EXPECT_EQ(got, c.codes) << show({c.in});
        EXPECT_EQ(zot::mouserow(), c.row) << show({c.in});
        EXPECT_EQ(zot::mousecol(), c.col) << show({c.in});
        EXPECT_EQ(zot::mousebutton(), c.button) << show({c.in});
    }
}

TEST_F(Mouse, TheCellStaysTheLastEventsThroughTheKeysAfterIt) {
    zot::mouseon();
    // Neither key has a cell, so the press's row 4, column 5 must still be reported after both are
    // read.
    queue({press(4, 5), key(zot::KEY_DOWN), key('q')});
    EXPECT_EQ(zot::getkey(), zot::KEY_MOUSE_PRESS);
    EXPECT_EQ(zot::getkey(), zot::KEY_DOWN);
    EXPECT_EQ(zot::getkey(), 'q');
    EXPECT_EQ(zot::mouserow(), 4);
    EXPECT_EQ(zot::mousecol(), 5);
}

TEST_F(Mouse, ACellOffTheScreenIsNoEvent) {
    zot::mouseon();
    for (const auto& [row, col] : {std::pair{0, 1}, std::pair{26, 1}, std::pair{1, 0}, std::pair{1, 81}}) {
        // The cells are one step outside each side of the 25 by 80 screen. Such an event must not
        // enter the queue at all, even with the mouse on.
        queue({click(row, col), wheel(row, col, 1)});
        EXPECT_EQ(hl::keys_left(), 0) << row << "," << col;
    }
}

TEST_F(Mouse, TheCodesNeverCollideWithAKey) {
    // Key codes here run from 1 to 511 and the mouse codes lie above them, so one int can carry
    // either and ismouse can tell them apart.
    for (int k = 1; k <= 511; ++k) {
        ASSERT_FALSE(zot::ismouse(k)) << k;
        ASSERT_TRUE(zot::isanykey(k)) << k;
    }
    for (const int k : {zot::KEY_MOUSE_PRESS, zot::KEY_MOUSE_RELEASE, zot::KEY_WHEEL_UP, zot::KEY_WHEEL_DOWN}) {
        EXPECT_GT(k, 511);
        EXPECT_TRUE(zot::ismouse(k)) << k;
    }
    // Of the mouse codes just a press counts as "any key": a release or a wheel step must not
    // dismiss something that waits for one.
    EXPECT_TRUE(zot::isanykey(zot::KEY_MOUSE_PRESS));
    EXPECT_FALSE(zot::isanykey(zot::KEY_MOUSE_RELEASE));
    EXPECT_FALSE(zot::isanykey(zot::KEY_WHEEL_UP));
    EXPECT_FALSE(zot::isanykey(zot::KEY_WHEEL_DOWN));
}

TEST_F(Mouse, EveryKeyCodeComesBackAsItselfWithTheMouseOnOrOff) {
    // The round with the mouse off has to come first: the test does not turn the mouse off again
    // once it is on.
    for (const bool on : {false, true}) {
        if (on) zot::mouseon();
        for (int k = 1; k <= 511; ++k) {
            hl::press(k);
            ASSERT_EQ(zot::getkey(), k) << (on ? "mouse on" : "mouse off");
        }
    }
}

TEST_F(Mouse, AnykeyPassesOverReleasesAndTheWheel) {
    zot::mouseon();
    // The first anykey passes over a release and two wheel steps to reach the press; the second
    // passes over that press's release and another wheel step to reach 'k'. The cell and button
    // are checked between the two, while the press is the last event returned.
    queue({release(1, 1), wheel(2, 2, 1), wheel(2, 2, -1), press(7, 8, zot::MOUSE_RIGHT), release(7, 8), wheel(3, 3, 1), key('k')});
    EXPECT_EQ(zot::anykey(), zot::KEY_MOUSE_PRESS);
    EXPECT_EQ(zot::mouserow(), 7);
    EXPECT_EQ(zot::mousecol(), 8);
    EXPECT_EQ(zot::mousebutton(), zot::MOUSE_RIGHT);
    EXPECT_EQ(zot::anykey(), 'k');
}

// ---- showmenu ----

// The worked example's menu: 8 items on rows 9..16 from column 28, the
// widest 25 bytes, so the frame's sides stand in columns 26 and 54.
const char* const items[] = {
    "Tour the library", "Show every demonstration!", "Fill", "Colour escapes",
    "Boxes and windows", "Help line", "A", "Quit to the prompt", "",
};
// As in the menu's own tests, clrn is the attribute of the menu at rest and clrr that of the bar
// on the current item.
constexpr int clrn = 0x1E;
constexpr int clrr = 0x4F;
constexpr int first_item_row = 9;
constexpr int item_col = 28;

// The menu's result, or nothing while it still waits.
std::optional<int> run_menu(const std::vector<input>& script) {
    // The whole script is queued before the menu starts. If the menu wants more than it holds,
    // out_of_keys ends the wait and the window stays on the screen, which the tests that compare
    // waiting menus rely on.
    queue(script);
    try {
        return zot::showmenu(clrn, clrr, "Choose a demonstration", items);
    } catch (const hl::out_of_keys&) {
        return std::nullopt;
    }
}

// Items count from 0, so item_row(3) is row 12 and item_row(7) is row 16, the last above the
// frame's bottom on row 17.
int item_row(int j) { return first_item_row + j; }

struct menu_case {
    const char* name;
    std::vector<input> script;
    // An empty optional expects the menu to be still waiting when the script runs out; -1 is ESC.
    std::optional<int> result;
};

// A press on an item's row in columns 27 to 53, between the frame's sides, chooses it, text or
// blank. Cases where a click must be ignored end with Enter and expect 0: the bar has not left the
// first item. Wheel steps wrap over the 8 items, so 9 down from item 0 ends on item 1 and 1 up
// ends on item 7.
const std::vector<menu_case> menu_cases = {
    {"a click on an item's text", {click(item_row(3), 30)}, 3},
    {"a click on the last item", {click(item_row(7), item_col)}, 7},
    {"a click on the first, the bar already there", {click(item_row(0), 40)}, 0},
    {"a click in the blank left of the text", {click(item_row(5), 27)}, 5},
    {"a click in the blank right of the widest", {click(item_row(1), 53)}, 1},
    {"a click right of a short item's text", {click(item_row(6), 50)}, 6},
    {"a press alone chooses", {press(item_row(4), 30)}, 4},
    {"a click on the left side of the frame", {click(item_row(3), 26), key(zot::KEY_ENTER)}, 0},
    {"a click on the right side of the frame", {click(item_row(3), 54), key(zot::KEY_ENTER)}, 0},
    {"a click on the title row", {click(8, 40), key(zot::KEY_ENTER)}, 0},
    {"a click on the bottom of the frame", {click(17, 40), key(zot::KEY_ENTER)}, 0},
    {"a click on the shadow", {click(item_row(2), 25), key(zot::KEY_ENTER)}, 0},
    {"a click far off the menu", {click(2, 3), click(24, 79), key(zot::KEY_ENTER)}, 0},
    {"a click elsewhere waits on", {click(2, 3)}, std::nullopt},
    {"the right button on an item", {click(item_row(3), 30, zot::MOUSE_RIGHT), key(zot::KEY_ENTER)}, 0},
    {"the middle button on an item", {click(item_row(3), 30, zot::MOUSE_MIDDLE), key(zot::KEY_ENTER)}, 0},
    {"a release alone on an item", {release(item_row(3), 30), key(zot::KEY_ENTER)}, 0},
    {"the wheel down twice", {wheel(12, 40, 2), key(zot::KEY_ENTER)}, 2},
    {"the wheel up from the first wraps to the last", {wheel(12, 40, -1), key(zot::KEY_ENTER)}, 7},
    {"the wheel down past the last wraps to the first", {wheel(12, 40, 9), key(zot::KEY_ENTER)}, 1},
    {"the wheel anywhere on the screen", {wheel(1, 1, 3), wheel(25, 80, -1), key(zot::KEY_ENTER)}, 2},
    {"the wheel, then a click elsewhere chooses that", {wheel(12, 40, 3), click(item_row(5), 30)}, 5},
    {"keys as ever, the mouse on", {key(zot::KEY_DOWN), key(zot::KEY_END), key(zot::KEY_UP), key(zot::KEY_ENTER)}, 6},
    {"ESC as ever", {wheel(12, 40, 2), key(zot::KEY_ESC)}, -1},
};

TEST_F(Mouse, MenuTakesClicksOnItsItemsAndTheWheel) {
    for (const menu_case& c : menu_cases) {
        // A menu that chose on a press leaves the release queued, and one still waiting leaves its
        // window up, so each case needs a fresh console.
        fresh_console();
        zot::mouseon();
        EXPECT_EQ(run_menu(c.script), c.result) << c.name << " " << show(c.script);
    }
}

TEST_F(Mouse, MenuWithTheMouseOffTakesNoClick) {
    // Had the click been taken the result would be 3, and with the wheel alone 2; 0 shows that
    // Enter found the bar where it started.
    EXPECT_EQ(run_menu({click(item_row(3), 30), wheel(12, 40, 2), key(zot::KEY_ENTER)}), 0);
}

TEST_F(Mouse, TheWheelMovesTheBarAsTheCursorKeysDo) {
    // The screen after each wheel step equals the one after the cursor key.
    struct pair_case {
        std::vector<input> by_wheel;
        std::vector<input> by_keys;
    };
    // Each pair ends on the same item by different routes: 3 down and 1 up is item 2, and 8 down
    // wraps to item 0, as End and then Down do.
    const std::vector<pair_case> cases = {
        {{wheel(12, 40, 1)}, {key(zot::KEY_DOWN)}},
        {{wheel(12, 40, -1)}, {key(zot::KEY_UP)}},
        {{wheel(12, 40, 3), wheel(12, 40, -1)}, {key(zot::KEY_DOWN), key(zot::KEY_DOWN), key(zot::KEY_DOWN), key(zot::KEY_UP)}},
        {{wheel(12, 40, 8)}, {key(zot::KEY_END), key(zot::KEY_DOWN)}},
    };
    for (const pair_case& c : cases) {
        fresh_console();
        zot::mouseon();
        // Both menus must still be waiting when their screens are taken: one that returned would
        // have put the old screen back, and the snapshots would match whatever the bar had done.
        ASSERT_FALSE(run_menu(c.by_wheel).has_value()) << show(c.by_wheel);
        const auto by_wheel = snapshot();
        fresh_console();
        ASSERT_FALSE(run_menu(c.by_keys).has_value()) << show(c.by_keys);
        EXPECT_EQ(snapshot(), by_wheel) << show(c.by_wheel) << " against " << show(c.by_keys);
    }
}

TEST_F(Mouse, AClickedMenuLeavesTheScreenAsItFoundItAndTheReleaseForTheNextReader) {
    zot::fill(1, 1, 25, 80, 0x2A, 'x');
    const auto before = snapshot();
    zot::mouseon();
    // The menu returns on the press, so the click's other half is still in the queue. A caller
    // that reads on after a clicked menu has to expect that release first.
    ASSERT_EQ(run_menu({click(item_row(2), 30)}), 2);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_EQ(hl::keys_left(), 1) << "the release is the next reader's";
    EXPECT_EQ(zot::getkey(), zot::KEY_MOUSE_RELEASE);
}

// ---- getline ----

constexpr int field_row = 10, field_col = 5, field_len = 10;

// Edits "abcdef" in the field over the script; the text it returns with,
// and the key that ended it (0 while it still waits).
struct edit_result {
    std::string text;
    int key;
    // Lets EXPECT_EQ compare the text and the ending key in one step.
    bool operator==(const edit_result&) const = default;
};

edit_result run_edit(const std::vector<input>& script) {
    // Ten characters and the terminator, the most the field can hold. The six letters leave four
    // blank cells, which the clicks behind the text use.
    char buf[field_len + 1] = "abcdef";
    queue(script);
    // Stays 0 when getline is cut short by out_of_keys; the key codes used here start at 1, so 0
    // cannot be mistaken for one. The text is then returned as the buffer stands.
    int k = 0;
    try {
        k = zot::getline(field_row, field_col, field_len, 0x1F, 0x70, buf, zot::GL_ANY);
    } catch (const hl::out_of_keys&) {
    }
    return {buf, k};
}

// Whether the editor is in insert mode: its label, read while it waits (it
// puts the cells back on leaving). Out of keys, it leaves no key behind.
bool in_insert_mode() {
    // Call this with an empty queue: the editor has to run out of keys at once, so that the
    // exception leaves its label on the screen to be read. A queued key would be consumed by this
    // throwaway field.
    char buf[4] = "";
    try {
        zot::getline(1, 1, 3, 7, 7, buf, zot::GL_ANY);
    } catch (const hl::out_of_keys&) {
    }
    return hl::cell_char(25, 71) == 'I';
}

// The mode lasts from one edit to the next, but a reset starts the editor
// afresh in overwrite mode: each case sets the one it needs after the reset.
void set_insert(bool insert) {
    // Ins toggles the mode, so it is pressed just when the mode differs from the one wanted; Enter
    // then closes the throwaway edit. The check at the end opens the editor once more to see that
    // the mode outlasted it.
    if (in_insert_mode() != insert) {
        char buf[4] = "";
        hl::press(zot::KEY_INS);
        hl::press(zot::KEY_ENTER);
        zot::getline(1, 1, 3, 7, 7, buf, zot::GL_ANY);
    }
    ASSERT_EQ(in_insert_mode(), insert);
}

struct edit_case {
    const char* name;
    bool insert;
    std::vector<input> script;
    edit_result want;
};

// The field covers columns 5 to 14, so a click on column 8 is index 8 - 5 = 3, the 'd': X gives
// "abcXef" when overwriting, "abcXdef" when inserting, and Backspace there removes the 'c'. Behind
// the text the cursor goes to index 6. An ignored click leaves it on the first letter, hence
// "Xbcdef". The first-cell case presses End beforehand, so that the same result proves the click
// moved the cursor.
const std::vector<edit_case> edit_cases = {
    {"a click on a letter, then a letter over it", false, {click(field_row, 8), key('X'), key(13)}, {"abcXef", 13}},
    {"a click on a letter, then a letter before it", true, {click(field_row, 8), key('X'), key(13)}, {"abcXdef", 13}},
    {"a click on the first cell", false, {key(zot::KEY_END), click(field_row, 5), key('X'), key(13)}, {"Xbcdef", 13}},
    {"a click behind the text puts the cursor at its end", false, {click(field_row, 13), key('X'), key(13)}, {"abcdefX", 13}},
    {"a click on the field's last cell", true, {click(field_row, 14), key('X'), key(13)}, {"abcdefX", 13}},
    {"a click just past the field", false, {click(field_row, 15), key('X'), key(13)}, {"Xbcdef", 13}},
    {"a click just before the field", false, {click(field_row, 4), key('X'), key(13)}, {"Xbcdef", 13}},
    {"a click on the row above", false, {click(field_row - 1, 8), key('X'), key(13)}, {"Xbcdef", 13}},
    {"the right button on the field", false, {click(field_row, 8, zot::MOUSE_RIGHT), key('X'), key(13)}, {"Xbcdef", 13}},
    {"a release on the field", false, {release(field_row, 8), key('X'), key(13)}, {"Xbcdef", 13}},
    {"the wheel on the field", false, {wheel(field_row, 8, 1), wheel(field_row, 8, -1), key('X'), key(13)}, {"Xbcdef", 13}},
    {"mouse codes never end editing", false, {click(1, 1), wheel(2, 2, 1), release(3, 3)}, {"abcdef", 0}},
    {"then Backspace deletes left of the click", false, {click(field_row, 8), key(8), key(13)}, {"abdef", 13}},
    {"keys as ever after a click", false, {click(field_row, 8), key(zot::KEY_HOME), key('X'), key(zot::KEY_DOWN)},
     {"Xbcdef", zot::KEY_DOWN}},
};

TEST_F(Mouse, GetlineTakesAClickInItsFieldAsTheCursorsPlace) {
    for (const edit_case& c : edit_cases) {
        fresh_console();
        // The mode comes after the reset, which would undo it, and before the script is queued,
        // since set_insert needs the queue to itself.
        set_insert(c.insert);
        zot::mouseon();
        EXPECT_EQ(run_edit(c.script), c.want) << c.name << " " << show(c.script);
    }
}

TEST_F(Mouse, GetlineShowsTheCursorWhereTheClickPutIt) {
    zot::mouseon();
    // The result is not needed: the script holds no key that ends the edit, so the editor is left
    // waiting and the console's cursor can be read where the click put it.
    run_edit({click(field_row, 7)});
    EXPECT_EQ(hl::cursor_row(), field_row);
    EXPECT_EQ(hl::cursor_col(), 7);
    fresh_console();
    zot::mouseon();
    run_edit({click(field_row, 14)});
    // The six letters fill columns 5 to 10, so a click on column 14 lands on column 11, where the
    // next letter would go.
    EXPECT_EQ(hl::cursor_col(), field_col + 6) << "behind the text";
}

TEST_F(Mouse, GetlineWithTheMouseOffTakesNoClick) {
    set_insert(false);
    // X replaces the first letter; a click that counted would have given "abcXef".
    EXPECT_EQ(run_edit({click(field_row, 8), key('X'), key(13)}), (edit_result{"Xbcdef", 13}));
}

// ---- msgwin ----

const char* const message[] = {"Something happened.", " ", "Press any key.", ""};

// msgwin's result, or nothing while it still waits.
std::optional<int> run_msgwin(const std::vector<input>& script) {
    queue(script);
    try {
        return zot::msgwin(0x1E, message, "Note", zot::SH_RIGHT);
    } catch (const hl::out_of_keys&) {
        return std::nullopt;
    }
}

TEST_F(Mouse, MsgwinClosesOnAPressAnywhereAndSaysSo) {
    struct press_case {
        input in;
        int row, col, button;
    };
    // The cells include two opposite corners of the screen and the buttons all three, since the
    // window need not be hit and the left button is not required.
    const std::vector<press_case> cases = {
        {click(12, 40), 12, 40, zot::MOUSE_LEFT},
        {click(1, 1, zot::MOUSE_RIGHT), 1, 1, zot::MOUSE_RIGHT},
        {press(25, 80, zot::MOUSE_MIDDLE), 25, 80, zot::MOUSE_MIDDLE},
    };
    for (const press_case& c : cases) {
        fresh_console();
        zot::fill(1, 1, 25, 80, 0x2A, 'x');
        const auto before = snapshot();
        zot::mouseon();
        EXPECT_EQ(run_msgwin({c.in}), zot::KEY_MOUSE_PRESS) << show({c.in});
        // Where a whole click was queued its release is still unread, so the cell and button are
        // those of the press that closed the window.
        EXPECT_EQ(zot::mouserow(), c.row);
        EXPECT_EQ(zot::mousecol(), c.col);
        EXPECT_EQ(zot::mousebutton(), c.button);
        EXPECT_EQ(snapshot(), before) << show({c.in}) << ": the screen beneath is back";
        EXPECT_EQ(zot::cw, nullptr);
    }
}

TEST_F(Mouse, MsgwinStaysUpThroughReleasesAndTheWheel) {
    zot::mouseon();
    // The script runs out with the window still waiting, so neither the release nor a wheel step
    // in either direction closed it.
    EXPECT_EQ(run_msgwin({release(12, 40), wheel(12, 40, 2), wheel(12, 40, -1)}), std::nullopt);
    EXPECT_NE(zot::cw, nullptr) << "the window is still up";
    // The first window was left open by the exception; the second run must not start on top of it.
    fresh_console();
    zot::mouseon();
    EXPECT_EQ(run_msgwin({release(12, 40), wheel(12, 40, 1), key('k')}), 'k');
}

TEST_F(Mouse, MsgwinWithTheMouseOffTakesNoClick) {
    // A click that was seen would have returned KEY_MOUSE_PRESS before the ESC was read.
    EXPECT_EQ(run_msgwin({click(12, 40), key(zot::KEY_ESC)}), zot::KEY_ESC);
}

}  // namespace
