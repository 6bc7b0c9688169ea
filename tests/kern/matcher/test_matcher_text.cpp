// The matcher's text rules: folding, word lists through the dictionary, tokens, EANs,
// search terms, variants and ladder, property tags and term parts, word hits,
// contradictions, the property rating and the fit of a hit's texts to a term.
#include "matcher/eigenschaften.h"
#include "matcher/passung.h"
#include "matcher/suchbegriffe.h"
#include "matcher/suchvarianten.h"
#include "matcher/tabellen.h"
#include "matcher/woerter.h"
#include "matcher/worttreffer.h"

#include "basis/json.h"
#include "bib/sprache.h"

#include <QtTest>

#include <optional>

using namespace matcher;

// Makes the optional list usable as a test data column, where values travel as QVariant;
// suchvarianten_data and passgenauigkeit_data need it because no list and an empty list are
// different inputs there. The macro has to stand at global scope and ahead of the first use of the
// type.
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {
// Reads the literal as UTF-8, so the umlauts, ligatures and superscripts in the rows arrive as the
// characters written; the source file itself has to stay UTF-8 for that.
QString s(const char* t) { return QString::fromUtf8(t); }
// Keeps order and repeats, so a comparison against such a list also checks the sequence of the
// result and how often a word occurs in it.
QStringList l(std::initializer_list<const char*> t) {
    QStringList r;
    for (const char* x : t) r << s(x);
    return r;
}
Tags tags(std::initializer_list<const char*> t) {
    Tags r;
    for (const char* x : t) r.insert(s(x));
    return r;
}
}  // namespace

