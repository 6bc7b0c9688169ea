#!/usr/bin/env python3
# Measuring aid for the bench, not part of the program: two builds' kelvaro-bench side by side
# on one store, in alternating pairs (old, new, old, new, ...), so a busy machine's drift falls on
# both alike. Per row and build it prints the median and range of the pairs' figures (the time
# the row prints, the process's peak resident memory, and the list's peak where the row prints
# one) and the ratio new / old.
#   python3 bench/vergleich/paare.py --alt ALT/kelvaro-bench --neu NEU/kelvaro-bench \
#       --datei STORE --paare 3 --laeufe 5 find_price suchtreffer tabelle_laden_nach_fremdem_schreiben
# The store is never written: the bench measures on its own copy in TMPDIR (set it to a folder
# with room for one copy). A bench process whose CPU time stands still for --haengt seconds
# after its figure is printed is ended: a build that hangs at its end still gives its figure.
import argparse
import os
import re
import statistics
import subprocess
import sys
import threading
import time


def cpu_zeit(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            felder = f.read().rsplit(")", 1)[1].split()
        return int(felder[11]) + int(felder[12])  # utime + stime
    except OSError:
        return None


def kindprozess(pid):
    # /usr/bin/time's one child: the bench itself.
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            kinder = f.read().split()
        return int(kinder[0]) if kinder else None
    except OSError:
        return None


def messen(bench, datei, zeile, laeufe, haengt):
    befehl = ["/usr/bin/time", "-f", "MAXRSS %M", bench, "messen", datei, zeile, "--laeufe", str(laeufe)]
    prozess = subprocess.Popen(befehl, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    ausgabe = []
    leser = threading.Thread(target=lambda: ausgabe.extend(prozess.stdout), daemon=True)
    leser.start()
    zuletzt, seit = None, time.monotonic()
    while prozess.poll() is None:
        time.sleep(1)
        kind = kindprozess(prozess.pid)
        t = cpu_zeit(kind) if kind else None
        if t != zuletzt:
            zuletzt, seit = t, time.monotonic()
        elif kind and time.monotonic() - seit > haengt and any(l.startswith(zeile + ":") for l in ausgabe):
            print(f"  {zeile}: {bench} steht nach seiner Zahl still, beendet", file=sys.stderr)
            os.kill(kind, 15)
    leser.join(5)
    text = "".join(ausgabe)
    m = re.search(r"^" + re.escape(zeile) + r": ([\d.]+) ms \(min", text, re.M)
    rss = re.search(r"MAXRSS (\d+)", text)
    spitze = re.search(r"Spitze (\d+) MB", text)
    if not m:
        print(text[-800:], file=sys.stderr)
    return {
        "ms": float(m.group(1)) if m else None,
        "speicher_mb": int(rss.group(1)) / 1024 if rss else None,
        "spitze_mb": float(spitze.group(1)) if spitze else None,
    }


def main():
    p = argparse.ArgumentParser(description="Zwei Builds der Bench in abwechselnden Paaren")
    p.add_argument("--alt", required=True)
    p.add_argument("--neu", required=True)
    p.add_argument("--datei", required=True)
    p.add_argument("--paare", type=int, default=3)
    p.add_argument("--laeufe", type=int, default=5)
    p.add_argument("--haengt", type=float, default=40)
    p.add_argument("zeilen", nargs="+")
    a = p.parse_args()
    print("| Vorgang | Maß | alt: Median (Spanne) | neu: Median (Spanne) | neu/alt |")
    print("|---|---|---|---|---|")
    for zeile in a.zeilen:
        werte = {"alt": [], "neu": []}
        for _ in range(a.paare):
            for seite in ("alt", "neu"):
                werte[seite].append(messen(getattr(a, seite), a.datei, zeile, a.laeufe, a.haengt))
        for mass in ("ms", "speicher_mb", "spitze_mb"):
            alt = [w[mass] for w in werte["alt"] if w[mass] is not None]
            neu = [w[mass] for w in werte["neu"] if w[mass] is not None]
            if not alt or not neu:
                continue
            ma, mn = statistics.median(alt), statistics.median(neu)
            print(f"| {zeile} | {mass} | {ma:.1f} ({min(alt):.1f}–{max(alt):.1f}) | "
                  f"{mn:.1f} ({min(neu):.1f}–{max(neu):.1f}) | {mn / ma:.2f} |", flush=True)


if __name__ == "__main__":
    main()
