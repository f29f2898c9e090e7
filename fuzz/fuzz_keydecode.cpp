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
// At a pause the driver, as the console does, also ends what a step left
// half swallowed, but for the rest of a torn mouse report: the bytes after
// it are read afresh.
//
// Checked: no crash (the sanitizers), no hang (libFuzzer's timeout; every
// step must take at least one byte or ask for more), every key a valid getkey
// code (1..511), need_more only when more may come and only for a prefix of
// at most max_sequence bytes, when no read is followed by a pause the same
// keys whatever the split, every mouse event on a cell of the screen, no key
// from inside a sequence that is no key (a CSI however long, a mouse report
// even one a pause tears, an OSC, DCS, SOS, PM or APC), and no typed letter
// lost: a lowercase letter outside every such sequence, and not the end of an
// Alt key or an SS3 key, is its own key. Where those sequences end is worked
// out apart from the decoder, from the input and the pauses alone
// (foreign_end below).
#include <algorithm>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/pure/keydecode.h"
#include "core/mouse.h"

namespace {

namespace keys = zot::pc::keys;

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

// The decoder as the console drives it: the bytes not yet taken, where they
// start in the input, and what the last step left half swallowed. Every key
// and every step is noted with the offset it starts at.
struct run {
    std::string buffer;
    std::size_t base = 0;
    keys::inside state = keys::inside::nothing;
    std::vector<int> keys;
    std::vector<std::size_t> key_at;
    struct step_at {
        std::size_t offset;
        keys::inside before;
    };
    std::vector<step_at> steps;
};

// Whether code is a mouse event at a cell of the screen: packed again from
// its parts, it comes out the same.
bool screen_event(int code) {
    namespace mouse = zot::pc::mouse;
    return mouse::is_event(code) &&
           mouse::event(mouse::kind_of(code), mouse::row_of(code), mouse::col_of(code), mouse::button_of(code)) == code;
}

// Decodes the front of the buffer as long as it can, as the console's loop does.
void drain(run& r, bool more_may_come) {
    while (!r.buffer.empty()) {
        const keys::decoded d = keys::decode(r.buffer, more_may_come, r.state);
        if (d.kind == keys::step::need_more) {
            if (!more_may_come) fail("need_more although nothing more may come", r.buffer);
            if (d.used != 0) fail("need_more that uses bytes", r.buffer);
            if (r.buffer.size() > keys::max_sequence) fail("need_more on a prefix longer than the longest sequence", r.buffer);
            return;
        }
        if (d.used == 0 || d.used > r.buffer.size()) fail("a step that takes no byte or too many", r.buffer);
        if (d.kind == keys::step::key) {
            if (d.code < lowest_code || d.code > highest_code) fail("key code out of range", r.buffer, d.code);
            r.keys.push_back(d.code);
            r.key_at.push_back(r.base);
        }
        if (d.kind == keys::step::mouse && !screen_event(d.code))
            fail("a mouse event that is none of the screen's", r.buffer, d.code);
        r.steps.push_back({r.base, r.state});
        r.state = d.after;
        r.base += d.used;
        r.buffer.erase(0, d.used);
    }
}

// ---- Where a sequence that is no key ends, apart from the decoder ----

constexpr unsigned char esc = 0x1B;

bool is_pause(const std::vector<std::size_t>& pauses, std::size_t offset) {
    return std::binary_search(pauses.begin(), pauses.end(), offset);
}

// The first pause after offset: there, what had come counted as complete.
std::size_t next_pause(const std::vector<std::size_t>& pauses, std::size_t offset) {
    return *std::upper_bound(pauses.begin(), pauses.end(), offset);
}

// A CSI at a: ESC [ M and three bytes (X10 mouse), ESC [ [ and one (the
// Linux console's F keys), or else bytes 0x20..0x3F up to a final byte
// 0x40..0x7E, which belongs to it; rxvt's $ right after parameters is final
// too. A pause ends it there, but for a mouse report (ESC [ M, ESC [ <),
// even one the pause cut right after its ESC [: a link tearing one never
// makes its rest keys.
std::size_t csi_end(std::string_view in, std::size_t a, const std::vector<std::size_t>& pauses) {
    std::size_t end = a + 2;
    const bool mouse_report = end < in.size() && (in[end] == 'M' || in[end] == '<');
    if (end < in.size() && (in[end] == 'M' || in[end] == '[')) {
        end = std::min(in.size(), a + (in[end] == 'M' ? 6 : 4));
    } else {
        bool only_params = true;
        while (end < in.size()) {
            const unsigned char b = static_cast<unsigned char>(in[end]);
            const bool rxvt_final = b == '$' && only_params && end > a + 2 && end < a + keys::max_sequence;
            if ((b >= 0x40 && b <= 0x7E) || rxvt_final) {
                ++end;
                break;
            }
            if (b < 0x20 || b > 0x3F) break;
            only_params = only_params && b >= 0x30;
            ++end;
        }
    }
    const std::size_t pause = next_pause(pauses, a);
    if (!mouse_report) return pause < end ? pause : end;
    // An SGR report torn by a pause within its first max_sequence bytes: its
    // rest is the report's digits and ';' up to M or m, and nothing else.
    // Past them it is a long CSI as any other, which the pause ends.
    if (in[a + 2] == '<' && pause < end && pause >= a + keys::max_sequence) return pause;
    if (in[a + 2] == '<' && pause < end) {
        std::size_t j = std::max(pause, a + 3);
        while (j < in.size() && (in[j] == ';' || (in[j] >= '0' && in[j] <= '9'))) ++j;
        return j < in.size() && (in[j] == 'M' || in[j] == 'm') ? j + 1 : j;
    }
    return end;
}

// A control string at a (ESC and ] P X ^ _), ended by BEL (OSC only), CAN,
// SUB or ST (ESC \\), all of which belong to it. It is one only where it
// ends within its first max_sequence bytes, or runs on past them; then it
// goes on up to its end, an ESC that is no ST, or a pause, none of which
// belongs to it. Where within those bytes an ESC that is no ST comes first
// (or an ESC followed by a pause, or by nothing), or a pause, or the end of
// the input, it was typed: none.
std::size_t string_end(std::string_view in, std::size_t a, const std::vector<std::size_t>& pauses) {
    const bool osc = in[a + 1] == ']';
    for (std::size_t j = a + 2; j < in.size(); ++j) {
        const bool held = j < a + keys::max_sequence;
        if (is_pause(pauses, j)) return held ? a : j;
        const unsigned char b = static_cast<unsigned char>(in[j]);
        if ((b == 0x07 && osc) || b == 0x18 || b == 0x1A) return j + 1;
        if (b != esc) continue;
        if (j + 1 < in.size() && in[j + 1] == '\\' && !is_pause(pauses, j + 1)) return j + 2;
        return held ? a : j;
    }
    return in.size() < a + keys::max_sequence ? a : in.size();
}

// Where the sequence that is no key starting at a ends, or a when none starts
// there (an ESC followed by a pause is the ESC key).
std::size_t foreign_end(std::string_view in, std::size_t a, const std::vector<std::size_t>& pauses) {
    if (a + 1 >= in.size() || static_cast<unsigned char>(in[a]) != esc || is_pause(pauses, a + 1)) return a;
    const char introducer = in[a + 1];
    if (introducer == '[') return csi_end(in, a, pauses);
    if (introducer == ']' || introducer == 'P' || introducer == 'X' || introducer == '^' || introducer == '_')
        return string_end(in, a, pauses);
    return a;
}

// No key starts inside such a sequence. Candidates are the places a step
// starts afresh: after one that left nothing half swallowed, or where the
// sequence before ended.
void check_no_key_inside(std::string_view in, const run& r, const std::vector<std::size_t>& pauses) {
    std::size_t covered = 0;
    for (const run::step_at& s : r.steps) {
        if (s.offset < covered || (s.before != keys::inside::nothing && s.offset != covered)) continue;
        const std::size_t end = foreign_end(in, s.offset, pauses);
        if (end <= s.offset + 1) continue;
        covered = end;
        const auto k = std::upper_bound(r.key_at.begin(), r.key_at.end(), s.offset);
        if (k != r.key_at.end() && *k < end)
            fail("a key from inside a sequence that is no key", in.substr(s.offset, end - s.offset),
                 r.keys[static_cast<std::size_t>(std::distance(r.key_at.begin(), k))]);
    }
}

// Every sequence that is no key, scanned from the input and the pauses
// alone, as [start, end) pairs in order.
std::vector<std::pair<std::size_t, std::size_t>> foreign_runs(std::string_view in, const std::vector<std::size_t>& pauses) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t p = 0; p < in.size();) {
        const std::size_t end = foreign_end(in, p, pauses);
        if (end > p + 1) {
            runs.emplace_back(p, end);
            p = end;
        } else {
            ++p;
        }
    }
    return runs;
}