// Qt Test runs the private slots in order of declaration and calls a slot X once for each row that
// X_data adds. Most slots feed a row to one matcher function and compare the result exactly. The
// matcher's dictionary is state shared by the whole process, so it is put back before each run; a
// new test may change it freely but must not rely on what an earlier one left behind.
class TestMatcherText : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and, for data tests, before each row.
    // woerterbuch_setzen_semantik ends with one short form and no synonyms; without this reset the
    // suchbegriffe rows after it would no longer see "POM" resolved to "pommes".
    void init() { woerterbuch_setzen(ABKUERZUNGEN(), SYNONYME()); }
    // Runs once after the last test, when init is not called again, so the standard tables are
    // back in place however the last test left them.
    void cleanupTestCase() { woerterbuch_setzen(ABKUERZUNGEN(), SYNONYME()); }

    void normalisieren_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("leer") << QString() << QString();
        // Umlauts have to be replaced before accents are stripped. "Äpfel" becomes "aepfel";
        // stripping first would leave "apfel", and the spelling "Aepfel" would no longer meet it.
        QTest::newRow("umlaute-vor-akzenten") << s("Straße Äpfel Crème") << s("strasse aepfel creme");
        QTest::newRow("ascii") << s("POMMES Frites") << s("pommes frites");
        QTest::newRow("kompatibilitaet") << s("ﬁlet 12m²") << s("filet 12m2");
        // Unicode has no decomposition of ø and æ into a base letter and a mark, so they come
        // through accent stripping and are merely lower-cased.
        QTest::newRow("ohne-zerlegung") << s("Smørrebrød Æble") << s("smørrebrød æble");
        QTest::newRow("grosses-eszett") << s("GROẞ") << s("gross");
        QTest::newRow("fremde-akzente") << s("Jalapeño Façon") << s("jalapeno facon");
    }
    void normalisieren() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        // The matcher:: prefix is needed wherever a slot has the name of the function it tests:
        // inside the class the plain name finds the slot, which takes no arguments. Functions such
        // as _tokens have no slot of that name and do without it.
        QCOMPARE(matcher::normalisieren(text), erwartet);
    }

    // Accent stripping by itself keeps the case and turns Ä into plain A, not "ae". The umlaut
    // replacement in normalisieren is therefore a step of its own, which this function does not
    // cover.
    void ohne_akzente() {
        QCOMPARE(_ohne_akzente(s("é ñ ç Ä")), s("e n c A"));
        QCOMPARE(_ohne_akzente(s("ﬁ²")), s("fi2"));
        QCOMPARE(_ohne_akzente(s("øæ")), s("øæ"));
        QCOMPARE(_ohne_akzente(QString()), QString());
    }

    void woerter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("aufloesen");
        QTest::addColumn<QStringList>("erwartet");
        // Traced: the dots separate, 7MM and 2,5KG fall out as quantities, and pom, fri, juli and
        // tk are replaced by their long forms. With aufloesen off, in the next row, tk is missing
        // as well, since two letters are too short for a word to be kept.
        QTest::newRow("grosshandel") << s("POM.FRI.JULI.7MM TK AV.2,5KG") << true
                                     << l({"pommes", "frites", "julienne", "tiefgekuehlt"});
        QTest::newRow("grosshandel-roh") << s("POM.FRI.JULI.7MM TK AV.2,5KG") << false << l({"pom", "fri", "juli"});
        QTest::newRow("leer") << QString() << true << QStringList();
        QTest::newRow("null-text") << s("0") << true << QStringList();
        QTest::newRow("fuellwoerter-vor-abkuerzung") << s("Mit Pro Vegan") << true << l({"vegan"});
        // Resolving can keep a word that the plain call loses: "Öl" comes back as "oel" here,
        // while the same text without resolving yields just "flasche".
        QTest::newRow("kurze-langform") << s("Flasche Öl 1 l") << true << l({"flasche", "oel"});
        QTest::newRow("kurze-langform-roh") << s("Flasche Öl 1 l") << false << l({"flasche"});
        QTest::newRow("einheiten-zu-kurz") << s("Gramm Liter kaese") << true << l({"kaese"});
        // Two different words may resolve to the same one. Both stay, each at its own place, so
        // the result is not a set and a caller who needs distinct words has to see to that.
        QTest::newRow("wiederholung") << s("Tiefkühl Pommes 2.5kg frozen") << true
                                      << l({"tiefgekuehlt", "pommes", "tiefgekuehlt"});
        QTest::newRow("kaese-zurueck") << s("Käse") << true << l({"kaese"});
        // Both tables act in turn: the abbreviation yields a long form, which the synonyms then
        // map to the common word. Looking up just one of them, or the synonyms first, would stop
        // short of "tiefgekuehlt".
        QTest::newRow("abkuerzung-dann-synonym") << s("gefr") << true << l({"tiefgekuehlt"});
        // Both spellings fold to "fuer", yet one of the two comes through. Repeats are not merged,
        // as the row "wiederholung" shows, so the filler check tells the spellings apart and
        // depends on where in the sequence it runs.
        QTest::newRow("fuer-ist-fuellwort") << s("für fuer") << true << l({"fuer"});
        QTest::newRow("mengenwoerter") << s("10er 2x 12m² 500") << true << QStringList();
        QTest::newRow("unterstrich-trennt-nicht") << s("abc_def") << true << l({"abc_def"});
        QTest::newRow("fremde-buchstaben") << s("Crème brûlée") << true << l({"creme", "brulee"});
        QTest::newRow("unicode-leerraum") << s("Pommes\u2003Frites\u00a0TK") << true
                                          << l({"pommes", "frites", "tiefgekuehlt"});
    }
    void woerter() {
        QFETCH(QString, text);
        QFETCH(bool, aufloesen);
        QFETCH(QStringList, erwartet);
        QCOMPARE(matcher::woerter(text, aufloesen), erwartet);
    }

    // Tokens follow other rules than woerter: umlauts stay, quantities are kept and no dictionary
    // is used. A change from lower to upper case splits a word, while a single letter joins the
    // word before it and a number joins a short word after it, as in "15 Pro" to "15pro".
    void tokens_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("kamel-und-zahl") << s("iPhone 15 Pro") << l({"i", "phone", "15pro"});
        QTest::newRow("bio-vegan") << s("BioVegan Schnitzel 7 mm") << l({"bio", "vegan", "schnitzel", "7mm"});
        QTest::newRow("akzent-trennt") << s("Crème") << l({"cr", "me"});
        // The number and its unit are joined first, giving "2,5kg"; the comma then separates,
        // which leaves "2" and "5kg".
        QTest::newRow("dezimalkomma") << s("2,5 kg") << l({"2", "5kg"});
        QTest::newRow("einzelbuchstabe") << s("Vitamin C Typ-A") << l({"vitaminc", "typa"});
        QTest::newRow("umlaut-bleibt") << s("Frühstücksei") << l({"frühstücksei"});
        QTest::newRow("leer") << QString() << QStringList();
    }
    void tokens() {
        QFETCH(QString, text);
        QFETCH(QStringList, erwartet);
        QCOMPARE(_tokens(text), erwartet);
    }

    // The joining step that the tokens build on, seen alone. The rows join units and words of up
    // to three letters to the number and leave the five letters of "gramm" apart, so "500 g" and
    // "500 gramm" take different paths in begriff_teile as well.
    void vereinheitlichen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("vitamin") << s("Vitamin C") << s("vitaminc");
        QTest::newRow("bindestrich") << s("Typ-A") << s("typa");
        QTest::newRow("mm") << s("7 mm") << s("7mm");
        QTest::newRow("ml") << s("500-ml") << s("500ml");
        QTest::newRow("komma") << s("2,5 kg") << s("2,5kg");
        QTest::newRow("pro") << s("15 pro") << s("15pro");
        QTest::newRow("langes-wort-bleibt") << s("500 gramm") << s("500 gramm");
    }
    void vereinheitlichen() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(_vereinheitlichen(text), erwartet);
    }

    void woerterbuch_setzen_semantik() {
        // Pins the sizes of the built-in tables, abbreviations first and synonyms second. Adding
        // or removing a short form there means changing this number too.
        QCOMPARE(woerterbuch_stand(), std::make_pair(125, 18));
        // An empty table empties; an absent one stays.
        woerterbuch_setzen(Tabelle{}, std::nullopt);
        QCOMPARE(woerterbuch_stand(), std::make_pair(0, 18));
        // With the abbreviations gone, "tk" is no longer resolved and drops out as too short,
        // while "frozen" still passes through the synonyms. Once those are emptied as well,
        // "frozen" comes back as written.
        QCOMPARE(matcher::woerter(s("tk frozen")), l({"tiefgekuehlt"}));
        woerterbuch_setzen(std::nullopt, Tabelle{});
        QCOMPARE(matcher::woerter(s("tk frozen")), l({"frozen"}));
        // Keys are matched against lower-case words only.
        woerterbuch_setzen(Tabelle{{s("TK"), s("tiefkühl")}, {s("qq"), s("Quark")}}, std::nullopt);
        // The key "TK" finds nothing because the text's word is already "tk" at the lookup. The
        // long form needs no such care: "Quark" is folded on its way out.
        QCOMPARE(matcher::woerter(s("TK QQ")), l({"quark"}));
        // The caller's table is copied.
        Tabelle eigene{{s("qq"), s("quark")}};
        woerterbuch_setzen(eigene, std::nullopt);
        eigene[0].second = s("anders");
        QCOMPARE(matcher::woerter(s("qq")), l({"quark"}));
        // Of a short form given twice, the last entry counts.
        woerterbuch_setzen(Tabelle{{s("qq"), s("quark")}, {s("qq"), s("quiche")}}, std::nullopt);
        QCOMPARE(matcher::woerter(s("qq")), l({"quiche"}));
        // A short form given twice counts once. The synonyms are still at 0 because each call
        // since they were emptied passed nullopt for them.
        QCOMPARE(woerterbuch_stand(), std::make_pair(1, 0));
    }

    // A number is found as a whole run of digits with the length of an EAN. Nine, ten or seventeen
    // digits yield nothing, rather than a piece of eight or thirteen cut out of them; letters
    // right before the run, as in "EAN4006381333931", do no harm.
    void ean_finden_data() {
        QTest::addColumn<QStringList>("texte");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("keine") << QStringList() << QString();
        QTest::newRow("nur-leere") << l({"", ""}) << QString();
        QTest::newRow("neun-stellen-kein-teil") << l({"Art 123456789 EAN4006381333931"}) << s("4006381333931");
        QTest::newRow("siebzehn-stellen") << l({"https://shop.test/p/12345678901234567"}) << QString();
        // Finding looks at the length and not at the check digit: the digits 1234567 call for a 0,
        // since 3+2+9+4+15+6+21 is 60, and the number is returned all the same. A caller who needs
        // a correct one has to ask ean_gueltig.
        QTest::newRow("acht-stellen") << l({"12345678"}) << s("12345678");
        QTest::newRow("erster-text-gewinnt") << l({"Pommes 96385074", "https://shop.test/4006381333931"})
                                             << s("96385074");
        QTest::newRow("spaeterer-text") << l({"Pommes", "https://shop.test/p/4006381333931-x"}) << s("4006381333931");
        QTest::newRow("zehn-stellen") << l({"1234567890"}) << QString();
    }
    void ean_finden() {
        QFETCH(QStringList, texte);
        QFETCH(QString, erwartet);
        QCOMPARE(matcher::ean_finden(texte), erwartet);
    }

    void ean_gueltig_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<bool>("erwartet");
        // Traced: the first twelve digits, weighted 1 and 3 in turn, add up to 89, and 1 is
        // missing to the next ten, which is the last digit. Ending in 2, as in
        // "falsche-pruefziffer", the number fails.
        QTest::newRow("ean13") << s("4006381333931") << true;
        QTest::newRow("ean8") << s("96385074") << true;
        QTest::newRow("upc12") << s("036000291452") << true;
        // The weights count from the right end, so zeros put in front change nothing: this is the
        // twelve-digit number of the row above, filled up to fourteen.
        QTest::newRow("gtin14") << s("00036000291452") << true;
        QTest::newRow("falsche-pruefziffer") << s("4006381333932") << false;
        // Thirteen characters, but the last is a blank. The length is not enough, and the function
        // does not trim; suchbegriffe does so for the EAN it reads.
        QTest::newRow("leerzeichen-statt-ziffer") << s("400638133393 ") << false;
        QTest::newRow("elf-stellen") << s("40063813339") << false;
        QTest::newRow("leer") << QString() << false;
        QTest::newRow("hochzahl") << s("9638507²") << false;
    }
    void ean_gueltig() {
        QFETCH(QString, nummer);
        QFETCH(bool, erwartet);
        QCOMPARE(matcher::ean_gueltig(nummer), erwartet);
    }

    void suchbegriffe_data() {
        QTest::addColumn<QString>("artikel");
        QTest::addColumn<QStringList>("erwartet");
        // The terms run from narrow to wide: EAN, maker's number, brand with all words, all words,
        // the first three words. The brand keeps its spelling while the description goes through
        // the dictionary, and the blanks around the EAN are gone.
        QTest::newRow("beispiel")
            << s(R"({"ean": " 4006381333931 ", "hersteller_nr": "PF-77", "marke": "Beispielmarke",
                     "bezeichnung": "POM.FRI.JULI.7MM TK AV.2,5KG"})")
            << l({"4006381333931", "PF-77", "Beispielmarke pommes frites julienne tiefgekuehlt",
                  "pommes frites julienne tiefgekuehlt", "pommes frites julienne"});
        QTest::newRow("nur-marke") << s(R"({"marke": "Beispielmarke"})") << l({"Beispielmarke"});
        QTest::newRow("nichts") << s("{}") << QStringList();
        QTest::newRow("kein-objekt") << s("[1, 2]") << QStringList();
        QTest::newRow("null-werte") << s(R"({"ean": null, "marke": null, "bezeichnung": null})") << QStringList();
        QTest::newRow("ean-gleich-nummer") << s(R"({"ean": "12345", "hersteller_nr": "12345"})") << l({"12345"});
        QTest::newRow("nur-mengen") << s(R"({"marke": "Beispielmarke", "bezeichnung": "7mm 2,5kg"})")
                                    << l({"Beispielmarke"});
        // The minimum length applies to the words of the description and not to the other fields:
        // "ab" and "xy" vanish, while "X1" and the brand "M" stay. With no words left, the brand
        // stands alone.
        QTest::newRow("kurze-woerter")
            << s(R"({"ean": "96385074", "hersteller_nr": "X1", "marke": "M", "bezeichnung": "ab xy"})")
            << l({"96385074", "X1", "M"});
        // With two words the term of the first three would equal the full one, so it appears once.
        // The next row shows that this comparison ignores case and keeps the spelling that came
        // first.
        QTest::newRow("zwei-woerter") << s(R"({"bezeichnung": "Pommes Frites"})") << l({"pommes frites"});
        QTest::newRow("erste-schreibung-gewinnt") << s(R"({"hersteller_nr": "Pommes", "bezeichnung": "pommes"})")
                                                  << l({"Pommes"});
    }
    void suchbegriffe() {
        QFETCH(QString, artikel);
        QFETCH(QStringList, erwartet);
        QCOMPARE(matcher::suchbegriffe(basis::json_lesen(artikel.toStdString())), erwartet);
    }

    void suchvarianten_data() {
        QTest::addColumn<QString>("identitaet");
        QTest::addColumn<std::optional<QStringList>>("eigenschaften");
        QTest::addColumn<QStringList>("erwartet");
        // First all tags appended, then the first tag in front in its inflected form, then the
        // plain identity as the widest search. The second tag gets no inflected variant of its
        // own.
        QTest::newRow("zwei-tags") << s("Linsen rot") << std::optional(l({"vegan", "bio"}))
                                   << l({"Linsen rot vegan bio", "veganes Linsen rot", "Linsen rot"});
        QTest::newRow("fremder-tag") << s("Linsen rot") << std::optional(l({"scharf"})) << l({"Linsen rot"});
        QTest::newRow("leere-tags") << s("Linsen rot") << std::optional(QStringList()) << l({"Linsen rot"});
        QTest::newRow("ohne-tags") << s(" Linsen rot ") << std::optional<QStringList>() << l({"Linsen rot"});
        QTest::newRow("leer") << s("   ") << std::optional(l({"vegan"})) << QStringList();
        // Repeats are judged by the whole text and not by the word, so a tag already in the
        // identity is added again and all three variants stay.
        QTest::newRow("ganze-texte") << s("Bio Linsen") << std::optional(l({"bio"}))
                                     << l({"Bio Linsen bio", "bio Bio Linsen", "Bio Linsen"});
    }
    void suchvarianten() {
        QFETCH(QString, identitaet);
        QFETCH(std::optional<QStringList>, eigenschaften);
        QFETCH(QStringList, erwartet);
        QCOMPARE(matcher::suchvarianten(identitaet, eigenschaften), erwartet);
    }

    void such_leiter_data() {
        QTest::addColumn<QString>("produkt");
        QTest::addColumn<QString>("marke");
        QTest::addColumn<QString>("modell");
        QTest::addColumn<QStringList>("erwartet");
        // Properties and quantities are left out, then words drop from the front, so the last word
        // stays longest: "linsen rot" becomes "rot". A model number, as in the next row, is on the
        // first rung and is the first thing to go.
        QTest::newRow("eigenschaften-fallen") << s("Vegane Bio-Linsen rot 500 g") << s("Beispielmarke") << QString()
                                              << l({"Beispielmarke linsen rot", "Beispielmarke rot"});
        QTest::newRow("mit-modell") << s("Kichererbsen Dose") << s(" Beispielmarke ") << s("KX 200")
                                    << l({"Beispielmarke kichererbsen dose KX 200", "Beispielmarke kichererbsen dose",
                                          "Beispielmarke dose"});
        QTest::newRow("ein-wort") << s("Kichererbsen") << QString() << QString() << l({"kichererbsen"});
        QTest::newRow("nur-marke") << s("Vegan Bio") << s("Beispielmarke") << QString() << l({"Beispielmarke"});
        // Even with nothing to search for, the ladder has one rung, an empty string, rather than
        // being an empty list. Code that takes the first rung relies on that.
        QTest::newRow("nichts") << s("500 g") << QString() << QString() << QStringList{QString()};
    }
    void such_leiter() {
        QFETCH(QString, produkt);
        QFETCH(QString, marke);
        QFETCH(QString, modell);
        QFETCH(QStringList, erwartet);
        QCOMPARE(matcher::such_leiter(produkt, marke, modell), erwartet);
    }

    void begriff_teile_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QStringList>("ident");
        QTest::addColumn<QStringList>("wunsch");
        QTest::newRow("vegan-bio") << s("Vegane Bio-Linsen 500 g") << l({"linsen"}) << l({"vegan", "bio"});
        // "ohne" and the substance after it are used up together and become one wish. If no
        // property belongs to the substance, as with "ohne Fleisch", just "ohne" is dropped and
        // the substance stays an identity word.
        QTest::newRow("ohne-laktose") << s("Milch ohne Laktose") << l({"milch"}) << l({"laktosefrei"});
        QTest::newRow("vegan-ohne-gluten") << s("Vegan Burger ohne Gluten") << l({"burger"}) << l({"vegan", "glutenfrei"});
        QTest::newRow("nur-ohne") << s("ohne Gluten ohne Zucker") << QStringList() << l({"glutenfrei", "zuckerfrei"});
        QTest::newRow("ohne-fleisch") << s("ohne Fleisch") << l({"fleisch"}) << QStringList();
        QTest::newRow("ohne-am-ende") << s("Milch ohne") << l({"milch"}) << QStringList();
        QTest::newRow("veggie") << s("veggie burger 12er") << l({"burger", "12er"}) << l({"vegetarisch"});
        QTest::newRow("stamm") << s("Glutenfreie Nudeln") << l({"nudeln"}) << l({"glutenfrei"});
        // A property is recognised within one token. Hyphen, capital letter or blank split
        // "gluten" from "frei", and the halves are then ordinary identity words, which a hit has
        // to contain.
        QTest::newRow("getrennt") << s("gluten-frei") << l({"gluten", "frei"}) << QStringList();
        QTest::newRow("kamel") << s("GlutenFrei") << l({"gluten", "frei"}) << QStringList();
        QTest::newRow("englisch-getrennt") << s("sugar free") << l({"sugar", "free"}) << QStringList();
        QTest::newRow("oeko-mit-umlaut") << s("Öko Hafermilch") << l({"öko", "hafermilch"}) << QStringList();
        QTest::newRow("keine-abkuerzung") << s("vega") << l({"vega"}) << QStringList();
        QTest::newRow("langes-einheitwort") << s("500 Gramm Mehl") << l({"500", "gramm", "mehl"}) << QStringList();
        QTest::newRow("wiederholung") << s("Mehl Mehl") << l({"mehl", "mehl"}) << QStringList();
        QTest::newRow("leer") << QString() << QStringList() << QStringList();
    }
    // Each row holds three functions together: suchwoerter_aus must give the same identity words
    // as the split, and eigenschaften_aus the same wishes. A change to the splitting has to reach
    // all of them.
    void begriff_teile() {
        QFETCH(QString, begriff);
        QFETCH(QStringList, ident);
        QFETCH(QStringList, wunsch);
        const Begriffsteile teile = matcher::begriff_teile(begriff);
        QCOMPARE(teile.ident, ident);
        QCOMPARE(teile.wunsch, Tags(wunsch.begin(), wunsch.end()));
        QCOMPARE(suchwoerter_aus(begriff), ident);
        // A term and a hit text name the same tags for the same words.
        QCOMPARE(eigenschaften_aus(begriff), teile.wunsch);
    }

    void identitaetswort_data() {
        QTest::addColumn<QString>("wort");
        QTest::addColumn<bool>("erwartet");
        // A lone digit or letter says too little, and an amount with a unit such as "500g" does
        // not name the product. Two digits, "3er", "100w" and "2x500g" do count, so the unit rule
        // covers particular endings and not every number with letters.
        const std::pair<const char*, bool> faelle[] = {
            {"5", false},      {"0", false},    {"12", true},    {"1,5", true},    {"500g", false},
            {"10stück", false}, {"3er", true},  {"100w", true},  {"x", false},     {"a4", true},
            {"2x500g", true},  {"linsen", true}, {"", false},    {"mit", false},   {"ohne", false},
        };
        // The word doubles as the row's name; the empty one gets a name of its own so that a
        // failure can be told apart in the output.
        for (const auto& [wort, erwartet] : faelle) QTest::newRow(wort[0] ? wort : "leer") << s(wort) << erwartet;
    }
    void identitaetswort() {
        QFETCH(QString, wort);
        QFETCH(bool, erwartet);
        QCOMPARE(_ist_identitaetswort(wort), erwartet);
    }

    void erweitern_und_wunsch() {
        // Widening runs one way: vegan brings vegetarisch and pflanzlich with it, pflanzlich
        // brings vegetarisch but not vegan. Unknown tags pass through unchanged.
        QCOMPARE(_eigenschaften_erweitern(tags({"vegan"})), tags({"vegan", "vegetarisch", "pflanzlich"}));
        QCOMPARE(_eigenschaften_erweitern(tags({"pflanzlich", "x"})), tags({"pflanzlich", "vegetarisch", "x"}));
        QCOMPARE(_eigenschaften_erweitern(Tags()), Tags());
        // A chosen list replaces what the term says, even when it is empty: no wish remains
        // although the term reads "Vegan". Without a list the term is read. Empty entries are
        // skipped and the spelling of a chosen tag is kept.
        QCOMPARE(_wunsch_aus(s("Vegan Burger"), QStringList()), Tags());
        QCOMPARE(_wunsch_aus(s("Vegan Burger")), tags({"vegan"}));
        QCOMPARE(_wunsch_aus(s("Vegan"), l({"Halal", ""})), tags({"Halal"}));
        QCOMPARE(_eigenschaft_tag(s("biomilch")), QString());
        QCOMPARE(_eigenschaft_tag(s("pflanzenbasierte")), s("pflanzlich"));
    }

    void wort_treffer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wort");
        QTest::addColumn<bool>("erwartet");
        // A word of digits has to equal the whole token, so "12" does not hit "12er". "500g" hits
        // "500 g" because the tokens have joined number and unit before.
        QTest::newRow("zahl-genau") << s("Pack 12er") << s("12") << false;
        QTest::newRow("zahl-geklebt") << s("Mehl 500 g") << s("500g") << true;
        // A short word does not count as the start of a token, or "gin" would hit "Ginger";
        // "tomate" is long enough for "Tomatenmark". The end of a token is less strict, since
        // compounds carry their main word there: "ei" hits "Frühstücksei" but not "Eier".
        QTest::newRow("kurzer-anfang") << s("Ginger Ale") << s("gin") << false;
        QTest::newRow("ei-zu-kurz") << s("Eier") << s("ei") << false;
        QTest::newRow("ei-am-ende") << s("Frühstücksei") << s("ei") << true;
        QTest::newRow("wort-beginnt-mit-token") << s("Milch") << s("milchreis") << true;
        QTest::newRow("kompositum") << s("Vollmilch 3,5%") << s("milch") << true;
        QTest::newRow("grundform") << s("Kartoffel Chip") << s("chips") << true;
        QTest::newRow("kein-s") << s("Butterkeks") << s("kekse") << false;
        QTest::newRow("getrennt-zwei") << s("Kartoffel Puffer") << s("kartoffelpuffer") << true;
        QTest::newRow("getrennt-drei") << s("Kartoffel Puf Fer") << s("kartoffelpuffer") << true;
        // A compound written in two or three pieces is still recognised, in four it is not. The
        // first piece "kar" does not help either: with three letters it is as short as "gin".
        QTest::newRow("getrennt-vier-zu-viel") << s("Kar Tof Fel Puffer") << s("kartoffelpuffer") << false;
        QTest::newRow("pommes-frites") << s("Pommes Frites") << s("pommesfrites") << true;
        QTest::newRow("bindestrich") << s("Zitronen-Cola") << s("cola") << true;
        QTest::newRow("anfang-des-tokens") << s("Tomatenmark") << s("tomate") << true;
        QTest::newRow("token-am-anfang") << s("Tomate") << s("tomaten") << true;
        QTest::newRow("umlaut-kompositum") << s("Rapsöl") << s("öl") << true;
        QTest::newRow("leeres-wort") << s("Milch") << QString() << false;
        QTest::newRow("leerer-text") << QString() << s("milch") << false;
    }
    // _wort_treffer gets ready tokens and _wort_drin the raw text; both must agree on each row.
    void wort_treffer() {
        QFETCH(QString, text);
        QFETCH(QString, wort);
        QFETCH(bool, erwartet);
        QCOMPARE(_wort_treffer(_tokens(text), wort), erwartet);
        QCOMPARE(_wort_drin(text, wort), erwartet);
    }

    // The words are joined without a gap and looked for inside a single token, so "kartoffel" and
    // "puffer" meet "Kartoffelpuffer". Too short a joined word fails even where it equals a token,
    // as "tk" does, and an empty list is no hit.
    void geklebt() {
        QVERIFY(_geklebt(l({"kartoffel", "puffer"}), _tokens(s("Kartoffelpuffer"))));
        QVERIFY(_geklebt(l({"pizza"}), _tokens(s("Steinofenpizza Salami"))));
        QVERIFY(!_geklebt(l({"tk"}), _tokens(s("TK Pizza"))));
        QVERIFY(!_geklebt(QStringList(), _tokens(s("TK Pizza"))));
    }

    // A substance contradicts a tag when a marker such as "mit" or "enthält" stands directly
    // before it and the token matches exactly; "mit frischer Milch" and "mit Vollmilch" do not
    // count. Words like "gezuckert" need no marker. "nicht" before the tag itself contradicts even
    // a tag without an entry.
    void widersprochen_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("mit-milch") << s("vegan") << s("mit Milch") << true;
        QTest::newRow("enthaelt-milch") << s("vegan") << s("enthält Milch") << true;
        QTest::newRow("nicht-direkt") << s("vegan") << s("mit frischer Milch") << false;
        QTest::newRow("nicht-genau") << s("vegan") << s("mit Vollmilch") << false;
        QTest::newRow("milch-allein") << s("laktosefrei") << s("Milch") << false;
        QTest::newRow("ei-vegetarisch") << s("vegetarisch") << s("mit Ei") << false;
        QTest::newRow("ei-vegan") << s("vegan") << s("mit Ei") << true;
        QTest::newRow("kein-stoff-eintrag") << s("pflanzlich") << s("mit Milch") << false;
        QTest::newRow("wort-ueberall") << s("zuckerfrei") << s("Sirup gezuckert") << true;
        QTest::newRow("nicht-anderes-wort") << s("vegetarisch") << s("nicht vegane") << false;
        QTest::newRow("nicht-bio") << s("bio") << s("nicht bio") << true;
        QTest::newRow("unbekannter-tag") << s("halal") << s("nicht halal") << true;
        // The marker is the last token, so there is no following one to look at; the check has to
        // stop at the end of the list.
        QTest::newRow("marker-am-ende") << s("vegan") << s("Burger mit") << false;
    }
    void widersprochen() {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(bool, erwartet);
        QCOMPARE(_widersprochen(tag, _tokens(text)), erwartet);
    }

    // The stored reasons as each language shows them; the stored form stays German.
    void grund_anzeige_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<QString>("gezeigt");
        QTest::newRow("bestätigt de") << s("de") << s("vegan bestätigt") << s("vegan bestätigt");
        QTest::newRow("bestätigt en") << s("en") << s("vegan bestätigt") << s("vegan confirmed");
        QTest::newRow("widersprochen en") << s("en") << s("bio widersprochen") << s("organic contradicted");
        QTest::newRow("nicht verifiziert en") << s("en") << s("glutenfrei nicht verifiziert") << s("gluten-free not verified");
        QTest::newRow("pflanzlich en") << s("en") << s("pflanzlich bestätigt") << s("plant-based confirmed");
        QTest::newRow("andere Marke en") << s("en") << s("andere Marke: Lamb Weston") << s("other brand: Lamb Weston");
        // An ending alone is no finding; an unknown property is shown as it stands.
        QTest::newRow("nur Endung") << s("en") << s(" bestätigt") << s(" bestätigt");
        QTest::newRow("fremde Eigenschaft en") << s("en") << s("halal bestätigt") << s("halal confirmed");
    }
    void grund_anzeige() {
        QFETCH(QString, sprache);
        QFETCH(QString, grund);
        QFETCH(QString, gezeigt);
        // The local string sprache does not hide the namespace here, because a name before :: is
        // looked up among namespaces and types, not variables.
        sprache::programmordner_setzen(QString());
        // Held in a named local so that it lives until the comparison is done; a temporary would
        // be gone at the end of its own line.
        const testbib::Sprache gewaehlt(sprache);
        QCOMPARE(matcher::grund_anzeige(grund), gezeigt);
    }
    // Every reason the property check stores has its English words.
    void grund_anzeige_vollstaendig() {
        sprache::programmordner_setzen(QString());
        const testbib::Sprache englisch(s("en"));
        // Each property meets three texts: one naming properties, one with substances after "mit"
        // and one saying nothing. Together they are to draw out confirmed, contradicted and
        // unverified reasons, and none of these German verdicts may be left in the English text.
        for (const QString& tag : EIGENSCHAFTEN())
            for (const QString& text : {s("Vegan Bio Burger glutenfrei laktosefrei zuckerfrei vegetarisch pflanzlich"), s("mit Weizen Milch Zucker Fleisch"), s("x")})
                for (const QString& g : matcher::eigenschaft_bewertung(Tags{tag}, {text}).gruende) {
                    const QString gezeigt = matcher::grund_anzeige(g);
                    QVERIFY2(!gezeigt.contains(u"bestätigt") && !gezeigt.contains(u"widersprochen") && !gezeigt.contains(u"verifiziert"),
                             qPrintable(gezeigt));
                }
        QVERIFY2(sprache::fehlende().isEmpty(), qPrintable(sprache::fehlende().join(u", ")));
    }

    void eigenschaft_bewertung() {
        const Eigenschaftsbewertung b =
            matcher::eigenschaft_bewertung(tags({"vegan", "glutenfrei"}), l({"Vegan Burger", "mit Weizen"}));
        // The factor is the mean over the wished tags: 1 for confirmed, 0.4 for not verified, 0
        // for contradicted. Here vegan gives 1 and glutenfrei 0, hence 0.5. The reasons follow the
        // order of the tag set, not that of the call.
        QCOMPARE(b.faktor, 0.5);
        QVERIFY(!b.alle);
        QVERIFY(b.widerspruch);
        QCOMPARE(b.gruende, l({"glutenfrei widersprochen", "vegan bestätigt"}));
        QCOMPARE(eigenschaft_hinweis(s("Vegan glutenfrei"), l({"Vegan Burger mit Weizen"})),
                 s("glutenfrei widersprochen · vegan bestätigt"));
        QCOMPARE(eigenschaft_hinweis(s("Vegan glutenfrei"), l({"Vegan Burger"}), QStringList()), QString());

        Eigenschaftsbewertung leer = matcher::eigenschaft_bewertung(Tags(), l({"x"}));
        QCOMPARE(leer.faktor, 1.0);
        QVERIFY(leer.alle && !leer.widerspruch && leer.gruende.isEmpty());
        // Changes its own copy and asks again: the neutral result for no wishes must not be shared
        // between callers, or the added reason would turn up in the next answer.
        leer.gruende << s("angehängt");
        QVERIFY(matcher::eigenschaft_bewertung(Tags(), l({"x"})).gruende.isEmpty());

        const Eigenschaftsbewertung halal = matcher::eigenschaft_bewertung(tags({"halal"}), l({"Burger"}));
        QCOMPARE(halal.faktor, 0.4);
        QCOMPARE(halal.gruende, l({"halal nicht verifiziert"}));
    }

    void eigenschaft_status() {
        // The hit side is widened, the wished side is not; a named property beats a
        // contradicting phrase.
        const Statusliste status = matcher::eigenschaft_status(l({"vegetarisch", "vegan", "vegetarisch"}),
                                                               l({"Vegan, mit Milch"}));
        // The answer keeps the order of the wishes and lists a repeated one once. "Vegan" in the
        // text also confirms vegetarisch, whereas in the next check vegetarisch does not prove
        // vegan.
        QCOMPARE(status, (Statusliste{{s("vegetarisch"), EIG_BESTAETIGT}, {s("vegan"), EIG_BESTAETIGT}}));
        QCOMPARE(matcher::eigenschaft_status(l({"vegan"}), l({"vegetarisch"})),
                 (Statusliste{{s("vegan"), EIG_UNVERIFIZIERT}}));
        QCOMPARE(matcher::eigenschaft_status(l({"laktosefrei"}), l({"Eis", "", "mit Sahne"})),
                 (Statusliste{{s("laktosefrei"), EIG_WIDERSPROCHEN}}));
    }

    void passgenauigkeit_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("rohtext");
        QTest::addColumn<std::optional<QStringList>>("eigenschaften");
        QTest::addColumn<int>("erwartet");
        const std::optional<QStringList> keine;
        QTest::newRow("nur-fuellwoerter") << s("mit und") << s("Irgendwas") << QString() << keine << 100;
        QTest::newRow("eigenschaft-bestaetigt") << s("vegan") << s("Vegan Burger") << QString() << keine << 100;
        QTest::newRow("eigenschaft-offen") << s("vegan") << s("Burger") << QString() << keine << 40;
        QTest::newRow("eigenschaft-widersprochen") << s("vegan") << s("Burger mit Milch") << QString() << keine << 0;
        // One wish confirmed and one open give (1 + 0.4) / 2, so 70.
        QTest::newRow("zwei-eigenschaften") << s("vegan bio") << s("Bio Burger") << QString() << keine << 70;
        QTest::newRow("gewaehlt-leer") << s("Vegan Burger") << s("Burger") << QString()
                                       << std::optional(QStringList()) << 100;
        QTest::newRow("gewaehlt-fehlt") << s("Vegan Burger") << s("Burger") << QString() << keine << 40;
        QTest::newRow("gewaehlt-gilt") << s("Burger") << s("Burger") << QString() << std::optional(l({"bio"})) << 40;
        // A word found just in the raw text counts 0.75 instead of 1. The phrase bonus does not
        // apply there, or this row would come out higher.
        QTest::newRow("nur-im-rohtext") << s("Dose") << s("Linsen") << s("rote Dose") << keine << 75;
        QTest::newRow("87-5") << s("Linsen Dose") << s("Linsen") << s("Dose") << keine << 88;
        QTest::newRow("66-7") << s("Linsen Dose Rot") << s("Linsen Dose") << QString() << keine << 67;
        // Traced: (1 + 0.75 + 0.75 + 0) / 4 is 62.5 and gives 62, while the 87.5 of "87-5" gives
        // 88. Halves go to the even number, so the usual rounding up would break this row.
        QTest::newRow("62-5") << s("Linsen Dose Rot Suppe") << s("Linsen") << s("Dose Rot") << keine << 62;
        // Identity and wishes are multiplied: one of two words found gives 0.5, the unverified
        // vegan 0.4, together 20.
        QTest::newRow("mit-eigenschaft") << s("Vegan Linsen Dose") << s("Linsen") << QString() << keine << 20;
        QTest::newRow("titel-vor-rohtext") << s("Linsen") << s("Linsen") << s("Linsen") << keine << 100;
        // "ab" is hit and "cd" is not, which makes 50; the whole term stands in the title as a
        // phrase and adds 15. The next row caps the sum at 100.
        QTest::newRow("phrase") << s("ab cd") << s("AB cde") << QString() << keine << 65;
        QTest::newRow("phrase-hoechstens-100") << s("Linsen Dose") << s("Linsen Dose") << QString() << keine << 100;
        // "ofen" sits in the middle of the token and would not be hit alone. Joined to "ofenpizza"
        // the term is found whole and scores in full, in the raw text too, without the 0.75 of
        // single words.
        QTest::newRow("geklebt") << s("Ofen Pizza") << s("Steinofenpizza") << QString() << keine << 100;
        QTest::newRow("geklebt-im-rohtext") << s("Ofen Pizza") << s("Angebot") << s("Steinofenpizza") << keine << 100;
        QTest::newRow("nichts-getroffen") << s("Linsen") << s("Bohnen") << QString() << keine << 0;
    }
    void passgenauigkeit() {
        QFETCH(QString, begriff);
        QFETCH(QString, titel);
        QFETCH(QString, rohtext);
        QFETCH(std::optional<QStringList>, eigenschaften);
        QFETCH(int, erwartet);
        QCOMPARE(passgenauigkeit_text(begriff, titel, rohtext, eigenschaften), erwartet);
    }

    // Each identity word has to occur in some text, though not in the same one, and an address
    // counts as text. Properties are not judged here, so a term without identity words passes with
    // whatever hit it is given.
    void passt_zum_begriff_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QStringList>("texte");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("ohne-identitaet") << s("mit vegan") << l({"Bohnen"}) << true;
        QTest::newRow("verteilt") << s("Linsen Dose") << l({"Rote Linsen", "https://shop.test/dose-123"}) << true;
        QTest::newRow("fehlt") << s("Linsen Dose") << l({"Rote Linsen"}) << false;
        QTest::newRow("geklebt") << s("Ofen Pizza") << l({"Steinofenpizza"}) << true;
        QTest::newRow("leere-texte") << s("Linsen") << l({"", ""}) << false;
    }
    void passt_zum_begriff() {
        QFETCH(QString, begriff);
        QFETCH(QStringList, texte);
        QFETCH(bool, erwartet);
        QCOMPARE(matcher::passt_zum_begriff(begriff, texte), erwartet);
    }
};

// Builds a main with a QCoreApplication and no GUI, so the test runs without a display. The moc
// file included below is needed because the Q_OBJECT class is defined in a .cpp; without it the
// class's meta-object code would be missing at link time.
QTEST_GUILESS_MAIN(TestMatcherText)
#include "test_matcher_text.moc"
