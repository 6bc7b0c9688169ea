// The article list's search groups and its chip row: committing the typed term, the group
// operations the chips call (with and without reload), and the rebuilt row of search chips,
// "ODER" labels and filter chips, also while a chip is being dragged.
#include "artikelliste/artikelliste.h"
#include "basis/json.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "suchchip/suchchip.h"
#include "suchgruppen/suchgruppen.h"
#include "theme/farben.h"
#include "theme/fluss.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using artikelliste::Artikelliste;
using suchgruppen::Gruppenliste;
using suchchip::SuchChip;
using suchgruppen::Suchbegriff;
using suchgruppen::Suchgruppe;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Passes the text on as UTF-8 bytes, so umlauts in a test's JSON survive the step into
// std::string.
basis::Json json(const QString& text) { return basis::json_lesen(text.toStdString()); }

// The groups in their compact serialised form, for comparison with a table's text.
QString gruppentext(const Gruppenliste& gruppen) {
    // Compact style puts no blanks between tokens, so expected texts must be written the same way:
    // a plain term is a bare string, an exact one an object, as in
    // [["a",{"text":"b","exakt":true}]].
    return basis::json_qtext(suchgruppen::_suchgruppen_serialisieren(gruppen), basis::JsonStil::kompakt);
}

// A list whose loader does what the real one does for the chip row: it rebuilds it.
class Testliste : public Artikelliste {
public:
    using Artikelliste::Artikelliste;
    // Counts runs of the loader. Setting up a test also reloads, so tests that check the count set
    // it back to 0 right before the step they measure.
    int geladen = 0;

private:
    // Replaces the real load completely, so no table has to be built for these tests. The base
    // class reaches it through the virtual call, which is why it can stay private.
    void _tabelle_laden() override {
        ++geladen;
        _filterchips_aktualisieren();
    }
};

// The member order matters. The list's initialiser uses the database and the holder, so both must
// come first. Destruction runs backwards: the holder goes first and takes the list with it while
// the database and the data folder still exist.
struct Aufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget halter;
    // Owned by the holder as its Qt parent; nothing here may delete it.
    Testliste* liste = new Testliste(datenbank, theme::palette(false), &halter);

    Aufbau() {
        auto* rahmen = new QVBoxLayout(&halter);
        // Adding the bar to the layout makes it a child of the holder. The lookups below search by
        // object name from there and would return null without it.
        rahmen->addWidget(liste->filterleiste());
    }
    QLineEdit* suche() { return halter.findChild<QLineEdit*>(QStringLiteral("suche")); }
    QComboBox* feld(const char* name) { return halter.findChild<QComboBox*>(QString::fromLatin1(name)); }
    Flussbereich* reihe() { return halter.findChild<Flussbereich*>(QStringLiteral("filterchips")); }
    // Sets the committed groups (a stored view does that) without counting its reload.
    void gruppen(const char* roh) {
        // Wraps the groups in a minimal stored view: [["a"]] becomes
        // {"name":"x","suchgruppen":[["a"]]}. Applying a view also sets the four filter choices,
        // so a test that wants a choice has to make it after this call.
        liste->filteransicht_anwenden(json(s(R"({"name":"x","suchgruppen":)") + s(roh) + "}"));
        liste->geladen = 0;
    }
    // The row's widgets in layout order: "S:<group text>" for a search chip, "ODER" labels by
    // their text, filter chips by their caption.
    QStringList inhalt() {
        QStringList teile;
        // An item without a widget, such as a stretch, gives a null pointer here; all three casts
        // then fail and it is listed as "?".
        Flusszeile* zeile = reihe()->zeile;
        for (int i = 0; i < zeile->count(); ++i) {
            QWidget* w = zeile->itemAt(i)->widget();
            // Tested first, so that a search chip gets its "S:" mark whichever widget class it is
            // built on.
            if (auto* chip = qobject_cast<SuchChip*>(w))
                teile << "S:" + chip->gruppentext();
            else if (auto* label = qobject_cast<QLabel*>(w))
                teile << label->text();
            else if (auto* knopf = qobject_cast<QPushButton*>(w))
                teile << knopf->text();
            else
                teile << QStringLiteral("?");
        }
        return teile;
    }
    template <typename T>
    T* im_zeile(int stelle) {
        // Gives null if the widget there has another type. The position itself must exist, because
        // the item is dereferenced unchecked. "ODER" labels count too: with two groups the second
        // chip is at 2, not 1.
        return qobject_cast<T*>(reihe()->zeile->itemAt(stelle)->widget());
    }
};

