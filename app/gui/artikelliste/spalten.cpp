// The column layout of both views: applying the stored record after every fill (hidden
// columns, tooltips, widths, the stretch column, order, fit, frozen columns), the delayed
// second fit, storing what the user did to widths and order, and the sort state.
#include "artikelliste/artikelliste.h"

#include "artikelliste/spaltenstand.h"
#include "artikelliste/sperre.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "db/gruppen.h"
#include "db/zeile.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHeaderView>
#include <QTableWidgetItem>

#include <algorithm>
#include <cmath>
#include <string>

using sprache::t;

namespace artikelliste {

using basis::Json;

namespace {

// Content widths are measured on this many rows per column (the shown ones first, then their
// neighbours) instead of Qt's 1000: a 20,000-row fill then spends a few milliseconds here
// rather than most of its budget, and the rows the user sees still decide the widths.
constexpr int INHALT_STICHPROBE = 100;

QSet<QString> textmenge(const Json& liste) {
    QSet<QString> menge;
    if (!liste.is_array()) return menge;
    for (const Json& e : liste)
        if (e.is_string()) menge.insert(QString::fromStdString(e.get<std::string>()));
    return menge;
}

// A stored base width; a hand-edited entry that is no number counts as none.
std::optional<double> gespeicherte_breite(const Json& breiten, const QString& name) {
    const auto eintrag = breiten.find(name.toStdString());
    if (eintrag == breiten.end() || !eintrag->is_number()) return std::nullopt;
    const double wert = eintrag->get<double>();
    if (!std::isfinite(wert)) return std::nullopt;
    return wert;
}

int gerundet(double wert) { return static_cast<int>(basis::runden_ganz(wert)); }

const Json& glied(const Json& zustand, const char* name) {
    static const Json leer;
    const auto it = zustand.find(name);
    return it == zustand.end() ? leer : *it;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record of the current view

const QStringList& Artikelliste::_aktuelle_spalten() const { return ansicht_spalten(_ansicht()); }

QString Artikelliste::_spalten_schluessel() const { return spalten_schluessel(_ansicht()); }

Json Artikelliste::_spalten_zustand() { return spalten_zustand(db_, _ansicht()); }

void Artikelliste::_spalten_zustand_sichern(const Json& daten) { spalten_zustand_sichern(db_, _ansicht(), daten); }

QString Artikelliste::_anzeigename(const QString& name) const {
    if (_ansicht() == QLatin1String("gruppe")) return vokabular::einzeilig(vokabular::GRUPPEN_ANZEIGENAMEN().wert(name, name));
    return name;
}

// ---------------------------------------------------------------------------------------------
// Set-up after a fill

void Artikelliste::_spalten_einrichten(const QStringList& spalten, std::optional<int> dehnbar) {
    if (!tabelle_) return;
    const Json zustand = _spalten_zustand();
    const Json& breiten = glied(zustand, "breiten");
    const QSet<QString> versteckt = textmenge(glied(zustand, "versteckt"));
    const double z = tabelle_->zoom_faktor();
    const bool nutzerbreiten = breiten.is_object() && !breiten.empty();

    {
        Sperre sperre(spalten_sperre_);
        tabelle_->spaltenbasis_zuruecksetzen();
        QHeaderView* kopf = tabelle_->horizontalHeader();
        kopf->setStretchLastSection(false);
        kopf->setSectionResizeMode(QHeaderView::Interactive);

        const bool alle_gespeichert = std::all_of(spalten.begin(), spalten.end(), [&](const QString& n) {
            return gespeicherte_breite(breiten, n).has_value();
        });
        if (!alle_gespeichert) {
            kopf->setResizeContentsPrecision(INHALT_STICHPROBE);
            tabelle_->resizeColumnsToContents();
        }

        const int anzahl = std::min(static_cast<int>(spalten.size()), tabelle_->columnCount());
        const int preisspalte =
            _ansicht() == QLatin1String("gruppe") ? vokabular::GRUPPE_BESTER_PREIS() : vokabular::SPALTE_PREIS;
        preis_inhalt_basis_ = 0;
        for (int i = 0; i < anzahl; ++i) {
            const QString& name = spalten[i];
            // Read before hiding: a hidden column reads 0, and it keeps the width it gets here
            // for when it is shown again.
            const int bisher = tabelle_->columnWidth(i);
            if (i == preisspalte && !alle_gespeichert) preis_inhalt_basis_ = tabelle_->basisbreite_aus_anzeige(bisher);
            tabelle_->setColumnHidden(i, !name.isEmpty() && versteckt.contains(name));
            if (QTableWidgetItem* kopfzelle = tabelle_->horizontalHeaderItem(i)) {
                // Cleared where the caption has none: the items outlive a view switch, and the
                // other view's text would describe a different column.
                kopfzelle->setToolTip(vokabular::SPALTEN_ERKLAERT().wert(name));
            }
            if (name.isEmpty()) {
                tabelle_->setColumnWidth(i, tabelle_->anzeigebreite_aus_basis(34));
                kopf->setSectionResizeMode(i, QHeaderView::Fixed);
            } else if (const auto basis = gespeicherte_breite(breiten, name)) {
                tabelle_->setColumnWidth(i, tabelle_->anzeigebreite_aus_basis(*basis));
            } else {
                const int breite = std::min(std::max(bisher + gerundet(12 * z), gerundet(70 * z)), gerundet(420 * z));
                tabelle_->setColumnWidth(i, breite);
            }
        }

        // The column that takes the free width. It stays an interactive section: a stretching
        // section can neither be dragged nor held above a least width, so the header would
        // squeeze it to a few letters as soon as the other columns need the room.
        fuell_spalte_.reset();
        if (dehnbar && *dehnbar >= 0 && *dehnbar < spalten.size() && !nutzerbreiten) {
            int ziel = *dehnbar;
            if (versteckt.contains(spalten[ziel])) {
                for (int i = 0; i < spalten.size(); ++i) {
                    if (!spalten[i].isEmpty() && !versteckt.contains(spalten[i])) {
                        ziel = i;
                        break;
                    }
                }
            }
            if (ziel < kopf->count()) fuell_spalte_ = ziel;
        }

        _reihenfolge_anwenden(spalten);
        if (fuell_spalte_) {
            fuell_basis_ = tabelle_->basisbreite_aus_anzeige(tabelle_->columnWidth(*fuell_spalte_));
            _fuellspalte_zuruecksetzen();
        }
        _spalten_einpassen(spalten, versteckt, nutzerbreiten);
        _fixierung_anwenden(spalten);
        _auffuellen();
        tabelle_->spaltenbasis_aktualisieren();
    }

    // The viewport has its final width only once the event loop has laid the window out.
    basis::einmal(0, this, [this, spalten, versteckt] { _nachpassen(spalten, versteckt); });
}

void Artikelliste::_nachpassen(const QStringList& spalten, const QSet<QString>& versteckt) {
    // A fill of the other view may have run in between.
    if (!tabelle_ || tabelle_->columnCount() != spalten.size()) return;
    const Json zustand = _spalten_zustand();
    const Json& breiten = glied(zustand, "breiten");
    Sperre sperre(spalten_sperre_);
    // The free width of the first fit is handed out anew for the final viewport.
    _fuellspalte_zuruecksetzen();
    _spalten_einpassen(spalten, versteckt, breiten.is_object() && !breiten.empty());
    _auffuellen();
    tabelle_->spaltenbasis_aktualisieren();
}

void Artikelliste::_fuellspalte_zuruecksetzen() {
    if (!tabelle_ || !fuell_spalte_ || *fuell_spalte_ >= tabelle_->columnCount()) return;
    // At least its bound already, so that fitting the others leaves it the room it keeps.
    const int spalte = *fuell_spalte_;
    tabelle_->setColumnWidth(spalte, std::max(tabelle_->anzeigebreite_aus_basis(fuell_basis_),
                                              _untergrenzen(_aktuelle_spalten()).value(spalte)));
}

void Artikelliste::_auffuellen() {
    if (!tabelle_ || !fuell_spalte_) return;
    const int spalte = *fuell_spalte_;
    // Frozen columns narrow the viewport by their strip; the free width is not theirs to take.
    if (spalte >= tabelle_->columnCount() || tabelle_->isColumnHidden(spalte) || !tabelle_->fixierte_spalten().isEmpty())
        return;
    const int verfuegbar = _sichtbreite();
    if (verfuegbar < 200) return;
    int andere = 0;
    for (int i = 0; i < tabelle_->columnCount(); ++i)
        if (i != spalte && !tabelle_->isColumnHidden(i)) andere += tabelle_->columnWidth(i);
    // All the free width, and never below its bound: a narrower window takes it back down to
    // that, the other columns keep theirs and scroll.
    const int ziel = std::max(_untergrenzen(_aktuelle_spalten()).value(spalte), verfuegbar - andere);
    if (tabelle_->columnWidth(spalte) == ziel) return;
    Sperre sperre(spalten_sperre_);
    tabelle_->setColumnWidth(spalte, ziel);
}

bool Artikelliste::eventFilter(QObject* objekt, QEvent* ereignis) {
    // The free width follows the viewport, as long as the user has set no widths; so do the
    // columns that give way where the room is short.
    if (tabelle_ && objekt == tabelle_->viewport() && ereignis->type() == QEvent::Resize) {
        const auto* groesse = static_cast<QResizeEvent*>(ereignis);
        // Where the program lays the columns out, the room may turn short or come back: fitted
        // anew once the layout has settled.
        // Also after the user set widths: columns that gave way come back with the room, and a
        // list filled while hidden is fitted once shown.
        const auto nachpassen_noetig = [this] { return fuell_spalte_ || !gewichen_.isEmpty() || einpassen_offen_; };
        if (nachpassen_noetig() && groesse->size().width() != groesse->oldSize().width() && !nachpassen_geplant_) {
            nachpassen_geplant_ = true;
            basis::einmal(0, this, [this, nachpassen_noetig] {
                nachpassen_geplant_ = false;
                if (!tabelle_ || !nachpassen_noetig() || tabelle_->columnCount() != _aktuelle_spalten().size() ||
                    (!knapp_ && !einpassen_offen_ && !_raum_knapp()))
                    return;
                basis::geschuetzt("Spalten einpassen", [this] {
                    const Json zustand = _spalten_zustand();
                    _nachpassen(_aktuelle_spalten(), textmenge(glied(zustand, "versteckt")));
                });
            });
        }
        if (fuell_spalte_)
            basis::geschuetzt("Spalten auffüllen", [this] {
                _auffuellen();
                tabelle_->spaltenbasis_aktualisieren();
            });
    }
    return QObject::eventFilter(objekt, ereignis);
}

void Artikelliste::_reihenfolge_anwenden(const QStringList& spalten) {
    if (!tabelle_) return;
    const Json zustand = _spalten_zustand();
    const Json& reihenfolge = glied(zustand, "reihenfolge");
    if (!reihenfolge.is_array() || reihenfolge.empty()) return;

    QList<int> ziel;
    for (const Json& e : reihenfolge) {
        if (!e.is_string()) continue;
        const int index = static_cast<int>(spalten.indexOf(QString::fromStdString(e.get<std::string>())));
        // A caption named twice (a hand-edited record) keeps its first place.
        if (index >= 0 && !ziel.contains(index)) ziel << index;
    }
    // Columns added since the order was stored go to the right, in set order.
    for (int i = 0; i < spalten.size(); ++i)
        if (!ziel.contains(i)) ziel << i;
    ziel.removeAll(vokabular::SPALTE_HAKEN);
    ziel.prepend(vokabular::SPALTE_HAKEN);

    QHeaderView* kopf = tabelle_->horizontalHeader();
    for (int p = 0; p < ziel.size() && p < kopf->count(); ++p) {
        const int v = kopf->visualIndex(ziel[p]);
        if (v != -1 && v != p) kopf->moveSection(v, p);
    }
}

void Artikelliste::_fixierung_anwenden(const QStringList& spalten) {
    if (!tabelle_) return;
    const QStringList& menge = spalten.isEmpty() ? _aktuelle_spalten() : spalten;
    const Json zustand = _spalten_zustand();
    QList<int> indizes;
    const Json& fixiert = glied(zustand, "fixiert");
    if (fixiert.is_array()) {
        for (const Json& e : fixiert) {
            if (!e.is_string()) continue;
            const int index = static_cast<int>(menge.indexOf(QString::fromStdString(e.get<std::string>())));
            if (index >= 0) indizes << index;
        }
    }
    tabelle_->fixierte_spalten_setzen(indizes);
}

// ---------------------------------------------------------------------------------------------
// What the user did to the header

void Artikelliste::_breiten_sichern() {
    if (spalten_sperre_ || !tabelle_) return;
    breiten_sichern(db_, _ansicht(), *tabelle_);
}

void Artikelliste::_reihenfolge_geaendert() {
    if (spalten_sperre_ || !tabelle_) return;
    reihenfolge_sichern(db_, _ansicht(), *tabelle_->horizontalHeader());
}

// ---------------------------------------------------------------------------------------------
// Sorting

std::vector<db::Zeile> Artikelliste::_daten_sortieren(const std::vector<db::Zeile>& daten) const {
    return daten_sortieren(daten, sortierung_);
}

std::vector<std::size_t> Artikelliste::_liste_sortieren(const std::vector<db::Gruppe>& eintraege) const {
    return listen_folge(eintraege, sortierung_);
}

void Artikelliste::_sortieren_setzen(const QString& name, bool ab) {
    sortierung_ = Sortierung{name, ab};
    tabelle_laden();
    // Asked after the reload; the grouped view's display texts keep their line breaks.
    emit melden(t("Sortiert nach „{spalte}“ ({richtung}).",
                  {{u"spalte", _anzeigename(name)}, {u"richtung", ab ? t("absteigend") : t("aufsteigend")}}));
}

void Artikelliste::_sortierung_aufheben() {
    sortierung_.reset();
    tabelle_laden();
    emit melden(t("Sortierung aufgehoben."));
}

}  // namespace artikelliste
