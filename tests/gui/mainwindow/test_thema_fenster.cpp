// The main window's theme application across open windows and its own painted parts, the
// ribbon page switch, and the navigation the evaluation windows ask of the main window.
#include "aenderungsbericht/aenderungsbericht_dialog.h"
#include "artikelliste/artikelliste.h"
#include "basis/fehler.h"
#include "auswertungen/auswertungen_fenster.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/auswertungen_warten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "haendlerseite/haendlerseite.h"
#include "shopbefehle/shopbefehle.h"
#include "mainwindow/band.h"
#include "mainwindow/hauptfenster.h"
#include "sprache/sprache.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"
#include "vokabular/vokabular.h"
#include "zuverlaessigkeit/zuverlaessigkeit_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <tuple>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QString nicht_gebaut(const char* name) {
    return sprache::t("„{befehl}“ ist in dieser Programmversion noch nicht verfügbar.", {{u"befehl", sprache::t(s(name))}});
}

// A part of the window by its object name; null when there is none.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

QPushButton* reiterknopf(const Hauptfenster& f, const QString& seite) {
    return f.findChild<QPushButton*>(QStringLiteral("reiter_") + seite);
}

// The check-box delegate of the article table.
tabellen::HakenDelegate* haken(const Hauptfenster& f) {
    return qobject_cast<tabellen::HakenDelegate*>(
        teil<tabellen::ZoomTabelle>(f, "tabelle")->itemDelegateForColumn(vokabular::SPALTE_HAKEN));
}

// The key of the ribbon page whose tab is checked; empty when none is.
QString seite_von(const Hauptfenster& f) {
    for (const auto& seite : mainwindow::_bandinhalt())
        if (reiterknopf(f, seite.schluessel)->isChecked()) return seite.schluessel;
    return QString();
}

// The repair the reliability cockpit asks for when it is accepted.
void reparieren(Hauptfenster& f, const QString& aktion, const QString& domain) {
    QDialog cockpit;
    cockpit.setProperty("reparatur", QStringList{aktion, domain});
    f._zuverlaessigkeit_beendet(QDialog::Accepted, &cockpit);
}

QString gespeichert(Hauptfenster& f, const char* schluessel) {
    return f.db->einstellung(s(schluessel), s("<fehlt>"));
}

// A window that restyles itself; `werfen` makes its refresh fail.
class EigenesFenster : public QDialog {
    Q_OBJECT

public:
    explicit EigenesFenster(bool werfen = false) : werfen_(werfen) {
        // Would change if the palette were handed down to this window as well.
        kind = new QLabel(this);
        kind->setProperty("dunkel", QVariant(false));
    }
    QList<bool> aufrufe;
    QLabel* kind = nullptr;

public slots:
    void thema_aktualisieren(bool dunkel) {
        aufrufe << dunkel;
        if (werfen_) throw basis::Laufzeitfehler(s("kaputt"));
    }

private:
    bool werfen_;
};

// A plain window: takes the palette through the hand-over.
struct SchlichtesFenster {
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    QLabel* kind = new QLabel(dialog.get());
    SchlichtesFenster() { kind->setProperty("dunkel", QVariant(false)); }
};

// One article, so the article list (not the empty start page) is the centre's page.
void ein_artikel() {
    db::Datenbank d;
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = s("A-1");
    neu.url = s("https://www.shop-a.test/a1");
    d.artikel_anlegen(neu);
    d.schliessen();
}

// Sources of the retailer page: a.de read in "Standard" and "Filiale 1" (so its row opens
// by itself with two market rows), b.de in "Standard".
void haendlerquellen() {
    db::Datenbank d;
    for (const auto& [nummer, url, profil] : {std::tuple{"A-1", "https://a.de/1", "Standard"},
                                               std::tuple{"A-2", "https://a.de/2", "Filiale 1"},
                                               std::tuple{"B-1", "https://b.de/1", "Standard"}}) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.url = s(url);
        neu.browserprofil = s(profil);
        d.artikel_anlegen(neu);
    }
    d.schliessen();
}

