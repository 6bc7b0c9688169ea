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
