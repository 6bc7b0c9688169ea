// The main window's shared vocabulary: column sets and their indices, hidden-by-default
// lists, header texts and explanations, browser identities, status lines and percentages.
// The tables are built in German first; the last case switches the language.
#include "basis/fehler.h"
#include "bib/sprache.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <QtTest>

#include <optional>

using namespace vokabular;

using Stelle = int (*)();
// Lets a function pointer be a column of the test data. The positions in the grouped view are
// functions, unlike the SPALTE_ values, so the rows hold an address and the test makes the call.
Q_DECLARE_METATYPE(Stelle)
Q_DECLARE_METATYPE(std::optional<double>)

class TestVokabular : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all other slots. The tables keep the language they were built in, so German
    // must be in force before vokabular_aufbauen is called; otherwise nearly every expected
    // caption below would be wrong. If the comparison fails, Qt Test skips the remaining slots.
    void initTestCase() {
        QCOMPARE(sprache::aktuell(), QStringLiteral("de"));
        vokabular_aufbauen();
    }

    void einzeln_spalten_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("beschriftung");
        // The tick column has no caption, so an empty text is expected in its place.
        QTest::newRow("haken") << SPALTE_HAKEN << "";
        QTest::newRow("nummer") << SPALTE_NUMMER << "Eigene Nr.";
        QTest::newRow("bezeichnung") << SPALTE_BEZEICHNUNG << "Bezeichnung";
        QTest::newRow("preis") << SPALTE_PREIS << "Preis";
        QTest::newRow("aenderung") << SPALTE_AENDERUNG << "Änderung";
        QTest::newRow("shop") << SPALTE_SHOP << "Händler";
        QTest::newRow("profil") << SPALTE_PROFIL << "Markt / Profil";
        QTest::newRow("bereich") << SPALTE_BEREICH << "Bereich";
        QTest::newRow("status") << SPALTE_STATUS << "Status";
        QTest::newRow("waehrung") << SPALTE_WAEHRUNG << "Währung";
        QTest::newRow("felder") << SPALTE_FELDER << "Felder";
        QTest::newRow("zeit") << SPALTE_ZEIT << "Letzte Abfrage";
        QTest::newRow("adresse") << SPALTE_ADRESSE << "Adresse";
        // The last three columns are given by plain numbers. Together with the thirteen constants
        // above they cover all 16 positions.
        QTest::newRow("netto") << 13 << "Netto";
        QTest::newRow("brutto") << 14 << "Brutto";
        QTest::newRow("menge") << 15 << "Menge";
    }
    void einzeln_spalten() {
        QFETCH(int, index);
        QFETCH(QString, beschriftung);
        // The size is checked first because at() needs a valid index. A failed QCOMPARE leaves the
        // slot, so the access below is not reached with a table that is too short.
        QCOMPARE(SPALTEN().size(), 16);
        QCOMPARE(SPALTEN().at(index), beschriftung);
    }

    // Fifteen of the 17 positions have a row. The other two, 0 and 14, are checked in
    // spalten_sind_eindeutig.
    void gruppen_spalten_data() {
        QTest::addColumn<Stelle>("stelle");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("beschriftung");
        QTest::newRow("bezeichnung") << &GRUPPE_BEZEICHNUNG << 1 << "Bezeichnung";
        QTest::newRow("nummer") << &GRUPPE_NUMMER << 2 << "Eigene Nr.";
        QTest::newRow("bereich") << &GRUPPE_BEREICH << 3 << "Bereich";
        QTest::newRow("vk") << &GRUPPE_VK << 4 << "Eigener VK";
        QTest::newRow("bester") << &GRUPPE_BESTER_PREIS << 5 << "Bester Preis";
        QTest::newRow("spanne") << &GRUPPE_SPANNE << 6 << "Spanne";
        QTest::newRow("shop") << &GRUPPE_SHOP << 7 << "Günstigster Händler";
        QTest::newRow("quellen") << &GRUPPE_QUELLEN << 8 << "Quellen";
        QTest::newRow("verfuegbar") << &GRUPPE_VERFUEGBAR << 9 << "Verfügbar";
        QTest::newRow("inhalt") << &GRUPPE_INHALT << 10 << "Inhalt";
        QTest::newRow("shopnummer") << &GRUPPE_SHOPNUMMER << 11 << "Händler-Art.-Nr.";
        QTest::newRow("hoechster") << &GRUPPE_HOECHSTER << 12 << "Höchster Preis";
        QTest::newRow("position") << &GRUPPE_POSITION << 13 << "Position";
        QTest::newRow("bester netto") << &GRUPPE_BESTER_NETTO << 15 << "Bester Preis netto";
        QTest::newRow("hoechster netto") << &GRUPPE_HOECHSTER_NETTO << 16 << "Höchster Preis netto";
    }
    void gruppen_spalten() {
        QFETCH(Stelle, stelle);
        QFETCH(int, index);
        QFETCH(QString, beschriftung);
        QCOMPARE(GRUPPEN_SPALTEN().size(), 17);
        // Calls the function the row points to. The number in the row is the reference, so a moved
        // column fails here even when the function and the table still agree with each other.
        QCOMPARE(stelle(), index);
        QCOMPARE(GRUPPEN_SPALTEN().at(index), beschriftung);
        QCOMPARE(_g(beschriftung), index);
    }

    void spalten_sind_eindeutig() {
        // Takes the addresses of the two returned tables instead of copying them, which works
        // because both functions return references.
        for (const QStringList* liste : {&SPALTEN(), &GRUPPEN_SPALTEN()}) {
            // A set drops duplicates, so a repeated caption makes it smaller than the list. The
            // empty caption counts like any other: a second column without a caption in the same
            // view would fail too.
            const QSet<QString> menge(liste->begin(), liste->end());
            QCOMPARE(menge.size(), liste->size());
        }
        // These are the two positions without a row in gruppen_spalten_data.
        QCOMPARE(GRUPPEN_SPALTEN().at(0), QString());
        QCOMPARE(GRUPPEN_SPALTEN().at(14), QStringLiteral("Notiz"));
    }

    void g_findet_die_erste_und_scheitert_an_unbekannten() {
        QCOMPARE(_g(QString()), 0);
        // "Preis" is a caption in SPALTEN but not in GRUPPEN_SPALTEN, and "bezeichnung" differs
        // from a real caption only in the case of its first letter. Neither may pass as a near
        // match.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, _g(QStringLiteral("Preis")));
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, _g(QStringLiteral("bezeichnung")));
    }

    void leise_spalten() {
        // Comparing lists also compares their order, so a reordered list fails even with the same
        // captions.
        QCOMPARE(LEISE_SPALTEN(), (QStringList{"Währung", "Felder", "Letzte Abfrage", "Adresse", "Netto", "Brutto",
                                               "Menge"}));
        // The order is the list's own and not that of the table: "Händler-Art.-Nr." stands before
        // "Inhalt" here, though their positions are 11 and 10.
        QCOMPARE(LEISE_GRUPPEN_SPALTEN(),
                 (QStringList{"Händler-Art.-Nr.", "Inhalt", "Höchster Preis", "Position", "Notiz",
                              "Bester Preis netto", "Höchster Preis netto"}));
        // Each names columns of its own view.
        for (const QString& s : LEISE_SPALTEN()) QVERIFY2(SPALTEN().contains(s), qPrintable(s));
        for (const QString& s : LEISE_GRUPPEN_SPALTEN()) QVERIFY2(GRUPPEN_SPALTEN().contains(s), qPrintable(s));
    }

    void alte_vorgaben_der_gruppenansicht() {
        // Fifteen captions against the 17 of the present table: the two net columns are absent,
        // and two captions say "Shop" where the table says "Händler". They are compared letter by
        // letter and must not follow a change of the present captions.
        QCOMPARE(ALTE_GRUPPEN_REIHENFOLGE(),
                 (QStringList{"", "Eigene Nr.", "Shop-Art.-Nr.", "Bezeichnung", "Bereich", "Inhalt", "Quellen",
                              "Günstigster Shop", "Bester Preis", "Höchster Preis", "Spanne", "Eigener VK",
                              "Position", "Verfügbar", "Notiz"}));
        // Translation would have turned these into "Händler-Art.-Nr." / "Günstigster Händler".
        QCOMPARE(sprache::t("Shop-Art.-Nr."), QStringLiteral("Händler-Art.-Nr."));
        QCOMPARE(ALTE_LEISE_GRUPPEN_SPALTEN(), (QStringList{"Höchster Preis", "Position", "Notiz"}));
    }

    void gruppen_anzeigenamen() {
        // The seven lines below check each entry, so an eighth one would be noticed only by this
        // count.
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().groesse(), 7);
        // The line break follows the hyphen of the word itself. einzeilig relies on this to join
        // the halves again without a blank.
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Händler-Art.-Nr."), QStringLiteral("Händler-\nArt.-Nr."));
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Bester Preis"), QStringLiteral("Niedrigster Preis\nbrutto"));
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Bester Preis netto"), QStringLiteral("Niedrigster Preis\nnetto"));
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Höchster Preis"), QStringLiteral("Höchster Preis\nbrutto"));
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Höchster Preis netto"), QStringLiteral("Höchster Preis\nnetto"));
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Spanne"), QStringLiteral("Preisspanne"));
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Günstigster Händler"), QStringLiteral("Günstigster\nAnbieter"));
        // The keys are captions from the table. If a column is renamed and its key here is not,
        // the header would no longer be found under the new caption; this loop catches that.
        for (const auto& [beschriftung, kopf] : GRUPPEN_ANZEIGENAMEN())
            QVERIFY2(GRUPPEN_SPALTEN().contains(beschriftung), qPrintable(beschriftung));
        // Not every caption has a header text of its own. For those that have none, the second
        // argument of wert is returned, so a caller can pass the caption itself.
        QVERIFY(!GRUPPEN_ANZEIGENAMEN().enthaelt("Quellen"));
        QCOMPARE(GRUPPEN_ANZEIGENAMEN().wert("Quellen", "Quellen"), QStringLiteral("Quellen"));
    }

    void erklaerungen() {
        const Texttabelle& e = SPALTEN_ERKLAERT();
        // The number follows from the tables. SPALTEN has 12 captions with an explanation (16 less
        // four), GRUPPEN_SPALTEN has 15 (17 less two), and three of them, "Eigene Nr.",
        // "Bezeichnung" and "Bereich", stand in both: 12 + 15 - 3 = 24.
        QCOMPARE(e.groesse(), 24);
        // Every key is a caption of one of the views, and every caption but these has one.
        const QStringList ohne{"", "Netto", "Brutto", "Menge", "Verfügbar"};
        // First direction: no explanation may belong to a caption that neither view has, and none
        // may be empty.
        for (const auto& [beschriftung, text] : e) {
            QVERIFY2(SPALTEN().contains(beschriftung) || GRUPPEN_SPALTEN().contains(beschriftung),
                     qPrintable(beschriftung));
            QVERIFY(!text.isEmpty());
        }
        // Second direction: the comparison of two truth values fails both when an explanation is
        // missing and when one of the exceptions in ohne has gained one. A new column therefore
        // needs either a text or a place in ohne.
        for (const QStringList* liste : {&SPALTEN(), &GRUPPEN_SPALTEN()})
            for (const QString& s : *liste) QCOMPARE(e.enthaelt(s), !ohne.contains(s));
        // German shows the source's "Shops"/"Shop" as "Händler".
        QCOMPARE(e.wert("Eigene Nr."),
                 QStringLiteral("Ihre eigene Artikelnummer, z. B. aus SAP.\nMehrere Händler mit derselben Nummer "
                                "gehören zusammen und werden verglichen."));
        QCOMPARE(e.wert("Markt / Profil"),
                 QStringLiteral("Der gespeicherte Browser, mit dem diese Seite geöffnet wird – mit Anmeldung und "
                                "Cookies.\nNötig, wenn ein Händler Preise erst nach dem Anmelden zeigt."));
        QCOMPARE(e.wert("Felder"), QStringLiteral("Wie viele der angelegten Felder eine Stelle auf der Seite "
                                                  "haben.\n„0 von 2“ heißt: hier wird noch nichts gelesen."));
        QCOMPARE(e.wert("Position"), QStringLiteral("Der wievielt günstigste Anbieter Sie mit Ihrem VK wären."));
    }

    void browserkennungen() {
        const auto& k = BROWSERKENNUNGEN();
        // Checked before the entries are read by index, since a shorter list would make k[4]
        // invalid. A failure here leaves the slot.
        QCOMPARE(k.size(), 5);
        QCOMPARE(k[0].beschriftung, QStringLiteral("Standard des eingebauten Browsers (empfohlen)"));
        // The first entry stands for the built-in browser's own identity, so it carries no text of
        // its own.
        QVERIFY(k[0].kennung.isEmpty());
        QCOMPARE(k[1].beschriftung, QStringLiteral("Chrome unter Windows"));
        QCOMPARE(k[2].kennung, QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                                              "like Gecko) Chrome/124.0.0.0 Safari/537.36 Edg/124.0.0.0"));
        QCOMPARE(k[3].kennung,
                 QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:126.0) Gecko/20100101 Firefox/126.0"));
        QCOMPARE(k[4].beschriftung, QStringLiteral("Safari unter macOS"));
        // Only the end is compared here, whereas the entries at 2 and 3 are compared in full.
        QVERIFY(k[4].kennung.endsWith(QStringLiteral("Version/17.4 Safari/605.1.15")));
    }

    // A stored state as the list, its copied rows and the exports show it, in the language of
    // the call; the stored German texts of a price run included.
    // The names the program gives templates show in the interface language; a name a user
    // typed, or one that only looks like a given one, stays as stored.
    void vorlagenname_gezeigt_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("einzel de") << "de" << "Einzelpreis" << "Einzelpreis";
        QTest::newRow("einzel en") << "en" << "Einzelpreis" << "Single price";
        // The number after the name is kept and only the words are translated, with one digit as
        // with two in the next row.
        QTest::newRow("staffel 2 en") << "en" << "Staffelpreis 2" << "Tier price 2";
        QTest::newRow("staffel 12 en") << "en" << "Staffelpreis 12" << "Tier price 12";
        QTest::newRow("erkannt nummer en") << "en" << "Automatisch erkannt 3" << "Detected automatically 3";
        // Besides a number, this name may end in a key. Ten characters are accepted here; the four
        // in the row "kurzer schluessel en" are too few, and that name stays as stored.
        QTest::newRow("erkannt schluessel en")
            << "en" << "Automatisch erkannt 0a1b2c3d4e" << "Detected automatically 0a1b2c3d4e";
        QTest::newRow("erkannt de") << "de" << "Automatisch erkannt 3" << "Automatisch erkannt 3";
        QTest::newRow("eigener name en") << "en" << "Aktionsware" << "Aktionsware";
        // Starting with a given name is not enough. The rest must be nothing or a proper ending,
        // or the name counts as the user's own.
        QTest::newRow("mit zusatz en") << "en" << "Einzelpreis – Aktion" << "Einzelpreis – Aktion";
        // The program's numbers do not include 0, so this is treated as typed.
        QTest::newRow("null en") << "en" << "Einzelpreis 0" << "Einzelpreis 0";
        QTest::newRow("klein en") << "en" << "einzelpreis" << "einzelpreis";
        // The name is not trimmed before it is compared, so one trailing blank makes it a name of
        // its own.
        QTest::newRow("leerzeichen en") << "en" << "Einzelpreis " << "Einzelpreis ";
        QTest::newRow("kurzer schluessel en") << "en" << "Automatisch erkannt 0a1b" << "Automatisch erkannt 0a1b";
        // Translation goes from the stored German form to the shown one only. An English name
        // typed by hand is no given name.
        QTest::newRow("englisch getippt en") << "en" << "Single price" << "Single price";
    }
    void vorlagenname_gezeigt() {
        QFETCH(QString, sprache);
        QFETCH(QString, name);
        QFETCH(QString, erwartet);
        // The vokabular:: prefix is needed: inside the class the plain name would find this slot
        // and not the function under test. The same holds for the other slots named after their
        // function.
        const auto [gezeigt, fehlend] = testbib::in(sprache, [&] { return vokabular::vorlagenname_gezeigt(name); });
        QCOMPARE(gezeigt, erwartet);
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    // A proposal left as shown is stored in its given form, so it keeps following the
    // language; whatever the user changed is stored as typed.
    void vorlagenname_gespeichert() {
        // Runs the conversion with English as the interface language and keeps only the text. The
        // second part of the result is not looked at here.
        const auto in_englisch = [](const QString& eingabe, const QString& vorschlag) {
            return testbib::in(QStringLiteral("en"),
                               [&] { return vokabular::vorlagenname_gespeichert(eingabe, vorschlag); })
                .first;
        };
        // In English the proposal "Einzelpreis 2" is shown as "Single price 2". The input equals
        // what was shown, so the German form is stored and can be translated again later.
        QCOMPARE(in_englisch(QStringLiteral("Single price 2"), QStringLiteral("Einzelpreis 2")),
                 QStringLiteral("Einzelpreis 2"));
        // The input looks like a given name, but the proposal was number 2 and not 3. It counts as
        // changed and is stored as typed, not turned back into "Einzelpreis 3".
        QCOMPARE(in_englisch(QStringLiteral("Single price 3"), QStringLiteral("Einzelpreis 2")),
                 QStringLiteral("Single price 3"));
        QCOMPARE(in_englisch(QStringLiteral("Aktionsware"), QStringLiteral("Aktionsware")), QStringLiteral("Aktionsware"));
        // In German the shown and the stored form are the same, so both ways lead to the same
        // text.
        QCOMPARE(vokabular::vorlagenname_gespeichert(QStringLiteral("Einzelpreis"), QStringLiteral("Einzelpreis")),
                 QStringLiteral("Einzelpreis"));
    }

    // A retailer's name that does not fit loses its middle, never takes more than the room,
    // never splits a surrogate pair, and keeps its start before the domain's ending.
    void haendler_gekuerzt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("weniger");  // pixels less room than the whole name needs
        QTest::addColumn<QString>("endung");
        // The limit is inclusive: with exactly the width it needs, the name must stay whole.
        QTest::newRow("passt genau") << "kuechenprofi-shop.de" << 0 << ".de";
        // The smallest possible shortage. One missing pixel must already lead to a shortened name
        // that is measured again with its ellipsis.
        QTest::newRow("ein pixel zu wenig") << "kuechenprofi-shop.de" << 1 << ".de";
        QTest::newRow("halb") << "kuechenprofi-shop.de" << -2 << ".de";  // -2: half the width
        QTest::newRow("lang") << "www.kuechen-und-haushaltswaren-fachmarkt-online.de" << -2 << ".de";
        // Each of these three signs takes two QChars in a QString. A cut that counts QChars could
        // land between the halves of a pair, which the loop at the end of the test looks for.
        QTest::newRow("zeichen ausserhalb der grundebene") << "\U0001F373\U0001F373\U0001F373kochwelt-shop.de" << -2 << ".de";
        // Endings of four to six letters are endings too.
        QTest::newRow("endung shop") << "grossverbraucher-kuechenbedarf.shop" << -2 << ".shop";
        QTest::newRow("endung online") << "grossverbraucher-kuechenbedarf.online" << -2 << ".online";
        QTest::newRow("endung store") << "www.gastro-und-hotelbedarf-nord.store" << -2 << ".store";
    }
    void haendler_gekuerzt() {
        QFETCH(QString, name);
        QFETCH(int, weniger);
        QFETCH(QString, endung);
        // The default font differs from machine to machine, so the room is worked out from the
        // measured name and never given as a fixed number of pixels.
        const QFontMetrics masse{QFont()};
        const int ganz = masse.horizontalAdvance(name);
        // -2 is a marker and not a number of pixels; every other value is subtracted from the full
        // width. With 1 and a name 130 pixels wide the room is 129, with -2 it is 65.
        const int breite = weniger == -2 ? ganz / 2 : ganz - weniger;
        const QString kurz = vokabular::haendler_gekuerzt(name, masse, breite);
        // Measures the finished text, so the ellipsis and the kept ending count towards the room
        // too.
        QVERIFY2(masse.horizontalAdvance(kurz) <= breite, qPrintable(kurz));
        // A name that fits has no ellipsis, and the checks below all assume one, so this case ends
        // here.
        if (weniger == 0) {
            QCOMPARE(kurz, name);
            return;
        }
        const qsizetype punkt = kurz.indexOf(QChar(0x2026));
        // The ellipsis may stand neither first nor last: at least one character of the start and
        // one of the end must remain.
        QVERIFY2(punkt > 0 && punkt < kurz.size() - 1, qPrintable(kurz));
        QVERIFY(name.startsWith(kurz.left(punkt)));
        // No neighbours are passed in, so nothing has to be told apart and only the domain's
        // ending is kept after the ellipsis. The room left over goes to the start.
        QCOMPARE(kurz.mid(punkt + 1), endung);
        for (qsizetype i = 0; i < kurz.size(); ++i) {
            // Checks pairs from both sides. A high half without its low half would come from a cut
            // at the end of the start, a low half alone from a cut at the beginning of the ending.
            if (kurz.at(i).isHighSurrogate()) QVERIFY(i + 1 < kurz.size() && kurz.at(i + 1).isLowSurrogate());
            if (kurz.at(i).isLowSurrogate()) QVERIFY(i > 0 && kurz.at(i - 1).isHighSurrogate());
        }
    }

    // In a column of about twelve characters (95 px) each of the names shown beside one
    // another keeps what tells it apart: its start where that is its own, its end where
    // another name shares the start that fits.
    void haendler_gekuerzt_nachbarn_data() {
        // Each entry of erwartet belongs to the name at the same place in namen, so both lists
        // need the same length.
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QStringList>("erwartet");  // the start (before "…") or end (after) each keeps
        // These names differ within their first letters, so the start is what has to survive.
        // "metro.de" is short enough to be shown whole.
        QTest::newRow("eigener anfang")
            << QStringList{"kochhandel.de", "kuechenprofi24.de", "grossverbraucher-shop.de", "metro.de"}
            << QStringList{"kochha", "kueche", "grossv", "metro.de"};
        // The first two share "fachhandel-fuer-kuechen-", more than the column can hold. Their
        // starts would read the same, so the end must be kept instead.
        QTest::newRow("geteilter anfang")
            << QStringList{"fachhandel-fuer-kuechen-online.de", "fachhandel-fuer-kuechen-pro.de", "metro.de"}
            << QStringList{"online.de", "pro.de", "metro.de"};
        QTest::newRow("lange domains")
            << QStringList{"grosshandel-gastronomie-und-hotellerie-nordwest-online.de",
                           "grosshandel-gastronomie-und-hotellerie-suedost-shop.de"}
            << QStringList{"online.de", "shop.de"};
    }
    void haendler_gekuerzt_nachbarn() {
        QFETCH(QStringList, namen);
        QFETCH(QStringList, erwartet);
        QFont schrift;
        // A pixel size, not a point size, keeps the text height independent of the screen's
        // resolution, which a column width fixed in pixels needs.
        schrift.setPixelSize(12);
        const QFontMetrics masse(schrift);
        const int breite = 95 - 8;  // the column less the cell's margins
        // Worked out once from all names and then passed to each call. A name alone does not show
        // whether its start is shared.
        const QStringList nachbarn = vokabular::haendler_nachbarn(namen);
        QSet<QString> gezeigt;
        for (qsizetype i = 0; i < namen.size(); ++i) {
            const QString kurz = vokabular::haendler_gekuerzt(namen[i], masse, breite, nachbarn);
            QVERIFY2(masse.horizontalAdvance(kurz) <= breite, qPrintable(kurz));
            const qsizetype punkt = kurz.indexOf(QChar(0x2026));
            // Without an ellipsis the whole name must be there. With one, it is enough that the
            // part before it begins with the expected text or the part after it ends with it, so
            // "online.de" passes however much more is kept.
            const bool passt = punkt < 0 ? kurz == erwartet[i]
                                         : kurz.left(punkt).startsWith(erwartet[i]) || kurz.mid(punkt + 1).endsWith(erwartet[i]);
            QVERIFY2(passt, qPrintable(kurz + QStringLiteral(" lacks ") + erwartet[i]));
            gezeigt.insert(kurz);
        }
        // A set of the shown texts as large as the list means that no two of them read alike. This
        // works because the names within a row are all different.
        QCOMPARE(gezeigt.size(), namen.size());
    }

    // Two names that share a long start stay apart at every width that holds a short start and
    // their last letters: also where the start that fits ends just where the shared start does.
    void haendler_gekuerzt_geteilter_anfang_jede_breite_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The names differ only in "nord" and "sued", directly before the same ending, so keeping
        // ".de" alone would not tell them apart.
        QTest::newRow("gleiche endung")
            << "fachhandel-fuer-gastronomie-und-kuechen-nord.de" << "fachhandel-fuer-gastronomie-und-kuechen-sued.de";
        // Here the shorter name without its ending is itself the beginning of the longer one. The
        // difference starts exactly where the shorter name has its dot.
        QTest::newRow("einer laenger")
            << "fachhandel-fuer-gastronomie-und-kuechen.de" << "fachhandel-fuer-gastronomie-und-kuechentechnik.de";
        QTest::newRow("lange endung")
            << "grossverbraucher-kuechenbedarf-nord.online" << "grossverbraucher-kuechenbedarf-west.online";
    }
    void haendler_gekuerzt_geteilter_anfang_jede_breite() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFont schrift;
        schrift.setPixelSize(12);
        const QFontMetrics masse(schrift);
        // The third name shares no start with the other two. It stands for an ordinary neighbour
        // that must not disturb how they are kept apart.
        const QStringList nachbarn = vokabular::haendler_nachbarn({a, b, QStringLiteral("metro.de")});
        // The narrower of the two names sets the upper end, so at every width tried both are too
        // long and have to be shortened.
        const int ganz = std::min(masse.horizontalAdvance(a), masse.horizontalAdvance(b));
        // From the room of a short start and the name's last nine characters up.
        const int wenig = masse.horizontalAdvance(a.left(3) + QChar(0x2026) + a.right(9));
        // Goes through the widths pixel by pixel, because a clash may occur at a single width
        // only. In the first row the smallest room is that of "fac…n-nord.de"; below it there is
        // no promise that the names differ.
        for (int breite = wenig; breite < ganz; ++breite) {
            const QString ka = vokabular::haendler_gekuerzt(a, masse, breite, nachbarn);
            const QString kb = vokabular::haendler_gekuerzt(b, masse, breite, nachbarn);
            QVERIFY2(masse.horizontalAdvance(ka) <= breite && masse.horizontalAdvance(kb) <= breite, qPrintable(ka + u' ' + kb));
            // The message gives the width and the text both were shortened to, which is enough to
            // repeat the one failing case.
            QVERIFY2(ka != kb, qPrintable(QStringLiteral("%1 px: both read %2").arg(breite).arg(ka)));
        }
    }

    void haendler_gekuerzt_ohne_platz() {
        const QFontMetrics masse{QFont()};
        const QString a = QStringLiteral("kuechenprofi-shop.de");
        // With no room at all the result is empty: even the ellipsis would be wider than allowed.
        QCOMPARE(vokabular::haendler_gekuerzt(a, masse, 0), QString());
        const int punkt = masse.horizontalAdvance(QString(QChar(0x2026)));
        // Room for exactly the ellipsis gives the ellipsis alone, the smallest result that still
        // shows something was cut.
        QCOMPARE(vokabular::haendler_gekuerzt(a, masse, punkt), QString(QChar(0x2026)));
        // A name that is no domain keeps its start.
        const QString markt = QStringLiteral("Metro Cash & Carry Düsseldorf");
        const QString kurz = vokabular::haendler_gekuerzt(markt, masse, masse.horizontalAdvance(markt) / 2);
        // Nothing follows the ellipsis here, as there is no domain's ending to keep. chopped(1)
        // takes the ellipsis off, and what remains must be an unchanged beginning of the name.
        QVERIFY2(kurz.endsWith(QChar(0x2026)) && markt.startsWith(kurz.chopped(1)), qPrintable(kurz));
    }

    void status_mit_symbol_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("erwartet");
        // The sign in front depends on the state: a tick for "ok", a circle for not yet read, a
        // warning sign for "prüfen" and an exclamation mark for any other text. Two blanks
        // separate it from the words.
        QTest::newRow("ok") << "de" << "ok" << "✓  gelesen";
        QTest::newRow("ok en") << "en" << "ok" << "✓  read";
        QTest::newRow("neu en") << "en" << "neu" << "○  not checked yet";
        QTest::newRow("leer en") << "en" << "" << "○  not checked yet";
        // A null string must be treated like the empty one in the row above and like "neu".
        QTest::newRow("kein wert en") << "en" << QString() << "○  not checked yet";
        QTest::newRow("pruefen en") << "en" << "prüfen" << "⚠  unusual – please check";
        // Text the program does not know is shown as stored, in English too, and must not be
        // reported as a missing translation.
        QTest::newRow("fehlertext en") << "en" << "Timeout nach 30 s" << "!  Timeout nach 30 s";
        // States are compared in exact case. "OK" is not "ok" and is shown as an unknown text with
        // the exclamation mark.
        QTest::newRow("gross en") << "en" << "OK" << "!  OK";
        // A single blank is not trimmed to an empty state. The result is the exclamation mark, its
        // two blanks and the blank itself, three in all.
        QTest::newRow("blank") << "de" << " " << "!   ";
        QTest::newRow("marker en") << "en" << "auf der Seite nicht gefunden" << "!  not found on the page";
        QTest::newRow("zeit de") << "de" << "Zeitüberschreitung" << "!  Zeitüberschreitung";
        QTest::newRow("zeit en") << "en" << "Zeitüberschreitung" << "!  Time-out";
        QTest::newRow("keine antwort en") << "en" << "Zeitüberschreitung: Seite antwortet nicht"
                                          << "!  Time-out: the page does not respond";
        QTest::newRow("unerreichbar en") << "en" << "Seite nicht erreichbar" << "!  Page not reachable";
        QTest::newRow("blockiert en") << "en" << "Zugriff blockiert" << "!  Access blocked";
        QTest::newRow("absturz en") << "en" << "Seite abgestürzt: Darstellungsprozess unerwartet beendet"
                                    << "!  Page crashed: render process ended unexpectedly";
        QTest::newRow("404 de") << "de" << "Produktseite nicht gefunden (HTTP 404)"
                                << "!  Produktseite nicht gefunden (HTTP 404)";
        QTest::newRow("404 en") << "en" << "Produktseite nicht gefunden (HTTP 404)"
                                << "!  Product page not found (HTTP 404)";
        // Without digits in the brackets the text is not the known message, so it stays German as
        // a whole and is not translated in part.
        QTest::newRow("ohne code en") << "en" << "Produktseite nicht gefunden (HTTP )"
                                      << "!  Produktseite nicht gefunden (HTTP )";
        QTest::newRow("sitzung en") << "en" << "Anmeldung/Sitzung abgelaufen" << "!  Login/session expired";
        // Two texts in one: the sentence before the colon and the reason after it are both known
        // and are translated separately.
        QTest::newRow("pausiert en")
            << "en" << "Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: Sicherheitsabfrage des Händlers aktiv"
            << "!  Local account protection is pausing this retailer after a security page: The retailer's security check is active";
        // The same sentence with an unknown reason: the known part is translated and "Captcha" is
        // passed through.
        QTest::newRow("pausiert fremder grund en")
            << "en" << "Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: Captcha"
            << "!  Local account protection is pausing this retailer after a security page: Captcha";
        // Here the two parts are joined by a dash instead of a colon, and the second is again a
        // state that has a translation of its own.
        QTest::newRow("vorabtest en") << "en" << "Vorabtest angehalten: gemeinsamer Zugriffsfehler – Zugriff blockiert"
                                      << "!  Pre-test stopped: shared access failure – Access blocked";
        // What follows the colon is a detail and stays as it is, including its own colon and
        // arrow. The next row checks the same message without any detail.
        QTest::newRow("identitaet en") << "en" << "Produktidentität prüfen: EAN changed: 1 → 2"
                                       << "!  Check product identity: EAN changed: 1 → 2";
        QTest::newRow("identitaet allein en") << "en" << "Produktidentität prüfen" << "!  Check product identity";
        // The name in brackets is carried over unchanged; only the words around it are translated.
        QTest::newRow("intern en") << "en" << "Interner Fehler beim Auslesen (_gelesen)"
                                   << "!  Internal error while reading (_gelesen)";
    }
    void status_mit_symbol() {
        QFETCH(QString, sprache);
        QFETCH(QString, status);
        QFETCH(QString, erwartet);
        const auto [gezeigt, fehlend] = testbib::in(sprache, [&] { return vokabular::status_mit_symbol(status); });
        QCOMPARE(gezeigt, erwartet);
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    // Never read, or read with a problem: the problem filter and the step bar judge by these.
    void status_klassen_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("nie_gelesen");
        QTest::addColumn<bool>("problem");
        // The two answers are separate, and no state here gives true for both. "ok" and "prüfen"
        // give false twice: they were read, and an unusual value is not counted as a problem.
        QTest::newRow("ok") << "ok" << false << false;
        QTest::newRow("neu") << "neu" << true << false;
        QTest::newRow("leer") << "" << true << false;
        // A null string counts as never read, as an empty one does.
        QTest::newRow("kein wert") << QString() << true << false;
        QTest::newRow("pruefen") << "prüfen" << false << false;
        QTest::newRow("fehlertext") << "Timeout nach 30 s" << false << true;
        QTest::newRow("gross") << "OK" << false << true;
        // One capital letter turns the known state into an unknown text, and unknown text counts
        // as a problem. The single blank in the next row falls into the same class.
        QTest::newRow("Pruefen gross") << "Prüfen" << false << true;
        QTest::newRow("blank") << " " << false << true;
    }
    void status_klassen() {
        QFETCH(QString, status);
        QFETCH(bool, nie_gelesen);
        QFETCH(bool, problem);
        QCOMPARE(vokabular::status_nie_gelesen(status), nie_gelesen);
        QCOMPARE(vokabular::status_mit_problem(status), problem);
    }

    void status_text() {
        QCOMPARE(STATUS_TEXT().groesse(), 3);
        QCOMPARE(STATUS_TEXT().wert("prüfen"), QStringLiteral("auffällig – bitte prüfen"));
        // Error texts have no entry in this table. They go through status_gezeigt, which the
        // checks below use directly.
        QVERIFY(!STATUS_TEXT().enthaelt("fehler"));
        // Every other status through the marker words, unknown text as it stands.
        QCOMPARE(vokabular::status_gezeigt(QStringLiteral("auf der Seite nicht gefunden")),
                 QStringLiteral("auf der Seite nicht gefunden"));
        QCOMPARE(vokabular::status_gezeigt(QStringLiteral("Lesefehler: 404")), QStringLiteral("Lesefehler: 404"));
        QCOMPARE(vokabular::status_gezeigt(QStringLiteral("irgendwas")), QStringLiteral("irgendwas"));
    }

    void prozent_data() {
        QTest::addColumn<std::optional<double>>("wert");
        QTest::addColumn<bool>("vorzeichen");
        QTest::addColumn<QString>("erwartet");
        // A missing value gives a dash whether or not a sign is asked for; it must not look like
        // 0,0 %.
        QTest::newRow("kein wert") << std::optional<double>() << false << "—";
        QTest::newRow("kein wert mit vorzeichen") << std::optional<double>() << true << "—";
        QTest::newRow("null") << std::optional<double>(0.0) << false << "0,0 %";
        // With vorzeichen set, zero gets a plus sign too.
        QTest::newRow("null mit vorzeichen") << std::optional<double>(0.0) << true << "+0,0 %";
        // The sign is the typographic minus and not the hyphen of the keyboard. It appears without
        // vorzeichen as well: the flag only adds the plus.
        QTest::newRow("-3") << std::optional<double>(-3.0) << false << "−3,0 %";
        QTest::newRow("-3 mit vorzeichen") << std::optional<double>(-3.0) << true << "−3,0 %";
        // -0.04 rounds to zero but keeps its minus, so a small drop can still be told from no
        // change.
        QTest::newRow("-0.04") << std::optional<double>(-0.04) << false << "−0,0 %";
        QTest::newRow("-0.04 mit vorzeichen") << std::optional<double>(-0.04) << true << "−0,0 %";
        // 2.25 can be stored exactly and lies right in the middle, so the even last digit wins:
        // 2,2 and not 2,3. The same goes for 0.25, which becomes 0,2.
        QTest::newRow("2.25 gerade") << std::optional<double>(2.25) << false << "2,2 %";
        // 2.35 has no exact binary form and is stored slightly above the middle, so it is no tie
        // and goes up to 2,4. The value 0.05 in the next row is also stored slightly too large and
        // becomes 0,1.
        QTest::newRow("2.35 ueber der mitte") << std::optional<double>(2.35) << false << "2,4 %";
        QTest::newRow("0.05 unter der mitte") << std::optional<double>(0.05) << false << "0,1 %";
        QTest::newRow("0.25 gerade") << std::optional<double>(0.25) << false << "0,2 %";
        // Percentages have no thousands separator, unlike the prices in a preissprung_text line.
        QTest::newRow("tausender ohne trenner") << std::optional<double>(1234.56) << false << "1234,6 %";
        QTest::newRow("positiv mit vorzeichen") << std::optional<double>(12.5) << true << "+12,5 %";
        // 1e20 is beyond the range of a 64-bit integer, so rounding by way of such an integer
        // would overflow. As a double it is exact, which is why the zeros can be written out.
        QTest::newRow("gross") << std::optional<double>(1e20) << false << "100000000000000000000,0 %";
    }
    void prozent() {
        QFETCH(std::optional<double>, wert);
        QFETCH(bool, vorzeichen);
        QFETCH(QString, erwartet);
        QCOMPARE(prozent_de(wert, vorzeichen), erwartet);
        // The same value as a plain double must give the same text as in its optional. The row
        // without a value has nothing to unpack and is left out.
        if (wert) QCOMPARE(prozent_de(*wert, vorzeichen), erwartet);
    }

    void prozent_ganzzahl_und_standard() {
        // Whole numbers are accepted and still get one decimal. Without the second argument no
        // plus sign is added.
        QCOMPARE(prozent_de(5), QStringLiteral("5,0 %"));
        QCOMPARE(prozent_de(-7, true), QStringLiteral("−7,0 %"));
        QCOMPARE(prozent_de(std::nullopt), QStringLiteral("—"));
        // The blank before the percent sign is an ordinary one.
        QVERIFY(prozent_de(1.0).endsWith(QStringLiteral("\u0020%")));
        // In English the decimal point, the sign as in German.
        const QString englisch = [] {
            // The object needs a name: a temporary would be gone at the end of its own line,
            // before the text is formed. The lambda keeps its life short, so the rest of the slot
            // is outside it.
            const testbib::Sprache en(QStringLiteral("en"));
            return prozent_de(-12.25, true);
        }();
        // 12.25 is an exact middle again and goes to the even digit, 12.2.
        QCOMPARE(englisch, QStringLiteral("−12.2 %"));
    }

    void ziffern_gleich_breit() {
        QFont schrift(QStringLiteral("Sans"), 11);
        const QFont vorher = schrift;
        _ziffern_gleich_breit(schrift);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
        // The "tnum" feature asks the font for digits of equal width. QFont can set such features
        // only from Qt 6.7 on, hence the two branches.
        QCOMPARE(schrift.featureValue(QFont::Tag("tnum")), 1u);
#else
        // With an older Qt the call must leave the font exactly as it was.
        QCOMPARE(schrift, vorher);
#endif
        // Whatever the Qt version, family and size must survive, since the caller's font is
        // changed in place.
        QCOMPARE(schrift.family(), vorher.family());
        QCOMPARE(schrift.pointSize(), 11);
    }

    // Last: a language switch after the tables exist leaves them in the language of start-up.
    void sprachwechsel_aendert_nichts() {
        // A program folder of its own with a tiny catalogue makes the switch independent of the
        // shipped texts.
        QTemporaryDir programm;
        QVERIFY(QDir(programm.path()).mkpath(QStringLiteral("app/sprachen")));
        QFile datei(QDir(programm.path()).filePath(QStringLiteral("app/sprachen/en.json")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        // Most of these entries are texts that the tables hold in German. If a table were
        // translated at the time of the call, its English word would show up in the checks below.
        datei.write(R"({"Preis": "Price", "Bester Preis": "Best price", "gelesen": "read",
                        "Quellen": "Sources", "Chrome unter Windows": "Chrome on Windows"})");
        // Closing writes out what is still buffered, so the catalogue is complete on disk before
        // the language is chosen.
        datei.close();
        // The folder has to be set before the language is chosen, so that English is taken from
        // the catalogue just written.
        sprache::programmordner_setzen(programm.path());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        // Proves that the switch took effect. Without this, the unchanged German tables below
        // would prove nothing.
        QCOMPARE(sprache::t("Preis"), QStringLiteral("Price"));

        QCOMPARE(SPALTEN().at(SPALTE_PREIS), QStringLiteral("Preis"));
        QCOMPARE(GRUPPEN_SPALTEN().at(GRUPPE_BESTER_PREIS()), QStringLiteral("Bester Preis"));
        // The position must stay the same after the switch, since it belongs to a table that still
        // holds German captions.
        QCOMPARE(GRUPPE_QUELLEN(), 8);
        QCOMPARE(STATUS_TEXT().wert(QStringLiteral("ok")), QStringLiteral("gelesen"));
        // A state is no table entry: it is shown in the language of the call.
        QCOMPARE(vokabular::status_mit_symbol(QStringLiteral("ok")), QStringLiteral("✓  read"));
        QCOMPARE(BROWSERKENNUNGEN().at(1).beschriftung, QStringLiteral("Chrome unter Windows"));
        QVERIFY(SPALTEN_ERKLAERT().enthaelt(QStringLiteral("Preis")));

        // Puts the language and the folder back. The slots declared below still run in this
        // process and expect German, and the temporary folder is deleted at the end of this slot.
        sprache::waehlen(QStringLiteral("de"));
        sprache::programmordner_setzen(QString());
    }

    // A two-line header in a menu: a word broken at its hyphen is whole again, other lines
    // stand side by side.
    void einzeilig_data() {
        QTest::addColumn<QString>("kopf");
        QTest::addColumn<QString>("zeile");
        // The hyphen at the end of the first line belongs to the word, so the lines are joined
        // without a blank. Any other line break, as in the next row, becomes one blank.
        QTest::newRow("bindestrich") << QStringLiteral("Händler-\nArt.-Nr.") << QStringLiteral("Händler-Art.-Nr.");
        QTest::newRow("zwei woerter") << QStringLiteral("Niedrigster Preis\nbrutto") << QStringLiteral("Niedrigster Preis brutto");
        QTest::newRow("englisch") << QStringLiteral("Retailer\narticle no.") << QStringLiteral("Retailer article no.");
        QTest::newRow("eine zeile") << QStringLiteral("Preisspanne") << QStringLiteral("Preisspanne");
        // Empty lines are dropped and each line loses its outer blanks, so the result has neither
        // a double blank nor one at the end.
        QTest::newRow("leerzeile") << QStringLiteral("A\n\n B ") << QStringLiteral("A B");
    }
    void einzeilig() {
        QFETCH(QString, kopf);
        QFETCH(QString, zeile);
        QCOMPARE(vokabular::einzeilig(kopf), zeile);
    }

    // Every header of the grouped view reads on one line as a word of its language.
    void gruppenkoepfe_einzeilig() {
        for (const auto& [name, kopf] : vokabular::GRUPPEN_ANZEIGENAMEN()) {
            const QString zeile = vokabular::einzeilig(kopf);
            // A hyphen followed by a blank would be the trace of a wrongly joined word, such as
            // "Händler- Art.-Nr.". A header that really needs this sequence would fail here as
            // well.
            QVERIFY2(!zeile.contains(u'\n') && !zeile.contains(QStringLiteral("- ")), qPrintable(zeile));
        }
    }
};

// The slots measure text with QFontMetrics, which needs a GUI application. The variant without
// one, as used for the field values, would not do.
QTEST_MAIN(TestVokabular)
#include "test_vokabular.moc"
