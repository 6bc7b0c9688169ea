// The dashboard tiles inside the evaluations window, offscreen: the card (title, margins,
// info button and dialog, failing builders, needed height), the tile tables, the key figures'
// texts and colours, the data-quality and retailer-status contents, the market and series
// tiles and opening an article.

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/kpiinhalt.h"
#include "auswertungen/topabweichler.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/auswertungen_warten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

// QTest::addColumn and QFETCH pass column values through the meta-type system. These declarations
// register the optional types so the data tables below can use them as column types and hand over
// "no value" as an empty optional instead of a magic number.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

using auswertungen::AuswertungenFenster;
using auswertungen::KpiInhalt;

namespace {

// Decodes the literal as UTF-8, so umlauts, arrows and the middle dot in the expected texts
// compare equal to what the window shows.
QString s(const char* t) { return QString::fromUtf8(t); }
// The fixed time the test clock starts from. The expected ages count back from it: a last check at
// 10:00 reads as two hours ago, one at 11:30 as 30 minutes ago. Changing it breaks those texts.
const QDateTime JETZT(QDate(2026, 6, 30), QTime(12, 0));

}  // namespace

// A window whose extra builders the card can call.
class Testfenster : public AuswertungenFenster {
public:
    using AuswertungenFenster::AuswertungenFenster;
    // Builds a content whose minimum height is known, 150 px, so that karte() can work out the
    // card's needed height exactly.
    QWidget* _b_fest() {
        auto* w = new QWidget;
        w->setMinimumHeight(150);
        return w;
    }
    // Fails the way a database error would. The angle brackets in the message let
    // karte_mit_fehler() prove that the text is shown literally and not read as markup.
    QWidget* _b_kaputt() { throw basis::Laufzeitfehler(s("no such table: <verlauf>")); }
};

// Fixture for the tile tests. Most tests write straight into the window's records (_health, _mp,
// _ev, _haendler), call one of the _b_ builders and inspect the widget it returns. The builder
// reads the records when it is called, so they have to be set first. The returned widget belongs
// to the test, which holds it in a unique_ptr.
class TestKachelnFenster : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Time stands still until a test calls vorspulen() with milliseconds, which also runs the
    // timers that fall due.
    std::unique_ptr<basis::TestUhr> uhr;
    // The window is built on a reference to this database, so it has to outlive the window.
    std::unique_ptr<db::Datenbank> db;
    // Records the dialogs the window asks for, so a click on an info button can be checked through
    // gefragt().
    std::unique_ptr<testbib::Antworten> antworten;
    // Held as the derived type, because the member pointers to _b_fest and _b_kaputt may be called
    // only on a Testfenster object.
    std::unique_ptr<Testfenster> fenster;
    // Article numbers the window passed to its open callback, in the order of the calls.
    QStringList geoeffnet;

    // Looks the palette up through the window at each call, so the expected colours come from the
    // same palette the tiles use.
    const theme::Palette& f() { return *fenster->farben; }
    // Casts a tile's content to the key-figure type. QVERIFY cannot be used here, since it leaves
    // the function with a plain return and this one has to return a value; qFatal ends the run
    // instead of letting a null pointer through.
    KpiInhalt* kpi(QWidget* w) {
        auto* k = qobject_cast<KpiInhalt*>(w);
        if (!k) qFatal("no key-figure content");
        return k;
    }

