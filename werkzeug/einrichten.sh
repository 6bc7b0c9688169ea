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
if [ ${#fehlend[@]} -gt 0 ]; then
  echo "Installiere fehlende Pakete: ${fehlend[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${fehlend[@]}" >/dev/null
fi

# 2. Build (ccache keeps rebuilds short).
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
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
