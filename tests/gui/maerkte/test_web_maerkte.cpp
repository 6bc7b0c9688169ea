// The market profiles dialog with the web engine: copying a profile's state into a new
// profile, the commands locked while the copy waits, and a shop window opened from the dialog
// taking input while the dialog stays open.
#include "arbeitsfenster/arbeitsfenster.h"
#include "bib/antworten.h"
#include "bib/shopfenster_warten.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "maerkte/profiledialog.h"
#include "shopbefehle/shopbefehle.h"
#include "shopfenster/shopfenster.h"
#include "sprache/sprache.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QWebEngineProfile>

#include <memory>

using maerkte::ProfileDialog;
using sprache::t;

namespace {
// Decodes as UTF-8 because the expected texts hold characters such as „ and –, which a Latin-1
// conversion would garble.
QString s(const char* text) { return QString::fromUtf8(text); }

// Creates the missing parent folders first, since opening a QFile does not. The file is flushed
// and closed when `datei` goes out of scope, so its content is on disk once the call returns.
void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QDir().mkpath(QFileInfo(pfad).path());
    QFile datei(pfad);
    QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
    datei.write(inhalt);
}
}  // namespace

// Qt Test runs all slots on one object, so `nummer` keeps counting from case to case: the first
// case opens maerkte_1.db, the second maerkte_2.db.
class TestWebMaerkte : public QObject {
    Q_OBJECT
    int nummer = 0;
    std::unique_ptr<db::Datenbank> db;

private slots:
    void init() {
        // The web test has one data folder per process: every case gets a database of its own.
        db = std::make_unique<db::Datenbank>(QDir(db::data_dir()).filePath(QStringLiteral("maerkte_%1.db").arg(++nummer)));
        // The folder mapping is read elsewhere without naming a database, so it has to be reloaded
        // whenever the database behind it is replaced.
        browser::ordnerzuordnung_aus(*db);
    }
    void cleanup() { db.reset(); }

    // Runs `anlegen()` twice on one dialog: first with the name prompt cancelled, which must
    // change nothing, then with a name, while a timer looks at the dialog in the middle of the
    // copy.
    void anlegen_gesperrt() {
        // The source has stored browser data, and its profile is open, so the copy waits for
        // the engine in nested event loops.
        schreiben(QDir(browser::speicherort(s("Standard"))).filePath(s("Local Storage/leveldb/000003.log")), "filiale=nord");
        QVERIFY(browser::profil(s("Standard")));
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES ('A1', 'https://www.kette-nord.test/p', '')");
        db->con.commit();

        ProfileDialog d(*db);
        d.show();
        QCOMPARE(d.haendlerwahl->currentData().toString(), s("kette-nord.test"));
        testbib::Antworten antworten;
        // No value stands for a cancelled prompt: one question is recorded and `geaendert` stays
        // false.
        antworten.text(std::nullopt);
        d.anlegen();
        QCOMPARE(antworten.gefragt().size(), 1);
        // The suggestion: the domain's first label, title-cased.
        QCOMPARE(antworten.gefragt()[0].vorgabe, s("Kette-Nord – neuer Markt"));
        QVERIFY(!d.geaendert);

        bool lief = false, gesperrt = false, knoepfe_aus = false, blieb_offen = false;
        // Starts at -1 so that a probe that never ran cannot pass for zero questions.
        int gefragt_waehrend = -1;
        // Must be armed before `anlegen()`, which returns only after the copy. The callback then
        // runs in the nested event loops, and `lief` proves that it did. It only records values,
        // as a failing QVERIFY in here would leave the lambda and not the test.
        QTimer::singleShot(60, &d, [&] {
            lief = true;
            gesperrt = d.gesperrt();
            knoepfe_aus = !d.btn_neu->isEnabled() && !d.btn_loeschen->isEnabled() && !d.btn_anmelden->isEnabled() &&
                          !d.tabelle->isEnabled();
            // Earlier prompts are already in the list, so only the difference shows whether the
            // two locked commands asked anything.
            const int vorher = antworten.gefragt().size();
            d.notiz_aendern();
            d.anlegen();
            gefragt_waehrend = antworten.gefragt().size() - vorher;
            d.reject();
            blieb_offen = d.isVisible();
        });
        // The blanks around the name must be gone from the stored profile: " Nord 2 " is selected
        // below as "Nord 2".
        antworten.text(s(" Nord 2 "));
        d.anlegen();
        QVERIFY(lief);
        QVERIFY(gesperrt);
        QVERIFY(knoepfe_aus);
        QCOMPARE(gefragt_waehrend, 0);
        QVERIFY(blieb_offen);
        QVERIFY(!d.gesperrt());
        QVERIFY(d.btn_neu->isEnabled() && d.tabelle->isEnabled());

        QVERIFY(d.geaendert);
        QCOMPARE(d._gewaehltes_profil(), std::optional<QString>(s("Nord 2")));
        QVERIFY(d.btn_loeschen->isEnabled());
        const QString status = d.status->text();
        QVERIFY2(status.startsWith(s("Profil „Nord 2“ angelegt. ")), qPrintable(status));
        // The hint names the dialog's own button, and the entry it speaks of is the selected one.
        QVERIFY(status.endsWith(t("Der neue Eintrag ist ausgewählt: jetzt „{knopf}“ drücken. Dort kann der andere "
                                  "Standort gefahrlos gesucht werden; „{quelle}“ bleibt unverändert.",
                                  {{u"knopf", d.btn_anmelden->text()}, {u"quelle", s("Standard")}})));
        QCOMPARE(d.btn_anmelden->text(), t("Händler öffnen und anmelden …"));
        QVERIFY(d.btn_anmelden->isVisible() && d.btn_anmelden->isEnabled());
        // The file written for the source at the start now lies under the new profile's own
        // storage folder, so the browser data was really copied.
        QVERIFY(QFileInfo::exists(QDir(browser::speicherort(s("Nord 2"))).filePath(s("Local Storage/leveldb/000003.log"))));
        d.close();
        QVERIFY(!d.isVisible());
    }

