// The fast path splits its plain loops at the store the console is due at:
// on a console that comes due every few stores (as the terminal console does
// every 262), the console must be reached at the same store counts, and see
// the same screen array there, as if every store had waited on its own.
//
// This program links its own console half (monochrome and the retrace hook),
// which records what it sees, instead of the headless console.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/video.h"
#include "zot/zot.h"

namespace {

using zot::pc::screen_bytes;
using screen = std::array<unsigned char, screen_bytes>;

// What the console saw each time it came due.
struct visit {
    long count;
    screen cells;
    bool operator==(const visit&) const = default;
};

std::vector<visit> visits;
long interval = 262;

void start(long first_due, long every) {
    visits.clear();
    interval = every;
    for (int i = 0; i < screen_bytes; i += 2) {
        zot::pc::video_ram[i] = ' ';
        zot::pc::video_ram[i + 1] = 7;
    }
    zot::pc::detail::retrace_count = 0;
    zot::pc::detail::retrace_due = first_due;
    zot::pc::detail::retrace_step = 1;
}

// The model: a wait before every single store, the console due as above.
struct model {
    screen cells{};
    long count = 0, due = 0;
    std::vector<visit> visits;

    void wait() {
        if (++count >= due) {
            visits.push_back({count, cells});
            due = count + interval;
        }
    }
    void cell(long off, unsigned char ch, unsigned char at) {
        wait();
        cells[static_cast<std::size_t>(off)] = ch;
        cells[static_cast<std::size_t>(off) + 1] = at;
    }
    void attr(long off, unsigned char at) {
        wait();
        cells[static_cast<std::size_t>(off) + 1] = at;
    }
};

model start_model(long first_due) {
    model m;
    for (int i = 0; i < screen_bytes; i += 2) {
        m.cells[static_cast<std::size_t>(i)] = ' ';
        m.cells[static_cast<std::size_t>(i) + 1] = 7;
    }
    m.due = first_due;
    return m;
}

long offset(int row, int col) { return (row - 1L) * zot::pc::row_bytes + 2L * (col - 1); }

void model_fill(model& m, int row, int col, int rows, int cols, unsigned char at, unsigned char ch, bool attr_only) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (attr_only) m.attr(offset(row + r, col + c), at);
            else m.cell(offset(row + r, col + c), ch, at);
        }
}

void model_display(model& m, int row, int col, unsigned char at, const std::string& s) {
    long off = offset(row, col);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == 0xFF) {
            at = static_cast<unsigned char>(s[++i]);
            continue;
        }
        m.cell(off, b, at);
        off += 2;
    }
}

