// A header of the program's own, named as one inside ZOT is: the program's
// build must find this one.
#pragma once
inline const char* own_mouse() { return "the program's mouse.h"; }
