// The article table of the list: its set-up with the select-all header, the check-box column,
// the column menus, the delayed storing of column widths and order and the copy key; its
// colours; and the grouped view's operations on it (folding a group on a click, writing a
// source row below its group row, the per-source look-ups those need).
#include "artikelliste/artikelliste.h"

#include "artikelliste/gruppenansicht.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/wert.h"
#include "haendler/markt.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTableWidgetItem>
#include <QTimer>

#include <functional>

using sprache::t;

namespace artikelliste {

using vokabular::GRUPPE_BEZEICHNUNG;
using vokabular::GRUPPE_QUELLEN;
using vokabular::SPALTE_HAKEN;

namespace {

// Remembers where the last mouse button went down or up on a table viewport, before the view
// turns the release into its click signals, so the fold handler knows the click's own position.
class Klickmerker : public QObject {
public:
    using Merken = std::function<void(QAbstractItemView*, QPoint)>;

    Klickmerker(QAbstractItemView* ansicht, Merken merken)
        : QObject(ansicht->viewport()), ansicht_(ansicht), merken_(std::move(merken)) {
        setObjectName(QStringLiteral("klickmerker"));
    }

    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::MouseButtonRelease || ereignis->type() == QEvent::MouseButtonPress) {
            const auto* maus = static_cast<QMouseEvent*>(ereignis);
            merken_(ansicht_, maus->position().toPoint());
        }
        return QObject::eventFilter(objekt, ereignis);
    }

private:
    QAbstractItemView* ansicht_;
    Merken merken_;
};

// Has the rows of a fill under way written before a press or a key reaches the table: what
// the user acts on is the new row.
class Eingabewache : public QObject {
public:
    Eingabewache(QObject* eltern, std::function<void()> vorher) : QObject(eltern), vorher_(std::move(vorher)) {}

    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        switch (ereignis->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ContextMenu: vorher_(); break;
        default: break;
        }
        return QObject::eventFilter(objekt, ereignis);
    }

private:
    std::function<void()> vorher_;
};

}  // namespace

