// Pictures paced by the terminal's answers: the bookkeeping alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "terminal/pure/flow.h"

namespace {

namespace flow = zot::pc::flow;

constexpr long long t0 = 1'000'000'000LL;
constexpr long long picture = 1000;  // bytes

// A state as the probe leaves it for a terminal that answered.
flow::state answering() {
    flow::state s;
    flow::start(s, t0 - 1'000'000, 0);
    flow::take_answers(s, 1, t0 - 1'000'000);  // the probe's own request, at once
    flow::decide(s);
    return s;
}

TEST(Flow, OnlyATerminalThatAnsweredTheProbeIsPaced) {
    flow::state quiet;
    flow::start(quiet, t0, 0);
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
    flow::take_answers(s, 1, t0);
    EXPECT_EQ(flow::in_flight(s), 0);
    EXPECT_TRUE(flow::may_send(s, t0));
    flow::sent(s, t0, picture);
    EXPECT_EQ(flow::carried_by(s), 0) << "an answer in no time judged a rate";
    EXPECT_FALSE(flow::may_send(s, t0 + 1'000'000));
    // More answers than requests (late answers to forgotten ones) never let
    // a second go unanswered later.
    flow::take_answers(s, 5, t0);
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
    flow::take_answers(s, 1, t1);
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
    flow::take_answers(s, 2, t0);
    EXPECT_EQ(flow::in_flight(s), 0) << "late answers count for no picture";
    EXPECT_TRUE(flow::may_send(s, t0)) << "two requests were in flight when it stopped";
}

// A millisecond.
constexpr long long ms = 1'000'000;

// A line's time as the flow judges a picture carried: with its margin.
long long with_margin(long long line_ns) { return static_cast<long long>(static_cast<double>(line_ns) * flow::carried_margin); }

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
        flow::start(s, t0, 0);
        if (r.status_in_time) flow::take_answers(s, 1, t0);
        if (r.reports_in_time) flow::probe_reports(s);
        flow::decide(s);
        if (r.status_late) flow::take_answers(s, 1, t0 + 200 * ms);
        if (r.reports_late) flow::probe_reports(s);
        EXPECT_EQ(s.on, r.on) << r.name;
        EXPECT_EQ(s.by_reports, r.by_reports) << r.name;
        EXPECT_EQ(flow::request_of(s), r.by_reports ? flow::report_request : flow::request) << r.name;
    }
}

// Once an answer has shown the line's rate, the next picture goes when the
// line should have carried the one unanswered, counted from its going or
// from the answer before it, whichever is later (the line was busy until
// then); a third once the line should have carried the second too.
TEST(Flow, TheNextPictureGoesWhenTheLineShouldHaveCarriedTheLast) {
    struct row {
        const char* name;
        long long second_at;     // the second picture goes, after the first's answer at t0 + 1 s
        long long second_bytes;
        long long carried;       // when the line should have carried it, with the margin
    };
    const row rows[] = {
        {"at the answer", t0 + 1000 * ms, 500, t0 + 1000 * ms + with_margin(500 * ms)},
        {"after an idle spell", t0 + 1200 * ms, 256, t0 + 1200 * ms + with_margin(256 * ms)},
        {"a full picture", t0 + 1000 * ms, 1000, t0 + 1000 * ms + with_margin(1000 * ms)},
    };
    for (const row& r : rows) {
        flow::state s = answering();
        flow::sent(s, t0, 1000);
        flow::take_answers(s, 1, t0 + 1000 * ms);  // 1,000 bytes in a second
        flow::sent(s, r.second_at, r.second_bytes);
        EXPECT_EQ(flow::carried_by(s), r.carried) << r.name;
        EXPECT_FALSE(flow::may_send(s, r.carried - 1)) << r.name;
        EXPECT_TRUE(flow::may_send(s, r.carried)) << r.name;
        flow::sent(s, r.carried, 100);
        EXPECT_NEAR(static_cast<double>(flow::carried_by(s)), static_cast<double>(r.carried + with_margin(100 * ms)), 2) << r.name;
        EXPECT_FALSE(flow::may_send(s, r.carried + 100 * ms)) << r.name << ": the third picture not yet carried";
    }
}

