// Key reading and the line editor, driven by key scripts on the headless console.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zot/console.h"
#include "zot/headless.h"
#include "zot/zot.h"
#include "headless_support.h"

namespace hl = zot::headless;

namespace {

using Keys = std::vector<int>;

Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Typed text as a key script.
Keys typed(const std::string& s) {
    Keys k;
    for (const char ch : s) k.push_back(static_cast<unsigned char>(ch));
    return k;
}

void queue(const Keys& keys) {
    for (const int k : keys) hl::press(k);
}

constexpr int ROW = 10, COL = 5, EC = 0x1F, XC = 0x70;

// The mode label as the editor shows it while it waits for a key; the
// screen is put back as it was, and the mode stays as it is.
std::string label_while_editing() {
    std::vector<unsigned char> screen(4000);
    zot::pc::gettext(1, 1, 80, 25, screen.data());
    char buf[4] = "";
    try {
        zot::getline(1, 1, 3, 7, 7, buf, zot::GL_ANY);
    } catch (const hl::out_of_keys&) {
    }
    std::string label = hl::row_text(25).substr(69, 5);
    zot::pc::puttext(1, 1, 80, 25, screen.data());
    return label;
}

// The mode lasts from one call to the next, so every test sets what it needs.
void set_mode(bool insert) {
    const std::string want = insert ? " Ins " : " Ovr ";
    if (label_while_editing() != want) {
        char buf[4] = "";
        hl::press(zot::KEY_INS);
        hl::press(zot::KEY_ENTER);
        zot::getline(1, 1, 3, 7, 7, buf, zot::GL_ANY);
    }
    ASSERT_EQ(label_while_editing(), want);
}

class Getline : public zot_test::console_test {};

using zot_test::cells;

TEST_F(Getline, GetkeyFoldsExtendedKeys) {
    hl::press('a');
    hl::press(zot::KEY_F1);
    hl::press(255);
    hl::press(zot::KEY_DEL);
    EXPECT_EQ(zot::getkey(), 'a');
    EXPECT_EQ(zot::getkey(), 315);
    EXPECT_EQ(zot::getkey(), 255);
    EXPECT_EQ(zot::getkey(), 339);
    EXPECT_EQ(hl::keys_left(), 0);
}

struct EditCase {
    const char* what;
    std::string text;  // passed in
    int l;
    int t;
    bool insert;
    Keys keys;
    std::string result;  // s on return
    int ret;             // the key that ended editing
};

const int HOME = zot::KEY_HOME, END = zot::KEY_END, LEFT = zot::KEY_LEFT, RIGHT = zot::KEY_RIGHT;
const int BS = zot::KEY_BACKSPACE, DEL = zot::KEY_DEL, ENTER = zot::KEY_ENTER, ESC = zot::KEY_ESC;
const int CTRL_E = zot::KEY_CTRL_E, CTRL_R = zot::KEY_CTRL_R;

const std::vector<EditCase> edit_cases = {
    {"enter at once on empty", "", 10, 0, false, {ENTER}, "", 13},
    {"trailing spaces dropped", "abc   ", 10, 0, false, {ESC}, "abc", 27},
    {"only spaces become empty", "     ", 10, 0, false, {ENTER}, "", 13},
    {"cut to the field", "abcdefghijklmno", 10, 0, false, {ESC}, "abcdefghij", 27},
    {"overwrite at the start", "abc", 10, 0, false, typed("X") + Keys{ENTER}, "Xbc", 13},
    {"overwrite mid-text", "abc", 10, 0, false, Keys{RIGHT} + typed("Z") + Keys{ENTER}, "aZc", 13},
    {"overwrite at the end appends", "abc", 10, 0, false, Keys{END} + typed("de") + Keys{ENTER}, "abcde", 13},
    {"insert mid-text", "abc", 10, 0, true, Keys{RIGHT} + typed("Z") + Keys{ENTER}, "aZbc", 13},
    {"insert at the end", "abc", 10, 0, true, Keys{END} + typed("d") + Keys{ENTER}, "abcd", 13},
    {"insert on a full field drops the last", "abcde", 5, 0, true, Keys{HOME, RIGHT} + typed("X") + Keys{ENTER},
     "aXbcd", 13},
    {"overwrite behind a full field is ignored", "abcde", 5, 0, false, Keys{END} + typed("xy") + Keys{ENTER},
     "abcde", 13},
    {"insert behind a full field is ignored", "abcde", 5, 0, true, Keys{END} + typed("xy") + Keys{ENTER},
     "abcde", 13},
    {"typing fills the field and stops", "", 4, 0, false, typed("abcdef") + Keys{ENTER}, "abcd", 13},
    {"right stops behind the text", "abc", 10, 0, false, Keys{END, RIGHT, RIGHT} + typed("X") + Keys{ENTER},
     "abcX", 13},
    {"left stops at the start", "abc", 10, 0, false, Keys{LEFT, LEFT} + typed("X") + Keys{ENTER}, "Xbc", 13},
    {"right moves one", "abc", 10, 0, false, Keys{RIGHT, RIGHT} + typed("X") + Keys{ENTER}, "abX", 13},
    {"home after end", "abc", 10, 0, false, Keys{END, HOME} + typed("X") + Keys{ENTER}, "Xbc", 13},
    {"left from the end", "abc", 10, 0, true, Keys{END, LEFT} + typed("X") + Keys{ENTER}, "abXc", 13},
    {"backspace at the end", "abc", 10, 0, false, Keys{END, BS} + Keys{ENTER}, "ab", 13},
    {"backspace mid-text", "abcd", 10, 0, false, Keys{RIGHT, RIGHT, BS} + typed("X") + Keys{ENTER}, "aXd", 13},
    {"backspace at the start does nothing", "abc", 10, 0, false, Keys{BS, ENTER}, "abc", 13},
    {"del at the cursor", "abc", 10, 0, false, Keys{RIGHT, DEL, ENTER}, "ac", 13},
    {"del at the end does nothing", "abc", 10, 0, false, Keys{END, DEL, ENTER}, "abc", 13},
    {"del then type at the end", "abc", 10, 0, false, Keys{END, LEFT, DEL} + typed("Q") + Keys{ENTER}, "abQ",
     13},
    {"erase empties and goes on", "hello", 10, 0, false, Keys{END, CTRL_E} + typed("hi") + Keys{ENTER}, "hi", 13},
    {"erase then enter", "hello", 10, 0, false, Keys{CTRL_E, ENTER}, "", 13},
    {"restore brings back trailing spaces", "Hello  ", 10, 0, false,
     Keys{END} + typed("XY") + Keys{CTRL_R, ENTER}, "Hello  ", 13},
    {"restore puts the cursor first", "abc", 10, 0, false,
     Keys{END} + typed("XYZ") + Keys{CTRL_R} + typed("Q") + Keys{ENTER}, "Qbc", 13},
    {"restore after erase", "abc", 10, 0, false, Keys{CTRL_E} + typed("zz") + Keys{CTRL_R, ENTER}, "abc", 13},
    {"restore brings back a cut text whole", "abcdefghijklmno", 10, 0, false, {CTRL_R, ENTER}, "abcdefghijklmno",
     13},
    {"upper-case type", "", 10, zot::GL_UPPER, false, typed("a{bZ9") + Keys{ENTER}, "ABZ9", 13},
    {"digits only", "", 10, zot::GL_DIGITS, false, typed("a7b8 ") + Keys{ENTER}, "78", 13},
    {"never entered", "", 10, 0, false, {1, 31, '{', '|', '}', '~', 127, 128, 200, 255, ENTER}, "", 13},
    {"space through z entered", "", 10, 0, false, typed(" !Az`") + Keys{ENTER}, " !Az`", 13},
    {"text type takes code page 437", "", 10, zot::GL_TEXT, false,
     typed("Jos\x82 ~{") + Keys{128, 171, 254, ENTER}, "Jos\x82 ~{\x80\xAB\xFE", 13},
    {"text type never takes controls, 127 or the escape", "ab", 10, zot::GL_TEXT, false,
     Keys{END, 1, 31, 127, 255, ENTER}, "ab", 13},
    {"text type as typed, not upper-cased", "", 10, zot::GL_TEXT, false, typed("zo\x89") + Keys{ENTER}, "zo\x89", 13},
    {"esc keeps the edits", "abc", 10, 0, false, Keys{END} + typed("d") + Keys{ESC}, "abcd", 27},
    {"tab ends", "ab", 10, 0, false, Keys{END} + typed("c") + Keys{zot::KEY_TAB}, "abc", 9},
    {"shift-tab ends", "ab", 10, 0, false, Keys{END} + typed("c") + Keys{zot::KEY_SHIFT_TAB}, "abc", 271},
    {"up ends", "ab", 10, 0, false, Keys{END} + typed("c") + Keys{zot::KEY_UP}, "abc", 328},
    {"down ends", "ab", 10, 0, false, Keys{zot::KEY_DOWN}, "ab", 336},
    {"F1 ends", "ab", 10, 0, false, Keys{zot::KEY_F1}, "ab", 315},
    {"PgUp ends", "ab", 10, 0, false, Keys{zot::KEY_PGUP}, "ab", 329},
    {"mode flips within a call", "abc", 10, 0, false,
     Keys{zot::KEY_INS} + typed("X") + Keys{zot::KEY_INS} + typed("Y") + Keys{ENTER}, "XYbc", 13},
};

// Each case: the returned key, the text, and the field left drawn in xc.
TEST_F(Getline, EditScripts) {
    for (const auto& k : edit_cases) {
        set_mode(k.insert);
        zot::display(ROW, COL + k.l, 0x4E, "#");  // the cell after the field
        char buf[128] = {};
        std::memcpy(buf, k.text.data(), k.text.size());
        queue(k.keys);
        const int ret = zot::getline(ROW, COL, k.l, EC, XC, buf, k.t);
        EXPECT_EQ(ret, k.ret) << k.what;
        EXPECT_EQ(std::string(buf), k.result) << k.what;
        EXPECT_EQ(hl::keys_left(), 0) << k.what;
        std::string shown = k.result;
        if (int(shown.size()) < k.l) shown.append(k.l - shown.size(), ' ');
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(hl::cell_char(ROW, COL + int(i)), static_cast<unsigned char>(shown[i])) << k.what << " cell " << i;
            EXPECT_EQ(hl::cell_attr(ROW, COL + int(i)), XC) << k.what << " cell " << i;
        }
        if (int(k.result.size()) <= k.l) {
            EXPECT_EQ(hl::cell_char(ROW, COL + k.l), '#') << k.what << ": drew past the field";
            EXPECT_EQ(hl::cursor_col(), COL + int(k.result.size())) << k.what;
        }
        EXPECT_EQ(hl::cursor_row(), ROW) << k.what;
        // The buffer rule holds on the way out for a text within the field.
        if (int(k.result.size()) < k.l) {
            for (int i = int(k.result.size()); i <= k.l; ++i) EXPECT_EQ(buf[i], '\0') << k.what << " byte " << i;
        }
        hl::reset();
    }
}

