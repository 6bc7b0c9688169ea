// The dashboard tiles' figures without widgets: the daily price-change series, the price
// index per sales channel over a small history, the relative age texts, the data-quality
// and retailer-status figures, the top deviations and the conspicuity sets.

#include "auswertungen/kacheln_kennzahlen.h"
#include "auswertungen/kacheln_reihen.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace auswertungen;
using db::Wert;

// Qt Test moves column values through its meta-type system, so each custom type passed to
// addColumn or QFETCH here is declared, at global scope and ahead of the test class that uses it.
Q_DECLARE_METATYPE(Indexfilter)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::vector<db::MarktpositionZeile>)
Q_DECLARE_METATYPE(std::vector<benachrichtigungen::Preisereignis>)

namespace {

// Decodes as UTF-8 because test texts such as "Süßwaren", "Großhandel" or the dash hold characters
// outside ASCII.
QString s(const char* t) { return QString::fromUtf8(t); }
// The one "now" of these tests. The expected ages, day labels and period starts are worked out
// from noon on 30 June 2026, so moving it means recalculating them.
const QDateTime JETZT(QDate(2026, 6, 30), QTime(12, 0));

using Ereignisse = std::vector<benachrichtigungen::Preisereignis>;

// The defaults let a test give only what it checks. Events built without an id all share id 1,
// which matters where events are grouped by source.
benachrichtigungen::Preisereignis ereignis(const char* zeit, double prozent, const char* nummer = "", qint64 id = 1) {
    benachrichtigungen::Preisereignis e;
    e.zeitpunkt = s(zeit);
    e.prozent = prozent;
    e.eigene_nummer = s(nummer);
    e.artikel_id = id;
    return e;
}

// "label:count:mean" per point with events; days without events are left out.
QString aktive_tage(const QList<Tageswert>& reihe) {
    // The optional mean is tested for presence, not for value, so a day whose mean is 0.00 still
    // shows up. A count without a mean would print as "-", which makes a mismatch between the two
    // visible in the compared text.
    QStringList teile;
    for (const auto& p : reihe)
        if (p.anzahl || p.mittel)
            teile << QStringLiteral("%1:%2:%3").arg(p.label).arg(p.anzahl).arg(p.mittel ? QString::number(*p.mittel, 'f', 2) : s("-"));
    return teile.join(u' ');
}

// Flattens the series into one line in the order delivered, so a comparison checks channel order,
// day order and values together. mid(5) cuts the year off an ISO day: "2026-06-02" becomes
// "06-02".
QString reihen_text(const Preisindexreihen& reihen) {
    QStringList teile;
    for (const auto& [name, punkte] : reihen) {
        QStringList werte;
        for (const auto& p : punkte) werte << QStringLiteral("%1=%2").arg(p.tag.mid(5)).arg(QString::number(p.wert, 'f', 2));
        teile << name + QStringLiteral(": ") + werte.join(u' ');
    }
    return teile.join(u" | ");
}

// The number also serves as the label. A nullopt distance stands for an article without a market
// comparison, which is not the same as a distance of 0.
db::MarktpositionZeile zeile(const char* nummer, std::optional<double> abstand) {
    db::MarktpositionZeile z;
    z.eigene_nummer = s(nummer);
    z.bezeichnung = s(nummer);
    z.abstand_prozent = abstand;
    return z;
}

QStringList nummern(const std::vector<db::MarktpositionZeile>& liste) {
    QStringList n;
    for (const auto& z : liste) n << z.eigene_nummer;
    return n;
}

}  // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function, so every
// row starts with a new data folder and a clock set back to JETZT. The _data functions run before
// init() and therefore build only plain values, without touching folder, clock or database.
class TestKachelnWerte : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
    }
    void cleanup() {
        // Torn down in the reverse order of init(): the clock goes first, the folder it was
        // created after goes last.
        uhr.reset();
        ordner.reset();
    }

    // A period of n days gives n + 1 points, because both the first day and today are included: 30
    // June minus 7 days is 23 June, and 23 to 30 June are 8 points.
    void reihe_laenge_data() {
        QTest::addColumn<QString>("zeitraum");
        QTest::addColumn<int>("punkte");
        QTest::addColumn<QString>("erster");
        QTest::newRow("7") << s("7") << 8 << s("23.06.");
        QTest::newRow("30") << s("30") << 31 << s("31.05.");
        QTest::newRow("90") << s("90") << 91 << s("01.04.");
        // The long period is capped at 120 days, hence 121 points starting on 2 March.
        QTest::newRow("365 bis 120 Tage") << s("365") << 121 << s("02.03.");
        QTest::newRow("fehlt") << s("") << 31 << s("31.05.");
        // A value outside the known periods falls back to 30 days just as a missing one does; it
        // is not read as a number of days.
        QTest::newRow("unbekannt") << s("45") << 31 << s("31.05.");
    }
    void reihe_laenge() {
        QFETCH(QString, zeitraum);
        QFETCH(int, punkte);
        QFETCH(QString, erster);
        // With no events the series must still have a point for each day, with count 0 and no
        // mean. The end day is passed in, so this function is tested without relying on the clock.
        const auto reihe = veraenderungsreihe({}, zeitraum, JETZT.date());
        // Checked before first() and last() are used: a failed QCOMPARE leaves the function, so an
        // empty list never reaches those calls.
        QCOMPARE(reihe.size(), punkte);
        QCOMPARE(reihe.first().label, erster);
        QCOMPARE(reihe.last().label, s("30.06."));
        for (const auto& p : reihe) {
            QCOMPARE(p.anzahl, qint64(0));
            QVERIFY(!p.mittel);
        }
    }

    void reihe_werte() {
        // Deliberately unsorted, with 30 June ahead of 28 June, so the days must be assigned by
        // date and not by position in the list. The 50.0 entries would visibly distort a mean if
        // one of them slipped in.
        const Ereignisse ev = {
            ereignis("2026-06-29T08:00:00", 4.0),
            ereignis("2026-06-29T17:30:00", -6.0),
            ereignis("", 50.0),                      // no time: left out
            ereignis("gestern", 50.0),               // unreadable: left out
            ereignis("2026-07-01T08:00:00", 50.0),   // tomorrow: no point
            ereignis("2026-05-30T23:59:59", 50.0),   // before the 30 days: no point
            ereignis("2026-06-30T01:00:00", 10.0),
            ereignis("2026-06-30T02:00:00", -20.0),
            ereignis("2026-06-30T03:00:00", 5.0),
            ereignis("2026-06-28T03:00:00", 0.0),
        };
        const auto reihe = veraenderungsreihe(ev, s("30"), JETZT.date());
        QCOMPARE(reihe.size(), 31);
        // The mean is taken over absolute changes: 29 June gives (4 + 6) / 2 = 5.00 and 30 June
        // gives (10 + 20 + 5) / 3 = 11.67. With signs kept, the rises and falls would partly
        // cancel out. The change of 0.0 on 28 June counts as an event.
        QCOMPARE(aktive_tage(reihe), s("28.06.:1:0.00 29.06.:2:5.00 30.06.:3:11.67"));
    }

    void reihe_ueber_jahreswechsel() {
        // The two events lie one second apart but on different days and in different years. The
        // labels carry no year, so the order of the points must come from the dates; sorting by
        // label would put 01.01. first.
        const auto reihe = veraenderungsreihe({ereignis("2025-12-31T23:59:59", 3.0), ereignis("2026-01-01T00:00:00", -1.0)},
                                              s("7"), QDate(2026, 1, 2));
        QStringList labels;
        for (const auto& p : reihe) labels << p.label;
        QCOMPARE(labels.join(u' '), s("26.12. 27.12. 28.12. 29.12. 30.12. 31.12. 01.01. 02.01."));
        QCOMPARE(aktive_tage(reihe), s("31.12.:1:3.00 01.01.:1:1.00"));
    }

    void preisindex_data() {
        QTest::addColumn<Indexfilter>("filter");
        QTest::addColumn<QString>("erwartet");
        // Each reading is indexed against its source's first usable price in the period, then
        // averaged per day and channel over readings, not over sources. On 2 June the values are
        // 110 (2.2 against 2.0), 100 and 110, so 320 / 3 = 106.67; averaging per source first
        // would give 107.50. Days without a usable reading get no point.
        const QString einzel_alle = s("Einzelhandel: 05-31=100.00 06-01=100.00 06-02=106.67 06-29=100.00");
        const QString gross = s("Großhandel: 06-01=100.00 06-05=90.00");
        // A default filter gives the same series as the 30-day rows, so 30 days is the period when
        // none is chosen.
        QTest::newRow("ohne filter") << Indexfilter{} << einzel_alle + QStringLiteral(" | ") + gross;
        QTest::newRow("bereich") << Indexfilter{s("30"), s("Getränke"), {}, {}}
                                 << s("Einzelhandel: 06-01=100.00 06-02=110.00 06-29=100.00 | ") + gross;
        // Only source b is in this area, and its two readings on 2 June average (100 + 110) / 2 =
        // 105.00. A channel without points is left out altogether, not listed empty.
        QTest::newRow("bereich umlaut") << Indexfilter{s("30"), s("Süßwaren"), {}, {}} << s("Einzelhandel: 06-02=105.00");
        QTest::newRow("grosshaendler") << Indexfilter{s("30"), {}, s("metro.de"), {}} << gross;
        QTest::newRow("haendler") << Indexfilter{s("30"), {}, s("shop-b.test"), {}} << s("Einzelhandel: 06-02=105.00");
        // Source b is not stored with the profile "Standard" but still counts towards it; without
        // b, 2 June would read 110.00 instead of 106.67.
        QTest::newRow("profil standard nimmt leeres") << Indexfilter{s("30"), {}, {}, s("Standard")} << einzel_alle;
        QTest::newRow("profil markt") << Indexfilter{s("30"), {}, {}, s("Markt B")} << gross;
        // The base is looked for inside the chosen period, and only the source first read on 29
        // June has a price there. The older readings supply neither points nor a base.
        QTest::newRow("7 tage") << Indexfilter{s("7"), {}, {}, {}} << s("Einzelhandel: 06-29=100.00");
        QTest::newRow("keine daten") << Indexfilter{s("30"), s("Obst"), {}, {}} << s("");
    }
    void preisindex() {
        QFETCH(Indexfilter, filter);
        QFETCH(QString, erwartet);
        db::Datenbank datenbank;
        auto& con = datenbank.con;
        // All sources share the number 'A', so the base price has to be kept per source id.
        // Grouping by number would measure the 3.0 of 29 June against a different source's price
        // and miss the expected 100.00.
        auto quelle = [&](const char* url, const char* bereich, const char* profil, int aktiv = 1) {
            con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bereich, browserprofil, aktiv) VALUES ('A', ?, ?, ?, ?)",
                           {s(url), s(bereich), s(profil), aktiv});
            // Must be read directly after the insert, since the next insert on this connection
            // replaces it.
            return con.letzte_id();
        };
        auto lesung = [&](qint64 id, const char* zeit, const Wert& preis, const char* status = "ok") {
            // A default-constructed Wert stores a reading without a price, which is different from
            // a stored price of 0.
            con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, ?)",
                           {id, s(zeit), preis, s(status)});
        };
        // Expected from this source: 100.00 on 1 June and 110.00 on 2 June. If the 1.0 from May or
        // the implausible 1.0 became the base, those would double to 200.00 and 220.00.
        const qint64 a = quelle("https://www.shop-a.test/p/1", "Getränke", "Standard");
        lesung(a, "2026-05-20T08:00:00", 1.0);                    // before the period
        lesung(a, "2026-06-01T07:00:00", 1.0, "prüfen");          // implausible: no base
        lesung(a, "2026-06-01T08:00:00", 2.0);
        lesung(a, "2026-06-02T08:00:00", 2.2);
        lesung(a, "2026-06-03T08:00:00", Wert(), "Preis nicht gefunden");
        const qint64 b = quelle("https://shop-b.test/x", "Süßwaren", "");
        lesung(b, "2026-06-02T10:00:00", 100.0);
        lesung(b, "2026-06-02T11:00:00", 110.0);
        // The base must skip both the zero price, which cannot be divided by, and the missing one,
        // and settle on 10.0; 9.0 four days later then gives 90.00.
        const qint64 m = quelle("https://www.metro.de/p", "Getränke", "Markt B");
        lesung(m, "2026-06-01T07:00:00", 0.0);                    // price 0: no base
        lesung(m, "2026-06-01T07:30:00", Wert());                 // no price
        lesung(m, "2026-06-01T08:00:00", 10.0);
        lesung(m, "2026-06-05T08:00:00", 9.0);
        // Inactive source. If it were counted, its index of 200 would raise the retail mean of 2
        // June from 106.67 to 130.00.
        const qint64 aus = quelle("https://www.shop-a.test/p/2", "Getränke", "Standard", 0);
        lesung(aus, "2026-06-01T08:00:00", 50.0);
        lesung(aus, "2026-06-02T08:00:00", 100.0);
        const qint64 spaet = quelle("https://www.shop-a.test/p/3", "Getränke", "Standard");
        lesung(spaet, "2026-06-29T09:00:00", 3.0);
        // The period begins exactly 30 days before now, at a time of day and not at midnight.
        // Taking the 8.0 from one second earlier as base would turn the 4.0 into 50.00 instead of
        // 100.00.
        const qint64 rand = quelle("https://www.shop-c.test/p", "", "Standard");
        lesung(rand, "2026-05-31T11:59:59", 8.0);                 // a second before the start
        lesung(rand, "2026-05-31T12:00:00", 4.0);                 // the start itself counts
        con.commit();

        // No date is handed over, so the start of the period depends on the clock set in init().
        QCOMPARE(reihen_text(preisindex_reihen(con, filter)), erwartet);
    }

    // Ages are rounded down to whole units, switching to hours at 60 minutes and to days at 24
    // hours. The pairs on either side of each switch pin that down; 49 hours are 2 days, and one
    // day takes the singular.
    void relativ_data() {
        QTest::addColumn<QString>("zeit");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("59 min 59 s") << s("2026-06-30T11:00:01") << s("vor 59 Min.");
        QTest::newRow("60 min") << s("2026-06-30T11:00:00") << s("vor 1 Std.");
        QTest::newRow("23 h 59") << s("2026-06-29T12:01:00") << s("vor 23 Std.");
        QTest::newRow("24 h") << s("2026-06-29T12:00:00") << s("vor 1 Tag");
        QTest::newRow("49 h") << s("2026-06-28T11:00:00") << s("vor 2 Tagen");
        // Ahead of now and under a minute old alike: no age, in minutes.
        QTest::newRow("zukunft") << s("2026-06-30T13:00:00") << s("vor 0 Min.");
        QTest::newRow("jetzt") << s("2026-06-30T12:00:00") << s("vor 0 Min.");
        QTest::newRow("59 s") << s("2026-06-30T11:59:01") << s("vor 0 Min.");
        QTest::newRow("60 s") << s("2026-06-30T11:59:00") << s("vor 1 Min.");
        // A bare date is read as midnight, which is 12 hours before the fixed noon.
        QTest::newRow("nur datum") << s("2026-06-30") << s("vor 12 Std.");
        // 60.5 seconds old, so the fraction must parse and must not tip the result to another
        // minute.
        QTest::newRow("bruchteil") << s("2026-06-30T11:58:59.5") << s("vor 1 Min.");
        QTest::newRow("leer") << s("") << s("—");
        QTest::newRow("null") << QString() << s("—");
        QTest::newRow("wort") << s("gestern") << s("—");
        // A time with an offset or a Z is not converted to local time; it counts as unreadable and
        // gives the dash, like a word or a missing value.
        QTest::newRow("versatz") << s("2026-06-30T11:00:00+02:00") << s("—");
        QTest::newRow("utc") << s("2026-06-30T11:00:00Z") << s("—");
    }
    void relativ() {
        QFETCH(QString, zeit);
        QFETCH(QString, erwartet);
        // Qualified because the slot of the same name hides the function under test inside this
        // class. The same holds for the other qualified calls below.
        QCOMPARE(auswertungen::relativ(zeit), erwartet);
    }

    // Strictly below the threshold counts; a retailer without a quote reads as 0.
    void problemquellen_data() {
        QTest::addColumn<QList<double>>("quoten");  // NaN: no quote set
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<qint64>("anzahl");
        // The column holds plain doubles, so NaN marks the missing quote. It has to be recognised
        // with std::isnan, because NaN compares unequal even to itself.
        const double ohne = std::nan("");
        // 94.9 and the missing quote count, 95.0 itself does not, which makes 2.
        QTest::newRow("beispiel") << QList<double>{100.0, 95.0, 94.9, ohne} << 95.0 << qint64(2);
        QTest::newRow("genau 95 keine") << QList<double>{95.0} << 95.0 << qint64(0);
        QTest::newRow("94.9") << QList<double>{94.9} << 95.0 << qint64(1);
        QTest::newRow("keine haendler") << QList<double>{} << 95.0 << qint64(0);
        QTest::newRow("eigene schwelle") << QList<double>{75.0, 74.9, 94.9} << 75.0 << qint64(1);
    }
    void problemquellen() {
        QFETCH(QList<double>, quoten);
        QFETCH(double, schwelle);
        QFETCH(qint64, anzahl);
        db::Zuverlaessigkeit h;
        for (const double q : quoten) {
            db::ZuverlaessigkeitShop e;
            // All entries carry the same name, so the expected figures hold only if entries are
            // counted and not distinct names.
            e.shop = s("shop.test");
            if (!std::isnan(q)) e.quote = q;
            h.shops.push_back(e);
        }
        // Rows at 95 also run without the second argument, which fixes 95 as the default
        // threshold.
        if (schwelle == 95.0) QCOMPARE(anzahl_problemquellen(h), anzahl);
        QCOMPARE(anzahl_problemquellen(h, schwelle), anzahl);
    }

    void abdeckungsquote_data() {
        QTest::addColumn<qint64>("artikel");
        QTest::addColumn<qint64>("ohne");
        QTest::addColumn<std::optional<double>>("quote");
        QTest::newRow("40 10") << qint64(40) << qint64(10) << std::optional<double>(75.0);
        // The optional is compared as a whole, so Qt's tolerance for plain doubles does not apply
        // and the result must equal 200.0 / 3.0 exactly. Changing the order of multiplication and
        // division in the calculation can already alter the last digit.
        QTest::newRow("drittel ungerundet") << qint64(3) << qint64(1) << std::optional<double>(200.0 / 3.0);
        QTest::newRow("alle") << qint64(7) << qint64(0) << std::optional<double>(100.0);
        QTest::newRow("keine geprueft") << qint64(7) << qint64(7) << std::optional<double>(0.0);
        // Without sources there is no quote at all, as opposed to 0.0 when sources exist but none
        // was checked.
        QTest::newRow("ohne quellen") << qint64(0) << qint64(0) << std::optional<double>();
        // 3 - 5 would be negative; the quote is held at 0.
        QTest::newRow("mehr ohne als quellen") << qint64(3) << qint64(5) << std::optional<double>(0.0);
    }
    void abdeckungsquote() {
        QFETCH(qint64, artikel);
        QFETCH(qint64, ohne);
        QFETCH(std::optional<double>, quote);
        db::Zuverlaessigkeit h;
        h.artikel = artikel;
        h.ohne_pruefung = ohne;
        QCOMPARE(auswertungen::abdeckungsquote(h), quote);
    }

    // The bar works in tenths of a percent, from 0 to 1000, so 97.5 becomes 975. A missing quote
    // draws as 0.0 with an empty bar, and quote_roh keeps the difference between "no query yet"
    // and a real 0 percent.
    void datenqualitaet_data() {
        QTest::addColumn<std::optional<double>>("quote");
        QTest::addColumn<double>("figur");
        QTest::addColumn<int>("balken");
        QTest::newRow("ohne abfrage") << std::optional<double>() << 0.0 << 0;
        QTest::newRow("voll") << std::optional<double>(100.0) << 100.0 << 1000;
        QTest::newRow("975") << std::optional<double>(97.5) << 97.5 << 975;
        QTest::newRow("zehntel") << std::optional<double>(33.3) << 33.3 << 333;
    }
    void datenqualitaet() {
        QFETCH(std::optional<double>, quote);
        QFETCH(double, figur);
        QFETCH(int, balken);
        db::Zuverlaessigkeit h;
        h.quote = quote;
        h.ok = 1234;
        h.auffaellig = 2;
        h.fehler = 3;
        h.ohne_pruefung = 4;
        // Filled by position, from freshest to oldest, with sources never queried in the last
        // group. The distinct numbers reveal any swapped group in the check below.
        h.aktualitaet = {5, 6, 7, 1200};
        const auto d = auswertungen::datenqualitaet(h);
        QCOMPARE(d.quote, figur);
        QCOMPARE(d.quote_roh, quote);
        QCOMPARE(d.balken, balken);
        // Counts in this text use the German thousands separator, 1.234.
        QCOMPARE(d.zaehltext, s("Abfragen: 1.234 erfolgreich  ·  2 prüfen  ·  3 Fehler\nProduktquellen ohne Abfrageversuch: 4"));
        QStringList felder;
        // The two-string form of arg() replaces both places in one pass, so a percent sequence
        // inside the text could not be mistaken for a placeholder.
        for (const auto& f : d.felder) felder << QStringLiteral("%1 %2 %3").arg(f.anzahl).arg(f.text, f.farbrolle);
        QCOMPARE(felder, QStringList({s("5 Unter 1 Stunde gut"), s("6 1–6 Stunden akzent"), s("7 6–24 Stunden warnung"),
                                      s("1200 Über 24 Stunden / keine Abfrage fehler")}));
    }

    // Both limits belong to the better word: exactly 95 is still "OK" and exactly 75 still
    // "Verzögert".
    void quellenstatus_wort_data() {
        QTest::addColumn<double>("quote");
        QTest::addColumn<QString>("wort");
        QTest::newRow("95") << 95.0 << s("OK");
        QTest::newRow("100") << 100.0 << s("OK");
        QTest::newRow("94.9") << 94.9 << s("Verzögert");
        QTest::newRow("75") << 75.0 << s("Verzögert");
        QTest::newRow("74.9") << 74.9 << s("Fehler");
        QTest::newRow("0") << 0.0 << s("Fehler");
    }
    void quellenstatus_wort() {
        QFETCH(double, quote);
        QFETCH(QString, wort);
        QCOMPARE(auswertungen::quellenstatus_wort(quote), wort);
    }

    void quellenstatus_zeilen() {
        db::Zuverlaessigkeit h;
        QVERIFY(auswertungen::quellenstatus_zeilen(h).isEmpty());
        // The loop below runs to a fixed 12, so this list and that bound have to change together.
        const char* keys[] = {"metro.de", "unbekannt", "shop-1.test", "shop-2.test", "shop-3.test", "shop-4.test",
                              "shop-5.test", "shop-6.test", "shop-7.test", "shop-8.test", "shop-9.test", "shop-10.test"};
        for (int i = 0; i < 12; ++i) {
            db::ZuverlaessigkeitShop e;
            e.shop = s(keys[i]);
            // Rising quotes make each row recognisable: index 7 is shop-6.test with 50 + 7 * 5 =
            // 85, which falls between 75 and 95 and so reads "Verzögert".
            e.quote = 50.0 + i * 5;
            e.artikel = i;
            e.letzte = i == 0 ? s("2026-06-30T10:30:00") : s("");
            h.shops.push_back(e);
        }
        const auto zeilen = auswertungen::quellenstatus_zeilen(h);
        // Twelve retailers go in, and the list stops at eight.
        QCOMPARE(zeilen.size(), 8);
        // The known retailer key is turned into a display name, while keys without one, such as
        // "unbekannt", appear unchanged.
        QCOMPARE(zeilen[0].name, s("Metro"));
        // 10:30 is 90 minutes before the fixed noon, rounded down to one hour.
        QCOMPARE(zeilen[0].letzte, s("vor 1 Std."));
        QCOMPARE(zeilen[0].status, s("Fehler"));
        QCOMPARE(zeilen[1].name, s("unbekannt"));
        QCOMPARE(zeilen[1].letzte, s("—"));
        QCOMPARE(zeilen[7].name, s("shop-6.test"));
        QCOMPARE(zeilen[7].quote, 85.0);
        QCOMPARE(zeilen[7].produkte, qint64(7));
        QCOMPARE(zeilen[7].status, s("Verzögert"));
    }

    void top_abweichungen() {
        // The evaluation's order: absolute distance, ties by number ignoring case.
        const std::vector<db::MarktpositionZeile> details = {zeile("a", -30.0), zeile("B", 30.0), zeile("C", 25.0),
                                                             zeile("D", std::nullopt), zeile("E", 0.5)};
        // a and B tie at 30 and must come out in this order; comparing character codes would put
        // the capital B first. D has no distance and goes last, even behind the 0.5 of E.
        QCOMPARE(nummern(auswertungen::top_abweichungen(details)), QStringList({s("a"), s("B"), s("C"), s("E"), s("D")}));

        std::vector<db::MarktpositionZeile> fuenfzehn;
        // Distances grow with the index while the sign alternates: 14 gives 21.0, 13 gives -19.5.
        // The ten largest by amount are therefore 14 down to 5, whereas sorting by signed value
        // would drop the odd ones.
        for (int i = 0; i < 15; ++i) fuenfzehn.push_back(zeile(QByteArray::number(i).constData(), (i % 2 ? -1 : 1) * i * 1.5));
        const auto zehn = auswertungen::top_abweichungen(fuenfzehn);
        QCOMPARE(zehn.size(), size_t(10));
        QCOMPARE(zehn.front().eigene_nummer, s("14"));
        QCOMPARE(zehn.back().eigene_nummer, s("5"));
    }

    // Both sides use 20 percent in either direction, limit included. They collect article numbers
    // as sets, and the total is the size of their union, so it can be smaller than the sum of the
    // two.
    void auffaelligkeiten_data() {
        QTest::addColumn<std::vector<db::MarktpositionZeile>>("details");
        QTest::addColumn<Ereignisse>("ereignisse");
        QTest::addColumn<int>("markt");
        QTest::addColumn<int>("preis");
        QTest::addColumn<int>("gesamt");
        using Z = std::vector<db::MarktpositionZeile>;
        using E = Ereignisse;
        QTest::newRow("leer") << Z{} << E{} << 0 << 0 << 0;
        QTest::newRow("genau 20 zaehlt") << Z{zeile("a", 20.0), zeile("b", -20.0), zeile("c", 19.9)} << E{} << 2 << 0 << 2;
        QTest::newRow("ohne abstand") << Z{zeile("a", std::nullopt)} << E{} << 0 << 0 << 0;
        QTest::newRow("minus 25") << Z{} << E{ereignis("", -25.0, "X")} << 0 << 1 << 1;
        // Two sources of the same article exceed the limit, but the shared number makes them one
        // conspicuous article.
        QTest::newRow("zwei quellen ein artikel") << Z{} << E{ereignis("", 21.0, "X", 1), ereignis("", 30.0, "X", 2)} << 0 << 1 << 1;
        // The article stands out in both sets, 1 and 1, yet adds only 1 to the total.
        QTest::newRow("beides einmal") << Z{zeile("A-1", 30.0)} << E{ereignis("", 22.0, "A-1")} << 1 << 1 << 1;
        // Lower-casing alone would leave "straße" and "strasse" apart and give a total of 2; the
        // keys must be compared with ß folded to ss.
        QTest::newRow("gross klein") << Z{zeile("Straße", 30.0)} << E{ereignis("", 22.0, "STRASSE")} << 1 << 1 << 1;
        // Without a number the source id takes its place as the key, so two events of id 7 count
        // once.
        QTest::newRow("ohne nummer id") << Z{} << E{ereignis("", 22.0, "", 7), ereignis("", 40.0, "", 7)} << 0 << 1 << 1;
        QTest::newRow("19.9 zaehlt nicht") << Z{} << E{ereignis("", 19.9, "X")} << 0 << 0 << 0;
        QTest::newRow("aenderung genau 20") << Z{} << E{ereignis("", 20.0, "X", 1), ereignis("", -20.0, "Y", 2)} << 0 << 2 << 2;
        QTest::newRow("abstaende beispiel")
            << Z{zeile("a", 25.0), zeile("b", -20.0), zeile("c", 19.99), zeile("d", std::nullopt), zeile("e", 0.0)} << E{}
            << 2 << 0 << 2;
    }
    void auffaelligkeiten() {
        QFETCH(std::vector<db::MarktpositionZeile>, details);
        QFETCH(Ereignisse, ereignisse);
        QFETCH(int, markt);
        QFETCH(int, preis);
        QFETCH(int, gesamt);
        const auto a = auswertungen::auffaelligkeiten(details, ereignisse);
        // The casts give both sides of QCOMPARE the same type, since the columns are int and the
        // sizes are qsizetype.
        QCOMPARE(a.markt.size(), qsizetype(markt));
        QCOMPARE(a.preis.size(), qsizetype(preis));
        QCOMPARE(a.gesamt(), qsizetype(gesamt));
    }
};

// Runs the tests with a QCoreApplication and so needs no display. The .moc include that follows is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKachelnWerte)
#include "test_kacheln_werte.moc"
