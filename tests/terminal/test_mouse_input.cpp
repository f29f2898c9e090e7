// The terminal's mouse reports without a terminal: the key decoder makes
// them mouse events (never keys), however the reads split them and however
// late the rest of a torn one comes; the type-ahead queues them among the
// keys while the mouse is on and drops them while it is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/pure/keydecode.h"
#include "core/mouse.h"
#include "zot/console.h"
#include "terminal/pure/termenv.h"
#include "terminal/pure/typeahead.h"

namespace {

namespace keys = zot::pc::keys;
namespace mouse = zot::pc::mouse;
namespace typeahead = zot::pc::typeahead;

std::string show(const std::string& bytes) {
    std::string s;
    for (const unsigned char c : bytes) {
        char buf[8];
        if (c < 0x20 || c >= 0x7f)
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
        else
            std::snprintf(buf, sizeof buf, "%c", c);
        s += buf;
    }
    return s;
}

// A step's result as a word: "press 5 10 1" for a mouse event, "key 120"
// for a key.
std::string word(const keys::decoded& d) {
    if (d.kind == keys::step::key) return "key " + std::to_string(d.code);
    static const char* const kinds[] = {"press", "release", "up", "down"};
    return std::string(kinds[mouse::kind_of(d.code)]) + " " + std::to_string(mouse::row_of(d.code)) + " " +
           std::to_string(mouse::col_of(d.code)) + " " + std::to_string(mouse::button_of(d.code));
}

// Decodes the pieces as the console does: each with more to come, then, at
// each cut the wait ends (after piece i where torn_after[i]), what is there
// as complete. The words of the keys and mouse events that come out.
std::vector<std::string> decode_pieces(const std::vector<std::string>& pieces, const std::vector<bool>& torn_after = {}) {
    std::vector<std::string> out;
    std::string buf;
    keys::inside state = keys::inside::nothing;
    const auto run = [&](bool more) {
        while (!buf.empty()) {
            const keys::decoded d = keys::decode(buf, more, state);
            if (d.kind == keys::step::need_more) return;
            if (d.kind == keys::step::key || d.kind == keys::step::mouse) out.push_back(word(d));
            state = d.after;
            buf.erase(0, d.used);
        }
    };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        buf += pieces[i];
        run(true);
        if (i < torn_after.size() && torn_after[i]) run(false);
    }
    run(false);
    return out;
}

struct report_case {
    const char* name;
    std::string bytes;
    const char* event;  // empty: swallowed, no event
};

const std::vector<report_case> reports = {
    // SGR: CSI < button ; column ; row, M for a press or wheel, m for a release
    {"SGR left press", "\x1b[<0;10;5M", "press 5 10 1"},
    {"SGR middle press", "\x1b[<1;10;5M", "press 5 10 2"},
    {"SGR right press", "\x1b[<2;10;5M", "press 5 10 3"},
    {"SGR left release", "\x1b[<0;10;5m", "release 5 10 1"},
    {"SGR right release", "\x1b[<2;1;1m", "release 1 1 3"},
    {"SGR press with Shift, Alt and Ctrl", "\x1b[<28;80;25M", "press 25 80 1"},
    {"SGR wheel up", "\x1b[<64;40;12M", "up 12 40 0"},
    {"SGR wheel down with Ctrl", "\x1b[<81;40;12M", "down 12 40 0"},
    {"SGR sideways wheel", "\x1b[<66;40;12M", ""},
    {"SGR wheel release (none is sent)", "\x1b[<64;40;12m", ""},
    {"SGR motion with a button", "\x1b[<32;10;5M", ""},
    {"SGR motion without", "\x1b[<35;10;5M", ""},
    {"SGR button 8", "\x1b[<128;10;5M", ""},
    {"SGR column beyond the screen", "\x1b[<0;81;5M", ""},
    {"SGR row beyond the screen", "\x1b[<0;10;26M", ""},
    {"SGR cell 0", "\x1b[<0;0;5M", ""},
    {"SGR far beyond, large numbers", "\x1b[<0;99999;99999M", ""},
    {"SGR with a parameter missing", "\x1b[<0;10M", ""},
    {"SGR with one too many", "\x1b[<0;10;5;1M", ""},
    {"SGR report in another private form", "\x1b[>0;10;5M", ""},
    {"urxvt's decimal form (not asked for)", "\x1b[32;10;5M", ""},
    // X10: CSI M and three bytes, each 32 plus button, column, row
    {"X10 left press", "\x1b[M *%", "press 5 10 1"},
    {"X10 right press", "\x1b[M\"*%", "press 5 10 3"},
    {"X10 release names no button", "\x1b[M#*%", "release 5 10 0"},
    {"X10 at the far corner", "\x1b[M!p9", "press 25 80 2"},
    {"X10 wheel up", "\x1b[M`!!", "up 1 1 0"},
    {"X10 wheel down", "\x1b[Ma!!", "down 1 1 0"},
    {"X10 motion", "\x1b[M@*%", ""},
    {"X10 beyond the screen", "\x1b[M q%", ""},
    {"X10 of ESC bytes", "\x1b[M\x1b\x1b\x1b", ""},
    {"X10 of high bytes", "\x1b[M\xff\xff\xff", ""},
};

