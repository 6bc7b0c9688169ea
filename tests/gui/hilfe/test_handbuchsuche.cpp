// The manual's search bar: hits in any letter case and without overlap, stepping in a circle,
// the counter, the highlights, the no-hit look, and blanking the field.
#include "gui/hilfe/handbuch_fixture.h"

#include "bib/datenordner.h"
#include "hilfe/handbuchfenster.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTextBrowser>
#include <QtTest>

using hilfe::HandbuchFenster;
using hilfetest::Programmordner;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString ROT = s("border: 1.5px solid #c0392e;");

QString handbuch() {
    QString text = s("# Preise\n\nDer Preis steht oben. PREIS in Grossbuchstaben.\n\naaaa\n\n"
                     "Ein **fettes** Wort und ein [Verweis](https://ziel.example.test/geheimwort).\n\n"
                     "Einmalig: Zebrafink.\n\n");
    for (int i = 1; i <= 60; ++i) text += s("Füllabsatz %1.\n\n").arg(i);
    text += s("## Ende\n\nLetzter Preis hier.\n");
    return text;
}

// Enter in the field with `begriff` typed anew.
void suchen(HandbuchFenster& f, const QString& begriff) {
    f.feld_suche()->setText(begriff);
    QTest::keyClick(f.feld_suche(), Qt::Key_Return);
}

void enter(HandbuchFenster& f) { QTest::keyClick(f.feld_suche(), Qt::Key_Return); }

QStringList hintergruende(const HandbuchFenster& f) {
    QStringList farben;
    for (const QTextEdit::ExtraSelection& a : f.text()->extraSelections()) farben << a.format.background().color().name();
    return farben;
}

QSet<QString> schriftfarben(const HandbuchFenster& f) {
    QSet<QString> farben;
    for (const QTextEdit::ExtraSelection& a : f.text()->extraSelections()) farben << a.format.foreground().color().name();
    return farben;
}

}  // namespace

class TestHandbuchsuche : public QObject {
    Q_OBJECT

    const testbib::Datenordner ordner;  // nothing of a test reaches the user's folders

