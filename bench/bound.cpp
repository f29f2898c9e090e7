// The lower bound's dynamic program; see bound.h.
#include "bound.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "core/cp437.h"

namespace bench::bound {

namespace {

constexpr int far = 1 << 20;  // a move that cannot be made

int digits(int n) { return n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1; }
// A parameter that may be left out where it is 1.
int param_bytes(int n) { return n > 1 ? digits(n) : 0; }

int fg_of(int a) { return a & 0x0F; }
int bg_of(int a) { return (a >> 4) & 0x07; }
bool blink_of(int a) { return (a & 0x80) != 0; }

bool blank_glyph(unsigned char ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }
bool looks_blank(unsigned char ch, int a) { return blank_glyph(ch) || fg_of(a) == bg_of(a); }

// Whether a cell meant to show (wc, wa) looks right with (g, b) written in it.
bool accepts(const model& m, unsigned char wc, int wa, unsigned char g, int b) {
    if (looks_blank(wc, wa))
        return looks_blank(g, b) && bg_of(b) == bg_of(wa) && (!m.blank_blink_shows || blink_of(b) == blink_of(wa));
    return g == wc && b == wa;
}

int glyph_bytes(unsigned char ch) {
    static const auto table = [] {
        std::array<int, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<int>(std::strlen(zot::pc::cp437_utf8(c)));
        return t;
    }();
    return table[ch];
}

// CSI n b, with n left out for one.
std::uint32_t rep_bytes(int n) { return static_cast<std::uint32_t>(3 + param_bytes(n)); }

// The bytes of an SGR of these parameter lengths: CSI, each with its
// separator or the final m.
int sgr_of(std::initializer_list<int> lengths) {
    int n = 2;
    for (const int l : lengths) n += l + 1;
    return n;
}

// A full SGR: an empty reset, blink where on, both colours.
int full_sgr(int b) { return blink_of(b) ? sgr_of({0, 1, 2, 2}) : sgr_of({0, 2, 2}); }

const std::array<std::array<std::uint8_t, attr_count>, attr_count>& sgr_table() {
    static const auto table = [] {
        std::array<std::array<std::uint8_t, attr_count>, attr_count> t{};
        for (int a = 0; a < attr_count; ++a)
            for (int b = 0; b < attr_count; ++b) {
                if (a == b) continue;
                int n = 2;
                if (blink_of(a) != blink_of(b)) n += (blink_of(b) ? 1 : 2) + 1;
                if (fg_of(a) != fg_of(b)) n += 3;
                if (bg_of(a) != bg_of(b)) n += 3;
                t[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(std::min(n, full_sgr(b)));
            }
        return t;
    }();
    return table;
}

// Shortest paths over a small graph given as a distance matrix.
void close_paths(std::vector<int>& d, int n) {
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int via = d[static_cast<std::size_t>(i * n + k)] + d[static_cast<std::size_t>(k * n + j)];
                int& direct = d[static_cast<std::size_t>(i * n + j)];
                if (via < direct) direct = via;
            }
}

// The cursor's moves for one model: along a row (columns 1..cols, and
// cols + 1 for "past the row", whence only CR and CHA lead), up and down
// (rows 1..rows), and the cheapest CUP to each cell with what follows it.
struct moves {
    model m;
    int hn = 0, vn = 0;
    std::vector<int> h, v, cup;

