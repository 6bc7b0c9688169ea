// Start-up repairs of the stored readings.
// The repairs run at every opening, so on a database where nothing needs repair they must
// cost next to nothing: each one only asks for the rows it would change, through indexes.

#include "db/datenbank.h"

#include "basis/json.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "preise/preistext.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace db {

namespace {

// The white-space characters basis::trimmen removes, for the same test inside SQL.
const QString& leerraum_zeichen() {
    static const QString zeichen = [] {
        QString z;
        for (char32_t c = 0; c <= 0x3000; ++c)
            if (basis::ist_leerraum(c)) z += QChar(static_cast<char16_t>(c));
        return z;
    }();
    return zeichen;
}

bool leer(const Wert& w) { return basis::trimmen(als_text(w)).isEmpty(); }

bool wahr(const Wert& w) {
    if (ist_null(w)) return false;
    if (const auto g = als_ganz(w)) return *g != 0;
    if (const auto z = als_zahl(w)) return *z != 0.0;
    return !als_text(w).isEmpty();
}

// A field value out of a reading's value record, as text.
QString json_als_text(const basis::Json& wert) { return basis::json_wert_text(wert, basis::JsonStil::kompakt); }

struct OffenesFeld {
    qint64 id;
    bool ist_preis;
};

constexpr int VERLAUF_SEITE = 64;

}  // namespace

int Datenbank::letzte_werte_wiederherstellen() {
    Transaktion t(con);

    // Last prices: only sources without one, each with its newest priced history row
    // (found backwards through the index on source and time).
    const auto preise = con.abfrage(
        u"SELECT a.id, v.preis, v.waehrung, v.rohtext FROM artikel a "
        u"JOIN verlauf v ON v.id = (SELECT v2.id FROM verlauf v2 WHERE v2.artikel_id = a.id AND v2.preis IS NOT NULL "
        u"ORDER BY v2.zeitpunkt DESC, v2.id DESC LIMIT 1) "
        u"WHERE a.letzter_preis IS NULL");
    if (!preise.empty()) {
        std::vector<std::vector<Wert>> saetze;
        saetze.reserve(preise.size());
        for (const Zeile& z : preise) saetze.push_back({z[1], z[2], z[3], z[0]});
        con.ausfuehren_viele(u"UPDATE artikel SET letzter_preis = ?, letzte_waehrung = ?, letzter_rohtext = ? "
                             u"WHERE id = ? AND letzter_preis IS NULL",
                             saetze);
    }
    const int preis_anzahl = static_cast<int>(preise.size());

    // Field values: only fields whose reading failed and that have no value left.
    const auto offene = con.abfrage(u"SELECT id, artikel_id, name, ist_preis, letzter_wert FROM feld "
                                    u"WHERE letzter_status IS NOT NULL AND letzter_status NOT IN ('neu', 'ok') "
                                    u"AND (letzter_wert IS NULL OR trim(letzter_wert, ?) = '')",
                                    {leerraum_zeichen()});
    std::map<qint64, std::map<QString, std::vector<OffenesFeld>>> quellen;
    for (const Zeile& z : offene) {
        if (!leer(z[4])) continue;
        const auto artikel = als_ganz(z[1]);
        const auto id = als_ganz(z[0]);
        if (!artikel || !id) continue;
        quellen[*artikel][als_text(z[2])].push_back({*id, wahr(z[3])});
    }

    int feld_anzahl = 0;
    std::vector<std::vector<Wert>> schreiben;
    for (auto& [artikel_id, namen] : quellen) {
        // Newest first, page by page, until every open name of this source is served. Each
        // page continues after the last row seen (time, then id), so a long history is
        // sorted once per page instead of being counted off from the start again.
        std::optional<std::pair<Wert, Wert>> nach;
        while (!namen.empty()) {
            const auto zeilen =
                nach ? con.abfrage(u"SELECT werte_json, zeitpunkt, id FROM verlauf WHERE artikel_id = ? "
                                   u"AND werte_json IS NOT NULL AND werte_json <> '' "
                                   u"AND (zeitpunkt < ? OR (zeitpunkt = ? AND id < ?)) "
                                   u"ORDER BY zeitpunkt DESC, id DESC LIMIT ?",
                                   {artikel_id, nach->first, nach->first, nach->second, qint64(VERLAUF_SEITE)})
                     : con.abfrage(u"SELECT werte_json, zeitpunkt, id FROM verlauf WHERE artikel_id = ? "
                                   u"AND werte_json IS NOT NULL AND werte_json <> '' "
                                   u"ORDER BY zeitpunkt DESC, id DESC LIMIT ?",
                                   {artikel_id, qint64(VERLAUF_SEITE)});
            if (!zeilen.empty()) nach = std::make_pair(zeilen.back()[1], zeilen.back()[2]);
            for (const Zeile& z : zeilen) {
                const auto werte = basis::json_versuchen(als_text(z[0]).toStdString());
                if (!werte || !werte->is_object()) continue;
                for (auto it = namen.begin(); it != namen.end();) {
                    const auto treffer = werte->find(it->first.toStdString());
                    const QString text = treffer == werte->end() ? QString() : basis::trimmen(json_als_text(*treffer));
                    if (text.isEmpty()) {
                        ++it;
                        continue;
                    }
                    for (const OffenesFeld& f : it->second) {
                        Wert zahl;
                        if (f.ist_preis)
                            if (const auto betrag = preise::find_price(text).betrag) zahl = *betrag;
                        schreiben.push_back({text, zahl, f.id});
                        ++feld_anzahl;
                    }
                    it = namen.erase(it);
                }
                if (namen.empty()) break;
            }
            if (static_cast<int>(zeilen.size()) < VERLAUF_SEITE) break;
        }
    }
    if (!schreiben.empty())
        con.ausfuehren_viele(u"UPDATE feld SET letzter_wert = ?, letzte_zahl = ? WHERE id = ?", schreiben);

    t.fertig();
    con.commit();
    wiederhergestellte_feldwerte = feld_anzahl;
    return preis_anzahl;
}

