/*
 * Draws price-like strings from one seeded random generator and keeps them with a selector in a
 * list built on the first call. The generator is passed by reference through all helpers, so each
 * draw shifts those after it: a new case, an extra draw or a changed order alters the samples that
 * follow, and timings taken before and after no longer compare. An amount is drawn as a number,
 * formatted in a national style, then set into one of thirty text patterns.
 */
#include "preiskorpus.h"

#include "bench.h"

#include <QStringList>

namespace bench {

namespace {

// Must stay at 10,000 or more, the minimum the header promises.
constexpr int ANZAHL = 12000;

// "1.234,50" (German), "1,234.50" (English), "1'234.50" (Swiss) or without thousands.
QString betrag(Zufall& z, int stil, double wert) {
    // Rounds to whole cents before splitting, so that euros and cents cannot disagree: 49.996
    // becomes 5000 cents and gives "50" and "00", not "49" and "100". Adding 0.5 rounds correctly
    // for amounts from zero up, which is what wert() yields.
    const qint64 cent = static_cast<qint64>(wert * 100 + 0.5);
    QString ganz = QString::number(cent / 100);
    const QString rest = QStringLiteral("%1").arg(cent % 100, 2, 10, QChar(u'0'));
    const QChar tausender = stil == 0 ? u'.' : stil == 1 ? u',' : u'\'';
    const QChar dezimal = stil == 0 ? u',' : u'.';
    // Works from the right, so an inserted separator does not move the places still to come:
    // "25000" has five digits, i starts at 2 and gives "25.000". With three digits or fewer the
    // loop does not run, but the chance is drawn all the same.
    if (z.chance(0.7))
        for (qsizetype i = ganz.size() - 3; i > 0; i -= 3)
            ganz.insert(i, tausender);
    return ganz + dezimal + rest;
}

// Weighted 6:3:1 towards small amounts; the last band starts at 1000 and so supplies the amounts
// that can carry a thousands separator.
double wert(Zufall& z) {
    switch (z.gewichtet({6, 3, 1})) {
    case 0: return z.zahl(0.19, 49.99);
    case 1: return z.zahl(50, 999.99);
    default: return z.zahl(1000, 25000);
    }
}

QString blanks(Zufall& z) {
    // Besides the plain blank, the no-break space U+00A0 and the narrow no-break space U+202F,
    // which a comparison with ' ' does not match.
    static const std::vector<QString> arten = {QStringLiteral(" "), QStringLiteral("\u00a0"),
                                               QStringLiteral("\u202f"), QStringLiteral("")};
    return z.waehle(arten);
}

QString euro(Zufall& z) { return z.waehle(std::vector<QString>{QStringLiteral("€"), QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("eur")}); }

QString text(Zufall& z) {
    // Drawn ahead of the switch, so these draws are made even for patterns that use neither amount
    // nor blank.
    const QString de = betrag(z, 0, wert(z));
    const QString de2 = betrag(z, 0, wert(z));
    const QString b = blanks(z);
    // Both bounds are included: 29 lands in default. A further pattern needs the upper bound
    // raised too.
    switch (z.ganz(0, 29)) {
    case 0: return de + b + euro(z);
    case 1: return euro(z) + b + de;
    case 2: return de + euro(z);
    case 3: return QStringLiteral("ab %1 Stück %2 €").arg(z.ganz(2, 100)).arg(de);
    case 4: return QStringLiteral("UVP %1 € statt %2 €").arg(de, de2);
    case 5: return QStringLiteral("%1 €/%2").arg(de, z.waehle(std::vector<QString>{QStringLiteral("kg"), QStringLiteral("l"), QStringLiteral("100 g"), QStringLiteral("1 m")}));
    case 6: return QStringLiteral("$") + betrag(z, 1, wert(z));
    case 7: return QStringLiteral("£") + betrag(z, 1, wert(z)) + QStringLiteral(" inkl. VAT");
    case 8: return QStringLiteral("CHF %1.–").arg(z.ganz(1, 999));
    case 9: return QStringLiteral("CHF ") + betrag(z, 2, wert(z));
    case 10: return QStringLiteral("Preis: ") + de;
    case 11: return QStringLiteral("VK (inkl. MwSt.): ") + de + QStringLiteral(" brutto");
    case 12: return QStringLiteral("Statt %1 € jetzt %2 €").arg(de, de2);
    case 13: return QStringLiteral("Grundpreis: %1 €/kg, Preis %2 €").arg(de, de2);
    // Euros and cents parted by a blank, the cents padded to two digits: 12 and 5 give "12 05 €".
    case 14: return QStringLiteral("%1 %2 €").arg(z.ganz(1, 999)).arg(z.ganz(0, 99), 2, 10, QChar(u'0'));
    case 15: return QStringLiteral("€ %1 %2").arg(z.ganz(1, 999)).arg(z.ganz(0, 99), 2, 10, QChar(u'0'));
    case 16: return QStringLiteral("Art.-Nr. %1").arg(z.ganz(10000, 9999999));
    case 17: return QStringLiteral("%1 g").arg(z.ganz(50, 2000));
    // The closing % has no digit after it, so arg() leaves it in the text.
    case 18: return QStringLiteral("Sie sparen %1 %").arg(z.ganz(5, 70));
    case 19: return QStringLiteral("20 % Rabatt auf ") + de + QStringLiteral(" €");
    case 20: return z.waehle(std::vector<QString>{
        QStringLiteral("auf Anfrage"), QStringLiteral("Lieferzeit 2-3 Werktage"), QStringLiteral("Ausverkauft"),
        QStringLiteral("Friseur-Bedarf Amateur Europa"), QStringLiteral(""), QStringLiteral("   "),
        QStringLiteral("Preis inkl. MwSt., zzgl. Versand"), QStringLiteral("EAN 4006381333931")});
    case 21: {  // a long blank run between amount and currency
        return de + QString(static_cast<qsizetype>(z.ganz(50, 1500)), u' ') + QStringLiteral("€");
    }
    // Between 100 and 700 digits, each followed by a blank about half the time, so at most 1400
    // characters.
    case 22: {  // a long run of digits and blanks, as a broken table cell gives
        QString s;
        const qint64 n = z.ganz(100, 700);
        for (qint64 i = 0; i < n; ++i)
            s += QString::number(z.ganz(0, 9)) + (z.chance(0.5) ? QStringLiteral(" ") : QString());
        return s;
    }
    // Tags and the entity stay as literal text here; nothing decodes them.
    case 23: return QStringLiteral("<span class=\"price\">") + de + QStringLiteral("&nbsp;€</span>");
    case 24: return QStringLiteral("Unser Preis: ") + de;
    case 25: return QStringLiteral("Mengenrabatt: ab %1 Stk. je %2 €, ab %3 Stk. je %4 €")
                    .arg(z.ganz(2, 9)).arg(de).arg(z.ganz(10, 99)).arg(de2);
    case 26: return de;
    case 27: return QStringLiteral("%1 x %2 ml für %3 €").arg(z.ganz(2, 12)).arg(z.ganz(100, 1500)).arg(de);
    case 28: return QStringLiteral("-") + de + QStringLiteral(" €");
    default: return QStringLiteral("Nur heute: ") + de + QStringLiteral(" € (") + QString::number(z.ganz(5, 40)) +
                    QStringLiteral(" % gespart), UVP ") + de2 + QStringLiteral(" €");
    }
}

}  // namespace

const std::vector<Preisprobe>& preiskorpus() {
    // The static's initialiser runs once, even with several threads calling, and the returned
    // reference stays valid until the program's static objects are destroyed.
    static const std::vector<Preisprobe> korpus = [] {
        static const std::vector<QString> selektoren = {
            QStringLiteral(".price"), QStringLiteral("span"), QStringLiteral("div.product-price > span"),
            QStringLiteral("h1.product-title"), QStringLiteral("#preis"), QStringLiteral("span.value"),
            QStringLiteral("div"), QStringLiteral("h1 .price")};
        Zufall z(20240611);
        std::vector<Preisprobe> aus;
        aus.reserve(ANZAHL);
        for (int i = 0; i < ANZAHL; ++i) {
            Preisprobe p;
            if (z.chance(0.08)) {  // a value of the page's structured product data
                // Half of these are bare numbers with a decimal point and no grouping, such as
                // "1234.50"; the rest use the same patterns as page text.
                p.text = z.chance(0.5) ? QString::number(wert(z), 'f', 2) : text(z);
                p.selektor = QStringLiteral("@offers.price");
                p.strukturiert = true;
            } else {
                p.text = text(z);
                // Chosen independently of the text, so a price may sit under a title selector and
                // an article number under ".price".
                p.selektor = z.waehle(selektoren);
            }
            aus.push_back(std::move(p));
        }
        return aus;
    }();
    return korpus;
}

}  // namespace bench
