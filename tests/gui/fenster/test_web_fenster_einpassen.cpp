// The program's work windows on small screens: on a 1024×600 and on a 1366×768 screen each
// window lies within the available area once shown (as the program keeps every window, see
// layouthilfe::im_bildschirm_halten), its button that closes it is wholly visible, and its
// work area (the shop page, the hit table, the template list, the dashboard) keeps a usable
// height. The two screens are those of the offscreen platform, set up before the application.
#include "aenderungsbericht/aenderungsbericht_dialog.h"
#include "auswertungen/auswertungen_fenster.h"
#include "basis/uhr.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "bib/haendlerzelle.h"
#include "bib/sichtbar.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "hauptliste_pruefung.h"
#include "zwei_schirme.h"
#include "fenster/rollrahmen.h"
#include "layouthilfe/layouthilfe.h"
#include "laufsteuerung/laufsteuerung.h"
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"
#include "markt_onboarding/markt_onboarding.h"
#include "rueckfrage/rueckfrage.h"
#include "marktposition/abweichungsmodell.h"
#include "marktposition/marktposition_dialog.h"
#include "marktpruefung/berichtsfenster.h"
#include "messnachweise_dialog/messnachweise_dialog.h"
#include "pruefmatrix/pruefmatrix.h"
#include "marktpruefung/ergebniswahl.h"
#include "maerkte/profiledialog.h"
#include "marktsuche/marktsuche_dialog.h"
#include "shopfenster/shopfenster.h"
#include "sprache/sprache.h"
#include "suchen/suchvorlage_dialog.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"
#include "vorlagen/vorlagen_dialog.h"
#include "websuche_fenster/websuche_fenster.h"
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QSizeGrip>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <functional>
#include <QFileDialog>
#include <QTreeView>
#include <QDir>
#include <memory>

namespace {

using testbib::knopf_mit_text;
using testbib::sichtbar;

QString s(const char* text) { return QString::fromUtf8(text); }

// What one row builds: the window, the button that closes it, and the widget the user works
// in with the height it must keep on each screen.
struct Fenster {
    std::unique_ptr<QDialog> dialog;
    QAbstractButton* schliessen = nullptr;
    QWidget* arbeit = nullptr;
};
using Fabrik = std::function<Fenster(db::Datenbank&)>;

// The rows of a layout test on both screens in both languages.
void schirme_und_sprachen() {
    QTest::addColumn<int>("schirm");
    QTest::addColumn<QString>("sprache");
    QTest::newRow("1024x600 de") << 0 << s("de");
    QTest::newRow("1024x600 en") << 0 << s("en");
    QTest::newRow("1366x768 de") << 1 << s("de");
    QTest::newRow("1366x768 en") << 1 << s("en");
}

// A language and the program's style sheet for one test, both undone at its end: the style's
// titles are capitals, wider than the plain style's.
struct MitStil {
    explicit MitStil(const QString& sprache) {
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
    }
    ~MitStil() {
        qApp->setStyleSheet(QString());
        sprache::waehlen(QStringLiteral("de"));
    }
    MitStil(const MitStil&) = delete;
    MitStil& operator=(const MitStil&) = delete;
};

enum class Bedienbar { nein, ja };

// Shows the dialog at the top left of `bildschirm`, kept on that screen as the program keeps
// its dialogs (and its commands in reach where asked); true once the window is exposed.
[[nodiscard]] bool auf_schirm_zeigen(QWidget& d, QScreen* bildschirm, Bedienbar bedienbar) {
    d.setScreen(bildschirm);
    d.move(bildschirm->availableGeometry().topLeft());
    layouthilfe::im_bildschirm_halten(&d);
    if (bedienbar == Bedienbar::ja) layouthilfe::bedienbar_halten(&d);
    d.show();
    return QTest::qWaitForWindowExposed(&d);
}

}  // namespace

Q_DECLARE_METATYPE(Fabrik)

