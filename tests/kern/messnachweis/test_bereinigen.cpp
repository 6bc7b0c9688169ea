// Scrubbing of evidence texts and addresses and the evidence excerpt: account data, e-mail
// addresses and greeted names become markers; secret and tracking parameters, fragments and
// user information leave addresses; the excerpt stays within its limit.

#include "basis/json.h"
#include "messnachweis/bereinigen.h"

#include <QtTest>

using basis::Json;
using namespace messnachweis;

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

class TestBereinigen : public QObject {
    Q_OBJECT

private slots:
    void text_data() {
        QTest::addColumn<QString>("ein");
        QTest::addColumn<QString>("aus");
        QTest::newRow("leerraum") << s("  Preis\n\u00a0 12 \t ") << s("Preis 12");
        QTest::newRow("doppelter blank") << s("Preis  12") << s("Preis 12");
        QTest::newRow("blank am ende") << s("Preis 12 ") << s("Preis 12");
        QTest::newRow("email frei") << s("Fragen an info@shop.de oder Hotline") << s("Fragen an [E-Mail entfernt] oder Hotline");
        QTest::newRow("email mit punkt danach") << s("Schreib an a@b.de.") << s("Schreib an a@b.de.");
        QTest::newRow("email als kontowert") << s("E-Mail: max@example.de") << s("E-Mail: [entfernt]");
        QTest::newRow("wert bis komma") << s("Kundennummer 12345 Max Muster, Lieferung morgen")
                                        << s("Kundennummer: [entfernt], Lieferung morgen");
        QTest::newRow("wert bis strich") << s("Username=maxi | Rest") << s("Username: [entfernt]| Rest");
        QTest::newRow("wert ueber 80") << s("Kundennummer ") + QString(85, u'x') << s("Kundennummer: [entfernt]xxxxx");
        QTest::newRow("drei zeichen mit trenner") << s("Kundennummer: 12") << s("Kundennummer: [entfernt]");
        QTest::newRow("zu kurz") << s("Kundennummer:1") << s("Kundennummer:1");
        QTest::newRow("label mit leerraum") << s("Ihre user id: 4711") << s("Ihre user id: [entfernt]");
        QTest::newRow("zusammengesetzt") << s("E-Mail-Adresse hinterlegt; weiter") << s("E-Mail: [entfernt]; weiter");
        QTest::newRow("label klein") << s("customer number 998877") << s("customer number: [entfernt]");
        QTest::newRow("gruss klein") << s("Hallo max Mustermann, schön") << s("Hallo [Name entfernt], schön");
        QTest::newRow("gruss drittes wort") << s("Willkommen Anna Maria Schmidt") << s("Willkommen [Name entfernt] Schmidt");
        QTest::newRow("gruss umlaut") << s("welcome Özil") << s("welcome [Name entfernt]");
        QTest::newRow("gruss komma") << s("Hallo, Max") << s("Hallo, Max");
        QTest::newRow("gruss ziffer") << s("Hallo 2Max") << s("Hallo 2Max");
        // Caseless matching takes KELVIN SIGN for "k" and LONG S for "s".
        QTest::newRow("kelvin im label") << s("\u212Aundennummer 12345") << s("\u212Aundennummer: [entfernt]");
        QTest::newRow("langes s im label") << s("cu\u017Ftomer number 998877") << s("cu\u017Ftomer number: [entfernt]");
        QTest::newRow("ohne muster") << s("Pommes frites 9 mm, 2,5 kg | 5,17 \u20ac") << s("Pommes frites 9 mm, 2,5 kg | 5,17 \u20ac");
        QTest::newRow("alles") << s("Hallo Max | Kundenkonto: 55-66 | max@x.de")
                               << s("Hallo [Name entfernt] | Kundenkonto: [entfernt]| [E-Mail entfernt]");
    }
    void text() {
        QFETCH(QString, ein);
        QFETCH(QString, aus);
        QCOMPARE(text_bereinigen(ein), aus);
        QCOMPARE(text_bereinigen(Json(ein.toStdString())), aus);
    }

    // The scrubbing skips the patterns for texts without "@" and without the words they look
    // for, compared in ASCII lower case with KELVIN SIGN as "k" and LONG S as "s". That holds
    // only while no other character matches an ASCII letter caselessly.
    void nur_zwei_zeichen_ausserhalb_ascii_gleichen_einem_buchstaben() {
        QString alle;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
            if (c < 0xD800 || c > 0xDFFF) alle += QString::fromUcs4(&c, 1);
        const QRegularExpression buchstabe(QStringLiteral("[a-z@]"), QRegularExpression::UseUnicodePropertiesOption |
                                                                         QRegularExpression::CaseInsensitiveOption);
        QList<uint> gefunden;
        for (auto it = buchstabe.globalMatch(alle); it.hasNext();) gefunden << it.next().captured().toUcs4().value(0);
        QCOMPARE(gefunden, (QList<uint>{0x017F, 0x212A}));
    }

