#pragma once
// The local cache of product pictures: the folder "bilder" in the data folder, one file per
// picture address, named after the address alone. The folder is the whole state; nothing is
// kept in memory apart from the transfers on their way. Fetching never blocks the caller.

#include "bilder/dekoder_protokoll.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace bilder {

// Largest accepted response body of one picture.
inline constexpr qint64 HOECHSTENS_BYTES = 3145728;
// Largest edge of a stored picture, in pixels.
inline constexpr int KANTENLAENGE = 320;
// Cap on the summed size of all files in the folder.
inline constexpr qint64 CACHE_MAX_BYTES = 67108864;
// Picture extensions recognised in an address, in this order.
const QStringList& ERLAUBT();

// The cached copy of the picture at `adresse` (a non-empty file), or the empty text; also
// for an empty address. Never downloads. basis::Laufzeitfehler when the folder cannot be
// created.
QString vorhanden(const QString& adresse);
// The same as vorhanden.
QString pfad(const QString& adresse);

// Called once on the thread of the context object with the path of the cached picture, or
// the empty text when there is none to be had.
using Fertig = std::function<void(const QString& pfad)>;

// Fetches the picture at `adresse` into the cache unless it is there already and returns at
// once; `fertig` runs later (never inside this call) unless `kontext` is gone by then. A
// picture in the cache or being fetched already is handed over as it is. Otherwise only http
// and https addresses are fetched (the scheme in any case), and none whose host is a literal
// address of this machine or a local network (http::adresse_oertlich), "localhost" or a name
// without a dot (the address comes from a page; basis::host_oertlich_oder_ip judges names),
// nor one whose connection reaches such an address (apart from a proxy the program uses),
// unless it lies on the server (scheme, host and port) of `seite`, the page that names the
// picture, where it is given; redirects likewise, each hop and its connection. The transfer
// runs on a fetch thread through the program's HTTP client. Only a response whose type names
// a picture, of at most HOECHSTENS_BYTES, within `zeitgrenze_s` seconds for the whole
// transfer. What arrives is decoded in the helper process (bilder::dekodieren: every format
// Qt reads apart from SVG, within HOECHSTENS_SPEICHER and HOECHSTENS_MS), shrunk to
// KANTENLAENGE, and stored re-encoded, never as it came. Failures are no errors: `fertig` gets
// the empty text, also once the program is quitting (auftraege::ausgang). A fetch whose every
// waiter withdrew (bilder::zurueckziehen) or went ends without a file.
void holen(const QString& adresse, const QString& seite, QObject* kontext, Fertig fertig, int zeitgrenze_s = 8);
void holen(const QString& adresse, QObject* kontext, Fertig fertig, int zeitgrenze_s = 8);
// The same without an answer, for a fetch ahead of time.
void holen(const QString& adresse, const QString& seite, int zeitgrenze_s = 8);
void holen(const QString& adresse, int zeitgrenze_s = 8);

// Called once on the thread of the context object with the picture, or a null one when there
// is none to be had.
using Gezeigt = std::function<void(const QImage& bild)>;
// How a picture for the screen is read: its largest edge (1 to 1024), the largest file taken,
// and whether a file the decoder condemns goes (the cache's own files) or stays (files that
// belong to rows, whose owner decides).
struct Ansicht {
    int kante = KANTENLAENGE;
    // As large as the helper takes: another program may have put a larger picture than a
    // download into the folder.
    qint64 max_bytes = protokoll::EINGABE_MAX_BYTES;
    bool verworfene_loeschen = true;
};
// The picture at `pfad` for the screen: decoded in the helper like any file from outside (the
// folder may hold what another program put there), at most `ansicht.kante` a side, on a fetch
// thread; `fertig` runs later (never inside this call) unless `kontext` is gone by then or has
// asked for another picture since: a context waits for one picture at a time, and the one it
// asked for before is withdrawn (bilder::Widerruf), so the picture asked for last never waits
// for those before it. A larger file than `ansicht.max_bytes` gives a null picture. Never
// blocks the caller; the way out ends it with a null picture.
void zeigen(const QString& pfad, QObject* kontext, Gezeigt fertig, const Ansicht& ansicht = {});
// Withdraws the picture `kontext` waits for, if any: its `fertig` never runs.
void zeigen_zurueckziehen(QObject* kontext);
// Withdraws all `kontext` waits for: the picture for the screen (zeigen_zurueckziehen) and
// its fetches (holen), whose `fertig` never runs. A fetch nobody else waits for (a fetch
// ahead of time included) goes: a transfer under way or not begun yet ends, and its decode
// leaves the helper, so the picture asked for next waits for none of them. A context that is
// destroyed withdraws its fetches the same way.
void zurueckziehen(QObject* kontext);

// The edges of a PNG or a JPEG in the form the program writes, read as the decoder reads the
// file's bytes (all of them), without decoding anything: a PNG's header where every chunk is
// one Qt's writer makes and its compressed rows are no more than they can need, up to its end;
// a JPEG's one frame before its scans, of which it holds no more than a writer makes. Invalid
// when they name none or the file holds anything else. Also for the program's other pictures
// (receipts): what passes is a file in its own writer's plain form.
QSize kopfgroesse(const QByteArray& kopf);

// What bereinigen did, in bytes of the folder and files removed.
struct Bereinigung {
    qint64 vorher = 0;
    qint64 nachher = 0;
    qint64 frei = 0;
    qint64 verwaist = 0;
    // False when the way out, the caller or the decoder's failures stopped it: the files not
    // reached yet stay as they are, and the folder was not trimmed to its cap.
    bool vollstaendig = true;
    // Why it stopped when the decoder failed picture after picture, for the user; else empty.
    QString meldung;
};
// Told before each file (`erledigt` of `gesamt`) and once at the end; false stops the clean-up.
using Fortschritt = std::function<bool(int erledigt, int gesamt)>;
// Removes every file that none of `adressen` (the picture addresses in use, exactly as
// stored; empty entries are skipped) names and every leftover ".tmp" file, re-encodes kept
// pictures that are too big (deleting only what loads no picture; one too big for the
// decoder's room stays as it is), and keeps the folder under `max_bytes`, oldest files first. A
// kept file is decoded only when it is over 120 KiB or it is not in the form the program
// writes with edges that fit (kopfgroesse). Stops at the way out (auftraege::ausgang), and
// with a `meldung` after three helper failures in a row. Any thread but the GUI thread: it
// may wait for the decoder.
Bereinigung bereinigen(const QStringList& adressen = {}, qint64 max_bytes = CACHE_MAX_BYTES,
                       const Fortschritt& fortschritt = {});
// Deletes everything in the folder that can be deleted; returns how many entries went.
int platz_freigeben();

// --- inside the cache, open for tests ---
// The folder, created when missing.
QString _ordner();
// The file of an address in the folder, whether or not it exists.
QString _dateiname(const QString& adresse);
// Re-encodes the picture at `pfad` when `immer` or when it is too big (another program's
// files too, as large as the helper takes); deletes a file that the decoder finds no picture
// or over its bounds (see holen), and leaves it as it is when the decoder fails or finds it
// too big for its room by its header (bilder::Befund). The path when a file is there
// afterwards, else the empty text.
QString _verkleinern(const QString& pfad, bool immer = false);
// Deletes the oldest files until the folder holds at most `max_bytes`; the bytes removed.
qint64 _groesse_begrenzen(qint64 max_bytes = CACHE_MAX_BYTES);
// Bytes of the regular files directly in the folder.
qint64 _belegt();

}  // namespace bilder
