// The tutorial pages: one text list per page, shown by msgwin.
//
// Each window is sized and centred from its line count and its widest line in
// bytes, so the wording is held to those numbers: changing a line's length or
// moving a blank line moves the window. A blank line is a single blank,
// because an empty string ends the list. "\xFF\x1F" switches the rest of a
// line to white on blue, "\xFF\x1E" back to yellow on blue; each escape is a
// literal of its own so that no hex escape swallows the text after it.
#include "demo_internal.h"

namespace zotdemo {

// clearscr(): the frame every screen of the tour lives in.
const char* const csmsg[] = {
    "The main screen you saw at the start took no more than",
    "one simple call to the clearscr() function, which reads:",
    " ",
    "  " "\xFF\x1F" "clearscr(int NormColor,int BrightColor,char *Title);",
    " ",
    "It sets up the whole screen: the frame, the title bar,",
    "the work area and the space below for help-type text.",
    "That space belongs to helpline(), coming up shortly.",
    "",
};

// helpline(): the page before the help line shows off.
const char* const hlmsg[] = {
    "A call to " "\xFF\x1F" "helpline() " "\xFF\x1E" "clears the bottom portion of",
    "the screen and shows help or message text there.  This demo",
    "uses it a lot, as you may have noticed down below.",
    " ",
    "The helpline() call looks like this:",
    " ",
    "  " "\xFF\x1F" "helpline(int Color, char *HelpText);",
    " ",
    "helpline() returns no value, so nothing at all can go wrong.",
    "The text is centred for you, colour escapes and all.  Press",
    "any key now to see helpline() in action.",
    "",
};

// display(), first page: the three low-level routines.
const char* const dsmsg[] = {
    "Three work-horse functions in the ZOT file do the drawing:",
    "almost all the other functions are built on them.  They",
    "store straight into the screen's memory, a cell at a time, and",
    "are written for the fastest possible execution.",
    " ",
    "The first and most used of these low-level functions is",
    "\xFF\x1F" "display()" "\xFF\x1E" ", which prints any string anywhere on the screen.",
    "It is very fast, and it lets you code colour changes right",
    "into the strings themselves: one string, any " "\xFF\x1F" "color " "\xFF\x1E" "you wish",
    "and as many changes as you like along the way.",
    "",
};

// display(), second page: the call and its colour escapes.
const char* const dsmsg2[] = {
    "The display() call looks like this:",
    " ",
    "  " "\xFF\x1F" "display(int Row, int Column, int Color, char * String);",
    " ",
    "The " "\xFF\x1F" "Color" "\xFF\x1E" " parameter is an integer from 0 to 255 and behaves a",
    "little differently on colour, black-and-white and true monochrome",
    "systems.  On colour the low four bits are the foreground, the next",
    "three the background, and the top bit makes the character blink.",
    " ",
    "A multi-coloured string carries two embedded bytes for each change",
    "of colour: first the character 255, and then a byte that is read",
    "as a colour number, just like the Color parameter.  Neither byte",
    "takes a cell on the screen.",
    " ",
    "The colour capabilities of display() are used throughout this",
    "demonstration program, this very page included.",
    "",
};

// fill(): the page before the 750 random blocks.
const char* const flmsg[] = {
    "The second low-level routine is " "\xFF\x1F" "fill()" "\xFF\x1E" ", whose only job is to fill a",
    "row-by-column block of the screen with a given character and colour.",
    "Its call looks like this:",
    " ",
    "  " "\xFF\x1F" "fill(int Row,int Col, int Rows, int Cols, int Color, int Chr);",
    " ",
    "As an example, clearing the screen can be imitated with a call like:",
    " ",
    "  fill(1,1,25,80,7,' ');",
    " ",
    "and so forth.  Press any key to see a brief demonstration of what",
    "fill() can do.",
    "",
};

// attribute(): the page before the plain text is recoloured.
const char* const atmsg[] = {
    "The last of the three low-level routines is " "\xFF\x1F" "attribute()" "\xFF\x1E" ", which",
    "only colours a row-by-column block of the screen.",
    " ",
    "The characters stay as they were.  attribute() draws all the",
    "shadows of this library, and it has many other uses: highlights,",
    "warnings, a splash of colour over plain text.  Its call form:",
    " ",
    "  " "\xFF\x1F" "attribute(int Row,int Col, int Rows, int Cols, int Color);",
    " ",
    "Press any key now for an attribute() demo:",
    "",
};

// newwin(): the call, its borders, shadows and result.
const char* const wnmsg1[] = {
    "newwin() and rmwin() are the most exciting pair of the collection:",
    "together they give you pop-up windows that come off the screen again",
    "and leave it as it was.  The newwin() call looks like this:",
    " ",
    "   " "\xFF\x1F" "int Result = newwin(int Row,int Col,int Rows,int Cols,",
    "\xFF\x1F" "                       int Color,int Border,char *Title,",
    "\xFF\x1F" "                       int shadow);",
    " ",
    "newwin() takes many parameters because it does a lot.  The Border",
    "is 1 for single lines, 2 for double lines or 3 for double lines top",
    "and bottom only; the shadow is one of SH_LEFT, SH_RIGHT or SH_NONE.",
    " ",
    "newwin() takes memory from the heap to keep a copy of the screen under",
    "the new window.  The Result is 0 when there was not enough memory",
    "and 1 when the window is up, and a program should always test it",
    "before it writes into the window.",
    "",
};

// rmwin(): closing a window gives its memory back.
const char* const wnmsg2[] = {
    "\xFF\x1F" "rmwin()" "\xFF\x1E" " just \"pops\" windows off the stack of dynamically allocated",
    "windows.  It takes no parameters: it removes the latest window, puts",
    "back the screen that was under it and gives its memory back to the",
    "heap.  That way the two functions can be used all day long without",
    "running out of memory in most cases, as long as every newwin() is",
    "matched by an rmwin() sooner or later.",
    " ",
    "Now press any key to see a demonstration of these two functions: ",
    "",
};

// The closing message.
const char* const dnmsg[] = {
    "Okay, we're all done for now.  Press any key: ",
    "",
};

}  // namespace zotdemo
