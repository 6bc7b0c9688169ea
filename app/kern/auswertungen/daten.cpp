#include "auswertungen/daten.h"

#include "auswertungen/filter.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/zeitfolge.h"
#include "db/zuverlaessigkeit.h"

#include <string>
#include <string_view>

namespace auswertungen {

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
    w.tage = zeitraum_tage(w.zeitraum).value_or(30);
    w.bereich = filter_wert_text(f, "bereich", QString());
    w.shop = filter_wert_text(f, "shop", QString());
    w.profil = filter_wert_text(f, "profil", QString());
    if (f.is_object() && f.contains("schwelle")) {
        const basis::Json& s = f["schwelle"];
        if (s.is_null() || (s.is_string() && s.get<std::string>().empty()))
            w.schwelle = 0.0;
        else
            w.schwelle = zahl_von(s).value_or(5.0);
    }
    return w;
}

namespace {

// Whether an event's source passes the filter's area, retailer and profile.
bool quelle_passt(const Filterwerte& w, const benachrichtigungen::Preisereignis& e) {
    if (!w.bereich.isEmpty() && e.bereich != w.bereich) return false;
    if (!w.shop.isEmpty() && e.shop != w.shop) return false;
    if (!w.profil.isEmpty() && (e.profil.isEmpty() ? QStringLiteral("Standard") : e.profil) != w.profil) return false;
    return true;
}

}  // namespace

Preisereignisse _ereignisse_filtern(const Preisereignisse& ereignisse, const basis::Json& f,
                                    const std::optional<QDateTime>& bis_exklusiv) {
    const Filterwerte w = filter_lesen(f);
    const QString grenze = bis_exklusiv ? basis::iso_sekunden(*bis_exklusiv) : QString();
    Preisereignisse ergebnis;
    for (const benachrichtigungen::Preisereignis& e : ereignisse) {
        if (!quelle_passt(w, e)) continue;
        if (bis_exklusiv && !(e.zeitpunkt < grenze)) continue;
        ergebnis.push_back(e);
    }
    return ergebnis;
}

Dashboarddaten _daten(db::Datenbank& db, const basis::Json& f) {
    const Filterwerte w = filter_lesen(f);
    Dashboarddaten d;
    d.mp = db.marktposition_auswerten(w.bereich, w.shop, w.profil);
    const QDateTime bis = basis::jetzt();
    const QDateTime seit = bis.addDays(-w.tage);
    const QDateTime vor_seit = seit.addDays(-w.tage);
    // Both periods' reliability and price events from one pass over their readings; of the
    // previous period's events only the count is shown.
    benachrichtigungen::Ereignissammlung ereignisse(
        db, vor_seit, seit, bis, w.schwelle, [&](const benachrichtigungen::Preisereignis& e) { return quelle_passt(w, e); });
    db::Zuverlaessigkeitszaehlung jetzt(db, w.tage, w.bereich, w.shop, w.profil, seit, bis);
    db::Zuverlaessigkeitszaehlung vorher = jetzt.zeitraum(vor_seit, seit);
    const auto frueher = [](const QString& a, const QString& b) { return basis::codepunkt_vergleich(a, b) <= 0 ? a : b; };
    const auto spaeter = [](const QString& a, const QString& b) { return basis::codepunkt_vergleich(a, b) >= 0 ? a : b; };
    // The previous period ends where the current one begins: a reading counts in one of them.
    const std::string wechsel = jetzt.untergrenze().toStdString();
    db::verlauf_in_zeitfolge(db.con, frueher(ereignisse.von(), vorher.untergrenze()),
                             spaeter(ereignisse.bis(), jetzt.obergrenze()), [&](const db::Zeitfolgezeile& z) {
                                 (z.zeitpunkt < std::string_view(wechsel) ? vorher : jetzt)
                                     .zeile(z.artikel_id, z.zeitpunkt, z.status);
                                 ereignisse.lesung(z);
                             });
    auto gesammelt = ereignisse.ergebnis();
    d.ev = std::move(gesammelt.ereignisse);
    static_cast<db::Zuverlaessigkeit&>(d.health) = jetzt.ergebnis();
    d.health._vorperiode = vorher.ergebnis();
    d.health._preisereignisse_vorperiode = gesammelt.vorperiode;
    return d;
}

}  // namespace auswertungen
