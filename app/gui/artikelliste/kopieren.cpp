// Copying the selected cells of the article table, and the running frame round them.
#include "artikelliste/artikelliste.h"

#include "basis/fehler.h"
#include "sprache/sprache.h"
#include "tabellen/kopieren.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <QTableWidgetItem>
#include <QTimer>

#include <algorithm>
#include <set>
#include <utility>

using sprache::t;

namespace artikelliste {

void Artikelliste::auswahl_kopieren() {
    _fuellung_abschliessen();
    if (!tabelle_ || !tabelle_->selectionModel()) return;
    const QList<QTableWidgetSelectionRange> bereiche = tabelle_->selectedRanges();
    const QModelIndexList indizes = tabelle_->selectionModel()->selectedIndexes();
    if (bereiche.isEmpty() || indizes.isEmpty()) return;

    // A selection of any shape becomes the rectangle of its rows by its columns; cells in it
    // that were not selected stay empty.
    std::set<std::pair<int, int>> zellen;
    std::set<int> zeilen;
    std::set<int> spalten_menge;
    for (const QModelIndex& index : indizes) {
        zellen.emplace(index.row(), index.column());
        zeilen.insert(index.row());
        spalten_menge.insert(index.column());
    }
    // Moved columns come out where the user sees them.
    std::vector<int> spalten(spalten_menge.begin(), spalten_menge.end());
    const QHeaderView* kopf = tabelle_->horizontalHeader();
    std::stable_sort(spalten.begin(), spalten.end(),
                     [kopf](int a, int b) { return kopf->visualIndex(a) < kopf->visualIndex(b); });

    QList<QStringList> matrix;
    QStringList zeilentexte;
    matrix.reserve(qsizetype(zeilen.size()));
    zeilentexte.reserve(qsizetype(zeilen.size()));
    for (const int zeile : zeilen) {
        QStringList werte;
        werte.reserve(qsizetype(spalten.size()));
        for (const int spalte : spalten)
            werte << (zellen.count({zeile, spalte}) ? tabellen::_kopierwert(tabelle_->item(zeile, spalte)) : QString());
        // Nothing is quoted: a tab or line break inside a cell goes out as it is.
        zeilentexte << werte.join(u'\t');
        matrix << werte;
    }

    auto* daten = new QMimeData;
    daten->setText(zeilentexte.join(u'\n'));
    daten->setHtml(tabellen::_kopiertabelle_html(matrix));
    QApplication::clipboard()->setMimeData(daten);

    const int anzahl = int(zeilen.size());
    emit melden(sprache::t_n("{n} Zeile kopiert – als Tabelle in Excel, Teams und E-Mail einfügbar.",
                             "{n} Zeilen kopiert – als Tabelle in Excel, Teams und E-Mail einfügbar.", anzahl));

    std::vector<Kopierbereich> ecken;
    ecken.reserve(std::size_t(bereiche.size()));
    for (const QTableWidgetSelectionRange& b : bereiche)
        ecken.push_back({b.topRow(), b.leftColumn(), b.bottomRow(), b.rightColumn()});
    _kopier_rahmen_zeigen(ecken);
}

void Artikelliste::_kopier_rahmen_zeigen(const std::vector<Kopierbereich>& bereiche) {
    if (!kopier_rahmen_) {
        // The colour is taken once: a later theme keeps the frame as it was made.
        const auto akzent = farben_->find(QStringLiteral("akzent"));
        const QColor farbe(akzent != farben_->end() ? akzent->second : QStringLiteral("#1e6fff"));
        auto* rahmen = new tabellen::KopierRahmen(tabelle_->viewport(), farbe);
        rahmen->setObjectName(QStringLiteral("kopier_rahmen"));
        kopier_rahmen_ = rahmen;

        kopier_takt_ = new QTimer(this);
        kopier_takt_->setObjectName(QStringLiteral("kopier_takt"));
        kopier_takt_->setInterval(90);
        connect(kopier_takt_, &QTimer::timeout, rahmen, &tabellen::KopierRahmen::phase_weiter);

        kopier_stopp_ = new QTimer(this);
        kopier_stopp_->setObjectName(QStringLiteral("kopier_stopp"));
        kopier_stopp_->setSingleShot(true);
        const auto aus = [this] { basis::geschuetzt("Kopierrahmen", [this] { _kopier_rahmen_aus(); }); };
        connect(kopier_stopp_, &QTimer::timeout, this, aus);
        // Scrolling or a new selection leaves the frame round cells that no longer match.
        connect(tabelle_->verticalScrollBar(), &QScrollBar::valueChanged, this, aus);
        connect(tabelle_->horizontalScrollBar(), &QScrollBar::valueChanged, this, aus);
        connect(tabelle_, &QTableWidget::itemSelectionChanged, this, aus);
    }

    QRect umriss;
    for (const Kopierbereich& b : bereiche) {
        const QTableWidgetItem* oben_links = tabelle_->item(b.oben, b.links);
        const QTableWidgetItem* unten_rechts = tabelle_->item(b.unten, b.rechts);
        if (!oben_links || !unten_rechts) continue;
        umriss = umriss.united(tabelle_->visualItemRect(oben_links).united(tabelle_->visualItemRect(unten_rechts)));
    }
    if (umriss.isEmpty()) return;

    kopier_rahmen_->setGeometry(umriss.adjusted(-1, -1, 1, 1));
    kopier_rahmen_->show();
    kopier_rahmen_->raise();
    kopier_takt_->start();
    kopier_stopp_->start(4000);
}

void Artikelliste::_kopier_rahmen_aus() {
    if (kopier_takt_) kopier_takt_->stop();
    if (kopier_rahmen_) kopier_rahmen_->hide();
}

}  // namespace artikelliste