class TestWebFensterEinpassen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/einpassen.db")));
        db::Datenbank::Haendlerangaben a;
        a.name = s("A Laden");
        a.such_url = s("http://www.laden-a.test/suche.html?q={suche}");
        a.eigen = 0;
        a.im_vergleich = 1;
        datenbank->haendler_setzen(s("laden-a.test"), a);
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }
    void cleanupTestCase() { browser::profile_abbauen(); }

    void passt_auf_den_bildschirm_data() {
        QTest::addColumn<int>("schirm");
        QTest::addColumn<Fabrik>("fabrik");
        // The least height of the work area on the small and on the larger screen.
        QTest::addColumn<int>("klein");
        QTest::addColumn<int>("gross");
        // Whether the content scrolls: the window then shrinks to any screen, whatever the
        // fonts make of its content, and its minimum height stays far below the small screen.
        QTest::addColumn<bool>("rollt");
        // A table as work area: the whole rows it shows at least on both screens, under the
        // program's style sheet (its cells are higher than the plain style's).
        QTest::addColumn<int>("zeilen");

        struct Zeile {
            const char* name;
            Fabrik fabrik;
            int klein;
            int gross;
            bool rollt = false;
            int zeilen = 0;
        };
        const std::vector<Zeile> fenster = {
            {"vorlagen",
             [](db::Datenbank& db) {
                  auto* d = new vorlagen::VorlagenDialog(db);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")), d->vorlagenliste};
              },
             120, 250, true},
            // The fields a template reads: a header and at least three rows on the larger screen.
            {"vorlagen felder",
             [](db::Datenbank& db) {
                  auto* d = new vorlagen::VorlagenDialog(db);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")), d->feldtabelle};
              },
             0, 120, true},
            {"marktvergleich",
             [](db::Datenbank& db) {
                  auto* d = new marktsuche::MarktSucheDialog(db, nullptr, std::nullopt, false);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")), d->ansicht};
              },
             150, 250, true},
            // The hits beside the page: a header and three rows on the small screen.
            {"marktvergleich treffer",
             [](db::Datenbank& db) {
                  auto* d = new marktsuche::MarktSucheDialog(db, nullptr, std::nullopt, false);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")), d->tabelle};
              },
             120, 160, true, 3},
            {"haendler oeffnen und einrichten",
             [](db::Datenbank& db) {
                  auto* d = new shopfenster::ShopFenster(nullptr, QString(), &db, s("Standard"), false);
                  return Fenster{std::unique_ptr<QDialog>(d), d->btn_fertig, d->ansicht};
              },
             200, 330, true},
            {"websuche",
             [](db::Datenbank& db) {
                  websuche_fenster::Vorgaben v;
                  v.db = &db;
                  auto* d = new websuche_fenster::WebsucheDialog(v);
                  return Fenster{std::unique_ptr<QDialog>(d), d->btn_abbrechen, d->ansicht};
              },
             200, 330},
            {"marktpruefung ergebnis",
             [](db::Datenbank&) {
                  auto* d = new marktpruefung::MarktErgebnisDialog(basis::Json::array(), marktpruefung::Marktlauf{});
                  return Fenster{std::unique_ptr<QDialog>(d), d->btn_schliessen, d->tabelle};
              },
             120, 200},
            {"marktpruefung berichte",
             [](db::Datenbank&) {
                  auto* d = new marktpruefung::MarktBerichtsFenster(basis::Json::array());
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")), nullptr};
              },
             0, 0},
            {"haendlerliste",
             [](db::Datenbank& db) {
                  auto* d = new markt_onboarding::MarktOnboarding(db, nullptr, false, s("DE"));
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")), nullptr};
              },
             0, 0},
            {"auswertungen",
             [](db::Datenbank& db) {
                  auto* d = new auswertungen::AuswertungenFenster(db, false);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")),
                                 d->findChild<QScrollArea*>(s("roll"))};
              },
             150, 300},
            // The cockpit closes from a button of its own, also maximised.
            {"datenqualitaet",
             [](db::Datenbank& db) {
                  auto* d = new zuverlaessigkeit::ZuverlaessigkeitsDialog(db, false);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")),
                                 d->findChild<QScrollArea*>(s("scroll"))};
              },
             150, 300},
            {"marktposition",
             [](db::Datenbank& db) {
                  auto* d = new marktposition::MarktpositionDialog(db, false);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")),
                                 d->findChild<QScrollArea*>(s("scroll"))};
              },
             150, 300},
            {"suche einrichten",
             [](db::Datenbank& db) {
                  auto* d = new suchen::SuchvorlageDialog(db, s("vorlagen-shop.test"), nullptr, s("Standard"), false);
                  return Fenster{std::unique_ptr<QDialog>(d), d->btn_speichern, d->ansicht};
              },
             200, 300},
            {"maerkte und anmeldungen",
             [](db::Datenbank& db) {
                  auto* d = new maerkte::ProfileDialog(db);
                  return Fenster{std::unique_ptr<QDialog>(d), knopf_mit_text(d, s("Schließen")), nullptr};
              },
             0, 0},
        };
        for (const Zeile& z : fenster) {
            QTest::addRow("%s 1024x600", z.name) << 0 << z.fabrik << z.klein << z.gross << z.rollt << z.zeilen;
            QTest::addRow("%s 1366x768", z.name) << 1 << z.fabrik << z.klein << z.gross << z.rollt << z.zeilen;
        }
    }
    void passt_auf_den_bildschirm() {
        QFETCH(int, schirm);
        QFETCH(Fabrik, fabrik);
        QFETCH(int, klein);
        QFETCH(int, gross);
        QFETCH(bool, rollt);
        QFETCH(int, zeilen);
        if (zeilen > 0) theme::anwenden(qobject_cast<QApplication*>(QCoreApplication::instance()), false);
        const auto ohne_stil = qScopeGuard([zeilen] {
            if (zeilen > 0) qApp->setStyleSheet(QString());
        });
        const QList<QScreen*> schirme = QGuiApplication::screens();
        QCOMPARE(schirme.size(), 2);
        QScreen* bildschirm = schirme[schirm];
        const QRect flaeche = bildschirm->availableGeometry();

        Fenster f = fabrik(*datenbank);
        QVERIFY(f.dialog);
        QVERIFY2(f.schliessen, "no button closes the window");
        f.dialog->setScreen(bildschirm);
        f.dialog->move(flaeche.topLeft() + QPoint(30, 30));
        layouthilfe::im_bildschirm_halten(f.dialog.get());
        layouthilfe::bedienbar_halten(f.dialog.get());
        f.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dialog.get()));
        QCOMPARE(f.dialog->screen(), bildschirm);
        // A lowered minimum height still holds the layout's rows apart.
        QVERIFY2(f.dialog->minimumHeight() >= f.dialog->minimumSizeHint().height() || f.dialog->minimumHeight() == 0,
                 qPrintable(s("minimum %1 below the layout's %2").arg(f.dialog->minimumHeight()).arg(f.dialog->minimumSizeHint().height())));
        // The size grip covers no button, the last one of the dialog's foot least of all.
        if (const auto* griff = f.dialog->findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly);
            griff && f.dialog->isSizeGripEnabled() && griff->isVisible()) {
            QCoreApplication::processEvents();
            for (const QAbstractButton* knopf : f.dialog->findChildren<QAbstractButton*>()) {
                if (!knopf->isVisible() || knopf->window() != f.dialog.get()) continue;
                const QRect ort(knopf->mapTo(f.dialog.get(), QPoint(0, 0)), knopf->size());
                QVERIFY2(!ort.intersects(griff->geometry()),
                         qPrintable(s("„%1“ at %2,%3 %4x%5 under the grip at %6,%7")
                                        .arg(knopf->text()).arg(ort.x()).arg(ort.y()).arg(ort.width()).arg(ort.height())
                                        .arg(griff->x()).arg(griff->y())));
            }
        }

        const QRect rahmen = f.dialog->frameGeometry();
        QVERIFY2(flaeche.contains(rahmen), qPrintable(s("%1x%2 at %3,%4, minimum %5x%6")
                                                          .arg(rahmen.width())
                                                          .arg(rahmen.height())
                                                          .arg(rahmen.x())
                                                          .arg(rahmen.y())
                                                          .arg(f.dialog->minimumSizeHint().width())
                                                          .arg(f.dialog->minimumSizeHint().height())));
        // Wholly on screen: neither cut off by the window's edge nor scrolled out of view.
        QVERIFY(f.schliessen->isVisible());
        QCOMPARE(sichtbar(f.schliessen), f.schliessen->rect());

        if (f.arbeit) {
            const int noetig = schirm == 0 ? klein : gross;
            QVERIFY(f.arbeit->isVisible());
            QVERIFY2(sichtbar(f.arbeit).height() >= noetig,
                     qPrintable(s("work area %1 px high, %2 wanted").arg(sichtbar(f.arbeit).height()).arg(noetig)));
        }
        if (auto* tabelle = qobject_cast<QTableWidget*>(f.arbeit); tabelle && zeilen > 0) {
            tabelle->setRowCount(zeilen + 2);
            for (int r = 0; r < tabelle->rowCount(); ++r)
                for (int c = 0; c < tabelle->columnCount(); ++c) tabelle->setItem(r, c, new QTableWidgetItem(s("Treffer")));
            QCoreApplication::processEvents();
            const QRect ansicht = sichtbar(tabelle->viewport());
            int ganz = 0;
            for (int r = 0; r < tabelle->rowCount(); ++r)
                if (ansicht.contains(QRect(0, tabelle->rowViewportPosition(r), 1, tabelle->rowHeight(r)))) ++ganz;
            QVERIFY2(ganz >= zeilen, qPrintable(s("%1 whole rows of %2 px in view").arg(ganz).arg(tabelle->rowHeight(0))));
        }
        if (rollt) {
            const int mindest = f.dialog->minimumSizeHint().height();
            QVERIFY2(mindest <= 300, qPrintable(s("minimum height %1").arg(mindest)));
        }
        f.dialog->reject();
    }

    // The main window as a new user first sees it on each screen: articles whose prices are
    // still to be set up, so the step bar shows, and the plausibility card as it starts. The
    // list shows at least eight whole rows (six on the small screen, where the filter bar
    // takes a second row), and every control above and below it is wholly in view.
    void hauptfenster_data() {
        QTest::addColumn<int>("schirm");
        QTest::addColumn<int>("mindestzeilen");
        QTest::newRow("1024x600") << 0 << 6;
        QTest::newRow("1366x768") << 1 << 8;
    }
    void hauptfenster() {
        QFETCH(int, schirm);
        QFETCH(int, mindestzeilen);
        QScreen* bildschirm = QGuiApplication::screens().value(schirm);
        QVERIFY(bildschirm);
        {
            db::Datenbank d;
            for (int i = 1; i <= 30; ++i)
                d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, eigener_preis) "
                                 u"VALUES (?, ?, ?, 14.99)",
                                 {QStringLiteral("A-%1").arg(i), QStringLiteral("Artikel %1").arg(i),
                                  QStringLiteral("https://www.laden-a.test/artikel/%1").arg(i)});
            d.con.commit();
            d.schliessen();
        }
        // The window takes its default size and place on the screen it starts on.
        Hauptfenster fenster(true);
        QVERIFY(testbib::mit_vorgabe_zeigen(fenster, bildschirm));
        QCoreApplication::processEvents();
        QVERIFY(bildschirm->availableGeometry().contains(fenster.frameGeometry()));

        auto* schrittleiste = fenster.findChild<QWidget*>(s("schrittleiste"));
        QVERIFY(schrittleiste && schrittleiste->isVisible());
        auto* pruefkarte = fenster.findChild<QWidget*>(s("pruef_rolle"));
        QVERIFY(pruefkarte);

        auto* tabelle = fenster.findChild<tabellen::ZoomTabelle*>(s("tabelle"));
        QVERIFY(tabelle && tabelle->isVisible());
        QVERIFY(tabelle->rowCount() >= 10);
        // Whole rows in the part of the viewport the window shows.
        const QRect ansicht = sichtbar(tabelle->viewport());
        int zeilen = 0;
        for (int r = 0; r < tabelle->rowCount(); ++r) {
            const QRect zeile(0, tabelle->rowViewportPosition(r), ansicht.width(), tabelle->rowHeight(r));
            if (ansicht.contains(zeile)) ++zeilen;
        }
        // The own price shows whole: its cell holds the text beside the padding (8 px on each
        // side) and the style's text margin (3 px on each side).
        {
            const int vk = vokabular::GRUPPE_VK();
            const QString text = tabelle->model()->index(0, vk).data().toString();
            QVERIFY(text.contains(s("14,99")));
            QFont schrift = tabelle->font();
            schrift.setBold(true);
            const int noetig = QFontMetrics(schrift).horizontalAdvance(text) + 2 * 8 + 2 * 3;
            QVERIFY2(tabelle->columnWidth(vk) >= noetig,
                     qPrintable(s("own price %1 px wide, %2 px needed").arg(tabelle->columnWidth(vk)).arg(noetig)));
        }
        QVERIFY2(zeilen >= mindestzeilen, qPrintable(s("%1 rows in a window of %2x%3, list viewport %4 px high")
                                             .arg(zeilen)
                                             .arg(fenster.width())
                                             .arg(fenster.height())
                                             .arg(ansicht.height())));

        // Every control of the header, the ribbon, the filter bar, the step bar and the status
        // row is wholly in view, none cut by the window's edge or by a neighbour's area.
        const auto pruefen = [&](QWidget* w) {
            if (!w->isVisible() || w->window() != &fenster || tabelle->isAncestorOf(w) || w == tabelle) return;
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QLineEdit*>(w))
                return;
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
                if (qobject_cast<QAbstractScrollArea*>(p)) return;  // a scrolling pane shows it by scrolling
            QVERIFY2(sichtbar(w) == w->rect(), qPrintable(s("%1 (%2) cut: %3x%4 of %5x%6 in view")
                                                             .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                                                             .arg(sichtbar(w).width())
                                                             .arg(sichtbar(w).height())
                                                             .arg(w->width())
                                                             .arg(w->height())));
        };
        for (QWidget* w : fenster.findChildren<QWidget*>()) {
            pruefen(w);
            if (QTest::currentTestFailed()) return;
        }
    }

    // The main list with the details shown: the cheapest offer in view (see
    // hauptliste_pruefung.h; the English rows run in test_web_hauptliste_englisch).
    void guenstigster_im_blick_data() {
        QTest::addColumn<int>("schirm");
        QTest::addColumn<bool>("vom_haendlerreiter");
        QTest::addColumn<bool>("nach_nutzerbreite");
        QTest::newRow("1024x600 de") << 0 << false << false;
        QTest::newRow("1366x768 de") << 1 << false << false;
        QTest::newRow("1024x600 de vom Haendlerreiter") << 0 << true << false;
        QTest::newRow("1366x768 de vom Haendlerreiter") << 1 << true << false;
        QTest::newRow("1024x600 de nach Nutzerbreite") << 0 << false << true;
    }
    void guenstigster_im_blick() {
        QFETCH(int, schirm);
        QFETCH(bool, vom_haendlerreiter);
        QFETCH(bool, nach_nutzerbreite);
        const MitStil stil(s("de"));
        testbib::guenstigster_im_blick(schirm, vom_haendlerreiter, nach_nutzerbreite);
    }

    void erster_start_wie_spaeter_data() {
        QTest::addColumn<int>("schirm");
        QTest::newRow("1024x600 de") << 0;
        QTest::newRow("1366x768 de") << 1;
    }
    void erster_start_wie_spaeter() {
        QFETCH(int, schirm);
        const MitStil stil(s("de"));
        testbib::erster_start_wie_spaeter(schirm);
    }

    // Markets and logins: the advice reads whole with the dialog's one scroll, no box of its
    // own scrolls inside it, and the command row and the note under it are reachable.
    void maerkte_ein_rollbereich_data() {
        schirme_und_sprachen();
    }
    void maerkte_ein_rollbereich() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        // A store as a user has it: four markets beside "Standard", thirty retailers read well.
        for (const char* markt : {"Markt Berlin-Spandau", "Markt Hamburg-Altona", "Markt Köln-Porz", "Markt München-Riem"})
            QVERIFY(datenbank->profil_anlegen(s(markt)).first);
        for (int i = 0; i < 30; ++i) {
            datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) VALUES (?, 'Erbsen', ?, ?)",
                                      {s("A-%1").arg(i), s("https://www.grosshandel-gastronomie-%1.de/p/1").arg(i),
                                       i < 26 ? s("Standard") : s("Markt Köln-Porz")});
            datenbank->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status) "
                                      u"VALUES (?, '2026-12-01T06:10:00', 2.19, 'EUR', 'ok')",
                                      {datenbank->con.letzte_id()});
        }
        // Long domains in three markets: the retailers' column is wider than the table.
        const QStringList lang{s("fachhandel-fuer-gastronomiebedarf-und-kuechentechnik.de"),
                               s("fachhandel-fuer-grossverbraucher-und-gemeinschaftsverpflegung.de"),
                               s("kuechen-und-gastronomiebedarf-direktversand-online.de")};
        for (qsizetype i = 0; i < lang.size(); ++i) {
            datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) VALUES (?, 'Erbsen', ?, ?)",
                                      {s("L-%1").arg(i), s("https://www.%1/p/1").arg(lang[i]),
                                       i == 0 ? s("Markt Berlin-Spandau") : i == 1 ? s("Markt Hamburg-Altona") : s("Markt München-Riem")});
        }
        datenbank->con.commit();
        maerkte::ProfileDialog d(*datenbank);
        QVERIFY(auf_schirm_zeigen(d, bildschirm, Bedienbar::ja));
        QVERIFY(bildschirm->availableGeometry().contains(d.frameGeometry()));
        auto* flaeche = d.findChild<QScrollArea*>(s("rollflaeche"));
        QVERIFY(flaeche);
        // It scrolls only where the screen is too low for it: else it grows to show it all.
        QTRY_VERIFY2(flaeche->verticalScrollBar()->maximum() == 0 ||
                         d.frameGeometry().height() >= bildschirm->availableGeometry().height() - 2,
                     qPrintable(s("%1 px to scroll in a window %2 px high on a screen of %3")
                                    .arg(flaeche->verticalScrollBar()->maximum()).arg(d.frameGeometry().height())
                                    .arg(bildschirm->availableGeometry().height())));
        // No box scrolls inside the dialog's own area.
        for (QScrollArea* bereich : d.findChildren<QScrollArea*>())
            QVERIFY2(bereich == flaeche, qPrintable(s("a scrolling box inside the dialog: %1").arg(bereich->objectName())));
        // Nor the table: every market's row within it, above its sideways bar where that shows.
        QCOMPARE(d.tabelle->rowCount(), 5);
        QTRY_VERIFY2(d.tabelle->verticalScrollBar()->maximum() == 0 &&
                         d.tabelle->rowViewportPosition(4) + d.tabelle->rowHeight(4) <= d.tabelle->viewport()->height(),
                     qPrintable(s("%1 px to scroll in the table, its last row ending at %2 in a view of %3 (sideways bar %4)")
                                    .arg(d.tabelle->verticalScrollBar()->maximum())
                                    .arg(d.tabelle->rowViewportPosition(4) + d.tabelle->rowHeight(4))
                                    .arg(d.tabelle->viewport()->height())
                                    .arg(d.tabelle->horizontalScrollBar()->isVisible())));
        QLabel* rat = nullptr;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->property("rolle").toString() == s("hinweis")) rat = l;
        QVERIFY(rat);
        QVERIFY2(rat->height() >= rat->heightForWidth(rat->width()),
                 qPrintable(s("advice %1 px high, its lines need %2").arg(rat->height()).arg(rat->heightForWidth(rat->width()))));
        for (QWidget* w : {static_cast<QWidget*>(d.btn_loeschen), static_cast<QWidget*>(d.statusfeld)}) {
            flaeche->ensureWidgetVisible(w, 0, 0);
            QCoreApplication::processEvents();
            QCOMPARE(sichtbar(w), w->rect());
        }
    }

    // The market comparison after a search: each retailer's result line reads whole (wrapped,
    // no sideways bar), and the retailers' boxes keep three rows with the buttons above them in
    // one row, all within the window without scrolling it, on both screens in both languages.
    void vergleich_haendler_im_blick_data() {
        schirme_und_sprachen();
    }
    void vergleich_haendler_im_blick() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        marktsuche::MarktSucheDialog d(*datenbank, nullptr, std::nullopt, false);
        QVERIFY(auf_schirm_zeigen(d, bildschirm, Bedienbar::ja));
        // The lines a search leaves, one per retailer.
        const char* haendler[] = {"aldi-nord.de", "aldi-sued.de", "edeka.de", "globus.de", "kaufland.de", "rewe.de"};
        for (const char* h : haendler)
            d._ampel(QString::fromLatin1(h), s("–"), sprache::t("{shop}: auch über Suchmaschine nichts"), s("fehler"));
        QCoreApplication::processEvents();
        QListWidget* zeilen = d.status_liste;
        QVERIFY(zeilen->isVisible());
        QTRY_VERIFY(!zeilen->horizontalScrollBar()->isVisible());
        // Each line as high as its text wrapped in the list's width, inside the cells' padding.
        const auto ganz = [&](int i) {
            const QRect platz = zeilen->visualItemRect(zeilen->item(i));
            const QFontMetrics masse(zeilen->font());
            const QRect noetig = masse.boundingRect(QRect(0, 0, zeilen->viewport()->width() - 2 * 8, 10000),
                                                    Qt::TextWordWrap, zeilen->item(i)->text());
            return platz.height() >= noetig.height();
        };
        for (int i = 0; i < zeilen->count(); ++i)
            QTRY_VERIFY2(ganz(i), qPrintable(s("line %1: %2 px high in a list %3 wide").arg(i)
                                                 .arg(zeilen->visualItemRect(zeilen->item(i)).height()).arg(zeilen->viewport()->width())));
        auto* rolle = d.findChild<QScrollArea*>(s("haendlerrolle"));
        QVERIFY(rolle);
        // Three rows of boxes in view, the first ones whole.
        QList<QCheckBox*> kreuze;
        for (int i = 0; i < d.kreuzbox->count(); ++i)
            if (auto* k = qobject_cast<QCheckBox*>(d.kreuzbox->itemAt(i)->widget())) kreuze << k;
        QVERIFY(kreuze.size() >= 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(sichtbar(kreuze[i]), kreuze[i]->rect());
        // No scroll of the window's own needed to reach them and the button to add one.
        auto* hinzu = d.findChild<QPushButton*>(s("btn_hinzufuegen"));
        QVERIFY(hinzu);
        QCOMPARE(sichtbar(hinzu), hinzu->rect());
        QAbstractButton* alle = knopf_mit_text(&d, sprache::t("alle"));
        QVERIFY(alle);
        QCOMPARE(alle->mapTo(&d, QPoint()).y(), hinzu->mapTo(&d, QPoint()).y());
    }

    // The market comparison's note at its foot: as high as its lines and the box's margins
    // around them, on both screens in both languages.
    void vergleichsnotiz_ganz_data() {
        schirme_und_sprachen();
    }
    void vergleichsnotiz_ganz() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        marktsuche::MarktSucheDialog d(*datenbank, nullptr, std::nullopt, false);
        QVERIFY(auf_schirm_zeigen(d, bildschirm, Bedienbar::ja));
        QLabel* zeile = d.statuszeile;
        QWidget* kasten = zeile;
        while (kasten && kasten->property("rolle").toString() != s("statusfeld")) kasten = kasten->parentWidget();
        QVERIFY(kasten);
        QTRY_VERIFY2(zeile->height() >= zeile->heightForWidth(zeile->width()),
                     qPrintable(s("note %1 px high, its lines need %2").arg(zeile->height()).arg(zeile->heightForWidth(zeile->width()))));
        const QRect innen(zeile->mapTo(kasten, QPoint(0, 0)), zeile->size());
        QVERIFY2(innen.top() >= 4 && kasten->height() - innen.bottom() - 1 >= 4 && innen.left() >= 8,
                 qPrintable(s("note at %1,%2 %3x%4 in a box of %5x%6")
                                .arg(innen.left()).arg(innen.top()).arg(innen.width()).arg(innen.height())
                                .arg(kasten->width()).arg(kasten->height())));
    }

    // The file dialog (a restore's, an import's): most of the screen, within it, and its
    // columns of size, kind and date whole, on both screens in both languages.
    void dateidialog_data() {
        schirme_und_sprachen();
    }
    void dateidialog() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        const QString pfad = ordner->datei(s("sicherungen"));
        QVERIFY(QDir().mkpath(pfad + s("/Unterordner")));
        QFile datei(pfad + s("/kelvaro-2026-12-01.db"));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(QByteArray(20 * 1024, 'x'));
        datei.close();
        QWidget eltern;
        eltern.setScreen(bildschirm);
        eltern.move(bildschirm->availableGeometry().topLeft());
        QFileDialog d(&eltern, s("Sicherung wiederherstellen"), pfad);
        d.setOption(QFileDialog::DontUseNativeDialog);
        rueckfrage::dateidialog_einpassen(&d, &eltern);
        d.move(bildschirm->availableGeometry().topLeft());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect platz = bildschirm->availableGeometry();
        QVERIFY2(d.width() >= std::min(1000, platz.width() - 40) && d.height() >= std::min(640, platz.height() - 60) &&
                     d.width() <= platz.width() && d.height() <= platz.height(),
                 qPrintable(s("dialog %1x%2 on %3x%4").arg(d.width()).arg(d.height()).arg(platz.width()).arg(platz.height())));
        auto* ansicht = d.findChild<QTreeView*>(s("treeView"));
        QVERIFY(ansicht);
        QTRY_VERIFY(ansicht->model()->rowCount(ansicht->rootIndex()) >= 2);
        QCoreApplication::processEvents();
        const QHeaderView* kopf = ansicht->header();
        for (int spalte = 1; spalte < kopf->count(); ++spalte) {
            if (kopf->isSectionHidden(spalte)) continue;
            const int noetig = std::max(kopf->sectionSizeHint(spalte), static_cast<const QAbstractItemView*>(ansicht)->sizeHintForColumn(spalte));
            QVERIFY2(kopf->sectionSize(spalte) >= noetig,
                     qPrintable(s("column %1 %2 px, needs %3").arg(spalte).arg(kopf->sectionSize(spalte)).arg(noetig)));
        }
    }

    // The frame keeps what lies outside its scroll area in view, and the content scrolls
    // only when the window is smaller than the content's minimum.
    // The deviation table of the market position: a long article name gives way, and the
    // deviation and the position, what the table is for, lie within the window on both screens
    // in both languages (the English titles of the number columns are long: they break).
    void abweichung_im_fenster_data() {
        schirme_und_sprachen();
    }
    void abweichung_im_fenster() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        marktposition::MarktpositionDialog d(*datenbank, false);
        QVERIFY(auf_schirm_zeigen(d, bildschirm, Bedienbar::nein));
        std::vector<db::MarktpositionZeile> zeilen;
        // Names and areas as a food-service store has them, capitals, digits and blanks among the letters.
        const QStringList namen{s("Schweineschnitzel 5 kg, natur, küchenfertig"), s("Pfeffer schwarz gemahlen 1 kg Beutel"),
                                s("Bio Spülmittel Konzentrat 10 l Kanister"), s("Pizzakarton 32 x 32 cm, 100 Stück"),
                                s("Hähnchenbrustfilet 5 kg tiefgekühlt, Klasse A"), s("Gemüsebrühe pastös 1 kg Eimer, vegan"),
                                s("Pommes frites 9 mm, tiefgekühlt, vorfrittiert, im 4-Beutel-Karton zu je 2,5 kg")};
        const QStringList bereiche{s("Gewürze & Saucen"), s("Molkereiprodukte"), s("Trockensortiment"), s("Fleisch & Wurst")};
        // More rows than the table shows: its scroll bar takes its room.
        for (int i = 0; i < 60; ++i) {
            db::MarktpositionZeile z;
            z.eigene_nummer = QStringLiteral("A-%1").arg(10000 + i);
            z.bezeichnung = namen[i % namen.size()];
            z.bereich = bereiche[i % bereiche.size()];
            z.eigener_preis = 12.49;
            z.markt_min = 10.99;
            z.markt_median = 11.49;
            z.markt_max = 13.99;
            z.abstand = 11.0;
            z.abstand_prozent = 101.1;
            z.lage = s("darueber");
            z.position = 3;
            z.marktpreise = 4;
            zeilen.push_back(z);
        }
        d.modell->setzen(std::move(zeilen), theme::palette(false));
        QCoreApplication::processEvents();
        QTRY_VERIFY(d.tabelle->verticalScrollBar()->isVisible());
        QHeaderView* kopf = d.tabelle->horizontalHeader();
        for (int spalte : {7, 8, 9}) {
            const int rechts = kopf->sectionViewportPosition(spalte) + kopf->sectionSize(spalte);
            QTRY_VERIFY2(kopf->sectionViewportPosition(spalte) >= 0 && rechts <= d.tabelle->viewport()->width(),
                         qPrintable(s("column %1 at %2..%3 in a view of %4")
                                        .arg(spalte).arg(kopf->sectionViewportPosition(spalte)).arg(rechts).arg(d.tabelle->viewport()->width())));
        }
        // Every title shows whole words: the article number, which gives way, at least as wide
        // as its short title.
        const auto* umbruch = qobject_cast<const tabellen::Umbruchkopf*>(kopf);
        QVERIFY(umbruch);
        for (int spalte = 0; spalte < kopf->count(); ++spalte)
            QVERIFY2(kopf->sectionSize(spalte) >= umbruch->titel_mindestbreite(spalte),
                     qPrintable(s("column %1 %2 px, its title needs %3").arg(spalte).arg(kopf->sectionSize(spalte)).arg(umbruch->titel_mindestbreite(spalte))));
        // Every cell but the name's and the area's shows whole, those of the columns that gave way too.
        for (int spalte = 0; spalte < kopf->count(); ++spalte)
            QVERIFY2(spalte == 1 || spalte == 2 || kopf->sectionSize(spalte) >= static_cast<const QAbstractItemView*>(d.tabelle)->sizeHintForColumn(spalte),
                     qPrintable(s("column %1 %2 px, its cells need %3").arg(spalte).arg(kopf->sectionSize(spalte))
                                    .arg(static_cast<const QAbstractItemView*>(d.tabelle)->sizeHintForColumn(spalte))));
        // Those that give way are never wider than their cells and whole titles need: the name
        // takes that room.
        for (const int spalte : {0, 5, 8, 9})
            QVERIFY2(kopf->sectionSize(spalte) <= std::max(static_cast<const QAbstractItemView*>(d.tabelle)->sizeHintForColumn(spalte),
                                                           kopf->sectionSizeHint(spalte)),
                     qPrintable(s("column %1 %2 px").arg(spalte).arg(kopf->sectionSize(spalte))));
        // The name keeps a readable width: at least 24 characters of each name as the cell draws
        // it, in the font the style sheet gives the cells; and its title whole.
        for (int zeile = 0; zeile < static_cast<int>(namen.size()); ++zeile) {
            QStyleOptionViewItem option;
            option.initFrom(d.tabelle);
            option.font = d.tabelle->font();
            option.rect = d.tabelle->visualRect(d.modell->index(zeile, 1));
            option.features = QStyleOptionViewItem::HasDisplay;
            option.text = d.modell->text(zeile, 1);
            const QStyle* stil = d.tabelle->style();
            const int rand = stil->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, d.tabelle) + 1;
            // The style's padding, as far from the cell's right edge as from its left.
            const int innen = stil->subElementRect(QStyle::SE_ItemViewItemText, &option, d.tabelle).left() - option.rect.left();
            const int breite = option.rect.width() - 2 * innen - 2 * rand;
            const QString gezeigt = QFontMetrics(option.font).elidedText(option.text, Qt::ElideRight, breite);
            QVERIFY2(gezeigt == option.text || gezeigt.size() - 1 >= 24,
                     qPrintable(s("\"%1\" in a name column of %2 px").arg(gezeigt).arg(kopf->sectionSize(1))));
        }
        // The area gives way before the name: never wider than the name's column unless both show whole.
        QVERIFY2(kopf->sectionSize(2) <= kopf->sectionSize(1) ||
                     kopf->sectionSize(1) >= static_cast<const QAbstractItemView*>(d.tabelle)->sizeHintForColumn(1),
                 qPrintable(s("area %1 px beside a name of %2 px").arg(kopf->sectionSize(2)).arg(kopf->sectionSize(1))));
        QVERIFY2(kopf->sectionSize(1) >= kopf->sectionSizeHint(1),
                 qPrintable(s("name column %1 px, its title %2").arg(kopf->sectionSize(1)).arg(kopf->sectionSizeHint(1))));
        // A title broken in two shows both its lines: the header is as high as two lines.
        QVERIFY2(kopf->height() >= 2 * kopf->fontMetrics().lineSpacing(),
                 qPrintable(s("header %1 px high").arg(kopf->height())));
        // Scrolled down to it, the table fills the window's scroll: more rows than its least height holds.
        d.scroll->verticalScrollBar()->setValue(d.scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QRect gezeigt(d.tabelle->mapTo(d.scroll->viewport(), QPoint(0, 0)), d.tabelle->size());
        QVERIFY2(d.scroll->viewport()->rect().contains(gezeigt) &&
                     d.tabelle->height() >= d.scroll->viewport()->height() - 60,
                 qPrintable(s("table %1 px high at %2 in a view of %3").arg(gezeigt.height()).arg(gezeigt.top())
                                .arg(d.scroll->viewport()->height())));
    }

    // The evidence window: two long retailers that share their start read apart, and the
    // market profile after each stays whole beside the result, on both screens in both languages.
    void nachweis_profil_ganz_data() {
        schirme_und_sprachen();
    }
    void nachweis_profil_ganz() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        const QStringList profile{s("Standard"), s("Markt Köln-Porz"), s("Standard")};
        const QStringList adressen{s("https://www.fachhandel-fuer-gastronomie-und-grossverbrauch-nord.de/p/x1"),
                                   s("https://www.fachhandel-fuer-gastronomie-und-grossverbrauch-sued.de/p/x2"),
                                   s("https://www.kuechenlager.de/p/erbsen-fein-1-kg")};
        QList<qint64> ids;
        for (qsizetype i = 0; i < adressen.size(); ++i) {
            datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) VALUES ('A-10577', "
                                      u"'Erbsen fein 1 kg', ?, ?)",
                                      {adressen[i], profile[i]});
            ids << datenbank->con.letzte_id();
            // A reading without a record of its own shows its stored status as the result.
            datenbank->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status, nachweis_json) "
                                      u"VALUES (?, '2026-12-01T06:10:00', 2.19, 'EUR', ?, '')",
                                      {ids.last(), i == 2 ? s("Zeitüberschreitung beim Laden") : s("ok")});
        }
        datenbank->con.commit();
        messnachweise_dialog::MessnachweiseDialog d(*datenbank, ids);
        d.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(auf_schirm_zeigen(d, QGuiApplication::screens().at(schirm), Bedienbar::nein));
        auto* tabelle = d.findChild<QTableWidget*>(s("messnachweise_tabelle"));
        QVERIFY(tabelle && tabelle->rowCount() == 3);
        QCoreApplication::processEvents();
        QStringList gezeigt;
        for (int r = 0; r < tabelle->rowCount(); ++r) {
            const QString voll = tabelle->item(r, 2)->text();
            const QString profil = voll.mid(voll.lastIndexOf(QChar(0x00B7)));
            const QString text = testbib::gezeigter_haendler(tabelle, tabelle->model()->index(r, 2));
            QVERIFY2(text.endsWith(profil), qPrintable(s("„%1“ in a column of %2 px").arg(text).arg(tabelle->columnWidth(2))));
            gezeigt << text;
        }
        QVERIFY2(gezeigt[0].section(QChar(0x00B7), 0, 0) != gezeigt[1].section(QChar(0x00B7), 0, 0), qPrintable(gezeigt[0]));
        // The result and the columns after it stay in view beside it.
        QHeaderView* kopf = tabelle->horizontalHeader();
        QVERIFY2(kopf->length() <= tabelle->viewport()->width(),
                 qPrintable(s("columns %1 px in a view of %2").arg(kopf->length()).arg(tabelle->viewport()->width())));
        QVERIFY(tabelle->columnWidth(3) >= static_cast<const QAbstractItemView*>(tabelle)->sizeHintForColumn(3));
    }

    // The retailer check matrix: the long domains give way, and each row's choice of the field
    // test shows every one of its entries whole in its box, on both screens in both languages.
    void pruefmatrix_praxistest_ganz_data() {
        schirme_und_sprachen();
    }
    void pruefmatrix_praxistest_ganz() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        std::vector<pruefmatrix::Haendlerzeile> zeilen;
        for (const char* name : {"fachhandel-fuer-gastronomie-und-grossverbrauch-nord.de",
                                 "fachhandel-fuer-gastronomie-und-grossverbrauch-sued.de", "kochhandel.de"})
            zeilen.push_back({s(name), {s("1 Profil durch Preisabruf bestätigt"), s("2 Felder"), s("nicht eingerichtet"),
                                        s("134"), s("01.12.2026  06:59"), s("132 von 134")}});
        pruefmatrix::PruefmatrixDialog d(*datenbank, zeilen, {}, {}, nullptr, nullptr);
        QVERIFY(auf_schirm_zeigen(d, QGuiApplication::screens().at(schirm), Bedienbar::ja));
        QCoreApplication::processEvents();
        QTableWidget* tabelle = d.tabelle();
        // The name column no wider than a retailer's column gets.
        QVERIFY(tabelle->columnWidth(0) <= std::max(tabelle->horizontalHeader()->sectionSizeHint(0),
                                                    tabellen::haendlerspalte_breite(tabelle->fontMetrics(), 10000)));
        // Each entry chosen, in its state's colour and weight.
        QComboBox* feld = d.status_feld(0);
        QVERIFY(feld);
        for (int i = 0; i < feld->count(); ++i) {
            feld->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QStyleOptionComboBox option;
            option.initFrom(feld);
            option.rect = feld->rect();
            option.editable = feld->isEditable();
            option.frame = feld->hasFrame();
            const QRect textfeld = feld->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, feld);
            QVERIFY2(feld->fontMetrics().horizontalAdvance(feld->currentText()) <= textfeld.width(),
                     qPrintable(s("„%1“ in a text field of %2 px, the box %3 px in a column of %4")
                                    .arg(feld->currentText()).arg(textfeld.width()).arg(feld->width())
                                    .arg(tabelle->columnWidth(pruefmatrix::SPALTE_STATUS))));
        }
    }

    // The templates window: the field table keeps its header whole (its titles break in two
    // in the narrow pane) and three whole rows, the list of articles that need a decision
    // three whole rows too, on both screens in both languages.
    void vorlagen_listen_im_fenster_data() {
        schirme_und_sprachen();
    }
    void vorlagen_listen_im_fenster() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        vorlagen::VorlagenDialog d(*datenbank);
        QVERIFY(auf_schirm_zeigen(d, bildschirm, Bedienbar::ja));
        QTableWidget* felder = d.feldtabelle;
        felder->setRowCount(5);
        for (int r = 0; r < felder->rowCount(); ++r) {
            felder->setItem(r, 0, new QTableWidgetItem(s("Preis")));
            felder->setItem(r, 1, new QTableWidgetItem(s("ja")));
            felder->setItem(r, 2, new QTableWidgetItem(s("span.preis")));
        }
        felder->resizeColumnsToContents();
        felder->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        // The texts beside them as long as a real template's and a run's: they wrap onto
        // several lines in the narrow pane and must not take the lists' rows.
        d.herkunft->setText(s("<b>Aktionsseite</b> – Einzelpreis-Seite<br>Angelegt anhand von Artikel <b>A-10063</b><br>"
                              "https://www.fachhandel-fuer-grossverbraucher-und-gastro-online.de/p/spaghetti-3-kg-836915"
                              "<br>Zuletzt geändert: 01.05.2026 09:30<br>Benutzt von 10 Artikeln"));
        d.problem_hinweis->setText(s("4 Artikel benötigen eine Entscheidung. Mehrere Artikel lassen sich gemeinsam "
                                     "markieren, einem Marktprofil zuweisen und danach erneut erkennen."));
        for (int i = 0; i < 6; ++i)
            for (QListWidget* liste : {d.offeneliste, d.artikelliste, d.problemliste})
                liste->addItem(s("A-%1 · Preis nicht gefunden").arg(10000 + i));

        const auto ganze_zeilen = [](QAbstractItemView* ansicht, int anzahl) {
            int ganz = 0;
            for (int r = 0; r < anzahl; ++r)
                if (ansicht->viewport()->rect().contains(ansicht->visualRect(ansicht->model()->index(r, 0)))) ++ganz;
            return ganz;
        };
        // At the size the window opens with and at its least height, where the content scrolls
        // and every part is at its minimum.
        for (const bool niedrig : {false, true}) {
            if (niedrig) {
                d.resize(d.width(), d.minimumHeight());
                QCoreApplication::processEvents();
            }
            QVERIFY2(ganze_zeilen(felder, felder->rowCount()) >= 3,
                     qPrintable(s("field table: viewport %1 px high").arg(felder->viewport()->height())));
            // Each article list in its tab, the one of articles that need a decision above all.
            for (QListWidget* liste : {d.offeneliste, d.artikelliste, d.problemliste}) {
                d.artikel_tabs->setCurrentWidget(liste->parentWidget());
                QCoreApplication::processEvents();
                QVERIFY(liste->isVisible());
                QVERIFY2(ganze_zeilen(liste, liste->count()) >= 3,
                         qPrintable(s("article list: viewport %1 px high in a window %2 px high")
                                        .arg(liste->viewport()->height()).arg(d.height())));
            }
            // The hint above the problem list keeps its lines beside it.
            QLabel* hinweis = d.problem_hinweis;
            QVERIFY2(hinweis->height() >= hinweis->heightForWidth(hinweis->width()),
                     qPrintable(s("hint %1 px high, its lines need %2").arg(hinweis->height()).arg(hinweis->heightForWidth(hinweis->width()))));
        }
        // Every title of the field table as wide as its text needs, and all of them in view.
        struct Kopf : QHeaderView {
            using QHeaderView::sectionSizeFromContents;
        };
        auto* kopf = static_cast<Kopf*>(felder->horizontalHeader());
        for (int c = 0; c < felder->columnCount(); ++c)
            QVERIFY2(kopf->sectionSize(c) >= kopf->sectionSizeFromContents(c).width(),
                     qPrintable(s("title %1: %2 px of %3").arg(c).arg(kopf->sectionSize(c)).arg(kopf->sectionSizeFromContents(c).width())));
        QVERIFY(kopf->length() <= felder->viewport()->width());
        QVERIFY(kopf->height() >= kopf->sectionSizeFromContents(2).height());
    }

    // The price changes: a retailer of a long domain keeps its column to a readable width, and
    // the name, the area and the retailer give way, so the prices before and after, the change in
    // percent and the priority stay whole within the table, on both screens in both languages.
    void preisaenderungen_im_fenster_data() {
        schirme_und_sprachen();
    }
    void preisaenderungen_im_fenster() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        basis::TestUhr uhr(testfixture::JETZT);
        // Under the program's style sheet, whose cells are wider than the plain style's.
        const MitStil stil(sprache);
        const char* bereiche[] = {"Tiefkühlkost & Eiscreme", "Gewürze & Saucen", "Molkereiprodukte"};
        for (int i = 0; i < 3; ++i) {
            const qint64 q = testfixture::quelle(
                *datenbank, qPrintable(s("A-1080%1").arg(i)), "Pommes frites 9 mm, tiefgekühlt, im Karton zu 2,5 kg",
                bereiche[i], "https://www.fachhandel-fuer-gastronomiebedarf-und-kuechentechnik-online.de/p/1", "Standard", 1,
                12.49, 11.49);
            testfixture::lesung(*datenbank, q, testfixture::vor_tagen(5), 1234.56);
            testfixture::lesung(*datenbank, q, testfixture::vor_tagen(2), 1876.54);
        }
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        aenderungsbericht::AenderungsberichtDialog d(*datenbank, false);
        QVERIFY(auf_schirm_zeigen(d, bildschirm, Bedienbar::nein));
        QCOMPARE(d.modell->rowCount(), 3);
        QHeaderView* kopf = d.tabelle->horizontalHeader();
        for (int spalte : {5, 6, 7, 8}) {
            const int rechts = kopf->sectionViewportPosition(spalte) + kopf->sectionSize(spalte);
            QTRY_VERIFY2(kopf->sectionViewportPosition(spalte) >= 0 && rechts <= d.tabelle->viewport()->width(),
                         qPrintable(s("column %1 at %2..%3 in a view of %4")
                                        .arg(spalte).arg(kopf->sectionViewportPosition(spalte)).arg(rechts).arg(d.tabelle->viewport()->width())));
            // The price and the change show whole, not cut through their digits, and the titles whole.
            const int noetig = std::max(static_cast<const QAbstractItemView*>(d.tabelle)->sizeHintForColumn(spalte),
                                        kopf->sectionSizeHint(spalte));
            QVERIFY2(kopf->sectionSize(spalte) >= noetig,
                     qPrintable(s("column %1 %2 px, needs %3").arg(spalte).arg(kopf->sectionSize(spalte)).arg(noetig)));
        }
        // The retailer keeps its readable floor, the name its own.
        QVERIFY(kopf->sectionSize(4) >= tabellen::haendlerspalte_mindestbreite(d.tabelle->fontMetrics()));
        QVERIFY(kopf->sectionSize(2) >= d.bezeichnung_boden);
    }

    // The name asked for before the shop window copies a market: the box with its long question
    // stands within the screen, its field and buttons with it, in both languages.
    void markt_testen_fragt_im_schirm_data() { schirme_und_sprachen(); }
    void markt_testen_fragt_im_schirm() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        const MitStil stil(sprache);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        const QRect flaeche = bildschirm->availableGeometry();
        shopfenster::ShopFenster fenster(nullptr, QString(), datenbank.get(), s("Standard"), false);
        QVERIFY(auf_schirm_zeigen(fenster, bildschirm, Bedienbar::nein));
        QRect rahmen;
        QRect feld;
        QTimer::singleShot(0, [&] {
            auto* kasten = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!kasten) return;
            rahmen = kasten->frameGeometry();
            if (auto* zeile = kasten->findChild<QLineEdit*>()) feld = QRect(zeile->mapToGlobal(QPoint(0, 0)), zeile->size());
            kasten->reject();
        });
        fenster.btn_neues_profil->click();
        QVERIFY2(rahmen.isValid(), "no box asked for the name");
        QVERIFY2(flaeche.contains(rahmen) && flaeche.contains(feld),
                 qPrintable(s("box %1x%2 at %3,%4 on %5x%6").arg(rahmen.width()).arg(rahmen.height()).arg(rahmen.x())
                                .arg(rahmen.y()).arg(flaeche.width()).arg(flaeche.height())));
        fenster.reject();
    }

    // A minimum height asked for gives way on a low screen, so the window and a frame fit,
    // but never below what the window's layout needs: its rows would lie over each other.
    void mindesthoehe_auf_niedrigem_schirm_data() {
        QTest::addColumn<int>("schirm");
        QTest::addColumn<int>("inhalt");  // the height the layout's content needs
        QTest::newRow("1024x600 kleiner inhalt") << 0 << 300;
        QTest::newRow("1024x600 inhalt ueber dem schirm") << 0 << 570;
        QTest::newRow("1366x768") << 1 << 570;
    }
    void mindesthoehe_auf_niedrigem_schirm() {
        QFETCH(int, schirm);
        QFETCH(int, inhalt);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        QDialog dialog;
        auto* spalte = new QVBoxLayout(&dialog);
        auto* block = new QWidget;
        block->setMinimumHeight(inhalt);
        spalte->addWidget(block);
        spalte->addWidget(new QPushButton(s("Speichern")));
        dialog.setScreen(bildschirm);
        dialog.move(bildschirm->availableGeometry().topLeft());
        const int gewuenscht = 580;
        layouthilfe::mindesthoehe_setzen(&dialog, gewuenscht);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int noetig = dialog.minimumSizeHint().height();
        const int mindest = dialog.minimumHeight();
        QVERIFY2(mindest >= noetig, qPrintable(s("minimum %1 below the layout's %2").arg(mindest).arg(noetig)));
        QVERIFY(mindest <= std::max(gewuenscht, noetig));
        // Lowered only as far as the screen asks.
        const int platz = bildschirm->availableGeometry().height() - 60;
        QCOMPARE(mindest, std::max(noetig, std::min(gewuenscht, platz)));
    }


    // the content's minimum and its preferred height the window must not scroll either.
    void rollrahmen_data() {
        QTest::addColumn<int>("hoehe");
        QTest::addColumn<bool>("rollt");
        QTest::newRow("hoch genug") << 700 << false;
        QTest::newRow("unter dem wunsch, ueber dem minimum") << 560 << false;
        QTest::newRow("zu niedrig") << 300 << true;
    }
    void rollrahmen() {
        QFETCH(int, hoehe);
        QFETCH(bool, rollt);
        QWidget fenster;
        const fenster::Rollrahmen rahmen = fenster::rollrahmen(&fenster, QMargins(10, 10, 10, 10), 6);
        auto* text = new QLabel(s("Ein Hinweis, der umbricht, sobald das Fenster schmal wird, und dann mehr Zeilen braucht."));
        text->setWordWrap(true);
        rahmen.inhalt->addWidget(text);
        auto* gross = new QListWidget();
        gross->setMinimumHeight(400);
        QVERIFY(gross->sizeHint().height() < 400);
        auto* wunsch = new QListWidget();
        wunsch->setMinimumHeight(20);
        rahmen.inhalt->addWidget(gross, 1);
        rahmen.inhalt->addWidget(wunsch);
        auto* fuss = new QLabel(s("Fuß"));
        rahmen.aussen->addWidget(fuss);
        fenster.resize(400, hoehe);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QCOMPARE(fenster.height(), hoehe);
        QCOMPARE(rahmen.flaeche->verticalScrollBar()->isVisible(), rollt);
        QCOMPARE(sichtbar(fuss), fuss->rect());
        // Without scrolling the content fills the area, with it the content keeps its minimum.
        if (rollt)
            QCOMPARE(gross->height(), 400);
        else
            QCOMPARE(rahmen.flaeche->widget()->height(), rahmen.flaeche->viewport()->height());
        QVERIFY(!rahmen.flaeche->horizontalScrollBar()->isVisible());
    }

    // The access dialog before a run lists one line per retailer and profile: with many
    // profiles the list scrolls and every button of the box lies on the screen; a short list
    // shows whole, without a scroll area. Last of the class: it keeps every window of the
    // application on its screen, as the program does from its start.
    void zugangsdialog_viele_profile_data() {
        QTest::addColumn<int>("schirm");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<int>("profile");
        QTest::addColumn<bool>("rollt");
        // The list, a blank line and the closing hint: twelve profiles take the box's fourteen lines.
        QTest::newRow("1024x600 de 3") << 0 << s("de") << 3 << false;
        QTest::newRow("1024x600 de 12") << 0 << s("de") << 12 << false;
        QTest::newRow("1024x600 de 13") << 0 << s("de") << 13 << true;
        QTest::newRow("1024x600 de 40") << 0 << s("de") << 40 << true;
        QTest::newRow("1024x600 en 40") << 0 << s("en") << 40 << true;
        QTest::newRow("1366x768 de 40") << 1 << s("de") << 40 << true;
        QTest::newRow("1366x768 en 200") << 1 << s("en") << 200 << true;
    }
    void zugangsdialog_viele_profile() {
        QFETCH(int, schirm);
        QFETCH(QString, sprache);
        QFETCH(int, profile);
        QFETCH(bool, rollt);
        const MitStil stil(sprache);
        layouthilfe::im_bildschirm_halten(qApp);
        QScreen* bildschirm = QGuiApplication::screens().at(schirm);
        const QRect platz = bildschirm->availableGeometry();
        QWidget haupt;
        haupt.setScreen(bildschirm);
        haupt.setGeometry(QRect(platz.topLeft(), QSize(900, 560)));
        haupt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&haupt));

        QPointer<QObject> lauf;
        QPointer<QObject> checklauf;
        std::vector<basis::Json> ausstehend;
        QLabel meldung;
        laufsteuerung::Anbindung a;
        a.db = datenbank.get();
        a.fenster = &haupt;
        a.lauf = &lauf;
        a.zugangscheck_lauf = &checklauf;
        a.ausstehende_zugangsprobleme = &ausstehend;
        a.meldung = &meldung;
        laufsteuerung::Laufsteuerung steuerung(a);
        std::vector<laufsteuerung::Zugangsproblem> probleme;
        std::string lang;
        for (int i = 0; i < 10; ++i) lang += "Filiale am Marktplatz ";
        for (int i = 0; i < profile; ++i) {
            // One profile name longer than any box is wide: it wraps.
            const std::string profil = i == 0 && profile > 12 ? lang : "Filiale " + std::to_string(i + 1);
            probleme.push_back(basis::Json{{"domain", "laden-a.test"}, {"profil", profil},
                                           {"url", "http://www.laden-a.test/p/1"}, {"grund", "x"}});
        }

        // Looked at while the box waits for its answer, then answered "Später" with Escape.
        bool geprueft = false;
        QString befund;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            const auto fertig = qScopeGuard([&] {
                if (box) QTest::keyClick(box, Qt::Key_Escape);
            });
            if (!box) {
                befund = s("no box open");
                return;
            }
            if (!QTest::qWaitForWindowExposed(box)) {
                befund = s("box not shown");
                return;
            }
            QCoreApplication::processEvents();
            // The offscreen platform opens a box on its first screen whatever its parent's.
            if (box->screen() != bildschirm) {
                box->setScreen(bildschirm);
                box->move(platz.topLeft());
                QCoreApplication::processEvents();
            }
            const QList<QPushButton*> knoepfe = box->findChildren<QPushButton*>();
            if (knoepfe.size() != 3) befund += s("%1 buttons; ").arg(knoepfe.size());
            for (QPushButton* k : knoepfe) {
                const QRect global(k->mapToGlobal(QPoint(0, 0)), k->size());
                if (!k->isVisible() || !platz.contains(global) || sichtbar(k) != k->rect())
                    befund += s("button \"%1\" at %2,%3 %4x%5 on %6x%7; ")
                                  .arg(k->text()).arg(global.x()).arg(global.y()).arg(global.width())
                                  .arg(global.height()).arg(platz.width()).arg(platz.height());
            }
            auto* flaeche = box->findChild<QScrollArea*>(s("rolltext"));
            auto* text = flaeche ? flaeche->findChild<QLabel*>() : box->findChild<QLabel*>(s("qt_msgbox_informativelabel"));
            if (!text || !text->isVisible()) befund += s("list not shown; ");
            if (bool(flaeche) != rollt) befund += s("scroll area %1; ").arg(flaeche ? s("present") : s("missing"));
            if (flaeche && flaeche->verticalScrollBar()->maximum() <= 0) befund += s("list does not scroll; ");
            // Shown once: the box's own label of the text does not lie over the list.
            if (const auto* eigen = box->findChild<QLabel*>(s("qt_msgbox_informativelabel")); flaeche && eigen && eigen->isVisible())
                befund += s("the text shown twice; ");
            // The list stands between the box's text and its buttons, as wide as its area.
            if (text && flaeche && !knoepfe.isEmpty()) {
                const QRect feld(flaeche->mapTo(box, QPoint(0, 0)), flaeche->size());
                const auto* oben = box->findChild<QLabel*>(s("qt_msgbox_label"));
                if (!oben || feld.top() < oben->geometry().bottom() || feld.bottom() >= knoepfe[0]->mapTo(box, QPoint(0, 0)).y())
                    befund += s("list at %1,%2 %3x%4 not between text and buttons; ").arg(feld.x()).arg(feld.y()).arg(feld.width()).arg(feld.height());
                if (text->width() > flaeche->viewport()->width())
                    befund += s("list %1 px wide in an area of %2; ").arg(text->width()).arg(flaeche->viewport()->width());
            }
            // The visible part of the list: all its lines, or a good many of them when it scrolls.
            if (text && flaeche && flaeche->viewport()->height() < 10 * text->fontMetrics().lineSpacing())
                befund += s("list only %1 px high; ").arg(flaeche->viewport()->height());
            if (text && !flaeche && text->height() < (profile + 2) * text->fontMetrics().lineSpacing())
                befund += s("list only %1 px high; ").arg(text->height());
            if (text && !text->text().contains(s("Filiale %1").arg(profile))) befund += s("last profile missing; ");
            geprueft = true;
        });
        QCOMPARE(steuerung._zugangsdialog(probleme, false), s("spaeter"));
        QVERIFY(geprueft);
        QVERIFY2(befund.isEmpty(), qPrintable(befund));
    }
};

int main(int argc, char** argv) { return testbib::mit_zwei_schirmen<TestWebFensterEinpassen>(argc, argv); }

#include "test_web_fenster_einpassen.moc"
