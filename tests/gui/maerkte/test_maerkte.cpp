// The market profiles dialog without the web engine: the table and its selection, what an
// entry holds, the retailer chooser, the commands through the prompt service, the tour
// button, the main window's command with its guard, and the folder choice of a new profile.
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "haendler/katalog.h"
#include "haendlerseite/haendlerseite.h"
#include "layouthilfe/layouthilfe.h"
#include "maerkte/profiledialog.h"
#include "rundgang/tour_knopf.h"
#include "shopbefehle/shopbefehle.h"
#include "shopzugang/shopzugang.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using maerkte::ProfileDialog;
using sprache::t;

namespace {
// Turns a UTF-8 literal into a QString without translating it. The parameter hides the imported
// t() inside this body only; elsewhere t("…") goes through the language table, while s("…") is
// compared as it stands.
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// QtTest runs the private slots as tests, and those whose name ends in _data supply rows for the
// test of the same name. init() and cleanup() surround each test and each row, so no row sees
// another's profiles, sources or settings. The helpers above "private slots" are plain methods and
// are not run as tests.
class TestMaerkte : public QObject {
    Q_OBJECT
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;

    // Writes the source by plain SQL and leaves url and profile as given. No browserprofil row is
    // created for the name, which anmelden() relies on for a source under "Andere", a profile that
    // it never creates.
    void quelle(const QString& url, const QString& profil, const QString& nummer = QStringLiteral("A1")) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES (?, ?, ?)", {nummer, url, profil});
        db->con.commit();
    }
    // The browser layer keeps its own map from profile name to folder, so it is refilled after the
    // database gains a profile. A failed QVERIFY in a helper returns from the helper only: the
    // test is marked failed but its next lines still run.
    void profil(const QString& name) {
        QVERIFY(db->profil_anlegen(name).first);
        browser::ordnerzuordnung_aus(*db);
    }
    // Browser data in the profile's folder, as the engine would leave them.
    void zustand(const QString& name) {
        // One file named "Cookies" with a single byte is enough to count as browser data. QFile
        // creates the file but no missing directory, so speicherort() has to yield a folder that
        // exists.
        QFile f(QDir(browser::speicherort(name)).filePath(QStringLiteral("Cookies")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Looks a profile up by the name stored under Qt::UserRole in column 0, not by the text shown
    // there. The result -1 means the profile has no row; the rename and delete tests use it as
    // proof that the old name is gone.
    static int zeile_von(const ProfileDialog& d, const QString& name) {
        for (int i = 0; i < d.tabelle->rowCount(); ++i)
            if (d.tabelle->item(i, 0)->data(Qt::UserRole).toString() == name) return i;
        return -1;
    }
    // Selects by name rather than by row number, because profiles created later can shift the
    // rows. An unknown name fails the test and leaves the selection where it was.
    static void waehlen(ProfileDialog& d, const QString& name) {
        const int z = zeile_von(d, name);
        QVERIFY(z >= 0);
        d.tabelle->selectRow(z);
    }

private slots:
    // The folder comes first because the database file is placed in it. The folder map lives
    // outside this object and outlasts a test, so it is refilled from the new database; otherwise
    // names of the previous test would still be in it.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        browser::ordnerzuordnung_aus(*db);
    }
    void cleanup() {
        // The database goes before the folder object, so its file is no longer held open when the
        // folder is given up.
        db.reset();
        ordner.reset();
    }

    // --- table, selection, details -------------------------------------------------------

    void erste_ladung() {
        profil(s("Markt B"));
        quelle(s("https://www.shop-a.de/1"), s("Markt B"));
        quelle(s("https://www.shop-a.de/2"), s("Markt B"), s("A2"));
        quelle(s("https://www.shop-b.de/1"), QString());
        ProfileDialog d(*db);
        QCOMPARE(d.windowTitle(), t("Märkte und Anmeldungen"));
        // The later tests address these columns by number: 0 name, 1 number of sources, 2
        // retailers, 3 browser data, 4 confirmed access, 5 note.
        QCOMPARE(d.tabelle->columnCount(), 6);
        // A fresh database already holds "Standard", so one created profile makes two rows.
        // "Standard" is row 0 and is selected without any click.
        QCOMPARE(d.tabelle->rowCount(), 2);
        QCOMPARE(d._gewaehltes_profil(), std::optional<QString>(s("Standard")));
        // Standard: the article with an empty profile counts there.
        QCOMPARE(d.tabelle->item(0, 1)->text(), s("1"));
        QCOMPARE(d.tabelle->item(0, 2)->text(), s("shop-b.de"));
        // Two sources of one retailer: counted twice, named once.
        QCOMPARE(d.tabelle->item(1, 1)->text(), s("2"));
        QCOMPARE(d.tabelle->item(1, 2)->text(), s("shop-a.de"));
        QCOMPARE(d.tabelle->item(1, 3)->text(), t("noch nicht"));
        QVERIFY(!d.tabelle->item(1, 3)->toolTip().isEmpty());
        QCOMPARE(d.tabelle->item(1, 4)->text(), t("noch nicht"));
        QVERIFY(d.btn_anmelden->isEnabled() && d.btn_notiz->isEnabled());
        // "Standard" can be used and annotated but neither renamed nor deleted, so these two
        // buttons stay off while it is selected.
        QVERIFY(!d.btn_umbenennen->isEnabled() && !d.btn_loeschen->isEnabled());
        QVERIFY(d.status->text().startsWith(s("Für „Standard“ ist noch kein Browserzustand hinterlegt.")));
        // The status line contains profile names, which the user types. As plain text, markup in a
        // name is shown literally instead of being rendered.
        QCOMPARE(d.status->textFormat(), Qt::PlainText);
        QVERIFY(d.inhaltsliste->text().contains(t("Noch kein Browserzustand")));

        waehlen(d, s("Markt B"));
        QVERIFY(d.btn_umbenennen->isEnabled() && d.btn_loeschen->isEnabled());
        QVERIFY(d.inhaltsliste->text().contains(s("2 Quellen bei shop-a.de")));
        // The only retailer of the profile is preselected.
        QCOMPARE(d.haendlerwahl->currentData().toString(), s("shop-a.de"));
    }

    // Tab leaves the table for the controls below and back, as on every desktop, and never
    // walks the cells into another profile; the arrow keys still move inside the table.
    void tab_verlaesst_die_tabelle() {
        layouthilfe::bedienbar_halten(qApp);
        profil(s("Markt B"));
        ProfileDialog d(*db);
        d.show();
        // Keyboard focus exists only in an active window; without this wait hasFocus() could be
        // false for reasons unrelated to the table.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.tabelle->rowCount(), 2);
        d.tabelle->setFocus();
        d.tabelle->setCurrentCell(0, 0);
        QTRY_VERIFY(d.tabelle->hasFocus());
        // A QTableWidget by default uses Tab to step from cell to cell. The checks below therefore
        // want both the focus gone and the current row still 0.
        QTest::keyClick(d.tabelle, Qt::Key_Tab);
        QVERIFY2(!d.tabelle->hasFocus(), "Tab stayed inside the table");
        QCOMPARE(d.tabelle->currentRow(), 0);
        // There may be no focus widget at all, or one in another window; the next check excludes
        // both before Backtab is sent to it.
        QWidget* danach = QApplication::focusWidget();
        QVERIFY(danach && danach->window() == &d);
        QTest::keyClick(danach, Qt::Key_Backtab);
        QTRY_VERIFY(d.tabelle->hasFocus());
        QCOMPARE(d.tabelle->currentRow(), 0);
        QTest::keyClick(d.tabelle, Qt::Key_Down);
        QCOMPARE(d.tabelle->currentRow(), 1);
    }

    // The table asks for four whole rows under its header: the sideways scroll bar's height
    // only while its columns are wider than the table, else an empty strip stands under the
    // rows that the boxes above could have used.
    void tabelle_vier_zeilen_data() {
        QTest::addColumn<int>("spaltenbreite");
        QTest::addColumn<bool>("quer");
        // The table has six columns: 6 × 40 = 240 pixels fit into a dialog 1000 wide, while 6 ×
        // 3000 = 18000 do not.
        QTest::newRow("spalten passen") << 40 << false;
        QTest::newRow("spalten breiter als die tabelle") << 3000 << true;
    }
    void tabelle_vier_zeilen() {
        QFETCH(int, spaltenbreite);
        QFETCH(bool, quer);
        ProfileDialog d(*db);
        d.resize(1000, 700);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (int i = 0; i < d.tabelle->columnCount(); ++i) d.tabelle->setColumnWidth(i, spaltenbreite);
        QScrollBar* leiste = d.tabelle->horizontalScrollBar();
        // A scroll bar range above 0 means the columns are wider than the viewport. Qt may update
        // the range only once events are processed, so the check polls.
        QTRY_COMPARE(leiste->maximum() > 0, quer);
        // What is left of the minimum height after the header, both frame edges, the scroll bar if
        // it is needed, and four rows. With a header of 25, a frame of 1, rows of 30 and a bar of
        // 15, the table must ask for 25 + 2 + 120 = 147, or 162 with the bar. A positive rest is
        // an empty strip, a negative one a cut row.
        const auto streifen = [&] {
            return d.tabelle->minimumHeight() - d.tabelle->horizontalHeader()->height() - 2 * d.tabelle->frameWidth() -
                   (quer ? leiste->sizeHint().height() : 0) - 4 * d.tabelle->verticalHeader()->defaultSectionSize();
        };
        QTRY_COMPARE(streifen(), 0);
    }

    void ohne_zeilen() {
        // Removes "Standard" as well, by SQL, to reach a table without rows. The dialog must then
        // report no selection instead of reading a row that does not exist.
        db->con.ausfuehren(u"DELETE FROM browserprofil");
        db->con.commit();
        ProfileDialog d(*db);
        QCOMPARE(d.tabelle->rowCount(), 0);
        QVERIFY(!d._gewaehltes_profil());
        for (QPushButton* b : {d.btn_anmelden, d.btn_notiz, d.btn_umbenennen, d.btn_loeschen}) QVERIFY(!b->isEnabled());
        QCOMPARE(d.inhaltsliste->text(), t("Kein Eintrag ausgewählt."));
        QCOMPARE(d.status->text(), t("Einen Eintrag auswählen."));
    }

    void haendlerspalte_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("zelle");
        // Up to four retailers are written out in full; from the fifth on, the cell names the
        // first four and counts the rest, so six give "(+2)".
        QTest::newRow("keiner") << 0 << s("—");
        QTest::newRow("vier") << 4 << s("a1.de, a2.de, a3.de, a4.de");
        QTest::newRow("fuenf") << 5 << s("a1.de, a2.de, a3.de, a4.de … (+1)");
        QTest::newRow("sechs") << 6 << s("a1.de, a2.de, a3.de, a4.de … (+2)");
    }
    void haendlerspalte() {
        QFETCH(int, anzahl);
        QFETCH(QString, zelle);
        profil(s("M"));
        // Each source gets its own host, a1.de, a2.de and so on, so the number of sources equals
        // the number of retailers.
        for (int i = 1; i <= anzahl; ++i)
            quelle(QStringLiteral("https://www.a%1.de/p").arg(i), s("M"), QStringLiteral("N%1").arg(i));
        ProfileDialog d(*db);
        const int z = zeile_von(d, s("M"));
        QCOMPARE(d.tabelle->item(z, 2)->text(), zelle);
        QCOMPARE(d.tabelle->item(z, 1)->text(), anzahl ? QString::number(anzahl) : s("—"));
        // The tooltip is present as soon as there is a retailer, not only when the cell is
        // shortened.
        QCOMPARE(d.tabelle->item(z, 2)->toolTip().isEmpty(), anzahl == 0);
        waehlen(d, s("M"));
        // The content box names at most four, then an ellipsis without a count.
        QCOMPARE(d.inhaltsliste->text().contains(s("a4.de …")), anzahl > 4);
        QVERIFY(!d.inhaltsliste->text().contains(s("a5.de")));
    }

    void zugaenge_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QStringList>("angemeldet");
        QTest::addColumn<QStringList>("geprueft");
        const QString ordner = s("browser");
        QTest::newRow("leer") << QString() << QStringList{} << QStringList{};
        // Stored text that is no JSON, or JSON that is no object, gives two empty lists rather
        // than an error.
        QTest::newRow("kein json") << s("{nicht") << QStringList{} << QStringList{};
        QTest::newRow("liste") << s("[1,2]") << QStringList{} << QStringList{};
        // Only the exact status under the key "browser" counts. z.de and a.de are logged in and
        // come back sorted; g.de is checked. The others fall out: p.de has a different status,
        // x.de a capital letter, o.de a different folder key, k.de a string in place of an object,
        // and l.de no status.
        QTest::newRow("gemischt") << s(R"({"z.de":{"browser":{"status":"angemeldet"}},"a.de":{"browser":{"status":"angemeldet"}},)"
                                       R"("g.de":{"browser":{"status":"geprueft"}},"p.de":{"browser":{"status":"problem"}},)"
                                       R"("x.de":{"browser":{"status":"Angemeldet"}},"o.de":{"browser_anders":{"status":"angemeldet"}},)"
                                       R"("k.de":"kaputt","l.de":{"browser":{"zeit":"2026"}}})")
                                  << QStringList{s("a.de"), s("z.de")} << QStringList{s("g.de")};
    }
    void zugaenge() {
        QFETCH(QString, gespeichert);
        QFETCH(QStringList, angemeldet);
        QFETCH(QStringList, geprueft);
        // The setting maps retailer, then folder key, then status. The entries under "browser" are
        // the ones read for "Standard".
        db->einstellung_setzen(s("shop_zugangsstatus_v1"), gespeichert);
        const auto [a, g] = maerkte::_gepruefte_zugaenge(*db, s("Standard"));
        QCOMPARE(a, angemeldet);
        QCOMPARE(g, geprueft);
    }

