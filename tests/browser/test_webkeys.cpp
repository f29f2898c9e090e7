// The browser console's keys: a page's key events to PC codes, and the
// bounded queue with its cut of a paste.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/keyqueue.h"
#include "browser/webkeys.h"

namespace {

namespace wk = zot::pc::webkeys;

constexpr int shift = wk::mod_shift, alt = wk::mod_alt, ctrl = wk::mod_ctrl;
constexpr int meta = wk::mod_meta, altgr = wk::mod_altgr;
constexpr int ext = 256;

struct key_case {
    const char* key;   // KeyboardEvent.key
    const char* code;  // KeyboardEvent.code
    int mods;
    int want;
};

std::string describe(const key_case& k) {
    return std::string("key \"") + k.key + "\" code " + k.code + " mods " + std::to_string(k.mods);
}

void expect_all(const std::vector<key_case>& cases) {
    for (const key_case& k : cases) EXPECT_EQ(wk::map_key(k.key, k.code, k.mods), k.want) << describe(k);
}

TEST(WebKeys, PrintableCharactersAreTheirPcCodes) {
    expect_all({
        {"a", "KeyA", 0, 'a'},
        {"A", "KeyA", shift, 'A'},
        {" ", "Space", 0, ' '},
        {"~", "Backquote", shift, '~'},
        {"7", "Numpad7", 0, '7'},
        {"é", "Digit2", 0, 130},      // a French layout's 2 key
        {"ü", "BracketLeft", 0, 129},
        {"£", "Digit3", shift, 156},  // a British layout's Shift-3
        {"░", "KeyQ", 0, 176},        // a character of the set from an input method
        {"ł", "KeyL", 0, 0},          // not in code page 437: not a key
        {"€", "KeyE", altgr, 0},
        {"ab", "KeyA", 0, 0},         // not one character
        {"", "KeyA", 0, 0},
    });
}

TEST(WebKeys, NamedKeysGetThePcScanCodes) {
    expect_all({
        {"Enter", "Enter", 0, 13},
        {"Enter", "NumpadEnter", 0, 13},
        {"Escape", "Escape", 0, 27},
        {"Backspace", "Backspace", 0, 8},
        {"Tab", "Tab", 0, 9},
        {"Tab", "Tab", shift, ext + 15},
        {"ArrowUp", "ArrowUp", 0, ext + 72},
        {"ArrowDown", "ArrowDown", 0, ext + 80},
        {"ArrowLeft", "ArrowLeft", 0, ext + 75},
        {"ArrowRight", "ArrowRight", 0, ext + 77},
        {"Home", "Home", 0, ext + 71},
        {"End", "End", 0, ext + 79},
        {"PageUp", "PageUp", 0, ext + 73},
        {"PageDown", "PageDown", 0, ext + 81},
        {"Insert", "Insert", 0, ext + 82},
        {"Delete", "Delete", 0, ext + 83},
        {"F1", "F1", 0, ext + 59},
        {"F10", "F10", 0, ext + 68},
        {"F11", "F11", 0, ext + 133},
        {"F12", "F12", 0, ext + 134},
        {"ArrowUp", "Numpad8", 0, ext + 72},  // the number pad without Num Lock
    });
}

TEST(WebKeys, ModifiersOnNamedKeysAsThePcHasThem) {
    expect_all({
        {"ArrowLeft", "ArrowLeft", ctrl, ext + 115},
        {"ArrowRight", "ArrowRight", ctrl, ext + 116},
        {"Home", "Home", ctrl, ext + 119},
        {"ArrowUp", "ArrowUp", alt, ext + 152},
        {"ArrowUp", "ArrowUp", shift, ext + 72},        // no Shift-Up on the PC
        {"F1", "F1", shift, ext + 84},
        {"F1", "F1", ctrl, ext + 94},
        {"F1", "F1", alt, ext + 104},
        {"F12", "F12", alt, ext + 140},
        {"F1", "F1", ctrl | alt | shift, ext + 94},     // Ctrl first, then Alt, then Shift
        {"Delete", "Delete", alt | shift, ext + 163},
    });
}

TEST(WebKeys, CtrlLettersAreControlCodesButTheBrowsersOwn) {
    expect_all({
        {"a", "KeyA", ctrl, 1},
        {"e", "KeyE", ctrl, 5},
        {"r", "KeyR", ctrl, 18},
        {"Z", "KeyZ", ctrl | shift, 26},
        {"й", "KeyQ", ctrl, 17},    // a Russian layout's Q key
        {" ", "Space", ctrl, ext + 3},
        {"2", "Digit2", ctrl, ext + 3},
        {"c", "KeyC", ctrl, 0},     // copy
        {"v", "KeyV", ctrl, 0},     // paste
        {"x", "KeyX", ctrl, 0},     // cut
        {"l", "KeyL", ctrl, 0},     // the address bar: the keyboard's way out of the page
        {"=", "Equal", ctrl, 0},    // the browser's zoom
        {"1", "Digit1", ctrl, 0},
    });
}

TEST(WebKeys, CtrlPunctuationIsThePcsControlCodes) {
    expect_all({
        {"[", "BracketLeft", ctrl, 27},
        {"\\", "Backslash", ctrl, 28},
        {"]", "BracketRight", ctrl, 29},
        {"6", "Digit6", ctrl, 30},
        {"^", "Digit6", ctrl | shift, 30},
        {"-", "Minus", ctrl, 31},
        {"_", "Minus", ctrl | shift, 31},
        {"[", "Digit8", ctrl | altgr, '['},  // a German layout's AltGr-8 types it
        {"ü", "BracketLeft", ctrl, 0},       // a German layout's key there
        {";", "Semicolon", ctrl, 0},
    });
}

TEST(WebKeys, AltByTheKeysPlace) {
    expect_all({
        {"x", "KeyX", alt, ext + 45},
        {"X", "KeyX", alt | shift, ext + 45},
        {"≈", "KeyX", alt, ext + 45},     // a layout where Alt types a character
        {"1", "Digit1", alt, ext + 120},
        {"0", "Digit0", alt, ext + 129},
        {"-", "Minus", alt, ext + 130},
        {"=", "Equal", alt, ext + 131},
        {",", "Comma", alt, 0},           // the PC has no code for it
        {"1", "Numpad1", alt, 0},
    });
}

TEST(WebKeys, AltGrTypesItsCharacter) {
    expect_all({
        {"@", "KeyQ", altgr, '@'},
        {"@", "KeyQ", ctrl | alt, '@'},  // AltGr on Windows comes as Ctrl and Alt
        {"ß", "KeyS", altgr, 225},
    });
}

TEST(WebKeys, WhatTheBrowserKeeps) {
    expect_all({
        {"a", "KeyA", meta, 0},
        {"ArrowLeft", "ArrowLeft", meta, 0},
        {"Shift", "ShiftLeft", shift, 0},
        {"Control", "ControlLeft", ctrl, 0},
        {"Alt", "AltLeft", alt, 0},
        {"Dead", "BracketLeft", 0, 0},
        {"CapsLock", "CapsLock", 0, 0},
        {"PrintScreen", "PrintScreen", 0, 0},
        {"Unidentified", "", 0, 0},
    });
}

std::vector<int> drain(wk::queue& q) {
    std::vector<int> v;
    while (wk::has_key(q)) v.push_back(wk::take(q));
    return v;
}

TEST(WebKeyQueue, KeysComeOutInOrderAndTheOverflowIsDropped) {
    wk::queue q;
    const std::size_t cap = zot::pc::keyqueue::capacity;
    for (std::size_t i = 0; i < cap + 5; ++i) EXPECT_EQ(wk::push(q, static_cast<int>(i)), i < cap) << "key " << i;
    EXPECT_EQ(q.dropped, 5u);
    const std::vector<int> out = drain(q);
    ASSERT_EQ(out.size(), cap);
    for (std::size_t i = 0; i < cap; ++i) EXPECT_EQ(out[i], static_cast<int>(i));
    // The ring goes round: room again once keys are taken.
    EXPECT_TRUE(wk::push(q, ext + 72));
    EXPECT_EQ(drain(q), std::vector<int>{ext + 72});
}

struct paste_case {
    const char* name;
    std::string text;
    std::vector<int> want;
};

TEST(WebKeyQueue, APasteGoesInAsTyped) {
    const std::vector<paste_case> cases = {
        {"plain", "Ada", {'A', 'd', 'a'}},
        {"line ends of every system", "a\nb\r\nc\rd", {'a', 13, 'b', 13, 'c', 13, 'd'}},
        {"a tab", "a\tb", {'a', 9, 'b'}},
        {"other controls dropped", std::string("a\x1b[A\x07") + "b", {'a', '[', 'A', 'b'}},
        {"code page 437 characters", "Zoë ░", {'Z', 'o', 137, ' ', 176}},
        {"characters outside it dropped", "a€b", {'a', 'b'}},
        {"broken UTF-8 dropped", "a\xC3" "b\xE2\x96", {'a', 'b'}},
    };
    for (const paste_case& c : cases) {
        wk::queue q;
        wk::paste(q, c.text);
        EXPECT_EQ(drain(q), c.want) << c.name;
    }
}

// Text from an input method or an on-screen keyboard: keys as typed, with
// no room kept for later ones.
TEST(WebKeyQueue, TextWithoutKeyEventsGoesInAsTyped) {
    wk::queue q;
    wk::type(q, "Zoë\n€");
    EXPECT_EQ(drain(q), (std::vector<int>{'Z', 'o', 137, 13}));
    wk::type(q, std::string(200, 't'));
    EXPECT_EQ(q.count, zot::pc::keyqueue::capacity);
}

// A paste handed over in parts keeps its first keys across the parts, and
// says when the rest need not come.
TEST(WebKeyQueue, APasteInPartsIsCutAsOne) {
    const std::size_t room = zot::pc::keyqueue::capacity - zot::pc::keyqueue::kept_for_typing;
    wk::queue q;
    wk::paste_begins(q);
    EXPECT_TRUE(wk::paste_part(q, "\xD0\x96\xD0\x96"));  // no keys
    EXPECT_TRUE(wk::paste_part(q, "\r\nA"));
    EXPECT_TRUE(wk::paste_part(q, std::string(room - 2, 'b')));
    EXPECT_FALSE(wk::paste_part(q, "cd"));
    EXPECT_FALSE(wk::paste_part(q, "e"));
    wk::paste_ends(q);
    const std::vector<int> out = drain(q);
    ASSERT_EQ(out.size(), room);
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(out[1], 'A');
    EXPECT_EQ(out.back(), 'b');
}

// Cut as the terminal cuts a bracketed paste: the first keys kept, all the
// rest lost, and room left for keys typed after it.
TEST(WebKeyQueue, ALongPasteKeepsItsStartAndRoomForTyping) {
    const std::size_t cap = zot::pc::keyqueue::capacity, kept = zot::pc::keyqueue::kept_for_typing;
    for (const std::size_t already : {std::size_t{0}, std::size_t{10}}) {
        wk::queue q;
        for (std::size_t i = 0; i < already; ++i) wk::push(q, 'x');
        wk::paste(q, std::string(1000, 'p'));
        EXPECT_EQ(q.count, cap - kept) << already << " keys waiting before";
        // The keys typed after it, ESC among them, all find room.
        for (std::size_t i = 0; i < kept; ++i) EXPECT_TRUE(wk::push(q, 27)) << already << " typed key " << i;
        EXPECT_FALSE(wk::push(q, 27)) << already;
        const std::vector<int> out = drain(q);
        EXPECT_EQ(std::count(out.begin(), out.end(), 'p'), static_cast<long>(cap - kept - already)) << already;
        EXPECT_EQ(out.back(), 27) << already;
    }
}

// A paste that lost a key loses everything after it, even what would fit.
TEST(WebKeyQueue, APasteNeverLosesKeysFromItsMiddle) {
    const std::size_t room = zot::pc::keyqueue::capacity - zot::pc::keyqueue::kept_for_typing;
    wk::queue q;
    wk::paste(q, std::string(room, 'a') + "bc");
    ASSERT_EQ(q.count, room);
    wk::take(q);  // a key taken: there would be room for 'b' now
    wk::paste(q, "de");  // but a new paste is new
    const std::vector<int> out = drain(q);
    EXPECT_EQ(std::count(out.begin(), out.end(), 'b'), 0);
    EXPECT_EQ(out.back(), 'd');
}

}  // namespace
