// VAT rules: the category test and the rate under the built-in rules, records passed per
// call, applying a document's rules, and swapping the active set while readers run.
#include "basis/json.h"
#include "steuer/steuer.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using basis::Json;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }

}  // namespace

class TestSteuer : public QObject {
    Q_OBJECT

private slots:
    // The active rules are one global set, and several tests replace it. A null pointer brings
    // back the built-in set, as ganzer_satz_tauschen checks, so each test or row that follows
    // starts from 19 and 7.
    void cleanup() { steuer::regeln_setzen(steuer::RegelnZeiger()); }

    void standardwoerter() {
        const QStringList& w = steuer::DEFAULT_ERMAESSIGTE_BEREICHE();
        QCOMPARE(w.size(), 50);
        QCOMPARE(w.first(), s("lebensmittel"));
        QCOMPARE(w.last(), s("eier"));
        // The list has "tk-" and "tk " side by side, each with its separator. The position 32 is
        // used again in regeln_holen_ist_kopie, which replaces that entry; whoever reorders the
        // list has to change both places.
        QCOMPARE(w.indexOf(s("tk-")), 31);
        QCOMPARE(w.indexOf(s("tk ")), 32);
        QCOMPARE(w.indexOf(s("süsswaren")), 45);
        QCOMPARE(steuer::NICHT_ERMAESSIGT(), (QStringList{s("non-food"), s("nonfood"), s("non food")}));
        const auto r = steuer::aktive_regeln();
        QCOMPARE(r->standard, 19.0);
        QCOMPARE(r->ermaessigt, 7.0);
        QCOMPARE(r->ermaessigte_bereiche, w);
    }

    void standardregeln_data() {
        QTest::addColumn<QString>("bereich");
        QTest::addColumn<double>("satz");
        QTest::newRow("Molkerei") << s("Molkerei") << 7.0;
        QTest::newRow("Milchprodukte") << s("Milchprodukte") << 7.0;
        QTest::newRow("Haushalt") << s("Haushalt") << 19.0;
        QTest::newRow("Getränke") << s("Getränke") << 19.0;
        QTest::newRow("Drogerie") << s("Drogerie") << 19.0;
        QTest::newRow("TK-Pizza") << s("TK-Pizza") << 7.0;
        QTest::newRow("Tiefkühlkost") << s("Tiefkühlkost") << 7.0;
        QTest::newRow("leer") << QString() << 19.0;
        QTest::newRow("Blanks") << s("  \t ") << 19.0;
        QTest::newRow("Marker gewinnt") << s("Non-Food Lebensmittel") << 19.0;
        QTest::newRow("nonfood") << s("Nonfood Obst") << 19.0;
        QTest::newRow("non food") << s("NON FOOD") << 19.0;
        // Entries match anywhere inside the word, not just as whole words: "Preisschilder" holds
        // "reis" after its P and so gets 7, just as "Teelichter" gets it through "tee".
        QTest::newRow("Enthalten reis") << s("Preisschilder") << 7.0;
        QTest::newRow("Enthalten tee") << s("Teelichter") << 7.0;
        QTest::newRow("Enthalten kaffee") << s("Kaffeemaschinen") << 7.0;
        QTest::newRow("MOPRO") << s("MOPRO") << 7.0;
        QTest::newRow("mopro mit Blanks") << s("  mopro ") << 7.0;
        // Case is folded, but ß is not turned into ss. "Süßwaren" therefore misses the entry
        // "süsswaren" and stays at 19, while the spelling with ss in the next row gets 7.
        QTest::newRow("Süßwaren bleibt ß") << s("Süßwaren") << 19.0;
        QTest::newRow("Süsswaren") << s("Süsswaren") << 7.0;
        QTest::newRow("Suesswaren") << s("Suesswaren") << 7.0;
        QTest::newRow("ÄPFEL nein, GEMÜSE ja") << s("GEMÜSE") << 7.0;
        QTest::newRow("tk ohne Trenner") << s("Atkins") << 7.0;
    }
    void standardregeln() {
        QFETCH(QString, bereich);
        QFETCH(double, satz);
        QCOMPARE(steuer::satz_fuer_bereich(bereich), satz);
        QCOMPARE(steuer::ist_ermaessigt(bereich), satz == 7.0);
        QCOMPARE(steuer::satz_fuer_bereich(bereich, *steuer::standard_regeln()), satz);
    }

