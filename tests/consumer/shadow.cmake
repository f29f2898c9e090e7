
# A library of the program's own, linked after ZOT, whose headers have the
# names of headers inside ZOT.
add_library(own INTERFACE)
target_include_directories(own INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/own)
add_executable(shadow shadow.cpp)
target_link_libraries(shadow PRIVATE zot::zot zot::headless own)
