// Price history as chart series: comparable gross prices per source, tier prices taking the
// place of the unit price, the period, the labels of a group's series and their spans.

#include "bib/datenordner.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/verlaufsreihen.h"
#include "theme/farben.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <memory>

// Checks the chain from stored readings to painted points in three places. The store tests write
// sources and readings straight into the tables with SQL, then read them back as series, spans or
// raw rows. The chart tests fill a widget, paint it into an image and inspect the points and
// legend that the painting leaves behind. The last tests call two static JSON helpers of the
// database directly. init gives a test run its own data folder, fixed clock and database, so
// periods can be worked out by hand and rows from one run do not reach the next.
Q_DECLARE_METATYPE(std::optional<double>)

using db::Datenbank;
using db::Verlaufspunkt;
using db::Verlaufsreihen;
using db::Wert;

namespace {

// Decodes as UTF-8, so the umlauts, the euro sign and the middle dot in the literals arrive as
// single characters.
QString s(const char* t) { return QString::fromUtf8(t); }

// werte_json of a reading with the two tier fields.
QString staffeljson(const char* preise, const char* mengen = nullptr) {
    // Without `mengen` the key Staffelmenge is absent, which is a different input from a blank
    // text under that key; the completeness rows further down use both forms.
    basis::Json j = basis::Json::object();
    j["Staffelpreis"] = preise;
    if (mengen) j["Staffelmenge"] = mengen;
    return QString::fromStdString(j.dump());
}

// One row of the table artikel, with defaults for a gross-priced source of the number A1, so a
// test names just what it changes. The texts are borrowed pointers: a buffer behind them has to
// live until quelle() has run. `faktor` is a Wert and not a double so that a test can also store
// text there.
struct Quelle {
    const char* nummer = "A1";
    const char* url = "https://www.shop-a.test/p/1";
    const char* bezeichnung = "";
    Wert faktor = 1.0;
    const char* basis = "auto";
    const char* vorlage = "";
};

}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around a run, once per data row
// where a slot with the suffix _data supplies rows. The members above the slots are helpers and
// not run as tests.
class TestVerlauf : public QObject {
    Q_OBJECT

    static void malen(Verlaufsdiagramm& d, int breite, int hoehe) {
        // The size comes first because the image is made from d.size(). Rendering works without
        // showing the widget, and it is the painting, not setzen, that fills d._punkte and
        // d._legende.
        d.resize(breite, hoehe);
        QImage bild(d.size(), QImage::Format_ARGB32);
        bild.fill(Qt::transparent);
        d.render(&bild, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    // The first number of a pair is a day offset from midnight of 1 June 2026: {10, 2.0} is a
    // price of 2.0 on 11 June.
    static QList<Verlaufspunkt> reihe(std::initializer_list<std::pair<int, double>> tage_preise) {
        QList<Verlaufspunkt> punkte;
        for (const auto& [tag, preis] : tage_preise)
            punkte.append({QDateTime(QDate(2026, 6, 1), QTime(0, 0)).addDays(tag), preis});
        return punkte;
    }

    // Built from top to bottom in init and released from bottom to top in cleanup, so the database
    // is gone before the clock and the folder it was opened under.
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    // Inserts a source and returns its row id. VAT is fixed at 19 % with mwst_auto off, which is
    // why a net price appears below multiplied by 1.19. The id is read right after the INSERT,
    // before another statement can change it.
    qint64 quelle(const Quelle& q = {}) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bezeichnung, faktor, quell_preisbasis, "
                           u"vorlage_name, mwst_auto, mwst_satz) VALUES (?, ?, ?, ?, ?, ?, 0, 19)",
                           {s(q.nummer), s(q.url), s(q.bezeichnung), q.faktor, s(q.basis), s(q.vorlage)});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // The two tier fields a tier template gives its sources.
    void staffelfelder(qint64 id) {
        // The id is bound twice, once per inserted row. Tests that leave this call out have a
        // source without tier fields, whatever its template is called.
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis) VALUES "
                           u"(?, 'Staffelpreis', '@staffelpreis', 1), (?, 'Staffelmenge', '@staffelmenge', 0)",
                           {id, id});
        db->con.commit();
    }
    // Stores a reading as given, without checking: `zeit` may be a text that is no time, and
    // `preis` may be empty or text. A null `werte` stores an empty value instead of an empty
    // string, so a reading without field values differs from one with "{}".
    void lesung(qint64 id, const QString& zeit, const Wert& preis, const QString& werte = QString(), int aktion = 0) {
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status, werte_json, aktion) "
                           u"VALUES (?, ?, ?, 'ok', ?, ?)",
                           {id, zeit, preis, werte.isNull() ? Wert() : Wert(werte), qint64(aktion)});
        db->con.commit();
    }
    static QList<double> preise(const QList<Verlaufspunkt>& punkte) {
        QList<double> p;
        for (const auto& x : punkte) p << x.preis;
        return p;
    }

