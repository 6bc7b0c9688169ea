// The detail pane's price history chart and its span line: which series and own price the
// chart gets, the span texts for one source and for a group, the chosen period, and stored
// values the history cannot convert.
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "theme/farben.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

// Decodes as UTF-8 explicitly, because the expected texts contain characters such as "ø", "·", "–"
// and "€" that have to match exactly.
QString s(const char* t) { return QString::fromUtf8(t); }

// Having type db::Wert, it can stand as one branch of a conditional whose other branch is a
// db::Wert, as lesung() and eigener_preis() do.
const db::Wert NULL_WERT = std::monostate{};

// The using-declarations republish the inherited constructors and the drawing method as public, so
// the tests can draw the history alone, without filling the whole pane through detail_anzeigen().
class Pruefbereich : public detailbereich::Detailbereich {
public:
    using Detailbereich::Detailbereich;
    using Detailbereich::_verlauf_zeichnen;
};

// One test's database and pane. The first three members depend on each other in declaration order:
// the database file lies in the folder, and the pane is constructed on a reference to the
// database. Reordering them would make an initialiser use a member that does not exist yet.
struct Stand {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/verlauf.db")));
    std::unique_ptr<Pruefbereich> bereich = std::make_unique<Pruefbereich>(*datenbank, theme::palette(false));
    QList<qint64> markiert;
    std::optional<std::pair<QString, QList<qint64>>> gruppe;

    // The callbacks capture this and read markiert and gruppe when called, not now. A test
    // therefore sets markiert first and calls detail_anzeigen() afterwards, and a Stand has to
    // stay where it was built.
    Stand() {
        detailbereich::Detailbereich::Anbindung a;
        a.markierte_ids = [this] { return markiert; };
        a.gewaehlte_gruppe = [this] { return gruppe; };
        a.ansicht = [] { return s("gruppe"); };
        a.aktuelle_zeile_ist_quelle = [] { return false; };
        bereich->anbinden(std::move(a));
    }
    // Sources that share the same nummer form one group. The fixed 19 percent rate with mwst_auto
    // off is what the net case of eigener_preis() calculates with. The returned id is the highest
    // in the table, which is the row just inserted as long as ids ascend.
    qint64 quelle(const QString& nummer, const QString& url, const QString& name = QString()) {
        datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bezeichnung, mwst_auto, mwst_satz, "
                                  u"quell_preisbasis) VALUES (?, ?, ?, 0, 19, 'brutto')",
                                  {nummer, url, name});
        datenbank->con.commit();
        return db::als_ganz(datenbank->con.wert(u"SELECT MAX(id) FROM artikel")).value_or(0);
    }
    // A column name cannot be bound as an SQL parameter, so it is put into the statement text;
    // pass only fixed column names. The value is bound, which lets unlesbarer_faktor() store text
    // where a number is expected.
    void setzen(qint64 id, const QString& spalte, const db::Wert& wert) {
        datenbank->con.ausfuehren(s("UPDATE artikel SET %1 = ? WHERE id = ?").arg(spalte), {wert, id});
        datenbank->con.commit();
    }
    // A priced reading `tage_her` days ago, with its field values when given.
    void lesung(qint64 artikel, double preis, int tage_her = 1, const QString& werte = QString()) {
        // With the default of one day the reading lies inside all the periods used here. Readings
        // added in a quick loop may share a timestamp, yet each still has to count towards the
        // average. A null werte becomes SQL NULL, while "{}" is stored as text.
        datenbank->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, status, werte_json) "
                                  u"VALUES (?, ?, ?, '€', 'ok', ?)",
                                  {artikel, basis::iso_sekunden(basis::jetzt().addDays(-tage_her)), preis,
                                   werte.isNull() ? NULL_WERT : db::Wert(werte)});
        datenbank->con.commit();
    }
    // Reads the row anew on each call, so changes made through setzen() are included. The result
    // is dereferenced unchecked, so the id must exist.
    db::Zeile zeile(qint64 id) const { return *datenbank->artikel(id); }
    // The widgets are looked up by object name, so renaming one in the pane breaks these helpers.
    Verlaufsdiagramm* diagramm() const { return bereich->findChild<Verlaufsdiagramm*>(s("diagramm")); }
    QString spanne() const { return bereich->findChild<QLabel*>(s("spannenanzeige"))->text(); }
    QComboBox* zeitraum() const { return bereich->findChild<QComboBox*>(s("zeitraumwahl")); }
};

}  // namespace

