// The article dialog's market-profile row against the test web: the pane follows the chosen
// profile and reloads the product page once, a bit later; renaming keeps page, folder and
// article rows with the profile; a safe copy carries the login over (or says why not) and the
// pane continues in it; refusals leave everything as it was.
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"

#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "bib/preislauf.h"
#include "browser/seite.h"
#include "browser/profile.h"
#include "db/datenbank.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

// The data tables below have columns of this type, and addColumn and QFETCH handle column types
// through Qt's meta type system. The macro specialises a template, so it has to stay outside
// namespace picker.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace picker {

namespace {

// The literals hold umlauts, dashes and German quotation marks, so they are decoded as UTF-8
// explicitly.
QString s(const char* text) { return QString::fromUtf8(text); }

const QString HOST = s("www.markt-profil.test");
const QString PRODUKT = s("https://www.markt-profil.test/produkt");
// Milliseconds. This is the upper limit for waits on real page loads and cookies; a wait ends as
// soon as its condition holds.
constexpr int FRIST = 20000;

// Compared word for word with the dialog's status title. Tests also wait for it as the sign that a
// load has finished.
const QString GELADEN = s("Seite geladen. Feld auswählen und „Stelle auf der Seite festlegen“ drücken.");
// Appears after a load instead of GELADEN while the dialog is setting up a market in a fresh copy.
const QString EINRICHTUNG = s("Markt wird eingerichtet: Händlerseite und Standort normal bedienen. Die Felderkennung pausiert. "
                              "Sobald der richtige Markt gewählt ist, speichern oder „Felder erkennen und testen“ drücken.");
// The common ending of the status after a copy was made, whether or not a session could be carried
// over.
const QString SCHLUSS = s("Das bisherige Profil bleibt unverändert. Suchen Sie jetzt in der neu geladenen Händlerseite den "
                          "passenden Standort. Ist der Artikel dort verfügbar, speichern Sie ihn. Die Kopie kann später "
                          "unter Händler → Märkte / Profile umbenannt oder gelöscht werden.");

QString gewaehlt(const QString& profil) {
    return s("Profil „") + profil +
           s("“ gewählt. Änderungen des Standorts auf der Händlerseite werden in diesem Profil sofort gespeichert. Für "
             "einen anderen Markt vorher „Anderen Markt sicher testen“ verwenden.");
}

// Takes the first "#" and the six characters after it, so "color: #1a2b3c; padding: 2px" gives
// "#1a2b3c". A style without a "#" gives an empty string, which then fails the comparison with the
// expected colour. The status colour must therefore be the first hex colour in the style sheet.
QString farbe_im_stil(const QString& stil) {
    const qsizetype a = stil.indexOf(u'#');
    return a < 0 ? QString() : stil.mid(a, 7);
}

}  // namespace

