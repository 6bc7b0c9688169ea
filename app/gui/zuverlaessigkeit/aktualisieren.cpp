// The cockpit's refresh: one evaluation, then cards, both charts, the retailer table with its
// first row selected, and the error reasons.
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include "basis/anzeige.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/zuverlaessigkeit_quellen.h"
#include "tabellen/tabellenklassen.h"
#include "theme/tooltip.h"
#include "vokabular/vokabular.h"
#include "zuverlaessigkeit/balkendiagramm.h"
#include "zuverlaessigkeit/trenddiagramm.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <array>

namespace zuverlaessigkeit {

namespace {

const QString STRICH = QStringLiteral("\u2014");
constexpr qsizetype HOECHSTENS_GRUENDE = 12;
constexpr Qt::Alignment RECHTS = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

QString _zeit_text(const QString& wert) {
    if (wert.isEmpty()) return STRICH;
    if (!basis::iso_lesen(wert)) return wert;
    // The wall time as stored, read off the text itself: no zone rule can move it. A date
    // alone counts as midnight, "HH" alone as the full hour.
    const QString datum = wert.left(10);
    const QString uhrzeit = wert.size() > 11 ? wert.mid(11) : QString();
    const QString stunde = uhrzeit.size() >= 2 ? uhrzeit.left(2) : QStringLiteral("00");
    const QString minute = uhrzeit.size() >= 5 && uhrzeit.at(2) == u':' ? uhrzeit.mid(3, 2) : QStringLiteral("00");
    const QDate tag = QDate::fromString(datum, QStringLiteral("yyyy-MM-dd"));
    return basis::datum_anzeige(tag) + u' ' + stunde + u':' + minute;
}

QString _quote_text(double quote) { return basis::prozent_anzeige(quote, 1); }

const char* _quote_rolle(double quote) {
    if (quote >= 95) return "gut";
    if (quote >= 80) return "warnung";
    return "fehler";
}

void ZuverlaessigkeitsDialog::_aktualisieren() {
    if (zeitraum->count() == 0 || bereich->count() == 0 || shop->count() == 0 || profil->count() == 0) return;
    // Nothing is touched before the evaluation returns: a failure leaves every display.
    ++auswertungen_;
    const db::Zuverlaessigkeit ergebnis =
        db.zuverlaessigkeit_auswerten(zeitraum->currentData().toLongLong(), bereich->currentData().toString(),
                                      shop->currentData().toString(), profil->currentData().toString());
    _anzeigen(ergebnis);
}

void ZuverlaessigkeitsDialog::_anzeigen(const db::Zuverlaessigkeit& e) {
    kennzahlen.value(QStringLiteral("quote"))->setText(e.quote ? _quote_text(*e.quote) : STRICH);
    kennzahlen.value(QStringLiteral("gesamt"))->setText(basis::ganz_anzeige(e.gesamt));
    kennzahlen.value(QStringLiteral("auffaellig"))->setText(basis::ganz_anzeige(e.auffaellig));
    kennzahlen.value(QStringLiteral("fehler"))->setText(basis::ganz_anzeige(e.fehler));
    kennzahlen.value(QStringLiteral("ohne"))->setText(basis::ganz_anzeige(e.ohne_pruefung));

    balken->setzen(e.shops);
    trend->setzen(e.trend);

    // Before the row count changes: a selection signal raised meanwhile finds the new records.
    _shopdaten = e.shops;
    shoptabelle->setRowCount(static_cast<int>(_shopdaten.size()));
    for (std::size_t i = 0; i < _shopdaten.size(); ++i) {
        const auto& fach = _shopdaten[i];
        const int zeile = static_cast<int>(i);
        const std::array<QString, 9> texte = {db::haendler_gezeigt(fach.shop),
                                              basis::ganz_anzeige(fach.artikel),
                                              basis::ganz_anzeige(fach.gesamt),
                                              basis::ganz_anzeige(fach.ok),
                                              basis::ganz_anzeige(fach.auffaellig),
                                              basis::ganz_anzeige(fach.fehler),
                                              _quote_text(fach.quote),
                                              _zeit_text(fach.letzte),
                                              _reparatur_fuer(fach).second};
        for (int spalte = 0; spalte < 9; ++spalte) {
            auto* zelle = new QTableWidgetItem(texte[static_cast<std::size_t>(spalte)]);
            if (spalte > 0 && spalte < 8) zelle->setTextAlignment(RECHTS);
            if (spalte == 6) zelle->setForeground(QBrush(QColor(theme::farbtext(farben, _quote_rolle(fach.quote)))));
            shoptabelle->setItem(zeile, spalte, zelle);
        }
    }

    QStringList haendler_namen;
    for (const auto& fach : _shopdaten) haendler_namen << db::haendler_gezeigt(fach.shop);
    tabellen::haendlernamen_setzen(shoptabelle->model(), 0, haendler_namen);

    // The pane must describe row 0 also when row 0 was selected already (no signal then).
    const int vorher = reparatur_laeufe_;
    if (!_shopdaten.empty()) shoptabelle->selectRow(0);
    if (reparatur_laeufe_ == vorher) _reparatur_aktualisieren();

    const qsizetype gruende = std::min<qsizetype>(HOECHSTENS_GRUENDE, static_cast<qsizetype>(e.fehlergruende.size()));
    fehlerliste->setRowCount(static_cast<int>(gruende));
    for (qsizetype i = 0; i < gruende; ++i) {
        const auto& grund = e.fehlergruende[static_cast<std::size_t>(i)];
        // A state the price run stores shows in the interface language; a reason a page gave
        // shows literally.
        const QString gezeigt = vokabular::status_gezeigt(grund.grund);
        auto* text = new QTableWidgetItem(gezeigt);
        text->setToolTip(theme::fremdtext_tooltip(gezeigt));
        fehlerliste->setItem(static_cast<int>(i), 0, text);
        auto* anzahl = new QTableWidgetItem(basis::ganz_anzeige(grund.anzahl));
        anzahl->setTextAlignment(RECHTS);
        fehlerliste->setItem(static_cast<int>(i), 1, anzahl);
    }
    fehlerliste->resizeRowsToContents();
}

}  // namespace zuverlaessigkeit
