#pragma once
// The evidence record kept with every reading and with every product the automatic search
// finds: where the value came from, what was measured, how the product was matched to the own
// article, and a fingerprint in place of the page. Every text is scrubbed first
// (bereinigen.h), so account data of a logged-in page and secret or tracking parameters of
// the address never enter a record. Pure functions; safe on any thread.

#include "basis/json.h"
#include "db/zeile.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace messnachweis {

inline constexpr int SCHEMA_VERSION = 1;
inline const QString REGEL_VERSION = QStringLiteral("produkt-html/1");

// A value as one line of text: nothing, an empty text, zero and false give the empty
// text; every run of white space (no-break spaces included) becomes one blank, none at
// either end.
QString _text(const basis::Json& wert);
QString _text(const QString& wert);

// A floating-point number: a JSON number as it is, a text read with a decimal point (blanks
// around it allowed, no comma); nullopt for nothing, booleans and unreadable values.
std::optional<double> _zahl(const basis::Json& wert);

// The value under `name` of a map or row; `standard` when there is none or it is null.
basis::Json _wert(const basis::Json& daten, const QString& name, const basis::Json& standard = "");
basis::Json _wert(const std::optional<db::Zeile>& daten, const QString& name, const basis::Json& standard = "");

// The six identity texts of a reading as a JSON object (ean, hersteller_nr, haendler_nr,
// marke, inhalt, bezeichnung); an empty designation takes `titel`; brand, content and
// designation are scrubbed to 500 characters.
basis::Json _identitaet(const basis::Json& daten, const QString& titel = QString());

// SHA-256 as 64 lower-case hex digits. Bytes are hashed as they are; a text as its UTF-8
// bytes, where a lone surrogate (which UTF-8 cannot hold) becomes "?".
QString quell_hash(const QByteArray& inhalt);
QString quell_hash(const QString& inhalt);

// The record of one browser reading as a map; the reading store writes its text.
//   artikel        the source row (nullopt: none), also the reference of the rating; of its
//                  columns url, browserprofil, bezeichnung, ean, hersteller_nr, marke and
//                  inhalt are read
//   werte          field name -> value (an object, or null)
//   preis          a number, a numeric text or null
//   feldnachweise  list of {name, wert, status, preisstelle}; entries that are no map are skipped
basis::Json messnachweis_aus_abfrage(const std::optional<db::Zeile>& artikel, const basis::Json& werte = nullptr,
                                     const basis::Json& preis = nullptr, const QString& waehrung = QString(),
                                     const QString& rohtext = QString(), const QString& status = QString(),
                                     const QString& profil = QString(), const basis::Json& feldnachweise = nullptr);

// The record of a product hit of the automatic product search (structured page data):
// `html` is the page source as fetched, `url` the address it came from (empty: the hit's own
// `url`), `profil` the browser profile (empty for the plain-HTTP search). The hit is not
// changed.
basis::Json messnachweis_aus_produkt(const basis::Json& treffer, const QByteArray& html = QByteArray(),
                                     const QString& url = QString(), const QString& profil = QString());
basis::Json messnachweis_aus_produkt(const basis::Json& treffer, const QString& html,
                                     const QString& url = QString(), const QString& profil = QString());

// Whether a stored record can be shown as evidence: schema 1, a well-formed fingerprint, a
// measured price key (null counts) and a known rating level.
bool nachweis_gueltig(const basis::Json& nachweis);

}  // namespace messnachweis
