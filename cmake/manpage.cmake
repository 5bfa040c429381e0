# Writes the manual page of xeltgraf from its own help texts, so that the
# page says what `--help` says. Run with cmake -P:
#   TOOL     the built xeltgraf
#   VERSION  the project's version
#   OUT      the page to write (xeltgraf.1)
cmake_minimum_required(VERSION 3.25)

# No display is needed to print the help; a sanitizer build's leak report at
# exit is none of the page's business.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)

function(help out)
  execute_process(COMMAND "${TOOL}" ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "xeltgraf ${ARGN} --help failed (${rc})")
  endif()
  # The text as it is printed: no filling, roff's own characters escaped.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

help(general)
help(dibujar dibujar)
help(ver ver)
file(WRITE "${OUT}" ".TH XELTGRAF 1 \"\" \"xeltgraf ${VERSION}\" \"XeltGráficos\"
.SH NOMBRE
xeltgraf \\- gráficos XeltGraf desde la línea de órdenes
.SH DESCRIPCIÓN
${general}.SH \"XELTGRAF DIBUJAR\"
${dibujar}.SH \"XELTGRAF VER\"
${ver}")
