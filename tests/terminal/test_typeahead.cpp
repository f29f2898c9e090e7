// The terminal console's type-ahead on its own, with a made-up clock: linear
// decoding of piled-up input, the bound, the cut of a paste and the ESC wait
// that learns from a slow link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/pure/typeahead.h"

namespace {

namespace ta = zot::pc::typeahead;

constexpr long long ms = 1'000'000;
constexpr long long start = 1'000 * ms;
constexpr int ext = 256;
constexpr int up = ext + 72, down = ext + 80;

// Bytes read at time now, the console having looked and found none just
// before (so that they are known to have come then).
void arrive(ta::state& t, const std::string& bytes, long long now) {
    ta::add(t, bytes, now, now);
    ta::decode(t, now);
}

std::vector<int> take_all(ta::state& t) {
    std::vector<int> out;
    while (ta::has_key(t)) out.push_back(ta::take(t));
    return out;
}

std::string repeat(const std::string& s, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += s;
    return out;
}

// ---- Piled-up input is decoded in linear time ----

TEST(TypeAhead, PiledUpInputIsDecodedWithoutMovingItOverAndOver) {
    // A megabyte waiting in one piece (read while the start-up probe waited)
    // and the same in reads of 4 KB, split in mid-sequence: the bytes moved
    // to the front stay a prefix's worth per read, not the rest per key.
    struct input {
        const char* name;
        std::string bytes;
        std::size_t keys;
        int first;
    };
    const std::vector<input> inputs = {
        {"letters", std::string(1 << 20, 'a'), 1 << 20, 'a'},
        {"Up keys", repeat("\x1b[A", (1 << 20) / 3), (1 << 20) / 3, up},
        {"UTF-8", repeat("\xc3\xa9", (1 << 20) / 2), (1 << 20) / 2, 130},
    };
    for (const auto& in : inputs) {
        for (const std::size_t piece : {in.bytes.size(), std::size_t{4096}}) {
            ta::state t;
            std::size_t reads = 0;
            for (std::size_t at = 0; at < in.bytes.size(); at += piece, ++reads)
                arrive(t, in.bytes.substr(at, piece), start);
            ta::decode(t, start + ta::longest_wait_ns);
            EXPECT_LE(t.shifted, reads * zot::pc::keys::max_sequence) << in.name << " in pieces of " << piece;
            EXPECT_EQ(t.queued.count + t.queued.dropped, in.keys) << in.name << " in pieces of " << piece;
            EXPECT_EQ(take_all(t), std::vector<int>(ta::capacity, in.first)) << in.name;
            EXPECT_TRUE(t.bytes.empty()) << in.name;
        }
    }
}

// ---- The bound ----

TEST(TypeAhead, KeysBeyondTheBoundAreDroppedAndTheFirstOnesKept) {
    ta::state t;
    std::string typed;
    for (std::size_t i = 0; i < 3 * ta::capacity; ++i) typed += static_cast<char>('a' + i % 26);
    arrive(t, typed, start);
    EXPECT_EQ(t.queued.count, ta::capacity);
    EXPECT_EQ(t.queued.dropped, 2 * ta::capacity);
    // Room made by the program takes new keys again, behind those waiting.
    EXPECT_EQ(ta::take(t), 'a');
    arrive(t, "\x1b[B", start + 50 * ms);
    const std::vector<int> got = take_all(t);
    ASSERT_EQ(got.size(), ta::capacity);
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
        EXPECT_EQ(got[i], 'a' + (i + 1) % 26) << "key " << i;
    EXPECT_EQ(got.back(), down);
}

TEST(TypeAhead, APasteKeepsItsFirstKeysWholeAndLeavesRoomForTyping) {
    const std::size_t room = ta::capacity - ta::kept_for_typing;
    ASSERT_GE(room, 80u) << "a pasted line as long as a field must fit";
    struct paste_case {
        const char* name;
        std::size_t length;
        std::size_t piece;       // the reads it comes in
        std::size_t taken_each;  // keys the program takes after each read
        std::size_t kept;        // keys of the paste that reach the program
    };
    const std::vector<paste_case> cases = {
        {"a line of 80", 80, 4096, 0, 80},
        {"just fits", room, 7, 0, room},
        {"one too many", room + 1, 7, 0, room},
        {"a megabyte in one read", 1 << 20, 1 << 20, 0, room},
        {"a megabyte in reads of 4 KB", 1 << 20, 4096, 0, room},
        {"a megabyte while the program takes keys", 1 << 20, 4096, 3, room},
        {"small reads the program keeps up with", 1000, 7, 7, 1000},
    };
    for (const auto& c : cases) {
        std::string text;
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('!' + i % 90);
        const std::string bytes = "\x1b[200~" + text + "\x1b[201~" + "\x1b";
        ta::state t;
        std::vector<int> got;
        for (std::size_t at = 0; at < bytes.size(); at += c.piece) {
            arrive(t, bytes.substr(at, c.piece), start);
            for (std::size_t k = 0; k < c.taken_each && ta::has_key(t); ++k) got.push_back(ta::take(t));
        }
        ta::decode(t, start + ta::longest_wait_ns);  // the ESC typed after it counts
        for (const int k : take_all(t)) got.push_back(k);
        ASSERT_FALSE(got.empty()) << c.name;
        EXPECT_EQ(got.back(), 27) << c.name << ": the ESC after the paste is lost";
        got.pop_back();
        // What came of the paste is its beginning, with no hole in it.
        EXPECT_EQ(got.size(), c.kept) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], '!' + static_cast<int>(i % 90)) << c.name << " key " << i;
    }
}