private slots:
    // The clock stands at noon on 30 June 2026. Periods count back from there: 28 days reach to 2
    // June 12:00, 56 days to 5 May 12:00.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 6, 30), QTime(12, 0)));
        db = std::make_unique<Datenbank>();
    }
    // Explicit resets, since the test object outlives the single run and its members would
    // otherwise stay until the next init replaces them.
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // The chart takes the series as the store gives them: empty ones dropped, order kept.
    void diagramm_setzen() {
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(s("z-shop.test"), reihe({{0, 1.0}}));
        r.insert(s("leer.test"), {});
        r.insert(s("a-shop.test"), reihe({{1, 2.0}}));
        // Painting once and setting a hovered point by hand gives the next setzen something to
        // clear; otherwise the checks for an empty state would hold from the start.
        malen(d, 400, 200);
        d._hover_kennung = Verlaufsdiagramm::Kennung{s("z-shop.test"), QDateTime(), 1.0};
        d.setzen(r, 1.5, s("A1"));
        QCOMPARE(d.daten.keys(), (QStringList{s("z-shop.test"), s("a-shop.test")}));
        QCOMPARE(d.eigener_preis, std::optional<double>(1.5));
        QCOMPARE(d.titel, s("A1"));
        QVERIFY(!d._hover_kennung);
        QVERIFY(d._punkte.isEmpty());
        // Called without an own price, setzen also drops the 1.5 set before.
        d.setzen(Verlaufsreihen());
        QVERIFY(d.daten.isEmpty());
        QVERIFY(!d.eigener_preis);
        // A painting without data has to leave the point list empty too.
        malen(d, 400, 200);
        QVERIFY(d._punkte.isEmpty());
    }

    void diagramm_punkte() {
        Verlaufsdiagramm d(nullptr, &theme::palette(false));
        Verlaufsreihen r;
        r.insert(s("b-shop.test"), reihe({{0, 1.0}, {10, 2.0}}));
        r.insert(s("A-shop.test"), reihe({{5, 1.5}}));
        d.setzen(r);
        malen(d, 400, 200);
        // Drawn in code-point order of the labels: the capital first, with the first colour.
        QCOMPARE(d._punkte.size(), 3);
        QCOMPARE(d._punkte[0].shop, s("A-shop.test"));
        QCOMPARE(d._punkte[0].farbe, s("#5b67e0"));
        QCOMPARE(d._punkte[1].farbe, s("#d99a3c"));
        // The previous price is kept per series: the first b-shop.test point has none, although a
        // point of the other shop comes before it in the list.
        QVERIFY(!d._punkte[1].voriger);
        QCOMPARE(d._punkte[2].voriger, std::optional<double>(1.0));
        // Plot 62..386 x 20..160, prices padded to 0.88..2.12.
        QCOMPARE(qRound(d._punkte[1].x * 100), 6200);
        // Worked through: the spread of 1.0 is padded by 0.12 on both sides, so 1.0 lies (1.0 -
        // 0.88) / 1.24 * 140 = 13.55 px above the lower edge at 160, giving 146.45. Positions are
        // compared in hundredths of a pixel.
        QCOMPARE(qRound(d._punkte[1].y * 100), 14645);
        QCOMPARE(qRound(d._punkte[2].x * 100), 38600);
        QCOMPARE(qRound(d._punkte[2].y * 100), 3355);
        // Day 5 of a span of 10 days is the middle of the plot: 62 + 324 / 2 = 224.
        QCOMPARE(qRound(d._punkte[0].x * 100), 22400);

        // An own price outside the readings widens the range: 0.76..3.24.
        d.setzen(r, 3.0);
        malen(d, 400, 200);
        QCOMPARE(qRound(d._punkte[1].y * 100), qRound((160.0 - (1.0 - 0.76) / (3.24 - 0.76) * 140.0) * 100));
    }

    // The store's points reach the chart with their marks.
    void diagramm_aus_dem_verlauf() {
        const qint64 id = quelle();
        lesung(id, s("2026-06-01T10:00:00"), 10.0, staffeljson("9,00 €"), 1);
        Verlaufsdiagramm d;
        d.setzen(db->verlauf_gruppe(s("A1")));
        malen(d, 400, 200);
        QCOMPARE(d._punkte.size(), 1);
        // The tier price of 9.00 takes the place of the unit price of 10.0 in `preis` and stands
        // in `staffel` as well, which marks the point as a tier price.
        QCOMPARE(d._punkte[0].preis, 9.0);
        QCOMPARE(d._punkte[0].staffel, std::optional<double>(9.0));
        QVERIFY(d._punkte[0].aktion);
        QCOMPARE(d._punkte[0].zeit, QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    }

    // The legend has one row; a long name is cut, and series that find no room in it are not
    // drawn but counted at its end.
    void diagramm_legende_begrenzt() {
        Verlaufsdiagramm d;
        Verlaufsreihen r;
        r.insert(s("a") + s("x").repeated(80), reihe({{0, 1.0}}));
        for (const char* name : {"b", "c", "d", "e", "f"})
            r.insert(s(name) + s("y").repeated(30), reihe({{1, 2.0}}));
        d.setzen(r);
        malen(d, 300, 200);
        // A series here has a single reading, so the number of points equals the number of series
        // drawn. At least one must fit even though the first name has 81 characters.
        QVERIFY2(d._punkte.size() >= 1 && d._punkte.size() < 6, qPrintable(QString::number(d._punkte.size())));
        // With two series drawn, for example, the last entry reads "+4 weitere".
        QCOMPARE(d._legende.last(), s("+%1 weitere").arg(6 - d._punkte.size()));
        // The same widget, painted wider without a new setzen: the legend is laid out again at
        // painting time, and now the six series fit.
        malen(d, 2000, 200);
        QCOMPARE(d._punkte.size(), 6);
        QVERIFY(!d._legende.last().startsWith(u'+'));
    }

    void verlauf_neueste_zuerst() {
        const qint64 id = quelle();
        const qint64 andere = quelle({.url = "https://www.shop-b.test/x"});
        for (int i = 0; i < 250; ++i)
            lesung(id, QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(3600LL * i).toString(Qt::ISODate), 1.0 + i);
        // Newer than the 250 hourly readings, which end on 11 January. If the query did not keep
        // to one source, this 5.0 would come first.
        lesung(andere, s("2026-06-01T00:00:00"), 5.0);
        const auto zeilen = db->verlauf(id, 100);
        QCOMPARE(zeilen.size(), std::size_t(100));
        QCOMPARE(db::als_zahl(zeilen.front()[u"preis"]), std::optional<double>(250.0));
        // The prices run from 1 to 250 in time order, so the newest 100 are 250 down to 151.
        QCOMPARE(db::als_zahl(zeilen.back()[u"preis"]), std::optional<double>(151.0));
        // The names a row must offer to callers, who read columns by name.
        for (const char* spalte : {"id", "artikel_id", "zeitpunkt", "preis", "waehrung", "rohtext", "status",
                                   "werte_json", "nachweis_json", "aktion"})
            QVERIFY2(zeilen.front().hat(spalte), spalte);
        // Without a limit argument 200 rows come back, not the 250 stored. An unknown source gives
        // an empty result and no error.
        QCOMPARE(db->verlauf(id).size(), std::size_t(200));
        QVERIFY(db->verlauf(999).empty());
    }

    // One reading of one source, converted: price basis, factor, VAT and tier price.
    void punkt_umrechnen_data() {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<double>("faktor");
        QTest::addColumn<double>("preis");
        QTest::addColumn<QString>("werte");
        QTest::addColumn<double>("erwartet");
        QTest::addColumn<bool>("mit_staffel");
        QTest::newRow("brutto") << s("auto") << 1.0 << 10.0 << QString() << 10.0 << false;
        // Factor and VAT both apply to a net price: 10.0 * 0.5 * 1.19 = 5.95.
        QTest::newRow("netto faktor") << s("netto") << 0.5 << 10.0 << QString() << 10.0 * 0.5 * 1.19 << false;
        QTest::newRow("faktor 0 zaehlt 1") << s("brutto") << 0.0 << 10.0 << QString() << 10.0 << false;
        QTest::newRow("staffel darunter") << s("brutto") << 1.0 << 10.0 << staffeljson("9,99 €") << 9.99 << true;
        // The tier price is lower by just 0.0009. So small a difference does not count as cheaper,
        // and the reading keeps its unit price and gets no tier mark.
        QTest::newRow("staffel knapp") << s("brutto") << 1.0 << 10.0009 << staffeljson("10,00 €") << 10.0009 << false;
        QTest::newRow("staffel darueber") << s("brutto") << 1.0 << 10.0 << staffeljson("ab 10 Stück 12,00 €") << 10.0 << false;
        // The lowest tier is taken, not the first one: 4.49 from "4,99 € | 4,49 €".
        QTest::newRow("niedrigste stufe") << s("brutto") << 1.0 << 10.0 << staffeljson("4,99 € | 4,49 €", "10 | 50")
                                          << 4.49 << true;
        // The tier price goes through the same conversion as the unit price, 5.95 against 11.90,
        // so the two are compared on equal terms.
        QTest::newRow("staffel netto faktor") << s("netto") << 0.5 << 20.0 << staffeljson("10,00 €")
                                              << 10.0 * 0.5 * 1.19 << true;
        // Unreadable field values cost the reading its tier price but not its place in the series.
        QTest::newRow("werte kaputt") << s("brutto") << 1.0 << 10.0 << s("{kaputt") << 10.0 << false;
    }
    void punkt_umrechnen() {
        QFETCH(QString, basis);
        QFETCH(double, faktor);
        QFETCH(double, preis);
        QFETCH(QString, werte);
        QFETCH(double, erwartet);
        QFETCH(bool, mit_staffel);
        // Holds the bytes that Quelle merely points to until the insert is done.
        const QByteArray b = basis.toUtf8();
        const qint64 id = quelle({.faktor = faktor, .basis = b.constData()});
        lesung(id, s("2026-06-01T10:00:00"), preis, werte, 1);
        const Verlaufsreihen r = db->verlauf_einzeln(id);
        QCOMPARE(r.keys(), QStringList{s("shop-a.test")});
        const auto punkte = r.at(0).second;
        QCOMPARE(punkte.size(), 1);
        QVERIFY2(std::fabs(punkte[0].preis - erwartet) < 1e-9, qPrintable(QString::number(punkte[0].preis, 'g', 17)));
        QCOMPARE(punkte[0].staffel.has_value(), mit_staffel);
        if (mit_staffel) QCOMPARE(*punkte[0].staffel, punkte[0].preis);
        QVERIFY(punkte[0].aktion);
        QCOMPARE(punkte[0].zeit, QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
    }

    // What leaves a reading out, and what does not.
    void einzeln_auslassen() {
        // With an empty URL the series is called "Quelle". The template name with "Staffel" in it
        // and the tier fields added next together switch on the check for incomplete tier tables.
        const qint64 id = quelle({.url = "", .vorlage = "Staffel-Preise"});
        staffelfelder(id);
        lesung(id, s("2026-06-01T10:00:00"), Wert());                          // no price
        lesung(id, s("gestern"), 2.0);                                          // no ISO time
        lesung(id, s("2026-06-02T10:00:00"), s(""));                            // empty price text
        lesung(id, s("2026-06-03T10:00:00"), 3.0, staffeljson("1 Stück 3,00 €"));  // incomplete tier table
        lesung(id, s("2026-06-04T10:00:00"), 4.0, staffeljson("10 Stück 3,50 €"));
        lesung(id, s("2026-06-05T10:00:00"), 5.0);        // no field values: nothing to judge
        lesung(id, s("2026-06-06T10:00:00"), 6.0, s("{}"));  // values without a tier price: incomplete
        const Verlaufsreihen r = db->verlauf_einzeln(id);
        QCOMPARE(r.keys(), QStringList{s("Quelle")});
        // 3.5 is the tier price of the 4 June reading, whose unit price was 4.0; 5.0 is kept
        // because it has no field values at all.
        QCOMPARE(preise(r.value(s("Quelle"))), (QList<double>{3.5, 5.0}));

        // The same readings under a template without "staffel" all count.
        db->con.ausfuehren(u"UPDATE artikel SET vorlage_name = 'Einzelpreis' WHERE id = ?", {id});
        db->con.commit();
        // The readings of 3 and 6 June return. The ones without a price or a readable time stay
        // out, since that rule does not depend on the template.
        QCOMPARE(preise(db->verlauf_einzeln(id).value(s("Quelle"))), (QList<double>{3.0, 3.5, 5.0, 6.0}));

        const qint64 ohne = quelle();
        lesung(ohne, s("2026-06-01T10:00:00"), Wert());
        // When no reading is usable there is no series at all, instead of a label with an empty
        // list; an unknown id gives the same result.
        QVERIFY(db->verlauf_einzeln(ohne).isEmpty());
        QVERIFY(db->verlauf_einzeln(4711).isEmpty());
    }

    // A source of a tier template whose tier fields were removed reads no tiers any more: its
    // readings without tier values count, and its readings with a full tier table keep
    // their tier price.
    void staffelfelder_entfernt() {
        // staffelfelder() is left out on purpose here: that is the state of a source whose tier
        // fields were removed.
        const qint64 id = quelle({.url = "", .vorlage = "Staffel-Preise"});
        lesung(id, s("2026-06-01T10:00:00"), 4.0, staffeljson("4,00 € | 3,50 €", "1 | 10+"));
        lesung(id, s("2026-06-02T10:00:00"), 5.0, s(R"({"Preis": "5,00 €"})"));
        lesung(id, s("2026-06-03T10:00:00"), 6.0, s(R"({"Preis": "6,00 €"})"));
        QCOMPARE(preise(db->verlauf_einzeln(id).value(s("Quelle"))), (QList<double>{3.5, 5.0, 6.0}));

        // With its tier fields back the readings without tiers are incomplete again.
        staffelfelder(id);
        // The first reading has a full table, so it stays with its lowest tier of 3.5. The other
        // two have field values but no Staffelpreis, which the fields now demand.
        QCOMPARE(preise(db->verlauf_einzeln(id).value(s("Quelle"))), (QList<double>{3.5}));
    }

    void einzeln_behaelt_textfolge() {
        const qint64 id = quelle();
        // The second text sorts first but denotes the later moment.
        lesung(id, s("2026-06-01 12:00:00"), 1.0);
        lesung(id, s("2026-06-01T08:00:00"), 2.0);
        // A blank sorts before a "T", so as text the 12:00 reading stands ahead of the 08:00 one,
        // and the single-source query leaves it there. The group query below orders by the moment
        // itself and turns the two round.
        QCOMPARE(preise(db->verlauf_einzeln(id).at(0).second), (QList<double>{1.0, 2.0}));
        const auto gruppe = db->verlauf_gruppe(s("A1")).at(0).second;
        QCOMPARE(preise(gruppe), (QList<double>{2.0, 1.0}));
    }

    void zeitraum_data() {
        QTest::addColumn<std::optional<double>>("tage");
        QTest::addColumn<QList<double>>("erwartet");
        QTest::newRow("ganz") << std::optional<double>() << QList<double>{1.0, 2.0, 3.0};
        // Zero days means no limit, the same as no value.
        QTest::newRow("null tage") << std::optional<double>(0.0) << QList<double>{1.0, 2.0, 3.0};
        QTest::newRow("28 tage") << std::optional<double>(28.0) << QList<double>{2.0, 3.0};
        // The fraction is dropped. Taken in full, 28.9 days would reach back to 1 June 14:24 and
        // let the first reading in.
        QTest::newRow("gebrochen") << std::optional<double>(28.9) << QList<double>{2.0, 3.0};
        QTest::newRow("ein tag") << std::optional<double>(1.0) << QList<double>{3.0};
    }
    void zeitraum() {
        QFETCH(std::optional<double>, tage);
        QFETCH(QList<double>, erwartet);
        const qint64 id = quelle();
        lesung(id, s("2026-06-02T11:59:59"), 1.0);  // one second before the start of 28 days
        lesung(id, s("2026-06-02T12:00:00"), 2.0);  // exactly at the start
        lesung(id, s("2026-06-30T11:00:00"), 3.0);
        // The single-source and the group query must agree on the boundary, which belongs to the
        // period.
        QCOMPARE(preise(db->verlauf_einzeln(id, tage).value(s("shop-a.test"))), erwartet);
        QCOMPARE(preise(db->verlauf_gruppe(s("A1"), tage).value(s("shop-a.test"))), erwartet);
    }

    void fehler_erreichen_den_aufrufer() {
        // A factor that is text cannot be converted. The error has to surface from both queries
        // instead of the source silently missing from the chart.
        const qint64 id = quelle({.faktor = Wert(s("halb"))});
        lesung(id, s("2026-06-01T10:00:00"), 1.0);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->verlauf_einzeln(id));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->verlauf_gruppe(s("A1")));
        // This source is sound, so the exception can come just from the period, which is not a
        // number.
        const qint64 gut = quelle({.nummer = "B1"});
        lesung(gut, s("2026-06-01T10:00:00"), 1.0);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->verlauf_einzeln(gut, std::nan("")));
    }

    // The group's VAT rate serves every source, whatever rate a later source carries.
    void gruppe_ein_satz() {
        const qint64 a = quelle({.basis = "netto"});
        const qint64 b = quelle({.url = "https://www.shop-b.test/2", .basis = "netto"});
        // Changed after the insert, because quelle() writes 19 for whichever source it creates.
        db->con.ausfuehren(u"UPDATE artikel SET mwst_satz = 7 WHERE id = ?", {b});
        db->con.commit();
        lesung(a, s("2026-06-01T10:00:00"), 10.0);
        lesung(b, s("2026-06-01T10:00:00"), 10.0);
        const Verlaufsreihen r = db->verlauf_gruppe(s("A1"));
        QCOMPARE(preise(r.value(s("shop-a.test"))), QList<double>{10.0 * 1.19});
        QCOMPARE(preise(r.value(s("shop-b.test"))), QList<double>{10.0 * 1.19});
        // The group's rate also holds when the source is queried alone: 11.90, where its own 7 %
        // would give 10.70.
        QCOMPARE(preise(db->verlauf_einzeln(b).value(s("shop-b.test"))), QList<double>{10.0 * 1.19});
    }

    void gruppe_labels_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QStringList>("erwartet");
        const QString a = s("https://www.shop-a.test/1");
        const QString b = s("https://shop-b.test/2");
        // Sources that share a domain get a suffix, the trimmed name or, without one, a number.
        // The source alone on its domain keeps the plain domain.
        QTest::newRow("palette und nummer")
            << QStringList{a, a, b} << QStringList{s(" Palette "), QString(), QString()}
            << QStringList{s("shop-a.test · Palette"), s("shop-a.test · Quelle 2"), s("shop-b.test")};
        // Labels are the keys of the series, so equal ones would collide; trailing blanks are
        // added until they differ.
        QTest::newRow("gleiche namen") << QStringList{a, a, a} << QStringList{s("Kiste"), s("Kiste"), s("Kiste")}
                                       << QStringList{s("shop-a.test · Kiste"), s("shop-a.test · Kiste "),
                                                      s("shop-a.test · Kiste  ")};
        // The name is cut to 28 characters, not bytes, as the two-byte "Ä" shows.
        QTest::newRow("lang") << QStringList{a, a} << QStringList{s("Ä").repeated(40), s("x")}
                              << QStringList{s("shop-a.test · ") + s("Ä").repeated(28), s("shop-a.test · x")};
        // A malformed and an empty URL both end up under "unbekannt", and because they share it
        // they are numbered.
        QTest::newRow("ohne domain") << QStringList{s("http://[::1"), s("")} << QStringList{QString(), QString()}
                                     << QStringList{s("unbekannt · Quelle 1"), s("unbekannt · Quelle 2")};
    }
    void gruppe_labels() {
        QFETCH(QStringList, urls);
        QFETCH(QStringList, namen);
        QFETCH(QStringList, erwartet);
        // A source without readings takes no number; another own number is not part of it.
        const qint64 leer = quelle({.url = "https://www.shop-a.test/leer"});
        // Needed for its row alone. If it were counted, "Quelle 2" below would become "Quelle 3".
        Q_UNUSED(leer);
        const qint64 fremd = quelle({.nummer = "B1"});
        lesung(fremd, s("2026-06-01T10:00:00"), 9.0);
        for (int i = 0; i < urls.size(); ++i) {
            // Named copies, as the pointers from constData() must stay valid until quelle()
            // returns.
            const QByteArray u = urls[i].toUtf8();
            const QByteArray n = namen[i].toUtf8();
            // The group is found however the number is written.
            const qint64 id = quelle({.nummer = i % 2 ? " a1" : "A1", .url = u.constData(), .bezeichnung = n.constData()});
            lesung(id, s("2026-06-01T10:00:00"), 1.0 + i);
        }
        const Verlaufsreihen r = db->verlauf_gruppe(s("A1"));
        QCOMPARE(r.keys(), erwartet);
        // The price 1.0 + i identifies the source, so this also shows that the labels follow the
        // order in which the sources were created.
        for (int i = 0; i < r.size(); ++i) QCOMPARE(preise(r.at(i).second), QList<double>{1.0 + i});
        QVERIFY(db->verlauf_gruppe(s("C9")).isEmpty());
        // A blank number finds nothing and must not gather sources that lack one.
        QVERIFY(db->verlauf_gruppe(s(" ")).isEmpty());
    }

    void spanne_data() {
        QTest::addColumn<QList<double>>("werte");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("schnitt");
        QTest::addColumn<double>("aktuell");
        QTest::newRow("eins") << QList<double>{4.5} << 4.5 << 4.5 << 4.5 << 4.5;
        QTest::newRow("drei") << QList<double>{10.0, 12.0, 11.0} << 10.0 << 12.0 << 11.0 << 11.0;
        // The mean of 4/3 would show rounding to cents, as 1.33 is well outside the tolerance of
        // the comparison.
        QTest::newRow("drittel") << QList<double>{1.0, 1.0, 2.0} << 1.0 << 2.0 << 4.0 / 3.0 << 2.0;
    }
    void spanne() {
        QFETCH(QList<double>, werte);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, schnitt);
        QFETCH(double, aktuell);
        const qint64 id = quelle();
        for (int i = 0; i < werte.size(); ++i)
            lesung(id, QStringLiteral("2026-06-%1T10:00:00").arg(10 + i), werte[i]);
        // The readings lie on 10 June and the days after, inside the default period of 56 days.
        // The latest one supplies `aktuell`: in the row "drei" that is 11.0, neither the lowest
        // nor the highest.
        const db::Spannen sp = db->spanne_auswerten(s("A1"));
        QCOMPARE(sp.size(), 1);
        QCOMPARE(sp[0].first, s("shop-a.test"));
        const db::Spannenwerte& w = sp[0].second;
        QCOMPARE(w.min, min);
        QCOMPARE(w.max, max);
        QCOMPARE(w.schnitt, schnitt);  // full precision, not cents
        QCOMPARE(w.anzahl, qint64(werte.size()));
        QCOMPARE(w.aktuell, aktuell);
    }

    void spanne_zeitraum_und_labels() {
        const qint64 a = quelle({.bezeichnung = "Kiste"});
        const qint64 b = quelle({.bezeichnung = "Kiste"});
        lesung(a, s("2026-01-10T10:00:00"), 7.0);  // older than 56 days
        lesung(a, s("2026-06-10T10:00:00"), 10.0, staffeljson("8,00 €"));
        lesung(b, s("2026-06-11T10:00:00"), 20.0);
        const db::Spannen standard = db->spanne_auswerten(s("A1"));
        QCOMPARE(standard.size(), 2);
        QCOMPARE(standard[0].first, s("shop-a.test · Kiste"));
        QCOMPARE(standard[1].first, s("shop-a.test · Kiste "));
        QCOMPARE(standard[0].second.anzahl, qint64(1));
        QCOMPARE(standard[0].second.min, 8.0);  // the tier price counts
        // nullopt lifts the default period, so the January reading of 7.0 counts and becomes the
        // minimum, while the current price stays 8.0.
        const db::Spannen ganz = db->spanne_auswerten(s("A1"), std::nullopt);
        QCOMPARE(ganz[0].second.anzahl, qint64(2));
        QCOMPARE(ganz[0].second.min, 7.0);
        QCOMPARE(ganz[0].second.aktuell, 8.0);
        // Spans computed from series already loaded must match those queried afresh, so a caller
        // holding the series can use either way.
        QVERIFY(Datenbank::_spannen_aus(db->verlauf_gruppe(s("A1"))) == ganz);
        // The newest reading is of 11 June. A source without readings in the period gets no entry,
        // not one filled with zeros.
        QVERIFY(db->spanne_auswerten(s("A1"), 1.0).isEmpty());
        QVERIFY(db->spanne_auswerten(s("Z9")).isEmpty());
    }

    void staffel_aus_json_data() {
        QTest::addColumn<QString>("werte");
        QTest::addColumn<std::optional<double>>("erwartet");
        using O = std::optional<double>;
        QTest::newRow("leer") << QString() << O();
        // This row and the two after it are valid JSON but no object, so there is no key to look
        // up.
        QTest::newRow("liste") << s("[1, 2]") << O();
        QTest::newRow("null") << s("null") << O();
        QTest::newRow("zahl") << s("5") << O();
        QTest::newRow("kein schluessel") << s("{\"Preis\": \"5,00 €\"}") << O();
        QTest::newRow("leerer preis") << staffeljson("") << O();
        // A number where text is expected, and a zero as well; like the "0,00 €" below it yields
        // no tier price.
        QTest::newRow("null preis") << s("{\"Staffelpreis\": 0}") << O();
        QTest::newRow("preis null euro") << staffeljson("0,00 €") << O();
        QTest::newRow("stufen") << staffeljson("4,99 € | 4,49 €", "10 | 50") << O(4.49);
        QTest::newRow("betrag") << staffeljson("nur 3,20 €") << O(3.2);
    }
    void staffel_aus_json() {
        QFETCH(QString, werte);
        QFETCH(std::optional<double>, erwartet);
        // Factor 1 and a gross basis leave the amount unchanged, so the expected values are the
        // ones read from the text.
        const auto preis = Datenbank::_staffel_aus_json(werte, 1.0, s("brutto"), 19.0, QString());
        // Compared first: a mismatch ends the test here, so the next line reads *preis just when
        // it holds a value.
        QCOMPARE(preis.has_value(), erwartet.has_value());
        if (erwartet) QVERIFY2(std::fabs(*preis - *erwartet) < 1e-9, qPrintable(QString::number(*preis)));
    }

    void staffel_unvollstaendig_data() {
        QTest::addColumn<QString>("werte");
        QTest::addColumn<bool>("unvollstaendig");
        // Values that are missing, broken or no object give nothing to judge and do not count as
        // incomplete. An object without a usable Staffelpreis does.
        QTest::newRow("leer") << QString() << false;
        QTest::newRow("kaputt") << s("{kaputt") << false;
        QTest::newRow("liste") << s("[1, 2]") << false;
        QTest::newRow("null") << s("null") << false;
        QTest::newRow("kein schluessel") << s("{\"Preis\": \"5,00 €\"}") << true;
        QTest::newRow("leerer preis") << staffeljson(" ") << true;
        QTest::newRow("null preis") << s("{\"Staffelpreis\": 0}") << true;
        // A lone amount for the quantity 1 is no tier table. The next two rows show that the unit
        // word, outer blanks and the spelling of the currency make no difference.
        QTest::newRow("eins allein") << staffeljson("1 Stück 5,99 €") << true;
        QTest::newRow("eins blanks") << staffeljson("  1 5,99 EUR ") << true;
        QTest::newRow("eur klein") << staffeljson("1 Stk 5,99eur") << true;
        // The quantity must be exactly 1; a 10 that merely begins with that digit is a real tier.
        QTest::newRow("zehn") << staffeljson("10 Stück 5,99 €") << false;
        // A filled Staffelmenge completes the table even for the quantity 1; a blank one, in the
        // next row, does not.
        QTest::newRow("mit mengen") << staffeljson("1 Stück 5,99 €", "1") << false;
        QTest::newRow("leere mengen") << staffeljson("1 Stück 5,99 €", " ") << true;
        // From here on something departs from the single-amount form: a second amount, a
        // separator, a missing currency or a third decimal. Such texts are not judged incomplete.
        QTest::newRow("zwei betraege") << staffeljson("1 Stück 5,99 € 10 Stück 4,99 €") << false;
        QTest::newRow("strich") << staffeljson("1 Stück 5,99 € | ab 10") << false;
        QTest::newRow("semikolon") << staffeljson("1 Stück 5,99 €; ab 10") << false;
        QTest::newRow("zeile") << staffeljson("1 Stück 5,99 €\nab 10") << false;
        QTest::newRow("ohne waehrung") << staffeljson("1 Stück 5,99") << false;
        QTest::newRow("drei stellen") << staffeljson("1 Stück 5,999 €") << false;
    }
    void staffel_unvollstaendig() {
        QFETCH(QString, werte);
        QFETCH(bool, unvollstaendig);
        QCOMPARE(Datenbank::_staffelverlauf_unvollstaendig(werte), unvollstaendig);
    }

    void staffel_aus_json_umrechnung() {
        const QString w = staffeljson("10,00 €");
        // The factor alone gives 10.00 * 0.5 = 5.0; on the net basis below, VAT comes on top for
        // 5.95.
        QCOMPARE(Datenbank::_staffel_aus_json(w, 0.5, s("brutto"), 19.0, QString()), std::optional<double>(5.0));
        QCOMPARE(Datenbank::_staffel_aus_json(w, 0.5, s("netto"), 19.0, QString()), std::optional<double>(5.0 * 1.19));
    }
};

// Supplies main() and the application object that the chart widgets need. The include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestVerlauf)
#include "test_verlauf.moc"
