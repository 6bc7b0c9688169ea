// The abbreviation dictionary: the built-in tables, seeding and refilling, the user's own
// entries, searching and counting.
#include "basis/text.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "matcher/tabellen.h"

#include <QSet>
#include <QtTest>

#include <memory>

using db::Datenbank;
using db::als_text;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

// Each test gets a new database, which its opening has already filled with the 143 built-in
// entries. An entry is identified by kurz and art together, and eigen tells the user's entries (1)
// from the built-in ones (0). Most expected counts are worked out from 143.
class TestWoerterbuch : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so it is also destroyed before it if cleanup() did not run.
    std::unique_ptr<Datenbank> db;

    // The condition becomes part of the SQL text; the default "1" is true for every row and counts
    // the whole table. COUNT(*) yields a number even without matches, so the result can be
    // dereferenced.
    qint64 anzahl(const char* bedingung = "1") {
        return *db::als_ganz(db->con.wert(s("SELECT COUNT(*) FROM abkuerzung WHERE ") + s(bedingung)));
    }
    // Looks for the exact stored form, so kurz must be given trimmed and in lower case. The result
    // is empty if there is no such row.
    std::optional<db::Zeile> eintrag(const QString& kurz, const QString& art = s("abkuerzung")) {
        return db->con.erste(u"SELECT * FROM abkuerzung WHERE kurz = ? AND art = ?", {kurz, art});
    }
    // Commits at once, so that a later check for an open transaction judges the tested call and
    // not this deletion.
    void leeren() {
        db->con.ausfuehren(u"DELETE FROM abkuerzung");
        db->con.commit();
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // Opening the database also seeds the dictionary.
        db = std::make_unique<Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    void cleanup() {
        // The connection must be closed before the folder with its file is removed.
        db.reset();
        ordner.reset();
    }

    // --- built-in tables -----------------------------------------------------------------

    void eingebaute_tabellen_data() {
        QTest::addColumn<int>("tabelle");
        QTest::addColumn<int>("paare");
        // Number of different long forms. It is smaller than the number of pairs because several
        // short forms may share one, as "hae" and "hähn" both lead to "hähnchen".
        QTest::addColumn<int>("langformen");
        // Short forms that map to themselves, in table order, because the lists are compared
        // element by element.
        QTest::addColumn<QStringList>("selbst");
        QTest::newRow("abkuerzungen") << 0 << 125 << 111
                                      << s("frisch salat rind kalb milch quark mehl öl essig senf reis brot cola tee bio zart paniert roh")
                                             .split(u' ');
        QTest::newRow("synonyme") << 1 << 18 << 10 << QStringList{s("flasche"), s("bio")};
    }
    void eingebaute_tabellen() {
        QFETCH(int, tabelle);
        QFETCH(int, paare);
        QFETCH(int, langformen);
        QFETCH(QStringList, selbst);
        const auto& t = tabelle == 0 ? matcher::ABKUERZUNGEN() : matcher::SYNONYME();
        QCOMPARE(int(t.size()), paare);
        QSet<QString> kurz, lang;
        QStringList auf_sich_selbst;
        for (const auto& [k, l] : t) {
            QVERIFY2(!kurz.contains(k), qPrintable(k));  // a mapping: every short form once
            kurz.insert(k);
            lang.insert(l);
            for (const QString& x : {k, l}) {
                // Both sides must already be trimmed and in lower case, the same form in which the
                // user's entries are stored.
                QCOMPARE(x, basis::klein(basis::trimmen(x)));
                QVERIFY(!x.isEmpty());
            }
            if (k == l) auf_sich_selbst << k;
        }
        QCOMPARE(int(lang.size()), langformen);
        QCOMPARE(auf_sich_selbst, selbst);
    }

    // The tables are sequences with a fixed order, not sorted maps. First, last and two
    // neighbouring entries are checked, so an insertion or a swap near them shows up.
    void eingebaute_reihenfolge() {
        const auto& a = matcher::ABKUERZUNGEN();
        QCOMPARE(a.front(), std::make_pair(s("pom"), s("pommes")));
        QCOMPARE(a.back(), std::make_pair(s("gan"), s("ganz")));
        QCOMPARE(a[34], std::make_pair(s("hae"), s("hähnchen")));
        QCOMPARE(a[35], std::make_pair(s("hähn"), s("hähnchen")));
        const auto& y = matcher::SYNONYME();
        QCOMPARE(y.front(), std::make_pair(s("tiefgefroren"), s("tiefgekühlt")));
        QCOMPARE(y.back(), std::make_pair(s("oekologisch"), s("bio")));
    }

    // --- seeding and refilling -----------------------------------------------------------

    void grundstock_beim_oeffnen() {
        // 125 abbreviations and 18 synonyms make 143.
        QCOMPARE(anzahl(), 143);
        QCOMPARE(anzahl("art = 'abkuerzung'"), 125);
        QCOMPARE(anzahl("art = 'synonym'"), 18);
        QCOMPARE(anzahl("eigen = 0"), 143);
        // Seeding again finds entries and leaves them.
        QCOMPARE(db->woerterbuch_grundstock(), 0);
        QCOMPARE(anzahl(), 143);

        leeren();
        QCOMPARE(db->woerterbuch_grundstock(), 143);
        QCOMPARE(anzahl(), 143);
        QVERIFY(!db->con.in_transaktion());

        // The mapping holds every built-in pair of its kind.
        db::Woerterbuch abk = db->woerterbuch(s("abkuerzung"));
        db::Woerterbuch erwartet = matcher::ABKUERZUNGEN();
        // Both sides are sorted copies, so only the content of the mapping is compared and not the
        // order in which it is read.
        std::sort(abk.begin(), abk.end());
        std::sort(erwartet.begin(), erwartet.end());
        QCOMPARE(abk, erwartet);
    }

    // Seeding acts on an empty table only. With 142 entries left it adds nothing, so an entry the
    // user deleted does not return.
    void grundstock_laesst_geaenderte_tabelle() {
        db->abkuerzung_loeschen(s("pom"));
        QCOMPARE(db->woerterbuch_grundstock(), 0);
        QVERIFY(!eintrag(s("pom")));
        // A reopening does not bring it back either.
        const QString pfad = db->pfad;
        // The path was copied first because it belongs to the object destroyed here. Without this
        // reset, make_unique would open the second connection while the first was still open.
        db.reset();
        db = std::make_unique<Datenbank>(pfad);
        QVERIFY(!eintrag(s("pom")));
        QCOMPARE(anzahl(), 142);
    }

    // With true, missing built-in entries return while existing ones keep the user's text. tk
    // stays "tiefkühlkost", pom returns as built-in, and xyz makes the total 144.
    void ergaenzen_behaelt_eigene() {
        QVERIFY(db->abkuerzung_setzen(s("tk"), s("tiefkühlkost")).first);
        QVERIFY(db->abkuerzung_setzen(s("xyz"), s("eigenes")).first);
        db->abkuerzung_loeschen(s("pom"));
        // The result is 143 although only pom was missing, so it counts the built-in entries
        // handled and not the rows changed.
        QCOMPARE(db->woerterbuch_zuruecksetzen(true), 143);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(als_text((*eintrag(s("tk")))[u"lang"]), s("tiefkühlkost"));
        QCOMPARE(*db::als_ganz((*eintrag(s("tk")))[u"eigen"]), 1);
        QCOMPARE(als_text((*eintrag(s("pom")))[u"lang"]), s("pommes"));
        QCOMPARE(*db::als_ganz((*eintrag(s("pom")))[u"eigen"]), 0);
        QCOMPARE(*db::als_ganz((*eintrag(s("xyz")))[u"eigen"]), 1);
        QCOMPARE(anzahl(), 144);
    }

    // With false, a built-in entry the user changed gets its text back and loses its eigen mark.
    // xyz has no built-in counterpart and is left alone.
    void ueberschreiben_stellt_eingebaute_her() {
        QVERIFY(db->abkuerzung_setzen(s("tk"), s("tiefkühlkost")).first);
        QVERIFY(db->abkuerzung_setzen(s("xyz"), s("eigenes")).first);
        QCOMPARE(db->woerterbuch_zuruecksetzen(false), 143);
        const auto tk = eintrag(s("tk"));
        QCOMPARE(als_text((*tk)[u"lang"]), s("tiefgekühlt"));
        QCOMPARE(*db::als_ganz((*tk)[u"eigen"]), 0);
        QCOMPARE(*db::als_ganz((*eintrag(s("xyz")))[u"eigen"]), 1);
        QCOMPARE(anzahl(), 144);
        // The pair is the total and the number of own entries: 143 built-in plus xyz, of which
        // only xyz is own.
        QCOMPARE(db->abkuerzungen_anzahl(), std::make_pair(qint64(144), qint64(1)));
    }

    // --- reading -------------------------------------------------------------------------

    void beide_arten_im_woerterbuch() {
        // tk, fl and bio stand under both kinds: twice in the table, once in the mapping.
        QCOMPARE(anzahl("kurz IN ('tk', 'fl', 'bio')"), 6);
        const db::Woerterbuch alle = db->woerterbuch();
        // 143 rows minus the three short forms that occur under both kinds leave 140.
        QCOMPARE(int(alle.size()), 140);
        QSet<QString> kurz;
        for (const auto& [k, l] : alle) kurz.insert(k);
        QCOMPARE(int(kurz.size()), 140);
        QCOMPARE(int(db->woerterbuch(s("synonym")).size()), 18);
        // An unknown kind gives an empty mapping, not an error.
        QVERIFY(db->woerterbuch(s("gibt es nicht")).empty());
    }

    // The expected hits refer to the five entries that suche() inserts. They are sorted by kind
    // and then by short form, where "_" comes before the letters, so a_c stands ahead of axc.
    void suche_data() {
        QTest::addColumn<QString>("suchtext");
        QTest::addColumn<QStringList>("treffer");  // "art:kurz" in result order
        QTest::newRow("leer: alle nach Art und Kurzform")
            << QString() << QStringList{s("abkuerzung:a_c"), s("abkuerzung:axc"), s("abkuerzung:ayc"), s("abkuerzung:käse"), s("synonym:zz")};
        QTest::newRow("Grossschreibung") << s("AX") << QStringList{s("abkuerzung:axc")};
        // SQLite's LIKE ignores case for ASCII letters only, so this row fails if Ä is not lowered
        // beforehand. The entry matches in both its short and long form but is listed once.
        QTest::newRow("Umlaut gross") << s("KÄS") << QStringList{s("abkuerzung:käse")};
        // ayc is found through "zweite" and zz through "zwei"; neither short form contains the
        // text.
        QTest::newRow("in der Langform") << s("ZWEI") << QStringList{s("abkuerzung:ayc"), s("synonym:zz")};
        // The underscore matches any one character, so it finds axc and ayc as well as itself.
        QTest::newRow("_ ist Platzhalter") << s("a_c") << QStringList{s("abkuerzung:a_c"), s("abkuerzung:axc"), s("abkuerzung:ayc")};
        QTest::newRow("% ist Platzhalter") << s("%") << QStringList{s("abkuerzung:a_c"), s("abkuerzung:axc"), s("abkuerzung:ayc"), s("abkuerzung:käse"), s("synonym:zz")};
        // The leading blank is part of the text searched for, and no entry contains it.
        QTest::newRow("nicht getrimmt") << s(" axc") << QStringList{};
        QTest::newRow("Anfuehrungszeichen bleibt Text") << s("' OR '1'='1") << QStringList{};
    }
    void suche() {
        QFETCH(QString, suchtext);
        QFETCH(QStringList, treffer);
        // Without this the built-in entries would turn up among the hits.
        leeren();
        // The entries go in out of order, so the expected order can only come from the query.
        QVERIFY(db->abkuerzung_setzen(s("ayc"), s("zweite")).first);
        QVERIFY(db->abkuerzung_setzen(s("axc"), s("erste")).first);
        QVERIFY(db->abkuerzung_setzen(s("a_c"), s("dritte")).first);
        QVERIFY(db->abkuerzung_setzen(s("zz"), s("zwei"), s("synonym")).first);
        QVERIFY(db->abkuerzung_setzen(s("käse"), s("hartkäse")).first);
        QStringList gefunden;
        for (const db::WoerterbuchEintrag& e : db->woerterbuch_eintraege(suchtext)) {
            gefunden << e.art + u':' + e.kurz;
            QCOMPARE(e.eigen, 1);
        }
        QCOMPARE(gefunden, treffer);
    }

    void suche_in_eingebauten() {
        QStringList gefunden;
        for (const db::WoerterbuchEintrag& e : db->woerterbuch_eintraege(s("KÄS"))) {
            gefunden << e.art + u':' + e.kurz + u'=' + e.lang;
            QCOMPARE(e.eigen, 0);
        }
        // All three are found through the long form "käse", since none of the short forms contains
        // "käs". The extra parentheses keep the commas of the list from splitting the macro's
        // arguments.
        QCOMPARE(gefunden, (QStringList{s("abkuerzung:kaes=käse"), s("abkuerzung:kse=käse"), s("synonym:kaese=käse")}));
    }

    // --- own entries ---------------------------------------------------------------------

    void setzen_abgelehnt_data() {
        QTest::addColumn<QString>("kurz");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("meldung");
        const QString beide = s("Bitte beide Felder ausfüllen.");
        const QString gleich = s("Kurz- und Langform sind identisch.");
        QTest::newRow("kurz leer") << QString() << s("pommes") << beide;
        // The short form pom exists as a built-in entry, so a refused call must also leave an
        // existing entry alone.
        QTest::newRow("lang leer") << s("pom") << s("") << beide;
        // Tab and no-break space count as blank too, so nothing is left after trimming.
        QTest::newRow("nur Leerraum") << s(" \t\u00a0") << s("pommes") << beide;
        // The two forms are compared after trimming and lowering, when both read "salz".
        QTest::newRow("gleich nach Kleinschreibung") << s("Salz") << s(" salz ") << gleich;
        QTest::newRow("gleich mit Umlaut") << s("ÖL") << s("öl") << gleich;
    }
    void setzen_abgelehnt() {
        QFETCH(QString, kurz);
        QFETCH(QString, lang);
        QFETCH(QString, meldung);
        QCOMPARE(db->abkuerzung_setzen(kurz, lang), std::make_pair(false, meldung));
        QCOMPARE(anzahl(), 143);
        // The total alone would not reveal a built-in entry that was overwritten, but its eigen
        // mark would.
        QCOMPARE(anzahl("eigen = 1"), 0);
    }

    void setzen_speichert_getrimmt_und_klein() {
        const db::Antwort a = db->abkuerzung_setzen(s("  TK-Pom "), s(" Tiefkühl ÄPFEL\t"));
        // The message quotes the stored forms, not the input. Outer blanks and the tab are gone,
        // the blank inside the long form stays.
        QCOMPARE(a, std::make_pair(true, s("„tk-pom“ wird jetzt als „tiefkühl äpfel“ gelesen.")));
        QVERIFY(!db->con.in_transaktion());
        const auto e = eintrag(s("tk-pom"));
        QVERIFY(e);
        QCOMPARE(als_text((*e)[u"lang"]), s("tiefkühl äpfel"));
        QCOMPARE(*db::als_ganz((*e)[u"eigen"]), 1);
        QCOMPARE(db->abkuerzungen_anzahl(), std::make_pair(qint64(144), qint64(1)));
    }

    // Setting an existing short form replaces the row of that kind, so the total stays 143 and the
    // entry becomes the user's own. The kind defaults to "abkuerzung", which leaves the synonym of
    // the same name untouched.
    void setzen_ueber_eingebauten() {
        QVERIFY(db->abkuerzung_setzen(s("TK"), s("Tiefkühlkost")).first);
        QCOMPARE(anzahl("kurz = 'tk'"), 2);  // the synonym tk stays apart
        const auto e = eintrag(s("tk"));
        QCOMPARE(als_text((*e)[u"lang"]), s("tiefkühlkost"));
        QCOMPARE(*db::als_ganz((*e)[u"eigen"]), 1);
        const auto syn = eintrag(s("tk"), s("synonym"));
        QCOMPARE(als_text((*syn)[u"lang"]), s("tiefgekühlt"));
        QCOMPARE(*db::als_ganz((*syn)[u"eigen"]), 0);
        QCOMPARE(anzahl(), 143);
    }

    // Deleting takes the short form literally, unlike setting, which trims and lowers it. The
    // first two calls therefore remove nothing; the later ones remove tk once per kind, and 143
    // becomes 141.
    void loeschen_genau() {
        db->abkuerzung_loeschen(s(" tk"));  // no trimming
        db->abkuerzung_loeschen(s("TK"));   // no lower-casing
        QCOMPARE(anzahl(), 143);
        db->abkuerzung_loeschen(s("tk"));
        QVERIFY(!db->con.in_transaktion());
        QVERIFY(!eintrag(s("tk")));
        QVERIFY(eintrag(s("tk"), s("synonym")));
        db->abkuerzung_loeschen(s("tk"));  // gone already: no error
        db->abkuerzung_loeschen(s("tk"), s("synonym"));
        QCOMPARE(anzahl(), 141);
    }

    // With no rows both counts must be 0 and not a missing value, which is what an SQL SUM over no
    // rows would give.
    void anzahl_leerer_tabelle() {
        leeren();
        QCOMPARE(db->abkuerzungen_anzahl(), std::make_pair(qint64(0), qint64(0)));
        QVERIFY(db->woerterbuch().empty());
        QVERIFY(db->woerterbuch_eintraege().empty());
    }
};

QTEST_GUILESS_MAIN(TestWoerterbuch)
#include "test_woerterbuch.moc"
