// The shop window's access check against the test web: the page diagnosis on fixture pages,
// the checker of its answer, the confirm flow with its repetitions, and the verdict that
// records the access and offers to move the retailer's other articles.
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "shopfenster/shopfenster.h"
#include "shopzugang/shopzugang.h"
#include "webjs/produktdaten.h"
#include "webjs/zugangsdiagnose.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using shopfenster::ShopFenster;

namespace {

// A copy of its own for this file: it lies in an anonymous namespace, so helpers of the same name
// in other test files do not collide with it.
QString s(const char* t) { return QString::fromUtf8(t); }

const QString SHOP = QStringLiteral("zugang-shop.test");
const QString BASIS = QStringLiteral("https://www.zugang-shop.test/");
const QString PROFIL = QStringLiteral("Markt Nord");

// Makes the inner steps of the access check callable on their own: starting a diagnosis, receiving
// its answer and judging it. The check's number is exposed too, so that a test can make a running
// check out of date.
class Pruefenster : public ShopFenster {
public:
    using ShopFenster::ShopFenster;
    using ShopFenster::_anmeldung_auswerten;
    using ShopFenster::_zugangsdiagnose_erhalten;
    using ShopFenster::_zugangsdiagnose_starten;
    using ShopFenster::_zugangspruefung_id;
};

// Runs the diagnosis in the program's own world, as the window does; the checked record.
QVariantMap diagnose_in(QWebEnginePage& seite) {
    // The result lives in a shared pointer that the callback copies. If the wait below times out
    // and the function returns, a late answer still writes into valid memory.
    auto stand = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    seite.runJavaScript(webjs::ZUGANGSDIAGNOSE_JS, webjs::DATEN_WELT, [stand](const QVariant& v) {
        stand->first = true;
        stand->second = v;
    });
    // A timeout gives an empty record. The caller sees it as a failure because a full record has
    // 11 entries.
    if (!testbib::warten_bis([&] { return stand->first; }, 15000)) return {};
    return webjs::zugangsdiagnose_lesen(stand->second);
}

// The names come out in the order of ZUGANGSDIAGNOSE_ZEICHEN, so an expected list with more than
// one sign has to follow that order.
QStringList wahre_zeichen(const QVariantMap& d) {
    QStringList aus;
    for (const QString& k : webjs::ZUGANGSDIAGNOSE_ZEICHEN)
        if (d.value(k).toBool()) aus << k;
    return aus;
}

// Builds a record as the checker would deliver it for a loaded page: each known sign is present,
// and those listed are true. A name that is not a known sign is silently left out. Title and
// address are entered only if given, so a test can also leave them open.
QVariantMap datensatz(const QStringList& zeichen, const QString& url = QString(), const QString& titel = QString()) {
    QVariantMap d;
    for (const QString& k : webjs::ZUGANGSDIAGNOSE_ZEICHEN) d.insert(k, zeichen.contains(k));
    d.insert(QStringLiteral("bereit"), true);
    d.insert(QStringLiteral("textlaenge"), qint64(100));
    if (!titel.isEmpty()) d.insert(QStringLiteral("titel"), titel);
    if (!url.isEmpty()) d.insert(QStringLiteral("url"), url);
    return d;
}

// The judging step gets the result of saving as a map. These tests supply just the entry that says
// whether saved browser state exists.
QVariantMap stand(bool eingerichtet) { return {{QStringLiteral("eingerichtet"), eingerichtet}}; }

// The file lies in the caller's data folder, so that folder has to outlive the returned database.
std::unique_ptr<db::Datenbank> neue_datenbank(testbib::Datenordner& ordner) {
    auto datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/zugang.db")));
    datenbank->profil_anlegen(PROFIL);
    datenbank->con.commit();
    return datenbank;
}

qint64 artikel(db::Datenbank& datenbank, const QString& url, const QString& profil) {
    // The counter is static and runs on through all tests of the program, which keeps each
    // eigene_nummer distinct however often the helper is called.
    static int n = 0;
    datenbank.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES (?, ?, ?)",
                             {QStringLiteral("Z%1").arg(++n), url, profil});
    datenbank.con.commit();
    // The row just inserted has the highest id, since nothing else writes to the test's database
    // in between.
    return *db::als_ganz(datenbank.con.erste(u"SELECT max(id) FROM artikel")->wert(0));
}

// Returns the recorded status word as stored, or an empty text if nothing is recorded for this
// shop and profile. Tests use it to tell "nothing recorded" from a recorded "problem".
QString rohstatus(db::Datenbank& datenbank, const QString& domain, const QString& profil) {
    return shopzugang::_shopzugang_rohstatus(datenbank, domain, profil);
}

// Gives the profile the article is actually read through. An article stored without a profile
// therefore comes back as "Standard".
QString profil_von(db::Datenbank& datenbank, qint64 id) {
    return db::Datenbank::profil_von(*datenbank.artikel(id));
}

// What every window test needs: scripted answers, a database in its own data folder with the
// profile PROFIL, and a window on that database.
struct Pruefstand {
    // The members depend on their order: the database is created in the folder above it, and the
    // window gets the database above it. Destruction runs backwards, so the window goes first,
    // then the database, then its folder. The scripted answers outlive them all and can still
    // record a prompt from a closing window.
    testbib::Antworten antworten;
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank = neue_datenbank(ordner);
    // No profile is passed, so the window runs in "Standard". Tests of the whole flow look for
    // their record there, while tests that call the judging step directly pass PROFIL.
    Pruefenster f{nullptr, QString(), datenbank.get()};
};

// The kind of message is recognised by its colour: the style sheet of the message line has to
// contain the colour the window keeps under this name.
bool farbe(const ShopFenster& f, const char* art) {
    return f.browsermeldung->styleSheet().contains(f.farben.at(s(art)));
}

// Checks button state and caption together. This is not simply the opposite of pruefend: a
// disabled button that still has its normal caption is neither.
bool bereit(const ShopFenster& f) {
    return f.btn_sichern->isEnabled() && f.btn_sichern->text() == s("Zugang bestätigen");
}

bool pruefend(const ShopFenster& f) {
    return !f.btn_sichern->isEnabled() && f.btn_sichern->text() == s("Zugang wird geprüft …");
}

// The text counts repetitions out of 7. The first diagnosis runs without a hint, so a check that
// never decides shows the numbers 1 to 6.
QString hinweis(int n) {
    return s("Die Produktseite lädt noch. Zugang wird erneut geprüft (%1/7) …").arg(n);
}

