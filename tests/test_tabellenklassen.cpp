// The article table's helper classes: ownership of the copy frame, the headers and delegates,
// the copy frame letting the mouse through, the select-all header handing presses on section 0
// to its callback, and the check-state numbers.
#include "mainwindow/tabellenklassen.h"
#include "mainwindow/zoomtabelle.h"
#include "theme/farben.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QtTest>

#include <memory>

using mainwindow::AuswahlKopf;
using mainwindow::HakenDelegate;
using mainwindow::KopierRahmen;
using mainwindow::ZoomZellDelegate;

namespace {

// A shown table of three columns whose horizontal header is a select-all header that counts
// the calls of its toggle callback.
struct KopfAufbau {
    // Declared first because the header is built as its child. The table deletes the header, so
    // `kopf` is a plain pointer that is valid only while this struct lives.
    QTableWidget tabelle{4, 3};
    AuswahlKopf* kopf = nullptr;
    int umgeschaltet = 0;

    // With `false` the header gets an empty std::function as its toggle callback, which is the
    // case of a header that nobody listens to.
    explicit KopfAufbau(bool mit_umschalten = true) {
        AuswahlKopf::Umschalten umschalten;
        // The callback captures `this`, so the header counts into this very object, which
        // therefore has to stay where it was built.
        if (mit_umschalten) umschalten = [this] { ++umgeschaltet; };
        kopf = new AuswahlKopf(Qt::Horizontal, &tabelle, umschalten, nullptr, theme::palette(false));
        tabelle.setHorizontalHeader(kopf);
        // Fixed widths make the press points predictable: without scrolling, the sections start at
        // 0, 80 and 160.
        for (int spalte = 0; spalte < 3; ++spalte) tabelle.setColumnWidth(spalte, 80);
        tabelle.resize(400, 200);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
    }

    // A point in the given section, `versatz` pixels right of its left edge.
    QPoint in_abschnitt(int abschnitt, int versatz) const {
        // The position is in viewport coordinates, which is what the mouse functions expect.
        // Section 1 with an offset of 40 gives x = 80 + 40 = 120, halfway down the header.
        return {kopf->sectionViewportPosition(abschnitt) + versatz, kopf->height() / 2};
    }
};

} // namespace

