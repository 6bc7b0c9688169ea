// The workbook layer's hyperlinks and link font, read back from the bytes: which addresses
// become links, how targets are stored, where the links stand in the sheet, and the per-sheet
// limit. Then data validations, column default formats and the sheet view's grid lines, and
// characters XML cannot hold in texts, titles and link targets.
#include "basis/mappe.h"
#include "bib/mappe_lesen.h"

#include <QtTest>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// One UTF-16 code unit, also half a surrogate pair, which no literal can spell.
QString einheit(char16_t c) { return QString(QChar(c)); }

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
        QTest::newRow("fffe und ffff") << s("https://x.test/a") + einheit(0xFFFE) + u'b' + einheit(0xFFFF) << true
                                       << s("https://x.test/a%EF%BF%BEb%EF%BF%BF");
        QTest::newRow("halbe paare") << s("https://x.test/") + einheit(0xD83D) + u'x' + einheit(0xDE00) << true
                                     << s("https://x.test/%EF%BF%BDx%EF%BF%BD");
        QTest::newRow("paar bleibt") << s("https://x.test/😀") << true << s("https://x.test/😀");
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

    // Which lists can stand inline in a validation: no comma or quotation mark inside a value
    // (either would split or end the list), no empty value, at most 255 characters in all.
    void liste_data() {
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<bool>("angenommen");
        QTest::addColumn<QString>("formel");
        QTest::newRow("zwei") << QStringList{s("brutto"), s("netto")} << true << s("\"brutto,netto\"");
        QTest::newRow("umlaut und blank") << QStringList{s("für alle"), s("&<>")} << true << s("\"für alle,&<>\"");
        QTest::newRow("leer") << QStringList{} << false << QString();
        QTest::newRow("leerer wert") << QStringList{s("a"), QString()} << false << QString();
        QTest::newRow("komma") << QStringList{s("a,b")} << false << QString();
        QTest::newRow("anfuehrung") << QStringList{s("a\"b")} << false << QString();
        // An inline list knows no escape: what XML cannot hold is dropped.
        QTest::newRow("fremde zeichen") << QStringList{s("a") + einheit(0xFFFF) + u'b', s("c\x01"), einheit(0xD800) + u'd'}
                                        << true << s("\"ab,c,d\"");
        // 127 + 1 + 127 = 255 characters with the comma; one more is too many.
        QTest::newRow("255") << QStringList{QString(127, u'a'), QString(127, u'b')} << true
                             << u'"' + QString(127, u'a') + u',' + QString(127, u'b') + u'"';
        QTest::newRow("256") << QStringList{QString(128, u'a'), QString(127, u'b')} << false << QString();
    }
    void liste() {
        QFETCH(QStringList, werte);
        QFETCH(bool, angenommen);
        QFETCH(QString, formel);
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& blatt = mappe.blatt(s("Eins"));
        QCOMPARE(blatt.liste(1, 2, 9, 2, werte), angenommen);
        const testbib::Gelesen m = testbib::mappe_lesen(*mappe.bytes());
        QCOMPARE(m.fehler, QString());
        const auto& g = m.blaetter.at(0).gueltigkeiten;
        if (!angenommen) {
            QVERIFY(g.empty());
            QVERIFY(!m.blaetter.at(0).teile.contains(s("dataValidations")));
            return;
        }
        QCOMPARE(g.size(), std::size_t(1));
        QCOMPARE(g[0].art, s("list"));
        QCOMPARE(g[0].bereich, s("C2:C10"));
        QCOMPARE(g[0].formel1, formel);
        QVERIFY(g[0].leer_erlaubt);
        QVERIFY(!g[0].fehlermeldung);
        QVERIFY(!g[0].ohne_auswahl);
    }

    // Validations keep the order they were added in and stand where the schema wants them
    // (after the filter, before the links); a decimal rule writes its bounds as formulas.
    void gueltigkeiten_reihenfolge() {
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& blatt = mappe.blatt(s("Eins"));
        blatt.text(0, 0, s("Kopf"));
        blatt.filter(0, 0, 5, 3);
        QVERIFY(blatt.verweis(0, 0, s("https://x.test/")));
        QVERIFY(blatt.liste(1, 1, 5, 1, {s("ja"), s("nein")}));
        QVERIFY(blatt.dezimal_zwischen(1, 0, 5, 0, 0, 100));
        QVERIFY(blatt.dezimal_zwischen(1, 3, 5, 3, -2.5, 7.25));
        QVERIFY(!blatt.dezimal_zwischen(1, 3, 5, 3, 5, 4));
        QVERIFY(!blatt.dezimal_zwischen(1, 3, 5, 3, 0, std::numeric_limits<double>::infinity()));
        const testbib::Gelesen m = testbib::mappe_lesen(*mappe.bytes());
        QCOMPARE(m.fehler, QString());
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QCOMPARE(b.gueltigkeiten.size(), std::size_t(3));
        QCOMPARE(b.gueltigkeiten[0].art, s("list"));
        QCOMPARE(b.gueltigkeiten[1].art, s("decimal"));
        QCOMPARE(b.gueltigkeiten[1].operator_, s("between"));
        QCOMPARE(b.gueltigkeiten[1].bereich, s("A2:A6"));
        QCOMPARE(b.gueltigkeiten[1].formel1, s("0"));
        QCOMPARE(b.gueltigkeiten[1].formel2, s("100"));
        QVERIFY(b.gueltigkeiten[1].leer_erlaubt);
        QCOMPARE(b.gueltigkeiten[2].formel1, s("-2.5"));
        QCOMPARE(b.gueltigkeiten[2].formel2, s("7.25"));
        const qsizetype stelle = b.teile.indexOf(s("dataValidations"));
        QCOMPARE(b.teile.at(stelle - 1), s("autoFilter"));
        QCOMPARE(b.teile.at(stelle + 1), s("hyperlinks"));
    }

    // A column's default format is its definition's style, apart from the cells' own styles;
    // a column with a format but no width keeps the standard width, not a custom one.
    void spaltenformat() {
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& blatt = mappe.blatt(s("Eins"));
        basis::Zellformat geld;
        geld.zahlformat = s("#,##0.00");
        basis::Zellformat kopf;
        kopf.fett = true;
        blatt.text(0, 1, s("Preis"), kopf);
        blatt.spaltenbreite(1, 14);
        blatt.spaltenformat(1, geld);
        blatt.spaltenformat(3, geld);
        blatt.spaltenbreite(4, 20);
        basis::Zellformat ganz;
        ganz.zahlformat = s("0");
        blatt.spaltenformat(5, ganz);
        blatt.spaltenformat(5, {});  // taken back
        const testbib::Gelesen m = testbib::mappe_lesen(*mappe.bytes());
        QCOMPARE(m.fehler, QString());
        const testbib::Gelesenes_blatt& b = m.blaetter.at(0);
        QCOMPARE(b.spaltenstile.size(), std::size_t(2));
        QCOMPARE(b.spaltenstile.at(2).zahlformat, s("#,##0.00"));
        QCOMPARE(b.spaltenstile.at(4).zahlformat, s("#,##0.00"));
        QVERIFY(b.breite_eigen.at(2));
        QVERIFY(!b.breite_eigen.at(4));
        QCOMPARE(b.breiten.at(4), 9.140625);
        QVERIFY(b.breite_eigen.at(5));
        QVERIFY(!b.breiten.count(6));
        QCOMPARE(b.zelle(s("B1")).stil.zahlformat, QString());
        QVERIFY(b.zelle(s("B1")).stil.fett);
    }

    // Grid lines hidden on one sheet only; wrap text and top alignment reach the cell style.
    void ansicht_und_ausrichtung() {
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& eins = mappe.blatt(s("Eins"));
        basis::Arbeitsblatt& zwei = mappe.blatt(s("Zwei"));
        zwei.gitternetz_zeigen(false);
        basis::Zellformat oben;
        oben.umbruch = true;
        oben.senkrecht_oben = true;
        oben.groesse = 14;
        zwei.text(0, 0, s("lang"), oben);
        eins.text(0, 0, s("mitte"), basis::Zellformat{.senkrecht_mitte = true});
        const testbib::Gelesen m = testbib::mappe_lesen(*mappe.bytes());
        QCOMPARE(m.fehler, QString());
        QVERIFY(m.blaetter.at(0).gitternetz);
        QVERIFY(m.blaetter.at(0).gewaehlt);
        QVERIFY(!m.blaetter.at(1).gitternetz);
        QVERIFY(!m.blaetter.at(1).gewaehlt);
        const testbib::Stil a = m.blaetter.at(1).zelle(s("A1")).stil;
        QVERIFY(a.umbruch);
        QCOMPARE(a.senkrecht, s("top"));
        QCOMPARE(a.groesse, 14.0);
        const testbib::Stil b = m.blaetter.at(0).zelle(s("A1")).stil;
        QVERIFY(!b.umbruch);
        QCOMPARE(b.senkrecht, s("center"));
    }

    // Cell texts in the shared strings: what XML 1.0 cannot hold takes the "_xHHHH_" escape,
    // so the part still parses and the text comes back whole; tab and line feed stay as they
    // are, a carriage return is escaped (a parser would read it as a line feed), a valid
    // surrogate pair stays.
    void fremde_zeichen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("gespeichert");  // the string as an XML parser reads it
        QTest::newRow("fffe") << s("a") + einheit(0xFFFE) + u'b' << s("a_xFFFE_b");
        QTest::newRow("ffff") << s("a") + einheit(0xFFFF) << s("a_xFFFF_");
        QTest::newRow("hohe haelfte allein") << s("a") + einheit(0xD83D) + u'b' << s("a_xD83D_b");
        QTest::newRow("tiefe haelfte allein") << einheit(0xDE00) + u'b' << s("_xDE00_b");
        QTest::newRow("hohe haelfte am ende") << s("ab") + einheit(0xD83D) << s("ab_xD83D_");
        QTest::newRow("vertauschtes paar") << einheit(0xDE00) + einheit(0xD83D) << s("_xDE00__xD83D_");
        QTest::newRow("zwei hohe, ein paar") << einheit(0xD83D) + s("😀") << s("_xD83D_😀");
        QTest::newRow("paar bleibt") << s("a😀b") << s("a😀b");
        QTest::newRow("nul") << QString(QChar(0)) << s("_x0000_");
        QTest::newRow("steuerzeichen") << s("\x01\x08\x0b\x0c\x1f") << s("_x0001__x0008__x000B__x000C__x001F_");
        QTest::newRow("tab und zeilenumbruch") << s("a\tb\nc") << s("a\tb\nc");
        QTest::newRow("wagenruecklauf") << s("a\r\nb") << s("a_x000D_\nb");
        QTest::newRow("eigenes escape geschuetzt") << s("_x0041_") << s("_x005F_x0041_");
        QTest::newRow("markup") << s("<a href=\"x\">&amp;</a>") << s("<a href=\"x\">&amp;</a>");
    }
    void fremde_zeichen() {
        QFETCH(QString, text);
        QFETCH(QString, gespeichert);
        basis::Arbeitsmappe mappe;
        basis::Arbeitsblatt& blatt = mappe.blatt(s("Eins"));
        blatt.text(0, 0, text);
        blatt.text(1, 0, s(" ") + text + s(" "));  // kept blanks take another element form
        const auto bytes = mappe.bytes();
        QVERIFY(bytes);
        const testbib::Gelesen m = testbib::mappe_lesen(*bytes);
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.blaetter.at(0).zelle(s("A1")).text, gespeichert);
        QCOMPARE(m.blaetter.at(0).zelle(s("A2")).text, s(" ") + gespeichert + s(" "));
    }

    // Sheet titles: the same escape in the workbook part; the cut at 31 characters never
    // leaves half a pair behind.
    void blatttitel_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("ffff") << s("Preise") + einheit(0xFFFF) << s("Preise_xFFFF_");
        QTest::newRow("31 zeichen") << QString(31, u'a') + u'b' << QString(31, u'a');
        QTest::newRow("paar an der grenze") << QString(30, u'a') + s("😀") << QString(30, u'a');
        QTest::newRow("paar vor der grenze") << QString(29, u'a') + s("😀b") << QString(29, u'a') + s("😀");
    }
    void blatttitel() {
        QFETCH(QString, titel);
        QFETCH(QString, gespeichert);
        basis::Arbeitsmappe mappe;
        mappe.blatt(titel).text(0, 0, s("x"));
        const testbib::Gelesen m = testbib::mappe_lesen(*mappe.bytes());
        QCOMPARE(m.fehler, QString());
        QCOMPARE(m.titel(), QStringList{gespeichert});
    }

private:
    static constexpr int VERWEIS_REST = basis::VERWEIS_HOECHSTENS - 15;  // after "https://x.test/"
};

QTEST_MAIN(TestMappe)
#include "test_mappe.moc"
