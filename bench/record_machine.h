// The machine the recorded runs happen on: the real terminal console
// (zot_terminal), attached with terminal::attach to a pseudo-terminal whose
// other end is libvterm, on an emulated clock, with keys from a script.
//
// This program's own definitions of the clock calls (clock_gettime,
// clock_nanosleep, nanosleep, time), of poll and of write stand in for the C
// library's, for the console linked into it:
//   - time passes only when the console sleeps (stores at their line time,
//     delays at their length) and when the user presses a key (a fixed
//     pause), so a run gives the same frames on every machine;
//   - the console's wait for input is where the script's next key is typed
//     (kbhit's polls can be told to find none a given number of times);
//   - every write to the terminal is kept as it arrives at the
//     pseudo-terminal's far end, with the screen array and cursor it
//     shows: one frame per update the console sends (each write after the
//     start-up probe, but the way out), all taken at once, as by a terminal
//     that always keeps up. Presents that send nothing make no frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "frames.h"

namespace bench::rec {

// Queues a key code as getkey returns it (256 and up: an extended key).
void press(int key);
// Queues a key that kbhit() finds only after polls more "no key" answers.
void press_later(int polls, int key);
// Queues each byte of s.
void type(const char* s);
int keys_left();

// Opens the pseudo-terminal (80x25, TERM=xterm-256color, no COLORTERM) and
// attaches the console to it, before any console call. False on failure.
bool start();

// What the console sent: every frame, the stream, and the stream's length
// after each frame; setup is what went before the first frame, other what
// went outside frames after it (leaving).
struct recording {
    std::vector<frame> frames;
    std::string stream;
    std::vector<std::size_t> ends;
    std::size_t setup = 0;
    std::size_t other = 0;
    std::size_t written = 0;  // what the console wrote, where the stream is what arrived
};
const recording& recorded();

}  // namespace bench::rec
