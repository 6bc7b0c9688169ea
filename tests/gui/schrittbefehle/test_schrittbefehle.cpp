// The undo commands: the back button follows the history, and nothing is taken back while a
// price run is going on (the button stays disabled, the command explains itself).

#include "basis/fehler.h"
#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"
#include "schrittbefehle/schrittbefehle.h"
#include "sprache/sprache.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// Drives Schrittbefehle against a real database in a data folder made for each test, while lambdas
// stand in for the window. init() wires the commands to the history, the button and those lambdas.
// A test then changes the data as a user or a run would, calls one command and checks the
// database, the history, the button and the recorded messages and refreshes. Dialogs are answered
// and recorded by a testbib::Antworten, created before the command that asks. The run flag, the
// marked ids and the backup are read when a command calls for them, so a test may change them
// after init().
QString s(const char* t) { return QString::fromUtf8(t); }

// A reset point with the given header fields, as a run would leave it.
void punkt_setzen(db::Datenbank& db, const db::Wert& gestartet, const db::Wert& beendet, const QString& status,
                  const db::Wert& anzahl) {
    // Without a WHERE this changes whatever reset point is stored and creates none:
    // abruf_vormerken() has to come first, otherwise the UPDATE matches no row.
    db.con.ausfuehren(u"UPDATE abruf_ruecksetzung SET gestartet = ?, beendet = ?, status = ?, artikel_anzahl = ?",
                      {gestartet, beendet, status, anzahl});
    db.con.commit();
}
}  // namespace

