// Check marks, the marked rows every article command acts on, and selecting a row or a whole
// column.
#include "artikelliste/artikelliste.h"

#include "basis/anzeige.h"
#include "basis/text.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QHash>
#include <QSet>
#include <QTableWidgetItem>

#include <algorithm>
#include <set>

using sprache::t;

namespace artikelliste {

using vokabular::SPALTE_HAKEN;

namespace {

// The ids of a row's id list (UserRole + 1); empty when it is not set.
QList<qint64> id_liste(const QTableWidgetItem& zelle) {
    QList<qint64> ids;
    const QVariant liste = zelle.data(Qt::UserRole + 1);
    if (!liste.isValid()) return ids;
    for (const QVariant& id : liste.toList()) ids.append(id.toLongLong());
    return ids;
}

// Puts the table's signal blocking and its painting back as they were, on every way out of a
// batch change. Only the table is silenced: its views still hear of each changed item, which
// costs little with painting off. Painting is restored to the table's own setting, so a table
// that is off only because its window is stays tied to the window.
class Stapelwache {
public:
    explicit Stapelwache(QTableWidget& tabelle)
        : tabelle_(tabelle),
          signale_vorher_(tabelle.blockSignals(true)),
          malen_vorher_(tabelle.updatesEnabled()),
          selbst_aus_(tabelle.testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        tabelle.setUpdatesEnabled(false);
    }
    ~Stapelwache() {
        tabelle_.blockSignals(signale_vorher_);
        tabelle_.setUpdatesEnabled(!selbst_aus_);
    }
    Stapelwache(const Stapelwache&) = delete;
    Stapelwache& operator=(const Stapelwache&) = delete;

