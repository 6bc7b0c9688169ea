#pragma once
// Time texts in the exact forms the stored formats and the interface use. Everything is
// local time unless a function says otherwise; an invalid QDateTime gives an empty text.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <unordered_map>

namespace basis {

// "2026-12-21T19:36:22": local time, no zone, milliseconds dropped (never rounded up).
QString iso_sekunden(const QDateTime& zeit);

// iso_sekunden() of the injectable clock's current time.
QString iso_jetzt();

// "2026-12-21T19:36:22.123000": local time with six fraction digits (microseconds). Qt
// counts milliseconds, so the last three are zeros.
QString iso_mikro(const QDateTime& zeit);

// "2026-12-21T19:36:22+01:00": the wall time in the value's own zone followed by its
// offset ("+00:00" for UTC). An offset with seconds is written "+HH:MM:SS".
QString iso_mit_versatz(const QDateTime& zeit);

// Reads ISO 8601 local and offset times: "YYYY-MM-DD" (years 0001 to 9999), optionally
// followed by 'T' or ' ' and "HH", "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" (one or more
// fraction digits after '.' or ','; beyond the millisecond they are dropped). A time may
// end in "Z" or an offset "+HH:MM", "-HH:MM", "+HHMM", "+HH" or "+HH:MM:SS".
// Without an offset the result is local time; "Z" and a zero offset give UTC, any other
// offset a fixed-offset time. Impossible dates or times, offsets beyond 14 hours (Qt's
// limit), other text and anything after the value give nullopt.
std::optional<QDateTime> iso_lesen(QStringView text);

// The instants of many stored date-time texts, as iso_lesen(text)->toMSecsSinceEpoch() gives
// them. A local time made through QDateTime asks the C library for the zone every time, and
// that reads the zone file every time: over thousands of texts this costs more than all
// else. The reader asks once per calendar day and keeps the offset; only on a day whose
// offset changes (a clock change) does each time go the full way. The zone must not change
// while a reader is in use.
class Zeitpunktleser {
public:
    // Milliseconds since the epoch; nullopt where iso_lesen gives nothing or a time that does
    // not exist.
    std::optional<qint64> ms_seit_epoche(QStringView text);

private:
    // Per Julian day: the local offset in seconds, none when it is not the same all day.
    std::unordered_map<qint64, std::optional<int>> versatz_je_tag_;
};

// The whole seconds from `von_ms` to `bis_ms` (milliseconds since the epoch), counted as
// QDateTime::secsTo counts them: the difference cut towards zero.
qint64 sekunden_zwischen(qint64 von_ms, qint64 bis_ms);

// "21.12.2026  19:36" (two blanks): the interface's date-time form, local time, in the
// interface language ("2026-12-21  19:36" in English; basis/anzeige.h has the other forms).
QString anzeige_zeit(const QDateTime& zeit);

// The same form for a stored date-time text, with the wall time as stored (a stored offset
// is not converted) and the seconds dropped. A text iso_lesen refuses comes back as it is;
// a local time that does not exist (inside a clock change) gives the empty text.
QString gespeicherte_zeit_text(const QString& zeitpunkt);

// "19:36": the time of day of a stored date-time text, taken as gespeicherte_zeit_text does;
// empty for an empty or unreadable text and for a local time that does not exist.
QString gespeicherte_uhrzeit_text(const QString& zeitpunkt);

}  // namespace basis