    // A record passed to the call wins over the active rules; an empty one does not.
    void regeln_pro_aufruf_data() {
        QTest::addColumn<QString>("regeln");
        QTest::addColumn<QString>("bereich");
        QTest::addColumn<double>("satz");
        QTest::newRow("leerer Datensatz nutzt aktive") << s("{}") << s("Obst") << 7.0;
        QTest::newRow("null nutzt aktive") << s("null") << s("Obst") << 7.0;
        QTest::newRow("nur Liste, Satz fehlt") << s(R"({"ermaessigte_bereiche": ["obst"]})") << s("Obst") << 7.0;
        // A list in the record replaces the active one and is not added to it: "Molkerei" is
        // reduced under the built-in rules, but not with a list that has "obst" alone.
        QTest::newRow("nur Liste, Standard fehlt") << s(R"({"ermaessigte_bereiche": ["obst"]})") << s("Molkerei")
                                                   << 19.0;
        QTest::newRow("Eintraege getrimmt und klein") << s(R"({"ermaessigt": 5, "ermaessigte_bereiche": ["  OBST "]})")
                                                      << s("Bio-Obst") << 5.0;
        // An empty text is contained in every text. Were blank entries kept after trimming, each
        // category would count as reduced; they must be skipped, and "Obst" gets the record's
        // standard rate of 16.
        QTest::newRow("leerer Eintrag passt nie") << s(R"({"standard": 16, "ermaessigte_bereiche": ["  ", ""]})")
                                                  << s("Obst") << 16.0;
        // Any content makes the record count as a set of its own. With rates but no list it
        // reduces nothing, so "Obst" gets 16, whereas the empty record in the first row falls back
        // to the active rules and gives 7.
        QTest::newRow("ohne Liste nichts ermaessigt") << s(R"({"standard": 16, "ermaessigt": 5})") << s("Obst")
                                                      << 16.0;
        QTest::newRow("Satz unbrauchbar") << s(R"({"standard": "viel", "ermaessigt": 101, "ermaessigte_bereiche": ["obst"]})")
                                          << s("Obst") << 7.0;
        QTest::newRow("Standard unbrauchbar") << s(R"({"standard": -1})") << s("Haushalt") << 19.0;
        QTest::newRow("Marker auch hier") << s(R"({"ermaessigte_bereiche": ["food"]})") << s("Non-Food") << 19.0;
    }
    void regeln_pro_aufruf() {
        QFETCH(QString, regeln);
        QFETCH(QString, bereich);
        QFETCH(double, satz);
        QCOMPARE(steuer::satz_fuer_bereich(bereich, j(regeln.toUtf8().constData())), satz);
    }

