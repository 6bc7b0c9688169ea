// Check marks of the article list: the select-all summary and its cache, the batch commands,
// the marked-rows rule with its ids and counts, the current row and selecting a source's row,
// and selecting a whole column from a header.
// The list is built on its own with its table; the tests write the rows themselves.
#include "artikelliste/artikelliste.h"
#include "bib/datenordner.h"
#include "bib/testliste.h"
#include "db/datenbank.h"
#include "tabellen/tabellenklassen.h"
#include "tabellen/zoomtabelle.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTest>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using artikelliste::Artikelliste;
using vokabular::SPALTE_HAKEN;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// One table row. `haken` none: the row has no check item. In the grouped view `ids` go to
// UserRole + 1 and `schluessel` (group rows only) to UserRole + 2; in the other view the
// first id goes to UserRole and `nummer` to UserRole + 3.
struct Reihe {
    std::optional<bool> haken = false;
    QList<qint64> ids;
    std::optional<QString> schluessel;
    std::optional<QString> nummer;
};

using testbib::Testliste;

struct Aufbau {
    testbib::Datenordner ordner;
    db::Datenbank datenbank;
    QWidget halter;
    Testliste* liste = new Testliste(datenbank, theme::palette(false), &halter);
    tabellen::ZoomTabelle* tabelle = liste->tabelle_bauen(&halter);

    explicit Aufbau(const char* ansicht = "einzeln") { ansicht_setzen(ansicht); }

    void ansicht_setzen(const char* ansicht) {
        auto* wahl = halter.findChild<QComboBox*>(QStringLiteral("ansichtswahl"));
        QVERIFY(wahl);
        const int stelle = wahl->findData(s(ansicht));
        QVERIFY(stelle >= 0);
        // No reload: the tests write the rows.
        const bool vorher = wahl->blockSignals(true);
        wahl->setCurrentIndex(stelle);
        wahl->blockSignals(vorher);
    }

    void fuellen(const QList<Reihe>& reihen) {
        const bool gruppiert = liste->_ansicht() == u"gruppe";
        tabelle->clearSelection();
        tabelle->setRowCount(int(reihen.size()));
        for (int r = 0; r < reihen.size(); ++r) {
            const Reihe& reihe = reihen[r];
            for (int spalte = 1; spalte < 4; ++spalte)
                tabelle->setItem(r, spalte, new QTableWidgetItem(QStringLiteral("z%1s%2").arg(r).arg(spalte)));
            if (!reihe.haken) {
                delete tabelle->takeItem(r, SPALTE_HAKEN);
                continue;
            }
            auto* haken = new QTableWidgetItem();
            haken->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            haken->setCheckState(*reihe.haken ? Qt::Checked : Qt::Unchecked);
            if (!reihe.ids.isEmpty()) haken->setData(Qt::UserRole, reihe.ids.first());
            if (gruppiert) {
                QVariantList ids;
                for (qint64 id : reihe.ids) ids.append(id);
                haken->setData(Qt::UserRole + 1, ids);
                if (reihe.schluessel) haken->setData(Qt::UserRole + 2, *reihe.schluessel);
            } else if (reihe.nummer) {
                haken->setData(Qt::UserRole + 3, *reihe.nummer);
            }
            tabelle->setItem(r, SPALTE_HAKEN, haken);
        }
        // Rows written by a fill start with a stale summary.
        liste->tabelle_laden();
    }

    void waehlen(const QList<std::pair<int, int>>& zellen) {
        for (const auto& [zeile, spalte] : zellen)
            tabelle->selectionModel()->select(tabelle->model()->index(zeile, spalte), QItemSelectionModel::Select);
    }

    tabellen::AuswahlKopf* kopf() const { return static_cast<tabellen::AuswahlKopf*>(tabelle->horizontalHeader()); }

