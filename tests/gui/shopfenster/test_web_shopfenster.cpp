// The shop window against the test web: construction and its lists, the page in the chosen
// profile, pop-ups kept in the view, load reactions, the address line, the two feedback lines,
// and what closing leaves behind.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/preislauf.h"
#include "bib/shopfenster_warten.h"
#include "bib/webtest.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "haendler/katalog.h"
#include "plattform/geheimnisse.h"
#include "plattform/geheimnisse_attrappe.h"
#include "shopfenster/shopfenster.h"
#include "theme/farben.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <atomic>
#include <memory>
#include <optional>

using shopfenster::Haendlereintrag;
using shopfenster::Katalogeintrag;
using shopfenster::ShopFenster;

// Makes std::optional<bool> known to Qt's metatype system, which carries the "argument" column
// from thema_data() to QFETCH in thema(). The macro has to stand at file scope, outside the
// anonymous namespace, and before the first use of the type in a table.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Literals here hold umlauts, dashes and German quotation marks, so they are decoded as UTF-8
// explicitly rather than by whatever a plain conversion would assume.
QString s(const char* t) { return QString::fromUtf8(t); }

const QString START = QStringLiteral("https://www.shopfenster.test/index.html");

// Opens the window's inner state to the test.
class Pruefenster : public ShopFenster {
public:
    using ShopFenster::ShopFenster;
    using ShopFenster::_browser_melden;
    using ShopFenster::_marktstapel;
    using ShopFenster::_marktstapel_nummer;
    using ShopFenster::_markttraining_aktiv;
    using ShopFenster::_markttraining_domain;
    using ShopFenster::_markttraining_ereignis;
    using ShopFenster::_markttraining_ereignisse;
    using ShopFenster::_oeffnen;
    using ShopFenster::_schritte_malen;
    using ShopFenster::_seite_geladen;
    using ShopFenster::_zugangspruefung_id;
};

using testbib::shopfenster_geladen;

// Counts one delay among those the test clock recorded. A load registers several delays at once,
// so tests count the value they care about instead of comparing the whole list. The cast gives
// QCOMPARE two ints.
int zaehle(const QList<int>& liste, int wert) { return int(liste.count(wert)); }

// A batch record in `phase` working on its first target.
shopfenster::Marktstapel stapel_in(const QString& phase, int nummer = 1) {
    // Callers put the same number into the window's _marktstapel_nummer, for example 3 and 3 in
    // schliessen(). Keep the two in step when adding a test: closing the window raises its number,
    // which sets it apart from the record's.
    shopfenster::Marktstapel stapel;
    stapel.nummer = nummer;
    stapel.phase = phase;
    stapel.gesamt = 1;
    stapel.aktuell = shopfenster::Marktziel{s("Markt Nord"), s("Shopfenster – Markt Nord"), true, QString(), 1};
    return stapel;
}

// The database file lies in the caller's `ordner`, and windows get a plain pointer to the result.
// Declare the folder first, then the database, then the window: locals are destroyed in reverse
// order, so the window goes before the database and the database before its folder.
std::unique_ptr<db::Datenbank> datenbank_mit(testbib::Datenordner& ordner, const QStringList& urls,
                                             const QStringList& profile = {}) {
    auto datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/shopfenster.db")));
    int n = 0;
    // Articles are numbered in the order of `urls`: two addresses become A1 and A2. The addresses
    // are bound as parameters, so blanks or quotes in a test address reach the table unchanged.
    for (const QString& url : urls)
        datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES (?, ?)",
                                  {QStringLiteral("A%1").arg(++n), url});
    for (const QString& p : profile) datenbank->profil_anlegen(p);
    // Ends the transaction for articles and profiles together, so the rows are stored before a
    // window is built on this database.
    datenbank->con.commit();
    return datenbank;
}

}  // namespace

// QtTest treats each private slot as a test and runs name() once for each row of name_data().
// initTestCase(), cleanupTestCase() and init() are its hooks, not tests. Windows are built inside
// the tests, so no window state passes from one to the next. Tests that add their own web handlers
// use paths of their own, such as /formular or /einfuegen.
class TestWebShopfenster : public QObject {
    Q_OBJECT

private slots:
    // No test here reaches the session's real key ring: the store is one that does not answer.
    void initTestCase() {
        // The flag has to be set before the move, because `speicher` is empty afterwards. Doing
        // this in initTestCase() puts the fake in place before the first window is built;
        // aufbau_ohne_datenbank() relies on it when it expects the credentials button to be off.
        auto speicher = std::make_unique<plattform::Geheimnisattrappe>();
        speicher->erreichbar = false;
        plattform::geheimnisspeicher_setzen(std::move(speicher));
    }
    void cleanupTestCase() { plattform::geheimnisspeicher_setzen(nullptr); }
    // Runs before each test and each data row, so a test that counts requests, such as
    // startadresse(), starts from an empty log and not from the loads of the test before it.
    void init() { testbib::testweb().anfragen_leeren(); }

    // --- construction -------------------------------------------------------------------

