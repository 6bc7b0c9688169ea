// Price basis and VAT conversion: the effective basis, the rate rules, and prices brought
// onto the gross or the net basis.
#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "db/preisbasis.h"

#include <QtTest>

#include <cmath>
#include <limits>

using db::Wert;

// Checks how a price basis is chosen, how a VAT rate is cleaned up, and how a price is carried to
// gross or net from the two. Table-driven tests feed rows of basis, address, rate and price
// through the functions in db. Results of the conversion are compared as text, so a difference in
// the last bit fails. The cases share no state, and each can run alone. The metatype declarations
// here let Wert and optional doubles travel through QTest's data tables.
Q_DECLARE_METATYPE(db::Wert)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Decodes as UTF-8, which the price row with the euro sign relies on.
QString s(const char* t) { return QString::fromUtf8(t); }

// The factor exactly as the conversion forms it.
double f(double satz) { return 1.0 + satz / 100.0; }

// QCOMPARE on doubles is fuzzy; the shortest round-trip text tells every bit apart.
QString genau(double x) { return basis::float_text(x); }
// An absent value turns into a word that no number's text can equal, so a missing result never
// passes for a price, not even for 0.
QString genau(const std::optional<double>& x) { return x ? basis::float_text(*x) : QStringLiteral("fehlt"); }

}  // namespace

// QTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The type given to addColumn must match
// the one in QFETCH.
class TestPreisbasis : public QObject {
    Q_OBJECT

private slots:
    // Compares the whole set, so an added domain fails as much as a missing one.
    void netto_domains() {
        QCOMPARE(db::NETTO_DOMAINS(), (std::set<QString>{s("metro.de"), s("selgros.de")}));
    }

    // An explicit netto or brutto, trimmed and in any case, beats the address. Anything else,
    // including unknown words, leaves the choice to the host, which must be a listed domain or end
    // in a dot plus one: shop.metro.de gives netto, metro-cc.de and metro.de.evil.com give brutto.
    // The scheme may be absent, and an address that can't be parsed falls back to brutto.
    void effektive_basis_data() {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("netto gewinnt") << s("netto") << s("https://www.rewe.de/p/1") << s("netto");
        QTest::newRow("NETTO mit Blanks") << s("  NETTO\t") << s("") << s("netto");
        QTest::newRow("Brutto beim Grosshandel") << s("Brutto") << s("https://www.metro.de/p/1") << s("brutto");
        QTest::newRow("auto Metro") << s("auto") << s("https://www.metro.de/marktplatz/product/1?x=2") << s("netto");
        QTest::newRow("auto Metro ohne www") << s("auto") << s("metro.de") << s("netto");
        QTest::newRow("auto Metro Grossbuchstaben und Port") << s("auto") << s("HTTPS://SHOP.METRO.DE:443/") << s("netto");
        QTest::newRow("leer Selgros") << s("") << s("https://www.selgros.de/") << s("netto");
        QTest::newRow("fehlt Selgros") << QString() << s("selgros.de/angebote") << s("netto");
        QTest::newRow("Blanks Selgros") << s("   ") << s("https://selgros.de") << s("netto");
        QTest::newRow("unbekanntes Wort Metro") << s("netto-ish") << s("https://www.metro.de") << s("netto");
        QTest::newRow("auto anderer Haendler") << s("auto") << s("https://www.rewe.de") << s("brutto");
        QTest::newRow("auto ohne Adresse") << s("auto") << s("") << s("brutto");
        QTest::newRow("aehnlicher Name") << s("auto") << s("https://www.metro-cc.de") << s("brutto");
        QTest::newRow("Domain nur im Pfad") << s("auto") << s("https://evil.com/metro.de") << s("brutto");
        QTest::newRow("Domain als Unterdomain") << s("auto") << s("https://metro.de.evil.com") << s("brutto");
        QTest::newRow("unlesbare Adresse") << s("auto") << s("http://[metro.de/") << s("brutto");
    }
    void effektive_basis() {
        QFETCH(QString, basis);
        QFETCH(QString, url);
        QFETCH(QString, erwartet);
        QCOMPARE(db::effektive_preisbasis(basis, url), erwartet);
    }

    // With neither basis nor address there is nothing that points to netto.
    void effektive_basis_standard() { QCOMPARE(db::effektive_preisbasis(), s("brutto")); }

