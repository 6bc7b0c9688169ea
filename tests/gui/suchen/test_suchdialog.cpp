// The competitor search dialog without a shop: the article card, the retailer choice and
// its preselection, the proposals, the status line, the hit table drawn from given hit
// records, reading a hit script's answer, rejecting and adopting at the domain searched, and
// the two dialogs it opens. Scores come from the matcher; where a check needs particular
// points it sets the hit records itself, so the checks hold with any matcher.
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "matcher/suchbegriffe.h"
#include "sprache/sprache.h"
#include "suchen/suchdialog.h"
#include "theme/farben.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWebEngineView>

#include <memory>

namespace {

// The literals hold umlauts, dashes and typographic quotes as UTF-8 bytes, so they are decoded as
// UTF-8 here; a conversion byte by byte would break comparisons such as the one with Röstwerk.
QString s(const char* t) { return QString::fromUtf8(t); }

// Gives a test its own folder, database file and one article. The member order matters: members
// are destroyed in reverse, so the database object goes before the folder its file lies in. Tests
// declare the Aufbau before the dialog for the same reason, as the dialog is handed a reference to
// the database and must be gone first.
struct Aufbau {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> db;
    qint64 id = 0;

    // The defaults describe an article whose own retailer is mein-shop.test. An empty url makes an
    // article without a retailer of its own, which the tests of the preselection need. EAN and
    // manufacturer number are not set here, and the article card and the expected search terms
    // count on both being empty.
    explicit Aufbau(const QString& url = s("https://www.mein-shop.test/p/1"), const QString& bezeichnung =
                                                                                   s("Kaffee Crema Bohnen 1 kg"),
                    const QString& inhalt = QString(), const QString& profil = s("Standard")) {
        db = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/suche.db")));
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("K-1");
        neu.bezeichnung = bezeichnung;
        neu.url = url;
        neu.inhalt = inhalt;
        neu.browserprofil = profil;
        neu.marke = s("Röstwerk");
        id = db->artikel_anlegen(neu);
    }
    // Reads the row afresh at every call, so a dialog built later sees the present state of the
    // database. The dereference relies on the id the constructor got when it created the article.
    db::Zeile artikel() { return *db->artikel(id); }
    void quelle(const QString& url) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("X-") + url.section(u'/', 2, 2);
        neu.url = url;
        db->artikel_anlegen(neu);
    }
    // Stores a search for the domain, which is what makes a retailer count as set up. The search
    // address need not lie at that domain, and it may be empty: the record alone decides, as
    // vorlage_ohne_adresse_zaehlt checks.
    void vorlage(const QString& domain, const QString& such_url = s("https://www.x.test/suche?q={suche}")) {
        db->suchvorlage_speichern(domain, basis::Json{{"such_url", such_url.toStdString()},
                                                      {"treffer_selektor", "div.karte"},
                                                      {"titel_selektor", "h3"}});
    }
};

// Collects the visible texts, including the suffix for a missing search. The bare domain is kept
// in the item data, so tests that look for a retailer use currentData or findData instead.
QStringList eintraege(const QComboBox* box) {
    QStringList l;
    for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
    return l;
}

// Builds a hit record as if it had been scored already. The stage is prüfen whatever the points
// are, and price and currency are null until a test sets them. The key _zuordnungsanzeige is left
// out on purpose of the checks: finding it later proves that the dialog scored the record again.
basis::Json hit(const char* titel, int punkte, const char* url = "https://www.mein-shop.test/p/9",
                const char* entscheidung = "") {
    return basis::Json{{"titel", titel},           {"preis_text", ""},     {"url", url},
                       {"punkte", punkte},         {"stufe", "prüfen"},    {"gruende", basis::Json::array()},
                       {"entscheidung", entscheidung}, {"preis", nullptr}, {"waehrung", nullptr}};
}

// A missing item yields a marker text, so a cell that was not filled at all differs from one
// holding an empty text, and a failed comparison shows which it was instead of crashing on a null
// pointer.
QString zelle(const QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : s("<leer>"); }

// A hit script's answer as the page would give it.
QVariant antwort(const basis::Json& karten) { return QString::fromStdString(karten.dump()); }

}  // namespace

// Qt Test calls each private slot once, or once per row if a slot of the same name ending in _data
// exists. The tests build their own Aufbau and dialog, do not show the dialog, and drive its
// members directly. The expected texts are German, so the language has to be German whenever a
// test starts.
class TestSuchdialog : public QObject {
    Q_OBJECT

private slots:
    // The rows follow the order in which the contents are found: the stored value, else an amount
    // read from the description, else a dash. In the first row the description holds no amount, so
    // 500 g can come from the stored value alone.
    void artikelkarte_data() {
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QString>("inhalt");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("aus dem Inhalt") << s("Kaffee") << s("500 g") << s("500 g");
        QTest::newRow("aus der Bezeichnung") << s("Kaffee Crema 1 kg") << QString() << s("1 kg");
        QTest::newRow("keiner") << s("Kaffee Crema") << QString() << s("—");
    }
    void artikelkarte() {
        QFETCH(QString, bezeichnung);
        QFETCH(QString, inhalt);
        QFETCH(QString, gezeigt);
        Aufbau a(s("https://www.mein-shop.test/p/1"), bezeichnung, inhalt, QString());
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        QCOMPARE(d.windowTitle(), s("Artikel beim Händler suchen"));
        auto* kasten = d.findChild<QGroupBox*>();
        QVERIFY(kasten);
        QStringList texte;
        // Captions and values are both labels in the box, so one list serves both kinds of check
        // and the layout does not matter.
        for (QLabel* l : kasten->findChildren<QLabel*>()) texte << l->text();
        // Empty values show a dash, the brand as stored.
        for (const char* c : {"Nummer", "Bezeichnung", "Marke", "EAN", "Hersteller-Nr.", "Inhalt"})
            QVERIFY2(texte.contains(s(c)), c);
        QVERIFY(texte.contains(s("K-1")));
        QVERIFY(texte.contains(s("Röstwerk")));
        // EAN and manufacturer number are empty in this article and give two dashes. A third
        // appears when neither the stored contents nor the description yields an amount, as for
        // Kaffee Crema without a weight.
        QCOMPARE(texte.count(s("—")), gezeigt == s("—") ? 3 : 2);
        QVERIFY(texte.contains(gezeigt));
        QCOMPARE(d.tabelle->columnCount(), 6);
        QCOMPARE(d.tabelle->horizontalHeaderItem(5)->text(), s("Begründung"));
        // Before a search there is no hit, so there is nothing to adopt or to check.
        QVERIFY(!d.btn_uebernehmen->isEnabled());
        QVERIFY(!d.btn_pruefen->isEnabled());
    }

