#pragma once
// Between the window's case records and the widget-free ones of auswertungen/faelle.h, and the
// amount and date texts of the case table and reasons.

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/faelle.h"

#include <QString>

#include <optional>

namespace auswertungen::faelle_intern {

// A case table's column 0 keeps the case's fingerprint under Qt::UserRole and its article
// number here: the number a row click opens, and with the fingerprint the rows of one case.
constexpr int KENNUNG_ROLLE = Qt::UserRole + 1;

AuswertungenFenster::Handlungsfall fenster_fall(const Handlungsfall& f);
Handlungsfall kern_fall(const AuswertungenFenster::Handlungsfall& f);
QList<AuswertungenFenster::Handlungsfall> fenster_faelle(const QList<Handlungsfall>& faelle);
QList<Handlungsfall> kern_faelle(const QList<AuswertungenFenster::Handlungsfall>& faelle);

// "12,50 €" ("12.50 €" in English); "—" for none.
QString geld(std::optional<double> wert);
// The reasons' number forms.
Fallformate formate();

// "%d.%m.%Y" in German, "%Y-%m-%d" otherwise; "—" without a readable time.
QString datumstext(const QString& zeit);

}  // namespace auswertungen::faelle_intern
