// What tests ask of a pseudo-terminal session's screen, as assertions whose
// failure message carries the screen: text or a glyph at a place, waited for.
#pragma once

#include <signal.h>

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "pty_harness.h"

namespace pty {

// Whether some row shows the text.
inline bool shows(const session& s, const std::string& text) {
    for (int row = 1; row <= s.rows(); ++row)
        if (s.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// Whether the cells from (row, col) on show the ASCII text.
inline bool shows_at(const session& s, int row, int col, const std::string& text) {
    for (std::size_t j = 0; j < text.size(); ++j)
        if (s.glyph(row, col + static_cast<int>(j)) != static_cast<char32_t>(static_cast<unsigned char>(text[j])))
            return false;
    return true;
}

// Waits up to patience_ms until the text shows at (row, col).
inline ::testing::AssertionResult comes_up(session& s, int row, int col, const std::string& text, int patience_ms) {
    if (s.wait_until([&] { return shows_at(s, row, col, text); }, patience_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" at row " << row << " col " << col << "\n"
                                         << s.describe();
}

// Waits up to patience_ms until the cell shows the glyph: a frame's corner
// is final only once its opening animation is over.
inline ::testing::AssertionResult glyph_comes_up(session& s, int row, int col, char32_t glyph, int patience_ms) {
    if (s.wait_until([&] { return s.glyph(row, col) == glyph; }, patience_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "U+" << std::hex << static_cast<unsigned>(glyph) << " at row " << std::dec
                                         << row << " col " << col << "\n"
                                         << s.describe();
}

// The tour's title screen with the name prompt, each part waited for.
// Callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void title_and_prompt_come_up(session& s, int patience_ms) {
    ASSERT_TRUE(comes_up(s, 2, 30, "ZOT Screen Stuff Demo", patience_ms));
    ASSERT_TRUE(comes_up(s, 7, 28, "Please enter your name here", patience_ms));
    EXPECT_TRUE(glyph_comes_up(s, 7, 24, U'┌', patience_ms));
    EXPECT_TRUE(glyph_comes_up(s, 9, 57, U'┘', patience_ms));
    EXPECT_EQ(s.glyph(4, 2), U'░');
    ASSERT_TRUE(comes_up(s, 24, 20, "Enter your name now.  Press ESC to exit.", patience_ms));
}

// Ctrl-Z, and once the program has given the terminal back, SIGCONT (as
// fg sends), until it has taken the terminal again.
inline ::testing::AssertionResult stopped_and_back(session& s, int patience_ms) {
    const std::string leave_alt = "\x1b[?1049l", enter_alt = "\x1b[?1049h";
    const std::size_t before = s.output().size();
    s.send("\x1a");
    if (!s.wait_until([&] { return s.output().find(leave_alt, before) != std::string::npos; }, patience_ms))
        return ::testing::AssertionFailure() << "the terminal never given back\n" << s.describe();
    s.signal(SIGCONT);
    if (!s.wait_until([&] { return s.output().find(enter_alt, before) != std::string::npos; }, patience_ms))
        return ::testing::AssertionFailure() << "the terminal never taken again\n" << s.describe();
    return ::testing::AssertionSuccess();
}

// One key as the terminal sends it and the code getch must return for it.
struct key_case {
    const char* name;
    std::string bytes;
    const char* code;
};

// Sends each key to a session of the probe's "keys" mode, which writes each
// code it reads on a row of its own from row 2 on, and checks that the code
// comes up and nothing stray behind it within quiet_ms of quiet.
inline void keys_arrive(session& s, std::span<const key_case> table, int quiet_ms, int patience_ms) {
    int row = 2;
    for (const auto& k : table) {
        s.send(k.bytes);
        const std::string want = std::string(k.code) + " ";
        EXPECT_TRUE(s.wait_until([&] { return s.row_text(row).starts_with(want); }, patience_ms))
            << k.name << "\n" << s.describe();
        EXPECT_TRUE(s.wait_quiet(quiet_ms, patience_ms));
        EXPECT_EQ(s.row_text(row + 1).find_first_not_of(' '), std::string::npos) << k.name << "\n" << s.describe();
        ++row;
    }
}

// Bytes with ESC and the other control characters made visible.
inline std::string printable(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '\x1b')
            out += "\\e";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += "^" + std::string(1, static_cast<char>(c + '@'));
        else
            out += c;
    }
    return out;
}

// What the user typed while the program was on its way out is all the shell
// finds, and nothing the console asked for is echoed or read there: once
// every answer the link still carries has arrived, the terminal's input
// holds the typed bytes alone (where the system refuses to give back the
// few the console read meanwhile, a tail of them; end-of-file keys, as many
// as were pressed after the one that ended the program), and nothing after
// the last time the program left its screen (at or after byte from) is an
// escape. Callers wrap it in ASSERT_NO_FATAL_FAILURE where it matters.
inline void expect_nothing_asked_reaches_the_shell(session& s, const std::string& typed, std::size_t from,
                                                   const std::string& label, int patience_ms = 20000) {
    const std::string leave_alt = "\x1b[?1049l";
    ASSERT_TRUE(s.deliver_answers(patience_ms)) << label;
    s.wait_quiet(50, patience_ms);  // and what the link delivered has reached the input
    const std::string left = s.input_left(typed.size(), patience_ms);
    static const bool back = takes_bytes_back();
    if (typed.starts_with('\x04'))
        EXPECT_TRUE(typed.ends_with(left) && left.size() < typed.size()) << label << ": " << printable(left);
    else if (back)
        EXPECT_EQ(printable(left), printable(typed)) << label << ": the shell finds what was typed, and only that";
    else
        EXPECT_TRUE(typed.ends_with(left)) << label << ": " << printable(left);
    const std::size_t at = s.output().rfind(leave_alt);
    ASSERT_NE(at, std::string::npos) << label;
    ASSERT_GE(at, from) << label;
    const std::string echoed = s.output().substr(at + leave_alt.size());
    EXPECT_EQ(echoed.find("^["), std::string::npos) << label << ": echoed " << printable(echoed);
    EXPECT_EQ(echoed.find('\x1b'), std::string::npos) << label << ": after leaving " << printable(echoed);
}

}  // namespace pty
