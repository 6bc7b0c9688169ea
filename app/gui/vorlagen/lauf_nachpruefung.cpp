// A template saved in the article editor opened from the template manager: the edited article
// leaves the problem list once it has a price location, and the user is offered to test
// exactly that template on the retailer's problem articles.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "basis/json.h"
#include "basis/text.h"
#include "db/zeilen.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vorlagen/handlungsbedarf.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

namespace vorlagen {

using basis::Json;
using sprache::t;

void VorlagenDialog::vorlage_aus_bearbeitung_uebernommen(const QString& domain, const QString& variantenname,
                                                         std::optional<qint64> artikel_id) {
    if (domain.isEmpty() || variantenname.isEmpty()) return;

    if (artikel_id) {
        bool preisstelle = false;
        for (const db::Zeile& feld : db.felder(*artikel_id))
            if (db::ganz_oder(feld, u"ist_preis") != 0 && !basis::trimmen(db::text_oder(feld, u"selektor")).isEmpty()) {
                preisstelle = true;
                break;
            }
        if (preisstelle) _problem_ergebnisse_laden(domain, problem_ohne(_problem_ergebnisse, {*artikel_id}));
    }

    const QList<qint64> alle = _problem_ids(false);
    QList<qint64> auswahl = _problem_ids(true);
    if (artikel_id && !auswahl.contains(*artikel_id)) auswahl << *artikel_id;

    tabelle_laden();
    shop_waehlen(domain);
    for (int i = 0; i < vorlagenliste->count(); ++i) {
        QListWidgetItem* item = vorlagenliste->item(i);
        const std::optional<Json> daten = _variante_von(item);
        if (daten && basis::json_feld_text(*daten, "name") == variantenname) {
            vorlagenliste->setCurrentItem(item);
            break;
        }
    }

    if (alle.isEmpty()) {
        status->setText(t("Vorlage „{name}“ gespeichert. Es sind keine Problemartikel mehr vorgemerkt.",
                          {{u"name", variantenname}}));
        return;
    }

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::frage;
    m.titel = t("Neue Vorlage auf Problemartikel anwenden");
    m.text = t("Vorlage „{name}“ wurde gespeichert.\n\nKelvaro kann jetzt gezielt prüfen, bei welchen Artikeln aus dem "
               "Handlungsbedarf genau diese neue Vorlage funktioniert.",
               {{u"name", variantenname}});
    m.informativ = t("Die Vorlage wird nicht blind kopiert: Jede ausgewählte Seite wird geöffnet und nur bei tatsächlich "
                     "gelesenen Werten zugeordnet. Nicht passende Artikel bleiben im Handlungsbedarf.");
    m.eigene_knoepfe.append(
        {t("Alle {n} Problemartikel prüfen", {{u"n", basis::ganz_anzeige(alle.size())}}), QMessageBox::AcceptRole});
    QList<qint64> bereinigt;
    for (qint64 id : auswahl)
        if (alle.contains(id) && !bereinigt.contains(id)) bereinigt << id;
    int nur_auswahl = -1;
    if (!bereinigt.isEmpty() && bereinigt.size() < alle.size()) {
        nur_auswahl = m.eigene_knoepfe.size();
        m.eigene_knoepfe.append(
            {t("Nur Auswahl ({n}) prüfen", {{u"n", basis::ganz_anzeige(bereinigt.size())}}), QMessageBox::AcceptRole});
    }
    m.eigene_knoepfe.append({t("Später"), QMessageBox::RejectRole});
    m.eigene_vorgabe = 0;
    const int wahl = _rueckfrage().meldung_wahl(this, m);
    if (wahl == 0)
        _problem_mit_vorlage_pruefen(domain, variantenname, alle);
    else if (wahl == nur_auswahl && nur_auswahl >= 0)
        _problem_mit_vorlage_pruefen(domain, variantenname, bereinigt);
    else
        artikel_tabs->setCurrentWidget(problem_tab);
}

}  // namespace vorlagen