TEST(TypeAhead, KeysTypedAfterACutPasteAreKeptAgain) {
    ta::state t;
    arrive(t, "\x1b[200~" + std::string(1000, 'p') + "\x1b[201~", start);
    EXPECT_EQ(t.queued.count, ta::capacity - ta::kept_for_typing);
    arrive(t, "\x1b[A", start + 100 * ms);
    take_all(t);
    arrive(t, "q", start + 200 * ms);
    EXPECT_EQ(take_all(t), std::vector<int>{'q'});
}

// ---- The ESC wait ----

TEST(TypeAhead, ALoneEscOnALocalTerminalCountsWithin25Ms) {
    // A local terminal sends each sequence in one write; however many keys
    // came before, the wait stays short.
    ta::state t;
    long long now = start;
    for (int i = 0; i < 200; ++i, now += 3 * ms) arrive(t, i % 2 ? "\x1b[A" : "x\x1b[1;5D", now);
    take_all(t);
    arrive(t, "\x1b", now);
    EXPECT_FALSE(ta::has_key(t));
    const int wait = ta::wait_ms(t, now);
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 25);
    ta::decode(t, now + wait * ms);
    EXPECT_EQ(take_all(t), std::vector<int>{27});
    EXPECT_EQ(ta::wait_ms(t, now + wait * ms), -1) << "nothing waits any more";
}

TEST(TypeAhead, SequencesSeenSpreadOutLengthenTheWait) {
    ta::state t;
    // Down with 15 ms between its bytes: within the short wait, so whole,
    // and seen to be spread.
    arrive(t, "\x1b[", start);
    ta::decode(t, start + 15 * ms);
    arrive(t, "B", start + 15 * ms);
    EXPECT_EQ(take_all(t), std::vector<int>{down});
    EXPECT_GT(t.wait_ns, ta::base_wait_ns);
    // Now bytes 25 ms apart still make one key.
    long long now = start + 500 * ms;
    for (const char* b : {"\x1b", "[", "A"}) {
        ta::decode(t, now);
        EXPECT_FALSE(ta::has_key(t)) << "cut before " << b;
        arrive(t, b, now);
        now += 25 * ms;
    }
    EXPECT_EQ(take_all(t), std::vector<int>{up});
}

