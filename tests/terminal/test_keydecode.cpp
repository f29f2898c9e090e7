// The key decoder on its own: byte sequences of many terminals to PC key
// codes, whatever the split of the reads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "terminal/pure/keydecode.h"

namespace {

using zot::pc::keys::decode;
using zot::pc::keys::decode_all;
using zot::pc::keys::step;

constexpr int ext = 256;

struct key_case {
    const char* name;
    std::string bytes;
    std::vector<int> codes;
};

std::string show(const std::string& bytes) {
    std::string s;
    for (const unsigned char c : bytes) {
        char buf[8];
        if (c == 0x1b)
            s += "ESC ";
        else if (c < 0x20 || c >= 0x7f) {
            std::snprintf(buf, sizeof buf, "\\x%02x ", c);
            s += buf;
        } else {
            s += static_cast<char>(c);
            s += ' ';
        }
    }
    return s;
}

const std::vector<key_case> key_table = {
    // Plain bytes
    {"letter", "a", {'a'}},
    {"Backspace as DEL", "\x7f", {8}},
    {"Backspace as BS", "\x08", {8}},
    {"Enter as CR", "\r", {13}},
    {"Enter as LF", "\n", {13}},
    {"Tab", "\t", {9}},
    {"Ctrl-E", "\x05", {5}},
    {"Ctrl-R", "\x12", {18}},
    {"Ctrl-Space is Ctrl-@", std::string(1, '\0'), {ext + 3}},
    // Cursor keys, normal and application mode, every common Home/End form
    {"Up CSI", "\x1b[A", {ext + 72}},
    {"Down CSI", "\x1b[B", {ext + 80}},
    {"Right CSI", "\x1b[C", {ext + 77}},
    {"Left CSI", "\x1b[D", {ext + 75}},
    {"Up SS3", "\x1bOA", {ext + 72}},
    {"Left SS3", "\x1bOD", {ext + 75}},
    {"Home CSI H", "\x1b[H", {ext + 71}},
    {"End CSI F", "\x1b[F", {ext + 79}},
    {"Home SS3 H", "\x1bOH", {ext + 71}},
    {"End SS3 F", "\x1bOF", {ext + 79}},
    {"Home VT220 1~", "\x1b[1~", {ext + 71}},
    {"End VT220 4~", "\x1b[4~", {ext + 79}},
    {"Home rxvt 7~", "\x1b[7~", {ext + 71}},
    {"End rxvt 8~", "\x1b[8~", {ext + 79}},
    {"Ins", "\x1b[2~", {ext + 82}},
    {"Del", "\x1b[3~", {ext + 83}},
    {"PgUp", "\x1b[5~", {ext + 73}},
    {"PgDn", "\x1b[6~", {ext + 81}},
    // Function keys: xterm, VT220/rxvt, Linux console
    {"F1 SS3", "\x1bOP", {ext + 59}},
    {"F4 SS3", "\x1bOS", {ext + 62}},
    {"F1 VT220", "\x1b[11~", {ext + 59}},
    {"F5", "\x1b[15~", {ext + 63}},
    {"F6", "\x1b[17~", {ext + 64}},
    {"F10", "\x1b[21~", {ext + 68}},
    {"F11", "\x1b[23~", {ext + 133}},
    {"F12", "\x1b[24~", {ext + 134}},
    {"F1 Linux", "\x1b[[A", {ext + 59}},
    {"F5 Linux", "\x1b[[E", {ext + 63}},
    {"Shift-F1 xterm", "\x1b[1;2P", {ext + 84}},
    {"Ctrl-F1 xterm", "\x1b[1;5P", {ext + 94}},
    // st outside keypad application mode: CSI 4 h for Insert, a bare CSI P for Delete
    {"Insert st", "\x1b[4h", {ext + 82}},
    {"Delete st", "\x1b[P", {ext + 83}},
    {"other set-mode final is no key", "\x1b[2hx", {'x'}},
    {"Alt-F1 xterm", "\x1b[1;3P", {ext + 104}},
    {"Shift-F5 xterm", "\x1b[15;2~", {ext + 88}},
    {"Ctrl-F10 xterm", "\x1b[21;5~", {ext + 103}},
    {"Alt-F12 xterm", "\x1b[24;3~", {ext + 140}},
    {"Shift-F11 xterm", "\x1b[23;2~", {ext + 135}},
    {"Ctrl-F12 xterm", "\x1b[24;5~", {ext + 138}},
    {"Shift-F1 old SS3", "\x1bO2P", {ext + 84}},
    // Shift-Tab
    {"Shift-Tab", "\x1b[Z", {ext + 15}},
    // Modified cursor keys: xterm parameters
    {"Ctrl-Left", "\x1b[1;5D", {ext + 115}},
    {"Ctrl-Right", "\x1b[1;5C", {ext + 116}},
    {"Ctrl-Up", "\x1b[1;5A", {ext + 141}},
    {"Ctrl-Down", "\x1b[1;5B", {ext + 145}},
    {"Ctrl-Home", "\x1b[1;5H", {ext + 119}},
    {"Ctrl-End", "\x1b[1;5F", {ext + 117}},
    {"Ctrl-PgUp", "\x1b[5;5~", {ext + 132}},
    {"Ctrl-PgDn", "\x1b[6;5~", {ext + 118}},
    {"Ctrl-Ins", "\x1b[2;5~", {ext + 146}},
    {"Ctrl-Del", "\x1b[3;5~", {ext + 147}},
    {"Alt-Up", "\x1b[1;3A", {ext + 152}},
    {"Alt-Left", "\x1b[1;3D", {ext + 155}},
    {"Alt-Home", "\x1b[1;3H", {ext + 151}},
    {"Alt-PgDn", "\x1b[6;3~", {ext + 161}},
    {"Alt-Del", "\x1b[3;3~", {ext + 163}},
    {"Shift-Up is Up", "\x1b[1;2A", {ext + 72}},
    {"Ctrl-Alt-Left takes Ctrl", "\x1b[1;7D", {ext + 115}},
    // rxvt modifier forms
    {"rxvt Shift-Up", "\x1b[a", {ext + 72}},
    {"rxvt Ctrl-Left", "\x1bOd", {ext + 115}},
    {"rxvt Ctrl-Del", "\x1b[3^", {ext + 147}},
    {"rxvt Shift-Ins", "\x1b[2$", {ext + 82}},
    {"rxvt Ctrl-Shift-Home", "\x1b[7@", {ext + 119}},
    // ESC-prefixed keys as Alt
    {"Alt-a", "\x1b" "a", {ext + 30}},
    {"Alt-Q", "\x1bQ", {ext + 16}},
    {"Alt-m", "\x1bm", {ext + 50}},
    {"Alt-z", "\x1bz", {ext + 44}},
    {"Alt-1", "\x1b" "1", {ext + 120}},
    {"Alt-9", "\x1b" "9", {ext + 128}},
    {"Alt-0", "\x1b" "0", {ext + 129}},
    {"Alt-minus", "\x1b-", {ext + 130}},
    {"Alt-equals", "\x1b=", {ext + 131}},
    {"ESC-prefixed Up is Alt-Up", "\x1b\x1b[A", {ext + 152}},
    {"ESC-prefixed F1 is Alt-F1", "\x1b\x1bOP", {ext + 104}},
    // Lone and repeated ESC
    {"lone ESC", "\x1b", {27}},
    {"two ESCs", "\x1b\x1b", {27, 27}},
    {"Alt-Up then ESC", "\x1b\x1b[A\x1b", {ext + 152, 27}},
    // modifyOtherKeys and CSI u
    {"modifyOtherKeys Ctrl-a", "\x1b[27;5;97~", {1}},
    {"modifyOtherKeys Shift-Tab", "\x1b[27;2;9~", {ext + 15}},
    {"CSI u Alt-x", "\x1b[120;3u", {ext + 45}},
    {"CSI u Enter", "\x1b[13u", {13}},
    {"CSI u Backspace", "\x1b[127u", {8}},
    {"CSI u with sub-parameters", "\x1b[97;1:1u", {'a'}},
    // Keypad in application mode
    {"keypad Enter", "\x1bOM", {13}},
    {"keypad 7", "\x1bOw", {'7'}},
    // Unknown sequences vanish whole, and what follows is intact
    {"unknown tilde key", "\x1b[99~x", {'x'}},
    {"unknown final", "\x1b[1;5Yx", {'x'}},
    {"device attributes report", "\x1b[?1;2cx", {'x'}},
    {"focus report", "\x1b[Ix", {'x'}},
    {"intermediate byte", "\x1b[1 qx", {'x'}},
    {"unknown Linux F key", "\x1b[[Zx", {'x'}},
    // Sequences that are no key, of any length, swallowed up to their end
    {"CSI longer than the cut", "\x1b[" + std::string(200, '1') + "Ax", {'x'}},
    {"CSI longer than the cut, with intermediates", "\x1b[" + std::string(40, '2') + "  qx", {'x'}},
    {"parameter byte after an intermediate", "\x1b[1 2qx", {'x'}},
    {"SGR mouse press", "\x1b[<0;12;5Mx", {'x'}},
    {"SGR mouse release", "\x1b[<0;212;105mx", {'x'}},
    {"X10 mouse report", "\x1b[M !!x", {'x'}},
    {"X10 mouse report far right", "\x1b[M\x23\xff\xc3x", {'x'}},
    {"X10 mouse report of ESC bytes", "\x1b[M\x1b\x1b\x1bx", {'x'}},
    {"OSC ended by BEL", "\x1b]0;my title\x07x", {'x'}},
    {"OSC ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\x", {'x'}},
    {"DCS", "\x1bP1$r0;1m\x1b\\x", {'x'}},
    {"DCS holding a BEL", "\x1bPab\x07" "cd\x1b\\x", {'x'}},
    {"SOS", "\x1bXhello\x1b\\x", {'x'}},
    {"PM", "\x1b^hello\x1b\\x", {'x'}},
    {"APC", "\x1b_Gi=1;OK\x1b\\x", {'x'}},
    {"control string with UTF-8 and controls", "\x1b]2;\xc3\xa9\r\n\t\x07x", {'x'}},
    {"control string cancelled by CAN", "\x1bPab\x18x", {'x'}},
    {"control string cancelled by SUB", "\x1b]ab\x1ax", {'x'}},
    // A control string not whole within the longest sequence was typed: ESC
    // and its introducer are Alt or nothing, and the rest is keys.
    {"unended control string broken by a key", "\x1b]0;ab\x1b[A", {'0', ';', 'a', 'b', ext + 72}},
    {"unended control string, then ESC", "\x1b_ab\x1b", {'a', 'b', 27}},
    {"Alt-P and a key in one read", "\x1bPa", {ext + 25, 'a'}},
    {"Alt-X and keys, then Up, in one read", "\x1bXab\x1b[A", {ext + 45, 'a', 'b', ext + 72}},
    {"ESC ] and keys in one read", "\x1b]ab", {'a', 'b'}},
    {"ESC ^ and Enter", "\x1b^\r", {13}},
    {"Alt-P, then Alt-P", "\x1bP\x1bP", {ext + 25, ext + 25}},
    {"ESC ESC P and a key", "\x1b\x1bPa", {27, ext + 25, 'a'}},
    {"ESC before an OSC is ESC", "\x1b\x1b]0;t\x07x", {27, 'x'}},
    {"lone Alt-P", "\x1bP", {ext + 25}},
    {"lone Alt-X", "\x1bX", {ext + 45}},
    {"lone ESC ] is nothing", "\x1b]", {}},
    {"bracketed paste markers are no keys", "\x1b[200~ab\x1b[201~", {'a', 'b'}},
    // F3 with modifiers against cursor position reports (a late answer to the
    // console's probe), which share the final R
    {"Shift-F3 xterm", "\x1b[1;2R", {ext + 86}},
    {"Alt-F3 xterm", "\x1b[1;3R", {ext + 106}},
    {"F3 CSI", "\x1b[R", {ext + 61}},
    {"position report, then a", "\x1b[2;3Ra", {'a'}},
    {"position report on the last row", "\x1b[25;80R", {}},
    {"status answer, then a", "\x1b[0na", {'a'}},
    {"other status numbers are no keys either", "\x1b[3n\x1b[?0nb", {'b'}},
    {"Alt with punctuation", "\x1b;x", {'x'}},
    {"Alt with a control key", "\x1b\x7fx", {'x'}},
    {"sequence cut by ESC", "\x1b[1;\x1b[A", {ext + 72}},
    {"sequence cut by a control", "\x1b[12\rx", {13, 'x'}},
    {"cut-off sequence at the end", "\x1b[1;5", {}},
    {"cut-off SS3 at the end", "\x1bO", {}},
    {"cut-off Linux F key at the end", "\x1b[[", {}},
    // UTF-8
    {"e acute", "\xc3\xa9", {130}},
    {"box drawing", "\xe2\x94\x80", {196}},
    {"full block", "\xe2\x96\x88", {219}},
    {"no-break space", "\xc2\xa0", {255}},
    {"not in the set", "\xe2\x82\xac" "a", {'a'}},
    {"emoji not in the set", "\xf0\x9f\x98\x80" "a", {'a'}},
    {"smiley picture is not Ctrl-A", "\xe2\x98\xba" "a", {'a'}},
    {"stray continuation byte", "\x80" "a", {'a'}},
    {"invalid byte", "\xff" "a", {'a'}},
    {"overlong slash", "\xc0\xaf" "a", {'a'}},
    {"surrogate", "\xed\xa0\x80" "a", {'a'}},
    {"truncated character", "\xc3" "a", {'a'}},
    {"truncated at the end", "\xe2\x94", {}},
    {"Alt with a UTF-8 character", "\x1b\xc3\xa9" "a", {'a'}},
};

// Decodes bytes arriving in the given pieces, as the console does: each piece
// with "more may come", then the rest once the wait is over.
std::vector<int> decode_pieces(const std::vector<std::string>& pieces) {
    std::vector<int> out;
    std::string buf;
    zot::pc::keys::inside state = zot::pc::keys::inside::nothing;
    const auto run = [&](bool more) {
        while (!buf.empty()) {
            const auto d = decode(buf, more, state);
            if (d.kind == step::need_more) return;
            if (d.kind == step::key) out.push_back(d.code);
            state = d.after;
            buf.erase(0, d.used);
        }
    };
    for (const auto& p : pieces) {
        buf += p;
        run(true);
    }
    run(false);
    return out;
}

TEST(KeyDecode, TableOfSequences) {
    for (const auto& c : key_table) EXPECT_EQ(decode_all(c.bytes), c.codes) << c.name << ": " << show(c.bytes);
}

TEST(KeyDecode, EverySplitOfTheReadsGivesTheSameKeys) {
    for (const auto& c : key_table) {
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            const auto got = decode_pieces({c.bytes.substr(0, cut), c.bytes.substr(cut)});
            EXPECT_EQ(got, c.codes) << c.name << " cut at " << cut << ": " << show(c.bytes);
        }
        std::vector<std::string> bytewise;
        for (const char ch : c.bytes) bytewise.emplace_back(1, ch);
        EXPECT_EQ(decode_pieces(bytewise), c.codes) << c.name << " byte by byte: " << show(c.bytes);
    }
}

