// The terminal console (zot_terminal): the screen array shown on a real
// terminal, keys read from it, the colour display's pace kept.
//
// A program linked with it needs nothing else: the first console call (the
// first store into the screen, time(), getch(), ...) takes over standard input
// and output, and every way out (return from main, exit(), Ctrl-C, SIGTERM,
// SIGHUP, SIGQUIT, a crash) puts the terminal back as it was. When standard
// input or output is not a terminal, or TERM names one that cannot place the
// cursor, that first call prints one line on stderr and ends the program
// with status 2, having written nothing else. A program that calls
// zot::pc::start_console first gets that line back instead; with
// CONSOLE_TTY the console opens /dev/tty and uses it for both directions.
//
// Colours: 24-bit when COLORTERM is truecolor or 24bit (not on the Linux
// console, nor inside GNU screen, nor inside tmux unless tmux says its
// terminal takes them), else the 16 ANSI colours by number (in ZOT's
// sources, platform/terminal/pure/termopts.h). Keys (keydecode.h and
// typeahead.h beside it): a lone ESC counts as the ESC key once 20 ms have
// passed without a further byte (up to 100 ms on a link seen to spread the
// bytes of a key apart), and at most 128 keys wait to be read. Mouse: the
// terminal's reports (console.h's set_mouse) of presses, releases and the
// wheel, in the SGR form where it has it, queued with the keys; switched off
// on every way out.
#pragma once

namespace zot::terminal {

// Uses in_fd and out_fd instead of standard input and output. Only before the
// console has started; false (and nothing changes) when either is not a
// terminal or the console is already running.
bool attach(int in_fd, int out_fd);

}  // namespace zot::terminal
