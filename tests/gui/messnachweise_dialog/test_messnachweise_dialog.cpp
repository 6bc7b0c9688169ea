// The evidence viewer of stored readings: the list of readings with its cells, the evidence
// text of the chosen reading, the technical-details switch and its setting, and the commands
// (product page, copy, price-change receipts).
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/haendlerzelle.h"
#include "bib/sprache.h"
#include "db/datenbank.h"
#include "messnachweise_dialog/messnachweise_dialog.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Wert;
using messnachweise_dialog::MessnachweiseDialog;

namespace {

// The literals hold umlauts, "·", "€" and dashes, so they are decoded as UTF-8. Read as Latin-1,
// one such character would become several, and comparisons with the dialog's texts would fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// A full record as the run's writer stores it.
const char* VOLLER_NACHWEIS = R"({"schema_version":1,"regel_version":"produkt-html/1","status":"preis_bestaetigt",
"ergebnis_status":"ok","quelle":{"art":"browser-dom","url":"https://www.shop.test/a","domain":"shop.test",
"profil":"Markt Nord","sha256":"0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0",
"fingerabdruck_art":"messdaten"},"messwert":{"preis":12.5,"waehrung":"EUR","titel":"Kaffee 500 g","rohtext":"12,50 €"},
"identitaet":{"ean":"4001234567890","hersteller_nr":"","haendler_nr":"H-1","marke":"Röstwerk","inhalt":"500 g",
"bezeichnung":"Kaffee"},"zuordnung":{"stufe":"stark","grund":"EAN/GTIN","code":"ean_gleich"},
"felder":[{"name":"Preis","wert":"12,50 €","status":"ok","preisstelle":".preis"},
{"name":"Marke","wert":"Röstwerk","status":"ok","preisstelle":""}],
"entscheidung":{"uebernommen":true,"grund":"preisfeld_bestaetigt"},"textnachweis":"Kaffee 500 g 12,50 €"})";

// The full pane text for VOLLER_NACHWEIS with the technical switch off, compared character by
// character. The product line comes from the record's title, not from the article's own name
// "Kaffee Hausmarke". The empty `hersteller_nr` gets no line, and the numeric price 12.5 with
// "EUR" becomes "12,50 EUR", while the field's page text "12,50 €" stays as stored.
const char* VOLLER_TEXT =
    "Entscheidung: Übernommen\n"
    "Warum: Preisfeld lieferte einen numerischen, bestätigten Wert.\n"
    "Status: in Ordnung\n"
    "Preis: 12,50 EUR\n"
    "Produkt: Kaffee 500 g\n"
    "Produktzuordnung: Eindeutig über EAN zugeordnet\n"
    "Warum: Die gelesene EAN/GTIN stimmt mit dem eigenen Artikel überein.\n"
    "Quelle: Seite im Browser\n"
    "Markt / Profil: Markt Nord\n"
    "URL: https://www.shop.test/a\n"
    "\n"
    "Identitätsmerkmale\n"
    "  EAN/GTIN: 4001234567890\n"
    "  Händler-Artikelnummer: H-1\n"
    "  Marke: Röstwerk\n"
    "  Inhalt: 500 g\n"
    "\n"
    "Geprüfte Felder\n"
    "  Preis: 12,50 €  [in Ordnung]\n"
    "  Marke: Röstwerk  [in Ordnung]";

// The same record with the switch on. It repeats VOLLER_TEXT and adds the "Preisstelle" line plus
// the closing technical block, so a change in wording has to be made in both constants. The field
// "Marke" has an empty `preisstelle` and therefore gets no extra line.
const char* VOLLER_TEXT_TECHNIK =
    "Entscheidung: Übernommen\n"
    "Warum: Preisfeld lieferte einen numerischen, bestätigten Wert.\n"
    "Status: in Ordnung\n"
    "Preis: 12,50 EUR\n"
    "Produkt: Kaffee 500 g\n"
    "Produktzuordnung: Eindeutig über EAN zugeordnet\n"
    "Warum: Die gelesene EAN/GTIN stimmt mit dem eigenen Artikel überein.\n"
    "Quelle: Seite im Browser\n"
    "Markt / Profil: Markt Nord\n"
    "URL: https://www.shop.test/a\n"
    "\n"
    "Identitätsmerkmale\n"
    "  EAN/GTIN: 4001234567890\n"
    "  Händler-Artikelnummer: H-1\n"
    "  Marke: Röstwerk\n"
    "  Inhalt: 500 g\n"
    "\n"
    "Geprüfte Felder\n"
    "  Preis: 12,50 €  [in Ordnung]\n"
    "    Preisstelle: .preis\n"
    "  Marke: Röstwerk  [in Ordnung]\n"
    "\n"
    "Technische Details\n"
    "  Fingerabdruck: 0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0\n"
    "  Fingerabdruck bezieht sich auf: Messdaten";

// The text a tooltip shows (rich text read back as the user sees it).
QString tooltip_text(const QString& tooltip) {
    QTextDocument dok;
    dok.setHtml(tooltip);
    // Zero-width spaces are invisible to the user but would make the text differ from the cell's
    // plain text, with which `zellen` compares it.
    return dok.toPlainText().remove(QChar(0x200B));
}

}  // namespace