TEST(KeyDecode, RandomBytesDecodeTheSameHoweverTheyAreSplit) {
    // Bytes that make sequences likely: ESC, introducers, parameters, finals, UTF-8.
    const std::string alphabet = std::string("\x1b\x1b\x1b[[O;;0123456789~^$@ABCDHFPQRSZabcdu\r\x7f") + "\xc3\xa9\xe2\x94\x80\xff";
    std::mt19937 rng(99);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int len = 1 + static_cast<int>(rng() % 24);
        for (int i = 0; i < len; ++i) bytes += alphabet[rng() % alphabet.size()];
        std::vector<std::string> pieces;
        for (std::size_t pos = 0; pos < bytes.size();) {
            const std::size_t n = 1 + rng() % 5;
            pieces.push_back(bytes.substr(pos, n));
            pos += n;
        }
        ASSERT_EQ(decode_pieces(pieces), decode_all(bytes)) << show(bytes);
    }
}

TEST(KeyDecode, ALoneEscWaitsOnlyWhileMoreMayCome) {
    const auto waiting = decode("\x1b", true);
    EXPECT_EQ(waiting.kind, step::need_more);
    EXPECT_EQ(waiting.used, 0u);
    const auto done = decode("\x1b", false);
    EXPECT_EQ(done.kind, step::key);
    EXPECT_EQ(done.code, 27);
    EXPECT_EQ(done.used, 1u);
}

