// Two Kelvaro processes on one data folder: what the other one deletes, changes or adds shows
// in this list at its next look at the store, the highlighted row stays where it still
// exists, and a write elsewhere in the store reloads nothing.
#include "artikelliste/artikelliste.h"
#include "basis/anzeige.h"
#include "bib/datenordner.h"
#include "bib/kindprozess.h"
#include "db/datenbank.h"
#include "layouthilfe/layouthilfe.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTimer>
#include <QtTest>

#include <memory>

using artikelliste::Artikelliste;
using vokabular::SPALTE_HAKEN;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

struct Aufbau {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>();
    QWidget halter;
    Artikelliste* liste = new Artikelliste(*datenbank, theme::palette(false), &halter);
    tabellen::ZoomTabelle* tabelle = liste->tabelle_bauen(&halter);

    QString zaehler() { return halter.findChild<QLabel*>(s("zaehler"))->text(); }
    QTimer* wecker() { return liste->findChild<QTimer*>(s("datenstandwecker")); }
    // One look of the watch, as its timer gives it.
    void wecken() { QVERIFY(QMetaObject::invokeMethod(wecker(), "timeout")); }
    // The id of the source or group key of a row.
    QString kennung(int zeile) {
        const QTableWidgetItem* haken = tabelle->item(zeile, SPALTE_HAKEN);
        if (!haken) return {};
        const QString gruppe = haken->data(Qt::UserRole + 2).toString();
        return gruppe.isEmpty() ? QString::number(haken->data(Qt::UserRole).toLongLong()) : gruppe;
    }
    QStringList kennungen() {
        QStringList k;
        for (int r = 0; r < tabelle->rowCount(); ++r) k << kennung(r);
        return k;
    }
    int zeile_von(const QString& k) { return int(kennungen().indexOf(k)); }
    QString designation(const QString& k) {
        const int r = zeile_von(k);
        return r < 0 ? QString() : tabelle->item(r, vokabular::SPALTE_BEZEICHNUNG)->text();
    }
    // One look of the watch, as its timer gives it, and the reload it starts, if any.
    bool nachsehen(int ladungen_vorher, QSignalSpy& geladen) {
        wecken();
        return QTest::qWaitFor([&] { return geladen.count() > ladungen_vorher; }, 30000);
    }
};

// Runs `schritt` of kind() in a second process on the data folder of `a`.
void im_zweiten_prozess(const Aufbau& a, const char* schritt) {
    const auto [code, text] = testbib::kindprozess(s("kind"), s(schritt), a.ordner.roaming());
    QVERIFY2(code == 0, qPrintable(s(schritt) + s(": ") + text.right(2000)));
}

}  // namespace

