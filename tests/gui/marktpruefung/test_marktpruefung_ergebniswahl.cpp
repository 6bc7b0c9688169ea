// The result choice at the end of a market check: the table built from a run's finds (order,
// cells, statuses, fall-backs), the counts and the most frequent rejection reason, the filter
// (search text and modes), the ways out of the dialog, the real modal run, and the check's
// entry point with a replaced choice: no finds, a chosen find, and the web search that opens
// only after the entry point has returned and never on a closed article dialog.
#include "marktpruefung/ergebniswahl.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"

#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "marktpreis/kandidaten.h"
#include "sprache/sprache.h"
#include "websuche_fenster/websuche_fenster.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using basis::Json;
using marktpruefung::Ergebniswahl;
using marktpruefung::MarktErgebnisDialog;
using marktpruefung::Marktlauf;

namespace nlohmann {
// Readable JSON in failed comparisons.
inline char* toString(const ordered_json& wert) {
    // Qt Test frees this string with delete[], so it has to come from qstrdup. The overload sits
    // in namespace nlohmann because argument-dependent lookup on ordered_json finds it there;
    // elsewhere a failed comparison would print no JSON.
    return qstrdup(basis::json_text(wert, basis::JsonStil::kompakt).c_str());
}
}  // namespace nlohmann

