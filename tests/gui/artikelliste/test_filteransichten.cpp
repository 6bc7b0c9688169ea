// Saved filter views: reading the stored setting leniently, the views menu, saving (names
// trimmed, replacing a view of the same folded name after asking, sorted by name) and deleting,
// pinned to the exact bytes of the stored setting.
#include "artikelliste/ansichten.h"
#include "artikelliste/artikelliste.h"
#include "basis/json.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/weiterleitung.h"
#include "db/datenbank.h"
#include "suchgruppen/suchgruppen.h"
#include "theme/farben.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using artikelliste::Artikelliste;

namespace {

// The expected texts hold umlauts and typographic quotes, so literals are decoded as UTF-8; read
// as Latin-1 they would no longer match.
QString s(const char* text) { return QString::fromUtf8(text); }

// The tests write raw text under this key to stage a stored state and read it back to compare it
// character by character.
const QString SCHLUESSEL = QStringLiteral("filter_ansichten");

// The scripted answers, and also the menu as it was shown: entries by text, "--" for a
// separator.
class Dialoge final : public testbib::Weiterleitung {
public:
    explicit Dialoge(testbib::Antworten& antworten) : Weiterleitung(antworten) {}

    // One list of texts per menu shown, so the size also tells how often a menu was opened.
    QList<QStringList> menues;
    // Filled in step with `menues`: the same index belongs to the same menu.
    QList<QWidget*> menue_eltern;

    // Notes the text the input field would start with, then lets the scripted answer decide.
    std::optional<QString> text_eingabe(QWidget* e, const rueckfrage::Eingabe& x) override {
        eingabe_vorgabe = x.vorgabe;
        return Weiterleitung::text_eingabe(e, x);
    }
    std::optional<QString> auswahl(QWidget* e, const rueckfrage::Auswahl& a) override {
        letzte_auswahl = a;
        return Weiterleitung::auswahl(e, a);
    }
    // The raw action texts are noted before the answer is given, so an "&" escaped for display
    // appears here as "&&".
    QAction* menue(QMenu* m, const QPoint& p) override {
        QStringList texte;
        for (QAction* a : m->actions()) texte << (a->isSeparator() ? QStringLiteral("--") : a->text());
        menues << texte;
        menue_eltern << m->parentWidget();
        return Weiterleitung::menue(m, p);
    }

    // Starts as "-" so that a later empty value proves that an input was really asked for with an
    // empty preset.
    QString eingabe_vorgabe = QStringLiteral("-");
    // Empty until a choice is offered; a test has to check that before it looks inside.
    std::optional<rueckfrage::Auswahl> letzte_auswahl;
};

// The order of the members matters, as they are built from top to bottom and destroyed in reverse.
// `liste` needs the database and `halter`, `dialoge` needs `vorgaben`, and the spy needs `liste`.
// `halter` goes before `datenbank`, so the database outlives the widgets.
struct Aufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget halter;
    Artikelliste* liste = new Artikelliste(datenbank, theme::palette(false), &halter);
    testbib::Antworten vorgaben;
    Dialoge dialoge{vorgaben};
    QSignalSpy meldungen{liste, &Artikelliste::melden};

    // Widgets are found by object name, so those names are part of what these tests rely on.
    QComboBox* feld(const char* name) { return halter.findChild<QComboBox*>(QString::fromLatin1(name)); }
    QLineEdit* suche() { return halter.findChild<QLineEdit*>(QStringLiteral("suche")); }
    testbib::Antworten& antworten() { return vorgaben; }

    // The default tells a setting that was never written from one stored as empty text; the
    // reading test uses the same marker in its rows.
    QString gespeichert() { return datenbank.einstellung(SCHLUESSEL, QStringLiteral("<fehlt>")); }
    // The name must be queued first, because the save command asks for it while it runs.
    void speichern_als(const QString& name) {
        antworten().text(name);
        liste->filteransicht_speichern();
    }
    // The message text is the signal's first argument; empty when nothing was reported.
    QString letzte_meldung() const { return meldungen.isEmpty() ? QString() : meldungen.last().at(0).toString(); }
    void menue_oeffnen() { halter.findChild<QPushButton*>(QStringLiteral("btn_filter_ansichten"))->click(); }
};

