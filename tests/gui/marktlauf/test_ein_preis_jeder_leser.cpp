// Every reader of an amount takes it from the one decision of the price reader: the import's
// cell, the price field's check, the clear-reading test, the run's field result (which the
// article dialog's test reading shows as well), the market search's tile with and without its
// price element, the generic hits of the market run and the template hits of the article
// search. One row per form of shop text: the amount a person reads, or none where a person
// cannot tell or reads no price at all.
#include "basis/json.h"
#include "importieren/eintraege.h"
#include "lauf/auswertung.h"
#include "marktlauf/regeln.h"
#include "preise/preistext.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"
#include "webjs/marktsuche.h"
#include "webjs/suchskripte.h"
#include "webjs/suchtreffer.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

QString als_text(const std::optional<double>& w) {
    if (!w) return QStringLiteral("-");
    return QString::number(*w, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}
std::optional<double> zahl(const Json& j) {
    if (j.is_number()) return j.get<double>();
    return std::nullopt;
}
QVariant antwort(const Json& j) { return QVariant(QString::fromStdString(j.dump())); }

std::optional<double> import_zelle(const QString& zelle) {
    const importieren::Zuordnung karte = {{QStringLiteral("eigener_preis"), 0}};
    return importieren::betrag(importieren::Zeile{importieren::Zellwert(zelle)}, karte,
                               QStringLiteral("eigener_preis"));
}
// The run's field result, as the price run and the article dialog's test reading take it.
std::optional<double> laufergebnis(const QString& text) {
    const Json feld = {{"id", 0}, {"name", "Preis"}, {"selektor", "span.price"}, {"ist_preis", true}};
    const Json lesung = {{"id", 0}, {"ok", true}, {"text", text.toStdString()}, {"selektor", "span.price"}};
    return zahl(lauf::_als_ergebnis(feld, &lesung)["zahl"]);
}
// A market search tile: with the text as its price element's, and as the tile's text alone.
std::optional<double> markttreffer(const char* schluessel, const QString& text) {
    Json t = {{"titel", "Artikel"}, {"url", "https://www.shop.test/p/1"}};
    t[schluessel] = text.toStdString();
    const Json liste = webjs::markt_treffer_lesen(antwort({{"treffer", Json::array({t})}}));
    return liste.size() == 1 ? zahl(liste[0]["preis"]) : std::nullopt;
}
std::optional<double> generisch(const QString& text) {
    const Json r = {{"zustand", "ok"},
                    {"treffer", Json::array({{{"titel", "Artikel eins"}, {"url", "https://www.shop.test/p/1"},
                                              {"kachel_text", text.toStdString()}}})}};
    Json e = webjs::generische_treffer_lesen(antwort(r), 5);
    if (e["treffer"].size() != 1) return std::nullopt;
    Json hit = e["treffer"][0];
    marktlauf::vervollstaendigen(hit, QStringLiteral("shop.test"));
    return zahl(hit["preis"]);
}
std::optional<double> vorlage(const QString& text) {
    const Json liste = webjs::vorlagen_treffer_lesen(
        antwort(Json::array({{{"titel", "Artikel"}, {"preis_text", text.toStdString()}}})), 5);
    if (liste.size() != 1) return std::nullopt;
    return preise::trefferpreis(QString::fromStdString(liste[0]["preis_text"].get<std::string>())).betrag;
}

}  // namespace

