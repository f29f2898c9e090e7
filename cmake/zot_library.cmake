# How ZOT's libraries are declared, so that every one is built, named and
# installed the same way, and a further console takes one call.
#
# A program links zot::zot and one console, zot::<console>, in any order and
# on any of its targets (a library of its screens may link zot::zot alone):
# - static (the default): the library libzot.a, the console's archive and the
#   parts beneath them. The library calls the console (getch, the retrace
#   wait), so the console's link interface names a symbol of its own,
#   zot_console_<console>, as undefined from the start (-u): its object,
#   which names those calls, is taken in wherever the archive stands on the
#   line, and the library finds them there. Two consoles on one line fail
#   to link: both define zot_link_only_one_console.
# - shared (BUILD_SHARED_LIBS=ON): libzot.so, the library and the shared
#   core, and one library per console, libzot_<console>.so, holding the
#   console and its parts, which needs nothing outside itself, libzot.so and
#   the C++ run-time (-z defs). A library of the program's screens links
#   zot::zot alone, and is complete by -z defs too; libzot.so's calls to the
#   console are left for the program's link, which names one. A console
#   turns --as-needed off for the program's link, so that a library of
#   screens linked after it still finds it.
include(GNUInstallDirs)

if(BUILD_SHARED_LIBS)
  set(zot_whole_consoles ON)
else()
  set(zot_whole_consoles OFF)
endif()

# A shared build exports the namespace zot and the C
# interface, and nothing else: no C++ library instantiations, no helpers.
set(zot_export_map ${CMAKE_CURRENT_LIST_DIR}/exports.map)
if(BUILD_SHARED_LIBS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32)
  set(zot_elf_shared ON)
else()
  set(zot_elf_shared OFF)
endif()

# The shared libraries' names carry the version of version.h: while the
# major number is 0 a new minor version may change the interface, so the
# soname has both (libzot_terminal.so.0.3); from 1 on, the major alone.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(zot_soversion ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(zot_soversion ${PROJECT_VERSION_MAJOR})
endif()

