// The last readings of the fields of a source: the value of the last good reading, kept
// through failed readings, with the good value before its last change beside it; and the two
// tier-price fields a page's tier table fills.

#include "db/datenbank.h"

#include "db/stammdatengrenzen.h"
#include "db/zeilen.h"
#include "basis/json.h"
#include "basis/text.h"
#include "preise/staffeln.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace db {

namespace {

// Two good numbers closer than this are the same price read twice (rounding on the page).
constexpr double ZAHL_TOLERANZ = 0.0001;

// A page's value as the store keeps it: no longer than a restore takes it (db::lesegrenze).
Wert als_wert(const std::optional<QString>& text) {
    return text ? Wert(basis::anfang_einheiten(*text, LANGTEXT_HOECHSTENS)) : Wert();
}
Wert als_wert(std::optional<double> zahl) { return zahl ? Wert(*zahl) : Wert(); }

}  // namespace

bool Datenbank::feldwert_speichern(qint64 feld_id, const std::optional<QString>& wert, std::optional<double> zahl,
                                   const QString& status) {
    const auto alt =
        con.erste(u"SELECT id, letzter_wert, letzte_zahl, letzter_status FROM feld WHERE id = ?", {feld_id});
    if (!alt) return false;
    return feldwert_speichern(*alt, wert, zahl, status);
}

bool Datenbank::feldwert_speichern(const Zeile& feld, const std::optional<QString>& wert, std::optional<double> zahl,
                                   const QString& status) {
    const Wert feld_id = feld[u"id"];
    if (status != u"ok") {
        // A failed reading says nothing about the value: only its status is kept.
        con.ausfuehren(u"UPDATE feld SET letzter_status = ? WHERE id = ?", {status, feld_id});
        return false;
    }

    bool geaendert = false;
    if (text_oder(feld, u"letzter_status") == u"ok") {
        const Wert& alt = feld[u"letzte_zahl"];
        const std::optional<double> alte_zahl = ist_null(alt) ? std::nullopt : als_zahl(alt);
        if (zahl && alte_zahl)
            geaendert = std::fabs(*zahl - *alte_zahl) > ZAHL_TOLERANZ;
        else
            geaendert = als_wert(wert.value_or(QString())) != Wert(text_oder(feld, u"letzter_wert", QString()));
    }

    // One statement: SQLite reads the old values on the right-hand side, so the previous
    // columns receive the value being replaced.
    if (geaendert)
        con.ausfuehren(u"UPDATE feld SET vorheriger_wert = letzter_wert, vorherige_zahl = letzte_zahl, "
                       u"letzter_wert = ?, letzte_zahl = ?, letzter_status = ? WHERE id = ?",
                       {als_wert(wert), als_wert(zahl), status, feld_id});
    else
        con.ausfuehren(u"UPDATE feld SET letzter_wert = ?, letzte_zahl = ?, letzter_status = ? WHERE id = ?",
                       {als_wert(wert), als_wert(zahl), status, feld_id});
    // A field gone meanwhile changed nothing.
    return geaendert && con.geaendert() > 0;
}

QStringList Datenbank::alle_feldnamen() {
    // A name used at several positions is listed at its first one.
    QStringList namen;
    for (const Zeile& z : con.abfrage(u"SELECT name FROM feld GROUP BY name ORDER BY MIN(sortierung), name"))
        namen << als_text(z[0]);
    return namen;
}

bool Datenbank::staffelwerte_automatisch_speichern(qint64 artikel_id, const QString& preise, const QString& mengen) {
    struct Staffelfeld {
        QString name;
        QString selektor;
        bool ist_preis;
        QString text;
    };
    const QString preis_text = basis::trimmen(preise);
    const QString mengen_text = basis::trimmen(mengen);

    // One tier is a plain price, not a table: such a page leaves the fields alone.
    const std::vector<preise::Staffel> staffeln = preise::staffeln_aus_text(preis_text, mengen_text);
    if (staffeln.size() < 2) return false;
    double niedrigster = staffeln.front().preis;
    for (const preise::Staffel& s : staffeln) niedrigster = std::min(niedrigster, s.preis);

    // `felder` is in field order, so a later field of the same name replaces an earlier one.
    std::map<QString, qint64> nach_name;
    for (const Zeile& z : felder(artikel_id))
        if (const auto id = als_ganz(z[u"id"])) nach_name[als_text(z[u"name"])] = *id;

    const Staffelfeld staffelfelder[] = {
        {QStringLiteral("Staffelpreis"), QStringLiteral("@staffelpreis"), true, preis_text},
        {QStringLiteral("Staffelmenge"), QStringLiteral("@staffelmenge"), false, mengen_text}};

    bool geaendert = false;
    Transaktion t(con);
    for (const Staffelfeld& f : staffelfelder) {
        qint64 feld_id = 0;
        if (const auto it = nach_name.find(f.name); it != nach_name.end()) {
            feld_id = it->second;
        } else {
            // The next position is taken at insert time, so a second new field lands after
            // the first one.
            con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung, "
                           u"letzter_status) VALUES (?, ?, ?, '', ?, "
                           u"(SELECT COALESCE(MAX(sortierung), -1) + 1 FROM feld WHERE artikel_id = ?), 'neu')",
                           {artikel_id, f.name, f.selektor, qint64(f.ist_preis ? 1 : 0), artikel_id});
            feld_id = con.letzte_id();
            geaendert = true;
        }
        const std::optional<double> zahl = f.ist_preis ? std::optional<double>(niedrigster) : std::nullopt;
        if (feldwert_speichern(feld_id, f.text, zahl, QStringLiteral("ok"))) geaendert = true;
    }
    t.fertig();
    return geaendert;
}

bool Datenbank::staffelwerte_aus_verlauf_wiederherstellen(qint64 artikel_id) {
    const auto zeilen = con.abfrage(u"SELECT werte_json FROM verlauf WHERE artikel_id = ? "
                                    u"AND werte_json IS NOT NULL AND werte_json <> '' "
                                    u"ORDER BY zeitpunkt DESC, id DESC",
                                    {artikel_id});
    for (const Zeile& z : zeilen) {
        const auto werte = basis::json_versuchen(als_text(z[0]).toStdString());
        if (!werte || !werte->is_object()) continue;
        const auto text = [&](const char* name) {
            const auto it = werte->find(name);
            return it == werte->end() ? QString()
                                      : basis::trimmen(basis::json_wert_text(*it, basis::JsonStil::kompakt));
        };
        const QString preise = text("Staffelpreis");
        const QString mengen = text("Staffelmenge");
        if (preise::staffeln_aus_text(preise, mengen).size() < 2) continue;
        return staffelwerte_automatisch_speichern(artikel_id, preise, mengen);
    }
    return false;
}

}  // namespace db