// A picture sent while the one before was still unanswered had the line
// only from that answer on: its own answer's time is counted from there, so
// the rate is not judged low by the wait behind the other.
TEST(Flow, ARateJudgedFromAnswersBackToBack) {
    flow::state s = answering();
    flow::sent(s, t0, 1000);
    flow::take_answers(s, 1, t0 + 1000 * ms);
    flow::sent(s, t0 + 1000 * ms, 1000);
    flow::sent(s, t0 + 1500 * ms, 1000);  // behind the last, unanswered
    flow::take_answers(s, 1, t0 + 2000 * ms);
    flow::take_answers(s, 1, t0 + 3000 * ms);
    flow::sent(s, t0 + 3000 * ms, 2000);
    EXPECT_EQ(flow::carried_by(s), t0 + 3000 * ms + with_margin(2000 * ms)) << "1,000 bytes a second throughout";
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
        flow::take_answers(s, 1, t0 + (1000 + r.round_trip_ms) * ms);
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
        flow::take_answers(s, 1, t);
    }
    flow::sent(s, t, 1000);
    const long long carried = flow::carried_by(s) - t;
    EXPECT_GT(carried, with_margin(100 * ms));
    EXPECT_LT(carried, with_margin(101 * ms)) << "ten answers on, the old rate still counts for " << carried - with_margin(100 * ms)
                                              << " ns";
}

// A line and a round trip, a millisecond at a time: the probe's bytes first,
// then a picture whenever may_send lets one go (the program always has one,
// of the sizes in turn); the line carries its rate in order, and each answer
// comes back a round trip after the line has carried its request.
struct simulated {
    long long most_queued = 0;  // bytes still on the line as a picture went
    long long pictures = 0;
    double line_busy = 0;       // of the time after the probe's answer
};

simulated simulate(long long bytes_per_s, long long round_trip_ms, const std::vector<long long>& sizes, int seconds) {
    constexpr long long probe_bytes = 60;
    flow::state s;
    flow::start(s, 0, probe_bytes);
    std::deque<std::pair<long long, bool>> line{{probe_bytes, false}};  // bytes left, and a picture's
    std::deque<long long> answers_at;
    simulated out;
    double carried = 0;
    long long busy_ms = 0, from_ms = -1;
    for (long long t = 0; t < seconds * 1000LL; ++t) {
        const long long now = t * ms;
        for (; !answers_at.empty() && answers_at.front() <= t; answers_at.pop_front()) {
            flow::take_answers(s, 1, now);
            if (from_ms < 0) {
                flow::decide(s);
                from_ms = t;
            }
        }
        if (s.on && flow::may_send(s, now)) {
            long long queued = 0;
            for (const auto& [left, picture] : line) queued += left;
            out.most_queued = std::max(out.most_queued, queued);
            const long long b = sizes[static_cast<std::size_t>(out.pictures++) % sizes.size()];
            flow::sent(s, now, b);
            line.emplace_back(b, true);
        }
        if (!line.empty() && from_ms >= 0) ++busy_ms;
        for (carried += static_cast<double>(bytes_per_s) / 1000; !line.empty() && carried >= 1;) {
            const long long take = std::min(line.front().first, static_cast<long long>(carried));
            carried -= static_cast<double>(take);
            if ((line.front().first -= take) > 0) continue;
            answers_at.push_back(t + 1 + round_trip_ms);
            line.pop_front();
        }
        if (line.empty()) carried = std::min(carried, 1.0);  // an idle line saves up nothing
    }
    out.line_busy = static_cast<double>(busy_ms) / static_cast<double>(seconds * 1000LL - from_ms);
    return out;
}

// Whatever the line and the round trip, a picture goes only once the line
// has carried the last (no more than a millisecond's worth left on it); the
// line is kept busy where it is the limit, a round trip or not; and over a
// long round trip on a fast line as many pictures go each round trip as may
// be unanswered, not one, once the probe's answer has shown the round trip
// apart from the line's time.
TEST(Flow, OnAnyLineAPictureGoesOnceTheLastIsCarriedAndTwoARoundTripOverALongOne) {
    struct row {
        long long bytes_per_s, round_trip_ms;
        double least_busy;        // of the time, where the line is the limit
        double least_per_trip;    // pictures a round trip, where that is the limit
    };
    const row rows[] = {
        {960, 0, 0.95, 0},       {960, 100, 0.9, 0},       {11'520, 0, 0.95, 0},   {11'520, 50, 0.9, 0},
        {125'000, 100, 0, 0.9 * flow::most_in_flight},  {1'250'000, 100, 0, 0.9 * flow::most_in_flight},
        {1'250'000, 300, 0, 0.9 * flow::most_in_flight},
    };
    const std::vector<long long> sizes = {1000, 300, 40, 150, 600};
    for (const row& r : rows) {
        const simulated got = simulate(r.bytes_per_s, r.round_trip_ms, sizes, 20);
        const std::string name = std::to_string(r.bytes_per_s) + " B/s, " + std::to_string(r.round_trip_ms) + " ms round trip";
        EXPECT_LE(got.most_queued, r.bytes_per_s / 1000 + 1) << name;
        EXPECT_GE(got.line_busy, r.least_busy) << name;
        if (r.least_per_trip > 0) {
            const double trips = 20'000.0 / static_cast<double>(r.round_trip_ms);
            EXPECT_GE(static_cast<double>(got.pictures) / trips, r.least_per_trip) << name << ": " << got.pictures << " pictures";
        }
    }
}

}  // namespace
