// A header of the program's own, named as one inside ZOT is.
#pragma once
inline const char* own_video() { return "the program's video.h"; }
