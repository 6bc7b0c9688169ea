#pragma once
// Pure pieces of the article list's texts: the counter line next to the filters ("5 von 20
// Artikeln   ·   12 von 40 Quellen") and the cells of the one-row-per-source view (the fields
// cell, the best tier and the price cell's tier tooltip). The loader and the tests use them
// without a list.

#include "basis/json.h"
#include "db/zeile.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
struct Gruppe;
}  // namespace db

namespace artikelliste {

// What joins the counter line's parts.
inline const QString ZAEHLER_TRENNER = QStringLiteral("   \u00B7   ");

// The group key of a source row: its own number through the program-wide number key; rows
// without a number share "".
QString gruppenschluessel(const db::Zeile& zeile);
// The same key of a grouped row and of a stored group record; empty without a number.
QString _gruppenschluessel(const db::Gruppe& gruppe);
QString _gruppenschluessel(const basis::Json& gruppe);
// "5 von 20 Artikeln", "1 Artikel", "0 Artikel"; any `art` but "artikel" counts sources.
QString mengen_text(qint64 sichtbar, qint64 gesamt, const QString& art);
// Whether a source row is marked as changed (`geaendert`; absent or null: unchanged).
bool ist_geaendert(const db::Zeile& zeile);
qint64 geaenderte_anzahl(const std::vector<db::Zeile>& zeilen);
// The whole counter line for all rows read and the rows shown, in the order of the view
// ("gruppe": articles first, else sources first), parts joined by "   ·   ".
QString zaehler_text(const std::vector<db::Zeile>& alle, const std::vector<db::Zeile>& gezeigt, const QString& ansicht);
// The same from counts a reload has gathered: the group keys of all sources, of the shown
// ones and of the changed ones (all sources), and the three source counts.
struct Zaehlstand {
    QSet<QString> artikel_alle;
    QSet<QString> artikel_gezeigt;
    QSet<QString> artikel_geaendert;
    qint64 quellen_alle = 0;
    qint64 quellen_gezeigt = 0;
    qint64 geaendert = 0;

    // One source read, by its group key and changed mark.
    void zaehlen(const QString& schluessel, bool ist_geaendert);
    // One source the filter shows.
    void zeigen(const QString& schluessel);
};
QString zaehler_text(const Zaehlstand& stand, const QString& ansicht);

// Field rows with a non-empty `selektor`, and the "Felder" cell: "1 von 2", or "0" for a
// source without fields.
int eingerichtete_felder(const std::vector<db::Zeile>& felder);
QString felder_text(const std::vector<db::Zeile>& felder);

// Tier steps are anything with `menge` (text) and `preis` (number). The key of the best-tier
// search is the price; among equal prices the first step wins.
template <typename Stufe>
double staffel_schluessel(const Stufe& stufe) {
    return stufe.preis;
}
template <typename Stufe>
const Stufe* beste_staffel(const std::vector<Stufe>& stufen) {
    const Stufe* beste = nullptr;
    for (const Stufe& s : stufen)
        if (!beste || staffel_schluessel(s) < staffel_schluessel(*beste)) beste = &s;
    return beste;
}
// The price cell's tooltip: one line "menge: 2,50" per step, in list order; "" for none. Plain
// text with quantities read from a page: the cell gets it through fremdtext_tooltip.
QString staffel_tooltip_zeile(const QString& menge, double preis);
template <typename Stufe>
QString staffel_tooltip(const std::vector<Stufe>& stufen) {
    QStringList zeilen;
    for (const Stufe& s : stufen) zeilen << staffel_tooltip_zeile(s.menge, s.preis);
    return zeilen.join(u'\n');
}

}  // namespace artikelliste
