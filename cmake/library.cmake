# What the core and the Qt part have in common as libraries: shared by
# default (BUILD_SHARED_LIBS), versioned, exporting only what their headers
# mark (host/export.h, qt/export.h), and reachable the way an installed
# header is, as <xeltgraficos/qt/xeltgraf_widget.h>.
#
# The build tree holds an include root of its own, include/xeltgraficos/,
# whose folders are links to the source folders of the public headers. A
# program built along (an example, a project that adds this one as a
# subdirectory) includes through it exactly as it would from an install,
# and never sees the source root, so its own qt/ folder cannot collide with
# ours. The tree's own sources, tests and tools include "host/…" from the
# source root, which only they see.

# The SONAME's number: raise it with every release that breaks the binary
# interface (before 1.0, a minor release may).
set(XELT_SOVERSION 0)
set(XELT_BUILD_INCLUDE_DIR "${PROJECT_BINARY_DIR}/include")

# xelt_library(<target> OUTPUT_NAME <name> EXPORT_NAME <name> PARTS <folder>...)
# PARTS are the source folders of the library's public headers.
function(xelt_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_NAME;EXPORT_NAME" "PARTS")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_OUTPUT_NAME}
    EXPORT_NAME ${arg_EXPORT_NAME}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${XELT_SOVERSION}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  file(MAKE_DIRECTORY "${XELT_BUILD_INCLUDE_DIR}/xeltgraficos")
  foreach(part IN LISTS arg_PARTS)
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${part}" "${XELT_BUILD_INCLUDE_DIR}/xeltgraficos/${part}" SYMBOLIC)
  endforeach()
  # The installed include directory comes from the install rules.
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${XELT_BUILD_INCLUDE_DIR}>
    PRIVATE ${PROJECT_SOURCE_DIR})
  # The tree's tests, benchmarks and fuzz targets reach the source root
  # through the libraries; the tools and the Designer plugin name it
  # themselves.
  if(XELT_TESTS OR XELT_BENCH OR XELT_FUZZ)
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${XELT_WARNINGS})
endfunction()
