// Shop texts in families a person reads at a glance, generated with their amount known from
// how each text was built (never from the reader's own word lists): the price, then a side
// amount named around it (a charge with its word before the amount, a net amount, a tier, a
// multi-buy, a free-shipping threshold, a base price on its own line, a VAT amount), a season's
// year before a two-digit price, a footnote's mark set apart after a whole amount or after
// ",–". The import cell, the price field's check and the clear-reading test each give that
// price or nothing; never another number.
#include "importieren/eintraege.h"
#include "preise/preistext.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"

#include <QRandomGenerator>
#include <QtTest>

#include <array>

namespace {

// The literals hold €, –, − and umlauts as UTF-8 bytes, so they must be decoded as UTF-8. A
// Latin-1 reading would turn one € into several characters and the readers would be tested on text
// no shop prints.
QString s(const char* t) { return QString::fromUtf8(t); }

// Runs one text through the import's own amount reader: a row with a single cell, and a mapping
// that points the field eigener_preis at column 0. The index and the one-cell row belong together.
// An empty result means the import took no amount from the cell.
std::optional<double> import_zelle(const QString& zelle) {
    const importieren::Zuordnung karte = {{QStringLiteral("eigener_preis"), 0}};
    return importieren::betrag(importieren::Zeile{importieren::Zellwert(zelle)}, karte,
                               QStringLiteral("eigener_preis"));
}

// Source of all random choices in a test. The seed is fixed per test, so a failing text comes back
// on the next run. Each draw moves the generator on, so adding, removing or reordering a draw
// changes every text after it, and with it the counts that are printed.
class Erzeuger {
public:
    explicit Erzeuger(quint32 saat) : z_(saat) {}
    // The upper bound is exclusive: zahl(0, 2) is a coin flip giving 0 or 1, zahl(0, 3) == 0 holds
    // one time in three, and zahl(2, 6) gives 2 to 5. The switches below rely on this, with
    // default taking the remaining values.
    int zahl(int von, int bis) { return int(z_.bounded(von, bis)); }
    // The list must not be empty. The result is a reference into the list, so when a braced list
    // is passed in place, use or copy the string within the same statement; the temporary list is
    // gone afterwards.
    const QString& eins(const QStringList& l) { return l[int(z_.bounded(qsizetype(l.size())))]; }

    // `cent` written as German shops write an amount with its currency.
    QString betrag(qint64 cent, bool mit_cent_form = true) {
        // Amounts stay in whole cents until they are compared, so the split is exact: 123456 gives
        // euro 1234 and rest 56, written for example as 1.234,56 €.
        const qint64 euro = cent / 100, rest = cent % 100;
        auto gruppen = [&](const QString& trenner) {
            QString t = QString::number(euro);
            // Inserts from the right, so the positions still to come are not shifted by earlier
            // separators. 1234567 has seven digits: i is 4, then 1, giving 1.234.567. With three
            // digits or fewer the loop does not run.
            for (qsizetype i = t.size() - 3; i > 0; i -= 3) t.insert(i, trenner);
            return t;
        };
        // Pads to two digits; 5 cents must become 05, since ",5" would read as 50 cents.
        const QString c = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        // Forms 5 and 6 print a dash in place of the cents and would lose them, so they can be
        // drawn only when rest is 0 and the caller passed false for mit_cent_form. With the
        // default argument only forms 0 to 4 occur, even for whole euros.
        const int form = zahl(0, rest == 0 && !mit_cent_form ? 7 : 5);
        switch (form) {
        case 0: return gruppen(s(".")) + u',' + c + s(" €");
        case 1: return QString::number(euro) + u',' + c + s(" €");
        case 2: return s("€ ") + gruppen(s(".")) + u',' + c;
        case 3: return gruppen(s(".")) + u',' + c + s(" EUR");
        case 4: return s("EUR ") + gruppen(s(".")) + u',' + c;
        case 5: return gruppen(s(".")) + s(",– €");
        default: return gruppen(s(".")) + s(",- €");
        }
    }

private:
    QRandomGenerator z_;
};

// Tally for one reader. In familien() keins counts each text without a reading; in the other two
// tests it counts only texts where a price was expected and none came, because giving nothing for
// a text without a price is counted there as richtig.
struct Zaehlung {
    int richtig = 0, anders = 0, keins = 0;
};

}  // namespace

