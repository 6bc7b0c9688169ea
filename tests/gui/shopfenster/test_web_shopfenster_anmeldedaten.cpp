// Stored web logins in the shop window against the test web: when the login button may be
// used and what it says, the info line per profile, the login dialog and what follows it, and
// filling a stored login into real pages (exact host, https only, visible empty fields, never
// submitted, out of reach of the page's own scripts).
#include "anmeldedaten/anmeldedaten.h"
#include "anmeldedaten_dialoge/anmeldedialog.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/shopfenster_warten.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "plattform/geheimnisse.h"
#include "plattform/geheimnisse_attrappe.h"
#include "shopfenster/shopfenster.h"
#include "sprache/sprache.h"
#include "webjs/anmeldung_fuellen.h"
#include "webjs/produktdaten.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

using shopfenster::ShopFenster;
using plattform::Geheimnisattrappe;

namespace {

// Decodes the literal as UTF-8, so umlauts and bytes written as hex escapes arrive as characters.
// The text ends at the first NUL byte, so a value with an embedded NUL cannot be built this way.
QString s(const char* t) { return QString::fromUtf8(t); }

const QString LOGIN_HOST = QStringLiteral("login.anmelde-shop.test");
const QString ANMELDEN = QStringLiteral("https://login.anmelde-shop.test/anmelden.html");
const QString ZWEISTUFIG = QStringLiteral("https://login.anmelde-shop.test/zweistufig.html");
const QString NUR_PASSWORT = QStringLiteral("https://login.anmelde-shop.test/nur_passwort.html");
const QString VORBEFUELLT = QStringLiteral("https://login.anmelde-shop.test/vorbefuellt.html");
// Same host and path as ANMELDEN with only the scheme changed, so a missing fill here can only
// come from the scheme.
const QString HTTP_ZWILLING = QStringLiteral("http://login.anmelde-shop.test/anmelden.html");
const QString ANDERER_HOST = QStringLiteral("https://www.anmelde-shop.test/anmelden.html");

// A user name and a password that would break a script built by plain text replacement.
const QString BENUTZER = s("__PASSWORT__\"'\\ kunde@example.test");
// Besides quotes, a backslash and a closing script tag it holds U+2028 and U+2029. It also names
// the placeholders of the other values, while BENUTZER names this one, so replacing one
// placeholder after the other would insert a value into a value. The letters after the separators
// must not be hex digits, or they would become part of the escape before them.
const QString PASSWORT = s("a\"b'c\\d</script>\xC3\xBC\xE2\x82\xAC\xE2\x80\xA8x\xE2\x80\xA9y __BENUTZER__ __HOST__");

// Just the beginning of the message, because the name of the store follows it. The tests wait for
// this prefix to learn that a fill has reported.
const QString MELDUNG_EINGEFUEGT_ANFANG = s("Anmeldedaten wurden aus dem ");

// Lifts members of the real window to public and changes no behaviour, so the tests drive the same
// code the program runs.
class Pruefenster : public ShopFenster {
public:
    using ShopFenster::ShopFenster;
    using ShopFenster::_aktueller_login_host;
    using ShopFenster::_anmeldedaten_aktiv;
    using ShopFenster::_anmeldedaten_einfuellen;
    using ShopFenster::_anmeldedaten_knopf_aktualisieren;
    using ShopFenster::_anmeldedaten_oeffnen;
    using ShopFenster::_browser_melden;
    using ShopFenster::_oeffnen;
    using ShopFenster::eingefuegt;
};

using testbib::shopfenster_geladen;

// Goes through the address field as a user would and then waits for the load. Callers must check
// the result, since later steps assume that the page is there.
bool oeffnen(Pruefenster& f, const QString& adresse) {
    f.adresse->setText(adresse);
    f._oeffnen();
    return shopfenster_geladen(f, adresse);
}

// Runs `js` in the program's own world and waits for its answer. Script answers of one page
// and world come back in order, so this also waits for every fill started before it.
QVariant welt_skript(QWebEnginePage& seite, const QString& js, int zeit_ms = 10000) {
    // Shared between this function and the callback: after a timeout the answer may still arrive
    // when this function has returned, and the captured pointer then keeps the target alive.
    struct Stand {
        bool fertig = false;
        QVariant wert;
    };
    auto stand = std::make_shared<Stand>();
    seite.runJavaScript(js, webjs::DATEN_WELT, [stand](const QVariant& v) {
        stand->wert = v;
        stand->fertig = true;
    });
    // The result of the wait is not passed on. After a timeout the caller gets an invalid
    // QVariant, which reads as an empty string or as zero.
    testbib::warten_bis([&] { return stand->fertig; }, zeit_ms);
    return stand->wert;
}

// The script does nothing itself; its answer merely queues behind those of fills already started.
// A fill still waiting for its timer is not covered, so the test clock has to be advanced first.
void abwarten(ShopFenster& f) { welt_skript(*f.ansicht->page(), QStringLiteral("1")); }

// The id is pasted between single quotes without escaping, so it must not contain a quote or a
// backslash.
QString feldwert(ShopFenster& f, const QString& id) {
    return testbib::skript(*f.ansicht->page(), QStringLiteral("document.getElementById('%1').value").arg(id)).toString();
}

// A missing attribute would give null; the fallback turns it into an empty string. A test
// comparing with QString() therefore accepts both an absent and an empty attribute.
QString attribut(ShopFenster& f, const QString& name) {
    return testbib::skript(*f.ansicht->page(), QStringLiteral("document.body.getAttribute('%1') || ''").arg(name))
        .toString();
}

// A function rather than a constant, so the store's name is asked for when a test needs it and not
// during static initialisation.
QString tooltip_nicht_verfuegbar() {
    return s("Der ") + anmeldedaten_dialoge::speichername() + s(" ist nicht verfügbar.");
}
// Storing is allowed in the settings, and the texts send the user there.
const QString TOOLTIP_AUS = QStringLiteral("Zuerst unter Einstellungen → Erweitert ausdrücklich erlauben.");
// Expected when the setting is on but no page has been opened, so there is no login host yet.
const QString TOOLTIP_OHNE_HOST = QStringLiteral("Zuerst die Anmeldeseite des Händlers öffnen.");
// Spells out the login host, so it has to change together with LOGIN_HOST.
const QString TOOLTIP_BEREIT = s("Sicher für die exakte Login-Domain login.anmelde-shop.test und das aktuell gewählte "
                                 "Marktprofil speichern. Das Formular wird niemals automatisch abgesendet.");

// Answers the next modal login dialog once it shows: `antwort` gets the dialog; the dialog
// is rejected afterwards if the answer left it open.
void dialog_beantworten(std::function<void(anmeldedaten_dialoge::AnmeldedatenDialog&)> antwort,
                        bool* gesehen = nullptr, int versuche = 250) {
    // Opening a modal dialog blocks the calling test, so the answer has to be scheduled beforehand
    // and run from the dialog's own event loop. The function lives on the heap because the tries
    // happen after this helper has returned.
    auto versuch = std::make_shared<std::function<void(int)>>();
    *versuch = [antwort, gesehen, versuch](int rest) {
        // The cast gives null for any other modal window, such as a message box, and that counts
        // as not there yet.
        auto* dlg = qobject_cast<anmeldedaten_dialoge::AnmeldedatenDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            // One look about every 20 ms. With the default of 250 the tries last about five
            // seconds; with 3 there are four looks (rest 3, 2, 1, 0) within about 60 ms. After the
            // last one it gives up quietly and `gesehen` keeps its value.
            if (rest > 0) QTimer::singleShot(20, [versuch, rest] { (*versuch)(rest - 1); });
            return;
        }
        // Set before the answer runs, because the answer may delete the dialog or its window.
        if (gesehen) *gesehen = true;
        // Turns null when the answer deletes the dialog; the plain pointer would dangle in the
        // check after the call.
        QPointer<anmeldedaten_dialoge::AnmeldedatenDialog> zeiger(dlg);
        antwort(*dlg);
        // A dialog left open would keep the test blocked inside the call that opened it.
        if (zeiger && zeiger->isVisible()) zeiger->reject();
    };
    // The zero timer hands control back to the test, which then opens the dialog. The first try
    // runs as soon as an event loop spins, so this helper must be called before the opening call.
    QTimer::singleShot(0, [versuch, versuche] { (*versuch)(versuche); });
}

