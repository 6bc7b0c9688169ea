// Dialogs that fill a small screen, on a real X server: on a 1024×600 and on a 1366×768 screen
// (each its own Xvfb), without a window manager and with openbox, every dialog's frame as the
// window system draws it lies within the screen's available area once shown, its closing
// button is wholly in view and the abbreviations' trial field and list keep their height; the
// market profiles keep four whole rows of their table beside boxes that scroll, and the shop
// window needs no sideways scroll bar and leaves its page the most height.
// The program's set-up as at its start: the Fusion style, its style sheet, and every window
// kept on screen (layouthilfe::im_bildschirm_halten on the application).
//
// The test function `schirm` starts one Xvfb per screen size and runs `kind` in a child of
// this executable on it (a process keeps the display it started on), one child per language
// (a window's captions are fixed at its first opening in a process); `kind` skips itself
// outside such a child and skips the rows of the other language.
#include "abkuerzungen/abkuerzungen_dialog.h"
#include "auswertungen/auswertungen_fenster.h"
#include "bib/kindprozess.h"
#include "bib/openbox.h"
#include "bib/sichtbar.h"
#include "bib/sprache.h"
#include "bib/umgebung.h"
#include "bib/webtest.h"
#include "bib/xvfb.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "einstellungen/befehl.h"
#include "einstellungen/einstellungen.h"
#include "layouthilfe/layouthilfe.h"
#include "maerkte/profiledialog.h"
#include "picker/artikeldialog.h"
#include "shopfenster/shopfenster.h"
#include "suchen/suchvorlage_dialog.h"
#include "theme/farben.h"
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using testbib::knopf_mit_text;
using testbib::sichtbar;

QString s(const char* text) { return QString::fromUtf8(text); }

// What one row builds: the dialog, the button at its foot the user ends it with, for the
// abbreviations its trial field, a list that keeps four whole rows, and checks of the
// dialog's own once it is on screen; `beiwerk` lives as long as the row (a window behind the
// dialog, say).
struct Dialog {
    std::unique_ptr<QDialog> dialog;
    QAbstractButton* knopf = nullptr;
    QLineEdit* feld = nullptr;
    QTableWidget* liste = nullptr;
    std::function<void()> pruefen = {};
    std::shared_ptr<QObject> beiwerk = {};
};
using Fabrik = std::function<Dialog(db::Datenbank&)>;

QString beschreiben(const QRect& r) {
    return s("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The screen sizes, each the whole screen of its own X server.
const char* const SCHIRME[] = {"1024x600", "1366x768"};

// A store as a retailer's: profiles for several markets with notes, and sources at retailers
// of long names, some of them in every profile. Made once per child.
void laden_fuellen(db::Datenbank& db) {
    if (db.profilnamen().size() > 1) return;
    const QStringList maerkte{s("Metro Köln-Ossendorf"), s("Metro Düsseldorf-Flingern"), s("Transgourmet Bonn"),
                              s("Selgros Frechen"), s("Handelshof Leverkusen")};
    const QStringList haendler{s("gastro-einkaufsgemeinschaft-grosshandel-nord.de"),
                               s("gastro-einkaufsgemeinschaft-grosshandel-west.de"),
                               s("kuechenprofi-grosshandel-rheinland.de"), s("metro.de"), s("transgourmet.de"),
                               s("selgros.de"), s("handelshof.de")};
    for (const QString& markt : maerkte)
        db.profil_anlegen(markt, s("Filiale für die Kunden im Umkreis von %1, Preise mit Kundenkarte").arg(markt));
    QStringList profile = maerkte;
    profile << s("Standard");
    for (int i = 0; i < 140; ++i)
        db.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) VALUES (?, ?, ?, ?)",
                          {s("A-%1").arg(1000 + i), s("Pommes frites 9 mm 2,5 kg, Sorte %1").arg(i),
                           s("https://www.%1/p/%2").arg(haendler.at(i % haendler.size())).arg(i),
                           profile.at(i % profile.size())});
    db.con.commit();
}

// `w` lies within the width of the scroll area's viewport `sicht`: nothing of it is cut at
// the sides (what is scrolled out of view upwards or downwards still counts).
void ganz_breit(QWidget* w, QWidget* sicht) {
    const QRect ort(w->mapTo(sicht, QPoint(0, 0)), w->size());
    QVERIFY2(ort.left() >= 0 && ort.right() < sicht->width(),
             qPrintable(s("%1 (%2) at x %3, %4 px wide, in a viewport of %5 px")
                            .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                            .arg(ort.x())
                            .arg(w->width())
                            .arg(sicht->width())));
}

