// Deleting all data from the settings dialog: the three gates (each way out deletes nothing),
// the refusal during a run, the missing backup command, and a full deletion of a small data
// folder with own tiers, a reset point, web logins, profile folders and images, checked on a
// database opened anew on the same file.
#include "anmeldedaten/anmeldedaten.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "einstellungen/alles_loeschen.h"
#include "plattform/geheimnisse_attrappe.h"
#include "rueckgaengig/schrittverlauf.h"
#include "sprache/sprache.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Test texts hold umlauts, bullets and a warning sign, so the bytes are decoded explicitly as
// UTF-8; decoded as Latin-1, one umlaut would become two characters and comparisons with box
// titles would fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// The table name is joined into the statement because SQL takes no placeholder for it. A result
// that is no integer gives -1, so a failed count cannot pass for an empty table, which gives 0.
qint64 anzahl(db::Datenbank& d, const QString& tabelle) {
    return db::als_ganz(d.con.wert(s("SELECT COUNT(*) FROM ") + tabelle)).value_or(-1);
}

// QFile::open creates no directories, so the parent path is made first. The helper has to return
// void, since QVERIFY leaves a function with a plain return.
void schreiben(const QString& pfad) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// A small data folder: two sources of one own article with tiers and own price history, a
// template, a market profile with its folder, a reset point and an image.
void fuellen(db::Datenbank& d) {
    // Both rows carry the same eigene_nummer, so they are two sources but one article: the warning
    // says "1 Artikel mit 2 Händlerquellen", while counting the table gives 2.
    d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A1', 'https://a.test/1'), ('A1', 'https://b.test/1')");
    d.con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('A1', 10, 1.5), ('A1', 50, 1.2)");
    // This price history row does not enter the report, which still says "0 Verlaufseinträge"; the
    // restart test checks separately that the table ends up empty.
    d.con.ausfuehren(u"INSERT INTO vk_verlauf (eigene_nummer, zeitpunkt, vk) VALUES ('A1', '2025-01-01T00:00:00', 2.0)");
    d.con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, daten) VALUES (1, 'k', 'z', x'00')");
    d.con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json) VALUES ('a.test', '[]')");
    // One shop_vorlage row against two variants keeps two counts apart: the warning names 1
    // "Händler-Vorlage", the report 2 "Vorlagen".
    d.con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('a.test', 'v1', '[]'), ('a.test', 'v2', '[]')");
    d.con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Filiale', 'browser_filiale')");
    d.con.commit();
    // One setting that outlives the deletion and one that does not: afterwards sprache is still
    // "en", while warte_ms is back at 2500 instead of 9999.
    d.einstellung_setzen(s("sprache"), s("en"));
    d.einstellung_setzen(s("warte_ms"), s("9999"));
    // Three files in three places: the standard browser folder, the folder of the profile
    // "Filiale" and the images. Each stands for a part of the data folder that the deletion has to
    // clear besides the database.
    schreiben(QDir(db::data_dir()).filePath("browser/Default/Cookies"));
    schreiben(QDir(db::data_dir()).filePath("browser_filiale/Cookies"));
    schreiben(QDir(db::data_dir()).filePath("bilder/abc.png"));
}

}  // namespace

// A test queues its answers in the order the boxes will come, calls alles_loeschen, then reads
// back which boxes came and what is left in database, folder and login store. alles_loeschen goes
// through the gates and closes the dialog; alles_loeschen_ausfuehren deletes without them and
// returns the Loeschbericht, from which loeschbericht_text makes the summary.
class TestAllesLoeschen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Holds the queued answers and records the boxes asked. It is rebuilt for each run, so
    // gefragt() starts empty and an unused answer does not reach the next test.
    std::unique_ptr<testbib::Antworten> antworten;
    // Points to the store without owning it; ownership went to geheimnisspeicher_setzen. A test
    // uses it to make the store unreachable.
    plattform::Geheimnisattrappe* tresor = nullptr;

    void tresor_neu() {
        auto neu = std::make_unique<plattform::Geheimnisattrappe>();
        // Taken before the move, because neu is null once the store has been handed over.
        tresor = neu.get();
        plattform::geheimnisspeicher_setzen(std::move(neu));
    }
    // Titles in the order the boxes appeared. Comparing the whole list shows at once a missing
    // box, an extra one and a wrong order.
    QStringList titel() const {
        QStringList t;
        for (const auto& g : antworten->gefragt()) t << g.titel;
        return t;
    }

