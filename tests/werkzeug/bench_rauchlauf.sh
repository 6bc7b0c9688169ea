#!/usr/bin/env bash
# Smoke run of the benchmark program: every operation it names, once, on a small generated
# file, so that no operation breaks unseen. The list comes from the program itself
# (`kelvaro-bench operationen`), so a new operation joins by itself. Each operation checks its
# own work and ends the program with a non-zero code when that fails; every operation runs,
# and the run fails when any of them did. They run in one call, as a user measures them all
# (each in a process of its own). One operation runs once more over 1,000 sources.
#
#   bench_rauchlauf.sh KELVARO-BENCH [QUELLEN] [VERLAUF]
set -uo pipefail

bench="${1:?Aufruf: $0 KELVARO-BENCH [QUELLEN] [VERLAUF]}"
quellen="${2:-300}"
verlauf="${3:-100}"
# A call that hangs ends the run in a bounded time (all operations take about four minutes on
# a quiet machine, ten on a busy one); inside ctest's 900 s for the whole smoke run.
grenze_s=780

ordner="$(mktemp -d)"
trap 'rm -rf "$ordner"' EXIT
datei="$ordner/klein.db"

beginn=$(date +%s)

# Writes a generated file: erzeugen DATEI QUELLEN VERLAUF.
erzeugen() {
  local start
  start=$(date +%s)
  if ! "$bench" erzeugen "$1" --quellen "$2" --verlauf "$3" >"$ordner/erzeugen.txt" 2>&1; then
    cat "$ordner/erzeugen.txt"
    echo "Rauchlauf: erzeugen ist fehlgeschlagen." >&2
    exit 1
  fi
  echo "erzeugt in $(($(date +%s) - start)) s: $(grep -m 1 " Quellen, " "$ordner/erzeugen.txt")"
}

fehlgeschlagen=()
# Runs operations once: ausfuehren DATEI ZUSATZ VORGANG..., ZUSATZ naming the run in the lines.
# With more than one operation the program measures every one it knows.
ausfuehren() {
  local datei="$1" zusatz="$2"
  shift 2
  local start code ms vorgang alle_da=1
  start=$(date +%s%N)
  if [ $# -eq 1 ]; then
    timeout --kill-after=10 "$grenze_s" "$bench" messen "$datei" "$1" --laeufe 1 >"$ordner/ausgabe.txt" 2>&1
  else
    timeout --kill-after=10 "$grenze_s" "$bench" messen "$datei" --laeufe 1 >"$ordner/ausgabe.txt" 2>&1
  fi
  code=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  for vorgang in "$@"; do
    if grep -q "^$vorgang: " "$ordner/ausgabe.txt"; then
      echo "ok     $vorgang${zusatz:+ $zusatz}"
    else
      echo "FEHLER $vorgang${zusatz:+ $zusatz}"
      fehlgeschlagen+=("$vorgang${zusatz:+ $zusatz}")
      alle_da=0
    fi
  done
  echo "Code $code in $ms ms"
  if [ $code -ne 0 ] || [ $alle_da -eq 0 ]; then
    sed 's/^/    /' "$ordner/ausgabe.txt"
    [ $alle_da -eq 1 ] && fehlgeschlagen+=("Aufruf${zusatz:+ $zusatz} (Code $code)")
  fi
}

erzeugen "$datei" "$quellen" "$verlauf"

mapfile -t vorgaenge < <("$bench" operationen)
if [ ${#vorgaenge[@]} -eq 0 ]; then
  echo "Rauchlauf: kelvaro-bench nennt keine Vorgänge." >&2
  exit 1
fi

ausfuehren "$datei" "" "${vorgaenge[@]}"

# Counts from 1,000 on are shown grouped ("1.000"), which the small file never reaches: one
# operation that compares a shown count runs once over 1,000 sources.
tausend="$ordner/tausend.db"
erzeugen "$tausend" 1000 2
ausfuehren "$tausend" "(1.000 Quellen)" abruf_zuruecknehmen

echo "Rauchlauf: $((${#vorgaenge[@]} + 1)) Vorgänge in $(($(date +%s) - beginn)) s, ${#fehlgeschlagen[@]} fehlgeschlagen."
if [ ${#fehlgeschlagen[@]} -gt 0 ]; then
  echo "Fehlgeschlagen: ${fehlgeschlagen[*]}" >&2
  exit 1
fi
