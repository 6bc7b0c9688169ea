// Promotions and reference prices: the crossed-out price and its minimum discount, the
// promotion text and tier wording, the price kinds, and the check of a comparison price
// against the observed 30-day regular prices with its tolerance.
#include "basis/json.h"
#include "basis/zahlen.h"
#include "preise/aktion.h"
#include "produktintelligenz/aktion.h"

#include <QtTest>

#include <cmath>
#include <limits>

using preise::Aktion;
using preise::aktion_erkennen;
using produktintelligenz::Referenzpruefung;
using produktintelligenz::referenzpreis_pruefen;

// Checks promotion detection, the naming of price kinds and the verdict on a comparison price,
// mostly as tables of input and expected text. Each _data() method fills the rows for the method
// of the same name. The two als_text() overloads flatten a result into one string separated by
// bars, so a single comparison covers all fields and a failure shows them together. basis::Json is
// declared as a metatype because test columns travel through QVariant, which lets one column mix
// numbers, texts and null.
Q_DECLARE_METATYPE(basis::Json)

namespace {
// Prints whole numbers without their fraction, so 10.0 becomes "10" while 3.99 stays as it is; an
// absent value becomes "-", which keeps it apart from 0.
QString zahl(const std::optional<double>& w) {
    if (!w)
        return QStringLiteral("-");
    QString t = basis::float_text(*w);
    if (t.endsWith(QStringLiteral(".0")))
        t.chop(2);
    return t;
}

// aktion|staffel|streichpreis|rabatt|hinweis
QString als_text(const Aktion& a) {
    // The arg() call with several texts replaces all places in one pass, so a percent sign with a
    // digit inside the hint is not taken for another place.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(a.aktion ? u"ja" : u"nein", a.staffel ? u"ja" : u"nein", zahl(a.streichpreis),
             a.rabatt ? QString::number(*a.rabatt) : QStringLiteral("-"), a.hinweis);
}

// These five texts are compared word for word as the last field of a verdict, so a changed wording
// in the checked function must be changed here too.
const QString KEIN_VERGLEICH = QStringLiteral("Kein eindeutiger Vergleichspreis vorhanden");
const QString ZU_WENIGE = QStringLiteral("Zu wenige eigene 30-Tage-Beobachtungen");
const QString PLAUSIBEL = QStringLiteral("Vergleichspreis passt zum lokal beobachteten 30-Tage-Minimum");
const QString ABWEICHUNG = QStringLiteral("Vergleichspreis liegt über einem niedrigeren lokal beobachteten Preis");
const QString UNVOLLSTAENDIG = QStringLiteral("Lokale Historie ist für eine eindeutige Bewertung unvollständig");

// Order of the fields: status, lowest usable observation, explanation.
QString als_text(const Referenzpruefung& r) { return r.status + u'|' + zahl(r.minimum) + u'|' + r.text; }
}  // namespace

