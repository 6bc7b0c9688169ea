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

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

std::optional<double> import_zelle(const QString& zelle) {
    const importieren::Zuordnung karte = {{QStringLiteral("eigener_preis"), 0}};
    return importieren::betrag(importieren::Zeile{importieren::Zellwert(zelle)}, karte,
                               QStringLiteral("eigener_preis"));
}

class Erzeuger {
public:
    explicit Erzeuger(quint32 saat) : z_(saat) {}
    int zahl(int von, int bis) { return int(z_.bounded(von, bis)); }
    const QString& eins(const QStringList& l) { return l[int(z_.bounded(qsizetype(l.size())))]; }

    // `cent` written as German shops write an amount with its currency.
    QString betrag(qint64 cent, bool mit_cent_form = true) {
        const qint64 euro = cent / 100, rest = cent % 100;
        auto gruppen = [&](const QString& trenner) {
            QString t = QString::number(euro);
            for (qsizetype i = t.size() - 3; i > 0; i -= 3) t.insert(i, trenner);
            return t;
        };
        const QString c = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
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

struct Zaehlung {
    int richtig = 0, anders = 0, keins = 0;
};

}  // namespace

class TestPreisfamilien : public QObject {
    Q_OBJECT

private slots:
    void familien() {
        Erzeuger e(20270102u);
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
            const QString familie = familien[n % familien.size()];
            ++je_familie[familie];
            qint64 cent = e.zahl(100, 300000);
            if (e.zahl(0, 3) == 0) cent = cent / 100 * 100;
            const qint64 neben = std::max<qint64>(1, cent * e.zahl(5, 95) / 100);
            QString text = e.eins(titel);
            bool markiert = false;
            if (familie == u"gebuehr") {
                const QString wort = e.eins(gebuehren);
                const QString doppelpunkt = e.zahl(0, 2) ? s(": ") : s(" ");
                const qint64 gebuehr = e.zahl(0, 2000);
                const QString teil = wort + doppelpunkt + e.betrag(gebuehr);
                text += e.betrag(cent) + e.eins(zwischen) + (e.zahl(0, 3) == 0 ? u'(' + teil + u')' : teil);
            } else if (familie == u"netto") {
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
                text += e.betrag(cent) + u' ' + QString::number(menge) + s(" für ") + e.betrag(cent * menge * 8 / 10);
            } else if (familie == u"schwelle") {
                text += e.betrag(cent) + e.eins({s(" Versandkostenfrei ab "), s(" versandfrei ab "), s(" Kostenloser Versand ab ")}) +
                        e.betrag(e.zahl(20, 150) * 100);
            } else if (familie == u"grundpreis") {
                const QString einheit = e.eins({s("qm"), s("Liter"), s("Meter"), s("1 kg"), s("100 g")});
                text += e.betrag(cent) + u'\n' + einheit + s(" = ") + e.betrag(neben);
            } else if (familie == u"mwst") {
                text += e.betrag(cent) + s(" inkl. 19 % MwSt. (") + e.betrag(cent * 19 / 119) + u')';
            } else if (familie == u"jahr") {
                cent = e.zahl(10, 100) * 100;
                text = e.eins({s("Laufschuh Jahrgang "), s("Kollektion "), s("Frühjahr "), s("Saison ")}) +
                       QString::number(e.zahl(2015, 2030)) + u' ' + QString::number(cent / 100) +
                       e.eins({s(" €"), s(" Euro"), s(" EUR")});
            } else if (familie == u"fussnote") {
                // What a page script hands over: the mark set apart after the amount.
                markiert = true;
                cent = cent / 100 * 100;
                QString ganz = QString::number(cent / 100);
                for (qsizetype i = ganz.size() - 3; i > 0; i -= 3) ganz.insert(i, u'.');
                const QString marke = QString(preise::CENT_GRENZE) + QString::number(e.zahl(1, 10));
                text += e.zahl(0, 2) ? ganz + s(",–") + marke + s(" €") : ganz + marke + s(" €");
            } else {
                text += e.betrag(cent, false);
            }
            const double soll = cent / 100.0;
            const QString gelesen = markiert ? preise::lesetext(text) : text;
            const preise::Einzelpreis einzel = preise::einziger_preis(gelesen);
            const std::optional<double> ist[3] = {
                markiert ? std::optional<double>(soll) : import_zelle(text),  // no cell carries page marks
                preise::find_verified_price(gelesen, u"span.price").betrag,
                einzel.eindeutig ? einzel.fund.betrag : std::nullopt};
            for (int r = 0; r < 3; ++r) {
                if (!ist[r]) {
                    ++zahl[r].keins;
                } else if (qFuzzyCompare(*ist[r] + 1, soll + 1)) {
                    ++zahl[r].richtig;
                } else {
                    ++zahl[r].anders;
                    if (falsch.size() < 25)
                        falsch << s("%1 [%2 %3] -> %4 (soll %5)")
                                      .arg(text, familie, QString::number(r), QString::number(*ist[r]), QString::number(soll));
                }
            }
            if (!ist[1] && falsch.size() < 25)
                falsch << s("%1 [%2 feld] -> keins (soll %3)").arg(text, familie, QString::number(soll));
        }
        qInfo("3000 texts in %d families; import %d right, %d other, %d skipped; field %d/%d/%d; clear reading %d/%d/%d",
              int(familien.size()), zahl[0].richtig, zahl[0].anders, zahl[0].keins, zahl[1].richtig, zahl[1].anders,
              zahl[1].keins, zahl[2].richtig, zahl[2].anders, zahl[2].keins);
        QVERIFY2(falsch.isEmpty(), qPrintable(falsch.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPreisfamilien)
#include "test_preisfamilien.moc"
