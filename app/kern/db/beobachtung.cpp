// The product identity a source's page shows, kept over time: snapshots of the identity at
// first sight and at every change, one event per detected change, and the confirmation of
// the stored master data as the source's product basis. A reading of the same product only
// moves the basis' last-seen time, price and evidence, so the tables grow at changes only.
// The events are read back for the detail pane and the findings panel, blocking ones first.
//
// A snapshot's values fall back to the master data where the page gave none, so that a
// field the page leaves out is no change; its evidence (`nachweis`, marked by
// `nachweis_seite` = 1) is rated from the page's own values alone, as the reading's evidence
// record rates them. A basis confirmed from master data without any page reading has the
// mark 0, and snapshots from before the mark have none: neither is the page's word.

#include "db/datenbank.h"

#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/zeilen.h"
#include "produktintelligenz/identitaet.h"

#include <algorithm>

namespace db {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Keys and field names as texts made once: they are looked up for every stored reading.
struct Identitaetsschluessel {
    QString schluessel;
    std::vector<QString> feldnamen;  // in order of preference
    bool stammdaten;                 // falls back to the column of the same name
};

const std::vector<Identitaetsschluessel>& IDENTITAET() {
    static const std::vector<Identitaetsschluessel> liste{
        {s("ean"), {s("EAN"), s("GTIN")}, true},
        {s("hersteller_nr"), {s("Herstellernummer"), s("Artikelnummer des Herstellers")}, true},
        {s("haendler_nr"), {s("Artikelnummer des Händlers"), s("Händler-Art.-Nr."), s("Artikelnummer"), s("SKU")}, false},
        {s("marke"), {s("Marke"), s("Brand")}, true},
        {s("inhalt"), {s("Inhalt / Gewicht"), s("Inhalt / Einheit"), s("Inhalt")}, true},
        {s("bezeichnung"), {s("Bezeichnung beim Händler")}, true},
        {s("bild_url"), {s("Produktbild")}, true},
    };
    return liste;
}


// The master-data columns the identity falls back to; read for every stored reading, so
// not the whole source row.
std::optional<Zeile> stammdaten(Verbindung& con, qint64 artikel_id) {
    return con.erste(u"SELECT ean, hersteller_nr, marke, inhalt, bezeichnung, bild_url FROM artikel WHERE id = ?",
                     {artikel_id});
}

Wert preiswert(std::optional<double> preis) { return preis ? Wert(*preis) : Wert(); }

// Level and reason of what the page itself gave: its values without the master data.
std::pair<QString, QString> seitennachweis(const std::map<QString, QString>& werte) {
    return produktintelligenz::identitaetsnachweis(produktintelligenz::Felder(Datenbank::_produktwerte(std::nullopt, werte)));
}

// How many unconfirmed snapshots a source keeps: a change that blocks the reading adds one
// per reading until the user settles it, so they are held to the number of history rows
// kept per source; older ones are evidence of readings whose history is gone as well.
qint64 unbestaetigte_hoechstens(Datenbank& db) {
    const auto zahl = basis::ganzzahl_lesen(basis::trimmen(db.einstellung(QStringLiteral("verlauf_max"), QStringLiteral("200"))));
    return std::max<qint64>(1, zahl.value_or(200));
}

}  // namespace

Datenbank::Produktwerte Datenbank::_produktwerte(const std::optional<Zeile>& artikel,
                                                 const std::map<QString, QString>& werte) {
    Produktwerte ergebnis;
    for (const Identitaetsschluessel& k : IDENTITAET()) {
        const QString& schluessel = k.schluessel;
        QString wert;
        for (const QString& name : k.feldnamen) {
            const auto it = werte.find(name);
            if (it == werte.end()) continue;
            wert = basis::trimmen(it->second);
            if (!wert.isEmpty()) break;
        }
        if (wert.isEmpty() && k.stammdaten && artikel) wert = text_oder(*artikel, schluessel, QString());
        ergebnis[schluessel] = wert.isNull() ? QStringLiteral("") : wert;
    }
    return ergebnis;
}

Datenbank::Produktbefund Datenbank::produktbeobachtung_pruefen(qint64 artikel_id, const std::map<QString, QString>& werte,
                                                               std::optional<double> preis) {
    Produktbefund befund;
    befund.neu = _produktwerte(stammdaten(con, artikel_id), werte);
    befund.alt = con.erste(u"SELECT * FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 1 ORDER BY id DESC LIMIT 1",
                           {artikel_id});
    if (!befund.alt) return befund;

    // A value whose fields were not read at all counts as unchanged.
    for (const Identitaetsschluessel& k : IDENTITAET()) {
        const bool gelesen = std::any_of(k.feldnamen.begin(), k.feldnamen.end(),
                                         [&](const QString& name) { return werte.count(name) > 0; });
        if (!gelesen) befund.neu[k.schluessel] = text_oder(*befund.alt, k.schluessel, QStringLiteral(""));
    }
    befund.veraenderung = produktintelligenz::produktveraenderung(produktintelligenz::Felder(*befund.alt),
                                                                  produktintelligenz::Felder(befund.neu),
                                                                  wert_oder(*befund.alt, u"preis"), preiswert(preis));
    return befund;
}