// Qt Test runs each private slot as a test of its own. Every slot creates its own generator with
// its own seed, so the slots do not depend on each other or on their order.
class TestPreisfamilien : public QObject {
    Q_OBJECT

private slots:
    // Builds a text from a known amount, has three readers read it and compares. A wrong number
    // fails for any reader. A missing one fails only for the price field; import and clear reading
    // may skip a text, which is just counted.
    void familien() {
        Erzeuger e(20270102u);
        // Titles carry numbers that are no prices (25 m, 18 V, 500 g, Gr. 42). Some end in a line
        // break and some in a space, so the amount follows such a number either on a new line or
        // directly on the same one.
        const QStringList titel = {s(""), s("Gartenschlauch 25 m\n"), s("Akku-Bohrer 18 V "), s("Kaffee 500 g "),
                                   s("Regal Lund "), s("Winterjacke Gr. 42 "), s("Laufschuh "), s("Sofa Lindholm\n")};
        const QStringList gebuehren = {s("Versand"), s("Versandkosten"), s("Versand & Verpackung"), s("Porto"),
                                       s("Pfand")};
        const QStringList zwischen = {s(" "), s("\n"), s(" | "), s(" + "), s(" · ")};
        const QStringList familien = {s("gebuehr"), s("netto"), s("staffel"), s("buendel"), s("schwelle"),
                                      s("grundpreis"), s("mwst"), s("jahr"), s("fussnote"), s("schlicht")};
        Zaehlung zahl[3];  // import, field, clear reading
        QMap<QString, int> je_familie;
        QStringList falsch;
        for (int n = 0; n < 3000; ++n) {
            // Families take turns, so 3000 texts over ten families give 300 each. Changing the
            // list changes that share and the texts behind each seed.
            const QString familie = familien[n % familien.size()];
            ++je_familie[familie];
            qint64 cent = e.zahl(100, 300000);
            // One text in three gets a whole euro amount: 12345 becomes 12300. Without this, round
            // prices would turn up in only about one text in a hundred.
            if (e.zahl(0, 3) == 0) cent = cent / 100 * 100;
            // Side amount of 5 to 94 percent of the price, cut to whole cents and never 0: for
            // 10000 and 50 percent it is 5000.
            const qint64 neben = std::max<qint64>(1, cent * e.zahl(5, 95) / 100);
            QString text = e.eins(titel);
            bool markiert = false;
            if (familie == u"gebuehr") {
                const QString wort = e.eins(gebuehren);
                const QString doppelpunkt = e.zahl(0, 2) ? s(": ") : s(" ");
                // The charge runs from 0,00 to 19,99 while prices start at 1,00, so it can be free
                // or dearer than the article. Taking the largest or the smallest amount would
                // therefore not pass.
                const qint64 gebuehr = e.zahl(0, 2000);
                const QString teil = wort + doppelpunkt + e.betrag(gebuehr);
                text += e.betrag(cent) + e.eins(zwischen) + (e.zahl(0, 3) == 0 ? u'(' + teil + u')' : teil);
            } else if (familie == u"netto") {
                // Net amount at 19 percent, cut to whole cents: 11900 gives 10000. The default
                // form below prints the net amount first, so the first amount in the text is not a
                // sure answer either.
                const qint64 netto = cent * 100 / 119;
                switch (e.zahl(0, 4)) {
                case 0: text += e.betrag(cent) + s(" (") + e.betrag(netto) + s(" netto)"); break;
                case 1: text += e.betrag(cent) + s(" brutto / ") + e.betrag(netto) + s(" netto"); break;
                case 2: text += e.betrag(cent) + s(" inkl. MwSt. ") + e.betrag(netto) + s(" exkl. MwSt."); break;
                default: text += e.betrag(netto) + s(" netto ") + e.betrag(cent) + s(" brutto"); break;
                }
            } else if (familie == u"staffel") {
                const int menge = e.zahl(2, 50);
                switch (e.zahl(0, 3)) {
                case 0: text += e.betrag(cent) + s(" ab ") + QString::number(menge) + s(" Stück ") + e.betrag(neben); break;
                case 1:
                    text += s("1 Stk. ") + e.betrag(cent) + s(" · ab ") + QString::number(menge) + s(" Stk. ") +
                            e.betrag(neben);
                    break;
                default:
                    text += e.betrag(cent) + s(" ab ") + QString::number(menge) + s(" Stück je ") + e.betrag(neben);
                    break;
                }
            } else if (familie == u"buendel") {
                const int menge = e.zahl(2, 6);
                // The bundle costs 80 percent of the single prices: at 1000 cents and three pieces
                // it is 2400, printed as 10,00 € 3 für 24,00 €. The total is above the single
                // price, and the bare quantity stands right behind the first amount.
                text += e.betrag(cent) + u' ' + QString::number(menge) + s(" für ") + e.betrag(cent * menge * 8 / 10);
            } else if (familie == u"schwelle") {
                // The threshold is a whole amount from 20 to 149 euros and is drawn without regard
                // to the price, so it may lie on either side of it.
                text += e.betrag(cent) + e.eins({s(" Versandkostenfrei ab "), s(" versandfrei ab "), s(" Kostenloser Versand ab ")}) +
                        e.betrag(e.zahl(20, 150) * 100);
            } else if (familie == u"grundpreis") {
                const QString einheit = e.eins({s("qm"), s("Liter"), s("Meter"), s("1 kg"), s("100 g")});
                // The line break is part of the case: unit, equals sign and base price form a line
                // of their own below the price.
                text += e.betrag(cent) + u'\n' + einheit + s(" = ") + e.betrag(neben);
            } else if (familie == u"mwst") {
                // The tax contained in a gross amount is 19/119 of it, not 19 percent: 11900 holds
                // 1900.
                text += e.betrag(cent) + s(" inkl. 19 % MwSt. (") + e.betrag(cent * 19 / 119) + u')';
            } else if (familie == u"jahr") {
                // Replaces the amount drawn above, so the expected value must be worked out only
                // after the branches. The text is assigned and not appended, which drops the
                // title: only the year and the price, 10 to 99 euros, are left as numbers, with
                // just a space between them.
                cent = e.zahl(10, 100) * 100;
                text = e.eins({s("Laufschuh Jahrgang "), s("Kollektion "), s("Frühjahr "), s("Saison ")}) +
                       QString::number(e.zahl(2015, 2030)) + u' ' + QString::number(cent / 100) +
                       e.eins({s(" €"), s(" Euro"), s(" EUR")});
            } else if (familie == u"fussnote") {
                // What a page script hands over: the mark set apart after the amount.
                markiert = true;
                cent = cent / 100 * 100;
                // The amount is built by hand here because the mark has to stand between the
                // digits and the currency sign, and betrag() would already have added the
                // currency.
                QString ganz = QString::number(cent / 100);
                for (qsizetype i = ganz.size() - 3; i > 0; i -= 3) ganz.insert(i, u'.');
                // The boundary character keeps the footnote digit apart from the price. Were it
                // lost, 49 with mark 1 would look like 491 €.
                const QString marke = QString(preise::CENT_GRENZE) + QString::number(e.zahl(1, 10));
                text += e.zahl(0, 2) ? ganz + s(",–") + marke + s(" €") : ganz + marke + s(" €");
            } else {
                // The only call that allows the dash forms ",– €" and ",- €"; they appear when the
                // drawn amount has no cents.
                text += e.betrag(cent, false);
            }
            const double soll = cent / 100.0;
            // Marked text goes through lesetext() first, and both the field check and the clear
            // reading get its result. Handing them the raw text would test an input with the
            // boundary character still in it.
            const QString gelesen = markiert ? preise::lesetext(text) : text;
            const preise::Einzelpreis einzel = preise::einziger_preis(gelesen);
            // Order matters: index 0 is import, 1 the field, 2 the clear reading, and the tallies
            // and messages use the same numbers. For a marked text the import slot is filled with
            // the expected value, so the import's richtig count includes the 300 footnote texts
            // without a read.
            const std::optional<double> ist[3] = {
                markiert ? std::optional<double>(soll) : import_zelle(text),  // no cell carries page marks
                preise::find_verified_price(gelesen, u"span.price").betrag,
                einzel.eindeutig ? einzel.fund.betrag : std::nullopt};
            for (int r = 0; r < 3; ++r) {
                if (!ist[r]) {
                    // qFuzzyCompare works with a relative tolerance and is of no use when one side
                    // is 0. Adding 1 to both sides keeps the comparison meaningful for a reading
                    // of 0 as well.
                    ++zahl[r].keins;
                } else if (qFuzzyCompare(*ist[r] + 1, soll + 1)) {
                    ++zahl[r].richtig;
                } else {
                    ++zahl[r].anders;
                    // The limit keeps the message short; one entry is enough to fail the test,
                    // while the tallies still count everything. The arg() call with several
                    // strings fills the places in one pass, so a percent sign inside the shop text
                    // cannot be taken for a placeholder.
                    if (falsch.size() < 25)
                        falsch << s("%1 [%2 %3] -> %4 (soll %5)")
                                      .arg(text, familie, QString::number(r), QString::number(*ist[r]), QString::number(soll));
                }
            }
            // Index 1 is the price field, the one reader here that has to find a price in every
            // text. If the field should be allowed to skip a case, this is the check that decides
            // it.
            if (!ist[1] && falsch.size() < 25)
                falsch << s("%1 [%2 feld] -> keins (soll %3)").arg(text, familie, QString::number(soll));
        }
        qInfo("3000 texts in %d families; import %d right, %d other, %d skipped; field %d/%d/%d; clear reading %d/%d/%d",
              int(familien.size()), zahl[0].richtig, zahl[0].anders, zahl[0].keins, zahl[1].richtig, zahl[1].anders,
              zahl[1].keins, zahl[2].richtig, zahl[2].anders, zahl[2].keins);
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }

    // Side amounts as shops print them today, beside the price and alone: rates and financing,
    // coupon, member and app prices, a deposit or shipping in its own phrase before the price,
    // prices per piece and tiers of pieces, VAT amounts, a service added, thresholds, flat rates,
    // British and US forms; and texts that name no price at all. Each reader gives the price, or
    // nothing where a person reads none; never another number.
    void nebenbetraege() {
        // This test is stricter than familien(): every reader must give the expected price, and
        // nothing at all where soll is empty. Fifteen families share 3000 texts, 200 each.
        Erzeuger e(20270103u);
        const QStringList familien = {s("rate"),      s("rate_allein"),  s("code"),     s("mitglied"),
                                      s("gebuehr_vor"), s("gebuehr_allein"), s("stueck"), s("stueck_staffel"),
                                      s("mwst_betrag"), s("leistung"),     s("schwelle_vor"), s("pauschale"),
                                      s("englisch"),  s("alt_allein"),   s("kein_preis")};
        const QStringList gebuehren = {s("Pfand"), s("Versand"), s("Versandkosten"), s("Porto")};
        QMap<QString, std::array<Zaehlung, 3>> zahl;  // import, field, clear reading
        QStringList falsch;
        for (int n = 0; n < 3000; ++n) {
            const QString familie = familien[n % familien.size()];
            qint64 cent = e.zahl(200, 300000);
            if (e.zahl(0, 3) == 0) cent = cent / 100 * 100;
            const qint64 neben = std::max<qint64>(1, cent * e.zahl(5, 60) / 100);
            const QString euro = e.betrag(cent);
            QString text;
            // Starts as the price and is cleared by the families whose text names none. An empty
            // soll turns any reading into an error, so a new family without a price must reset it.
            std::optional<double> soll = cent / 100.0;
            if (familie == u"rate") {
                const int monate = e.eins({s("6"), s("12"), s("24"), s("36")}).toInt();
                switch (e.zahl(0, 4)) {
                // The rate stands before the price and has the same currency forms; only the words
                // around it tell them apart. The other forms put the price first.
                case 0: text = s("Finanzierung ab ") + e.betrag(neben) + s("/Monat ") + euro; break;
                case 1: text = euro + s("\noder ab ") + e.betrag(neben) + s(" mtl."); break;
                case 2: text = euro + s("\n0 % Finanzierung ") + QString::number(monate) + s(" × ") + e.betrag(neben); break;
                default: text = euro + s(" in ") + QString::number(monate) + s(" Raten à ") + e.betrag(neben); break;
                }
            } else if (familie == u"rate_allein") {
                soll.reset();
                switch (e.zahl(0, 3)) {
                case 0: text = s("ab ") + e.betrag(neben) + s("/Monat"); break;
                case 1: text = s("0 % Finanzierung 12 × ") + e.betrag(neben); break;
                default: text = s("or 4 interest-free payments of $%1.%2").arg(neben / 100).arg(neben % 100, 2, 10, QLatin1Char('0')); break;
                }
            } else if (familie == u"code") {
                // The codes end in digits that come shortly before an amount, as in SPAR10: 45,00
                // €, so a reader must not take digits from the code. The coupon price is cent -
                // neben, at least about 41 percent of the price and below it, so the lowest amount
                // is the wrong one.
                const QString code = e.eins({s("SPAR10"), s("WINTER25"), s("NEU5"), s("APP15")});
                text = e.zahl(0, 2) ? euro + s("\nmit Code ") + code + s(": ") + e.betrag(cent - neben)
                                    : s("mit Code ") + code + s(": ") + e.betrag(cent - neben) + u' ' + euro;
            } else if (familie == u"mitglied") {
                const QString wort = e.eins({s("Mitgliederpreis "), s("App-Preis "), s("Clubpreis ")});
                text = e.zahl(0, 2) ? wort + e.betrag(cent - neben) + u' ' + euro : euro + u' ' + wort + e.betrag(cent - neben);
            } else if (familie == u"gebuehr_vor") {
                // From 0,08 to 5,99 and placed before the price. As prices start at 2,00, the
                // charge can be the larger of the two amounts.
                const qint64 gebuehr = e.zahl(8, 600);
                const QString wort = e.eins(gebuehren);
                switch (e.zahl(0, 4)) {
                case 0: text = s("inkl. ") + e.betrag(gebuehr) + u' ' + wort + u'\n' + euro; break;
                case 1: text = e.betrag(gebuehr) + u' ' + wort + u'\n' + euro; break;
                case 2: text = e.betrag(gebuehr) + s(" (") + wort + s(") ") + euro; break;
                default: text = wort + u' ' + e.betrag(gebuehr) + u' ' + euro; break;
                }
            } else if (familie == u"gebuehr_allein") {
                soll.reset();
                const QString wort = e.eins(gebuehren);
                text = e.zahl(0, 2) ? wort + u' ' + e.betrag(neben) : s("zzgl. ") + e.betrag(neben) + u' ' + wort;
            } else if (familie == u"stueck") {
                text = euro + e.eins({s("/Stk."), s(" / Stück"), s(" je Stück"), s("/St.")});
            } else if (familie == u"stueck_staffel") {
                const QString menge = QString::number(e.zahl(2, 500));
                text = e.zahl(0, 2) ? euro + s(" / Stück\nab ") + menge + s(" Stück: ") + e.betrag(cent - neben) + s(" / Stück")
                                    : euro + s(" / Stück ab ") + menge + s(" Stück ") + e.betrag(cent - neben);
            } else if (familie == u"mwst_betrag") {
                text = euro + e.eins({s(" inkl. "), s(" davon MwSt. ")}) + e.betrag(cent * 19 / 119);
                // Only the "inkl." form names the tax after its amount; the "davon MwSt." form has
                // already named it before. The search is unambiguous because betrag() never writes
                // that word.
                if (text.contains(s(" inkl. "))) text += s(" MwSt.");
            } else if (familie == u"leistung") {
                // The whole list is built before one entry is picked, so the amount in the third
                // entry uses up a draw in every text of this family.
                text = euro + e.eins({s(" + Montage"), s(" + Aufbauservice"), s(" + Montage ") + e.betrag(neben)});
            } else if (familie == u"schwelle_vor") {
                text = e.eins({s("versandkostenfrei ab "), s("Versandkostenfrei ab ")}) + QString::number(e.zahl(20, 150)) +
                       s(" € ") + euro;
            } else if (familie == u"pauschale") {
                // A flat rate for shipping is below the price; a minimum order value may be above.
                const QString wort = e.eins({s(" Versandkostenpauschale "), s(" Versandpauschale "), s(" Mindestbestellwert ")});
                // Half of neben keeps the shipping rate under 30 percent of the price. The minimum
                // order value is drawn on its own, from 1,00 to 49,99.
                text = euro + wort + e.betrag(wort.contains(s("pauschale")) ? std::max<qint64>(1, neben / 2) : e.zahl(100, 5000));
            } else if (familie == u"englisch") {
                // British and US form: a decimal point, two-digit cents and no thousands
                // separator, so 123456 becomes 1234.56.
                const QString p = s("%1.%2").arg(cent / 100).arg(cent % 100, 2, 10, QLatin1Char('0'));
                const QString q = s("%1.%2").arg(neben / 100).arg(neben % 100, 2, 10, QLatin1Char('0'));
                switch (e.zahl(0, 3)) {
                case 0: text = s("£") + p + s(" inc. VAT\n£") + q + s(" ex. VAT"); break;
                // The typical price is the whole euros plus 20 and so lies above the price: 12345
                // gives £143.00 over £123.45. It comes first, yet the second amount is expected.
                case 1: text = s("Typical price: £") + QString::number(cent / 100 + 20) + s(".00\n£") + p; break;
                default: text = s("$") + p + s("\nFREE delivery on orders over $35.00"); break;
                }
            } else if (familie == u"alt_allein") {
                soll.reset();
                text = e.eins({s("UVP "), s("statt "), s("Mitgliederpreis "), s("Versand ")}) + euro;
                // In one text out of three the drawn label is replaced by a net amount standing
                // alone. That names no price to pay either, so soll stays empty.
                if (e.zahl(0, 3) == 0) text = euro + s(" netto");
            } else {
                soll.reset();
                // The first number is 1 to 3 and the second 4 to 8, so the ranges run upward.
                // These numbers are weeks, pieces or a model name, and none has a currency.
                text = e.eins({s("Lieferzeit %1-%2 Wochen"), s("Preis auf Anfrage – Lieferzeit %1-%2 Wochen"),
                               s("%1-%2 Stück"), s("Ausverkauft\nSmartphone %1 GB"), s("Kinderwagen %1in1")})
                           .arg(e.zahl(1, 4)).arg(e.zahl(4, 9));
                // Replaces the small drawn number with a usual storage size, so that the number
                // looks more like an amount.
                if (text.contains(s(" GB"))) text = s("Ausverkauft\nSmartphone %1 GB").arg(e.eins({s("64"), s("128"), s("256")}));
            }
            const preise::Einzelpreis einzel = preise::einziger_preis(text);
            const std::optional<double> ist[3] = {import_zelle(text), preise::find_verified_price(text, u"span.price").betrag,
                                                  einzel.eindeutig ? einzel.fund.betrag : std::nullopt};
            for (int r = 0; r < 3; ++r) {
                Zaehlung& z = zahl[familie][std::size_t(r)];
                // With a reading, a price must be expected and equal to it; without one, no price
                // may be expected. For a lone rate of 9,99 € the right answer is therefore none,
                // and a reading of 9.99 counts as anders.
                const bool richtig = ist[r] ? soll && qFuzzyCompare(*ist[r] + 1, *soll + 1) : !soll;
                if (richtig) ++z.richtig;
                else if (ist[r]) ++z.anders;
                else ++z.keins;
                if (!richtig && falsch.size() < 30)
                    falsch << s("%1 [%2 %3] -> %4 (soll %5)")
                                  .arg(QString(text).replace(u'\n', u'|'), familie, QString::number(r),
                                       ist[r] ? QString::number(*ist[r]) : s("-"), soll ? QString::number(*soll) : s("-"));
            }
        }
        Zaehlung summe[3];
        // The map is sorted by key, so families are printed alphabetically and not in the order of
        // the list above.
        for (auto it = zahl.cbegin(); it != zahl.cend(); ++it) {
            const auto& z = it.value();
            qInfo("%s: import %d/%d/%d, field %d/%d/%d, clear reading %d/%d/%d (right/other/none)", qPrintable(it.key()),
                  z[0].richtig, z[0].anders, z[0].keins, z[1].richtig, z[1].anders, z[1].keins, z[2].richtig, z[2].anders,
                  z[2].keins);
            for (int r = 0; r < 3; ++r) {
                summe[r].richtig += z[std::size_t(r)].richtig;
                summe[r].anders += z[std::size_t(r)].anders;
                summe[r].keins += z[std::size_t(r)].keins;
            }
        }
        qInfo("3000 texts in %d families: import %d/%d/%d, field %d/%d/%d, clear reading %d/%d/%d", int(familien.size()),
              summe[0].richtig, summe[0].anders, summe[0].keins, summe[1].richtig, summe[1].anders, summe[1].keins,
              summe[2].richtig, summe[2].anders, summe[2].keins);
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }

