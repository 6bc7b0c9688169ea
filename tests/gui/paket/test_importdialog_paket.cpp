// The package import window: header line and option boxes from the package, the preview
// judged by the import's own rule (number, retailer and profile) and rebuilt on the overwrite
// box and the profile choice, the OK button, and the import with its result, its progress
// and its failure.
#include "paket/importdialog.h"

#include "basis/abbruch.h"
#include "basis/fehler.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "paket/paket.h"
#include "sprache/sprache.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QProgressDialog>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>

using basis::Json;
using paket::PaketImportDialog;

namespace {

// Decodes a literal as UTF-8, so umlauts, dashes and middle dots in expected texts compare equal
// to what the window shows.
QString s(const char* t) { return QString::fromUtf8(t); }

// Joins the cells of row r with a bar, so one comparison covers a whole row. A cell without an
// item reads "<leer>", which keeps it apart from an item whose text is empty.
QString zeile(QTableWidget* tabelle, int r) {
    QStringList zellen;
    for (int c = 0; c < tabelle->columnCount(); ++c) {
        const QTableWidgetItem* item = tabelle->item(r, c);
        zellen << (item ? item->text() : s("<leer>"));
    }
    return zellen.join(u'|');
}

// Column 5 is the status column. The item is used unchecked, so the row must exist and be filled.
bool grau(QTableWidget* tabelle, int r) {
    return tabelle->item(r, 5)->foreground().color() == QColor(Qt::gray);
}

// Two stored sources: A-1 at shop-a in "Standard", B-1 at shop-b in "Markt Nord".
struct Bestand {
    // Declared before the database because members are built in this order: the data folder has to
    // stand when the database is made.
    std::unique_ptr<testbib::Datenordner> ordner = std::make_unique<testbib::Datenordner>();
    std::unique_ptr<db::Datenbank> db = std::make_unique<db::Datenbank>();

    Bestand() {
        // The profile comes first because B-1 below is stored in it. qFatal ends the run; a QtTest
        // check would only return from the constructor and let the test go on with an incomplete
        // stock.
        if (!db->profil_anlegen(s("Markt Nord")).first) qFatal("Profil nicht angelegt");
        db::Datenbank::NeuerArtikel a;
        a.eigene_nummer = s("A-1");
        a.bezeichnung = s("Schraube");
        a.url = s("https://www.shop-a.test/p/1");
        db->artikel_anlegen(a);
        db::Datenbank::NeuerArtikel b;
        b.eigene_nummer = s("B-1");
        b.bezeichnung = s("Mutter");
        b.url = s("https://www.shop-b.test/p/1");
        b.browserprofil = s("Markt Nord");
        db->artikel_anlegen(b);
    }
    ~Bestand() {
        // The database goes before the folder it was made in, the reverse of how the two were
        // built.
        db.reset();
        ordner.reset();
    }
    // Counts sources, not articles: a number held at two retailers gives 2, an unknown one 0.
    int quellen(const char* nummer) { return int(db->quellen_der_nummer(s(nummer)).size()); }
};

// A null pointer leaves the key out, while an empty or blank text is stored as it stands. The
// tests need both, since a missing number and a blank address are different inputs.
Json satz(const char* nummer, const char* url) {
    Json j = Json::object();
    if (nummer) j["eigene_nummer"] = nummer;
    if (url) j["url"] = url;
    return j;
}

// One article per rule of the preview: new, same source (number in other case and with
// blanks), number only at another retailer, same source in its own profile, same number and
// retailer in another profile, no address, no number, an address that is no web address.
Json artikel_gemischt() {
    // The one record with a description, an area and fields. Of its two fields only "Preis" has a
    // selector, which the preview counts as "1 von 2".
    Json n1 = satz("N-1", "https://www.shop-c.test/n1");
    n1["bezeichnung"] = "Neu";
    n1["bereich"] = "Werkzeug";
    n1["felder"] = Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}},
                                {{"name", "Grundpreis"}, {"selektor", ""}}});
    // The address is another page at shop-a than the stored one. It still counts as the same
    // source, because number and retailer decide and not the full address.
    Json a1 = satz(" a-1 ", "https://www.shop-a.test/anders");
    Json b1 = satz("B-1", "https://www.shop-b.test/p/1");
    b1["browserprofil"] = "Markt Nord";
    // The order is fixed: the expected status lists and the row numbers in the tests follow it.
    // There are eight records, so progress runs to 8 and a record appended by a test lands in row
    // 8.
    return Json::array({n1, a1, satz("A-1", "https://www.shop-c.test/a1"), b1,
                        satz("B-1", "https://www.shop-b.test/p/2"), satz("X-1", "  "),
                        satz(nullptr, "https://www.shop-c.test/ohne"), satz("J-1", "javascript:alert(1)")});
}

// Builds the smallest package the tests start from. Templates, settings and the "enthaelt" entry
// are left out, so the matching option boxes stay off until a test adds those keys.
Json paket_mit(Json artikel) {
    Json daten = Json::object();
    daten["art"] = "kelvaro-artikelpaket";
    daten["fassung"] = 1;
    daten["erstellt"] = "2025-03-14T09:41:07";
    daten["absender"] = "Anna";
    daten["artikel"] = std::move(artikel);
    return daten;
}

// A dialog together with what it works on. The dialog is declared last and so destroyed first,
// while the database, the recorded answers and the package are still there.
struct Fenster {
    Bestand bestand;
    testbib::Antworten antworten;
    paket::Paketinhalt inhalt;
    std::unique_ptr<PaketImportDialog> dialog;

    explicit Fenster(Json daten = paket_mit(artikel_gemischt())) {
        inhalt.daten = std::move(daten);
        // Nothing is written at this path; the tests see it again only as text in the header line.
        dialog = std::make_unique<PaketImportDialog>(*bestand.db, inhalt, s("/ablage/paket.kvpaket"));
    }
    // Returns the index of the entry, or -1 when there is none; the choice then stays as it was.
    // Callers that depend on the entry check for a result of at least 0.
    int profil_waehlen(const QString& text) {
        const int i = dialog->profilwahl->findText(text);
        if (i >= 0) dialog->profilwahl->setCurrentIndex(i);
        return i;
    }
};

// Stands in for the import where a test looks at the dialog around it: records what it was
// handed, reports progress per record and writes in one unit of work like the real one, then
// returns its report or fails after writing.
struct Scheineinspielen {
    // Counts the calls, so a test can tell a second try from the first.
    int aufrufe = 0;
    paket::Einspieloptionen optionen;
    paket::Bericht bericht;
    // Read at each call and not when the function is handed out, so a test can let the first try
    // fail and the next one succeed.
    bool scheitern = false;

