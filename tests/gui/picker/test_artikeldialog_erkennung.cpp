// The article dialog's automatic detection without a page: answers of the recogniser and
// of the pre-test are fed to the run's steps directly, pauses run on a test clock, and the
// data offer is answered through the prompt service.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "picker/artikeldialog.h"
#include "sprache/sprache.h"
#include "webjs/preisstellen.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using basis::Json;
using picker::ArtikelDialog;

// Makes Json usable as a column type of the data tables, where addColumn and QFETCH go through the
// meta type system. It has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(basis::Json)

namespace nlohmann {
// Readable JSON in failed comparisons.
inline char* toString(const ordered_json& wert) {
    // Qt Test releases the text with delete[], which fits the memory qstrdup allocates. The
    // function is found through the namespace of its argument, which is why it stands in nlohmann.
    return qstrdup(basis::json_text(wert, basis::JsonStil::kompakt).c_str());
}
}  // namespace nlohmann

namespace {

// Builds one entry of the dialog's field list. Tests compare whole entries, so the five keys here
// are exactly those an entry may have after a step; an additional key written by the dialog would
// make the comparison fail.
Json feld(const char* name, const char* selektor, bool ist_preis, const char* wert = "",
          Json alt = Json::array()) {
    return Json{{"name", name}, {"selektor", selektor}, {"selektor_alt", std::move(alt)}, {"ist_preis", ist_preis},
                {"wert", wert}};
}
// The picture field has a selector from the start, so it counts as set up: the pre-test expects a
// reading for it, and it is never named among the open fields.
Json bild() { return feld("Produktbild", "@image", false); }

// A page finding as the recogniser reports it.
Json fund(int index, const char* art, const char* selektor, const char* text, Json varianten = Json::array()) {
    // The index is the position in the dialog's field list, not a number of the finding itself. A
    // test that changes the list therefore changes what the finding points to.
    return Json{{"index", index},   {"art", art},   {"gefunden", true},
                {"selektor", selektor}, {"varianten", std::move(varianten)}, {"text", text}};
}
// The recogniser's answer for a field it looked for in vain. It has the same keys as a finding,
// with the flag false and empty contents.
Json kein_fund(int index, const char* art) {
    return Json{{"index", index}, {"art", art}, {"gefunden", false}, {"selektor", ""}, {"varianten", Json::array()},
                {"text", ""}};
}

// Packs the four parts of a recogniser answer as JSON text in a QVariant, the form in which the
// run's step receives a script result. Block and state are null unless given, which means that
// there is none. Calling it with empty braces makes the data part null and not an empty object, so
// those rows also cover an answer without data.
QVariant antwort(Json daten, Json seite = Json::array(), Json sperre = nullptr, Json zustand = nullptr) {
    const Json a{{"daten", std::move(daten)}, {"seite", std::move(seite)}, {"sperre", std::move(sperre)},
                 {"zustand", std::move(zustand)}};
    return QVariant(basis::json_qtext(a, basis::JsonStil::kompakt));
}

// Gives an empty text while the dialog has no status title, so callers need not look at the
// pointer.
QString titel(const ArtikelDialog& d) { return d.status_titel ? d.status_titel->text() : QString(); }

// A prompt service whose box lets other work run before it is answered, as a modal box's
// own event loop does: `waehrend` runs, then the box answers `antwort`.
class Zwischendienst final : public rueckfrage::Dienst {
public:
    // Runs inside the box, after the question and before its answer. This is the moment in which a
    // modal box would let a page load or a click of the user through.
    std::function<void()> waehrend;
    int antwort = 0;
    int gefragt = 0;
    // Makes itself the prompt service for as long as it lives. The destructor sets none instead of
    // putting an earlier one back, so a test creates it at its beginning and asks its own counter,
    // not the scripted answers, about boxes.
    Zwischendienst() { rueckfrage::dienst_setzen(this); }
    ~Zwischendienst() override { rueckfrage::dienst_setzen(nullptr); }
    // Counts first, then lets the other work run, then answers. With the default answer 0 the
    // offer is accepted, so a test sees whether the dialog notices the change in between although
    // the user said yes.
    int meldung_wahl(QWidget*, const rueckfrage::Meldung&) override {
        ++gefragt;
        if (waehrend) waehrend();
        return antwort;
    }
    // The remaining prompts answer as if the user had cancelled them; the tests using this service
    // expect just the choice box above.
    QMessageBox::StandardButton meldung(QWidget*, const rueckfrage::Meldung&) override { return QMessageBox::NoButton; }
    std::optional<QString> text_eingabe(QWidget*, const rueckfrage::Eingabe&) override { return std::nullopt; }
    std::optional<QString> auswahl(QWidget*, const rueckfrage::Auswahl&) override { return std::nullopt; }
    QString datei_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QStringList dateien_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString datei_speichern(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString ordner_waehlen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QAction* menue(QMenu*, const QPoint&) override { return nullptr; }
    bool desktop_oeffnen(const QUrl&) override { return false; }
};

}  // namespace

// The status panel belongs to another concern; its texts are compared once it exists.
#define STATUS_IST(d, erwartet)                                          \
    do {                                                                 \
        if ((d).status_titel) QCOMPARE(titel(d), QString(erwartet));    \
    } while (0)

// Each test drives the run by hand: starten() begins it, fahren() plays recogniser answers and
// lets the pauses pass, and the fields, the status and the log of prompts are compared afterwards.
// The steps take the run's token and the number of the attempt, as their real callers would pass
// them, so a test can also hand in an outdated token.
class TestArtikeldialogErkennung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<testbib::Antworten> antworten;
    // Stands in for real time: pauses of the run are registered here and pass only when a test
    // winds the clock forward.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<ArtikelDialog> d;

    // Starts a run on `felder` and goes straight to the first recogniser attempt (no page:
    // the pre-test's script never answers). Returns the run's token.
    int starten(Json felder) {
        // The list is set before the start, because the run works on the list it finds then; a
        // change made later ends it.
        d->felder = std::move(felder);
        d->auto_suchen();
        // Read after the start, since starting raises the token by one.
        const int lauf = d->_auto_lauf;
        // Clears what the start itself registered, so that the log afterwards contains nothing but
        // the pauses between attempts.
        uhr->zuruecksetzen_protokoll();
        // Attempts count from 0. Starting the first one directly skips the wait for the pre-test.
        d->_auto_versuch_starten(lauf, 0);
        return lauf;
    }

