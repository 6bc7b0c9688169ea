// The diagnostics record of the generated store, as the help menu's support package collects
// it. Checks that the record's counts are the store's before the time counts.

#include "bench.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "support/support.h"

#include <cstdio>

namespace bench {

void diagnose_sammeln(Messlauf& lauf) {
    db::Datenbank& db = lauf.datenbank();
    const auto zaehlen = [&](QStringView sql) { return db::als_ganz(db.con.wert(sql)).value_or(-1); };
    const qint64 quellen = zaehlen(u"SELECT COUNT(*) FROM artikel");
    const qint64 felder = zaehlen(u"SELECT COUNT(*) FROM feld");
    const qint64 verlauf = zaehlen(u"SELECT COUNT(*) FROM verlauf");
    const qint64 nummern = zaehlen(u"SELECT COUNT(DISTINCT nummer_schluessel(eigene_nummer)) FROM artikel WHERE nummer_schluessel(eigene_nummer) <> ''");

    basis::Json satz;
    lauf.messen([&] { satz = support::diagnose_sammeln(db); });

    const basis::Json& bestand = satz.at("bestand");
    qint64 in_klassen = 0, in_shops = 0;
    for (const auto& [klasse, n] : satz.at("status").items()) in_klassen += n.get<qint64>();
    for (const auto& [domain, shop] : satz.at("shops").items()) in_shops += shop.at("quellen").get<qint64>();
    if (bestand.at("haendlerquellen").get<qint64>() != quellen || bestand.at("felder").get<qint64>() != felder ||
        bestand.at("verlaufseintraege").get<qint64>() != verlauf || bestand.at("oberartikel").get<qint64>() != nummern ||
        in_klassen != quellen || in_shops == 0 || in_shops > quellen)
        throw basis::Laufzeitfehler(QStringLiteral("Der Diagnosesatz zählt nicht, was die Datenbank hält: %1")
                                        .arg(QString::fromStdString(basis::json_text(bestand, basis::JsonStil::kompakt))));
    std::fprintf(stdout, "  diagnose_sammeln: %lld Quellen, %lld Oberartikel, %lld Händler, %lld Verlaufszeilen\n",
                 static_cast<long long>(quellen), static_cast<long long>(nummern),
                 static_cast<long long>(satz.at("shops").size()), static_cast<long long>(verlauf));
    std::fflush(stdout);
}

}  // namespace bench