    // The returned function keeps a pointer to this object, so the object must be alive whenever
    // the dialog's button is clicked. Changes to its fields after the handover still take effect.
    paket::Einspielen funktion() {
        return [this](db::Datenbank& db, const paket::Paketinhalt& inhalt, const paket::Einspieloptionen& o,
                      const std::function<void(size_t, size_t)>& fortschritt) {
            ++aufrufe;
            optionen = o;
            // Opened before the first write. If the function is left by the exception below,
            // abschliessen is never reached and the profile and the article written here are taken
            // back.
            db::Arbeitseinheit einheit(db.con);
            // A profile the stock does not have. The failure test looks for this name to see that
            // nothing stayed behind.
            db.profil_anlegen(s("Markt Süd"));
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("N-1");
            neu.url = s("https://www.shop-c.test/n1");
            db.artikel_anlegen(neu);
            const size_t gesamt = inhalt.daten.at("artikel").size();
            // The index starts at 0 but progress counts finished records, hence i + 1: with eight
            // records the calls run from 1 of 8 to 8 of 8.
            inhalt.artikel_durchgehen([&](size_t i, const Json&) {
                // The callback may be empty, and calling an empty std::function would throw.
                if (fortschritt) fortschritt(i + 1, gesamt);
            });
            // Thrown after the writes and the progress but before the unit of work is closed, so
            // that there is something to undo.
            if (scheitern) throw basis::Eingabefehler(s("Ein Artikel des Pakets ist gesperrt."));
            einheit.abschliessen();
            // The report is what the test set beforehand and does not follow from the writes
            // above: a test may report 3 new and 2 updated although one article was created.
            return bericht;
        };
    }
};

// Whether the real import is in this build (a stand-in throws before doing anything).
bool import_gebaut(db::Datenbank& db) {
    // The trial run gets a package with an empty article list, so a real import has no record to
    // write and the stock the test built stays as it is. An exception of another kind passes
    // through and fails the test.
    try {
        paket::Paketinhalt leer;
        leer.daten = Json::object({{"artikel", Json::array()}});
        paket::paket_einspielen(db, leer);
        return true;
    } catch (const basis::Laufzeitfehler&) {
        return false;
    }
}

}  // namespace

// Each slot builds the objects it needs and the class holds no state between them. Two things
// reach beyond a slot, the interface language and the error reporter; the slots that change them
// put them back. A slot ending in _data fills the table for the slot of the same name, which then
// runs once per row.
class TestImportdialogPaket : public QObject {
    Q_OBJECT

private slots:
    void kopfzeile_data() {
        QTest::addColumn<QString>("erstellt");  // "-" leaves the key out
        QTest::addColumn<QString>("absender");
        // A positive value is the number of templates and 0 means none. A negative value also
        // means none, and in addition gives the second record the number of the first.
        QTest::addColumn<int>("vorlagen");
        QTest::addColumn<QString>("erwartet");
        // The seconds are dropped, so 09:41:07 reads 09:41. A single template takes the singular
        // form.
        QTest::newRow("vollständig") << s("2025-03-14T09:41:07") << s("Anna") << 1
                                     << s("Datei: /ablage/paket.kvpaket\nErstellt: 14.03.2025 um 09:41   ·   Von: Anna"
                                          "   ·   2 Artikel   ·   1 Händler-Vorlage");
        // Without the key the time reads "unbekannt", and an empty sender reads "ohne Angabe".
        // Zero takes the plural form.
        QTest::newRow("ohne Zeit und Absender") << s("-") << s("") << 0
                                                << s("Datei: /ablage/paket.kvpaket\nErstellt: unbekannt   ·   "
                                                     "Von: ohne Angabe   ·   2 Artikel   ·   0 Händler-Vorlagen");
        // A time that does not read is shown as it stands, cut to a date and minute's length.
        QTest::newRow("keine Zeit") << s("gestern gegen 17 Uhr, glaube ich") << s("Anna") << 1
                                    << s("Datei: /ablage/paket.kvpaket\nErstellt: gestern gegen 17   ·   Von: Anna"
                                         "   ·   2 Artikel   ·   1 Händler-Vorlage");
        // Records are sources: an article with two counts once, the sources beside it.
        QTest::newRow("zwei Quellen eines Artikels") << s("2025-03-14") << s("Anna") << -1
                                                     << s("Datei: /ablage/paket.kvpaket\nErstellt: 14.03.2025   ·   "
                                                          "Von: Anna   ·   1 Artikel   ·   2 Händlerquellen   ·   0 Händler-Vorlagen");
        // Package content is shown as it stands, never read as markup.
        QTest::newRow("Auszeichnung bleibt Text") << s("2025-03-14") << s("<b>Bob</b>") << 2
                                                  << s("Datei: /ablage/paket.kvpaket\nErstellt: 14.03.2025   ·   "
                                                       "Von: <b>Bob</b>   ·   2 Artikel   ·   2 Händler-Vorlagen");
    }
    void kopfzeile() {
        QFETCH(QString, erstellt);
        QFETCH(QString, absender);
        QFETCH(int, vorlagen);
        QFETCH(QString, erwartet);
        // With a negative count the second number is " a", which equals "A" once blanks and case
        // are ignored. The header then has to count 1 article and 2 sources instead of 2 articles.
        Json daten = paket_mit(Json::array({satz("A", "https://x.test/a"), satz(vorlagen < 0 ? " a" : "B", "https://x.test/b")}));
        // paket_mit has already set a time, so testing a package without one means erasing the
        // key.
        if (erstellt == u"-")
            daten.erase("erstellt");
        else
            daten["erstellt"] = erstellt.toStdString();
        daten["absender"] = absender.toStdString();
        // Every template gets a shop key of its own, shop0.test, shop1.test and so on, because
        // equal keys would overwrite each other and lower the count. An empty array as value still
        // counts as a template.
        if (vorlagen > 0) {
            daten["shop_vorlagen"] = Json::object();
            for (int i = 0; i < vorlagen; ++i) daten["shop_vorlagen"]["shop" + std::to_string(i) + ".test"] = Json::array();
        }
        Fenster f(daten);
        // For the text that is no time, "gestern gegen 17" has 16 characters, as many as
        // "2025-03-14T09:41".
        QCOMPARE(f.dialog->kopfzeile->text(), erwartet);
        // The text comparison cannot show this: QLabel returns the same text in either format, but
        // in its default format it would draw "<b>Bob</b>" as a bold name.
        QCOMPARE(f.dialog->kopfzeile->textFormat(), Qt::PlainText);
        QCOMPARE(f.dialog->windowTitle(), s("Artikelpaket einlesen"));
    }