// Qt Test finds the private slots through the meta-object and runs a slot ending in _data first to
// supply rows to the test of the same name. Each test builds its own Stand, so no database rows
// carry over.
class TestDetailVerlauf : public QObject {
    Q_OBJECT

private slots:
    void spanne_einer_quelle_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QList<double>>("preise");
        QTest::addColumn<QString>("erwartet");
        const QString shop = s("https://www.shop.test/p");
        QTest::newRow("gleich") << shop << QList<double>{1.99, 1.99, 1.99} << s("shop.test: durchgehend 1,99");
        // Equality is judged on the displayed two decimals: 1.99 and 1.994 both read 1,99, so the
        // line says "durchgehend" instead of giving a range.
        QTest::newRow("knapp gleich") << shop << QList<double>{1.99, 1.994} << s("shop.test: durchgehend 1,99");
        // Here 2.004 is shown as 2,00 and so differs from 1,99. The average is taken from the
        // unrounded prices: (1.99 + 2.004) / 2 = 1.997, shown as 2,00.
        QTest::newRow("Spanne") << shop << QList<double>{1.99, 2.004} << s("shop.test: 1,99 bis 2,00 (ø 2,00)");
        // The prices are chosen to tell the mean from its neighbours: (1 + 2 + 6) / 3 = 3, whereas
        // the median would be 2 and the middle of the range 3.5.
        QTest::newRow("Mittel") << shop << QList<double>{1.0, 2.0, 6.0} << s("shop.test: 1,00 bis 6,00 (ø 3,00)");
        QTest::newRow("ohne Domain") << s("") << QList<double>{1.99} << s(": durchgehend 1,99");
        QTest::newRow("keine Werte") << shop << QList<double>{}
                                     << s("Für den gewählten Zeitraum liegen noch keine Werte vor.");
    }
    // Passing true to _verlauf_zeichnen() restricts the chart to the given row's source; false
    // draws all sources of its group.
    void spanne_einer_quelle() {
        QFETCH(QString, url);
        QFETCH(QList<double>, preise);
        QFETCH(QString, erwartet);
        Stand st;
        const qint64 id = st.quelle(s("A-1"), url);
        // A second source of the group stays out of the single-source chart.
        st.lesung(st.quelle(s("A-1"), s("https://www.andere.test/p")), 9.0);
        for (double p : preise) st.lesung(id, p);
        st.bereich->_verlauf_zeichnen(st.zeile(id), true);
        QCOMPARE(st.spanne(), erwartet);
        // A source without readings gets no entry at all rather than an empty series, while the
        // title is set in either case.
        QCOMPARE(st.diagramm()->daten.size(), preise.isEmpty() ? 0 : 1);
        QCOMPARE(st.diagramm()->titel, s("A-1"));
    }

    // Drawing from b's row still has to bring in a, because the group is found by the shared
    // number. The eight-week period is the combo box's initial choice, as nothing has been
    // selected yet.
    void spanne_der_gruppe() {
        Stand st;
        const qint64 a = st.quelle(s("G-1"), s("https://www.a.test/p"));
        const qint64 b = st.quelle(s("G-1"), s("https://www.b.test/p"));
        const qint64 ohne = st.quelle(s("G-1"), s("https://www.c.test/p"));
        st.lesung(a, 1.99, 3);
        st.lesung(a, 1.99, 2);
        st.lesung(b, 2.0, 3);
        st.lesung(b, 3.0, 2);
        // Outside eight weeks.
        st.lesung(ohne, 5.0, 100);
        st.bereich->_verlauf_zeichnen(st.zeile(b), false);
        QCOMPARE(st.diagramm()->daten.keys(), (QStringList{s("a.test"), s("b.test")}));
        QCOMPARE(st.spanne(), s("Spanne über 8 Wochen – a.test: durchgehend 1,99   ·   b.test: 2,00 bis 3,00 (ø 2,50)"));

        // The whole history: the old reading counts, the prefix names the period.
        st.zeitraum()->setCurrentIndex(3);
        // No source is marked in this test, so it draws the group itself after changing the
        // period.
        st.bereich->_verlauf_zeichnen(st.zeile(b), false);
        QCOMPARE(st.diagramm()->daten.size(), 3);
        QVERIFY(st.spanne().startsWith(s("Spanne über alles – a.test")));
        QVERIFY(st.spanne().endsWith(s("   ·   c.test: durchgehend 5,00")));

        // Four weeks: nothing in a group without recent readings.
        const qint64 alt = st.quelle(s("G-2"), s("https://www.a.test/q"));
        // Forty days is outside the 28 days of index 0. The chart still holds three series from
        // the previous group, so the empty result also shows that old data is cleared.
        st.lesung(alt, 4.0, 40);
        st.zeitraum()->setCurrentIndex(0);
        st.bereich->_verlauf_zeichnen(st.zeile(alt), false);
        QVERIFY(st.diagramm()->daten.isEmpty());
        QCOMPARE(st.spanne(), s("Für den gewählten Zeitraum liegen noch keine Werte vor."));
    }

    // When the domain alone would not tell two sources apart, the label becomes domain, " · " and
    // name. Without that, both series would fall on one key in daten and one would be lost.
    void gleiche_domain() {
        // Two sources of one retailer: the span line uses the chart's labels.
        Stand st;
        // The markup in the name is deliberate: a QLabel's default text format would detect it as
        // rich text and swallow the tags, hence the check for plain text at the end.
        const qint64 a = st.quelle(s("G-1"), s("https://www.a.test/p"), s("<b>Dose</b>"));
        const qint64 b = st.quelle(s("G-1"), s("https://www.a.test/q"), s("Kiste"));
        st.lesung(a, 1.0);
        st.lesung(b, 2.0);
        st.bereich->_verlauf_zeichnen(st.zeile(a), false);
        QCOMPARE(st.diagramm()->daten.keys(), (QStringList{s("a.test · <b>Dose</b>"), s("a.test · Kiste")}));
        QCOMPARE(st.spanne(),
                 s("Spanne über 8 Wochen – a.test · <b>Dose</b>: durchgehend 1,00   ·   a.test · Kiste: durchgehend 2,00"));
        // Shown as it stands.
        QCOMPARE(st.bereich->findChild<QLabel*>(s("spannenanzeige"))->textFormat(), Qt::PlainText);
    }

    // Sources made from a tier template whose tier fields were removed later: their readings
    // carry no tiers, and still the tab shows them, one line per source with its own legend.
    void staffelvorlage_ohne_staffelfelder() {
        Stand st;
        const qint64 a = st.quelle(s("T-1"), s("https://www.a.test/p"), s("Karton"));
        const qint64 b = st.quelle(s("T-1"), s("https://www.a.test/q"));
        const basis::Json mit = basis::json_lesen(R"([{"name": "Preis", "selektor": ".preis", "ist_preis": true},
            {"name": "Staffelpreis", "selektor": "@staffelpreis", "ist_preis": true},
            {"name": "Staffelmenge", "selektor": "@staffelmenge", "ist_preis": false}])");
        const basis::Json ohne = basis::json_lesen(R"([{"name": "Preis", "selektor": ".preis", "ist_preis": true}])");
        // The order of the two updates matters: the first gives the source its tier fields, the
        // second takes them away, while the template name stays "Staffelpreis".
        for (const qint64 id : {a, b}) {
            st.setzen(id, s("vorlage_name"), s("Staffelpreis"));
            st.datenbank->artikel_aktualisieren(id, {}, mit);
            st.datenbank->artikel_aktualisieren(id, {}, ohne);
        }
        // Runs from the oldest to the newest reading with prices 8, 7 and 6. The stored text "x"
        // is no price, so the chart has to rely on the price column.
        for (int tag = 3; tag >= 1; --tag) st.lesung(a, 5.0 + tag, tag, s(R"({"Preis": "x"})"));
        st.lesung(b, 4.0, 2, s(R"({"Preis": "4,00 €"})"));
        st.lesung(b, 4.5, 1, s("{}"));

        st.markiert = {a};
        st.bereich->detail_anzeigen();
        // isHidden() is used because the pane is never shown in this test; isVisible() would be
        // false for its children whatever their own state.
        QVERIFY(!st.diagramm()->isHidden());
        QVERIFY(st.bereich->findChild<QLabel*>(s("verlauf_leer"))->isHidden());
        st.bereich->_verlauf_zeichnen(st.zeile(a), true);
        QCOMPARE(st.diagramm()->daten.keys(), QStringList{s("a.test")});
        QCOMPARE(st.diagramm()->daten.value(s("a.test")).size(), 3);

        st.bereich->_verlauf_zeichnen(st.zeile(a), false);
        // Source b has no name, so its label falls back to its position in the group. Drawn alone,
        // source a needs only the domain, as checked above.
        const QStringList legenden{s("a.test · Karton"), s("a.test · Quelle 2")};
        QCOMPARE(st.diagramm()->daten.keys(), legenden);
        // Drawn as the pane's chart draws them (on a free chart of the same data, which keeps
        // its size while it paints).
        Verlaufsdiagramm bild_diagramm;
        bild_diagramm.setzen(st.diagramm()->daten);
        bild_diagramm.resize(900, 240);
        QImage bild(bild_diagramm.size(), QImage::Format_ARGB32);
        // Rendering runs the paint code, after which _punkte is read; the pixels themselves are
        // not examined. Three readings of a and two of b give five points, which reduce to two
        // names and two colours in the sets.
        bild_diagramm.render(&bild);
        QSet<QString> linien, farben;
        for (const auto& p : bild_diagramm._punkte) {
            linien << p.shop;
            farben << p.farbe;
        }
        QCOMPARE(bild_diagramm._punkte.size(), 5);
        QCOMPARE(linien, QSet<QString>(legenden.begin(), legenden.end()));
        QCOMPARE(farben.size(), 2);
    }

    // The price is a QVariant so that a row can hold a number, a text or nothing. With the 19
    // percent rate from quelle(), a net 10.0 becomes 10 × 1.19 = 11.9, while a gross 10.0 stays
    // unchanged.
    void eigener_preis_data() {
        QTest::addColumn<QVariant>("preis");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QVariant>("erwartet");
        QTest::newRow("netto") << QVariant(10.0) << s("netto") << QVariant(11.9);
        QTest::newRow("brutto") << QVariant(10.0) << s("brutto") << QVariant(10.0);
        QTest::newRow("keiner") << QVariant() << s("netto") << QVariant();
        QTest::newRow("leerer Text") << QVariant(s("")) << s("brutto") << QVariant();
    }
    void eigener_preis() {
        QFETCH(QVariant, preis);
        QFETCH(QString, basis);
        QFETCH(QVariant, erwartet);
        Stand st;
        const qint64 id = st.quelle(s("E-1"), s("https://www.a.test/p"));
        st.setzen(id, s("eigener_preis"),
                  !preis.isValid() ? NULL_WERT
                  : preis.typeId() == QMetaType::QString ? db::Wert(preis.toString())
                                                         : db::Wert(preis.toDouble()));
        st.setzen(id, s("vk_preisbasis"), basis);
        st.lesung(id, 9.0);
        st.bereich->_verlauf_zeichnen(st.zeile(id), false);
        // QCOMPARE leaves the test on a mismatch, so the next line dereferences the optional only
        // when it holds a value. The tolerance absorbs the floating-point error of the tax
        // calculation.
        QCOMPARE(st.diagramm()->eigener_preis.has_value(), erwartet.isValid());
        if (erwartet.isValid()) QVERIFY(qAbs(*st.diagramm()->eigener_preis - erwartet.toDouble()) < 1e-9);
    }

    void unlesbarer_faktor() {
        // A factor that is no number: no chart and no span line, the rest of the pane shows.
        Stand st;
        const qint64 id = st.quelle(s("F-1"), s("https://www.a.test/p"));
        st.lesung(id, 2.0);
        st.setzen(id, s("faktor"), s("viel"));
        st.bereich->_verlauf_zeichnen(st.zeile(id), true);
        QVERIFY(st.diagramm()->daten.isEmpty());
        // The span line stays blank here, unlike the sentence shown when a period simply has no
        // readings.
        QVERIFY(st.spanne().isEmpty());
        st.bereich->_verlauf_zeichnen(st.zeile(id), false);
        QVERIFY(st.diagramm()->daten.isEmpty());
        QVERIFY(st.spanne().isEmpty());

        // The full refill has to get past the unreadable factor too: the source table still lists
        // its row, and the empty-history label takes the chart's place.
        st.markiert = {id};
        st.bereich->detail_anzeigen();
        QCOMPARE(st.bereich->findChild<QTableWidget*>(s("quellentabelle"))->rowCount(), 1);
        QVERIFY(st.diagramm()->isHidden());
        QVERIFY(!st.bereich->findChild<QLabel*>(s("verlauf_leer"))->isHidden());
    }

    void zeitraum_wechsel() {
        // A new period refills the whole pane.
        Stand st;
        const qint64 id = st.quelle(s("Z-1"), s("https://www.a.test/p"));
        st.lesung(id, 3.0, 100);
        st.markiert = {id};
        st.bereich->detail_anzeigen();
        QVERIFY(st.diagramm()->daten.isEmpty());
        // There is no drawing call after this, so the index change itself must trigger the refill.
        // The row count of 1 at the end shows that the table is replaced rather than appended to.
        st.zeitraum()->setCurrentIndex(3);
        QCOMPARE(st.diagramm()->daten.size(), 1);
        QCOMPARE(st.spanne(), s("Spanne über alles – a.test: durchgehend 3,00"));
        QCOMPARE(st.bereich->findChild<QTableWidget*>(s("quellentabelle"))->rowCount(), 1);
    }

    // In a pane as low as at 1024x600 the tabs sit at its bottom edge: picking "Verlauf" by
    // mouse or by key brings its page into view below the tab row.
    void verlauf_reiter_im_blick_data() {
        QTest::addColumn<bool>("maus");
        QTest::addColumn<bool>("schon_gewaehlt");  // the tab is the one shown already
        QTest::newRow("maus") << true << false;
        // Clicking the tab that is already current emits no currentChanged, so this row fails if
        // scrolling hangs on that signal alone.
        QTest::newRow("maus auf den gezeigten") << true << true;
        QTest::newRow("taste") << false << false;
    }
    void verlauf_reiter_im_blick() {
        QFETCH(bool, maus);
        QFETCH(bool, schon_gewaehlt);
        Stand st;
        const qint64 id = st.quelle(s("A-1"), s("https://www.shop.test/a"), s("Hähnchenbrustfilet 5 kg"));
        for (int tag = 1; tag < 6; ++tag) st.lesung(id, 10.0 + tag, tag);
        st.markiert = {id};
        st.bereich->resize(300, 290);
        st.bereich->show();
        // The positions measured below need real geometry, so the window must be exposed and the
        // pending layout events processed first.
        QVERIFY(QTest::qWaitForWindowExposed(st.bereich.get()));
        st.bereich->detail_anzeigen();
        QCoreApplication::processEvents();
        auto* reiter = st.bereich->findChild<QTabWidget*>(s("detail_reiter"));
        QVERIFY(reiter);
        QTabBar* leiste = reiter->tabBar();
        QWidget* sicht = st.bereich->viewport();
        // Gives the y position of a widget's top edge in viewport coordinates; a negative value
        // means it is scrolled off above.
        const auto oben_in_sicht = [&](QWidget* w) { return w->mapTo(sicht, QPoint(0, 0)).y(); };
        if (schon_gewaehlt) {
            reiter->setCurrentIndex(2);
            // Returns the pane to its top, so that the starting condition checked next also holds
            // when the tab was selected beforehand.
            st.bereich->verticalScrollBar()->setValue(0);
        }
        // The page starts below the pane's lower edge before.
        QVERIFY(oben_in_sicht(reiter->currentWidget()) > sicht->height() - 40);
        if (maus) {
            QTest::mouseClick(leiste, Qt::LeftButton, {}, leiste->tabRect(2).center());
        } else {
            // The tab bar needs the focus to receive the keys. Two steps to the right lead from
            // the first tab to index 2.
            leiste->setFocus(Qt::TabFocusReason);
            QTest::keyClick(leiste, Qt::Key_Right);
            QTest::keyClick(leiste, Qt::Key_Right);
        }
        QCoreApplication::processEvents();
        QCOMPARE(reiter->currentIndex(), 2);
        QVERIFY2(oben_in_sicht(leiste) >= 0, qPrintable(QString::number(oben_in_sicht(leiste))));
        const int seite = oben_in_sicht(reiter->widget(2));
        // The page must begin in the upper half of the viewport: with a height of 280, its top may
        // lie at 0 to 139. On failure the measured position is printed.
        QVERIFY2(seite >= 0 && seite < sicht->height() / 2, qPrintable(QString::number(seite)));
    }
};

// Supplies main() with an application object, which the widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDetailVerlauf)
#include "test_detail_verlauf.moc"
