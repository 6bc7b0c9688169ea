// Merging technically alike template variants of one retailer domain: the plan (groups per
// kind, the surviving target, single linkage over alike pairs) and carrying it out (target
// fields, moved bindings, deleted variants, shop template, all or nothing).
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;

namespace {

const QString DOMAIN = QStringLiteral("mein-shop.test");
// Must equal the time that init() gives the test clock. The fixtures carry dates from 2025, so
// this value in a row shows that the merge wrote it.
const QString JETZT = QStringLiteral("2026-03-01T08:00:05");

// JSON written with ' for " (moc cannot read raw string literals).
Json j(QString text) { return basis::json_lesen(text.replace(u'\'', u'"').toStdString()); }

// Compact text makes a comparison cover key order as well as content, since Json keeps the keys in
// the order they were inserted.
QString k(const Json& w) { return basis::json_qtext(w, basis::JsonStil::kompakt); }

// Throws if an element is not a string, so a list holding something else breaks the test instead
// of comparing as empty text.
QStringList texte(const Json& liste) {
    QStringList raus;
    for (const Json& e : liste) raus << QString::fromStdString(e.get<std::string>());
    return raus;
}

// Field lists of the fixtures: a price position, a name position and, for tier pages, a tier
// table position. Lists that share a position are alike.
QString einzel(const char* preis, const char* titel, const char* extra = "") {
    // `extra` lands directly before the closing bracket, so it has to bring its own leading comma,
    // as in ",{'name':'Nr','selektor':'.sku'}". The three texts go in with one arg() call, so a
    // percent sign inside a selector is not taken for a placeholder.
    return QStringLiteral("[{'name':'Preis','selektor':'%1','ist_preis':true},"
                          "{'name':'Bezeichnung','selektor':'%2'}%3]")
        .arg(QString::fromUtf8(preis), QString::fromUtf8(titel), QString::fromUtf8(extra));
}
// Two fields are marked as prices here. A plan over such lists names both as evidence, "preis" and
// "staffelpreis", followed by "bezeichnung".
QString staffel(const char* preis, const char* staffelpreis, const char* titel) {
    return QStringLiteral("[{'name':'Preis','selektor':'%1','ist_preis':true},"
                          "{'name':'Staffelpreis','selektor':'%2','ist_preis':true},"
                          "{'name':'Bezeichnung','selektor':'%3'}]")
        .arg(QString::fromUtf8(preis), QString::fromUtf8(staffelpreis), QString::fromUtf8(titel));
}

}  // namespace

