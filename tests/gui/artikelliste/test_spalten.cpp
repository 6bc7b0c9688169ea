// The article table's column layout as a fill leaves it (hidden columns, tooltips, widths,
// stretching, order, frozen columns, the delayed second fit), fitting into the viewport,
// storing what the user did, the column commands and the sort commands. The list runs with a
// loader of the test's own that writes the columns and rows itself.
#include "artikelliste/artikelliste.h"
#include "artikelliste/sortierung.h"
#include "basis/json.h"
#include "bib/datenordner.h"
#include "bib/testliste.h"
#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/zeile.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

using artikelliste::Artikelliste;
using tabellen::ZoomTabelle;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

int gerundet(double x) { return static_cast<int>(std::nearbyint(x)); }

using testbib::Testliste;

// A list with its table in a holder of the given size; every reload writes the current
// view's columns with `inhalt` (column -> text of every row) and ends with the set-up.
struct Aufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget halter;
    Testliste* liste = new Testliste(datenbank, theme::palette(false), &halter);
    ZoomTabelle* tabelle = liste->tabelle_bauen(&halter);
    QSignalSpy meldungen{liste, &Artikelliste::melden};
    QHash<int, QString> inhalt;
    // Header texts in place of the captions (the layout goes by the captions all the same).
    QHash<int, QString> kopftexte;
    int zeilen = 3;

    explicit Aufbau(QSize groesse = {2600, 500}) {
        auto* rahmen = new QVBoxLayout(&halter);
        rahmen->setContentsMargins(0, 0, 0, 0);
        rahmen->addWidget(tabelle);
        halter.resize(groesse);
        liste->lader = [this] { fuellen(); };
    }

    void zeigen() {
        halter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&halter));
    }

    bool gruppe() const { return liste->_ansicht() == QLatin1String("gruppe"); }

    void ansicht(const char* wert) {
        auto* wahl = halter.findChild<QComboBox*>(QStringLiteral("ansichtswahl"));
        wahl->setCurrentIndex(wahl->findData(QString::fromLatin1(wert)));
    }

    void fuellen() {
        const QStringList& spalten = liste->_aktuelle_spalten();
        QStringList kopf;
        for (const QString& n : spalten) kopf << (gruppe() ? vokabular::GRUPPEN_ANZEIGENAMEN().wert(n, n) : n);
        for (auto it = kopftexte.cbegin(); it != kopftexte.cend(); ++it) kopf[it.key()] = it.value();
        tabelle->setColumnCount(static_cast<int>(spalten.size()));
        tabelle->setHorizontalHeaderLabels(kopf);
        tabelle->setRowCount(zeilen);
        for (int r = 0; r < zeilen; ++r)
            for (auto it = inhalt.cbegin(); it != inhalt.cend(); ++it)
                tabelle->setItem(r, it.key(), new QTableWidgetItem(it.value()));
        liste->_spalten_einrichten(spalten, gruppe() ? vokabular::GRUPPE_BEZEICHNUNG() : vokabular::SPALTE_BEZEICHNUNG);
    }

    void laden() { liste->tabelle_laden(); }

    QString gespeichert(const char* schluessel = "spalten_einzeln") {
        return datenbank.einstellung(QString::fromLatin1(schluessel), QStringLiteral("<fehlt>"));
    }
    void speichern(const QString& text, const char* schluessel = "spalten_einzeln") {
        datenbank.einstellung_setzen(QString::fromLatin1(schluessel), text);
    }

    QString letzte_meldung() const { return meldungen.isEmpty() ? QString() : meldungen.last().at(0).toString(); }

    QList<int> sichtbare_reihenfolge() const {
        QList<int> folge;
        for (int v = 0; v < tabelle->horizontalHeader()->count(); ++v) folge << tabelle->horizontalHeader()->logicalIndex(v);
        return folge;
    }
    // The column that takes the free width, -1 for none.
    int fuellende() const { return liste->fuell_spalte().value_or(-1); }
    int summe_sichtbar() const {
        int summe = 0;
        for (int i = 0; i < tabelle->columnCount(); ++i)
            if (!tabelle->isColumnHidden(i)) summe += tabelle->columnWidth(i);
        return summe;
    }
    void breite_setzen(int breite) {
        halter.resize(breite, halter.height());
        QTest::qWait(0);
    }
};

// A record as the column commands store it.
QString satz(const char* versteckt, const char* breiten = "{}", const char* fixiert = "[]", const char* mehr = "") {
    return s("{\"aufbau_version\": 9, \"versteckt\": %1, \"breiten\": %2, \"fixiert\": %3%4}")
        .arg(s(versteckt), s(breiten), s(fixiert), s(mehr));
}

const char* LEISE = "[\"Währung\", \"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]";
// Everything but the check column and the first four named columns.
const char* NUR_VIER =
    "[\"Änderung\", \"Händler\", \"Markt / Profil\", \"Bereich\", \"Status\", \"Währung\", \"Felder\", "
    "\"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]";

db::Zeile quelle(const char* nummer, std::optional<double> preis) {
    auto spalten = std::make_shared<const QStringList>(QStringList{"id", "eigene_nummer", "letzter_preis"});
    static qint64 id = 1;
    return db::Zeile(spalten, {db::Wert(id++), db::Wert(s(nummer)),
                               preis ? db::Wert(*preis) : db::Wert()});
}

}  // namespace

class TestSpalten : public QObject {
    Q_OBJECT

private slots:
    // --- Set-up without a stored record ---------------------------------------------------

