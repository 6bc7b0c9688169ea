// One reading of every price text: the amount a person reads, through the import's cell
// reader, find_price, the price field's check and the clear-reading test. Where a person cannot
// tell the amount, the import skips the cell and the field check gives no price; find_price
// still names its choice.
#include "importieren/eintraege.h"
#include "preise/preistext.h"
#include "preise/verifiziert.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
QString als_text(const std::optional<double>& w) {
    if (!w) return QStringLiteral("-");
    return QString::number(*w, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}
std::optional<double> import_betrag(const QString& zelle) {
    const importieren::Zuordnung karte = {{QStringLiteral("eigener_preis"), 0}};
    return importieren::betrag(importieren::Zeile{importieren::Zellwert(zelle)}, karte,
                               QStringLiteral("eigener_preis"));
}
}  // namespace

class TestLesarten : public QObject {
    Q_OBJECT

private slots:
    void lesarten_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("betrag");  // "-": a person cannot tell
        QTest::addColumn<QString>("import_soll");  // "=": as betrag
        auto zeile = [](const char* name, const char* text, const char* betrag, const char* import = "=") {
            QTest::newRow(name) << s(text) << s(betrag) << s(import);
        };
        // A number before the price.
        zeile("ean davor", "EAN 4006381333931 189,00 €", "189");
        zeile("kollektion davor", "Kollektion 01/2026 699,00 €", "699");
        zeile("artikelnummer davor", "Art.-Nr. 861771 538,50€", "538.5");
        zeile("gruppiert ohne cent", "1 824,– €", "1824");
        zeile("schweiz gruppiert", "5'609.– CHF", "5609");
        zeile("ab gruppiert", "ab 1 299,–", "1299");
        zeile("serie vor waehrung", "Kinderwagen Serie 193 € 2.166,50", "2166.5");
        zeile("artikelnummer vor waehrung", "Artikel-Nr. 312857 € 489,95", "489.95");
        zeile("set vor gruppiert", "Kaffeeservice 1 Set 1 299,00 €", "1299");
        // "Euro" spelled out stands at its number.
        zeile("euro zzgl versand", "33,- Euro zzgl. Versand 3,95 €", "33");
        zeile("euro grundpreis klammer", "700,– Euro (1 kg = 8,28 €)", "700");
        zeile("euro artikelnummer", "Art.-Nr. 592451 786,– Euro", "786");
        zeile("euro ab stueck", "ab 5 Stk.: 348,– Euro", "348");
        // A title's number is not the euros of a two-digit price.
        zeile("artikelnummer zwei stellen", "Gartenstuhl Art.-Nr. 940619 32 €", "32");
        zeile("modell zeilenumbruch", "Laufschuh Modell 2025\n81 EUR", "81");
        zeile("code zwei stellen", "Winterjacke GSR 18V-55 18€", "18");
        zeile("komma nach titelzahl", "Kühlschrank T-1000, 77€", "77");
        // The import's range rule and a title's number.
        zeile("titel strich preis", "Bohrhammer A4 – €2.600,90", "2600.9");
        zeile("jahr strich preis", "Pfannen-Set Frühjahr 2026 – 8.982,95 €", "8982.95");
        zeile("cent abgesetzt euro", "12 99 Euro", "12.99");
        zeile("cent abgesetzt nach zeilenumbruch", "Größe 42\n99 €", "99");
        zeile("code strich gruppiert", "Stehlampe A4 – 8 507,– EUR", "8507");
        zeile("saison strich gruppiert", "Fahrradhelm Saison 2025/26 – 1 210,95 Euro", "1210.95");
        // A lone zero starts no thousands group.
        zeile("null komma drei", "0,899", "0.899");
        zeile("null komma null", "0,001", "0.001");
        zeile("null komma drei euro", "0,899 €", "0.899");
        // A code glued to "x" and a model code before a blank-grouped price.
        zeile("code mit x", "Bettwäsche HX3 995,95 €", "995.95");
        zeile("modellcode vor gruppiert", "Wanderrucksack KS 120 377,90 €", "377.9");
        // Never the amount: a percentage, an EAN at the currency, an inch mark.
        zeile("prozent davor", "-40 % € 251,50", "251.5");
        zeile("du sparst prozent", "Du sparst 25 % €97,60", "97.6");
        zeile("ean an waehrung", "4654855285515 €68,14", "68.14");
        zeile("zoll", "27\" | € 667,09", "667.09");
        // One amount in a known role beside one plain amount reads the plain one.
        zeile("statt", "17,89 € statt 19,53 €", "17.89");
        zeile("zzgl versand", "8.503,50 € zzgl. Versand 6,99 €", "8503.5");
        zeile("netto klammer", "449,90 Euro (netto 378,07 €)", "449.9");
        zeile("grundpreis klammer", "89,– € (100 g = 15,24 €)", "89");
        // No-break and thin blanks inside the amount beside a dash elsewhere.
        zeile("code geschuetzt", "X-200 1\u00a0299,00 €", "1299");
        zeile("code schmal", "X-200 1\u202f299,00 €", "1299");
        zeile("code blank", "X-200 1 299,00 €", "1299");
        // A word ending in "preis" introduces an amount; a digit between a number and its
        // currency parts them.
        zeile("sonderpreis", "Sonderpreis 129 € 149 €", "-");
        zeile("sonderpreis gruppiert", "Sonderpreis 1 299 €", "1299");
        zeile("ziffer vor waehrung", "2 12 €", "2.12");
        zeile("zahl zahl waehrung", "Nr. 2 12 €", "12");
        // A label word's number is never the amount; a deposit or shipping never the price.
        zeile("type vor aktion", "Weizenmehl Type 405 AKTION! 3.96", "3.96");
        zeile("pfand danach ohne waehrung", "Pils Kiste 1.49 + 0.25 Pfand", "1.49");
        zeile("zzgl pfand", "Cola Zero 1 l 1,49 € zzgl. 0,25 € Pfand", "1.49");
        zeile("fussnote an waehrung", "12,99 €1", "12.99");
        zeile("preis nach waehrung", "EUR12,99", "12.99");
        zeile("nur pfand", "Mineralwasser still 0,25 € Pfand", "-");
        zeile("etikett auf voriger zeile", "Geschirr Set\n1 299,00 €", "1299");
        zeile("titelnummer auf voriger zeile", "Testware 3\n129,95 €", "129.95");
        // A charge named before its own amount, after the price, is the charge.
        zeile("versandkosten doppelpunkt", "49,99 € Versandkosten: 4,95 €", "49.99");
        zeile("versand naechste zeile", "49,99 €\nVersand: 4,95 €", "49.99");
        zeile("pfand ohne doppelpunkt", "1,49 € Pfand 0,25 €", "1.49");
        zeile("pfand in klammern", "9,99 € (Pfand: 3,30 €)", "9.99");
        zeile("porto nach strich", "7.123,00 € | (Porto: 19,90 €)", "7123");
        zeile("versand null", "499,00 € Versand 0,00 €", "499");
        zeile("versand und verpackung", "129,00 € + Versand & Verpackung 5,90 €", "129");
        zeile("plus versandkosten zeile", "24,90 €\n+ Versandkosten 4,95 €", "24.9");
        zeile("versand danach", "49,99 € + 4,95 € Versand", "49.99");
        zeile("nur versand", "4,95 € Versand", "-");
        // Gross beside net, tiers, thresholds, VAT notes and base prices after the price.
        zeile("netto in klammern", "12,99 € (10,92 € netto)", "12.99");
        zeile("brutto netto", "12,99 € brutto / 10,92 € netto", "12.99");
        zeile("inkl exkl", "12,99 € inkl. MwSt. 10,92 € exkl. MwSt.", "12.99");
        zeile("netto zuerst", "10,92 € netto 12,99 € brutto", "12.99");
        zeile("ab drei stueck", "9,99 € ab 3 Stück 8,99 €", "9.99");
        zeile("ein stueck ab drei", "1 Stück 9,99 € ab 3 Stück 8,99 €", "9.99");
        zeile("ab zwei je", "12,99 € ab 2 Stück je 11,99 €", "12.99");
        zeile("staffeltabelle", "1 Stk. 8,05 € · ab 10 Stk. 7,17 €", "8.05");
        zeile("staffel ohne einzelstueck", "5 Stk. 3,20 € / 10 Stk. 2,90 €", "3.2");
        zeile("zwei fuer", "12,99 € 2 für 20 €", "12.99");
        zeile("versandkostenfrei ab", "12,99 € Versandkostenfrei ab 29 €", "12.99");
        zeile("grundpreis pro kg", "€27,17 (38,88 € pro 1 kg)", "27.17");
        zeile("grundpreis qm zeile", "€ 332,95\nqm = 44,95 €", "332.95");
        zeile("grundpreis liter zeile", "EUR 681\nLiter = 24,89 €", "681");
        zeile("grundpreis meter zeile", "129,00 €\nMeter = 12,90 €", "129");
        zeile("mwst betrag klammer", "923,99 € inkl. 19 % MwSt. (147,53 €)", "923.99");
        // Old prices before the current one.
        zeile("statt jetzt", "Statt 12,99 € jetzt 9,99 €", "9.99");
        zeile("uvp jetzt", "UVP 79,90 € jetzt 59,90 €", "59.9");
        zeile("bisher jetzt nur", "bisher 6 199,02 € jetzt nur 5 362,28 €", "5362.28");
        zeile("list price", "List Price: $373.00 $64.62", "64.62");
        // A year or a model code before a two-digit price is no euros of split cents.
        zeile("jahrgang", "Laufschuh Jahrgang 2019 74 €", "74");
        zeile("kollektion jahr", "Kollektion 2026 87 €", "87");
        zeile("fruehjahr euro", "Frühjahr 2026 50 Euro", "50");
        zeile("modellcode zwei stellen", "Wanderrucksack KS 120 32 €", "32");
        // Where a person cannot tell.
        zeile("zwei preise", "19,99 € 14,99 €", "-");
        // A price cell names a price only by a currency, an amount's form or a price word.
        zeile("nummer und zahl", "Nr. 1234 999", "999", "-");
        zeile("zwei preise ohne waehrung", "12,50 13,50", "-");
        zeile("zwei preise an waehrung", "€ 12,50 / € 13,50", "-");
    }
    void lesarten() {
        QFETCH(QString, text);
        QFETCH(QString, betrag);
        QFETCH(QString, import_soll);
        const bool klar = betrag != u"-";
        const QString import = als_text(import_betrag(text));
        const QString gefunden = als_text(preise::find_price(text).betrag);
        const QString feld = als_text(preise::find_verified_price(text, u"span.price").betrag);
        const preise::Einzelpreis einzel = preise::einziger_preis(text);
        const QString ist = s("import %1, find_price %2, feld %3, einzeln %4%5")
                                .arg(import, gefunden, feld, als_text(einzel.fund.betrag),
                                     einzel.eindeutig ? QString() : s(" (unklar)"));
        QString soll = klar ? s("import %1, find_price %1, feld %1, einzeln %1").arg(betrag)
                            : s("import -, find_price %1, feld -, einzeln %1 (unklar)").arg(gefunden);
        if (import_soll != u"=") soll.replace(QRegularExpression(s("^import [^,]*")), s("import ") + import_soll);
        QCOMPARE(ist, soll);
    }

    // Generated texts as shop tiles, price fields and price-list cells carry them: a title with
    // its models, sizes, years, article numbers and EANs, the amount in German, English and
    // Swiss forms with no-break and thin blanks, and the amounts in side roles around it (old
    // prices, shipping, base and net prices, savings). Each reader gives the amount a person
    // reads, or none; never another number. A fixed seed keeps the texts the same on every run.
    void erzeugte_texte() {
        QRandomGenerator zufall(20270102);
        auto eins = [&](const QStringList& l) { return l[int(zufall.bounded(qsizetype(l.size())))]; };
        const QStringList blanks = {s(" "), s(" "), s("\u00a0"), s("\u202f")};
        // The amount `cent` in one of the forms shops write it.
        auto betrag = [&](qint64 cent, bool zweit = false) {
            const qint64 euro = cent / 100, rest = cent % 100;
            const QString b = zweit ? s(" ") : eins(blanks);
            auto gruppiert = [&](QString trenner) {
                QString t = QString::number(euro);
                for (qsizetype i = t.size() - 3; i > 0; i -= 3) t.insert(i, trenner);
                return t;
            };
            const QString cents = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
            const int form = int(zufall.bounded(rest == 0 ? 14 : 10));
            switch (form) {
            case 0: return gruppiert(s(".")) + u',' + cents + s(" €");
            case 1: return QString::number(euro) + u',' + cents + s("€");
            case 2: return gruppiert(b) + u',' + cents + b + s("€");
            case 3: return s("€ ") + gruppiert(s(".")) + u',' + cents;
            case 4: return gruppiert(s(".")) + u',' + cents + s(" EUR");
            case 5: return gruppiert(s(".")) + u',' + cents + s(" Euro");
            case 6: return s("£") + gruppiert(s(",")) + u'.' + cents;
            case 7: return gruppiert(s(",")) + u'.' + cents + s(" USD");
            case 8: return s("CHF ") + gruppiert(s("'")) + u'.' + cents;
            case 9: return s("EUR ") + gruppiert(s(".")) + u',' + cents;
            case 10: return gruppiert(s(".")) + s(",– €");
            case 11: return gruppiert(b) + s(",- Euro");
            case 12: return gruppiert(s("'")) + s(".– CHF");
            default: return gruppiert(s(".")) + s(",– EUR");
            }
        };
        const QStringList titel = {
            s("Sofa Lindholm"), s("Laufschuh Modell 2025"), s("Art.-Nr. 861771"), s("EAN 4006381333931"),
            s("Kollektion 01/2026"), s("Größe 42"), s("Winterjacke GSR 18V-55"), s("Bohrhammer A4"), s("Set 5"),
            s("Bettwäsche HX3"), s("Monitor 27\""), s("Fahrradhelm Saison 2025/26"), s("Kühlschrank T-1000,"),
            s("Tischdecke 40×60 cm"), s("Schrauben 10 Stk."), s("Wanderrucksack KS 120"), s("Artikel-Nr. 312857"),
            s("Kinderwagen Serie 193"), s("Pfannen-Set Frühjahr 2026"), s("Kaffeeservice 1 Set"), s("Akku 18 V 5,0 Ah"),
            s("Bestellnr. 12"), s("USB-C Kabel 2 m"), s("Olivenöl 0,75 l")};
        const QStringList trenner = {s(" "), s(" – "), s("\n"), s(" | "), s(": ")};
        int gesamt = 0, richtig[3] = {}, anders[3] = {}, keins[3] = {};
        QStringList falsch;
        for (int i = 0; i < 4000; ++i) {
            const qint64 cent = zufall.bounded(2, 100000) * (zufall.bounded(3) == 0 ? 100 : 1);
            const qint64 anderer = cent + zufall.bounded(100, 30000);
            const int art = int(zufall.bounded(13));
            QString text = zufall.bounded(4) == 0 ? QString() : eins(titel) + eins(trenner);
            bool klar = true;
            switch (art) {
            case 0: case 1: case 2: text += betrag(cent); break;
            case 3: text += betrag(cent) + s(" statt ") + betrag(anderer, true); break;
            case 4: text += betrag(cent) + s(" zzgl. Versand ") + betrag(zufall.bounded(295, 999), true); break;
            case 5: text += betrag(cent) + s(" (1 kg = ") + betrag(anderer, true) + u')'; break;
            case 6: text += s("UVP ") + betrag(anderer, true) + u' ' + betrag(cent); break;
            case 7: text += eins({s("-40 % "), s("Du sparst 25 % "), s("inkl. MwSt. ")}) + betrag(cent); break;
            case 8: text += s("Was ") + betrag(anderer, true) + s(" Now ") + betrag(cent); break;
            case 9: text += eins({s("ab 5 Stk.: "), s("Stückpreis "), s("nur ")}) + betrag(cent); break;
            case 10: text += betrag(cent) + eins({s("*"), s(" inkl. MwSt."), s(" versandkostenfrei")}); break;
            case 11: text += betrag(cent) + s(" (netto ") + betrag(cent * 84 / 100, true) + u')'; break;
            default: text += betrag(cent) + u' ' + betrag(anderer, true); klar = false; break;
            }
            ++gesamt;
            const double soll = cent / 100.0;
            const std::optional<double> ist[3] = {import_betrag(text),
                                                  preise::find_verified_price(text, u"span.price").betrag,
                                                  klar ? preise::find_price(text).betrag : std::nullopt};
            for (int r = 0; r < 3; ++r) {
                if (!ist[r]) ++keins[r];
                else if (klar && qFuzzyCompare(*ist[r], soll)) ++richtig[r];
                else {
                    ++anders[r];
                    if (falsch.size() < 30)
                        falsch << s("%1 [%2] -> %3 (soll %4)").arg(text, QString::number(r), als_text(ist[r]),
                                                              klar ? als_text(soll) : s("-"));
                }
            }
        }
        qInfo("%d texts; import %d right, %d other, %d skipped; field %d/%d/%d; find_price %d/%d/%d",
              gesamt, richtig[0], anders[0], keins[0], richtig[1], anders[1], keins[1], richtig[2], anders[2], keins[2]);
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestLesarten)
#include "test_lesarten.moc"
