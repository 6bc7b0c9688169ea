#include "auswertungen/kacheln_reihen.h"

#include "auswertungen/daten.h"
#include "basis/anzeige.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/verbindung.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>
#include <string>
#include <string_view>

namespace auswertungen {

QList<Tageswert> veraenderungsreihe(const std::vector<benachrichtigungen::Preisereignis>& ereignisse, const QString& zeitraum,
                                    const QDate& heute) {
    // Per day: sum and count of the absolute changes, summed in list order.
    QHash<QDate, std::pair<double, qint64>> tage;
    for (const auto& e : ereignisse) {
        const auto zeit = basis::iso_lesen(e.zeitpunkt);
        if (!zeit) continue;
        // The date as written: a stored offset is not converted.
        auto& eintrag = tage[zeit->date()];
        eintrag.first += std::abs(e.prozent);
        eintrag.second += 1;
    }
    // The chart stays readable only up to about four months of single days.
    const qint64 n = std::min<qint64>(zeitraum_tage(zeitraum).value_or(30), 120);
    QList<Tageswert> reihe;
    reihe.reserve(n + 1);
    for (qint64 i = n; i >= 0; --i) {
        const QDate tag = heute.addDays(-i);
        Tageswert punkt;
        punkt.label = basis::tag_monat_anzeige(tag);
        const auto it = tage.constFind(tag);
        if (it != tage.constEnd() && it->second > 0) {
            punkt.anzahl = it->second;
            punkt.mittel = it->first / static_cast<double>(it->second);
        }
        reihe.append(punkt);
    }
    return reihe;
}

namespace {

QString als_qtext(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The start bound as the readings' texts are compared with it: with the fraction only when
// the clock has one.
QString start_text(const QDateTime& start) {
    return start.time().msec() ? basis::iso_mikro(start) : basis::iso_sekunden(start);
}

}  // namespace

Preisindexreihen preisindex_reihen(db::Verbindung& con, const Indexfilter& filter) {
    return preisindex_reihen(con, filter, basis::jetzt());
}

Preisindexreihen preisindex_reihen(db::Verbindung& con, const Indexfilter& filter, const QDateTime& jetzt) {
    const qint64 tage = zeitraum_tage(filter.zeitraum).value_or(30);
    const QString start = start_text(jetzt.addDays(-tage));

    const QString einzel = sprache::t("Einzelhandel");
    const QString gross = sprache::t("Großhandel");

    // Each source's filter and channel once: the retailer key and the catalogue are not
    // asked again for each of its readings.
    struct Quelle {
        bool passt = false;
        int kanal = 0;  // 0 retail, 1 wholesale
    };
    std::unordered_map<qint64, Quelle> quellen;
    con.abfrage_stroemen(u"SELECT id, url, bereich, browserprofil FROM artikel WHERE aktiv = 1", {},
                         [&](const db::Zeilenblick& z) {
                             Quelle q;
                             const QString domain = db::domain_von(als_qtext(z.text(1)));
                             q.passt = true;
                             if (!filter.bereich.isEmpty() && als_qtext(z.text(2)) != filter.bereich) q.passt = false;
                             if (q.passt && !filter.shop.isEmpty() && domain != filter.shop) q.passt = false;
                             if (q.passt && !filter.profil.isEmpty()) {
                                 QString profil = als_qtext(z.text(3));
                                 if (profil.isEmpty()) profil = QStringLiteral("Standard");
                                 if (profil != filter.profil) q.passt = false;
                             }
                             if (q.passt) {
                                 const auto eintrag = haendler::nach_domain(domain);
                                 q.kanal = eintrag && eintrag->gross ? 1 : 0;
                             }
                             quellen.emplace(z.ganz(0), q);
                         });

    // Readings come source by source, each in time order: the first one of a source is its
    // base.
    qint64 quelle = -1;
    const Quelle* aktuelle = nullptr;
    double basiswert = 0.0;
    // Per channel: day -> sum and count of the index values, summed in row order.
    std::unordered_map<std::string, std::pair<double, qint64>> eimer[2];
    std::string tag;

    con.abfrage_stroemen(
        u"SELECT v.artikel_id, v.zeitpunkt, v.preis FROM artikel a JOIN verlauf v ON v.artikel_id = a.id "
        u"WHERE a.aktiv = 1 AND v.status = 'ok' AND v.preis IS NOT NULL AND v.preis > 0 AND v.zeitpunkt >= ? "
        u"ORDER BY a.id, v.zeitpunkt, v.preis",
        {start}, [&](const db::Zeilenblick& z) {
            const qint64 id = z.ganz(0);
            if (id != quelle) {
                quelle = id;
                basiswert = 0.0;
                const auto it = quellen.find(id);
                aktuelle = it == quellen.end() ? nullptr : &it->second;
            }
            if (!aktuelle || !aktuelle->passt) return;
            const int kanal = aktuelle->kanal;
            const double preis = z.zahl(2);
            // A price stored as text passes "> 0" in SQL whatever it says; it must not
            // become a base of 0.
            if (!(preis > 0.0)) return;
            if (basiswert == 0.0) basiswert = preis;
            const std::string_view zeit = z.text(1);
            tag.assign(zeit.substr(0, std::min<size_t>(10, zeit.size())));
            auto& eintrag = eimer[kanal][tag];
            eintrag.first += preis / basiswert * 100.0;
            eintrag.second += 1;
        });

    // Per channel its days in order; then the channels by their label as translated.
    QList<Indexwert> reihen[2];
    for (int k = 0; k < 2; ++k) {
        std::vector<const std::pair<const std::string, std::pair<double, qint64>>*> tage;
        tage.reserve(eimer[k].size());
        for (const auto& eintrag : eimer[k]) tage.push_back(&eintrag);
        std::sort(tage.begin(), tage.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        for (const auto* e : tage)
            reihen[k].append({als_qtext(e->first), e->second.first / static_cast<double>(e->second.second)});
    }
    Preisindexreihen ergebnis;
    if (!reihen[0].isEmpty()) ergebnis.append({einzel, reihen[0]});
    if (!reihen[1].isEmpty()) ergebnis.append({gross, reihen[1]});
    std::stable_sort(ergebnis.begin(), ergebnis.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return ergebnis;
}

}  // namespace auswertungen
