#!/usr/bin/env bash
# Sets up a Debian 12 machine for Kelvaro, builds it, and then either starts the program
# ("starten", further arguments go to the program) or runs every test ("testen").
# Installing is idempotent and quiet when everything is there already.
set -euo pipefail

wurzel="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bau="${KELVARO_BAU:-$wurzel/build}"
modus="${1:-}"
[ $# -gt 0 ] && shift

case "$modus" in
  starten|testen) ;;
  *) echo "Aufruf: $0 starten [Argumente…] | testen" >&2; exit 2 ;;
esac

# 1. Missing Debian packages (the tests need a few more).
listen=("$wurzel/werkzeug/debian-pakete.txt")
if [ "$modus" = testen ]; then listen+=("$wurzel/werkzeug/debian-pakete-tests.txt"); fi
mapfile -t pakete < <(cat "${listen[@]}" | grep -Ev '^\s*(#|$)')
fehlend=()
for p in "${pakete[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    fehlend+=("$p")
  fi
done
# Another installation may hold the package manager's lock (a fresh machine's automatic
# updates often do): then apt-get is tried again until the lock is free, saying so, for at
# most KELVARO_APT_WARTEN seconds. Its messages in English, so that a refusal for the lock can
# be told from any other failure; its environment through sudo by `env`.
apt_warten="${KELVARO_APT_WARTEN:-600}"
apt_pause="${KELVARO_APT_PAUSE:-5}"
# "--still" first: apt-get's own output is dropped, the waiting line still shows.
apt_holen() {
  local beginn=$SECONDS gesagt="" fehler rc ausgabe
  if [ "${1:-}" = --still ]; then
    shift
    exec {ausgabe}>/dev/null
  else
    exec {ausgabe}>&1
  fi
  fehler="$(mktemp)"
  while :; do
    rc=0
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get "$@" >&"$ausgabe" 2>"$fehler" || rc=$?
    [ "$rc" -eq 0 ] && break
    if ! grep -qE 'Could not get lock|Unable to (acquire|lock)' "$fehler"; then
      cat "$fehler" >&2
      break
    fi
    if [ $((SECONDS - beginn)) -ge "$apt_warten" ]; then
      cat "$fehler" >&2
      echo "Die Paketverwaltung ist nach $((apt_warten / 60)) Minuten noch von einer anderen Installation belegt. Bitte später erneut starten." >&2
      break
    fi
    if [ -z "$gesagt" ]; then
      echo "Eine andere Installation belegt gerade die Paketverwaltung. Warte, bis sie fertig ist (höchstens $((apt_warten / 60)) Minuten) …"
      gesagt=1
    fi
    sleep "$apt_pause"
  done
  rm -f "$fehler"
  exec {ausgabe}>&-
  return "$rc"
}
if [ ${#fehlend[@]} -gt 0 ]; then
  echo "Installiere fehlende Pakete: ${fehlend[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  apt_holen update -qq
  apt_holen --still install -y -qq --no-install-recommends "${fehlend[@]}"
fi

# 2. Build (ccache keeps rebuilds short).
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout count relative, so a clone at another place reuses the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$wurzel}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
if [ ! -f "$bau/build.ninja" ]; then
  cmake -S "$wurzel" -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs="$(nproc)"
ninja -C "$bau" -j "$jobs" --quiet || { echo "Der Bau ist fehlgeschlagen." >&2; exit 1; }

# 3. Start or test.
if [ "$modus" = starten ]; then
  exec "$bau/programm/kelvaro" "$@"
fi
cd "$bau"
ctest --output-on-failure --timeout 600 -j "$jobs"