class TestEinPreisJederLeser : public QObject {
    Q_OBJECT

private slots:
    void leser_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("person");  // "-": no price a person can name
        QTest::addColumn<QString>("import");  // "=": as the person
        auto zeile = [](const char* name, const char* text, const char* person, const char* import = "=") {
            QTest::newRow(name) << s(text) << s(person) << s(import);
        };
        zeile("schlicht", "12,99 €", "12.99");
        // A charge named before its own amount after the price.
        zeile("versandkosten doppelpunkt", "49,99 € Versandkosten: 4,95 €", "49.99");
        zeile("versand naechste zeile", "49,99 €\nVersand: 4,95 €", "49.99");
        zeile("pfand", "1,49 € Pfand 0,25 €", "1.49");
        zeile("pfand klammer", "9,99 € (Pfand: 3,30 €)", "9.99");
        zeile("porto klammer", "7.123,00 € | (Porto: 19,90 €)", "7123");
        zeile("versand null", "499,00 € Versand 0,00 €", "499");
        zeile("versand und verpackung", "129,00 € + Versand & Verpackung 5,90 €", "129");
        zeile("zzgl versand", "8.503,50 € zzgl. Versand 6,99 €", "8503.5");
        // Net beside gross, tiers, multi-buys, thresholds, base prices, VAT amounts.
        zeile("netto klammer", "12,99 € (10,92 € netto)", "12.99");
        zeile("brutto netto", "12,99 € brutto / 10,92 € netto", "12.99");
        zeile("inkl exkl", "12,99 € inkl. MwSt. 10,92 € exkl. MwSt.", "12.99");
        zeile("ab drei stueck", "9,99 € ab 3 Stück 8,99 €", "9.99");
        zeile("staffeltabelle", "1 Stk. 8,05 € · ab 10 Stk. 7,17 €", "8.05");
        zeile("staffel erste stufe", "5 Stk. 3,20 € / 10 Stk. 2,90 €", "3.2");
        zeile("zwei fuer", "12,99 € 2 für 20 €", "12.99");
        zeile("versandkostenfrei ab", "12,99 € Versandkostenfrei ab 29 €", "12.99");
        zeile("grundpreis klammer", "€27,17 (38,88 € pro 1 kg)", "27.17");
        zeile("grundpreis eigene zeile", "€ 332,95\nqm = 44,95 €", "332.95");
        zeile("mwst betrag", "923,99 € inkl. 19 % MwSt. (147,53 €)", "923.99");
        // Old prices, years, a model code.
        zeile("statt jetzt", "Statt 12,99 € jetzt 9,99 €", "9.99");
        zeile("bisher jetzt nur", "bisher 6 199,02 € jetzt nur 5 362,28 €", "5362.28");
        zeile("list price", "List Price: $373.00 $64.62", "64.62");
        zeile("jahrgang", "Laufschuh Jahrgang 2019 74 €", "74");
        zeile("modellcode", "Wanderrucksack KS 120 32 €", "32");
        // A base price alone is no field's or hit's price; the import's own price column reads it.
        zeile("nur grundpreis qm", "2,85 €/m²", "-", "2.85");
        zeile("nur grundpreis meter", "24,17 €/Meter", "-", "24.17");
        zeile("nur grundpreis je kg", "25,16 € je 1 kg", "-", "25.16");
        // A side amount's word belongs to the amount in its own phrase; beside a plain price the
        // plain price is the price, alone a side amount is none.
        zeile("inkl pfand zeile", "inkl. 3,30 € Pfand\n26,00 €", "26");
        zeile("versand davor", "4,95 € Versand 49,99 €", "4.95");
        // Every separator ends a phrase; between two amounts the word names the one after it, never
        // by size.
        zeile("versand nach punkt", "4,70 € · Versand 6,90 €", "4.7");
        zeile("versand nach halbgeviert", "3,49 € – Versand 4,95 €", "3.49");
        zeile("versand nach bullet", "2,99 € • Versand 5,95 €", "2.99");
        zeile("pfand zwischen", "0,19 € Pfand 0,25 €", "0.19");
        zeile("montage zwischen", "79,00 € Montage 149,00 €", "79");
        zeile("zzgl pfand zwischen", "zzgl. 3,30 € Pfand 2,27 €", "2.27");
        // Savings, discounts, deductions, recommended and regular prices: side roles.
        zeile("nur sparen sie", "Sparen Sie 10,00 €", "-");
        zeile("nur rabatt nach betrag", "Preis inkl. 2,00 € Rabatt", "-");
        zeile("nur rabatt minus", "Rabatt: −3,00 €", "-");
        zeile("nur save", "Save £10.00", "-");
        zeile("sparen neben preis", "Sparen Sie 10,00 €\n49,99 €", "49.99");
        zeile("abzug neben preis", "UVP 127,00 €\n-32,85 €\n94,15 €", "94.15");
        zeile("uvp nach betrag", "29,99 € UVP\n19,99 €", "19.99");
        zeile("uvp nach betrag stern", "262,49 €* UVP\n211,49 €*", "211.49");
        zeile("uvp klammer nach betrag", "562,99 € (UVP) 321,99 €", "321.99");
        zeile("uvp fussnote", "UVP¹ 29,99 € 19,99 €", "19.99");
        zeile("regulaerer preis", "Regulärer Preis: 29,99 €\n19,99 €", "19.99");
        zeile("niedrigster preis", "Niedrigster Preis der letzten 30 Tage: 24,99 €\n19,99 €", "19.99");
        zeile("rrp", "RRP £29.99 £19.99", "19.99");
        // Financing, coupon, club and app prices, a pack's pieces: the plain price beside them.
        zeile("raten zu je", "499,00 €\nRaten zu je 41,58 €", "499");
        zeile("monatsraten a", "499,00 €\n12 Monatsraten à 41,58 €", "499");
        zeile("mtl bei monaten", "499,00 €\nmtl. 41,58 €* bei 12 Monaten", "499");
        zeile("nur monatsrate", "Monatsrate 29,99 €", "-");
        zeile("nur gutscheincode", "Gutscheincode SPAR10: 44,99 €", "-");
        zeile("clubmitglieder", "Für Clubmitglieder: 117,05 €\n141,00 €", "141");
        zeile("mit app nur", "Mit App nur 170,55 €\n197,95 €", "197.95");
        zeile("packung stueckpreis", "259,50 €\n10 Stück à 25,95 €", "259.5");
        // A range with no blank round its dash, the gross amount beside "plus VAT", a currency code.
        zeile("spanne ohne blanks", "313–2 413 €", "313");
        zeile("plus vat neben brutto", "100,00 € plus VAT (119,00 € inkl. MwSt.)", "119");
        zeile("waehrungscode angehaengt", "1.299,00EUR", "1299");
        zeile("staffeln neben altpreis", "5 Stk. 3,20 € / 10 Stk. 2,90 € statt 3,50 €", "-");
        zeile("pfand klammer davor", "0,25 € (Pfand) 1,49 €", "1.49");
        zeile("stueck staffel", "90,00 € / Stück\nab 100 Stück: 78,09 € / Stück", "90");
        zeile("je stueck", "8,99 €/Stk.", "8.99");
        zeile("finanzierung", "Finanzierung ab 148,30 €/Monat 3.559,00 €", "3559");
        zeile("code", "19,99 €\nmit Code SPAR10: 17,99 €", "19.99");
        zeile("mitgliederpreis", "Mitgliederpreis 449,00 € 499,00 €", "499");
        zeile("uvp davor", "UVP 129,00 € 99,00 €", "99");
        zeile("netto davor", "251,26 € netto 299,00 €", "299");
        zeile("mwst inkl", "12,99 € inkl. 2,07 € MwSt.", "12.99");
        zeile("montage", "1.299,00 € + Montage", "1299");
        zeile("schwelle davor", "versandkostenfrei ab 29 € 9,99 €", "9.99");
        zeile("inc vat", "£24.00 inc. VAT\n£20.00 ex. VAT", "24");
        zeile("free delivery", "$24.99\nFREE delivery on orders over $35.00", "24.99");
        zeile("nur rate", "ab 148,30 €/Monat", "-");
        zeile("nur raten englisch", "or 4 interest-free payments of $74.75", "-");
        zeile("nur pfand", "Pfand 0,25 €", "-");
        zeile("nur uvp", "UVP 129,00 €", "-");
        zeile("nur mitgliederpreis", "Mitgliederpreis 449,00 €", "-");
        zeile("nur grundpreis klammer", "(1 kg = 5,98 €)", "-", "5.98");
        zeile("ausverkauft titel", "Ausverkauft\nSmartphone 128 GB", "-");
        // Where a person cannot tell, or reads no price.
        zeile("zwei preise", "19,99 € 14,99 €", "-");
        zeile("nur versand", "4,95 € Versand", "-");
    }
    void leser() {
        QFETCH(QString, text);
        QFETCH(QString, person);
        QFETCH(QString, import);
        const preise::Einzelpreis einzel = preise::einziger_preis(text);
        const QStringList ist = {
            s("import ") + als_text(import_zelle(text)),
            s("feld ") + als_text(preise::find_verified_price(text, u"span.price").betrag),
            s("einzeln ") + (einzel.eindeutig && !einzel.grundpreis ? als_text(einzel.fund.betrag) : s("-")),
            s("lauf ") + als_text(laufergebnis(text)),
            s("marktliste ") + als_text(markttreffer("preis_text", text)),
            s("kachel ") + als_text(markttreffer("kachel_text", text)),
            s("generisch ") + als_text(generisch(text)),
            s("vorlage ") + als_text(vorlage(text)),
        };
        const QString i = import == u"=" ? person : import;
        const QStringList soll = {s("import ") + i,      s("feld ") + person,       s("einzeln ") + person,
                                  s("lauf ") + person,   s("marktliste ") + person, s("kachel ") + person,
                                  s("generisch ") + person, s("vorlage ") + person};
        QCOMPARE(ist.join(u", "), soll.join(u", "));
    }

    // A page hit whose structured data names the old price the page shows struck through beside
    // the price: the price a person reads, as the tile of the same product in the list.
    void seitentreffer_streichpreis() {
        const QString markiert = QString(preise::ALT_ANFANG) + s("1.299,00 €") + QString(preise::ALT_ENDE) + s(" 999,00 €");
        const Json seite = {{"titel", "Sofa"}, {"url", "https://www.shop.test/p/1"},
                            {"preis_daten", "1299.00"}, {"preis_text", markiert.toStdString()}};
        const Json liste = webjs::markt_treffer_lesen(antwort({{"treffer", Json::array({seite})}}));
        QCOMPARE(liste.size(), std::size_t(1));
        QCOMPARE(als_text(zahl(liste[0]["preis"])), s("999"));
        // Data that agree with the page, or a page without an old part, keep the data's value.
        Json gleich = seite;
        gleich["preis_text"] = "1.299,00 €";
        QCOMPARE(als_text(zahl(webjs::markt_treffer_lesen(antwort({{"treffer", Json::array({gleich})}}))[0]["preis"])), s("1299"));
    }
};

QTEST_MAIN(TestEinPreisJederLeser)
#include "test_ein_preis_jeder_leser.moc"