    bool malen_vorher() const { return malen_vorher_; }

private:
    QTableWidget& tabelle_;
    bool signale_vorher_;
    bool malen_vorher_;
    bool selbst_aus_;
};

// Repaints the header's select-all section, so that its box asks for the summary again.
void kopfbox_neu_malen(QHeaderView& kopf) {
    kopf.viewport()->update(QRect(kopf.sectionViewportPosition(SPALTE_HAKEN), 0, kopf.sectionSize(SPALTE_HAKEN),
                                  kopf.viewport()->height()));
}

Qt::CheckState zusammenfassung(int gezaehlt, int gehakt) {
    if (gezaehlt == 0 || gehakt == 0) return Qt::Unchecked;
    return gehakt == gezaehlt ? Qt::Checked : Qt::PartiallyChecked;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Summary and single changes

Qt::CheckState Artikelliste::_haken_gesamtzustand() {
    if (haken_stand_frisch_) return haken_stand_;
    int gezaehlt = 0;
    int gehakt = 0;
    if (tabelle_)
        for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile) {
            const QTableWidgetItem* haken = tabelle_->item(zeile, SPALTE_HAKEN);
            if (!haken) continue;
            ++gezaehlt;
            if (haken->checkState() == Qt::Checked) ++gehakt;
        }
    haken_stand_ = zusammenfassung(gezaehlt, gehakt);
    haken_stand_frisch_ = true;
    return haken_stand_;
}

void Artikelliste::_haken_stand_veraltet() { haken_stand_frisch_ = false; }

void Artikelliste::_haken_geaendert(QTableWidgetItem* zelle) {
    // The items a refill writes are no user's change.
    if (tabelle_baut_) return;
    if (!zelle || zelle->column() != SPALTE_HAKEN) return;
    // Constant work: the header box recounts when it next paints.
    _haken_stand_veraltet();
    emit markierung_geaendert();
    kopfbox_neu_malen(*tabelle_->horizontalHeader());
}

// ---------------------------------------------------------------------------------------------
// Batch changes

void Artikelliste::_haken_gebuendelt(std::optional<bool> ziel) {
    if (!tabelle_) return;
    int gezaehlt = 0;
    int gehakt = 0;
    bool malen_vorher = true;
    {
        Stapelwache wache(*tabelle_);
        malen_vorher = wache.malen_vorher();
        for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile) {
            QTableWidgetItem* haken = tabelle_->item(zeile, SPALTE_HAKEN);
            if (!haken) continue;
            ++gezaehlt;
            const Qt::CheckState jetzt = haken->checkState();
            const Qt::CheckState neu = ziel ? (*ziel ? Qt::Checked : Qt::Unchecked)
                                            : (jetzt == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            if (jetzt != neu) haken->setCheckState(neu);
            if (neu == Qt::Checked) ++gehakt;
        }
    }
    haken_stand_ = zusammenfassung(gezaehlt, gehakt);
    haken_stand_frisch_ = true;

    kopfbox_neu_malen(*tabelle_->horizontalHeader());
    if (malen_vorher) {
        tabelle_->viewport()->update();
        if (tabelle_->fixieransicht) tabelle_->fixieransicht->viewport()->update();
    }
    emit markierung_geaendert();
}

void Artikelliste::_alle_haken(bool gesetzt) { _haken_gebuendelt(gesetzt); }

void Artikelliste::_alle_umschalten() { _alle_haken(_haken_gesamtzustand() != Qt::Checked); }

void Artikelliste::tabelle_alles_markieren() {
    if (!tabelle_) return;
    _alle_haken(true);
    tabelle_->setFocus(Qt::OtherFocusReason);
}

void Artikelliste::auswahl_aufheben() {
    if (!tabelle_) return;
    _alle_haken(false);
    tabelle_->clearSelection();
}

void Artikelliste::markierung_umkehren() {
    if (!tabelle_) return;
    _haken_gebuendelt(std::nullopt);
}

// ---------------------------------------------------------------------------------------------
// Marked rows

std::vector<int> Artikelliste::_gehakte_zeilen() const {
    _fuellung_abschliessen();
    std::vector<int> zeilen;
    if (!tabelle_) return zeilen;
    // Asked several times after each reload (ribbon, detail pane, commands): while the
    // summary knows none is ticked, no row need be walked.
    if (haken_stand_frisch_ && haken_stand_ == Qt::Unchecked) return zeilen;
    for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile) {
        const QTableWidgetItem* haken = tabelle_->item(zeile, SPALTE_HAKEN);
        if (haken && haken->checkState() == Qt::Checked) zeilen.push_back(zeile);
    }
    if (zeilen.empty()) {
        haken_stand_ = Qt::Unchecked;
        haken_stand_frisch_ = true;
    }
    return zeilen;
}

std::vector<int> Artikelliste::_ausgewaehlte_zeilen() const {
    _fuellung_abschliessen();
    if (!tabelle_ || !tabelle_->selectionModel()) return {};
    std::set<int> zeilen;
    for (const QModelIndex& index : tabelle_->selectionModel()->selectedIndexes()) zeilen.insert(index.row());
    return {zeilen.begin(), zeilen.end()};
}

std::vector<int> Artikelliste::_markierte_zeilen() const {
    std::vector<int> zeilen = _gehakte_zeilen();
    return zeilen.empty() ? _ausgewaehlte_zeilen() : zeilen;
}

std::optional<int> Artikelliste::_eine_auswahlzeile() const {
    const std::vector<int> zeilen = _markierte_zeilen();
    if (zeilen.size() != 1) return std::nullopt;
    return zeilen.front();
}

std::optional<std::pair<QString, QList<qint64>>> Artikelliste::_gruppe_der_zeile(int zeile) const {
    if (_ansicht() != u"gruppe" || !tabelle_) return std::nullopt;
    _fuellung_abschliessen();
    const QTableWidgetItem* zelle = zeile >= 0 ? tabelle_->item(zeile, SPALTE_HAKEN) : nullptr;
    if (!zelle) return std::nullopt;
    // Only group rows carry a key (an empty one for the group without own number).
    const QVariant schluessel = zelle->data(Qt::UserRole + 2);
    if (!schluessel.isValid()) return std::nullopt;
    return std::pair{schluessel.toString(), id_liste(*zelle)};
}

std::optional<std::pair<QString, QList<qint64>>> Artikelliste::_gewaehlte_gruppe() const {
    const std::optional<int> zeile = _eine_auswahlzeile();
    if (!zeile) return std::nullopt;
    return _gruppe_der_zeile(*zeile);
}

QList<qint64> Artikelliste::_ids_der_zeile(int zeile) const {
    _fuellung_abschliessen();
    QList<qint64> ids;
    const QTableWidgetItem* zelle = tabelle_ && zeile >= 0 ? tabelle_->item(zeile, SPALTE_HAKEN) : nullptr;
    if (!zelle) return ids;
    if (_ansicht() == u"gruppe") return id_liste(*zelle);
    const QVariant id = zelle->data(Qt::UserRole);
    if (id.isValid()) ids.append(id.toLongLong());
    return ids;
}

QList<qint64> Artikelliste::aktuelle_ids() const {
    return tabelle_ ? _ids_der_zeile(tabelle_->currentRow()) : QList<qint64>{};
}

std::optional<std::pair<QString, QList<qint64>>> Artikelliste::aktuelle_gruppe() const {
    return tabelle_ ? _gruppe_der_zeile(tabelle_->currentRow()) : std::nullopt;
}

bool Artikelliste::aktuelle_zeile_ist_quelle() const {
    if (!tabelle_) return false;
    _fuellung_abschliessen();
    const int zeile = tabelle_->currentRow();
    const QTableWidgetItem* zelle = zeile >= 0 ? tabelle_->item(zeile, SPALTE_HAKEN) : nullptr;
    return zelle && zelle->data(Qt::UserRole + 2).toString().isEmpty();
}

QList<qint64> Artikelliste::_markierte_ids() const {
    QList<qint64> ids;
    if (!tabelle_) return ids;
    for (const int zeile : _markierte_zeilen()) ids.append(_ids_der_zeile(zeile));
    return ids;
}

QList<qint64> einmal(const QList<qint64>& ids) {
    QList<qint64> aus;
    aus.reserve(ids.size());
    QSet<qint64> gesehen;
    for (const qint64 id : ids)
        if (!gesehen.contains(id)) {
            gesehen.insert(id);
            aus.append(id);
        }
    return aus;
}

QList<qint64> Artikelliste::markierte_quellen() const { return einmal(_markierte_ids()); }

std::pair<int, int> Artikelliste::_markierung_zaehlen() const {
    if (!tabelle_) return {0, 0};
    if (_ansicht() == u"gruppe") {
        const QList<qint64> quellen = markierte_quellen();
        // Nothing marked (as after most reloads): no group row need be read.
        if (quellen.isEmpty()) return {0, 0};
        // A source belongs to the article of the group row that lists it, marked or not; one
        // that no group row lists is an article of its own.
        QHash<qint64, QString> gruppe_von;
        for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile)
            if (const auto gruppe = _gruppe_der_zeile(zeile))
                for (const qint64 id : gruppe->second) gruppe_von.insert(id, gruppe->first);
        QSet<QString> gruppen;
        int ohne_gruppe = 0;
        for (const qint64 id : quellen) {
            const auto gruppe = gruppe_von.constFind(id);
            if (gruppe == gruppe_von.constEnd())
                ++ohne_gruppe;
            else
                gruppen.insert(*gruppe);
        }
        return {int(gruppen.size()) + ohne_gruppe, int(quellen.size())};
    }
    int quellen = 0;
    QSet<QString> nummern;
    for (const int zeile : _markierte_zeilen()) {
        const QTableWidgetItem* zelle = tabelle_->item(zeile, SPALTE_HAKEN);
        if (!zelle) continue;
        // The stored number, not the cell text: follow-up rows of one article show none.
        ++quellen;
        nummern.insert(db::nummer_schluessel(zelle->data(Qt::UserRole + 3).toString()));
    }
    return {int(nummern.size()), quellen};
}