// Presses the real Save button instead of calling a slot, so the dialog's own checks and storing
// run. The dialog needs a button box with a Save button, as neither look-up is tested for null.
void speichern_klicken(anmeldedaten_dialoge::AnmeldedatenDialog& dlg, const QString& benutzer,
                       const QString& passwort) {
    dlg.benutzer()->setText(benutzer);
    dlg.passwort()->setText(passwort);
    dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
}

// Counts the reads logged since the log was last cleared, so a test that wants the reads of one
// step must clear `protokoll` just before it. The trailing space in the prefix keeps out entries
// whose first word merely begins the same way.
int lesungen(const Geheimnisattrappe& speicher) {
    int n = 0;
    for (const QString& zeile : speicher.protokoll)
        if (zeile.startsWith(QLatin1String("lesen "))) ++n;
    return n;
}

}  // namespace

// init() gives each test row a new store double, folder and database, so rows do not depend on
// their order. The windows are created inside the tests and get the database as a bare pointer, so
// they must be gone before cleanup() runs.
class TestWebShopfensterAnmeldedaten : public QObject {
    Q_OBJECT

    Geheimnisattrappe* speicher = nullptr;
    // Declared before the database so that even plain member destruction, which runs in reverse
    // order, closes the database before its folder goes.
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    // Takes the raw text instead of a bool, so that rows can also store values such as "true",
    // which must not count as switched on.
    void aktiv_setzen(const QString& wert) {
        datenbank->einstellung_setzen(s("web_anmeldedaten_aktiv"), wert);
        datenbank->con.commit();
    }

private slots:
    // Qt Test calls this before every test function and again for every data row.
    void init() {
        testbib::testweb().anfragen_leeren();
        auto neu = std::make_unique<Geheimnisattrappe>();
        // The address has to be taken before the move, which leaves `neu` null. From then on
        // `speicher` does not own the double, and the next call replaces it.
        speicher = neu.get();
        plattform::geheimnisspeicher_setzen(std::move(neu));
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/anmeldedaten.db")));
        // A second profile beside the standard one, needed by the test that switches profiles.
        datenbank->profil_anlegen(s("Markt Süd"));
        datenbank->con.commit();
    }
    void cleanup() {
        // The database must be closed before the folder holding its file is removed; the reverse
        // order would pull an open file away.
        datenbank.reset();
        ordner.reset();
    }
    // Runs once after the last test function. Between rows no reset is needed, because init()
    // installs a new double anyway.
    void cleanupTestCase() { plattform::geheimnisspeicher_setzen(nullptr); }

    // --- the fill script on its own ------------------------------------------------------

