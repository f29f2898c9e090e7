
# A shared library of the program's screens: it links zot::zot alone, and
# nothing in it is left undefined.
add_library(screens_shared SHARED screens.cpp)
target_link_libraries(screens_shared PRIVATE zot::zot)
target_link_options(screens_shared PRIVATE LINKER:-z,defs)
add_executable(todo_shared todo.cpp)
target_link_libraries(todo_shared PRIVATE zot::headless screens_shared)
