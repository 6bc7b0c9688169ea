#!/usr/bin/env bash
# Runs one share of a test program's cases: the K-th of N runs of neighbouring cases (each
# function, or each row of a function with a table of rows) in the order the file declares
# them, so a long test becomes N ctest tests that each end well inside their time-out. Every
# case belongs to exactly one share.
#
#   teil_ausfuehren.sh TESTPROGRAMM K N
set -euo pipefail
programm="${1:?Aufruf: $0 TESTPROGRAMM K N}"
k="${2:?}"
n="${3:?}"
# "Klasse funktion [zeile]" → "funktion" or "funktion:zeile".
mapfile -t alle < <("$programm" -datatags | sed -e 's/^[^ ]* //' -e 's/ /:/')
if [ ${#alle[@]} -eq 0 ]; then
  echo "Teil: $programm nennt keine Fälle." >&2
  exit 1
fi
von=$(( (${#alle[@]} * (k - 1)) / n ))
bis=$(( (${#alle[@]} * k) / n ))
teil=("${alle[@]:von:bis-von}")
if [ ${#teil[@]} -eq 0 ]; then
  echo "Teil $k von $n: keine Fälle."
  exit 0
fi
exec "$programm" "${teil[@]}"