// Every test function and data row gets its own data folder and database from init(), while the
// web handlers and the browser profiles are shared by the whole run. A test builds a dialog,
// queues the answers for its boxes in testbib::Antworten and calls the dialog's private methods
// directly. It then compares the combo box, the pane, the database and the folder map with what
// they were before. Profile names that a test really opens must not be used by another one.
class TestWebArtikeldialogMarktprofil : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that it is also destroyed first if cleanup() has not run.
    std::unique_ptr<db::Datenbank> datenbank;
    // Counts up so that each init() opens a database file with a new name.
    int datei_nr = 0;

    // Profiles (with unique names per test: the registry lives as long as the process).
    void profile(const QStringList& namen) {
        for (const QString& n : namen) QVERIFY(datenbank->profil_anlegen(n).first);
        // The browser side finds a profile's folder by name in its own map. The map has to be
        // refreshed after names were added, before a pane opens one of them.
        browser::ordnerzuordnung_aus(*datenbank);
    }
    // Stores an article directly in the database and returns its id. With the default address, a
    // dialog opened for it loads the product page by itself.
    qint64 artikel(const QString& profil, const QString& url = PRODUKT) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("M1");
        neu.bezeichnung = s("Mineralwasser");
        neu.url = url;
        neu.browserprofil = profil;
        return datenbank->artikel_anlegen(neu);
    }
    // Without an id the dialog is for a new article. With mit_db false it gets no database, which
    // is the case in which renaming and copying must do nothing. The dialog holds a plain pointer
    // to the database, so it must be gone before cleanup(); as a local of the test function it is.
    std::unique_ptr<ArtikelDialog> dialog(std::optional<qint64> id, bool mit_db = true) {
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        if (mit_db) v.datenbank = datenbank.get();
        if (id) v.artikel = datenbank->artikel(*id);
        return std::make_unique<ArtikelDialog>(v);
    }
    // Selects `profil` in the combo box without switching the pane (as if it were chosen at
    // construction), so the profile is not opened.
    static void still_waehlen(ArtikelDialog& d, const QString& profil) {
        // The pane switches on the combo box's change signal, so blocking the signals until the
        // end of this function changes the selection alone.
        const QSignalBlocker sperre(d.feld_profil);
        d.feld_profil->setCurrentIndex(d.feld_profil->findData(profil));
    }

    // Gives the dialog a running market check.
    static void laufend(ArtikelDialog& d) {
        // Only the state of a run is put in place, as far as the dialog needs it to refuse. The
        // tests using it expect that no box is opened at all.
        if (!d._marktpruefung) d._marktpruefung = new marktpruefung::Marktpruefung(d);
        marktpruefung::Marktlauf lauf;
        lauf.phase = QStringLiteral("laden");
        d._marktpruefung->_marktcheck = lauf;
    }