// Loads an address straight into the view (no guide-line timer of the address line).
bool zeigen(ShopFenster& f, const QString& adresse) {
    // Returns once the address is reached, loading has ended and the window has written its own
    // message about the loaded page. Waiting for that message matters: if it arrived later, it
    // could replace a text that the test is about to compare.
    f.ansicht->setUrl(QUrl(adresse));
    return testbib::warten_bis(
        [&] {
            return f.ansicht->url().toString() == adresse && !f.ansicht->page()->isLoading() &&
                   f.browsermeldung->text().contains(QStringLiteral("ist im Profil"));
        },
        20000);
}

// Shows a page without any sign and confirms: true once the first repetition is announced.
bool erster_hinweis(ShopFenster& f) {
    // After success, one check is running and its next repetition waits on the 800 ms timer. A
    // test that has created a TestUhr before decides itself when that timer fires.
    if (!zeigen(f, BASIS + QStringLiteral("leer.html"))) return false;
    f.anmeldung_sichern();
    return testbib::warten_bis([&] { return f.browsermeldung->text() == hinweis(1); }, 10000);
}

}  // namespace

// The tests go from the inside out: the script on fixture pages, the checker of its answer, the
// whole flow from the button to the verdict, and finally the verdict alone with made-up records.
// Flow tests wait for real page loads and script answers, while a TestUhr, where used, controls
// the program's own timers. Every window test takes its surroundings from Pruefstand, except the
// one without a database.
class TestWebShopfensterZugang : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and empties the test web's list of requests, so that no test sees the
    // requests of another.
    void init() { testbib::testweb().anfragen_leeren(); }

    // --- the page diagnosis ---------------------------------------------------------------

    void diagnose_data() {
        // Each row names a fixture page and the signs expected as true. An empty list means that
        // the page contains something similar which must not count.
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QStringList>("zeichen");
        const QString pw = s("passwortfeld"), hinweis = s("loginhinweis"), knopf = s("loginKnopf"),
                      fehler = s("fehler"), ab = s("abmelden"), konto = s("kontoBestaetigt"), preis = s("preisSichtbar");
        QTest::newRow("Passwortfeld") << s("passwort.html") << QStringList{pw};
        // A hidden password field does not count as a login form, because many pages carry one
        // without showing it.
        QTest::newRow("verstecktes Passwortfeld zaehlt nicht") << s("passwort-versteckt.html") << QStringList{};
        QTest::newRow("Bitte anmelden fuer Preise") << s("hinweis.html") << QStringList{hinweis};
        QTest::newRow("falsches Passwort") << s("falsch.html") << QStringList{fehler};
        QTest::newRow("Abmelden") << s("abmelden.html") << QStringList{ab};
        // A link to the account alone proves nothing, since a shop can show it to visitors who are
        // not logged in. The next rows show what does count, such as a greeting with a name beside
        // the account link.
        QTest::newRow("Mein Konto allein") << s("konto.html") << QStringList{};
        QTest::newRow("Gruss, Vorname, Punkt, Konto") << s("gruss.html") << QStringList{konto};
        QTest::newRow("Konto-Container mit Umlaut") << s("container.html") << QStringList{konto};
        // The next three rows use names with a sharp s, in small and capital letters. A pattern
        // limited to A to Z and umlauts would break off inside such a name and miss the greeting.
        QTest::newRow("scharfes s im Nachnamen") << s("weiss.html") << QStringList{konto};
        QTest::newRow("scharfes s nach Gruss") << s("strauss.html") << QStringList{konto};
        QTest::newRow("grosses scharfes s, Grossbuchstaben") << s("strauss-gross.html") << QStringList{konto};
        QTest::newRow("Registrieren / Login") << s("registrieren.html") << QStringList{knopf};
        QTest::newRow("Login mit mehr Worten, verstecktes Login") << s("mehr-worte.html") << QStringList{};
        QTest::newRow("Preis 12,99 Euro-Zeichen") << s("preis-euro.html") << QStringList{preis};
        QTest::newRow("Preis EUR 3.49") << s("preis-eur.html") << QStringList{preis};
        // A price counts with two decimal places beside a currency; a whole number does not.
        QTest::newRow("Preis ohne Nachkommastellen") << s("preis-ganz.html") << QStringList{};
        // Structured price data counts although the user does not see it, unlike the hidden
        // password field above.
        QTest::newRow("verstecktes meta price") << s("preis-meta.html") << QStringList{preis};
        QTest::newRow("JSON-LD Produkt mit Preis") << s("preis-jsonld.html") << QStringList{preis};
        // A price in JSON-LD counts only if it belongs to a product, as the comparison with the
        // row above shows.
        QTest::newRow("JSON-LD Preis ohne Produkt") << s("preis-jsonld-ohne-produkt.html") << QStringList{};
        QTest::newRow("Seitenglobale aendern nichts") << s("globale.html") << QStringList{};
        QTest::newRow("nichts") << s("leer.html") << QStringList{};
    }
    void diagnose() {
        QFETCH(QString, datei);
        QFETCH(QStringList, zeichen);
        testbib::Webseite w;
        const QString adresse = BASIS + datei;
        QVERIFY(w.laden(QUrl(adresse)));
        // The page's markup is kept before the diagnosis so that the last comparison can show that
        // the script left nothing behind in it.
        const QString vorher = w.skript(s("document.documentElement.outerHTML")).toString();
        const QVariantMap d = diagnose_in(w.seite());
        // The 11 entries are seven signs, the title, the address, the ready flag and the text
        // length. A smaller number would mean that the checker had dropped a value of the wrong
        // type.
        QCOMPARE(d.size(), 11);
        QCOMPARE(wahre_zeichen(d), zeichen);
        QCOMPARE(d.value(s("url")).toString(), adresse);
        QCOMPARE(d.value(s("titel")).toString(), w.skript(s("document.title")).toString());
        QCOMPARE(d.value(s("bereit")), QVariant(true));
        QVERIFY(d.value(s("textlaenge")).toLongLong() > 0);
        // The diagnosis reads the page and leaves it as it was.
        QCOMPARE(w.skript(s("document.documentElement.outerHTML")).toString(), vorher);
    }

    // The same script in the page's own world meets the page's replaced built-ins.
    void diagnose_welt_der_seite_wird_getaeuscht() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(BASIS + s("globale.html"))));
        // Run in the page's own world, the script uses the built-ins that the page has replaced
        // and reports signs that are not there. The second run in the separate world reports none
        // for the same page, which is why the window uses that world.
        const QVariantMap haupt = webjs::zugangsdiagnose_lesen(w.skript(webjs::ZUGANGSDIAGNOSE_JS));
        QVERIFY(!wahre_zeichen(haupt).isEmpty());
        QVERIFY(wahre_zeichen(diagnose_in(w.seite())).isEmpty());
    }

    void diagnose_ohne_koerper() {
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(BASIS + s("leer.html"))));
        // The closing "1" gives the script a plain number as its result instead of the removed
        // node.
        w.skript(s("document.documentElement.removeChild(document.body); 1"));
        const QVariantMap d = diagnose_in(w.seite());
        // Without a body the script must still answer: the text length is 0 and no sign is true,
        // where an exception would have left no record at all.
        QCOMPARE(d.value(s("textlaenge")).toLongLong(), qint64(0));
        QVERIFY(wahre_zeichen(d).isEmpty());
    }

    // --- the checker of the answer ----------------------------------------------------

    void lesen_data() {
        // The answer comes from a script that ran on a foreign page, so nothing about its shape is
        // assumed. Anything that is not a map gives an empty record, even a text that looks like
        // JSON.
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<QVariantMap>("erwartet");
        QTest::newRow("nichts") << QVariant() << QVariantMap();
        QTest::newRow("Text") << QVariant(s("{\"abmelden\":true}")) << QVariantMap();
        QTest::newRow("Liste") << QVariant(QVariantList{true}) << QVariantMap();
        QTest::newRow("Zahl") << QVariant(3) << QVariantMap();
        // Of these eight entries four survive. The text "true", the number 1 and the title 5 have
        // the wrong type, and "fremd" is not a known key. The length 12.0 is a whole number and
        // becomes the integer 12.
        QVariantMap roh{{s("abmelden"), true},
                        {s("passwortfeld"), s("true")},
                        {s("fehler"), 1},
                        {s("bereit"), false},
                        {s("fremd"), true},
                        {s("titel"), 5},
                        {s("url"), s("https://www.zugang-shop.test/x")},
                        {s("textlaenge"), 12.0}};
        QTest::newRow("nur die eigenen Schluessel in ihrer Art")
            << QVariant(roh)
            << QVariantMap{{s("abmelden"), true},
                           {s("bereit"), false},
                           {s("url"), s("https://www.zugang-shop.test/x")},
                           {s("textlaenge"), qint64(12)}};
        // An unusable length is dropped, not rounded or set to 0: -1, 2.5 and the text "7" each
        // leave the record without that entry.
        QTest::newRow("Laenge negativ") << QVariant(QVariantMap{{s("textlaenge"), -1}}) << QVariantMap();
        QTest::newRow("Laenge gebrochen") << QVariant(QVariantMap{{s("textlaenge"), 2.5}}) << QVariantMap();
        QTest::newRow("Laenge Text") << QVariant(QVariantMap{{s("textlaenge"), s("7")}}) << QVariantMap();
        QTest::newRow("Laenge ganz") << QVariant(QVariantMap{{s("textlaenge"), 7}})
                                     << QVariantMap{{s("textlaenge"), qint64(7)}};
        // Texts that are too long are cut to their limit and kept, unlike values of the wrong
        // type, which are dropped.
        QTest::newRow("Titel und Adresse gekappt")
            << QVariant(QVariantMap{{s("titel"), QString(5000, QLatin1Char('t'))}, {s("url"), QString(9000, QLatin1Char('u'))}})
            << QVariantMap{{s("titel"), QString(webjs::ZUGANGSDIAGNOSE_TITEL_MAX, QLatin1Char('t'))},
                           {s("url"), QString(webjs::ZUGANGSDIAGNOSE_URL_MAX, QLatin1Char('u'))}};
    }
    void lesen() {
        QFETCH(QVariant, antwort);
        QFETCH(QVariantMap, erwartet);
        QCOMPARE(webjs::zugangsdiagnose_lesen(antwort), erwartet);
    }

    // --- the confirm flow ---------------------------------------------------------------

    void ohne_haendler() {
        testbib::Antworten antworten;
        Pruefenster f;
        f.anmeldung_sichern();
        QCOMPARE(f.browsermeldung->text(), s("Zuerst oben einen Händler auswählen und öffnen."));
        QVERIFY(farbe(f, "warnung"));
        // The check's number is still 0, so the method returned before a check began. The button
        // is therefore still ready and nobody was asked anything.
        QCOMPARE(f._zugangspruefung_id, 0);
        QVERIFY(bereit(f));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // A logout on the page: recorded as logged in for the profile's shop, guide line done.
    void ganze_pruefung_abmelden() {
        Pruefstand p;
        Pruefenster& f = p.f;
        QVERIFY(zeigen(f, BASIS + s("abmelden.html")));
        f.anmeldung_sichern();
        // Each check gets the next number, and answers are matched against it. The script's answer
        // arrives asynchronously, so directly after the call the button still has to show the
        // running check.
        QCOMPARE(f._zugangspruefung_id, 1);
        QVERIFY(pruefend(f));
        QVERIFY(testbib::warten_bis([&] { return bereit(f); }, 15000));
        // The window was opened without a profile name, so the login is recorded for "Standard"
        // and not for PROFIL.
        QCOMPARE(shopzugang::zugangsstatus_von(shopzugang::_shopzugaenge_fuer(p.datenbank.get(), SHOP), s("Standard")),
                 s("angemeldet"));
        // Step 4 is the guide line's state after a confirmed access; the failing verdicts further
        // down stay at step 3.
        QCOMPARE(f.schrittzeile->text(), shopfenster::schritte_html(4, f.farben));
        QVERIFY(farbe(f, "gut"));
        QVERIFY(f.browsermeldung->text().startsWith(s("✓ zugang-shop.test ist dem Profil „Standard“ zugeordnet.")));
        QCOMPARE(p.antworten.gefragt().size(), 1);
        QCOMPARE(p.antworten.gefragt()[0].titel, s("Zugang geprüft"));
        QVERIFY(p.antworten.gefragt()[0].informativ.contains(s("Adresse: ") + BASIS + s("abmelden.html")));
    }

    // Signs that show only after 2 s: repeated, then judged on the page as it then is.
    void spaete_zeichen() {
        Pruefstand p;
        Pruefenster& f = p.f;
        QVERIFY(zeigen(f, BASIS + s("spaet.html")));
        // Collects each new text of the message line while waiting, because the hints replace one
        // another and would be lost by the end.
        QStringList gesehen;
        f.anmeldung_sichern();
        QVERIFY(testbib::warten_bis(
            [&] {
                const QString text = f.browsermeldung->text();
                if (gesehen.isEmpty() || gesehen.last() != text) gesehen << text;
                return bereit(f);
            },
            15000));
        QVERIFY2(gesehen.contains(hinweis(1)), qPrintable(gesehen.join(s(" | "))));
        // This test uses the real clock. With 800 ms between diagnoses, signs that appear after
        // about 2 s are found around the fourth diagnosis, so hint 1 has to appear and hint 6 must
        // not.
        QVERIFY(!gesehen.contains(hinweis(6)));
        QCOMPARE(rohstatus(*p.datenbank, SHOP, s("Standard")), s("angemeldet"));
    }

    // A page that never decides: seven diagnoses 800 ms apart, six hints, then the verdict.
    void sieben_versuche() {
        Pruefstand p;
        Pruefenster& f = p.f;
        // From here on the window's timers run on the test clock and fire only when it is wound
        // forward. Page loads and script answers still take real time, which is why the test goes
        // on using warten_bis.
        basis::TestUhr uhr;
        QVERIFY(zeigen(f, BASIS + s("leer.html")));
        // Fires the timers that loading the page has set. The log is then cleared, so that the 800
        // ms entries counted below come from the check alone.
        uhr.vorspulen(1000);  // the load's own delays
        uhr.zuruecksetzen_protokoll();
        f.anmeldung_sichern();
        // In round n the hint n is shown and n timers of 800 ms have been set. Winding the clock
        // forward starts diagnosis n + 1, so the sixth round starts the seventh and last one.
        for (int n = 1; n <= 6; ++n) {
            QVERIFY2(testbib::warten_bis([&] { return f.browsermeldung->text() == hinweis(n); }, 10000),
                     qPrintable(f.browsermeldung->text()));
            QVERIFY(pruefend(f));
            QCOMPARE(uhr.registrierte().count(800), n);
            uhr.vorspulen(800);
        }
        QVERIFY(testbib::warten_bis([&] { return bereit(f); }, 10000));
        // Still 6: the seventh diagnosis leads to the verdict and does not set another timer.
        QCOMPARE(uhr.registrierte().count(800), 6);
        QCOMPARE(p.antworten.gefragt().size(), 1);
        const QString titel = p.antworten.gefragt()[0].titel;
        // Which of the two titles appears depends on whether the profile's folder already holds
        // saved state. The test accepts both, since it is about the number of attempts. In neither
        // case is a status recorded.
        QVERIFY2(titel == s("Zugang nicht bestätigt") || titel == s("Noch nichts gespeichert"), qPrintable(titel));
        QVERIFY(rohstatus(*p.datenbank, SHOP, s("Standard")).isEmpty());
    }

    // Each diagnosis looks at the page the view shows at that moment.
    void seite_gewechselt() {
        Pruefstand p;
        Pruefenster& f = p.f;
        basis::TestUhr uhr;
        QVERIFY(erster_hinweis(f));
        // Loading another page does not end the running check. Its repetition is still pending
        // and, once the clock moves on, finds the logout on the new page.
        QVERIFY(zeigen(f, BASIS + s("abmelden.html")));
        uhr.vorspulen(800);
        QVERIFY(testbib::warten_bis([&] { return bereit(f); }, 10000));
        QCOMPARE(rohstatus(*p.datenbank, SHOP, s("Standard")), s("angemeldet"));
        QCOMPARE(p.antworten.gefragt().size(), 1);
        QVERIFY(p.antworten.gefragt()[0].informativ.endsWith(s("Adresse: ") + BASIS + s("abmelden.html")));
    }

    // Closing during the repetitions ends the check without verdict or message.
    void schliessen_waehrend_wiederholung() {
        Pruefstand p;
        Pruefenster& f = p.f;
        // A status recorded beforehand makes any later verdict visible: if the closed window still
        // judged, "problem" would be replaced or removed.
        shopzugang::_shopzugang_setzen(p.datenbank.get(), SHOP, s("Standard"), s("problem"));
        basis::TestUhr uhr;
        QVERIFY(erster_hinweis(f));
        f.reject();
        // Closing raises the number from 1 to 2. The pending repetition still carries 1 and is
        // therefore ignored when its timer fires.
        QCOMPARE(f._zugangspruefung_id, 2);
        // 6400 ms is longer than all repetitions of one check together. The real wait that follows
        // gives a script answer the chance to arrive, so the checks below do not pass merely
        // because it was too early.
        uhr.vorspulen(800 * 8);
        QTest::qWait(300);
        QCOMPARE(f.browsermeldung->text(), hinweis(1));
        QVERIFY(pruefend(f));
        QVERIFY(p.antworten.gefragt().isEmpty());
        QCOMPARE(rohstatus(*p.datenbank, SHOP, s("Standard")), s("problem"));
    }

    // Results and repetitions of an older check do nothing.
    void veraltete_schritte() {
        Pruefstand p;
        Pruefenster& f = p.f;
        basis::TestUhr uhr;
        QVERIFY(erster_hinweis(f));
        const int alt = f._zugangspruefung_id;
        // Only the number is changed; no new check runs. Whatever changes after this line could
        // therefore only come from the outdated one.
        f._zugangspruefung_id = alt + 1;  // as a newer check would
        // The strongest possible case: the last attempt with a clear logout sign. With a valid
        // number it would lead to a verdict at once.
        f._zugangsdiagnose_erhalten(alt, s("Standard"), SHOP, stand(true),
                                    7, datensatz({s("abmelden")}, BASIS + s("abmelden.html")));
        // Fires the repetition that the old check had set before its number became outdated.
        uhr.vorspulen(800);
        QTest::qWait(300);
        QCOMPARE(f.browsermeldung->text(), hinweis(1));
        QVERIFY(pruefend(f));
        QVERIFY(p.antworten.gefragt().isEmpty());
        QVERIFY(rohstatus(*p.datenbank, SHOP, s("Standard")).isEmpty());
    }

    // A save that fails: cursor back, button ready, the failure told; no diagnosis.
    void sichern_scheitert() {
        Pruefstand p;
        Pruefenster& f = p.f;
        basis::TestUhr uhr;
        QVERIFY(zeigen(f, BASIS + s("abmelden.html")));
        {
            // A profile whose folder lies outside the data folder, chosen without switching the page.
            const QSignalBlocker sperre(f.profilwahl);
            // The entry is added and chosen with blocked signals, so the view keeps its page and
            // its profile. Only the saving step meets the profile "Kaputt".
            f.profilwahl->addItem(s("Kaputt"), s("Kaputt"));
            f.profilwahl->setCurrentIndex(f.profilwahl->count() - 1);
        }
        const auto alte_zuordnung = browser::ordnerzuordnung();
        auto zuordnung = alte_zuordnung;
        // The folder lies outside the data folder, so saving fails for this profile.
        zuordnung[s("Kaputt")] = s("../kaputt");
        browser::ordnerzuordnung_setzen(zuordnung);
        uhr.zuruecksetzen_protokoll();
        f.anmeldung_sichern();
        // The mapping is shared by the whole process. It is put back before the first check,
        // because a failing QVERIFY leaves the test at once and would pass the changed mapping on
        // to the tests after it.
        browser::ordnerzuordnung_setzen(alte_zuordnung);
        QVERIFY(bereit(f));
        // Saving sets a wait cursor for the whole application. It has to be taken back on the
        // failing path too, or it would stay after the message.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(farbe(f, "fehler"));
        QVERIFY(f.browsermeldung->text().startsWith(s("Der Browserzustand konnte nicht gespeichert werden.")));
        QCOMPARE(p.antworten.gefragt().size(), 1);
        QCOMPARE(p.antworten.gefragt()[0].titel, s("Zugang nicht geprüft"));
        QCOMPARE(p.antworten.gefragt()[0].meldungsart, rueckfrage::Art::warnung);
        // No timer was set, so no repetition is pending. The short wait below then shows that no
        // late diagnosis adds a second message or a record.
        QVERIFY(uhr.registrierte().isEmpty());
        QTest::qWait(300);
        QVERIFY(rohstatus(*p.datenbank, SHOP, s("Kaputt")).isEmpty());
        QCOMPARE(p.antworten.gefragt().size(), 1);
    }

    // --- the verdict ------------------------------------------------------------------

    void urteil_data() {
        // The rows follow the order in which the judging step decides: signs of an open login,
        // then a logout or account area, then a visible price, then earlier evidence, and last the
        // two failures. Each row gives signs, saved state and history and expects the recorded
        // status, the step, the colour, the box and the start of the text.
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QStringList>("zeichen");
        QTest::addColumn<bool>("eingerichtet");
        QTest::addColumn<QString>("vorher");  // raw status recorded before
        QTest::addColumn<bool>("lesung");     // a successful price reading in the profile
        QTest::addColumn<bool>("mit_url");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<int>("stufe");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");  // the status line starts with it

        const QString pw = s("passwortfeld"), hinweis = s("loginhinweis"), knopf = s("loginKnopf"),
                      fehler = s("fehler"), ab = s("abmelden"), konto = s("kontoBestaetigt"), preis = s("preisSichtbar");
        const QString angemeldet = s("angemeldet"), geprueft = s("geprueft"), problem = s("problem");
        const QString offen = s("Anmeldung noch nicht abgeschlossen"), geprueft_box = s("Zugang geprüft");
        const QString offen_text = s("Die Anmeldung bei zugang-shop.test ist noch nicht abgeschlossen.\n\nIm Browser ist "
                                     "weiterhin ein Anmeldeformular");
        const QString angemeldet_text = s("✓ zugang-shop.test ist dem Profil „Markt Nord“ zugeordnet.");
        const QString preis_text = s("✓ Der Zugang zu zugang-shop.test ist im Profil „Markt Nord“ geprüft: Ein "
                                     "Produktpreis ist sichtbar.");
        const QString frueher = s("✓ Der Zugang zu zugang-shop.test im Profil „Markt Nord“ bleibt bestätigt: ");

        // The password field outweighs everything else in this row, even the logout, the visible
        // price and the successful reading. The earlier "angemeldet" is removed, so an empty
        // status is expected afterwards.
        QTest::newRow("Passwortfeld und Preis: offen")
            << SHOP << QStringList{pw, preis, ab} << true << angemeldet << true << true << QString() << 3 << s("fehler")
            << offen << offen_text;
        QTest::newRow("Fehlermeldung: mit Zusatz")
            << SHOP << QStringList{fehler} << true << QString() << false << true << QString() << 3 << s("fehler") << offen
            << s("Die Anmeldung bei zugang-shop.test ist noch nicht abgeschlossen. Die Seite meldet außerdem, dass die "
                 "Anmeldung fehlgeschlagen ist.\n\nIm Browser");
        QTest::newRow("Hinweis auf Anmeldung")
            << SHOP << QStringList{hinweis} << true << problem << false << true << QString() << 3 << s("fehler") << offen
            << offen_text;
        // At this shop a visible login button keeps the login open even with a price on the page.
        // At SHOP the same two signs give "geprueft", as a row further down shows.
        QTest::newRow("metro: Login-Knopf und Preis offen")
            << s("metro.de") << QStringList{knopf, preis} << true << QString() << false << true << QString() << 3
            << s("fehler") << offen << s("Die Anmeldung bei metro.de ist noch nicht abgeschlossen.\n\n");
        // A logout outweighs the login button, even at the shop where the button alone would keep
        // the login open.
        QTest::newRow("metro: Login-Knopf und Abmelden")
            << s("metro.de") << QStringList{knopf, ab} << true << QString() << false << true << angemeldet << 4
            << s("gut") << geprueft_box << s("✓ metro.de ist dem Profil");
        QTest::newRow("anderer Shop: Login-Knopf und Preis geprueft")
            << SHOP << QStringList{knopf, preis} << true << QString() << false << true << geprueft << 4 << s("gut")
            << geprueft_box << preis_text;
        // A logout on the page is proof enough; missing saved state does not stand in the way of
        // the confirmation.
        QTest::newRow("Abmelden ohne gespeicherten Zustand")
            << SHOP << QStringList{ab} << false << QString() << false << true << angemeldet << 4 << s("gut")
            << geprueft_box << angemeldet_text;
        QTest::newRow("Kontobereich") << SHOP << QStringList{konto} << true << problem << false << true << angemeldet
                                      << 4 << s("gut") << geprueft_box << angemeldet_text;
        // What the page shows now counts more than the record: a price alone lowers an earlier
        // "angemeldet" to "geprueft".
        QTest::newRow("frueher angemeldet, jetzt nur Preis") << SHOP << QStringList{preis} << true << angemeldet << false
                                                             << true << geprueft << 4 << s("gut") << geprueft_box
                                                             << preis_text;
        QTest::newRow("nichts, frueher angemeldet, keine Lesung")
            << SHOP << QStringList{} << true << angemeldet << false << true << angemeldet << 4 << s("gut")
            << geprueft_box << frueher + s("eine frühere eindeutige Zugangsprüfung.");
        // The page shows nothing and nothing was saved, yet an earlier successful price reading in
        // this profile is enough for "geprueft". The text names the date and time of that reading.
        QTest::newRow("nichts, keine fruehere, Lesung")
            << SHOP << QStringList{} << false << QString() << true << true << geprueft << 4 << s("gut") << geprueft_box
            << frueher + s("ein erfolgreicher Produktpreisabruf vom 01.03.2026 08:30.");
        // With both kinds of evidence the text names the reading, but the recorded "angemeldet"
        // stays and is not lowered to "geprueft".
        QTest::newRow("nichts, frueher angemeldet, Lesung: bleibt")
            << SHOP << QStringList{} << true << angemeldet << true << true << angemeldet << 4 << s("gut")
            << geprueft_box << frueher + s("ein erfolgreicher Produktpreisabruf vom 01.03.2026 08:30.");
        // Without saved state the old "problem" is removed. The next row differs in having saved
        // state, and there "problem" stays.
        QTest::newRow("nichts gespeichert") << SHOP << QStringList{} << false << problem << false << true << QString()
                                            << 3 << s("warnung") << s("Noch nichts gespeichert")
                                            << s("Für diesen Händler wurde noch kein Browserzustand gespeichert.");
        QTest::newRow("nicht bestaetigt") << SHOP << QStringList{} << true << problem << false << true << problem << 3
                                          << s("warnung") << s("Zugang nicht bestätigt")
                                          << s("Der Browserzustand unter „Markt Nord“ wurde gespeichert, aber "
                                               "zugang-shop.test zeigt weder");
        // An empty record is what remains when the diagnosis gives no usable answer. It has no
        // signs and no address, so the judgement rests on earlier evidence alone.
        QTest::newRow("leerer Datensatz, frueher geprueft")
            << SHOP << QStringList{} << true << geprueft << false << false << geprueft << 4 << s("gut") << geprueft_box
            << frueher + s("eine frühere eindeutige Zugangsprüfung.");
        QTest::newRow("leerer Datensatz, nichts gespeichert")
            << SHOP << QStringList{} << false << QString() << false << false << QString() << 3 << s("warnung")
            << s("Noch nichts gespeichert") << s("Für diesen Händler");
    }
    void urteil() {
        QFETCH(QString, domain);
        QFETCH(QStringList, zeichen);
        QFETCH(bool, eingerichtet);
        QFETCH(QString, vorher);
        QFETCH(bool, lesung);
        QFETCH(bool, mit_url);
        QFETCH(QString, nachher);
        QFETCH(int, stufe);
        QFETCH(QString, art);
        QFETCH(QString, box);
        QFETCH(QString, text);

        Pruefstand p;
        Pruefenster& f = p.f;
        const QString adresse = s("https://www.") + domain + s("/artikel");
        // The article already belongs to PROFIL, so there is nothing to reassign and the result
        // box comes without the offer's buttons. The test checks that further down.
        const qint64 eigener = artikel(*p.datenbank, adresse, PROFIL);
        if (lesung) {
            // The reading gets its time from the test clock, which is set to 08:30:15 on 1 March
            // 2026. The verdict's text shows it without seconds. The clock ends with this block,
            // so the judging itself runs on normal time.
            basis::TestUhr uhr(QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15)));
            db::Datenbank::Lesung l;
            l.artikel_id = eigener;
            l.preis = 4.5;
            l.waehrung = s("EUR");
            l.status = s("ok");
            p.datenbank->ergebnis_speichern(l);
        }
        if (!vorher.isEmpty()) shopzugang::_shopzugang_setzen(p.datenbank.get(), domain, PROFIL, vorher);

        // The judging step is called directly, so the test first disables the button as a running
        // check does. Otherwise the check for a ready button would prove nothing.
        f.btn_sichern->setEnabled(false);
        const QVariantMap d = mit_url ? datensatz(zeichen, adresse, s("Artikel")) : QVariantMap();
        f._anmeldung_auswerten(PROFIL, domain, stand(eingerichtet), d);

        QVERIFY(bereit(f));
        QCOMPARE(rohstatus(*p.datenbank, domain, PROFIL), nachher);
        QCOMPARE(f.schrittzeile->text(), shopfenster::schritte_html(stufe, f.farben));
        QVERIFY2(f.browsermeldung->text().startsWith(text), qPrintable(f.browsermeldung->text()));
        QVERIFY(farbe(f, qPrintable(art)));
        QCOMPARE(p.antworten.gefragt().size(), 1);
        const auto& gefragt = p.antworten.gefragt()[0];
        QCOMPARE(gefragt.titel, box);
        QVERIFY(gefragt.knoepfe.isEmpty());
        // The kind of box does not follow the colour of the message line: "Noch nichts
        // gespeichert" is shown as information although its line has the warning colour.
        const rueckfrage::Art boxart =
            box == s("Anmeldung noch nicht abgeschlossen") || box == s("Zugang nicht bestätigt")
                ? rueckfrage::Art::warnung
                : rueckfrage::Art::information;
        QCOMPARE(gefragt.meldungsart, boxart);
        // Where the details go depends on the outcome. After a success they stand in the box's
        // additional text, for an unconfirmed access they are part of the main text, and the other
        // boxes show just the message.
        if (box == s("Zugang geprüft")) {
            QCOMPARE(gefragt.text, f.browsermeldung->text());
            QString details = s("Geprüft wurde die aktuell sichtbare Seite im Profil „Markt Nord“.");
            if (mit_url) details += s("\nSeitentitel: Artikel\nAdresse: ") + adresse;
            QCOMPARE(gefragt.informativ, details);
        } else if (box == s("Zugang nicht bestätigt")) {
            QCOMPARE(gefragt.text, f.browsermeldung->text() + s("\n\nGeprüft wurde die aktuell sichtbare Seite im "
                                                                "Profil „Markt Nord“.\nSeitentitel: Artikel\nAdresse: ") +
                                       adresse);
        } else {
            QCOMPARE(gefragt.text, f.browsermeldung->text());
        }
    }

    void urteil_lange_angaben() {
        Pruefstand p;
        Pruefenster& f = p.f;
        // The address has 429 characters, 29 from BASIS and 400 added. The box shows the first
        // 300, and of the title's 200 characters the first 160.
        const QString adresse = BASIS + QString(400, QLatin1Char('x'));
        f._anmeldung_auswerten(PROFIL, SHOP, stand(true), datensatz({}, adresse, QString(200, QLatin1Char('T'))));
        QCOMPARE(p.antworten.gefragt().size(), 1);
        const QStringList zeilen = p.antworten.gefragt()[0].text.split(QLatin1Char('\n'));
        QCOMPARE(zeilen.at(zeilen.size() - 2), s("Seitentitel: ") + QString(160, QLatin1Char('T')));
        QCOMPARE(zeilen.last(), s("Adresse: ") + adresse.left(300));
    }

    // The time of a reading is stored as text, so it may have any form. ISO times are shown as day
    // and time, a bare date gets 00:00, other text is shown as it stands, and an empty value
    // becomes "früher".
    void beleg_zeit_data() {
        QTest::addColumn<QString>("zeitpunkt");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("ISO mit Sekunden") << s("2026-03-01T08:30:15") << s("vom 01.03.2026 08:30.");
        QTest::newRow("ISO mit Blank") << s("2026-03-01 08:30:15") << s("vom 01.03.2026 08:30.");
        QTest::newRow("nur Datum") << s("2026-03-01") << s("vom 01.03.2026 00:00.");
        QTest::newRow("kein ISO") << s("gestern") << s("vom gestern.");
        QTest::newRow("leer") << QString() << s("vom früher.");
    }
    void beleg_zeit() {
        QFETCH(QString, zeitpunkt);
        QFETCH(QString, gezeigt);
        Pruefstand p;
        Pruefenster& f = p.f;
        const qint64 id = artikel(*p.datenbank, BASIS + s("a"), PROFIL);
        db::Datenbank::Lesung l;
        l.artikel_id = id;
        l.preis = 2.0;
        l.status = s("ok");
        p.datenbank->ergebnis_speichern(l);
        // Saving enters the current time, so the row's value is written over afterwards. The
        // statement has no condition because the table holds just this one reading.
        p.datenbank->con.ausfuehren(u"UPDATE verlauf SET zeitpunkt = ?", {zeitpunkt});
        p.datenbank->con.commit();
        // No sign is set and no status was recorded before, so the verdict has to name the reading
        // as its evidence, and with it the time under test.
        f._anmeldung_auswerten(PROFIL, SHOP, stand(true), datensatz({}, BASIS + s("a")));
        QVERIFY2(f.browsermeldung->text().contains(s("ein erfolgreicher Produktpreisabruf ") + gezeigt),
                 qPrintable(f.browsermeldung->text()));
    }

    // A page of another retailer decides nothing for the chosen shop.
    void fremde_seite_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("genannt");
        QTest::newRow("anderer Haendler") << s("https://www.zugang-anderer.test/abmelden.html") << s("zugang-anderer.test");
        // Ends with the shop's name, but not at a label boundary.
        QTest::newRow("ohne Punktgrenze") << s("https://www.evilzugang-shop.test/abmelden.html")
                                          << s("evilzugang-shop.test");
        // This address has no host that could be compared or named, so the message shows the whole
        // address.
        QTest::newRow("leere Seite") << s("about:blank") << s("about:blank");
    }
    void fremde_seite() {
        QFETCH(QString, url);
        QFETCH(QString, genannt);
        Pruefstand p;
        Pruefenster& f = p.f;
        // Neither this status nor the article in the next line may change. With a page of the
        // right shop, the logout sign below would replace "problem" and lead to the offer to move
        // the article.
        shopzugang::_shopzugang_setzen(p.datenbank.get(), SHOP, PROFIL, s("problem"));
        const qint64 fremd = artikel(*p.datenbank, BASIS + s("b"), s("Standard"));
        f.btn_sichern->setEnabled(false);
        f._anmeldung_auswerten(PROFIL, SHOP, stand(true), datensatz({s("abmelden")}, url));
        QVERIFY(bereit(f));
        QCOMPARE(rohstatus(*p.datenbank, SHOP, PROFIL), s("problem"));
        // The visit is not credited to the other retailer either, although its page showed a
        // logout.
        QVERIFY(rohstatus(*p.datenbank, genannt, PROFIL).isEmpty());
        QCOMPARE(profil_von(*p.datenbank, fremd), s("Standard"));
        const QString text = f.browsermeldung->text();
        QVERIFY2(text.contains(SHOP) && text.contains(genannt), qPrintable(text));
        QVERIFY(farbe(f, "warnung"));
        QCOMPARE(p.antworten.gefragt().size(), 1);
        QCOMPARE(p.antworten.gefragt()[0].titel, s("Andere Seite geprüft"));
        QCOMPARE(p.antworten.gefragt()[0].meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(p.antworten.gefragt()[0].text, text);
    }

    // A page of the shop's own host, with or without "www.", or of a sub-domain is the shop's page.
    void unterdomain_gilt_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("Unterdomain") << s("https://konto.zugang-shop.test/");
        QTest::newRow("www") << s("https://www.zugang-shop.test/konto.html");
        QTest::newRow("ohne www") << s("https://zugang-shop.test/konto.html");
    }
    void unterdomain_gilt() {
        QFETCH(QString, url);
        Pruefstand p;
        Pruefenster& f = p.f;
        f._anmeldung_auswerten(PROFIL, SHOP, stand(true), datensatz({s("abmelden")}, url));
        // Whatever the form of the host, the login is recorded under the shop's key, so one record
        // serves the shop's sub-domains as well.
        QCOMPARE(rohstatus(*p.datenbank, SHOP, PROFIL), s("angemeldet"));
        for (const auto& frage : p.antworten.gefragt()) QVERIFY(frage.titel != s("Andere Seite geprüft"));
    }

    // An empty profile name is the default profile.
    void leerer_profilname() {
        Pruefstand p;
        // The empty name is replaced before recording and before the message is written, so both
        // show "Standard".
        p.f._anmeldung_auswerten(QString(), SHOP, stand(true), datensatz({s("abmelden")}, BASIS));
        QCOMPARE(rohstatus(*p.datenbank, SHOP, s("Standard")), s("angemeldet"));
        QVERIFY(p.f.browsermeldung->text().contains(s("„Standard“")));
    }

    // --- the assignment offer ---------------------------------------------------------

    void angebot_data() {
        QTest::addColumn<int>("antwort");  // index of the button; -2: nothing queued (the default)
        QTest::addColumn<bool>("verschoben");
        QTest::newRow("Ja") << 0 << true;
        QTest::newRow("Nein") << 1 << false;
        QTest::newRow("Vorgabe") << -2 << false;
        QTest::newRow("geschlossen") << -1 << false;
    }
    void angebot() {
        QFETCH(int, antwort);
        QFETCH(bool, verschoben);
        Pruefstand p;
        Pruefenster& f = p.f;
        // For -2 no answer is queued and the box falls back to its default, which has to be the
        // harmless "Nein". The value -1 stands for closing the box without pressing a button.
        if (antwort != -2) p.antworten.knopf_nummer(antwort);
        const qint64 eigen = artikel(*p.datenbank, BASIS + s("1"), PROFIL);
        // The three articles show what counts as the same shop read through another market: one in
        // "Standard", one on a sub-domain without a profile, and one whose profile differs from
        // PROFIL only in its case.
        const QList<qint64> andere{artikel(*p.datenbank, BASIS + s("2"), s("Standard")),
                                   artikel(*p.datenbank, s("https://shop.zugang-shop.test/3"), QString()),
                                   artikel(*p.datenbank, BASIS + s("4"), s("markt nord"))};
        // An article of another retailer must neither be counted in the offer nor moved, whatever
        // the answer.
        const qint64 fremd = artikel(*p.datenbank, s("https://www.zugang-anderer.test/5"), s("Standard"));
        f._anmeldung_auswerten(PROFIL, SHOP, stand(true), datensatz({s("abmelden")}, BASIS + s("1"), s("Artikel")));

        QVERIFY(p.antworten.gefragt().size() >= 1);
        const auto& frage = p.antworten.gefragt()[0];
        QCOMPARE(frage.titel, s("Zugang geprüft"));
        QCOMPARE(frage.knoepfe, (QStringList{s("Ja, diese Artikel zuweisen"), s("Nein, so lassen")}));
        QCOMPARE(frage.informativ,
                 s("Geprüft wurde die aktuell sichtbare Seite im Profil „Markt Nord“.\nSeitentitel: Artikel\nAdresse: ") +
                     BASIS + s("1\n\nEs gibt 3 Artikel bei zugang-shop.test, die noch über einen anderen Markt abgefragt "
                               "werden. Sollen sie künftig „Markt Nord“ benutzen?"));
        QCOMPARE(profil_von(*p.datenbank, eigen), PROFIL);
        QCOMPARE(profil_von(*p.datenbank, fremd), s("Standard"));
        // The login is recorded regardless of the answer; the offer concerns only the articles.
        QCOMPARE(rohstatus(*p.datenbank, SHOP, PROFIL), s("angemeldet"));
        if (verschoben) {
            for (qint64 id : andere) QCOMPARE(profil_von(*p.datenbank, id), PROFIL);
            // The window counts the articles it has moved. With "Ja" it is the 3 named in the
            // offer, and the article that already used the profile is not included.
            QCOMPARE(f.zugewiesen, 3);
            QVERIFY(f.browsermeldung->text().endsWith(s("\nZusätzlich wurden 3 Artikel diesem Profil zugewiesen.")));
            QCOMPARE(p.antworten.gefragt().size(), 2);
            QCOMPARE(p.antworten.gefragt()[1].titel, s("Zugewiesen"));
            QCOMPARE(p.antworten.gefragt()[1].text, s("3 Artikel werden künftig über „Markt Nord“ abgefragt."));
        } else {
            QCOMPARE(profil_von(*p.datenbank, andere[0]), s("Standard"));
            // This article was stored without a profile, which reads as "Standard". It has to stay
            // that way after a refusal.
            QCOMPARE(profil_von(*p.datenbank, andere[1]), s("Standard"));
            QCOMPARE(profil_von(*p.datenbank, andere[2]), s("markt nord"));
            QCOMPARE(f.zugewiesen, 0);
            QCOMPARE(p.antworten.gefragt().size(), 1);
            QVERIFY(!f.browsermeldung->text().contains(s("Zusätzlich")));
        }
    }

    void angebot_zuweisen_scheitert() {
        Pruefstand p;
        Pruefenster& f = p.f;
        p.antworten.knopf_nummer(0);
        const qint64 anderer = artikel(*p.datenbank, BASIS + s("2"), s("Standard"));
        // The trigger makes every update of an article fail while inserts and the recording of the
        // access still work. It is temporary and belongs to this connection, which the window uses
        // as well.
        p.datenbank->con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE UPDATE ON artikel BEGIN SELECT RAISE(ABORT, "
                                  u"'gesperrt'); END");
        p.datenbank->con.commit();
        // A starting value other than 0 shows that a failed assignment leaves the counter alone
        // and does not reset it.
        f.zugewiesen = 5;
        f._anmeldung_auswerten(PROFIL, SHOP, stand(true), datensatz({s("abmelden")}, BASIS + s("1")));
        QCOMPARE(f.zugewiesen, 5);
        QCOMPARE(profil_von(*p.datenbank, anderer), s("Standard"));
        // The second message has to be a warning and not the "Zugewiesen" box, and the message
        // line must not claim that articles were moved.
        QCOMPARE(p.antworten.gefragt().size(), 2);
        QCOMPARE(p.antworten.gefragt()[1].meldungsart, rueckfrage::Art::warnung);
        QVERIFY(p.antworten.gefragt()[1].titel != s("Zugewiesen"));
        QVERIFY(!f.browsermeldung->text().contains(s("Zusätzlich")));
        // The verdict itself was recorded before the offer.
        QCOMPARE(rohstatus(*p.datenbank, SHOP, PROFIL), s("angemeldet"));
    }
};

// As in any .cpp file that defines its own Q_OBJECT class, the moc output is included after the
// class, in the next line.
KELVARO_WEBTEST_MAIN(TestWebShopfensterZugang)
#include "test_web_shopfenster_zugang.moc"
