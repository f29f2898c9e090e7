// form: three fields in a window, Tab between them, and a message window
// with what was entered.
//
// The line editor edits one field and returns the key that ended it; the
// form decides what that key means: Tab and Down go to the next field,
// Shift-Tab and Up back, Enter accepts, ESC leaves. Each field takes the
// characters its input type allows: the name every letter of the screen's
// character set (GL_TEXT: José, Zoë), the code capitals and digits, the age
// digits.
#include <cstdio>

#include <zot/zot.h>

namespace {

using namespace zot;

constexpr int window_attr = makeattr(WHITE, BLUE);
constexpr int edit_attr = makeattr(YELLOW, RED);   // the field being edited
constexpr int field_attr = makeattr(BLACK, CYAN);  // the others

// One field: where it stands, how long it is, which keys it takes.
struct field {
    const char* label;
    int row;
    int col;
    int len;
    int type;  // GL_TEXT, GL_DIGITS or GL_UPPER
    char text[32];
};
constexpr int field_count = 3;

// The window with its labels, and every field shown empty.
void draw_form(const field* fields) {
    newwin(7, 18, 10, 44, window_attr, BORDER_SINGLE, "[ Your details ]", SH_RIGHT);
    for (int i = 0; i < field_count; ++i) {
        const field& f = fields[i];
        display(f.row, f.col - 7, window_attr, f.label);
        fill(f.row, f.col, 1, f.len, field_attr, ' ');
    }
    wcenter(8, window_attr, "Tab: next  Enter: done  ESC: quit");
}

// Edits the fields until Enter (returns 1) or ESC (returns 0).
int edit_fields(field* fields) {
    int at = 0;
    for (;;) {
        field& f = fields[at];
        const int key = getline(f.row, f.col, f.len, edit_attr, field_attr, f.text, f.type);
        if (key == KEY_ENTER) return 1;
        if (key == KEY_ESC) return 0;
        if (key == KEY_TAB || key == KEY_DOWN) at = (at + 1) % field_count;
        if (key == KEY_SHIFT_TAB || key == KEY_UP) at = (at + field_count - 1) % field_count;
    }
}

// A message window with the three answers; any key closes it.
void show_answers(const field* fields) {
    char name[48];
    char code[48];
    char age[48];
    std::snprintf(name, sizeof name, "Name: %s", fields[0].text);
    std::snprintf(code, sizeof code, "Code: %s", fields[1].text);
    std::snprintf(age, sizeof age, "Age:  %s", fields[2].text);
    const char* lines[] = {"Thank you.", " ", name, code, age, ""};
    msgwin(makeattr(BLACK, LIGHT_GREY), lines, "[ Entered ]", SH_LEFT);
}

}  // namespace

int main() {
    // getline edits in place: each text needs room for len characters and its end.
    field fields[field_count] = {
        {"Name:", 9, 30, 24, GL_TEXT, ""},
        {"Code:", 11, 30, 6, GL_UPPER, ""},
        {"Age:", 13, 30, 3, GL_DIGITS, ""},
    };
    draw_form(fields);
    const int accepted = edit_fields(fields);
    if (accepted) show_answers(fields);
    rmwin();
    return accepted ? 0 : 1;
}
