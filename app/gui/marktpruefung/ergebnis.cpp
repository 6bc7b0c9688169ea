// What the user learns at the end of a market check, after the run itself has ended: the
// cancel notice, the market taken over from the comparison, or the assignment of a saved
// profile that recognised the product (asked) or gave a price (asked when there are several).
// Runs on the ended run's own state; boxes wait in event loops of their own, so the dialog is
// checked after each.
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPointer>

namespace marktpruefung {

using sprache::t;
using sprache::t_n;

namespace {

const QString TRENNER = QStringLiteral("  \u00b7  ");

// The name of the first entry whose label is `gewaehlt`.
QString name_zur_beschriftung(const QList<Eintrag>& eintraege, const QStringList& beschriftungen,
                              const QString& gewaehlt) {
    for (qsizetype i = 0; i < eintraege.size(); ++i)
        if (beschriftungen.at(i) == gewaehlt) return eintraege.at(i).first;
    return {};
}

}  // namespace

void Marktpruefung::_marktcheck_ergebnis_zeigen(Marktlauf& lauf, bool abgebrochen, bool vergleich_anzeigen) {
    if (abgebrochen) {
        _melden(t("Marktprüfung abgebrochen."), QStringLiteral("warnung"));
        return;
    }
    QPointer<Marktpruefung> selbst(this);
    QWidget* eltern = &_dialog;

    if (vergleich_anzeigen) {
        if (lauf.ausgewaehlter_markt.isEmpty()) {
            _melden(t("Marktvergleich beendet; Marktzuordnung nicht geändert."));
            return;
        }
        const QString markt = lauf.ausgewaehlter_markt;
        QString text;
        if (lauf.zuordnung_gespeichert)
            text = t("Marktprofil „{markt}“ ist beim Artikel gespeichert. Der Preis wird mit allen eingerichteten "
                     "Feldern im gewählten Markt erneut abgerufen. Weitere Änderungen im Artikel bitte mit "
                     "„Speichern“ bestätigen.",
                     {{u"markt", markt}});
        else if (lauf.auswahl_vorhandenes_profil)
            text = t("Das vorhandene Marktprofil „{markt}“ wurde dem Artikel zugewiesen. Es wurde kein zusätzliches "
                     "Profil angelegt. Andere Prüfpreise wurden nicht gespeichert. Bitte den Artikel anschließend "
                     "speichern.",
                     {{u"markt", markt}});
        else
            text = t("Der gewählte Dropdown-Markt „{markt}“ wurde als eigenes Profil angelegt und dem Artikel "
                     "zugewiesen. Andere Prüfpreise wurden nicht gespeichert und erscheinen nicht im Preisverlauf. "
                     "Bitte den Artikel anschließend speichern.",
                     {{u"markt", markt}});
        rueckfrage::information(eltern, t("Passender Markt übernommen"), text);
        return;
    }

    if (lauf.treffer.isEmpty() && !lauf.nicht_verfuegbar.isEmpty()) {
        const QList<Eintrag>& ohne_preis = lauf.nicht_verfuegbar;
        QString auswahl = ohne_preis.first().first;
        const QString titel = t("Produktseite erkannt – Preis noch unklar");
        if (ohne_preis.size() > 1) {
            QStringList beschriftungen;
            for (const Eintrag& eintrag : ohne_preis) beschriftungen << eintrag.first + TRENNER + eintrag.second;
            rueckfrage::Auswahl frage;
            frage.titel = titel;
            frage.beschriftung = t("In mehreren Marktprofilen wurde das Produkt erkannt, aber kein verlässlicher "
                                   "Preis. Welches Profil soll dem Artikel zugewiesen werden?");
            frage.eintraege = beschriftungen;
            const std::optional<QString> antwort = rueckfrage::dienst().auswahl(eltern, frage);
            if (!selbst) return;
            if (!antwort) {
                _melden(t("Marktprüfung beendet; Zuordnung nicht geändert."));
                return;
            }
            auswahl = name_zur_beschriftung(ohne_preis, beschriftungen, *antwort);
        } else {
            rueckfrage::Meldung frage;
            frage.art = rueckfrage::Art::information;
            frage.titel = titel;
            frage.text = t("Das Produkt wurde im Marktprofil „{name}“ erkannt.\n\nErgebnis: {grund}",
                           {{u"name", auswahl}, {u"grund", ohne_preis.first().second}});
            frage.informativ = t("In keinem geprüften Markt wurde ein verlässlicher Preis gefunden. Die übrigen "
                                 "Märkte haben das Produkt nicht eindeutig erkannt. Soll dieses Profil trotzdem dem "
                                 "Artikel zugewiesen werden?");
            frage.eigene_knoepfe = {{t("„{name}“ zuweisen", {{u"name", auswahl}}), QMessageBox::AcceptRole},
                                    {t("Nicht zuweisen"), QMessageBox::RejectRole}};
            frage.eigene_vorgabe = 0;
            const int antwort = rueckfrage::dienst().meldung_wahl(eltern, frage);
            if (!selbst) return;
            if (antwort != 0) {
                _melden(t("Marktprüfung beendet; Zuordnung nicht geändert."));
                return;
            }
        }
        _marktcheck_profil_zuweisen(auswahl, lauf);
        _melden(t("Marktprofil zugewiesen: {name} – Produkt erkannt, Preis derzeit nicht eindeutig lesbar.",
                  {{u"name", auswahl}}),
                QStringLiteral("warnung"));
        return;
    }

    if (lauf.treffer.isEmpty()) {
        _marktcheck_nichts_gefunden(lauf);
        return;
    }

    QString auswahl = lauf.treffer.first().first;
    if (lauf.treffer.size() > 1) {
        QStringList beschriftungen;
        for (const Eintrag& eintrag : lauf.treffer)
            beschriftungen << (eintrag.second.isEmpty() ? eintrag.first : eintrag.first + TRENNER + eintrag.second);
        rueckfrage::Auswahl frage;
        frage.titel = t("Passende Märkte gefunden");
        frage.beschriftung = t("Welches Marktprofil soll dieser Artikel verwenden?");
        frage.eintraege = beschriftungen;
        const std::optional<QString> antwort = rueckfrage::dienst().auswahl(eltern, frage);
        if (!selbst) return;
        if (!antwort) {
            _melden(t("Marktprüfung beendet; Auswahl nicht geändert."));
            return;
        }
        auswahl = name_zur_beschriftung(lauf.treffer, beschriftungen, *antwort);
    }
    _marktcheck_profil_zuweisen(auswahl, lauf);
    const QString meldung = t_n("{n} passendes Marktprofil gefunden. Ausgewählt: {name}",
                                "{n} passende Marktprofile gefunden. Ausgewählt: {name}", lauf.treffer.size(),
                                {{u"name", auswahl}});
    _melden(meldung, QStringLiteral("gut"));
    if (lauf.treffer.size() == 1) rueckfrage::information(eltern, t("Passender Markt gefunden"), meldung);
}

}  // namespace marktpruefung
