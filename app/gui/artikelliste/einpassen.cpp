// Fitting the visible columns into the table's viewport above per-column lower bounds.
#include "artikelliste/artikelliste.h"

#include "artikelliste/betonung.h"

#include "basis/zahlen.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "vokabular/vokabular.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace artikelliste {

namespace {

// A viewport this narrow has not been laid out yet; the delayed second fit will see its width.
constexpr int KLEINSTE_ANSICHT = 200;
// What a cell keeps beside its text: the style sheet's padding (8 px on each side), the
// style's text margin (3 px on each side) and a little to spare for the equally wide digits,
// which the metrics measure without the font feature.
constexpr int ZELLRAND = 30;

}  // namespace

QList<int> Artikelliste::_untergrenzen(const QStringList& spalten) const { return _untergrenzen(spalten, knapp_); }

QList<int> Artikelliste::_untergrenzen(const QStringList& spalten, bool knapp) const {
    using namespace vokabular;
    using namespace tabellen;
    const bool gruppe = _ansicht() == QLatin1String("gruppe");
    const double z = tabelle_ ? tabelle_->zoom_faktor() : 1.0;
    const QHeaderView* kopf = tabelle_ ? tabelle_->horizontalHeader() : nullptr;

    const int bezeichnung = gruppe ? GRUPPE_BEZEICHNUNG() : SPALTE_BEZEICHNUNG;
    const QList<int> preise = gruppe ? QList<int>{GRUPPE_BESTER_PREIS(), GRUPPE_HOECHSTER(), GRUPPE_VK(), GRUPPE_SPANNE()}
                                     : QList<int>{SPALTE_PREIS, SPALTE_AENDERUNG};
    QList<int> grenzen;
    grenzen.reserve(spalten.size());
    for (int i = 0; i < spalten.size(); ++i) {
        int basis = 64;
        if (i == SPALTE_HAKEN)
            basis = 34;
        else if (i == bezeichnung)
            // What the user reads first: the name's first words stay in view, fewer where the
            // room is short.
            basis = knapp ? 190 : 220;
        else if (preise.contains(i))
            basis = 92;
        int skaliert = static_cast<int>(basis::runden_ganz(basis * z));
        // The price with its tier or promotion mark, as the set-up measured it, up to a bound.
        if (i == preise.first() && preis_inhalt_basis_ > 0 && tabelle_)
            skaliert = std::max(skaliert, std::min(tabelle_->anzeigebreite_aus_basis(preis_inhalt_basis_),
                                                   static_cast<int>(basis::runden_ganz(240 * z))));
        // An area shows at least its first word whole.
        if (i == (gruppe ? GRUPPE_BEREICH() : SPALTE_BEREICH) && tabelle_) {
            const QFontMetrics masse(tabelle_->font());
            for (const QString& wort : bereich_woerter_)
                skaliert = std::max(skaliert, std::min(masse.horizontalAdvance(wort + QChar(0x2026)) + ZELLRAND,
                                                       static_cast<int>(basis::runden_ganz(180 * z))));
        }
        // The own number is what a user finds an article by: whole, up to a bound, before the
        // designation takes the free width.
        if (i == (gruppe ? GRUPPE_NUMMER() : SPALTE_NUMMER) && tabelle_ && farben_) {
            // In the number's own font, as its cells show it.
            const QFontMetrics masse(betonung_fuer(SPALTE_NUMMER, tabelle_->font(), *farben_).schrift.value_or(tabelle_->font()));
            for (const QString& nummer : laengste_nummern_)
                skaliert = std::max(skaliert, std::min(masse.horizontalAdvance(nummer) + ZELLRAND,
                                                       static_cast<int>(basis::runden_ganz(160 * z))));
        }
        if (gruppe && i == GRUPPE_VK() && tabelle_ && !vk_breiteste_.isEmpty()) {
            // As the cells show it: bold, equally wide digits, the table's font at this zoom,
            // and the cell's padding on both sides.
            QFont schrift = tabelle_->font();
            schrift.setBold(true);
            vokabular::_ziffern_gleich_breit(schrift);
            const QFontMetrics masse(schrift);
            for (const QString& text : vk_breiteste_)
                skaliert = std::max(skaliert, masse.horizontalAdvance(text) + ZELLRAND);
        }
        // A retailer's name keeps about twelve characters before a wide neighbour takes the
        // rest, enough for the cut name to tell retailers apart.
        if (tabelle_ && tabelle_->haendlerspalten().contains(i))
            skaliert = std::max(skaliert, haendlerspalte_mindestbreite(QFontMetrics(tabelle_->font())));
        // The caption must stay readable; a section the header does not know needs nothing.
        int kopfbreite = 0;
        if (kopf && i < kopf->count()) {
            const int hinweis = kopf->sectionSizeHint(i);
            if (hinweis >= 0) kopfbreite = hinweis + 4;
        }
        grenzen << std::max(skaliert, kopfbreite);
    }
    return grenzen;
}