// A view record of the plain state (no search, no filters, grouped) named `name`.
QString leer(const char* name) {
    // The result is compared as text, so the order of the keys counts as much as their values. The
    // name goes in unescaped, which suits only names without quotes or backslashes.
    return s(R"({"name":")") + s(name) +
           s(R"(","suche":"","suchgruppen":[],"shop":"","bereich":"","profil":"","zustand":"","ansicht":"gruppe"})");
}

}  // namespace

// Each test run, and each data row, builds its own `Aufbau`, so no stored views, queued answers or
// recorded messages carry over.
class TestFilteransichten : public QObject {
    Q_OBJECT

private slots:
    // --- Reading -------------------------------------------------------------------------

    void lesen_data() {
        QTest::addColumn<QString>("gespeichert");  // "<fehlt>": no such setting
        QTest::addColumn<QStringList>("namen");
        QTest::newRow("fehlt") << "<fehlt>" << QStringList{};
        QTest::newRow("leerer-text") << "" << QStringList{};
        QTest::newRow("kaputt") << "[{\"name\":" << QStringList{};
        QTest::newRow("nur-blanks") << "  " << QStringList{};
        // Valid JSON with a usable name, but an object and not a list, so it yields no views.
        QTest::newRow("objekt") << R"({"name":"A"})" << QStringList{};
        QTest::newRow("null") << "null" << QStringList{};
        QTest::newRow("zahlen") << "[1,2]" << QStringList{};
        // Each element fails on its own: an empty name, no name at all, and three that are not
        // objects.
        QTest::newRow("ohne-namen") << R"([{"name":""},{"suche":"x"},"A",["A"],null])" << QStringList{};
        // Names that are 0, false or an empty object count as missing, while 7, true and [1] count
        // and are shown as text. "B" stays ahead of "a": reading does not sort.
        QTest::newRow("namen-die-zaehlen")
            << R"([{"name":"B"},{"name":0},{"name":7},{"name":true},{"name":false},{"name":[1]},{"name":{}},{"name":"a"}])"
            << QStringList{"B", "7", "True", "[1]", "a"};
        QTest::newRow("doppelte-bleiben") << R"([{"name":"X"},{"name":"X"}])" << QStringList{"X", "X"};
    }
    void lesen() {
        QFETCH(QString, gespeichert);
        QFETCH(QStringList, namen);
        Aufbau a;
        // The marker row skips the write, so the list really meets a missing setting and not an
        // empty one.
        if (gespeichert != "<fehlt>") a.datenbank.einstellung_setzen(SCHLUESSEL, gespeichert);
        QCOMPARE(artikelliste::ansichtsnamen(a.liste->_filteransichten()), namen);

        // The menu: the save entry, and the views with the delete entry only when there are any.
        a.menue_oeffnen();
        QCOMPARE(a.dialoge.menues.size(), 1);
        // The save entry is expected even when the stored text is damaged or absent.
        QStringList erwartet{s("Aktuelle Ansicht speichern …")};
        if (!namen.isEmpty()) {
            erwartet << "--";
            for (const QString& n : namen) erwartet << n;
            erwartet << "--" << s("Gespeicherte Ansicht löschen …");
        }
        QCOMPARE(a.dialoge.menues[0], erwartet);
        QCOMPARE(a.dialoge.menue_eltern[0], &a.halter);
        // Nothing chosen: nothing happens.
        QCOMPARE(a.gespeichert(), gespeichert);
        QVERIFY(a.meldungen.isEmpty());
    }

    void gelesene_eintraege_bleiben_wie_gespeichert() {
        Aufbau a;
        // The order of the keys, the unknown "extra" and the 1.0 must come through unchanged; only
        // the 7, which is not an object, drops out.
        a.datenbank.einstellung_setzen(SCHLUESSEL, s(R"([{"zustand":"x","name":"B","extra":{"k":1.0,"l":"ä"}},7])"));
        QCOMPARE(basis::json_qtext(a.liste->_filteransichten(), basis::JsonStil::kompakt),
                 s(R"([{"zustand":"x","name":"B","extra":{"k":1.0,"l":"ä"}}])"));
    }

    // --- The menu's entries --------------------------------------------------------------

