// The data-collection tiles: the success rate with its counts and the sources' freshness, and
// the retailers with the lowest success rates.

#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/kacheln_kennzahlen.h"
#include "auswertungen/zahltexte.h"
#include "basis/anzeige.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "theme/farben.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace auswertungen {

using sprache::t;
using sprache::t_n;

// The rate, bar, counts and freshness boxes come from one datenqualitaet(_health) result, so they
// agree with each other; only the previous period's rate is read from _health directly. All parts
// are children of w, and w is returned without a parent: _karte_fuellen hands it to the card's
// layout, which takes it over.
QWidget* AuswertungenFenster::_b_datenqualitaet() {
    const theme::Palette& f = *farben;
    const Datenqualitaet d = datenqualitaet(_health);

    auto* w = new QWidget;
    auto* spalte = new QVBoxLayout(w);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(8);

    auto* figur = new QLabel(basis::prozent_anzeige(d.quote, 1), w);
    figur->setObjectName(QStringLiteral("erfolgsquote"));
    figur->setTextFormat(Qt::PlainText);
    figur->setStyleSheet(QStringLiteral("color:%1;font-size:22px;font-weight:800").arg(theme::farbtext(f, "schrift")));
    spalte->addWidget(figur);

    auto* balken = new QProgressBar(w);
    balken->setObjectName(QStringLiteral("erfolgsbalken"));
    // The range must be set before the value: a new bar runs from 0 to 100 and ignores a value
    // outside its range. With 1000 steps the bar shows tenths of a percent, so 874 fills 87.4 % of
    // it.
    balken->setRange(0, 1000);
    balken->setValue(d.balken);
    balken->setTextVisible(false);
    spalte->addWidget(balken);

    // Rich text of the program's own words and digits only.
    const Delta delta = _raten_delta(d.quote_roh, _health._vorperiode.quote);
    // Escaping has to come before the line breaks are put in; the other way round the inserted
    // <br> would be escaped too and appear as text.
    auto* zaehler = new QLabel(d.zaehltext.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("<br>") +
                                   _delta_html(delta.text, delta.ton, f),
                               w);
    zaehler->setObjectName(QStringLiteral("abfragezahlen"));
    zaehler->setTextFormat(Qt::RichText);
    zaehler->setProperty("rolle", "hinweis");
    zaehler->setWordWrap(true);
    spalte->addWidget(zaehler);

    auto* kopf = new QLabel(t("Aktualität der Produktquellen"), w);
    kopf->setTextFormat(Qt::PlainText);
    kopf->setStyleSheet(QStringLiteral("color:%1;font-weight:700;font-size:9pt").arg(theme::farbtext(f, "schrift")));
    spalte->addWidget(kopf);

    auto* reihe = new QHBoxLayout;
    reihe->setSpacing(6);
    for (const Frischefeld& feld : d.felder) {
        auto* box = new QFrame(w);
        // The name ties the style rule to the frame itself. Without the selector the borders would
        // pass down to the label inside.
        box->setObjectName(QStringLiteral("aktualitaetsfeld"));
        box->setStyleSheet(QStringLiteral("QFrame#aktualitaetsfeld{background:%1;border:1px solid %2;"
                                          "border-top:3px solid %3;border-radius:5px;}")
                               .arg(theme::farbtext(f, "flaeche_alt"), theme::farbtext(f, "rand"),
                                    theme::farbtext(f, feld.farbrolle)));
        auto* innen = new QVBoxLayout(box);
        innen->setContentsMargins(5, 5, 5, 5);
        // Both placeholders are filled in one call, so a percent sign with a digit in the second
        // text is not taken for a placeholder.
        auto* text = new QLabel(QStringLiteral("<b>%1</b><br><span style=\"font-size:8pt\">%2</span>")
                                    .arg(basis::ganz_anzeige(feld.anzahl), feld.text.toHtmlEscaped()),
                                box);
        text->setTextFormat(Qt::RichText);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        // Plain text, therefore feld.text goes in unescaped here, unlike in the label above.
        text->setAccessibleName(
            t_n("{n} Produktquelle: {zeit}", "{n} Produktquellen: {zeit}", feld.anzahl, {{u"zeit", feld.text}}));
        innen->addWidget(text);
        // Equal stretch gives the boxes equal claims on the row's spare width, whatever their
        // texts.
        reihe->addWidget(box, 1);
    }
    spalte->addLayout(reihe);
    // Spare height collects at the bottom when the card is taller than its content.
    spalte->addStretch();
    return w;
}

// Rows and retailer names are gathered in the same loop, so entry i of both lists belongs to table
// row i. Keep it that way: the names are set on column 0 by position.
QWidget* AuswertungenFenster::_b_quellenstatus() {
    QList<QStringList> zeilen;
    QStringList haendler_namen;
    for (const Quellenzeile& z : quellenstatus_zeilen(_health)) {
        haendler_namen << z.name;
        zeilen.append(
            {z.name, z.letzte, basis::prozent_anzeige(z.quote, 1), basis::ganz_anzeige(z.produkte), z.status});
    }
    QWidget* w = _tab_widget({t("Quelle"), t("Letzte Abfrage"), t("Erfolgsquote"), t("Produkte"), t("Status")}, zeilen, 2,
                             t("Noch keine Quellen im Zeitraum geprüft."), 0);
    w->setObjectName(QStringLiteral("quellenstatus"));
    // Without rows _tab_widget returns a label with the hint, the cast gives null and the table
    // steps are skipped. The object name is set before, so the tile's body carries it in both
    // cases.
    if (auto* tab = qobject_cast<QTableWidget*>(w)) {
        // The retailer keeps room for about twelve characters, cut as every retailer's name is;
        // where the tile is narrower than that and the other columns, the table scrolls sideways.
        tab->setItemDelegateForColumn(0, new tabellen::HaendlerDelegate(tab));
        tabellen::haendlernamen_setzen(tab->model(), 0, haendler_namen);
        tabellen::dehnspalte_mit_boden(tab, 0, tabellen::haendlerspalte_mindestbreite(tab->fontMetrics()));
        // The height fixed by _tab_widget counts header and rows but no scroll bar, and this table
        // may scroll sideways.
        tabellen::hoehe_mit_leiste(tab);
    }
    return w;
}

}  // namespace auswertungen
