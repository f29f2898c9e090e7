// Input that never ends, on a real pseudo-terminal: a paste whose end marker
// never comes, a terminal's string or sequence cut short, ESC and a string's
// introducer typed with keys after it. However the console was left
// swallowing, the keys a person types next reach the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_expect.h"
#include "pty_harness.h"

namespace {

const std::string probe = PTY_PROBE;
constexpr int patience_ms = 10000;  // a bound for slow machines, never a speed goal
// Quiet on the screen for this long: the bytes sent before have all been
// read, and what comes next comes after a pause, at any load.
constexpr int settled_ms = 400;

// Starts the probe's "keys" mode, which shows each key's code on a row of
// its own from row 2 on and returns on 'q'.
bool keys_ready(pty::session& s) {
    return s.wait_until([&] { return s.row_text(1).find("ready") == 0; }, patience_ms);
}

bool row_shows(pty::session& s, int row, const std::string& code) {
    return s.wait_until([&] { return s.row_text(row).starts_with(code + " "); }, patience_ms);
}

// What leaves the console swallowing input, and the key it gives first, if
// any. A string or sequence comes with no key before it: a key would be
// shown, and the status answer asked after that picture, an ESC, would end
// the string on its own.
struct never_ending {
    const char* name;
    std::string bytes;
    const char* first;  // the code shown on row 2 once it has been read, or null
};

const std::string paste_start = "\x1b[200~";

const std::vector<never_ending> never_endings = {
    {"a paste longer than the type-ahead whose end never comes", paste_start + std::string(1000, 'a'), "97"},
    {"a paste whose end marker is cut short", paste_start + std::string(1000, 'a') + "\x1b[20", "97"},
    {"an OSC whose end never comes", "\x1b]0;" + std::string(100, 'x'), nullptr},
    {"a DCS whose end never comes", "\x1bP" + std::string(100, 'x'), nullptr},
    {"a CSI whose final byte never comes", "\x1b[" + std::string(100, '1'), nullptr},
};

TEST(InputPty, AfterAPauseTheNextKeyIsReadWhateverNeverEnded) {
    // "q" ends the probe; it is also a CSI's final byte, and a letter of any
    // paste or string.
    for (const auto& n : never_endings) {
        pty::session s({probe, "keys"});
        ASSERT_TRUE(keys_ready(s)) << n.name << "\n" << s.describe();
        ASSERT_TRUE(s.wait_quiet(settled_ms, patience_ms)) << n.name;  // the start-up answers are in
        s.send(n.bytes);
        if (n.first) {
            ASSERT_TRUE(row_shows(s, 2, n.first)) << n.name << "\n" << s.describe();
        }
        ASSERT_TRUE(s.wait_input_read(patience_ms)) << n.name;
        ASSERT_TRUE(s.wait_quiet(settled_ms, patience_ms)) << n.name;
        s.send("q");
        EXPECT_TRUE(s.wait_exit(patience_ms)) << n.name << ": q went unread\n" << s.describe();
        EXPECT_EQ(s.exit_code(), 0) << n.name;
    }
}

TEST(InputPty, CtrlZInTheMiddleOfAPasteAndBackTheKeysAreRead) {
    pty::session s({probe, "keys"});
    ASSERT_TRUE(keys_ready(s)) << s.describe();
    s.send(paste_start + std::string(1000, 'a'));
    ASSERT_TRUE(row_shows(s, 2, "97")) << s.describe();
    ASSERT_TRUE(pty::stopped_and_back(s, patience_ms));
    s.send("q");
    EXPECT_TRUE(s.wait_exit(patience_ms)) << "q went unread after fg\n" << s.describe();
    EXPECT_EQ(s.exit_code(), 0);
}

TEST(InputPty, AnAltKeyThatStartsAStringAndTheKeysAfterItInOneRead) {
    // Alt-P, ESC _, Alt-X, each with keys behind it, all in one write:
    // nothing ends them as strings, so they are what was typed.
    pty::session s({probe, "keys"});
    ASSERT_TRUE(keys_ready(s)) << s.describe();
    s.send("\x1bPab\x1b_cd\x1bXe");
    const std::vector<std::string> codes = {"281", "97", "98", "99", "100", "301", "101"};
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_TRUE(row_shows(s, 2 + static_cast<int>(i), codes[i])) << "key " << i << "\n" << s.describe();
}

}  // namespace
