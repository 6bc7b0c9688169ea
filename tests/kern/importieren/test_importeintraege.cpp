// The import's preview entries: the checks of a read table, every row's values, and its
// outcome against a small store (new, further source, update, skipped with its reason).

#include "bib/testdaten.h"
#include "importieren/eintraege.h"

#include "importdaten.h"
#include "preise/preistext.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using importieren::Importeintrag;
using importieren::Zellwert;
using importieren::Zeile;
using importtest::bilden;
using importtest::s;

namespace {

QString stati(const std::vector<Importeintrag>& e) {
    QStringList l;
    for (const auto& x : e) l << x.status;
    return l.join(u'\n');
}

QString k_lang(int n) { return QString(n, u'x'); }

QString opt(const std::optional<double>& d) { return d ? QString::number(*d) : s("-"); }
QString opt(const std::optional<QString>& t) { return t.value_or(s("-")); }
QString opt(const std::optional<bool>& b) { return b ? (*b ? s("ja") : s("nein")) : s("-"); }

QString staffel(const Importeintrag& e) {
    QStringList l;
    for (const auto& [m, p] : e.eigene_staffel) l << QStringLiteral("%1:%2").arg(m).arg(p);
    return l.join(u' ');
}

}  // namespace

class TestImporteintraege : public QObject {
    Q_OBJECT

    // The entries only read the store: one small store serves every case.
    std::unique_ptr<importtest::Bestand> bestand_;
    importtest::Bestand& bestand() {
        if (!bestand_) bestand_ = std::make_unique<importtest::Bestand>();
        return *bestand_;
    }

private slots:
    void cleanupTestCase() { bestand_.reset(); }
    void datei_pruefen() {
        using importieren::Dateipruefung;
        QCOMPARE(importieren::datei_annehmen(importtest::tabelle("")).ergebnis, Dateipruefung::keine_daten);

        auto ohne = importieren::datei_annehmen(importtest::tabelle("Nr; Name ;;Preis\nA;b;c;d\n"));
        QCOMPARE(ohne.ergebnis, Dateipruefung::spalten_fehlen);
        QCOMPARE(ohne.gefunden, s("Nr,  Name , Preis"));
        QVERIFY(ohne.datei.rohzeilen.empty());
        QCOMPARE(importieren::datei_annehmen(importtest::tabelle(";;\n")).ergebnis, Dateipruefung::keine_daten);
        QCOMPARE(importieren::datei_annehmen(importtest::tabelle("\n\n")).ergebnis, Dateipruefung::keine_daten);
        // Empty headings above data: the columns are missing, not the data.
        auto leer = importieren::datei_annehmen(importtest::tabelle(";;\nA;B;C\n"));
        QCOMPARE(leer.ergebnis, Dateipruefung::spalten_fehlen);
        QCOMPARE(leer.gefunden, QString());

        auto mit = importieren::datei_annehmen(importtest::tabelle("SAP;Link;Ek;VK\nA;b;1;2\n"));
        QCOMPARE(mit.ergebnis, Dateipruefung::angenommen);
        QVERIFY(mit.datei.einkaufspreis_spalte);
        QCOMPARE(int(mit.datei.rohzeilen.size()), 1);
        QVERIFY(!importieren::datei_annehmen(importtest::tabelle("SAP;Link;EK-Preis\n")).datei.einkaufspreis_spalte);
        QVERIFY(importieren::datei_annehmen(importtest::tabelle("SAP;Link;Einkaufspreis\n")).datei.einkaufspreis_spalte);
        // A header row only: accepted, no entries.
        importtest::Bestand& b = bestand();
        QVERIFY(bilden(b, "SAP;Link\n").empty());
    }

