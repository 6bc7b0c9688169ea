#pragma once
// The display forms of numbers, sizes, dates and times, in the interface language asked at
// every call. German writes "1.234,5", "12,5 %" and "30.12.2026"; every other language the
// international forms "1,234.5", "12.5 %" and "2026-12-30". They are the only way such values
// reach a window, a message or a report; stored texts, CSV files and machine-readable fields
// keep their own forms (float_text, ISO 8601). With this header come zahl_anzeige and
// prozent_mit_vorzeichen (basis/zahlen.h), anzeige_zeit and gespeicherte_zeit_text
// (basis/zeit.h); amounts: preise::betrag_anzeige.

#include "basis/zahlen.h"
#include "basis/zeit.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace basis {

// The locale of the interface language: German (Germany) for "de", English (United Kingdom)
// otherwise. The language choice makes it Qt's default, so spin boxes write "5,0" / "5.0".
QLocale anzeige_locale();

// A number written with German separators ("1.234,5") in the interface language's form:
// unchanged in German, else '.' and ',' swapped at once ("1,234.5").
QString anzeige_trenner(QString deutsch_geschrieben);

// A count, grouped in thousands: "19.600" / "19,600".
QString ganz_anzeige(long long wert);

// An unsigned percentage: `stellen` decimals rounded half to even, no grouping, a blank and the
// per cent sign ("96,7 %" / "96.7 %"). A change with its sign: prozent_mit_vorzeichen.
QString prozent_anzeige(double wert, int stellen = 1);

// A number with every decimal of its shortest round-trip text and at least `mindest_stellen`
// of them, grouped in thousands: 0.899 with 2 is "0,899", 14.99 "14,99", 19 with 1 "19,0",
// 1234.5 with 2 "1.234,50". A value that text writes with an exponent, inf or nan keeps that
// text ("1e+16").
QString dezimal_anzeige(double wert, int mindest_stellen = 0);

// A number as zahl_anzeige or dezimal_anzeige wrote it in the interface language, read back:
// an optional sign ("+", "-" or "−"), digits grouped in threes by the language's thousands
// sign or not grouped at all, and decimals after its decimal sign ("1.234,56" / "1,234.56",
// "14,99" / "14.99"). nullopt for any other text, a group of another length or the other
// language's form among them.
std::optional<double> anzeige_zahl_lesen(QStringView text);

// A byte count: "Bytes" below 1024 (the fraction cut), else KB, MB or GB (counted in 1024s,
// GB the largest) with one decimal and no grouping ("1,5 KB" / "1.5 KB", "2048,0 GB").
QString groesse_anzeige(double bytes);

// "30.12.2026" / "2026-12-30"; empty for an invalid date.
QString datum_anzeige(const QDate& datum);

// Day and month without the year, for chart axes: "30.11." / "11-30".
QString tag_monat_anzeige(const QDate& datum);

// A wall time's date and time to the minute as given, no zone conversion, `trenner` between.
QString datum_uhrzeit_anzeige(const QDate& datum, const QTime& uhrzeit, QStringView trenner);

// Date and time to the minute, local time, with `trenner` between them: anzeige_zeit's form
// (two blanks) on screen, one blank where a report or a sentence holds the time.
QString anzeige_zeit(const QDateTime& zeit, QStringView trenner);

// gespeicherte_zeit_text with `trenner` between date and time.
QString gespeicherte_zeit_text(const QString& zeitpunkt, QStringView trenner);

// The date of a stored date or date-time text in datum_anzeige's form, read as
// gespeicherte_zeit_text reads it; a text iso_lesen refuses comes back as it is.
QString gespeichertes_datum_text(const QString& zeitpunkt);

// A date a German document states as "30.12.2026" (the terms' "Stand") in datum_anzeige's
// form; any other text comes back as it is.
QString dokumentdatum_anzeige(const QString& datum);

}  // namespace basis