    // "  Markt " matches the existing "Markt" only once trimmed. Two entries are recorded, the
    // name prompt and then the refusal. With no article in this database there is no domain to
    // build a suggestion from, so the neutral text is offered.
    void anlegen_abgelehnt() {
        db->profil_anlegen(s("Markt"));
        // `profil_anlegen` was called on the database directly, so the mapping is read again to
        // include the new profile.
        browser::ordnerzuordnung_aus(*db);
        ProfileDialog d(*db);
        testbib::Antworten antworten;
        antworten.text(s("  Markt "));
        d.anlegen();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt()[0].vorgabe, s("Neuer Markt – in Prüfung"));
        QCOMPARE(antworten.gefragt()[1].titel, t("Nicht angelegt"));
        QCOMPARE(antworten.gefragt()[1].text, s("Ein Profil namens „Markt“ gibt es bereits."));
        QVERIFY(!d.geaendert);
    }

    // The name "Filiale" would lead to browser_filiale, which is taken on disk though no profile
    // uses it. The new profile must get browser_filiale_2, or it would start with the old login.
    void anlegen_ohne_sitzung_meidet_resteordner() {
        // A deleted profile "Filiale" left its folder with a login on disk.
        schreiben(QDir(db::data_dir()).filePath(s("browser_filiale/Cookies")), "alt");
        ProfileDialog d(*db);
        testbib::Antworten antworten;
        antworten.text(s("Filiale"));
        d.anlegen();
        QCOMPARE(db->profil_ordner(s("Filiale")), s("browser_filiale_2"));
        QVERIFY(d.geaendert);
        // The mapping in memory must agree with the database without a reload by the test.
        QCOMPARE(browser::ordnerzuordnung().at(s("Filiale")), s("browser_filiale_2"));
    }

    void shopfenster_nimmt_eingaben() {
        db->con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES ('A1', 'https://www.shopfenster.test/index.html', '')");
        db->con.commit();
        QWidget haupt;
        haupt.resize(800, 600);
        haupt.show();
        // Declared after `haupt` and before `befehle`, so it outlives the commands that hold its
        // address and goes before its parent widget.
        arbeitsfenster::Register register_(&haupt);
        shopbefehle::Shopbefehle::Anbindung a;
        a.eltern = &haupt;
        a.arbeitsfenster = &register_;
        shopbefehle::Shopbefehle befehle(*db, a);
        befehle.maerkte_verwalten();
        auto* d = qobject_cast<ProfileDialog*>(befehle.maerkte_dialog());
        QVERIFY(d);
        QCOMPARE(d->haendlerwahl->currentData().toString(), s("shopfenster.test"));
        d->btn_anmelden->click();
        const auto fenster = haupt.findChildren<shopfenster::ShopFenster*>();
        QCOMPARE(fenster.size(), 1);
        shopfenster::ShopFenster* shop = fenster.first();
        QVERIFY(testbib::shopfenster_geladen(*shop, s("https://www.shopfenster.test/index.html")));
        QVERIFY(d->isVisible());
        // A modal dialog would block the shop window, so staying visible is not enough: the dialog
        // must also not be modal.
        QVERIFY(!QApplication::activeModalWidget());

        // Keys through the window system, which refuses them to a window a modal one blocks.
        shop->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shop));
        shop->adresse->setFocus();
        shop->adresse->clear();
        for (const char c : {'m', 'a', 'r', 'k', 't'}) QTest::keyClick(shop->windowHandle(), c);
        // Polls, because key events sent through the window system reach the field by way of the
        // event loop.
        QTRY_COMPARE(shop->adresse->text(), s("markt"));
        d->accept();
        // Once the dialog is accepted, the commands object must no longer hand it out.
        QVERIFY(!befehle.maerkte_dialog());
        shop->close();
    }
};

KELVARO_WEBTEST_MAIN(TestWebMaerkte)
#include "test_web_maerkte.moc"
