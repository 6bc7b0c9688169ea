// The master data and own tiers of one own article.
#include "artikelbefehle/artikelbefehle.h"
#include "artikelbefehle/feldnamen.h"
#include "artikelbefehle/werte.h"

#include "abgleich/abgleich.h"

#include "arbeitsfenster/arbeitsfenster.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/text.h"
#include "preise/preistext.h"
#include "rueckfrage/rueckfrage.h"
#include "db/verbindung.h"
#include "db/wert.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"
#include "stammdaten_dialoge/preisangabendialog.h"
#include "stammdaten_dialoge/stammdatendialog.h"

#include <QPointer>

#include <algorithm>

using sprache::t;

namespace artikelbefehle {

namespace {

// The tiers as one comparable value that the question can also show.
QString staffeltext(const std::vector<std::pair<int, double>>& stufen) {
    QStringList teile;
    // The list order is kept and prices enter as they are displayed, so two amounts that
    // betrag_anzeige shows alike count as equal. No tiers give an empty text. Tiers for 10 and 50
    // pieces become two parts joined by "; ".
    for (const auto& [menge, preis] : stufen)
        teile << t("ab {menge} Stück: {preis}",
                   {{u"menge", basis::ganz_anzeige(menge)}, {u"preis", preise::betrag_anzeige(preis)}});
    return teile.join(QStringLiteral("; "));
}

// Stands among the real column names in the comparison list although it is no column: it has to be
// filtered out before the columns are written.
const QString STAFFEL = QStringLiteral("staffel");

}  // namespace

// Opens the master data window of one article, at most one per group. Saving runs through the
// callback given to the dialog, which ends in _stammdaten_speichern.
void Artikelbefehle::stammdaten_bearbeiten(const QString& nummer) {
    const std::optional<db::Datenbank::Stammdaten> gruppe = db_.gruppen_stammdaten(nummer);
    if (!gruppe) {
        _artikel_verschwunden();
        return;
    }
    // The key uses the number as the group holds it, not the argument, so that calls which lead to
    // the same group also lead to the same window.
    const QString schluessel = QStringLiteral("stammdaten:") + gruppe->eigene_nummer;
    // Has to come before the dialog is built: a window already open under this key comes forward
    // and keeps what was typed there.
    if (d_.arbeitsfenster->_arbeitsfenster_aktivieren(schluessel)) return;
    stammdaten_dialoge::StammdatenDialog* dialog =
        d_.stammdatendialog ? d_.stammdatendialog(gruppe->eigene_nummer)
                            : new stammdaten_dialoge::StammdatenDialog(db_, gruppe->eigene_nummer, d_.eltern);
    if (!dialog) return;
    // The callback runs long after this method has returned, so it holds guarded pointers and
    // refuses to save once either object is gone.
    QPointer<Artikelbefehle> selbst(this);
    QPointer<stammdaten_dialoge::StammdatenDialog> wache(dialog);
    // The dialog writes before it closes: a refusal keeps it open with what the user typed.
    dialog->speichern_lassen([selbst, wache] {
        if (!selbst || !wache) return false;
        using Stufen = std::vector<std::pair<int, double>>;
        // An unset staffel means that the tiers were not touched. An empty list means something
        // else: the user removed all of them.
        return selbst->_stammdaten_speichern(wache->alte_nummer(), wache->gelesen(), wache->staffel_gelesen(),
                                             wache->aenderungen(),
                                             wache->staffel_geaendert() ? std::optional<Stufen>(wache->staffel())
                                                                        : std::nullopt,
                                             wache);
    });
    d_.arbeitsfenster->_arbeitsfenster_zeigen(schluessel, dialog);
}

// Weighs the user's changes against what the database holds now and writes the result. True lets
// the dialog close, either because the data was saved or because nothing was left to write; false
// keeps it open with the input.
bool Artikelbefehle::_stammdaten_speichern(const QString& nummer, const db::Datenbank::Stammdaten& gelesen,
                                           const std::vector<std::pair<int, double>>& staffel_gelesen,
                                           const std::vector<std::pair<QString, db::Wert>>& aenderungen,
                                           const std::optional<std::vector<std::pair<int, double>>>& staffel,
                                           QWidget* fenster) {
    QWidget* bei = fenster ? fenster : d_.eltern;
    std::vector<abgleich::Aenderung> liste;
    // Each change carries the value read when the dialog opened beside the new one, so that a
    // value changed elsewhere in the meantime can be told from one only the user changed.
    for (const auto& [name, neu] : aenderungen)
        liste.push_back({name, db::Datenbank::stammdaten_wert(gelesen, name), neu});
    // The tiers are compared and shown as one text; the numbers to write are still taken from
    // staffel itself.
    if (staffel) liste.push_back({STAFFEL, staffeltext(staffel_gelesen), staffeltext(*staffel)});
    abgleich::Abgleich abgleich(std::move(liste), feldname, wertanzeige);
    const QString geloescht =
        t("Der Artikel „{nummer}“ ist nicht mehr vorhanden – er wurde inzwischen in einem anderen Fenster gelöscht "
          "oder umbenannt. Gespeichert wurde nichts; Ihre Eingaben bleiben in diesem Fenster stehen.",
          {{u"nummer", nummer}});

    // Each round reads the current state, lets the changes be weighed and tries one write. Only a
    // group that changed between the weighing and the write leads to another round; every other
    // outcome returns or throws.
    for (;;) {
        const std::optional<db::Datenbank::Stammdaten> jetzt = db_.gruppen_stammdaten(nummer);
        if (!jetzt) {
            _beim_speichern_geloescht(bei, geloescht);
            return false;
        }
        const QString staffel_jetzt = staffeltext(db_.eigene_staffel_holen(jetzt->eigene_nummer));
        const auto wert_jetzt = [&](const QString& k) {
            return k == STAFFEL ? db::Wert(staffel_jetzt) : db::Datenbank::stammdaten_wert(*jetzt, k);
        };
        const std::optional<abgleich::Abgleich::Schreiben> schreiben = abgleich.entscheiden(bei, wert_jetzt);
        // No decision means no write: the dialog stays open.
        if (!schreiben) return false;
        if (schreiben->werte.empty()) {
            melden(t("Stammdaten unverändert – nichts gespeichert."));
            return true;
        }
        std::vector<std::pair<QString, db::Wert>> spalten;
        for (const auto& w : schreiben->werte)
            if (w.first != STAFFEL) spalten.push_back(w);
        // The tiers enter the list only when staffel holds a value, and the *staffel further down
        // relies on that.
        const bool mit_staffel = schreiben->enthaelt(STAFFEL);
        // Stays the current number unless eigene_nummer is among the columns to write. With "A1"
        // stored and " A2 " typed, neu becomes "A2" and the save counts as a rename.
        QString neu = jetzt->eigene_nummer;
        for (const auto& [name, wert] : spalten)
            if (name == QLatin1String("eigene_nummer")) neu = basis::trimmen(db::als_text(wert));

        // This step belongs to the current round only: a round that has to start over discards it
        // and the next one opens its own.
        const rueckgaengig::Eintrag schritt = schritt_oeffnen(
            rueckgaengig::beschreibung(rueckgaengig::STAMMDATEN_GEAENDERT, {{u"nummer", jetzt->eigene_nummer}}),
            jetzt->ids);
        // Both numbers get their tiers written below; the new one may hold tiers of its own.
        const bool umbenannt = neu != jetzt->eigene_nummer;
        if (umbenannt || mit_staffel) rueckgaengig::staffel_vormerken(db_, schritt, {jetzt->eigene_nummer, neu});
        const auto verwerfen = [&] {
            if (d_.schritt_verwerfen && schritt) d_.schritt_verwerfen(schritt);
        };
        int anzahl = 0;
        try {
            // Number, master data and tiers are one change: a failing tier write must not leave
            // the article renamed without its tiers.
            db::Arbeitseinheit einheit(db_.con);
            // The compare of this write, under the write lock: the group still holds what was
            // weighed above; else weigh again (another process wrote in between).
            const std::optional<db::Datenbank::Stammdaten> wieder = db_.gruppen_stammdaten(nummer);
            // Read inside the unit of work, because these tiers serve twice: for the comparison
            // below and as the ones a renamed article takes along.
            const std::vector<std::pair<int, double>> stufen_wieder =
                wieder ? db_.eigene_staffel_holen(wieder->eigene_nummer) : std::vector<std::pair<int, double>>{};
            // Only the values listed in erwartet are compared, so a change elsewhere in the group
            // does not force another round.
            const bool unveraendert =
                wieder && std::all_of(schreiben->erwartet.begin(), schreiben->erwartet.end(), [&](const auto& e) {
                    const db::Wert w =
                        e.first == STAFFEL ? db::Wert(staffeltext(stufen_wieder)) : db::Datenbank::stammdaten_wert(*wieder, e.first);
                    return w == e.second;
                });
            if (!unveraendert) {
                // Nothing has been written in this round yet, so dropping the step is all there is
                // to clean up before returning or weighing again.
                verwerfen();
                if (!wieder) {
                    _beim_speichern_geloescht(bei, geloescht);
                    return false;
                }
                continue;
            }
            anzahl = db_.gruppen_stammdaten_aendern(nummer, spalten);
            // A renamed article takes its tiers along: the ones typed here, else the stored ones.
            const std::vector<std::pair<int, double>> stufen_neu = mit_staffel ? *staffel : stufen_wieder;
            // The old number is cleared before the new one is written. If both spellings led to
            // the same stored tiers, clearing last would wipe what had just been set.
            if (umbenannt) db_.eigene_staffel_setzen(jetzt->eigene_nummer, {});
            // Without a rename and without changed tiers the stored ones are left alone; a change
            // to the master data does not rewrite them.
            if (umbenannt || mit_staffel) db_.eigene_staffel_setzen(neu, stufen(stufen_neu));
            einheit.abschliessen();
        } catch (...) {
            // Nothing was written: the step would take back nothing.
            verwerfen();
            throw;
        }
        // Reached only after the commit, so the views refreshed next read the saved state.
        schritt_schliessen(schritt);
        auffrischen(filter | tabelle | detail | schritte);
        melden(sprache::t_n("Stammdaten für {n} Händlerquelle gespeichert.",
                            "Stammdaten für {n} Händlerquellen gespeichert.", anzahl));
        return true;
    }
}

// Tells the user that the target has gone and then reloads, so that the vanished row leaves the
// table. tabelle_laden_nebenher is preferred where it is provided; otherwise table and detail are
// refreshed directly. Without a window of its own the message belongs to the main one.
void Artikelbefehle::_beim_speichern_geloescht(QWidget* fenster, const QString& text) {
    rueckfrage::warnung(fenster ? fenster : d_.eltern, t("Nicht mehr vorhanden"), text);
    if (d_.tabelle_laden_nebenher)
        d_.tabelle_laden_nebenher();
    else
        auffrischen(tabelle | detail);
}

// Sets price basis and VAT for the groups behind the marked sources in one go, as one undo step.
void Artikelbefehle::preisangaben_sammelbearbeiten() {
    QList<qint64> ids = d_.markierte_ids ? d_.markierte_ids() : QList<qint64>{};
    // std::unique removes only neighbouring duplicates, so the ids are sorted first: 7, 3, 7
    // becomes 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const db::Datenbank::PreisangabenAuswahl auswahl = db_.preisangaben_auswahl(ids);
    // Checks the groups found rather than the marked ids, so an empty selection and one that leads
    // to no group end here alike.
    if (auswahl.nummern.isEmpty()) {
        melden(t("Bitte mindestens einen Artikel auswählen."));
        return;
    }
    QPointer<Artikelbefehle> selbst(this);
    stammdaten_dialoge::PreisangabenMehrfachDialog dialog(int(auswahl.nummern.size()), auswahl.ausgang, d_.eltern);
    const int ergebnis = d_.modal_ausfuehren ? d_.modal_ausfuehren(dialog) : dialog.exec();
    // The modal dialog may have outlived this object, so selbst is checked before any member is
    // used again.
    if (!selbst || ergebnis != QDialog::Accepted) return;
    const db::Datenbank::Preisangaben a = dialog.aenderungen();
    const rueckgaengig::Eintrag schritt =
        schritt_oeffnen(rueckgaengig::beschreibung(rueckgaengig::PREISANGABEN_GEAENDERT, qint64(auswahl.nummern.size())),
                        auswahl.ids, false, true);
    // Values the dialog left unset are passed as an empty text or a default db::Wert, so at this
    // call an unset price basis looks the same as an empty one.
    const int quellen = db_.preisangaben_gruppen_setzen(auswahl.nummern, a.vk_preisbasis.value_or(QString()),
                                                        a.mwst_satz ? db::Wert(*a.mwst_satz) : db::Wert(),
                                                        a.quell_preisbasis.value_or(QString()));
    schritt_schliessen(schritt);
    auffrischen(tabelle | detail | schritte);
    // Two counts: each names its own noun in the form it needs.
    melden(t("Preisbasis/MwSt. für {artikel} und {quellen} gespeichert.",
             {{u"artikel", sprache::t_n("{n} Oberartikel", "{n} Oberartikel", auswahl.nummern.size())},
              {u"quellen", sprache::t_n("{n} Händlerquelle", "{n} Händlerquellen", quellen)}}));
}

}  // namespace artikelbefehle
