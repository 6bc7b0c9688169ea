// Selection-dependent states of the ribbon: the selection label, the edit button's caption and
// the buttons that act on the marked rows, each disabled one explaining why.
#include "mainwindow/hauptfenster.h"

#include "artikelliste/artikelliste.h"
#include "mainwindow/vokabular.h"
#include "mainwindow/zoomtabelle.h"
#include "sprache/sprache.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidgetItem>

#include <set>

using sprache::t;

namespace {

// The source ids a table row stands for (UserRole + 1 on its column-0 item).
int quellen_der_zeile(const QTableWidgetItem* zelle) {
    const QVariant liste = zelle->data(Qt::UserRole + 1);
    if (!liste.isValid()) return 0;
    if (liste.canConvert<QVariantList>()) return int(liste.value<QVariantList>().size());
    return 0;
}

}  // namespace

Hauptfenster::Markierung Hauptfenster::_band_markierung() const {
    Markierung m;
    const mainwindow::ZoomTabelle* tabelle = liste_ ? liste_->tabelle() : nullptr;
    if (!tabelle) return m;

    // Check-marked rows win; only when none is checked do the selected rows count.
    std::set<int> zeilen;
    for (int zeile = 0; zeile < tabelle->rowCount(); ++zeile) {
        const QTableWidgetItem* haken = tabelle->item(zeile, mainwindow::SPALTE_HAKEN);
        if (haken && haken->checkState() == Qt::Checked) zeilen.insert(zeile);
    }
    if (zeilen.empty() && tabelle->selectionModel())
        for (const QModelIndex& index : tabelle->selectionModel()->selectedIndexes()) zeilen.insert(index.row());

    m.zeilen = int(zeilen.size());
    const bool gruppiert = liste_->_ansicht() == QLatin1String("gruppe");
    QSet<QString> nummern;
    for (const int zeile : zeilen) {
        const QTableWidgetItem* zelle = tabelle->item(zeile, 0);
        if (!zelle) continue;
        if (gruppiert) {
            // A group row counts all its sources, a source row below it its one.
            const int anzahl = quellen_der_zeile(zelle);
            if (anzahl > 0) {
                ++m.artikel;
                m.quellen += anzahl;
            }
        } else {
            ++m.quellen;
            const QTableWidgetItem* nummer = tabelle->item(zeile, mainwindow::SPALTE_NUMMER);
            nummern.insert(nummer ? nummer->text() : QString());
        }
    }
    if (!gruppiert) m.artikel = int(nummern.size());

    // A group row keeps its key under UserRole + 2 (even an empty one); source rows leave it unset.
    if (gruppiert && m.zeilen == 1) {
        const QTableWidgetItem* zelle = tabelle->item(*zeilen.begin(), 0);
        m.gruppe_gewaehlt = zelle && zelle->data(Qt::UserRole + 2).isValid();
    }
    return m;
}

void Hauptfenster::band_zustand() {
    // 1. The retailer set-up step button belongs to the retailer list, which is not part of
    // this edition yet; it keeps the caption the ribbon gave it.

    // 2. During a price run the run's lock decides.
    if (lauf) return;

    const Markierung m = _band_markierung();
    const QString grund = t("Dafür zuerst eine Zeile in der Liste auswählen.");

    if (auswahllabel) {
        if (m.quellen != 0)
            auswahllabel->setText(t("Markiert: {a} Artikel · {q} Quellen",
                                    {{u"a", QString::number(m.artikel)}, {u"q", QString::number(m.quellen)}}));
        else
            auswahllabel->setText(t("Auswahl:"));
    }

    if (btn_bearbeiten) {
        btn_bearbeiten->setText(m.gruppe_gewaehlt ? t("Stammdaten bearbeiten") : t("Händlerquelle bearbeiten"));
        // Keeps the width of the longer caption, so the buttons after it stay in place.
        _breite_sichern(btn_bearbeiten);
    }

    const std::pair<const char*, bool> regeln[] = {
        {"btn_bearbeiten", m.zeilen == 1},
        {"btn_quelle", m.quellen > 0},
        {"btn_profil_zuweisen", m.quellen > 0},
        {"btn_loeschen", m.quellen > 0},
    };
    for (const auto& [name, an] : regeln) {
        QPushButton* knopf = _bandknopf(QString::fromLatin1(name));
        if (!knopf) continue;
        knopf->setEnabled(an);
        if (!an)
            knopf->setToolTip(grund);
        else if (knopf->toolTip() == grund)
            // Only the reason goes; a tool tip set elsewhere stays.
            knopf->setToolTip(QString());
    }
}