std::optional<Datenbank::Produktbefund> Datenbank::produktbeobachtung_speichern(
    qint64 artikel_id, const std::map<QString, QString>& werte, std::optional<double> preis,
    const std::optional<Produktbefund>& gegeben) {
    const QString jetzt = basis::iso_jetzt();
    const std::optional<Zeile> zeile = stammdaten(con, artikel_id);
    // Without its source row there is nothing to keep the identity for (a source deleted
    // while the run went on); the snapshot could not refer to it anyway.
    if (!zeile) return std::nullopt;
    Produktwerte id = _produktwerte(zeile, werte);
    auto hat = [&](const char* k) { return !id[s(k)].isEmpty(); };
    if (!hat("ean") && !hat("hersteller_nr") && !hat("haendler_nr") && !hat("inhalt") && !(hat("marke") && hat("bezeichnung")))
        return std::nullopt;

    const Produktbefund befund = gegeben ? *gegeben : produktbeobachtung_pruefen(artikel_id, werte, preis);
    const produktintelligenz::Produktveraenderung& v = befund.veraenderung;
    const auto [stufe, grund] = seitennachweis(werte);

    Transaktion t(con);
    if (befund.alt && v.art.isEmpty()) {
        // The badge says what the latest reading's page gave, as its evidence record does.
        con.ausfuehren(u"UPDATE produkt_snapshot SET zuletzt_gesehen = ?, preis = ?, nachweis = ?, nachweis_seite = 1 "
                       u"WHERE id = ?",
                       {jetzt, preiswert(preis), grund, wert_oder(*befund.alt, u"id")});
        t.fertig();
        con.commit();
        return std::nullopt;
    }

    con.ausfuehren(u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, hersteller_nr, haendler_nr, "
                   u"marke, inhalt, bezeichnung, bild_url, nachweis, preis, bestaetigt, nachweis_seite) "
                   u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                   {artikel_id, jetzt, jetzt, id[s("ean")], id[s("hersteller_nr")], id[s("haendler_nr")], id[s("marke")],
                    id[s("inhalt")], id[s("bezeichnung")], id[s("bild_url")], grund, preiswert(preis),
                    qint64(v.blockieren ? 0 : 1)});
    if (v.blockieren)
        con.ausfuehren(u"DELETE FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 0 AND id NOT IN "
                       u"(SELECT id FROM produkt_snapshot WHERE artikel_id = ? AND bestaetigt = 0 ORDER BY id DESC LIMIT ?)",
                       {artikel_id, artikel_id, unbestaetigte_hoechstens(*this)});

    if (v.art.isEmpty()) {
        t.fertig();
        con.commit();
        return std::nullopt;
    }

    QStringList gruende = v.gruende;
    if (v.einheitspreis_alt && v.einheitspreis_neu) {
        const QString einheit = v.neuer_inhalt.einheit();
        const bool metrisch = einheit == u"g" || einheit == u"ml";
        const double faktor = metrisch ? 1000.0 : 1.0;
        const QString basiseinheit = einheit == u"g" ? QStringLiteral("kg") : einheit == u"ml" ? QStringLiteral("l") : einheit;
        const double a = *v.einheitspreis_alt * faktor;
        const double b = *v.einheitspreis_neu * faktor;
        const double p = a == 0.0 ? 0.0 : (b - a) / a * 100.0;
        gruende << QStringLiteral("Effektiver Preis je %1: %2 → %3 (%4 %)")
                       .arg(basiseinheit, QString::asprintf("%.2f", a), QString::asprintf("%.2f", b),
                            QString::asprintf("%+.1f", p));
    }
    gruende << QStringLiteral("Zuordnung: %1 (%2)").arg(grund, stufe);
    const QString details = gruende.join(QStringLiteral("; "));

    QStringList alte, neue;
    for (const char* k : {"ean", "inhalt", "hersteller_nr", "haendler_nr"}) {
        alte << (befund.alt ? text_oder(*befund.alt, s(k), QStringLiteral("")) : QStringLiteral(""));
        neue << id[s(k)];
    }
    const QString schluessel = basis::anfang_codepunkte(alte.join(u'|') + u'>' + neue.join(u'|'), 400);
    const QString titel = (v.art == u"produktwechsel" || v.art == u"produktwechsel_unsicher")
                              ? QStringLiteral("Möglicher Nachfolgeartikel / falsche Produktseite")
                              : QStringLiteral("Packungs-/Inhaltsänderung erkannt");

    // The same change seen again keeps its first event (time, details, settled state).
    con.ausfuehren(u"INSERT OR IGNORE INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel, details) "
                   u"VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {artikel_id, jetzt, v.art, v.schwere, schluessel, titel, details});
    const QString hinweis = details.isEmpty() ? titel : titel + QStringLiteral(": ") + details;
    con.ausfuehren(u"UPDATE artikel SET letzter_produkthinweis = ? WHERE id = ?",
                   {basis::anfang_codepunkte(hinweis, 500), artikel_id});
    t.fertig();
    con.commit();
    return befund;
}

std::vector<double> Datenbank::regulaere_preise(qint64 artikel_id, double seit_tagen) {
    const qint64 tage = std::isfinite(seit_tagen) ? static_cast<qint64>(std::trunc(seit_tagen)) : 0;
    const QDateTime grenze = basis::jetzt().addDays(-tage);
    const QString text = grenze.time().msec() != 0 ? basis::iso_mikro(grenze) : basis::iso_sekunden(grenze);
    std::vector<double> preise;
    for (const Zeile& z : con.abfrage(u"SELECT preis FROM verlauf WHERE artikel_id = ? AND zeitpunkt >= ? "
                                      u"AND preis IS NOT NULL AND status = 'ok' AND (aktion = 0 OR aktion IS NULL) "
                                      u"ORDER BY zeitpunkt",
                                      {artikel_id, text}))
        if (const auto p = als_zahl(z[0])) preise.push_back(*p);
    return preise;
}

std::vector<Zeile> Datenbank::produkt_ereignisse(const std::vector<Wert>& artikel_ids, bool offen, qint64 limit) {
    const std::vector<qint64> ids = _id_liste(artikel_ids);
    QStringList bedingungen;
    std::vector<Wert> parameter;
    if (offen) bedingungen << QStringLiteral("e.erledigt = 0");
    if (!ids.empty()) {
        QStringList zeichen;
        for (const qint64 id : ids) {
            zeichen << QStringLiteral("?");
            parameter.emplace_back(id);
        }
        bedingungen << QStringLiteral("e.artikel_id IN (%1)").arg(zeichen.join(u','));
    }
    parameter.emplace_back(limit);
    const QString wo = bedingungen.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bedingungen.join(QStringLiteral(" AND "));
    // Equal times keep the later event first, so the order is the same at every call.
    return con.abfrage(QStringLiteral("SELECT e.*, a.eigene_nummer AS eigene_nummer, a.bezeichnung AS bezeichnung "
                                      "FROM produkt_ereignis e JOIN artikel a ON a.id = e.artikel_id%1 "
                                      "ORDER BY CASE WHEN e.schwere = 'fehler' THEN 0 ELSE 1 END, e.zeitpunkt DESC, "
                                      "e.id DESC LIMIT ?")
                           .arg(wo),
                       parameter);
}

std::vector<Zeile> Datenbank::produkt_ereignisse(const QList<qint64>& artikel_ids, bool offen, qint64 limit) {
    return produkt_ereignisse(std::vector<Wert>(artikel_ids.begin(), artikel_ids.end()), offen, limit);
}

bool Datenbank::produktbasis_bestaetigen(qint64 artikel_id) {
    const std::optional<Zeile> zeile = artikel(artikel_id);
    if (!zeile) return false;
    // Master data only: no page values.
    Produktwerte werte = _produktwerte(zeile, {});
    // The page's evidence stays what the source's latest reading gave; without any reading
    // the basis holds only its master data's rating, marked as no word of the page.
    QString nachweis;
    qint64 von_seite = 0;
    if (const std::optional<Zeile> seite = con.erste(u"SELECT nachweis FROM produkt_snapshot WHERE artikel_id = ? AND "
                                                     u"nachweis_seite = 1 ORDER BY zuletzt_gesehen DESC, id DESC LIMIT 1",
                                                     {artikel_id})) {
        nachweis = text_oder(*seite, u"nachweis", QStringLiteral(""));
        von_seite = 1;
    } else {
        nachweis = produktintelligenz::identitaetsnachweis(produktintelligenz::Felder(werte)).second;
    }
    const QString jetzt = basis::iso_jetzt();

    Transaktion t(con);
    con.ausfuehren(
        u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean, hersteller_nr, haendler_nr, "
        u"marke, inhalt, bezeichnung, bild_url, nachweis, preis, bestaetigt, nachweis_seite) "
        u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)",
        {artikel_id, jetzt, jetzt, werte[QStringLiteral("ean")], werte[QStringLiteral("hersteller_nr")],
         werte[QStringLiteral("haendler_nr")], werte[QStringLiteral("marke")], werte[QStringLiteral("inhalt")],
         werte[QStringLiteral("bezeichnung")], werte[QStringLiteral("bild_url")], nachweis,
         wert_oder(*zeile, u"letzter_preis"), von_seite});
    con.ausfuehren(u"UPDATE produkt_ereignis SET erledigt = 1 WHERE artikel_id = ?", {artikel_id});
    con.ausfuehren(u"UPDATE artikel SET letzter_produkthinweis = '' WHERE id = ?", {artikel_id});
    t.fertig();
    con.commit();
    return true;
}

}  // namespace db
