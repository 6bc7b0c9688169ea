// The search chip: label, tooltip, click, drag onto another chip (driven headless through the
// replaceable drag runner), refused drops, drop highlight and the context menu.
#include "basis/fehler.h"
#include "bib/antworten.h"
#include "suchchip/suchchip.h"
#include "vokabular/kuerzel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QtTest>

#include <memory>

using namespace suchchip;
using namespace suchgruppen;
using namespace vokabular;

namespace {

// Text goes through fromUtf8, so umlauts and raw UTF-8 bytes such as those in
// drag_daten_golden_data arrive as the characters they encode.
Suchbegriff einfach(const char* t) {
    return Suchbegriff::einfach(QString::fromUtf8(t));
}
Suchbegriff genau(const char* t) {
    return Suchbegriff::genau(QString::fromUtf8(t));
}

// Carries out every call with the pure operations and records it, with the drag flag as it
// stood at the time of the call.
class Fenster final : public Suchgruppenfenster {
public:
    explicit Fenster(Gruppenliste g = {}) : gruppen(std::move(g)) {}

    // Tests read this list and also overwrite it between steps. suchgruppen() returns a reference
    // to this member, so the next call sees the new row without any signal.
    Gruppenliste gruppen;
    QStringList aufrufe;
    // Keeps the whole sequence, not just the last state: comparing with {true, false} proves that
    // the flag went on once, off once, and in that order.
    QList<bool> flaggen;  // every suchchip_drag_setzen
    bool drag_aktiv = false;
    // Copied from drag_aktiv by aufruf() and overwritten by each recorded call, so it speaks for
    // the latest entry of aufrufe only.
    bool drag_bei_aufruf = false;
    // Counts the operations that produced a new list, not the calls. Setting a term to the mode it
    // already has is recorded in aufrufe but leaves this at 0.
    int neu_geladen = 0;

