// The action-case table: status, first seen, task, article and reasons per case, an
// acknowledge button per row, and a row click that opens the article.
#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/faelle_umsetzung.h"
#include "auswertungen/zahltexte.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"

#include <QBrush>
#include <QColor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

using sprache::t;

namespace auswertungen {

using namespace faelle_intern;

namespace {

QTableWidgetItem* zelle(const QString& text, bool mit_tooltip) {
    auto* z = new QTableWidgetItem(text);
    // The texts hold article names, areas, retailer keys and reasons: shown literally.
    if (mit_tooltip) z->setToolTip(theme::fremdtext_tooltip(text));
    return z;
}

}  // namespace

QTableWidget* AuswertungenFenster::_handlungstabelle(const QList<Handlungsfall>& faelle, bool kompakt) {
    const theme::Palette& p = farben ? *farben : theme::aktuelle_palette();
    const QString knopftext = QStringLiteral("✓ ") + t("Geprüft");
    const int breite = std::max(86, QFontMetrics(font()).horizontalAdvance(knopftext) + 24);

    QTableWidget* tabelle =
        _tabelle({t("Status"), t("Entstanden"), t("Aufgabe"), t("Artikel"), t("Begründung"), QString()});
    tabelle->setObjectName(QStringLiteral("handlungstabelle"));
    tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle->setRowCount(static_cast<int>(faelle.size()));
    QHeaderView* kopf = tabelle->horizontalHeader();
    kopf->setStretchLastSection(false);
    kopf->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    kopf->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    kopf->setSectionResizeMode(2, QHeaderView::Interactive);
    kopf->setSectionResizeMode(3, QHeaderView::Interactive);
    kopf->setSectionResizeMode(4, QHeaderView::Stretch);
    kopf->setSectionResizeMode(5, QHeaderView::Fixed);
    tabelle->setColumnWidth(2, 180);
    tabelle->setColumnWidth(3, 230);
    tabelle->setColumnWidth(5, breite + 28);

    const QString knopfstil = QStringLiteral("QToolButton{color:") + theme::farbtext(p, "schrift_leise") +
                              QStringLiteral(";border:0;padding:2px 6px;background:transparent;}QToolButton:hover{color:") +
                              theme::farbtext(p, "akzent") + QStringLiteral(";background:") +
                              theme::farbtext(p, "flaeche_alt") + QStringLiteral(";border-radius:4px;}");

    for (int r = 0; r < static_cast<int>(faelle.size()); ++r) {
        const Handlungsfall& fall = faelle[r];
        auto* status = new QTableWidgetItem(fall.status_text);
        status->setForeground(QBrush(QColor(fall.farbe)));
        status->setData(Qt::UserRole, fall.fingerabdruck);
        status->setData(KENNUNG_ROLLE, fall.kennung);
        tabelle->setItem(r, 0, status);

        auto* datum = new QTableWidgetItem(datumstext(fall.entstanden_am));
        if (const auto zeit = zeitwert(fall.entstanden_am)) datum->setToolTip(_zeitstempel(*zeit));
        tabelle->setItem(r, 1, datum);
        tabelle->setItem(r, 2, zelle(fall.probleme.join(QStringLiteral(" · ")), true));
        tabelle->setItem(r, 3, zelle(fall.kennung + QStringLiteral(" · ") + fall.bezeichnung, true));
        tabelle->setItem(r, 4, zelle(fall.gruende.join(QStringLiteral("  |  ")), true));

        auto* knopf = new QToolButton;
        knopf->setObjectName(QStringLiteral("geprueft"));
        knopf->setText(knopftext);
        knopf->setMinimumWidth(breite);
        knopf->setMinimumHeight(24);
        knopf->setAutoRaise(true);
        knopf->setCursor(Qt::PointingHandCursor);
        knopf->setStyleSheet(knopfstil);
        knopf->setToolTip(t("Blendet nur diesen bestätigten Befund aus. Bei einer neuen Preisänderung oder einem "
                            "geänderten Marktstand erscheint der Artikel automatisch wieder."));
        auto* huelle = new QWidget;
        huelle->setMinimumWidth(breite + 20);
        auto* reihe = new QHBoxLayout(huelle);
        reihe->setContentsMargins(7, 0, 13, 0);
        reihe->setSpacing(0);
        reihe->addWidget(knopf, 0, Qt::AlignCenter);
        tabelle->setCellWidget(r, 5, huelle);
        connect(knopf, &QToolButton::clicked, this,
                basis::geschuetzt_ohne_argumente("AuswertungenFenster._handlungsfall_quittieren",
                                                 [this, fall, tabelle] { _handlungsfall_quittieren(fall, tabelle); }));
    }

    if (_oeffnen) {
        tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
        tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabelle->setCursor(Qt::PointingHandCursor);
        tabelle->setToolTip(t("Klick auf eine Zeile öffnet den Artikel."));
        connect(tabelle, &QTableWidget::cellClicked, this,
                basis::geschuetzt_als("AuswertungenFenster._artikel_aufrufen", [this, tabelle](int zeile, int) {
                    if (zeile < 0 || zeile >= tabelle->rowCount()) return;
                    const QTableWidgetItem* z = tabelle->item(zeile, 0);
                    if (z) _artikel_aufrufen(z->data(KENNUNG_ROLLE).toString());
                }));
    }

    tabelle->resizeRowsToContents();
    for (int r = 0; r < tabelle->rowCount(); ++r)
        if (QWidget* w = tabelle->cellWidget(r, 5))
            tabelle->setRowHeight(r, std::max(tabelle->rowHeight(r), w->sizeHint().height() + 4));

    if (kompakt) {
        int hoehe = kopf->sizeHint().height() + 6;
        for (int r = 0; r < tabelle->rowCount(); ++r) hoehe += tabelle->rowHeight(r);
        tabelle->setFixedHeight(hoehe);
        tabelle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return tabelle;
}

}  // namespace auswertungen
