// The tour's pieces, shared between its source files: the module state, the
// page texts, the six demonstrations and the start-up and closing steps.
#pragma once

#include <cstddef>

namespace zotdemo {

// ---- Colours of the tour ----

inline constexpr int grey_on_black = 7;
inline constexpr int yellow_on_black = 14;
inline constexpr int white_on_black = 15;
inline constexpr int yellow_on_blue = 30;
inline constexpr int white_on_blue = 31;
inline constexpr int yellow_on_red = 78;
inline constexpr int white_on_red = 79;
inline constexpr int black_on_grey = 112;
inline constexpr int blue_on_grey = 113;
inline constexpr int blinking_white_on_blue = 159;
inline constexpr int blinking_yellow_on_red = 206;

// The answer by which the user leaves a step; every step passes it upward.
inline constexpr int esc = 27;

// Help line texts written by more than one step.
inline constexpr const char* help_move_on = "Press any key to move through these screens or ESC to exit";
inline constexpr const char* help_to_menu = "Press any key to return to the menu";

// ---- Module state (zotdemo.cpp), all zero and empty at the start of a run ----

inline constexpr std::size_t name_size = 31;  // 30 characters and the NUL
inline constexpr std::size_t temp_size = 80;
inline constexpr std::size_t num_size = 8;

extern char name[name_size];  // the user's name, "Friend" when left empty
extern char temp[temp_size];  // the greeting, later the pile window titles
extern char num[num_size];    // a window number as text
extern int k;                 // loop counter and window number
extern int a;                 // attribute
extern int b;                 // glyph or border style
extern int c;                 // column
extern int r;                 // row, or a key
extern int cs;                // width in columns
extern int rs;                // height in rows, or whether a window opened

// Sets all of the module state to zero and empty, as a fresh program has it.
void reset_state();

// ---- Page texts (pages.cpp), ""-ended text lists ----

extern const char* const csmsg[];
extern const char* const hlmsg[];
extern const char* const dsmsg[];
extern const char* const dsmsg2[];
extern const char* const flmsg[];
extern const char* const atmsg[];
extern const char* const wnmsg1[];
extern const char* const wnmsg2[];
extern const char* const dnmsg[];

// ---- Start-up and closing (zotdemo.cpp) ----

int startup();
int checkdone(int r);
int cleanup(int s);

// ---- Tutorial pages (tutorials.cpp); each returns the key that ended it ----

int csdemo();
int hldemo();
int dsdemo();

// ---- Live demonstrations (live.cpp); each returns the key that ended it ----

int fldemo();
int atdemo();
int wndemo();

}  // namespace zotdemo