int Datenbank::seitenhinweise_bereinigen() {
    // Notices a retailer's page shows in place of the product (no delivery address, an
    // expired session, refused access); such a text is never a field's value.
    static const QStringList muster{
        QStringLiteral("%keine Belieferungsadresse%"), QStringLiteral("%Liefermarkt der Adresse%"),
        QStringLiteral("%Sitzung ist abgelaufen%"),    QStringLiteral("%session has expired%"),
        QStringLiteral("%access denied%"),             QStringLiteral("%Zugriff verweigert%"),
    };
    QStringList bedingungen;
    // A value shorter than the shortest notice cannot hold one: that cheap test spares most
    // fields the six comparisons at every opening.
    qint64 kuerzeste = std::numeric_limits<qint64>::max();
    std::vector<Wert> parameter;
    for (const QString& m : muster) {
        bedingungen << QStringLiteral("lower(letzter_wert) LIKE lower(?)");
        parameter.emplace_back(m);
        kuerzeste = std::min<qint64>(kuerzeste, QString(m).remove(u'%').size());
    }
    // A previous value of white space only (tabs, no-break spaces) is no value to go back to.
    parameter.insert(parameter.begin(), {Wert(kuerzeste), Wert(leerraum_zeichen())});
    con.ausfuehren(QStringLiteral("UPDATE feld SET letzter_wert = vorheriger_wert, "
                                  "letzter_status = 'Seiten-/Profilhinweis verworfen' "
                                  "WHERE length(letzter_wert) >= ? AND trim(COALESCE(vorheriger_wert, ''), ?) <> '' AND (%1)")
                       .arg(bedingungen.join(QStringLiteral(" OR "))),
                   parameter);
    const int anzahl = std::max(0, con.geaendert());
    con.commit();
    return anzahl;
}

}  // namespace db
