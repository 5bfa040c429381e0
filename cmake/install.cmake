# Install rules and the CMake package.
#
# Layout under the prefix:
#   include/xeltgraficos/{chart,host,tooltip,qt}/*.h   included as
#                                   <xeltgraficos/chart/xeltgraf.h>: the public
#                                   headers only; a detail/ folder is internal
#   lib/libxeltgraficos.so.0        the core (.a in a static build, as all)
#   lib/libxeltgraficos-qtgui.so.0  the Qt part that needs Gui alone
#   lib/libxeltgraficos-qt.so.0     the widget, on top of it
#   lib/cmake/XeltGraficos/         find_package(XeltGraficos)
#   lib/pkgconfig/xeltgraficos.pc, xeltgraficos-qtgui.pc, xeltgraficos-qt.pc,
#                                   xeltgraficos-quick.pc
#   lib/libxeltgraficos-quick.so.0  the Qt Quick item (XeltGraficos::quick)
#   <Qt's QML folder>/XeltGraficos/ the QML module: qmldir, its plugin and
#                                   its type information
#   <Qt's plugin folder>/designer/libxeltgraf_designer.so  the Qt Designer plugin
#   bin/xeltgraf, share/man/man1/xeltgraf.1   the tool (tools/CMakeLists.txt)
#
# Each file belongs to one install component, so that a distribution package
# takes a component (cmake --install --component NAME):
#   runtime      the shared libraries
#   development  headers, the libraries' link names and static archives, the
#                CMake package, the pkg-config files
#   designer     the Designer plugin and the CMake file that finds it
#   qml          the QML module (its library is the runtime component's)
#   tool         xeltgraf
#
# The core, the Qt Gui part, the widget and the Qt Quick item are export sets
# of their own, so that a consumer asking for the core alone never needs Qt
# on its machine, nor one asking for the Gui part Qt's widgets.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(XELT_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/XeltGraficos")
set(XELT_HEADER_DIR "${CMAKE_INSTALL_INCLUDEDIR}/xeltgraficos")
# The oldest Qt the Qt part is built and tested against.
set(XELT_QT_MIN_VERSION 6.4)

