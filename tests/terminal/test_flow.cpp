// Pictures paced by the terminal's answers: the bookkeeping alone.
#include <gtest/gtest.h>

#include "flow.h"

namespace {

namespace flow = platform::flow;

constexpr long long t0 = 1'000'000'000LL;

// A state as the probe leaves it for a terminal that answered.
flow::state answering() {
    flow::state s;
    flow::start(s);
    flow::answered(s, 1);  // the probe's own request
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

TEST(Flow, AtMostTwoPicturesUnansweredAndEachAnswerLetsOneMoreGo) {
    flow::state s = answering();
    for (int i = 0; i < flow::most_in_flight; ++i) {
        ASSERT_TRUE(flow::may_send(s, t0)) << "picture " << i;
        flow::sent(s, t0);
    }
    EXPECT_FALSE(flow::may_send(s, t0 + 1'000'000));
    flow::answered(s, 1);
    EXPECT_EQ(flow::in_flight(s), 1);
    EXPECT_TRUE(flow::may_send(s, t0 + 1'000'000));
    flow::sent(s, t0 + 1'000'000);
    EXPECT_FALSE(flow::may_send(s, t0 + 2'000'000));
    // More answers than requests (late answers to forgotten ones) never let
    // more than two go unanswered later.
    flow::answered(s, 5);
    EXPECT_EQ(flow::in_flight(s), 0);
    flow::sent(s, t0 + 3'000'000);
    flow::sent(s, t0 + 3'000'000);
    EXPECT_FALSE(flow::may_send(s, t0 + 4'000'000));
}

TEST(Flow, AnOverdueAnswerIsGivenUpAndASecondOneEndsThePacing) {
    flow::state s = answering();
    flow::sent(s, t0);
    flow::sent(s, t0 + 10'000'000);
    // Overdue counts from the oldest picture in flight.
    EXPECT_FALSE(flow::may_send(s, t0 + flow::answer_timeout_ns - 1));
    EXPECT_TRUE(flow::may_send(s, t0 + flow::answer_timeout_ns));
    EXPECT_TRUE(s.on) << "the terminal answered before: maybe only a slow link";
    EXPECT_EQ(flow::in_flight(s), 0);
    // An answer meanwhile: the next timeout is given up the same way.
    const long long t1 = t0 + flow::answer_timeout_ns;
    flow::sent(s, t1);
    flow::sent(s, t1);
    flow::answered(s, 1);
    flow::sent(s, t1);
    EXPECT_TRUE(flow::may_send(s, t1 + flow::answer_timeout_ns));
    EXPECT_TRUE(s.on);
    // None since: the terminal has stopped answering.
    const long long t2 = t1 + flow::answer_timeout_ns;
    flow::sent(s, t2);
    flow::sent(s, t2);
    EXPECT_TRUE(flow::may_send(s, t2 + flow::answer_timeout_ns));
    EXPECT_FALSE(s.on);
}

TEST(Flow, ForgottenRequestsAreNoLongerWaitedFor) {
    flow::state s = answering();
    flow::sent(s, t0);
    flow::sent(s, t0);
    flow::forget(s);
    EXPECT_EQ(flow::in_flight(s), 0);
    EXPECT_TRUE(flow::may_send(s, t0));
}

// Answers read in line mode say nothing of when pictures were taken: once
// stopped, pictures go at once, and late answers change nothing.
TEST(Flow, StoppedPacingWaitsForNoAnswerAgain) {
    flow::state s = answering();
    flow::sent(s, t0);
    flow::sent(s, t0);
    flow::stop(s);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(flow::in_flight(s), 0);
    flow::answered(s, 2);
    EXPECT_EQ(flow::in_flight(s), 0) << "late answers count for no picture";
    EXPECT_TRUE(flow::may_send(s, t0)) << "two requests were in flight when it stopped";
}

}  // namespace
