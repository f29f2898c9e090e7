// The tour's tutorial pages, help lines and ways back to the menu, seen on
// the screen wherever the program waits for a key.
#include <ostream>
#include <vector>

#include "test_demo_support.h"

namespace {

using namespace demo_test;

// Where the program is: the menu item chosen and the keys pressed after it.
struct place {
    // Both the index in the menu and the number of Down presses that choose() queues before Enter.
    int item;
    int keys_after;
};

// Only queues keys: Enter for an empty name, Down p.item times, Enter, then 'x' for each key after
// that. The program does not start until run(), so a test may still append keys, such as an ESC,
// to be read at the place reached.
void go_to(const place& p) {
    enter_name("");
    choose(p.item);
    keys(p.keys_after);
}

// A page line worth a closer look: its colour escapes, the text shown in
// white on blue, and (when quoted) the whole text shown.
struct marked_line {
    // Counted from 1, the first row inside the frame.
    int line;
    // Each escape counts as two bytes of the line's width although it shows nothing. With one
    // escape the white runs to the end of the text; a second one turns it off earlier.
    int escapes;
    // Compared with every cell in attribute 31 on the line, so white blanks belong here too, as in
    // "helpline() " with its last space.
    std::string white;
    std::string text;  // empty: not checked
};

// One page as it should appear. In each case rows is lines + 2 and cols is widest_bytes + 4: a
// frame column and a blank margin on either side.
struct page_case {
    const char* name;
    place at;
    std::string title;
    int lines;
    int row, col, rows, cols;
    // Lines that are empty right across the inside of the window.
    std::vector<int> blanks;
    // Every line that reaches widest_bytes, ties included; a line with text that is not listed
    // must be strictly narrower.
    std::vector<int> widest;
    int widest_bytes;
    std::vector<marked_line> marked;
};

// Test names say which page failed; the raw bytes of a case would not.
void PrintTo(const page_case& p, std::ostream* os) { *os << p.name; }

// The indent of two wnmsg1 lines, which is itself in white and so part of both white and text. It
// has to stay above pages, whose initializer reads it.
const std::string blanks23(23, ' ');

const std::vector<page_case> pages = {
    {"csmsg", {cs_item, 0}, "[ clearscr() ]", 8, 8, 10, 10, 60, {3, 5}, {2, 4}, 56,
     {{4, 1, "clearscr(int NormColor,int BrightColor,char *Title);",
       "  clearscr(int NormColor,int BrightColor,char *Title);"}}},
    {"hlmsg", {hl_item, 0}, "[ helpline() ]", 11, 7, 8, 13, 64, {4, 6, 8}, {9}, 60,
     {{1, 2, "helpline() ", ""},
      {5, 0, "", "The helpline() call looks like this:"},
      {7, 1, "helpline(int Color, char *HelpText);", "  helpline(int Color, char *HelpText);"}}},
    {"dsmsg", {ds_item, 0}, "[ display() pg. 1 ]", 10, 7, 7, 12, 67, {5}, {9}, 63,
     {{7, 2, "display()", ""}, {9, 2, "color ", ""}}},
    {"dsmsg2", {ds_item, 1}, "[ display() pg. 2 ]", 16, 4, 5, 18, 70, {2, 4, 9, 14}, {7, 10}, 66,
     {{1, 0, "", "The display() call looks like this:"},
      {3, 1, "display(int Row, int Column, int Color, char * String);",
       "  display(int Row, int Column, int Color, char * String);"},
      {5, 2, "Color", ""}}},
    {"flmsg", {fl_item, 0}, "[ fill() ]", 12, 6, 3, 14, 75, {4, 6, 8, 10}, {1}, 71,
     {{1, 2, "fill()", ""},
      {5, 1, "fill(int Row,int Col, int Rows, int Cols, int Color, int Chr);",
       "  fill(int Row,int Col, int Rows, int Cols, int Color, int Chr);"},
      {9, 0, "", "  fill(1,1,25,80,7,' ');"}}},
    {"atmsg", {at_item, 0}, "[ attribute() ]", 10, 7, 5, 12, 70, {3, 7, 9}, {1}, 66,
     {{1, 2, "attribute()", ""},
      {8, 1, "attribute(int Row,int Col, int Rows, int Cols, int Color);",
       "  attribute(int Row,int Col, int Rows, int Cols, int Color);"},
      {10, 0, "", "Press any key now for an attribute() demo:"}}},
    {"wnmsg1", {wn_item, 0}, "[ newwin() ]", 16, 4, 3, 18, 74, {4, 8, 12}, {13}, 70,
     {{5, 1, "int Result = newwin(int Row,int Col,int Rows,int Cols,",
       "   int Result = newwin(int Row,int Col,int Rows,int Cols,"},
      {6, 1, blanks23 + "int Color,int Border,char *Title,", blanks23 + "int Color,int Border,char *Title,"},
      {7, 1, blanks23 + "int shadow);", blanks23 + "int shadow);"}}},
    {"wnmsg2", {wn_item, 1}, "[ rmwin() ]", 8, 8, 3, 10, 74, {7}, {1}, 70,
     {{1, 2, "rmwin()", ""}, {8, 0, "", "Now press any key to see a demonstration of these two functions: "}}},
};

bool contains(const std::vector<int>& v, int x) {
    for (int y : v)
        if (y == x) return true;
    return false;
}

// Gives nullptr for a line without an entry, which check_line takes as an ordinary line with no
// escapes and no white text. The pointer leads into p.marked and is good only as long as p is.
const marked_line* find_marked(const page_case& p, int line) {
    for (const marked_line& m : p.marked)
        if (m.line == line) return &m;
    return nullptr;
}

// Checks one line of a page against its case: blank or not, its colours,
// quoted text, and its width against the page's widest line.
void check_line(const page_case& p, int line) {
    const std::string what = std::string(p.name) + " line " + std::to_string(line);
    const int row = p.row + line;
    const int left = p.col + 1;
    const int right = p.col + p.cols - 2;
    const int text_col = p.col + 2;
    const marked_line* m = find_marked(p, line);
    const int escapes = m ? m->escapes : 0;
    if (contains(p.blanks, line)) {
        EXPECT_EQ(cells(row, left, right - left + 1), std::string(right - left + 1, ' ')) << what << " is blank";
    } else {
        // last_nonblank gives left - 1 for an empty line, and text_col is left + 1, so a line
        // whose only mark is in the margin column fails as well.
        EXPECT_GE(last_nonblank(row, left, right), text_col) << what << " has text";
    }
    EXPECT_EQ(cells_in(row, left, right, 31), m ? m->white : "") << what << ": text in white on blue";
    // A cell in any third attribute is in neither string and leaves the sum short of the inside
    // width.
    EXPECT_EQ(cells_in(row, left, right, 30).size() + cells_in(row, left, right, 31).size(),
              static_cast<std::size_t>(right - left + 1))
        << what << ": only the pages' two colours";
    if (m && !m->text.empty()) {
        EXPECT_EQ(cells(row, text_col, static_cast<int>(m->text.size())), m->text) << what << ": quoted text";
    }
    const int shown_to = last_nonblank(row, text_col, right);
    const int bytes = shown_to - text_col + 1 + 2 * escapes;
    if (contains(p.widest, line)) {
        EXPECT_EQ(bytes, p.widest_bytes) << what << " is the widest";
    } else if (!contains(p.blanks, line)) {
        // Blank lines are left out, having been checked above. A tie fails here, which keeps the
        // widest list complete.
        EXPECT_LT(bytes, p.widest_bytes) << what << " is narrower than the widest";
    }
}

class Pages : public DemoTest, public ::testing::WithParamInterface<page_case> {};

TEST_P(Pages, WindowAndLinesLandWhereTheTableSays) {
    const page_case& p = GetParam();
    go_to(p.at);
    ASSERT_EQ(run().how, outcome::waiting) << p.name;
    // Checks the table against itself before the screen is looked at, since the loop below trusts
    // p.lines to fit the frame.
    ASSERT_EQ(p.rows, p.lines + 2) << p.name << ": a row for each line and the frame";
    expect_box({p.row, p.col, p.rows, p.cols, 30, 1, p.title, zot::SH_RIGHT}, p.name);
    // The margin column stays in attribute 30 on every line, even where the text beside it is
    // white.
    EXPECT_EQ(attr_mismatch(p.row + 1, p.col + 1, p.lines, 1, 30), "") << p.name << ": inside the left side";
    for (int line = 1; line <= p.lines; ++line) check_line(p, line);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, Pages, ::testing::ValuesIn(pages),
                         [](const auto& info) { return std::string(info.param.name); });

struct help_case {
    const char* name;
    place at;
    std::string text;
    int attr;
};

// A page that puts up no help line of its own keeps the one before it. So hlmsg shows the menu's
// line when chosen from the menu, but csdemo's line when it follows csdemo in the full run.
const std::vector<help_case> help_lines = {
    {"menu", {menu_item, 0}, menu_help, 30},
    {"csdemo_page", {cs_item, 0}, move_on_help, 31},
    {"hldemo_page_stands_over_the_menus", {hl_item, 0}, menu_help, 30},
    {"hldemo_end", {hl_item, 1}, to_menu_help, 30},
    {"dsdemo_page_1", {ds_item, 0}, move_on_help, 31},
    {"dsdemo_page_2", {ds_item, 1}, to_menu_help, 30},
    {"fldemo_page", {fl_item, 0}, menu_help, 30},
    {"fldemo_end", {fl_item, 1}, to_menu_help, 30},
    {"atdemo_page", {at_item, 0}, menu_help, 30},
    {"atdemo_plain_text", {at_item, 1}, menu_help, 30},
    {"atdemo_end", {at_item, 2}, to_menu_help, 30},
    {"wndemo_page_1", {wn_item, 0}, move_on_help, 31},
    {"wndemo_page_2", {wn_item, 1}, move_on_help, 31},
    {"all_hlmsg_under_csdemos", {run_all, 1}, move_on_help, 31},
    {"all_flmsg_under_dsdemos", {run_all, 5}, to_menu_help, 30},
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay in the same
// namespace as help_case.
void PrintTo(const help_case& h, std::ostream* os) { *os << h.name; }

class HelpLines : public DemoTest, public ::testing::WithParamInterface<help_case> {};

TEST_P(HelpLines, ShowTheRightTextInTheRightColour) {
    const help_case& h = GetParam();
    // Going through go_to would choose the Showmenu item and show the menu a second time; the name
    // alone stops at the first one.
    if (h.at.item == menu_item) {
        enter_name("");  // the first menu itself
    } else {
        go_to(h.at);
    }
    ASSERT_EQ(run().how, outcome::waiting) << h.name;
    expect_helpline(h.text, h.attr, h.name);
}

INSTANTIATE_TEST_SUITE_P(WhereverTheTourWaits, HelpLines, ::testing::ValuesIn(help_lines),
                         [](const auto& info) { return std::string(info.param.name); });

using HelpLineDemo = DemoTest;

// 3000 + 3000 + 63 x 10 + 2000 ms of pauses, no key read meanwhile; no window
// stays open.
TEST_F(HelpLineDemo, TakesItsPausesAndEndsOnTheHelpLine) {
    go_to({hl_item, 1});
    ASSERT_EQ(run().how, outcome::waiting);
    // The 2000 ms taken off are the greeting's pause, which comes before any menu.
    EXPECT_EQ(hl::elapsed_ms() - 2000, 8630);
    expect_helpline(to_menu_help, 30, "after the sweep");
    EXPECT_EQ(zot::cw, nullptr);
}

TEST_F(HelpLineDemo, EscOnItsPageSkipsTheDemonstration) {
    go_to({hl_item, 0});
    hl::press(zot::KEY_ESC);
    ASSERT_EQ(run().how, outcome::waiting);
    // Just the greeting's pause: none of the demonstration's 8630 ms has been added.
    EXPECT_EQ(hl::elapsed_ms(), 2000);
    expect_menu(0, "after ESC");
}

// ESC wherever a demonstration waits leads straight back to the menu; the
// next wait is the menu itself, with nothing else open.
struct esc_case {
    const char* name;
    place at;
};

const std::vector<esc_case> esc_places = {
    {"csmsg", {cs_item, 0}},      {"hlmsg", {hl_item, 0}},        {"hldemo_end", {hl_item, 1}},
    {"dsmsg", {ds_item, 0}},      {"dsmsg2", {ds_item, 1}},       {"flmsg", {fl_item, 0}},
    {"fldemo_end", {fl_item, 1}}, {"atmsg", {at_item, 0}},        {"atdemo_plain_text", {at_item, 1}},
    {"atdemo_end", {at_item, 2}}, {"wnmsg1", {wn_item, 0}},       {"wnmsg2", {wn_item, 1}},
};

void PrintTo(const esc_case& e, std::ostream* os) { *os << e.name; }

class EscBack : public DemoTest, public ::testing::WithParamInterface<esc_case> {};

TEST_P(EscBack, ToTheMenu) {
    const esc_case& e = GetParam();
    go_to(e.at);
    // Queued after the keys of go_to, so it is read at the very wait the case names. The run then
    // stops at the next wait, which must be the menu.
    hl::press(zot::KEY_ESC);
    ASSERT_EQ(run().how, outcome::waiting) << e.name;
    expect_menu(0, std::string("after ESC at ") + e.name);
    EXPECT_EQ(windows().size(), 1u) << e.name;
    // The heap must hold the menu window and nothing more: its record plus 2 x 12 x 33 = 792 bytes
    // of save area for a 10 x 29 window with a shadow. A block kept after its window had left the
    // list would show here.
    EXPECT_EQ(hl::heap_used(), window_bytes(10, 29, zot::SH_LEFT)) << e.name;
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, EscBack, ::testing::ValuesIn(esc_places),
                         [](const auto& info) { return std::string(info.param.name); });

// "Run through all the demos": the keys of every step in order. The storm
// and the pile each stop on a key that waits a few polls.
constexpr int all_steps = 14;
// Steps 0 to 11 are the waits of esc_places in the same order, so step 5 is flmsg; the storm and
// the pile come after them.
constexpr int storm_step = 12;
constexpr int pile_step = 13;

// The delayed keys let the storm and the pile do some work before they are stopped. The other
// steps wait for a key and take it straight from the queue.
void press_step(int step, int key) {
    if (step == storm_step) {
        hl::press_later(3, key);
    } else if (step == pile_step) {
        hl::press_later(2, key);
    } else {
        hl::press(key);
    }
}

// Answers steps 0 to step - 1 and leaves the program at the given step with no key queued. With
// all_steps the whole run is answered and the program is back at the menu.
void run_all_until(int step) {
    enter_name("");
    choose(run_all);
    for (int s = 0; s < step; ++s) press_step(s, 'x');
}

using RunThroughAll = DemoTest;

TEST_F(RunThroughAll, StopsAtTheFirstEsc) {
    for (int step = 0; step < all_steps; ++step) {
        // SetUp runs once per test, not per pass, so each pass must itself clear the windows and
        // heap left by a run that stopped while waiting.
        fresh_console();
        run_all_until(step);
        press_step(step, zot::KEY_ESC);
        ASSERT_EQ(run().how, outcome::waiting) << "ESC at step " << step;
        expect_menu(0, "after ESC at step " + std::to_string(step));
        EXPECT_EQ(windows().size(), 1u) << "ESC at step " << step;
    }
}

// Nothing is closed between two demonstrations of the run: the fill and the
// attribute windows stay open under the pages that follow them.
TEST_F(RunThroughAll, KeepsEarlierWindowsUnderLaterPages) {
    struct stop {
        int step;
        std::size_t open;
    };
    // At step 0 the one window is the page itself, as the menu is closed by then. At step 7 atmsg
    // stands over the fill window (2), and at step 10 wnmsg1 stands over the fill and attribute
    // windows (3).
    const stop stops[] = {{0, 1}, {1, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 3}, {11, 3}};
    for (const stop& s : stops) {
        fresh_console();
        run_all_until(s.step);
        ASSERT_EQ(run().how, outcome::waiting) << "step " << s.step;
        const auto open = windows();
        EXPECT_EQ(open.size(), s.open) << "step " << s.step;
        if (s.step >= 6) {
            // windows() lists the topmost first, so back() is the window opened earliest.
            EXPECT_EQ(open.back()->topr, 5) << "the fill window at the bottom, step " << s.step;
            EXPECT_EQ(open.back()->topc, 5) << "step " << s.step;
        }
    }
}

TEST_F(RunThroughAll, RunsEveryDemonstrationAndComesBackToTheMenu) {
    run_all_until(all_steps);
    ASSERT_EQ(run().how, outcome::waiting);
    expect_menu(0, "after the whole run");
    EXPECT_EQ(windows().size(), 1u);
    // A lower bound only, because the other demonstrations may add time of their own to the
    // greeting and the help-line pauses.
    EXPECT_GT(hl::elapsed_ms(), 2000 + 8630) << "the help-line demonstration ran";
}

TEST_F(RunThroughAll, ThenEscAndAKeyEndTheProgramWithEveryBlockGivenBack) {
    run_all_until(all_steps);
    // ESC at the menu brings up the closing message, which waits for one more key before the
    // program returns.
    hl::press(zot::KEY_ESC);
    any_key();
    const outcome o = run();
    ASSERT_EQ(o.how, outcome::returned) << to_string(o);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(hl::heap_used(), 0u);
    EXPECT_TRUE(whole_screen_blank_grey());
}

}  // namespace
