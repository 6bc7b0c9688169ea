// The two maps that give the action cases a memory: acknowledged fingerprints per case and
// first-seen times per finding.
#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/faelle.h"
#include "auswertungen/faelle_umsetzung.h"

#include "db/datenbank.h"

#include <QDialog>

namespace auswertungen {

using namespace faelle_intern;

basis::Json AuswertungenFenster::_handlungs_quittierungen() { return fallkarte(db, QUITTIERUNGEN_SCHLUESSEL); }

basis::Json AuswertungenFenster::_handlungs_entstehungen() { return _entstehungen_gelesen(); }

const basis::Json& AuswertungenFenster::_entstehungen_gelesen() {
    const QString text = db.einstellung(ENTSTEHUNGEN_SCHLUESSEL, QStringLiteral("{}"));
    if (text != _entstehungen_text || !_entstehungen_karte.is_object()) {
        _entstehungen_karte = fallkarte_lesen(text);
        _entstehungen_text = text;
    }
    return _entstehungen_karte;
}

void AuswertungenFenster::_handlungs_quittierungen_speichern(const QList<Handlungsfall>& faelle) {
    fallkarte_schreiben(db, QUITTIERUNGEN_SCHLUESSEL, quittierungen_setzen(_handlungs_quittierungen(), kern_faelle(faelle)));
}

void AuswertungenFenster::_handlungs_quittierung_speichern(const Handlungsfall& fall) {
    _handlungs_quittierungen_speichern({fall});
}

void AuswertungenFenster::_handlungs_quittierungen_loeschen(QDialog* dialog) {
    db.einstellung_setzen(QUITTIERUNGEN_SCHLUESSEL, QStringLiteral("{}"));
    if (dialog) dialog->accept();
    _neu_aufbauen();
}

}  // namespace auswertungen
