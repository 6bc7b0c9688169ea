// Quitting: Ctrl+Q and the header's quit button end the program from the main window, from a
// work window beside it, during a tour and from every modal dialog of the main window, also
// where closing the window only hides it in the tray for the schedule; they ask "Möchten Sie
// Kelvaro wirklich beenden?" first where that question is on, the tray's "Beenden" never.
// During an import the question says that the import is discarded, and the import waits for
// the answer.
#include "ablage/ablage.h"
#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/beim_dialog.h"
#include "bib/datenordner.h"
#include "bib/fragehaken.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "importdialog/importdialog.h"
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"
#include "rundgang/rundgang.h"
#include "theme/farben.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString FRAGE = QString::fromUtf8("Möchten Sie Kelvaro wirklich beenden?");

void vorher_einstellen(const std::map<QString, QString>& werte) {
    db::Datenbank d;
    for (const auto& [schluessel, wert] : werte) d.einstellung_setzen(schluessel, wert);
    d.schliessen();
}

QString einstellung(const char* schluessel) {
    db::Datenbank d;
    const QString wert = d.einstellung(QString::fromLatin1(schluessel));
    d.schliessen();
    return wert;
}

qint64 artikelzahl() {
    db::Datenbank d;
    const qint64 n = d.anzahl_artikel();
    d.schliessen();
    return n;
}

class StilleAblage final : public ablage::Ablage {
public:
    using Ablage::Ablage;
    bool gezeigt = false;
    int nachrichten = 0;
    QPointer<QMenu> menue;
    void tooltip_setzen(const QString&) override {}
    void zeigen() override { gezeigt = true; }
    void verbergen() override { gezeigt = false; }
    bool sichtbar() const override { return gezeigt; }
    void nachricht(const QString&, const QString&, QSystemTrayIcon::MessageIcon, int) override { ++nachrichten; }
    // The action of the tray's menu with this text.
    QAction* aktion(const QString& text) const {
        if (!menue) return nullptr;
        for (QAction* a : menue->actions())
            if (a->text() == text) return a;
        return nullptr;
    }

protected:
    void menue_anbinden(QMenu* m) override { menue = m; }
};

class Fabrik final : public ablage::Ablagefabrik {
public:
    explicit Fabrik(bool da) : da_(da) { ablage::ablagefabrik_setzen(this); }
    ~Fabrik() override { ablage::ablagefabrik_setzen(nullptr); }
    bool verfuegbar() const override { return da_; }
    ablage::Ablage* erzeugen(const QIcon&, QObject* eltern) override {
        letzte = new StilleAblage(eltern);
        return letzte;
    }
    QPointer<StilleAblage> letzte;

private:
    bool da_;
};

// The message boxes asked, without the menus.
QList<testbib::Antworten::Gefragt> meldungen(const testbib::Antworten& antworten) {
    QList<testbib::Antworten::Gefragt> liste;
    for (const auto& g : antworten.gefragt())
        if (g.art == QLatin1String("meldung")) liste << g;
    return liste;
}

// Takes every key and its shortcut override, as a page in the embedded browser does: a key
// handed to it fires no shortcut of the program.
class AlleTasten final : public QWidget {
public:
    AlleTasten(QWidget* eltern, int& tasten) : QWidget(eltern), tasten(tasten) { setFocusPolicy(Qt::StrongFocus); }
    int& tasten;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
            // The Ctrl key alone is handed on before the Q comes.
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Q) ++tasten;
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

void strg_q(QWidget* ziel) { QTest::keyClick(ziel, Qt::Key_Q, Qt::ControlModifier); }

enum class Weg {
    taste,
    taste_im_arbeitsfenster,
    // Typed at once after a command opened a work window, before it is active: the key hand-over
    // to the new window leaves the quit key to the program.
    taste_nach_neuem_arbeitsfenster,
    taste_im_rundgang,
    taste_ohne_aktives_fenster,
    knopf,
    ablage
};

enum class Modal { einstellungen, importfenster, tutorials };