std::string text(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

// The first difference between what the console saw and the model, or empty.
std::string difference(const model& m) {
    screen now;
    std::memcpy(now.data(), zot::pc::video_ram, screen_bytes);
    if (visits.size() != m.visits.size())
        return "the console came due " + std::to_string(visits.size()) + " times, want " +
               std::to_string(m.visits.size());
    for (std::size_t i = 0; i < visits.size(); ++i) {
        if (visits[i].count != m.visits[i].count)
            return "visit " + std::to_string(i) + " at store " + std::to_string(visits[i].count) + ", want " +
                   std::to_string(m.visits[i].count);
        if (visits[i].cells != m.visits[i].cells) return "visit " + std::to_string(i) + ": another screen";
    }
    if (now != m.cells) return "the screen afterwards differs";
    if (zot::pc::detail::retrace_count != m.count) return "store count " + std::to_string(zot::pc::detail::retrace_count);
    return {};
}

TEST(DueSplit, TheConsoleSeesWhatItWouldWithAWaitBeforeEveryStore) {
    const std::string escaped = text(300) + "\xFF\x4E" + text(200) + "\xFF\x1F" + text(5);
    const struct {
        const char* name;
        int op;  // 0 fill, 1 attribute, 2 display
        int row, col, rows, cols;
        std::string s;
    } ops[] = {
        {"full-screen fill", 0, 1, 1, 25, 80, ""},
        {"fill of narrow rows", 0, 3, 70, 20, 11, ""},
        {"full-screen attribute", 1, 1, 1, 25, 80, ""},
        {"attribute of narrow rows", 1, 2, 2, 22, 37, ""},
        {"a 2,000-character display", 2, 1, 1, 0, 0, text(2000)},
        {"a display with escapes", 2, 4, 9, 0, 0, escaped},
        {"escapes back to back", 2, 1, 1, 0, 0, "ab\xFF\x1E\xFF\x4F" + text(600)},
    };
    // First due store and interval: due at once, in the middle, at the very
    // end, every store, every other store, the terminal console's frame.
    const struct {
        long first, every;
    } dues[] = {{0, 262}, {1, 262}, {137, 262}, {263, 1}, {2, 2}, {5, 7}, {2000, 262}, {1999, 3}, {3000, 262}};
    for (const auto& op : ops) {
        for (const auto& d : dues) {
            start(d.first, d.every);
            model m = start_model(d.first);
            if (op.op == 0) {
                zot::fill(op.row, op.col, op.rows, op.cols, 0x1E, '\xB1');
                model_fill(m, op.row, op.col, op.rows, op.cols, 0x1E, 0xB1, false);
            } else if (op.op == 1) {
                zot::attribute(op.row, op.col, op.rows, op.cols, 0x4F);
                model_fill(m, op.row, op.col, op.rows, op.cols, 0x4F, 0, true);
            } else {
                zot::display(op.row, op.col, 0x1F, op.s.c_str());
                model_display(m, op.row, op.col, 0x1F, op.s);
            }
            EXPECT_EQ(difference(m), "") << op.name << ", first due " << d.first << ", every " << d.every;
        }
    }
}

TEST(DueSplit, StretchesOfEveryLengthFromEveryPlaceInA64ByteBlock) {
    // The plain loops store whole blocks of cells, aligned to 16 bytes (fill)
    // or 32 or 64 (display, by the processor); here a stretch between two due
    // stores is of every length up to 140 cells, past the lengths where the
    // block loops change their shape, starting at every cell of a 64-byte
    // block.
    const std::string chars = text(400);
    for (long every = 1; every <= 140; ++every) {
        for (int col = 1; col <= 32; ++col) {
            for (const int op : {0, 2}) {
                start(every / 2 + 1, every);
                model m = start_model(every / 2 + 1);
                if (op == 0) {
                    zot::fill(2, col, 3, 72, 0x1E, '\xB1');
                    model_fill(m, 2, col, 3, 72, 0x1E, 0xB1, false);
                } else {
                    zot::display(6, col, 0x1F, chars.c_str());
                    model_display(m, 6, col, 0x1F, chars);
                }
                ASSERT_EQ(difference(m), "") << (op == 0 ? "fill" : "display") << " from column " << col
                                             << ", due every " << every;
            }
        }
    }
}

TEST(DueSplit, WithThePaceOffTheConsoleIsNeverDue) {
    start(5, 262);
    zot::pc::detail::retrace_step = 0;
    zot::fill(1, 1, 25, 80, 0x1E, '\xB1');
    zot::display(3, 1, 0x1F, text(1000).c_str());
    EXPECT_TRUE(visits.empty());
    EXPECT_EQ(zot::pc::detail::retrace_count, 0);
    EXPECT_EQ(zot::pc::video_ram[2 * 160], 'a');
    EXPECT_EQ(zot::pc::video_ram[screen_bytes - 1], 0x1E) << "the fill's last cell";
    zot::pc::detail::retrace_step = 1;
}

}  // namespace

namespace zot::pc {

bool monochrome() { return false; }

// Records what it sees, then comes due again after interval stores.
void detail::retrace_slow() {
    visit v;
    v.count = detail::retrace_count;
    std::memcpy(v.cells.data(), video_ram, screen_bytes);
    visits.push_back(v);
    detail::retrace_due = detail::retrace_count + interval;
}

}  // namespace zot::pc
