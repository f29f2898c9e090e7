// libvterm as the terminal behind a program under test.
#include "vt_model.h"

namespace vt {

namespace {

// Where the last UTF-8 sequence of bytes would end past them: the length of
// bytes up to its lead byte then, otherwise all of them.
std::size_t whole_sequences(std::string_view bytes) {
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes[n - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

}  // namespace

model::model(int rows, int cols, bool alternate_screen) : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, on_termprop, nullptr, nullptr, nullptr, nullptr,
    };
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, alternate_screen ? 1 : 0);
    vterm_screen_set_callbacks(screen_, &callbacks, &modes_);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, on_output, this);
}

model::~model() { vterm_free(vt_); }

int model::on_termprop(VTermProp prop, VTermValue* val, void* user) {
    auto* m = static_cast<modes*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) m->cursor_visible = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) m->cursor_shape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) m->cursor_blink = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) m->alt_screen = val->boolean != 0;
    if (prop == VTERM_PROP_MOUSE) m->mouse = val->number;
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
    unfinished_.append(bytes);
    const std::size_t whole = whole_sequences(unfinished_);
    vterm_input_write(vt_, unfinished_.data(), whole);
    unfinished_.erase(0, whole);
}

VTermScreenCell model::cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    return c;
}

char32_t model::glyph(int row, int col) const {
    const VTermScreenCell c = cell(row, col);
    return c.chars[0] ? c.chars[0] : U' ';
}

std::string model::row_text(int row) const {
    std::string s;
    for (int col = 1; col <= cols_; ++col) append_utf8(s, glyph(row, col));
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
