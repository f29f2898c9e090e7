// The text pictures in docs/guide.md are the headless console's screens: a
// test brings the program to each screen and compares it with the picture of
// that name, so that the guide shows what the code draws today.
//
// In the guide a picture is a text block right after the line
// "<!-- screen: NAME -->"; its rows are the screen's 25 rows with trailing
// blanks cut.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "zot/headless.h"

namespace zot_test {

// The screen as the guide shows it.
inline std::string screen_picture() {
    std::string s;
    for (int row = 1; row <= 25; ++row) {
        std::string line = zot::headless::row_text(row);
        line.erase(line.find_last_not_of(' ') + 1);
        s += line + "\n";
    }
    return s;
}

// The picture called name in the guide, or "" when there is none.
inline std::string guide_picture(const std::string& name) {
    std::ifstream in(GUIDE_MD);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const std::string mark = "<!-- screen: " + name + " -->\n```text\n";
    const std::size_t from = text.find(mark);
    if (from == std::string::npos) return "";
    const std::size_t start = from + mark.size();
    const std::size_t end = text.find("```\n", start);
    return end == std::string::npos ? "" : text.substr(start, end - start);
}

}  // namespace zot_test
