// The shop window's market profiles: the shop it deals with, a new profile as a safe copy of
// the current one, renaming, the profile's state line, and the training copy that closing
// removes.
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "mainwindow/hauptfenster.h"
#include "shopfenster/shopfenster.h"
#include "shopzugang/shopzugang.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using shopfenster::ShopFenster;

// umbenennen_abgewiesen_data keeps std::optional<QString> values in a test column, where an empty
// optional means a cancelled prompt and differs from an entered empty text. The macro makes the
// type known to Qt's meta-type system and has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Reads the literal's bytes as UTF-8, so umlauts, German quotation marks, dashes and the middle
// dots of the state line compare equal to the texts the window shows.
QString s(const char* t) { return QString::fromUtf8(t); }

const QString SHOP = s("www.profilfenster.test");
// The program's vocabulary says "Händler" for "Shop" in German texts.
const QString NICHTS_GESPEICHERT = s("Für diesen Markt ist noch nichts gespeichert. Unten den Händler aufrufen, "
                                     "gegebenenfalls anmelden und den Markt wählen – danach den Zugang auf einer "
                                     "Produktseite prüfen.");

// The using-declarations lift inherited members into the public part so that the tests can call
// and set them directly. No behaviour is overridden, so what runs is the window's own code. A
// member has to be at least protected in ShopFenster to be listed here.
class Pruefenster : public ShopFenster {
public:
    using ShopFenster::ShopFenster;
    using ShopFenster::_aktueller_shop_domain;
    using ShopFenster::_gezeigter_shop_domain;
    using ShopFenster::_markttraining_quellprofil;
    using ShopFenster::_markttraining_temp_aufraeumen;
    using ShopFenster::_markttraining_temp_profil;
    using ShopFenster::_profil_anlegen;
    using ShopFenster::_profil_umbenennen;
    using ShopFenster::_shop_startadresse;
    using ShopFenster::_stand_zeigen;
};

// Gives the profile's folder a cookie file, so the profile counts as holding saved state.
void einrichten(const QString& profil) {
    // The folder comes from the browser unit's profile mapping, so an Umgebung has to exist before
    // this helper is called: its constructor hands the database's mapping over.
    const QString ordner = browser::speicherort(profil);
    QDir().mkpath(ordner);
    QFile datei(QDir(ordner).filePath(s("Cookies")));
    // The file is closed when the QFile goes out of scope, so the byte is on disk before a window
    // created afterwards looks at the folder.
    QVERIFY(datei.open(QIODevice::WriteOnly));
    datei.write("x");
}

// The member order matters: the database is destroyed before the data folder it lies in. Tests
// declare the Umgebung before their Pruefenster for the same reason, since the window holds a
// plain pointer to the database and has to go first.
struct Umgebung {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    // Creates the given profiles in order, then one article for each pair of address and profile
    // name. A null QString as the profile stands for an article that has no profile assigned.
    explicit Umgebung(const QStringList& profile = {}, const QList<QPair<QString, QString>>& artikel = {}) {
        datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/profilfenster.db")));
        for (const QString& p : profile) datenbank->profil_anlegen(p);
        int n = 0;
        // Articles are written by plain SQL and numbered from P1 upwards, so two pairs give P1 and
        // P2.
        for (const auto& [url, profil] : artikel)
            datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES (?, ?, ?)",
                                      {QStringLiteral("P%1").arg(++n), url, profil});
        // The rows went in through the raw connection, so the constructor commits them itself
        // before a window works with the database.
        datenbank->con.commit();
        // This has to follow the creation of the profiles. The browser unit takes its
        // name-to-folder mapping from the database here, and a profile added later stays unknown
        // to it until the mapping is taken again.
        browser::ordnerzuordnung_aus(*datenbank);
    }
};

// Searches by the entry's data, not by its visible text, and returns -1 if there is no such entry.
// Passing that -1 on to setCurrentIndex would clear the selection.
int eintrag(const QComboBox* wahl, const QString& daten) { return wahl->findData(daten); }

}  // namespace