    void ohne_stand_data() {
        QTest::addColumn<int>("zoom");
        QTest::newRow("100") << 100;
        QTest::newRow("160") << 160;
        QTest::newRow("70") << 70;
    }
    void ohne_stand() {
        QFETCH(int, zoom);
        Aufbau a;
        a.zeigen();
        a.tabelle->zoom_setzen(zoom);
        const double z = zoom / 100.0;
        a.inhalt = {{vokabular::SPALTE_SHOP, QString(300, u'W')},
                    {vokabular::SPALTE_BEREICH, QStringLiteral("x")},
                    {vokabular::SPALTE_PROFIL, QStringLiteral("Ein mittellanger Text")}};
        a.kopftexte = {{vokabular::SPALTE_BEREICH, QStringLiteral("B")}};
        a.ansicht("einzeln");

        // The record is made with the quiet columns hidden.
        QCOMPARE(a.gespeichert(), s("{\"aufbau_version\":9,\"versteckt\":[\"Währung\",\"Felder\",\"Letzte Abfrage\","
                                    "\"Adresse\",\"Netto\",\"Brutto\",\"Menge\"],\"breiten\":{},\"fixiert\":[]}"));
        for (int i = 0; i < a.tabelle->columnCount(); ++i)
            QCOMPARE(a.tabelle->isColumnHidden(i), i >= vokabular::SPALTE_WAEHRUNG);

        QCOMPARE(a.tabelle->columnWidth(0), std::max(20, gerundet(34 * z)));
        QCOMPARE(a.tabelle->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(a.fuellende(), vokabular::SPALTE_BEZEICHNUNG);
        // Content widths widened by 12 and held between 70 and 420 (all zoomed).
        QCOMPARE(a.tabelle->columnWidth(vokabular::SPALTE_SHOP), gerundet(420 * z));
        QCOMPARE(a.tabelle->columnWidth(vokabular::SPALTE_BEREICH), gerundet(70 * z));
        const int profil = a.tabelle->columnWidth(vokabular::SPALTE_PROFIL);
        a.tabelle->resizeColumnToContents(vokabular::SPALTE_PROFIL);
        const int bedarf = a.tabelle->columnWidth(vokabular::SPALTE_PROFIL);
        QCOMPARE(profil, std::clamp(bedarf + gerundet(12 * z), gerundet(70 * z), gerundet(420 * z)));
    }

    void spalten_sperre_haelt_eigene_aenderungen_fern() {
        Aufbau a;
        a.zeigen();
        // An order naming a caption the set lacks and lacking others: set-up moves sections,
        // which must not be stored as the user's order; nor may its widths start the timer.
        const QString stand = satz(LEISE, "{}", "[]", ", \"reihenfolge\": [\"Preis\", \"Alt\", \"\", \"Eigene Nr.\"]");
        a.speichern(stand);
        a.ansicht("einzeln");
        QCOMPARE(a.gespeichert(), stand);
        QVERIFY(!a.halter.findChild<QTimer*>(QStringLiteral("spaltentakt"))->isActive());

        // After set-up the user's changes count again.
        a.tabelle->horizontalHeader()->moveSection(3, 5);
        QVERIFY(a.gespeichert() != stand);
        a.tabelle->setColumnWidth(vokabular::SPALTE_SHOP, 222);
        QVERIFY(a.halter.findChild<QTimer*>(QStringLiteral("spaltentakt"))->isActive());
    }

    void eigene_breiten_werden_nicht_gespeichert() {
        // The stretching column takes its width once the event loop runs, and the second fit
        // follows: both are still the program's layout, not widths the user chose.
        Aufbau a({1500, 400});
        a.zeigen();
        a.inhalt = {{1, QString(200, u'1')}, {3, QString(200, u'3')}, {5, QString(200, u'5')}, {7, QString(200, u'7')}};
        a.ansicht("einzeln");
        const QString stand = a.gespeichert();
        QTest::qWait(10);
        QVERIFY(!a.halter.findChild<QTimer*>(QStringLiteral("spaltentakt"))->isActive());
        QCOMPARE(a.gespeichert(), stand);
    }

    // --- Stored widths ------------------------------------------------------------------

    void gespeicherte_breiten() {
        Aufbau a({700, 400});
        a.zeigen();
        a.tabelle->zoom_setzen(120);
        a.speichern(satz(NUR_VIER, "{\"\": 99, \"Eigene Nr.\": 300, \"Bezeichnung\": 400, \"Preis\": 50, \"Händler\": 200}"));
        a.ansicht("einzeln");

        const QList<int> grenzen = a.liste->_untergrenzen(vokabular::SPALTEN());
        // The check column's stored entry is not used.
        QCOMPARE(a.tabelle->columnWidth(0), grenzen[0]);
        QCOMPARE(grenzen[0], 41);
        // User widths are not narrowed to fit, even though they overflow the viewport ...
        QCOMPARE(a.tabelle->columnWidth(1), 360);
        QCOMPARE(a.tabelle->columnWidth(2), 480);
        // ... but one below its bound is raised to it.
        QCOMPARE(a.tabelle->columnWidth(3), grenzen[3]);
        QVERIFY(grenzen[3] >= 110);
        QCOMPARE(a.fuellende(), -1);
        // The hidden column got its stored width for when it shows again.
        a.tabelle->setColumnHidden(vokabular::SPALTE_SHOP, false);
        QCOMPARE(a.tabelle->columnWidth(vokabular::SPALTE_SHOP), 240);
    }

    // --- The column that takes the free width ------------------------------------------

    void dehnung_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("stand");
        QTest::addColumn<int>("dehnend");
        QTest::newRow("einzeln-bezeichnung") << "einzeln" << QString() << vokabular::SPALTE_BEZEICHNUNG;
        QTest::newRow("einzeln-bezeichnung-versteckt")
            << "einzeln" << satz("[\"Bezeichnung\"]") << int(vokabular::SPALTE_NUMMER);
        QTest::newRow("einzeln-erste-versteckt-auch")
            << "einzeln" << satz("[\"Eigene Nr.\", \"Bezeichnung\"]") << int(vokabular::SPALTE_PREIS);
        QTest::newRow("gruppe-bezeichnung") << "gruppe" << QString() << vokabular::GRUPPE_BEZEICHNUNG();
        QTest::newRow("gruppe-bezeichnung-versteckt")
            << "gruppe" << satz("[\"Bezeichnung\"]") << vokabular::GRUPPE_NUMMER();
        QTest::newRow("gespeicherte-breiten") << "einzeln" << satz("[]", "{\"Preis\": 90}") << -1;
    }
    void dehnung() {
        QFETCH(QString, ansicht);
        QFETCH(QString, stand);
        QFETCH(int, dehnend);
        Aufbau a;
        a.zeigen();
        const char* schluessel = ansicht == u"gruppe" ? "spalten_gruppe" : "spalten_einzeln";
        if (!stand.isEmpty()) a.speichern(stand, schluessel);
        a.ansicht(ansicht == u"gruppe" ? "einzeln" : "gruppe");
        a.ansicht(ansicht.toLatin1().constData());
        QCOMPARE(a.fuellende(), dehnend);
        // Every section stays one the user can drag.
        for (int i = 1; i < a.tabelle->columnCount(); ++i)
            QCOMPARE(a.tabelle->horizontalHeader()->sectionResizeMode(i), QHeaderView::Interactive);
    }