    void inhalt_mit_zugang() {
        // A store key is outside text: it reaches the rich-text box escaped.
        db->einstellung_setzen(s("shop_zugangsstatus_v1"),
                               s(R"({"b.de":{"browser":{"status":"geprueft"}},"<i>x</i>.de":{"browser":{"status":"angemeldet"}}})"));
        {
            // Without browser data a recorded access does not count.
            ProfileDialog d(*db);
            QCOMPARE(d.tabelle->item(0, 4)->text(), t("noch nicht"));
            QVERIFY(!d.inhaltsliste->text().contains(t("Anmeldung bestätigt bei:")));
        }
        // The stored setting is the same as in the block above; only the browser data are new. A
        // new dialog is built because the first one read the state before they existed.
        zustand(s("Standard"));
        ProfileDialog d(*db);
        QCOMPARE(d.tabelle->item(0, 3)->text(), t("vorhanden"));
        QCOMPARE(d.tabelle->item(0, 4)->text(), t("ja"));
        const QString text = d.inhaltsliste->text();
        // indexOf() gives -1 for a missing text, so an >= 0 together with ge > an proves that both
        // headings are there and that the logins come first.
        const qsizetype an = text.indexOf(t("Anmeldung bestätigt bei:")), ge = text.indexOf(t("Zugang ohne Anmeldung geprüft bei:"));
        QVERIFY(an >= 0 && ge > an);
        QVERIFY(text.contains(s("&lt;i&gt;x&lt;/i&gt;.de")));
        QVERIFY(!text.contains(s("<i>")));
        QVERIFY(d.status->text().startsWith(s("„Standard“ hat einen geprüften Händlerzugang.")));
    }