TEST(KeyDecode, PrefixesAskForMoreAndCompleteKeysDoNot) {
    const std::vector<std::string> prefixes = {"\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x94", "\x1b\x1b", "\x1b\x1b["};
    for (const auto& p : prefixes) EXPECT_EQ(decode(p, true).kind, step::need_more) << show(p);
    const auto up = decode("\x1b[Ax", true);
    EXPECT_EQ(up.kind, step::key);
    EXPECT_EQ(up.used, 3u);
}

TEST(KeyDecode, AnOverlongSequenceIsCutTheSameHoweverItArrives) {
    // No key is that long: the decoder stops waiting at max_sequence bytes,
    // at the same place whether the run came in one read or byte by byte.
    for (const std::size_t digits : {zot::pc::keys::max_sequence - 3, zot::pc::keys::max_sequence,
                                     zot::pc::keys::max_sequence + 10, std::size_t{200}}) {
        const std::string run = "\x1b[" + std::string(digits, '1') + "A";
        std::vector<std::string> bytewise;
        for (const char ch : run) bytewise.emplace_back(1, ch);
        EXPECT_EQ(decode_pieces(bytewise), decode_all(run)) << digits << " digits";
        std::string buf = run;
        zot::pc::keys::inside state = zot::pc::keys::inside::nothing;
        while (!buf.empty()) {
            const auto d = decode(buf, true, state);
            if (d.kind == step::need_more) break;
            state = d.after;
            buf.erase(0, d.used);
        }
        EXPECT_LT(buf.size(), zot::pc::keys::max_sequence) << digits << " digits: waits on a run it can never finish";
    }
}

