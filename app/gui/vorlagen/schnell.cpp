// Copying the chosen template onto the shop's sources without opening a page.
#include "vorlagen/vorlagen_dialog.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "db/verbindung.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QLabel>

using sprache::t;
using sprache::t_n;

namespace vorlagen {

// Copies the chosen template's fields and name onto a shop's sources after one prompt, without any
// page check. The two target lists, open sources and all sources, are read before the prompt, and
// the button pressed picks one of them. Each source is then written in its own unit of work, with
// a commit after the last. A completed run reloads the shop table; a failed one reports how far it
// came and passes the exception on.
void VorlagenDialog::schnell_uebertragen() {
    const QString domain = _gewaehlte_domain().value_or(QString());
    const auto variante = _gewaehlte_variante();
    if (domain.isEmpty() || !variante) return;
    const QString name = basis::json_feld_text(*variante, "name");

    std::vector<db::Zeile> offene, alle;
    {
        // The guard's destructor drops the shared shop read once no other refresh is running, so
        // the block ends before the prompt opens. Both vectors are the dialog's own results and
        // outlive it.
        Auffrischung auffrischung(*this);  // both lists from one read of the shop
        offene = _zielartikel(domain, true);
        alle = _zielartikel(domain, false);
    }

    rueckfrage::Meldung m;
    m.art = rueckfrage::Art::frage;
    m.titel = t("Ohne Prüfen übertragen");
    m.text = t("Vorlage „{name}“ auf Artikel von {domain} kopieren.",
               {{u"name", vokabular::vorlagenname_gezeigt(name)}, {u"domain", domain}});
    m.informativ = t("Die Seiten werden dabei nicht geöffnet. Hat der Händler mehrere Seitenaufbauten, bekommt ein Teil "
                     "der Artikel die falsche Vorlage.\n\nWorauf soll übertragen werden?");
    int knopf_offen = -1, knopf_alle = -1;
    if (!offene.empty()) {
        // The index is taken before the push, so it matches the button's place: with both lists
        // filled 0 and 1, with no open sources "all" moves to 0.
        knopf_offen = static_cast<int>(m.eigene_knoepfe.size());
        m.eigene_knoepfe.push_back(
            {t_n("Nur den noch nicht eingerichteten", "Nur die {n} noch nicht eingerichteten", offene.size()),
             QMessageBox::AcceptRole});
    }
    if (!alle.empty()) {
        knopf_alle = static_cast<int>(m.eigene_knoepfe.size());
        m.eigene_knoepfe.push_back(
            {t("Alle {n} – auch eingerichtete", {{u"n", basis::ganz_anzeige(alle.size())}}), QMessageBox::DestructiveRole});
    }
    m.eigene_knoepfe.push_back({t("Abbrechen"), QMessageBox::RejectRole});
    m.eigene_vorgabe = knopf_offen >= 0 ? knopf_offen : knopf_alle;
    const int wahl = _rueckfrage().meldung_wahl(this, m);
    // A button left out keeps index -1, so a negative answer would match it; the first test keeps
    // that from starting a copy.
    if (wahl < 0 || (wahl != knopf_offen && wahl != knopf_alle)) return;
    const std::vector<db::Zeile>& ziele = wahl == knopf_offen ? offene : alle;

    // A variant without a field array is copied as an empty list.
    const basis::Json felder =
        variante->contains("felder") && (*variante)["felder"].is_array() ? (*variante)["felder"] : basis::Json::array();
    // Set before the first write: a failure half-way still leaves the undo step in place.
    geaendert = true;
    std::size_t kopiert = 0;
    try {
        for (const auto& ziel : ziele) {
            const qint64 id = db::als_ganz(ziel["id"]).value_or(0);
            // A source's fields and its template record reach the file together or not at all.
            db::Arbeitseinheit einheit(db.con);
            db.felder_ersetzen(id, felder, false);
            db.artikel_variante_merken(id, name, false);
            einheit.abschliessen();
            // Counted only once the unit is complete: if the third of five sources throws, the
            // message says 2 of 5.
            ++kopiert;
        }
        db.con.commit();
    } catch (const std::exception& fehler) {
        status->setText(t("Vorlage „{name}“ auf {n} von {m} Artikeln kopiert, dann brach das Kopieren ab: {fehler}",
                          {{u"name", vokabular::vorlagenname_gezeigt(name)},
                           {u"n", basis::ganz_anzeige(kopiert)},
                           {u"m", basis::ganz_anzeige(ziele.size())},
                           {u"fehler", QString::fromUtf8(fehler.what())}}));
        throw;
    }
    tabelle_laden();
    status->setText(t_n("Vorlage „{name}“ auf {n} Artikel kopiert – ungeprüft. Mit „Prüfend übertragen“ lässt sich "
                        "das nachholen.",
                        "Vorlage „{name}“ auf {n} Artikel kopiert – ungeprüft. Mit „Prüfend übertragen“ lässt sich "
                        "das nachholen.",
                        kopiert, {{u"name", vokabular::vorlagenname_gezeigt(name)}}));
}

}  // namespace vorlagen