// Tests the dialog against a real database that `init` creates anew for each test. The helpers
// write articles, readings and receipts by SQL, and a test builds the dialog after its rows are
// stored. Widgets are found by object name, so these names are part of what the tests rely on:
// after a renaming, `findChild` returns null and the accessors' callers dereference it.
class TestMessnachweiseDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that even without `cleanup` the database would be destroyed
    // first, since members go in reverse order of declaration.
    std::unique_ptr<Datenbank> db;

    // Stores one article and returns its row id, which the readings and the dialog refer to. The
    // name "Kaffee Hausmarke" is fixed, and `detailzeilen` expects it as the product line when a
    // record has no title of its own.
    qint64 quelle(const QString& nummer = s("A-1"), const QString& url = s("https://www.shop.test/a"),
                  const QString& profil = s("Standard")) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) VALUES (?, ?, ?, ?)",
                           {nummer, s("Kaffee Hausmarke"), url, profil});
        // Read right after the insert, because a further insert on this connection would replace
        // the value.
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Stores one reading and returns its id. The raw text is fixed at '1,50 €' whatever `preis`
    // says, so a test may expect "Preis: 12,50 EUR" next to "Rohtext: 1,50 €". `Wert()` stores
    // NULL, while `Wert(s(""))` stores an empty text; both stand for a reading without a
    // structured record. `zeitpunkt` is stored unchecked, which lets tests pass texts that are no
    // date.
    qint64 lesung(qint64 artikel_id, const Wert& nachweis, const Wert& preis = Wert(1.5),
                  const QString& waehrung = s("EUR"), const QString& status = s("ok"),
                  const QString& zeitpunkt = s("2026-05-01T08:05:09")) {
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status, werte_json, "
                           u"nachweis_json, aktion) VALUES (?, ?, ?, ?, '1,50 €', ?, '{}', ?, 0)",
                           {artikel_id, zeitpunkt, preis, waehrung, status, nachweis});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Stores one price-change receipt, from 2.0 to 2.5, hence 25.0 percent. Its existence for one
    // of the dialog's articles is what enables the receipts button; the tests don't look at the
    // receipt's contents.
    void beleg(qint64 artikel_id) {
        db->con.ausfuehren(u"INSERT INTO preisbeleg (artikel_id, zeitpunkt, alter_preis, neuer_preis, aenderung_prozent, "
                           u"waehrung, titel, url, textnachweis) VALUES (?, '2026-05-01T08:00:00', 2.0, 2.5, 25.0, "
                           u"'EUR', 'Kaffee', 'https://www.shop.test/a', 'Kaffee 2,50')",
                           {artikel_id});
        db->con.commit();
    }

    static QTableWidget* tabelle(MessnachweiseDialog& d) {
        return d.findChild<QTableWidget*>(QStringLiteral("messnachweise_tabelle"));
    }
    static QPlainTextEdit* details(MessnachweiseDialog& d) {
        return d.findChild<QPlainTextEdit*>(QStringLiteral("messnachweise_details"));
    }
    static QCheckBox* technik(MessnachweiseDialog& d) {
        return d.findChild<QCheckBox*>(QStringLiteral("messnachweise_technik"));
    }
    // Takes the part of the object name after the shared prefix: "quelle" looks up
    // "messnachweise_quelle". A misspelt name gives null, which shows up as a crash in the test,
    // not as a failed comparison.
    static QPushButton* knopf(MessnachweiseDialog& d, const char* name) {
        return d.findChild<QPushButton*>(QLatin1String("messnachweise_") + QLatin1String(name));
    }
    // Returns the six cell texts in column order: time, own number, retailer with profile, result,
    // price, product match. The row must exist and be filled, because `item()` returns null for an
    // empty place.
    static QStringList zeile(MessnachweiseDialog& d, int r) {
        QStringList texte;
        for (int c = 0; c < 6; ++c) texte << tabelle(d)->item(r, c)->text();
        return texte;
    }
    // The default "fehlt" tells a missing settings row apart from a stored "0", which both mean
    // that the switch is off.
    QString technik_einstellung() { return db->einstellung(QStringLiteral("messnachweise_technik"), s("fehlt")); }