class TestAktion : public QObject {
    Q_OBJECT

private slots:
    void erkennen_data() {
        // The column holds a plain double, so NaN stands in for the missing value and erkennen()
        // turns it into nullopt.
        QTest::addColumn<double>("preis");  // NaN: no price
        QTest::addColumn<basis::Json>("streichpreis");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QString>("erwartet");
        const double kein = std::numeric_limits<double>::quiet_NaN();
        using J = basis::Json;

        // The minimum discount is inclusive: (10 - 9.70) / 10 is 3 percent and counts, while 9.71
        // in the next row gives 2.9 percent and does not.
        QTest::newRow("genau-3-prozent") << 9.70 << J("10,00 €") << "" << false << "ja|nein|10|3|";
        QTest::newRow("unter-3-prozent") << 9.71 << J("10,00 €") << "" << false << "nein|nein|-|-|";
        QTest::newRow("rabatt-25") << 2.99 << J(3.99) << "" << false << "ja|nein|3.99|25|";
        // (10 - 8.75) / 10 is 12.5 percent. Halves round to the even number, so 12 is expected
        // where rounding up would give 13.
        QTest::newRow("rabatt-halb-gerade") << 8.75 << J("10.00") << "" << false << "ja|nein|10|12|";
        QTest::newRow("rabatt-10") << 4.50 << J(5) << "" << false << "ja|nein|5|10|";
        QTest::newRow("streich-text-find-price") << 4.50 << J("statt 5,00 €") << "" << false << "ja|nein|5|10|";
        // A text that names the current price after the old one: the old one is the crossed-out price.
        QTest::newRow("statt-jetzt") << 9.99 << J("Statt 12,99 € jetzt 9,99 €") << "" << false << "ja|nein|12.99|23|";
        // The discount refers to the crossed-out price: 20 / 79.90 is about 25.03 percent, shown
        // as 25.
        QTest::newRow("uvp-jetzt") << 59.90 << J("UVP 79,90 € jetzt 59,90 €") << "" << false << "ja|nein|79.9|25|";
        QTest::newRow("streich-gleich") << 5.0 << J(5.0) << "" << false << "nein|nein|-|-|";
        QTest::newRow("streich-darunter") << 5.0 << J(4.0) << "" << false << "nein|nein|-|-|";
        // A price of zero or less yields no promotion, although 4.00 lies above it and would make
        // a discount of 100 percent or more.
        QTest::newRow("preis-null") << 0.0 << J(4.0) << "" << false << "nein|nein|-|-|";
        QTest::newRow("preis-negativ") << -1.0 << J(4.0) << "" << false << "nein|nein|-|-|";
        QTest::newRow("kein-preis") << kein << J(4.0) << "" << false << "nein|nein|-|-|";
        QTest::newRow("streich-leer") << 1.0 << J("") << "" << false << "nein|nein|-|-|";
        QTest::newRow("streich-null") << 1.0 << J(nullptr) << "" << false << "nein|nein|-|-|";
        // Text without a number counts as no crossed-out price and is not an error.
        QTest::newRow("streich-keine-zahl") << 1.0 << J("auf Anfrage") << "" << false << "nein|nein|-|-|";
        // A promotion text is enough on its own; the crossed-out price and discount then stay
        // empty.
        QTest::newRow("nur-heute") << 9.99 << J("") << "Nur heute" << false << "ja|nein|-|-|Nur heute";
        QTest::newRow("text-und-streich") << 9.0 << J(10.0) << " Sale " << false << "ja|nein|10|10|Sale";
        // The text makes this a promotion, but 1 percent is below the minimum, so the crossed-out
        // price is left out of the result as well.
        QTest::newRow("text-kleiner-rabatt") << 9.9 << J(10.0) << "Angebot" << false << "ja|nein|-|-|Angebot";
        // Tier wording beats the crossed-out price: 2.00 against 10.00 would be 80 percent off,
        // yet neither a promotion nor a discount is reported. The low price holds only from a
        // certain quantity.
        QTest::newRow("staffelwort") << 2.0 << J(10.0) << "Mengenrabatt ab 3 Stück" << false
                                     << "nein|ja|-|-|Mengenrabatt ab 3 Stück";
        QTest::newRow("staffelwort-gross") << 2.0 << J("") << "AB 5 STK. günstiger" << false
                                           << "nein|ja|-|-|AB 5 STK. günstiger";
        // The caller's flag has the same effect as the wording, even with no text to go by.
        QTest::newRow("staffel-flag") << 2.0 << J(10.0) << "" << true << "nein|ja|-|-|";
        QTest::newRow("staffel-flag-mit-text") << 2.0 << J(10.0) << "Nur heute" << true << "nein|ja|-|-|Nur heute";
        // Trimming covers the no-break space and the ideographic space, not just ASCII blanks.
        QTest::newRow("geschuetzte-blanks") << 1.0 << J("") << "\u00a0 Aktion\u3000" << false << "ja|nein|-|-|Aktion";
        // The hint is limited to 40 characters.
        QTest::newRow("50-zeichen") << 1.0 << J("") << QString(50, u'x') << false
                                    << QStringLiteral("ja|nein|-|-|") + QString(40, u'x');
    }
    void erkennen() {
        QFETCH(double, preis);
        QFETCH(basis::Json, streichpreis);
        QFETCH(QString, text);
        QFETCH(bool, staffel);
        QFETCH(QString, erwartet);
        const std::optional<double> p = std::isnan(preis) ? std::nullopt : std::optional<double>(preis);
        QCOMPARE(als_text(aktion_erkennen(p, streichpreis, text, {.staffel = staffel})), erwartet);
    }

    // The hint is cut by code points, never inside a surrogate pair; the other forms of
    // the crossed-out price; a raised minimum discount.
    void formen() {
        QString flammen;
        for (int i = 0; i < 45; ++i)
            flammen += QString::fromUcs4(U"\U0001F525", 1);
        const Aktion a = aktion_erkennen(1.0, basis::Json(""), flammen);
        // Each flame takes two UTF-16 units, so the 40 code points that remain of the 45 are 80
        // units long.
        QCOMPARE(a.hinweis, flammen.left(80));

        QCOMPARE(als_text(aktion_erkennen(9.0, QStringView(u"10,00 €"))), QStringLiteral("ja|nein|10|10|"));
        // A null view means no crossed-out price, like null in the table.
        QCOMPARE(als_text(aktion_erkennen(9.0, QStringView())), QStringLiteral("nein|nein|-|-|"));
        QCOMPARE(als_text(aktion_erkennen(9.0, 10.0)), QStringLiteral("ja|nein|10|10|"));
        // Without a current price no discount can be worked out, so the 10.00 is dropped and only
        // the text makes the promotion.
        QCOMPARE(als_text(aktion_erkennen(std::nullopt, 10.0, u"x")), QStringLiteral("ja|nein|-|-|x"));
        // With the minimum raised to 20 percent, the 10 percent that passed above no longer do;
        // 8.00 in the next check gives exactly 20 and passes, so this bound is inclusive too.
        QCOMPARE(als_text(aktion_erkennen(9.0, 10.0, {}, {.mindest_rabatt = 0.2})), QStringLiteral("nein|nein|-|-|"));
        QCOMPARE(als_text(aktion_erkennen(8.0, 10.0, {}, {.mindest_rabatt = 0.2})), QStringLiteral("ja|nein|10|20|"));
        QCOMPARE(als_text(aktion_erkennen(9.0, basis::Json(true))), QStringLiteral("nein|nein|-|-|"));
        // A crossed-out price without end does not make a discount.
        QCOMPARE(als_text(aktion_erkennen(9.0, std::numeric_limits<double>::infinity())),
                 QStringLiteral("nein|nein|-|-|"));
    }