    void saetze_pruefen_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<double>("erwartet");
        QTest::newRow("ganz") << s("20") << 20.0;
        QTest::newRow("Bruch") << s("16.5") << 16.5;
        QTest::newRow("Text") << s(R"("16.5")") << 16.5;
        // Text is trimmed and read as a number with a point and an optional exponent: 1.5 times
        // ten gives 15. A comma is no decimal point here, so "7,5" in the next row is unusable and
        // the fallback 19 comes back.
        QTest::newRow("Text mit Blanks und Exponent") << s(R"(" 1.5e1 ")") << 15.0;
        QTest::newRow("Dezimalkomma") << s(R"("7,5")") << 19.0;
        QTest::newRow("Text abc") << s(R"("abc")") << 19.0;
        QTest::newRow("null") << s("0") << 0.0;
        QTest::newRow("hundert") << s("100") << 100.0;
        QTest::newRow("ueber 100") << s("120") << 19.0;
        QTest::newRow("negativ") << s("-1") << 19.0;
        QTest::newRow("NaN") << s("NaN") << 19.0;
        QTest::newRow("unendlich") << s(R"("inf")") << 19.0;
        QTest::newRow("Wahrheitswert") << s("true") << 19.0;
        QTest::newRow("Liste") << s("[7]") << 19.0;
        QTest::newRow("fehlt") << s("null") << 19.0;
    }
    void saetze_pruefen() {
        QFETCH(QString, wert);
        QFETCH(double, erwartet);
        Json regeln = Json::object();
        regeln["standard"] = j(wert.toUtf8().constData());
        steuer::regeln_setzen(regeln);
        QCOMPARE(steuer::aktive_regeln()->standard, erwartet);
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), erwartet);
        QCOMPARE(steuer::detail::satz_pruefen(regeln["standard"], 19.0), erwartet);
    }

    void regeln_setzen_ohne_liste() {
        // An empty list is a valid list and clears all reduced categories, even "Obst". That
        // differs from a list of the wrong type, which leaves the earlier list in force.
        steuer::regeln_setzen(j(R"({"standard": 20, "ermaessigt": 10, "ermaessigte_bereiche": []})"));
        QCOMPARE(steuer::satz_fuer_bereich(u"Obst"), 20.0);
        QVERIFY(!steuer::ist_ermaessigt(u"Obst"));
    }

    void regeln_setzen_liste_bereinigt() {
        // This first set exists to be overwritten. Its 25 and 12 differ from the defaults, so the
        // comparisons below can tell a return to 19 and 7 from rates carried over.
        steuer::regeln_setzen(j(R"({"standard": 25, "ermaessigt": 12, "ermaessigte_bereiche": [" Obst ", "", "   ", "Backwaren"]})"));
        steuer::regeln_setzen(j(R"({"ermaessigte_bereiche": [" Obst ", "", "   ", "BACKWAREN"]})"));
        const auto r = steuer::aktive_regeln();
        QCOMPARE(r->ermaessigte_bereiche, (QStringList{s("obst"), s("backwaren")}));
        // Missing rates go back to the defaults, not to the previous values.
        QCOMPARE(r->standard, 19.0);
        QCOMPARE(r->ermaessigt, 7.0);
        QCOMPARE(steuer::satz_fuer_bereich(u"Molkerei"), 19.0);
        QCOMPARE(steuer::satz_fuer_bereich(u"Frische Backwaren"), 7.0);
    }

    void regeln_setzen_liste_falscher_art_data() {
        QTest::addColumn<QString>("liste");
        QTest::newRow("Text") << s(R"("obst")");
        QTest::newRow("Zahl") << s("5");
        QTest::newRow("Objekt") << s(R"({"a": 1})");
    }
    void regeln_setzen_liste_falscher_art() {
        QFETCH(QString, liste);
        // A one-entry list goes in first, so that keeping it can be told apart from falling back
        // to the built-in fifty. The rates 21 and 9 in the second record still take effect: one
        // bad field does not reject the rest.
        steuer::regeln_setzen(j(R"({"ermaessigte_bereiche": ["obst"]})"));
        Json regeln = j(R"({"standard": 21, "ermaessigt": 9})");
        regeln["ermaessigte_bereiche"] = j(liste.toUtf8().constData());
        steuer::regeln_setzen(regeln);
        const auto r = steuer::aktive_regeln();
        QCOMPARE(r->standard, 21.0);
        QCOMPARE(r->ermaessigt, 9.0);
        QCOMPARE(r->ermaessigte_bereiche, QStringList{s("obst")});
    }

    void regeln_setzen_kein_datensatz_data() {
        QTest::addColumn<QString>("regeln");
        QTest::newRow("Liste") << s(R"([20, 10])");
        QTest::newRow("Text") << s(R"("20")");
        QTest::newRow("null") << s("null");
    }
    void regeln_setzen_kein_datensatz() {
        QFETCH(QString, regeln);
        steuer::regeln_setzen(j(R"({"standard": 20, "ermaessigte_bereiche": ["obst"]})"));
        // The test compares addresses, not contents: a refused record must not even store an equal
        // new set. Holding the pointer keeps the old set alive, so its address cannot be reused by
        // another one.
        const auto vorher = steuer::aktive_regeln();
        steuer::regeln_setzen(j(regeln.toUtf8().constData()));
        QCOMPARE(steuer::aktive_regeln().get(), vorher.get());
    }

    void regeln_holen_ist_kopie() {
        Json a = steuer::regeln_holen();
        const Json b = steuer::regeln_holen();
        QCOMPARE(basis::json_text(a, basis::JsonStil::kompakt), basis::json_text(b, basis::JsonStil::kompakt));
        QVERIFY(a["standard"].is_number_float());
        QCOMPARE(a["ermaessigte_bereiche"].size(), size_t(50));
        // Emptying and changing the returned object must not reach the active set: it still has 50
        // entries and "Haushalt" still gets 19.
        a["ermaessigte_bereiche"].clear();
        a["standard"] = 1.0;
        QCOMPARE(steuer::aktive_regeln()->ermaessigte_bereiche.size(), 50);
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), 19.0);
        // What regeln_holen gives, regeln_setzen takes back; only "tk " loses its blank.
        steuer::regeln_setzen(b);
        QStringList erwartet = steuer::DEFAULT_ERMAESSIGTE_BEREICHE();
        erwartet[32] = s("tk");
        QCOMPARE(steuer::aktive_regeln()->ermaessigte_bereiche, erwartet);
        QCOMPARE(steuer::satz_fuer_bereich(u"Atkins"), 7.0);
    }

    void ganzer_satz_tauschen() {
        steuer::regeln_setzen(std::make_shared<const steuer::Regeln>(steuer::Regeln{20.0, 5.0, {s("haushalt")}}));
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), 5.0);
        QCOMPARE(steuer::satz_fuer_bereich(u"Obst"), 20.0);
        steuer::regeln_setzen(steuer::RegelnZeiger());
        QCOMPARE(steuer::aktive_regeln().get(), steuer::standard_regeln().get());
        // A hand-built set with a rate out of range still answers within 0..100.
        steuer::regeln_setzen(std::make_shared<const steuer::Regeln>(steuer::Regeln{250.0, -3.0, {s("obst")}}));
        // 250 and -3 are replaced by the defaults 19 and 7 when the rate is asked for. Clamping to
        // the range would have given 100 and 0.
        QCOMPARE(steuer::satz_fuer_bereich(u"Haushalt"), 19.0);
        QCOMPARE(steuer::satz_fuer_bereich(u"Obst"), 7.0);
    }

    // Readers on several threads while a writer swaps between two sets: every answer
    // belongs wholly to one of the two sets, never to a mixture.
    void tausch_waehrend_lesen() {
        // The two sets disagree on both categories: a gives "Obst" 7 and "Haushalt" 19, b gives 20
        // and 10. Rates from b with the list from a would give 10 and 20, which fits neither pair
        // and is counted.
        const auto a = std::make_shared<const steuer::Regeln>(steuer::Regeln{19.0, 7.0, {s("obst")}});
        const auto b = std::make_shared<const steuer::Regeln>(steuer::Regeln{20.0, 10.0, {s("haushalt")}});
        std::atomic<bool> halt{false};
        // Failures in the readers are counted and compared once at the end, because a QCOMPARE
        // inside the lambda would only leave the lambda. No comparison may return while the
        // threads run either: destroying a joinable std::thread ends the program.
        std::atomic<int> fehler{0};
        std::vector<std::thread> leser;
        for (int i = 0; i < 4; ++i) {
            leser.emplace_back([&] {
                while (!halt.load()) {
                    // One fetch serves both questions, and the shared pointer keeps that set alive
                    // while the writer replaces it. Fetching it anew for each question could get a
                    // for one and b for the other, and would be counted as a mixture.
                    const auto r = steuer::aktive_regeln();
                    const double obst = steuer::satz_fuer_bereich(u"Obst", *r);
                    const double haushalt = steuer::satz_fuer_bereich(u"Haushalt", *r);
                    const bool ist_a = obst == 7.0 && haushalt == 19.0;
                    const bool ist_b = obst == 20.0 && haushalt == 10.0;
                    if (!ist_a && !ist_b)
                        ++fehler;
                    // This call looks up the active set by itself, so it can see either one.
                    // Before the first swap the built-in rules are active; they too give 7 and 19,
                    // and so pass as a.
                    const double frei = steuer::satz_fuer_bereich(u"Obst");
                    if (frei != 7.0 && frei != 20.0)
                        ++fehler;
                }
            });
        }
        for (int i = 0; i < 20000; ++i) {
            steuer::regeln_setzen(i % 2 ? a : b);
            if (i % 1000 == 0)
                steuer::regeln_setzen(j(R"({"standard": 20, "ermaessigt": 10, "ermaessigte_bereiche": ["haushalt"]})"));
        }
        halt = true;
        for (auto& t : leser)
            t.join();
        QCOMPARE(fehler.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSteuer)
#include "test_steuer.moc"
