// The package export dialog: the start states of both modes and the choice they give, the
// count line, the label factory and its fall-back, and the ways the dialog ends. Then the
// job that writes the chosen package: the file it leaves, its progress while it runs, and
// that a cancel, a closed window or an error leaves no file behind.
#include "paket/exportdialog.h"

#include "basis/abbruch.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/zeile_einfuegen.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "paket/bauen.h"
#include "paket/paket.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using paket::PaketExportDialog;
using paket::PaketExportLauf;

namespace {

// Drives two classes from outside: PaketExportDialog, which collects a choice and hands it back as
// Bauoptionen, and PaketExportLauf, which takes options, a database path, rows and a target and
// writes the package. init() builds a fresh data folder, test clock and database before a test
// function runs, and cleanup() releases them in reverse. The job tests start alike: construct the
// run, attach a QSignalSpy to fertig, call starten(). Where the run reports back, the signal
// carries the end state and the status text. Some tests pass their own builder function, to hold a
// run halfway or make it fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// Labels carry their purpose in the dynamic property "rolle"; one without it reads as the empty
// string and so matches no named role. The result keeps the order of findChildren, and callers
// rely on that when they take index 0 for the count line and index 1 for the note.
QList<QLabel*> labels_mit_rolle(QWidget* w, const QString& rolle) {
    QList<QLabel*> gefunden;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->property("rolle").toString() == rolle) gefunden << l;
    return gefunden;
}

// Looks a button up by its standard role, not by its text, so it works in both languages. The
// dialog has to own a button box, because its pointer is used unchecked.
QPushButton* knopf(QDialog& d, QDialogButtonBox::StandardButton art) {
    return d.findChild<QDialogButtonBox*>()->button(art);
}

// A missing file and an empty one both give an empty array. Comparisons therefore need a non-empty
// expected value, as with "frueher" below, where a deleted target fails just like an overwritten
// one.
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// QVERIFY leaves just this helper when opening fails: the failure is recorded, but the calling
// test goes on with its next line. The file is flushed and closed when f goes out of scope.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

// Waits (bounded) until `bedingung` holds, on a pool thread, where QTRY cannot run.
template <typename F>
bool warten_bis(F bedingung) {
    // At most 10000 rounds with a sleep of a millisecond, so it gives up after ten seconds or
    // somewhat more. The condition is read once more at the end, so a timeout returns false. The
    // builders below ignore that result and simply go on, which keeps a failed test from blocking
    // its pool thread for good.
    for (int i = 0; i < 10000 && !bedingung(); ++i) QThread::msleep(1);
    return bedingung();
}

using Ende = PaketExportLauf::Ende;

}  // namespace

// Lets a QVariant carry the end state, which value<Ende>() needs to read it from the spy's
// arguments. The macro specialises a Qt template and must therefore stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(PaketExportLauf::Ende)

class TestPaketExportdialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner_;
    std::unique_ptr<basis::TestUhr> uhr_;
    // Declared last and so destroyed first, even without cleanup(): the database has to be closed
    // before the folder holding its file goes.
    std::unique_ptr<db::Datenbank> db_;

    // Joins the name to the current data folder and creates nothing. A name such as
    // "fehlt/paket.kvpaket" therefore gives a path whose folder does not exist, which
    // lauf_fehler() uses. Valid between init() and cleanup(), while ordner_ is set.
    QString datei(const QString& name) const { return QDir(ordner_->home()).filePath(name); }

    // Two sources with fields and history at two retailers, and a template.
    std::vector<db::Zeile> zwei_quellen() {
        db::Verbindung& con = db_->con;
        std::vector<qint64> ids;
        // Both rows get the same eigene_nummer "A-1" and differ by address. That is why a run over
        // them counts two steps of progress but reports one article at the end.
        for (const char* url : {"https://www.shop-a.test/kaese", "https://shop-b.test/brot"}) {
            const qint64 id = testbib::zeile_einfuegen(
                con, QStringLiteral("artikel"),
                {{"eigene_nummer", QStringLiteral("A-1")}, {"bezeichnung", s("Käse „Gouda“")}, {"url", s(url)},
                 {"letzter_preis", 3.49}});
            testbib::zeile_einfuegen(con, QStringLiteral("feld"),
                                     {{"artikel_id", id}, {"name", QStringLiteral("Preis")}, {"selektor", QStringLiteral(".p")},
                                      {"ist_preis", qint64(1)}, {"letzter_wert", s("3,49 €")}, {"letzte_zahl", 3.49}});
            for (const char* zeit : {"2026-02-01T10:00:00", "2026-02-02T10:00:00"})
                testbib::zeile_einfuegen(con, QStringLiteral("verlauf"),
                                         {{"artikel_id", id}, {"zeitpunkt", s(zeit)}, {"preis", 3.49},
                                          {"status", QStringLiteral("ok")}});
            ids.push_back(id);
        }
        // The run is given the path of the database and not this connection. Rows not yet
        // committed here would be invisible to another connection, and the export would miss the
        // sources.
        con.commit();
        db_->vorlage_speichern(QStringLiteral("shop-a.test"),
                               basis::Json::array({{{"name", "Preis"}, {"selektor", ".p"}, {"ist_preis", true}}}));
        std::vector<db::Zeile> zeilen;
        // Read back from the database, so the rows hold the columns as stored and not just those
        // set above. The ids come from the inserts in this method, so each lookup finds its row;
        // the order of insertion is kept.
        for (qint64 id : ids) zeilen.push_back(*db_->artikel(id));
        return zeilen;
    }

    // Switches on the three extras that start unticked when articles are passed on. mit_vorlagen
    // is not touched and keeps the default of Bauoptionen.
    static paket::Bauoptionen alles() {
        paket::Bauoptionen o;
        o.mit_preisen = true;
        o.mit_verlauf = true;
        o.mit_einstellungen = true;
        return o;
    }

