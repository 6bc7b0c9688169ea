// The article dialog's step 2 frame, status panel, browser-pane state, web search hand-over,
// guided tour and market-profile commands, as far as they need no loaded page; also the tour
// overlay and the web search window on their own.
#include "picker/artikeldialog.h"

#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "marktpruefung/berichtsfenster.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"
#include "websuche/websuche.h"
#include "websuche_fenster/websuche_fenster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using basis::Json;

// Tests ArtikelDialog by calling its methods and setting its members directly, then reading
// labels, buttons and the requested address instead of a loaded page. Delayed work hangs on
// basis::TestUhr, which a test creates before the dialog and moves by hand. Other windows are
// replaced: lauf_setzen() puts a lambda in place of the search window's modal run, and
// testbib::Antworten answers and records boxes. init() and cleanup() give a test its own folder
// and database, while browser profiles live until the end of the class. The declaration here lets
// Json values stand in test data columns.
Q_DECLARE_METATYPE(basis::Json)

namespace picker {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Builds a field record as the dialog keeps it. An empty selektor means the field has no place
// yet; an empty wert means that nothing has been read so far, which does not count as a failed
// reading. The list of fall-back selectors stays empty.
Json feld(const char* name, const char* selektor, bool preis = false, const char* wert = "") {
    Json f = Json::object();
    f["name"] = name;
    f["selektor"] = selektor;
    f["selektor_alt"] = Json::array();
    f["ist_preis"] = preis;
    f["wert"] = wert;
    return f;
}

}  // namespace

class TestArtikeldialogBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so it is closed before the folder goes. The dialogs hold a plain
    // pointer to it; they are locals of the tests and are gone before cleanup() runs.
    std::unique_ptr<db::Datenbank> datenbank;

    // Creates a source with the given address and returns its id for dialog(). Settings beyond
    // these three values, such as the waiting time, are written by the tests with SQL.
    qint64 anlegen(const QString& url = s("https://www.dialog-browser.test/produkt.html")) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("B100");
        neu.bezeichnung = s("Teekanne");
        neu.url = url;
        return datenbank->artikel_anlegen(neu);
    }
    // An id brings the database with it even when mit_db is false, since the row has to be read
    // from there. Without either, the dialog runs with no database at all, a case of its own for
    // the tour button and the market reports. The light palette is fixed, so colours do not depend
    // on the desktop.
    std::unique_ptr<ArtikelDialog> dialog(std::optional<qint64> id = std::nullopt, bool mit_db = false,
                                          bool tutorial = false) {
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        if (mit_db || id) v.datenbank = datenbank.get();
        if (id) v.artikel = datenbank->artikel(*id);
        v.tutorial = tutorial;
        return std::make_unique<ArtikelDialog>(v);
    }
    // Takes the first '#' and the six characters after it: "color: #1a2b3c; font-weight: 600;"
    // gives "#1a2b3c". A style without a colour gives the empty string.
    static QString farbe_im_stil(const QString& stil) {
        const qsizetype a = stil.indexOf(u'#');
        return a < 0 ? QString() : stil.mid(a, 7);
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    void cleanup() {
        // Removes a replaced search run first. Its lambda refers to locals of the test that has
        // just ended, so it must not stay installed for the next one.
        websuche_fenster::lauf_setzen({});
        datenbank.reset();
        ordner.reset();
    }
    // Runs once after the last test, not after each: dialogs share the profile objects, and a
    // QWebEngineProfile has to outlive the pages that use it.
    void cleanupTestCase() { browser::profile_abbauen(); }

    // The step-2 box, the table, the six buttons with the wait box and the status panel.
    void aufbau() {
        auto d = dialog();
        QCOMPARE(d->kasten2->title(), s("Schritt 2  –  Felder auf der Seite markieren"));
        QCOMPARE(d->tabelle->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(d->tabelle->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(d->tabelle->verticalHeader()->isHidden());
        QCOMPARE(d->tabelle->verticalHeader()->defaultSectionSize(), 26);
        QCOMPARE(d->tabelle->horizontalHeader()->minimumSectionSize(), 80);
        QCOMPARE(d->btn_markieren->text(), s("Stelle auf der Seite festlegen"));
        QCOMPARE(d->btn_markieren->property("rolle").toString(), s("haupt"));
        QCOMPARE(d->btn_hinzu->text(), s("Felder hinzufügen …"));
        QCOMPARE(d->btn_auto->text(), s("Felder erkennen und testen"));
        // Three line breaks, so the tooltip has four lines.
        QCOMPARE(d->btn_auto->toolTip().count(u'\n'), 3);
        QCOMPARE(d->btn_vorlage->text(), s("Als Händler-Vorlage speichern"));
        QCOMPARE(d->statusfeld->property("rolle").toString(), s("statusfeld"));
        QCOMPARE(d->status_detail->property("rolle").toString(), s("hinweis"));
        QCOMPARE(d->btn_ok->text(), s("Speichern"));
        QVERIFY(d->btn_ok->isDefault());
        QCOMPARE(d->btn_abbruch->text(), s("Abbrechen"));
        // Left pane with both boxes, browser pane right; only the left one collapses.
        QCOMPARE(d->teiler->widget(0), d->_oben_rolle);
        QCOMPARE(d->teiler->widget(1), d->ansicht);
        // The two answers differ on purpose: the form may be folded away completely, while the
        // page keeps some room however far the handle is dragged.
        QVERIFY(d->teiler->isCollapsible(0));
        QVERIFY(!d->teiler->isCollapsible(1));
        // The form column never scrolls sideways: it asks for the width its content needs.
        QCOMPARE(d->_oben_rolle->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The area has to ask for more than its content needs, because its own frame and vertical
        // scroll bar take width as well. With equal widths the form would be cut at the side, as
        // sideways scrolling is switched off.
        QVERIFY(d->_oben_rolle->minimumSizeHint().width() > d->_oben_rolle->widget()->minimumSizeHint().width());
        QVERIFY(d->_oben_rolle->widget()->isAncestorOf(d->kasten2));
        if (d->kasten1) QVERIFY(d->_oben_rolle->widget()->isAncestorOf(d->kasten1));
        // The timer is set up as a repeating one but must not run yet: nothing needs polling
        // before a page is there.
        QCOMPARE(d->_takt->interval(), 150);
        QVERIFY(!d->_takt->isActive());
        QVERIFY(!d->_takt->isSingleShot());
        // The page lives in the chosen profile.
        QCOMPARE(d->ansicht->page()->profile(), browser::profil(s("Standard")));
    }

    // The splitter position is shared by all article dialogs through "picker_teiler".
    void teiler_gemerkt() {
        // The clock has to exist before the dialog, so that the delayed saving is registered with
        // it and not with real time.
        basis::TestUhr uhr;
        auto erster = dialog(std::nullopt, true);
        erster->resize(1280, 900);
        erster->show();
        QVERIFY(QTest::qWaitForWindowExposed(erster.get()));
        const QList<int> anfang = erster->teiler->sizes();
        QVERIFY2(anfang.value(0) > 0 && anfang.value(1) > 0, qPrintable(QString::number(anfang.value(0))));
        // The page takes the larger share only where the screen lets the dialog be wide.
        if (erster->width() >= 1200) QVERIFY(anfang.value(1) > anfang.value(0));
        erster->teiler->setSizes({400, 860});
        // setSizes() does not emit splitterMoved, so the test sends the signal a dragged handle
        // would send.
        emit erster->teiler->splitterMoved(400, 1);
        // Pins the delay of 400 ms from both sides: after 399 nothing is stored, one more
        // millisecond writes the setting. While the handle is still moving, the database is thus
        // left alone.
        uhr.vorspulen(399);
        QVERIFY(datenbank->einstellung(s("picker_teiler"), QString()).isEmpty());
        uhr.vorspulen(1);
        const QString gespeichert = datenbank->einstellung(s("picker_teiler"), QString());
        QVERIFY(!gespeichert.isEmpty());
        // The state is stored as hexadecimal text, since a setting holds a string and saveState()
        // gives raw bytes.
        QCOMPARE(gespeichert, QString::fromLatin1(erster->teiler->saveState().toHex()));
        auto zweiter = dialog(std::nullopt, true);
        // The second dialog gets the same size as the first; pane widths are only comparable at an
        // equal total width.
        zweiter->resize(1280, 900);
        zweiter->show();
        QVERIFY(QTest::qWaitForWindowExposed(zweiter.get()));
        QCOMPARE(zweiter->teiler->sizes(), erster->teiler->sizes());
    }

    // Escape closes the dialog like "Abbrechen", also while the page has the focus.
    void escape_schliesst_data() {
        QTest::addColumn<bool>("seite");
        QTest::newRow("im Formular") << false;
        QTest::newRow("auf der Seite") << true;
    }
    void escape_schliesst() {
        QFETCH(bool, seite);
        auto d = dialog();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->activateWindow();
        QWidget* ziel = seite ? static_cast<QWidget*>(d->ansicht) : static_cast<QWidget*>(d->feld_url);
        ziel->setFocus();
        // A web view passes the focus on to an inner widget that receives the keys. Sending Escape
        // to the view itself would skip the route a real key press takes, so the proxy is used
        // where there is one.
        QWidget* fokus = seite && d->ansicht->focusProxy() ? d->ansicht->focusProxy() : ziel;
        QSignalSpy abgebrochen(d.get(), &QDialog::rejected);
        QTest::keyClick(fokus, Qt::Key_Escape);
        // Exactly one rejection is expected; a key handled by both the page filter and the dialog
        // would count twice.
        QTRY_COMPARE(abgebrochen.size(), 1);
        QVERIFY(!d->isVisible());
    }

    // A narrow left pane puts the step-2 buttons on further lines instead of cutting them.
    void knopfzeile_umbricht() {
        auto d = dialog();
        // The row has no name of its own and is reached through one of its buttons.
        // hasHeightForWidth() is what makes the surrounding layout ask again for a height when the
        // width changes; without it the wrapped lines would get no room.
        QWidget* zeile = d->btn_markieren->parentWidget();
        QVERIFY(zeile->hasHeightForWidth());
        QVERIFY(zeile->isAncestorOf(d->feld_warte));
        // At 300 pixels the buttons need more lines than at 2000, so the row has to grow in
        // height.
        QVERIFY(zeile->heightForWidth(300) > zeile->heightForWidth(2000));
    }

    // Opening: buttons off, neutral first message, detail names the fields without position.
    void eroeffnung() {
        auto d = dialog();
        QVERIFY(!d->btn_markieren->isEnabled());
        QVERIFY(!d->btn_auto->isEnabled());
        QVERIFY(!d->_browser_an);
        QCOMPARE(d->status_titel->text(), s("Adresse eintragen und auf „Seite laden“ drücken."));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("akzent")));
        QCOMPARE(d->feld_warte->value(), 0);
        QCOMPARE(d->feld_warte->singleStep(), 500);
        QCOMPARE(d->feld_warte->minimum(), 0);
        QCOMPARE(d->feld_warte->maximum(), 60000);
        QCOMPARE(d->feld_warte->suffix(), s(" ms"));
        // A new dialog already has its default fields, all without a place, so the detail line
        // names them from the start.
        QVERIFY(d->status_detail->text().startsWith(s("Noch nicht festgelegt: ")));
        // An untouched page may report an empty address or about:blank; both mean that nothing was
        // loaded.
        QVERIFY(d->ansicht->url().isEmpty() || d->ansicht->url().toString() == s("about:blank"));
    }

    // A stored address is loaded once, 200 ms after construction, not at once.
    void gespeicherte_adresse_laedt_spaeter() {
        basis::TestUhr uhr;
        const qint64 id = anlegen();
        // Sets the waiting time past the helper, which does not offer it, and commits before the
        // dialog reads the row.
        datenbank->con.ausfuehren(u"UPDATE artikel SET warte_ms = 1500 WHERE id = ?", {id});
        datenbank->con.commit();
        auto d = dialog(id);
        QCOMPARE(d->feld_warte->value(), 1500);
        QVERIFY(uhr.registrierte().contains(200));
        // At 199 ms the opening message still stands, at 200 ms loading begins. The delay lets the
        // dialog finish its construction and appear before the engine gets work.
        uhr.vorspulen(199);
        QCOMPARE(d->status_titel->text(), s("Adresse eintragen und auf „Seite laden“ drücken."));
        uhr.vorspulen(1);
        QCOMPARE(d->status_titel->text(), s("Seite wird geladen …"));
        QCOMPARE(d->_produkt_ziel_url, s("https://www.dialog-browser.test/produkt.html"));
        QCOMPARE(d->ansicht->page()->requestedUrl(), QUrl(s("https://www.dialog-browser.test/produkt.html")));
        // A new article loads nothing.
        auto neu = dialog();
        uhr.vorspulen(1000);
        QVERIFY(neu->_produkt_ziel_url.isEmpty());
    }

    void melden_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("neutral") << s("neutral") << s("akzent");
        QTest::newRow("gut") << s("gut") << s("gut");
        QTest::newRow("warnung") << s("warnung") << s("warnung");
        QTest::newRow("fehler") << s("fehler") << s("fehler");
        // An unknown kind falls back to the accent colour, the same as "neutral", instead of
        // leaving the panel without one.
        QTest::newRow("unbekannt") << s("bunt") << s("akzent");
    }
    void melden() {
        QFETCH(QString, art);
        QFETCH(QString, rolle);
        auto d = dialog();
        const QString farbe = d->farben.at(rolle);
        // The title contains markup to show that it is displayed as typed: messages can include
        // text from a shop page, which must not be rendered as formatting.
        d->_melden(s("<b>Titel</b>"), art);
        QCOMPARE(d->status_titel->text(), s("<b>Titel</b>"));
        QCOMPARE(d->status_titel->textFormat(), Qt::PlainText);
        QCOMPARE(d->status_titel->styleSheet(), s("color: ") + farbe + s("; font-weight: 600;"));
        // The selector limits the border to the frame itself. A bare style rule would be inherited
        // by the labels inside, and each of them would get a stripe.
        QCOMPARE(d->statusfeld->styleSheet(), s("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe + s("; }"));
        // Without a kind: neutral.
        d->_melden(s("x"));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("akzent")));
    }

    void melden_detail_data() {
        QTest::addColumn<Json>("felder");
        QTest::addColumn<QString>("detail");
        QTest::newRow("zwei offen") << Json::array({feld("Preis", "", true), feld("Produktbild", "")})
                                    << s("Noch nicht festgelegt: Preis, Produktbild");
        // Both fields have a place and an empty wert. That is not reported as unread, because no
        // reading has taken place yet.
        QTest::newRow("alle gesetzt") << Json::array({feld("Preis", ".preis", true), feld("Produktbild", "@image")})
                                      << s("Alle Felder sind markiert.");
        QTest::newRow("eins offen") << Json::array({feld("Preis", "@price", true), feld("Marke", "")})
                                    << s("Noch nicht festgelegt: Marke");
        // A field placed but not read on the page is not "markiert"; neither is a price
        // place whose text holds no number.
        QTest::newRow("nicht gelesen") << Json::array({feld("Preis", ".preis", true, "1,19 EUR"),
                                                       feld("EAN", ".ean", false, "nicht gefunden"),
                                                       feld("Produktbild", "@image")})
                                       << s("Zuletzt nicht gelesen: EAN");
        // "ab Lager" is text but holds no number, so a price field with it counts as unread. For
        // "Marke" the marker "leer" decides. Both names then appear in the order of the fields.
        QTest::newRow("preis ohne zahl") << Json::array({feld("Preis", ".preis", true, "ab Lager"),
                                                         feld("Marke", ".m", false, "leer")})
                                         << s("Zuletzt nicht gelesen: Preis, Marke");
        // Two lines at most, open fields first. A field appears in one of them: "Marke" has no
        // place and is therefore not listed as unread as well.
        QTest::newRow("offen und nicht gelesen") << Json::array({feld("Preis", ".preis", true, "nicht gefunden"),
                                                                 feld("Marke", "")})
                                                 << s("Noch nicht festgelegt: Marke\nZuletzt nicht gelesen: Preis");
        // What the page gave stays a reading, also an empty image address.
        QTest::newRow("gelesen") << Json::array({feld("Preis", "@price", true, "1.19"), feld("Marke", ".m", false, "Acme"),
                                                 feld("Produktbild", "@image", false, "")})
                                 << s("Alle Felder sind markiert.");
    }
    void melden_detail() {
        QFETCH(Json, felder);
        QFETCH(QString, detail);
        auto d = dialog();
        // The records are put in directly. _melden() works the detail line out again from them at
        // each call, so no other update is needed.
        d->felder = felder;
        d->_melden(s("t"));
        QCOMPARE(d->status_detail->text(), detail);
    }

    // The load prompt asks to pick a field only while one is open or was not read; the
    // large view's summary names the same fields as the detail line.
    void geladen_nach_feldstand_data() {
        QTest::addColumn<Json>("felder");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("kurz");
        // Shared by the first two rows, because an open field and an unread one both call for
        // marking a place. With neither, the prompt suggests a test run instead.
        const QString waehlen = s("Seite geladen. Feld auswählen und „Stelle auf der Seite festlegen“ drücken.");
        QTest::newRow("offen") << Json::array({feld("Preis", ".p", true, "1,19 EUR"), feld("Marke", "")}) << waehlen
                               << s("noch offen: Marke");
        QTest::newRow("nicht gelesen") << Json::array({feld("Preis", ".p", true, "1,19 EUR"),
                                                       feld("EAN", ".ean", false, "nicht gefunden")})
                                       << waehlen << s("nicht gelesen: EAN");
        QTest::newRow("alle gesetzt") << Json::array({feld("Preis", ".p", true, "1,19 EUR"), feld("EAN", ".ean")})
                                      << s("Seite geladen. Alle Felder haben eine Stelle – „Felder erkennen und testen“ "
                                           "prüft, ob sie auf dieser Seite gelesen werden.")
                                      << s("alle Felder markiert");
    }
    void geladen_nach_feldstand() {
        QFETCH(Json, felder);
        QFETCH(QString, titel);
        QFETCH(QString, kurz);
        auto d = dialog();
        d->felder = felder;
        d->_geladen(true);
        QCOMPARE(d->status_titel->text(), titel);
        d->_browsermodus(true);
        // Checks the end only; the summary begins with number, name and shop, which browsermodus()
        // covers.
        QVERIFY2(d->kurzinfo->text().endsWith(kurz), qPrintable(d->kurzinfo->text()));
        d->_browsermodus(false);
    }

    // The values column writes every number in the interface language: amounts the reading
    // stored in German form, numbers from product data; codes, page texts and markers as
    // they are (markers translated).
    void werte_in_der_sprache_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<Json>("f");
        QTest::addColumn<QString>("gezeigt");
        const QStringList sprachen{s("de"), s("en")};
        struct Fall {
            const char* name;
            Json feld;
            const char* de;
            const char* en;
        };
        // Ten fields, each shown in two languages, give twenty rows. The source of a value decides
        // how it is read: "1.234,50 EUR" from the page is in German form, while "1.19" from
        // product data has a decimal point. A price from data gets two decimals, so "1234" becomes
        // "1.234,00", but a weight of "2.5" stays at one. The item number is all digits and must
        // still not be grouped, and page text such as "1,5 m" remains untouched.
        const Fall faelle[] = {
            {"seitenpreis", feld("Preis", ".p", true, "1.234,50 EUR"), "1.234,50 EUR", "1,234.50 EUR"},
            {"seitenpreis klein", feld("Preis", ".p", true, "1,19 EUR"), "1,19 EUR", "1.19 EUR"},
            {"datenpreis", feld("Preis", "@price", true, "1.19"), "1,19", "1.19"},
            {"datenpreis ganz", feld("Preis", "@price", true, "1234"), "1.234,00", "1,234.00"},
            {"datenzahl", feld("Inhalt", "@weight", false, "2.5"), "2,5", "2.5"},
            {"staffel aus daten", feld("Staffelpreis", "@tiers", true, "1.19 | 1.09"), "1,19 | 1,09", "1.19 | 1.09"},
            {"ean bleibt", feld("EAN", "@gtin", false, "4006381333931"), "4006381333931", "4006381333931"},
            {"seitentext bleibt", feld("Bezeichnung beim Händler", "h1", false, "Schlauch 1,5 m"), "Schlauch 1,5 m",
             "Schlauch 1,5 m"},
            {"preistext ohne zahl", feld("Preis", ".p", true, "ab Lager"), "ab Lager", "ab Lager"},
            {"marker", feld("Preis", ".p", true, "nicht gefunden"), "nicht gefunden", "not found"},
        };
        for (const Fall& fall : faelle)
            for (const QString& sprache : sprachen)
                QTest::newRow(qPrintable(QString::fromUtf8(fall.name) + u' ' + sprache))
                    << sprache << fall.feld << s(sprache == s("de") ? fall.de : fall.en);
    }
    void werte_in_der_sprache() {
        QFETCH(QString, sprache);
        QFETCH(Json, f);
        QFETCH(QString, gezeigt);
        sprache::programmordner_setzen(QString());
        // waehlen() returns the language now in force. Checking it catches a missing translation
        // here, before it would look like a wrong number format.
        QCOMPARE(sprache::waehlen(sprache), sprache);
        auto d = dialog();
        d->felder = Json::array({f});
        d->tabelle_fuellen();
        // Column 3 is the one with the values.
        const QString text = d->tabelle->item(0, 3)->text();
        const Json gespeichert = d->felder[0]["wert"];
        // Text and record are copied first, then the dialog goes and German returns, and only then
        // come the comparisons. A failing QCOMPARE leaves the method, and cleanup() of this class
        // does not reset the language, so the order keeps later tests from running in English.
        d.reset();
        sprache::waehlen(s("de"));
        QCOMPARE(text, gezeigt);
        // Only the display changes; the field keeps the value as read.
        QCOMPARE(gespeichert, f["wert"]);
    }

    void login_adresse_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("login");
        // Upper case counts too, and the query after the '?' is part of what is searched, as a
        // later row with "weiter=/login" shows.
        QTest::newRow("login gross") << s("https://shop.test/LOGIN?x=1") << true;
        QTest::newRow("auth host") << s("https://auth.shop.test/p") << true;
        // Contains "auth" as the start of a longer word and must not match, whereas a host label
        // or path part that is exactly "auth" does.
        QTest::newRow("authors") << s("https://shop.test/authors/p") << false;
        QTest::newRow("abfrage") << s("https://shop.test/p?weiter=/login") << true;
        QTest::newRow("keycloak") << s("https://id.shop.test/realms/x/protocol/openid-connect/auth") << true;
        QTest::newRow("anmelden") << s("https://shop.test/konto/anmelden") << true;
        QTest::newRow("produkt") << s("https://shop.test/produkt/4711") << false;
        QTest::newRow("leer") << s("") << false;
    }
    void login_adresse() {
        QFETCH(QString, adresse);
        QFETCH(bool, login);
        QCOMPARE(ArtikelDialog::_ist_login_adresse(adresse), login);
    }

    void tabellenhoehe_data() {
        QTest::addColumn<int>("anzahl");
        // The counts sit around the limits: 0 to 2 rows share one height, 3 to 5 lie in the
        // growing range, and 12 is far beyond the upper limit.
        for (int n : {0, 1, 2, 3, 5, 6, 12}) QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void tabellenhoehe() {
        QFETCH(int, anzahl);
        auto d = dialog();
        d->felder = Json::array();
        for (int i = 0; i < anzahl; ++i) d->felder.push_back(feld("F", ""));
        d->_tabellenhoehe_anpassen();
        const int kopf = d->tabelle->horizontalHeader()->height();
        // Header, 26 pixels a row for at least two rows, and 10 spare, kept between 96 and 210.
        // With a header of 30: no field gives 30 + 52 + 10 = 92, raised to 96; three give 118;
        // twelve give 352, cut to 210, after which the table scrolls.
        const int erwartet = std::max(96, std::min(kopf + 26 * std::max(2, anzahl) + 10, 210));
        // Minimum and maximum are equal, so the layout can neither stretch nor squeeze the table.
        QCOMPARE(d->tabelle->minimumHeight(), erwartet);
        QCOMPARE(d->tabelle->maximumHeight(), erwartet);
    }

    void seite_laden_adresse_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("geladen");
        QTest::newRow("ohne schema") << s("  www.dialog-browser.test/produkt.html ")
                                     << s("https://www.dialog-browser.test/produkt.html");
        QTest::newRow("https") << s("https://www.dialog-browser.test/a") << s("https://www.dialog-browser.test/a");
        // The scheme is recognised whatever its case and kept as typed, so no second one is put in
        // front.
        QTest::newRow("gross geschrieben") << s("HTTP://www.dialog-browser.test/a") << s("HTTP://www.dialog-browser.test/a");
        QTest::newRow("host mit port") << s("www.dialog-browser.test:8443/a") << s("https://www.dialog-browser.test:8443/a");
    }
    void seite_laden_adresse() {
        QFETCH(QString, eingabe);
        QFETCH(QString, geladen);
        auto d = dialog();
        d->feld_url->setText(eingabe);
        d->seite_laden();
        QCOMPARE(d->feld_url->text(), geladen);
        QCOMPARE(d->_produkt_ziel_url, geladen);
        QCOMPARE(d->status_titel->text(), s("Seite wird geladen …"));
        // What reaches the page is a web address or nothing at all.
        const QString scheme = d->ansicht->page()->requestedUrl().scheme();
        QVERIFY2(scheme.isEmpty() || scheme == s("http") || scheme == s("https"), qPrintable(scheme));
    }

    // Nothing but a web address reaches the pane: another scheme is refused as typed, never
    // read as a host of that name.
    void seite_laden_anderes_schema_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::newRow("javascript") << s("javascript:alert(1)");
        QTest::newRow("datei") << s("file:///etc/passwd");
        QTest::newRow("eigenes schema") << s("kelvarotest://x");
        QTest::newRow("daten") << s("data:text/html,<b>x</b>");
    }
    void seite_laden_anderes_schema() {
        QFETCH(QString, eingabe);
        auto d = dialog();
        // Remembered rather than assumed to be empty, since a fresh page may already have an
        // address. The check at the end then shows that the refused input did not reach the
        // engine.
        const QUrl vorher = d->ansicht->page()->requestedUrl();
        d->feld_url->setText(eingabe);
        d->seite_laden();
        QCOMPARE(d->feld_url->text(), eingabe);
        QVERIFY(d->_produkt_ziel_url.isEmpty());
        QCOMPARE(d->status_titel->text(), s("Diese Adresse kann nicht geladen werden: nur Adressen mit http:// oder https://."));
        QCOMPARE(d->ansicht->page()->requestedUrl(), vorher);
    }

    void seite_laden_ohne_adresse() {
        auto d = dialog();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->activateWindow();
        // Blanks alone count as no address.
        d->feld_url->setText(s("   "));
        // The generation must stay the same: the method returns before it ends a running
        // detection, because no load follows.
        const int lauf = d->_auto_lauf;
        d->seite_laden();
        QCOMPARE(d->status_titel->text(), s("Bitte zuerst die Adresse der Produktseite eintragen."));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("warnung")));
        // Focus changes arrive through the event loop and need an active window, hence the
        // activation above and the waiting check.
        QTRY_VERIFY(d->feld_url->hasFocus());
        QCOMPARE(d->_auto_lauf, lauf);
        QVERIFY(d->_produkt_ziel_url.isEmpty());
    }

    // A warning about the address row shows beside the button just pressed: the status
    // panel at the foot of step 2 stands out of view then. The bubble goes after a few
    // seconds, or as soon as an address is typed.
    void hinweis_neben_dem_knopf_data() {
        QTest::addColumn<bool>("laden");
        QTest::addColumn<QString>("text");
        QTest::newRow("Seite laden ohne Adresse") << true << s("Bitte zuerst die Adresse der Produktseite eintragen.");
        QTest::newRow("Adresse übernehmen ohne Seite") << false << s("Es wird noch keine Seite angezeigt.");
    }
    void hinweis_neben_dem_knopf() {
        QFETCH(bool, laden);
        QFETCH(QString, text);
        basis::TestUhr uhr;
        auto d = dialog(std::nullopt, true);
        // The height is kept low so that the status panel lies below the visible part of the form.
        d->resize(1280, 740);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QPushButton* knopf = laden ? d->btn_laden : d->btn_adresse_uebernehmen;
        const QRect status(d->statusfeld->mapTo(d->_oben_rolle->viewport(), QPoint(0, 0)), d->statusfeld->size());
        // Guards the premise: with the panel fully in view, the bubble would have no purpose and
        // the rest of the test would prove nothing.
        QVERIFY2(!d->_oben_rolle->viewport()->rect().contains(status), "the status panel is in view anyway");

        // Two rounds, because the bubble can go in two ways. The first lets its time run out, the
        // second types a letter. The second round also shows that the bubble comes back after
        // having been hidden.
        for (int mal = 0; mal < 2; ++mal) {
            QTest::mouseClick(knopf, Qt::LeftButton);
            QCOMPARE(d->status_titel->text(), text);
            QLabel* blase = d->_hinweisblase;
            QVERIFY(blase && blase->isVisible());
            QCOMPARE(blase->text(), text);
            QCOMPARE(blase->textFormat(), Qt::PlainText);
            // Tall enough for its text, not a strip.
            QVERIFY(blase->height() > blase->fontMetrics().height());
            // Right below the button, whole inside the dialog.
            const QRect k(knopf->mapTo(d.get(), QPoint(0, 0)), knopf->size());
            // At most 10 pixels below the button, and overlapping it sideways. It may be shifted
            // to stay inside the dialog, so no exact left edge is expected.
            QVERIFY(blase->geometry().top() > k.bottom() && blase->geometry().top() <= k.bottom() + 10);
            QVERIFY(blase->geometry().left() <= k.right() && blase->geometry().right() >= k.left());
            QVERIFY(d->rect().contains(blase->geometry()));
            if (mal == 0) {
                // Still there after 5900 ms, gone after 6100. The limit lies between the two, so
                // the test does not hang on the exact millisecond.
                uhr.vorspulen(5900);
                QVERIFY(blase->isVisible());
                uhr.vorspulen(200);
                QVERIFY(!blase->isVisible());
            } else {
                // No test time passes here, so it is the typing and not the timer that hides the
                // bubble.
                QTest::keyClicks(d->feld_url, s("w"));
                QVERIFY(!blase->isVisible());
            }
        }
    }

    // Return in the address field loads the page like the load button, and only that.
    void eingabetaste_im_adressfeld() {
        testbib::Antworten antworten;
        auto d = dialog();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->activateWindow();
        d->feld_url->setFocus();
        QTRY_VERIFY(d->feld_url->hasFocus());
        d->feld_url->setText(s("www.dialog-browser.test/produkt.html"));
        // "Speichern" is the default button, and QDialog would press it on Return. No box, a
        // visible dialog and a result of 0 show that the key stopped at the address field.
        QTest::keyClick(d->feld_url, Qt::Key_Return);
        QCOMPARE(d->status_titel->text(), s("Seite wird geladen …"));
        QCOMPARE(d->_produkt_ziel_url, s("https://www.dialog-browser.test/produkt.html"));
        QVERIFY(antworten.gefragt().isEmpty());
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
    }

    // Loading and a navigation start end a running detection; only loading always raises the
    // generation.
    void erkennung_abbrechen() {
        auto d = dialog();
        // Puts the dialog by hand into the middle of a detection, with generation 4, so no page is
        // needed.
        d->_auto_aktiv = true;
        d->btn_auto->setText(s("Felder werden erkannt …"));
        d->_auto_lauf = 4;
        d->_seite_bereit(true);
        QVERIFY(d->btn_markieren->isEnabled());
        // The page is ready, so marking is possible, but the detection button stays off as long as
        // a detection is running.
        QVERIFY(!d->btn_auto->isEnabled());
        d->_navigation_gestartet();
        // The count goes from 4 to 5 because a detection was running, and stays at 5 at the next
        // navigation start. The two loads below raise it to 6 and 7, the second without a
        // detection. An answer belonging to an older number can thus be told from a current one.
        QCOMPARE(d->_auto_lauf, 5);
        QVERIFY(!d->_auto_aktiv);
        QCOMPARE(d->btn_auto->text(), s("Felder erkennen und testen"));
        QVERIFY(!d->btn_markieren->isEnabled() && !d->btn_auto->isEnabled());
        // Without a running detection a navigation start keeps the generation.
        d->_navigation_gestartet();
        QCOMPARE(d->_auto_lauf, 5);
        d->_auto_aktiv = true;
        d->feld_url->setText(s("https://www.dialog-browser.test/produkt.html"));
        d->seite_laden();
        QCOMPARE(d->_auto_lauf, 6);
        QVERIFY(!d->_auto_aktiv);
        d->seite_laden();
        QCOMPARE(d->_auto_lauf, 7);
        d->_login_rueckkehr_ausstehend = true;
        d->seite_laden();
        // A load by the user leaves a pending return from a login in place;
        // _zur_produktseite_zurueck() is what clears that flag.
        QVERIFY(d->_login_rueckkehr_ausstehend);
    }

    void zur_produktseite_zurueck() {
        auto d = dialog();
        // With no target and an empty address field there is nowhere to return to, so just the
        // message changes.
        d->_zur_produktseite_zurueck();
        QCOMPARE(d->status_titel->text(), s("Keine Produktadresse gespeichert."));
        d->feld_url->setText(s(" www.dialog-browser.test/produkt.html "));
        d->_login_rueckkehr_ausstehend = true;
        d->_zur_produktseite_zurueck();
        QCOMPARE(d->_produkt_ziel_url, s("https://www.dialog-browser.test/produkt.html"));
        // The return moves from pending to running: one flag is cleared and the other set, so the
        // finished load can be recognised as the end of a login.
        QVERIFY(!d->_login_rueckkehr_ausstehend);
        QVERIFY(d->_login_rueckkehr_laeuft);
        QCOMPARE(d->status_titel->text(), s("Anmeldung übernommen – Produktseite wird wieder geladen …"));
        QCOMPARE(d->ansicht->page()->requestedUrl(), QUrl(s("https://www.dialog-browser.test/produkt.html")));
        // The address field is not rewritten.
        QCOMPARE(d->feld_url->text(), s(" www.dialog-browser.test/produkt.html "));
    }

    void adresse_uebernehmen_ohne_seite() {
        auto d = dialog();
        d->feld_url->setText(s("bleibt"));
        d->adresse_uebernehmen();
        QCOMPARE(d->status_titel->text(), s("Es wird noch keine Seite angezeigt."));
        QCOMPARE(d->feld_url->text(), s("bleibt"));
    }

    // The large shop view swaps the editing pane for the navigation row and the short info.
    void browsermodus() {
        auto d = dialog();
        d->show();
        // One field with a selector, one open and one from product data, so the short info has
        // exactly one name to report.
        d->felder = Json::array({feld("Preis", ".preis", true), feld("Marke", ""), feld("Produktbild", "@image")});
        d->feld_bezeichnung->setText(s("Teekanne"));
        d->feld_url->setText(s("https://www.dialog-browser.test/produkt.html"));
        d->_browsermodus(true);
        QVERIFY(d->_browser_an);
        // isHidden() asks whether the widget itself was hidden. isVisible() would also depend on
        // its parents and say less about the switch.
        QVERIFY(d->_oben_rolle->isHidden());
        QCOMPARE(d->btn_vollseite->text(), s("Bearbeitung zeigen"));
        for (QWidget* w : {static_cast<QWidget*>(d->btn_browser_zurueck), static_cast<QWidget*>(d->btn_browser_vor),
                           static_cast<QWidget*>(d->btn_browser_neu), static_cast<QWidget*>(d->btn_profil_umbenennen),
                           static_cast<QWidget*>(d->btn_browser_artikel)})
            QVERIFY(!w->isHidden());
        QVERIFY(d->btn_tour->isHidden());
        QVERIFY(!d->btn_tour->isEnabled());
        QCOMPARE(d->kurzinfo->text(), s("(ohne Nummer)  ·  Teekanne  ·  dialog-browser.test   —   noch offen: Marke"));
        d->feld_nummer->setText(s(" 4711 "));
        d->felder[1]["selektor"] = ".marke";
        // The record was changed behind the dialog's back, so a message is needed to bring the
        // short info up to date. It then has the trimmed number and no open field left.
        d->_melden(s("x"));
        QCOMPARE(d->kurzinfo->text(), s("4711  ·  Teekanne  ·  dialog-browser.test   —   alle Felder markiert"));
        d->_browsermodus(false);
        QVERIFY(!d->_oben_rolle->isHidden());
        QCOMPARE(d->btn_vollseite->text(), s("Händler groß anzeigen"));
        QVERIFY(d->btn_browser_artikel->isHidden());
        QVERIFY(!d->btn_tour->isHidden());
        QVERIFY(d->btn_tour->isEnabled());
        QCOMPARE(d->kurzinfo->text(), QString());
    }

    // The tour button follows the setting; without a database it is always wanted.
    void tourknopf_nach_einstellung() {
        auto d = dialog(std::nullopt, true);
        datenbank->einstellung_setzen(s("hilfe_knoepfe"), s("0"));
        d->_browsermodus(true);
        d->_browsermodus(false);
        QVERIFY(d->btn_tour->isHidden());
        datenbank->einstellung_setzen(s("hilfe_knoepfe"), s("1"));
        // Called while the normal view is already on. The setting is read again at this call, so a
        // change takes effect without a trip through the large view.
        d->_browsermodus(false);
        QVERIFY(!d->btn_tour->isHidden());
    }

    void umbenennen_knoepfe() {
        auto d = dialog();
        d->_browser_navigation_aktualisieren();
        QVERIFY(!d->btn_profil_umbenennen_klein->isEnabled());
        QVERIFY(!d->btn_profil_umbenennen->isEnabled());
        {
            // Without the blocker the new selection would start a change of profile, with a new
            // page in the pane. Just the state of the buttons is wanted here.
            const QSignalBlocker sperre(d->feld_profil);
            // An entry without data does not stand for a stored profile and cannot be renamed; the
            // same goes for the standard profile above. The next entry carries its name as data,
            // and both rename buttons come on.
            d->feld_profil->addItem(s("ohne Daten"));
            d->feld_profil->setCurrentIndex(d->feld_profil->count() - 1);
        }
        d->_browser_navigation_aktualisieren();
        QVERIFY(!d->btn_profil_umbenennen_klein->isEnabled());
        {
            const QSignalBlocker sperre(d->feld_profil);
            d->feld_profil->addItem(s("Filiale"), s("Filiale"));
            d->feld_profil->setCurrentIndex(d->feld_profil->count() - 1);
        }
        d->_browser_navigation_aktualisieren();
        QVERIFY(d->btn_profil_umbenennen_klein->isEnabled());
        QVERIFY(d->btn_profil_umbenennen->isEnabled());
        // Nothing was visited, so there is no page to go back to.
        QVERIFY(!d->btn_browser_zurueck->isEnabled());
    }

    // Once closing has detached the page, nothing makes the view a new one.
    void nach_dem_schliessen() {
        auto d = dialog();
        d->show();
        d->close();
        // QWebEngineView::page() creates a page when none is set. The list of child pages is taken
        // after closing and compared at the end, so a page created by one of the calls below would
        // show.
        const auto seiten = d->ansicht->findChildren<QWebEnginePage*>();
        d->feld_url->setText(s("https://www.dialog-browser.test/produkt.html"));
        d->seite_laden();
        d->_zur_produktseite_zurueck();
        d->adresse_uebernehmen();
        d->_browser_navigation_aktualisieren();
        bool antwort = false;
        d->_skript(s("1"), [&](const QVariant&) { antwort = true; });
        QCOMPARE(d->ansicht->findChildren<QWebEnginePage*>(), seiten);
        // A script answer would arrive through the event loop, so the loop gets 50 ms before its
        // absence is checked.
        QTest::qWait(50);
        QVERIFY(!antwort);
    }

    // --- Web search hand-over

    void websuche_vorgaben_data() {
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("vorgabe");
        QTest::addColumn<QString>("shop");
        QTest::newRow("bezeichnung") << s(" Teekanne Aurora ") << s("4711") << s(" https://www.tee.example.de/p/1 ")
                                     << s("Teekanne Aurora") << s("example.de");
        // A name of blanks counts as missing, so the number becomes the search term.
        QTest::newRow("nur nummer") << s("   ") << s(" 4711 ") << s("") << s("4711") << s("");
        QTest::newRow("nichts") << s("") << s("") << s("  ") << s("") << s("");
    }
    void websuche_vorgaben() {
        QFETCH(QString, bezeichnung);
        QFETCH(QString, nummer);
        QFETCH(QString, url);
        QFETCH(QString, vorgabe);
        QFETCH(QString, shop);
        auto d = dialog(std::nullopt, true);
        d->feld_bezeichnung->setText(bezeichnung);
        d->feld_nummer->setText(nummer);
        d->feld_url->setText(url);
        std::optional<websuche_fenster::Vorgaben> gesehen;
        // Takes the place of the modal window: it keeps what was passed in and returns a default
        // result, which stands for a cancelled search.
        websuche_fenster::lauf_setzen([&](const websuche_fenster::Vorgaben& v) {
            gesehen = v;
            return websuche_fenster::Ergebnis{};
        });
        d->_melden(s("vorher"));
        d->websuche_oeffnen();
        QVERIFY(gesehen);
        QCOMPARE(gesehen->parent, static_cast<QWidget*>(d.get()));
        QCOMPARE(gesehen->vorgabe, vorgabe);
        QCOMPARE(gesehen->shop_vorgabe, shop);
        QCOMPARE(gesehen->profil, s("Standard"));
        QCOMPARE(gesehen->db, datenbank.get());
        // The palette arrives as a pointer, so it is checked for null before its content is
        // compared.
        QVERIFY(gesehen->farben && *gesehen->farben == d->farben);
        // Cancelled: nothing changes.
        QCOMPARE(d->feld_url->text(), url);
        QCOMPARE(d->feld_bezeichnung->text(), bezeichnung);
        QCOMPARE(d->status_titel->text(), s("vorher"));
    }

    void websuche_ergebnis_data() {
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("neue_bezeichnung");
        const QString lang = QString(200, u'x');
        // A title of 200 characters fills the empty name with its first 120.
        QTest::newRow("langer titel") << s("") << lang << lang.left(120);
        QTest::newRow("bezeichnung bleibt") << s("Meine Kanne") << s("Shop-Titel") << s("Meine Kanne");
        // The name is blank and the title empty: there is nothing to put in, so the blank stays as
        // typed.
        QTest::newRow("ohne titel") << s(" ") << s("") << s(" ");
    }
    void websuche_ergebnis() {
        QFETCH(QString, bezeichnung);
        QFETCH(QString, titel);
        QFETCH(QString, neue_bezeichnung);
        basis::TestUhr uhr;
        auto d = dialog();
        d->feld_bezeichnung->setText(bezeichnung);
        d->feld_nummer->setText(s("4711"));
        d->feld_url->setText(s("https://alt.test/"));
        websuche_fenster::lauf_setzen([&](const websuche_fenster::Vorgaben&) {
            return websuche_fenster::Ergebnis{true, s("https://www.dialog-browser.test/produkt.html"), titel};
        });
        // Clears the delays noted while the dialog was built, so the list below holds those of the
        // hand-over alone.
        uhr.zuruecksetzen_protokoll();
        d->websuche_oeffnen();
        QCOMPARE(d->feld_url->text(), s("https://www.dialog-browser.test/produkt.html"));
        QCOMPARE(d->feld_bezeichnung->text(), neue_bezeichnung);
        QCOMPARE(d->feld_nummer->text(), s("4711"));
        QCOMPARE(d->status_titel->text(), s("Adresse übernommen – die Seite wird geladen."));
        // The address is entered at once, but loading waits for 150 ms. Until then no target is
        // set and the message of the hand-over remains readable.
        QCOMPARE(uhr.registrierte(), QList<int>{150});
        QVERIFY(d->_produkt_ziel_url.isEmpty());
        uhr.vorspulen(150);
        QCOMPARE(d->_produkt_ziel_url, s("https://www.dialog-browser.test/produkt.html"));
        QCOMPARE(d->status_titel->text(), s("Seite wird geladen …"));
    }

    // Accepted without an address: nothing is taken over.
    void websuche_ohne_adresse() {
        auto d = dialog();
        d->feld_url->setText(s("https://alt.test/"));
        websuche_fenster::lauf_setzen([](const websuche_fenster::Vorgaben&) {
            return websuche_fenster::Ergebnis{true, QString(), s("Titel")};
        });
        d->websuche_oeffnen();
        QCOMPARE(d->feld_url->text(), s("https://alt.test/"));
    }

    // The search's modal run may outlive the dialog: nothing touches it afterwards.
    void websuche_dialog_geschlossen() {
        auto d = dialog();
        ArtikelDialog* roh = d.get();
        websuche_fenster::lauf_setzen([&](const websuche_fenster::Vorgaben&) {
            // Destroys the dialog while its own method is waiting for the result. On return that
            // method has to notice this before it uses a member. The plain pointer exists just to
            // make the call and is not used after it.
            d.reset();
            return websuche_fenster::Ergebnis{true, s("https://www.dialog-browser.test/produkt.html"), s("T")};
        });
        roh->websuche_oeffnen();
        QVERIFY(!d);
    }

    // --- Guided tour

    void tour_starten_und_beenden() {
        auto d = dialog();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->_tutorial_starten();
        auto* tour = qobject_cast<rundgang::Rundgang*>(d->_artikel_tour.data());
        QVERIFY(tour);
        // The steps count from 0 in schritt(), but the label shows them from 1, so step 0 reads "1
        // von 12".
        QCOMPARE(tour->anzahl(), 12);
        QCOMPARE(tour->titel_label->text(), s("Eigene Artikelnummer"));
        QCOMPARE(tour->zaehler->text(), s("1 von 12"));
        tour->weiter();
        QCOMPARE(tour->schritt(), 1);
        // A second start keeps the one tour and its step.
        d->_tutorial_starten();
        QCOMPARE(d->_artikel_tour.data(), static_cast<QWidget*>(tour));
        QCOMPARE(tour->schritt(), 1);
        // Escape ends the tour and must not pass through to the dialog, which would close on it.
        QTest::keyClick(tour, Qt::Key_Escape);
        QVERIFY(!d->_artikel_tour);
        QVERIFY(d->isVisible());
        // Paging past the last step ends it too, and it can run again.
        d->_tutorial_starten();
        tour = qobject_cast<rundgang::Rundgang*>(d->_artikel_tour.data());
        QVERIFY(tour);
        // Eleven presses lead from step 0 to step 11, the twelfth and last, where the button
        // changes to "Fertig".
        for (int i = 0; i < 11; ++i) QTest::keyClick(tour, Qt::Key_Right);
        QCOMPARE(tour->titel_label->text(), s("Speichern"));
        QCOMPARE(tour->btn_weiter->text(), s("Fertig"));
        QTest::keyClick(tour, Qt::Key_Return);
        QVERIFY(!d->_artikel_tour);
        // Return went to the tour, not to the dialog's default button.
        QVERIFY(d->isVisible());
        QCOMPARE(d->result(), 0);
    }

    void tour_in_grossansicht() {
        auto d = dialog();
        d->show();
        d->_browsermodus(true);
        d->_tutorial_starten();
        // The tour points at widgets of the editing pane, which is hidden in the large view, so it
        // explains itself in the status line instead of starting.
        QVERIFY(!d->_artikel_tour);
        QCOMPARE(d->status_titel->text(),
                 s("Das Tutorial ist in der Händler-Großansicht ausgeschaltet. Zuerst oben „Bearbeitung zeigen“ wählen."));
        d->_browsermodus(false);
        d->_tutorial_starten();
        QVERIFY(d->_artikel_tour);
        // Switching to the large view ends a running tour.
        d->_browsermodus(true);
        QVERIFY(!d->_artikel_tour);
        d->_browsermodus(false);
        d->_tutorial_starten();
        QVERIFY(d->_artikel_tour);
    }

    void tour_beim_ersten_zeigen() {
        basis::TestUhr uhr;
        auto d = dialog(std::nullopt, false, true);
        d->show();
        // The start is put off by 350 ms after showing, so the widgets have their final places
        // when the tour looks for them.
        QVERIFY(uhr.registrierte().contains(350));
        QVERIFY(!d->_artikel_tour);
        uhr.vorspulen(350);
        QVERIFY(d->_artikel_tour);
        qobject_cast<rundgang::Rundgang*>(d->_artikel_tour.data())->beenden();
        QVERIFY(!d->_artikel_tour);
        // Without this the first 350 would still be in the list, and the check after the second
        // show could not tell whether a new one was added.
        uhr.zuruecksetzen_protokoll();
        d->hide();
        d->show();
        uhr.vorspulen(1000);
        QVERIFY(!uhr.registrierte().contains(350));
        QVERIFY(!d->_artikel_tour);
        // Without tutorial mode nothing starts by itself.
        auto ohne = dialog();
        ohne->show();
        uhr.vorspulen(1000);
        QVERIFY(!ohne->_artikel_tour);
    }

    // --- Market-profile commands

    void standardprofil_nicht_umbenennen() {
        testbib::Antworten antworten;
        auto d = dialog(std::nullopt, true);
        d->_profil_umbenennen();
        QCOMPARE(d->status_titel->text(), s("Das Standardprofil kann nicht umbenannt werden."));
        QCOMPARE(farbe_im_stil(d->status_titel->styleSheet()), d->farben.at(s("warnung")));
        // The refusal comes before the question for a name, so no box is recorded.
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    void profil_umbenennen() {
        QVERIFY(datenbank->profil_anlegen(s("Filiale Nord")).first);
        // Tells the browser side which folder belongs to which profile name. The dialog is built
        // after that, so its page finds the right folder.
        std::map<QString, QString> karte;
        for (const db::Zeile& z : datenbank->profile(true)) karte[db::als_text(z[u"name"])] = db::als_text(z[u"ordner"]);
        browser::ordnerzuordnung_setzen(karte);
        auto d = dialog(std::nullopt, true);
        const int stelle = d->feld_profil->findData(s("Filiale Nord"));
        d->feld_profil->setCurrentIndex(stelle);
        QWebEnginePage* seite = d->ansicht->page();
        testbib::Antworten antworten;
        // Cancelled: nothing changes.
        antworten.text(std::nullopt);
        // The empty answer stands for a cancelled input box, and the next one has blanks around
        // the name that must be removed.
        d->_profil_umbenennen();
        QCOMPARE(d->feld_profil->itemText(stelle), s("Filiale Nord"));
        antworten.text(s("  Filiale Süd  "));
        int wechsel = 0;
        connect(d->feld_profil, &QComboBox::currentIndexChanged, d.get(), [&] { ++wechsel; });
        d->_profil_umbenennen();
        QCOMPARE(antworten.gefragt().size(), 2);
        QCOMPARE(antworten.gefragt().last().art, s("eingabe"));
        QCOMPARE(d->feld_profil->itemText(stelle), s("Filiale Süd"));
        QCOMPARE(d->feld_profil->itemData(stelle).toString(), s("Filiale Süd"));
        // The entry is renamed in place, text and data together, without a change of index.
        // Otherwise the pane would switch profiles and lose the page, whose pointer is compared
        // next.
        QCOMPARE(wechsel, 0);
        QCOMPARE(d->ansicht->page(), seite);
        QVERIFY(datenbank->profilnamen().contains(s("Filiale Süd")));
        QVERIFY(!datenbank->profilnamen().contains(s("Filiale Nord")));
        // The name changes and the folder remains: the browser's map must lead the new name to the
        // folder the database has for it, or the login would be lost.
        QCOMPARE(browser::ordnerzuordnung().at(s("Filiale Süd")), datenbank->profil_ordner(s("Filiale Süd")));
        QCOMPARE(d->status_titel->text(), s("Marktprofil „Filiale Nord“ wurde in „Filiale Süd“ umbenannt. Anmeldung, "
                                            "Marktauswahl und Artikelzuordnungen bleiben erhalten."));
        // A name that is taken is refused with a box.
        QVERIFY(datenbank->profil_anlegen(s("Belegt")).first);
        antworten.text(s("Belegt"));
        d->_profil_umbenennen();
        QCOMPARE(d->feld_profil->itemText(stelle), s("Filiale Süd"));
        QCOMPARE(antworten.gefragt().last().titel, s("Name nicht möglich"));
    }

    // A new market profile starts as a copy (here of an empty standard profile: the copy
    // reports that) and the pane switches to it in market set-up mode.
    void profil_anlegen() {
        auto d = dialog(std::nullopt, true);
        testbib::Antworten antworten;
        antworten.text(std::nullopt);
        d->_profil_anlegen();
        QCOMPARE(datenbank->profilnamen(), QStringList{s("Standard")});
        antworten.text(s("Markt Ost"));
        // A change of profile replaces the page, so a detection belonging to the old one has to
        // end; the generation goes up by exactly one.
        const int lauf = d->_auto_lauf;
        d->_profil_anlegen();
        QVERIFY(datenbank->profilnamen().contains(s("Markt Ost")));
        QCOMPARE(d->feld_profil->currentData().toString(), s("Markt Ost"));
        QVERIFY(d->_markt_einrichtung_aktiv);
        QCOMPARE(d->_auto_lauf, lauf + 1);
        QCOMPARE(d->ansicht->page()->profile(), browser::profil(s("Markt Ost")));
        // The last part of the storage path must be the folder recorded in the database, not a
        // name made up by the engine.
        QCOMPARE(QDir(d->ansicht->page()->profile()->persistentStoragePath()).dirName(),
                 datenbank->profil_ordner(s("Markt Ost")));
        QVERIFY(!d->status_titel->text().isEmpty());
        // A name that is taken is refused with a box.
        antworten.text(s("Markt Ost"));
        d->_profil_anlegen();
        QCOMPARE(antworten.gefragt().last().titel, s("Nicht angelegt"));
        QCOMPARE(antworten.gefragt().last().text, s("Ein Profil namens „Markt Ost“ gibt es bereits."));
    }

    // The command reaches the market check: without an address it asks for one.
    void profile_pruefen_ohne_adresse() {
        testbib::Antworten antworten;
        auto d = dialog(std::nullopt, true);
        d->_profile_pruefen();
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        // The missing address is noticed before the check is started, so nothing is left running.
        QVERIFY(!d->_marktcheck_laeuft());
        QCOMPARE(d->status_titel->text(), s("Bitte zuerst die Produktadresse eintragen."));
    }

    // The reports button opens the viewer over the stored list, window-modal; once more while
    // it is open only raises it; without a database nothing opens.
    void marktberichte() {
        auto ohne = dialog();
        ohne->_marktberichte_anzeigen();
        QVERIFY(!ohne->_marktberichte_fenster);
        ohne.reset();
        auto d = dialog(std::nullopt, true);
        // Not valid JSON. The viewer must open all the same, with an empty table.
        datenbank->einstellung_setzen(s("marktpruefung_berichte_v1"), s("kaputt"));
        d->_marktberichte_anzeigen();
        QVERIFY(d->_marktberichte_fenster);
        auto* tabelle = d->_marktberichte_fenster->findChild<QTableWidget*>();
        QVERIFY(tabelle);
        QCOMPARE(tabelle->rowCount(), 0);
        d->_marktberichte_fenster->close();
        // The closed window is deleted by way of the event loop, so the pointer turns null a
        // little later.
        QTRY_VERIFY(!d->_marktberichte_fenster);

        datenbank->einstellung_setzen(s("marktpruefung_berichte_v1"),
                                      s("[{\"zeit\": \"2026-12-01T10:00:00\", \"status\": \"<b>fertig</b>\"}]"));
        d->_marktberichte_anzeigen();
        QPointer<QDialog> fenster = d->_marktberichte_fenster;
        QVERIFY(fenster);
        QCOMPARE(fenster->parentWidget(), d.get());
        QCOMPARE(fenster->windowModality(), Qt::WindowModal);
        tabelle = fenster->findChild<QTableWidget*>();
        QCOMPARE(tabelle->rowCount(), 1);
        QCOMPARE(tabelle->item(0, 0)->text(), s("2026-12-01 10:00"));
        QCOMPARE(tabelle->item(0, 1)->text(), s("<b>fertig</b>"));
        d->_marktberichte_anzeigen();
        QCOMPARE(d->_marktberichte_fenster, fenster);
        // Counts the children of the dialog, so a second window opened beside the first would be
        // found even if the pointer still named the old one.
        QCOMPARE(d->findChildren<marktpruefung::MarktBerichtsFenster*>().size(), 1);
        fenster->close();
        QTRY_VERIFY(!d->_marktberichte_fenster);
    }

    // --- The tour overlay itself

    void rundgang_blaettern() {
        QWidget wirt;
        wirt.resize(600, 400);
        auto* sichtbar = new QPushButton(s("a"), &wirt);
        sichtbar->setGeometry(20, 20, 80, 30);
        auto* versteckt = new QPushButton(s("b"), &wirt);
        versteckt->hide();
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        int fertig = 0;
        int vor = 0;
        // Three steps for three cases: a visible target, a target function that throws together
        // with an action that throws, and a hidden target. The tour must go through all of them.
        std::vector<rundgang::Schritt> schritte{
            {[&] { return static_cast<QWidget*>(sichtbar); }, s("Eins"), s("Text eins"), {}},
            {[&]() -> QWidget* { throw std::runtime_error("weg"); }, s("Zwei"), s("Text zwei"),
             [&] { ++vor; throw std::runtime_error("egal"); }},
            {[&] { return static_cast<QWidget*>(versteckt); }, s("Drei"), s("Text drei"), {}},
        };
        QPointer<rundgang::Rundgang> tour = new rundgang::Rundgang(&wirt, std::move(schritte), theme::palette(false),
                                                                   [&] { ++fertig; });
        tour->starten();
        QVERIFY(tour->isVisible());
        QCOMPARE(tour->geometry(), wirt.rect());
        // The cut-out has to contain the whole button; it may be larger, so a margin around the
        // target is allowed.
        QVERIFY(tour->loch().contains(QRect(20, 20, 80, 30)));
        QVERIFY(!tour->btn_zurueck->isEnabled());
        // Going back from the first step does nothing, in keeping with the disabled button.
        QTest::keyClick(tour, Qt::Key_Left);
        QCOMPARE(tour->schritt(), 0);
        QTest::keyClick(tour, Qt::Key_Right);
        QCOMPARE(tour->schritt(), 1);
        // The action ran once, and its exception was swallowed along with that of the target
        // function. The step is still shown, just without a cut-out.
        QCOMPARE(vor, 1);
        QVERIFY(tour->loch().isEmpty());
        QCOMPARE(tour->titel_label->text(), s("Zwei"));
        QTest::keyClick(tour, Qt::Key_Enter);
        QCOMPARE(tour->zaehler->text(), s("3 von 3"));
        // A hidden target is treated like a missing one: no cut-out, but the bubble with its text
        // stays visible.
        QVERIFY(tour->loch().isEmpty());
        QVERIFY(tour->blase->isVisible());
        QCOMPARE(tour->btn_weiter->text(), s("Fertig"));
        wirt.resize(700, 500);
        // The overlay follows the size of its host, otherwise it would leave a strip of the window
        // open to clicks.
        QTRY_COMPARE(tour->geometry(), wirt.rect());
        QTest::mouseClick(tour->btn_weiter, Qt::LeftButton);
        QCOMPARE(fertig, 1);
        QVERIFY(tour->beendet());
        // Ending twice must not report twice, so the count stays at 1. The overlay deletes itself
        // afterwards, which the QPointer shows.
        tour->beenden();
        QCOMPARE(fertig, 1);
        QTRY_VERIFY(!tour);
    }

    void rundgang_ohne_schritte() {
        QWidget wirt;
        int fertig = 0;
        auto* tour = new rundgang::Rundgang(&wirt, {}, theme::palette(true), [&] { ++fertig; });
        tour->starten();
        // With no step to show, the overlay stays hidden. The callback still comes, once in total
        // over both calls, so a caller waiting for the end is not left hanging.
        QVERIFY(!tour->isVisible());
        tour->beenden();
        QCOMPARE(fertig, 1);
    }

    // --- The web search window

    void websuchfenster_vorgaben() {
        basis::TestUhr uhr;
        websuche_fenster::Vorgaben v;
        v.vorgabe = s("Teekanne");
        v.shop_vorgabe = s("dialog-browser.test");
        websuche_fenster::WebsucheDialog mit(v);
        QCOMPARE(mit.feld_begriff->text(), s("Teekanne"));
        QCOMPARE(mit.feld_shop->text(), s("dialog-browser.test"));
        // The limit to one shop is ticked because a shop was passed in; the second window below,
        // without one, leaves it off.
        QVERIFY(mit.opt_nur_shop->isChecked());
        QVERIFY(mit.adresse.isEmpty() && mit.titel.isEmpty());
        QCOMPARE(mit.ansicht->page()->profile(), browser::profil(s("Standard")));
        // A given search term starts the search by itself after 250 ms. The exact list shows that
        // no other delay is asked for, and the window without a term registers none.
        QCOMPARE(uhr.registrierte(), QList<int>{250});
        uhr.vorspulen(250);
        QCOMPARE(mit.ansicht->page()->requestedUrl(),
                 QUrl(websuche::adresse_bauen(s("DuckDuckGo"), s("Teekanne"), s("dialog-browser.test"))));
        uhr.zuruecksetzen_protokoll();
        websuche_fenster::WebsucheDialog ohne{websuche_fenster::Vorgaben{}};
        QVERIFY(!ohne.opt_nur_shop->isChecked());
        QVERIFY(uhr.registrierte().isEmpty());
    }

    void websuche_brauchbar_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("brauchbar");
        QTest::newRow("shop") << s("https://www.dialog-browser.test/produkt.html") << true;
        // The scheme counts as written: the engine reports its addresses in lower case anyway.
        QTest::newRow("http gross") << s("HTTP://www.dialog-browser.test/p") << false;
        QTest::newRow("suchmaschine") << s("https://duckduckgo.com/?q=x") << false;
        // Search engines are refused under their country addresses as well, here with an ending of
        // two parts.
        QTest::newRow("google land") << s("https://www.google.co.uk/search?q=x") << false;
        QTest::newRow("bing") << s("https://www.bing.com/search?q=x") << false;
        QTest::newRow("data") << s("data:text/html,<p>x</p>") << false;
        QTest::newRow("view-source") << s("view-source:https://www.dialog-browser.test/") << false;
        QTest::newRow("leer") << s("") << false;
        // The host merely starts with "google". The name has to match as a whole part of the host,
        // so this shop remains usable.
        QTest::newRow("googleshop") << s("https://www.googleshop.test/p") << true;
    }
    void websuche_brauchbar() {
        QFETCH(QString, adresse);
        QFETCH(bool, brauchbar);
        QCOMPARE(websuche::brauchbar(adresse), brauchbar);
    }
};

}  // namespace picker

// Stands outside the namespace, so the class needs its full name. The generated file included
// after it holds the meta-object code of a Q_OBJECT class defined in a .cpp file.
KELVARO_WEBTEST_MAIN(picker::TestArtikeldialogBrowser)
#include "test_artikeldialog_browser.moc"
