#include "schrittbefehle/schrittbefehle.h"

#include "rueckfrage/rueckfrage.h"
#include "sprache/sprache.h"

#include <QPushButton>

#include <algorithm>

using sprache::t;

namespace schrittbefehle {

Schrittbefehle::Schrittbefehle(rueckgaengig::Schrittverlauf& schritte, QPushButton* knopf, Anbindung anbindung,
                               QObject* eltern)
    : QObject(eltern), schritte_(schritte), knopf_(knopf), a_(std::move(anbindung)) {}

rueckgaengig::Eintrag Schrittbefehle::_schritt_merken(const QString& beschreibung,
                                                      const std::optional<QList<qint64>>& artikel_ids, bool alle,
                                                      bool mit_vorlagen, bool nur_artikel) {
    return schritte_.merken(beschreibung, artikel_ids, alle, mit_vorlagen, nur_artikel);
}

void Schrittbefehle::_schritt_abschliessen(const rueckgaengig::Eintrag& eintrag) {
    schritte_.abschliessen(eintrag);
    _zurueck_anzeigen();
}

void Schrittbefehle::_schritt_verwerfen(const rueckgaengig::Eintrag& eintrag) {
    auto& stapel = schritte_.stapel;
    stapel.erase(std::remove(stapel.begin(), stapel.end(), eintrag), stapel.end());
    _zurueck_anzeigen();
}

void Schrittbefehle::_zurueck_anzeigen() {
    if (!knopf_) return;
    const bool moeglich = schritte_.moeglich();
    knopf_->setEnabled(moeglich && !(a_.lauf_aktiv && a_.lauf_aktiv()));
    knopf_->setToolTip(moeglich ? t("Zurücknehmen: {name} (Strg+Z)", {{u"name", schritte_.naechste_beschreibung()}})
                                : t("Es gibt nichts zurückzunehmen."));
}

void Schrittbefehle::schritt_zurueck() {
    if (!schritte_.moeglich()) return;
    if (a_.lauf_aktiv && a_.lauf_aktiv()) {
        rueckfrage::information(a_.eltern, t("Abruf läuft"),
                                t("Während eine Preisabfrage läuft, lässt sich nichts zurücknehmen. Bitte warten Sie, bis "
                                  "sie beendet ist."));
        return;
    }
    const QString beschreibung = schritte_.naechste_beschreibung();
    if (rueckfrage::frage(a_.eltern, t("Rückgängig"),
                          t("Diesen Vorgang zurücknehmen?\n\n  {beschreibung}", {{u"beschreibung", beschreibung}}),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // A failed take-back leaves the data as they were and reaches the caller's guard.
    const QString name = schritte_.zuruecknehmen();
    if (a_.filterlisten_fuellen) a_.filterlisten_fuellen();
    if (a_.tabelle_laden) a_.tabelle_laden();
    if (a_.detail_anzeigen) a_.detail_anzeigen();
    _zurueck_anzeigen();
    if (a_.melden) a_.melden(t("Zurückgenommen: {name}", {{u"name", name}}));
}

}  // namespace schrittbefehle