// When the quit key comes during the import: at the row before the last (the import is then held
// before its last row), or after the last row, with the commit under way.
enum class Importlage { vor_der_letzten_zeile, im_abschluss };

}  // namespace

Q_DECLARE_METATYPE(Weg)
Q_DECLARE_METATYPE(Modal)
Q_DECLARE_METATYPE(Importlage)

class TestBeendenTaste : public QObject {
    Q_OBJECT

private slots:
    void beendet_data() {
        QTest::addColumn<Weg>("weg");
        QTest::addColumn<bool>("ablage");
        QTest::addColumn<QString>("zeitplan");
        QTest::addColumn<bool>("frage_an");
        QTest::addColumn<bool>("gefragt");
        // With the schedule on and the tray there, closing the window would only hide it.
        QTest::newRow("Strg+Q, Ablage und Zeitplan") << Weg::taste << true << s("1") << true << true;
        QTest::newRow("Strg+Q, Ablage und Zeitplan, Frage aus") << Weg::taste << true << s("1") << false << false;
        QTest::newRow("Strg+Q, ohne Ablage") << Weg::taste << false << s("0") << true << true;
        QTest::newRow("Strg+Q im Arbeitsfenster") << Weg::taste_im_arbeitsfenster << true << s("1") << true << true;
        QTest::newRow("Strg+Q gleich nach neuem Arbeitsfenster") << Weg::taste_nach_neuem_arbeitsfenster << true << s("1") << true << true;
        QTest::newRow("Strg+Q gleich nach neuem Arbeitsfenster, Frage aus") << Weg::taste_nach_neuem_arbeitsfenster << true << s("1") << false << false;
        QTest::newRow("Strg+Q im Rundgang") << Weg::taste_im_rundgang << true << s("1") << true << true;
        // Without a window manager no window is active again once a dialog has closed.
        QTest::newRow("Strg+Q ohne aktives Fenster") << Weg::taste_ohne_aktives_fenster << true << s("1") << true << true;
        QTest::newRow("Knopf, Ablage und Zeitplan") << Weg::knopf << true << s("1") << true << true;
        QTest::newRow("Knopf, Frage aus") << Weg::knopf << true << s("1") << false << false;
        // Only the tray's command skips the question.
        QTest::newRow("Beenden der Ablage") << Weg::ablage << true << s("1") << true << false;
        QTest::newRow("Beenden der Ablage, Frage aus") << Weg::ablage << true << s("0") << false << false;
    }
    void beendet() {
        QFETCH(Weg, weg);
        QFETCH(bool, ablage);
        QFETCH(QString, zeitplan);
        QFETCH(bool, frage_an);
        QFETCH(bool, gefragt);
        testbib::Datenordner ordner;
        vorher_einstellen({{s("in_ablage_minimieren"), s("1")},
                           {s("zeitplan_aktiv"), zeitplan},
                           {s("schliessen_bestaetigen"), frage_an ? s("1") : s("0")},
                           {s("tour_gemacht"), s("1")}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        // "Beenden" where the question is expected; a question that comes unasked keeps the
        // window open.
        antworten.knopf_nummer(gefragt ? 0 : 1);
        Fabrik fabrik(ablage);
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);

        QWidget arbeitsfenster;
        auto* feld = new QLineEdit(&arbeitsfenster);
        arbeitsfenster::Register register_;
        QPointer<QDialog> weiche_fenster;
        int weiche_tasten = 0;
        QPointer<rundgang::Rundgang> tour;
        QWidget* ziel = &fenster;
        if (weg == Weg::taste_im_arbeitsfenster) {
            arbeitsfenster.show();
            arbeitsfenster.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&arbeitsfenster));
            feld->setFocus();
            ziel = feld;
        } else if (weg == Weg::taste_nach_neuem_arbeitsfenster) {
            auto* neu = new QDialog;
            // The new window's focus takes every key it is handed.
            auto* seite = new AlleTasten(neu, weiche_tasten);
            seite->setFocus();
            // It stays inactive for the keys that follow, as until the window system has
            // mapped it (or under a window manager that keeps the focus where it was).
            neu->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            register_._arbeitsfenster_zeigen(s("probe"), neu);
            QVERIFY(!neu->isActiveWindow());
            // The main window stays the active one, as under the window system until the new
            // one is mapped: the key is the hand-over's, not that of the quit where no window is
            // active.
            fenster.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&fenster));
            QVERIFY(!neu->isActiveWindow());
            // A key handed over goes to it.
            QCOMPARE(neu->focusWidget(), seite);
            ziel = fenster.focusWidget() ? fenster.focusWidget() : &fenster;
            weiche_fenster = neu;
        } else if (weg == Weg::taste_ohne_aktives_fenster) {
            arbeitsfenster.show();
            arbeitsfenster.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&arbeitsfenster));
            arbeitsfenster.hide();
            QTRY_VERIFY(!QApplication::activeWindow());
            ziel = fenster.focusWidget() ? fenster.focusWidget() : &fenster;
        } else if (weg == Weg::taste_im_rundgang) {
            tour = new rundgang::Rundgang(&fenster, {{[&fenster] { return fenster.findChild<QWidget*>(QStringLiteral("btn_einstellungen")); }, s("T"), s("X"), {}}},
                                          theme::palette(false));
            tour->starten();
            QVERIFY(tour->isVisible());
            ziel = fenster.focusWidget();
        }
        uhr.zuruecksetzen_protokoll();
        if (weg == Weg::knopf) {
            QPushButton* knopf = fenster.findChild<QPushButton*>(s("btn_beenden"));
            QVERIFY(knopf && knopf->isVisible());
            knopf->click();
        } else if (weg == Weg::ablage) {
            QVERIFY(fabrik.letzte);
            QAction* aktion = fabrik.letzte->aktion(s("Beenden"));
            QVERIFY(aktion);
            aktion->trigger();
        } else {
            if (weg == Weg::taste_nach_neuem_arbeitsfenster)
                // As the window system delivers it: to the window that still has the focus.
                QTest::keyClick(fenster.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            else
                strg_q(ziel);
        }

        QCOMPARE(beenden.count(), 1);
        QVERIFY(!fenster.isVisible());
        QVERIFY(!fenster.db->con.offen());
        QCOMPARE(antworten.gefragt().size(), gefragt ? 1 : 0);
        if (gefragt) {
            const auto& frage = antworten.gefragt().first();
            QCOMPARE(frage.text, FRAGE);
            QCOMPARE(frage.kontrollkaestchen, s("Nicht mehr nachfragen"));
            QCOMPARE(frage.knoepfe, (QStringList{s("Beenden"), s("Abbrechen")}));
            // Nothing runs that the quit would end.
            QVERIFY(frage.informativ.isEmpty());
        }
        if (fabrik.letzte) {
            QCOMPARE(fabrik.letzte->nachrichten, 0);
            QVERIFY(!fabrik.letzte->gezeigt);
        }
        // The other windows go with it; the application's quit follows on the next turn.
        QVERIFY(!arbeitsfenster.isVisible());
        QVERIFY(!weiche_fenster || !weiche_fenster->isVisible());
        // The quit key was the program's, not handed to the new window.
        QCOMPARE(weiche_tasten, 0);
        QCOMPARE(uhr.registrierte(), QList<int>{0});
    }

    // "Abbrechen" keeps the program as it was: the window's own close then hides it in the
    // tray as ever, without a question. The next Ctrl+Q with "Nicht mehr nachfragen" quits
    // and is not asked again after a new start.
    void abgebrochen_data() {
        QTest::addColumn<Weg>("weg");
        QTest::newRow("Strg+Q") << Weg::taste;
        QTest::newRow("Knopf") << Weg::knopf;
    }
    void abgebrochen() {
        QFETCH(Weg, weg);
        testbib::Datenordner ordner;
        vorher_einstellen({{s("in_ablage_minimieren"), s("1")}, {s("zeitplan_aktiv"), s("1")}, {s("tour_gemacht"), s("1")}});
        testbib::Antworten antworten;
        Fabrik fabrik(true);
        const auto befehl = [weg](Hauptfenster& f) {
            if (weg == Weg::knopf)
                f.findChild<QPushButton*>(s("btn_beenden"))->click();
            else
                strg_q(&f);
        };
        {
            basis::TestUhr uhr;
            Hauptfenster fenster(false);
            fenster.show();
            QVERIFY(QTest::qWaitForWindowActive(&fenster));
            QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
            antworten.knopf_nummer(1);
            befehl(fenster);
            QCOMPARE(antworten.gefragt().size(), 1);
            QCOMPARE(beenden.count(), 0);
            QVERIFY(fenster.isVisible());
            QVERIFY(fenster.db->con.offen());
            // Ten times in a row, as a hesitant user does.
            for (int i = 0; i < 9; ++i) {
                antworten.knopf_nummer(1);
                befehl(fenster);
            }
            QCOMPARE(antworten.gefragt().size(), 10);
            QCOMPARE(beenden.count(), 0);

            fenster.close();
            QVERIFY(!fenster.isVisible());
            QCOMPARE(fabrik.letzte->nachrichten, 1);
            QCOMPARE(antworten.gefragt().size(), 10);
            QCOMPARE(beenden.count(), 0);
            QVERIFY(fenster.db->con.offen());

            fenster.show();
            QVERIFY(QTest::qWaitForWindowActive(&fenster));
            antworten.knopf_nummer(0);
            antworten.haken(true);
            befehl(fenster);
            QCOMPARE(antworten.gefragt().size(), 11);
            QCOMPARE(beenden.count(), 1);
        }
        QCOMPARE(einstellung("schliessen_bestaetigen"), s("0"));
        // A new start quits at once.
        basis::TestUhr uhr;
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
        antworten.knopf_nummer(1);
        befehl(fenster);
        QCOMPARE(beenden.count(), 1);
        QCOMPARE(antworten.gefragt().size(), 11);
    }

    // Ctrl+Q from a modal dialog of the main window: the key is not lost under it; the
    // question comes over the dialog, and the quit closes the dialog and the program, with no
    // further box on the way.
    void aus_modalem_fenster_data() {
        QTest::addColumn<Modal>("modal");
        QTest::addColumn<bool>("frage_an");
        QTest::newRow("Einstellungen") << Modal::einstellungen << true;
        QTest::newRow("Einstellungen, Frage aus") << Modal::einstellungen << false;
        QTest::newRow("Artikelimport") << Modal::importfenster << true;
        QTest::newRow("Tutorials") << Modal::tutorials << true;
        QTest::newRow("Tutorials, Frage aus") << Modal::tutorials << false;
    }
    void aus_modalem_fenster() {
        QFETCH(Modal, modal);
        QFETCH(bool, frage_an);
        testbib::Datenordner ordner;
        vorher_einstellen({{s("schliessen_bestaetigen"), frage_an ? s("1") : s("0")}, {s("tour_gemacht"), s("1")}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        testbib::Fragehaken haken(antworten);
        antworten.knopf_nummer(frage_an ? 0 : 1);
        Fabrik fabrik(false);
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);

        const QWidget* ueber = nullptr;
        const QWidget* gesehen_roh = nullptr;
        QString gesehen_klasse;
        // The question comes over the dialog the key came from, not behind it.
        haken.vorher = [&](QWidget* eltern, const rueckfrage::Meldung&) {
            ueber = eltern;
            QCOMPARE(static_cast<const QWidget*>(QApplication::activeModalWidget()), eltern);
        };
        QPointer<QDialog> gesehen;
        testbib::BeimDialog<QDialog> im_dialog([&](QDialog* d) {
            gesehen = d;
            gesehen_roh = d;
            gesehen_klasse = QString::fromLatin1(d->metaObject()->className());
            strg_q(d->focusWidget() ? d->focusWidget() : d);
        });
        if (modal == Modal::einstellungen) {
            fenster.findChild<QPushButton*>(s("btn_einstellungen"))->click();
        } else if (modal == Modal::importfenster) {
            antworten.menue(s("Artikelliste aus Excel oder CSV …"));
            fenster.findChild<QPushButton*>(s("btn_import"))->click();
        } else {
            fenster.tutorial_hub();
        }
        QCOMPARE(im_dialog.gesehen, 1);
        const char* klassen[] = {"einstellungen::EinstellungenDialog", "importdialog::ImportDialog", "QDialog"};
        QCOMPARE(gesehen_klasse, QString::fromLatin1(klassen[int(modal)]));
        QCOMPARE(beenden.count(), 1);
        QVERIFY(!fenster.isVisible());
        QVERIFY(!fenster.db->con.offen());
        QVERIFY(!gesehen || !gesehen->isVisible());
        QCOMPARE(meldungen(antworten).size(), frage_an ? 1 : 0);
        if (frage_an) {
            QCOMPARE(meldungen(antworten).first().text, FRAGE);
            QVERIFY(ueber && ueber == gesehen_roh);
        }
        QCOMPARE(antworten.unbeantwortet(), 0);
    }

    // Ctrl+Q during an import: while the question is open the import waits before its next
    // row; "Beenden" (with "Nicht mehr nachfragen") quits, discards the import and stores the
    // answer once the import no longer holds the store; "Abbrechen" lets it finish. Once the
    // import commits, the question says nothing of it and the quit keeps it.
    void waehrend_des_imports_data() {
        QTest::addColumn<Importlage>("lage");
        QTest::addColumn<int>("antwort");
        QTest::newRow("Beenden, gehalten") << Importlage::vor_der_letzten_zeile << 0;
        QTest::newRow("Abbrechen, gehalten") << Importlage::vor_der_letzten_zeile << 1;
        QTest::newRow("Beenden im Abschluss") << Importlage::im_abschluss << 0;
    }
    void waehrend_des_imports() {
        QFETCH(Importlage, lage);
        QFETCH(int, antwort);
        testbib::Datenordner ordner;
        vorher_einstellen({{s("tour_gemacht"), s("1")}});
        const qint64 vorher = artikelzahl();
        constexpr int ZEILEN = 60;
        QTemporaryDir dateien;
        const QString pfad = dateien.filePath(s("liste.csv"));
        {
            QByteArray inhalt = "Artikelnummer;URL\n";
            for (int i = 0; i < ZEILEN; ++i) inhalt += QStringLiteral("Q-%1;https://www.shop-c.test/q%1\n").arg(i).toUtf8();
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
        }
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        testbib::Fragehaken haken(antworten);
        antworten.menue(s("Artikelliste aus Excel oder CSV …"));
        antworten.knopf_nummer(antwort);
        antworten.haken(true);
        Fabrik fabrik(false);
        auto fenster = std::make_unique<Hauptfenster>(false);
        fenster->show();
        QVERIFY(QTest::qWaitForWindowActive(fenster.get()));
        QSignalSpy beenden(fenster.get(), &Hauptfenster::beenden_angefordert);

        const int taste_bei = lage == Importlage::im_abschluss ? ZEILEN : ZEILEN - 1;
        QSemaphore weiter;
        std::atomic<bool> weiter_erhalten{true};
        std::atomic<bool> gehalten{false};
        bool gehalten_beim_fragen = false;
        bool schrieb_beim_fragen = false;
        QString informativ;
        haken.vorher = [&](QWidget*, const rueckfrage::Meldung& m) {
            informativ = m.informativ;
            weiter.release();
            auto* d = qobject_cast<importdialog::ImportDialog*>(QApplication::activeModalWidget());
            // Held, the worker stops before its next row and says so; in its commit it goes on.
            if (lage == Importlage::vor_der_letzten_zeile) QTest::qWaitFor([&] { return gehalten.load(); }, 20000);
            gehalten_beim_fragen = gehalten;
            schrieb_beim_fragen = d && d->schreibt();
        };
        bool gelesen = false;
        testbib::BeimDialog<importdialog::ImportDialog> im_import([&](importdialog::ImportDialog* d) {
            d->datei_laden(pfad);
            QSignalSpy fertig(d, &importdialog::ImportDialog::datei_verarbeitet);
            if (d->liest() && !fertig.wait(20000)) return;
            gelesen = true;
            d->_im_halt = [&] { gehalten = true; };
            d->_im_lauf_nach_zeile = [&, d](size_t n) {
                if (int(n) != taste_bei) return;
                QMetaObject::invokeMethod(d, [d] { strg_q(d); }, Qt::QueuedConnection);
                // The worker goes on once the question is open.
                weiter_erhalten = weiter.tryAcquire(1, 20000);
            };
            // The button comes on once the undo step has been read beside the window.
            if (!QTest::qWaitFor([d] { return !d->bereitet_vor(); }, 20000)) return;
            d->btn_import->click();
        });
        fenster->findChild<QPushButton*>(s("btn_import"))->click();
        QVERIFY(gelesen);
        QVERIFY(weiter_erhalten);
        QCOMPARE(meldungen(antworten).size(), 1);
        QCOMPARE(meldungen(antworten).first().text, FRAGE);
        QVERIFY(schrieb_beim_fragen);
        if (lage == Importlage::vor_der_letzten_zeile) {
            QVERIFY(gehalten_beim_fragen);
            QVERIFY2(informativ.contains(s("Import wird verworfen")), qPrintable(informativ));
        } else {
            QVERIFY(!gehalten);
            QVERIFY2(informativ.isEmpty(), qPrintable(informativ));
        }
        if (antwort == 1) {
            // Called off: the import went on to its end, and the program runs on.
            QCOMPARE(beenden.count(), 0);
            QVERIFY(fenster->isVisible());
            QCOMPARE(fenster->db->anzahl_artikel(), vorher + ZEILEN);
            fenster.reset();
            QVERIFY(einstellung("schliessen_bestaetigen") != s("0"));
            return;
        }
        QCOMPARE(beenden.count(), 1);
        QVERIFY(!fenster->db->con.offen());
        const QString datenbank = fenster->db->pfad;
        fenster.reset();
        // What the question said is what happened.
        QCOMPARE(artikelzahl(), lage == Importlage::im_abschluss ? vorher + ZEILEN : vorher);
        QCOMPARE(einstellung("schliessen_bestaetigen"), s("0"));
        // The next start says so too.
        const auto verlust = mainwindow::_verlust_abholen(datenbank);
        QCOMPARE(verlust.has_value(), lage == Importlage::vor_der_letzten_zeile);
        if (verlust) QVERIFY2(verlust->contains(s("ein laufender Import verworfen")), qPrintable(*verlust));
    }

    // A quit without the question during an import (the question switched off, the tray's
    // "Beenden"): the import is discarded all the same, and what it lost is named in the log
    // and at the next start.
    void ohne_frage_waehrend_des_imports_data() {
        QTest::addColumn<Weg>("weg");
        QTest::newRow("Strg+Q, Frage aus") << Weg::taste;
        QTest::newRow("Beenden der Ablage") << Weg::ablage;
    }
    void ohne_frage_waehrend_des_imports() {
        QFETCH(Weg, weg);
        testbib::Datenordner ordner;
        vorher_einstellen({{s("tour_gemacht"), s("1")}, {s("schliessen_bestaetigen"), s("0")}});
        const qint64 vorher = artikelzahl();
        constexpr int ZEILEN = 60;
        QTemporaryDir dateien;
        const QString pfad = dateien.filePath(s("liste.csv"));
        {
            QByteArray inhalt = "Artikelnummer;URL\n";
            for (int i = 0; i < ZEILEN; ++i) inhalt += QStringLiteral("Q-%1;https://www.shop-c.test/q%1\n").arg(i).toUtf8();
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
        }
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        antworten.menue(s("Artikelliste aus Excel oder CSV …"));
        Fabrik fabrik(weg == Weg::ablage);
        auto fenster = std::make_unique<Hauptfenster>(false);
        fenster->show();
        QVERIFY(QTest::qWaitForWindowActive(fenster.get()));
        QSignalSpy beenden(fenster.get(), &Hauptfenster::beenden_angefordert);
        QPointer<StilleAblage> ablage = fabrik.letzte;
        QVERIFY(weg != Weg::ablage || ablage);
        // The log names the loss.
        QTest::ignoreMessage(QtWarningMsg, "Beim Beenden wurde ein laufender Import verworfen: Die Artikel bleiben, wie "
                                           "sie vor dem Import waren.");
        std::atomic<bool> abgebrochen_erlebt{false};
        bool gelesen = false;
        testbib::BeimDialog<importdialog::ImportDialog> im_import([&](importdialog::ImportDialog* d) {
            d->datei_laden(pfad);
            QSignalSpy fertig(d, &importdialog::ImportDialog::datei_verarbeitet);
            if (d->liest() && !fertig.wait(20000)) return;
            gelesen = true;
            d->_im_lauf_nach_zeile = [&, d](size_t n) {
                if (int(n) != ZEILEN / 2) return;
                QMetaObject::invokeMethod(d, [&, d] {
                    if (weg == Weg::ablage && ablage && ablage->aktion(s("Beenden")))
                        ablage->aktion(s("Beenden"))->trigger();
                    else
                        strg_q(d);
                }, Qt::QueuedConnection);
                // The quit comes while this row is the last one written: the import is called
                // off before its next.
                QElapsedTimer frist;
                frist.start();
                while (!d->_import_abgebrochen() && frist.elapsed() < 20000) QThread::msleep(5);
                abgebrochen_erlebt = d->_import_abgebrochen();
            };
            if (!QTest::qWaitFor([d] { return !d->bereitet_vor(); }, 20000)) return;
            d->btn_import->click();
        });
        fenster->findChild<QPushButton*>(s("btn_import"))->click();
        QVERIFY(gelesen);
        QVERIFY(abgebrochen_erlebt);
        QCOMPARE(beenden.count(), 1);
        // No question was asked.
        QCOMPARE(meldungen(antworten).size(), 0);
        QVERIFY(!fenster->db->con.offen());
        const QString datenbank = fenster->db->pfad;
        fenster.reset();
        QCOMPARE(artikelzahl(), vorher);
        // The next start names it, once.
        const auto verlust = mainwindow::_verlust_abholen(datenbank);
        QVERIFY(verlust.has_value());
        QVERIFY2(verlust->contains(s("ein laufender Import verworfen")), qPrintable(*verlust));
        QVERIFY(!mainwindow::_verlust_abholen(datenbank).has_value());
    }

    // The quit's own writes meet a store that another process writes: the program ends all
    // the same, each write waiting moments, and the answer "Nicht mehr nachfragen" is dropped.
    void speicher_von_anderem_gesperrt() {
        testbib::Datenordner ordner;
        vorher_einstellen({{s("tour_gemacht"), s("1")}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        antworten.knopf_nummer(0);
        antworten.haken(true);
        Fabrik fabrik(false);
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
        int runden = 0;
        fenster.db->con.beim_warten([&runden] { ++runden; });
        try {
            db::Verbindung andere(fenster.db->pfad);
            andere.ausfuehren(u"BEGIN IMMEDIATE");
            strg_q(&fenster);
            QCOMPARE(beenden.count(), 1);
            QVERIFY(!fenster.db->con.offen());
            andere.ausfuehren(u"ROLLBACK");
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(runden > 0);
        // The store's usual wait would take hundreds of rounds for each write.
        QVERIFY2(runden < 120, qPrintable(QString::number(runden)));
        QVERIFY(einstellung("schliessen_bestaetigen") != s("0"));
    }

    // The quit's words, built in one place: nothing added without work to end.
    void worte() {
        const rueckfrage::Meldung ohne = mainwindow::_beenden_frage({});
        QCOMPARE(ohne.text, FRAGE);
        QVERIFY(ohne.informativ.isEmpty());
        QCOMPARE(ohne.eigene_vorgabe, 1);
        mainwindow::Beendenlage lage;
        lage.import_verworfen = true;
        QVERIFY(mainwindow::_beenden_frage(lage).informativ.contains(s("Import wird verworfen")));
        QCOMPARE(mainwindow::_beenden_folgen(lage), mainwindow::_beenden_frage(lage).informativ);
        // Readings that still wait for a busy store are named with their count in the
        // interface language's form, after the import's line.
        lage.ungespeichert = QStringList{s("A-1"), s("B-2")};
        for (int i = 0; i < 1000; ++i) lage.ungespeichert << s("C-%1").arg(i);
        const QString folgen = mainwindow::_beenden_folgen(lage);
        QVERIFY2(folgen.contains(s("1.002 gelesene Ergebnisse")), qPrintable(folgen));
        QVERIFY(folgen.contains(s("A-1, B-2, C-0")));
        QVERIFY(folgen.indexOf(s("Import wird verworfen")) < folgen.indexOf(s("gelesene Ergebnisse")));
        lage.import_verworfen = false;
        lage.ungespeichert = QStringList{s("A-1")};
        QVERIFY(mainwindow::_beenden_frage(lage).informativ.contains(s("Ein gelesenes Ergebnis wartet noch auf die Datenbank und geht beim Beenden verloren: A-1")));
    }

    // What a quit dropped is named once at the next start: two quits before it add up; a note
    // that is no such note names nothing and goes.
    void verlust_beim_naechsten_start() {
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(s("kelvaro.db"));
        QFile(pfad).open(QIODevice::WriteOnly);
        QVERIFY(!mainwindow::_verlust_abholen(pfad));
        mainwindow::Beendenlage leer;
        mainwindow::_verlust_merken(pfad, leer);
        QVERIFY(!mainwindow::_verlust_abholen(pfad));
        mainwindow::Beendenlage erste;
        erste.import_verworfen = true;
        mainwindow::_verlust_merken(pfad, erste);
        mainwindow::Beendenlage zweite;
        zweite.ungespeichert = QStringList{s("A-1"), s("B-2")};
        mainwindow::_verlust_merken(pfad, zweite);
        const auto text = mainwindow::_verlust_abholen(pfad);
        QVERIFY(text);
        QVERIFY2(text->contains(s("ein laufender Import verworfen")), qPrintable(*text));
        QVERIFY2(text->contains(s("2 gelesene Ergebnisse")) && text->contains(s("A-1, B-2")), qPrintable(*text));
        QVERIFY(!mainwindow::_verlust_abholen(pfad));
        QFile fremd(ordner.filePath(s("kelvaro-beenden.json")));
        QVERIFY(fremd.open(QIODevice::WriteOnly));
        fremd.write("[1, 2");
        fremd.close();
        QVERIFY(!mainwindow::_verlust_abholen(pfad));
        QVERIFY(!fremd.exists());
    }

    // Every count of waiting readings is named, at the boundary between the one and the many.
    void worte_je_anzahl_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("keines") << 0 << QString();
        QTest::newRow("eines") << 1 << s("Ein gelesenes Ergebnis wartet noch auf die Datenbank und geht beim Beenden verloren: N-0");
        QTest::newRow("zwei") << 2 << s("2 gelesene Ergebnisse warten noch auf die Datenbank und gehen beim Beenden verloren: N-0, N-1");
        QTest::newRow("drei") << 3 << s("3 gelesene Ergebnisse warten noch auf die Datenbank und gehen beim Beenden verloren: N-0, N-1, N-2");
    }
    void worte_je_anzahl() {
        QFETCH(int, anzahl);
        QFETCH(QString, erwartet);
        mainwindow::Beendenlage lage;
        for (int i = 0; i < anzahl; ++i) lage.ungespeichert << s("N-%1").arg(i);
        QCOMPARE(mainwindow::_beenden_folgen(lage), erwartet);
        QCOMPARE(mainwindow::_beenden_frage(lage).informativ, erwartet);
    }
};

QTEST_MAIN(TestBeendenTaste)
#include "test_beenden_taste.moc"