    // The English interface shows no German caption in the article card.
    void artikelkarte_englisch() {
        Aufbau a(s("https://www.mein-shop.test/p/1"), s("Kaffee"), s("500 g"), QString());
        // The language has to be chosen before the dialog is built, since its captions are made in
        // the constructor.
        sprache::waehlen(s("en"));
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        auto* kasten = d.findChild<QGroupBox*>();
        QVERIFY(kasten);
        QStringList texte;
        for (QLabel* l : kasten->findChildren<QLabel*>()) texte << l->text();
        // The language outlives this test, so it is set back before the captions are compared: a
        // failing check returns from the function at once and would otherwise leave the following
        // tests in English.
        sprache::waehlen(s("de"));
        for (const char* c : {"Number", "Description", "Brand", "EAN", "Manufacturer no.", "Contents"})
            QVERIFY2(texte.contains(s(c)), c);
        // EAN is missing from this list because the caption reads the same in both languages.
        for (const char* c : {"Nummer", "Bezeichnung", "Marke", "Hersteller-Nr.", "Inhalt"})
            QVERIFY2(!texte.contains(s(c)), c);
    }

    void haendlerwahl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("vorlagen");
        QTest::addColumn<QStringList>("quellen");
        QTest::addColumn<QStringList>("liste");
        QTest::addColumn<QString>("aktuell");
        QTest::addColumn<bool>("suchen");
        const QString ohne = s("  (Suche nicht eingerichtet)");
        QTest::newRow("eigener ohne Vorlage")
            << s("https://www.c-shop.test/p") << QStringList{s("a-shop.test")}
            << QStringList{s("https://www.b-shop.test/x")}
            << QStringList{s("a-shop.test"), s("b-shop.test") + ohne, s("c-shop.test") + ohne} << s("c-shop.test") << false;
        QTest::newRow("ohne Adresse, kleinste Vorlage")
            << QString() << QStringList{s("z-shop.test"), s("m-shop.test")} << QStringList{s("https://www.b-shop.test/x")}
            << QStringList{s("b-shop.test") + ohne, s("m-shop.test"), s("z-shop.test")} << s("m-shop.test") << true;
        QTest::newRow("ohne Adresse, ohne Vorlage")
            << QString() << QStringList{} << QStringList{s("https://www.k-shop.test/x"), s("https://www.d-shop.test/y")}
            << QStringList{s("d-shop.test") + ohne, s("k-shop.test") + ohne} << s("d-shop.test") << false;
        QTest::newRow("leer") << QString() << QStringList{} << QStringList{} << QStringList{} << QString() << false;
    }
    void haendlerwahl() {
        QFETCH(QString, url);
        QFETCH(QStringList, vorlagen);
        QFETCH(QStringList, quellen);
        QFETCH(QStringList, liste);
        QFETCH(QString, aktuell);
        QFETCH(bool, suchen);
        Aufbau a(url);
        for (const QString& v : vorlagen) a.vorlage(v);
        for (const QString& q : quellen) a.quelle(q);
        // The constructor fills the retailer choice, so the templates and sources have to be in
        // the database before this line.
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        QCOMPARE(eintraege(d.shopwahl), liste);
        // The item data holds the domain without the suffix. An empty box has no current item, and
        // its invalid data turns into an empty string, which is what the last row expects.
        QCOMPARE(d.shopwahl->currentData().toString(), aktuell);
        QCOMPARE(d.btn_suchen->isEnabled(), suchen);
        if (aktuell.isEmpty())
            QCOMPARE(d.status->text(), s("Kein Händler ausgewählt."));
        else if (suchen)
            QVERIFY(d.status->text().startsWith(s("Suche für ") + aktuell + s(" ist eingerichtet.")));
        else
            QVERIFY(d.status->text().startsWith(s("Für ") + aktuell + s(" ist noch keine Suche eingerichtet.")));
        // The status line can carry text from addresses and pages. As plain text it shows markup
        // literally instead of rendering it.
        QCOMPARE(d.status->textFormat(), Qt::PlainText);
    }

    // A stored template counts as a set up search even if its address is empty: the entry has no
    // suffix and the search button is on. The address is judged when the search starts, and there
    // the empty one is turned down.
    void vorlage_ohne_adresse_zaehlt() {
        Aufbau a;
        a.vorlage(s("mein-shop.test"), QString());
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        QCOMPARE(eintraege(d.shopwahl), QStringList{s("mein-shop.test")});
        QVERIFY(d.btn_suchen->isEnabled());
        // Searching it refuses the empty address instead of loading anything.
        d.suchen();
        QVERIFY(d.status->text().contains(s("nur http- und https-Adressen")));
        QVERIFY(!d._warte_auf_treffer);
    }

    void vorschlaege() {
        Aufbau a;
        a.vorlage(s("mein-shop.test"));
        // A second retailer is needed for the change of retailer further down, which switches
        // between index 0 and 1.
        a.quelle(s("https://www.anderer.test/p"));
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        // The same fields as the fixture stores, with the two it leaves out given as empty
        // strings, so both calls of the matcher have to agree whatever terms it forms.
        const QStringList erwartet = matcher::suchbegriffe(basis::Json{
            {"ean", ""}, {"hersteller_nr", ""}, {"marke", "Röstwerk"}, {"bezeichnung", "Kaffee Crema Bohnen 1 kg"}});
        QCOMPARE(d._begriffe, erwartet);
        if (!erwartet.isEmpty()) QCOMPARE(d.feld_suche->text(), erwartet.first());

        // A list of its own makes the following steps independent of how many terms the matcher
        // returns. The position is still 0, so the first step shows the second proposal.
        d._begriffe = QStringList{s("eins"), s("zwei"), s("drei")};
        // Each entry holds the expected term and its number counted from 1. The position runs 0 to
        // 1, 1 to 2 and then from 2 back to 0, so after drei the text is eins again, with number 1
        // of 3.
        for (const char* zug : {"zwei|2", "drei|3", "eins|1"}) {
            d.naechster_begriff();
            const QStringList t = s(zug).split(u'|');
            QCOMPARE(d.feld_suche->text(), t[0]);
            QCOMPARE(d.status->text(), s("Vorschlag ") + t[1] + s(" von 3"));
        }
        // A typed term gives way to the current proposal on a retailer change.
        d.naechster_begriff();
        // The loop ended on eins and the call above moved on to zwei. Changing the retailer has to
        // bring back zwei, so a return to the first proposal would be noticed.
        d.feld_suche->setText(s("selbst getippt"));
        // The box holds exactly two entries, so 1 minus the index is the other one: 0 becomes 1
        // and 1 becomes 0.
        d.shopwahl->setCurrentIndex(1 - d.shopwahl->currentIndex());
        QCOMPARE(d.feld_suche->text(), s("zwei"));

        // Without proposals there is no position to step to, so the call has to return early and
        // keep what the user typed.
        d._begriffe.clear();
        d.feld_suche->setText(s("bleibt"));
        d.naechster_begriff();
        QCOMPARE(d.feld_suche->text(), s("bleibt"));
    }

    // The kind of message and the light or dark theme together pick the colour. The row with an
    // empty kind stands for a call that leaves the second argument out.
    void melden_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("farbe");
        QTest::newRow("dunkel fehler") << true << s("fehler") << s("#ec8378");
        QTest::newRow("hell ohne Art") << false << QString() << s("#0b62d4");
        QTest::newRow("hell gut") << false << s("gut") << s("#12703f");
        QTest::newRow("dunkel warnung") << true << s("warnung") << s("#d9a557");
    }
    void melden() {
        QFETCH(bool, dunkel);
        QFETCH(QString, art);
        QFETCH(QString, farbe);
        Aufbau a;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, dunkel);
        // Passing the empty string would test a different call, so the default argument is
        // exercised by really leaving the kind out.
        if (art.isEmpty())
            d._melden(s("<b>Seite</b>"));
        else
            d._melden(s("<b>Seite</b>"), art);
        QCOMPARE(d.status->text(), s("<b>Seite</b>"));
        // Text and frame border carry the same colour. The style sheets are compared as whole
        // strings, so a change in their spacing or order has to be made here too.
        QCOMPARE(d.status->styleSheet(), s("color: ") + farbe + s("; font-weight: 600;"));
        QCOMPARE(d.statusfeld->styleSheet(), s("QFrame[rolle=\"statusfeld\"] { border-left: 4px solid ") + farbe + s("; }"));
    }

    // The term is encoded as a query value in UTF-8: a space becomes +, the comma %2C, the percent
    // sign %25, the slash %2F, the ampersand %26 and ö the two bytes %C3%B6. An unencoded & would
    // start a new parameter. Every placeholder is filled, in the path as well, and an address
    // without one stays as it is.
    void suchadresse_data() {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("adresse");
        QTest::newRow("zeichen") << s("https://x.test/s?q={suche}") << s("a b,c%d/e&fö")
                                 << s("https://x.test/s?q=a+b%2Cc%25d%2Fe%26f%C3%B6");
        QTest::newRow("zweimal") << s("https://x.test/{suche}?q={suche}") << s("k 1") << s("https://x.test/k+1?q=k+1");
        QTest::newRow("ohne Platzhalter") << s("https://x.test/suche") << s("k") << s("https://x.test/suche");
    }
    void suchadresse() {
        QFETCH(QString, vorlage);
        QFETCH(QString, begriff);
        QFETCH(QString, adresse);
        QCOMPARE(suchen::suchadresse(vorlage, begriff), adresse);
    }

    // The rows fix the order of the checks. With neither template nor term the missing template is
    // reported; a term of blanks counts as empty; then comes the scheme of the filled address. The
    // message names that address with the term put in, and the upper case FILE shows that case
    // does not let a scheme through.
    void suchen_verweigert_data() {
        QTest::addColumn<bool>("mit_vorlage");
        QTest::addColumn<QString>("such_url");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("keine Vorlage, kein Begriff")
            << false << QString() << QString() << s("Für diesen Händler ist keine Suche eingerichtet.");
        QTest::newRow("nur Leerzeichen") << true << s("https://www.x.test/?q={suche}") << s("   ")
                                         << s("Bitte einen Suchbegriff eintragen.");
        QTest::newRow("anderes Schema") << true << s("javascript:alert({suche})") << s("k")
                                        << s("Die Suchadresse „javascript:alert(k)“ wird nicht geladen: Geladen werden "
                                             "nur http- und https-Adressen.");
        QTest::newRow("file") << true << s("FILE:///etc/{suche}") << s("k")
                              << s("Die Suchadresse „FILE:///etc/k“ wird nicht geladen: Geladen werden nur http- und "
                                   "https-Adressen.");
    }
    void suchen_verweigert() {
        QFETCH(bool, mit_vorlage);
        QFETCH(QString, such_url);
        QFETCH(QString, begriff);
        QFETCH(QString, meldung);
        Aufbau a;
        if (mit_vorlage) a.vorlage(s("mein-shop.test"), such_url);
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.feld_suche->setText(begriff);
        d.suchen();
        QCOMPARE(d.status->text(), meldung);
        // No reading may be pending after a refusal, otherwise the next finished load in the view
        // would be read as a result page. The empty address of the view shows that no load was
        // begun.
        QVERIFY(!d._warte_auf_treffer);
        QVERIFY(d.ansicht->url().isEmpty());
    }

    // The stored waiting time is not used as it stands: 300 is raised to 800, 5000 is kept, and a
    // text that is no number gives 2500.
    void lesepause_data() {
        QTest::addColumn<QString>("warte_ms");
        QTest::addColumn<int>("pause");
        QTest::newRow("300") << s("300") << 800;
        QTest::newRow("5000") << s("5000") << 5000;
        QTest::newRow("unlesbar") << s("viel") << 2500;
    }
    void lesepause() {
        QFETCH(QString, warte_ms);
        QFETCH(int, pause);
        Aufbau a;
        // The loopback address passes the check of the scheme, so the search really starts, yet no
        // outside host is needed. The test reports the end of the load itself by calling _geladen.
        a.vorlage(s("mein-shop.test"), s("http://127.0.0.1:9/?q={suche}"));
        a.db->einstellung_setzen(s("warte_ms"), warte_ms);
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        basis::TestUhr uhr;
        // A finished load while no search waits starts no reading.
        d._geladen(true);
        QVERIFY(uhr.registrierte().isEmpty());
        d.suchen();
        QVERIFY(d._warte_auf_treffer);
        d._geladen(true);
        // The list has to hold exactly one pause, which shows both its length and that one load
        // starts one reading. The waiting flag is cleared along with it, so a further load of the
        // same page would be ignored like the one before the search.
        QCOMPARE(uhr.registrierte(), QList<int>{pause});
        QVERIFY(!d._warte_auf_treffer);
    }

    // The rows sit on both sides of the two limits: from 70 points the score is shown as good,
    // from 45 to 69 as a warning, and at 44 as an error.
    void tabelle_data() {
        QTest::addColumn<int>("punkte");
        QTest::addColumn<QString>("rolle");
        QTest::newRow("70") << 70 << s("gut");
        QTest::newRow("69") << 69 << s("warnung");
        QTest::newRow("45") << 45 << s("warnung");
        QTest::newRow("44") << 44 << s("fehler");
    }
    void tabelle() {
        QFETCH(int, punkte);
        QFETCH(QString, rolle);
        Aufbau a;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        basis::Json h = hit("Kaffee <b>fett</b> & mehr", punkte);
        h["preis"] = 1234.5;
        h["waehrung"] = "EUR";
        h["gruende"] = basis::Json::array({"kein Preis erkannt", "ohne EAN geprüft"});
        // Six packs of 0.33 l make 1.98 l, stored as 1980. The cell is expected with the sign ×,
        // while the stored text has the letter x, so simply copying the text would fail.
        h["inhalt"] = basis::Json{{"menge", 0.33}, {"einheit", "l"},   {"basis", "VOLUMEN"},
                                  {"gebinde", 6},  {"gesamt", 1980.0}, {"text", "6 x 0,33 l"}};
        d.treffer = basis::Json::array({h});
        d._tabelle_fuellen();
        QCOMPARE(d.tabelle->rowCount(), 1);
        QCOMPARE(zelle(d.tabelle, 0, 0), QString::number(punkte) + s(" %"));
        QCOMPARE(zelle(d.tabelle, 0, 2), s("Kaffee <b>fett</b> & mehr"));
        QCOMPARE(zelle(d.tabelle, 0, 3), s("1.234,50 EUR"));
        QCOMPARE(zelle(d.tabelle, 0, 4), s("6 × 0,33 l"));
        QCOMPARE(zelle(d.tabelle, 0, 5), s("kein Preis erkannt · ohne EAN geprüft"));
        // The dialog was built with dunkel set to false, so the colour has to come from the light
        // palette.
        QCOMPARE(d.tabelle->item(0, 0)->foreground().color(), QColor(theme::HELL.at(rolle)));
        // Qt renders a tooltip as rich text when it looks like markup, so the title is escaped
        // there. A table cell shows its text literally, and escaping it as well would put the
        // entities on screen.
        QVERIFY(d.tabelle->item(0, 2)->toolTip().contains(s("&lt;b&gt;fett&lt;/b&gt; &amp; mehr")));
        QVERIFY(!d.tabelle->item(0, 1)->text().isEmpty());
        // No row was selected here, so filling the table has to select the first one. The result
        // points into d.treffer itself and not to a copy; it is invalid once that list is
        // replaced.
        QCOMPARE(d._gewaehlter_treffer(), &d.treffer[0]);
    }

    // A number takes precedence over the text read from the page, and without a currency it stands
    // alone: 3.0 becomes 3,00 although the text says 3 €. A price of 0 is a price, so it must not
    // be treated as missing. With a null price the text is shown, and a dash if that is empty too.
    void preise_data() {
        QTest::addColumn<QVariant>("preis");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("preis_text");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("ohne Waehrung") << QVariant(3.0) << QString() << s("3 €") << s("3,00");
        QTest::newRow("null ist ein Preis") << QVariant(0.0) << s("EUR") << s("gratis") << s("0,00 EUR");
        QTest::newRow("nur Text") << QVariant() << QString() << s("ab Lager") << s("ab Lager");
        QTest::newRow("nichts") << QVariant() << QString() << QString() << s("—");
    }
    void preise() {
        QFETCH(QVariant, preis);
        QFETCH(QString, waehrung);
        QFETCH(QString, preis_text);
        QFETCH(QString, gezeigt);
        Aufbau a;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        basis::Json h = hit("T", 50);
        // An invalid variant stands for a null price. Converting it straight to double would give
        // 0, which is a price of its own in these rows.
        h["preis"] = preis.isValid() ? basis::Json(preis.toDouble()) : basis::Json(nullptr);
        h["waehrung"] = waehrung.isEmpty() ? basis::Json(nullptr) : basis::Json(waehrung.toStdString());
        h["preis_text"] = preis_text.toStdString();
        d.treffer = basis::Json::array({h});
        d._tabelle_fuellen();
        QCOMPARE(zelle(d.tabelle, 0, 3), gezeigt);
        QCOMPARE(zelle(d.tabelle, 0, 4), s("—"));
    }

    void abgelehnte_und_bestaetigte() {
        Aufbau a;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        // A is rejected despite its high score, B is confirmed, and C has neither a decision nor
        // an address. The table keeps the order of this list, so row numbers can be counted from
        // it.
        d.treffer = basis::Json::array({hit("A", 90, "https://x.test/a", "abgelehnt"), hit("B", 60, "https://x.test/b", "bestaetigt"),
                                        hit("C", 20, "", "")});
        d._tabelle_fuellen();
        QCOMPARE(d.tabelle->rowCount(), 2);
        QCOMPARE(zelle(d.tabelle, 0, 2), s("B"));
        // A confirmed hit is set in bold, but its score keeps the colour of its points: 60 lies
        // between 45 and 69 and gives the warning colour.
        QVERIFY(d.tabelle->item(0, 0)->font().bold());
        QCOMPARE(d.tabelle->item(0, 0)->foreground().color(), QColor(theme::HELL.at("warnung")));
        // Ticking the box refills at once, the rejected hit muted in every cell.
        d.opt_abgelehnte->setChecked(true);
        QCOMPARE(d.tabelle->rowCount(), 3);
        // Row 0 is now A. Its 90 points would give the good colour, so this also checks that the
        // muting overrides the colour of the score.
        for (int c = 0; c < 6; ++c) QCOMPARE(d.tabelle->item(0, c)->foreground().color(), QColor(theme::HELL.at("schrift_leise")));
        // A hit without address enables only rejecting; no selection disables all three.
        d.tabelle->selectRow(2);
        QVERIFY(d.btn_ablehnen->isEnabled());
        QVERIFY(!d.btn_uebernehmen->isEnabled());
        QVERIFY(!d.btn_oeffnen->isEnabled());
        d.tabelle->clearSelection();
        QVERIFY(!d.btn_ablehnen->isEnabled());
        QVERIFY(!d.btn_uebernehmen->isEnabled());
        QCOMPARE(d._gewaehlter_treffer(), nullptr);
        d.treffer = basis::Json::array();
        d._tabelle_fuellen();
        QCOMPARE(d.tabelle->rowCount(), 0);
        QCOMPARE(d._gewaehlter_treffer(), nullptr);
    }

    // A template hit whose price element shows only a struck price: the tile's text decides.
    void antwort_liest_die_kachel() {
        Aufbau a;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        // The characters U+E000 and U+E001 enclose the struck price. With that part left out,
        // preis_text holds no price, while the text of the tile still holds 12,49 €, which is read
        // as 12.49.
        const basis::Json karten = basis::Json::array(
            {{{"titel", "Kaffee Bohnen Rot"}, {"preis_text", "\uE00015,99 €\uE001"},
              {"kachel_text", "Kaffee Bohnen Rot\n\uE00015,99 €\uE001 12,49 €"}, {"url", "https://www.mein-shop.test/p/4"}}});
        d._treffer_bewerten(antwort(karten), s("mein-shop.test"));
        QCOMPARE(d.treffer.size(), size_t(1));
        QCOMPARE(d.treffer[0]["preis"].get<double>(), 12.49);
    }

    void antwort_lesen() {
        // The hit script's answer, as the page gives it, fills the table in the order of the
        // matcher's list; the reading is kept with the domain it was searched at.
        Aufbau a;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        // The decision is stored under k-1 while the article is K-1. It still has to apply below,
        // so the article number is matched without regard to case.
        a.db->match_merken(s("k-1"), s("mein-shop.test"), s("https://www.mein-shop.test/p/2"), s("abgelehnt"));
        // One card has a full price and an EAN in its text, one has an unreadable price and an
        // address rejected before, and one has an address that cannot be opened.
        const basis::Json karten = basis::Json::array(
            {{{"titel", "Kaffee Crema 1 kg"}, {"preis_text", "12,99 €"}, {"url", "https://www.mein-shop.test/p/1"},
              {"rohtext", "Kaffee Crema 1 kg EAN 4006381333931 12,99 €"}},
             {{"titel", "Kaffee Espresso"}, {"preis_text", "keiner"}, {"url", "https://www.mein-shop.test/p/2"}},
             {{"titel", "Tee"}, {"preis_text", ""}, {"url", "javascript:alert(1)"}}});
        d._treffer_bewerten(antwort(karten), s("mein-shop.test"));
        QCOMPARE(d.treffer_domain, s("mein-shop.test"));
        QCOMPARE(d.treffer.size(), size_t(3));
        QCOMPARE(d.tabelle->rowCount(), 2);  // the rejected one is hidden
        for (int r = 0; r < d.tabelle->rowCount(); ++r) {
            // A table row is not an index into d.treffer, because hidden hits are skipped.
            // _sichtbar translates it: if the rejected hit stood at index 1, row 1 would show the
            // record at index 2.
            const basis::Json& h = d.treffer[static_cast<size_t>(d._sichtbar[static_cast<size_t>(r)])];
            QCOMPARE(zelle(d.tabelle, r, 0), QString::number(h["punkte"].get<int>()) + s(" %"));
            QCOMPARE(zelle(d.tabelle, r, 2), QString::fromStdString(h["titel"].get<std::string>()));
            QVERIFY(h.contains("stufe") && h.contains("gruende") && h.contains("_zuordnungsanzeige"));
        }
        for (size_t i = 1; i < d.treffer.size(); ++i)
            QVERIFY(d.treffer[i - 1]["punkte"].get<int>() >= d.treffer[i]["punkte"].get<int>());
        // The position of the hits depends on the matcher's points, so they are told apart by
        // their address.
        for (const basis::Json& h : d.treffer) {
            const std::string url = h["url"].get<std::string>();
            if (url == "https://www.mein-shop.test/p/1") {
                QCOMPARE(h["preis"].get<double>(), 12.99);
                QCOMPARE(h["waehrung"].get<std::string>(), std::string("EUR"));
            } else if (url == "https://www.mein-shop.test/p/2") {
                QVERIFY(h["preis"].is_null());
                QCOMPARE(h["entscheidung"].get<std::string>(), std::string("abgelehnt"));
            } else {
                // The page's script link is no address.
                QCOMPARE(url, std::string());
                QCOMPARE(h["entscheidung"].get<std::string>(), std::string());
            }
        }
        QVERIFY(d.btn_pruefen->isEnabled());

        // Unreadable answers empty the table; the check button keeps its state.
        for (const QVariant& roh : {QVariant(), QVariant(s("kein json")), antwort(basis::Json::array()), QVariant(17)}) {
            // The first round meets the two rows read above, so it shows that an answer without
            // hits drops the old ones. The four answers are no value, a text that is no JSON, an
            // empty list and a value that is no text.
            d._treffer_bewerten(roh, s("mein-shop.test"));
            QCOMPARE(d.tabelle->rowCount(), 0);
            QVERIFY(d.treffer.empty());
            QVERIFY(d.status->text().startsWith(s("Es wurden keine Treffer gelesen.")));
            QVERIFY(d.btn_pruefen->isEnabled());
        }
    }

    void ablehnen() {
        Aufbau a;
        a.vorlage(s("mein-shop.test"));
        a.vorlage(s("anderer.test"));
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        // B has no address, so its decision is stored under the empty string as key.
        d.treffer = basis::Json::array({hit("A", 80, "https://x.test/a"), hit("B", 70, "")});
        // The hits were not read from a page, so the domain they belong to has to be set by hand;
        // decisions are stored under it.
        d.treffer_domain = s("mein-shop.test");
        d._tabelle_fuellen();
        // The retailer choice moves on; the table and its decisions stay with the search's domain.
        d.shopwahl->setCurrentIndex(d.shopwahl->findData(s("anderer.test")));
        QCOMPARE(d.tabelle->rowCount(), 2);
        // The lower row goes first: once B is rejected it disappears, and A is still row 0 for the
        // next step.
        d.tabelle->selectRow(1);
        d.treffer_ablehnen();
        d.tabelle->selectRow(0);
        d.treffer_ablehnen();
        d.opt_abgelehnte->setChecked(true);
        d.tabelle->selectRow(0);
        // A is rejected a second time. The count of two below shows that this overwrites the
        // stored decision and does not add another.
        d.treffer_ablehnen();
        const QMap<QString, QString> gemerkt = a.db->match_entscheidungen(s("K-1"), s("mein-shop.test"));
        QCOMPARE(gemerkt.size(), 2);
        QCOMPARE(gemerkt.value(QString()), s("abgelehnt"));
        QCOMPARE(gemerkt.value(s("https://x.test/a")), s("abgelehnt"));
        QVERIFY(a.db->match_entscheidungen(s("K-1"), s("anderer.test")).isEmpty());
        // The box for rejected hits is ticked, so both stay visible after the table was filled
        // again.
        QCOMPARE(d.tabelle->rowCount(), 2);
        QCOMPARE(d.status->text(), s("Treffer abgelehnt – er wird künftig nicht mehr vorgeschlagen."));
    }

    void uebernehmen_data() {
        QTest::addColumn<int>("punkte");
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("gefragt");
        QTest::addColumn<bool>("angenommen");
        // -1: nothing queued, the box is closed as with Escape.
        QTest::newRow("45 ohne Frage") << 45 << -1 << false << true;
        QTest::newRow("44 ja") << 44 << int(QMessageBox::Yes) << true << true;
        QTest::newRow("44 nein") << 44 << int(QMessageBox::No) << true << false;
        QTest::newRow("44 geschlossen") << 44 << -1 << true << false;
    }
    void uebernehmen() {
        QFETCH(int, punkte);
        QFETCH(int, antwort);
        QFETCH(bool, gefragt);
        QFETCH(bool, angenommen);
        Aufbau a;
        a.vorlage(s("mein-shop.test"));
        a.vorlage(s("anderer.test"));
        testbib::Antworten antworten;
        // The answer is queued before the box opens, because the box blocks until it is closed.
        // Without a queued answer it closes as if cancelled, which counts as no.
        if (antwort >= 0) antworten.knopf(static_cast<QMessageBox::StandardButton>(antwort));
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        basis::Json h = hit("Kaffee <i>Crema</i>", punkte, "https://www.mein-shop.test/p/7");
        h["preis"] = 4.5;
        d.treffer = basis::Json::array({h});
        d.treffer_domain = s("mein-shop.test");
        d._tabelle_fuellen();
        // The choice now shows another retailer than the one searched. The domain in the result
        // and the stored decision have to come from treffer_domain.
        d.shopwahl->setCurrentIndex(d.shopwahl->findData(s("anderer.test")));
        // No row is selected by hand; filling the table has already selected the only hit.
        d.treffer_uebernehmen();
        QCOMPARE(antworten.gefragt().size(), gefragt ? 1 : 0);
        if (gefragt) {
            QCOMPARE(antworten.gefragt()[0].titel, s("Unsicherer Treffer"));
            // The number can stand in the text because the rows that ask all have 44 points, and
            // prüfen is the stage hit() sets. The title's markup has to arrive unchanged.
            QCOMPARE(antworten.gefragt()[0].text, s("Dieser Treffer erreicht nur 44 Punkte (prüfen).\n\nKaffee <i>Crema</i>\n\n"
                                                   "Trotzdem als Wettbewerbsquelle übernehmen?"));
        }
        // A QDialog has the result Rejected from the start, so the declined rows check that the
        // dialog was not accepted.
        QCOMPARE(d.result(), angenommen ? int(QDialog::Accepted) : int(QDialog::Rejected));
        const QMap<QString, QString> gemerkt = a.db->match_entscheidungen(s("K-1"));
        if (!angenommen) {
            QVERIFY(!d.uebernommen);
            QVERIFY(gemerkt.isEmpty());
            // Without an adopted hit uebernommen holds no value, and the lines below dereference
            // it.
            return;
        }
        QVERIFY(d.uebernommen);
        // Comparing the whole text also fixes the order of the keys and shows that the null
        // currency of the hit is not carried over.
        QCOMPARE(QString::fromStdString(basis::json_text(*d.uebernommen, basis::JsonStil::kompakt)),
                 s("{\"url\":\"https://www.mein-shop.test/p/7\",\"titel\":\"Kaffee <i>Crema</i>\",\"punkte\":") +
                     QString::number(punkte) + s(",\"domain\":\"mein-shop.test\",\"preis\":4.5}"));
        QCOMPARE(a.db->match_entscheidungen(s("K-1"), s("mein-shop.test")).value(s("https://www.mein-shop.test/p/7")),
                 s("bestaetigt"));
        QVERIFY(a.db->match_entscheidungen(s("K-1"), s("anderer.test")).isEmpty());
    }

    // A result card may link to another shop: such a hit is marked, cannot be adopted under
    // the retailer searched, and leaves no decision behind.
    void fremder_treffer_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fremd");
        QTest::newRow("gleicher Host") << s("https://www.mein-shop.test/p/7") << false;
        QTest::newRow("Domain selbst") << s("https://mein-shop.test/p/7") << false;
        QTest::newRow("Unterdomain") << s("https://m.shop.mein-shop.test/p/7") << false;
        QTest::newRow("anderer Händler") << s("https://www.anderer.test/p/7") << true;
        QTest::newRow("nur Endung gleich") << s("https://keinmein-shop.test/p/7") << true;
        QTest::newRow("Domain als Unterdomain") << s("https://mein-shop.test.boese.test/p/7") << true;
    }
    void fremder_treffer() {
        QFETCH(QString, url);
        QFETCH(bool, fremd);
        QCOMPARE(suchen::bei_anderem_haendler(url, s("mein-shop.test")), fremd);
        Aufbau a;
        a.vorlage(s("mein-shop.test"));
        testbib::Antworten antworten;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // while hit() builds the record.
        d.treffer = basis::Json::array({hit("Kaffee Crema Bohnen 1 kg", 90, url.toUtf8().constData())});
        d.treffer_domain = s("mein-shop.test");
        d._tabelle_fuellen();
        d.tabelle->selectRow(0);
        // Row 0 may be selected since the table was filled, and selecting it again need not signal
        // a change, so the handler is called directly.
        d._auswahl_geaendert();
        QCOMPARE(d.btn_uebernehmen->isEnabled(), !fremd);
        QCOMPARE(zelle(d.tabelle, 0, 5).contains(s("bei einem anderen Händler")), fremd);
        // The call bypasses the disabled button, so the method has to refuse a foreign hit itself.
        // At 90 points no question is due, which is why an empty list of questions is expected in
        // all rows.
        d.treffer_uebernehmen();
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(bool(d.uebernommen), !fremd);
        QCOMPARE(a.db->match_entscheidungen(s("K-1")).isEmpty(), fremd);
        if (fremd) QVERIFY(d.status->text().startsWith(s("Der Treffer liegt bei einem anderen Händler")));
    }

    void einrichten_und_woerterbuch() {
        Aufbau a;
        a.quelle(s("https://www.b-shop.test/x"));
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, true);
        QStringList aufrufe;
        // The function records its arguments and returns true if a search was saved. A wrong
        // parent or another domain gives false and saves nothing, which lets the first call below
        // act as a window closed without saving. The profile is that of the article, the theme
        // that of the dialog.
        d.einrichten = [&](db::Datenbank& db, const QString& domain, QWidget* eltern, const QString& profil,
                           std::optional<bool> dunkel) -> bool {
            aufrufe << domain + u'|' + profil + u'|' + (dunkel.value_or(false) ? s("dunkel") : s("hell"));
            if (eltern != &d) return false;
            if (domain != s("b-shop.test")) return false;
            db.suchvorlage_speichern(domain, basis::Json{{"such_url", "https://www.b-shop.test/?q={suche}"}});
            return true;
        };
        const QString vorher = d.status->text();
        d.suche_einrichten();  // the article's own retailer, closed without saving
        QCOMPARE(d.status->text(), vorher);
        d.shopwahl->setCurrentIndex(d.shopwahl->findData(s("b-shop.test")));
        d.suche_einrichten();
        QCOMPARE(aufrufe, QStringList({s("mein-shop.test|Standard|dunkel"), s("b-shop.test|Standard|dunkel")}));
        // Filled again: the article's own retailer is current again, the saved one without suffix.
        QCOMPARE(d.shopwahl->currentData().toString(), s("mein-shop.test"));
        QCOMPARE(d.shopwahl->itemText(d.shopwahl->findData(s("b-shop.test"))), s("b-shop.test"));
        QCOMPARE(d.status->text(), s("Suche für b-shop.test eingerichtet."));

        bool geaendert = false;
        QString probe;
        // geaendert is captured by reference, so the same function first reports an unchanged
        // dictionary and later a changed one.
        d.woerterbuch = [&](db::Datenbank&, QWidget*, const QString& text) {
            probe = text;
            return geaendert;
        };
        // The lower score stands first on purpose: as long as A is in row 0, the list has not been
        // scored and sorted again.
        d.treffer = basis::Json::array({hit("A", 10), hit("B", 90)});
        d._tabelle_fuellen();
        d._begriffe = QStringList{s("x"), s("y"), s("z")};
        // A position other than 0 shows whether the proposals were formed anew, since that sets it
        // back to the start.
        d._begriff_nummer = 2;
        d.woerterbuch_pflegen();
        QCOMPARE(probe, s("Kaffee Crema Bohnen 1 kg"));
        QCOMPARE(d._begriff_nummer, 2);
        QCOMPARE(zelle(d.tabelle, 0, 2), s("A"));  // not scored again
        geaendert = true;
        d.woerterbuch_pflegen();
        QCOMPARE(d._begriff_nummer, 0);
        QCOMPARE(d._begriffe, matcher::suchbegriffe(basis::Json{{"ean", ""},
                                                                 {"hersteller_nr", ""},
                                                                 {"marke", "Röstwerk"},
                                                                 {"bezeichnung", "Kaffee Crema Bohnen 1 kg"}}));
        QVERIFY(d.treffer[0].contains("_zuordnungsanzeige"));  // scored again
        QCOMPARE(d.status->text(), s("Wörterbuch geändert – Suchbegriffe neu gebildet."));
    }

    // Scoring again after the dictionary changed or a check ended keeps the decisions of the
    // retailer the hits were searched at, even when the choice shows another one by then;
    // the two retailers hold opposite decisions for the same addresses.
    void neu_bewerten_beim_gesuchten_haendler_data() {
        QTest::addColumn<bool>("durch_pruefung");
        QTest::newRow("Wörterbuch geändert") << false;
        QTest::newRow("Prüfung beendet") << true;
    }
    void neu_bewerten_beim_gesuchten_haendler() {
        QFETCH(bool, durch_pruefung);
        Aufbau a;
        a.vorlage(s("mein-shop.test"));
        a.vorlage(s("anderer.test"));
        const QString abgelehnt = s("https://www.mein-shop.test/p/2");
        const QString bestaetigt = s("https://www.mein-shop.test/p/3");
        a.db->match_merken(s("K-1"), s("mein-shop.test"), abgelehnt, s("abgelehnt"));
        a.db->match_merken(s("K-1"), s("mein-shop.test"), bestaetigt, s("bestaetigt"));
        a.db->match_merken(s("K-1"), s("anderer.test"), abgelehnt, s("bestaetigt"));
        a.db->match_merken(s("K-1"), s("anderer.test"), bestaetigt, s("abgelehnt"));
        // The clock is created before the dialog, so it is there when the check registers its
        // timers and is destroyed after the dialog.
        basis::TestUhr uhr;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.woerterbuch = [](db::Datenbank&, QWidget*, const QString&) { return true; };
        basis::Json zwei = hit("Kaffee Crema Bohnen 1 kg", 80, "https://www.mein-shop.test/p/2");
        basis::Json drei = hit("Kaffee Crema Bohnen 500 g", 70, "https://www.mein-shop.test/p/3");
        // Read already, so the check visits only the hit without a web address and ends on the clock.
        zwei["geprueft"] = true;
        drei["geprueft"] = true;
        d.treffer = basis::Json::array({zwei, drei, hit("Kaffee", 60, "ftp://www.mein-shop.test/p/4")});
        d.treffer_domain = s("mein-shop.test");
        d._tabelle_fuellen();
        d.shopwahl->setCurrentIndex(d.shopwahl->findData(s("anderer.test")));
        QCOMPARE(d.shopwahl->currentData().toString(), s("anderer.test"));
        if (durch_pruefung) {
            d.top_treffer_pruefen();
            QVERIFY(d.pruefung_laeuft());
            // Running the clock forward by 1000 replaces real waiting; it is enough for the check
            // to finish, and its end triggers the scoring.
            uhr.vorspulen(1000);
            QVERIFY(!d.pruefung_laeuft());
        } else {
            d.woerterbuch_pflegen();
        }
        // Scoring may reorder the hits, so the decisions are looked up by address and not by
        // position.
        QMap<QString, QString> entscheidungen;
        for (const basis::Json& h : d.treffer)
            entscheidungen.insert(QString::fromStdString(h["url"].get<std::string>()),
                                  QString::fromStdString(h["entscheidung"].get<std::string>()));
        QCOMPARE(entscheidungen.value(abgelehnt), s("abgelehnt"));
        QCOMPARE(entscheidungen.value(bestaetigt), s("bestaetigt"));
        // The rejected hit is hidden, the confirmed one shown in bold.
        QCOMPARE(d.tabelle->rowCount(), 2);
        int fett = 0;
        for (int r = 0; r < d.tabelle->rowCount(); ++r) {
            // The 1 kg hit is the one rejected at mein-shop.test. With the decisions of
            // anderer.test the two would swap: this title would appear in bold and the 500 g one
            // would be hidden.
            QVERIFY(zelle(d.tabelle, r, 2) != s("Kaffee Crema Bohnen 1 kg"));
            if (d.tabelle->item(r, 2)->font().bold()) {
                QCOMPARE(zelle(d.tabelle, r, 2), s("Kaffee Crema Bohnen 500 g"));
                ++fett;
            }
        }
        QCOMPARE(fett, 1);
    }

    // Closing without a choice leaves uebernommen empty, so a caller can tell it from an adopted
    // hit.
    void schliessen_ohne_ergebnis() {
        Aufbau a;
        suchen::SuchDialog d(*a.db, a.artikel(), nullptr, false);
        d.btn_keiner->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.uebernommen);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc file has to be included
// after it; without that the meta-object code is missing when linking.
KELVARO_WEBTEST_MAIN(TestSuchdialog)
#include "test_suchdialog.moc"
