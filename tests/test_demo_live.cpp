// The live demonstrations, replayed: with the clock fixed the random values
// are known, so every block, recolouring and window can be checked where it
// must land.
#include <array>
#include <string>
#include <vector>

#include "test_demo_support.h"

namespace {

using namespace demo_test;

// The fill and attribute windows' interior.
constexpr int top = 6;
constexpr int bottom = 18;
constexpr int left = 6;
constexpr int right = 73;

struct cell {
    int ch;
    int at;
};
using picture = std::array<std::array<cell, 81>, 26>;  // [row][col], both from 1

// A fresh window interior: blanks in yellow on black.
picture empty_interior() {
    picture p{};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) p[y][x] = {' ', 14};
    return p;
}

// Starts the generator as the tour does, then skips what came before.
void replay_from(int draws_before) {
    zot::pc::srand(seed);
    for (int j = 0; j < draws_before; ++j) zot::pc::rand();
}

// The 750 blocks of the fill demonstration.
picture fill_model(int draws_before) {
    picture p = empty_interior();
    replay_from(draws_before);
    for (int n = 0; n < 750; ++n) {
        const int r = below(12) + 6;
        const int rs = below(15 - r) + 1;
        const int c = below(68) + 6;
        const int cs = below(74 - c) + 1;
        const int a = below(127) + 1;
        const int b = below(255) + 1;
        for (int y = r; y < r + rs; ++y)
            for (int x = c; x < c + cs; ++x) p[y][x] = {b, a};
    }
    return p;
}

struct plain_line {
    int row;
    std::string text;
};
const plain_line plain_text[] = {
    {7, "Here is some rather plain looking text in plain old"},
    {9, "boring light grey (yawn).  Not at all exciting, not at"},
    {11, "all sexy.  Who'd wanna stare at an ugly screen like"},
    {13, "this all day?"},
    {15, "Please press a key to jazz this joint up!"},
};

picture plain_model() {
    picture p = empty_interior();
    for (const plain_line& l : plain_text)
        for (std::size_t j = 0; j < l.text.size(); ++j)
            p[l.row][12 + static_cast<int>(j)] = {static_cast<unsigned char>(l.text[j]), 7};
    return p;
}

// The 500 recolourings of the attribute demonstration.
picture recolour_model() {
    picture p = plain_model();
    replay_from(0);
    for (int n = 0; n < 500; ++n) {
        const int r = below(12) + 6;
        const int rs = below(19 - r) + 1;
        const int c = below(68) + 6;
        const int cs = below(74 - c) + 1;
        const int a = below(127) + 1;
        for (int y = r; y < r + rs; ++y)
            for (int x = c; x < c + cs; ++x) p[y][x].at = a;
    }
    return p;
}

// The first interior cell where the screen differs from the picture, or "".
std::string interior_mismatch(const picture& p) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (hl::cell_char(y, x) != p[y][x].ch || hl::cell_attr(y, x) != p[y][x].at)
                return "(" + std::to_string(y) + "," + std::to_string(x) + "): screen " +
                       std::to_string(hl::cell_char(y, x)) + "/" + std::to_string(hl::cell_attr(y, x)) +
                       ", expected " + std::to_string(p[y][x].ch) + "/" + std::to_string(p[y][x].at);
    return "";
}

using FillDemo = DemoTest;

TEST_F(FillDemo, DrawsItsBlocksInTheWindowAndLeavesRowEighteenAlone) {
    enter_name("");
    choose(fl_item);
    any_key();
    ASSERT_EQ(run().how, outcome::waiting);
    expect_box({5, 5, 15, 70, 14, 1, " Fill Demonstration ", zot::SH_RIGHT}, "fill window");
    EXPECT_EQ(interior_mismatch(fill_model(0)), "");
    EXPECT_EQ(cells(18, left, right - left + 1), std::string(right - left + 1, ' ')) << "row 18";
    EXPECT_EQ(attr_mismatch(18, left, 1, right - left + 1, 14), "") << "row 18";
    expect_helpline(to_menu_help, 30, "after the fills");
    EXPECT_EQ(windows().size(), 1u) << "the fill window stays open";
}

using AttributeDemo = DemoTest;

TEST_F(AttributeDemo, ShowsThePlainTextFirst) {
    enter_name("");
    choose(at_item);
    any_key();
    ASSERT_EQ(run().how, outcome::waiting);
    expect_box({5, 5, 15, 70, 14, 1, " Attribute Demonstration ", zot::SH_RIGHT}, "attribute window");
    EXPECT_EQ(interior_mismatch(plain_model()), "");
}

TEST_F(AttributeDemo, RecoloursTheTextAndKeepsItsCharacters) {
    enter_name("");
    choose(at_item);
    keys(2);
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(interior_mismatch(recolour_model()), "");
    expect_helpline(to_menu_help, 30, "after the recolouring");
    EXPECT_EQ(windows().size(), 1u) << "the attribute window stays open";
}