# An installed program or plugin finds the libraries beside it in any prefix,
# the way it found them in the build tree.
function(xelt_rpath_to_libdir target from_dir)
  file(RELATIVE_PATH up "/prefix/${from_dir}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
  string(REGEX REPLACE "/$" "" up "${up}")
  if(up STREQUAL "")
    set(rpath "$ORIGIN")
  else()
    set(rpath "$ORIGIN/${up}")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
endfunction()

function(xelt_install_library target export_set)
  install(TARGETS ${target} EXPORT ${export_set}
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime
    INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
  install(EXPORT ${export_set}
    NAMESPACE XeltGraficos::
    DESTINATION "${XELT_CMAKE_DIR}"
    COMPONENT development)
  xelt_rpath_to_libdir(${target} "${CMAKE_INSTALL_LIBDIR}")
endfunction()

# What a user includes; no public header includes a detail/ one.
function(xelt_install_headers)
  foreach(part IN LISTS ARGN)
    install(DIRECTORY "${PROJECT_SOURCE_DIR}/${part}"
      DESTINATION "${XELT_HEADER_DIR}"
      COMPONENT development
      FILES_MATCHING PATTERN "*.h"
      PATTERN detail EXCLUDE)
  endforeach()
endfunction()

# ---- The core ----
xelt_install_library(xeltgraficos_core XeltGraficosTargets)
xelt_install_headers(chart host tooltip)

# ---- The Qt parts, whenever their libraries are built (with or without tools) ----
# The Qt modules the package must find for a library are those it links, read
# from the target so that a module added in qt/ needs no change here. A
# static library passes even its private ones on to the consumer's link.
function(xelt_qt_modules_of target out)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  string(REGEX MATCHALL "Qt6::[A-Za-z0-9_]+" qt_targets "${links};${iface}")
  set(modules "")
  foreach(t IN LISTS qt_targets)
    # Private module targets come with their public module's package.
    string(REGEX REPLACE "^Qt6::([A-Za-z0-9_]+)Private$" "Qt6::\\1" t "${t}")
    string(REPLACE "Qt6::" "" c "${t}")
    list(APPEND modules "${c}")
  endforeach()
  list(REMOVE_DUPLICATES modules)
  set(${out} "${modules}" PARENT_SCOPE)
endfunction()

set(XELT_QTGUI_COMPONENTS "")
set(XELT_QT_COMPONENTS "")
if(TARGET xeltgraficos_qtgui)
  xelt_install_library(xeltgraficos_qtgui XeltGraficosQtGuiTargets)
  xelt_install_headers(qt)
  xelt_qt_modules_of(xeltgraficos_qtgui XELT_QTGUI_COMPONENTS)
endif()
if(TARGET xeltgraficos_qt)
  xelt_install_library(xeltgraficos_qt XeltGraficosQtTargets)
  xelt_qt_modules_of(xeltgraficos_qt XELT_QT_COMPONENTS)
endif()

# ---- The Qt Quick part and its QML module, where the prefix's Qt looks ----
set(XELT_QML_MODULE_INSTALL_DIR "")
set(XELT_QUICK_COMPONENTS "")
if(TARGET xeltgraficos_quick)
  if(XELT_QUICK_OUTPUT_TARGETS)
    install(TARGETS ${XELT_QUICK_OUTPUT_TARGETS} EXPORT XeltGraficosQuickTargets
      OBJECTS DESTINATION "${CMAKE_INSTALL_LIBDIR}/xeltgraficos-quick" COMPONENT development)
  endif()
  xelt_install_library(xeltgraficos_quick XeltGraficosQuickTargets)
  xelt_install_headers(quick)
  set(XELT_QML_MODULE_INSTALL_DIR "${XELT_QML_INSTALL_DIR}/XeltGraficos")
  install(TARGETS xeltgraficos_quickplugin
    LIBRARY DESTINATION "${XELT_QML_MODULE_INSTALL_DIR}" COMPONENT qml)
  install(FILES
    "${XELT_QML_BUILD_DIR}/XeltGraficos/qmldir"
    "${XELT_QML_BUILD_DIR}/XeltGraficos/xeltgraficos_quick.qmltypes"
    DESTINATION "${XELT_QML_MODULE_INSTALL_DIR}" COMPONENT qml)
  xelt_rpath_to_libdir(xeltgraficos_quickplugin "${XELT_QML_MODULE_INSTALL_DIR}")
  set(XELT_QUICK_COMPONENTS Qml Quick)
endif()

# ---- The Qt Designer plugin, where the prefix's Qt looks for it ----
set(XELT_DESIGNER_INSTALL_DIR "")
if(TARGET xeltgraf_designer)
  set(XELT_DESIGNER_INSTALL_DIR "${XELT_DESIGNER_PLUGIN_DIR}")
  install(TARGETS xeltgraf_designer EXPORT XeltGraficosDesignerTargets
    LIBRARY DESTINATION "${XELT_DESIGNER_INSTALL_DIR}" COMPONENT designer)
  install(EXPORT XeltGraficosDesignerTargets
    NAMESPACE XeltGraficos::
    DESTINATION "${XELT_CMAKE_DIR}"
    COMPONENT designer)
  xelt_rpath_to_libdir(xeltgraf_designer "${XELT_DESIGNER_INSTALL_DIR}")
endif()

# ---- The tool's run path and its manual page, made from its own help ----
if(TARGET xeltgraf)
  xelt_rpath_to_libdir(xeltgraf "${CMAKE_INSTALL_BINDIR}")
  add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/xeltgraf.1"
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:xeltgraf> -DVERSION=${PROJECT_VERSION}
            -DOUT=${PROJECT_BINARY_DIR}/xeltgraf.1 -P "${PROJECT_SOURCE_DIR}/cmake/manpage.cmake"
    DEPENDS xeltgraf "${PROJECT_SOURCE_DIR}/cmake/manpage.cmake"
    COMMENT "Writing the manual page of xeltgraf")
  add_custom_target(xeltgraf_manpage ALL DEPENDS "${PROJECT_BINARY_DIR}/xeltgraf.1")
  install(FILES "${PROJECT_BINARY_DIR}/xeltgraf.1"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
    COMPONENT tool)
endif()

# ---- The CMake package ----
list(JOIN XELT_QTGUI_COMPONENTS " " XELT_QTGUI_COMPONENT_WORDS)
list(JOIN XELT_QT_COMPONENTS " " XELT_QT_COMPONENT_WORDS)
list(JOIN XELT_QUICK_COMPONENTS " " XELT_QUICK_COMPONENT_WORDS)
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
  DESTINATION "${XELT_CMAKE_DIR}"
  COMPONENT development)

