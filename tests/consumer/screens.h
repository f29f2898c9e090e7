// The to-do program's screens, in a library of their own: it links zot::zot
// alone and leaves the choice of console to the program that links it.
#pragma once

namespace todo {

// Room for a task and for its due date, each with its end.
constexpr int task_room = 31;
constexpr int due_room = 11;

// Opens the task window and edits the task and its due date there, Tab
// moving between them; returns the key that ended it, Enter or ESC. The
// window stays open for the caller to close (zot::rmwin).
int edit_task(char* task, char* due);

// The three-item menu: 0 add a task, 1 list them, 2 quit; -1 for ESC.
int main_menu();

}  // namespace todo
