// Sort keys and row ordering of the article table, on hand-built rows of both views.
#include "artikelliste/sortierung.h"
#include "db/gruppen.h"
#include "db/zeile.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QTest>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using artikelliste::Sortierung;
using artikelliste::Sortschluessel;
using sprache::t;

namespace {

// Builds a row from name and value pairs written in place. Names and values are appended in the
// same pass, so entry i of one list belongs to entry i of the other; a field that is not listed is
// absent from the row, which is not the same as listed with an empty db::Wert.
db::Zeile zeile(std::initializer_list<std::pair<QString, db::Wert>> felder) {
    auto spalten = std::make_shared<QStringList>();
    std::vector<db::Wert> werte;
    for (const auto& [name, wert] : felder) {
        spalten->append(name);
        werte.push_back(wert);
    }
    return db::Zeile(std::move(spalten), std::move(werte));
}

// "-" no value, "zahl:2.5", "text:abc", "nr:0:7:" (class, number, text).
QString beschreiben(const Sortschluessel& s) {
    if (const auto* z = std::get_if<double>(&s)) return QStringLiteral("zahl:") + QString::number(*z);
    if (const auto* x = std::get_if<QString>(&s)) return QStringLiteral("text:") + *x;
    // The text goes in as the last arg, so a percent sign followed by a digit inside it cannot be
    // taken for a placeholder.
    if (const auto* n = std::get_if<artikelliste::Nummernschluessel>(&s))
        return QStringLiteral("nr:%1:%2:%3").arg(n->klasse).arg(n->zahl).arg(n->text);
    // Reached when the key holds neither a number, a text nor a number key, which is the state of
    // a default-built Sortschluessel.
    return QStringLiteral("-");
}

// "~" stands for a field without a value.
std::optional<double> preis(const QString& text) {
    if (text == u"~") return std::nullopt;
    return text.toDouble();
}

}  // namespace

