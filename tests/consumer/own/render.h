// A header of the program's own, named as one inside ZOT is.
#pragma once
inline const char* own_render() { return "the program's render.h"; }
