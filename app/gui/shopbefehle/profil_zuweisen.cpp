// Assigning a market profile to the marked sources.
#include "shopbefehle/shopbefehle.h"

#include "basis/anzeige.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

using sprache::t;

namespace shopbefehle {

// Selection, number of profiles and the user's choice are checked in this order before the undo
// step is opened, so every early return leaves the undo history and the database as they were.
void Shopbefehle::profil_zuweisen() {
    const QList<qint64> ids = a_.markierte_ids ? a_.markierte_ids() : QList<qint64>{};
    if (ids.isEmpty()) {
        if (a_.meldung) a_.meldung(t("Bitte zuerst Artikel auswählen – etwa über „Alle angezeigten“."));
        return;
    }
    const QStringList namen = db_.profilnamen();
    // Two names are the least that make a choice: with none or one the explanation is shown, from
    // two on the choice dialog.
    if (namen.size() < 2) {
        rueckfrage::information(
            a_.eltern, t("Nur ein Profil vorhanden"),
            t("Es gibt bisher nur das Profil „Standard“.\n\nEin weiteres legen Sie über „Händler → Märkte / Profile“ "
              "an – dort auf „Anderen Markt sicher testen …“ drücken, danach beim Händler anmelden und den "
              "gewünschten Markt auswählen."));
        return;
    }
    rueckfrage::Auswahl wahl;
    wahl.titel = t("Markt / Profil zuweisen");
    wahl.beschriftung = t("Welches Profil sollen die {zahl} markierten Artikel verwenden?",
                          {{u"zahl", basis::ganz_anzeige(ids.size())}});
    wahl.eintraege = namen;
    const std::optional<QString> name = rueckfrage::dienst().auswahl(a_.eltern, wahl);
    // No value and an empty name end the command alike, before a step exists.
    if (!name || name->isEmpty()) return;

    // Only article rows change: the step copies no history.
    const QString beschreibung = QStringLiteral("Profil „") + *name + QStringLiteral("“ für ") +
                                 basis::ganz_anzeige(ids.size()) + QStringLiteral(" Artikel gesetzt");
    // Stays empty when the window supplies no artikelschritt_merken; the assignment then runs
    // without undo, and both places that end the step test for it.
    std::optional<rueckgaengig::Eintrag> schritt;
    if (a_.artikelschritt_merken) schritt = a_.artikelschritt_merken(beschreibung, ids);
    int zahl = 0;
    try {
        // This count comes from the database call and picks singular or plural in the closing
        // message, while the step's description was fixed earlier from ids.size().
        zahl = db_.artikel_profil_setzen(ids, *name);
    } catch (...) {
        // Nothing was written: a step left open would take back what came before it.
        if (schritt && a_.schritt_verwerfen) a_.schritt_verwerfen(*schritt);
        throw;
    }
    // The step is closed before the reloads, so an error in a refresh cannot leave it open after
    // the rows were written.
    if (schritt && a_.schritt_abschliessen) a_.schritt_abschliessen(*schritt);
    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    if (a_.meldung)
        a_.meldung(sprache::t_n("{n} Artikel läuft jetzt über das Profil „{name}“.",
                                "{n} Artikel laufen jetzt über das Profil „{name}“.", zahl, {{u"name", *name}}));
}

}  // namespace shopbefehle
