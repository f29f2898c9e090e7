// Console and run-time services, and the headless console that drives them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "zot/console.h"
#include "zot/headless.h"
#include "zot/zot.h"

namespace hl = zot::headless;

namespace {

// The console is one global state, so each test that uses this fixture starts from reset(): blank
// screen, cursor at 1,1, no keys queued, clock at zero. Without it a test would inherit whatever
// the one before it left.
class Console : public ::testing::Test {
protected:
    void SetUp() override { hl::reset(); }
};

TEST_F(Console, GotoxyIgnoresPositionsOffTheScreen) {
    zot::pc::gotoxy(10, 5);
    struct Case { int col, row; };
    // Three cases have just one coordinate off the screen, so a move that took the good half and
    // dropped the bad one would show: 81,5 must not leave the cursor at 80,5.
    for (const Case k : {Case{81, 5}, Case{0, 5}, Case{10, 0}, Case{10, 26}, Case{-3, -3}}) {
        zot::pc::gotoxy(k.col, k.row);
        EXPECT_EQ(hl::cursor_col(), 10) << k.col << "," << k.row;
        EXPECT_EQ(hl::cursor_row(), 5) << k.col << "," << k.row;
    }
    zot::pc::gotoxy(80, 25);
    EXPECT_EQ(hl::cursor_col(), 80);
    EXPECT_EQ(hl::cursor_row(), 25);
}

TEST_F(Console, GettextIsColumnFirstInTheSaveFormat) {
    zot::display(3, 5, 0x1E, "ab");
    zot::display(4, 5, 0x4E, "cd");
    unsigned char buf[8];
    // Corners go in column first (left 5, top 3, right 6, bottom 4), while display takes row
    // first. Two columns by two rows at two bytes a cell fill the 8 bytes, row by row, character
    // before attribute.
    ASSERT_EQ(zot::pc::gettext(5, 3, 6, 4, buf), 1);
    const unsigned char want[8] = {'a', 0x1E, 'b', 0x1E, 'c', 0x4E, 'd', 0x4E};
    EXPECT_EQ(std::memcmp(buf, want, 8), 0);
}

TEST_F(Console, GettextThenPuttextRestoresWhateverWasStored) {
    // Each row gets its own character and attribute, so a block put back a row too high or low is
    // caught. Attributes run from 9 to 225, which still fits a byte.
    for (int r = 1; r <= 25; ++r) zot::fill(r, 1, 1, 80, r * 9, static_cast<char>('A' + r));
    std::vector<unsigned char> before(hl::screen(), hl::screen() + 4000);
    // Columns 20 to 49 are 30 and rows 8 to 17 are 10, both ends included, at two bytes a cell:
    // 600 bytes.
    std::vector<unsigned char> buf(2 * 30 * 10);
    zot::pc::gettext(20, 8, 49, 17, buf.data());
    zot::fill(1, 1, 25, 80, 0x70, '.');
    zot::pc::puttext(20, 8, 49, 17, buf.data());
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const bool inside = r >= 8 && r <= 17 && c >= 20 && c <= 49;
            // The cell's place in the saved copy, row by row from 0: row 8, column 20 is 2 * (7 *
            // 80 + 19) = 1158, with its attribute at 1159.
            const int off = 2 * ((r - 1) * 80 + c - 1);
            ASSERT_EQ(hl::cell_char(r, c), inside ? before[off] : '.') << r << "," << c;
            ASSERT_EQ(hl::cell_attr(r, c), inside ? before[off + 1] : 0x70) << r << "," << c;
        }
}

TEST_F(Console, RectanglesOffTheScreenAreRefused) {
    unsigned char buf[4000];
    // The filler serves both directions. A gettext that copied anyway would change buf[0], and a
    // puttext that clipped instead of refusing would leave 0xAB in the top-left cell, which the
    // first two rectangles reach once clipped.
    std::memset(buf, 0xAB, sizeof buf);
    struct Case { int l, t, r, b; };
    for (const Case k : {Case{0, 1, 5, 5}, Case{1, 1, 81, 1}, Case{1, 25, 1, 26}, Case{5, 5, 4, 5}}) {
        EXPECT_EQ(zot::pc::gettext(k.l, k.t, k.r, k.b, buf), 0);
        EXPECT_EQ(zot::pc::puttext(k.l, k.t, k.r, k.b, buf), 0);
    }
    EXPECT_EQ(buf[0], 0xAB);
    EXPECT_EQ(hl::cell_char(1, 1), ' ');
}