    std::unique_ptr<Programmordner> programm;
    std::unique_ptr<HandbuchFenster> fenster;

private slots:
    void init() {
        programm = std::make_unique<Programmordner>();
        programm->schreiben(s("handbuch_de.md"), handbuch());
        fenster = std::make_unique<HandbuchFenster>();
        fenster->resize(700, 400);
        fenster->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenster.get()));
        fenster->feld_suche()->setFocus();
    }
    void cleanup() {
        fenster.reset();
        programm.reset();
    }

    void anfangszustand() {
        QVERIFY(fenster->treffer().isEmpty());
        QCOMPARE(fenster->treffer_idx(), -1);
        QVERIFY(!fenster->btn_vor_treffer()->isEnabled());
        QVERIFY(!fenster->btn_zurueck_treffer()->isEnabled());
        QCOMPARE(fenster->treffer_zahl()->text(), QString());
    }

    // Only the displayed text is searched, in any letter case, anywhere in a word, each hit
    // behind the previous one.
    void trefferzahl_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("erster");  // the text of the first hit
        QTest::newRow("klein") << "preis" << 4 << "Preis";
        QTest::newRow("im Wort") << "reis" << 4 << "reis";
        QTest::newRow("gross") << "PREIS" << 4 << "Preis";
        QTest::newRow("mit Leerraum") << "  preis \t" << 4 << "Preis";
        QTest::newRow("aa in aaaa") << "aa" << 2 << "aa";
        QTest::newRow("Hervorhebung ohne Zeichen") << "fettes" << 1 << "fettes";
        QTest::newRow("Markdown-Zeichen") << "**" << 0 << "";
        QTest::newRow("Kopfzeichen") << "# Preise" << 0 << "";
        QTest::newRow("Linkziel") << "geheimwort" << 0 << "";
        QTest::newRow("Linktext") << "verweis" << 1 << "Verweis";
    }
    void trefferzahl() {
        QFETCH(QString, begriff);
        QFETCH(int, anzahl);
        QFETCH(QString, erster);
        suchen(*fenster, begriff);
        QCOMPARE(fenster->treffer().size(), anzahl);
        if (anzahl == 0) return;
        QCOMPARE(fenster->treffer().first().selectedText(), erster);
        for (int i = 1; i < anzahl; ++i)
            QVERIFY(fenster->treffer()[i].selectionStart() >= fenster->treffer()[i - 1].selectionEnd());
    }

    // The first hit is current, stronger and in view; the counter shows its place.
    void treffer_zeigen() {
        fenster->text()->moveCursor(QTextCursor::End);
        suchen(*fenster, s("preis"));
        QCOMPARE(fenster->treffer_idx(), 0);
        QCOMPARE(fenster->treffer_zahl()->text(), s("1 von 4"));
        QCOMPARE(hintergruende(*fenster), QStringList({s("#ff9800"), s("#ffe082"), s("#ffe082"), s("#ffe082")}));
        QCOMPARE(schriftfarben(*fenster), QSet<QString>({s("#1b1b1b")}));
        for (int i = 0; i < 4; ++i) QCOMPARE(fenster->text()->extraSelections()[i].cursor, fenster->treffer()[i]);
        QCOMPARE(fenster->text()->textCursor().position(), fenster->treffer().first().selectionEnd());
        QVERIFY(!fenster->text()->textCursor().hasSelection());
        QCOMPARE(fenster->feld_suche()->styleSheet(), QString());
        QCOMPARE(fenster->feld_suche()->toolTip(), QString());
        QVERIFY(fenster->btn_vor_treffer()->isEnabled());
        QVERIFY(fenster->btn_zurueck_treffer()->isEnabled());
        // The document itself carries no highlight.
        QVERIFY(!fenster->text()->document()->toHtml().contains(s("ff9800")));
    }

    // Enter with the same term, and the arrows, step in a circle; Enter never goes back.
    void im_kreis() {
        suchen(*fenster, s("preis"));
        QList<int> folge;
        QStringList zaehler;
        for (int i = 0; i < 5; ++i) {
            enter(*fenster);
            folge << fenster->treffer_idx();
            zaehler << fenster->treffer_zahl()->text();
        }
        QCOMPARE(folge, QList<int>({1, 2, 3, 0, 1}));
        QCOMPARE(zaehler.at(3), s("1 von 4"));
        // The same term with blanks around it is no new search.
        suchen(*fenster, s(" preis "));
        QCOMPARE(fenster->treffer_idx(), 2);

        fenster->btn_zurueck_treffer()->click();
        fenster->btn_zurueck_treffer()->click();
        fenster->btn_zurueck_treffer()->click();
        QCOMPARE(fenster->treffer_idx(), 3);
        QCOMPARE(fenster->treffer_zahl()->text(), s("4 von 4"));
        fenster->btn_vor_treffer()->click();
        QCOMPARE(fenster->treffer_idx(), 0);
        QCOMPARE(hintergruende(*fenster).first(), s("#ff9800"));
        QCOMPARE(fenster->text()->textCursor().position(), fenster->treffer().first().selectionEnd());
    }

    void ein_treffer() {
        suchen(*fenster, s("zebrafink"));
        QCOMPARE(fenster->treffer_zahl()->text(), s("1 von 1"));
        fenster->btn_zurueck_treffer()->click();
        QCOMPARE(fenster->treffer_idx(), 0);
        fenster->btn_vor_treffer()->click();
        enter(*fenster);
        QCOMPARE(fenster->treffer_idx(), 0);
        QCOMPARE(fenster->treffer_zahl()->text(), s("1 von 1"));
    }

    // No hit: red border and tool tip, arrows off, no counter and no highlights, the view
    // stays; the first keystroke takes the look back, the arrows stay off.
    void kein_treffer() {
        suchen(*fenster, s("preis"));
        const int stelle = fenster->text()->textCursor().position();
        for (int runde = 0; runde < 2; ++runde) {
            suchen(*fenster, s("Walross"));
            QCOMPARE(fenster->feld_suche()->styleSheet(), ROT);
            QCOMPARE(fenster->feld_suche()->toolTip(), s("Kein Treffer im Handbuch."));
            QVERIFY(!fenster->btn_vor_treffer()->isEnabled());
            QVERIFY(!fenster->btn_zurueck_treffer()->isEnabled());
            QCOMPARE(fenster->treffer_zahl()->text(), QString());
            QVERIFY(fenster->text()->extraSelections().isEmpty());
            QCOMPARE(fenster->treffer_idx(), -1);
            QCOMPARE(fenster->text()->textCursor().position(), stelle);
        }
        QTest::keyClick(fenster->feld_suche(), Qt::Key_E);
        QCOMPARE(fenster->feld_suche()->styleSheet(), QString());
        QCOMPARE(fenster->feld_suche()->toolTip(), QString());
        QVERIFY(!fenster->btn_vor_treffer()->isEnabled());
    }

    // A changed term without Enter keeps the old hits, and the arrows still step through them.
    void begriff_geaendert_ohne_enter() {
        suchen(*fenster, s("preis"));
        fenster->feld_suche()->setText(s("aa"));
        QCOMPARE(fenster->treffer().size(), 4);
        fenster->btn_vor_treffer()->click();
        QCOMPARE(fenster->treffer_idx(), 1);
        QCOMPARE(hintergruende(*fenster).size(), 4);
        enter(*fenster);
        QCOMPARE(fenster->treffer().size(), 2);
        QCOMPARE(fenster->treffer_idx(), 0);
    }

    // Blanking the field (typed empty or by its clear button) returns to idle at the start of
    // the manual; Enter with the former term then searches anew from the first hit.
    void feld_leeren_data() {
        QTest::addColumn<QString>("leer");
        QTest::newRow("leer") << "";
        QTest::newRow("nur Leerraum") << "   ";
    }
    void feld_leeren() {
        QFETCH(QString, leer);
        suchen(*fenster, s("preis"));
        enter(*fenster);
        enter(*fenster);
        fenster->feld_suche()->setText(leer);
        QVERIFY(fenster->treffer().isEmpty());
        QCOMPARE(fenster->treffer_idx(), -1);
        QVERIFY(!fenster->btn_vor_treffer()->isEnabled());
        QVERIFY(!fenster->btn_zurueck_treffer()->isEnabled());
        QCOMPARE(fenster->treffer_zahl()->text(), QString());
        QVERIFY(fenster->text()->extraSelections().isEmpty());
        QCOMPARE(fenster->text()->textCursor().position(), 0);
        suchen(*fenster, s("preis"));
        QCOMPARE(fenster->treffer_idx(), 0);
        QCOMPARE(fenster->treffer_zahl()->text(), s("1 von 4"));
    }

    // Enter on a blank field after a search without hits empties everything but leaves the
    // field's look and the buttons.
    void enter_auf_leerem_feld() {
        suchen(*fenster, s("Walross"));
        fenster->feld_suche()->blockSignals(true);
        fenster->feld_suche()->setText(s("  "));
        fenster->feld_suche()->blockSignals(false);
        enter(*fenster);
        QCOMPARE(fenster->feld_suche()->styleSheet(), ROT);
        QCOMPARE(fenster->treffer_zahl()->text(), QString());
        QVERIFY(fenster->text()->extraSelections().isEmpty());
    }

    // The counter and the no-hit tip in the English interface.
    void englisch() {
        // The catalogue lies in the real program folder; the manual has been read already.
        sprache::programmordner_setzen(QString());
        sprache::waehlen(s("en"));
        suchen(*fenster, s("preis"));
        const QString zaehler = fenster->treffer_zahl()->text();
        suchen(*fenster, s("Walross"));
        const QString tipp = fenster->feld_suche()->toolTip();
        sprache::waehlen(s("de"));
        QCOMPARE(zaehler, s("1 of 4"));
        QCOMPARE(tipp, s("No match in the manual."));
    }

    // A chapter chosen in the list does not change the current hit.
    void kapitelwahl_laesst_treffer() {
        suchen(*fenster, s("preis"));
        enter(*fenster);
        fenster->inhalt()->setCurrentRow(1);
        QCOMPARE(fenster->treffer_idx(), 1);
        fenster->btn_vor_treffer()->click();
        QCOMPARE(fenster->treffer_idx(), 2);
    }
};

QTEST_MAIN(TestHandbuchsuche)
#include "test_handbuchsuche.moc"
