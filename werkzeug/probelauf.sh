#!/usr/bin/env bash
# The program tried as a user has it: a store of about 1 GB, a scheduled price run reading a
# local shop, a 100,000-row import started from the menu while the run reads, a second start
# during the import, and the window's answer time probed every 100 ms throughout.
#
#   bash werkzeug/probelauf.sh [--ohne-fenstermanager] [--groesse 1024x600] [--anzeige :35]
#                              [--bilder ORDNER] [--quellen N] [--verlauf H] [--zeilen Z]
#                              [--bau BAUORDNER] [--behalten]
#
# Defaults: openbox, 1366x768, display :35, 100,000 sources with 20 history rows each (about
# 1 GB), an import table of 100,000 rows (half of them sources the store has), build/ of this
# checkout. Needs the built program, kelvaro-bench, kelvaro-testweb and kelvaro-fensterprobe
# (ninja -C build kelvaro kelvaro-bench kelvaro-testweb kelvaro-fensterprobe), Xvfb, openbox,
# xdotool, xwininfo, sqlite3 and ImageMagick's import.
#
# What it does, in one temporary folder that it removes at the end (--behalten keeps it):
#  1. generates the store and the import table (kelvaro-bench erzeugen), accepts the terms in
#     it and sets the daily schedule to the next minute but one, so a run is due about a minute
#     after the start;
#  2. serves every source page of the store from the test web on 127.0.0.1 (kelvaro-testweb
#     --laden), counting each page it serves; the program reaches nothing else;
#  3. starts the program on its own X server and the probe beside it, opens "Import / Export" →
#     "Importieren" → "Artikelliste aus Excel oder CSV …" and chooses the file (the preview is
#     built), waits under the open window for the scheduled run's first page and clicks
#     "Importieren" once the run has read for 20 s;
#  4. starts the program a second time with that click, and notes its windows while the import
#     writes and after;
#  5. after the import and the list's reload lets the run read on, quits the second program,
#     cancels the run and quits the first, each as a user does (the title bar's button, and
#     Ctrl+Q where that does nothing; what it took is printed);
#  6. prints the pages served against the history rows the run stored, the probe's figures per
#     phase and what the second start did. Screenshots go to --bilder ORDNER when given.
#
# The clicks are placed from the windows' corners as the layout of 1366x768 and 1024x600 has
# them; every step that waits for the program has a bound and says what it waited for.
set -uo pipefail

ANZEIGE=:35
GROESSE=1366x768
FENSTERMANAGER=1
BILDER=""
QUELLEN=100000
VERLAUF=20
ZEILEN=100000
BAU="$(cd "$(dirname "$0")/.." && pwd)/build"
BEHALTEN=0
while [ $# -gt 0 ]; do
    case "$1" in
        --ohne-fenstermanager) FENSTERMANAGER=0 ;;
        --groesse) GROESSE="$2"; shift ;;
        --anzeige) ANZEIGE="$2"; shift ;;
        --bilder) BILDER="$2"; shift ;;
        --quellen) QUELLEN="$2"; shift ;;
        --verlauf) VERLAUF="$2"; shift ;;
        --zeilen) ZEILEN="$2"; shift ;;
        --bau) BAU="$2"; shift ;;
        --behalten) BEHALTEN=1 ;;
        -h|--help) sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "Unbekannte Angabe: $1 (--help nennt alle)" >&2; exit 2 ;;
    esac
    shift
done

PROGRAMM="$BAU/programm"
for datei in kelvaro kelvaro-bench kelvaro-testweb kelvaro-fensterprobe; do
    [ -x "$PROGRAMM/$datei" ] || { echo "Es fehlt $PROGRAMM/$datei (erst bauen)." >&2; exit 2; }
done
for werkzeug in Xvfb xdotool xwininfo sqlite3 import; do
    command -v "$werkzeug" >/dev/null || { echo "Es fehlt das Werkzeug $werkzeug." >&2; exit 2; }
done
[ "$FENSTERMANAGER" = 0 ] || command -v openbox >/dev/null || { echo "Es fehlt openbox (oder --ohne-fenstermanager)." >&2; exit 2; }