# ---- pkg-config: xeltgraficos (the core), xeltgraficos-qtgui (the Qt Gui
# part), xeltgraficos-qt (the widget), xeltgraficos-quick (the item) ----
# The files find their prefix from their own place, so an install made with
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
set(_xelt_pc_files "${PROJECT_BINARY_DIR}/xeltgraficos.pc")
# Qt's modules by the names of their own .pc files (Qt6Widgets, …).
function(xelt_pc_qt_requires out)
  set(requires "")
  foreach(c IN LISTS ARGN)
    list(APPEND requires "Qt6${c} >= ${XELT_QT_MIN_VERSION}")
  endforeach()
  list(JOIN requires ", " requires)
  set(${out} "${requires}" PARENT_SCOPE)
endfunction()
if(TARGET xeltgraficos_qtgui)
  get_target_property(XELT_PC_QTGUI_LIBNAME xeltgraficos_qtgui OUTPUT_NAME)
  xelt_pc_qt_requires(XELT_PC_QTGUI_REQUIRES ${XELT_QTGUI_COMPONENTS})
  # A static library leaves HarfBuzz to the program's link; a shared one
  # links it itself, and its users need none of its files.
  get_target_property(_xelt_qtgui_kind xeltgraficos_qtgui TYPE)
  set(XELT_PC_QTGUI_REQUIRES_PRIVATE "")
  if(_xelt_qtgui_kind STREQUAL "STATIC_LIBRARY")
    set(XELT_PC_QTGUI_REQUIRES_PRIVATE "harfbuzz")
  endif()
  configure_file("${PROJECT_SOURCE_DIR}/cmake/xeltgraficos-qtgui.pc.in"
    "${PROJECT_BINARY_DIR}/xeltgraficos-qtgui.pc" @ONLY)
  list(APPEND _xelt_pc_files "${PROJECT_BINARY_DIR}/xeltgraficos-qtgui.pc")
endif()
if(TARGET xeltgraficos_qt)
  get_target_property(XELT_PC_QT_LIBNAME xeltgraficos_qt OUTPUT_NAME)
  xelt_pc_qt_requires(XELT_PC_QT_REQUIRES ${XELT_QT_COMPONENTS})
  configure_file("${PROJECT_SOURCE_DIR}/cmake/xeltgraficos-qt.pc.in"
    "${PROJECT_BINARY_DIR}/xeltgraficos-qt.pc" @ONLY)
  list(APPEND _xelt_pc_files "${PROJECT_BINARY_DIR}/xeltgraficos-qt.pc")
endif()
if(TARGET xeltgraficos_quick)
  get_target_property(XELT_PC_QUICK_LIBNAME xeltgraficos_quick OUTPUT_NAME)
  xelt_pc_qt_requires(XELT_PC_QUICK_REQUIRES ${XELT_QUICK_COMPONENTS})
  configure_file("${PROJECT_SOURCE_DIR}/cmake/xeltgraficos-quick.pc.in"
    "${PROJECT_BINARY_DIR}/xeltgraficos-quick.pc" @ONLY)
  list(APPEND _xelt_pc_files "${PROJECT_BINARY_DIR}/xeltgraficos-quick.pc")
endif()
install(FILES ${_xelt_pc_files}
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
  COMPONENT development)
