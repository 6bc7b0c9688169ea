/*
 * Computes the figures and short texts of the dashboard's key-figure tiles from reliability data,
 * market rows and price events that the caller has already loaded. The functions leave their
 * inputs unchanged and query no database here; relativ also depends on the current time, so its
 * text ages between calls. The source table combines relativ and quellenstatus_wort for each of
 * its rows, while the other results stand on their own.
 */
#include "auswertungen/kacheln_kennzahlen.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/zuverlaessigkeit_quellen.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <cmath>

namespace auswertungen {

QString relativ(const QString& zeittext) {
    const QString strich = QStringLiteral("\u2014");
    const auto zeit = basis::iso_lesen(basis::trimmen(zeittext));
    // A stored time with a zone is none of the program's local readings.
    if (!zeit || !zeit->isValid() || zeit->timeSpec() != Qt::LocalTime) return strich;
    // A time ahead has no age: "vor 0 Min.", like a reading of this minute.
    const qint64 sekunden = std::max<qint64>(0, zeit->secsTo(basis::jetzt()));
    // Each division drops the remainder, so an age is never rounded up: 119 minutes read as 1 hour
    // and 47 hours as 1 day.
    const qint64 minuten = sekunden / 60;
    if (minuten < 60) return sprache::t("vor {n} Min.", {{u"n", basis::ganz_anzeige(minuten)}});
    const qint64 stunden = minuten / 60;
    if (stunden < 24) return sprache::t("vor {n} Std.", {{u"n", basis::ganz_anzeige(stunden)}});
    return sprache::t_n("vor {n} Tag", "vor {n} Tagen", stunden / 24);
}

// Strictly below the threshold: with 75.0, a shop at exactly 75.0 is not counted.
qint64 anzahl_problemquellen(const db::Zuverlaessigkeit& health, double schwelle) {
    return std::count_if(health.shops.begin(), health.shops.end(), [&](const auto& e) { return e.quote < schwelle; });
}

// Share of articles with at least one check, in percent: 8 articles, 2 of them unchecked, give
// 75.0. Without articles there is no share, which also avoids dividing by zero.
std::optional<double> abdeckungsquote(const db::Zuverlaessigkeit& health) {
    if (health.artikel <= 0) return std::nullopt;
    const double a = static_cast<double>(health.artikel);
    return std::max(0.0, (a - static_cast<double>(health.ohne_pruefung)) * 100.0 / a);
}

Datenqualitaet datenqualitaet(const db::Zuverlaessigkeit& health) {
    Datenqualitaet d;
    // The raw quota keeps "no value" apart from a real 0 percent; the plain one turns both into
    // 0.0.
    d.quote_roh = health.quote;
    d.quote = health.quote.value_or(0.0);
    // The bar counts tenths of a percent from 0 to 1000, so 97.3 becomes 973. Clamping comes
    // before the cast, so the value fits an int.
    d.balken = static_cast<int>(std::clamp<long long>(basis::runden_ganz(d.quote * 10.0), 0, 1000));
    d.zaehltext = sprache::t(
        "Abfragen: {ok} erfolgreich  ·  {pruefen} prüfen  ·  {fehler} Fehler\nProduktquellen ohne Abfrageversuch: {ohne}",
        {{u"ok", basis::ganz_anzeige(health.ok)},
         {u"pruefen", basis::ganz_anzeige(health.auffaellig)},
         {u"fehler", basis::ganz_anzeige(health.fehler)},
         {u"ohne", basis::ganz_anzeige(health.ohne_pruefung)}});
    const auto& a = health.aktualitaet;
    d.felder = {{
        {a.unter_1h, sprache::t("Unter 1 Stunde"), QStringLiteral("gut")},
        {a.von_1_bis_6h, sprache::t("1–6 Stunden"), QStringLiteral("akzent")},
        {a.von_6_bis_24h, sprache::t("6–24 Stunden"), QStringLiteral("warnung")},
        {a.ueber_24h_oder_ohne, sprache::t("Über 24 Stunden / keine Abfrage"), QStringLiteral("fehler")},
    }};
    return d;
}

// Both limits belong to the better level: 95.0 is still OK, and 75.0 is still delayed.
QString quellenstatus_wort(double quote) {
    if (quote >= 95.0) return sprache::t("OK");
    if (quote >= 75.0) return sprache::t("Verzögert");
    return sprache::t("Fehler");
}

QList<Quellenzeile> quellenstatus_zeilen(const db::Zuverlaessigkeit& health) {
    QList<Quellenzeile> zeilen;
    // Takes the first eight shops in the order they arrive; nothing is sorted here.
    const size_t n = std::min<size_t>(health.shops.size(), 8);
    for (size_t i = 0; i < n; ++i) {
        const auto& shop = health.shops[i];
        zeilen.append({haendler::anzeigename(db::haendler_gezeigt(shop.shop)), relativ(shop.letzte), shop.quote, shop.artikel,
                       quellenstatus_wort(shop.quote)});
    }
    return zeilen;
}

std::vector<db::MarktpositionZeile> top_abweichungen(const std::vector<db::MarktpositionZeile>& details) {
    std::vector<db::MarktpositionZeile> liste = details;
    // Sorts by size regardless of sign, so -30 comes before 25. A missing deviation counts as 0,
    // and rows of equal size keep their input order.
    std::stable_sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) {
        return std::abs(a.abstand_prozent.value_or(0.0)) > std::abs(b.abstand_prozent.value_or(0.0));
    });
    if (liste.size() > 10) liste.resize(10);
    return liste;
}

Auffaelligkeiten auffaelligkeiten(const std::vector<db::MarktpositionZeile>& details,
                                  const std::vector<benachrichtigungen::Preisereignis>& ereignisse) {
    Auffaelligkeiten a;
    for (const auto& zeile : details)
        if (std::abs(zeile.abstand_prozent.value_or(0.0)) >= 20.0) a.markt.insert(basis::falten(zeile.eigene_nummer));
    for (const auto& e : ereignisse) {
        if (std::abs(e.prozent) < 20.0) continue;
        // Folding the number lets spellings that differ only in case meet in one entry, so several
        // events of an article count once. An event without an own number is keyed by its article
        // id instead.
        a.preis.insert(basis::falten(!e.eigene_nummer.isEmpty() ? e.eigene_nummer : QString::number(e.artikel_id)));
    }
    // Rows without an own number all fold to the empty key, which would otherwise count as one
    // article.
    a.markt.remove(QString());
    a.preis.remove(QString());
    return a;
}

}  // namespace auswertungen
