// A what-if for the renderer: rewrites a stream of replay_ours so that every
// run of one glyph sent in a row becomes the glyph once and REP (CSI n b,
// "repeat the preceding graphic character", which xterm and libvterm know),
// wherever that is shorter. The renderer itself repeats only ASCII glyphs
// (some terminals repeat others wrongly), so on its stream this shows what
// REP for every glyph would add. The equivalence check then shows whether
// the rewritten stream still leaves the same cells, and its length what REP
// would save.
//
//   rep_rewrite STREAM OUT     (reads STREAM.idx, writes OUT and OUT.idx)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The length of the token at s[i]: a whole escape sequence, one UTF-8
// character, or one control byte.
std::size_t token_length(const std::string& s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x1B && i + 1 < s.size()) {
        std::size_t j = i + 1;
        if (s[j] == '[') {
            for (++j; j < s.size(); ++j)
                if (s[j] >= 0x40 && s[j] <= 0x7E) return j + 1 - i;
            return s.size() - i;
        }
        return (s[j] == '(' || s[j] == ')') ? 3 : 2;
    }
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    return 4;
}

bool graphic(const std::string& t) {
    const auto b = static_cast<unsigned char>(t[0]);
    return b >= 0x20 && b != 0x7F && b != 0x1B;
}

// Where the terminal's cursor stands, as far as the renderer's own moves tell
// (CUP, CHA, CUF, CR, REP and printing); 0 when unknown.
struct cursor {
    int col = 0;

    void after(const std::string& t) {
        if (t == "\r") {
            col = 1;
        } else if (t.size() >= 3 && t[0] == '\x1b' && t[1] == '[') {
            const char final = t.back();
            const std::string args = t.substr(2, t.size() - 3);
            const std::size_t semi = args.find(';');
            if (final == 'H') col = semi == std::string::npos ? 1 : std::stoi(args.substr(semi + 1));
            if (final == 'G') col = args.empty() ? 1 : std::stoi(args);
            if ((final == 'C' || final == 'b') && col > 0) col += args.empty() ? 1 : std::stoi(args);
            if (final == 'J') col = 0;
        } else if (graphic(t) && col > 0) {
            col = col < 80 ? col + 1 : 0;  // past the last column the place depends on the terminal
        }
    }
};

// libvterm 0.1.4 loses the character after a REP that ends in column 79, so
// runs are repeated only where they end before it.
constexpr int last_rep_col = 78;

// Sends a run of n copies of glyph, starting at column col, in the shorter of
// the two forms.
void flush_run(std::string& out, const std::string& glyph, std::size_t n, int col) {
    if (n == 0) return;
    const std::string rep = "\x1b[" + std::to_string(n - 1) + "b";
    const bool known = col > 0 && col + static_cast<int>(n) - 1 <= last_rep_col;
    if (known && n >= 2 && glyph.size() + rep.size() < glyph.size() * n) {
        out += glyph;
        out += rep;
        return;
    }
    for (std::size_t k = 0; k < n; ++k) out += glyph;
}

std::string rewrite(const std::string& s) {
    std::string out, glyph;
    std::size_t run = 0;
    int run_col = 0;
    cursor c;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = token_length(s, i);
        const std::string t = s.substr(i, n);
        i += n;
        if (graphic(t) && t == glyph) {
            ++run;
            c.after(t);
            continue;
        }
        flush_run(out, glyph, run, run_col);
        run = 0;
        glyph.clear();
        if (graphic(t)) {
            glyph = t;
            run = 1;
            run_col = c.col;
        } else {
            out += t;
        }
        c.after(t);
    }
    flush_run(out, glyph, run, run_col);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rep_rewrite STREAM OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ifstream idx(std::string(argv[1]) + ".idx");
    std::string word;
    std::size_t setup = 0;
    if (!in || !(idx >> word >> setup) || word != "setup") {
        std::fprintf(stderr, "rep_rewrite: cannot read %s and its index\n", argv[1]);
        return 1;
    }
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(argv[2], std::ios::binary);
    std::ofstream out_idx(std::string(argv[2]) + ".idx");
    out << s.substr(0, setup);
    out_idx << "setup " << setup << "\n";
    std::size_t from = setup, written = setup, bytes = 0;
    for (std::size_t end; idx >> end; from = end) {
        const std::string frame = rewrite(s.substr(from, end - from));  // REP never reaches into the next frame
        out << frame;
        written += frame.size();
        bytes += frame.size();
        out_idx << written << "\n";
    }
    if (!out || !out_idx) return 1;
    std::printf("bytes %zu\n", bytes);
    return 0;
}
