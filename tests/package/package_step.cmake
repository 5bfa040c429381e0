# One step of the packaging tests, run with cmake -P:
#   STEP=install       install BUILD_DIR into PREFIX; check the files
#   STEP=build_other   build the library of the other KIND (SHARED ON or OFF)
#                      from SOURCE_DIR, install it into PREFIX; check the files
#   STEP=find_package  configure, build and run the consumer against PREFIX
#                      (with Qt, the embedding example too)
#   STEP=subdirectory  the same with SOURCE_DIR built as its subdirectory
#   STEP=pkg_config    compile the consumer, the widget's snippet and every
#                      installed header with pkg-config's flags alone
#   STEP=deb_build     build the Debian packages from a copy of SOURCE_DIR
#   STEP=deb_contents  the packages' files and dependencies
#   STEP=deb_lintian   lintian on them
#   STEP=deb_consumer  unpack them into a scratch root; the consumer against
#                      it, and the packaged tool run
# Each step starts from an empty directory of its own under WORK.
cmake_minimum_required(VERSION 3.25)

if(CONFIG STREQUAL "")
  set(CONFIG Release)  # a fixed type when the build has none
endif()

# ---- Helpers ----

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${shown}")
  endif()
endfunction()

# Runs a command and puts its standard output into `out`.
function(run_output out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${shown}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(fresh_dir dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
endfunction()

function(fail_listing what items)
  if(items)
    string(REPLACE ";" "\n  " items "${items}")
    message(FATAL_ERROR "${what}:\n  ${items}")
  endif()
endfunction()

# The built program's path, for single- and multi-config generators.
function(program_path out bindir name)
  if(MULTI_CONFIG)
    set(${out} "${bindir}/${CONFIG}/${name}${EXE_SUFFIX}" PARENT_SCOPE)
  else()
    set(${out} "${bindir}/${name}${EXE_SUFFIX}" PARENT_SCOPE)
  endif()
endfunction()

function(generator_options out)
  set(generator -G "${GENERATOR}")
  if(GENERATOR_PLATFORM)
    list(APPEND generator -A "${GENERATOR_PLATFORM}")
  endif()
  if(GENERATOR_TOOLSET)
    list(APPEND generator -T "${GENERATOR_TOOLSET}")
  endif()
  list(APPEND generator -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
  if(MAKE_PROGRAM)
    list(APPEND generator -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
  endif()
  set(${out} ${generator} PARENT_SCOPE)
endfunction()

# Configures and builds the project at `source` into `bindir`.
function(build_project source bindir)
  generator_options(options)
  list(APPEND options
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DXELT_CONSUMER_QT=${WITH_QT})
  if(WITH_QT AND Qt6_DIR)
    list(APPEND options -DQt6_DIR=${Qt6_DIR})
  endif()
  list(APPEND options ${ARGN})

  fresh_dir("${bindir}")
  run(${CMAKE_COMMAND} ${options} -S "${source}" -B "${bindir}")
  run(${CMAKE_COMMAND} --build "${bindir}" --config ${CONFIG} --parallel 2)
endfunction()

function(build_and_run_consumer bindir)
  build_project("${CONSUMER_SOURCE}" "${bindir}" ${ARGN})

  set(ENV{QT_QPA_PLATFORM} offscreen)
  set(programs consumer)
  if(WITH_QT)
    list(APPEND programs consumer_gui consumer_qt consumer_form)
    if(WITH_QUICK)
      list(APPEND programs consumer_qml)
    endif()
  endif()
  foreach(p IN LISTS programs)
    program_path(exe "${bindir}" ${p})
    run("${exe}")
  endforeach()
endfunction()

# The consumer and the embedding examples against an installed prefix.
function(consumers_with_find_package prefix name)
  set(extra -DCMAKE_PREFIX_PATH=${prefix})
  if(HIDE_QT)
    # Asking for the core alone must not look for Qt at all.
    list(APPEND extra -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
  endif()
  build_and_run_consumer("${WORK}/${name}" ${extra})
  # The embedding examples are projects of their own too; the Qt Quick one
  # finds the installed module through the package.
  set(examples "")
  if(WITH_QT)
    list(APPEND examples qt_embed)
    if(WITH_QUICK)
      list(APPEND examples qml_embed)
    endif()
  endif()
  foreach(example IN LISTS examples)
    set(dir "${WORK}/${name}.${example}")
    build_project("${SOURCE_DIR}/examples/${example}" "${dir}" ${extra})
    program_path(exe "${dir}" ${example})
    run("${exe}" --captura "${dir}/captura.png")
    if(NOT EXISTS "${dir}/captura.png")
      message(FATAL_ERROR "${example} wrote no picture")
    endif()
  endforeach()
endfunction()

# The files of an install: EXPECTED present, no internal header, and each
# library as its kind has it (a shared one with its SONAME, link name and
# exports).
function(check_install prefix kind)
  string(REPLACE "|" ";" expected "${EXPECTED}")
  set(missing "")
  foreach(f IN LISTS expected)
    if(NOT EXISTS "${prefix}/${f}")
      list(APPEND missing "${f}")
    endif()
  endforeach()
  fail_listing("not installed" "${missing}")
  # Internal headers stay in the source tree.
  file(GLOB_RECURSE internal RELATIVE "${prefix}" "${prefix}/${INCLUDEDIR}/*/detail/*")
  fail_listing("internal headers installed" "${internal}")

  string(REPLACE "|" ";" libraries "${LIBRARIES}")
  set(lib "${prefix}/${LIBDIR}")
  foreach(name IN LISTS libraries)
    if(kind STREQUAL "shared")
      check_soname("${lib}/lib${name}.so.0" "lib${name}.so.0")
      check_exports("${lib}/lib${name}.so.0" ${name})
      if(NOT IS_SYMLINK "${lib}/lib${name}.so" OR EXISTS "${lib}/lib${name}.a")
        message(FATAL_ERROR "lib${name}: a shared install has the link name lib${name}.so and no archive")
      endif()
    elseif(NOT EXISTS "${lib}/lib${name}.a" OR EXISTS "${lib}/lib${name}.so")
      message(FATAL_ERROR "lib${name}: a static install has lib${name}.a and no shared library")
    endif()
  endforeach()
endfunction()

# What a shared library exports: the public interface, and not what its
# headers leave unmarked (the hidden default is what keeps it out).
function(check_exports file name)
  set(rows
    "xeltgraficos|exported|xelt::XeltGraf::Dibujar()"
    "xeltgraficos|exported|xelt::Descripcion(xelt::ErrorCode)"
    "xeltgraficos-qtgui|exported|xelt::qt::PainterCanvas::PainterCanvas()"
    "xeltgraficos-qtgui|exported|xelt::qt::PropertyFile::"
    "xeltgraficos-qtgui|hidden|xelt::qt::detail::CanvasText::"
    "xeltgraficos-qt|exported|xelt::qt::XeltGrafWidget::staticMetaObject"
    "xeltgraficos-qt|exported|xelt::qt::SharedTooltipWindows()"
    "xeltgraficos-qt|hidden|xelt::qt::detail::CanvasText::"
    "xeltgraficos-quick|exported|xelt::quick::XeltGrafItem::staticMetaObject"
    "xeltgraficos-quick|exported|xelt::quick::SharedQuickTooltipWindows()"
    "xeltgraficos-quick|hidden|xelt::quick::detail::InstallItemAccessibility")
  find_program(NM nm REQUIRED)
  run_output(symbols "${NM}" -D -C --defined-only "${file}")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(GET row 0 library)
    list(GET row 1 want)
    list(GET row 2 symbol)
    if(NOT library STREQUAL name)
      continue()
    endif()
    string(FIND "${symbols}" "${symbol}" at)
    if(want STREQUAL "exported" AND at EQUAL -1)
      message(FATAL_ERROR "${file} does not export ${symbol}")
    elseif(want STREQUAL "hidden" AND NOT at EQUAL -1)
      message(FATAL_ERROR "${file} exports ${symbol}, which no installed header declares")
    endif()
  endforeach()
endfunction()

function(check_soname file soname)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no ${file}")
  endif()
  find_program(READELF readelf REQUIRED)
  run_output(dynamic "${READELF}" -d "${file}")
  if(NOT dynamic MATCHES "Library soname: \\[${soname}\\]")
    message(FATAL_ERROR "${file} does not name itself ${soname}:\n${dynamic}")
  endif()
endfunction()

# Compiles with pkg-config's flags alone (no include path or library of the
# build tree) the consumer, with Qt the widget's snippet, and every installed
# header alone, warning-free under -Wshadow; then runs the programs.
function(consumers_with_pkg_config pc_path root dir)
  set(ENV{PKG_CONFIG_PATH} "${pc_path}")
  set(static "")
  if(EXISTS "${root}/${LIBDIR}/libxeltgraficos.a" OR KIND STREQUAL "static")
    set(static --static)
  endif()
  set(packages xeltgraficos)
  if(WITH_QT)
    list(APPEND packages xeltgraficos-qtgui xeltgraficos-qt)
    if(WITH_QUICK)
      list(APPEND packages xeltgraficos-quick)
    endif()
  endif()
  foreach(pc IN LISTS packages)
    run_output(version "${PKG_CONFIG}" --modversion ${pc})
    if(NOT version STREQUAL VERSION)
      message(FATAL_ERROR "pkg-config --modversion ${pc} gave '${version}', expected ${VERSION}")
    endif()
    run_output(cflags_${pc} "${PKG_CONFIG}" --cflags ${pc})
    run_output(libs_${pc} "${PKG_CONFIG}" ${static} --libs ${pc})
    separate_arguments(cflags_${pc} UNIX_COMMAND "${cflags_${pc}}")
    separate_arguments(libs_${pc} UNIX_COMMAND "${libs_${pc}}")
  endforeach()
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  separate_arguments(linker_flags UNIX_COMMAND "${LINKER_FLAGS}")
  fresh_dir("${dir}")

  set(programs "consumer|main.cpp|xeltgraficos")
  if(WITH_QT)
    list(APPEND programs "consumer_gui|main_gui.cpp|xeltgraficos-qtgui" "consumer_qt|main_qt.cpp|xeltgraficos-qt")
  endif()
  foreach(p IN LISTS programs)
    string(REPLACE "|" ";" p "${p}")
    list(GET p 0 exe)
    list(GET p 1 source)
    list(GET p 2 pc)
    # The flags must suffice, the language standard included.
    run("${CXX_COMPILER}" ${cxx_flags} "${CONSUMER_SOURCE}/${source}" ${cflags_${pc}} ${libs_${pc}}
        ${linker_flags} -o "${dir}/${exe}${EXE_SUFFIX}")
  endforeach()

  # Every installed header alone, the core's with the core's flags only.
  set(include_root "${root}/${INCLUDEDIR}")
  file(GLOB_RECURSE headers RELATIVE "${include_root}" "${include_root}/xeltgraficos/*.h")
  if(NOT headers)
    message(FATAL_ERROR "no headers under ${include_root}/xeltgraficos")
  endif()
  set(units_xeltgraficos "")
  set(units_xeltgraficos-qtgui "")
  set(units_xeltgraficos-qt "")
  set(units_xeltgraficos-quick "")
  foreach(h IN LISTS headers)
    set(pc xeltgraficos)
    if(h MATCHES "^xeltgraficos/qt/")
      if(NOT WITH_QT)
        continue()
      endif()
      # The widget library's own headers; every other one of qt/ is the Gui
      # library's, and must compile without Qt Widgets.
      if(h MATCHES "^xeltgraficos/qt/(xeltgraf_widget|xeltgraf_accessible|tooltip_windows)\\.h$")
        set(pc xeltgraficos-qt)
      else()
        set(pc xeltgraficos-qtgui)
      endif()
    elseif(h MATCHES "^xeltgraficos/quick/")
      if(NOT WITH_QT OR NOT WITH_QUICK)
        continue()
      endif()
      set(pc xeltgraficos-quick)
    endif()
    string(MAKE_C_IDENTIFIER "${h}" id)
    file(WRITE "${dir}/alone/${id}.cpp" "#include <${h}>\n")
    list(APPEND units_${pc} "${dir}/alone/${id}.cpp")
  endforeach()
  foreach(pc IN LISTS packages)
    if(NOT units_${pc})
      message(FATAL_ERROR "no installed header is compiled with ${pc}'s flags")
    endif()
    run("${CXX_COMPILER}" ${cxx_flags} -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Werror
        ${cflags_${pc}} ${units_${pc}})
  endforeach()

  # Found at run time too, where the libraries are shared.
  set(ENV{LD_LIBRARY_PATH} "${root}/${LIBDIR}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  foreach(p IN LISTS programs)
    string(REPLACE "|" ";" p "${p}")
    list(GET p 0 exe)
    run("${dir}/${exe}${EXE_SUFFIX}")
  endforeach()
endfunction()

# The packages built by deb_build, by name.
function(deb_files out)
  file(GLOB debs "${DEB_WORK}/*.deb")
  if(NOT debs)
    message(FATAL_ERROR "no packages in ${DEB_WORK}: package.deb.build failed or did not run")
  endif()
  set(${out} ${debs} PARENT_SCOPE)
endfunction()

function(deb_of out name)
  file(GLOB deb "${DEB_WORK}/${name}_${VERSION}_*.deb")
  if(NOT deb)
    message(FATAL_ERROR "no package ${name} ${VERSION} in ${DEB_WORK}")
  endif()
  set(${out} "${deb}" PARENT_SCOPE)
endfunction()

# ---- Steps ----

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --config ${CONFIG} --prefix "${PREFIX}")
  check_install("${PREFIX}" ${KIND})

elseif(STEP STREQUAL "build_other")
  # Only the libraries and the plugin, installed by component: what a
  # consumer meets, in a fraction of the whole build.
  set(bindir "${WORK}/build-${KIND}")
  generator_options(options)
  fresh_dir("${bindir}")
  run(${CMAKE_COMMAND} ${options} -S "${SOURCE_DIR}" -B "${bindir}"
      -DBUILD_SHARED_LIBS=${SHARED} -DXELT_TESTS=OFF -DXELT_BENCH=OFF -DXELT_INSTALL=ON
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
      "-DCMAKE_SHARED_LINKER_FLAGS=${SHARED_LINKER_FLAGS}" "-DCMAKE_MODULE_LINKER_FLAGS=${SHARED_LINKER_FLAGS}"
      -DQt6_DIR=${Qt6_DIR})
  string(REPLACE "|" ";" targets "${TARGETS}")
  run(${CMAKE_COMMAND} --build "${bindir}" --config ${CONFIG} --parallel 2 --target ${targets})
  file(REMOVE_RECURSE "${PREFIX}")
  string(REPLACE "|" ";" components "${COMPONENTS}")
  foreach(c IN LISTS components)
    run(${CMAKE_COMMAND} --install "${bindir}" --config ${CONFIG} --prefix "${PREFIX}" --component ${c})
  endforeach()
  check_install("${PREFIX}" ${KIND})

elseif(STEP STREQUAL "find_package")
  consumers_with_find_package("${PREFIX}" "${NAME}")

elseif(STEP STREQUAL "subdirectory")
  build_and_run_consumer("${WORK}/${NAME}" -DXELT_CONSUMER_SOURCE_DIR=${SOURCE_DIR})

elseif(STEP STREQUAL "pkg_config")
  string(REGEX MATCH "(shared|static)" KIND "${NAME}")
  consumers_with_pkg_config("${PREFIX}/${LIBDIR}/pkgconfig" "${PREFIX}" "${WORK}/${NAME}")

elseif(STEP STREQUAL "deb_build")
  # A copy of the tree without build directories, as a source package holds it.
  fresh_dir("${DEB_WORK}")
  set(tree "${DEB_WORK}/xeltgraficos-${VERSION}")
  file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*" "${SOURCE_DIR}/.*")
  foreach(e IN LISTS entries)
    get_filename_component(full "${SOURCE_DIR}/${e}" REALPATH)
    get_filename_component(binary "${BINARY_DIR}" REALPATH)
    if(e MATCHES "^(\\.git|build.*|obj-.*|out)$" OR full STREQUAL binary)
      continue()
    endif()
    file(COPY "${SOURCE_DIR}/${e}" DESTINATION "${tree}")
  endforeach()
  # Two jobs, as every build of this suite; no debug symbol packages.
  set(ENV{DEB_BUILD_OPTIONS} "parallel=2 noddebs")
  string(TIMESTAMP started "%s")
  execute_process(COMMAND "${DPKG_BUILDPACKAGE}" -b -us -uc
    WORKING_DIRECTORY "${tree}" RESULT_VARIABLE rc)
  string(TIMESTAMP ended "%s")
  math(EXPR seconds "${ended} - ${started}")
  message(STATUS "dpkg-buildpackage took ${seconds} s")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dpkg-buildpackage -b -us -uc failed (${rc})")
  endif()
  deb_files(debs)
  string(REPLACE ";" "\n  " shown "${debs}")
  message(STATUS "built:\n  ${shown}")
  # The build tree is no longer needed once the packages are whole; a failed
  # build keeps it for a look.
  file(REMOVE_RECURSE "${tree}")

elseif(STEP STREQUAL "deb_contents")
  # One row per package: its name, files it must hold (as dpkg-deb -c lists
  # them), and packages its Depends must name, as dh_shlibdeps computed them.
  set(rows
    "libxeltgraficos0|/libxeltgraficos\\.so\\.0 |/libxeltgraficos-qtgui\\.so\\.0 |/libxeltgraficos-qt\\.so\\.0 |libqt6widgets6|libstdc\\+\\+6"
    "libxeltgraficos-dev|/include/xeltgraficos/qt/xeltgraf_widget\\.h|/include/xeltgraficos/quick/xeltgraf_item\\.h|/pkgconfig/xeltgraficos-quick\\.pc|/cmake/XeltGraficos/XeltGraficosQuickTargets\\.cmake|qt6-declarative-dev|/include/xeltgraficos/host/export\\.h|/libxeltgraficos-qtgui\\.so -> |/pkgconfig/xeltgraficos-qtgui\\.pc|/cmake/XeltGraficos/XeltGraficosQtGuiTargets\\.cmake|/libxeltgraficos-qt\\.so -> |/pkgconfig/xeltgraficos-qt\\.pc|/cmake/XeltGraficos/XeltGraficosQtTargets\\.cmake|libxeltgraficos0 \\(= ${VERSION}\\)|qt6-base-dev"
    "libxeltgraficos-designer|/qt6/plugins/designer/libxeltgraf_designer\\.so|/cmake/XeltGraficos/XeltGraficosDesignerTargets\\.cmake|libxeltgraficos0|libqt6designer6"
    "xeltgraf|/usr/bin/xeltgraf|libxeltgraficos0 \\(= ${VERSION}\\)|libqt6printsupport6"
    "libxeltgraficos-quick0|/libxeltgraficos-quick\\.so\\.0 |libxeltgraficos0 \\(= ${VERSION}\\)|libqt6quick6|libqt6qml6"
    "qml6-module-xeltgraficos|/qt6/qml/XeltGraficos/qmldir|/qt6/qml/XeltGraficos/libxeltgraficos_quickplugin\\.so|/qt6/qml/XeltGraficos/xeltgraficos_quick\\.qmltypes|libxeltgraficos-quick0 \\(= ${VERSION}\\)|qml6-module-qtquick-controls")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" row "${row}")
    list(POP_FRONT row package)
    deb_of(deb ${package})
    run_output(files dpkg-deb -c "${deb}")
    run_output(depends dpkg-deb -f "${deb}" Depends)
    set(missing "")
    foreach(want IN LISTS row)
      if(want MATCHES "^/")
        if(NOT files MATCHES "${want}")
          list(APPEND missing "file ${want}")
        endif()
      elseif(NOT depends MATCHES "(^|, )${want}")
        list(APPEND missing "dependency ${want}")
      endif()
    endforeach()
    fail_listing("${package} (Depends: ${depends}) lacks" "${missing}")
    if(files MATCHES "/detail/")
      message(FATAL_ERROR "${package} holds internal headers")
    endif()
  endforeach()

elseif(STEP STREQUAL "deb_lintian")
  file(GLOB changes "${DEB_WORK}/*.changes")
  if(NOT changes)
    message(FATAL_ERROR "no .changes in ${DEB_WORK}: package.deb.build failed or did not run")
  endif()
  # Errors fail; warnings and the rest are shown.
  execute_process(COMMAND "${LINTIAN}" --fail-on error --display-info ${changes} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian reports errors (${rc})")
  endif()

elseif(STEP STREQUAL "deb_consumer")
  # The packages unpacked as they would be installed, into a root of our own:
  # the CMake package and the .pc files find their prefix from their place.
  set(root "${WORK}/${NAME}.root")
  fresh_dir("${root}")
  deb_files(debs)
  foreach(deb IN LISTS debs)
    run(dpkg-deb -x "${deb}" "${root}")
  endforeach()
  file(GLOB pc_dirs "${root}/usr/lib/*/pkgconfig")
  list(GET pc_dirs 0 pc_dir)
  get_filename_component(libdir "${pc_dir}" DIRECTORY)
  # The library folder stands for the system's, as after apt-get install.
  set(ENV{LD_LIBRARY_PATH} "${libdir}")
  consumers_with_find_package("${root}/usr" "${NAME}")
  if(PKG_CONFIG)
    file(RELATIVE_PATH LIBDIR "${root}/usr" "${libdir}")
    set(INCLUDEDIR include)
    consumers_with_pkg_config("${pc_dir}" "${root}/usr" "${WORK}/${NAME}.pkg_config")
  endif()
  # The packaged tool draws.
  set(ENV{QT_QPA_PLATFORM} offscreen)
  run("${root}/usr/bin/xeltgraf" dibujar -o "${WORK}/${NAME}.png" "${SOURCE_DIR}/examples/ventas.csv")
  if(NOT EXISTS "${WORK}/${NAME}.png")
    message(FATAL_ERROR "the packaged xeltgraf wrote no picture")
  endif()

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