// A caller's text may carry colour escapes. An edit that pushes out, deletes
// or cuts off the attribute byte behind an escape must not leave the escape
// at the end of the text: drawn, it would take the terminator for an
// attribute and go on reading past the buffer. The buffer is exactly the
// l + 1 bytes the editor may use, so a sanitized build sees any read beyond.
struct EscapeCase {
    const char* what;
    std::string text;
    int l;
    bool insert;
    Keys keys;
    std::string result;
};

const std::string ESCAPE(1, zot::color_escape);

const std::vector<EscapeCase> escape_cases = {
    {"insert pushes the attribute out", "ABCDEFGH" + ESCAPE + "\x4E", 10, false,
     Keys{zot::KEY_INS} + typed("x") + Keys{ENTER}, "xABCDEFGH"},
    {"cut at entry between escape and attribute", "ABCDEFGH" + ESCAPE + "\x4EZ", 9, false, {ENTER}, "ABCDEFGH"},
    {"backspace takes the attribute, typing goes on at the end", "AB" + ESCAPE + "\x4E", 10, false,
     Keys{END, BS} + typed("C") + Keys{ENTER}, "ABC"},
    {"del takes the attribute", "AB" + ESCAPE + "\x4E", 10, false, Keys{END, LEFT, DEL, ENTER}, "AB"},
    {"an escape with its attribute stays", "ABC" + ESCAPE + "\x4E" + "D", 10, false, Keys{END, BS, ENTER},
     "ABC" + ESCAPE + "\x4E"},
};