QList<int> gewaehlte_zeilen(QTableWidget* tabelle) {
    QList<int> zeilen;
    for (const QModelIndex& index : tabelle->selectionModel()->selectedRows()) zeilen << index.row();
    return zeilen;
}

// Puts `kennung` into the search field first (the reload it causes happens now), then writes
// the table rows, so the navigation finds the field unchanged and searches these rows.
void artikelzeilen(Hauptfenster& f, const QString& kennung, const QList<QStringList>& zeilen) {
    teil<QLineEdit>(f, "suche")->setText(kennung);
    auto* tabelle = teil<tabellen::ZoomTabelle>(f, "tabelle");
    tabelle->clearSelection();
    tabelle->setRowCount(int(zeilen.size()));
    for (int z = 0; z < zeilen.size(); ++z)
        for (int sp = 0; sp < zeilen[z].size(); ++sp)
            if (!zeilen[z][sp].isNull()) tabelle->setItem(z, sp, new QTableWidgetItem(zeilen[z][sp]));
}

}  // namespace

class TestThemaFenster : public QObject {
    Q_OBJECT

private slots:
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() {
        basis::fehlermelder_setzen(nullptr);
        ordner.reset();
    }

    // ---- theme application

    void wechsel_hin_und_zurueck() {
        Hauptfenster f(false);
        auto* btn_thema = teil<QPushButton>(f, "btn_thema");
        auto* tabelle = teil<tabellen::ZoomTabelle>(f, "tabelle");
        auto* diagramm = teil<Verlaufsdiagramm>(f, "diagramm");
        QVERIFY(!f.dunkel());
        QCOMPARE(btn_thema->text(), sprache::t("Dunkelmodus"));

        btn_thema->click();
        QVERIFY(f.dunkel());
        QCOMPARE(gespeichert(f, "thema"), s("dunkel"));
        QCOMPARE(btn_thema->text(), sprache::t("Hellmodus"));
        QCOMPARE(&f.farben(), &theme::palette(true));
        QVERIFY(theme::ist_dunkel());
        QCOMPARE(qApp->styleSheet(), theme::stylesheet(true));
        auto* kopf = dynamic_cast<tabellen::AuswahlKopf*>(tabelle->horizontalHeader());
        QVERIFY(kopf);
        QCOMPARE(kopf->farben(), theme::DUNKEL);
        QCOMPARE(haken(f)->farben(), theme::DUNKEL);
        QCOMPARE(tabelle->fokusfarbe(), QColor(theme::DUNKEL.at(s("akzent"))));
        QCOMPARE(diagramm->farben, theme::DUNKEL);
        // The checked tab's icon colour follows the palette through the icon painter.
        QVERIFY(!reiterknopf(f, s("artikel"))->icon().isNull());

        btn_thema->click();
        QVERIFY(!f.dunkel());
        QCOMPARE(gespeichert(f, "thema"), s("hell"));
        QCOMPARE(btn_thema->text(), sprache::t("Dunkelmodus"));
        QCOMPARE(&f.farben(), &theme::palette(false));
        QCOMPARE(qApp->styleSheet(), theme::stylesheet(false));
        QCOMPARE(kopf->farben(), theme::HELL);
        QCOMPARE(diagramm->farben, theme::HELL);
    }

    void schalter_nur_bei_anderem_stand() {
        Hauptfenster f(false);
        auto* schalter_thema = teil<QAbstractButton>(f, "schalter_thema");
        f.db->einstellung_setzen(s("thema"), s("unberuehrt"));
        emit schalter_thema->toggled(false);
        QVERIFY(!f.dunkel());
        QCOMPARE(gespeichert(f, "thema"), s("unberuehrt"));
        emit schalter_thema->toggled(true);
        QVERIFY(f.dunkel());
        QCOMPARE(gespeichert(f, "thema"), s("dunkel"));
    }

