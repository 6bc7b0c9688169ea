// The market check's stored records and its time text: the run reports (format, count by
// reason, the cut at 100, damaged stored values, the summary on the check button), the one
// continuation record (when it is written, which index, when it is offered) and the elapsed
// and remaining time on the injectable clock.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/eintraege.h"
#include "marktpruefung/fortsetzung.h"
#include "marktpruefung/lauf.h"
#include "marktpruefung/zeittext.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <ctime>
#include <memory>

using basis::Json;
using marktpruefung::Marktlauf;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// JSON written with ' for " so that it stays a plain literal (moc reads no raw strings; a
// "//" inside one would start a comment for it).
QString j(const char* t) { return QString::fromUtf8(t).replace(u'\'', u'"'); }

// The test clock's monotonic reading in seconds, as the run stores `gestartet`.
double jetzt_s() { return double(basis::monoton_ms()) / 1000.0; }

// Parses what is stored under the key instead of relying on a returned object, so the checks see
// what a later start of the program would read.
Json gelesen(db::Datenbank& db, const QString& schluessel) {
    return basis::json_lesen(db.einstellung(schluessel).toStdString());
}

// A run stopped inside the market list: two saved profiles, ten list markets.
Marktlauf listenlauf(const QString& phase, int auto_index, int maerkte = 10) {
    // auto_index counts the list markets begun, the running one included. The start reading is
    // left unset; tests that need a duration set it themselves.
    Marktlauf lauf;
    lauf.token = 3;
    lauf.adresse = s("https://www.shop-a.test/p/1");
    lauf.profile = {s("Standard"), s("Markt Süd")};
    for (int i = 0; i < maerkte; ++i) lauf.auto_maerkte << s("Markt %1").arg(i + 1);
    lauf.auto_index = auto_index;
    lauf.phase = phase;
    return lauf;
}

}  // namespace

// Every test gets its own folder, a database file in it and a test clock that stands still until
// vorspulen moves it. Each of these functions talks to the code under test through three things:
// the Marktlauf it builds, the text stored under one of the two settings keys, and the clock.
// Because wall time, monotonic time and time zone are all fixed, whole stored texts can be
// compared byte for byte.
class TestMarktpruefungBericht : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<basis::TestUhr> uhr;
    QByteArray tz_vorher;