    void antwort_lesen_data() {
        // The answer is the number of filled fields, at most two. Whatever is not a whole number
        // from 0 to 2 has to read as 0, which the window treats as nothing filled.
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<int>("anzahl");
        QTest::newRow("keine") << QVariant() << 0;
        QTest::newRow("0") << QVariant(0.0) << 0;
        QTest::newRow("1") << QVariant(1.0) << 1;
        QTest::newRow("2") << QVariant(2.0) << 2;
        // Whole numbers are accepted in other numeric types too, not just as the double that
        // JavaScript numbers usually arrive as.
        QTest::newRow("2 als int") << QVariant(2) << 2;
        QTest::newRow("2 als longlong") << QVariant(qlonglong(2)) << 2;
        QTest::newRow("3") << QVariant(3.0) << 0;
        QTest::newRow("-1") << QVariant(-1.0) << 0;
        QTest::newRow("1.5") << QVariant(1.5) << 0;
        // NaN fails every ordinary comparison, so a range check written the wrong way round would
        // let it through.
        QTest::newRow("NaN") << QVariant(qQNaN()) << 0;
        // QVariant would gladly convert this text to 2 and the bool in the next row to 1, so the
        // reader has to look at the type and not just at the converted value.
        QTest::newRow("Text") << QVariant(s("2")) << 0;
        QTest::newRow("wahr") << QVariant(true) << 0;
        QTest::newRow("Liste") << QVariant(QVariantList{2.0}) << 0;
    }
    void antwort_lesen() {
        QFETCH(QVariant, antwort);
        QFETCH(int, anzahl);
        QCOMPARE(webjs::anmeldung_fuellen_lesen(antwort), anzahl);
    }

    // The three values reach the script exactly, whatever they hold, and the script text is
    // plain ASCII (no raw line or paragraph separator).
    void werte_kommen_unveraendert_an_data() {
        // Each row goes through the script builder and back through a JavaScript engine, so both
        // the escaping and its reading by the engine are covered.
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("passwort");
        QTest::newRow("Platzhalter und Zeichen") << BENUTZER << PASSWORT;
        // Raw line breaks would end a JavaScript string literal early, and control characters must
        // survive as well.
        QTest::newRow("Zeilenumbrueche") << s("a\nb") << s("x\r\ny\nz\t\x01");
        // These characters take two UTF-16 units each, so escaping unit by unit must write both
        // halves of the pair in the right order.
        QTest::newRow("ausserhalb der BMP") << s("\xF0\x9F\x98\x80") << s("p\xF0\x9F\x94\x91w");
        QTest::newRow("leer") << QString() << QString();
    }
    void werte_kommen_unveraendert_an() {
        QFETCH(QString, benutzer);
        QFETCH(QString, passwort);
        const QString skript = webjs::anmeldung_fuellen_js(LOGIN_HOST, benutzer, passwort);
        for (QChar c : skript) QVERIFY2(c.unicode() < 0x80, "script text is ASCII only");
        // The call's arguments: everything after the function body, which the values precede
        // nothing of.
        const qsizetype stelle = webjs::ANMELDUNG_FUELLEN_VORLAGE.lastIndexOf(s("})("));
        // lastIndexOf gives -1 when the marker is missing, and the cuts that follow would then be
        // taken at a meaningless place.
        QVERIFY(stelle > 0);
        // The three extra characters are the marker itself. If everything up to there equals the
        // template, no value has been inserted into the function body.
        QCOMPARE(skript.left(stelle + 3), webjs::ANMELDUNG_FUELLEN_VORLAGE.left(stelle + 3));
        QVERIFY(skript.endsWith(u')'));
        // Cuts out what lies between the marker and the final bracket. With a script of 100
        // characters and the marker at 80, the text starts at 83 and is 16 long, so it ends at 98
        // and leaves out the bracket at 99.
        const QString argumente = skript.mid(stelle + 3, skript.size() - stelle - 4);
        testbib::Webseite w;
        // The page merely provides a JavaScript engine here; the fill function is not called, so
        // it does not matter that this is not the login host.
        QVERIFY(w.laden(QUrl(ANDERER_HOST)));
        // Placed in an array literal, the arguments are evaluated by JavaScript itself. The JSON
        // text then brings back what the engine understood, not what the builder wrote.
        const QVariant werte = w.skript(s("JSON.stringify([") + argumente + s("])"));
        const basis::Json gelesen = basis::Json::parse(werte.toString().toStdString());
        QCOMPARE(QString::fromStdString(gelesen.at(0).get<std::string>()), LOGIN_HOST);
        QCOMPARE(QString::fromStdString(gelesen.at(1).get<std::string>()), benutzer);
        QCOMPARE(QString::fromStdString(gelesen.at(2).get<std::string>()), passwort);
    }

