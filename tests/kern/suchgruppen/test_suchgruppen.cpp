// Search terms and groups: normal form of any raw value, serialised form, row test and the
// four changing operations on the window's group list.
#include "basis/json.h"
#include "suchgruppen/suchgruppen.h"

#include <QSet>
#include <QtTest>

#include <unordered_set>

using namespace suchgruppen;

namespace {

// Test tables hold JSON as QString. The parser takes std::string, and toStdString encodes as
// UTF-8, so umlauts and no-break spaces survive the trip.
basis::Json j(const QString& text) {
    return basis::json_lesen(text.toStdString());
}

// Compact style puts no blank after commas or colons and leaves umlauts unescaped, so expected
// cells must be written the same way, such as [["straße"]].
QString kompakt(const basis::Json& wert) {
    return QString::fromStdString(basis::json_text(wert, basis::JsonStil::kompakt));
}

// Goes through the serialiser, so operation results can be compared with the same kind of text as
// raw input.
QString kompakt(const Gruppenliste& gruppen) {
    return kompakt(_suchgruppen_serialisieren(gruppen));
}

// A term as written in the tables: a string is plain, an object {"text": ...} exact.
Suchbegriff begriff_aus(const basis::Json& wert) {
    // The member "exakt" is not looked at here: {"text":"A17"} gives an exact term, although the
    // normaliser under test reads that same object as a plain one (row ohne-exakt).
    if (wert.is_object()) return Suchbegriff::genau(QString::fromStdString(wert["text"].get<std::string>()));
    return Suchbegriff::einfach(QString::fromStdString(wert.get<std::string>()));
}

// Taken as written, without normalising: the operations must compare exactly.
Suchgruppe gruppe_aus(const basis::Json& wert) {
    // Duplicates, blanks and spelling stay as given: ["a","A"] becomes two terms.
    Suchgruppe g;
    for (const auto& b : wert) g.append(begriff_aus(b));
    return g;
}

// Duplicate groups stay as well, so the operations can be handed [["a"],["A"]] and have to
// normalise it themselves.
Gruppenliste liste_aus(const basis::Json& wert) {
    Gruppenliste l;
    for (const auto& g : wert) l.append(gruppe_aus(g));
    return l;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot with a partner named _data runs once per row of
// that table, and QFETCH finds the columns by name and type, so a renamed column must change in
// both places.
class TestSuchgruppen : public QObject {
    Q_OBJECT

private slots:
    // The outermost value must be a list. Inside it, a bare string counts as a group of one plain
    // term, and whatever cannot be read as a term or group drops out silently instead of failing
    // the whole list.
    void normalisieren_data() {
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("einzelner-text-ist-keine-liste") << R"("milch")" << "[]";
        QTest::newRow("objekt-oben") << R"({"text":"milch"})" << "[]";
        QTest::newRow("null-oben") << "null" << "[]";
        QTest::newRow("text-als-gruppe") << R"(["milch"])" << R"([["milch"]])";
        // Trimming comes before comparing: "  Milch " becomes "Milch", the next two differ from it
        // only in case, and the first spelling is kept.
        QTest::newRow("gleiche-begriffe") << R"([["  Milch ","milch","MILCH"]])" << R"([["Milch"]])";
        // The mode belongs to a term's identity, so a plain and an exact term with the same folded
        // text stay side by side.
        QTest::newRow("einfach-und-exakt") << R"([["Milch",{"text":"milch","exakt":true}]])"
                                           << R"([["Milch",{"text":"milch","exakt":true}]])";
        // A member "exakt" that is not a boolean discards its term; 1 is not read as true. "x"
        // keeps the group alive.
        QTest::newRow("exakt-zahl") << R"([["x",{"text":"y","exakt":1}]])" << R"([["x"]])";
        // Here the discarded term was the group's last one, so the empty group goes too.
        QTest::newRow("exakt-text-einziger") << R"([[{"text":"x","exakt":"true"}]])" << "[]";
        QTest::newRow("exakt-null") << R"([[{"text":"x","exakt":null}]])" << "[]";
        // Without "exakt" the object means a plain term, which is written back as a bare string.
        QTest::newRow("ohne-exakt") << R"([[{"text":"x"}]])" << R"([["x"]])";
        QTest::newRow("exakt-false-extra") << R"([[{"extra":1,"text":"x","exakt":false}]])" << R"([["x"]])";
        QTest::newRow("ohne-text") << R"([[{"exakt":true}]])" << "[]";
        QTest::newRow("text-zahl") << R"([[{"text":5,"exakt":true}]])" << "[]";
        // The output order is text before exakt, whatever the order of the input, and exact texts
        // are trimmed like plain ones.
        QTest::newRow("mitglieder-umgekehrt") << R"([[{"exakt":true,"text":" A17 "}]])"
                                              << R"([[{"text":"A17","exakt":true}]])";
        // Groups are compared as sets of folded terms: a,b and B,A have the same key, and the
        // earlier group stays in its own order.
        QTest::newRow("gruppenschluessel-reihenfolge") << R"([["a","b"],["B","A"]])" << R"([["a","b"]])";
        // The second group equals the first only after its own duplicates are gone, so terms must
        // be reduced before groups are compared.
        QTest::newRow("gruppe-faellt-auf-vorhandene") << R"([["a"],["a","A"]])" << R"([["a"]])";
        // One entry for each unusable shape: an empty group, blank terms, a number and null as
        // terms, an object in place of a group, a list in place of a term, and bare scalars. An
        // object is accepted as a term but not as a group.
        QTest::newRow("unbrauchbares") << R"([[],["","  "],[1,null],{"text":"x"},[["verschachtelt"]],5,true,null])"
                                       << "[]";
        // U+001F, U+00A0, U+3000 and U+2029 all count as blank at the edges. The two blanks
        // between a and b are left alone.
        QTest::newRow("leerraum-satz") << "[[\"\\u001f\\u00a0a  b\\u3000\\u2029\"]]" << R"([["a  b"]])";
        // The zero-width space U+200B is not trimmed, so it survives as a term of its own.
        QTest::newRow("nullbreite-bleibt") << "[\"\\u200b\"]" << "[[\"\u200b\"]]";
        // Full case folding turns ß into ss, so both words fold to "strasse". A plain lower-casing
        // would keep them as two terms.
        QTest::newRow("volle-faltung") << R"([["straße","STRASSE"]])" << R"([["straße"]])";
        // No Unicode normalisation takes place: the single character U+00E9 and e followed by
        // U+0301 look alike but remain two terms.
        QTest::newRow("zerlegt-bleibt-anders") << "[[\"\u00e9\",\"e\u0301\"]]" << "[[\"\u00e9\",\"e\u0301\"]]";
        // Traced: the first group loses its second b, "c" becomes a group, ["a","b"] has the key
        // of the first group, and "C" folds to the existing c.
        QTest::newRow("reihenfolge") << R"([["b","a","b"],"c",["a","b"],"C"])" << R"([["b","a"],["c"]])";
    }
    void normalisieren() {
        QFETCH(QString, roh);
        QFETCH(QString, erwartet);
        QCOMPARE(kompakt(_suchgruppen_normalisieren(j(roh))), erwartet);
        // Given raw JSON, the serialiser normalises too, so both calls must yield the same text.
        QCOMPARE(kompakt(_suchgruppen_serialisieren(j(roh))), erwartet);
    }

    // The window's own groups, with the search field's text as one more entry.
    void normalisieren_eigene_gruppen() {
        // Typed groups may be as untidy as raw JSON: " Milch" still has its blank, and the second
        // group holds the same exact term twice.
        const Gruppenliste eigene{{Suchbegriff::einfach(QStringLiteral(" Milch")), Suchbegriff::genau(QStringLiteral("milch"))},
                                  {Suchbegriff::genau(QStringLiteral("A17")), Suchbegriff::genau(QStringLiteral("a17 "))}};
        const Gruppenliste n = _suchgruppen_normalisieren(eigene);
        QCOMPARE(n.size(), 2);
        QCOMPARE(n[0], (Suchgruppe{Suchbegriff::einfach(QStringLiteral("Milch")), Suchbegriff::genau(QStringLiteral("milch"))}));
        // Exact terms are also reduced by trimmed, folded text: "a17 " falls to "A17", even though
        // operator== on them is case-sensitive.
        QCOMPARE(n[1], Suchgruppe{Suchbegriff::genau(QStringLiteral("A17"))});

        // The extra text becomes one plain term in a group of its own at the end. It is trimmed
        // but not split at the inner blank.
        QCOMPARE(kompakt(_suchgruppen_normalisieren(n, QStringLiteral(" bio milch "))),
                 R"([["Milch",{"text":"milch","exakt":true}],[{"text":"A17","exakt":true}],["bio milch"]])");
        // A field holding blanks alone adds no group.
        QCOMPARE(_suchgruppen_normalisieren(n, QStringLiteral("  ")), n);
        // A typed text equal to a one-term plain group but for case adds nothing.
        const Gruppenliste einzeln{{Suchbegriff::einfach(QStringLiteral("Käse"))}};
        QCOMPARE(_suchgruppen_normalisieren(einzeln, QStringLiteral("KÄSE")), einzeln);
        // The exact form of the same text is another group.
        QCOMPARE(_suchgruppen_normalisieren(n, QStringLiteral("A17")).size(), 3);
    }

    void serialisieren_golden() {
        const Gruppenliste g{{Suchbegriff::einfach(QStringLiteral("milch")), Suchbegriff::genau(QStringLiteral("Bio"))},
                             {Suchbegriff::einfach(QStringLiteral("käse"))}};
        QCOMPARE(basis::json_text(_suchgruppen_serialisieren(g), basis::JsonStil::python),
                 std::string(R"([["milch", {"text": "Bio", "exakt": true}], ["k\u00e4se"]])"));
        QCOMPARE(basis::json_text(_suchgruppen_serialisieren(Gruppenliste{}), basis::JsonStil::python), std::string("[]"));
        // Serialising reads back to the same groups.
        QCOMPARE(_suchgruppen_normalisieren(_suchgruppen_serialisieren(g)), g);
    }

    void anzeige_und_text_data() {
        QTest::addColumn<bool>("exakt");
        QTest::addColumn<QString>("anzeige");
        QTest::newRow("einfach") << false << "A17";
        QTest::newRow("exakt") << true << "= A17";
    }
    void anzeige_und_text() {
        QFETCH(bool, exakt);
        QFETCH(QString, anzeige);
        // The one-argument constructor is used for the plain case, so the row also shows that it
        // builds a plain term.
        const Suchbegriff b = exakt ? Suchbegriff::genau(QStringLiteral("A17")) : Suchbegriff(QStringLiteral("A17"));
        QCOMPARE(_suchbegriff_anzeige(b), anzeige);
        // The "= " mark belongs to the display alone; the text comes back without it in both
        // modes.
        QCOMPARE(_suchbegriff_text(b), QStringLiteral("A17"));
    }

    // Equality is by exact spelling, unlike the folded keys used when normalising. The operations
    // depend on this to find precisely the group they were given.
    void begriffe_vergleichen_und_hashen() {
        const ExakterSuchbegriff e1(QStringLiteral("Milch"));
        const ExakterSuchbegriff e2(QStringLiteral("Milch"));
        const ExakterSuchbegriff e3(QStringLiteral("milch"));
        QVERIFY(e1 == e2);
        QVERIFY(!(e1 == e3));
        // Equal terms must hash alike, otherwise a set would keep e1 and e2 as two entries.
        QCOMPARE(qHash(e1), qHash(e2));
        QCOMPARE(QSet<ExakterSuchbegriff>({e1, e2, e3}).size(), 2);
        // QSet hashes through qHash and unordered_set through std::hash, so each route needs its
        // own check.
        QCOMPARE((std::unordered_set<ExakterSuchbegriff>{e1, e2, e3}.size()), size_t(2));

        const Suchbegriff einfach(QStringLiteral("Milch"));
        const Suchbegriff genau(e1);
        QVERIFY(einfach != genau);
        QVERIFY(genau == Suchbegriff::genau(QStringLiteral("Milch")));
        // The third term equals the first, which leaves one plain and one exact entry.
        QCOMPARE(QSet<Suchbegriff>({einfach, genau, Suchbegriff(QStringLiteral("Milch"))}).size(), 2);
        QCOMPARE((std::unordered_set<Suchbegriff>{einfach, genau}.size()), size_t(2));
        // Groups compare term by term and in order.
        QVERIFY((Suchgruppe{einfach, genau}) != (Suchgruppe{genau, einfach}));
        QVERIFY((Suchgruppe{einfach}) != (Suchgruppe{Suchbegriff(QStringLiteral("milch"))}));
    }

    // "teile" are the texts of one row. "exakte" takes effect only where mit_exakten is true; then
    // exact terms look there and not in "teile".
    void passen_data() {
        QTest::addColumn<QStringList>("teile");
        QTest::addColumn<QString>("gruppen");
        QTest::addColumn<bool>("mit_exakten");
        QTest::addColumn<QStringList>("exakte");
        QTest::addColumn<bool>("erwartet");
        const QStringList keine;
        // No groups means no filter, so even a row without texts passes.
        QTest::newRow("ohne-gruppen-ohne-teile") << keine << "[]" << false << keine << true;
        // An object at the top normalises to an empty list and therefore behaves like no filter,
        // not like one that matches nothing.
        QTest::newRow("kaputte-gruppen-wie-keine") << keine << R"({"x":1})" << false << keine << true;
        QTest::newRow("gruppe-ohne-teile") << keine << R"(["a"])" << false << keine << false;
        QTest::newRow("teilwort") << QStringList{"Vollmilch"} << R"(["ilch"])" << false << keine << true;
        // An exact term must equal a whole part; being contained in "Vollmilch" is not enough.
        QTest::newRow("exakt-nicht-teilwort") << QStringList{"Vollmilch"} << R"([[{"text":"milch","exakt":true}]])" << false
                                              << keine << false;
        // For the exact test the part is trimmed and folded: " MILCH " becomes "milch".
        QTest::newRow("exakt-getrimmt-gefaltet") << QStringList{"x", " MILCH "} << R"([[{"text":"milch","exakt":true}]])"
                                                 << false << keine << true;
        QTest::newRow("strasse-einfach") << QStringList{"STRASSE"} << R"(["straße"])" << false << keine << true;
        QTest::newRow("strasse-exakt") << QStringList{"Straße"} << R"([[{"text":"strasse","exakt":true}]])" << false
                                       << keine << true;
        QTest::newRow("ohne-wert") << QStringList{QString()} << R"(["a"])" << false << keine << false;
        // An empty list differs from no list: it leaves exact terms nothing to match, although "c"
        // stands in the parts.
        QTest::newRow("leere-exakte-liste") << QStringList{"c"} << R"([[{"text":"c","exakt":true}]])" << true << keine
                                            << false;
        // "Feldname" is missing from the exact list, so the exact term fails here, while the plain
        // term in the next row still finds it among the parts.
        QTest::newRow("exakte-getrennt") << QStringList{"c", "Feldname"} << R"([[{"text":"feldname","exakt":true}]])"
                                         << true << QStringList{"c"} << false;
        QTest::newRow("einfach-findet-feldname") << QStringList{"c", "Feldname"} << R"(["feldname"])" << true
                                                 << QStringList{"c"} << true;
        // Neither side is split or joined: "bio milch" has to stand inside a single part.
        QTest::newRow("kein-teilen-an-leerzeichen") << QStringList{"Bio", "Milch"} << R"(["bio milch"])" << false << keine
                                                    << false;
        QTest::newRow("ganzer-text") << QStringList{"Frische Bio Milch 1l"} << R"(["bio milch"])" << false << keine
                                     << true;
        // (plain a) OR (plain b AND exact c)
        const QString oder = R"(["a",["b",{"text":"c","exakt":true}]])";
        QTest::newRow("oder-erste") << QStringList{"xa"} << oder << false << keine << true;
        QTest::newRow("oder-zweite") << QStringList{"b", "c"} << oder << false << keine << true;
        // "cc" contains c but does not equal it, so the second group fails, and no part contains
        // a.
        QTest::newRow("oder-keine") << QStringList{"b", "cc"} << oder << false << keine << false;
        // Parts are folded but not trimmed for the substring test.
        QTest::newRow("einfach-leerraum") << QStringList{"a b"} << R"(["a b"])" << false << keine << true;
    }
    void passen() {
        QFETCH(QStringList, teile);
        QFETCH(QString, gruppen);
        QFETCH(bool, mit_exakten);
        QFETCH(QStringList, exakte);
        QFETCH(bool, erwartet);
        // nullopt and an empty QStringList must stay distinct here; the row leere-exakte-liste
        // depends on it.
        const std::optional<QStringList> ex = mit_exakten ? std::optional<QStringList>(exakte) : std::nullopt;
        QCOMPARE(_suchgruppen_passen(teile, j(gruppen), ex), erwartet);
        // Raw JSON and already normalised groups must give the same answer.
        QCOMPARE(_suchgruppen_passen(teile, _suchgruppen_normalisieren(j(gruppen)), ex), erwartet);
    }

    // One prepared test serves many rows and gives the same answers as the free function.
    void pruefung_wiederverwenden() {
        const Suchpruefung p(j(R"([["milch",{"text":"A17","exakt":true}],["käse"]])"));
        QVERIFY(!p.leer());
        // The terms of a group may be met by different parts: "a17" equals A17 and "Vollmilch"
        // contains milch.
        QVERIFY(p.passt({QStringLiteral("a17"), QStringLiteral("Vollmilch")}));
        QVERIFY(!p.passt({QStringLiteral("A17x"), QStringLiteral("Vollmilch")}));
        QVERIFY(p.passt({QStringLiteral("KÄSE")}));
        QVERIFY(!p.passt({}));
        // leer() tells that there are no groups, and such a test lets every row through, as the
        // next line shows.
        QVERIFY(Suchpruefung(Gruppenliste{}).leer());
        QVERIFY(Suchpruefung(Gruppenliste{}).passt({}));
    }

    // Column a is always a group. Column b is a term for "modus" and the target group for
    // "verknuepfen"; elsewhere it is empty and never parsed. Column exakt matters to "modus"
    // alone.
    void operationen_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("exakt");
        QTest::addColumn<QString>("erwartet");  // "keine": no change, no reload
        const QString abc = R"([["a"],["b"],["c"]])";
        QTest::newRow("entfernen") << R"([["a"],["b"]])" << "entfernen" << R"(["a"])" << "" << false << R"([["b"]])";
        // A removal that finds nothing still returns the normalised list instead of "keine": the
        // duplicate ["A"] disappears.
        QTest::newRow("entfernen-fehlt-normalisiert") << R"([["a"],["A"]])" << "entfernen" << R"(["x"])" << "" << false
                                                      << R"([["a"]])";
        // The wanted group is compared as spelled, so ["milch"] does not remove ["Milch"].
        QTest::newRow("entfernen-genaue-schreibung") << R"([["Milch"]])" << "entfernen" << R"(["milch"])" << "" << false
                                                     << R"([["Milch"]])";
        QTest::newRow("modus-exakt") << R"([["Milch","x"]])" << "modus" << R"(["Milch","x"])" << R"("Milch")" << true
                                     << R"([[{"text":"Milch","exakt":true},"x"]])";
        QTest::newRow("modus-einfach") << R"([[{"text":"A17","exakt":true}]])" << "modus" << R"([{"text":"A17"}])"
                                       << R"({"text":"A17"})" << false << R"([["A17"]])";
        QTest::newRow("modus-schon-so") << R"([["Milch"]])" << "modus" << R"(["Milch"])" << R"("Milch")" << false
                                        << "keine";
        QTest::newRow("modus-gruppe-fehlt") << R"([["Milch"]])" << "modus" << R"(["Käse"])" << R"("Käse")" << true
                                            << "keine";
        QTest::newRow("modus-begriff-fehlt") << R"([["Milch"]])" << "modus" << R"(["Milch"])" << R"("milch")" << true
                                             << "keine";
        // Turning milch exact makes it collide with the exact MILCH on its right. The left one
        // stays, with its spelling.
        QTest::newRow("modus-links-bleibt") << R"([["milch",{"text":"MILCH","exakt":true}]])" << "modus"
                                            << R"(["milch",{"text":"MILCH"}])" << R"("milch")" << true
                                            << R"([[{"text":"milch","exakt":true}]])";
        // The change can also make two groups equal: ["a"] becomes exact, matches the first group
        // and merges into it.
        QTest::newRow("modus-gleiche-gruppe") << R"([[{"text":"a","exakt":true}],["a"]])" << "modus" << R"(["a"])"
                                              << R"("a")" << true << R"([[{"text":"a","exakt":true}]])";
        // The first group is joined onto the second: the target's terms come first, so c stands
        // before a. The result takes the first place in the list although the target stood last.
        QTest::newRow("verknuepfen-erste-auf-dritte") << abc << "verknuepfen" << R"(["a"])" << R"(["c"])" << false
                                                      << R"([["c","a"],["b"]])";
        QTest::newRow("verknuepfen-dritte-auf-erste") << abc << "verknuepfen" << R"(["c"])" << R"(["a"])" << false
                                                      << R"([["a","c"],["b"]])";
        // A1 in the target already covers a1, so only a2 is appended and the target's spelling
        // remains.
        QTest::newRow("verknuepfen-doppelte") << R"([["a1","a2"],["b1","A1"]])" << "verknuepfen" << R"(["a1","a2"])"
                                              << R"(["b1","A1"])" << false << R"([["b1","A1","a2"]])";
        QTest::newRow("verknuepfen-mit-sich") << abc << "verknuepfen" << R"(["a"])" << R"(["a"])" << false << "keine";
        QTest::newRow("verknuepfen-fehlt") << abc << "verknuepfen" << R"(["a"])" << R"(["x"])" << false << "keine";
        // Joining b onto a yields ["a","b"], which already exists, so one group is left of three.
        QTest::newRow("verknuepfen-wird-doppelt") << R"([["a","b"],["a"],["b"]])" << "verknuepfen" << R"(["b"])"
                                                  << R"(["a"])" << false << R"([["a","b"]])";
        QTest::newRow("trennen-einzeln") << abc << "trennen" << R"(["b"])" << "" << false << "keine";
        QTest::newRow("trennen-fehlt") << abc << "trennen" << R"(["a","b"])" << "" << false << "keine";
        // The single terms take the place of their group, between x and y, in the group's order.
        QTest::newRow("trennen-mitte") << R"([["x"],["a","b","c"],["y"]])" << "trennen" << R"(["a","b","c"])" << ""
                                       << false << R"([["x"],["a"],["b"],["c"],["y"]])";
        // Splitting gives b, a, b, A; reducing by folded text leaves b and a.
        QTest::newRow("trennen-doppelte") << R"([["b"],["a","b"],["A"]])" << "trennen" << R"(["a","b"])" << "" << false
                                          << R"([["b"],["a"]])";
        QTest::newRow("trennen-modus-bleibt") << R"([[{"text":"A","exakt":true},"b"]])" << "trennen"
                                              << R"([{"text":"A"},"b"])" << "" << false
                                              << R"([[{"text":"A","exakt":true}],["b"]])";
    }
    void operationen() {
        QFETCH(QString, liste);
        QFETCH(QString, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, exakt);
        QFETCH(QString, erwartet);
        // The window's list is given raw: every operation normalises it first.
        const Gruppenliste gruppen = liste_aus(j(liste));
        std::optional<Gruppenliste> neu;
        // Column b is parsed only in the two branches that use it. Any op name other than these
        // three runs the split.
        if (op == QLatin1String("entfernen")) neu = gruppe_entfernt(gruppen, gruppe_aus(j(a)));
        else if (op == QLatin1String("modus")) neu = begriff_modus_gesetzt(gruppen, gruppe_aus(j(a)), begriff_aus(j(b)), exakt);
        else if (op == QLatin1String("verknuepfen")) neu = gruppen_verknuepft(gruppen, gruppe_aus(j(a)), gruppe_aus(j(b)));
        else neu = gruppe_getrennt(gruppen, gruppe_aus(j(a)));
        QCOMPARE(neu ? kompakt(*neu) : QStringLiteral("keine"), erwartet);
        // An operation must hand back a list that is already normal; normalising it once more may
        // not change anything.
        if (neu) QCOMPARE(_suchgruppen_normalisieren(*neu), *neu);
    }
};

// Builds a main with QCoreApplication and no GUI. The class with Q_OBJECT lives in this .cpp, so
// moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestSuchgruppen)
#include "test_suchgruppen.moc"
