// The tutorials on a real main window: the dialog and its three entries, the hand-over from a
// choice to its start, the two main-window tours with their targets and page switches, one
// tour at a time, and the offer at the first start.
#include "tutorials_umfeld.h"

#include "hilfebefehle/hilfebefehle.h"
#include "rundgang/rundgang.h"
#include "sprache/sprache.h"
#include "tabellen/zoomtabelle.h"
#include "theme/tooltip.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

using tutorialtest::Dialogwache;
using tutorialtest::s;
using tutorialtest::Umfeld;

namespace {

const QStringList SEITEN = {s("artikel"), s("shops"), s("auswertung"), s("import"), s("hilfe")};

// The page whose tab is checked.
QString seite(const Umfeld& u) {
    for (const QString& schluessel : SEITEN) {
        auto* knopf = u.fenster->findChild<QPushButton*>(s("reiter_") + schluessel);
        if (knopf && knopf->isChecked()) return schluessel;
    }
    return QString();
}

// A tour target by the name the tables below give it.
QWidget* ziel(const Umfeld& u, const QString& name) {
    if (name.isEmpty()) return nullptr;
    if (name == u"tabelle") return u.fenster->findChild<tabellen::ZoomTabelle*>(name);
    if (name == u"shoptabelle") return u.fenster->findChild<QTableWidget*>(name);
    return u.fenster->findChild<QPushButton*>(name);
}

// Where the overlay frames `w`: its geometry in the overlay, 6 px around.
QRect rahmen_um(rundgang::Rundgang* tour, QWidget* w) {
    return QRect(tour->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->size()).adjusted(-6, -6, 6, 6);
}

void eine_quelle(db::Datenbank& d) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = s("A-1");
    neu.url = s("https://www.shop-a.test/p/1");
    d.artikel_anlegen(neu);
}

struct Schrittbild {
    QString titel;
    QString ziel;   // empty: no highlighted widget
    QString seite;  // the page shown while the step is up
};

// Checks the shown step: title, counter, the page and the frame at the target (after the
// overlay's re-measurements on the program's clock).
void pruefe_schritt(Umfeld& u, rundgang::Rundgang* tour, int nummer, const Schrittbild& bild) {
    u.uhr->vorspulen(80);
    QCOMPARE(tour->schritt(), nummer);
    QCOMPARE(tour->titel_label->text(), bild.titel);
    QCOMPARE(seite(u), bild.seite);
    QWidget* w = ziel(u, bild.ziel);
    if (bild.ziel.isEmpty()) {
        QVERIFY(tour->loch().isNull());
    } else {
        QVERIFY2(w, qPrintable(bild.ziel));
        QVERIFY2(w->isVisible(), qPrintable(bild.ziel));
        QCOMPARE(tour->loch(), rahmen_um(tour, w));
    }
}

}  // namespace

class TestTutorials : public QObject {
    Q_OBJECT

private slots:
    // ---- the dialog

    void dialog_aufbau() {
        Umfeld u;
        QVERIFY(u.tutorials);
        QStringList titel;
        QString fenstertitel;
        int breite = 0;
        QMargins raender;
        int abstand = -1;
        QStringList reihe;  // the layout's widgets top to bottom: kind | text | rolle | tool tip
        QString schliessen;
        Dialogwache wache([&](QDialog* d) {
            fenstertitel = d->windowTitle();
            breite = d->minimumWidth();
            auto* spalte = qobject_cast<QVBoxLayout*>(d->layout());
            QVERIFY(spalte);
            raender = spalte->contentsMargins();
            abstand = spalte->spacing();
            for (int i = 0; i < spalte->count(); ++i) {
                QWidget* w = spalte->itemAt(i)->widget();
                if (auto* l = qobject_cast<QLabel*>(w))
                    reihe << s("label|") + l->text() + u'|' + l->property("rolle").toString() + u'|' +
                                 (l->wordWrap() ? s("umbruch") : s("-"));
                else if (auto* k = qobject_cast<QPushButton*>(w))
                    reihe << s("knopf|") + k->text() + u'|' + k->property("rolle").toString() + u'|' + k->toolTip();
                else if (auto* box = qobject_cast<QDialogButtonBox*>(w)) {
                    reihe << s("box");
                    QCOMPARE(box->buttons().size(), 1);
                    schliessen = box->button(QDialogButtonBox::Close)->text();
                }
            }
            box_schliessen(d);
        });
        u.teil<QPushButton>("btn_rundgang")->click();
        QCOMPARE(wache.geoeffnet, 1);
        QCOMPARE(fenstertitel, s("Tutorials"));
        QCOMPARE(breite, 460);
        QCOMPARE(raender, QMargins(18, 16, 18, 14));
        QCOMPARE(abstand, 8);
        const auto eintrag = [](const char* t, const char* b) {
            return QStringList{s("knopf|▶  ") + s(t) + s("|haupt|") + theme::fremdtext_tooltip(s(b)),
                               s("label|") + s(b) + s("|hinweis|umbruch")};
        };
        const QStringList erwartet =
            QStringList{s("label|Was möchten Sie lernen?|ueberschrift|-"),
                        s("label|Jeden Teil können Sie einzeln starten – Sie müssen nicht das ganze Tutorial "
                          "durchklicken.|hinweis|umbruch")} +
            eintrag("Überblick über das Programm", "Ein kurzer Rundgang durch die wichtigsten Stellen.") +
            eintrag("Ersten Artikel anlegen (geführt)", "Öffnet das Artikelfenster und führt Sie Feld für Feld durch.") +
            eintrag("Händler einrichten (inkl. Märkte / Profile)",
                    "Händler hinzufügen, anmelden, Felder erkennen, den Marktwechsel schulen und nur benötigte "
                    "Marktprofile speichern.") +
            QStringList{s("box")};
        QCOMPARE(reihe, erwartet);
        QCOMPARE(schliessen, s("Schließen"));
        // Made anew for each call and gone after its run.
        QVERIFY(!u.fenster->findChild<QDialog*>(s("tutorials")));
    }

