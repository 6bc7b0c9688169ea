# Installs the data and program components into a scratch prefix and checks that the shipped
# files land below app/ and assets/ beside the program's folder, as the build's program folder
# has them, and that the picture decoder beside the program reads pictures there.
# Arguments: BAUORDNER (build tree), ZIEL (scratch prefix), ORDNER (program folder below the
# prefix), QUELLE (the source's app/ folder).
file(REMOVE_RECURSE "${ZIEL}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BAUORDNER}" --component daten --prefix "${ZIEL}"
                RESULT_VARIABLE ergebnis OUTPUT_QUIET)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${ergebnis}")
endif()
foreach(datei handbuch/handbuch_de.md handbuch/handbuch_en.md sprachen/en.json rechtstexte/agb_de.md)
  set(ziel "${ZIEL}/${ORDNER}/app/${datei}")
  if(NOT EXISTS "${ziel}")
    message(FATAL_ERROR "not installed: ${ziel}")
  endif()
  file(SHA256 "${ziel}" installiert)
  file(SHA256 "${QUELLE}/${datei}" quelle)
  if(NOT installiert STREQUAL quelle)
    message(FATAL_ERROR "installed copy differs: ${ziel}")
  endif()
endforeach()
if(NOT EXISTS "${ZIEL}/${ORDNER}/assets/kelvaro.png")
  message(FATAL_ERROR "assets not installed")
endif()
# The picture decoder lies beside the program and finds Qt's image readers from there: the
# shipped icon is an ICO, which only a reader plugin decodes.
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BAUORDNER}" --component programm --prefix "${ZIEL}"
                RESULT_VARIABLE ergebnis OUTPUT_QUIET)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "cmake --install of the program failed: ${ergebnis}")
endif()
foreach(programm kelvaro kelvaro-bilddekoder)
  if(NOT EXISTS "${ZIEL}/${ORDNER}/${programm}")
    message(FATAL_ERROR "not installed beside the program: ${programm}")
  endif()
endforeach()
execute_process(COMMAND "${ZIEL}/${ORDNER}/kelvaro-bilddekoder" 64 125829120
                INPUT_FILE "${ZIEL}/${ORDNER}/assets/kelvaro.ico"
                RESULT_VARIABLE ergebnis OUTPUT_VARIABLE ausgabe ERROR_QUIET)
if(NOT ergebnis EQUAL 0 OR NOT ausgabe MATCHES "^KVB1")
  message(FATAL_ERROR "the installed picture decoder does not decode the shipped ICO: ${ergebnis}")
endif()
file(REMOVE_RECURSE "${ZIEL}")
message(STATUS "installed data found below ${ORDNER}")