TEST(TypeAhead, ASequenceCutByTheWaitTeachesItForTheNextOne) {
    // Bytes 30 ms apart: the first time ESC [ B comes apart (the wait was
    // short), and the rest arriving late shows the link; from then on a key
    // sent that way is whole.
    ta::state t;
    long long now = start;
    std::vector<int> got;
    for (int round = 0; round < 3; ++round) {
        for (const char* b : {"\x1b", "[", "B"}) {
            ta::decode(t, now);  // the console looks again when its wait is over
            for (const int k : take_all(t)) got.push_back(k);
            arrive(t, b, now);
            now += 30 * ms;
        }
        ta::decode(t, now + ta::longest_wait_ns);
        for (const int k : take_all(t)) got.push_back(k);
        now += ta::longest_wait_ns + 300 * ms;
    }
    EXPECT_EQ(got, (std::vector<int>{27, '[', 'B', down, down}));
    EXPECT_LE(t.wait_ns, ta::longest_wait_ns);
}

TEST(TypeAhead, TheWaitStopsAtItsCap) {
    ta::state t;
    arrive(t, "\x1b", start);
    arrive(t, "[", start + 90 * ms);  // the console was busy, not cut: a gap of 90 ms
    arrive(t, "A", start + 90 * ms);
    EXPECT_EQ(take_all(t), std::vector<int>{up});
    EXPECT_EQ(t.wait_ns, ta::longest_wait_ns);
}

TEST(TypeAhead, WhatIsNoSpreadLeavesTheWaitShort) {
    struct case_t {
        const char* name;
        std::string first, late;
        long long late_at;       // when the late bytes were read
        long long known_absent;  // the last moment they were known not to be there
        bool cut_first;          // the wait ended the first bytes before the rest came
    };
    const std::vector<case_t> cases = {
        {"ESC, then a letter typed 40 ms later", "\x1b", "x", 40 * ms, 40 * ms, true},
        {"ESC, then [ a second later", "\x1b", "[A", 1000 * ms, 1000 * ms, true},
        {"a prefix read alone, the program busy meanwhile", "\x1b[", "A", 80 * ms, 1 * ms, false},
        {"a split of the reads", "\x1b[1;", "5A", 1 * ms, 1 * ms, false},
        {"Alt-P, then a letter typed 40 ms later", "\x1bP", "x", 40 * ms, 40 * ms, true},
        {"Alt-P, then a letter 15 ms later, within the wait", "\x1bP", "x", 15 * ms, 15 * ms, false},
        {"Alt-X and a letter, then more letters", "\x1bXa", "bc", 15 * ms, 15 * ms, false},
    };
    for (const auto& c : cases) {
        ta::state t;
        arrive(t, c.first, start);
        if (c.cut_first) ta::decode(t, start + ta::base_wait_ns);
        ta::add(t, c.late, start + c.late_at, start + c.known_absent);
        ta::decode(t, start + c.late_at);
        EXPECT_EQ(t.wait_ns, ta::base_wait_ns) << c.name;
    }
}

TEST(TypeAhead, TheWaitComesBackDownOnceKeysArriveWholeAgain) {
    // One key spread out early on lengthens the wait; keys that then arrive
    // whole, one per read as typed, bring it back down, and a lone ESC
    // counts within 25 ms again.
    for (const long long gap : {15 * ms, 30 * ms, 45 * ms, 90 * ms}) {
        ta::state t;
        arrive(t, "\x1b[", start);
        arrive(t, "A", start + gap);
        ASSERT_GT(t.wait_ns, ta::base_wait_ns) << gap / ms << " ms";
        long long now = start + 1000 * ms;
        for (int i = 0; i < 48; ++i, now += 150 * ms) arrive(t, i % 2 ? "\x1b[B" : "\x1bOA", now);
        EXPECT_EQ(take_all(t).size(), 49u) << gap / ms << " ms";
        arrive(t, "\x1b", now);
        const int wait = ta::wait_ms(t, now);
        EXPECT_LE(wait, 25) << "a lone ESC after one key spread by " << gap / ms << " ms and 48 whole ones";
        ta::decode(t, now + wait * ms);
        EXPECT_EQ(take_all(t), std::vector<int>{27}) << gap / ms << " ms";
    }
}