    // Every way of closing the dialog starts nothing and writes nothing.
    void schliessen_startet_nichts_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("Schließen") << s("knopf");
        QTest::newRow("Esc") << s("esc");
        QTest::newRow("Fensterkreuz") << s("kreuz");
    }
    void schliessen_startet_nichts() {
        QFETCH(QString, weg);
        Umfeld u(s("0"));
        Dialogwache wache([&](QDialog* d) {
            if (weg == u"knopf")
                box_schliessen(d);
            else if (weg == u"esc")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        u.uhr->zuruecksetzen_protokoll();
        u.fenster->tutorial_hub();
        QCOMPARE(wache.geoeffnet, 1);
        QVERIFY(!u.uhr->registrierte().contains(tutorials::Tutorials::UEBERGABE_MS));
        u.uhr->vorspulen(1000);
        QVERIFY(!u.tutorials->laufender_rundgang());
        QVERIFY(!u.fenster->findChild<rundgang::Rundgang*>());
        QCOMPARE(u.mark(), s("0"));
    }

    // A choice closes the dialog; its tour starts 150 ms later and marks the tutorials as done.
    void wahl_startet_nach_uebergabe_data() {
        QTest::addColumn<QString>("knopf");
        QTest::addColumn<int>("schritte");
        QTest::addColumn<QString>("erster_titel");
        QTest::newRow("Überblick") << s("tutorial_1") << 9 << s("Kurzer Rundgang");
        QTest::newRow("Händler") << s("tutorial_3") << 7 << s("Die Händlerliste");
    }
    void wahl_startet_nach_uebergabe() {
        QFETCH(QString, knopf);
        QFETCH(int, schritte);
        QFETCH(QString, erster_titel);
        Umfeld u(s("0"));
        QPointer<QDialog> dialog;
        Dialogwache wache([&](QDialog* d) {
            dialog = d;
            d->findChild<QPushButton*>(knopf)->click();
        });
        u.fenster->tutorial_hub();
        QCOMPARE(wache.geoeffnet, 1);
        QVERIFY(dialog.isNull());
        u.uhr->vorspulen(tutorials::Tutorials::UEBERGABE_MS - 1);
        QVERIFY(!u.tutorials->laufender_rundgang());
        QCOMPARE(u.mark(), s("0"));
        u.uhr->vorspulen(1);
        rundgang::Rundgang* tour = u.tutorials->laufender_rundgang();
        QVERIFY(tour);
        QVERIFY(tour->isVisible());
        QCOMPARE(tour->parentWidget(), u.fenster.get());
        QCOMPARE(tour->anzahl(), schritte);
        QCOMPARE(tour->titel_label->text(), erster_titel);
        QCOMPARE(u.mark(), s("1"));
    }

    // ---- the tours

    // Started while the retailer page is shown: steps 1 and 2 stay there, step 3 switches to
    // the article page before it frames its button, steps 7 to 9 switch nothing.
    void ueberblick() {
        Umfeld u(s("1"), false, true, eine_quelle);
        u.fenster->reiter_waehlen(s("shops"));
        u.tutorials->programm_rundgang();
        rundgang::Rundgang* tour = u.tutorials->laufender_rundgang();
        QVERIFY(tour);
        QCOMPARE(tour->anzahl(), 9);
        const std::vector<Schrittbild> bilder = {
            {s("Kurzer Rundgang"), QString(), s("shops")},
            {s("Die Reiter oben"), s("reiter_artikel"), s("shops")},
            {s("Artikel anlegen"), s("btn_neu"), s("artikel")},
            {s("Marktvergleich"), s("btn_marktvergleich"), s("artikel")},
            {s("Preise aktualisieren"), s("btn_alle"), s("artikel")},
            {s("Die Artikelliste"), s("tabelle"), s("artikel")},
            {s("Händler einrichten"), s("reiter_shops"), s("artikel")},
            {s("Auswertung"), s("reiter_auswertung"), s("artikel")},
            {s("Hilfe & Handbuch"), s("reiter_hilfe"), s("artikel")},
        };
        for (int i = 0; i < static_cast<int>(bilder.size()); ++i) {
            if (i > 0) tour->weiter();
            pruefe_schritt(u, tour, i, bilder[static_cast<std::size_t>(i)]);
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(tour->btn_weiter->text(), s("Fertig"));
        tour->weiter();
        QVERIFY(!u.tutorials->laufender_rundgang());
    }

    // Every step of the retailer tour switches to the retailer page first, also after the
    // user went back to the article page.
    void haendler() {
        Umfeld u(s("1"), false, true, eine_quelle);
        u.fenster->reiter_waehlen(s("artikel"));
        u.tutorials->programm_rundgang(s("haendler"));
        rundgang::Rundgang* tour = u.tutorials->laufender_rundgang();
        QVERIFY(tour);
        QCOMPARE(tour->anzahl(), 7);
        const std::vector<Schrittbild> bilder = {
            {s("Die Händlerliste"), s("shoptabelle"), s("shops")},
            {s("Händler hinzufügen"), s("btn_haendler_hinzu"), s("shops")},
            {s("Händler einrichten"), s("btn_shopschritt"), s("shops")},
            {s("Marktwechsel einmal schulen"), s("btn_shopschritt"), s("shops")},
            {s("Preisstelle"), s("btn_vorlagen"), s("shops")},
            {s("Märkte / Profile – was ist das?"), s("btn_maerkte"), s("shops")},
            {s("Profile verwalten"), s("btn_maerkte"), s("shops")},
        };
        for (int i = 0; i < static_cast<int>(bilder.size()); ++i) {
            if (i > 0) {
                u.fenster->reiter_waehlen(s("artikel"));
                QCOMPARE(seite(u), s("artikel"));
                tour->weiter();
            }
            pruefe_schritt(u, tour, i, bilder[static_cast<std::size_t>(i)]);
            if (QTest::currentTestFailed()) return;
        }
    }

    // Only "haendler", exactly, names the retailer tour.
    void tourname_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("schritte");
        QTest::addColumn<QString>("erster_titel");
        QTest::newRow("ueberblick") << s("ueberblick") << 9 << s("Kurzer Rundgang");
        QTest::newRow("haendler") << s("haendler") << 7 << s("Die Händlerliste");
        QTest::newRow("xyz") << s("xyz") << 9 << s("Kurzer Rundgang");
        QTest::newRow("Haendler") << s("Haendler") << 9 << s("Kurzer Rundgang");
        QTest::newRow("leer") << QString() << 9 << s("Kurzer Rundgang");
    }
    void tourname() {
        QFETCH(QString, name);
        QFETCH(int, schritte);
        QFETCH(QString, erster_titel);
        Umfeld u;
        // Built anew on each call, with a switch only where its widget needs one.
        const auto liste = u.tutorials->_rundgang_schritte(name);
        QCOMPARE(static_cast<int>(liste.size()), schritte);
        QCOMPARE(liste.front().titel, erster_titel);
        u.tutorials->programm_rundgang(name);
        QVERIFY(u.tutorials->laufender_rundgang());
        QCOMPARE(u.tutorials->laufender_rundgang()->anzahl(), schritte);
        QCOMPARE(u.tutorials->laufender_rundgang()->titel_label->text(), erster_titel);
    }

    // The page switch runs when the step asks for it, not when it is built.
    void reiter_wechsel_erst_beim_aufruf() {
        Umfeld u;
        u.fenster->reiter_waehlen(s("artikel"));
        const auto wechsel = u.tutorials->_reiter_wechsel(s("shops"));
        QCOMPARE(seite(u), s("artikel"));
        wechsel();
        QCOMPARE(seite(u), s("shops"));
    }

    // While a tour runs a further start changes nothing; once it has ended by any way, the
    // next one starts at once.
    void eine_tour_zur_zeit_data() {
        QTest::addColumn<QString>("ende");
        QTest::newRow("Beenden") << s("beenden");
        QTest::newRow("Esc") << s("esc");
        QTest::newRow("Fertig") << s("fertig");
    }
    void eine_tour_zur_zeit() {
        QFETCH(QString, ende);
        Umfeld u(s("1"));
        u.tutorials->programm_rundgang();
        QPointer<rundgang::Rundgang> erste = u.tutorials->laufender_rundgang();
        QVERIFY(erste);
        erste->weiter();
        u.fenster->db->einstellung_setzen(s("tour_gemacht"), s("0"));
        u.tutorials->programm_rundgang(s("haendler"));
        QCOMPARE(u.tutorials->laufender_rundgang(), erste.data());
        QCOMPARE(erste->schritt(), 1);
        QCOMPARE(erste->anzahl(), 9);
        QCOMPARE(u.fenster->findChildren<rundgang::Rundgang*>().size(), 1);
        // Nothing written by the refused start.
        QCOMPARE(u.mark(), s("0"));

        if (ende == u"beenden") {
            erste->btn_beenden->click();
        } else if (ende == u"esc") {
            QTest::keyClick(erste.data(), Qt::Key_Escape);
        } else {
            while (erste && !erste->beendet()) erste->weiter();
        }
        QVERIFY(!u.tutorials->laufender_rundgang());
        u.tutorials->programm_rundgang(s("haendler"));
        rundgang::Rundgang* zweite = u.tutorials->laufender_rundgang();
        QVERIFY(zweite);
        QVERIFY(zweite != erste.data());
        QCOMPARE(zweite->anzahl(), 7);
        QCOMPARE(u.mark(), s("1"));
    }

    // The English interface: texts from the catalogue, the arrow before the translated title.
    void englisch() {
        Umfeld u;
        struct Zurueck {
            ~Zurueck() { sprache::waehlen(s("de")); }
        } zurueck;
        QCOMPARE(sprache::waehlen(s("en")), s("en"));
        QStringList texte;
        Dialogwache wache([&](QDialog* d) {
            texte << d->windowTitle();
            for (QLabel* l : d->findChildren<QLabel*>()) texte << l->text();
            for (QPushButton* k : d->findChildren<QPushButton*>()) texte << k->text();
            box_schliessen(d);
        });
        u.fenster->tutorial_hub();
        u.tutorials->programm_rundgang(s("haendler"));
        QVERIFY(u.tutorials->laufender_rundgang());
        const QString tourtitel = u.tutorials->laufender_rundgang()->titel_label->text();
        QCOMPARE(wache.geoeffnet, 1);
        for (const char* erwartet : {"Tutorials", "What would you like to learn?", "▶  Overview of the program",
                                     "▶  Add your first article (guided)", "Close"})
            QVERIFY2(texte.contains(s(erwartet)), erwartet);
        QCOMPARE(tourtitel, s("The retailer list"));
    }

    // ---- the first start

    // The hook the construction arms: at 1400 ms it writes the mark, then opens the dialog;
    // closing it starts nothing and the offer does not come back.
    void erststart_bietet_an() {
        Umfeld u(std::nullopt);
        QString mark_beim_oeffnen;
        Dialogwache wache([&](QDialog* d) {
            mark_beim_oeffnen = u.mark();
            box_schliessen(d);
        });
        u.uhr->vorspulen(1399);
        QCOMPARE(wache.geoeffnet, 0);
        QCOMPARE(u.mark(), s("<keiner>"));
        u.uhr->vorspulen(1);
        QCOMPARE(wache.geoeffnet, 1);
        QCOMPARE(mark_beim_oeffnen, s("1"));
        u.uhr->vorspulen(3000);
        QCOMPARE(wache.geoeffnet, 1);
        QVERIFY(!u.tutorials->laufender_rundgang());
        // Called again (as a retry would), it opens nothing now.
        u.tutorials->_tour_beim_erststart();
        QCOMPARE(wache.geoeffnet, 1);
    }

    // Nothing is offered in quiet mode, with the mark set, or once quitting is forced; and
    // nothing waits for a retry.
    void erststart_ohne_angebot_data() {
        QTest::addColumn<bool>("still");
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<bool>("erzwungen");
        QTest::newRow("still") << true << QString() << false;
        QTest::newRow("schon gemacht") << false << s("1") << false;
        QTest::newRow("Beenden erzwungen") << false << QString() << true;
    }
    void erststart_ohne_angebot() {
        QFETCH(bool, still);
        QFETCH(QString, vorher);
        QFETCH(bool, erzwungen);
        Umfeld u(vorher.isNull() ? std::nullopt : std::optional<QString>(vorher), still, !still);
        u.fenster->beenden_erzwungen = erzwungen;
        Dialogwache wache([&](QDialog* d) { box_schliessen(d); });
        u.uhr->zuruecksetzen_protokoll();
        u.tutorials->_tour_beim_erststart();
        QCOMPARE(wache.geoeffnet, 0);
        QVERIFY(u.uhr->registrierte().isEmpty());
        QCOMPARE(u.mark(), vorher.isNull() ? s("<keiner>") : vorher);
    }

    // Another modal window, the first-steps guide (not modal) or a main window not on screen
    // holds the offer back; it comes within 1500 ms after the obstacle went, unless the mark
    // was written meanwhile. The guide writes it when it closes: closed, it ends the offer;
    // its own button opens the tutorials once.
    void erststart_wartet_data() {
        QTest::addColumn<QString>("hindernis");
        QTest::addColumn<bool>("mark_inzwischen");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("modaler Dialog") << s("modal") << false << 1;
        QTest::newRow("Anleitung schreibt die Marke") << s("modal") << true << 0;
        QTest::newRow("Fenster nicht gezeigt") << s("verborgen") << false << 1;
        QTest::newRow("Erste Schritte, später") << s("anleitung") << false << 0;
        QTest::newRow("Erste Schritte, Tutorials gewählt") << s("anleitung_tutorials") << false << 1;
    }
    void erststart_wartet() {
        QFETCH(QString, hindernis);
        QFETCH(bool, mark_inzwischen);
        QFETCH(int, erwartet);
        const bool verborgen = hindernis == u"verborgen";
        Umfeld u(std::nullopt, false, !verborgen);
        QString mark_beim_oeffnen;
        Dialogwache wache([&](QDialog* d) {
            mark_beim_oeffnen = u.mark();
            box_schliessen(d);
        });
        std::unique_ptr<QDialog> anderer;
        QPointer<QDialog> anleitung;
        if (hindernis.startsWith(u"anleitung")) {
            auto* hilfe = u.fenster->findChild<hilfebefehle::Hilfebefehle*>();
            QVERIFY(hilfe);
            hilfe->einrichtungshilfe_zeigen();
            anleitung = hilfe->einrichtungshilfe();
            QVERIFY(anleitung && anleitung->isVisible());
            QVERIFY(!QApplication::activeModalWidget());
        } else if (!verborgen) {
            anderer = std::make_unique<QDialog>(u.fenster.get());
            anderer->setWindowModality(Qt::ApplicationModal);
            anderer->show();
            QCOMPARE(QApplication::activeModalWidget(), anderer.get());
        }
        u.uhr->vorspulen(1400);
        QCOMPARE(wache.geoeffnet, 0);
        // Retries have no limit.
        u.uhr->vorspulen(2 * tutorials::Tutorials::ERSTSTART_WIEDERHOLEN_MS);
        QCOMPARE(wache.geoeffnet, 0);
        QCOMPARE(u.mark(), s("<keiner>"));

        if (mark_inzwischen) u.fenster->db->einstellung_setzen(s("tour_gemacht"), s("1"));
        if (verborgen) {
            u.fenster->show();
        } else if (anleitung) {
            QPushButton* knopf = nullptr;
            const QString text = hindernis == u"anleitung" ? s("Später") : s("▶  Interaktive Tutorials öffnen");
            for (QPushButton* k : anleitung->findChildren<QPushButton*>())
                if (k->text() == text) knopf = k;
            QVERIFY2(knopf, qPrintable(text));
            knopf->click();
            QVERIFY(!anleitung->isVisible());
        } else {
            anderer.reset();
        }
        u.uhr->vorspulen(tutorials::Tutorials::ERSTSTART_WIEDERHOLEN_MS);
        QCOMPARE(wache.geoeffnet, erwartet);
        if (erwartet) QCOMPARE(mark_beim_oeffnen, s("1"));
        u.uhr->vorspulen(tutorials::Tutorials::ERSTSTART_WIEDERHOLEN_MS);
        QCOMPARE(wache.geoeffnet, erwartet);
    }

private:
    static void box_schliessen(QDialog* d) {
        auto* box = d->findChild<QDialogButtonBox*>();
        if (box && box->button(QDialogButtonBox::Close))
            box->button(QDialogButtonBox::Close)->click();
        else
            d->reject();
    }
};

QTEST_MAIN(TestTutorials)
#include "test_tutorials.moc"
