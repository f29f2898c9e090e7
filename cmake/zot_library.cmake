# How ZOT's libraries are declared, so that every one is built, named and
# installed the same way, and a further console takes one call.
include(GNUInstallDirs)

# A shared build (BUILD_SHARED_LIBS=ON) exports the namespaces zot and
# platform and nothing else: no C++ library instantiations, no helpers.
set(zot_export_map ${CMAKE_CURRENT_LIST_DIR}/exports.map)
if(BUILD_SHARED_LIBS AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE AND NOT WIN32)
  set(zot_use_export_map ON)
else()
  set(zot_use_export_map OFF)
endif()

# zot_library(<target> <export name> PUBLIC|INTERNAL|LOCAL <sources>...)
# A library of ZOT, static unless BUILD_SHARED_LIBS says otherwise, installed
# and exported as zot::<export name>. A PUBLIC one is what users link and has
# that name as an alias in the build tree too; an INTERNAL one is exported
# only because the static libraries that use it need it on the link line; a
# LOCAL one serves this build's tests alone and is not installed.
function(zot_library target export_name scope)
  add_library(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:zot_warnings>)
  if(zot_use_export_map)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${zot_export_map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${zot_export_map})
    # Each finds the others it needs where it lies itself.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  if(scope STREQUAL "PUBLIC")
    add_library(zot::${export_name} ALIAS ${target})
  endif()
  if(NOT scope STREQUAL "LOCAL")
    set_property(GLOBAL APPEND PROPERTY zot_installed_targets ${target})
  endif()
endfunction()

# zot_console(<name> SOURCES <file>... [HEADERS <file>...] [LIBS <target>...])
# A console: the library zot_<name>, linked as zot::<name> after zot::zot,
# with its own zot-<name>.pc. HEADERS are the public headers it adds under
# platform/; LIBS are ZOT's internal libraries it needs beside the shared core.
function(zot_console name)
  cmake_parse_arguments(arg "" "" "SOURCES;HEADERS;LIBS" ${ARGN})
  zot_library(zot_${name} ${name} PUBLIC ${arg_SOURCES})
  target_link_libraries(zot_${name} PUBLIC zot_platform_core ${arg_LIBS})
  set_property(GLOBAL APPEND PROPERTY zot_consoles ${name})
  set_property(GLOBAL PROPERTY zot_console_${name}_libs zot_${name} ${arg_LIBS})
  foreach(header IN LISTS arg_HEADERS)
    set_property(GLOBAL APPEND PROPERTY zot_platform_headers ${CMAKE_CURRENT_SOURCE_DIR}/${header})
  endforeach()
endfunction()
