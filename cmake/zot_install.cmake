# cmake --install: the headers, the libraries, the CMake package (with its
# version file), pkg-config files (zot.pc and one per console), and zotdemo.
include(CMakePackageConfigHelpers)
set(zot_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zot)
set(zot_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

get_property(zot_targets GLOBAL PROPERTY zot_installed_targets)
install(TARGETS ${zot_targets} EXPORT zot-targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT zot-targets NAMESPACE zot:: DESTINATION ${zot_cmake_dir})

install(DIRECTORY zot/include/zot DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
get_property(zot_platform_headers GLOBAL PROPERTY zot_platform_headers)
install(FILES ${zot_platform_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zot)

configure_package_config_file(cmake/zot-config.cmake.in ${PROJECT_BINARY_DIR}/zot-config.cmake
    INSTALL_DESTINATION ${zot_cmake_dir})
# 0.x: a new minor version may change the interface, so only 0.3.* answers 0.3.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zot-config-version.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zot-config.cmake ${PROJECT_BINARY_DIR}/zot-config-version.cmake
    DESTINATION ${zot_cmake_dir})

# pkg-config files find their prefix from where they lie, so an install
# moved elsewhere (or made with cmake --install --prefix) still works.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(zot_pc_prefix ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH zot_pc_up /${zot_pc_dir} /)
  string(REGEX REPLACE "/$" "" zot_pc_up "${zot_pc_up}")
  set(zot_pc_prefix "\${pcfiledir}/${zot_pc_up}")
endif()
# zot.pc: the library without a console, for a library of a program's
# screens (static: the headers alone). zot-<console>.pc: the console's library, which holds
# everything; a static one also names the C++ run-time libraries, so that a
# C program links it with a C compiler's line.
set(zot_pc_runtime "")
if(NOT BUILD_SHARED_LIBS)
  foreach(lib IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
    if(lib MATCHES "^(stdc\\+\\+|c\\+\\+|c\\+\\+abi|m)$")
      string(APPEND zot_pc_runtime " -l${lib}")
    endif()
  endforeach()
endif()
# Shared, zot.pc also links libzot.so, for a shared library of a program's
# screens, and every program finds the libraries where they lie, wherever
# the prefix is (the run path is the libdir pkg-config computes, so the
# install may still move).
if(BUILD_SHARED_LIBS)
  set(zot_pc_zot_libs "Libs: -L\${libdir} -lzot")
  if(zot_elf_shared)
    string(APPEND zot_pc_zot_libs " -Wl,-rpath,\${libdir}")
  endif()
  string(APPEND zot_pc_zot_libs "\n")
else()
  set(zot_pc_zot_libs "")
endif()
configure_file(cmake/zot.pc.in ${PROJECT_BINARY_DIR}/zot.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zot.pc DESTINATION ${zot_pc_dir})
get_property(zot_consoles GLOBAL PROPERTY zot_consoles)
foreach(zot_console IN LISTS zot_consoles)
  get_property(zot_pc_libs GLOBAL PROPERTY zot_console_${zot_console}_pc_libs)
  configure_file(cmake/zot-console.pc.in ${PROJECT_BINARY_DIR}/zot-${zot_console}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zot-${zot_console}.pc DESTINATION ${zot_pc_dir})
endforeach()

if(TARGET zotdemo AND ZOT_BUILD_DEMO)
  install(TARGETS zotdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