TEST(TypeAhead, ALinkThatKeepsSpreadingKeysKeepsItsWait) {
    // One key in every few spread by 40 ms: the whole ones between do not
    // bring the wait below what the next spread one needs, and no key is
    // cut into ESC and letters.
    for (const int every : {2, 5, 10}) {
        ta::state t;
        arrive(t, "\x1b[", start);
        arrive(t, "A", start + 40 * ms);  // the console was busy: whole, and seen spread
        take_all(t);
        long long now = start + 1000 * ms;
        std::vector<int> got;
        for (int i = 0; i < 300; ++i, now += 200 * ms) {
            if (i % every == 0) {
                arrive(t, "\x1b[", now);
                ta::decode(t, now + 40 * ms);
                arrive(t, "B", now + 40 * ms);
            } else {
                arrive(t, "\x1b[A", now);
            }
            ta::decode(t, now + 150 * ms);
            for (const int k : take_all(t)) got.push_back(k);
        }
        ASSERT_EQ(got.size(), 300u) << "one in " << every;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], i % static_cast<std::size_t>(every) == 0 ? down : up) << "one in " << every << ", key " << i;
    }
}

// ---- What swallows input, and how it ends ----

// A way into a state that swallows what follows: the bytes, in the reads
// they come in, and the keys they make themselves.
struct swallower {
    const char* name;
    std::vector<std::string> reads;  // 2 ms apart
    std::vector<int> keys;           // what the reads themselves give
};

