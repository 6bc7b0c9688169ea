// The template manager's stored problem lists and the texts it shows about a template run:
// the store's exact bytes and its tolerance of damaged values, the derivation of a retailer's
// problems from its sources, the live counters and lines, the summary line and the report
// boxes' texts, and the timing settings a run starts with.

#include "basis/json.h"
#include "db/datenbank.h"
#include "vorlagen/handlungsbedarf.h"
#include "vorlagen/laufbericht.h"

#include "bib/datenordner.h"
#include "sprache/sprache.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;

namespace {

// Decodes the literal as UTF-8, so umlauts and signs such as "×", "·" or "→" in the expected texts
// compare as real characters.
QString s(const char* t) { return QString::fromUtf8(t); }
// For literals written in a test; rows fetched as QString go to json_lesen through toStdString
// instead, which yields UTF-8 as well.
Json j(const char* text) { return basis::json_lesen(text); }
// Comparing the text rather than the values makes key order, null against a missing key, and 1
// against true part of each check.
QString kompakt(const Json& w) { return basis::json_qtext(w, basis::JsonStil::kompakt); }

}  // namespace

// Each test works on its own database: sources go in through quelle, a raw store value through
// einstellung_setzen, and the functions under test read both back. The tests on live counters,
// summary line and box texts need only Json records. The interface language is the one state that
// outlives a test, because cleanup does not touch it; a test that changes it has to restore German
// itself, since the expected texts of the others are German.
class TestVorlagenHandlungsbedarf : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that even without cleanup the database would be destroyed
    // first: members go in reverse order of declaration.
    std::unique_ptr<Datenbank> db;

    qint64 quelle(const char* nummer, const char* url, const Wert& status, const Wert& preis, const QString& vorlage = QString()) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, letzter_status, letzter_preis, "
                           u"vorlage_name) VALUES (?, ?, ?, ?, ?, ?)",
                           {s(nummer), s("Ding ") + s(nummer), s(url), status, preis, vorlage});
        // Taken directly after the insert, before another statement could change which row counts
        // as the last one.
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // The fallback "<fehlt>" tells a setting that was never written from one stored as empty text;
    // ableitung depends on that difference.
    QString gespeichert() { return db->einstellung(s("vorlagen_handlungsbedarf"), s("<fehlt>")); }