int Artikelliste::_bedarf_bis_haendler(const QList<int>& sichtbar, const QList<int>& grenzen) const {
    const bool gruppe = _ansicht() == QLatin1String("gruppe");
    const int haendler = gruppe ? vokabular::GRUPPE_SHOP() : vokabular::SPALTE_SHOP;
    const QHeaderView* kopf = tabelle_->horizontalHeader();
    const int bis = kopf->visualIndex(haendler);
    if (!sichtbar.contains(haendler) || bis < 0) return 0;
    int summe = 0;
    for (int i : sichtbar)
        if (kopf->visualIndex(i) <= bis) summe += grenzen.value(i);
    return summe;
}

bool Artikelliste::_raum_knapp() const {
    if (!tabelle_) return false;
    const QStringList& spalten = _aktuelle_spalten();
    QList<int> sichtbar;
    for (int i = 0; i < std::min(static_cast<int>(spalten.size()), tabelle_->columnCount()); ++i)
        if (!tabelle_->isColumnHidden(i) || gewichen_.contains(i)) sichtbar << i;
    // As the fit would judge it: with the designation's full bound.
    return _bedarf_bis_haendler(sichtbar, _untergrenzen(spalten, false)) > _sichtbreite();
}

int Artikelliste::_sichtbreite() const {
    if (!tabelle_) return 0;
    const QWidget* sicht = tabelle_->viewport();
    const QScrollBar* leiste = tabelle_->verticalScrollBar();
    if (!leiste || tabelle_->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded) return sicht->width();
    // The bar takes its room beside the viewport only once the layout ran; a fit right after
    // a reload would otherwise narrow the columns for a width they do not get (or leave room
    // that they could have had), and a later reload from the same rows would fit otherwise.
    const bool noetig = tabelle_->verticalHeader()->length() > sicht->height();
    const bool gezeigt = leiste->isVisibleTo(tabelle_);
    if (noetig == gezeigt) return sicht->width();
    const int breite = gezeigt ? leiste->width() : leiste->sizeHint().width();
    return noetig ? sicht->width() - breite : sicht->width() + breite;
}

