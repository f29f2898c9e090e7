// libvterm as the terminal behind a program under test.
#include "vt_model.h"

#include <algorithm>

#include "east_asian_ambiguous.h"

namespace vt {

namespace {

// Where the last UTF-8 sequence of bytes would end past them: the length of
// bytes up to its lead byte then, otherwise all of them.
std::size_t whole_sequences(std::string_view bytes) {
    const std::size_t n = bytes.size();
    // A UTF-8 sequence has at most four bytes, so its lead byte is looked for no further back than
    // that. With "a" E2 94 the last byte is a continuation, then E2 is found at back = 2 with
    // length 3: one byte is missing and the answer is 1, which leaves E2 94 for the next call.
    // Once 8C has followed, length equals back and all the bytes count as whole.
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    // Empty input, or four continuation bytes with no lead among them: no later byte could
    // complete these, so they are let through instead of being held.
    return n;
}

}  // namespace

model::model(int rows, int cols, bool alternate_screen) : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
    // Static because libvterm keeps the pointer, not a copy. The one slot filled is settermprop.
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, on_termprop, nullptr, nullptr, nullptr, nullptr,
    };
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, alternate_screen ? 1 : 0);
    // The callbacks come before the reset, so that modes_ also hears the properties the reset
    // itself sets. Their user pointer is modes_, while on_output below gets the model.
    vterm_screen_set_callbacks(screen_, &callbacks, &modes_);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, on_output, this);
}

// The screen and the state belong to the VTerm and go with it.
model::~model() { vterm_free(vt_); }

int model::on_termprop(VTermProp prop, VTermValue* val, void* user) {
    auto* m = static_cast<modes*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) m->cursor_visible = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) m->cursor_shape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) m->cursor_blink = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) m->alt_screen = val->boolean != 0;
    if (prop == VTERM_PROP_MOUSE) m->mouse = val->number;
    // Properties not recorded here are accepted as well: libvterm takes 0 as a refusal of the
    // change.
    return 1;
}

void model::on_output(const char* s, std::size_t len, void* user) {
    const auto* m = static_cast<const model*>(user);
    if (m->sink_) m->sink_(s, len, m->sink_user_);
}

void model::answers_to(answer_sink sink, void* user) {
    sink_ = sink;
    sink_user_ = user;
}

void model::feed(std::string_view bytes) {
    // New bytes join whatever start of a sequence the last call held back, so a character split
    // over two calls reaches libvterm in one write.
    unfinished_.append(bytes);
    const std::size_t whole = whole_sequences(unfinished_);
    if (ambiguous_wide_) {
        // widen() must see each byte once and in order, since at_ carries its place in an escape
        // sequence from one call to the next.
        const std::string drawn = widen(std::string_view(unfinished_).substr(0, whole));
        vterm_input_write(vt_, drawn.data(), drawn.size());
    } else {
        vterm_input_write(vt_, unfinished_.data(), whole);
    }
    // Erased after the write, as this buffer is what libvterm or widen() has just read from.
    unfinished_.erase(0, whole);
}

void model::draw_ambiguous_wide(std::vector<char32_t> also_wide) {
    // at_ is followed from here on and starts as text, so the switch belongs between sequences,
    // not inside one.
    ambiguous_wide_ = true;
    also_wide_ = std::move(also_wide);
}

// A wide character of libvterm's own (CJK ideographs from U+4E00 on), one
// for each character sent that is to be drawn wide.
char32_t model::stand_in_for(char32_t cp) {
    const auto found = drawn_as_.find(cp);
    if (found != drawn_as_.end()) return found->second;
    const char32_t wide = U'\u4E00' + static_cast<char32_t>(drawn_as_.size());
    drawn_as_[cp] = wide;
    sent_[wide] = cp;
    return wide;
}

// The bytes with every character drawn wide in text replaced by its wide
// stand-in; sequences (ESC ..., CSI ..., and control strings up to BEL or
// ST) pass as they are, whatever they hold.
std::string model::widen(std::string_view whole) {
    std::string out;
    for (std::size_t i = 0; i < whole.size();) {
        const auto b = static_cast<unsigned char>(whole[i]);
        if (at_ == in::text && b >= 0xC0) {
            const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            // The mask keeps the lead byte's payload bits: for E2 94 8C, len is 3, the mask 0x0F
            // and cp starts as 2; the two continuation bytes make it 0x94 and then 0x250C.
            char32_t cp = b & (0x7F >> len);
            for (std::size_t k = 1; k < len && i + k < whole.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(whole[i + k]) & 0x3F);
            const bool wide = east_asian_ambiguous_char(cp) ||
                              std::find(also_wide_.begin(), also_wide_.end(), cp) != also_wide_.end();
            if (wide)
                append_utf8(out, stand_in_for(cp));
            else
                out.append(whole.substr(i, len));
            i += len;
            continue;
        }
        out += static_cast<char>(b);
        ++i;
        // The byte is already copied; this only works out where the next one stands. ESC ( 0, for
        // instance, goes through esc and esc_more and is back in text after the 0.
        switch (at_) {
            case in::text: at_ = b == 0x1B ? in::esc : in::text; break;
            case in::esc:
                at_ = b == '[' ? in::csi
                      : (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') ? in::string
                      : (b >= 0x20 && b <= 0x2F) ? in::esc_more
                                                 : in::text;
                break;
            case in::esc_more: at_ = b >= 0x20 && b <= 0x2F ? in::esc_more : in::text; break;
            case in::csi: at_ = b >= 0x40 && b <= 0x7E ? in::text : in::csi; break;
            case in::string: at_ = b == 0x07 ? in::text : b == 0x1B ? in::string_esc : in::string; break;
            // ESC inside a control string ends it only as part of ESC \; before any other byte the
            // string goes on.
            case in::string_esc: at_ = b == '\\' ? in::text : in::string; break;
        }
    }
    return out;
}

bool east_asian_ambiguous_char(char32_t cp) {
    for (const code_range& r : east_asian_ambiguous)
        if (cp >= r.first && cp <= r.last) return true;
    return false;
}

VTermScreenCell model::cell(int row, int col) const {
    VTermScreenCell c{};
    // Positions turn 0-based for libvterm here. The cell is zeroed first, so where libvterm fills
    // in nothing it reads as empty.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    return c;
}

char32_t model::glyph(int row, int col) const {
    const VTermScreenCell c = cell(row, col);
    // Only the cell's first code point is looked at; combining characters behind it are left out.
    const auto sent = sent_.find(c.chars[0]);
    if (sent != sent_.end()) return sent->second;
    return c.chars[0] ? c.chars[0] : U' ';
}

std::string model::row_text(int row) const {
    std::string s;
    for (int col = 1; col <= cols_; ++col) {
        const char32_t g = glyph(row, col);
        if (g != 0xFFFFFFFF) append_utf8(s, g);  // the right half of a wide one is no character
    }
    return s;
}

int model::cursor_row() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.row + 1;
}

int model::cursor_col() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.col + 1;
}

void model::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
}

void model::mouse_button(int row, int col, int button, bool pressed) {
    // The pointer is moved first because libvterm reports a button at the pointer's last position.
    vterm_mouse_move(vt_, row - 1, col - 1, VTERM_MOD_NONE);
    vterm_mouse_button(vt_, button, pressed, VTERM_MOD_NONE);
}

void append_utf8(std::string& s, char32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+250C takes this branch: 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0x0C give E2 94 8C.
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace vt
