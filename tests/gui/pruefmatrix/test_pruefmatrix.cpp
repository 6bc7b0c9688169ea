// The retailer check matrix on a small database: three retailers (one read in two profiles),
// its rows and cells, editing and saving the test records, reading them back, the refusal to
// open when the retailers cannot be read, and the CSV file for a spreadsheet.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "haendlerseite/haendlerseite.h"
#include "mainwindow/hauptfenster.h"
#include "pruefmatrix/pruefmatrix.h"
#include "shopzugang/shopzugang.h"
#include "theme/farben.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QApplication>
#include <QTimer>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using namespace pruefmatrix;

namespace {

// Drives the check matrix with init()'s small stock of articles, readings, templates and one
// login, and compares cells, stored JSON and exported bytes exactly. matrix() builds the component
// with its outside calls replaced: messages go into lists, the shop table comes from a real
// retailer page, and instead of running the dialog modally a function of the test acts on it and
// returns its result. Most tests therefore run straight through without an event loop; the one for
// the ribbon button uses the real main window. The clock is fixed, so times and file names can be
// foretold. What a test expects in the matrix depends on the data in init(), and a change there
// touches several tests.
QString s(const char* text) { return QString::fromUtf8(text); }

// A file that cannot be opened gives an empty array, which then fails the comparison with the
// expected content.
QByteArray dateiinhalt(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The members from the folder to the retailer page are built per test. Their order of declaration
// matters, since what is declared later is destroyed first.
class TestPruefmatrix : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Stands in for the system time from its construction until reset(), and can be moved forward
    // by a test.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> datenbank;
    // Holds what the matrix itself reports. The retailer page writes to seitenmeldungen, so a test
    // can tell which of the two has spoken.
    QStringList meldungen;

    db::Datenbank& db() { return *datenbank; }

    // Goes through the database's own method and not through SQL, so the article is made the same
    // way as in the program. An empty profile is allowed.
    qint64 artikel(const char* nummer, const char* url, const char* profil) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s(nummer);
        neu.url = s(url);
        neu.browserprofil = s(profil);
        return db().artikel_anlegen(neu);
    }
    // Enters a reading in both places: the article's last status and time, and a row in the
    // history. `zeit` is stored as given, which init() uses for a text that is no time at all.
    void gelesen(qint64 id, const char* status, const char* zeit, double preis) {
        db().con.ausfuehren(u"UPDATE artikel SET letzter_status = ?, letzte_pruefung = ? WHERE id = ?",
                            {db::Wert(s(status)), db::Wert(s(zeit)), db::Wert(id)});
        db().con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, ?)",
                            {db::Wert(id), db::Wert(s(zeit)), db::Wert(preis), db::Wert(s(status))});
        db().con.commit();
    }

    // The component as the window makes it; `arbeit` acts on the open dialog and gives its result.
    // The retailer page the matrix reads, as the window makes it.
    std::unique_ptr<QWidget> halter;
    // A child of `halter`, yet also owned here. It has to be destroyed before `halter`; the other
    // way round the parent would delete it first and this pointer a second time.
    std::unique_ptr<haendlerseite::Haendlerseite> seite;
    QStringList seitenmeldungen;

    // `arbeit` plays the user. `aufrufe` counts how often a dialog was to be run, and is kept as a
    // pointer, so the counter has to outlive the returned component.
    std::unique_ptr<Pruefmatrix> matrix(std::function<int(PruefmatrixDialog&)> arbeit, int* aufrufe = nullptr) {
        // Built on the first call and shared by later ones, so a second matrix in the same test
        // reads from the same page.
        if (!seite) {
            halter = std::make_unique<QWidget>();
            haendlerseite::Haendlerseite::Anbindung h;
            h.farben = []() -> const theme::Palette& { return theme::palette(false); };
            h.meldung = [this](const QString& text) { seitenmeldungen << text; };
            seite = std::make_unique<haendlerseite::Haendlerseite>(db(), h, halter.get());
        }
        Pruefmatrix::Anbindung a;
        a.meldung = [this](const QString& text) { meldungen << text; };
        a.shopliste_laden = [this] { return seite->shopliste_laden(); };
        a.shoptabelle = [this] { return seite->tabelle(); };
        // Takes the place of QDialog::exec(). The dialog is built and filled but enters no event
        // loop, and what `arbeit` returns counts as its result.
        a.modal_ausfuehren = [arbeit, aufrufe](QDialog& d) {
            if (aufrufe) ++*aufrufe;
            auto* dialog = qobject_cast<PruefmatrixDialog*>(&d);
            // Any other kind of dialog gives -1, which is neither Accepted nor Rejected.
            return dialog ? arbeit(*dialog) : -1;
        };
        return std::make_unique<Pruefmatrix>(db(), a);
    }

    // A cell without an item is reported as "<kein Item>". The status column always gives this, as
    // it holds a choice box in place of an item.
    static QString zelle(PruefmatrixDialog& d, int zeile, int spalte) {
        const QTableWidgetItem* item = d.tabelle()->item(zeile, spalte);
        return item ? item->text() : s("<kein Item>");
    }
    // Finds the button by its object name, not by its label. The name has to exist, since the
    // result is used unchecked.
    static void klicken(PruefmatrixDialog& d, const char* name) {
        d.findChild<QPushButton*>(s(name))->click();
    }
    // Chooses by the stored key, such as "bestanden", and not by the text on show. An unknown key
    // gives index -1 and leaves the box without a choice.
    static void waehlen(PruefmatrixDialog& d, int zeile, const QString& schluessel) {
        QComboBox* feld = d.status_feld(zeile);
        feld->setCurrentIndex(feld->findData(schluessel));
    }
    static void notiz(PruefmatrixDialog& d, int zeile, const QString& text) {
        d.tabelle()->item(zeile, SPALTE_NOTIZ)->setText(text);
    }
    // The raw stored text. "<fehlt>" stands for a setting that was never written, which differs
    // from an empty one.
    QString gespeichert() { return db().einstellung(EINSTELLUNG, s("<fehlt>")); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // The 42 seconds are there on purpose: saved times are cut to the minute, and 10:07 would
        // not show this if the clock stood on a full minute.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 7, 42)));
        datenbank = std::make_unique<db::Datenbank>();
        meldungen.clear();
        // The profile has to exist before article A2 is assigned to it below.
        QVERIFY(db().profil_anlegen(s("Filiale Nord")).first);

        // shop-a.de: two sources in two profiles, one read well; logged in in "Standard",
        // a priced reading confirms "Filiale Nord".
        const qint64 a1 = artikel("A1", "https://www.shop-a.de/p/1", "Standard");
        const qint64 a2 = artikel("A2", "https://shop-a.de/p/2", "Filiale Nord");
        // The failed reading is the later one. The matrix takes the time of the latest reading
        // whatever its result, 14.01. 08:05, but counts just one good source of two.
        gelesen(a1, "fehler", "2026-01-14T08:05:09", 0);
        gelesen(a2, "ok", "2026-01-13T17:45:00", 2.49);
        // A stored login counts for a profile whose folder holds browser state.
        QDir().mkpath(browser::speicherort(s("Standard")));
        // An empty file is enough, as its presence marks the folder as used. Without it the stored
        // login would not count and shop-a.de would have one confirmed profile, not two.
        QFile cookies(QDir(browser::speicherort(s("Standard"))).filePath(s("Cookies")));
        QVERIFY(cookies.open(QIODevice::WriteOnly));
        cookies.close();
        basis::Json zugang = basis::json_lesen(R"({"shop-a.de":{"browser":{"status":"angemeldet"}}})");
        db().einstellung_setzen(shopzugang::SHOPZUGANG_EINSTELLUNG, basis::json_qtext(zugang, basis::JsonStil::kompakt));
        // shop-b.de: a price template, never read.
        artikel("B1", "https://www.shop-b.de/x", "");
        // A single field is stored here, yet the matrix is expected to show "2 Felder". Its count
        // is therefore not simply the length of this array.
        db().vorlage_speichern(s("shop-b.de"), basis::json_lesen(R"([{"name":"Preis","selektor":".preis","ist_preis":true}])"));
        // shop-c.de: a search template, read well.
        const qint64 c1 = artikel("C1", "https://www.shop-c.de/y", "Standard");
        // The time cannot be read and is to be passed on as it stands, both into the cell and into
        // the CSV file.
        gelesen(c1, "ok", "kein Zeitpunkt", 1.99);
        db().suchvorlage_speichern(s("shop-c.de"), basis::json_lesen("{\"such_url\":\"https://www.shop-c.de/s?q={suche}\"}"));
    }
    // The page goes before its parent widget and before the database it was given by reference;
    // the database closes before its folder is removed.
    void cleanup() {
        seite.reset();
        halter.reset();
        seitenmeldungen.clear();
        datenbank.reset();
        uhr.reset();
        ordner.reset();
    }

    void zeilen_und_zellen() {
        // shop-b.de gets a status and a time that the program does not know. The window has to
        // open all the same, and "kaputt" is looked for again at the end to show that nothing was
        // written.
        db().einstellung_setzen(EINSTELLUNG, s(R"([{"shop":"shop-a.de","status":"bestanden","zeit":"2026-01-10T09:30","notiz":"ok <b>fett</b>"},)"
                                               R"({"shop":"shop-b.de","status":"kaputt","zeit":"gestern","notiz":""}])"));
        int aufrufe = 0;
        // Declared before the function that uses it is made, since that function takes `m` by
        // reference and asks it for offen() while the dialog is up.
        std::unique_ptr<Pruefmatrix> m;
        m = matrix([&](PruefmatrixDialog& d) {
            QTableWidget* t = d.tabelle();
            // QCOMPARE leaves the surrounding function with a plain return, which does not fit one
            // that returns int. The inner function takes that return, and the dialog still gets a
            // proper result.
            [&] {
                QCOMPARE(d.windowTitle(), s("Händler-Prüfmatrix"));
                QCOMPARE(t->rowCount(), 3);
                QCOMPARE(t->columnCount(), 10);
                QCOMPARE(d.kopf(), (QStringList{s("Händler"), s("Anmeldung"), s("Preisstelle"), s("Suche"), s("Quellen"),
                                                 s("Letzte Abfrage"), s("Zustand"), s("Praxistest"), s("Getestet am"),
                                                 s("Notiz")}));
                const QList<QStringList> erwartet{
                    {s("shop-a.de"), s("2 Profile bestätigt"), s("fehlt"), s("nicht eingerichtet"), s("2"),
                     s("14.01.2026  08:05"), s("1 von 2"), s("<kein Item>"), s("10.01.2026  09:30"), s("ok <b>fett</b>")},
                    {s("shop-b.de"), s("nicht bestätigt"), s("2 Felder"), s("nicht eingerichtet"), s("1"), s("—"), s("0 von 1"),
                     s("<kein Item>"), s("gestern"), s("")},
                    {s("shop-c.de"), s("1 Profil durch Preisabruf bestätigt"), s("fehlt"), s("eingerichtet"), s("1"),
                     s("kein Zeitpunkt"), s("1 von 1"), s("<kein Item>"), s(""), s("")},
                };
                for (int zeile = 0; zeile < 3; ++zeile)
                    for (int spalte = 0; spalte < 10; ++spalte)
                        QCOMPARE(zelle(d, zeile, spalte), erwartet[zeile][spalte]);
                // Only the note is edited in place; the status only through its choice.
                for (int spalte = 0; spalte < 10; ++spalte) {
                    // There is no item in this column, so asking for its flags would go through a
                    // null pointer.
                    if (spalte == SPALTE_STATUS) continue;
                    QCOMPARE(bool(t->item(0, spalte)->flags() & Qt::ItemIsEditable), spalte == SPALTE_NOTIZ);
                }
                // A stored status outside the four opens on "Nicht geprüft".
                QComboBox* a = d.status_feld(0);
                QComboBox* b = d.status_feld(1);
                QCOMPARE(a->count(), 4);
                QCOMPARE(a->currentText(), s("Bestanden"));
                // The property holds the key and not the label; it is what the look of the box
                // depends on.
                QCOMPARE(a->property("zustand").toString(), s("bestanden"));
                QCOMPARE(a->property("kompakt").toBool(), true);
                QCOMPARE(b->currentText(), s("Nicht geprüft"));
                // The unknown "kaputt" appears as "ungeprueft" here, while the stored text keeps
                // it until someone saves.
                QCOMPARE(b->property("zustand").toString(), s("ungeprueft"));
                // A change restyles the box at once.
                waehlen(d, 1, s("fehlgeschlagen"));
                QCOMPARE(b->property("zustand").toString(), s("fehlgeschlagen"));
                // Open is meant from within the modal call; after the call has returned the same
                // question has to give false.
                QVERIFY(m->offen());
            }();
            return int(QDialog::Rejected);
        }, &aufrufe);
        m->haendler_pruefmatrix();
        QCOMPARE(aufrufe, 1);
        QVERIFY(!m->offen());
        // Closing stored nothing and wrote no message.
        QVERIFY(gespeichert().contains(s("kaputt")));
        // A retailer's status was changed in the dialog, but a result of Rejected drops that
        // without a word.
        QVERIFY(meldungen.isEmpty());
    }

    void zweiter_aufruf_waehrend_offen() {
        int aufrufe = 0;
        std::unique_ptr<Pruefmatrix> m;
        m = matrix([&](PruefmatrixDialog&) {
            // A second call from inside the open dialog. It has to return at once; otherwise it
            // would run this function again and never end.
            m->haendler_pruefmatrix();
            return int(QDialog::Rejected);
        }, &aufrufe);
        m->haendler_pruefmatrix();
        QCOMPARE(aufrufe, 1);
        QVERIFY(!m->offen());
        // After it closed it opens again.
        m->haendler_pruefmatrix();
        QCOMPARE(aufrufe, 2);
    }

    void speichern_und_zuruecklesen() {
        // Three records with something to lose or keep: an additional key "extra", a retailer that
        // no article belongs to, and a time that cannot be read.
        db().einstellung_setzen(EINSTELLUNG, s(R"([{"shop":"shop-a.de","status":"bestanden","zeit":"2026-01-10T09:30","notiz":"alt","extra":1},)"
                                               R"({"shop":"weg.de","status":"bestanden","zeit":"2026-01-01T00:00","notiz":""},)"
                                               R"({"shop":"shop-c.de","status":"teilweise","zeit":"irgendwann","notiz":""}])"));
        auto m = matrix([&](PruefmatrixDialog& d) {
            notiz(d, 0, s("  nur die Notiz  "));       // time stays
            waehlen(d, 1, s("bestanden"));             // new time, to the minute
            waehlen(d, 2, s("ungeprueft"));            // time cleared
            klicken(d, "speichern");
            // The click on "speichern" closes the dialog, and its own result is passed on as a
            // modal run would return it.
            return d.result();
        });
        m->haendler_pruefmatrix();
        // The stored list is rebuilt from the rows of the table. So "extra" and weg.de disappear,
        // the order is that of the rows, and the note has lost its outer blanks. shop-b.de gets
        // 10:07 from the clock at 10:07:42; shop-a.de keeps its old time, as a changed note is no
        // new test.
        QCOMPARE(gespeichert(),
                 s(R"([{"shop":"shop-a.de","status":"bestanden","zeit":"2026-01-10T09:30","notiz":"nur die Notiz"},)"
                   R"({"shop":"shop-b.de","status":"bestanden","zeit":"2026-01-15T10:07","notiz":""},)"
                   R"({"shop":"shop-c.de","status":"ungeprueft","zeit":"","notiz":""}])"));
        QCOMPARE(meldungen, QStringList{s("Händler-Prüfstände gespeichert.")});

        // Read back: the next opening shows what was saved.
        auto zweite = matrix([&](PruefmatrixDialog& d) {
            [&] {
                QCOMPARE(d.status_feld(1)->currentText(), s("Bestanden"));
                QCOMPARE(zelle(d, 1, 8), s("15.01.2026  10:07"));
                QCOMPARE(zelle(d, 0, SPALTE_NOTIZ), s("nur die Notiz"));
            }();
            // Saving untouched keeps every time as it is.
            klicken(d, "speichern");
            return d.result();
        });
        // One hour in milliseconds. If saving renewed an unchanged time, it would now be 11:07 and
        // the comparison below would fail.
        uhr->vorspulen(3'600'000);
        const QString vorher = gespeichert();
        zweite->haendler_pruefmatrix();
        QCOMPARE(gespeichert(), vorher);
        // The keys of a QMap come sorted, so this list does not depend on the order in which the
        // records are stored.
        QCOMPARE(_haendler_praxistests(db()).keys(), (QStringList{s("shop-a.de"), s("shop-b.de"), s("shop-c.de")}));
    }

    void ohne_gespeichertes() {
        // Text that is no JSON counts as having no records. The window opens, and the next saving
        // replaces the text by a full list with one entry per retailer.
        db().einstellung_setzen(EINSTELLUNG, s("kein json"));
        auto m = matrix([&](PruefmatrixDialog& d) {
            klicken(d, "speichern");
            return d.result();
        });
        m->haendler_pruefmatrix();
        QCOMPARE(gespeichert(), s(R"([{"shop":"shop-a.de","status":"ungeprueft","zeit":"","notiz":""},)"
                                  R"({"shop":"shop-b.de","status":"ungeprueft","zeit":"","notiz":""},)"
                                  R"({"shop":"shop-c.de","status":"ungeprueft","zeit":"","notiz":""}])"));
    }

    void lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("schluessel");
        QTest::addColumn<QString>("status_a");
        QTest::newRow("leer") << s("") << QStringList{} << QString();
        QTest::newRow("kein JSON") << s("[{") << QStringList{} << QString();
        // A single object is not taken for a list with one entry; the outermost value has to be an
        // array.
        QTest::newRow("Objekt") << s(R"({"shop":"a.de"})") << QStringList{} << QString();
        // Of two records for the same retailer the later one in the list replaces the earlier one.
        QTest::newRow("doppelt: der spätere") << s(R"([{"shop":"a.de","status":"teilweise"},{"shop":"a.de","status":"bestanden"}])")
                                               << QStringList{s("a.de")} << s("bestanden");
        QTest::newRow("unbrauchbare Elemente")
            << s(R"([1,"a.de",{"shop":""},{"shop":null},{"shop":0},{"shop":[]},{"status":"x"},{"shop":"a.de","status":"teilweise"}])")
            << QStringList{s("a.de")} << s("teilweise");
    }
    // Reads without any dialog. Unusable elements, such as bare numbers or records without a
    // usable shop name, are skipped one by one and do not spoil those after them.
    void lesen() {
        QFETCH(QString, text);
        QFETCH(QStringList, schluessel);
        QFETCH(QString, status_a);
        db().einstellung_setzen(EINSTELLUNG, text);
        const QMap<QString, basis::Json> staende = _haendler_praxistests(db());
        QCOMPARE(staende.keys(), schluessel);
        // Rows without a usable record leave the expected status empty, as there is nothing to
        // look up.
        if (!status_a.isEmpty()) QCOMPARE(basis::json_feld_text(staende.value(s("a.de")), "status"), status_a);
    }

    void zeitregel_data() {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("zeit_vorher");
        QTest::addColumn<QString>("jetzt");
        QTest::addColumn<QString>("zeit");
        // The rule in short: a new status gets the present time, going back to "ungeprueft" clears
        // it, and an unchanged status keeps what was there.
        QTest::newRow("ungeprüft -> bestanden") << s("ungeprueft") << s("") << s("bestanden") << s("2026-01-15T10:07");
        QTest::newRow("bestanden -> ungeprüft") << s("bestanden") << s("2026-01-01T08:00") << s("ungeprueft") << s("");
        QTest::newRow("bestanden -> fehlgeschlagen") << s("bestanden") << s("2026-01-01T08:00") << s("fehlgeschlagen")
                                                     << s("2026-01-15T10:07");
        // Unchanged wins over unreadable: "gestern" is written back as it was and neither cleared
        // nor replaced.
        QTest::newRow("unverändert, unlesbare Zeit") << s("teilweise") << s("gestern") << s("teilweise") << s("gestern");
        // The comparison uses the status as stored. "kaputt" to "ungeprueft" is therefore a
        // change, and the time is cleared even though the box showed "Nicht geprüft" from the
        // start.
        QTest::newRow("unbekannter Status") << s("kaputt") << s("2026-01-01T08:00") << s("ungeprueft") << s("");
    }
    void zeitregel() {
        QFETCH(QString, vorher);
        QFETCH(QString, zeit_vorher);
        QFETCH(QString, jetzt);
        QFETCH(QString, zeit);
        // The new status comes before the old one in this list, and both are texts, so swapping
        // them would still compile. The clock says 10:07:59 and the result is 10:07: seconds are
        // cut off, not rounded up to 10:08. The blank, the tab and the line break around the note
        // go as well.
        const basis::Json saetze =
            datensaetze({{s("a.de"), jetzt, vorher, zeit_vorher, s(" \t Notiz\n")}}, QDateTime(QDate(2026, 1, 15), QTime(10, 7, 59)));
        QCOMPARE(basis::json_qtext(saetze, basis::JsonStil::kompakt),
                 s(R"([{"shop":"a.de","status":")") + jetzt + s(R"(","zeit":")") + zeit + s(R"(","notiz":"Notiz"}])"));
    }

    void laden_fehlgeschlagen() {
        const QString gespeichert_vorher = s(R"([{"shop":"shop-a.de","status":"bestanden","zeit":"2026-01-10T09:30","notiz":"x"}])");
        db().einstellung_setzen(EINSTELLUNG, gespeichert_vorher);
        // The retailer page cannot be filled any more.
        db().con.ausfuehren(u"ALTER TABLE artikel RENAME TO artikel_weg");
        db().con.commit();
        testbib::Antworten antworten;
        int aufrufe = 0;
        auto m = matrix([&](PruefmatrixDialog& d) {
            // Would save if the dialog were opened after all. An empty matrix saved over the good
            // records is the loss this test guards against.
            klicken(d, "speichern");
            return d.result();
        }, &aufrufe);
        m->haendler_pruefmatrix();
        QCOMPARE(aufrufe, 0);
        QVERIFY(!m->offen());
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].meldungsart, rueckfrage::Art::warnung);
        QVERIFY(antworten.gefragt()[0].text.startsWith(s("Die Prüfmatrix kann nicht geöffnet werden")));
        QCOMPARE(gespeichert(), gespeichert_vorher);
        QVERIFY(meldungen.isEmpty());
        // The page reports its own failure once, apart from the warning that the matrix shows.
        QCOMPARE(seitenmeldungen.size(), 1);
    }

    void csv_export() {
        testbib::Antworten antworten;
        const QString pfad = QDir(ordner->pfad()).filePath(s("matrix.csv"));
        // Laid down beforehand: it is the answer the file dialog will give when the export asks
        // for a path.
        antworten.datei(pfad);
        db().einstellung_setzen(EINSTELLUNG, s(R"([{"shop":"shop-a.de","status":"bestanden","zeit":"2026-01-10T09:30","notiz":""}])"));
        const QString vorher = gespeichert();
        auto m = matrix([&](PruefmatrixDialog& d) {
            // The notes cover the two dangers of the format: a leading = or + that a spreadsheet
            // would take for a formula, and a separator or quotation marks inside a cell.
            notiz(d, 0, s("=SUMME(A1)"));
            notiz(d, 1, s("+49 171 5551234"));
            notiz(d, 2, s(" a;b \"c\" "));
            waehlen(d, 2, s("teilweise"));  // unsaved: the label shows, the time stays as opened
            klicken(d, "exportieren");
            // The dialog stays open after the export.
            [&] { QVERIFY(d.isVisible() || d.result() == 0); }();
            return int(QDialog::Rejected);
        });
        m->haendler_pruefmatrix();
        // The export writes what the window shows, changes included, but saves none of it to the
        // database.
        QCOMPARE(gespeichert(), vorher);

        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt()[0].art, s("datei_speichern"));
        QCOMPARE(antworten.gefragt()[0].titel, s("Händler-Prüfmatrix exportieren"));
        // The suggested name carries the date of the fixed clock and lies in the home folder; the
        // test's answer then leads elsewhere.
        QCOMPARE(antworten.gefragt()[0].text,
                 QDir::home().filePath(s("kelvaro_haendler_pruefmatrix_2026-01-15.csv")));
        QCOMPARE(antworten.gefragt()[1].meldungsart, rueckfrage::Art::information);
        QCOMPARE(antworten.gefragt()[1].titel, s("Export abgeschlossen"));
        QCOMPARE(antworten.gefragt()[1].text, s("Die Prüfmatrix wurde gespeichert unter:\n\n") + pfad);

        // Compared byte by byte. The byte order mark tells a spreadsheet that the text is UTF-8,
        // and lines end in CR LF. Formula-like notes get an apostrophe in front. The note of
        // shop-c.de is put in quotation marks with the inner ones doubled, and keeps its outer
        // blanks, which saving would trim. Its status is the unsaved "Teilweise", its time still
        // the empty one from opening.
        const QByteArray erwartet =
            QByteArray("\xEF\xBB\xBF") +
            s("Händler;Anmeldung;Preisstelle;Suche;Quellen;Letzte Abfrage;Zustand;Praxistest;Getestet am;Notiz\r\n"
              "shop-a.de;2 Profile bestätigt;fehlt;nicht eingerichtet;2;14.01.2026  08:05;1 von 2;Bestanden;10.01.2026  09:30;'=SUMME(A1)\r\n"
              "shop-b.de;nicht bestätigt;2 Felder;nicht eingerichtet;1;—;0 von 1;Nicht geprüft;;'+49 171 5551234\r\n"
              "shop-c.de;1 Profil durch Preisabruf bestätigt;fehlt;eingerichtet;1;kein Zeitpunkt;1 von 1;Teilweise;;\" a;b \"\"c\"\" \"\r\n")
                .toUtf8();
        QCOMPARE(dateiinhalt(pfad), erwartet);
    }

    void export_abgebrochen() {
        testbib::Antworten antworten;
        // An empty path is what a cancelled file dialog returns. The one question is then the file
        // dialog itself; neither a success nor an error message follows.
        antworten.datei(QString());
        auto m = matrix([&](PruefmatrixDialog& d) {
            klicken(d, "exportieren");
            return int(QDialog::Rejected);
        });
        m->haendler_pruefmatrix();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(QDir(ordner->pfad()).entryList(QStringList{s("*.csv")}, QDir::Files), QStringList{});
    }

    // The ribbon's button opens the matrix over the window's database, at most one at a time.
    void knopf_im_band() {
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        QPushButton* knopf = fenster._bandknopf(s("btn_pruefmatrix"));
        QVERIFY(knopf);
        // A click on a disabled button does nothing, so it is enabled whatever state the window
        // has given it.
        knopf->setEnabled(true);
        int zeilen = -1;
        int offen = 0;
        // Queued before the click below, because that click does not return until the dialog is
        // closed. The dialog's own event loop then runs this function.
        QTimer::singleShot(0, &fenster, [&] {
            auto* dialog = qobject_cast<PruefmatrixDialog*>(QApplication::activeModalWidget());
            // If no matrix came up, `zeilen` stays -1 and the comparison after the click fails.
            if (!dialog) return;
            zeilen = dialog->tabelle()->rowCount();
            // click() calls the button directly. A mouse click would be held back by the modal
            // dialog and could not test the guard.
            knopf->click();  // a second opening while this one is open does nothing
            offen = int(fenster.findChildren<PruefmatrixDialog*>().size());
            // Ends the dialog's event loop; without it the outer click would wait forever.
            dialog->reject();
        });
        knopf->click();
        QCOMPARE(zeilen, 3);
        QCOMPARE(offen, 1);
        // The dialog has to be destroyed after closing and not just hidden, or each opening would
        // leave another one in the window.
        QVERIFY(fenster.findChildren<PruefmatrixDialog*>().isEmpty());
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    void export_nicht_schreibbar_data() {
        QTest::addColumn<QString>("ziel");
        // Two ways for writing to fail: the folder of the target does not exist, or the target's
        // name belongs to a folder.
        QTest::newRow("Ordner fehlt") << s("fehlt/matrix.csv");
        QTest::newRow("Ziel ist ein Ordner") << s("ordner");
    }
    void export_nicht_schreibbar() {
        QFETCH(QString, ziel);
        const QDir basis(QDir(ordner->pfad()).filePath(s("ausgabe")));
        // Makes "ausgabe" and the folder "ordner" in it with one call. "fehlt" is left out on
        // purpose.
        QVERIFY(basis.mkpath(s("ordner")));
        testbib::Antworten antworten;
        antworten.datei(basis.filePath(ziel));
        auto m = matrix([&](PruefmatrixDialog& d) {
            klicken(d, "exportieren");
            return int(QDialog::Rejected);
        });
        m->haendler_pruefmatrix();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt()[1].meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(antworten.gefragt()[1].titel, s("Export fehlgeschlagen"));
        QVERIFY(!antworten.gefragt()[1].text.isEmpty());
        // Nothing half-written is left behind.
        QCOMPARE(basis.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{s("ordner")});
        // The second target is this folder, so a temporary file could also have been left inside
        // it.
        QCOMPARE(QDir(basis.filePath(s("ordner"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }
};

// Supplies main() with a QApplication, which the widgets and the modal run of the ribbon test
// need.
QTEST_MAIN(TestPruefmatrix)
#include "test_pruefmatrix.moc"