// ESC at the plain text draws no random value: a fill demonstration after it
// starts from the seed's first value.
TEST_F(AttributeDemo, EscAtThePlainTextRecoloursNothing) {
    enter_name("");
    choose(at_item);
    any_key();
    hl::press(zot::KEY_ESC);
    choose(fl_item);
    any_key();
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(interior_mismatch(fill_model(0)), "");
}

// ---- Windows: the storm and the pile ----

struct drawn_window {
    int r, c, a, b;
};

// Replays the storm's windows (five draws each) and returns the pile's
// (four draws each), for windows cs columns wide.
std::vector<drawn_window> pile_model(int storm_windows, int pile_windows, int cs) {
    replay_from(0);
    std::vector<drawn_window> pile;
    for (int n = 0; n < storm_windows + pile_windows; ++n) {
        drawn_window w{};
        w.r = below(14) + 4;
        w.c = below(78 - cs) + 3;
        w.a = below(127) + 1;
        w.b = below(3) + 1;
        if (n < storm_windows) {
            below(100);  // the storm window's pause
        } else {
            pile.push_back(w);
        }
    }
    return pile;
}

void to_the_storm(const char* name) {
    enter_name(name);
    choose(wn_item);
    keys(2);
}

// The name the tour uses for a typed one.
std::string used_name(const std::string& typed) { return typed.empty() ? "Friend" : typed; }

// The fixed windows at the bottom of the stack, with their texts.
void expect_fixed_windows(const std::vector<const zot::zotwin*>& open, const std::string& what) {
    ASSERT_GE(open.size(), 2u) << what;
    const zot::zotwin* second = open[open.size() - 2];
    const zot::zotwin* first = open[open.size() - 1];
    EXPECT_EQ(first->topr, 7) << what;
    EXPECT_EQ(first->topc, 8) << what;
    EXPECT_EQ(second->topr, 14) << what;
    EXPECT_EQ(second->topc, 38) << what;
}

struct pile_case {
    const char* name;
    std::string typed;
    int storm_windows;
};

void PrintTo(const pile_case& p, std::ostream* os) { *os << p.name; }

class PileUntilTheHeapIsFull : public DemoTest, public ::testing::WithParamInterface<pile_case> {};

TEST_P(PileUntilTheHeapIsFull, EveryWindowWhereItsDrawsPutIt) {
    const pile_case& pc = GetParam();
    to_the_storm(pc.typed.c_str());
    hl::press_later(pc.storm_windows, 's');
    ASSERT_EQ(run().how, outcome::waiting);
    const std::string name = used_name(pc.typed);
    const int cs = static_cast<int>(name.size()) + 4;
    const auto open = windows();
    ASSERT_GE(open.size(), 3u);
    expect_fixed_windows(open, pc.name);
    const int piled = static_cast<int>(open.size()) - 2;
    const std::vector<drawn_window> model = pile_model(pc.storm_windows, piled, cs);
    std::size_t held = window_bytes(5, 55, zot::SH_LEFT) + window_bytes(5, 33, zot::SH_LEFT);
    for (int n = 0; n < piled; ++n) {
        const zot::zotwin* w = open[piled - 1 - n];  // the first pile window lies lowest
        const drawn_window& d = model[n];
        const std::string what = std::string(pc.name) + " window #" + std::to_string(n + 1);
        EXPECT_EQ(w->topr, d.r) << what;
        EXPECT_EQ(w->topc, d.c - 2) << what;
        EXPECT_EQ(w->botc, d.c + cs) << what;
        EXPECT_EQ(w->att, d.a) << what;
        EXPECT_EQ(w->bor, d.b) << what;
        // Frame within rows 4..21 and columns 3..79, so the left shadow stays on the screen.
        EXPECT_TRUE(d.r >= 4 && d.r + 4 <= 21 && d.c >= 3 && d.c + cs - 1 <= 79) << what;
        held += window_bytes(5, cs, zot::SH_LEFT);
    }
    // The topmost window shows whole: its number, the name in its colour, its shadow.
    const drawn_window& last = model[piled - 1];
    expect_box({last.r, last.c, 5, cs, last.a, last.b, "#" + std::to_string(piled), zot::SH_LEFT}, "top window");
    EXPECT_EQ(cells(last.r + 2, last.c + 2, static_cast<int>(name.size())), name);
    EXPECT_EQ(hl::cell_attr(last.r + 2, last.c + 2), last.a);
    // The storm closed every window it opened; the pile stopped for want of heap.
    EXPECT_EQ(hl::heap_used(), held);
    EXPECT_LT(zot::pc::heap_default_room - hl::heap_used(), window_bytes(5, cs, zot::SH_LEFT));
    expect_helpline(to_menu_help, 30, pc.name);
}

const pile_case pile_cases[] = {
    {"friend_after_five_storm_windows", "", 5},
    {"short_name_after_one", "Ada", 1},
    {"full_name_after_three", "Abcdefghijklmnopqrstuvwxyz0123", 3},
};