    void menue_oeffnet_eine_ansicht() {
        Aufbau a;
        a.datenbank.einstellung_setzen(SCHLUESSEL, s(R"([{"name":"Lager","zustand":"fehler","ansicht":"einzeln"},{"name":"Küche&Bad"}])"));
        a.antworten().menue(QStringLiteral("Lager"));
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        a.menue_oeffnen();
        // Index 3 because 0 is the save entry, 1 the separator and 2 "Lager".
        QCOMPARE(a.dialoge.menues[0].at(3), QStringLiteral("Küche&&Bad"));  // "&" shown, not a shortcut
        QCOMPARE(a.feld("filter_zustand")->currentData().toString(), QStringLiteral("fehler"));
        QCOMPARE(a.liste->_ansicht(), QStringLiteral("einzeln"));
        // The view changes both the state filter and the list's view, yet the list may load only
        // once.
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(a.letzte_meldung(), s("Ansicht „Lager“ geöffnet."));
    }

    void menue_speichern_und_loeschen() {
        Aufbau a;
        // Two answers for one click: the menu entry, then the name that the save command asks for.
        a.antworten().menue(s("Aktuelle Ansicht speichern …"));
        a.antworten().text(QStringLiteral("Neu"));
        a.menue_oeffnen();
        QCOMPARE(a.gespeichert(), "[" + leer("Neu") + "]");

        a.antworten().menue(s("Gespeicherte Ansicht löschen …"));
        a.antworten().auswahl(QStringLiteral("Neu"));
        a.menue_oeffnen();
        QCOMPARE(a.gespeichert(), QStringLiteral("[]"));
        QCOMPARE(a.antworten().unbeantwortet(), 0);
    }

    // --- Saving --------------------------------------------------------------------------

    void speichern_schreibt_den_ganzen_filterstand() {
        Aufbau a;
        // The database has no articles, so the entries are added by hand. The second argument is
        // the data a view stores: "Markt Süd", not the displayed "Markt Süd  (4)".
        a.feld("filter_bereich")->addItem(s("Getränke"), s("Getränke"));
        a.feld("filter_profil")->addItem(s("Markt Süd  (4)"), s("Markt Süd"));
        // Applying a record is a short way to set many filters at once, here with one group of
        // plain words and one whose word carries the "exakt" mark.
        a.liste->filteransicht_anwenden(basis::json_lesen(
            R"({"name":"-","suchgruppen":[["Milch","Käse"],[{"text":"A-1","exakt":true}]],"bereich":"Getränke",
                "profil":"Markt Süd","zustand":"pruefen","ansicht":"einzeln"})"));
        // Typed after the record was applied, so that applying it cannot change the text. The
        // blanks and the tab must be missing from the stored "rot".
        a.suche()->setText(s("  rot \t"));

        a.speichern_als(s("  Öl & Essig "));

        QCOMPARE(a.antworten().gefragt().size(), 1);
        const auto& frage = a.antworten().gefragt().at(0);
        QCOMPARE(frage.art, QStringLiteral("eingabe"));
        QCOMPARE(frage.titel, s("Ansicht speichern"));
        QCOMPARE(frage.text, s("Name der Ansicht:"));
        QCOMPARE(a.dialoge.eingabe_vorgabe, QString());
        // The keys are written in a fixed order whatever the applied record had, and "shop", which
        // that record left out, is written as empty text.
        QCOMPARE(a.gespeichert(),
                 s(R"([{"name":"Öl & Essig","suche":"rot","suchgruppen":[["Milch","Käse"],[{"text":"A-1","exakt":true}]],)"
                   R"("shop":"","bereich":"Getränke","profil":"Markt Süd","zustand":"pruefen","ansicht":"einzeln"}])"));
        QCOMPARE(a.letzte_meldung(), s("Ansicht „Öl & Essig“ gespeichert."));
        // Saving touches neither the filters nor the search field.
        QCOMPARE(a.suche()->text(), s("  rot \t"));
        QCOMPARE(a.feld("filter_zustand")->currentData().toString(), QStringLiteral("pruefen"));
    }

