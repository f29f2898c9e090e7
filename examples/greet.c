/* greet: a C program on ZOT's C interface (zot/zot_c.h). Asks your name in
   a window, greets you in a message window, then gives the terminal back
   (zot_end_console) and prints the greeting on standard output.

     greet [GREETING]

   GREETING is "Hello" unless given (UTF-8, as a command line holds it; the
   screen shows it in code page 437). Status 0 after the greeting, 1 for ESC
   at the name, 2 when there is no terminal to draw on. */
#include <stdio.h>

#include <zot/zot_c.h>

/* The greeting in screen text, and as printed. */
static char line[80];
static char printed[4 * sizeof line];

int main(int argc, char** argv) {
    const int frame = zot_makeattr(ZOT_WHITE, ZOT_BLUE, 0);
    const int editing = zot_makeattr(ZOT_YELLOW, ZOT_RED, 0);
    const int field = zot_makeattr(ZOT_BLACK, ZOT_CYAN, 0);
    char greeting[40];
    char name[25] = "";
    const char* why;

    why = zot_start_console(ZOT_CONSOLE_STDIO);
    if (why) {
        fprintf(stderr, "%s\n", why);
        return 2;
    }
    zot_from_utf8(greeting, sizeof greeting, argc > 1 ? argv[1] : "Hello");
    /* A click places the cursor in the name and closes the greeting. */
    zot_mouseon();

    zot_newwin(9, 20, 5, 42, frame, ZOT_BORDER_SINGLE, "[ Your name ]", ZOT_SH_RIGHT);
    zot_wcenter(3, frame, "Enter: done  ESC: quit");
    if (zot_getline(11, 28, 24, editing, field, name, ZOT_GL_TEXT) == ZOT_KEY_ESC) {
        zot_rmwin();
        return 1;
    }

    /* Bounded: a long greeting and a long name are cut to the line. */
    line[0] = '\0';
    zot_mcatn(line, sizeof line, greeting, ", ", name, "!", "");
    {
        const char* lines[] = {line, ""};
        zot_msgwin(zot_makeattr(ZOT_BLACK, ZOT_LIGHT_GREY, 0), lines, "[ Greetings ]", ZOT_SH_LEFT);
    }
    zot_rmwin();

    /* The terminal back as it was, the screens gone: what is printed now
       stays on the user's screen. */
    zot_end_console();
    zot_to_utf8(printed, sizeof printed, line);
    printf("%s\n", printed);
    return 0;
}