private slots:
    // Stored times carry the local offset: pin the zone so the golden texts hold anywhere.
    void initTestCase() {
        tz_vorher = qgetenv("TZ");
        // The zone decides the offset in the stored times: in January it is +01:00, as the golden
        // texts have it. tzset() makes the C library take up the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void cleanupTestCase() {
        qputenv("TZ", tz_vorher);
        tzset();
    }
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        // Set up last, so the clock starts for the test itself; every run's start is then read
        // from this clock through jetzt_s().
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 7)));
    }
    // Taken down in the reverse order of init: the database is closed before the folder that holds
    // its file is removed.
    void cleanup() {
        uhr.reset();
        db.reset();
        ordner.reset();
    }

    // --- Time text

    void zeittext_data() {
        QTest::addColumn<double>("sekunden");  // elapsed; negative: no run state at all
        QTest::addColumn<int>("erledigt");
        QTest::addColumn<int>("gesamt");
        QTest::addColumn<QString>("text");
        // Under one minute means fewer than 60 whole seconds, so 59.9 still counts. From there on
        // minutes are rounded half to even: 90 s are 1.5 and become 2, 150 s are 2.5 and also
        // become 2, 210 s are 3.5 and become 4.
        const QString unter = s("Verstrichen: unter 1 min");
        QTest::newRow("ohne-lauf") << -1.0 << 0 << 0 << unter;
        QTest::newRow("59s") << 59.0 << 0 << 3 << unter;
        QTest::newRow("59.9s-abgeschnitten") << 59.9 << 0 << 3 << unter;
        QTest::newRow("60s") << 60.0 << 0 << 3 << s("Verstrichen: 1 min");
        QTest::newRow("89s") << 89.0 << 0 << 3 << s("Verstrichen: 1 min");
        QTest::newRow("90s-halb-gerade") << 90.0 << 0 << 3 << s("Verstrichen: 2 min");
        QTest::newRow("150s-halb-gerade") << 150.0 << 0 << 3 << s("Verstrichen: 2 min");
        QTest::newRow("210s-halb-gerade") << 210.0 << 0 << 3 << s("Verstrichen: 4 min");
        // The rest is the time per finished item times the items left: 300 / 2 * 6 = 900 s, or 15
        // min. It needs at least one finished and one open item.
        QTest::newRow("schaetzung") << 300.0 << 2 << 8 << s("Verstrichen: 5 min · Restzeit ca. 15 min");
        // Once a rest is given, both figures are at least 1: ten seconds then read as "1 min"
        // rather than "unter 1 min". The row after this one shows the same without a run.
        QTest::newRow("mindestens-1") << 10.0 << 1 << 2 << s("Verstrichen: 1 min · Restzeit ca. 1 min");
        QTest::newRow("ohne-lauf-mit-schaetzung") << -1.0 << 1 << 2 << s("Verstrichen: 1 min · Restzeit ca. 1 min");
        // R = 150 / 1 * 1 = 150 s: 2.5 min rounds to 2.
        QTest::newRow("rest-halb-gerade") << 150.0 << 1 << 2 << s("Verstrichen: 2 min · Restzeit ca. 2 min");
        // With nothing left to do, or more done than planned, the estimate is dropped instead of
        // showing zero or a negative time.
        QTest::newRow("alles-erledigt") << 300.0 << 8 << 8 << s("Verstrichen: 5 min");
        QTest::newRow("mehr-als-gesamt") << 300.0 << 9 << 8 << s("Verstrichen: 5 min");
        QTest::newRow("start-in-zukunft") << -30.0 << 0 << 3 << unter;
    }
    void zeittext() {
        QFETCH(double, sekunden);
        QFETCH(int, erledigt);
        QFETCH(int, gesamt);
        QFETCH(QString, text);
        // -1 stands for no run at all and passes a null pointer; other negative values, such as
        // -30, mean a run whose start lies ahead of the clock. The exact comparison holds because
        // the value comes unchanged from the table.
        if (sekunden == -1.0) {
            QCOMPARE(marktpruefung::marktcheck_zeittext(nullptr, erledigt, gesamt), text);
            return;
        }
        Marktlauf lauf;
        // Read before the clock moves, so that the move becomes the elapsed time. For a start in
        // the future the clock stays put and the start is shifted forward instead.
        lauf.gestartet = jetzt_s();
        // Move the clock rather than the start, as a real run sees it.
        if (sekunden >= 0) uhr->vorspulen(qint64(sekunden * 1000));
        else lauf.gestartet += -sekunden;
        QCOMPARE(marktpruefung::marktcheck_zeittext(&lauf, erledigt, gesamt), text);
    }

    // A run state without a start reading counts from now.
    void zeittext_ohne_start() {
        // Ten minutes pass before the run is made. If an unset start were taken as a real reading,
        // the text would show those minutes.
        uhr->vorspulen(600'000);
        Marktlauf lauf;
        QCOMPARE(marktpruefung::marktcheck_zeittext(&lauf, 0, 5), s("Verstrichen: unter 1 min"));
    }

    // --- Continuation: when a record is written, and with which index

    void fortsetzung_index_data() {
        // A market still being checked has to be repeated, so a running phase stores index - 1;
        // "auto_zwischen" and "fertig" store the index itself. A record is written only if the
        // result is above 0 and below the number of markets. The fourth market running gives 3;
        // the first gives 0 and nothing is written; the last of ten gives 9, so that one market is
        // taken up again.
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("maerkte");
        QTest::addColumn<int>("gespeichert");  // -1: nothing written
        QTest::newRow("erster-markt-laeuft") << s("auto_laden") << 1 << 10 << -1;
        QTest::newRow("zwischen-nach-drei") << s("auto_zwischen") << 3 << 10 << 3;
        QTest::newRow("vierter-laeuft") << s("auto_artikel_warten") << 4 << 10 << 3;
        QTest::newRow("letzter-laeuft") << s("auto_preis_start") << 10 << 10 << 9;
        QTest::newRow("fertig-am-ende") << s("fertig") << 10 << 10 << -1;
        QTest::newRow("fertig-mittendrin") << s("fertig") << 4 << 10 << 4;
        QTest::newRow("profilpass-ohne-liste") << s("laden") << 0 << 0 << -1;
        // A phase that is not known to be finished counts as running: 3 - 1 = 2. At worst one
        // market is checked twice, and none is passed over.
        QTest::newRow("leere-phase-zaehlt-als-laufend") << s("") << 3 << 10 << 2;
        QTest::newRow("zwischen-am-ende") << s("auto_zwischen") << 10 << 10 << -1;
    }
    void fortsetzung_index() {
        QFETCH(QString, phase);
        QFETCH(int, index);
        QFETCH(int, maerkte);
        QFETCH(int, gespeichert);
        // A record of another article must survive a run that cannot be continued.
        const QString vorher = j("{'adresse': 'https://andere.test/', 'artikel_id': 9, 'auto_index': 1}");
        db->einstellung_setzen(marktpruefung::FORTSETZUNG_SCHLUESSEL, vorher);
        const Marktlauf lauf = listenlauf(phase, index, maerkte);
        marktpruefung::marktcheck_fortsetzung_speichern(*db, 7, &lauf);
        if (gespeichert < 0) {
            // The older record belongs to article 9, which tells a run that wrote nothing from one
            // that cleared or replaced the entry.
            QCOMPARE(db->einstellung(marktpruefung::FORTSETZUNG_SCHLUESSEL), vorher);
            return;
        }
        const Json satz = gelesen(*db, marktpruefung::FORTSETZUNG_SCHLUESSEL);
        QCOMPARE(satz["auto_index"].get<int>(), gespeichert);
        QCOMPARE(satz["artikel_id"].get<int>(), 7);
        // What was written is offered back for the same article and address.
        const auto zurueck = marktpruefung::marktcheck_fortsetzung_laden(*db, 7, lauf.adresse);
        QVERIFY(zurueck.has_value());
        QCOMPARE((*zurueck)["auto_index"].get<int>(), gespeichert);
    }

    void fortsetzung_ohne_lauf() {
        // A known value is put there first, so that a null run is seen to leave the setting alone.
        db->einstellung_setzen(marktpruefung::FORTSETZUNG_SCHLUESSEL, s("{}"));
        marktpruefung::marktcheck_fortsetzung_speichern(*db, 7, nullptr);
        QCOMPARE(db->einstellung(marktpruefung::FORTSETZUNG_SCHLUESSEL), s("{}"));
    }

    // The stored bytes: field order, ", " and ": ", umlauts raw, pairs as two-string lists.
    void fortsetzung_golden() {
        // Two of three markets are done, which is far enough for a record and not yet the end of
        // the list.
        Marktlauf lauf = listenlauf(s("auto_zwischen"), 2, 3);
        lauf.auto_maerkte = {s("Köln-Süd"), s("Düsseldorf"), s("Straße 5")};
        lauf.treffer = {{s("Standard"), s("1,99 €")}};
        lauf.nicht_verfuegbar = {{s("Markt Süd"), s("nicht verfügbar")}};
        lauf.fehler = {{s("Markt Ost"), s("Zeitüberschreitung")}};
        // The expected text has "preis" before "nachweis", so the keys must keep the order in
        // which they are put in here and not be sorted by name.
        lauf.auto_treffer = Json::array({Json{{"markt", "Köln-Süd"}, {"preis", "2,49 €"}, {"nachweis", "JSON-LD"},
                                              {"verfuegbar", true}}});
        lauf.auto_fehler = {{s("Düsseldorf"), s("Captcha \"Sicherheit\"")}};
        marktpruefung::marktcheck_fortsetzung_speichern(*db, 42, &lauf);
        // j() turns each ' into ", so \\' in this literal stands for \" in the stored text, the
        // escaped quotation marks around Sicherheit. The text is compared unparsed, since parsing
        // would hide differences in spacing, field order and escaping.
        const QString erwartet = j(
            "{'zeit': '2026-01-15T10:00:07+01:00', 'artikel_id': 42, 'adresse': 'https://www.shop-a.test/p/1', "
            "'auto_index': 2, 'auto_maerkte': ['Köln-Süd', 'Düsseldorf', 'Straße 5'], "
            "'treffer': [['Standard', '1,99 €']], 'nicht_verfuegbar': [['Markt Süd', 'nicht verfügbar']], "
            "'fehler': [['Markt Ost', 'Zeitüberschreitung']], "
            "'auto_treffer': [{'markt': 'Köln-Süd', 'preis': '2,49 €', 'nachweis': 'JSON-LD', 'verfuegbar': true}], "
            "'auto_nicht_verfuegbar': [], 'auto_fehler': [['Düsseldorf', 'Captcha \\'Sicherheit\\'']]}");
        QCOMPARE(db->einstellung(marktpruefung::FORTSETZUNG_SCHLUESSEL), erwartet);

        // An unstored article is written as null and matches only an unstored article.
        marktpruefung::marktcheck_fortsetzung_speichern(*db, std::nullopt, &lauf);
        QVERIFY(db->einstellung(marktpruefung::FORTSETZUNG_SCHLUESSEL).contains(j("'artikel_id': null, ")));
        const auto zurueck = marktpruefung::marktcheck_fortsetzung_laden(*db, std::nullopt, lauf.adresse);
        QVERIFY(zurueck.has_value());
        QCOMPARE(QString::fromStdString((*zurueck)["auto_maerkte"][0].get<std::string>()), s("Köln-Süd"));
        // The record now belongs to an article without an id, so the stored article 42 no longer
        // gets it, although the address is the same.
        QVERIFY(!marktpruefung::marktcheck_fortsetzung_laden(*db, 42, lauf.adresse));
    }

    // The stored pairs come back as the run's pairs; elements of another form are passed over.
    void fortsetzung_eintraege_zurueck() {
        // One of two markets done is the smallest list that can be continued.
        Marktlauf lauf = listenlauf(s("auto_zwischen"), 1, 2);
        // The second entry has a null text. It comes back as an empty string, which QString
        // compares as equal to a null one.
        lauf.treffer = {{s("Markt Süd"), s("1,99 €")}, {s("Standard"), QString()}};
        marktpruefung::marktcheck_fortsetzung_speichern(*db, 1, &lauf);
        const auto satz = marktpruefung::marktcheck_fortsetzung_laden(*db, 1, lauf.adresse);
        QVERIFY(satz.has_value());
        QCOMPARE(marktpruefung::eintraege_aus_json((*satz)["treffer"]), lauf.treffer);
        // An entry is exactly two strings. One element, a bare number, a number in second place
        // and three elements each fail that test, and the two good pairs around them keep their
        // order.
        const Json gemischt = basis::json_lesen(j("[['a', 'b'], ['nur eins'], 5, ['x', 2], ['c', 'd', 'e'], ['e', 'f']]").toStdString());
        const QList<marktpruefung::Eintrag> erwartet{{s("a"), s("b")}, {s("e"), s("f")}};
        QCOMPARE(marktpruefung::eintraege_aus_json(gemischt), erwartet);
        // A value that is no array yields an empty list instead of an error.
        QVERIFY(marktpruefung::eintraege_aus_json(Json::object()).isEmpty());
    }

    // --- Continuation: which stored records are offered

    void fortsetzung_laden_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<qint64>("artikel");  // 0: an unstored article
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("angeboten");
        const QString a = s("https://www.shop-a.test/p/1");
        // The good record all the others vary: index 3 in a list of four. The rows that follow
        // change the request or a single property, so each refusal has one cause.
        const QString gut = j("{'artikel_id': 7, 'adresse': 'https://www.shop-a.test/p/1', "
                              "'auto_index': 3, 'auto_maerkte': ['a', 'b', 'c', 'd']}");
        QTest::newRow("passt") << gut << qint64(7) << a << true;
        QTest::newRow("anderer-artikel") << gut << qint64(8) << a << false;
        QTest::newRow("ungespeicherter-artikel") << gut << qint64(0) << a << false;
        // Addresses are compared character by character: a capital letter in the host or an added
        // slash at the end already makes another address.
        QTest::newRow("gross-klein") << gut << qint64(7) << s("https://www.Shop-a.test/p/1") << false;
        QTest::newRow("schraegstrich") << gut << qint64(7) << s("https://www.shop-a.test/p/1/") << false;
        QTest::newRow("null-gegen-null")
            << j("{'artikel_id': null, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 1, 'auto_maerkte': ['a', 'b']}")
            << qint64(0) << a << true;
        // A missing artikel_id is read like null and so matches an article without an id.
        QTest::newRow("fehlend-gegen-null")
            << j("{'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 1, 'auto_maerkte': ['a', 'b']}") << qint64(0)
            << a << true;
        QTest::newRow("null-gegen-gespeicherten")
            << j("{'artikel_id': null, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 1, 'auto_maerkte': ['a', 'b']}")
            << qint64(7) << a << false;
        // These two rows mark the limits, which mirror those for writing: the index must be above
        // 0 and below the number of markets, so 0 and 2 of 2 are both refused.
        QTest::newRow("index-0")
            << j("{'artikel_id': 7, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 0, 'auto_maerkte': ['a', 'b']}")
            << qint64(7) << a << false;
        QTest::newRow("index-am-ende")
            << j("{'artikel_id': 7, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 2, 'auto_maerkte': ['a', 'b']}")
            << qint64(7) << a << false;
        // Cut to 1, the index would lie inside the three markets, so the refusal shows that a
        // fraction is not accepted as an index.
        QTest::newRow("index-bruch")
            << j("{'artikel_id': 7, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 1.5, 'auto_maerkte': ['a', 'b', 'c']}")
            << qint64(7) << a << false;
        QTest::newRow("index-text")
            << j("{'artikel_id': 7, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 'x', 'auto_maerkte': ['a', 'b', 'c']}")
            << qint64(7) << a << false;
        // As a text "ab" has a length of 2, and index 1 would fit into it; the record is refused
        // because the markets are not a list.
        QTest::newRow("maerkte-kein-array")
            << j("{'artikel_id': 7, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 1, 'auto_maerkte': 'ab'}")
            << qint64(7) << a << false;
        QTest::newRow("maerkte-fehlen")
            << j("{'artikel_id': 7, 'adresse': 'https://www.shop-a.test/p/1', 'auto_index': 1}") << qint64(7) << a << false;
        QTest::newRow("adresse-keine-zeichenkette")
            << j("{'artikel_id': 7, 'adresse': 5, 'auto_index': 1, 'auto_maerkte': ['a', 'b']}") << qint64(7) << a << false;
        // The last four rows hold no usable record at all: an empty object, an empty text, JSON
        // broken off in the middle and a list. Each reads as no continuation and raises no error.
        QTest::newRow("leeres-objekt") << s("{}") << qint64(7) << a << false;
        QTest::newRow("leerer-text") << s("") << qint64(7) << a << false;
        QTest::newRow("kaputt") << s("{\"adresse\": ") << qint64(7) << a << false;
        QTest::newRow("liste") << s("[1, 2]") << qint64(7) << a << false;
    }
    void fortsetzung_laden() {
        QFETCH(QString, gespeichert);
        QFETCH(qint64, artikel);
        QFETCH(QString, adresse);
        QFETCH(bool, angeboten);
        db->einstellung_setzen(marktpruefung::FORTSETZUNG_SCHLUESSEL, gespeichert);
        // QtTest columns are plain values here, so 0 in the table is turned into the absent id.
        const std::optional<qint64> id = artikel ? std::optional<qint64>(artikel) : std::nullopt;
        QCOMPARE(marktpruefung::marktcheck_fortsetzung_laden(*db, id, adresse).has_value(), angeboten);
        // Reading never changes the store.
        QCOMPARE(db->einstellung(marktpruefung::FORTSETZUNG_SCHLUESSEL), gespeichert);
    }

    // Clearing does not look at whose record it is; no key reads as no continuation.
    void fortsetzung_loeschen() {
        QVERIFY(!marktpruefung::marktcheck_fortsetzung_laden(*db, 7, s("https://www.shop-a.test/p/1")));
        const Marktlauf lauf = listenlauf(s("auto_zwischen"), 3);
        marktpruefung::marktcheck_fortsetzung_speichern(*db, 7, &lauf);
        QVERIFY(marktpruefung::marktcheck_fortsetzung_laden(*db, 7, lauf.adresse));
        // Clearing needs no article or address and writes "{}" over whatever is stored. The key
        // stays, and loading treats the empty object like a missing record.
        marktpruefung::marktcheck_fortsetzung_loeschen(*db);
        QCOMPARE(db->einstellung(marktpruefung::FORTSETZUNG_SCHLUESSEL), s("{}"));
        QVERIFY(!marktpruefung::marktcheck_fortsetzung_laden(*db, 7, lauf.adresse));
    }

    // --- Reports

    // The stored bytes of one report: 14 fields in order, saved-profile finds first with their
    // evidence, reasons counted over the list failures, unavailable markets of both passes,
    // but not the saved-profile failures.
    void bericht_golden() {
        Marktlauf lauf = listenlauf(s("auto_zwischen"), 3, 3);
        // The start is set back instead of moving the clock, so that `zeit` stays at the clock's
        // starting time. 125.4 s are stored as 125.
        lauf.gestartet = jetzt_s() - 125.4;
        // Finds from saved profiles are bare pairs of market and price. The report gives them the
        // fixed evidence "gespeichertes Marktprofil" and marks them as available, while list finds
        // carry both values themselves.
        lauf.treffer = {{s("Standard"), s("1,99 €")}};
        lauf.auto_treffer = Json::array({Json{{"markt", "Köln-Süd"}, {"preis", "2,49 €"}, {"nachweis", "JSON-LD"},
                                              {"verfuegbar", true}}});
        // Only the list pass feeds produktfunde_ohne_preis, so "Markt 2" appears there and "Markt
        // Süd" does not. In the count by reason both are included, which gives "nicht verfügbar"
        // its 2.
        lauf.auto_nicht_verfuegbar = {{s("Markt 2"), s("nicht verfügbar")}};
        lauf.nicht_verfuegbar = {{s("Markt Süd"), s("nicht verfügbar")}};
        lauf.auto_fehler = {{s("Markt 3"), s("Zeitüberschreitung")}};
        // This reason must not turn up anywhere in the expected text.
        lauf.fehler = {{s("Markt Ost"), s("kein Preis gefunden")}};
        lauf.ausgewaehlter_markt = s("Köln-Süd");
        const Json bericht = marktpruefung::marktcheck_bericht_speichern(*db, 42, &lauf, s("abgeschlossen"));
        const QString erwartet = j(
            "[{'zeit': '2026-01-15T10:00:07+01:00', 'status': 'abgeschlossen', 'artikel_id': 42, "
            "'adresse': 'https://www.shop-a.test/p/1', 'dauer_sekunden': 125, 'gespeicherte_profile': 2, "
            "'temporare_maerkte': 3, 'preisfunde': [{'markt': 'Standard', 'preis': '1,99 €', "
            "'nachweis': 'gespeichertes Marktprofil', 'verfuegbar': true}, {'markt': 'Köln-Süd', 'preis': '2,49 €', "
            "'nachweis': 'JSON-LD', 'verfuegbar': true}], 'produktfunde_ohne_preis': [{'markt': 'Markt 2', "
            "'grund': 'nicht verfügbar'}], 'vollstaendig': true, 'fehler_nach_grund': {'Zeitüberschreitung': 1, "
            "'nicht verfügbar': 2}, 'fehler_beispiele': [{'markt': 'Markt 3', 'grund': 'Zeitüberschreitung'}], "
            "'ausgewaehlter_markt': 'Köln-Süd', 'zuordnungsfehler': ''}]");
        QCOMPARE(db->einstellung(marktpruefung::BERICHTE_SCHLUESSEL), erwartet);
        // The returned report must be the very one that was stored, written in the same style; it
        // is wrapped in a list because the store holds one.
        QCOMPARE(QString::fromStdString(basis::json_text(Json::array({bericht}), basis::JsonStil::python_roh)), erwartet);
    }

    // A run state that is no value: an empty report, no duration, artikel_id null.
    void bericht_ohne_lauf() {
        const Json b = marktpruefung::marktcheck_bericht_speichern(*db, std::nullopt, nullptr, s("abgebrochen"));
        QVERIFY(b["artikel_id"].is_null());
        QCOMPARE(b["dauer_sekunden"].get<int>(), 0);
        QCOMPARE(b["adresse"].get<std::string>(), std::string());
        QVERIFY(b["preisfunde"] == Json::array());
        QVERIFY(b["fehler_nach_grund"] == Json::object());
        // All 14 fields are present even without a run, so whoever reads a report finds the same
        // keys each time.
        QCOMPARE(b.size(), std::size_t(14));
    }

    void bericht_vollstaendig_data() {
        // Complete takes three things together: the status "abgeschlossen", a list that is not
        // empty, and an index at its end. With 0 of 0 markets the index is at the end as well, and
        // the report still counts as incomplete.
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("maerkte");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("vollstaendig");
        QTest::newRow("alle-12") << s("abgeschlossen") << 12 << 12 << true;
        QTest::newRow("11-von-12") << s("abgeschlossen") << 12 << 11 << false;
        QTest::newRow("ohne-liste") << s("abgeschlossen") << 0 << 0 << false;
        QTest::newRow("abgebrochen-trotz-allem") << s("abgebrochen") << 12 << 12 << false;
        QTest::newRow("vorzeitig") << s("vorzeitig_beendet") << 12 << 12 << false;
    }
    void bericht_vollstaendig() {
        QFETCH(QString, status);
        QFETCH(int, maerkte);
        QFETCH(int, index);
        QFETCH(bool, vollstaendig);
        const Marktlauf lauf = listenlauf(s("fertig"), index, maerkte);
        const Json b = marktpruefung::marktcheck_bericht_speichern(*db, 1, &lauf, status);
        QCOMPARE(b["vollstaendig"].get<bool>(), vollstaendig);
        QCOMPARE(QString::fromStdString(b["status"].get<std::string>()), status);
    }

    // Elapsed seconds rounded half to even on the monotonic clock; never below 0.
    void bericht_dauer_data() {
        // The halves go to the even neighbour: 89.5 up to 90, 88.5 down to 88. A start after the
        // present moment gives 0 instead of -5.
        QTest::addColumn<double>("sekunden");
        QTest::addColumn<int>("dauer");
        QTest::newRow("89.5") << 89.5 << 90;
        QTest::newRow("88.5") << 88.5 << 88;
        QTest::newRow("0.4") << 0.4 << 0;
        QTest::newRow("start-in-zukunft") << -5.0 << 0;
    }
    void bericht_dauer() {
        QFETCH(double, sekunden);
        QFETCH(int, dauer);
        Marktlauf lauf;
        // As in zeittext, the start is read first and then the clock is moved. For a negative
        // value the subtraction below moves the start five seconds ahead.
        lauf.gestartet = jetzt_s();
        if (sekunden >= 0) uhr->vorspulen(qint64(sekunden * 1000));
        else lauf.gestartet -= sekunden;
        const Json b = marktpruefung::marktcheck_bericht_speichern(*db, 1, &lauf, s("abgeschlossen"));
        QCOMPARE(b["dauer_sekunden"].get<int>(), dauer);
    }

    // 25 list failures: 20 examples (an empty reason kept there), all 25 counted, the empty one
    // under "Unbekannter Grund", plus the unavailable markets of both passes.
    void bericht_fehlergruende() {
        Marktlauf lauf = listenlauf(s("fertig"), 10);
        // i = 0 has no reason, the odd numbers 1 to 23 give 12 time-outs, the even numbers 2 to 24
        // give 12 captchas.
        for (int i = 0; i < 25; ++i)
            lauf.auto_fehler.append({s("Markt %1").arg(i), i == 0 ? QString() : (i % 2 ? s("Zeitüberschreitung") : s("Captcha"))});
        lauf.auto_nicht_verfuegbar = {{s("L1"), s("Captcha")}};
        lauf.nicht_verfuegbar = {{s("P1"), QString()}, {s("P2"), s("ausverkauft")}};
        // Failures of the saved profiles stay out of the count, so this reason must be missing
        // from the result.
        lauf.fehler = {{s("P3"), s("nie gezählt")}};
        const Json b = marktpruefung::marktcheck_bericht_speichern(*db, 1, &lauf, s("abgeschlossen"));
        QCOMPARE(b["fehler_beispiele"].size(), std::size_t(20));
        QCOMPARE(b["fehler_beispiele"][0]["grund"].get<std::string>(), std::string());
        QCOMPARE(b["fehler_beispiele"][19]["markt"].get<std::string>(), std::string("Markt 19"));
        // Captcha is 12 from the list plus L1; the unknown reason is entry 0 plus P1. Reasons
        // stand in the order in which they first occur, list failures before unavailable markets,
        // and comparing the dumps checks this order too.
        const Json erwartet = Json{{"Unbekannter Grund", 2}, {"Zeitüberschreitung", 12}, {"Captcha", 13}, {"ausverkauft", 1}};
        QCOMPARE(b["fehler_nach_grund"].dump(), erwartet.dump());
    }

    // Newest first, at most 100: the former 100th falls away.
    void bericht_hoechstens_100() {
        Json alt = Json::array();
        // The numbers mark the old reports from newest (0) to oldest (99). After the new one is
        // put in front, 98 is the last to fit and 99 is gone.
        for (int i = 0; i < 100; ++i) alt.push_back(Json{{"nr", i}});
        db->einstellung_setzen(marktpruefung::BERICHTE_SCHLUESSEL, basis::json_qtext(alt, basis::JsonStil::python_roh));
        const Marktlauf lauf = listenlauf(s("fertig"), 10);
        marktpruefung::marktcheck_bericht_speichern(*db, 5, &lauf, s("abgeschlossen"));
        const Json liste = gelesen(*db, marktpruefung::BERICHTE_SCHLUESSEL);
        QCOMPARE(liste.size(), std::size_t(100));
        QCOMPARE(liste[0]["status"].get<std::string>(), std::string("abgeschlossen"));
        QCOMPARE(liste[1]["nr"].get<int>(), 0);
        // A size of 1 shows that an old element is carried over untouched and not filled up with
        // the fields of a present-day report.
        QCOMPARE(liste[99]["nr"].get<int>(), 98);
        // The elements are kept as they were stored.
        QCOMPARE(liste[1].size(), std::size_t(1));
    }

    // A damaged or foreign stored value is replaced by a list of the new report.
    void bericht_beschaedigt_data() {
        // The null string and the empty one are different cases: for the first the key is not
        // written at all, for the second it holds an empty text. The object and the number are
        // valid JSON that is not a list.
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("fehlt") << QString();
        QTest::newRow("leer") << s("");
        QTest::newRow("objekt") << j("{'a': 1}");
        QTest::newRow("kein-json") << s("[{kaputt");
        QTest::newRow("zahl") << s("5");
    }
    void bericht_beschaedigt() {
        QFETCH(QString, gespeichert);
        if (!gespeichert.isNull()) db->einstellung_setzen(marktpruefung::BERICHTE_SCHLUESSEL, gespeichert);
        const Marktlauf lauf = listenlauf(s("fertig"), 10);
        marktpruefung::marktcheck_bericht_speichern(*db, 5, &lauf, s("abgebrochen"));
        const Json liste = gelesen(*db, marktpruefung::BERICHTE_SCHLUESSEL);
        QCOMPARE(liste.size(), std::size_t(1));
        QCOMPARE(liste[0]["status"].get<std::string>(), std::string("abgebrochen"));
        // The reader hands the same list to the viewer.
        QVERIFY(marktpruefung::marktcheck_berichte_lesen(*db) == liste);
    }

    // The summary on the check button: a fresh wall-clock reading, the number of finds, the
    // chosen market or "keine"; a market name from a page is shown literally.
    void bericht_knoepfe_data() {
        // Without a chosen market the tooltip says "keine". Qt would show a tooltip with tags as
        // rich text, so a name with markup has to arrive escaped.
        QTest::addColumn<QString>("markt");
        QTest::addColumn<QString>("tooltip_teil");
        QTest::newRow("keine-auswahl") << QString() << s("Auswahl: keine");
        QTest::newRow("markup-im-namen") << s("<b>Markt</b> & Co") << s("Auswahl: &lt;b&gt;Markt&lt;/b&gt; &amp; Co");
    }
    void bericht_knoepfe() {
        QFETCH(QString, markt);
        QFETCH(QString, tooltip_teil);
        QPushButton pruefen;
        QToolButton berichte;
        // Disabled beforehand, so that the check at the end proves the call switched it on: a
        // stored report now exists to be shown.
        berichte.setEnabled(false);
        Marktlauf lauf = listenlauf(s("fertig"), 10);
        lauf.treffer = {{s("A"), s("1,00 €")}, {s("B"), s("2,00 €")}};
        lauf.auto_treffer = Json::array();
        for (int i = 0; i < 3; ++i) lauf.auto_treffer.push_back(Json{{"markt", "M"}, {"preis", "3,00 €"}});
        lauf.ausgewaehlter_markt = markt;
        // 61 seconds after the clock's start it is 10:01:08. The tooltip must say 10:01 and not
        // the 10:00 of the start.
        uhr->vorspulen(61'000);
        // The two buttons are optional: the other tests leave them out and get the stored record
        // alone.
        const Json b = marktpruefung::marktcheck_bericht_speichern(*db, 5, &lauf, s("abgeschlossen"), &pruefen, &berichte);
        // Two finds from saved profiles and three from the list. The saved ones come first, so
        // index 1 still carries the evidence of a saved profile.
        QCOMPARE(b["preisfunde"].size(), std::size_t(5));
        QCOMPARE(b["preisfunde"][1]["nachweis"].get<std::string>(), std::string("gespeichertes Marktprofil"));
        // The record keeps the name as it was read; escaping belongs to the tooltip alone.
        QCOMPARE(QString::fromStdString(b["ausgewaehlter_markt"].get<std::string>()), markt);
        const QString tipp = pruefen.toolTip();
        QVERIFY2(tipp.contains(s("Letzte Prüfung: 15.01.2026 10:01 · 5 Preisfunde · ")), qPrintable(tipp));
        QVERIFY2(tipp.contains(tooltip_teil), qPrintable(tipp));
        QVERIFY(berichte.isEnabled());
    }
};

QTEST_MAIN(TestMarktpruefungBericht)
#include "test_marktpruefung_bericht.moc"