namespace {

// The texts hold umlauts, ß, dashes and dots in UTF-8, so they are decoded explicitly before being
// compared with widget texts.
QString s(const char* t) { return QString::fromUtf8(t); }

// A run with every kind of find: a saved price find whose market-list price contradicts it,
// a saved find without a price, a clear market-list price, a market-list record without
// price and source label, and a market-list find without a price.
Marktlauf lauf_mit_funden() {
    // Row numbers throughout the tests refer to this data. The six entries become five candidates,
    // because Markt Nord occurs both as saved find and as list find and is merged into one: 0
    // Markt Nord, 1 Markt Süd, 2 Betrieb Straße 5, 3 Markt Ost, 4 Markt West. Changing an entry
    // here shifts the expected rows, cells and counts below.
    Marktlauf lauf;
    lauf.treffer = {{s("Markt Nord"), s("1,99 EUR")}};
    lauf.nicht_verfuegbar = {{s("Markt Süd"), s("Produkt gefunden, derzeit nicht verfügbar")}};
    lauf.auto_treffer = Json::array({
        Json{{"markt", "Markt Nord"}, {"preis", "2,99 EUR"}, {"nachweis", "JSON-LD"}, {"verfuegbar", true}},
        Json{{"markt", "Betrieb Straße 5"},
             {"preis", "0,89 EUR"},
             {"nachweis", "Sichtbarer Preis · Grundpreis ausgeschlossen"},
             {"verfuegbar", true}},
        Json{{"markt", "Markt Ost"}, {"preis", ""}, {"nachweis", ""}, {"verfuegbar", false}, {"quelle", ""}},
    });
    lauf.auto_nicht_verfuegbar = {{s("Markt West"), s("Preis unklar auf der Seite")}};
    // Markt Mitte is in the list but has no find and no rejection. That is why the summary reads 4
    // of 5 markets.
    lauf.auto_maerkte = {s("Markt Nord"), s("Betrieb Straße 5"), s("Markt Ost"), s("Markt West"), s("Markt Mitte")};
    return lauf;
}

// Rejections (auto_fehler, fehler) are not passed on, so adding some to a run leaves its
// candidates as they were. The list finds go in first, yet the saved ones come out on top of the
// table.
Json kandidaten_von(const Marktlauf& lauf) {
    return marktpreis::marktvergleich_kandidaten(lauf.auto_treffer, lauf.auto_nicht_verfuegbar, lauf.treffer,
                                                 lauf.nicht_verfuegbar);
}

// Reads each cell without a null check, so the dialog has to put an item into each column, even
// for an empty text such as the missing evidence of row 3.
QStringList zeile(const QTableWidget* tabelle, int z) {
    QStringList texte;
    for (int sp = 0; sp < tabelle->columnCount(); ++sp) texte << tabelle->item(z, sp)->text();
    return texte;
}

// The visible rows as digits, "0134".
QString sichtbar(const QTableWidget* tabelle) {
    // One digit per row stays unambiguous up to ten rows; the largest table here has six.
    QString zeilen;
    for (int z = 0; z < tabelle->rowCount(); ++z)
        if (!tabelle->isRowHidden(z)) zeilen += QString::number(z);
    return zeilen;
}

// Hidden rows count too: the view's selected items would leave them out.
int gewaehlte_zeile(const QTableWidget* tabelle) {
    // The table allows a single selected row, so the first entry is the whole selection. -1 stands
    // for no selection, since first() must not be called on an empty list.
    const QModelIndexList auswahl = tabelle->selectionModel()->selectedRows();
    return auswahl.isEmpty() ? -1 : auswahl.first().row();
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of a
// _data function, so no test sees the database or the replaced functions of another.
class TestMarktpruefungErgebniswahl : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

    // The dialog gets a plain pointer while the fixture keeps ownership of the database. The tests
    // hold the dialog in a local variable, so it is gone before cleanup() resets the database.
    std::unique_ptr<picker::ArtikelDialog> artikeldialog() {
        picker::ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = datenbank.get();
        return std::make_unique<picker::ArtikelDialog>(v);
    }

private slots:
    // The folder comes first because the database path is taken from it.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    // Also runs after a failed check, which leaves the test function early, so resets belong here
    // and not at the end of a test.
    void cleanup() {
        // The replacements capture local variables of the test by reference. Left in place, they
        // would refer to a stack frame that no longer exists.
        marktpruefung::ergebniswahl_fabrik_setzen({});
        websuche_fenster::lauf_setzen({});
        // Undoes the switch to English in filtern_dropdown_englisch; the other tests compare with
        // German texts.
        sprache::waehlen(QStringLiteral("de"));
        // The database goes before the folder that holds its file.
        datenbank.reset();
        ordner.reset();
    }

    // --- Building the dialog

    void aufbau() {
        const Marktlauf lauf = lauf_mit_funden();
        const Json kandidaten = kandidaten_von(lauf);
        // Declared before the dialog so that it is destroyed after it. In the reverse order the
        // parent's destructor would try to delete a child that lives on the stack.
        QWidget eltern;
        MarktErgebnisDialog d(kandidaten, lauf, &eltern);
        QCOMPARE(d.parentWidget(), &eltern);
        QCOMPARE(d.windowTitle(), s("Marktvergleich – Kelvaro"));
        QVERIFY(!d.windowIcon().isNull());
        QCOMPARE(d.size(), QSize(820, 470));
        QCOMPARE(d.einleitung->text(),
                 s("Der Artikel wurde in einem oder mehreren Betrieben geprüft. Preise können je Betrieb abweichen. "
                   "Wählen Sie deshalb bewusst den Markt, den dieser Artikel künftig verwenden soll."));
        QCOMPARE(d.hinweis->property("rolle").toString(), s("hinweis"));
        QVERIFY(d.hinweis->text().contains(s("erst nach Ihrer Auswahl")));
        QCOMPARE(d.suchfeld->placeholderText(), s("Markt oder Betrieb suchen …"));
        QCOMPARE(d.filterwahl->count(), 4);
        // The filter tests choose a mode by its index, so this order fixes what 0 to 3 mean there.
        // The item data carries a key that does not depend on the display language.
        const QStringList texte{s("Alle Ergebnisse"), s("Nur Preisfunde"), s("Nur Prüfbedarf"),
                                s("Nur Dropdown-Märkte")};
        const QStringList daten{s("alle"), s("preis"), s("pruefen"), s("dropdown")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(d.filterwahl->itemText(i), texte[i]);
            QCOMPARE(d.filterwahl->itemData(i).toString(), daten[i]);
        }
        QCOMPARE(d.filterwahl->currentIndex(), 0);

        // One row per candidate, in the candidate list's order.
        QCOMPARE(d.tabelle->rowCount(), 5);
        QCOMPARE(d.tabelle->columnCount(), 5);
        QStringList koepfe;
        for (int sp = 0; sp < 5; ++sp) koepfe << d.tabelle->horizontalHeaderItem(sp)->text();
        QCOMPARE(koepfe, (QStringList{s("Markt / Betrieb"), s("Erkannter Preis"), s("Status"), s("Quelle"),
                                      s("Nachweis")}));
        // The saved price 1,99 EUR and the list price 2,99 EUR contradict each other. Both are
        // shown, the saved one first, and the row asks for a check instead of counting as a clear
        // price.
        QCOMPARE(zeile(d.tabelle, 0),
                 (QStringList{s("Markt Nord"), s("1,99 EUR / 2,99 EUR"), s("Preisprüfung erforderlich"),
                              s("Gespeichert + Dropdown bestätigt"),
                              s("Preiswiderspruch zwischen gespeicherter und aktueller Prüfung")}));
        QCOMPARE(zeile(d.tabelle, 1),
                 (QStringList{s("Markt Süd"), s("—"), s("Produkt erkannt, Preis unklar"), s("Gespeichert"),
                              s("Produkt gefunden, derzeit nicht verfügbar")}));
        QCOMPARE(zeile(d.tabelle, 2),
                 (QStringList{s("Betrieb Straße 5"), s("0,89 EUR"), s("Preis gefunden"), s("Dropdown-Markt"),
                              s("Sichtbarer Preis · Grundpreis ausgeschlossen")}));
        // No price text and no source label: the fall-backs.
        QCOMPARE(zeile(d.tabelle, 3), (QStringList{s("Markt Ost"), s("—"), s("Produkt erkannt, Preis unklar"),
                                                   s("Dropdown-Markt"), s("")}));
        QCOMPARE(zeile(d.tabelle, 4), (QStringList{s("Markt West"), s("—"), s("Produkt erkannt, Preis unklar"),
                                                   s("Dropdown-Markt"), s("Preis unklar auf der Seite")}));
        // The first cell carries the record.
        for (int z = 0; z < 5; ++z)
            QCOMPARE(basis::json_lesen(d.tabelle->item(z, 0)->data(Qt::UserRole).toString().toStdString()),
                     kandidaten[std::size_t(z)]);

        QCOMPARE(d.tabelle->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(d.tabelle->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(d.tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(d.tabelle->verticalHeader()->isHidden());
        // Sorting would let a click on a header move rows, and row n would no longer be candidate
        // n, which the tests rely on.
        QVERIFY(!d.tabelle->isSortingEnabled());

        // First row selected, assign button enabled, nothing hidden.
        QCOMPARE(gewaehlte_zeile(d.tabelle), 0);
        QVERIFY(d.btn_zuweisen->isEnabled());
        QCOMPARE(d.btn_zuweisen->property("klasse").toString(), s("hauptaktion"));
        QCOMPARE(sichtbar(d.tabelle), s("01234"));
        QCOMPARE(d.btn_suchen->text(), s("Neue Produktadresse suchen …"));
        QCOMPARE(d.btn_schliessen->text(), s("Ohne Änderung schließen"));
        QCOMPARE(d.btn_zuweisen->text(), s("Gewählten Markt zuweisen"));

        // No rejections: no warning, and 0 without a find.
        QVERIFY(!d.warnung);
        // Keeps the following loop from passing on an empty list without having looked at a single
        // label.
        QVERIFY(d.findChildren<QLabel*>().size() >= 4);
        for (const QLabel* label : d.findChildren<QLabel*>())
            QVERIFY(label->property("rolle").toString() != s("warnung"));
        QVERIFY(d.zusammenfassung_label->text().endsWith(s("· 0 ohne Fund")));
        // Checked markets are 3 list finds, 1 list find without a price and 0 rejections, so 4 of
        // 5. Saved finds are Markt Nord and Markt Süd. Only Betrieb Straße 5 has a clear price;
        // the other four candidates need a check, Markt Nord because of its two prices.
        QCOMPARE(d.zusammenfassung_label->text(),
                 s("4 von 5 Dropdown-Märkten geprüft · 2 gespeicherte Fund(e) · 1 eindeutige Preisfund(e) · 4 mit "
                   "Prüfbedarf · 0 ohne Fund"));
        // With its default format a QLabel guesses whether a text is rich text; plain text shows
        // markup characters as they are.
        for (QLabel* label : {d.einleitung, d.hinweis, d.zusammenfassung_label})
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void einleitung_vorzeitig() {
        Marktlauf lauf = lauf_mit_funden();
        // Only the introduction depends on this flag here; the finds are the same as in aufbau().
        lauf.vorzeitig_beendet = true;
        MarktErgebnisDialog d(kandidaten_von(lauf), lauf);
        QCOMPARE(d.einleitung->text(),
                 s("Die restliche Suche wurde auf Wunsch beendet. Angezeigt werden alle bis dahin gefundenen Märkte. "
                   "Wählen Sie bewusst den Markt, den dieser Artikel künftig verwenden soll."));
    }

    // 10 markets in the list: 2 price finds, none without a price, 1 rejection; 2 stored finds.
    void zusammenfassung() {
        Marktlauf lauf;
        for (int i = 0; i < 10; ++i) lauf.auto_maerkte << QStringLiteral("Markt %1").arg(i);
        lauf.auto_treffer = Json::array({Json{{"markt", "Markt 1"}, {"preis", "1,00 EUR"}, {"verfuegbar", true}},
                                         Json{{"markt", "Markt 2"}, {"preis", "1,10 EUR"}, {"verfuegbar", true}}});
        lauf.auto_fehler = {{s("Markt 3"), s("kein Preis gefunden")}};
        lauf.treffer = {{s("Profil A"), s("1,20 EUR")}};
        lauf.nicht_verfuegbar = {{s("Profil B"), s("")}};
        const Json kandidaten = kandidaten_von(lauf);
        // Called without a dialog. Checked markets are 2 + 0 + 1 = 3, so a rejection counts as
        // checked. Clear prices count candidates from both passes: Markt 1, Markt 2 and the saved
        // Profil A. Profil B has no price and is the one that needs a check; Markt 3 is the one
        // without a find.
        QCOMPARE(MarktErgebnisDialog::zusammenfassung(kandidaten, lauf),
                 s("3 von 10 Dropdown-Märkten geprüft · 2 gespeicherte Fund(e) · 3 eindeutige Preisfund(e) · 1 mit "
                   "Prüfbedarf · 1 ohne Fund"));
    }

    void ablehnungsgrund_data() {
        QTest::addColumn<QStringList>("gruende");
        QTest::addColumn<QString>("text");
        // A tie: A and B occur twice each, and the reason seen first wins, not the one that
        // reaches the count first, which would be B.
        QTest::newRow("A,B,B,A") << QStringList{s("A"), s("B"), s("B"), s("A")}
                                 << s("Häufigster Ablehnungsgrund: A (2×)");
        // The higher count beats the earlier position: B has 2, A has 1.
        QTest::newRow("A,B,B") << QStringList{s("A"), s("B"), s("B")} << s("Häufigster Ablehnungsgrund: B (2×)");
        // Empty reasons are counted together like any other reason, here 2 against 1 for B, and
        // get a readable name only for display.
        QTest::newRow("leer") << QStringList{s(""), s("B"), s("")}
                              << s("Häufigster Ablehnungsgrund: Unbekannter Grund (2×)");
        // A reason from a page is inserted once, never filled in again.
        QTest::newRow("platzhalter") << QStringList{s("<b>{zahl}</b>")}
                                     << s("Häufigster Ablehnungsgrund: <b>{zahl}</b> (1×)");
        // An empty expected text stands for no warning label at all, not for a label without text.
        QTest::newRow("keine") << QStringList{} << s("");
    }
    void ablehnungsgrund() {
        QFETCH(QStringList, gruende);
        QFETCH(QString, text);
        Marktlauf lauf = lauf_mit_funden();
        // The rejections are added to a run that has finds; the warning does not depend on an
        // empty result.
        for (const QString& g : gruende) lauf.auto_fehler.append({s("Markt"), g});
        MarktErgebnisDialog d(kandidaten_von(lauf), lauf);
        // Without rejections the pointer is null, so the test has to stop before the checks that
        // dereference it.
        if (text.isEmpty()) {
            QVERIFY(!d.warnung);
            return;
        }
        QVERIFY(d.warnung);
        QCOMPARE(d.warnung->text(), text);
        // Together with the platzhalter row this means that the tags in a reason appear as
        // characters and are not rendered.
        QCOMPARE(d.warnung->textFormat(), Qt::PlainText);
        QCOMPARE(d.warnung->property("rolle").toString(), s("warnung"));
        QVERIFY(d.warnung->wordWrap());
    }

    // --- Filtering

    void filtern_data() {
        QTest::addColumn<QString>("suche");
        QTest::addColumn<int>("modus");
        QTest::addColumn<QString>("zeilen");
        // Rows: 0 conflict (saved + list), 1 saved without price, 2 list price, 3 list record
        // without price and source, 4 list find without price, 5 an empty record.
        QTest::newRow("alles") << s("") << 0 << s("012345");
        // Blanks around the search text are dropped and case is ignored, so this finds Markt Nord.
        QTest::newRow("blanks und grossbuchstaben") << s("  NORD  ") << 0 << s("0");
        // No cell contains this text by itself. It matches because the row is searched as one
        // text, where "Markt Nord" is followed by "1,99 EUR".
        QTest::newRow("ueber zwei zellen") << s("nord 1,99") << 0 << s("0");
        // The status of rows 1, 3 and 4 contains the word, and the empty record in row 5 is found
        // by it as well. Row 0 has a price conflict and row 2 a clear price, so their status texts
        // differ.
        QTest::newRow("status") << s("unklar") << 0 << s("1345");
        QTest::newRow("nur im nachweis") << s("grundpreis") << 0 << s("2");
        // Lower-casing would turn this into "strasse", which is not in "straße". The match needs a
        // comparison that treats ß as ss.
        QTest::newRow("scharfes s getippt als ss") << s("STRASSE") << 0 << s("2");
        QTest::newRow("kein treffer") << s("xyz") << 0 << s("");
        // Row 0 shows two prices but is missing here, because contradictory prices are no clear
        // find. It appears under the next mode instead.
        QTest::newRow("preisfunde") << s("") << 1 << s("2");
        QTest::newRow("pruefbedarf mit konflikt") << s("") << 2 << s("01345");
        // Row 3 shows "Dropdown-Markt" as its source, but only as a fall-back for an empty label,
        // and this mode leaves it out. Row 0 belongs here because the list pass confirmed the
        // saved find.
        QTest::newRow("dropdown") << s("") << 3 << s("024");
        QTest::newRow("text und modus") << s("markt") << 2 << s("01345");
        // Text and mode must both match: "nord" fits row 0 only, price finds are row 2 only, so
        // nothing is left.
        QTest::newRow("text und modus ohne rest") << s("nord") << 1 << s("");
        QTest::newRow("dropdown und text") << s("west") << 3 << s("4");
    }
    void filtern() {
        QFETCH(QString, suche);
        QFETCH(int, modus);
        QFETCH(QString, zeilen);
        const Marktlauf lauf = lauf_mit_funden();
        Json kandidaten = kandidaten_von(lauf);
        // A record without a single field becomes row 5. The dialog has to build and filter it
        // without relying on any key.
        kandidaten.push_back(Json::object());
        MarktErgebnisDialog d(kandidaten, lauf);
        QCOMPARE(d.tabelle->rowCount(), 6);
        // The signals run the filter; the selection and the button stay.
        d.suchfeld->setText(suche);
        // Setting an index or a text that is already there emits no change signal. In the "alles"
        // case the filter is therefore not triggered at all, and the rows have to be visible from
        // construction.
        d.filterwahl->setCurrentIndex(modus);
        QCOMPARE(sichtbar(d.tabelle), zeilen);
        QCOMPARE(d.tabelle->rowCount(), 6);
        // Holds even for "xyz", where no row is visible any more: filtering hides rows but does
        // not touch the selection.
        QCOMPARE(gewaehlte_zeile(d.tabelle), 0);
        QVERIFY(d.btn_zuweisen->isEnabled());
        // Calling it again changes nothing.
        d.filtern();
        QCOMPARE(sichtbar(d.tabelle), zeilen);
        // Back to an empty field and "Alle Ergebnisse": every row again.
        d.suchfeld->clear();
        d.filterwahl->setCurrentIndex(0);
        QCOMPARE(sichtbar(d.tabelle), s("012345"));
    }

    // The English interface labels list-pass sources without the word "dropdown".
    void filtern_dropdown_englisch() {
        // Chosen before the dialog is built, because its cell texts are set during construction.
        sprache::waehlen(QStringLiteral("en"));
        const Marktlauf lauf = lauf_mit_funden();
        MarktErgebnisDialog d(kandidaten_von(lauf), lauf);
        QCOMPARE(d.tabelle->item(2, 3)->text(), sprache::t("Dropdown-Markt"));
        // If both languages had the same label, the filter check below would prove nothing about
        // display texts.
        QVERIFY(d.tabelle->item(2, 3)->text() != s("Dropdown-Markt"));
        d.filterwahl->setCurrentIndex(3);
        // The same rows as in German, so the mode cannot depend on finding the German word in the
        // source cell.
        QCOMPARE(sichtbar(d.tabelle), s("024"));
    }

    // --- Ways out

    void sofort_zuweisen() {
        const Marktlauf lauf = lauf_mit_funden();
        const Json kandidaten = kandidaten_von(lauf);
        MarktErgebnisDialog d(kandidaten, lauf);
        d.show();
        // No row is clicked before: the first row is preselected, so the button works at once and
        // returns candidate 0.
        d.btn_zuweisen->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.ergebnis().fund);
        QCOMPARE(*d.ergebnis().fund, kandidaten[0]);
        QCOMPARE(d.ergebnis().aktion, s(""));
    }

    // Return in the search field filters on and leaves the dialog open.
    void eingabetaste_im_suchfeld() {
        const Marktlauf lauf = lauf_mit_funden();
        MarktErgebnisDialog d(kandidaten_von(lauf), lauf);
        d.show();
        QTest::keyClicks(d.suchfeld, s("nord"));
        // In a QDialog, Return normally triggers a default button, and push buttons become
        // auto-default there. Unhandled, finishing a search text this way could assign a market or
        // close the dialog.
        QTest::keyClick(d.suchfeld, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QVERIFY(!d.ergebnis().fund);
        QCOMPARE(d.ergebnis().aktion, s(""));
    }

    // A row hidden by the filter stays selected and is what the button returns.
    void verborgene_auswahl() {
        const Marktlauf lauf = lauf_mit_funden();
        const Json kandidaten = kandidaten_von(lauf);
        MarktErgebnisDialog d(kandidaten, lauf);
        d.show();
        d.tabelle->selectRow(2);
        // Only row 4 matches "west", so the selected row 2 disappears from view.
        d.suchfeld->setText(s("west"));
        QVERIFY(d.tabelle->isRowHidden(2));
        QCOMPARE(gewaehlte_zeile(d.tabelle), 2);
        QVERIFY(d.btn_zuweisen->isEnabled());
        d.btn_zuweisen->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(*d.ergebnis().fund, kandidaten[2]);
    }

    // Without a selection the button is off, and choosing does nothing.
    void ohne_auswahl() {
        const Marktlauf lauf = lauf_mit_funden();
        MarktErgebnisDialog d(kandidaten_von(lauf), lauf);
        d.show();
        d.tabelle->clearSelection();
        QVERIFY(!d.btn_zuweisen->isEnabled());
        // The signal is emitted directly because a real double click would select the row first
        // and never reach the case without a selection.
        emit d.tabelle->itemDoubleClicked(d.tabelle->item(1, 1));
        QVERIFY(d.isVisible());
        QVERIFY(!d.ergebnis().fund);
        d.tabelle->selectRow(1);
        QVERIFY(d.btn_zuweisen->isEnabled());
    }

    void doppelklick() {
        const Marktlauf lauf = lauf_mit_funden();
        const Json kandidaten = kandidaten_von(lauf);
        MarktErgebnisDialog d(kandidaten, lauf);
        d.show();
        // Cell rectangles and mouse positions are meaningful only once the window is shown and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not
        // to the table. Row 3 differs from the preselected row 0, which shows that the clicked row
        // is returned.
        const QRect zelle = d.tabelle->visualItemRect(d.tabelle->item(3, 2));
        // A double click arrives after the press and release of its first click.
        QTest::mouseClick(d.tabelle->viewport(), Qt::LeftButton, {}, zelle.center());
        QTest::mouseDClick(d.tabelle->viewport(), Qt::LeftButton, {}, zelle.center());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.ergebnis().fund);
        QCOMPARE(*d.ergebnis().fund, kandidaten[3]);
    }

    void neue_adresse() {
        const Marktlauf lauf = lauf_mit_funden();
        MarktErgebnisDialog d(kandidaten_von(lauf), lauf);
        d.show();
        // A find is selected when the search button is pressed, yet the result must carry the
        // action "suchen" and no find.
        QCOMPARE(gewaehlte_zeile(d.tabelle), 0);
        d.btn_suchen->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.ergebnis().fund);
        QCOMPARE(d.ergebnis().aktion, s("suchen"));
    }

    void schliessen_data() {
        QTest::addColumn<int>("weg");
        QTest::newRow("knopf") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("fenster schliessen") << 2;
    }
    void schliessen() {
        QFETCH(int, weg);
        const Marktlauf lauf = lauf_mit_funden();
        MarktErgebnisDialog d(kandidaten_von(lauf), lauf);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Each data row takes exactly one of these three ways, and all have to end as a rejection
        // with an empty result.
        if (weg == 0) d.btn_schliessen->click();
        if (weg == 1) QTest::keyClick(&d, Qt::Key_Escape);
        if (weg == 2) d.close();
        // Rejected is also the value a QDialog starts with, so the result alone would not show
        // that the dialog was closed.
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.ergebnis().fund);
        QCOMPARE(d.ergebnis().aktion, s(""));
    }

    // The real choice runs the dialog modally over its parent.
    void modal_gewaehlt() {
        const Marktlauf lauf = lauf_mit_funden();
        const Json kandidaten = kandidaten_von(lauf);
        QWidget eltern;
        eltern.show();
        QPointer<MarktErgebnisDialog> gesehen;
        // The call below blocks in the dialog's own event loop. A timer set beforehand fires
        // inside that loop, when the dialog is the active modal widget, and operates it from
        // there.
        QTimer::singleShot(0, [&] {
            gesehen = qobject_cast<MarktErgebnisDialog*>(QApplication::activeModalWidget());
            if (!gesehen) return;
            gesehen->tabelle->selectRow(4);
            gesehen->btn_zuweisen->click();
        });
        const Ergebniswahl wahl = marktpruefung::ergebniswahl(&eltern, kandidaten, lauf);
        QVERIFY(wahl.fund);
        QCOMPARE(*wahl.fund, kandidaten[4]);
        // Nothing of the dialog outlives the call.
        QVERIFY(!gesehen);
        QVERIFY(eltern.findChildren<MarktErgebnisDialog*>().isEmpty());
    }

    // A parent closed while the dialog is open takes it along: no choice, no crash.
    void modal_eltern_geschlossen() {
        const Marktlauf lauf = lauf_mit_funden();
        // On the heap, because the timer deletes it while the dialog is still running. After the
        // call the pointer is dangling and must not be used.
        auto* eltern = new QWidget;
        eltern->show();
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<MarktErgebnisDialog*>(QApplication::activeModalWidget())) {
                // Row 1 is selected before the parent goes, so a selection exists that must not be
                // returned as a choice.
                d->tabelle->selectRow(1);
                delete eltern;
            }
        });
        const Ergebniswahl wahl = marktpruefung::ergebniswahl(eltern, kandidaten_von(lauf), lauf);
        QVERIFY(!wahl.fund);
        QCOMPARE(wahl.aktion, s(""));
    }

    // --- The check's entry point

    void ohne_funde_kein_dialog() {
        auto dialog = artikeldialog();
        auto* pruefung = new marktpruefung::Marktpruefung(*dialog);
        int aufrufe = 0;
        marktpruefung::ergebniswahl_fabrik_setzen([&](QWidget*, const Json&, const Marktlauf&) {
            ++aufrufe;
            return Ergebniswahl{};
        });
        Marktlauf lauf;
        // Rejections in both passes, but no find. They do not become candidates, so there is
        // nothing to choose from and the choice must not be called.
        lauf.auto_fehler = {{s("Markt A"), s("kein Preis gefunden")}};
        lauf.fehler = {{s("Profil A"), s("kein Preis gefunden")}};
        lauf.auto_maerkte = {s("Markt A")};
        QVERIFY(!pruefung->_marktcheck_auto_ergebnis_waehlen(lauf));
        QCOMPARE(aufrufe, 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void gewaehlter_fund() {
        // Declared before the dialog so that it outlives it. Time moves only through vorspulen(),
        // which makes delayed work visible and repeatable.
        basis::TestUhr uhr;
        auto dialog = artikeldialog();
        auto* pruefung = new marktpruefung::Marktpruefung(*dialog);
        const Marktlauf lauf = lauf_mit_funden();
        const Json kandidaten = kandidaten_von(lauf);
        QWidget* eltern = nullptr;
        Json gesehen;
        QList<marktpruefung::Eintrag> gesehene_treffer;
        marktpruefung::ergebniswahl_fabrik_setzen([&](QWidget* e, const Json& k, const Marktlauf& l) {
            eltern = e;
            // Copied, because the references passed in are only known to be valid during the call.
            gesehen = k;
            gesehene_treffer = l.treffer;
            return Ergebniswahl{k[1], QString()};
        });
        int suchen = 0;
        websuche_fenster::lauf_setzen([&](const websuche_fenster::Vorgaben&) {
            ++suchen;
            return websuche_fenster::Ergebnis{};
        });
        // Drops what building the dialog may have registered, so the later check sees only what
        // the entry point starts.
        uhr.zuruecksetzen_protokoll();
        const std::optional<Json> fund = pruefung->_marktcheck_auto_ergebnis_waehlen(lauf);
        QCOMPARE(eltern, static_cast<QWidget*>(dialog.get()));
        QCOMPARE(gesehen, kandidaten);
        QVERIFY(gesehene_treffer == lauf.treffer);
        QVERIFY(fund);
        QCOMPARE(*fund, kandidaten[1]);
        // Choosing a find starts nothing.
        QVERIFY(uhr.registrierte().isEmpty());
        // Gives anything delayed the chance to run before the search counter is checked.
        uhr.vorspulen(1000);
        QCOMPARE(suchen, 0);
    }

    void suche_danach_data() {
        QTest::addColumn<bool>("dialog_schliessen");
        QTest::newRow("dialog offen") << false;
        QTest::newRow("dialog vorher geschlossen") << true;
    }
    // The web search opens after the entry point has returned, and never on a closed dialog.
    void suche_danach() {
        QFETCH(bool, dialog_schliessen);
        basis::TestUhr uhr;
        auto dialog = artikeldialog();
        auto* pruefung = new marktpruefung::Marktpruefung(*dialog);
        marktpruefung::ergebniswahl_fabrik_setzen(
            [](QWidget*, const Json&, const Marktlauf&) { return Ergebniswahl{std::nullopt, s("suchen")}; });
        int suchen = 0;
        QWidget* suchfenster_eltern = nullptr;
        websuche_fenster::lauf_setzen([&](const websuche_fenster::Vorgaben& v) {
            ++suchen;
            suchfenster_eltern = v.parent;
            return websuche_fenster::Ergebnis{};
        });
        uhr.zuruecksetzen_protokoll();
        QVERIFY(!pruefung->_marktcheck_auto_ergebnis_waehlen(lauf_mit_funden()));
        // The choice asked for a search, but it is only registered at this point, with a delay of
        // 0, and has not run.
        QCOMPARE(suchen, 0);
        QCOMPARE(uhr.registrierte(), QList<int>{0});
        // Closes the dialog in the gap between the return of the entry point and the delayed
        // start, where the search still lies ahead.
        if (dialog_schliessen) dialog.reset();
        uhr.vorspulen(0);
        QCOMPARE(suchen, dialog_schliessen ? 0 : 1);
        if (!dialog_schliessen) QCOMPARE(suchfenster_eltern, static_cast<QWidget*>(dialog.get()));
        // Nothing stays pending in either case, also when the closed dialog kept the search from
        // opening.
        QCOMPARE(uhr.offene(), 0);
    }

    // The article dialog closed while the choice was open: no find, nothing started.
    void dialog_waehrend_wahl_geschlossen() {
        basis::TestUhr uhr;
        auto dialog = artikeldialog();
        auto* pruefung = new marktpruefung::Marktpruefung(*dialog);
        marktpruefung::ergebniswahl_fabrik_setzen([&](QWidget*, const Json& k, const Marktlauf&) {
            // Destroys the article dialog while the entry point is still waiting for the choice,
            // so on return it must not touch the dialog again.
            dialog.reset();
            // Returns a find and the search action together, so the test shows that both are
            // discarded once the dialog is gone.
            return Ergebniswahl{k[0], s("suchen")};
        });
        uhr.zuruecksetzen_protokoll();
        QVERIFY(!pruefung->_marktcheck_auto_ergebnis_waehlen(lauf_mit_funden()));
        QVERIFY(uhr.registrierte().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included after
// it; otherwise the meta-object code would be missing at link time.
KELVARO_WEBTEST_MAIN(TestMarktpruefungErgebniswahl)
#include "test_marktpruefung_ergebniswahl.moc"
