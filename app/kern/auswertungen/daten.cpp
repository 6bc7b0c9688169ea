/*
 * Turns the dashboard's JSON filter record into typed values and applies them to price events.
 * Event filtering parses the record once, then tests each event against the source fields and an
 * optional time bound. Gathering hands the raw record on to sammeln instead and returns its data.
 */
#include "auswertungen/daten.h"

#include "auswertungen/filter.h"
#include "auswertungen/sammlung.h"
#include "basis/uhr.h"
#include "basis/zeit.h"

namespace auswertungen {

// Matches the exact text, so "07" yields nullopt and the caller picks the fallback.
std::optional<int> zeitraum_tage(const QString& zeitraum) {
    if (zeitraum == u"7") return 7;
    if (zeitraum == u"30") return 30;
    if (zeitraum == u"90") return 90;
    if (zeitraum == u"365") return 365;
    return std::nullopt;
}

Filterwerte filter_lesen(const basis::Json& f) {
    Filterwerte w;
    w.zeitraum = filter_wert_text(f, "zeitraum", QStringLiteral("30"));
    // An unlisted period changes only the day count: zeitraum keeps the text read, tage becomes
    // 30.
    w.tage = zeitraum_tage(w.zeitraum).value_or(30);
    w.bereich = filter_wert_text(f, "bereich", QString());
    w.shop = filter_wert_text(f, "shop", QString());
    w.profil = filter_wert_text(f, "profil", QString());
    // The contains check must come first, since operator[] on a const object requires the key to
    // exist. Null counts as empty and gives 0.
    if (f.is_object() && f.contains("schwelle")) {
        const basis::Json& s = f["schwelle"];
        if (s.is_null() || (s.is_string() && s.get<std::string>().empty()))
            w.schwelle = 0.0;
        else
            w.schwelle = zahl_von(s).value_or(5.0);
    }
    return w;
}

bool quelle_passt(const Filterwerte& w, const benachrichtigungen::Preisereignis& e) {
    // An empty filter value restricts nothing; others must match exactly, including case.
    if (!w.bereich.isEmpty() && e.bereich != w.bereich) return false;
    if (!w.shop.isEmpty() && e.shop != w.shop) return false;
    if (!w.profil.isEmpty() && (e.profil.isEmpty() ? QStringLiteral("Standard") : e.profil) != w.profil) return false;
    return true;
}

Preisereignisse _ereignisse_filtern(const Preisereignisse& ereignisse, const basis::Json& f,
                                    const std::optional<QDateTime>& bis_exklusiv) {
    const Filterwerte w = filter_lesen(f);
    const QString grenze = bis_exklusiv ? basis::iso_sekunden(*bis_exklusiv) : QString();
    Preisereignisse ergebnis;
    for (const benachrichtigungen::Preisereignis& e : ereignisse) {
        if (!quelle_passt(w, e)) continue;
        // Without a bound grenze is empty and no text sorts below it, so the comparison alone
        // would drop every event.
        if (bis_exklusiv && !(e.zeitpunkt < grenze)) continue;
        ergebnis.push_back(e);
    }
    return ergebnis;
}

Dashboarddaten _daten(db::Datenbank& db, const basis::Json& f) {
    Sammelauftrag auftrag;
    auftrag.filter = f;
    auftrag.jetzt = basis::jetzt();
    auftrag.teile = teil::markt | teil::verlauf;
    return sammeln(db, auftrag).daten;
}

}  // namespace auswertungen
