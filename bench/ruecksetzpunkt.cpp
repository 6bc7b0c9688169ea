// The reset point of the last run taken back as the discard command does it: a run over the
// first sources writes a reading for each (noting beforehand what trimming takes) and a new
// value into each source's first field, closes its reset point (or, in the interrupted row,
// leaves it as a killed process does), and a fresh history (as after a restart) restores the
// data as before the run. Checks that the run's readings are gone, the trimmed rows are back
// and every field holds its value from before the run.
// And the acknowledge command over every source, with its undo step.

#include "bench.h"

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "rueckgaengig/beschreibung.h"
#include "rueckgaengig/schrittverlauf.h"
#include "schrittbefehle/schrittbefehle.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

void zuruecknehmen_ueber(Messlauf& lauf, qint64 hoechstens, const char* name, bool beendet = true) {
    db::Datenbank& db = lauf.datenbank();
    QList<qint64> ids;
    for (const db::Zeile& z : db.con.abfrage(u"SELECT id FROM artikel ORDER BY id LIMIT ?", {hoechstens}))
        ids << db::als_ganz(z.wert(0)).value_or(0);
    const auto zaehlen = [&](QStringView sql) { return db::als_ganz(db.con.wert(sql)).value_or(-1); };
    const qint64 verlauf_vorher = zaehlen(u"SELECT COUNT(*) FROM verlauf");
    const qint64 hoechste_vorher = zaehlen(u"SELECT MAX(id) FROM verlauf");
    // The fields of the run's sources, as one text to compare.
    const auto felder = [&] {
        return db::als_text(db.con.wert(
            u"SELECT group_concat(id || '=' || IFNULL(letzter_wert, '') || '/' || IFNULL(letzter_status, ''), ';') "
            u"FROM (SELECT f.id, f.letzter_wert, f.letzter_status FROM feld f JOIN "
            u"(SELECT id FROM artikel ORDER BY id LIMIT ?) a ON a.id = f.artikel_id ORDER BY f.id)",
            {hoechstens}));
    };
    const QString felder_vorher = felder();

    // The run, not timed; its process's history is gone before the discard, as after a restart.
    const QString beschreibung = rueckgaengig::beschreibung(rueckgaengig::ABFRAGE, ids.size());
    qint64 notieren_ns = 0;
    {
        rueckgaengig::Schrittverlauf laufschritte(db);
        const auto eintrag = laufschritte.abruf_merken(beschreibung, ids);
        const QString kennung = laufschritte.abruf_vormerken(eintrag, ids.size());
        // What noting costs a result (the note of its source, written beside the reset point).
        {
            db::Arbeitseinheit einheit(db.con);
            QElapsedTimer uhr;
            for (const qint64 id : ids) {
                uhr.start();
                laufschritte.vor_ergebnis(eintrag, id, 200);
                notieren_ns += uhr.nsecsElapsed();
                db::Datenbank::Lesung lesung;
                lesung.artikel_id = id;
                lesung.preis = 1.23;
                lesung.status = QStringLiteral("ok");
                db.ergebnis_speichern(lesung);
                db.con.ausfuehren(u"UPDATE feld SET letzter_wert = '1.23', letzter_status = 'ok' WHERE id = "
                                  u"(SELECT MIN(id) FROM feld WHERE artikel_id = ?)",
                                  {id});
                db.verlauf_kuerzen(id, 200);
            }
            einheit.abschliessen();
        }
        if (felder() == felder_vorher) throw basis::Laufzeitfehler(QStringLiteral("Der Lauf hat keine Felder geändert."));
        if (beendet) {
            laufschritte.abschliessen(eintrag);
            laufschritte.abruf_abschliessen(kennung, QStringLiteral("abgeschlossen"), eintrag);
        }
    }

    QString zurueck;
    qint64 offen = -1;
    lauf.messen([&] {
        rueckgaengig::Schrittverlauf nach_neustart(db);
        zurueck = nach_neustart.abruf_zuruecknehmen(&offen);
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
    if (offen != 0 || felder() != felder_vorher)
        throw basis::Laufzeitfehler(QStringLiteral("Die Felder haben nach dem Zurücknehmen nicht ihren Stand vor dem Lauf."));
    std::fprintf(stdout,
                 "  %s: %lld Quellen zurückgesetzt, %lld Verlaufszeilen und die Felder wie vorher; "
                 "Notieren vor dem Ergebnis %.3f ms je Quelle\n",
                 name, static_cast<long long>(ids.size()), static_cast<long long>(verlauf_nachher),
                 double(notieren_ns) / 1e6 / double(std::max<qsizetype>(1, ids.size())));
    std::fflush(stdout);
}

}  // namespace

void abruf_zuruecknehmen(Messlauf& lauf) { zuruecknehmen_ueber(lauf, 2000, "abruf_zuruecknehmen"); }

void abruf_zuruecknehmen_alle(Messlauf& lauf) { zuruecknehmen_ueber(lauf, -1, "abruf_zuruecknehmen_alle"); }

void abruf_zuruecknehmen_unterbrochen(Messlauf& lauf) {
    zuruecknehmen_ueber(lauf, -1, "abruf_zuruecknehmen_unterbrochen", false);
}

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
