// The filter bar, the step bar, the main splitter with its page stack and the start page, and
// the operations that adapt the window to whether articles exist.
#include "artikelliste/artikelliste.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "leistenpruefung.h"
#include "mainwindow/hauptfenster.h"
#include "theme/fluss.h"
#include "theme/kurzwahl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QSignalSpy>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString FEHLT = QStringLiteral("<fehlt>");

// A part of the window by its object name; null when there is none.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

artikelliste::Artikelliste& liste(const Hauptfenster& fenster) {
    return *teil<artikelliste::Artikelliste>(fenster, "artikelliste");
}

// Stores a setting before the window opens the same database file; returns what is stored
// then (the database seeds its standard settings on opening).
QString vorab_setzen(const QString& schluessel, const std::optional<QString>& wert) {
    db::Datenbank datenbank;
    if (wert) datenbank.einstellung_setzen(schluessel, *wert);
    return datenbank.einstellung(schluessel, FEHLT);
}

// One source each at the addresses, own numbers A-1, A-2, ... in that order.
void quellen_anlegen(const QStringList& adressen) {
    db::Datenbank datenbank;
    int n = 0;
    for (const QString& adresse : adressen) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("A-%1").arg(++n);
        neu.bezeichnung = QStringLiteral("Vollmilch");
        neu.url = adresse;
        datenbank.artikel_anlegen(neu);
    }
}

qint64 artikel_anlegen(db::Datenbank& datenbank) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = QStringLiteral("A-1");
    neu.bezeichnung = QStringLiteral("Vollmilch");
    neu.url = QStringLiteral("https://www.shop-a.test/milch");
    return datenbank.artikel_anlegen(neu);
}

QList<QWidget*> zeilen_elemente(Flusszeile* zeile) {
    QList<QWidget*> elemente;
    for (int i = 0; i < zeile->count(); ++i)
        if (QWidget* w = zeile->itemAt(i)->widget()) elemente << w;
    return elemente;
}

