// The recording console: the console half of platform/console.h and
// platform/video.h for a program that is only watched, never shown.
//
// It presents at the same moments as the terminal console (platform/src/
// terminal.cpp; keep the two in step): the first console call, every 262
// stores while drawing, every getch, delay and sleep, kbhit when a frame's
// time has passed since the last picture, and exit. Instead of writing to a
// terminal it keeps a copy of the screen array and cursor. Keys come from a
// script and time is emulated (stores, delays, a fixed pause per key), never
// waited for, so a run gives the same frames on every machine.
#pragma once

#include <vector>

#include "frames.h"

namespace bench::rec {

// Queues a key code as getkey returns it (256 and up: an extended key).
void press(int key);
// Queues a key that kbhit() reports only after polls more "no key" answers.
void press_later(int polls, int key);
// Queues each byte of s.
void type(const char* s);
int keys_left();

// Whether the stores of the program take frames every emulated retrace (on
// by default); off lets a scene build its own frames with snapshot().
void retrace_frames(bool on);
// For scenes: count the console as already open, so no opening frame is taken.
void skip_open_frame();
// Takes a frame of the screen array and cursor as they stand.
void snapshot(frame_kind kind);

const std::vector<frame>& frames();
void clear_frames();

// getch with no key left in the script, or kbhit polled a million times in a
// row with none: the script does not fit the program.
struct out_of_keys {};
// exit() ends the recorded program by throwing this.
struct exit_called {
    int status;
};

}  // namespace bench::rec
