// The tier quantity of a marked tier price: the table row in the marked field's selector picks
// the one quantity that belongs to the read price.
#include "basis/json.h"
#include "db/zeile.h"
#include "laufsteuerung/staffelmenge.h"

#include <QtTest>

#include <memory>

using laufsteuerung::_staffelmenge_fuer_markierten_preis;

namespace {

// A field as {name, ist_preis "1"/"0", selektor, selektor_alt}; a null selektor_alt is NULL.
using Feldliste = QList<QStringList>;

// Builds the fields as database rows. All rows share one column list, and the values below must
// stand in exactly that order. A Feldliste entry has ist_preis before selektor while the columns
// have it after, hence f[0], f[2], f[1].
std::vector<db::Zeile> zeilen(const Feldliste& felder) {
    const auto spalten = std::make_shared<const QStringList>(
        QStringList{"id", "artikel_id", "name", "selektor", "ist_preis", "wert", "selektor_alt"});
    std::vector<db::Zeile> aus;
    qint64 id = 1;
    for (const QStringList& f : felder) {
        // isNull, not isEmpty: QString() becomes NULL, while "" stays a text value of length zero.
        // The rows "alternativen kein wert" and "alternativen leer" depend on that difference.
        const db::Wert alt = f[3].isNull() ? db::Wert{} : db::Wert{f[3]};
        aus.emplace_back(spalten, std::vector<db::Wert>{id++, qint64(7), f[0], f[2],
                                                        qint64(f[1] == QStringLiteral("1")), QString(), alt});
    }
    return aus;
}

// The same fields as a JSON array, so that one table row can check both overloads. Here ist_preis
// is a bool instead of the integer 1 or 0, and a null name turns into an empty string through
// toStdString.
basis::Json json(const Feldliste& felder) {
    basis::Json aus = basis::Json::array();
    for (const QStringList& f : felder) {
        basis::Json satz = {{"name", f[0].toStdString()},
                            {"selektor", f[2].toStdString()},
                            {"ist_preis", f[1] == QStringLiteral("1")}};
        // The alternatives stay a string holding JSON text, as in the database column; they are
        // not parsed into a list here. json_mit_alternativen_als_liste covers the real list.
        satz["selektor_alt"] = f[3].isNull() ? basis::Json() : basis::Json(f[3].toStdString());
        aus.push_back(satz);
    }
    return aus;
}

const QString VIER = QStringLiteral("1 Stück | ab 5 Stück | ab 10 Stück | ab 50 Stück");
const QString PREIS = QStringLiteral("3,99 €");

}  // namespace

