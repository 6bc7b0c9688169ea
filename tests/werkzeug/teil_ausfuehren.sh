#!/usr/bin/env bash
# Runs one share of a test program's functions: the K-th of N runs of neighbouring functions in
# the order the file declares them (a file keeps the functions of one concern together), so a
# long test becomes N ctest tests that each end well inside their time-out. Every function
# belongs to exactly one share.
#
#   teil_ausfuehren.sh TESTPROGRAMM K N
set -euo pipefail
programm="${1:?Aufruf: $0 TESTPROGRAMM K N}"
k="${2:?}"
n="${3:?}"
mapfile -t alle < <("$programm" -functions | sed 's/()$//')
if [ ${#alle[@]} -eq 0 ]; then
  echo "Teil: $programm nennt keine Funktionen." >&2
  exit 1
fi
von=$(( (${#alle[@]} * (k - 1)) / n ))
bis=$(( (${#alle[@]} * k) / n ))
teil=("${alle[@]:von:bis-von}")
if [ ${#teil[@]} -eq 0 ]; then
  echo "Teil $k von $n: keine Funktionen."
  exit 0
fi
exec "$programm" "${teil[@]}"