    // A theme that cannot be stored is not shown: window, application and switch stay light,
    // and the status line says why. Once the store works again the switch works too.
    void speichern_scheitert_data() {
        QTest::addColumn<QString>("wie");
        QTest::newRow("Schalter") << "schalter";
        QTest::newRow("Knopf") << "knopf";
    }
    void speichern_scheitert() {
        QFETCH(QString, wie);
        Hauptfenster f(false);
        auto* schalter_thema = teil<QAbstractButton>(f, "schalter_thema");
        auto* btn_thema = teil<QPushButton>(f, "btn_thema");
        auto* meldung = teil<QLabel>(f, "meldung");
        // The store refuses the write, as a read-only data folder does.
        f.db->con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE UPDATE ON einstellungen WHEN NEW.schluessel = 'thema' "
                             u"BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
        const auto umschalten = [&] {
            if (wie == QLatin1String("schalter")) schalter_thema->click();
            else btn_thema->click();
        };
        umschalten();
        QVERIFY(!f.dunkel());
        QVERIFY(!schalter_thema->isChecked());
        QCOMPARE(&f.farben(), &theme::palette(false));
        QCOMPARE(qApp->styleSheet(), theme::stylesheet(false));
        QCOMPARE(btn_thema->text(), sprache::t("Dunkelmodus"));
        QVERIFY2(meldung->text().startsWith(s("Das Erscheinungsbild konnte nicht gespeichert werden und bleibt unverändert: ")),
                 qPrintable(meldung->text()));
        QCOMPARE(gespeichert(f, "thema"), s("hell"));

        f.db->con.ausfuehren(u"DROP TRIGGER sperre");
        umschalten();
        QVERIFY(f.dunkel());
        QVERIFY(schalter_thema->isChecked());
        QCOMPARE(gespeichert(f, "thema"), s("dunkel"));
    }

    void andere_fenster() {
        Hauptfenster f(false);
        auto* btn_thema = teil<QPushButton>(f, "btn_thema");
        EigenesFenster eigen;
        SchlichtesFenster schlicht;

        btn_thema->click();
        QCOMPARE(eigen.aufrufe, QList<bool>{true});
        // Restyled itself: the hand-over did not touch it.
        QCOMPARE(eigen.kind->property("dunkel").toBool(), false);
        QCOMPARE(schlicht.kind->property("dunkel").toBool(), true);

        btn_thema->click();
        QCOMPARE(eigen.aufrufe, (QList<bool>{true, false}));
        QCOMPARE(schlicht.kind->property("dunkel").toBool(), false);
    }

    void fehler_eines_fensters_haelt_die_anderen_nicht_auf() {
        QStringList gemeldet;
        basis::fehlermelder_setzen([&](const QString& ort, const QString& meldung) { gemeldet << ort + u':' + meldung; });
        Hauptfenster f(false);
        // Several of each, so the broken one comes before some of the others whatever order
        // the toolkit lists them in.
        EigenesFenster kaputt(true);
        EigenesFenster eigen_a, eigen_b;
        SchlichtesFenster schlicht_a, schlicht_b;

        teil<QPushButton>(f, "btn_thema")->click();
        QCOMPARE(kaputt.aufrufe, QList<bool>{true});
        QCOMPARE(eigen_a.aufrufe, QList<bool>{true});
        QCOMPARE(eigen_b.aufrufe, QList<bool>{true});
        QVERIFY(schlicht_a.kind->property("dunkel").toBool());
        QVERIFY(schlicht_b.kind->property("dunkel").toBool());
        QCOMPARE(gemeldet, QStringList{s("thema_aktualisieren:kaputt")});
        // The steps after the windows ran too.
        QCOMPARE(teil<Verlaufsdiagramm>(f, "diagramm")->farben, theme::DUNKEL);
        QCOMPARE(haken(f)->farben(), theme::DUNKEL);
    }

