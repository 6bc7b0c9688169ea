// The article list around its loader: the guarded reload entry, the counter line and the
// single-view pieces, the search focus, the filter chips' actions and applying saved views.
// The list is built on its own, without a window.
#include "artikelliste/ansichten.h"
#include "artikelliste/artikelliste.h"
#include "artikelliste/zaehler.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "bib/datenordner.h"
#include "bib/testliste.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/zeile.h"
#include "sprache/sprache.h"
#include "mainwindow/hauptfenster.h"
#include "preise/staffeln.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using artikelliste::Artikelliste;
using suchgruppen::ExakterSuchbegriff;
using suchgruppen::Gruppenliste;
using suchgruppen::Suchbegriff;
using suchgruppen::Suchgruppe;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const QString TRENNER = s("   \u00B7   ");

// A source row as alle_artikel gives it; `mit_geaendert` false leaves the column out.
db::Zeile quelle(const db::Wert& nummer, qint64 geaendert = 0, bool mit_geaendert = true) {
    static qint64 naechste_id = 1;
    QStringList spalten{QStringLiteral("id"), QStringLiteral("eigene_nummer")};
    std::vector<db::Wert> werte{naechste_id++, nummer};
    if (mit_geaendert) {
        spalten << QStringLiteral("geaendert");
        werte.emplace_back(geaendert);
    }
    return db::Zeile(std::make_shared<const QStringList>(spalten), std::move(werte));
}

db::Zeile feld(const db::Wert& selektor) {
    return db::Zeile(std::make_shared<const QStringList>(QStringList{QStringLiteral("name"), QStringLiteral("selektor")}),
                     {QStringLiteral("Preis"), selektor});
}

// Sources over own articles: article i ("A-i") gets anzahl[i] sources.
std::vector<db::Zeile> quellen_je_artikel(const std::vector<int>& anzahl) {
    std::vector<db::Zeile> zeilen;
    for (std::size_t i = 0; i < anzahl.size(); ++i)
        for (int k = 0; k < anzahl[i]; ++k) zeilen.push_back(quelle(QStringLiteral("A-%1").arg(i)));
    return zeilen;
}

basis::Json json(const char* text) {
    return basis::json_lesen(text);
}

// A list on its own: its database in a fresh data folder, its widgets in a holder that
// deletes them (and the list) first.
template <typename Liste = Artikelliste>
struct Listenaufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget halter;
    Liste* liste = new Liste(datenbank, theme::palette(false), &halter);

    template <typename T>
    T* teil(const char* name) {
        T* gefunden = halter.findChild<T*>(QString::fromLatin1(name));
        if (!gefunden) qFatal("kein %s", name);
        return gefunden;
    }
    QLineEdit* suche() { return teil<QLineEdit>("suche"); }
    QComboBox* feld(const char* name) { return teil<QComboBox>(name); }
};

using testbib::Testliste;

// The text of the last status-line message, empty when there was none.
QString letzte_meldung(const QSignalSpy& meldungen) {
    return meldungen.isEmpty() ? QString() : meldungen.last().at(0).toString();
}

}  // namespace

class TestListe : public QObject {
    Q_OBJECT

private slots:
    // --- Counter line -------------------------------------------------------------------

    void mengen_text_data() {
        QTest::addColumn<qint64>("sichtbar");
        QTest::addColumn<qint64>("gesamt");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("text");
        QTest::newRow("artikel-teil") << qint64(5) << qint64(20) << "artikel" << "5 von 20 Artikeln";
        QTest::newRow("quellen-teil") << qint64(12) << qint64(40) << "quelle" << "12 von 40 Quellen";
        QTest::newRow("teil-von-1") << qint64(0) << qint64(1) << "artikel" << "0 von 1 Artikel";
        QTest::newRow("ein-artikel") << qint64(1) << qint64(1) << "artikel" << "1 Artikel";
        QTest::newRow("eine-quelle") << qint64(1) << qint64(1) << "quelle" << "1 Quelle";
        QTest::newRow("null-artikel") << qint64(0) << qint64(0) << "artikel" << "0 Artikel";
        QTest::newRow("null-quellen") << qint64(0) << qint64(0) << "quelle" << "0 Quellen";
        // Counts take the display form, as every count on screen.
        QTest::newRow("tausenderpunkt") << qint64(12345) << qint64(12345) << "quelle" << "12.345 Quellen";
        QTest::newRow("tausenderpunkt-teil") << qint64(1234) << qint64(30005) << "quelle" << "1.234 von 30.005 Quellen";
        QTest::newRow("andere-art-zaehlt-quellen") << qint64(3) << qint64(3) << "gruppe" << "3 Quellen";
    }
    void mengen_text() {
        QFETCH(qint64, sichtbar);
        QFETCH(qint64, gesamt);
        QFETCH(QString, art);
        QFETCH(QString, text);
        QCOMPARE(artikelliste::mengen_text(sichtbar, gesamt, art), text);
    }