    explicit moves(const model& mm) : m(mm), hn(mm.cols + 2), vn(mm.rows + 1) {
        h.assign(static_cast<std::size_t>(hn * hn), far);
        v.assign(static_cast<std::size_t>(vn * vn), far);
        const auto edge = [](std::vector<int>& d, int n, int i, int j, int cost) {
            int& e = d[static_cast<std::size_t>(i * n + j)];
            e = std::min(e, cost);
        };
        for (int c = 1; c <= m.cols + 1; ++c) {
            edge(h, hn, c, c, 0);
            edge(h, hn, c, 1, 1);  // CR
            for (int x = 1; x <= m.cols; ++x) edge(h, hn, c, x, 3 + param_bytes(x));  // CHA
            if (c > m.cols) continue;
            for (int x = c + 1; x <= m.cols; ++x) edge(h, hn, c, x, 3 + param_bytes(x - c));  // CUF
            for (int x = 1; x < c; ++x) edge(h, hn, c, x, 3 + param_bytes(c - x));            // CUB
            if (c > 1) edge(h, hn, c, c - 1, 1);                                                 // BS
            if (m.tabs && c < m.cols) edge(h, hn, c, std::min(((c - 1) / 8 + 1) * 8 + 1, m.cols), 1);  // HT
        }
        for (int r = 1; r <= m.rows; ++r) {
            edge(v, vn, r, r, 0);
            for (int y = 1; y <= m.rows; ++y) {
                edge(v, vn, r, y, 3 + param_bytes(y));  // VPA
                if (y != r) edge(v, vn, r, y, 3 + param_bytes(y > r ? y - r : r - y));  // CUD, CUU
            }
            if (m.lf_keeps_column && r < m.rows) edge(v, vn, r, r + 1, 1);  // LF
            if (m.line_moves && r > 1) edge(v, vn, r, r - 1, 2);              // RI (ESC M), never from the top
        }
        close_paths(h, hn);
        close_paths(v, vn);
        // CUP to (y, x), then up or down and along: its row and column parts
        // are apart, so each is the cheapest of its own.
        std::vector<int> to_row(static_cast<std::size_t>(vn), far), to_col(static_cast<std::size_t>(hn), far);
        for (int r = 1; r <= m.rows; ++r)
            for (int y = 1; y <= m.rows; ++y) to_row[static_cast<std::size_t>(r)] = std::min(to_row[static_cast<std::size_t>(r)], param_bytes(y) + vd(y, r));
        for (int c = 1; c <= m.cols; ++c)
            for (int x = 1; x <= m.cols; ++x)
                to_col[static_cast<std::size_t>(c)] = std::min(to_col[static_cast<std::size_t>(c)], (x > 1 ? 1 + digits(x) : 0) + hd(x, c));
        cup.assign(static_cast<std::size_t>(m.cols * m.rows), far);
        for (int q = 0; q < m.cols * m.rows; ++q)
            cup[static_cast<std::size_t>(q)] = 3 + to_row[static_cast<std::size_t>(q / m.cols + 1)] + to_col[static_cast<std::size_t>(q % m.cols + 1)];
    }

    int hd(int from, int to) const { return h[static_cast<std::size_t>(from * hn + to)]; }
    int vd(int from, int to) const { return v[static_cast<std::size_t>(from * vn + to)]; }

    // From (row, col), col cols + 1 past the row, row 0 unknown, to cell q.
    int to(int row, int col, int q) const {
        const int r = q / m.cols + 1, c = q % m.cols + 1;
        int best = cup[static_cast<std::size_t>(q)];
        if (row == 0) return best;
        best = std::min(best, vd(row, r) + hd(col, c));
        if (!m.lf_keeps_column && r > row) best = std::min(best, 1 + (r - row) + hd(1, c));  // CR, then LFs
        if (m.line_moves && r != row) best = std::min(best, 3 + param_bytes(r > row ? r - row : row - r) + hd(1, c));  // CNL, CPL
        return best;
    }
};

const moves& moves_for(const model& m) {
    static std::deque<moves> cache;  // references stay valid as it grows
    for (const moves& mv : cache)
        if (mv.m.cols == m.cols && mv.m.rows == m.rows && mv.m.lf_keeps_column == m.lf_keeps_column && mv.m.tabs == m.tabs &&
            mv.m.line_moves == m.line_moves)
            return mv;
    cache.emplace_back(m);
    return cache.back();
}

// Costs by SGR state, with the states reached marked.
struct state {
    costs c;
    std::array<std::uint64_t, 4> reached{};
    state() { c.fill(unreachable); }
    bool empty() const { return (reached[0] | reached[1] | reached[2] | reached[3]) == 0; }
    void relax(int a, std::uint32_t cost) {
        auto& e = c[static_cast<std::size_t>(a)];
        if (cost >= e) return;
        e = cost;
        reached[static_cast<std::size_t>(a >> 6)] |= 1ULL << (a & 63);
    }
    void clear() {
        for (int w = 0; w < 4; ++w)
            for (std::uint64_t bits = reached[static_cast<std::size_t>(w)]; bits; bits &= bits - 1)
                c[static_cast<std::size_t>(w * 64 + __builtin_ctzll(bits))] = unreachable;
        reached = {};
    }
    template <typename F>
    void each(F f) const {
        for (int w = 0; w < 4; ++w)
            for (std::uint64_t bits = reached[static_cast<std::size_t>(w)]; bits; bits &= bits - 1) {
                const int a = w * 64 + __builtin_ctzll(bits);
                f(a, c[static_cast<std::size_t>(a)]);
            }
    }
};

// The program's states, kept from frame to frame: a frame clears only
// what it reached.
struct workspace {
    std::vector<state> land;     // cursor at q after writing q - 1
    std::vector<state> wrapped;  // after writing row r's last column
    std::vector<state> moved;    // cursor at q after a move

