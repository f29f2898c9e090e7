// Pieces every headless test shares: a fresh console for each test, and
// quick looks at the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zot/headless.h"
#include "core/video.h"
#include "zot/zot.h"

namespace zot_test {

namespace hl = zot::headless;

// The colour escape as a string, to build colour-coded strings with.
inline const std::string esc(1, zot::color_escape);

// A fresh console. Windows a failed test left open are closed first as a
// courtesy: reset() gives their heap back, and the library would find its
// stack empty by itself.
inline void fresh_console() {
    zot::killwins();
    hl::reset();
}

class console_test : public ::testing::Test {
protected:
    void SetUp() override { fresh_console(); }
};

// The whole screen array as it stands.
inline std::vector<unsigned char> snapshot() { return {hl::screen(), hl::screen() + zot::pc::screen_bytes}; }

// The character bytes of n cells of row from column col on.
inline std::string cells(int row, int col, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c) s += static_cast<char>(hl::cell_char(row, c));
    return s;
}

}  // namespace zot_test