std::string letters(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

std::vector<int> codes_of(const std::string& s) { return {s.begin(), s.end()}; }

const std::string paste_start = "\x1b[200~";
const std::size_t paste_room = ta::capacity - ta::kept_for_typing;

const std::vector<swallower> swallowers = {
    {"a paste whose end never comes", {paste_start + letters(1000)}, codes_of(letters(paste_room))},
    {"a paste in reads whose end never comes", {paste_start + letters(500), letters(500)}, codes_of(letters(paste_room))},
    {"a short paste whose end never comes", {paste_start + "abc"}, {'a', 'b', 'c'}},
    {"a paste whose end is cut by the link", {paste_start + letters(1000) + "\x1b[20"}, codes_of(letters(paste_room))},
    {"a long OSC whose end never comes", {"\x1b]0;" + letters(100)}, {}},
    {"a long DCS whose end never comes", {"\x1bP" + letters(40), letters(40)}, {}},
    {"a long SOS whose end never comes", {"\x1bX" + letters(40)}, {}},
    {"a long PM whose end never comes", {"\x1b^" + letters(40)}, {}},
    {"a long APC whose end never comes", {"\x1b_" + letters(40)}, {}},
    {"a long CSI whose end never comes", {"\x1b[" + std::string(100, '1')}, {}},
};

// Feeds a swallower's reads from t0 on; returns the time of the last one.
long long feed(ta::state& t, const swallower& w, long long t0) {
    long long now = t0;
    for (std::size_t i = 0; i < w.reads.size(); ++i, now += 2 * ms) arrive(t, w.reads[i], now);
    return now - 2 * ms;
}

TEST(TypeAhead, EveryStateThatSwallowsInputEndsOnAPause) {
    // The keys typed after a pause reach the program, ESC above all. "q" is
    // also what ends a CSI, and letters are what a string is made of.
    for (const auto& w : swallowers) {
        for (const std::string& typed : {std::string("q"), std::string("\x1b"), std::string("q\x1b[A")}) {
            ta::state t;
            const long long last = feed(t, w, start);
            EXPECT_EQ(take_all(t), w.keys) << w.name;
            const long long later = last + ta::longest_wait_ns;
            ta::decode(t, later);  // the console looks again once its wait is over
            take_all(t);
            arrive(t, typed, later + 1 * ms);
            ta::decode(t, later + 1 * ms + ta::longest_wait_ns);
            std::vector<int> want = codes_of(typed);
            if (typed.size() > 1) want = {'q', up};
            EXPECT_EQ(take_all(t), want) << w.name << ", then " << typed.size() << " bytes typed after a pause";
        }
    }
}

TEST(TypeAhead, EveryStateThatSwallowsInputEndsOnResume) {
    // Back from Ctrl-Z the kernel has thrown the rest away: what was being
    // swallowed is over at once, with no pause, even with the first keys
    // typed in the same moment.
    for (const auto& w : swallowers) {
        ta::state t;
        const long long last = feed(t, w, start);
        take_all(t);
        ta::resumed(t);
        arrive(t, "q\x1b[A", last + 1 * ms);
        ta::decode(t, last + 1 * ms + ta::longest_wait_ns);
        EXPECT_EQ(take_all(t), (std::vector<int>{'q', up})) << w.name << ", Ctrl-Z and back";
    }
}

TEST(TypeAhead, WhatSwallowsInputGoesOnWhileItsBytesComeTogether) {
    // A paste or a string that keeps coming in reads a few milliseconds apart
    // is still one: nothing from its middle, however long it goes on.
    struct run {
        const char* name;
        std::string head, piece, tail;
        std::size_t kept;  // keys of it that reach the program
    };
    const std::vector<run> runs = {
        {"a paste", paste_start, letters(50), "\x1b[201~", paste_room},
        {"an OSC", "\x1b]0;", letters(50), "\x07", 0},
        {"a DCS", "\x1bP", letters(50), "\x1b\\", 0},
        {"a CSI", "\x1b[", std::string(50, '2'), "~", 0},
    };
    for (const auto& r : runs) {
        ta::state t;
        long long now = start;
        arrive(t, r.head, now);
        for (int i = 0; i < 400; ++i) arrive(t, r.piece, now += 10 * ms);
        arrive(t, r.tail, now += 10 * ms);
        arrive(t, "q", now += 10 * ms);
        ta::decode(t, now + ta::longest_wait_ns);
        const std::vector<int> got = take_all(t);
        ASSERT_EQ(got.size(), r.kept + 1) << r.name;
        EXPECT_EQ(got.back(), 'q') << r.name;
    }
}

TEST(TypeAhead, AnswersArrivingMeanwhileAreNoPartOfAPaste) {
    // A cut paste whose end never comes while the program draws: the status
    // answer to each picture keeps coming, closer together than the wait,
    // but the paste itself has paused, and the key typed is read.
    ta::state t;
    arrive(t, paste_start + letters(1000), start);
    long long now = start;
    for (int i = 0; i < 20; ++i) arrive(t, "\x1b[0n", now += 30 * ms);
    EXPECT_EQ(ta::take_status_answers(t), 20);
    arrive(t, "q", now += 30 * ms);
    ta::decode(t, now + ta::longest_wait_ns);
    const std::vector<int> got = take_all(t);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 'q');
}

TEST(TypeAhead, APasteEndSplitByTheLinkStillEndsThePaste) {
    // The end marker in two pieces 60 ms apart: one marker, no "1~" typed,
    // and the key typed right after it is kept.
    ta::state t;
    arrive(t, paste_start + letters(1000) + "\x1b[20", start);
    ta::decode(t, start + 30 * ms);
    arrive(t, "1~", start + 60 * ms);
    arrive(t, "q", start + 62 * ms);
    ta::decode(t, start + 62 * ms + ta::longest_wait_ns);
    std::vector<int> want = codes_of(letters(paste_room));
    want.push_back('q');
    EXPECT_EQ(take_all(t), want);
}

