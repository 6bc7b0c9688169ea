// The reliability cockpit over the generated file: opened offscreen until it shows the last
// 30 days, and its period switched to the whole history. "Now" is the file's newest reading.
#include "bench.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "zuverlaessigkeit/balkendiagramm.h"
#include "zuverlaessigkeit/trenddiagramm.h"
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTableWidget>

#include <memory>

namespace bench {

namespace {

using zuverlaessigkeit::ZuverlaessigkeitsDialog;

// The shown readings, counted from the retailer records the window holds (each counted
// reading belongs to one retailer), never read off a card's display text; fails unless cards,
// charts and both tables are filled.
qint64 gezeigt(ZuverlaessigkeitsDialog& d) {
    qint64 lesungen = 0;
    for (const auto& fach : d._shopdaten) lesungen += fach.gesamt;
    if (lesungen <= 0 || d.kennzahlen.value(QStringLiteral("gesamt"))->text().isEmpty() ||
        d.kennzahlen.value(QStringLiteral("quote"))->text() == QStringLiteral("\u2014"))
        throw basis::Laufzeitfehler(QStringLiteral("Das Cockpit zeigt keine Lesungen."));
    if (d.shoptabelle->rowCount() <= 0 || d.shoptabelle->rowCount() != static_cast<int>(d._shopdaten.size()) ||
        !d.shoptabelle->item(d.shoptabelle->rowCount() - 1, 8) || d.balken->daten.empty() || d.trend->daten.empty())
        throw basis::Laufzeitfehler(QStringLiteral("Das Cockpit hat Tabelle und Diagramme nicht gefüllt."));
    if (d.fehlerliste->rowCount() <= 0)
        throw basis::Laufzeitfehler(QStringLiteral("Das Cockpit zeigt keine Fehlergründe."));
    return lesungen;
}

}  // namespace

void cockpit_oeffnen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    std::unique_ptr<ZuverlaessigkeitsDialog> cockpit;
    // From the command to the window on screen, its first paint done.
    lauf.messen([&] {
        cockpit = std::make_unique<ZuverlaessigkeitsDialog>(datenbank, false);
        cockpit->setAttribute(Qt::WA_DontShowOnScreen);
        cockpit->show();
        QCoreApplication::processEvents();
    });
    if (!cockpit->isVisible() || cockpit->zeitraum->currentData().toInt() != 30)
        throw basis::Laufzeitfehler(QStringLiteral("Das Cockpit zeigt nicht die letzten 30 Tage."));
    if (cockpit->auswertungen() != 1)
        throw basis::Laufzeitfehler(
            QStringLiteral("Das Öffnen lief %1 statt einer Auswertung.").arg(cockpit->auswertungen()));
    gezeigt(*cockpit);
}

void cockpit_gesamt(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    ZuverlaessigkeitsDialog cockpit(datenbank, false);
    cockpit.setAttribute(Qt::WA_DontShowOnScreen);
    cockpit.show();
    QCoreApplication::processEvents();
    const qint64 dreissig_tage = gezeigt(cockpit);
    const int ganz = cockpit.zeitraum->findData(0);
    // The user's choice of "Gesamter Verlauf" until the window has painted it.
    lauf.messen([&] {
        cockpit.zeitraum->setCurrentIndex(ganz);
        QCoreApplication::processEvents();
    });
    if (cockpit.auswertungen() != 2) throw basis::Laufzeitfehler(QStringLiteral("Die Wahl lief keine Auswertung."));
    if (gezeigt(cockpit) <= dreissig_tage)
        throw basis::Laufzeitfehler(QStringLiteral("Der gesamte Verlauf zeigt nicht mehr Lesungen als 30 Tage."));
}

}  // namespace bench