    void gespeicherte_ansicht_stellt_den_stand_wieder_her() {
        Aufbau a;
        a.feld("filter_shop")->addItem(s("shop-a.test  (2)"), s("shop-a.test"));
        a.liste->filteransicht_anwenden(
            basis::json_lesen(R"({"name":"-","suchgruppen":[["a","b"],["c"]],"shop":"shop-a.test","zustand":"geaendert"})"));
        a.suche()->setText(QStringLiteral("tippen"));
        a.speichern_als(QStringLiteral("Stand"));
        const suchgruppen::Gruppenliste gruppen = a.liste->suchgruppen();

        // Moves the list off the saved state first, so that what the checks below find comes from
        // opening the view.
        a.liste->filter_zuruecksetzen();
        a.feld("ansichtswahl")->setCurrentIndex(1);
        a.antworten().menue(QStringLiteral("Stand"));
        a.menue_oeffnen();

        QCOMPARE(a.liste->suchgruppen(), gruppen);
        QCOMPARE(a.suche()->text(), QStringLiteral("tippen"));
        QCOMPARE(a.feld("filter_shop")->currentData().toString(), QStringLiteral("shop-a.test"));
        QCOMPARE(a.feld("filter_zustand")->currentData().toString(), QStringLiteral("geaendert"));
        QCOMPARE(a.liste->_ansicht(), QStringLiteral("gruppe"));
    }

    void ohne_namen_wird_nichts_gespeichert_data() {
        // An empty optional is a cancelled input; an optional holding an empty string is a
        // confirmed empty one.
        QTest::addColumn<std::optional<QString>>("eingabe");
        QTest::newRow("abgebrochen") << std::optional<QString>();
        QTest::newRow("leer") << std::optional<QString>(QString());
        // U+3000, the ideographic space, must count as blank too.
        QTest::newRow("nur-blanks") << std::optional<QString>(s(" \t\u3000 "));
    }
    void ohne_namen_wird_nichts_gespeichert() {
        QFETCH(std::optional<QString>, eingabe);
        Aufbau a;
        // Not valid JSON, so any write would show: a save would replace it with a proper list.
        a.datenbank.einstellung_setzen(SCHLUESSEL, s("kaputt"));
        a.antworten().text(eingabe);
        a.liste->filteransicht_speichern();
        QCOMPARE(a.gespeichert(), QStringLiteral("kaputt"));
        QVERIFY(a.meldungen.isEmpty());
    }

    void speichern_sortiert_nach_namen() {
        Aufbau a;
        a.speichern_als(QStringLiteral("b"));
        a.speichern_als(QStringLiteral("A"));
        a.speichern_als(QStringLiteral("c"));
        a.speichern_als(s("Ärger"));   // code point order after folding: ä after c
        a.speichern_als(s("Zebra"));
        // Names are folded before sorting, or "Zebra" would come ahead of "b". The folded "ä"
        // (U+00E4) lies behind "z" (U+007A), which puts "Ärger" last.
        QCOMPARE(a.gespeichert(),
                 "[" + leer("A") + "," + leer("b") + "," + leer("c") + "," + leer("Zebra") + "," + leer("Ärger") + "]");
        QCOMPARE(a.antworten().unbeantwortet(), 0);  // no replace question for new names
    }