// Each private slot is one test. A slot ending in `_data` fills the table of rows for the slot of
// the same name, which then runs once per row and reads its columns with QFETCH.
class TestTabellenklassen : public QObject {
    Q_OBJECT

private slots:
    void kopier_rahmen_liegt_verborgen_auf_dem_viewport() {
        QTableWidget tabelle(3, 3);
        auto* rahmen = new KopierRahmen(tabelle.viewport(), QColor("#1e6fff"));
        QCOMPARE(rahmen->parentWidget(), tabelle.viewport());
        // This attribute lets the frame lie over the cells without taking clicks from them; the
        // hit test further down shows the effect.
        QVERIFY(rahmen->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(rahmen->farbe(), QColor(0x1e, 0x6f, 0xff));
        QCOMPARE(rahmen->phase(), 0);

        // Hidden on its own account: showing the table does not show the frame.
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
        QVERIFY(rahmen->isHidden());
    }

    void kopier_rahmen_stirbt_mit_dem_viewport() {
        auto tabelle = std::make_unique<QTableWidget>(1, 1);
        // QPointer turns null when its object is destroyed. Deleting the table deletes its
        // viewport and with it the frame, so a null pointer proves the ownership without touching
        // freed memory.
        QPointer<KopierRahmen> rahmen = new KopierRahmen(tabelle->viewport(), QColor("#1e6fff"));
        tabelle.reset();
        QVERIFY(!rahmen);
    }

    void kopier_rahmen_laesst_die_maus_durch() {
        QTableWidget tabelle(3, 3);
        tabelle.resize(400, 200);
        auto* rahmen = new KopierRahmen(tabelle.viewport(), QColor("#1e6fff"));
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
        // The frame has to cover the probed point (10, 10), otherwise the hit test would find
        // nothing for the wrong reason.
        rahmen->setGeometry(0, 0, 120, 60);
        rahmen->show();
        rahmen->raise();
        // childAt also skips hidden widgets, so the frame must be visible for the null result to
        // come from its mouse transparency.
        QVERIFY(rahmen->isVisible());
        // The hit test finds no child under the frame: a click goes to the table's viewport.
        QCOMPARE(tabelle.viewport()->childAt(QPoint(10, 10)), nullptr);
    }

    void kopier_rahmen_farbe_aus_text() {
        QWidget wirt;
        // The frame lives on the stack although it has a parent. It is declared after `wirt`, so
        // it is destroyed first and removes itself from its parent; in the reverse order the
        // parent would delete a stack object.
        KopierRahmen rahmen(&wirt, QStringLiteral("#0b62d4"));
        QCOMPARE(rahmen.farbe(), QColor(0x0b, 0x62, 0xd4));
    }

    // The phase starts at 0, grows by 2 per call and wraps at 8: 2, 4, 6, then 0 instead of 8,
    // then 2 again.
    void kopier_rahmen_phase_laeuft_um() {
        QWidget wirt;
        KopierRahmen rahmen(&wirt, Qt::red);
        QList<int> phasen;
        for (int i = 0; i < 5; ++i) {
            rahmen.phase_weiter();
            phasen << rahmen.phase();
        }
        QCOMPARE(phasen, (QList<int>{2, 4, 6, 0, 2}));
    }

    void auswahl_kopf_gehoert_der_tabelle() {
        auto tabelle = std::make_unique<QTableWidget>(2, 2);
        // Ownership comes from the parent argument alone: the header is never installed with
        // setHorizontalHeader, yet it goes when the table goes.
        QPointer<AuswahlKopf> kopf =
            new AuswahlKopf(Qt::Horizontal, tabelle.get(), nullptr, nullptr, theme::palette(false));
        QCOMPARE(kopf->parent(), tabelle.get());
        QCOMPARE(kopf->orientation(), Qt::Horizontal);
        QVERIFY(kopf->sectionsClickable());
        QCOMPARE(kopf->farben(), theme::palette(false));
        tabelle.reset();
        QVERIFY(!kopf);
    }

    void auswahl_kopf_zustand_vom_rueckruf() {
        QTableWidget tabelle(1, 1);
        // Without a state callback the header falls back to Unchecked.
        AuswahlKopf ohne(Qt::Horizontal, &tabelle, nullptr, nullptr, theme::palette(false));
        QCOMPARE(ohne.zustand(), Qt::Unchecked);

        Qt::CheckState stand = Qt::PartiallyChecked;
        // The lambda holds `stand` by reference, so the change below is visible to the header
        // without telling it. `stand` is declared before the header and so outlives it.
        AuswahlKopf mit(Qt::Horizontal, &tabelle, nullptr, [&stand] { return stand; }, theme::palette(false));
        QCOMPARE(mit.zustand(), Qt::PartiallyChecked);
        stand = Qt::Checked;  // asked afresh every time
        QCOMPARE(mit.zustand(), Qt::Checked);
    }

    void auswahl_kopf_farben_setzen() {
        QTableWidget tabelle(1, 1);
        AuswahlKopf kopf(Qt::Horizontal, &tabelle, nullptr, nullptr, theme::palette(false));
        kopf.farben_setzen(theme::palette(true));
        QCOMPARE(kopf.farben(), theme::palette(true));
    }

    // The last column is the number of toggles expected from one press and release. Any button
    // toggles in section 0, as the right-button row shows, and the other sections never do.
    void auswahl_kopf_druck_data() {
        QTest::addColumn<int>("abschnitt");
        QTest::addColumn<int>("versatz");
        QTest::addColumn<Qt::MouseButton>("taste");
        QTest::addColumn<int>("umschaltungen");

        QTest::newRow("abschnitt 0, mitte, links") << 0 << 40 << Qt::LeftButton << 1;
        QTest::newRow("abschnitt 0, rechte taste") << 0 << 40 << Qt::RightButton << 1;
        // Offsets 1 and 78 lie close to the edges of the 80 pixel section, where a plain
        // QHeaderView may take the press as the start of a resize. Section 0 has to toggle there
        // as well.
        QTest::newRow("abschnitt 0, nahe am linken rand") << 0 << 1 << Qt::LeftButton << 1;
        QTest::newRow("abschnitt 0, nahe am rechten rand") << 0 << 78 << Qt::LeftButton << 1;
        QTest::newRow("abschnitt 1") << 1 << 40 << Qt::LeftButton << 0;
        QTest::newRow("abschnitt 2") << 2 << 40 << Qt::LeftButton << 0;
    }

    void auswahl_kopf_druck() {
        QFETCH(int, abschnitt);
        QFETCH(int, versatz);
        QFETCH(Qt::MouseButton, taste);
        QFETCH(int, umschaltungen);

        KopfAufbau aufbau;
        QSignalSpy gedrueckt(aufbau.kopf, &QHeaderView::sectionPressed);
        const QPoint punkt = aufbau.in_abschnitt(abschnitt, versatz);
        // Makes sure the point really hits the intended section before pressing; a shifted layout
        // would otherwise show up as a confusing toggle count.
        QCOMPARE(aufbau.kopf->logicalIndexAt(punkt), abschnitt);
        QTest::mousePress(aufbau.kopf->viewport(), taste, {}, punkt);
        // The release is sent too, so the count below covers the whole click: one toggle, not one
        // for each half.
        QTest::mouseRelease(aufbau.kopf->viewport(), taste, {}, punkt);

        QCOMPARE(aufbau.umgeschaltet, umschaltungen);
        if (abschnitt == 0) {
            // The base header never sees the press in section 0.
            QCOMPARE(gedrueckt.count(), 0);
        } else if (taste == Qt::LeftButton) {
            // Outside section 0 the press must still reach the base class, which reports it once
            // with the logical section as its argument.
            QCOMPARE(gedrueckt.count(), 1);
            QCOMPARE(gedrueckt.at(0).at(0).toInt(), abschnitt);
        }
    }

    // A press on section 0 is swallowed even when there is no callback. The empty function must
    // not be called either, since calling an empty std::function throws.
    void auswahl_kopf_druck_ohne_rueckruf() {
        KopfAufbau aufbau(false);
        QSignalSpy gedrueckt(aufbau.kopf, &QHeaderView::sectionPressed);
        QTest::mousePress(aufbau.kopf->viewport(), Qt::LeftButton, {}, aufbau.in_abschnitt(0, 40));
        QCOMPARE(gedrueckt.count(), 0);
        QCOMPARE(aufbau.umgeschaltet, 0);
    }

    void haken_delegate_besitz() {
        // Without a parent the delegate belongs to its creator, here the stack.
        HakenDelegate frei(theme::palette(false));
        QCOMPARE(frei.parent(), nullptr);
        QCOMPARE(frei.farben(), theme::palette(false));

        auto eltern = std::make_unique<QObject>();
        QPointer<HakenDelegate> eigen = new HakenDelegate(theme::palette(true), eltern.get());
        QCOMPARE(eigen->parent(), eltern.get());
        QCOMPARE(eigen->farben(), theme::palette(true));
        eltern.reset();
        QVERIFY(!eigen);
    }

    void haken_delegate_farben_setzen() {
        HakenDelegate delegate(theme::palette(false));
        delegate.farben_setzen(theme::palette(true));
        QCOMPARE(delegate.farben(), theme::palette(true));
    }

    // Integers and check-state enums keep their number, anything else counts as 0. The result is
    // not limited to the range 0 to 2, so 3 and -1 come back unchanged.
    void stand_int_data() {
        QTest::addColumn<QVariant>("stand");
        QTest::addColumn<int>("erwartet");

        QTest::newRow("leer") << QVariant() << 0;
        QTest::newRow("enum nicht angehakt") << QVariant::fromValue(Qt::Unchecked) << 0;
        QTest::newRow("enum teilweise") << QVariant::fromValue(Qt::PartiallyChecked) << 1;
        QTest::newRow("enum angehakt") << QVariant::fromValue(Qt::Checked) << 2;
        QTest::newRow("int 0") << QVariant(0) << 0;
        QTest::newRow("int 1") << QVariant(1) << 1;
        QTest::newRow("int 2") << QVariant(2) << 2;
        QTest::newRow("int 3 ohne begrenzung") << QVariant(3) << 3;
        QTest::newRow("int negativ") << QVariant(-1) << -1;
        QTest::newRow("long long") << QVariant(qlonglong(2)) << 2;
        // QVariant::toInt would turn both the text "2" and the number 2.0 into 2. These two rows
        // pin down that the delegate does not convert that freely.
        QTest::newRow("text") << QVariant(QStringLiteral("2")) << 0;
        QTest::newRow("kommazahl") << QVariant(2.0) << 0;
    }

    void stand_int() {
        QFETCH(QVariant, stand);
        QFETCH(int, erwartet);
        QCOMPARE(HakenDelegate::_stand_int(stand), erwartet);
    }

    // The function also takes the enum or an int directly, without the caller wrapping it in a
    // QVariant, and 7 again passes through unlimited.
    void stand_int_ohne_variant() {
        QCOMPARE(HakenDelegate::_stand_int(Qt::Unchecked), 0);
        QCOMPARE(HakenDelegate::_stand_int(Qt::PartiallyChecked), 1);
        QCOMPARE(HakenDelegate::_stand_int(Qt::Checked), 2);
        QCOMPARE(HakenDelegate::_stand_int(7), 7);
    }

    void stand_int_aus_zelle_data() {
        QTest::addColumn<int>("stand");
        QTest::newRow("nicht angehakt") << int(Qt::Unchecked);
        QTest::newRow("teilweise") << int(Qt::PartiallyChecked);
        QTest::newRow("angehakt") << int(Qt::Checked);
    }

    // What a table item hands over under the check-state role, as the delegate will read it.
    void stand_int_aus_zelle() {
        QFETCH(int, stand);
        QTableWidgetItem zelle;
        zelle.setCheckState(static_cast<Qt::CheckState>(stand));
        QCOMPARE(HakenDelegate::_stand_int(zelle.data(Qt::CheckStateRole)), stand);
        // An item whose check state was never set returns an invalid QVariant for this role. It
        // reads as 0, the same number as Unchecked, so the two cannot be told apart by the result.
        QTableWidgetItem ohne;
        QCOMPARE(HakenDelegate::_stand_int(ohne.data(Qt::CheckStateRole)), 0);
    }

    void zoom_zell_delegate_wie_styled_delegate() {
        ZoomZellDelegate frei;
        QCOMPARE(frei.parent(), nullptr);

        mainwindow::ZoomTabelle tabelle;
        // The table installs this delegate itself on construction. The cast yields null for any
        // other delegate class, which is checked before the pointer is used.
        auto* delegate = qobject_cast<ZoomZellDelegate*>(tabelle.itemDelegate());
        QVERIFY(delegate);
        // As a child of the table, the delegate is deleted together with it.
        QCOMPARE(delegate->parent(), &tabelle);
    }
};

QTEST_MAIN(TestTabellenklassen)
#include "test_tabellenklassen.moc"