TEST_F(Console, ClrscrUsesTextattrAndHomesTheCursor) {
    zot::pc::gotoxy(30, 12);
    // The text below is drawn with attribute 7, so finding 0x1E in every cell shows that clrscr
    // takes textattr's value and not the attribute last drawn with.
    zot::pc::textattr(0x1E);
    zot::display(10, 10, 7, "text");
    zot::pc::clrscr();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(hl::cell_char(r, c), ' ');
            ASSERT_EQ(hl::cell_attr(r, c), 0x1E);
        }
    EXPECT_EQ(hl::cursor_col(), 1);
    EXPECT_EQ(hl::cursor_row(), 1);
}

TEST_F(Console, GetchDeliversExtendedKeysInTwoParts) {
    hl::press('a');
    // An extended key is queued as 256 plus its scan code. It counts as one key in keys_left, yet
    // takes two reads: 0 first, then 72.
    hl::press(256 + 72);
    hl::type("Z\x1b");
    EXPECT_EQ(hl::keys_left(), 4);
    EXPECT_EQ(zot::pc::getch(), 'a');
    EXPECT_NE(zot::pc::kbhit(), 0);
    EXPECT_EQ(zot::pc::getch(), 0);
    EXPECT_NE(zot::pc::kbhit(), 0);  // the scan code still waits
    EXPECT_EQ(zot::pc::getch(), 72);
    EXPECT_EQ(zot::pc::getch(), 'Z');
    EXPECT_EQ(zot::pc::getch(), 27);
    EXPECT_EQ(hl::keys_left(), 0);
    EXPECT_THROW(zot::pc::getch(), hl::out_of_keys);
}

TEST_F(Console, GetkeyFoldsExtendedKeys) {
    hl::press(zot::KEY_F1);
    hl::press('q');
    EXPECT_EQ(zot::getkey(), zot::KEY_F1);
    EXPECT_EQ(zot::getkey(), 'q');
}

TEST_F(Console, KbhitTakesNoKeyAndHonoursLaterKeys) {
    hl::press_later(3, 'x');
    // Each empty poll counts down the 3, so the fourth sees the key. The fifth still sees it,
    // because kbhit leaves it for getch.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(zot::pc::kbhit(), 0) << "poll " << i;
    EXPECT_NE(zot::pc::kbhit(), 0);
    EXPECT_NE(zot::pc::kbhit(), 0);
    EXPECT_EQ(zot::pc::getch(), 'x');
}

TEST_F(Console, EndlessPollingWithoutKeysEnds) {
    // The loop has no exit of its own: the test finishes only because kbhit gives up with an
    // exception after enough empty polls.
    EXPECT_THROW(
        for (;;) zot::pc::kbhit(), hl::out_of_keys);
}

// getch_within takes a key that is there (one queued for later counts a
// poll), and otherwise lets its time pass on paper; getkey_within folds an
// extended key as getkey does and says 0 for none.
TEST_F(Console, GetchWithinTakesAKeyThereOrLetsItsTimePassOnPaper) {
    hl::press_later(2, 'x');
    EXPECT_EQ(zot::pc::getch_within(100), -1);
    // Each call counts as one poll towards the 2, however long its limit, and a call that finds no
    // key passes its whole limit: 100 + 50 = 150.
    EXPECT_EQ(zot::pc::getch_within(50), -1);
    EXPECT_EQ(hl::elapsed_ms(), 150);
    EXPECT_EQ(zot::pc::getch_within(100), 'x');
    EXPECT_EQ(hl::elapsed_ms(), 150) << "a key there takes no time";
    hl::press(zot::KEY_F1);
    EXPECT_EQ(zot::getkey_within(10), zot::KEY_F1);
    EXPECT_EQ(zot::getkey_within(10), 0);
    EXPECT_EQ(hl::elapsed_ms(), 160);
    EXPECT_THROW(for (;;) zot::getkey_within(10), hl::out_of_keys) << "a program that never stops waiting";
}

// The console is taken by any console call and given back by end_console;
// the next call of any kind takes it again, a store into the screen too.
TEST_F(Console, EndConsoleGivesTheConsoleBackUntilTheNextConsoleCall) {
    const struct {
        const char* what;
        void (*call)();
    } table[] = {
        {"a store", [] { zot::fill(1, 1, 1, 1, 7, 'x'); }},
        {"getch", [] {
             // The key is queued first, since a getch with nothing to read would throw here and
             // not return.
             hl::press('k');
             zot::pc::getch();
         }},
        {"getch_within", [] { zot::pc::getch_within(1); }},
        {"kbhit", [] { zot::pc::kbhit(); }},
        {"delay", [] { zot::pc::delay(1); }},
        {"time", [] { zot::pc::time(nullptr); }},
        {"start_console", [] { zot::pc::start_console(zot::pc::CONSOLE_STDIO); }},
    };
    EXPECT_EQ(hl::console_taken(), 0);
    for (const auto& c : table) {
        c.call();
        EXPECT_EQ(hl::console_taken(), 1) << c.what;
        // Giving the console back here also sets up the next row, which has to find it free to
        // prove that its own call takes it.
        zot::pc::end_console();
        EXPECT_EQ(hl::console_taken(), 0) << c.what;
        zot::pc::end_console();
        EXPECT_EQ(hl::console_taken(), 0) << c.what << ": twice is once";
    }
}

