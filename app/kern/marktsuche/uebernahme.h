#pragma once
// Adopting a market-search hit as a new competitor source: everything of it that needs no
// window. The dialog asks its questions first (the own number in a free search) and passes
// the answers; the store work runs as one unit, so a source never stands without its match
// decision or the other way round.

#include "basis/json.h"
#include "db/zeile.h"

#include <QString>

#include <optional>

namespace db {
class Datenbank;
}

namespace marktsuche {

// What an adoption did, for the dialog's count and status line.
struct Uebernahme {
    bool angelegt = false;    // a source was created: the dialog raises `uebernommen` by 1
    qint64 artikel_id = 0;    // the new source's row id when `angelegt`
    QString domain;           // the hit's retailer domain
    bool mit_vorlage = false; // the source got the retailer's template fields
    QString meldung;          // text for the status line, translated; empty: report nothing
    QString art;              // its kind: "gut", "warnung" or "fehler"; empty with no text
};

// The hit's address, trimmed; empty when missing or no text.
// A text member of a hit; a missing one reads as empty. Whole numbers count as their digits
// (a GTIN read from structured data may come as a number).
QString feld_text(const basis::Json& treffer, const char* name);
QString treffer_adresse(const basis::Json& treffer);

// The hit's retailer domain: the member `feld` (the searched retailer), unless that is empty
// or the address's host does not belong to it; then the registrable domain of the address.
QString treffer_domain(const basis::Json& treffer, const char* feld = "shop");

// What the dialog checks before it asks anything: nullopt when the hit can be adopted;
// otherwise the outcome to report (an empty text for a hit without address, a refusal for
// an address that is no http or https address).
std::optional<Uebernahme> uebernahme_pruefen(const basis::Json& treffer);

// The label of the dialog's question for the own article number in a free search, with
// the hit's title (first 70 characters) and the retailer's name filled in: `name` as the
// window shows it, else the display name of the hit's domain.
QString nummer_frage(const basis::Json& treffer, const QString& name = QString());

// The retailer's field template: its shop template, else the layout of a set-up source at
// that retailer by the rule of Datenbank::vorlage_fuer_domain (the last one in the article
// list), read without loading every source row; else nullopt. A copy the caller may change.
std::optional<basis::Json> vorlage_fuer_haendler(db::Datenbank& db, const QString& domain);

// Whether the matcher judges `treffer` to be another product than `artikel` (level
// "vermutlich falsch").
bool vermutlich_anderes_produkt(const db::Zeile& artikel, const basis::Json& treffer);

// The question before `treffer` is added to `artikel` as a source: it names the article, the
// hit and its retailer (`name` as for nummer_frage), and warns first when the hit is
// likely another product.
QString artikel_frage(const db::Zeile& artikel, const basis::Json& treffer, bool anderes_produkt,
                      const QString& name = QString());

// The article a hit will be added to, for the window's frame: "{number} „{name}“".
QString artikel_benennung(const db::Zeile& artikel);

// Adopts `treffer` (a hit record) as a source read in browser profile `profil`. With
// `artikel` (the article the dialog was opened for) the source joins its own number and
// takes its name, else the hit's title; without it, `eigene_nummer` (what the user typed)
// is the own number. The message names the retailer by haendler::haendlername. Source, fields and the confirmed match decision are written in one
// unit of work: a database error rolls all of it back and propagates. A hit that
// uebernahme_pruefen refuses, or an empty own number, writes nothing.
Uebernahme uebernehmen(db::Datenbank& db, const basis::Json& treffer, const std::optional<db::Zeile>& artikel,
                       const QString& eigene_nummer, const QString& profil);

}  // namespace marktsuche
