// The header's column menu: which entries it holds for a click on a column, on the check
// column and beside the last column, what each entry does, and freezing the leading columns
// in the shown order, also from the frozen view's header.
#include "artikelliste/artikelliste.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "rueckfrage/rueckfrage.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using artikelliste::Artikelliste;
using tabellen::ZoomTabelle;

namespace {

// Turns the UTF-8 literals of this source into QString, so umlauts, the quotes „“ and the arrows
// ▲▼ compare equal to what the menu shows.
QString s(const char* text) { return QString::fromUtf8(text); }

// Records every menu entry as a line ("-" a separator, "(x)" disabled, "[ ]"/"[x]" a check
// entry and its state) and chooses the entry with the queued text, as a click would.
class Menuefaenger final : public rueckfrage::Dienst {
public:
    // Registers this object as the dialog service for its lifetime. The destructor clears the
    // registration unconditionally, so two catchers must not overlap: the end of the first would
    // leave the second unregistered.
    Menuefaenger() { rueckfrage::dienst_setzen(this); }
    ~Menuefaenger() override { rueckfrage::dienst_setzen(nullptr); }

    // The bare entry text, without the "[x] " or "(x) " marks that only zeilen carries. Empty
    // means the menu is only recorded, as if it had been dismissed.
    QString waehlen;
    QStringList zeilen;
    QPoint ort;
    int menues = 0;

    QAction* menue(QMenu* m, const QPoint& position) override {
        ++menues;
        ort = position;
        zeilen.clear();
        QAction* gewaehlt = nullptr;
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) {
                zeilen << QStringLiteral("-");
                continue;
            }
            QString zeile = a->text();
            if (a->isCheckable()) zeile = (a->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + zeile;
            if (!a->isEnabled()) zeile = QStringLiteral("(x) ") + zeile;
            zeilen << zeile;
            // The raw action text is compared, and a disabled entry never matches, just as a user
            // could not click it. If several entries had the same text, the last one would win.
            if (!waehlen.isEmpty() && a->text() == waehlen && a->isEnabled()) gewaehlt = a;
        }
        // Triggered only after the loop, so zeilen is complete before the action's handlers run
        // and may change the table. For a check entry, trigger() also flips the tick, as a real
        // click does.
        if (gewaehlt) gewaehlt->trigger();
        return gewaehlt;
    }

    // This and the overrides below answer at once with a "nothing chosen" value, so no modal
    // dialog can block the test run.
    QMessageBox::StandardButton meldung(QWidget*, const rueckfrage::Meldung&) override { return QMessageBox::NoButton; }
    int meldung_wahl(QWidget*, const rueckfrage::Meldung&) override { return -1; }
    std::optional<QString> text_eingabe(QWidget*, const rueckfrage::Eingabe&) override { return std::nullopt; }
    std::optional<QString> auswahl(QWidget*, const rueckfrage::Auswahl&) override { return std::nullopt; }
    QString datei_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QStringList dateien_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString datei_speichern(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString ordner_waehlen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    bool desktop_oeffnen(const QUrl&) override { return false; }
};

// Replaces only the loading step, so the tests work on the real column and menu logic without
// needing any articles.
class Testliste : public Artikelliste {
public:
    using Artikelliste::Artikelliste;
    int ladungen = 0;

private:
    // Writes the current view's columns and lays them out, as the fills do.
    void _tabelle_laden() override {
        ++ladungen;
        ZoomTabelle* t = tabelle();
        const QStringList& spalten = _aktuelle_spalten();
        // The count comes before the captions because a table widget drops labels for columns that
        // do not exist yet. The column setup comes last, when the sections it works on are there.
        t->setColumnCount(static_cast<int>(spalten.size()));
        t->setHorizontalHeaderLabels(spalten);
        t->setRowCount(2);
        _spalten_einrichten(spalten, std::nullopt);
    }
};

struct Aufbau {
    // Members are built in this order and destroyed in reverse. The folder and the database
    // therefore exist before the list that uses them, and outlive the widgets held by halter.
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget halter;
    Testliste* liste = new Testliste(datenbank, theme::palette(false), &halter);
    ZoomTabelle* tabelle = liste->tabelle_bauen(&halter);
    // Records each melden text, so it must be declared after liste, whose pointer it takes.
    QSignalSpy meldungen{liste, &Artikelliste::melden};
    Menuefaenger menue;
    QPoint geklickt;