    // Each box offers only what the package holds; a box without content is off, disabled,
    // hands false to the import and says why.
    void optionen_nach_inhalt_data() {
        QTest::addColumn<QString>("zusatz");  // JSON merged into the package
        QTest::addColumn<bool>("vorlagen");
        QTest::addColumn<bool>("preise");
        QTest::addColumn<bool>("einstellungen");  // enabled; never ticked at start
        QTest::newRow("leer") << s("{}") << false << false << false;
        // Keys that are present but empty count like missing keys.
        QTest::newRow("leere Werte") << s("{\"shop_vorlagen\":{},\"enthaelt\":{},\"einstellungen\":{}}") << false
                                     << false << false;
        QTest::newRow("Vorlagen") << s("{\"shop_vorlagen\":{\"shop-a.test\":[]}}") << true << false << false;
        // Variants alone are enough for the template box, without any "shop_vorlagen".
        QTest::newRow("nur Varianten") << s("{\"shop_varianten\":{\"shop-a.test\":[{\"name\":\"Standard\"}]}}") << true
                                       << false << false;
        // Prices and history share one box: history alone switches it on although "preise" is
        // false.
        QTest::newRow("nur Verlauf") << s("{\"enthaelt\":{\"preise\":false,\"verlauf\":true}}") << false << true << false;
        QTest::newRow("Preise") << s("{\"enthaelt\":{\"preise\":true}}") << false << true << false;
        QTest::newRow("Einstellungen") << s("{\"einstellungen\":{\"warte_ms\":\"500\"}}") << false << false << true;
    }
    void optionen_nach_inhalt() {
        QFETCH(QString, zusatz);
        QFETCH(bool, vorlagen);
        QFETCH(bool, preise);
        QFETCH(bool, einstellungen);
        Json daten = paket_mit(artikel_gemischt());
        // Adds the keys of the row to the basic package; "{}" leaves it unchanged.
        daten.update(basis::json_lesen(zusatz.toStdString()));
        Fenster f(daten);
        auto* d = f.dialog.get();
        // Overwriting starts unticked but can be ticked whatever the package holds, since it
        // depends on the stock and not on optional content.
        QVERIFY(!d->opt_aktualisieren->isChecked());
        QVERIFY(d->opt_aktualisieren->isEnabled());
        QCOMPARE(d->opt_vorlagen->isChecked(), vorlagen);
        QCOMPARE(d->opt_vorlagen->isEnabled(), vorlagen);
        // The template box carries no tip in either state. The price and settings boxes are the
        // ones that explain themselves when they are off.
        QVERIFY(d->opt_vorlagen->toolTip().isEmpty());
        QCOMPARE(d->opt_preise->isChecked(), preise);
        QCOMPARE(d->opt_preise->isEnabled(), preise);
        QCOMPARE(d->opt_preise->toolTip().isEmpty(), preise);
        // Settings are the exception among the optional contents: when the package has them the
        // box becomes usable but waits for the user to tick it.
        QVERIFY(!d->opt_einstellungen->isChecked());
        QCOMPARE(d->opt_einstellungen->isEnabled(), einstellungen);
        // Enabled, its tip says what stays as it is on this computer.
        QCOMPARE(d->opt_einstellungen->toolTip().contains(s("keine Einstellungen")), !einstellungen);
        // With settings in the package, a visible hint names what stays on this computer.
        QCOMPARE(d->einstellungen_hinweis->isVisibleTo(d), einstellungen);
        // The hint has to name all four groups. The part looked for is also the failure message,
        // so a failing run shows which one is absent.
        if (einstellungen)
            for (const char* teil : {"Mail-Zugang", "Zustimmungen", "Sicherungs- und Exportordner", "Fensterzustand"})
                QVERIFY2(d->einstellungen_hinweis->text().contains(s(teil)), teil);

        // Ticking a box the package has nothing for still hands false on.
        d->opt_preise->setChecked(true);
        // Disabling a box only blocks the user, and setChecked still ticks it. So optionen()
        // cannot rely on the tick alone and has to weigh it against what the package holds.
        d->opt_einstellungen->setChecked(true);
        const paket::Einspieloptionen o = d->optionen();
        QCOMPARE(o.preise_uebernehmen, preise);
        QCOMPARE(o.einstellungen_uebernehmen, einstellungen);
        QVERIFY(o.fehlende_profile_anlegen);
        // No target profile means that each record keeps the profile named in the package, the
        // first entry of the choice.
        QVERIFY(!o.profil_ziel);
    }

    // The preview says what the import will do: by number, retailer and profile.
    void vorschau_nach_regel_data() {
        QTest::addColumn<bool>("ueberschreiben");
        QTest::addColumn<QString>("profil");  // the entry of the profile choice
        QTest::addColumn<QStringList>("status");
        QTest::addColumn<QString>("summe");
        QTest::addColumn<bool>("ok");
        const QString neu = s("neu"), da = s("übersprungen – Nummer vorhanden"), ueber = s("wird überschrieben");
        const QString unvollst = s("übersprungen – unvollständig"), keine = s("übersprungen – keine Webadresse");
        // Begins with a blank because it is appended to the finished summary sentence.
        const QString abgelehnt = s(" 1 Händlerquelle ohne Webadresse wird übersprungen.");
        // Records 0, 2 and 4 are new: N-1 is unknown, A-1 is stored only at shop-a, and B-1
        // without a profile is not the B-1 stored in "Markt Nord". Records 1 and 3 are present.
        // The sum gives 3 new and 2 present; the two incomplete records are not mentioned in it.
        QTest::newRow("wie im Paket") << false << s("wie im Paket angegeben")
                                      << QStringList{neu, da, neu, da, neu, unvollst, unvollst, keine}
                                      << s("3 neue Händlerquellen, 2 bereits vorhanden. Vorhandene bleiben unverändert.") +
                                             abgelehnt
                                      << true;
        // The same records are judged present as in the row above; only their status and the
        // second sentence of the summary change.
        QTest::newRow("überschreiben") << true << s("wie im Paket angegeben")
                                       << QStringList{neu, ueber, neu, ueber, neu, unvollst, unvollst, keine}
                                       << s("3 neue Händlerquellen, 2 bereits vorhanden. Vorhandene werden überschrieben.") +
                                              abgelehnt
                                       << true;
        // B-1 is stored in "Markt Nord" only, so moved to "Standard" both B-1 records are new.
        // Only a-1 meets a stored source, which gives 4 new and 1 present. Each record is compared
        // with the stock, not with the records before it.
        QTest::newRow("alle auf Standard") << false << s("alle auf: Standard")
                                           << QStringList{neu, da, neu, neu, neu, unvollst, unvollst, keine}
                                           << s("4 neue Händlerquellen, 1 bereits vorhanden. Vorhandene bleiben "
                                                "unverändert.") + abgelehnt
                                           << true;
        // The reverse case: A-1 is stored in "Standard", so a-1 becomes new here, while both B-1
        // records meet the stored one. That gives 3 new and 2 present.
        QTest::newRow("alle auf Markt Nord") << true << s("alle auf: Markt Nord")
                                             << QStringList{neu, neu, neu, ueber, ueber, unvollst, unvollst, keine}
                                             << s("3 neue Händlerquellen, 2 bereits vorhanden. Vorhandene werden "
                                                  "überschrieben.") + abgelehnt
                                             << true;
    }
    void vorschau_nach_regel() {
        QFETCH(bool, ueberschreiben);
        QFETCH(QString, profil);
        QFETCH(QStringList, status);
        QFETCH(QString, summe);
        QFETCH(bool, ok);
        Fenster f;
        auto* d = f.dialog.get();
        // One entry for the package's own profiles plus one for each of the two profiles in the
        // stock.
        QCOMPARE(d->profilwahl->count(), 3);
        QCOMPARE(d->profilwahl->itemText(0), s("wie im Paket angegeben"));
        QCOMPARE(d->profilwahl->itemText(1), s("alle auf: Standard"));
        QCOMPARE(d->profilwahl->itemText(2), s("alle auf: Markt Nord"));
        // Both changes rebuild the preview: start from the other state of each.
        d->opt_aktualisieren->setChecked(!ueberschreiben);
        // If the first entry is wanted the test starts from the third, otherwise from the first.
        // The choice below is then a real change; selecting the current entry again would send no
        // signal and rebuild nothing.
        f.profil_waehlen(profil == d->profilwahl->itemText(0) ? d->profilwahl->itemText(2) : d->profilwahl->itemText(0));
        d->opt_aktualisieren->setChecked(ueberschreiben);
        QVERIFY(f.profil_waehlen(profil) >= 0);

        QCOMPARE(d->tabelle->rowCount(), status.size());
        for (int r = 0; r < status.size(); ++r) {
            QCOMPARE(d->tabelle->item(r, 5)->text(), status[r]);
            // Skipped rows are grey; new and overwritten ones must not be.
            QCOMPARE(grau(d->tabelle, r), status[r].startsWith(s("übersprungen")));
        }
        QCOMPARE(d->status->text(), summe);
        QCOMPARE(d->btn_ok->isEnabled(), ok);
        const paket::Einspieloptionen o = d->optionen();
        QCOMPARE(o.aktualisieren, ueberschreiben);
        // "alle auf: " is 10 characters long, so mid(10) leaves the bare profile name, "Standard"
        // for example. value_or turns a missing target into a readable mismatch instead of reading
        // an empty optional.
        if (profil == s("wie im Paket angegeben"))
            QVERIFY(!o.profil_ziel);
        else
            QCOMPARE(o.profil_ziel.value_or(s("<keins>")), profil.mid(10));
    }

