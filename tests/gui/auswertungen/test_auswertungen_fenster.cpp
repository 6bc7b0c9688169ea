// The dashboard window offscreen over the fixture store: the stored filter as the bar shows
// and applies it, applying and resetting, presets, the grid with its alert band, the
// gathering on worker threads (tiles waiting and filled, a newer gathering, closing, a failed
// one), the theme refresh, the resize check, and the main window's command.

#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/filter.h"
#include "basis/uhr.h"
#include "bib/anweisungen.h"
#include "bib/antworten.h"
#include "bib/auswertungen_fixture.h"
#include "bib/auswertungen_warten.h"
#include "bib/datenordner.h"
#include "mainwindow/hauptfenster.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using auswertungen::AuswertungenFenster;
using namespace testfixture;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QString NIE = QStringLiteral("<nie geschrieben>");

// The cards whose content is the hint named `name`.
QStringList inhalte(const AuswertungenFenster& w, const char* name) {
    QStringList kids;
    for (const AuswertungenFenster::Kartenplatz& p : w._plaetze)
        if (p.inhalt && p.inhalt->objectName() == QLatin1String(name)) kids << p.kid;
    return kids;
}

QStringList karten(const AuswertungenFenster& w) {
    QStringList kids;
    for (int i = 0; i < w.raster->count(); ++i)
        if (QWidget* k = w.raster->itemAt(i)->widget(); k && k->objectName().startsWith(u"karte_"))
            kids << k->objectName().mid(6);
    return kids;
}

}  // namespace

