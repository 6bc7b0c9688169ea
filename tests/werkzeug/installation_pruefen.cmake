# Installs the data component into a scratch prefix and checks that the shipped files land
# below app/ and assets/ beside the program's folder, as the build's program folder has them.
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
file(REMOVE_RECURSE "${ZIEL}")
message(STATUS "installed data found below ${ORDNER}")