class TestStaffelmenge : public QObject {
    Q_OBJECT

private slots:
    // Each row runs against both overloads. The values after newRow must follow the column order
    // below, and an expected "" means that no quantity is assigned; it also equals a null QString
    // in QCOMPARE.
    void zuordnung_data() {
        QTest::addColumn<Feldliste>("felder");
        QTest::addColumn<QString>("preistext");
        QTest::addColumn<QString>("mengentext");
        QTest::addColumn<QString>("erwartet");

        const QString bulk3 = QStringLiteral("table.tiers tr.bulk_tier_row:nth-of-type(3) td.price");
        const Feldliste staffel3{{"Preis", "1", "span.price", ""}, {"Staffelpreis", "1", bulk3, "[]"}};

        QTest::newRow("dritte reihe") << staffel3 << PREIS << VIER << "ab 10 Stück";
        // Two price parts leave open which one belongs to row 3, so nothing is assigned although
        // the quantity list would have a third entry.
        QTest::newRow("zwei preisteile") << staffel3 << "3,99 € | 3,49 €" << VIER << "";
        QTest::newRow("kein preis") << staffel3 << "" << VIER << "";
        QTest::newRow("preis ohne wert") << staffel3 << QString() << VIER << "";
        QTest::newRow("eine menge") << staffel3 << PREIS << "ab 10 Stück" << "";
        // Row 1 would name the one quantity, and that pair is a tier: fewer than two quantity
        // parts still assign nothing, also when empty parts made it look like more.
        const Feldliste reihe1{{"Staffelpreis", "1", "tr:nth-of-type(1)", ""}};
        QTest::newRow("eine menge, reihe 1") << reihe1 << PREIS << "ab 10 Stück" << "";
        QTest::newRow("eine menge zwischen leeren teilen") << reihe1 << PREIS << " | ab 10 Stück ;\n" << "";
        // The counterpart to the two rows above: two quantity parts are the smallest number that
        // assigns, and position 1 picks the first.
        QTest::newRow("zwei mengen, reihe 1") << reihe1 << PREIS << "ab 10 Stück | ab 50 Stück" << "ab 10 Stück";
        QTest::newRow("keine menge") << staffel3 << PREIS << QString() << "";
        // Positions count only the parts left after trimming and dropping empty ones: 1, 5 and 10
        // remain, so position 3 is "ab 10 Stück". The trailing semicolon must not make the price
        // count as two parts.
        QTest::newRow("getrimmt, leere teile fallen weg")
            << staffel3 << " 3,99 € ;" << "  1 Stück ;\r\n ab 5 Stück || ab 10 Stück  \n" << "ab 10 Stück";

        // The selector alone would give "ab 10 Stück"; the field is passed over because its name
        // does not mark it as a tier.
        QTest::newRow("kein staffelfeld") << Feldliste{{"Preis", "1", bulk3, ""}} << PREIS << VIER << "";
        // Neither field meets both conditions: the first has the tier name but is no price, the
        // second is a price without the name. Their positions 3 and 2 must both stay unused.
        QTest::newRow("staffelfeld ist kein preis")
            << Feldliste{{"Staffelpreis", "0", bulk3, ""}, {"Preis", "1", "tr:nth-of-type(2)", ""}} << PREIS
            << VIER << "";
        QTest::newRow("name in anderer schreibung")
            << Feldliste{{"PREISSTAFFEL netto", "1", bulk3, ""}} << PREIS << VIER << "ab 10 Stück";
        QTest::newRow("name ohne wert") << Feldliste{{QString(), "1", bulk3, ""}} << PREIS << VIER << "";
        // Both fields qualify with usable positions, 1 and 3, and the earlier one in the list
        // decides.
        QTest::newRow("erstes passendes feld")
            << Feldliste{{"Staffel 1", "1", "tr:nth-of-type(1)", ""}, {"Staffel 2", "1", bulk3, ""}} << PREIS << VIER
            << "1 Stück";

        // The bulk_tier_row pattern is looked for in the main selector and all alternatives before
        // the general tr pattern gets its turn. So position 4 from the second alternative beats
        // position 2 from the main selector.
        QTest::newRow("klasse in alternative schlaegt allgemeine reihe")
            << Feldliste{{"Staffelpreis", "1", "table tr:nth-of-type(2) td",
                          R"~(["div.x", "tr.bulk_tier_row:nth-of-type(4) td"])~"}}
            << PREIS << VIER << "ab 50 Stück";
        QTest::newRow("allgemeine reihe mit klassen")
            << Feldliste{{"Staffelpreis", "1", "tbody > tr.row.even-2:nth-of-type(2) > td", ""}} << PREIS << VIER
            << "ab 5 Stück";
        QTest::newRow("klasse nicht direkt nach tr")
            << Feldliste{{"Staffelpreis", "1", "tr.x.bulk_tier_row:nth-of-type(3)",
                          R"~(["tr:nth-of-type(1)"])~"}}
            << PREIS << VIER << "ab 10 Stück";
        QTest::newRow("grossschreibung") << Feldliste{{"Staffelpreis", "1", "TR.BULK_TIER_ROW:NTH-OF-TYPE(2)", ""}}
                                         << PREIS << VIER << "ab 5 Stück";
        QTest::newRow("kein wortanfang vor tr")
            << Feldliste{{"Staffelpreis", "1", "custom-xtr:nth-of-type(2)", ""}} << PREIS << VIER << "ab 5 Stück";
        // Two rows match within one selector; the leftmost gives 2, not the nested table's 3.
        QTest::newRow("linke reihe entscheidet")
            << Feldliste{{"Staffelpreis", "1", "tr:nth-of-type(2) table tr:nth-of-type(3)", ""}} << PREIS << VIER
            << "ab 5 Stück";

        // Positions start at 1. A 0 is not an error but a miss, and the search goes on with the
        // alternative.
        QTest::newRow("position 0 geht weiter")
            << Feldliste{{"Staffelpreis", "1", "tr:nth-of-type(0)", R"~(["tr:nth-of-type(2)"])~"}} << PREIS << VIER
            << "ab 5 Stück";
        // Position 5 exceeds the four quantities, so the class pattern yields nothing and the
        // general pattern finds 4 in the alternative.
        QTest::newRow("position zu gross geht weiter")
            << Feldliste{{"Staffelpreis", "1", "tr.bulk_tier_row:nth-of-type(5)", R"~(["tr:nth-of-type(4)"])~"}}
            << PREIS << VIER << "ab 50 Stück";
        // The number does not fit in 64 bits. It must count as no position, neither wrapping round
        // to a valid one nor throwing.
        QTest::newRow("riesige position")
            << Feldliste{{"Staffelpreis", "1", "tr:nth-of-type(99999999999999999999)", ""}} << PREIS << VIER << "";
        QTest::newRow("ungueltige positionen ergeben nichts")
            << Feldliste{{"Staffelpreis", "1", "tr:nth-of-type(0)", R"~(["tr:nth-of-type(9)"])~"}} << PREIS << VIER
            << "";

        // The second part holds no number, so together with the price it forms no tier. The next
        // three rows point at it with position 2.
        const QString ohne_zahl = QStringLiteral("1 Stück | Staffel | ab 10 Stück");
        QTest::newRow("kein tier: naechster selektor")
            << Feldliste{{"Staffelpreis", "1", "tr:nth-of-type(2)", R"~(["tr:nth-of-type(3)"])~"}} << PREIS
            << ohne_zahl << "ab 10 Stück";
        // The class pattern hits only position 2, which is refused. The general pattern then meets
        // 2 again in the main selector, is refused again, and takes 1 from the alternative.
        QTest::newRow("kein tier: naechstes muster")
            << Feldliste{{"Staffelpreis", "1", "tr.bulk_tier_row:nth-of-type(2) td", R"~(["tr:nth-of-type(1)"])~"}}
            << PREIS << ohne_zahl << "1 Stück";
        QTest::newRow("kein tier ueberhaupt")
            << Feldliste{{"Staffelpreis", "1", "tr:nth-of-type(2)", ""}} << PREIS << ohne_zahl << "";
        // The quantity at position 2 is fine, but a price text without an amount makes no tier
        // either.
        QTest::newRow("preis ohne betrag")
            << Feldliste{{"Staffelpreis", "1", "tr:nth-of-type(2)", ""}} << "auf Anfrage" << VIER << "";

        const QString zweite = QStringLiteral("tr:nth-of-type(2)");
        QTest::newRow("alternativen kein wert") << Feldliste{{"Staffelpreis", "1", "offers.price", QString()}}
                                                << PREIS << VIER << "";
        QTest::newRow("alternativen leer") << Feldliste{{"Staffelpreis", "1", "offers.price", ""}} << PREIS << VIER
                                           << "";
        // The closing bracket is missing, so the text does not parse; that has to end as no
        // alternatives, not as an exception.
        QTest::newRow("alternativen kaputt")
            << Feldliste{{"Staffelpreis", "1", "offers.price", R"~(["tr:nth-of-type(2)")"}} << PREIS << VIER << "";
        QTest::newRow("alternativen als objekt")
            << Feldliste{{"Staffelpreis", "1", "offers.price", R"~({"a": "tr:nth-of-type(2)"})~"}} << PREIS << VIER
            << "";
        // Entries that are null, empty or not text are skipped without giving up the rest of the
        // list, so the fourth entry still supplies position 2.
        QTest::newRow("datenschluessel, alternative trifft")
            << Feldliste{{"Staffelpreis", "1", "offers.price", R"~([null, "", 0, "tr:nth-of-type(2)"])~"}} << PREIS
            << VIER << "ab 5 Stück";
        // With the same pattern in both places, the main selector's 2 goes before the
        // alternative's 3.
        QTest::newRow("hauptselektor zuerst")
            << Feldliste{{"Staffelpreis", "1", zweite, R"~(["tr:nth-of-type(3)"])~"}} << PREIS << VIER
            << "ab 5 Stück";
    }
    void zuordnung() {
        QFETCH(Feldliste, felder);
        QFETCH(QString, preistext);
        QFETCH(QString, mengentext);
        QFETCH(QString, erwartet);
        QCOMPARE(_staffelmenge_fuer_markierten_preis(zeilen(felder), preistext, mengentext), erwartet);
        QCOMPARE(_staffelmenge_fuer_markierten_preis(json(felder), preistext, mengentext), erwartet);
    }

    // Checks JSON that the json helper never builds: ist_preis as the number 1 and selektor_alt as
    // a real list. A null JSON value and an empty row list must give an empty result.
    void json_mit_alternativen_als_liste() {
        const basis::Json felder = basis::Json::parse(
            R"~([{"name": "Staffelpreis", "ist_preis": 1, "selektor": "x",
                 "selektor_alt": ["tr.bulk_tier_row:nth-of-type(3)"]}])~");
        QCOMPARE(_staffelmenge_fuer_markierten_preis(felder, PREIS, VIER), QStringLiteral("ab 10 Stück"));
        QCOMPARE(_staffelmenge_fuer_markierten_preis(basis::Json(), PREIS, VIER), QString());
        QCOMPARE(_staffelmenge_fuer_markierten_preis(std::vector<db::Zeile>{}, PREIS, VIER), QString());
    }
};

QTEST_MAIN(TestStaffelmenge)
#include "test_staffelmenge.moc"
