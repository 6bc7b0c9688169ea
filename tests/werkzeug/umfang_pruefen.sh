#!/usr/bin/env bash
# Fails when a file has MAX lines or more: the main window's header is a frame over its
# components, and new commands belong in those components.
#   umfang_pruefen.sh DATEI MAX
set -euo pipefail
zeilen=$(wc -l < "$1")
if [ "$zeilen" -ge "$2" ]; then
  echo "$1 hat $zeilen Zeilen (Grenze: unter $2). Neue Befehle gehören in ihre Komponente." >&2
  exit 1
fi
echo "$1: $zeilen Zeilen (Grenze: unter $2)."