    void fit(int cells, int rows) {
        if (land.size() == static_cast<std::size_t>(cells) && wrapped.size() == static_cast<std::size_t>(rows)) return;
        land.assign(static_cast<std::size_t>(cells), state{});
        moved.assign(static_cast<std::size_t>(cells), state{});
        wrapped.assign(static_cast<std::size_t>(rows), state{});
    }
    void clear() {
        for (auto* v : {&land, &wrapped, &moved})
            for (state& s : *v)
                if (!s.empty()) s.clear();
    }
};

// One frame's program.
struct program {
    const model& m;
    const moves& mv;
    const unsigned char* shown;
    const unsigned char* wanted;
    int n;       // cells
    int target;  // the final cursor's cell
    std::vector<char> changed;
    std::vector<int> next_changed;  // the first changed cell at or after q; n where none
    std::vector<state>& land;
    std::vector<state>& wrapped;
    std::vector<state>& moved;
    state finish;
    state gap_min;  // the cheapest sources a move may start from since the last changed cell
    int max_move = 0;

    program(const model& mm, workspace& ws, const unsigned char* s, const unsigned char* w, int row, int col, bool every)
        : m(mm), mv(moves_for(mm)), shown(s), wanted(w), n(mm.cols * mm.rows), target((row - 1) * mm.cols + (col - 1)),
          changed(static_cast<std::size_t>(n)), next_changed(static_cast<std::size_t>(n) + 1), land(ws.land), wrapped(ws.wrapped),
          moved(ws.moved) {
        for (int q = 0; q < n; ++q)
            changed[static_cast<std::size_t>(q)] = every || !accepts(m, w[2 * q], w[2 * q + 1], s[2 * q], s[2 * q + 1]);
        next_changed[static_cast<std::size_t>(n)] = n;
        for (int q = n - 1; q >= 0; --q)
            next_changed[static_cast<std::size_t>(q)] = changed[static_cast<std::size_t>(q)] ? q : next_changed[static_cast<std::size_t>(q) + 1];
        for (int q = 0; q < n; ++q) max_move = std::max(max_move, mv.cup[static_cast<std::size_t>(q)]);
    }

    bool exact_at(int q) const { return m.cursor_cell_exact && q == target && changed[static_cast<std::size_t>(q)]; }

    bool accepts_at(int q, unsigned char g, int b) const {
        const unsigned char wc = wanted[2 * q];
        const int wa = wanted[2 * q + 1];
        if (exact_at(q)) return g == wc && b == wa;
        return accepts(m, wc, wa, g, b);
    }

    // Moves from a source at (row, col), all cells from first on done but
    // unchanged ones: to each cell up to the next changed one, and to the
    // final cursor where nothing is left to change.
    void move_from(int row, int col, int first, const state& from) {
        const int last = std::min(next_changed[static_cast<std::size_t>(first)], n - 1);
        from.each([&](int a, std::uint32_t cost) { gap_min.relax(a, cost); });
        for (int t = first; t <= last; ++t) {
            const auto step = static_cast<std::uint32_t>(mv.to(row, col, t));
            state& to = moved[static_cast<std::size_t>(t)];
            from.each([&](int a, std::uint32_t cost) { to.relax(a, cost + step); });
        }
        if (next_changed[static_cast<std::size_t>(first)] == n) {
            const auto step = static_cast<std::uint32_t>(mv.to(row, col, target));
            from.each([&](int a, std::uint32_t cost) { finish.relax(a, cost + step); });
        }
    }

    state& after(int e) { return e % m.cols < m.cols - 1 ? land[static_cast<std::size_t>(e) + 1] : wrapped[static_cast<std::size_t>(e / m.cols)]; }