// The tool tip the field shows when the user rests the mouse on it ("" when it shows none).
QString gezeigter_tipp(QWidget* feld) {
    QToolTip::hideText();
    QHelpEvent frage(QEvent::ToolTip, QPoint(4, 4), feld->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(feld, &frage);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QPushButton* knopf_mit_text(QWidget* wurzel, const QString& text) {
    for (QPushButton* knopf : wurzel->findChildren<QPushButton*>())
        if (knopf->text() == text) return knopf;
    return nullptr;
}

QLabel* label_mit_text(QWidget* wurzel, const QString& text) {
    for (QLabel* label : wurzel->findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

}  // namespace

class TestFensterFilter : public QObject {
    Q_OBJECT

    // No window may wait for a user here: a modal window still open at the next tick of the
    // watch is closed, and the test fails naming it instead of hanging until ctest's time-out.
    QTimer wache;
    QPointer<QWidget> modal_gesehen;
    QStringList offen_geblieben;

private slots:
    void initTestCase() {
        connect(&wache, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal != modal_gesehen) {
                modal_gesehen = modal;
                return;
            }
            offen_geblieben << modal->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        });
        wache.start(250);
    }
    void init() { offen_geblieben.clear(); }
    void cleanup() {
        QVERIFY2(offen_geblieben.isEmpty(),
                 qPrintable(QStringLiteral("a modal window waited for a user: ") + offen_geblieben.join(QStringLiteral(", "))));
    }

    // The counter ends the bar's last row, flush right after the details button, and stays
    // whole when it grows, as it does when "· 2 Artikel geändert" appears after a run.
    void zaehler_am_ende_ganz() {
        testbib::Fensterordner ordner;
        {
            db::Datenbank d;
            d.con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A-1', 'https://www.shop-a.test/1')");
            d.con.commit();
            d.schliessen();
        }
        Hauptfenster fenster(false);
        fenster.resize(1300, 900);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* details = teil<QPushButton>(fenster, "btn_details");
        auto* zaehler = teil<QLabel>(fenster, "zaehler");
        auto* suchzeile = leistenpruefung::suchzeile(fenster);
        QVERIFY(details->isVisible() && zaehler->isVisible());
        for (const QString& mehr : {QString(), QStringLiteral("   ·   2 Artikel geändert")}) {
            zaehler->setText(zaehler->text() + mehr);
            leistenpruefung::setzen_lassen();
            QVERIFY2(zaehler->width() >= zaehler->fontMetrics().horizontalAdvance(zaehler->text()),
                     qPrintable(QString::number(zaehler->width())));
            QCOMPARE(zaehler->geometry().right(), suchzeile->rect().right());
            QCOMPARE(details->geometry().right() + 1 + suchzeile->zeile->abstand(), zaehler->x());
            leistenpruefung::geordnet_pruefen(fenster, suchzeile);
        }
    }

    void filterzeile_reihenfolge_und_masse() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        auto* filterleiste = teil<QWidget>(fenster, "filterleiste");
        QVERIFY(filterleiste);
        auto* rahmen = qobject_cast<QVBoxLayout*>(filterleiste->layout());
        QVERIFY(rahmen);
        QCOMPARE(rahmen->contentsMargins(), QMargins(0, 8, 0, 2));
        QCOMPARE(rahmen->spacing(), 8);
        QCOMPARE(rahmen->count(), 1);
        auto* suchzeile = qobject_cast<Flussbereich*>(rahmen->itemAt(0)->widget());
        QVERIFY(suchzeile);
        QCOMPARE(suchzeile->zeile->abstand(), 8);
        QCOMPARE(suchzeile->zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QList<QWidget*> erwartet;
        for (const char* name : {"filterzeichen", "suche", "filter_shop", "filter_bereich", "ansichtswahl", "filter_profil",
                                 "filter_zustand", "btn_filter_weg", "btn_filter_ansichten", "btn_details", "zaehler"}) {
            erwartet << teil<QWidget>(fenster, name);
            QVERIFY2(erwartet.last(), name);
        }
        QCOMPARE(zeilen_elemente(suchzeile->zeile), erwartet);
        // Details button and counter stand flush right, the counter at the end.
        QCOMPARE(suchzeile->zeile->rechts_ab(), std::optional<int>(9));

        // The chip area belongs to the row, and stands in it only while it has chips.
        auto* filterchips = teil<Flussbereich>(fenster, "filterchips");
        QCOMPARE(filterchips->parentWidget(), static_cast<QWidget*>(suchzeile));
        QVERIFY(filterchips->isHidden());
        QCOMPARE(filterchips->zeile->abstand(), 6);
        QCOMPARE(filterchips->zeile->contentsMargins(), QMargins(0, 0, 0, 0));

        auto* filterzeichen = teil<QLabel>(fenster, "filterzeichen");
        QCOMPARE(filterzeichen->size(), QSize(20, 20));
        QCOMPARE(filterzeichen->minimumSize(), QSize(20, 20));
        QCOMPARE(filterzeichen->maximumSize(), QSize(20, 20));
        QCOMPARE(filterzeichen->toolTip(), QStringLiteral("Filter"));
        QVERIFY(filterzeichen->text().isEmpty());
        auto* zaehler = teil<QLabel>(fenster, "zaehler");
        QCOMPARE(zaehler->property("rolle").toString(), QStringLiteral("hinweis"));
        // The first load has written the counter line of the empty, grouped list.
        QCOMPARE(zaehler->text(), QStringLiteral("0 Artikel   ·   0 Quellen"));

        // The filter bar and the step bar follow each other in the central layout.
        auto* aufbau = teil<QVBoxLayout>(fenster, "aufbau");
        const int stelle = aufbau->indexOf(filterleiste);
        QVERIFY(stelle > 0);
        QCOMPARE(aufbau->itemAt(stelle + 1)->widget(), static_cast<QWidget*>(teil<QFrame>(fenster, "schrittleiste")));
    }

    // On both screens, with a long retailer and "Nur mit Problemen" chosen, the bar keeps the
    // widths it is built with and wraps: at 1024 onto a further row. A higher window lays it
    // out alike, and the counter stays in the bar.
    void filterleiste_umbricht_data() {
        leistenpruefung::bildschirme();
        QTest::newRow("hoch 1024") << QSize(1000, 900) << 1024 << 2;
    }
    void filterleiste_umbricht() {
        QFETCH(QSize, groesse);
        QFETCH(int, bildschirm);
        QFETCH(int, reihen);
        testbib::Fensterordner ordner;
        leistenpruefung::laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        leistenpruefung::filterleiste_pruefen(fenster, bildschirm, reihen);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(teil<QLabel>(fenster, "zaehler")->parentWidget(), static_cast<QWidget*>(leistenpruefung::suchzeile(fenster)));
    }

    // One filter chosen on a large store: the list keeps six whole rows on the small screen,
    // eight on the larger one.
    void liste_mit_filter_data() { leistenpruefung::bildschirme(); }
    void liste_mit_filter() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        leistenpruefung::grossen_laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        leistenpruefung::liste_mit_filter_pruefen(fenster, groesse.width() < 1100 ? 6 : 8);
    }

    // A retailer of a 56-character domain chosen, then a short one, then "Zurücksetzen": the
    // chip is cut like the choice and stays within its cap, the list keeps its whole rows with
    // any one filter, and after the reset the bar is as low as before the first filter.
    void filterleiste_nach_langem_und_kurzem_filter_data() { leistenpruefung::bildschirme(); }
    void filterleiste_nach_langem_und_kurzem_filter() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        const QString lang = QStringLiteral("fachhandel-fuer-grossverbraucher-und-gastronomie-nord.de");
        QCOMPARE(lang.size(), 56);
        {
            db::Datenbank datenbank;
            for (int i = 0; i < 120; ++i)
                datenbank.con.ausfuehren(
                    u"INSERT INTO artikel (eigene_nummer, nummer_schluessel, bezeichnung, url, sortierung) "
                    u"VALUES (?, ?, ?, ?, ?)",
                    {QStringLiteral("A-%1").arg(10000 + i), QStringLiteral("a-%1").arg(10000 + i),
                     QStringLiteral("Pommes frites 9 mm 2,5 kg, Sorte %1").arg(i),
                     QStringLiteral("https://www.%1/p/%2").arg(i % 2 ? lang : QStringLiteral("metro.de")).arg(i), qint64(i)});
            datenbank.con.commit();
        }
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        Flussbereich* leiste = leistenpruefung::suchzeile(fenster);
        auto* shop = qobject_cast<theme::Kurzwahl*>(leistenpruefung::teil<QComboBox>(fenster, "filter_shop"));
        auto* tabelle = leistenpruefung::teil<QTableWidget>(fenster, "tabelle");
        auto* zuruecksetzen = leistenpruefung::teil<QPushButton>(fenster, "btn_filter_weg");
        QVERIFY(leiste && shop && tabelle && zuruecksetzen);
        leistenpruefung::setzen_lassen();
        const int hoehe_vorher = leiste->height();
        const int mindestzeilen = groesse.width() < 1100 ? 6 : 8;

        const auto pruefen = [&](const QString& haendler) {
            shop->setCurrentIndex(shop->findText(haendler, Qt::MatchStartsWith));
            QVERIFY(shop->currentIndex() > 0);
            QTRY_VERIFY(leistenpruefung::teil<QWidget>(fenster, "filterchips")->isVisible());
            leistenpruefung::setzen_lassen();
            QPushButton* chip = nullptr;
            for (auto* knopf : leistenpruefung::teil<QWidget>(fenster, "filterchips")->findChildren<QPushButton*>())
                if (!knopf->isHidden() && knopf->text().contains(QStringLiteral("Händler"))) chip = knopf;
            QVERIFY(chip);
            QVERIFY2(chip->width() <= artikelliste::FILTERCHIP_HOECHSTBREITE, qPrintable(QStringLiteral("%1 min %2 max %3 hint %4 %5").arg(chip->width()).arg(chip->minimumWidth()).arg(chip->maximumWidth()).arg(chip->sizeHint().width()).arg(chip->text())));
            // Its text fits its width, and a cut name is cut as the choice cuts it: the same
            // start, the longer for the wider room, and the same end.
            QVERIFY2(chip->sizeHint().width() <= chip->width(), qPrintable(chip->text()));
            const QString wahl = shop->gezeigter_text();
            const qsizetype punkt = wahl.indexOf(QChar(0x2026));
            if (punkt >= 0) {
                const QString name = chip->text().section(QStringLiteral(": "), 1).section(QStringLiteral("  "), 0, 0);
                const qsizetype chip_punkt = name.indexOf(QChar(0x2026));
                QVERIFY2(chip_punkt >= 0 && (name.startsWith(wahl.left(punkt)) || wahl.startsWith(name.left(chip_punkt))) &&
                             name.mid(chip_punkt) == wahl.mid(punkt),
                         qPrintable(name + QStringLiteral(" / ") + wahl));
            } else {
                QVERIFY2(chip->text().contains(wahl), qPrintable(chip->text() + QStringLiteral(" / ") + wahl));
            }
            leistenpruefung::geordnet_pruefen(fenster, leiste);
            QTRY_VERIFY2(leistenpruefung::ganze_zeilen(tabelle) >= mindestzeilen,
                         qPrintable(QStringLiteral("%1 whole rows with %2").arg(leistenpruefung::ganze_zeilen(tabelle)).arg(haendler)));
        };
        pruefen(QStringLiteral("fachhandel-fuer"));
        if (QTest::currentTestFailed()) return;
        pruefen(QStringLiteral("metro.de"));
        if (QTest::currentTestFailed()) return;
        zuruecksetzen->click();
        QTRY_VERIFY(!leistenpruefung::teil<QWidget>(fenster, "filterchips")->isVisible());
        leistenpruefung::setzen_lassen();
        QTRY_COMPARE(leiste->height(), hoehe_vorher);
        QVERIFY(leistenpruefung::ganze_zeilen(tabelle) >= mindestzeilen);
    }

    // Each choice shows its current text whole on both screens, also after another (longer)
    // entry was chosen. (The window's captions are fixed at the first window of a process, so
    // the language stays German here.)
    void auswahl_zeigt_ganzen_text_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("1024x600") << QSize(1000, 570);
        QTest::newRow("1366x768") << QSize(1340, 720);
    }
    void auswahl_zeigt_ganzen_text() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        quellen_anlegen({QStringLiteral("https://www.shop-a.test/milch")});
        Hauptfenster fenster(false);
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const auto ganz = [](QComboBox* feld) {
            QStyleOptionComboBox option;
            option.initFrom(feld);
            option.frame = feld->hasFrame();
            const QRect textfeld =
                feld->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, feld);
            return textfeld.width() >= feld->fontMetrics().horizontalAdvance(feld->currentText());
        };
        const char* namen[] = {"ansichtswahl", "filter_shop", "filter_bereich", "filter_profil", "filter_zustand"};
        for (const bool anders : {false, true}) {
            if (anders) {
                teil<QComboBox>(fenster, "ansichtswahl")->setCurrentIndex(1);
                teil<QComboBox>(fenster, "filter_zustand")->setCurrentIndex(4);
            }
            for (const char* name : namen) {
                QComboBox* feld = teil<QComboBox>(fenster, name);
                QVERIFY(feld);
                QTRY_VERIFY2(ganz(feld), qPrintable(QStringLiteral("%1 shows „%2“ whole: not in %3 px")
                                                         .arg(QString::fromLatin1(name), feld->currentText())
                                                         .arg(feld->width())));
            }
        }
        // Nothing of the bar is cut or overlapped.
        leistenpruefung::setzen_lassen();
        leistenpruefung::geordnet_pruefen(fenster, leistenpruefung::suchzeile(fenster));
    }

    // Each choice is as wide as its current text needs (never below its least width, never
    // beyond the cap), not as its longest entry: beside a long retailer, "Alle Händler" keeps
    // the bar from wrapping more than it must. Choosing the long entry widens the choice to
    // the cap, choosing the short one again narrows it back.
    void auswahl_breite_folgt_dem_text_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("1024x600") << QSize(1000, 570);
        QTest::newRow("1366x768") << QSize(1340, 720);
    }
    void auswahl_breite_folgt_dem_text() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        leistenpruefung::laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        const auto erwartet = [](const QComboBox* feld) {
            return std::max(feld->property("grundbreite").toInt(),
                            std::min(theme::klappliste_textbreite(feld), theme::AUSWAHL_HOECHSTBREITE));
        };
        for (const char* name : {"ansichtswahl", "filter_shop", "filter_bereich", "filter_profil", "filter_zustand"}) {
            auto* feld = teil<QComboBox>(fenster, name);
            QVERIFY2(feld && feld->count() > 1, name);
            QTRY_VERIFY2(feld->width() == erwartet(feld),
                         qPrintable(QStringLiteral("%1: %2 px for „%3“, %4 px wanted")
                                        .arg(QString::fromLatin1(name))
                                        .arg(feld->width())
                                        .arg(feld->currentText())
                                        .arg(erwartet(feld))));
        }
        auto* shop = teil<QComboBox>(fenster, "filter_shop");
        const int kurz = shop->width();
        QVERIFY2(kurz < std::min(theme::klappliste_eintragsbreite(shop), theme::AUSWAHL_HOECHSTBREITE),
                 qPrintable(QString::number(kurz)));
        shop->setCurrentIndex(shop->findText(leistenpruefung::LANGER_HAENDLER, Qt::MatchContains));
        QTRY_COMPARE(shop->width(), theme::AUSWAHL_HOECHSTBREITE);
        shop->setCurrentIndex(0);
        QTRY_COMPARE(shop->width(), kurz);
    }

    // A retailer with a long name keeps its choice within the cap of 180 px: the name is
    // elided in the middle, so that two long names of one beginning stay apart, with the whole
    // name as tool tip; the open list is as wide as its longest entry, and the bar keeps
    // every control whole.
    void lange_auswahl_gekuerzt_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("1024x600") << QSize(1000, 570);
        QTest::newRow("1366x768") << QSize(1340, 720);
    }
    void lange_auswahl_gekuerzt() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        const QString nord = QStringLiteral("gastro-einkaufsgemeinschaft-grosshandel-nord.de");
        const QString sued = QStringLiteral("gastro-einkaufsgemeinschaft-grosshandel-west.de");
        quellen_anlegen({QStringLiteral("https://www.%1/milch").arg(nord), QStringLiteral("https://www.%1/milch").arg(sued)});
        Hauptfenster fenster(false);
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* feld = qobject_cast<theme::Kurzwahl*>(teil<QComboBox>(fenster, "filter_shop"));
        QVERIFY(feld);
        QStringList gezeigt;
        for (const QString& haendler : {nord, sued}) {
            const int stelle = feld->findText(haendler, Qt::MatchContains);
            QVERIFY2(stelle > 0, qPrintable(haendler));
            feld->setCurrentIndex(stelle);
            QTRY_VERIFY2(feld->width() <= theme::AUSWAHL_HOECHSTBREITE, qPrintable(QString::number(feld->width())));
            QVERIFY(feld->gekuerzt());
            const QString text = feld->gezeigter_text();
            // The address's beginning and end stay (its count is left to the list and the tip).
            QVERIFY2(text.contains(QChar(0x2026)) && text.startsWith(u"ga") && text.endsWith(u".de"), qPrintable(text));
            QTextDocument tipp;
            tipp.setHtml(feld->tooltip_text());
            QVERIFY2(tipp.toPlainText().remove(QChar(0x200B)).startsWith(haendler), qPrintable(feld->tooltip_text()));
            const QString gezeigter = gezeigter_tipp(feld);
            tipp.setHtml(gezeigter);
            QVERIFY2(tipp.toPlainText().remove(QChar(0x200B)).startsWith(haendler), qPrintable(gezeigter));
            gezeigt << text;
        }
        QVERIFY2(gezeigt[0] != gezeigt[1], qPrintable(gezeigt.join(u'|')));
        // The open list shows every entry whole.
        feld->showPopup();
        QTRY_VERIFY(feld->view()->isVisible());
        QVERIFY2(feld->view()->width() >= feld->view()->fontMetrics().horizontalAdvance(feld->itemText(1)),
                 qPrintable(QString::number(feld->view()->width())));
        QVERIFY(feld->view()->width() >= feld->listenbreite());
        feld->hidePopup();
        // A short entry again: whole, no tool tip of its own beyond the field's.
        feld->setCurrentIndex(0);
        QTRY_VERIFY(!feld->gekuerzt());
        QCOMPARE(feld->tooltip_text(), feld->toolTip());
        QVERIFY(!feld->toolTip().isEmpty());
        QCOMPARE(gezeigter_tipp(feld), feld->toolTip());
        feld->setCurrentIndex(1);
        QTRY_VERIFY(feld->gekuerzt());
        leistenpruefung::setzen_lassen();
        leistenpruefung::geordnet_pruefen(fenster, leistenpruefung::suchzeile(fenster));
    }

    // A long retailer chosen together with a long state: only the retailer's address is
    // elided (it passes the cap), saying itself whole as tool tip, and the bar wraps rather
    // than cut another choice. Choosing short entries again gives every text whole, the bar
    // back to its rows.
    void lange_auswahlen_zusammen_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("1024x600") << QSize(984, 570);
        QTest::newRow("1366x768") << QSize(1340, 720);
    }
    void lange_auswahlen_zusammen() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        leistenpruefung::laden_anlegen();
        Hauptfenster fenster(false);
        QVERIFY(leistenpruefung::zeigen(fenster, groesse));
        auto* shop = qobject_cast<theme::Kurzwahl*>(teil<QComboBox>(fenster, "filter_shop"));
        auto* zustand = qobject_cast<theme::Kurzwahl*>(teil<QComboBox>(fenster, "filter_zustand"));
        auto* ansicht = qobject_cast<theme::Kurzwahl*>(teil<QComboBox>(fenster, "ansichtswahl"));
        auto* suchzeile = leistenpruefung::suchzeile(fenster);
        QVERIFY(shop && zustand && ansicht && suchzeile);
        leistenpruefung::setzen_lassen();
        const int reihen_vorher = leistenpruefung::reihen(suchzeile);
        shop->setCurrentIndex(shop->findText(leistenpruefung::LANGER_HAENDLER, Qt::MatchContains));
        zustand->setCurrentIndex(zustand->findText(QStringLiteral("Nur mit Problemen")));
        QCOMPARE(ansicht->currentText(), QStringLiteral("Zusammengefasst"));
        QTRY_VERIFY(shop->gekuerzt());
        leistenpruefung::setzen_lassen();
        QVERIFY(!zustand->gekuerzt() && !ansicht->gekuerzt());
        QTextDocument tipp;
        tipp.setHtml(shop->tooltip_text());
        QVERIFY2(tipp.toPlainText().remove(QChar(0x200B)).startsWith(shop->currentText()), qPrintable(shop->tooltip_text()));
        leistenpruefung::geordnet_pruefen(fenster, suchzeile);
        // Short entries again: every text whole, the rows as before.
        shop->setCurrentIndex(0);
        zustand->setCurrentIndex(0);
        QTRY_VERIFY(!shop->gekuerzt() && !zustand->gekuerzt() && !ansicht->gekuerzt());
        leistenpruefung::setzen_lassen();
        QCOMPARE(leistenpruefung::reihen(suchzeile), reihen_vorher);
        leistenpruefung::geordnet_pruefen(fenster, suchzeile);
    }

    // "Zurücksetzen" after a filter of a few rows gives the columns back the widths they had
    // at start: the short list needed no scroll bar, the full one does, and the fit after the
    // reload counts the bar before it shows.
    void spaltenbreiten_nach_zuruecksetzen_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<bool>("details");
        QTest::newRow("1024 einzeln") << QSize(1000, 570) << "einzeln" << false;
        QTest::newRow("1024 gruppe") << QSize(1000, 570) << "gruppe" << false;
        QTest::newRow("1366 gruppe") << QSize(1340, 720) << "gruppe" << false;
        QTest::newRow("1366 gruppe mit Details") << QSize(1340, 720) << "gruppe" << true;
        QTest::newRow("breit gruppe mit Details") << QSize(1900, 1000) << "gruppe" << true;
    }
    void spaltenbreiten_nach_zuruecksetzen() {
        QFETCH(QSize, groesse);
        QFETCH(QString, ansicht);
        QFETCH(bool, details);
        testbib::Fensterordner ordner;
        vorab_setzen(QStringLiteral("details_sichtbar"), details ? QStringLiteral("1") : QStringLiteral("0"));
        {
            db::Datenbank d;
            const QStringList bereiche{QStringLiteral("Tiefkühlung"), QStringLiteral("Obst & Gemüse"),
                                       QStringLiteral("Molkereiprodukte"), QStringLiteral("Öle")};
            for (int i = 0; i < 150; ++i) {
                db::Datenbank::NeuerArtikel neu;
                neu.eigene_nummer = QStringLiteral("A-%1").arg(10000 + i);
                neu.bezeichnung = QStringLiteral("Pommes frites 9 mm 2,5 kg, Sorte %1").arg(i);
                neu.bereich = bereiche.at(i % bereiche.size());
                neu.url = QStringLiteral("https://www.shop-%1.test/p/%2").arg(i % 3).arg(i);
                neu.eigener_preis = 4.59;
                d.artikel_anlegen(neu);
            }
            d.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'ok', letzter_preis = 3.99");
            d.con.ausfuehren(u"UPDATE artikel SET letzter_status = 'Zeitüberschreitung beim Laden' WHERE id % 40 = 3");
            d.con.commit();
        }
        Hauptfenster fenster(false);
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* tabelle = teil<QTableWidget>(fenster, "tabelle");
        auto* wahl = teil<QComboBox>(fenster, "ansichtswahl");
        wahl->setCurrentIndex(wahl->findData(ansicht));
        const auto breiten = [&] {
            QList<int> b;
            for (int i = 0; i < tabelle->columnCount(); ++i) b << (tabelle->isColumnHidden(i) ? -1 : tabelle->columnWidth(i));
            return b;
        };
        // Settled: the scroll bar shows as the rows need it and the delayed second fit ran.
        const auto gesetzt = [&](bool leiste) {
            QTRY_COMPARE(tabelle->verticalScrollBar()->isVisible(), leiste);
            leistenpruefung::setzen_lassen();
        };
        gesetzt(true);
        const QList<int> start = breiten();
        auto* zustand = teil<QComboBox>(fenster, "filter_zustand");
        zustand->setCurrentIndex(zustand->findData(QStringLiteral("fehler")));
        QVERIFY(tabelle->rowCount() > 0 && tabelle->rowCount() < 10);
        gesetzt(false);
        const bool passt = !tabelle->horizontalScrollBar()->isVisible();
        teil<QPushButton>(fenster, "btn_filter_weg")->click();
        QCOMPARE(zustand->currentIndex(), 0);
        // The reload fills the free width at once for the viewport the scroll bar will leave:
        // filled for the wider one, the columns would scroll sideways until the bar shows.
        if (passt && !tabelle->verticalScrollBar()->isVisible()) {
            const int breite = tabelle->viewport()->width() - tabelle->verticalScrollBar()->sizeHint().width();
            QVERIFY2(tabelle->horizontalHeader()->length() <= breite,
                     qPrintable(QStringLiteral("%1 px of columns for %2 px").arg(tabelle->horizontalHeader()->length()).arg(breite)));
        }
        gesetzt(true);
        QCOMPARE(breiten(), start);
    }

    // The open retailer list shows every entry whole, short ones as long ones, whether the
    // list scrolls or not: the list's visible width holds each row as its entry needs it,
    // with the padding and frame the style sheet gives the list.
    void offene_liste_ganz_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QStringList>("haendler");
        const QStringList kurz{QStringLiteral("127.0.0.1:8081"), QStringLiteral("127.0.0.1:8082")};
        const QStringList knapp{QStringLiteral("127.0.0.1:8081.shop.de")};
        const QStringList lang{QStringLiteral("127.0.0.1:8081.kaffee-und-tee.de")};
        QStringList viele;
        for (int i = 0; i < 20; ++i) viele << QStringLiteral("127.0.0.1:%1.kaffee.de").arg(8100 + i);
        for (const auto& [name, groesse] : {std::pair{"1024x600", QSize(1000, 570)}, std::pair{"1366x768", QSize(1340, 720)}}) {
            QTest::addRow("%s kurz", name) << groesse << kurz;
            QTest::addRow("%s knapp", name) << groesse << knapp;
            QTest::addRow("%s lang", name) << groesse << lang;
            QTest::addRow("%s rollt", name) << groesse << viele;
        }
    }
    void offene_liste_ganz() {
        QFETCH(QSize, groesse);
        QFETCH(QStringList, haendler);
        testbib::Fensterordner ordner;
        QStringList adressen;
        for (const QString& adresse : haendler) adressen << QStringLiteral("http://%1/p/%2").arg(adresse).arg(adressen.size() + 1);
        quellen_anlegen(adressen);
        Hauptfenster fenster(false);
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* feld = qobject_cast<theme::Kurzwahl*>(teil<QComboBox>(fenster, "filter_shop"));
        QVERIFY(feld);
        QCOMPARE(feld->count(), haendler.size() + 1);
        feld->showPopup();
        QAbstractItemView* liste = feld->view();
        QTRY_VERIFY(liste->isVisible());
        for (int i = 0; i < feld->count(); ++i) {
            const int braucht = liste->sizeHintForIndex(liste->model()->index(i, feld->modelColumn())).width();
            QVERIFY2(liste->viewport()->width() >= braucht,
                     qPrintable(QStringLiteral("„%1“ needs %2 px, the list shows %3 px of %4 px")
                                    .arg(feld->itemText(i))
                                    .arg(braucht)
                                    .arg(liste->viewport()->width())
                                    .arg(liste->width())));
        }
        feld->hidePopup();
    }

    // The search field's hint is never cut: at each size it shows the longest form that fits
    // beside the clear button, and a wider window gives the longer form back.
    void suchhinweis_passt_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("1024x600") << QSize(1000, 570);
        QTest::newRow("1366x768") << QSize(1340, 720);
    }
    void suchhinweis_passt() {
        QFETCH(QSize, groesse);
        testbib::Fensterordner ordner;
        {
            db::Datenbank datenbank;
            artikel_anlegen(datenbank);
        }
        Hauptfenster fenster(false);
        fenster.resize(groesse);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* suche = teil<QLineEdit>(fenster, "suche");
        // The narrowest field shows no hint rather than a cut one.
        const QStringList formen{QStringLiteral("Suchen und Enter für mehrere Begriffe (Nummer, Bezeichnung …) …"),
                                 QStringLiteral("Suchen und Enter für mehrere Begriffe …"), QStringLiteral("Suchen …"),
                                 QStringLiteral("Suchen"), QString()};
        const auto passt = [&] {
            // Frame and margins, and the clear button's room (kept while it fades out).
            int platz = suche->width() - 2 * suche->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, suche) - 4;
            for (const QWidget* knopf : suche->findChildren<QToolButton*>()) platz -= knopf->width();
            return suche->fontMetrics().horizontalAdvance(suche->placeholderText()) <= platz;
        };
        QTRY_VERIFY2(formen.contains(suche->placeholderText()) && passt(),
                     qPrintable(QStringLiteral("„%1“ in %2 px").arg(suche->placeholderText()).arg(suche->width())));
        // A field wide enough for the whole hint shows it whole again.
        const int breit = suche->fontMetrics().horizontalAdvance(formen.first()) + 80;
        suche->setMaximumWidth(breit);
        suche->setMinimumWidth(breit);
        QTRY_VERIFY2(suche->placeholderText() == formen.first(),
                     qPrintable(QStringLiteral("„%1“ in %2 px").arg(suche->placeholderText()).arg(suche->width())));
    }

    // At every width the field can take, from its least to one that holds the whole hint, the
    // hint is drawn whole before the clear button (whose room stays while it fades out), no
    // longer form would have fitted with room to spare, and a wider field never shows a
    // shorter form. "Whole" is read from the drawing: up to the button the field draws the
    // hint as a wide field does, and the hint's last ink lies before the button.
    void suchhinweis_bei_jeder_breite() {
        testbib::Fensterordner ordner;
        {
            db::Datenbank datenbank;
            artikel_anlegen(datenbank);
        }
        Hauptfenster fenster(false);
        fenster.resize(1340, 720);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* suche = teil<QLineEdit>(fenster, "suche");
        const QStringList formen{QStringLiteral("Suchen und Enter für mehrere Begriffe (Nummer, Bezeichnung …) …"),
                                 QStringLiteral("Suchen und Enter für mehrere Begriffe …"), QStringLiteral("Suchen …"),
                                 QStringLiteral("Suchen"), QString()};
        const QList<QToolButton*> knoepfe = suche->findChildren<QToolButton*>();
        QCOMPARE(knoepfe.size(), 1);
        const int von = suche->minimumWidth();
        const int bis = suche->fontMetrics().horizontalAdvance(formen.first()) + 80;
        QVERIFY(von < bis);

        // Each form as the wide field draws it, and the columns its ink reaches.
        suche->setFixedWidth(bis);
        QTRY_COMPARE(suche->width(), bis);
        const auto zeichnung = [&](const QString& hinweis) {
            const QString vorher = suche->placeholderText();
            suche->setPlaceholderText(hinweis);  // the hint's choice looks only at size and font
            const QImage bild = suche->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            suche->setPlaceholderText(vorher);
            return bild;
        };
        const QImage leer = zeichnung(QString());
        QList<QImage> breit;
        QList<int> tinte_bis;
        for (const QString& form : formen) {
            breit << zeichnung(form);
            int letzte = -1;
            for (int x = 0; x < leer.width(); ++x)
                for (int y = 0; y < leer.height(); ++y)
                    if (breit.last().pixel(x, y) != leer.pixel(x, y)) letzte = x;
            tinte_bis << letzte;
        }
        QVERIFY(tinte_bis.first() > 0 && tinte_bis.first() < knoepfe.first()->x());
        // Whether the field of the present width draws `form` whole before its button.
        const auto ganz = [&](int form) {
            const int knopf = knoepfe.first()->x();
            if (tinte_bis[form] >= knopf) return false;
            const QImage bild = zeichnung(formen[form]);
            for (int x = 0; x < knopf; ++x)
                for (int y = 0; y < bild.height(); ++y)
                    if (bild.pixel(x, y) != breit[form].pixel(x, y)) return false;
            return true;
        };

        qsizetype vorige = formen.size() - 1;
        for (int breite = von; breite <= bis; ++breite) {
            suche->setFixedWidth(breite);
            QTRY_COMPARE(suche->width(), breite);
            const QString hinweis = suche->placeholderText();
            const int stelle = formen.indexOf(hinweis);
            QVERIFY2(stelle >= 0, qPrintable(hinweis));
            QVERIFY2(hinweis.isEmpty() || ganz(stelle),
                     qPrintable(QStringLiteral("„%1“ cut at width %2").arg(hinweis).arg(breite)));
            // A longer form would not have been drawn whole with room to spare: the field keeps
            // its padding and the button's margin (14 px here) free before the button, as it
            // does for typed text.
            QVERIFY2(stelle == 0 || !(ganz(stelle - 1) && tinte_bis[stelle - 1] + 16 < knoepfe.first()->x()),
                     qPrintable(QStringLiteral("„%1“ where „%2“ fits at width %3").arg(hinweis, formen.value(stelle - 1)).arg(breite)));
            QVERIFY2(stelle <= vorige, qPrintable(QStringLiteral("a shorter hint at width %1").arg(breite)));
            vorige = stelle;
        }
        QCOMPARE(suche->placeholderText(), formen.first());
    }

    void auswahlfelder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mindestbreite");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("shop") << "filter_shop" << 140 << "Nur Artikel eines bestimmten Händlers anzeigen";
        QTest::newRow("bereich") << "filter_bereich" << 130 << "";
        QTest::newRow("ansicht") << "ansichtswahl" << 160
                                 << "Zusammengefasst: eine Zeile je eigener Artikelnummer, mit\n"
                                    "günstigstem Händler, Preisspanne und Abstand zum eigenen VK.";
        QTest::newRow("profil") << "filter_profil" << 140 << "Nur Artikel eines bestimmten Marktprofils";
        QTest::newRow("zustand") << "filter_zustand" << 165
                                 << "Zeigt fehlende oder nur teilweise zugeordnete Felder sowie Vorlagen, die auf der "
                                    "Artikelseite nicht bestätigt werden konnten.";
    }
    void auswahlfelder() {
        QFETCH(QString, name);
        QFETCH(int, mindestbreite);
        QFETCH(QString, tooltip);
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        QComboBox* feld = teil<QComboBox>(fenster, qPrintable(name));
        QVERIFY(feld);
        // At least the full bar's width, more where the current text needs it.
        QVERIFY(feld->minimumWidth() >= mindestbreite);
        QCOMPARE(feld->maximumWidth(), 180);
        QCOMPARE(feld->toolTip(), tooltip);
        QCOMPARE(feld->maxVisibleItems(), 14);
        QVERIFY(feld->view()->minimumWidth() >= 180);
        QCOMPARE(feld->currentIndex(), 0);
        // Every first entry means "no filter".
        QVERIFY(feld->currentData().toString().isEmpty() || name == QStringLiteral("ansichtswahl"));
    }

    void feste_eintraege() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        auto* ansichtswahl = teil<QComboBox>(fenster, "ansichtswahl");
        const auto eintraege = [](QComboBox* feld) {
            QList<QPair<QString, QString>> liste;
            for (int i = 0; i < feld->count(); ++i) liste << qMakePair(feld->itemText(i), feld->itemData(i).toString());
            return liste;
        };
        using Liste = QList<QPair<QString, QString>>;
        QCOMPARE(eintraege(ansichtswahl),
                 (Liste{{"Zusammengefasst", "gruppe"}, {"Einzelne Quellen", "einzeln"}}));
        QCOMPARE(eintraege(teil<QComboBox>(fenster, "filter_zustand")), (Liste{{"Alle Zustände", ""},
                                                           {"Nur geänderte", "geaendert"},
                                                           {"Nur auffällige", "pruefen"},
                                                           {"Nur mit Problemen", "fehler"},
                                                           {"Offen / nicht geprüft", "unmarkiert"}}));
        QCOMPARE(teil<QComboBox>(fenster, "filter_shop")->itemText(0), QStringLiteral("Alle Händler"));
        QCOMPARE(teil<QComboBox>(fenster, "filter_bereich")->itemText(0), QStringLiteral("Alle Bereiche"));
        QCOMPARE(teil<QComboBox>(fenster, "filter_profil")->itemText(0), QStringLiteral("Alle Profile"));

        QCOMPARE(liste(fenster)._ansicht(), QStringLiteral("gruppe"));
        ansichtswahl->setCurrentIndex(1);
        QCOMPARE(liste(fenster)._ansicht(), QStringLiteral("einzeln"));
    }

    void knoepfe() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        auto* btn_filter_weg = teil<QPushButton>(fenster, "btn_filter_weg");
        auto* btn_filter_ansichten = teil<QPushButton>(fenster, "btn_filter_ansichten");
        QCOMPARE(btn_filter_weg->text(), QStringLiteral("Zurücksetzen"));
        QCOMPARE(btn_filter_weg->toolTip(), QStringLiteral("Alle Filter und die Suche leeren"));
        QCOMPARE(btn_filter_ansichten->text(), QStringLiteral("Ansichten  \u25BE"));
        QCOMPARE(btn_filter_ansichten->toolTip(),
                 QStringLiteral("Aktuelle Filter speichern oder eine gespeicherte Ansicht öffnen"));
        QVERIFY(teil<QPushButton>(fenster, "btn_details")->isCheckable());
        auto* quittieren = teil<QPushButton>(fenster, "btn_quittieren");
        QVERIFY(quittieren);
        QCOMPARE(quittieren->text(), QStringLiteral("Änderungen gesehen"));
        // Built hidden in no layout; the ribbon takes it over and shows it on its evaluation page.
        QCOMPARE(quittieren->parentWidget(), teil<QWidget>(fenster, "band_auswertung"));
    }

    void details_gewuenscht_data() {
        QTest::addColumn<std::optional<QString>>("gespeichert");
        QTest::addColumn<bool>("an");
        QTest::newRow("Standard der Datenbank") << std::optional<QString>() << true;
        QTest::newRow("1") << std::optional<QString>(QStringLiteral("1")) << true;
        QTest::newRow("0") << std::optional<QString>(QStringLiteral("0")) << false;
        QTest::newRow("leer") << std::optional<QString>(QStringLiteral("")) << false;
        QTest::newRow("blank davor") << std::optional<QString>(QStringLiteral(" 1")) << false;
        QTest::newRow("1.0") << std::optional<QString>(QStringLiteral("1.0")) << false;
        QTest::newRow("True") << std::optional<QString>(QStringLiteral("True")) << false;
    }
    void details_gewuenscht() {
        QFETCH(std::optional<QString>, gespeichert);
        QFETCH(bool, an);
        testbib::Fensterordner ordner;
        const QString vorher = vorab_setzen(QStringLiteral("details_sichtbar"), gespeichert);
        Hauptfenster fenster(false);
        QCOMPARE(liste(fenster).details_gewuenscht(), an);
        QCOMPARE(teil<QPushButton>(fenster, "btn_details")->isChecked(), an);
        // Building the window writes nothing back.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("details_sichtbar"), FEHLT), vorher);
    }

    void details_umschalten() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        artikel_anlegen(*fenster.db);
        fenster.reiter_waehlen(QStringLiteral("artikel"));  // adapts the window to the article
        auto* details = teil<QPushButton>(fenster, "btn_details");
        auto* detailspalte = teil<QScrollArea>(fenster, "detailspalte");
        QCOMPARE(details->text(), QStringLiteral("Details ausblenden"));
        QCOMPARE(details->toolTip(), QStringLiteral("Schafft mehr Platz für die Liste; die Auswahl bleibt erhalten."));

        details->click();  // unchecks
        QVERIFY(!liste(fenster).details_gewuenscht());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("details_sichtbar")), QStringLiteral("0"));
        QCOMPARE(details->text(), QStringLiteral("Details anzeigen"));
        QVERIFY(detailspalte->isHidden());

        details->click();
        QVERIFY(liste(fenster).details_gewuenscht());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("details_sichtbar")), QStringLiteral("1"));
        QCOMPARE(details->text(), QStringLiteral("Details ausblenden"));
        QVERIFY(!detailspalte->isHidden());
    }

    void schrittleiste() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        QFrame* leiste = teil<QFrame>(fenster, "schrittleiste");
        QCOMPARE(leiste->property("rolle").toString(), QStringLiteral("statusfeld"));
        auto* aufbau = qobject_cast<QHBoxLayout*>(leiste->layout());
        QVERIFY(aufbau);
        QCOMPARE(aufbau->contentsMargins(), QMargins(12, 7, 12, 7));
        QCOMPARE(aufbau->spacing(), 10);
        QCOMPARE(aufbau->count(), 3);
        auto* text = teil<QLabel>(fenster, "schritt_text");
        auto* schritt = teil<QPushButton>(fenster, "btn_schritt");
        auto* weg = teil<QPushButton>(fenster, "btn_schritt_weg");
        QCOMPARE(aufbau->itemAt(0)->widget(), static_cast<QWidget*>(text));
        QCOMPARE(aufbau->stretch(0), 1);
        QCOMPARE(aufbau->itemAt(1)->widget(), static_cast<QWidget*>(schritt));
        QCOMPARE(aufbau->itemAt(2)->widget(), static_cast<QWidget*>(weg));
        QVERIFY(text->wordWrap());
        QCOMPARE(text->textFormat(), Qt::RichText);
        QCOMPARE(schritt->property("rolle").toString(), QStringLiteral("haupt"));
        QCOMPARE(schritt->minimumWidth(), 200);
        QCOMPARE(weg->text(), QStringLiteral("Ausblenden"));
        // The way back through the settings is named.
        QCOMPARE(weg->toolTip(),
                 QStringLiteral("Blendet die Schrittleiste dauerhaft aus. Zurückholen lässt sie sich über Einstellungen."));

        weg->click();
        QCOMPARE(fenster.db->einstellung(QStringLiteral("schrittleiste")), QStringLiteral("0"));
        QVERIFY(leiste->isHidden());
        auto* meldung = teil<QLabel>(fenster, "meldung");
        QVERIFY(meldung);
        QCOMPARE(meldung->text(),
                 QStringLiteral("Schrittleiste ausgeblendet – unter Einstellungen → Erweitert → Oberfläche wieder einschaltbar."));
    }

    // The first screen fits the data, and a page switch to the same page changes nothing of it.
    void erstes_fenster_passt_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("reiter");
        QTest::addColumn<QString>("details");
        QTest::addColumn<int>("seite");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<bool>("detail");
        QTest::newRow("leer") << false << "artikel" << "1" << 0 << false << false;
        QTest::newRow("eine Quelle") << true << "artikel" << "1" << 1 << true << true;
        QTest::newRow("eine Quelle, Details aus") << true << "artikel" << "0" << 1 << true << false;
        QTest::newRow("eine Quelle, Auswertung") << true << "auswertung" << "1" << 1 << true << true;
        QTest::newRow("eine Quelle, Händlerseite") << true << "shops" << "1" << 2 << false << false;
        QTest::newRow("leer, Händlerseite") << false << "shops" << "1" << 0 << false << false;
    }
    void erstes_fenster_passt() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, reiter);
        QFETCH(QString, details);
        QFETCH(int, seite);
        QFETCH(bool, filter);
        QFETCH(bool, detail);
        testbib::Fensterordner ordner;
        {
            db::Datenbank datenbank;
            if (mit_artikel) artikel_anlegen(datenbank);
            datenbank.einstellung_setzen(QStringLiteral("reiter"), reiter);
            datenbank.einstellung_setzen(QStringLiteral("details_sichtbar"), details);
        }
        Hauptfenster fenster(false);
        fenster.show();
        auto* stapel = teil<QStackedWidget>(fenster, "stapel");
        auto* filterleiste = teil<QWidget>(fenster, "filterleiste");
        auto* detailspalte = teil<QScrollArea>(fenster, "detailspalte");
        QVERIFY(stapel && filterleiste && detailspalte);
        const auto zustand = [&] {
            return QList<int>{stapel->currentIndex(), filterleiste->isVisible(), detailspalte->isVisible()};
        };
        const QList<int> erwartet{seite, filter, detail};
        QCOMPARE(zustand(), erwartet);
        fenster.reiter_waehlen(reiter);
        QCOMPARE(zustand(), erwartet);
    }

    // "Ausblenden" holds across a restart; only the exact "1" shows the bar.
    void schrittleiste_bleibt_weg_data() {
        QTest::addColumn<QString>("wie");
        QTest::addColumn<bool>("sichtbar");
        QTest::newRow("ausgeblendet, neu gestartet") << "knopf" << false;
        QTest::newRow("gespeichert 0") << "0" << false;
        QTest::newRow("gespeichert leer") << "" << false;
        QTest::newRow("gespeichert 1") << "1" << true;
    }
    void schrittleiste_bleibt_weg() {
        QFETCH(QString, wie);
        QFETCH(bool, sichtbar);
        testbib::Fensterordner ordner;
        if (wie == QLatin1String("knopf")) {
            Hauptfenster erstes(false);
            teil<QPushButton>(erstes, "btn_schritt_weg")->click();
        } else {
            vorab_setzen(QStringLiteral("schrittleiste"), wie);
        }
        for (const bool mit_artikel : {false, true}) {
            if (mit_artikel) {
                db::Datenbank datenbank;
                artikel_anlegen(datenbank);
            }
            Hauptfenster fenster(false);
            fenster.show();
            // Without an article the bar is never shown; the new article still lacks its
            // price location, a step to show.
            QCOMPARE(teil<QFrame>(fenster, "schrittleiste")->isVisible(), mit_artikel && sichtbar);
            // A later page switch adapts the window again and keeps the choice.
            fenster.reiter_waehlen(QStringLiteral("auswertung"));
            fenster.reiter_waehlen(QStringLiteral("artikel"));
            QCOMPARE(teil<QFrame>(fenster, "schrittleiste")->isVisible(), mit_artikel && sichtbar);
        }
    }

    // A hiding that cannot be stored leaves the bar in place and says why.
    void schrittleiste_speichern_scheitert() {
        testbib::Fensterordner ordner;
        {
            db::Datenbank datenbank;
            artikel_anlegen(datenbank);
        }
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(teil<QFrame>(fenster, "schrittleiste")->isVisible());
        fenster.db->con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE UPDATE ON einstellungen "
                                   u"WHEN NEW.schluessel = 'schrittleiste' BEGIN SELECT RAISE(ABORT, 'readonly'); END");
        teil<QPushButton>(fenster, "btn_schritt_weg")->click();
        QVERIFY(teil<QFrame>(fenster, "schrittleiste")->isVisible());
        QCOMPARE(fenster.db->einstellung(QStringLiteral("schrittleiste")), QStringLiteral("1"));
        const QString text = teil<QLabel>(fenster, "meldung")->text();
        QVERIFY2(text.startsWith(QStringLiteral("Die Schrittleiste konnte nicht dauerhaft ausgeblendet werden: ")),
                 qPrintable(text));
    }

    // Hiding the details takes away the column, never the button that brings it back.
    void details_ausblenden_behaelt_knopf() {
        testbib::Fensterordner ordner;
        {
            db::Datenbank datenbank;
            artikel_anlegen(datenbank);
        }
        Hauptfenster fenster(false);
        fenster.show();
        auto* details = teil<QPushButton>(fenster, "btn_details");
        auto* detailspalte = teil<QScrollArea>(fenster, "detailspalte");
        QVERIFY(details->isVisible());
        QVERIFY(detailspalte->isVisible());
        details->click();
        QVERIFY(!detailspalte->isVisible());
        QVERIFY(details->isVisible());
        QVERIFY(details->isEnabled());
        // Also after the list reloads and the page changes.
        fenster.tabelle_laden();
        fenster.reiter_waehlen(QStringLiteral("hilfe"));
        QVERIFY(!detailspalte->isVisible());
        QVERIFY(details->isVisible());
        details->click();
        QVERIFY(detailspalte->isVisible());
        QVERIFY(details->isVisible());
    }

    void filter_zuruecksetzen() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        artikelliste::Artikelliste& l = liste(fenster);
        std::vector<QComboBox*> filter;
        for (const char* name : {"filter_shop", "filter_bereich", "filter_profil", "filter_zustand"})
            filter.push_back(teil<QComboBox>(fenster, name));
        auto* suche = teil<QLineEdit>(fenster, "suche");
        auto* ansicht = teil<QComboBox>(fenster, "ansichtswahl");
        // Search groups and the last-run filter first: both reset the filter choices.
        l.filteransicht_anwenden(basis::json_lesen(R"({"name":"x","suchgruppen":[["a"]]})"));
        QVERIFY(!l.suchgruppen().isEmpty());
        l.lauf_filter_setzen(QSet<qint64>{1, 2}, QStringLiteral("Geprüft"));
        for (QComboBox* feld : {filter[0], filter[1], filter[2]}) feld->addItem(QStringLiteral("x"), QStringLiteral("x"));
        for (QComboBox* feld : filter) feld->setCurrentIndex(1);
        ansicht->setCurrentIndex(1);
        suche->setText(QStringLiteral("milch"));
        QSignalSpy geladen(&l, &artikelliste::Artikelliste::liste_geladen);

        teil<QPushButton>(fenster, "btn_filter_weg")->click();

        QCOMPARE(geladen.count(), 1);  // once, at the end
        QVERIFY(l.suchgruppen().isEmpty());
        QVERIFY(suche->text().isEmpty());
        for (QComboBox* feld : filter) QCOMPARE(feld->currentIndex(), 0);
        QCOMPARE(ansicht->currentIndex(), 1);  // the view is no filter
        QVERIFY(!l.lauf_filter_ids().has_value());
        QVERIFY(l.lauf_filter_name().isEmpty());
        // The reload lock is released again.
        filter[3]->setCurrentIndex(2);
        QCOMPARE(geladen.count(), 2);
    }

    void oberflaeche_anpassen_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::addColumn<QString>("reiter");
        QTest::addColumn<bool>("details");
        QTest::addColumn<int>("seite");
        QTest::addColumn<bool>("filter_sichtbar");
        QTest::addColumn<bool>("detail_sichtbar");
        QTest::newRow("leer") << false << "artikel" << true << 0 << false << false;
        QTest::newRow("leer, Händlerreiter") << false << "shops" << true << 0 << false << false;
        QTest::newRow("mit Artikel") << true << "artikel" << true << 1 << true << true;
        QTest::newRow("mit Artikel, ohne Details") << true << "artikel" << false << 1 << true << false;
        QTest::newRow("mit Artikel, Händlerreiter") << true << "shops" << true << 2 << false << false;
    }
    void oberflaeche_anpassen() {
        QFETCH(bool, mit_artikel);
        QFETCH(QString, reiter);
        QFETCH(bool, details);
        QFETCH(int, seite);
        QFETCH(bool, filter_sichtbar);
        QFETCH(bool, detail_sichtbar);
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        auto* btn_details = teil<QPushButton>(fenster, "btn_details");
        auto* stapel = teil<QStackedWidget>(fenster, "stapel");
        QCOMPARE(stapel->count(), 3);
        if (mit_artikel) artikel_anlegen(*fenster.db);
        // The details button switches the wish (and adapts the window once already).
        if (!details) btn_details->click();
        QCOMPARE(liste(fenster).details_gewuenscht(), details);
        stapel->setCurrentIndex(seite == 1 ? 0 : 1);

        // Choosing the page adapts the window to the data.
        fenster.reiter_waehlen(reiter);

        QCOMPARE(stapel->currentIndex(), seite);
        QCOMPARE(!teil<QWidget>(fenster, "filterleiste")->isHidden(), filter_sichtbar);
        QCOMPARE(!teil<QScrollArea>(fenster, "detailspalte")->isHidden(), detail_sichtbar);
        QCOMPARE(btn_details->text(),
                 details ? QStringLiteral("Details ausblenden") : QStringLiteral("Details anzeigen"));
    }

    void leere_datenbank_setzt_fokus_in_den_startbegriff() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        fenster.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        teil<QLineEdit>(fenster, "suche")->setFocus();
        fenster.reiter_waehlen(QStringLiteral("artikel"));
        QTRY_VERIFY(teil<QLineEdit>(fenster, "start_begriff")->hasFocus());
    }

    void detailbreite() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
        QCOMPARE(teiler->indexOf(teil<QScrollArea>(fenster, "detailspalte")), 1);
        QCOMPARE(teiler->indexOf(teil<QStackedWidget>(fenster, "stapel")), 0);
        artikel_anlegen(*fenster.db);
        fenster.reiter_waehlen(QStringLiteral("artikel"));
        fenster.resize(1600, 900);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const int breite = teiler->width();
        QVERIFY(breite > 1400);
        const auto detail = [&] { return teiler->sizes().at(1); };
        // Adapting the window asks for a usable column; the details button's switch forces it.
        const auto anpassen = [&] { fenster.reiter_waehlen(QStringLiteral("artikel")); };
        const auto erzwingen = [&] { emit liste(fenster).details_umgeschaltet(true); };

        // A column narrower than 80 px is widened to 22 % of the splitter, at least to the
        // column's least width.
        // The least width is that of the window's screen.
        const int mindest = detailbereich::Detailbereich::mindestbreite_fuer(fenster.screen()->availableGeometry().width());
        const int anteil = std::max(mindest, breite * 22 / 100);
        teiler->setSizes({breite, 0});
        QVERIFY(detail() < 80);
        anpassen();
        QVERIFY(qAbs(detail() - anteil) <= 2);

        // A usable column stays as it is unless forced.
        teiler->setSizes({breite - 600, 600});
        const int vorher = detail();
        anpassen();
        QCOMPARE(detail(), vorher);
        erzwingen();
        QVERIFY(qAbs(detail() - anteil) <= 2);

        // Where the user put the splitter, the column comes back when shown again.
        teiler->setSizes({breite - 700, 700});
        emit teiler->splitterMoved(breite - 700, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!fenster.db->einstellung(QStringLiteral("teiler_stand")).isEmpty(), 3000);
        const int gemerkt = detail();
        teil<QPushButton>(fenster, "btn_details")->click();
        QVERIFY(!teil<QScrollArea>(fenster, "detailspalte")->isVisible());
        teil<QPushButton>(fenster, "btn_details")->click();
        QVERIFY(teil<QScrollArea>(fenster, "detailspalte")->isVisible());
        QVERIFY2(qAbs(detail() - gemerkt) <= 2, qPrintable(QStringLiteral("%1 / %2").arg(detail()).arg(gemerkt)));
    }

    // The start-up pass gives the column its share unless the user does not want details; then
    // the column keeps whatever it has.
    void detailbreite_beim_start_data() {
        QTest::addColumn<QString>("gewuenscht");
        QTest::addColumn<bool>("verbreitert");
        QTest::newRow("gewünscht") << "1" << true;
        QTest::newRow("nicht gewünscht") << "0" << false;
    }
    void detailbreite_beim_start() {
        QFETCH(QString, gewuenscht);
        QFETCH(bool, verbreitert);
        testbib::Fensterordner ordner;
        vorab_setzen(QStringLiteral("details_sichtbar"), gewuenscht);
        {
            db::Datenbank datenbank;
            artikel_anlegen(datenbank);
        }
        basis::TestUhr uhr;
        Hauptfenster fenster(false);
        fenster.resize(1600, 900);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
        const int breite = teiler->width();
        QVERIFY(breite > 1400);
        // The first fill already followed the wish.
        QCOMPARE(teil<QScrollArea>(fenster, "detailspalte")->isVisible(), verbreitert);
        teiler->setSizes({breite, 0});
        const int vorher = teiler->sizes().at(1);
        QVERIFY(vorher < 80);
        uhr.vorspulen(0);
        if (verbreitert)
            QVERIFY(qAbs(teiler->sizes().at(1) -
                         std::max(detailbereich::Detailbereich::mindestbreite_fuer(fenster.screen()->availableGeometry().width()),
                                  breite * 22 / 100)) <= 2);
        else
            QCOMPARE(teiler->sizes().at(1), vorher);
    }

    void schmale_teiler_bleiben_unveraendert() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
        QCOMPARE(teiler->indexOf(teil<QScrollArea>(fenster, "detailspalte")), 1);
        artikel_anlegen(*fenster.db);
        fenster.reiter_waehlen(QStringLiteral("artikel"));
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        teiler->resize(190, 300);
        const QList<int> vorher = teiler->sizes();
        emit liste(fenster).details_umgeschaltet(true);  // forces a usable width
        QCOMPARE(teiler->sizes(), vorher);
    }

    void teiler_und_stapel() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
        QVERIFY(teiler);
        QCOMPARE(teiler->orientation(), Qt::Horizontal);
        auto* stapel = teil<QStackedWidget>(fenster, "stapel");
        QVERIFY(stapel);
        // Until the window adapts to the data, the stack shows its first page, the start page.
        QCOMPARE(stapel->currentIndex(), 0);
    }

    void startseite_aufbau() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        QWidget* leer = teil<QWidget>(fenster, "leer");
        QVERIFY(leer);
        auto* rand = qobject_cast<QHBoxLayout*>(leer->layout());
        QVERIFY(rand);
        QCOMPARE(rand->contentsMargins(), QMargins(30, 26, 30, 26));
        QCOMPARE(rand->count(), 3);
        QVERIFY(rand->itemAt(0)->spacerItem());
        QVERIFY(rand->itemAt(2)->spacerItem());
        QWidget* spalte = rand->itemAt(1)->widget();
        QVERIFY(spalte);
        QCOMPARE(spalte->maximumWidth(), 660);
        auto* aufbau = qobject_cast<QVBoxLayout*>(spalte->layout());
        QCOMPARE(aufbau->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(aufbau->spacing(), 0);
        QCOMPARE(aufbau->count(), 15);

        QLabel* titel = label_mit_text(leer, QStringLiteral("Welchen Artikel kaufen Sie ein?"));
        QVERIFY(titel);
        QCOMPARE(aufbau->itemAt(1)->widget(), static_cast<QWidget*>(titel));
        QCOMPARE(titel->property("rolle").toString(), QStringLiteral("gross"));
        QVERIFY(titel->wordWrap());
        // Spacings between the items, top to bottom.
        for (const auto& [stelle, hoehe] : {std::pair{2, 6}, {4, 18}, {6, 28}, {8, 12}, {10, 20}, {12, 6}}) {
            QSpacerItem* abstand = aufbau->itemAt(stelle)->spacerItem();
            QVERIFY2(abstand, qPrintable(QString::number(stelle)));
            QCOMPARE(abstand->sizeHint().height(), hoehe);
        }

        const QList<std::pair<int, QString>> hinweise{
            {3, "Bezeichnung eintippen. Kelvaro sucht bei allen Händlern gleichzeitig und legt die Treffer mit Preis "
                "nebeneinander."},
            {9, "Großhandel zeigt Preise oft erst nach einer einmaligen Anmeldung – das Programm sagt Ihnen genau "
                "dann, wann."},
            {11, "Lieber anders anfangen?"}};
        for (const auto& [stelle, text] : hinweise) {
            auto* label = qobject_cast<QLabel*>(aufbau->itemAt(stelle)->widget());
            QVERIFY(label);
            QCOMPARE(label->text(), text);
            QCOMPARE(label->property("rolle").toString(), QStringLiteral("hinweis"));
            QVERIFY(label->wordWrap());
        }

        // Search row.
        auto* suchzeile = qobject_cast<QHBoxLayout*>(aufbau->itemAt(5)->layout());
        QVERIFY(suchzeile);
        QCOMPARE(suchzeile->spacing(), 8);
        auto* start_begriff = teil<QLineEdit>(fenster, "start_begriff");
        QCOMPARE(suchzeile->itemAt(0)->widget(), static_cast<QWidget*>(start_begriff));
        QCOMPARE(suchzeile->stretch(0), 1);
        QCOMPARE(suchzeile->stretch(1), 0);
        auto* suchen = qobject_cast<QPushButton*>(suchzeile->itemAt(1)->widget());
        QVERIFY(suchen);
        QCOMPARE(suchen->text(), QStringLiteral("Suchen"));
        QCOMPARE(suchen->property("rolle").toString(), QStringLiteral("haupt"));
        QCOMPARE(suchen->minimumHeight(), 40);
        QCOMPARE(suchen->minimumWidth(), 130);
        QVERIFY(suchen->toolTip().isEmpty());
        QCOMPARE(start_begriff->placeholderText(), QStringLiteral("z. B. Vollmilch 3,5 % 1 l  oder  Beyond Burger"));
        QCOMPARE(start_begriff->minimumHeight(), 40);
        QCOMPARE(start_begriff->property("rolle").toString(), QStringLiteral("gross"));

        // Card of the three steps.
        auto* karte = qobject_cast<QFrame*>(aufbau->itemAt(7)->widget());
        QVERIFY(karte);
        QCOMPARE(karte->property("rolle").toString(), QStringLiteral("statusfeld"));
        auto* spalte_karte = qobject_cast<QVBoxLayout*>(karte->layout());
        QCOMPARE(spalte_karte->contentsMargins(), QMargins(16, 13, 16, 13));
        QCOMPARE(spalte_karte->spacing(), 9);
        QCOMPARE(spalte_karte->count(), 4);
        auto* kopf = qobject_cast<QLabel*>(spalte_karte->itemAt(0)->widget());
        QCOMPARE(kopf->text(), QStringLiteral("So läuft das – drei Schritte, dann arbeitet es allein"));
        QCOMPARE(kopf->property("rolle").toString(), QStringLiteral("feldname"));
        const QStringList texte{
            "<b>Suchen</b> &nbsp;\u00B7&nbsp; Ein Begriff, alle Händler auf einmal.",
            "<b>Treffer übernehmen</b> &nbsp;\u00B7&nbsp; Adresse und Preisstelle kommen mit – nichts einzurichten.",
            "<b>Abfragen</b> &nbsp;\u00B7&nbsp; Ab jetzt holt Kelvaro die Preise, auf Knopfdruck oder nach Zeitplan."};
        for (int i = 0; i < 3; ++i) {
            auto* zeile = qobject_cast<QHBoxLayout*>(spalte_karte->itemAt(i + 1)->layout());
            QVERIFY(zeile);
            QCOMPARE(zeile->spacing(), 10);
            auto* ziffer = qobject_cast<QLabel*>(zeile->itemAt(0)->widget());
            QCOMPARE(ziffer->text(), QString::number(i + 1));
            QCOMPARE(ziffer->property("rolle").toString(), QStringLiteral("ziffer"));
            QCOMPARE(ziffer->minimumWidth(), 22);
            QCOMPARE(ziffer->maximumWidth(), 22);
            QCOMPARE(ziffer->alignment(), Qt::AlignCenter);
            QCOMPARE(zeile->itemAt(0)->alignment(), Qt::AlignTop);
            auto* text = qobject_cast<QLabel*>(zeile->itemAt(1)->widget());
            QCOMPARE(text->text(), texte.at(i));
            QCOMPARE(text->textFormat(), Qt::AutoText);
            QVERIFY(text->wordWrap());
            QCOMPARE(zeile->stretch(1), 1);
        }

        // Other ways to begin, left-aligned.
        auto* andere = qobject_cast<QHBoxLayout*>(aufbau->itemAt(13)->layout());
        QVERIFY(andere);
        QCOMPARE(andere->spacing(), 8);
        QCOMPARE(andere->count(), 3);
        auto* leer_knopf = teil<QPushButton>(fenster, "leer_knopf");
        QCOMPARE(andere->itemAt(0)->widget(), static_cast<QWidget*>(leer_knopf));
        auto* import = qobject_cast<QPushButton*>(andere->itemAt(1)->widget());
        QVERIFY(andere->itemAt(2)->spacerItem());
        QCOMPARE(leer_knopf->text(), QStringLiteral("Von Hand anlegen"));
        QCOMPARE(import->text(), QStringLiteral("Aus Excel übernehmen"));
        for (QPushButton* knopf : {leer_knopf, import}) {
            QVERIFY(knopf->property("rolle").isNull());
            QVERIFY(knopf->minimumWidth() >= knopf->sizeHint().width() + 10);
        }
        QVERIFY(aufbau->itemAt(0)->spacerItem());
        QVERIFY(aufbau->itemAt(14)->spacerItem());
    }

    // On a narrow and a wide screen the column takes its full width first, so the search
    // field shows its whole example in the style sheet's larger font.
    void startseite_zeigt_das_beispiel_data() {
        QTest::addColumn<int>("breite");
        QTest::newRow("1024") << 1024;
        QTest::newRow("1366") << 1366;
    }
    void startseite_zeigt_das_beispiel() {
        QFETCH(int, breite);
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        QLayout* rand = teil<QWidget>(fenster, "leer")->layout();
        QWidget* spalte = rand->itemAt(1)->widget();
        rand->setGeometry(QRect(0, 0, breite - 60, 700));
        QCOMPARE(spalte->width(), 660);
        spalte->layout()->setGeometry(QRect(QPoint(0, 0), spalte->size()));  // the page is not shown
        auto* feld = teil<QLineEdit>(fenster, "start_begriff");
        feld->ensurePolished();
        // Padding 10 on each side and the frame.
        const int noetig = QFontMetrics(feld->font()).horizontalAdvance(feld->placeholderText()) + 2 * 10 + 4;
        QVERIFY2(feld->width() >= noetig, qPrintable(QStringLiteral("%1 < %2").arg(feld->width()).arg(noetig)));
    }

    void startseite_verteilt_den_freien_platz() {
        testbib::Fensterordner ordner;
        Hauptfenster fenster(false);
        QLayout* rand = teil<QWidget>(fenster, "leer")->layout();
        QWidget* spalte = rand->itemAt(1)->widget();
        rand->setGeometry(QRect(0, 0, 1600, 1400));
        QVERIFY(spalte->width() > 0 && spalte->width() <= 660);
        const int links = spalte->x();
        const int rechts = 1600 - spalte->geometry().right() - 1;
        QVERIFY2(qAbs(links - rechts) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(links).arg(rechts)));
        // Inside the column, the free height is split above and below the content.
        QLayout* aufbau = spalte->layout();
        aufbau->setGeometry(QRect(QPoint(0, 0), spalte->size()));  // the page is not shown
        const int oben = aufbau->itemAt(1)->geometry().top();
        const int unten = spalte->height() - aufbau->itemAt(13)->geometry().bottom() - 1;
        QVERIFY(oben > 50);
        QVERIFY2(qAbs(oben - unten) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(oben).arg(unten)));
    }

    void startseite_befehle_data() {
        QTest::addColumn<QString>("wie");
        QTest::addColumn<QString>("befehl");
        QTest::newRow("Suchen") << "suchen" << "Suchen";
        QTest::newRow("Enter") << "enter" << "Suchen";
        QTest::newRow("Excel") << "import" << "Aus Excel übernehmen";
    }
    void startseite_befehle() {
        QFETCH(QString, wie);
        QFETCH(QString, befehl);
        testbib::Fensterordner ordner;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        auto* meldung = teil<QLabel>(fenster, "meldung");
        auto* leer = teil<QWidget>(fenster, "leer");
        QVERIFY(meldung);
        meldung->clear();
        if (wie == QStringLiteral("suchen")) knopf_mit_text(leer, QStringLiteral("Suchen"))->click();
        if (wie == QStringLiteral("enter")) QTest::keyClick(teil<QLineEdit>(fenster, "start_begriff"), Qt::Key_Return);
        if (wie == QStringLiteral("import")) {
            // The import opens its modal dialog; closing it again ends the command quietly.
            QString offen;
            QTimer::singleShot(0, &fenster, [&offen] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    offen = dialog->windowTitle();
                    dialog->reject();
                }
            });
            knopf_mit_text(leer, QStringLiteral("Aus Excel übernehmen"))->click();
            QCOMPARE(offen, QStringLiteral("Artikel importieren"));
            QVERIFY(antworten.nicht_gebaut().isEmpty());
            return;
        }
        // The command behind it may be a later unit: its box names it; once built, the command
        // answers otherwise, but it answers.
        QVERIFY(!meldung->text().isEmpty() || !antworten.gefragt().isEmpty());
        for (const QString& text : antworten.nicht_gebaut()) QVERIFY2(text.contains(befehl), qPrintable(text));
    }
};

QTEST_MAIN(TestFensterFilter)
#include "test_fenster_filter.moc"