// For a program that cannot catch out_of_keys: the key asked for comes
// instead, from getch at once and from kbhit after its million empty
// polls, each counted; past a million such, out_of_keys all the same.
TEST_F(Console, KeysRunOutAsTheKeyAskedForAndAreCounted) {
    hl::when_out_of_keys(zot::KEY_ESC);
    hl::press('a');
    EXPECT_EQ(zot::pc::getch(), 'a');
    EXPECT_EQ(zot::pc::getch(), 27);
    EXPECT_EQ(zot::getkey(), zot::KEY_ESC);
    EXPECT_EQ(hl::keys_ran_out(), 2);
    // Starts at 1 because the poll that ends the loop does not run its body: 999,999 empty polls
    // and the one that reports a key make the million.
    int polls = 1;
    while (!zot::pc::kbhit()) ++polls;
    EXPECT_EQ(polls, 1000000);
    EXPECT_EQ(zot::pc::getch(), 27);
    // The key that kbhit made up and getch then took counts once: two from the reads above, and
    // this one.
    EXPECT_EQ(hl::keys_ran_out(), 3);
    EXPECT_THROW(for (;;) zot::pc::getch(), hl::out_of_keys);
    EXPECT_EQ(hl::keys_ran_out(), 1000000);
    hl::reset();
    EXPECT_THROW(zot::pc::getch(), hl::out_of_keys) << "reset throws again";
    EXPECT_EQ(hl::keys_ran_out(), 0);
}

TEST_F(Console, DelayAndSleepPassOnlyOnPaper) {
    zot::pc::delay(5);
    zot::pc::delay(3000);
    zot::pc::sleep(2);
    // delay takes milliseconds and sleep takes seconds: 5 + 3000 + 2 * 1000.
    EXPECT_EQ(hl::elapsed_ms(), 5005);
}

TEST_F(Console, TimeIsWhatTheTestSets) {
    EXPECT_EQ(zot::pc::time(nullptr), 0);
    hl::set_time(1234567);
    long t = 0;
    EXPECT_EQ(zot::pc::time(&t), 1234567);
    EXPECT_EQ(t, 1234567);
}

TEST_F(Console, RandStaysInRangeAndRepeatsPerSeed) {
    std::vector<int> first;
    zot::pc::srand(4711);
    for (int i = 0; i < 20000; ++i) {
        const int v = zot::pc::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        if (i < 10) first.push_back(v);
    }
    zot::pc::srand(4711);
    for (int v : first) EXPECT_EQ(zot::pc::rand(), v);
    // Only the low 16 bits of the seed count, as with a 16-bit seed.
    zot::pc::srand(4711 + 65536 * 3);
    // The seed above is 201319, which leaves 4711 once its multiple of 65536 is dropped, so the
    // same ten values must come again.
    for (int v : first) EXPECT_EQ(zot::pc::rand(), v);
    // reset() seeds with 1.
    zot::pc::srand(1);
    const int a = zot::pc::rand(), b = zot::pc::rand();
    hl::reset();
    EXPECT_EQ(zot::pc::rand(), a);
    EXPECT_EQ(zot::pc::rand(), b);
}

TEST_F(Console, RandCoversItsRange) {
    std::set<int> buckets;
    // Sixteen equal buckets of 2048 values: 2047 falls in bucket 0, 2048 in 1, and 32767 in 15.
    // With 4000 draws, some 250 are expected in each, so an empty bucket means part of the range
    // is not reached.
    for (int i = 0; i < 4000; ++i) buckets.insert(static_cast<int>(zot::pc::rand() * 16L / 32768));
    EXPECT_EQ(buckets.size(), 16u);
}

TEST_F(Console, ItoaInDecimal) {
    struct Case { int v; const char* text; };
    // INT_MIN has no positive counterpart in an int, so a conversion that simply negates its
    // argument fails on it. Its 11 characters and the end still fit the buffer.
    for (const Case k : {Case{0, "0"}, Case{7, "7"}, Case{-42, "-42"}, Case{32767, "32767"},
                         Case{-32768, "-32768"}, Case{INT_MIN, "-2147483648"}}) {
        char buf[16];
        EXPECT_EQ(zot::pc::itoa(k.v, buf, 10), buf);
        EXPECT_STREQ(buf, k.text);
    }
}