    // Numbers are clamped to 0 to 100, so 150 becomes 100 and -5 becomes 0. A missing rate or
    // empty text means 0, but text that can't be read as a number means 19, and two blanks count
    // as unreadable, not as empty. NaN lands on the upper bound, not on the default.
    void satz_data() {
        QTest::addColumn<Wert>("satz");
        QTest::addColumn<double>("erwartet");
        QTest::newRow("19.0") << Wert(19.0) << 19.0;
        QTest::newRow("7 ganz") << Wert(qint64(7)) << 7.0;
        QTest::newRow("Text Ziffern") << Wert(s("19")) << 19.0;
        QTest::newRow("Text mit Punkt und Blanks") << Wert(s(" 7.5 ")) << 7.5;
        QTest::newRow("ueber 100") << Wert(150.0) << 100.0;
        QTest::newRow("negativ") << Wert(qint64(-5)) << 0.0;
        QTest::newRow("NULL") << Wert() << 0.0;
        QTest::newRow("leer") << Wert(s("")) << 0.0;
        QTest::newRow("null") << Wert(0.0) << 0.0;
        QTest::newRow("Text 0") << Wert(s("0")) << 0.0;
        QTest::newRow("Komma") << Wert(s("7,5")) << 19.0;
        QTest::newRow("Wort") << Wert(s("hoch")) << 19.0;
        QTest::newRow("nur Blanks") << Wert(s("  ")) << 19.0;
        QTest::newRow("Prozentzeichen") << Wert(s("19%")) << 19.0;
        QTest::newRow("NaN wie min/max") << Wert(std::numeric_limits<double>::quiet_NaN()) << 100.0;
        QTest::newRow("-inf") << Wert(s("-inf")) << 0.0;
    }
    // Compared as text because the fuzzy comparison would let a rate through that is off in its
    // last digits.
    void satz() {
        QFETCH(Wert, satz);
        QFETCH(double, erwartet);
        QCOMPARE(genau(db::mwst_normalisiert(satz)), genau(erwartet));
    }

    // Expected values repeat the conversion's own arithmetic, since a rounded literal would miss
    // the last bit: 10.0 * f(19) is not 11.9. A rate of 250 is clamped to 100, so the factor is 2
    // and 10 becomes 20. A price already on the wanted basis comes back unchanged whatever the
    // rate, and the address matters only where the basis is auto or empty.
    void umrechnen_data() {
        QTest::addColumn<bool>("nach_brutto");
        QTest::addColumn<Wert>("preis");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<Wert>("satz");
        QTest::addColumn<QString>("url");
        QTest::addColumn<double>("erwartet");
        const QString metro = s("https://www.metro.de/p/1");
        QTest::newRow("netto zu brutto 19") << true << Wert(10.0) << s("netto") << Wert(19.0) << s("") << 10.0 * f(19);
        QTest::newRow("brutto bleibt brutto") << true << Wert(11.9) << s("brutto") << Wert(19.0) << s("") << 11.9;
        QTest::newRow("brutto zu netto 19") << false << Wert(11.9) << s("brutto") << Wert(19.0) << s("") << 11.9 / f(19);
        QTest::newRow("netto bleibt netto") << false << Wert(10.0) << s("netto") << Wert(19.0) << s("") << 10.0;
        QTest::newRow("7 Prozent") << true << Wert(10.0) << s("netto") << Wert(qint64(7)) << s("") << 10.0 * f(7);
        QTest::newRow("ueber 100 ist Faktor 2") << true << Wert(10.0) << s("netto") << Wert(250.0) << s("") << 20.0;
        QTest::newRow("negativ ist 0") << false << Wert(10.0) << s("brutto") << Wert(-19.0) << s("") << 10.0;
        QTest::newRow("Satz als Text") << true << Wert(10.0) << s("netto") << Wert(s("19")) << s("") << 10.0 * f(19);
        QTest::newRow("Satz mit Komma ist 19") << true << Wert(10.0) << s("netto") << Wert(s("7,0")) << s("") << 10.0 * f(19);
        QTest::newRow("Satz NULL ist 0") << true << Wert(10.0) << s("netto") << Wert() << s("") << 10.0;
        QTest::newRow("Satz leer ist 0") << false << Wert(10.0) << s("brutto") << Wert(s("")) << s("") << 10.0;
        QTest::newRow("auto beim Grosshandel") << true << Wert(10.0) << s("auto") << Wert(19.0) << metro << 10.0 * f(19);
        QTest::newRow("auto beim Grosshandel netto") << false << Wert(10.0) << s("auto") << Wert(19.0) << metro << 10.0;
        QTest::newRow("auto sonst brutto") << false << Wert(11.9) << s("") << Wert(19.0) << s("https://www.rewe.de") << 11.9 / f(19);
        QTest::newRow("Preis als Text") << true << Wert(s(" 12.5 ")) << s("brutto") << Wert(19.0) << s("") << 12.5;
        QTest::newRow("Preis ganz") << false << Wert(qint64(119)) << s("netto") << Wert(19.0) << s("") << 119.0;
    }
    // One table serves both directions; nach_brutto picks the function, and both take their
    // arguments in the same order.
    void umrechnen() {
        QFETCH(bool, nach_brutto);
        QFETCH(Wert, preis);
        QFETCH(QString, basis);
        QFETCH(Wert, satz);
        QFETCH(QString, url);
        QFETCH(double, erwartet);
        const std::optional<double> p =
            nach_brutto ? db::preis_als_brutto(preis, basis, satz, url) : db::preis_als_netto(preis, basis, satz, url);
        // The plain double result, not rounded to cents: compared bit for bit.
        QCOMPARE(genau(p), genau(erwartet));
    }