    QList<Qt::CheckState> staende() const {
        QList<Qt::CheckState> aus;
        for (int r = 0; r < tabelle->rowCount(); ++r) {
            const QTableWidgetItem* haken = tabelle->item(r, SPALTE_HAKEN);
            aus << (haken ? haken->checkState() : Qt::PartiallyChecked);
        }
        return aus;
    }

    void zeigen() {
        halter.resize(900, 500);
        tabelle->resize(900, 500);
        halter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&halter));
    }

    // A click on a header section, in the middle of it.
    static void kopf_klicken(QHeaderView* kopfzeile, int spalte) {
        const QPoint punkt(kopfzeile->sectionViewportPosition(spalte) + kopfzeile->sectionSize(spalte) / 2,
                           kopfzeile->height() / 2);
        QTest::mouseClick(kopfzeile->viewport(), Qt::LeftButton, {}, punkt);
    }
};

QList<Reihe> mit_haken(const QList<std::optional<bool>>& haken) {
    QList<Reihe> reihen;
    qint64 id = 1;
    for (const auto& h : haken) reihen.append(Reihe{h, {id++}, std::nullopt, QStringLiteral("N")});
    return reihen;
}

constexpr auto U = Qt::Unchecked;
constexpr auto C = Qt::Checked;
constexpr auto P = Qt::PartiallyChecked;  // stands for "no check item" in state lists

}  // namespace

Q_DECLARE_METATYPE(Reihe)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<int>)

using Haken = QList<std::optional<bool>>;
using Staende = QList<Qt::CheckState>;
using Zellen = QList<std::pair<int, int>>;

class TestHaken : public QObject {
    Q_OBJECT

private slots:
    // --- Summary, header toggle, batch commands -----------------------------------------

    void kopf_umschalten_data() {
        QTest::addColumn<Haken>("haken");
        QTest::addColumn<Qt::CheckState>("vorher");
        QTest::addColumn<Staende>("nachher");
        QTest::addColumn<Qt::CheckState>("stand_nachher");
        QTest::newRow("leer") << Haken{} << U << Staende{} << U;
        QTest::newRow("keiner") << Haken{false, false} << U << Staende{C, C} << C;
        QTest::newRow("einige") << Haken{true, false, false} << P << Staende{C, C, C} << C;
        QTest::newRow("alle") << Haken{true, true} << C << Staende{U, U} << U;
        // Rows without a check item are neither counted nor touched.
        QTest::newRow("ohne Hakenfeld") << Haken{true, std::nullopt, true, true} << C << Staende{U, P, U, U} << U;
        QTest::newRow("nur ohne Hakenfeld") << Haken{std::nullopt, std::nullopt} << U << Staende{P, P} << U;
    }
    void kopf_umschalten() {
        QFETCH(Haken, haken);
        QFETCH(Qt::CheckState, vorher);
        QFETCH(Staende, nachher);
        QFETCH(Qt::CheckState, stand_nachher);
        Aufbau a;
        a.fuellen(mit_haken(haken));
        a.zeigen();
        QCOMPARE(a.kopf()->zustand(), vorher);

        QSignalSpy einzeln(a.tabelle, &QTableWidget::itemChanged);
        QSignalSpy band(a.liste, &Artikelliste::markierung_geaendert);
        QTest::mousePress(a.kopf()->viewport(), Qt::LeftButton, {},
                          QPoint(a.kopf()->sectionViewportPosition(0) + 5, a.kopf()->height() / 2));
        QCOMPARE(a.staende(), nachher);
        QCOMPARE(a.kopf()->zustand(), stand_nachher);
        // One pass: no per-row change reaches the handler, the ribbon hears once.
        QCOMPARE(einzeln.count(), 0);
        QCOMPARE(band.count(), 1);
        QVERIFY(!a.tabelle->signalsBlocked());
        QVERIFY(a.tabelle->updatesEnabled());
    }

