// The first-steps guide: pages and their buttons, paging, the results of every way out with
// the setting each writes, the call-to-action buttons with and without help actions, and the
// manual opened beside it so that the windows its links open take input.
#include "gui/hilfe/handbuch_fixture.h"

#include "basis/fehler.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "hilfe/einrichtungshilfe.h"
#include "hilfe/handbuchfenster.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using hilfe::EinrichtungsHilfe;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// The call-to-action button of page `seite` (0-based), or nullptr.
QPushButton* cta(const EinrichtungsHilfe& hilfe, int seite) {
    const auto knoepfe = hilfe.stapel()->widget(seite)->findChildren<QPushButton*>();
    return knoepfe.isEmpty() ? nullptr : knoepfe.first();
}

void weiter_bis(EinrichtungsHilfe& hilfe, int seite) {
    while (hilfe.stapel()->currentIndex() < seite) hilfe.btn_weiter()->click();
}

}  // namespace

class TestEinrichtungshilfe : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;

    QString gemacht() { return db->einstellung(s("tour_gemacht"), s("0")); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>(ordner->datei(s("t.db")));
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // Each page: progress, the paging buttons, and its call-to-action (pages 1, 2 and 5).
    void seiten_data() {
        QTest::addColumn<int>("seite");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("weiter");
        QTest::addColumn<QString>("knopf");  // "" none
        QTest::addColumn<QString>("stand");
        // The welcome page is no step: the counter and the headings number the four steps alike.
        QTest::newRow("1") << 0 << "Willkommen bei Kelvaro" << "Weiter ▸" << "▶  Interaktive Tutorials öffnen" << "Überblick";
        QTest::newRow("2") << 1 << "Schritt 1 — Ersten Artikel anlegen" << "Weiter ▸" << "▶  Artikel anlegen …"
                           << "Schritt 1 von 4";
        QTest::newRow("3") << 2 << "Schritt 2 — Festlegen, wo der Preis steht" << "Weiter ▸" << "" << "Schritt 2 von 4";
        QTest::newRow("4") << 3 << "Schritt 3 — Preise aktualisieren" << "Weiter ▸" << "" << "Schritt 3 von 4";
        QTest::newRow("5") << 4 << "Schritt 4 — Nur bei Bedarf: anmelden" << "Fertig" << "▶  Händler öffnen …"
                           << "Schritt 4 von 4";
    }
    void seiten() {
        QFETCH(int, seite);
        QFETCH(QString, titel);
        QFETCH(QString, weiter);
        QFETCH(QString, knopf);
        QFETCH(QString, stand);
        EinrichtungsHilfe hilfe(*db);
        QCOMPARE(hilfe.windowTitle(), s("Erste Schritte"));
        QCOMPARE(hilfe.stapel()->count(), 5);
        weiter_bis(hilfe, seite);
        QCOMPARE(hilfe.stapel()->currentIndex(), seite);
        QCOMPARE(hilfe.fortschritt()->text(), stand);
        QCOMPARE(hilfe.btn_zurueck()->isEnabled(), seite > 0);
        QCOMPARE(hilfe.btn_weiter()->text(), weiter);
        const QList<QLabel*> texte = hilfe.stapel()->widget(seite)->findChildren<QLabel*>();
        QCOMPARE(texte.size(), 2);
        QCOMPARE(texte.first()->text(), titel);
        // The texts address the user as "Sie" and name retailers, not shops.
        for (QLabel* l : texte) {
            QVERIFY2(!l->text().contains(s(" du ")) && !l->text().contains(s("dein")), qPrintable(l->text()));
            QVERIFY2(!l->text().contains(s("Shop")), qPrintable(l->text()));
        }
        QPushButton* k = cta(hilfe, seite);
        QCOMPARE(k ? k->text() : QString(), knopf);
        if (k) QCOMPARE(k->toolTip(), s("Bringt Sie direkt an diese Stelle im Programm."));
        QCOMPARE(gemacht(), s("0"));

        // Back leads to the page before; from the first page there is nowhere to go.
        hilfe.btn_zurueck()->click();
        QCOMPARE(hilfe.stapel()->currentIndex(), qMax(0, seite - 1));
    }

    // The English interface shows the guide in English, numbers filled in after translating.
    void englisch() {
        sprache::waehlen(s("en"));
        EinrichtungsHilfe hilfe(*db);
        sprache::waehlen(s("de"));
        QCOMPARE(hilfe.windowTitle(), s("First steps"));
        QCOMPARE(hilfe.fortschritt()->text(), s("Overview"));
        sprache::waehlen(s("en"));
        hilfe.btn_weiter()->click();
        sprache::waehlen(s("de"));
        QCOMPARE(hilfe.fortschritt()->text(), s("Step 1 of 4"));
        QCOMPARE(hilfe.stapel()->widget(0)->findChildren<QLabel*>().first()->text(), s("Welcome to Kelvaro"));
        QCOMPARE(cta(hilfe, 4)->text(), s("▶  Open retailer …"));
        QCOMPARE(hilfe.btn_handbuch()->text(), s("Manual"));
    }

    // Extra height goes to the pages; the progress line and the footer keep theirs.
    void hoehe_geht_an_die_seiten() {
        EinrichtungsHilfe hilfe(*db);
        hilfe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hilfe));
        const int fortschritt = hilfe.fortschritt()->height();
        const int fuss = hilfe.btn_weiter()->height();
        const int seiten = hilfe.stapel()->height();
        hilfe.resize(hilfe.width(), hilfe.height() + 300);
        QTRY_COMPARE(hilfe.stapel()->height(), seiten + 300);
        QCOMPARE(hilfe.fortschritt()->height(), fortschritt);
        QCOMPARE(hilfe.btn_weiter()->height(), fuss);
    }

    // Every way out: its result, once, and "tour_gemacht" = "1".
    void ausgaenge_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<int>("ergebnis");
        QTest::addColumn<QString>("aktion");  // the action that ran, "" none
        QTest::newRow("Später") << "spaeter" << int(QDialog::Accepted) << "";
        QTest::newRow("Fertig") << "fertig" << int(QDialog::Accepted) << "";
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected) << "";
        QTest::newRow("Titelleiste") << "schliessen" << int(QDialog::Rejected) << "";
        QTest::newRow("Tutorials") << "tutorials" << EinrichtungsHilfe::ERGEBNIS_RUNDGANG << "";
        QTest::newRow("Händler öffnen") << "haendler" << int(QDialog::Accepted) << "shop_oeffnen";
    }
    void ausgaenge() {
        QFETCH(QString, weg);
        QFETCH(int, ergebnis);
        QFETCH(QString, aktion);
        QStringList gelaufen;
        hilfe::Aktionen aktionen;
        for (const char* name : {"artikel_anlegen", "shop_oeffnen", "__rundgang__"})
            aktionen[s(name)] = [&gelaufen, name] { gelaufen << s(name); };
        EinrichtungsHilfe hilfe(*db, nullptr, aktionen);
        hilfe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hilfe));
        QSignalSpy beendet(&hilfe, &QDialog::finished);

        if (weg == u"spaeter") {
            hilfe.btn_spaeter()->click();
        } else if (weg == u"fertig") {
            weiter_bis(hilfe, 4);
            QCOMPARE(beendet.size(), 0);
            hilfe.btn_weiter()->click();
        } else if (weg == u"escape") {
            QTest::keyClick(&hilfe, Qt::Key_Escape);
        } else if (weg == u"schliessen") {
            hilfe.close();
        } else if (weg == u"tutorials") {
            cta(hilfe, 0)->click();
        } else {
            weiter_bis(hilfe, 4);
            cta(hilfe, 4)->click();
        }
        QCOMPARE(beendet.size(), 1);
        QCOMPARE(beendet.first().first().toInt(), ergebnis);
        QVERIFY(!hilfe.isVisible());
        QCOMPARE(gemacht(), s("1"));
        QCOMPARE(gelaufen, aktion.isEmpty() ? QStringList() : QStringList{aktion});
    }

    // Page 2's button writes the setting before its action runs, then shows page 3; without
    // help actions it only pages on.
    void artikel_anlegen_data() {
        QTest::addColumn<bool>("mit_aktionen");
        QTest::newRow("mit Aktionen") << true;
        QTest::newRow("ohne Aktionen") << false;
    }
    void artikel_anlegen() {
        QFETCH(bool, mit_aktionen);
        QStringList beim_lauf;
        hilfe::Aktionen aktionen;
        if (mit_aktionen) aktionen[s("artikel_anlegen")] = [&] { beim_lauf << gemacht(); };
        EinrichtungsHilfe hilfe(*db, nullptr, aktionen);
        hilfe.show();
        QSignalSpy beendet(&hilfe, &QDialog::finished);
        weiter_bis(hilfe, 1);
        cta(hilfe, 1)->click();
        QCOMPARE(beim_lauf, mit_aktionen ? QStringList{s("1")} : QStringList());
        QCOMPARE(hilfe.stapel()->currentIndex(), 2);
        QCOMPARE(hilfe.fortschritt()->text(), s("Schritt 2 von 4"));
        QVERIFY(hilfe.isVisible());
        QCOMPARE(beendet.size(), 0);
        QCOMPARE(gemacht(), s("1"));
    }

    // An action during which the guide was closed (it is not modal) leaves it closed: it
    // neither pages on nor ends a second time.
    void waehrend_der_aktion_geschlossen() {
        EinrichtungsHilfe* zeiger = nullptr;
        hilfe::Aktionen aktionen{{s("shop_oeffnen"), [&] { zeiger->btn_spaeter()->click(); }}};
        auto* hilfe = new EinrichtungsHilfe(*db, nullptr, aktionen);
        zeiger = hilfe;
        hilfe->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<EinrichtungsHilfe> lebt(hilfe);
        QSignalSpy beendet(hilfe, &QDialog::finished);
        hilfe->show();
        weiter_bis(*hilfe, 4);
        cta(*hilfe, 4)->click();
        QCOMPARE(beendet.size(), 1);
        QCOMPARE(beendet.first().first().toInt(), int(QDialog::Accepted));
        QTRY_VERIFY(!lebt);
    }

    // A failing action is reported; the guide stays on its page with the setting written.
    void fehlschlagende_aktion() {
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& m) { gemeldet << m; });
        hilfe::Aktionen aktionen{{s("artikel_anlegen"), [] { throw basis::Laufzeitfehler(s("Kaputt.")); }}};
        EinrichtungsHilfe hilfe(*db, nullptr, aktionen);
        hilfe.show();
        weiter_bis(hilfe, 1);
        cta(hilfe, 1)->click();
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet, QStringList{s("Kaputt.")});
        QCOMPARE(hilfe.stapel()->currentIndex(), 1);
        QVERIFY(hilfe.isVisible());
        QCOMPARE(gemacht(), s("1"));
    }

    // "Handbuch" opens the manual beside the guide, not modal, as a child of the guide's own
    // parent, at most once; a window its link opens takes keystrokes, and the guide stays on
    // its page.
    void handbuch_nicht_modal() {
        const hilfetest::Programmordner programm;
        programm.schreiben(s("handbuch_de.md"), s("# Handbuch\n\n[Artikel anlegen](kv:artikel_anlegen)\n"));
        QWidget haupt;
        haupt.resize(900, 700);
        haupt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&haupt));

        // The article window stand-in: a window of the main window with a text field.
        QPointer<QWidget> artikelfenster;
        QLineEdit* feld = nullptr;
        hilfe::Aktionen aktionen{{s("artikel_anlegen"), [&] {
                                      auto* w = new QWidget(&haupt, Qt::Window);
                                      w->setAttribute(Qt::WA_DeleteOnClose);
                                      feld = new QLineEdit(w);
                                      new QVBoxLayout(w);
                                      w->layout()->addWidget(feld);
                                      w->show();
                                      artikelfenster = w;
                                  }}};
        auto* hilfe = new EinrichtungsHilfe(*db, &haupt, aktionen);
        hilfe->setAttribute(Qt::WA_DeleteOnClose);
        hilfe->show();
        QVERIFY(QTest::qWaitForWindowExposed(hilfe));
        weiter_bis(*hilfe, 1);

        hilfe->btn_handbuch()->click();
        QPointer<hilfe::HandbuchFenster> handbuch = hilfe->handbuchfenster();
        QVERIFY(handbuch);
        QCOMPARE(handbuch->parentWidget(), &haupt);
        QVERIFY(handbuch->isVisible());
        QVERIFY(!handbuch->isModal());
        QVERIFY(handbuch->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        hilfe->btn_handbuch()->click();
        QCOMPARE(hilfe->handbuchfenster(), handbuch.data());
        QCOMPARE(haupt.findChildren<hilfe::HandbuchFenster*>().size(), 1);
        QCOMPARE(hilfe->stapel()->currentIndex(), 1);

        emit handbuch->text()->anchorClicked(QUrl(s("kv:artikel_anlegen")));
        QVERIFY(artikelfenster);
        QTRY_VERIFY(!handbuch);
        QVERIFY(hilfe->isVisible());
        QCOMPARE(hilfe->stapel()->currentIndex(), 1);

        artikelfenster->activateWindow();
        feld->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(artikelfenster));
        // Through the window system, where a modal window would block them.
        for (const char zeichen : {'A', '-', '1', '7'}) QTest::keyClick(artikelfenster->windowHandle(), zeichen);
        QCOMPARE(feld->text(), s("A-17"));

        // A manual left open outlives the guide: it belongs to the main window.
        hilfe->btn_handbuch()->click();
        handbuch = hilfe->handbuchfenster();
        hilfe->btn_spaeter()->click();
        QTRY_VERIFY(haupt.findChildren<EinrichtungsHilfe*>().isEmpty());
        QVERIFY(handbuch);
        QVERIFY(handbuch->isVisible());
        delete artikelfenster.data();
    }
};

QTEST_MAIN(TestEinrichtungshilfe)
#include "test_einrichtungshilfe.moc"
