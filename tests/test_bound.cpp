// The bench's lower bound on a renderer's bytes (bench/bound.h) against a
// brute force on small screens: a shortest-path search over an emulated
// terminal, byte sequence by byte sequence (glyphs, REP, SGR built from its
// parameters, CUP / CHA / VPA / CUF / CUB / CUD / CUU / CNL / CPL in every
// written form, CR, LF, BS, HT, RI; ECH, EL 0 and ED 0 in the current
// background), under the same rules: cells in row order, each written once
// (an erase writes those it covers) in a look that is right. The bound must never exceed the search's
// answer (it is a lower bound) and, being exact within those rules, equal it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../bench/bound.h"
#include "core/cp437.h"

namespace {

namespace bd = bench::bound;

int fg_of(int a) { return a & 15; }
int bg_of(int a) { return (a >> 4) & 7; }
bool looks_blank(int ch, int a) { return ch == ' ' || ch == 0 || ch == 0xFF || fg_of(a) == bg_of(a); }
// xterm: a blank shows its background only.
bool looks_right(int wc, int wa, int g, int b) {
    if (looks_blank(wc, wa)) return looks_blank(g, b) && bg_of(b) == bg_of(wa);
    return g == wc && b == wa;
}

// The shortest SGR from a to b, searched over its parameters: each costs its
// digits and a separator (or the final m), CSI two; the empty one resets to
// the terminal's own colours, which no PC colour is.
int sgr_search(int a, int b) {
    if (a == b) return 0;
    // State: fg 0..16 (16 the default), bg 0..8 (8 the default), blink.
    const auto key = [](int fg, int bg, int bl) { return (fg * 9 + bg) * 2 + bl; };
    std::vector<int> dist(17 * 9 * 2, 1 << 20);
    using item = std::pair<int, int>;
    std::priority_queue<item, std::vector<item>, std::greater<>> todo;
    const int from = key(fg_of(a), bg_of(a), a >> 7);
    dist[static_cast<std::size_t>(from)] = 2;
    todo.push({2, from});
    const int goal = key(fg_of(b), bg_of(b), b >> 7);
    std::vector<std::string> params = {"", "5", "25"};
    for (int i = 0; i < 8; ++i) {
        params.push_back(std::to_string(30 + i));
        params.push_back(std::to_string(90 + i));
        params.push_back(std::to_string(40 + i));
    }
    while (!todo.empty()) {
        const auto [d, s] = todo.top();
        todo.pop();
        if (d != dist[static_cast<std::size_t>(s)]) continue;
        if (s == goal) return d;
        int fg = s / 18, bg = (s / 2) % 9, bl = s % 2;
        for (const std::string& p : params) {
            int f = fg, g = bg, l = bl;
            if (p.empty()) f = 16, g = 8, l = 0;
            else if (p == "5") l = 1;
            else if (p == "25") l = 0;
            else {
                const int v = std::stoi(p);
                const int ansi = v % 10;
                const int pc = ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2);  // ANSI to PC order
                if (v >= 90) f = pc | 8;
                else if (v >= 40) g = pc;
                else f = pc;
            }
            const int next = key(f, g, l);
            const int nd = d + static_cast<int>(p.size()) + 1;
            if (nd < dist[static_cast<std::size_t>(next)]) {
                dist[static_cast<std::size_t>(next)] = nd;
                todo.push({nd, next});
            }
        }
    }
    return 1 << 20;
}

struct screen_case {
    int cols, rows;
    std::vector<std::array<int, 2>> shown, wanted;  // glyph, attribute
    int start_row, start_col, start_attr;
    int cursor_row, cursor_col;
};

