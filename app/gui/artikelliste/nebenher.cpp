// The reload that does not hold the window: what another connection wrote is read on a
// worker first, and the highlighted rows stay highlighted by what they stand for. A watch on
// the store's data version reloads the list so when another process has written.
#include "artikelliste/artikelliste.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTableWidgetItem>
#include <QTimer>

#include <optional>
#include <vector>

namespace artikelliste {

using sprache::t;
using vokabular::SPALTE_HAKEN;

namespace {

// A row by what it stands for: a group row by its group key, a source row by its source id.
QString kennung(const QTableWidgetItem* haken) {
    if (!haken) return {};
    const QString gruppe = haken->data(Qt::UserRole + 2).toString();
    if (!gruppe.isEmpty()) return u'g' + gruppe;
    const qint64 id = haken->data(Qt::UserRole).toLongLong();
    return id ? u'q' + QString::number(id) : QString();
}

// More selected rows than this are not carried over a reload (a selection of the whole list).
constexpr int HOECHSTENS_BEHALTEN = 1000;

}  // namespace

void Artikelliste::tabelle_laden_nebenher(std::function<void()> danach) {
    if (danach) nebenher_danach_.push_back(std::move(danach));
    if (nebenher_angefragt_) return;
    nebenher_angefragt_ = true;
    QPointer<Artikelliste> selbst(this);
    puffer_.vorab_lesen([selbst](bool geaendert) {
        if (selbst) selbst->_nebenher_gelesen(geaendert);
    }, _ansicht() == u"gruppe");
}

void Artikelliste::_nebenher_gelesen(bool geaendert) {
    nebenher_angefragt_ = false;
    nebenher_offen_ = nebenher_offen_ || geaendert;
    if (nebenher_halt_ > 0) return;
    if (std::exchange(nebenher_offen_, false))
        basis::geschuetzt("Artikelliste.tabelle_laden_nebenher", [&] {
            // New retailers, areas and counts come with the rows.
            _filterlisten_fuellen();
            _laden_mit_auswahl();
        });
    for (const std::function<void()>& danach : std::exchange(nebenher_danach_, {}))
        basis::geschuetzt("Artikelliste.tabelle_laden_nebenher", danach);
}

std::shared_ptr<void> Artikelliste::nebenher_zurueckhalten() {
    ++nebenher_halt_;
    QPointer<Artikelliste> selbst(this);
    return std::shared_ptr<void>(nullptr, [selbst](void*) {
        if (!selbst || --selbst->nebenher_halt_ > 0) return;
        // What came in meanwhile is reloaded by the next reload asked for; none asked for by
        // the next turn of the event loop, it is asked for here.
        QTimer::singleShot(0, selbst, [selbst] {
            if (selbst && !selbst->nebenher_halt_ && !selbst->nebenher_angefragt_ &&
                (selbst->nebenher_offen_ || !selbst->nebenher_danach_.empty()))
                selbst->tabelle_laden_nebenher();
        });
    });
}

bool Artikelliste::_gehaltenes_geben() {
    const auto gehalten = puffer_.gehaltene_quellen();
    if (!gehalten || !puffer_.gehaltene_felder() || qint64(gehalten->size()) < erstes_laden_nebenher_ab) return false;
    if (db_.con.in_transaktion() || !QFileInfo(db_.pfad).isFile() || !puffer_.fremd_geschrieben()) return false;
    if (!puffer_.liest()) tabelle_laden_nebenher();
    return true;
}

void Artikelliste::erstes_laden_nebenher() {
    erstes_laden_ = true;
    const QString hinweis = t("Artikelliste wird geladen …");
    if (zaehler_) zaehler_->setText(hinweis);
    // Nothing is filtered yet.
    if (btn_filter_weg_) btn_filter_weg_->setEnabled(false);
    // In the list's place, so an empty table is not taken for an empty store.
    if (tabelle_) {
        // Under the header of the view the rows come in, not that of the table as it was built.
        if (tabelle_->rowCount() == 0) {
            const bool gruppe = _ansicht() == u"gruppe";
            _kopf_zeigen(gruppe);
            _spalten_einrichten(gruppe ? vokabular::GRUPPEN_SPALTEN() : vokabular::SPALTEN(),
                                gruppe ? vokabular::GRUPPE_BEZEICHNUNG() : vokabular::SPALTE_BEZEICHNUNG);
        }
        if (!ladehinweis_) {
            ladehinweis_ = new QLabel(tabelle_->viewport());
            ladehinweis_->setObjectName(QStringLiteral("ladehinweis"));
            ladehinweis_->setProperty("rolle", QStringLiteral("hinweis"));
        }
        ladehinweis_->setText(hinweis);
        ladehinweis_->adjustSize();
        ladehinweis_->move(16, 12);
        ladehinweis_->show();
    }
    // The filter choices come with the rows: the read works them out beside the window too, and
    // offer their "all" entries meanwhile.
    QPointer<Artikelliste> selbst(this);
    puffer_.vorab_lesen([selbst](bool) {
        if (!selbst) return;
        selbst->erstes_laden_ = false;
        if (selbst->ladehinweis_) selbst->ladehinweis_->hide();
        basis::geschuetzt("Artikelliste.erstes_laden_nebenher", [&] {
            selbst->_filterlisten_fuellen();
            selbst->tabelle_laden();
        });
    }, _ansicht() == u"gruppe");
}

void Artikelliste::_laden_mit_auswahl() {
    if (filter_sperre_) return;
    if (!tabelle_) {
        tabelle_laden();
        return;
    }
    // The rows shown: those of a fill begun, or those a work beside the window will replace.
    _begonnene_fuellung_abschliessen();
    const int spalte = std::max(tabelle_->currentColumn(), 0);
    const QString aktuell = kennung(tabelle_->item(tabelle_->currentRow(), SPALTE_HAKEN));
    QSet<QString> gewaehlt;
    const std::vector<int> zeilen = _ausgewaehlte_zeilen();
    if (int(zeilen.size()) <= HOECHSTENS_BEHALTEN)
        for (const int zeile : zeilen) gewaehlt.insert(kennung(tabelle_->item(zeile, SPALTE_HAKEN)));
    gewaehlt.remove(QString());

    _liste_neu_laden([&] {
        _tabelle_laden();
        _nach_der_fuellung([this, spalte, aktuell, gewaehlt] { _auswahl_wiederherstellen(spalte, aktuell, gewaehlt); });
    });
}

void Artikelliste::_auswahl_wiederherstellen(int spalte, const QString& aktuell, const QSet<QString>& gewaehlt) {
    if (!tabelle_) return;
    QItemSelectionModel* auswahl = tabelle_->selectionModel();
    std::optional<int> neu_aktuell;
    QItemSelection neu;
    if (!aktuell.isEmpty() || !gewaehlt.isEmpty())
        for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile) {
            const QString k = kennung(tabelle_->item(zeile, SPALTE_HAKEN));
            if (k.isEmpty()) continue;
            if (k == aktuell) neu_aktuell = zeile;
            if (gewaehlt.contains(k)) neu.select(tabelle_->model()->index(zeile, 0),
                                                 tabelle_->model()->index(zeile, tabelle_->columnCount() - 1));
        }
    // A row that is gone leaves nothing highlighted: no other article slips into its place.
    if (neu_aktuell)
        auswahl->setCurrentIndex(tabelle_->model()->index(*neu_aktuell, spalte), QItemSelectionModel::NoUpdate);
    else
        auswahl->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    auswahl->select(neu, QItemSelectionModel::ClearAndSelect);
}

void Artikelliste::fremde_aenderungen_beobachten(int abstand_ms) {
    if (!datenstandwecker_) {
        datenstandwecker_ = new QTimer(this);
        datenstandwecker_->setObjectName(QStringLiteral("datenstandwecker"));
        connect(datenstandwecker_, &QTimer::timeout, this,
                basis::geschuetzt_ohne_argumente("Artikelliste.fremde_aenderungen", [this] { _fremde_aenderungen_pruefen(); }));
    }
    datenstandwecker_->start(abstand_ms);
}

void Artikelliste::_fremde_aenderungen_pruefen() {
    if (filter_sperre_ || tabelle_baut_ || fuellt() || puffer_.liest() || !tabelle_) return;
    // A dialog or menu over the list may act on one of its rows: the next look after it closes.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
    if (db_.con.in_transaktion()) return;
    if (puffer_.fremd_geschrieben()) tabelle_laden_nebenher();
}

}  // namespace artikelliste