void Artikelliste::_spalten_einpassen(const QStringList& spalten, const QSet<QString>& versteckt, bool nutzerbreiten) {
    if (!tabelle_) return;
    const int verfuegbar = _sichtbreite();
    // A list filled behind another tab: fitted once its viewport has a width.
    einpassen_offen_ = verfuegbar < KLEINSTE_ANSICHT;
    if (einpassen_offen_) return;

    const int anzahl = std::min(static_cast<int>(spalten.size()), tabelle_->columnCount());
    QList<int> sichtbar;
    for (int i = 0; i < anzahl; ++i)
        if (!versteckt.contains(spalten[i]) || spalten[i].isEmpty()) sichtbar << i;
    knapp_ = false;
    const QHeaderView* kopf = tabelle_->horizontalHeader();

    // The columns an earlier fit hid come back first; they give way again below if still
    // needed. Before the bounds are taken: a hidden section tells no caption width.
    for (const int i : std::exchange(gewichen_, {}))
        if (i < anzahl && tabelle_->isColumnHidden(i) && !versteckt.contains(spalten[i])) {
            tabelle_->setColumnHidden(i, false);
            if (!sichtbar.contains(i)) sichtbar << i;
            // With the width a fill gives a shown column: the one it kept while hidden is that
            // of a reload that could read none.
            if (!nutzerbreiten) {
                const double z = tabelle_->zoom_faktor();
                const auto* ansicht = static_cast<const QAbstractItemView*>(tabelle_);
                const int inhalt = std::max(ansicht->sizeHintForColumn(i), kopf->sectionSizeHint(i));
                tabelle_->setColumnWidth(i, std::min(std::max(inhalt + static_cast<int>(basis::runden_ganz(12 * z)),
                                                              static_cast<int>(basis::runden_ganz(70 * z))),
                                                     static_cast<int>(basis::runden_ganz(420 * z))));
            }
        }
    QList<int> grenzen = _untergrenzen(spalten);

    if (sichtbar.contains(vokabular::SPALTE_HAKEN))
        tabelle_->setColumnWidth(vokabular::SPALTE_HAKEN, grenzen[vokabular::SPALTE_HAKEN]);
    if (!nutzerbreiten) {
        const bool gruppe = _ansicht() == QLatin1String("gruppe");
        // Read least where the question is where an article is cheaper: the spread follows
        // from the prices, the own number and the area stand in the detail pane.
        const QList<int> weichen = gruppe ? QList<int>{vokabular::GRUPPE_SPANNE(), vokabular::GRUPPE_NUMMER(),
                                                       vokabular::GRUPPE_BEREICH()}
                                          : QList<int>{vokabular::SPALTE_NUMMER, vokabular::SPALTE_BEREICH};
        const int bis = kopf->visualIndex(gruppe ? vokabular::GRUPPE_SHOP() : vokabular::SPALTE_SHOP);
        const auto bedarf = [&] { return _bedarf_bis_haendler(sichtbar, grenzen); };
        knapp_ = bedarf() > verfuegbar;
        if (knapp_) {
            for (const int i : weichen) {
                if (bedarf() <= verfuegbar) break;
                if (!sichtbar.contains(i) || kopf->visualIndex(i) > bis || fuell_spalte_ == i) continue;
                tabelle_->setColumnHidden(i, true);
                sichtbar.removeAll(i);
                gewichen_.insert(i);
            }
            // Then the designation down to its first words (see _untergrenzen).
            grenzen = _untergrenzen(spalten);
        }
    }
    // Raised first, so that the narrowing below counts the room they will take.
    for (int i : sichtbar) {
        if (kopf->sectionResizeMode(i) == QHeaderView::Stretch) continue;
        if (tabelle_->columnWidth(i) < grenzen[i]) tabelle_->setColumnWidth(i, grenzen[i]);
    }

    long long ueberschuss = 0;
    if (!nutzerbreiten) {
        for (int i : sichtbar) ueberschuss += tabelle_->columnWidth(i);
        ueberschuss -= verfuegbar;
    }
    // The column that takes the free width is what the user reads first: it gives way only
    // once every other column is down to its bound.
    bool fuellspalte_schonen = fuell_spalte_.has_value();
    while (ueberschuss > 0) {
        int ziel = -1;
        int zielbreite = 0;
        for (int i : sichtbar) {
            if (fuellspalte_schonen && fuell_spalte_ == i) continue;
            const int breite = tabelle_->columnWidth(i);
            // Strictly wider: on a tie the lower logical index, whatever the shown order.
            if (breite > grenzen[i] && breite > zielbreite) {
                ziel = i;
                zielbreite = breite;
            }
        }
        if (ziel < 0) {
            if (!fuellspalte_schonen) break;
            fuellspalte_schonen = false;
            continue;
        }
        const long long schritt = std::max<long long>(8, std::min<long long>(ueberschuss, zielbreite / 6));
        const int neu = static_cast<int>(std::max<long long>(grenzen[ziel], zielbreite - schritt));
        tabelle_->setColumnWidth(ziel, neu);
        // What was taken as computed: a stretching section may not follow the new width.
        ueberschuss -= zielbreite - neu;
    }

    for (int i : sichtbar) {
        if (kopf->sectionResizeMode(i) == QHeaderView::Stretch) continue;
        if (tabelle_->columnWidth(i) < grenzen[i]) tabelle_->setColumnWidth(i, grenzen[i]);
    }
}

}  // namespace artikelliste
