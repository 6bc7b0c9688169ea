// Adopting market-search hits as sources at retailers with many sources, as the market
// search dialog does for a selected hit.

#include "bench.h"

#include "basis/fehler.h"
#include "db/domain.h"
#include "db/zeilen.h"
#include "marktsuche/uebernahme.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>

namespace bench {

namespace {

constexpr int TREFFER = 20;
constexpr int HAENDLER = 10;

// The browser profile a retailer is searched in: the one most of its sources use (the first
// met in list order among equals), else the dialog's own. Stands in for the search's own
// choice; reads only address and profile of the rows whose address names the domain.
QString profil_fuer_domain(db::Datenbank& datenbank, QString domain, const QString& standard) {
    domain.remove(QStringLiteral("www."));
    std::map<QString, int> anzahl;
    QStringList reihenfolge;
    for (const db::Zeile& q : datenbank.con.abfrage(
             u"SELECT url, browserprofil FROM artikel WHERE instr(lower(url), ?) > 0 "
             u"ORDER BY sortierung, eigene_nummer COLLATE NOCASE, url COLLATE NOCASE, id",
             {domain})) {
        if (db::domain_von(db::als_text(q[0])) != domain) continue;
        const QString p = db::Datenbank::profil_von(q);
        if (anzahl[p]++ == 0) reihenfolge << p;
    }
    QString beste = standard;
    int meiste = 0;
    for (const QString& p : reihenfolge)
        if (anzahl[p] > meiste) {
            meiste = anzahl[p];
            beste = p;
        }
    return beste;
}

}  // namespace

void marktsuche_uebernehmen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();

    // Retailers without a shop template, most sources first: the adoption then takes the
    // layout of a set-up source, the longer way.
    std::vector<std::pair<QString, qint64>> domains = datenbank.alle_domains();
    std::erase_if(domains, [&](const auto& d) { return datenbank.vorlage_holen(d.first).has_value(); });
    std::stable_sort(domains.begin(), domains.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (int(domains.size()) < HAENDLER)
        throw basis::Laufzeitfehler(QStringLiteral("Zu wenige Händler ohne Vorlage: %1.").arg(domains.size()));
    domains.resize(HAENDLER);
    for (const auto& [domain, anzahl] : domains)
        if (!datenbank.vorlage_fuer_domain(domain).is_array())
            throw basis::Laufzeitfehler(QStringLiteral("%1 hat keine eingerichtete Quelle.").arg(domain));

    // The hit list of a search (two hits per retailer among others) and the own articles
    // the dialog was opened for.
    const std::vector<db::Zeile> alle = datenbank.alle_artikel();
    std::vector<basis::Json> trefferliste;
    std::vector<int> gewaehlt;
    std::vector<db::Zeile> artikel;
    for (int i = 0; i < TREFFER * 3; ++i) {
        const QString domain = domains[size_t(i % HAENDLER)].first;
        basis::Json t = basis::Json::object();
        t["titel"] = QStringLiteral("Marktfund %1 Kaffeebohnen 1 kg").arg(i).toStdString();
        t["preis"] = 9.99 + i;
        t["url"] = QStringLiteral("https://www.%1/p/marktfund-%2").arg(domain).arg(i).toStdString();
        t["marke"] = "Röstwerk";
        t["ean"] = "";
        t["umfeld"] = t["titel"];
        t["shop"] = domain.toStdString();
        t["merch"] = false;
        t["passgenauigkeit"] = 60 + i % 40;
        trefferliste.push_back(std::move(t));
        if (i % 3 == 1) {
            gewaehlt.push_back(i);
            artikel.push_back(alle[size_t(i * 997) % alle.size()]);
        }
    }

    const qint64 hoechste_id = db::ganz_oder(*datenbank.con.erste(u"SELECT COALESCE(MAX(id), 0) AS m FROM artikel"), u"m");
    std::vector<marktsuche::Uebernahme> ergebnisse;
    QStringList profile;
    lauf.messen([&] {
        for (size_t n = 0; n < gewaehlt.size(); ++n) {
            const basis::Json& treffer = trefferliste[size_t(gewaehlt[n])];
            const QString profil = db::Datenbank::profil_von(artikel[n]);
            profile << profil_fuer_domain(datenbank, marktsuche::treffer_domain(treffer), profil);
            ergebnisse.push_back(marktsuche::uebernehmen(datenbank, treffer, artikel[n], QString(), profil));
        }
    });

    // Really written: one committed source with the retailer's layout and one confirmed
    // decision per hit.
    if (datenbank.con.in_transaktion())
        throw basis::Laufzeitfehler(QStringLiteral("Nach der Übernahme ist noch eine Transaktion offen."));
    QList<qint64> neue;
    for (size_t n = 0; n < ergebnisse.size(); ++n) {
        const marktsuche::Uebernahme& u = ergebnisse[n];
        const basis::Json& treffer = trefferliste[size_t(gewaehlt[n])];
        const QString url = marktsuche::treffer_adresse(treffer);
        if (!u.angelegt || !u.mit_vorlage || u.artikel_id <= hoechste_id || profile[qsizetype(n)].isEmpty())
            throw basis::Laufzeitfehler(QStringLiteral("Treffer %1 wurde nicht übernommen.").arg(url));
        const std::optional<db::Zeile> quelle = datenbank.artikel(u.artikel_id);
        if (!quelle || db::text_oder(*quelle, u"url") != url)
            throw basis::Laufzeitfehler(QStringLiteral("Die Quelle zu %1 fehlt.").arg(url));
        if (datenbank.felder(u.artikel_id).size() < 2)
            throw basis::Laufzeitfehler(QStringLiteral("Die Quelle zu %1 hat keine Vorlagenfelder.").arg(url));
        const std::optional<db::Zeile> m = datenbank.con.erste(
            u"SELECT entscheidung FROM match_entscheidung WHERE domain = ? AND url = ?", {u.domain, url});
        if (!m || db::text_oder(*m, u"entscheidung") != QLatin1String("bestaetigt"))
            throw basis::Laufzeitfehler(QStringLiteral("Keine Entscheidung zu %1.").arg(url));
        neue << u.artikel_id;
    }

    // The next run finds the file as this one did.
    {
        db::Arbeitseinheit einheit(datenbank.con);
        for (qint64 id : neue) datenbank.artikel_loeschen(id);
        for (size_t n = 0; n < ergebnisse.size(); ++n)
            datenbank.con.ausfuehren(u"DELETE FROM match_entscheidung WHERE domain = ? AND url = ?",
                                     {ergebnisse[n].domain, marktsuche::treffer_adresse(trefferliste[size_t(gewaehlt[n])])});
        einheit.abschliessen();
    }
    std::fprintf(stdout, "  marktsuche_uebernehmen: %d Treffer bei %d Händlern mit %lld bis %lld Quellen, %.2f ms je Treffer\n",
                 int(ergebnisse.size()), HAENDLER, static_cast<long long>(domains.back().second),
                 static_cast<long long>(domains.front().second),
                 lauf.gemessen_ms().value_or(0.0) / double(ergebnisse.size()));
    std::fflush(stdout);
}

}  // namespace bench