private slots:
    // Runs once. The handlers stay registered for all tests; init() clears only the recorded
    // requests.
    void initTestCase() {
        testbib::Testweb& web = testbib::testweb();
        web.handler(HOST, s("/formular"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<input id='f' autofocus>"));
        });
        web.handler(HOST, s("/produkt"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<title>Wasser</title><span class='preis'>0,65 €</span>"));
        });
        // Choosing a branch on the shop is stored in the profile's cookies.
        web.handler(HOST, s("/markt-waehlen"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<p>Markt Nord gewählt</p>"));
            // Max-Age (one day) makes this a persistent cookie instead of a session cookie. The
            // value "nord" is what the copy test looks for in the new profile.
            a.cookies << s("markt=nord; Path=/; Max-Age=86400");
            return a;
        });
    }
    void init() {
        // The folder comes first because the database file lies in it. The folder map is then
        // rebuilt from the empty database, which drops the previous test's names, and the request
        // counts start at 0 again.
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/markt%1.db").arg(++datei_nr)));
        browser::ordnerzuordnung_aus(*datenbank);
        testbib::testweb().anfragen_leeren();
    }
    void cleanup() {
        // The database is closed before the folder that holds its file goes.
        datenbank.reset();
        ordner.reset();
    }
    // A QWebEngineProfile must outlive the pages that use it. By now the dialogs are gone with
    // their test functions, so the profiles can be taken down.
    void cleanupTestCase() { browser::profile_abbauen(); }

    // Text pasted into the pane's page stays through a price run on its profile, which neither
    // loads the page again nor has anything to tell the dialog: the page the dialog starts
    // with and the one a profile switch makes alike.
    void eingefuegtes_bleibt_beim_lauf_data() {
        QTest::addColumn<bool>("wechsel");
        QTest::newRow("erste Seite") << false;
        QTest::newRow("nach dem Profilwechsel") << true;
    }
    void eingefuegtes_bleibt_beim_lauf() {
        QFETCH(bool, wechsel);
        // A new article's dialog starts in "Standard", so the first row needs neither a new
        // profile nor a switch.
        const QString name = wechsel ? s("Einfügen B") : s("Standard");
        if (wechsel) profile({name});
        auto d = dialog(std::nullopt);
        d->show();
        // Focus, mouse click and paste need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // The address field is empty, so this switch plans no product page load that could replace
        // the form later.
        if (wechsel) d->feld_profil->setCurrentIndex(d->feld_profil->findData(name));
        // Taken only after the switch, since a switch gives the pane a new page.
        QWebEnginePage& seite = *d->ansicht->page();
        QCOMPARE(seite.profile(), browser::profil(name));
        const QString adresse = s("https://www.markt-profil.test/formular");
        QVERIFY(testbib::laden(seite, QUrl(adresse)));
        const QString feld = s("document.getElementById('f')");
        QCOMPARE(testbib::skript(seite, feld + s(".focus(); document.activeElement === ") + feld).toBool(), true);
        QGuiApplication::clipboard()->setText(s("1,5 l"));
        // The user's pointer in the page first, as the context menu's paste comes with it.
        QVERIFY(testbib::warten_bis([&] { return d->ansicht->focusProxy() != nullptr; }));
        // The view's focus proxy is the widget that receives the page's input; a click sent to the
        // view itself would not reach the page.
        QTest::mouseClick(d->ansicht->focusProxy(), Qt::LeftButton, {}, QPoint(5, 5));
        // The click may land beside the input field and take the focus away, so the field is
        // focused again before pasting.
        QCOMPARE(testbib::skript(seite, feld + s(".focus(); document.activeElement === ") + feld).toBool(), true);
        seite.triggerAction(QWebEnginePage::Paste);
        // Pasting is asynchronous, so the value is polled.
        QVERIFY(testbib::warten_bis([&] { return testbib::skript(seite, feld + s(".value")).toString() == s("1,5 l"); }));
        // Title and request count are recorded just before the run and must be the same
        // afterwards.
        const QString meldung = d->status_titel->text();
        const int geladen = testbib::testweb().anzahl(s("www.markt-profil.test"), s("/formular"));
        testbib::testweb().handler(s("www.markt-profil.test"), s("/lauf-produkt"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<h1>Kanne</h1><div class='preis'>1,19 €</div>"));
        });
        // The item names the pane's own profile, so run and dialog share one browser profile.
        const auto preise = testbib::preislauf(
            basis::Json::array({testbib::preisposten(1, s("http://www.markt-profil.test/lauf-produkt"), name)}));
        QCOMPARE(preise, (std::map<qint64, QString>{{1, s("ok 1,19 €")}}));
        QCOMPARE(d->status_titel->text(), meldung);
        // The hint bubble may not have been created yet; that counts as not shown.
        QVERIFY(!d->_hinweisblase || !d->_hinweisblase->isVisible());
        // An unchanged count shows that the form was not fetched again, and the kept value below
        // shows that it is still the same document.
        QCOMPARE(testbib::testweb().anzahl(s("www.markt-profil.test"), s("/formular")), geladen);
        QCOMPARE(testbib::skript(seite, feld + s(".value")).toString(), s("1,5 l"));
    }

    // --- switching -----------------------------------------------------------------------

    // The pane gets a page of the chosen profile at once and loads the product page 150 ms
    // later; two quick switches load it once, in the profile chosen last.
    void wechsel_laedt_spaeter_einmal() {
        profile({s("Wechsel A"), s("Wechsel B")});
        // Stands in for the time the dialog's delays run on, which then moves only through
        // vorspulen(). Made before the dialog, it also outlives it.
        basis::TestUhr uhr;
        auto d = dialog(std::nullopt);
        d->feld_url->setText(PRODUKT);
        // Becomes null once the old page is destroyed. That happens a little after the switch,
        // hence the QTRY_VERIFY below.
        QPointer<QWebEnginePage> alt = d->ansicht->page();
        // Set by hand so that the check below can see the switch reset it.
        d->_vorlage_geprueft = true;
        const int lauf = d->_auto_lauf;

        d->feld_profil->setCurrentIndex(d->feld_profil->findData(s("Wechsel A")));
        QCOMPARE(d->status_titel->text(), gewaehlt(s("Wechsel A")));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("akzent")));
        QCOMPARE(d->ansicht->page()->profile(), browser::profil(s("Wechsel A")));
        QVERIFY(!d->_vorlage_geprueft);
        QCOMPARE(d->_auto_lauf, lauf + 1);
        QVERIFY(d->btn_profil_umbenennen_klein->isEnabled());
        QTRY_VERIFY(!alt);
        // On the test clock, the first switch at 0 is due at 150 and the second, at 100, is due at
        // 250. The step to 160 passes only the first due time and must load nothing; the step to
        // 260 passes the second and starts the one load.
        uhr.vorspulen(100);
        d->feld_profil->setCurrentIndex(d->feld_profil->findData(s("Wechsel B")));
        QCOMPARE(d->ansicht->page()->profile(), browser::profil(s("Wechsel B")));
        // The first switch's reload is due now, but a later switch happened.
        uhr.vorspulen(60);
        QCOMPARE(d->status_titel->text(), gewaehlt(s("Wechsel B")));
        uhr.vorspulen(100);
        QCOMPARE(d->status_titel->text(), s("Seite wird geladen …"));
        QTRY_COMPARE_WITH_TIMEOUT(d->ansicht->url(), QUrl(PRODUKT), FRIST);
        QTRY_COMPARE_WITH_TIMEOUT(testbib::testweb().anzahl(HOST, s("/produkt")), 1, FRIST);
        // Goes far beyond both due times. The real wait after it gives a stray second request time
        // to reach the test web before the count is checked again.
        uhr.vorspulen(1000);
        QTest::qWait(200);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/produkt")), 1);
        // Back to "Standard": the rename buttons go off.
        d->feld_profil->setCurrentIndex(d->feld_profil->findData(s("Standard")));
        QVERIFY(!d->btn_profil_umbenennen_klein->isEnabled());
    }

    // Without a product address the pane stays on the new, empty page.
    void wechsel_ohne_adresse_laedt_nichts() {
        profile({s("Wechsel leer")});
        basis::TestUhr uhr;
        auto d = dialog(std::nullopt);
        // An address of blanks only counts as no address.
        d->feld_url->setText(s("   "));
        d->feld_profil->setCurrentIndex(d->feld_profil->findData(s("Wechsel leer")));
        // Well past the 150 ms delay, yet the title must still be the one from the switch and not
        // the loading message.
        uhr.vorspulen(1000);
        QCOMPARE(d->status_titel->text(), gewaehlt(s("Wechsel leer")));
        QVERIFY(d->ansicht->url().isEmpty() || d->ansicht->url() == QUrl(s("about:blank")));
    }

    // --- renaming ------------------------------------------------------------------------

    // The open page keeps running (no reload, no switch) in the same profile under its new
    // name; rows, article assignments and the folder map follow.
    void umbenennen() {
        profile({s("Filiale Alt")});
        // The dialog does not edit this article. It is there to show that assignments stored in
        // the database follow the new name.
        const qint64 id = artikel(s("Filiale Alt"));
        auto d = dialog(std::nullopt);
        d->feld_profil->setCurrentIndex(d->feld_profil->findData(s("Filiale Alt")));
        d->feld_url->setText(PRODUKT);
        // Loaded by hand; the request count of 1 at the end stands for this load alone.
        d->seite_laden();
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        // The pointers are kept to compare identity later: the same page and the same profile
        // object must still be in use, not equal replacements.
        QWebEnginePage* seite = d->ansicht->page();
        QWebEngineProfile* profil = seite->profile();
        const QString ordner_vorher = browser::ordnerzuordnung().at(s("Filiale Alt"));
        const int stelle = d->feld_profil->currentIndex();
        // Created after the switch above, so it counts only changes caused by the renaming.
        QSignalSpy wechsel(d->feld_profil, &QComboBox::currentIndexChanged);

        // The answer has to be queued before the call, because the call returns only after its box
        // has been answered. The blanks around the name are expected to be trimmed.
        testbib::Antworten antworten;
        antworten.text(s("  Filiale Innenstadt  "));
        d->_profil_umbenennen();
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().first();
        QCOMPARE(frage.titel, s("Marktprofil umbenennen"));
        QCOMPARE(frage.text, s("Wie heißt der gefundene Betrieb oder Standort?\n\nBeispiel: Markt Innenstadt"));
        QCOMPARE(frage.vorgabe, s("Filiale Alt"));

        const QString neu = s("Filiale Innenstadt");
        QCOMPARE(d->feld_profil->itemText(stelle), neu);
        QCOMPARE(d->feld_profil->itemData(stelle).toString(), neu);
        QCOMPARE(d->feld_profil->currentIndex(), stelle);
        // The entry's text and data are replaced in place. A change of index would make the pane
        // switch and lose the open page.
        QCOMPARE(wechsel.count(), 0);
        QCOMPARE(d->ansicht->page(), seite);
        // Asking for the new name yields the existing profile object, so the registry was moved to
        // the new name and no second profile was opened on the same folder.
        QCOMPARE(browser::profil(neu), profil);
        QCOMPARE(browser::ordnerzuordnung().at(neu), ordner_vorher);
        QVERIFY(browser::ordnerzuordnung().count(s("Filiale Alt")) == 0);
        QCOMPARE(datenbank->profil_von(*datenbank->artikel(id)), neu);
        QVERIFY(d->btn_profil_umbenennen_klein->isEnabled());
        QCOMPARE(d->status_titel->text(), s("Marktprofil „Filiale Alt“ wurde in „Filiale Innenstadt“ umbenannt. "
                                            "Anmeldung, Marktauswahl und Artikelzuordnungen bleiben erhalten."));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("gut")));
        // Real time, twice the reload delay of a switch, so that an unwanted reload would show up
        // in the count.
        QTest::qWait(300);
        QCOMPARE(testbib::testweb().anzahl(HOST, s("/produkt")), 1);
        // What the dialog saves names the new profile.
        QCOMPARE(QString::fromStdString(d->werte()["browserprofil"].get<std::string>()), neu);
    }

    // Cases that leave everything as it was: what is asked, and whether a box says why.
    void umbenennen_ohne_wirkung_data() {
        // "gefragt" counts the boxes: 0 means refused before asking, 1 only the question for the
        // name, 2 the question plus the box with the reason. An empty "box" means no reason box,
        // and an empty "status" means that the title must not change.
        QTest::addColumn<QString>("profil");
        QTest::addColumn<bool>("mit_db");
        QTest::addColumn<bool>("marktcheck");
        QTest::addColumn<std::optional<QString>>("antwort");
        QTest::addColumn<int>("gefragt");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("status");
        const QString standard = s("Das Standardprofil kann nicht umbenannt werden.");
        const QString nicht_moeglich = s("Der Name ist bereits vergeben oder darf nicht verwendet werden.");
        // No value stands for a cancelled box, which differs from confirming an empty text.
        const std::optional<QString> keine;
        QTest::newRow("abgebrochen") << s("Nord") << true << false << keine << 1 << QString() << QString();
        QTest::newRow("leer") << s("Nord") << true << false << std::optional<QString>(s(" \t ")) << 1 << QString()
                              << QString();
        // Trimmed, this is the current name, so it ends quietly and is not reported as already
        // taken.
        QTest::newRow("eigener name mit leerraum")
            << s("Nord") << true << false << std::optional<QString>(s("  Nord  ")) << 1 << QString() << QString();
        QTest::newRow("anderes profil") << s("Nord") << true << false << std::optional<QString>(s("Süd")) << 2
                                        << nicht_moeglich << QString();
        QTest::newRow("standard als ziel") << s("Nord") << true << false << std::optional<QString>(s("Standard")) << 2
                                           << nicht_moeglich << QString();
        QTest::newRow("standard") << s("Standard") << true << false << std::optional<QString>(s("X")) << 0 << QString()
                                  << standard;
        // No database means no box and no status text either.
        QTest::newRow("ohne datenbank") << s("Standard") << false << false << std::optional<QString>(s("X")) << 0
                                        << QString() << QString();
        QTest::newRow("marktpruefung laeuft")
            << s("Nord") << true << true << std::optional<QString>(s("X")) << 0 << QString()
            << s("Während einer Marktprüfung lässt sich kein Marktprofil umbenennen.");
    }
    void umbenennen_ohne_wirkung() {
        QFETCH(QString, profil);
        QFETCH(bool, mit_db);
        QFETCH(bool, marktcheck);
        QFETCH(std::optional<QString>, antwort);
        QFETCH(int, gefragt);
        QFETCH(QString, box);
        QFETCH(QString, status);
        // Each row can use the same names because its database is new and the profiles are only
        // selected, not opened.
        profile({s("Nord"), s("Süd")});
        auto d = dialog(std::nullopt, mit_db);
        if (mit_db) still_waehlen(*d, profil);
        if (marktcheck) laufend(*d);
        const QString titel_vorher = d->status_titel->text();
        const QStringList namen_vorher = datenbank->profilnamen(true);
        // A copy of the whole map, so that the comparison at the end finds an added, removed or
        // redirected entry.
        const auto karte_vorher = browser::ordnerzuordnung();
        const int stelle = d->feld_profil->currentIndex();
        const QString text_vorher = d->feld_profil->itemText(stelle);

        testbib::Antworten antworten;
        antworten.text(antwort);
        d->_profil_umbenennen();
        QCOMPARE(antworten.gefragt().size(), gefragt);
        if (!box.isEmpty()) {
            QCOMPARE(antworten.gefragt().last().titel, s("Name nicht möglich"));
            QCOMPARE(antworten.gefragt().last().text, box);
        }
        QCOMPARE(d->status_titel->text(), status.isEmpty() ? titel_vorher : status);
        // Refusals given in the status line use the warning colour.
        if (!status.isEmpty()) QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("warnung")));
        QCOMPARE(datenbank->profilnamen(true), namen_vorher);
        QVERIFY(browser::ordnerzuordnung() == karte_vorher);
        QCOMPARE(d->feld_profil->itemText(stelle), text_vorher);
        QCOMPARE(d->feld_profil->currentIndex(), stelle);
    }

    // --- a safe copy ---------------------------------------------------------------------

    // The proposed working name comes from the retailer of the product address.
    void vorschlag_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("vorschlag");
        QTest::newRow("bindestrich") << s("  https://www.abc-def.test/p?x=1 ") << s("Abc-Def – neuer Markt");
        // Works without a scheme and in any case. "co.uk" counts as one ending and the subdomain
        // "shop" is dropped, leaving "markt-koeln".
        QTest::newRow("zweiteilige endung") << s("shop.MARKT-koeln.co.uk/wasser") << s("Markt-Koeln – neuer Markt");
        // The first letter is raised even behind a digit: "2go" becomes "2Go".
        QTest::newRow("ziffer vorn") << s("https://2go-shop.de/") << s("2Go-Shop – neuer Markt");
        // Without a retailer the fixed name is proposed.
        QTest::newRow("leer") << s("") << s("Neuer Markt – in Prüfung");
        QTest::newRow("nur leerraum") << s("   ") << s("Neuer Markt – in Prüfung");
    }
    void vorschlag() {
        QFETCH(QString, adresse);
        QFETCH(QString, vorschlag);
        profile({s("Quelle V")});
        auto d = dialog(std::nullopt);
        still_waehlen(*d, s("Quelle V"));
        d->feld_url->setText(adresse);
        testbib::Antworten antworten;
        // Cancelling is enough here: the box has been recorded with its proposal, and no copy is
        // made.
        antworten.text(std::nullopt);
        d->_profil_anlegen();
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().first();
        QCOMPARE(frage.art, s("eingabe"));
        QCOMPARE(frage.titel, s("Anderen Markt sicher testen"));
        QCOMPARE(frage.vorgabe, vorschlag);
        QCOMPARE(frage.text, s("Kelvaro kopiert zuerst die aktuelle Anmeldung. Danach können Sie in der Kopie verschiedene "
                               "Betriebe oder Standorte durchprobieren, ohne „Quelle V“ zu verändern.\n\nDer Arbeitsname "
                               "kann später unter Händler → Märkte / Profile umbenannt werden.\n\nName:"));
        // Cancelled: nothing created.
        QCOMPARE(datenbank->profilnamen(true), (QStringList{s("Standard"), s("Quelle V")}));
    }

    // The copy carries the chosen branch over; the pane continues in the copy, reloads the
    // product page there and reports the market set-up; the article keeps its profile.
    void anlegen_kopiert_den_markt() {
        profile({s("Quelle K")});
        // The article brings the source profile with it, so the dialog opens in "Quelle K" and
        // loads the product page without a switch.
        const qint64 id = artikel(s("Quelle K"));
        // Real time here: the copy waits for the engine in timed event loops of its own.
        auto d = dialog(id);
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), GELADEN, FRIST);
        // Visiting this page in the pane stores the branch cookie in the source profile.
        QVERIFY(testbib::laden(*d->ansicht->page(), QUrl(s("https://www.markt-profil.test/markt-waehlen"))));
        // The cookie reaches the profile's store some time after the page has loaded. Copying
        // earlier could miss it.
        QVERIFY(testbib::warten_bis(
            [] { return browser::cookies_fuer(s("markt-profil.test"), s("Quelle K")).count(s("markt")) == 1; }, FRIST));
        const int anzahl = d->feld_profil->count();

        testbib::Antworten antworten;
        antworten.text(s("  Markt Süd  "));
        d->_profil_anlegen();
        const QString neu = s("Markt Süd");
        QVERIFY(datenbank->profilnamen(true).contains(neu));
        QCOMPARE(d->feld_profil->count(), anzahl + 1);
        // The copy is appended, so its index equals the former count: with two entries before, the
        // new one has index 2.
        QCOMPARE(d->feld_profil->currentIndex(), anzahl);
        QCOMPARE(d->feld_profil->currentText(), neu);
        QCOMPARE(d->feld_profil->currentData().toString(), neu);
        // From here until the set-up ends, a finished load reports EINRICHTUNG instead of GELADEN.
        QVERIFY(d->_markt_einrichtung_aktiv);
        // Its own folder; the pane runs in it, with the copied branch.
        QCOMPARE(QDir(d->ansicht->page()->profile()->persistentStoragePath()).dirName(), datenbank->profil_ordner(neu));
        QVERIFY(datenbank->profil_ordner(neu) != datenbank->profil_ordner(s("Quelle K")));
        QCOMPARE(d->ansicht->page()->profile(), browser::profil(neu));
        QCOMPARE(browser::cookies_fuer(s("markt-profil.test"), neu).at(s("markt")), s("nord"));
        // Only the first box was asked.
        QCOMPARE(antworten.gefragt().size(), 1);
        // Read straight after the call, since the delayed reload of the product page replaces this
        // title.
        const QString titel = d->status_titel->text();
        // The part in parentheses is not fixed here, so only the beginning and the ending are
        // compared.
        QVERIFY2(titel.startsWith(s("Profil „Markt Süd“ angelegt. Anmeldung und Marktzustand wurden übernommen (")),
                 qPrintable(titel));
        QVERIFY2(titel.endsWith(s(". ") + SCHLUSS), qPrintable(titel));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("gut")));
        // The product page, reloaded in the copy, reports the market set-up.
        QTRY_COMPARE_WITH_TIMEOUT(d->status_titel->text(), EINRICHTUNG, FRIST);
        QCOMPARE(d->ansicht->url(), QUrl(PRODUKT));
        // The article is assigned only when the dialog is saved.
        QCOMPARE(datenbank->profil_von(*datenbank->artikel(id)), s("Quelle K"));
    }

    // A source that never stored a session: the copy is made empty, the reason is shown as a
    // warning, and without an address nothing loads.
    void anlegen_ohne_sitzung() {
        profile({s("Nie geöffnet")});
        auto d = dialog(std::nullopt);
        // Selecting it silently matters: a normal switch would open the profile, and the source
        // must never have been used.
        still_waehlen(*d, s("Nie geöffnet"));
        testbib::Antworten antworten;
        antworten.text(s("Leere Kopie"));
        d->_profil_anlegen();
        QCOMPARE(d->feld_profil->currentData().toString(), s("Leere Kopie"));
        QCOMPARE(d->feld_profil->currentIndex(), d->feld_profil->count() - 1);
        QCOMPARE(d->ansicht->page()->profile(), browser::profil(s("Leere Kopie")));
        QCOMPARE(d->status_titel->text(), s("Profil „Leere Kopie“ angelegt. Im bisherigen Profil ist noch keine Sitzung "
                                            "gespeichert. ") +
                                              SCHLUSS);
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("warnung")));
        // Real time, well over the 150 ms after which a planned load would have begun.
        QTest::qWait(400);
        QVERIFY(d->ansicht->url().isEmpty() || d->ansicht->url() == QUrl(s("about:blank")));
    }

    // Refusals and ends before anything is stored: the combo box and the pane stay.
    void anlegen_abgewiesen_data() {
        // The columns mean the same as in the renaming table: 0 boxes is a refusal before asking,
        // 2 is the question followed by the reason.
        QTest::addColumn<bool>("mit_db");
        QTest::addColumn<bool>("marktcheck");
        QTest::addColumn<std::optional<QString>>("antwort");
        QTest::addColumn<int>("gefragt");
        QTest::addColumn<QString>("box");
        QTest::newRow("abgebrochen") << true << false << std::optional<QString>() << 1 << QString();
        QTest::newRow("leer") << true << false << std::optional<QString>(s("   ")) << 1 << QString();
        // The name is trimmed before it is compared, and the box quotes the trimmed form.
        QTest::newRow("vorhanden") << true << false << std::optional<QString>(s(" Belegt ")) << 2
                                   << s("Ein Profil namens „Belegt“ gibt es bereits.");
        // An internal training profile is not in the combo box, but its name is taken.
        QTest::newRow("interne schulungskopie") << true << false << std::optional<QString>(s("Schulung – Alt")) << 2
                                                << s("Ein Profil namens „Schulung – Alt“ gibt es bereits.");
        QTest::newRow("ohne datenbank") << false << false << std::optional<QString>(s("Neu")) << 0 << QString();
        QTest::newRow("marktpruefung laeuft") << true << true << std::optional<QString>(s("Neu")) << 0 << QString();
    }
    void anlegen_abgewiesen() {
        QFETCH(bool, mit_db);
        QFETCH(bool, marktcheck);
        QFETCH(std::optional<QString>, antwort);
        QFETCH(int, gefragt);
        QFETCH(QString, box);
        profile({s("Belegt"), s("Schulung – Alt")});
        auto d = dialog(std::nullopt, mit_db);
        // Confirms that the training profile is really hidden from the list; otherwise its row
        // would test the same as "vorhanden".
        QVERIFY(d->feld_profil->findData(s("Schulung – Alt")) < 0);
        if (marktcheck) laufend(*d);
        // Comparing the page pointer later proves that no switch took place, since a switch
        // creates a new page.
        QWebEnginePage* seite = d->ansicht->page();
        const int anzahl = d->feld_profil->count();
        const QStringList namen_vorher = datenbank->profilnamen(true);
        testbib::Antworten antworten;
        // Queued for the rows that must not ask as well; there the count of 0 shows that the
        // answer was not used.
        antworten.text(antwort);
        d->_profil_anlegen();
        QCOMPARE(antworten.gefragt().size(), gefragt);
        if (!box.isEmpty()) {
            QCOMPARE(antworten.gefragt().last().titel, s("Nicht angelegt"));
            QCOMPARE(antworten.gefragt().last().text, box);
        }
        QCOMPARE(datenbank->profilnamen(true), namen_vorher);
        QCOMPARE(d->feld_profil->count(), anzahl);
        QCOMPARE(d->ansicht->page(), seite);
        // The set-up flag must not remain on after a refusal, or later loads would report a market
        // set-up.
        QVERIFY(!d->_markt_einrichtung_aktiv);
    }
};

}  // namespace picker

// Stands outside the namespace, hence the qualified name. The .moc include after it is needed
// because a class with Q_OBJECT is defined in this .cpp file.
KELVARO_WEBTEST_MAIN(picker::TestWebArtikeldialogMarktprofil)
#include "test_web_artikeldialog_marktprofil.moc"