    void art_data() {
        QTest::addColumn<bool>("aktion");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("erwartet");
        // A tier price wins over both the promotion flag and the coupon word in the hint.
        QTest::newRow("staffel-vor-aktion") << true << true << "Gutschein" << "staffel";
        QTest::newRow("staffel-ohne-aktion") << false << true << "" << "staffel";
        // The hint is only used to sort promotions; without the flag a coupon word changes
        // nothing.
        QTest::newRow("regulaer-trotz-coupon") << false << false << "Coupon" << "regulaer";
        QTest::newRow("gutscheincode") << true << false << "Gutscheincode" << "coupon";
        QTest::newRow("app-preis") << true << false << "App-Preis" << "coupon";
        QTest::newRow("app preis") << true << false << "nur mit App Preis" << "coupon";
        QTest::newRow("apppreis") << true << false << "Apppreis" << "coupon";
        QTest::newRow("barcode") << true << false << "Barcode scannen" << "coupon";
        // Both groups of words match here, and the coupon words take precedence over the customer
        // ones.
        QTest::newRow("coupon-vor-kunde") << true << false << "Club-Coupon" << "coupon";
        QTest::newRow("mitgliederpreis") << true << false << "MITGLIEDERPREIS" << "kundenpreis";
        QTest::newRow("clubpreis") << true << false << "Clubpreis" << "kundenpreis";
        QTest::newRow("payback") << true << false << "Mit Payback-Punkten" << "kundenpreis";
        QTest::newRow("kundenkarte") << true << false << "Mit KUNDENKARTE" << "kundenpreis";
        QTest::newRow("treue") << true << false << "Treuepreis" << "kundenpreis";
        QTest::newRow("leer") << true << false << "" << "aktion";
        QTest::newRow("anderes") << true << false << "Nur heute" << "aktion";
        // "App" needs the price word beside it, as in the three app rows above, to count as a
        // coupon.
        QTest::newRow("app-allein") << true << false << "App" << "aktion";
    }
    void art() {
        QFETCH(bool, aktion);
        QFETCH(bool, staffel);
        QFETCH(QString, hinweis);
        QFETCH(QString, erwartet);
        QCOMPARE(produktintelligenz::aktionsart(aktion, staffel, hinweis), erwartet);
    }