// Carries out all pending deleteLater() calls at once. The tests run inside one function without
// returning to the main event loop, so they have to ask for this to see the old widgets go.
void spaete_loeschungen() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void maus(QWidget* w, QEvent::Type typ, QPoint p, Qt::MouseButton knopf, Qt::MouseButtons gehalten) {
    // `knopf` is the button that caused the event, `gehalten` the buttons down after it. A move
    // therefore has no causing button but a held one, and a release the reverse.
    QMouseEvent e(typ, QPointF(p), QPointF(w->mapToGlobal(p)), knopf, gehalten, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Presses on `chip`, moves far enough to start its drag and releases.
void ziehen(SuchChip* chip) {
    const QPoint start(4, 4);
    maus(chip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // 40 pixels is well above Qt's default drag distance of 10. The event is sent synchronously,
    // so the whole drag, including a drop and the row's rebuild, is over when this returns.
    maus(chip, QEvent::MouseMove, start + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    // The chip is used once more after its drag, so a rebuild during the move may only schedule
    // its deletion. Deleting it directly would leave a dangling pointer here.
    maus(chip, QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
}

}  // namespace

// Qt Test runs each private slot as a test, once per row if a matching _data slot exists. Each run
// builds its own fixture; the only state shared between runs is the static drag executor.
class TestListeSuche : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every data row, also after a failed check. The drag test's
    // executor captures local variables by reference, so it must not stay set once that function
    // has returned.
    void cleanup() { SuchChip::drag_ausfuehrer_setzen(nullptr); }

    // --- Committing the typed term -------------------------------------------------------

    void festschreiben_data() {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("getippt");
        QTest::addColumn<QString>("nachher");
        QTest::newRow("leer") << "[]" << "" << "[]";
        // A term of nothing but blanks and tabs adds no group, yet Enter still empties the field
        // and reloads once, as the common checks demand.
        QTest::newRow("nur-blanks") << R"([["a"]])" << " \t " << R"([["a"]])";
        // Only the outer blanks are cut. The two blanks inside stay and do not split the input: "
        // Rote  Milch " becomes the single term "Rote  Milch" in a group of its own.
        QTest::newRow("ein-begriff-nicht-geteilt") << R"([["a"]])" << "  Rote  Milch "
                                                   << R"([["a"],["Rote  Milch"]])";
        QTest::newRow("schreibweise-bleibt") << "[]" << "MiLcH" << R"([["MiLcH"]])";
        // Terms are compared without regard to case. "MILCH" is already there as "milch", so the
        // groups keep their order and the older spelling.
        QTest::newRow("doppelt-bis-auf-gross-klein") << R"([["milch"],["b"]])" << "MILCH"
                                                     << R"([["milch"],["b"]])";
        // The exact flag is part of a term's identity, so a plain "milch" is no duplicate of the
        // exact one and is added.
        QTest::newRow("genauer-begriff-ist-ein-anderer")
            << R"([[{"text":"milch","exakt":true}]])" << "milch" << R"([[{"text":"milch","exakt":true}],["milch"]])";
        // Duplicates are looked for among whole groups: ["a"] differs from ["a","b"] although the
        // term occurs in it.
        QTest::newRow("teil-einer-gruppe-ist-neu") << R"([["a","b"]])" << "a" << R"([["a","b"],["a"]])";
    }
    void festschreiben() {
        QFETCH(QString, vorher);
        QFETCH(QString, getippt);
        QFETCH(QString, nachher);
        Aufbau a;
        a.halter.show();
        // hasFocus() is only true inside the active window, so the focus check below depends on
        // this activation and the wait for it.
        QApplication::setActiveWindow(&a.halter);
        QVERIFY(QTest::qWaitForWindowActive(&a.halter));
        a.gruppen(vorher.toUtf8().constData());
        a.suche()->setText(getippt);
        // Setting the text has already caused a reload of its own; from here on only what Enter
        // does is counted.
        a.liste->geladen = 0;
        QSignalSpy text(a.suche(), &QLineEdit::textChanged);
        // Takes the focus away so that the later check proves that Enter gives it back. The key
        // still arrives, because keyClick sends it straight to the given widget.
        a.suche()->clearFocus();

        QTest::keyClick(a.suche(), Qt::Key_Return);

        QCOMPARE(gruppentext(a.liste->suchgruppen()), nachher);
        QVERIFY(a.suche()->text().isEmpty());
        // Exactly the one reload: emptying the field reloads nothing of its own.
        QCOMPARE(a.liste->geladen, 1);
        QVERIFY(!a.suche()->signalsBlocked());
        QVERIFY(a.suche()->hasFocus());
        // The new term's chip is the last search chip.
        const Gruppenliste gruppen = a.liste->suchgruppen();
        // Without groups the row is empty, and last() must not be called on an empty list.
        if (!gruppen.isEmpty()) {
            const QStringList inhalt = a.inhalt();
            // Takes the expected text from a throwaway chip, so the test does not repeat how a
            // chip words its group. In the duplicate row nothing was added and the last group is
            // simply "b".
            QCOMPARE(inhalt.last(), "S:" + SuchChip(gruppen.last(), nullptr).gruppentext());
        }
        // Typing again reloads: the field's signals are back.
        a.suche()->setText(QStringLiteral("x"));
        QCOMPARE(a.liste->geladen, 2);
    }

    // --- The group operations ------------------------------------------------------------

    void operationen_data() {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("erste");   // a group
        QTest::addColumn<QString>("zweite");  // a group, or the term as a one-term group
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<int>("geladen");

        const char* drei = R"([["a"],["b"],["c"]])";
        QTest::newRow("entfernen") << drei << "entfernen" << R"(["b"])" << "" << R"([["a"],["c"]])" << 1;
        // Removal reloads even when nothing matched. The other operations reload only if the
        // groups changed, which the rows with a count of 0 below pin down.
        QTest::newRow("entfernen-fehlt-laedt-trotzdem")
            << drei << "entfernen" << R"(["x"])" << "" << R"([["a"],["b"],["c"]])" << 1;
        // A group is found by its terms in their order, so ["b","a"] does not match ["a","b"] and
        // nothing is removed.
        QTest::newRow("entfernen-nur-gleiche-reihenfolge")
            << R"([["a","b"]])" << "entfernen" << R"(["b","a"])" << "" << R"([["a","b"]])" << 1;

        // The first group names the one to change, the second column the term within it. Only "b"
        // becomes exact; "a" and the positions stay as they were.
        QTest::newRow("modus-genau") << R"([["a","b"]])" << "genau" << R"(["a","b"])" << R"(["b"])"
                                     << R"([["a",{"text":"b","exakt":true}]])" << 1;
        QTest::newRow("modus-schon-so") << R"([["a"]])" << "enthaelt" << R"(["a"])" << R"(["a"])" << R"([["a"]])"
                                        << 0;
        QTest::newRow("modus-begriff-fehlt") << R"([["a"]])" << "genau" << R"(["a"])" << R"(["z"])" << R"([["a"]])"
                                             << 0;
        QTest::newRow("modus-gruppe-fehlt") << R"([["a"]])" << "genau" << R"(["q"])" << R"(["a"])" << R"([["a"]])"
                                            << 0;
        // The switched term meets an exact twin further right: one exact term stays, at the
        // left position, written as the switched term.
        QTest::newRow("modus-zwilling-rechts")
            << R"([["Milch","x",{"text":"MILCH","exakt":true}]])" << "genau" << R"(["Milch","x",{"text":"MILCH","exakt":true}])"
            << R"(["Milch"])" << R"([[{"text":"Milch","exakt":true},"x"]])" << 1;
        // The changed group now equals another one: the one further left stays.
        QTest::newRow("modus-macht-gruppen-gleich")
            << R"([[{"text":"a","exakt":true}],["a"]])" << "genau" << R"(["a"])" << R"(["a"])"
            << R"([[{"text":"a","exakt":true}]])" << 1;

        // The dragged group's terms are appended to the target's, and the result takes the place
        // of whichever stood further left. "a" dropped on "c" thus gives ["c","a"] at position 0,
        // ahead of "b".
        QTest::newRow("verknuepfen-erste-auf-dritte")
            << drei << "verknuepfen" << R"(["a"])" << R"(["c"])" << R"([["c","a"],["b"]])" << 1;
        QTest::newRow("verknuepfen-dritte-auf-erste")
            << drei << "verknuepfen" << R"(["c"])" << R"(["a"])" << R"([["a","c"],["b"]])" << 1;
        // The target's spelling wins: its "b" comes first, so the dragged "B" is dropped as a
        // duplicate and only "c" is appended.
        QTest::newRow("verknuepfen-doppelte-begriffe-fallen")
            << R"([["a","b"],["B","c"]])" << "verknuepfen" << R"(["B","c"])" << R"(["a","b"])" << R"([["a","b","c"]])"
            << 1;
        QTest::newRow("verknuepfen-mit-sich") << drei << "verknuepfen" << R"(["a"])" << R"(["a"])" << drei << 0;
        QTest::newRow("verknuepfen-ziel-fehlt") << drei << "verknuepfen" << R"(["a"])" << R"(["z"])" << drei << 0;

        // Each term becomes a group at the spot of the old one, in the same order, and an exact
        // term stays exact.
        QTest::newRow("trennen-mitte") << R"([["a"],["x",{"text":"y","exakt":true},"z"],["b"]])" << "trennen"
                                       << R"(["x",{"text":"y","exakt":true},"z"])" << ""
                                       << R"([["a"],["x"],[{"text":"y","exakt":true}],["z"],["b"]])" << 1;
        QTest::newRow("trennen-ein-begriff") << drei << "trennen" << R"(["b"])" << "" << drei << 0;
        QTest::newRow("trennen-fehlt") << drei << "trennen" << R"(["a","b"])" << "" << drei << 0;
        // Splitting first gives b, a, b, a. Equal groups are then reduced to the one further left,
        // which leaves b, a.
        QTest::newRow("trennen-mit-gleichen-gruppen")
            << R"([["b"],["a","b"],["a"]])" << "trennen" << R"(["a","b"])" << "" << R"([["b"],["a"]])" << 1;
    }
    void operationen() {
        QFETCH(QString, vorher);
        QFETCH(QString, operation);
        QFETCH(QString, erste);
        QFETCH(QString, zweite);
        QFETCH(QString, nachher);
        QFETCH(int, geladen);
        Aufbau a;
        a.gruppen(vorher.toUtf8().constData());
        const auto gruppe = [](const QString& roh) {
            // The table holds one group, the parser's counterpart expects a list: ["b"] is wrapped
            // to [["b"]], normalised, and its first entry taken.
            return suchgruppen::_suchgruppen_normalisieren(json("[" + roh + "]")).value(0);
        };
        const Suchgruppe g1 = gruppe(erste);
        Artikelliste& liste = *a.liste;
        if (operation == "entfernen") {
            liste._such_gruppe_entfernen(g1);
        } else if (operation == "genau" || operation == "enthaelt") {
            // The second value(0) takes the term out of the one-term group from the table. The
            // flag is true for "genau" and false for "enthaelt".
            liste._such_begriff_modus_setzen(g1, gruppe(zweite).value(0), operation == "genau");
        } else if (operation == "verknuepfen") {
            liste._such_gruppen_verknuepfen(g1, gruppe(zweite));
        } else {
            liste._such_gruppe_trennen(g1);
        }
        QCOMPARE(gruppentext(liste.suchgruppen()), nachher);
        // Read through the fixture because the reference above has the base type, which lacks the
        // counter.
        QCOMPARE(a.liste->geladen, geladen);
    }

    // --- The chip row --------------------------------------------------------------------

    void reihe_ohne_alles_ist_leer_und_verborgen() {
        Aufbau a;
        a.liste->tabelle_laden();
        QCOMPARE(a.reihe()->zeile->count(), 0);
        // isHidden() tells whether the row itself was hidden. isVisible() would prove nothing,
        // since the holder is never shown in this test.
        QVERIFY(a.reihe()->isHidden());
    }

    void suchchips_mit_oder_dazwischen_data() {
        QTest::addColumn<QString>("gruppen");
        QTest::addColumn<QStringList>("inhalt");
        QTest::newRow("eine") << R"([["milch"]])" << QStringList{"S:milch"};
        // Terms within a group are joined by "UND", groups separated by an "ODER" label, and an
        // exact term is marked with "= ". Three groups therefore make five widgets.
        QTest::newRow("drei") << R"([["a"],["b","c"],[{"text":"X-1","exakt":true}]])"
                              << QStringList{"S:a", "ODER", s("S:b UND c"), "ODER", "S:= X-1"};
        // The row shows the normal form, whatever the stored groups held.
        QTest::newRow("normalisiert") << R"([[" a "],["A"],[],["b"]])" << QStringList{"S:a", "ODER", "S:b"};
    }
    void suchchips_mit_oder_dazwischen() {
        QFETCH(QString, gruppen);
        QFETCH(QStringList, inhalt);
        Aufbau a;
        a.gruppen(gruppen.toUtf8().constData());
        a.liste->tabelle_laden();
        QCOMPARE(a.inhalt(), inhalt);
        QVERIFY(!a.reihe()->isHidden());
        if (inhalt.size() > 1) {
            auto* oder = a.im_zeile<QLabel>(1);
            QCOMPARE(oder->property("rolle").toString(), QStringLiteral("hinweis"));
            QCOMPARE(oder->toolTip(), s("Mindestens eine der Suchgruppen muss passen."));
        }
        auto* chip = a.im_zeile<SuchChip>(0);
        // The chip refers to the list through the Suchgruppenfenster base; the cast gives both
        // pointers the same type for the comparison.
        QCOMPARE(chip->fenster, static_cast<suchchip::Suchgruppenfenster*>(a.liste));
        QCOMPARE(chip->parentWidget(), a.reihe());
    }

    void filterchips_in_ihrer_reihenfolge() {
        Aufbau a;
        Artikelliste& liste = *a.liste;
        // Groups first, then the last-run filter: a view sets the four choices, and so does
        // the last-run filter.
        a.gruppen(R"([["milch"]])");
        // The empty id set is an active filter and not the same as having none, which is why the
        // chip below must appear.
        liste.lauf_filter_setzen(QSet<qint64>{}, QString());
        // Each box starts with one entry for "no choice", so the added one gets index 1. The
        // chip's caption uses the entry's visible text including the count, not the data behind
        // it.
        a.feld("filter_shop")->addItem(s("shop-a.test  (3)"), QStringLiteral("shop-a.test"));
        a.feld("filter_bereich")->addItem(s("Küche"), s("Küche"));
        a.feld("filter_profil")->addItem(s("Standard  (2)"), QStringLiteral("Standard"));
        a.feld("filter_shop")->setCurrentIndex(1);
        a.feld("filter_bereich")->setCurrentIndex(1);
        a.feld("filter_profil")->setCurrentIndex(1);
        a.feld("filter_zustand")->setCurrentIndex(1);

        // An empty id collection still shows its chip; no name gives "Ergebnis".
        QCOMPARE(a.inhalt(), (QStringList{"S:milch", s("Letzte Abfrage: Ergebnis  ×"),
                                          s("Händler: shop-a.test  (3)  ×"), s("Bereich: Küche  ×"),
                                          s("Markt / Profil: Standard  (2)  ×"), s("Zustand: Nur geänderte  ×")}));
        // Position 0 is the search chip; 1 to 5 are the five filter chips in the order checked
        // above.
        for (int i = 1; i < 6; ++i) {
            auto* knopf = a.im_zeile<QPushButton>(i);
            QCOMPARE(knopf->property("rolle").toString(), QStringLiteral("filterchip"));
            QCOMPARE(knopf->parentWidget(), a.reihe());
        }

        // The state chip resets only its own choice; the reload drops it from the row.
        a.im_zeile<QPushButton>(5)->click();
        QCOMPARE(a.feld("filter_zustand")->currentText(), s("Alle Zustände"));
        QCOMPARE(a.feld("filter_shop")->currentIndex(), 1);
        QCOMPARE(a.feld("filter_bereich")->currentIndex(), 1);
        QCOMPARE(a.feld("filter_profil")->currentIndex(), 1);
        QCOMPARE(a.inhalt().size(), 5);
        QVERIFY(!a.inhalt().contains(s("Zustand: Nur geänderte  ×")));

        // The last-run chip ends that filter.
        a.im_zeile<QPushButton>(1)->click();
        QVERIFY(!liste.lauf_filter_ids());
        // With the last-run chip gone, the shop chip moves up from position 2 to 1.
        QCOMPARE(a.inhalt().at(1), s("Händler: shop-a.test  (3)  ×"));
        spaete_loeschungen();
    }

    void nur_filterchips_zeigen_die_reihe() {
        Aufbau a;
        // Index 0 stands for all states and shows no chip; a change to any other index reloads and
        // puts the chip in the row.
        a.feld("filter_zustand")->setCurrentIndex(3);  // reloads
        QCOMPARE(a.inhalt(), QStringList{s("Zustand: Nur mit Problemen  ×")});
        QVERIFY(!a.reihe()->isHidden());
        a.feld("filter_zustand")->setCurrentIndex(0);
        QCOMPARE(a.reihe()->zeile->count(), 0);
        QVERIFY(a.reihe()->isHidden());
    }

    void neuaufbau_loescht_die_alten_teile_spaeter() {
        Aufbau a;
        a.gruppen(R"([["a"],["b"]])");
        a.liste->tabelle_laden();
        // A QPointer turns null when its widget is destroyed, so the test can tell "only
        // scheduled" from "gone" without touching freed memory.
        QPointer<SuchChip> alt = a.im_zeile<SuchChip>(0);
        QPointer<QLabel> oder = a.im_zeile<QLabel>(1);
        // A right-aligned tail left in the layout is reset by the rebuild.
        a.reihe()->zeile->addStretch();
        a.liste->tabelle_laden();
        QVERIFY(!a.reihe()->zeile->rechts_ab());
        QVERIFY(alt);  // still there: only scheduled
        QVERIFY(alt->isHidden());
        // The old chip still exists at this point, so a new one cannot have the same address.
        QVERIFY(a.im_zeile<SuchChip>(0) != alt.data());
        spaete_loeschungen();
        QVERIFY(!alt);
        QVERIFY(!oder);
        // findChildren also finds hidden widgets outside the layout. Two chips, not four, shows
        // that the old pair has really left the row.
        QCOMPARE(a.reihe()->findChildren<SuchChip*>().size(), 2);
    }

    void klick_auf_suchchip_entfernt_seine_gruppe() {
        Aufbau a;
        a.gruppen(R"([["a"],["b"],["c"]])");
        a.liste->tabelle_laden();
        QPointer<SuchChip> chip = a.im_zeile<SuchChip>(2);  // "b"
        // The click rebuilds the row from inside the chip's own click handler.
        chip->click();
        QCOMPARE(gruppentext(a.liste->suchgruppen()), s(R"([["a"],["c"]])"));
        QCOMPARE(a.inhalt(), (QStringList{"S:a", "ODER", "S:c"}));
        spaete_loeschungen();
        QVERIFY(!chip);
    }

    void neuaufbau_waehrend_eines_drags_data() {
        QTest::addColumn<bool>("ablegen");
        QTest::newRow("ohne-ablage") << false;
        QTest::newRow("auf-anderen-chip") << true;
    }
    void neuaufbau_waehrend_eines_drags() {
        QFETCH(bool, ablegen);
        Aufbau a;
        a.halter.resize(800, 200);
        a.halter.show();
        a.gruppen(R"([["a"],["b"]])");
        a.liste->tabelle_laden();
        QVERIFY(QTest::qWaitForWindowExposed(&a.halter));
        QPointer<SuchChip> erster = a.im_zeile<SuchChip>(0);
        QPointer<SuchChip> zweiter = a.im_zeile<SuchChip>(2);
        a.liste->geladen = 0;

        bool flagge = false;
        QStringList inhalt_im_drag;
        bool teile_blieben = false;
        // Takes the place of the drag's blocking run: it is called in the middle of ziehen()'s
        // mouse move and its return value is the drag's result.
        SuchChip::drag_ausfuehrer_setzen([&](QDrag& drag) {
            flagge = a.liste->suchchip_drag_aktiv();
            // A reload meanwhile (a timer, a filter) leaves the row alone.
            a.feld("filter_zustand")->setCurrentIndex(1);
            a.liste->_filterchips_aktualisieren();
            // Compares the widgets themselves, since a rebuilt row would show the same texts with
            // different chips.
            teile_blieben = a.im_zeile<SuchChip>(0) == erster.data() && a.im_zeile<SuchChip>(2) == zweiter.data();
            inhalt_im_drag = a.inhalt();
            if (ablegen) {
                QDropEvent drop(QPointF(zweiter->rect().center()), Qt::MoveAction, drag.mimeData(), Qt::LeftButton,
                                Qt::NoModifier);
                // event() is protected in QWidget but public in QObject. The call is virtual, so
                // the chip's own handling still runs.
                static_cast<QObject*>(zweiter.data())->event(&drop);
            }
            return ablegen ? Qt::MoveAction : Qt::IgnoreAction;
        });
        ziehen(erster);

        QVERIFY(flagge);
        QVERIFY(teile_blieben);
        QCOMPARE(inhalt_im_drag, (QStringList{"S:a", "ODER", "S:b"}));
        QVERIFY(!a.liste->suchchip_drag_aktiv());
        if (ablegen) {
            // "a" was dropped on "b", so the target's term comes first.
            QCOMPARE(gruppentext(a.liste->suchgruppen()), s(R"([["b","a"]])"));
            QCOMPARE(a.inhalt(), (QStringList{s("S:b UND a"), s("Zustand: Nur geänderte  ×")}));
            QCOMPARE(a.liste->geladen, 2);  // the state choice, then the link
        } else {
            // The drag ended without a drop: the chip rebuilt the row itself, now with the
            // state chip that the reload during the drag could not show.
            QCOMPARE(gruppentext(a.liste->suchgruppen()), s(R"([["a"],["b"]])"));
            QCOMPARE(a.inhalt(), (QStringList{"S:a", "ODER", "S:b", s("Zustand: Nur geänderte  ×")}));
            // Only the state choice ran the loader. The rebuild at the end of the drag updates the
            // row directly and adds nothing to the count.
            QCOMPARE(a.liste->geladen, 1);
        }
        spaete_loeschungen();
        // Both branches end in a rebuild, so the dragged chip has been replaced either way.
        QVERIFY(!erster);
    }

    // The chip's own menu removes its group: the rebuild schedules the chip for deletion
    // while the chip is still inside its menu; it must not go before the menu has returned.
    void chipmenue_entfernt_die_eigene_gruppe() {
        Aufbau a;
        a.halter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a.halter));
        a.gruppen(R"([["a"],["b"]])");
        a.liste->tabelle_laden();
        QCoreApplication::processEvents();
        QPointer<SuchChip> chip = a.im_zeile<SuchChip>(0);
        bool im_menue = false;
        bool zu_frueh_geloescht = false;
        // Records whether the chip died while the menu call was still running: `im_menue` is true
        // only around the sendEvent below.
        connect(chip.data(), &QObject::destroyed, this, [&] { zu_frueh_geloescht = im_menue; });
        bool gewaehlt = false;
        // The menu blocks in its own event loop, so the choice must be scheduled before it opens;
        // the timer then fires inside that loop. If no menu is open by then, `gewaehlt` stays
        // false and the check below fails.
        QTimer::singleShot(50, this, [&] {
            auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menue) return;
            for (QAction* eintrag : menue->actions())
                if (eintrag->text() == s("Diese Suchgruppe entfernen")) {
                    menue->setActiveAction(eintrag);
                    gewaehlt = true;
                }
            // Return triggers the active entry and closes the menu, which lets the blocked
            // sendEvent return.
            QTest::keyClick(menue, Qt::Key_Return);
        });
        QContextMenuEvent ereignis(QContextMenuEvent::Mouse, QPoint(4, 4), chip->mapToGlobal(QPoint(4, 4)));
        im_menue = true;
        QApplication::sendEvent(chip.data(), &ereignis);
        im_menue = false;
        QVERIFY(gewaehlt);
        QCOMPARE(gruppentext(a.liste->suchgruppen()), s(R"([["b"]])"));
        QVERIFY(!zu_frueh_geloescht);
        QCoreApplication::processEvents();
        spaete_loeschungen();
        QVERIFY(!chip);
        QCOMPARE(a.inhalt(), QStringList{"S:b"});
    }

    // With the list's own loader: the reload after Enter shows the new chip.
    void echtes_laden_baut_die_reihe() {
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        QWidget halter;
        // Uses the class itself, not the test subclass, so the full path from Enter through the
        // real load to the row is run.
        auto* liste = new Artikelliste(datenbank, theme::palette(false), &halter);
        // Needed before the lookups: it also places the search field and the chip row under the
        // holder. The fixture never calls it, as its loader touches only the row.
        liste->tabelle_bauen(&halter);
        auto* suche = halter.findChild<QLineEdit*>(QStringLiteral("suche"));
        auto* reihe = halter.findChild<Flussbereich*>(QStringLiteral("filterchips"));
        suche->setText(QStringLiteral("Milch"));
        QTest::keyClick(suche, Qt::Key_Return);
        QCOMPARE(reihe->findChildren<SuchChip*>().size(), 1);
        QVERIFY(!reihe->isHidden());
        // Clicking the only chip removes the last group, and the reload then has to hide the empty
        // row.
        reihe->findChild<SuchChip*>()->click();
        QVERIFY(liste->suchgruppen().isEmpty());
        QVERIFY(reihe->isHidden());
        // Until this runs, the clicked chip is still a child of the row and findChildren would
        // report it.
        spaete_loeschungen();
        QVERIFY(reihe->findChildren<SuchChip*>().isEmpty());
    }

    void zuruecksetzen_leert_die_reihe() {
        Aufbau a;
        a.gruppen(R"([["a"],["b"]])");
        // Adds a filter chip to the two search chips, so the row only becomes empty if the reset
        // clears the state choice as well as the groups.
        a.feld("filter_zustand")->setCurrentIndex(2);
        a.liste->filter_zuruecksetzen();
        QVERIFY(a.liste->suchgruppen().isEmpty());
        QCOMPARE(a.reihe()->zeile->count(), 0);
        QVERIFY(a.reihe()->isHidden());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this .cpp and its generated code must see that
// definition.
QTEST_MAIN(TestListeSuche)
#include "test_liste_suche.moc"
