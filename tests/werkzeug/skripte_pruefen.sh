#!/usr/bin/env bash
# Checks the syntax of every page script (<app>/<library>/<unit>/skripte/*.js) with
# `node --check`. Placeholders the program fills in are identifiers or JSON literals, so each
# file parses as it stands. Prints every failing file with node's message; exits non-zero when
# one fails, and also when none is found (a wrong folder would otherwise pass).
#
#   skripte_pruefen.sh APP_ORDNER

set -u

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "Aufruf: $0 APP_ORDNER" >&2
    exit 2
fi
NODE=${NODE:-node}
if ! command -v "$NODE" >/dev/null 2>&1; then
    echo "node nicht gefunden" >&2
    exit 2
fi

anzahl=0
fehler=0
while IFS= read -r -d '' datei; do
    anzahl=$((anzahl + 1))
    if ! meldung=$("$NODE" --check "$datei" 2>&1); then
        fehler=$((fehler + 1))
        echo "FEHLER: $datei"
        printf '%s\n' "$meldung"
    fi
done < <(find "$1" -path '*/skripte/*.js' -type f -print0 | sort -z)

if [ "$anzahl" -eq 0 ]; then
    echo "Keine Skripte unter $1/*/skripte/ gefunden" >&2
    exit 1
fi
echo "$anzahl Skripte geprüft, $fehler fehlerhaft"
[ "$fehler" -eq 0 ]
