// Fuzzing the key decoder the way the terminal console drives it: bytes
// arrive in reads of any size, a prefix waits for more unless a pause has
// made it complete, and at the end whatever is left counts as complete.
//
// Input layout: the first byte says how many of the following bytes describe
// the reads (its low four bits); each of those gives one read's length (low
// six bits, plus one) and, in its top bit, a pause after that read. The read
// descriptions repeat over the rest of the input, which is the terminal's
// bytes. Without a pause every read lands within the ESC wait.
//
// Checked: no crash (the sanitizers), no hang (libFuzzer's timeout; every
// step must take at least one byte or ask for more), every key a valid getkey
// code (1..511), need_more only when more may come and only for a prefix of
// at most max_sequence bytes, and, when no
// read is followed by a pause, the same keys whatever the split.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keydecode.h"

namespace {

namespace keys = platform::keys;

constexpr int lowest_code = 1;    // 0 is never a key
constexpr int highest_code = 511; // 256 + the largest scan code

[[noreturn]] void fail(const char* what, std::string_view buffer, int code = 0) {
    std::fprintf(stderr, "keydecode fuzz: %s (code %d) on %zu buffered bytes:", what, code, buffer.size());
    for (const char c : buffer) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

// One read of the terminal: how many bytes, and whether a pause follows.
struct read_step {
    std::size_t length;
    bool pause;
};

// Decodes the front of buffer as long as it can, as the console's loop does,
// appending keys to out.
void drain(std::string& buffer, bool more_may_come, std::vector<int>& out) {
    while (!buffer.empty()) {
        const keys::decoded d = keys::decode(buffer, more_may_come);
        switch (d.kind) {
            case keys::step::need_more:
                if (!more_may_come) fail("need_more although nothing more may come", buffer);
                if (d.used != 0) fail("need_more that uses bytes", buffer);
                if (buffer.size() > keys::max_sequence) fail("need_more on a prefix longer than the longest sequence", buffer);
                return;
            case keys::step::key:
                if (d.code < lowest_code || d.code > highest_code) fail("key code out of range", buffer, d.code);
                out.push_back(d.code);
                [[fallthrough]];
            case keys::step::skipped:
                if (d.used == 0 || d.used > buffer.size()) fail("a step that takes no byte or too many", buffer);
                buffer.erase(0, d.used);
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t described = data[0] & 0x0F;
    if (size < 1 + described) return 0;
    std::vector<read_step> reads;
    bool any_pause = false;
    for (std::size_t i = 0; i < described; ++i) {
        reads.push_back({static_cast<std::size_t>(data[1 + i] & 0x3F) + 1, (data[1 + i] & 0x80) != 0});
        any_pause = any_pause || reads.back().pause;
    }
    if (reads.empty()) reads.push_back({keys::max_sequence, false});
    const std::string_view input(reinterpret_cast<const char*>(data + 1 + described), size - 1 - described);

    std::string buffer;
    std::vector<int> got;
    std::size_t at = 0;
    for (std::size_t n = 0; at < input.size(); ++n) {
        const read_step& r = reads[n % reads.size()];
        const std::size_t take = std::min(r.length, input.size() - at);
        buffer.append(input.substr(at, take));
        at += take;
        drain(buffer, true, got);
        // A pause: the ESC wait runs out and the prefix counts as complete.
        if (r.pause) drain(buffer, false, got);
    }
    drain(buffer, false, got);
    if (!buffer.empty()) fail("bytes left over at the end of input", buffer);

    if (!any_pause && got != keys::decode_all(input)) fail("a split of the reads changed the keys", input);
    return 0;
}