    // A list whose table is not built yet keeps the palette it is handed; the table takes it
    // over when it is built (header box, check boxes, focus colour).
    void ohne_tabelle_nur_die_palette() {
        db::Datenbank datenbank;
        QWidget halter;
        auto* liste = new artikelliste::Artikelliste(datenbank, theme::HELL, &halter);
        liste->farben_setzen(theme::DUNKEL);
        QVERIFY(!liste->tabelle());
        tabellen::ZoomTabelle* tabelle = liste->tabelle_bauen(&halter);
        QCOMPARE(dynamic_cast<tabellen::AuswahlKopf*>(tabelle->horizontalHeader())->farben(), theme::DUNKEL);
        QCOMPARE(qobject_cast<tabellen::HakenDelegate*>(tabelle->itemDelegateForColumn(vokabular::SPALTE_HAKEN))->farben(),
                 theme::DUNKEL);
        QCOMPARE(tabelle->fokusfarbe(), QColor(theme::DUNKEL.at(s("akzent"))));
        // A later palette reaches all three.
        liste->farben_setzen(theme::HELL);
        QCOMPARE(dynamic_cast<tabellen::AuswahlKopf*>(tabelle->horizontalHeader())->farben(), theme::HELL);
        QCOMPARE(tabelle->fokusfarbe(), QColor(theme::HELL.at(s("akzent"))));
    }

    // ---- page switching