T="$(mktemp -d /tmp/kelvaro-probelauf.XXXXXX)"
GESTARTET=()
aufraeumen() {
    local pid
    for pid in "${GESTARTET[@]}"; do kill "$pid" 2>/dev/null; done
    sleep 1
    for pid in "${GESTARTET[@]}"; do kill -9 "$pid" 2>/dev/null; done
    if [ "$BEHALTEN" = 1 ]; then echo "Behalten: $T"; else rm -rf "$T"; fi
}
trap aufraeumen EXIT
trap 'exit 130' INT TERM

jetzt_ms() { date +%s%3N; }
marke() { echo "$(jetzt_ms) $1" >> "$T/phasen.txt"; echo "[$(date +%H:%M:%S)] $1"; }
bild() {
    [ -n "$BILDER" ] || return 0
    mkdir -p "$BILDER"
    DISPLAY=$ANZEIGE import -window root "$BILDER/$1.png" 2>/dev/null
}
abbruch() {
    echo "ABBRUCH: $*" >&2
    bild abbruch
    exit 1
}
beendet() { ! kill -0 "$1" 2>/dev/null; }
# Waits up to $1 seconds for the command after it to succeed (a command, so that it is run
# again at each try: no "$(...)" in its arguments).
warten_bis() {
    local grenze=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$grenze" ] || return 1
        sleep 0.2
    done
}

# ---- 1. The data folder, the store and the import table.
mkdir -p "$T"/{home,roaming,local,cache,config,tmp,laufzeit}
chmod 700 "$T/laufzeit"
export HOME="$T/home" APPDATA="$T/roaming" LOCALAPPDATA="$T/local" XDG_DATA_HOME="$T/home/.local/share" \
       XDG_CACHE_HOME="$T/cache" XDG_CONFIG_HOME="$T/config" XDG_RUNTIME_DIR="$T/laufzeit" TMPDIR="$T/tmp"
echo "Ordner: $T"
echo "Erzeuge $QUELLEN Quellen mit je $VERLAUF Verlaufszeilen und eine Importtabelle von $ZEILEN Zeilen …"
QT_QPA_PLATFORM=offscreen "$PROGRAMM/kelvaro-bench" erzeugen "$T/erzeugt.db" --quellen "$QUELLEN" --verlauf "$VERLAUF" \
    --importzeilen "$ZEILEN" > "$T/erzeugen.log" 2>&1 || { cat "$T/erzeugen.log" >&2; abbruch "Die Datenbank ließ sich nicht erzeugen."; }
grep -v "^QStandardPaths\|^Als root" "$T/erzeugen.log"
rm -f "$T/erzeugt-import.xlsx"
mv "$T/erzeugt-import.csv" "$HOME/import.csv"
ORDNER="$(QT_QPA_PLATFORM=offscreen "$PROGRAMM/kelvaro-testweb" --startbereit "$T/erzeugt.db" 2>/dev/null | sed -n 's/^datenordner //p')"
[ -n "$ORDNER" ] || abbruch "Der Datenordner ließ sich nicht vorbereiten."
mkdir -p "$ORDNER"
DB="$ORDNER/kelvaro.db"
for endung in "" -wal -shm; do [ -e "$T/erzeugt.db$endung" ] && mv "$T/erzeugt.db$endung" "$DB$endung"; done
STORE_MB=$(( $(stat -c %s "$DB") / 1048576 ))
QUELLEN_VORHER=$(sqlite3 "$DB" "SELECT count(*) FROM artikel")

# ---- 2. The shop.
QT_QPA_PLATFORM=offscreen "$PROGRAMM/kelvaro-testweb" --laden "$DB" > "$T/laden.log" 2>"$T/laden.err" &
GESTARTET+=($!)
warten_bis 300 grep -q '^port ' "$T/laden.log" || abbruch "Der Test-Shop meldet keinen Port ($(tail -2 "$T/laden.err"))."
PORT=$(sed -n 's/^port \([0-9]*\) .*/\1/p' "$T/laden.log")
seiten() { grep -c '^seite ' "$T/laden.log"; }

# ---- 3. The X server and the program.
Xvfb "$ANZEIGE" -screen 0 "${GROESSE}x24" -nolisten tcp > "$T/xvfb.log" 2>&1 &
GESTARTET+=($!)
warten_bis 20 env DISPLAY="$ANZEIGE" xdotool getdisplaygeometry >/dev/null 2>&1 || abbruch "Xvfb $ANZEIGE startet nicht."
export DISPLAY="$ANZEIGE"
if [ "$FENSTERMANAGER" = 1 ]; then
    openbox > "$T/openbox.log" 2>&1 &
    GESTARTET+=($!)
    sleep 1
