// The tour's entry: the title screen with the name prompt and greeting, the
// main menu loop, the closing, and the module state the demonstrations share.
#include "zotdemo.h"

#include "demo_internal.h"
#include "zot/console.h"
#include "zot/zot.h"

namespace zotdemo {

char name[name_size];
char temp[temp_size];
char num[num_size];
int k;
int a;
int b;
int c;
int r;
int cs;
int rs;

namespace {

// The main menu; an item's index is what showmenu returns for it.
enum menu_item {
    run_all = 0,
    item_clearscr,
    item_helpline,
    item_display,
    item_fill,
    item_attribute,
    item_windows,
    item_showmenu,
};

const char* const m[] = {
    "Run through all the demos",
    "Clearscr() Demo",
    "Helpline() Demo",
    "Display() Demo",
    "Fill() Demo",
    "Attribute() Demo",
    "Newwin()/Rmwin() Demo",
    "Showmenu() Demo",
    "",
};

// The prompt window, and where its field lies inside it.
constexpr int prompt_row = 7;
constexpr int prompt_col = 24;
constexpr int field_down = 1;
constexpr int field_right = 2;
constexpr int field_len = static_cast<int>(name_size) - 1;

// Opens the prompt window and returns the field's row and column. The field
// is placed from the window record, as a caller of newwin should; when there
// was no heap for the window there is no record to read, and the field goes
// where the window would have put it, straight onto the title screen.
int open_prompt(int* row, int* col) {
    const int opened = zot::newwin(prompt_row, prompt_col, 3, 34, yellow_on_red, zot::BORDER_SINGLE,
                                   "Please enter your name here", zot::SH_RIGHT);
    *row = (opened ? zot::cw->topr : prompt_row) + field_down;
    *col = (opened ? zot::cw->topc : prompt_col) + field_right;
    return opened;
}

// Shows the greeting in temp for two seconds. The pause is kept even when
// there was no heap for its window, so ESC at the prompt always takes effect
// at the same moment; only a window of our own is written into and closed.
void greet() {
    const int l = static_cast<int>(zot::pc::strlen(temp));
    const int opened = zot::newwin(6, 38 - l / 2, 5, l + 4, yellow_on_red, zot::BORDER_DOUBLE, "", zot::SH_RIGHT);
    if (opened) zot::wcenter(2, white_on_red, temp);
    zot::pc::sleep(2);
    if (opened) zot::rmwin();
}

// "Run through all the demos": each in turn, the first ESC skipping the rest.
// Nothing is closed in between; a window one leaves open stays under the next.
void run_through_all() {
    if (csdemo() == esc) return;
    if (hldemo() == esc) return;
    if (dsdemo() == esc) return;
    if (fldemo() == esc) return;
    if (atdemo() == esc) return;
    wndemo();
}

// Runs what the chosen item stands for; the demonstration's key is not needed
// here, since the menu comes back whatever it was.
void run_item(int item) {
    switch (item) {
        case run_all: run_through_all(); break;
        case item_clearscr: csdemo(); break;
        case item_helpline: hldemo(); break;
        case item_display: dsdemo(); break;
        case item_fill: fldemo(); break;
        case item_attribute: atdemo(); break;
        case item_windows: wndemo(); break;
        default: break;  // "Showmenu() Demo": the menu itself is the demonstration
    }
}

}  // namespace

// A run in the same process as an earlier one must not see its name or texts.
void reset_state() {
    zot::pc::memset(name, 0, sizeof name);
    zot::pc::memset(temp, 0, sizeof temp);
    zot::pc::memset(num, 0, sizeof num);
    k = a = b = c = r = cs = rs = 0;
}

// Title screen, name prompt and greeting. Whatever key ended the name field,
// the greeting shows first; the caller decides what that key means.
int startup() {
    zot::pc::clrscr();
    // The seed is the calendar time; srand keeps its low 16 bits.
    zot::pc::srand(static_cast<unsigned>(zot::pc::time(nullptr)));
    zot::clearscr(yellow_on_blue, white_on_blue, "ZOT Screen Stuff Demo");
    zot::fill(4, 2, 19, 78, yellow_on_blue, '\xB0');  // light shade over the work area
    zot::helpline(yellow_on_blue, "Enter your name now.  Press ESC to exit.");
    int row = 0;
    int col = 0;
    const int prompt = open_prompt(&row, &col);
    const int key = zot::getline(row, col, field_len, black_on_grey, yellow_on_red, name, zot::GL_ANY);
    if (name[0] == '\0') zot::pc::strcpy(name, "Friend");
    zot::mcat(temp, "Thanks, ", name, "!", "");
    if (prompt) zot::rmwin();
    greet();
    zot::helpline(white_on_blue, help_move_on);
    return key;
}

// ESC at the name prompt ends the program there, without a closing message.
int checkdone(int r) {
    if (r != esc) return 0;
    cleanup(0);
    zot::pc::exit(1);
}

// The way out: the closing message when asked for, then a screen of grey
// blanks so that the user's terminal is not left in the tour's colours.
int cleanup(int s) {
    if (s) {
        zot::helpline(white_on_blue, "");
        zot::msgwin(yellow_on_red, dnmsg, "", zot::SH_LEFT);
    }
    zot::fill(1, 1, 25, 80, grey_on_black, ' ');
    return 0;
}

}  // namespace zotdemo

// The program: start-up, the menu until ESC, the closing. Every menu comes up
// over an empty window stack, whatever the last demonstration left open. The
// mouse is on throughout, so that a click chooses wherever a key is asked
// for a choice.
int zotdemo_main() {
    using namespace zotdemo;
    reset_state();
    zot::mouseon();
    checkdone(startup());
    for (;;) {
        zot::killwins();
        zot::helpline(yellow_on_blue, "Select a demo to view or press ESC to Quit.");
        const int item = zot::showmenu(yellow_on_blue, blue_on_grey, "[ Choose Your Poison ]", m);
        if (item == -1) break;
        run_item(item);
    }
    cleanup(1);
    return 0;
}