// The fewest bytes, by search over the emulated terminal.
int brute_force(const screen_case& t) {
    const int n = t.cols * t.rows;
    std::vector<bool> changed(static_cast<std::size_t>(n));
    for (int q = 0; q < n; ++q)
        changed[static_cast<std::size_t>(q)] = !looks_right(t.wanted[static_cast<std::size_t>(q)][0], t.wanted[static_cast<std::size_t>(q)][1],
                                                            t.shown[static_cast<std::size_t>(q)][0], t.shown[static_cast<std::size_t>(q)][1]);
    const auto done_from = [&](int frontier) {
        for (int q = frontier; q < n; ++q)
            if (changed[static_cast<std::size_t>(q)]) return false;
        return true;
    };
    // The glyphs and attributes worth trying: those of the frames.
    std::vector<int> glyphs = {' '}, attrs = {t.start_attr};
    for (const auto* cells : {&t.shown, &t.wanted})
        for (const auto& c : *cells) {
            if (std::find(glyphs.begin(), glyphs.end(), c[0]) == glyphs.end()) glyphs.push_back(c[0]);
            if (std::find(attrs.begin(), attrs.end(), c[1]) == attrs.end()) attrs.push_back(c[1]);
        }
    // A blank may go in any foreground and blink: those of the frames' attributes.
    const std::vector<int> base = attrs;
    for (const auto& c : t.wanted)
        if (looks_blank(c[0], c[1]))
            for (const int a : base)
                for (const int blink : {0, 0x80}) {
                    const int b = (a & 0x0F) | (c[1] & 0x70) | blink;
                    if (std::find(attrs.begin(), attrs.end(), b) == attrs.end()) attrs.push_back(b);
                }
    const int na = static_cast<int>(attrs.size()), ng = static_cast<int>(glyphs.size());
    std::vector<std::vector<int>> sgr(static_cast<std::size_t>(na), std::vector<int>(static_cast<std::size_t>(na)));
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < na; ++j) sgr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = sgr_search(attrs[static_cast<std::size_t>(i)], attrs[static_cast<std::size_t>(j)]);
    // State: cursor row, column, waiting to wrap; SGR; the glyph a REP repeats (0 none); cells done.
    using st = std::tuple<int, int, int, int, int, int>;
    std::map<st, int> dist;
    using item = std::pair<int, st>;
    std::priority_queue<item, std::vector<item>, std::greater<>> todo;
    const auto push = [&](const st& s, int d) {
        auto it = dist.find(s);
        if (it != dist.end() && it->second <= d) return;
        dist[s] = d;
        todo.push({d, s});
    };
    push({t.start_row, t.start_col, 0, 0, 0, 0}, 0);
    while (!todo.empty()) {
        const auto [d, s] = todo.top();
        todo.pop();
        if (dist[s] != d) continue;
        const auto [row, col, wait, ai, last, frontier] = s;
        if (done_from(frontier) && row == t.cursor_row && col == t.cursor_col) return d;
        const int attr = attrs[static_cast<std::size_t>(ai)];
        for (int j = 0; j < na; ++j)
            if (j != ai) push({row, col, wait, j, 0, frontier}, d + sgr[static_cast<std::size_t>(ai)][static_cast<std::size_t>(j)]);
        // Writes glyph g count times from the cursor; false where a cell may not take it.
        const auto put = [&](int g, int count, int& r, int& c, int& w, int& f) {
            for (int k = 0; k < count; ++k) {
                if (w) {
                    if (r == t.rows) return false;  // would scroll
                    ++r, c = 1, w = 0;
                }
                const int q = (r - 1) * t.cols + (c - 1);
                if (q < f) return false;
                for (int x = f; x < q; ++x)
                    if (changed[static_cast<std::size_t>(x)]) return false;
                if (!looks_right(t.wanted[static_cast<std::size_t>(q)][0], t.wanted[static_cast<std::size_t>(q)][1], g, attr)) return false;
                f = q + 1;
                if (c == t.cols) w = 1;
                else ++c;
            }
            return true;
        };
        for (int gi = 0; gi < ng; ++gi) {
            int r = row, c = col, w = wait, f = frontier;
            const int g = glyphs[static_cast<std::size_t>(gi)];
            if (put(g, 1, r, c, w, f)) push({r, c, w, ai, gi + 1, f}, d + static_cast<int>(std::strlen(zot::pc::cp437_utf8(g))));
        }
        if (last)
            for (int count = 1; count <= n; ++count) {
                int r = row, c = col, w = wait, f = frontier;
                if (!put(glyphs[static_cast<std::size_t>(last - 1)], count, r, c, w, f)) break;
                const std::string p = count == 1 ? "" : std::to_string(count);
                push({r, c, w, ai, last, f}, d + 3 + static_cast<int>(p.size()));
            }
        // Moves: every written form, the cursor as xterm moves it.
        // Copies, not the structured bindings themselves, which clang 14
        // (emscripten's) cannot capture.
        const int here_ai = ai, here_frontier = frontier, here_d = d;
        const auto go = [&](int r, int c, int bytes) { push({r, c, 0, here_ai, 0, here_frontier}, here_d + bytes); };
        const int cc = wait ? t.cols : col;
        // Erases from the cursor's cell in the current background, without
        // blink, the cursor staying: ECH over k cells (clipped at the row's
        // end), EL 0 to the row's end, ED 0 to the screen's.
        const int here_row = row, here_col = col;
        const bool here_wait = wait;
        const auto erase = [&](int last, int bytes) {
            const int q = (here_row - 1) * t.cols + (here_col - 1);
            if (here_wait || q < here_frontier) return;
            for (int x = here_frontier; x < q; ++x)
                if (changed[static_cast<std::size_t>(x)]) return;
            for (int x = q; x <= last; ++x)
                if (!looks_right(t.wanted[static_cast<std::size_t>(x)][0], t.wanted[static_cast<std::size_t>(x)][1], ' ', attr & 0x7F))
                    return;
            push({here_row, here_col, 0, here_ai, 0, last + 1}, here_d + bytes);
        };
        const int row_end = row * t.cols - 1;
        for (int k = 1; k <= t.cols; ++k)
            erase(std::min((row - 1) * t.cols + (col - 1) + k - 1, row_end), 3 + (k == 1 ? 0 : static_cast<int>(std::to_string(k).size())));
        erase(row_end, 3);
        erase(n - 1, 3);
        if (row > 1) go(row - 1, cc, 2);                          // RI
        go(row, 1, 1);                                             // CR
        if (row < t.rows) go(row + 1, cc, 1);                     // LF
        if (cc > 1) go(row, cc - 1, 1);                           // BS
        if (cc < t.cols) go(row, std::min(((cc - 1) / 8 + 1) * 8 + 1, t.cols), 1);  // HT
        for (int v = 0; v <= std::max(t.rows, t.cols); ++v) {
            const std::string p = v == 0 ? "" : std::to_string(v);  // empty: 1
            const int k = std::max(v, 1), len = 3 + static_cast<int>(p.size());
            if (k <= t.cols) go(row, k, len);                                  // CHA
            if (k <= t.rows) go(k, cc, len);                                   // VPA
            go(row, std::min(cc + k, t.cols), len);                            // CUF
            go(row, std::max(cc - k, 1), len);                                 // CUB
            go(std::min(row + k, t.rows), cc, len);                            // CUD
            go(std::max(row - k, 1), cc, len);                                 // CUU
            go(std::min(row + k, t.rows), 1, len);                             // CNL
            go(std::max(row - k, 1), 1, len);                                  // CPL
            for (int x = 0; x <= t.cols; ++x) {                                // CUP
                if (k > t.rows) break;
                const std::string px = x == 0 ? "" : ";" + std::to_string(x);
                go(k, std::max(x, 1), len + static_cast<int>(px.size()));
            }
        }
    }
    return -1;
}