private slots:
    // The data folder has to stand before the database is opened, as `Datenbank` is given no path
    // here. German is chosen explicitly because the expected texts are German, and because another
    // test switches to English.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        sprache::waehlen(QStringLiteral("de"));
        db = std::make_unique<Datenbank>();
    }
    // Qt Test also calls this after a failed test. The database is closed before its folder goes,
    // the reverse of `init`.
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // The ids 5, 3, 5, 7 become 5, 3, 7: a duplicate drops out and the first occurrence keeps its
    // place. None of these articles exists in the fresh database, so this also covers building the
    // window for ids that yield no rows.
    void fenster_und_ids() {
        MessnachweiseDialog d(*db, {5, 3, 5, 7});
        QCOMPARE(d.artikelIds(), (QList<qint64>{5, 3, 7}));
        QCOMPARE(d.windowTitle(), s("Prüfnachweise der Abfragen"));
        QCOMPARE(d.size(), QSize(1040, 720));
        QCOMPARE(d.minimumSize(), QSize(620, 440));
        QVERIFY(d.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(d.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(d.isSizeGripEnabled());
        QStringList kopf;
        for (int c = 0; c < tabelle(d)->columnCount(); ++c) kopf << tabelle(d)->horizontalHeaderItem(c)->text();
        QCOMPARE(kopf, (QStringList{s("Zeitpunkt"), s("Eigene Nr."), s("Händler / Profil"), s("Ergebnis"), s("Preis"),
                                    s("Produktzuordnung")}));
        QCOMPARE(tabelle(d)->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(tabelle(d)->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void ohne_lesungen_data() {
        QTest::addColumn<bool>("mit_beleg");
        QTest::newRow("ohne Belege") << false;
        QTest::newRow("mit Belegen") << true;
    }
    // Product page and copy need a chosen reading, but the receipts button depends on stored
    // receipts alone. With a receipt and no reading it must therefore be enabled beside two
    // disabled buttons.
    void ohne_lesungen() {
        QFETCH(bool, mit_beleg);
        const qint64 a = quelle();
        if (mit_beleg) beleg(a);
        MessnachweiseDialog d(*db, {a});
        QCOMPARE(tabelle(d)->rowCount(), 0);
        QVERIFY(tabelle(d)->selectedItems().isEmpty());
        QVERIFY(!knopf(d, "quelle")->isEnabled());
        QVERIFY(!knopf(d, "kopieren")->isEnabled());
        QCOMPARE(knopf(d, "preisbelege")->isEnabled(), mit_beleg);
        QVERIFY(details(d)->toPlainText().isEmpty());
        // The hint is the placeholder and not pane content, so the text itself must be empty, as
        // checked before.
        QCOMPARE(details(d)->placeholderText(), s("Kein Nachweis ausgewählt."));
        // No detail was ever composed: the switch keeps its construction tooltip.
        QVERIFY(technik(d)->toolTip().startsWith(s("Zeigt technische Preisstellen")));
        QVERIFY(technik(d)->toolTip().contains(s("Alteinträge")));
    }

    // Columns 2 to 5 of one reading; columns 0 and 1 are covered by `zeit_und_nummer`.
    void zellen_data() {
        QTest::addColumn<QString>("nachweis");
        // `preis`, `waehrung` and `status` are the columns of the stored reading, which may
        // contradict the record in `nachweis`. The rows below show which of the two sources wins
        // for each cell.
        QTest::addColumn<Wert>("preis");
        QTest::addColumn<QString>("waehrung");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QStringList>("zellen");
        const QString url = s("https://www.shop.test/a");
        const QString p = s("Standard");
        // Record and row disagree on the price, 12.5 against 1.5, and the record wins: the cell
        // shows "12,50 EUR".
        QTest::newRow("voll") << s(VOLLER_NACHWEIS) << Wert(1.5) << s("EUR") << s("ok") << url << p
                              << QStringList{s("shop.test · Standard"), s("Übernommen"), s("12,50 EUR"), s("EAN eindeutig")};
        // A price that is present but null means that nothing was read. The row's 9.99 must not
        // stand in for it, so the cell shows a dash.
        QTest::newRow("preis null verdeckt den Zeilenpreis")
            << s(R"({"messwert":{"preis":null,"waehrung":"EUR"},"entscheidung":{"uebernommen":false}})") << Wert(9.99)
            << s("EUR") << s("ok") << url << p
            << QStringList{s("shop.test · Standard"), s("Nicht übernommen"), s("—"), s("Zuordnung offen")};
        // Without a `messwert` object the price falls back to the row: 1234.5 and "EUR" give
        // "1.234,50 EUR". The record has no decision either, which counts as not accepted.
        QTest::newRow("ohne messwert: Zeilenpreis") << s(R"({"status":"nicht_uebernommen"})") << Wert(1234.5) << s("EUR")
                                                   << s("ok") << url << p
                                                   << QStringList{s("shop.test · Standard"), s("Nicht übernommen"),
                                                                  s("1.234,50 EUR"), s("Zuordnung offen")};
        QTest::newRow("ohne Währung keine Leerstelle")
            << s(R"({"messwert":{"preis":1234.5},"entscheidung":{"uebernommen":true}})") << Wert() << s("") << s("ok")
            << url << p << QStringList{s("shop.test · Standard"), s("Übernommen"), s("1.234,50"), s("Zuordnung offen")};
        // Any non-empty JSON object counts as a record, even if it holds no known key. The result
        // and match cells therefore show the wording for records, not "Alteintrag" and the row's
        // status.
        QTest::newRow("Zeilenpreis ohne Währung") << s(R"({"x":1})") << Wert(1234.5) << s("") << s("ok") << url << p
                                                 << QStringList{s("shop.test · Standard"), s("Nicht übernommen"),
                                                                s("1.234,50"), s("Zuordnung offen")};
        // The text "true" is not the JSON value true, so the reading counts as not accepted. A
        // lenient conversion would turn this cell into "Übernommen".
        QTest::newRow("übernommen nur als JSON true")
            << s(R"({"entscheidung":{"uebernommen":"true"},"zuordnung":{"stufe":"schwach","grund":"Bezeichnung + Inhalt"}})")
            << Wert() << s("") << s("ok") << url << p
            << QStringList{s("shop.test · Standard"), s("Nicht übernommen"), s("—"), s("Schwach belegt")};
        // Without a record, the result cell shows the row's status in words ("ok" becomes "in
        // Ordnung") and the price comes from the row.
        QTest::newRow("Alteintrag leer") << s("") << Wert(1.5) << s("EUR") << s("ok") << url << p
                                         << QStringList{s("shop.test · Standard"), s("in Ordnung"), s("1,50 EUR"), s("Alteintrag")};
        QTest::newRow("Alteintrag ohne Status") << s("") << Wert() << s("EUR") << s("") << url << p
                                                << QStringList{s("shop.test · Standard"), s("—"), s("—"), s("Alteintrag")};
        // An empty object carries no evidence and is treated like a missing record. A status
        // without a wording of its own appears as stored.
        QTest::newRow("leeres Objekt") << s("{}") << Wert(2.0) << s("EUR") << s("Zeitüberschreitung") << url << p
                                       << QStringList{s("shop.test · Standard"), s("Zeitüberschreitung"), s("2,00 EUR"),
                                                      s("Alteintrag")};
        // Valid JSON that is not an object is handled like broken JSON: the reading is shown as an
        // old entry and the dialog still opens.
        QTest::newRow("JSON-Liste") << s("[1,2]") << Wert(2.0) << s("EUR") << s("ok") << url << p
                                    << QStringList{s("shop.test · Standard"), s("in Ordnung"), s("2,00 EUR"), s("Alteintrag")};
        QTest::newRow("kaputtes JSON") << s("{\"messwert\":") << Wert(2.0) << s("EUR") << s("ok") << url << p
                                       << QStringList{s("shop.test · Standard"), s("in Ordnung"), s("2,00 EUR"), s("Alteintrag")};
        // The record itself is an object, so it is no old entry, but its parts have the wrong
        // types and count as absent. The price therefore comes from the row, and a bare `true` in
        // place of the decision object does not count as accepted.
        QTest::newRow("Teile keine Objekte")
            << s(R"({"messwert":[1],"entscheidung":true,"zuordnung":"ean_gleich"})") << Wert(3.0) << s("EUR") << s("ok")
            << url << p << QStringList{s("shop.test · Standard"), s("Nicht übernommen"), s("3,00 EUR"), s("Zuordnung offen")};
        // The separator stays when just the address is missing, which gives the leading blank in "
        // · Markt Süd". The dash appears when address and profile are both empty, as in the next
        // row.
        QTest::newRow("Profil ohne Adresse") << s("") << Wert() << s("") << s("ok") << s("") << s("Markt Süd")
                                             << QStringList{s(" · Markt Süd"), s("in Ordnung"), s("—"), s("Alteintrag")};
        QTest::newRow("weder Adresse noch Profil") << s("") << Wert() << s("") << s("ok") << s("") << s("")
                                                   << QStringList{s("—"), s("in Ordnung"), s("—"), s("Alteintrag")};
        QTest::newRow("Markup bleibt Text") << s("") << Wert() << s("<b>x</b>") << s("<b>x</b>") << url << s("<i>P</i>")
                                            << QStringList{s("shop.test · <i>P</i>"), s("<b>x</b>"), s("—"), s("Alteintrag")};
    }
    void zellen() {
        QFETCH(QString, nachweis);
        QFETCH(Wert, preis);
        QFETCH(QString, waehrung);
        QFETCH(QString, status);
        QFETCH(QString, url);
        QFETCH(QString, profil);
        QFETCH(QStringList, zellen);
        const qint64 a = quelle(s("A-1"), url, profil);
        lesung(a, Wert(nachweis), preis, waehrung, status);
        MessnachweiseDialog d(*db, {a});
        QCOMPARE(tabelle(d)->rowCount(), 1);
        // `mid(2)` drops time and own number, so that index 0 of `zellen` is column 2 of the
        // table.
        QCOMPARE(zeile(d, 0).mid(2), zellen);
        for (int c = 0; c < 6; ++c) {
            const QTableWidgetItem* zelle = tabelle(d)->item(0, c);
            // Reading the tooltip back as rich text must give exactly the cell text. Unescaped
            // markup would lose its tags on the way and differ. The two checks after this one look
            // at the raw tooltip and make sure that the angle brackets were escaped there.
            QCOMPARE(tooltip_text(zelle->toolTip()), zelle->text());
            QVERIFY(!zelle->toolTip().contains(QLatin1String("<b>x")));
            QVERIFY(!zelle->toolTip().contains(QLatin1String("<i>P")));
        }
    }

    // Two long retailers that share their start keep what tells them apart, and the profile
    // after each stays whole in the column's room.
    void haendler_und_profil_im_schmalen_feld() {
        // The two hosts differ only near their end, in "nord" and "sued". Cutting the text at the
        // right would make both look alike and would also lose the profile.
        const qint64 a = quelle(s("A-1"), s("https://www.fachhandel-fuer-gastronomie-und-grossverbraucher-nord.de/p/1"),
                                s("Markt Nord"));
        const qint64 b = quelle(s("A-2"), s("https://www.fachhandel-fuer-gastronomie-und-grossverbraucher-sued.de/p/1"),
                                s("Markt Nord"));
        lesung(a, Wert(s("")));
        lesung(b, Wert(s("")));
        MessnachweiseDialog d(*db, {a, b});
        d.resize(900, 500);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTableWidget* t = tabelle(d);
        // A section in stretch or resize-to-contents mode ignores a width set by code, so the mode
        // is changed before the column is set to 220 pixels.
        t->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
        t->setColumnWidth(2, 220);
        QCoreApplication::processEvents();
        QStringList gezeigt;
        for (int r = 0; r < 2; ++r) {
            const QString text = testbib::gezeigter_haendler(t, t->model()->index(r, 2));
            // Three things must hold together: the profile after the separator is whole, an
            // ellipsis (U+2026) shows that shortening took place, and the result fits the 220
            // pixels. Without the ellipsis check, a font narrow enough for the full text would
            // pass without testing the shortening.
            QVERIFY2(text.endsWith(s(" · Markt Nord")) && text.contains(QChar(0x2026)), qPrintable(text));
            QVERIFY(t->fontMetrics().horizontalAdvance(text) <= 220);
            gezeigt << text;
        }
        // The order of the two rows plays no part here; what counts is that the shortened texts
        // still differ.
        QVERIFY2(gezeigt[0] != gezeigt[1], qPrintable(gezeigt[0]));
    }

    void zeit_und_nummer() {
        const qint64 a = quelle(s("A-7"));
        const qint64 b = quelle(s(""));
        // Covers both ways of showing a time: an ISO text is reformatted without its seconds, and
        // a text that is no date appears as stored. The article with the empty number shows a
        // dash.
        lesung(a, Wert(s("")), Wert(1.0), s("EUR"), s("ok"), s("2024-05-01T08:05:09"));
        lesung(b, Wert(s("")), Wert(1.0), s("EUR"), s("ok"), s("gestern"));
        MessnachweiseDialog d(*db, {a, b});
        QCOMPARE(tabelle(d)->rowCount(), 2);
        // Text order is time order: "gestern" sorts after the ISO date.
        QCOMPARE(zeile(d, 0).mid(0, 2), (QStringList{s("gestern"), s("—")}));
        QCOMPARE(zeile(d, 1).mid(0, 2), (QStringList{s("01.05.2024  08:05"), s("A-7")}));
    }

    void reihenfolge_und_grenze() {
        // The loop stores 251 readings for each of two articles, 502 in all, and two more follow.
        // Of these 504 the dialog may load the newest 500, counted over all its articles together
        // and not per article.
        const qint64 a = quelle(s("A-1"));
        const qint64 b = quelle(s("B-1"));
        // Puts the 502 rows into one transaction, which `commit()` closes after the loop.
        db->con.ausfuehren(u"BEGIN");
        for (int i = 0; i < 251; ++i) {
            const QString zeit = QStringLiteral("2026-01-01T10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'));
            // `mid(5)` cuts off "2026-", so for i = 61 the minute is 61 % 60 = 1 and the stored
            // time is "2025-01-01T10:01:00". Times repeat, but all of them lie before the two
            // readings of 2027.
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status, nachweis_json) "
                               u"VALUES (?, ?, 1.0, 'ok', ''), (?, ?, 1.0, 'ok', '')",
                               {a, QStringLiteral("2025-") + zeit.mid(5), b, QStringLiteral("2025-") + zeit.mid(5)});
        }
        db->con.commit();
        // Two readings with the same time, stored one after the other. The tie is settled by the
        // higher id, so `gleich2` must come first; without such a rule the order of equal times
        // would be left to the database.
        const qint64 gleich1 = lesung(a, Wert(s("")), Wert(1.0), s("EUR"), s("ok"), s("2027-01-01T00:00:00"));
        const qint64 gleich2 = lesung(b, Wert(s("")), Wert(1.0), s("EUR"), s("ok"), s("2027-01-01T00:00:00"));
        MessnachweiseDialog d(*db, {a, b});
        QCOMPARE(tabelle(d)->rowCount(), 500);
        QCOMPARE(d.eintraegeListe().size(), size_t(500));
        QCOMPARE(db::als_ganz(d.eintraegeListe()[0]["id"]), std::optional<qint64>(gleich2));
        QCOMPARE(db::als_ganz(d.eintraegeListe()[1]["id"]), std::optional<qint64>(gleich1));
        QCOMPARE(zeile(d, 0)[1], s("B-1"));
        // The newest reading is already the current one when the window opens, which is why other
        // tests read the details pane without selecting a row.
        QCOMPARE(tabelle(d)->currentRow(), 0);
    }

    void statische_data() {
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<QString>("zeit");
        QTest::addColumn<bool>("objekt");
        QTest::newRow("ISO mit T") << Wert(s("2024-05-01T08:05:09")) << s("01.05.2024  08:05") << false;
        // Seconds and fraction are cut, not rounded: 23:59:59.999 shows as 23:59 and doesn't move
        // to the next day.
        QTest::newRow("ISO mit Blank und Bruch") << Wert(s("2024-05-01 23:59:59.999")) << s("01.05.2024  23:59") << false;
        QTest::newRow("nur Datum") << Wert(s("2024-12-31")) << s("31.12.2024  00:00") << false;
        QTest::newRow("kein Datum") << Wert(s("gestern 8 Uhr")) << s("gestern 8 Uhr") << false;
        // The form is right but the 30th of February doesn't exist. The stored text is shown
        // unchanged and not shifted to a day in March.
        QTest::newRow("unmögliches Datum") << Wert(s("2024-02-30T10:00:00")) << s("2024-02-30T10:00:00") << false;
        QTest::newRow("NULL") << Wert() << s("") << false;
        QTest::newRow("leer") << Wert(s("")) << s("") << false;
        QTest::newRow("Zahl") << Wert(qint64(5)) << s("5") << false;
        QTest::newRow("JSON-Objekt") << Wert(s(R"({"a":1})")) << s(R"({"a":1})") << true;
        QTest::newRow("JSON-Liste") << Wert(s("[1]")) << s("[1]") << false;
        QTest::newRow("JSON-Text") << Wert(s("\"x\"")) << s("\"x\"") << false;
        QTest::newRow("kaputt") << Wert(s("{\"a\":")) << s("{\"a\":") << false;
    }
    void statische() {
        QFETCH(Wert, wert);
        QFETCH(QString, zeit);
        QFETCH(bool, objekt);
        QCOMPARE(MessnachweiseDialog::_zeit(wert), zeit);
        const basis::Json satz = MessnachweiseDialog::_json(wert);
        // `_json` returns an object for whatever was stored. NULL, a number, a list, a JSON string
        // and broken text all give an empty one, so callers can look up keys without checking the
        // type first.
        QVERIFY(satz.is_object());
        QCOMPARE(satz.empty(), !objekt);
    }

    void entscheidungstext_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("uebernommen");
        QTest::addColumn<QString>("satz");
        // A known reason code determines the sentence even where it seems to contradict the flag.
        // The flag `uebernommen` matters just for codes without a sentence of their own.
        QTest::newRow("bestätigt, nicht übernommen") << s("preisfeld_bestaetigt") << false
                                                     << s("Preisfeld lieferte einen numerischen, bestätigten Wert.");
        QTest::newRow("kein Preis, übernommen") << s("kein_bestaetigter_preis") << true
                                                << s("Kein bestätigter Preis wurde als aktueller Wert übernommen.");
        // Codes are compared with regard to case, so the capital "P" makes this one unknown and
        // the general sentence for the flag is used.
        QTest::newRow("Groß geschrieben") << s("Preisfeld_bestaetigt") << true << s("Der Messwert wurde übernommen.");
        QTest::newRow("leer") << s("") << false << s("Der Messwert wurde nicht übernommen.");
    }
    void entscheidungstext() {
        QFETCH(QString, code);
        QFETCH(bool, uebernommen);
        QFETCH(QString, satz);
        QCOMPARE(MessnachweiseDialog::_entscheidung_text(basis::Json(code.toStdString()), uebernommen), satz);
        // A JSON null, as a record without a reason gives, is treated like an empty code.
        QCOMPARE(MessnachweiseDialog::_entscheidung_text(basis::Json(), true), s("Der Messwert wurde übernommen."));
    }

    // The record's codes in words, and numbers from the product data in German form; page
    // texts, other statuses and unknown kinds stand as stored.
    void woerter_statt_rohwerte_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("feld");  // one field entry of the record
        QTest::addColumn<QStringList>("zeilen");
        // A `preisstelle` that starts with "@" marks a value from product data in these rows, so
        // "14.99" is shown as "14,99". The row "seitentext bleibt" has the same value under
        // ".preis" and keeps its point, as page text must be shown as it was read.
        const QString preis = s(R"({"name":"Preis","wert":"14.99","status":"ok","preisstelle":"@price"})");
        QTest::newRow("daten und ok") << s("browser-dom") << s("ok") << preis
                                      << QStringList{s("Status: in Ordnung"), s("Quelle: Seite im Browser"),
                                                     s("  Preis: 14,99  [in Ordnung]")};
        QTest::newRow("prüfen und leer")
            << s("browser-dom") << s("prüfen") << s(R"({"name":"Grundpreis","wert":"","status":"leer","preisstelle":".gp"})")
            << QStringList{s("Status: auffällig – bitte prüfen"), s("  Grundpreis: —  [kein Wert gelesen]")};
        QTest::newRow("seitentext bleibt")
            << s("unbekannt") << s("Preisstelle nicht gefunden")
            << s(R"({"name":"Preis","wert":"14.99","status":"Preisstelle nicht gefunden","preisstelle":".preis"})")
            << QStringList{s("Status: Preisstelle nicht gefunden"), s("Quelle: unbekannt"),
                           s("  Preis: 14.99  [Preisstelle nicht gefunden]")};
        // A whole number from the data gets no thousands separators, which would spoil an EAN.
        QTest::newRow("ganze zahl aus daten bleibt")
            << s("json-ld") << s("ok") << s(R"({"name":"EAN","wert":"4001234567890","status":"ok","preisstelle":"@gtin"})")
            << QStringList{s("Quelle: json-ld"), s("  EAN: 4001234567890  [in Ordnung]")};
        // The decimals stay as many as the data has: "1299.5" becomes "1.299,5" and is not padded
        // to "1.299,50", unlike the price in the line for the whole reading.
        QTest::newRow("tausender aus daten")
            << s("browser-dom") << s("ok") << s(R"({"name":"Preis","wert":"1299.5","status":"ok","preisstelle":"@price"})")
            << QStringList{s("  Preis: 1.299,5  [in Ordnung]")};
    }
    void woerter_statt_rohwerte() {
        QFETCH(QString, art);
        QFETCH(QString, status);
        QFETCH(QString, feld);
        QFETCH(QStringList, zeilen);
        // The record is put together as text. `feld` is inserted as raw JSON, while `art` and
        // `status` land between quotes without escaping, so test data with a quote or backslash
        // there would break the record and turn it into an old entry.
        const QString nachweis = s(R"({"ergebnis_status":")") + status + s(R"(","quelle":{"art":")") + art +
                                 s(R"("},"messwert":{"preis":14.99,"waehrung":"EUR"},"felder":[)") + feld + s("]}");
        const qint64 a = quelle();
        lesung(a, Wert(nachweis));
        MessnachweiseDialog d(*db, {a});
        const QStringList gezeigt = details(d)->toPlainText().split(u'\n');
        // `contains` on the list compares whole lines, so the indentation and the two blanks
        // before the bracket count as well. On failure the message shows the line looked for and
        // the complete pane text.
        for (const QString& z : zeilen) QVERIFY2(gezeigt.contains(z), qPrintable(z + s("\n---\n") + gezeigt.join(u'\n')));
        QVERIFY(gezeigt.contains(s("Preis: 14,99 EUR")));
    }

    // A number of the product data reads as the field table shows it, in the interface language.
    void datenzahl_in_der_sprache() {
        // The language has to be switched before the dialog is built, because the constructor
        // already composes the details of the first reading.
        const testbib::Sprache englisch(QStringLiteral("en"));
        const QString nachweis = s(R"({"ergebnis_status":"ok","quelle":{"art":"browser-dom"},"messwert":{"preis":14.99,)"
                                   R"("waehrung":"EUR"},"felder":[{"name":"Preis","wert":"1299.5","status":"ok","preisstelle":"@price"}]})");
        const qint64 a = quelle();
        lesung(a, Wert(nachweis));
        MessnachweiseDialog d(*db, {a});
        const QString gezeigt = details(d)->toPlainText();
        // The search stops at the opening bracket, as the status word behind it depends on the
        // language. "Preis" is the field name from the record and is not translated.
        QVERIFY2(gezeigt.contains(s("Preis: 1,299.5  [")), qPrintable(gezeigt));
        QVERIFY2(!gezeigt.contains(s("1.299,5")), qPrintable(gezeigt));
    }

    void voller_nachweis_und_technik() {
        // Stored explicitly so that the first comparison doesn't depend on the default of the
        // setting.
        db->einstellung_setzen(QStringLiteral("messnachweise_technik"), QStringLiteral("0"));
        const qint64 a = quelle();
        lesung(a, Wert(s(VOLLER_NACHWEIS)));
        MessnachweiseDialog d(*db, {a});
        QCOMPARE(details(d)->toPlainText(), s(VOLLER_TEXT));
        QVERIFY(technik(d)->isEnabled());
        QVERIFY(!technik(d)->isChecked());
        QCOMPARE(technik(d)->toolTip(), s("Zeigt technische Preisstellen und den Fingerabdruck der geprüften Daten."));
        QVERIFY(knopf(d, "quelle")->isEnabled());

        // One click has three effects that are checked in turn: the pane text is composed anew,
        // the setting is stored as "1", and the dialog remembers the wish.
        technik(d)->click();
        QCOMPARE(details(d)->toPlainText(), s(VOLLER_TEXT_TECHNIK));
        QCOMPARE(technik_einstellung(), s("1"));
        QVERIFY(d.technikGewuenscht());

        // What is shown is what is copied, the technical section included.
        QApplication::clipboard()->setText(s("vorher"));
        // The clipboard was filled with another text before, so a copy command that does nothing
        // can't pass on old contents.
        knopf(d, "kopieren")->click();
        QCOMPARE(QApplication::clipboard()->text(), s(VOLLER_TEXT_TECHNIK));

        technik(d)->click();
        QCOMPARE(details(d)->toPlainText(), s(VOLLER_TEXT));
        QCOMPARE(technik_einstellung(), s("0"));
    }

    void technik_einstellung_beim_bau_data() {
        QTest::addColumn<QString>("gespeichert");  // "fehlt": no row
        QTest::addColumn<bool>("gewuenscht");
        // Only the exact text "1" turns the switch on. " 1" and "true" are off, so the value is
        // neither trimmed nor converted.
        QTest::newRow("fehlt") << s("fehlt") << false;
        QTest::newRow("0") << s("0") << false;
        QTest::newRow("1") << s("1") << true;
        QTest::newRow("Blank davor") << s(" 1") << false;
        QTest::newRow("true") << s("true") << false;
    }
    void technik_einstellung_beim_bau() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, gewuenscht);
        // Removes the row itself, so that the case "fehlt" starts without one and the other cases
        // write theirs afresh.
        db->con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'messnachweise_technik'");
        db->con.commit();
        if (gespeichert != s("fehlt")) db->einstellung_setzen(QStringLiteral("messnachweise_technik"), gespeichert);
        {
            // Without readings the switch keeps the state it was built with.
            MessnachweiseDialog leer(*db, {});
            QCOMPARE(technik(leer)->isChecked(), gewuenscht);
            QCOMPARE(leer.technikGewuenscht(), gewuenscht);
        }
        const qint64 a = quelle();
        lesung(a, Wert(s(VOLLER_NACHWEIS)));
        MessnachweiseDialog d(*db, {a});
        QCOMPARE(technik(d)->isChecked(), gewuenscht);
        QCOMPARE(details(d)->toPlainText().contains(s("Technische Details")), gewuenscht);
        // Building the dialog and showing a reading must not write the setting. A stored " 1" or
        // "true" stays as it was, although the switch reads it as off; storing is left to the
        // user's click.
        QCOMPARE(technik_einstellung(), gespeichert);
    }

    void alteintrag_sperrt_schalter() {
        // The user's wish is "1" during the whole test. An old entry has no technical details, so
        // the switch appears unchecked and locked for it, but this display must not overwrite the
        // stored wish. If it did, the record in row 1 would come up without its technical section.
        db->einstellung_setzen(QStringLiteral("messnachweise_technik"), QStringLiteral("1"));
        const qint64 a = quelle();
        lesung(a, Wert(s(VOLLER_NACHWEIS)), Wert(1.0), s("EUR"), s("ok"), s("2026-01-01T00:00:00"));
        // A month newer than the full record, so this old entry is row 0 and is the one shown on
        // opening. The markup in its status must appear literally in the plain-text pane.
        lesung(a, Wert(s("[]")), Wert(12.5), s("EUR"), s("Preis <b>x</b>"), s("2026-02-01T00:00:00"));
        MessnachweiseDialog d(*db, {a});
        QCOMPARE(details(d)->toPlainText(),
                 s("Älterer Verlaufseintrag\n\nFür diesen Abruf wurde noch kein strukturierter Prüfnachweis "
                   "gespeichert.\nStatus: Preis <b>x</b>\nPreis: 12,50 EUR\nRohtext: 1,50 €"));
        QVERIFY(!technik(d)->isEnabled());
        QVERIFY(!technik(d)->isChecked());
        QVERIFY(technik(d)->toolTip().startsWith(s("Für diesen Alteintrag")));
        QCOMPARE(technik_einstellung(), s("1"));

        // Moving to the full record restores the check mark from the remembered wish, without a
        // click.
        tabelle(d)->selectRow(1);
        QVERIFY(technik(d)->isEnabled());
        QVERIFY(technik(d)->isChecked());
        QVERIFY(details(d)->toPlainText().endsWith(s("Fingerabdruck bezieht sich auf: Messdaten")));
        tabelle(d)->selectRow(0);
        QVERIFY(!technik(d)->isChecked());
        QCOMPARE(technik_einstellung(), s("1"));

        // No current row: the pane empties and the switch is off, the copy leaves the
        // clipboard alone.
        tabelle(d)->setCurrentCell(-1, -1);
        // Current cell and selection are separate states in Qt, so both are cleared to reach the
        // state without a chosen reading.
        tabelle(d)->clearSelection();
        QVERIFY(details(d)->toPlainText().isEmpty());
        QVERIFY(!technik(d)->isEnabled());
        QVERIFY(!technik(d)->isChecked());
        // Without a reading no new tooltip is composed. The one of row 0, the old entry chosen
        // last, remains.
        QVERIFY(technik(d)->toolTip().startsWith(s("Für diesen Alteintrag")));
        QApplication::clipboard()->setText(s("vorher"));
        knopf(d, "kopieren")->click();
        QCOMPARE(QApplication::clipboard()->text(), s("vorher"));
        testbib::Antworten antworten;
        knopf(d, "quelle")->click();
        // With no reading chosen there is no address either, so nothing may be opened, whether or
        // not the button accepts the click.
        QVERIFY(antworten.geoeffnet().isEmpty());
    }

    // Uses NULL for the record and the price, where other tests store an empty text. Status and
    // price each show a dash, and the raw text is still listed.
    void alteintrag_ohne_preis() {
        const qint64 a = quelle();
        lesung(a, Wert(), Wert(), s(""), s(""));
        MessnachweiseDialog d(*db, {a});
        QCOMPARE(details(d)->toPlainText(),
                 s("Älterer Verlaufseintrag\n\nFür diesen Abruf wurde noch kein strukturierter Prüfnachweis "
                   "gespeichert.\nStatus: —\nPreis: —\nRohtext: 1,50 €"));
    }

    // Lines of the evidence text for records that leave parts out or carry odd values.
    void detailzeilen_data() {
        QTest::addColumn<QString>("nachweis");
        QTest::addColumn<bool>("technik");
        QTest::addColumn<QStringList>("enthalten");
        QTest::addColumn<QStringList>("fehlen");
        QTest::newRow("nicht übernommen trotz bestätigtem Feld")
            << s(R"({"entscheidung":{"uebernommen":false,"grund":"preisfeld_bestaetigt"}})") << false
            << QStringList{s("Entscheidung: Nicht übernommen\nWarum: Preisfeld lieferte einen numerischen, bestätigten Wert.")}
            << QStringList{};
        QTest::newRow("ohne Entscheidung")
            << s(R"({"status":"x"})") << false
            << QStringList{s("Entscheidung: Nicht übernommen\nWarum: Der Messwert wurde nicht übernommen.\n")}
            << QStringList{};
        // An empty `ergebnis_status` counts as missing and the row's status is used. The price 0
        // is a real value and shows as "0,00", not as a dash, and the row's "EUR" is not borrowed
        // for the record's empty currency. Title and address come from the article, as the record
        // has neither.
        QTest::newRow("Status fällt auf die Zeile zurück")
            << s(R"({"ergebnis_status":"","messwert":{"preis":0,"waehrung":""}})") << false
            << QStringList{s("\nStatus: Zeilenstatus\n"), s("\nPreis: 0,00\n"), s("\nProdukt: Kaffee Hausmarke\n"),
                           s("\nURL: https://www.shop.test/a")}
            << QStringList{};
        // The key `status` is not shown as the status line's source of evidence here; what matters
        // is that absent parts leave no trace. A blank line comes with a section, so "\n\n" must
        // not occur when there are no identity marks and no fields.
        QTest::newRow("Zuordnung fehlt")
            << s(R"({"status":"x"})") << false
            << QStringList{s("Produktzuordnung: Nicht eindeutig zugeordnet\nWarum: Es wurde keine eindeutige Produktkennung "
                             "gefunden.\nQuelle: —\nMarkt / Profil: —\n")}
            << QStringList{s("Identitätsmerkmale"), s("Geprüfte Felder"), s("\n\n")};
        // An empty text and a JSON null are both left out, and the section appears because one
        // mark remains.
        QTest::newRow("nur Marke") << s(R"({"identitaet":{"ean":"","marke":"Röstwerk","inhalt":null}})") << false
                                   << QStringList{s("\n\nIdentitätsmerkmale\n  Marke: Röstwerk")}
                                   << QStringList{s("EAN/GTIN"), s("Inhalt:")};
        // A list entry that is no object, the 7, is skipped. The entry without a name is called
        // "Feld" and shows dashes for value and status, but its `preisstelle` is still listed. A
        // missing fingerprint kind falls back to "Quelldaten".
        QTest::newRow("Feld ohne Angaben")
            << s(R"({"felder":[{"preisstelle":"div.preis"},{"name":"Preis","wert":"1,00","status":"ok","preisstelle":""},7]})") << true
            << QStringList{s("\n\nGeprüfte Felder\n  Feld: —  [—]\n    Preisstelle: div.preis\n  Preis: 1,00  [in Ordnung]\n\nTechnische Details\n"
                             "  Fingerabdruck: —\n  Fingerabdruck bezieht sich auf: Quelldaten")}
            << QStringList{};
        QTest::newRow("Preisstelle nur mit Technik")
            << s(R"({"felder":[{"name":"Preis","wert":"1,00","status":"ok","preisstelle":"div.preis"}]})") << false
            << QStringList{s("\n\nGeprüfte Felder\n  Preis: 1,00  [in Ordnung]")} << QStringList{s("Preisstelle"), s("Technische")};
        // The kind is compared with regard to case: "Messdaten" is not "messdaten" and gets the
        // fallback wording.
        QTest::newRow("Fingerabdruckart groß") << s(R"({"quelle":{"sha256":"ab","fingerabdruck_art":"Messdaten"}})") << true
                                               << QStringList{s("  Fingerabdruck: ab\n  Fingerabdruck bezieht sich auf: Quelldaten")}
                                               << QStringList{};
        // The raw string uses the delimiter `~` because its contents include `)"` after "alert(1",
        // which would end a plain `R"(` literal early.
        QTest::newRow("Markup im Nachweis")
            << s(R"~({"messwert":{"titel":"<b>x</b>","preis":1},"quelle":{"url":"javascript:alert(1)"}})~") << false
            << QStringList{s("\nProdukt: <b>x</b>\n"), s("Preis: 1,00\n"), s("\nURL: javascript:alert(1)")} << QStringList{};
    }
    void detailzeilen() {
        QFETCH(QString, nachweis);
        QFETCH(bool, technik);
        QFETCH(QStringList, enthalten);
        QFETCH(QStringList, fehlen);
        db->einstellung_setzen(QStringLiteral("messnachweise_technik"), technik ? s("1") : s("0"));
        const qint64 a = quelle();
        // The row's values 7.0, "EUR" and "Zeilenstatus" differ from those in the records, so an
        // expected line shows whether the row or the record supplied it.
        lesung(a, Wert(nachweis), Wert(7.0), s("EUR"), s("Zeilenstatus"));
        MessnachweiseDialog d(*db, {a});
        const QString text = details(d)->toPlainText();
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        for (const QString& teil : enthalten) QVERIFY2(text.contains(teil), qPrintable(text));
        for (const QString& teil : fehlen) QVERIFY2(!text.contains(teil), qPrintable(text));
    }

    void produktseite_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("knopf_an");
        QTest::addColumn<QString>("geoeffnet");
        QTest::newRow("https") << s("https://www.shop.test/a?id=1") << true << s("https://www.shop.test/a?id=1");
        // The button is enabled as soon as the article has an address; the scheme is judged on the
        // click. Script and file addresses therefore have an enabled button that opens nothing.
        QTest::newRow("javascript") << s("javascript:alert(1)") << true << s("");
        QTest::newRow("Datei") << s("file:///etc/passwd") << true << s("");
        QTest::newRow("leer") << s("") << false << s("");
    }
    void produktseite() {
        QFETCH(QString, url);
        QFETCH(bool, knopf_an);
        QFETCH(QString, geoeffnet);
        const qint64 a = quelle(s("A-1"), url);
        lesung(a, Wert(s(VOLLER_NACHWEIS)));
        testbib::Antworten antworten;
        MessnachweiseDialog d(*db, {a});
        QCOMPARE(knopf(d, "quelle")->isEnabled(), knopf_an);
        knopf(d, "quelle")->click();
        QCOMPARE(antworten.geoeffnet().size(), geoeffnet.isEmpty() ? 0 : 1);
        if (!geoeffnet.isEmpty()) QCOMPARE(antworten.geoeffnet().first(), QUrl(geoeffnet));
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    void preisbelege() {
        const qint64 a = quelle();
        const qint64 b = quelle(s("B-1"));
        lesung(a, Wert(s(VOLLER_NACHWEIS)));
        lesung(b, Wert(s("")));
        beleg(b);
        testbib::Antworten antworten;
        {
            // Only article b has a receipt, so a dialog for a alone keeps the button disabled even
            // though receipts exist in the database.
            MessnachweiseDialog ohne(*db, {a});
            QVERIFY(!knopf(ohne, "preisbelege")->isEnabled());
            QVERIFY(ohne.findChildren<QDialog*>().isEmpty());
        }
        // Created on the heap because the window deletes itself on closing. On the stack,
        // `close()` below would lead to a delete of an object that the scope also destroys.
        auto* d = new MessnachweiseDialog(*db, {a, b});
        QPointer<MessnachweiseDialog> fenster(d);
        d->show();
        QVERIFY(knopf(*d, "preisbelege")->isEnabled());
        knopf(*d, "preisbelege")->click();
        QPointer<QDialog> erster = d->preisdialog();
        QVERIFY(erster);
        QCOMPARE(erster->parent(), d);
        QVERIFY(erster->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(erster->isVisible());
        // A second click opens a further receipts window and leaves the first one open.
        // `preisdialog()` refers to the latest, which is why the first was kept in its own
        // pointer.
        knopf(*d, "preisbelege")->click();
        QPointer<QDialog> zweiter = d->preisdialog();
        QVERIFY(zweiter && zweiter != erster);
        QVERIFY(erster);
        QCOMPARE(d->findChildren<QDialog*>().size(), 2);

        d->close();
        // Deletion on close happens later, in the event loop, so the check waits and lets events
        // run. The receipts windows are children of the dialog and are destroyed with it, which
        // allows their pointers to be checked at once afterwards.
        QTRY_VERIFY(!fenster);
        QVERIFY(!erster);
        QVERIFY(!zweiter);
        QCOMPARE(antworten.gefragt().size(), 0);
    }
};

QTEST_MAIN(TestMessnachweiseDialog)
#include "test_messnachweise_dialog.moc"