    // Feeds one answer per attempt (the last one again when the list runs out) and lets
    // each pause pass; returns how many attempts ran until the run ended.
    int fahren(int lauf, const QList<QVariant>& folge) {
        // The counter serves as attempt number and as position in the list of answers. With two
        // answers, attempts 0 and 1 take one each and attempts 2 and 3 repeat the second. The list
        // must not be empty. The limit of ten keeps a run that fails to end from looping for ever;
        // a correct one stops after four at the latest.
        int n = 0;
        while (d->_auto_aktiv && n < 10) {
            d->_auto_ergebnis(folge.at(std::min<qsizetype>(n, folge.size() - 1)), lauf, n);
            ++n;
            // 20000 is more than the longest pause in these tests, 4400, so one step is enough to
            // bring the next attempt. After the run has ended the clock is left alone.
            if (d->_auto_aktiv) uhr->vorspulen(20000);
        }
        return n;
    }

private slots:
    // A new clock, a new log of prompts and a new dialog for each data row, so token, pauses and
    // answers start afresh. The dialog has default settings and no page.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        antworten = std::make_unique<testbib::Antworten>();
        uhr = std::make_unique<basis::TestUhr>();
        d = std::make_unique<ArtikelDialog>(ArtikelDialog::Vorgaben{});
    }
    void cleanup() {
        // Scripts of the run may still be pending: the dialog must go without touching them.
        d.reset();
        // The clock goes after the dialog, whose run may still have a pause registered with it.
        uhr.reset();
        antworten.reset();
        ordner.reset();
    }

    // ---- Stop rule and pauses ---------------------------------------------------------

    void stoppregel_data() {
        // The pauses lie between attempts, so their list has one entry fewer than the number of
        // attempts: two attempts give 650, four give 650, 900 and 1400.
        QTest::addColumn<Json>("felder");
        QTest::addColumn<QList<QVariant>>("folge");
        QTest::addColumn<int>("versuche");
        QTest::addColumn<QList<int>>("pausen");

        const Json einfach = Json::array({feld("Preis", "", true), bild()});
        // The tier price field is what makes the run expect several tiers. The other list has none
        // and is content with a single price.
        const Json staffel = Json::array({feld("Preis", "", true), feld("Staffelpreis", "", true), bild()});
        // One answer is enough for this row, as it is repeated. The second attempt brings the same
        // result as the first, and with a price at hand that ends the run.
        QTest::newRow("zweimal gleich: Ende nach dem zweiten Versuch")
            << einfach << QList<QVariant>{antwort({{"price", "12.50"}})} << 2 << QList<int>{650};
        // A price found at a place on the page counts for the stop rule just like one from the
        // data.
        QTest::newRow("Preis an einer Seitenstelle, zweimal gleich")
            << einfach << QList<QVariant>{antwort({}, Json::array({fund(0, "preis", ".preis", "12,99 €")}))} << 2
            << QList<int>{650};
        // No two neighbouring attempts agree, so the limit of four attempts ends the run and not
        // the comparison.
        QTest::newRow("Werte wechseln: alle vier Versuche")
            << einfach
            << QList<QVariant>{antwort({{"price", "1.00"}}), antwort({{"price", "2.00"}}), antwort({{"price", "3.00"}}),
                               antwort({{"price", "4.00"}})}
            << 4 << QList<int>{650, 900, 1400};
        // The result is stable from the second attempt on, but a single tier of 9.50 does not meet
        // the expectation of a tier list, so the run keeps looking for the rest.
        QTest::newRow("Staffel erwartet, nur eine Stufe: alle vier")
            << staffel
            << QList<QVariant>{antwort({{"price", "10.00"}, {"staffelpreis", "9.50"}, {"staffelmenge", "10"}})} << 4
            << QList<int>{650, 900, 1400};
        // Two prices with two quantities, 9.50 from 10 and 9.00 from 50, satisfy the expectation,
        // and stability ends the run as usual.
        QTest::newRow("Staffel erwartet und vollständig: früh fertig")
            << staffel
            << QList<QVariant>{antwort({{"price", "10.00"}, {"staffelpreis", "9.50|9.00"}, {"staffelmenge", "10|50"}})}
            << 2 << QList<int>{650};
        // Here no field asks for tiers; the page itself reports that it has some. That raises the
        // same expectation, and it stays unmet because no tier price arrives.
        QTest::newRow("Staffel von der Seite gemeldet, keine Stufen: alle vier")
            << einfach << QList<QVariant>{antwort({{"price", "10.00"}, {"staffel", "1"}})} << 4
            << QList<int>{650, 900, 1400};
        // The empty first answer cannot match the second. Attempts 1 and 2 agree on 5.00, so the
        // run ends after three attempts and two pauses.
        QTest::newRow("erst ab dem zweiten Versuch stabil")
            << einfach
            << QList<QVariant>{antwort({}), antwort({{"price", "5.00"}}), antwort({{"price", "5.00"}})} << 3
            << QList<int>{650, 900};
        // Stability is judged on each attempt's own result: the merged one keeps the price.
        QTest::newRow("leere Antwort nach einem Fund ist nicht dieselbe Seite")
            << einfach << QList<QVariant>{antwort({{"price", "5.00"}}), antwort({})} << 3 << QList<int>{650, 900};
        // An absent answer, text that is no JSON and JSON that is no object are treated as an
        // attempt without a result. The last one comes twice, but repetition does not end a run
        // that has no price.
        QTest::newRow("leere und kaputte Antworten: alle vier")
            << einfach << QList<QVariant>{QVariant(), QVariant(QStringLiteral("kein json")), QVariant(QStringLiteral("[]"))}
            << 4 << QList<int>{650, 900, 1400};
        // A block may vanish while the page is still loading, so the same block twice in a row
        // does not stop the run early.
        QTest::newRow("Sperre bei jedem Versuch: alle vier")
            << einfach
            << QList<QVariant>{antwort({}, Json::array(), Json{{"art", "anmeldung"}, {"text", "x"}})} << 4
            << QList<int>{650, 900, 1400};
    }
    void stoppregel() {
        QFETCH(Json, felder);
        QFETCH(QList<QVariant>, folge);
        QFETCH(int, versuche);
        QFETCH(QList<int>, pausen);
        const int lauf = starten(felder);
        QCOMPARE(fahren(lauf, folge), versuche);
        QVERIFY(!d->_auto_aktiv);
        // Compares the pauses the run asked for, not the time wound forward, so a pause that is
        // too long or too short fails although the attempts still come.
        QCOMPARE(uhr->registrierte(), pausen);
        // At the end the button has to be usable again and carry its normal text, whichever way
        // the run ended.
        if (d->btn_auto) {
            QVERIFY(d->btn_auto->isEnabled());
            QCOMPARE(d->btn_auto->text(), QStringLiteral("Felder erkennen und testen"));
        }
    }

    // The waiting time set for the article also stretches the run: each pause grows by 3000 here,
    // from 650, 900 and 1400 to 3650, 3900 and 4400.
    void wartezeit_verlaengert_pausen() {
        d->feld_warte->setValue(20000);
        const int lauf = starten(Json::array({feld("Preis", "", true), bild()}));
        QList<QVariant> folge;
        // The prices 1 to 4 differ at each attempt. Equal ones would end the run after the second
        // attempt and leave just one pause to compare.
        for (int i = 1; i <= 4; ++i) folge << antwort({{"price", QString::number(i).toStdString()}});
        QCOMPARE(fahren(lauf, folge), 4);
        QCOMPARE(uhr->registrierte(), (QList<int>{3650, 3900, 4400}));
    }

    // Attempts count from 0 inside the run but from 1 in the text: attempt 0 is shown as 1 of 4.
    // The second text appears with the start of the next attempt.
    void fortschritt_in_der_detailzeile() {
        const int lauf = starten(Json::array({feld("Preis", "", true), bild()}));
        QCOMPARE(d->status_detail->text(), QStringLiteral("Automatische Erkennung: Prüfung 1 von 4 …"));
        d->_auto_ergebnis(antwort({}), lauf, 0);
        // Exactly the first pause. If it were longer, the text would still show the first attempt.
        uhr->vorspulen(650);
        QCOMPARE(d->status_detail->text(), QStringLiteral("Automatische Erkennung: Prüfung 2 von 4 …"));
    }

    // ---- Outdated answers ---------------------------------------------------------------

    void veraltete_antworten_wirken_nicht() {
        // Script answers and pauses cannot be called back once they are under way. Each of them
        // therefore carries the token of its run, and a step whose token is no longer the current
        // one must do nothing.
        const Json felder = Json::array({feld("Preis", "", true), bild()});
        const int alt = starten(felder);
        // The finding would change the price field if it were applied, so an unchanged list is
        // proof that the answer was dropped.
        const QVariant gut = antwort({}, Json::array({fund(0, "preis", ".preis", "12,99 €")}));
        d->_auto_ergebnis(gut, alt, 0);
        QCOMPARE(uhr->registrierte().size(), 1);
        // A page load cancels the run: the pending pause finds the old token.
        ++d->_auto_lauf;
        // Together with the raised token this is the state a cancelled run leaves behind, with its
        // pause still registered.
        d->_auto_aktiv = false;
        // The old pause runs out now and must not start another attempt.
        uhr->vorspulen(20000);
        d->_auto_ergebnis(gut, alt, 1);
        // Ending is guarded by the token too; otherwise the price found before the cancellation
        // would still be applied.
        d->_auto_beenden(alt);
        QCOMPARE(d->felder, felder);
        QCOMPARE(antworten->gefragt().size(), 0);

        // A new run supersedes an older one that is still active.
        const int erster = starten(felder);
        // Started without ending the first. Both runs share the same members, so the token alone
        // tells their answers apart.
        const int zweiter = starten(felder);
        QVERIFY(zweiter != erster);
        d->_auto_ergebnis(gut, erster, 1);
        // The number of the last attempt would end a current run. Coming from the older run, it
        // must not end the newer one.
        d->_auto_ergebnis(gut, erster, 3);
        QVERIFY(d->_auto_aktiv);
        QCOMPARE(d->felder, felder);
        // Starting has cleared the log, so an entry here would mean that an outdated answer had
        // scheduled another attempt.
        QCOMPARE(uhr->registrierte().size(), 0);
    }

    // Findings name their field by position. Once a field is put in front, index 0 means "Marke"
    // and no longer "Preis", so going on could write a price place into the wrong field. The run
    // ends with a message instead.
    void geaenderte_feldliste_beendet_den_lauf() {
        const Json felder = Json::array({feld("Preis", "", true), bild()});
        const int lauf = starten(felder);
        d->_auto_ergebnis(antwort({{"price", "12.50"}}), lauf, 0);
        // The user adds a field while the run pauses.
        d->felder.insert(d->felder.begin(), feld("Marke", "", false));
        // Announces the change; the run recognises it by this and not by comparing the lists.
        d->_felder_geaendert();
        const Json danach = d->felder;
        // The pause runs out with the current token, so it is the changed list that stops the run
        // here.
        uhr->vorspulen(20000);
        QVERIFY(!d->_auto_aktiv);
        QCOMPARE(d->felder, danach);
        // A price was already in the collected data, yet no offer is made for a list the run did
        // not start with.
        QCOMPARE(antworten->gefragt().size(), 0);
        STATUS_IST(*d, "Die Feldliste wurde während der Erkennung geändert – bitte „Felder erkennen und testen“ "
                       "erneut drücken.");
        if (d->btn_auto) QVERIFY(d->btn_auto->isEnabled());
    }

    // ---- End of a run -------------------------------------------------------------------

    void ende_mit_sperre_oder_zustand_aendert_nichts_data() {
        QTest::addColumn<QVariant>("letzte");
        QTest::addColumn<QString>("meldung");
        // The last answer has a price beside the block or state, so the rows also show which of
        // the two takes precedence.
        const Json preis{{"price", "12.50"}};
        // The message follows from the kind of block; the text sent along is not used in it.
        QTest::newRow("Anmeldung") << antwort(preis, Json::array(), Json{{"art", "anmeldung"}, {"text", "egal"}})
                                   << QStringLiteral("Automatische Erkennung gestoppt: Anmeldung erforderlich, um "
                                                     "Preise zu sehen. Bitte Anmeldung bzw. Marktprofil prüfen und "
                                                     "danach erneut versuchen.");
        // Unavailability arrives in the state part of the answer and not as a block, but it ends
        // the run in the same way: message, no offer, no change.
        QTest::newRow("nicht verfügbar")
            << antwort(preis, Json::array(), nullptr, Json{{"art", "nicht_verfuegbar"}, {"text", "egal"}})
            << QStringLiteral("Kein verlässlicher Preis erkannt: Artikel aktuell nicht verfügbar. Vorhandene Felder "
                              "wurden nicht überschrieben.");
    }
    void ende_mit_sperre_oder_zustand_aendert_nichts() {
        QFETCH(QVariant, letzte);
        QFETCH(QString, meldung);
        const Json felder = Json::array({feld("Preis", "", true), bild()});
        const int lauf = starten(felder);
        // Earlier attempts found a price; the block of the last one still wins.
        QCOMPARE(fahren(lauf, {antwort({{"price", "12.50"}}, Json::array({fund(0, "preis", ".p", "12,50 €")})),
                               antwort({{"price", "13.50"}}), antwort({{"price", "14.50"}}), letzte}),
                 4);
        // The first attempt had a finding for the price field, and it is not applied either.
        QCOMPARE(d->felder, felder);
        QCOMPARE(antworten->gefragt().size(), 0);
        STATUS_IST(*d, meldung);
    }

    // Only what the last attempt reports as a block counts. Both attempts have the same finding,
    // so the vanished block does not hinder the comparison and the run ends after two.
    void sperre_nur_im_ersten_versuch_zaehlt_nicht() {
        const int lauf = starten(Json::array({feld("Preis", "", true), bild()}));
        const QVariant frei = antwort({}, Json::array({fund(0, "preis", ".preis", "12,99 €")}));
        QCOMPARE(fahren(lauf, {antwort({}, Json::array({fund(0, "preis", ".preis", "12,99 €")}),
                                       Json{{"art", "markt"}, {"text", ""}}),
                               frei}),
                 2);
        QCOMPARE(d->felder[0]["selektor"], Json(".preis"));
        // The text of a price field is normalised when it is taken over, so the sign becomes the
        // currency code.
        QCOMPARE(d->felder[0]["wert"], Json("12,99 EUR"));
        STATUS_IST(*d, "Das Feld ist zugeordnet. Bitte den Wert in der Liste kurz prüfen – diese Erkennung rät "
                       "anhand von Beschriftungen.");
    }

    // Without a price the run uses all four attempts. It then still applies what it found for
    // other fields, leaves the price field alone and warns.
    void ohne_preis_wird_angewandt_und_gewarnt() {
        const Json felder = Json::array({feld("Preis", "", true), feld("Bezeichnung", "", false), bild()});
        const int lauf = starten(felder);
        const QVariant a = antwort({}, Json::array({kein_fund(0, "preis"), fund(1, "bezeichnung", "h1", "Kaffee")}));
        QCOMPARE(fahren(lauf, {a}), 4);
        QCOMPARE(d->felder[1]["selektor"], Json("h1"));
        QCOMPARE(d->felder[1]["wert"], Json("Kaffee"));
        QCOMPARE(d->felder[0]["selektor"], Json(""));
        STATUS_IST(*d, "Einige Produktangaben wurden erkannt, aber kein eindeutig belegbarer Produktpreis. "
                       "Vorhandene Preisfelder wurden nicht überschrieben. Bitte Anmeldung/Markt prüfen oder den "
                       "Preis einmal von Hand markieren.");
        // All attempts empty: the same warning, nothing applied.
        const int zweiter = starten(felder);
        // Four attempts without any answer lead to the same end, this time with the field list
        // unchanged.
        QCOMPARE(fahren(zweiter, {QVariant()}), 4);
        QCOMPARE(d->felder, felder);
        STATUS_IST(*d, "Einige Produktangaben wurden erkannt, aber kein eindeutig belegbarer Produktpreis. "
                       "Vorhandene Preisfelder wurden nicht überschrieben. Bitte Anmeldung/Markt prüfen oder den "
                       "Preis einmal von Hand markieren.");
    }

    // The data offer comes first and the page findings fill what is left. After a yes, fields that
    // have a place are no longer touched by findings, because the data way is the more durable
    // one.
    void datenangebot_angenommen_dann_nur_offene_felder() {
        const Json felder = Json::array({feld("Preis", ".alt", true, "9,99 €"), feld("Bezeichnung", "", false), bild()});
        const int lauf = starten(felder);
        const QVariant a = antwort({{"price", "12.5"}, {"name", "Kaffee"}},
                                   Json::array({fund(0, "preis", ".neu", "12,50 €"), fund(1, "bezeichnung", "h1", "Kaffee")}));
        // Queued before the run is played, as the box opens inside the last step of it.
        antworten->knopf_nummer(0);
        QCOMPARE(fahren(lauf, {a}), 2);
        // Two attempts but one box: the offer belongs to the end of the run, not to the single
        // attempt.
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, QStringLiteral("Produktdaten gefunden"));
        // The price took the data way; its old place stays as a fall-back, and the page
        // finding does not touch it any more.
        QCOMPARE(d->felder[0]["selektor"], Json("@price"));
        QCOMPARE(d->felder[0]["selektor_alt"], Json::array({".alt"}));
        QCOMPARE(d->felder[0]["wert"], Json("12.5"));
        // "Bezeichnung" has no data way of that name: the page finding fills it.
        QCOMPARE(d->felder[1]["selektor"], Json("h1"));
        // The shop's name for the article had no field, so it was appended as the fourth one,
        // behind the three of the original list.
        QCOMPARE(d->felder[3]["name"], Json("Bezeichnung beim Händler"));
        QCOMPARE(d->felder[3]["selektor"], Json("@name"));
        STATUS_IST(*d, "Das Feld ist zugeordnet. Bitte den Wert in der Liste kurz prüfen – diese Erkennung rät "
                       "anhand von Beschriftungen.");
    }

    // No answer is queued, which the prompt log treats as a refusal. The findings are then applied
    // to all fields, including those that already have a place.
    void datenangebot_abgelehnt_dann_alle_funde() {
        // This value marks the old place as one that did not work. That is why the finding
        // replaces it and the old place moves to the fall-backs; a proper price there would have
        // kept it.
        const Json felder = Json::array({feld("Preis", ".alt", true, "nicht gefunden"), bild()});
        const int lauf = starten(felder);
        const QVariant a = antwort({{"price", "12.5"}}, Json::array({fund(0, "preis", ".neu", "12,50 €")}));
        QCOMPARE(fahren(lauf, {a}), 2);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(d->felder[0]["selektor"], Json(".neu"));
        QCOMPARE(d->felder[0]["selektor_alt"], Json::array({".alt"}));
        QCOMPARE(d->felder[0]["wert"], Json("12,50 EUR"));
        QCOMPARE(d->felder.size(), 2u);
    }

    void bildadresse_aus_den_daten_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<bool>("angeboten");
        // The address has 22 characters before the 600 letters, 622 in all, so the limit of 500
        // cuts it within the letters.
        const QString lang = QStringLiteral("https://www.shop.test/") + QString(600, u'a');
        // With blanks around it the address is no field value as it stands, but the taken-over
        // image address is trimmed.
        QTest::newRow("getrimmt und gekappt") << QStringLiteral("  ") + lang + QStringLiteral("  ") << lang.left(500)
                                              << false;
        // The scheme is compared without regard to letter case, and the address is taken over as
        // it was written.
        QTest::newRow("Schema in Großbuchstaben")
            << QStringLiteral("HTTPS://cdn.test/b.jpg") << QStringLiteral("HTTPS://cdn.test/b.jpg") << true;
        // An address with another scheme than those of the web is neither offered nor taken over,
        // even though the data name it as the picture.
        QTest::newRow("javascript: bleibt draußen") << QStringLiteral("javascript:alert(1)") << QString() << false;
        QTest::newRow("data: bleibt draußen") << QStringLiteral("data:image/png;base64,AAAA") << QString() << false;
    }
    void bildadresse_aus_den_daten() {
        QFETCH(QString, adresse);
        QFETCH(QString, erwartet);
        QFETCH(bool, angeboten);
        // The end of a run is called directly here; neither attempts nor a token are needed for
        // what it does with a merged result.
        d->felder = Json::array({feld("Preis", "", true), bild()});
        // Declined offer: the image field keeps its value, so werte() shows the taken-over address.
        d->_auto_ergebnis_anwenden(Json{{"daten", {{"price", "3.00"}, {"image", adresse.toStdString()}}},
                                        {"seite", Json::array()}});
        // The price alone is enough for an offer, so a box appears in each row and its text can be
        // searched for the picture.
        QCOMPARE(antworten->gefragt().size(), 1);
        const QString informativ = antworten->gefragt()[0].informativ;
        QCOMPARE(informativ.contains(QStringLiteral("Produktbild:")), angeboten);
        // An address that was refused leaves no key behind, which the default value turns into an
        // empty text.
        QCOMPARE(QString::fromStdString(d->werte().value("bild_url", std::string())), erwartet);
    }

    // With no data there is nothing to offer, so the findings are applied without a question.
    void ohne_vorschlag_kein_angebot() {
        d->felder = Json::array({feld("Preis", ".alt", true, "9,99 €"), bild()});
        d->_auto_ergebnis_anwenden(Json{{"daten", Json::object()}, {"seite", Json::array({fund(0, "preis", ".neu", "12,50 €")})}});
        QCOMPARE(antworten->gefragt().size(), 0);
        // nur_offene is false: the proven old place is kept and gains the finding.
        QCOMPARE(d->felder[0]["selektor"], Json(".alt"));
        QCOMPARE(d->felder[0]["selektor_alt"], Json::array({".neu"}));
    }

    // What happens while the data offer's box is open.
    void waehrend_des_angebots_geaenderte_liste() {
        // Takes over the prompts from the scripted answers for this test, since those reply at
        // once and leave no time for something to happen in between.
        Zwischendienst dienst;
        const Json felder = Json::array({feld("Preis", ".alt", true, "nicht gefunden"), bild()});
        const int lauf = starten(felder);
        const QVariant a = antwort({{"price", "12.5"}}, Json::array({fund(0, "preis", ".neu", "12,50 €")}));
        // A template is taken over meanwhile: the list is a new one.
        const Json vorlage = Json::array({feld("Grundpreis", ".gp", true), feld("Preis", ".vp", true), bild()});
        // Replaces the list while the offer for the old one is still open, and announces it as the
        // dialog's own actions do.
        dienst.waehrend = [&] {
            d->felder = vorlage;
            d->_felder_geaendert();
        };
        QCOMPARE(fahren(lauf, {a}), 2);
        QCOMPARE(dienst.gefragt, 1);
        // The offer was accepted, yet nothing of it is merged: the answer referred to a list that
        // no longer exists. The page findings stay out as well, as their positions belong to the
        // old list.
        QCOMPARE(d->felder, vorlage);
    }
    void waehrend_des_angebots_neue_seite() {
        Zwischendienst dienst;
        const int lauf = starten(Json::array({feld("Preis", ".alt", true, "nicht gefunden"), feld("Marke", "", false), bild()}));
        const QVariant a = antwort({{"price", "12.5"}}, Json::array({fund(0, "preis", ".neu", "12,50 €"),
                                                                     fund(1, "bezeichnung", ".marke", "Röstwerk")}));
        dienst.waehrend = [&] {
            // A new page raises the token while the box is open. The code behind the box must
            // compare it again, because the comparison made before the box no longer holds.
            ++d->_auto_lauf;
            d->_melden(QStringLiteral("Seite wird geladen …"));
        };
        QCOMPARE(fahren(lauf, {a}), 2);
        // The old page's data and findings stay out, and the load's status stays.
        QCOMPARE(d->felder[0]["selektor"], Json(".alt"));
        QCOMPARE(d->felder[1]["selektor"], Json(""));
        STATUS_IST(*d, "Seite wird geladen …");
    }

    // ---- Pre-test -----------------------------------------------------------------------

    void vortest_data() {
        // The pre-test reads the places that already exist. It ends the run if all of them,
        // including a price, can be read, and otherwise hands over to the search.
        QTest::addColumn<Json>("felder");
        QTest::addColumn<Json>("lesung");
        QTest::addColumn<bool>("erfolg");
        QTest::addColumn<QString>("meldung");
        // The id is the position in the field list, as with the findings, and not a running number
        // of the readings.
        const Json alle_ok = Json::array({Json{{"id", 0}, {"ok", true}, {"text", "12,99 €"}},
                                          Json{{"id", 1}, {"ok", true}, {"text", "https://x.test/b.jpg"}}});
        QTest::newRow("alles gelesen, Preis positiv")
            << Json::array({feld("Preis", ".p", true), bild()}) << alle_ok << true
            << QStringLiteral("Test erfolgreich – alle vorhandenen Felder einschließlich der Preisstelle wurden "
                              "zuverlässig gelesen.");
        // Both places are readable, but neither field is a price field. Success needs a price that
        // was read, so the search goes on.
        QTest::newRow("alles gelesen, aber kein Preisfeld")
            << Json::array({feld("Preis", ".p", false), bild()}) << alle_ok << false
            << QStringLiteral("Vorhandene Stellen geprüft; automatische Suche läuft weiter …");
        // Fields without a selector are not read, so ids 1 and 3 have no reading and are named as
        // not set up. Id 0 was read in vain, id 2 is fine and is not mentioned.
        QTest::newRow("unlesbar und offen")
            << Json::array({feld("Preis", ".p", true), feld("Marke", "", false), bild(), feld("Inhalt", "", false)})
            << Json::array({Json{{"id", 0}, {"ok", false}, {"text", ""}}, Json{{"id", 2}, {"ok", true}, {"text", "b"}}})
            << false
            << QStringLiteral("Vorhandene Stellen geprüft; automatische Suche läuft weiter – nicht lesbar: Preis; "
                              "noch nicht eingerichtet: Marke, Inhalt");
        // Without an answer each field that has a selector counts as unreadable; none is assumed
        // to work.
        QTest::newRow("keine Antwort: alle markierten unlesbar")
            << Json::array({feld("Preis", ".p", true), bild()}) << Json(nullptr) << false
            << QStringLiteral("Vorhandene Stellen geprüft; automatische Suche läuft weiter – nicht lesbar: Preis, "
                              "Produktbild");
    }
    void vortest() {
        QFETCH(Json, felder);
        QFETCH(Json, lesung);
        QFETCH(bool, erfolg);
        QFETCH(QString, meldung);
        d->felder = felder;
        // The helper for starting is not used, because it would begin the first attempt itself.
        // Here the answer of the pre-test has to decide about that.
        d->auto_suchen();
        const int lauf = d->_auto_lauf;
        uhr->zuruecksetzen_protokoll();
        // A null in the table stands for a script that returned nothing and becomes an invalid
        // QVariant, not the JSON text "null".
        const QVariant roh = lesung.is_null() ? QVariant() : QVariant(basis::json_qtext(lesung, basis::JsonStil::kompakt));
        d->_auto_vortest_ergebnis(roh, lauf);
        // Success ends the run at once; in the other case it stays active and the button stays
        // locked.
        QCOMPARE(d->_auto_aktiv, !erfolg);
        STATUS_IST(*d, meldung);
        if (d->btn_auto) QCOMPARE(d->btn_auto->isEnabled(), erfolg);
        // On success nothing was searched and nothing merged.
        if (erfolg) QVERIFY(d->_auto_bestes.empty());
        // The first attempt is started by the same step that reports the failed places, so its
        // progress text is there already.
        if (!erfolg && d->status_detail)
            QCOMPARE(d->status_detail->text(), QStringLiteral("Automatische Erkennung: Prüfung 1 von 4 …"));
        // An answer of an older run does nothing.
        const Json vorher = d->felder;
        // The token before the current one stands for an earlier run.
        d->_auto_vortest_ergebnis(roh, lauf - 1);
        QCOMPARE(d->felder, vorher);
    }

    void start_setzt_zustand_zurueck() {
        // Leftovers as an earlier run could leave them. A kept signature or counter could make the
        // first new attempt look like a repetition, and a kept result would mix the old page's
        // values into the new one.
        d->_auto_bestes = Json{{"daten", {{"price", "1"}}}};
        d->_auto_signatur = QStringLiteral("x");
        d->_auto_stabil = 2;
        d->_markt_einrichtung_aktiv = true;
        const int vorher = d->_auto_lauf;
        d->auto_suchen();
        // Raised by exactly one: a start counts as one new run, and answers of the run before
        // become outdated with it.
        QCOMPARE(d->_auto_lauf, vorher + 1);
        QVERIFY(d->_auto_aktiv);
        QVERIFY(d->_auto_bestes.empty());
        QVERIFY(d->_auto_signatur.isEmpty());
        QCOMPARE(d->_auto_stabil, 0);
        QVERIFY(!d->_markt_einrichtung_aktiv);
        STATUS_IST(*d, "Vorhandene Feldstellen werden zuerst geprüft …");
        // While the run is active the button is locked and says so; the end of the run restores
        // both.
        if (d->btn_auto) {
            QVERIFY(!d->btn_auto->isEnabled());
            QCOMPARE(d->btn_auto->text(), QStringLiteral("Felder werden erkannt …"));
        }
    }

    // ---- Offering structured data ------------------------------------------------------

    void datenangebot_auflistung_data() {
        // Each row gives a proposal, the data it came from and the lines the box should list. The
        // data matter beside the proposal, since they tell the currency and which values came from
        // the page's text.
        QTest::addColumn<Json>("vorschlag");
        QTest::addColumn<Json>("daten");
        QTest::addColumn<QString>("zeilen");
        // Has the shape of a field entry but takes the value as std::string, so a row can pass one
        // of computed length.
        const auto eintrag = [](const char* name, const char* sel, bool preis, std::string wert) {
            return Json{{"name", name}, {"selektor", sel}, {"selektor_alt", Json::array()}, {"ist_preis", preis},
                        {"wert", std::move(wert)}};
        };
        const QString daten = QStringLiteral("  (aus den Produktdaten)");
        // This origin is given to values whose key is named in "__seitentext", a list of keys
        // separated by blanks. With "streichpreis aktion_text" in it, "@streichpreis" and
        // "@aktion_text" are marked as read from the page, while "@price" keeps the other origin.
        const QString seite = QStringLiteral("  (auf der Seite erkannt)");
        // Without a currency in the data, euros are assumed, and the amount gets two decimals.
        QTest::newRow("Preis ohne Währung") << Json::array({eintrag("Preis", "@price", true, "12.5")}) << Json::object()
                                            << QStringLiteral("    Preis:  12,50 EUR") + daten;
        // The currency of the data replaces the assumed one. The amount is written the German way,
        // with a point for the thousands and a comma for the decimals.
        QTest::newRow("Preis mit Währung der Seite")
            << Json::array({eintrag("Preis", "@price", true, "1234.5")}) << Json{{"currency", "CHF"}}
            << QStringLiteral("    Preis:  1.234,50 CHF") + daten;
        // Each part between the bars is formatted on its own. Taken as a single text, the list
        // would not be an amount and would stay unformatted.
        QTest::newRow("Staffelliste: jede Stufe als Betrag")
            << Json::array({eintrag("Staffelpreis", "@staffelpreis", true, "9.50|9.00")}) << Json::object()
            << QStringLiteral("    Staffelpreis:  9,50 EUR | 9,00 EUR") + daten;
        // A text without an amount is shown as it is and gets no currency, although the field is a
        // price field.
        QTest::newRow("Preis ohne Betrag unverändert")
            << Json::array({eintrag("Preis", "@price", true, "auf Anfrage")}) << Json::object()
            << QStringLiteral("    Preis:  auf Anfrage") + daten;
        // One line per field in the order of the proposal, each with its own origin. With more
        // than one entry the closing question changes to the plural.
        QTest::newRow("zwei Felder")
            << Json::array({eintrag("Preis", "@price", true, "2"), eintrag("Marke", "@brand", false, "Acme")})
            << Json::object() << QStringLiteral("    Preis:  2,00 EUR") + daten + QStringLiteral("\n    Marke:  Acme") + daten;
        // A schema.org availability is offered in the words the list uses.
        QTest::newRow("Verfügbarkeit in Worten")
            << Json::array({eintrag("Verfügbarkeit", "@availability", false, "https://schema.org/OutOfStock")})
            << Json::object() << QStringLiteral("    Verfügbarkeit:  nicht lieferbar") + daten;
        // Ordinary values are cut after 70 characters, here 70 of 100. The tier rows further down
        // are exempt from this.
        QTest::newRow("lange Werte gekappt")
            << Json::array({eintrag("Marke", "@brand", false, std::string(100, 'x'))}) << Json::object()
            << QStringLiteral("    Marke:  ") + QString(70, u'x') + daten;
        // Sale price first, the list price after it and named as such.
        QTest::newRow("Preis und Listenpreis aus den Produktdaten")
            << Json::array({eintrag("Preis", "@price", true, "19.99"), eintrag("Originalpreis", "@streichpreis", true, "24.99")})
            << Json{{"price", "19.99"}, {"streichpreis", "24.99"}, {"__seitentext", "image"}}
            << QStringLiteral("    Preis:  19,99 EUR") + daten +
                   QStringLiteral("\n    Originalpreis:  24,99 EUR  (Listen- bzw. Streichpreis, aus den Produktdaten)");
        // A value the page's text showed is named so, also beside structured data.
        QTest::newRow("Streichpreis aus dem Seitentext")
            << Json::array({eintrag("Preis", "@price", true, "19.99"), eintrag("Originalpreis", "@streichpreis", true, "24,99 €"),
                            eintrag("Aktionshinweis", "@aktion_text", false, "Sale")})
            << Json{{"__seitentext", "streichpreis aktion_text"}}
            << QStringLiteral("    Preis:  19,99 EUR") + daten +
                   QStringLiteral("\n    Originalpreis:  24,99 EUR  (Listen- bzw. Streichpreis, auf der Seite erkannt)"
                                  "\n    Aktionshinweis:  Sale") + seite +
                   QStringLiteral("\n\nWerte, die auf der Seite erkannt wurden, liest Kelvaro bei jeder Abfrage aus dem "
                                  "sichtbaren Text der Seite; bitte kurz prüfen.");
        // Every tier, however many, and the tier quantities whole.
        QTest::newRow("alle Staffelstufen")
            << Json::array({eintrag("Staffelpreis", "@staffelpreis", true,
                                    "12,99 € | 11,99 € | 10,99 € | 9,99 € | 8,99 € | 7,99 € | 6,99 €"),
                            eintrag("Staffelmenge", "@staffelmenge", false, "1 | 5–9 | 10–19 | 20–49 | 50–99 | 100–199 | 200+")})
            << Json::object()
            << QStringLiteral("    Staffelpreis:  12,99 EUR | 11,99 EUR | 10,99 EUR | 9,99 EUR | 8,99 EUR | 7,99 EUR | "
                              "6,99 EUR") + daten +
                   QStringLiteral("\n    Staffelmenge:  1 | 5–9 | 10–19 | 20–49 | 50–99 | 100–199 | 200+") + daten;
    }
    void datenangebot_auflistung() {
        QFETCH(Json, vorschlag);
        QFETCH(Json, daten);
        QFETCH(QString, zeilen);
        d->felder = Json::array({feld("Preis", "", true), bild()});
        // No answer is queued, so the offer counts as declined. The method returns false and the
        // box can be examined without the list having changed.
        QVERIFY(!d->_daten_anbieten(vorschlag, daten));
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& f = antworten->gefragt()[0];
        QCOMPARE(f.titel, QStringLiteral("Produktdaten gefunden"));
        QCOMPARE(f.text, QStringLiteral("Dieser Händler liefert seine Produktdaten maschinenlesbar mit."));
        QCOMPARE(f.knoepfe, (QStringList{QStringLiteral("Felder übernehmen"), QStringLiteral("Lieber selbst markieren")}));
        // Compares the whole text, including blank lines, so a line too many or a changed origin
        // fails even where the listed values are right.
        QCOMPARE(f.informativ,
                 QStringLiteral("Das ist der beste Fall: die Werte stehen im Quelltext, sind eindeutig benannt und "
                                "gehen auch dann nicht kaputt, wenn der Händler sein Aussehen ändert. Anklicken auf der "
                                "Seite ist dafür nicht nötig.\n\n") +
                     zeilen +
                     (vorschlag.size() == 1 ? QStringLiteral("\n\nDieses Feld übernehmen?")
                                            : QStringLiteral("\n\nDiese Felder übernehmen?")));
        // Declined: nothing changed.
        QCOMPARE(d->felder, Json::array({feld("Preis", "", true), bild()}));
        STATUS_IST(*d, "Gut – dann Feld auswählen und „Stelle auf der Seite festlegen“ drücken.");
    }

    // In English the offer names standard fields and availability words in English; a value
    // from the page stays as it is.
    void datenangebot_englisch() {
        const auto eintrag = [](const char* name, const char* sel, bool preis, const char* wert) {
            return Json{{"name", name}, {"selektor", sel}, {"selektor_alt", Json::array()}, {"ist_preis", preis},
                        {"wert", wert}};
        };
        d->felder = Json::array({feld("Preis", "", true), bild()});
        // The availability word is translated. The brand contains the German wording that the
        // field list uses for a value not found, and it must come through untouched, because it is
        // a value of the shop and not a text of the program.
        const Json vorschlag = Json::array({eintrag("Verfügbarkeit", "@availability", false, "InStock"),
                                            eintrag("Marke", "@brand", false, "Nicht gefunden GmbH")});
        sprache::programmordner_setzen(QString());
        sprache::waehlen(QStringLiteral("en"));
        const bool uebernommen = d->_daten_anbieten(vorschlag, Json::object());
        // The language applies to the whole process. It is set back before the first comparison,
        // because a failing QVERIFY leaves the function at once and the following tests would then
        // run in English.
        sprache::waehlen(QStringLiteral("de"));
        QVERIFY(!uebernommen);
        QCOMPARE(antworten->gefragt().size(), 1);
        const QString text = antworten->gefragt()[0].informativ;
        QVERIFY2(text.contains(QStringLiteral("\n\n    Availability:  in stock  (from the product data)\n"
                                              "    Brand:  Nicht gefunden GmbH  (from the product data)")),
                 qPrintable(text));
    }

    // A page without structured product data: what its text showed is offered without the
    // claim of machine-readable data, and taken over with a status that says so.
    void seitenwerte_ohne_produktdaten() {
        // The tier price is not in the list yet, but the price field already has a place and a
        // value, which the offer leaves alone.
        d->felder = Json::array({feld("Preis", ".preis", true, "5,49 EUR"), bild()});
        // All keys with a value are also named as coming from the page's text, so nothing here
        // counts as structured product data. That decides the title and the wording of the box.
        const Json daten{{"staffel", "1"},
                         {"staffelpreis", "5,49 € | 4,99 € | 4,49 €"},
                         {"staffelmenge", "1 | 10+ | 50+"},
                         {"image", "https://x.test/b.jpg"},
                         {"__seitentext", "image staffel staffelmenge staffelpreis"}};
        // The proposal contains what could become a field; the selection then drops what is not
        // worth a question. Of the data, the tier prices and the tier quantities are left.
        const Json angebot = ArtikelDialog::_angebot_aus(webjs::vorschlag_aus_daten(daten), daten);
        // The picture is read anyway: no reason to ask for it.
        QCOMPARE(angebot.size(), 2u);
        antworten->knopf_nummer(0);
        QVERIFY(d->_daten_anbieten(angebot, daten));
        const auto& f = antworten->gefragt()[0];
        QCOMPARE(f.titel, QStringLiteral("Werte auf der Seite erkannt"));
        // This box must not promise machine-readable data, as the values come from visible text
        // that may change with the page.
        QVERIFY2(!f.text.contains(QStringLiteral("maschinenlesbar mit")), qPrintable(f.text));
        QVERIFY(!f.informativ.contains(QStringLiteral("aus den Produktdaten")));
        QVERIFY2(f.informativ.contains(QStringLiteral("\n    Staffelpreis:  5,49 EUR | 4,99 EUR | 4,49 EUR  (auf der Seite "
                                                      "erkannt)\n    Staffelmenge:  1 | 10+ | 50+  (auf der Seite erkannt)")),
                 qPrintable(f.informativ));
        // The two fields from before and the two accepted ones.
        QCOMPARE(d->felder.size(), 4u);
        STATUS_IST(*d, "2 auf der Seite erkannte Felder übernommen. Bitte die Werte in der Liste kurz prüfen.");
    }

    // Whether the picture stays in the offer depends on its company. If at least one other value
    // is structured data, it is listed too; if everything comes from the page's text, it is left
    // out.
    void angebot_auswahl_data() {
        QTest::addColumn<Json>("daten");
        QTest::addColumn<QStringList>("namen");
        QTest::newRow("nur ein Bild der Seite: nichts")
            << Json{{"image", "https://x.test/b.jpg"}, {"__seitentext", "image"}} << QStringList();
        // The price is not named in the list of page texts, so it counts as structured data and
        // brings the picture along.
        QTest::newRow("Bild der Seite neben Produktdaten bleibt")
            << Json{{"price", "2"}, {"image", "https://x.test/b.jpg"}, {"__seitentext", "image"}}
            << QStringList{QStringLiteral("Preis"), QStringLiteral("Produktbild")};
        // The struck-out price alone is reason enough for an offer, even though it comes from the
        // page's text, but it does not bring the picture with it.
        QTest::newRow("Seitentext ohne Produktdaten")
            << Json{{"streichpreis", "3,99 €"}, {"image", "https://x.test/b.jpg"}, {"__seitentext", "image streichpreis"}}
            << QStringList{QStringLiteral("Originalpreis")};
    }
    void angebot_auswahl() {
        QFETCH(Json, daten);
        QFETCH(QStringList, namen);
        QStringList angeboten;
        for (const Json& e : ArtikelDialog::_angebot_aus(webjs::vorschlag_aus_daten(daten), daten))
            angeboten << QString::fromStdString(e["name"].get<std::string>());
        // Compares the order as well as the choice.
        QCOMPARE(angeboten, namen);
    }

    // Only a picture the page shows: no box at all, the page findings have the word.
    void nur_seitenbild_kein_angebot() {
        d->felder = Json::array({feld("Preis", "", true), bild()});
        d->_auto_ergebnis_anwenden(Json{{"daten", {{"image", "https://x.test/b.jpg"}, {"__seitentext", "image"}}},
                                        {"seite", Json::array({fund(0, "preis", ".preis", "7,49 €")})}});
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(d->felder[0]["selektor"], Json(".preis"));
        // The address is used for the article although nobody was asked about it and no offer was
        // made.
        QCOMPARE(QString::fromStdString(d->werte().value("bild_url", std::string())), QStringLiteral("https://x.test/b.jpg"));
        STATUS_IST(*d, "Das Feld ist zugeordnet. Bitte den Wert in der Liste kurz prüfen – diese Erkennung rät "
                       "anhand von Beschriftungen.");
    }

    // Covers the three ways an accepted entry can go: it updates a field with a place, fills one
    // without, or is appended as a new field. In each case former places are kept as fall-backs,
    // so nothing the user marked gets lost.
    void datenangebot_zusammenfuehren() {
        // The old place ".a" moves to the front of the fall-backs. The empty entry is dropped, and
        // so is "@price", which is now the main way and needs no second try. That leaves ".a" and
        // ".b".
        d->felder = Json::array({feld("Preis", ".a", true, "9,99 €", Json::array({".b", "", "@price"})),
                                 feld("Marke", "", false, "", Json::array({".m1", "", ".m1"})),
                                 feld("EAN", ".e1", false), feld("EAN", ".e2", false), bild()});
        const Json vorschlag = webjs::vorschlag_aus_daten(Json{{"price", "12.5"},
                                                              {"brand", "Röstwerk"},
                                                              {"gtin", "4001"},
                                                              {"streichpreis", "15"},
                                                              {"sku", "A-1"},
                                                              {"image", "https://x.test/b.jpg"}});
        antworten->knopf_nummer(0);
        // Taken before the offer, to see afterwards whether the list counts as changed.
        const quint64 stand = d->_felder_stand;
        QVERIFY(d->_daten_anbieten(vorschlag, Json::object()));
        const Json& f = d->felder;
        QCOMPARE(f[0]["selektor"], Json("@price"));
        QCOMPARE(f[0]["selektor_alt"], Json::array({".a", ".b"}));
        QCOMPARE(f[0]["wert"], Json("12.5"));
        // Empty selector: only the non-empty former fall-backs, repeats kept.
        QCOMPARE(f[1]["selektor"], Json("@brand"));
        QCOMPARE(f[1]["selektor_alt"], Json::array({".m1", ".m1"}));
        QCOMPARE(f[1]["wert"], Json("Röstwerk"));
        // Of two fields of one name, only the later one is updated.
        QCOMPARE(f[2]["selektor"], Json(".e1"));
        // Fields are looked up by name, and of two equal names the later position wins. The first
        // "EAN" field keeps its place and does not get the value.
        QCOMPARE(f[3]["selektor"], Json("@gtin"));
        QCOMPARE(f[3]["selektor_alt"], Json::array({".e2"}));
        QCOMPARE(f[4]["name"], Json("Produktbild"));
        QCOMPARE(f[4]["wert"], Json("https://x.test/b.jpg"));
        // New names at the end, in proposal order (price entries first).
        QCOMPARE(f.size(), 7u);
        QCOMPARE(f[5]["name"], Json("Originalpreis"));
        QCOMPARE(f[5]["selektor"], Json("@streichpreis"));
        QCOMPARE(f[6]["name"], Json("Artikelnummer des Händlers"));
        // Fields were added, so the list counts as a new one for anything that remembers its
        // earlier state.
        QVERIFY(d->_felder_stand != stand);
        STATUS_IST(*d, QString::number(vorschlag.size()) +
                           QStringLiteral(" Felder aus den Produktdaten übernommen. Diese Felder können nicht durch "
                                          "ein neues Händler-Layout kaputtgehen."));
    }

    // The counterpart to the merge with new fields: here the accepted price merely updates its
    // field. Number and positions of the fields stay the same, and so does the state counter.
    void datenangebot_nur_aktualisiert_behaelt_stand() {
        d->felder = Json::array({feld("Preis", ".a", true), bild()});
        antworten->knopf_nummer(0);
        const quint64 stand = d->_felder_stand;
        QVERIFY(d->_daten_anbieten(webjs::vorschlag_aus_daten(Json{{"price", "2"}}), Json::object()));
        QCOMPARE(d->felder.size(), 2u);
        QCOMPARE(d->_felder_stand, stand);
    }

    // The second button and closing the box without a button both mean no. The box must not take
    // -1 for the first button, which would accept the offer.
    void datenangebot_abgelehnt_data() {
        QTest::addColumn<int>("knopf");
        QTest::newRow("selbst markieren") << 1;
        QTest::newRow("Escape oder Titelleiste") << -1;
    }
    void datenangebot_abgelehnt() {
        QFETCH(int, knopf);
        const Json felder = Json::array({feld("Preis", ".a", true), bild()});
        d->felder = felder;
        antworten->knopf_nummer(knopf);
        // The brand has no field yet, so an offer that was applied by mistake would show as an
        // additional field and not just as a changed price.
        QVERIFY(!d->_daten_anbieten(webjs::vorschlag_aus_daten(Json{{"price", "2"}, {"brand", "B"}}), Json::object()));
        QCOMPARE(d->felder, felder);
    }

    // ---- Taking page findings over ------------------------------------------------------

    void seitenfunde_data() {
        // A row gives the first field before the step, the findings, whether only open fields may
        // be filled, and the field and status expected afterwards. The second field is always the
        // picture, for which there is no finding.
        QTest::addColumn<Json>("feld0");
        QTest::addColumn<Json>("liste");
        QTest::addColumn<bool>("nur_offene");
        QTest::addColumn<Json>("ergebnis0");
        QTest::addColumn<QString>("meldung");

        // The finding names place B with the variants C and A. A is also the old place in most
        // rows, so they show that no place ends up in the list twice.
        const Json funde = Json::array({fund(0, "preis", "B", "13,49 €", Json::array({"C", "A"}))});
        const char* alle1 = "Das Feld ist zugeordnet. Bitte den Wert in der Liste kurz prüfen – diese Erkennung rät "
                            "anhand von Beschriftungen.";
        // The field has a readable price, so its place A has proved itself and keeps its value. B
        // and C are appended behind the existing fall-back X; A is left out, being the main place
        // already.
        QTest::newRow("bewährte Stelle bleibt")
            << feld("Preis", "A", true, "12,99 €", Json::array({"X"})) << funde << false
            << feld("Preis", "A", true, "12,99 €", Json::array({"X", "B", "C"}))
            << QStringLiteral("Das Feld ist zugeordnet. Bitte den Wert in der Liste kurz prüfen – diese Erkennung "
                              "rät anhand von Beschriftungen.");
        // These values say that the old place gave nothing, whatever their letter case or
        // surrounding blanks. B takes over, followed by its variants C and A and then the former
        // fall-back X. The old place A is already among the variants and is not added again.
        for (const char* platzhalter : {"NICHT gefunden", "", "leer", " Neu "}) {
            QTest::newRow(qPrintable(QStringLiteral("ersetzt bei Wert „%1“").arg(QString::fromUtf8(platzhalter))))
                << feld("Preis", "A", true, platzhalter, Json::array({"X"})) << funde << false
                << feld("Preis", "B", true, "13,49 EUR", Json::array({"C", "A", "X"})) << QString::fromUtf8(alle1);
        }
        // The old text contains a number but no price, so it does not protect the old place.
        QTest::newRow("ersetzt, wenn der alte Wert kein geprüfter Preis ist")
            << feld("Preis", "A", true, "Artikel 12345", Json::array({"X"})) << funde << false
            << feld("Preis", "B", true, "13,49 EUR", Json::array({"C", "A", "X"})) << QString::fromUtf8(alle1);
        // B was the place before, so there is no old place to keep. The variants C and A come
        // first, then X; the former C is already there. The value is the newly read one, 13,49
        // instead of 12,99.
        QTest::newRow("gleiche Stelle: Ausweichwege neu, Wert neu gelesen")
            << feld("Preis", "B", true, "12,99 €", Json::array({"X", "C"})) << funde << false
            << feld("Preis", "B", true, "13,49 EUR", Json::array({"C", "A", "X"})) << QString::fromUtf8(alle1);
        // The place and the text are stored so that the user can see what was read, but the field
        // still counts as open in the status.
        QTest::newRow("Preistext ohne Betrag: Stelle gesetzt, offen")
            << feld("Preis", "", true) << Json::array({fund(0, "preis", "B", "Preis auf Anfrage")}) << false
            << feld("Preis", "B", true, "Preis auf Anfrage")
            << QStringLiteral("Automatisch war nichts Passendes zu finden – bitte von Hand markieren.");
        // The run refuses two prices and a base price alone: the place is set, the text stays unread.
        QTest::newRow("zwei Preise: Stelle gesetzt, offen")
            << feld("Preis", "", true) << Json::array({fund(0, "preis", "B", "19,99 € 14,99 €")}) << false
            << feld("Preis", "B", true, "19,99 € 14,99 €")
            << QStringLiteral("Automatisch war nichts Passendes zu finden – bitte von Hand markieren.");
        // A price per square metre is not the price of the article. It is stored as read and not
        // turned into an amount.
        QTest::newRow("Grundpreis: Stelle gesetzt, offen")
            << feld("Preis", "", true) << Json::array({fund(0, "preis", "B", "2,85 €/m²")}) << false
            << feld("Preis", "B", true, "2,85 €/m²")
            << QStringLiteral("Automatisch war nichts Passendes zu finden – bitte von Hand markieren.");
        // Without a currency the amount stands alone; joining it with an empty code must not leave
        // a blank behind.
        QTest::newRow("unbekannte Währung: kein Blank am Ende")
            << feld("Preis", "", true) << Json::array({fund(0, "preis", "B", "12,99")}) << false
            << feld("Preis", "B", true, "12,99") << QString::fromUtf8(alle1);
        // Only price fields are normalised. In any other field an amount is part of the text, so
        // even the currency sign stays.
        QTest::newRow("kein Preisfeld: Text wie gelesen")
            << feld("Marke", "", false) << Json::array({fund(0, "bezeichnung", "h1", "Röstwerk 12,99 €")}) << false
            << feld("Marke", "h1", false, "Röstwerk 12,99 €") << QString::fromUtf8(alle1);
        // With this flag a field that has a selector is passed over, even if its value says it was
        // not found. It is then counted neither as found nor as open, and so the message is the
        // one for no result.
        QTest::newRow("nur offene: gesetztes Feld bleibt, weder gefunden noch offen")
            << feld("Preis", "A", true, "nicht gefunden") << funde << true
            << feld("Preis", "A", true, "nicht gefunden")
            << QStringLiteral("Automatisch war nichts Passendes zu finden – bitte von Hand markieren.");
        QTest::newRow("nicht gefunden: offen")
            << feld("Preis", "", true) << Json::array({kein_fund(0, "preis")}) << false << feld("Preis", "", true)
            << QStringLiteral("Automatisch war nichts Passendes zu finden – bitte von Hand markieren.");
        // The list has two fields, so index 2 is the first one outside it. A fraction, a text or
        // no index at all is not converted either: such an entry is passed over, and the first
        // field stays empty although the finding itself looks usable.
        QTest::newRow("Index außerhalb und kein Index werden übergangen")
            << feld("Preis", "", true)
            << Json::array({fund(2, "preis", "B", "1 €"), fund(-1, "preis", "B", "1 €"),
                            Json{{"index", 0.0}, {"gefunden", true}, {"selektor", "B"}, {"text", "1 €"}},
                            Json{{"index", "0"}, {"gefunden", true}, {"selektor", "B"}, {"text", "1 €"}},
                            Json{{"gefunden", true}, {"selektor", "B"}, {"text", "1 €"}}})
            << false << feld("Preis", "", true)
            << QStringLiteral("Automatisch war nichts Passendes zu finden – bitte von Hand markieren.");
    }
    void seitenfunde() {
        QFETCH(Json, feld0);
        QFETCH(Json, liste);
        QFETCH(bool, nur_offene);
        QFETCH(Json, ergebnis0);
        QFETCH(QString, meldung);
        d->felder = Json::array({feld0, bild()});
        d->_von_der_seite_uebernehmen(liste, nur_offene, false);
        QCOMPARE(d->felder[0], ergebnis0);
        // Guards against a finding being written to the neighbouring field.
        QCOMPARE(d->felder[1], bild());
        STATUS_IST(*d, meldung);
    }

    // One message brings the three outcomes together: a kept place is marked as such, a new one is
    // just named, and a field without a finding is listed as open.
    void seitenfunde_meldungen() {
        d->felder = Json::array({feld("Preis", "A", true, "12,99 €"), feld("Marke", "", false),
                                 feld("Inhalt", "", false), bild()});
        // Called without the flags, so the defaults are covered too: the price field takes part
        // although it has a place, and the status is written.
        d->_von_der_seite_uebernehmen(Json::array({fund(0, "preis", "B", "12,99 €"), kein_fund(1, "bezeichnung"),
                                                   fund(2, "einheit", ".inhalt", "500 g")}));
        QCOMPARE(d->felder[2]["selektor"], Json(".inhalt"));
        STATUS_IST(*d, "Gefunden: Preis (bestehende Stelle beibehalten), Inhalt. Noch offen: Marke – diese bitte von "
                       "Hand markieren. Vorschläge immer kurz prüfen.");
    }

    // The last argument says that another step has already reported something. A result with
    // nothing found must then not replace that message; without the flag the user has to be told.
    void seitenfunde_leer_oder_nur_offen_mit_zusatzstatus() {
        const Json felder = Json::array({feld("Preis", "", true), bild()});
        d->felder = felder;
        d->_melden(QStringLiteral("vorher"));
        d->_von_der_seite_uebernehmen(Json::array(), false, true);
        QCOMPARE(d->felder, felder);
        STATUS_IST(*d, "vorher");
        // A finding that merely leaves its field open also counts as nothing found, so the earlier
        // status stays.
        d->_von_der_seite_uebernehmen(Json::array({kein_fund(0, "preis")}), false, true);
        STATUS_IST(*d, "vorher");
        // The same empty list, now without an earlier report: the status explains what to do by
        // hand, and the fields stay as they are.
        d->_von_der_seite_uebernehmen(Json::array(), false, false);
        QCOMPARE(d->felder, felder);
        STATUS_IST(*d, "Dieser Händler liefert keine maschinenlesbaren Produktdaten, und automatisch war auch sonst "
                       "nichts zu finden. Bitte ein Feld auswählen und „Stelle auf der Seite festlegen“ drücken.");
    }
};

KELVARO_WEBTEST_MAIN(TestArtikeldialogErkennung)
#include "test_artikeldialog_erkennung.moc"