TEST(TypeAhead, AnAltKeyAndKeysTypedWithinTheWaitAreKeys) {
    // ESC and ] P X ^ _ start a terminal's string, but with keys behind it
    // that come together within the wait, or typed ahead and read in one
    // go, they are what was typed.
    struct typed_case {
        const char* name;
        std::vector<std::string> reads;  // 5 ms apart
        std::vector<int> keys;
    };
    const std::vector<typed_case> cases = {
        {"Alt-P, then a key within the wait", {"\x1bP", "a"}, {ext + 25, 'a'}},
        {"Alt-X and keys in one read", {"\x1bXabc"}, {ext + 45, 'a', 'b', 'c'}},
        {"ESC ] and keys, then Up", {"\x1b]", "ab", "\x1b[A"}, {'a', 'b', up}},
        {"Alt-P typed ahead with a line", {"\x1bPhello there\r"}, {ext + 25, 'h', 'e', 'l', 'l', 'o', ' ', 't', 'h', 'e', 'r', 'e', 13}},
    };
    for (const auto& c : cases) {
        ta::state t;
        long long now = start;
        for (const auto& r : c.reads) arrive(t, r, now += 5 * ms);
        ta::decode(t, now + ta::longest_wait_ns);
        EXPECT_EQ(take_all(t), c.keys) << c.name;
    }
}

// ---- Reports ----

TEST(TypeAhead, PositionReportsAreKeptAndAreNoKeys) {
    ta::state t;
    arrive(t, "a\x1b[2;3Rb\x1b[3;2R", start);
    EXPECT_EQ(ta::reported_col(t, 2), 3);
    EXPECT_EQ(ta::reported_col(t, 3), 2);
    EXPECT_EQ(ta::reported_col(t, 4), 0);
    EXPECT_EQ(take_all(t), (std::vector<int>{'a', 'b'}));
    ta::clear_reports(t);
    EXPECT_EQ(ta::reported_col(t, 2), 0);
}

TEST(TypeAhead, StatusAnswersAreCountedAmongKeysOnlyAsZeroStatus) {
    ta::state t;
    // CSI n with no number is CSI 0 n; CSI 3 n (a malfunction) and a private
    // CSI ? 0 n are answers to questions not asked: no key, no count.
    arrive(t, "\x1b[0na\x1b[n\x1b[3n\x1b[?0nb\x1b[0n", start);
    EXPECT_EQ(take_all(t), (std::vector<int>{'a', 'b'}));
    EXPECT_EQ(ta::take_status_answers(t), 3);
    EXPECT_EQ(ta::take_status_answers(t), 0);
    // One split across two reads counts once it is whole.
    arrive(t, "\x1b[", start);
    EXPECT_EQ(ta::take_status_answers(t), 0);
    arrive(t, "0n", start);
    EXPECT_EQ(ta::take_status_answers(t), 1);
}

// ---- While the console waits for answers ----

TEST(TypeAhead, WhileAnswersAreDueTheStartOfOneWaitsForItsRestPastTheEscWait) {
    // Each split of a status answer and of a cursor report, the rest 150 ms
    // later (beyond the longest ESC wait): one answer and no key while
    // answers are due; once none is, the wait cuts it as it cuts keys.
    for (const std::string answer : {"\x1b[0n", "\x1b[2;3R", "\x1b[1;5R"}) {
        for (std::size_t cut = 1; cut < answer.size(); ++cut) {
            const std::string label = answer.substr(1) + " cut after " + std::to_string(cut);
            ta::state t;
            t.answers_due_until = t.reports_due_until = start + 2000 * ms;
            arrive(t, answer.substr(0, cut), start);
            EXPECT_EQ(ta::wait_ms(t, start + 100 * ms), 1900) << label << ": waits until they are given up";
            ta::decode(t, start + 150 * ms);
            EXPECT_FALSE(ta::has_key(t)) << label;
            arrive(t, answer.substr(cut), start + 150 * ms);
            EXPECT_EQ(take_all(t), std::vector<int>{}) << label;
            EXPECT_EQ(ta::take_status_answers(t) + ta::take_reports(t), 1) << label;

            ta::state none_due;
            arrive(none_due, answer.substr(0, cut), start);
            ta::decode(none_due, start + 150 * ms);
            arrive(none_due, answer.substr(cut), start + 150 * ms);
            EXPECT_EQ(ta::take_status_answers(none_due) + ta::take_reports(none_due), 0) << label << ", none due";
        }
    }
}

