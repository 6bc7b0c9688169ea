// The detail pane's refresh: what it asks of the list, the fields table with its value texts,
// the list of latest readings, and which parts show when nothing, one or several articles are
// marked.
#include "bib/datenordner.h"
#include "db/bildstand.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Decodes as UTF-8 because the literals hold umlauts, the euro sign and symbols such as ⚠; read as
// Latin-1, "ü" would become two characters and the comparisons would fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// Finds a child at any depth by type and object name. findChild returns null when either does not
// match, and callers use the result unchecked, so renaming a widget's object name crashes the test
// instead of failing a comparison.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// Members are built in the order they are declared: the database needs the folder for its path and
// the pane needs the database. Destruction runs the other way, so the pane goes before the
// database it was given. Keep these three in this order.
struct Stand {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/detail.db")));
    std::unique_ptr<detailbereich::Detailbereich> bereich =
        std::make_unique<detailbereich::Detailbereich>(*datenbank, theme::palette(false));
    // The selection the pane is told about. Tests assign it and then call detail_anzeigen();
    // assigning alone changes nothing on the pane.
    QList<qint64> markiert;
    int band = 0;

    Stand() {
        detailbereich::Detailbereich::Anbindung a;
        // Both callbacks capture this and read the members at call time, so a later change to
        // markiert counts at the next refresh. The Stand must therefore stay at its address once
        // it is built.
        a.markierte_ids = [this] { return markiert; };
        a.band_zustand = [this] { ++band; };
        bereich->anbinden(std::move(a));
    }
    // Inserts a source and returns its id as the highest one in the table, which is the new row as
    // long as ids grow and nothing else inserts in between. A basis left out is stored as "auto".
    qint64 quelle(const QString& nummer, const QString& url, const QString& basis = s("auto")) {
        datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, quell_preisbasis) VALUES (?, ?, ?)",
                                  {nummer, url, basis});
        datenbank->con.commit();
        return db::als_ganz(datenbank->con.wert(u"SELECT MAX(id) FROM artikel")).value_or(0);
    }
    // zahl and wert are separate columns: the number read and the text read. Tests set them
    // independently, since a price cell is built from the number while other cells show the text.
    void feld(qint64 artikel, const QString& name, int preis, const db::Wert& zahl, const db::Wert& wert,
              const QString& selektor, const db::Wert& status) {
        datenbank->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, ist_preis, letzte_zahl, letzter_wert, selektor, "
                                  u"letzter_status) VALUES (?, ?, ?, ?, ?, ?, ?)",
                                  {artikel, name, qint64(preis), zahl, wert, selektor, status});
        datenbank->con.commit();
    }
    // Time and JSON are stored exactly as given, without a check, so tests can also store an
    // unreadable time or broken JSON.
    void lesung(qint64 artikel, const QString& zeit, const db::Wert& preis, const db::Wert& waehrung,
                const db::Wert& status, const db::Wert& werte) {
        datenbank->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status, werte_json) "
                                  u"VALUES (?, ?, ?, ?, ?, ?)",
                                  {artikel, zeit, preis, waehrung, status, werte});
        datenbank->con.commit();
    }
    QTableWidget* felder() const { return teil<QTableWidget>(*bereich, "feldtabelle"); }
    QListWidget* liste() const { return teil<QListWidget>(*bereich, "verlauf_liste"); }
    // Texts from top to bottom, so comparing with a list checks the wording, the order and the
    // count at once.
    QStringList zeilen() const {
        QStringList aus;
        for (int i = 0; i < liste()->count(); ++i) aus << liste()->item(i)->text();
        return aus;
    }
};

// Stands for SQL NULL, which is not the same as an empty text: a field with a selector and the
// status s("") shows "—".
const db::Wert NULL_WERT = std::monostate{};

}  // namespace