// Fixture rows are written with plain SQL and committed at once, past the methods under test. What
// in_transaktion() reports afterwards, and what a rollback takes back, therefore concerns the call
// being tested and not the setup.
class TestVorlagenZusammenfuehren : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Not handed to the database anywhere, yet the change times the merge writes come from it, so
    // it has to exist while the merge runs.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    // The list passes through j() and k(), so it is stored without spaces. The merge writes ", "
    // between entries, which makes a rewritten list differ from a fixture even when the fields are
    // the same.
    void variante(const QString& name, const QString& felder, const QString& art = QStringLiteral("einzel"),
                  const QString& domain = DOMAIN) {
        db->con.ausfuehren(u"INSERT INTO vorlage_variante (domain, name, art, felder_json, herkunft_nr, angelegt_am, "
                           u"geaendert_am) VALUES (?, ?, ?, ?, 'N1', '2025-01-01T00:00:00', '2025-01-01T00:00:00')",
                           {domain, name, art, k(j(felder))});
        // Ends the transaction of the insert. Left open, it would make the later !in_transaktion()
        // checks fail, and a rollback inside a merge would remove the fixture too.
        db->con.commit();
    }
    // The host in `url` decides which retailer the source belongs to, while `vorlage` is just a
    // name. The fixed check time lets bindung() show whether a move touched it.
    qint64 quelle(const QString& vorlage, const QString& url = QStringLiteral("https://www.mein-shop.test/p")) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, vorlage_name, vorlage_geprueft) "
                           u"VALUES ('A', ?, ?, '2025-02-02T00:00:00')",
                           {url, vorlage});
        // Read before anything else is inserted on this connection, because it refers to the
        // latest insert.
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // `n` sources bound to the variant.
    void quellen(const QString& vorlage, int n) {
        for (int i = 0; i < n; ++i) quelle(vorlage);
    }
    // Name and check time in one text, for example "Einzelpreis/2025-02-02T00:00:00". A move that
    // reset the check time would fail the comparison just as a wrong name would. A source without
    // a template gives "/2025-02-02T00:00:00".
    QString bindung(qint64 id) {
        return db::als_text(db->con.wert(u"SELECT vorlage_name || '/' || vorlage_geprueft FROM artikel WHERE id = ?", {id}));
    }
    // Sorted by name, so expected lists do not depend on the order of insertion.
    QStringList variantennamen(const QString& domain = DOMAIN) {
        QStringList raus;
        for (const db::Zeile& z : db->con.abfrage(u"SELECT name FROM vorlage_variante WHERE domain = ? ORDER BY name",
                                                  {domain}))
            raus << db::als_text(z[0]);
        return raus;
    }
    // Looks in DOMAIN alone; a variant of the same name at another retailer is not found.
    db::Zeile variantenzeile(const QString& name) {
        const auto z =
            db->con.erste(u"SELECT * FROM vorlage_variante WHERE domain = ? AND name = ?", {DOMAIN, name});
        // QVERIFY and QCOMPARE leave by a plain return, which a function with a result cannot use.
        // A missing row therefore ends the whole test program.
        if (!z) qFatal("variant missing");
        return *z;
    }
    // Everything merging may touch, as one text.
    QString stand() {
        // Fixed sort orders make equal contents give equal text. Variant rows include their id, so
        // deleting a row and inserting it again under a new id would show up as a change. Of
        // artikel only the binding columns are covered.
        QStringList teile;
        for (const char* sql : {"SELECT * FROM vorlage_variante ORDER BY id", "SELECT id, vorlage_name, "
                                "vorlage_geprueft FROM artikel ORDER BY id", "SELECT * FROM shop_vorlage ORDER BY domain"})
            for (const db::Zeile& z : db->con.abfrage(QString::fromUtf8(sql))) {
                QStringList zeile;
                for (int i = 0; i < z.groesse(); ++i) zeile << db::als_text(z[i]);
                teile << zeile.join(u'|');
            }
        return teile.join(u'\n');
    }
    // List and change time come back as "<list>@<time>", so one comparison checks both columns.
    QString shopvorlage() {
        return db::als_text(db->con.wert(u"SELECT felder_json || '@' || geaendert_am FROM shop_vorlage WHERE domain = ?",
                                         {DOMAIN}));
    }

