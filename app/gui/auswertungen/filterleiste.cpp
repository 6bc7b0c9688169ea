// The filter bar: five lists, restoring the stored record, the marking of active filters,
// applying a change and the reset.
#include "auswertungen/auswertungen_fenster.h"

#include "auswertungen/filter.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/fluss.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

using sprache::t;
using sprache::t_n;

namespace auswertungen {

namespace {

QString daten_von(const QComboBox* feld) { return feld->currentData().toString(); }

}  // namespace

QComboBox* AuswertungenFenster::_filterfeld(Flussbereich* zeile, const QString& name) {
    auto* feld = new QWidget(zeile);
    // A pure container: the bar's surface shows through instead of the window colour.
    feld->setObjectName(QStringLiteral("filterfeld"));
    feld->setStyleSheet(QStringLiteral("QWidget#filterfeld { background-color: transparent; }"));
    feld->setMinimumWidth(140);
    auto* spalte = new QVBoxLayout(feld);
    spalte->setContentsMargins(0, 0, 0, 0);
    auto* beschriftung = new QLabel(name, feld);
    beschriftung->setProperty("rolle", "feldname");
    auto* liste = new QComboBox(feld);
    liste->setMinimumWidth(0);
    spalte->addWidget(beschriftung);
    spalte->addWidget(liste);
    zeile->addWidget(feld);
    return liste;
}

void AuswertungenFenster::_filter_fuellen() {
    f_zeit->addItem(t("Letzte 7 Tage"), QStringLiteral("7"));
    f_zeit->addItem(t("Letzte 30 Tage"), QStringLiteral("30"));
    f_zeit->addItem(t("Letzte 90 Tage"), QStringLiteral("90"));
    f_zeit->addItem(t("Letztes Jahr"), QStringLiteral("365"));
    f_bereich->addItem(t("Alle Bereiche"), QString());
    for (const QString& bereich : db.alle_bereiche()) f_bereich->addItem(bereich, bereich);
    f_shop->addItem(t("Alle Händler"), QString());
    for (const auto& [domain, anzahl] : db.alle_domains()) f_shop->addItem(domain, domain);
    f_profil->addItem(t("Alle Profile"), QString());
    for (const QString& profil : db.profilnamen()) f_profil->addItem(profil, profil);
    for (const char* wert : {"0", "3", "5", "10"})
        f_schwelle->addItem(QString::fromLatin1(wert) + QStringLiteral(" %"), QString::fromLatin1(wert));

    _combo_setzen(f_zeit, filter_wert_text(_filter, "zeitraum", QStringLiteral("30")));
    _combo_setzen(f_bereich, filter_wert_text(_filter, "bereich", QString()));
    _combo_setzen(f_shop, filter_wert_text(_filter, "shop", QString()));
    _combo_setzen(f_profil, filter_wert_text(_filter, "profil", QString()));
    // The threshold by number, so a stored 5.0 and "5" both pick 5 %; anything else 0 %.
    std::optional<double> schwelle = 5.0;
    if (_filter.contains("schwelle")) schwelle = zahl_von(_filter["schwelle"]);
    int index = 0;
    for (int i = 0; schwelle && i < f_schwelle->count(); ++i)
        if (f_schwelle->itemData(i).toString().toDouble() == *schwelle) index = i;
    f_schwelle->setCurrentIndex(index);

    theme::klappliste_einrichten({f_zeit, f_bereich, f_shop, f_profil, f_schwelle});

    // What the bar shows is what the tiles evaluate: a stored value the lists no longer offer
    // (a removed area, a period "45", a threshold 7.5) would otherwise still filter unseen.
    // Only the record in memory follows the lists; the stored text stays until a change.
    _filter = filter_satz(daten_von(f_zeit), daten_von(f_bereich), daten_von(f_shop), daten_von(f_profil),
                          daten_von(f_schwelle));
    _filter_markierung_aktualisieren();
}

void AuswertungenFenster::_filter_markierung_aktualisieren() {
    const std::array<QComboBox*, 5> felder = {f_zeit, f_bereich, f_shop, f_profil, f_schwelle};
    const std::array<bool, 5> aktiv = filter_aktiv(daten_von(f_zeit), daten_von(f_bereich), daten_von(f_shop),
                                                   daten_von(f_profil), daten_von(f_schwelle));
    const QString akzent = theme::farbtext(*farben, "akzent");
    const QString flaeche = theme::farbtext(*farben, "flaeche_alt");
    const QString stil = QStringLiteral("QComboBox[filterAktiv=\"true\"]{border:2px solid ") + akzent +
                         QStringLiteral(";background:") + flaeche + QStringLiteral(";}");
    int anzahl = 0;
    for (std::size_t i = 0; i < felder.size(); ++i) {
        felder[i]->setProperty("filterAktiv", aktiv[i]);
        felder[i]->setStyleSheet(stil);
        felder[i]->style()->unpolish(felder[i]);
        felder[i]->style()->polish(felder[i]);
        if (aktiv[i]) ++anzahl;
    }
    filter_badge->setText(t_n("{n} Filter aktiv", "{n} Filter aktiv", anzahl));
    filter_badge->setStyleSheet(QStringLiteral("color:") + akzent + QStringLiteral(";background:") + flaeche +
                                QStringLiteral(";border:1px solid ") + akzent +
                                QStringLiteral(";border-radius:10px;padding:4px 9px;font-weight:700"));
    filter_badge->setVisible(anzahl != 0);
}

void AuswertungenFenster::_filter_geaendert() { _filter_anwenden(); }

void AuswertungenFenster::_filter_anwenden() {
    _filter = filter_satz(daten_von(f_zeit), daten_von(f_bereich), daten_von(f_shop), daten_von(f_profil),
                          daten_von(f_schwelle));
    _filter_markierung_aktualisieren();
    db.einstellung_setzen(QStringLiteral("dash_filter3"), filter_speicherform(_filter));
    _neu_aufbauen();
}

void AuswertungenFenster::_filter_zuruecksetzen() {
    {
        const QSignalBlocker b1(f_zeit), b2(f_bereich), b3(f_shop), b4(f_profil), b5(f_schwelle);
        _combo_setzen(f_zeit, QStringLiteral("30"));
        f_bereich->setCurrentIndex(0);
        f_shop->setCurrentIndex(0);
        f_profil->setCurrentIndex(0);
        _combo_setzen(f_schwelle, QStringLiteral("5"));
    }
    _filter_anwenden();
}

void AuswertungenFenster::_combo_setzen(QComboBox* combo, const QVariant& wert) {
    const int index = combo->findData(wert);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

QString AuswertungenFenster::_filter_text() {
    const QString trenner = QStringLiteral("  \u00b7  ");
    return t("Zeitraum") + QStringLiteral(": ") + f_zeit->currentText() + trenner + f_bereich->currentText() + trenner +
           f_shop->currentText() + trenner + f_profil->currentText() + trenner + t("Schwelle") + QLatin1Char(' ') +
           f_schwelle->currentText();
}

}  // namespace auswertungen
