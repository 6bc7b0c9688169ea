// The problem list of the template manager: the retailer's articles that a template run left
// undecided, shown from the store or from a run's results, and the three commands on it.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "basis/json.h"
#include "db/zeilen.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "theme/tooltip.h"
#include "vorlagen/handlungsbedarf.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <set>

namespace vorlagen {

using basis::Json;
using sprache::t;
using sprache::t_n;

Json VorlagenDialog::_problem_speicher() { return problem_speicher(db); }

void VorlagenDialog::_problem_speichern(const QString& domain, const Json& ergebnisse) {
    problem_speichern(db, domain, ergebnisse);
}

Json VorlagenDialog::_problem_fuer_domain(const QString& domain) {
    const Shopstand* stand = _gelesener_stand(domain);
    return problem_fuer_domain(db, domain, stand ? &stand->quellen : nullptr);
}

void VorlagenDialog::_problem_ergebnisse_laden(const QString& domain, const Json& ergebnisse, bool speichern) {
    _problem_domain = domain;
    _problem_ergebnisse = ergebnisse.is_array() ? ergebnisse : Json::array();
    // Every entry is stored, also those that show no item (a deleted article comes back
    // with the next storing load).
    if (!domain.isEmpty() && speichern) _problem_speichern(domain, _problem_ergebnisse);

    // Within a shop change the shop's sources are read already; an entry whose article is
    // not among them (moved to another retailer meanwhile) is read by itself.
    std::map<qint64, const db::Zeile*> gelesen;
    if (const Shopstand* stand = _gelesener_stand(domain))
        for (const db::Zeile& q : stand->quellen) gelesen.emplace(db::ganz_oder(q, u"id"), &q);

    problemliste->clear();
    std::set<qint64> gesehen;
    for (const Json& eintrag : _problem_ergebnisse) {
        const qint64 id = problem_artikel_id(eintrag);
        if (id == 0 || !gesehen.insert(id).second) continue;
        const auto vorhanden = gelesen.find(id);
        const std::optional<db::Zeile> artikel =
            vorhanden != gelesen.end() ? std::optional<db::Zeile>(*vorhanden->second) : db.artikel(id);
        if (!artikel) continue;
        const QString grund = problem_grund(eintrag);
        auto* item = new QListWidgetItem(_artikel_text(*artikel) + QStringLiteral("  ·  ") + grund);
        item->setData(Qt::UserRole, id);
        item->setToolTip(theme::fremdtext_tooltip(db::text_oder(*artikel, u"url") + QStringLiteral("\n\n") + grund));
        problemliste->addItem(item);
    }
    const int n = problemliste->count();
    artikel_tabs->setTabText(artikel_tabs->indexOf(problem_tab),
                             t("Handlungsbedarf") + QStringLiteral(" (") + basis::ganz_anzeige(n) + QStringLiteral(")"));
    problem_hinweis->setText(t_n("{n} Artikel benötigt eine Entscheidung. Mehrere Artikel lassen sich gemeinsam "
                                 "markieren, einem Marktprofil zuweisen und danach erneut erkennen.",
                                 "{n} Artikel benötigen eine Entscheidung. Mehrere Artikel lassen sich gemeinsam "
                                 "markieren, einem Marktprofil zuweisen und danach erneut erkennen.",
                                 n));
    _artikel_auswahl_geaendert();
}

QList<qint64> VorlagenDialog::_problem_ids(bool nur_auswahl) const {
    QList<QListWidgetItem*> items;
    if (nur_auswahl)
        items = problemliste->selectedItems();
    else
        for (int i = 0; i < problemliste->count(); ++i) items << problemliste->item(i);
    QList<qint64> ids;
    for (const QListWidgetItem* item : items) {
        if (!item) continue;
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        if (!ids.contains(id)) ids << id;
    }
    return ids;
}

void VorlagenDialog::_problem_alle_auswaehlen() {
    problemliste->selectAll();
    _artikel_auswahl_geaendert();
}

void VorlagenDialog::_problem_profil_zuweisen() {
    const QList<qint64> ids = _problem_ids();
    if (ids.isEmpty()) {
        status->setText(t("Bitte zuerst einen oder mehrere Artikel auswählen."));
        return;
    }
    const QStringList namen = db.profilnamen();
    if (namen.size() < 2) {
        rueckfrage::Meldung m;
        m.art = rueckfrage::Art::information;
        m.titel = t("Nur ein Profil vorhanden");
        m.text = t("Ein weiteres Marktprofil lässt sich über Händler > Märkte / Profile anlegen.");
        _rueckfrage().meldung(this, m);
        return;
    }
    rueckfrage::Auswahl a;
    a.titel = t("Markt / Profil zuweisen");
    a.beschriftung = t("Welches Profil sollen die {n} ausgewählten Artikel verwenden?", {{u"n", basis::ganz_anzeige(ids.size())}});
    a.eintraege = namen;
    a.aktuell = 0;
    a.editierbar = false;
    const std::optional<QString> name = _rueckfrage().auswahl(this, a);
    if (!name || name->isEmpty()) return;
    const int anzahl = db.artikel_profil_setzen(ids, *name);
    geaendert = true;
    // The button by its own caption, so the hint names it as shown.
    status->setText(t_n("{n} Artikel verwendet jetzt das Profil „{name}“. Mit „{knopf}“ wird nur dieser Artikel "
                        "erneut geprüft.",
                        "{n} Artikel verwenden jetzt das Profil „{name}“. Mit „{knopf}“ werden nur diese Artikel "
                        "erneut geprüft.",
                        anzahl, {{u"name", *name}, {u"knopf", btn_problem_neu->text()}}));
}

void VorlagenDialog::_problem_neu_erkennen() {
    const QList<qint64> ids = _problem_ids();
    if (ids.isEmpty()) {
        status->setText(t("Bitte zuerst einen oder mehrere Artikel auswählen."));
        return;
    }
    std::vector<db::Zeile> ziele;
    for (qint64 id : ids)
        if (std::optional<db::Zeile> artikel = db.artikel(id)) ziele.push_back(std::move(*artikel));
    if (ziele.empty()) return;
    const Json basis = problem_ohne(_problem_ergebnisse, std::set<qint64>(ids.begin(), ids.end()));
    const QString domain = _problem_domain.isEmpty() ? _gewaehlte_domain().value_or(QString()) : _problem_domain;
    _automatik_lauf_starten(domain, ziele, basis);
}

void VorlagenDialog::_problemliste_zeigen() {
    artikel_tabs->setCurrentWidget(problem_tab);
    if (problemliste->count() > 0) {
        problemliste->setCurrentRow(0);
        problemliste->setFocus();
    }
}

}  // namespace vorlagen