private slots:
    // The folder comes first because datei() asks it for the path of the database.
    void init() {
        ordner_ = std::make_unique<testbib::Datenordner>();
        uhr_ = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 3), QTime(9, 30, 0)));
        db_ = std::make_unique<db::Datenbank>(datei(QStringLiteral("kelvaro.db")));
    }
    void cleanup() {
        // The language is process-wide state. englisch() changes it, and a failed check leaves
        // that test early, so the reset has to stand here and not at its end.
        sprache::waehlen(QStringLiteral("de"));
        db_.reset();
        uhr_.reset();
        ordner_.reset();
    }

    void startzustand_data() {
        QTest::addColumn<bool>("sicherung");
        QTest::addColumn<QString>("titel");
        QTest::newRow("weitergeben") << false << s("Artikel weitergeben");
        QTest::newRow("Sicherung") << true << s("Sicherung erstellen");
    }
    void startzustand() {
        QFETCH(bool, sicherung);
        QFETCH(QString, titel);
        // The empty braces pass no label factory, so the dialog uses its own. The last argument is
        // the mode, and the expected state of the three extras below is simply that flag.
        PaketExportDialog d(12, nullptr, {}, sicherung);
        QCOMPARE(d.windowTitle(), titel);
        QCOMPARE(d.minimumWidth(), 560);
        const auto ueberschrift = labels_mit_rolle(&d, QStringLiteral("ueberschrift"));
        QCOMPARE(ueberschrift.size(), 1);
        QCOMPARE(ueberschrift[0]->text(), titel);

        // The master data always go along; the three extras start with the mode.
        QVERIFY(d.haken_stamm->isChecked());
        QVERIFY(!d.haken_stamm->isEnabled());
        QVERIFY(d.haken_vorlagen->isChecked());
        QVERIFY(d.haken_vorlagen->isEnabled());
        QCOMPARE(d.haken_preise->isChecked(), sicherung);
        QCOMPARE(d.haken_verlauf->isChecked(), sicherung);
        QCOMPARE(d.haken_einstellungen->isChecked(), sicherung);
        const paket::Bauoptionen o = d.umfang();
        QVERIFY(o.mit_vorlagen);
        QCOMPARE(o.mit_preisen, sicherung);
        // mit_verlauf is an optional, and it is compared with a filled one. An unset value would
        // fail here even in the row that expects false, so the dialog has to state its choice in
        // both modes.
        QCOMPARE(o.mit_verlauf, std::optional<bool>(sicherung));
        QCOMPARE(o.mit_einstellungen, sicherung);

        // The boxes stand in the group in their order, texts as the user reads them.
        auto* gruppe = d.findChild<QGroupBox*>();
        QCOMPARE(gruppe->title(), s("Inhalt"));
        QStringList texte;
        for (QCheckBox* k : gruppe->findChildren<QCheckBox*>()) texte << k->text();
        // Comparing whole lists pins the number and the order of the boxes along with their texts;
        // a box added to the group has to be entered here too.
        QCOMPARE(texte, QStringList({s("Artikel mit Feldmarkierungen, eigenem VK und Notizen"), s("Händler-Vorlagen"),
                                     s("Zuletzt gelesene Preise"), s("Kompletter Preisverlauf"),
                                     s("Einstellungen (Wartezeiten, Zeitplan, Erscheinungsbild)")}));
        QPushButton* speichern = knopf(d, QDialogButtonBox::Ok);
        QCOMPARE(speichern->text(), s("Datei speichern …"));
        QCOMPARE(speichern->property("rolle").toString(), QStringLiteral("haupt"));
        QCOMPARE(knopf(d, QDialogButtonBox::Cancel)->text(), s("Abbrechen"));
    }

    void auswahl_aendern() {
        PaketExportDialog d(3, nullptr, {}, true);
        // click() toggles, and the templates box starts ticked, so this unticks it. The checks
        // that follow show that the other three choices of the backup mode stay as they were.
        d.haken_vorlagen->click();
        paket::Bauoptionen o = d.umfang();
        QVERIFY(!o.mit_vorlagen);
        QVERIFY(o.mit_preisen);
        QCOMPARE(o.mit_verlauf, std::optional<bool>(true));
        QVERIFY(o.mit_einstellungen);
        // The disabled box cannot be unticked.
        d.show();
        // Sends a real mouse event to the shown window. The box is disabled, so Qt drops the press
        // and the tick remains.
        QTest::mouseClick(d.haken_stamm, Qt::LeftButton);
        QVERIFY(d.haken_stamm->isChecked());
        d.haken_verlauf->click();
        QCOMPARE(d.umfang().mit_verlauf, std::optional<bool>(false));
    }

    // The number stands unchanged before the sentence, the verb agreeing with it.
    void zahlzeile_data() {
        QTest::addColumn<qint64>("anzahl");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << qint64(1) << s("1 Artikel wird in eine Datei geschrieben. Was soll enthalten sein?");
        // Zero takes the plural verb, so the singular sentence belongs to exactly 1 and not to
        // "fewer than two".
        QTest::newRow("0") << qint64(0) << s("0 Artikel werden in eine Datei geschrieben. Was soll enthalten sein?");
        // Large enough to need a thousands separator, which the German text writes as a dot: 20000
        // becomes "20.000".
        QTest::newRow("20000") << qint64(20000)
                               << s("20.000 Artikel werden in eine Datei geschrieben. Was soll enthalten sein?");
    }
    void zahlzeile() {
        QFETCH(qint64, anzahl);
        QFETCH(QString, text);
        PaketExportDialog d(anzahl);
        const auto hinweise = labels_mit_rolle(&d, QStringLiteral("hinweis"));
        // Two labels share this role: the count line, created first, and the note about what the
        // package does not settle by itself further down. A further hint label would shift the
        // indices used here.
        QCOMPARE(hinweise.size(), 2);
        QCOMPARE(hinweise[0]->text(), text);
        // The fall-back factory: word-wrapped labels with plain text.
        for (QLabel* l : hinweise) {
            QVERIFY(l->wordWrap());
            QCOMPARE(l->textFormat(), Qt::PlainText);
        }
        // The note sits in the status frame.
        QCOMPARE(hinweise[1]->parentWidget()->property("rolle").toString(), QStringLiteral("statusfeld"));
        QVERIFY(hinweise[1]->text().contains(s("Cookies")));
    }

    void eigene_beschriftung() {
        QList<QPair<QString, QString>> aufrufe;
        // Stands in for a caller's own factory. It returns labels without a parent and marks them
        // with an object name; finding two of them among the dialog's children later shows that
        // the dialog has placed them and now owns them. The role has to be set here, since the
        // dialog just passes it in.
        auto fabrik = [&](const QString& text, const QString& rolle) {
            aufrufe.append({text, rolle});
            auto* l = new QLabel(text);
            l->setObjectName(QStringLiteral("von_fabrik"));
            l->setProperty("rolle", rolle);
            return l;
        };
        PaketExportDialog d(2, nullptr, fabrik);
        QCOMPARE(aufrufe.size(), 2);
        QCOMPARE(aufrufe[0].second, QStringLiteral("hinweis"));
        QCOMPARE(aufrufe[1].second, QStringLiteral("hinweis"));
        QCOMPARE(d.findChildren<QLabel*>(QStringLiteral("von_fabrik")).size(), 2);
        // The heading is no label of the factory.
        QCOMPARE(labels_mit_rolle(&d, QStringLiteral("ueberschrift"))[0]->objectName(), QString());
    }

    void beenden_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<int>("ergebnis");
        QTest::newRow("Datei speichern") << s("speichern") << int(QDialog::Accepted);
        QTest::newRow("Abbrechen") << s("abbrechen") << int(QDialog::Rejected);
        QTest::newRow("Escape") << s("escape") << int(QDialog::Rejected);
        QTest::newRow("Fenster schließen") << s("schliessen") << int(QDialog::Rejected);
    }
    void beenden() {
        QFETCH(QString, weg);
        QFETCH(int, ergebnis);
        PaketExportDialog d(5);
        // Starts at -1, which is neither Rejected (0) nor Accepted (1), so a dialog that never
        // emits finished fails the comparison.
        int erhalten = -1;
        connect(&d, &QDialog::finished, this, [&](int r) { erhalten = r; });
        // open() returns at once, unlike exec(), so the test can press buttons itself. The window
        // has to be exposed before mouse events are sent to it.
        d.open();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Four ways out, two outcomes. For the last one QDialog answers the close of a visible
        // window with reject(), so it ends like the cancel button and Escape.
        if (weg == u"speichern") QTest::mouseClick(knopf(d, QDialogButtonBox::Ok), Qt::LeftButton);
        else if (weg == u"abbrechen") QTest::mouseClick(knopf(d, QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (weg == u"escape") QTest::keyClick(&d, Qt::Key_Escape);
        else d.close();
        QCOMPARE(erhalten, ergebnis);
        QVERIFY(!d.isVisible());
    }

    void englisch() {
        // Switched before the dialog is built, so that its texts are created in English.
        sprache::waehlen(QStringLiteral("en"));
        PaketExportDialog d(7, nullptr, {}, true);
        QCOMPARE(d.windowTitle(), s("Create backup"));
        QCOMPARE(d.haken_vorlagen->text(), s("Retailer templates"));
        QCOMPARE(labels_mit_rolle(&d, QStringLiteral("hinweis"))[0]->text(),
                 s("7 articles will be written to a file. What should it contain?"));
        QCOMPARE(knopf(d, QDialogButtonBox::Ok)->text(), s("Save file …"));
        PaketExportDialog weiter(7);
        QCOMPARE(weiter.windowTitle(), s("Pass on articles"));
    }

    // The job writes the package a whole value would give, reports the status line and
    // leaves neither its progress dialog nor a question behind.
    void lauf_speichert() {
        testbib::Antworten antworten;
        const std::vector<db::Zeile> zeilen = zwei_quellen();
        const QString ziel = datei(QStringLiteral("kelvaro_sicherung_2026-03-03.kvpaket"));
        QWidget fenster;
        // Created with new and not deleted here: the run removes itself after reporting, and the
        // QPointer turning null below proves it. The spy is attached before starten(), so a fast
        // run cannot report unseen.
        auto* lauf = new PaketExportLauf(&fenster, db_->pfad, zeilen, s("Büro Nord"), alles(), ziel);
        QSignalSpy fertig(lauf, &PaketExportLauf::fertig);
        QPointer<PaketExportLauf> beobachtet(lauf);
        lauf->starten();
        QVERIFY(lauf->laeuft());
        QPointer<QProgressDialog> fortschritt(lauf->fortschrittsdialog());
        QVERIFY(fortschritt);
        // The bar counts sources, two here, although they form a single article.
        QCOMPARE(fortschritt->maximum(), 2);
        QCOMPARE(fortschritt->windowModality(), Qt::WindowModal);
        QVERIFY(fertig.wait(10000));

        QCOMPARE(fertig.size(), 1);
        QCOMPARE(fertig[0][0].value<Ende>(), Ende::gespeichert);
        // Both sources belong to one article: the line counts the article.
        QCOMPARE(fertig[0][1].toString(), QStringLiteral("1 Artikel gespeichert unter ") + QDir::toNativeSeparators(ziel));
        // Builds the same package in memory from the same rows, sender and options. Comparing the
        // bytes pins the order of the keys and the compact style as well as the content.
        const basis::Json ganz = paket::paket_bauen(*db_, zeilen, s("Büro Nord"), alles());
        QCOMPARE(lesen(ziel), QByteArray::fromStdString(basis::json_text(ganz, basis::JsonStil::kompakt)));
        // Antworten records the boxes the code wanted to show; an empty list means success was
        // reported by the signal alone.
        QCOMPARE(antworten.gefragt().size(), 0);
        // Both go once the event loop has turned.
        QTRY_VERIFY(!fortschritt);
        QTRY_VERIFY(!beobachtet);
    }

    // The count reaches the progress dialog while the job still runs: the window lives.
    void lauf_zeigt_fortschritt() {
        testbib::Antworten antworten;
        std::atomic<bool> weiter = false;
        auto bauen = [&](const QString&, const std::vector<db::Zeile>&, const QString&, const paket::Bauoptionen&,
                         const QString&, const std::function<void(size_t, size_t)>& fortschritt,
                         const std::atomic<bool>*) -> size_t {
            // Reports 2 of 3 and then stops until the test sets weiter, so the dialog can be
            // inspected in a state that would otherwise pass too quickly. The lambda refers to a
            // local of the test, which must therefore wait for fertig before it returns.
            fortschritt(2, 3);
            warten_bis([&] { return weiter.load(); });
            fortschritt(3, 3);
            return 3;
        };
        // Three empty rows are enough, because the replaced builder does not read them.
        std::vector<db::Zeile> drei(3, db::Zeile());
        auto* lauf = new PaketExportLauf(nullptr, db_->pfad, drei, QString(), {}, datei(QStringLiteral("p.kvpaket")), bauen);
        QSignalSpy fertig(lauf, &PaketExportLauf::fertig);
        lauf->starten();
        QProgressDialog* fortschritt = lauf->fortschrittsdialog();
        QTRY_COMPARE(fortschritt->value(), 2);
        QVERIFY(fortschritt->labelText().contains(s("2 von 3")));
        QCOMPARE(fertig.size(), 0);
        weiter = true;
        QVERIFY(fertig.wait(10000));
        QCOMPARE(fertig[0][0].value<Ende>(), Ende::gespeichert);
        // The first ten characters are "3 Artikel "; the rest of the line holds a path that
        // depends on the folder of this test.
        QCOMPARE(fertig[0][1].toString().left(10), s("3 Artikel "));
    }

    // Cancelled by its button or by the window that goes away: no file is left, and an
    // earlier package under the target stays as it was.
    void lauf_abbrechen_data() {
        QTest::addColumn<bool>("fenster_schliessen");
        QTest::newRow("Abbrechen") << false;
        QTest::newRow("Fenster geschlossen") << true;
    }
    void lauf_abbrechen() {
        QFETCH(bool, fenster_schliessen);
        testbib::Antworten antworten;
        const std::vector<db::Zeile> zeilen = zwei_quellen();
        const QString ziel = datei(QStringLiteral("paket.kvpaket"));
        schreiben(ziel, "frueher");
        std::atomic<bool> im_gang = false;
        std::atomic<bool> zu_ende = false;
        // The real builder, held back until the cancel has come.
        auto bauen = [&](const QString& pfad, const std::vector<db::Zeile>& liste, const QString& absender,
                         const paket::Bauoptionen& o, const QString& z, const std::function<void(size_t, size_t)>& f,
                         const std::atomic<bool>* abbruch) -> size_t {
            // Sets the flag from a destructor, so it is raised whether the real builder returns or
            // leaves by an exception. As the first object of the lambda it is destroyed last, when
            // the builder's own clean-up is already done.
            struct Ende_melden {
                std::atomic<bool>& z;
                ~Ende_melden() { z = true; }
            } melden{zu_ende};
            im_gang = true;
            warten_bis([&] { return abbruch->load(); });
            return paket::paket_bauen_in_datei(pfad, liste, absender, o, z, f, abbruch);
        };
        auto fenster = std::make_unique<QWidget>();
        auto* lauf = new PaketExportLauf(fenster.get(), db_->pfad, zeilen, QString(), alles(), ziel, bauen);
        QSignalSpy fertig(lauf, &PaketExportLauf::fertig);
        lauf->starten();
        // Cancelling must wait until the builder runs; otherwise the run could end before the code
        // under test had started.
        QTRY_VERIFY(im_gang.load());
        if (fenster_schliessen) {
            fenster.reset();
            // The run belongs to the destroyed window, so neither it nor its signal may be used
            // from here on. The builder's own flag tells when its thread has finished; until then
            // it still refers to locals of this test.
            QTRY_VERIFY(zu_ende.load());
        } else {
            QProgressDialog* fortschritt = lauf->fortschrittsdialog();
            QPushButton* abbrechen = fortschritt->findChild<QPushButton*>();
            QVERIFY(abbrechen);
            QCOMPARE(abbrechen->text(), s("Abbrechen"));
            abbrechen->click();
            QVERIFY(fertig.wait(10000));
            QCOMPARE(fertig[0][0].value<Ende>(), Ende::abgebrochen);
            QVERIFY(zu_ende.load());
        }
        QCOMPARE(lesen(ziel), QByteArray("frueher"));
        // Lists hidden files too, so a temporary file left beside the target under a name starting
        // with "paket" would be found.
        QCOMPARE(QDir(ordner_->home()).entryList({"paket*"}, QDir::Files | QDir::Hidden), QStringList({"paket.kvpaket"}));
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    // A failure is shown in its box, with a German sentence before the database's words.
    void lauf_fehler_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("text");
        QTest::newRow("Ordner fehlt") << s("ordner") << s("Die Datei ");
        QTest::newRow("Datenbank gesperrt") << s("sql") << s("Das Paket ließ sich nicht erstellen: database is locked");
    }
    void lauf_fehler() {
        QFETCH(QString, art);
        QFETCH(QString, text);
        testbib::Antworten antworten;
        const std::vector<db::Zeile> zeilen = zwei_quellen();
        PaketExportLauf::Bauen bauen;
        // In the other row the function stays empty, and the run falls back to the real builder.
        // That one fails by itself, because the target's folder does not exist.
        if (art == u"sql")
            bauen = [](const QString&, const std::vector<db::Zeile>&, const QString&, const paket::Bauoptionen&,
                       const QString&, const std::function<void(size_t, size_t)>&, const std::atomic<bool>*) -> size_t {
                throw db::SqlFehler(QStringLiteral("database is locked"), 5);
            };
        const QString ziel = datei(QStringLiteral("fehlt/paket.kvpaket"));
        QWidget fenster;
        auto* lauf = new PaketExportLauf(&fenster, db_->pfad, zeilen, QString(), {}, ziel, bauen);
        QSignalSpy fertig(lauf, &PaketExportLauf::fertig);
        lauf->starten();
        QVERIFY(fertig.wait(10000));
        QCOMPARE(fertig[0][0].value<Ende>(), Ende::fehlgeschlagen);
        // Compares the start only, since the message for the missing folder goes on with details
        // that differ from run to run.
        QVERIFY2(fertig[0][1].toString().startsWith(text), qPrintable(fertig[0][1].toString()));
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].meldungsart, rueckfrage::Art::kritisch);
        QCOMPARE(antworten.gefragt()[0].titel, s("Speichern fehlgeschlagen"));
        QCOMPARE(antworten.gefragt()[0].text, fertig[0][1].toString());
        // A failed run must not create the missing folder on its way either.
        QVERIFY(!QFileInfo::exists(QFileInfo(ziel).absolutePath()));
    }
};

QTEST_MAIN(TestPaketExportdialog)
#include "test_paket_exportdialog.moc"