    void umkehren_data() {
        QTest::addColumn<Haken>("haken");
        QTest::addColumn<Staende>("nachher");
        QTest::addColumn<Qt::CheckState>("stand");
        QTest::newRow("1 und 3 von 4") << Haken{true, false, true, false} << Staende{U, C, U, C} << P;
        QTest::newRow("keiner") << Haken{false, false, false} << Staende{C, C, C} << C;
        QTest::newRow("alle") << Haken{true, true} << Staende{U, U} << U;
        QTest::newRow("leer") << Haken{} << Staende{} << U;
    }
    void umkehren() {
        QFETCH(Haken, haken);
        QFETCH(Staende, nachher);
        QFETCH(Qt::CheckState, stand);
        Aufbau a;
        a.fuellen(mit_haken(haken));
        if (!haken.isEmpty()) a.waehlen({{0, 2}});
        const QModelIndexList auswahl = a.tabelle->selectionModel()->selectedIndexes();
        a.liste->markierung_umkehren();
        QCOMPARE(a.staende(), nachher);
        QCOMPARE(a.kopf()->zustand(), stand);
        // Inverting leaves the cell selection alone.
        QCOMPARE(a.tabelle->selectionModel()->selectedIndexes(), auswahl);
    }

    void alles_markieren_und_aufheben() {
        Aufbau a;
        a.fuellen(mit_haken({false, true, false}));
        a.zeigen();
        a.waehlen({{1, 2}, {2, 3}});
        a.liste->tabelle_alles_markieren();
        QCOMPARE(a.staende(), (Staende{C, C, C}));
        QCOMPARE(a.kopf()->zustand(), C);
        QVERIFY(a.tabelle->hasFocus());

        a.liste->auswahl_aufheben();
        QCOMPARE(a.staende(), (Staende{U, U, U}));
        QVERIFY(a.tabelle->selectionModel()->selectedIndexes().isEmpty());
        QVERIFY(a.liste->_markierte_ids().isEmpty());
        QCOMPARE(a.liste->_markierung_zaehlen(), (std::pair{0, 0}));
    }

    // A caller that silenced the table or switched its painting off finds it so afterwards.
    void sperren_des_aufrufers_bleiben() {
        Aufbau a;
        a.fuellen(mit_haken({false, false}));
        a.tabelle->blockSignals(true);
        a.tabelle->setUpdatesEnabled(false);
        a.liste->tabelle_alles_markieren();
        QVERIFY(a.tabelle->signalsBlocked());
        QVERIFY(!a.tabelle->updatesEnabled());
        QCOMPARE(a.staende(), (Staende{C, C}));
        a.tabelle->blockSignals(false);
        a.tabelle->setUpdatesEnabled(true);

        // Painting that is off only through the window comes back with the window.
        a.halter.setUpdatesEnabled(false);
        a.liste->markierung_umkehren();
        QVERIFY(!a.tabelle->updatesEnabled());
        a.halter.setUpdatesEnabled(true);
        QVERIFY(a.tabelle->updatesEnabled());
        QCOMPARE(a.staende(), (Staende{U, U}));
    }

    // A single click-change outdates the cached summary and tells the ribbon; the items a
    // refill writes do neither, and a refill outdates the summary afterwards.
    void einzelner_haken_und_neuladen() {
        Aufbau a;
        a.fuellen(mit_haken({false, false}));
        QCOMPARE(a.kopf()->zustand(), U);
        QSignalSpy band(a.liste, &Artikelliste::markierung_geaendert);

        a.tabelle->item(1, SPALTE_HAKEN)->setCheckState(Qt::Checked);
        QCOMPARE(band.count(), 1);
        QCOMPARE(a.kopf()->zustand(), P);
        a.tabelle->item(0, SPALTE_HAKEN)->setCheckState(Qt::Checked);
        QCOMPARE(a.kopf()->zustand(), C);
        // Other columns are no check marks.
        a.tabelle->item(0, 2)->setText(QStringLiteral("anders"));
        QCOMPARE(band.count(), 2);

        // A refill writes unchecked items while the table is being built.
        a.liste->lader = [&] {
            QVERIFY(a.liste->tabelle_baut());
            for (int r = 0; r < a.tabelle->rowCount(); ++r) a.tabelle->item(r, SPALTE_HAKEN)->setCheckState(Qt::Unchecked);
        };
        a.liste->tabelle_laden();
        QCOMPARE(band.count(), 2);
        QCOMPARE(a.kopf()->zustand(), U);
        QVERIFY(a.liste->_gehakte_zeilen().empty());
    }

