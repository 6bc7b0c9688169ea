// The market comparison window's hit table and what follows a search: order and texts of the
// table, the selection across refills, preview and browser, adopting a hit, the end of a
// search with its login question, ending the dialog, switching the country, the tour.
#include "marktsuche/marktsuche_dialog.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "marktsuche/treffer.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace marktsuche {

// A prompt service whose every box takes the work window with it before it answers "yes".
class Wegschliesser final : public rueckfrage::Dienst {
public:
    QWidget* opfer = nullptr;
    int gefragt = 0;
    // Deletes the window synchronously, before the answer reaches the caller. The window's own
    // method therefore resumes with its object already gone, which is the situation under test.
    // The pointer is nulled, so a further box would be counted but would delete nothing, as
    // deleting null has no effect.
    void weg() {
        ++gefragt;
        delete opfer;
        opfer = nullptr;
    }
    // Yes is the consenting answer. Code that went on regardless of the lost window would act on
    // it, for example store the new country, and the test would see the result.
    QMessageBox::StandardButton meldung(QWidget*, const rueckfrage::Meldung&) override {
        weg();
        return QMessageBox::Yes;
    }
    // Index 0 is the accepting button of the adoption question, the same index the tests below
    // queue to adopt a hit.
    int meldung_wahl(QWidget*, const rueckfrage::Meldung&) override {
        weg();
        return 0;
    }
    // A number that is neither blank nor cancelled, so a free search that carried on after the box
    // would have everything it needs to create an article.
    std::optional<QString> text_eingabe(QWidget*, const rueckfrage::Eingabe&) override {
        weg();
        return QStringLiteral("4711");
    }
    // From here on the answers are the empty or cancelled ones and leave the window alone. The
    // three cases that use this service run through the boxes above.
    std::optional<QString> auswahl(QWidget*, const rueckfrage::Auswahl&) override { return std::nullopt; }
    QString datei_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QStringList dateien_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString datei_speichern(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString ordner_waehlen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QAction* menue(QMenu*, const QPoint&) override { return nullptr; }
    bool desktop_oeffnen(const QUrl&) override { return false; }
};

// The tests drive the window from inside. They put hits into treffer by hand, call
// _tabelle_fuellen() and then select rows or call the handlers directly, so the outcome doesn't
// depend on what a web page answers. Setting _laeuft by hand imitates a running search. Folder,
// database and prepared answers are new for each test function and each data row.
class TestWebMarktsucheTrefferTabelle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // The database file lies inside the folder above, so the folder has to exist before it and
    // outlive it. init() and cleanup() keep that order.
    std::unique_ptr<db::Datenbank> datenbank;
    // Answers are queued here before the action that asks. Afterwards the object tells which
    // questions came (gefragt) and which addresses were handed to the desktop (geoeffnet).
    std::unique_ptr<testbib::Antworten> antworten;

    static QString s(const char* text) { return QString::fromUtf8(text); }

    // An empty search address leaves that field unset instead of storing an empty text. The
    // default im_vergleich of 1 is the value that beenden_stoppt_lauf later finds kept or turned
    // to 0.
    void haendler(const QString& domain, const QString& name, const QString& such_url, int im_vergleich = 1) {
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        if (!such_url.isEmpty()) a.such_url = such_url;
        a.eigen = 1;
        a.im_vergleich = im_vergleich;
        datenbank->haendler_setzen(domain, a);
    }
    // Each call builds a new window on the same database, so what one window stored is there for
    // the next one in the same test. Settings a window should start with must be written before
    // this call.
    std::unique_ptr<MarktSucheDialog> dialog(std::optional<db::Zeile> a = std::nullopt) {
        return std::make_unique<MarktSucheDialog>(*datenbank, nullptr, std::move(a), false);
    }
    // Builds a hit as JSON the way the window keeps it. Price and hint are left out entirely when
    // not given, so the table sees a missing key and not a zero or an empty text.
    static basis::Json hit(const QString& shop, const QString& titel, std::optional<double> preis, int pass = 0,
                           bool merch = false, const QString& url = {}, const QString& hinweis = {}) {
        basis::Json h = basis::Json::object();
        h["titel"] = titel.toStdString();
        h["shop"] = shop.toStdString();
        // An empty url gets a default made from the title. A hit really without address therefore
        // has to overwrite the key afterwards, as treffer_ohne_adresse does.
        h["url"] = (url.isEmpty() ? QStringLiteral("http://127.0.0.1:9/") + titel : url).toStdString();
        if (preis) h["preis"] = *preis;
        if (!hinweis.isEmpty()) h["preis_hinweis"] = hinweis.toStdString();
        h["merch"] = merch;
        h["passgenauigkeit"] = pass;
        return h;
    }
    // Reads the titles from column 2 from top to bottom, so one comparison checks both the order
    // and which rows are shown.
    static QStringList titel_spalte(const MarktSucheDialog& d) {
        QStringList l;
        for (int r = 0; r < d.tabelle->rowCount(); ++r) l << d.tabelle->item(r, 2)->text();
        return l;
    }
    // Gives the first column of the first row as an integer, or -1 if there is no row or the value
    // isn't an integer. No COUNT can yield -1, so a failed query doesn't pass for a zero.
    qint64 zahl(const QString& sql, const std::vector<db::Wert>& werte = {}) {
        const auto z = datenbank->con.erste(sql, werte);
        return z ? db::als_ganz(z->wert(0)).value_or(-1) : -1;
    }
    // Reads the stored comparison mark of a retailer, not the state of its box in the window. -1
    // means the domain is unknown.
    int flag(const QString& domain) {
        const auto z = datenbank->suchvorlage_holen(domain);
        return z ? int(std::get<qint64>(z->wert("im_vergleich"))) : -1;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so a country or mark stored
    // by one row can't reach the next.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        antworten = std::make_unique<testbib::Antworten>();
        datenbank->einstellung_setzen(s("markt_onboarding"), "1");
        // Germany and Switzerland count as set up, Austria doesn't. The tests of the country
        // switch rely on this: CH has to pass without onboarding and AT has to open it.
        datenbank->einstellung_setzen(s("markt_laender_eingerichtet"), "DE,CH");
        haendler(s("a.test"), s("Laden A"), s("http://127.0.0.1:9/a?q={suche}"));
        haendler(s("b.test"), s("Laden B"), s("http://127.0.0.1:9/b?q={suche}"));
        haendler(s("c.test"), s("Laden C"), s("http://127.0.0.1:9/c?q={suche}"));
        // The scheme of this search address is not a web scheme. The last row of einrichten needs
        // a retailer that exists but has no page that may be loaded.
        haendler(s("schief.test"), s("Schief"), s("httpx://127.0.0.1:9/s?q={suche}"));
    }
    // Undoes init() in reverse. The database goes before the folder, because some platforms refuse
    // to delete a file that is still open.
    void cleanup() {
        antworten.reset();
        datenbank.reset();
        ordner.reset();
    }

