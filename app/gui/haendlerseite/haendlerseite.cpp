// The retailer page's table, its open/closed state and the reload around the fill.
#include "haendlerseite/haendlerseite.h"

#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QAbstractItemView>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>

#include <algorithm>

using sprache::t;

namespace haendlerseite {

namespace {
const QString BAUM_OFFEN = QStringLiteral("haendler_baum_offen");
}

Haendlerseite::Haendlerseite(db::Datenbank& datenbank, Anbindung anbindung, QWidget* tabellen_eltern, QObject* eltern)
    : QObject(eltern), db_(datenbank), a_(std::move(anbindung)) {
    setObjectName(QStringLiteral("haendlerseite"));
    bote_ = basis::Bote::an(this);
    const QStringList& spalten = vokabular::SHOP_SPALTEN();
    shoptabelle = new QTableWidget(0, static_cast<int>(spalten.size()), tabellen_eltern);
    shoptabelle->setObjectName(QStringLiteral("shoptabelle"));
    shoptabelle->setHorizontalHeaderLabels(spalten);
    shoptabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    shoptabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    shoptabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shoptabelle->setAlternatingRowColors(true);
    shoptabelle->verticalHeader()->hide();
    // The program's tables draw no grid; the alternating rows separate the retailers.
    shoptabelle->setShowGrid(false);
    shoptabelle->setWordWrap(false);
    // Every caption stays readable: a caption that a narrowed column cuts ends in "…" and
    // shows whole as tooltip. The fill fits the widths; no column stretches.
    QHeaderView* kopf = shoptabelle->horizontalHeader();
    kopf->setSectionResizeMode(QHeaderView::Interactive);
    kopf->setStretchLastSection(false);
    for (int i = 0; i < shoptabelle->columnCount(); ++i)
        if (QTableWidgetItem* beschriftung = shoptabelle->horizontalHeaderItem(i))
            beschriftung->setToolTip(beschriftung->text());
    tabellen::kopf_lesbar_halten(kopf);
    shoptabelle->setItemDelegateForColumn(0, new tabellen::HaendlerDelegate(shoptabelle));

    // The double-click's index is not handed on: the command reads the selection.
    connect(shoptabelle, &QAbstractItemView::doubleClicked, this, basis::geschuetzt_als("shop_oeffnen", [this](const QModelIndex&) {
                if (a_.shop_oeffnen) a_.shop_oeffnen();
            }));
    shoptabelle->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(shoptabelle, &QWidget::customContextMenuRequested, this,
            basis::geschuetzt_als("shopmenue_zeigen", [this](const QPoint& punkt) { shopmenue_zeigen(punkt); }));
    connect(shoptabelle, &QTableWidget::cellClicked, this,
            basis::geschuetzt_als("shop_umklappen", [this](int zeile, int spalte) { shop_umklappen(zeile, spalte); }));
    _shopstruktur_laden();
    connect(shoptabelle, &QTableWidget::itemSelectionChanged, this, basis::geschuetzt_ohne_argumente("band_zustand", [this] {
                if (a_.band_gebaut && a_.band_gebaut() && a_.band_zustand) a_.band_zustand();
            }));
}

const theme::Palette& Haendlerseite::_farben() const {
    if (a_.farben) return a_.farben();
    return theme::HELL;
}

void Haendlerseite::_melden(const QString& text) {
    if (a_.meldung) a_.meldung(text);
}

void Haendlerseite::_shopstruktur_laden() {
    const QString text = db_.einstellung(BAUM_OFFEN, NIE_GESPEICHERT);
    _offene_shops.clear();
    _shopstruktur_bedient = false;
    if (text == NIE_GESPEICHERT) return;
    const std::optional<basis::Json> wert = basis::json_versuchen(text.toStdString());
    if (!wert || !wert->is_array()) return;
    for (const basis::Json& element : *wert) {
        if (!element.is_string()) continue;
        const QString schluessel = basis::falten(basis::trimmen(QString::fromStdString(element.get<std::string>())));
        if (!schluessel.isEmpty()) _offene_shops.insert(schluessel);
    }
    // Also for an empty array: the user closed every row.
    _shopstruktur_bedient = true;
}

void Haendlerseite::_shopstruktur_speichern() {
    QStringList schluessel(_offene_shops.cbegin(), _offene_shops.cend());
    std::sort(schluessel.begin(), schluessel.end());
    db_.einstellung_setzen(BAUM_OFFEN, basis::json_qtext(basis::json_liste(schluessel), basis::JsonStil::python_roh));
}

bool Haendlerseite::shopliste_laden(Laden art) {
    if (_shopliste_laeuft) return false;
    if (_liest && art == Laden::nebenher) {
        // What the running read finds may be older than what this reload is asked after.
        _nochmal = true;
        return false;
    }
    if (art == Laden::nebenher) {
        bool nebenher = false;
        try {
            nebenher = db_.anzahl_artikel() >= nebenher_ab;
        } catch (const std::exception&) {
            // The fill below meets the same and says so.
        }
        if (nebenher) {
            _nebenher_lesen();
            return false;
        }
    }
    _shopliste_laeuft = true;
    _ueberholt = _liest;
    // The guard goes in every case, so the next reload tries again.
    struct Freigabe {
        bool& laeuft;
        ~Freigabe() { laeuft = false; }
    } freigabe{_shopliste_laeuft};
    bool gut = true;
    try {
        _shopliste_fuellen();
    } catch (const std::exception& e) {
        shoptabelle->setRowCount(0);
        _melden(t("Die Händlerliste konnte nicht gefüllt werden: ") + basis::fehlertext(e));
        gut = false;
    }
    emit gefuellt();
    return gut;
}

void Haendlerseite::_shopliste_nach_artikelaenderung(const QString& url) {
    const QString schluessel = db::domain_von(url);
    // Shown open from now on in this run of the program; the stored choice stays.
    if (!schluessel.isEmpty()) _offene_shops.insert(schluessel);
    if (a_.reiter && a_.reiter() == QLatin1String("shops")) shopliste_laden();
}

void Haendlerseite::_profilstand_verwerfen() { _profilstand_memo.clear(); }

void Haendlerseite::_shopspalten_einpassen() {
    shoptabelle->resizeColumnsToContents();
    QHeaderView* kopf = shoptabelle->horizontalHeader();
    for (int spalte = 0; spalte < shoptabelle->columnCount(); ++spalte)
        shoptabelle->setColumnWidth(spalte, std::max(kopf->sectionSizeHint(spalte), shoptabelle->columnWidth(spalte)) + 8);
    // The tree's names give way to the columns beside them; the mark before a name stays.
    QFont fett = shoptabelle->font();
    fett.setBold(true);
    const QFontMetrics masse(fett);
    const int marke = masse.horizontalAdvance(QStringLiteral("\u25be  "));
    shoptabelle->setColumnWidth(
        0, std::max(kopf->sectionSizeHint(0), marke + tabellen::haendlerspalte_breite(masse, shoptabelle->columnWidth(0) - marke)));
    // The next step is as wide as the retailers' steps need; the entries below a retailer
    // (a profile, the retailer's name again) give way.
    int schritt = kopf->sectionSizeHint(1);
    for (int zeile = 0; zeile < shoptabelle->rowCount(); ++zeile) {
        const QTableWidgetItem* erste = shoptabelle->item(zeile, 0);
        if (erste && !erste->data(Qt::UserRole + 1).isValid())
            schritt = std::max(schritt, shoptabelle->sizeHintForIndex(shoptabelle->model()->index(zeile, 1)).width() + 8);
    }
    if (shoptabelle->columnCount() > 1) shoptabelle->setColumnWidth(1, std::min(shoptabelle->columnWidth(1), schritt));
}

void Haendlerseite::shop_umklappen(int zeile, int spalte) {
    if (spalte != 0) return;
    QTableWidgetItem* zelle = shoptabelle->item(zeile, 0);
    if (!zelle || zelle->data(Qt::UserRole + 1).isValid()) return;
    const QString schluessel = zelle->data(Qt::UserRole).toString();
    if (schluessel.isEmpty()) return;
    _shopstruktur_bedient = true;
    if (_offene_shops.contains(schluessel))
        _offene_shops.remove(schluessel);
    else
        _offene_shops.insert(schluessel);
    _shopstruktur_speichern();
    shopliste_laden();
}

std::optional<QString> Haendlerseite::gewaehlter_shop() const {
    if (!shoptabelle || !shoptabelle->selectionModel()) return std::nullopt;
    for (const QModelIndex& index : shoptabelle->selectionModel()->selectedRows()) {
        QTableWidgetItem* zelle = shoptabelle->item(index.row(), 0);
        if (!zelle) continue;
        const QString schluessel = zelle->data(Qt::UserRole).toString();
        if (schluessel.isEmpty()) return std::nullopt;
        return schluessel;
    }
    return std::nullopt;
}

}  // namespace haendlerseite