int bound_of(const screen_case& t) {
    bd::model m = bd::pure();
    m.cols = t.cols;
    m.rows = t.rows;
    std::vector<unsigned char> shown, wanted;
    for (int q = 0; q < t.cols * t.rows; ++q)
        for (int k = 0; k < 2; ++k) {
            shown.push_back(static_cast<unsigned char>(t.shown[static_cast<std::size_t>(q)][static_cast<std::size_t>(k)]));
            wanted.push_back(static_cast<unsigned char>(t.wanted[static_cast<std::size_t>(q)][static_cast<std::size_t>(k)]));
        }
    bd::start s;
    s.cursor_row = t.start_row;
    s.cursor_col = t.start_col;
    s.paid.fill(bd::unreachable);
    s.paid[static_cast<std::size_t>(t.start_attr)] = 0;
    return static_cast<int>(bd::least(bd::frame(m, shown.data(), wanted.data(), s, t.cursor_row, t.cursor_col)));
}

std::string describe(const screen_case& t) {
    std::string s = std::to_string(t.cols) + "x" + std::to_string(t.rows) + " from (" + std::to_string(t.start_row) + "," +
                    std::to_string(t.start_col) + ") attr " + std::to_string(t.start_attr) + " to (" + std::to_string(t.cursor_row) +
                    "," + std::to_string(t.cursor_col) + "):";
    for (std::size_t q = 0; q < t.wanted.size(); ++q)
        s += " " + std::to_string(t.shown[q][0]) + "/" + std::to_string(t.shown[q][1]) + "->" + std::to_string(t.wanted[q][0]) + "/" +
             std::to_string(t.wanted[q][1]);
    return s;
}