// Qt Test runs the private slots and calls a test once per row of the slot with the same name plus
// _data. The slots build their own input and share no members, so they can be run singly or in any
// order.
class TestSortierung : public QObject {
    Q_OBJECT

private slots:
    void sortzahl_data() {
        QTest::addColumn<QString>("text");
        // A value streamed into a row must have exactly the type of its column. This is why the
        // rows spell out std::optional<double>(1.5); a bare 1.5 would be a double and not match.
        QTest::addColumn<std::optional<double>>("erwartet");
        const std::optional<double> keine;
        QTest::newRow("komma") << QStringLiteral("1,5") << std::optional<double>(1.5);
        QTest::newRow("blanks") << QStringLiteral(" 2 ") << std::optional<double>(2.0);
        QTest::newRow("minus") << QStringLiteral("-3") << std::optional<double>(-3.0);
        QTest::newRow("exponent") << QStringLiteral("1e3") << std::optional<double>(1000.0);
        // Comma and dot are both read as the decimal sign and never as a thousands separator, so
        // this is a little over one and not 1234. A text with both signs, as in the next row,
        // gives no number at all.
        QTest::newRow("punkt ist dezimal") << QStringLiteral("1.234") << std::optional<double>(1.234);
        QTest::newRow("deutscher betrag") << QStringLiteral("1.234,56") << keine;
        QTest::newRow("einheit") << QStringLiteral("5 kg") << keine;
        QTest::newRow("prozent") << QStringLiteral("5%") << keine;
        QTest::newRow("leer") << QStringLiteral("") << keine;
        // A null string is a case of its own beside the empty one; both give no number.
        QTest::newRow("null") << QString() << keine;
        // No infinite or NaN key: it would have no place in the order.
        QTest::newRow("inf") << QStringLiteral("inf") << keine;
        QTest::newRow("-INF") << QStringLiteral("-INF") << keine;
        QTest::newRow("Infinity") << QStringLiteral("Infinity") << keine;
        QTest::newRow("+infinity blanks") << QStringLiteral(" +infinity ") << keine;
        QTest::newRow("nan") << QStringLiteral("nan") << keine;
        QTest::newRow("NaN") << QStringLiteral("-NaN") << keine;
        // The largest double is about 1.8e308. A text beyond it must give no key instead of
        // infinity.
        QTest::newRow("jenseits double") << QStringLiteral("1e400") << keine;
    }
    void sortzahl() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, erwartet);
        QCOMPARE(artikelliste::sortzahl(text), erwartet);
        // The overloads for stored values and for QVariant must read a text just as the QString
        // overload does. The null string is checked through the QString overload alone.
        if (!text.isNull()) {
            QCOMPARE(artikelliste::sortzahl(db::Wert(text)), erwartet);
            QCOMPARE(artikelliste::sortzahl(QVariant(text)), erwartet);
        }
    }

    void sortzahl_gespeicherter_werte() {
        using artikelliste::sortzahl;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A stored zero is a real number and must not be mistaken for a missing value.
        QCOMPARE(sortzahl(db::Wert(qint64(0))), std::optional<double>(0.0));
        QCOMPARE(sortzahl(db::Wert(2.5)), std::optional<double>(2.5));
        QCOMPARE(sortzahl(db::Wert(nan)), std::optional<double>());
        QCOMPARE(sortzahl(db::Wert(-inf)), std::optional<double>());
        QCOMPARE(sortzahl(db::Wert()), std::optional<double>());
        // Bytes are not read as text: "12" as a string would give 12, the same characters in a
        // QByteArray give nothing.
        QCOMPARE(sortzahl(db::Wert(QByteArray("12"))), std::optional<double>());
        QCOMPARE(sortzahl(QVariant(nan)), std::optional<double>());
        QCOMPARE(sortzahl(QVariant(0)), std::optional<double>(0.0));
        // QVariant would convert true to 1.0 if simply asked for a double, so a boolean has to be
        // told apart by its type.
        QCOMPARE(sortzahl(QVariant(true)), std::optional<double>());
        QCOMPARE(sortzahl(QVariant()), std::optional<double>());
    }

    void spalten_mit_schluessel() {
        // Exactly these captions sort, in whichever view they are chosen.
        const QStringList sortierbar{t("Eigene Nr."), t("Bezeichnung"), t("Bereich"), t("Inhalt"), t("Notiz"),
                                     t("Händler-Art.-Nr."), t("Günstigster Händler"), t("Bester Preis"), t("Preis"),
                                     t("Höchster Preis"), t("Bester Preis netto"), t("Höchster Preis netto"),
                                     t("Spanne"), t("Eigener VK"), t("Position"), t("Quellen"), t("Menge")};
        // The comparison works in both directions: a caption in the list must have a key, and one
        // outside it must have none. A new column in either view therefore fails here if it gets a
        // key without being added to the list.
        for (const QString& name : vokabular::SPALTEN() + vokabular::GRUPPEN_SPALTEN())
            QVERIFY2(artikelliste::sortschluessel(name).has_value() == sortierbar.contains(name), qPrintable(name));
        // Covers listed captions that occur in neither view, which the loop above would not reach.
        for (const QString& name : sortierbar) QVERIFY2(artikelliste::sortschluessel(name), qPrintable(name));
        // Captions must match exactly; without the final dot there is no key.
        QVERIFY(!artikelliste::sortschluessel(QStringLiteral("Eigene Nr")));
    }

    void schluessel_beider_zeilenarten_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<QString>("gruppe");
        QTest::addColumn<QString>("quelle");
        // Class 0 is a number and class 1 a text. The group's " Straße-1 " is trimmed and folded
        // to "strasse-1" with number part 0, while the source's " 7 " becomes the number 7 with an
        // empty text.
        QTest::newRow("eigene nr") << "Eigene Nr." << "nr:1:0:strasse-1" << "nr:0:7:";
        QTest::newRow("bezeichnung") << "Bezeichnung" << "text:mehl" << "text:öl";
        QTest::newRow("bereich") << "Bereich" << "text:backen" << "text:küche";
        // For a group this caption reads gebinde. The source row does have a field called inhalt,
        // but that one feeds the caption "Menge", as the last row shows, so the key here is an
        // empty text.
        QTest::newRow("inhalt") << "Inhalt" << "text:1 kg" << "text:";
        QTest::newRow("notiz") << "Notiz" << "text:notiz" << "text:n";
        QTest::newRow("shopnummer") << "Händler-Art.-Nr." << "text:sn-5" << "text:";
        QTest::newRow("bester shop") << "Günstigster Händler" << "text:shop" << "text:";
        QTest::newRow("bester preis") << "Bester Preis" << "zahl:2.5" << "zahl:1.25";
        // "Preis" and "Bester Preis" give the same keys: bester_preis for the group and
        // letzter_preis, stored as the text "1,25", for the source row.
        QTest::newRow("preis") << "Preis" << "zahl:2.5" << "zahl:1.25";
        // A number column without a value gives an empty key, "-", whereas a text column gives an
        // empty text, "text:". Both count as missing when sorting.
        QTest::newRow("hoechster") << "Höchster Preis" << "zahl:4" << "-";
        QTest::newRow("bester netto") << "Bester Preis netto" << "zahl:2.1" << "-";
        QTest::newRow("hoechster netto") << "Höchster Preis netto" << "zahl:3.4" << "-";
        QTest::newRow("spanne") << "Spanne" << "zahl:1.5" << "-";
        QTest::newRow("eigener vk") << "Eigener VK" << "zahl:3" << "zahl:6";
        QTest::newRow("position") << "Position" << "zahl:2" << "-";
        // The key is the number of sources with a price, mit_preis = 3, and not anzahl_quellen =
        // 5. The two differ in the test group so that a mix-up would show.
        QTest::newRow("quellen mit preis") << "Quellen" << "zahl:3" << "-";
        QTest::newRow("menge") << "Menge" << "text:" << "text:500 ml";
    }
    void schluessel_beider_zeilenarten() {
        QFETCH(QString, spalte);
        QFETCH(QString, gruppe);
        QFETCH(QString, quelle);
        db::Gruppe g;
        g.eigene_nummer = QStringLiteral(" Straße-1 ");  // folded, not only lower-cased
        g.bezeichnung = QStringLiteral("Mehl");
        g.bereich = QStringLiteral("Backen");
        g.gebinde = QStringLiteral("1 KG");
        g.notiz = QStringLiteral("Notiz");
        g.shopnummer = QStringLiteral("SN-5");
        g.bester_shop = QStringLiteral("Shop");
        g.bester_preis = 2.5;
        g.hoechster_preis = 4.0;
        g.bester_netto = 2.1;
        g.hoechster_netto = 3.4;
        g.spanne = 1.5;
        g.eigener_preis = 3.0;
        g.position = 2;
        g.mit_preis = 3;
        g.anzahl_quellen = 5;
        const db::Zeile z = zeile({{"eigene_nummer", QStringLiteral(" 7 ")},
                                   {"bezeichnung", QStringLiteral("Öl")},
                                   {"bereich", QStringLiteral("Küche")},
                                   {"letzter_preis", QStringLiteral("1,25")},
                                   {"inhalt", QStringLiteral("500 ML")},
                                   {"eigener_preis", 6.0},
                                   {"notiz", QStringLiteral("N")},
                                   {"spanne", db::Wert()}});
        // The data rows hold captions before translation. They go through t() here because keys
        // are looked up by the displayed caption.
        const auto schluessel = artikelliste::sortschluessel(t(spalte));
        // Must come before the key is used: QVERIFY leaves the slot on failure, so an empty
        // optional is never dereferenced below.
        QVERIFY(schluessel);
        // One key object serves both kinds of row; it is called with a db::Gruppe here and with a
        // db::Zeile next.
        QCOMPARE(beschreiben((*schluessel)(g)), gruppe);
        QCOMPARE(beschreiben((*schluessel)(z)), quelle);
    }

    void fehlende_und_vorhandene_schluessel() {
        using artikelliste::fehlt;
        QVERIFY(fehlt(Sortschluessel()));
        QVERIFY(fehlt(Sortschluessel(QString())));
        QVERIFY(!fehlt(Sortschluessel(0.0)));
        // A lone blank counts as present, since fehlt does not trim.
        QVERIFY(!fehlt(Sortschluessel(QStringLiteral(" "))));
        // A number key is never missing, even a default one. An empty own number therefore takes a
        // place within the order instead of going last like an empty text.
        QVERIFY(!fehlt(Sortschluessel(artikelliste::Nummernschluessel{})));
        // A text key treats a stored zero like an empty field; a number key does not.
        const db::Zeile z = zeile({{"bezeichnung", qint64(0)}, {"letzter_preis", QString()}, {"bester_preis", 0.0}});
        QVERIFY(fehlt(artikelliste::sortschluessel(t("Bezeichnung"))->operator()(z)));
        // The empty text in letzter_preis yields no number, so the zero comes from bester_preis,
        // and it stands as a real price.
        QCOMPARE(beschreiben(artikelliste::sortschluessel(t("Preis"))->operator()(z)), QStringLiteral("zahl:0"));
    }

    // The expected lists hold positions in the input: {2, 0} means that the third entry comes
    // first, followed by the first.
    void listen_folge_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<bool>("ab");
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QList<int>>("erwartet");
        // Ascending, the numbers come first by value, 1.5, 7, 9, 10, then the texts "", "a-1",
        // "a-2". That gives the positions 6, 5, 1, 0, 4, 3, 2.
        const QStringList nummern{"10", "9", "A-2", "a-1", "", " 7 ", "1,5"};
        QTest::newRow("nummern auf") << "Eigene Nr." << false << nummern << QList<int>{6, 5, 1, 0, 4, 3, 2};
        // Texts before numbers, the empty own number after the other texts.
        QTest::newRow("nummern ab") << "Eigene Nr." << true << nummern << QList<int>{2, 3, 4, 0, 1, 5, 6};
        // "1.234,5" is not readable as a number, so it is a text and follows 1.234 and 2.
        QTest::newRow("punkt und komma") << "Eigene Nr." << false << QStringList{"1.234,5", "2", "1.234"}
                                         << QList<int>{2, 1, 0};
        // Digits inside a text are compared as characters: "a10" precedes "a9" because 1 is less
        // than 9. "inf" is not a number either and sorts as a text after "b".
        QTest::newRow("ohne ziffernlaeufe") << "Eigene Nr." << false << QStringList{"A10", "A9", "inf", "b"}
                                            << QList<int>{0, 1, 3, 2};
        // One number key: the same own article whatever its case, so stable.
        QTest::newRow("gefaltet gleich ab") << "Eigene Nr." << true << QStringList{"STRASSE", "Straße", "a"}
                                            << QList<int>{0, 1, 2};
        // Names are folded but not trimmed, so the leading blank puts " Birne" first. "ä" has a
        // higher code point than "z" and so follows "Zucker".
        QTest::newRow("text nach codepunkt") << "Bezeichnung" << false
                                             << QStringList{"Zucker", "äpfel", "Apfel", " Birne"}
                                             << QList<int>{3, 2, 0, 1};
        QTest::newRow("leere texte zuletzt auf") << "Bezeichnung" << false << QStringList{"", "b", "", "a"}
                                                 << QList<int>{3, 1, 0, 2};
        QTest::newRow("leere texte zuletzt ab") << "Bezeichnung" << true << QStringList{"", "b", "", "a"}
                                                << QList<int>{1, 3, 0, 2};
        const QStringList preise{"5", "~", "0", "5", "~"};
        QTest::newRow("preis auf") << "Bester Preis" << false << preise << QList<int>{2, 0, 3, 1, 4};
        // Stable also descending: equal keys keep their incoming order.
        QTest::newRow("preis ab") << "Bester Preis" << true << preise << QList<int>{0, 3, 2, 1, 4};
        // This caption has no key and leaves the order alone. In the next row the caption has a
        // key, but it is empty for both groups, so the stable sort keeps them as they came.
        QTest::newRow("spalte ohne schluessel") << "Status" << false << QStringList{"b", "a"} << QList<int>{0, 1};
        QTest::newRow("feld fehlt der gruppe") << "Menge" << true << QStringList{"b", "a"} << QList<int>{0, 1};
        QTest::newRow("leer") << "Bester Preis" << false << QStringList{} << QList<int>{};
    }
    void listen_folge() {
        QFETCH(QString, spalte);
        QFETCH(bool, ab);
        QFETCH(QStringList, werte);
        QFETCH(QList<int>, erwartet);
        std::vector<db::Gruppe> gruppen;
        for (int i = 0; i < werte.size(); ++i) {
            db::Gruppe g;
            // The id records the input position, from which the resulting order is read back.
            g.ids = {i};
            // The test compares the untranslated caption. Columns other than these two fill
            // bezeichnung, so in the rows that expect no change a sort by name would be noticed.
            if (spalte == u"Eigene Nr.") g.eigene_nummer = werte[i];
            else if (spalte == u"Bester Preis") g.bester_preis = preis(werte[i]);
            else g.bezeichnung = werte[i];
            gruppen.push_back(g);
        }
        QList<int> reihe;
        // listen_folge returns positions into gruppen and not the groups themselves.
        for (const std::size_t stelle : artikelliste::listen_folge(gruppen, Sortierung{t(spalte), ab}))
            reihe << static_cast<int>(gruppen.at(stelle).ids.at(0));
        QCOMPARE(reihe, erwartet);
    }

    // Source rows with the same own number must stay together, and the whole block is placed by
    // one key.
    void daten_sortieren_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<bool>("ab");
        QTest::addColumn<QStringList>("quellen");  // "own number:price", empty price: none
        QTest::addColumn<QList<int>>("erwartet");
        const QStringList ab_kleinstem{"A:9", "A:3", "B:5"};
        // A is placed by 3 and B by 5, so A leads. Inside A the row with 9 still precedes the one
        // with 3.
        QTest::newRow("kleinster preis auf") << "Preis" << false << ab_kleinstem << QList<int>{0, 1, 2};
        // Placed by its smallest price descending as well; rows inside stay as they came.
        QTest::newRow("kleinster preis ab") << "Preis" << true << ab_kleinstem << QList<int>{2, 0, 1};
        // " a " belongs to "A" after trimming and folding, so the row without a price stays behind
        // its partner instead of moving to the end. "A-1" is a different own number. Ascending,
        // the blocks are A-1 at 1, B at 2, A at 4, then X and Y without a price.
        const QStringList luecken{"X:", "A:4", " a :", "B:2", "Y:", "A-1:1"};
        QTest::newRow("ohne preis zuletzt auf") << "Preis" << false << luecken << QList<int>{5, 3, 1, 2, 0, 4};
        QTest::newRow("ohne preis zuletzt ab") << "Preis" << true << luecken << QList<int>{1, 2, 3, 5, 0, 4};
        QTest::newRow("gleiche schluessel ab") << "Preis" << true << QStringList{"A:5", "B:5", "C:1"}
                                               << QList<int>{0, 1, 2};
        // No row has the field: the groups are still gathered behind their first row.
        QTest::newRow("kein wert sammelt") << "Spanne" << false << QStringList{"A:1", "B:2", "a:3", ":", " :"}
                                           << QList<int>{0, 2, 1, 3, 4};
        // Unlike "Spanne" above, this caption has no key at all, so nothing is gathered and "a"
        // stays behind "B".
        QTest::newRow("ohne schluessel ungruppiert") << "Status" << false << QStringList{"A:1", "B:2", "a:3"}
                                                     << QList<int>{0, 1, 2};
        QTest::newRow("eigene nummern") << "Eigene Nr." << false << QStringList{"10:", "2:", "B7:", "a3:"}
                                        << QList<int>{1, 0, 3, 2};
        QTest::newRow("bester preis liest letzten") << "Bester Preis" << false << QStringList{"A:3", "B:1"}
                                                    << QList<int>{1, 0};
        QTest::newRow("leer") << "Preis" << false << QStringList{} << QList<int>{};
    }
    void daten_sortieren() {
        QFETCH(QString, spalte);
        QFETCH(bool, ab);
        QFETCH(QStringList, quellen);
        QFETCH(QList<int>, erwartet);
        std::vector<db::Zeile> daten;
        for (int i = 0; i < quellen.size(); ++i) {
            // Splits at the last colon, so each entry needs one. Blanks before it stay part of the
            // own number.
            const qsizetype trenner = quellen[i].lastIndexOf(u':');
            const QString preis_text = quellen[i].mid(trenner + 1);
            db::Wert preis_wert;
            if (!preis_text.isEmpty()) preis_wert = preis_text.toDouble();
            // The id is stored as qint64 because std::get<qint64> below throws for any other
            // alternative.
            daten.push_back(zeile({{"id", qint64(i)}, {"eigene_nummer", quellen[i].left(trenner)}, {"letzter_preis", preis_wert}}));
        }
        const auto sortiert = artikelliste::daten_sortieren(daten, Sortierung{t(spalte), ab});
        QList<int> reihe;
        for (const db::Zeile& z : sortiert) reihe << static_cast<int>(std::get<qint64>(z.wert(u"id")));
        // Comparing whole lists also catches rows that were lost or returned twice.
        QCOMPARE(reihe, erwartet);
    }

    // Without a chosen sort nothing moves: "B" and "b" are not gathered either, although they are
    // the same own number.
    void ohne_sortierung_unveraendert() {
        const std::vector<db::Zeile> daten{zeile({{"eigene_nummer", QStringLiteral("B")}}),
                                           zeile({{"eigene_nummer", QStringLiteral("A")}}),
                                           zeile({{"eigene_nummer", QStringLiteral("b")}})};
        const auto sortiert = artikelliste::daten_sortieren(daten, std::nullopt);
        // Checked first, so that the loop below cannot index past the end of the result.
        QCOMPARE(sortiert.size(), daten.size());
        for (std::size_t i = 0; i < daten.size(); ++i) QCOMPARE(sortiert[i].werte(), daten[i].werte());
        std::vector<db::Gruppe> gruppen(2);
        gruppen[0].bezeichnung = QStringLiteral("b");
        gruppen[1].bezeichnung = QStringLiteral("a");
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(artikelliste::listen_folge(gruppen, std::nullopt), (std::vector<std::size_t>{0, 1}));
    }

    void sortzahl_als_variante_data() {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<std::optional<double>>("erwartet");
        // A QVariant made from a string literal holds a QString, so this row also takes part in
        // the second comparison of the test.
        QTest::newRow("komma") << QVariant("1,5") << std::optional<double>(1.5);
        QTest::newRow("punkt") << QVariant("1.5") << std::optional<double>(1.5);
        QTest::newRow("blanks") << QVariant(" 2 ") << std::optional<double>(2.0);
        QTest::newRow("minus") << QVariant("-3") << std::optional<double>(-3.0);
        QTest::newRow("exponent") << QVariant("1e3") << std::optional<double>(1000.0);
        QTest::newRow("punkt ist dezimal") << QVariant("1.234") << std::optional<double>(1.234);
        QTest::newRow("zahl null") << QVariant(0) << std::optional<double>(0.0);
        QTest::newRow("zahl") << QVariant(2.5) << std::optional<double>(2.5);
        QTest::newRow("leer") << QVariant("") << std::optional<double>();
        QTest::newRow("kein wert") << QVariant() << std::optional<double>();
        QTest::newRow("einheit") << QVariant("5 kg") << std::optional<double>();
        QTest::newRow("prozent") << QVariant("5%") << std::optional<double>();
        QTest::newRow("deutscher betrag") << QVariant("1.234,56") << std::optional<double>();
        QTest::newRow("wahrheitswert") << QVariant(true) << std::optional<double>();
        // A key that is not a finite number would break the ordering the sort relies on.
        QTest::newRow("inf") << QVariant("inf") << std::optional<double>();
        QTest::newRow("nan") << QVariant("NaN") << std::optional<double>();
        QTest::newRow("minus infinity") << QVariant("-Infinity") << std::optional<double>();
        QTest::newRow("ueberlauf") << QVariant("1e400") << std::optional<double>();
    }
    void sortzahl_als_variante() {
        QFETCH(QVariant, wert);
        QFETCH(std::optional<double>, erwartet);
        QCOMPARE(artikelliste::sortzahl(wert), erwartet);
        // Rows that hold a text must give the same result when passed as a plain QString. The
        // numbers, the boolean and the empty variant have no such counterpart and are skipped.
        if (wert.typeId() == QMetaType::QString) QCOMPARE(artikelliste::sortzahl(wert.toString()), erwartet);
    }
};

// Supplies the main function that runs the slots. As the Q_OBJECT class is defined in a .cpp file,
// its moc output has to be included after it, below.
QTEST_MAIN(TestSortierung)
#include "test_sortierung.moc"
