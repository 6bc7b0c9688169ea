// The reset point of the last run taken back as the discard command does it: a run over the
// first sources writes a reading for each (noting beforehand what trimming takes), closes its
// reset point, and a fresh history (as after a restart) restores the data as before the run.
// Checks that the run's readings are gone and the trimmed rows are back.
// And the acknowledge command over every source, with its undo step.

#include "bench.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "rueckgaengig/beschreibung.h"
#include "rueckgaengig/schrittverlauf.h"
#include "schrittbefehle/schrittbefehle.h"

#include <cstdio>

namespace bench {

namespace {

void zuruecknehmen_ueber(Messlauf& lauf, qint64 hoechstens, const char* name) {
    db::Datenbank& db = lauf.datenbank();
    QList<qint64> ids;
    for (const db::Zeile& z : db.con.abfrage(u"SELECT id FROM artikel ORDER BY id LIMIT ?", {hoechstens}))
        ids << db::als_ganz(z.wert(0)).value_or(0);
    const auto zaehlen = [&](QStringView sql) { return db::als_ganz(db.con.wert(sql)).value_or(-1); };
    const qint64 verlauf_vorher = zaehlen(u"SELECT COUNT(*) FROM verlauf");
    const qint64 hoechste_vorher = zaehlen(u"SELECT MAX(id) FROM verlauf");

    // The run, not timed.
    rueckgaengig::Schrittverlauf laufschritte(db);
    const QString beschreibung = rueckgaengig::beschreibung(rueckgaengig::ABFRAGE, ids.size());
    const auto eintrag = laufschritte.abruf_merken(beschreibung, ids);
    const QString kennung = laufschritte.abruf_vormerken(eintrag, ids.size());
    {
        db::Arbeitseinheit einheit(db.con);
        for (const qint64 id : ids) {
            laufschritte.vor_ergebnis(eintrag, id, 200);
            db::Datenbank::Lesung lesung;
            lesung.artikel_id = id;
            lesung.preis = 1.23;
            lesung.status = QStringLiteral("ok");
            db.ergebnis_speichern(lesung);
            db.verlauf_kuerzen(id, 200);
        }
        einheit.abschliessen();
    }
    laufschritte.abschliessen(eintrag);
    laufschritte.abruf_abschliessen(kennung, QStringLiteral("abgeschlossen"), eintrag);

    QString zurueck;
    lauf.messen([&] {
        rueckgaengig::Schrittverlauf nach_neustart(db);
        zurueck = nach_neustart.abruf_zuruecknehmen();
    });
    // The command shows the description in the interface's form (a count of 2,000 grouped),
    // the store keeps it with plain digits.
    if (zurueck != rueckgaengig::beschreibung_gezeigt(beschreibung) ||
        zaehlen(u"SELECT COUNT(*) FROM abruf_ruecksetzung") != 0)
        throw basis::Laufzeitfehler(QStringLiteral("Der Rücksetzpunkt wurde nicht zurückgenommen: „%1“.").arg(zurueck));
    const qint64 verlauf_nachher = zaehlen(u"SELECT COUNT(*) FROM verlauf");
    if (verlauf_nachher != verlauf_vorher || zaehlen(u"SELECT MAX(id) FROM verlauf") > hoechste_vorher)
        throw basis::Laufzeitfehler(
            QStringLiteral("Verlauf nach dem Zurücknehmen: %1 Zeilen, vorher %2.").arg(verlauf_nachher).arg(verlauf_vorher));
    std::fprintf(stdout, "  %s: %lld Quellen zurückgesetzt, %lld Verlaufszeilen wie vorher\n", name,
                 static_cast<long long>(ids.size()), static_cast<long long>(verlauf_nachher));
    std::fflush(stdout);
}

}  // namespace

void abruf_zuruecknehmen(Messlauf& lauf) { zuruecknehmen_ueber(lauf, 2000, "abruf_zuruecknehmen"); }

void abruf_zuruecknehmen_alle(Messlauf& lauf) { zuruecknehmen_ueber(lauf, -1, "abruf_zuruecknehmen_alle"); }

void aenderungen_quittieren(Messlauf& lauf) {
    db::Datenbank& db = lauf.datenbank();
    db.con.ausfuehren(u"UPDATE artikel SET geaendert = 1");
    db.con.commit();
    const qint64 markiert = db.anzahl_geaendert();
    rueckgaengig::Schrittverlauf schritte(db);
    schrittbefehle::Schrittbefehle::Anbindung a;
    a.db = &db;
    schrittbefehle::Schrittbefehle befehle(schritte, nullptr, std::move(a));
    lauf.messen([&] { befehle.aenderungen_quittieren(); });
    if (markiert == 0 || db.anzahl_geaendert() != 0 || !schritte.moeglich())
        throw basis::Laufzeitfehler(QStringLiteral("Die Änderungsmarkierungen wurden nicht zurückgesetzt."));
    // The step brings every mark back.
    schritte.zuruecknehmen();
    if (db.anzahl_geaendert() != markiert)
        throw basis::Laufzeitfehler(QStringLiteral("Der Schritt bringt die Markierungen nicht zurück."));
    std::fprintf(stdout, "  aenderungen_quittieren: %lld Quellen quittiert\n", static_cast<long long>(markiert));
    std::fflush(stdout);
}

}  // namespace bench