    void ersetzen_nach_rueckfrage_data() {
        QTest::addColumn<QString>("vorhanden");
        QTest::addColumn<QString>("neu");
        QTest::newRow("gross-klein") << "lager" << "LAGER";
        QTest::newRow("umlaut") << s("ÄPFEL") << s("äpfel");
        // Full case folding turns "ß" into "ss", so both names become "strasse"; plain
        // lower-casing would keep them apart.
        QTest::newRow("scharfes-s") << s("Straße") << s("STRASSE");
    }
    void ersetzen_nach_rueckfrage() {
        QFETCH(QString, vorhanden);
        QFETCH(QString, neu);
        Aufbau a;
        // In every row the folded name sorts between "a" and "ÿ", so the replaced view must stay
        // in the middle. The "alt" field shows whether the old record goes entirely.
        a.datenbank.einstellung_setzen(SCHLUESSEL, "[" + leer("A") + R"(,{"name":")" + vorhanden +
                                                       R"(","alt":1},)" + leer("ÿ") + "]");
        a.feld("filter_zustand")->setCurrentIndex(1);

        // Refused: nothing written, nothing reported.
        a.antworten().knopf(QMessageBox::No);
        const QString vorher = a.gespeichert();
        a.speichern_als(neu);
        QCOMPARE(a.gespeichert(), vorher);
        QVERIFY(a.meldungen.isEmpty());
        // The name is asked for first, so the replace question is the last one recorded.
        const auto& frage = a.antworten().gefragt().last();
        QCOMPARE(frage.art, QStringLiteral("meldung"));
        QCOMPARE(frage.titel, s("Ansicht ersetzen"));
        QCOMPARE(frage.text, s("Eine Ansicht mit diesem Namen existiert bereits. Ersetzen?"));

        // Yes: the new record takes the old one's place, with the name as typed now.
        a.antworten().knopf(QMessageBox::Yes);
        a.speichern_als(neu);
        // `leer` takes a plain C string, so a placeholder name is built in and then swapped for
        // the one from the data row.
        QString ersetzt = leer("x");
        ersetzt.replace(s(R"("name":"x")"), R"("name":")" + neu + R"(")");
        ersetzt.replace(s(R"("zustand":"")"), s(R"("zustand":"geaendert")"));
        QCOMPARE(a.gespeichert(), "[" + leer("A") + "," + ersetzt + "," + leer("ÿ") + "]");
        QCOMPARE(a.letzte_meldung(), s("Ansicht „") + neu + s("“ gespeichert."));
    }

    void ersetzt_wird_die_erste_von_gleichnamigen() {
        Aufbau a;
        a.datenbank.einstellung_setzen(SCHLUESSEL, s(R"([{"name":"X","n":1},{"name":"x","n":2}])"));
        a.antworten().knopf(QMessageBox::Yes);
        a.speichern_als(QStringLiteral("x"));
        // Both records now have the same name, so sorting must leave them in their stored order,
        // and the second keeps its "n".
        QCOMPARE(a.gespeichert(), "[" + leer("x") + s(R"(,{"name":"x","n":2}])"));
    }

    void speichern_wirft_ungueltige_eintraege_weg() {
        Aufbau a;
        a.datenbank.einstellung_setzen(SCHLUESSEL,
                                       s(R"([{"name":""},{"suche":"x"},{"name":"B","eigen":[1,2.5,null]},3])"));
        a.speichern_als(QStringLiteral("a"));
        // A valid record keeps fields the program does not know, including the 2.5 and the null.
        QCOMPARE(a.gespeichert(), "[" + leer("a") + s(R"(,{"name":"B","eigen":[1,2.5,null]}])"));

        // A damaged setting is overwritten by the one new view.
        a.datenbank.einstellung_setzen(SCHLUESSEL, s(R"({"name":"B"})"));
        a.speichern_als(QStringLiteral("a"));
        QCOMPARE(a.gespeichert(), "[" + leer("a") + "]");
    }

    void zahlname_wird_als_text_verglichen() {
        Aufbau a;
        a.datenbank.einstellung_setzen(SCHLUESSEL, s(R"([{"name":7,"alt":true},{"name":"b"}])"));
        a.speichern_als(QStringLiteral("10"));
        // Sorted by the name's text: "10" < "7" < "b".
        QCOMPARE(a.gespeichert(), "[" + leer("10") + s(R"(,{"name":7,"alt":true},{"name":"b"}])"));
        a.antworten().knopf(QMessageBox::Yes);
        a.speichern_als(QStringLiteral("7"));
        // The typed "7" matches the stored number 7. The whole record is replaced: its name is now
        // a string and "alt" is gone.
        QCOMPARE(a.gespeichert(), "[" + leer("10") + "," + leer("7") + s(R"(,{"name":"b"}])"));
    }

    // --- Deleting ------------------------------------------------------------------------

    void loeschen() {
        Aufbau a;
        // Deleting compares names exactly, whereas saving folds them: choosing "Lager" removes
        // both records of that name but neither "LAGER" nor the one with a trailing blank.
        a.datenbank.einstellung_setzen(
            SCHLUESSEL, s(R"([{"name":"b"},{"name":"Lager","n":1},{"name":"LAGER"},7,{"name":"Lager","n":2},{"name":"Lager "}])"));
        a.antworten().auswahl(QStringLiteral("Lager"));
        a.liste->filteransicht_loeschen();

        QVERIFY(a.dialoge.letzte_auswahl);
        const rueckfrage::Auswahl& wahl = *a.dialoge.letzte_auswahl;
        QCOMPARE(wahl.titel, s("Ansicht löschen"));
        QCOMPARE(wahl.beschriftung, s("Gespeicherte Ansicht:"));
        // Two views of the same name are offered as two entries; the bare 7 is not offered.
        QCOMPARE(wahl.eintraege, (QStringList{"b", "Lager", "LAGER", "Lager", "Lager "}));
        QCOMPARE(wahl.aktuell, 0);
        QVERIFY(!wahl.editierbar);
        // Every record of exactly that name goes, the rest keeps its order (unsorted).
        QCOMPARE(a.gespeichert(), s(R"([{"name":"b"},{"name":"LAGER"},{"name":"Lager "}])"));
        QCOMPARE(a.letzte_meldung(), s("Ansicht „Lager“ gelöscht."));
    }

    void loeschen_der_letzten_schreibt_leere_liste() {
        Aufbau a;
        a.speichern_als(s("Öl"));
        a.antworten().auswahl(s("Öl"));
        a.liste->filteransicht_loeschen();
        // The setting stays as an empty list; had it been removed, the "<fehlt>" marker would come
        // back.
        QCOMPARE(a.gespeichert(), QStringLiteral("[]"));
        QCOMPARE(a.letzte_meldung(), s("Ansicht „Öl“ gelöscht."));
    }

    void loeschen_abgebrochen_oder_ohne_ansichten() {
        Aufbau a;
        // No views: no dialog at all.
        a.datenbank.einstellung_setzen(SCHLUESSEL, s(R"([{"name":""}])"));
        a.liste->filteransicht_loeschen();
        QVERIFY(a.antworten().gefragt().isEmpty());
        QCOMPARE(a.gespeichert(), s(R"([{"name":""}])"));

        a.datenbank.einstellung_setzen(SCHLUESSEL, s(R"([{"name":"A"}])"));
        a.antworten().auswahl(std::nullopt);
        a.liste->filteransicht_loeschen();
        // One question in total, which also confirms that the first delete asked nothing.
        QCOMPARE(a.antworten().gefragt().size(), 1);
        QCOMPARE(a.gespeichert(), s(R"([{"name":"A"}])"));
        QVERIFY(a.meldungen.isEmpty());
    }

    // --- Stored bytes over a sequence of commands ---------------------------------------

    void gespeicherte_bytes() {
        Aufbau a;
        a.feld("filter_shop")->addItem(s("bäcker.test  (1)"), s("bäcker.test"));
        QStringList stand;
        // Takes a copy of the stored text after each command, so the whole sequence can be
        // compared at the end.
        const auto schritt = [&] { stand << a.gespeichert(); };

        a.speichern_als(QStringLiteral("b"));
        schritt();
        a.feld("filter_shop")->setCurrentIndex(1);
        a.speichern_als(s(" Ä "));
        schritt();
        a.antworten().knopf(QMessageBox::Yes);
        // With the shop filter back on its first entry, the replacing view must lose the shop that
        // "Ä" was saved with.
        a.feld("filter_shop")->setCurrentIndex(0);
        // Folds to the same name as "Ä", so this replaces that view, using the Yes queued above.
        a.speichern_als(s("ä"));
        schritt();
        a.antworten().auswahl(QStringLiteral("b"));
        a.liste->filteransicht_loeschen();
        schritt();
        a.antworten().auswahl(s("ä"));
        a.liste->filteransicht_loeschen();
        schritt();

        const QString b = leer("b");
        QString ae = leer("Ä");
        ae.replace(s(R"("shop":"")"), s(R"("shop":"bäcker.test")"));
        // Traced: "b" is saved, "Ä" with its shop joins behind it, "ä" without a shop takes its
        // place, then deleting "b" and "ä" leaves the empty list.
        QCOMPARE(stand, (QStringList{"[" + b + "]", "[" + b + "," + ae + "]", "[" + b + "," + leer("ä") + "]",
                                     "[" + leer("ä") + "]", QStringLiteral("[]")}));
        QCOMPARE(a.antworten().unbeantwortet(), 0);
    }
};

// Supplies the application object that widgets need before they can be built.
QTEST_MAIN(TestFilteransichten)
#include "test_filteransichten.moc"