// Each test builds its own Stand and so starts with a new pane and database. The interface
// language is set through free functions and outlives a Stand, so a test that changes it has to
// set it back to "de".
class TestDetailanzeige : public QObject {
    Q_OBJECT

private slots:
    void nichts_markiert() {
        Stand st;
        // Leftover rows and a leftover entry give the refresh something to clear; on an untouched
        // pane the zero counts below would hold even if it did nothing.
        st.felder()->setRowCount(3);
        st.liste()->addItem(s("alt"));
        st.bereich->detail_anzeigen();
        // One refresh asks for the band state exactly once.
        QCOMPARE(st.band, 1);
        QCOMPARE(st.felder()->rowCount(), 0);
        // The pane is never shown here, so isVisible() would be false for every child. isHidden()
        // tells whether the widget itself was hidden.
        QVERIFY(st.felder()->isHidden());
        QVERIFY(!teil<QLabel>(*st.bereich, "felder_leer")->isHidden());
        QCOMPARE(st.liste()->count(), 0);
        QVERIFY(st.liste()->isHidden());
        QVERIFY(teil<Verlaufsdiagramm>(*st.bereich, "diagramm")->isHidden());
        // A marked source that no longer exists shows the same.
        st.markiert = {4711};
        st.bereich->detail_anzeigen();
        QCOMPARE(st.felder()->rowCount(), 0);
    }

    void feldwerte() {
        Stand st;
        const qint64 id = st.quelle(s("A-1"), s("https://www.shop.test/a"), s("brutto"));
        // The price text comes from the number and the source's price basis, not from the stored
        // text: 1234.5 with "brutto" gives "1.234,50 brutto", without the euro sign.
        st.feld(id, s("Preis"), 1, 1234.5, s("1.234,50 €"), s(".p"), s("ok"));
        // A stored text is shown even with a status that reports a problem; the status then
        // decides only the colour.
        st.feld(id, s("Grundpreis"), 0, NULL_WERT, s("<b>x</b>"), s(".g"), s("leer"));
        // An empty selector means the field was never set up, and that text is shown while value
        // and status are both NULL.
        st.feld(id, s("Lieferzeit"), 0, NULL_WERT, NULL_WERT, QString(), NULL_WERT);
        st.feld(id, s("Marke"), 0, NULL_WERT, NULL_WERT, s(".m"), s("neu"));
        st.feld(id, s("Inhalt"), 0, NULL_WERT, NULL_WERT, s(".i"), s(""));
        st.markiert = {id};
        st.bereich->detail_anzeigen();
        QTableWidget* t = st.felder();
        QCOMPARE(t->rowCount(), 5);
        QVERIFY(!t->isHidden());
        // One expected text per field in the order of insertion, which is also the row order the
        // indices below rely on.
        const QStringList werte{s("1.234,50 brutto"), s("<b>x</b>"), s("nicht eingerichtet"), s("noch nicht abgefragt"), s("—")};
        for (int i = 0; i < werte.size(); ++i) QCOMPARE(t->item(i, 1)->text(), werte[i]);
        QCOMPARE(t->item(0, 0)->text(), s("Preis"));
        // The last value, else the text shown and the selector, is the tool tip; page text
        // shows literally.
        QVERIFY(t->item(1, 1)->toolTip().contains(s("&lt;b&gt;")));
        QVERIFY(t->item(3, 1)->toolTip().contains(s("noch nicht abgefragt")));
        QVERIFY(t->item(3, 1)->toolTip().contains(s(".m")));
        // Only a status other than ok/neu/empty colours the value.
        const QColor fehler(theme::palette(false).at(s("fehler")));
        // Row 1 has the status word "leer", which does count as a problem. The empty status that
        // stays uncoloured is the empty string, as in row 4.
        QCOMPARE(t->item(1, 1)->foreground().color(), fehler);
        QVERIFY(t->item(0, 1)->foreground().color() != fehler);
        QVERIFY(t->item(3, 1)->foreground().color() != fehler);
        QVERIFY(t->minimumHeight() >= 90);
    }