class TestAuswertungenFenster : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;

    QString gespeichert(const char* schluessel) { return db->einstellung(QString::fromLatin1(schluessel), NIE); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        db = std::make_unique<db::Datenbank>();
        fuellen(*db);
    }
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void erster_start() {
        AuswertungenFenster w(*db, false);
        QCOMPARE(w.f_zeit->currentText(), s("Letzte 30 Tage"));
        QCOMPARE(w.f_bereich->currentText(), s("Alle Bereiche"));
        QCOMPARE(w.f_shop->currentText(), s("Alle Händler"));
        QCOMPARE(w.f_profil->currentText(), s("Alle Profile"));
        QCOMPARE(w.f_schwelle->currentData().toString(), s("5"));
        QVERIFY(w.filter_badge->isHidden());
        QCOMPARE(w._filter_text(), s("Zeitraum: Letzte 30 Tage  ·  Alle Bereiche  ·  Alle Händler  ·  Alle Profile  ·  "
                                     "Schwelle 5 %"));
        // The record in memory is what the bar shows; nothing is stored by opening.
        QCOMPARE(w._filter["schwelle"].get<double>(), 5.0);
        QCOMPARE(gespeichert("dash_filter3"), NIE);
        QCOMPARE(gespeichert("dash_preset3"), NIE);
        QCOMPARE(w._preset, s("ueberblick"));
        QVERIFY(!w.findChild<QPushButton*>("btn_preisalarm")->isEnabled());
        // Lists from the store: areas sorted, one entry per retailer domain.
        QCOMPARE(w.f_bereich->count(), 3);
        QCOMPARE(w.f_bereich->itemData(2).toString(), s("Obst"));
        QCOMPARE(w.f_shop->findData(s("shop-a.test")) > 0, true);
    }

    // What the bar cannot show is not applied either.
    void gespeicherter_filter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zeit");
        QTest::addColumn<QString>("bereich");
        QTest::addColumn<double>("schwelle");
        QTest::addColumn<int>("aktiv");
        QTest::newRow("jahr-10") << R"({"zeitraum": "365", "schwelle": 10.0})" << "365" << "" << 10.0 << 2;
        QTest::newRow("umlaut") << R"({"bereich": "Getr\u00e4nke", "schwelle": "5"})" << "30" << "Getränke" << 5.0 << 1;
        QTest::newRow("ohne-eintrag") << R"({"zeitraum": "45", "bereich": "Gelöscht", "schwelle": 7.5})" << "7" << ""
                                      << 0.0 << 2;
        QTest::newRow("kaputt") << R"({"zeitraum": )" << "30" << "" << 5.0 << 0;
    }
    void gespeicherter_filter() {
        QFETCH(QString, text);
        QFETCH(QString, zeit);
        QFETCH(QString, bereich);
        QFETCH(double, schwelle);
        QFETCH(int, aktiv);
        db->einstellung_setzen(QStringLiteral("dash_filter3"), text);
        AuswertungenFenster w(*db, false);
        QCOMPARE(w.f_zeit->currentData().toString(), zeit);
        QCOMPARE(w.f_bereich->currentData().toString(), bereich);
        QCOMPARE(w.f_schwelle->currentData().toString().toDouble(), schwelle);
        QCOMPARE(QString::fromStdString(w._filter["zeitraum"].get<std::string>()), zeit);
        QCOMPARE(QString::fromStdString(w._filter["bereich"].get<std::string>()), bereich);
        QCOMPARE(w._filter["schwelle"].get<double>(), schwelle);
        QCOMPARE(w.filter_badge->isVisible() || !w.filter_badge->isHidden(), aktiv != 0);
        if (aktiv) QCOMPARE(w.filter_badge->text(), QStringLiteral("%1 Filter aktiv").arg(aktiv));
        QCOMPARE(gespeichert("dash_filter3"), text);
    }

    void anwenden_und_zuruecksetzen() {
        AuswertungenFenster w(*db, false);
        w.f_zeit->setCurrentIndex(w.f_zeit->findData(s("365")));
        QCOMPARE(gespeichert("dash_filter3"),
                 s(R"({"zeitraum": "365", "bereich": "", "shop": "", "profil": "", "schwelle": 5.0})"));
        QCOMPARE(w.f_zeit->property("filterAktiv").toBool(), true);
        QCOMPARE(w.filter_badge->text(), s("1 Filter aktiv"));
        QVERIFY(!w.filter_badge->isHidden());
        w.f_bereich->setCurrentIndex(w.f_bereich->findData(s("Getränke")));
        QCOMPARE(gespeichert("dash_filter3"),
                 s(R"({"zeitraum": "365", "bereich": "Getr\u00e4nke", "shop": "", "profil": "", "schwelle": 5.0})"));
        w.findChild<QPushButton*>("btn_filter_zuruecksetzen")->click();
        QCOMPARE(gespeichert("dash_filter3"),
                 s(R"({"zeitraum": "30", "bereich": "", "shop": "", "profil": "", "schwelle": 5.0})"));
        QVERIFY(w.filter_badge->isHidden());
        QCOMPARE(w.f_bereich->currentIndex(), 0);
    }

    void presets() {
        AuswertungenFenster w(*db, false);
        QCOMPARE(karten(w).size(), 12);
        auto* aenderungen = w.findChild<QPushButton*>("preset_preisaenderungen");
        aenderungen->click();
        QCOMPARE(gespeichert("dash_preset3"), s("preisaenderungen"));
        QVERIFY(aenderungen->isChecked());
        QVERIFY(!w.findChild<QPushButton*>("preset_ueberblick")->isChecked());
        QCOMPARE(karten(w), (QStringList{"k_bewegungen", "k_auffaellig", "verlauf", "todo"}));
        // The same button again: stored again and still checked.
        aenderungen->click();
        QVERIFY(aenderungen->isChecked());
        db->einstellung_setzen(QStringLiteral("dash_preset3"), QStringLiteral("gibtsnicht"));
        AuswertungenFenster neu(*db, false);
        QCOMPARE(neu._preset, s("ueberblick"));
        QCOMPARE(gespeichert("dash_preset3"), s("gibtsnicht"));
    }

    // The overview in twelve columns: key figures first, the alert band before the first other
    // section, each section's header once, the to-do tile last.
    void raster_und_alertband() {
        AuswertungenFenster w(*db, false);
        QVERIFY(testbib::geladen(w));
        QCOMPARE(w._letzte_spalten, std::optional<int>(12));
        QStringList reihen;
        for (int r = 0; r < 12; ++r) {
            QStringList zeile;
            for (int c = 0; c < 12; ++c) {
                QLayoutItem* teil = w.raster->itemAtPosition(r, c);
                if (!teil || !teil->widget()) continue;
                int zr, zc, rs, cs;
                w.raster->getItemPosition(w.raster->indexOf(teil->widget()), &zr, &zc, &rs, &cs);
                if (zc != c) continue;
                zeile << QStringLiteral("%1/%2").arg(teil->widget()->objectName()).arg(cs);
            }
            if (!zeile.isEmpty()) reihen << zeile.join(u' ');
        }
        QCOMPARE(reihen.join(QStringLiteral(" | ")),
                 s("karte_k_artikel/2 karte_k_quellen/2 karte_k_abdeckung/2 karte_k_letzter/2 karte_k_bewegungen/2 "
                   "karte_k_auffaellig/2 | alertband/12 | abschnitt/12 | karte_datenqualitaet/6 karte_quellenstatus/6 | "
                   "abschnitt/12 | karte_preisindex/5 karte_position/4 karte_top_abweichler/3 | abschnitt/12 | "
                   "karte_todo/12"));
        // A row is as tall as its tallest card needs, never below its group's least height.
        int hoechste = 0;
        for (int c = 0; c < 12; ++c)
            if (QLayoutItem* teil = w.raster->itemAtPosition(0, c); teil && teil->widget())
                hoechste = std::max(hoechste, teil->widget()->sizeHint().height());
        QVERIFY(hoechste > 0);
        QCOMPARE(w.raster->rowMinimumHeight(0), std::max(96, hoechste));
        QCOMPARE(w.raster->rowStretch(7), 0);
        QCOMPARE(w.raster->rowStretch(8), 1);
        QCOMPARE(w.raster->rowMinimumHeight(7), 176);
        // One article 25 % above the market and one failed query.
        QCOMPARE(w.findChild<QLabel*>("alertband_stufe")->text(), s("KRITISCH"));
        QCOMPARE(w.findChild<QLabel*>("alertband_text")->text(),
                 s("1 Produkt weicht mehr als 20 % von der Marktmitte ab.  1 Abfrage war im Zeitraum nicht erfolgreich."));
        // At 10 % above the market only the failed query is left, at the warning level.
        db->con.ausfuehren(u"UPDATE artikel SET eigener_preis = 1.10 WHERE eigene_nummer = 'A-1'");
        db->con.commit();
        w.neu_laden();
        QVERIFY(testbib::geladen(w));
        // The bands of earlier rebuilds wait hidden for their deletion.
        QStringList stufen;
        for (QLabel* l : w.findChildren<QLabel*>("alertband_stufe"))
            if (!l->parentWidget()->isHidden()) stufen << l->text();
        QCOMPARE(stufen, QStringList{s("PRÜFEN")});
        // Filtered to an area without failures and deviations: no band, no row for it.
        w.f_bereich->setCurrentIndex(w.f_bereich->findData(s("Getränke")));
        QVERIFY(testbib::geladen(w));
        QVERIFY(!w.raster->itemAtPosition(1, 0) || w.raster->itemAtPosition(1, 0)->widget()->objectName() != u"alertband");
        QCOMPARE(w.raster->itemAtPosition(1, 0)->widget()->objectName(), s("abschnitt"));
    }

    // The band counts the articles at least 20 % from the market either way, the bound
    // included; an article without a distance counts as 0.
    void alertband_grenzen_data() {
        QTest::addColumn<QList<double>>("abstaende");  // NaN: no distance
        QTest::addColumn<int>("kritisch");              // 0: no band
        QTest::addColumn<QString>("text");              // the band's counted text
        QTest::addColumn<QString>("sprache");
        const double ohne = std::nan("");
        const QString eins = s("1 Produkt weicht mehr als 20 % von der Marktmitte ab.");
        QTest::newRow("plus 20") << QList<double>{20.0} << 1 << eins << s("de");
        QTest::newRow("minus 20") << QList<double>{-20.0} << 1 << eins << s("de");
        QTest::newRow("19.99") << QList<double>{19.99, -19.99} << 0 << QString() << s("de");
        QTest::newRow("gemischt") << QList<double>{25.0, -20.0, 19.99, ohne, 0.0} << 2
                                  << s("2 Produkte weichen mehr als 20 % von der Marktmitte ab.") << s("de");
        QTest::newRow("englisch 1") << QList<double>{20.0} << 1
                                    << s("1 product deviates more than 20 % from the market centre.") << s("en");
        QTest::newRow("englisch 2") << QList<double>{25.0, -30.0} << 2
                                    << s("2 products deviate more than 20 % from the market centre.") << s("en");
    }
    void alertband_grenzen() {
        QFETCH(QList<double>, abstaende);
        QFETCH(int, kritisch);
        QFETCH(QString, text);
        QFETCH(QString, sprache);
        AuswertungenFenster w(*db, false);
        QVERIFY(testbib::geladen(w));
        w._health.fehler = 0;
        w._mp.details.clear();
        for (const double a : abstaende) {
            db::MarktpositionZeile z;
            z.eigene_nummer = QStringLiteral("N%1").arg(w._mp.details.size());
            if (!std::isnan(a)) z.abstand_prozent = a;
            w._mp.details.push_back(z);
        }
        sprache::programmordner_setzen(QString());
        sprache::waehlen(sprache);
        const std::unique_ptr<QWidget> band(w._alertband());
        const QStringList fehlend = sprache::fehlende();
        sprache::waehlen(s("de"));
        QCOMPARE(band != nullptr, kritisch > 0);
        QVERIFY2(!fehlend.contains(s("{n} Produkte weichen mehr als 20 % von der Marktmitte ab.")),
                 qPrintable(fehlend.join(u'|')));
        if (!band) return;
        QCOMPARE(band->findChild<QLabel*>("alertband_stufe")->text(), sprache == u"de" ? s("KRITISCH") : s("CRITICAL"));
        QCOMPARE(band->findChild<QLabel*>("alertband_text")->text(), text);
    }

    // A reset sets all five lists at once: one stored record and one rebuild, not one per list.
    void zuruecksetzen_speichert_und_baut_einmal() {
        AuswertungenFenster w(*db, false);
        w.f_zeit->setCurrentIndex(w.f_zeit->findData(s("365")));
        w.f_bereich->setCurrentIndex(w.f_bereich->findData(s("Obst")));
        w.f_shop->setCurrentIndex(w.f_shop->findData(s("shop-a.test")));
        w.f_profil->setCurrentIndex(w.f_profil->findData(s("Standard")));
        w.f_schwelle->setCurrentIndex(w.f_schwelle->findData(s("10")));
        QCOMPARE(w.filter_badge->text(), s("5 Filter aktiv"));
        // The cards of the earlier rebuilds go; each rebuild then leaves one more hidden card.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto karten_todo = [&] { return w.findChildren<QWidget*>(QStringLiteral("karte_todo")).size(); };
        QCOMPARE(karten_todo(), qsizetype(1));

        testbib::Anweisungen anweisungen(db->con);
        w.findChild<QPushButton*>("btn_filter_zuruecksetzen")->click();
        anweisungen.beenden();
        QCOMPARE(anweisungen.mit(s("INSERT INTO einstellungen")).filter(s("'dash_filter3'")).size(), qsizetype(1));
        QCOMPARE(karten_todo(), qsizetype(2));
        QCOMPARE(gespeichert("dash_filter3"),
                 s(R"({"zeitraum": "30", "bereich": "", "shop": "", "profil": "", "schwelle": 5.0})"));
        QVERIFY(w.filter_badge->isHidden());
    }

    // The window stands at once with every card waiting; the parts fill them with what one
    // gathering on the window's own connection reads.
    void kacheln_warten_und_fuellen() {
        AuswertungenFenster w(*db, false);
        QVERIFY(w.laedt());
        QCOMPARE(karten(w).size(), 12);
        QCOMPARE(inhalte(w, "kachel_laedt"), karten(w));
        QVERIFY(!w.ladestand->isHidden());
        QCOMPARE(w.ladestand->text(), s("Auswertung wird geladen … 0 von 4 Teilen"));
        QVERIFY(!w.findChild<QWidget*>(s("alertband")));

        QVERIFY(testbib::geladen(w));
        QVERIFY(!w.laedt());
        QVERIFY(inhalte(w, "kachel_laedt").isEmpty());
        QVERIFY(w.ladestand->isHidden());
        QVERIFY(w.findChild<QWidget*>(s("alertband")));
        auswertungen::Sammelauftrag auftrag;
        auftrag.filter = w._filter;
        auftrag.jetzt = JETZT;
        auftrag.teile = auswertungen::teil::markt | auswertungen::teil::verlauf | auswertungen::teil::index;
        db->con.ausfuehren(u"UPDATE artikel SET notiz = notiz WHERE id = -1");  // read on this connection
        const auswertungen::Sammelergebnis e = auswertungen::sammeln(*db, auftrag);
        db->con.rollback();
        QCOMPARE(w._mp, e.daten.mp);
        QCOMPARE(w._ev, e.daten.ev);
        using Z = const db::Zuverlaessigkeit&;
        QCOMPARE(static_cast<Z>(w._health), static_cast<Z>(e.daten.health));
        QCOMPARE(w._health._vorperiode, e.daten.health._vorperiode);
        QCOMPARE(w._health._preisereignisse_vorperiode, e.daten.health._preisereignisse_vorperiode);
        QCOMPARE(w._artikel_gruppen, qint64(3));
        QCOMPARE(w._haendler, qint64(3));
        QCOMPARE(w._index, e.daten.index);
        QVERIFY(!w._ev.empty());
        QVERIFY(w._aufbau_faelle && !w._aufbau_faelle->isEmpty());
    }

    // A filter change while a gathering runs: only the newer one reaches the tiles, also when
    // a part of the older one comes after it.
    void neuere_ladung_gewinnt() {
        AuswertungenFenster w(*db, false);
        const quint64 erste = w._ladung;
        w.f_bereich->setCurrentIndex(w.f_bereich->findData(s("Getränke")));
        QVERIFY(w._ladung != erste);
        QVERIFY(testbib::geladen(w));
        // Getränke: B-2 alone, without market price and price changes.
        QCOMPARE(w._mp.artikel, qint64(1));
        QCOMPARE(w._mp.ohne_markt, qint64(1));
        QVERIFY(w._ev.empty());
        QVERIFY(inhalte(w, "kachel_laedt").isEmpty());

        auto spaet = std::make_shared<auswertungen::Sammelteil>();
        spaet->teil = auswertungen::teil::markt;
        spaet->daten.mp.artikel = 99;
        emit w._teil_gesammelt(erste, spaet);
        emit w._sammeln_fehlgeschlagen(erste, s("alt"));
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
        QCOMPARE(w._mp.artikel, qint64(1));
        QVERIFY(w.ladestand->isHidden());
    }

    // Closing cancels the gathering: nothing of it reaches the closed window, its threads end;
    // shown again the window gathers anew. Destroyed while gathering, it waits for its threads.
    void schliessen_waehrend_ladung() {
        auto w = std::make_unique<AuswertungenFenster>(*db, false);
        w->show();
        QVERIFY(w->laedt());
        w->close();
        QVERIFY(!w->laedt());
        QCoreApplication::sendPostedEvents(w.get(), QEvent::MetaCall);
        QCOMPARE(inhalte(*w, "kachel_laedt"), karten(*w));
        QTRY_COMPARE(auswertungen::Sammlung::laufende_faeden(), 0);

        w->show();
        QVERIFY(w->laedt());
        QVERIFY(testbib::geladen(*w));
        QVERIFY(inhalte(*w, "kachel_laedt").isEmpty());

        w->neu_laden();
        QVERIFY(w->laedt());
        w.reset();
        QCOMPARE(auswertungen::Sammlung::laufende_faeden(), 0);
        QCoreApplication::processEvents();
    }

    // A gathering that fails shows its message above the tiles; the tiles it did not reach
    // say so. On worker threads as on the window's connection (which holds uncommitted work).
    void sammelfehler_zeigt_meldung_data() {
        QTest::addColumn<bool>("nebenher");
        QTest::newRow("auf den Leseverbindungen") << true;
        QTest::newRow("auf der eigenen Verbindung") << false;
    }
    void sammelfehler_zeigt_meldung() {
        QFETCH(bool, nebenher);
        AuswertungenFenster w(*db, false);
        QVERIFY(testbib::geladen(w));
        db->con.ausfuehren(u"DROP TABLE verlauf");
        if (!nebenher) db->con.ausfuehren(u"UPDATE artikel SET notiz = 'offen' WHERE id = 1");
        w.neu_laden();
        QCOMPARE(w.laedt(), nebenher);
        QVERIFY(testbib::geladen(w));
        if (!nebenher) db->con.rollback();
        QVERIFY(!w.ladestand->isHidden());
        QVERIFY2(w.ladestand->text().startsWith(s("Die Auswertung konnte nicht geladen werden: ")) &&
                     w.ladestand->text().contains(s("verlauf")),
                 qPrintable(w.ladestand->text()));
        QVERIFY(inhalte(w, "kachel_laedt").isEmpty());
        QVERIFY(inhalte(w, "kachel_nicht_geladen").contains(s("k_bewegungen")));
        for (QLabel* l : w.findChildren<QLabel*>(s("kachel_nicht_geladen")))
            QCOMPARE(l->text(), s("Keine Daten – siehe die Meldung oben."));
        // The next gathering clears the message.
        w.f_zeit->setCurrentIndex(w.f_zeit->findData(s("7")));
        QVERIFY(w.ladestand->text().startsWith(s("Auswertung wird geladen")));
    }

    void thema_sammelt_neu_und_behaelt_scrollstand() {
        AuswertungenFenster w(*db, false);
        QVERIFY(testbib::geladen(w));
        w.resize(1240, 420);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        QScrollBar* leiste = w.roll->verticalScrollBar();
        QVERIFY(leiste->maximum() > 100);
        leiste->setValue(leiste->maximum() / 2);
        const int stand = leiste->value();
        w.resize(1250, 420);  // a pending column check is dropped by the theme's own rebuild
        QCoreApplication::processEvents();
        QVERIFY(w._resize_timer->aktiv());
        // What the store holds now is what the new colours show: an article added since the
        // window was built is gathered with the rest.
        const qint64 artikel = w._mp.artikel;
        quelle(*db, "NEU-1", "Neu seit dem Öffnen", "Obst", "https://shop-a.test/neu-1", "Standard", 1,
               db::Wert(2.5), db::Wert(2.4));
        // Reached the way the main window reaches it: as a slot by name.
        QVERIFY(QMetaObject::invokeMethod(&w, "thema_aktualisieren", Q_ARG(bool, true)));
        QVERIFY(!w._resize_timer->aktiv());
        QCOMPARE(w.farben, &theme::DUNKEL);
        QVERIFY(testbib::geladen(w));
        QCOMPARE(w._mp.artikel, artikel + 1);
        QVERIFY(inhalte(w, "kachel_laedt").isEmpty());
        QVERIFY(w.titel->styleSheet().contains(s("color:#e9edf3;font-size:19px;font-weight:800")));
        QCoreApplication::processEvents();
        uhr->vorspulen(0);
        QCoreApplication::processEvents();
        QCOMPARE(leiste->value(), stand);
        w.thema_aktualisieren(false);
        QVERIFY(w.titel->styleSheet().contains(s("color:#0f1319;")));
    }

    // Resizing checks the columns once, 180 ms after the last resize; a new count rebuilds.
    void spalten_nach_groessenaenderung() {
        AuswertungenFenster w(*db, false);
        QVERIFY(testbib::geladen(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w._letzte_spalten, std::optional<int>(12));
        w.resize(700, 600);
        QCoreApplication::processEvents();
        uhr->vorspulen(100);
        QCOMPARE(w._letzte_spalten, std::optional<int>(12));
        uhr->vorspulen(100);
        QCOMPARE(w._letzte_spalten, std::optional<int>(6));
        // Laid out again from the data in hand: no gathering, every card still filled.
        QVERIFY(!w.laedt());
        QVERIFY(inhalte(w, "kachel_laedt").isEmpty());
    }

    void hauptfenster_oeffnet_ein_fenster() {
        testbib::Antworten antworten;
        db.reset();
        Hauptfenster haupt(false);
        QPushButton* knopf = haupt._bandknopf(QStringLiteral("btn_auswertungshub"));
        QVERIFY(knopf);
        knopf->click();
        auto offene = [] {
            QList<AuswertungenFenster*> liste;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* a = qobject_cast<AuswertungenFenster*>(w)) liste << a;
            return liste;
        };
        QCOMPARE(offene().size(), 1);
        AuswertungenFenster* erstes = offene().front();
        QVERIFY(erstes->isVisible());
        QVERIFY(!erstes->parent());
        erstes->close();
        knopf->click();
        QCOMPARE(offene().size(), 1);
        QCOMPARE(offene().front(), erstes);
        QVERIFY(erstes->isVisible());
        QVERIFY(antworten.gefragt().isEmpty());
    }
};

QTEST_MAIN(TestAuswertungenFenster)
#include "test_auswertungen_fenster.moc"
