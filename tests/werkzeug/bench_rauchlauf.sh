#!/usr/bin/env bash
# Smoke run of the benchmark program: every operation it names, once, on a small generated
# file, so that no operation breaks unseen. The list comes from the program itself
# (`kelvaro-bench operationen`), so a new operation joins by itself. Each operation checks its
# own work and ends the program with a non-zero code when that fails; every operation runs,
# and the run fails when any of them did. One operation runs once more over 1,000 sources.
#
#   bench_rauchlauf.sh KELVARO-BENCH [QUELLEN] [VERLAUF]
set -uo pipefail

bench="${1:?Aufruf: $0 KELVARO-BENCH [QUELLEN] [VERLAUF]}"
quellen="${2:-300}"
verlauf="${3:-100}"
# One operation that hangs must not hold the others back.
grenze_s=300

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
# Runs one operation once: ausfuehren DATEI VORGANG [ZUSATZ], ZUSATZ naming the run in the lines.
ausfuehren() {
  local name="$2${3:+ $3}"
  local start code ms
  start=$(date +%s%N)
  timeout --kill-after=10 "$grenze_s" "$bench" messen "$1" "$2" --laeufe 1 >"$ordner/ausgabe.txt" 2>&1
  code=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  if [ $code -eq 0 ] && grep -q "^$2: " "$ordner/ausgabe.txt"; then
    echo "ok     $name ($ms ms)"
  else
    echo "FEHLER $name (Code $code, $ms ms):"
    sed 's/^/    /' "$ordner/ausgabe.txt"
    fehlgeschlagen+=("$name")
  fi
}

erzeugen "$datei" "$quellen" "$verlauf"

mapfile -t vorgaenge < <("$bench" operationen)
if [ ${#vorgaenge[@]} -eq 0 ]; then
  echo "Rauchlauf: kelvaro-bench nennt keine Vorgänge." >&2
  exit 1
fi

for vorgang in "${vorgaenge[@]}"; do
  ausfuehren "$datei" "$vorgang"
done

# Counts from 1,000 on are shown grouped ("1.000"), which the small file never reaches: one
# operation that compares a shown count runs once over 1,000 sources.
tausend="$ordner/tausend.db"
erzeugen "$tausend" 1000 2
ausfuehren "$tausend" abruf_zuruecknehmen "(1.000 Quellen)"

echo "Rauchlauf: $((${#vorgaenge[@]} + 1)) Vorgänge in $(($(date +%s) - beginn)) s, ${#fehlgeschlagen[@]} fehlgeschlagen."
if [ ${#fehlgeschlagen[@]} -gt 0 ]; then
  echo "Fehlgeschlagen: ${fehlgeschlagen[*]}" >&2
  exit 1
fi
