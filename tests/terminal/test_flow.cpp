// Pictures paced by the terminal's answers: the bookkeeping alone.
#include <gtest/gtest.h>

#include "flow.h"

namespace {

namespace flow = platform::flow;

constexpr long long t0 = 1'000'000'000LL;
constexpr long long picture = 1000;  // bytes

// A state as the probe leaves it for a terminal that answered.
flow::state answering() {
    flow::state s;
    flow::start(s);
    flow::answered(s, 1, t0 - 1'000'000);  // the probe's own request
    flow::decide(s);
    return s;
}

TEST(Flow, OnlyATerminalThatAnsweredTheProbeIsPaced) {
    flow::state quiet;
    flow::start(quiet);
    flow::decide(quiet);
    EXPECT_FALSE(quiet.on);
    EXPECT_TRUE(flow::may_send(quiet, t0));
    const flow::state s = answering();
    EXPECT_TRUE(s.on);
    EXPECT_EQ(flow::in_flight(s), 0) << "the probe's answer counts for no picture";
}

// Before the line's rate is judged, a picture waits for the answer to the
// last; an answer at the very time its picture went (a clock that stands
// still) judges nothing.
TEST(Flow, OnePictureUnansweredUntilTheLineIsJudged) {
    flow::state s = answering();
    ASSERT_TRUE(flow::may_send(s, t0));
    flow::sent(s, t0, picture);
    EXPECT_FALSE(flow::may_send(s, t0 + 1'000'000'000)) << "no rate judged: the answer is waited for";
    flow::answered(s, 1, t0);
    EXPECT_EQ(flow::in_flight(s), 0);
    EXPECT_TRUE(flow::may_send(s, t0));
    flow::sent(s, t0, picture);
    EXPECT_EQ(flow::carried_by(s), 0) << "an answer in no time judged a rate";
    EXPECT_FALSE(flow::may_send(s, t0 + 1'000'000));
    // More answers than requests (late answers to forgotten ones) never let
    // a second go unanswered later.
    flow::answered(s, 5, t0);
    EXPECT_EQ(flow::in_flight(s), 0);
    flow::sent(s, t0 + 3'000'000, picture);
    EXPECT_FALSE(flow::may_send(s, t0 + 4'000'000));
}

TEST(Flow, AnOverdueAnswerIsGivenUpAndASecondOneEndsThePacing) {
    flow::state s = answering();
    flow::sent(s, t0, picture);
    flow::sent(s, t0 + 10'000'000, picture);
    // Overdue counts from the oldest picture in flight.
    EXPECT_FALSE(flow::may_send(s, t0 + flow::answer_timeout_ns - 1));
    EXPECT_TRUE(flow::may_send(s, t0 + flow::answer_timeout_ns));
    EXPECT_TRUE(s.on) << "the terminal answered before: maybe only a slow link";
    EXPECT_EQ(flow::in_flight(s), 0);
    // An answer meanwhile: the next timeout is given up the same way.
    const long long t1 = t0 + flow::answer_timeout_ns;
    flow::sent(s, t1, picture);
    flow::sent(s, t1, picture);
    flow::answered(s, 1, t1);
    flow::sent(s, t1, picture);
    EXPECT_TRUE(flow::may_send(s, t1 + flow::answer_timeout_ns));
    EXPECT_TRUE(s.on);
    // None since: the terminal has stopped answering.
    const long long t2 = t1 + flow::answer_timeout_ns;
    flow::sent(s, t2, picture);
    flow::sent(s, t2, picture);
    EXPECT_TRUE(flow::may_send(s, t2 + flow::answer_timeout_ns));
    EXPECT_FALSE(s.on);
}

TEST(Flow, ForgottenRequestsAreNoLongerWaitedFor) {
    flow::state s = answering();
    flow::sent(s, t0, picture);
    flow::sent(s, t0, picture);
    flow::forget(s);
    EXPECT_EQ(flow::in_flight(s), 0);
    EXPECT_TRUE(flow::may_send(s, t0));
}

// Answers read in line mode say nothing of when pictures were taken: once
// stopped, pictures go at once, and late answers change nothing.
TEST(Flow, StoppedPacingWaitsForNoAnswerAgain) {
    flow::state s = answering();
    flow::sent(s, t0, picture);
    flow::sent(s, t0, picture);
    flow::stop(s);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(flow::in_flight(s), 0);
    flow::answered(s, 2, t0);
    EXPECT_EQ(flow::in_flight(s), 0) << "late answers count for no picture";
    EXPECT_TRUE(flow::may_send(s, t0)) << "two requests were in flight when it stopped";
}

// A millisecond.
constexpr long long ms = 1'000'000;

// The probe's outcome, by what was answered within its wait and after it.
TEST(Flow, WhatPacesThePicturesByWhatTheProbeHeard) {
    struct row {
        const char* name;
        bool status_in_time, reports_in_time, status_late, reports_late;
        bool on, by_reports;
    };
    const row rows[] = {
        {"both answered", true, true, false, false, true, false},
        {"status only", true, false, false, false, true, false},
        {"reports only (st)", false, true, false, false, true, true},
        {"nothing", false, false, false, false, false, false},
        {"both late", false, false, true, true, true, false},
        {"reports late, no status", false, false, false, true, true, true},
        {"status late", false, false, true, false, true, false},
    };
    for (const row& r : rows) {
        flow::state s;
        flow::start(s);
        if (r.status_in_time) flow::answered(s, 1, t0);
        if (r.reports_in_time) flow::probe_reports(s);
        flow::decide(s);
        if (r.status_late) flow::answered(s, 1, t0 + 200 * ms);
        if (r.reports_late) flow::probe_reports(s);
        EXPECT_EQ(s.on, r.on) << r.name;
        EXPECT_EQ(s.by_reports, r.by_reports) << r.name;
        EXPECT_EQ(flow::request_of(s), r.by_reports ? flow::report_request : flow::request) << r.name;
    }
}

// Once an answer has shown the line's rate, the next picture goes when the
// line should have carried the one unanswered, counted from its going or
// from the answer before it, whichever is later (the line was busy until
// then); never a third unanswered.
TEST(Flow, TheNextPictureGoesWhenTheLineShouldHaveCarriedTheLast) {
    struct row {
        const char* name;
        long long second_at;     // the second picture goes, after the first's answer at t0 + 1 s
        long long second_bytes;
        long long carried;       // when the line should have carried it, with the margin
    };
    const row rows[] = {
        {"at the answer", t0 + 1000 * ms, 500, t0 + 1000 * ms + 562'500'000},
        {"after an idle spell", t0 + 1200 * ms, 256, t0 + 1488 * ms},
        {"a full picture", t0 + 1000 * ms, 1000, t0 + 2125 * ms},
    };
    for (const row& r : rows) {
        flow::state s = answering();
        flow::sent(s, t0, 1000);
        flow::answered(s, 1, t0 + 1000 * ms);  // 1,000 bytes in a second
        flow::sent(s, r.second_at, r.second_bytes);
        EXPECT_EQ(flow::carried_by(s), r.carried) << r.name;
        EXPECT_FALSE(flow::may_send(s, r.carried - 1)) << r.name;
        EXPECT_TRUE(flow::may_send(s, r.carried)) << r.name;
        flow::sent(s, r.carried, 100);
        EXPECT_FALSE(flow::may_send(s, r.carried + 100 * ms)) << r.name << ": two unanswered";
        EXPECT_EQ(flow::carried_by(s), 0) << r.name;
    }
}

// A picture sent while the one before was still unanswered had the line
// only from that answer on: its own answer's time is counted from there, so
// the rate is not judged low by the wait behind the other.
TEST(Flow, ARateJudgedFromAnswersBackToBack) {
    flow::state s = answering();
    flow::sent(s, t0, 1000);
    flow::answered(s, 1, t0 + 1000 * ms);
    flow::sent(s, t0 + 1000 * ms, 1000);
    flow::sent(s, t0 + 1500 * ms, 1000);  // behind the last, unanswered
    flow::answered(s, 1, t0 + 2000 * ms);
    flow::answered(s, 1, t0 + 3000 * ms);
    flow::sent(s, t0 + 3000 * ms, 2000);
    EXPECT_EQ(flow::carried_by(s), t0 + 5250 * ms) << "1,000 bytes a second throughout, 2 s and the margin";
}

// A round trip in the answers' time judges the line slower than it is: the
// next picture then goes later than the line could take it, never sooner.
TEST(Flow, ARoundTripJudgesTheLineLowNeverHigh) {
    struct row {
        long long round_trip_ms;
    };
    for (const row r : {row{0}, row{50}, row{300}}) {
        flow::state s = answering();
        flow::sent(s, t0, 1000);  // the line carries 1,000 bytes a second
        flow::answered(s, 1, t0 + (1000 + r.round_trip_ms) * ms);
        const long long second = t0 + (1000 + r.round_trip_ms) * ms;
        flow::sent(s, second, 1000);
        EXPECT_GE(flow::carried_by(s), second + 1000 * ms) << r.round_trip_ms << " ms round trip";
    }
}

// The rate follows a line that changes: older answers count half at each
// new one.
TEST(Flow, TheJudgedRateFollowsALineThatChanges) {
    flow::state s = answering();
    long long t = t0;
    for (int i = 0; i < 20; ++i) {  // 1,000 bytes a second, then 10,000
        const long long took = i < 10 ? 1000 * ms : 100 * ms;
        flow::sent(s, t, 1000);
        t += took;
        flow::answered(s, 1, t);
    }
    flow::sent(s, t, 1000);
    const long long carried = flow::carried_by(s) - t;
    EXPECT_GT(carried, 112'500'000);  // 100 ms and the margin
    EXPECT_LT(carried, 113'500'000) << "ten answers on, the old rate still counts for " << carried - 112'500'000 << " ns";
}

}  // namespace