    // The script's own checks, without the window in front: only https and the exact host
    // (in any letter case of the page's address).
    void skript_prueft_host_data() {
        // The expected count also decides what the fields must hold: 2 means both were filled, 0
        // means both stayed empty.
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("anzahl");
        QTest::newRow("passt") << ANDERER_HOST << s("www.anmelde-shop.test") << 2;
        QTest::newRow("http-Zwilling") << s("http://www.anmelde-shop.test/anmelden.html") << s("www.anmelde-shop.test")
                                       << 0;
        QTest::newRow("anderer Host") << ANDERER_HOST << LOGIN_HOST << 0;
        // A parent domain must not match as a suffix, or a login would be offered to all its
        // subdomains.
        QTest::newRow("Elterndomain") << ANDERER_HOST << s("anmelde-shop.test") << 0;
        // The browser puts the page's host into lower case, while the expected host is compared as
        // given, so callers must pass it in lower case.
        QTest::newRow("gross geschrieben erwartet") << ANDERER_HOST << s("WWW.anmelde-shop.test") << 0;
        // The host name alone would match; the differing port is what makes this another server.
        QTest::newRow("anderer Port") << s("https://www.anmelde-shop.test:8443/anmelden.html") << s("www.anmelde-shop.test")
                                      << 0;
        // 443 is the default port of https and is dropped when the address is parsed, so this is
        // the same server as in the first row.
        QTest::newRow("Port 443 ausgeschrieben") << s("https://www.anmelde-shop.test:443/anmelden.html")
                                                 << s("www.anmelde-shop.test") << 2;
    }
    void skript_prueft_host() {
        QFETCH(QString, adresse);
        QFETCH(QString, host);
        QFETCH(int, anzahl);
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(adresse)));
        const QVariant antwort =
            welt_skript(w.seite(), webjs::anmeldung_fuellen_js(host, s("kunde"), s("geheim")));
        QCOMPARE(webjs::anmeldung_fuellen_lesen(antwort), anzahl);
        // Reads the fields as well as the count, so a script that answers 0 but has already
        // written a value would still be caught.
        QCOMPARE(w.skript(s("document.getElementById('u').value")).toString(), anzahl ? s("kunde") : QString());
        QCOMPARE(w.skript(s("document.getElementById('p').value")).toString(), anzahl ? s("geheim") : QString());
    }

    // --- button, tooltip and info line ---------------------------------------------------

    void knopf_data() {
        // `frei` and `aktiv` are separate on purpose: with the setting off the button stays
        // usable, so that a click can explain what to do, while with the setting on but no page it
        // is disabled.
        QTest::addColumn<bool>("mit_datenbank");
        QTest::addColumn<bool>("erreichbar");
        QTest::addColumn<QString>("einstellung");  // "-": not set
        QTest::addColumn<bool>("seite");
        QTest::addColumn<bool>("frei");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<bool>("aktiv");
        QTest::newRow("Speicher fehlt") << true << false << s("1") << true << false << tooltip_nicht_verfuegbar()
                                        << false;
        // A missing store outranks the setting: the tooltip is the same with "0" as with "1",
        // since allowing the storage would not help.
        QTest::newRow("Speicher fehlt, ausgeschaltet")
            << true << false << s("0") << true << false << tooltip_nicht_verfuegbar() << false;
        QTest::newRow("ausgeschaltet") << true << true << s("0") << true << true << TOOLTIP_AUS << false;
        QTest::newRow("nicht gesetzt") << true << true << s("-") << true << true << TOOLTIP_AUS << false;
        // Just the exact text "1" switches the feature on; anything else counts as off.
        QTest::newRow("true ist nicht 1") << true << true << s("true") << true << true << TOOLTIP_AUS << false;
        QTest::newRow("ohne Seite") << true << true << s("1") << false << false << TOOLTIP_OHNE_HOST << true;
        QTest::newRow("bereit") << true << true << s("1") << true << true << TOOLTIP_BEREIT << true;
        // The setting is written to the database, but the window gets no database and cannot see
        // it. It therefore counts as off and, unlike in the switched-off rows, the button is
        // disabled too.
        QTest::newRow("ohne Datenbank") << false << true << s("1") << true << false << TOOLTIP_AUS << false;
    }
    void knopf() {
        QFETCH(bool, mit_datenbank);
        QFETCH(bool, erreichbar);
        QFETCH(QString, einstellung);
        QFETCH(bool, seite);
        QFETCH(bool, frei);
        QFETCH(QString, tooltip);
        QFETCH(bool, aktiv);
        // Store state and setting have to be in place before the window is built, so that its
        // first refresh already sees them.
        speicher->erreichbar = erreichbar;
        if (einstellung != QLatin1String("-")) aktiv_setzen(einstellung);
        // Declared before the window and therefore destroyed after it, so the window never
        // outlives the clock.
        basis::TestUhr uhr;
        Pruefenster f(nullptr, QString(), mit_datenbank ? datenbank.get() : nullptr);
        if (seite) {
            QVERIFY(oeffnen(f, ANMELDEN));
        } else {
            // No load takes place in this row, so the refresh is asked for by hand.
            f._anmeldedaten_knopf_aktualisieren();
        }
        QCOMPARE(f._anmeldedaten_aktiv(), aktiv);
        QCOMPARE(f._aktueller_login_host(), seite ? LOGIN_HOST : QString());
        QCOMPARE(f.btn_anmeldedaten->isEnabled(), frei);
        QCOMPARE(f.btn_anmeldedaten->toolTip(), tooltip);
        // Checked just for the missing store; otherwise the text depends on which logins are
        // stored, which the profile test covers.
        if (!erreichbar) QCOMPARE(f.anmeldedaten_info->text(), tooltip_nicht_verfuegbar());
    }

    // Each profile has its own logins for the same host; a chooser entry without a profile
    // row uses the standard profile's folder. The info line and the fill follow the chooser.
    void info_folgt_dem_profil() {
        aktiv_setzen(s("1"));
        const QString sued = datenbank->profil_ordner(s("Markt Süd"));
        // If both profiles shared one folder, the checks below could not tell which login was
        // used.
        QVERIFY(sued != QLatin1String("browser"));
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, s("standard@example.test"), s("pw-standard"));
        anmeldedaten::speichern(sued, LOGIN_HOST, s("sued@example.test"), s("pw-sued"));
        // A second host stored for one profile alone: its name in the info line shows which
        // profile's logins are being listed.
        anmeldedaten::speichern(sued, s("konto.anmelde-shop.test"), s("sued@example.test"), s("pw-konto"));

        basis::TestUhr uhr;
        Pruefenster f(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(f, ANMELDEN));
        const QString gespeichert = s("Login-Daten für dieses Profil und login.anmelde-shop.test sind im ");
        QVERIFY2(f.anmeldedaten_info->text().startsWith(gespeichert), qPrintable(f.anmeldedaten_info->text()));
        QVERIFY(!f.anmeldedaten_info->text().contains(s("konto.anmelde-shop.test")));

        // Picks a profile without the window's own reaction to the change: signals are blocked and
        // just the refresh is called, so the loaded page stays as it is.
        const auto waehlen = [&](const QString& name) {
            const QSignalBlocker sperre(f.profilwahl);
            int stelle = f.profilwahl->findData(name);
            // findData gives -1 for an unknown name. The entry is then added with the name as its
            // data, which makes a choice without a profile row.
            if (stelle < 0) {
                f.profilwahl->addItem(name, name);
                stelle = f.profilwahl->count() - 1;
            }
            f.profilwahl->setCurrentIndex(stelle);
            f._anmeldedaten_knopf_aktualisieren();
        };
        waehlen(s("Markt Süd"));
        QVERIFY(f.anmeldedaten_info->text().startsWith(gespeichert));
        QVERIFY(f.anmeldedaten_info->text().contains(s("konto.anmelde-shop.test")));
        // The fill uses the chosen profile's login (the page stays the same here).
        speicher->protokoll.clear();
        // The test clock has not been advanced, so no timed fill has touched the fields yet and
        // this one finds them empty.
        f._anmeldedaten_einfuellen();
        QVERIFY(testbib::warten_bis([&] { return f.browsermeldung->text().startsWith(MELDUNG_EINGEFUEGT_ANFANG); }));
        QCOMPARE(feldwert(f, s("u")), s("sued@example.test"));
        QCOMPARE(feldwert(f, s("p")), s("pw-sued"));
        // The key is made of a fixed prefix, the profile's folder and the host, so the folder in
        // the log proves which profile was read.
        QVERIFY(speicher->protokoll.contains(s("lesen Kelvaro/WebLogin/") + sued + s("/") + LOGIN_HOST));

        // A name without a profile row reads the standard profile's folder.
        speicher->loeschen({s("Kelvaro/WebLogin/browser/") + LOGIN_HOST, {}, {}});
        waehlen(s("Ohne Zeile"));
        // With the standard login deleted, the other profile's login for the same host must not be
        // shown in its place.
        QVERIFY2(f.anmeldedaten_info->text().startsWith(s("Für diese Domain sind in diesem Profil keine Login-Daten")),
                 qPrintable(f.anmeldedaten_info->text()));
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, s("standard@example.test"), s("pw-standard"));
        f._anmeldedaten_knopf_aktualisieren();
        QVERIFY(f.anmeldedaten_info->text().startsWith(gespeichert));
        speicher->protokoll.clear();
        f._anmeldedaten_einfuellen();
        abwarten(f);
        // The fields are already full from the first fill, so their values would prove nothing
        // here. The log does: exactly one read, and from the standard folder.
        QCOMPARE(speicher->protokoll.filter(s("lesen ")),
                 QStringList{s("lesen Kelvaro/WebLogin/browser/") + LOGIN_HOST});
    }

    // --- the login dialog ----------------------------------------------------------------

    void oeffnen_abgelehnt_data() {
        QTest::addColumn<QString>("einstellung");
        QTest::addColumn<bool>("seite");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::newRow("ausgeschaltet") << s("0") << true << s("Anmeldedaten nicht aktiviert")
                                       << s("Aktivieren Sie die sichere Speicherung zuerst unter Einstellungen → "
                                            "Erweitert.");
        QTest::newRow("ohne Seite") << s("1") << false << s("Keine Login-Domain")
                                    << s("Öffnen Sie zuerst die tatsächliche Anmeldeseite des Händlers und versuchen "
                                         "Sie es dort erneut.");
    }
    void oeffnen_abgelehnt() {
        QFETCH(QString, einstellung);
        QFETCH(bool, seite);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        aktiv_setzen(einstellung);
        // A login is there, so an empty field later on is due to the setting and not to a missing
        // entry.
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, s("kunde"), s("geheim"));
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), datenbank.get());
        if (seite) QVERIFY(oeffnen(f, ANMELDEN));
        bool dialog = false;
        // A dialog would run inside click(): a few tries are enough to catch it.
        dialog_beantworten([](anmeldedaten_dialoge::AnmeldedatenDialog&) {}, &dialog, 3);
        // Without a page the button is disabled, and click() does nothing on a disabled button.
        // Enabling it by force reaches the check behind it.
        f.btn_anmeldedaten->setEnabled(true);
        f.btn_anmeldedaten->click();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].meldungsart, rueckfrage::Art::information);
        QCOMPARE(antworten.gefragt()[0].titel, titel);
        QCOMPARE(antworten.gefragt()[0].text, text);
        // Longer than the roughly 60 ms of the tries, so a dialog opened late would still be
        // noticed. It also lets the last try finish while `dialog`, to which it holds a pointer,
        // still exists.
        QTest::qWait(100);
        QVERIFY(!dialog);
        // Nothing is ever filled with the setting off.
        if (seite) {
            // Far enough to trigger both timed fills, which are due 250 and 900 ms after the load.
            uhr.vorspulen(900);
            abwarten(f);
            QCOMPARE(lesungen(*speicher), 0);
            QCOMPARE(feldwert(f, s("p")), QString());
        }
    }

    // Saving in the dialog: the info line follows, the success message shows, and the page is
    // filled at once.
    void oeffnen_und_speichern() {
        aktiv_setzen(s("1"));
        basis::TestUhr uhr;
        Pruefenster f(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(f, ANMELDEN));
        QString profil_id, host;
        dialog_beantworten([&](anmeldedaten_dialoge::AnmeldedatenDialog& dlg) {
            profil_id = dlg.profil_id();
            host = dlg.host();
            // A failing check leaves just this lambda, not the test. The helper then rejects the
            // open dialog, so the test goes on instead of hanging.
            QCOMPARE(dlg.parentWidget(), &f);
            QVERIFY(dlg.isModal());
            speichern_klicken(dlg, BENUTZER, PASSWORT);
        });
        // Returns once the dialog is closed, so the values captured by reference are set from here
        // on.
        f._anmeldedaten_oeffnen();
        QCOMPARE(profil_id, s("browser"));
        QCOMPARE(host, LOGIN_HOST);
        QVERIFY(speicher->finden(s("Kelvaro/WebLogin/browser/") + LOGIN_HOST));
        const QString gut = s("Anmeldedaten wurden sicher im ") + anmeldedaten_dialoge::speichername() +
                            s(" gespeichert. Sie werden nur auf dieser Login-Domain eingefügt und nie automatisch "
                              "abgesendet.");
        // Must be checked before any waiting: the fill is already under way, and its answer,
        // delivered by the event loop, replaces this text.
        QCOMPARE(f.browsermeldung->text(), gut);
        QVERIFY(f.browsermeldung->styleSheet().contains(f.farben.at(s("gut"))));
        QVERIFY(f.anmeldedaten_info->text().startsWith(s("Login-Daten für dieses Profil und login.anmelde-shop.test")));
        // The fill ran at once, without any timer.
        QVERIFY(testbib::warten_bis([&] { return f.browsermeldung->text().startsWith(MELDUNG_EINGEFUEGT_ANFANG); }));
        QCOMPARE(f.browsermeldung->text(),
                 s("Anmeldedaten wurden aus dem ") + sprache::t(plattform::geheimnisspeicher_kurzname()) +
                     s(" eingefügt. Bitte prüfen und die Anmeldung selbst absenden."));
        // The message changes from the success colour to the warning colour, because the user
        // still has to check and submit the form.
        QVERIFY(f.browsermeldung->styleSheet().contains(f.farben.at(s("warnung"))));
        QCOMPARE(feldwert(f, s("u")), BENUTZER);
        QCOMPARE(feldwert(f, s("p")), PASSWORT);
        // No message of the window names the password.
        QVERIFY(!f.browsermeldung->text().contains(PASSWORT));
        QVERIFY(!f.anmeldedaten_info->text().contains(PASSWORT));
        QVERIFY(!f.btn_anmeldedaten->toolTip().contains(PASSWORT));
    }

    // Deleting in the dialog accepts it without saving: only the refresh happens. Cancelling
    // does nothing more either.
    void oeffnen_ohne_speichern_data() {
        QTest::addColumn<bool>("loeschen");
        QTest::newRow("geloescht") << true;
        QTest::newRow("abgebrochen") << false;
    }
    void oeffnen_ohne_speichern() {
        QFETCH(bool, loeschen);
        aktiv_setzen(s("1"));
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, s("kunde"), s("geheim"));
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), datenbank.get());
        // Its fields already hold values, so a fill could not be noticed in the page; the number
        // of reads at the end shows it instead.
        QVERIFY(oeffnen(f, VORBEFUELLT));
        QVERIFY(f.anmeldedaten_info->text().startsWith(s("Login-Daten für dieses Profil")));
        const QString vorher = f.browsermeldung->text();
        // Cleared after the load, so just the reads made from the dialog onwards are counted.
        speicher->protokoll.clear();
        // Prepared beforehand, because the delete button asks for confirmation inside click().
        if (loeschen) antworten.knopf(QMessageBox::Yes);
        dialog_beantworten([&](anmeldedaten_dialoge::AnmeldedatenDialog& dlg) {
            if (loeschen)
                dlg.loeschknopf()->click();
            else
                dlg.reject();
        });
        f._anmeldedaten_oeffnen();
        QCOMPARE(f.browsermeldung->text(), vorher);
        // Both sides are bools: after deleting the entry must be gone, after cancelling it must
        // still be there.
        QCOMPARE(speicher->finden(s("Kelvaro/WebLogin/browser/") + LOGIN_HOST) == nullptr, loeschen);
        QCOMPARE(f.anmeldedaten_info->text().startsWith(s("Login-Daten für dieses Profil")), !loeschen);
        // Only the dialog read the store; no fill followed.
        QCOMPARE(lesungen(*speicher), 1);
    }

    // The window ends or goes away while the modal dialog is open: afterwards nothing touches it.
    void fenster_endet_waehrend_dialog_data() {
        QTest::addColumn<bool>("loeschen");
        QTest::newRow("geschlossen") << false;
        QTest::newRow("geloescht") << true;
    }
    void fenster_endet_waehrend_dialog() {
        QFETCH(bool, loeschen);
        aktiv_setzen(s("1"));
        basis::TestUhr uhr;
        // On the heap, because one row deletes the window from within its own call. The QPointer
        // then shows whether it still exists.
        QPointer<Pruefenster> f = new Pruefenster(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(*f, ANMELDEN));
        // A known text: if it is still there at the end, the ended window has reported neither the
        // saving nor a fill.
        f->_browser_melden(s("vorher"));
        bool gesehen = false;
        dialog_beantworten(
            [&](anmeldedaten_dialoge::AnmeldedatenDialog& dlg) {
                if (loeschen) {
                    // `dlg` is dangling after this, so the answer has to return at once.
                    delete f.data();  // takes the dialog with it
                    return;
                }
                // The window ends first and the login is saved afterwards. The dialog is thus
                // accepted normally, and it is the window that has to notice its own end.
                f->done(QDialog::Rejected);
                speichern_klicken(dlg, s("kunde"), s("geheim"));
            },
            &gesehen);
        f->_anmeldedaten_oeffnen();
        // Without this the test would also pass if the dialog had never appeared and the answer
        // had never run.
        QVERIFY(gesehen);
        if (loeschen) {
            QVERIFY(!f);
            return;
        }
        QVERIFY(f);
        QCOMPARE(f->browsermeldung->text(), s("vorher"));
        QCOMPARE(lesungen(*speicher), 1);  // the dialog's own look-up only
        delete f.data();
    }

    // --- filling real pages --------------------------------------------------------------

    void einfuellen_data() {
        // `meldung` and `gelesen` tell apart where a fill stops: before the store is asked, or
        // after it because nothing usable came back or no empty field was found.
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("stoerung");        // "", "aus", "lesefehler", "beschaedigt"
        QTest::addColumn<QStringList>("felder");      // id=expected value; B and P stand for the login
        QTest::addColumn<bool>("meldung");
        QTest::addColumn<bool>("gelesen");            // whether the store was asked
        const QStringList formular_leer{s("u="), s("p="), s("nl=")};
        // Just u and p receive the login. The other fields are listed with empty values to prove
        // that they were left alone.
        QTest::newRow("Formular") << ANMELDEN << QString()
                                  << QStringList{s("u=B"), s("p=P"), s("nl="), s("u_versteckt="), s("u_aus="),
                                                 s("u_fest="), s("u_null="), s("u_unsichtbar="), s("p_versteckt="),
                                                 s("p_aus="), s("p_fest=")}
                                  << true << true;
        // The first step of a two-step login has no password field to fill; the name alone is
        // enough for the message.
        QTest::newRow("zweistufig") << ZWEISTUFIG << QString() << QStringList{s("kennung=B"), s("k_versteckt="), s("q=")}
                                    << true << true;
        QTest::newRow("nur Passwort") << NUR_PASSWORT << QString() << QStringList{s("p=P"), s("u_aussen=")} << true
                                      << true;
        QTest::newRow("Dokumentreihenfolge")
            << s("https://login.anmelde-shop.test/reihenfolge.html") << QString()
            << QStringList{s("KundenLOGIN=B"), s("mail="), s("p=P")} << true << true;
        QTest::newRow("ohne Formular") << s("https://login.anmelde-shop.test/ohne_formular.html") << QString()
                                       << QStringList{s("u=B"), s("p=P")} << true << true;
        // The store is read, but existing values are not overwritten and nothing is reported.
        QTest::newRow("vorbefuellt") << VORBEFUELLT << QString()
                                     << QStringList{s("u=schon da"), s("p=altes")} << false << true;
        // Refused because of the address alone, so the store must not even be asked.
        QTest::newRow("http-Zwilling") << HTTP_ZWILLING << QString() << formular_leer << false << false;
        // Here the store is asked, but under this page's own host, for which nothing is stored.
        QTest::newRow("anderer Host") << ANDERER_HOST << QString() << QStringList{s("u="), s("p=")} << false << true;
        // Another port of the login host is another server: the login is stored for the
        // default one only.
        QTest::newRow("anderer Port") << s("https://login.anmelde-shop.test:8443/anmelden.html") << QString()
                                      << formular_leer << false << false;
        QTest::newRow("ausgeschaltet") << ANMELDEN << s("aus") << formular_leer << false << false;
        // A failing read counts as asked, as does a damaged entry in the next row; neither may
        // show a message or change a field.
        QTest::newRow("Lesefehler") << ANMELDEN << s("lesefehler") << formular_leer << false << true;
        QTest::newRow("beschaedigt") << ANMELDEN << s("beschaedigt") << formular_leer << false << true;
    }
    void einfuellen() {
        QFETCH(QString, adresse);
        QFETCH(QString, stoerung);
        QFETCH(QStringList, felder);
        QFETCH(bool, meldung);
        QFETCH(bool, gelesen);
        aktiv_setzen(stoerung == QLatin1String("aus") ? "0" : "1");
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, BENUTZER, PASSWORT);
        // The faults are set after the login has been saved, so they hit the reading of an entry
        // that exists.
        if (stoerung == QLatin1String("lesefehler")) speicher->fehler.insert(s("lesen"), 5);
        if (stoerung == QLatin1String("beschaedigt")) speicher->beschaedigt_lesen = true;
        // Cleared before the window opens. In rows with `gelesen` false, loading and refreshing
        // the button must therefore get by without a single read.
        speicher->protokoll.clear();

        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(f, adresse));
        // The text right after the load is the baseline for rows in which the fill must stay
        // silent.
        const QString geladen_text = f.browsermeldung->text();
        // A load plans two fills on the clock. Checking for them here shows a missing timer
        // directly, not as an unexplained empty field later.
        QVERIFY(uhr.registrierte().contains(250));
        QVERIFY(uhr.registrierte().contains(900));
        uhr.vorspulen(250);
        if (meldung)
            QVERIFY(testbib::warten_bis([&] { return f.browsermeldung->text().startsWith(MELDUNG_EINGEFUEGT_ANFANG); }));
        else
            abwarten(f);
        // 250 and 650 make 900, so the second fill runs now. Its answer is awaited before the
        // fields are read.
        uhr.vorspulen(650);
        abwarten(f);
        if (!meldung) QCOMPARE(f.browsermeldung->text(), geladen_text);
        QCOMPARE(lesungen(*speicher) > 0, gelesen);
        for (const QString& feld : felder) {
            // Splits at the first equals sign: "u=schon da" gives the id u and the value "schon
            // da", "nl=" gives an empty value. Further equals signs stay in the value.
            const QString id = feld.section(u'=', 0, 0);
            QString wert = feld.section(u'=', 1);
            if (wert == QLatin1String("B")) wert = BENUTZER;
            if (wert == QLatin1String("P")) wert = PASSWORT;
            QCOMPARE(feldwert(f, id), wert);
        }
        // Failures of the store end the fill silently.
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // The hostile login page: its setters and globals catch nothing, its own listeners see
    // input and change, nothing is clicked, typed or submitted.
    void seite_sieht_nichts() {
        aktiv_setzen(s("1"));
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, BENUTZER, PASSWORT);
        basis::TestUhr uhr;
        Pruefenster f(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(f, ANMELDEN));
        uhr.vorspulen(250);
        QVERIFY(testbib::warten_bis([&] { return f.browsermeldung->text().startsWith(MELDUNG_EINGEFUEGT_ANFANG); }));
        // The second fill has to run as well before the page's records are read, so that they
        // cover both.
        uhr.vorspulen(650);
        abwarten(f);
        QCOMPARE(feldwert(f, s("p")), PASSWORT);
        QCOMPARE(attribut(f, s("data-gesehen")), QString());
        // Each event appears once, name before password. The second fill found both fields full
        // and must not have fired anything again.
        QCOMPARE(attribut(f, s("data-ereignisse")), s("u:input u:change p:input p:change"));
        QCOMPARE(attribut(f, s("data-geklickt")), QString());
        QCOMPARE(attribut(f, s("data-abgesendet")), QString());
        QCOMPARE(f.ansicht->url().toString(), ANMELDEN);
        // init() empties the request log, so a request counted here could only come from this
        // test.
        QCOMPARE(testbib::testweb().anzahl(LOGIN_HOST, s("/konto")), 0);
        // No global of the page's world holds the password or the user name.
        const QVariant treffer = testbib::skript(
            *f.ansicht->page(),
            s("(function (pw, nutzer) { var t = []; Object.getOwnPropertyNames(window).forEach(function (n) {"
              " var v; try { v = window[n]; } catch (e) { return; }"
              " if (typeof v === 'string' && (v.indexOf(pw) >= 0 || v.indexOf(nutzer) >= 0)) t.push(n); });"
              " return t.join(','); })(") +
                basis::json_qtext(PASSWORT.toStdString(), basis::JsonStil::python) + s(", ") +
                basis::json_qtext(BENUTZER.toStdString(), basis::JsonStil::python) + s(")"));
        // Looks through the string globals for either value, also as part of a longer text.
        // Reading some globals may throw, and those are skipped. The values are passed as JSON
        // literals, because pasting them in raw would break the script.
        QCOMPARE(treffer.toString(), QString());
    }

    // The second fill after a load fills only what is still empty and reports only then.
    void zweites_einfuellen() {
        aktiv_setzen(s("1"));
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, s("kunde"), s("geheim"));
        basis::TestUhr uhr;
        Pruefenster f(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(f, ANMELDEN));
        uhr.vorspulen(250);
        QVERIFY(testbib::warten_bis([&] { return feldwert(f, s("p")) == QLatin1String("geheim"); }));
        // The user corrects the name and the page clears the password meanwhile.
        testbib::skript(*f.ansicht->page(),
                        s("document.getElementById('u').value = 'selbst'; document.getElementById('p').value = '';"));
        // Overwrites the first report, so the same text appearing again proves that the second
        // fill reported by itself.
        f._browser_melden(s("zwischendurch"));
        uhr.vorspulen(650);
        QVERIFY(testbib::warten_bis([&] { return f.browsermeldung->text().startsWith(MELDUNG_EINGEFUEGT_ANFANG); }));
        // Each field is judged on its own: the corrected name is kept, while the emptied password
        // is filled again.
        QCOMPARE(feldwert(f, s("u")), s("selbst"));
        QCOMPARE(feldwert(f, s("p")), s("geheim"));
        // Everything filled: a further fill changes nothing and says nothing.
        f._browser_melden(s("danach"));
        // Started directly, because both timed fills have already been used up.
        f._anmeldedaten_einfuellen();
        abwarten(f);
        QCOMPARE(f.browsermeldung->text(), s("danach"));
        QCOMPARE(feldwert(f, s("u")), s("selbst"));
    }

    // A fill answer that arrives after the window ended is dropped.
    void antwort_nach_dem_ende() {
        aktiv_setzen(s("1"));
        anmeldedaten::speichern(s("browser"), LOGIN_HOST, s("kunde"), s("geheim"));
        basis::TestUhr uhr;
        // Created on the heap because the object has to outlive done(): the late answer must meet
        // a window that has ended but still exists.
        auto* f = new Pruefenster(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(*f, ANMELDEN));
        uhr.vorspulen(250);  // the script is on its way
        f->done(QDialog::Rejected);
        const QString danach = f->browsermeldung->text();
        // Real time, because the script's answer comes from the browser and does not follow the
        // test clock.
        QTest::qWait(300);
        QCOMPARE(f->browsermeldung->text(), danach);
        // Hands over an answer directly, with a count that would normally be reported. The case is
        // thus covered even if the real answer did not arrive during the wait.
        f->eingefuegt(QVariant(2.0));
        QCOMPARE(f->browsermeldung->text(), danach);
        // Nothing is started any more in an ended window.
        speicher->protokoll.clear();
        f->_anmeldedaten_einfuellen();
        QCOMPARE(lesungen(*speicher), 0);
        // An ended window names no login host any more, so nothing can be looked up for it.
        QCOMPARE(f->_aktueller_login_host(), QString());
        // A window deleted with a fill on its way: the answer finds nothing.
        auto* g = new Pruefenster(nullptr, QString(), datenbank.get());
        QVERIFY(oeffnen(*g, ANMELDEN));
        g->_anmeldedaten_einfuellen();
        // Deleted before the event loop runs again, so the script's answer is still outstanding;
        // the wait after it gives that answer time to arrive.
        delete g;
        QTest::qWait(300);
        delete f;
    }
};

// Provides the entry point for this test class. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
KELVARO_WEBTEST_MAIN(TestWebShopfensterAnmeldedaten)
#include "test_web_shopfenster_anmeldedaten.moc"