// The window's content that scrolls and holds `w`, when its scroll bar shows.
QScrollArea* rollt_mit(QWidget* w) {
    auto* flaeche = w->window()->findChild<QScrollArea*>(s("rollflaeche"));
    return flaeche && flaeche->verticalScrollBar()->isVisible() && flaeche->widget()->isAncestorOf(w) ? flaeche : nullptr;
}

// Whole in view, or within the window's content that scrolls to bring it into view. A window
// manager may still be placing the window, so its final geometry is waited for.
void erreichbar(QWidget* w) {
    QTRY_VERIFY2(w->isVisible() && (sichtbar(w) == w->rect() || rollt_mit(w)), qPrintable(w->metaObject()->className()));
    if (QScrollArea* flaeche = rollt_mit(w)) ganz_breit(w, flaeche->viewport());
}

// The market profiles: every command and each box's text reachable, never cut by the window.
void maerkte_pruefen(maerkte::ProfileDialog* d) {
    QVERIFY(d->tabelle->rowCount() >= 6);
    for (QWidget* w : std::initializer_list<QWidget*>{d->haendlerwahl, d->btn_anmelden, d->btn_neu, d->btn_umbenennen,
                                                      d->btn_notiz, d->btn_loeschen, d->status})
        erreichbar(w);
    // The dialog is the only scroll: the advice and the stored content stand whole in it.
    QVERIFY(d->findChildren<QScrollArea*>(s("rolltext")).isEmpty());
    const QList<QGroupBox*> kaesten = d->findChildren<QGroupBox*>();
    QVERIFY(kaesten.size() >= 2);
    for (QGroupBox* kasten : kaesten) {
        if (!kasten->isVisible()) continue;
        erreichbar(kasten);
        for (QLabel* text : kasten->findChildren<QLabel*>())
            if (text->isVisible() && text->wordWrap())
                QTRY_VERIFY2(text->height() >= text->heightForWidth(text->width()),
                             qPrintable(s("text %1 px high, needs %2 px").arg(text->height()).arg(text->heightForWidth(text->width()))));
    }
}

// The shop window: nothing needs a sideways scroll bar, every wrapped text breaks within the
// window, and the shop page is the highest part of the content.
void shopfenster_pruefen(shopfenster::ShopFenster* d) {
    auto* flaeche = d->findChild<QScrollArea*>(s("rollflaeche"));
    QVERIFY(flaeche);
    QVERIFY2(!flaeche->horizontalScrollBar()->isVisible(),
             qPrintable(s("content %1 px wide in %2 px").arg(flaeche->widget()->width()).arg(flaeche->viewport()->width())));
    for (QLabel* text : flaeche->widget()->findChildren<QLabel*>())
        if (text->isVisible() && text->wordWrap()) ganz_breit(text, flaeche->viewport());
    for (QGroupBox* kasten : flaeche->widget()->findChildren<QGroupBox*>())
        if (kasten->isVisible()) ganz_breit(kasten, flaeche->viewport());
    const int seite = sichtbar(d->ansicht).height();
    QLayout* inhalt = flaeche->widget()->layout();
    for (int i = 0; i < inhalt->count(); ++i) {
        QLayoutItem* teil = inhalt->itemAt(i);
        if (teil->widget() == d->ansicht || teil->isEmpty()) continue;
        QVERIFY2(teil->geometry().height() < seite,
                 qPrintable(s("page %1 px in view, item %2 of the content %3 px high").arg(seite).arg(i).arg(teil->geometry().height())));
    }
}

}  // namespace

Q_DECLARE_METATYPE(Fabrik)

