// The to-do program's screens: a framed window with two fields, and a menu.
#include "screens.h"

#include <zot/zot.h>

namespace todo {

namespace {

constexpr int window = zot::makeattr(zot::WHITE, zot::BLUE);
constexpr int editing = zot::makeattr(zot::YELLOW, zot::RED);
constexpr int field = zot::makeattr(zot::BLACK, zot::CYAN);

}  // namespace

int edit_task(char* task, char* due) {
    zot::newwin(8, 20, 6, 42, window, zot::BORDER_SINGLE, "[ Task ]", zot::SH_RIGHT);
    zot::display(9, 22, window, "Task:");
    zot::display(11, 22, window, "Due:");
    for (int at = 0;;) {
        // The limit is each room less one, 30 for the task and 10 for the date, which leaves a
        // byte of the caller's array for the end.
        const int key = at == 0 ? zot::getline(9, 28, task_room - 1, editing, field, task, zot::GL_TEXT)
                                : zot::getline(11, 28, due_room - 1, editing, field, due, zot::GL_ANY);
        if (key == zot::KEY_ENTER || key == zot::KEY_ESC) return key;
        // A key other than Enter or ESC moves to the other field, 0 to 1 or 1 to 0; with two
        // fields, forward and back are the same step.
        at = 1 - at;
    }
}

int main_menu() {
    const char* items[] = {"Add a task", "List the tasks", "Quit", ""};
    return zot::showmenu(window, editing, "[ To do ]", items);
}

}  // namespace todo