    // Order: accessories last, higher fit first, lower price first, no price after priced;
    // ties keep the order found. Accessory rows only while the box is ticked.
    void reihenfolge_und_zubehoer() {
        auto d = dialog();
        // Set explicitly, so the expected rows don't depend on the state the box starts in.
        d->opt_zubehoer->setChecked(false);
        // Each hit tests one rule. merch100 has the best fit and the lowest price and must still
        // come last. ohne90 and p90 share fit 90, so p90 goes first for having a price. p80 is
        // cheaper than p90 but fits worse. gleich1 and gleich2 are equal in both and keep this
        // order.
        d->treffer = {hit(s("a.test"), s("merch100"), 1.0, 100, true), hit(s("a.test"), s("p80"), 5.0, 80),
                      hit(s("b.test"), s("ohne90"), std::nullopt, 90), hit(s("b.test"), s("p90"), 20.0, 90),
                      hit(s("c.test"), s("gleich1"), 3.0, 70), hit(s("c.test"), s("gleich2"), 3.0, 70)};
        d->_tabelle_fuellen();
        QCOMPARE(titel_spalte(*d), (QStringList{s("p90"), s("ohne90"), s("p80"), s("gleich1"), s("gleich2")}));
        // _sichtbar holds the hits behind the shown rows: six hits less the one hidden accessory
        // make five, while treffer keeps all six.
        QCOMPARE(d->_sichtbar.size(), size_t(5));
        // Not a catalogue retailer: the name of its entry, as its box shows it.
        QCOMPARE(d->tabelle->item(0, 0)->text(), s("Laden B"));
        // The box refills at once.
        d->opt_zubehoer->setChecked(true);
        QCOMPARE(titel_spalte(*d).last(), s("merch100"));
        // Row 5 is the sixth and last row, column 2 the title. Column 0 holds the retailer and
        // column 1 the price.
        QTableWidgetItem* m = d->tabelle->item(5, 2);
        QCOMPARE(m->foreground().color(), QColor(theme::farbtext(d->farben, "warnung")));
        QCOMPARE(m->toolTip(), s("Zubehör/Fanartikel – vermutlich nicht der gesuchte Artikel."));
        // The warning belongs to the title cell of an accessory: neither the retailer cell of the
        // same row nor the title of an ordinary hit carries it.
        QVERIFY(d->tabelle->item(5, 0)->toolTip().isEmpty());
        QVERIFY(d->tabelle->item(0, 2)->toolTip().isEmpty());
        d->opt_zubehoer->setChecked(false);
        QCOMPARE(d->tabelle->rowCount(), 5);
        // The alignment is a set of flags that may also hold a vertical one, so the bit is tested
        // instead of the whole value.
        QVERIFY((d->tabelle->item(0, 1)->textAlignment() & Qt::AlignRight) != 0);
    }

    void preistext_data() {
        QTest::addColumn<QString>("land");
        QTest::addColumn<double>("preis");  // negative: none
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("text");
        QTest::newRow("DE") << s("DE") << 1234.56 << QString() << s("1.234,56 €");
        QTest::newRow("AT") << s("AT") << 1234.56 << QString() << s("1.234,56 €");
        // A country code without a format of its own falls back to the euro format of the German
        // row.
        QTest::newRow("XX") << s("XX") << 0.5 << QString() << s("0,50 €");
        QTest::newRow("US") << s("US") << 1234.56 << QString() << s("$1,234.56");
        // Seven digits before the decimal point make the apostrophe appear twice, which a
        // four-digit price wouldn't show.
        QTest::newRow("CH") << s("CH") << 1234567.5 << QString() << s("CHF 1'234'567.50");
        // A known price wins over the hint. The hint rows below show their text because they have
        // no price.
        QTest::newRow("preis vor hinweis") << s("DE") << 2.0 << s("Anmeldung") << s("2,00 €");
        QTest::newRow("ohne onlinepreis") << s("DE") << -1.0 << s("ohne Onlinepreis") << s("kein Onlinepreis");
        QTest::newRow("anmeldung") << s("DE") << -1.0 << s("Anmeldung") << s("Anmeldung nötig");
        QTest::newRow("standort/anmeldung") << s("DE") << -1.0 << s("Standort/Anmeldung") << s("Standort/Login");
        // The lower-case form without the second word must give the same text as the row above.
        QTest::newRow("standort") << s("DE") << -1.0 << s("standort") << s("Standort/Login");
        QTest::newRow("nichts") << s("DE") << -1.0 << QString() << s("—");
    }
    void preistext() {
        QFETCH(QString, land);
        QFETCH(double, preis);
        QFETCH(QString, hinweis);
        QFETCH(QString, text);
        // Stored before the window is built, so that the window starts in this country.
        datenbank->einstellung_setzen(s("markt_land"), land);
        auto d = dialog();
        d->treffer = {hit(s("a.test"), s("x"), preis < 0 ? std::nullopt : std::optional<double>(preis), 0, false, {},
                          hinweis)};
        d->_tabelle_fuellen();
        QCOMPARE(d->tabelle->item(0, 1)->text(), text);
    }