private slots:
    // Runs before every test function and again for every data row, so no row sees the variants of
    // another. Folder and clock come first because the database is created without being given
    // either.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
    }
    // The test object outlives the single tests, so its members would not be destroyed in between.
    // Without these resets init() would build the new folder and clock while the old ones still
    // existed. The database goes first, before the folder is removed.
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // ---- Plan --------------------------------------------------------------------------

    void plan_ohne_paare() {
        // A domain without variants gives an empty list, not null.
        QCOMPARE(k(db->varianten_zusammenfuehrungsplan(DOMAIN)), QStringLiteral("[]"));
        variante("E", einzel(".p", "h1.t"));
        // Shares price and title position with E, but is of the other kind, and groups do not
        // cross kinds.
        variante("S", staffel(".p", ".tier-price", "h1.t"), "staffel");
        // Alike to E, but of another domain.
        variante("E", einzel(".p", "h1.t"), "einzel", QStringLiteral("anderer.test"));
        QCOMPARE(k(db->varianten_zusammenfuehrungsplan(DOMAIN)), QStringLiteral("[]"));
        // A null domain is accepted and matches nothing.
        QCOMPARE(k(db->varianten_zusammenfuehrungsplan(QString())), QStringLiteral("[]"));
    }

    // The standard name of the kind outranks usage: "Einzelpreis" with 2 sources becomes the
    // target over "Viel genutzt" with 9.
    void plan_standardname_gewinnt() {
        variante("Einzelpreis", einzel(".p", "h1.t", ",{'name':'Nr','selektor':'.sku'}"));
        variante("Viel genutzt", einzel(".p", "h1.t", ",{'name':'Nr','selektor':'.sku'}"));
        quellen("Einzelpreis", 2);
        quellen("Viel genutzt", 9);
        const Json plan = db->varianten_zusammenfuehrungsplan(DOMAIN);
        QCOMPARE(plan.size(), size_t(1));
        const Json& g = plan.at(0);
        QStringList schluessel;
        for (auto it = g.begin(); it != g.end(); ++it) schluessel << QString::fromStdString(it.key());
        // Iteration follows insertion order, so this pins the order of the keys as well as their
        // names.
        QCOMPARE(schluessel, (QStringList{"art", "ziel", "namen", "entfernen", "artikel", "felder", "nachweis"}));
        QCOMPARE(g.at("art"), Json("einzel"));
        QCOMPARE(g.at("ziel"), Json("Einzelpreis"));
        QCOMPARE(texte(g.at("namen")), (QStringList{"Einzelpreis", "Viel genutzt"}));
        QCOMPARE(texte(g.at("entfernen")), QStringList{"Viel genutzt"});
        // 2 + 9: the plan counts the sources of the whole group, those of the target included. The
        // result of the merge counts moved sources instead.
        QCOMPARE(g.at("artikel"), Json(11));
        QCOMPARE(texte(g.at("nachweis")), (QStringList{"preis", "bezeichnung", "nummer"}));
        // The united list does not keep the fixture names: "Bezeichnung" and "Nr" come back under
        // their standard names. A product picture field is added although neither variant has one,
        // and it carries a `wert` key that is dropped on saving.
        QCOMPARE(k(g.at("felder")),
                 k(j("[{'name':'Preis','selektor':'.p','selektor_alt':[],'ist_preis':true},"
                     "{'name':'Bezeichnung beim Händler','selektor':'h1.t','selektor_alt':[],'ist_preis':false},"
                     "{'name':'Artikelnummer des Händlers','selektor':'.sku','selektor_alt':[],'ist_preis':false},"
                     "{'name':'Produktbild','selektor':'@image','selektor_alt':[],'ist_preis':false,'wert':''}]")));
        // Planning writes nothing.
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(variantennamen(), (QStringList{"Einzelpreis", "Viel genutzt"}));
    }

    // The rows follow the order of the rules: more sources first (3 beat 1 despite the longer
    // name), then on equal counts the shorter name ("Mittel" beats "Lang lang"), then the alphabet
    // ("Aaa" beats "Bbb", though inserted second). An automatically given name loses at 2 to 2.
    void plan_ziel_ohne_standardname_data() {
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QList<int>>("anzahlen");
        QTest::addColumn<QString>("ziel");
        QTest::newRow("mehr-quellen") << QStringList{"Kurz", "Viel laenger"} << QList<int>{1, 3} << "Viel laenger";
        QTest::newRow("automatisch-verliert")
            << QStringList{"Automatisch erkannt 1", "Zzz langer Name"} << QList<int>{2, 2} << "Zzz langer Name";
        QTest::newRow("kuerzer-gewinnt") << QStringList{"Lang lang", "Mittel"} << QList<int>{0, 0} << "Mittel";
        QTest::newRow("gleich-lang-erster") << QStringList{"Bbb", "Aaa"} << QList<int>{1, 1} << "Aaa";
        // The standard name is compared exactly.
        QTest::newRow("standardname-genau") << QStringList{"staffelpreis", "Zweiter"} << QList<int>{0, 5} << "Zweiter";
    }
    void plan_ziel_ohne_standardname() {
        QFETCH(QStringList, namen);
        QFETCH(QList<int>, anzahlen);
        QFETCH(QString, ziel);
        // `namen` and `anzahlen` run in parallel, and the sum at the end reads entries 0 and 1, so
        // a data row needs exactly two of each.
        for (int i = 0; i < namen.size(); ++i) {
            variante(namen[i], staffel(".p", ".tier-price", "h1.t"), "staffel");
            quellen(namen[i], anzahlen[i]);
        }
        const Json plan = db->varianten_zusammenfuehrungsplan(DOMAIN);
        QCOMPARE(plan.size(), size_t(1));
        QCOMPARE(plan.at(0).at("art"), Json("staffel"));
        QCOMPARE(QString::fromStdString(plan.at(0).at("ziel").get<std::string>()), ziel);
        QCOMPARE(plan.at(0).at("artikel"), Json(anzahlen[0] + anzahlen[1]));
    }

    // `namen` is expected in the order of joining, starting with the variant that opens the group.
    // That is why the second row ends in A, C, B and not in name order. The middle variant links
    // the others through fields named P2 and T2, so the position counts and not the field name.
    void plan_einfache_verknuepfung_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QStringList>("namen");
        // A~B, B~C, A not ~C: B joins first, then C through B in the same pass.
        QTest::newRow("kette") << einzel(".p1", "h1.a") << einzel(".p1", "h1.a", ",{'name':'P2','selektor':'.p2','ist_preis':true},{'name':'T2','selektor':'h1.b'}")
                               << einzel(".p2", "h1.b") << QStringList{"A", "B", "C"};
        // C~A, B only ~C: the first pass adds C, the second B.
        QTest::newRow("zweiter-durchgang") << einzel(".p1", "h1.a") << einzel(".p2", "h1.b")
                                           << einzel(".p1", "h1.a", ",{'name':'P2','selektor':'.p2','ist_preis':true},{'name':'T2','selektor':'h1.b'}")
                                           << QStringList{"A", "C", "B"};
    }
    void plan_einfache_verknuepfung() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(QStringList, namen);
        variante("A", a);
        variante("B", b);
        variante("C", c);
        const Json plan = db->varianten_zusammenfuehrungsplan(DOMAIN);
        QCOMPARE(plan.size(), size_t(1));
        QCOMPARE(texte(plan.at(0).at("namen")), namen);
        QCOMPARE(texte(plan.at(0).at("nachweis")), (QStringList{"preis", "bezeichnung"}));
        // The united price field holds every price position of the group.
        QCOMPARE(plan.at(0).at("felder").at(0).at("name"), Json("Preis"));
        // The group knows two price positions, .p1 and .p2. One becomes the main selector, which
        // leaves one alternative.
        QCOMPARE(plan.at(0).at("felder").at(0).at("selektor_alt").size(), size_t(1));
    }

    // Eight variants give two groups of two; the other four stay out for different reasons.
    void plan_aussenseiter_und_arten() {
        // Names chosen so that the tier variants come first in name order.
        variante("A staffel 1", staffel(".p", ".tier-price", "h1.t"), "staffel");
        variante("A staffel 2", staffel(".p", ".tier-price", "h1.t"), "staffel");
        // Alike tier variant without a plain price field, and one of unknown kind.
        variante("B ohne preis", "[{'name':'SP','selektor':'.tier-price','ist_preis':true},{'name':'T','selektor':'h1.t'}]",
                 "staffel");
        // C and D have identical field lists and still form no group with each other.
        variante("C unbekannt", "[{'name':'T','selektor':'h1.t'},{'name':'G','selektor':'.grundpreis','ist_preis':true}]",
                 "unbekannt");
        variante("D unbekannt", "[{'name':'T','selektor':'h1.t'},{'name':'G','selektor':'.grundpreis','ist_preis':true}]",
                 "unbekannt");
        variante("E einzel 1", einzel(".p", "h1.t"));
        variante("E einzel 2", einzel(".p", "h1.t"));
        // Shares the title position h1.t with both E variants, but its price position differs. A
        // common title alone does not make variants alike.
        variante("F allein", einzel(".anders", "h1.t"));
        const Json plan = db->varianten_zusammenfuehrungsplan(DOMAIN);
        QCOMPARE(plan.size(), size_t(2));
        // The plan lists the single price kind first, whatever the names. Merging relies on the
        // order of groups, because the last one sets the shop template.
        QCOMPARE(plan.at(0).at("art"), Json("einzel"));
        QCOMPARE(texte(plan.at(0).at("namen")), (QStringList{"E einzel 1", "E einzel 2"}));
        QCOMPARE(plan.at(1).at("art"), Json("staffel"));
        QCOMPARE(texte(plan.at(1).at("namen")), (QStringList{"A staffel 1", "A staffel 2"}));
        QCOMPARE(texte(plan.at(1).at("nachweis")), (QStringList{"preis", "staffelpreis", "bezeichnung"}));
    }

    // ---- Merging -----------------------------------------------------------------------

    void zusammenfuehren_ohne_gruppen() {
        // Empty plan: nothing changes.
        variante("Einzelpreis", einzel(".p", "h1.t"));
        const QString vorher = stand();
        // Without a second argument the merge computes its own plan; the next call passes an empty
        // one. Both return the full summary with zeros.
        QCOMPARE(k(db->varianten_zusammenfuehren(DOMAIN)), QStringLiteral("{\"gruppen\":0,\"entfernt\":0,\"artikel\":0}"));
        QCOMPARE(k(db->varianten_zusammenfuehren(DOMAIN, Json::array())),
                 QStringLiteral("{\"gruppen\":0,\"entfernt\":0,\"artikel\":0}"));
        QCOMPARE(stand(), vorher);

        // With a second alike variant the plan is computed and carried out.
        variante("Zweite", einzel(".p", "h1.t", ",{'name':'Größe','selektor':'.groesse'}"));
        const qint64 q1 = quelle("Zweite");
        const qint64 q2 = quelle("Einzelpreis");
        // Taken before the merge, since afterwards one variant is left and the plan would be
        // empty.
        const Json plan = db->varianten_zusammenfuehrungsplan(DOMAIN);
        // One moved source: q1 came from "Zweite", while q2 was already bound to the target and is
        // not counted.
        QCOMPARE(k(db->varianten_zusammenfuehren(DOMAIN)), QStringLiteral("{\"gruppen\":1,\"entfernt\":1,\"artikel\":1}"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(variantennamen(), QStringList{"Einzelpreis"});
        QCOMPARE(bindung(q1), QStringLiteral("Einzelpreis/2025-02-02T00:00:00"));
        QCOMPARE(bindung(q2), QStringLiteral("Einzelpreis/2025-02-02T00:00:00"));

        // The target keeps its origin and creation time and takes the slim united fields.
        const db::Zeile z = variantenzeile("Einzelpreis");
        const QString schlank = k(Datenbank::_schlank(plan.at(0).at("felder")));
        QCOMPARE(db::text_oder(z, u"geaendert_am"), JETZT);
        QCOMPARE(db::text_oder(z, u"angelegt_am"), QStringLiteral("2025-01-01T00:00:00"));
        QCOMPARE(db::text_oder(z, u"herkunft_nr"), QStringLiteral("N1"));
        QCOMPARE(db::text_oder(z, u"art"), QStringLiteral("einzel"));
        const QString gespeichert = db::text_oder(z, u"felder_json");
        // Reading and writing the stored text again removes its spacing, so this compares fields
        // and key order. The spacing is checked separately below.
        QCOMPARE(k(j(gespeichert)), schlank);
        // Stored with ", " and non-ASCII kept, as every template list is.
        QVERIFY(gespeichert.contains(QStringLiteral("\"name\": \"Größe\"")));
        // The plan holds a `wert` for the product picture; slimming has to remove it before the
        // list is stored.
        QVERIFY(!gespeichert.contains(QStringLiteral("wert")));
        // The shop template receives exactly the text stored in the target, with the same change
        // time.
        QCOMPARE(shopvorlage(), gespeichert + u'@' + JETZT);
    }

    // Every row is a group that must leave the database untouched, next to existing variants A and
    // B. One unknown name, such as X, skips the group as a whole, so B is not merged either. "b"
    // does not find "B". The names A and A shrink to one variant, which leaves nothing to merge.
    void uebersprungene_gruppen_data() {
        QTest::addColumn<QString>("gruppe");
        const QString felder = QStringLiteral("'felder':[{'name':'Preis','selektor':'.neu','ist_preis':true}]");
        QTest::newRow("ziel-fehlt") << QStringLiteral("{'namen':['A','B'],%1}").arg(felder);
        QTest::newRow("ziel-leer") << QStringLiteral("{'namen':['A','B'],'ziel':'',%1}").arg(felder);
        QTest::newRow("ziel-nicht-in-namen") << QStringLiteral("{'namen':['A','B'],'ziel':'C',%1}").arg(felder);
        QTest::newRow("doppelter-name") << QStringLiteral("{'namen':['A','A'],'ziel':'A',%1}").arg(felder);
        QTest::newRow("variante-fehlt") << QStringLiteral("{'namen':['A','B','X'],'ziel':'A',%1}").arg(felder);
        QTest::newRow("gross-klein") << QStringLiteral("{'namen':['A','b'],'ziel':'A',%1}").arg(felder);
        QTest::newRow("ohne-felder") << QStringLiteral("{'namen':['A','B'],'ziel':'A'}");
        QTest::newRow("leere-felder") << QStringLiteral("{'namen':['A','B'],'ziel':'A','felder':[]}");
        QTest::newRow("name-kein-text") << QStringLiteral("{'namen':['A','B',7],'ziel':'A',%1}").arg(felder);
        QTest::newRow("kein-satz") << QStringLiteral("['A','B']");
    }
    void uebersprungene_gruppen() {
        QFETCH(QString, gruppe);
        variante("A", einzel(".p", "h1.t"));
        variante("B", einzel(".p", "h1.t"));
        // Gives the merge something to move, so that a wrongly executed group would also show in
        // the bindings.
        quelle("B");
        const QString vorher = stand();
        const Json ergebnis = db->varianten_zusammenfuehren(DOMAIN, Json::array({j(gruppe)}));
        // `gruppen` counts the groups passed in, including skipped ones. Only the other two
        // numbers tell whether anything happened.
        QCOMPARE(k(ergebnis), QStringLiteral("{\"gruppen\":1,\"entfernt\":0,\"artikel\":0}"));
        QCOMPARE(stand(), vorher);
    }

    // Shows what the merge takes from a handwritten group and which sources it leaves alone.
    void drei_namen_und_fremde_bindungen() {
        variante("A", einzel(".p", "h1.t"));
        variante("B", einzel(".p", "h1.t"));
        variante("C", einzel(".p", "h1.t"));
        variante("D", einzel(".p", "h1.t"));
        const qint64 von_b = quelle("B");
        const qint64 von_c1 = quelle("C");
        const qint64 von_c2 = quelle("C");
        const qint64 schon_a = quelle("A");
        const qint64 ohne = quelle("");
        const qint64 von_d = quelle("D");
        // Bound to C, but a source of another retailer.
        const qint64 fremd = quelle("C", QStringLiteral("https://www.anderer.test/p"));
        // The repeated A is dropped, leaving A, B and C. After the quotes are swapped,
        // `selektor_alt` is a string that itself contains JSON, [".alt"], and it is stored as a
        // real list. Likewise `ist_preis` 1 becomes true, `wert` disappears and the picture field
        // is appended.
        const Json gruppe = j("{'namen':['A','B','C','A'],'ziel':'A','art':'staffel',"
                              "'felder':[{'name':'Preis','selektor':'.neu','selektor_alt':'[\\'.alt\\']','ist_preis':1,'wert':'9'}],"
                              "'entfernen':['D'],'artikel':99}");
        // Removed are B and C. Moved are von_b, von_c1 and von_c2, so 3; the 99 given in the group
        // is ignored.
        QCOMPARE(k(db->varianten_zusammenfuehren(DOMAIN, Json::array({gruppe}))),
                 QStringLiteral("{\"gruppen\":1,\"entfernt\":2,\"artikel\":3}"));
        // `entfernen` is not read: D stays.
        QCOMPARE(variantennamen(), (QStringList{"A", "D"}));
        for (const qint64 id : {von_b, von_c1, von_c2, schon_a})
            QCOMPARE(bindung(id), QStringLiteral("A/2025-02-02T00:00:00"));
        QCOMPARE(bindung(ohne), QStringLiteral("/2025-02-02T00:00:00"));
        QCOMPARE(bindung(von_d), QStringLiteral("D/2025-02-02T00:00:00"));
        // The name alone does not select a source. This one belongs to another host, so it stays
        // at C although this domain's C is gone.
        QCOMPARE(bindung(fremd), QStringLiteral("C/2025-02-02T00:00:00"));
        const db::Zeile z = variantenzeile("A");
        // The kind given in the group replaces the stored "einzel".
        QCOMPARE(db::text_oder(z, u"art"), QStringLiteral("staffel"));
        QCOMPARE(db::text_oder(z, u"felder_json"),
                 QStringLiteral("[{\"name\": \"Preis\", \"selektor\": \".neu\", \"selektor_alt\": [\".alt\"], "
                                "\"ist_preis\": true}, {\"name\": \"Produktbild\", \"selektor\": \"@image\", "
                                "\"selektor_alt\": [], \"ist_preis\": false}]"));
    }

    // `art` is inserted into the JSON as it stands, so '' is an empty string and null is null. In
    // both cases the kind follows from the fields, where the position @staffelpreis means tier
    // prices. A kind that is given wins even against such fields.
    void art_aus_feldern_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("leer-einzel") << "''" << "[{'name':'Preis','selektor':'.p','ist_preis':true}]" << "einzel";
        QTest::newRow("fehlt-staffel") << "null" << "[{'name':'Staffelpreis','selektor':'@staffelpreis','ist_preis':true}]"
                                       << "staffel";
        QTest::newRow("gegeben") << "'einzel'" << "[{'name':'Staffelpreis','selektor':'@staffelpreis','ist_preis':true}]"
                                 << "einzel";
    }
    void art_aus_feldern() {
        QFETCH(QString, art);
        QFETCH(QString, felder);
        QFETCH(QString, gespeichert);
        // Starts as "unbekannt", a value no row expects, so a merge that left the kind alone would
        // fail.
        variante("A", einzel(".p", "h1.t"), "unbekannt");
        variante("B", einzel(".p", "h1.t"));
        const Json gruppe = j(QStringLiteral("{'namen':['A','B'],'ziel':'A','art':%1,'felder':%2}").arg(art, felder));
        db->varianten_zusammenfuehren(DOMAIN, Json::array({gruppe}));
        QCOMPARE(db::text_oder(variantenzeile("A"), u"art"), gespeichert);
    }

    void beide_arten_letzte_gruppe_fuer_shopvorlage() {
        variante("Einzelpreis", einzel(".p", "h1.t"));
        variante("E2", einzel(".p", "h1.t"));
        variante("Staffelpreis", staffel(".p", ".tier-price", "h1.t"), "staffel");
        variante("S2", staffel(".p", ".tier-price", "h1.t"), "staffel");
        // An existing row with recognisable old values: both columns have to be overwritten, and
        // the count at the end shows that no second row was added.
        db->con.ausfuehren(u"INSERT INTO shop_vorlage (domain, felder_json, geaendert_am) VALUES (?, '[]', 'alt')",
                           {DOMAIN});
        db->con.commit();
        const Json plan = db->varianten_zusammenfuehrungsplan(DOMAIN);
        QCOMPARE(plan.size(), size_t(2));
        QCOMPARE(k(db->varianten_zusammenfuehren(DOMAIN, plan)), QStringLiteral("{\"gruppen\":2,\"entfernt\":2,\"artikel\":0}"));
        QCOMPARE(variantennamen(), (QStringList{"Einzelpreis", "Staffelpreis"}));
        QCOMPARE(db::text_oder(variantenzeile("Einzelpreis"), u"geaendert_am"), JETZT);
        const db::Zeile s = variantenzeile("Staffelpreis");
        QCOMPARE(db::text_oder(s, u"geaendert_am"), JETZT);
        QCOMPARE(db::text_oder(s, u"art"), QStringLiteral("staffel"));
        // Both groups write the shop template. The tier group comes second in the plan, so its
        // list is the one that remains.
        QCOMPARE(shopvorlage(), db::text_oder(s, u"felder_json") + u'@' + JETZT);
        QCOMPARE(db->con.wert(u"SELECT COUNT(*) FROM shop_vorlage"), Wert(qint64(1)));
    }

    // A later group that names an earlier target also moves the sources just moved to it.
    void spaetere_gruppe_sieht_fruehere_verschiebung() {
        for (const char* n : {"A", "B", "C"}) variante(n, einzel(".p", "h1.t"));
        const qint64 von_b = quelle("B");
        const qint64 von_a = quelle("A");
        const QString felder = QStringLiteral("'felder':[{'name':'Preis','selektor':'.p','ist_preis':true}]");
        const Json gruppen = Json::array({j(QStringLiteral("{'namen':['A','B'],'ziel':'A',%1}").arg(felder)),
                                          j(QStringLiteral("{'namen':['A','C'],'ziel':'C',%1}").arg(felder))});
        // Three moves for two sources: the first group moves von_b to A, the second moves von_b
        // and von_a to C. A source that moves twice counts twice.
        QCOMPARE(k(db->varianten_zusammenfuehren(DOMAIN, gruppen)),
                 QStringLiteral("{\"gruppen\":2,\"entfernt\":2,\"artikel\":3}"));
        QCOMPARE(variantennamen(), QStringList{"C"});
        QCOMPARE(bindung(von_b), QStringLiteral("C/2025-02-02T00:00:00"));
        QCOMPARE(bindung(von_a), QStringLiteral("C/2025-02-02T00:00:00"));
    }

    void fehler_macht_alles_rueckgaengig_data() {
        QTest::addColumn<QString>("zweite_felder");
        QTest::addColumn<bool>("ausloeser");
        // A statement of the second group fails.
        QTest::newRow("anweisung") << "[{'name':'Preis','selektor':'.p','ist_preis':true}]" << true;
        // The second group's field list cannot be slimmed (a field without a name).
        QTest::newRow("feldliste") << "[{'selektor':'.p','ist_preis':true}]" << false;
    }
    void fehler_macht_alles_rueckgaengig() {
        QFETCH(QString, zweite_felder);
        QFETCH(bool, ausloeser);
        for (const char* n : {"A", "B", "C", "D"}) variante(n, einzel(".p", "h1.t"));
        quelle("B");
        quelle("D");
        if (ausloeser) {
            // Fires for D alone, so the first group and the start of the second go through and
            // there is work to undo. RAISE(ABORT) takes back just the failing statement and leaves
            // the transaction open, so the merge itself has to roll back the rest.
            db->con.ausfuehren(u"CREATE TRIGGER kein_loeschen BEFORE DELETE ON vorlage_variante WHEN old.name = 'D' "
                               u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
            // Committed beforehand, so the trigger is not part of what the merge rolls back.
            db->con.commit();
        }
        const QString vorher = stand();
        // The first group is valid and would change A, B and a binding. Without it, unchanged
        // contents would prove little.
        const Json gruppen = Json::array(
            {j("{'namen':['A','B'],'ziel':'A','felder':[{'name':'Preis','selektor':'.neu','ist_preis':true}]}"),
             j(QStringLiteral("{'namen':['C','D'],'ziel':'C','felder':%1}").arg(zweite_felder))});
        bool geworfen = false;
        try {
            db->varianten_zusammenfuehren(DOMAIN, gruppen);
        } catch (const basis::Fehler&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        // A transaction left open would still hold the first group, and the next commit on this
        // connection would write it.
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(stand(), vorher);
        // A later commit makes nothing of the failed call durable.
        db->con.commit();
        QCOMPARE(stand(), vorher);
    }

    void gruppen_keine_liste() {
        variante("A", einzel(".p", "h1.t"));
        const QString vorher = stand();
        // An object in place of the list is an input error and throws, unlike an unusable group
        // inside a list, which is skipped.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->varianten_zusammenfuehren(DOMAIN, j("{'namen':['A']}")));
        QCOMPARE(stand(), vorher);
    }
};

// Runs the tests with a core application, without any GUI. The .moc include below is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVorlagenZusammenfuehren)
#include "test_vorlagen_zusammenfuehren.moc"