fi

# The run is due at the first full minute a minute after the start: the schedule checks every
# minute from the window's start, so the run starts one or two minutes after it.
FAELLIG=$(( ($(date +%s) + 119) / 60 * 60 ))
sqlite3 "$DB" "INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES
    ('zeitplan_aktiv', '1'), ('zeitplan_modus', 'taeglich'), ('zeitplan_uhrzeit', '$(date -d @$FAELLIG +%H:%M)'),
    ('letzter_lauf', '$(date -d @$((FAELLIG - 3600)) +%Y-%m-%dT%H:%M:%S)'), ('in_ablage_minimieren', '0')"
BEGINN_ISO=$(date +%Y-%m-%dT%H:%M:%S)

programm_starten() {
    local umgebung=(LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=xcb
        QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=http://127.0.0.1:$PORT --ignore-certificate-errors"
        http_proxy="http://127.0.0.1:$PORT" https_proxy="http://127.0.0.1:$PORT" no_proxy=)
    [ "$(id -u)" = 0 ] && umgebung+=(QTWEBENGINE_DISABLE_SANDBOX=1)
    env "${umgebung[@]}" "$PROGRAMM/kelvaro" > "$1" 2>&1 &
}
marke start
programm_starten "$T/programm.log"
P1=$!
GESTARTET+=($P1)
"$PROGRAMM/kelvaro-fensterprobe" --pid "$P1" --csv "$T/probe.csv" > "$T/probe.txt" 2>&1 &
PROBE=$!
GESTARTET+=($PROBE)

# xdotool's conditions are joined by "and" only with --all.
hauptfenster() { xdotool search --all --onlyvisible --pid "$1" --name '^Kelvaro$' 2>/dev/null | head -1; }
hat_hauptfenster() { [ -n "$(hauptfenster "$P1")" ]; }
warten_bis 180 hat_hauptfenster || abbruch "Das Hauptfenster erscheint nicht ($(tail -3 "$T/programm.log"))."
marke hauptfenster
W1=$(hauptfenster $P1)
bild hauptfenster
# Where the ribbon's controls lie (from the window's top left): the header is compact below a
# window width of 1200.
if [ "$(xwininfo -id "$W1" | awk '/Width:/{print $NF}')" -ge 1200 ]; then
    SEITE_IMPORT=680; SEITE_ARTIKEL=370; KNOPF_ABBRECHEN=644
else
    SEITE_IMPORT=413; SEITE_ARTIKEL=103; KNOPF_ABBRECHEN=504
fi

# Clicks at a point measured from a window's left or right and top or bottom edge (negative:
# from the right / bottom).
klick() {
    local fenster=$1 dx=$2 dy=$3 x y breite hoehe
    eval "$(xwininfo -id "$fenster" | awk '/Absolute upper-left X/{print "x="$NF} /Absolute upper-left Y/{print "y="$NF}
                                             /Width:/{print "breite="$NF} /Height:/{print "hoehe="$NF}')"
    [ "$dx" -lt 0 ] && dx=$(( breite + dx ))
    [ "$dy" -lt 0 ] && dy=$(( hoehe + dy ))
    xdotool mousemove $(( x + dx )) $(( y + dy )) click 1
}

# ---- The import window, opened from the menu before the run is due (the ribbon's button
# waits while a run reads; the window stays open under the run, as a user leaves it).
sleep 5
marke importfenster
klick "$W1" "$SEITE_IMPORT" 24     # the page "Import / Export"
sleep 1
klick "$W1" 132 65     # "Importieren"
sleep 1
xdotool key Down Return
dialog() { xdotool search --all --onlyvisible --pid "$P1" --name '^Artikel importieren' 2>/dev/null | head -1; }
hat_dialog() { [ -n "$(dialog)" ]; }
warten_bis 30 hat_dialog || abbruch "Das Importfenster erscheint nicht."
DIALOG=$(dialog)
sleep 1
# "Datei auswählen …" lies below the file's description, which a low window shows folded.
hat_dateiwahl() { [ -n "$(xdotool search --all --onlyvisible --pid "$P1" --name '^Datei ausw' 2>/dev/null | head -1)" ]; }
for hoehe in 217 110; do
    klick "$DIALOG" 100 "$hoehe"
    warten_bis 10 hat_dateiwahl && break
