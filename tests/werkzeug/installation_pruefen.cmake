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
# One request of the helper's exchange (bilder/dekoder_protokoll.h): the ICO at 64 px a side,
# no format named (the ICO's first picture, 16 px, comes back as it is). After its greeting,
# which must name the ICO reader, and its word that it took the picture, the answer's head is
# printed as "magic status width x height". The scripts lie in files: a command's arguments
# would be cut at their semicolons.
file(WRITE "${ZIEL}/anfrage.pl" "open(F, '<', $ARGV[0]) or die; binmode F; local $/; my $d = <F>;
binmode STDOUT; print 'KVA2', pack('VVV', 64, 0, length $d), $d;\n")
file(WRITE "${ZIEL}/antwort.pl" "binmode STDIN; read(STDIN, my $h, 8) == 8 or die; my ($m, $n) = unpack('a4V', $h);
$m eq 'KVH2' or die; read(STDIN, my $l, $n) == $n or die; (grep { $_ eq 'ico' } split(/ /, $l)) or die 'no ico reader';
read(STDIN, my $g, 4) == 4 or die; $g eq 'KVN2' or die;
read(STDIN, my $k, 28) == 28 or die;
my @w = unpack('a4V6', $k); print join(' ', $w[0], $w[1], $w[4] . 'x' . $w[5]);\n")
execute_process(COMMAND perl "${ZIEL}/anfrage.pl" "${ZIEL}/${ORDNER}/assets/kelvaro.ico"
                COMMAND "${ZIEL}/${ORDNER}/kelvaro-bilddekoder" 125829120 5
                COMMAND perl "${ZIEL}/antwort.pl"
                RESULTS_VARIABLE ergebnisse OUTPUT_VARIABLE ausgabe ERROR_QUIET)
if(NOT ergebnisse STREQUAL "0;0;0" OR NOT ausgabe MATCHES "^KVB2 0 [1-9][0-9]*x[1-9][0-9]*$")
  message(FATAL_ERROR "the installed picture decoder does not decode the shipped ICO: ${ergebnisse}, ${ausgabe}")
endif()
file(REMOVE_RECURSE "${ZIEL}")
message(STATUS "installed data found below ${ORDNER}")