// A screen of one cell look, with some cells changed.
screen_case plain(int cols, int rows, std::vector<std::pair<int, std::array<int, 2>>> changes, int cursor_row, int cursor_col) {
    screen_case t{cols, rows, {}, {}, 1, 1, 0x07, cursor_row, cursor_col};
    t.shown.assign(static_cast<std::size_t>(cols * rows), {'.', 0x07});
    t.wanted = t.shown;
    for (const auto& [q, cell] : changes) t.wanted[static_cast<std::size_t>(q)] = cell;
    return t;
}

TEST(Bound, HandWorkedFrames) {
    struct hand {
        const char* what;
        screen_case t;
        int bytes;
    };
    const hand cases[] = {
        // Nothing to send but the cursor: CUF 2 is 4 bytes, sending the two
        // cells again 2.
        {"cursor only", plain(6, 2, {}, 1, 3), 2},
        // 'A' in column 5: HT to the last column, BS, the glyph.
        {"one glyph", plain(6, 2, {{4, {'A', 0x07}}}, 1, 6), 3},
        // A row of shades (3 bytes each) in a new colour: SGR (5), the
        // glyph and REP 5 (4), then CR LF back to row 2.
        {"a run", plain(6, 2, {{0, {0xB0, 0x0F}}, {1, {0xB0, 0x0F}}, {2, {0xB0, 0x0F}}, {3, {0xB0, 0x0F}}, {4, {0xB0, 0x0F}}, {5, {0xB0, 0x0F}}}, 2, 1), 5 + 3 + 4 + 2},
        // A row gone blank in a new background, the cursor staying at its
        // start: SGR 44 (5), EL 0 (3), where a space and REP 5 would take
        // 5 and CR one more.
        {"an erase", plain(6, 2, {{0, {' ', 0x17}}, {1, {' ', 0x17}}, {2, {' ', 0x17}}, {3, {' ', 0x17}}, {4, {' ', 0x17}}, {5, {' ', 0x17}}}, 1, 1), 5 + 3},
        // The cursor from row 2 column 4 to row 1 column 1 ('A' written
        // there): CPL (3) beats CUP (3) only in ties; RI (2) and CR (1) do it.
        {"a row up", [] {
             screen_case t = plain(6, 2, {{0, {'A', 0x07}}}, 1, 2);
             t.start_row = 2;
             t.start_col = 4;
             return t;
         }(), 2 + 1 + 1},
    };
    for (const hand& h : cases) {
        EXPECT_EQ(brute_force(h.t), h.bytes) << h.what << ": " << describe(h.t);
        EXPECT_EQ(bound_of(h.t), h.bytes) << h.what << ": " << describe(h.t);
    }
}

TEST(Bound, EqualsTheSearchOnRandomSmallFrames) {
    std::mt19937 rng(7);
    const std::array<int, 4> glyphs = {' ', 'A', 'B', 0xB0};
    const std::array<int, 4> attrs = {0x07, 0x1E, 0x17, 0x9E};
    for (int i = 0; i < 150; ++i) {
        const int cols = 3 + static_cast<int>(rng() % 4), rows = 1 + static_cast<int>(rng() % 2);
        screen_case t{cols, rows, {}, {}, 1 + static_cast<int>(rng() % rows), 1 + static_cast<int>(rng() % cols), attrs[rng() % 4],
                      1 + static_cast<int>(rng() % rows), 1 + static_cast<int>(rng() % cols)};
        for (int q = 0; q < cols * rows; ++q) {
            const std::array<int, 2> was = {glyphs[rng() % 4], attrs[rng() % 4]};
            t.shown.push_back(was);
            t.wanted.push_back(rng() % 3 == 0 ? was : std::array<int, 2>{glyphs[rng() % 4], attrs[rng() % 4]});
        }
        const int searched = brute_force(t), bound = bound_of(t);
        ASSERT_GE(searched, 0) << describe(t);
        EXPECT_LE(bound, searched) << "not a lower bound: " << describe(t);
        EXPECT_EQ(bound, searched) << describe(t);
    }
}

}  // namespace