TEST_F(Console, ToupperOnlyTouchesAsciiLetters) {
    for (int c = 0; c < 256; ++c) {
        const int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
        EXPECT_EQ(zot::pc::toupper(c), want) << "code " << c;
    }
}

TEST_F(Console, StringOperations) {
    char buf[32] = "";
    zot::pc::strcpy(buf, "ab");
    // The literal is split because c and d are hex digits: written together, \x1E would go on to
    // swallow them.
    zot::pc::strcat(buf, "\xFF\x1E" "cd");
    EXPECT_EQ(zot::pc::strlen(buf), 6u);  // escapes count as bytes
    zot::pc::memset(buf, 'x', 3);
    EXPECT_EQ(std::string(buf), "xxx\x1E" "cd");
}

TEST_F(Console, HeapRunsOutAndGivesRoomBack) {
    hl::set_heap_limit(1000);
    void* a = zot::pc::malloc(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(hl::heap_used(), 600u);
    // The limit counts the bytes asked for: 600 + 401 is one too many, while 600 + 400 fills the
    // room exactly.
    EXPECT_EQ(zot::pc::malloc(401), nullptr);
    void* b = zot::pc::malloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(hl::heap_used(), 1000u);
    EXPECT_EQ(zot::pc::malloc(1), nullptr);
    std::memset(a, 1, 600);  // the blocks are real memory
    std::memset(b, 2, 400);
    zot::pc::free(a);
    EXPECT_EQ(hl::heap_used(), 400u);
    void* c = zot::pc::malloc(600);
    EXPECT_NE(c, nullptr);
    zot::pc::free(b);
    zot::pc::free(c);
    zot::pc::free(nullptr);
    EXPECT_EQ(hl::heap_used(), 0u);
}

TEST_F(Console, DefaultHeapHoldsAbout57000Bytes) {
    std::vector<void*> held;
    while (void* p = zot::pc::malloc(1000)) held.push_back(p);
    EXPECT_EQ(held.size(), zot::pc::heap_default_room / 1000);
    // Blocks are still held here, so a check that adds the size to the bytes in use would wrap
    // round: with 57000 used, the sum comes to 56999 and looks as if it fits.
    EXPECT_EQ(zot::pc::malloc(SIZE_MAX), nullptr);
    // The pointers in held are dead from here on and must not be freed by the test.
    hl::reset();  // gives every block back
    EXPECT_EQ(hl::heap_used(), 0u);
    EXPECT_NE(zot::pc::malloc(zot::pc::heap_default_room), nullptr);
}

// With the room unbounded, a size near SIZE_MAX plus the block's own record
// must not wrap round to a small block: none of these can be had.
TEST_F(Console, HeapSizesNearTheTopNeverWrap) {
    zot::pc::set_heap_room(SIZE_MAX);
    // The steps lie on and around multiples of 16, so the test need not know the record's size. If
    // it were 32 bytes, SIZE_MAX - 15 would wrap to a block of 16.
    for (const std::size_t below : {0, 1, 8, 15, 16, 17, 31, 32, 47, 48, 63, 64}) {
        void* p = zot::pc::malloc(SIZE_MAX - below);
        EXPECT_EQ(p, nullptr) << "SIZE_MAX - " << below;
        zot::pc::free(p);
    }
    EXPECT_EQ(hl::heap_used(), 0u);
    void* small = zot::pc::malloc(16);  // the heap still works
    EXPECT_NE(small, nullptr);
    zot::pc::free(small);
}

TEST_F(Console, ExitThrowsWithItsStatus) {
    try {
        zot::pc::exit(3);
        FAIL() << "exit returned";
    } catch (const hl::exit_called& e) {
        EXPECT_EQ(e.status, 3);
    }
}

TEST_F(Console, ResetBringsBackAFreshConsole) {
    zot::fill(1, 1, 25, 80, 0x70, '#');
    zot::pc::gotoxy(40, 20);
    zot::pc::textattr(0x1F);
    hl::press('k');
    zot::pc::delay(100);
    hl::set_time(99);
    hl::reset();
    EXPECT_EQ(hl::row_text(13), std::string(80, ' '));
    EXPECT_EQ(hl::cell_attr(13, 40), 7);
    EXPECT_EQ(hl::cursor_col(), 1);
    EXPECT_EQ(hl::cursor_row(), 1);
    EXPECT_EQ(hl::keys_left(), 0);
    EXPECT_EQ(hl::elapsed_ms(), 0);
    EXPECT_EQ(zot::pc::time(nullptr), 0);
    // Read before the clrscr below, which stores into the screen itself. The zero also means that
    // reset's own blanking is not counted.
    EXPECT_EQ(hl::stores(), 0);
    zot::pc::clrscr();
    EXPECT_EQ(hl::cell_attr(1, 1), 7);  // textattr back to 7
}

TEST_F(Console, RowTextShowsCodePage437Glyphs) {
    zot::fill(1, 1, 1, 1, 7, '\xC9');
    zot::fill(1, 2, 1, 1, 7, '\x01');
    zot::fill(1, 3, 1, 1, 7, '\0');
    zot::fill(1, 4, 1, 1, 7, '\xB0');
    // substr counts bytes, not glyphs: the corner, the face and the shade take three each in
    // UTF-8, and code 0 shows as a one-byte space.
    EXPECT_EQ(hl::row_text(1).substr(0, 3 + 3 + 1 + 3), "╔☺ ░");
}

TEST(Cp437, EveryCodeHasAVisibleGlyphThatMapsBack) {
    std::set<char32_t> seen;
    for (int c = 0; c < 256; ++c) {
        const char* g = zot::pc::cp437_utf8(c);
        ASSERT_NE(g[0], '\0') << "code " << c;
        for (const char* p = g; *p; ++p)
            ASSERT_FALSE(static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) << "control byte in code " << c;
        const char32_t u = zot::pc::cp437_unicode(c);
        // Code 0 is left out because it shows as a blank, as the space does, and so has no glyph
        // of its own to compare.
        if (c != 0) {
            EXPECT_TRUE(seen.insert(u).second) << "duplicate glyph for code " << c;
        }
        if (c >= 128) {
            EXPECT_EQ(zot::pc::cp437_from_unicode(u), c) << "code " << c;
        }
    }
    struct Case { int code; char32_t u; };
    for (const Case k : {Case{1, 0x263A}, Case{127, 0x2302}, Case{176, 0x2591}, Case{179, 0x2502},
                         Case{201, 0x2554}, Case{213, 0x2552}, Case{219, 0x2588}, Case{255, 0x00A0}})
        EXPECT_EQ(zot::pc::cp437_unicode(k.code), k.u) << "code " << k.code;
    EXPECT_EQ(zot::pc::cp437_from_unicode(U'€'), -1);
    EXPECT_EQ(zot::pc::cp437_from_unicode(U'é'), 0x82);
}

// One character of keyboard input in UTF-8 at a time: its code, the bytes
// it took, and whether the input held all of it.
TEST(Cp437, Utf8InputOneCharacterAtATime) {
    const struct {
        const char* what;
        std::string bytes;
        int code;
        // How far the reader moves on. A bad sequence gives up just the bytes that could still
        // have begun a character: in E2 95 ( the bracket is left to be read as a key, and in E0 80
        // 80 the first 80 already cannot follow E0, so one byte goes.
        std::size_t used;
        // False when the input ends before the character is settled, as after C3 alone, where more
        // bytes may complete it. Malformed input is true with code -1, since further bytes would
        // not mend it.
        bool whole;
    } table[] = {
        {"ASCII, the rest left", "ab", 'a', 1, true},
        {"a letter of the set", "\xc3\xa9", 0x82, 2, true},
        {"a line of the set", "\xe2\x95\x94x", 0xC9, 3, true},
        {"a character the set lacks", "\xe2\x82\xac", -1, 3, true},
        {"cut after its lead", "\xc3", -1, 1, false},
        {"cut after two of three", "\xe2\x95", -1, 2, false},
        {"a lead no character starts with", "\xc0\xaf", -1, 1, true},
        {"a continuation byte alone", "\x80", -1, 1, true},
        {"a lead, then no continuation", "\xc3(", -1, 1, true},
        {"an overlong form", "\xe0\x80\x80", -1, 1, true},
        {"a surrogate", "\xed\xa0\x80", -1, 1, true},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", -1, 1, true},
        {"a wrong third byte", "\xe2\x95(", -1, 2, true},
        {"nothing", "", -1, 0, false},
    };
    for (const auto& c : table) {
        const zot::pc::utf8_input in = zot::pc::cp437_from_utf8(c.bytes);
        EXPECT_EQ(in.code, c.code) << c.what;
        EXPECT_EQ(in.used, c.used) << c.what;
        EXPECT_EQ(in.whole, c.whole) << c.what;
    }
}

}  // namespace
