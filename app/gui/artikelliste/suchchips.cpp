// The search groups behind the search chips and the chip row above the list.
#include "artikelliste/artikelliste.h"

#include "basis/text.h"
#include "sprache/sprache.h"
#include "suchchip/suchchip.h"
#include "theme/fluss.h"

#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <utility>
#include <vector>

using sprache::t;

namespace artikelliste {

using suchgruppen::Gruppenliste;
using suchgruppen::Suchbegriff;
using suchgruppen::Suchgruppe;

void Artikelliste::_such_begriff_festschreiben() {
    // One term as typed: neither split at blanks nor lower-cased.
    const QString text = basis::trimmen(suche_->text());
    suchgruppen_ = text.isEmpty() ? suchgruppen::_suchgruppen_normalisieren(suchgruppen_)
                                  : suchgruppen::_suchgruppen_normalisieren(suchgruppen_, text);
    // Emptying the field must not start a reload of its own: the one below covers it.
    const bool vorher = suche_->blockSignals(true);
    suche_->clear();
    suche_->blockSignals(vorher);
    tabelle_laden();
    suche_->setFocus(Qt::OtherFocusReason);
}

void Artikelliste::suchchip_drag_setzen(bool aktiv) { suchchip_drag_aktiv_ = aktiv; }

void Artikelliste::_such_gruppe_entfernen(const Suchgruppe& gruppe) {
    suchgruppen_ = suchgruppen::gruppe_entfernt(suchgruppen_, gruppe);
    tabelle_laden();
}

void Artikelliste::_such_gruppen_verknuepfen(const Suchgruppe& quelle, const Suchgruppe& ziel) {
    std::optional<Gruppenliste> neu = suchgruppen::gruppen_verknuepft(suchgruppen_, quelle, ziel);
    if (!neu) return;
    suchgruppen_ = std::move(*neu);
    tabelle_laden();
}

void Artikelliste::_such_begriff_modus_setzen(const Suchgruppe& gruppe, const Suchbegriff& begriff, bool exakt) {
    std::optional<Gruppenliste> neu = suchgruppen::begriff_modus_gesetzt(suchgruppen_, gruppe, begriff, exakt);
    if (!neu) return;
    suchgruppen_ = std::move(*neu);
    tabelle_laden();
}

void Artikelliste::_such_gruppe_trennen(const Suchgruppe& gruppe) {
    std::optional<Gruppenliste> neu = suchgruppen::gruppe_getrennt(suchgruppen_, gruppe);
    if (!neu) return;
    suchgruppen_ = std::move(*neu);
    tabelle_laden();
}

void Artikelliste::_filterchips_aktualisieren() {
    if (!filterchips_) return;
    // A drag runs in a nested event loop; rebuilding now would destroy the dragged chip.
    if (suchchip_drag_aktiv_) return;

    Flusszeile* zeile = filterchips_->zeile;
    while (zeile->count() > 0) {
        QLayoutItem* teil = zeile->takeAt(0);
        if (QWidget* w = teil->widget()) {
            // Only deferred: this may run inside the click of the very chip being removed.
            w->hide();
            w->deleteLater();
        }
        delete teil;
    }
    zeile->rechts_ab_zuruecksetzen();

    const Gruppenliste gruppen = suchgruppen::_suchgruppen_normalisieren(suchgruppen_);
    for (qsizetype i = 0; i < gruppen.size(); ++i) {
        if (i > 0) {
            auto* oder = new QLabel(t("ODER"), filterchips_);
            oder->setProperty("rolle", QStringLiteral("hinweis"));
            oder->setToolTip(t("Mindestens eine der Suchgruppen muss passen."));
            filterchips_->addWidget(oder);
        }
        filterchips_->addWidget(new suchchip::SuchChip(gruppen[i], this, filterchips_));
    }

    const std::vector<Filterchip> chips = _filterchips_filter();
    for (const Filterchip& chip : chips) {
        QPushButton* knopf = _filterchip_knopf(chip);
        knopf->setParent(filterchips_);
        filterchips_->addWidget(knopf);
    }

    // A hidden item of the bar's row would still take a gap: the area is in the row only while
    // it shows.
    const bool zeigen = !gruppen.isEmpty() || !chips.empty();
    if (auto* leiste = qobject_cast<Flussbereich*>(filterchips_->parentWidget())) {
        Flusszeile* reihe = leiste->zeile;
        reihe->herausnehmen(filterchips_);
        if (zeigen) reihe->einfuegen(reihe->rechts_ab().value_or(reihe->count()), filterchips_);
    }
    filterchips_->setVisible(zeigen);
    filterchips_->updateGeometry();
}

}  // namespace artikelliste