INSTANTIATE_TEST_SUITE_P(Names, PileUntilTheHeapIsFull, ::testing::ValuesIn(pile_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using WindowDemo = DemoTest;

// A key at the pile's end closes everything; the menu then holds only its own
// window, and a fill demonstration after it starts right after the draws of
// four storm and seven pile windows.
TEST_F(WindowDemo, PileStopsOnAKeyAndEveryWindowCloses) {
    to_the_storm("");
    hl::press_later(4, 's');
    hl::press_later(6, 'p');
    ASSERT_EQ(run().how, outcome::waiting);
    expect_menu(0, "after the pile");
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(hl::heap_used(), window_bytes(10, 29, zot::SH_LEFT)) << "the heap as at the first menu";
}

// A pile that filled the heap (its key comes only long after the heap is
// full) is closed whole by the next key: back at the menu the heap holds the
// menu alone, and at the end nothing at all.
TEST_F(WindowDemo, FullPileThenAKeyGivesEveryBlockBack) {
    to_the_storm("");
    hl::press_later(3, 's');
    hl::press_later(100000, 'p');
    ASSERT_EQ(run().how, outcome::waiting);
    expect_menu(0, "after the full pile");
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(hl::heap_used(), window_bytes(10, 29, zot::SH_LEFT));
    fresh_console();
    to_the_storm("");
    hl::press_later(3, 's');
    hl::press_later(100000, 'p');
    hl::press(zot::KEY_ESC);
    any_key();
    const outcome o = run();
    ASSERT_EQ(o.how, outcome::returned) << to_string(o);
    EXPECT_EQ(hl::heap_used(), 0u);
    EXPECT_EQ(zot::cw, nullptr);
}

TEST_F(WindowDemo, PileStopsAfterTheWindowThatFoundTheKey) {
    to_the_storm("");
    hl::press_later(4, 's');
    hl::press_later(6, 'p');
    choose(fl_item);
    any_key();
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(interior_mismatch(fill_model(4 * 5 + 7 * 4)), "");
}

// A key already waiting skips the storm, and the pile still pushes one window.
TEST_F(WindowDemo, WaitingKeySkipsTheStormAndThePileStillPushesOne) {
    to_the_storm("");
    hl::press('s');
    hl::press('p');
    choose(fl_item);
    any_key();
    ASSERT_EQ(run().how, outcome::waiting);
    EXPECT_EQ(hl::elapsed_ms(), 2000) << "no storm pauses";
    EXPECT_EQ(interior_mismatch(fill_model(1 * 4)), "");
}

TEST_F(WindowDemo, EscAfterTheStormLeavesTheFixedWindowsForTheMenuToClose) {
    to_the_storm("");
    hl::press_later(2, zot::KEY_ESC);
    ASSERT_EQ(run().how, outcome::waiting);
    expect_menu(0, "after ESC at the storm");
    EXPECT_EQ(windows().size(), 1u);
}

TEST_F(WindowDemo, FixedWindowsShowTheirTextsOneColumnInsideTheFrame) {
    hl::set_heap_limit(window_bytes(5, 55, zot::SH_LEFT) + window_bytes(5, 33, zot::SH_LEFT));
    to_the_storm("");
    hl::press('s');
    ASSERT_EQ(run().how, outcome::waiting);
    expect_box({7, 10, 5, 55, 30, 1, "", zot::SH_LEFT}, "first fixed window");
    expect_box({14, 40, 5, 33, 30, 1, "", zot::SH_LEFT}, "second fixed window");
    const std::string first = "Notice how the pop-ups don't destroy these windows!";
    const std::string second = "And newwin()s are fast, too!";
    EXPECT_EQ(cells(9, 11, static_cast<int>(first.size()) + 2), " " + first + " ");
    EXPECT_EQ(cells(16, 41, static_cast<int>(second.size()) + 1), " " + second);
}

// With room for the two fixed windows and no more, no storm window opens; the
// storm must then close none, or it would take the fixed windows away.
TEST_F(WindowDemo, StormWindowsThatDoNotOpenCloseNothing) {
    hl::set_heap_limit(window_bytes(5, 55, zot::SH_LEFT) + window_bytes(5, 33, zot::SH_LEFT) + 50);
    to_the_storm("");
    hl::press_later(5, 's');
    ASSERT_EQ(run().how, outcome::waiting);
    const auto open = windows();
    EXPECT_EQ(open.size(), 2u);
    expect_fixed_windows(open, "after a storm without heap");
    EXPECT_TRUE(shows(9, 12, "Notice "));
    EXPECT_TRUE(shows(16, 42, "And "));
    EXPECT_GE(hl::elapsed_ms(), 2000 + 5 * 5) << "the storm's pauses still ran";
    expect_helpline(to_menu_help, 30, "after a pile without heap");
}

}  // namespace