    void text_grenzen() {
        QCOMPARE(text_bereinigen(s("abcdef"), 3), s("abc"));
        QCOMPARE(text_bereinigen(s("abcdef"), 0), QString());
        QCOMPARE(text_bereinigen(s("abcdef"), -1), QString());
        // The cut may fall inside a marker and adds nothing.
        QCOMPARE(text_bereinigen(s("a@b.de"), 5), s("[E-Ma"));
        // Characters outside the basic plane count once.
        QCOMPARE(text_bereinigen(s("😀😀😀"), 2), s("😀😀"));
        QCOMPARE(text_bereinigen(Json(nullptr)), QString());
        QCOMPARE(text_bereinigen(Json(0)), QString());
        QCOMPARE(text_bereinigen(Json(false)), QString());
        QCOMPARE(text_bereinigen(Json(12.5)), s("12.5"));
        QCOMPARE(text_bereinigen(Json(7)), s("7"));
    }

    void adresse_data() {
        QTest::addColumn<QString>("ein");
        QTest::addColumn<QString>("aus");
        QTest::newRow("leer") << s("  ") << QString();
        QTest::newRow("benutzer tracking fragment")
            << s("https://max:geheim@www.Shop.test/p/1?id=5&token=abc&utm_source=x&ref=7#oben")
            << s("https://www.Shop.test/p/1?id=5&ref=7");
        QTest::newRow("schema klein") << s("HTTPS://Shop.test/a?utm_=1") << s("https://Shop.test/a?utm_=1");
        QTest::newRow("nichts bleibt") << s("https://shop.test/a?gclid=1&sessionid=2&referrer=x#f") << s("https://shop.test/a");
        QTest::newRow("wortteile") << s("https://shop.test/a?barcode=1&promo=2&authorId=3&UserName=4") << s("https://shop.test/a?promo=2");
        QTest::newRow("neu kodiert") << s("https://shop.test/a?q=a%20b&x=%7E&p=a/b&flag") << s("https://shop.test/a?q=a+b&x=~&p=a%2Fb&flag=");
        QTest::newRow("semikolon") << s("https://shop.test/a?q=1;token=2") << s("https://shop.test/a?q=1%3Btoken%3D2");
        QTest::newRow("kodierter name") << s("https://shop.test/a?%74oken=1&k=%C3%A4") << s("https://shop.test/a?k=%C3%A4");
        QTest::newRow("ohne schema") << s("shop.test/p?x=1&email=a") << s("shop.test/p?x=1");
        QTest::newRow("leere stuecke") << s("https://shop.test/p?&&a=1&") << s("https://shop.test/p?a=1");
        QTest::newRow("leere abfrage") << s("https://shop.test/p?") << s("https://shop.test/p");
        QTest::newRow("ipv6") << s("https://[::1]:8080/x?a=1") << s("https://[::1]:8080/x?a=1");
        QTest::newRow("klammer offen") << s("https://user@[shop.test/x?token=1#f") << s("https://[shop.test/x");
        QTest::newRow("klammer kein ipv6") << s("https://a:b@[zz]/p?a=1") << s("https://[zz]/p");
        QTest::newRow("nfkc trenner") << s("https://shop\uFF0Ftest/p?token=1") << s("https://shop\uFF0Ftest/p");
    }
    void adresse() {
        QFETCH(QString, ein);
        QFETCH(QString, aus);
        QCOMPARE(url_bereinigen(ein), aus);
    }

    void auszug_data() {
        QTest::addColumn<QByteArray>("treffer");
        QTest::addColumn<QString>("aus");
        QTest::newRow("leer") << QByteArray("{}") << QString();
        QTest::newRow("nur titel") << QByteArray(R"({"titel":"Milch"})") << s("Milch");
        QTest::newRow("ohne waehrung") << QByteArray(R"({"titel":"Milch","preis":2.5})") << s("Milch | 2.50 EUR");
        QTest::newRow("null ist preis")
            << QByteArray(R"({"titel":"Milch","preis":0,"waehrung":" CHF ","ean":"400","marke":"Alpro","inhalt":"1 l"})")
            << s("Milch | 0.00 CHF | EAN/GTIN: 400 | Marke: Alpro | Inhalt: 1 l");
        QTest::newRow("komma kein preis") << QByteArray(R"({"titel":"Milch","preis":"2,5"})") << s("Milch");
        QTest::newRow("preistext") << QByteArray(R"({"preis":" 1234.5 "})") << s("1234.50 EUR");
        QTest::newRow("gerade gerundet") << QByteArray(R"({"preis":0.125})") << s("0.12 EUR");
        QTest::newRow("email im titel") << QByteArray(R"({"titel":"Set von a@b.de"})") << s("Set von [E-Mail entfernt]");
    }
    void auszug() {
        QFETCH(QByteArray, treffer);
        QFETCH(QString, aus);
        QCOMPARE(_auszug(basis::json_lesen(treffer.toStdString())), aus);
    }

    void auszug_grenze() {
        const Json treffer{{"titel", std::string(300, 't')}, {"preis", 1.0}, {"marke", std::string(200, 'm')},
                           {"inhalt", std::string(200, 'i')}};
        const QString aus = _auszug(treffer);
        QCOMPARE(aus.size(), _MAX_AUSZUG);
        QCOMPARE(aus, QString(180, u't') + s(" | 1.00 EUR | Marke: ") + QString(119, u'm'));
        QCOMPARE(_auszug(Json(nullptr)), QString());
    }
};

QTEST_GUILESS_MAIN(TestBereinigen)
#include "test_bereinigen.moc"
