// One derivation of the dashboard's action cases on the generated data, after a first
// derivation has written the first-seen map: the findings, the group states of the articles
// without market price, the fingerprints and the acknowledgement check. The window is built
// before the timed part, "now" pinned to the file's newest reading.
#include "bench.h"

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/faelle.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/wert.h"

namespace bench {

void handlungsfaelle(Messlauf& lauf) {
    db::Datenbank& datenbank = lauf.datenbank();
    const auto letzte = basis::iso_lesen(db::als_text(datenbank.con.wert(u"SELECT MAX(zeitpunkt) FROM verlauf")));
    if (!letzte) throw basis::Laufzeitfehler(QStringLiteral("Die Datei hat keine lesbare letzte Lesung."));
    basis::TestUhr uhr(*letzte);
    auswertungen::AuswertungenFenster fenster(datenbank, false);
    dashboard_abwarten(fenster);
    fenster._handlungsfaelle();
    const QString karte = datenbank.einstellung(auswertungen::ENTSTEHUNGEN_SCHLUESSEL, QString());
    if (karte.isEmpty()) throw basis::Laufzeitfehler(QStringLiteral("Die erste Ableitung hat nichts geschrieben."));

    QList<auswertungen::AuswertungenFenster::Handlungsfall> faelle;
    lauf.messen([&] { faelle = fenster._handlungsfaelle(); });
    if (faelle.isEmpty() || faelle.front().fingerabdruck.isEmpty() || faelle.front().entstanden_am.isEmpty())
        throw basis::Laufzeitfehler(QStringLiteral("Keine Handlungsfälle abgeleitet."));
    if (datenbank.einstellung(auswertungen::ENTSTEHUNGEN_SCHLUESSEL, QString()) != karte)
        throw basis::Laufzeitfehler(QStringLiteral("Die zweite Ableitung hat die Entstehungszeiten umgeschrieben."));
}

}  // namespace bench
