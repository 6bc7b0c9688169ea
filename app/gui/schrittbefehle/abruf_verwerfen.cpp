// Acknowledging changes and discarding the last price run.
#include "schrittbefehle/schrittbefehle.h"

#include "basis/anzeige.h"
#include "basis/fehler.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "rueckgaengig/beschreibung.h"
#include "sprache/sprache.h"

#include <cmath>
#include <utility>

using sprache::t;

namespace schrittbefehle {

void Schrittbefehle::aenderungen_quittieren() {
    if (!a_.db) return;
    const QList<qint64> ids = a_.markierte_ids ? a_.markierte_ids() : QList<qint64>{};
    // Only the changed marks of article rows change: the step copies no history.
    const rueckgaengig::Eintrag schritt = _schritt_merken(rueckgaengig::beschreibung(rueckgaengig::MARKIERUNGEN_ZURUECKGESETZT), ids,
                                                          ids.isEmpty(), false, true);
    a_.db->aenderungen_quittieren(ids);
    if (a_.melden)
        a_.melden(ids.isEmpty() ? t("Alle Änderungen als gesehen markiert.")
                                : sprache::t_n("{n} Quelle als gesehen markiert.", "{n} Quellen als gesehen markiert.",
                                               static_cast<qint64>(ids.size())));
    _schritt_abschliessen(schritt);
    if (a_.tabelle_laden) a_.tabelle_laden();
}

QString Schrittbefehle::status_anzeige(const QString& status) {
    if (status.isEmpty() || status == u"abgeschlossen") return t("abgeschlossen");
    if (status == u"abgebrochen") return t("abgebrochen");
    if (status == u"laufend") return t("nicht vollständig beendet");
    // Left so by the tidying at start after a process that ended mid-run.
    if (status == u"unterbrochen") return t("unterbrochen");
    return status;
}

void Schrittbefehle::letzten_abruf_verwerfen() {
    if (a_.lauf_aktiv && a_.lauf_aktiv()) {
        rueckfrage::information(a_.eltern, t("Abruf läuft"), t("Ein laufender Abruf kann noch nicht verworfen werden."));
        return;
    }
    _ausstehendes_abwarten();
    const std::optional<db::Zeile> info = schritte_.abruf_info();
    if (!info) {
        rueckfrage::information(a_.eltern, t("Kein Rücksetzpunkt"),
                                t("Es ist noch kein Abruf mit Rücksetzpunkt vorhanden."));
        return;
    }
    QString zeit = db::als_text((*info)["beendet"]);
    if (zeit.isEmpty()) zeit = db::als_text((*info)["gestartet"]);
    // An unreadable stored time comes back as it is.
    const QString zeit_text = zeit.isEmpty() ? QStringLiteral("—") : basis::gespeicherte_zeit_text(zeit);
    const std::optional<double> anzahl = db::als_zahl((*info)["artikel_anzahl"]);
    const qint64 zahl = anzahl && std::fabs(*anzahl) < 9e18 ? static_cast<qint64>(*anzahl) : 0;

    rueckfrage::Meldung frage;
    frage.art = rueckfrage::Art::warnung;
    frage.titel = t("Letzten Abruf verwerfen");
    frage.text = t("Der letzte Preisabruf wird vollständig auf den vorherigen Datenstand zurückgesetzt.");
    frage.informativ =
        t("Zeitpunkt: {zeit}\nStatus: {status}\nArtikelquellen: {anzahl}\n\nPreise, Felder, Verlauf, Produktzuordnung und "
          "Preisnachweise dieses Abrufs werden zurückgesetzt. Vorher erstellt Kelvaro automatisch eine Sicherheitskopie. "
          "Spätere Änderungen an denselben Artikelquellen werden ebenfalls zurückgesetzt.",
          {{u"zeit", zeit_text},
           {u"status", status_anzeige(db::als_text((*info)["status"]))},
           {u"anzahl", basis::ganz_anzeige(zahl)}});
    frage.eigene_knoepfe = {{t("Abruf verwerfen"), QMessageBox::DestructiveRole}, {t("Abbrechen"), QMessageBox::RejectRole}};
    frage.eigene_vorgabe = 1;
    if (rueckfrage::dienst().meldung_wahl(a_.eltern, frage) != 0) return;

    QString pfad;
    QString beschreibung;
    // Shared with the work: it may outlast this call at a quit.
    const auto nicht_zurueckgesetzt = std::make_shared<qint64>(0);
    bool beiseite = false;
    try {
        // The backup comes first: when it cannot be written nothing is restored.
        if (!a_.sicherung_anlegen) throw basis::Laufzeitfehler(t("Die Sicherheitskopie kann nicht erstellt werden."));
        pfad = a_.sicherung_anlegen(a_.eltern);
        beiseite = _beiseite(zahl);
        const std::optional<QString> gezeigt = _ausfuehren(
            t("Der Datenstand vor dem letzten Abruf wird wiederhergestellt …"), beiseite,
            [nicht_zurueckgesetzt, eigene = rueckgaengig::Schrittverlauf::eigene_abrufe()](
                db::Datenbank& datenbank, const std::function<void(qint64, qint64)>& melden) {
                // The point with the notes each result left in the store: a run ended by a
                // crash at any moment comes back whole.
                qint64 offen = 0;
                const rueckgaengig::Eintrag eintrag = rueckgaengig::ruecksetzpunkt_lesen(datenbank, eigene, &offen);
                if (!eintrag) return QString();
                const QString gezeigt = rueckgaengig::schritt_zuruecknehmen(datenbank, *eintrag, melden);
                *nicht_zurueckgesetzt = offen;
                return gezeigt;
            });
        // The program quits before the work beside the window is done: no word of an outcome.
        if (!gezeigt) return;
        beschreibung = *gezeigt;
    } catch (const std::exception& e) {
        try {
            if (a_.db) a_.db->con.rollback();
        } catch (...) {
        }
        rueckfrage::warnung(a_.eltern, t("Abruf konnte nicht verworfen werden"), basis::fehlertext(e));
        return;
    }
    // Every step is gone with the discard, the run's own among them.
    entsorgen(std::exchange(schritte_.stapel, {}));
    // The summary told of the run that is gone.
    if (a_.laufzusammenfassung_verwerfen) a_.laufzusammenfassung_verwerfen();
    QPointer<Schrittbefehle> selbst(this);
    _ansichten_laden(beiseite, true, [selbst] {
        if (selbst && selbst->a_.schritte_anzeigen) selbst->a_.schritte_anzeigen();
    });
    _zurueck_anzeigen();
    if (a_.auswertungen_neu_laden) a_.auswertungen_neu_laden();
    if (a_.melden) a_.melden(t("Der letzte Abruf wurde verworfen."));
    if (*nicht_zurueckgesetzt == 0) {
        rueckfrage::information(a_.eltern, t("Abruf verworfen"),
                                t("Der Datenstand vor „{beschreibung}“ wurde wiederhergestellt.\n\nSicherheitskopie:\n{pfad}",
                                  {{u"beschreibung", beschreibung}, {u"pfad", pfad}}));
        return;
    }
    // A reset point that holds no note of some sources the run read (one an earlier version
    // left when its process ended mid-run) cannot give their fields back: said as it is.
    rueckfrage::warnung(
        a_.eltern, t("Abruf nur teilweise verworfen"),
        t("Die Artikelquellen wurden auf den Stand vor „{beschreibung}“ zurückgesetzt und die "
          "Verlaufszeilen dieses Abrufs entfernt.\n\n{felder}\n\nSicherheitskopie:\n{pfad}",
          {{u"beschreibung", beschreibung},
           {u"felder", sprache::t_n("Felder, Preisnachweise und Produktzuordnung von {n} Artikelquelle ließen sich nicht "
                                    "zurücksetzen, ebenso die älteren Verlaufszeilen, die der Abruf gekürzt hat: Der "
                                    "Rücksetzpunkt enthält ihren Stand vor dem Abruf nicht, etwa weil eine frühere Version ihn "
                                    "anlegte und ihr Abruf nicht zu Ende kam. Sie zeigen weiter die Werte danach.",
                                    "Felder, Preisnachweise und Produktzuordnung von {n} Artikelquellen ließen sich nicht "
                                    "zurücksetzen, ebenso die älteren Verlaufszeilen, die der Abruf gekürzt hat: Der "
                                    "Rücksetzpunkt enthält ihren Stand vor dem Abruf nicht, etwa weil eine frühere Version ihn "
                                    "anlegte und ihr Abruf nicht zu Ende kam. Sie zeigen weiter die Werte danach.",
                                    *nicht_zurueckgesetzt)},
           {u"pfad", pfad}}));
}

}  // namespace schrittbefehle
