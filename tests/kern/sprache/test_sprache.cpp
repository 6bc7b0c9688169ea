// The interface language: choosing it, the catalogue's rules, the German "Händler" rewriting,
// misses, placeholders, and Qt's own translation.
#include "sprache/sprache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// Exercises the sprache interface end to end: a test writes a JSON catalogue into a temporary
// program folder, selects a language with waehlen, looks texts up with t, t_bei or t_n, and then
// compares both the results and the misses listed by fehlende. The chosen language, the program
// folder and the miss list are shared state of that interface, so init and cleanup run around
// every test function and every data row to reset them. A catalogue has to be on disk before
// waehlen("en") is called. One test starts this same binary as a child process, which main answers
// before Qt Test runs.
class TestSprache : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> programm;

    // Writes the catalogue for one language code, replacing an earlier one. QFile creates no
    // folders, so this relies on the app/sprachen path made in init; the data reaches the disk
    // when datei is destroyed on return. A failing QVERIFY leaves only this helper, and the
    // calling test runs on.
    void katalog(const QByteArray& inhalt, const QString& code = QStringLiteral("en")) {
        QFile datei(QDir(sprache::ordner()).filePath(code + QStringLiteral(".json")));
        QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
        datei.write(inhalt);
    }

private slots:
    // Every test gets an empty program folder of its own, so no shipped catalogue interferes.
    void init() {
        programm = std::make_unique<QTemporaryDir>();
        QVERIFY(programm->isValid());
        QVERIFY(QDir(programm->path()).mkpath(QStringLiteral("app/sprachen")));
        // From here on ordner() points into the temporary folder; without it, katalog would write
        // beside the test binary.
        sprache::programmordner_setzen(programm->path());
    }
    void cleanup() {
        // German is chosen first because it needs no catalogue, then the folder override is
        // dropped, and only then is the directory it pointed to deleted.
        sprache::waehlen(QStringLiteral("de"));
        sprache::programmordner_setzen(QString());
        programm.reset();
    }

    void ordner_liegt_unter_dem_programm() {
        QCOMPARE(sprache::ordner(), QDir(programm->path()).filePath(QStringLiteral("app/sprachen")));
        // An empty path cancels the override, and the folder is derived from the location of the
        // executable again.
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::ordner(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("app/sprachen")));
    }

    void waehlen_data() {
        QTest::addColumn<QString>("einstellung");
        QTest::addColumn<QString>("erwartet");  // "system" for the system language
        QTest::newRow("EN mit Blanks") << " EN " << "en";
        QTest::newRow("de") << "de" << "de";
        QTest::newRow("De Tab") << "\tDe\n" << "de";
        QTest::newRow("leer") << "" << "system";
        // A null QString has to behave like the empty one in the row above.
        QTest::newRow("null") << QString() << "system";
        QTest::newRow("auto") << "auto" << "system";
        QTest::newRow("AUTO") << "AUTO" << "system";
        QTest::newRow("fr") << "fr" << "system";
        // Only codes are accepted as a setting; the display name that name() returns for "de"
        // falls back like any unknown value.
        QTest::newRow("Name statt Code") << "Deutsch" << "system";
    }
    void waehlen() {
        QFETCH(QString, einstellung);
        QFETCH(QString, erwartet);
        // Resolved at run time, so the rows hold on a German machine as well as on any other.
        if (erwartet == u"system") erwartet = sprache::system_sprache();
        QCOMPARE(sprache::waehlen(einstellung), erwartet);
        QCOMPARE(sprache::aktuell(), erwartet);
    }

    void locale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("de_DE") << "de_DE" << "de";
        QTest::newRow("de_CH") << "de_CH" << "de";
        QTest::newRow("de_AT") << "de_AT" << "de";
        // The language part is matched without regard to case.
        QTest::newRow("DE gross") << "DE_de" << "de";
        QTest::newRow("en_GB") << "en_GB" << "en";
        // Any language other than German ends in English, including the "C" locale and an empty
        // name.
        QTest::newRow("fr_FR") << "fr_FR" << "en";
        QTest::newRow("C") << "C" << "en";
        QTest::newRow("leer") << "" << "en";
    }
    void locale() {
        QFETCH(QString, locale);
        QFETCH(QString, erwartet);
        // Takes the locale name as an argument, so these rows do not depend on the machine's own
        // settings.
        QCOMPARE(sprache::detail::sprache_fuer_locale(locale), erwartet);
    }

    // The real system locale, asked in a child process started under that locale.
    void system_sprache_aus_der_umgebung_data() {
        QTest::addColumn<QString>("lc_all");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("de_AT") << "de_AT.UTF-8" << "de";
        QTest::newRow("de_CH") << "de_CH.UTF-8" << "de";
        QTest::newRow("en_GB") << "en_GB.UTF-8" << "en";
        QTest::newRow("fr_FR") << "fr_FR.UTF-8" << "en";
        QTest::newRow("C") << "C" << "en";
    }
    void system_sprache_aus_der_umgebung() {
        QFETCH(QString, lc_all);
        QFETCH(QString, erwartet);
        QProcess kind;
        // Starts from a copy of the parent's environment, so the child keeps the variables it
        // needs to load its libraries; only the locale is replaced.
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides LANG and the single LC_ variables, so a setting inherited from the
        // machine cannot win.
        umgebung.insert(QStringLiteral("LC_ALL"), lc_all);
        umgebung.insert(QStringLiteral("LANG"), lc_all);
        kind.setProcessEnvironment(umgebung);
        // Runs this test program again with the switch that main handles: it prints the system
        // language and exits without running tests.
        kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--systemsprache")});
        // Also fails if the child could not be started; the limit is 30 seconds.
        QVERIFY(kind.waitForFinished(30000));
        // trimmed() removes the line break that the child prints after the code.
        QCOMPARE(QString::fromUtf8(kind.readAllStandardOutput()).trimmed(), erwartet);
    }

    void deutsch_liest_keinen_katalog() {
        // Both entries differ from what German must show, so a catalogue read by mistake would
        // turn "Hallo" into "Servus".
        katalog(R"({"Shop": "Laden", "Hallo": "Servus"})", QStringLiteral("de"));
        QCOMPARE(sprache::waehlen(QStringLiteral("de")), QStringLiteral("de"));
        QCOMPARE(sprache::t("Hallo"), QStringLiteral("Hallo"));
        // The built-in rewriting still applies, and the catalogue's "Laden" does not.
        QCOMPARE(sprache::t("Shop"), QStringLiteral("Händler"));
        QVERIFY(sprache::fehlende().isEmpty());
    }

    void englisch_ohne_katalog() {
        // A missing file does not change the choice: English stays selected and the German source
        // texts are shown.
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(sprache::t("Einen Shop wählen"), QStringLiteral("Einen Shop wählen"));
        QCOMPARE(sprache::t("Abbrechen"), QStringLiteral("Abbrechen"));
        // Asked a second time on purpose: the list below must still hold this text once.
        QCOMPARE(sprache::t("Einen Shop wählen"), QStringLiteral("Einen Shop wählen"));
        // The list is sorted rather than in order of lookup, where "Einen Shop wählen" came first.
        QCOMPARE(sprache::fehlende(), (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Einen Shop wählen")}));
        // A new choice forgets the misses.
        sprache::waehlen(QStringLiteral("en"));
        QVERIFY(sprache::fehlende().isEmpty());
    }

    void katalog_regeln() {
        katalog(R"({
            "Speichern": "Save",
            "Leerraum": " \t ",
            "Zahl": 5,
            "Nichts": null,
            "Wahr": true,
            "Liste": ["a"],
            "Objekt": {"a": "b"},
            "Leer": "",
            "Doppelt": "first",
            "Doppelt": "second",
            "Rand": "  kept as is ",
            "{zahl} Shops": "{zahl} retailers",
            "Gefährlich \u00e4": "ok"
        })");
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(sprache::t("Speichern"), QStringLiteral("Save"));
        // For a repeated key the last value wins.
        QCOMPARE(sprache::t("Doppelt"), QStringLiteral("second"));
        // Only an entirely blank value is rejected; spaces around real text are kept.
        QCOMPARE(sprache::t("Rand"), QStringLiteral("  kept as is "));
        QCOMPARE(sprache::t("{zahl} Shops"), QStringLiteral("{zahl} retailers"));
        QCOMPARE(sprache::t("Gefährlich ä"), QStringLiteral("ok"));
        // Exactly this text: no trimming, no case folding.
        QCOMPARE(sprache::t("speichern"), QStringLiteral("speichern"));
        QCOMPARE(sprache::t("Speichern "), QStringLiteral("Speichern "));
        // Each of these keys stands in the catalogue with an unusable value, so the lookup returns
        // the key itself and records a miss.
        for (const char* ignoriert : {"Leerraum", "Zahl", "Nichts", "Wahr", "Liste", "Objekt", "Leer"})
            QCOMPARE(sprache::t(ignoriert), QString::fromUtf8(ignoriert));
        // Capitals sort before small letters, which puts "speichern" after "Zahl". "Speichern " is
        // listed with its trailing space, while the texts that were found do not appear.
        QCOMPARE(sprache::fehlende(),
                 (QStringList{"Leer", "Leerraum", "Liste", "Nichts", "Objekt", "Speichern ", "Wahr", "Zahl", "speichern"}));
    }

    void unbrauchbarer_katalog_data() {
        QTest::addColumn<QByteArray>("inhalt");
        // The JSON behind the byte order mark is valid, yet the catalogue as a whole is not used.
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF{\"Hallo\": \"Hello\"}");
        // The closing brace is missing; the pair before it must not be used either.
        QTest::newRow("kaputt") << QByteArray("{\"Hallo\": \"Hello\"");
        QTest::newRow("liste") << QByteArray("[[\"Hallo\", \"Hello\"]]");
        QTest::newRow("text") << QByteArray("\"Hallo\"");
        // The byte FF never occurs in valid UTF-8. It is not replaced by a substitute character;
        // the whole catalogue is dropped.
        QTest::newRow("kein utf8") << QByteArray("{\"Hallo\": \"Hel\xFFlo\"}");
        // Here the file exists with zero bytes, unlike in englisch_ohne_katalog, where there is
        // none.
        QTest::newRow("leer") << QByteArray();
    }
    void unbrauchbarer_katalog() {
        QFETCH(QByteArray, inhalt);
        katalog(inhalt);
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(sprache::t("Hallo"), QStringLiteral("Hallo"));
        QCOMPARE(sprache::fehlende(), QStringList{QStringLiteral("Hallo")});
    }

    void katalog_ist_ein_ordner() {
        // The path exists but cannot be read as a file, which has to end like a missing catalogue.
        QVERIFY(QDir(sprache::ordner()).mkdir(QStringLiteral("en.json")));
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        QCOMPARE(sprache::t("Hallo"), QStringLiteral("Hallo"));
    }

    void deutsch_haendler_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("satz") << "Bitte zuerst einen Shop auswählen." << "Bitte zuerst einen Händler auswählen.";
        // The plural "s" goes away with the word, since "Händler" has the same form in singular
        // and plural.
        QTest::newRow("mehrzahl") << "{zahl} Shops haben nichts geliefert:" << "{zahl} Händler haben nichts geliefert:";
        QTest::newRow("bindestrich") << "Als Shop-Vorlage speichern" << "Als Händler-Vorlage speichern";
        QTest::newRow("anfuehrung") << "{shop} ausgewählt. Jetzt „1. Shop öffnen“ drücken."
                                    << "{shop} ausgewählt. Jetzt „1. Händler öffnen“ drücken.";
        QTest::newRow("wortanfang") << "Shopseite" << "Händlerseite";
        // The "s" belongs to the plural only when no letter follows. Here "y" follows, so just
        // "Shop" is replaced; taking "Shops" would give "Händlerystem".
        QTest::newRow("Shops und weiter") << "Shopsystem" << "Händlersystem";
        QTest::newRow("genitiv") << "Kein Artikel dieses Shops läuft darüber." << "Kein Artikel dieses Händler läuft darüber.";
        QTest::newRow("drei") << "Shop, Shops; (Shop)" << "Händler, Händler; (Händler)";
        // The first "Shops" is followed by a letter, so only "Shop" is replaced and its "s" stays.
        // The second one now stands after that "s", inside a word, and is left alone.
        QTest::newRow("doppelt") << "ShopsShops" << "HändlersShops";
        // The match is case-sensitive, which also protects host names and placeholders such as
        // {shop}.
        QTest::newRow("klein") << "shop und onlineshop" << "shop und onlineshop";
        QTest::newRow("host") << "www.shop-a.test" << "www.shop-a.test";
        QTest::newRow("gross") << "SHOP" << "SHOP";
        QTest::newRow("nach buchstabe") << "MeinShop" << "MeinShop";
        // What counts as a letter or digit before the word goes by Unicode, not ASCII; this row
        // and the following ones for ß, Cyrillic and Arabic digits hold that.
        QTest::newRow("nach umlaut") << "ÜShop" << "ÜShop";
        QTest::newRow("nach ß") << "ßShop" << "ßShop";
        QTest::newRow("nach kyrillisch") << "дShop" << "дShop";
        QTest::newRow("nach ziffer") << "3Shop" << "3Shop";
        QTest::newRow("nach arabischer ziffer") << "٣Shop" << "٣Shop";
        QTest::newRow("nach unterstrich") << "_Shop" << "_Shop";
        // An emoji is neither letter nor digit, so a word starts after it. In UTF-16 it is a
        // surrogate pair, so the unit just before "Shop" is only half a character.
        QTest::newRow("nach emoji") << "😀Shop" << "😀Händler";
        QTest::newRow("Shops nach umlaut") << "äShops" << "äShops";
        QTest::newRow("leer") << "" << "";
    }
    void deutsch_haendler() {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(sprache::t(text), erwartet);
        // The QStringView overload must give the same result as the QString one.
        QCOMPARE(sprache::t(QStringView(text)), erwartet);
        QVERIFY(sprache::fehlende().isEmpty());
    }

    // A word told apart by its place: English takes the entry of that place only. Without it
    // the German word stands, and the place's key is recorded; the plain word's entry, which
    // means the other sense, is never taken.
    void bezug_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QByteArray>("katalog");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<QStringList>("fehlend");
        const QByteArray beide = R"({"Abstand": "Distance", "Abstand|Zeitplan": "Interval"})";
        // Holds the plain word and the entry of another place; neither may stand in for
        // "Abstand|Zeitplan".
        const QByteArray nur_wort = R"({"Abstand": "Distance", "Abstand|Markt": "Gap"})";
        QTest::newRow("eintrag des orts") << "en" << beide << "Abstand" << "Interval" << QStringList{};
        QTest::newRow("nur das wort") << "en" << nur_wort << "Abstand" << "Abstand" << QStringList{"Abstand|Zeitplan"};
        // A blank value counts as no entry here too, and the lookup does not fall back to
        // "Distance".
        QTest::newRow("leerer eintrag") << "en" << QByteArray(R"({"Abstand": "Distance", "Abstand|Zeitplan": " "})")
                                        << "Abstand" << "Abstand" << QStringList{"Abstand|Zeitplan"};
        QTest::newRow("kein katalog") << "en" << QByteArray() << "Abstand" << "Abstand" << QStringList{"Abstand|Zeitplan"};
        // An empty text is returned as it is, and no key such as "|Zeitplan" is recorded.
        QTest::newRow("leerer text") << "en" << beide << "" << "" << QStringList{};
        // German shows the word as `t` does, and reads no key.
        QTest::newRow("deutsch") << "de" << beide << "Abstand" << "Abstand" << QStringList{};
        QTest::newRow("deutsch händler") << "de" << beide << "Shops" << "Händler" << QStringList{};
    }
    void bezug() {
        QFETCH(QString, sprache);
        QFETCH(QByteArray, katalog);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QFETCH(QStringList, fehlend);
        // Empty content means that no file is written at all. The fetched variable hides the
        // helper of the same name, hence this->.
        if (!katalog.isEmpty()) this->katalog(katalog);
        QCOMPARE(sprache::waehlen(sprache), sprache);
        // The place comes first in the call but last in the key: "Zeitplan" and "Abstand" look up
        // "Abstand|Zeitplan". The temporary UTF-8 buffer lives until the call has returned.
        QCOMPARE(sprache::t_bei("Zeitplan", text.toUtf8().constData()), erwartet);
        QCOMPARE(sprache::fehlende(), fehlend);
    }

    void leerer_text_wird_nicht_vermerkt() {
        sprache::waehlen(QStringLiteral("en"));
        QCOMPARE(sprache::t(""), QString());
        // A null text is handled like an empty one; neither may appear among the misses.
        QCOMPARE(sprache::t(QString()), QString());
        QVERIFY(sprache::fehlende().isEmpty());
    }

    void fehlende_nach_codepunkt() {
        sprache::waehlen(QStringLiteral("en"));
        for (const QString& s : {QStringLiteral("b"), QStringLiteral("Ä"), QStringLiteral("a"), QStringLiteral("B"),
                                 QStringLiteral("z"), QStringLiteral("\U0001F600"), QStringLiteral("\uFFFD")})
            sprache::t(s);
        // The last two entries show that the order goes by code point. U+FFFD is below U+1F600,
        // but in UTF-16 the emoji begins with D83D, so comparing code units would swap them.
        QCOMPARE(sprache::fehlende(), (QStringList{"B", "a", "b", "z", "Ä", QStringLiteral("\uFFFD"), QStringLiteral("\U0001F600")}));
    }

    void platzhalter() {
        sprache::waehlen(QStringLiteral("de"));
        // The inserted value is neither rewritten nor searched for placeholders again.
        QCOMPARE(sprache::t("{zahl} Shops für {name}", {{u"zahl", QStringLiteral("3")}, {u"name", QStringLiteral("Shop {zahl}")}}),
                 QStringLiteral("3 Händler für Shop {zahl}"));
        // Filled in one pass: {a} becomes "{b}", which then stays although b has a value. An
        // unknown name and an unclosed brace are left as they are.
        QCOMPARE(sprache::t("{a}{b} {fehlt} {", {{u"a", QStringLiteral("{b}")}, {u"b", QStringLiteral("x")}}),
                 QStringLiteral("{b}x {fehlt} {"));
        // Doubled braces are no escape: the inner {a} is filled and the outer pair remains.
        QCOMPARE(sprache::t("{{a}}", {{u"a", QStringLiteral("1")}}), QStringLiteral("{1}"));

        katalog(R"({"{zahl} Shops": "{zahl} retailers"})");
        sprache::waehlen(QStringLiteral("en"));
        // The catalogue is searched with the unfilled text; the value goes into the translation
        // afterwards.
        QCOMPARE(sprache::t("{zahl} Shops", {{u"zahl", QStringLiteral("7")}}), QStringLiteral("7 retailers"));
        QCOMPARE(sprache::t("{zahl} Shop", {{u"zahl", QStringLiteral("7")}}), QStringLiteral("7 Shop"));
        // The miss is recorded with its placeholder, so the values 7 and 8 would lead to the same
        // entry.
        QCOMPARE(sprache::fehlende(), QStringList{QStringLiteral("{zahl} Shop")});
    }

    // Counted texts: the form follows the count in both languages; German forms that are the
    // same text still get the two English ones; "{n}" and the other placeholders are filled.
    void zaehlend_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("eins");
        QTest::addColumn<QString>("mehr");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("erwartet");
        const QString quelle = QStringLiteral("{n} Quelle"), quellen = QStringLiteral("{n} Quellen");
        const QString artikel = QStringLiteral("{n} Artikel bei {shop}");
        const QString feld = QStringLiteral("Das Feld zugeordnet."), felder = QStringLiteral("Alle {n} Felder zugeordnet.");
        QTest::newRow("de eins") << "de" << quelle << quellen << qint64(1) << "1 Quelle";
        // Zero takes the plural form in both languages.
        QTest::newRow("de null") << "de" << quelle << quellen << qint64(0) << "0 Quellen";
        QTest::newRow("de zwei") << "de" << quelle << quellen << qint64(2) << "2 Quellen";
        // Minus one takes the singular, as 1 does, and keeps its sign.
        QTest::newRow("de minus eins") << "de" << quelle << quellen << qint64(-1) << "-1 Quelle";
        // The count does not fit into 32 bits, so it must stay a qint64 throughout. It is grouped
        // in threes, with points in German and commas in English.
        QTest::newRow("de gross") << "de" << quelle << quellen << qint64(10000000000) << "10.000.000.000 Quellen";
        QTest::newRow("de gleich eins") << "de" << artikel << artikel << qint64(1) << "1 Artikel bei Shop A";
        QTest::newRow("de gleich mehr") << "de" << artikel << artikel << qint64(3) << "3 Artikel bei Shop A";
        // A form may leave out {n}; the count then only selects the form.
        QTest::newRow("de ohne zahl") << "de" << feld << felder << qint64(1) << "Das Feld zugeordnet.";
        QTest::newRow("de mit zahl") << "de" << feld << felder << qint64(4) << "Alle 4 Felder zugeordnet.";
        QTest::newRow("de Händler") << "de" << "{n} Shop" << "{n} Shops" << qint64(2) << "2 Händler";
        QTest::newRow("en eins") << "en" << quelle << quellen << qint64(1) << "1 source";
        QTest::newRow("en null") << "en" << quelle << quellen << qint64(0) << "0 sources";
        QTest::newRow("en zwei") << "en" << quelle << quellen << qint64(2) << "2 sources";
        QTest::newRow("en gross") << "en" << quelle << quellen << qint64(10000000000) << "10,000,000,000 sources";
        QTest::newRow("en minus eins") << "en" << quelle << quellen << qint64(-1) << "-1 source";
        // The two German forms are identical, so only the count can tell "article" from
        // "articles".
        QTest::newRow("en gleich eins") << "en" << artikel << artikel << qint64(1) << "1 article at Shop A";
        QTest::newRow("en gleich mehr") << "en" << artikel << artikel << qint64(3) << "3 articles at Shop A";
        QTest::newRow("en ohne zahl") << "en" << feld << felder << qint64(1) << "The field assigned.";
        QTest::newRow("en mit zahl") << "en" << feld << felder << qint64(4) << "All 4 fields assigned.";
        // Looked up by the German plural alone: another singular finds the same entry.
        QTest::newRow("en anderer singular") << "en" << "{n} Quell" << quellen << qint64(1) << "1 source";
    }
    void zaehlend() {
        QFETCH(QString, sprache);
        QFETCH(QString, eins);
        QFETCH(QString, mehr);
        QFETCH(qint64, n);
        QFETCH(QString, erwartet);
        // Written for the German rows as well, where it must have no effect. The last entry names
        // "other" before "one", as the order inside an entry does not matter.
        katalog(R"({
            "{n} Quellen": {"one": "{n} source", "other": "{n} sources"},
            "{n} Artikel bei {shop}": {"one": "{n} article at {shop}", "other": "{n} articles at {shop}"},
            "Alle {n} Felder zugeordnet.": {"other": "All {n} fields assigned.", "one": "The field assigned."}
        })");
        sprache::waehlen(sprache);
        // The shop value is passed in every row; where the text has no {shop}, it is ignored.
        QCOMPARE(sprache::t_n(QStringView(eins), QStringView(mehr), n, {{u"shop", QStringLiteral("Shop A")}}), erwartet);
        QCOMPARE(sprache::t_n(eins.toUtf8().constData(), mehr.toUtf8().constData(), n, {{u"shop", QStringLiteral("Shop A")}}),
                 erwartet);
        QVERIFY(sprache::fehlende().isEmpty());
    }

    // What does not make a counted entry, and how counted and plain keys stay apart.
    void zaehlend_katalogregeln() {
        katalog(R"({
            "{n} Quellen": {"one": "{n} source", "other": "{n} sources"},
            "Quellen": "Sources",
            "{n} Felder": {"other": "{n} fields"},
            "{n} Dateien": {"one": "", "other": "{n} files"},
            "{n} Bilder": {"one": 1, "other": "{n} pictures"},
            "{n} Zeilen": ["{n} row", "{n} rows"],
            "{n} Zeilen kopiert": "{n} rows copied"
        })");
        sprache::waehlen(QStringLiteral("en"));
        // Incomplete entries are no entries: the German form, the plural recorded.
        QCOMPARE(sprache::t_n("{n} Feld", "{n} Felder", 1), QStringLiteral("1 Feld"));
        // The "other" form would serve a count of 2, but the blank "one" form invalidates the
        // whole entry.
        QCOMPARE(sprache::t_n("{n} Datei", "{n} Dateien", 2), QStringLiteral("2 Dateien"));
        QCOMPARE(sprache::t_n("{n} Bild", "{n} Bilder", 1), QStringLiteral("1 Bild"));
        QCOMPARE(sprache::t_n("{n} Zeile", "{n} Zeilen", 1), QStringLiteral("1 Zeile"));
        // A plain entry does not serve a counted text, nor a counted one a plain text.
        QCOMPARE(sprache::t_n("{n} Zeile kopiert", "{n} Zeilen kopiert", 2), QStringLiteral("2 Zeilen kopiert"));
        // The key exists only as a counted entry, so the plain lookup misses and "{n} Quellen"
        // joins the list below.
        QCOMPARE(sprache::t("{n} Quellen"), QStringLiteral("{n} Quellen"));
        QCOMPARE(sprache::t("Quellen"), QStringLiteral("Sources"));
        QCOMPARE(sprache::fehlende(), (QStringList{"{n} Bilder", "{n} Dateien", "{n} Felder", "{n} Quellen", "{n} Zeilen",
                                                   "{n} Zeilen kopiert"}));
        // A "{n}" of the caller wins; the inserted values are not searched again.
        QCOMPARE(sprache::t_n("{n} Quelle", "{n} Quellen", 1234, {{u"n", QStringLiteral("1.234")}}),
                 QStringLiteral("1.234 sources"));
        // The text has no {x}, so the extra value goes unused and {n} is filled with the count as
        // usual.
        QCOMPARE(sprache::t_n("{n} Quelle", "{n} Quellen", 2, {{u"x", QStringLiteral("{n}")}}), QStringLiteral("2 sources"));
        // German again: no catalogue, no misses.
        sprache::waehlen(QStringLiteral("de"));
        // The rewriting covers counted texts too, before the count is filled in.
        QCOMPARE(sprache::t_n("{n} Shop", "{n} Shops", 1), QStringLiteral("1 Händler"));
        QVERIFY(sprache::fehlende().isEmpty());
    }

    void name() {
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(sprache::name(), QStringLiteral("Deutsch"));
        QCOMPARE(sprache::name(QStringLiteral("en")), QStringLiteral("English"));
        // An unknown code is returned unchanged instead of an empty name.
        QCOMPARE(sprache::name(QStringLiteral("fr")), QStringLiteral("fr"));
        sprache::waehlen(QStringLiteral("en"));
        QCOMPARE(sprache::name(), QStringLiteral("English"));
        QCOMPARE(sprache::SPRACHEN.size(), 2u);
        // The order of the table is fixed here as well: German first, then English.
        QCOMPARE(sprache::SPRACHEN[0].code.toString(), QStringLiteral("de"));
        QCOMPARE(sprache::SPRACHEN[1].code.toString(), QStringLiteral("en"));
    }

    // Misses recorded from many threads at once are neither lost nor corrupted.
    void nebenlaeufige_fehlende() {
        // No catalogue has been written, so every lookup below returns its own text and records a
        // miss.
        sprache::waehlen(QStringLiteral("en"));
        constexpr int faeden = 8;
        constexpr int je_faden = 400;
        // Wrong results are counted and checked after the join, because a failing QCOMPARE inside
        // the lambda would leave only the lambda, not the test.
        std::atomic<int> falsch{0};
        std::vector<std::thread> liste;
        for (int f = 0; f < faeden; ++f)
            liste.emplace_back([f, &falsch] {
                for (int i = 0; i < je_faden; ++i) {
                    // Half of the texts are shared by all threads.
                    const QString text = (i % 2 == 0) ? QStringLiteral("gemeinsam %1").arg(i)
                                                      : QStringLiteral("faden %1 text %2").arg(f).arg(i);
                    if (sprache::t(text) != text) ++falsch;
                    // Reads the list while other threads are adding to it, eight times per thread
                    // (i = 0, 50, ... 350).
                    if (i % 50 == 0) (void)sprache::fehlende();
                }
            });
        // All threads must be joined before liste is destroyed, since destroying a running
        // std::thread ends the program; falsch, captured by reference, is also still in use until
        // then.
        for (auto& t : liste) t.join();
        QCOMPARE(falsch.load(), 0);
        // The even i give 200 texts shared by all threads, counted once. The odd ones give 200 per
        // thread, 8 * 400 / 2 = 1600, so 1800 in total.
        QCOMPARE(sprache::fehlende().size(), je_faden / 2 + faeden * je_faden / 2);
    }

    void qt_uebersetzung() {
        auto* app = QCoreApplication::instance();
        // The checks count translators that are children of the application object, so the result
        // is measured against what was there before.
        const qsizetype vorher = app->findChildren<QTranslator*>().size();

        // English without qtbase_en.qm: nothing installed, nothing raised.
        sprache::waehlen(QStringLiteral("en"));
        sprache::qt_uebersetzung_laden(app);
        QCOMPARE(app->findChildren<QTranslator*>().size(), vorher);

        // A damaged file does not load: nothing installed.
        QVERIFY(QDir(programm->path()).mkpath(QStringLiteral("assets")));
        QFile kaputt(QDir(programm->path()).filePath(QStringLiteral("assets/qtbase_en.qm")));
        QVERIFY(kaputt.open(QIODevice::WriteOnly));
        kaputt.write("kein qm");
        // Closing writes the buffered bytes out, so the load below sees the damaged content and
        // not an empty file.
        kaputt.close();
        sprache::qt_uebersetzung_laden(app);
        QCOMPARE(app->findChildren<QTranslator*>().size(), vorher);

        // German with the shipped qtbase_de.qm: Qt's standard texts become German.
        const QString geliefert =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/qtbase_de.qm"));
        // Skips only the German part; the two checks above have already run.
        if (!QFile::exists(geliefert)) QSKIP("qtbase_de.qm is not shipped in this build");
        QVERIFY(QFile::copy(geliefert, QDir(programm->path()).filePath(QStringLiteral("assets/qtbase_de.qm"))));
        sprache::waehlen(QStringLiteral("de"));
        sprache::qt_uebersetzung_laden(app);
        const auto uebersetzer = app->findChildren<QTranslator*>();
        // Exactly one translator is added, so the failed attempts above left nothing behind.
        QCOMPARE(uebersetzer.size(), vorher + 1);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        // The application object outlives this test, so the new translator, last among its
        // children, is taken out and deleted; otherwise Qt's texts would stay German for whatever
        // runs next.
        QCoreApplication::removeTranslator(uebersetzer.last());
        delete uebersetzer.last();
    }
};

int main(int argc, char** argv) {
    // Must be decided before qExec, which would reject the switch as an unknown option.
    if (argc > 1 && qstrcmp(argv[1], "--systemsprache") == 0) {
        QCoreApplication app(argc, argv);
        // The temporary stream flushes when the statement ends, so the parent process gets the
        // whole line.
        QTextStream(stdout) << sprache::system_sprache() << '\n';
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestSprache test;
    // qExec returns the number of failed tests, so the exit code is 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_sprache.moc"