// Whether bytes start as one of the two forms of mouse report asked for.
bool is_mouse_form(const std::string& bytes) { return bytes.starts_with("\x1b[<") || bytes.starts_with("\x1b[M"); }

// What the report and a key behind it decode to.
std::vector<std::string> expected(const report_case& r) {
    std::vector<std::string> want;
    if (*r.event) want.emplace_back(r.event);
    want.emplace_back("key 120");
    return want;
}

TEST(MouseDecode, ReportsAreMouseEventsOrSwallowedAndNeverKeys) {
    for (const report_case& r : reports) EXPECT_EQ(decode_pieces({r.bytes + "x"}), expected(r)) << r.name << ": " << show(r.bytes);
}

TEST(MouseDecode, EverySplitWithinTheWaitGivesTheSameEvent) {
    for (const report_case& r : reports) {
        const std::string bytes = r.bytes + "x";
        for (std::size_t cut = 1; cut < bytes.size(); ++cut)
            EXPECT_EQ(decode_pieces({bytes.substr(0, cut), bytes.substr(cut)}), expected(r))
                << r.name << " cut at " << cut << ": " << show(bytes);
        std::vector<std::string> bytewise;
        for (const char c : bytes) bytewise.emplace_back(1, c);
        EXPECT_EQ(decode_pieces(bytewise), expected(r)) << r.name << " byte by byte";
    }
}

TEST(MouseDecode, AReportTornByTheWaitLosesItsRestButNeverMakesKeys) {
    // The wait ends after the first piece (from ESC [ on): the
    // report is gone, its rest swallowed when it comes, and the key behind
    // it is the only thing that comes out.
    for (const report_case& r : reports) {
        if (!is_mouse_form(r.bytes)) continue;  // torn, another form is any CSI cut off
        for (std::size_t cut = 2; cut < r.bytes.size(); ++cut) {
            const auto got = decode_pieces({r.bytes.substr(0, cut), r.bytes.substr(cut) + "x"}, {true});
            EXPECT_EQ(got, std::vector<std::string>{"key 120"}) << r.name << " torn at " << cut << ": " << show(r.bytes);
        }
    }
}

TEST(MouseDecode, ATornReportWhoseRestNeverComesCostsAtMostWhatFollowsItsShape) {
    struct case_t {
        const char* name;
        std::string torn;      // what came before the wait ended
        std::string after;     // what came next
        std::vector<std::string> want;
    };
    const std::vector<case_t> cases = {
        // An SGR report's rest is its digits and ';' up to M or m; any other
        // byte breaks it off and is read afresh.
        {"SGR, then Enter", "\x1b[<0;1", "\r", {"key 13"}},
        {"SGR, then Up", "\x1b[<0;1", "\x1b[A", {"key 328"}},
        {"SGR, then letters that cannot end it", "\x1b[<0;1", "ab", {"key 97", "key 98"}},
        {"SGR, then its rest and a letter", "\x1b[<0;1", "0;5Mz", {"key 122"}},
        // A bare CSI takes a report's rest only: what no report starts
        // with is read afresh.
        {"a bare CSI, then letters", "\x1b[", "ab", {"key 97", "key 98"}},
        {"a bare CSI, then Up", "\x1b[", "\x1b[A", {"key 328"}},
        {"a bare CSI, then an SGR report's rest cut short and Enter", "\x1b[", "<0;1\r", {"key 13"}},
        // An X10 report is exactly three bytes after CSI M.
        {"X10 with none of its bytes, then four keys", "\x1b[M", "abcd", {"key 100"}},
        {"X10 with two, then two keys", "\x1b[M *", "ab", {"key 98"}},
    };
    for (const case_t& c : cases) EXPECT_EQ(decode_pieces({c.torn, c.after}, {true}), c.want) << c.name;
}