    // A refill mid-search reorders rows: the selection stays on the picked hit, or is dropped
    // with the buttons when that hit is gone.
    void auswahl_bleibt_beim_treffer() {
        auto d = dialog();
        d->_laeuft = true;  // the engine owns the view: selecting loads nothing
        d->treffer = {hit(s("a.test"), s("erster"), 5.0, 50), hit(s("b.test"), s("zweiter"), 9.0, 50)};
        d->_tabelle_fuellen();
        d->tabelle->selectRow(1);
        QCOMPARE(titel(*d->_gewaehlt()), s("zweiter"));
        QVERIFY(d->btn_uebernehmen->isEnabled() && d->btn_browser->isEnabled());
        // With fit 99 the new hit sorts above the two with 50, so "zweiter" moves from row 1 to
        // row 2. Its index in treffer changes as well, so neither number can serve to find it
        // again.
        d->treffer.insert(d->treffer.begin(), hit(s("c.test"), s("besser"), 1.0, 99));
        d->_tabelle_fuellen();
        QCOMPARE(d->tabelle->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(d->tabelle->selectionModel()->selectedRows().first().row(), 2);
        QCOMPARE(titel(*d->_gewaehlt()), s("zweiter"));
        QVERIFY(d->btn_uebernehmen->isEnabled());
        // The picked hit leaves: nothing stays selected and both buttons go off.
        d->treffer.erase(d->treffer.begin() + 2);
        d->_tabelle_fuellen();
        QVERIFY(!d->_gewaehlt());
        QVERIFY(!d->btn_uebernehmen->isEnabled() && !d->btn_browser->isEnabled());
    }

    // Only web addresses reach the view or the desktop.
    void vorschau_und_browser_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << s("http://127.0.0.1:9/produkt/1") << true;
        // QUrl turns the scheme into lower case. The comparisons below therefore lower both sides.
        QTest::newRow("HTTPS gross") << s("HTTPS://127.0.0.1:9/produkt/2") << true;
        QTest::newRow("javascript") << s("javascript:alert(1)") << false;
        QTest::newRow("datei") << s("file:///etc/passwd") << false;
    }
    void vorschau_und_browser() {
        QFETCH(QString, adresse);
        QFETCH(bool, web);
        auto d = dialog();
        // A refused address must leave the view as it was, so its state is taken before the
        // selection.
        const QUrl vorher = d->ansicht->url();
        d->treffer = {hit(s("a.test"), s("x"), 2.0, 0, false, adresse)};
        d->_tabelle_fuellen();
        d->tabelle->selectRow(0);
        // The buttons are on for the refused addresses too: enabling them only asks whether there
        // is an address. The scheme is judged later, in the handlers themselves.
        QVERIFY(d->btn_browser->isEnabled() && d->btn_uebernehmen->isEnabled());
        // The view names a load it was given at once: the preview's address shows right
        // after the selection, or the view still shows what it showed before.
        if (web)
            QCOMPARE(d->ansicht->url().toString().toLower(), adresse.toLower());
        else
            QCOMPARE(d->ansicht->url(), vorher);
        d->im_browser();
        if (web) {
            QCOMPARE(antworten->geoeffnet().size(), 1);
            QCOMPARE(antworten->geoeffnet().first().toString().toLower(), adresse.toLower());
        } else {
            QCOMPARE(d->ansicht->url(), vorher);
            QVERIFY(antworten->geoeffnet().isEmpty());
            QVERIFY(d->statuszeile->text().contains(s("keine Webadresse")));
            // Never a source either, and nothing asked for it.
            d->uebernehmen();
            // uebernehmen() turns the hit away before it asks, so neither a count nor a question
            // arises from it.
            QCOMPARE(d->uebernommen, 0);
            QCOMPARE(antworten->gefragt().size(), 0);
        }
    }

    // A hit without address enables only the browser button, which then does nothing.
    void treffer_ohne_adresse() {
        auto d = dialog();
        basis::Json h = hit(s("a.test"), s("x"), 2.0);
        // Written over afterwards, because hit() would replace an empty url by its default.
        h["url"] = "";
        d->treffer = {h};
        d->_tabelle_fuellen();
        d->tabelle->selectRow(0);
        QVERIFY(d->btn_browser->isEnabled() && !d->btn_uebernehmen->isEnabled());
        // Both handlers are called directly, past the disabled button, so each must check for the
        // missing address itself.
        d->im_browser();
        d->uebernehmen();
        QVERIFY(antworten->geoeffnet().isEmpty());
        QCOMPARE(d->uebernommen, 0);
        QCOMPARE(antworten->gefragt().size(), 0);
    }