    // Once a question found no box ticked, the next ones are answered without a walk over the
    // rows: a tick made since, by a click or by the header, is still found.
    void kein_haken_gemerkt_data() {
        QTest::addColumn<bool>("ueber_kopf");
        QTest::newRow("Klick") << false;
        QTest::newRow("Kopf") << true;
    }
    void kein_haken_gemerkt() {
        QFETCH(bool, ueber_kopf);
        Aufbau a;
        a.fuellen(mit_haken({false, false, false}));
        QVERIFY(a.liste->_gehakte_zeilen().empty());
        QVERIFY(a.liste->_gehakte_zeilen().empty());
        if (ueber_kopf)
            a.liste->tabelle_alles_markieren();
        else
            a.tabelle->item(2, SPALTE_HAKEN)->setCheckState(Qt::Checked);
        QCOMPARE(a.liste->_gehakte_zeilen(), ueber_kopf ? (std::vector<int>{0, 1, 2}) : std::vector<int>{2});
        a.tabelle->item(2, SPALTE_HAKEN)->setCheckState(Qt::Unchecked);
        QCOMPARE(a.liste->_gehakte_zeilen(), ueber_kopf ? (std::vector<int>{0, 1}) : std::vector<int>{});
    }

    // --- Marked rows, ids, counts, the chosen group ---------------------------------------

