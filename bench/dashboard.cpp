// The evaluations dashboard: gathering its data for 30 and 365 days, the price events of 30
// days, opening the window with the overview's tiles until it shows, and one reload until
// every tile is filled. "Now" is the file's newest reading, so each period ends where its data
// end.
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

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <memory>
#include <utility>

#include <algorithm>
#include <array>
#include <cmath>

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

// The whole history at threshold 0, as the change report asks for "all": every change of the
// generated file; checked against the number of good readings that differ from the one before.
void preisereignisse_gesamt(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_neueste(datenbank);
    const QDateTime bis = basis::jetzt();
    const QDateTime seit(QDate(1900, 1, 1), QTime(0, 0));
    std::vector<benachrichtigungen::Preisereignis> ev;
    lauf.messen([&] { ev = benachrichtigungen::preisereignisse(datenbank, seit, bis, 0.0); });
    if (ev.empty()) throw basis::Laufzeitfehler(QStringLiteral("Keine Preisänderung gefunden."));
    const qint64 soll = db::als_ganz(datenbank.con.wert(uR"(
        SELECT COUNT(*) FROM (
          SELECT v.preis, LAG(v.preis) OVER (PARTITION BY v.artikel_id ORDER BY v.zeitpunkt, v.id) AS vorher
            FROM verlauf v JOIN artikel a ON a.id = v.artikel_id
           WHERE a.aktiv = 1 AND v.status = 'ok' AND v.preis IS NOT NULL)
         WHERE vorher IS NOT NULL AND vorher != 0 AND ABS(preis - vorher) > 0.0001 + 1e-9)")).value_or(-1);
    if (qint64(ev.size()) != soll)
        throw basis::Laufzeitfehler(QStringLiteral("%1 Preisänderungen statt %2.").arg(ev.size()).arg(soll));
    for (std::size_t i = 1; i < ev.size(); ++i)
        if (std::abs(ev[i].prozent) > std::abs(ev[i - 1].prozent))
            throw basis::Laufzeitfehler(QStringLiteral("Die Preisänderungen sind nicht nach Größe geordnet."));
}

void dashboard_abwarten(auswertungen::AuswertungenFenster& fenster) {
    if (!fenster.laedt()) return;
    QEventLoop schleife;
    QObject::connect(&fenster, &auswertungen::AuswertungenFenster::ladung_beendet, &schleife, &QEventLoop::quit);
    // A gathering that never ends shows as tiles without data in the operation's check.
    QTimer::singleShot(120000, &schleife, &QEventLoop::quit);
    schleife.exec();
}

namespace {

void uebersicht_einstellen(db::Datenbank& datenbank) {
    datenbank.einstellung_setzen(QStringLiteral("dash_preset3"), QStringLiteral("ueberblick"));
    datenbank.einstellung_setzen(QStringLiteral("dash_kacheln_v4_ueberblick"), QString());
    datenbank.einstellung_setzen(QStringLiteral("dash_filter3"),
                                 auswertungen::filter_speicherform(auswertungen::filter_satz("30", "", "", "", "5")));
}

// The overview's twelve cards, and how many of them still wait for their data.
std::pair<int, int> karten_zaehlen(auswertungen::AuswertungenFenster& fenster) {
    int karten = 0, wartend = 0;
    for (int i = 0; i < fenster.raster->count(); ++i) {
        QWidget* w = fenster.raster->itemAt(i)->widget();
        if (!w || !w->objectName().startsWith(u"karte_")) continue;
        ++karten;
        for (const char* hinweis : {"kachel_laedt", "kachel_nicht_geladen", "kachelfehler"})
            if (w->findChild<QWidget*>(QString::fromLatin1(hinweis))) {
                ++wartend;
                break;
            }
    }
    return {karten, wartend};
}

}  // namespace

void dashboard_sichtbar_30(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_neueste(datenbank);
    uebersicht_einstellen(datenbank);
    std::unique_ptr<auswertungen::AuswertungenFenster> fenster;
    // From the command to the window on screen, its first paint done.
    lauf.messen([&] {
        fenster = std::make_unique<auswertungen::AuswertungenFenster>(datenbank, false);
        fenster->setAttribute(Qt::WA_DontShowOnScreen);
        fenster->show();
        QCoreApplication::processEvents();
    });
    if (!fenster->isVisible() || fenster->f_shop->count() < 2 || fenster->f_bereich->count() < 2)
        throw basis::Laufzeitfehler(QStringLiteral("Das Fenster zeigt keine gefüllte Filterleiste."));
    // The cards stand, filled or waiting; the gathering still running ends with the window.
    const int karten = karten_zaehlen(*fenster).first;
    if (karten != 12) throw basis::Laufzeitfehler(QStringLiteral("Die Übersicht zeigt %1 statt 12 Kacheln.").arg(karten));
}

void dashboard_aufbau_30(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_neueste(datenbank);
    uebersicht_einstellen(datenbank);
    auswertungen::AuswertungenFenster fenster(datenbank, false);
    fenster.setAttribute(Qt::WA_DontShowOnScreen);
    fenster.show();
    dashboard_abwarten(fenster);
    // From the reload until the last tile is filled.
    lauf.messen([&] {
        fenster.neu_laden();
        dashboard_abwarten(fenster);
    });
    const auto [karten, wartend] = karten_zaehlen(fenster);
    if (karten != 12) throw basis::Laufzeitfehler(QStringLiteral("Die Übersicht zeigt %1 statt 12 Kacheln.").arg(karten));
    if (wartend != 0)
        throw basis::Laufzeitfehler(
            QStringLiteral("%1 Kacheln sind ohne Daten: %2").arg(wartend).arg(fenster.ladestand->text()));
    if (fenster._health.gesamt <= 0) throw basis::Laufzeitfehler(QStringLiteral("Keine Lesung gezählt."));
    if (fenster._mp.artikel <= 0 || fenster._index.isEmpty() || !fenster._aufbau_faelle)
        throw basis::Laufzeitfehler(QStringLiteral("Marktposition, Preisindex oder Handlungsfälle fehlen."));
}

}  // namespace bench