    Aufbau() {
        auto* rahmen = new QVBoxLayout(&halter);
        rahmen->addWidget(tabelle);
        // Wide enough that no column has to give way; tests about short room shrink the window
        // themselves.
        halter.resize(2400, 400);
        halter.show();
        // Section positions and column widths depend on a laid-out window, so nothing goes on
        // before it is exposed.
        if (!QTest::qWaitForWindowExposed(&halter)) qFatal("nicht sichtbar");
    }

    void ansicht(const char* wert) {
        auto* wahl = halter.findChild<QComboBox*>(QStringLiteral("ansichtswahl"));
        const int index = wahl->findData(QString::fromLatin1(wert));
        // setCurrentIndex emits nothing when the index stays the same, so a view that is already
        // selected is loaded directly. Either way, state stored beforehand is in place when the
        // load runs, which is why tests call speichern first.
        if (wahl->currentIndex() == index)
            liste->tabelle_laden();
        else
            wahl->setCurrentIndex(index);
    }

    // A right click on the header over the logical column (-1: beside the last one).
    void rechtsklick(int spalte, QHeaderView* kopf = nullptr, const QString& waehlen = {}) {
        if (!kopf) kopf = tabelle->horizontalHeader();
        // Twenty pixels past the end of all sections, where no column lies.
        int x = kopf->length() + 20;
        // The middle of the section in the given header: one that starts at 100 and is 60 wide is
        // hit at 130. The column must be visible, since Qt gives no real position for a hidden
        // section.
        if (spalte >= 0) x = kopf->sectionViewportPosition(spalte) + kopf->sectionSize(spalte) / 2;
        // Overwritten on every click, so a choice from an earlier click cannot leak into the next
        // menu.
        menue.waehlen = waehlen;
        geklickt = QPoint(x, 5);
        // The signal is emitted directly instead of sending a mouse event, so the point may even
        // lie outside the visible part of the header.
        emit kopf->customContextMenuRequested(geklickt);
    }

    QString gespeichert(const char* schluessel = "spalten_einzeln") {
        return datenbank.einstellung(QString::fromLatin1(schluessel), QString());
    }
    void speichern(const QString& text, const char* schluessel = "spalten_einzeln") {
        datenbank.einstellung_setzen(QString::fromLatin1(schluessel), text);
    }
    QString letzte_meldung() const { return meldungen.isEmpty() ? QString() : meldungen.last().at(0).toString(); }
};

// The stored column state as exact text. Some tests compare it as a whole, so spacing and key
// order matter: satz("[]") gives {"aufbau_version": 9, "versteckt": [], "breiten": {}, "fixiert":
// []}.
QString satz(const char* versteckt, const char* fixiert = "[]") {
    return s("{\"aufbau_version\": 9, \"versteckt\": %1, \"breiten\": {}, \"fixiert\": %2}").arg(s(versteckt), s(fixiert));
}

// A JSON array whose order counts in the comparisons: showing a column takes its name out in
// place, hiding one appends it at the end.
const char* LEISE = "[\"Währung\", \"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]";

// The column entries of the one-row-per-source view with the quiet columns hidden.
QStringList spalteneintraege_leise() {
    // Eight ticked entries, then the seven named in LEISE unticked, in menu order. The check
    // column has no entry here, so it cannot be hidden from the menu.
    return {s("[x] Eigene Nr."), s("[x] Bezeichnung"), s("[x] Preis"), s("[x] Änderung"), s("[x] Händler"),
            s("[x] Markt / Profil"), s("[x] Bereich"), s("[x] Status"), s("[ ] Währung"), s("[ ] Felder"),
            s("[ ] Letzte Abfrage"), s("[ ] Adresse"), s("[ ] Netto"), s("[ ] Brutto"), s("[ ] Menge")};
}

// The plural message without its number, hence the leading space: s("4") in front gives the full
// text. The singular wording for one column is spelled out where it is expected.
const QString FIX_MELDUNG = s(" linke Spalten fixiert – Rechtsklick auf den Tabellenkopf hebt die Fixierung wieder auf.");

}  // namespace