    // The last cell a REP after a glyph at q may reach.
    int rep_end(int q) const {
        const int row_start = q - q % m.cols;
        if (m.rep_last_col > 0) return row_start + m.rep_last_col - 1;
        return m.wrap ? n - 1 : row_start + m.cols - 1;
    }

    // Whether a REP could have gone on from q - 1 over q with (g, b).
    bool continues(int q, unsigned char g, int b) const {
        if (q == 0) return false;
        if (q % m.cols == 0 && !(m.wrap && m.rep_last_col == 0)) return false;
        return accepts_at(q - 1, g, b);
    }

    // Writes at q: each look the cell may take, alone or with a REP on.
    void write(int q, const state& ready, const state& land_here) {
        const unsigned char wc = wanted[2 * q];
        const int wa = wanted[2 * q + 1];
        const bool exact = exact_at(q) || !looks_blank(wc, wa);
        const unsigned char g = exact ? wc : ' ';
        const std::uint32_t glen = static_cast<std::uint32_t>(glyph_bytes(g));
        const auto& sgr = sgr_table();
        const bool unchanged = !changed[static_cast<std::size_t>(q)];
        const auto for_each_look = [&](auto f) {
            if (exact) {
                f(wa);
                return;
            }
            for (int b = 0; b < attr_count; ++b)
                if (accepts_at(q, ' ', b)) f(b);
        };
        // The cells a REP after this glyph may cover: every look a blank may
        // take covers the same ones, but at the cell kept exact.
        int run = q;
        const int limit = rep_end(q);
        const int look0 = exact ? wa : (wa & 0x70) | (wa & 0x80);
        while (run < limit && accepts(m, wanted[2 * (run + 1)], wanted[2 * (run + 1) + 1], g, look0)) ++run;
        for_each_look([&](int b) {
            std::uint32_t base = unreachable, rep_base = unreachable;
            const bool cont = continues(q, g, b);
            ready.each([&](int a, std::uint32_t cost) {
                // A source no cheaper than a move from the gap's cheapest leads nowhere new.
                const std::uint64_t cheapest = gap_min.c[static_cast<std::size_t>(a)];
                if (unchanged && cost >= cheapest + static_cast<std::uint64_t>(max_move)) return;
                const std::uint32_t via = cost + sgr[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] + glen;
                base = std::min(base, via);
                // A REP from a glyph just written the same way goes better on from there.
                if (!(cont && land_here.c[static_cast<std::size_t>(a)] == cost && a == b)) rep_base = std::min(rep_base, via);
            });
            if (base == unreachable) return;
            after(q).relax(b, base);
            if (rep_base == unreachable) return;
            int end = run;
            if (m.cursor_cell_exact && target > q && target <= end && !accepts_at(target, g, b)) end = target - 1;
            for (int e = q + 1; e <= end; ++e) after(e).relax(b, rep_base + rep_bytes(e - q));
        });
    }

    // The cells from q on that an erase in background bg may cover: up to
    // the row's end (the last it reaches), and up to the last of them that
    // is changed; -1 where it cannot cover q. The cell kept exact is never
    // covered (its foreground would be the erase's).
    struct erase_span {
        int last = -1;
        int last_changed = -1;
    };
    erase_span erasable(int q, int bg, int end) const {
        erase_span s;
        for (int e = q; e <= end; ++e) {
            if (exact_at(e) || !accepts(m, wanted[2 * e], wanted[2 * e + 1], ' ', bg << 4 | 7)) break;
            s.last = e;
            if (changed[static_cast<std::size_t>(e)]) s.last_changed = e;
        }
        return s;
    }