    // The dialog and the retailer page decide a profile's access by one rule: a price read by
    // one of its sources confirms access in both, a stored confirmation only with browser data.
    void zugang_wie_haendlerseite_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("mit_zustand");
        QTest::addColumn<double>("preis");  // < 0: no reading
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("nichts") << s("") << true << -1.0 << s("");
        QTest::newRow("preis ohne eintrag") << s("") << true << 3.5 << s("geprueft");
        QTest::newRow("preis ohne zustand") << s("") << false << 3.5 << s("geprueft");
        // A price of 0 is written to the history like any other but proves no access; only a price
        // above 0 does.
        QTest::newRow("preis 0") << s("") << true << 0.0 << s("");
        // The stored login wins over the weaker "geprueft" that the price of 3.5 alone would give.
        QTest::newRow("angemeldet") << s("angemeldet") << true << 3.5 << s("angemeldet");
        QTest::newRow("angemeldet ohne zustand") << s("angemeldet") << false << -1.0 << s("");
    }
    void zugang_wie_haendlerseite() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, mit_zustand);
        QFETCH(double, preis);
        QFETCH(QString, erwartet);
        quelle(s("https://www.shop-a.de/1"), QString());
        // Taken directly after the insert, since another insert would change the last id. The
        // history row needs it to belong to this source.
        const qint64 id = db->con.letzte_id();
        // The rows use -1 for "no reading", so nothing is written for it; 0 passes this test and
        // gets its history row.
        if (preis >= 0) {
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                               {id, s("2026-03-01T08:00:00"), preis});
            db->con.commit();
        }
        if (mit_zustand) zustand(s("Standard"));
        if (!gespeichert.isEmpty()) shopzugang::_shopzugang_setzen(db.get(), s("shop-a.de"), s("Standard"), gespeichert);

        // The retailer page works on articles grouped by retailer. The one source here belongs to
        // shop-a.de, so the grouping is done by hand, and zugaenge_ermitteln() can be called
        // without building the page.
        std::map<QString, haendlerseite::Fach> faecher;
        for (db::Zeile& z : db->alle_artikel()) faecher[s("shop-a.de")].artikel.push_back(z);
        const auto seite = haendlerseite::Haendlerseite::zugaenge_ermitteln(*db, faecher).at(s("shop-a.de"));
        // No expected status means an empty result, not an entry with an empty status; otherwise
        // there is one pair of profile and status.
        const haendlerseite::Zugaenge soll =
            erwartet.isEmpty() ? haendlerseite::Zugaenge{} : haendlerseite::Zugaenge{{s("Standard"), erwartet}};
        QCOMPARE(seite, soll);

        ProfileDialog d(*db);
        const int z = zeile_von(d, s("Standard"));
        // The column does not tell the two kinds of access apart: "angemeldet" and "geprueft" both
        // read as "ja". The difference shows only in the content box, checked below.
        QCOMPARE(d.tabelle->item(z, 4)->text(), erwartet.isEmpty() ? t("noch nicht") : t("ja"));
        waehlen(d, s("Standard"));
        const QString inhalt = d.inhaltsliste->text();
        QCOMPARE(inhalt.contains(t("Anmeldung bestätigt bei:")), erwartet == s("angemeldet"));
        QCOMPARE(inhalt.contains(t("Zugang ohne Anmeldung geprüft bei:") + s("</b> shop-a.de")), erwartet == s("geprueft"));
        // This sentence belongs to a profile that has browser data but no access. Without browser
        // data and without access it must not appear.
        QCOMPARE(inhalt.contains(s("noch kein Händlerzugang")), erwartet.isEmpty() && mit_zustand);
        QCOMPARE(d.status->text().contains(s("hat einen geprüften Händlerzugang")), !erwartet.isEmpty());
    }

    void auswahl_ueber_neuladen() {
        profil(s("M"));
        ProfileDialog d(*db);
        waehlen(d, s("M"));
        // A profile sorted in before it: the selection follows the name.
        profil(s("A"));
        d.tabelle_laden();
        QCOMPARE(d._gewaehltes_profil(), std::optional<QString>(s("M")));
        // M moved from row 1 to row 2 because A was sorted in between it and "Standard". A
        // selection kept by row number would now point to A.
        QCOMPARE(zeile_von(d, s("M")), 2);
    }

    void vorwahl_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("erwartet");
        // The domain is found in the profile name regardless of case.
        QTest::newRow("name nennt domain") << s("SHOP-B.DE Nord") << s("shop-b.de");
        // With two domains in the name, the choice does not follow their order there: shop-b.de is
        // written first, yet shop-a.de is selected.
        QTest::newRow("zwei genannt") << s("shop-b.de und shop-a.de") << s("shop-a.de");
        QTest::newRow("keiner") << s("Filiale Nord") << QString();
    }
    void vorwahl() {
        QFETCH(QString, name);
        QFETCH(QString, erwartet);
        profil(name);
        // Both retailers get a source, so the rule for a profile's only retailer cannot apply and
        // the name has to decide.
        quelle(s("https://www.shop-a.de/1"), name);
        quelle(s("https://www.shop-b.de/1"), name, s("A2"));
        ProfileDialog d(*db);
        waehlen(d, name);
        QCOMPARE(d.haendlerwahl->currentData().toString(), erwartet);
        // No profile puts the chooser back on the placeholder at index 0, whatever was selected
        // before.
        d._haendler_vorwaehlen(std::nullopt);
        QCOMPARE(d.haendlerwahl->currentIndex(), 0);
    }

    void haendlerwahl() {
        quelle(s("https://www.zeta.de/1"), QString());
        quelle(s("https://www.zeta.de/2"), QString(), s("A2"));
        quelle(s("https://www.alpha.de/1"), QString(), s("A3"));
        // A source without an address has no domain and must not add an entry.
        quelle(QStringLiteral(""), QString(), s("A4"));
        ProfileDialog d(*db);
        // The catalogue's retailers and each article domain once.
        QCOMPARE(d.haendlerwahl->count(), 1 + int(haendler::als_dicts().size()) + 2);
        QCOMPARE(d.haendlerwahl->itemText(0), t("Händler auswählen …"));
        QCOMPARE(d.haendlerwahl->itemData(0).toString(), QString());
        const int alpha = d.haendlerwahl->findData(s("alpha.de"));
        QVERIFY(alpha > 0);
        // A retailer that is not in the catalogue has no name of its own, so its domain stands on
        // both sides; Metro below shows the form with a catalogue name.
        QCOMPARE(d.haendlerwahl->itemText(alpha), s("alpha.de  ·  alpha.de"));
        QVERIFY(d.haendlerwahl->findData(s("zeta.de")) > 0);
        QCOMPARE(d.haendlerwahl->itemText(d.haendlerwahl->findData(s("metro.de"))), s("Metro  ·  metro.de"));
        // The hint label of the dialog's own factory.
        bool hinweis = false;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->property("rolle").toString() == s("hinweis")) hinweis = l->wordWrap();
        QVERIFY(hinweis);
    }

    void schliessen() {
        ProfileDialog d(*db);
        d.show();
        auto* knoepfe = d.findChild<QDialogButtonBox*>();
        QVERIFY(knoepfe);
        QPushButton* zu = knoepfe->button(QDialogButtonBox::Close);
        QCOMPARE(zu->text(), t("Schließen"));
        zu->click();
        // Qt gives the Close button the reject role, yet here it ends the dialog as accepted.
        // Escape stays a rejection, so the two ways of closing differ in result().
        QCOMPARE(d.result(), int(QDialog::Accepted));
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
    }

    // --- commands ------------------------------------------------------------------------

    void anmelden() {
        profil(s("M"));
        quelle(s("https://www.shop-a.de/erste  "), s("Andere"));
        QList<QPair<QString, QString>> geoeffnet;
        // The fourth argument is the opener: the dialog hands it profile and address instead of
        // starting a browser itself. Recording the calls here lets the test run without the web
        // engine.
        ProfileDialog d(*db, nullptr, {}, [&](const QString& p, const QString& u) { geoeffnet.append({p, u}); });
        waehlen(d, s("M"));
        // Placeholder: only the hint.
        d.haendlerwahl->setCurrentIndex(0);
        d.anmelden();
        QVERIFY(geoeffnet.isEmpty());
        QCOMPARE(d.status->text(), t("Bitte zuerst neben dem Knopf einen Händler auswählen."));
        // A source of another profile gives the start address, trimmed.
        d.haendlerwahl->setCurrentIndex(d.haendlerwahl->findData(s("shop-a.de")));
        d.btn_anmelden->click();
        QCOMPARE(geoeffnet.size(), 1);
        QCOMPARE(geoeffnet[0], (QPair<QString, QString>{s("M"), s("https://www.shop-a.de/erste")}));

        // Without a source: the retailer's home page.
        ProfileDialog ohne(*db, nullptr, {}, [&](const QString& p, const QString& u) { geoeffnet.append({p, u}); });
        ohne.haendlerwahl->addItem(s("x"), s("neu.de"));
        ohne.haendlerwahl->setCurrentIndex(ohne.haendlerwahl->count() - 1);
        ohne.anmelden();
        QCOMPARE(geoeffnet.last(), (QPair<QString, QString>{s("Standard"), s("https://www.neu.de/")}));

        // Without an opener nothing happens, a double click neither.
        // A double click does the same as the button (the reload preselected the placeholder again).
        d.haendlerwahl->setCurrentIndex(d.haendlerwahl->findData(s("shop-a.de")));
        // Emitting the signal replaces a real double click, so neither a visible window nor mouse
        // coordinates are needed. It is the third recorded call, after one from each of the two
        // dialogs.
        emit d.tabelle->doubleClicked(d.tabelle->model()->index(zeile_von(d, s("M")), 0));
        QCOMPARE(geoeffnet.size(), 3);
        QCOMPARE(geoeffnet.last().second, s("https://www.shop-a.de/erste"));

        // Without an opener nothing happens.
        ProfileDialog leer(*db);
        // Index 1 is a real retailer, so the silence that follows comes from the missing opener
        // and not from the hint about the placeholder.
        leer.haendlerwahl->setCurrentIndex(1);
        const QString vorher = leer.status->text();
        leer.anmelden();
        emit leer.tabelle->doubleClicked(leer.tabelle->model()->index(0, 0));
        QCOMPARE(leer.status->text(), vorher);
        QCOMPARE(geoeffnet.size(), 3);
    }

    void umbenennen() {
        profil(s("M"));
        profil(s("Belegt"));
        quelle(s("https://www.shop-a.de/1"), s("M"));
        ProfileDialog d(*db);
        testbib::Antworten antworten;
        // Standard: nothing asked.
        d.umbenennen();
        QVERIFY(antworten.gefragt().isEmpty());

        waehlen(d, s("M"));
        // The input is trimmed before it is compared, so this equals the present name and ends the
        // command without a message.
        antworten.text(s("  M  "));  // unchanged
        d.umbenennen();
        antworten.text(s("Belegt"));
        d.umbenennen();
        // Two text prompts and one message: the unchanged name asks once, the taken name asks once
        // and then brings the refusal at index 2.
        QCOMPARE(antworten.gefragt().size(), 3);
        QCOMPARE(antworten.gefragt()[2].titel, t("Name nicht möglich"));
        QVERIFY(!d.geaendert);

        // Read before the rename, because "M" cannot be looked up afterwards. The folder must stay
        // the same, since it holds the login; only the name pointing to it changes, in the
        // database and in the browser's map, and the sources move to the new name.
        const QString ordner = db->profil_ordner(s("M"));
        antworten.text(s(" Neu "));
        d.umbenennen();
        QVERIFY(d.geaendert);
        QCOMPARE(d.status->text(), t("Heißt jetzt „{name}“. Die Anmeldung bleibt erhalten.", {{u"name", s("Neu")}}));
        QCOMPARE(db->profil_ordner(s("Neu")), ordner);
        QCOMPARE(browser::ordnerzuordnung().at(s("Neu")), ordner);
        QCOMPARE(db->artikel_im_profil(s("Neu")), 1);
        QVERIFY(zeile_von(d, s("M")) < 0 && zeile_von(d, s("Neu")) >= 0);
    }

    void notiz() {
        ProfileDialog d(*db);
        testbib::Antworten antworten;
        antworten.text(s("  Kunde 42 "));
        d.notiz_aendern();
        QCOMPARE(antworten.gefragt()[0].titel, t("Notiz"));
        QCOMPARE(d.tabelle->item(0, 5)->text(), s("Kunde 42"));
        QVERIFY(d.geaendert);
        // An empty optional stands for a cancelled prompt: the note stays. Text of blanks only,
        // further down, is an answer and clears the note.
        antworten.text(std::nullopt);
        d.notiz_aendern();
        QCOMPARE(antworten.gefragt()[1].vorgabe, s("Kunde 42"));
        QCOMPARE(d.tabelle->item(0, 5)->text(), s("Kunde 42"));
        antworten.text(s("   "));
        d.notiz_aendern();
        QCOMPARE(d.tabelle->item(0, 5)->text(), QString());
    }

    // The note the program gives "Standard" is shown in the interface language; saved as
    // shown it stays stored as it was, and a note the user writes is kept as written.
    void notiz_des_programms() {
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        // Reads the note from the database and not from the table, because the dialog may show a
        // translation of what is stored.
        const auto gespeichert = [this] {
            for (const db::Zeile& p : db->profile())
                if (db::als_text(p[u"name"]) == u"Standard") return db::als_text(p[u"beschreibung"]);
            return QString();
        };
        // The values are only collected while English is active and compared after the switch
        // back. A failing QCOMPARE leaves the function at once, so a comparison in between could
        // leave the later tests running in English.
        QString gezeigt, vorgabe, danach;
        {
            ProfileDialog d(*db);
            gezeigt = d.tabelle->item(0, 5)->text();
            testbib::Antworten antworten;
            // Exactly the text that is shown, as if the user had confirmed the prompt unchanged.
            // The German original must survive this in the database.
            antworten.text(s("Original logins and market choice"));
            d.notiz_aendern();
            vorgabe = antworten.gefragt()[0].vorgabe;
            danach = gespeichert();
            antworten.text(s("Filiale Süd"));
            d.notiz_aendern();
        }
        sprache::waehlen(s("de"));
        QCOMPARE(gezeigt, s("Original logins and market choice"));
        QCOMPARE(vorgabe, gezeigt);
        QCOMPARE(danach, db::STANDARD_PROFILNOTIZ.toString());
        QCOMPARE(gespeichert(), s("Filiale Süd"));
    }

    void loeschen_data() {
        QTest::addColumn<int>("artikel");
        QTest::addColumn<int>("antwort");
        QTest::newRow("ohne artikel, ja") << 0 << int(QMessageBox::Yes);
        QTest::newRow("drei artikel, ja") << 3 << int(QMessageBox::Yes);
        QTest::newRow("drei artikel, nein") << 3 << int(QMessageBox::No);
    }
    void loeschen() {
        QFETCH(int, artikel);
        QFETCH(int, antwort);
        profil(s("M"));
        for (int i = 0; i < artikel; ++i) quelle(QStringLiteral("https://www.a.de/%1").arg(i), s("M"), QString::number(i));
        // Asked for while the profile still exists; after the deletion the name no longer leads to
        // this folder.
        const QString ordner = browser::speicherort(s("M"));
        ProfileDialog d(*db);
        testbib::Antworten antworten;
        // "Standard" is selected when the dialog opens, and the command must return without
        // asking.
        d.loeschen();  // Standard
        QVERIFY(antworten.gefragt().isEmpty());
        waehlen(d, s("M"));
        antworten.knopf(static_cast<QMessageBox::StandardButton>(antwort));
        d.loeschen();
        QCOMPARE(antworten.gefragt().size(), 1);
        const QString frage = antworten.gefragt()[0].text;
        QVERIFY(frage.startsWith(t("„{name}“ löschen?", {{u"name", s("M")}}) + s("\n\n")));
        QVERIFY(frage.endsWith(t("Die hinterlegte Anmeldung geht dabei verloren.")));
        // The sentence about sources moving appears only if there are any; with none the question
        // goes without it.
        QCOMPARE(frage.contains(s("3 Quellen laufen danach über „Standard“")), artikel == 3);
        const bool ja = antwort == QMessageBox::Yes;
        QCOMPARE(d.geaendert, ja);
        QCOMPARE(zeile_von(d, s("M")) < 0, ja);
        if (ja) {
            QCOMPARE(d.status->text(), QStringLiteral("Profil gelöscht. %1 Artikel laufen jetzt über „Standard“.").arg(artikel));
            // "Standard" had no sources before, so its count afterwards is exactly the number
            // taken over from "M".
            QCOMPARE(db->artikel_im_profil(s("Standard")), artikel);
        }
        // The folder with the login stays on disk.
        QVERIFY(QDir(ordner).exists());
    }

    void ordnerwahl_meidet_reste() {
        // A deleted profile left its folder: the next one of that name must not inherit it.
        profil(s("Markt X"));
        // The folder name comes from the profile name: lower case, with the blank as an
        // underscore, after the prefix "browser_".
        QCOMPARE(db->profil_ordner(s("Markt X")), s("browser_markt_x"));
        zustand(s("Markt X"));
        QVERIFY(db->profil_loeschen(s("Markt X")).first);
        profil(s("Markt X"));
        QCOMPARE(db->profil_ordner(s("Markt X")), s("browser_markt_x_2"));
        QVERIFY(!browser::profil_eingerichtet(s("Markt X")));
    }

    // --- tour button ---------------------------------------------------------------------

    void tour_knopf() {
        QDialog dialog;
        dialog.resize(400, 300);
        auto* ziel = new QPushButton(s("Ziel"), &dialog);
        int aufrufe = 0;
        // The steps are handed over as a function and counted, which shows that they are fetched
        // per started tour and not when the button is made.
        auto schritte = [&] {
            ++aufrufe;
            // A step holds a function for its target and not the widget itself, so the target is
            // looked up only when the step needs it.
            return std::vector<rundgang::Schritt>{{[ziel] { return ziel; }, s("T"), s("X"), {}}};
        };
        QPushButton* knopf = rundgang::tour_knopf(&dialog, db.get(), schritte);
        QCOMPARE(knopf->text(), s("?"));
        QCOMPARE(knopf->width(), 30);
        QCOMPARE(knopf->toolTip(), t("Geführte Tour durch dieses Fenster – hebt die Bedienelemente Schritt für Schritt hervor."));
        dialog.show();
        knopf->click();
        // The running tour is kept as a dynamic property of the dialog. The button finds it there
        // on a second click, and beenden() must clear it, or no further tour could start.
        auto* tour = qobject_cast<rundgang::Rundgang*>(dialog.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        QVERIFY(tour);
        QVERIFY(tour->isVisible());
        knopf->click();  // a running tour stays
        QCOMPARE(aufrufe, 1);
        QCOMPARE(dialog.findChildren<rundgang::Rundgang*>().size(), 1);
        tour->beenden();
        QVERIFY(!dialog.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        knopf->click();
        QCOMPARE(aufrufe, 2);

        // The value "0" for this setting hides the help buttons. Without a database, as in the
        // last line, there is no setting to read, and the button is still created with its own
        // tooltip.
        db->einstellung_setzen(s("hilfe_knoepfe"), s("0"));
        QVERIFY(rundgang::tour_knopf(&dialog, db.get(), schritte, s("eigen"))->isHidden());
        QCOMPARE(rundgang::tour_knopf(&dialog, nullptr, schritte, s("eigen"))->toolTip(), s("eigen"));
    }

    void tour_schritte() {
        ProfileDialog d(*db);
        const auto schritte = d._tour_schritte();
        // Three steps, each with a target that exists in the dialog as soon as it is built, before
        // it is shown.
        QCOMPARE(schritte.size(), size_t(3));
        QCOMPARE(schritte[0].ziel(), static_cast<QWidget*>(d.tabelle));
        QCOMPARE(schritte[1].ziel(), static_cast<QWidget*>(d.btn_neu));
        QCOMPARE(schritte[2].ziel(), static_cast<QWidget*>(d.btn_anmelden));
        QVERIFY(!schritte[1].text.contains(s(" du ")));
    }

    // --- the main window's command ---------------------------------------------------------

    void verwalten() {
        QWidget fenster;
        int tabelle = 0, filter = 0;
        QStringList meldungen;
        // The command reaches the main window only through these callbacks, so a plain QWidget and
        // two counters can take its place.
        shopbefehle::Shopbefehle::Anbindung a;
        a.eltern = &fenster;
        a.tabelle_laden = [&] { ++tabelle; };
        a.filterlisten_fuellen = [&] { ++filter; };
        a.meldung = [&](const QString& m) { meldungen << m; };
        shopbefehle::Shopbefehle befehle(*db, a);

        befehle.maerkte_verwalten();
        // A QPointer turns null when the dialog is destroyed, which makes the deletion observable
        // below without touching a dangling pointer.
        QPointer<QDialog> erster = befehle.maerkte_dialog();
        QVERIFY(erster && erster->isVisible());
        // Not modal: the main window's other windows keep taking input.
        QVERIFY(!erster->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        // A second call while the dialog is open must reuse it; two dialogs would each hold their
        // own view of the profiles.
        befehle.maerkte_verwalten();
        QCOMPARE(befehle.maerkte_dialog(), erster.data());
        QCOMPARE(fenster.findChildren<ProfileDialog*>().size(), 1);

        // Unchanged: only the folder map is applied again.
        db->con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Direkt', 'browser_direkt')");
        db->con.commit();
        erster->reject();
        QCOMPARE(browser::ordnerzuordnung().at(s("Direkt")), s("browser_direkt"));
        QCOMPARE(tabelle, 0);
        // The dialog may be deleted only once control returns to the event loop, so this polls
        // instead of checking at once.
        QTRY_VERIFY(!erster);

        befehle.maerkte_verwalten();
        auto* zweiter = qobject_cast<ProfileDialog*>(befehle.maerkte_dialog());
        QVERIFY(zweiter);
        // Set by hand in place of a real edit. The flag makes closing reload the table and the
        // filter lists once each and report it; the counters were still 0 after the unchanged
        // dialog.
        zweiter->geaendert = true;
        zweiter->accept();
        QCOMPARE(tabelle, 1);
        QCOMPARE(filter, 1);
        QCOMPARE(meldungen, QStringList{t("Märkte und Anmeldungen aktualisiert.")});
        // The command gives up its pointer as soon as the dialog is closed, without waiting for
        // the deletion, so that the next call opens a new one.
        QVERIFY(!befehle.maerkte_dialog());
    }
};

// Generates main() with the application object that the widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMaerkte)
#include "test_maerkte.moc"