class TestSpaltenmenue : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the stored state, the clicked column, whether a sort is active, and the
    // complete menu expected. Qt Test pairs this function with eintraege by the _data suffix.
    void eintraege_data() {
        QTest::addColumn<QString>("stand");
        QTest::addColumn<int>("spalte");
        QTest::addColumn<bool>("sortiert");
        QTest::addColumn<QStringList>("erwartet");
        // The part found in every case whatever was clicked. The rows differ only in what stands
        // in front of it.
        const QStringList rest = QStringList{s("(x) Angezeigte Spalten"), "-"} + spalteneintraege_leise() +
                                 QStringList{"-", s("Alle Spalten einblenden"), s("Breiten auf Inhalt zurücksetzen")};
        QTest::newRow("neben-der-letzten") << satz(LEISE) << -1 << false << rest;
        // Lifting the freeze is offered even beside the last column, because it depends on the
        // stored freeze and not on the click.
        QTest::newRow("neben-der-letzten-fixiert")
            << satz(LEISE, "[\"\"]") << -1 << false << QStringList{s("Spaltenfixierung aufheben"), "-"} + rest;
        // The check column can be the end of a freeze but offers no sorting. It has a name of its
        // own in the menu, „Auswahl“.
        QTest::newRow("hakenspalte") << satz(LEISE) << 0 << false
                                     << QStringList{s("Linke Spalten bis „Auswahl“ fixieren"), "-"} + rest;
        QTest::newRow("spalte") << satz(LEISE) << int(vokabular::SPALTE_PREIS) << false
                                << QStringList{s("(x) Sortieren nach „Preis“"), s("Aufsteigend  ▲"), s("Absteigend  ▼"), "-",
                                               s("Linke Spalten bis „Preis“ fixieren"), "-"} + rest;
        QTest::newRow("spalte-sortiert-fixiert")
            << satz(LEISE, "[\"\"]") << int(vokabular::SPALTE_PREIS) << true
            << QStringList{s("(x) Sortieren nach „Preis“"), s("Aufsteigend  ▲"), s("Absteigend  ▼"), s("Sortierung aufheben"), "-",
                           s("Linke Spalten bis „Preis“ fixieren"), s("Spaltenfixierung aufheben"), "-"} + rest;
    }
    void eintraege() {
        QFETCH(QString, stand);
        QFETCH(int, spalte);
        QFETCH(bool, sortiert);
        QFETCH(QStringList, erwartet);
        Aufbau a;
        a.speichern(stand);
        a.ansicht("einzeln");
        // Sorted by another column than the clicked „Preis“: the entry that removes the sort must
        // appear whenever a sort is active, not only on the sorted column.
        if (sortiert) a.liste->_sortieren_setzen(s("Bereich"), false);
        a.rechtsklick(spalte);
        QCOMPARE(a.menue.menues, 1);
        QCOMPARE(a.menue.zeilen, erwartet);
        // Shown where the header was clicked.
        QCOMPARE(a.menue.ort, a.tabelle->horizontalHeader()->mapToGlobal(a.geklickt));
    }

    void letzte_sichtbare_spalte_bleibt() {
        Aufbau a;
        // Hides fourteen of the fifteen columns, so „Bezeichnung“ is the last one shown.
        a.speichern(satz("[\"Eigene Nr.\", \"Preis\", \"Änderung\", \"Händler\", \"Markt / Profil\", \"Bereich\", \"Status\", "
                         "\"Währung\", \"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]"));
        a.ansicht("einzeln");
        a.rechtsklick(-1, nullptr, s("Bezeichnung"));
        // Still ticked but disabled; the catcher puts the disabled mark in front of the tick.
        QVERIFY(a.menue.zeilen.contains(s("(x) [x] Bezeichnung")));
        QVERIFY(a.menue.zeilen.contains(s("[ ] Preis")));
        // The disabled entry cannot be chosen: nothing happened.
        QVERIFY(a.meldungen.isEmpty());
    }

    // Where the room is short the own number gives way: its entry stays ticked (it comes back
    // with the room) and says that it is not in the list now. Unticking it hides it for good,
    // also once the room is back; with the room back an entry that gave way reads plainly.
    void gewichene_spalte_sagt_es() {
        const QString gewichen = s("[x] Eigene Nr. – ausgewichen, kommt mit mehr Platz zurück");
        {
            Aufbau a;
            a.speichern(satz(LEISE));
            // Narrowed before the view is loaded, so the first column layout already meets the
            // short room.
            a.halter.resize(560, 400);
            a.ansicht("einzeln");
            // Giving way may follow only once events are processed, so the check is repeated until
            // it holds or times out.
            QTRY_VERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
            a.rechtsklick(-1);
            QVERIFY2(a.menue.zeilen.contains(gewichen), qPrintable(a.menue.zeilen.join(u'|')));
            QVERIFY(a.menue.zeilen.contains(s("[x] Bezeichnung")));
            // Wider, it comes back, and the entry reads as every shown one.
            a.halter.resize(2400, 400);
            QTRY_VERIFY(!a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
            a.rechtsklick(-1);
            QVERIFY(a.menue.zeilen.contains(s("[x] Eigene Nr.")));
        }
        // A fresh fixture with the original state. The first one had to end with its block,
        // otherwise its catcher would later unregister this one.
        Aufbau a;
        a.speichern(satz(LEISE));
        a.halter.resize(560, 400);
        a.ansicht("einzeln");
        QTRY_VERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
        // mid(4) cuts off the recorded "[x] " and leaves the entry's real text. Choosing it
        // unticks the entry.
        a.rechtsklick(-1, nullptr, gewichen.mid(4));
        QVERIFY(a.gespeichert().contains(s("\"Eigene Nr.\"")));
        a.halter.resize(2400, 400);
        // The number column is meant to stay hidden, so its return cannot signal that the room is
        // back. The viewport width is awaited instead.
        QTRY_VERIFY(!a.tabelle->isColumnHidden(vokabular::SPALTE_BEZEICHNUNG) && a.tabelle->viewport()->width() > 2000);
        // A reload with plenty of room shows that the column is now hidden by the stored choice
        // and not by lack of space.
        a.liste->tabelle_laden();
        QVERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
        a.rechtsklick(-1);
        QVERIFY(a.menue.zeilen.contains(s("[ ] Eigene Nr.")));
    }

    void gruppe_zeigt_anzeigenamen_und_sortiert_nach_beschriftung() {
        Aufbau a;
        a.ansicht("gruppe");
        a.rechtsklick(vokabular::GRUPPE_BESTER_PREIS(), nullptr, s("Absteigend  ▼"));
        QCOMPARE(a.menue.zeilen.first(), s("(x) Sortieren nach „Niedrigster Preis brutto“"));
        // A two-line header is one line in the menu, a word broken at its hyphen whole again.
        QVERIFY(a.menue.zeilen.contains(s("[x] Niedrigster Preis brutto")));
        QVERIFY(a.menue.zeilen.contains(s("[ ] Händler-Art.-Nr.")));
        // Checked first, because QVERIFY leaves the test on failure and the lines below
        // dereference the result.
        QVERIFY(a.liste->sortierung());
        // The sort keeps the column's caption „Bester Preis“, while the menu shows its display
        // name „Niedrigster Preis brutto“.
        QCOMPARE(a.liste->sortierung()->name, s("Bester Preis"));
        QCOMPARE(a.liste->sortierung()->ab, true);
    }

    void eintraege_rufen_ihre_befehle_data() {
        QTest::addColumn<int>("spalte");
        QTest::addColumn<QString>("eintrag");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("einblenden") << -1 << s("Währung")
            << satz("[\"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]")
            << s("Spalte „Währung“ eingeblendet.");
        // „Preis“ lands behind the seven names already hidden, not at its place in the table.
        QTest::newRow("ausblenden") << -1 << s("Preis")
            << satz("[\"Währung\", \"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\", \"Preis\"]")
            << s("Spalte „Preis“ ausgeblendet – Rechtsklick auf den Tabellenkopf holt sie zurück.");
        QTest::newRow("alle") << -1 << s("Alle Spalten einblenden") << satz("[]") << s("Alle Spalten eingeblendet.");
        // The stored widths are empty before and after, so this row checks the message and that
        // the hidden columns are left alone.
        QTest::newRow("breiten") << -1 << s("Breiten auf Inhalt zurücksetzen") << satz(LEISE)
                                 << s("Spaltenbreiten wieder aus dem Inhalt berechnet.");
        // Sorting is not part of the stored column state, which must stay exactly as it was.
        QTest::newRow("aufsteigend") << int(vokabular::SPALTE_STATUS) << s("Aufsteigend  ▲") << satz(LEISE)
                                     << s("Sortiert nach „Status“ (aufsteigend).");
        QTest::newRow("hakenspalte-fixieren") << 0 << s("Linke Spalten bis „Auswahl“ fixieren") << satz(LEISE, "[\"\"]")
                                              << s("1 linke Spalte fixiert – Rechtsklick auf den Tabellenkopf hebt die Fixierung wieder auf.");
    }
    void eintraege_rufen_ihre_befehle() {
        QFETCH(int, spalte);
        QFETCH(QString, eintrag);
        QFETCH(QString, gespeichert);
        QFETCH(QString, meldung);
        Aufbau a;
        a.speichern(satz(LEISE));
        a.ansicht("einzeln");
        a.rechtsklick(spalte, nullptr, eintrag);
        QCOMPARE(a.gespeichert(), gespeichert);
        QCOMPARE(a.letzte_meldung(), meldung);
    }

    void fixieren_folgt_der_gezeigten_reihenfolge() {
        Aufbau a;
        a.speichern(satz("[\"Bezeichnung\"]"));
        a.ansicht("einzeln");
        // Shown: check, Preis, Eigene Nr., (Bezeichnung hidden), Händler, Änderung, ...
        QHeaderView* kopf = a.tabelle->horizontalHeader();
        // Moves work on visual positions, which also count hidden sections. „Preis“ goes right
        // behind the check column; „Händler“ then goes to position 4, because the hidden
        // „Bezeichnung“ still occupies position 3.
        kopf->moveSection(kopf->visualIndex(vokabular::SPALTE_PREIS), 1);
        kopf->moveSection(kopf->visualIndex(vokabular::SPALTE_SHOP), 4);
        a.rechtsklick(vokabular::SPALTE_SHOP, nullptr, s("Linke Spalten bis „Händler“ fixieren"));
        // Names are stored in shown order and the hidden „Bezeichnung“ is skipped, so the freeze
        // covers four columns: check, „Preis“, „Eigene Nr.“ and „Händler“.
        QVERIFY(a.gespeichert().contains(s("\"fixiert\": [\"\", \"Preis\", \"Eigene Nr.\", \"Händler\"]")));
        QCOMPARE(a.letzte_meldung(), s("4") + FIX_MELDUNG);
        QCOMPARE(a.tabelle->fixierte_spalten(),
                 (QList<int>{0, vokabular::SPALTE_PREIS, vokabular::SPALTE_NUMMER, vokabular::SPALTE_SHOP}));

        // A second freeze replaces the first, here from the frozen view's own header, whose
        // order is not the table's.
        QHeaderView* fixkopf = a.tabelle->fixieransicht->horizontalHeader();
        QVERIFY(a.tabelle->fixieransicht->isVisible());
        // The click position is computed from the frozen header, but the freeze must follow the
        // table's order: check and „Preis“, two columns.
        a.rechtsklick(vokabular::SPALTE_PREIS, fixkopf, s("Linke Spalten bis „Preis“ fixieren"));
        QVERIFY(a.gespeichert().contains(s("\"fixiert\": [\"\", \"Preis\"]")));
        QCOMPARE(a.letzte_meldung(), s("2") + FIX_MELDUNG);
        QCOMPARE(a.tabelle->fixierte_spalten(), (QList<int>{0, vokabular::SPALTE_PREIS}));
    }

    void fixieren_mit_fremder_beschriftung_tut_nichts() {
        Aufbau a;
        a.ansicht("einzeln");
        // Nothing was stored by the test itself, so the state after loading is taken as the
        // reference.
        const QString stand = a.gespeichert();
        // Called directly, because the caption belongs to the grouped view. An unknown caption
        // must neither change the stored state nor send a message.
        a.liste->_spalten_fixieren_bis(s("Bester Preis"));  // a grouped caption
        QCOMPARE(a.gespeichert(), stand);
        QVERIFY(a.meldungen.isEmpty());
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc include after it is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSpaltenmenue)
#include "test_spaltenmenue.moc"
