// The terminal console's type-ahead on its own, with a made-up clock: linear
// decoding of piled-up input, the bound, the cut of a paste and the ESC wait
// that learns from a slow link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/typeahead.h"

namespace {

namespace ta = platform::typeahead;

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
            EXPECT_LE(t.shifted, reads * platform::keys::max_sequence) << in.name << " in pieces of " << piece;
            EXPECT_EQ(t.count + t.dropped, in.keys) << in.name << " in pieces of " << piece;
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
    EXPECT_EQ(t.count, ta::capacity);
    EXPECT_EQ(t.dropped, 2 * ta::capacity);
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
    EXPECT_EQ(t.count, ta::capacity - ta::kept_for_typing);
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
        EXPECT_EQ(take_all(later), platform::keys::decode_all(report)) << report.substr(1);
        EXPECT_EQ(ta::take_reports(later), 0) << report.substr(1);
    }
}

}  // namespace
