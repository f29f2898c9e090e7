// What the environment says about the terminal, and the choices that follow:
// whether it is a terminal the console can draw on at all, which multiplexer
// stands between the program and the terminal, whether it is the Linux
// console, what tmux says, whether to ask the terminal to grow, and how the
// too-small notice is laid out. The renderer's options, colours among them,
// are decided from these facts in termopts.h.
//
// Pure: callers pass the variables' values (null: not set) and what tmux
// answered; nothing here reads the environment or touches a descriptor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zot::pc::termenv {

// Whether the variable's value s (null: not set) begins with prefix: TERM
// names come in families (linux, linux-16color, ...).
bool starts_with(const char* s, std::string_view prefix);

// TERM linux*: the Linux console, which has no alternate screen, no REP and
// 16 colours, and shows bright foregrounds as bold.
bool linux_console(const char* term);

// An empty or missing TERM, "dumb" (and the "dumb-..." variants an editor's
// shell buffer uses) and terminfo's "unknown": nothing that places the
// cursor, so the picture would come out as a stream of escape sequences.
bool cannot_address(const char* term);

// The one line (no newline) that says why the program does not run on a
// terminal cannot_address() refuses, naming the program.
std::string refusal(std::string_view program, const char* term);

// The one line (no newline) that says the program has no terminal to draw
// on: standard input and output are not one, or (own) the program's own
// terminal, /dev/tty, is not there.
std::string no_terminal(std::string_view program, bool own);

// The program's name for those lines, where the C library keeps one.
const char* program_name();

// What stands between the program and the terminal.
enum class multiplexer { none, screen, tmux };

// tmux sets TMUX in every pane; GNU screen sets STY in every window and TERM
// screen*, which is also tmux's default TERM. So: TERM screen* is screen
// unless TMUX is set, and then still screen when STY is set too (screen run
// inside tmux, TMUX inherited). Otherwise TMUX or TERM tmux* is tmux.
multiplexer inside(const char* term, const char* tmux, const char* sty);

// Whether the mouse's reports may be switched on. Not inside GNU screen:
// while a window there has them on, screen holds a lone ESC back until the
// next byte comes (to see whether a report starts), so the ESC key would
// not count until the next key, and then with it as Alt and that key.
bool mouse_reports(multiplexer m);

// Whether a list of tmux's terminal features (client_termfeatures: names
// separated by commas, as tmux prints it, newline and all) holds RGB.
bool has_rgb(std::string_view features);

// What tmux says of its client, asked as tmux_question: whether its terminal
// takes RGB, and when the client attached (seconds of the calendar clock; 0
// where tmux does not say).
inline constexpr std::string_view tmux_question = "#{client_termfeatures} #{client_created}";
struct tmux_answer {
    bool rgb = false;
    long long created = 0;
};
tmux_answer read_tmux_answer(std::string_view out);

// Whether to ask tmux once more a moment later: no RGB yet from a client that
// attached within the last two seconds (now_s), which may still be waiting
// for its terminal to say what it is; tmux adds RGB when it hears.
bool ask_tmux_again(const tmux_answer& a, long long now_s);

// Whether to ask the terminal to grow, once at opening: when it is smaller
// than the screen and is a window that can be resized (not a multiplexer's
// pane, nor the Linux console).
bool ask_to_grow(int cols, int rows, multiplexer m, bool linux_console);

// CSI 8 ; rows ; cols t: the window resized to that many cells. Growing asks
// for each side at least the screen's and never less than it has.
std::string resize_to(int cols, int rows);
std::string grow_request(int cols, int rows);

// The notice shown instead of the picture on a terminal of cols x rows: its
// phrases (none longer than 40 characters) packed into lines of at most cols
// characters, a phrase broken only where it is longer than the line, and then
// between words. Where that takes more than rows lines or cuts a word,
// shorter forms, down to "80x25 Ctrl-C", which fits 6 columns by 2 rows or
// 12 by 1; below that, its start, cut. Never more than rows lines.
std::vector<std::string> notice_lines(int cols, int rows);

}  // namespace zot::pc::termenv