    // Checks whole rows of the mixed package, picking those where a cell is shortened, replaced or
    // empty.
    void vorschau_zellen() {
        Fenster f;
        QTableWidget* t = f.dialog->tabelle;
        QCOMPARE(t->columnCount(), 6);
        QStringList titel;
        for (int c = 0; c < 6; ++c) titel << t->horizontalHeaderItem(c)->text();
        QCOMPARE(titel, (QStringList{s("Nummer"), s("Bezeichnung"), s("Bereich"), s("Händler"), s("Felder"), s("Status")}));
        QCOMPARE(zeile(t, 0), s("N-1|Neu|Werkzeug|shop-c.test|1 von 2|neu"));
        // The number is shown without its blanks but in its own case, although the comparison with
        // the stock ignores case. Missing texts appear as a dash.
        QCOMPARE(zeile(t, 1), s("a-1|—|—|shop-a.test|0 von 0|übersprungen – Nummer vorhanden"));
        // An address made of blanks counts as missing, so the record is incomplete and not one
        // without a web address.
        QCOMPARE(zeile(t, 5), s("X-1|—|—|—|0 von 0|übersprungen – unvollständig"));
        // A missing number leaves the cell empty instead of showing a dash, so the joined row
        // begins with the bar.
        QCOMPARE(zeile(t, 6), s("|—|—|shop-c.test|0 von 0|übersprungen – unvollständig"));
        // The address is there but is no web address, so no retailer can be read from it and the
        // cell shows a dash.
        QCOMPARE(zeile(t, 7), s("J-1|—|—|—|0 von 0|übersprungen – keine Webadresse"));
        // Either way of preventing edits is accepted: the item is not editable, or the table
        // starts no editing.
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable) || t->editTriggers() == QAbstractItemView::NoEditTriggers);
    }

    // OK needs something to do: an article to write or templates to take over.
    void ok_knopf_data() {
        QTest::addColumn<bool>("mit_vorlagen");
        QTest::newRow("ohne Vorlagen") << false;
        QTest::newRow("mit Vorlagen") << true;
    }
    void ok_knopf() {
        QFETCH(bool, mit_vorlagen);
        // Neither record can be written at first: A-1 is already stored at shop-a, and Y-1 has an
        // empty address.
        Json daten = paket_mit(Json::array({satz("A-1", "https://www.shop-a.test/x"), satz("Y-1", "")}));
        if (mit_vorlagen) daten["shop_vorlagen"] = {{"shop-a.test", Json::array()}};
        Fenster f(daten);
        auto* d = f.dialog.get();
        QCOMPARE(d->btn_ok->isEnabled(), mit_vorlagen);
        QCOMPARE(d->btn_ok->text(), s("Übernehmen"));
        QVERIFY(d->status->text().endsWith(s("Vorhandene bleiben unverändert.")));
        // Takes away the last thing to do in the row with templates. In the other row the box is
        // off already and the button stays disabled.
        d->opt_vorlagen->setChecked(false);
        QVERIFY(!d->btn_ok->isEnabled());
        // Now the stored A-1 would be written, which is enough for OK without any templates.
        d->opt_aktualisieren->setChecked(true);
        QVERIFY(d->btn_ok->isEnabled());
        QCOMPARE(d->tabelle->item(0, 5)->text(), s("wird überschrieben"));
        // Going back has to disable the button again, so it follows each change and not just the
        // first.
        d->opt_aktualisieren->setChecked(false);
        QVERIFY(!d->btn_ok->isEnabled());
    }

    // The import gets the options as the boxes and the profile choice stand; progress shows
    // while it runs with the window locked; created profiles are named; the result line
    // counts what happened.
    void uebernehmen_data() {
        QTest::addColumn<QString>("profil");
        QTest::addColumn<bool>("einstellungen");
        // The profiles the report claims were created; they decide whether a message is expected.
        QTest::addColumn<QStringList>("neue_profile");
        QTest::newRow("wie im Paket, neues Profil") << s("wie im Paket angegeben") << false << QStringList{s("Markt Süd")};
        QTest::newRow("alle auf Markt Nord, mit Einstellungen") << s("alle auf: Markt Nord") << true << QStringList{};
    }
    void uebernehmen() {
        QFETCH(QString, profil);
        QFETCH(bool, einstellungen);
        QFETCH(QStringList, neue_profile);
        // The package is given every optional content, so all boxes are enabled. A box without
        // content would hand on false whatever its tick says, and the checks below would prove
        // nothing.
        Json daten = paket_mit(artikel_gemischt());
        daten["shop_vorlagen"] = {{"shop-a.test", Json::array()}};
        daten["enthaelt"] = {{"preise", true}, {"verlauf", true}};
        daten["einstellungen"] = {{"warte_ms", "500"}};
        Fenster f(daten);
        auto* d = f.dialog.get();
        Scheineinspielen schein;
        schein.bericht.neu = 3;
        schein.bericht.aktualisiert = 2;
        schein.bericht.profile = neue_profile;
        // Has to be in place before the click, which otherwise runs the dialog's own import.
        d->einspielen = schein.funktion();
        d->opt_aktualisieren->setChecked(true);
        // This box is ticked at the start because the package has prices. Unticking it shows that
        // the import gets the present state and not the initial one.
        d->opt_preise->setChecked(false);
        d->opt_einstellungen->setChecked(einstellungen);
        QVERIFY(f.profil_waehlen(profil) >= 0);

        int gemeldet = 0;
        bool gesperrt = true;
        // The state is gathered in variables because a QtTest check inside the lambda would return
        // only from the lambda and not from the test.
        connect(d, &PaketImportDialog::fortschritt_gezeigt, this, [&](int, int gesamt) {
            ++gemeldet;
            // Once false, gesperrt stays false, so one wrong moment is enough to fail. The total
            // must be 8, the number of records in the mixed package.
            gesperrt = gesperrt && gesamt == 8 && !d->btn_ok->isEnabled() && !d->btn_abbrechen->isEnabled() &&
                       !d->opt_aktualisieren->isEnabled() && !d->opt_vorlagen->isEnabled() &&
                       !d->profilwahl->isEnabled() && d->fortschritt->isVisibleTo(d) &&
                       d->status->text().startsWith(s("Händlerquelle ")) &&
                       d->status->text().endsWith(s(" von 8 wird übernommen …"));
        });
        // The import has finished when click returns, so the checks follow without waiting.
        d->btn_ok->click();
        QCOMPARE(schein.aufrufe, 1);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // Guards the next check: without any progress signal gesperrt would still hold its
        // starting value true. How many signals arrive is left open, so the dialog need not show
        // every record.
        QVERIFY(gemeldet > 0);
        QVERIFY(gesperrt);
        // isVisibleTo asks whether the bar would be seen if the dialog were shown. The dialog is
        // never shown here, so isVisible would be false in any case.
        QVERIFY(!d->fortschritt->isVisibleTo(d));

        QVERIFY(schein.optionen.aktualisieren);
        QVERIFY(schein.optionen.vorlagen_uebernehmen);
        QVERIFY(!schein.optionen.preise_uebernehmen);
        QCOMPARE(schein.optionen.einstellungen_uebernehmen, einstellungen);
        QVERIFY(schein.optionen.fehlende_profile_anlegen);
        QCOMPARE(schein.optionen.profil_ziel.has_value(), profil != s("wie im Paket angegeben"));
        if (schein.optionen.profil_ziel) QCOMPARE(*schein.optionen.profil_ziel, s("Markt Nord"));

        // New and updated sources together, 3 + 2 from the prepared report.
        QCOMPARE(d->uebernommen, 5);
        QCOMPARE(d->ergebnis_text, s("3 neu angelegt, 2 aktualisiert."));
        QCOMPARE(f.bestand.quellen("N-1"), 1);
        // The length of the list serves as the number of messages, which fits rows with no name or
        // one name.
        QCOMPARE(f.antworten.gefragt().size(), neue_profile.size());
        if (!neue_profile.isEmpty()) {
            const auto& box = f.antworten.gefragt()[0];
            QCOMPARE(box.titel, s("Neue Profile angelegt"));
            QCOMPARE(box.meldungsart, rueckfrage::Art::information);
            QCOMPARE(box.text, s("Folgende Markt-Profile wurden angelegt und sind noch leer:\n\n  Markt Süd\n\nBitte über "
                                 "„Händler öffnen“ das jeweilige Profil auswählen, beim Händler anmelden und den Markt "
                                 "wählen. Erst danach liefern diese Artikel Werte."));
        }
    }

    // What the preview promises, the real import does: with the overwrite box unticked an
    // article whose number exists only at another retailer becomes a new source.
    void vorschau_und_import_stimmen_ueberein() {
        Fenster f;
        if (!import_gebaut(*f.bestand.db)) QSKIP("the import itself is not part of this build yet");
        auto* d = f.dialog.get();
        // Taken before the click, so it is the promise that the result is compared with.
        QStringList status;
        for (int r = 0; r < d->tabelle->rowCount(); ++r) status << d->tabelle->item(r, 5)->text();
        // count compares whole texts, so only rows that read exactly "neu" are included: 3 of the
        // 8.
        const int neu = int(status.count(s("neu")));
        d->btn_ok->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->uebernommen, neu);
        QVERIFY2(d->ergebnis_text.startsWith(QString::number(neu) + s(" neu angelegt, 0 aktualisiert")),
                 qPrintable(d->ergebnis_text));
        QCOMPARE(f.bestand.quellen("A-1"), 2);  // "A-1" at shop-c: listed as present, created as new
        // The record whose address is no web address must not reach the stock.
        QCOMPARE(f.bestand.quellen("J-1"), 0);
    }

    void ergebnis_zeile_data() {
        QTest::addColumn<QList<int>>("zahlen");  // neu, aktualisiert, vorlagen, preise, verlauf, einstellungen
        QTest::addColumn<QString>("erwartet");
        // The counts of new and updated sources are shown even at zero; the other parts appear
        // only above zero.
        QTest::newRow("nur die beiden festen") << QList<int>{0, 0, 0, 0, 0, 0} << s("0 neu angelegt, 0 aktualisiert.");
        QTest::newRow("alle") << QList<int>{2, 1, 3, 4, 5, 6}
                              << s("2 neu angelegt, 1 aktualisiert, 3 Händler-Vorlagen übernommen, 4 Artikel mit "
                                   "Preisen, 5 Verlaufspunkte übernommen, 6 Einstellungen.");
        // What the import passed over for safety is named, not dropped silently.
        QTest::newRow("ausgelassen") << QList<int>{1, 0, 0, 0, 0, 2, 1, 3}
                                     << s("1 neu angelegt, 0 aktualisiert, 2 Einstellungen, 1 ohne Webadresse "
                                          "übersprungen, 3 Einstellungen dieses Computers beibehalten.");
    }
    void ergebnis_zeile() {
        QFETCH(QList<int>, zahlen);
        QFETCH(QString, erwartet);
        paket::Bericht b;
        b.neu = zahlen[0];
        b.aktualisiert = zahlen[1];
        b.vorlagen = zahlen[2];
        b.preise = zahlen[3];
        b.verlauf = zahlen[4];
        b.einstellungen = zahlen[5];
        // Rows may stop after six numbers. The last two counters then keep their initial value,
        // and no element beyond the end of the list is read.
        if (zahlen.size() > 6) b.adresse_abgelehnt = zahlen[6];
        if (zahlen.size() > 7) b.einstellungen_ausgelassen = zahlen[7];
        QCOMPARE(paket::ergebnis_zeile(b), erwartet);
    }

    // When the import fails, nothing stays written, the guard reports the error and the window
    // stays open as it was, ready for another try.
    void fehlschlag_laesst_alles_wie_es_war() {
        Fenster f;
        auto* d = f.dialog.get();
        Scheineinspielen schein;
        schein.scheitern = true;
        // Set although the import fails, so a dialog that took over the number anyway would show 4
        // instead of 0.
        schein.bericht.neu = 4;
        d->einspielen = schein.funktion();
        d->opt_aktualisieren->setChecked(true);
        f.profil_waehlen(s("alle auf: Markt Nord"));
        // Read after both options were changed, because each of them rewrites the summary.
        const QString summe = d->status->text();
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        d->btn_ok->click();
        // Reset before the first check: the reporter holds a reference to gemeldet, and a failing
        // check would leave the slot with that reference still installed.
        basis::fehlermelder_setzen({});

        QCOMPARE(schein.aufrufe, 1);
        QCOMPARE(gemeldet, QStringList{s("Ein Artikel des Pakets ist gesperrt.")});
        // The exception must not close the window as accepted. The error goes to the reporter, and
        // none of the recorded message boxes opens for it.
        QVERIFY(d->result() != QDialog::Accepted);
        QCOMPARE(d->uebernommen, 0);
        QVERIFY(d->ergebnis_text.isEmpty());
        QVERIFY(f.antworten.gefragt().isEmpty());
        // Just the two articles of the starting stock; the one written before the failure is gone.
        QCOMPARE(f.bestand.db->anzahl_artikel(), 2);
        QCOMPARE(f.bestand.quellen("N-1"), 0);
        QVERIFY(!f.bestand.db->profilnamen().contains(s("Markt Süd")));
        QVERIFY(d->opt_aktualisieren->isChecked());
        QVERIFY(d->opt_aktualisieren->isEnabled());
        QVERIFY(d->profilwahl->isEnabled());
        QCOMPARE(d->profilwahl->currentText(), s("alle auf: Markt Nord"));
        QVERIFY(d->btn_ok->isEnabled());
        QVERIFY(d->btn_abbrechen->isEnabled());
        QVERIFY(!d->fortschritt->isVisibleTo(d));
        QCOMPARE(d->status->text(), summe);

        // A second try runs the import again with the same options.
        schein.scheitern = false;
        d->btn_ok->click();
        QCOMPARE(schein.aufrufe, 2);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // Comes from the prepared report, 4 new and 0 updated.
        QCOMPARE(d->uebernommen, 4);
        QCOMPARE(f.bestand.quellen("N-1"), 1);
    }

    // The same with the real import failing at its last record: the profile and sources it
    // wrote before are gone again.
    void fehlschlag_im_echten_import() {
        Json artikel = artikel_gemischt();
        Json sued = satz("S-1", "https://www.shop-c.test/s1");
        sued["browserprofil"] = "Markt Süd";
        // The record with the unknown profile goes first and Z-9 last, so the profile and the
        // sources in between are written before the import is stopped.
        artikel.insert(artikel.begin(), sued);
        artikel.push_back(satz("Z-9", "https://www.shop-c.test/z9"));
        Fenster f(paket_mit(artikel));
        if (!import_gebaut(*f.bestand.db)) QSKIP("the import itself is not part of this build yet");
        auto* d = f.dialog.get();
        // RAISE(ABORT) undoes only the statement that hit the trigger and leaves the transaction
        // open. The earlier records therefore vanish only if the import itself rolls back.
        f.bestand.db->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE INSERT ON artikel WHEN NEW.eigene_nummer = 'Z-9' "
                                     u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        // With overwriting on, the a-1 record gives the stored source a new address before the
        // failure. The check of the address further down shows that this change is undone as well,
        // not only the inserts.
        d->opt_aktualisieren->setChecked(true);
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        d->btn_ok->click();
        basis::fehlermelder_setzen({});

        QCOMPARE(gemeldet.size(), 1);
        // The text raised by the trigger has to reach the user's message, not just the fact that
        // something failed.
        QVERIFY2(gemeldet[0].contains(s("gesperrt")), qPrintable(gemeldet[0]));
        QVERIFY(d->result() != QDialog::Accepted);
        QVERIFY(d->ergebnis_text.isEmpty());
        QCOMPARE(f.bestand.db->anzahl_artikel(), 2);
        QCOMPARE(db::als_text(f.bestand.db->quellen_der_nummer(s("A-1"))[0][u"url"]), s("https://www.shop-a.test/p/1"));
        QVERIFY(!f.bestand.db->profilnamen().contains(s("Markt Süd")));
        QVERIFY(d->btn_ok->isEnabled());
    }

    // A record the import would stop at (no record, a number that is no text) is shown as
    // faulty with the reason, and the package cannot be taken over as it is.
    void fehlerhafte_saetze_data() {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("grund");
        // The inner quotes matter: the input is valid JSON, but a text and not an object.
        QTest::newRow("kein Datensatz") << s("\"nur Text\"") << s("kein Datensatz");
        // The reason has to name the key that has the wrong type.
        QTest::newRow("Nummer als Zahl") << s("{\"eigene_nummer\": 42, \"url\": \"https://www.shop-c.test/z\"}")
                                         << s("eigene_nummer");
        QTest::newRow("Adresse als Liste") << s("{\"eigene_nummer\": \"Z-1\", \"url\": [\"https://x.test\"]}") << s("url");
    }
    void fehlerhafte_saetze() {
        // This local name hides the helper function satz within the slot, so records here are
        // parsed from text and not built with it.
        QFETCH(QString, satz);
        QFETCH(QString, grund);
        Json artikel = artikel_gemischt();
        artikel.push_back(basis::json_lesen(satz.toStdString()));
        Json daten = paket_mit(artikel);
        daten["shop_vorlagen"] = {{"shop-a.test", Json::array()}};
        Fenster f(daten);
        auto* d = f.dialog.get();
        // The faulty record was appended, so it is the last row: index 8 after the eight mixed
        // records.
        const int r = d->tabelle->rowCount() - 1;
        QCOMPARE(r, 8);
        QCOMPARE(d->tabelle->item(r, 5)->text(), s("fehlerhaft"));
        QVERIFY2(d->tabelle->item(r, 5)->toolTip().contains(grund), qPrintable(d->tabelle->item(r, 5)->toolTip()));
        QVERIFY(d->status->text().endsWith(s("1 Händlerquelle ist fehlerhaft, so kann das Paket nicht übernommen werden.")));
        // The other rows are judged as ever; the faulty one blocks even with templates to take.
        QCOMPARE(d->tabelle->item(0, 5)->text(), s("neu"));
        // With templates to take over and three new sources the button would otherwise be enabled.
        QVERIFY(!d->btn_ok->isEnabled());
        d->opt_aktualisieren->setChecked(true);
        // Overwriting gives the import more to do but does not lift the block.
        QVERIFY(!d->btn_ok->isEnabled());
    }

    // Reading runs in a pool job: progress moves the bar, the package reaches the caller on
    // the GUI thread, nothing is asked, and the reader goes away by itself.
    void lesen_liefert_das_paket() {
        testbib::Antworten antworten;
        QWidget fenster;
        const Qt::HANDLE gui = QThread::currentThreadId();
        // Written by the job and read by the test thread, hence atomic.
        std::atomic<bool> im_job{false};
        const paket::Einlesen leser = [&](const QString& pfad, const std::function<void(qint64, qint64)>& fortschritt,
                                          const std::atomic<bool>* abbruch) {
            // True only if the reader runs outside the GUI thread and was given a cancel flag.
            im_job = QThread::currentThreadId() != gui && abbruch != nullptr;
            fortschritt(500, 1000);
            fortschritt(1000, 1000);
            paket::Paketinhalt p;
            p.daten = paket_mit(Json::array({satz("A", "https://x.test/a")}));
            p.pfad = pfad;
            return p;
        };
        std::optional<paket::Paketinhalt> erhalten;
        Qt::HANDLE erhalten_in = nullptr;
        auto* lesen = paket::Paketlesen::starten(
            s("/ablage/a.kvpaket"), &fenster,
            [&](paket::Paketinhalt p) {
                erhalten_in = QThread::currentThreadId();
                erhalten = std::move(p);
            },
            leser);
        // QPointer becomes null when its object is deleted, which is how the test sees the reader
        // and its progress window go. After that the plain pointer must not be used.
        QPointer<paket::Paketlesen> beobachtet(lesen);
        QPointer<QProgressDialog> balken(lesen->fortschritt());
        QVERIFY(balken);
        QCOMPARE(balken->windowModality(), Qt::WindowModal);
        int stand = -1;
        // Connecting after the start is early enough, because the outcome is delivered on this
        // thread, which runs its event loop again only in the wait below. The value -1 means that
        // no signal came, -2 that the bar was already gone.
        connect(lesen, &paket::Paketlesen::gelesen, this, [&] { stand = balken ? balken->value() : -2; });
        QTRY_VERIFY(erhalten.has_value());
        QVERIFY(im_job);
        QCOMPARE(erhalten_in, gui);
        QCOMPARE(stand, balken ? balken->maximum() : 1000);
        QCOMPARE(erhalten->pfad, s("/ablage/a.kvpaket"));
        QCOMPARE(erhalten->daten.at("artikel").size(), size_t(1));
        // Waits instead of checking once, since the objects may need further rounds of the event
        // loop to be deleted.
        QTRY_VERIFY(beobachtet.isNull());
        QTRY_VERIFY(balken.isNull());
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // A file that cannot be read says why in one box under one title; the caller gets nothing.
    void lesen_meldet_fehler_data() {
        // Selects what the reader throws: 0 an input error, 1 a runtime error, anything else a
        // failed allocation.
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("kein Paket") << 0 << s("Die Datei ist kein Kelvaro-Artikelpaket.");
        QTest::newRow("nicht lesbar") << 1 << s("Die Datei konnte nicht gelesen werden.");
        // std::bad_alloc carries no such text, so this message has to be supplied where the
        // exception is caught.
        QTest::newRow("zu groß") << 2 << s("Das Paket ist zu groß für den freien Arbeitsspeicher dieses Computers.");
    }
    void lesen_meldet_fehler() {
        QFETCH(int, art);
        QFETCH(QString, meldung);
        testbib::Antworten antworten;
        QWidget fenster;
        // Captures copies, because the function runs on another thread.
        const paket::Einlesen leser = [art, meldung](const QString&, const std::function<void(qint64, qint64)>&,
                                                     const std::atomic<bool>*) -> paket::Paketinhalt {
            if (art == 0) throw basis::Eingabefehler(meldung);
            if (art == 1) throw basis::Laufzeitfehler(meldung);
            throw std::bad_alloc();
        };
        bool weiter = false;
        auto* lesen = paket::Paketlesen::starten(s("/ablage/x.kvpaket"), &fenster, [&](paket::Paketinhalt) { weiter = true; },
                                                 leser);
        // The spy is made after the start but misses nothing, as the signal arrives through the
        // event loop, which runs again in wait.
        QSignalSpy fehler(lesen, &paket::Paketlesen::fehlgeschlagen);
        QVERIFY(fehler.wait());
        QCOMPARE(fehler.at(0).at(0).toString(), meldung);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].meldungsart, rueckfrage::Art::kritisch);
        QCOMPARE(antworten.gefragt()[0].titel, s("Paket konnte nicht gelesen werden"));
        QCOMPARE(antworten.gefragt()[0].text, meldung);
        QVERIFY(!weiter);
    }

    // The progress window's cancel stops the job; it ends quietly, and the caller gets nothing.
    void lesen_abbrechen() {
        testbib::Antworten antworten;
        QWidget fenster;
        // Tells the test that the job is really running; cancelling a job still in the queue would
        // be a different case.
        QSemaphore begonnen;
        const paket::Einlesen leser = [&](const QString&, const std::function<void(qint64, qint64)>& fortschritt,
                                          const std::atomic<bool>* abbruch) -> paket::Paketinhalt {
            fortschritt(1, 1000);
            begonnen.release();
            // The loop has no exit of its own: it ends when abbruch_pruefen throws after the
            // cancel, so no return value is needed.
            while (true) {
                basis::abbruch_pruefen(abbruch);
                QThread::yieldCurrentThread();
            }
        };
        bool weiter = false;
        auto* lesen = paket::Paketlesen::starten(s("/ablage/gross.kvpaket"), &fenster,
                                                 [&](paket::Paketinhalt) { weiter = true; }, leser);
        QSignalSpy ende(lesen, &paket::Paketlesen::abgebrochen);
        QVERIFY(begonnen.tryAcquire(1, 10000));
        QVERIFY(lesen->laeuft());
        // Finds the cancel button by type, as the progress window offers no other push button.
        auto* knopf = lesen->fortschritt()->findChild<QPushButton*>();
        QVERIFY(knopf);
        knopf->click();
        QVERIFY(ende.wait());
        QVERIFY(!weiter);
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // A reader that goes away while its job runs cancels the job, which then ends without
    // reaching anything.
    void lesen_endet_mit_dem_fenster() {
        testbib::Antworten antworten;
        // Held by a pointer so the test can destroy the window at a chosen moment, while the job
        // is running.
        auto fenster = std::make_unique<QWidget>();
        QSemaphore begonnen;
        QSemaphore beendet;
        const paket::Einlesen leser = [&](const QString&, const std::function<void(qint64, qint64)>&,
                                          const std::atomic<bool>* abbruch) -> paket::Paketinhalt {
            begonnen.release();
            while (!abbruch->load()) QThread::yieldCurrentThread();
            beendet.release();
            // Unlike the cancel test, this reader notices the flag and returns normally. So there
            // is a result, and it must not reach the callback.
            return {};
        };
        bool weiter = false;
        paket::Paketlesen::starten(s("/ablage/gross.kvpaket"), fenster.get(), [&](paket::Paketinhalt) { weiter = true; },
                                   leser);
        QVERIFY(begonnen.tryAcquire(1, 10000));
        // The reader belongs to this window and goes with it, which has to set the cancel flag the
        // job is waiting for.
        fenster.reset();
        QVERIFY(beendet.tryAcquire(1, 10000));
        // The semaphore is released inside the reader function, before the rest of the job has
        // run. Waiting for the pool makes sure that anything the job still posts has been posted.
        QThreadPool::globalInstance()->waitForDone();
        // Delivers what is left in the queue now, so a late result would show up in the checks
        // below.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!weiter);
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // In the English interface the composed texts are English throughout, package content
    // inserted as it stands.
    void englisch() {
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        // Restores German in a destructor because a failing check leaves the slot early; the tests
        // after this one expect German texts.
        struct Zurueck {
            ~Zurueck() { sprache::waehlen(s("de")); }
        } zurueck;
        // A-1 at shop-a is already stored and N-2 is not, which gives the 1 new and 1 present of
        // the summary.
        Json daten = paket_mit(Json::array({satz("A-1", "https://www.shop-a.test/x"), satz("N-2", "https://x.test/n")}));
        daten["shop_vorlagen"] = {{"shop-a.test", Json::array()}};
        Fenster f(daten);
        auto* d = f.dialog.get();
        QCOMPARE(d->kopfzeile->text(), s("File: /ablage/paket.kvpaket\nCreated: 2025-03-14 at 09:41   ·   From: Anna   ·   "
                                        "2 articles   ·   1 retailer template"));
        QCOMPARE(d->tabelle->horizontalHeaderItem(3)->text(), s("Retailer"));
        QCOMPARE(d->tabelle->item(0, 5)->text(), s("skipped – number exists"));
        QCOMPARE(d->status->text(), s("1 new retailer source, 1 already present. Existing ones stay unchanged."));
        paket::Bericht b;
        b.neu = 1;
        b.vorlagen = 2;
        QCOMPARE(paket::ergebnis_zeile(b), s("1 created, 0 updated, 2 retailer templates taken over."));
    }

    // From the file to the store: the reader job hands the package to the window, whose import
    // walks the records again with their history.
    void datei_lesen_und_uebernehmen() {
        Bestand bestand;
        testbib::Antworten antworten;
        // The record's last price of 3.0 matches the newer of its two history entries, which are
        // listed newest first.
        Json mit_verlauf = satz("V-1", "https://www.shop-c.test/v1");
        mit_verlauf["letzter_preis"] = 3.0;
        mit_verlauf["letzte_waehrung"] = "EUR";
        mit_verlauf["letzter_status"] = "ok";
        mit_verlauf["verlauf"] = Json::array(
            {{{"zeitpunkt", "2025-03-02T10:00:00"}, {"preis", 3.0}, {"waehrung", "EUR"}, {"status", "ok"}},
             {{"zeitpunkt", "2025-03-01T10:00:00"}, {"preis", 2.5}, {"waehrung", "EUR"}, {"status", "ok"}}});
        // The second record names the very source already in the stock, so with overwriting off
        // only V-1 is imported.
        Json daten = paket_mit(Json::array({mit_verlauf, satz("A-1", "https://www.shop-a.test/p/1")}));
        daten["enthaelt"] = {{"preise", true}, {"verlauf", true}};
        const QString pfad = bestand.ordner->datei(s("paket.kvpaket"));
        // Writes a real file into the test's data folder, so this test covers writing, reading and
        // importing in one go.
        paket::paket_schreiben(pfad, daten);

        QWidget fenster;
        std::optional<paket::Paketinhalt> inhalt;
        // No reader function is passed, so the built-in one reads the file.
        auto* lesen = paket::Paketlesen::starten(pfad, &fenster, [&](paket::Paketinhalt p) { inhalt = std::move(p); });
        QSignalSpy fehler(lesen, &paket::Paketlesen::fehlgeschlagen);
        // Ends on either outcome, so a failed read is reported at once and not only after the time
        // limit.
        QTRY_VERIFY(inhalt || !fehler.isEmpty());
        // Skips for this one message only; any other read error fails the check below with its
        // text.
        if (!inhalt && fehler.at(0).at(0).toString() == s("noch nicht fertig"))
            QSKIP("the package reader itself is not part of this build yet");
        QVERIFY2(inhalt, qPrintable(fehler.isEmpty() ? QString() : fehler.at(0).at(0).toString()));
        QVERIFY(antworten.gefragt().isEmpty());

        // Declared after the stock and the package, so it is destroyed before both.
        PaketImportDialog dialog(*bestand.db, *inhalt, pfad);
        QCOMPARE(dialog.tabelle->rowCount(), 2);
        QCOMPARE(dialog.tabelle->item(0, 5)->text(), s("neu"));
        QCOMPARE(dialog.tabelle->item(1, 5)->text(), s("übersprungen – Nummer vorhanden"));
        QVERIFY(dialog.opt_preise->isChecked());
        dialog.btn_ok->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.uebernommen, 1);
        QVERIFY2(dialog.ergebnis_text.startsWith(s("1 neu angelegt, 0 aktualisiert")), qPrintable(dialog.ergebnis_text));
        // Both history entries of V-1 were taken over, so the history survived the way through the
        // file.
        QVERIFY2(dialog.ergebnis_text.contains(s("2 Verlaufspunkte übernommen")), qPrintable(dialog.ergebnis_text));
        QCOMPARE(bestand.quellen("V-1"), 1);
    }

    void fenstergroesse() {
        Fenster f;
        // boundedTo limits width and height separately: on a screen with 800 by 800 available the
        // window would be 800 by 680.
        const QSize schirm = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(f.dialog->size(), QSize(1000, 680).boundedTo(schirm));
    }
};

// Creates the application object the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestImportdialogPaket)
#include "test_importdialog_paket.moc"
