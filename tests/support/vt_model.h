// The one terminal model that tests, benchmarks and the emulator runs read a
// program's output through: libvterm, fed whole UTF-8 sequences.
//
// Rows and columns are 1-based, row first, as on the PC screen.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// What the terminal has been told through mode changes.
struct modes {
    bool cursor_visible = true;
    bool alt_screen = false;
    int mouse = 0;  // VTERM_PROP_MOUSE: 0 none, else click, drag or move
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;  // VTERM_PROP_CURSORSHAPE
    bool cursor_blink = true;
};

// Where the terminal's answers to the program's queries (a cursor position
// report, say) go, one answer a call.
using answer_sink = void (*)(const char* bytes, std::size_t n, void* user);

class model {
public:
    // A terminal of rows x cols that decodes UTF-8, with an alternate screen
    // or without one (xterm with titeInhibit, GNU screen without altscreen).
    model(int rows, int cols, bool alternate_screen = true);
    ~model();
    model(const model&) = delete;
    model& operator=(const model&) = delete;

    // Answers go to sink from now on; without one they are dropped.
    void answers_to(answer_sink sink, void* user);
    // From now on the terminal draws East Asian Ambiguous characters
    // (east_asian_ambiguous.h) two columns wide, as xterm -cjk_width and
    // mlterm --ac=2 do, and also those of also_wide: libvterm draws a wide
    // character of its own in their place, which glyph() names as the one
    // sent. (Not modelled: the DEC line-drawing set's lines, also wide in
    // those terminals.)
    void draw_ambiguous_wide(std::vector<char32_t> also_wide = {});
    // Takes bytes as a program's output. libvterm 0.1.4 shows U+FFFD for a
    // UTF-8 sequence split across two writes when text came just before it,
    // as a read from a terminal may split one; so the start of a sequence
    // whose rest has not come is held until it does.
    void feed(std::string_view bytes);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    VTermScreenCell cell(int row, int col) const;
    // The character shown as a code point (U+0020 for a cell never written;
    // U+FFFFFFFF for the right half of a wide one).
    char32_t glyph(int row, int col) const;
    // The row's characters as UTF-8 (cols() of them, trailing blanks kept).
    std::string row_text(int row) const;
    int cursor_row() const;
    int cursor_col() const;
    const modes& now() const { return modes_; }

    void resize(int rows, int cols);
    // A mouse button (1 left, 2 middle, 3 right; 4 and 5 the wheel) at the
    // cell, reported to the program where it has asked for reports.
    void mouse_button(int row, int col, int button, bool pressed);
    // libvterm itself, for what this does not wrap.
    VTerm* raw() const { return vt_; }

private:
    static int on_termprop(VTermProp prop, VTermValue* val, void* user);
    static void on_output(const char* s, std::size_t len, void* user);

    int rows_;
    int cols_;
    VTerm* vt_;
    VTermScreen* screen_;
    modes modes_;
    // Where the bytes fed stand: text, or inside a sequence (its text is
    // no character drawn).
    enum class in : unsigned char { text, esc, esc_more, csi, string, string_esc };
    std::string widen(std::string_view whole);
    char32_t stand_in_for(char32_t cp);

    std::string unfinished_;
    bool ambiguous_wide_ = false;
    std::vector<char32_t> also_wide_;
    in at_ = in::text;
    std::map<char32_t, char32_t> drawn_as_;  // a character sent and the wide one drawn for it
    std::map<char32_t, char32_t> sent_;      // and back
    answer_sink sink_ = nullptr;
    void* sink_user_ = nullptr;
};

// Whether Unicode puts cp in class A (east_asian_ambiguous.h).
bool east_asian_ambiguous_char(char32_t cp);

// Appends a code point as UTF-8.
void append_utf8(std::string& s, char32_t cp);

}  // namespace vt
