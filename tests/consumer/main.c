/* A C program of one's own on ZOT's C interface, built with a C compiler
   from outside ZOT's build: a menu and a window on the headless console,
   with the screen checked. */
#include <stdio.h>
#include <string.h>

#include <zot/headless_c.h>
#include <zot/zot_c.h>

/* Prints what went wrong and gives the failing status. */
static int fail(const char* what) {
    char text[400];
    int row;
    printf("capp: %s\n", what);
    for (row = 4; row <= 16; ++row) {
        zot_headless_row_text(row, text, (int)sizeof text);
        printf("%2d|%s|\n", row, text);
    }
    return 1;
}

/* Whether the row shows the UTF-8 text. */
static int row_shows(int row, const char* text) {
    char shown[400];
    zot_headless_row_text(row, shown, (int)sizeof shown);
    return strstr(shown, text) != NULL;
}

int main(void) {
    const int frame = zot_makeattr(ZOT_YELLOW, ZOT_BLUE, 0);
    const char* items[] = {"Tea", "Caf\x82", "Water", ""};
    char name[20];
    zot_headless_reset();
    if (zot_start_console(ZOT_CONSOLE_STDIO) != NULL) return fail("the headless console would not start");

    zot_headless_press(ZOT_KEY_DOWN);
    zot_headless_press(ZOT_KEY_ENTER);
    if (zot_showmenu(frame, zot_makeattr(ZOT_WHITE, ZOT_RED, 0), "[ Drink ]", items) != 1)
        return fail("Down and Enter did not choose the second item");

    if (!zot_newwin(5, 10, 6, 30, frame, ZOT_BORDER_DOUBLE, "[ App ]", ZOT_SH_RIGHT)) return fail("newwin failed");
    zot_from_utf8(name, (int)sizeof name, "Zoë");
    zot_wcenter(3, frame, name);
    if (zot_headless_cell_char(5, 10) != 0xC9 || zot_headless_cell_attr(5, 10) != frame)
        return fail("no top-left corner at 5,10");
    if (!row_shows(5, "[ App ]") || !row_shows(8, "Zoë")) return fail("no title or text in the window");
    if (zot_cw() == NULL || zot_cw()->topr != 5) return fail("zot_cw() is not the window");
    zot_rmwin();
    if (zot_cw() != NULL || zot_headless_cell_char(5, 10) != ' ') return fail("the screen did not come back");

    printf("capp: zot %d.%d from C drew a menu and a window\n", ZOT_VERSION_MAJOR, ZOT_VERSION_MINOR);
    return 0;
}