TEST_F(Getline, NeverLeavesAnEscapeWithoutItsAttribute) {
    for (const auto& k : escape_cases) {
        set_mode(k.insert);
        zot::display(ROW, COL + k.l, 0x4E, "#");  // the cell after the field
        std::vector<char> buf(std::max(std::size_t(k.l) + 1, k.text.size() + 1), '\0');
        std::memcpy(buf.data(), k.text.c_str(), k.text.size());
        queue(k.keys);
        EXPECT_EQ(zot::getline(ROW, COL, k.l, EC, XC, buf.data(), zot::GL_ANY), ENTER) << k.what;
        EXPECT_EQ(std::string(buf.data()), k.result) << k.what;
        // The field shows the text's characters in xc and blanks after them.
        std::string shown;
        for (std::size_t i = 0; i < k.result.size(); ++i) {
            if (k.result[i] == zot::color_escape) ++i;
            else shown += k.result[i];
        }
        shown.append(std::size_t(k.l) - shown.size(), ' ');
        EXPECT_EQ(cells(ROW, COL, k.l), shown) << k.what;
        EXPECT_EQ(hl::cell_char(ROW, COL + k.l), '#') << k.what << ": drew past the field";
        hl::reset();
    }
}

TEST_F(Getline, EntryClearsTheBufferBehindTheText) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    buf[0] = '\0';
    hl::press(ENTER);
    EXPECT_EQ(zot::getline(ROW, COL, 10, EC, XC, buf, 0), 13);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(buf[i], '\0') << "byte " << i;
    EXPECT_EQ(buf[11], 'x');  // beyond s[l] the editor does not touch
}

