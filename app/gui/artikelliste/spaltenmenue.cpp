// The header's column menu and the commands behind it: sorting by the clicked column,
// freezing the leading columns, showing and hiding columns, resetting the widths.
#include "artikelliste/artikelliste.h"

#include "artikelliste/spaltenstand.h"
#include "basis/fehler.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include <string>

using sprache::t;

namespace artikelliste {

using basis::Json;

namespace {

// The entry is disabled so that it reads as a caption and cannot be chosen; it belongs to the menu
// and goes with it.
QAction* ueberschrift(QMenu& menue, const QString& text) {
    QAction* eintrag = menue.addAction(text);
    eintrag->setEnabled(false);
    return eintrag;
}

// Menu commands run inside the menu's own event loop: no exception may leave them.
template <typename F>
void ausloesen(QAction* eintrag, QObject* kontext, const char* ort, F arbeit) {
    // `kontext` is the connection's context object, so Qt drops the connection when that object is
    // destroyed. `ort` is kept as a bare pointer and must outlive the action; the callers pass
    // string literals. `arbeit` is copied into the connection, so it has to hold its own data by
    // value. Entries that are not checkable hand it false.
    QObject::connect(eintrag, &QAction::triggered, kontext,
                     [ort, arbeit](bool an) { basis::geschuetzt(ort, [&] { arbeit(an); }); });
}

}  // namespace

void Artikelliste::spaltenmenue(const QPoint& punkt, QHeaderView* menue_kopf) {
    if (!tabelle_) return;
    const QStringList& spalten = _aktuelle_spalten();
    Json zustand = _spalten_zustand();
    QSet<QString> versteckt;
    for (const Json& e : zustand["versteckt"])
        if (e.is_string()) versteckt.insert(QString::fromStdString(e.get<std::string>()));
    // Counted from the stored record, not from the table: a column that merely gave way for lack
    // of room still counts as shown.
    int gezeigt = 0;
    for (const QString& name : spalten)
        if (!name.isEmpty() && !versteckt.contains(name)) ++gezeigt;
    const bool fixiert = zustand["fixiert"].is_array() && !zustand["fixiert"].empty();

    // `punkt` is in the coordinates of the header that was clicked, so the hit test here and the
    // popup position at the end must use the same one.
    QHeaderView* kopf = menue_kopf ? menue_kopf : tabelle_->horizontalHeader();
    const int index = kopf->logicalIndexAt(punkt.x());
    const bool getroffen = index >= 0 && index < spalten.size();
    // An empty name has two causes: no column was hit, or the check column was, whose caption is
    // empty. `getroffen` tells them apart, because the check column cannot be sorted by but can be
    // the last frozen column.
    const QString name = getroffen ? spalten[index] : QString();

    QMenu menue(tabelle_->window());
    if (!name.isEmpty()) {
        ueberschrift(menue, t("Sortieren nach „{spalte}“", {{u"spalte", _anzeigename(name)}}));
        ausloesen(menue.addAction(t("Aufsteigend  ▲")), this, "Sortieren",
                  [this, name](bool) { _sortieren_setzen(name, false); });
        ausloesen(menue.addAction(t("Absteigend  ▼")), this, "Sortieren",
                  [this, name](bool) { _sortieren_setzen(name, true); });
        if (sortierung_)
            ausloesen(menue.addAction(t("Sortierung aufheben")), this, "Sortierung aufheben",
                      [this](bool) { _sortierung_aufheben(); });
        menue.addSeparator();
    }
    if (getroffen) {
        const QString spalte = name.isEmpty() ? t("Auswahl") : _anzeigename(name);
        ausloesen(menue.addAction(t("Linke Spalten bis „{spalte}“ fixieren", {{u"spalte", spalte}})), this,
                  "Spalten fixieren", [this, name](bool) { _spalten_fixieren_bis(name); });
    }
    if (fixiert)
        ausloesen(menue.addAction(t("Spaltenfixierung aufheben")), this, "Spaltenfixierung aufheben",
                  [this](bool) { _spaltenfixierung_aufheben(); });
    if (getroffen || fixiert) menue.addSeparator();

    ueberschrift(menue, t("Angezeigte Spalten"));
    menue.addSeparator();
    for (int i = 0; i < spalten.size(); ++i) {
        const QString& spalte = spalten[i];
        // `gewichen_` holds logical column indices, while the hidden set holds captions; the loop
        // index serves the first and the caption the second.
        if (spalte.isEmpty()) continue;
        // A column that gave way stays wanted (ticked) and comes back with the room; the entry
        // says that it is not in the list now, so unticking it reads as what it does.
        const bool gewichen = gewichen_.contains(i) && !versteckt.contains(spalte);
        QAction* eintrag = menue.addAction(
            gewichen ? t("{spalte} – ausgewichen, kommt mit mehr Platz zurück", {{u"spalte", _anzeigename(spalte)}})
                     : _anzeigename(spalte));
        eintrag->setCheckable(true);
        const bool sichtbar = !versteckt.contains(spalte);
        // Setting the tick emits no triggered signal, so building the menu runs no command.
        eintrag->setChecked(sichtbar);
        // The last shown column stays: a table of check boxes alone shows nothing.
        if (sichtbar && gezeigt <= 1) eintrag->setEnabled(false);
        // Qt flips the tick before it emits triggered, so `an` is the wanted new state: clicking a
        // ticked column passes false and hides it.
        ausloesen(eintrag, this, "Spalte ein-/ausblenden",
                  [this, spalte](bool an) { _spalte_sichtbar_setzen(spalte, an); });
    }
    menue.addSeparator();
    ausloesen(menue.addAction(t("Alle Spalten einblenden")), this, "Alle Spalten einblenden",
              [this](bool) { _alle_spalten_zeigen(); });
    ausloesen(menue.addAction(t("Breiten auf Inhalt zurücksetzen")), this, "Breiten zurücksetzen",
              [this](bool) { _spaltenbreiten_zuruecksetzen(); });

    rueckfrage::dienst().menue(&menue, kopf->mapToGlobal(punkt));
}

void Artikelliste::_spalten_fixieren_bis(const QString& name) {
    if (!tabelle_) return;
    const QStringList& spalten = _aktuelle_spalten();
    const int logisch = static_cast<int>(spalten.indexOf(name));
    // The view changed since the menu was built.
    if (logisch < 0) return;

    // The table's own header gives the shown order, also when the menu came from the overlay.
    const QHeaderView* kopf = tabelle_->horizontalHeader();
    // Freezing follows the order on screen, not the logical one. With the check column, A, a
    // hidden B and C side by side, choosing C gives 3 as the limit, and the list becomes the empty
    // caption, A and C: three columns, which is also the number reported.
    const int grenze = kopf->visualIndex(logisch);
    Json liste = Json::array();
    for (int v = 0; v <= grenze; ++v) {
        const int index = kopf->logicalIndex(v);
        if (index < 0 || index >= spalten.size() || tabelle_->isColumnHidden(index)) continue;
        liste.push_back(spalten[index].toStdString());
    }
    // Taken before the list is moved into the record, which leaves `liste` without its content.
    const auto anzahl = liste.size();
    Json zustand = _spalten_zustand();
    // The new list replaces the old one, so choosing a column further left also shortens the
    // frozen range. Captions are stored rather than indices, and _fixierung_anwenden looks them up
    // again.
    zustand["fixiert"] = std::move(liste);
    _spalten_zustand_sichern(zustand);
    _fixierung_anwenden(spalten);
    emit melden(sprache::t_n(
        "{n} linke Spalte fixiert – Rechtsklick auf den Tabellenkopf hebt die Fixierung wieder auf.",
        "{n} linke Spalten fixiert – Rechtsklick auf den Tabellenkopf hebt die Fixierung wieder auf.", qint64(anzahl)));
}

void Artikelliste::_spalte_sichtbar_setzen(const QString& name, bool sichtbar) {
    // The check column cannot be hidden.
    if (name.isEmpty()) return;
    Json zustand = _spalten_zustand();
    const std::string gesucht = name.toStdString();
    // Rebuilding the list drops each copy of the caption, and hiding then appends it once. Hiding
    // twice therefore leaves no duplicate, and showing a column that is not hidden changes
    // nothing.
    Json neu = Json::array();
    for (const Json& e : zustand["versteckt"])
        if (!ist_text(e, gesucht)) neu.push_back(e);
    if (!sichtbar) neu.push_back(gesucht);
    zustand["versteckt"] = std::move(neu);
    // Stored before the reload, because the column set-up after the fill reads the record back
    // from the database.
    _spalten_zustand_sichern(zustand);
    tabelle_laden();
    emit melden(sichtbar ? t("Spalte „{spalte}“ eingeblendet.", {{u"spalte", name}})
                         : t("Spalte „{spalte}“ ausgeblendet – Rechtsklick auf den Tabellenkopf holt sie zurück.",
                             {{u"spalte", name}}));
}

void Artikelliste::_alle_spalten_zeigen() {
    Json zustand = _spalten_zustand();
    zustand["versteckt"] = Json::array();
    _spalten_zustand_sichern(zustand);
    tabelle_laden();
    emit melden(t("Alle Spalten eingeblendet."));
}

void Artikelliste::_spaltenbreiten_zuruecksetzen() {
    Json zustand = _spalten_zustand();
    // With no stored widths left, _spalten_einrichten measures the contents again and gives the
    // free width back to the stretch column, which it withholds as long as any user width is
    // stored.
    zustand["breiten"] = Json::object();
    _spalten_zustand_sichern(zustand);
    tabelle_laden();
    emit melden(t("Spaltenbreiten wieder aus dem Inhalt berechnet."));
}

void Artikelliste::_spaltenfixierung_aufheben() {
    Json zustand = _spalten_zustand();
    zustand["fixiert"] = Json::array();
    _spalten_zustand_sichern(zustand);
    // No reload is needed, as the table takes the empty list directly. The record is cleared even
    // when there is no table.
    if (tabelle_) tabelle_->fixierte_spalten_setzen({});
    emit melden(t("Spaltenfixierung aufgehoben."));
}

}  // namespace artikelliste
