// A colour escape as a string's last byte has no attribute byte after it:
// the string ends there, in every call that shows colour-coded strings. Each
// call gets the string twice: once followed, past its terminator, by bytes
// that must never show (any build sees them), and once in a block of exactly
// its own size (the sanitizers see a read beyond it).
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless_support.h"

namespace {

using namespace zot_test;

class TrailingEscape : public console_test {};

// "AB", the escape last, the terminator; then bytes that are not the string's.
const char beyond[] = {'A', 'B', '\xFF', '\0', 'X', 'Y', 'Z', '\0'};

// The same string in a heap block of its own size and no more.
std::unique_ptr<char[]> exact_copy() {
    const std::size_t n = std::strlen(beyond) + 1;
    auto p = std::make_unique<char[]>(n);
    std::memcpy(p.get(), beyond, n);
    return p;
}

// Whether any row of the screen holds text.
bool on_screen(const std::string& text) {
    for (int row = 1; row <= zot::pc::screen_rows; ++row)
        if (hl::row_text(row).find(text) != std::string::npos) return true;
    return false;
}

struct Case {
    const char* what;
    std::function<void(const char*)> call;
};

// Every call that walks a colour-coded string, the string in each place it
// may take.
std::vector<Case> calls() {
    return {
        {"display", [](const char* s) { zot::display(5, 10, 0x1E, s); }},
        {"center", [](const char* s) { zot::center(5, 0x1E, s); }},
        {"drawbox title", [](const char* s) { zot::drawbox(3, 10, 6, 30, 0x1F, zot::BORDER_DOUBLE, s); }},
        {"newwin title", [](const char* s) { zot::newwin(3, 10, 6, 30, 0x1F, zot::BORDER_SINGLE, s, zot::SH_RIGHT); }},
        {"wdisp", [](const char* s) {
             zot::newwin(3, 10, 6, 30, 0x1F, zot::BORDER_SINGLE, "", zot::SH_NONE);
             zot::wdisp(2, 2, 0x1E, s);
         }},
        {"wcenter", [](const char* s) {
             zot::newwin(3, 10, 6, 30, 0x1F, zot::BORDER_SINGLE, "", zot::SH_NONE);
             zot::wcenter(2, 0x1E, s);
         }},
        {"wheading", [](const char* s) {
             zot::newwin(3, 10, 6, 30, 0x1F, zot::BORDER_SINGLE, "", zot::SH_NONE);
             zot::wheading(0x1E, s);
         }},
        {"clearscr title", [](const char* s) { zot::clearscr(0x1F, 0x1E, s); }},
        {"helpline", [](const char* s) { zot::helpline(0x1E, s); }},
        // msgwin and the menu are caught waiting for a key (none is queued),
        // with their window still up.
        {"msgwin line", [](const char* s) {
             const char* list[] = {s, ""};
             zot::msgwin(0x1E, list, "", zot::SH_NONE);
         }},
        {"msgwin title", [](const char* s) {
             const char* list[] = {"a line", ""};
             zot::msgwin(0x1E, list, s, zot::SH_NONE);
         }},
        {"menu item under the bar", [](const char* s) {
             const char* items[] = {"first", s, ""};
             hl::press(zot::KEY_DOWN);
             zot::showmenu(0x1E, 0x70, "", items);
         }},
        {"menu title", [](const char* s) {
             const char* items[] = {"first", ""};
             zot::showmenu(0x1E, 0x70, s, items);
         }},
    };
}

// Runs the call on a fresh console; a call that waits for a key is left
// waiting, its window up.
void run(const Case& k, const char* s) {
    fresh_console();
    try {
        k.call(s);
    } catch (const hl::out_of_keys&) {
    }
}

// The string's own bytes show, up to the escape; nothing after its end does.
TEST_F(TrailingEscape, EndsTheStringInEveryCall) {
    for (const Case& k : calls()) {
        run(k, beyond);
        EXPECT_TRUE(on_screen("AB")) << k.what << ": the string before the escape did not show";
        for (const char* stray : {"X", "Y", "Z"})
            EXPECT_FALSE(on_screen(stray)) << k.what << ": " << stray << " from past the terminator was shown";
    }
}

TEST_F(TrailingEscape, NoCallReadsPastTheString) {
    for (const Case& k : calls()) {
        const auto s = exact_copy();
        run(k, s.get());
        EXPECT_STREQ(s.get(), "AB\xFF") << k.what << ": the string was changed";
    }
}

}  // namespace