    // Erases at q with the cursor there (ready: moved or landed at q, not
    // waiting to wrap): ECH over as far as it may reach or over its changed
    // cells, EL 0 to the row's end, ED 0 to the screen's; then the cursor,
    // still at q, moves on from the first cell left.
    void erase_at(int q, const state& ready) {
        if (!m.erase || !changed[static_cast<std::size_t>(q)] || ready.empty()) return;
        const int wc = wanted[2 * q], wa = wanted[2 * q + 1];
        if (!looks_blank(static_cast<unsigned char>(wc), wa)) return;
        const int bg = bg_of(wa);
        const int row = q / m.cols + 1, col = q % m.cols + 1;
        const int row_end = q - q % m.cols + m.cols - 1;
        const erase_span in_row = erasable(q, bg, row_end);
        if (in_row.last < q) return;
        // The SGR states of that background, each at its cheapest from ready.
        const auto& sgr = sgr_table();
        state set;
        for (int k = 0; k < 32; ++k) {
            const int b = (k & 16) << 3 | bg << 4 | (k & 15);  // blink, the background, a foreground
            std::uint32_t best = unreachable;
            ready.each([&](int a, std::uint32_t cost) {
                best = std::min(best, cost + sgr[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
            });
            if (best != unreachable) set.relax(b, best);
        }
        const auto erase_to = [&](int last, std::uint32_t bytes) {
            state after;
            set.each([&](int b, std::uint32_t cost) { after.relax(b, cost + bytes); });
            move_from(row, col, last + 1, after);
        };
        erase_to(in_row.last, rep_bytes(in_row.last - q + 1));  // ECH is as long as REP
        if (in_row.last_changed >= q && in_row.last_changed < in_row.last)
            erase_to(in_row.last_changed, rep_bytes(in_row.last_changed - q + 1));
        if (!m.erase_to_margin || in_row.last != row_end) return;
        erase_to(row_end, 3);  // EL 0
        if (erasable(q, bg, n - 1).last == n - 1) erase_to(n - 1, 3);  // ED 0
    }

    costs run(const start& from) {
        state first;
        for (int a = 0; a < attr_count; ++a)
            if (from.paid[static_cast<std::size_t>(a)] != unreachable) first.relax(a, from.paid[static_cast<std::size_t>(a)]);
        move_from(from.cursor_row, from.cursor_col, 0, first);
        for (int q = 0; q < n; ++q) {
            const int row = q / m.cols + 1;
            const bool row_start = q % m.cols == 0 && q > 0;
            const state& here = land[static_cast<std::size_t>(q)];
            const state& w = wrapped[static_cast<std::size_t>(row_start ? row - 2 : 0)];
            if (row_start && !w.empty()) move_from(row - 1, m.wrap ? m.cols : m.cols + 1, q, w);
            if (moved[static_cast<std::size_t>(q)].empty() && here.empty() && !(row_start && m.wrap && !w.empty())) continue;
            state ready = moved[static_cast<std::size_t>(q)];
            here.each([&](int a, std::uint32_t c) { ready.relax(a, c); });
            erase_at(q, ready);
            if (row_start && m.wrap) w.each([&](int a, std::uint32_t c) { ready.relax(a, c); });
            if (!changed[static_cast<std::size_t>(q)]) {
                // Moves on from a landing here, where no move got here as cheaply.
                state sources;
                here.each([&](int a, std::uint32_t c) {
                    if (c < moved[static_cast<std::size_t>(q)].c[static_cast<std::size_t>(a)]) sources.relax(a, c);
                });
                if (!sources.empty()) move_from(row, q % m.cols + 1, q + 1 < n ? q + 1 : q, sources);
            }
            write(q, ready, here);
            if (changed[static_cast<std::size_t>(q)]) gap_min.clear();
        }
        // After the last cell: waiting to wrap, or past the row.
        const state& w = wrapped[static_cast<std::size_t>(m.rows - 1)];
        w.each([&](int a, std::uint32_t c) {
            finish.relax(a, c + static_cast<std::uint32_t>(mv.to(m.rows, m.wrap ? m.cols : m.cols + 1, target)));
        });
        return finish.c;
    }
};

}  // namespace

model pure() { return model{}; }

model renderer_limits() {
    model m;
    m.wrap = false;
    m.rep_last_col = 78;
    m.blank_blink_shows = true;
    m.cursor_cell_exact = true;
    m.tabs = false;
    return m;
}

costs frame(const model& m, const unsigned char* shown, const unsigned char* wanted, const start& from, int cursor_row,
            int cursor_col, bool every_cell) {
    static workspace ws;
    ws.fit(m.cols * m.rows, m.rows);
    program p(m, ws, shown, wanted, cursor_row, cursor_col, every_cell);
    const costs out = p.run(from);
    ws.clear();
    return out;
}

std::uint32_t least(const costs& c) { return *std::min_element(c.begin(), c.end()); }

int sgr_bytes(int a, int b) { return sgr_table()[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; }
int sgr_from_unknown(int b) { return full_sgr(b); }

}  // namespace bench::bound