private slots:
    // Qt Test calls this before every test function and also before every data row, so the six
    // rows of speicher_beschaedigt, for example, do not see each other's settings.
    void init() {
        // The folder object has to exist before the database, which is constructed without being
        // told a path.
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        // The reverse order of init: the database goes while its folder object still exists.
        db.reset();
        ordner.reset();
    }

    // --- The store

    void artikel_id_data() {
        // The result 0 stands for "no usable id", the value on which problem_speichern drops a
        // record. Numbers count when they are whole, whether written 7 or 7.0, and so does digit
        // text with blanks around it. Everything else gives 0 instead of an approximation.
        QTest::addColumn<QString>("eintrag");
        QTest::addColumn<qint64>("id");
        QTest::newRow("zahl") << s(R"({"artikel_id": 7})") << qint64(7);
        QTest::newRow("ganze kommazahl") << s(R"({"artikel_id": 7.0})") << qint64(7);
        // A fraction is refused, not cut to 7, which would point to a different article.
        QTest::newRow("bruch") << s(R"({"artikel_id": 7.5})") << qint64(0);
        QTest::newRow("zifferntext") << s(R"({"artikel_id": " 12 "})") << qint64(12);
        QTest::newRow("kein zahltext") << s(R"({"artikel_id": "zwölf"})") << qint64(0);
        QTest::newRow("leer") << s(R"({"artikel_id": ""})") << qint64(0);
        QTest::newRow("null") << s(R"({"artikel_id": null})") << qint64(0);
        // A boolean must not slip through as the number 1, which is a possible article id.
        QTest::newRow("wahr") << s(R"({"artikel_id": true})") << qint64(0);
        QTest::newRow("fehlt") << s(R"({"grund": "x"})") << qint64(0);
        // An array instead of an object: the function has to accept any Json value, not only
        // records.
        QTest::newRow("kein satz") << s(R"([7])") << qint64(0);
    }
    void artikel_id() {
        QFETCH(QString, eintrag);
        QFETCH(qint64, id);
        QCOMPARE(vorlagen::problem_artikel_id(basis::json_lesen(eintrag.toStdString())), id);
    }

    // Seven keys in their order, missing ones null, void entries dropped, repeats kept, the
    // extra keys of a run's record left out, umlauts raw, no blanks.
    void speichern_goldene_bytes() {
        // The input puts "grund" last and "variante" before the flags, while the stored text has
        // "grund" fourth and "variante" last, so the order comes from the writer and not from the
        // record. The first record's empty "variante" stays an empty text; only a key that is
        // absent, as in the last record, becomes null. Of four entries two remain, both with id 3.
        const Json ergebnisse = j(R"([ {"artikel_id": 3, "nummer": "A-1", "bezeichnung": "Käse", "variante": "", "vollstaendig": false, "automatisch": false, "preis_fehlt": true, "gelernt": false, "vorgemerkt": false, "grund": "Zeitüberschreitung"}, {"artikel_id": 0, "grund": "leer"}, {"grund": "ohne id"}, {"artikel_id": 3, "grund": "noch einmal"}])");
        vorlagen::problem_speichern(*db, s("shop-a.test"), ergebnisse);
        QCOMPARE(gespeichert(),
                 s(R"({"shop-a.test":[{"artikel_id":3,"nummer":"A-1","bezeichnung":"Käse","grund":"Zeitüberschreitung","preis_fehlt":true,"vorgemerkt":false,"variante":""},{"artikel_id":3,"nummer":null,"bezeichnung":null,"grund":"noch einmal","preis_fehlt":null,"vorgemerkt":null,"variante":null}]})"));
    }

    // A domain written again keeps its place; one emptied is removed, the others stay in
    // their order; an empty domain writes nothing.
    void speichern_reihenfolge() {
        const Json eins = j(R"([{"artikel_id": 1}])");
        vorlagen::problem_speichern(*db, s("a.test"), eins);
        vorlagen::problem_speichern(*db, s("b.test"), eins);
        vorlagen::problem_speichern(*db, s("c.test"), eins);
        // Writing replaces the whole list of a domain: afterwards a.test holds only article 2, not
        // 1 and 2.
        vorlagen::problem_speichern(*db, s("a.test"), j(R"([{"artikel_id": 2}])"));
        Json gelesen = vorlagen::problem_speicher(*db);
        QStringList namen;
        // Reads the keys in stored order. Removing a.test and adding it again on the second write
        // would put it last and show up here.
        for (auto it = gelesen.begin(); it != gelesen.end(); ++it) namen << QString::fromStdString(it.key());
        QCOMPARE(namen, (QStringList{s("a.test"), s("b.test"), s("c.test")}));
        QCOMPARE(gelesen["a.test"][0]["artikel_id"].get<int>(), 2);

        // Both entries have no usable id, so nothing is left to store; the key b.test then
        // disappears instead of staying with an empty array.
        vorlagen::problem_speichern(*db, s("b.test"), j(R"([{"artikel_id": 0}, {"artikel_id": ""}])"));
        // A default-constructed Json is null, not an array, and clears the domain just like an
        // empty list.
        vorlagen::problem_speichern(*db, s("c.test"), Json());
        gelesen = vorlagen::problem_speicher(*db);
        QCOMPARE(kompakt(gelesen), s(R"({"a.test":[{"artikel_id":2,"nummer":null,"bezeichnung":null,"grund":null,"preis_fehlt":null,"vorgemerkt":null,"variante":null}]})"));
        // Compares the raw text before and after, so even a rewrite with a different layout would
        // be noticed.
        const QString vorher = gespeichert();
        vorlagen::problem_speichern(*db, QString(), eins);
        QCOMPARE(gespeichert(), vorher);
    }

    // A damaged store reads as empty, the retailer's list is derived from its sources, and
    // the next write leaves a valid object.
    void speicher_beschaedigt_data() {
        // The rows cover damage at three depths: text that does not parse, a root that is not an
        // object, and a valid root whose value for the domain is not an array. The intact empty
        // object belongs here too, because a domain without a key is derived in the same way.
        QTest::addColumn<QString>("wert");
        QTest::newRow("leeres objekt") << s("{}");
        QTest::newRow("leerer text") << QString();
        QTest::newRow("liste") << s("[]");
        QTest::newRow("null") << s("null");
        QTest::newRow("kaputt") << s("{\"shop-a.test\": [");
        QTest::newRow("kein array") << s(R"({"shop-a.test": {"artikel_id": 1}})");
    }
    void speicher_beschaedigt() {
        QFETCH(QString, wert);
        // Status "fehler" without a price makes this source a problem, so a derived list has
        // exactly one entry with this id.
        const qint64 a = quelle("A1", "https://www.shop-a.test/1", s("fehler"), Wert());
        db->einstellung_setzen(s("vorlagen_handlungsbedarf"), wert);
        const Json liste = vorlagen::problem_fuer_domain(*db, s("shop-a.test"));
        QCOMPARE(liste.size(), std::size_t(1));
        QCOMPARE(liste[0]["artikel_id"].get<qint64>(), a);
        // Writes for another domain than the one read, so the damaged value must not block the
        // store for other retailers either.
        vorlagen::problem_speichern(*db, s("shop-b.test"), j(R"([{"artikel_id": 9}])"));
        const Json neu = basis::json_lesen(gespeichert().toStdString());
        QVERIFY(neu.is_object());
        QVERIFY(neu.contains("shop-b.test"));
    }

    // A stored array is taken as it stands (other shops' and deleted articles included), only
    // its non-record elements dropped; an array without records is an empty list, not a
    // derivation.
    void gespeicherte_liste() {
        // This source would be listed if the list were derived. Its absence from the result for
        // shop-a.test shows that the stored array takes precedence.
        quelle("A1", "https://www.shop-a.test/1", s("fehler"), Wert());
        db->einstellung_setzen(s("vorlagen_handlungsbedarf"),
                               s(R"({"shop-a.test":[{"artikel_id":999,"grund":"gelöscht"},7,"x",{"artikel_id":5,"fremd":true}],"shop-b.test":[1,2]})"));
        const Json a = vorlagen::problem_fuer_domain(*db, s("shop-a.test"));
        // Reading does not normalise: the unknown key "fremd" survives and missing keys are not
        // filled with null, unlike in problem_speichern. Article 999 does not exist in the
        // database and is still returned.
        QCOMPARE(kompakt(a), s(R"([{"artikel_id":999,"grund":"gelöscht"},{"artikel_id":5,"fremd":true}])"));
        QCOMPARE(vorlagen::problem_fuer_domain(*db, s("shop-b.test")).size(), std::size_t(0));
    }

    // Derivation: "ok" in any case and with blanks plus a price is confirmed; "ok" without a
    // price shows "ok"; an empty status gives the fixed reason with or without a price; the
    // template name is carried; other retailers' sources are not listed.
    void ableitung() {
        // Blanks are trimmed and case is ignored, so "  OK " with the price 3.5 counts as
        // confirmed and the list begins with A2.
        quelle("A1", "https://www.shop-a.test/1", s("  OK "), 3.5);
        const qint64 b = quelle("A2", "https://www.shop-a.test/2", s("ok"), Wert(), s("Standard"));
        const qint64 c = quelle("A3", "https://www.shop-a.test/3", s(""), 2.0);
        const qint64 d = quelle("A4", "https://www.shop-a.test/4", Wert(), Wert());
        // A price alone does not confirm a source: the status is something other than "ok", so it
        // is listed with its trimmed text as the reason and "preis_fehlt" false.
        const qint64 e = quelle("A5", "https://www.shop-a.test/5", s(" Seite nicht erreichbar "), 1.0);
        quelle("B1", "https://www.shop-b.test/1", s("fehler"), Wert());
        const Json liste = vorlagen::problem_fuer_domain(*db, s("shop-a.test"));
        // Builds the expected text around an id that the database assigns only at run time: the id
        // goes first, then the keys of rest are appended in their written order, because kompakt
        // compares order too.
        const auto eintrag = [](qint64 id, const char* rest) {
            Json e = Json{{"artikel_id", id}};
            const Json weitere = basis::json_lesen(rest);
            for (auto it = weitere.begin(); it != weitere.end(); ++it) e[it.key()] = *it;
            return kompakt(e);
        };
        // Four of the six sources remain, in the order of insertion. A failed QCOMPARE leaves the
        // function, so the indexed checks below never run on a shorter list.
        QCOMPARE(liste.size(), std::size_t(4));
        // The price is missing although the status is "ok", so the reason shown is the status
        // itself and "preis_fehlt" carries the actual finding. "variante" is filled from the
        // column vorlage_name.
        QCOMPARE(kompakt(liste[0]), eintrag(b, R"({"nummer":"A2","bezeichnung":"Ding A2","grund":"ok","preis_fehlt":true,"vorgemerkt":false,"variante":"Standard"})"));
        QCOMPARE(kompakt(liste[1]), eintrag(c, R"({"nummer":"A3","bezeichnung":"Ding A3","grund":"Kein bestätigter Preis vorhanden","preis_fehlt":false,"vorgemerkt":false,"variante":""})"));
        QCOMPARE(kompakt(liste[2]), eintrag(d, R"({"nummer":"A4","bezeichnung":"Ding A4","grund":"Kein bestätigter Preis vorhanden","preis_fehlt":true,"vorgemerkt":false,"variante":""})"));
        QCOMPARE(kompakt(liste[3]), eintrag(e, R"({"nummer":"A5","bezeichnung":"Ding A5","grund":"Seite nicht erreichbar","preis_fehlt":false,"vorgemerkt":false,"variante":""})"));
        QCOMPARE(gespeichert(), s("<fehlt>"));  // deriving writes nothing
    }

    // Ids are compared after conversion, so the text "12" is matched by the number 12, and both
    // records with id 4 go. A record without an id is in no set of ids and stays. An empty reason
    // is replaced by a fixed text, so a list never shows a blank one.
    void ohne_ids() {
        const Json liste = j(R"([{"artikel_id": 4}, {"artikel_id": 9}, {"grund": "leer"}, {"artikel_id": "12"}, {"artikel_id": 4}])");
        QCOMPARE(kompakt(vorlagen::problem_ohne(liste, {4, 12})), s(R"([{"artikel_id":9},{"grund":"leer"}])"));
        QCOMPARE(vorlagen::problem_grund(j(R"({"grund": ""})")), s("Prüfung erforderlich"));
        QCOMPARE(vorlagen::problem_grund(j(R"({"grund": "Zeitüberschreitung"})")), s("Zeitüberschreitung"));
    }

    // --- Live view

    // First record of ten, assigned without flags; then a noted layout without template,
    // then its correction: the correction counts the template but not one more article and
    // takes the noted one back, never below zero.
    void live_zaehlen() {
        // The counters live in a Json object that live_zaehlen changes in place. After the first
        // two records it holds geprueft 2, zugeordnet 1, ohne 1 and vorgemerkt 1. The first
        // correction raises zugeordnet to 2 and gelernt to 1 and brings ohne and vorgemerkt to 0;
        // the repeated one raises zugeordnet to 3 and gelernt to 2 and leaves the zeros. geprueft
        // stays 2 throughout.
        Json live = vorlagen::live_neu(10);
        const Json erster = j(R"({"artikel_id": 1, "nummer": "N1", "variante": "A", "grund": "3 Felder gelesen"})");
        vorlagen::live_zaehlen(live, erster);
        // The text is the line of counters, a line break, and the line for the article just
        // checked, in the form live_artikelzeile gives.
        QCOMPARE(vorlagen::live_statustext(live, 0, erster),
                 s("1 von 10 geprüft   ·   1 zugeordnet   ·   0 automatisch angepasst   ·   0 Layout erkannt/Preis fehlt"
                   "   ·   0 neue Vorlage(n)   ·   0 Muster vorgemerkt   ·   0 ohne Treffer\nN1 → A: 3 Felder gelesen"));
        const Json gemerkt = j(R"({"artikel_id": 2, "nummer": "N2", "variante": "", "vorgemerkt": true, "automatisch": true, "grund": "neues Seitenmuster"})");
        vorlagen::live_zaehlen(live, gemerkt);
        // The article line looks at the record alone: it says "automatisch angepasst" although the
        // counter of that name stays 0 for this record.
        QCOMPARE(vorlagen::live_artikelzeile(gemerkt),
                 s("N2 → ohne Treffer (automatisch angepasst) (wartet auf zweiten gleichen Aufbau): neues Seitenmuster"));
        QCOMPARE(live["automatisch"].get<int>(), 0);  // flags count only with a template
        QCOMPARE(live["ohne"].get<int>(), 1);
        QCOMPARE(live["vorgemerkt"].get<int>(), 1);
        const Json korrektur = j(R"({"artikel_id": 2, "variante": "Neu 1", "gelernt": true, "korrektur": true})");
        vorlagen::live_zaehlen(live, korrektur);
        vorlagen::live_zaehlen(live, korrektur);  // a second one cannot take below zero
        QCOMPARE(kompakt(live), s(R"({"gesamt":10,"geprueft":2,"zugeordnet":3,"automatisch":0,"ohne_preis":0,"gelernt":2,"vorgemerkt":0,"ohne":0,"je_variante":{"A":1,"Neu 1":2}})"));
        // With only an id present, each part has its substitute: "Artikel" for the number, "ohne
        // Treffer" for the template and "geprüft" for the reason.
        QCOMPARE(vorlagen::live_artikelzeile(j(R"({"artikel_id": 3})")), s("Artikel → ohne Treffer: geprüft"));
    }

    // --- End of a run

    void statuszeile_data() {
        QTest::addColumn<QString>("zusammenfassung");
        QTest::addColumn<QString>("text");
        // Zero takes the plural "Artikeln", an empty je_variante leaves out the colon with its
        // list, and a count of 0 leaves out its clause.
        QTest::newRow("vor erstem artikel abgebrochen")
            << s(R"({"zugeordnet": 0, "geprueft": 0, "je_variante": {}, "ohne_treffer": 0, "abgebrochen": true})")
            << s("Bei 0 von 0 Artikeln Preisstellen-Vorlage erkannt (abgebrochen)");
        // By code point capitals come before small letters, so "Standard" stands before "alt"
        // although the alphabet would reverse them, and neither the count nor the input order
        // matters. The text "0" counts as zero and an empty "blockiert" as not blocked, so both
        // clauses are absent.
        QTest::newRow("varianten nach codepunkten")
            << s(R"({"zugeordnet": 12, "geprueft": 15, "je_variante": {"Standard": 10, "Automatisch erkannt 1": 2, "alt": 1}, "ohne_treffer": 3, "abgebrochen": false, "automatisch": "0", "blockiert": ""})")
            << s("Bei 12 von 15 Artikeln Preisstellen-Vorlage erkannt: 2× „Automatisch erkannt 1“, 10× „Standard“, "
                 "1× „alt“ · 3 ohne passende Vorlage");
        // Every count of the sentence grouped alike.
        QTest::newRow("tausender")
            << s(R"({"zugeordnet": 1234, "geprueft": 30000, "je_variante": {"Standard": 1234}, "ohne_treffer": 28766, "abgebrochen": false})")
            << s("Bei 1.234 von 30.000 Artikeln Preisstellen-Vorlage erkannt: 1.234× „Standard“ · 28.766 ohne passende "
                 "Vorlage");
        // Counts may arrive as a number, as text ("3") or as a whole decimal (5.0). New templates
        // are listed by name, optimised ones only counted. The mark "(abgebrochen)" closes the
        // clauses, and the reason for stopping follows it.
        QTest::newRow("alle klauseln")
            << s(R"({"zugeordnet": 1, "geprueft": 1, "je_variante": {}, "automatisch": 2, "layout_ohne_preis": "3", "bekannte_treffer": 4, "freie_suchen": 5.0, "vorlagen_neu": ["N1", "N2"], "vorlagen_optimiert": ["x"], "vorgemerkt": 6, "ohne_treffer": 7, "abgebrochen": true, "blockiert": "Anmeldung nötig"})")
            << s("Bei 1 von 1 Artikel Preisstellen-Vorlage erkannt · 2 automatisch angepasst · 3 im aktuellen Markt "
                 "ohne bestätigten Preis/Verfügbarkeit · 4 sicher über vorhandene Vorlagen erkannt · 5 frei analysiert"
                 " · neu gelernt: N1, N2 · 1 Vorlage selbst optimiert · 6 einmalige Seitenmuster vorgemerkt, noch "
                 "nicht als Vorlage gespeichert · 7 ohne passende Vorlage (abgebrochen) · angehalten: Anmeldung nötig");
    }
    void statuszeile() {
        QFETCH(QString, zusammenfassung);
        QFETCH(QString, text);
        // Expects German without choosing it, which holds as long as each test that switches the
        // language switches back.
        QCOMPARE(vorlagen::lauf_statuszeile(basis::json_lesen(zusammenfassung.toStdString())), text);
    }

    // The counted clauses for one and for two, in both languages.
    void statuszeile_gezaehlt_data() {
        // The summaries carry no key for misses or an abort, so the sentence ends with the noted
        // patterns and can be checked by its beginning and its end. Singular or plural of the
        // article word follows the number checked, not the number matched: "1 von 2 Artikeln", "1
        // of 2 articles".
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("zusammenfassung");
        QTest::addColumn<QString>("teil");
        QTest::addColumn<QString>("anfang");
        const QString eins = s(R"({"zugeordnet": 1, "geprueft": 1, "je_variante": {}, "vorlagen_optimiert": ["x"], "vorgemerkt": 1})");
        const QString zwei = s(R"({"zugeordnet": 1, "geprueft": 2, "je_variante": {}, "vorlagen_optimiert": ["x", "y"], "vorgemerkt": 2})");
        QTest::newRow("de 1") << s("de") << eins
                              << s(" · 1 Vorlage selbst optimiert · 1 einmaliges Seitenmuster vorgemerkt, noch nicht als "
                                   "Vorlage gespeichert")
                              << s("Bei 1 von 1 Artikel Preisstellen-Vorlage erkannt · ");
        QTest::newRow("de 2") << s("de") << zwei
                              << s(" · 2 Vorlagen selbst optimiert · 2 einmalige Seitenmuster vorgemerkt, noch nicht als "
                                   "Vorlage gespeichert")
                              << s("Bei 1 von 2 Artikeln Preisstellen-Vorlage erkannt · ");
        QTest::newRow("en 1") << s("en") << eins
                              << s(" · 1 template optimised automatically · 1 one-off page pattern noted, not yet saved "
                                   "as a template")
                              << s("Price location template recognised for 1 of 1 article · ");
        QTest::newRow("en 2") << s("en") << zwei
                              << s(" · 2 templates optimised automatically · 2 one-off page patterns noted, not yet saved "
                                   "as a template")
                              << s("Price location template recognised for 1 of 2 articles · ");
    }
    void statuszeile_gezaehlt() {
        // The fetched variable has the same name as the namespace. That is legal, because a name
        // in front of "::" is looked up only among namespaces and types, so
        // sprache::waehlen(sprache) passes the variable to the function.
        QFETCH(QString, sprache);
        QFETCH(QString, zusammenfassung);
        QFETCH(QString, teil);
        QFETCH(QString, anfang);
        // Cleared before the language is chosen, so that no program folder set earlier has a say
        // in the words.
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        const QString text = vorlagen::lauf_statuszeile(basis::json_lesen(zusammenfassung.toStdString()));
        // Back to German before the checks: a failed QVERIFY2 returns at once, and the remaining
        // tests would then run in English.
        sprache::waehlen(s("de"));
        QVERIFY2(text.startsWith(anfang), qPrintable(text));
        QVERIFY2(text.endsWith(teil), qPrintable(text));
    }

    // A result is a problem when no template matched, or when one matched but the price is
    // missing. The first row has no flags at all, so a missing flag counts as not set.
    void problemfall_data() {
        QTest::addColumn<QString>("ergebnis");
        QTest::addColumn<bool>("problem");
        QTest::newRow("zugeordnet") << s(R"({"variante": "A"})") << false;
        QTest::newRow("ohne vorlage") << s(R"({"variante": ""})") << true;
        QTest::newRow("preis fehlt") << s(R"({"variante": "A", "preis_fehlt": true})") << true;
        QTest::newRow("vorgemerkt") << s(R"({"variante": "", "vorgemerkt": 1})") << true;
    }
    void problemfall() {
        QFETCH(QString, ergebnis);
        QFETCH(bool, problem);
        QCOMPARE(vorlagen::ist_problemfall(basis::json_lesen(ergebnis.toStdString())), problem);
    }

    // At most 20 detail lines and at most 15 list lines, then how many more; fall-backs of a
    // detail line; "Artikel" against "Artikeln".
    void boxtexte() {
        QCOMPARE(vorlagen::preis_fehlt_text(1),
                 s("Bei 1 Artikel wurde der Seitenaufbau erkannt, aber im aktuell verwendeten Marktprofil kein Preis gefunden."));
        QVERIFY(vorlagen::preis_fehlt_text(2).startsWith(s("Bei 2 Artikeln wurde")));
        // Makes n uniform records, N1 to Nn, so that the last number shown reveals where a list
        // was cut.
        const auto faelle = [](int n) {
            Json liste = Json::array();
            for (int i = 1; i <= n; ++i)
                liste.push_back(Json{{"nummer", "N" + std::to_string(i)}, {"bezeichnung", "B"}, {"grund", "G"}});
            return liste;
        };
        QString details = vorlagen::preis_fehlt_details(faelle(25));
        // 25 cases give 20 detail lines and one line for the other 5: 21 lines with 20 breaks
        // between them and none at the end.
        QCOMPARE(details.count(QLatin1Char('\n')), 20);
        QVERIFY(details.endsWith(s("\n  N20  –  B\n  … und 5 weitere")));
        details = vorlagen::preis_fehlt_details(faelle(20));
        // Exactly at the limit there are 20 lines with 19 breaks, and no line announcing "0
        // weitere".
        QCOMPARE(details.count(QLatin1Char('\n')), 19);
        QVERIFY(!details.contains(s("weitere")));
        // A missing and an empty number both become a dash. The reason steps in only for a missing
        // description: the records of faelle have both and show "B", not "G". With neither present
        // the line says "ohne Preis".
        QCOMPARE(vorlagen::preis_fehlt_details(j(R"([{"grund": "Zeitüberschreitung"}, {"nummer": "", "bezeichnung": ""}])")),
                 s("  —  –  Zeitüberschreitung\n  —  –  ohne Preis"));

        // Unlike the details above, these lines show the reason beside the number, not the
        // description. Sixteen is one more than the limit, so 15 are listed and the last one is
        // only counted, with "weitere" unchanged for one.
        const QString ohne = vorlagen::ohne_vorlage_text(faelle(16));
        QVERIFY(ohne.startsWith(s("Bei 16 Artikeln hat keine der Vorlagen Werte geliefert und auch die automatische "
                                  "Preisfindung war nicht eindeutig genug:\n\n  N1  –  G\n")));
        QVERIFY(ohne.contains(s("\n  N15  –  G\n  … und 1 weitere\n\nEinen dieser Artikel öffnen und prüfen.")));
        QVERIFY(!ohne.contains(s("N16")));
    }

    // --- Timing settings

    void laufzeiten_data() {
        // With kappen set, a pause is limited to 300: 800 becomes 300, while 150 is already lower
        // and stays. The wait is not limited and keeps its 2500.
        QTest::addColumn<QString>("pause");
        QTest::addColumn<QString>("warte");
        QTest::addColumn<bool>("kappen");
        QTest::addColumn<int>("pause_ms");
        QTest::addColumn<int>("warte_ms");
        QTest::newRow("gespeichert 800 gekappt") << s("800") << s("2500") << true << 300 << 2500;
        QTest::newRow("gespeichert 800") << s("800") << s("100") << false << 800 << 100;
        QTest::newRow("gespeichert 150 gekappt") << s("150") << s(" 40 ") << true << 150 << 40;
        // Only whole numbers are readable, blanks around them aside. "schnell", "2,5", "1e3" and
        // an empty text fall back to the defaults 800 and 2500.
        QTest::newRow("unlesbar") << s("schnell") << s("2,5") << false << 800 << 2500;
        // The limit applies after the fallback: the default pause of 800 is itself reduced to 300.
        QTest::newRow("unlesbar gekappt") << s("") << s("1e3") << true << 300 << 2500;
        // The value does not fit into an int and is treated as unreadable, not wrapped or clipped.
        // A negative wait is readable and is returned as it stands.
        QTest::newRow("zu gross") << s("99999999999") << s("-5") << false << 800 << -5;
    }
    void laufzeiten() {
        QFETCH(QString, pause);
        QFETCH(QString, warte);
        QFETCH(bool, kappen);
        QFETCH(int, pause_ms);
        QFETCH(int, warte_ms);
        db->einstellung_setzen(s("pause_ms"), pause);
        db->einstellung_setzen(s("warte_ms"), warte);
        // An unreadable time limit in every row, so the default of 45 is expected each time.
        db->einstellung_setzen(s("timeout_s"), s("x"));
        const vorlagen::Laufzeiten z = vorlagen::laufzeiten_lesen(*db, kappen);
        QCOMPARE(z.pause_ms, pause_ms);
        QCOMPARE(z.warte_ms, warte_ms);
        QCOMPARE(z.timeout_s, 45);
        // This setting is not written by the test. The expectation is read from the database with
        // the fallback 9000, so it holds whether or not a new database already contains a value.
        QCOMPARE(z.nachfassen_ms, db->einstellung(s("nachfassen_ms"), s("9000")).toInt());
    }
};

// Runs with a QCoreApplication only, so the program needs no display.
QTEST_GUILESS_MAIN(TestVorlagenHandlungsbedarf)
#include "test_vorlagen_handlungsbedarf.moc"
