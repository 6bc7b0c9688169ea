#!/usr/bin/env bash
# Syntax and type check of the Windows code paths with mingw-w64, against this machine's Qt
# headers: the Windows side cannot be linked here, but it must keep compiling.
#   windows_pruefen.sh QUELLWURZEL QT_KOPFDATEIEN
# Checks every source under app/ and tests/ that holds a Windows branch (Q_OS_WIN, _WIN32).
set -euo pipefail

wurzel="$1"
qt="$2"
uebersetzer="${KELVARO_MINGW:-x86_64-w64-mingw32-g++-posix}"

if ! command -v "$uebersetzer" >/dev/null; then
  echo "$uebersetzer fehlt (Debian-Paket g++-mingw-w64-x86-64-posix)." >&2
  exit 1
fi

cd "$wurzel"
mapfile -t dateien < <(grep -rlE --include='*.cpp' --include='*.h' 'Q_OS_WIN|_WIN32' app tests | sort)
if [ ${#dateien[@]} -eq 0 ]; then
  echo "Keine Quelle mit Windows-Zweig gefunden: die Suche stimmt nicht." >&2
  exit 1
fi

# Tests include the moc output of their own file; empty stand-ins are enough for a syntax check.
moc_ordner="$(mktemp -d)"
trap 'rm -rf "$moc_ordner"' EXIT
for d in "${dateien[@]}"; do
  case "$d" in */test_*.cpp) : > "$moc_ordner/$(basename "${d%.cpp}").moc" ;; esac
done

# The Qt module macros as the build sets them (QtTest needs them for its widget helpers);
# Qt's export macros become dllimport here, which its headers then warn about by the hundred.
schalter=(-std=c++20 -fsyntax-only -x c++ -Wno-attributes
  -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB -DQT_NETWORK_LIB -DQT_TESTLIB_LIB
  -Iapp/kern -Iapp/gui -Itests -I"$moc_ordner"
  -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" -I"$qt/QtNetwork" -I"$qt/QtTest"
  -I"$qt/QtWebEngineCore" -I"$qt/QtWebEngineWidgets"
  # Libraries mingw has no headers of (JSON, SQLite, OpenSSL, curl) come from the system,
  # after mingw's own C and C++ headers.
  -idirafter /usr/include -idirafter /usr/include/x86_64-linux-gnu)

export uebersetzer
printf '%s\n' "${dateien[@]}" | xargs -P "$(nproc)" -I{} bash -c '
  if ausgabe=$("$uebersetzer" "$@" {} 2>&1); then echo "ok      {}"; else echo "FEHLER  {}"; echo "$ausgabe"; exit 1; fi
' _ "${schalter[@]}" || { echo "Die Windows-Zweige übersetzen nicht." >&2; exit 1; }
echo "${#dateien[@]} Quellen mit Windows-Zweig geprüft."
