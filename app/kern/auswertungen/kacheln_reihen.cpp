#include "auswertungen/kacheln_reihen.h"

#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/verbindung.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

namespace auswertungen {

qint64 zeitraum_tage(const QString& zeitraum) {
    if (zeitraum == u"7") return 7;
    if (zeitraum == u"30") return 30;
    if (zeitraum == u"90") return 90;
    if (zeitraum == u"365") return 365;
    return 30;
}

QList<Tageswert> veraenderungsreihe(const QList<Ereignisblick>& ereignisse, const QString& zeitraum,
                                    const QDate& heute) {
    // Per day: sum and count of the absolute changes, summed in list order.
    QHash<QDate, std::pair<double, qint64>> tage;
    for (const auto& e : ereignisse) {
        const auto zeit = basis::iso_lesen(e.zeitpunkt);
        if (!zeit) continue;
        // The date as written: a stored offset is not converted.
        auto& eintrag = tage[zeit->date()];
        eintrag.first += std::abs(e.prozent.value_or(0.0));
        eintrag.second += 1;
    }
    // The chart stays readable only up to about four months of single days.
    const qint64 n = std::min<qint64>(zeitraum_tage(zeitraum), 120);
    QList<Tageswert> reihe;
    reihe.reserve(n + 1);
    for (qint64 i = n; i >= 0; --i) {
        const QDate tag = heute.addDays(-i);
        Tageswert punkt;
        punkt.label = tag.toString(u"dd.MM.");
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
    const qint64 tage = zeitraum_tage(filter.zeitraum);
    const QString start = start_text(basis::jetzt().addDays(-tage));

    const QString einzel = sprache::t("Einzelhandel");
    const QString gross = sprache::t("Großhandel");

    // Rows come source by source, each in time order: the first row of a source is its base,
    // and the source's filter and channel are worked out once, when its rows begin.
    qint64 quelle = -1;
    bool quelle_passt = false;
    int kanal = 0;  // 0 retail, 1 wholesale
    double basiswert = 0.0;
    // (channel, day) -> sum and count of the index values, summed in row order.
    std::map<std::pair<int, std::string>, std::pair<double, qint64>> eimer;
    auto* letzter_eimer = static_cast<std::pair<double, qint64>*>(nullptr);
    std::pair<int, std::string> letzter_schluessel{-1, std::string()};

    con.abfrage_stroemen(
        u"SELECT v.artikel_id, v.zeitpunkt, v.preis, a.url, a.bereich, a.browserprofil "
        u"FROM verlauf v JOIN artikel a ON a.id = v.artikel_id "
        u"WHERE a.aktiv = 1 AND v.status = 'ok' AND v.preis IS NOT NULL AND v.preis > 0 AND v.zeitpunkt >= ? "
        u"ORDER BY v.artikel_id, v.zeitpunkt, v.id",
        {start}, [&](const db::Zeilenblick& z) {
            const qint64 id = z.ganz(0);
            if (id != quelle) {
                quelle = id;
                basiswert = 0.0;
                const QString domain = db::domain_von(als_qtext(z.text(3)));
                quelle_passt = true;
                if (!filter.bereich.isEmpty() && als_qtext(z.text(4)) != filter.bereich) quelle_passt = false;
                if (quelle_passt && !filter.shop.isEmpty() && domain != filter.shop) quelle_passt = false;
                if (quelle_passt && !filter.profil.isEmpty()) {
                    QString profil = als_qtext(z.text(5));
                    if (profil.isEmpty()) profil = QStringLiteral("Standard");
                    if (profil != filter.profil) quelle_passt = false;
                }
                if (quelle_passt) {
                    const auto eintrag = haendler::nach_domain(domain);
                    kanal = eintrag && eintrag->gross ? 1 : 0;
                }
            }
            if (!quelle_passt) return;
            const double preis = z.zahl(2);
            // A price stored as text passes "> 0" in SQL whatever it says; it must not
            // become a base of 0.
            if (!(preis > 0.0)) return;
            if (basiswert == 0.0) basiswert = preis;
            const std::string_view zeit = z.text(1);
            std::string tag(zeit.substr(0, std::min<size_t>(10, zeit.size())));
            if (!letzter_eimer || letzter_schluessel.first != kanal || letzter_schluessel.second != tag) {
                letzter_schluessel = {kanal, std::move(tag)};
                letzter_eimer = &eimer[letzter_schluessel];
            }
            letzter_eimer->first += preis / basiswert * 100.0;
            letzter_eimer->second += 1;
        });

    // Per channel its days in order; then the channels by their label as translated.
    QList<Indexwert> reihen[2];
    for (const auto& [schluessel, werte] : eimer)
        reihen[schluessel.first].append({als_qtext(schluessel.second), werte.first / static_cast<double>(werte.second)});
    Preisindexreihen ergebnis;
    if (!reihen[0].isEmpty()) ergebnis.append({einzel, reihen[0]});
    if (!reihen[1].isEmpty()) ergebnis.append({gross, reihen[1]});
    std::stable_sort(ergebnis.begin(), ergebnis.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return ergebnis;
}

}  // namespace auswertungen
