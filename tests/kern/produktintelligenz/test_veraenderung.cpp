// Grading the product change between the last confirmed identity and the current one, and
// the unit prices before and after.

#include "produktintelligenz/veraenderung.h"
#include "bib/felder.h"
#include "sprache/sprache.h"

#include <QtTest>

using namespace produktintelligenz;

namespace {

// Runs product fields from before and after a change through produktveraenderung and checks the
// kind, severity, reasons, blocking flag and unit prices it returns. Field sets are written as
// short "key=value|key=value" texts that felder turns into input, and prices as tagged texts that
// preis converts. The rule rows lean on title pairs whose similarity is worked out in advance, so
// titelpaare confirms those ratios on their own. Reasons are compared word for word, which makes
// the results depend on the chosen interface language; it is set back to German after each test.
QString s(const char* t) { return QString::fromUtf8(t); }

using testbib::felder;

// A price column: "" no value, "t:..." a text, "z:..." a number, "g:..." a whole number,
// "b:..." bytes.
db::Wert preis(const QString& text) {
    // An empty text gives a default-constructed value, which stands for a price that is absent.
    // This has to come before the tag is cut off, since an empty text carries no tag.
    if (text.isEmpty()) return {};
    const QString rest = text.mid(2);
    if (text.startsWith(u"t:")) return rest;
    if (text.startsWith(u"z:")) return rest.toDouble();
    if (text.startsWith(u"g:")) return rest.toLongLong();
    // Bytes are the fallthrough: the "b:" tag itself is not checked, so a mistyped tag also ends
    // up here as bytes.
    return rest.toUtf8();
}

// Titles of one word each whose similarity is exactly the named value (a shared head of
// distinct letters, no "ß" since it folds to two; the words differ, so only the sequence
// ratio counts).
const char* const T20 = "abcdefghijklmnopqrst";
// The ratio is twice the shared letters over the total length. The shared head "abcdefghijk" has
// 11 letters and both words have 20, so 2 * 11 / 40 = 0.55. Changing one letter moves the ratio by
// 0.05 and can push rule rows across a limit.
const char* const T055 = "abcdefghijkuvwxyzäöü";  // 0.55 against T20
// Shared head of 9 letters: 18 / 40 = 0.45.
const char* const T045 = "abcdefghiuvwxyzäöü01";  // 0.45
// Shared head of 7 letters: 14 / 40 = 0.35.
const char* const T035 = "abcdefguvwxyzäöü0123";  // 0.35
const char* const T10 = "abcdefghij";
// Shared head of 5 letters out of 10: 10 / 20 = 0.5.
const char* const T05 = "abcdeklmno";  // 0.5 against T10
// Shared head of 3 letters out of 10: 6 / 20 = 0.3.
const char* const T03 = "abcuvwxyzä";  // 0.3
const char* const T5 = "abcde";
// Shared head of 3 letters out of 5: 6 / 10 = 0.6.
const char* const T06 = "abcfg";  // 0.6 against T5

}  // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row. Column names and types must
// match the QFETCH lines exactly.
class TestVeraenderung : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test row, also when a check has failed and left the test early. Without it
    // the English chosen in gruende_englisch would carry over into later tests.
    void cleanup() { sprache::waehlen(QStringLiteral("de")); }

    void titelpaare_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("quote");
        QTest::newRow("0.55") << s(T20) << s(T055) << 0.55;
        QTest::newRow("0.45") << s(T20) << s(T045) << 0.45;
        QTest::newRow("0.35") << s(T20) << s(T035) << 0.35;
        QTest::newRow("0.5") << s(T10) << s(T05) << 0.5;
        QTest::newRow("0.3") << s(T10) << s(T03) << 0.3;
        QTest::newRow("0.6") << s(T5) << s(T06) << 0.6;
        // Both words have 25 characters and share the first 11: 22 / 50 = 0.44, just under the
        // 0.45 pair.
        QTest::newRow("0.44") << s("abcdefghijklmnopqrstuvwxy") << s("abcdefghijkzäöü0123456789") << 0.44;
    }
    // The fixture titles below rely on these values, exactly (the limits are strict).
    void titelpaare() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, quote);
        // Compares with == because QCOMPARE treats nearly equal doubles as equal, which would hide
        // a value lying just beside a limit. Seventeen digits in the message are enough to tell
        // any two doubles apart.
        QVERIFY2(textaehnlichkeit(a, b) == quote, qPrintable(QString::number(textaehnlichkeit(a, b), 'g', 17)));
        const Produktveraenderung v =
            produktveraenderung(felder(s("bezeichnung=") + a), felder(s("bezeichnung=") + b));
        // The same ratio must come out of the full grading when the title is the only field on
        // both sides.
        QVERIFY(v.titel_aehnlichkeit == quote);
    }

    void regeln_data() {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("schwere");
        QTest::addColumn<QStringList>("gruende");
        // Reasons default to none, which fits the rows that expect no finding: empty kind and
        // severity "gut".
        const auto zeile = [](const char* name, const QString& alt, const QString& neu, const char* art,
                              const char* schwere, QStringList gruende = {}) {
            QTest::newRow(name) << alt << neu << s(art) << s(schwere) << gruende;
        };
        // Title reason shared by several rows; where another reason is expected too, it comes
        // last, and the list comparison checks that order.
        const QString weicht_ab = s("Produktbezeichnung weicht deutlich ab");
        const auto titel = [](const char* t) { return s("bezeichnung=") + s(t); };

        zeile("leer", s(""), s(""), "", "gut");
        zeile("gleich", s("ean=4001234567890|marke=Acme|bezeichnung=Apfelsaft naturtrüb|inhalt=1 l"),
              s("ean=4001234567890|marke=Acme|bezeichnung=Apfelsaft naturtrüb|inhalt=1 l"), "", "gut");
        zeile("EAN mit Blank", s("ean=4001234567890 "), s("ean=4001234567890"), "", "gut");
        // Separators within an EAN do not count as a change, just as the trailing blank above does
        // not.
        zeile("EAN mit Strichen", s("ean=400-1234-567890"), s("ean=4001234567890"), "", "gut");
        // 14 against 13 digits with a leading zero: another EAN, no zeros dropped.
        zeile("EAN führende Null", s("ean=04001234567890|inhalt=500 g"), s("ean=4001234567890|inhalt=500 g"),
              "produktwechsel", "fehler", {s("EAN geändert: 04001234567890 → 4001234567890")});
        // The blank before the new EAN is missing from the expected reason, so EANs are shown in
        // cleaned form. Manufacturer numbers, by contrast, keep their blanks in the reason.
        zeile("EAN geändert", s("ean=4001234567890"), s("ean= 4001234567891"), "produktwechsel", "fehler",
              {s("EAN geändert: 4001234567890 → 4001234567891")});
        // Both numbers differ, but only the EAN is reported: its change settles the finding before
        // the manufacturer number gets a say.
        zeile("EAN vor Hersteller", s("ean=1|hersteller_nr=A"), s("ean=2|hersteller_nr=B"), "produktwechsel",
              "fehler", {s("EAN geändert: 1 → 2")});
        // An EAN on one side only is no change, so the manufacturer number decides. Its blanks
        // show up in the reason exactly as entered.
        zeile("EAN einseitig, Hersteller geändert", s("ean=4001234567890|hersteller_nr= ab-12 "),
              s("hersteller_nr=AB-13"), "produktwechsel", "fehler",
              {s("Herstellernummer geändert:  ab-12  → AB-13")});
        // Values go in as they are: neither read as placeholders nor given the "Händler" wording.
        zeile("Werte mit Klammern und Shop", s("hersteller_nr={neu}"), s("hersteller_nr=Shop {alt}"), "produktwechsel",
              "fehler", {s("Herstellernummer geändert: {neu} → Shop {alt}")});
        // Case, outer blanks and runs of blanks are levelled out: " ab  12" and "AB 12 " count as
        // the same number.
        zeile("Hersteller Schreibweise", s("hersteller_nr= ab  12"), s("hersteller_nr=AB 12 "), "", "gut");
        // Runs of blanks shrink to one but are not removed, so "AB 12" and "AB12" remain two
        // different numbers.
        zeile("Hersteller ohne Blank", s("hersteller_nr=AB 12"), s("hersteller_nr=AB12"), "produktwechsel", "fehler",
              {s("Herstellernummer geändert: AB 12 → AB12")});
        // A changed retailer number only warns. The title reason joins it at a similarity of 0.5
        // but no longer at 0.55, as the next row shows.
        zeile("Händler, Titel 0.5", s("haendler_nr=H1|") + titel(T10), s("haendler_nr=H2|") + titel(T05),
              "kennung_geaendert", "warnung", {s("Händler-Artikelnummer geändert: H1 → H2"), weicht_ab});
        zeile("Händler, Titel 0.55", s("haendler_nr=H1|") + titel(T20), s("haendler_nr=H2|") + titel(T055),
              "kennung_geaendert", "warnung", {s("Händler-Artikelnummer geändert: H1 → H2")});
        zeile("Händler, Titel 0.6", s("haendler_nr=H1|") + titel(T5), s("haendler_nr=H2|") + titel(T06),
              "kennung_geaendert", "warnung", {s("Händler-Artikelnummer geändert: H1 → H2")});
        // With a changed retailer number, a title missing on one side counts as differing. The
        // same gap without a number change gives no finding, see "Titel einseitig".
        zeile("Händler, Titel einseitig", s("haendler_nr=h 1|bezeichnung=Apfel"), s("haendler_nr=H2"),
              "kennung_geaendert", "warnung", {s("Händler-Artikelnummer geändert: h 1 → H2"), weicht_ab});
        // The retailer number is decided before the contents: the step from 500 g to 400 g is not
        // mentioned.
        zeile("Händler vor Inhalt", s("haendler_nr=H1|inhalt=500 g"), s("haendler_nr=H2|inhalt=400 g"),
              "kennung_geaendert", "warnung", {s("Händler-Artikelnummer geändert: H1 → H2")});
        // Contents are compared after conversion to a common unit: 0,5 kg is 500 g, so there is no
        // change. The decimal comma is understood.
        zeile("Inhalt gleich umgerechnet", s("inhalt=500 g"), s("inhalt=0,5 kg"), "", "gut");
        // The double blank in "500  g" is reduced to one in the reason.
        zeile("Inhalt geändert", s("inhalt=500  g"), s("inhalt=400 g"), "packungsaenderung", "warnung",
              {s("Inhalt geändert: 500 g → 400 g")});
        // The same EAN on both sides raises the changed contents from "warnung" to "fehler", and
        // so to blocking, and adds a second reason.
        zeile("Inhalt geändert, gleiche EAN", s("ean=4001234567890|inhalt=500 g"),
              s("ean=4001234567890|inhalt=400 g"), "packungsaenderung", "fehler",
              {s("Inhalt geändert: 500 g → 400 g"), s("Inhalt geändert, obwohl dieselbe EAN erkannt wurde")});
        // One EAN alone does not prove the same article, so the severity stays at "warnung".
        zeile("Inhalt geändert, EAN einseitig", s("ean=4001234567890|inhalt=500 g"), s("inhalt=400 g"),
              "packungsaenderung", "warnung", {s("Inhalt geändert: 500 g → 400 g")});
        zeile("Inhalt einseitig", s("inhalt=500 g"), s(""), "", "gut");
        // Contents that cannot be read are treated like missing ones and give no finding.
        zeile("Inhalt unlesbar", s("inhalt=groß"), s("inhalt=400 g"), "", "gut");
        zeile("Marke, Titel 0.44", s("marke=Acme|bezeichnung=abcdefghijklmnopqrstuvwxy"),
              s("marke= ACME Foods|bezeichnung=abcdefghijkzäöü0123456789"), "produktwechsel_unsicher", "warnung",
              {s("Marke geändert: Acme →  ACME Foods"), weicht_ab});
        // A changed brand alone is no finding; it takes a title similarity below the limit as
        // well. At 0.44 the row above warns, at exactly 0.45 nothing is reported.
        zeile("Marke, Titel 0.45", s("marke=Acme|") + titel(T20), s("marke=Bcme|") + titel(T045), "", "gut");
        // Brands that differ only in case are the same brand, so no brand reason appears. The
        // finding comes from the title alone, at 0.3.
        zeile("Marke Schreibweise", s("marke=ACME|") + titel(T10), s("marke=acme|") + titel(T03),
              "produktwechsel_unsicher", "warnung", {weicht_ab});
        // With no brand change the title limit is lower: 0.35 still passes, while 0.3 in the next
        // row gives a finding.
        zeile("Titel 0.35", titel(T20), titel(T035), "", "gut");
        zeile("Titel 0.3", titel(T10), titel(T03), "produktwechsel_unsicher", "warnung", {weicht_ab});
        // A title made only of blanks counts as missing, not as a title with nothing in common.
        zeile("Titel nur Leerraum", s("bezeichnung=   "), s("bezeichnung=Apfelsaft"), "", "gut");
        zeile("Titel einseitig", s(""), s("bezeichnung=Apfelsaft"), "", "gut");
    }
    void regeln() {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        QFETCH(QString, art);
        QFETCH(QString, schwere);
        QFETCH(QStringList, gruende);
        const Produktveraenderung v = produktveraenderung(felder(alt), felder(neu));
        QCOMPARE(v.art, art);
        QCOMPARE(v.schwere, schwere);
        QCOMPARE(v.gruende, gruende);
        // Blocking is tied to the severity in every row: "fehler" blocks, "warnung" and "gut" do
        // not.
        QCOMPARE(v.blockieren, schwere == u"fehler");
    }

    // The reasons follow the interface language; the values stay as read.
    void gruende_englisch_data() {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QStringList>("gruende");
        const QString weicht_ab = s("Product name differs markedly");
        QTest::newRow("EAN") << s("ean=1") << s("ean=2") << QStringList{s("EAN changed: 1 → 2")};
        QTest::newRow("Hersteller") << s("hersteller_nr=A") << s("hersteller_nr=B")
                                    << QStringList{s("Manufacturer number changed: A → B")};
        QTest::newRow("Händler") << s("haendler_nr=H1|bezeichnung=Apfel") << s("haendler_nr=H2")
                                 << QStringList{s("Retailer article number changed: H1 → H2"), weicht_ab};
        QTest::newRow("Inhalt") << s("ean=4001234567890|inhalt=500 g") << s("ean=4001234567890|inhalt=400 g")
                                << QStringList{s("Contents changed: 500 g → 400 g"),
                                               s("Contents changed although the same EAN was recognised")};
        QTest::newRow("Marke") << s("marke=Acme|bezeichnung=abcdefghijklmnopqrstuvwxy")
                               << s("marke=Bcme|bezeichnung=abcdefghijkzäöü0123456789")
                               << QStringList{s("Brand changed: Acme → Bcme"), weicht_ab};
    }
    void gruende_englisch() {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        QFETCH(QStringList, gruende);
        // The language must be switched before grading, because the reasons are produced as
        // finished text. Checking the returned language shows a failed switch here instead of as a
        // puzzling text mismatch.
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), s("en"));
        QCOMPARE(produktveraenderung(felder(alt), felder(neu)).gruende, gruende);
    }

    void leere_eingaben() {
        const Produktveraenderung v = produktveraenderung({}, {});
        QCOMPARE(v.art, QString());
        QCOMPARE(v.schwere, s("gut"));
        QVERIFY(v.gruende.isEmpty());
        QVERIFY(!v.blockieren);
        QCOMPARE(v.alter_inhalt, Inhalt());
        // Contents that were never given have no key to compare by.
        QVERIFY(!v.neuer_inhalt.schluessel());
        QVERIFY(!v.einheitspreis_alt && !v.einheitspreis_neu);
        // Two missing titles count as fully alike. A value of 0 would look like a strong
        // deviation.
        QCOMPARE(v.titel_aehnlichkeit, 1.0);
    }

    // Numbers in the fields are read as their decimal text; a zero is no value.
    void zahlen_als_werte() {
        // The old EAN is a number and the new one a text, so the comparison has to work on decimal
        // text. The manufacturer numbers 0 and 5 play no part here, because the EAN already
        // decides.
        const Felder alt(std::map<QString, db::Wert>{{s("ean"), qint64(4001234567890)}, {s("hersteller_nr"), qint64(0)}});
        const Felder neu(std::map<QString, db::Wert>{{s("ean"), s("4001234567891")}, {s("hersteller_nr"), qint64(5)}});
        const Produktveraenderung v = produktveraenderung(alt, neu);
        QCOMPARE(v.gruende, QStringList{s("EAN geändert: 4001234567890 → 4001234567891")});
        // Without the old EAN the manufacturer numbers are reached. The old 0 counts as missing,
        // so 0 against 5 gives no finding.
        const Felder ohne_ean(std::map<QString, db::Wert>{{s("hersteller_nr"), qint64(0)}});
        QCOMPARE(produktveraenderung(ohne_ean, neu).art, QString());
    }

    void einheitspreise_data() {
        QTest::addColumn<QString>("inhalt_alt");
        QTest::addColumn<QString>("inhalt_neu");
        QTest::addColumn<QString>("preis_alt");
        QTest::addColumn<QString>("preis_neu");
        QTest::addColumn<QString>("erwartet");  // "alt;neu", "-" for no value
        // Price over amount in the base unit: 1.99 / 500 = 0.00398 and 2.49 / 400 = 0.006225.
        QTest::newRow("Gramm") << s("500 g") << s("400 g") << s("z:1.99") << s("z:2.49") << s("0.00398;0.006225");
        // 1 kg is taken as 1000 g, so both sides give 5 / 1000 = 0.005.
        QTest::newRow("ohne Änderung") << s("1 kg") << s("1000 g") << s("z:5") << s("z:5") << s("0.005;0.005");
        // Grams and litres cannot be compared, so neither side gets a unit price, although each
        // could be worked out alone.
        QTest::newRow("Einheiten verschieden") << s("500 g") << s("0,5 l") << s("z:1.99") << s("z:2.49") << s("-;-");
        QTest::newRow("Inhalt einseitig") << s("500 g") << s("") << s("z:1.99") << s("z:2.49") << s("-;-");
        // An amount of zero allows no division, and it also takes the unit price from the other
        // side, as missing contents do.
        QTest::newRow("Inhalt null") << s("0 g") << s("400 g") << s("z:1.99") << s("z:2.49") << s("-;-");
        // A missing price costs only its own side; the other unit price is still worked out.
        QTest::newRow("alter Preis fehlt") << s("500 g") << s("400 g") << s("") << s("z:2.49") << s("-;0.006225");
        QTest::newRow("neuer Preis fehlt") << s("500 g") << s("400 g") << s("z:1.99") << s("") << s("0.00398;-");
        // A text with a decimal point is read after trimming, and a whole number is accepted: 2 /
        // 400 = 0.005.
        QTest::newRow("Text mit Punkt") << s("500 g") << s("400 g") << s("t: 1.99 ") << s("g:2") << s("0.00398;0.005");
        // A price that is present but unreadable empties both sides, unlike a missing one. The
        // decimal comma is accepted in contents but not in prices.
        QTest::newRow("Text mit Komma") << s("500 g") << s("400 g") << s("z:1.99") << s("t:2,49") << s("-;-");
        QTest::newRow("alter Text mit Komma") << s("500 g") << s("400 g") << s("t:1,99") << s("z:2.49") << s("-;-");
        QTest::newRow("Bytes") << s("500 g") << s("400 g") << s("z:1.99") << s("b:2.49") << s("-;-");
        QTest::newRow("Stück") << s("6 Stück") << s("4 Stück") << s("z:3") << s("z:3") << s("0.5;0.75");
    }
    void einheitspreise() {
        QFETCH(QString, inhalt_alt);
        QFETCH(QString, inhalt_neu);
        QFETCH(QString, preis_alt);
        QFETCH(QString, preis_neu);
        QFETCH(QString, erwartet);
        const Produktveraenderung v = produktveraenderung(felder(s("inhalt=") + inhalt_alt),
                                                          felder(s("inhalt=") + inhalt_neu), preis(preis_alt),
                                                          preis(preis_neu));
        // Twelve digits hide the last binary digits, so 1.99 / 500 reads as 0.00398 and the
        // expected texts stay short.
        const auto text = [](const std::optional<double>& x) { return x ? QString::number(*x, 'g', 12) : s("-"); };
        QCOMPARE(text(v.einheitspreis_alt) + u';' + text(v.einheitspreis_neu), erwartet);
        // Unrounded quotients.
        if (erwartet == u"0.00398;0.006225") {
            // Dereferencing is allowed here because the text comparison above has already shown
            // that both values exist.
            QCOMPARE(*v.einheitspreis_alt, 1.99 / 500.0);
            QCOMPARE(*v.einheitspreis_neu, 2.49 / 400.0);
        }
    }

    // Prices do not enter the kind of change, and unit prices are worked out whatever the
    // finding.
    void preise_neben_befund() {
        // The prices go in as plain numbers next to a blocking finding, so the unit prices must
        // come out even though the change is graded as an error.
        const Produktveraenderung v = produktveraenderung(felder(s("ean=4001234567890|inhalt=500 g")),
                                                          felder(s("ean=4001234567890|inhalt=400 g")), 1.99, 2.49);
        QCOMPARE(v.art, s("packungsaenderung"));
        QVERIFY(v.blockieren);
        QCOMPARE(v.alter_inhalt.roh(), s("500 g"));
        QCOMPARE(v.neuer_inhalt.einheit(), s("g"));
        QCOMPARE(*v.einheitspreis_neu, 2.49 / 400.0);
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestVeraenderung)
#include "test_veraenderung.moc"