    void seite_waehlen_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("seite");
        QTest::addColumn<int>("stapelseite");  // -1: not the retailer page
        QTest::newRow("artikel") << "artikel" << "artikel" << -1;
        QTest::newRow("abfrage-heisst-artikel") << "abfrage" << "artikel" << -1;
        QTest::newRow("haendler") << "shops" << "shops" << 2;
        QTest::newRow("auswertung") << "auswertung" << "auswertung" << -1;
        QTest::newRow("import") << "import" << "import" << -1;
        QTest::newRow("hilfe") << "hilfe" << "hilfe" << -1;
        QTest::newRow("unbekannt") << "preise" << "artikel" << -1;
        QTest::newRow("leer") << "" << "artikel" << -1;
        // Keys are compared exactly.
        QTest::newRow("gross") << "Shops" << "artikel" << -1;
    }
    void seite_waehlen() {
        QFETCH(QString, schluessel);
        QFETCH(QString, seite);
        QFETCH(int, stapelseite);
        ein_artikel();
        Hauptfenster f(false);
        auto* stapel = teil<QStackedWidget>(f, "stapel");
        f.reiter_waehlen(s("shops"));
        f.reiter_waehlen(schluessel);
        QCOMPARE(seite_von(f), seite);
        QCOMPARE(gespeichert(f, "reiter"), seite);
        const auto seiten = mainwindow::_bandinhalt();
        QCOMPARE(seiten.size(), size_t(5));
        for (const auto& eintrag : seiten) {
            QCOMPARE(reiterknopf(f, eintrag.schluessel)->isChecked(), eintrag.schluessel == seite);
            QCOMPARE(!f.findChild<QWidget*>(QStringLiteral("band_") + eintrag.schluessel)->isHidden(),
                     eintrag.schluessel == seite);
        }
        if (stapelseite >= 0)
            QCOMPARE(stapel->currentIndex(), stapelseite);
        else
            QCOMPARE(stapel->currentIndex(), 1);
    }

    void gespeicherte_seite_beim_start() {
        ein_artikel();
        {
            db::Datenbank d;
            d.einstellung_setzen(s("reiter"), s("shops"));
            d.schliessen();
        }
        Hauptfenster f(false);
        QCOMPARE(seite_von(f), s("shops"));
        QVERIFY(reiterknopf(f, s("shops"))->isChecked());
        QCOMPARE(teil<QStackedWidget>(f, "stapel")->currentIndex(), 2);
    }

    void erneuter_klick_bleibt() {
        Hauptfenster f(false);
        f.reiter_waehlen(s("auswertung"));
        f.db->einstellung_setzen(s("reiter"), s("x"));
        reiterknopf(f, s("auswertung"))->click();
        QCOMPARE(seite_von(f), s("auswertung"));
        QVERIFY(reiterknopf(f, s("auswertung"))->isChecked());
        QCOMPARE(gespeichert(f, "reiter"), s("auswertung"));
    }

    // ---- evaluation dialogs: opening

    void dialoge_oeffnen() {
        testbib::Antworten antworten;
        Hauptfenster f(false);
        f.bericht_zeigen();
        f.zuverlaessigkeit_zeigen();
        QVERIFY(antworten.nicht_gebaut().isEmpty());
        // Both commands open their dialogs as work windows.
        QVERIFY(f.findChild<aenderungsbericht::AenderungsberichtDialog*>());
        QVERIFY(f.findChild<zuverlaessigkeit::ZuverlaessigkeitsDialog*>());
    }

    // One evaluations window: the cockpit button shows it; after the user closed it, the next
    // call shows that same window again with its data gathered anew.
    void auswertungsfenster_nur_einmal() {
        // A window of its own on the taskbar: no child of the main window.
        const auto offene = [] {
            QList<auswertungen::AuswertungenFenster*> liste;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* a = qobject_cast<auswertungen::AuswertungenFenster*>(w)) liste << a;
            return liste;
        };
        Hauptfenster f(false);
        f.auswertungen_zeigen();
        const auto fenster = offene();
        QCOMPARE(fenster.size(), 1);
        auswertungen::AuswertungenFenster* cockpit = fenster.at(0);
        QVERIFY(testbib::geladen(*cockpit));
        QVERIFY(cockpit->isVisible());
        cockpit->close();
        QVERIFY(!cockpit->isVisible());

        QSignalSpy gesammelt(cockpit, &auswertungen::AuswertungenFenster::ladung_beendet);
        f.auswertungen_zeigen();
        QCOMPARE(offene(), fenster);
        QVERIFY(cockpit->isVisible());
        QVERIFY(gesammelt.count() > 0 || gesammelt.wait(60000));
    }

    // ---- reliability repair

    void reparatur_data() {
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QList<int>>("zeilen");  // selected retailer rows afterwards
        QTest::addColumn<QString>("schritt");
        // Row 0 a.de's own row (open: two profiles), rows 1 and 2 its market rows, row 3 b.de.
        QTest::newRow("suche") << "suche" << "a.de" << QList<int>{0} << "suche:a.de";
        QTest::newRow("preisstelle") << "preisstelle" << "b.de" << QList<int>{3} << "vorlagen:b.de";
        QTest::newRow("anmeldung") << "anmeldung" << "a.de" << QList<int>{0} << "shop:Standard|https://a.de/1";
        QTest::newRow("unbekannte-aktion") << "" << "b.de" << QList<int>{3} << "shop:Standard|https://b.de/1";
        // No row of the retailer: the page's first row stays selected and no step starts, as
        // it would act on that other retailer; the status line says why.
        QTest::newRow("keine-zeile") << "suche" << "x.de" << QList<int>{0} << "";
        // Host labels, not parts of text: "de" is no retailer of the list.
        QTest::newRow("teilstueck") << "preisstelle" << "de" << QList<int>{0} << "";
        // The reliability cockpit's key for sources without a retailer address.
        QTest::newRow("ohne händler, suche") << "suche" << "unbekannt" << QList<int>{0} << "";
        QTest::newRow("ohne händler, anmeldung") << "anmeldung" << "unbekannt" << QList<int>{0} << "";
    }
    void reparatur() {
        QFETCH(QString, aktion);
        QFETCH(QString, domain);
        QFETCH(QList<int>, zeilen);
        QFETCH(QString, schritt);
        testbib::Antworten antworten;
        haendlerquellen();
        QStringList schritte;
        haendlerseite::suchvorlage_oeffnen_setzen(
            [&schritte](db::Datenbank&, const QString& d, QWidget*) { schritte << s("suche:") + d; });
        shopbefehle::vorlagen_fabrik_setzen([&schritte](QWidget*, db::Datenbank&, const QString& d) {
            schritte << s("vorlagen:") + d;
            return shopbefehle::Vorlagenergebnis{};
        });
        shopbefehle::shopfenster_fabrik_setzen([&schritte](QWidget* eltern, const QString& url, db::Datenbank*, const QString& profil) {
            schritte << s("shop:") + profil + s("|") + url;
            return new QDialog(eltern);
        });
        {
            Hauptfenster f(false);
            auto* shoptabelle = teil<QTableWidget>(f, "shoptabelle");
            reparieren(f, aktion, domain);
            QCOMPARE(seite_von(f), s("shops"));
            QCOMPARE(gewaehlte_zeilen(shoptabelle), zeilen);
            for (const QString& text : antworten.nicht_gebaut()) schritte << text;
            if (schritt.isEmpty())
                QCOMPARE(teil<QLabel>(f, "meldung")->text(),
                         s("„%1“ steht nicht in der Händlerliste – die Reparatur braucht einen Händler.").arg(domain));
        }
        haendlerseite::suchvorlage_oeffnen_setzen({});
        shopbefehle::shopfenster_fabrik_setzen({});
        shopbefehle::vorlagen_fabrik_setzen({});
        const QStringList erwartet = schritt.isEmpty()          ? QStringList{}
                                     : schritt.contains(u':') ? QStringList{schritt}
                                                              : QStringList{nicht_gebaut(schritt.toUtf8().constData())};
        QCOMPARE(schritte, erwartet);
    }

    void reparatur_ohne_domain() {
        testbib::Antworten antworten;
        Hauptfenster f(false);
        auto* meldung = teil<QLabel>(f, "meldung");
        f.reiter_waehlen(s("auswertung"));
        meldung->setText(s("vorher"));
        reparieren(f, s("suche"), QString());
        QCOMPARE(seite_von(f), s("auswertung"));
        QCOMPARE(meldung->text(), s("vorher"));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    void cockpit_ende_data() {
        QTest::addColumn<int>("ergebnis");
        QTest::addColumn<QVariant>("reparatur");
        QTest::addColumn<bool>("repariert");
        QTest::newRow("angenommen") << int(QDialog::Accepted) << QVariant(QStringList{s("suche"), s("b.de")}) << true;
        QTest::newRow("abgelehnt") << int(QDialog::Rejected) << QVariant(QStringList{s("suche"), s("b.de")}) << false;
        QTest::newRow("ohne-wahl") << int(QDialog::Accepted) << QVariant() << false;
        QTest::newRow("leere-liste") << int(QDialog::Accepted) << QVariant(QStringList{}) << false;
    }
    void cockpit_ende() {
        QFETCH(int, ergebnis);
        QFETCH(QVariant, reparatur);
        QFETCH(bool, repariert);
        testbib::Antworten antworten;
        haendlerquellen();
        QStringList gesucht;
        haendlerseite::suchvorlage_oeffnen_setzen([&gesucht](db::Datenbank&, const QString& d, QWidget*) { gesucht << d; });
        Hauptfenster f(false);
        auto* shoptabelle = teil<QTableWidget>(f, "shoptabelle");
        auto* meldung = teil<QLabel>(f, "meldung");
        f.reiter_waehlen(s("auswertung"));
        meldung->setText(s("vorher"));
        QDialog cockpit;
        cockpit.setProperty("reparatur", reparatur);
        f._zuverlaessigkeit_beendet(ergebnis, &cockpit);
        QCOMPARE(seite_von(f), repariert ? s("shops") : s("auswertung"));
        QCOMPARE(gewaehlte_zeilen(shoptabelle), repariert ? QList<int>{3} : QList<int>{});
        haendlerseite::suchvorlage_oeffnen_setzen({});
        QCOMPARE(gesucht, repariert ? QStringList{s("b.de")} : QStringList{});
        QCOMPARE(antworten.nicht_gebaut(), QStringList{});
        QCOMPARE(meldung->text(), s("vorher"));
    }

    // ---- showing an article from the evaluations window

    void artikel_zeigen_data() {
        QTest::addColumn<QString>("kennung");
        QTest::addColumn<int>("zeile");  // -1: no match
        QTest::newRow("gleich") << "A-100" << 1;
        // Trimmed and fully case-folded on both sides.
        QTest::newRow("blanks-und-grossbuchstaben") << "  ABC-STRASSE " << 2;
        // A hidden column counts too; the first matching row wins.
        QTest::newRow("versteckte-spalte") << "intern-7" << 0;
        // Equality only, not a part of the text.
        QTest::newRow("teil") << "A-10" << -1;
        QTest::newRow("fremd") << "Z-999" << -1;
    }
    void artikel_zeigen() {
        QFETCH(QString, kennung);
        QFETCH(int, zeile);
        basis::TestUhr uhr;
        Hauptfenster f(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(f, "tabelle");
        auto* meldung = teil<QLabel>(f, "meldung");
        f.reiter_waehlen(s("shops"));
        tabelle->setColumnHidden(5, true);
        artikelzeilen(f, kennung,
                      {{QString(), s("Schraube"), s("X-1"), QString(), QString(), s("intern-7")},
                       {QString(), s("Mutter"), s("a-100")},
                       {QString(), s("Scheibe"), s("abc-straße"), QString(), QString(), s("intern-7")}});
        meldung->setText(s("vorher"));
        uhr.zuruecksetzen_protokoll();

        f._cockpit_artikel_oeffnen(kennung);
        QCOMPARE(seite_von(f), s("artikel"));
        QCOMPARE(teil<QLineEdit>(f, "suche")->text(), kennung);
        QCOMPARE(tabelle->rowCount(), 3);
        if (zeile >= 0) {
            QCOMPARE(gewaehlte_zeilen(tabelle), QList<int>{zeile});
            QCOMPARE(meldung->text(), s("vorher"));
        } else {
            QCOMPARE(gewaehlte_zeilen(tabelle), QList<int>{});
            QCOMPARE(meldung->text(),
                     sprache::t("Kein Artikel in der Liste passt zu „{kennung}“.", {{u"kennung", kennung}}));
        }
        QVERIFY(f.isVisible());
        QCOMPARE(uhr.registrierte().count(80), 1);
        uhr.vorspulen(80);
        QVERIFY(f.isVisible());
    }

    void artikel_zeigen_leere_tabelle() {
        basis::TestUhr uhr;
        Hauptfenster f(false);
        artikelzeilen(f, s("A-1"), {});
        uhr.zuruecksetzen_protokoll();
        f._cockpit_artikel_oeffnen(s("A-1"));
        QCOMPARE(gewaehlte_zeilen(teil<tabellen::ZoomTabelle>(f, "tabelle")), QList<int>{});
        QCOMPARE(teil<QLabel>(f, "meldung")->text(), sprache::t("Kein Artikel in der Liste passt zu „{kennung}“.", {{u"kennung", s("A-1")}}));
        QVERIFY(f.isVisible());
        QCOMPARE(uhr.registrierte().count(80), 1);
    }

    void leere_kennung_tut_nichts() {
        basis::TestUhr uhr;
        Hauptfenster f(false);
        auto* suche = teil<QLineEdit>(f, "suche");
        f.reiter_waehlen(s("hilfe"));
        suche->setText(s("alt"));
        uhr.zuruecksetzen_protokoll();
        f._cockpit_artikel_oeffnen(QString());
        QCOMPARE(seite_von(f), s("hilfe"));
        QCOMPARE(suche->text(), s("alt"));
        QVERIFY(!f.isVisible());
        QCOMPARE(uhr.registrierte(), QList<int>{});
    }

    void minimiert_nach_vorne() {
        Hauptfenster f(false);
        f.showMinimized();
        QVERIFY(f.isMinimized());
        f.nach_vorne();
        QVERIFY(!f.isMinimized());
        QVERIFY(f.isVisible());
    }

private:
    std::unique_ptr<testbib::Datenordner> ordner;
};

QTEST_MAIN(TestThemaFenster)
#include "test_thema_fenster.moc"
