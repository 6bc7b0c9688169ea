// Each finished article of a template run, shown at once: counters, bar, template list, the
// chosen retailer's "zu prüfen" cell, the article lists and the status line.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "basis/json.h"
#include "db/zeilen.h"
#include "vorlagen/herkunft.h"
#include "vorlagen/laufbericht.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSet>
#include <QTableWidget>

#include <map>

namespace vorlagen {

using basis::Json;

void VorlagenDialog::_lauf_offene_merken(const QString& domain) {
    Auffrischung auffrischung(*this);  // both lists from one read
    Laufoffene stand;
    stand.domain = domain;
    for (const db::Zeile& q : _zielartikel(domain, false, true)) stand.offen[db::ganz_oder(q, u"id")] = false;
    for (const db::Zeile& q : _zielartikel(domain, true, true)) {
        stand.offen[db::ganz_oder(q, u"id")] = true;
        ++stand.anzahl;
    }
    stand.quellen = _shopstand(domain).quellen;
    for (std::size_t i = 0; i < stand.quellen.size(); ++i) stand.stelle[db::ganz_oder(stand.quellen[i], u"id")] = i;
    _lauf_offene = std::move(stand);
}

void VorlagenDialog::_artikel_live_fertig(const Json& ergebnis) {
    if (!_lauf_live) return;  // a record after the run's end changes nothing
    Json& live = *_lauf_live;
    live_zaehlen(live, ergebnis);
    balken->setValue(static_cast<int>(json_ganz(live, "geprueft")));

    const std::optional<QString> domain = _gewaehlte_domain();
    const bool mit_domain = domain && !domain->isEmpty();
    const qint64 id = json_ganz(ergebnis, "artikel_id");
    // The result's article, read once for the use counts, the "zu prüfen" cell and the lists.
    const std::optional<db::Zeile> artikel = db.artikel(id);
    const bool artikel_offen = artikel && db.artikel_einrichtung_offen(*artikel);
    if (mit_domain && (!_lauf_offene || _lauf_offene->domain != *domain)) _lauf_offene_merken(*domain);
    if (mit_domain) {
        Laufoffene& stand = *_lauf_offene;
        const auto it = stand.offen.find(id);
        if (it != stand.offen.end()) {
            stand.anzahl += (artikel_offen ? 1 : 0) - (it->second ? 1 : 0);
            it->second = artikel_offen;
            if (!artikel) stand.offen.erase(it);
        }
        // The source's binding as it is now; a deleted one no longer counts.
        const auto s = stand.stelle.find(id);
        if (s != stand.stelle.end()) {
            if (artikel) {
                stand.quellen[s->second] = *artikel;
            } else {
                stand.quellen.erase(stand.quellen.begin() + static_cast<std::ptrdiff_t>(s->second));
                stand.stelle.clear();
                for (std::size_t i = 0; i < stand.quellen.size(); ++i)
                    stand.stelle[db::ganz_oder(stand.quellen[i], u"id")] = i;
            }
        }
    }

    std::vector<std::pair<QString, Json>> varianten;
    std::map<QString, std::size_t> stelle;
    if (mit_domain) {
        for (const Json& v : db._varianten_mit(*domain, _lauf_offene->quellen)) {
            const QString name = basis::json_feld_text(v, "name");
            if (stelle.count(name)) continue;
            stelle[name] = varianten.size();
            varianten.emplace_back(name, v);
        }
    }

    // Fresh texts and records for the listed templates; one deleted meanwhile stays as it was.
    QSet<QString> gelistet;
    for (int i = 0; i < vorlagenliste->count(); ++i) {
        QListWidgetItem* item = vorlagenliste->item(i);
        const std::optional<Json> daten = _variante_von(item);
        if (!daten) continue;
        const QString name = basis::json_feld_text(*daten, "name");
        gelistet.insert(name);
        const auto it = stelle.find(name);
        if (it == stelle.end()) continue;
        const Json& frisch = varianten[it->second].second;
        item->setText(_vorlagen_text(frisch));
        _variante_setzen(item, frisch);
        // The details of the chosen template say the same use count as its list entry.
        if (item == vorlagenliste->currentItem()) herkunft->setText(herkunftstext(frisch));
    }
    // Templates the run has just saved are appended.
    for (const auto& [name, v] : varianten) {
        if (gelistet.contains(name)) continue;
        auto* item = new QListWidgetItem(_vorlagen_text(v));
        _variante_setzen(item, v);
        vorlagenliste->addItem(item);
        gelistet.insert(name);
    }
    // A learnt template comes into view.
    const QString variante = basis::json_feld_text(ergebnis, "variante");
    if (gesetzt(ergebnis, "gelernt") && !variante.isEmpty()) {
        for (int i = 0; i < vorlagenliste->count(); ++i) {
            QListWidgetItem* item = vorlagenliste->item(i);
            const std::optional<Json> daten = _variante_von(item);
            if (!daten || basis::json_feld_text(*daten, "name") != variante) continue;
            if (vorlagenliste->currentItem() != item) vorlagenliste->setCurrentItem(item);
            break;
        }
    }

    // The retailer's "zu prüfen" cell: the open sources read at the start, with only this
    // result's article read again.
    if (mit_domain) {
        const qint64 offen = _lauf_offene->anzahl;
        for (int r = 0; r < tabelle->rowCount(); ++r) {
            const QTableWidgetItem* zelle = tabelle->item(r, 0);
            if (!zelle || zelle->data(Qt::UserRole).toString() != *domain) continue;
            if (QTableWidgetItem* spalte = tabelle->item(r, 2))
                spalte->setText(offen ? basis::ganz_anzeige(offen) : QStringLiteral("—"));
            break;
        }
    }

    _artikellisten_artikel_aktualisieren(id, artikel, artikel_offen);

    qint64 neue = 0;
    if (const auto* l = qobject_cast<const vorlagenlauf::Vorlagenlauf*>(lauf.data()))
        neue = static_cast<qint64>(l->_neue_vorlagen.size());
    status->setText(live_statustext(live, neue, ergebnis));
}

}  // namespace vorlagen