TEST_F(Getline, ModeLabelFlipsAndLastsAcrossCalls) {
    set_mode(false);
    char buf[16] = "abc";
    hl::press(zot::KEY_INS);
    hl::press(HOME);  // one more pass, so the new label is drawn
    try {
        zot::getline(ROW, COL, 10, EC, XC, buf, 0);
        FAIL() << "the editor should still be waiting";
    } catch (const hl::out_of_keys&) {
    }
    EXPECT_EQ(hl::row_text(25).substr(69, 5), " Ins ");
    EXPECT_EQ(hl::cell_attr(25, 70), EC);

    // The next call starts in insert mode and says so.
    EXPECT_EQ(label_while_editing(), " Ins ");
    std::strcpy(buf, "abc");
    queue(typed("X") + Keys{ENTER});
    zot::getline(ROW, COL, 10, EC, XC, buf, 0);
    EXPECT_EQ(std::string(buf), "Xabc");

    hl::press(zot::KEY_INS);
    hl::press(ENTER);
    zot::getline(ROW, COL, 10, EC, XC, buf, 0);
    EXPECT_EQ(label_while_editing(), " Ovr ");
}

// After a console reset the editor is as a fresh program finds it:
// overwrite mode, whatever the test before chose.
TEST_F(Getline, ResetStartsInOverwriteMode) {
    set_mode(true);
    hl::reset();
    EXPECT_EQ(label_while_editing(), " Ovr ");
    char buf[16] = "abc";
    queue(typed("X") + Keys{ENTER});
    zot::getline(ROW, COL, 10, EC, XC, buf, zot::GL_ANY);
    EXPECT_EQ(std::string(buf), "Xbc");
}