    // The side roles shops print around the price, in the spellings and with the separators they
    // use: a charge after any separator or between two amounts (also where the charge is the larger),
    // savings, discounts and deductions, recommended and regular prices before and after their
    // amount, financing in other spellings, coupon, club, card and app prices, a pack's piece price,
    // a range, a net amount in English beside the gross one; each beside the price and, where it
    // can stand alone, alone. Every reader gives the price, or nothing where a person reads none;
    // never another number. The import also meets calculations, which name no price.
    void seitenrollen() {
        // Twelve families share 3600 texts, 300 each. Five readers are compared by the same strict
        // rule as in nebenbetraege(); the family rechnung is judged for the import alone.
        Erzeuger e(20270104u);
        const QStringList familien = {s("gebuehr_trenner"), s("gebuehr_zwischen"), s("sparen"),   s("sparen_allein"),
                                      s("altpreis"),        s("altpreis_allein"),  s("finanz"),   s("code_club"),
                                      s("packung"),         s("spanne"),           s("netto_en"), s("rechnung")};
        const QStringList gebuehren = {s("Versand"), s("Versandkosten"), s("Pfand"), s("Porto"), s("Montage"),
                                       s("Fracht"), s("Speditionsversand"), s("Lieferkosten")};
        const QStringList trenner = {s(" · "), s(" • "), s(" – "), s(" — "), s(" - "), s(" | "), s("; "), s(", "), s("\n")};
        const QStringList titel = {s(""), s("Kasten Wasser 12 x 1 l\n"), s("Akku-Bohrer 18 V\n"), s("Regal Lund "),
                                   s("Winterjacke Gr. 42\n")};
        QMap<QString, std::array<Zaehlung, 5>> zahl;  // import, field, clear reading, hit, tile
        QStringList falsch;
        for (int n = 0; n < 3600; ++n) {
            const QString familie = familien[n % familien.size()];
            qint64 cent = e.zahl(19, 300000);
            // Prices start at 19 cents here, and cutting 45 to whole euros would give 0. The lower
            // limit of 100 turns such an amount into 1 euro.
            if (e.zahl(0, 3) == 0) cent = std::max<qint64>(100, cent / 100 * 100);
            // Between 5 and 249 percent of the price. Size tells a reader nothing here, so it has
            // to go by the words.
            const qint64 neben = std::max<qint64>(1, cent * e.zahl(5, 250) / 100);  // also above the price
            const QString preis = e.betrag(cent);
            QString text = e.eins(titel);
            std::optional<double> soll = cent / 100.0;
            bool nur_import = false;
            if (familie == u"gebuehr_trenner") {
                const QString wort = e.eins(gebuehren);
                text += preis + e.eins(trenner) + wort + (e.zahl(0, 2) ? s(": ") : s(" ")) + e.betrag(neben);
            } else if (familie == u"gebuehr_zwischen") {
                // The charge's word stands between two amounts and could belong to either. In
                // "10,00 € Versand 4,90 €" it belongs to the second; in "zzgl. 4,90 € Versand
                // 10,00 €" the leading word ties it to the first.
                const QString wort = e.eins(gebuehren);
                text += e.zahl(0, 3) ? preis + u' ' + wort + u' ' + e.betrag(neben)
                                     : e.eins({s("zzgl. "), s("inkl. "), s("+ ")}) + e.betrag(neben) + u' ' + wort + u' ' + preis;
            } else if (familie == u"sparen" || familie == u"sparen_allein") {
                const QString spar = e.betrag(std::max<qint64>(1, cent * e.zahl(5, 90) / 100));
                // All forms share one amount, so a text shows the same saving whichever is picked.
                // They include a typographic minus, a hyphen, a bare signed amount and a
                // percentage before the amount in brackets.
                const QStringList formen = {s("Sie sparen ") + spar, s("Sparen Sie ") + spar, s("Ersparnis: ") + spar,
                                            s("Rabatt: −") + spar, s("Rabatt -") + spar, spar + s(" gespart"),
                                            spar + s(" Rabatt"), s("−") + spar, s("Sie sparen 20 % (") + spar + u')'};
                const QString teil = e.eins(formen);
                if (familie == u"sparen_allein") {
                    // The title stays in front of the saving, so its numbers must not be taken for
                    // a price either.
                    soll.reset();
                    text += teil;
                } else {
                    text += e.zahl(0, 2) ? teil + u'\n' + preis : preis + e.eins({s("\n"), s(" | ")}) + teil;
                }
            } else if (familie == u"altpreis" || familie == u"altpreis_allein") {
                // Price plus side amount, so the old price is above the current one: 10000 and
                // 5000 give 15000.
                const QString alt = e.betrag(cent + neben);
                const QStringList vor = {s("UVP "), s("UVP¹ "), s("UVP: "), s("Unverbindliche Preisempfehlung: "),
                                         s("Regulärer Preis: "), s("Originalpreis "), s("Statt "), s("RRP "),
                                         s("Niedrigster Preis der letzten 30 Tage: ")};
                const QStringList nach = {s(" UVP"), s(" UVP¹"), s("* UVP"), s(" (UVP)")};
                const bool davor = e.zahl(0, 2);
                const QString teil = davor ? e.eins(vor) + alt : alt + e.eins(nach);
                if (familie == u"altpreis_allein") {
                    soll.reset();
                    text += teil;
                } else if (davor) {
                    text += e.zahl(0, 2) ? teil + e.eins({s(" "), s("\n")}) + preis : preis + u'\n' + teil;
                } else {
                    // A label after the old price could also belong to the amount that follows it
                    // on the same line. Only the closed bracket of (UVP) settles that, so only
                    // this form may be followed by a space; the others get a line break.
                    text += teil.endsWith(u')') && e.zahl(0, 2) ? teil + u' ' + preis : teil + u'\n' + preis;
                }
            } else if (familie == u"finanz") {
                // The rate is a twelfth of the price whatever number of months is printed: 120000
                // gives 10000. A reader cannot rely on rate times months matching the price.
                const QString rate = e.betrag(std::max<qint64>(1, cent / 12));
                const QString monate = e.eins({s("6"), s("12"), s("24"), s("36")});
                const QStringList formen = {s("Raten zu je ") + rate, monate + s(" Monatsraten à ") + rate,
                                            s("mtl. ") + rate + s("* bei ") + monate + s(" Monaten"),
                                            s("Monatsrate ") + rate, s("monatlich ") + rate + s(" bei ") + monate + s(" Monaten Laufzeit"),
                                            s("Finanzierung: ") + monate + s(" Monate à ") + rate};
                const QString teil = e.eins(formen);
                text += e.zahl(0, 2) ? preis + u'\n' + teil : teil + u'\n' + preis;
                // One in four of the texts that do not begin with the price is cut down to the
                // rate. The assignment drops title and price together, so soll has to be cleared
                // with it.
                if (!text.startsWith(preis) && !e.zahl(0, 4)) {  // a rate alone
                    text = teil;
                    soll.reset();
                }
            } else if (familie == u"code_club") {
                // A third of neben comes off, at most 83 percent of the price: 10000 with neben
                // 24900 gives 1700. For tiny amounts the third is 0 and both prices are equal.
                const QString ander = e.betrag(std::max<qint64>(1, cent - neben / 3));
                const QString code = e.eins({s("SPAR10"), s("JAN25"), s("DEAL7")});
                const QStringList vor = {s("Gutscheincode ") + code + s(": "), s("Mit Gutscheincode ") + code + s(" nur "),
                                         s("Code ") + code + s(": "), s("Für Clubmitglieder: "), s("Mit App nur "),
                                         s("Club-Preis "), s("Kartenpreis "), s("mit Payback "), s("Mitglieder zahlen "),
                                         s("Mitgliederpreis "), s("App-Preis ")};
                const QString teil = e.zahl(0, 4) ? e.eins(vor) + ander : ander + e.eins({s(" mit Gutschein"), s(" mit Code ") + code});
                text += e.zahl(0, 2) ? teil + u'\n' + preis : preis + u'\n' + teil;
                // Only a text whose label comes before the amount is tested alone. An amount
                // followed by its coupon words appears here only beside the price.
                if (!e.zahl(0, 5) && !teil.startsWith(ander)) {  // a coupon's or member's price alone
                    text = teil;
                    soll.reset();
                }
            } else if (familie == u"packung") {
                const int stueck = e.zahl(2, 50);
                // Whole cents per piece, rounded down but at least 1: 1999 over 6 pieces gives
                // 333. Pieces times this amount may therefore miss the pack price by a few cents.
                const qint64 je = std::max<qint64>(1, cent / stueck);
                const QString teil = QString::number(stueck) + e.eins({s(" Stück à "), s(" Stk. à "), s(" Stück je ")}) + e.betrag(je);
                switch (e.zahl(0, 3)) {
                case 0: text += preis + u'\n' + teil; break;
                case 1: text += teil + u'\n' + preis; break;
                default: text += preis + s(" (") + teil + u')'; break;
                }
            } else if (familie == u"spanne") {
                const qint64 unten = std::max<qint64>(1000, cent / 100 * 100);
                // Variants of one article: the upper end with a thousands group, at most ten times the lower.
                const qint64 oben = std::max<qint64>(100000, unten * e.zahl(2, 10)) / 100 * 100;
                const QString o = QString::number(oben / 100);
                // Groups with a space: lower end 800 and upper end 1600 become "800–1 600 €". Only
                // the upper end carries the currency, yet 800 is expected, not 1600 and not 600.
                const QString gruppiert = o.left(o.size() - 3) + u' ' + o.right(3);
                soll = unten / 100.0;
                text = e.zahl(0, 2) ? QString::number(unten / 100) + e.eins({s("–"), s("-")}) + gruppiert + s(" €")
                                    : s("von ") + e.betrag(unten) + s(" bis ") + e.betrag(oben);
            } else if (familie == u"netto_en") {
                const qint64 netto = cent * 100 / 119;
                // The net amount comes first and outside the brackets; the gross amount inside
                // them is the expected price.
                text = e.betrag(netto) + e.eins({s(" plus VAT ("), s(" zzgl. MwSt. (")}) + preis + s(" inkl. MwSt.)");
            } else {
                nur_import = true;
                // Whatever such a cell would calculate to, the import must take no number from it.
                // The other readers do run on the text, but their results are not counted.
                soll.reset();
                const int a = e.zahl(1, 99), b = e.zahl(1, 99);
                text = e.eins({s("=%1+%2"), s("%1+%2"), s("=%1*%2"), s("%1 * %2"), s("@%1%2"), s("=%1/%2"), s("=SUMME(%1;%2)")}).arg(a).arg(b);
            }
            const preise::Einzelpreis einzel = preise::einziger_preis(text);
            // A negative own price is refused by the import's range check: it stores none.
            std::optional<double> importiert = import_zelle(text);
            if (importiert && *importiert < 0) importiert.reset();
            // The order matches the counters: import, field, clear reading, hit, tile. The clear
            // reading reports a minus separately, so a reading with that flag is counted as none,
            // which is what a lone "−5,00 €" calls for. The last two entries pass the same text to
            // trefferpreis() as first and as second argument.
            const std::optional<double> ist[5] = {
                importiert, preise::find_verified_price(text, u"span.price").betrag,
                einzel.eindeutig && !einzel.minus ? einzel.fund.betrag : std::nullopt, preise::trefferpreis(text).betrag,
                preise::trefferpreis({}, text).betrag};
            // Calculations stop after index 0, so the other four tallies of rechnung stay at 0 in
            // the output.
            for (int r = 0; r < (nur_import ? 1 : 5); ++r) {
                Zaehlung& z = zahl[familie][std::size_t(r)];
                const bool richtig = ist[r] ? soll && qFuzzyCompare(*ist[r] + 1, *soll + 1) : !soll;
                if (richtig) ++z.richtig;
                else if (ist[r]) ++z.anders;
                else ++z.keins;
                if (!richtig && falsch.size() < 30)
                    falsch << s("%1 [%2 %3] -> %4 (soll %5)")
                                  .arg(QString(text).replace(u'\n', u'|'), familie, QString::number(r),
                                       ist[r] ? QString::number(*ist[r]) : s("-"), soll ? QString::number(*soll) : s("-"));
            }
        }
        for (auto it = zahl.cbegin(); it != zahl.cend(); ++it) {
            const auto& z = it.value();
            qInfo("%s: import %d/%d/%d, field %d/%d/%d, clear reading %d/%d/%d, hit %d/%d/%d, tile %d/%d/%d "
                  "(right/other/none)", qPrintable(it.key()), z[0].richtig, z[0].anders, z[0].keins, z[1].richtig,
                  z[1].anders, z[1].keins, z[2].richtig, z[2].anders, z[2].keins, z[3].richtig, z[3].anders, z[3].keins,
                  z[4].richtig, z[4].anders, z[4].keins);
        }
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }
};

// Starts a QCoreApplication without a GUI, so the test needs no display. The moc file included
// next is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPreisfamilien)
#include "test_preisfamilien.moc"
