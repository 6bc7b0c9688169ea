#pragma once
// The frame's helpers that need no window: texts of the status line, the field
// layout of a source, the list zoom's rules and the window geometry's arithmetic.

#include "basis/json.h"
#include "rueckfrage/rueckfrage.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class Zeile;
}

namespace mainwindow {

// "HH:MM" of an ISO 8601 time stamp; empty for an empty or unreadable text.
QString _uhrzeit(const QString& zeitpunkt);
// The sorted (name, selector) pairs of the fields with a non-empty selector.
using Feldaufbau = std::vector<std::pair<QString, QString>>;
Feldaufbau _feldaufbau(const basis::Json& felder);
Feldaufbau _feldaufbau(const std::vector<db::Zeile>& felder);
Feldaufbau _feldaufbau(const std::optional<std::vector<db::Zeile>>& felder);
// The status-line text about last values restored from the history at opening; nullopt
// when both counts are 0.
std::optional<QString> _wiederherstellungsmeldung(int preise, int feldwerte);
// Snaps a zoom percentage to tens (an exact half to the even neighbour), then clamps
// it to 70..160.
int _zoom_einrasten(long long prozent);
// The stored list zoom as start value: a whole number (blanks around it allowed)
// snapped and clamped like a slider value; 100 for anything else.
int _zoom_aus_einstellung(const QString& text);
// Strict hex: digit pairs in either case, blanks only between pairs; nullopt otherwise.
std::optional<QByteArray> _hex_lesen(const QString& text);
// The size without a usable stored geometry: 1380 x 840 at most, 40/60 px below the area.
QSize _vorgabegroesse(const QRect& nutzbar);
// The top-left corner that centres `rahmen` in `nutzbar`.
QPoint _mittig(QRect rahmen, const QRect& nutzbar);
// What pulling into the visible area changes: the frame's new corner, the new size.
struct Platzierung {
    std::optional<QPoint> ecke;
    std::optional<QSize> groesse;
};
Platzierung _sichtbar_platzieren(const QRect& nutzbar, const QRect& rahmen, const QSize& groesse);

// What a quit at this moment would cost, for its question's words.
struct Beendenlage {
    // A running import is held and would be discarded.
    bool import_verworfen = false;
    // Readings of the price run that still wait for a busy store (their sources' numbers).
    QStringList ungespeichert;
};
// The words of the quit: what each of its questions adds about the work the quit ends. The
// one place where they are built.
QString _beenden_folgen(const Beendenlage& lage);
// The question "Möchten Sie Kelvaro wirklich beenden?" with "Beenden" and "Abbrechen"
// (the default) and the box "Nicht mehr nachfragen", saying what the quit ends.
rueckfrage::Meldung _beenden_frage(const Beendenlage& lage);
// What a quit dropped (an import discarded, readings the store never took), kept beside the
// store at `datenbankpfad` for the next start, which names it once (_verlust_abholen).
void _verlust_merken(const QString& datenbankpfad, const Beendenlage& verlust);
std::optional<QString> _verlust_abholen(const QString& datenbankpfad);
// The words of such a note, also for the run's log.
QString _verlust_text(const Beendenlage& verlust);

}  // namespace mainwindow