TEST(TypeAhead, ALoneEscWaitsWhileAnswersAreDueAndIsTheEscKeyOnceTheyAreGivenUp) {
    ta::state t;
    t.answers_due_until = start + 500 * ms;
    arrive(t, "\x1b", start);
    ta::decode(t, start + 100 * ms);
    EXPECT_FALSE(ta::has_key(t));
    EXPECT_EQ(ta::wait_ms(t, start + 100 * ms), 400);
    ta::decode(t, start + 500 * ms);
    EXPECT_EQ(take_all(t), std::vector<int>{27});
    // Followed by an answer, it is the ESC key at once.
    ta::state u;
    u.answers_due_until = start + 500 * ms;
    arrive(u, "\x1b", start);
    arrive(u, "\x1b[0n", start + 120 * ms);
    EXPECT_EQ(take_all(u), std::vector<int>{27});
    EXPECT_EQ(ta::take_status_answers(u), 1);
}

TEST(TypeAhead, ACursorReportOfRowOneIsAReportWhileReportsAreDueAndAKeyOtherwise) {
    for (const std::string report : {"\x1b[1;5R", "\x1b[1;3R", "\x1b[1;2R"}) {
        ta::state due;
        due.answers_due_until = due.reports_due_until = start + 2000 * ms;
        arrive(due, report + "a", start);
        EXPECT_EQ(take_all(due), std::vector<int>{'a'}) << report.substr(1);
        EXPECT_EQ(ta::take_reports(due), 1) << report.substr(1);
        EXPECT_EQ(ta::reported_col(due, 1), report[4] - '0') << report.substr(1);
        // Given up: the same bytes are F3 with modifiers again.
        ta::state later;
        later.reports_due_until = start;
        arrive(later, report, start);
        EXPECT_EQ(take_all(later), zot::pc::keys::decode_all(report)) << report.substr(1);
        EXPECT_EQ(ta::take_reports(later), 0) << report.substr(1);
    }
}

// While answers are due, the start of one broken off (by another answer
// that overtook its rest, or by anything else) is remembered: its rest, when
// it comes after only answers, completes it and is no key. A key between
// ends it; with none due, the rest is typed, as before.
TEST(TypeAhead, TheRestOfAnAnswerBrokenOffCompletesItAndIsNoKey) {
    const struct {
        const char* name;
        std::vector<std::string> reads;  // 40 ms apart
        bool due;
        std::vector<int> keys;
        int status, reports;
    } cases[] = {
        {"a status answer overtaken", {"\x1b[0\x1b[0n", "n"}, true, {}, 2, 0},
        {"the same in one read", {"\x1b[0\x1b[0nn"}, true, {}, 2, 0},
        {"a report overtaken by a status answer", {"\x1b[12;", "\x1b[0n", "40R"}, true, {}, 1, 1},
        {"overtaken twice", {"\x1b[0", "\x1b[0n\x1b[2;3R", "n"}, true, {}, 2, 1},
        {"its rest in two pieces", {"\x1b[12;", "\x1b[0n4", "0R"}, true, {}, 1, 1},
        {"then a key: the rest is typed", {"\x1b[0\x1b[0n", "x", "n"}, true, {'x', 'n'}, 1, 0},
        {"then no answer's rest", {"\x1b[0\x1b[0n", "q"}, true, {'q'}, 1, 0},
        {"none due", {"\x1b[0\x1b[0n", "n"}, false, {'n'}, 1, 0},
    };
    for (const auto& c : cases) {
        ta::state t;
        if (c.due) t.answers_due_until = t.reports_due_until = start + 2000 * ms;
        long long now = start;
        for (const std::string& bytes : c.reads) {
            arrive(t, bytes, now);
            now += 40 * ms;
            ta::decode(t, now);
        }
        EXPECT_EQ(take_all(t), c.keys) << c.name;
        EXPECT_EQ(ta::take_status_answers(t), c.status) << c.name;
        EXPECT_EQ(ta::take_reports(t), c.reports) << c.name;
    }
}

}  // namespace