tabellen::ZoomTabelle* Artikelliste::tabelle_bauen(QWidget* eltern) {
    using tabellen::AuswahlKopf;
    using tabellen::HakenDelegate;
    if (tabelle_) return tabelle_;
    const theme::Palette& palette = *farben_;

    tabelle_ = new tabellen::ZoomTabelle(0, static_cast<int>(vokabular::SPALTEN().size()), eltern);
    tabelle_->setObjectName(QStringLiteral("tabelle"));
    tabelle_->auswahl_farben_setzen(palette);
    tabelle_->setHorizontalHeaderLabels(vokabular::SPALTEN());
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectItems);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setAlternatingRowColors(false);
    tabelle_->setShowGrid(true);

    // Installed before every header setting and connection below, which belong to it. The
    // labels live in the model, so they show in the new header too.
    auto* kopf = new AuswahlKopf(
        Qt::Horizontal, tabelle_,
        [this] { basis::geschuetzt("Alle Haken umschalten", [this] { _alle_umschalten(); }); },
        [this] {
            Qt::CheckState stand = Qt::Unchecked;
            basis::geschuetzt("Hakenstand lesen", [&] { stand = _haken_gesamtzustand(); });
            return stand;
        },
        palette);
    tabelle_->setHorizontalHeader(kopf);

    haken_delegate_ = new HakenDelegate(palette, tabelle_);
    tabelle_->setItemDelegateForColumn(SPALTE_HAKEN, haken_delegate_);

    tabelle_->viewport()->installEventFilter(this);
    tabelle_->verticalHeader()->hide();
    tabelle_->verticalHeader()->setDefaultSectionSize(34);
    tabelle_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    kopf->setSectionsClickable(true);
    kopf->setToolTip(t("Auf eine Überschrift klicken wählt die ganze Spalte aus – mit Strg+C lässt sie sich kopieren.\n"
                       "Rechtsklick auf die Überschrift: Spalten ein-/ausblenden oder linke Spalten fixieren.\n"
                       "Rechtsklick auf eine Zeile: bearbeiten, Quelle, Markt, löschen."));
    kopf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(kopf, &QWidget::customContextMenuRequested, this, [this](const QPoint& punkt) {
        basis::geschuetzt("Spaltenmenü", [&] { spaltenmenue(punkt); });
    });

    // The frozen view's header names the table's logical columns, so the column menu looks
    // the point up in that header.
    QHeaderView* fixkopf = tabelle_->fixieransicht->horizontalHeader();
    fixkopf->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fixkopf, &QWidget::customContextMenuRequested, this, [this, fixkopf](const QPoint& punkt) {
        basis::geschuetzt("Spaltenmenü", [&] { spaltenmenue(punkt, fixkopf); });
    });

    // The row menus are the window's commands; it connects them.
    tabelle_->setContextMenuPolicy(Qt::CustomContextMenu);
    tabelle_->fixieransicht->setContextMenuPolicy(Qt::CustomContextMenu);

    spalten_sperre_ = false;
    spaltentakt_ = new QTimer(this);
    spaltentakt_->setObjectName(QStringLiteral("spaltentakt"));
    spaltentakt_->setSingleShot(true);
    spaltentakt_->setInterval(400);
    connect(spaltentakt_, &QTimer::timeout, this,
            [this] { basis::geschuetzt("Spaltenbreiten sichern", [this] { _breiten_sichern(); }); });

    // A drag resizes many times; the restarted timer stores once, after the last change.
    // Widths set by the program (lock) or by a zoom step are not the user's choice.
    connect(kopf, &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (spalten_sperre_) return;
        if (tabelle_->breiten_werden_skaliert()) return;
        // The user's widths from now on: the free width is no longer handed out.
        fuell_spalte_.reset();
        spaltentakt_->start();
    });

    kopf->setSectionsMovable(true);
    kopf->setFirstSectionMovable(false);
    connect(kopf, &QHeaderView::sectionMoved, this, [this](int, int, int) {
        basis::geschuetzt("Spaltenreihenfolge sichern", [this] { _reihenfolge_geaendert(); });
    });

    // Window context: the key reaches the table only while its page is shown.
    auto* kopieren = new QShortcut(QKeySequence(QKeySequence::Copy), tabelle_);
    connect(kopieren, &QShortcut::activated, this,
            [this] { basis::geschuetzt("Auswahl kopieren", [this] { auswahl_kopieren(); }); });

    // A click into the check-box column, a click on a header, a click that may fold a group.
    connect(tabelle_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* zelle) {
        basis::geschuetzt("Haken", [&] { _haken_geaendert(zelle); });
    });
    // The frozen view's header sections are the table's logical columns.
    for (QHeaderView* kopfzeile : {static_cast<QHeaderView*>(kopf), fixkopf})
        connect(kopfzeile, &QHeaderView::sectionClicked, this,
                [this](int spalte) { basis::geschuetzt("Spalte markieren", [&] { spalte_markieren(spalte); }); });
    // The fold handler measures the arrow zone on the click's own position.
    _klickorte_verfolgen();
    auto* wache = new Eingabewache(tabelle_, [this] { _fuellung_abschliessen(); });
    for (QWidget* ziel : std::initializer_list<QWidget*>{tabelle_, tabelle_->viewport(), tabelle_->horizontalHeader()})
        ziel->installEventFilter(wache);
    if (tabelle_->fixieransicht) tabelle_->fixieransicht->viewport()->installEventFilter(wache);
    // Rows scrolled into sight are written at once.
    connect(tabelle_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (fuellung_) _begonnene_fuellung_bis(tabelle_->rowAt(tabelle_->viewport()->height() - 1) + 1);
    });
    connect(tabelle_, &QTableWidget::cellClicked, this, [this](int zeile, int spalte) {
        basis::geschuetzt("Gruppe umklappen", [&] { gruppe_umklappen(zeile, spalte); });
    });
    // The frozen view shares the table's model, so its row and column name the same cell.
    connect(tabelle_->fixieransicht, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        basis::geschuetzt("Gruppe umklappen", [&] { gruppe_umklappen(index.row(), index.column()); });
    });
    return tabelle_;
}