// A lowercase letter typed is a key of its own, unless it is inside a
// sequence that is no key, or may end a key begun before it (after ESC as
// Alt, after ESC O or a parameter byte as an SS3 key); after a pause it is
// a key in any case.
void check_letters_kept(std::string_view in, const run& r, const std::vector<std::size_t>& pauses) {
    const auto runs = foreign_runs(in, pauses);
    std::size_t next_run = 0;
    for (std::size_t j = 0; j < in.size(); ++j) {
        const unsigned char b = static_cast<unsigned char>(in[j]);
        while (next_run < runs.size() && runs[next_run].second <= j) ++next_run;
        if (b < 'a' || b > 'z') continue;
        const bool after_pause = is_pause(pauses, j);
        const bool inside = next_run < runs.size() && runs[next_run].first <= j;
        // The rest of a mouse report torn by a pause is swallowed after it.
        const std::size_t first = inside ? runs[next_run].first : 0;
        const bool torn_rest = inside && after_pause && first + 2 < in.size() && in[first + 1] == '[' &&
                               (in[first + 2] == '<' || in[first + 2] == 'M');
        if (torn_rest) continue;
        const unsigned char before = j > 0 ? static_cast<unsigned char>(in[j - 1]) : 0;
        const bool may_end_a_key = before == esc || before == 'O' || before == '[' || (before >= 0x20 && before <= 0x3F);
        if (!after_pause && (inside || (j > 0 && may_end_a_key))) continue;
        const auto k = std::lower_bound(r.key_at.begin(), r.key_at.end(), j);
        const bool kept = k != r.key_at.end() && *k == j &&
                          r.keys[static_cast<std::size_t>(std::distance(r.key_at.begin(), k))] == b;
        if (!kept) fail("a typed letter lost", in.substr(j > 40 ? j - 40 : 0, 41), b);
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

    run r;
    std::vector<std::size_t> pauses;  // offsets where what had come counted as complete
    std::size_t at = 0;
    for (std::size_t n = 0; at < input.size(); ++n) {
        const read_step& step = reads[n % reads.size()];
        const std::size_t take = std::min(step.length, input.size() - at);
        r.buffer.append(input.substr(at, take));
        at += take;
        drain(r, true);
        // A pause: the ESC wait runs out and the prefix counts as complete,
        // and what was being swallowed is over.
        if (step.pause) {
            drain(r, false);
            if (!keys::torn_report(r.state)) r.state = keys::inside::nothing;
            pauses.push_back(at);
        }
    }
    drain(r, false);
    pauses.push_back(input.size());
    if (!r.buffer.empty()) fail("bytes left over at the end of input", r.buffer);

    if (!any_pause && r.keys != keys::decode_all(input)) fail("a split of the reads changed the keys", input);
    check_no_key_inside(input, r, pauses);
    check_letters_kept(input, r, pauses);
    return 0;
}
