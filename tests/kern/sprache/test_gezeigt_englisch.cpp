// What the English interface shows of stored data and of kern messages: reasons and states of
// the problem list and of a template run's end, the open fields of a run, the messages of the
// document service's servers, the price line of a source's tool tip and the schedule's state.
// German shows them as before; English shows no German word of them.
#include "kern/signatur/dokumentweb.h"

#include "agbdienst/agbdienst.h"
#include "basis/json.h"
#include "bib/sprache.h"
#include "konfig/konfig.h"
#include "mitteilungen/mitteilungen.h"
#include "steuersaetze/steuersaetze.h"
#include "vokabular/laufzustaende.h"
#include "vokabular/vokabular.h"
#include "vorlagen/handlungsbedarf.h"
#include "vorlagen/laufbericht.h"
#include "vorlagen/laufgruende.h"
#include "zeitplan/zeitplan.h"

#include <QtTest>

#include <functional>
#include <map>

namespace {

// Decodes as UTF-8; the expected texts contain umlauts, dashes and typographic quotation marks
// that have to compare equal.
QString s(const char* text) { return QString::fromUtf8(text); }

using basis::Json;
namespace grund = vorlagen::laufgrund;
namespace zustand = vokabular::laufzustand;

// The message of a document fetch against the local document service, answered as `fall`.
template <typename F>
QString abrufmeldung(int fall, F laden) {
    // Used for the server and for the answer alike, as a redirect answer would have to name the
    // path being served.
    const QString pfad = s("/v1/dokument");
    // Lives for this one call only, so the German and the English pass of a row each fetch from a
    // fresh server.
    testdokumente::Dokumentweb web(pfad);
    // The document is an empty object, so even the answer `gueltig` carries nothing but {}. The
    // limit of 1000 bytes matters only to the answers about size, which the table here does not
    // use.
    web.antworten(testdokumente::antwort_fuer(fall, Json::object(), 1000, pfad));
    // fehlerart() puts "Laufzeit: " or "Eingabe: " in front of the message. That prefix belongs to
    // the test and is not translated, which is why it stands in the English column too.
    return testdokumente::fehlerart([&] { laden(web.url()); });
}

// Gives the text up to the first line break, or the whole text where there is none.
QString zuerst(const QString& text) { return text.section(u'\n', 0, 0); }

// Each case: what the screen shows for a stored text (or for nothing, where the case needs none).
const std::map<QString, std::function<QString(const QString&)>>& faelle() {
    // Built at the first call and kept from then on. The functions capture nothing and work only
    // from their input, so the same one can be run once in German and once more in English.
    static const std::map<QString, std::function<QString(const QString&)>> liste{
        {s("handlungsbedarf"), [](const QString& g) { return vorlagen::problem_grund(Json{{"grund", g.toStdString()}}); }},
        {s("laufgrund"), [](const QString& g) { return vorlagen::grund_gezeigt(g); }},
        {s("angehalten"),
         [](const QString& g) { return zuerst(vorlagen::blockiert_text(Json{{"blockiert", g.toStdString()}})); }},
        {s("laufende"), [](const QString& z) { return vorlagen::lauf_statuszeile(basis::json_lesen(z.toStdString())); }},
        {s("mitteilungen"),
         [](const QString& f) {
             // The input column holds text, so the number of the answer travels as a string and is
             // turned back here: "7" stands for `abgebrochen`.
             return abrufmeldung(f.toInt(), [](const QString& url) {
                 mitteilungen::Quelle q;
                 q.url = url;
                 // One second, so that a server that does not answer cannot hold up the table for
                 // long.
                 q.zeitlimit_ms = 1000;
                 mitteilungen::laden(q);
             });
         }},
        {s("agb"),
         [](const QString& f) {
             // Only the address and the time limit are set; the other fields of the source keep
             // their defaults. The entries for "konfig" and "mwst" are built the same way.
             return abrufmeldung(f.toInt(), [](const QString& url) { agb::laden({.url = url, .zeitlimit_ms = 1000}); });
         }},
        {s("konfig"),
         [](const QString& f) {
             return abrufmeldung(f.toInt(), [](const QString& url) { konfig::laden({.url = url, .zeitlimit_ms = 1000}); });
         }},
        {s("mwst"),
         [](const QString& f) {
             return abrufmeldung(f.toInt(),
                                 [](const QString& url) { steuersaetze::laden({.url = url, .zeitlimit_ms = 1000}); });
         }},
        {s("gelesen"), [](const QString& basis) { return vokabular::gelesen_zeile(133.99, s("EUR"), basis); }},
        {s("zeitplan"),
         // "aus", or the interval in hours of a switched-on schedule.
         [](const QString& stunden) {
             // "aus" is no number, so toInt() gives 0 for the interval; the first argument, false
             // in that case, says that the schedule is off. The start time is the same in all
             // rows.
             const zeitplan::Zustandstexte z =
                 zeitplan::zustand_texte(stunden != u"aus", s("intervall"), stunden.toInt(), s("06:00"));
             // Joins the short state and the longer hint with a bar, so that one comparison covers
             // both, as in "Automatik aus|Aus: ...".
             return z.kurz + u'|' + z.hinweis;
         }},
        {s("text"), [](const QString& text) { return sprache::t(text); }},
        {s("im zeitplan"), [](const QString& text) { return sprache::t_bei("Zeitplan", text.toUtf8().constData()); }},
    };
    // The reference stays valid after the return because the map is static; gezeigt() holds on to
    // an entry of it.
    return liste;
}

}  // namespace

