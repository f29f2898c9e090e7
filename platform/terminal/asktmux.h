// Asking the tmux command about the client the program runs under: the one
// helper program the terminal console ever runs.
#pragma once

#include <string>
#include <string_view>

namespace zot::pc::asktmux {

// Whether the program runs with privileges beyond its user's own (set-user-ID
// or set-group-ID, or file capabilities): such a program runs no helper,
// since the user chooses which one PATH finds.
bool elevated();

// What `tmux display-message -p format` prints, as far as it comes within
// wait_ms; nothing where the program is elevated() or tmux cannot be run.
// tmux finds its server through TMUX. Its input and errors go to /dev/null
// and its output into a pipe; it gets no other descriptor of the program's,
// so it cannot touch the terminal or anything else the program has open.
std::string features(std::string_view format, int wait_ms);

}  // namespace zot::pc::asktmux