// The members are declared in the order in which they depend on each other. If cleanup() did not
// run, destruction in reverse order would still remove each user before what it uses.
class TestSchrittbefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    std::unique_ptr<QPushButton> knopf;
    std::unique_ptr<schrittbefehle::Schrittbefehle> befehle;
    // Read through the lauf_aktiv lambda at each call, so a test starts or ends a "run" just by
    // setting it.
    bool laeuft = false;
    QStringList gemeldet;
    QStringList aufgerufen;  // refreshes in their order
    // What the commands get as the list's marked sources; empty means that nothing is marked.
    QList<qint64> markiert;
    // Called through the binding rather than copied into it, so a test can put in another backup
    // after the commands are built.
    std::function<QString(QWidget*)> sicherung;
    // The source "A-1" that init() creates, named "Alt" until a test renames it.
    qint64 id = 0;

    // Asks the database each time, on the connection the commands use, so the result is what a
    // restore really wrote and not a remembered value.
    QString bezeichnung() { return db::als_text(db->con.wert(u"SELECT bezeichnung FROM artikel WHERE id = ?", {id})); }
    // The rows shared by two tests: their _data slots forward here, and QtTest then runs the test
    // once per row, with init() and cleanup() around each.
    static void mit_und_ohne_abruf() {
        QTest::addColumn<bool>("lauf");
        QTest::newRow("ohne Abruf") << false;
        QTest::newRow("während eines Abrufs") << true;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.bezeichnung = s("Alt");
        neu.url = s("https://www.shop-a.test/a");
        id = db->artikel_anlegen(neu);
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        knopf = std::make_unique<QPushButton>();
        laeuft = false;
        gemeldet.clear();
        aufgerufen.clear();
        markiert.clear();
        // Writes nothing; the path only has to turn up again in the text shown after a discard.
        sicherung = [](QWidget*) { return s("/sicher/kelvaro-manuell.db"); };
        schrittbefehle::Schrittbefehle::Anbindung a;
        a.melden = [this](const QString& text) { gemeldet << text; };
        a.lauf_aktiv = [this] { return laeuft; };
        a.db = db.get();
        a.markierte_ids = [this] { return markiert; };
        a.sicherung_anlegen = [this](QWidget* eltern) { return sicherung(eltern); };
        // Builds one recorder per refresh. The closure keeps the bare pointer, which is fine for
        // the string literals passed below because they live as long as the program.
        const auto merken = [this](const char* name) { return [this, name] { aufgerufen << s(name); }; };
        a.filterlisten_fuellen = merken("filterlisten");
        a.tabelle_laden = merken("tabelle");
        a.shopliste_laden = merken("shopliste");
        a.detail_anzeigen = merken("detail");
        a.schritte_anzeigen = merken("schritte");
        a.auswertungen_neu_laden = merken("auswertungen");
        befehle = std::make_unique<schrittbefehle::Schrittbefehle>(*schritte, knopf.get(), std::move(a));
        // Brings the button in line with the still empty history, so that a test can check its
        // first state before any command has run.
        befehle->_zurueck_anzeigen();
    }
    // Undoes init() backwards: the commands were given the history, the button and the database,
    // and the history was built on the database. QtTest calls this after a failed check too.
    void cleanup() {
        befehle.reset();
        knopf.reset();
        schritte.reset();
        db.reset();
        ordner.reset();
    }

    void knopf_folgt_dem_verlauf_data() { mit_und_ohne_abruf(); }
    void knopf_folgt_dem_verlauf() {
        QFETCH(bool, lauf);
        QVERIFY(!knopf->isEnabled());
        QCOMPARE(knopf->toolTip(), s("Es gibt nichts zurückzunehmen."));
        // Set before the step is completed, because completing it is what updates the button here.
        laeuft = lauf;
        // A command that completes its step during a run (acknowledging changes) must not
        // bring the button back.
        const auto e = befehle->_schritt_merken(s("Bezeichnung geändert"), QList<qint64>{id});
        // The change must lie between remembering and completing the step: the first notes "Alt",
        // the second closes the step with "Neu" in place.
        db->artikel_aktualisieren(id, {{s("bezeichnung"), s("Neu")}});
        befehle->_schritt_abschliessen(e);
        // The run decides only whether the button can be pressed; the tooltip names the waiting
        // step in both rows.
        QCOMPARE(knopf->isEnabled(), !lauf);
        QCOMPARE(knopf->toolTip(), s("Zurücknehmen: Bezeichnung geändert (Strg+Z)"));
    }

    void zurueck_nur_ohne_abruf_data() { mit_und_ohne_abruf(); }
    void zurueck_nur_ohne_abruf() {
        QFETCH(bool, lauf);
        const auto e = befehle->_schritt_merken(s("Bezeichnung geändert"), QList<qint64>{id});
        db->artikel_aktualisieren(id, {{s("bezeichnung"), s("Neu")}});
        befehle->_schritt_abschliessen(e);
        // Set only now, so that the step is completed normally and the run can affect nothing but
        // the take-back.
        laeuft = lauf;
        testbib::Antworten antworten;
        antworten.knopf(QMessageBox::Yes);
        befehle->schritt_zurueck();
        // One dialog in both rows: the notice that a run is going on, or the question that the
        // prepared Yes answers.
        QCOMPARE(antworten.gefragt().size(), 1);
        if (lauf) {
            QCOMPARE(antworten.gefragt().front().titel, s("Abruf läuft"));
            // Refused means untouched: the new name stays, the step can still be taken back later
            // and no success is reported.
            QCOMPARE(bezeichnung(), s("Neu"));
            QVERIFY(schritte->moeglich());
            QVERIFY(gemeldet.isEmpty());
        } else {
            QCOMPARE(antworten.gefragt().front().titel, s("Rückgängig"));
            QCOMPARE(bezeichnung(), s("Alt"));
            QVERIFY(!schritte->moeglich());
            QVERIFY(!knopf->isEnabled());
            QCOMPARE(gemeldet, QStringList{s("Zurückgenommen: Bezeichnung geändert")});
        }
    }

    // Acknowledging clears the marks of the marked sources, or of all with none marked, as
    // one step that takes them back.
    void quittieren_data() {
        QTest::addColumn<bool>("mit_auswahl");
        QTest::newRow("markierte Quellen") << true;
        QTest::newRow("nichts markiert: alle") << false;
    }
    void quittieren() {
        QFETCH(bool, mit_auswahl);
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("B-1");
        neu.url = s("https://www.shop-b.test/b");
        db->artikel_anlegen(neu);
        // Marks both sources as changed. With "A-1" selected one mark is left afterwards (2 - 1),
        // with nothing selected none.
        db->con.ausfuehren(u"UPDATE artikel SET geaendert = 1");
        db->con.commit();
        if (mit_auswahl) markiert = {id};
        befehle->aenderungen_quittieren();
        QCOMPARE(db->anzahl_geaendert(), mit_auswahl ? qint64(1) : qint64(0));
        QCOMPARE(gemeldet, QStringList{mit_auswahl ? s("1 Quelle als gesehen markiert.")
                                                   : s("Alle Änderungen als gesehen markiert.")});
        // Comparing the whole list also shows that no other refresh was asked for.
        QCOMPARE(aufgerufen, QStringList{s("tabelle")});
        QVERIFY(knopf->isEnabled());
        QCOMPARE(schritte->naechste_beschreibung(), s("Änderungsmarkierungen zurückgesetzt"));
        testbib::Antworten antworten;
        antworten.knopf(QMessageBox::Yes);
        befehle->schritt_zurueck();
        // Both rows end at two marks again: one kept and one restored, or both restored by the
        // single step.
        QCOMPARE(db->anzahl_geaendert(), qint64(2));
    }

    // Nothing is discarded during a run or without a reset point.
    void verwerfen_abgewiesen_data() {
        QTest::addColumn<bool>("lauf");
        QTest::addColumn<bool>("punkt");
        QTest::addColumn<QString>("titel");
        QTest::newRow("während eines Abrufs") << true << true << s("Abruf läuft");
        QTest::newRow("kein Rücksetzpunkt") << false << false << s("Kein Rücksetzpunkt");
    }
    void verwerfen_abgewiesen() {
        QFETCH(bool, lauf);
        QFETCH(bool, punkt);
        QFETCH(QString, titel);
        // The run row has a reset point on purpose, so only the run can be the reason for the
        // refusal.
        if (punkt) schritte->abruf_vormerken(schritte->merken(s("Abfrage von 1 Artikeln"), QList<qint64>{id}), 1);
        laeuft = lauf;
        testbib::Antworten antworten;
        befehle->letzten_abruf_verwerfen();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().front().titel, titel);
        // A refusal must not use up the point: it is there afterwards exactly if it was there
        // before.
        QCOMPARE(schritte->abruf_info().has_value(), punkt);
        QVERIFY(aufgerufen.isEmpty());
    }

    // The question shows the point's time, status and count as they are stored, the time and
    // the status in the interface language.
    void verwerfen_frage_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<db::Wert>("gestartet");
        QTest::addColumn<db::Wert>("beendet");
        QTest::addColumn<QString>("status");
        QTest::addColumn<db::Wert>("anzahl");
        QTest::addColumn<QString>("erwartet");
        const db::Wert leer{QString()};
        // With both times stored the end wins: 09:10:11 is shown as 09:10, not the start at 08:05.
        QTest::newRow("beendet") << s("de") << db::Wert(s("2026-12-01T08:05:09")) << db::Wert(s("2026-12-01T09:10:11")) << s("abgeschlossen")
                                 << db::Wert(qint64(12)) << s("Zeitpunkt: 01.12.2026  09:10\nStatus: abgeschlossen\nArtikelquellen: 12");
        // Without an end the start is shown, and the stored "laufend" is worded as not completely
        // finished.
        QTest::newRow("nur gestartet") << s("de") << db::Wert(s("2026-12-01T08:05:09")) << leer << s("laufend") << db::Wert(qint64(3))
                                       << s("Zeitpunkt: 01.12.2026  08:05\nStatus: nicht vollständig beendet\nArtikelquellen: 3");
        // A time that cannot be parsed is shown as it stands, and a missing count becomes 0.
        QTest::newRow("unlesbare Zeit") << s("de") << db::Wert(s("gestern")) << leer << s("abgebrochen") << db::Wert()
                                        << s("Zeitpunkt: gestern\nStatus: abgebrochen\nArtikelquellen: 0");
        // The count may be stored as text: "7" is shown as 7.
        QTest::newRow("keine Zeit") << s("de") << leer << leer << s("") << db::Wert(s("7"))
                                    << s("Zeitpunkt: —\nStatus: abgeschlossen\nArtikelquellen: 7");
        // A count stored as the real number 2.0 is shown as 2, without decimals.
        QTest::newRow("unterbrochen") << s("de") << leer << leer << s("unterbrochen") << db::Wert(2.0)
                                      << s("Zeitpunkt: —\nStatus: unterbrochen\nArtikelquellen: 2");
        // A status without a wording of its own passes through unchanged.
        QTest::newRow("anderer Status") << s("de") << leer << leer << s("verschollen") << db::Wert(2.0)
                                        << s("Zeitpunkt: —\nStatus: verschollen\nArtikelquellen: 2");
        QTest::newRow("englisch beendet") << s("en") << db::Wert(s("2026-12-01T08:05:09")) << db::Wert(s("2026-12-30T17:53:11"))
                                          << s("abgeschlossen") << db::Wert(qint64(12))
                                          << s("Time: 2026-12-30  17:53\nStatus: completed\nArticle sources: 12");
        QTest::newRow("englisch unterbrochen") << s("en") << leer << leer << s("unterbrochen") << db::Wert(2.0)
                                               << s("Time: —\nStatus: interrupted\nArticle sources: 2");
    }
    void verwerfen_frage() {
        QFETCH(QString, sprache);
        QFETCH(db::Wert, gestartet);
        QFETCH(db::Wert, beendet);
        QFETCH(QString, status);
        QFETCH(db::Wert, anzahl);
        QFETCH(QString, erwartet);
        // Creates the point whose header fields punkt_setzen() then overwrites with those of the
        // row.
        schritte->abruf_vormerken(schritte->merken(s("Abfrage von 1 Artikeln"), QList<qint64>{id}), 1);
        punkt_setzen(*db, gestartet, beendet, status, anzahl);
        testbib::Antworten antworten;  // Escape: the cancel button
        sprache::waehlen(sprache);
        befehle->letzten_abruf_verwerfen();
        // Switched back before the first check, because a failing QCOMPARE returns at once and
        // would leave the later tests in English.
        sprache::waehlen(s("de"));
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().front();
        if (sprache == u"de") {
            QCOMPARE(frage.titel, s("Letzten Abruf verwerfen"));
            QCOMPARE(frage.knoepfe, (QStringList{s("Abruf verwerfen"), s("Abbrechen")}));
        }
        // Button 1 is "Abbrechen", so the preselected answer is the one that discards nothing.
        QCOMPARE(frage.vorgabe_knopf, 1);
        // Only the beginning is compared, as the text may go on after the count; a failure prints
        // all of it.
        QVERIFY2(frage.informativ.startsWith(erwartet), qPrintable(frage.informativ));
        QVERIFY(schritte->abruf_info());
        QVERIFY(aufgerufen.isEmpty());
    }

    // A discard restores the data before the run after the backup, forgets the history and
    // leaves no reset point; a second discard finds none.
    void verwerfen() {
        // An ordinary step before the run takes the name from "Alt" to "Zwischen". The discard
        // must stop at "Zwischen", the state just before the run, and not go back to "Alt".
        const auto vorher = schritte->merken(s("Bezeichnung geändert"), QList<qint64>{id});
        db->artikel_aktualisieren(id, {{s("bezeichnung"), s("Zwischen")}});
        befehle->_schritt_abschliessen(vorher);
        // Notes the state before the run, so it has to precede the run's own change of the name.
        const auto lauf = schritte->abruf_merken(s("Abfrage von 1 Artikeln"), QList<qint64>{id});
        const QString kennung = schritte->abruf_vormerken(lauf, 1);
        db->artikel_aktualisieren(id, {{s("bezeichnung"), s("Nach dem Abruf")}});
        QVERIFY(schritte->abruf_abschliessen(kennung, s("abgeschlossen"), lauf));
        // Printable values only: on a mismatch QtTest would print a widget pointer by reading
        // the object behind it.
        bool gesichert = false;
        quintptr gesichert_fuer = 0;
        // Captures locals by reference, so it may be called only while this test runs; init()
        // replaces it before the next one.
        sicherung = [&](QWidget* eltern) {
            gesichert = true;
            gesichert_fuer = reinterpret_cast<quintptr>(eltern);
            // The backup sees the data as they are before the restore.
            if (bezeichnung() != s("Nach dem Abruf")) throw std::runtime_error("zu spät");
            return s("/sicher/kelvaro-manuell.db");
        };
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);
        befehle->letzten_abruf_verwerfen();
        // Checked first because gesichert_fuer starts at 0, the very value expected next: only
        // this flag proves that the backup was called.
        QVERIFY(gesichert);
        QCOMPARE(gesichert_fuer, quintptr(0));
        QCOMPARE(bezeichnung(), s("Zwischen"));
        QVERIFY(!schritte->abruf_info());
        QVERIFY(!schritte->moeglich());
        QVERIFY(!knopf->isEnabled());
        QCOMPARE(aufgerufen, (QStringList{s("filterlisten"), s("tabelle"), s("shopliste"), s("detail"), s("schritte"),
                                          s("auswertungen")}));
        QCOMPARE(gemeldet, QStringList{s("Der letzte Abruf wurde verworfen.")});
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(1).titel, s("Abruf verworfen"));
        // The step was recorded as "Abfrage von 1 Artikeln"; the dialog shows it with the singular
        // "1 Artikel".
        QCOMPARE(antworten.gefragt().at(1).text,
                 s("Der Datenstand vor „Abfrage von 1 Artikel“ wurde wiederhergestellt.\n\nSicherheitskopie:\n"
                   "/sicher/kelvaro-manuell.db"));
        // The same Antworten goes on counting, so this third dialog is at index 2.
        befehle->letzten_abruf_verwerfen();
        QCOMPARE(antworten.gefragt().at(2).titel, s("Kein Rücksetzpunkt"));
    }

    // A reset point that an earlier version left when its process ended mid-run holds no note
    // of the source the run read: the discard says so instead of claiming the fields back.
    void verwerfen_ohne_notizen() {
        db->felder_ersetzen(id, basis::Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}}}));
        const qint64 feld = db::als_ganz(db->felder(id).front()["id"]).value_or(0);
        // The value before the run, "12,09 €". It is written differently from the run's "12.09",
        // so the check at the end can tell which one survived.
        db->feldwert_speichern(feld, s("12,09 €"), 12.09, s("ok"));
        {
            // A history of its own for the run. It goes out of scope without abruf_abschliessen(),
            // which leaves the point unfinished; the commands then find it through the shared
            // database.
            rueckgaengig::Schrittverlauf lauf(*db);
            const auto eintrag = lauf.abruf_merken(s("Abfrage von 1 Artikeln"), QList<qint64>{id});
            lauf.abruf_vormerken(eintrag, 1);
            (*eintrag)["abruf"].erase("satzweise");
            // Called after the key was erased from the entry and before the result is saved, the
            // place it has in a run.
            lauf.vor_ergebnis(eintrag, id, 200);
            db::Datenbank::Lesung lesung;
            lesung.artikel_id = id;
            lesung.preis = 13.5;
            lesung.status = s("ok");
            db->ergebnis_speichern(lesung);
            db->feldwert_speichern(feld, s("12.09"), 12.09, s("ok"));
            db->con.commit();
        }
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);
        befehle->letzten_abruf_verwerfen();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(1).titel, s("Abruf nur teilweise verworfen"));
        QCOMPARE(antworten.gefragt().at(1).text,
                 s("Die Artikelquellen wurden auf den Stand vor „Abfrage von 1 Artikel“ zurückgesetzt und die "
                   "Verlaufszeilen dieses Abrufs entfernt.\n\nFelder, Preisnachweise und Produktzuordnung von 1 "
                   "Artikelquelle ließen sich nicht zurücksetzen, ebenso die älteren Verlaufszeilen, die der Abruf "
                   "gekürzt hat: Der Rücksetzpunkt enthält ihren Stand vor dem Abruf nicht, etwa weil eine frühere "
                   "Version ihn anlegte und ihr Abruf nicht zu Ende kam. Sie zeigen weiter die Werte danach.\n\n"
                   "Sicherheitskopie:\n/sicher/kelvaro-manuell.db"));
        // The field keeps the run's "12.09", as the message says, while the run's history rows are
        // gone.
        QCOMPARE(db->con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {feld}), db::Wert(s("12.09")));
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM verlauf"), db::Wert(qint64(0)));
        // A partial discard uses up the point as well.
        QVERIFY(!schritte->abruf_info());
    }

    // A backup that cannot be written restores nothing and keeps the history.
    void verwerfen_ohne_sicherung() {
        const auto lauf = schritte->abruf_merken(s("Abfrage von 1 Artikeln"), QList<qint64>{id});
        const QString kennung = schritte->abruf_vormerken(lauf, 1);
        db->artikel_aktualisieren(id, {{s("bezeichnung"), s("Nach dem Abruf")}});
        QVERIFY(schritte->abruf_abschliessen(kennung, s("abgeschlossen"), lauf));
        // Puts the run into the history as a step, so that moeglich() below has something that the
        // failed discard could lose.
        schritte->abschliessen(lauf);
        // The error's text must reach the dialog word for word.
        sicherung = [](QWidget*) -> QString { throw basis::Laufzeitfehler(s("Kein Platz auf dem Datenträger.")); };
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);
        befehle->letzten_abruf_verwerfen();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().at(1).titel, s("Abruf konnte nicht verworfen werden"));
        QCOMPARE(antworten.gefragt().at(1).text, s("Kein Platz auf dem Datenträger."));
        QCOMPARE(bezeichnung(), s("Nach dem Abruf"));
        QVERIFY(schritte->abruf_info());
        QVERIFY(schritte->moeglich());
        // The failure must not leave a transaction open, which would swallow the writes that
        // follow.
        QVERIFY(!db->con.in_transaktion());
        QVERIFY(aufgerufen.isEmpty());
    }
};

// The macro supplies main() with the QApplication that QPushButton needs. The .moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSchrittbefehle)
#include "test_schrittbefehle.moc"