class TestFremdeAenderungen : public QObject {
    Q_OBJECT

private slots:
    // The other process's steps: it opens the store as a start does, changes it and quits.
    void kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        db::Datenbank datenbank;
        const auto id_von = [&](const char* nummer) {
            return db::als_ganz(datenbank.con.erste(u"SELECT id FROM artikel WHERE eigene_nummer = ?", {s(nummer)})
                                    ->wert(0))
                .value_or(0);
        };
        if (schritt == u"loeschen_b") {
            datenbank.artikel_loeschen(id_von("B-1"));
        } else if (schritt == u"umbenennen") {
            datenbank.con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'Umbenannt' WHERE eigene_nummer = 'B-1'");
        } else if (schritt == u"aendern_und_anlegen") {
            datenbank.con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'Neu benannt' WHERE eigene_nummer = 'A-1'");
            datenbank.con.commit();
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("A-0");
            neu.url = s("https://www.shop-a.test/a0");
            datenbank.artikel_anlegen(neu);
        } else if (schritt == u"neuer_haendler") {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("N-1");
            neu.url = s("https://www.neuer-haendler.test/n1");
            const qint64 id = datenbank.artikel_anlegen(neu);
            datenbank.con.ausfuehren(u"UPDATE artikel SET bereich = 'Neuer Bereich', browserprofil = 'Zweit' WHERE id = ?",
                                     {id});
        } else if (schritt == u"einstellung") {
            // Another value at every start.
            const int vorher = datenbank.einstellung(s("irgendwas"), s("0")).toInt();
            datenbank.einstellung_setzen(s("irgendwas"), QString::number(vorher + 1));
        } else {
            QFAIL(qPrintable(schritt));
        }
        datenbank.con.commit();
    }

    // A deleted article leaves list and count, and with it the highlight: nothing else slips
    // into its place. In both views.
    void geloescht_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::newRow("gruppiert") << s("gruppe");
        QTest::newRow("einzeln") << s("einzeln");
    }
    void geloescht() {
        QFETCH(QString, ansicht);
        Aufbau a;
        layouthilfe::_auswahl_setzen(a.halter.findChild<QComboBox*>(s("ansichtswahl")), ansicht);
        for (const char* nummer : {"A-1", "B-1", "C-1"}) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s(nummer);
            neu.url = s("https://www.shop-a.test/") + s(nummer);
            a.datenbank->artikel_anlegen(neu);
        }
        a.liste->tabelle_laden();
        a.liste->fremde_aenderungen_beobachten(60000);
        QVERIFY(a.wecker() && a.wecker()->isActive());
        QCOMPARE(a.tabelle->rowCount(), 3);
        QVERIFY2(a.zaehler().contains(s("3 Artikel")), qPrintable(a.zaehler()));
        const QStringList vorher = a.kennungen();
        // B-1 highlighted, C-1 selected with it.
        a.tabelle->setCurrentCell(1, 2);
        a.tabelle->selectRow(2);
        a.tabelle->setCurrentCell(1, 2, QItemSelectionModel::Select);
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        const std::size_t bauten = a.liste->_gruppenbauten();

        im_zweiten_prozess(a, "loeschen_b");
        // The rows are read beside the window: until they are in, the list stays as it was.
        a.wecken();
        QVERIFY(a.liste->liest_nebenher());
        QCOMPARE(a.tabelle->rowCount(), 3);
        QVERIFY(QTest::qWaitFor([&] { return geladen.count() > 0; }, 30000));
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(a.kennungen(), (QStringList{vorher[0], vorher[2]}));
        // The groups came with the read beside the window: none was built on its thread.
        QCOMPARE(a.liste->_gruppenbauten(), bauten);
        QVERIFY2(a.zaehler().contains(s("2 Artikel")), qPrintable(a.zaehler()));
        // The highlighted row is gone: nothing is highlighted, C-1 stays selected.
        QCOMPARE(a.tabelle->currentRow(), -1);
        QVERIFY(a.liste->aktuelle_ids().isEmpty());
        QCOMPARE(a.tabelle->selectionModel()->selectedRows().size(), 1);
        QVERIFY(a.tabelle->selectionModel()->isRowSelected(1, {}));
        QVERIFY(!a.tabelle->selectionModel()->isRowSelected(0, {}));

        // Nothing more written: the next looks reload nothing.
        for (int i = 0; i < 3; ++i) a.wecken();
        QCoreApplication::processEvents();
        QCOMPARE(geladen.count(), 1);
    }

    // A changed and an added article show; the highlighted one stays highlighted, also where
    // the new one comes before it.
    void geaendert_und_angelegt() {
        Aufbau a;
        layouthilfe::_auswahl_setzen(a.halter.findChild<QComboBox*>(s("ansichtswahl")), s("einzeln"));
        for (const char* nummer : {"A-1", "B-1"}) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s(nummer);
            neu.url = s("https://www.shop-a.test/") + s(nummer);
            neu.bezeichnung = s("Alt");
            a.datenbank->artikel_anlegen(neu);
        }
        a.liste->tabelle_laden();
        a.liste->fremde_aenderungen_beobachten(60000);
        const QString b = a.kennung(1);
        const QString a1 = a.kennung(0);
        a.tabelle->setCurrentCell(1, 3);
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);

        // Only a value changed, no row came or went.
        im_zweiten_prozess(a, "umbenennen");
        QVERIFY(a.nachsehen(0, geladen));
        QCOMPARE(a.designation(b), s("Umbenannt"));
        QCOMPARE(a.tabelle->currentRow(), 1);

        im_zweiten_prozess(a, "aendern_und_anlegen");
        QVERIFY(a.nachsehen(1, geladen));
        QCOMPARE(a.tabelle->rowCount(), 3);
        QVERIFY2(a.zaehler().contains(s("3 Artikel")), qPrintable(a.zaehler()));
        QCOMPARE(a.designation(a1), s("Neu benannt"));
        // A-0 sorts first: B-1 moved a row down and is still the highlighted one, same column.
        QCOMPARE(a.zeile_von(b), 2);
        QCOMPARE(a.tabelle->currentRow(), 2);
        QCOMPARE(a.tabelle->currentColumn(), 3);
    }

    // The retailer, profile and area choices, worked out of the rows the reloads read, list
    // what the store's own queries list (order, counts in the language's form, odd values),
    // and follow what another process adds at the next look.
    void filterlisten_wie_die_datenbank() {
        Aufbau a;
        db::Datenbank& d = *a.datenbank;
        QVERIFY(d.profil_anlegen(s("Zweit")).first);
        QVERIFY(d.profil_anlegen(s("Leer")).first);
        const QStringList hosts{s("www.shop-a.test"), s("Shop-B.test"), s("www.zett.test"), s("äpfel-markt.test"),
                                s("shop-a.test")};
        const QStringList bereiche{s(""), s("Obst"), s("obst"), s("Äpfel"), s(" Obst"), s("Zubehör"), s("Ω Sonder")};
        const QStringList profile{s("Standard"), s("Zweit"), s(""), s("Fehlt")};
        for (int i = 0; i < 1300; ++i) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = QStringLiteral("G-%1").arg(i % 400);
            neu.url = i % 97 == 0 ? s("kein-link") : s("https://") + hosts[i % hosts.size()] + QStringLiteral("/p%1").arg(i);
            const qint64 id = d.artikel_anlegen(neu);
            d.con.ausfuehren(u"UPDATE artikel SET bereich = ?, browserprofil = ? WHERE id = ?",
                             {bereiche[i % bereiche.size()], profile[i % profile.size()], id});
            if (i % 53 == 0) d.con.ausfuehren(u"UPDATE artikel SET bereich = NULL, browserprofil = NULL WHERE id = ?", {id});
        }
        d.con.commit();
        const auto eintraege = [&](const char* name) {
            QStringList liste;
            const auto* feld = a.halter.findChild<QComboBox*>(s(name));
            for (int i = 1; i < feld->count(); ++i) liste << feld->itemText(i) + u'=' + feld->itemData(i).toString();
            return liste;
        };
        const auto erwartet = [&](const char* name) {
            QStringList liste;
            const QString name_text = s(name);
            if (name_text == u"filter_shop")
                for (const auto& [domain, anzahl] : d.alle_domains())
                    liste << domain + s("  (") + basis::ganz_anzeige(anzahl) + u')' + u'=' + domain;
            else if (name_text == u"filter_profil")
                for (const db::Zeile& p : d.profile()) {
                    const QString n = db::als_text(p[u"name"]);
                    liste << n + s("  (") + basis::ganz_anzeige(db::als_ganz(p[u"artikel"]).value_or(0)) + u')' + u'=' + n;
                }
            else
                for (const QString& b : d.alle_bereiche()) liste << b + u'=' + b;
            return liste;
        };
        a.liste->_filterlisten_fuellen();
        for (const char* name : {"filter_shop", "filter_profil", "filter_bereich"}) QCOMPARE(eintraege(name), erwartet(name));
        QVERIFY(eintraege("filter_shop").size() >= 4);

        a.liste->tabelle_laden();
        a.liste->fremde_aenderungen_beobachten(60000);
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        im_zweiten_prozess(a, "neuer_haendler");
        QVERIFY(a.nachsehen(0, geladen));
        for (const char* name : {"filter_shop", "filter_profil", "filter_bereich"}) QCOMPARE(eintraege(name), erwartet(name));
        QVERIFY(eintraege("filter_shop").join(u'|').contains(s("neuer-haendler.test  (1)")));
        QVERIFY(eintraege("filter_bereich").contains(s("Neuer Bereich=Neuer Bereich")));
    }

    // Another process writes only a setting: the list reads beside the window, finds its rows
    // as they were and does not reload; a second start of this step, after a quit, the same.
    void anderswo_geschrieben() {
        Aufbau a;
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.url = s("https://www.shop-a.test/a1");
        a.datenbank->artikel_anlegen(neu);
        a.liste->tabelle_laden();
        a.liste->fremde_aenderungen_beobachten(60000);
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        for (int runde = 0; runde < 2; ++runde) {
            im_zweiten_prozess(a, "einstellung");
            a.wecken();
            QVERIFY(a.liste->liest_nebenher());
            // The read beside ends; the list stays as it was, and the next look reads nothing.
            QVERIFY(QTest::qWaitFor([&] { return !a.liste->liest_nebenher(); }, 30000));
            QCoreApplication::processEvents();
            a.wecken();
            QVERIFY(!a.liste->liest_nebenher());
            QCOMPARE(geladen.count(), 0);
        }
        QCOMPARE(a.tabelle->rowCount(), 1);
    }

    // Under an open dialog (which may act on a row of the list) the watch reads nothing; its
    // first look after the dialog closed reads and reloads.
    void nicht_unter_dialog() {
        Aufbau a;
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("B-1");
        neu.url = s("https://www.shop-a.test/b1");
        neu.bezeichnung = s("Alt");
        a.datenbank->artikel_anlegen(neu);
        layouthilfe::_auswahl_setzen(a.halter.findChild<QComboBox*>(s("ansichtswahl")), s("einzeln"));
        a.liste->tabelle_laden();
        a.liste->fremde_aenderungen_beobachten(60000);
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        im_zweiten_prozess(a, "umbenennen");
        {
            QDialog dialog;
            dialog.setModal(true);
            dialog.show();
            QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000));
            for (int i = 0; i < 3; ++i) a.wecken();
            QVERIFY(!a.liste->liest_nebenher());
            QCoreApplication::processEvents();
            QCOMPARE(geladen.count(), 0);
            QCOMPARE(a.designation(a.kennung(0)), s("Alt"));
        }
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        QVERIFY(a.nachsehen(0, geladen));
        QCOMPARE(a.designation(a.kennung(0)), s("Umbenannt"));
    }

    // What the own connection has not committed yet, a second connection would not see: the
    // reload reads on the own one then, and shows it.
    void eigenes_offen() {
        Aufbau a;
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.url = s("https://www.shop-a.test/a1");
        a.datenbank->artikel_anlegen(neu);
        layouthilfe::_auswahl_setzen(a.halter.findChild<QComboBox*>(s("ansichtswahl")), s("einzeln"));
        a.liste->tabelle_laden();
        im_zweiten_prozess(a, "einstellung");
        a.datenbank->con.ausfuehren(u"UPDATE artikel SET bezeichnung = 'Noch offen'");
        QVERIFY(a.datenbank->con.in_transaktion());
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        a.liste->tabelle_laden_nebenher();
        QVERIFY(!a.liste->liest_nebenher());
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(a.tabelle->item(0, vokabular::SPALTE_BEZEICHNUNG)->text(), s("Noch offen"));
        a.datenbank->con.commit();
    }
};

QTEST_MAIN(TestFremdeAenderungen)
#include "test_fremde_aenderungen.moc"