TEST(KeyDecode, ASequenceOfAnyLengthIsSwallowedInBoundedMemory) {
    // Control strings and a CSI of a megabyte, arriving in reads of 4 KB:
    // no key from inside, and the caller never keeps more than a prefix.
    const std::string body(1 << 20, '[');
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"\x1b]0;" + body, "\x07"},       {"\x1b]0;" + body, "\x1b\\"}, {"\x1bP" + body, "\x1b\\"},
        {"\x1bX" + body, "\x1b\\"},      {"\x1b^" + body, "\x1b\\"},   {"\x1b_" + body, "\x1b\\"},
        {"\x1b[" + std::string(1 << 20, '1'), "~"},
    };
    for (const auto& [start, end] : runs) {
        const std::string bytes = start + end + "x";
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < bytes.size(); at += 4096) pieces.push_back(bytes.substr(at, 4096));
        std::vector<int> out;
        std::string buf;
        std::size_t most = 0;
        zot::pc::keys::inside state = zot::pc::keys::inside::nothing;
        for (const auto& p : pieces) {
            buf += p;
            while (!buf.empty()) {
                const auto d = decode(buf, true, state);
                if (d.kind == step::need_more) break;
                if (d.kind == step::key) out.push_back(d.code);
                state = d.after;
                buf.erase(0, d.used);
            }
            most = std::max(most, buf.size());
        }
        EXPECT_EQ(out, std::vector<int>{'x'}) << show(start.substr(0, 4)) << "...";
        EXPECT_LE(most, zot::pc::keys::max_sequence) << show(start.substr(0, 4)) << "...";
    }
}

