// The example programs on the headless console: each one's main screen, and
// what its keys lead to. The build renames each example's main to
// <name>_main, so a test runs it like any function; it stops with out_of_keys
// where the program waits for a key the test has not queued.
#include <array>
#include <string>
#include <vector>

#include "guide_support.h"
#include "headless_support.h"

int hello_main();
int form_main();
int picker_main(int argc, char** argv);
extern "C" int greet_main(int argc, char** argv);

namespace {

using namespace zot_test;
using zot::makeattr;

class examples : public console_test {};

// Runs f until it returns (its result) or waits for a key none is queued for (-100).
template <typename F>
int run(F f) {
    try {
        return f();
    } catch (const hl::out_of_keys&) {
        return -100;
    }
}

// True when every cell is a grey blank, as a program finds the screen.
bool screen_blank() {
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            if (hl::cell_char(row, col) != ' ' || hl::cell_attr(row, col) != 7) return false;
    return true;
}

TEST_F(examples, hello_shows_a_framed_window_and_closes_it_on_a_key) {
    ASSERT_EQ(run(hello_main), -100);
    EXPECT_EQ(hl::cell_char(8, 21), 0xC9) << hl::row_text(8);   // double corner
    EXPECT_EQ(hl::cell_char(16, 60), 0xBC) << hl::row_text(16);
    EXPECT_EQ(hl::cell_attr(8, 21), makeattr(zot::YELLOW, zot::BLUE));
    EXPECT_NE(hl::row_text(8).find("[ Hello ]"), std::string::npos) << hl::row_text(8);
    EXPECT_NE(hl::row_text(11).find("Hello from ZOT!"), std::string::npos) << hl::row_text(11);
    EXPECT_EQ(hl::cell_attr(17, 40), 8);  // the shadow
    ASSERT_NE(zot::cw, nullptr);

    fresh_console();
    hl::press('x');
    EXPECT_EQ(run(hello_main), 0);
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_TRUE(screen_blank());
}

TEST_F(examples, form_shows_its_labels_and_empty_fields) {
    ASSERT_EQ(run(form_main), -100);
    EXPECT_EQ(cells(9, 23, 5), "Name:");
    EXPECT_EQ(cells(11, 23, 5), "Code:");
    EXPECT_EQ(cells(13, 23, 4), "Age:");
    // The field being edited in its edit colour, the others in theirs.
    EXPECT_EQ(hl::cell_attr(9, 30), makeattr(zot::YELLOW, zot::RED));
    EXPECT_EQ(hl::cell_attr(11, 30), makeattr(zot::BLACK, zot::CYAN));
    EXPECT_EQ(hl::cell_attr(13, 32), makeattr(zot::BLACK, zot::CYAN));
    EXPECT_EQ(hl::cell_attr(13, 33), makeattr(zot::WHITE, zot::BLUE));  // the Age field is 3 long
    EXPECT_EQ(hl::cursor_row(), 9);
    EXPECT_EQ(hl::cursor_col(), 30);
}

// Keys for the whole form, typed and moved between fields, and what the
// message window then shows on its lines.
struct form_case {
    std::vector<int> keys;
    std::array<const char*, 3> shown;
};

TEST_F(examples, form_filters_each_field_and_shows_the_answers) {
    using zot::KEY_TAB;
    using zot::KEY_SHIFT_TAB;
    using zot::KEY_UP;
    using zot::KEY_DOWN;
    const form_case cases[] = {
        {{'A', 'd', 'a', KEY_TAB, 'a', 'b', '1', KEY_TAB, '4', 'x', '2'}, {"Name: Ada", "Code: AB1", "Age:  42"}},
        // Back from the first field to the last, and down past it to the first.
        {{KEY_SHIFT_TAB, '7', KEY_DOWN, 'Z'}, {"Name: Z", "Code: ", "Age:  7"}},
        {{KEY_DOWN, 'q', KEY_UP, 'e', 'v', 'e'}, {"Name: eve", "Code: Q", "Age:  "}},
        // The code field takes six characters; the age field no letters at all.
        {{KEY_TAB, 'a', 'b', 'c', 'd', 'e', 'f', 'g', KEY_TAB, 'a', 'b'}, {"Name: ", "Code: ABCDEF", "Age:  "}},
    };
    for (const form_case& c : cases) {
        fresh_console();
        for (int key : c.keys) hl::press(key);
        hl::press(zot::KEY_ENTER);
        std::string typed;
        for (int key : c.keys) typed += std::to_string(key) + " ";
        ASSERT_EQ(run(form_main), -100) << typed;
        std::string screen;
        for (int row = 1; row <= 25; ++row) screen += hl::row_text(row) + "\n";
        EXPECT_NE(screen.find("Thank you."), std::string::npos) << typed << "\n" << screen;
        for (const char* line : c.shown) {
            // Each answer ends at the window's inside edge: padded, not run on.
            EXPECT_NE(screen.find(std::string(line) + " "), std::string::npos) << typed << "\n" << screen;
        }
    }
}

TEST_F(examples, form_leaves_on_esc_with_the_screen_as_it_found_it) {
    hl::type("Ada");
    hl::press(zot::KEY_ESC);
    EXPECT_EQ(run(form_main), 1);
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_TRUE(screen_blank());
}

// docs/guide.md shows these two screens as they are.
TEST_F(examples, the_guides_pictures_are_the_examples_screens) {
    ASSERT_EQ(run(hello_main), -100);
    EXPECT_EQ(guide_picture("hello"), screen_picture()) << "docs/guide.md, picture hello: hello now shows the second";

    fresh_console();
    hl::type("Ada");
    hl::press(zot::KEY_TAB);
    hl::type("ab12x");
    hl::press(zot::KEY_TAB);
    hl::type("4x2");
    ASSERT_EQ(run(form_main), -100);
    EXPECT_EQ(guide_picture("form"), screen_picture()) << "docs/guide.md, picture form: form now shows the second";
}

// picker's command line, as main gets it.
struct command_line {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit command_line(std::vector<std::string> w) : words(std::move(w)) {
        for (std::string& s : words) argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int run_picker() {
        return run([&] { return picker_main(static_cast<int>(words.size()), argv.data()); });
    }
};

TEST_F(examples, picker_shows_the_items_in_a_menu_with_the_first_highlighted) {
    command_line cl({"picker", "red", "green", "blue"});
    ASSERT_EQ(cl.run_picker(), -100);
    // Three items of five or fewer, the title the widest: the menu's geometry.
    const int top = 12 - 3 / 2;
    const int col = 40 - 12 / 2;
    EXPECT_EQ(cells(top + 1, col, 3), "red");
    EXPECT_EQ(cells(top + 2, col, 5), "green");
    EXPECT_EQ(cells(top + 3, col, 4), "blue");
    EXPECT_EQ(hl::cell_attr(top + 1, col), makeattr(zot::WHITE, zot::BLUE));
    EXPECT_EQ(hl::cell_attr(top + 2, col), makeattr(zot::BLACK, zot::CYAN));
    EXPECT_NE(hl::row_text(top).find("[ Pick one ]"), std::string::npos) << hl::row_text(top);
}

TEST_F(examples, picker_status_says_whether_an_item_was_chosen) {
    struct key_case {
        std::vector<int> keys;
        int status;
    };
    const key_case cases[] = {
        {{zot::KEY_ENTER}, 0},
        {{zot::KEY_DOWN, zot::KEY_ENTER}, 0},
        {{zot::KEY_UP, zot::KEY_ENTER}, 0},
        {{zot::KEY_DOWN, zot::KEY_ESC}, 1},
    };
    for (const key_case& c : cases) {
        fresh_console();
        for (int key : c.keys) hl::press(key);
        command_line cl({"picker", "red", "green", "blue"});
        EXPECT_EQ(cl.run_picker(), c.status) << "first key " << c.keys[0];
        EXPECT_TRUE(screen_blank()) << "first key " << c.keys[0];
    }
}

TEST_F(examples, picker_refuses_a_command_line_the_menu_cannot_hold_before_drawing) {
    const std::vector<std::vector<std::string>> refused = {
        {"picker"},
        {"picker", std::string(72, 'x')},
        {"picker", "red", ""},
        {"picker", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
         "18", "19", "20", "21"},
    };
    for (const auto& words : refused) {
        fresh_console();
        command_line cl(words);
        EXPECT_EQ(cl.run_picker(), 2) << words.size() << " words";
        EXPECT_EQ(hl::stores(), 0) << words.size() << " words";
    }
    fresh_console();
    command_line widest({"picker", std::string(71, 'x')});
    EXPECT_EQ(widest.run_picker(), -100);
    // Characters are counted, not bytes: 71 e acutes are 142 bytes of UTF-8.
    fresh_console();
    std::string acutes;
    for (int i = 0; i < 71; ++i) acutes += "é";
    command_line wide_text({"picker", acutes});
    EXPECT_EQ(wide_text.run_picker(), -100);
}

TEST_F(examples, picker_shows_its_command_line_text_in_the_screens_characters) {
    command_line cl({"picker", "José", "Zoë", "a€b"});
    ASSERT_EQ(cl.run_picker(), -100);
    const int top = 12 - 3 / 2;
    const int col = 40 - 12 / 2;
    EXPECT_EQ(cells(top + 1, col, 4), "Jos\x82") << hl::row_text(top + 1);
    EXPECT_EQ(cells(top + 2, col, 3), "Zo\x89") << hl::row_text(top + 2);
    EXPECT_EQ(cells(top + 3, col, 3), "a?b") << hl::row_text(top + 3);
}

// What the program wrote on standard error is what it says. Under node
// (WebAssembly) the C library's stderr does not go through descriptor 2,
// which the capture takes over, so there only the rest is checked.
void expect_said(const std::string& want) {
    const std::string said = testing::internal::GetCapturedStderr();
#ifndef __EMSCRIPTEN__
    EXPECT_EQ(said, want);
#else
    (void)said;
    (void)want;
#endif
}

TEST_F(examples, picker_without_a_terminal_says_why_and_draws_nothing) {
    hl::refuse_start("picker: no terminal to draw on");
    testing::internal::CaptureStderr();
    command_line cl({"picker", "red", "green"});
    EXPECT_EQ(cl.run_picker(), 2);
    expect_said("picker: no terminal to draw on\n");
    EXPECT_EQ(hl::stores(), 0);
}

TEST_F(examples, form_takes_every_letter_of_the_screen_in_the_name) {
    hl::type("Jos\x82 Zo\x89");
    hl::press(zot::KEY_TAB);
    hl::type("\x82x");  // the code field takes neither
    hl::press(zot::KEY_ENTER);
    ASSERT_EQ(run(form_main), -100);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += hl::row_text(row) + "\n";
    EXPECT_NE(screen.find("Name: José Zoë "), std::string::npos) << screen;
    EXPECT_NE(screen.find("Code: X "), std::string::npos) << screen;
}

// greet is C: the same screens, through zot/zot_c.h.
int run_greet(std::vector<std::string> words) {
    command_line cl(std::move(words));
    return run([&] { return greet_main(static_cast<int>(cl.words.size()), cl.argv.data()); });
}

TEST_F(examples, greet_asks_the_name_in_a_window) {
    ASSERT_EQ(run_greet({"greet"}), -100);
    EXPECT_NE(hl::row_text(9).find("[ Your name ]"), std::string::npos) << hl::row_text(9);
    EXPECT_NE(hl::row_text(12).find("Enter: done  ESC: quit"), std::string::npos) << hl::row_text(12);
    EXPECT_EQ(hl::cell_attr(11, 28), makeattr(zot::YELLOW, zot::RED));
    EXPECT_EQ(hl::cursor_row(), 11);
    EXPECT_EQ(hl::cursor_col(), 28);
}

TEST_F(examples, greet_greets_in_a_message_window_with_its_command_line_greeting) {
    hl::type("Zo\x89");
    hl::press(zot::KEY_ENTER);
    ASSERT_EQ(run_greet({"greet", "Grüß dich"}), -100);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += hl::row_text(row) + "\n";
    EXPECT_NE(screen.find("Grüß dich, Zoë!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[ Greetings ]"), std::string::npos) << screen;

    fresh_console();
    hl::type("Ada");
    hl::press(zot::KEY_ENTER);
    hl::press('x');
    EXPECT_EQ(run_greet({"greet"}), 0);
    EXPECT_EQ(zot::cw, nullptr);
    EXPECT_TRUE(screen_blank());

    fresh_console();
    hl::press(zot::KEY_ESC);
    EXPECT_EQ(run_greet({"greet"}), 1);
    EXPECT_TRUE(screen_blank());
}

// The mouse through the C interface: a click behind the name places the
// cursor at its end, and a click closes the greeting as a key does.
TEST_F(examples, greet_takes_clicks_through_the_c_interface) {
    hl::type("Ada");
    hl::press(zot::KEY_HOME);
    hl::click(11, 40);
    hl::type("!");
    hl::press(zot::KEY_ENTER);
    ASSERT_EQ(run_greet({"greet"}), -100);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += hl::row_text(row) + "\n";
    EXPECT_NE(screen.find("Hello, Ada!!"), std::string::npos) << screen;

    fresh_console();
    hl::type("Ada");
    hl::press(zot::KEY_ENTER);
    hl::click(1, 1);
    EXPECT_EQ(run_greet({"greet"}), 0) << "the click closed the greeting";
    EXPECT_EQ(hl::keys_left(), 1) << "and its release is left for the next reader";
}

// greet gives the console back before it prints: the greeting on standard
// output once the screens are done, nothing printed for ESC.
TEST_F(examples, greet_prints_its_greeting_once_it_has_given_the_console_back) {
    const struct {
        const char* keys;
        int status;
        const char* printed;
    } table[] = {
        {"Ada\rx", 0, "Hello, Ada!\n"},
        {"\x1b", 1, ""},
    };
    for (const auto& c : table) {
        fresh_console();
        hl::type(c.keys);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_greet({"greet"}), c.status) << c.keys;
        const std::string out = testing::internal::GetCapturedStdout();
#ifndef __EMSCRIPTEN__
        EXPECT_EQ(out, c.printed) << c.keys;
#endif
        EXPECT_EQ(hl::console_taken(), c.status == 0 ? 0 : 1) << c.keys;
    }
}

// A C program cannot catch out_of_keys: asked for, ESC comes instead once
// the keys run out, and the program leaves each step and ends as a user's
// ESC ends it; the test sees how many keys were missing.
TEST_F(examples, greet_runs_to_its_end_on_esc_where_its_keys_run_out) {
    const struct {
        const char* keys;
        int status;
    } table[] = {
        {"", 1},       // ESC at the name
        {"Ada", 1},    // the same, the name half typed
        {"Ada\r", 0},  // ESC closes the greeting
    };
    for (const auto& c : table) {
        fresh_console();
        hl::when_out_of_keys(zot::KEY_ESC);
        hl::type(c.keys);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run_greet({"greet"}), c.status) << '"' << c.keys << '"';
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hl::keys_ran_out(), 1) << '"' << c.keys << '"';
    }
}

TEST_F(examples, greet_without_a_terminal_says_why_and_draws_nothing) {
    hl::refuse_start("greet: standard input and output must be a terminal");
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_greet({"greet"}), 2);
    expect_said("greet: standard input and output must be a terminal\n");
    EXPECT_EQ(hl::stores(), 0);
}

}  // namespace