    void status_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("aktualisieren");
        QTest::addColumn<QString>("erwartet");
        const QString kopf = s("Nr;Link;Staffelmenge 1;Staffelpreis 1;VK-Preisbasis;Händlerpreisbasis\n");
        QTest::newRow("vorhanden aktualisieren") << kopf + s("A-1;https://www.shop-a.test/p/anders\n") << true
                                                 << s("wird aktualisiert");
        QTest::newRow("vorhanden nicht aktualisieren") << kopf + s("A-1;https://shop-a.test/p/anders\n") << false
                                                       << s("übersprungen – Shop bereits hinterlegt");
        QTest::newRow("weitere quelle und neu") << kopf + s("A-1;https://www.shop-c.test/p\nN-1;www.shop-c.test/p/9\n")
                                                << true << s("neu – weitere Quelle\nneu");
        QTest::newRow("doppelt ohne gross und klein")
            << kopf + s("n-1;https://www.shop-c.test/a\nN-1;https://shop-c.test/b\nN-1;https://www.shop-d.test/b\n")
            << true << s("neu\nübersprungen – doppelt in der Datei\nneu");
        QTest::newRow("vorhanden dann doppelt") << kopf + s("A-1;https://www.shop-a.test/1\nA-1;https://www.shop-a.test/2\n")
                                                << false
                                                << s("übersprungen – Shop bereits hinterlegt\nübersprungen – doppelt in der Datei");
        QTest::newRow("fehler zaehlt nicht als schluessel")
            << kopf + s("N-1;https://www.shop-c.test/a;1;2\nN-1;https://www.shop-c.test/b\n") << true
            << s("übersprungen – Staffelmenge muss eine ganze Zahl ab 2 sein; Staffelpreis muss positiv sein.\nneu");
        QTest::newRow("fehlendes feld") << kopf + s(";https://www.shop-c.test/a\nN-2;\n;\n") << true
                                        << s("übersprungen – keine Nummer\nübersprungen – keine Adresse");
        QTest::newRow("fehler vor fehlendem feld") << kopf + s(";https://www.shop-c.test/a;2;\nN-2;;;;auto\n") << true
                                                   << s("übersprungen – Staffelmenge muss eine ganze Zahl ab 2 sein; "
                                                        "Staffelpreis muss positiv sein.\n"
                                                        "übersprungen – Preisbasis muss netto, brutto oder automatisch sein.");
        QTest::newRow("zwei fehler") << kopf + s("N-3;https://x.test/a;1;1;brutto;x\n") << true
                                     << s("übersprungen – Preisbasis muss netto, brutto oder automatisch sein. "
                                          "Staffelmenge muss eine ganze Zahl ab 2 sein; Staffelpreis muss positiv sein.");
        QTest::newRow("keine webadresse")
            << kopf + s("N-4;ftp://www.shop-c.test/a\nN-4;javascript:alert(1)\nN-4;https://www.shop-c.test/a\n") << true
            << s("übersprungen – keine Webadresse\nübersprungen – keine Webadresse\nneu");
    }
    void status() {
        QFETCH(QString, text);
        QFETCH(bool, aktualisieren);
        QFETCH(QString, erwartet);
        importtest::Bestand& b = bestand();
        QCOMPARE(stati(bilden(b, text.toUtf8().constData(), aktualisieren)), erwartet);
    }

    // The matched source is the stored one at the same retailer, whatever its page.
    void vorhandene_quelle() {
        importtest::Bestand& b = bestand();
        const auto e = bilden(b, "SAP;URL\n a-1 ;https://shop-a.test/p/2\nB-1; www.shop-b.test/x \n");
        QCOMPARE(int(e.size()), 2);
        QCOMPARE(e[0].vorhanden_id.value_or(-1), b.a1);
        QCOMPARE(e[0].eigene_nummer, s("a-1"));
        QCOMPARE(e[1].vorhanden_id.value_or(-1), b.b1);
        QCOMPARE(e[1].url, s("https://www.shop-b.test/x"));
        const auto ohne = bilden(b, "SAP;URL\nA-1;https://shop-a.test/p/2\n", false);
        QVERIFY(!ohne[0].vorhanden_id);
    }

    // The build that asks after each row: every row of the table counted once, in order (the
    // row without number and address too), the same entries as without asking, and a no at
    // any row, the last included, stops it with nothing.
    void fortschritt_und_abbruch_data() {
        QTest::addColumn<int>("stopp");  // the count at which the answer is no; 0: never
        QTest::newRow("durch") << 0;
        QTest::newRow("nach der ersten Zeile") << 1;
        QTest::newRow("mitten") << 2;
        QTest::newRow("nach der letzten Zeile") << 4;
    }
    void fortschritt_und_abbruch() {
        QFETCH(int, stopp);
        importtest::Bestand& b = bestand();
        const auto annahme = importieren::datei_annehmen(
            importtest::tabelle("SAP;URL\nA-1;https://www.shop-a.test/p/1\n;\nN-1;www.shop-c.test/n\nA-1;shop-a.test/q\n"));
        QList<std::pair<size_t, size_t>> gefragt;
        const auto e = importieren::eintraege_bilden(*b.db, annahme.datei, true, [&](size_t erledigt, size_t gesamt) {
            gefragt << std::pair{erledigt, gesamt};
            return int(erledigt) != stopp;
        });
        QCOMPARE(gefragt.size(), stopp ? stopp : 4);
        for (int i = 0; i < gefragt.size(); ++i) QCOMPARE(gefragt[i], (std::pair<size_t, size_t>{size_t(i + 1), 4}));
        if (stopp) {
            QVERIFY(!e);
            return;
        }
        QVERIFY(e);
        const auto ohne = importieren::eintraege_bilden(*b.db, annahme.datei, true);
        QCOMPARE(int(e->size()), 3);
        for (size_t i = 0; i < ohne.size(); ++i) {
            QCOMPARE((*e)[i].status, ohne[i].status);
            QCOMPARE((*e)[i].eigene_nummer, ohne[i].eigene_nummer);
        }
        QCOMPARE((*e)[0].status, importieren::STATUS_AKTUALISIERT);
        QCOMPARE((*e)[2].status, importieren::STATUS_UEBERSPRUNGEN + importieren::GRUND_DOPPELT);
    }

    void werte_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");  // preis vk mwst quell hat_vk hat_mwst hat_quell wichtig staffel
        const QString kopf = s("Nr;Link;VK;VK-Basis;MwSt;Händlerpreisbasis;Wichtig;Staffelmenge 1;Staffelpreis 1;"
                               "Staffelmenge 2;Staffelpreis 2\n");
        QTest::newRow("leer") << kopf + s("A;https://x.test/a\n") << s("- brutto 19 auto 0 0 0 nein ");
        QTest::newRow("gefuellt") << kopf + s("A;https://x.test/a;12,50 €;NETTO;7;automatic;x;10;5,99;20;5\n")
                                  << s("12.5 netto 7 auto 1 1 1 ja 10:5.99 20:5");
        QTest::newRow("mwst ohne zahl") << kopf + s("A;https://x.test/a;kein;;frei;net;vielleicht\n")
                                        << s("- brutto - netto 0 1 1 - ");
        QTest::newRow("auto beim eigenen vk") << kopf + s("A;https://x.test/a;;auto\n") << s("- - 19 auto 1 0 0 nein ");
        QTest::newRow("staffel grenzen") << kopf + s("A;https://x.test/a;;;;;;2;0,01;2,5;3\n")
                                         << s("- brutto 19 auto 0 0 0 nein 2:0.01");
        QTest::newRow("ohne wichtig spalte") << s("Nr;Link\nA;https://x.test/a\n") << s("- brutto 19 auto 0 0 0 - ");
    }
    void werte() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        importtest::Bestand& b = bestand();
        const auto e = bilden(b, text.toUtf8().constData());
        QCOMPARE(int(e.size()), 1);
        const Importeintrag& x = e[0];
        const QString ist = QStringList{opt(x.eigener_preis), opt(x.vk_preisbasis), opt(x.mwst_satz), opt(x.quell_preisbasis),
                                        QString::number(x.hat_vk_preisbasis), QString::number(x.hat_mwst_satz),
                                        QString::number(x.hat_quell_preisbasis), opt(x.wichtig), staffel(x)}
                                .join(u' ');
        QCOMPARE(ist, erwartet);
    }

    // Cells stored as numbers are those numbers (0.899 stays 0.899, not 899 under the price
    // reader's thousands rule); text cells go through the price reader.
    void zahlzellen_data() {
        QTest::addColumn<Zellwert>("zelle");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("zahl 0.899") << Zellwert(0.899) << s("0.899");
        QTest::newRow("ganz 19") << Zellwert(qint64(19)) << s("19");
        QTest::newRow("text 5,99") << Zellwert(s("5,99")) << s("5.99");
        // A text keeps the price reader's rules, its thousands rule included; a lone zero
        // starts no thousands group.
        QTest::newRow("text 0.899") << Zellwert(s("0.899")) << s("0.899");
        QTest::newRow("text 1.899") << Zellwert(s("1.899")) << s("1899");
        QTest::newRow("text 1.234,50 €") << Zellwert(s("1.234,50 €")) << s("1234.5");
        QTest::newRow("text spanne") << Zellwert(s("12,99 \u2013 14,99 €")) << s("12.99");
        QTest::newRow("text spanne unklar") << Zellwert(s("14,99 \u2013 12,99 €")) << s("-");
        QTest::newRow("wahrheitswert") << Zellwert(true) << s("-");
        QTest::newRow("leer") << Zellwert() << s("-");
        QTest::newRow("unendlich") << Zellwert(std::numeric_limits<double>::infinity()) << s("-");
    }
    void zahlzellen() {
        QFETCH(Zellwert, zelle);
        QFETCH(QString, erwartet);
        const importieren::Zuordnung karte = {{s("eigener_preis"), 0}};
        QCOMPARE(opt(importieren::betrag(Zeile{zelle}, karte, s("eigener_preis"))), erwartet);
    }

    // Generated cells of the shapes price lists write: an amount with its currency beside a
    // pair joined by a dash (quantities, delivery days, a month and year, an article number)
    // reads as that amount, as the price reader reads it; a cell that is a range reads its
    // lower end, whatever the numbers. A fixed seed keeps the cells the same on every run.
    void erzeugte_preiszellen_data() {
        QTest::addColumn<QString>("form");  // %P the price, %A and %B the pair, lower first
        QTest::addColumn<bool>("spanne");   // the cell is a range from %A to %B
        QTest::newRow("mengen in klammern") << s("%P € (%A-%B Stk.)") << false;
        QTest::newRow("lieferzeit") << s("%P € inkl. Versand %A-%B Werktage") << false;
        QTest::newRow("monat und jahr") << s("%P € (Stand %M-20%J)") << false;
        QTest::newRow("artikelnummer davor") << s("Art. %A-%B: %P €") << false;
        QTest::newRow("mengen davor") << s("ab %A\u2013%B Stück %P EUR") << false;
        QTest::newRow("artikelnummer, dann der preis") << s("Art. %A-%B %P €") << false;
        QTest::newRow("staffel, dann der preis") << s("Staffel %A-%B %P €") << false;
        QTest::newRow("groesse, dann der preis") << s("Größe %A-%B %P €") << false;
        QTest::newRow("spanne halbgeviert") << s("%A \u2013 %B €") << true;
        QTest::newRow("spanne bindestrich") << s("%A-%B") << true;
        QTest::newRow("spanne euro vorn") << s("€ %A - € %B") << true;
        QTest::newRow("spanne mit wort") << s("Preis %A\u2014%B EUR") << true;
    }
    void erzeugte_preiszellen() {
        QFETCH(QString, form);
        QFETCH(bool, spanne);
        QRandomGenerator zufall(20240501);
        const importieren::Zuordnung karte = {{s("eigener_preis"), 0}};
        auto betrag_text = [&](int cent) { return s("%1,%2").arg(cent / 100).arg(cent % 100, 2, 10, QLatin1Char('0')); };
        for (int i = 0; i < 500; ++i) {
            const int preis = zufall.bounded(1, 100000);
            const int a = zufall.bounded(1, 500);
            const int b = a + zufall.bounded(0, 500);
            QString zelle = form;
            zelle.replace(s("%P"), betrag_text(preis))
                .replace(s("%M"), s("%1").arg(zufall.bounded(1, 13), 2, 10, QLatin1Char('0')))
                .replace(s("%J"), s("%1").arg(zufall.bounded(0, 100), 2, 10, QLatin1Char('0')));
            // A range's ends are prices too; a pair beside a price is whole numbers.
            zelle.replace(s("%A"), spanne ? betrag_text(a * 10) : QString::number(a))
                .replace(s("%B"), spanne ? betrag_text(b * 10) : QString::number(b));
            const std::optional<double> ist = importieren::betrag(Zeile{Zellwert(zelle)}, karte, s("eigener_preis"));
            const double soll = spanne ? a / 10.0 : preis / 100.0;
            QVERIFY2(ist && qFuzzyCompare(*ist, soll), qPrintable(zelle + s(" read as ") + opt(ist)));
            if (!spanne) QCOMPARE(ist, preise::find_price(zelle).betrag);
        }
    }

    // Price cells with a note beside the amount, as a workbook's price column carries them: each
    // note with each spelling of the amount (German, English, Swiss) and each place of the
    // currency. A cell reads as its amount or is skipped with a reason; never as another number.
    // With a currency at the amount every cell reads, but for a pair's end that a whole amount of
    // three digits may be the thousands of ("Staffel 10-19 129 €").
    void preiszellen_mit_notiz() {
        const QStringList notizen = {
            s("Art. 12-34"), s("Art. 12 - 34"), s("Art. 12/34"), s("Maße 40×60"), s("40 x 60 cm"), s("Nr. 1234"),
            s("Stand 15.01.2026"), s("01/2026"), s("EAN 4006381333931"), s("Pos. 5"), s("ab 10 Stk."), s("10 - 19"),
            s("10/19"), s("Modell X-200"), s("Größe 38"), s("Set 5"), s("Staffel 10-19"), s("Größe 38-40"),
            s("Lieferzeit 2-3 Tage"), s("2 x 0,5 l"), s("Farbe: Rot,"), s("Art.-Nr. 4711"), s("(Stand 05-2026)")};
        const std::vector<std::pair<QString, double>> betraege = {
            {s("129,00"), 129},     {s("129"), 129},         {s("1.299,00"), 1299}, {s("1 299,00"), 1299},
            {s("129.00"), 129},     {s("1,299.00"), 1299},   {s("1'299.00"), 1299}, {s("129.–"), 129},
            {s("1'299.–"), 1299},   {s("12,50"), 12.5},      {s("0,99"), 0.99}};
        const QStringList orte = {s("%P €"), s("%P€"), s("€ %P"), s("%P EUR"), s("EUR %P"), s("CHF %P"), s("%P")};
        const importieren::Zuordnung karte = {{s("eigener_preis"), 0}};
        int gelesen = 0, uebersprungen = 0;
        QStringList falsch;
        for (const QString& notiz : notizen)
            for (const auto& [betrag, wert] : betraege)
                for (const QString& ort : orte) {
                    const QString preis = QString(ort).replace(s("%P"), betrag);
                    for (const QString& zelle : {notiz + u' ' + preis, preis + u' ' + notiz}) {
                        const std::optional<double> ist = importieren::betrag(Zeile{Zellwert(zelle)}, karte, s("eigener_preis"));
                        if (!ist) {
                            ++uebersprungen;
                            // No currency; a pair's end before a whole amount of three digits; a
                            // whole amount after its currency that a note's number follows
                            // ("€ 129 40 x 60 cm" may be 129,40).
                            const bool ganz = betrag == u"129" || betrag == u"129.–";
                            const bool erlaubt = ort == u"%P" || (notiz.contains(u'-') && ganz) ||
                                                 (ganz && zelle.startsWith(preis) && notiz[0].isDigit());
                            if (!erlaubt) falsch << zelle + s(" skipped");
                        } else if (qFuzzyCompare(*ist, wert)) {
                            ++gelesen;
                        } else {
                            falsch << zelle + s(" read as ") + opt(ist);
                        }
                    }
                }
        qInfo("%d cells read as their amount, %d skipped with a reason", gelesen, uebersprungen);
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }

    // A workbook row: numbers for price, VAT and tiers, a truth value for the priority.
    void mappenzeile() {
        importtest::Bestand& b = bestand();
        importieren::Importdatei datei;
        datei.zuordnung = importieren::_spalten_zuordnen(
            Zeile{s("SAP"), s("Link"), s("VK"), s("MwSt"), s("Wichtig"), s("Staffelmenge 1"), s("Staffelpreis 1")});
        datei.rohzeilen = {Zeile{qint64(4711), s("shop-c.test/p"), 0.899, qint64(19), true, qint64(10), 0.5},
                           Zeile{s("4712"), s("shop-c.test/q"), Zellwert(), Zellwert(), false, 2.5, qint64(1)}};
        const auto e = importieren::eintraege_bilden(*b.db, datei, true);
        QCOMPARE(int(e.size()), 2);
        QCOMPARE(e[0].eigene_nummer, s("4711"));
        QCOMPARE(e[0].eigener_preis.value_or(-1), 0.899);
        QCOMPARE(e[0].mwst_satz.value_or(-1), 19.0);
        QCOMPARE(opt(e[0].wichtig), s("ja"));
        QCOMPARE(staffel(e[0]), s("10:0.5"));
        QCOMPARE(e[0].status, s("neu"));
        QCOMPARE(opt(e[1].wichtig), s("nein"));
        QCOMPARE(e[1].import_fehler, QStringList{importieren::FEHLER_STAFFEL});
    }

    // Switching the update option switches only the rows with a stored source, from the same
    // kept rows.
    void umschalten() {
        importtest::Bestand& b = bestand();
        const auto annahme = importieren::datei_annehmen(
            importtest::tabelle("SAP;Link\nA-1;https://www.shop-a.test/neu\nN-1;https://www.shop-a.test/n\n"));
        const auto an = importieren::eintraege_bilden(*b.db, annahme.datei, true);
        const auto aus = importieren::eintraege_bilden(*b.db, annahme.datei, false);
        QCOMPARE(stati(an), s("wird aktualisiert\nneu"));
        QCOMPARE(stati(aus), s("übersprungen – Shop bereits hinterlegt\nneu"));
    }

    // Own price, VAT and tiers pass the ranges that typing them into the master data allows,
    // from a text cell (a minus before or after the number counts, and so do the brackets of
    // an accounting program) and from a number cell alike; a row outside them is skipped with
    // its reason. A date or time in one of these columns skips the row, naming the column.
    void bereiche_data() {
        QTest::addColumn<Zeile>("werte");  // VK, MwSt, tier quantity, tier price
        QTest::addColumn<QString>("erwartet");
        const QString vk = s("übersprungen – Eigener VK muss eine Zahl ab 0 sein.");
        const QString mwst = s("übersprungen – MwSt.-Satz muss zwischen 0 und 100 % liegen.");
        const QString stufe = s("übersprungen – ") + importieren::FEHLER_STAFFEL;
        // VK, MwSt, then quantity and price of tiers 1 to 3.
        auto z = [](Zellwert a, Zellwert b = {}, Zellwert c = {}, Zellwert d = {}, Zellwert e = {}, Zellwert f = {},
                    Zellwert g = {}, Zellwert h = {}) { return Zeile{a, b, c, d, e, f, g, h}; };
        QTest::newRow("text -5") << z(s("-5")) << vk;
        QTest::newRow("text minuszeichen") << z(s("\u2212 5,00 €")) << vk;
        QTest::newRow("text euro minus") << z(s("€ -5")) << vk;
        QTest::newRow("text minus hinten") << z(s("5,00-")) << vk;
        QTest::newRow("text 5,-") << z(s("5,-")) << s("neu");
        QTest::newRow("text 0") << z(s("0")) << s("neu");
        QTest::newRow("zahl -5") << z(-5.0) << vk;
        QTest::newRow("zahl -0.01") << z(-0.01) << vk;
        QTest::newRow("zahl 0") << z(qint64(0)) << s("neu");
        // The bound a package and a restore hold the own price to as well.
        QTest::newRow("zahl an der grenze") << z(1e12) << s("neu");
        QTest::newRow("zahl ueber der grenze") << z(1.5e12) << vk;
        QTest::newRow("mwst 250") << z({}, qint64(250)) << mwst;
        QTest::newRow("mwst -7") << z({}, qint64(-7)) << mwst;
        QTest::newRow("mwst text -7") << z({}, s("-7")) << mwst;
        QTest::newRow("mwst 100,1") << z({}, s("100,1")) << mwst;
        QTest::newRow("mwst 100") << z({}, 100.0) << s("neu");
        QTest::newRow("mwst 0") << z({}, s("0")) << s("neu");
        QTest::newRow("staffelmenge hoechste") << z({}, {}, qint64(999999), 1.0) << s("neu");
        QTest::newRow("staffelmenge zu gross") << z({}, {}, qint64(1000000), 1.0) << stufe;
        QTest::newRow("staffelpreis text -3") << z({}, {}, qint64(10), s("-3")) << stufe;
        QTest::newRow("vk und mwst") << z(-1.0, qint64(250)) << vk + s(" ") + mwst.mid(15);
        // Accounting forms of a negative amount.
        QTest::newRow("text klammern") << z(s("(5,00)")) << vk;
        QTest::newRow("text klammern euro") << z(s("(5,00 €)")) << vk;
        QTest::newRow("text euro klammern") << z(s("€ (5,00)")) << vk;
        QTest::newRow("text euro minus hinten") << z(s("5,00 €-")) << vk;
        QTest::newRow("mwst klammern") << z({}, s("(7)")) << mwst;
        QTest::newRow("staffelpreis klammern") << z({}, {}, qint64(10), s("(3,00 €)")) << stufe;
        QTest::newRow("text klammer nur vorn") << z(s("(5,00")) << s("neu");
        // A date is no number, whatever its text reads ("1.5" typed in German becomes the
        // 1st of May, whose text would read as 2026).
        const QString datum = s("übersprungen – Datum statt Zahl in Spalte ");
        const QDate mai(2026, 5, 1);
        QTest::newRow("vk datum") << z(mai) << datum + s("Eigener VK.");
        QTest::newRow("vk datum mit zeit") << z(QDateTime(mai, QTime(12, 30))) << datum + s("Eigener VK.");
        QTest::newRow("vk zeit") << z(QTime(12, 30)) << datum + s("Eigener VK.");
        QTest::newRow("mwst datum") << z({}, QDate(2026, 1, 19)) << datum + s("MwSt.-Satz.");
        QTest::newRow("staffelmenge datum") << z({}, {}, mai, 1.0) << datum + s("Staffelmenge 1.");
        QTest::newRow("staffelpreis datum") << z({}, {}, qint64(10), QDateTime(mai, QTime(0, 0))) << datum + s("Staffelpreis 1.");
        QTest::newRow("vk und staffelmenge datum")
            << z(mai, {}, mai, 1.0) << datum + s("Eigener VK. Datum statt Zahl in Spalte Staffelmenge 1.");
        // The later tiers name their own columns; the tier beside a date is not refused twice.
        QTest::newRow("staffelmenge 2 datum") << z({}, {}, {}, {}, mai, 1.0) << datum + s("Staffelmenge 2.");
        QTest::newRow("staffelpreis 2 datum") << z({}, {}, {}, {}, qint64(10), QDateTime(mai, QTime(0, 0)))
                                              << datum + s("Staffelpreis 2.");
        QTest::newRow("staffelmenge 3 zeit") << z({}, {}, {}, {}, {}, {}, QTime(0, 10), 1.0) << datum + s("Staffelmenge 3.");
        QTest::newRow("staffelpreis 3 datum") << z({}, {}, {}, {}, {}, {}, qint64(10), mai) << datum + s("Staffelpreis 3.");
        QTest::newRow("staffel 1 gut staffel 3 datum")
            << z({}, {}, qint64(10), 4.0, {}, {}, mai, mai) << datum + s("Staffelmenge 3. Datum statt Zahl in Spalte Staffelpreis 3.");
    }
    void bereiche() {
        QFETCH(Zeile, werte);
        QFETCH(QString, erwartet);
        importtest::Bestand& b = bestand();
        importieren::Importdatei datei;
        datei.zuordnung = importieren::_spalten_zuordnen(
            Zeile{s("SAP"), s("Link"), s("VK"), s("MwSt"), s("Staffelmenge 1"), s("Staffelpreis 1"), s("Staffelmenge 2"),
                  s("Staffelpreis 2"), s("Staffelmenge 3"), s("Staffelpreis 3")});
        Zeile zeile{s("N-1"), s("https://www.shop-c.test/p")};
        zeile.insert(zeile.end(), werte.begin(), werte.end());
        datei.rohzeilen = {zeile};
        const auto e = importieren::eintraege_bilden(*b.db, datei, true);
        QCOMPARE(int(e.size()), 1);
        QCOMPARE(e[0].status, erwartet);
    }

    // Number columns of a text file hold texts only: an accounting negative with a currency
    // code, a minus typed as a dash, or a date as a spreadsheet exports it (of a date's shape
    // also where no such day is) must not come in as a positive price. A number that looks a
    // little like a date ("1.05", "1.234", "Juni 9,99") stays a number, a dash between blanks
    // parts the amount from a word, and an own price that is empty or holds no number ("—",
    // "k. A.", "auf Anfrage") is no price: the row comes in.
    void zahltexte_data() {
        QTest::addColumn<QString>("werte");     // VK;MwSt;tier quantity and price 1 to 3
        QTest::addColumn<QString>("erwartet");  // the status, with "neu" the own price ("-": none)
        const QString vk = s("übersprungen – Eigener VK muss eine Zahl ab 0 sein.");
        const QString datum = s("übersprungen – Datum statt Zahl in Spalte ");
        const QString stufe = s("übersprungen – ") + importieren::FEHLER_STAFFEL;
        QTest::newRow("klammern eur hinten") << s("(5,00 EUR)") << vk;
        QTest::newRow("klammern eur vorn") << s("(EUR 5,00)") << vk;
        QTest::newRow("eur minus hinten") << s("5,00 EUR-") << vk;
        QTest::newRow("minus eur vorn") << s("-EUR 5,00") << vk;
        QTest::newRow("chf klein minus hinten") << s("5,00 chf -") << vk;
        QTest::newRow("halbgeviertstrich") << s("\u20135,00 €") << vk;
        QTest::newRow("ziffernstrich") << s("\u20125") << vk;
        QTest::newRow("bindestrich") << s("\u2010 5") << vk;
        QTest::newRow("kleiner bindestrich") << s("\uFE635,00") << vk;
        QTest::newRow("breiter bindestrich") << s("\uFF0D5,00") << vk;
        QTest::newRow("halbgeviertstrich hinten") << s("5,00 €\u2013") << vk;
        QTest::newRow("geschuetzter bindestrich") << s("\u20115,00 €") << vk;
        QTest::newRow("minuszeichen hinten") << s("5,00\u2212") << vk;
        // A dash between blanks parts the amount from a word; before the amount alone, or
        // right beside it, it stays a minus.
        QTest::newRow("wort strich betrag") << s("Preis \u2013 12,99 €") << s("neu 12.99");
        QTest::newRow("betrag strich wort") << s("12,99 € \u2013 Angebot") << s("neu 12.99");
        QTest::newRow("wort bindestrich betrag") << s("Preis - 12,99 €") << s("neu 12.99");
        QTest::newRow("strich blank betrag") << s("\u2013 12,99 €") << vk;
        QTest::newRow("strich am betrag") << s("\u201312,99 €") << vk;
        QTest::newRow("betrag strich") << s("12,99 €\u2013") << vk;
        QTest::newRow("betrag blank strich") << s("12,99 € \u2013") << vk;
        QTest::newRow("wort strich am betrag") << s("Preis \u201312,99 €") << vk;
        QTest::newRow("euro strich betrag") << s("€ \u2013 12,99") << vk;
        QTest::newRow("geviertstrich ist kein minus") << s("5,\u2014 €") << s("neu 5");
        QTest::newRow("spanne ist kein minus") << s("5\u201310 €") << s("neu 5");
        // A range reads its lower end whatever its dash and wherever its currency signs stand.
        QTest::newRow("spanne halbgeviert blanks") << s("12,99 \u2013 14,99 €") << s("neu 12.99");
        QTest::newRow("spanne euro an beiden") << s("12,99 € \u2013 14,99 €") << s("neu 12.99");
        QTest::newRow("spanne bindestrich blanks") << s("9,99 - 12,99") << s("neu 9.99");
        QTest::newRow("spanne halbgeviert ohne blanks") << s("12,99\u201314,99 €") << s("neu 12.99");
        QTest::newRow("spanne bindestrich ohne blanks") << s("12,99-14,99 €") << s("neu 12.99");
        QTest::newRow("spanne euro vorn") << s("€ 12,99 \u2013 € 14,99") << s("neu 12.99");
        QTest::newRow("spanne eur codes") << s("12,99EUR-14,99EUR") << s("neu 12.99");
        QTest::newRow("spanne minuszeichen") << s("12,99 \u2212 14,99 €") << s("neu 12.99");
        QTest::newRow("spanne geviertstrich") << s("12,99 \u2014 14,99 €") << s("neu 12.99");
        QTest::newRow("spanne doppelter bindestrich") << s("12,99 -- 14,99 €") << s("neu 12.99");
        QTest::newRow("spanne ohne cent") << s("5,\u2013 \u2013 10,\u2013 €") << s("neu 5");
        QTest::newRow("spanne tausender") << s("1.234,50 \u2013 2.000 €") << s("neu 1234.5");
        QTest::newRow("spanne mit wort davor") << s("Preis 12,99 \u2013 14,99 €") << s("neu 12.99");
        QTest::newRow("spanne gleiche enden") << s("5 \u2013 5 €") << s("neu 5");
        QTest::newRow("betrag strich prozent") << s("12,99 € - 10 %") << s("neu 12.99");
        // A pair of whole numbers joined by a dash (an article number, a size, a tier) before a
        // price of three integer digits: the price stands apart, no thousands group begins at
        // the pair's end. A range of prices keeps its grouped ends.
        QTest::newRow("artikelnummer vor dreistelligem preis") << s("Art. 12-34 129,00 €") << s("neu 129");
        QTest::newRow("staffel vor dreistelligem preis mit cent") << s("Staffel 10-19 249,00 €") << s("neu 249");
        QTest::newRow("groesse vor dreistelligem preis") << s("Größe 38-40 129,95 €") << s("neu 129.95");
        QTest::newRow("groesse mit geschuetztem blank") << s("Größe 38-40\u00a0129,95 €") << s("neu 129.95");
        QTest::newRow("spanne tausender mit blank") << s("1 299 \u2013 1 499 €") << s("neu 1299");
        QTest::newRow("spanne tausender ohne blanks am strich") << s("1 299-1 499 €") << s("neu 1299");
        QTest::newRow("spanne cent vor tausender") << s("999,00-1 299,00 €") << s("neu 999");
        QTest::newRow("spanne ganz vor tausender") << s("999 \u2013 1 299 €") << s("neu 999");
        // No clear range: the larger end first, three ends, a minus on the upper end.
        const QString spanne = s("übersprungen – Unklare Spanne in Spalte Eigener VK (erwartet „von – bis“, die "
                                 "kleinere Zahl vorn).");
        QTest::newRow("spanne knapp absteigend") << s("5,01 \u2013 5 €") << spanne;
        QTest::newRow("spanne absteigend ohne blanks") << s("14,99-12,99 €") << spanne;
        QTest::newRow("spanne drei enden") << s("5 \u2013 10 \u2013 15 €") << spanne;
        // A joined pair whose end touches a further amount on one side only is no clear range
        // either, also where the price reader would take an amount beside it.
        QTest::newRow("spanne beruehrt links") << s("10:00-12 Uhr 5,99 €") << spanne;
        QTest::newRow("spanne beruehrt rechts") << s("8-10:30 Uhr 12,99 €") << spanne;
        // A pair before a whole price of three digits: the price reader takes the pair's end,
        // as near the currency as the price, so which number is the price cannot be told, and
        // the row says so.
        QTest::newRow("staffel vor dreistelligem preis") << s("Staffel 10-19 249 €") << spanne;
        QTest::newRow("spanne zwei striche") << s("5 \u2013 -3 €") << spanne;
        // A minus before the lower end is judged as such.
        QTest::newRow("spanne negativ unten") << s("-5 \u2013 10 €") << vk;
        QTest::newRow("staffelpreis spanne unklar")
            << s(";;10;5,00 \u2013 4,00 €") << s("übersprungen – ") + importieren::fehler_spanne(s("staffelpreis_1"));
        QTest::newRow("waehrungswort ohne code") << s("(5,00 Eurocent)") << s("neu 5");
        QTest::newRow("datum mit jahr") << s("01.05.2026") << datum + s("Eigener VK.");
        QTest::newRow("datum kurzes jahr") << s("1.5.26") << datum + s("Eigener VK.");
        QTest::newRow("datum mit zeit") << s("01.05.2026 12:30") << datum + s("Eigener VK.");
        QTest::newRow("tag und monatsname") << s("01. Mai") << datum + s("Eigener VK.");
        QTest::newRow("tag monatsname jahr") << s("1. März 2026") << datum + s("Eigener VK.");
        QTest::newRow("englisch tag monat") << s("1-May") << datum + s("Eigener VK.");
        QTest::newRow("englisch monat tag jahr") << s("May 1, 2026") << datum + s("Eigener VK.");
        QTest::newRow("monat und jahr") << s("Mai 2026") << datum + s("Eigener VK.");
        QTest::newRow("iso") << s("2026-05-01") << datum + s("Eigener VK.");
        QTest::newRow("iso mit zeit") << s("2026-05-01T08:00:00") << datum + s("Eigener VK.");
        QTest::newRow("schraegstriche") << s("5/1/2026") << datum + s("Eigener VK.");
        // The shape of a date is no number, also where no such day is.
        QTest::newRow("iso monat 13") << s("2026-13-01") << datum + s("Eigener VK.");
        QTest::newRow("iso tag 32") << s("2026-05-32") << datum + s("Eigener VK.");
        QTest::newRow("tag 32") << s("32.01.2026") << datum + s("Eigener VK.");
        QTest::newRow("monat 0") << s("01.00.26") << datum + s("Eigener VK.");
        QTest::newRow("schraegstriche 13 und 13") << s("13/13/2026") << datum + s("Eigener VK.");
        // A day is a whole number: a month name before a decimal is no date.
        QTest::newRow("monat und dezimalzahl") << s("Juni 9,99") << s("neu 9.99");
        QTest::newRow("kurzer monat und dezimalzahl") << s("Dez. 12,50") << s("neu 12.5");
        QTest::newRow("monat und dezimalpunkt") << s("Jan 5.26") << s("neu 5.26");
        QTest::newRow("monat tag komma jahr") << s("Dec 12, 2026") << datum + s("Eigener VK.");
        // Each short month name the check knows.
        QTest::newRow("sept.") << s("Sept. 2026") << datum + s("Eigener VK.");
        QTest::newRow("tag sept.") << s("1. Sept. 2026") << datum + s("Eigener VK.");
        QTest::newRow("jan") << s("Jan 2026") << datum + s("Eigener VK.");
        QTest::newRow("feb.") << s("3. Feb.") << datum + s("Eigener VK.");
        QTest::newRow("mär") << s("Mär 2026") << datum + s("Eigener VK.");
        QTest::newRow("mrz") << s("1. Mrz 26") << datum + s("Eigener VK.");
        QTest::newRow("mar") << s("Mar 5, 2026") << datum + s("Eigener VK.");
        QTest::newRow("apr.") << s("Apr. 2026") << datum + s("Eigener VK.");
        QTest::newRow("jun") << s("12 Jun 2026") << datum + s("Eigener VK.");
        QTest::newRow("jul") << s("Jul 2026") << datum + s("Eigener VK.");
        QTest::newRow("aug.") << s("Aug. 26") << datum + s("Eigener VK.");
        QTest::newRow("sep") << s("Sep 2026") << datum + s("Eigener VK.");
        QTest::newRow("okt.") << s("15. Okt.") << datum + s("Eigener VK.");
        QTest::newRow("oct") << s("Oct 15th, 2026") << datum + s("Eigener VK.");
        QTest::newRow("nov") << s("Nov 2026") << datum + s("Eigener VK.");
        QTest::newRow("dez") << s("24. Dez 2026") << datum + s("Eigener VK.");
        QTest::newRow("dec") << s("24-Dec-26") << datum + s("Eigener VK.");
        QTest::newRow("1.05 bleibt zahl") << s("1.05") << s("neu 1.05");
        QTest::newRow("1.234 bleibt zahl") << s("1.234") << s("neu 1234");
        QTest::newRow("tag und monat ohne jahr bleibt zahl") << s("01.05.") << s("neu 1.05");
        QTest::newRow("tausender ist kein datum") << s("1.000.000") << s("neu 1e+06");
        QTest::newRow("ohne zahl") << s("abc") << s("neu -");
        QTest::newRow("strich allein") << s("-") << s("neu -");
        QTest::newRow("geviertstrich allein") << s("\u2014") << s("neu -");
        QTest::newRow("k. a.") << s("k. A.") << s("neu -");
        QTest::newRow("auf anfrage") << s("auf Anfrage") << s("neu -");
        QTest::newRow("n/a") << s("n/a") << s("neu -");
        QTest::newRow("fragezeichen") << s("?") << s("neu -");
        QTest::newRow("leer") << QString() << s("neu -");
        QTest::newRow("nur blanks") << s("   ") << s("neu -");
        QTest::newRow("mwst datum") << s(";01.05.2026") << datum + s("MwSt.-Satz.");
        QTest::newRow("mwst strich") << s(";\u20137") << s("übersprungen – MwSt.-Satz muss zwischen 0 und 100 % liegen.");
        QTest::newRow("staffelpreis 2 datum") << s(";;;;10;01.05.2026") << datum + s("Staffelpreis 2.");
        QTest::newRow("staffelmenge 3 monatsname") << s(";;;;;;01. Mai;4") << datum + s("Staffelmenge 3.");
        QTest::newRow("staffelpreis 2 buchhaltung") << s(";;;;10;(4,00 EUR)") << stufe;
        QTest::newRow("staffel 3 gut") << s(";;;;;;10;4,00 €") << s("neu -");
        // A note beside the amount: the amount at its currency, or the one amount there is,
        // never a joined pair's number, a label's, a date's year or an EAN.
        QTest::newRow("artikel strich blanks") << s("Art. 12 - 34 129,00 €") << s("neu 129");
        QTest::newRow("artikel schraegstrich") << s("Art. 12/34 129,00 €") << s("neu 129");
        QTest::newRow("masse mal") << s("Maße 40×60 129,00 €") << s("neu 129");
        QTest::newRow("masse x einheit") << s("40 x 60 cm € 129,00") << s("neu 129");
        QTest::newRow("nummer vor betrag") << s("Nr. 1234 999 €") << s("neu 999");
        QTest::newRow("datum vor betrag") << s("Stand 15.01.2026 249 €") << s("neu 249");
        QTest::newRow("monat jahr vor euro") << s("01/2026 € 129,00") << s("neu 129");
        QTest::newRow("ean vor betrag") << s("EAN 4006381333931 999 €") << s("neu 999");
        QTest::newRow("position vor betrag") << s("Pos. 5 129,00 €") << s("neu 129");
        QTest::newRow("menge vor betrag") << s("ab 10 Stk. 129,00") << s("neu 129");
        QTest::newRow("staffel blanks vor betrag") << s("10 - 19 129,00 €") << s("neu 129");
        QTest::newRow("staffel schraegstrich vor betrag") << s("10/19 129,00 €") << s("neu 129");
        QTest::newRow("modell mit strich") << s("Modell X-200 129,00 €") << s("neu 129");
        QTest::newRow("groesse vor betrag") << s("Größe 38 129,95 €") << s("neu 129.95");
        QTest::newRow("tausender mit blank") << s("ab 1 299,00 €") << s("neu 1299");
        QTest::newRow("wort vor tausender") << s("Nur online 1 299,00 €") << s("neu 1299");
        QTest::newRow("abkuerzung vor tausender") << s("Preis inkl. MwSt. 1 299,00 €") << s("neu 1299");
        QTest::newRow("wort vor ganzem tausender") << s("Special 1 299 €") << s("neu 1299");
        QTest::newRow("titel vor tausender") << s("Sofa Lindholm 1 299,00 €") << s("neu 1299");
        QTest::newRow("set vor betrag") << s("Set 5 999,00 €") << s("neu 999");
        // A price per unit alone is the cell's amount.
        QTest::newRow("stueckpreis") << s("12,99 €/Stk.") << s("neu 12.99");
        QTest::newRow("kilopreis") << s("4,99 €/kg") << s("neu 4.99");
        QTest::newRow("stueckpreis mit blanks") << s("9,99 € / Stück") << s("neu 9.99");
        // Numbers that leave it open which is the amount: the row is skipped, quoting the cell.
        const QString angabe = s("übersprungen – Unklare Angabe in Spalte Eigener VK: „%1“ (welche Zahl der Betrag "
                                 "ist, lässt sich nicht erkennen).");
        QTest::newRow("zwei zahlen") << s("12 15") << angabe.arg(s("12 15"));
        QTest::newRow("zahl oder zahl") << s("VK 12 oder 15") << angabe.arg(s("VK 12 oder 15"));
        QTest::newRow("ean allein") << s("EAN 4006381333931") << angabe.arg(s("EAN 4006381333931"));
        QTest::newRow("zwei betraege") << s("19,99 € 24,99 €") << angabe.arg(s("19,99 € 24,99 €"));
        // Words with bare numbers name no price: a delivery time, a count, a title's number.
        QTest::newRow("lieferzeit") << s("Lieferzeit 2-3 Wochen") << angabe.arg(s("Lieferzeit 2-3 Wochen"));
        QTest::newRow("anfrage lieferzeit") << s("Preis auf Anfrage – Lieferzeit 2-3 Wochen")
                                            << angabe.arg(s("Preis auf Anfrage – Lieferzeit 2-3 Wochen"));
        QTest::newRow("stueckzahl spanne") << s("10-20 Stück") << angabe.arg(s("10-20 Stück"));
        QTest::newRow("titel mit speicher") << s("\"Ausverkauft\nSmartphone 128 GB\"")
                                            << angabe.arg(s("Ausverkauft Smartphone 128 GB"));
        QTest::newRow("zwei in eins") << s("Kinderwagen 2in1") << angabe.arg(s("Kinderwagen 2in1"));
        // A calculation names no price, whichever operator it takes.
        QTest::newRow("formel summe") << s("=1+1") << angabe.arg(s("=1+1"));
        QTest::newRow("summe ohne gleich") << s("1+1") << angabe.arg(s("1+1"));
        QTest::newRow("formel ungleiche summe") << s("=2+3") << angabe.arg(s("=2+3"));
        QTest::newRow("formel produkt") << s("=2*5") << angabe.arg(s("=2*5"));
        QTest::newRow("produkt mit blanks") << s("2 * 5") << angabe.arg(s("2 * 5"));
        QTest::newRow("at zahl") << s("@5") << angabe.arg(s("@5"));
        QTest::newRow("formel zelle") << s("=A1*2") << angabe.arg(s("=A1*2"));
        // A plus beside a word is a charge added, no calculation.
        QTest::newRow("plus pfand") << s("1.49 + 0.25 Pfand") << s("neu 1.49");
        QTest::newRow("vorzeichen plus") << s("+5,00") << s("neu 5");
        // A side word belongs to the amount in its phrase; savings and recommended prices are none.
        QTest::newRow("versand nach punkt") << s("4,70 € · Versand 6,90 €") << s("neu 4.7");
        QTest::newRow("pfand zwischen") << s("0,19 € Pfand 0,25 €") << s("neu 0.19");
        QTest::newRow("uvp nach betrag") << s("\"29,99 € UVP\n19,99 €\"") << s("neu 19.99");
        QTest::newRow("sparen allein") << s("Sparen Sie 10,00 €") << angabe.arg(s("Sparen Sie 10,00 €"));
        QTest::newRow("plus vat neben brutto") << s("100,00 € plus VAT (119,00 € inkl. MwSt.)") << s("neu 119");
        QTest::newRow("spanne ohne blanks tausender") << s("313–2 413 €") << s("neu 313");
        QTest::newRow("anfrage ohne zahl") << s("Preis auf Anfrage") << s("neu -");
        // A price word, an amount's form or a cell that is one price alone still reads.
        QTest::newRow("preiswort ganze zahl") << s("Preis 129") << s("neu 129");
        QTest::newRow("ab ganze zahl") << s("ab 12") << s("neu 12");
        QTest::newRow("ganze zahl brutto") << s("129 brutto") << s("neu 129");
        QTest::newRow("betragsform mit wort") << s("Aktion 12,99") << s("neu 12.99");
        QTest::newRow("spanne mit waehrung") << s("12,99 – 14,99 €") << s("neu 12.99");
        QTest::newRow("spanne ohne wort") << s("10-20") << s("neu 10");
        // One amount in a side role beside a plain one: the plain one.
        QTest::newRow("statt") << s("19,99 € statt 24,99 €") << s("neu 19.99");
        QTest::newRow("grundpreis neben betrag") << s("2,99 € (1 kg = 5,98 €)") << s("neu 2.99");
        QTest::newRow("zwei alte preise") << s("statt 24,99 € statt 21,99 €") << angabe.arg(s("statt 24,99 € statt 21,99 €"));
        QTest::newRow("langer text gekuerzt")
            << s("%1 12 oder 15").arg(QString(70, u'x'))
            << angabe.arg(QString(59, u'x') + s("…"));
        QTest::newRow("staffelpreis unklar")
            << s(";;10;12 15") << s("übersprungen – ") + importieren::fehler_angabe(s("staffelpreis_1"), s("12 15"));
        // A count or a rate keeps its number beside its unit or percent sign.
        QTest::newRow("mwst prozent") << s("5,00;19 %") << s("neu 5");
        QTest::newRow("staffelmenge mit einheit") << s(";;10 Stk.;4,00 €") << s("neu -");
    }
    void zahltexte() {
        QFETCH(QString, werte);
        QFETCH(QString, erwartet);
        importtest::Bestand& b = bestand();
        const QString text = s("Nr;Link;VK;MwSt;Staffelmenge 1;Staffelpreis 1;Staffelmenge 2;Staffelpreis 2;"
                               "Staffelmenge 3;Staffelpreis 3\nN-1;https://www.shop-c.test/p;") +
                             werte + u'\n';
        const auto e = bilden(b, text.toUtf8().constData());
        QCOMPARE(int(e.size()), 1);
        QString ist = e[0].status;
        if (importieren::ist_neu(ist)) ist += u' ' + opt(e[0].eigener_preis);
        QCOMPARE(ist, erwartet);
    }

    // A text cell longer than its field may hold (numbers, names, addresses, notes: every
    // text column the import reads) refuses the file, naming the row and the cap; at the cap
    // it passes. Columns the import does not read have no field cap.
    void feldgrenzen_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<int>("laenge");
        QTest::addColumn<QString>("erwartet");  // empty: accepted
        QTest::newRow("nummer an der grenze") << s("SAP") << 100 << QString();
        QTest::newRow("nummer zu lang") << s("SAP") << 101 << s("100 Zeichen");
        QTest::newRow("ean zu lang") << s("EAN") << 101 << s("100 Zeichen");
        QTest::newRow("name an der grenze") << s("Bezeichnung") << 500 << QString();
        QTest::newRow("name zu lang") << s("Bezeichnung") << 501 << s("500 Zeichen");
        QTest::newRow("adresse zu lang") << s("Link") << 4097 << s("4.096 Zeichen");
        QTest::newRow("notiz zu lang") << s("Notiz") << 5001 << s("5.000 Zeichen");
        QTest::newRow("marke an der grenze") << s("Marke") << 500 << QString();
        QTest::newRow("marke zu lang") << s("Marke") << 501 << s("500 Zeichen");
        QTest::newRow("bereich an der grenze") << s("Bereich") << 500 << QString();
        QTest::newRow("bereich zu lang") << s("Bereich") << 501 << s("500 Zeichen");
        QTest::newRow("inhalt an der grenze") << s("Inhalt") << 500 << QString();
        QTest::newRow("inhalt zu lang") << s("Inhalt") << 501 << s("500 Zeichen");
        QTest::newRow("herstellernummer an der grenze") << s("Herstellernummer") << 100 << QString();
        QTest::newRow("herstellernummer zu lang") << s("Herstellernummer") << 101 << s("100 Zeichen");
        QTest::newRow("fremde spalte") << s("Sonstiges") << 20000 << QString();
    }
    void feldgrenzen() {
        QFETCH(QString, spalte);
        QFETCH(int, laenge);
        QFETCH(QString, erwartet);
        importieren::Tabelle tabelle;
        const QStringList koepfe = {s("SAP"),   s("Link"),    s("EAN"),    s("Bezeichnung"),      s("Notiz"),
                                    s("Marke"), s("Bereich"), s("Inhalt"), s("Herstellernummer"), s("Sonstiges")};
        for (const QString& k : koepfe) tabelle.kopf.emplace_back(k);
        Zeile zeile;
        for (const QString& k : koepfe) zeile.emplace_back(k == u"Link" ? s("https://x.test/a") : s("A"));
        tabelle.zeilen = {zeile, zeile};
        QString lang = k_lang(laenge);
        if (spalte == u"Link") lang = s("https://x.test/") + lang.left(laenge - 15);
        tabelle.zeilen[1][size_t(koepfe.indexOf(spalte))] = lang;
        const auto annahme = importieren::datei_annehmen(std::move(tabelle));
        if (erwartet.isEmpty()) {
            QCOMPARE(annahme.ergebnis, importieren::Dateipruefung::angenommen);
            return;
        }
        QCOMPARE(annahme.ergebnis, importieren::Dateipruefung::zu_lang);
        QVERIFY(annahme.datei.rohzeilen.empty());
        QVERIFY2(annahme.meldung.startsWith(s("Zeile 3: ")) && annahme.meldung.contains(erwartet) &&
                     annahme.meldung.contains(s("„") + spalte + s("“")),
                 qPrintable(annahme.meldung));
    }

    // The reasons naming a number column are stored in German and translated when shown: each
    // has its English text, and only number fields have such reasons.
    void spaltengruende_englisch() {
        struct Deutsch {
            ~Deutsch() {
                sprache::waehlen(s("de"));
                sprache::programmordner_setzen(QString());
            }
        } zurueck;
        sprache::programmordner_setzen(QDir(testbib::testdaten(u"/../..")).absolutePath());
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        for (const char* feld : {"eigener_preis", "mwst_satz", "staffelmenge_1", "staffelpreis_1", "staffelmenge_2",
                                 "staffelpreis_2", "staffelmenge_3", "staffelpreis_3"})
            for (const QString& grund : {importieren::fehler_datum(s(feld)), importieren::fehler_spanne(s(feld))}) {
                QVERIFY2(!grund.isEmpty() && sprache::t(grund) != grund, qPrintable(grund));
            }
        QVERIFY(importieren::fehler_spanne(s("bezeichnung")).isEmpty());
        // The reason that quotes a cell: its English text with the cell's text as it stands.
        for (const char* feld : {"eigener_preis", "staffelpreis_1", "staffelpreis_2", "staffelpreis_3"}) {
            const QString grund = importieren::fehler_angabe(s(feld), s("Nr. 1234 „999“"));
            const QString gezeigt = importieren::meldung_anzeige(grund);
            QVERIFY2(gezeigt.startsWith(s("Unclear entry in column ")) && gezeigt.contains(s("“Nr. 1234 „999“”")),
                     qPrintable(gezeigt));
        }
        QCOMPARE(importieren::meldung_anzeige(importieren::fehler_spanne(s("eigener_preis"))),
                 sprache::t(importieren::fehler_spanne(s("eigener_preis"))));
        QVERIFY(importieren::fehler_angabe(s("mwst_satz"), s("19 15")).isEmpty());
    }

    void klassen() {
        QVERIFY(importieren::ist_neu(s("neu – weitere Quelle")));
        QVERIFY(importieren::ist_neu(s("neu")));
        QVERIFY(!importieren::ist_aktualisierung(s("wird aktualisiert ")));
        QVERIFY(importieren::ist_uebersprungen(s("übersprungen – keine Webadresse")));
    }
};

QTEST_GUILESS_MAIN(TestImporteintraege)
#include "test_importeintraege.moc"
