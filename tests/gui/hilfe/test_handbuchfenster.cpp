// The manual window: which file it shows, the chapter list and its jumps, the three kinds of
// links, and that Return in the search field presses no button.
#include "gui/hilfe/handbuch_fixture.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "hilfe/handbuchfenster.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>


using hilfe::HandbuchFenster;
using hilfetest::Programmordner;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString FEHLT = s("Das Handbuch wurde nicht gefunden.");

// Levels 1 to 3, a "#" line inside a code block, a line without blank after "#", a closing
// run of "#", an indented and an underlined heading, an empty title, two chapters of one title.
QString kapitel_handbuch() {
    QString text = s("# Einleitung\n\nText der Einleitung. Siehe [unten](#zweites-kapitel).\n\n"
                     "## Erste Schritte\n\nHier geht es los.\n\n"
                     "### Tiefer\n\nNicht in der Liste.\n\n"
                     "```\n# im Code\n```\n\n"
                     "## Doppelt\n\nErster Doppelter.\n\n"
                     "#Ohne Abstand\n\n"
                     "## Schluss ##\n\nText.\n\n"
                     " # Eingerückt\n\n"
                     "Unterstrichen\n=============\n\n"
                     "## Doppelt\n\nZweiter Doppelter.\n\n"
                     "#   \n\n");
    // Enough text that the last chapter lies far below the first view.
    for (int i = 1; i <= 80; ++i) text += s("Absatz %1 mit etwas Text.\n\n").arg(i);
    text += s("## Zweites Kapitel\n\nDas Ende.\n");
    return text;
}

// Five chapters: a short first one, so the second starts in the first view, three of 40
// paragraphs each, and a short last one. Every chapter but the last has more than a view's
// height of text behind it, so a jump can bring its heading to the top.
QString langes_handbuch() {
    QString text;
    for (int k = 1; k <= 5; ++k) {
        text += s("# Kapitel %1\n\n").arg(k);
        const int absaetze = k == 1 || k == 5 ? 3 : 40;
        for (int i = 1; i <= absaetze; ++i) text += s("Absatz %1 in Kapitel %2.\n\n").arg(i).arg(k);
    }
    return text;
}

int stelle(const QListWidgetItem* eintrag) { return eintrag->data(Qt::UserRole + 1).toInt(); }

// The position of the heading block whose text is `text` (the `nr`-th of that text).
int kopfstelle(const QTextDocument& dokument, const QString& text, int nr = 1) {
    for (QTextBlock b = dokument.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0 && b.text().trimmed() == text && --nr == 0) return b.position();
    return -1;
}

}  // namespace

class TestHandbuchfenster : public QObject {
    Q_OBJECT