class TestWebFensterverwalter : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Openbox> openbox;
    std::unique_ptr<db::Datenbank> datenbank;

    static bool im_kind() { return qEnvironmentVariableIsSet("KELVARO_KIND_SCHRITT"); }

    // Starts or ends openbox as the row asks. A window shown once it runs is framed; without
    // it none is.
    void verwalter(bool an) {
        if (an == (openbox != nullptr)) return;
        if (an) {
            openbox = std::make_unique<testbib::Openbox>();
            QVERIFY2(openbox->laeuft(), qPrintable(openbox->fehler()));
            return;
        }
        openbox.reset();
        QWidget probe;
        probe.resize(200, 100);
        probe.show();
        QVERIFY(QTest::qWaitForWindowExposed(&probe));
        QCOMPARE(probe.windowHandle()->frameMargins(), QMargins());
    }

    // Starts an X server of the size and runs the child on it.
    void kind_starten(const QString& groesse) {
        for (const char* programm : {"Xvfb", "openbox"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(programm)).isEmpty(),
                     qPrintable(s("%1 is missing (Debian packages xvfb and openbox)").arg(QString::fromLatin1(programm))));
        const testbib::Xvfb xvfb(groesse);
        QVERIFY2(xvfb.laeuft(), qPrintable(xvfb.fehler()));
        QTemporaryDir daten;
        const testbib::Umgebung anzeige("DISPLAY", xvfb.anzeige());
        const testbib::Umgebung plattform("QT_QPA_PLATFORM", "xcb");
        // The child sets up its own test web.
        const testbib::Umgebung flaggen("QTWEBENGINE_CHROMIUM_FLAGS", std::nullopt);
        const auto [code, text] = testbib::kindprozess(s("kind"), groesse, daten.path(), 120000);
        // The child's verdicts without the engine's log lines.
        // A failure's place only: the skipped rows' places would push the failures out of the
        // message, which QtTest cuts.
        QStringList urteil;
        bool nach_fehler = false;
        for (const QString& zeile : text.split(u'\n')) {
            const bool fehler = zeile.startsWith(s("FAIL!"));
            if (fehler || (nach_fehler && zeile.startsWith(s("   Loc:"))) || zeile.startsWith(s("Totals:"))) urteil << zeile;
            nach_fehler = fehler;
        }
        QVERIFY2(code == 0, qPrintable(urteil.isEmpty() ? text.right(3000) : urteil.join(u'\n')));
    }

    // Clicks the cockpit's price alarm: the settings come up over the cockpit, not over the main
    // window behind it, and once they close the cockpit is the active window again. The
    // settings run modally, so they are looked at and closed from their own event loop.
    static void einstellungen_ueber(QDialog* cockpit, QWidget* haupt) {
        QVERIFY(QTest::qWaitForWindowExposed(haupt));
        cockpit->raise();
        cockpit->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), cockpit, 15000);
        auto* knopf = cockpit->findChild<QPushButton*>(s("btn_preisalarm"));
        QVERIFY(knopf && knopf->isEnabled());
        bool gesehen = false;
        QWindow* ueber = nullptr;
        QElapsedTimer uhr;
        uhr.start();
        QTimer blick;
        blick.setInterval(50);
        QObject::connect(&blick, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<einstellungen::EinstellungenDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // A dialog that never comes to the front is closed too, so the row fails and ends.
            const bool vorne = dialog->windowHandle() && dialog->windowHandle()->isExposed() &&
                               QApplication::activeWindow() == dialog;
            if (!vorne && uhr.elapsed() < 20000) return;
            gesehen = vorne;
            ueber = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
            blick.stop();
            dialog->reject();
        });
        blick.start();
        knopf->click();
        blick.stop();
        QVERIFY2(gesehen, "the settings did not come up in front");
        QCOMPARE(ueber, cockpit->windowHandle());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), cockpit, 15000);
        // Whatever the window manager did with the main window meanwhile, it is behind again.
        QVERIFY(QApplication::activeWindow() != haupt);
    }