    const Gruppenliste& suchgruppen() const override { return gruppen; }
    void suchchip_drag_setzen(bool aktiv) override {
        flaggen.append(aktiv);
        drag_aktiv = aktiv;
    }
    // Here and in the three operations below, the call is recorded before the list is touched, so
    // a request that changes nothing still shows up in aufrufe.
    void _such_gruppe_entfernen(const Suchgruppe& g) override {
        aufruf(QStringLiteral("entfernen"));
        uebernehmen(gruppe_entfernt(gruppen, g));
    }
    void _such_gruppen_verknuepfen(const Suchgruppe& quelle, const Suchgruppe& ziel) override {
        aufruf(QStringLiteral("verknuepfen"));
        uebernehmen(gruppen_verknuepft(gruppen, quelle, ziel));
    }
    void _such_begriff_modus_setzen(const Suchgruppe& g, const Suchbegriff& b, bool exakt) override {
        aufruf(QStringLiteral("modus"));
        uebernehmen(begriff_modus_gesetzt(gruppen, g, b, exakt));
    }
    void _such_gruppe_trennen(const Suchgruppe& g) override {
        aufruf(QStringLiteral("trennen"));
        uebernehmen(gruppe_getrennt(gruppen, g));
    }
    // Recorded only: the list stays as it is. After a drag without a drop this is the single call
    // a test expects to see.
    void _filterchips_aktualisieren() override { aufruf(QStringLiteral("aktualisieren")); }

private:
    void aufruf(const QString& name) {
        aufrufe.append(name);
        drag_bei_aufruf = drag_aktiv;
    }
    // An empty optional is the operation's way of saying "no change"; list and counter then stay
    // untouched. An empty list is a real result and is taken over.
    void uebernehmen(std::optional<Gruppenliste> neu) {
        if (!neu) return;
        gruppen = *neu;
        ++neu_geladen;
    }
};

// Sends one mouse event synchronously: a drag started by a move has run to its end when this
// returns. `knopf` is the button that caused the event, `gehalten` the buttons down after it, so a
// left press is (Left, Left), a move (NoButton, Left) and a release (Left, NoButton).
void maus(QWidget* w, QEvent::Type typ, QPoint p, Qt::MouseButton knopf, Qt::MouseButtons gehalten) {
    QMouseEvent e(typ, QPointF(p), QPointF(w->mapToGlobal(p)), knopf, gehalten, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// What one enter and drop did to a chip. The members default to false; ablage_abgelehnt starts
// from all true instead, so that a delivery that never ran cannot pass for a refusal.
struct Ablage {
    bool eintritt_angenommen = false;
    bool markiert = false;
    bool abgelegt = false;
};

// Enter and drop as the platform's drag would deliver them while the pointer is over `ziel`.
// Delivered straight to the widget: the drop must not depend on the drag manager's target.
Ablage ablegen(QWidget* ziel, const QMimeData* daten) {
    Ablage a;
    const QPoint mitte = ziel->rect().center();
    QDragEnterEvent eintritt(mitte, Qt::MoveAction, daten, Qt::LeftButton, Qt::NoModifier);
    // Cleared before delivery, so that isAccepted() can only become true through the widget
    // itself.
    eintritt.ignore();
    // event() is protected in QWidget but public in QObject. The cast makes the call compile, and
    // virtual dispatch still ends in the chip's own handler.
    static_cast<QObject*>(ziel)->event(&eintritt);
    a.eintritt_angenommen = eintritt.isAccepted();
    // Has to be read between the two events, because the drop switches the highlight off again.
    a.markiert = ziel->property("dropziel").toBool();
    // Delivered even when the enter was refused, so the drop handler has to make its own decision
    // and cannot lean on the earlier one.
    QDropEvent drop(QPointF(mitte), Qt::MoveAction, daten, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    static_cast<QObject*>(ziel)->event(&drop);
    a.abgelegt = drop.isAccepted();
    return a;
}

// The entries in menu order, with "--" for a separator. The texts are the raw action texts, so an
// "&" in a term appears doubled, and a submenu appears as its title.
QStringList texte(const QMenu* m) {
    QStringList t;
    for (QAction* a : m->actions()) t.append(a->isSeparator() ? QStringLiteral("--") : a->text());
    return t;
}

// Finds the first entry whose raw text matches exactly, or nullptr. Submenus are not searched.
QAction* aktion(const QMenu* m, const QString& text) {
    for (QAction* a : m->actions())
        if (a->text() == text) return a;
    return nullptr;
}

}  // namespace

// Each test builds its own window and chips; what they share is the drag runner, which is set
// through static functions of SuchChip.
class TestSuchchip : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row. The runners are lambdas that
    // capture locals of a test by reference, so one left in place would reach into a finished
    // stack frame during the next test.
    void cleanup() { SuchChip::drag_ausfuehrer_setzen(nullptr); }

    // `text` is the label and `voll` the complete wording used for tooltip and accessible name.
    // The label names at most two terms and counts the rest: five terms give "a UND b" and 5 - 2 =
    // 3, hence "(+3)". An exact term carries "= " in both.
    void beschriftung_data() {
        QTest::addColumn<Suchgruppe>("gruppe");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("voll");
        QTest::newRow("ein-begriff") << Suchgruppe{einfach("Milch")} << QString::fromUtf8("Suche: Milch  ×") << "Milch";
        QTest::newRow("mit-exaktem") << Suchgruppe{einfach("Milch"), genau("Art-17")}
                                     << QString::fromUtf8("Suche: Milch UND = Art-17  ×") << "Milch UND = Art-17";
        QTest::newRow("drei") << Suchgruppe{einfach("a"), genau("b"), einfach("c")}
                              << QString::fromUtf8("Suche: a UND = b (+1)  ×") << "a UND = b UND c";
        QTest::newRow("fuenf") << Suchgruppe{einfach("a"), einfach("b"), einfach("c"), einfach("d"), einfach("e")}
                               << QString::fromUtf8("Suche: a UND b (+3)  ×") << "a UND b UND c UND d UND e";
        // "&" is a shortcut marker in button texts: doubled, so that it shows as typed.
        QTest::newRow("kaufmannsund") << Suchgruppe{einfach("A&B")} << QString::fromUtf8("Suche: A&&B  ×") << "A&B";
    }
    void beschriftung() {
        QFETCH(Suchgruppe, gruppe);
        QFETCH(QString, text);
        QFETCH(QString, voll);
        Fenster f({gruppe});
        SuchChip chip(gruppe, &f);
        QCOMPARE(chip.text(), text);
        QCOMPARE(chip.gruppentext(), voll);
        QCOMPARE(chip.accessibleName(), QStringLiteral("Suchgruppe: ") + voll);
        // Only the beginning is compared here; the full wording of the tooltip is pinned in
        // tooltip_und_eigenschaften.
        QVERIFY(chip.toolTip().startsWith(voll + QStringLiteral("\n\nEnthält: ein Teil des Feldwerts reicht.")));
        QCOMPARE(chip.gruppe, gruppe);
        QCOMPARE(chip.fenster, &f);
    }

    // The one helper of chips, filter chips and view menus: every "&" doubled, so a button or
    // menu entry shows the text as typed and takes no shortcut from it.
    void ohne_kuerzel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("doppelt");
        QTest::newRow("eines") << "A&B" << "A&&B";
        QTest::newRow("vorn und hinten") << "&M&" << "&&M&&";
        // Pairs that are already doubled get no special treatment: each of the two "&" becomes
        // two, giving four. Otherwise a typed "H&&M" would be shown as "H&M".
        QTest::newRow("schon doppelt") << "H&&M" << "H&&&&M";
        QTest::newRow("ohne") << QString::fromUtf8("Straße 1") << QString::fromUtf8("Straße 1");
        QTest::newRow("leer") << "" << "";
    }
    void ohne_kuerzel() {
        QFETCH(QString, text);
        QFETCH(QString, doppelt);
        QCOMPARE(vokabular::ohne_kuerzel(text), doppelt);
        // What a menu or button shows: the mnemonics stripped, the text as it came.
        QAction eintrag(vokabular::ohne_kuerzel(text));
        QCOMPARE(eintrag.iconText(), text);
        // A single "&" left before a letter would give a key sequence here; an empty one means
        // that no shortcut is taken from the text.
        QVERIFY(QKeySequence::mnemonic(vokabular::ohne_kuerzel(text)).isEmpty());
    }

    void tooltip_und_eigenschaften() {
        Fenster f;
        SuchChip chip({einfach("Milch")}, &f);
        QCOMPARE(chip.toolTip(),
                 QString::fromUtf8(
                     "Milch\n\nEnthält: ein Teil des Feldwerts reicht. Ist genau (=): der vollständige Feldwert muss "
                     "passen, z. B. die eigene Artikelnummer. Groß-/Kleinschreibung und äußere Leerzeichen spielen "
                     "keine Rolle. Rechtsklick ändert den Suchmodus.\n\nAuf ein anderes Suchkästchen ziehen: beide "
                     "Kriterien müssen passen (UND). Rechtsklick bietet dieselbe Funktion und kann Gruppen wieder "
                     "trennen. Klick auf das Kästchen entfernt die Gruppe."));
        QCOMPARE(chip.property("rolle").toString(), QStringLiteral("filterchip"));
        QVERIFY(chip.acceptDrops());
        // The border hangs on the dynamic property "dropziel", the same one ablegen() reads.
        // Whether it is really painted is checked by pixels in markierung_zeichnet_rand.
        QCOMPARE(chip.styleSheet(), QStringLiteral("QPushButton[dropziel=true] { border: 2px solid palette(highlight); }"));
        QCOMPARE(QString::fromLatin1(SuchChip::MIME), QStringLiteral("application/x-kelvaro-suchgruppe"));

        // A term that looks like markup is still shown as typed.
        SuchChip markup({einfach("<b>fett</b>")}, &f);
        // Qt shows a tooltip as rich text when it looks like markup, so the term must be escaped
        // there. The accessible name is plain text and keeps the characters unescaped.
        QVERIFY(markup.toolTip().contains(QStringLiteral("&lt;b&gt;fett&lt;/b&gt;")));
        QCOMPARE(markup.accessibleName(), QStringLiteral("Suchgruppe: <b>fett</b>"));
    }

    // Only the label is shortened, in the middle, to 100 pixels per term.
    void lange_begriffe_gekuerzt() {
        // Sixty wide letters push the term far beyond the limit, while the distinct start and end
        // show which parts survive the shortening.
        const QString lang = QStringLiteral("Anfang") + QString(60, QLatin1Char('m')) + QStringLiteral("Ende");
        Fenster f;
        SuchChip chip({Suchbegriff::genau(lang), einfach("kurz")}, &f);
        const QString text = chip.text();
        QVERIFY(text.startsWith(QStringLiteral("Suche: = Anf")));
        QVERIFY(text.endsWith(QString::fromUtf8(" UND kurz  ×")));
        // "Suche: " is 7 characters long, so this cuts out the first term up to " UND ". The piece
        // includes its "= " mark, which therefore counts towards the width limit checked below.
        const QString stueck = text.mid(7, text.indexOf(QStringLiteral(" UND ")) - 7);
        // U+2026 is the ellipsis character that stands for the part left out in the middle.
        QVERIFY(stueck.contains(QChar(0x2026)));
        QVERIFY(stueck.endsWith(QStringLiteral("nde")));
        QVERIFY(chip.fontMetrics().horizontalAdvance(stueck) <= SuchChip::BEGRIFF_BREITE);
        QVERIFY(chip.toolTip().startsWith(QStringLiteral("= ") + lang + QStringLiteral(" UND kurz\n\n")));
        QCOMPARE(chip.accessibleName(), QStringLiteral("Suchgruppe: = ") + lang + QStringLiteral(" UND kurz"));
    }

    void drag_daten_golden_data() {
        QTest::addColumn<Suchgruppe>("gruppe");
        QTest::addColumn<QByteArray>("daten");
        QTest::newRow("einfach-und-exakt") << Suchgruppe{einfach("Milch"), genau("Art-17")}
                                           << QByteArray(R"(["Milch", {"text": "Art-17", "exakt": true}])");
        QTest::newRow("umlaut") << Suchgruppe{einfach("Käse")} << QByteArray(R"(["K\u00e4se"])");
        // The second term is the four UTF-8 bytes of U+1F34E. Beyond U+FFFF JSON needs a surrogate
        // pair: 0x1F34E - 0x10000 = 0xF34E, whose upper ten bits give d83c and lower ten bits
        // df4e.
        QTest::newRow("zeichen") << Suchgruppe{genau("a\"b\\c\td"), einfach("\xF0\x9F\x8D\x8E")}
                                 << QByteArray("[{\"text\": \"a\\\"b\\\\c\\td\", \"exakt\": true}, \"\\ud83c\\udf4e\"]");
    }
    void drag_daten_golden() {
        QFETCH(Suchgruppe, gruppe);
        QFETCH(QByteArray, daten);
        Fenster f;
        QCOMPARE(SuchChip(gruppe, &f).drag_daten(), daten);
    }

    void klick_entfernt() {
        // The outer braces are the list, each inner pair one group: two groups of one term here,
        // not one group of two.
        Fenster f({{einfach("a")}, {einfach("b")}});
        SuchChip chip(f.gruppen[0], &f);
        chip.resize(300, 40);
        chip.show();
        QTest::mouseClick(&chip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(f.aufrufe, QStringList{QStringLiteral("entfernen")});
        QCOMPARE(f.gruppen, Gruppenliste{{einfach("b")}});
    }

    // A movement below the drag distance still clicks; from the drag distance on (Manhattan
    // length) it drags and the release never removes the group.
    void bewegung_data() {
        // Taken from the application, so the rows sit on the limit whatever it is set to. With 10,
        // "manhattan" moves (5, 5), a sum of 10, and drags; "diagonal-darunter" moves (4, 5), a
        // sum of 9, and still clicks.
        const int d = QApplication::startDragDistance();
        QTest::addColumn<QPoint>("weg");
        QTest::addColumn<bool>("zieht");
        QTest::newRow("ohne") << QPoint(0, 0) << false;
        QTest::newRow("knapp-darunter") << QPoint(d - 1, 0) << false;
        QTest::newRow("genau") << QPoint(d, 0) << true;
        QTest::newRow("manhattan") << QPoint(d / 2, d - d / 2) << true;
        QTest::newRow("diagonal-darunter") << QPoint((d - 1) / 2, (d - 1) - (d - 1) / 2) << false;
    }
    void bewegung() {
        QFETCH(QPoint, weg);
        QFETCH(bool, zieht);
        Fenster f({{einfach("a")}, {einfach("b")}});
        SuchChip chip(f.gruppen[0], &f);
        // Large enough that the release still lands on the chip. A button does not click when
        // released outside, so on a small chip the drag rows would pass without the release being
        // swallowed.
        chip.resize(300, 40);
        chip.show();
        int gezogen = 0;
        bool flagge_im_drag = false;
        QStringList formate;
        QByteArray daten;
        bool bild = false;
        QObject* quelle = nullptr;
        // Stands in for the platform's drag and runs inside the chip's move handler. Formats and
        // data are copied out, because the mime data belongs to the QDrag and must not be touched
        // after the run.
        SuchChip::drag_ausfuehrer_setzen([&](QDrag& drag) {
            ++gezogen;
            flagge_im_drag = f.drag_aktiv;
            formate = drag.mimeData()->formats();
            daten = drag.mimeData()->data(QString::fromLatin1(SuchChip::MIME));
            bild = !drag.pixmap().isNull();
            quelle = drag.source();
            // Reports that nobody took the drop, which leads to the row being rebuilt instead of
            // groups being linked.
            return Qt::IgnoreAction;
        });
        const QPoint start(5, 5);
        maus(&chip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(chip.druckpunkt(), std::optional<QPoint>(start));
        QVERIFY(chip.isDown());
        maus(&chip, QEvent::MouseMove, start + weg, Qt::NoButton, Qt::LeftButton);
        maus(&chip, QEvent::MouseButtonRelease, start + weg, Qt::LeftButton, Qt::NoButton);
        // Holds on both paths: a release that is kept from removing the group must still bring the
        // button up again.
        QVERIFY(!chip.isDown());
        QCOMPARE(gezogen, zieht ? 1 : 0);
        if (zieht) {
            QVERIFY(flagge_im_drag);
            // Exactly one on and one off, both already done when the move event returned.
            QCOMPARE(f.flaggen, (QList<bool>{true, false}));
            QCOMPARE(formate, QStringList{QString::fromLatin1(SuchChip::MIME)});
            QCOMPARE(daten, chip.drag_daten());
            QVERIFY(bild);
            QCOMPARE(quelle, &chip);
            // No drop on a chip: the window rebuilds its row, after the flag went off.
            QCOMPARE(f.aufrufe, QStringList{QStringLiteral("aktualisieren")});
            QVERIFY(!f.drag_bei_aufruf);
            QCOMPARE(f.gruppen.size(), 2);
            QVERIFY(!chip.gezogen());  // the release was swallowed
        } else {
            QCOMPARE(f.aufrufe, QStringList{QStringLiteral("entfernen")});
            QVERIFY(f.flaggen.isEmpty());
        }
    }

    // The flag goes off also when the drag fails.
    void flagge_nach_fehlschlag() {
        Fenster f({{einfach("a")}});
        SuchChip chip(f.gruppen[0], &f);
        chip.resize(300, 40);
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString& ort, const QString& meldung) { gemeldet << ort + QLatin1Char(':') + meldung; });
        // The return type is spelled out because a body that only throws would be deduced as void,
        // which does not fit the runner.
        SuchChip::drag_ausfuehrer_setzen([](QDrag&) -> Qt::DropAction { throw std::runtime_error("kaputt"); });
        maus(&chip, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        maus(&chip, QEvent::MouseMove, QPoint(40, 5), Qt::NoButton, Qt::LeftButton);
        // Taken back before the first check: a failing QCOMPARE leaves the function at once, and
        // the reporter would then hold a reference to the dead `gemeldet`.
        basis::fehlermelder_setzen(nullptr);
        QCOMPARE(f.flaggen, (QList<bool>{true, false}));
        QCOMPARE(gemeldet, QStringList{QStringLiteral("SuchChip.drag:kaputt")});
        maus(&chip, QEvent::MouseButtonRelease, QPoint(40, 5), Qt::LeftButton, Qt::NoButton);
        // Only the removal is ruled out. Whether the window is asked to rebuild its row after a
        // failed drag is left open here.
        QVERIFY(!f.aufrufe.contains(QStringLiteral("entfernen")));
    }

    void rechte_taste_zieht_nicht() {
        Fenster f({{einfach("a")}});
        SuchChip chip(f.gruppen[0], &f);
        chip.resize(300, 40);
        chip.show();
        int gezogen = 0;
        SuchChip::drag_ausfuehrer_setzen([&](QDrag&) {
            ++gezogen;
            return Qt::IgnoreAction;
        });
        maus(&chip, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
        QVERIFY(!chip.druckpunkt());
        // The left button is reported as held as well, and the distance is ample. Without a left
        // press beforehand there is no starting point, so no drag may begin.
        maus(&chip, QEvent::MouseMove, QPoint(60, 5), Qt::NoButton, Qt::RightButton | Qt::LeftButton);
        maus(&chip, QEvent::MouseButtonRelease, QPoint(60, 5), Qt::RightButton, Qt::NoButton);
        QCOMPARE(gezogen, 0);
        QVERIFY(f.aufrufe.isEmpty());
    }

    // A on B: one group of B's terms, then A's, at the earlier position; the highlight is on
    // while the drag hovers and off after the drop.
    void ablage_verknuepft() {
        Fenster f({{einfach("x")}, {einfach("b1")}, {einfach("a1"), einfach("A2"), einfach("B1")}});
        // Owns both chips as their parent. Being declared after `f`, it is destroyed first, so the
        // chips never outlive the window they point to.
        QWidget reihe;
        auto* a = new SuchChip(f.gruppen[2], &f, &reihe);
        auto* b = new SuchChip(f.gruppen[1], &f, &reihe);
        b->move(0, 50);
        reihe.show();
        Ablage ergebnis;
        std::optional<Suchgruppe> ziel_im_drag;
        SuchChip::drag_ausfuehrer_setzen([&](QDrag& drag) {
            // The drop happens while the source chip is still inside its move handler. The target
            // is only noted on the source at this point.
            ergebnis = ablegen(b, drag.mimeData());
            ziel_im_drag = a->abgelegtes_ziel();
            return Qt::MoveAction;
        });
        maus(a, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        maus(a, QEvent::MouseMove, QPoint(30, 5), Qt::NoButton, Qt::LeftButton);
        QVERIFY(ergebnis.eintritt_angenommen);
        QVERIFY(ergebnis.markiert);
        QVERIFY(ergebnis.abgelegt);
        QVERIFY(!b->property("dropziel").toBool());
        QCOMPARE(ziel_im_drag, std::optional<Suchgruppe>(Suchgruppe{einfach("b1")}));
        QCOMPARE(f.aufrufe, QStringList{QStringLiteral("verknuepfen")});
        // The link is requested after the flag went off, not from within the drop.
        QVERIFY(!f.drag_bei_aufruf);
        // The target {b1} was at position 1 and the source at 2, so the result stays at 1. "B1"
        // equals "b1" apart from case and is not added a second time.
        QCOMPARE(f.gruppen, (Gruppenliste{{einfach("x")}, {einfach("b1"), einfach("a1"), einfach("A2")}}));
        maus(a, QEvent::MouseButtonRelease, QPoint(30, 5), Qt::LeftButton, Qt::NoButton);
        // Still one call: the release that follows the drag adds no removal.
        QCOMPARE(f.aufrufe.size(), 1);
    }

    void ablage_abgelehnt_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("auf-sich-selbst") << "selbst";
        QTest::newRow("anderes-fenster") << "fenster";
        QTest::newRow("ohne-format") << "format";
        QTest::newRow("anderes-widget") << "widget";
        QTest::newRow("andere-anwendung") << "anwendung";
    }
    void ablage_abgelehnt() {
        QFETCH(QString, fall);
        Fenster f({{einfach("a")}, {einfach("b")}});
        // Holds a group equal to the second one of `f`, so in the "fenster" case the window is
        // what differs, not the content.
        Fenster anderes({{einfach("b")}});
        QWidget reihe;
        auto* a = new SuchChip(f.gruppen[0], &f, &reihe);
        auto* b = new SuchChip(fall == QLatin1String("fenster") ? anderes.gruppen[0] : f.gruppen[1],
                               fall == QLatin1String("fenster") ? &anderes : &f, &reihe);
        SuchChip* ziel = fall == QLatin1String("selbst") ? a : b;
        Ablage ergebnis{true, true, true};
        if (fall == QLatin1String("widget") || fall == QLatin1String("anwendung")) {
            QMimeData daten;
            // Well-formed data naming a group that `f` does have. The refusal in these two cases
            // must therefore come from the missing or foreign source, not from the content.
            daten.setData(QString::fromLatin1(SuchChip::MIME), QByteArrayLiteral("[\"a\"]"));
            if (fall == QLatin1String("anwendung")) {
                ergebnis = ablegen(ziel, &daten);  // no drag of this program: no source
            } else {
                QLabel fremd;
                SuchChip::drag_ausfuehrer_setzen([&](QDrag& drag) {
                    ergebnis = ablegen(ziel, drag.mimeData());
                    return Qt::IgnoreAction;
                });
                // A drag from within this program whose source is a plain label. The label is its
                // parent, so the drag is gone with it at the latest.
                auto* drag = new QDrag(&fremd);
                // A heap copy, because setMimeData hands ownership to the drag, whereas `daten`
                // lives on the stack.
                auto* kopie = new QMimeData;
                kopie->setData(QString::fromLatin1(SuchChip::MIME), daten.data(QString::fromLatin1(SuchChip::MIME)));
                drag->setMimeData(kopie);
                SuchChip::drag_ausfuehren(drag);
            }
            QVERIFY(a->abgelegtes_ziel() == std::nullopt);
        } else {
            SuchChip::drag_ausfuehrer_setzen([&](QDrag& drag) {
                QMimeData ohne;
                ohne.setText(QStringLiteral("a"));
                // In the "format" case the drag comes from a real chip and only the data is
                // swapped for plain text, which isolates the check of the format.
                ergebnis = ablegen(ziel, fall == QLatin1String("format") ? &ohne : drag.mimeData());
                return Qt::IgnoreAction;
            });
            maus(a, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
            maus(a, QEvent::MouseMove, QPoint(30, 5), Qt::NoButton, Qt::LeftButton);
            QCOMPARE(f.aufrufe, QStringList{QStringLiteral("aktualisieren")});
            QCOMPARE(f.gruppen.size(), 2);
        }
        // Common to all five cases: refused on entering, never highlighted, and refused again on
        // the drop.
        QVERIFY(!ergebnis.eintritt_angenommen);
        QVERIFY(!ergebnis.markiert);
        QVERIFY(!ergebnis.abgelegt);
        QVERIFY(anderes.aufrufe.isEmpty());
    }

    // The highlight is a 2-pixel border in the palette's highlight colour.
    void markierung_zeichnet_rand() {
        Fenster f;
        SuchChip chip({einfach("Milch")}, &f);
        chip.resize(120, 30);
        chip.show();
        const QColor hervor = chip.palette().color(QPalette::Highlight);
        // Renders the chip anew on each call and reads the left edge at half height, away from the
        // corners.
        const auto rand = [&] { return chip.grab().toImage().pixelColor(0, 15); };
        // Without this, a normal border that happens to have the highlight colour would make the
        // later comparison worthless.
        QVERIFY(rand() != hervor);
        chip._dropmarkierung(true);
        QCOMPARE(chip.property("dropziel").toBool(), true);
        QCOMPARE(rand(), hervor);
        QCOMPARE(chip.grab().toImage().pixelColor(1, 15), hervor);
        QDragLeaveEvent verlassen;
        // Leaving without a drop must clear the highlight as well; the drop is the other way out,
        // covered in ablage_verknuepft.
        static_cast<QObject*>(&chip)->event(&verlassen);
        QCOMPARE(chip.property("dropziel").toBool(), false);
        QVERIFY(rand() != hervor);
    }

    void menue_ein_begriff() {
        Fenster f({{einfach("Milch")}});
        SuchChip chip(f.gruppen[0], &f);
        // Declared after the chip and so released first. The other way round the chip, as parent,
        // would delete the menu while `m` still held it.
        const auto m = chip.menue_bauen();
        QCOMPARE(m->parent(), &chip);
        // The two separators meet because the part between them, linking and splitting, is empty
        // for a lone group with a single term.
        QCOMPARE(texte(m.get()), (QStringList{QString::fromUtf8("Enthält"), QStringLiteral("Ist genau"), QStringLiteral("--"),
                                              QStringLiteral("--"), QStringLiteral("Diese Suchgruppe entfernen")}));
        QAction* enthaelt = m->actions()[0];
        QAction* genau_ = m->actions()[1];
        QVERIFY(enthaelt->isCheckable() && genau_->isCheckable());
        QVERIFY(enthaelt->isChecked());
        QVERIFY(!genau_->isChecked());
        QVERIFY(enthaelt->actionGroup() && enthaelt->actionGroup() == genau_->actionGroup());
        QVERIFY(enthaelt->actionGroup()->isExclusive());
        // With the menu as parent, the action group goes when the menu goes.
        QCOMPARE(enthaelt->actionGroup()->parent(), m.get());

        // Through the prompt service, as a right click shows it.
        testbib::Antworten antworten;
        antworten.menue(QString::fromUtf8("Enthält"));  // the mode it has: called, nothing changes
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3), chip.mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(&chip, &e);
        QCOMPARE(antworten.gefragt().size(), 1);
        // The recorded text joins the entries with "|" and leaves the separators out, unlike
        // texte().
        QCOMPARE(antworten.gefragt()[0].text, QString::fromUtf8("Enthält|Ist genau|Diese Suchgruppe entfernen"));
        QCOMPARE(f.aufrufe, QStringList{QStringLiteral("modus")});
        QCOMPARE(f.neu_geladen, 0);

        antworten.menue(QStringLiteral("Ist genau"));
        // The event can be sent again as it is; the answer for the menu has to be set before,
        // since sendEvent returns only when the handler is done.
        QApplication::sendEvent(&chip, &e);
        QCOMPARE(f.gruppen, Gruppenliste{{genau("Milch")}});
        QCOMPARE(f.neu_geladen, 1);
    }

    void menue_mehrere_begriffe() {
        Fenster f({{einfach("a")}, {einfach("Milch"), genau("Art-17")}, {einfach("c"), genau("d")}});
        SuchChip chip(f.gruppen[1], &f);
        const auto m = chip.menue_bauen();
        // With several terms each one gets a submenu for its mode, and every other group in the
        // window gets a link entry with its full wording. The chip's own group is not offered.
        QCOMPARE(texte(m.get()),
                 (QStringList{QString::fromUtf8("Suchmodus für „Milch“"), QString::fromUtf8("Suchmodus für „Art-17“"),
                              QStringLiteral("--"), QString::fromUtf8("Mit „a“ UND verknüpfen"),
                              QString::fromUtf8("Mit „c UND = d“ UND verknüpfen"),
                              QStringLiteral("Gruppe in einzelne ODER-Begriffe trennen"), QStringLiteral("--"),
                              QStringLiteral("Diese Suchgruppe entfernen")}));
        // The submenu of the second term, Art-17, which is exact; the first term's submenu has the
        // opposite entry checked.
        QMenu* unter = m->actions()[1]->menu();
        QVERIFY(unter);
        QCOMPARE(texte(unter), (QStringList{QString::fromUtf8("Enthält"), QStringLiteral("Ist genau")}));
        QVERIFY(!unter->actions()[0]->isChecked());
        QVERIFY(unter->actions()[1]->isChecked());
        QCOMPARE(unter->actions()[0]->actionGroup()->parent(), unter);
        QVERIFY(m->actions()[0]->menu()->actions()[0]->isChecked());

        unter->actions()[0]->trigger();  // Art-17 to "Enthält"
        QCOMPARE(f.gruppen[1], (Suchgruppe{einfach("Milch"), einfach("Art-17")}));

        // Linking from the menu lists the chosen group's terms first.
        f.gruppen = {{einfach("a")}, {einfach("Milch"), genau("Art-17")}, {einfach("c"), genau("d")}};
        // The chip's group acts as source and the chosen one as target. Both positions, 1 and 2,
        // collapse into the earlier one.
        aktion(m.get(), QString::fromUtf8("Mit „c UND = d“ UND verknüpfen"))->trigger();
        QCOMPARE(f.gruppen, (Gruppenliste{{einfach("a")}, {einfach("c"), genau("d"), einfach("Milch"), genau("Art-17")}}));

        // Put back once more, because the chip still stands for {Milch, = Art-17} and the link has
        // just merged that group away.
        f.gruppen = {{einfach("a")}, {einfach("Milch"), genau("Art-17")}};
        testbib::Antworten antworten;
        antworten.menue(QStringLiteral("Gruppe in einzelne ODER-Begriffe trennen"));
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3), chip.mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(&chip, &e);
        // Each term becomes a group of its own at the place of the old one, in the same order and
        // with its mode kept.
        QCOMPARE(f.gruppen, (Gruppenliste{{einfach("a")}, {einfach("Milch")}, {genau("Art-17")}}));
        // Only the last entry is compared, as the mode change and the link above are already in
        // the list.
        QCOMPARE(f.aufrufe.last(), QStringLiteral("trennen"));
    }

    // The only group offers no link entry; "&" in a term shows as typed in menu texts.
    void menue_ohne_verknuepfung() {
        Fenster f({{einfach("A&B"), einfach("c")}});
        SuchChip chip(f.gruppen[0], &f);
        const auto m = chip.menue_bauen();
        QCOMPARE(texte(m.get()), (QStringList{QString::fromUtf8("Suchmodus für „A&&B“"), QString::fromUtf8("Suchmodus für „c“"),
                                              QStringLiteral("--"), QStringLiteral("Gruppe in einzelne ODER-Begriffe trennen"),
                                              QStringLiteral("--"), QStringLiteral("Diese Suchgruppe entfernen")}));
        aktion(m.get(), QStringLiteral("Diese Suchgruppe entfernen"))->trigger();
        QCOMPARE(f.aufrufe, QStringList{QStringLiteral("entfernen")});
        QVERIFY(f.gruppen.isEmpty());
    }
};

// Creates the QApplication that the widgets need before running the slots. The moc file has to be
// included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestSuchchip)
#include "test_suchchip.moc"
