// Inputs the key decoder's fuzz target found, kept as regression tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/pure/keydecode.h"

namespace {

namespace keys = zot::pc::keys;

// Decodes bytes arriving one at a time, each within the ESC wait, as the
// terminal console does; at the end what is left counts as complete.
std::vector<int> decode_bytewise(const std::string& bytes) {
    std::vector<int> out;
    std::string buf;
    keys::inside state = keys::inside::nothing;
    const auto drain = [&](bool more) {
        while (!buf.empty()) {
            const keys::decoded d = keys::decode(buf, more, state);
            if (d.kind == keys::step::need_more) {
                EXPECT_LE(buf.size(), keys::max_sequence) << "waits on more than the longest sequence";
                return;
            }
            if (d.kind == keys::step::key) out.push_back(d.code);
            state = d.after;
            buf.erase(0, d.used);
        }
    };
    for (const char c : bytes) {
        buf += c;
        drain(true);
    }
    drain(false);
    return out;
}

TEST(DecoderFinds, ARunOfEscapesIsSoManyEscKeysAndNeverOneLongPrefix) {
    // Each ESC of a run used to wait for the rest of the run, one level of
    // recursion per byte: a long enough run overflowed the stack.
    const std::string run(20000, '\x1b');
    const keys::decoded first = keys::decode(run, true);
    EXPECT_EQ(first.kind, keys::step::key);
    EXPECT_EQ(first.code, 27);
    EXPECT_EQ(first.used, 1u);
    EXPECT_EQ(keys::decode_all(run), std::vector<int>(run.size(), 27));
    EXPECT_EQ(decode_bytewise(std::string(100, '\x1b')), std::vector<int>(100, 27));
}

TEST(DecoderFinds, APrivateReportCutShortLeavesTheEscAfterItsDollar) {
    // CSI ? $ followed by an ESC, not by the y of a mode report: the ESC was
    // taken into it, so the X10 report after it began one ESC later and
    // swallowed the letter p typed after the next one. The '$' ends the run
    // (rxvt's rule); the X10 report takes its three bytes, the next ESC
    // among them, and what follows is typed ('[', 'M', a broken UTF-8 byte
    // dropped, 'p').
    const std::string in = "\x1b[?$\x1b[M\x81<\x1b[M\xe4p";
    const std::vector<int> want = {'[', 'M', 'p'};
    EXPECT_EQ(keys::decode_all(in), want);
    EXPECT_EQ(decode_bytewise(in), want);
    EXPECT_EQ(keys::decode_all("\x1b[?1$pq"), std::vector<int>{'q'}) << "a final byte after the $ is the run's";
}

TEST(DecoderFinds, AnAltEscapeStillPrefixesTheKeyAfterARun) {
    // The last two ESCs before a sequence are still Alt with that key.
    EXPECT_EQ(keys::decode_all("\x1b\x1b\x1b\x1b[A"), (std::vector<int>{27, 27, 256 + 152}));
}

TEST(DecoderFinds, RxvtDollarJustPastTheCutIsReadTheSameHoweverItArrives) {
    // An overlong parameter run is cut at max_sequence bytes; a '$' right
    // there was taken as rxvt's final when it came in the same read, but as
    // a typed '$' when the run arrived byte by byte.
    const std::string run = "\x1b[" + std::string(keys::max_sequence - 2, '1') + "$11A";
    EXPECT_EQ(decode_bytewise(run), keys::decode_all(run));
}

}  // namespace
