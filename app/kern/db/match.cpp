// Match decisions: which hits of a retailer's shop search the user accepted or rejected for an
// own article, so that a later search shows each known hit with its decision and does not
// propose a rejected one again.

#include "db/datenbank.h"

#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "sprache/sprache.h"

#include <cmath>

namespace db {

namespace {

// The stored score: cut toward zero, none or 0 give 0. A value outside the integer range
// (also NaN and infinity) is refused before anything is written.
qint64 punktzahl(std::optional<double> punkte) {
    if (!punkte || *punkte == 0.0) return 0;
    const double ganz = std::trunc(*punkte);
    // 2^63 is exactly representable; every double below it in magnitude fits into qint64.
    constexpr double grenze = 9223372036854775808.0;
    if (!std::isfinite(ganz) || ganz >= grenze || ganz < -grenze)
        throw basis::Eingabefehler(
            sprache::t("Die Punktzahl „{wert}“ ist keine ganze Zahl.", {{u"wert", basis::float_text(*punkte)}}));
    return static_cast<qint64>(ganz);
}

}  // namespace

void Datenbank::match_merken(const QString& eigene_nummer, const QString& domain, const QString& url,
                             const QString& entscheidung, const QString& titel, std::optional<double> punkte) {
    const qint64 wert = punktzahl(punkte);
    const QString zeit = basis::iso_jetzt();
    // The decision belongs to the own article, not to one spelling of its number: an existing
    // row under another form of the number is updated (rows of several forms left by older
    // versions all get the new decision), else the number is stored as passed.
    Transaktion t(con);
    con.ausfuehren(u"UPDATE match_entscheidung SET entscheidung = ?, punkte = ?, zeit = ? "
                   u"WHERE nummer_schluessel(eigene_nummer) = ? AND domain = ? AND url = ?",
                   {entscheidung, wert, zeit, nummer_schluessel(eigene_nummer), domain, url});
    if (con.geaendert() == 0)
        con.ausfuehren(u"INSERT INTO match_entscheidung (eigene_nummer, domain, url, entscheidung, titel, punkte, zeit) "
                       u"VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {eigene_nummer, domain, url, entscheidung, titel, wert, zeit});
    t.fertig();
    con.commit();
}

QMap<QString, QString> Datenbank::match_entscheidungen(const QString& eigene_nummer, const QString& domain) {
    // Oldest first, so that where rows of several forms of the number share an address the
    // latest decision is the one left in the map.
    const std::vector<Zeile> zeilen =
        domain.isEmpty()
            ? con.abfrage(u"SELECT url, entscheidung FROM match_entscheidung WHERE nummer_schluessel(eigene_nummer) = ? "
                          u"ORDER BY zeit, rowid",
                          {nummer_schluessel(eigene_nummer)})
            : con.abfrage(u"SELECT url, entscheidung FROM match_entscheidung WHERE nummer_schluessel(eigene_nummer) = ? "
                          u"AND domain = ? ORDER BY zeit, rowid",
                          {nummer_schluessel(eigene_nummer), domain});
    QMap<QString, QString> karte;
    for (const Zeile& z : zeilen) karte.insert(als_text(z[0]), als_text(z[1]));
    return karte;
}

void Datenbank::match_vergessen(const QString& eigene_nummer, const QString& domain) {
    if (domain.isEmpty())
        con.ausfuehren(u"DELETE FROM match_entscheidung WHERE nummer_schluessel(eigene_nummer) = ?",
                       {nummer_schluessel(eigene_nummer)});
    else
        con.ausfuehren(u"DELETE FROM match_entscheidung WHERE nummer_schluessel(eigene_nummer) = ? AND domain = ?",
                       {nummer_schluessel(eigene_nummer), domain});
    con.commit();
}

}  // namespace db
