// The workbook layer's hyperlinks and link font, read back from the bytes: which addresses
// become links, how targets are stored, where the links stand in the sheet, and the per-sheet
// limit.
#include "basis/mappe.h"
#include "bib/mappe_lesen.h"

#include <QtTest>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

}  // namespace

class TestMappe : public QObject {
    Q_OBJECT

private slots:
    void verweis_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("ziel");  // the stored target
        const QString lang = s("https://x.test/") + QString(VERWEIS_REST, u'a');
        QTest::newRow("https") << s("https://www.shop-a.test/p/1?a=1&b=2") << true << s("https://www.shop-a.test/p/1?a=1&b=2");
        QTest::newRow("schema gross") << s("HTTP://SHOP.TEST/X") << true << s("HTTP://SHOP.TEST/X");
        QTest::newRow("ftp") << s("ftp://x.test/a") << false << QString();
        QTest::newRow("javascript") << s("javascript:alert(1)") << false << QString();
        QTest::newRow("ohne schema") << s("www.shop.test/p") << false << QString();
        QTest::newRow("blank davor") << s(" https://x.test/") << false << QString();
        QTest::newRow("leer") << QString() << false << QString();
        QTest::newRow("zeichen kodiert") << s("https://x.test/a b?q=[1]&r=\"c\"<>{}|^`\\") << true
                                         << s("https://x.test/a%20b?q=%5B1%5D&r=%22c%22%3C%3E%7B%7D%7C%5E%60%5C");
        QTest::newRow("prozent") << s("https://x.test/50%rabatt%2F%4") << true << s("https://x.test/50%25rabatt%2F%254");
        QTest::newRow("steuerzeichen") << s("https://x.test/a\nb\tc\x7f") << true << s("https://x.test/a%0Ab%09c%7F");
        QTest::newRow("kein _x-escape") << s("https://x.test/_x0041_") << true << s("https://x.test/_x0041_");
        QTest::newRow("umlaute bleiben") << s("https://münchen.test/ä") << true << s("https://münchen.test/ä");
        QTest::newRow("2079 zeichen") << lang << true << lang;
        QTest::newRow("2080 zeichen") << lang + u'a' << false << QString();
        // The limit counts the target as stored: a blank grows to three characters.
        QTest::newRow("2079 mit blank") << lang.left(lang.size() - 1) + u' ' << false << QString();
    }
    void verweis() {
        QFETCH(QString, adresse);
        QFETCH(bool, link);
        QFETCH(QString, ziel);
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& blatt = mappe.blatt(s("Eins"));
        blatt.text(0, 0, s("Kopf"));
        blatt.filter(0, 0, 1, 1);
        QCOMPARE(blatt.verweis(1, 1, adresse), link);
        blatt.text(1, 1, s("shop.test"));
        mappe.blatt(s("Zwei")).text(0, 0, s("ohne"));
        const auto bytes = mappe.bytes();
        QVERIFY(bytes);
        const testbib::Gelesen m = testbib::mappe_lesen(*bytes);
        QCOMPARE(m.fehler, QString());
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QCOMPARE(b.zelle(s("B2")).text, s("shop.test"));
        if (!link) {
            QVERIFY(b.links.empty());
            QVERIFY(!b.teile.contains(s("hyperlinks")));
            return;
        }
        QCOMPARE(b.links.size(), std::size_t(1));
        QCOMPARE(b.links.at(s("B2")).ziel, ziel);
        QCOMPARE(b.links.at(s("B2")).modus, s("External"));
        // Schema order: after the filter, before the page margins.
        const qsizetype stelle = b.teile.indexOf(s("hyperlinks"));
        QCOMPARE(b.teile.at(stelle - 1), s("autoFilter"));
        QCOMPARE(b.teile.at(stelle + 1), s("pageMargins"));
        QVERIFY(m.blaetter.at(1).links.empty());
        QVERIFY(!m.blaetter.at(1).teile.contains(s("hyperlinks")));
    }

    // At most 65,530 linked cells per sheet; a cell that has one may get another, and every
    // sheet counts for itself.
    void verweise_je_blatt() {
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& eins = mappe.blatt(s("Eins"));
        for (int i = 0; i < basis::VERWEISE_JE_BLATT; ++i)
            QVERIFY(eins.verweis(i, 0, s("https://x.test/%1").arg(i)));
        QVERIFY(!eins.verweis(basis::VERWEISE_JE_BLATT, 0, s("https://x.test/mehr")));
        QVERIFY(eins.verweis(7, 0, s("https://x.test/neu")));
        basis::Arbeitsblatt& zwei = mappe.blatt(s("Zwei"));
        QVERIFY(zwei.verweis(0, 0, s("https://x.test/zwei")));
        const auto bytes = mappe.bytes();
        QVERIFY(bytes);
        const testbib::Gelesen m = testbib::mappe_lesen(*bytes);
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.blaetter.at(0).links.size(), std::size_t(basis::VERWEISE_JE_BLATT));
        QCOMPARE(m.blaetter.at(0).links.at(s("A8")).ziel, s("https://x.test/neu"));
        QCOMPARE(m.blaetter.at(0).links.at(s("A65530")).ziel, s("https://x.test/65529"));
        QVERIFY(!m.blaetter.at(0).links.count(s("A65531")));
        QCOMPARE(m.blaetter.at(1).links.at(s("A1")).ziel, s("https://x.test/zwei"));
    }

    // The link font: its own colour and a single underline, apart from the plain font.
    void unterstrichen() {
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& blatt = mappe.blatt(s("Eins"));
        basis::Zellformat link;
        link.schriftfarbe = s("0563C1");
        link.unterstrichen = true;
        blatt.text(0, 0, s("link"), link);
        blatt.text(0, 1, s("plain"));
        const testbib::Gelesen m = testbib::mappe_lesen(*mappe.bytes());
        QCOMPARE(m.fehler, QString());
        const testbib::Stil a = m.blaetter.at(0).zelle(s("A1")).stil;
        QVERIFY(a.unterstrichen);
        QVERIFY(!a.fett);
        QCOMPARE(a.schriftfarbe, s("FF0563C1"));
        QVERIFY(!m.blaetter.at(0).zelle(s("B1")).stil.unterstrichen);
    }

private:
    static constexpr int VERWEIS_REST = basis::VERWEIS_HOECHSTENS - 15;  // after "https://x.test/"
};

QTEST_MAIN(TestMappe)
#include "test_mappe.moc"
