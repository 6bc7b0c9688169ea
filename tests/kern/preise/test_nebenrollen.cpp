// Amounts in a side role beside the price and alone, through every reader of the unit: the
// import's cell, the price field's check (the run's field result), the clear-reading test and
// the hit reader with the text as its price element's and as the whole tile's. A side amount's
// word belongs to the amount in its own phrase; beside a plain price the plain price is the
// price; a side amount alone is no price.
#include "importieren/eintraege.h"
#include "preise/preistext.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QString als_text(const std::optional<double>& w) {
    if (!w) return QStringLiteral("-");
    return QString::number(*w, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

std::optional<double> import_zelle(const QString& zelle) {
    const importieren::Zuordnung karte = {{QStringLiteral("eigener_preis"), 0}};
    return importieren::betrag(importieren::Zeile{importieren::Zellwert(zelle)}, karte,
                               QStringLiteral("eigener_preis"));
}

}  // namespace

class TestNebenrollen : public QObject {
    Q_OBJECT

private slots:
    void leser_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preis");   // "-": no price
        QTest::addColumn<QString>("import");  // "=": as the price
        auto zeile = [](const char* name, const char* text, const char* preis, const char* import = "=") {
            QTest::newRow(name) << s(text) << s(preis) << s(import);
        };
        // A charge's word belongs to the amount in its own phrase; a line break or a bracket
        // ends the phrase.
        zeile("inkl pfand zeile", "inkl. 3,30 € Pfand\n26,00 €", "26");
        // Between two amounts in one phrase the word names the one after it, whichever is larger.
        zeile("versand davor", "4,95 € Versand 49,99 €", "4.95");
        zeile("pfand zeile", "0,25 € Pfand\n1,29 €", "1.29");
        zeile("versand zeile groesser", "5,90 € Versand\n3,99 €", "3.99");
        zeile("pfand klammer davor", "0,25 € (Pfand) 1,49 €", "1.49");
        zeile("zzgl pfand zeile", "zzgl. 0,25 € Pfand\n1,49 €", "1.49");
        zeile("pfand strich", "0,25 € Pfand | 1,49 €", "1.49");
        zeile("pfand danach", "1,49 € Pfand 0,25 €", "1.49");
        zeile("versand null danach", "499,00 € Versand 0,00 €", "499");
        zeile("versand zeile danach", "49,99 €\nVersand 4,95 €", "49.99");
        zeile("inkl versand", "inkl. Versand 12,99 €", "12.99");
        zeile("versandpauschale", "19,99 € Versandkostenpauschale 4,90 €", "19.99");
        zeile("montage ohne betrag", "1.299,00 € + Montage", "1299");
        zeile("montage mit betrag", "1.299,00 € + Montage 99,00 €", "1299");
        zeile("mwst inkl", "12,99 € inkl. 2,07 € MwSt.", "12.99");
        zeile("mwst klammer", "12,99 € (2,07 € MwSt.)", "12.99");
        zeile("davon mwst", "119,00 € davon MwSt. 19,00 €", "119");
        zeile("schwelle vor preis", "versandkostenfrei ab 29 € 9,99 €", "9.99");
        zeile("mindestbestellwert", "9,99 € Mindestbestellwert 25,00 €", "9.99");
        // One piece is the plain price, not a base price.
        zeile("je stueck", "8,99 €/Stk.", "8.99");
        zeile("pro stueck blanks", "12,00 € / Stück", "12");
        zeile("je stueck wort", "4,50 € je Stück", "4.5");
        zeile("stueck staffel zeile", "90,00 € / Stück\nab 100 Stück: 78,09 € / Stück", "90");
        zeile("stueck staffel eine zeile", "90,00 € / Stück ab 100 Stück 78,09 €", "90");
        zeile("grundpreis neben staffel", "9,99 € ab 10 Stück 8,99 € (1 kg = 19,98 €)", "9.99");
        zeile("grundpreis neben staffeln", "5 Stk. 3,20 € / 10 Stk. 2,90 € (1 kg = 6,40 €)", "3.2");
        // Financing, coupons, member and app prices beside the price.
        zeile("finanzierung monat", "Finanzierung ab 148,30 €/Monat 3.559,00 €", "3559");
        zeile("finanzierung danach", "3.559,00 € oder ab 148,30 € mtl.", "3559");
        zeile("rate englisch", "$1,299.00 or $54.12 a month", "1299");
        zeile("wort nach betrag", "12,99 € Amo", "12.99");
        zeile("finanzierung raten", "1.499,00 €\n0 % Finanzierung 12 × 124,92 €", "1499");
        zeile("raten englisch", "$299.00 or 4 interest-free payments of $74.75", "299");
        zeile("raten ohne zinsfrei", "$299.00 or 4 payments of $74.75", "299");
        zeile("nur raten ohne zinsfrei", "4 payments of $74.75", "-");
        zeile("code", "19,99 €\nmit Code SPAR10: 17,99 €", "19.99");
        zeile("code davor", "mit Code SPAR10: 17,99 € 19,99 €", "19.99");
        zeile("mitgliederpreis", "Mitgliederpreis 449,00 € 499,00 €", "499");
        zeile("app preis", "24,99 € App-Preis 22,99 €", "24.99");
        zeile("uvp davor", "UVP 129,00 € 99,00 €", "99");
        zeile("uvp neben zahl", "UVP 129,00 € 99,00", "99");
        zeile("uvp neben angebot", "UVP 129,00 €\nAngebot 99,00", "99");
        zeile("statt jetzt", "Statt 12,99 € jetzt 9,99 €", "9.99");
        zeile("netto davor", "251,26 € netto 299,00 €", "299");
        zeile("pfand wort davor", "Pfand 0,25 € 1,29 €", "1.29");
        // English forms.
        zeile("inc vat", "£24.00 inc. VAT\n£20.00 ex. VAT", "24");
        zeile("typical price", "Typical price: £49.99\n£39.99", "39.99");
        zeile("free delivery", "$24.99\nFREE delivery on orders over $35.00", "24.99");
        // A side amount alone is no price.
        zeile("nur rate", "ab 148,30 €/Monat", "-");
        zeile("nur finanzierung", "0 % Finanzierung 12 × 191,92 €", "-");
        zeile("nur raten englisch", "or 4 interest-free payments of $74.75", "-");
        zeile("nur pfand", "Pfand 0,25 €", "-");
        zeile("nur versand", "Versand 4,95 €", "-");
        // A base price alone is no field's or hit's price; the import's own price column reads it.
        zeile("nur grundpreis klammer", "(1 kg = 5,98 €)", "-", "5.98");
        zeile("nur grundpreis kg", "kg = 5,07 €", "-", "5.07");
        zeile("nur preis pro kg", "Preis pro 1 kg: 40,00 €", "-", "40");
        zeile("nur grundpreis stueck", "Stk. = 22,92 €", "-", "22.92");
        zeile("nur uvp", "UVP 129,00 €", "-");
        zeile("nur statt", "statt 12,99 €", "-");
        zeile("nur stattpreis", "Stattpreis 12,99 €", "-");
        zeile("stattpreis davor", "Stattpreis 12,99 €\n9,99 €", "9.99");
        zeile("nur netto", "251,26 € netto", "-");
        zeile("netto davor", "netto 251,26 €\n299,00 €", "299");
        zeile("nur mitgliederpreis", "Mitgliederpreis 449,00 €", "-");
        zeile("nur code", "mit Code SPAR10: 17,99 €", "-");
        // No price where a person reads none.
        zeile("anfrage lieferzeit", "Preis auf Anfrage – Lieferzeit 2-3 Wochen", "-");
        zeile("lieferzeit", "Lieferzeit 2-3 Wochen", "-");
        zeile("stueckzahl spanne", "10-20 Stück", "-");
        zeile("ausverkauft titel", "Ausverkauft\nSmartphone 128 GB", "-");
        zeile("zwei in eins", "Kinderwagen 2in1", "-");
        // Breaks of the role rules that once went unnoticed.
        zeile("jahrgang", "Jahrgang 1998 74 €", "74");
        zeile("preiswort vor vierstellig", "nur 2019 95 €", "2019.95");
        zeile("staffel ohne einheit", "Größe 3 8,99 € 2 7,99 €", "-");
        zeile("zum preis von", "2 zum Preis von 10 € 5,99 €", "5.99");
        zeile("zum preis von allein", "3 zum Preis von 2", "-");
        zeile("code als nummer", "Code 4711 12,50 €", "12.5");
        zeile("ab einem stueck", "ab 1 Stück 2,49 € 2,99 €", "-");
        zeile("staffel ab hundert", "49,00 € ab 100 Stück 45,00 €", "49");
        zeile("staffel st", "5 St. 3,20 € 10 St. 2,90 €", "3.2");
        zeile("staffel x", "1 x 8,05 € 10 x 7,17 €", "8.05");
        zeile("grundpreis wort", "3,49 € Grundpreis 6,98 €", "3.49");
        // Every separator ends a phrase: a charge's word after one begins the next amount's phrase,
        // whichever amount is the larger.
        zeile("versand nach punkt", "4,70 € · Versand 6,90 €", "4.7");
        zeile("versand nach halbgeviert", "3,49 € – Versand 4,95 €", "3.49");
        zeile("versandkosten nach punkt", "2,99 € · Versandkosten 5,95 €", "2.99");
        zeile("versand nach geviert", "2,99 € — Versand 5,95 €", "2.99");
        zeile("versand nach bullet", "2,99 € • Versand 5,95 €", "2.99");
        zeile("versand nach bindestrich", "2,99 € - Versand 5,95 €", "2.99");
        zeile("versand nach semikolon", "2,99 €; Versand 5,95 €", "2.99");
        zeile("versand nach komma", "2,99 €, Versand 5,95 €", "2.99");
        zeile("pfand doppelpunkt", "3,51 € Pfand: 0,15 €", "3.51");
        zeile("pfand doppelpunkt groesser", "1,10 € Pfand: 3,10 €", "1.1");
        zeile("pfand komma danach", "0,25 € Pfand, 1,29 €", "1.29");
        zeile("versand klammer mit betrag", "9,99 € (Versand 3,30 €)", "9.99");
        // With only blanks between, the word names the amount after it, as at a text's start;
        // "zzgl." before the first amount opens the charge's phrase there.
        zeile("pfand zwischen", "0,19 € Pfand 0,25 €", "0.19");
        zeile("kasten pfand", "Kasten 2,99 € Pfand 3,30 €", "2.99");
        zeile("versand zwischen groesser", "2,99 € Versand 5,90 €", "2.99");
        zeile("montage zwischen", "79,00 € Montage 149,00 €", "79");
        zeile("zzgl pfand zwischen", "zzgl. 3,30 € Pfand 2,27 €", "2.27");
        zeile("inkl pfand zwischen", "inkl. 0,25 € Pfand 1,29 €", "1.29");
        zeile("fracht", "14,00 EUR Fracht: € 4,95", "14");
        zeile("speditionsversand", "195,90 €, Speditionsversand: € 4,95", "195.9");
        zeile("lieferung betrag", "€ 580,99 Lieferung 3,30 EUR", "580.99");
        zeile("lieferzeit wort", "200,58 € Lieferung in 4-6 Wochen", "200.58");
        // "zzgl. Versand" before a colon or a line's end is a note of its own; before an amount it names it.
        zeile("zzgl versand notiz doppelpunkt", "Preis inkl. 19 % USt. zzgl. Versand: 240,49 €", "240.49");
        zeile("zzgl versand notiz zeile", "inkl. MwSt. zzgl. Versand\n454,99 €", "454.99");
        zeile("zzgl versand betrag", "19,99 € zzgl. Versand 4,95 €", "19.99");
        zeile("mehrwegpfand", "Mehrwegpfand 3,30 €\n18,00 €", "18");
        // Savings, discounts and deductions: alone no price, beside a plain price that one.
        zeile("sparen sie allein", "Sparen Sie 10,00 €", "-");
        zeile("rabatt nach betrag allein", "Preis inkl. 2,00 € Rabatt", "-");
        zeile("rabatt minus allein", "Rabatt: −3,00 €", "-");
        zeile("save allein", "Save £10.00", "-");
        zeile("you save allein", "You save $5.00", "-");
        zeile("gespart allein", "10,00 € gespart", "-");
        zeile("sparen sie neben preis", "Sparen Sie 10,00 €\n49,99 €", "49.99");
        zeile("rabatt minus neben preis", "49,99 €\nRabatt −5,00 €", "49.99");
        zeile("gespart neben preis", "49,99 €\n10,00 € gespart", "49.99");
        zeile("you save neben preis", "You save $5.00\n$24.99", "24.99");
        zeile("abzug nach umbruch", "EUR 135,57\n−21,26 €", "135.57");
        zeile("abzug waehrung davor", "378,63 EUR | −EUR 36,98", "378.63");
        zeile("abzug zwischen uvp und preis", "UVP 127,00 €\n-32,85 €\n94,15 €", "94.15");
        zeile("sparen prozent klammer", "Sie sparen 25 % (259,94 €)\n€ 469", "469");
        zeile("sparen prozent betrag", "Sie sparen 30 % 39 €", "39");
        zeile("rabatt prozent auf", "20 % Rabatt 49,99 €", "49.99");
        // A recommended or regular price before or after its amount.
        zeile("uvp nach betrag", "29,99 € UVP\n19,99 €", "19.99");
        zeile("uvp nach betrag stern", "262,49 €* UVP\n211,49 €*", "211.49");
        zeile("uvp klammer nach betrag", "562,99 € (UVP) 321,99 €", "321.99");
        zeile("uvp fussnote nach betrag", "29,99 € UVP¹\n19,99 €", "19.99");
        zeile("uvp fussnote davor", "UVP¹ 29,99 € 19,99 €", "19.99");
        zeile("uvp nach preis", "19,99 €\n29,99 € UVP", "19.99");
        zeile("uvp zwischen", "322,95 € UVP 369,14 €", "322.95");
        zeile("preisempfehlung", "Unverbindliche Preisempfehlung: 29,99 €\n19,99 €", "19.99");
        zeile("regulaerer preis", "Regulärer Preis: 29,99 €\n19,99 €", "19.99");
        zeile("originalpreis", "Originalpreis 29,99 € 19,99 €", "19.99");
        zeile("niedrigster preis", "Niedrigster Preis der letzten 30 Tage: 24,99 €\n19,99 €", "19.99");
        zeile("rrp", "RRP £29.99 £19.99", "19.99");
        zeile("list", "List: $29.99 $19.99", "19.99");
        zeile("nur uvp nach betrag", "29,99 € UVP", "-");
        zeile("nur uvp fussnote", "UVP¹ 29,99 €", "-");
        zeile("nur regulaerer preis", "Regulärer Preis: 29,99 €", "-");
        zeile("nur rrp", "RRP £29.99", "-");
        // Financing in other spellings, coupon, club, card, Payback and app prices, a pack's pieces.
        zeile("raten zu je", "499,00 €\nRaten zu je 41,58 €", "499");
        zeile("monatsraten a", "499,00 €\n12 Monatsraten à 41,58 €", "499");
        zeile("mtl bei monaten", "499,00 €\nmtl. 41,58 €* bei 12 Monaten", "499");
        zeile("nur mtl bei monaten", "ab 33,14 € mtl. bei 36 Monaten", "-");
        zeile("monatsrate allein", "Monatsrate 29,99 €", "-");
        zeile("gutscheincode allein", "Gutscheincode SPAR10: 44,99 €", "-");
        zeile("gutscheincode nur", "Mit Gutscheincode JAN25 nur 195,00 €\n200,00 €", "200");
        zeile("mit gutschein danach", "130,95 €\n120,95 € mit Gutschein", "130.95");
        zeile("gutschein abzug", "56,49 €\n-5,00 € Gutschein im Warenkorb", "56.49");
        zeile("code doppelpunkt", "Code DEAL7: 159,95 €\n169,95 €", "169.95");
        zeile("clubmitglieder", "Für Clubmitglieder: 117,05 €\n141,00 €", "141");
        zeile("mit app nur", "Mit App nur 170,55 €\n197,95 €", "197.95");
        zeile("club preis", "128,90 €\nClub-Preis 104,11 €", "128.9");
        zeile("kartenpreis", "180,99 €\nKartenpreis 153,63 €", "180.99");
        zeile("payback", "49,99 €\nmit Payback 44,99 €", "49.99");
        zeile("mitglieder zahlen", "Mitglieder zahlen 95,21 €\n101,80 €", "101.8");
        zeile("packung stueckpreis", "259,50 €\n10 Stück à 25,95 €", "259.5");
        zeile("stueck a allein", "10 Stück à 25,95 €", "25.95");
        // A range with no blank round its dash keeps the upper end whole; a net amount in English.
        zeile("spanne ohne blanks", "313–2 413 €", "313");
        zeile("plus vat neben brutto", "100,00 € plus VAT (119,00 € inkl. MwSt.)", "119");
        // Each of these changed one line of the reader and no test noticed.
        zeile("waehrungscode angehaengt", "12,99EUR", "12.99");
        zeile("waehrungscode tausender", "1.299,00EUR", "1299");
        zeile("staffeln neben altpreis", "5 Stk. 3,20 € / 10 Stk. 2,90 € statt 3,50 €", "-");
        // An old price after its amount beside a sold-out note or a plain price on the next line.
        zeile("uvp danach ausverkauft", "1.299,00 € UVP ausverkauft", "-");
        zeile("originalpreis ausverkauft", "Originalpreis: 1.299,00 € ausverkauft", "-");
        zeile("uvp danach zeile", "1.299,00 € UVP\n999,00 €", "999");
        zeile("titelzahl statt ausverkauft", "Leuchte 25\nstatt 1.299,00 € ausverkauft", "-");
        // An amount of nothing is never the price.
        zeile("null neben preis", "0,00 € 12,99 €", "12.99");
    }
    void leser() {
        QFETCH(QString, text);
        QFETCH(QString, preis);
        QFETCH(QString, import);
        const preise::Einzelpreis einzel = preise::einziger_preis(text);
        const QStringList ist = {
            s("import ") + als_text(import_zelle(text)),
            s("feld ") + als_text(preise::find_verified_price(text, u"span.price").betrag),
            s("einzeln ") + (einzel.eindeutig && !einzel.grundpreis ? als_text(einzel.fund.betrag) : s("-")),
            s("treffer ") + als_text(preise::trefferpreis(text).betrag),
            s("kachel ") + als_text(preise::trefferpreis({}, text).betrag),
        };
        const QString i = import == u"=" ? preis : import;
        const QStringList soll = {s("import ") + i, s("feld ") + preis, s("einzeln ") + preis,
                                  s("treffer ") + preis, s("kachel ") + preis};
        QCOMPARE(ist.join(u", "), soll.join(u", "));
    }
};

QTEST_GUILESS_MAIN(TestNebenrollen)
#include "test_nebenrollen.moc"