// ---------------------------------------------------------------------------------------------
// Selecting a row, selecting a column

bool Artikelliste::zeile_waehlen(const QString& kennung) {
    const auto vergleichstext = [](const QString& text) { return basis::falten(basis::trimmen(text)); };
    const QString ziel = vergleichstext(kennung);
    _fuellung_abschliessen();
    for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile)
        for (int spalte = 0; spalte < tabelle_->columnCount(); ++spalte) {
            const QTableWidgetItem* zelle = tabelle_->item(zeile, spalte);
            if (!zelle || vergleichstext(zelle->text()) != ziel) continue;
            _zeile_zeigen(zeile);
            return true;
        }
    return false;
}

bool Artikelliste::quelle_waehlen(qint64 artikel_id) {
    // Only the search text is cleared; the filter choices stay.
    if (suche_) suche_->clear();
    tabelle_laden();
    _fuellung_abschliessen();
    for (int zeile = 0; zeile < tabelle_->rowCount(); ++zeile) {
        const QTableWidgetItem* zelle = tabelle_->item(zeile, SPALTE_HAKEN);
        if (!zelle || zelle->data(Qt::UserRole).toLongLong() != artikel_id) continue;
        _zeile_zeigen(zeile);
        return true;
    }
    return false;
}

void Artikelliste::_zeile_zeigen(int zeile) {
    tabelle_->selectRow(zeile);
    if (QTableWidgetItem* erste = tabelle_->item(zeile, 0)) tabelle_->scrollToItem(erste);
}

void Artikelliste::spalte_markieren(int spalte) {
    if (!tabelle_ || spalte < 0 || spalte >= tabelle_->columnCount()) return;
    QItemSelectionModel* auswahl = tabelle_->selectionModel();
    tabelle_->clearSelection();
    if (tabelle_->rowCount() > 0) {
        QAbstractItemModel* modell = tabelle_->model();
        auswahl->select(QItemSelection(modell->index(0, spalte), modell->index(tabelle_->rowCount() - 1, spalte)),
                        QItemSelectionModel::ClearAndSelect);
    }
    const QTableWidgetItem* kopf = tabelle_->horizontalHeaderItem(spalte);
    const QString name = kopf ? kopf->text() : basis::ganz_anzeige(spalte);
    emit melden(t("Spalte „{spalte}“ markiert – mit Strg+C kopieren.", {{u"spalte", name}}));
}

}  // namespace artikelliste
