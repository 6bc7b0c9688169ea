#!/bin/sh
# Runs one test program inside its own D-Bus session with an unlocked gnome-keyring (Secret
# Service only), under a temporary HOME, so the user's own key ring is never touched.
# Usage: geheimdienst.sh PROGRAM [ARGS...]. Without dbus-run-session or gnome-keyring-daemon the
# program runs all the same and skips its store tests with the reason.
set -u
basis=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-geheimdienst.XXXXXX") || exit 1
trap 'rm -rf "$basis"' EXIT INT TERM
mkdir -p "$basis/home" "$basis/daten" "$basis/konfig" "$basis/cache" "$basis/laufzeit"
chmod 700 "$basis/laufzeit"
export HOME="$basis/home"
export XDG_DATA_HOME="$basis/daten"
export XDG_CONFIG_HOME="$basis/konfig"
export XDG_CACHE_HOME="$basis/cache"
export XDG_RUNTIME_DIR="$basis/laufzeit"
unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK

if ! command -v dbus-run-session >/dev/null 2>&1; then
    KELVARO_GEHEIMDIENST_FEHLT="dbus-run-session fehlt" "$@"
    exit $?
fi
dbus-run-session -- sh -c '
    if command -v gnome-keyring-daemon >/dev/null 2>&1; then
        # A throwaway password creates and unlocks the default "login" key ring (an empty one
        # leaves it uncreated, and creating it later would prompt).
        if ! printf "kelvaro-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>"$XDG_RUNTIME_DIR/daemon.log"; then
            export KELVARO_GEHEIMDIENST_FEHLT="gnome-keyring-daemon startet nicht: $(cat "$XDG_RUNTIME_DIR/daemon.log")"
        fi
    else
        export KELVARO_GEHEIMDIENST_FEHLT="gnome-keyring-daemon fehlt"
    fi
    "$@"
' sh "$@"
