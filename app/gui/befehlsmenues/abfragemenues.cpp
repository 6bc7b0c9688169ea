// The query button's and the retailer button's menus.
#include "befehlsmenues/befehlsmenues.h"

#include "basis/anzeige.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"

#include <QPushButton>

using sprache::t;

namespace befehlsmenues {

// Captions, counts and reasons are all fixed before the menu opens. Each state starts as true and
// is replaced by the first reason that applies, with a running query checked first: with a run
// going on and nothing marked, „Auswahl aktualisieren“ explains the run, not the missing
// selection.
void Befehlsmenues::menue_abfrage() {
    const qsizetype markiert = markierte().size();
    const bool lauf = laeuft();
    // Without a database the count is 0, so the first entry gives the no-article reason.
    const qint64 vorhanden = a_.db ? a_.db->anzahl_artikel() : 0;
    const QString laeuft_grund = t("Es läuft bereits eine Abfrage. Bitte abwarten oder über „Abbrechen“ beenden.");
    const QString leer_grund = t("Es gibt noch keinen Artikel, der abgefragt werden könnte. Zuerst über „Artikel → "
                                 "Artikel anlegen“ einen anlegen.");
    const std::function<void(bool)> abfragen = a_.abfragen;
    // Makes the action for one scope: true queries all articles, false the marked ones. The inner
    // lambda holds its own copy of the function and does nothing when that is unset.
    const auto lauf_ueber = [abfragen](bool alle) {
        return [abfragen, alle] {
            if (abfragen) abfragen(alle);
        };
    };
    // During a run neither the article count nor the reset point is asked.
    std::variant<bool, QString> alle = true;
    if (lauf) alle = laeuft_grund;
    else if (vorhanden <= 0) alle = leer_grund;
    std::variant<bool, QString> auswahl = true;
    if (lauf) auswahl = laeuft_grund;
    else if (markiert <= 0) auswahl = _grund_auswahl(t("der abgefragt werden soll"));
    std::variant<bool, QString> verwerfen = true;
    // An unset function and one that answers false both count as no reset point. The `&&` keeps an
    // empty function from being called, which would throw.
    if (lauf) verwerfen = laeuft_grund;
    else if (!(a_.ruecksetzpunkt_da && a_.ruecksetzpunkt_da()))
        verwerfen = t("Es ist noch kein Abruf mit Rücksetzpunkt vorhanden.");
    std::variant<bool, QString> quittieren = true;
    // Does not depend on the run, so changes can be acknowledged while a query is going on. The
    // null check must stay in front of the count.
    if (!a_.db || a_.db->anzahl_geaendert() <= 0)
        quittieren = t("Seit der letzten Abfrage hat sich kein Wert geändert – es gibt nichts zu quittieren.");

    _menue_zeigen(knopf(QStringLiteral("btn_abfrage")),
                  {
                      Eintrag{t("Alle Preise aktualisieren"), lauf_ueber(true), alle},
                      Eintrag{t("Auswahl aktualisieren") + QStringLiteral(" (%1)").arg(basis::ganz_anzeige(markiert)),
                              lauf_ueber(false), auswahl},
                      std::nullopt,
                      Eintrag{t("Änderungen als gesehen markieren"), befehl(a_.aenderungen_quittieren), quittieren},
                      std::nullopt,
                      Eintrag{t("Letzten Abruf verwerfen …"), befehl(a_.letzten_abruf_verwerfen), verwerfen},
                  });
}

// Only the assignment depends on the selection; the other three entries are available at any time.
void Befehlsmenues::menue_shops() {
    const bool markiert = !markierte().isEmpty();
    std::variant<bool, QString> zuweisen = true;
    if (!markiert) zuweisen = _grund_auswahl(t("dem ein Markt zugewiesen werden soll"));
    _menue_zeigen(knopf(QStringLiteral("btn_shops")),
                  {
                      Eintrag{t("Händler öffnen und anmelden …"), befehl(a_.shop_oeffnen), true},
                      std::nullopt,
                      Eintrag{t("Märkte und Anmeldungen verwalten …"), befehl(a_.maerkte_verwalten), true},
                      // In the grouped view too: the assignment covers every source of the marked groups.
                      Eintrag{t("Markt / Anmeldung zuweisen …"), befehl(a_.profil_zuweisen), zuweisen},
                      std::nullopt,
                      Eintrag{t("Händler-Vorlagen verwalten …"), befehl(a_.vorlagen_verwalten), true},
                  });
}

}  // namespace befehlsmenues