private slots:
    // QtTest calls this before each test function and again for each data row, so a deletion in
    // one row starts from its own folder, answers and login store.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        antworten = std::make_unique<testbib::Antworten>();
        tresor_neu();
    }
    // QtTest runs this after a failed check as well. A failing QVERIFY leaves the test early, so
    // resets placed at the end of a test would be skipped.
    void cleanup() {
        antworten.reset();
        // Cleared before the store is exchanged on the next line, which would leave it pointing at
        // a destroyed object.
        tresor = nullptr;
        plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());
        // The folder mapping is set through a free function and so outlives the test that set it;
        // without this reset later tests would run with the folders of the restart test.
        browser::ordnerzuordnung_setzen({});
        // The databases are locals of the tests and already closed here, so the folder with their
        // files goes last.
        ordner.reset();
    }

    // Every way out before the deletion leaves the data as it was; only the confirmation word
    // says so.
    void tore_data() {
        // knoepfe holds the button numbers to press, one per box, with -1 for Escape. eingabe
        // without a value means the input box was cancelled, and gefragt lists the titles expected
        // to appear.
        QTest::addColumn<QList<int>>("knoepfe");
        QTest::addColumn<std::optional<QString>>("eingabe");
        QTest::addColumn<QStringList>("gefragt");
        // The longest path, ending in the notice "Abgebrochen". Rows that stop at the backup
        // question take its first two titles with mid(0, 2).
        const QStringList bis_wort{s("Alle Daten löschen"), s("Vorher sichern?"), s("Letzte Sicherheitsfrage"), s("Abgebrochen")};
        // In the warning button 0 goes on and 1 cancels. In the backup question 0 makes a backup,
        // 1 goes on without one and 2 cancels, so {0, 1} is the shortest way to the confirmation
        // word without a backup.
        QTest::newRow("Warnung abgebrochen") << QList<int>{1} << std::optional<QString>() << QStringList{s("Alle Daten löschen")};
        QTest::newRow("Warnung mit Escape") << QList<int>{-1} << std::optional<QString>() << QStringList{s("Alle Daten löschen")};
        QTest::newRow("Sicherung abgebrochen") << QList<int>{0, 2} << std::optional<QString>() << bis_wort.mid(0, 2);
        QTest::newRow("Sicherung mit Escape") << QList<int>{0, -1} << std::optional<QString>() << bis_wort.mid(0, 2);
        // The spelling without the umlaut is refused, whereas a later test gets through with "
        // löschen ": case and outer blanks are forgiven, other letters are not.
        QTest::newRow("Wort ohne Umlaut") << QList<int>{0, 1} << std::optional<QString>(s("LOESCHEN")) << bis_wort;
        QTest::newRow("Eingabe abgebrochen") << QList<int>{0, 1} << std::optional<QString>() << bis_wort;
    }
    void tore() {
        QFETCH(QList<int>, knoepfe);
        QFETCH(std::optional<QString>, eingabe);
        QFETCH(QStringList, gefragt);
        db::Datenbank d;
        fuellen(d);
        for (int k : knoepfe) antworten->knopf_nummer(k);
        // Queued in every row, also where the input box is never reached; there it simply stays
        // unused.
        antworten->text(eingabe);
        QDialog dialog;
        bool geladen = false;
        // The connection holds, in this order, the database, the question whether a run is going
        // on, the backup command, the step history and the callback after a deletion. The backup
        // would succeed, but no row chooses it.
        const bool geloescht = einstellungen::alles_loeschen(
            &dialog, {&d, [] { return false; }, [] { return true; }, nullptr, [&] { geladen = true; }});
        QVERIFY(!geloescht);
        QVERIFY(!geladen);
        QCOMPARE(titel(), gefragt);
        // Rejected is also the result a new QDialog starts with, so this shows that the dialog was
        // not accepted, not that it was closed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(anzahl(d, s("artikel")), 2);
        QCOMPARE(anzahl(d, s("eigene_staffel")), 2);
        QVERIFY(QFileInfo::exists(QDir(db::data_dir()).filePath("browser_filiale/Cookies")));
        if (gefragt.last() == s("Abgebrochen")) QCOMPARE(antworten->gefragt().last().text, s("Es wurde nichts gelöscht."));
        // Enter in the warning cancels: its default is the cancel button.
        QCOMPARE(antworten->gefragt().first().vorgabe_knopf, 1);
    }

    // The first callback reports a run in progress. The refusal comes before the gates: a single
    // information box, no question, and therefore no queued answer.
    void waehrend_eines_laufs_abgelehnt() {
        db::Datenbank d;
        fuellen(d);
        QDialog dialog;
        QVERIFY(!einstellungen::alles_loeschen(&dialog, {&d, [] { return true; }, [] { return true; }, nullptr, {}}));
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().meldungsart, rueckfrage::Art::information);
        QCOMPARE(anzahl(d, s("artikel")), 2);
    }

    // Choosing the backup while the backup command is missing deletes nothing.
    void sicherung_gewaehlt_aber_nicht_verfuegbar() {
        db::Datenbank d;
        fuellen(d);
        // The first 0 goes on past the warning, the second chooses the backup.
        antworten->knopf_nummer(0);
        antworten->knopf_nummer(0);
        QDialog dialog;
        // An empty run check does not block the deletion, so the flow still reaches the backup
        // question; the empty backup command then ends it there.
        QVERIFY(!einstellungen::alles_loeschen(&dialog, {&d, {}, {}, nullptr, {}}));
        QCOMPARE(antworten->nicht_gebaut().size(), 1);
        QCOMPARE(anzahl(d, s("artikel")), 2);
        QVERIFY(!titel().contains(s("Letzte Sicherheitsfrage")));
    }

    // The safety copy was cancelled (export or save dialog) or failed: nothing is deleted.
    void ohne_geschriebene_sicherung_nichts_geloescht() {
        db::Datenbank d;
        fuellen(d);
        antworten->knopf_nummer(0);
        antworten->knopf_nummer(0);
        int gesichert = 0;
        QDialog dialog;
        // The command returns false, which covers both a cancelled and a failed backup. The
        // counter proves that it was called exactly once and not skipped.
        QVERIFY(!einstellungen::alles_loeschen(&dialog, {&d, [] { return false; }, [&] {
                                                             ++gesichert;
                                                             return false;
                                                         }, nullptr, {}}));
        QCOMPARE(gesichert, 1);
        QCOMPARE(anzahl(d, s("artikel")), 2);
        QVERIFY(!titel().contains(s("Letzte Sicherheitsfrage")));
        // The user chose a way back and gets none: he is told that nothing went, and why.
        QCOMPARE(titel(), (QStringList{s("Alle Daten löschen"), s("Vorher sichern?"), s("Nichts gelöscht")}));
        QCOMPARE(antworten->gefragt().last().text,
                 s("Es wurde nichts gelöscht, weil die Sicherung nicht angelegt wurde (abgebrochen oder "
                   "fehlgeschlagen). Legen Sie die Sicherung erneut an, oder wählen Sie „Nein, ohne Sicherung“."));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // With an empty database there is nothing to back up, so that question is left out. One button
    // answer is enough, and the confirmation word follows directly on the warning.
    void ohne_artikel_kein_sicherungsangebot() {
        db::Datenbank d;
        antworten->knopf_nummer(0);
        antworten->text(s("  löschen "));
        QDialog dialog;
        // Run check, backup, step history and callback are all left empty here, and the deletion
        // still goes through.
        QVERIFY(einstellungen::alles_loeschen(&dialog, {&d, {}, {}, nullptr, {}}));
        QCOMPARE(titel(), (QStringList{s("Alle Daten löschen"), s("Letzte Sicherheitsfrage"), s("Alles gelöscht")}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void alles_geloescht_auch_nach_neustart() {
        // Read before the inner block, because the file is opened again by this path after d is
        // gone.
        const QString datei = db::Datenbank::_datenbankpfad();
        browser::ordnerzuordnung_setzen({{s("Standard"), s("browser")}, {s("Filiale"), s("browser_filiale")}});
        // Two logins under two profiles and two shops; the report has to count both, and the list
        // has to be empty afterwards.
        anmeldedaten::speichern(s("filiale"), s("shop-a.test"), s("ich"), s("geheim"));
        anmeldedaten::speichern(s("standard"), s("shop-b.test"), s("du"), s("auch"));
        {
            // The block closes the database and the step history before the file is opened again,
            // so the checks below read what was really stored.
            db::Datenbank d;
            fuellen(d);
            rueckgaengig::Schrittverlauf schritte(d);
            schritte.merken(s("Bearbeiten"), QList<qint64>{1});
            // Without this check the later !moeglich() would prove nothing, since a history
            // without steps gives the same answer.
            QVERIFY(schritte.moeglich());

            antworten->knopf_nummer(0);
            antworten->knopf_nummer(0);
            antworten->text(s("LÖSCHEN"));
            int gesichert = 0;
            int geladen = 0;
            QDialog dialog;
            // ++gesichert > 0 counts the call and returns true at once, so the backup passes as
            // written and the confirmation word comes next.
            QVERIFY(einstellungen::alles_loeschen(
                &dialog, {&d, [] { return false; }, [&] { return ++gesichert > 0; }, &schritte, [&] { ++geladen; }}));
            QCOMPARE(gesichert, 1);
            QCOMPARE(geladen, 1);
            QVERIFY(!schritte.moeglich());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));

            const auto& gefragt = antworten->gefragt();
            QVERIFY(gefragt.first().informativ.contains(s("   •  1 Artikel mit 2 Händlerquellen samt Feldeinrichtung")));
            // The line break belongs to the expected text: it rules out the plural
            // "Händler-Vorlagen", which a search for the bare singular would accept as well.
            QVERIFY(gefragt.first().informativ.contains(s("   •  1 Händler-Vorlage\n")));
            const QString bericht = gefragt.last().text;
            QCOMPARE(gefragt.last().titel, s("Alles gelöscht"));
            QVERIFY2(bericht.startsWith(s("Gelöscht:\n   •  2 Händlerquellen\n   •  2 Vorlagen\n   •  0 Verlaufseinträge\n"
                                          "   •  0 Preisnachweise\n   •  1 Markt\n   •  2 sicher gespeicherte Web-Zugänge")),
                     qPrintable(bericht));
            QVERIFY(bericht.endsWith(s("\n\nBitte das Programm jetzt neu starten.")));
            // The sign opens the paragraph on logins that could not be removed, so its absence
            // means that no such problem was reported.
            QVERIFY(!bericht.contains(s("⚠")));
        }
        QVERIFY(anmeldedaten::auflisten().empty());
        // The added profile loses its whole folder; for the standard profile the next check asks
        // only about the file inside.
        QVERIFY(!QFileInfo::exists(QDir(db::data_dir()).filePath("browser_filiale")));
        QVERIFY(!QFileInfo::exists(QDir(db::data_dir()).filePath("browser/Default/Cookies")));
        QVERIFY(!QFileInfo::exists(QDir(db::data_dir()).filePath("bilder/abc.png")));

        // Opened anew on the same file: nothing came back, the reset point included.
        db::Datenbank neu(datei);
        // A missing table would fail too, because anzahl then does not return 0.
        for (const char* t : {"artikel", "eigene_staffel", "vk_verlauf", "abruf_ruecksetzung", "shop_vorlage", "vorlage_variante"})
            QCOMPARE(anzahl(neu, s(t)), 0);
        QCOMPARE(neu.einstellung(s("sprache")), s("en"));
        QCOMPARE(neu.einstellung(s("warte_ms")), s("2500"));
    }

    // Every count in the warning and the summary agrees with its word, in both languages.
    void zaehltexte_data() {
        // One n goes into all counts of a row: 0 and 2 ask for the plural, 1 for the singular, and
        // 1524 also for the German thousands point, "1.524".
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("warnung");
        QTest::addColumn<QString>("bericht");
        QTest::newRow("de 0") << s("de") << qint64(0)
                              << s("Gelöscht werden:\n   •  0 Artikel mit 0 Händlerquellen samt Feldeinrichtung\n   •  0 Händler-Vorlagen\n")
                              << s("Gelöscht:\n   •  0 Händlerquellen\n   •  0 Vorlagen\n   •  0 Verlaufseinträge\n   •  0 "
                                   "Preisnachweise\n   •  0 Märkte\n   •  0 sicher gespeicherte Web-Zugänge\n");
        QTest::newRow("de 1") << s("de") << qint64(1)
                              << s("Gelöscht werden:\n   •  1 Artikel mit 1 Händlerquelle samt Feldeinrichtung\n   •  1 Händler-Vorlage\n")
                              << s("Gelöscht:\n   •  1 Händlerquelle\n   •  1 Vorlage\n   •  1 Verlaufseintrag\n   •  1 "
                                   "Preisnachweis\n   •  1 Markt\n   •  1 sicher gespeicherter Web-Zugang\n");
        QTest::newRow("de 2") << s("de") << qint64(2)
                              << s("Gelöscht werden:\n   •  2 Artikel mit 2 Händlerquellen samt Feldeinrichtung\n   •  2 Händler-Vorlagen\n")
                              << s("Gelöscht:\n   •  2 Händlerquellen\n   •  2 Vorlagen\n   •  2 Verlaufseinträge\n   •  2 "
                                   "Preisnachweise\n   •  2 Märkte\n   •  2 sicher gespeicherte Web-Zugänge\n");
        QTest::newRow("en 0") << s("en") << qint64(0)
                              << s("To be deleted:\n   •  0 articles with 0 retailer sources and their field set-up\n   •  0 retailer templates\n")
                              << s("Deleted:\n   •  0 retailer sources\n   •  0 templates\n   •  0 history entries\n   •  0 price "
                                   "evidence entries\n   •  0 markets\n   •  0 securely stored web logins\n");
        QTest::newRow("en 1") << s("en") << qint64(1)
                              << s("To be deleted:\n   •  1 article with 1 retailer source and its field set-up\n   •  1 retailer template\n")
                              << s("Deleted:\n   •  1 retailer source\n   •  1 template\n   •  1 history entry\n   •  1 price "
                                   "evidence entry\n   •  1 market\n   •  1 securely stored web login\n");
        QTest::newRow("en 2") << s("en") << qint64(2)
                              << s("To be deleted:\n   •  2 articles with 2 retailer sources and their field set-up\n   •  2 retailer templates\n")
                              << s("Deleted:\n   •  2 retailer sources\n   •  2 templates\n   •  2 history entries\n   •  2 price "
                                   "evidence entries\n   •  2 markets\n   •  2 securely stored web logins\n");
        QTest::newRow("de 1524") << s("de") << qint64(1524)
                                 << s("Gelöscht werden:\n   •  1.524 Artikel mit 1.524 Händlerquellen samt Feldeinrichtung\n   •  1.524 Händler-Vorlagen\n")
                                 << s("Gelöscht:\n   •  1.524 Händlerquellen\n   •  1.524 Vorlagen\n   •  1.524 Verlaufseinträge\n"
                                      "   •  1.524 Preisnachweise\n   •  1.524 Märkte\n   •  1.524 sicher gespeicherte Web-Zugänge\n");
    }
    void zaehltexte() {
        QFETCH(QString, sprache);
        QFETCH(qint64, n);
        QFETCH(QString, warnung);
        QFETCH(QString, bericht);
        sprache::waehlen(sprache);
        einstellungen::Loeschbericht b;
        // The keys are those the report text reads: "artikel" fills the line of retailer sources,
        // "browserprofil" the line of markets.
        for (const char* schluessel : {"artikel", "vorlage_variante", "verlauf", "preisbeleg", "browserprofil"})
            b.datenbank.insert(s(schluessel), n);
        b.web_zugaenge = int(n);
        const QString w = einstellungen::loeschwarnung_text(n, n, n);
        const QString t = einstellungen::loeschbericht_text(b);
        // Back to German before the checks, because a failing QVERIFY2 leaves the function and the
        // tests after it would run in English.
        sprache::waehlen(s("de"));
        // Only the beginning is compared, as the text goes on after the counts; the message prints
        // the whole text on failure.
        QVERIFY2(w.startsWith(warnung), qPrintable(w));
        QVERIFY2(t.startsWith(bericht), qPrintable(t));
    }

    // Each count stands in its own line: distinct numbers, so that no two can trade places.
    void jede_zahl_an_ihrer_stelle() {
        einstellungen::Loeschbericht b;
        const std::pair<const char*, qint64> zahlen[] = {
            {"artikel", 2}, {"vorlage_variante", 3}, {"verlauf", 5}, {"preisbeleg", 7}, {"browserprofil", 11}};
        for (const auto& [schluessel, n] : zahlen) b.datenbank.insert(s(schluessel), n);
        b.web_zugaenge = 13;
        QVERIFY(einstellungen::loeschbericht_text(b).startsWith(
            s("Gelöscht:\n   •  2 Händlerquellen\n   •  3 Vorlagen\n   •  5 Verlaufseinträge\n   •  7 Preisnachweise\n"
              "   •  11 Märkte\n   •  13 sicher gespeicherte Web-Zugänge\n")));
        // The arguments are articles, sources and templates in this order: 2, 3 and 5 have to
        // appear in the same order.
        QVERIFY(einstellungen::loeschwarnung_text(2, 3, 5).startsWith(
            s("Gelöscht werden:\n   •  2 Artikel mit 3 Händlerquellen samt Feldeinrichtung\n   •  5 Händler-Vorlagen\n")));
        // From a real store: two sources of one article, two variants, one market.
        db::Datenbank d;
        fuellen(d);
        // Deletes without a single question and returns the counts. The comparison stops before
        // the line of web logins.
        const QString text = einstellungen::loeschbericht_text(einstellungen::alles_loeschen_ausfuehren({&d, {}, {}, nullptr, {}}));
        QVERIFY2(text.startsWith(s("Gelöscht:\n   •  2 Händlerquellen\n   •  2 Vorlagen\n   •  0 Verlaufseinträge\n"
                                   "   •  0 Preisnachweise\n   •  1 Markt\n")),
                 qPrintable(text));
    }

    // A store that cannot list counts nothing and adds the paragraph that names it.
    void tresor_nicht_erreichbar() {
        // Set on the store that is already installed, so listing the logins fails during the
        // deletion below.
        tresor->erreichbar = false;
        db::Datenbank d;
        const einstellungen::Loeschbericht b = einstellungen::alles_loeschen_ausfuehren({&d, {}, {}, nullptr, {}});
        QCOMPARE(b.web_zugaenge, 0);
        // The failure is kept as an entry in the report instead of stopping the deletion; the text
        // turns it into the paragraph with the warning sign.
        QCOMPARE(b.web_zugang_fehler.size(), 1);
        const QString text = einstellungen::loeschbericht_text(b);
        QVERIFY(text.contains(s("   •  0 sicher gespeicherte Web-Zugänge")));
        QVERIFY(text.contains(s("⚠ Mindestens ein Web-Zugang konnte nicht aus dem ") + anmeldedaten::speichername()));
    }
};

// The test class stands in this .cpp file, so its moc output has to be included below the class,
// or the Q_OBJECT parts would not link.
QTEST_MAIN(TestAllesLoeschen)
#include "test_alles_loeschen.moc"
