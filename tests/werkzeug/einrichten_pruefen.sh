#!/usr/bin/env bash
# Runs werkzeug/einrichten.sh against stand-ins for the package manager and the build tools:
# a package-manager lock held by another installation is waited for (saying so, once) and
# the installation then goes on; a lock that stays held ends with a German message after the
# wait; any other failure of apt-get ends at once, untried again. Nothing is installed or built.
#
#   einrichten_pruefen.sh QUELLORDNER

set -u

if [ $# -ne 1 ] || [ ! -f "$1/werkzeug/einrichten.sh" ]; then
    echo "Aufruf: $0 QUELLORDNER" >&2
    exit 2
fi
skript="$1/werkzeug/einrichten.sh"
arbeit="$(mktemp -d)"
trap 'rm -rf "$arbeit"' EXIT
fehler=0

# Stand-ins: every package counts as missing; apt-get refuses for the lock while the counter
# file holds a number above 0 (counting it down), or fails otherwise when "kaputt" exists.
mkdir -p "$arbeit/bin"
cat >"$arbeit/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat >"$arbeit/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "LC_ALL=${LC_ALL:-} DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} $*" >>"$STANDIN/aufrufe"
if [ -f "$STANDIN/kaputt" ]; then
    echo "E: Unable to locate package gibtesnicht" >&2
    exit 100
fi
rest=$(cat "$STANDIN/gesperrt" 2>/dev/null || echo 0)
if [ "$rest" -gt 0 ]; then
    echo $((rest - 1)) >"$STANDIN/gesperrt"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
echo "apt-get $1 fertig"
STUB
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$arbeit/bin/sudo"
for werkzeug in cmake ninja ctest; do
    printf '#!/usr/bin/env bash\necho "%s $*" >>"$STANDIN/bau"\n' "$werkzeug" >"$arbeit/bin/$werkzeug"
done
chmod +x "$arbeit/bin/"*

# Runs the set-up in mode "testen" with a fresh stand-in state; sets rc, aus and err.
lauf() {
    local fall="$1"
    export STANDIN="$arbeit/$fall"
    mkdir -p "$STANDIN/bau-ordner"
    rc=0
    KELVARO_BAU="$STANDIN/bau-ordner" KELVARO_APT_PAUSE=0 PATH="$arbeit/bin:$PATH" \
        bash "$skript" testen >"$STANDIN/aus" 2>"$STANDIN/err" || rc=$?
    aus="$(cat "$STANDIN/aus")"
    err="$(cat "$STANDIN/err")"
}
pruefe() {
    if ! eval "$2"; then
        echo "FEHLER ($1): $2"
        echo "--- Ausgabe:"; printf '%s\n' "$aus"
        echo "--- Fehlerausgabe:"; printf '%s\n' "$err"
        fehler=$((fehler + 1))
    fi
}
WARTEZEILE="Eine andere Installation belegt gerade die Paketverwaltung. Warte, bis sie fertig ist"

# 1. The lock is held for three attempts (update twice, install once), then free.
mkdir -p "$arbeit/gesperrt" && echo 3 >"$arbeit/gesperrt/gesperrt"
KELVARO_APT_WARTEN=600 lauf gesperrt
pruefe gesperrt '[ "$rc" -eq 0 ]'
pruefe gesperrt '[ "$(grep -c "^$WARTEZEILE" <<<"$aus")" -eq 1 ]'
pruefe gesperrt 'grep -q "höchstens 10 Minuten" <<<"$aus"'
pruefe gesperrt '[ "$(grep -c " update -qq" "$STANDIN/aufrufe")" -eq 4 ]'
pruefe gesperrt '[ "$(grep -c " install -y" "$STANDIN/aufrufe")" -eq 1 ]'
pruefe gesperrt '! grep -vq "^LC_ALL=C DEBIAN_FRONTEND=noninteractive " "$STANDIN/aufrufe"'
pruefe gesperrt 'grep -q "^ninja " "$STANDIN/bau" && grep -q "^ctest " "$STANDIN/bau"'

# 2. The lock stays held beyond the wait: a German message, no build.
mkdir -p "$arbeit/belegt" && echo 1000 >"$arbeit/belegt/gesperrt"
KELVARO_APT_WARTEN=0 lauf belegt
pruefe belegt '[ "$rc" -ne 0 ]'
pruefe belegt 'grep -q "Die Paketverwaltung ist nach 0 Minuten noch von einer anderen Installation belegt" <<<"$err"'
pruefe belegt 'grep -q "Could not get lock" <<<"$err"'
pruefe belegt '[ ! -f "$STANDIN/bau" ]'

# 3. Any other failure is not waited for.
mkdir -p "$arbeit/kaputt" && touch "$arbeit/kaputt/kaputt"
KELVARO_APT_WARTEN=600 lauf kaputt
pruefe kaputt '[ "$rc" -ne 0 ]'
pruefe kaputt '[ "$(wc -l <"$STANDIN/aufrufe")" -eq 1 ]'
pruefe kaputt '! grep -q "$WARTEZEILE" <<<"$aus"'
pruefe kaputt 'grep -q "Unable to locate package" <<<"$err"'

if [ "$fehler" -ne 0 ]; then
    echo "$fehler Prüfungen fehlgeschlagen"
    exit 1
fi
echo "Alle Prüfungen bestanden"
