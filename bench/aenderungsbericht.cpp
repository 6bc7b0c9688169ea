// The change report window over the generated file: opened offscreen until it shows the last
// 30 days, one retailer chosen in it, and its period switched to the whole history. "Now" is
// the file's newest reading.
#include "bench.h"

#include "aenderungsbericht/aenderungsbericht_dialog.h"
#include "basis/fehler.h"
#include "basis/uhr.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QTableView>

#include <memory>

namespace bench {

namespace {

using aenderungsbericht::AenderungsberichtDialog;

std::unique_ptr<AenderungsberichtDialog> zeigen(db::Datenbank& datenbank) {
    auto bericht = std::make_unique<AenderungsberichtDialog>(datenbank, false);
    bericht->setAttribute(Qt::WA_DontShowOnScreen);
    bericht->show();
    QCoreApplication::processEvents();
    return bericht;
}

// The shown rows, from the model and the records the window holds (never a card's display
// text); fails unless the cards and the table's first and last rows are filled.
int gezeigt(AenderungsberichtDialog& d) {
    const int zeilen = d.modell->rowCount();
    if (zeilen <= 0 || zeilen != static_cast<int>(d._daten.size()) ||
        d.karten.value(QStringLiteral("gesamt"))->text().isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Der Änderungsbericht zeigt keine Preisänderungen."));
    for (const int r : {0, zeilen - 1})
        if (d.modell->data(d.modell->index(r, 7)).toString().isEmpty() ||
            d.modell->data(d.modell->index(r, 1)).toString().isEmpty())
            throw basis::Laufzeitfehler(QStringLiteral("Eine Zeile des Änderungsberichts ist leer."));
    if (d.karten.value(QStringLiteral("groesste"))->text() == QStringLiteral("\u2014"))
        throw basis::Laufzeitfehler(QStringLiteral("Der Änderungsbericht zeigt keine größte Änderung."));
    return zeilen;
}

}  // namespace

void aenderungsbericht_oeffnen(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    std::unique_ptr<AenderungsberichtDialog> bericht;
    // From the command to the window on screen, its first paint done.
    lauf.messen([&] { bericht = zeigen(datenbank); });
    if (!bericht->isVisible() || bericht->zeitraum->currentData().toInt() != 30)
        throw basis::Laufzeitfehler(QStringLiteral("Der Änderungsbericht zeigt nicht die letzten 30 Tage."));
    if (bericht->abfragen() != 1)
        throw basis::Laufzeitfehler(QStringLiteral("Das Öffnen las %1-mal statt einmal.").arg(bericht->abfragen()));
    gezeigt(*bericht);
}

void aenderungsbericht_haendler(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    const auto bericht = zeigen(datenbank);
    const int alle = gezeigt(*bericht);
    // The retailer with the most changes of the period.
    QMap<QString, int> je_haendler;
    for (const auto& e : bericht->_daten) ++je_haendler[e.shop];
    QString haendler;
    for (auto it = je_haendler.cbegin(); it != je_haendler.cend(); ++it)
        if (!it.key().isEmpty() && (haendler.isEmpty() || it.value() > je_haendler.value(haendler))) haendler = it.key();
    const int index = bericht->haendler->findData(haendler);
    if (index <= 0) throw basis::Laufzeitfehler(QStringLiteral("Kein Händler mit Preisänderungen in der Liste."));
    lauf.messen([&] {
        bericht->haendler->setCurrentIndex(index);
        QCoreApplication::processEvents();
    });
    const int zeilen = gezeigt(*bericht);
    // Every choice reads the period anew: the opening's read and the choice's.
    if (zeilen != je_haendler.value(haendler) || zeilen >= alle || bericht->abfragen() != 2)
        throw basis::Laufzeitfehler(
            QStringLiteral("Die Händlerwahl hat die Zeilen nicht richtig eingegrenzt: %1 Zeilen für %2 (erwartet %3 von %4), "
                           "%5 Abfragen.")
                .arg(zeilen)
                .arg(haendler)
                .arg(je_haendler.value(haendler))
                .arg(alle)
                .arg(bericht->abfragen()));
    for (const auto& e : bericht->_daten)
        if (e.shop != haendler) throw basis::Laufzeitfehler(QStringLiteral("Eine Zeile eines anderen Händlers blieb."));
}

void aenderungsbericht_gesamt(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto uhr = uhr_auf_letzte_lesung(datenbank);
    const auto bericht = zeigen(datenbank);
    const int dreissig = gezeigt(*bericht);
    const int index = bericht->zeitraum->findData(0);
    lauf.messen([&] {
        bericht->zeitraum->setCurrentIndex(index);
        QCoreApplication::processEvents();
    });
    if (bericht->abfragen() != 2 || gezeigt(*bericht) <= dreissig)
        throw basis::Laufzeitfehler(QStringLiteral("Der gesamte Verlauf zeigt nicht mehr als die letzten 30 Tage."));
}

}  // namespace bench
