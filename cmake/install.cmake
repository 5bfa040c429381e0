# Install rules and the CMake package.
#
# Layout under the prefix:
#   include/xeltgraficos/{chart,host,tooltip,qt}/*.h   included as "chart/x.h": the
#                                                      public headers only; a
#                                                      detail/ folder is internal
#   lib/libxeltgraficos.a, lib/libxeltgraficos-qt.a
#   lib/cmake/XeltGraficos/                            find_package(XeltGraficos)
#   lib/pkgconfig/xeltgraficos.pc                      the core only
#   <Qt's plugin folder>/designer/libxeltgraf_designer.so  the Qt Designer plugin
#
# The core and the Qt part are two export sets, so that a consumer asking for
# the core alone never needs Qt on its machine. The tool installs itself from
# tools/CMakeLists.txt.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(XELT_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/XeltGraficos")
set(XELT_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/xeltgraficos")
# The oldest Qt the Qt part is built and tested against.
set(XELT_QT_MIN_VERSION 6.4)

# ---- The core ----
install(TARGETS xeltgraficos_core EXPORT XeltGraficosTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  INCLUDES DESTINATION "${XELT_INCLUDE_DIR}")
# What a user includes; no public header includes a detail/ one.
install(DIRECTORY chart host tooltip
  DESTINATION "${XELT_INCLUDE_DIR}"
  FILES_MATCHING PATTERN "*.h"
  PATTERN detail EXCLUDE)
install(EXPORT XeltGraficosTargets
  NAMESPACE XeltGraficos::
  DESTINATION "${XELT_CMAKE_DIR}")

# ---- The Qt part, whenever its library is built (with or without tools) ----
set(XELT_QT_COMPONENTS "")
if(TARGET xeltgraficos_qt)
  install(TARGETS xeltgraficos_qt EXPORT XeltGraficosQtTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
    INCLUDES DESTINATION "${XELT_INCLUDE_DIR}")
  install(DIRECTORY qt
    DESTINATION "${XELT_INCLUDE_DIR}"
    FILES_MATCHING PATTERN "*.h"
    PATTERN detail EXCLUDE)
  install(EXPORT XeltGraficosQtTargets
    NAMESPACE XeltGraficos::
    DESTINATION "${XELT_CMAKE_DIR}")

  # The Qt modules the package must find are those the library links, read
  # from the target so that a module added in qt/ needs no change here. A
  # static library passes even its private ones on to the consumer's link.
  get_target_property(_xelt_qt_links xeltgraficos_qt LINK_LIBRARIES)
  get_target_property(_xelt_qt_iface xeltgraficos_qt INTERFACE_LINK_LIBRARIES)
  string(REGEX MATCHALL "Qt6::[A-Za-z0-9_]+" _xelt_qt_targets "${_xelt_qt_links};${_xelt_qt_iface}")
  foreach(_t IN LISTS _xelt_qt_targets)
    # Private module targets come with their public module's package.
    string(REGEX REPLACE "^Qt6::([A-Za-z0-9_]+)Private$" "Qt6::\\1" _t "${_t}")
    string(REPLACE "Qt6::" "" _c "${_t}")
    list(APPEND XELT_QT_COMPONENTS "${_c}")
  endforeach()
  list(REMOVE_DUPLICATES XELT_QT_COMPONENTS)
  list(JOIN XELT_QT_COMPONENTS " " XELT_QT_COMPONENTS)
endif()

# ---- The Qt Designer plugin, where the prefix's Qt looks for it ----
set(XELT_DESIGNER_INSTALL_DIR "")
if(TARGET xeltgraf_designer)
  set(XELT_DESIGNER_INSTALL_DIR "${XELT_DESIGNER_PLUGIN_DIR}")
  install(TARGETS xeltgraf_designer EXPORT XeltGraficosDesignerTargets
    LIBRARY DESTINATION "${XELT_DESIGNER_INSTALL_DIR}")
  install(EXPORT XeltGraficosDesignerTargets
    NAMESPACE XeltGraficos::
    DESTINATION "${XELT_CMAKE_DIR}")
endif()

# ---- The CMake package ----
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/XeltGraficosConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/XeltGraficosConfig.cmake"
  INSTALL_DESTINATION "${XELT_CMAKE_DIR}")
# Before 1.0 a minor release may change the interface.
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/XeltGraficosConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/XeltGraficosConfig.cmake"
  "${PROJECT_BINARY_DIR}/XeltGraficosConfigVersion.cmake"
  DESTINATION "${XELT_CMAKE_DIR}")

# ---- pkg-config, for the core ----
# The file finds its prefix from its own place, so an install made with
# `cmake --install --prefix` elsewhere, or a moved tree, still works.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(XELT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(XELT_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(XELT_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH _xelt_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" _xelt_up "${_xelt_up}")
  set(XELT_PC_PREFIX "\${pcfiledir}/${_xelt_up}")
  set(XELT_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(XELT_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
get_target_property(XELT_PC_LIBNAME xeltgraficos_core OUTPUT_NAME)
configure_file("${PROJECT_SOURCE_DIR}/cmake/xeltgraficos.pc.in"
  "${PROJECT_BINARY_DIR}/xeltgraficos.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/xeltgraficos.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
