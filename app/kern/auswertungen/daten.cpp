#include "auswertungen/daten.h"

#include "auswertungen/filter.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"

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

Preisereignisse _ereignisse_filtern(const Preisereignisse& ereignisse, const basis::Json& f,
                                    const std::optional<QDateTime>& bis_exklusiv) {
    const Filterwerte w = filter_lesen(f);
    const QString grenze = bis_exklusiv ? basis::iso_sekunden(*bis_exklusiv) : QString();
    Preisereignisse ergebnis;
    for (const benachrichtigungen::Preisereignis& e : ereignisse) {
        if (!w.bereich.isEmpty() && e.bereich != w.bereich) continue;
        if (!w.shop.isEmpty() && e.shop != w.shop) continue;
        if (!w.profil.isEmpty() && (e.profil.isEmpty() ? QStringLiteral("Standard") : e.profil) != w.profil) continue;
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
    d.ev = _ereignisse_filtern(benachrichtigungen::preisereignisse(db, seit, bis, w.schwelle), f);
    static_cast<db::Zuverlaessigkeit&>(d.health) =
        db.zuverlaessigkeit_auswerten(w.tage, w.bereich, w.shop, w.profil, seit, bis);
    const QDateTime vor_seit = seit.addDays(-w.tage);
    d.health._vorperiode = db.zuverlaessigkeit_auswerten(w.tage, w.bereich, w.shop, w.profil, vor_seit, seit);
    d.health._preisereignisse_vorperiode = static_cast<qint64>(
        _ereignisse_filtern(benachrichtigungen::preisereignisse(db, vor_seit, seit, w.schwelle), f, seit).size());
    return d;
}

}  // namespace auswertungen
