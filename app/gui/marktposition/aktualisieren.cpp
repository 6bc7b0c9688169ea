// The market-position window's content: the filter lists, filled once, and every refresh of
// cards, chart and table from a new evaluation.
#include "marktposition/marktposition_dialog.h"

#include "auswertungsteile/auswertungsteile.h"
#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "db/datenbank.h"
#include "marktposition/bereichsdiagramm.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"
#include "theme/einrichtung.h"
#include "theme/tooltip.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>

#include <array>

using sprache::t;

namespace marktposition {

namespace {

const QString STRICH = QStringLiteral("\u2014");

}  // namespace

QString _geld(std::optional<double> wert) {
    if (!wert) return STRICH;
    return preise::betrag_anzeige(wert) + QStringLiteral(" €");
}

QString _abstandstext(std::optional<double> wert) {
    if (!wert) return STRICH;
    return basis::prozent_mit_vorzeichen(*wert, 1);
}

void MarktpositionDialog::_filter_fuellen() {
    // Filling would set off a refresh per list whose first entry arrives; the constructor's
    // own refresh follows.
    const QSignalBlocker z(zeitraum), b(bereich), s(shop), p(profil);
    zeitraum->addItem(t("Aktueller Stand"), QStringLiteral("aktuell"));
    zeitraum->setEnabled(false);
    zeitraum->setToolTip(t("Die Marktposition verwendet die zuletzt erfolgreich gelesenen Preise."));
    auswertungsteile::filter_fuellen(db, bereich, shop, profil);
    theme::klappliste_einrichten({zeitraum, bereich, shop, profil});
}

void MarktpositionDialog::_aktualisieren() {
    if (bereich->count() == 0 || shop->count() == 0 || profil->count() == 0) return;
    db::MarktpositionErgebnis ergebnis;
    // A failed evaluation is reported and leaves cards, chart and table as they were.
    const bool gelungen = basis::geschuetzt("MarktpositionDialog._aktualisieren", [&] {
        ++auswertungen_;
        ergebnis = db.marktposition_auswerten(bereich->currentData().toString(), shop->currentData().toString(),
                                              profil->currentData().toString());
    });
    if (gelungen) _anzeigen(ergebnis);
}

void MarktpositionDialog::_anzeigen(const db::MarktpositionErgebnis& e) {
    kennzahlen.value(QStringLiteral("vergleichbar"))->setText(QString::number(e.vergleichbar));
    kennzahlen.value(QStringLiteral("abstand"))->setText(_abstandstext(e.abstand_prozent));
    kennzahlen.value(QStringLiteral("darunter"))->setText(QString::number(e.darunter));
    kennzahlen.value(QStringLiteral("marktgleich"))->setText(QString::number(e.marktgleich));
    kennzahlen.value(QStringLiteral("darueber"))->setText(QString::number(e.darueber));
    QLabel* luecken = kennzahlen.value(QStringLiteral("luecken"));
    luecken->setText(QString::number(e.ohne_vk) + QStringLiteral(" / ") + QString::number(e.ohne_markt));
    luecken->setToolTip(t("Ohne eigenen VK / ohne erfolgreichen Marktpreis"));

    diagramm->setzen(e.bereiche);

    // Every cell is replaced; no repaint or resize per cell. What repeats from row to row is
    // made once: the labels of the price tooltip, and the tooltip of each text (areas and
    // counts are shared by many rows).
    const QString netto = t("Netto"), brutto = t("Brutto");
    const QString eingabe = t("Eingabe") + QStringLiteral(": ");
    const QString mwst = t("MwSt.") + QStringLiteral(": ");
    const QString vergleichswert = t("Vergleichswert brutto") + QStringLiteral(": ");
    QHash<QString, QString> tooltips;
    const auto tooltip_von = [&](const QString& text) -> const QString& {
        auto it = tooltips.find(text);
        if (it == tooltips.end()) it = tooltips.insert(text, theme::fremdtext_tooltip(text));
        return *it;
    };
    tabelle->setUpdatesEnabled(false);
    tabelle->setRowCount(static_cast<int>(e.details.size()));
    for (int r = 0; r < static_cast<int>(e.details.size()); ++r) {
        const db::MarktpositionZeile& d = e.details[static_cast<std::size_t>(r)];
        const QString eigener_preis = _geld(d.eigener_preis);
        const std::array<QString, 10> werte = {d.eigene_nummer,
                                               d.bezeichnung,
                                               d.bereich,
                                               eigener_preis,
                                               _geld(d.markt_min),
                                               _geld(d.markt_median),
                                               _geld(d.markt_max),
                                               _abstandstext(d.abstand_prozent),
                                               d.position ? QString::number(d.position) : QString(),
                                               d.marktpreise ? QString::number(d.marktpreise) : QString()};
        for (int c = 0; c < 10; ++c) {
            const QString text = werte[static_cast<std::size_t>(c)].isEmpty() ? STRICH : werte[static_cast<std::size_t>(c)];
            auto* zelle = new QTableWidgetItem(text);
            if (c >= 3) zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 7) {
                const char* rolle = d.lage == QLatin1String("darunter")  ? "gut"
                                    : d.lage == QLatin1String("darueber") ? "fehler"
                                                                          : "warnung";
                zelle->setForeground(QBrush(QColor(theme::farbtext(farben, rolle))));
            }
            if (c == 3) {
                const QString& basis = d.vk_preisbasis == QLatin1String("netto") ? netto : brutto;
                zelle->setToolTip(eingabe + _geld(d.eigener_preis_eingabe) + QStringLiteral(" (") + basis +
                                  QStringLiteral(")\n") + mwst + QString::number(d.mwst_satz, 'g', 6) +
                                  QStringLiteral(" %\n") + vergleichswert + eigener_preis);
            } else if (c <= 2 || c >= 8) {
                // Article numbers, names and areas are the user's data: shown literally.
                zelle->setToolTip(tooltip_von(text));
            }
            tabelle->setItem(r, c, zelle);
        }
    }
    tabelle->setUpdatesEnabled(true);
}

}  // namespace marktposition