# The symbol a static console is taken in by, zot_console_<name>, a C name
# (platform/core/console_anchor.cpp.in), as the linker spells it: with a
# leading underscore on Apple's systems and 32-bit Windows.
if(APPLE OR (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  set(zot_c_symbol_prefix "_")
else()
  set(zot_c_symbol_prefix "")
endif()

# zot_console_anchor(<name> <link option> <pkg-config flag>): the option
# that takes console <name> in, for CMake's link and for pkg-config's line,
# read by a compiler driver.
function(zot_console_anchor name link_var flag_var)
  set(symbol ${zot_c_symbol_prefix}zot_console_${name})
  if(MSVC)
    set(${link_var} "/INCLUDE:${symbol}" PARENT_SCOPE)
    set(${flag_var} "/INCLUDE:${symbol}" PARENT_SCOPE)
  else()
    set(${link_var} "LINKER:-u,${symbol}" PARENT_SCOPE)
    set(${flag_var} "-Wl,-u,${symbol}" PARENT_SCOPE)
  endif()
endfunction()

# zot_shared_names(<target>): a shared library of ZOT's is named for the
# version and exports ZOT's names alone.
function(zot_shared_names target)
  set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${zot_soversion})
  if(zot_elf_shared)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${zot_export_map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${zot_export_map})
    # Installed, a console finds libzot.so beside it, whoever loads it (a
    # program's run path reaches only its own libraries, not theirs).
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endfunction()

# The public headers, in two folders that both install into include/zot:
# platform/include holds the consoles' (zot/console.h, zot/headless.h, ...),
# zot/include the library's (zot/zot.h, zot/zot_c.h). The platform sees only
# the first, so that it cannot call up into the library; a program gets both
# (zot_headers, installed as zot::headers), with the C++ standard the headers
# ask of it.
get_filename_component(zot_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
add_library(zot_pc_headers INTERFACE)
set_target_properties(zot_pc_headers PROPERTIES EXPORT_NAME pc_headers)
target_include_directories(zot_pc_headers INTERFACE
    $<BUILD_INTERFACE:${zot_root}/platform/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(zot_pc_headers INTERFACE cxx_std_17)
set_property(GLOBAL APPEND PROPERTY zot_installed_targets zot_pc_headers)
add_library(zot_headers INTERFACE)
set_target_properties(zot_headers PROPERTIES EXPORT_NAME headers)
target_include_directories(zot_headers INTERFACE $<BUILD_INTERFACE:${zot_root}/zot/include>)
target_link_libraries(zot_headers INTERFACE zot_pc_headers)
set_property(GLOBAL APPEND PROPERTY zot_installed_targets zot_headers)

# zot_internal: the headers that are not installed, included by their path
# from platform/ ("core/video.h", "terminal/pure/render.h"). ZOT's own
# targets link it PRIVATE, and so do the tests, benchmarks and fuzzers, on
# purpose; nothing of it reaches a program that takes ZOT in, whose own
# headers of the same names therefore stay its own.
add_library(zot_internal INTERFACE)
target_include_directories(zot_internal INTERFACE ${zot_root}/platform)

# zot_part(<target> <export name>|LOCAL [INSTALLED_IF <variable>]
#          [USES <part>...] SOURCES <file>...)
# A part of ZOT beneath the consoles. Static, it is installed and exported as
# zot::<export name> (a static console needs its parts on the link line),
# unless LOCAL, or INSTALLED_IF names a variable that is false (the part of
# a console this build does not have, built for its tests): then it serves
# this build's tests alone;
# shared, its objects go into every console that takes it, and the static
# library <target> of the same objects serves this build's own tests and
# tools alone. USES are the parts beneath it, whose code it calls. Its
# sources see the consoles' public headers and zot_internal, never the
# library's headers.
function(zot_part target export_name)
  cmake_parse_arguments(arg "" "INSTALLED_IF" "USES;SOURCES" ${ARGN})
  if(arg_INSTALLED_IF AND NOT ${arg_INSTALLED_IF})
    set(export_name LOCAL)
  endif()
  if(zot_whole_consoles)
    set(compiled ${target}_objects)
    add_library(${compiled} OBJECT ${arg_SOURCES})
    set_target_properties(${compiled} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${compiled} PUBLIC zot_pc_headers PRIVATE zot_warnings zot_internal)
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC ${compiled})
    # Only the usage of the parts beneath: an object library's objects go
    # only where it is linked directly.
    foreach(part IN LISTS arg_USES)
      target_link_libraries(${compiled} PUBLIC ${part}_objects)
    endforeach()
  else()
    set(compiled ${target})
    add_library(${target} STATIC ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
    target_link_libraries(${target} PUBLIC zot_pc_headers
        PRIVATE $<BUILD_INTERFACE:zot_warnings> $<BUILD_INTERFACE:zot_internal>)
    if(NOT export_name STREQUAL "LOCAL")
      set_property(GLOBAL APPEND PROPERTY zot_installed_targets ${target})
    endif()
  endif()
  target_link_libraries(${target} PUBLIC ${arg_USES})
endfunction()

# zot_console(<name> [PACED] SOURCES <file>... [HEADERS <file>...] [PARTS <target>...])
# A console: the library zot_<name>, linked as zot::<name>, with its own
# zot-<name>.pc, declared in its own folder (platform/<folder>). PARTS are
# the parts it needs beside the library and the shared core; HEADERS are the
# public headers it adds to platform/include/zot, by name. PACED: it
# fills in the hooks of platform/core/console_contract.h, and the shared
# implementation of the rest of its half, paced_console.cpp, is compiled
# into it. Every console gets its anchor, zot_console_<name>.cpp, made of
# platform/core/console_anchor.cpp.in.
function(zot_console name)
  cmake_parse_arguments(arg "PACED" "" "SOURCES;HEADERS;PARTS" ${ARGN})
  if(arg_PACED)
    list(APPEND arg_SOURCES ${zot_root}/platform/core/paced_console.cpp)
  endif()
  set(ZOT_CONSOLE ${name})
  set(anchor_source ${CMAKE_CURRENT_BINARY_DIR}/zot_console_${name}.cpp)
  configure_file(${zot_root}/platform/core/console_anchor.cpp.in ${anchor_source} @ONLY)
  list(APPEND arg_SOURCES ${anchor_source})
  set(target zot_${name})
  add_library(${target} ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  # A program that links the console gets the library too; the console's
  # own sources see only the consoles' headers, as the core's do.
  target_link_libraries(${target} INTERFACE zot PUBLIC zot_pc_headers
      PRIVATE $<BUILD_INTERFACE:zot_warnings> $<BUILD_INTERFACE:zot_internal>)
  if(zot_whole_consoles)
    # The library and the core it calls down into are libzot.so's.
    target_link_libraries(${target} PRIVATE $<LINK_ONLY:zot>)
    foreach(part IN LISTS arg_PARTS)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${part}_objects>)
    endforeach()
    zot_shared_names(${target})
    set(pc_libs "-lzot_${name}")
  else()
    target_link_libraries(${target} PUBLIC zot_platform_core ${arg_PARTS})
    zot_console_anchor(${name} anchor anchor_flag)
    target_link_options(${target} INTERFACE "${anchor}")
    # In dependency order: the library, the console, its parts, the core.
    set(pc_libs "${anchor_flag} -lzot -lzot_${name}")
    foreach(part IN LISTS arg_PARTS ITEMS zot_platform_core)
      string(APPEND pc_libs " -l${part}")
    endforeach()
  endif()
  if(zot_elf_shared)
    # Every name the console uses is in it, libzot.so or the C++ run-time,
    # as the link checks; the sanitizers' run-time is the program's, so there the
    # check cannot hold.
    if(NOT ZOT_SANITIZE)
      target_link_options(${target} PRIVATE "LINKER:-z,defs")
    endif()
    target_link_options(${target} INTERFACE "LINKER:--no-as-needed")
    string(PREPEND pc_libs "-Wl,--no-as-needed ")
  endif()
  add_library(zot::${name} ALIAS ${target})
  set_property(GLOBAL APPEND PROPERTY zot_installed_targets ${target})
  set_property(GLOBAL APPEND PROPERTY zot_consoles ${name})
  set_property(GLOBAL PROPERTY zot_console_${name}_pc_libs "${pc_libs}")
  foreach(header IN LISTS arg_HEADERS)
    set_property(GLOBAL APPEND PROPERTY zot_platform_headers ${zot_root}/platform/include/zot/${header})
  endforeach()
endfunction()