    // A hit with a price hint prepares its retailer instead of loading the hit's page.
    void einrichten_data() {
        // "geladen" tells whether the retailer's page gets loaded. In the last row the hit's own
        // address is a proper web address and the refusal still comes, because the address used is
        // that of the retailer's entry.
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<bool>("geladen");
        QTest::newRow("anmeldung ohne login-seite") << s("Anmeldung") << s("a.test") << s("einmal anmelden") << true;
        QTest::newRow("standort") << s("Standort/Anmeldung") << s("b.test") << s("den Markt wählen") << true;
        QTest::newRow("keine webadresse") << s("standort") << s("schief.test") << s("keine Webadresse") << false;
    }
    void einrichten() {
        QFETCH(QString, hinweis);
        QFETCH(QString, domain);
        QFETCH(QString, meldung);
        QFETCH(bool, geladen);
        auto d = dialog();
        d->treffer = {hit(domain, s("x"), std::nullopt, 0, false, s("http://127.0.0.1:9/produkt"), hinweis)};
        d->_tabelle_fuellen();
        d->tabelle->selectRow(0);
        QVERIFY(d->statuszeile->text().contains(meldung));
        if (geladen) {
            // The start page is expected, without the path of the hit and without the search path
            // of the entry. Loading runs through the event loop, hence the waiting comparison with
            // up to ten seconds.
            QTRY_COMPARE_WITH_TIMEOUT(d->ansicht->url(), QUrl(s("http://127.0.0.1:9/")), 10000);
            QCOMPARE(d->_einricht_shop, domain);
            // isHidden() asks for the button's own state. The window isn't shown here, so
            // isVisible() would be false for every button, whatever the window had decided.
            QVERIFY(!d->btn_nachladen->isHidden() && d->btn_nachladen->isEnabled());
            QVERIFY(d->btn_nachladen->text().contains(d->tabelle->item(0, 0)->text()));
        } else {
            QVERIFY(d->_einricht_shop.isEmpty());
            QVERIFY(d->btn_nachladen->isHidden());
        }
        // Nothing changes while a search runs.
        auto e = dialog();
        // The handler is called directly, as a selection would do it. While a search runs it must
        // neither note a retailer nor offer the button.
        e->_laeuft = true;
        e->_shop_einrichten_vorschau(s("a.test"), s("Anmeldung"));
        QVERIFY(e->_einricht_shop.isEmpty() && e->btn_nachladen->isHidden());
    }

    // Searching one retailer again drops only its hits; not while a search runs or before one.
    void nachladen() {
        auto d = dialog();
        d->treffer = {hit(s("a.test"), s("a1"), 1.0), hit(s("b.test"), s("b1"), 2.0), hit(s("a.test"), s("a2"), 3.0)};
        d->_login_noetig = {{s("a.test"), s("Anmeldung")}, {s("b.test"), s("markt")}};
        d->_gefunden_shops = {s("a.test"), s("b.test")};
        d->_tabelle_fuellen();
        // _begriff is still empty, so there is nothing to search for again and the three hits
        // stay.
        d->_shop_nachladen(s("a.test"));  // no search yet
        QCOMPARE(d->treffer.size(), size_t(3));
        d->_begriff = s("Cola");
        d->_laeuft = true;
        d->_shop_nachladen(s("a.test"));
        QCOMPARE(d->treffer.size(), size_t(3));
        d->_laeuft = false;
        // Gives b.test a status line from the earlier search. It must survive, which makes two
        // lines below: this one and the new one of a.test.
        d->_ampel(s("b.test"), s("✓"), s("{shop}: 1 Artikel"), s("gut"));
        d->_shop_nachladen(s("a.test"));
        // a1 and a2 go and b1 stays. The login need and the found mark of a.test go with them,
        // those of b.test stay.
        QCOMPARE(d->treffer.size(), size_t(1));
        QCOMPARE(titel_spalte(*d), QStringList{s("b1")});
        QCOMPARE(d->_login_noetig.size(), size_t(1));
        QVERIFY(!d->_gefunden_shops.contains(s("a.test")) && d->_gefunden_shops.contains(s("b.test")));
        // The progress counts just the one retailer searched again, not the retailers of the
        // earlier search.
        QCOMPARE(d->balken->maximum(), 1);
        QCOMPARE(d->_gesamt, 1);
        QCOMPARE(d->status_liste->count(), 2);
        QVERIFY(d->_status_zeilen.value(s("a.test"))->text().contains(s("Laden A: wird durchsucht …")));
        QVERIFY(d->btn_nachladen->isHidden());
    }

