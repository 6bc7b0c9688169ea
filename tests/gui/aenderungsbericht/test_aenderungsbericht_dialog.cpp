// The change report window: the filter lists and the single read on opening, the periods with
// their bounds, area, retailer and profile narrowing without a new read, cards and their
// colours, the table's cells, tooltips and alignment, the open button and opening a page (a
// recording opener and the desktop through the recording prompts), the card reflow, and the
// window opened from the main window's ribbon.

#include "aenderungsbericht/aenderungsbericht_dialog.h"
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "shopbefehle/shopbefehle.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "theme/tooltip.h"

#include "bib/antworten.h"
#include "bib/auswertungen_fixture.h"
#include "bib/datenordner.h"
#include "bib/zellen.h"
#include "mainwindow/hauptfenster.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using aenderungsbericht::AenderungsberichtDialog;
using benachrichtigungen::Preisereignis;
using testfixture::JETZT;
using testfixture::lesung;
using testfixture::vor_tagen;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QString STRICH = QStringLiteral("\u2014");

QString zelle(const AenderungsberichtDialog& d, int r, int c, int rolle = Qt::DisplayRole) {
    return d.modell->data(d.modell->index(r, c), rolle).toString();
}

QStringList zeile(const AenderungsberichtDialog& d, int r) {
    QStringList texte;
    for (int c = 0; c < d.modell->columnCount(); ++c) texte << zelle(d, r, c);
    return texte;
}

// "number percent" per row, as the table shows them.
QStringList reihen(const AenderungsberichtDialog& d) {
    QStringList texte;
    for (int r = 0; r < d.modell->rowCount(); ++r) texte << zelle(d, r, 1) + u' ' + zelle(d, r, 7);
    return texte;
}

QStringList karten(const AenderungsberichtDialog& d) {
    QStringList texte;
    for (const QString& k : aenderungsbericht::KARTEN) texte << d.karten.value(k)->text();
    return texte;
}

void waehlen(QComboBox* liste, const QVariant& wert) {
    const int index = liste->findData(wert);
    QVERIFY2(index >= 0, qPrintable(wert.toString()));
    liste->setCurrentIndex(index);
}

struct Geoeffnet {
    QStringList aufrufe;  // "profile|address"
    aenderungsbericht::Shopoeffner oeffner() {
        return [this](const QString& profil, const QString& adresse) { aufrufe << profil + u'|' + adresse; };
    }
};

}  // namespace

class TestAenderungsberichtDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;

    qint64 quelle(const char* nummer, const char* name, const char* bereich, const char* url, const char* profil,
                  int wichtig = 0, int aktiv = 1) {
        return testfixture::quelle(*db, nummer, name, bereich, url, profil, aktiv, 9.0, 9.0, wichtig);
    }

    // "Now" is JETZT. In the last 30 days:
    //   A-1 (markup name, "Getränke", alpha, Standard, important): 10 -> 12 (-20 d, +20 %),
    //       12 -> 10 (-3 d, -16.7 %)
    //   B-2 (no area, beta, "Nord"): 10 -> 11.246 (-5 d, +12.46 %), its first reading at -100 d
    //   C-3 ("Kaffee", alpha, no profile): 20 -> 19.4 (-2 d, -3 %), a failed reading between
    //   E-5 ("Kaffee", alpha, Standard): 4 -> 5 one second before -7 d (+25 %), 5 -> 4 at -7 d
    //       (-20 %)
    // Before: D-4 (gamma, "Nord"): 5 -> 6 on 2024-03-05T08:07:09 (+20 %). Not counted: an
    // inactive source's change.
    void bestand() {
        db->profil_anlegen(s("Nord"));
        const qint64 a = quelle("A-1", "<b>Saft</b>", "Getränke", "https://www.alpha.test/a", "Standard", 1);
        lesung(*db, a, vor_tagen(40), 10.0);
        lesung(*db, a, vor_tagen(20), 12.0);
        lesung(*db, a, vor_tagen(3), 10.0);
        const qint64 b = quelle("B-2", "Kaffee mild", "", "https://www.beta.test/b", "Nord");
        lesung(*db, b, vor_tagen(100), 10.0);
        lesung(*db, b, vor_tagen(5), 11.246);
        const qint64 c = quelle("C-3", "Tee", "Kaffee", "https://www.alpha.test/c", "");
        lesung(*db, c, vor_tagen(10), 20.0);
        lesung(*db, c, vor_tagen(6), db::Wert(), "Preis nicht gefunden");
        lesung(*db, c, vor_tagen(2), 19.4);
        const qint64 e = quelle("E-5", "Kakao", "Kaffee", "https://www.alpha.test/e", "Standard");
        lesung(*db, e, vor_tagen(60), 4.0);
        lesung(*db, e, JETZT.addDays(-7).addSecs(-1).toString(Qt::ISODate), 5.0);
        lesung(*db, e, vor_tagen(7), 4.0);
        const qint64 d = quelle("D-4", "Milch", "Kaffee", "https://www.gamma.test/d", "Nord");
        lesung(*db, d, s("2024-01-01T00:00:00"), 5.0);
        lesung(*db, d, s("2024-03-05T08:07:09"), 6.0);
        const qint64 weg = quelle("F-6", "Alt", "Kaffee", "https://www.alpha.test/f", "Standard", 0, 0);
        lesung(*db, weg, vor_tagen(9), 1.0);
        lesung(*db, weg, vor_tagen(8), 2.0);
        db->con.commit();
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        db = std::make_unique<db::Datenbank>();
    }
    void cleanup() {
        basis::fehlermelder_setzen({});
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // ---- opening

    void oeffnen_liest_einmal() {
        bestand();
        AenderungsberichtDialog d(*db, false);
        QCOMPARE(d.abfragen(), 1);
        QCOMPARE(d.windowTitle(), s("Preisänderungen"));
        QCOMPARE(testbib::eintraege(d.zeitraum), (QStringList{s("7 Tage=7"), s("30 Tage=30"), s("90 Tage=90"),
                                                              s("12 Monate=365"), s("Gesamter Verlauf=0")}));
        QCOMPARE(d.zeitraum->currentData().toInt(), 30);
        // The areas once each, no empty one; each retailer once; "Standard" first.
        QCOMPARE(testbib::eintraege(d.bereich),
                 (QStringList{s("Alle Bereiche="), s("Getränke=Getränke"), s("Kaffee=Kaffee")}));
        QCOMPARE(testbib::eintraege(d.haendler), (QStringList{s("Alle Händler="), s("alpha.test=alpha.test"),
                                                              s("beta.test=beta.test"), s("gamma.test=gamma.test")}));
        QCOMPARE(testbib::eintraege(d.profil), (QStringList{s("Alle Profile="), s("Standard=Standard"), s("Nord=Nord")}));
        for (QComboBox* liste : {d.bereich, d.haendler, d.profil}) {
            QCOMPARE(liste->currentIndex(), 0);
            QCOMPARE(liste->currentData().typeId(), QMetaType::QString);
        }
        QCOMPARE(d.farben, theme::HELL);
        QCOMPARE(AenderungsberichtDialog(*db, true).farben, theme::DUNKEL);
    }

    void leerer_bestand() {
        AenderungsberichtDialog d(*db, false);
        QCOMPARE(testbib::eintraege(d.bereich), QStringList{s("Alle Bereiche=")});
        QCOMPARE(testbib::eintraege(d.haendler), QStringList{s("Alle Händler=")});
        QCOMPARE(testbib::eintraege(d.profil), (QStringList{s("Alle Profile="), s("Standard=Standard")}));
        QCOMPARE(karten(d), (QStringList{s("0"), s("0"), s("0"), STRICH}));
        QVERIFY(d.karten.value(s("hoeher"))->styleSheet().isEmpty());
        QVERIFY(d.karten.value(s("niedriger"))->styleSheet().isEmpty());
        QCOMPARE(d.modell->rowCount(), 0);
        QVERIFY(!d.btn_oeffnen->isEnabled());
        QCOMPARE(d.btn_oeffnen->toolTip(), s("Öffnet die konkrete Produktseite im zugehörigen Browserprofil."));
    }

    // An internal training profile is offered once an article uses it.
    void schulungsprofil() {
        db->profil_anlegen(s("Schulung – Test"));
        const int ohne = AenderungsberichtDialog(*db, false).profil->findData(s("Schulung – Test"));
        quelle("S-1", "x", "", "https://www.alpha.test/s", "Schulung – Test");
        db->con.commit();
        const int mit = AenderungsberichtDialog(*db, false).profil->findData(s("Schulung – Test"));
        QCOMPARE(ohne, -1);
        QVERIFY(mit > 0);
    }

    // ---- periods

    void zeitraeume_data() {
        QTest::addColumn<int>("tage");
        QTest::addColumn<QStringList>("reihen");
        // The reading exactly 7 x 24 hours back is inside; the one a second earlier is not.
        QTest::newRow("7 Tage") << 7 << QStringList{s("E-5 -20,0\u00a0%"), s("A-1 -16,7\u00a0%"), s("B-2 +12,5\u00a0%"), s("C-3 -3,0\u00a0%")};
        const QStringList dreissig = {s("E-5 +25,0\u00a0%"), s("A-1 +20,0\u00a0%"), s("E-5 -20,0\u00a0%"), s("A-1 -16,7\u00a0%"),
                                      s("B-2 +12,5\u00a0%"), s("C-3 -3,0\u00a0%")};
        QTest::newRow("30 Tage") << 30 << dreissig;
        QTest::newRow("12 Monate") << 365 << dreissig;
        QTest::newRow("Gesamter Verlauf") << 0
                                          << QStringList{s("E-5 +25,0\u00a0%"), s("A-1 +20,0\u00a0%"), s("D-4 +20,0\u00a0%"),
                                                         s("E-5 -20,0\u00a0%"), s("A-1 -16,7\u00a0%"), s("B-2 +12,5\u00a0%"),
                                                         s("C-3 -3,0\u00a0%")};
    }
    void zeitraeume() {
        QFETCH(int, tage);
        QFETCH(QStringList, reihen);
        bestand();
        AenderungsberichtDialog d(*db, false);
        waehlen(d.zeitraum, tage);
        QCOMPARE(::reihen(d), reihen);
        QCOMPARE(int(d._daten.size()), reihen.size());
        QCOMPARE(d.abfragen(), tage == 30 ? 1 : 2);
    }

    // The period's bound moves with the clock: a new choice reads up to the moment it is made.
    void obergrenze_ist_jetzt() {
        bestand();
        AenderungsberichtDialog d(*db, false);
        const qint64 c = db::als_ganz(db->con.wert(u"SELECT id FROM artikel WHERE eigene_nummer = 'C-3'")).value_or(0);
        lesung(*db, c, JETZT.addSecs(3600).toString(Qt::ISODate), 25.0);
        db->con.commit();
        waehlen(d.zeitraum, 7);
        QVERIFY(!::reihen(d).contains(s("C-3 +28,9\u00a0%")));
        uhr->vorspulen(3600 * 1000);
        waehlen(d.zeitraum, 30);
        QVERIFY(::reihen(d).contains(s("C-3 +28,9\u00a0%")));
    }

    // A failing read is reported by the guard and leaves what was shown; the same choice made
    // again reads again.
    void fehler_laesst_inhalt() {
        bestand();
        AenderungsberichtDialog d(*db, false);
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString&, const QString& meldung) { gemeldet << meldung; });
        db->con.ausfuehren(u"ALTER TABLE verlauf RENAME TO verlauf_weg");
        db->con.commit();
        waehlen(d.zeitraum, 7);
        QCOMPARE(gemeldet.size(), 1);
        QCOMPARE(d.modell->rowCount(), 6);
        QCOMPARE(d.karten.value(s("gesamt"))->text(), s("6"));
        db->con.ausfuehren(u"ALTER TABLE verlauf_weg RENAME TO verlauf");
        db->con.commit();
        waehlen(d.haendler, s("alpha.test"));
        basis::fehlermelder_setzen({});
        QCOMPARE(gemeldet.size(), 1);
        QCOMPARE(::reihen(d), (QStringList{s("E-5 -20,0\u00a0%"), s("A-1 -16,7\u00a0%"), s("C-3 -3,0\u00a0%")}));
        QCOMPARE(d.abfragen(), 3);
    }

    // ---- narrowing

    void filter_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QStringList>("reihen");
        // B-2 has no area: no area box entry picks it.
        QTest::newRow("bereich") << s("bereich") << s("Kaffee")
                                 << QStringList{s("E-5 +25,0\u00a0%"), s("E-5 -20,0\u00a0%"), s("C-3 -3,0\u00a0%")};
        QTest::newRow("haendler") << s("haendler") << s("beta.test") << QStringList{s("B-2 +12,5\u00a0%")};
        // gamma's only change lies before the period.
        QTest::newRow("haendler ohne aenderung") << s("haendler") << s("gamma.test") << QStringList{};
        QTest::newRow("profil") << s("profil") << s("Nord") << QStringList{s("B-2 +12,5\u00a0%")};
        // C-3 without a profile counts as "Standard".
        QTest::newRow("profil standard") << s("profil") << s("Standard")
                                         << QStringList{s("E-5 +25,0\u00a0%"), s("A-1 +20,0\u00a0%"), s("E-5 -20,0\u00a0%"),
                                                        s("A-1 -16,7\u00a0%"), s("C-3 -3,0\u00a0%")};
    }
    void filter() {
        QFETCH(QString, liste);
        QFETCH(QString, wert);
        QFETCH(QStringList, reihen);
        bestand();
        AenderungsberichtDialog d(*db, false);
        auto* feld = d.findChild<QComboBox*>(liste);
        QVERIFY(feld);
        const QStringList alle = ::reihen(d);
        waehlen(feld, wert);
        QCOMPARE(::reihen(d), reihen);
        QCOMPARE(d.karten.value(s("gesamt"))->text(), QString::number(reihen.size()));
        QCOMPARE(d.btn_oeffnen->isEnabled(), !reihen.isEmpty());
        // The first entry brings every row back; each choice read the period again.
        feld->setCurrentIndex(0);
        QCOMPARE(::reihen(d), alle);
        QCOMPARE(d.abfragen(), 3);
    }

    // A narrowing reads anew, up to the moment it is made: a reading stored while the window
    // is open shows, and "now" is not the moment the window opened.
    void filter_liest_neu_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("wert");
        QTest::newRow("bereich") << s("bereich") << s("Kaffee");
        QTest::newRow("haendler") << s("haendler") << s("alpha.test");
        QTest::newRow("profil") << s("profil") << s("Standard");
    }
    void filter_liest_neu() {
        QFETCH(QString, liste);
        QFETCH(QString, wert);
        bestand();
        AenderungsberichtDialog d(*db, false);
        const qint64 c = db::als_ganz(db->con.wert(u"SELECT id FROM artikel WHERE eigene_nummer = 'C-3'")).value_or(0);
        lesung(*db, c, JETZT.addSecs(3600).toString(Qt::ISODate), 25.0);
        db->con.commit();
        uhr->vorspulen(3600 * 1000);
        waehlen(d.findChild<QComboBox*>(liste), wert);
        QVERIFY2(::reihen(d).contains(s("C-3 +28,9\u00a0%")), qPrintable(::reihen(d).join(u',')));
        QCOMPARE(d.abfragen(), 2);
    }

    // Two narrowings at once, and a new period keeps them.
    void filter_zusammen() {
        bestand();
        AenderungsberichtDialog d(*db, false);
        waehlen(d.haendler, s("alpha.test"));
        waehlen(d.profil, s("Standard"));
        waehlen(d.bereich, s("Kaffee"));
        QCOMPARE(::reihen(d), (QStringList{s("E-5 +25,0\u00a0%"), s("E-5 -20,0\u00a0%"), s("C-3 -3,0\u00a0%")}));
        waehlen(d.zeitraum, 7);
        QCOMPARE(::reihen(d), (QStringList{s("E-5 -20,0\u00a0%"), s("C-3 -3,0\u00a0%")}));
        QCOMPARE(d.abfragen(), 5);
    }

    // ---- cards and cells

    void karten_und_farben() {
        bestand();
        AenderungsberichtDialog d(*db, false);
        QCOMPARE(karten(d), (QStringList{s("6"), s("3"), s("3"), s("25,0 %")}));
        QCOMPARE(d.karten.value(s("hoeher"))->styleSheet(), s("color:#c0342a;"));
        QCOMPARE(d.karten.value(s("niedriger"))->styleSheet(), s("color:#12703f;"));
        QCOMPARE(d.karten.value(s("gesamt"))->styleSheet(), QString());
        // A theme switch recolours the cards at once.
        d.farben_setzen(theme::DUNKEL);
        QCOMPARE(d.karten.value(s("hoeher"))->styleSheet(), s("color:#ec8378;"));
        QCOMPARE(d.karten.value(s("niedriger"))->styleSheet(), s("color:#5cc088;"));
        d.farben_setzen(theme::HELL);
        // Falls only: the rises' card loses its colour.
        waehlen(d.bereich, s("Kaffee"));
        waehlen(d.zeitraum, 7);
        QCOMPARE(karten(d), (QStringList{s("2"), s("0"), s("2"), s("20,0 %")}));
        QVERIFY(d.karten.value(s("hoeher"))->styleSheet().isEmpty());
        QCOMPARE(d.karten.value(s("niedriger"))->styleSheet(), s("color:#12703f;"));
    }

    void zellen() {
        bestand();
        AenderungsberichtDialog d(*db, false);
        // Row 1: A-1's rise at -20 d.
        QCOMPARE(zeile(d, 1), (QStringList{s("10.06.2026  12:00"), s("A-1"), s("<b>Saft</b>"), s("Getränke"),
                                           s("alpha.test"), s("10,00"), s("12,00"), s("+20,0\u00a0%"), s("Ja")}));
        // Row 4: B-2 without an area.
        QCOMPARE(zeile(d, 4), (QStringList{s("25.06.2026  12:00"), s("B-2"), s("Kaffee mild"), STRICH, s("beta.test"),
                                           s("10,00"), s("11,25"), s("+12,5\u00a0%"), s("Nein")}));
        QCOMPARE(zelle(d, 4, 3, Qt::ToolTipRole), theme::fremdtext_tooltip(STRICH));
        // The name is shown literally: plain in the cell, escaped in the tooltip.
        QVERIFY(zelle(d, 1, 2, Qt::ToolTipRole).contains(s("&lt;b&gt;Saft&lt;/b&gt;")));
        QCOMPARE(zelle(d, 1, 2, Qt::ToolTipRole), theme::fremdtext_tooltip(s("<b>Saft</b>")));
        QCOMPARE(zelle(d, 1, 4, Qt::ToolTipRole),
                 theme::fremdtext_tooltip(s("Doppelklick öffnet diese Produktseite:\nhttps://www.alpha.test/a")));
        for (int c = 0; c < 9; ++c) {
            const auto ausrichtung = d.modell->data(d.modell->index(1, c), Qt::TextAlignmentRole);
            if (c >= 5 && c <= 7)
                QCOMPARE(ausrichtung.value<Qt::Alignment>(), Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            else
                QVERIFY(!ausrichtung.isValid());
        }
        const auto farbe = [&](int r) {
            return d.modell->data(d.modell->index(r, 7), Qt::ForegroundRole).value<QBrush>().color().name();
        };
        QCOMPARE(farbe(1), theme::HELL.at(s("fehler")));
        QCOMPARE(farbe(3), theme::HELL.at(s("gut")));
        // A theme switch repaints the change column in the new palette at once.
        d.farben_setzen(theme::DUNKEL);
        QCOMPARE(farbe(1), theme::DUNKEL.at(s("fehler")));
        // The whole history: the stored time of an old reading.
        waehlen(d.zeitraum, 0);
        QCOMPARE(zelle(d, 2, 0), s("05.03.2024  08:07"));

        QCOMPARE(d.modell->headerData(7, Qt::Horizontal).toString(), s("Änderung %"));
        QCOMPARE(d.tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(d.tabelle->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(d.tabelle->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(d.tabelle->verticalHeader()->isHidden());
        QCOMPARE(d.tabelle->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    }

    // The model view wears the application style of the other tables: in the dark theme its
    // alternate rows are dark, not the base style's light grey.
    void tabelle_im_dunklen_stil() {
        theme::anwenden(qApp, true);
        AenderungsberichtDialog d(*db, true);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QPalette farben = d.tabelle->palette();
        // The tests around run without a style sheet, as before.
        theme::anwenden(qApp, false);
        qApp->setStyleSheet(QString());
        QCOMPARE(farben.color(QPalette::AlternateBase).name(), theme::DUNKEL.at(s("flaeche_alt")));
        QCOMPARE(farben.color(QPalette::Base).name(), theme::DUNKEL.at(s("flaeche")));
    }

    // What the model makes of fields the query never gives: an unreadable time as stored,
    // empty texts as a dash.
    void zelltexte_ohne_werte() {
        AenderungsberichtDialog d(*db, false);
        Preisereignis e;
        e.zeitpunkt = s("gestern");
        e.prozent = -0.04;
        QCOMPARE(d.modell->zelltext(e, 0), s("gestern"));
        for (const int c : {1, 2, 3, 4}) QCOMPARE(d.modell->zelltext(e, c), STRICH);
        QCOMPARE(d.modell->zelltext(e, 7), s("-0,0\u00a0%"));
    }

    // The interface language's form, the sign always written for a change.
    void prozent_text_data() {
        QTest::addColumn<double>("wert");
        QTest::addColumn<bool>("vorzeichen");
        QTest::addColumn<QString>("deutsch");
        QTest::addColumn<QString>("englisch");
        QTest::newRow("anstieg") << 12.46 << true << s("+12,5\u00a0%") << s("+12.5\u00a0%");
        QTest::newRow("fall") << -10.6 << true << s("-10,6\u00a0%") << s("-10.6\u00a0%");
        QTest::newRow("kleiner fall") << -0.04 << true << s("-0,0\u00a0%") << s("-0.0\u00a0%");
        QTest::newRow("gross") << 1234.5 << true << s("+1234,5\u00a0%") << s("+1234.5\u00a0%");
        QTest::newRow("ohne vorzeichen") << 15.0 << false << s("15,0 %") << s("15.0 %");
    }
    void prozent_text() {
        QFETCH(double, wert);
        QFETCH(bool, vorzeichen);
        QFETCH(QString, deutsch);
        QFETCH(QString, englisch);
        QCOMPARE(aenderungsbericht::_prozent_text(wert, vorzeichen), deutsch);
        sprache::waehlen(s("en"));
        const QString gezeigt = aenderungsbericht::_prozent_text(wert, vorzeichen);
        sprache::waehlen(s("de"));
        QCOMPARE(gezeigt, englisch);
    }

    // ---- opening a page

    void seite_oeffnen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<bool>("knopf");
        QTest::addColumn<QString>("geoeffnet");  // "profile|address", empty for nothing
        QTest::newRow("web") << s("https://www.alpha.test/a") << s("Nord") << true << s("Nord|https://www.alpha.test/a");
        QTest::newRow("ohne profil") << s("https://www.alpha.test/a") << s("") << true
                                     << s("Standard|https://www.alpha.test/a");
        QTest::newRow("blanks und grosses schema") << s("  HTTP://www.alpha.test/A?x=1  ") << s("Standard") << true
                                                   << s("Standard|HTTP://www.alpha.test/A?x=1");
        QTest::newRow("anderes schema") << s("ftp://www.alpha.test/a") << s("Standard") << true << s("");
        QTest::newRow("skript") << s("javascript:alert(1)") << s("Standard") << true << s("");
        QTest::newRow("nur blanks") << s("   ") << s("Standard") << true << s("");
        QTest::newRow("leer") << s("") << s("Standard") << false << s("");
    }
    void seite_oeffnen() {
        QFETCH(QString, url);
        QFETCH(QString, profil);
        QFETCH(bool, knopf);
        QFETCH(QString, geoeffnet);
        const qint64 a = quelle("A-1", "Saft", "", "https://x.test/", "Standard");
        lesung(*db, a, vor_tagen(3), 1.0);
        lesung(*db, a, vor_tagen(2), 2.0);
        db->con.ausfuehren(u"UPDATE artikel SET url = ?, browserprofil = ?", {url, profil});
        db->con.commit();

        // Through the main window's opener.
        Geoeffnet aufrufe;
        AenderungsberichtDialog d(*db, false, nullptr, aufrufe.oeffner());
        QCOMPARE(d.modell->rowCount(), 1);
        QCOMPARE(d.tabelle->currentIndex().row(), 0);
        QCOMPARE(d.btn_oeffnen->isEnabled(), knopf);
        d.btn_oeffnen->click();
        d._haendler_oeffnen();
        const QStringList erwartet = geoeffnet.isEmpty() ? QStringList{} : QStringList{geoeffnet, geoeffnet};
        QCOMPARE(aufrufe.aufrufe, knopf ? erwartet : QStringList{});

        // Without one: the desktop's browser, with the address as trimmed.
        testbib::Antworten antworten;
        AenderungsberichtDialog ohne(*db, false);
        ohne._haendler_oeffnen(0);
        QCOMPARE(antworten.geoeffnet().size(), geoeffnet.isEmpty() ? 0 : 1);
        if (!geoeffnet.isEmpty()) QCOMPARE(antworten.geoeffnet().first(), QUrl(geoeffnet.section(u'|', 1)));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // A double click opens the clicked row, whatever is selected; rows outside do nothing.
    void doppelklick_oeffnet_seine_zeile() {
        const qint64 a = quelle("A-1", "Saft", "", "https://www.alpha.test/a", "Standard");
        lesung(*db, a, vor_tagen(3), 1.0);
        lesung(*db, a, vor_tagen(2), 3.0);
        const qint64 b = quelle("B-2", "Tee", "", "https://www.beta.test/b", "Nord");
        lesung(*db, b, vor_tagen(3), 1.0);
        lesung(*db, b, vor_tagen(2), 1.5);
        db->con.commit();
        Geoeffnet aufrufe;
        AenderungsberichtDialog d(*db, false, nullptr, aufrufe.oeffner());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.tabelle->currentIndex().row(), 0);
        const QRect feld = d.tabelle->visualRect(d.modell->index(1, 5));
        QVERIFY(feld.isValid());
        // A view reports a double click only after the press on the same cell, as a user makes it.
        QTest::mouseClick(d.tabelle->viewport(), Qt::LeftButton, {}, feld.center());
        QTest::mouseDClick(d.tabelle->viewport(), Qt::LeftButton, {}, feld.center());
        QCOMPARE(aufrufe.aufrufe, QStringList{s("Nord|https://www.beta.test/b")});
        aufrufe.aufrufe.clear();
        d._haendler_oeffnen(2);
        d._haendler_oeffnen(-1);
        QVERIFY(aufrufe.aufrufe.isEmpty());
        // The button opens the current row.
        d.tabelle->selectRow(0);
        d.btn_oeffnen->click();
        QCOMPARE(aufrufe.aufrufe, QStringList{s("Standard|https://www.alpha.test/a")});
    }

    // ---- card reflow

    void karten_anordnen_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<int>("spalten");
        QTest::newRow("1180") << 1180 << 4;
        QTest::newRow("886") << 886 << 4;
        QTest::newRow("885") << 885 << 2;
        QTest::newRow("556") << 556 << 2;
        QTest::newRow("555") << 555 << 1;
        QTest::newRow("40") << 40 << 1;
    }
    void karten_anordnen() {
        QFETCH(int, breite);
        QFETCH(int, spalten);
        QCOMPARE(aenderungsbericht::spalten_fuer(breite), spalten);
        AenderungsberichtDialog d(*db, false);
        d.setMinimumSize(0, 0);
        d.resize(breite, 600);
        d._karten_anordnen();
        QCOMPARE(d._karten_spalten, spalten);
        for (int i = 0; i < 4; ++i) {
            QLayoutItem* eintrag = d.kennzahlenraster->itemAtPosition(i / spalten, i % spalten);
            QVERIFY(eintrag);
            QCOMPARE(eintrag->widget(), static_cast<QWidget*>(d.kartenrahmen[i]));
            QCOMPARE(d.kennzahlenraster->columnStretch(i), i < spalten ? 1 : 0);
        }
    }

    // A resize within one column count keeps the grid's items; a narrow window wraps the
    // filters onto more lines, each at least 145 wide.
    void schmales_fenster() {
        AenderungsberichtDialog d(*db, false);
        d.setMinimumSize(0, 0);
        d.resize(1000, 600);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QLayoutItem* vorher = d.kennzahlenraster->itemAtPosition(0, 3);
        d.resize(900, 600);
        QCOMPARE(d.kennzahlenraster->itemAtPosition(0, 3), vorher);
        QCOMPARE(d._karten_spalten, 4);
        const auto block = [](QComboBox* liste) { return liste->parentWidget(); };
        QCOMPARE(block(d.zeitraum)->y(), block(d.profil)->y());
        d.resize(400, 600);
        QTRY_VERIFY(block(d.profil)->y() > block(d.zeitraum)->y());
        QCOMPARE(d._karten_spalten, 1);
        for (QComboBox* liste : {d.zeitraum, d.bereich, d.haendler, d.profil})
            QVERIFY(block(liste)->width() >= 145);
    }

    // The name column takes the width the others leave; in a narrow window it keeps its
    // minimum and the table scrolls sideways.
    void bezeichnung_breite_data() {
        QTest::addColumn<int>("breite");
        QTest::addColumn<bool>("fuellt");
        QTest::newRow("breit") << 1180 << true;
        QTest::newRow("schmal") << 600 << false;
    }
    void bezeichnung_breite() {
        QFETCH(int, breite);
        QFETCH(bool, fuellt);
        bestand();
        AenderungsberichtDialog d(*db, false);
        d.setMinimumSize(0, 0);
        d.resize(breite, 600);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QHeaderView* kopf = d.tabelle->horizontalHeader();
        const int bezeichnung = kopf->sectionSize(2);
        QVERIFY(d.bezeichnung_boden > 0);
        QVERIFY(bezeichnung >= d.bezeichnung_boden);
        if (fuellt) {
            QCOMPARE(kopf->length(), d.tabelle->viewport()->width());
            QVERIFY(bezeichnung > d.bezeichnung_boden);
        } else {
            QCOMPARE(bezeichnung, d.bezeichnung_boden);
            QVERIFY(kopf->length() > d.tabelle->viewport()->width());
        }
    }

    // ---- from the main window

    void aus_dem_hauptfenster() {
        db.reset();
        testbib::Antworten antworten;
        QStringList shopfenster;
        shopbefehle::shopfenster_fabrik_setzen(
            [&](QWidget* eltern, const QString& start, db::Datenbank*, const QString& profil) -> QDialog* {
                shopfenster << profil + u'|' + start;
                return new QDialog(eltern);
            });
        Hauptfenster f(false);
        const qint64 a = testfixture::quelle(*f.db, "A-1", "Saft", "", "https://www.alpha.test/a", "", 1, 1.0, 1.0);
        lesung(*f.db, a, vor_tagen(3), 1.0);
        lesung(*f.db, a, vor_tagen(2), 2.0);
        f.db->con.commit();
        auto* knopf = f.findChild<QPushButton*>(s("btn_aenderungsbericht"));
        QVERIFY(knopf);
        knopf->click();
        QCOMPARE(f.findChildren<AenderungsberichtDialog*>().size(), qsizetype(1));
        QPointer<AenderungsberichtDialog> d = f.findChild<AenderungsberichtDialog*>();
        QVERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        d->zeitraum->setCurrentIndex(4);
        // A second use brings the open one forward, its filters as they were.
        f.bericht_zeigen();
        QCOMPARE(f.findChildren<AenderungsberichtDialog*>().size(), qsizetype(1));
        QCOMPARE(d->zeitraum->currentIndex(), 4);
        // The page opens in the shop window of its profile.
        d->btn_oeffnen->click();
        shopbefehle::shopfenster_fabrik_setzen({});
        QCOMPARE(shopfenster, QStringList{s("Standard|https://www.alpha.test/a")});
        QVERIFY(antworten.geoeffnet().isEmpty());
        // The theme switch reaches the open window.
        f.findChild<QPushButton*>(s("btn_thema"))->click();
        QCOMPARE(d->farben, theme::DUNKEL);
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        d->reject();
        QTRY_VERIFY(!d);
    }
};

QTEST_MAIN(TestAenderungsberichtDialog)
#include "test_aenderungsbericht_dialog.moc"