    void aufbau_ohne_datenbank() {
        ShopFenster f;
        QCOMPARE(f.windowTitle(), s("Händler öffnen und einrichten"));
        QCOMPARE(f.size(), QSize(1150, 860));
        QVERIFY(f.isSizeGripEnabled());
        QVERIFY(f.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
        QVERIFY(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(f.db == nullptr);
        QCOMPARE(f.zugewiesen, 0);
        QCOMPARE(f.profilwahl->count(), 1);
        QCOMPARE(f.profilwahl->itemText(0), s("Standard"));
        QCOMPARE(f.profilwahl->itemData(0).toString(), s("Standard"));
        QVERIFY(!f.btn_profil_umbenennen->isEnabled());
        QCOMPARE(f.shopwahl->itemText(0), s("Händler auswählen …"));
        QCOMPARE(f.shopwahl->itemData(0).toString(), QString());
        QCOMPARE(f.shopwahl->currentIndex(), 0);
        QCOMPARE(f.adresse->text(), s("https://"));
        QCOMPARE(f.adresse->placeholderText(), s("Wird nach der Händlerauswahl automatisch eingesetzt"));
        // Only ties the line to step 1 of the helper. The markup itself is compared with literal
        // text in schritte().
        QCOMPARE(f.schrittzeile->text(), shopfenster::schritte_html(1, f.farben));
        QCOMPARE(f.browsermeldung->text(), s("Händler auswählen. Die passende Startseite wird automatisch geöffnet."));
        // Plain text matters because messages may carry foreign text. melden() passes
        // "<b>Seitentitel</b> & mehr" and expects it back unchanged; with automatic format
        // detection the label could render such tags.
        QCOMPARE(f.browsermeldung->textFormat(), Qt::PlainText);
        QCOMPARE(f.browserstatus->property("rolle").toString(), s("statusfeld"));
        QVERIFY(!f.btn_markttraining_fertig->isEnabled());
        QVERIFY(!f.btn_markttraining_verwalten->isEnabled());
        QVERIFY(f.btn_markttraining_abbrechen->isHidden());
        QVERIFY(f.btn_markttraining_anwenden->isHidden());
        QCOMPARE(f.markttraining_info->text(), s("Noch keine Schulung vorhanden. Danach kann „Märkte prüfen …“ bei "
                                                 "Bedarf weitere Märkte temporär durchsuchen."));
        QCOMPARE(f.anmeldedaten_info->textFormat(), Qt::PlainText);
        // The credential store is named as this system calls it; without it the button is off.
        QVERIFY(f.btn_anmeldedaten->toolTip().contains(plattform::geheimnisspeicher_name()));
        QVERIFY(!f.btn_anmeldedaten->isEnabled());
        QVERIFY(qobject_cast<shopfenster::MarktBrowserSeite*>(f.ansicht->page()));
        // With this setting a page's script may open a window without a click. The pop-up tests
        // call window.open() from script and need the request to reach the window.
        QVERIFY(f.ansicht->page()->settings()->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
        // Nothing was loaded: no address, no retailer.
        QVERIFY(f.ansicht->url().isEmpty());
        // The width must leave at least 10 pixels beyond the size hint, so the label is not cut
        // off: a hint of 120 needs a minimum width of 130 or more.
        for (QPushButton* b : {f.btn_sichern, f.btn_neues_profil})
            QVERIFY(b->minimumWidth() >= b->sizeHint().width() + 10);
    }

    void thema_data() {
        QTest::addColumn<QVariant>("eltern_flag");  // invalid: no parent; "ohne": a parent without flag
        QTest::addColumn<std::optional<bool>>("argument");
        QTest::addColumn<bool>("dunkel");
        // An empty optional means that the caller made no choice. The rows fix the order of
        // precedence: the argument first, then the parent's "dunkel" property, and light when
        // neither says anything.
        const std::optional<bool> keins;
        QTest::newRow("ohne Eltern") << QVariant() << keins << false;
        QTest::newRow("Eltern ohne Flag") << QVariant(s("ohne")) << keins << false;
        QTest::newRow("Eltern dunkel") << QVariant(true) << keins << true;
        QTest::newRow("Eltern hell") << QVariant(false) << keins << false;
        QTest::newRow("Argument hell schlaegt dunkle Eltern") << QVariant(true) << std::optional<bool>(false) << false;
        QTest::newRow("Argument dunkel schlaegt helle Eltern") << QVariant(false) << std::optional<bool>(true) << true;
        QTest::newRow("Argument dunkel ohne Eltern") << QVariant() << std::optional<bool>(true) << true;
    }
    void thema() {
        QFETCH(QVariant, eltern_flag);
        QFETCH(std::optional<bool>, argument);
        QFETCH(bool, dunkel);
        std::unique_ptr<QWidget> eltern;
        // The variant encodes three cases. Invalid leaves `eltern` null; a string gives a parent
        // without the property; a bool gives a parent whose "dunkel" property has that value. The
        // type check keeps the string "ohne" from being set as a flag.
        if (eltern_flag.isValid()) {
            eltern = std::make_unique<QWidget>();
            if (eltern_flag.typeId() == QMetaType::Bool) eltern->setProperty("dunkel", eltern_flag);
        }
        // Created on the heap and deleted by hand, since in the rows without a parent nobody else
        // would free it. Deleting the child first also takes it off the parent's list, so `eltern`
        // does not delete it a second time.
        auto* f = new ShopFenster(eltern.get(), QString(), nullptr, s("Standard"), argument);
        QCOMPARE(f->parentWidget(), eltern.get());
        QCOMPARE(f->farben, theme::palette(dunkel));
        QCOMPARE(f->schrittzeile->text(), shopfenster::schritte_html(1, theme::palette(dunkel)));
        delete f;
    }

    void profilvorwahl_data() {
        QTest::addColumn<QString>("profilname");
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<bool>("umbenennen");
        // A name that matches no profile exactly falls back to "Standard", and "markt süd" does
        // not match "Markt Süd". Renaming is offered for the user's own profile but not for
        // "Standard", so the last column follows the profile really chosen, not the name asked
        // for.
        QTest::newRow("leer") << QString() << s("Standard") << false;
        QTest::newRow("unbekannt") << s("Gibt es nicht") << s("Standard") << false;
        QTest::newRow("Standard") << s("Standard") << s("Standard") << false;
        QTest::newRow("Markt Süd") << s("Markt Süd") << s("Markt Süd") << true;
        QTest::newRow("Gross-/Kleinschreibung zaehlt") << s("markt süd") << s("Standard") << false;
    }
    void profilvorwahl() {
        QFETCH(QString, profilname);
        QFETCH(QString, gewaehlt);
        QFETCH(bool, umbenennen);
        testbib::Datenordner ordner;
        // The profiles are created as "Markt Süd", then "Alpha", yet the list is expected as
        // "Standard", "Alpha", "Markt Süd". The differing order shows that the names are sorted
        // behind the fixed first entry and not listed as created.
        auto datenbank = datenbank_mit(ordner, {}, {s("Markt Süd"), s("Alpha")});
        ShopFenster f(nullptr, QString(), datenbank.get(), profilname);
        QStringList namen;
        for (int i = 0; i < f.profilwahl->count(); ++i) {
            namen << f.profilwahl->itemText(i);
            // Text and data must agree because other code looks profiles up by data, as
            // profil_zweimal_wechseln() does with findData().
            QCOMPARE(f.profilwahl->itemData(i).toString(), f.profilwahl->itemText(i));
        }
        QCOMPARE(namen, (QStringList{s("Standard"), s("Alpha"), s("Markt Süd")}));
        QCOMPARE(f.profilwahl->currentData().toString(), gewaehlt);
        QCOMPARE(f.btn_profil_umbenennen->isEnabled(), umbenennen);
    }

    void haendlerliste_data() {
        QTest::addColumn<QList<Katalogeintrag>>("katalog");
        QTest::addColumn<QStringList>("adressen");
        QTest::addColumn<QStringList>("texte");
        QTest::addColumn<QStringList>("domains");
        // Takes the domain first and the name second, while the displayed text puts the name in
        // front: k("beta.de", "Beta") is shown as "Beta  ·  beta.de".
        const auto k = [](const char* d, const char* n) { return Katalogeintrag{s(d), s(n)}; };
        QTest::newRow("leer") << QList<Katalogeintrag>{} << QStringList{} << QStringList{} << QStringList{};
        // Sorting ignores case. By plain character codes "Beta" (B is 66) would come before
        // "alpha" (a is 97); folded, alpha comes first.
        QTest::newRow("nach gefaltetem Namen")
            << QList<Katalogeintrag>{k("zeta.de", "Zeta"), k("alpha.de", "alpha"), k("beta.de", "Beta")}
            << QStringList{} << QStringList{s("alpha  ·  alpha.de"), s("Beta  ·  beta.de"), s("Zeta  ·  zeta.de")}
            << QStringList{s("alpha.de"), s("beta.de"), s("zeta.de")};
        // The three names are equal, so sorting cannot tell the entries apart and their place in
        // the map decides. The repeated x.de keeps its first place; adding it anew at the end
        // would give y.de before x.de.
        QTest::newRow("spaeterer Katalogname ersetzt, Platz bleibt")
            << QList<Katalogeintrag>{k("x.de", "Erst"), k("y.de", "Erst"), k("x.de", "Erst")}
            << QStringList{} << QStringList{s("Erst  ·  x.de"), s("Erst  ·  y.de")} << QStringList{s("x.de"), s("y.de")};
        QTest::newRow("Artikel: Katalogname bleibt, fremde Domain doppelt, ohne Host nichts")
            << QList<Katalogeintrag>{k("metro.de", "Metro")}
            << QStringList{s("https://www.metro.de/p/1"), s("https://shop.neu.test/a"), s("file:///tmp/x.html"), s(""),
                           s("https://www.neu.test/b")}
            << QStringList{s("Metro  ·  metro.de"), s("neu.test  ·  neu.test")} << QStringList{s("metro.de"), s("neu.test")};
        // Case folding turns "ß" into "ss", so "STRASSE", "straße" and the bare host "strasse"
        // share one sort key. The sort has to be stable here: catalogue entries stay in their
        // given order, and the article's domain follows them.
        QTest::newRow("gleich gefaltet: Kartenreihenfolge bleibt")
            << QList<Katalogeintrag>{k("b.test", "STRASSE"), k("a.test", "straße")}
            << QStringList{s("https://strasse/x")}
            << QStringList{s("STRASSE  ·  b.test"), s("straße  ·  a.test"), s("strasse  ·  strasse")}
            << QStringList{s("b.test"), s("a.test"), s("strasse")};
    }
    void haendlerliste() {
        QFETCH(QList<Katalogeintrag>, katalog);
        QFETCH(QStringList, adressen);
        QFETCH(QStringList, texte);
        QFETCH(QStringList, domains);
        QStringList t, d;
        // Calls the free function directly, without a window. Texts and domains are collected in
        // the same pass, so equal positions in both lists belong to the same entry.
        for (const Haendlereintrag& e : shopfenster::haendlerliste(katalog, adressen)) {
            t << e.text;
            d << e.domain;
        }
        QCOMPARE(t, texte);
        QCOMPARE(d, domains);
    }

    // The retailer list of a window with a database holds the article domains once each.
    void shopliste_aus_artikeln() {
        testbib::Datenordner ordner;
        auto datenbank = datenbank_mit(ordner, {START, s("https://shopfenster.test/p2"), s("https://www.zweit.test/x")});
        ShopFenster f(nullptr, QString(), datenbank.get());
        QStringList domains;
        for (int i = 0; i < f.shopwahl->count(); ++i) domains << f.shopwahl->itemData(i).toString();
        // The placeholder, the catalogue's retailers and each article domain once.
        QCOMPARE(domains.size(), 1 + int(haendler::als_dicts().size()) + 2);
        QCOMPARE(domains.front(), QString());
        QCOMPARE(domains.count(s("shopfenster.test")), 1);
        QCOMPARE(domains.count(s("zweit.test")), 1);
        QCOMPARE(f.shopwahl->itemText(f.shopwahl->findData(s("shopfenster.test"))), s("shopfenster.test  ·  shopfenster.test"));
    }

    // A profile named after a retailer selects it; its first article address opens.
    void profilname_waehlt_haendler() {
        testbib::Datenordner ordner;
        // The blank address becomes article A1 and stands before START. It must be passed over
        // when the retailer's first address is looked for, or nothing useful would open.
        auto datenbank = datenbank_mit(ordner, {s("  "), START}, {s("Shopfenster.test Nord")});
        ShopFenster f(nullptr, QString(), datenbank.get(), s("Shopfenster.test Nord"));
        QCOMPARE(f.shopwahl->currentData().toString(), s("shopfenster.test"));
        QVERIFY(shopfenster_geladen(f, START));
        QCOMPARE(f.adresse->text(), START);
        // The 50 characters end inside the profile name: 16 for "shopfenster.test", 15 for " ist
        // im Profil " with its blanks, 1 for the opening quote and 18 for "Shopfenster.test N".
        // The domain appears in lower case, the profile name as the user wrote it.
        QCOMPARE(f.browsermeldung->text().left(50), s("shopfenster.test ist im Profil „Shopfenster.test N"));
    }

    // A start address of a listed retailer selects it without signals and loads exactly itself.
    void startadresse() {
        testbib::Datenordner ordner;
        auto datenbank = datenbank_mit(ordner, {START});
        // Differs from START in path and query. If selecting the retailer replaced the given
        // address with the article's, the load and the address line below would show it.
        const QString ziel = s("https://www.shopfenster.test/anmeldung.html?x=1");
        ShopFenster f(nullptr, ziel, datenbank.get());
        QCOMPARE(f.shopwahl->currentData().toString(), s("shopfenster.test"));
        // Checked before the load is waited for: a window opened with an address stands at step 2
        // from its constructor on.
        QCOMPARE(f.schrittzeile->text(), shopfenster::schritte_html(2, f.farben));
        QVERIFY(shopfenster_geladen(f, ziel));
        QCOMPARE(f.adresse->text(), ziel);
        // Counts page requests to the shop. The favicon is left out because the engine asks for it
        // by itself. Had the preselection sent its signal, /index.html would be requested too and
        // fail the path check. The recorded path holds no query, so "?x=1" does not appear in it.
        int seiten = 0;
        for (const testbib::Anfrage& a : testbib::testweb().anfragen())
            if (a.host == QLatin1String("www.shopfenster.test") && a.methode == QLatin1String("GET") &&
                a.pfad != QLatin1String("/favicon.ico")) {
                ++seiten;
                QCOMPARE(a.pfad, s("/anmeldung.html"));
            }
        QCOMPARE(seiten, 1);
    }

    // Back to a step a form answered (a login's step), as the user goes back in the shop:
    // neither the engine's question to send the form again nor a word of a failed load; the
    // page opens anew without the form, which went to the shop once. Ten times in a row.
    void zurueck_zur_formularantwort() {
        // The counters tell a sent form from a fetched page. They are atomic so that the counts
        // stay right whichever thread the handler runs on.
        std::atomic<int> abgeschickt{0}, geholt{0};
        auto& web = testbib::testweb();
        const QString host = s("www.shopfenster.test");
        web.handler(host, s("/formular"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<form method=post action=/schritt><input name=kennwort value=geheim></form>"));
        });
        // One path answers both ways in: the POST raises `abgeschickt`, any other method raises
        // `geholt`. Going back must raise the second and leave the first at 1; a repeated form
        // would show as 2.
        web.handler(host, s("/schritt"), [&](const testbib::Anfrage& a) {
            ++(a.methode == QLatin1String("POST") ? abgeschickt : geholt);
            testbib::Antwort antwort = testbib::Antwort::html(s("<p>Schritt zwei</p>"));
            // Not kept: going back asks the shop again.
            antwort.kopf.setzen(s("Cache-Control"), s("no-store"));
            return antwort;
        });
        web.handler(host, s("/weiter"), [](const testbib::Anfrage&) { return testbib::Antwort::html(s("<p>weiter</p>")); });
        testbib::Datenordner ordner;
        auto datenbank = datenbank_mit(ordner, {START});
        const QString formular = s("https://www.shopfenster.test/formular");
        const QString schritt = s("https://www.shopfenster.test/schritt");
        const QString weiter = s("https://www.shopfenster.test/weiter");
        Pruefenster f(nullptr, formular, datenbank.get());
        QVERIFY(shopfenster_geladen(f, formular));
        f.ansicht->page()->runJavaScript(s("document.forms[0].submit()"));
        QVERIFY(shopfenster_geladen(f, schritt));
        QCOMPARE(abgeschickt.load(), 1);
        for (int runde = 0; runde < 10; ++runde) {
            f.ansicht->load(QUrl(weiter));
            QVERIFY(shopfenster_geladen(f, weiter));
            // Taken after /weiter has loaded and before going back, so the wait below needs a
            // request from this very round. Without the baseline, a fetch from an earlier round
            // would satisfy it from the second round on.
            const int vorher = geholt.load();
            f.ansicht->back();
            QVERIFY2(testbib::warten_bis([&] { return geholt.load() > vorher; }, 20000), qPrintable(f.browsermeldung->text()));
            // The request alone is not enough: the page also has to finish loading, and the
            // message must not report a failure on the way. The message text is attached to the
            // check so that a failing round shows what the window said.
            QVERIFY2(shopfenster_geladen(f, schritt), qPrintable(f.browsermeldung->text()));
            QVERIFY2(!f.browsermeldung->text().contains(s("konnte nicht geladen")), qPrintable(f.browsermeldung->text()));
            QCOMPARE(abgeschickt.load(), 1);
        }
    }

    // --- opening addresses ----------------------------------------------------------------

    void oeffnen_data() {
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("geladen");
        // An empty second column means the address must be refused. Surrounding blanks and tabs
        // are removed before the scheme is looked at, otherwise the second row would not load
        // START.
        QTest::newRow("ohne Schema") << s("www.shopfenster.test/index.html") << START;
        QTest::newRow("mit Leerraum") << s("  www.shopfenster.test/index.html \t") << START;
        QTest::newRow("http bleibt") << s("http://www.shopfenster.test/index.html")
                                     << s("http://www.shopfenster.test/index.html");
        // The typed scheme is accepted in capitals. The expected address is in lower case because
        // QUrl normalises the scheme.
        QTest::newRow("Schema gross bleibt") << s("HTTP://www.shopfenster.test/index.html")
                                             << s("http://www.shopfenster.test/index.html");
        // Only an address without a scheme gets https://; another scheme is refused.
        QTest::newRow("Dateischema") << s("file:///etc/passwd") << QString();
        QTest::newRow("eigenes Schema") << s("kelvarotest://www.shopfenster.test/index.html") << QString();
        QTest::newRow("Skript") << s("javascript:alert(1)") << QString();
    }
    void oeffnen() {
        QFETCH(QString, getippt);
        QFETCH(QString, geladen);
        // The test clock records the delays the window asks for and runs them on vorspulen(). In
        // each test that uses one it is created before the window, so it is there from the
        // window's first delay and outlives the window.
        basis::TestUhr uhr;
        Pruefenster f;
        // Emptied once more after the window has been built, so the check of the refused rows sees
        // nothing but what _oeffnen() causes.
        testbib::testweb().anfragen_leeren();
        f.adresse->setText(getippt);
        f._oeffnen();
        if (geladen.isEmpty()) {
            // Nothing is loaded, neither the file nor a host named after the scheme.
            QCOMPARE(uhr.registrierte(), QList<int>{});
            QCOMPARE(f.browsermeldung->text(), s("Nur http- und https-Adressen lassen sich öffnen."));
            QTest::qWait(300);
            QVERIFY(f.ansicht->url().scheme() != s("https"));
            for (const testbib::Anfrage& a : testbib::testweb().anfragen())
                QVERIFY2(a.host != s("file") && a.host != s("javascript") && a.host != s("kelvarotest"), qPrintable(a.host));
            return;
        }
        // Compared before the page is waited for, because a finished load registers further delays
        // of 250 and 900. The step line moves to 3 once the 1200 have passed on the clock, which
        // is why the clock is advanced before the last check.
        QCOMPARE(uhr.registrierte(), QList<int>{1200});
        QVERIFY(testbib::shopfenster_geladen(f, geladen));
        uhr.vorspulen(1200);
        QCOMPARE(f.schrittzeile->text(), shopfenster::schritte_html(3, f.farben));
    }

    // Enter in the address line loads the address and nothing else: no button of the window is
    // one Enter presses ("Anderen Markt sicher testen …" asked for a profile name, and the next
    // address typed became a profile).
    void enter_in_der_adresszeile() {
        // Collects the questions the window asks; the test ends by requiring that there were none,
        // whichever button might have caught the key.
        testbib::Antworten antworten;
        Pruefenster f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // In a dialog Enter goes to the default button, and Qt can make an auto-default button the
        // default when the dialog is shown or the focus moves. The check therefore runs after the
        // window is exposed and again after the addresses have been entered.
        for (QPushButton* knopf : f.findChildren<QPushButton*>()) QVERIFY2(!knopf->isDefault(), qPrintable(knopf->text()));
        for (const auto& [adresse, pfad] : {std::pair{s("www.shopfenster.test/index.html"), s("/index.html")},
                                            std::pair{s("http://www.shopfenster.test/popup.html"), s("/popup.html")}}) {
            f.adresse->setFocus();
            f.adresse->setText(adresse);
            QTest::keyClick(f.adresse, Qt::Key_Return);
            // Compares the path alone, as the two addresses differ in scheme and form. The init
            // capture copies `pfad` because a structured binding cannot portably be captured by
            // name.
            QVERIFY(testbib::warten_bis([&, pfad = pfad] { return f.ansicht->url().path() == pfad; }));
        }
        QCOMPARE(antworten.gefragt().size(), 0);
        for (QPushButton* knopf : f.findChildren<QPushButton*>()) QVERIFY2(!knopf->isDefault(), qPrintable(knopf->text()));
    }

    // The key that opened the address ends at the line: passed on, the line would open the
    // address a second time. Each opening asks the program's clock for the step line once.
    void enter_oeffnet_einmal_data() {
        QTest::addColumn<int>("taste");
        // Qt reports the main key and the one on the number pad as two different keys, so both
        // need their own row.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void enter_oeffnet_einmal() {
        QFETCH(int, taste);
        basis::TestUhr uhr;
        Pruefenster f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.adresse->setFocus();
        f.adresse->setText(START);
        // A baseline rather than a fixed number, so delays from building and showing the window do
        // not count. The first comparison catches a double opening within the key event, the
        // second one that comes while the page loads.
        const qsizetype vorher = uhr.registrierte().count(1200);
        QTest::keyClick(f.adresse, static_cast<Qt::Key>(taste));
        QCOMPARE(uhr.registrierte().count(1200), vorher + 1);
        QVERIFY(shopfenster_geladen(f, START));
        QCOMPARE(uhr.registrierte().count(1200), vorher + 1);
    }

    // Text pasted into the shop's page stays through a price run on its profile: the run
    // neither loads the page again nor has anything to tell the window.
    void eingefuegtes_bleibt_beim_preisabruf() {
        const QString adresse = s("https://www.shopfenster.test/einfuegen");
        testbib::testweb().handler(s("www.shopfenster.test"), s("/einfuegen"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<input id='f' autofocus>"));
        });
        Pruefenster f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.adresse->setText(adresse);
        f._oeffnen();
        QVERIFY(shopfenster_geladen(f, adresse));
        QWebEnginePage& seite = *f.ansicht->page();
        const QString feld = s("document.getElementById('f')");
        // Sets the focus and tests it in one script. The value of the last expression is what the
        // script returns, so true means the field really has the focus before anything is pasted.
        QCOMPARE(testbib::skript(seite, feld + s(".focus(); document.activeElement === ") + feld).toBool(), true);
        QGuiApplication::clipboard()->setText(s("Gutschein 2027"));
        // The user's pointer in the page first, as the context menu's paste comes with it.
        QVERIFY(testbib::warten_bis([&] { return f.ansicht->focusProxy() != nullptr; }));
        // The view passes input to an inner widget, its focus proxy, which may not exist at once;
        // hence the wait. The click near the corner can take the focus from the field, so the
        // field is focused again before pasting.
        QTest::mouseClick(f.ansicht->focusProxy(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(testbib::skript(seite, feld + s(".focus(); document.activeElement === ") + feld).toBool(), true);
        seite.triggerAction(QWebEnginePage::Paste);
        // triggerAction() returns before the page has taken the text, so the value is polled until
        // it arrives.
        QVERIFY(testbib::warten_bis([&] { return testbib::skript(seite, feld + s(".value")).toString() == s("Gutschein 2027"); }));
        // Request count and message are noted after the paste and before the price run. The
        // comparisons at the end use them to show that the run changed neither.
        const int geladen = testbib::testweb().anzahl(s("www.shopfenster.test"), s("/einfuegen"));
        const QString meldung = f.browsermeldung->text();
        testbib::testweb().handler(s("www.shopfenster.test"), s("/produkt"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<h1>Kanne</h1><div class='preis'>1,19 €</div>"));
        });
        const auto preise = testbib::preislauf(basis::Json::array({testbib::preisposten(1, s("http://www.shopfenster.test/produkt"))}));
        // The price has to come back first. If the run had done nothing, an untouched page and
        // message would prove nothing.
        QCOMPARE(preise, (std::map<qint64, QString>{{1, s("ok 1,19 €")}}));
        QCOMPARE(f.browsermeldung->text(), meldung);
        QCOMPARE(testbib::skript(seite, feld + s(".value")).toString(), s("Gutschein 2027"));
        QCOMPARE(testbib::testweb().anzahl(s("www.shopfenster.test"), s("/einfuegen")), geladen);
    }

    void oeffnen_ohne_haendler_data() {
        QTest::addColumn<QString>("zeile");
        QTest::newRow("leer") << QString();
        QTest::newRow("nur https") << s("https://");
        QTest::newRow("Blanks") << s("   ");
    }
    void oeffnen_ohne_haendler() {
        QFETCH(QString, zeile);
        basis::TestUhr uhr;
        Pruefenster f;
        f.adresse->setText(zeile);
        f._oeffnen();
        QCOMPARE(f.browsermeldung->text(), s("Bitte zuerst einen Händler auswählen."));
        QVERIFY(f.browsermeldung->styleSheet().contains(f.farben.at(s("warnung"))));
        // No delay means that the opening stopped before the step line was scheduled. The line
        // stays at step 1 and the view keeps its empty address.
        QVERIFY(uhr.registrierte().isEmpty());
        QCOMPARE(f.schrittzeile->text(), shopfenster::schritte_html(1, f.farben));
        QVERIFY(f.ansicht->url().isEmpty());
    }

    // With a retailer chosen, an empty line gets its start address, which then loads.
    void oeffnen_mit_haendler() {
        testbib::Datenordner ordner;
        auto datenbank = datenbank_mit(ordner, {START});
        Pruefenster f(nullptr, QString(), datenbank.get());
        {
            // Choosing an entry normally opens the shop by itself, as haendler_waehlen() shows.
            // With signals blocked, the load below can come only from _oeffnen() with an empty
            // line. The block ends with the inner scope, before the opening.
            const QSignalBlocker sperre(f.shopwahl);
            f.shopwahl->setCurrentIndex(f.shopwahl->findData(s("shopfenster.test")));
        }
        f.adresse->clear();
        f._oeffnen();
        QCOMPARE(f.adresse->text(), START);
        QVERIFY(shopfenster_geladen(f, START));
    }

    // Choosing a retailer by hand puts its start address in the line and opens it; without an
    // article the address is made from the domain.
    void haendler_waehlen() {
        testbib::Datenordner ordner;
        auto datenbank = datenbank_mit(ordner, {START});
        ShopFenster f(nullptr, QString(), datenbank.get());
        // Signals are not blocked here, so setting the index acts like the user's choice. The
        // entry is found by its domain because the list's order depends on the catalogue.
        f.shopwahl->setCurrentIndex(f.shopwahl->findData(s("shopfenster.test")));
        QVERIFY(shopfenster_geladen(f, START));
        f.shopwahl->setCurrentIndex(0);  // the placeholder changes nothing
        QCOMPARE(f.adresse->text(), START);
    }

    // Return in the address line opens it; the back button goes back in the page's history.
    void eingabe_und_zurueck() {
        Pruefenster f;
        f.adresse->setText(START);
        QTest::keyClick(f.adresse, Qt::Key_Return);
        QVERIFY(shopfenster_geladen(f, START));
        const QString anmeldung = s("https://www.shopfenster.test/anmeldung.html");
        f.adresse->setText(anmeldung);
        QTest::keyClick(f.adresse, Qt::Key_Enter);
        QVERIFY(shopfenster_geladen(f, anmeldung));
        QCOMPARE(f.btn_zurueck->toolTip(), s("Zurück"));
        QCOMPARE(f.btn_zurueck->size(), QSize(40, 34));
        // The history may report the earlier page slightly later than the load is finished.
        // Clicking before it does would go nowhere, and the wait for START would fail.
        QVERIFY(testbib::warten_bis([&] { return f.ansicht->history()->canGoBack(); }));
        f.btn_zurueck->click();
        QVERIFY2(shopfenster_geladen(f, START), qPrintable(f.ansicht->url().toString() + f.browsermeldung->text()));
        QCOMPARE(f.adresse->text(), START);
    }

    // --- feedback lines -------------------------------------------------------------------

    void melden_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("rolle");
        // "neutral", "hinweis" and a missing kind share the accent colour; "gut", "warnung" and
        // "fehler" use the colour of their own name.
        QTest::newRow("ohne Art") << QString() << s("akzent");
        QTest::newRow("neutral") << s("neutral") << s("akzent");
        QTest::newRow("hinweis") << s("hinweis") << s("akzent");
        QTest::newRow("gut") << s("gut") << s("gut");
        QTest::newRow("warnung") << s("warnung") << s("warnung");
        QTest::newRow("fehler") << s("fehler") << s("fehler");
    }
    void melden() {
        QFETCH(QString, art);
        QFETCH(QString, rolle);
        // The dark theme is passed explicitly because the expected colours come from
        // theme::DUNKEL. The text contains tags and an ampersand to show that it reaches the label
        // unescaped and unchanged.
        Pruefenster f(nullptr, QString(), nullptr, s("Standard"), true);
        const QString text = s("<b>Seitentitel</b> & mehr");
        // The null string of the first row selects the call with one argument, which exercises the
        // default value of the parameter instead of passing an empty kind.
        if (art.isNull())
            f._browser_melden(text);
        else
            f._browser_melden(text, art);
        const QString farbe = theme::DUNKEL.at(rolle);
        QCOMPARE(f.browsermeldung->text(), text);
        // The frame's rule is bound to its "rolle" property by the selector, so the border does
        // not spread to the widgets inside it. The whole string is compared, so blanks and
        // punctuation matter.
        QCOMPARE(f.browserstatus->styleSheet(),
                 s("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe + s("; }"));
        QCOMPARE(f.browsermeldung->styleSheet(), s("color: ") + farbe + s("; font-weight: 600;"));
    }

    void schritte_data() {
        QTest::addColumn<int>("stufe");
        QTest::addColumn<QString>("html");
        // Steps below the level get a tick in the "gut" colour, the step equal to it is bold,
        // later ones are quiet. Level 3 thus ticks 1 and 2 and makes 3 bold. Levels 0 and 4 are
        // the ends of the range: nothing current yet, and everything done.
        const QString gut = theme::HELL.at(s("gut")), leise = theme::HELL.at(s("schrift_leise"));
        const QString z = s("  &#8250;  ");
        QTest::newRow("0") << 0
                           << s("<span style=\"color:") + leise + s("\">1. Markt wählen</span>") + z +
                                  s("<span style=\"color:") + leise + s("\">2. Händler öffnen und anmelden</span>") + z +
                                  s("<span style=\"color:") + leise + s("\">3. Zugang bestätigen</span>");
        QTest::newRow("1") << 1
                           << s("<b>1. Markt wählen</b>") + z + s("<span style=\"color:") + leise +
                                  s("\">2. Händler öffnen und anmelden</span>") + z + s("<span style=\"color:") + leise +
                                  s("\">3. Zugang bestätigen</span>");
        QTest::newRow("3") << 3
                           << s("<span style=\"color:") + gut + s("\">&#10003; Markt wählen</span>") + z +
                                  s("<span style=\"color:") + gut + s("\">&#10003; Händler öffnen und anmelden</span>") +
                                  z + s("<b>3. Zugang bestätigen</b>");
        QTest::newRow("4") << 4
                           << s("<span style=\"color:") + gut + s("\">&#10003; Markt wählen</span>") + z +
                                  s("<span style=\"color:") + gut + s("\">&#10003; Händler öffnen und anmelden</span>") +
                                  z + s("<span style=\"color:") + gut + s("\">&#10003; Zugang bestätigen</span>");
    }
    void schritte() {
        QFETCH(int, stufe);
        QFETCH(QString, html);
        QCOMPARE(shopfenster::schritte_html(stufe, theme::HELL), html);
        Pruefenster f(nullptr, QString(), nullptr, s("Standard"), false);
        // The same markup is checked twice, from the helper and through the window's label. The
        // label must be set to rich text, or the tags would be shown as characters.
        f._schritte_malen(stufe);
        QCOMPARE(f.schrittzeile->text(), html);
        QCOMPARE(f.schrittzeile->textFormat(), Qt::RichText);
    }

    // --- loads ----------------------------------------------------------------------------

    // Every successful load starts its own two fill attempts; a failed one none.
    void laden_und_ausfuellversuche() {
        basis::TestUhr uhr;
        Pruefenster f;
        f.adresse->setText(START);
        f._oeffnen();
        QVERIFY(shopfenster_geladen(f, START));
        QCOMPARE(f.browsermeldung->text(),
                 s("shopfenster.test ist im Profil „Standard“ geöffnet. Jetzt gegebenenfalls anmelden und den Markt "
                   "wählen; danach unten auf „Zugang bestätigen“ klicken. Achtung: Eine geänderte Marktauswahl wird "
                   "in diesem Profil sofort gespeichert. Soll der bisherige Markt erhalten bleiben, vorher „Anderen "
                   "Markt sicher testen“ verwenden."));
        QCOMPARE(f.adresse->text(), START);
        // The two attempts are registered at 250 and 900. They are counted one by one because
        // _oeffnen() has put its own 1200 into the same log.
        QCOMPARE(zaehle(uhr.registrierte(), 250), 1);
        QCOMPARE(zaehle(uhr.registrierte(), 900), 1);
        // Reports a second successful load without loading anything, so each count rises from 1 to
        // 2: a new load gets its own attempts even though the first ones have not run.
        f._seite_geladen(true);
        QCOMPARE(zaehle(uhr.registrierte(), 250), 2);
        QCOMPARE(zaehle(uhr.registrierte(), 900), 2);

        // Clears the record so that the empty list after the failure speaks for that failure
        // alone.
        uhr.zuruecksetzen_protokoll();
        f._seite_geladen(false);
        QCOMPARE(f.browsermeldung->text(), s("Die Seite konnte nicht geladen werden. Händlerauswahl, "
                                             "Internetverbindung oder Browserkennung prüfen."));
        QVERIFY(f.browsermeldung->styleSheet().contains(f.farben.at(s("fehler"))));
        QVERIFY(uhr.registrierte().isEmpty());
    }

    void leere_seite_heisst_die_seite() {
        basis::TestUhr uhr;
        Pruefenster f;
        // Content set this way has no host in its address, so the message cannot name a shop and
        // starts with "Die Seite". The wait uses "ist im Profil", which both wordings contain, and
        // leaves the exact start to the next check.
        f.ansicht->setHtml(s("<p>leer</p>"));
        QVERIFY(testbib::warten_bis([&] { return f.browsermeldung->text().contains(QStringLiteral("ist im Profil")); }));
        QVERIFY2(f.browsermeldung->text().startsWith(s("Die Seite ist im Profil „Standard“ geöffnet.")),
                 qPrintable(f.browsermeldung->text() + f.ansicht->url().toString()));
    }

    // The batch is handed on by phase: replay after the start page, check after the replay.
    void stapelphasen_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("erfolg");
        QTest::addColumn<int>("wiedergabe");
        QTest::addColumn<int>("pruefen");
        // The two numbers are the delays expected for a replay and for a check. Only "laden" and
        // "wiedergabe" lead on to a next step; other phases and a failed load schedule nothing for
        // the batch.
        QTest::newRow("laden") << s("laden") << true << 1 << 0;
        QTest::newRow("wiedergabe") << s("wiedergabe") << true << 0 << 1;
        QTest::newRow("pruefen") << s("pruefen") << true << 0 << 0;
        QTest::newRow("anderes") << s("fertig") << true << 0 << 0;
        QTest::newRow("laden, Fehler") << s("laden") << false << 0 << 0;
    }
    void stapelphasen() {
        QFETCH(QString, phase);
        QFETCH(bool, erfolg);
        QFETCH(int, wiedergabe);
        QFETCH(int, pruefen);
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Pruefenster f;
        f._marktstapel = stapel_in(phase);
        f._marktstapel_nummer = 1;
        f._seite_geladen(erfolg);
        QCOMPARE(zaehle(uhr.registrierte(), 550), wiedergabe);
        // The batch's check and the second fill attempt use the same delay of 900, so a successful
        // load adds one to the expected count. "wiedergabe" gives 1 + 1 = 2, "laden" gives 0 + 1 =
        // 1, and the failed load 0 + 0 = 0.
        QCOMPARE(zaehle(uhr.registrierte(), 900), pruefen + (erfolg ? 1 : 0));
        // Advancing by 1000 passes both 550 and 900, so whatever was scheduled really runs. After
        // a failed load the phase must still be the one set above.
        uhr.vorspulen(1000);
        if (!erfolg) QCOMPARE(f._marktstapel->phase, phase);
    }

    // Two loads in phase "wiedergabe" schedule the check twice; it runs once and its answer
    // (the blank page shows no market) fails the target once.
    void stapelpruefung_einmal() {
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Pruefenster f;
        f._marktstapel = stapel_in(s("wiedergabe"));
        f._marktstapel_nummer = 1;
        f._seite_geladen(true);
        f._seite_geladen(true);
        // Both scheduled checks fall due in this one step. The first moves the phase on from
        // "wiedergabe", so the second finds nothing left to do.
        uhr.vorspulen(1000);
        // The page answers asynchronously. Right after the clock step the batch may still be
        // waiting in "pruefen" or may already have its answer in "zwischen", so both are accepted
        // before the wait. A second check would leave two entries in `fehler`.
        QVERIFY(f._marktstapel->phase == s("pruefen") || f._marktstapel->phase == s("zwischen"));
        QVERIFY(testbib::warten_bis([&] { return f._marktstapel->phase == s("zwischen"); }));
        QCOMPARE(f._marktstapel->fehler.size(), 1);
        QCOMPARE(f._marktstapel->fehler[0].second, s("Zielmarkt nach der Auswahl nicht eindeutig sichtbar"));
    }

    // --- pop-ups and profiles ---------------------------------------------------------------

    void popup_im_selben_fenster() {
        Pruefenster f;
        f.adresse->setText(s("https://www.shopfenster.test/popup.html#sofort"));
        f._oeffnen();
        const QString anmeldung = s("https://www.shopfenster.test/anmeldung.html");
        // View, address line and message change at different moments of the same load, so each
        // gets its own wait instead of an immediate comparison after the first.
        QVERIFY(testbib::warten_bis([&] { return f.ansicht->url().toString() == anmeldung; }));
        QVERIFY(testbib::warten_bis([&] { return f.adresse->text() == anmeldung; }));
        QVERIFY(testbib::warten_bis([&] { return f.browsermeldung->text().contains(QStringLiteral("ist im Profil")); }));
    }

    void popup_meldung() {
        Pruefenster f;
        f.adresse->setText(s("https://www.shopfenster.test/popup.html"));
        f._oeffnen();
        QVERIFY(shopfenster_geladen(f, s("https://www.shopfenster.test/popup.html")));
        // Runs right after the window's own handler of the request.
        QString gemeldet;
        // The message has to be caught inside the signal: as soon as the sign-in page has loaded,
        // "ist im Profil" replaces it. Qt calls slots in the order of their connection, which puts
        // this one behind the window's.
        connect(f.ansicht->page(), &QWebEnginePage::newWindowRequested, &f,
                [&] { gemeldet = f.browsermeldung->text(); });
        f.ansicht->page()->runJavaScript(s("document.getElementById('oeffnen').click();"));
        QVERIFY(testbib::warten_bis([&] { return !gemeldet.isEmpty(); }));
        QCOMPARE(gemeldet, s("Die Anmeldeseite wurde im selben Fenster geöffnet."));
        QVERIFY(testbib::warten_bis(
            [&] { return f.ansicht->url().toString() == QLatin1String("https://www.shopfenster.test/anmeldung.html"); }));
    }

    // A pop-up to a file address is not followed.
    void popup_nur_web() {
        Pruefenster f;
        f.adresse->setText(s("https://www.shopfenster.test/popup.html#fremd"));
        f._oeffnen();
        QVERIFY(shopfenster_geladen(f, s("https://www.shopfenster.test/popup.html#fremd")));
        // A refused pop-up gives no sign to wait for, so the pause leaves a wrongly followed
        // address time to load before the view is compared.
        QTest::qWait(500);
        QCOMPARE(f.ansicht->url().toString(), s("https://www.shopfenster.test/popup.html#fremd"));
    }

    // A pop-up is opened in the view only when it asks for a web address; a request with any
    // other scheme reaches the window but changes neither the page nor the status line. (The
    // engine asks for a script address as "about:blank"; a file address it never asks for.)
    void popup_schema_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("angefragt");  // the scheme of the request the window gets
        QTest::addColumn<bool>("geoeffnet");
        QTest::newRow("https") << s("https://www.shopfenster.test/anmeldung.html") << s("https") << true;
        QTest::newRow("http") << s("http://www.shopfenster.test/anmeldung.html") << s("http") << true;
        QTest::newRow("javascript") << s("javascript:document.title='x'") << s("about") << false;
        QTest::newRow("data") << s("data:text/html,<h1>fremd</h1>") << s("data") << false;
        QTest::newRow("eigenes Schema") << s("kelvaro-test://www.shopfenster.test/anmeldung.html") << s("kelvaro-test")
                                        << false;
    }
    void popup_schema() {
        QFETCH(QString, ziel);
        QFETCH(QString, angefragt);
        QFETCH(bool, geoeffnet);
        Pruefenster f;
        const QString start = s("https://www.shopfenster.test/popup.html");
        f.adresse->setText(start);
        f._oeffnen();
        QVERIFY(shopfenster_geladen(f, start));
        const QString vorher = f.browsermeldung->text();
        // Runs right after the window's own handler of the request.
        QString gekommen_url;
        QString gemeldet;
        bool gekommen = false;
        connect(f.ansicht->page(), &QWebEnginePage::newWindowRequested, &f, [&](QWebEngineNewWindowRequest& anfrage) {
            gekommen = true;
            gekommen_url = anfrage.requestedUrl().toString();
            gemeldet = f.browsermeldung->text();
        });
        // A compact JSON string is also a valid JavaScript literal. It brings its own quotes, so
        // an address that contains quotes itself, such as javascript:document.title='x', does not
        // end the call early.
        const QString literal = basis::json_qtext(basis::Json(ziel.toStdString()), basis::JsonStil::kompakt);
        f.ansicht->page()->runJavaScript(s("window.open(%1, 'ziel');").arg(literal));
        // Waits for the request itself and not for a message, because in the refused rows no
        // message comes. Only a request that arrived makes the unchanged page and status line
        // below mean anything.
        QVERIFY2(testbib::warten_bis([&] { return gekommen; }), qPrintable(ziel));
        QCOMPARE(QUrl(gekommen_url).scheme(), angefragt);
        if (geoeffnet) {
            QCOMPARE(gemeldet, s("Die Anmeldeseite wurde im selben Fenster geöffnet."));
            QVERIFY(testbib::warten_bis([&] { return f.ansicht->url().toString() == ziel; }));
        } else {
            QCOMPARE(gemeldet, vorher);
            QTest::qWait(500);
            QCOMPARE(f.ansicht->url().toString(), start);
            QCOMPARE(f.browsermeldung->text(), vorher);
        }
    }

    // Changing the profile twice: each old page goes once, the view shows the newest page in
    // the new profile and the address line follows it.
    void profil_zweimal_wechseln() {
        testbib::Datenordner ordner;
        auto datenbank = datenbank_mit(ordner, {}, {s("Markt A"), s("Markt B")});
        ShopFenster f(nullptr, START, datenbank.get());
        QVERIFY(shopfenster_geladen(f, START));
        // A QPointer turns null when its object is deleted. That lets the test see both old pages
        // disappear without touching freed memory; deletion may come later than the switch, so it
        // is waited for.
        QPointer<QWebEnginePage> erste = f.ansicht->page();
        f.profilwahl->setCurrentIndex(f.profilwahl->findData(s("Markt A")));
        QPointer<QWebEnginePage> zweite = f.ansicht->page();
        QVERIFY(zweite != erste);
        QVERIFY(f.btn_profil_umbenennen->isEnabled());
        f.profilwahl->setCurrentIndex(f.profilwahl->findData(s("Markt B")));
        QPointer<QWebEnginePage> dritte = f.ansicht->page();
        QVERIFY(testbib::warten_bis([&] { return !erste && !zweite; }));
        QVERIFY(dritte);
        // The line may still name the earlier profile's load until the new page has loaded.
        QVERIFY2(testbib::warten_bis([&] {
                     // The address is START in each profile, so it cannot tell the pages apart;
                     // the profile named in the message can. The short limit of 100 for a single
                     // look lets the outer wait repeat both conditions for up to 20 seconds.
                     return shopfenster_geladen(f, START, 100) && f.browsermeldung->text().contains(s("„Markt B“"));
                 }, 20000),
                 qPrintable(f.browsermeldung->text() + f.ansicht->url().toString()));
        QVERIFY(f.ansicht->page() == dritte.data());
        // Index 0 is "Standard", which cannot be renamed, so the button has to go off again after
        // two profiles for which it was on.
        f.profilwahl->setCurrentIndex(0);
        QVERIFY(!f.btn_profil_umbenennen->isEnabled());
    }

    // Recorder events count only while a training records and only for its retailer; the
    // latest 120 are kept.
    void trainingsereignisse() {
        Pruefenster f;
        const auto ereignis = [](const QString& url, int n) { return QVariantMap{{s("url"), url}, {s("n"), n}}; };
        // The address belongs to the right retailer, but no training is running yet, so the event
        // must be dropped.
        f._markttraining_ereignis(ereignis(START, 0));
        QVERIFY(f._markttraining_ereignisse.isEmpty());
        f._markttraining_aktiv = true;
        f._markttraining_domain = s("shopfenster.test");
        f._markttraining_ereignis(ereignis(s("https://www.anderer.test/x"), 1));
        QVERIFY(f._markttraining_ereignisse.isEmpty());
        f._markttraining_ereignis(ereignis(QString(), 2));  // no address: kept
        // Event 2 and events 3 to 129 make 128. With 120 kept, the oldest eight (2 to 9) fall out,
        // so the list starts at 10 and ends at 129.
        for (int i = 3; i < 130; ++i) f._markttraining_ereignis(ereignis(START, i));
        QCOMPARE(f._markttraining_ereignisse.size(), 120);
        QCOMPARE(f._markttraining_ereignisse.first().toMap().value(s("n")).toInt(), 10);
        QCOMPARE(f._markttraining_ereignisse.last().toMap().value(s("n")).toInt(), 129);
    }

    // --- closing ---------------------------------------------------------

    void schliessen_data() {
        QTest::addColumn<QString>("weg");
        // Three ways to close: the window's own button, close() as the title bar uses it, and
        // Escape. Each must clean up alike, so they share one test body.
        QTest::newRow("Schließen") << s("fertig");
        QTest::newRow("Titelleiste") << s("close");
        QTest::newRow("Escape") << s("escape");
    }
    void schliessen() {
        QFETCH(QString, weg);
        basis::TestUhr uhr;
        Pruefenster f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Gives closing something to clear: a running batch, an active training and, through the
        // reported load, delays still open on the clock. The check of offene() makes sure that the
        // zero after closing is not true from the start.
        f._marktstapel = stapel_in(s("laden"), 3);
        f._marktstapel_nummer = 3;
        f._markttraining_aktiv = true;
        f._seite_geladen(true);
        QVERIFY(uhr.offene() > 0);
        const int pruefung = f._zugangspruefung_id;
        if (weg == QLatin1String("fertig"))
            f.btn_fertig->click();
        else if (weg == QLatin1String("close"))
            f.close();
        else
            QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
        // Closing raises both numbers by one, the batch from 3 to 4, so a step that still carries
        // the old number can be told from a current one.
        QCOMPARE(f._zugangspruefung_id, pruefung + 1);
        QCOMPARE(f._marktstapel_nummer, 4);
        QVERIFY(!f._marktstapel);
        QVERIFY(!f._markttraining_aktiv);
        QCOMPARE(uhr.offene(), 0);
        // The view had a MarktBrowserSeite from construction on, as aufbau_ohne_datenbank()
        // checks. After closing a different page is in its place, so the shop's page does not stay
        // in the hidden window.
        QVERIFY(!qobject_cast<shopfenster::MarktBrowserSeite*>(f.ansicht->page()));
        // Nothing starts afterwards: no delay, no load.
        uhr.zuruecksetzen_protokoll();
        f.adresse->setText(START);
        f._oeffnen();
        f._seite_geladen(true);
        QVERIFY(uhr.registrierte().isEmpty());
    }

};

// The test class with Q_OBJECT is defined in this .cpp and not in a header, so its moc code has to
// be included after the definition, as the next line does. Without it the class's meta-object
// would be missing at link time.
KELVARO_WEBTEST_MAIN(TestWebShopfenster)
#include "test_web_shopfenster.moc"