    // With an article a confirmation naming it; in a free search the typed number, trimmed;
    // cancel or blanks adopt nothing.
    void uebernehmen_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("antwort");  // "<abbruch>": cancelled
        QTest::addColumn<QString>("nummer");   // empty: nothing adopted
        QTest::newRow("artikel") << true << QString() << s("100");
        QTest::newRow("frei") << false << s("  4711 ") << s("4711");
        QTest::newRow("abbruch") << false << s("<abbruch>") << QString();
        QTest::newRow("leer") << false << s("   ") << QString();
    }
    void uebernehmen() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, antwort);
        QFETCH(QString, nummer);
        // Without an article the window works as a free search and asks for a number. With one it
        // asks for a confirmation. This choice decides which kind of answer must be queued.
        std::optional<db::Zeile> a;
        if (mit_artikel) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("100");
            neu.bezeichnung = s("Cola 1 l");
            neu.url = s("https://www.eigen.test/p/1");
            a = *datenbank->artikel(datenbank->artikel_anlegen(neu));
            antworten->knopf_nummer(0);
        } else {
            // No value stands for cancel. The blank text of the last row is a real answer that is
            // empty after trimming, and both must end without an article.
            antworten->text(antwort == s("<abbruch>") ? std::nullopt : std::optional<QString>(antwort));
        }
        auto d = dialog(a);
        // 12 characters with markup plus 80 x make 92. The question shows the first 70, so the
        // first 70 must be found in it and the first 71 must not.
        const QString titel_lang = s("<b>Cola</b> ") + QString(80, u'x');
        d->treffer = {hit(s("a.test"), titel_lang, 1.5, 77, false, s("https://www.a.test/p/cola"))};
        d->_tabelle_fuellen();
        d->_laeuft = true;  // adoption works during a search; nothing loads
        d->tabelle->selectRow(0);
        const qint64 vorher = zahl(s("SELECT COUNT(*) FROM artikel"));
        d->uebernehmen();
        QCOMPARE(antworten->gefragt().size(), 1);
        if (mit_artikel) {
            QCOMPARE(antworten->gefragt().first().titel, s("Als Quelle übernehmen"));
            QVERIFY(antworten->gefragt().first().text.contains(s("als Quelle zum Artikel 100 „Cola 1 l“ hinzufügen?")));
        } else {
            QCOMPARE(antworten->gefragt().first().titel, s("Als Artikel übernehmen"));
            QVERIFY(antworten->gefragt().first().text.contains(titel_lang.left(70)));
            QVERIFY(!antworten->gefragt().first().text.contains(titel_lang.left(71)));
            QVERIFY(antworten->gefragt().first().text.contains(s("bei Laden A")));
        }
        if (nummer.isEmpty()) {
            QCOMPARE(d->uebernommen, 0);
            QCOMPARE(zahl(s("SELECT COUNT(*) FROM artikel")), vorher);
            return;
        }
        QCOMPARE(d->uebernommen, 1);
        // The address is part of the condition because, with an article, the original row has
        // number 100 too. Number and address together match just the adopted row.
        QCOMPARE(zahl(s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = ? AND url = ?"),
                      {nummer, s("https://www.a.test/p/cola")}),
                 1);
        QCOMPARE(zahl(s("SELECT COUNT(*) FROM match_entscheidung")), 1);
        QVERIFY(d->statuszeile->text().contains(s("bei Laden A")));
        // A second adoption counts again.
        if (mit_artikel)
            antworten->knopf_nummer(0);
        else
            antworten->text(nummer);
        // The same hit is adopted again without a new selection, so the selection has to outlast
        // the first adoption. The counter counts adoptions, not different hits.
        d->uebernehmen();
        QCOMPARE(d->uebernommen, 2);
    }

    // A hit adopted onto the selected article: the window names the article; a hit the
    // matcher takes for another product asks with a warning and "Abbrechen" preset; only what
    // the user confirms is stored, and then as confirmed for that article.
    void uebernehmen_auf_artikel_data() {
        // For "antwort", 0 is the adopting button and 1 is "Abbrechen". With -1 no answer is
        // queued.
        QTest::addColumn<QString>("titel");
        QTest::addColumn<bool>("anderes");
        QTest::addColumn<int>("antwort");  // -1: the box closed without a button
        QTest::newRow("passend, übernommen") << s("Teetasse Nara weiss 0,3 l") << false << 0;
        QTest::newRow("passend, abgebrochen") << s("Teetasse Nara weiss 0,3 l") << false << 1;
        QTest::newRow("anderes Produkt, abgebrochen") << s("Bio Hafermilch 1 l") << true << 1;
        QTest::newRow("anderes Produkt, geschlossen") << s("Bio Hafermilch 1 l") << true << -1;
        QTest::newRow("anderes Produkt, trotzdem") << s("Bio Hafermilch 1 l") << true << 0;
    }
    void uebernehmen_auf_artikel() {
        QFETCH(QString, titel);
        QFETCH(bool, anderes);
        QFETCH(int, antwort);
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("1002");
        neu.bezeichnung = s("Teetasse Nara weiss");
        neu.url = s("https://www.eigen.test/p/1002");
        const db::Zeile a = *datenbank->artikel(datenbank->artikel_anlegen(neu));
        auto d = dialog(a);
        // Number and name appear before anything is adopted, here in the tooltip and below in a
        // label of the window.
        QVERIFY(d->btn_uebernehmen->toolTip().contains(s("1002 „Teetasse Nara weiss“")));
        bool im_rahmen = false;
        for (const QLabel* l : d->findChildren<QLabel*>())
            im_rahmen = im_rahmen || l->text() == s("Übernommene Treffer werden Quellen des Artikels 1002 „Teetasse Nara weiss“.");
        QVERIFY(im_rahmen);

        // Both titles come with the same fit of 90 and the same price, so the warning can't stem
        // from these values and must come from the title. The retailer isn't in the database,
        // which is why the question names it by its domain.
        d->treffer = {hit(s("laden-a.test"), titel, 1.29, 90, false, s("https://www.laden-a.test/p/1"))};
        d->_tabelle_fuellen();
        d->tabelle->selectRow(0);
        if (antwort >= 0) antworten->knopf_nummer(antwort);
        const qint64 vorher = zahl(s("SELECT COUNT(*) FROM artikel"));
        d->uebernehmen();
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& frage = antworten->gefragt().first();
        QCOMPARE(frage.titel, anderes ? s("Vermutlich ein anderes Produkt") : s("Als Quelle übernehmen"));
        QCOMPARE(frage.meldungsart, anderes ? rueckfrage::Art::warnung : rueckfrage::Art::frage);
        // With the warning, "Abbrechen" (index 1) is preset, so a quick Enter adopts nothing. An
        // ordinary question presets the adopting button.
        QCOMPARE(frage.vorgabe_knopf, anderes ? 1 : 0);
        // Only the end is compared, because the warning puts its own text before this sentence.
        QVERIFY(frage.text.endsWith(s("„") + titel + s("“ bei laden-a.test als Quelle zum Artikel 1002 „Teetasse Nara "
                                                         "weiss“ hinzufügen?")));
        const bool angelegt = antwort == 0;
        QCOMPARE(d->uebernommen, angelegt ? 1 : 0);
        // An adopted source is a further row in artikel with the same own number, so the count
        // grows by one and the original article remains.
        QCOMPARE(zahl(s("SELECT COUNT(*) FROM artikel")), vorher + (angelegt ? 1 : 0));
        QCOMPARE(zahl(s("SELECT COUNT(*) FROM match_entscheidung WHERE entscheidung = 'bestaetigt'")), angelegt ? 1 : 0);
        if (angelegt)
            QCOMPARE(zahl(s("SELECT COUNT(*) FROM artikel WHERE eigene_nummer = '1002' AND url = ?"),
                          {s("https://www.laden-a.test/p/1")}),
                     1);
    }

    // "fragen" is 0 after an abort, although a login need is waiting. After a complete run the
    // question comes even if hits were found.
    void fertig_data() {
        QTest::addColumn<bool>("abgebrochen");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<int>("fragen");
        QTest::newRow("abgebrochen mit treffern") << true << 3 << s("Abgebrochen. 3 Artikel gefunden.") << 0;
        QTest::newRow("abgebrochen leer") << true << 0 << s("Abgebrochen. 0 Artikel gefunden.") << 0;
        QTest::newRow("fertig") << false << 5 << s("Fertig – 5 Artikel gefunden.") << 1;
        QTest::newRow("nichts")
            << false << 0
            << s("Nichts gefunden. Anderen Begriff versuchen oder prüfen, ob die Händler den Artikel online führen.")
            << 1;
    }
    void fertig() {
        QFETCH(bool, abgebrochen);
        QFETCH(int, anzahl);
        QFETCH(QString, meldung);
        QFETCH(int, fragen);
        auto d = dialog();
        // The first two hits are accessories, yet the messages count them: five hits with two
        // accessories still read "5 Artikel".
        for (int i = 0; i < anzahl; ++i) d->treffer.push_back(hit(s("a.test"), QString::number(i), 1.0, 0, i < 2));
        d->_login_noetig = {{s("a.test"), s("markt")}};
        d->_laeuft = true;
        // The lines up to the progress bar build the state of a running search by hand: a waiting
        // retailer, a running timer, locked controls and a shown bar. _fertig() has to undo each
        // of them, or the window would stay locked.
        d->_google_queue = {s("b.test")};
        d->_settle->start(5000, d->_stempel.neu());
        d->btn_suchen->setEnabled(false);
        d->feld->setEnabled(false);
        for (const auto& [dom, k] : d->kreuze) k->setEnabled(false);
        d->balken->show();
        // Answers the login question with No. The aborted rows ask nothing and leave this answer
        // unused.
        antworten->knopf(QMessageBox::No);
        d->_fertig(abgebrochen);
        QVERIFY(!d->_laeuft && d->_google_queue.isEmpty() && !d->_settle->aktiv());
        QVERIFY(d->btn_suchen->isEnabled() && d->feld->isEnabled() && !d->btn_stopp->isEnabled());
        QVERIFY(d->balken->isHidden() && d->btn_captcha->isHidden());
        for (const auto& [dom, k] : d->kreuze) QVERIFY(k->isEnabled());
        QCOMPARE(d->statuszeile->text(), meldung);
        QCOMPARE(antworten->gefragt().size(), fragen);
        // Saying No doesn't discard the need, and the button for searching again stays hidden.
        QCOMPARE(d->_login_noetig.size(), size_t(1));
        QVERIFY(d->btn_nachladen->isHidden());
    }

    void login_frage_data() {
        QTest::addColumn<QStringList>("bedarf");  // domain=need, in order
        QTest::addColumn<QString>("genannt");
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("anweisung");
        // a.test comes first in the list, but its need is only a market. Logins go first, so the
        // question names B and C, leaves out A, and Yes leads to b.test, the first with a login
        // need.
        QTest::newRow("anmeldung vor markt") << QStringList{s("a.test=markt"), s("b.test=Anmeldung"), s("c.test=Anmeldung")}
                                             << s("Bei Laden B, Laden C ist eine Anmeldung nötig") << s("b.test")
                                             << s("einmal anmelden");
        QTest::newRow("nur markt") << QStringList{s("a.test=markt"), s("c.test=markt")}
                                   << s("Bei Laden A, Laden C fehlt der gewählte Markt") << s("a.test")
                                   << s("den Markt wählen");
    }
    void login_frage() {
        QFETCH(QStringList, bedarf);
        QFETCH(QString, genannt);
        QFETCH(QString, ziel);
        QFETCH(QString, anweisung);
        // Both answers run within one data row and share the list of questions asked. The count is
        // therefore compared with the one taken just before.
        for (const bool ja : {false, true}) {
            auto d = dialog();
            // Splits at the equals sign: "a.test=markt" becomes the domain a.test and the need
            // markt.
            for (const QString& b : bedarf) d->_login_noetig.emplace_back(b.section(u'=', 0, 0), b.section(u'=', 1));
            antworten->knopf(ja ? QMessageBox::Yes : QMessageBox::No);
            const qsizetype vorher = antworten->gefragt().size();
            // Without an argument the run counts as complete and not aborted, so the question
            // comes. There are no hits, which explains the text expected after No.
            d->_fertig();
            QCOMPARE(antworten->gefragt().size(), vorher + 1);
            const auto& frage = antworten->gefragt().last();
            QCOMPARE(frage.titel, s("Anmeldung nötig"));
            QVERIFY2(frage.text.startsWith(genannt), qPrintable(frage.text));
            QVERIFY(frage.text.contains(s("\n\n")));
            if (ja) {
                // Yes prepares the retailer as selecting a hit with a price hint does: it is
                // noted, the status line gives the instruction and the button appears.
                QCOMPARE(d->_einricht_shop, ziel);
                QVERIFY(d->statuszeile->text().contains(anweisung));
                QVERIFY(!d->btn_nachladen->isHidden());
            } else {
                QVERIFY(d->_einricht_shop.isEmpty());
                QVERIFY(d->btn_nachladen->isHidden());
                QVERIFY(d->statuszeile->text().startsWith(s("Nichts gefunden")));
            }
        }
    }

    // The login and market questions count the retailers they name, each by its shown name:
    // English says "requires" or "require", "needs" or "need".
    void login_frage_gezaehlt_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QString>("genannt");
        // The text goes on behind the names up to ", um", so a retailer too many or a wrong verb
        // form would be noticed.
        QTest::newRow("de eine") << s("de") << QStringList{s("b.test")} << s("Bei Laden B ist eine Anmeldung nötig, um");
        QTest::newRow("de zwei") << s("de") << QStringList{s("b.test"), s("c.test")}
                                 << s("Bei Laden B, Laden C ist eine Anmeldung nötig, um");
        QTest::newRow("en eine") << s("en") << QStringList{s("b.test")} << s("Laden B requires a login to show prices.");
        QTest::newRow("en zwei") << s("en") << QStringList{s("b.test"), s("c.test")}
                                 << s("Laden B, Laden C require a login to show prices.");
        QTest::newRow("en ein markt") << s("en") << QStringList{s("b.test=markt")}
                                      << s("Laden B needs a chosen store to show prices.");
        QTest::newRow("en zwei maerkte") << s("en") << QStringList{s("b.test=markt"), s("c.test=markt")}
                                         << s("Laden B, Laden C need a chosen store to show prices.");
    }
    void login_frage_gezaehlt() {
        QFETCH(QString, sprache);
        QFETCH(QStringList, domains);
        QFETCH(QString, genannt);
        auto d = dialog();
        // "domain=need"; without a need given, a login.
        for (const QString& domain : domains)
            d->_login_noetig.emplace_back(domain.section(u'=', 0, 0),
                                          domain.contains(u'=') ? domain.section(u'=', 1) : s("Anmeldung"));
        antworten->knopf(QMessageBox::No);
        sprache::programmordner_setzen(QString());
        // The local QString of the same name doesn't get in the way: before "::" the compiler
        // looks up only namespaces, types and templates.
        sprache::waehlen(sprache);
        d->_login_aufforderung();
        // Set back before the first check. A failing check leaves the function at once and would
        // otherwise pass the foreign language on to the following tests.
        sprache::waehlen(s("de"));
        QVERIFY(!antworten->gefragt().isEmpty());
        const QString text = antworten->gefragt().last().text;
        QVERIFY2(text.startsWith(genannt), qPrintable(text));
    }

    // "Schließen"/Escape stop a running search but store nothing; the close event stores.
    void beenden_stoppt_lauf() {
        // The order of the two rounds matters, as they share the database. Rejecting comes first
        // and must find the mark still at 1. The closing round stores 0, which would spoil the
        // other check if it ran before.
        for (const bool schliessen : {false, true}) {
            auto d = dialog();
            d->show();
            d->_laeuft = true;
            d->_queue = {s("b.test")};
            d->_settle->start(5000, d->_stempel.neu());
            d->_frist->start(5000, d->_stempel.stand());
            // Unticks one retailer in the window. Whether this reaches the database is what tells
            // the two ways of closing apart.
            for (const auto& [dom, k] : d->kreuze)
                if (dom == s("a.test")) k->setChecked(false);
            if (schliessen)
                d->close();
            else
                d->reject();
            QVERIFY(!d->isVisible());
            QVERIFY(!d->_laeuft && d->_abbruch && !d->_settle->aktiv() && !d->_frist->aktiv());
            QCOMPARE(flag(s("a.test")), schliessen ? 0 : 1);
        }
    }

    // Switching the country: a refusal sets the list back and stores nothing; a set-up
    // country opens no onboarding; one not set up does; the window may go meanwhile.
    void land_wechseln() {
        auto d = dialog();
        QStringList geoeffnet;
        // Takes the place of the real onboarding and merely notes the country, so no modal window
        // blocks the test.
        d->_onboarding_oeffnen = [&](const QString& land) { geoeffnet << land; };
        QCOMPARE(d->_land_zuletzt, s("DE"));
        antworten->knopf(QMessageBox::No);
        // Changing the index triggers the question at once, so the answer must already be queued.
        // The window then sets the list back itself, and the single question counted below shows
        // that this didn't ask a second time.
        d->land_wahl->setCurrentIndex(d->land_wahl->findData(s("CH")));
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().titel, s("Land wechseln?"));
        QVERIFY(antworten->gefragt().first().text.startsWith(s("Zu Schweiz wechseln?\n\nDie Händler und Daten von Deutschland")));
        QVERIFY(antworten->gefragt().first().text.contains(s("wechseln Sie zurück")));
        QCOMPARE(d->land_wahl->currentData().toString(), s("DE"));
        // "-" is the fallback given for a missing entry. Getting it back proves that nothing was
        // stored, which a comparison with DE would not.
        QCOMPARE(datenbank->einstellung(s("markt_land"), s("-")), s("-"));

        antworten->knopf(QMessageBox::Yes);
        d->land_wahl->setCurrentIndex(d->land_wahl->findData(s("CH")));
        QCOMPARE(datenbank->einstellung(s("markt_land"), s("-")), s("CH"));
        QCOMPARE(d->_land_zuletzt, s("CH"));
        QVERIFY(geoeffnet.isEmpty());

        antworten->knopf(QMessageBox::Yes);
        d->land_wahl->setCurrentIndex(d->land_wahl->findData(s("AT")));
        QCOMPARE(geoeffnet, QStringList{s("AT")});
        QCOMPARE(antworten->gefragt().size(), 3);

        // "Hinzufügen …" opens the onboarding for the country shown, also a set-up one.
        d->_haendler_hinzufuegen();
        QCOMPARE(geoeffnet, (QStringList{s("AT"), s("AT")}));
        d->_laeuft = true;
        d->_haendler_hinzufuegen();
        // The count stays at two because the call during a search opened nothing.
        QCOMPARE(geoeffnet.size(), 2);
        d->_laeuft = false;

        // The onboarding takes the window with it: nothing touches it afterwards.
        MarktSucheDialog* roh = d.release();
        roh->_onboarding_oeffnen = [roh](const QString&) { delete roh; };
        roh->_haendler_hinzufuegen();
    }

    // The real onboarding, closed by the user, leaves the country switched.
    void land_wechseln_onboarding_geschlossen() {
        auto d = dialog();
        antworten->knopf(QMessageBox::Yes);
        bool gesehen = false;
        // Must be set before the index changes, because that call doesn't return until the modal
        // onboarding is closed. The timer fires in the onboarding's own event loop and closes it
        // from there.
        QTimer::singleShot(300, [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                gesehen = modal != d.get();
                modal->reject();
            }
        });
        d->land_wahl->setCurrentIndex(d->land_wahl->findData(s("AT")));
        // Stays false if no modal window other than the market window was found, so the test can't
        // pass without an onboarding having appeared.
        QVERIFY(gesehen);
        QCOMPARE(datenbank->einstellung(s("markt_land"), s("-")), s("AT"));
        QCOMPARE(d->_land_zuletzt, s("AT"));
    }

    // One tour at a time, six steps, a fresh start after the end.
    void tour() {
        auto d = dialog();
        d->show();
        d->_tour_starten();
        QVERIFY(d->_tour);
        rundgang::Rundgang* erste = d->_tour;
        d->_tour_starten();
        QCOMPARE(d->_tour.data(), erste);
        QCOMPARE(d->findChildren<rundgang::Rundgang*>().size(), 1);
        QCOMPARE(erste->anzahl(), 6);
        const auto schritte = d->_tour_schritte();
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(schritte[0].ziel(), static_cast<QWidget*>(d->feld));
        QCOMPARE(schritte[5].ziel(), static_cast<QWidget*>(d->btn_uebernehmen));
        for (const auto& schritt : schritte) QVERIFY(!schritt.text.contains(s(" du ")) && !schritt.text.contains(s("deine")));
        // Two steps forward leave the first tour at index 2. The new tour at index 0 therefore
        // shows a fresh start and not a continuation.
        erste->weiter();
        erste->weiter();
        erste->beenden();
        QVERIFY(!d->_tour);
        d->_tour_starten();
        QVERIFY(d->_tour && d->_tour.data() != erste);
        QCOMPARE(d->_tour->schritt(), 0);
    }

    // A window closed while one of its questions was open is not touched afterwards, and
    // nothing is adopted or stored on its behalf.
    void fenster_weg_waehrend_frage() {
        Wegschliesser dienst;
        // The service is kept as a plain pointer to a local object. It must be replaced before
        // this function ends, which the last line does.
        rueckfrage::dienst_setzen(&dienst);
        const qint64 vorher = zahl(s("SELECT COUNT(*) FROM artikel"));
        {
            // Released from its owner because the service deletes the window during the question.
            auto* d = dialog().release();
            d->treffer = {hit(s("a.test"), s("x"), 1.0, 0, false, s("https://www.a.test/p/x"))};
            d->_tabelle_fuellen();
            d->_laeuft = true;
            d->tabelle->selectRow(0);
            dienst.opfer = d;
            // The window has no article, so this takes the way of the free search. The input box
            // deletes the window and then returns a usable number, and the article count below
            // must not change.
            d->uebernehmen();
        }
        QCOMPARE(zahl(s("SELECT COUNT(*) FROM artikel")), vorher);
        {
            auto* d = dialog().release();
            d->_login_noetig = {{s("a.test"), s("Anmeldung")}};
            dienst.opfer = d;
            d->_fertig();
        }
        {
            auto* d = dialog().release();
            // QFAIL leaves just the lambda, not the test function, but the failure is still
            // recorded for the test.
            d->_onboarding_oeffnen = [](const QString&) { QFAIL("no onboarding for a closed window"); };
            {
                // Blocks the signal so that changing the list doesn't ask yet, and the handler is
                // called by hand afterwards. The inner block ends before that call, because the
                // blocker reaches for the list again when destroyed, and by then the list would be
                // gone with the window.
                const QSignalBlocker sperre(d->land_wahl);
                d->land_wahl->setCurrentIndex(d->land_wahl->findData(s("AT")));
            }
            dienst.opfer = d;
            d->_land_gewechselt();
        }
        // One question per case. Without this count the test would also pass if a question had
        // never been asked and its window had stayed.
        QCOMPARE(dienst.gefragt, 3);
        QCOMPARE(datenbank->einstellung(s("markt_land"), s("-")), s("-"));
        rueckfrage::dienst_setzen(antworten.get());
    }

    // The real input box shows its label literally: a page title cannot bring markup.
    void eingabe_als_klartext() {
        rueckfrage::dienst_setzen(nullptr);
        QWidget eltern;
        QStringList formate;
        // Set before the box opens, as text_eingabe() blocks until it is closed. If no input box
        // is found, the list stays empty and the comparison at the end fails.
        QTimer::singleShot(300, [&] {
            auto* kasten = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!kasten) return;
            // The filter on "Titel" picks the label with the caption. The format itself is checked
            // because a QLabel left on automatic detection would take a text like this one for
            // rich text.
            for (QLabel* marke : kasten->findChildren<QLabel*>())
                if (marke->text().contains(s("Titel")))
                    formate << (marke->textFormat() == Qt::PlainText ? s("klar") : s("anders"));
            kasten->reject();
        });
        rueckfrage::Eingabe e;
        e.titel = s("Als Artikel übernehmen");
        e.beschriftung = s("<b>Titel</b> <img src=x>");
        // Rejecting the box yields no value, which is how callers recognise a cancel.
        QVERIFY(!rueckfrage::dienst().text_eingabe(&eltern, e));
        QCOMPARE(formate, QStringList{s("klar")});
        // Puts the prepared answers back in place of the real boxes, which would otherwise wait
        // for a user.
        rueckfrage::dienst_setzen(antworten.get());
    }
};

}  // namespace marktsuche

KELVARO_WEBTEST_MAIN(marktsuche::TestWebMarktsucheTrefferTabelle)
#include "test_web_marktsuche_treffer_tabelle.moc"