    // Other columns that need more than the viewport: the designation keeps its least width
    // (it used to be squeezed to a few letters), in both views and at any zoom; where the room
    // is that short, the bound of its first words.
    void bezeichnung_bleibt_lesbar_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<int>("zoom");
        QTest::newRow("einzeln") << "einzeln" << 100;
        QTest::newRow("einzeln-130") << "einzeln" << 130;
        QTest::newRow("gruppe") << "gruppe" << 100;
        QTest::newRow("gruppe-70") << "gruppe" << 70;
    }
    void bezeichnung_bleibt_lesbar() {
        QFETCH(QString, ansicht);
        QFETCH(int, zoom);
        Aufbau a({500, 400});
        a.zeigen();
        a.tabelle->zoom_setzen(zoom);
        const bool gruppe = ansicht == u"gruppe";
        const int name = gruppe ? vokabular::GRUPPE_BEZEICHNUNG() : vokabular::SPALTE_BEZEICHNUNG;
        for (int i = 1; i < 9; ++i) a.inhalt[i] = QString(120, u'W');
        a.inhalt[name] = QStringLiteral("\u25b8 Milch");
        a.ansicht(gruppe ? "einzeln" : "gruppe");
        a.ansicht(ansicht.toLatin1().constData());
        QTest::qWait(0);
        QVERIFY(a.summe_sichtbar() > a.tabelle->viewport()->width());
        const int grenze = a.liste->_untergrenzen(a.liste->_aktuelle_spalten())[name];
        QVERIFY(grenze >= gerundet(190 * zoom / 100.0));
        QVERIFY2(a.tabelle->columnWidth(name) >= grenze,
                 qPrintable(QStringLiteral("%1 < %2").arg(a.tabelle->columnWidth(name)).arg(grenze)));
        QCOMPARE(a.tabelle->horizontalHeader()->sectionResizeMode(name), QHeaderView::Interactive);
    }

    // With room to spare the designation takes the free width and follows the viewport, as
    // long as the user has not set widths; none of it is stored as the user's.
    void freie_breite_geht_an_die_bezeichnung() {
        Aufbau a({1600, 400});
        a.zeigen();
        a.ansicht("einzeln");
        QTest::qWait(0);
        const QString stand = a.gespeichert();
        const int name = vokabular::SPALTE_BEZEICHNUNG;
        QCOMPARE(a.summe_sichtbar(), a.tabelle->viewport()->width());
        const int breit = a.tabelle->columnWidth(name);
        const int preis = a.tabelle->columnWidth(vokabular::SPALTE_PREIS);

        a.breite_setzen(1900);
        QCOMPARE(a.summe_sichtbar(), a.tabelle->viewport()->width());
        QCOMPARE(a.tabelle->columnWidth(name), breit + 300);
        QCOMPARE(a.tabelle->columnWidth(vokabular::SPALTE_PREIS), preis);
        // Narrower than the columns need: the designation goes back to its own width, no
        // further; the rest scrolls.
        a.breite_setzen(500);
        QVERIFY(a.summe_sichtbar() > a.tabelle->viewport()->width());
        QCOMPARE(a.tabelle->columnWidth(name), a.liste->_untergrenzen(vokabular::SPALTEN())[name]);
        QTest::qWait(500);
        QCOMPARE(a.gespeichert(), stand);
    }

    // The user drags the designation wider: it keeps that width through window resizes, and
    // the widths are stored as the user's.
    void bezeichnung_laesst_sich_ziehen() {
        Aufbau a({1400, 400});
        a.zeigen();
        a.ansicht("einzeln");
        QTest::qWait(0);
        const int name = vokabular::SPALTE_BEZEICHNUNG;
        QHeaderView* kopf = a.tabelle->horizontalHeader();
        const int gezogen = kopf->sectionSize(name) + 150;
        kopf->resizeSection(name, gezogen);
        QCOMPARE(a.tabelle->columnWidth(name), gezogen);
        QCOMPARE(a.fuellende(), -1);
        a.breite_setzen(1700);
        a.breite_setzen(1200);
        QCOMPARE(a.tabelle->columnWidth(name), gezogen);
        QTRY_VERIFY_WITH_TIMEOUT(a.gespeichert().contains(QStringLiteral("\"Bezeichnung\": %1").arg(gezogen)), 3000);
        // The next fill applies the stored widths: no column takes the free width any more.
        a.laden();
        QCOMPARE(a.fuellende(), -1);
        QCOMPARE(a.tabelle->columnWidth(name), gezogen);
    }

    // --- Order --------------------------------------------------------------------------

    void reihenfolge_data() {
        QTest::addColumn<QString>("reihenfolge");
        QTest::addColumn<QList<int>>("erwartet");
        // Sections shuffled before the fill (not by the record): what "unchanged" means.
        QList<int> vorher{0, 5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        QTest::newRow("fremde-und-fehlende-namen")
            << s(", \"reihenfolge\": [\"Preis\", \"Alt\", \"Bezeichnung\", \"\", \"Eigene Nr.\"]")
            << QList<int>{0, 3, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        QTest::newRow("haken-immer-vorn")
            << s(", \"reihenfolge\": [\"Menge\", \"Brutto\", \"\"]")
            << QList<int>{0, 15, 14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        QTest::newRow("doppelter-name")
            << s(", \"reihenfolge\": [\"Preis\", \"Preis\", \"Händler\"]")
            << QList<int>{0, 3, 5, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        // Captions the English interface stored are the same columns; unknown ones match nothing.
        QTest::newRow("andere-sprache") << s(", \"reihenfolge\": [\"Price\", \"\", \"Name\"]")
                                        << QList<int>{0, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        QTest::newRow("fehlt") << QString() << vorher;
        QTest::newRow("leer") << s(", \"reihenfolge\": []") << vorher;
        QTest::newRow("keine-liste") << s(", \"reihenfolge\": \"Preis\"") << vorher;
    }
    void reihenfolge() {
        QFETCH(QString, reihenfolge);
        QFETCH(QList<int>, erwartet);
        Aufbau a;
        a.ansicht("einzeln");
        {
            const QSignalBlocker still(a.tabelle->horizontalHeader());
            a.tabelle->horizontalHeader()->moveSection(5, 1);
        }
        a.speichern(satz(LEISE, "{}", "[]", reihenfolge.toUtf8().constData()));
        a.laden();
        QCOMPARE(a.sichtbare_reihenfolge(), erwartet);
    }

    // --- Frozen columns and tooltips ---------------------------------------------------

    void fixierung_laesst_versteckte_aus() {
        Aufbau a;
        a.zeigen();
        const QString stand = satz(LEISE, "{}", "[\"\", \"Währung\", \"Eigene Nr.\", \"Alt\"]");
        a.speichern(stand);
        a.ansicht("einzeln");
        QCOMPARE(a.tabelle->fixierte_spalten(), (QList<int>{0, 1}));
        QCOMPARE(a.gespeichert(), stand);
    }

    void kopf_tooltips() {
        Aufbau a;
        a.laden();  // the grouped view first
        a.ansicht("einzeln");
        const auto tipp = [&](int i) { return a.tabelle->horizontalHeaderItem(i)->toolTip(); };
        QCOMPARE(tipp(vokabular::SPALTE_NUMMER), vokabular::SPALTEN_ERKLAERT().wert(s("Eigene Nr.")));
        QVERIFY(!tipp(vokabular::SPALTE_NUMMER).isEmpty());
        // "Netto" has no explanation; the grouped view's "Position" there must not stay.
        QCOMPARE(tipp(13), QString());
        QCOMPARE(tipp(0), QString());
    }

    // --- Delayed second fit -----------------------------------------------------------

    void nachpassen_passt_ein_sobald_die_ansicht_steht() {
        Aufbau a({1100, 400});
        // The designation too: the column that takes the free width gives way like the others.
        a.inhalt = {{1, QString(200, u'1')}, {2, QString(200, u'2')}, {3, QString(200, u'3')},
                    {5, QString(200, u'5')}, {7, QString(200, u'7')}};
        a.ansicht("einzeln");  // not shown: the viewport is too small to fit into
        int summe = 0;
        for (int i = 0; i < 16; ++i) summe += a.tabelle->columnWidth(i);
        QVERIFY(summe > 1100);

        // Narrowed to fit, and the designation takes what is left.
        a.zeigen();
        QTest::qWait(0);
        summe = 0;
        for (int i = 0; i < 16; ++i) summe += a.tabelle->columnWidth(i);
        QCOMPARE(summe, a.tabelle->viewport()->width());
    }

    void nachpassen_nach_ansichtswechsel_nichts() {
        Aufbau a({900, 400});
        a.inhalt = {{1, QString(200, u'1')}, {3, QString(200, u'3')}};
        a.ansicht("einzeln");
        a.tabelle->setColumnCount(17);  // another view's fill ran before the fit
        // The stretching column follows the viewport; the others would only change by a fit.
        QList<int> vorher;
        for (int i : {1, 3, 5}) vorher << a.tabelle->columnWidth(i);
        a.zeigen();
        QTest::qWait(0);
        QList<int> nachher;
        for (int i : {1, 3, 5}) nachher << a.tabelle->columnWidth(i);
        QCOMPARE(nachher, vorher);
    }

    // --- Fitting ------------------------------------------------------------------------

    void untergrenzen_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QList<int>>("klassen");  // check, designation, price, other
        QTest::newRow("125") << 125 << QList<int>{42, 275, 115, 80};
        QTest::newRow("70") << 70 << QList<int>{24, 154, 64, 45};
        QTest::newRow("100") << 100 << QList<int>{34, 220, 92, 64};
    }
    void untergrenzen() {
        QFETCH(int, zoom);
        QFETCH(QList<int>, klassen);
        Aufbau a;
        a.ansicht("einzeln");
        a.tabelle->zoom_setzen(zoom);
        // Short captions, so the class minimum decides.
        a.tabelle->setHorizontalHeaderLabels(QStringList(16, QString()));
        const QList<int> grenzen = a.liste->_untergrenzen(vokabular::SPALTEN());
        QCOMPARE(grenzen.size(), 16);
        QCOMPARE(grenzen[0], klassen[0]);
        QCOMPARE(grenzen[vokabular::SPALTE_BEZEICHNUNG], klassen[1]);
        QCOMPARE(grenzen[vokabular::SPALTE_PREIS], klassen[2]);
        QCOMPARE(grenzen[vokabular::SPALTE_AENDERUNG], klassen[2]);
        QCOMPARE(grenzen[vokabular::SPALTE_NUMMER], klassen[3]);
        QCOMPARE(grenzen[15], klassen[3]);

        // A long caption raises its column's bound to what the header needs.
        a.tabelle->horizontalHeaderItem(vokabular::SPALTE_STATUS)->setText(QString(40, u'M'));
        const int bedarf = a.tabelle->horizontalHeader()->sectionSizeHint(vokabular::SPALTE_STATUS) + 4;
        QVERIFY(bedarf > klassen[3]);
        QCOMPARE(a.liste->_untergrenzen(vokabular::SPALTEN())[vokabular::SPALTE_STATUS], bedarf);
    }

    void einpassen_data() {
        QTest::addColumn<int>("ansicht");       // viewport width
        QTest::addColumn<QList<int>>("vorher");   // widths of columns 0, 1, 5, 8
        QTest::addColumn<bool>("nutzer");
        QTest::addColumn<QList<int>>("nachher");
        // 34 + 100 + 300 + 100 = 534: 5 too many; the widest gives at least 8.
        QTest::newRow("kleiner-ueberschuss") << 529 << QList<int>{34, 100, 300, 100} << false << QList<int>{34, 100, 292, 100};
        // A sixth of the widest, then the next widest; equal widths: the lower index first.
        QTest::newRow("gleich-breit") << 724 << QList<int>{34, 300, 300, 100} << false << QList<int>{34, 290, 300, 100};
        QTest::newRow("sechstel") << 634 << QList<int>{34, 300, 300, 100} << false << QList<int>{34, 250, 250, 100};
        QTest::newRow("passt") << 2000 << QList<int>{60, 300, 300, 100} << false << QList<int>{34, 300, 300, 100};
        QTest::newRow("nutzerbreiten") << 300 << QList<int>{34, 300, 300, 100} << true << QList<int>{34, 300, 300, 100};
    }
    void einpassen() {
        QFETCH(int, ansicht);
        QFETCH(QList<int>, vorher);
        QFETCH(bool, nutzer);
        QFETCH(QList<int>, nachher);
        Aufbau a;
        a.zeigen();
        a.speichern(satz(LEISE, "{\"Preis\": 90}"));  // no stretching
        a.ansicht("einzeln");
        // Short captions: every bound is the class minimum.
        a.tabelle->setHorizontalHeaderLabels(QStringList(16, QString()));
        const QList<int> spalten{0, 1, 5, 8};
        QSet<QString> versteckt;
        for (int i = 0; i < 16; ++i) {
            if (!spalten.contains(i)) versteckt << vokabular::SPALTEN()[i];
            a.tabelle->setColumnHidden(i, !spalten.contains(i));
        }
        a.tabelle->setFixedWidth(ansicht + (a.tabelle->width() - a.tabelle->viewport()->width()));
        QTest::qWait(0);
        QCOMPARE(a.tabelle->viewport()->width(), ansicht);
        for (int k = 0; k < spalten.size(); ++k) a.tabelle->setColumnWidth(spalten[k], vorher[k]);

        a.liste->_spalten_einpassen(vokabular::SPALTEN(), versteckt, nutzer);
        QList<int> breiten;
        for (int i : spalten) breiten << a.tabelle->columnWidth(i);
        QCOMPARE(breiten, nachher);
    }

    // A column that gave way comes back with the room at no less than its caption and its
    // cells need, also after reloads while it was away (a hidden column reads no width).
    void gewichene_spalte_kommt_ganz_zurueck() {
        Aufbau a(QSize(560, 500));
        a.inhalt[vokabular::SPALTE_NUMMER] = s("EIGEN-2026-00417");
        a.inhalt[vokabular::SPALTE_BEZEICHNUNG] = s("Pommes frites");
        a.speichern(satz(LEISE));
        a.zeigen();
        a.ansicht("einzeln");
        QTRY_VERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
        a.laden();
        a.laden();
        QVERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
        a.breite_setzen(2400);
        QTRY_VERIFY(!a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
        const int breite = a.tabelle->columnWidth(vokabular::SPALTE_NUMMER);
        const int kopf = a.tabelle->horizontalHeader()->sectionSizeHint(vokabular::SPALTE_NUMMER);
        const int zellen = static_cast<const QAbstractItemView*>(a.tabelle)->sizeHintForColumn(vokabular::SPALTE_NUMMER);
        QVERIFY2(breite >= kopf && breite >= zellen, qPrintable(s("%1 px for a caption of %2 and cells of %3").arg(breite).arg(kopf).arg(zellen)));
    }

    // Where the room is short, the price keeps its tier or promotion mark whole while other
    // columns still have width to give; a very long mark is cut at the bound all the same.
    void preis_mit_marke_bleibt_ganz_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("preis");
        QTest::addColumn<bool>("ganz");
        QTest::newRow("einzeln staffel") << s("einzeln") << s("1,06  · Staffel ab 10 Stück") << true;
        QTest::newRow("einzeln aktion") << s("einzeln") << s("8.79  · Promotion") << true;
        QTest::newRow("gruppe staffel") << s("gruppe") << s("1,06  · Staffel ab 10 Stück") << true;
        QTest::newRow("gruppe überlang") << s("gruppe") << s("1,06  · Staffel ab 10 Stück im Karton zu je 12 Beuteln") << false;
    }
    void preis_mit_marke_bleibt_ganz() {
        QFETCH(QString, ansicht);
        QFETCH(QString, preis);
        QFETCH(bool, ganz);
        Aufbau a(QSize(640, 500));
        a.zeigen();
        a.ansicht(qPrintable(ansicht));
        const bool gruppe = a.gruppe();
        const int preisspalte = gruppe ? vokabular::GRUPPE_BESTER_PREIS() : vokabular::SPALTE_PREIS;
        const int bereich = gruppe ? vokabular::GRUPPE_BEREICH() : vokabular::SPALTE_BEREICH;
        a.inhalt[preisspalte] = preis;
        a.inhalt[bereich] = s("Gewürze & Saucen, Feinkost und Dressings");
        a.inhalt[gruppe ? vokabular::GRUPPE_BEZEICHNUNG() : vokabular::SPALTE_BEZEICHNUNG] =
            s("Gemüsebrühe pastös für Großküchen 1 kg Eimer");
        a.laden();
        QTest::qWait(0);
        // The room is short: the table scrolls.
        QVERIFY(a.summe_sichtbar() > a.tabelle->viewport()->width());
        const int breite = a.tabelle->columnWidth(preisspalte);
        const int zellen = static_cast<const QAbstractItemView*>(a.tabelle)->sizeHintForColumn(preisspalte);
        QVERIFY2((breite >= zellen) == ganz, qPrintable(s("%1 px for cells of %2").arg(breite).arg(zellen)));
        // Never wider than the bound, nor narrower than the class minimum.
        QVERIFY(breite <= 240 && breite >= 92);
        // The area gave its width first, down to its own bound or away.
        QVERIFY(a.tabelle->isColumnHidden(bereich) ||
                a.tabelle->columnWidth(bereich) == a.liste->_untergrenzen(a.liste->_aktuelle_spalten()).at(bereich));
    }

    void einpassen_grenzfaelle() {
        Aufbau a;
        a.zeigen();
        a.speichern(satz(LEISE, "{\"Preis\": 90}"));
        a.ansicht("einzeln");
        a.tabelle->setHorizontalHeaderLabels(QStringList(16, QString()));
        const QSet<QString> versteckt(vokabular::LEISE_SPALTEN().begin(), vokabular::LEISE_SPALTEN().end());
        const auto breite_setzen = [&](int v) {
            a.tabelle->setFixedWidth(v + (a.tabelle->width() - a.tabelle->viewport()->width()));
            QTest::qWait(0);
            QCOMPARE(a.tabelle->viewport()->width(), v);
        };
        const auto alle = [&](int w) {
            for (int i = 0; i < 9; ++i) a.tabelle->setColumnWidth(i, w);
        };

        // Below 200 pixels nothing changes, not even the check column.
        breite_setzen(199);
        alle(300);
        a.liste->_spalten_einpassen(vokabular::SPALTEN(), versteckt);
        QCOMPARE(a.tabelle->columnWidth(0), 300);
        QCOMPARE(a.tabelle->columnWidth(4), 300);

        // From 200 on it fits; everything ends at its bound and the rest scrolls.
        breite_setzen(200);
        a.liste->_spalten_einpassen(vokabular::SPALTEN(), versteckt);
        const QList<int> grenzen = a.liste->_untergrenzen(vokabular::SPALTEN());
        // The own number gives way before the retailer's column leaves the view.
        QVERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_NUMMER));
        for (int i = 0; i < 9; ++i)
            if (i != vokabular::SPALTE_NUMMER) QCOMPARE(a.tabelle->columnWidth(i), grenzen[i]);

        // Columns below their bound are raised, a stretching one is left to the header.
        alle(30);
        a.tabelle->horizontalHeader()->setSectionResizeMode(vokabular::SPALTE_BEZEICHNUNG, QHeaderView::Stretch);
        a.liste->_spalten_einpassen(vokabular::SPALTEN(), versteckt, true);
        QCOMPARE(a.tabelle->columnWidth(vokabular::SPALTE_NUMMER), grenzen[vokabular::SPALTE_NUMMER]);
        QVERIFY(a.tabelle->columnWidth(vokabular::SPALTE_BEZEICHNUNG) < grenzen[vokabular::SPALTE_BEZEICHNUNG]);
    }

    // --- Storing widths and order ---------------------------------------------------

    void breiten_sichern_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QList<int>>("breiten");  // columns 0 to 3
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("100") << 100 << QList<int>{100, 180, 250, 120}
                             << satz(NUR_VIER, "{\"Währung\": 77, \"\": 100, \"Eigene Nr.\": 180, \"Bezeichnung\": 250, \"Preis\": 120}");
        QTest::newRow("150") << 150 << QList<int>{150, 45, 44, 151}
                             << satz(NUR_VIER, "{\"Währung\": 77, \"\": 100, \"Eigene Nr.\": 30, \"Bezeichnung\": 29, \"Preis\": 101}");
    }
    void breiten_sichern() {
        QFETCH(int, zoom);
        QFETCH(QList<int>, breiten);
        QFETCH(QString, erwartet);
        Aufbau a;
        a.tabelle->zoom_setzen(zoom);
        a.speichern(satz(NUR_VIER, "{\"Währung\": 77}"));
        a.ansicht("einzeln");
        for (int i = 0; i < 4; ++i) a.tabelle->setColumnWidth(i, breiten[i]);
        a.liste->_breiten_sichern();
        QCOMPARE(a.gespeichert(), erwartet);
    }

    void reihenfolge_sichern() {
        Aufbau a;
        a.ansicht("einzeln");
        a.tabelle->horizontalHeader()->moveSection(3, 1);
        QCOMPARE(a.gespeichert(),
                 satz(LEISE, "{}", "[]",
                      ", \"reihenfolge\": [\"\", \"Preis\", \"Eigene Nr.\", \"Bezeichnung\", \"Änderung\", \"Händler\", "
                      "\"Markt / Profil\", \"Bereich\", \"Status\", \"Währung\", \"Felder\", \"Letzte Abfrage\", "
                      "\"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]"));
    }

    // --- Column commands ----------------------------------------------------------------

    void befehle_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<int>("ladungen");
        const QString aus = s("“ ausgeblendet – Rechtsklick auf den Tabellenkopf holt sie zurück.");
        QTest::newRow("ausblenden") << "einzeln" << QString() << "aus" << "Preis"
            << satz("[\"Währung\", \"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\", \"Preis\"]")
            << s("Spalte „Preis") + aus << 1;
        QTest::newRow("schon-versteckt-ans-ende") << "einzeln" << QString() << "aus" << "Felder"
            << satz("[\"Währung\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\", \"Felder\"]")
            << s("Spalte „Felder") + aus << 1;
        QTest::newRow("einblenden") << "einzeln" << QString() << "ein" << "Währung"
            << satz("[\"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]")
            << s("Spalte „Währung“ eingeblendet.") << 1;
        QTest::newRow("sichtbare-einblenden") << "einzeln" << satz("[\"Menge\"]") << "ein" << "Preis"
            << satz("[\"Menge\"]") << s("Spalte „Preis“ eingeblendet.") << 1;
        QTest::newRow("fremder-name") << "einzeln" << satz("[]") << "aus" << "Alt"
            << satz("[\"Alt\"]") << s("Spalte „Alt") + aus << 1;
        QTest::newRow("gruppe-nennt-beschriftung") << "gruppe" << satz("[]") << "aus" << "Bester Preis"
            << satz("[\"Bester Preis\"]") << s("Spalte „Bester Preis") + aus << 1;
        QTest::newRow("alle-zeigen") << "einzeln" << satz(LEISE, "{\"Preis\": 90}") << "alle" << ""
            << satz("[]", "{\"Preis\": 90}") << s("Alle Spalten eingeblendet.") << 1;
        QTest::newRow("breiten-zuruecksetzen") << "einzeln" << satz("[]", "{\"Preis\": 90, \"\": 34}", "[\"\"]") << "breiten" << ""
            << satz("[]", "{}", "[\"\"]") << s("Spaltenbreiten wieder aus dem Inhalt berechnet.") << 1;
        QTest::newRow("fixierung-aufheben") << "einzeln" << satz("[]", "{}", "[\"\", \"Eigene Nr.\"]") << "fix" << ""
            << satz("[]") << s("Spaltenfixierung aufgehoben.") << 0;
    }
    void befehle() {
        QFETCH(QString, ansicht);
        QFETCH(QString, vorher);
        QFETCH(QString, befehl);
        QFETCH(QString, name);
        QFETCH(QString, nachher);
        QFETCH(QString, meldung);
        QFETCH(int, ladungen);
        Aufbau a;
        const char* schluessel = ansicht == u"gruppe" ? "spalten_gruppe" : "spalten_einzeln";
        if (!vorher.isEmpty()) a.speichern(vorher, schluessel);
        a.ansicht(ansicht == u"gruppe" ? "einzeln" : "gruppe");
        a.ansicht(ansicht.toLatin1().constData());
        const int bisher = a.liste->ladungen;

        if (befehl == u"aus") a.liste->_spalte_sichtbar_setzen(name, false);
        if (befehl == u"ein") a.liste->_spalte_sichtbar_setzen(name, true);
        if (befehl == u"alle") a.liste->_alle_spalten_zeigen();
        if (befehl == u"breiten") a.liste->_spaltenbreiten_zuruecksetzen();
        if (befehl == u"fix") a.liste->_spaltenfixierung_aufheben();

        QCOMPARE(a.gespeichert(schluessel), nachher);
        QCOMPARE(a.letzte_meldung(), meldung);
        QCOMPARE(a.liste->ladungen - bisher, ladungen);
    }

    void befehle_wirken_auf_die_tabelle() {
        Aufbau a;
        a.zeigen();
        a.speichern(satz(LEISE, "{}", "[\"\", \"Eigene Nr.\"]"));
        a.ansicht("einzeln");
        QCOMPARE(a.tabelle->fixierte_spalten(), (QList<int>{0, 1}));
        a.tabelle->setCurrentCell(2, 3);

        a.liste->_spalte_sichtbar_setzen(s("Preis"), false);
        QVERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_PREIS));
        a.liste->_alle_spalten_zeigen();
        QVERIFY(!a.tabelle->isColumnHidden(vokabular::SPALTE_WAEHRUNG));
        // Unfreezing does not reload: current cell and rows stay.
        a.tabelle->setCurrentCell(2, 3);
        const int bisher = a.liste->ladungen;
        a.liste->_spaltenfixierung_aufheben();
        QVERIFY(a.tabelle->fixierte_spalten().isEmpty());
        QCOMPARE(a.liste->ladungen, bisher);
        QCOMPARE(a.tabelle->currentRow(), 2);
    }

    void leere_beschriftung_wird_abgelehnt() {
        Aufbau a;
        a.ansicht("einzeln");
        const QString stand = a.gespeichert();
        const int bisher = a.liste->ladungen;
        a.meldungen.clear();
        a.liste->_spalte_sichtbar_setzen(QString(), false);
        QCOMPARE(a.gespeichert(), stand);
        QCOMPARE(a.liste->ladungen, bisher);
        QVERIFY(a.meldungen.isEmpty());
    }

    void letzte_spalte_ausblenden_holt_bezeichnung_zurueck() {
        Aufbau a;
        a.speichern(satz("[\"Eigene Nr.\", \"Bezeichnung\", \"Änderung\", \"Händler\", \"Markt / Profil\", \"Bereich\", "
                         "\"Status\", \"Währung\", \"Felder\", \"Letzte Abfrage\", \"Adresse\", \"Netto\", \"Brutto\", \"Menge\"]"));
        a.ansicht("einzeln");
        a.liste->_spalte_sichtbar_setzen(s("Preis"), false);
        QVERIFY(a.letzte_meldung().contains(s("ausgeblendet")));
        QVERIFY(!a.tabelle->isColumnHidden(vokabular::SPALTE_BEZEICHNUNG));
        QVERIFY(a.tabelle->isColumnHidden(vokabular::SPALTE_PREIS));
        QVERIFY(!a.gespeichert().contains(s("\"Bezeichnung\"")));
    }

    // --- Sort commands ------------------------------------------------------------------

    void sortieren_setzen_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ab");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("ohne-schluessel") << "einzeln" << "Status" << false << s("Sortiert nach „Status“ (aufsteigend).");
        QTest::newRow("gruppe-anzeigename") << "gruppe" << "Bester Preis" << true
                                            << s("Sortiert nach „Niedrigster Preis brutto“ (absteigend).");
        QTest::newRow("einzeln-beschriftung") << "einzeln" << "Bester Preis" << true
                                              << s("Sortiert nach „Bester Preis“ (absteigend).");
    }
    void sortieren_setzen() {
        QFETCH(QString, ansicht);
        QFETCH(QString, name);
        QFETCH(bool, ab);
        QFETCH(QString, meldung);
        Aufbau a;
        a.ansicht(ansicht == u"gruppe" ? "einzeln" : "gruppe");
        a.ansicht(ansicht.toLatin1().constData());
        std::optional<artikelliste::Sortierung> beim_laden;
        a.liste->lader = [&] { beim_laden = a.liste->sortierung(); };
        a.liste->_sortieren_setzen(name, ab);
        // The reload already orders by the new state.
        QVERIFY(beim_laden);
        QCOMPARE(beim_laden->name, name);
        QCOMPARE(beim_laden->ab, ab);
        QCOMPARE(a.letzte_meldung(), meldung);

        a.liste->_sortierung_aufheben();
        QVERIFY(!a.liste->sortierung());
        QVERIFY(!beim_laden);
        QCOMPARE(a.letzte_meldung(), s("Sortierung aufgehoben."));
    }

    void sortierung_ordnet_beide_ansichten() {
        Aufbau a;
        a.liste->lader = nullptr;
        const std::vector<db::Zeile> daten{quelle("A", 9.0), quelle("A", 3.0), quelle("B", 5.0)};
        const auto nummern_preise = [&](const std::vector<db::Zeile>& zeilen) {
            QStringList ergebnis;
            for (const db::Zeile& z : zeilen)
                ergebnis << db::als_text(z["eigene_nummer"]) + QString::number(db::als_zahl(z["letzter_preis"]).value_or(-1));
            return ergebnis;
        };
        // No sort: as delivered.
        QCOMPARE(nummern_preise(a.liste->_daten_sortieren(daten)), (QStringList{"A9", "A3", "B5"}));

        a.liste->_sortieren_setzen(s("Preis"), false);
        QCOMPARE(nummern_preise(a.liste->_daten_sortieren(daten)), (QStringList{"A9", "A3", "B5"}));
        a.liste->_sortieren_setzen(s("Preis"), true);
        QCOMPARE(nummern_preise(a.liste->_daten_sortieren(daten)), (QStringList{"B5", "A9", "A3"}));

        // The grouped view orders its records by the same state.
        std::vector<db::Gruppe> gruppen(3);
        gruppen[0].eigene_nummer = QStringLiteral("ohne");
        gruppen[1].eigene_nummer = QStringLiteral("billig");
        gruppen[1].bester_preis = 2.0;
        gruppen[2].eigene_nummer = QStringLiteral("teuer");
        gruppen[2].bester_preis = 7.0;
        QStringList folge;
        for (const std::size_t stelle : a.liste->_liste_sortieren(gruppen)) folge << gruppen[stelle].eigene_nummer;
        QCOMPARE(folge, (QStringList{"teuer", "billig", "ohne"}));
    }
};

QTEST_MAIN(TestSpalten)

#include "test_spalten.moc"