// Runs a table in which each row names a way of showing a text, its input and the expected text in
// both languages. gezeigt() looks the function up in faelle() and calls it twice with the same
// input, first as the language stands and then in English. A new case therefore needs an entry in
// faelle() only when no existing function shows its kind of text.
class TestGezeigtEnglisch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every row and not just once, so each row starts with the same
    // setting of the program folder.
    void init() { sprache::programmordner_setzen(QString()); }

    // `fall` has to be a key of faelle(). What `eingabe` means depends on it: a stored reason, a
    // run's JSON, the number of an answer, a price basis, an interval in hours or a text of the
    // interface.
    void gezeigt_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("deutsch");
        QTest::addColumn<QString>("englisch");
        // The stored reason with the profile's name filled in. It is made here, outside the
        // English pass, so both languages start from the same stored text.
        const QString zugriff = vorlagen::grund_text(grund::ZUGRIFF, {{u"profil", s("Nord")}});

        // A shop without a stored problem list shows its sources' states.
        QTest::newRow("handlungsbedarf neu") << s("handlungsbedarf") << s("neu") << s("noch nicht abgefragt")
                                             << s("not checked yet");
        // The stored state is one word, but the screen shows a longer phrase, in German as well.
        QTest::newRow("handlungsbedarf prüfen") << s("handlungsbedarf") << s("prüfen") << s("auffällig – bitte prüfen")
                                                << s("unusual – please check");
        // Takes the reason from the program's own constant instead of a copy, so the row keeps
        // testing the text that is really stored.
        QTest::newRow("handlungsbedarf ohne preis")
            << s("handlungsbedarf") << grund::KEIN_BESTAETIGTER_PREIS.toString() << s("Kein bestätigter Preis vorhanden")
            << s("No confirmed price available");
        // In German this state is shown just as it is stored; only the English differs.
        QTest::newRow("handlungsbedarf lauf zustand") << s("handlungsbedarf") << s("Zeitüberschreitung")
                                                      << s("Zeitüberschreitung") << s("Time-out");

        // The notes of a template run's open fields; a name the user gave stays as typed.
        const QString offen = vorlagen::offenes_feld(grund::OFFEN_KEINE_ZAHL, s("Preis")) + s(", ") +
                              vorlagen::offenes_feld(grund::OFFEN_FREMDES_PRODUKT, s("Bezeichnung"));
        // Three layers are put together: the sentence with its two counts, the list of open
        // fields, and the note in brackets behind each field. All have to be translated, while the
        // field names between them stay. The counts are the values passed in and are not worked
        // out from the list, which names two fields here.
        QTest::newRow("offene felder")
            << s("laufgrund")
            << vorlagen::grund_text(grund::FELDER_OFFEN, {{u"gelesen", s("2")}, {u"felder", s("3")}, {u"offen", offen}})
            << s("2 von 3 Feldern gelesen, offen: Preis (keine Zahl), Bezeichnung (abweichendes Produkt)")
            << s("2 of 3 fields read, open: Price (no number), Bezeichnung (different product)");

        // The box at a run's end about the retailer it stopped at.
        QTest::newRow("angehalten zugriff")
            << s("angehalten") << zustand::PAUSIERT.mit(zugriff)
            << s("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: Zugriffsprüfung des Händlers "
                 "erforderlich – Seite im Profil „Nord“ einmal von Hand öffnen")
            << s("Local account protection is pausing this retailer after a security page: the retailer's access check "
                 "is required – open the page once by hand in profile “Nord”");
        // One stored state wrapped in another: the sentence about the pause and the state after
        // the colon both have to appear in English.
        QTest::newRow("angehalten blockiert")
            << s("angehalten") << zustand::PAUSIERT.mit(zustand::BLOCKIERT.toString())
            << s("Lokaler Kontoschutz pausiert diesen Händler nach einer Sicherheitsseite: Zugriff blockiert")
            << s("Local account protection is pausing this retailer after a security page: Access blocked");
        // Without the state of a pause around it, the reason is shown alone, with no sentence
        // about account protection before it.
        QTest::newRow("angehalten anmeldung")
            << s("angehalten") << vorlagen::grund_text(grund::ANMELDUNG, {{u"profil", s("Nord")}})
            << s("Anmeldung abgelaufen oder erforderlich – Händler im Profil „Nord“ öffnen und erneut anmelden")
            << s("Login expired or required – open the retailer in profile “Nord” and log in again");

        // The run's end line names the templates it assigned and learnt as every window does.
        QTest::newRow("laufende vorlagen")
            << s("laufende")
            << s(R"({"geprueft": 7, "zugeordnet": 7, "je_variante": {"Einzelpreis": 5, "Staffelpreis 2": 1, "Aktion": 1},)"
                 R"( "vorlagen_neu": ["Automatisch erkannt 3"]})")
            << s("Bei 7 von 7 Artikeln Preisstellen-Vorlage erkannt: 1× „Aktion“, 5× „Einzelpreis“, 1× „Staffelpreis 2“ · "
                 "neu gelernt: Automatisch erkannt 3")
            << s("Price location template recognised for 7 of 7 articles: 1× “Aktion”, 5× “Single price”, 1× “Tier price 2” "
                 "· newly learnt: Detected automatically 3");

        // The servers of the document service, unreachable or answering with an error.
        const QString weg = QString::number(testdokumente::abgebrochen);
        // Becomes "2", the place of `status_500` in the enumeration. Using the name keeps the rows
        // right if the answers are reordered.
        const QString fehler = QString::number(testdokumente::status_500);
        // The connection breaks off during the answer, and the message is the one for a server
        // that cannot be reached.
        QTest::newRow("mitteilungen weg") << s("mitteilungen") << weg << s("Laufzeit: Mitteilungsserver ist nicht erreichbar.")
                                          << s("Laufzeit: The notices server cannot be reached.");
        // Here an answer does arrive, so the message differs from the row before and carries the
        // status number, which has to survive the translation.
        QTest::newRow("mitteilungen 500") << s("mitteilungen") << fehler
                                          << s("Laufzeit: Mitteilungsserver antwortet mit Fehler 500.")
                                          << s("Laufzeit: The notices server answers with error 500.");
        // Each service has its own name in the message, so the same broken connection is tested
        // once for every one of them.
        QTest::newRow("agb weg") << s("agb") << weg << s("Laufzeit: AGB-Server ist nicht erreichbar.")
                                 << s("Laufzeit: The terms server cannot be reached.");
        // The transport succeeds, but the body is {} and is refused for its content. That is why
        // this row expects "Eingabe" where the rows about the server expect "Laufzeit".
        QTest::newRow("agb ungültig") << s("agb") << QString::number(testdokumente::gueltig)
                                      << s("Eingabe: AGB-Datei ist ungültig.") << s("Eingabe: The terms file is invalid.");
        QTest::newRow("konfig weg") << s("konfig") << weg << s("Laufzeit: Konfig-Server ist nicht erreichbar.")
                                    << s("Laufzeit: The configuration server cannot be reached.");
        // The same pair of cases as for the notices: a server that breaks off, then one that
        // answers with status 500.
        QTest::newRow("konfig 500") << s("konfig") << fehler << s("Laufzeit: Konfig-Server antwortet mit Fehler 500.")
                                    << s("Laufzeit: The configuration server answers with error 500.");
        QTest::newRow("mwst weg") << s("mwst") << weg << s("Laufzeit: MwSt-Server ist nicht erreichbar.")
                                  << s("Laufzeit: The VAT server cannot be reached.");
        // The answer's body is {} here as well, yet the status decides: the message is about error
        // 500 and not about an invalid file.
        QTest::newRow("mwst 500") << s("mwst") << fehler << s("Laufzeit: MwSt-Server antwortet mit Fehler 500.")
                                  << s("Laufzeit: The VAT server answers with error 500.");

        // A source's tool tip: the price basis as a word of the interface.
        QTest::newRow("gelesen netto") << s("gelesen") << s("netto") << s("Gelesen: 133,99 EUR (netto)")
                                       << s("Read: 133.99 EUR (net)");
        // The price is fixed at 133.99 in faelle(), so the rows also show the decimal sign
        // changing from comma to point while the currency code stays.
        QTest::newRow("gelesen brutto") << s("gelesen") << s("brutto") << s("Gelesen: 133,99 EUR (brutto)")
                                        << s("Read: 133.99 EUR (gross)");

        // The search set-up names the placeholder to type; the schedule's interval and state.
        QTest::newRow("suche platzhalter")
            << s("text") << s("Oder die Adresse von Hand eintragen und den Suchbegriff durch {suche} ersetzen:")
            << s("Oder die Adresse von Hand eintragen und den Suchbegriff durch {suche} ersetzen:")
            << s("Or enter the address by hand and replace the search term with {suche}:");
        // One German word, two English ones: the schedule's interval, the market position's distance.
        QTest::newRow("abstand im zeitplan") << s("im zeitplan") << s("Abstand") << s("Abstand") << s("Interval");
        // Looked up without a context the word gives "Distance"; the row before asks for it in the
        // context "Zeitplan" and gets "Interval". If the context were dropped there, both rows
        // would get the same English word.
        QTest::newRow("abstand zum markt") << s("text") << s("Abstand") << s("Abstand") << s("Distance");
        // Left of the bar stands the short state, right of it the hint. No interval appears in
        // either, as the schedule is off.
        QTest::newRow("zeitplan aus")
            << s("zeitplan") << s("aus")
            << s("Automatik aus|Aus: Solange das Programm läuft, startet keine Abfrage von selbst.")
            << s("Automation off|Off: no check starts by itself while the program runs.");
        // The count and its word agree at one hour and beyond.
        QTest::newRow("zeitplan eine stunde")
            << s("zeitplan") << s("1")
            << s("Jede Stunde|Aktiv: Die Abfrage wiederholt sich jede Stunde. Für einen festen täglichen "
                 "Startzeitpunkt wählen Sie „einmal täglich“.")
            << s("Every hour|Active: the check repeats every hour. For a fixed daily start time choose “once a day”.");
        // From two hours on the number is written out. The short state abbreviates the unit
        // ("Std.", "h") while the hint spells it out, so both forms are compared.
        QTest::newRow("zeitplan zwei stunden")
            << s("zeitplan") << s("2")
            << s("Alle 2 Std.|Aktiv: Die Abfrage wiederholt sich alle 2 Stunden. Für einen festen täglichen "
                 "Startzeitpunkt wählen Sie „einmal täglich“.")
            << s("Every 2 h|Active: the check repeats every 2 hours. For a fixed daily start time choose “once a day”.");
        // A full day is still shown as an interval of 24 hours; it does not turn into the daily
        // start that the hint offers as the other choice.
        QTest::newRow("zeitplan an")
            << s("zeitplan") << s("24")
            << s("Alle 24 Std.|Aktiv: Die Abfrage wiederholt sich alle 24 Stunden. Für einen festen täglichen "
                 "Startzeitpunkt wählen Sie „einmal täglich“.")
            << s("Every 24 h|Active: the check repeats every 24 hours. For a fixed daily start time choose “once a "
                 "day”.");
    }
    // The German text is compared first, so a row whose function or input is wrong fails there
    // before the translation comes into play.
    void gezeigt() {
        QFETCH(QString, fall);
        QFETCH(QString, eingabe);
        QFETCH(QString, deutsch);
        QFETCH(QString, englisch);
        // at() throws for a name that is not in the map, so a misspelt `fall` cannot pass
        // unnoticed.
        const auto& zeigen = faelle().at(fall);
        QCOMPARE(zeigen(eingabe), deutsch);
        // The input is shown again from the start while English is set, because the text is put
        // together at the moment of showing. For the document services this means a second fetch.
        const auto [text, fehlend] = testbib::in(s("en"), [&] { return zeigen(eingabe); });
        QCOMPARE(text, englisch);
        // Checked apart from the text: the list has to be empty even when the shown text matches.
        // On failure its entries are printed one to a line.
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'\n')));
    }
};

// Starts the tests with a core application only, so no display is needed although the texts are
// those of the interface.
QTEST_GUILESS_MAIN(TestGezeigtEnglisch)
#include "test_gezeigt_englisch.moc"