    void markierung_data() {
        QTest::addColumn<QString>("ansicht");
        QTest::addColumn<QList<Reihe>>("reihen");
        QTest::addColumn<Zellen>("gewaehlt");
        QTest::addColumn<std::optional<int>>("eine");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("artikel");
        QTest::addColumn<int>("quellen");
        QTest::addColumn<bool>("gruppe");
        QTest::addColumn<QString>("gruppe_schluessel");
        QTest::addColumn<QList<qint64>>("gruppe_ids");

        const auto q = [](bool haken, qint64 id, const char* nummer) {
            return Reihe{haken, {id}, std::nullopt, s(nummer)};
        };
        const auto g = [](bool haken, QList<qint64> ids, const char* schluessel) {
            return Reihe{haken, std::move(ids), s(schluessel), std::nullopt};
        };
        const auto u = [](bool haken, qint64 id) { return Reihe{haken, {id}, std::nullopt, std::nullopt}; };
        const std::optional<int> keine;
        const QList<qint64> leer;

        QTest::newRow("leer") << "einzeln" << QList<Reihe>{} << Zellen{} << keine << leer << 0 << 0 << false << QString()
                              << leer;
        QTest::newRow("nichts markiert") << "einzeln" << QList<Reihe>{q(false, 1, "A"), q(false, 2, "B")} << Zellen{}
                                         << keine << leer << 0 << 0 << false << QString() << leer;
        QTest::newRow("Haken vor Auswahl")
            << "einzeln" << QList<Reihe>{q(false, 1, "A"), q(true, 2, "B"), q(false, 3, "C")} << Zellen{{0, 2}, {2, 2}}
            << std::optional<int>(1) << QList<qint64>{2} << 1 << 1 << false << QString() << leer;
        QTest::newRow("zwei Haken, eine Zeile gewaehlt")
            << "einzeln" << QList<Reihe>{q(true, 1, "A"), q(false, 2, "B"), q(true, 3, "C")} << Zellen{{1, 2}} << keine
            << QList<qint64>{1, 3} << 2 << 2 << false << QString() << leer;
        QTest::newRow("drei Zellen einer Zeile")
            << "einzeln" << QList<Reihe>{q(false, 1, "A"), q(false, 2, "B")} << Zellen{{1, 1}, {1, 2}, {1, 3}}
            << std::optional<int>(1) << QList<qint64>{2} << 1 << 1 << false << QString() << leer;
        QTest::newRow("Zellen zweier Zeilen")
            << "einzeln" << QList<Reihe>{q(false, 1, "A"), q(false, 2, "B"), q(false, 3, "C")} << Zellen{{2, 1}, {0, 3}}
            << keine << QList<qint64>{1, 3} << 2 << 2 << false << QString() << leer;
        // Numbers count by the program's number key; rows without one are one article.
        QTest::newRow("einzeln Nummern nach Schluessel")
            << "einzeln"
            << QList<Reihe>{q(true, 1, "A-1"), q(true, 2, " a-1"), q(true, 3, "A-1 "), q(true, 4, ""), u(true, 5)}
            << Zellen{} << keine << QList<qint64>{1, 2, 3, 4, 5} << 2 << 5 << false << QString() << leer;
        QTest::newRow("einzeln nie eine Gruppe") << "einzeln" << QList<Reihe>{g(true, {1, 2}, "a")} << Zellen{}
                                                 << std::optional<int>(0) << QList<qint64>{1} << 1 << 1 << false
                                                 << QString() << leer;
        QTest::newRow("Zeile ohne Hakenfeld gewaehlt")
            << "einzeln" << QList<Reihe>{Reihe{std::nullopt, {9}}, q(false, 2, "B")} << Zellen{{0, 2}}
            << std::optional<int>(0) << leer << 0 << 0 << false << QString() << leer;

        QTest::newRow("Gruppenzeile gehakt")
            << "gruppe" << QList<Reihe>{g(true, {1, 2, 3}, "a-1"), g(false, {4}, "b-2")} << Zellen{{1, 2}}
            << std::optional<int>(0) << QList<qint64>{1, 2, 3} << 1 << 3 << true << s("a-1") << QList<qint64>{1, 2, 3};
        QTest::newRow("Quellenzeile gehakt")
            << "gruppe" << QList<Reihe>{g(false, {1, 2}, "a-1"), u(false, 1), u(true, 2)} << Zellen{}
            << std::optional<int>(2) << QList<qint64>{2} << 1 << 1 << false << QString() << leer;
        // The ids name the source twice; the counts take it once, with its group's article.
        QTest::newRow("Gruppe und eigene Quelle gehakt")
            << "gruppe" << QList<Reihe>{g(true, {1, 2}, "a-1"), u(false, 1), u(true, 2)} << Zellen{} << keine
            << QList<qint64>{1, 2, 2} << 1 << 2 << false << QString() << leer;
        QTest::newRow("Gruppe offen, alles gehakt")
            << "gruppe" << QList<Reihe>{g(true, {1, 2}, "a-1"), u(true, 1), u(true, 2), g(true, {3}, "b-2")} << Zellen{}
            << keine << QList<qint64>{1, 2, 1, 2, 3} << 2 << 3 << false << QString() << leer;
        QTest::newRow("Quellen zweier Gruppen gehakt")
            << "gruppe" << QList<Reihe>{g(false, {1, 2}, "a-1"), u(true, 1), u(true, 2), g(false, {3}, "b-2"), u(true, 3)}
            << Zellen{} << keine << QList<qint64>{1, 2, 3} << 2 << 3 << false << QString() << leer;
        // A source row that no group row lists is an article of its own.
        QTest::newRow("Quelle ohne Gruppenzeile")
            << "gruppe" << QList<Reihe>{g(true, {1}, "a-1"), u(true, 7), u(true, 8)} << Zellen{} << keine
            << QList<qint64>{1, 7, 8} << 3 << 3 << false << QString() << leer;
        QTest::newRow("Gruppe ohne Quellen")
            << "gruppe" << QList<Reihe>{g(false, {}, "a-1")} << Zellen{{0, 1}} << std::optional<int>(0) << leer << 0 << 0
            << true << s("a-1") << leer;
        // The group without own number has the empty key, which is still a group.
        QTest::newRow("Gruppe ohne Nummer")
            << "gruppe" << QList<Reihe>{g(true, {5, 6}, "")} << Zellen{} << std::optional<int>(0) << QList<qint64>{5, 6}
            << 1 << 2 << true << QString() << QList<qint64>{5, 6};
    }
    void markierung() {
        QFETCH(QString, ansicht);
        QFETCH(QList<Reihe>, reihen);
        QFETCH(Zellen, gewaehlt);
        QFETCH(std::optional<int>, eine);
        QFETCH(QList<qint64>, ids);
        QFETCH(int, artikel);
        QFETCH(int, quellen);
        QFETCH(bool, gruppe);
        QFETCH(QString, gruppe_schluessel);
        QFETCH(QList<qint64>, gruppe_ids);

        Aufbau a(ansicht.toLatin1().constData());
        a.fuellen(reihen);
        a.waehlen(gewaehlt);
        QCOMPARE(a.liste->_eine_auswahlzeile(), eine);
        QCOMPARE(a.liste->_markierte_ids(), ids);
        QCOMPARE(a.liste->_markierung_zaehlen(), (std::pair{artikel, quellen}));
        const auto gewaehlte = a.liste->_gewaehlte_gruppe();
        QCOMPARE(gewaehlte.has_value(), gruppe);
        if (gewaehlte) {
            QCOMPARE(gewaehlte->first, gruppe_schluessel);
            QCOMPARE(gewaehlte->second, gruppe_ids);
        }
    }

