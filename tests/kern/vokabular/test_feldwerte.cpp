// Field names and values as the windows show them, against the shipped catalogue: the
// program's own names, markers and schema.org availability words are translated, text that a
// user typed or a page wrote stays as it is.
#include "bib/sprache.h"
#include "sprache/sprache.h"
#include "vokabular/feldwerte.h"

#include <QtTest>

using namespace vokabular;
using testbib::in;

namespace {
// Decodes the literal as UTF-8, which the umlauts, the euro sign and the arrow in the rows depend
// on. It is used for inputs and expected texts alike, so both sides of a comparison are decoded
// the same way.
QString s(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// Each slot ending in _data fills the table for the slot of the same name without that ending,
// which Qt Test then runs once per row. The expected words are written out here, so a changed
// wording in the catalogue has to be changed in the rows as well.
class TestFeldwerte : public QObject {
    Q_OBJECT

private slots:
    void verfuegbarkeit_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wort");  // empty: no availability word
        QTest::addColumn<bool>("lieferbar");
        QTest::newRow("de kurz") << s("de") << s("InStock") << s("lieferbar") << true;
        QTest::newRow("en kurz") << s("en") << s("InStock") << s("in stock") << true;
        QTest::newRow("en adresse") << s("en") << s("https://schema.org/OutOfStock") << s("out of stock") << false;
        // Covers two things at once: the http form of the address counts as well as https, and the
        // word is found although it is all in lower case. Sold only in the shop still counts as
        // available, hence true.
        QTest::newRow("de http klein") << s("de") << s("http://schema.org/instoreonly") << s("nur im Markt") << true;
        QTest::newRow("en ausverkauft") << s("en") << s("SoldOut") << s("sold out") << false;
        // The last part alone would match. The address has to belong to schema.org, so this one
        // gives no word.
        QTest::newRow("fremde adresse") << s("en") << s("https://example.test/InStock") << QString() << false;
        QTest::newRow("seitentext") << s("en") << s("Auf Lager") << QString() << false;
        QTest::newRow("leer") << s("en") << QString() << QString() << false;
    }
    void verfuegbarkeit() {
        QFETCH(QString, sprache);
        QFETCH(QString, text);
        QFETCH(QString, wort);
        QFETCH(bool, lieferbar);
        // The lambda can return only the text to show, so the other two results leave it through
        // these captured variables.
        bool gefunden = false;
        bool ist_lieferbar = false;
        const auto [gezeigt, fehlend] = in(sprache, [&] {
            // The result is an optional pair of the word to show and whether the article is
            // available. Without a value the lambda returns a null string and ist_lieferbar stays
            // false, as the last three rows expect.
            const auto w = verfuegbarkeit_wort(text);
            gefunden = w.has_value();
            ist_lieferbar = w && w->second;
            return w ? w->first : QString();
        });
        // An empty wort in the row means that no result at all may come back. Comparing only the
        // text would not tell a missing result from one with an empty word.
        QCOMPARE(gefunden, !wort.isEmpty());
        QCOMPARE(gezeigt, wort);
        QCOMPARE(ist_lieferbar, lieferbar);
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    void gezeigt_data() {
        QTest::addColumn<QString>("sprache");
        // Only "name" is compared in the test; every other value leads to feldwert_gezeigt.
        QTest::addColumn<QString>("art");  // "name" or "wert"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("name preis en") << s("en") << s("name") << s("Preis") << s("Price");
        QTest::newRow("name bild en") << s("en") << s("name") << s("Produktbild") << s("Product image");
        QTest::newRow("name grundpreis en") << s("en") << s("name") << s("Grundpreis") << s("Unit price");
        QTest::newRow("name preis de") << s("de") << s("name") << s("Preis") << s("Preis");
        QTest::newRow("name eigener") << s("en") << s("name") << s("Pfand") << s("Pfand");
        // The match is exact in case: "Preis" is the program's own name, "preis" counts as typed
        // by a user.
        QTest::newRow("name andere schreibung") << s("en") << s("name") << s("preis") << s("preis");
        QTest::newRow("wert nicht gefunden en") << s("en") << s("wert") << s("nicht gefunden") << s("not found");
        QTest::newRow("wert nicht gefunden de") << s("de") << s("wert") << s("nicht gefunden") << s("nicht gefunden");
        QTest::newRow("wert auf der seite en") << s("en") << s("wert") << s("auf der Seite nicht gefunden")
                                               << s("not found on the page");
        QTest::newRow("wert leer en") << s("en") << s("wert") << s("leer") << s("empty");
        // Only the part before the colon is translated. The detail after it, here "timeout", is
        // carried over as it is.
        QTest::newRow("wert lesefehler en") << s("en") << s("wert") << s("Lesefehler: timeout")
                                            << s("Reading error: timeout");
        // Blanks around the address neither prevent the match nor show up in the result.
        QTest::newRow("wert verfuegbar en") << s("en") << s("wert") << s(" https://schema.org/InStock ") << s("in stock");
        QTest::newRow("wert verfuegbar de") << s("de") << s("wert") << s("OutOfStock") << s("nicht lieferbar");
        // A field keeps the state of a reading that failed as a whole; the detail pane shows it.
        QTest::newRow("status zeit en") << s("en") << s("wert") << s("Zeitüberschreitung") << s("Time-out");
        // The number in brackets is carried into the translated sentence, so 410 has to come out
        // as 410.
        QTest::newRow("status 404 en") << s("en") << s("wert") << s("Produktseite nicht gefunden (HTTP 410)")
                                       << s("Product page not found (HTTP 410)");
        QTest::newRow("status zeit de") << s("de") << s("wert") << s("Zeitüberschreitung") << s("Zeitüberschreitung");
        // The capital N is the only difference from the marker "nicht gefunden", and it is enough
        // to make this page text.
        QTest::newRow("wert seitentext") << s("en") << s("wert") << s("Nicht gefunden") << s("Nicht gefunden");
        QTest::newRow("wert preis") << s("en") << s("wert") << s("12,99 €") << s("12,99 €");
    }
    void gezeigt() {
        QFETCH(QString, sprache);
        QFETCH(QString, art);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        const auto [ist, fehlend] =
            in(sprache, [&] { return art == u"name" ? feldname_gezeigt(text) : feldwert_gezeigt(text); });
        QCOMPARE(ist, erwartet);
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    // A line of the unusual-prices message after a run: the field as the interface names it
    // and every number in the interface language's form.
    void preissprung_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("feld");
        QTest::addColumn<double>("vorher");
        QTest::addColumn<double>("jetzt");
        QTest::addColumn<double>("abweichung");
        QTest::addColumn<QString>("erwartet");
        // Prices get two decimals, so 14.9 becomes 14,90, while the deviation is shown without
        // any: 49.0 becomes 49.
        QTest::newRow("de") << s("de") << s("Preis") << 10.0 << 14.9 << 49.0 << s("Preis: 10,00 → 14,90 (49 %)");
        QTest::newRow("en") << s("en") << s("Preis") << 10.0 << 14.9 << 49.0 << s("Price: 10.00 → 14.90 (49 %)");
        // 99.8 is rounded to 100, not cut to 99. The thousands separator and the decimal point
        // swap places against the German row below.
        QTest::newRow("en tausender") << s("en") << s("Grundpreis") << 1234.5 << 2.49 << 99.8
                                      << s("Unit price: 1,234.50 → 2.49 (100 %)");
        QTest::newRow("de tausender") << s("de") << s("Grundpreis") << 1234.5 << 2.49 << 99.8
                                      << s("Grundpreis: 1.234,50 → 2,49 (100 %)");
        // A name that is not one of the program's own stays German, but the numbers beside it
        // still follow the interface language.
        QTest::newRow("en eigener name") << s("en") << s("Pfandpreis") << 0.25 << 0.5 << 100.0
                                         << s("Pfandpreis: 0.25 → 0.50 (100 %)");
    }
    void preissprung() {
        QFETCH(QString, sprache);
        QFETCH(QString, feld);
        QFETCH(double, vorher);
        QFETCH(double, jetzt);
        QFETCH(double, abweichung);
        QFETCH(QString, erwartet);
        const auto [ist, fehlend] = in(sprache, [&] { return preissprung_text(feld, vorher, jetzt, abweichung); });
        QCOMPARE(ist, erwartet);
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    // Every standard name the program gives a field has its English entry.
    void standardnamen_englisch() {
        // The order matters for the last check, which expects the first three names to come out
        // first.
        const QStringList namen{s("Preis"), s("Grundpreis"), s("Staffelpreis"), s("Staffelmenge"),
                                s("Bezeichnung beim Händler"), s("Artikelnummer des Händlers"), s("Inhalt / Einheit"),
                                s("Inhalt / Gewicht"), s("Verfügbarkeit"), s("Aktionshinweis"), s("Produktbild"),
                                s("Währung"), s("Marke"), s("EAN"), s("Herstellernummer"), s("Warengruppe"),
                                s("Originalpreis")};
        // All names are asked for within one call, so fehlend covers the whole list and a failure
        // names its entries together.
        const auto [text, fehlend] = in(s("en"), [&] {
            QStringList gezeigt;
            for (const QString& n : namen) gezeigt << feldname_gezeigt(n);
            return gezeigt.join(u'|');
        });
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
        // Only the first three translations are spelled out, as proof that English was really in
        // force. The others rest on fehlend being empty.
        QVERIFY(text.startsWith(s("Price|Unit price|Tier price|")));
    }
};

// Nothing here needs fonts or windows, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFeldwerte)
#include "test_feldwerte.moc"