done
hat_dateiwahl || abbruch "Die Dateiwahl erscheint nicht."
sleep 1
xdotool type --delay 5 "$HOME/import.csv"
marke vorschau
xdotool key Return

# ---- The scheduled run, under the open window.
while [ "$(date +%s)" -lt "$FAELLIG" ]; do sleep 0.5; done
bild vorschau
marke laufstart
liest() { [ "$(seiten)" -gt 0 ]; }
warten_bis 240 liest || abbruch "Der geplante Lauf liest keine Seite."
marke lauf
sleep 20
echo "Seiten bis zum Import: $(seiten)"
bild lauf_unter_dem_importfenster

# ---- The import, while the run reads.
MARKE="$ORDNER/kelvaro-import.marke"
# Whether an import holds its mark: a shared lock on the file's first byte, asked with F_GETLK,
# which takes nothing (a lock of our own would keep the import from setting its mark).
import_schreibt() {
    python3 - "$MARKE" <<'PY'
import fcntl, os, struct, sys
try:
    fd = os.open(sys.argv[1], os.O_RDWR)
except OSError:
    sys.exit(1)
antwort = fcntl.fcntl(fd, fcntl.F_GETLK, struct.pack("hhxxxxqqixxxx", fcntl.F_WRLCK, 0, 0, 1, 0))
sys.exit(0 if struct.unpack("hhxxxxqqixxxx", antwort)[0] != fcntl.F_UNLCK else 1)
PY
}
# The button stays disabled while the preview is built: it is clicked until the import writes.
versuche=0
until import_schreibt; do
    versuche=$(( versuche + 1 ))
    [ "$versuche" -le 90 ] || abbruch "Der Import beginnt nicht."
    # The dialog's native window may be made anew (a question handed its focus back): found again.
    DIALOG=$(dialog)
    # A small import may have ended between two looks: the window closed with it.
    [ -n "$DIALOG" ] || break
    klick "$DIALOG" -77 -31   # "Importieren"
    if [ -z "${P2:-}" ]; then
        programm_starten "$T/zweiter.log"
        P2=$!
        GESTARTET+=($P2)
    fi
    warten_bis 2 import_schreibt
done
marke import
ZWEITER_FENSTER=""
fenster_des_zweiten() {
    local namen
    namen=$(xdotool search --all --onlyvisible --pid "$P2" --name '.' getwindowname %@ 2>/dev/null | sort -u | paste -sd '|')
    if [ -n "$namen" ] && [ "$namen" != "${ZWEITER_FENSTER##*; }" ]; then
        ZWEITER_FENSTER="${ZWEITER_FENSTER:+$ZWEITER_FENSTER; }$namen"
        echo "[$(date +%H:%M:%S)] zweiter Start zeigt: $namen$(import_schreibt && echo ' (der Import schreibt)')"
        bild "zweiter_start_$(echo "$namen" | tr -c 'A-Za-z0-9' '_' | cut -c1-40)"
    fi
}
import_laeuft() { fenster_des_zweiten; import_schreibt; }

# ---- The second start, while the import writes: started with the click, so that it meets
# the import on its way up.
while import_laeuft; do sleep 0.2; done
marke neuladen
ZWEITER_LIEF_BEIM_IMPORTENDE=$(kill -0 "$P2" 2>/dev/null && echo ja || echo nein)
eine_weile() { local bis=$(( $(date +%s) + $1 )); while [ "$(date +%s)" -lt "$bis" ]; do fenster_des_zweiten; sleep 0.2; done; }
eine_weile 15
marke danach
bild nach_dem_import
eine_weile 10

