// Key reading, the mouse and the line editor.
#include "zot/console.h"
#include "wide.h"
#include "zot/zot.h"

namespace zot {

namespace {

// The mouse code of the event the console has just handed over.
int mouse_code() {
    switch (zot::pc::mouse_kind()) {
        case zot::pc::mouse_press: return KEY_MOUSE_PRESS;
        case zot::pc::mouse_release: return KEY_MOUSE_RELEASE;
        case zot::pc::mouse_wheel_up: return KEY_WHEEL_UP;
        default: return KEY_WHEEL_DOWN;
    }
}

// The console hands an extended key over as 0 and then its scan code, and a
// mouse event as 0 and then mouse_scan, which no scan code is; fold the two
// into one code above 255 so that callers compare a single int.
int whole_key(int first) {
    if (first != 0) return first;
    const int scan = zot::pc::getch();
    return scan == zot::pc::mouse_scan ? mouse_code() : 256 + scan;
}

}  // namespace

int getkey() { return whole_key(zot::pc::getch()); }

// The second half, where there is one, is there already: getch takes it at once.
int getkey_within(unsigned milliseconds) {
    const int first = zot::pc::getch_within(milliseconds);
    return first < 0 ? 0 : whole_key(first);
}

void mouseon() { zot::pc::set_mouse(1); }
void mouseoff() { zot::pc::set_mouse(0); }
int mouserow() { return zot::pc::mouse_row(); }
int mousecol() { return zot::pc::mouse_col(); }
int mousebutton() { return zot::pc::mouse_button(); }

int anykey() {
    int k = getkey();
    while (!isanykey(k)) k = getkey();
    return k;
}

namespace {

// The longest field and the longest undo text: one screen row.
constexpr int max_field = 80;

// Where the mode label shows: row 25, columns 70 to 74.
constexpr int label_row = 25;
constexpr int label_left = 70;
constexpr int label_right = 74;
constexpr int label_cells = label_right - label_left + 1;

constexpr char overwrite_label[] = " Ovr ";
constexpr char insert_label[] = " Ins ";

// The mode carries over from one edit to the next, as users expect of a
// program's fields; the undo copy serves only the edit in progress.
int insmode = 0;
char mode[sizeof overwrite_label] = " Ovr ";
char temp[max_field + 1];

// A console reset between tests gives the whole heap back at once, and the
// editor takes it as the start of a fresh program: overwrite mode, no undo
// text, so that no test depends on the one before it.
unsigned long edit_generation = zot::pc::heap_generation();
void start_fresh_after_reset() {
    const unsigned long now = zot::pc::heap_generation();
    if (now == edit_generation) return;
    edit_generation = now;
    insmode = 0;
    zot::pc::strcpy(mode, overwrite_label);
    temp[0] = '\0';
}

// A field can be no longer than the blank line that clears it.
int field_length(int l) {
    if (l < 0) return 0;
    return l > max_field ? max_field : l;
}

// Copies at most max characters of src and the NUL, so an overlong text
// cannot run past the destination.
void copy_bounded(char* dst, const char* src, int max) {
    int i = 0;
    for (; i < max && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
}

int length(const char* s) { return static_cast<int>(zot::pc::strlen(s)); }

// Sets up the buffer rule (NUL from the end of the text through s[l]), drops
// trailing spaces and cuts the text to the field.
void prepare_text(char* s, int l) {
    const int sl = length(s);
    if (sl < l) zot::pc::memset(s + sl + 1, 0, static_cast<unsigned>(l - sl));
    for (int i = sl - 1; i >= 0 && s[i] == ' '; --i) s[i] = '\0';
    if (length(s) > l) s[l] = '\0';
}

// The text is drawn as a colour-coded string, where an escape last has no
// attribute and ends the string. So where an edit or the cut at entry has
// left an escape last, that escape goes too: the text handed back is the
// text shown, and typing on never turns the escape into one for the next
// character. Returns the cursor, kept on or behind the text.
int drop_last_escape(char* s, int p) {
    int i = 0;
    while (s[i] != '\0' && !(s[i] == color_escape && s[i + 1] == '\0')) i += s[i] == color_escape ? 2 : 1;
    s[i] = '\0';
    return p > i ? i : p;
}

// Removes the character at p; the rest and its NUL move one place left.
void delete_at(char* s, int p) {
    for (; s[p] != '\0'; ++p) s[p] = s[p + 1];
}

// Erase (Ctrl-E): the field and the text become empty.
void erase(char* s, int l, int r, int c, int ec, const char* blank) {
    display(r, c, ec, blank);
    zot::pc::memset(s, 0, static_cast<unsigned>(l));
}

// Restore (Ctrl-R): the text as it was passed in, trailing spaces and all.
void restore(char* s, int l, int r, int c, int ec, const char* blank) {
    display(r, c, ec, blank);
    zot::pc::memset(s, 0, static_cast<unsigned>(l) + 1);
    zot::pc::strcpy(s, temp);
}

void toggle_mode() {
    insmode = !insmode;
    zot::pc::strcpy(mode, insmode ? insert_label : overwrite_label);
}

// Whether the input type lets a typed code in: GL_TEXT every printable code
// page 437 character (never the colour escape, which would swallow the
// character after it), the others space through 'z' after their filter.
bool enters(int ch, int t) {
    if (t == GL_TEXT) return (ch >= ' ' && ch <= '~') || (ch >= 128 && ch <= 254);
    if (t == GL_DIGITS && (ch < '0' || ch > '9')) return false;
    return ch >= ' ' && ch <= 'z';
}

// A character the input type takes goes in at the cursor, only inside the
// field. Returns the cursor after the key.
int type_char(char* s, int l, int p, int sl, int ch, int t) {
    if (t == GL_UPPER) ch = zot::pc::toupper(ch);
    if (!enters(ch, t) || p >= l) return p;
    if (insmode && p < sl)
        for (int i = sl; i > p; --i) s[i] = s[i - 1];
    s[p] = static_cast<char>(ch);
    ++p;
    if (p > sl) s[p] = '\0';
    s[l] = '\0';  // insert on a full field drops the last character
    return p;
}

// Where a mouse code puts the cursor from p: a press of the left button on
// a cell of the field puts it there, or behind the text where that is
// shorter; anything else leaves it.
int clicked(int k, int r, int c, int l, int p, int sl) {
    if (k != KEY_MOUSE_PRESS || mousebutton() != MOUSE_LEFT || mouserow() != r) return p;
    // Wide: a field can start at any int column.
    const long long cell = static_cast<long long>(mousecol()) - c;
    if (cell < 0 || cell >= l) return p;
    return cell < sl ? static_cast<int>(cell) : sl;
}

// Draws the label, the text and the cell a deletion may just have freed, and
// puts the cursor on the field.
void draw_pass(int r, int c, int l, int p, int ec, const char* s) {
    display(label_row, label_left, ec, mode);
    display(r, c, ec, s);
    const int sl = length(s);
    // Wide: a field can start at any int column.
    if (sl < l) wide::display(r, wide::coord{c} + sl, ec, " ");
    wide::gotoxy(wide::coord{c} + p, r);
}

}  // namespace

// Edits until Enter, ESC, Tab or an extended key it has no use for, so that a
// caller can accept, abandon or move between fields; s holds the edits
// whichever key ended it.
int getline(int r, int c, int l, int ec, int xc, char* s, int t) {
    start_fresh_after_reset();
    l = field_length(l);
    int p = 0;
    int done = 0;
    char blank[max_field + 1];
    zot::pc::memset(blank, ' ', static_cast<unsigned>(l));
    blank[l] = '\0';
    copy_bounded(temp, s, max_field);
    unsigned char insbuffer[2 * label_cells];
    zot::pc::gettext(label_left, label_row, label_right, label_row, insbuffer);
    zot::pc::textattr(ec);
    display(r, c, ec, blank);
    zot::pc::gotoxy(c, r);
    prepare_text(s, l);

    int ch = 0;
    while (!done) {
        p = drop_last_escape(s, p);
        draw_pass(r, c, l, p, ec, s);
        const int sl = length(s);
        ch = getkey();
        switch (ch) {
        case KEY_CTRL_E: erase(s, l, r, c, ec, blank); p = 0; break;
        case KEY_BACKSPACE: if (p > 0) delete_at(s, --p); break;
        case KEY_CTRL_R: restore(s, l, r, c, ec, blank); p = 0; break;
        case KEY_HOME: p = 0; break;
        case KEY_LEFT: if (p > 0) --p; break;
        case KEY_RIGHT: if (p < sl) ++p; break;
        case KEY_END: p = sl; break;
        case KEY_INS: toggle_mode(); break;
        case KEY_DEL: delete_at(s, p); break;
        case KEY_TAB:
        case KEY_ENTER:
        case KEY_ESC: done = 1; break;
        default:
            if (ismouse(ch)) p = clicked(ch, r, c, l, p, sl);  // never ends editing
            else if (ch >= 256) done = 1;  // an extended key this editor has no use for
            else p = type_char(s, l, p, sl, ch, t);
        }
    }

    display(r, c, xc, blank);
    display(r, c, xc, s);
    zot::pc::puttext(label_left, label_row, label_right, label_row, insbuffer);
    return ch;
}

}  // namespace zot
