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

}  // namespace pty