private slots:
    // Runs before each test function and, for data-driven ones, before each row, so no row sees
    // the records, dialogs or clock position of another. The clock and the recorded answers are
    // not constructor arguments of the window, so they are put in place before it is built.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        antworten = std::make_unique<testbib::Antworten>();
        db = std::make_unique<db::Datenbank>();
        geoeffnet.clear();
        // The callback stores the article number instead of opening anything; artikel_aufrufen()
        // checks the list.
        fenster = std::make_unique<Testfenster>(*db, false, nullptr, [this](const QString& k) { geoeffnet << k; });
        // The records the tests set are not overwritten by a part coming later.
        QVERIFY(testbib::geladen(*fenster));
    }
    // Tears down in an order that matters: the window goes first, because it still refers to the
    // database and has timers on the clock, then what it was built on.
    void cleanup() {
        fenster.reset();
        db.reset();
        antworten.reset();
        uhr.reset();
        ordner.reset();
    }

    // Each row gives a category, a tile key and a minimum height, and the top margin and info
    // button expected from them. The margin depends on the category, 8 px for the key figures and
    // 10 px for the other two used here. The button depends on the key: an empty or unknown key
    // gets none.
    void karte_data() {
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("kid");
        QTest::addColumn<int>("minh");
        QTest::addColumn<int>("oben");
        QTest::addColumn<bool>("info");
        QTest::newRow("kennzahl") << s("kennzahl") << s("k_artikel") << 78 << 8 << true;
        QTest::newRow("diagramm") << s("diagramm") << s("top_abweichler") << 96 << 10 << true;
        QTest::newRow("ohne schluessel") << s("diagramm") << s("") << 96 << 10 << false;
        QTest::newRow("unbekannter schluessel") << s("erfassung") << s("gibt_es_nicht") << 96 << 10 << false;
        // The one row whose minimum wins: with a head of 20 px the content needs 27 + 20 + 150 =
        // 197 px, less than 250, so the card reports 250.
        QTest::newRow("hohes minimum") << s("diagramm") << s("verlauf") << 250 << 10 << true;
    }
    // Builds a card around the fixed 150 px content and checks its head, margin and needed height
    // and, where the key has an info text, the dialog behind the button.
    void karte() {
        QFETCH(QString, cat);
        QFETCH(QString, kid);
        QFETCH(int, minh);
        QFETCH(int, oben);
        QFETCH(bool, info);
        // A pointer to a derived class's member does not convert to the base's member pointer type
        // by itself, hence the cast. The call through it is valid because the window really is a
        // Testfenster.
        auto [karte, noetig] = fenster->_karte(s("Größte Artikelabweichungen"), cat, minh,
                                               static_cast<AuswertungenFenster::Bauer>(&Testfenster::_b_fest), kid);
        // Takes ownership of the card, so it is deleted even when a check below leaves the
        // function early.
        std::unique_ptr<QWidget> halter(karte);
        QCOMPARE(karte->property("rolle").toString(), s("karte"));
        QCOMPARE(karte->layout()->contentsMargins().top(), oben);
        // The card shows the title in capitals, where "ß" becomes "SS". The dialog and the
        // accessible name further down keep the original spelling.
        QCOMPARE(karte->findChild<QLabel*>(s("kartentitel"))->text(), s("GRÖSSTE ARTIKELABWEICHUNGEN"));
        auto* knopf = karte->findChild<QToolButton*>(s("kachelinfo"));
        QCOMPARE(knopf != nullptr, info);
        const int titel_h = karte->findChild<QLabel*>(s("kartentitel"))->sizeHint().height();
        // The head is as high as its tallest part. With an info button that is at least the
        // button's 20 px, without one just the title.
        const int kopf_h = info ? std::max(titel_h, 20) : titel_h;
        // The fixed share of the height goes with the top margin: 23 px where it is 8, 27 px where
        // it is 10.
        const int fest = oben == 8 ? 23 : 27;
        // The needed height is the larger of the minimum and the sum of the parts. For the key
        // figure with a 20 px head that is max(78, 23 + 20 + 150) = 193.
        QCOMPARE(noetig, std::max(minh, fest + kopf_h + 150));
        if (info) {
            QCOMPARE(knopf->accessibleName(), s("Information zu Größte Artikelabweichungen"));
            knopf->click();
            QCOMPARE(antworten->gefragt().size(), 1);
            QCOMPARE(antworten->gefragt()[0].titel, s("Größte Artikelabweichungen"));
            // The explanation closes with the filter in force, so the reader knows which selection
            // the figures refer to. The expected ending is taken from the window itself and not
            // spelled out here.
            QVERIFY(antworten->gefragt()[0].text.endsWith(s("\n\nAktueller Bezug: ") + fenster->_filter_text()));
        }
    }

    // The title stays on one line wherever the card's head has room for it and wraps only
    // where it has not.
    void titel_auf_einer_zeile_data() {
        QTest::addColumn<int>("zugabe");  // px beyond the head's one-line width; < 0: too narrow
        QTest::addColumn<bool>("eine_zeile");
        QTest::newRow("knapp") << 12 << true;
        QTest::newRow("reichlich") << 400 << true;
        QTest::newRow("zu schmal") << -80 << false;
    }
    // Sizes a card relative to the measured width of its own title, so the outcome does not depend
    // on the font installed on the machine.
    void titel_auf_einer_zeile() {
        QFETCH(int, zugabe);
        QFETCH(bool, eine_zeile);
        auto [karte, noetig] = fenster->_karte(s("Größte Artikelabweichungen"), s("diagramm"), 96,
                                               static_cast<AuswertungenFenster::Bauer>(&Testfenster::_b_fest),
                                               s("top_abweichler"));
        std::unique_ptr<QWidget> halter(karte);
        auto* titel = karte->findChild<QLabel*>(s("kartentitel"));
        // A style sheet's font is applied only when the widget is polished. Measuring earlier
        // would use the default font and give a wrong width.
        titel->ensurePolished();
        const QFontMetrics masse = titel->fontMetrics();
        // Margins 14 each side, the info button of 20 px and the gap before it.
        const int kopf = masse.horizontalAdvance(titel->text()) + 28 + 8 + 20;
        // For a title 200 px wide, kopf is 256. The tight row makes the card 268 px and leaves the
        // title 212, enough for one line; the narrow row makes it 176 px and leaves 120, so the
        // title has to wrap.
        karte->resize(kopf + zugabe, 300);
        karte->show();
        // The layout gives the label its final size only once the card is shown and the pending
        // events have been handled; reading the height earlier would test the wrong geometry.
        QVERIFY(QTest::qWaitForWindowExposed(karte));
        QApplication::processEvents();
        // Anything below two line spacings counts as one line, which leaves room for the label's
        // own padding.
        const bool einzeilig = titel->height() < 2 * masse.lineSpacing();
        QVERIFY2(einzeilig == eine_zeile, qPrintable(QStringLiteral("%1 px high, %2 px wide").arg(titel->height()).arg(titel->width())));
    }

    // An exception from a builder must not leave the card function: the card is still built, with
    // the message in place of the content, and keeps its info button and at least its minimum
    // height.
    void karte_mit_fehler() {
        auto [karte, noetig] = fenster->_karte(s("Datenqualität"), s("erfassung"), 150,
                                               static_cast<AuswertungenFenster::Bauer>(&Testfenster::_b_kaputt),
                                               s("datenqualitaet"));
        std::unique_ptr<QWidget> halter(karte);
        auto* hinweis = karte->findChild<QLabel*>(s("kachelfehler"));
        QVERIFY(hinweis);
        QCOMPARE(hinweis->text(), s("no such table: <verlauf>"));
        // With automatic format detection the "<verlauf>" in the message could be taken for a tag
        // and vanish, so the label has to be set to plain text.
        QCOMPARE(hinweis->textFormat(), Qt::PlainText);
        QCOMPARE(hinweis->property("rolle").toString(), s("hinweis"));
        QVERIFY(karte->findChild<QToolButton*>(s("kachelinfo")));
        QVERIFY(noetig >= 150);
    }

    // A missing text and an empty one both fall back to the standard sentence; only a text with
    // content replaces it.
    void tab_widget_leer_data() {
        QTest::addColumn<std::optional<QString>>("leer");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("ohne") << std::optional<QString>() << s("Keine Daten im Zeitraum.");
        QTest::newRow("leerer text") << std::optional<QString>(s("")) << s("Keine Daten im Zeitraum.");
        QTest::newRow("eigener") << std::optional<QString>(s("Noch keine Quellen im Zeitraum geprüft."))
                                 << s("Noch keine Quellen im Zeitraum geprüft.");
    }
    // Without rows the table function returns a label with a hint instead of an empty table, so
    // callers must not assume a QTableWidget.
    void tab_widget_leer() {
        QFETCH(std::optional<QString>, leer);
        QFETCH(QString, erwartet);
        std::unique_ptr<QWidget> w(fenster->_tab_widget({s("A")}, {}, 1, leer));
        auto* label = qobject_cast<QLabel*>(w.get());
        QVERIFY(label);
        QCOMPARE(label->text(), erwartet);
        QCOMPARE(label->property("rolle").toString(), s("hinweis"));
    }

    // rechts_ab is the first right-aligned column, counted from 0. stretch names the column that
    // takes the spare width; without it the last column does.
    void tab_widget_zeilen_data() {
        QTest::addColumn<int>("rechts_ab");
        QTest::addColumn<std::optional<int>>("stretch");
        QTest::newRow("ab 2, erste dehnt") << 2 << std::optional<int>(0);
        QTest::newRow("ab 3, letzte dehnt") << 3 << std::optional<int>();
    }
    // Checks the table built from rows: literal cell text, alignment, stretching, a height that
    // fits its rows exactly, and that it can be neither selected nor edited.
    void tab_widget_zeilen() {
        QFETCH(int, rechts_ab);
        QFETCH(std::optional<int>, stretch);
        // The first cell holds markup on purpose: it has to come back as typed.
        const QList<QStringList> zeilen = {{s("<b>x</b>"), s("a"), s("12"), s("1")}, {s("y"), s("b"), s("3"), s("2")},
                                           {s("z"), s("c"), s("4"), s("3")}};
        std::unique_ptr<QWidget> w(fenster->_tab_widget({s("A"), s("B"), s("C"), s("D")}, zeilen, rechts_ab, std::nullopt, stretch));
        auto* tab = qobject_cast<QTableWidget*>(w.get());
        QVERIFY(tab);
        QCOMPARE(tab->rowCount(), 3);
        QCOMPARE(tab->item(0, 0)->text(), s("<b>x</b>"));
        // With rechts_ab = 2, columns 0 and 1 stay as they are and 2 and 3 are right-aligned.
        for (int c = 0; c < 4; ++c)
            QCOMPARE(bool(tab->item(1, c)->textAlignment() & Qt::AlignRight), c >= rechts_ab);
        QCOMPARE(tab->horizontalHeader()->stretchLastSection(), !stretch.has_value());
        if (stretch) QCOMPARE(tab->horizontalHeader()->sectionResizeMode(*stretch), QHeaderView::Stretch);
        // The table is exactly as high as its header's size hint, 6 px and the sum of its rows, so
        // that it shows every row without scrolling itself.
        int hoehe = tab->horizontalHeader()->sizeHint().height() + 6;
        for (int r = 0; r < 3; ++r) hoehe += tab->rowHeight(r);
        QCOMPARE(tab->height(), hoehe);
        QCOMPARE(tab->selectionMode(), QAbstractItemView::NoSelection);
        QCOMPARE(tab->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The warning starts strictly below 95 %. The last row also covers rounding: 95.0 against
    // 95.04 is a fall of 0.04, which shows as 0,0 and therefore gets the "≈" sign and not a down
    // arrow.
    void kennzahl_letzter_data() {
        QTest::addColumn<std::optional<double>>("quote");
        QTest::addColumn<std::optional<double>>("vorher");
        QTest::addColumn<bool>("warnung");
        QTest::addColumn<QString>("text");
        QTest::newRow("ohne abfrage") << std::optional<double>() << std::optional<double>(90.0) << false
                                      << s("Noch keine Abfrage im Zeitraum<br>") + s("Keine Vergleichsdaten zur Vorperiode");
        QTest::newRow("94.9 warnt") << std::optional<double>(94.9) << std::optional<double>(92.4) << true
                                    << s("94,9 % erfolgreich<br>↑ 2,5 Prozentpunkte zur Vorperiode");
        QTest::newRow("95 warnt nicht") << std::optional<double>(95.0) << std::optional<double>(95.04) << false
                                        << s("95,0 % erfolgreich<br>≈ 0,0 Prozentpunkte zur Vorperiode");
    }
    // Checks the last-check tile: the age as the large figure, the success rate and its change
    // below, and the warning colour.
    void kennzahl_letzter() {
        QFETCH(std::optional<double>, quote);
        QFETCH(std::optional<double>, vorher);
        QFETCH(bool, warnung);
        QFETCH(QString, text);
        fenster->_health.quote = quote;
        // A last check exists only together with a rate. 10:00 lies two hours before the test
        // clock, hence "vor 2 Std.".
        fenster->_health.letzte = quote ? s("2026-06-30T10:00:00") : s("");
        fenster->_health._vorperiode.quote = vorher;
        std::unique_ptr<QWidget> w(fenster->_b_letzter());
        KpiInhalt* k = kpi(w.get());
        QCOMPARE(k->gross->text(), quote ? s("vor 2 Std.") : s("—"));
        QCOMPARE(k->gross->styleSheet().contains(theme::farbtext(f(), "warnung")), warnung);
        // The sub text carries colour markup. Passing it through a text document leaves the
        // visible words, with each line break as a newline, to compare with the expected text.
        QTextDocument doc;
        doc.setHtml(k->unter->text());
        QCOMPARE(doc.toPlainText(), QString(text).replace(s("<br>"), s("\n")));
    }

    // The age moves on while the window stays open, at each full minute of it, and on to
    // hours; the timer goes with its figure.
    void kennzahl_letzter_geht_weiter() {
        fenster->_health.quote = 100.0;
        // 5 minutes 30 seconds before the clock's start, so the next full minute of age is 30
        // seconds away and not a whole minute.
        fenster->_health.letzte = s("2026-06-30T11:54:30");
        std::unique_ptr<QWidget> w(fenster->_b_letzter());
        KpiInhalt* k = kpi(w.get());
        QCOMPARE(k->gross->text(), s("vor 5 Min."));
        // One millisecond short of six minutes the text must not have changed; the next
        // millisecond completes the minute.
        uhr->vorspulen(29999);
        QCOMPARE(k->gross->text(), s("vor 5 Min."));
        uhr->vorspulen(1);
        QCOMPARE(k->gross->text(), s("vor 6 Min."));
        // Six minutes plus 54 make a full hour, where the unit changes.
        uhr->vorspulen(54 * 60000);
        QCOMPARE(k->gross->text(), s("vor 1 Std."));
        // Deleting the tile has to take exactly one pending timer with it. A timer left behind
        // would fire on a label that no longer exists.
        const int offen = uhr->offene();
        w.reset();
        QCOMPARE(uhr->offene(), offen - 1);
    }

    // Checks the article, retailer and coverage tiles together, with the counts of articles and
    // retailers coming from real rows in the store.
    void kennzahlen_quellen_abdeckung() {
        // Three sources, but 'A' and 'a ' are one article, since case and outer spaces do not
        // count. That gives 2 articles and 3 retailers.
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A', 'https://www.shop-a.test/1'), "
                           u"('a ', 'https://shop-b.test/2'), ('B', 'https://metro.de/3')");
        db->con.commit();
        // The reload has to finish before the records are set by hand below; a part arriving later
        // would overwrite them.
        fenster->neu_laden();
        QVERIFY(testbib::geladen(*fenster));
        db::ZuverlaessigkeitShop eins;
        eins.shop = s("shop-a.test");
        eins.quote = 94.9;
        // A retailer at exactly 95 % is no problem source.
        db::ZuverlaessigkeitShop zwei;
        zwei.shop = s("shop-b.test");
        zwei.quote = 95.0;
        fenster->_health.shops = {eins, zwei};
        fenster->_health.artikel = 3;
        fenster->_health.ohne_pruefung = 1;
        // With no sources in the period before, there is no coverage to compare with, and the tile
        // has to say so.
        fenster->_health._vorperiode.artikel = 0;

        std::unique_ptr<QWidget> artikel(fenster->_b_artikel());
        QCOMPARE(kpi(artikel.get())->_ziel.toLongLong(), 2);

        std::unique_ptr<QWidget> quellen(fenster->_b_quellen());
        // Two retailers have a record in the period, out of the three in the store.
        QCOMPARE(kpi(quellen.get())->gross->text(), s("2 / 3"));
        QCOMPARE(kpi(quellen.get())->unter->text(), s("1 Quelle unter 95 % Erfolgsquote"));
        QVERIFY(kpi(quellen.get())->gross->styleSheet().contains(theme::farbtext(f(), "warnung")));

        std::unique_ptr<QWidget> abdeckung(fenster->_b_abdeckung());
        // Coverage is the share of sources with an attempt: (3 - 1) / 3 = 66.67 %. The target
        // keeps full precision; rounding to one decimal is left to _fmt.
        QCOMPARE(kpi(abdeckung.get())->_ziel.toDouble(), 200.0 / 3.0);
        QCOMPARE(kpi(abdeckung.get())->_fmt(66.666), s("66,7 %"));
        QVERIFY(kpi(abdeckung.get())->unter->text().startsWith(s("1 Produktquelle ohne Abfrageversuch<br>")));
        QVERIFY(kpi(abdeckung.get())->unter->text().contains(s("Keine Vergleichsdaten zur Vorperiode")));
    }

    // Shows the difference between the two tiles: the movements tile counts events, the
    // conspicuous one counts articles.
    void kennzahl_bewegungen_und_auffaellig() {
        benachrichtigungen::Preisereignis e;
        e.eigene_nummer = s("A-1");
        e.prozent = 22.0;
        // The same article twice: two movements for the first tile, but one price movement in the
        // sub text of the second.
        fenster->_ev = {e, e};
        fenster->_health.quote = 90.0;
        fenster->_health._vorperiode.quote = 85.0;
        // With none in the period before, a percentage would divide by zero, so the tile says the
        // movements are new.
        fenster->_health._preisereignisse_vorperiode = 0;
        std::unique_ptr<QWidget> bew(fenster->_b_bewegungen_kpi());
        QCOMPARE(kpi(bew.get())->_ziel.toLongLong(), 2);
        QVERIFY(kpi(bew.get())->unter->text().contains(s("Neu in dieser Periode")));

        db::MarktpositionZeile z;
        // Written in lower case to match the event's "A-1". Both finds concern one article, so the
        // figure is 1 although the sub text lists one market position and one price movement.
        z.eigene_nummer = s("a-1");
        z.abstand_prozent = 30.0;
        fenster->_mp.details = {z};
        std::unique_ptr<QWidget> auf(fenster->_b_auffaellig());
        QCOMPARE(kpi(auf.get())->_ziel.toLongLong(), 1);
        QCOMPARE(kpi(auf.get())->unter->text(), s("1 Marktposition · 1 Preisbewegung"));
        QVERIFY(kpi(auf.get())->gross->styleSheet().contains(theme::farbtext(f(), "fehler")));

        // With nothing conspicuous left, the figure must lose its error colour.
        fenster->_ev.clear();
        fenster->_mp.details.clear();
        std::unique_ptr<QWidget> leer(fenster->_b_auffaellig());
        QVERIFY(!kpi(leer.get())->gross->styleSheet().contains(theme::farbtext(f(), "fehler")));
    }

    // The retailer tile counts the retailers checked in the period out of all in the store;
    // with nothing checked it reads "0 / N" beside the last-check tile's "no query", and claims
    // no success.
    void kennzahl_quellen_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QList<double>>("quoten");  // one retailer checked in the period per rate
        QTest::addColumn<qint64>("haendler");       // retailers in the store
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warnung");
        const QString alle = s("Alle geprüften Quellen erfolgreich");
        const QString keine = s("Noch keine Quelle geprüft");
        QTest::newRow("leerer bestand") << s("de") << QList<double>{} << qint64(0) << s("0 / 0") << keine << false;
        QTest::newRow("nichts geprüft") << s("de") << QList<double>{} << qint64(3) << s("0 / 3") << keine << false;
        // "All successful" speaks of the checked retailers, so one good retailer out of three is
        // enough for it.
        QTest::newRow("eine geprüft, 100") << s("de") << QList<double>{100.0} << qint64(3) << s("1 / 3") << alle << false;
        // Exactly 95 is not below the limit, so this row gives no warning.
        QTest::newRow("genau 95") << s("de") << QList<double>{95.0, 99.0} << qint64(3) << s("2 / 3") << alle << false;
        QTest::newRow("eine unter 95") << s("de") << QList<double>{94.9} << qint64(3) << s("1 / 3")
                                       << s("1 Quelle unter 95 % Erfolgsquote") << true;
        // The total uses the chosen language's thousands separator, a point in German and a comma
        // in the English rows below.
        QTest::newRow("tausende") << s("de") << QList<double>{} << qint64(1234) << s("0 / 1.234") << keine << false;
        QTest::newRow("en nichts geprüft") << s("en") << QList<double>{} << qint64(1234) << s("0 / 1,234")
                                           << s("No source checked yet") << false;
        QTest::newRow("en alle") << s("en") << QList<double>{99.0} << qint64(1234) << s("1 / 1,234")
                                 << s("All checked sources successful") << false;
        QTest::newRow("en zwei unter 95") << s("en") << QList<double>{10.0, 94.9} << qint64(3) << s("2 / 3")
                                          << s("2 sources below 95 % success rate") << true;
    }
    // Fills in one retailer per given rate, then builds the tile in the row's language.
    void kennzahl_quellen() {
        QFETCH(QString, sprache);
        QFETCH(QList<double>, quoten);
        QFETCH(qint64, haendler);
        QFETCH(QString, wert);
        QFETCH(QString, text);
        QFETCH(bool, warnung);
        fenster->_health.shops.clear();
        for (double q : quoten) {
            db::ZuverlaessigkeitShop shop;
            // The current list size serves as a running number, so the names differ: shop-0.test,
            // shop-1.test and so on.
            shop.shop = s("shop-%1.test").arg(fenster->_health.shops.size());
            shop.quote = q;
            fenster->_health.shops.push_back(shop);
        }
        fenster->_haendler = haendler;
        sprache::programmordner_setzen(QString());
        // The language outlives the test, and the other tests expect German texts. The guard on
        // the next line switches back even when a failed check returns early.
        sprache::waehlen(sprache);
        const auto zurueck = qScopeGuard([] { sprache::waehlen(s("de")); });
        std::unique_ptr<QWidget> q(fenster->_b_quellen());
        QCOMPARE(kpi(q.get())->gross->text(), wert);
        QCOMPARE(kpi(q.get())->unter->text(), text);
        QCOMPARE(kpi(q.get())->gross->styleSheet().contains(theme::farbtext(f(), "warnung")), warnung);
        // In the English rows a text without a translation would be listed here, so a forgotten
        // entry fails the test by name.
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u'|')));
    }

    // The tiles that compare the chosen period with the previous one, each by its own rule:
    // the coverage and the success rate in percentage points, with no comparison only where
    // a rate is none; the price changes in per cent of the count before.
    void vergleich_mit_vorperiode_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<qint64>("artikel");  // active sources, now and before
        QTest::addColumn<qint64>("ohne");     // of them without an attempt now
        QTest::addColumn<qint64>("vorher_ohne");
        QTest::addColumn<std::optional<double>>("quote");  // success rate, none without attempts
        QTest::addColumn<std::optional<double>>("vorher_quote");
        QTest::addColumn<int>("ereignisse");
        QTest::addColumn<int>("ereignisse_vorher");
        QTest::addColumn<QString>("abdeckung");   // figure
        QTest::addColumn<QString>("abdeckung_text");
        QTest::addColumn<QString>("abdeckung_ton");  // palette role of the delta
        QTest::addColumn<bool>("abdeckung_warnt");
        QTest::addColumn<QString>("letzter_text");
        QTest::addColumn<bool>("letzter_warnt");
        QTest::addColumn<QString>("bewegungen_text");
        using Q = std::optional<double>;
        // No rate at all, which is different from a rate of 0 %: the comparison is dropped for the
        // first and carried out for the second.
        const Q nichts;
        const QString keine = s("Keine Vergleichsdaten zur Vorperiode");
        const QString ohne_abfrage = s("Noch keine Abfrage im Zeitraum\n") + keine;
        // An empty store gives 0,0 % coverage without a division by zero and without a warning. No
        // events in either period is an even "≈ 0 %", written without a decimal.
        QTest::newRow("leerer bestand")
            << s("de") << qint64(0) << qint64(0) << qint64(0) << nichts << nichts << 0 << 0 << s("0,0 %")
            << s("0 Produktquellen ohne Abfrageversuch\n") + keine << s("schrift_leise") << false << ohne_abfrage
            << false << s("im Zeitraum\n≈ 0 % zur Vorperiode");
        // Every source read before, none now: a fall, not a lack of data.
        QTest::newRow("keine abfrage im zeitraum")
            << s("de") << qint64(4) << qint64(4) << qint64(0) << nichts << Q(100.0) << 0 << 4 << s("0,0 %")
            << s("4 Produktquellen ohne Abfrageversuch\n↓ 100,0 Prozentpunkte zur Vorperiode") << s("fehler") << true
            << ohne_abfrage << false << s("im Zeitraum\n↓ 100,0 % zur Vorperiode");
        // The period before the first reading: its coverage was 0 %.
        QTest::newRow("vorperiode ohne abfrage")
            << s("de") << qint64(4) << qint64(0) << qint64(4) << Q(100.0) << nichts << 2 << 0 << s("100,0 %")
            << s("0 Produktquellen ohne Abfrageversuch\n↑ 100,0 Prozentpunkte zur Vorperiode") << s("gut") << false
            << s("100,0 % erfolgreich\n") + keine << false << s("im Zeitraum\nNeu in dieser Periode");
        // Coverage is 4800 / 5000 = 96.0 % against 4799 / 5000 = 95.98 %; the 0.02 points round to
        // 0,0, so the delta is neutral in sign and colour. The tile still warns, as 200 sources
        // had no attempt. The events go from 8 to 10, up 25 %.
        QTest::newRow("fast gleich")
            << s("de") << qint64(5000) << qint64(200) << qint64(201) << Q(95.0) << Q(95.04) << 10 << 8 << s("96,0 %")
            << s("200 Produktquellen ohne Abfrageversuch\n≈ 0,0 Prozentpunkte zur Vorperiode") << s("schrift_leise")
            << true << s("95,0 % erfolgreich\n≈ 0,0 Prozentpunkte zur Vorperiode") << false
            << s("im Zeitraum\n↑ 25,0 % zur Vorperiode");
        // Coverage falls from 37 / 40 = 92.5 % to 36 / 40 = 90.0 %, the success rate from 97.4 to
        // 94.9, both by 2.5 points. Seven events after ten are 30 % fewer.
        QTest::newRow("gefallen")
            << s("de") << qint64(40) << qint64(4) << qint64(3) << Q(94.9) << Q(97.4) << 7 << 10 << s("90,0 %")
            << s("4 Produktquellen ohne Abfrageversuch\n↓ 2,5 Prozentpunkte zur Vorperiode") << s("fehler") << true
            << s("94,9 % erfolgreich\n↓ 2,5 Prozentpunkte zur Vorperiode") << true << s("im Zeitraum\n↓ 30,0 % zur Vorperiode");
        // The counterpart: coverage rises from 90.0 to 92.5 %, shown in the good colour while the
        // figure itself still warns. Ten events after ten show "≈ 0,0 %", with a decimal, as there
        // is a count to divide by.
        QTest::newRow("gestiegen")
            << s("de") << qint64(40) << qint64(3) << qint64(4) << Q(97.5) << Q(95.0) << 10 << 10 << s("92,5 %")
            << s("3 Produktquellen ohne Abfrageversuch\n↑ 2,5 Prozentpunkte zur Vorperiode") << s("gut") << true
            << s("97,5 % erfolgreich\n↑ 2,5 Prozentpunkte zur Vorperiode") << false
            << s("im Zeitraum\n≈ 0,0 % zur Vorperiode");
        QTest::newRow("en keine abfrage im zeitraum")
            << s("en") << qint64(4) << qint64(4) << qint64(0) << nichts << Q(100.0) << 0 << 0 << s("0.0 %")
            << s("4 product sources without a query attempt\n↓ 100.0 percentage points against the previous period")
            << s("fehler") << true << s("No query in the period yet\nNo comparison data for the previous period") << false
            << s("in the period\n≈ 0 % against the previous period");
        // Coverage is 35 / 40 = 87.5 % against 36 / 40 = 90.0 %. Three events after none have no
        // percentage and read as new.
        QTest::newRow("en gefallen")
            << s("en") << qint64(40) << qint64(5) << qint64(4) << Q(87.5) << Q(90.0) << 3 << 0 << s("87.5 %")
            << s("5 product sources without a query attempt\n↓ 2.5 percentage points against the previous period")
            << s("fehler") << true << s("87.5 % successful\n↓ 2.5 percentage points against the previous period") << true
            << s("in the period\nNew in this period");
    }
    // Sets both periods from one row and builds four tiles from the same records, so that their
    // comparisons can be checked against each other.
    void vergleich_mit_vorperiode() {
        QFETCH(QString, sprache);
        QFETCH(qint64, artikel);
        QFETCH(qint64, ohne);
        QFETCH(qint64, vorher_ohne);
        QFETCH(std::optional<double>, quote);
        QFETCH(std::optional<double>, vorher_quote);
        QFETCH(int, ereignisse);
        QFETCH(int, ereignisse_vorher);
        QFETCH(QString, abdeckung);
        QFETCH(QString, abdeckung_text);
        QFETCH(QString, abdeckung_ton);
        QFETCH(bool, abdeckung_warnt);
        QFETCH(QString, letzter_text);
        QFETCH(bool, letzter_warnt);
        QFETCH(QString, bewegungen_text);
        fenster->_health.artikel = artikel;
        fenster->_health.ohne_pruefung = ohne;
        fenster->_health.quote = quote;
        fenster->_health.letzte = quote ? s("2026-06-30T10:00:00") : s("");
        // The number of sources is the same in both periods, so a change in coverage comes from
        // the sources without an attempt alone.
        fenster->_health._vorperiode.artikel = artikel;
        fenster->_health._vorperiode.ohne_pruefung = vorher_ohne;
        fenster->_health._vorperiode.quote = vorher_quote;
        fenster->_health._preisereignisse_vorperiode = ereignisse_vorher;
        benachrichtigungen::Preisereignis e;
        e.eigene_nummer = s("A-1");
        // Copies of one event are enough, since the movements tile counts events and not articles.
        fenster->_ev = auswertungen::Preisereignisse(std::size_t(ereignisse), e);
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        const auto zurueck = qScopeGuard([] { sprache::waehlen(s("de")); });
        const auto klartext = [](const QString& html) {
            QTextDocument doc;
            doc.setHtml(html);
            return doc.toPlainText();
        };
        // The four tiles are built after the language is chosen, because their texts are composed
        // in the builders.
        std::unique_ptr<QWidget> a(fenster->_b_abdeckung()), l(fenster->_b_letzter()), b(fenster->_b_bewegungen_kpi()),
            d(fenster->_b_datenqualitaet());
        // Formats the target value with the tile's own formatter, which checks the number and its
        // notation in one step.
        QCOMPARE(kpi(a.get())->_fmt(kpi(a.get())->_ziel.toDouble()), abdeckung);
        QCOMPARE(klartext(kpi(a.get())->unter->text()), abdeckung_text);
        // The delta's colour sits in the markup of the sub text, while the warning colour belongs
        // to the large figure's style sheet. The two follow different rules and are checked apart.
        QVERIFY(kpi(a.get())->unter->text().contains(s("color:") + theme::farbtext(f(), abdeckung_ton) + u';'));
        QCOMPARE(kpi(a.get())->gross->styleSheet().contains(theme::farbtext(f(), "warnung")), abdeckung_warnt);
        QCOMPARE(kpi(l.get())->gross->text(), quote ? (sprache == u"en" ? s("2 h ago") : s("vor 2 Std.")) : s("—"));
        QCOMPARE(klartext(kpi(l.get())->unter->text()), letzter_text);
        QCOMPARE(kpi(l.get())->gross->styleSheet().contains(theme::farbtext(f(), "warnung")), letzter_warnt);
        QCOMPARE(klartext(kpi(b.get())->unter->text()), bewegungen_text);
        // Unlike coverage, the change in price movements keeps the quiet colour whether it rises
        // or falls, since more movements are neither good nor bad.
        QVERIFY(kpi(b.get())->unter->text().contains(s("color:") + theme::farbtext(f(), "schrift_leise") + u';'));
        // The data-quality tile compares the same success rates as the last-check tile.
        QCOMPARE(klartext(d->findChild<QLabel*>(s("abfragezahlen"))->text()).section(u'\n', -1),
                 letzter_text.section(u'\n', -1));
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u'|')));
    }

    // The sub text counts market positions and price movements each in its own number.
    void auffaellig_zaehltext_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<int>("markt");
        QTest::addColumn<int>("preis");
        QTest::addColumn<QString>("text");
        QTest::newRow("de 1 2") << s("de") << 1 << 2 << s("1 Marktposition · 2 Preisbewegungen");
        QTest::newRow("de 2 1") << s("de") << 2 << 1 << s("2 Marktpositionen · 1 Preisbewegung");
        // Zero takes the plural.
        QTest::newRow("de 0 0") << s("de") << 0 << 0 << s("0 Marktpositionen · 0 Preisbewegungen");
        QTest::newRow("en 1 2") << s("en") << 1 << 2 << s("1 market position · 2 price movements");
        QTest::newRow("en 2 1") << s("en") << 2 << 1 << s("2 market positions · 1 price movement");
    }
    // Builds the given numbers of market positions and price movements and checks the wording for
    // each count.
    void auffaellig_zaehltext() {
        QFETCH(QString, sprache);
        QFETCH(int, markt);
        QFETCH(int, preis);
        QFETCH(QString, text);
        fenster->_mp.details.clear();
        for (int i = 0; i < markt; ++i) {
            db::MarktpositionZeile z;
            // Distinct numbers, and a different prefix for the movements below, keep the entries
            // from being merged into one article.
            z.eigene_nummer = s("M-%1").arg(i);
            // A negative distance counts as well: being 25 % below the market is as conspicuous as
            // being above it.
            z.abstand_prozent = -25.0;
            fenster->_mp.details.push_back(z);
        }
        fenster->_ev.clear();
        for (int i = 0; i < preis; ++i) {
            benachrichtigungen::Preisereignis e;
            e.eigene_nummer = s("P-%1").arg(i);
            e.prozent = 20.0;
            fenster->_ev.push_back(e);
        }
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        std::unique_ptr<QWidget> auf(fenster->_b_auffaellig());
        const QString ist = kpi(auf.get())->unter->text();
        // The missing texts are read before the language changes back, and the language is reset
        // before the first check, because a failing check leaves the function at once.
        const QStringList fehlend = sprache::fehlende();
        sprache::waehlen(s("de"));
        QCOMPARE(ist, text);
        QVERIFY2(!fehlend.contains(s("{n} Marktpositionen")) && !fehlend.contains(s("{n} Preisbewegungen")),
                 qPrintable(fehlend.join(u'|')));
    }

    // Checks the data-quality tile: rate, bar, query counts and the four fields for the age of the
    // data.
    void datenqualitaet() {
        fenster->_health.quote = 97.5;
        fenster->_health.ok = 1234;
        // Number of sources per age class, from the freshest to the oldest.
        fenster->_health.aktualitaet = {12, 0, 0, 3};
        fenster->_health._vorperiode.quote = std::nullopt;
        std::unique_ptr<QWidget> w(fenster->_b_datenqualitaet());
        QCOMPARE(w->findChild<QLabel*>(s("erfolgsquote"))->text(), s("97,5 %"));
        // The bar works in tenths of a per cent, so 97.5 % is 975 and the decimal is not lost.
        QCOMPARE(w->findChild<QProgressBar*>(s("erfolgsbalken"))->value(), 975);
        const QString zahlen = w->findChild<QLabel*>(s("abfragezahlen"))->text();
        QVERIFY(zahlen.startsWith(s("Abfragen: 1.234 erfolgreich")));
        QVERIFY(zahlen.contains(s("Keine Vergleichsdaten zur Vorperiode")));
        const auto felder = w->findChildren<QFrame*>(s("aktualitaetsfeld"));
        // A field is built for each class, also for the two that hold zero sources.
        QCOMPARE(felder.size(), 4);
        // The accessible name joins the count with its class, so the number makes sense without
        // the layout around it.
        QCOMPARE(felder[0]->findChild<QLabel*>()->accessibleName(), s("12 Produktquellen: Unter 1 Stunde"));
        // Only the border's colour marks the oldest class, so it is looked up together with its
        // width.
        QVERIFY(felder[3]->styleSheet().contains(s("border-top:3px solid ") + theme::farbtext(f(), "fehler")));
    }

    // First the hint for an empty period, then a table with one row per retailer: name, age of the
    // last check, rate, number of sources and status.
    void quellenstatus() {
        std::unique_ptr<QWidget> leer(fenster->_b_quellenstatus());
        QVERIFY(qobject_cast<QLabel*>(leer.get()));
        QCOMPARE(qobject_cast<QLabel*>(leer.get())->text(), s("Noch keine Quellen im Zeitraum geprüft."));

        db::ZuverlaessigkeitShop a;
        a.shop = s("metro.de");
        // 74.9 gives the status "Fehler", and the other retailer's 95.0 gives "OK".
        a.quote = 74.9;
        a.artikel = 1234;
        a.letzte = s("2026-06-30T11:30:00");
        db::ZuverlaessigkeitShop b;
        b.shop = s("<i>shop</i>.test");
        b.quote = 95.0;
        fenster->_health.shops = {a, b};
        std::unique_ptr<QWidget> w(fenster->_b_quellenstatus());
        auto* tab = qobject_cast<QTableWidget*>(w.get());
        QVERIFY(tab);
        QStringList zeile0;
        for (int c = 0; c < 5; ++c) zeile0 << tab->item(0, c)->text();
        // The first host appears under its display name, and the 11:30 check is 30 minutes old.
        // The second retailer has no display name and keeps its raw text, tags included.
        QCOMPARE(zeile0, QStringList({s("Metro"), s("vor 30 Min."), s("74,9 %"), s("1.234"), s("Fehler")}));
        QCOMPARE(tab->item(1, 0)->text(), s("<i>shop</i>.test"));
        QCOMPARE(tab->item(1, 4)->text(), s("OK"));
    }

    // In a narrow tile (the cockpit on a 1024 screen) the retailer keeps a readable floor and
    // the table scrolls sideways to its last column; in a wide one the retailer takes the rest.
    void quellenstatus_breiten_data() {
        QTest::addColumn<int>("breite");
        QTest::newRow("kachel bei 1024") << 300;
        QTest::newRow("kachel bei 1366") << 420;
        QTest::newRow("breit") << 900;
    }
    // Shows the table at a given width and checks the column widths, the sideways scroll bar and
    // that the rows stay visible.
    void quellenstatus_breiten() {
        QFETCH(int, breite);
        db::ZuverlaessigkeitShop a;
        // Two long names with the same beginning: they overflow a narrow column and, cut off at
        // the end, would look alike.
        a.shop = s("grosshandel-gastronomie-und-hotellerie-nordwest-online.de");
        a.quote = 80.0;
        a.artikel = 1234;
        a.letzte = s("2026-06-30T11:30:00");
        db::ZuverlaessigkeitShop b = a;
        b.shop = s("grosshandel-gastronomie-und-hotellerie-suedost-shop.de");
        fenster->_health.shops = {a, b};
        std::unique_ptr<QWidget> w(fenster->_b_quellenstatus());
        auto* tab = qobject_cast<QTableWidget*>(w.get());
        QVERIFY(tab);
        tab->resize(breite, tab->height());
        tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(tab));
        QHeaderView* kopf = tab->horizontalHeader();
        // The readable floor is twelve average characters of the table's own font, so it follows
        // the font size.
        const int boden = tab->fontMetrics().averageCharWidth() * 12;
        // The column widths settle in the event loop after showing, so this waits for the result
        // instead of reading it once.
        QTRY_VERIFY2(kopf->sectionSize(0) >= boden, qPrintable(QString::number(kopf->sectionSize(0))));
        // Every column is reachable: within the view, or the sideways bar shows.
        const bool passt = kopf->length() <= tab->viewport()->width();
        QTRY_VERIFY(passt || (tab->horizontalScrollBar()->isVisible() && tab->horizontalScrollBar()->maximum() > 0));
        // The bar costs no row: the table grows by it.
        for (int r = 0; r < tab->rowCount(); ++r)
            QVERIFY(tab->visualRect(tab->model()->index(r, 0)).bottom() < tab->viewport()->height());
        if (breite >= 900) QCOMPARE(kopf->sectionResizeMode(0), QHeaderView::Stretch);
        // The two names sharing their start stay apart as drawn.
        QCOMPARE(tab->itemDelegateForColumn(0)->metaObject()->className(), "tabellen::HaendlerDelegate");
    }

    // Checks the top chart's choice of rows and the number of points in the series behind the
    // charts.
    void top_und_reihen() {
        // Distances from 0 to 14 in ascending order. The chart has to sort by distance and keep
        // ten, so the last row added comes first.
        for (int i = 0; i < 15; ++i) {
            db::MarktpositionZeile z;
            z.eigene_nummer = QString::number(i);
            z.bezeichnung = QString::number(i);
            z.abstand_prozent = i;
            fenster->_mp.details.push_back(z);
        }
        std::unique_ptr<QWidget> top(fenster->_b_top());
        auto* chart = qobject_cast<auswertungen::TopAbweichler*>(top.get());
        QVERIFY(chart);
        QCOMPARE(chart->daten.size(), 10);
        QCOMPARE(chart->daten.first().bezeichnung, s("14"));

        fenster->_filter = basis::Json{{"zeitraum", "7"}};
        // The series has one point more than the period has days: 7 days give 8 points. Without a
        // period in the filter it has 31.
        QCOMPARE(fenster->_veraenderungsreihe().size(), 8);
        fenster->_filter = basis::Json::object();
        QCOMPARE(fenster->_veraenderungsreihe().size(), 31);
        // The store is empty in this test, so the price index has no series at all.
        QVERIFY(fenster->_preisindex_reihen().isEmpty());
    }

    // Opening an article closes the window's dialogs at once but calls back only through a timer,
    // so the click's own handling is over before the callback runs.
    void artikel_aufrufen() {
        // An empty number must not schedule a callback. Running the due timers before the check
        // makes sure a wrongly scheduled one would show.
        fenster->_artikel_aufrufen(QString());
        uhr->vorspulen(0);
        QVERIFY(geoeffnet.isEmpty());
        // Lives on the stack with the window as parent. It is destroyed at the end of this
        // function, before cleanup() deletes the window, so it is not deleted twice.
        QDialog kind(fenster.get());
        kind.show();
        fenster->_artikel_aufrufen(s("A-1"));
        QVERIFY(!kind.isVisible());
        QVERIFY(geoeffnet.isEmpty());  // only after the click has been handled
        // Advancing by zero runs the timers already due without moving the time.
        uhr->vorspulen(0);
        QCOMPARE(geoeffnet, QStringList{s("A-1")});
    }
};

// Creates the application object and runs the slots of the class. The moc include below is needed
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestKachelnFenster)
#include "test_kacheln_fenster.moc"