TEST(MouseDecode, EventsAreAboveEveryKeyCodeAndCarryTheirParts) {
    for (const int kind : {zot::pc::mouse_press, zot::pc::mouse_release, zot::pc::mouse_wheel_up, zot::pc::mouse_wheel_down}) {
        for (const int button : {zot::pc::mouse_no_button, zot::pc::mouse_left, zot::pc::mouse_middle, zot::pc::mouse_right}) {
            for (const auto& [row, col] : {std::pair{1, 1}, std::pair{25, 80}, std::pair{13, 40}}) {
                const int e = mouse::event(kind, row, col, button);
                ASSERT_GT(e, 511) << kind << " " << button << " at " << row << "," << col;
                EXPECT_TRUE(mouse::is_event(e));
                EXPECT_EQ(mouse::kind_of(e), kind);
                EXPECT_EQ(mouse::button_of(e), button);
                EXPECT_EQ(mouse::row_of(e), row);
                EXPECT_EQ(mouse::col_of(e), col);
            }
        }
    }
    for (const auto& [row, col] : {std::pair{0, 1}, std::pair{26, 1}, std::pair{1, 0}, std::pair{1, 81}, std::pair{-1, -1}})
        EXPECT_EQ(mouse::event(zot::pc::mouse_press, row, col, zot::pc::mouse_left), 0) << row << "," << col;
    EXPECT_EQ(mouse::event(4, 1, 1, 1), 0) << "no such kind";
    EXPECT_EQ(mouse::event(0, 1, 1, 4), 0) << "no such button";
    for (int key = 1; key <= 511; ++key) ASSERT_FALSE(mouse::is_event(key)) << key;
}

// ---- The type-ahead ----

// What the type-ahead holds, oldest first, as words.
std::vector<std::string> queued(typeahead::state& t) {
    std::vector<std::string> out;
    while (typeahead::has_key(t)) {
        const int code = typeahead::take(t);
        keys::decoded d{mouse::is_event(code) ? keys::step::mouse : keys::step::key, code, 0};
        out.push_back(word(d));
    }
    return out;
}

constexpr long long later = 1'000'000'000;  // long past any wait

TEST(MouseTypeahead, ReportsQueueAmongTheKeysOnlyWhileTheMouseIsOn) {
    const std::string input = "a\x1b[<0;10;5Mb\x1b[<0;10;5m\x1b[M`!!c";
    typeahead::state off;
    typeahead::add(off, input, 0, 0);
    typeahead::decode(off, later);
    EXPECT_EQ(queued(off), (std::vector<std::string>{"key 97", "key 98", "key 99"}));

    typeahead::state on;
    typeahead::set_mouse(on, true);
    typeahead::add(on, input, 0, 0);
    typeahead::decode(on, later);
    EXPECT_EQ(queued(on), (std::vector<std::string>{"key 97", "press 5 10 1", "key 98", "release 5 10 1", "up 1 1 0", "key 99"}));
}

TEST(MouseTypeahead, TurningTheMouseOffDropsTheEventsWaitingAndKeepsTheKeysInOrder) {
    typeahead::state t;
    typeahead::set_mouse(t, true);
    // Round the ring's end, so that the keys kept move across it.
    for (std::size_t i = 0; i < typeahead::capacity - 3; ++i) {
        typeahead::add(t, "z", 0, 0);
        typeahead::decode(t, later);
        typeahead::take(t);
    }
    typeahead::add(t, "a\x1b[<0;1;1Mb\x1b[<0;1;1mc\x1b[<64;1;1Md", 0, 0);
    typeahead::decode(t, later);
    typeahead::set_mouse(t, false);
    EXPECT_EQ(queued(t), (std::vector<std::string>{"key 97", "key 98", "key 99", "key 100"}));
    typeahead::add(t, "\x1b[<0;1;1Me", 0, 0);
    typeahead::decode(t, later);
    EXPECT_EQ(queued(t), (std::vector<std::string>{"key 101"})) << "a report on its way after the switch";
}

TEST(MouseTypeahead, EventsCountAgainstTheBoundAsKeysDo) {
    typeahead::state t;
    typeahead::set_mouse(t, true);
    std::string input;
    for (std::size_t i = 0; i < typeahead::capacity + 10; ++i) input += "\x1b[<0;1;1M";
    typeahead::add(t, input, 0, 0);
    typeahead::decode(t, later);
    EXPECT_EQ(t.queued.count, typeahead::capacity);
    EXPECT_EQ(t.queued.dropped, 10u);
}

// ---- Where ----

TEST(MouseWhere, EverywhereButInsideGnuScreen) {
    namespace termenv = zot::pc::termenv;
    const struct {
        const char* name;
        const char* term;
        const char* tmux;
        const char* sty;
        bool reports;
    } table[] = {
        {"a plain terminal", "xterm-256color", nullptr, nullptr, true},
        {"the Linux console", "linux", nullptr, nullptr, true},
        {"tmux", "tmux-256color", "/tmp/x,1,0", nullptr, true},
        {"tmux with TERM screen", "screen", "/tmp/x,1,0", nullptr, true},
        {"GNU screen", "screen", nullptr, "123.pts-1.host", false},
        {"GNU screen, its own TERM", "screen.xterm-256color", nullptr, "123.pts-1.host", false},
        {"screen inside tmux", "screen", "/tmp/x,1,0", "123.pts-1.host", false},
    };
    for (const auto& c : table)
        EXPECT_EQ(termenv::mouse_reports(termenv::inside(c.term, c.tmux, c.sty)), c.reports) << c.name;
}

}  // namespace
