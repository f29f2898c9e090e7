// The library's version: the one place it is written. CMake reads it from here
// for the package files and the shared libraries' names, so a program can
// check what it was built against with either the macros (in #if, also in
// C) or the constants.
#pragma once

#define ZOT_VERSION_MAJOR 0
#define ZOT_VERSION_MINOR 3

#ifdef __cplusplus
namespace zot {

inline constexpr int version_major = ZOT_VERSION_MAJOR;
inline constexpr int version_minor = ZOT_VERSION_MINOR;

}  // namespace zot
#endif
