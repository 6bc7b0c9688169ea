#!/usr/bin/env bash
# Smoke run of the benchmark program: every operation it names, once, on a small generated
# file, so that no operation breaks unseen. The list comes from the program itself
# (`kelvaro-bench operationen`), so a new operation joins by itself. Each operation checks its
# own work and ends the program with a non-zero code when that fails; every operation runs,
# and the run fails when any of them did.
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
if ! "$bench" erzeugen "$datei" --quellen "$quellen" --verlauf "$verlauf" >"$ordner/erzeugen.txt" 2>&1; then
  cat "$ordner/erzeugen.txt"
  echo "Rauchlauf: erzeugen ist fehlgeschlagen." >&2
  exit 1
fi
echo "erzeugt in $(($(date +%s) - beginn)) s: $(grep -m 1 " Quellen, " "$ordner/erzeugen.txt")"

mapfile -t vorgaenge < <("$bench" operationen)
if [ ${#vorgaenge[@]} -eq 0 ]; then
  echo "Rauchlauf: kelvaro-bench nennt keine Vorgänge." >&2
  exit 1
fi

fehlgeschlagen=()
for vorgang in "${vorgaenge[@]}"; do
  start=$(date +%s%N)
  timeout --kill-after=10 "$grenze_s" "$bench" messen "$datei" "$vorgang" --laeufe 1 >"$ordner/ausgabe.txt" 2>&1
  code=$?
  ms=$((($(date +%s%N) - start) / 1000000))
  if [ $code -eq 0 ] && grep -q "^$vorgang: " "$ordner/ausgabe.txt"; then
    echo "ok     $vorgang ($ms ms)"
  else
    echo "FEHLER $vorgang (Code $code, $ms ms):"
    sed 's/^/    /' "$ordner/ausgabe.txt"
    fehlgeschlagen+=("$vorgang")
  fi
done

echo "Rauchlauf: ${#vorgaenge[@]} Vorgänge in $(($(date +%s) - beginn)) s, ${#fehlgeschlagen[@]} fehlgeschlagen."
if [ ${#fehlgeschlagen[@]} -gt 0 ]; then
  echo "Fehlgeschlagen: ${fehlgeschlagen[*]}" >&2
  exit 1
fi