// Most tests build an Umgebung, then a Pruefenster on its database, call one window method and
// compare the list, the database and the browser unit's folder mapping. Prompts do not wait for a
// user: testbib::Antworten supplies the queued answers and records each question. The folder
// mapping is shared by the whole process, so each new Umgebung sets it again from its own
// database.
class TestWebShopfensterProfile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so both handlers stay registered for the whole
    // class.
    void initTestCase() {
        testbib::testweb().handler(SHOP, s("/anmelden"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<title>Anmelden</title><p>Willkommen</p>"));
            // Max-Age makes this a persistent cookie, not one that ends with the session. Its
            // value "profil7" is what the copy test later looks for in the new profile.
            antwort.cookies << s("sitzung=profil7; Path=/; Max-Age=86400");
            return antwort;
        });
        testbib::testweb().handler(SHOP, s("/seite"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<title>Seite</title><p>Seite</p>"));
        });
    }

    // --- the shop dealt with --------------------------------------------------------------

    void shop_domain() {
        // The article's address is where this test names the shop to the database. The last step
        // needs profilfenster.test as an entry of shopwahl.
        Umgebung u({}, {{s("https://www.profilfenster.test/seite"), s("Standard")}});
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        // Nothing chosen, nothing shown, the address line only.
        f.adresse->setText(s("https://www.zeile.test/x"));
        QCOMPARE(f._aktueller_shop_domain(), s("zeile.test"));
        QCOMPARE(f._gezeigter_shop_domain(), s("zeile.test"));
        // A shown page wins over the address line.
        f.ansicht->setUrl(QUrl(s("https://www.profilfenster.test/seite")));
        // setUrl only starts the load. Waiting for a non-empty address and for the end of loading
        // makes sure that the next comparisons see the page and not the state before it.
        QVERIFY(testbib::warten_bis([&] { return !f.ansicht->url().isEmpty() && !f.ansicht->page()->isLoading(); }, 20000));
        // Set again after the load so that the address line certainly names another shop than the
        // page, whatever the load wrote into it.
        f.adresse->setText(s("https://www.zeile.test/x"));
        QCOMPARE(f._aktueller_shop_domain(), s("profilfenster.test"));
        QCOMPARE(f._gezeigter_shop_domain(), s("profilfenster.test"));
        // A shown address without a domain: the state line does not fall back to the address line.
        f.ansicht->setUrl(QUrl(s("about:blank")));
        QVERIFY(testbib::warten_bis([&] { return f.ansicht->url().toString() == s("about:blank"); }));
        f.adresse->setText(s("https://www.zeile.test/x"));
        QCOMPARE(f._gezeigter_shop_domain(), QString());
        // This is the one step of the test where the two methods differ: for about:blank the shop
        // dealt with still comes from the address line, while the shown shop is empty.
        QCOMPARE(f._aktueller_shop_domain(), s("zeile.test"));
        // The chosen retailer wins over both.
        const QSignalBlocker sperre(f.shopwahl);
        // The signals are blocked, so choosing the retailer does not start what the window
        // connects to the list. The view stays on about:blank and the result can come from the
        // choice alone.
        f.shopwahl->setCurrentIndex(eintrag(f.shopwahl, s("profilfenster.test")));
        QCOMPARE(f._aktueller_shop_domain(), s("profilfenster.test"));
        QCOMPARE(f._gezeigter_shop_domain(), s("profilfenster.test"));
    }

    // A retailer without a source opens at its home page; a machine's key is its own host.
    void startadresse_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("adresse");
        QTest::newRow("Name") << s("shop.de") << s("https://www.shop.de/");
        QTest::newRow("IPv4 mit Port") << s("127.0.0.1:8443") << s("https://127.0.0.1:8443/");
        QTest::newRow("localhost") << s("localhost") << s("https://localhost/");
        QTest::newRow("IPv6") << s("[::1]:8080") << s("https://[::1]:8080/");
    }
    void startadresse() {
        QFETCH(QString, domain);
        QFETCH(QString, adresse);
        // An Umgebung without articles means that the window finds no source address for the
        // domain and has to build the home page address itself.
        Umgebung u;
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        QCOMPARE(f._shop_startadresse(domain), adresse);
    }

    // --- creating a profile ---------------------------------------------------------------

    void anlegen_ohne_datenbank() {
        // Without a database the method returns before it asks for a name. No question is recorded
        // and the list keeps its single entry.
        testbib::Antworten antworten;
        Pruefenster f;
        f._profil_anlegen();
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(f.profilwahl->count(), 1);
    }

    void vorschlag_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("vorschlag");
        QTest::newRow("leer") << s("https://") << s("Neuer Markt – in Prüfung");
        QTest::newRow("Bindestrich") << s("https://www.rewe-online.test/x") << s("Rewe-Online – neuer Markt");
        QTest::newRow("Ziffer") << s("https://shop.1und1.test/") << s("1Und1 – neuer Markt");
        QTest::newRow("Großschrift") << s("https://www.MARKT.test/") << s("Markt – neuer Markt");
    }
    void vorschlag() {
        QFETCH(QString, adresse);
        QFETCH(QString, vorschlag);
        Umgebung u({s("Nord")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f.adresse->setText(adresse);
        // No answer is queued, and the scripted answers treat that as a cancelled prompt. The
        // prompt is still recorded, so its title, suggestion and text can be checked.
        f._profil_anlegen();  // cancelled
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().first();
        QCOMPARE(frage.titel, s("Anderen Markt sicher testen"));
        QCOMPARE(frage.vorgabe, vorschlag);
        QVERIFY(frage.text.startsWith(s("Der Zustand von „Nord“ wird zuerst kopiert.")));
        QVERIFY(frage.text.endsWith(s("\n\nName:")));
        // Cancelling changes nothing.
        QCOMPARE(f.profilwahl->count(), 2);
        // Two names are expected, "Standard" and "Nord"; a third would mean that the cancelled
        // prompt had created a profile.
        QCOMPARE(u.datenbank->profilnamen(true).size(), 2);
    }

    // Names are compared with their case, so "nord" may stand beside "Nord". A name of blanks ends
    // without a new profile, and an exact duplicate is refused with a message.
    void anlegen_abgewiesen_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<bool>("angelegt");
        QTest::newRow("gleicher Name") << s("Nord") << false;
        QTest::newRow("nur Leerzeichen") << s("   ") << false;
        QTest::newRow("andere Schreibung") << s("nord") << true;
    }
    void anlegen_abgewiesen() {
        QFETCH(QString, eingabe);
        QFETCH(bool, angelegt);
        Umgebung u({s("Nord")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        const int vorher = f.profilwahl->count();
        antworten.text(eingabe);
        f._profil_anlegen();
        QCOMPARE(f.profilwahl->count(), vorher + (angelegt ? 1 : 0));
        // "Nord" is in the database before the call, so its presence is expected although nothing
        // was created. For "nord" the name has to be new there, and for the blanks it has to be
        // missing.
        QCOMPARE(u.datenbank->profilnamen(true).contains(eingabe), angelegt || eingabe == s("Nord"));
        if (eingabe == s("Nord")) {
            // The first question is the name prompt and the second is the refusal.
            QCOMPARE(antworten.gefragt().size(), 2);
            QCOMPARE(antworten.gefragt().last().titel, s("Nicht angelegt"));
            QCOMPARE(antworten.gefragt().last().text, s("Ein Profil namens „Nord“ gibt es bereits."));
        }
    }

    // A new profile copies the login of the current one, gets its own folder, comes last in
    // the list and is opened at once, before the confirmation.
    void anlegen_kopiert_den_zustand() {
        Umgebung u({s("Quelle")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Quelle"));
        f.adresse->setText(s("https://www.profilfenster.test/anmelden"));
        f.btn_oeffnen->click();
        // The cookie reaches the profile's store some time after the page has been requested.
        // Copying before that would give a profile without the login and make the later comparison
        // fail.
        QVERIFY(testbib::warten_bis(
            [] { return browser::cookies_fuer(s("profilfenster.test"), s("Quelle")).count(s("sitzung")) == 1; }, 20000));
        // The old page may be deleted when the view changes profile. A QPointer turns null in that
        // case, so the later comparison does not use a dangling pointer.
        QPointer<QWebEnginePage> alte_seite = f.ansicht->page();

        // The blanks around the name show that the input is trimmed: the profile is expected as
        // "Quelle Süd".
        antworten.text(s("  Quelle Süd  "));
        f._profil_anlegen();
        const QString neu = s("Quelle Süd");
        QVERIFY(u.datenbank->profilnamen(true).contains(neu));
        // The three entries are "Standard", "Quelle" and the new profile, so the last index is 2.
        QCOMPARE(f.profilwahl->count(), 3);
        QCOMPARE(f.profilwahl->currentIndex(), 2);
        QCOMPARE(f.profilwahl->currentData().toString(), neu);
        QCOMPARE(f.profilwahl->currentText(), neu);
        QVERIFY(f.btn_profil_umbenennen->isEnabled());
        // Its own folder, known to the browser unit.
        const QString ordner = browser::ordnerzuordnung().at(neu);
        // The database and the browser unit have to agree on the folder, and it has to differ from
        // the source's folder. With a shared folder, a change of market in the copy would also
        // change the source.
        QCOMPARE(ordner, u.datenbank->profil_ordner(neu));
        QVERIFY(ordner != browser::ordnerzuordnung().at(s("Quelle")));
        // The view runs in the new profile.
        QVERIFY(f.ansicht->page() != alte_seite.data());
        QCOMPARE(f.ansicht->page()->profile(), browser::profil(neu));
        // The new profile has not opened the login page itself, so the value "profil7" can only
        // have come with the copied state.
        QCOMPARE(browser::cookies_fuer(s("profilfenster.test"), neu).at(s("sitzung")), s("profil7"));

        QCOMPARE(antworten.gefragt().size(), 2);
        const auto& box = antworten.gefragt().last();
        QCOMPARE(box.titel, s("Profil angelegt"));
        // Beginning and end are compared separately because the text between them, after the
        // opening bracket, is not fixed by this test.
        QVERIFY2(box.text.startsWith(s("„Quelle Süd“ ist als sichere Kopie angelegt.\n\nAnmeldung und Marktzustand "
                                       "wurden übernommen (")),
                 qPrintable(box.text));
        QVERIFY(box.text.endsWith(s("\n\nWählen Sie jetzt in dieser Kopie den anderen Standort und prüfen Sie die Produktseite. "
                                    "„Quelle“ bleibt dabei unverändert.")));
    }

    // --- renaming -------------------------------------------------------------------------

    void umbenennen_standard() {
        // Without further profiles the window runs in "Standard". The method is called directly,
        // past the disabled button, to show that it refuses this profile itself and does not rely
        // on the button.
        Umgebung u;
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        QVERIFY(!f.btn_profil_umbenennen->isEnabled());
        f._profil_umbenennen();
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // The first three rows end silently: a cancelled prompt, the current name with blanks around
    // it, and an empty name. "Standard" and the name of another profile bring up the refusal box.
    void umbenennen_abgewiesen_data() {
        QTest::addColumn<std::optional<QString>>("eingabe");
        QTest::addColumn<QString>("box");
        QTest::newRow("abgebrochen") << std::optional<QString>() << QString();
        QTest::newRow("gleich") << std::optional<QString>(s(" Nord ")) << QString();
        QTest::newRow("leer") << std::optional<QString>(s("")) << QString();
        QTest::newRow("Standard") << std::optional<QString>(s("Standard")) << s("Name nicht möglich");
        QTest::newRow("vergeben") << std::optional<QString>(s("Süd")) << s("Name nicht möglich");
    }
    void umbenennen_abgewiesen() {
        QFETCH(std::optional<QString>, eingabe);
        QFETCH(QString, box);
        Umgebung u({s("Nord"), s("Süd")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        antworten.text(eingabe);
        f._profil_umbenennen();
        QCOMPARE(antworten.gefragt().first().titel, s("Marktprofil umbenennen"));
        QCOMPARE(antworten.gefragt().first().vorgabe, s("Nord"));
        // One question is the rename prompt alone; two are the prompt and the refusal.
        QCOMPARE(antworten.gefragt().size(), box.isEmpty() ? 1 : 2);
        if (!box.isEmpty()) {
            QCOMPARE(antworten.gefragt().last().titel, box);
            QCOMPARE(antworten.gefragt().last().text, s("Der Name ist bereits vergeben oder darf nicht verwendet werden."));
        }
        // In every row the old name has to remain, both as the current entry of the list and in
        // the database.
        QCOMPARE(f.profilwahl->currentData().toString(), s("Nord"));
        QVERIFY(u.datenbank->profilnamen(true).contains(s("Nord")));
    }

    // The open page stays in its profile under the new name; folder, access and sources go along.
    void umbenennen() {
        Umgebung u({s("Nord")}, {{s("https://www.profilfenster.test/a"), s("Nord")},
                                 {s("https://www.profilfenster.test/b"), s("Nord")}});
        einrichten(s("Nord"));
        // Stores a confirmed login for this shop under the old profile name. The state line after
        // the renaming shows whether that record has moved to the new name.
        shopzugang::_shopzugang_setzen(u.datenbank.get(), s("profilfenster.test"), s("Nord"), s("angemeldet"));
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        {
            const QSignalBlocker sperre(f.shopwahl);
            f.shopwahl->setCurrentIndex(eintrag(f.shopwahl, s("profilfenster.test")));
        }
        // The choice was made with blocked signals, so the state line has to be refreshed by hand
        // before its text is kept for comparison.
        f._stand_zeigen();
        const QString vorher = f.profilinfo->text();
        QCOMPARE(vorher, s("Browserzustand gespeichert   ·   Anmeldung auf der Seite bestätigt   ·   2 Quellen nutzen ihn"));
        const QString ordner = u.datenbank->profil_ordner(s("Nord"));
        // The page pointer is kept because renaming must not replace the page. The same pointer
        // afterwards means that the view kept its page and with it what the user had open.
        QWebEnginePage* seite = f.ansicht->page();

        antworten.text(s("Markt Innenstadt"));
        f._profil_umbenennen();
        const QString neu = s("Markt Innenstadt");
        QCOMPARE(f.profilwahl->currentText(), neu);
        QCOMPARE(f.profilwahl->currentData().toString(), neu);
        QCOMPARE(f.ansicht->page(), seite);
        QVERIFY(f.btn_profil_umbenennen->isEnabled());
        // Only the name changes. The folder stays the same in the database and in the browser
        // unit, so the saved cookies remain where they are.
        QCOMPARE(u.datenbank->profil_ordner(neu), ordner);
        QCOMPARE(browser::ordnerzuordnung().at(neu), ordner);
        // An identical line proves three things at once: the saved state is found, the login is
        // still confirmed, and both articles count for the new name.
        QCOMPARE(f.profilinfo->text(), vorher);
        QCOMPARE(f.browsermeldung->text(), s("Marktprofil „Nord“ heißt jetzt „Markt Innenstadt“. Anmeldung, Markt und "
                                             "Artikelzuordnungen wurden vollständig beibehalten."));
    }

    // --- the state line -------------------------------------------------------------------

    // The access part follows the one rule the retailer list and the market profiles show: a
    // stored confirmation, or else a good reading with a price in this profile at this retailer.
    void zustandszeile_data() {
        QTest::addColumn<bool>("eingerichtet");
        QTest::addColumn<QString>("haendler");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("abruf");  // a reading of the profile's source there: its status
        QTest::addColumn<QString>("zeile");
        const QString offen = s("Browserzustand gespeichert   ·   Zugang noch nicht bestätigt   ·   1 Quelle nutzt ihn");
        const QString geprueft = s("Browserzustand gespeichert   ·   Zugang ohne Anmeldung geprüft   ·   1 Quelle nutzt ihn");
        // A confirmed login is recorded here, yet the line speaks only of missing saved state:
        // without a filled profile folder the access record is not shown.
        QTest::newRow("nichts gespeichert") << false << s("profilfenster.test") << s("angemeldet") << QString()
                                            << NICHTS_GESPEICHERT;
        // Without a retailer there is nothing to report about access, so the line goes from the
        // saved state straight to the number of sources.
        QTest::newRow("ohne Händler") << true << QString() << QString() << QString()
                                      << s("Browserzustand gespeichert   ·   1 Quelle nutzt ihn");
        QTest::newRow("angemeldet") << true << s("profilfenster.test") << s("angemeldet") << QString()
                                    << s("Browserzustand gespeichert   ·   Anmeldung auf der Seite bestätigt   ·   1 Quelle nutzt ihn");
        QTest::newRow("geprüft") << true << s("profilfenster.test") << s("geprueft") << QString() << geprueft;
        // No confirmation is stored in this row. The successful reading with a price yields the
        // same text as a stored "geprueft".
        QTest::newRow("durch Preisabruf") << true << s("profilfenster.test") << QString() << s("ok") << geprueft;
        QTest::newRow("Abruf ohne Preis") << true << s("profilfenster.test") << QString()
                                          << s("Preis nicht gefunden") << offen;
        QTest::newRow("offen") << true << s("profilfenster.test") << QString() << QString() << offen;
        // The readings at andere.test belong to the source of "Ost" and to the one without a
        // profile. They do not confirm access for "West", so the line stays open.
        QTest::newRow("anderer Händler") << true << s("andere.test") << QString() << s("ok") << offen;
    }
    void zustandszeile() {
        QFETCH(bool, eingerichtet);
        QFETCH(QString, haendler);
        QFETCH(QString, status);
        QFETCH(QString, abruf);
        QFETCH(QString, zeile);
        // One source of the profile, one of another profile and one without a profile.
        Umgebung u({s("West"), s("Ost")}, {{s("https://www.profilfenster.test/a"), s("West")},
                                           {s("https://www.andere.test/b"), s("Ost")},
                                           {s("https://www.andere.test/c"), QString()}});
        if (eingerichtet) einrichten(s("West"));
        if (!status.isEmpty())
            shopzugang::_shopzugang_setzen(u.datenbank.get(), s("profilfenster.test"), s("West"), status);
        // The insert selects its articles by profile or address, so all three sources get a
        // reading. The price is 2.5 for "ok" and empty for any other status.
        if (!abruf.isEmpty()) {
            // The profile's source at profilfenster.test; at another retailer only the other
            // profiles' sources are read.
            u.datenbank->con.ausfuehren(
                u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) SELECT id, '2026-01-02T08:00:00', ?, ? "
                u"FROM artikel WHERE browserprofil = 'West' OR url LIKE '%andere.test%'",
                {abruf == u"ok" ? db::Wert(2.5) : db::Wert(), abruf});
            u.datenbank->con.commit();
        }
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("West"));
        {
            const QSignalBlocker sperre(f.shopwahl);
            // Index 0 stands for no chosen retailer. The blocked signals keep the choice from
            // opening a page, which could otherwise supply a domain of its own.
            f.shopwahl->setCurrentIndex(haendler.isEmpty() ? 0 : eintrag(f.shopwahl, haendler));
        }
        // With an empty address line and no page loaded, the list is the one place a shop can come
        // from. The row without a retailer depends on this.
        f.adresse->setText(QString());
        f._stand_zeigen();
        QCOMPARE(f.profilinfo->text(), zeile);
    }

    // Sources without a profile are read in "Standard" and count for it; no count part at 0.
    void zustandszeile_standard() {
        // One source has no profile and the other names "Standard", so the expected count is 2.
        // "West" exists but has no source and adds nothing.
        Umgebung u({s("West")}, {{s("https://www.andere.test/c"), QString()}, {s("https://www.andere.test/d"), s("Standard")}});
        einrichten(s("Standard"));
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        f.adresse->setText(QString());
        f._stand_zeigen();
        QCOMPARE(f.profilinfo->text(), s("Browserzustand gespeichert   ·   2 Quellen nutzen ihn"));
        // A window without a database cannot count sources, so that part of the line is left out.
        // The saved state is still found through the folder.
        Pruefenster ohne;
        ohne.adresse->setText(QString());
        ohne._stand_zeigen();
        QCOMPARE(ohne.profilinfo->text(), s("Browserzustand gespeichert"));
    }

    // --- the main window's work window --------------------------------------------------

    // One window per profile; a second request brings it to the front and ignores the address.
    // When it finishes, the main window knows every profile's folder again.
    void hauptfenster_ein_fenster_je_profil() {
        // Declared before the main window so that the data folder still exists while the window
        // and its database are being destroyed.
        testbib::Datenordner ordner;
        Hauptfenster haupt(true);
        haupt._shop_fenster_zeigen(s("Standard"), s("https://www.profilfenster.test/seite"));
        // An empty profile name means "Standard", so this request hits the window opened just
        // before. The address check below shows that the first address was kept.
        haupt._shop_fenster_zeigen(QString(), s("https://www.profilfenster.test/anmelden"));
        QList<ShopFenster*> fenster = haupt.findChildren<ShopFenster*>();
        QCOMPARE(fenster.size(), 1);
        ShopFenster* erstes = fenster.first();
        QVERIFY(erstes->isVisible());
        QVERIFY(!erstes->isModal());
        QVERIFY(erstes->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(erstes->db, haupt.db.get());
        QCOMPARE(erstes->adresse->text(), s("https://www.profilfenster.test/seite"));

        haupt.db->profil_anlegen(s("Nord"));
        haupt._shop_fenster_zeigen(s("Nord"));
        QCOMPARE(haupt.findChildren<ShopFenster*>().size(), 2);

        // A profile made elsewhere reaches the browser unit once a window finishes.
        haupt.db->profil_anlegen(s("Ost"));
        // The window deletes itself after closing. The QPointer shows when that has happened, and
        // from then on "erstes" must not be used.
        QPointer<ShopFenster> weg(erstes);
        erstes->reject();
        QVERIFY(testbib::warten_bis([&] { return weg.isNull(); }));
        QCOMPARE(browser::ordnerzuordnung().at(s("Ost")), haupt.db->profil_ordner(s("Ost")));
        // The key is free again: the next request makes a new window.
        haupt._shop_fenster_zeigen(s("Standard"));
        // The two windows are the one for "Nord", still open, and the new one for "Standard".
        QCOMPARE(haupt.findChildren<ShopFenster*>().size(), 2);
    }

    // --- the training copy ------------------------------------------------------------------

    void schulungskopie_verschwindet_beim_schliessen() {
        // The copy's profile is created in the database here; the list entry and the two fields
        // that mark a running training are set by hand below. That puts the window into the state
        // of a training without running one.
        Umgebung u({s("Nord"), s("Schulung – 1")});
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f.profilwahl->addItem(s("Schulung – 1"), s("Schulung – 1"));
        f._markttraining_temp_profil = s("Schulung – 1");
        f._markttraining_quellprofil = s("Nord");
        // The window's current profile is "Nord" and not the copy, so closing has to find the copy
        // through _markttraining_temp_profil. It must disappear from the database, the list and
        // the browser unit's mapping, and the field must be empty again.
        f.reject();
        QVERIFY(!u.datenbank->profilnamen(true).contains(s("Schulung – 1")));
        QCOMPARE(f.profilwahl->findData(s("Schulung – 1")), -1);
        QVERIFY(browser::ordnerzuordnung().count(s("Schulung – 1")) == 0);
        QVERIFY(f._markttraining_temp_profil.isEmpty());
    }

    // Ending a training with a way back returns to the source profile.
    void schulung_zurueck() {
        Umgebung u({s("Nord"), s("Schulung – 2")});
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f.profilwahl->addItem(s("Schulung – 2"), s("Schulung – 2"));
        {
            // With blocked signals the list shows the copy while the view is not switched. The
            // clean-up then has to bring both the list and the view to "Nord".
            const QSignalBlocker sperre(f.profilwahl);
            f.profilwahl->setCurrentIndex(f.profilwahl->count() - 1);
        }
        f._markttraining_temp_profil = s("Schulung – 2");
        f._markttraining_quellprofil = s("Nord");
        f._markttraining_temp_aufraeumen();
        QCOMPARE(f.profilwahl->currentData().toString(), s("Nord"));
        // Comparing the browser profile of the page, not just the list, shows that the view no
        // longer uses the copy that has been removed.
        QCOMPARE(f.ansicht->page()->profile(), browser::profil(s("Nord")));
        QCOMPARE(f.profilwahl->findData(s("Schulung – 2")), -1);
        QVERIFY(!u.datenbank->profilnamen(true).contains(s("Schulung – 2")));
        // After the clean-up a new training can be started, and there is none left to finish.
        QVERIFY(f.btn_markttraining_start->isEnabled());
        QVERIFY(!f.btn_markttraining_fertig->isEnabled());
    }
};

// The test class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included
// after the class, as the next line does.
KELVARO_WEBTEST_MAIN(TestWebShopfensterProfile)
#include "test_web_shopfenster_profile.moc"