void Artikelliste::farben_setzen(const theme::Palette& farben) {
    farben_ = &farben;
    if (!tabelle_) return;
    if (auto* kopf = dynamic_cast<tabellen::AuswahlKopf*>(tabelle_->horizontalHeader())) kopf->farben_setzen(farben);
    haken_delegate_->farben_setzen(farben);
    tabelle_->auswahl_farben_setzen(farben);
    tabelle_->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Grouped view

void Artikelliste::_klickorte_verfolgen() {
    std::vector<QAbstractItemView*> ansichten{tabelle_};
    if (tabelle_->fixieransicht) ansichten.push_back(tabelle_->fixieransicht);
    for (QAbstractItemView* ansicht : ansichten) {
        if (ansicht->viewport()->findChild<QObject*>(QStringLiteral("klickmerker"), Qt::FindDirectChildrenOnly))
            continue;
        ansicht->viewport()->installEventFilter(new Klickmerker(ansicht, [this](QAbstractItemView* geklickt, QPoint ort) {
            klick_ansicht_ = geklickt;
            klick_ort_ = ort;
        }));
    }
}

std::pair<QString, QString> Artikelliste::_verfuegbarkeit(const db::Gruppe& gruppe) const {
    return verfuegbarkeit(gruppe, *farben_);
}

bool Artikelliste::_klick_traf_pfeil(int zeile) const {
    QTableWidgetItem* name = tabelle_->item(zeile, GRUPPE_BEZEICHNUNG());
    if (!name || !klick_ansicht_) return false;
    // The rectangle in the view that was clicked: the frozen view lies unscrolled over the
    // table, so its name cell (and arrow) need not be where the table's own cell is.
    const QModelIndex index = tabelle_->model()->index(zeile, GRUPPE_BEZEICHNUNG());
    const QRect zelle =
        klick_ansicht_ == tabelle_ ? tabelle_->visualItemRect(name) : klick_ansicht_->visualRect(index);
    return pfeil_getroffen(zelle, klick_ort_.x(), tabelle_->zoom());
}

void Artikelliste::gruppe_umklappen(int zeile, int spalte) {
    if (_ansicht() != u"gruppe") return;
    _fuellung_abschliessen();
    QTableWidgetItem* haken = tabelle_->item(zeile, SPALTE_HAKEN);
    if (!haken) return;
    // Source rows carry no key, and a group without own number cannot be unfolded.
    const QString schluessel = haken->data(Qt::UserRole + 2).toString();
    if (schluessel.isEmpty()) return;
    if (spalte == GRUPPE_BEZEICHNUNG()) {
        if (!_klick_traf_pfeil(zeile)) return;
    } else if (spalte != GRUPPE_QUELLEN()) {
        return;
    }
    if (offene_gruppen_.contains(schluessel))
        offene_gruppen_.remove(schluessel);
    else
        offene_gruppen_.insert(schluessel);
    tabelle_laden();
}

void Artikelliste::_quellenzeile(int zeile, const db::Zeile& quelle, const db::Gruppe& gruppe) {
    const std::vector<db::Zeile> felder = _felder_von(quelle);
    quellenzeile_schreiben(*tabelle_, zeile,
                           quellenzeile_bauen(quelle, gruppe, feldwert(felder, QStringLiteral("Bezeichnung beim Händler")),
                                              feldwert(felder, QStringLiteral("Artikelnummer des Händlers")),
                                              _heim_waehrung()),
                           *farben_);
}

std::vector<db::Zeile> Artikelliste::_felder_von(const db::Zeile& quelle) {
    const int stelle = quelle.stelle_von(u"id");
    const std::optional<qint64> id = stelle < 0 ? std::nullopt : db::als_ganz(quelle.wert(stelle));
    if (!id) return {};
    if (felder_karte_) {
        const auto eintrag = felder_karte_->find(*id);
        return eintrag == felder_karte_->end() ? std::vector<db::Zeile>{} : eintrag->second;
    }
    return db_.felder(*id);
}

QString Artikelliste::_haendler_bezeichnung(const db::Zeile& quelle) {
    return feldwert(_felder_von(quelle), QStringLiteral("Bezeichnung beim Händler"));
}

QString Artikelliste::_shop_artikelnummer(const db::Zeile& quelle) {
    return feldwert(_felder_von(quelle), QStringLiteral("Artikelnummer des Händlers"));
}

QString Artikelliste::_heim_waehrung() const {
    if (heim_waehrung_lauf_) return *heim_waehrung_lauf_;
    // The symbol only decorates amounts: an unreadable setting must not stop a list.
    try {
        return haendler::waehrung(haendler::land_aktiv(db_));
    } catch (...) {
        return QStringLiteral("\u20ac");
    }
}

void Artikelliste::_haken_setzen(int zeile) { haken_setzen(*tabelle_, zeile); }

}  // namespace artikelliste