# Brings a window to the front, with a window manager as a click on it does.
vorholen() {
    if [ "$FENSTERMANAGER" = 1 ]; then xdotool windowactivate --sync "$1" 2>/dev/null; else xdotool windowraise "$1"; xdotool windowfocus "$1" 2>/dev/null; fi
    sleep 0.5
}
# Quits a program as a user does: its title bar's button (WM_DELETE_WINDOW), and where that
# does nothing within 15 s, Ctrl+Q. Prints what it took.
beenden_wie_ein_nutzer() {
    local pid=$1 fenster
    fenster=$(hauptfenster "$pid")
    "$PROGRAMM/kelvaro-fensterprobe" --schliessen --pid "$pid" > /dev/null 2>&1
    if warten_bis 15 beendet "$pid"; then echo "mit dem Schließknopf beendet"; return; fi
    bild "schliessknopf_ohne_wirkung_$pid"
    [ -n "$fenster" ] && vorholen "$fenster"
    xdotool key --clearmodifiers ctrl+q
    if warten_bis 60 beendet "$pid"; then echo "Schließknopf ohne Wirkung, mit Strg+Q beendet"; return; fi
    bild "beenden_haengt_$pid"
    kill "$pid"
    echo "weder Schließknopf noch Strg+Q beenden es (beendet mit SIGTERM)"
}
if kill -0 "$P2" 2>/dev/null; then
    ZWEITER_STATUS=$(beenden_wie_ein_nutzer "$P2")
else
    wait "$P2"; ZWEITER_STATUS="von selbst beendet (Rückgabe $?)"
fi

# ---- The run cancelled, the program quit.
marke abbruch
vorholen "$W1"
klick "$W1" "$SEITE_ARTIKEL" 24     # the page "Artikel"
sleep 1
klick "$W1" "$KNOPF_ABBRECHEN" 65     # "Abbrechen"
# Settled: no page for 10 s.
stand=-1; ruhig=0
for _ in $(seq 1 120); do
    neu=$(seiten)
    if [ "$neu" = "$stand" ]; then ruhig=$(( ruhig + 1 )); else ruhig=0; stand=$neu; fi
    [ "$ruhig" -ge 10 ] && break
    sleep 1
done
bild abgebrochen
marke ende
ERSTER_STATUS=$(beenden_wie_ein_nutzer "$P1")
wait "$PROBE" 2>/dev/null

# ---- Figures.
SEITEN=$(seiten)
grep '^seite ' "$T/laden.log" | cut -d' ' -f2 | sort -u > "$T/gelesen.txt"
sqlite3 "$DB" "SELECT DISTINCT artikel_id FROM verlauf WHERE zeitpunkt >= '$BEGINN_ISO'" | sort -u > "$T/gespeichert.txt"
ZEILEN_NEU=$(sqlite3 "$DB" "SELECT count(*) FROM verlauf WHERE zeitpunkt >= '$BEGINN_ISO'")
ohne_zeile=$(comm -23 "$T/gelesen.txt" "$T/gespeichert.txt" | paste -sd ' ')
IMPORTIERT=$(sqlite3 "$DB" "SELECT count(*) FROM artikel")
echo
echo "===== Ergebnis ($GROESSE, $([ "$FENSTERMANAGER" = 1 ] && echo openbox || echo ohne Fenstermanager)) ====="
echo "Datenbank: $STORE_MB MB, $QUELLEN_VORHER Quellen vor dem Import, $IMPORTIERT danach"
echo "Test-Shop: $SEITEN Seiten ausgeliefert, $(wc -l < "$T/gelesen.txt") verschiedene Quellen"
echo "Verlauf: $ZEILEN_NEU neue Zeilen für $(wc -l < "$T/gespeichert.txt") Quellen"
echo "  Status: $(sqlite3 "$DB" "SELECT status || ' ' || count(*) FROM verlauf WHERE zeitpunkt >= '$BEGINN_ISO' GROUP BY status" | paste -sd ',' | sed 's/,/, /g')"
echo "  Quellen ausgeliefert, aber ohne Verlaufszeile (ids): ${ohne_zeile:-keine}"
echo "Zweiter Start (mit dem Klick auf „Importieren“): Fenster ${ZWEITER_FENSTER:-keine}; lief beim Importende: $ZWEITER_LIEF_BEIM_IMPORTENDE; $ZWEITER_STATUS"
echo "Erster Start nach dem Abbruch des Laufs: $ERSTER_STATUS"
echo "Datenbank-Prüfung: $(sqlite3 "$DB" "PRAGMA quick_check" | head -3 | paste -sd ' ')"
echo "Antwortzeiten des Fensters (Probe alle 100 ms):"
"$PROGRAMM/kelvaro-fensterprobe" --auswerten "$T/probe.csv" "$T/phasen.txt"
[ -z "$BILDER" ] || echo "Bildschirmfotos: $BILDER"
