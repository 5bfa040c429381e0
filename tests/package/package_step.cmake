# One step of the packaging tests, run with cmake -P:
#   STEP=install       install BUILD_DIR into PREFIX and check EXPECTED files
#   STEP=find_package  configure, build and run the consumer against PREFIX
#                      (with Qt, the embedding example too)
#   STEP=subdirectory  the same with SOURCE_DIR built as its subdirectory
#   STEP=pkg_config    compile the consumer with pkg-config's flags alone
# Each step starts from an empty directory of its own under WORK.
cmake_minimum_required(VERSION 3.25)

if(CONFIG STREQUAL "")
  set(CONFIG Release)  # a fixed type when the build has none
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${shown}")
  endif()
endfunction()

function(fresh_dir dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
endfunction()

# The built program's path, for single- and multi-config generators.
function(program_path out bindir name)
  if(MULTI_CONFIG)
    set(${out} "${bindir}/${CONFIG}/${name}${EXE_SUFFIX}" PARENT_SCOPE)
  else()
    set(${out} "${bindir}/${name}${EXE_SUFFIX}" PARENT_SCOPE)
  endif()
endfunction()

# Configures and builds the project at `source` into `bindir`.
function(build_project source bindir)
  set(generator -G "${GENERATOR}")
  if(GENERATOR_PLATFORM)
    list(APPEND generator -A "${GENERATOR_PLATFORM}")
  endif()
  if(GENERATOR_TOOLSET)
    list(APPEND generator -T "${GENERATOR_TOOLSET}")
  endif()
  set(options
    -DCMAKE_BUILD_TYPE=${CONFIG}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DXELT_CONSUMER_QT=${WITH_QT})
  if(MAKE_PROGRAM)
    list(APPEND options -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
  if(WITH_QT AND Qt6_DIR)
    list(APPEND options -DQt6_DIR=${Qt6_DIR})
  endif()
  list(APPEND options ${ARGN})

  fresh_dir("${bindir}")
  run(${CMAKE_COMMAND} ${generator} ${options} -S "${source}" -B "${bindir}")
  run(${CMAKE_COMMAND} --build "${bindir}" --config ${CONFIG} --parallel 2)
endfunction()

function(build_and_run_consumer bindir)
  build_project("${CONSUMER_SOURCE}" "${bindir}" ${ARGN})

  set(ENV{QT_QPA_PLATFORM} offscreen)
  set(programs consumer)
  if(WITH_QT)
    list(APPEND programs consumer_qt consumer_form)
  endif()
  foreach(p IN LISTS programs)
    program_path(exe "${bindir}" ${p})
    run("${exe}")
  endforeach()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --config ${CONFIG} --prefix "${PREFIX}")
  string(REPLACE "|" ";" EXPECTED "${EXPECTED}")
  set(missing "")
  foreach(f IN LISTS EXPECTED)
    if(NOT EXISTS "${PREFIX}/${f}")
      list(APPEND missing "${f}")
    endif()
  endforeach()
  if(missing)
    string(REPLACE ";" "\n  " missing "${missing}")
    message(FATAL_ERROR "not installed:\n  ${missing}")
  endif()
  # Internal headers stay in the source tree.
  file(GLOB_RECURSE internal RELATIVE "${PREFIX}" "${PREFIX}/${INCLUDEDIR}/*/detail/*")
  if(internal)
    string(REPLACE ";" "\n  " internal "${internal}")
    message(FATAL_ERROR "internal headers installed:\n  ${internal}")
  endif()

elseif(STEP STREQUAL "find_package")
  set(extra -DCMAKE_PREFIX_PATH=${PREFIX})
  if(HIDE_QT)
    # Asking for the core alone must not look for Qt at all.
    list(APPEND extra -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
  endif()
  build_and_run_consumer("${WORK}/${NAME}" ${extra})
  if(WITH_QT)
    # The embedding example is a project of its own too.
    build_project("${SOURCE_DIR}/examples/qt_embed" "${WORK}/${NAME}.qt_embed" ${extra})
    program_path(exe "${WORK}/${NAME}.qt_embed" qt_embed)
    run("${exe}" --captura "${WORK}/${NAME}.qt_embed/captura.png")
    if(NOT EXISTS "${WORK}/${NAME}.qt_embed/captura.png")
      message(FATAL_ERROR "qt_embed wrote no picture")
    endif()
  endif()

elseif(STEP STREQUAL "subdirectory")
  build_and_run_consumer("${WORK}/${NAME}" -DXELT_CONSUMER_SOURCE_DIR=${SOURCE_DIR})

elseif(STEP STREQUAL "pkg_config")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  execute_process(COMMAND "${PKG_CONFIG}" --modversion xeltgraficos
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config --modversion gave '${version}' (${rc}), expected ${VERSION}")
  endif()
  execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs xeltgraficos
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs xeltgraficos failed (${rc})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
  set(dir "${WORK}/${NAME}")
  fresh_dir("${dir}")
  # The flags must suffice, the language standard included: no include
  # path or library of the build tree.
  run("${CXX_COMPILER}" ${cxx_flags} "${CONSUMER_SOURCE}/main.cpp" ${flags} ${linker_flags}
      -o "${dir}/consumer${EXE_SUFFIX}")
  # Found at run time too, should the core have been built shared.
  set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")
  run("${dir}/consumer${EXE_SUFFIX}")

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