    // What the commands take: each source once, where it was first marked, whichever rows
    // name it.
    void markierte_quellen_data() {
        QTest::addColumn<QList<Reihe>>("reihen");
        QTest::addColumn<QList<qint64>>("quellen");
        const auto g = [](bool haken, QList<qint64> ids, const char* schluessel) {
            return Reihe{haken, std::move(ids), s(schluessel), std::nullopt};
        };
        const auto u = [](bool haken, qint64 id) { return Reihe{haken, {id}, std::nullopt, std::nullopt}; };
        QTest::newRow("gruppe offen, alles gehakt")
            << QList<Reihe>{g(true, {4, 2}, "a-1"), u(true, 4), u(true, 2), g(true, {3}, "b-2")} << QList<qint64>{4, 2, 3};
        QTest::newRow("quelle vor ihrer gruppe")
            << QList<Reihe>{g(false, {1}, "x"), u(true, 9), g(true, {5, 9}, "a-1")} << QList<qint64>{9, 5};
        QTest::newRow("nichts gehakt") << QList<Reihe>{g(false, {1, 2}, "a-1")} << QList<qint64>{};
    }
    void markierte_quellen() {
        QFETCH(QList<Reihe>, reihen);
        Aufbau a("gruppe");
        a.fuellen(reihen);
        QTEST(a.liste->markierte_quellen(), "quellen");
    }

    // --- The current row, selecting a source's row --------------------------------------------

    // Grouped view: only a row without a group key under the current cell is a source row.
    void aktuelle_zeile_ist_quelle_data() {
        QTest::addColumn<int>("zeile");
        QTest::addColumn<bool>("quelle");
        QTest::newRow("gruppenzeile") << 0 << false;
        QTest::newRow("quellenzeile") << 1 << true;
        QTest::newRow("ohne hakenzelle") << 2 << false;
        QTest::newRow("keine aktuelle zeile") << -1 << false;
    }
    void aktuelle_zeile_ist_quelle() {
        QFETCH(int, zeile);
        Aufbau a("gruppe");
        a.fuellen({Reihe{false, {1, 2}, s("G")}, Reihe{false, {1}}, Reihe{std::nullopt, {3}}});
        a.tabelle->setCurrentIndex(zeile < 0 ? QModelIndex() : a.tabelle->model()->index(zeile, 1));
        QTEST(a.liste->aktuelle_zeile_ist_quelle(), "quelle");
    }