    void referenz_data() {
        QTest::addColumn<basis::Json>("streichpreis");
        QTest::addColumn<basis::Json>("beobachtet");
        QTest::addColumn<QString>("erwartet");
        using J = basis::Json;
        // The minimum of 10.00 allows half a percent, 0.05, either way, so comparison prices from
        // about 9.95 to 10.05 are plausible in the rows that use this list.
        const J zwei = J::array({10.0, 10.5});

        QTest::newRow("kein-vergleich") << J(nullptr) << zwei << "nicht_pruefbar|-|" + KEIN_VERGLEICH;
        // A decimal comma is not read here, unlike in aktion_erkennen(), which takes "10,00 €".
        QTest::newRow("vergleich-komma") << J("10,04") << zwei << "nicht_pruefbar|-|" + KEIN_VERGLEICH;
        QTest::newRow("vergleich-wahr") << J(true) << zwei << "nicht_pruefbar|-|" + KEIN_VERGLEICH;
        QTest::newRow("vergleich-nan") << J("nan") << zwei << "nicht_pruefbar|-|" + KEIN_VERGLEICH;
        // Only 10.0 is usable; zero, negative, unreadable and null entries are dropped. One
        // observation is too few for a verdict, but its minimum is still reported.
        QTest::newRow("eine-brauchbar") << J(12.0) << J::parse(R"([0, -1, "x", null, 10.0])")
                                        << "nicht_pruefbar|10|" + ZU_WENIGE;
        QTest::newRow("keine") << J(12.0) << J::array() << "nicht_pruefbar|-|" + ZU_WENIGE;
        // null in place of the list is treated like an empty list.
        QTest::newRow("null-liste") << J(12.0) << J(nullptr) << "nicht_pruefbar|-|" + ZU_WENIGE;
        QTest::newRow("plausibel") << J(10.04) << zwei << "plausibel|10|" + PLAUSIBEL;
        // 0.06 above the minimum exceeds the 0.05 allowed, while 0.04 in the row before stays
        // within it.
        QTest::newRow("abweichung") << J(10.06) << zwei << "abweichung|10|" + ABWEICHUNG;
        // A comparison price 0.10 below the minimum is not reported as a deviation: the local
        // history may have missed that lower price, so the result stays open.
        QTest::newRow("darunter") << J(9.90) << zwei << "nicht_pruefbar|10|" + UNVOLLSTAENDIG;
        // Text is read with surrounding blanks and an exponent: 1.004e1 is 10.04.
        QTest::newRow("text-vergleich") << J(" 1.004e1 ") << zwei << "plausibel|10|" + PLAUSIBEL;
        // The two plain texts are enough observations. Reading "1.000,00" as 1 would pull the
        // minimum down and turn the verdict into a deviation.
        QTest::newRow("text-beobachtungen") << J(10.0) << J::parse(R"(["10.5", " 10 ", "1.000,00"])")
                                            << "plausibel|10|" + PLAUSIBEL;
        // The minimum comes from the whole list, whatever its order; measured against the first
        // entry, 12.00, the price would lie far below.
        QTest::newRow("minimum-nicht-erstes") << J(8.0) << J::array({12.0, 8.0, 9.0}) << "plausibel|8|" + PLAUSIBEL;
        QTest::newRow("ganzzahlen") << J(20) << J::array({10, 11}) << "abweichung|10|" + ABWEICHUNG;
        // One cent at a minimum of 1.00, half a percent at 10.00.
        QTest::newRow("toleranz-cent-innen") << J(1.009) << J::array({1.0, 1.2}) << "plausibel|1|" + PLAUSIBEL;
        QTest::newRow("toleranz-cent-aussen") << J(1.04) << J::array({1.0, 1.2}) << "abweichung|1|" + ABWEICHUNG;
        // 0.02 below the minimum is more than the one cent allowed, so the tolerance has a lower
        // edge as well.
        QTest::newRow("toleranz-cent-unten") << J(0.98) << J::array({1.0, 1.2})
                                             << "nicht_pruefbar|1|" + UNVOLLSTAENDIG;
        QTest::newRow("toleranz-prozent-unten") << J(9.96) << zwei << "plausibel|10|" + PLAUSIBEL;
        // Half a percent of 1000 is 5.00: a difference of 4 passes and the 6 of the next row does
        // not.
        QTest::newRow("toleranz-gross") << J(1004.0) << J::array({1000.0, 1100.0}) << "plausibel|1000|" + PLAUSIBEL;
        QTest::newRow("toleranz-gross-aussen") << J(1006.0) << J::array({1000.0, 1100.0})
                                               << "abweichung|1000|" + ABWEICHUNG;
    }
    void referenz() {
        QFETCH(basis::Json, streichpreis);
        QFETCH(basis::Json, beobachtet);
        QFETCH(QString, erwartet);
        QCOMPARE(als_text(referenzpreis_pruefen(streichpreis, beobachtet)), erwartet);
    }

    // The forms the price run passes: a present or absent comparison price and a list of
    // numbers; values without end are no observations.
    void referenz_zahlen() {
        // Same numbers as the row "abweichung", so the typed form must reach the same verdict as
        // the JSON form.
        QCOMPARE(als_text(referenzpreis_pruefen(10.06, std::vector<double>{10.0, 10.5})),
                 "abweichung|10|" + ABWEICHUNG);
        QCOMPARE(als_text(referenzpreis_pruefen(std::nullopt, std::vector<double>{10.0, 10.5})),
                 "nicht_pruefbar|-|" + KEIN_VERGLEICH);
        const double unendlich = std::numeric_limits<double>::infinity();
        // Infinity and -2.0 drop out, which leaves one observation: too few, though 10 is still
        // named as the minimum.
        QCOMPARE(als_text(referenzpreis_pruefen(10.0, std::vector<double>{unendlich, 10.0, -2.0})),
                 "nicht_pruefbar|10|" + ZU_WENIGE);
        // An infinite comparison price is treated as absent, so no minimum is reported although
        // the observations are good.
        QCOMPARE(als_text(referenzpreis_pruefen(unendlich, std::vector<double>{10.0, 10.5})),
                 "nicht_pruefbar|-|" + KEIN_VERGLEICH);
    }
};

QTEST_GUILESS_MAIN(TestAktion)
#include "test_aktion.moc"