private slots:
    void initTestCase() {
        if (!im_kind()) return;
        auto* anwendung = qobject_cast<QApplication*>(QCoreApplication::instance());
        QApplication::setStyle(s("Fusion"));
        theme::anwenden(anwendung, false);
        layouthilfe::im_bildschirm_halten(anwendung);
        datenbank = std::make_unique<db::Datenbank>(QDir(QString::fromLocal8Bit(qgetenv("KELVARO_KIND_DATEN")))
                                                        .filePath(s("fensterverwalter.db")));
    }
    void cleanupTestCase() {
        if (openbox) verwalter(false);
        datenbank.reset();
        browser::profile_abbauen();
    }

    void schirm_data() {
        QTest::addColumn<QString>("groesse");
        for (const char* groesse : SCHIRME) QTest::newRow(groesse) << QString::fromLatin1(groesse);
    }
    void schirm() {
        if (im_kind()) QSKIP("runs in the parent only");
        QFETCH(QString, groesse);
        // Each language in a child of its own, on an X server of its own.
        for (const char* sprache : {"de", "en"}) {
            const testbib::Umgebung kindsprache("KELVARO_KIND_SPRACHE", QByteArray(sprache));
            kind_starten(groesse);
            if (QTest::currentTestFailed()) return;
        }
    }
    void kind_data() {
        QTest::addColumn<bool>("verwaltet");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<Fabrik>("fabrik");
        // Maximised and back to its normal state once shown.
        QTest::addColumn<bool>("maximiert");

        struct Zeile {
            const char* name;
            const char* sprache;
            Fabrik fabrik;
            bool maximiert = false;
        };
        const std::vector<Zeile> dialoge = {
            {"einstellungen", "de",
             [](db::Datenbank& db) {
                 auto* d = new einstellungen::EinstellungenDialog(&db);
                 return Dialog{std::unique_ptr<QDialog>(d), d->btn_speichern};
             }},
            {"artikel", "de",
             [](db::Datenbank& db) {
                 picker::ArtikelDialog::Vorgaben v;
                 v.datenbank = &db;
                 auto* d = new picker::ArtikelDialog(v);
                 return Dialog{std::unique_ptr<QDialog>(d), d->btn_ok};
             }},
            {"cockpit", "de",
             [](db::Datenbank& db) {
                 auto* d = new zuverlaessigkeit::ZuverlaessigkeitsDialog(db, false);
                 return Dialog{std::unique_ptr<QDialog>(d), knopf_mit_text(d, sprache::t("Schließen"))};
             }},
            {"abkuerzungen", "de",
             [](db::Datenbank& db) {
                 auto* d = new abkuerzungen::AbkuerzungenDialog(db);
                 return Dialog{std::unique_ptr<QDialog>(d), knopf_mit_text(d, sprache::t("Schließen")),
                               d->findChild<QLineEdit*>(s("feld_probe")), d->findChild<QTableWidget*>(s("tabelle"))};
             }},
        };
        // The market profiles and the shop window in both languages, on a store with several
        // markets and long retailer names.
        const Fabrik maerkte = [](db::Datenbank& db) {
            laden_fuellen(db);
            auto* d = new maerkte::ProfileDialog(db);
            return Dialog{std::unique_ptr<QDialog>(d), knopf_mit_text(d, sprache::t("Schließen")), nullptr, d->tabelle,
                          [d] { maerkte_pruefen(d); }};
        };
        const Fabrik shop = [](db::Datenbank& db) {
            laden_fuellen(db);
            auto* d = new shopfenster::ShopFenster(nullptr, QString(), &db, s("Standard"), false);
            return Dialog{std::unique_ptr<QDialog>(d), d->btn_fertig, nullptr, nullptr, [d] { shopfenster_pruefen(d); }};
        };
        // The shop search set-up asks for a minimum height near that of the small screen; the
        // page the user marks in keeps its height, the steps above it scroll where they must.
        const Fabrik suche = [](db::Datenbank& db) {
            auto* d = new suchen::SuchvorlageDialog(db, s("kuechenprofi-shop.de"));
            return Dialog{std::unique_ptr<QDialog>(d), d->btn_speichern, nullptr, nullptr, [d] {
                              QVERIFY2(sichtbar(d->ansicht).height() >= 240,
                                       qPrintable(s("page %1 px in view").arg(sichtbar(d->ansicht).height())));
                              auto* stufen = d->findChild<QScrollArea*>(s("rollteil"));
                              QVERIFY(stufen);
                              QVERIFY(!stufen->horizontalScrollBar()->isVisible());
                              QTRY_VERIFY(stufen->widget()->height() <= stufen->viewport()->height() ||
                                          stufen->verticalScrollBar()->isVisible());
                          }};
        };
        // The cockpit over the main window: its price alarm opens the settings over it, and
        // it is in front again once they close.
        const Fabrik preisalarm = [](db::Datenbank& db) {
            auto haupt = std::make_shared<QWidget>();
            haupt->setObjectName(s("hauptfenster"));
            haupt->resize(900, 500);
            haupt->show();
            auto befehl = std::make_shared<einstellungen::Einstellungsbefehl>(
                db, einstellungen::Einstellungsbefehl::Anbindung{haupt.get()});
            auto* cockpit = new auswertungen::AuswertungenFenster(
                db, false, haupt.get(), {}, [befehl](const std::optional<QString>& reiter, QWidget* ueber) {
                    befehl->einstellungen(reiter, ueber);
                });
            Dialog d{std::unique_ptr<QDialog>(cockpit), knopf_mit_text(cockpit, sprache::t("Schließen"))};
            d.beiwerk = std::shared_ptr<QObject>(befehl, befehl.get());
            d.pruefen = [cockpit, haupt, befehl] { einstellungen_ueber(cockpit, haupt.get()); };
            return d;
        };
        // The abbreviations in English as well: their texts wrap onto more lines.
        std::vector<Zeile> zeilen = dialoge;
        zeilen.push_back({"abkuerzungen", "en", dialoge.back().fabrik});
        for (const char* sprache : {"de", "en"}) {
            zeilen.push_back({"maerkte", sprache, maerkte});
            zeilen.push_back({"maerkte maximiert und zurueck", sprache, maerkte, true});
            zeilen.push_back({"haendler oeffnen und einrichten", sprache, shop});
            zeilen.push_back({"suche einrichten", sprache, suche});
            zeilen.push_back({"preisalarm", sprache, preisalarm});
        }
        // The cockpit has a button of its own that maximises it.
        zeilen.push_back({"cockpit maximiert und zurueck", "de", dialoge[2].fabrik, true});
        // Without a window manager first: openbox then runs for the rest of the rows.
        for (const bool verwaltet : {false, true})
            for (const Zeile& z : zeilen)
                QTest::addRow("%s %s %s", z.name, z.sprache, verwaltet ? "openbox" : "ohne")
                    << verwaltet << QString::fromLatin1(z.sprache) << z.fabrik << z.maximiert;
    }
    void kind() {
        if (!im_kind()) QSKIP("runs in a child on its own X server");
        QFETCH(bool, verwaltet);
        QFETCH(QString, sprache);
        QFETCH(Fabrik, fabrik);
        QFETCH(bool, maximiert);
        if (sprache != qEnvironmentVariable("KELVARO_KIND_SPRACHE", s("de"))) QSKIP("in the other language's child");
        verwalter(verwaltet);
        if (QTest::currentTestFailed()) return;
        const testbib::Sprache gewaehlt(sprache);

        QScreen* bildschirm = QGuiApplication::primaryScreen();
        QCOMPARE(bildschirm->geometry().size(),
                 QSize(qEnvironmentVariable("KELVARO_KIND_SCHRITT").section(u'x', 0, 0).toInt(),
                       qEnvironmentVariable("KELVARO_KIND_SCHRITT").section(u'x', 1, 1).toInt()));
        const QRect flaeche = bildschirm->availableGeometry();

        Dialog d = fabrik(*datenbank);
        QVERIFY(d.dialog && d.knopf);
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
        // Under a window manager the frame comes some time after the window shows.
        if (verwaltet) QTRY_VERIFY_WITH_TIMEOUT(!d.dialog->windowHandle()->frameMargins().isNull(), 20000);
        const auto lage = [&d, flaeche] {
            return s("frame %1, window %2, minimum %3x%4 on %5")
                .arg(beschreiben(d.dialog->frameGeometry()), beschreiben(d.dialog->geometry()))
                .arg(d.dialog->minimumSizeHint().width())
                .arg(d.dialog->minimumSizeHint().height())
                .arg(beschreiben(flaeche));
        };
        QTRY_VERIFY2(flaeche.contains(d.dialog->frameGeometry()), qPrintable(lage()));
        if (maximiert) {
            // A window manager draws another frame around a maximised window; back in the
            // normal state the window has its normal frame again, and stays within the area.
            const auto rand = [&d] { return d.dialog->windowHandle()->frameMargins(); };
            const QMargins normal = rand();
            d.dialog->showMaximized();
            // openbox leaves the borders off a maximised window.
            QTRY_VERIFY_WITH_TIMEOUT(d.dialog->isMaximized() && (!verwaltet || rand() != normal), 15000);
            d.dialog->showNormal();
            QTRY_VERIFY_WITH_TIMEOUT(!d.dialog->isMaximized() && rand() == normal, 15000);
            QTRY_VERIFY2(flaeche.contains(d.dialog->frameGeometry()), qPrintable(lage()));
        }
        QVERIFY(d.knopf->isVisible());
        QCOMPARE(sichtbar(d.knopf), d.knopf->rect());

        if (d.feld) {
            // The trial field shows its text whole: never lower than it asks to be.
            QVERIFY(d.feld->isVisible());
            QCOMPARE(sichtbar(d.feld), d.feld->rect());
            QVERIFY2(d.feld->height() >= d.feld->sizeHint().height(),
                     qPrintable(s("trial field %1 px high, %2 wanted").arg(d.feld->height()).arg(d.feld->sizeHint().height())));
        }
        if (d.liste) {
            // The list shows some whole rows, also on the small screen (where the dialog's
            // content may scroll to bring it into view).
            const int hoehe = d.liste->viewport()->height();
            int ganz = 0;
            for (int r = 0; r < d.liste->rowCount(); ++r)
                if (d.liste->rowViewportPosition(r) + d.liste->rowHeight(r) <= hoehe) ++ganz;
            QVERIFY2(ganz >= 4, qPrintable(s("%1 whole rows in a list %2 px high").arg(ganz).arg(hoehe)));
        }
        if (d.pruefen) {
            d.pruefen();
            if (QTest::currentTestFailed()) return;
        }
        d.dialog->reject();
    }
};

KELVARO_WEBTEST_MAIN(TestWebFensterverwalter)

#include "test_web_fensterverwalter.moc"