TEST_F(Getline, LabelCellsComeBackAfterEveryReturn) {
    for (const int end_key : {ENTER, ESC, zot::KEY_TAB, zot::KEY_UP}) {
        hl::reset();
        zot::display(25, 68, 0x2A, "0123456789");
        char buf[16] = "x";
        hl::press(end_key);
        zot::getline(ROW, COL, 10, EC, XC, buf, 0);
        EXPECT_EQ(hl::row_text(25).substr(67, 10), "0123456789") << end_key;
        for (int c = 68; c <= 77; ++c) EXPECT_EQ(hl::cell_attr(25, c), 0x2A) << end_key << " column " << c;
    }
}

// A field over the label's cells: the label is drawn over it while editing,
// and at exit the saved cells come back over the field's final drawing.
TEST_F(Getline, FieldSharingTheLabelCells) {
    set_mode(false);
    zot::display(25, 60, 0x2A, "....................");
    char buf[32] = "ABCDEFGHIJKLMNOP";
    hl::press(ENTER);
    zot::getline(25, 62, 16, EC, XC, buf, 0);
    EXPECT_EQ(hl::row_text(25).substr(59, 20), "..ABCDEFGH.....NOP..");
    EXPECT_EQ(hl::cell_attr(25, 69), XC);
    EXPECT_EQ(hl::cell_attr(25, 70), 0x2A);
    EXPECT_EQ(hl::cell_attr(25, 75), XC);
}

// While editing: the text in ec, the cell a deletion freed wiped, the cursor
// on the field at the edit position.
TEST_F(Getline, EachPassRedrawsTheField) {
    set_mode(false);
    zot::display(ROW, COL, 0x4E, "zzzzzzzzzzzz");
    char buf[16] = "abc";
    queue({END, BS, LEFT});
    try {
        zot::getline(ROW, COL, 10, EC, XC, buf, 0);
        FAIL() << "the editor should still be waiting";
    } catch (const hl::out_of_keys&) {
    }
    EXPECT_EQ(hl::row_text(ROW).substr(COL - 1, 12), "ab        zz");
    for (int c = COL; c < COL + 10; ++c) EXPECT_EQ(hl::cell_attr(ROW, c), EC) << "column " << c;
    EXPECT_EQ(hl::cursor_row(), ROW);
    EXPECT_EQ(hl::cursor_col(), COL + 1);
}

TEST_F(Getline, LeavesTheTextAttributeAtEc) {
    char buf[4] = "";
    hl::press(ENTER);
    zot::getline(ROW, COL, 3, 0x5B, XC, buf, 0);
    zot::pc::clrscr();
    EXPECT_EQ(hl::cell_attr(1, 1), 0x5B);
}

// The field is never longer than a screen row and the undo copy never holds
// more than one, whatever a caller passes.
TEST_F(Getline, OverlongFieldAndTextStayInBounds) {
    set_mode(false);
    std::vector<char> buf(300, '\0');
    for (int i = 0; i < 120; ++i) buf[i] = static_cast<char>('a' + i % 26);
    const std::string original(buf.data());
    queue({CTRL_R, ENTER});
    EXPECT_EQ(zot::getline(1, 1, 200, EC, XC, buf.data(), 0), 13);
    EXPECT_EQ(std::string(buf.data()), original.substr(0, 80));

    std::vector<char> small(300, '\0');
    std::memcpy(small.data(), original.data(), original.size());
    queue({CTRL_R, ENTER});
    EXPECT_EQ(zot::getline(3, 1, 10, EC, XC, small.data(), 0), 13);
    EXPECT_EQ(std::string(small.data()), original.substr(0, 80));
}

}  // namespace
