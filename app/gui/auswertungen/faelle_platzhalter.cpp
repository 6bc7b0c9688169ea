// Minimal action-case bodies until the real derivation and tables replace them.
#include "auswertungen/auswertungen_fenster.h"

#include <QDialog>
#include <QTableWidget>
#include <QWidget>

namespace auswertungen {

QList<AuswertungenFenster::Handlungsfall> AuswertungenFenster::_handlungsfaelle() {
    _handlungs_verdeckt = 0;
    return {};
}
QString AuswertungenFenster::_gruppenstand_signatur(const QString&) { return QStringLiteral("[]"); }
QList<AuswertungenFenster::Auffaelligkeit> AuswertungenFenster::_auffaelligkeits_daten() { return {}; }
QWidget* AuswertungenFenster::_handlungs_badges() { return new QWidget; }
QWidget* AuswertungenFenster::_b_todo() { return new QWidget; }
void AuswertungenFenster::_handlungsfall_quittieren(const Handlungsfall&, QTableWidget*) {}
void AuswertungenFenster::_alle_handlungsfaelle_quittieren(const QList<Handlungsfall>&, QDialog*) {}
QTableWidget* AuswertungenFenster::_handlungstabelle(const QList<Handlungsfall>&, bool) {
    return _tabelle({});
}
void AuswertungenFenster::_alle_handlungen_zeigen(const QList<Handlungsfall>&) {}
basis::Json AuswertungenFenster::_handlungs_quittierungen() { return basis::Json::object(); }
void AuswertungenFenster::_handlungs_quittierungen_speichern(const QList<Handlungsfall>&) {}
void AuswertungenFenster::_handlungs_quittierung_speichern(const Handlungsfall&) {}
void AuswertungenFenster::_handlungs_quittierungen_loeschen(QDialog*) {}
basis::Json AuswertungenFenster::_handlungs_entstehungen() { return basis::Json::object(); }

}  // namespace auswertungen
