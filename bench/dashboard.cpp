// The evaluations dashboard: gathering its data for 30 and 365 days, the price events of 30
// days, and one reload of the window with the overview's tiles. "Now" is the file's newest
// reading, so each period ends where its data end.
#include "bench.h"

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/daten.h"
#include "auswertungen/filter.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "benachrichtigungen/preisereignisse.h"
#include "db/datenbank.h"
#include "db/wert.h"

#include <QGridLayout>

#include <algorithm>
#include <array>

namespace bench {

namespace {

std::unique_ptr<basis::TestUhr> uhr_auf_neueste(db::Datenbank& datenbank) {
    const QString letzte = db::als_text(datenbank.con.wert(u"SELECT MAX(zeitpunkt) FROM verlauf"));
    const auto zeit = basis::iso_lesen(letzte);
    if (!zeit) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keine lesbare letzte Lesung."));
    return std::make_unique<basis::TestUhr>(*zeit);
}

void daten_in(Messlauf& lauf, const char* zeitraum) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_neueste(datenbank);
    basis::Json filter = basis::Json::object();
    if (zeitraum) filter["zeitraum"] = zeitraum;
    auswertungen::Dashboarddaten d;
    lauf.messen([&] { d = auswertungen::_daten(datenbank, filter); });
    // The generated history spans less than two years: the year before the last may be empty.
    if (d.health.gesamt <= 0) throw basis::Laufzeitfehler(QStringLiteral("Keine Lesung im Zeitraum gezählt."));
    if (d.mp.artikel <= 0) throw basis::Laufzeitfehler(QStringLiteral("Keine Marktposition ermittelt."));
    if (d.ev.empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Preisänderung im Zeitraum gefunden."));
}

}  // namespace

void dashboard_daten_30(Messlauf& lauf) { daten_in(lauf, nullptr); }

void dashboard_daten_365(Messlauf& lauf) { daten_in(lauf, "365"); }

void preisereignisse_30(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_neueste(datenbank);
    const QDateTime bis = basis::jetzt();
    std::vector<benachrichtigungen::Preisereignis> ev;
    lauf.messen([&] { ev = benachrichtigungen::preisereignisse(datenbank, bis.addDays(-30), bis, 0.0); });
    if (ev.empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Preisänderung im Zeitraum gefunden."));
    // The sources are read in parts of their ids: each quarter of the ids has events.
    const qint64 erste = db::als_ganz(datenbank.con.wert(u"SELECT MIN(id) FROM artikel")).value_or(0);
    const qint64 spanne = db::als_ganz(datenbank.con.wert(u"SELECT MAX(id) FROM artikel")).value_or(0) - erste + 1;
    std::array<bool, 4> viertel{};
    for (const auto& e : ev) viertel[static_cast<size_t>(std::clamp<qint64>((e.artikel_id - erste) * 4 / spanne, 0, 3))] = true;
    if (std::find(viertel.begin(), viertel.end(), false) != viertel.end())
        throw basis::Laufzeitfehler(QStringLiteral("Die Preisänderungen fehlen für einen Teil der Quellen."));
}

void dashboard_aufbau_30(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_neueste(datenbank);
    datenbank.einstellung_setzen(QStringLiteral("dash_preset3"), QStringLiteral("ueberblick"));
    datenbank.einstellung_setzen(QStringLiteral("dash_kacheln_v4_ueberblick"), QString());
    datenbank.einstellung_setzen(QStringLiteral("dash_filter3"),
                                 auswertungen::filter_speicherform(auswertungen::filter_satz("30", "", "", "", "5")));
    auswertungen::AuswertungenFenster fenster(datenbank, false);
    fenster.setAttribute(Qt::WA_DontShowOnScreen);
    fenster.show();
    lauf.messen([&] { fenster.neu_laden(); });
    int karten = 0;
    for (int i = 0; i < fenster.raster->count(); ++i)
        if (QWidget* w = fenster.raster->itemAt(i)->widget(); w && w->objectName().startsWith(u"karte_")) ++karten;
    if (karten != 12) throw basis::Laufzeitfehler(QStringLiteral("Die Übersicht zeigt %1 statt 12 Kacheln.").arg(karten));
    if (fenster._health.gesamt <= 0) throw basis::Laufzeitfehler(QStringLiteral("Keine Lesung gezählt."));
}

}  // namespace bench
