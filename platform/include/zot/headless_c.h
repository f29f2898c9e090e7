/* The headless console's calls for C (zot/headless.h is the reference):
   keys queued, the screen read back, for tests of C programs. Every name
   begins with zot_headless_.

   C cannot catch what the C++ header's console throws: a key read with
   none queued ends the program (abort), unless the test has asked for a
   key in its place with zot_headless_when_out_of_keys(ZOT_KEY_ESC): the
   program then leaves every step it is in and runs to its end, and
   zot_headless_keys_ran_out() says whether (and how many times) it asked
   for more keys than were queued. */
#ifndef ZOT_HEADLESS_C_H
#define ZOT_HEADLESS_C_H

#ifdef __cplusplus
extern "C" {
#endif

void zot_headless_reset(void);
void zot_headless_press(int key);
void zot_headless_type(const char* s);
/* Cells are rows 1..25 and columns 1..80: an event off the screen is
   not queued, as a console drops it. */
/* A press and release of button (ZOT_MOUSE_LEFT ...) at the cell. */
void zot_headless_click(int row, int col, int button);
/* The most wheel steps one call queues. */
#define ZOT_HEADLESS_MOST_STEPS 10000
/* Steps of the wheel at the cell (positive towards the user, negative
   away); returns how many were queued: 0 for a cell off the screen or a
   count beyond ZOT_HEADLESS_MOST_STEPS either way. */
int zot_headless_wheel(int row, int col, int steps);
int zot_headless_keys_left(void);
/* The cell's character (0..255) and attribute (0..255); -1 for a cell
   off the screen. */
int zot_headless_cell_char(int row, int col);
int zot_headless_cell_attr(int row, int col);
/* The row's 80 characters as UTF-8 into out (size bytes, NUL-ended, cut
   before a character that would not fit); returns the bytes written, or
   -1 for a row off the screen (out then holds "" where size is 1 or
   more). */
int zot_headless_row_text(int row, char* out, int size);
int zot_headless_cursor_row(void);
int zot_headless_cursor_col(void);
void zot_headless_refuse_start(const char* why);
/* Whether the program has the console (1) or has given it back with
   zot_end_console, or not yet started it (0). */
int zot_headless_console_taken(void);
/* What a key read returns once none is queued (0: abort, as after
   zot_headless_reset), and how many reads it has answered so. */
void zot_headless_when_out_of_keys(int key);
int zot_headless_keys_ran_out(void);

#ifdef __cplusplus
}
#endif

#endif