    // The search text goes and the list reloads before the row is looked for by its id.
    void quelle_waehlen_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<std::optional<int>>("zeile");
        QTest::newRow("erste") << qint64(5) << std::optional<int>(0);
        QTest::newRow("letzte") << qint64(9) << std::optional<int>(3);
        QTest::newRow("nur ohne hakenzelle") << qint64(7) << std::optional<int>();
        QTest::newRow("nicht gezeigt") << qint64(42) << std::optional<int>();
    }
    void quelle_waehlen() {
        QFETCH(qint64, id);
        QFETCH(std::optional<int>, zeile);
        Aufbau a;
        a.fuellen({Reihe{false, {5}}, Reihe{false, {6}}, Reihe{std::nullopt, {7}}, Reihe{false, {9}}});
        a.liste->suchfeld()->setText(s("suche"));
        const int vorher = a.liste->ladungen;
        QCOMPARE(a.liste->quelle_waehlen(id), zeile.has_value());
        QVERIFY(a.liste->suchfeld()->text().isEmpty());
        QVERIFY(a.liste->ladungen > vorher);
        QCOMPARE(a.liste->_ausgewaehlte_zeilen(), zeile ? std::vector<int>{*zeile} : std::vector<int>{});
    }

    // --- Selecting a column from a header ----------------------------------------------------

    void spalte_markieren() {
        Aufbau a;
        a.fuellen(mit_haken({false, false, false}));
        a.zeigen();
        QSignalSpy meldungen(a.liste, &Artikelliste::melden);
        a.waehlen({{0, 1}, {2, 2}});

        Aufbau::kopf_klicken(a.kopf(), vokabular::SPALTE_PREIS);
        QModelIndexList auswahl = a.tabelle->selectionModel()->selectedIndexes();
        QCOMPARE(auswahl.size(), 3);
        for (const QModelIndex& index : auswahl) QCOMPARE(index.column(), vokabular::SPALTE_PREIS);
        QCOMPARE(meldungen.last().at(0).toString(), s("Spalte „Preis“ markiert – mit Strg+C kopieren."));
        // While nothing is checked, the column's rows are the marked rows.
        QCOMPARE(a.liste->_markierte_ids(), (QList<qint64>{1, 2, 3}));

        // A column without a header item is named by its number.
        delete a.tabelle->takeHorizontalHeaderItem(vokabular::SPALTE_SHOP);
        Aufbau::kopf_klicken(a.kopf(), vokabular::SPALTE_SHOP);
        QCOMPARE(meldungen.last().at(0).toString(), s("Spalte „5“ markiert – mit Strg+C kopieren."));
    }

    // The frozen view's ordinary header reports the check column too; its caption is empty.
    void fixierte_hakenspalte_markieren() {
        Aufbau a;
        a.fuellen(mit_haken({false, true}));
        a.zeigen();
        a.tabelle->fixierte_spalten_setzen({SPALTE_HAKEN, vokabular::SPALTE_NUMMER});
        QTest::qWait(20);
        QSignalSpy meldungen(a.liste, &Artikelliste::melden);
        QHeaderView* fixkopf = a.tabelle->fixieransicht->horizontalHeader();
        Aufbau::kopf_klicken(fixkopf, SPALTE_HAKEN);
        QVERIFY(!meldungen.isEmpty());
        QCOMPARE(meldungen.last().at(0).toString(), s("Spalte „“ markiert – mit Strg+C kopieren."));
        const QModelIndexList auswahl = a.tabelle->selectionModel()->selectedIndexes();
        QCOMPARE(auswahl.size(), 2);
        for (const QModelIndex& index : auswahl) QCOMPARE(index.column(), SPALTE_HAKEN);
        // The click selected; it checked nothing.
        QCOMPARE(a.staende(), (Staende{U, C}));
    }
};

QTEST_MAIN(TestHaken)
#include "test_haken.moc"