    // The literal is independent of f, so a mistake shared by the helper and the conversion would
    // still show here. Rounding to cents would give 11.9 instead.
    void nicht_auf_cent_gerundet() {
        const std::optional<double> p = db::preis_als_brutto(10.0, s("netto"));
        QCOMPARE(genau(p), s("11.899999999999999"));
    }

    // An omitted rate means 19, while an explicit empty Wert is normalised to 0 and leaves 10.0 as
    // it is. The calls also pass the price as double, optional, Wert and integer, which must all
    // lead to the same arithmetic.
    void standardsatz_ohne_argument() {
        QCOMPARE(genau(db::preis_als_brutto(10.0, s("netto"))), genau(10.0 * f(19)));
        QCOMPARE(genau(db::preis_als_netto(11.9)), genau(11.9 / f(19)));
        QCOMPARE(genau(db::preis_als_netto(std::optional<double>(11.9))), genau(11.9 / f(19)));
        QCOMPARE(genau(db::preis_als_brutto(Wert(10.0), s("netto"))), genau(10.0 * f(19)));
        QCOMPARE(genau(db::preis_als_brutto(qint64(10), s("netto"), qint64(7))), genau(10.0 * f(7)));
        // Passing an absent rate is not leaving it out.
        QCOMPARE(genau(db::preis_als_brutto(10.0, s("netto"), Wert())), s("10.0"));
    }

    // A missing price yields an empty optional, not 0 and not an exception, even when the rate
    // beside it is unreadable.
    void fehlender_preis_bleibt_fehlend() {
        QCOMPARE(db::preis_als_brutto(Wert(), s("netto"), Wert(s("kaputt")), s("https://www.metro.de")), std::optional<double>());
        QCOMPARE(db::preis_als_netto(Wert()), std::optional<double>());
        QCOMPARE(db::preis_als_brutto(std::nullopt), std::optional<double>());
        QCOMPARE(db::preis_als_netto(std::optional<double>(), s("auto"), Wert(19.0), s("metro.de")), std::optional<double>());
    }

    // Unlike a rate, an unreadable price has no fallback. Empty text is an error too, whereas an
    // empty Wert counts as missing.
    void unlesbarer_preis_wirft_data() {
        QTest::addColumn<Wert>("preis");
        QTest::newRow("Komma") << Wert(s("12,50"));
        QTest::newRow("leer") << Wert(s(""));
        QTest::newRow("Waehrung") << Wert(s("12.50 €"));
    }
    // Neither call needs a conversion, as the price is already on the target basis. The exception
    // must come all the same, so the price has to be read before any shortcut.
    void unlesbarer_preis_wirft() {
        QFETCH(Wert, preis);
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db::preis_als_brutto(preis));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db::preis_als_netto(preis, s("netto"), Wert()));
    }
};

// Supplies main without needing a display. The moc include below is required because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestPreisbasis)
#include "test_preisbasis.moc"