    // Standard names, stored markers and availability words are shown in the interface
    // language; a name the user gave stays as typed.
    void feldwerte_sprache_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QStringList>("werte");
        // "Lieferzeit" reads the same in both rows because it counts as a name the user gave,
        // while its state "nicht eingerichtet" is translated.
        QTest::newRow("de") << s("de") << QStringList{s("Verfügbarkeit"), s("Grundpreis"), s("Lieferzeit")}
                            << QStringList{s("lieferbar"), s("auf der Seite nicht gefunden"), s("nicht eingerichtet")};
        QTest::newRow("en") << s("en") << QStringList{s("Availability"), s("Unit price"), s("Lieferzeit")}
                            << QStringList{s("in stock"), s("not found on the page"), s("not set up")};
    }
    void feldwerte_sprache() {
        QFETCH(QString, sprache);
        QFETCH(QStringList, namen);
        QFETCH(QStringList, werte);
        Stand st;
        const qint64 id = st.quelle(s("A-1"), s("https://www.shop.test/a"), s("brutto"));
        // The page's schema.org address is turned into an availability word for the cell: InStock
        // becomes "lieferbar" or "in stock".
        st.feld(id, s("Verfügbarkeit"), 0, NULL_WERT, s("https://schema.org/InStock"), s("@availability"), s("ok"));
        st.feld(id, s("Grundpreis"), 0, NULL_WERT, NULL_WERT, s(".g"), s("auf der Seite nicht gefunden"));
        st.feld(id, s("Lieferzeit"), 0, NULL_WERT, NULL_WERT, QString(), NULL_WERT);
        st.markiert = {id};
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        st.bereich->detail_anzeigen();
        // Taken while the tested language is still chosen, right after the refresh whose texts are
        // to be checked.
        const QStringList fehlend = sprache::fehlende();
        // The language goes back before the first check, because a failing QCOMPARE leaves the
        // function at once and later tests would then run in the wrong language.
        sprache::waehlen(s("de"));
        QTableWidget* t = st.felder();
        QCOMPARE(t->rowCount(), 3);
        QStringList namen_ist, werte_ist;
        for (int i = 0; i < t->rowCount(); ++i) {
            namen_ist << t->item(i, 0)->text();
            werte_ist << t->item(i, 1)->text();
        }
        QCOMPARE(namen_ist, namen);
        QCOMPARE(werte_ist, werte);
        // The tool tip keeps the value as the page wrote it.
        QVERIFY(t->item(0, 1)->toolTip().contains(s("https://schema.org/InStock")));
        for (const char* text : {"Verfügbarkeit", "Grundpreis", "lieferbar", "auf der Seite nicht gefunden",
                                 "nicht eingerichtet"})
            QVERIFY2(!fehlend.contains(s(text)), text);
    }

    // A field without a value shows its stored state, in English too: each state the program
    // stores for a field (never read, read, flagged, a failed run, a marker of the page
    // script) in the interface language, never the stored German.
    void feldzustand_englisch_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("neu") << s("neu") << s("not checked yet");
        // "ok" appears as "read" only because the field has no value; with a value, the cell would
        // show that instead.
        QTest::newRow("ok") << s("ok") << s("read");
        QTest::newRow("prüfen") << s("prüfen") << s("unusual – please check");
        QTest::newRow("zeit") << s("Zeitüberschreitung") << s("Time-out");
        QTest::newRow("blockiert") << s("Zugriff blockiert") << s("Access blocked");
        QTest::newRow("http") << s("Produktseite nicht gefunden (HTTP 404)") << s("Product page not found (HTTP 404)");
        QTest::newRow("nicht gefunden") << s("auf der Seite nicht gefunden") << s("not found on the page");
        QTest::newRow("leer") << s("leer") << s("empty");
        // Only the fixed beginning is translated; the detail after the colon is carried over, so
        // "Lesefehler: 7" becomes "Reading error: 7".
        QTest::newRow("lesefehler") << s("Lesefehler: 7") << s("Reading error: 7");
        // A text the program does not know passes through unchanged.
        QTest::newRow("fremd") << s("Kaputt vom Shop") << s("Kaputt vom Shop");
    }
    void feldzustand_englisch() {
        QFETCH(QString, status);
        QFETCH(QString, gezeigt);
        Stand st;
        const qint64 id = st.quelle(s("A-1"), s("https://www.shop.test/a"), s("brutto"));
        // Number and text are NULL so that the cell has to fall back to the status. The selector
        // must not be empty, or the cell would speak of a field that is not set up.
        st.feld(id, s("Produktbild"), 0, NULL_WERT, NULL_WERT, s("img"), status);
        st.markiert = {id};
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        st.bereich->detail_anzeigen();
        // Copied before the language is set back, so the checks can follow the reset.
        const QString name = st.felder()->item(0, 0)->text(), wert = st.felder()->item(0, 1)->text();
        sprache::waehlen(s("de"));
        QCOMPARE(name, s("Product image"));
        QCOMPARE(wert, gezeigt);
    }

    // A field's state shows whole in the narrow column of a small screen, in both languages:
    // the names give way; the tool tip holds the whole text shown, not the page's selector.
    void feldzustand_ganz_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("status");
        // Two languages with three states each make six rows; the language in the row name keeps
        // the names distinct.
        for (const char* sprache : {"de", "en"}) {
            QTest::addRow("neu %s", sprache) << s(sprache) << s("neu");
            QTest::addRow("404 %s", sprache) << s(sprache) << s("Produktseite nicht gefunden (HTTP 404)");
            QTest::addRow("nicht gefunden %s", sprache) << s(sprache) << s("auf der Seite nicht gefunden");
        }
    }
    void feldzustand_ganz() {
        QFETCH(QString, sprache);
        QFETCH(QString, status);
        Stand st;
        const qint64 id = st.quelle(s("A-1"), s("https://www.shop.test/a"), s("brutto"));
        st.feld(id, s("Produktbild"), 0, NULL_WERT, NULL_WERT, s("img.produkt-gross"), status);
        // The long name makes the first column compete for width with the state text in the
        // second.
        st.feld(id, s("Grundpreis je Kilogramm"), 0, NULL_WERT, NULL_WERT, s(".grundpreis"), s("neu"));
        st.markiert = {id};
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        // Uses the pane's own minimum width for a 1024 px screen, the tightest case there. The
        // pane is then really shown, since column widths mean little before the layout has run.
        st.bereich->resize(detailbereich::Detailbereich::mindestbreite_fuer(1024), 560);
        st.bereich->show();
        QVERIFY(QTest::qWaitForWindowExposed(st.bereich.get()));
        st.bereich->detail_anzeigen();
        QTableWidget* t = st.felder();
        // sizeHintForColumn() is public in QAbstractItemView but protected in QTableView, hence
        // the pointer to the base class.
        const QAbstractItemView* ansicht = t;
        const int braucht = ansicht->sizeHintForColumn(1);
        const int hat = t->columnWidth(1);
        const QString text = t->item(0, 1)->text(), tipp = t->item(0, 1)->toolTip();
        // The names column may stop shrinking at 60 px or a third of the viewport, whichever is
        // larger: at 300 px wide that is 100 px, at 150 px it is 60 px. Only at that limit may the
        // value text be cut.
        const int namen = t->columnWidth(0), platz = t->viewport()->width();
        sprache::waehlen(s("de"));
        // Whole, or the names have given way as far as they go.
        QVERIFY2(hat >= braucht || namen <= std::max(60, platz / 3),
                 qPrintable(s("value column %1 px, the text needs %2 px; names %3 px of %4").arg(hat).arg(braucht).arg(namen).arg(platz)));
        // The tool tip holds the text HTML-escaped, so the cell's text is escaped before the
        // search.
        QVERIFY2(tipp.contains(text.toHtmlEscaped()), qPrintable(tipp));
    }

    // The empty fields card speaks of what is marked: one source's values, or a row of several
    // sources whose fields each source shows for itself.
    void felderhinweis_data() {
        QTest::addColumn<int>("quellen");
        QTest::addColumn<bool>("mehrere");
        QTest::newRow("nichts") << 0 << false;
        QTest::newRow("eine ohne felder") << 1 << false;
        QTest::newRow("zwei") << 2 << true;
    }
    void felderhinweis() {
        QFETCH(int, quellen);
        QFETCH(bool, mehrere);
        Stand st;
        // All sources share the number G-1 and differ only in their address, which makes them
        // several sources of one article. With quellen at 0 nothing is marked.
        for (int i = 0; i < quellen; ++i) st.markiert << st.quelle(s("G-1"), QStringLiteral("https://www.shop%1.test/g").arg(i));
        st.bereich->detail_anzeigen();
        QLabel* hinweis = teil<QLabel>(*st.bereich, "felder_leer");
        QVERIFY(!hinweis->isHidden());
        QVERIFY(st.felder()->isHidden());
        // The two checks together require exactly one of the two hints: mehrere selects the one
        // for several sources, otherwise the general one must stand there.
        QCOMPARE(hinweis->text().startsWith(s("Ein Artikel mit mehreren Quellen")), mehrere);
        QCOMPARE(hinweis->text().startsWith(s("Hier stehen die Werte")), !mehrere);
        // Back to one source: the single hint returns.
        if (mehrere) {
            st.markiert = {st.markiert.first()};
            st.bereich->detail_anzeigen();
            QVERIFY(hinweis->text().startsWith(s("Hier stehen die Werte")));
        }
    }

    // The image field is marked by the rule the run summary counts "Bild fehlt" by: a failed
    // reading that kept an older address is missing, a delivered one is not.
    void bildfeld_farbe_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("rot");
        QTest::newRow("geliefert") << s("ok") << false;
        QTest::newRow("nicht gefunden") << s("auf der Seite nicht gefunden") << true;
    }
    void bildfeld_farbe() {
        QFETCH(QString, status);
        QFETCH(bool, rot);
        Stand st;
        const qint64 id = st.quelle(s("B-1"), s("https://www.shop.test/b"));
        // Both rows keep the same older address as value, so the status alone decides the colour.
        st.feld(id, s("Produktbild"), 0, NULL_WERT, s("https://img.test/alt.jpg"), s("@image"), status);
        st.markiert = {id};
        st.bereich->detail_anzeigen();
        const QColor fehler(theme::palette(false).at(s("fehler")));
        QCOMPARE(st.felder()->item(0, 1)->foreground().color() == fehler, rot);
        // Asks the database's own rule about the same fields, so pane and summary cannot drift
        // apart unnoticed.
        QCOMPARE(db::produktbild_fehlt(st.datenbank->felder(id)), rot);
    }

    void netto_basis() {
        Stand st;
        // Spaces and capitals in the stored basis must not matter: " Netto " is shown as "netto".
        const qint64 id = st.quelle(s("N-1"), s("https://www.shop.test/n"), s(" Netto "));
        st.feld(id, s("Preis"), 1, 2.0, NULL_WERT, s(".p"), s("ok"));
        st.markiert = {id};
        st.bereich->detail_anzeigen();
        QCOMPARE(st.felder()->item(0, 1)->text(), s("2,00 netto"));
    }

    void lesungen() {
        Stand st;
        const qint64 id = st.quelle(s("L-1"), s("https://www.shop.test/l"));
        st.lesung(id, s("2026-03-01T08:05:00"), 9.99, s("EUR"), s("ok"), s("{\"__aktionsart__\": \"aktion\"}"));
        // Broken JSON only means no promotion label, and a NULL currency leaves the price without
        // a suffix: "1.299,00".
        st.lesung(id, s("2026-03-02T09:00:00"), 1299.0, NULL_WERT, s("ok"), s("kein json"));
        // Without price and status the reading counts as not yet done; the next one has a status,
        // and that is shown in place of a price.
        st.lesung(id, s("2026-03-03T10:30:00"), NULL_WERT, NULL_WERT, NULL_WERT, NULL_WERT);
        st.lesung(id, s("2026-03-04T11:00:00"), NULL_WERT, NULL_WERT, s("prüfen"), NULL_WERT);
        // The time is not a date, so it is shown as stored, and "g" sorts after the digit "2",
        // which puts it on top in descending order. The unknown kind "blitz" also appears as
        // stored.
        st.lesung(id, s("gestern"), 3.5, s("€"), s("ok"), s("{\"__aktionsart__\": \"blitz\"}"));
        // Inserted last but expected second, so the order must come from the time and not from the
        // id.
        st.lesung(id, s("2026-03-05T12:00:00"), 4.0, s("€"), s("ok"), s("{\"__aktionsart__\": \"kundenpreis\"}"));
        st.markiert = {id};
        st.bereich->detail_anzeigen();
        // Newest first; the unreadable time sorts as its text.
        QCOMPARE(st.zeilen(), (QStringList{
                                  s("gestern     3,50 €  · blitz"),
                                  s("05.03.2026  12:00     4,00 €  · Kundenkartenpreis"),
                                  s("04.03.2026  11:00     ⚠  auffällig – bitte prüfen"),
                                  s("03.03.2026  10:30     ○  noch nicht abgefragt"),
                                  s("02.03.2026  09:00     1.299,00"),
                                  s("01.03.2026  08:05     9,99 EUR  · Aktion"),
                              }));
        QVERIFY(!st.liste()->isHidden());
    }

    void hoechstens_100_lesungen() {
        Stand st;
        const qint64 id = st.quelle(s("L-2"), s("https://www.shop.test/l2"));
        // 150 readings over 60 minutes, so times repeat: minutes 00 to 29 occur three times, the
        // others twice. The minute is padded to two digits (7 becomes "07") to keep the text a
        // valid time.
        for (int i = 0; i < 150; ++i)
            st.datenbank->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, ?, 1.0)",
                                         {id, QStringLiteral("2026-01-01T00:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))});
        st.datenbank->con.commit();
        st.markiert = {id};
        st.bereich->detail_anzeigen();
        QCOMPARE(st.liste()->count(), 100);
    }

    // Several marked: no field rows and no readings, whatever the lead article holds.
    void mehrere_markiert() {
        Stand st;
        const qint64 a = st.quelle(s("M-1"), s("https://www.shop.test/1"));
        const qint64 b = st.quelle(s("M-2"), s("https://www.shop.test/2"));
        // The first marked article has a field and a reading, so the empty table and list below
        // come from the double selection and not from missing data.
        st.feld(a, s("Preis"), 1, 1.0, NULL_WERT, s(".p"), s("ok"));
        st.lesung(a, s("2026-03-01T08:00:00"), 1.0, s("€"), s("ok"), NULL_WERT);
        st.markiert = {a, b};
        st.bereich->detail_anzeigen();
        QCOMPARE(st.felder()->rowCount(), 0);
        QCOMPARE(st.liste()->count(), 0);
        // Back to one: everything again, nothing left of the last refresh.
        st.markiert = {a};
        st.bereich->detail_anzeigen();
        QCOMPARE(st.felder()->rowCount(), 1);
        QCOMPARE(st.liste()->count(), 1);
        // A second refresh with the same selection must replace the entries, not append to them.
        st.bereich->detail_anzeigen();
        QCOMPARE(st.liste()->count(), 1);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDetailanzeige)
#include "test_detailanzeige.moc"