    // The same counts in English: every form from the shipped catalogue.
    void mengen_text_englisch_data() {
        QTest::addColumn<qint64>("sichtbar");
        QTest::addColumn<qint64>("gesamt");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("text");
        QTest::newRow("ein-artikel") << qint64(1) << qint64(1) << "artikel" << "1 article";
        QTest::newRow("zwei-artikel") << qint64(2) << qint64(2) << "artikel" << "2 articles";
        QTest::newRow("eine-quelle") << qint64(1) << qint64(1) << "quelle" << "1 source";
        QTest::newRow("null-quellen") << qint64(0) << qint64(0) << "quelle" << "0 sources";
        QTest::newRow("teil-von-1") << qint64(0) << qint64(1) << "artikel" << "0 of 1 article";
        QTest::newRow("teil-von-20") << qint64(5) << qint64(20) << "quelle" << "5 of 20 sources";
    }
    void mengen_text_englisch() {
        QFETCH(qint64, sichtbar);
        QFETCH(qint64, gesamt);
        QFETCH(QString, art);
        QFETCH(QString, text);
        sprache::programmordner_setzen(QString());
        QCOMPARE(sprache::waehlen(QStringLiteral("en")), QStringLiteral("en"));
        const QString gezeigt = artikelliste::mengen_text(sichtbar, gesamt, art);
        const QStringList fehlend = sprache::fehlende();
        sprache::waehlen(QStringLiteral("de"));
        QCOMPARE(gezeigt, text);
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'|')));
    }

    void zaehler_text_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("text");
        // 0: 40 sources of 20 articles, all shown. 1: 12 of them shown, in 5 articles.
        // 2: one source. 3: empty. 4: three changed sources of two articles, one hidden.
        // 5: one changed source.
        const QString T = TRENNER;
        QTest::newRow("alle-einzeln") << 0 << "einzeln" << "40 Quellen" + T + "20 Artikel";
        QTest::newRow("alle-gruppe") << 0 << "gruppe" << "20 Artikel" + T + "40 Quellen";
        QTest::newRow("gefiltert-gruppe") << 1 << "gruppe" << "5 von 20 Artikeln" + T + "12 von 40 Quellen";
        QTest::newRow("gefiltert-einzeln") << 1 << "einzeln" << "12 von 40 Quellen" + T + "5 von 20 Artikeln";
        QTest::newRow("eine-quelle") << 2 << "einzeln" << "1 Quelle" + T + "1 Artikel";
        QTest::newRow("leer-einzeln") << 3 << "einzeln" << "0 Quellen" + T + "0 Artikel";
        QTest::newRow("leer-gruppe") << 3 << "gruppe" << "0 Artikel" + T + "0 Quellen";
        QTest::newRow("geaendert-einzeln") << 4 << "einzeln"
                                           << "2 von 3 Quellen" + T + "2 Artikel" + T + "3 Quellen geändert";
        QTest::newRow("geaendert-gruppe") << 4 << "gruppe"
                                          << "2 Artikel" + T + "2 von 3 Quellen" + T + "2 Artikel geändert";
        QTest::newRow("eine-geaendert-einzeln") << 5 << "einzeln"
                                                << "2 Quellen" + T + "1 Artikel" + T + "1 Quelle geändert";
        QTest::newRow("eine-geaendert-gruppe") << 5 << "gruppe"
                                               << "1 Artikel" + T + "2 Quellen" + T + "1 Artikel geändert";
    }
    void zaehler_text() {
        QFETCH(int, fall);
        QFETCH(QString, ansicht);
        QFETCH(QString, text);
        std::vector<db::Zeile> alle;
        std::vector<db::Zeile> gezeigt;
        switch (fall) {
        case 0:
            alle = quellen_je_artikel(std::vector<int>(20, 2));
            gezeigt = alle;
            break;
        case 1: {
            // Articles 0-4 hold 3+3+2+2+2 = 12 sources; 15 more articles hold the other 28.
            std::vector<int> anzahl{3, 3, 2, 2, 2};
            for (int i = 0; i < 13; ++i) anzahl.push_back(2);
            anzahl.push_back(1);
            anzahl.push_back(1);
            alle = quellen_je_artikel(anzahl);
            gezeigt.assign(alle.begin(), alle.begin() + 12);
            break;
        }
        case 2:
            alle = {quelle(QStringLiteral("A-1"))};
            gezeigt = alle;
            break;
        case 3: break;
        case 4:
            alle = {quelle(QStringLiteral("A-1"), 1), quelle(QStringLiteral("A-1"), 1), quelle(QStringLiteral("B-2"), 1)};
            gezeigt = {alle[0], alle[2]};
            break;
        case 5:
            alle = {quelle(QStringLiteral("A-1"), 0), quelle(QStringLiteral("A-1"), 1)};
            gezeigt = alle;
            break;
        }
        QCOMPARE(artikelliste::zaehler_text(alle, gezeigt, ansicht), text);
    }

    void gruppenschluessel_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("schluessel");
        QTest::newRow("gross") << "AB-12" << "ab-12";
        QTest::newRow("blanks") << "  ab-12\t" << "ab-12";
        QTest::newRow("leer") << "" << "";
    }
    void gruppenschluessel() {
        QFETCH(QString, nummer);
        QFETCH(QString, schluessel);
        QCOMPARE(artikelliste::gruppenschluessel(quelle(nummer)), schluessel);
    }

    void gruppenschluessel_ohne_nummer() {
        QCOMPARE(artikelliste::gruppenschluessel(quelle(db::Wert{})), QString());
        const db::Zeile ohne_spalte(std::make_shared<const QStringList>(QStringList{QStringLiteral("id")}), {qint64(1)});
        QCOMPARE(artikelliste::gruppenschluessel(ohne_spalte), QString());
    }

    void gleiche_nummern_zaehlen_als_ein_artikel() {
        // Letter case and surrounding blanks make no new article; sources without a number
        // (empty or null) are one article together.
        const std::vector<db::Zeile> alle{quelle(QStringLiteral("AB-12")), quelle(QStringLiteral(" ab-12 ")),
                                          quelle(QStringLiteral("aB-12")), quelle(QString()),
                                          quelle(db::Wert{}),                quelle(QStringLiteral("  ")),
                                          quelle(QString()),                 quelle(QString())};
        QCOMPARE(artikelliste::zaehler_text(alle, alle, QStringLiteral("gruppe")), "2 Artikel" + TRENNER + "8 Quellen");
    }

    void geaendert_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<bool>("geaendert");
        QTest::newRow("eins") << 0 << true;
        QTest::newRow("null") << 1 << false;
        QTest::newRow("ohne-spalte") << 2 << false;
        QTest::newRow("wert-null") << 3 << false;
    }
    void geaendert() {
        QFETCH(int, fall);
        QFETCH(bool, geaendert);
        db::Zeile zeile;
        switch (fall) {
        case 0: zeile = quelle(QStringLiteral("A"), 1); break;
        case 1: zeile = quelle(QStringLiteral("A"), 0); break;
        case 2: zeile = quelle(QStringLiteral("A"), 1, false); break;
        case 3:
            zeile = db::Zeile(std::make_shared<const QStringList>(QStringList{QStringLiteral("geaendert")}), {db::Wert{}});
            break;
        }
        QCOMPARE(artikelliste::ist_geaendert(zeile), geaendert);
    }

    void geaenderte_anzahl_ueber_alle_zeilen() {
        const std::vector<db::Zeile> alle{quelle(QStringLiteral("A"), 1), quelle(QStringLiteral("A"), 0),
                                          quelle(QStringLiteral("B"), 1), quelle(QStringLiteral("C"), 1, false)};
        QCOMPARE(artikelliste::geaenderte_anzahl(alle), qint64(2));
        QCOMPARE(artikelliste::geaenderte_anzahl({}), qint64(0));
    }

    void zaehler_aus_der_datenbank() {
        // The same rows the loader reads: a reading's change mark counts.
        testbib::Datenordner ordner;
        db::Datenbank datenbank;
        db::Datenbank::NeuerArtikel neu;
        for (const char* nummer : {"A-1", "a-1 ", "B-2"}) {
            neu.eigene_nummer = s(nummer);
            neu.url = QStringLiteral("https://www.shop-a.test/") + s(nummer).trimmed();
            datenbank.artikel_anlegen(neu);
        }
        std::vector<db::Zeile> alle = datenbank.alle_artikel();
        QCOMPARE(artikelliste::zaehler_text(alle, alle, QStringLiteral("einzeln")), "3 Quellen" + TRENNER + "2 Artikel");
        datenbank.con.ausfuehren(u"UPDATE artikel SET geaendert = 1");
        datenbank.con.commit();
        alle = datenbank.alle_artikel();
        QCOMPARE(artikelliste::zaehler_text(alle, alle, QStringLiteral("gruppe")),
                 "2 Artikel" + TRENNER + "3 Quellen" + TRENNER + "2 Artikel geändert");
    }

    // --- Single-view pieces -------------------------------------------------------------

    void felder_text_data() {
        QTest::addColumn<QStringList>("selektoren");  // "<null>" for a null value
        QTest::addColumn<int>("eingerichtet");
        QTest::addColumn<QString>("text");
        QTest::newRow("keine-felder") << QStringList{} << 0 << "0";
        QTest::newRow("nichts-angelegt") << QStringList{"", "<null>"} << 0 << "0 von 2";
        QTest::newRow("eins-von-zwei") << QStringList{"#preis", ""} << 1 << "1 von 2";
        QTest::newRow("alle") << QStringList{"#preis", "//h1", ".marke"} << 3 << "3 von 3";
    }
    void felder_text() {
        QFETCH(QStringList, selektoren);
        QFETCH(int, eingerichtet);
        QFETCH(QString, text);
        std::vector<db::Zeile> felder;
        for (const QString& sel : selektoren)
            felder.push_back(sel == QLatin1String("<null>") ? feld(db::Wert{}) : feld(sel));
        QCOMPARE(artikelliste::eingerichtete_felder(felder), eingerichtet);
        QCOMPARE(artikelliste::felder_text(felder), text);
    }

    void beste_staffel_gleiche_preise() {
        // Equal prices: the first pair is the best tier; the tooltip lists both in order.
        const std::vector<preise::Staffel> stufen{{QStringLiteral("10"), 2.5}, {QStringLiteral("50"), 2.5}};
        const preise::Staffel* beste = artikelliste::beste_staffel(stufen);
        QCOMPARE(beste, &stufen[0]);
        QCOMPARE(artikelliste::staffel_tooltip(stufen), QStringLiteral("10: 2,50\n50: 2,50"));
    }

    void beste_staffel_niedrigster_preis() {
        const std::vector<db::Stufe> stufen{{QStringLiteral("1–9"), 5.99},
                                            {QStringLiteral("10+"), 4.99},
                                            {QStringLiteral("100+"), 1234.5},
                                            {QStringLiteral("50+"), 4.99}};
        QCOMPARE(artikelliste::beste_staffel(stufen), &stufen[1]);
        QCOMPARE(artikelliste::staffel_tooltip(stufen),
                 s("1–9: 5,99\n10+: 4,99\n100+: 1.234,50\n50+: 4,99"));
        QCOMPARE(artikelliste::staffel_schluessel(stufen[2]), 1234.5);
    }

    void ohne_staffeln() {
        const std::vector<preise::Staffel> keine;
        QCOMPARE(artikelliste::beste_staffel(keine), nullptr);
        QCOMPARE(artikelliste::staffel_tooltip(keine), QString());
    }

    // --- Reload entry -------------------------------------------------------------------

    void laden_setzt_und_loest_die_sperre() {
        Listenaufbau<Testliste> a;
        Testliste& liste = *a.liste;
        QVERIFY(!liste.tabelle_baut());
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        bool waehrenddessen = false;
        int geladen_waehrenddessen = -1;
        liste.lader = [&] {
            waehrenddessen = liste.tabelle_baut();
            geladen_waehrenddessen = int(geladen.count());
        };
        liste.tabelle_laden();
        QVERIFY(waehrenddessen);
        QCOMPARE(geladen_waehrenddessen, 0);
        QVERIFY(!liste.tabelle_baut());
        QCOMPARE(geladen.count(), 1);
    }

    void fehler_des_laders_erreicht_den_aufrufer() {
        Listenaufbau<Testliste> a;
        Testliste& liste = *a.liste;
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        liste.lader = [] { throw basis::Laufzeitfehler(QStringLiteral("kaputt")); };
        bool geworfen = false;
        try {
            liste.tabelle_laden();
        } catch (const basis::Laufzeitfehler&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        QVERIFY(!liste.tabelle_baut());
        QCOMPARE(geladen.count(), 0);  // no follow-up steps after a failure
    }

    void verschachteltes_laden_haelt_die_sperre() {
        Listenaufbau<Testliste> a;
        Testliste& liste = *a.liste;
        bool nach_innerem = false;
        int tiefe = 0;
        liste.lader = [&] {
            if (++tiefe > 1) return;
            liste.tabelle_laden();
            nach_innerem = liste.tabelle_baut();
        };
        liste.tabelle_laden();
        QCOMPARE(tiefe, 2);
        QVERIFY(nach_innerem);
        QVERIFY(!liste.tabelle_baut());
    }

    void filtersperre_verwirft_neuladen() {
        // A filter command holds the reload lock while it sets its controls: an explicit
        // reload and further changes meanwhile load nothing; the command reloads once.
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        int geladen_unter_sperre = -1;
        bool baut_unter_sperre = true;
        bool einmal = false;
        connect(a.feld("filter_zustand"), &QComboBox::currentIndexChanged, this, [&] {
            if (std::exchange(einmal, true)) return;
            liste.tabelle_laden();
            a.suche()->setText(QStringLiteral("milch 1"));
            a.feld("filter_shop")->setCurrentIndex(0);
            geladen_unter_sperre = int(geladen.count());
            baut_unter_sperre = liste.tabelle_baut();
        });
        liste.filteransicht_anwenden(json(R"({"name":"X","suche":"milch","zustand":"pruefen","ansicht":"einzeln"})"));
        QCOMPARE(geladen_unter_sperre, 0);
        QVERIFY(!baut_unter_sperre);
        QCOMPARE(geladen.count(), 1);

        // Released, each change reloads once, at once.
        a.feld("filter_zustand")->setCurrentIndex(0);
        QCOMPARE(geladen.count(), 2);
        a.suche()->setText(QStringLiteral("milch 2"));
        QCOMPARE(geladen.count(), 3);
    }

    // A filter command that fails half-way (here a handler of a choice it changes) leaves the
    // list able to reload: the lock is released on the way out, and the failed command itself
    // reloads nothing.
    void fehlschlag_gibt_die_sperre_frei_data() {
        QTest::addColumn<int>("befehl");
        QTest::newRow("zuruecksetzen") << 0;
        QTest::newRow("ansicht anwenden") << 1;
        QTest::newRow("lauf-filter setzen") << 2;
    }
    void fehlschlag_gibt_die_sperre_frei() {
        QFETCH(int, befehl);
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        QComboBox* zustand = a.feld("filter_zustand");
        zustand->setCurrentIndex(2);
        bool gescheitert = false;
        connect(zustand, &QComboBox::currentIndexChanged, this, [&] {
            if (!std::exchange(gescheitert, true)) throw basis::Laufzeitfehler(QStringLiteral("kaputt"));
        });
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        bool geworfen = false;
        try {
            if (befehl == 0) liste.filter_zuruecksetzen();
            if (befehl == 1) liste.filteransicht_anwenden(json(R"({"name":"X","zustand":"geaendert"})"));
            if (befehl == 2) liste.lauf_filter_setzen(QSet<qint64>{4}, QStringLiteral("Fehler"));
        } catch (const basis::Laufzeitfehler&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        QCOMPARE(geladen.count(), 0);

        liste.tabelle_laden();
        QCOMPARE(geladen.count(), 1);
        a.suche()->setText(QStringLiteral("milch"));
        QCOMPARE(geladen.count(), 2);
        // And the command itself works again.
        liste.filter_zuruecksetzen();
        QCOMPARE(geladen.count(), 3);
        QCOMPARE(zustand->currentIndex(), 0);
        QVERIFY(a.suche()->text().isEmpty());
    }

    void laden_ohne_band() {
        // The list reloads without any ribbon (or window) around it.
        Listenaufbau<> a;
        QSignalSpy geladen(a.liste, &Artikelliste::liste_geladen);
        a.liste->tabelle_laden();
        QCOMPARE(geladen.count(), 1);
    }

    void ansicht_wechseln_laedt_einmal() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        QCOMPARE(liste._ansicht(), QStringLiteral("gruppe"));
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        a.feld("ansichtswahl")->setCurrentIndex(1);
        QCOMPARE(liste._ansicht(), QStringLiteral("einzeln"));
        QCOMPARE(geladen.count(), 1);
    }

    // --- Search focus -------------------------------------------------------------------

    void suche_umschalten() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        auto* aufbau = new QVBoxLayout(&a.halter);
        aufbau->addWidget(liste.filterleiste());
        tabellen::ZoomTabelle* tabelle = liste.tabelle_bauen(&a.halter);
        aufbau->addWidget(tabelle);
        a.halter.show();
        QApplication::setActiveWindow(&a.halter);
        QVERIFY(QTest::qWaitForWindowActive(&a.halter));
        QVERIFY(tabelle->isVisible());
        QLineEdit* suche = a.suche();
        suche->setText(QStringLiteral("milch"));
        tabelle->setFocus();
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);

        liste.suche_umschalten();
        QVERIFY(suche->hasFocus());
        QCOMPARE(suche->selectedText(), QStringLiteral("milch"));

        tabelle->setFocus();
        suche->deselect();
        liste.suche_umschalten(true);
        QVERIFY(suche->hasFocus());
        QCOMPARE(suche->selectedText(), QStringLiteral("milch"));
        QCOMPARE(geladen.count(), 0);

        liste.suche_umschalten(false);
        QVERIFY(suche->text().isEmpty());
        QVERIFY(tabelle->hasFocus());
        QCOMPARE(geladen.count(), 1);
    }

    // The Enter key of the search field commits the typed term: a text becomes one search
    // group and leaves the field, a blank field adds nothing; the list reloads once either way.
    void enter_im_suchfeld_uebernimmt_den_begriff_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("gruppen");
        QTest::newRow("mit text") << " milch " << 1;
        QTest::newRow("leer") << "" << 0;
    }
    void enter_im_suchfeld_uebernimmt_den_begriff() {
        QFETCH(QString, text);
        QFETCH(int, gruppen);
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        a.suche()->setText(text);
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        QTest::keyClick(a.suche(), Qt::Key_Return);
        QCOMPARE(a.suche()->text(), QString());
        QCOMPARE(int(liste.suchgruppen().size()), gruppen);
        if (gruppen) QCOMPARE(suchgruppen::_suchbegriff_text(liste.suchgruppen().front().front()), QStringLiteral("milch"));
        QCOMPARE(geladen.count(), 1);
    }

    // --- Filter chips -------------------------------------------------------------------

    void keine_filter_keine_chips() {
        Listenaufbau<> a;
        QVERIFY(a.liste->_filterchips_filter().empty());
    }

    void chips_in_ihrer_reihenfolge() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        // The last-run filter first: setting it resets the filter choices.
        liste.lauf_filter_setzen(QSet<qint64>{1, 2}, QString());
        a.feld("filter_shop")->addItem(QStringLiteral("shop-a.test (3)"), QStringLiteral("shop-a.test"));
        a.feld("filter_zustand")->setCurrentIndex(3);
        a.feld("filter_shop")->setCurrentIndex(1);

        const auto chips = liste._filterchips_filter();
        QCOMPARE(chips.size(), std::size_t(3));
        QCOMPARE(chips[0].label, s("Letzte Abfrage"));
        QCOMPARE(chips[0].wert, s("Ergebnis"));  // no name: the fallback
        QCOMPARE(chips[1].label, s("Händler"));
        QCOMPARE(chips[1].wert, s("shop-a.test (3)"));
        QCOMPARE(chips[2].label, s("Zustand"));
        QCOMPARE(chips[2].wert, s("Nur mit Problemen"));

        liste.lauf_filter_setzen(QSet<qint64>{1, 2}, QStringLiteral("Fehler"));
        QCOMPARE(liste._filterchips_filter()[0].wert, QStringLiteral("Fehler"));
    }

    void chipknopf() {
        Listenaufbau<> a;
        int gerufen = 0;
        std::unique_ptr<QPushButton> knopf(a.liste->_filterchip_knopf({s("Händler"), s("H&M (2)"), [&] { ++gerufen; }}));
        QCOMPARE(knopf->text(), s("Händler: H&&M (2)  \u00D7"));  // "&" shown, not a mnemonic
        QCOMPARE(knopf->property("rolle").toString(), QStringLiteral("filterchip"));
        QCOMPARE(knopf->toolTip(), s("Diesen Filter entfernen"));
        QCOMPARE(knopf->maximumWidth(), 260);
        knopf->click();
        QCOMPARE(gerufen, 1);
        emit knopf->clicked(true);  // the checked flag changes nothing
        QCOMPARE(gerufen, 2);
    }

    void chip_eines_filters_setzt_ihn_zurueck() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        QComboBox* shop = a.feld("filter_shop");
        shop->addItem(QStringLiteral("shop-a.test (3)"), QStringLiteral("shop-a.test"));
        shop->setCurrentIndex(1);
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);

        const auto chips = liste._filterchips_filter();
        QCOMPARE(chips.size(), std::size_t(1));
        std::unique_ptr<QPushButton> knopf(liste._filterchip_knopf(chips[0]));
        knopf->click();
        QCOMPARE(shop->currentIndex(), 0);
        QCOMPARE(shop->currentText(), s("Alle Händler"));
        QCOMPARE(geladen.count(), 1);
        QVERIFY(liste._filterchips_filter().empty());
    }

    void chip_der_letzten_abfrage_hebt_sie_auf() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        liste.lauf_filter_setzen(QSet<qint64>{7}, QStringLiteral("Fehler"));
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        std::unique_ptr<QPushButton> knopf(liste._filterchip_knopf(liste._filterchips_filter().at(0)));
        knopf->click();
        QVERIFY(!liste.lauf_filter_ids());
        QVERIFY(liste.lauf_filter_name().isEmpty());
        QCOMPARE(geladen.count(), 1);
    }

    void chip_nach_geschlossenem_feld_tut_nichts() {
        auto a = std::make_unique<Listenaufbau<>>();
        a->feld("filter_zustand")->setCurrentIndex(1);
        const auto chips = a->liste->_filterchips_filter();
        QCOMPARE(chips.size(), std::size_t(1));
        a.reset();
        chips[0].aktion();  // the combo is gone; nothing happens
    }

    // --- Saved filter views -------------------------------------------------------------

    void gleichnamige_ansicht_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stelle");  // -1: none
        QTest::newRow("gross-klein") << "LAGER" << 1;
        QTest::newRow("volle-faltung") << "STRASSE" << 2;
        QTest::newRow("erste-gewinnt") << "doppelt" << 3;
        QTest::newRow("keine") << "Neu" << -1;
        QTest::newRow("blanks-zaehlen") << " lager" << -1;
    }
    void gleichnamige_ansicht() {
        QFETCH(QString, name);
        QFETCH(int, stelle);
        const basis::Json ansichten = json(R"([{"name":"Alles"},{"name":"Lager"},{"name":"Straße"},
            {"name":"Doppelt","shop":"a"},{"name":"DOPPELT","shop":"b"}])");
        const auto gefunden = artikelliste::_gleichnamige_ansicht(ansichten, name);
        if (stelle < 0)
            QVERIFY(!gefunden);
        else
            QCOMPARE(gefunden, std::optional<std::size_t>(std::size_t(stelle)));
    }

    void ansichten_ordnen_stabil() {
        const basis::Json ansichten =
            json(R"([{"name":"beta"},{"name":"Alpha","n":1},{"name":"ALPHA","n":2},{"name":"alpha","n":3},{"name":"Ärger"}])");
        const basis::Json geordnet = artikelliste::_ansichten_ordnen(ansichten);
        QCOMPARE(basis::json_qtext(geordnet, basis::JsonStil::kompakt),
                 s(R"([{"name":"Alpha","n":1},{"name":"ALPHA","n":2},{"name":"alpha","n":3},{"name":"beta"},{"name":"Ärger"}])"));
    }

    void ansicht_anwenden() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        a.feld("filter_shop")->addItem(QStringLiteral("shop-a.test (3)"), QStringLiteral("shop-a.test"));
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        QSignalSpy meldungen(&liste, &Artikelliste::melden);
        // What the one reload sees: every control is set before it.
        QString gesehen;
        connect(&liste, &Artikelliste::liste_geladen, this, [&] {
            gesehen = a.suche()->text() + "|" + a.feld("filter_shop")->currentData().toString() + "|" +
                      a.feld("filter_zustand")->currentData().toString() + "|" + liste._ansicht() + "|" +
                      QString::number(liste.suchgruppen().size());
        });

        liste.filteransicht_anwenden(json(R"({"name":"Große Liste","suche":"milch",
            "suchgruppen":[["a","b"],[{"text":"X-1","exakt":true}]],
            "shop":"shop-a.test","bereich":"","profil":"","zustand":"fehler","ansicht":"einzeln"})"));

        QCOMPARE(geladen.count(), 1);
        QCOMPARE(gesehen, QStringLiteral("milch|shop-a.test|fehler|einzeln|2"));
        // The lock is released: a change now reloads.
        a.feld("filter_bereich")->addItem(QStringLiteral("x"), QStringLiteral("x"));
        a.feld("filter_bereich")->setCurrentIndex(1);
        QCOMPARE(geladen.count(), 2);
        const Gruppenliste erwartet{Suchgruppe{Suchbegriff(QStringLiteral("a")), Suchbegriff(QStringLiteral("b"))},
                                    Suchgruppe{Suchbegriff(ExakterSuchbegriff(QStringLiteral("X-1")))}};
        QCOMPARE(liste.suchgruppen(), erwartet);
        QCOMPARE(letzte_meldung(meldungen), s("Ansicht „Große Liste“ geöffnet."));
    }

    void ansicht_mit_verschwundenen_werten() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        QSignalSpy meldungen(&liste, &Artikelliste::melden);
        QComboBox* shop = a.feld("filter_shop");
        shop->addItem(QStringLiteral("shop-a.test (3)"), QStringLiteral("shop-a.test"));
        shop->setCurrentIndex(1);
        a.feld("ansichtswahl")->setCurrentIndex(1);

        // Another retailer, a state the combo never held, a view value of the wrong kind.
        liste.filteransicht_anwenden(
            json(R"({"name":"Alt","shop":"shop-weg.test","zustand":"geaendert","profil":"zu","ansicht":"tabelle"})"));
        QCOMPARE(shop->currentText(), s("Alle Händler"));
        QCOMPARE(a.feld("filter_zustand")->currentData().toString(), QStringLiteral("geaendert"));
        QCOMPARE(a.feld("filter_profil")->currentIndex(), 0);
        QCOMPARE(liste._ansicht(), QStringLiteral("gruppe"));
        QCOMPARE(letzte_meldung(meldungen), s("Ansicht „Alt“ geöffnet."));

        // Data search is exact: another letter case is another value.
        liste.filteransicht_anwenden(json(R"({"name":"Gross","shop":"SHOP-A.TEST","ansicht":"einzeln"})"));
        QCOMPARE(shop->currentIndex(), 0);
        QCOMPARE(liste._ansicht(), QStringLiteral("einzeln"));

        // Values that are not texts match nothing.
        liste.filteransicht_anwenden(json(R"({"name":5,"zustand":1,"ansicht":null,"suche":null})"));
        QCOMPARE(a.feld("filter_zustand")->currentIndex(), 0);
        QCOMPARE(liste._ansicht(), QStringLiteral("gruppe"));
        QCOMPARE(letzte_meldung(meldungen), s("Ansicht „5“ geöffnet."));
    }

    void leere_ansicht_leert_die_suche() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        QSignalSpy meldungen(&liste, &Artikelliste::melden);
        liste.filteransicht_anwenden(json(R"({"name":"Vorher","suchgruppen":["alt"]})"));
        QCOMPARE(liste.suchgruppen(), (Gruppenliste{Suchgruppe{Suchbegriff(QStringLiteral("alt"))}}));
        liste.lauf_filter_setzen(QSet<qint64>{3}, QStringLiteral("Fehler"));
        a.suche()->setText(QStringLiteral("tippen"));
        a.feld("filter_zustand")->setCurrentIndex(2);
        a.feld("ansichtswahl")->setCurrentIndex(1);
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);

        liste.filteransicht_anwenden(json(R"({"name":"Leer","suchgruppen":"kaputt"})"));
        QCOMPARE(geladen.count(), 1);
        QVERIFY(liste.suchgruppen().isEmpty());
        QVERIFY(a.suche()->text().isEmpty());
        QCOMPARE(a.feld("filter_zustand")->currentIndex(), 0);
        QCOMPARE(liste._ansicht(), QStringLiteral("gruppe"));  // no "ansicht": grouped
        // The last-run filter is not part of a view.
        QCOMPARE(liste.lauf_filter_ids(), std::optional<QSet<qint64>>(QSet<qint64>{3}));
        QCOMPARE(liste._filterchips_filter().size(), std::size_t(1));

        liste.filteransicht_anwenden(json("{}"));
        QCOMPARE(letzte_meldung(meldungen), s("Ansicht „“ geöffnet."));
    }

    void ansicht_aus_dem_menue() {
        Listenaufbau<> a;
        Artikelliste& liste = *a.liste;
        QSignalSpy meldungen(&liste, &Artikelliste::melden);
        QMenu menue;
        QAction* eintrag = liste._filteransicht_eintrag(&menue, json(R"({"name":"A&B","zustand":"pruefen"})"));
        QCOMPARE(eintrag->text(), QStringLiteral("A&&B"));
        QCOMPARE(menue.actions(), QList<QAction*>{eintrag});
        QSignalSpy geladen(&liste, &Artikelliste::liste_geladen);
        eintrag->trigger();
        QCOMPARE(a.feld("filter_zustand")->currentData().toString(), QStringLiteral("pruefen"));
        QCOMPARE(geladen.count(), 1);
        QCOMPARE(letzte_meldung(meldungen), s("Ansicht „A&B“ geöffnet."));
    }

    // --- The list inside the window -----------------------------------------------------

    void fenster_gibt_meldungen_und_laeden_weiter() {
        // The window shows the list's messages in its status line and forwards reloads.
        testbib::Datenordner ordner;
        Hauptfenster fenster(false);
        auto* liste = fenster.findChild<Artikelliste*>(QStringLiteral("artikelliste"));
        QVERIFY(liste);
        QSignalSpy geladen(liste, &Artikelliste::liste_geladen);
        fenster.tabelle_laden();
        QCOMPARE(geladen.count(), 1);
        liste->filteransicht_anwenden(json(R"({"name":"Lager"})"));
        QCOMPARE(fenster.findChild<QLabel*>(QStringLiteral("meldung"))->text(), s("Ansicht „Lager“ geöffnet."));
    }

    // The group key of a grouped row and of a stored record: the program-wide number key.
    void gruppen_datensatz_schluessel_data() {
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("schluessel");
        QTest::newRow("blanks und grossbuchstaben") << "  AbC 7 " << "abc 7";
        QTest::newRow("schon klein") << "abc 7" << "abc 7";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("nur blanks") << " \t " << "";
        QTest::newRow("tab und umbruch") << "\tA-100\n" << "a-100";
    }
    void gruppen_datensatz_schluessel() {
        QFETCH(QString, nummer);
        QFETCH(QString, schluessel);
        db::Gruppe gruppe;
        gruppe.eigene_nummer = nummer;
        QCOMPARE(artikelliste::_gruppenschluessel(gruppe), schluessel);
        QCOMPARE(artikelliste::_gruppenschluessel(basis::Json{{"eigene_nummer", nummer.toStdString()}}), schluessel);
    }

    void gruppen_datensatz_ohne_nummer() {
        QCOMPARE(artikelliste::_gruppenschluessel(basis::Json{{"eigene_nummer", nullptr}}), QString());
        QCOMPARE(artikelliste::_gruppenschluessel(basis::Json::object()), QString());
        QCOMPARE(artikelliste::_gruppenschluessel(basis::Json()), QString());
    }
};

QTEST_MAIN(TestListe)
#include "test_liste.moc"