    const testbib::Datenordner ordner;  // nothing of a test reaches the user's folders

private slots:
    // The file of the interface language, else German, else English; the first entry that
    // exists is read, and whatever it holds that is no readable UTF-8 text shows the fallback.
    void dateiwahl_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("de");  // content of handbuch_de.md: "-" none, "/" a folder
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("gewaehlt");  // file name _handbuchpfad gives, "" none
        QTest::addColumn<QString>("gezeigt");   // raw text read, "" fallback
        const QString de = s("# Deutsch\r\n\r\nInhalt\rEnde\n");
        const QString en = s("# English\n\nContent\n");
        QTest::newRow("de, beide") << "de" << de << en << "handbuch_de.md" << s("# Deutsch\n\nInhalt\nEnde\n");
        QTest::newRow("en, beide") << "en" << de << en << "handbuch_en.md" << en;
        QTest::newRow("en, nur deutsch") << "en" << de << "-" << "handbuch_de.md" << s("# Deutsch\n\nInhalt\nEnde\n");
        QTest::newRow("de, nur englisch") << "de" << "-" << en << "handbuch_en.md" << en;
        QTest::newRow("keine Datei") << "de" << "-" << "-" << "" << "";
        QTest::newRow("leere Datei, englische nicht versucht") << "de" << "" << en << "handbuch_de.md" << "";
        QTest::newRow("Ordner statt Datei") << "de" << "/" << en << "handbuch_de.md" << "";
        QTest::newRow("en, Ordner englisch") << "en" << de << "/" << "handbuch_en.md" << "";
    }
    void dateiwahl() {
        QFETCH(QString, sprache);
        QFETCH(QString, de);
        QFETCH(QString, en);
        QFETCH(QString, gewaehlt);
        QFETCH(QString, gezeigt);
        const Programmordner programm(sprache);
        const auto anlegen = [&](const QString& name, const QString& inhalt) {
            if (inhalt == u"/")
                programm.ordner_anlegen(name);
            else if (inhalt != u"-")
                programm.schreiben(name, inhalt);
        };
        anlegen(s("handbuch_de.md"), de);
        anlegen(s("handbuch_en.md"), en);

        const QString pfad = hilfe::_handbuchpfad();
        QCOMPARE(pfad.isEmpty() ? QString() : QFileInfo(pfad).fileName(), gewaehlt);
        if (!gewaehlt.isEmpty()) QCOMPARE(pfad, QFileInfo(programm.pfad(gewaehlt)).absoluteFilePath());
        QCOMPARE(hilfe::handbuch_text(), gezeigt);

        const HandbuchFenster fenster;
        QCOMPARE(fenster.roh(), gezeigt);
        if (gezeigt.isEmpty()) {
            QCOMPARE(fenster.text()->toPlainText().trimmed(), sprache::t(FEHLT));
            QCOMPARE(fenster.inhalt()->count(), 0);
        } else {
            QCOMPARE(fenster.inhalt()->count(), 1);
            QVERIFY(!fenster.text()->toPlainText().contains(u'#'));
        }
    }

    // Bytes that are not UTF-8, and a file the program may not read, count as unreadable.
    void unlesbare_datei_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("gesperrt");
        QTest::newRow("kein UTF-8") << QByteArray("# Kapitel\n\nPreis: 5 \xe4 \xff\xfe\n") << false;
        QTest::newRow("abgeschnittene Folge") << QByteArray("# Kapitel\n\n\xc3") << false;
        QTest::newRow("ohne Leserecht") << QByteArray("# Kapitel\n") << true;
    }
    void unlesbare_datei() {
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, gesperrt);
        const Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), inhalt);
        programm.schreiben(s("handbuch_en.md"), s("# English\n"));
        if (gesperrt) {
            QVERIFY(QFile::setPermissions(programm.pfad(s("handbuch_de.md")), QFileDevice::Permissions()));
            QFile probe(programm.pfad(s("handbuch_de.md")));
            if (probe.open(QIODevice::ReadOnly)) QSKIP("an administrator reads every file");
        }
        QCOMPARE(hilfe::handbuch_text(), QString());
        const HandbuchFenster fenster;
        QCOMPARE(fenster.text()->toPlainText().trimmed(), FEHLT);
        QCOMPARE(fenster.inhalt()->count(), 0);
    }

    // One entry per heading line of level 1 or 2, bold for level 1, indented for level 2, each
    // at its own heading; a "#" line that renders as no heading gets the start and holds back
    // none of the chapters behind it.
    void kapitelliste() {
        const Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), kapitel_handbuch());
        const HandbuchFenster fenster;
        const QTextDocument& dok = *fenster.text()->document();
        struct Erwartet {
            QString anzeige;
            QString titel;
            bool fett;
            int stelle;
        };
        const QList<Erwartet> erwartet{
            {s("Einleitung"), s("Einleitung"), true, kopfstelle(dok, s("Einleitung"))},
            {s("      Erste Schritte"), s("Erste Schritte"), false, kopfstelle(dok, s("Erste Schritte"))},
            {s("im Code"), s("im Code"), true, 0},
            {s("      Doppelt"), s("Doppelt"), false, kopfstelle(dok, s("Doppelt"), 1)},
            {s("Ohne Abstand"), s("Ohne Abstand"), true, 0},
            {s("      Schluss ##"), s("Schluss ##"), false, kopfstelle(dok, s("Schluss"))},
            {s("      Doppelt"), s("Doppelt"), false, kopfstelle(dok, s("Doppelt"), 2)},
            {s("      Zweites Kapitel"), s("Zweites Kapitel"), false, kopfstelle(dok, s("Zweites Kapitel"))},
        };
        QCOMPARE(fenster.inhalt()->count(), erwartet.size());
        for (int i = 0; i < erwartet.size(); ++i) {
            const QListWidgetItem* e = fenster.inhalt()->item(i);
            QCOMPARE(e->text(), erwartet[i].anzeige);
            QCOMPARE(e->data(Qt::UserRole).toString(), erwartet[i].titel);
            QCOMPARE(e->font().bold(), erwartet[i].fett);
            QVERIFY2(erwartet[i].stelle >= 0, qPrintable(erwartet[i].titel));
            QCOMPARE(stelle(e), erwartet[i].stelle);
        }
        QVERIFY(stelle(fenster.inhalt()->item(3)) < stelle(fenster.inhalt()->item(6)));
        // Filling the list moved nothing: no chapter current, the text at its start.
        QCOMPARE(fenster.inhalt()->currentRow(), -1);
        QCOMPARE(fenster.text()->textCursor().position(), 0);
    }

    // The shipped manuals: every chapter of the list stands at its own heading.
    void mitgeliefertes_handbuch_data() {
        QTest::addColumn<QString>("sprache");
        QTest::newRow("de") << "de";
        QTest::newRow("en") << "en";
    }
    void mitgeliefertes_handbuch() {
        QFETCH(QString, sprache);
        sprache::waehlen(sprache);
        const HandbuchFenster fenster;
        const QString pfad = hilfe::_handbuchpfad();
        sprache::waehlen(s("de"));
        QCOMPARE(QFileInfo(pfad).fileName(), s("handbuch_%1.md").arg(sprache));
        QVERIFY(fenster.inhalt()->count() > 10);
        const QTextDocument& dok = *fenster.text()->document();
        int vorher = -1;
        for (int i = 0; i < fenster.inhalt()->count(); ++i) {
            const QListWidgetItem* e = fenster.inhalt()->item(i);
            const QTextBlock block = dok.findBlock(stelle(e));
            QCOMPARE(block.position(), stelle(e));
            QVERIFY2(block.blockFormat().headingLevel() > 0, qPrintable(e->text()));
            QCOMPARE(block.text().trimmed(), e->data(Qt::UserRole).toString());
            QVERIFY(stelle(e) > vorher);
            vorher = stelle(e);
        }
    }

    // At the narrow list of a small screen every title of the shipped manuals shows whole:
    // a long one takes further lines, none is elided; the whole title is the tool tip.
    void inhalt_bricht_um_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("de 1024x600") << "de" << QSize(1000, 560);
        QTest::newRow("en 1024x600") << "en" << QSize(1000, 560);
        QTest::newRow("en 1366x768") << "en" << QSize(1340, 720);
    }
    void inhalt_bricht_um() {
        QFETCH(QString, sprache);
        QFETCH(QSize, groesse);
        sprache::waehlen(sprache);
        HandbuchFenster fenster;
        sprache::waehlen(s("de"));
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QListWidget* liste = fenster.inhalt();
        QVERIFY(liste->count() > 10);
        // The text margin an item's label keeps on each side.
        const int rand = liste->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, liste) + 1;
        int mehrzeilig = 0;
        // The first title that would not show whole, as a word-wrapping paint lays it out in
        // its item; empty when all do. The list lays its items out after its last resize.
        const auto befund = [&]() -> QString {
            mehrzeilig = 0;
            for (int i = 0; i < liste->count(); ++i) {
                QListWidgetItem* e = liste->item(i);
                const QRect feld = liste->visualItemRect(e);
                const QFontMetrics masse(e->font());
                const QRect noetig =
                    masse.boundingRect(QRect(0, 0, feld.width() - 2 * rand, 10000), Qt::TextWordWrap, e->text());
                if (noetig.width() > feld.width() - 2 * rand || noetig.height() > feld.height() ||
                    feld.right() >= liste->viewport()->width())
                    return QStringLiteral("„%1“ in %2x%3, braucht %4x%5")
                        .arg(e->text())
                        .arg(feld.width())
                        .arg(feld.height())
                        .arg(noetig.width())
                        .arg(noetig.height());
                if (feld.height() >= 2 * masse.lineSpacing()) ++mehrzeilig;
                if (e->toolTip() != e->data(Qt::UserRole).toString()) return e->text() + QStringLiteral(": Tooltip");
            }
            return QString();
        };
        QTRY_VERIFY2(befund().isEmpty(), qPrintable(befund()));
        // At 1024 × 600 the longest titles need a second line.
        if (groesse.width() < 1100) QVERIFY(mehrzeilig > 0);
    }

    // A byte-order mark is the first character of the first line, so that line is no heading.
    void bom_vor_erster_ueberschrift() {
        const Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), QByteArray("\xef\xbb\xbf# Erster\n\n## Zweiter\n"));
        const HandbuchFenster fenster;
        QVERIFY(fenster.roh().startsWith(QChar(0xFEFF)));
        QCOMPARE(fenster.inhalt()->count(), 1);
        QCOMPARE(fenster.inhalt()->item(0)->data(Qt::UserRole).toString(), s("Zweiter"));
    }

    // Choosing an entry moves the text cursor to its heading; a window built with a chapter
    // title opens there; the first of two chapters of one title wins.
    void zu_kapitel() {
        const Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), kapitel_handbuch());
        HandbuchFenster fenster;
        const QTextDocument& dok = *fenster.text()->document();

        fenster.zu_kapitel(s("Doppelt"));
        QCOMPARE(fenster.inhalt()->currentRow(), 3);
        QCOMPARE(fenster.text()->textCursor().position(), kopfstelle(dok, s("Doppelt"), 1));

        fenster.inhalt()->setCurrentRow(6);
        QCOMPARE(fenster.text()->textCursor().position(), kopfstelle(dok, s("Doppelt"), 2));
        fenster.zu_kapitel(s("Doppelt"));
        QCOMPARE(fenster.inhalt()->currentRow(), 3);

        // Asked again for the current chapter after the view moved: it is shown again.
        fenster.text()->moveCursor(QTextCursor::End);
        fenster.zu_kapitel(s("Doppelt"));
        QCOMPARE(fenster.text()->textCursor().position(), kopfstelle(dok, s("Doppelt"), 1));

        // Empty: nothing happens.
        fenster.zu_kapitel(QString());
        QCOMPARE(fenster.inhalt()->currentRow(), 3);

        // No chapter title, but in the text: the first occurrence, in any letter case.
        fenster.zu_kapitel(s("ZWEITER doppelter"));
        QCOMPARE(fenster.text()->textCursor().selectedText(), s("Zweiter Doppelter"));
        QCOMPARE(fenster.inhalt()->currentRow(), 3);

        // Nowhere: the cursor waits at the start.
        fenster.zu_kapitel(s("Gibt es nirgends"));
        QCOMPARE(fenster.text()->textCursor().position(), 0);
        QVERIFY(!fenster.text()->textCursor().hasSelection());

        // Built with a chapter title, the window opens with that chapter in view.
        HandbuchFenster mit_kapitel(nullptr, s("Zweites Kapitel"));
        QCOMPARE(mit_kapitel.inhalt()->currentItem()->data(Qt::UserRole).toString(), s("Zweites Kapitel"));
        const int ziel = kopfstelle(*mit_kapitel.text()->document(), s("Zweites Kapitel"));
        QCOMPARE(mit_kapitel.text()->textCursor().position(), ziel);
        mit_kapitel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mit_kapitel));
        QTextBrowser* browser = mit_kapitel.text();
        QVERIFY(browser->verticalScrollBar()->value() > 0);
        QVERIFY(browser->viewport()->rect().contains(browser->cursorRect().center()));
    }

    // A chapter chosen in the list stands with its heading at the top edge of the view, from
    // wherever the view stood, also when the heading was in view already or is the first
    // line of the text; the last, with too little text behind it, as high as the text allows.
    void sprung_setzt_ueberschrift_oben_data() {
        QTest::addColumn<int>("von");       // chapter shown before; -1: the text's start
        QTest::addColumn<int>("nach");      // row of the chapter list
        QTest::addColumn<QString>("lage");  // "oben": at the top edge, "ende": the view at the text's end
        QTest::newRow("nach unten") << -1 << 2 << s("oben");
        QTest::newRow("schon im Blick") << -1 << 1 << s("oben");
        QTest::newRow("nächstes Kapitel") << 1 << 2 << s("oben");
        QTest::newRow("nach oben") << 3 << 1 << s("oben");
        QTest::newRow("erstes Kapitel") << 3 << 0 << s("oben");
        QTest::newRow("letztes Kapitel") << -1 << 4 << s("ende");
    }
    void sprung_setzt_ueberschrift_oben() {
        QFETCH(int, von);
        QFETCH(int, nach);
        QFETCH(QString, lage);
        const Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), langes_handbuch());
        HandbuchFenster fenster;
        fenster.resize(900, 500);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QTextBrowser* browser = fenster.text();
        QScrollBar* leiste = browser->verticalScrollBar();
        QCOMPARE(fenster.inhalt()->count(), 5);
        const auto kopf_bei = [&](int zeile) {
            return browser->cursorRect(QTextCursor(browser->document()->findBlock(stelle(fenster.inhalt()->item(zeile)))));
        };
        if (von >= 0) fenster.inhalt()->setCurrentRow(von);
        const QRect sicht = browser->viewport()->rect();
        // The fixture's point: the heading stands in view already, but not at the top.
        if (lage == u"oben" && von < 0 && nach == 1) QVERIFY(kopf_bei(1).top() > 0 && sicht.contains(kopf_bei(1)));

        fenster.inhalt()->setCurrentRow(nach);

        QCOMPARE(browser->textCursor().position(), stelle(fenster.inhalt()->item(nach)));
        const QRect kopf = browser->cursorRect();
        QVERIFY(sicht.contains(kopf));
        if (lage == u"oben") {
            // The heading's line is the first of the view, and text follows below it.
            QVERIFY2(kopf.top() >= 0 && kopf.top() < kopf.height() / 2,
                     qPrintable(s("Überschrift bei y = %1 von %2").arg(kopf.top()).arg(sicht.height())));
            QVERIFY(leiste->value() > 0 && leiste->value() < leiste->maximum());
        } else {
            QCOMPARE(leiste->value(), leiste->maximum());
            QVERIFY(kopf.top() > 0);
        }
    }

    // kv links run a known action after the window closed; web links go to the desktop, also
    // with a scheme in capitals; everything else is an anchor of the manual or nothing.
    void links_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("aktion");    // the action "bekannt" ran
        QTest::addColumn<QString>("web");    // address handed to the desktop, "" none
        QTest::addColumn<bool>("gerollt");   // the view moved down
        QTest::newRow("kv:schluessel") << "kv:bekannt" << true << "" << false;
        QTest::newRow("kv://schluessel") << "kv://bekannt" << true << "" << false;
        QTest::newRow("KV gross") << "KV:bekannt" << true << "" << false;
        QTest::newRow("kv mit Leerraum") << "kv:%20bekannt%20" << true << "" << false;
        QTest::newRow("kv unbekannt") << "kv:unbekannt" << false << "" << false;
        QTest::newRow("kv leer") << "kv:" << false << "" << false;
        QTest::newRow("https") << "https://www.example.test/seite" << false << "https://www.example.test/seite" << false;
        QTest::newRow("HTTPS gross") << "HTTPS://www.example.test/Seite" << false << "https://www.example.test/Seite" << false;
        QTest::newRow("http") << "http://www.example.test/" << false << "http://www.example.test/" << false;
        QTest::newRow("Anker") << "#zweites-kapitel" << false << "" << true;
        QTest::newRow("Anker fehlt") << "#gibt-es-nicht" << false << "" << false;
        QTest::newRow("mailto") << "mailto:info@example.test" << false << "" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << "" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "" << false;
    }
    void links() {
        QFETCH(QString, adresse);
        QFETCH(bool, aktion);
        QFETCH(QString, web);
        QFETCH(bool, gerollt);
        const Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), kapitel_handbuch());
        testbib::Antworten antworten;

        int gelaufen = 0;
        bool sichtbar_beim_lauf = true;
        int ergebnis_beim_lauf = -1;
        HandbuchFenster* zeiger = nullptr;
        hilfe::Aktionen aktionen{{s("bekannt"), [&] {
                                      ++gelaufen;
                                      sichtbar_beim_lauf = zeiger->isVisible();
                                      ergebnis_beim_lauf = zeiger->result();
                                  }}};
        HandbuchFenster fenster(nullptr, QString(), aktionen);
        zeiger = &fenster;
        fenster.resize(700, 400);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QCOMPARE(fenster.text()->verticalScrollBar()->value(), 0);
        QSignalSpy beendet(&fenster, &QDialog::finished);

        emit fenster.text()->anchorClicked(QUrl(adresse));

        QCOMPARE(gelaufen, aktion ? 1 : 0);
        QCOMPARE(fenster.isVisible(), !aktion);
        if (aktion) {
            QVERIFY(!sichtbar_beim_lauf);
            QCOMPARE(ergebnis_beim_lauf, int(QDialog::Accepted));
            QCOMPARE(beendet.size(), 1);
        } else {
            QCOMPARE(beendet.size(), 0);
        }
        QCOMPARE(antworten.geoeffnet().size(), web.isEmpty() ? 0 : 1);
        // The scheme may come back in lower case; the address is the same.
        if (!web.isEmpty()) QCOMPARE(antworten.geoeffnet().first().toString().toLower(), web.toLower());
        QCOMPARE(fenster.text()->verticalScrollBar()->value() > 0, gerollt);
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    // Return in the search field only searches and steps: with the arrows enabled it presses
    // neither of them, and the Close button does not end the window.
    void eingabe_drueckt_keinen_knopf() {
        const Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), kapitel_handbuch());
        HandbuchFenster fenster;
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        // The keyboard starts in the search field.
        QCOMPARE(QApplication::focusWidget(), fenster.feld_suche());
        for (QPushButton* knopf : fenster.findChildren<QPushButton*>()) {
            QVERIFY(!knopf->isDefault());
            QVERIFY(!knopf->autoDefault());
        }
        QSignalSpy beendet(&fenster, &QDialog::finished);
        fenster.feld_suche()->setFocus();
        QTest::keyClicks(fenster.feld_suche(), s("doppelt"));
        QTest::keyClick(fenster.feld_suche(), Qt::Key_Return);
        QCOMPARE(fenster.treffer().size(), 4);
        QCOMPARE(fenster.treffer_idx(), 0);
        QVERIFY(fenster.btn_zurueck_treffer()->isEnabled());
        QTest::keyClick(fenster.feld_suche(), Qt::Key_Return);
        QTest::keyClick(fenster.feld_suche(), Qt::Key_Enter);
        QCOMPARE(fenster.treffer_idx(), 2);
        QVERIFY(fenster.isVisible());
        QCOMPARE(beendet.size(), 0);

        // The Close button ends the window as accepted, Escape as rejected.
        QTest::keyClick(fenster.feld_suche(), Qt::Key_Escape);
        QCOMPARE(beendet.size(), 1);
        QCOMPARE(beendet.first().first().toInt(), int(QDialog::Rejected));
        fenster.show();
        for (QPushButton* knopf : fenster.findChildren<QPushButton*>())
            if (knopf->text() == sprache::t("Schließen")) knopf->click();
        QCOMPARE(beendet.size(), 2);
        QCOMPARE(beendet.last().first().toInt(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestHandbuchfenster)
#include "test_handbuchfenster.moc"
