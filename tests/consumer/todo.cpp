// The to-do program, built from its library of screens and one console:
// here the headless one, with the keys a user would type queued, and the
// screen checked.
#include <cstdio>
#include <cstring>
#include <string>

#include <zot/headless.h>
#include <zot/zot.h>

#include "screens.h"

namespace hl = zot::headless;

namespace {

// Prints what went wrong and gives the failing status.
int fail(const char* what) {
    std::printf("todo: %s\n", what);
    for (int row = 6; row <= 14; ++row) std::printf("%2d|%s|\n", row, hl::row_text(row).c_str());
    return 1;
}

bool row_shows(int row, const char* text) { return hl::row_text(row).find(text) != std::string::npos; }

}  // namespace

int main() {
    hl::reset();
    // The task with a name the default field type would drop (code page
    // 437's e acute), Tab to the date, Enter.
    hl::type("Call Jos\x82");
    hl::press(zot::KEY_TAB);
    hl::type("Friday");
    hl::press(zot::KEY_ENTER);
    char task[todo::task_room] = "";
    char due[todo::due_room] = "";
    if (todo::edit_task(task, due) != zot::KEY_ENTER) return fail("the form did not end with Enter");
    if (std::strcmp(task, "Call Jos\x82") != 0 || std::strcmp(due, "Friday") != 0) return fail("the fields lost text");
    if (!row_shows(8, "[ Task ]") || !row_shows(9, "Call José") || !row_shows(11, "Friday"))
        return fail("the window does not show the task");
    zot::rmwin();

    hl::press(zot::KEY_DOWN);
    hl::press(zot::KEY_ENTER);
    if (todo::main_menu() != 1) return fail("Down and Enter did not choose the second item");
    if (hl::row_text(12) != std::string(80, ' ')) return fail("the menu left its window behind");

    std::printf("todo: the screens library drew a form and a menu\n");
    return 0;
}