TEST(KeyDecode, AControlStringIsOneOnlyWhenWholeOrLongerThanAnyKey) {
    // Every introducer: a string that ends within the longest sequence is
    // swallowed, and so is one that runs past it (only a terminal sends
    // that much at once); what ends short of it, at an ESC that is no ST or
    // where the bytes stop, was typed and comes out as keys. Each also byte
    // by byte, each byte "more may come".
    const std::size_t most = zot::pc::keys::max_sequence;
    const std::string body_chars = "0;abc:/=+? ";
    for (const char intro : std::string("]PX^_")) {
        const std::string head = std::string("\x1b") + intro;
        const int alt = intro == 'P' ? ext + 25 : intro == 'X' ? ext + 45 : 0;
        struct form {
            std::string bytes;
            std::vector<int> keys;
        };
        std::vector<form> forms;
        for (std::size_t n = 0; n + 4 <= most; ++n) {
            std::string body;
            for (std::size_t i = 0; i < n; ++i) body += body_chars[i % body_chars.size()];
            forms.push_back({head + body + "\x1b\\x", {'x'}});  // whole, ST
            forms.push_back({head + body + "\x18x", {'x'}});     // whole, cancelled
            std::vector<int> typed;
            if (alt) typed.push_back(alt);
            for (const char c : body) typed.push_back(static_cast<unsigned char>(c));
            forms.push_back({head + body, typed});  // typed: nothing more came
            std::vector<int> then_up = typed;
            then_up.push_back(ext + 72);
            forms.push_back({head + body + "\x1b[A", then_up});  // typed, then Up
        }
        const std::string longer(most + 100, 'b');
        forms.push_back({head + longer + "\x1b\\x", {'x'}});
        forms.push_back({head + longer + "\x1b[A", {ext + 72}});
        if (intro == ']') forms.push_back({head + "0;t\x07x", {'x'}});
        for (const form& f : forms) {
            EXPECT_EQ(decode_all(f.bytes), f.keys) << show(f.bytes);
            std::vector<std::string> bytewise;
            for (const char ch : f.bytes) bytewise.emplace_back(1, ch);
            EXPECT_EQ(decode_pieces(bytewise), f.keys) << "byte by byte: " << show(f.bytes);
        }
    }
}

TEST(KeyDecode, AnIntroducerWithKeysWaitsOnlyWhileMoreMayCome) {
    // Alt-P and a key typed within the wait: held while the string may still
    // end, the Alt key once the wait is over.
    EXPECT_EQ(decode("\x1bPa", true).kind, step::need_more);
    const auto typed = decode("\x1bPa", false);
    EXPECT_EQ(typed.kind, step::key);
    EXPECT_EQ(typed.code, ext + 25);
    EXPECT_EQ(typed.used, 2u);
    EXPECT_EQ(typed.after, zot::pc::keys::inside::nothing);
}

TEST(KeyDecode, ReportsAndPasteMarkersAreNamed) {
    const auto report = decode("\x1b[2;3R", false);
    EXPECT_EQ(report.kind, step::position);
    EXPECT_EQ(report.row, 2);
    EXPECT_EQ(report.code, 3);
    EXPECT_EQ(report.used, 6u);
    EXPECT_EQ(decode("\x1b[200~", false).kind, step::paste_start);
    EXPECT_EQ(decode("\x1b[201~", false).kind, step::paste_end);
    EXPECT_EQ(decode("\x1b[200;5~", false).kind, step::skipped) << "a modified 200 is no marker";
    // A mode report, whole: no 'y' is left to be typed.
    const auto mode = decode("\x1b[?2026;2$yq", false);
    EXPECT_EQ(mode.kind, step::mode_report);
    EXPECT_EQ(mode.code, 2026);
    EXPECT_EQ(mode.row, 2);
    EXPECT_EQ(mode.used, 11u);
    EXPECT_EQ(decode("\x1b[?2026;2$", true).kind, step::need_more);
    EXPECT_EQ(decode_all("\x1b[?2026;0$yq"), std::vector<int>{'q'});
}

// A control string that ends within the longest sequence comes back whole,
// for the answers it may hold; cancelled or running on, it is swallowed.
TEST(KeyDecode, AWholeControlStringIsHandedBack) {
    const struct {
        std::string string;  // then an x
        step kind;
        std::size_t used;    // 0: all of string
    } cases[] = {
        {"\x1bP1$r2 q\x1b\\", step::string, 0},
        {"\x1b]4;1;rgb:cd/00/00\a", step::string, 0},
        {"\x1b]4;1;rgb:cd/00/00\x1b\\", step::string, 0},
        {"\x1bP1$r2 q\x18", step::skipped, 0},
        {"\x1bP" + std::string(40, 'b') + "\x1b\\", step::skipped, zot::pc::keys::max_sequence},
    };
    for (const auto& c : cases) {
        const auto d = decode(c.string + "x", false);
        EXPECT_EQ(d.kind, c.kind) << show(c.string);
        EXPECT_EQ(d.used, c.used ? c.used : c.string.size()) << show(c.string);
    }
}

TEST(KeyDecode, EveryStepMakesProgressOnAnyBytes) {
    // Every two-byte string after an ESC, and every single byte: a step
    // either takes bytes or asks for more, never neither.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string s = {'\x1b', static_cast<char>(a), static_cast<char>(b)};
            for (const bool more : {true, false}) {
                const auto d = decode(s, more);
                if (d.kind == step::need_more) {
                    ASSERT_TRUE(more) << show(s);
                } else {
                    ASSERT_GT(d.used, 0u) << show(s);
                    ASSERT_LE(d.used, s.size()) << show(s);
                }
                if (d.kind == step::key) {
                    ASSERT_GT(d.code, 0) << show(s);
                }
            }
        }
    }
}

}  // namespace
