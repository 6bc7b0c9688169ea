// The article table: Ctrl with the wheel asks for a zoom step (limited, one step per event,
// without scrolling), a plain wheel scrolls, the constructors hand over to the base; the zoom
// scales fonts, header style, row height and widths from base widths that never drift; the
// current row is highlighted while at most one cell is selected, the current cell is framed,
// and a floating button brings the current row back into view.
#include "tabellen/zoomtabelle.h"

#include "basis/uhr.h"
#include "tabellen/tabellenklassen.h"
#include "theme/farben.h"

#include <QApplication>
#include <QHeaderView>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using tabellen::ZoomTabelle;

namespace {

// A shown table with enough rows to scroll.
struct Aufbau {
    // 200 rows are far more than a window 300 pixels high can show, so the vertical scroll bar has
    // a range the wheel tests can move in.
    ZoomTabelle tabelle{200, 4};

    Aufbau() {
        tabelle.resize(400, 300);
        tabelle.show();
        // Scroll ranges and header geometry depend on a real layout, so the tests start from a
        // window that has been shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
    }

    // Sends one wheel event to the viewport; returns whether it ended accepted.
    bool drehen(QPoint winkel, Qt::KeyboardModifiers tasten) {
        // The same spot is given in viewport and in global coordinates. The pixel delta stays
        // empty, so the angle is the one movement the table can read.
        const QPointF ort(50, 50);
        QWheelEvent ereignis(ort, tabelle.viewport()->mapToGlobal(ort), QPoint(), winkel, Qt::NoButton, tasten,
                             Qt::NoScrollPhase, false);
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack
        // and its accepted flag can be read right after.
        QApplication::sendEvent(tabelle.viewport(), &ereignis);
        return ereignis.isAccepted();
    }
};

// A shown table full of items: `zeilen` rows, `spalten` columns of `breite` pixels.
struct Gefuellt {
    ZoomTabelle tabelle;

    // Every cell gets an item whose text is its position, such as "2/1" for row 2, column 1. Some
    // methods under test need an item in the cell, not just a model index, which is why the rows
    // are filled at all.
    Gefuellt(int zeilen, int spalten, int breite = 100, QSize groesse = QSize(400, 300))
        : tabelle(zeilen, spalten) {
        for (int z = 0; z < zeilen; ++z)
            for (int s = 0; s < spalten; ++s)
                tabelle.setItem(z, s, new QTableWidgetItem(QStringLiteral("%1/%2").arg(z).arg(s)));
        // The widths are set at the initial zoom of 100, where a shown width and its base width
        // are the same number.
        for (int s = 0; s < spalten; ++s) tabelle.setColumnWidth(s, breite);
        tabelle.resize(groesse);
        tabelle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabelle));
    }

    QPushButton* knopf() const { return tabelle.btn_zur_auswahl; }
    QModelIndex zelle(int z, int s) const { return tabelle.model()->index(z, s); }
    // The current cell moves without scrolling the view after it.
    void aktuell_ohne_rollen(int z, int s) {
        // With auto scroll on, the view follows a new current cell and would bring the row into
        // view, which is the very state the callers want to avoid. It is switched on again
        // straight after.
        tabelle.setAutoScroll(false);
        tabelle.selectionModel()->setCurrentIndex(zelle(z, s), QItemSelectionModel::ClearAndSelect);
        tabelle.setAutoScroll(true);
    }
};

// Builds the header style sheet the table is expected to set. Point size and letter spacing come
// as text because the comparison is exact, trailing zeros included: ("8.00", 11, 8, "0.70") gives
// "font-size:8.00pt;padding:11px 8px;letter-spacing:0.70px;" inside the section rule.
QString erwarteter_stil(const char* punkte, int oben, int seite, const char* abstand) {
    return QStringLiteral("QHeaderView::section{font-size:%1pt;padding:%2px %3px;letter-spacing:%4px;}")
        .arg(QLatin1String(punkte))
        .arg(oben)
        .arg(seite)
        .arg(QLatin1String(abstand));
}

// Whether the grabbed header shows ink (pixels clearly darker than the section's background
// at the same x, read in its top rows) in the pixel columns [von, bis), around the middle row.
bool tinte(const QImage& bild, int von, int bis) {
    // Eleven rows around the middle are searched, and the first pixel more than 60 grey levels
    // darker than row 2 of its own column decides. Comparing within one column keeps a background
    // that changes from left to right from counting as ink. The column range is cut to the image,
    // and an empty range yields false.
    const int mitte = bild.height() / 2;
    for (int x = std::max(0, von); x < std::min(bild.width(), bis); ++x)
        for (int y = mitte - 5; y <= mitte + 5; ++y)
            if (qGray(bild.pixel(x, y)) < qGray(bild.pixel(x, 2)) - 60) return true;
    return false;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table of
// rows for the slot of the same name. The class holds no fields: every test builds its own table,
// so the tests do not depend on their order.
class TestZoomtabelle : public QObject {
    Q_OBJECT

private slots:
    // The rows fix a step of 10 percent and the limits 70 and 160. At a limit the request is still
    // sent, with the limit itself as its value.
    void strg_rad_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("winkel");
        QTest::addColumn<int>("erwartet");

        QTest::newRow("hoch bei 100") << 100 << QPoint(0, 120) << 110;
        QTest::newRow("runter bei 100") << 100 << QPoint(0, -120) << 90;
        QTest::newRow("hoch bei 160 bleibt 160") << 160 << QPoint(0, 120) << 160;
        QTest::newRow("runter bei 70 bleibt 70") << 70 << QPoint(0, -120) << 70;
        QTest::newRow("hoch bei 150") << 150 << QPoint(0, 120) << 160;
        // Up needs a positive vertical angle. Zero is not positive, so this row and the purely
        // horizontal one below both step down: 100 to 90 and 120 to 110.
        QTest::newRow("ohne bewegung heisst runter") << 100 << QPoint(0, 0) << 90;
        QTest::newRow("waagrecht heisst runter") << 120 << QPoint(120, 0) << 110;
        // The usual wheel notch is 120, so 960 is eight notches in one event and still gives 110,
        // not 180. The next row is the other extreme, where an angle of 1 gives a full step too.
        QTest::newRow("grosser winkel ist ein schritt") << 100 << QPoint(0, 960) << 110;
        QTest::newRow("feiner winkel ist ein schritt") << 100 << QPoint(0, 1) << 110;
    }

    void strg_rad() {
        QFETCH(int, zoom);
        QFETCH(QPoint, winkel);
        QFETCH(int, erwartet);

        Aufbau aufbau;
        // The start zoom is set before the spy exists, so the spy's count belongs to the wheel
        // event alone.
        aufbau.tabelle.zoom_setzen(zoom);
        QSignalSpy gewuenscht(&aufbau.tabelle, &ZoomTabelle::zoomGeaendert);
        const int senkrecht = aufbau.tabelle.verticalScrollBar()->value();
        const int waagrecht = aufbau.tabelle.horizontalScrollBar()->value();

        // An accepted event is not handed on to a parent widget, so a surrounding scroll area does
        // not move while the user zooms.
        QVERIFY(aufbau.drehen(winkel, Qt::ControlModifier));

        // Exactly one signal is expected in every row, including those at 70 and 160 where the
        // requested value equals the present zoom.
        QCOMPARE(gewuenscht.count(), 1);
        QCOMPARE(gewuenscht.at(0).at(0).toInt(), erwartet);
        // The table only asks; whoever listens applies the zoom.
        QCOMPARE(aufbau.tabelle.zoom(), zoom);
        // Both bars are compared because a wheel event that also reached the base class could
        // scroll the table as well as zoom it.
        QCOMPARE(aufbau.tabelle.verticalScrollBar()->value(), senkrecht);
        QCOMPARE(aufbau.tabelle.horizontalScrollBar()->value(), waagrecht);
    }

    // Ctrl is looked for among the pressed keys rather than compared with the whole set, so
    // holding Shift as well still gives one step from 100 to 110.
    void strg_mit_weiteren_tasten() {
        Aufbau aufbau;
        QSignalSpy gewuenscht(&aufbau.tabelle, &ZoomTabelle::zoomGeaendert);
        aufbau.drehen(QPoint(0, 120), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(gewuenscht.count(), 1);
        QCOMPARE(gewuenscht.at(0).at(0).toInt(), 110);
    }

    void rad_ohne_strg_blaettert() {
        Aufbau aufbau;
        QSignalSpy gewuenscht(&aufbau.tabelle, &ZoomTabelle::zoomGeaendert);
        QScrollBar* leiste = aufbau.tabelle.verticalScrollBar();
        // Without a scroll range the checks below could not tell scrolling from standing still.
        QVERIFY(leiste->maximum() > 0);
        QCOMPARE(leiste->value(), 0);

        // Down comes first because the bar starts at 0, where a turn upwards has nowhere to go.
        // The turn back has to end at 0 again.
        aufbau.drehen(QPoint(0, -120), Qt::NoModifier);
        QVERIFY(leiste->value() > 0);
        aufbau.drehen(QPoint(0, 120), Qt::NoModifier);
        QCOMPARE(leiste->value(), 0);

        QCOMPARE(gewuenscht.count(), 0);
        QCOMPARE(aufbau.tabelle.zoom(), 100);
    }

    // The table must pass its parent on to the base class. Destroying the parent then destroys the
    // table, which the QPointer shows by turning null; no delete is needed here.
    void konstruktor_mit_eltern() {
        auto eltern = std::make_unique<QWidget>();
        QPointer<ZoomTabelle> tabelle = new ZoomTabelle(eltern.get());
        QCOMPARE(tabelle->parentWidget(), eltern.get());
        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 0);
        QCOMPARE(tabelle->zoom(), 100);
        eltern.reset();
        QVERIFY(!tabelle);
    }

    void konstruktor_mit_zeilen_und_spalten() {
        auto eltern = std::make_unique<QWidget>();
        // Zero rows with five columns shows that the two numbers are passed on in the right order,
        // since swapping them would give five rows and no column.
        QPointer<ZoomTabelle> tabelle = new ZoomTabelle(0, 5, eltern.get());
        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 5);
        QCOMPARE(tabelle->parentWidget(), eltern.get());
        eltern.reset();
        QVERIFY(!tabelle);

        // The parent may be left out. This table belongs to the stack and must therefore have no
        // owner that would delete it as well.
        ZoomTabelle frei(3, 2);
        QCOMPARE(frei.parent(), nullptr);
        QCOMPARE(frei.rowCount(), 3);
        QCOMPARE(frei.columnCount(), 2);
    }

    // Values outside 70 to 160 are moved to the nearer limit, negative ones included. Values
    // inside are kept as they are and not rounded to a step of 10, so 125 stays 125.
    void zoom_setzen_begrenzt_data() {
        QTest::addColumn<int>("prozent");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("zu gross") << 200 << 160;
        QTest::newRow("zu klein") << 50 << 70;
        QTest::newRow("zwischenwert bleibt") << 125 << 125;
        QTest::newRow("untere grenze") << 70 << 70;
        QTest::newRow("obere grenze") << 160 << 160;
        QTest::newRow("negativ") << -10 << 70;
    }

    void zoom_setzen_begrenzt() {
        QFETCH(int, prozent);
        QFETCH(int, erwartet);
        ZoomTabelle tabelle;
        tabelle.zoom_setzen(prozent);
        QCOMPARE(tabelle.zoom(), erwartet);
    }

    // The slots are called with no arguments, with an empty range and with a real one, because
    // scroll bar signals bring arguments while direct calls bring none. The calls have to run
    // through and leave the zoom at 100.
    void slots_ohne_argumente() {
        Aufbau aufbau;
        aufbau.tabelle._horizontalbereich_fixieren();
        aufbau.tabelle._horizontalbereich_fixieren(0, 0);
        aufbau.tabelle._horizontalbereich_fixieren(0, 300);
        aufbau.tabelle._ruecksprung_aktualisieren();
        // The scroll bars reach both slots; resizing and scrolling run through the hooks.
        aufbau.tabelle.verticalScrollBar()->setValue(5);
        // The resize of a shown widget and its layout work may be delivered later, so the events
        // are processed before the final check.
        aufbau.tabelle.resize(200, 150);
        QApplication::processEvents();
        QCOMPARE(aufbau.tabelle.zoom(), 100);
    }
    // Records the state a new table starts in, before it is shown or zoomed. The other tests build
    // on it: no base widths, no fixed columns, no scaling lock, and a hidden overlay and button.
    void aufbau() {
        ZoomTabelle tabelle(3, 4);
        QCOMPARE(tabelle.horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
        QCOMPARE(tabelle.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
        QCOMPARE(tabelle.horizontalScrollBar()->singleStep(), 28);
        QCOMPARE(tabelle.fokusfarbe(), QColor(QStringLiteral("#0b62d4")));
        QVERIFY(tabelle.basisbreiten().empty());
        QVERIFY(tabelle.fixierte_spalten().isEmpty());
        QVERIFY(!tabelle.breiten_werden_skaliert());
        // qobject_cast gives null for a delegate of another class, so the check below proves the
        // type before the pointer is used.
        auto* zellen = qobject_cast<tabellen::ZoomZellDelegate*>(tabelle.itemDelegate());
        QVERIFY(zellen);
        QCOMPARE(zellen->parent(), &tabelle);

        // Both overlay delegates answer to the table, which knows zoom, active row and current cell.
        QTableView* fix = tabelle.fixieransicht;
        auto* fixzellen = qobject_cast<tabellen::ZoomZellDelegate*>(fix->itemDelegate());
        QVERIFY(fixzellen);
        // The overlay has a delegate object of its own, although both have the table as parent and
        // so are deleted together with it.
        QVERIFY(fixzellen != zellen);
        QCOMPARE(fixzellen->parent(), &tabelle);
        auto* haken = qobject_cast<tabellen::HakenDelegate*>(fix->itemDelegateForColumn(0));
        QVERIFY(haken);
        QCOMPARE(haken->parent(), &tabelle);
        QCOMPARE(haken->farben(), theme::palette(false));
        QCOMPARE(fix->selectionBehavior(), QAbstractItemView::SelectItems);
        QCOMPARE(fix->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(fix->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(fix->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(fix->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(fix->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
        QCOMPARE(fix->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
        QVERIFY(fix->verticalHeader()->isHidden());
        QVERIFY(!fix->horizontalHeader()->sectionsMovable());
        QVERIFY(fix->showGrid());
        QVERIFY(!fix->alternatingRowColors());
        // No column is fixed yet, so the overlay has nothing to show.
        QVERIFY(fix->isHidden());

        QPushButton* knopf = tabelle.btn_zur_auswahl;
        QVERIFY(knopf);
        QCOMPARE(knopf->parent(), tabelle.viewport());
        QVERIFY(knopf->isHidden());
        // The text starts without an arrow. The arrow is put in front once the button appears and
        // the direction to the row is known.
        QCOMPARE(knopf->text(), QStringLiteral("Zum ausgewählten Artikel"));
        QCOMPARE(knopf->toolTip(), QStringLiteral("Die ausgewählte Artikelzeile ist außerhalb des sichtbaren "
                                                  "Bereichs. Hiermit springt die Liste zu ihr zurück."));
    }

    // Each line of a caption keeps what fits and ends in "…" where it does not, so a narrow
    // column still shows how its caption begins.
    void kopftext_kuerzen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("breite_von");  // the width is this text's, plus 2 pixels
        QTest::newRow("passt") << "Preis" << "Preis";
        QTest::newRow("zu lang") << "Bezeichnung" << "Bez…";
        // Lines are judged one by one: the first is wider than "brutto" and gets shortened, the
        // second fits and must stay untouched.
        QTest::newRow("zweite zeile passt") << "Höchster Preis\nbrutto" << "brutto";
        QTest::newRow("beide zu lang") << "Günstigster\nAnbieter" << "Gün…";
        QTest::newRow("leer") << "" << "";
    }
    void kopftext_kuerzen() {
        QFETCH(QString, text);
        QFETCH(QString, breite_von);
        const QFontMetrics metrik(QFont(QStringLiteral("Sans"), 10));
        // The width is measured from a sample text instead of given in pixels, so the rows hold
        // with whatever font the system supplies for "Sans". The 2 extra pixels keep the fitting
        // cases off the exact edge.
        const int breite = metrik.horizontalAdvance(breite_von) + 2;
        const QStringList zeilen = ZoomTabelle::kopftext_kuerzen(text, metrik, breite).split(u'\n');
        const QStringList vorher = text.split(u'\n');
        // Shortening must not add or drop a line break, otherwise the lines could not be compared
        // in pairs below.
        QCOMPARE(zeilen.size(), vorher.size());
        for (int i = 0; i < zeilen.size(); ++i) {
            const QString& zeile = zeilen[i];
            QVERIFY2(metrik.horizontalAdvance(zeile) <= breite, qPrintable(zeile));
            if (metrik.horizontalAdvance(vorher[i]) <= breite) {
                QCOMPARE(zeile, vorher[i]);
            } else {
                QVERIFY2(zeile.endsWith(QChar(0x2026)), qPrintable(zeile));
                // Without its last character, the ellipsis, the line must be the beginning of the
                // original, and at least one character has to be left. A bare "…" would fail.
                QVERIFY2(zeile.size() > 1 && vorher[i].startsWith(zeile.chopped(1)), qPrintable(zeile));
            }
        }
    }

    // A caption wider than its column: the headers of the table draw it shortened inside the
    // section, a plain header clips the centred text at both ends. Measured on the pixels of a
    // narrow strip at either edge of the section.
    void schmale_spalte_kuerzt_ueberschrift_data() {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("abgeschnitten");
        QTest::newRow("eigener kopf") << "eigen" << false;
        QTest::newRow("ersetzter kopf") << "ersetzt" << false;
        QTest::newRow("fixierte spalte") << "fixiert" << false;
        QTest::newRow("nach zoom mit kopfstil") << "zoom" << false;
        // The plain QTableWidget is the control case: it must show ink at both edges. That proves
        // the pixel test can see a clipped caption, so the false results of the other rows mean
        // something.
        QTest::newRow("einfache tabelle") << "einfach" << true;
    }
    void schmale_spalte_kuerzt_ueberschrift() {
        QFETCH(QString, fall);
        QFETCH(bool, abgeschnitten);
        std::unique_ptr<QTableWidget> tabelle;
        if (fall == u"einfach")
            tabelle = std::make_unique<QTableWidget>(3, 3);
        else
            tabelle = std::make_unique<ZoomTabelle>(3, 3);
        // Null for the plain table. The pointer is used in the cases "ersetzt", "zoom" and
        // "fixiert", which all create a ZoomTabelle.
        auto* zoom = dynamic_cast<ZoomTabelle*>(tabelle.get());
        // The header is exchanged for an ordinary QHeaderView before the labels are set. Captions
        // must still be shortened, so the shortening may not depend on the header the table was
        // built with.
        if (fall == u"ersetzt") zoom->setHorizontalHeader(new QHeaderView(Qt::Horizontal, zoom));
        tabelle->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("WWWWWWWWWWWWWWWWWWWW"),
                                            QStringLiteral("B")});
        for (int spalte = 0; spalte < 3; ++spalte) tabelle->setColumnWidth(spalte, 70);
        tabelle->resize(400, 200);
        tabelle->show();
        QVERIFY(QTest::qWaitForWindowExposed(tabelle.get()));
        if (fall == u"zoom") {
            zoom->zoom_setzen(130);
            // Zooming to 130 widens the column from 70 to 91 pixels. It is set back to 70 so that
            // all cases measure the same width, now with the header style and the larger font in
            // place.
            tabelle->setColumnWidth(1, 70);
        }
        QHeaderView* kopf = tabelle->horizontalHeader();
        if (fall == u"fixiert") {
            // A fixed column is drawn by the overlay on top of the table, so its own header is the
            // one to grab.
            zoom->fixierte_spalten_setzen({1});
            kopf = zoom->fixieransicht->horizontalHeader();
        }
        QApplication::processEvents();
        const QImage bild = kopf->grab().toImage();
        const int links = kopf->sectionViewportPosition(1);
        const int breite = kopf->sectionSize(1);
        QCOMPARE(breite, 70);
        // First the middle of the section, 10 pixels in from either side, has to contain ink. An
        // empty header would otherwise pass the two edge checks below.
        QVERIFY(tinte(bild, links + 10, links + breite - 10));  // the caption is drawn
        // For a section 70 pixels wide the strips are its columns 1 and 2 and its columns 66 and
        // 67. The outermost pixels are left out, so a line between two sections is not taken for
        // text.
        QCOMPARE(tinte(bild, links + 1, links + 3), abgeschnitten);
        QCOMPARE(tinte(bild, links + breite - 4, links + breite - 2), abgeschnitten);
    }

    void umrechnungen_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("zur_anzeige");
        QTest::addColumn<double>("breite");
        QTest::addColumn<int>("erwartet");
        // Shown width is base times zoom, rounded with halves going to the even number and then
        // raised to at least 20: 125 * 0.7 = 87.5 gives 88, while 125 * 1.3 = 162.5 gives 162.
        QTest::newRow("125 bei 70") << 70 << true << 125.0 << 88;
        QTest::newRow("125 bei 130, halb zur geraden") << 130 << true << 125.0 << 162;
        QTest::newRow("10 bei 100 mindestens 20") << 100 << true << 10.0 << 20;
        QTest::newRow("10 bei 160 mindestens 20") << 160 << true << 10.0 << 20;
        QTest::newRow("126 bei 70 zurueck") << 70 << true << 126.0 << 88;
        // The way back divides: 88 / 0.7 = 125.7 gives 126, not the 125 that led to 88. This loss
        // is why the zoom must work from stored base widths and not from shown ones.
        QTest::newRow("angezeigt 88 bei 70") << 70 << false << 88.0 << 126;
        QTest::newRow("angezeigt 300 bei 150") << 150 << false << 300.0 << 200;
        // The lower limit applies to the result and not to the input: 15 / 0.7 = 21.4 gives 21,
        // which is above 20 although 15 is below it.
        QTest::newRow("angezeigt 15 bei 70 mindestens 20") << 70 << false << 15.0 << 21;
        QTest::newRow("angezeigt 10 bei 100 mindestens 20") << 100 << false << 10.0 << 20;
    }

    void umrechnungen() {
        QFETCH(int, zoom);
        QFETCH(bool, zur_anzeige);
        QFETCH(double, breite);
        QFETCH(int, erwartet);
        ZoomTabelle tabelle;
        tabelle.zoom_setzen(zoom);
        QCOMPARE(tabelle.zoom_faktor(), zoom / 100.0);
        QCOMPARE(zur_anzeige ? tabelle.anzeigebreite_aus_basis(breite) : tabelle.basisbreite_aus_anzeige(breite),
                 erwartet);
    }

    // Each value is the one at zoom 100 times the factor: 8 points, padding 11 and 8, spacing 0.7,
    // row height 34. Whole pixels are rounded with halves to even, visible at 150, where 11 * 1.5
    // = 16.5 gives 16. At 130 the height is 34 * 1.3 = 44.2, so 44.
    void zoom_stufen_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("stil");
        QTest::addColumn<int>("zeilenhoehe");
        QTest::newRow("70") << 70 << erwarteter_stil("5.60", 8, 6, "0.49") << 24;
        QTest::newRow("80") << 80 << erwarteter_stil("6.40", 9, 6, "0.56") << 27;
        QTest::newRow("90") << 90 << erwarteter_stil("7.20", 10, 7, "0.63") << 31;
        QTest::newRow("100") << 100 << erwarteter_stil("8.00", 11, 8, "0.70") << 34;
        QTest::newRow("110") << 110 << erwarteter_stil("8.80", 12, 9, "0.77") << 37;
        QTest::newRow("120") << 120 << erwarteter_stil("9.60", 13, 10, "0.84") << 41;
        QTest::newRow("130") << 130 << erwarteter_stil("10.40", 14, 10, "0.91") << 44;
        QTest::newRow("140") << 140 << erwarteter_stil("11.20", 15, 11, "0.98") << 48;
        QTest::newRow("150") << 150 << erwarteter_stil("12.00", 16, 12, "1.05") << 51;
        QTest::newRow("160") << 160 << erwarteter_stil("12.80", 18, 13, "1.12") << 54;
    }

    void zoom_stufen() {
        QFETCH(int, zoom);
        QFETCH(QString, stil);
        QFETCH(int, zeilenhoehe);
        // An ordinary table supplies the font sizes before scaling, because they depend on the
        // platform and its style.
        const QTableWidget vorbild;
        const double zellpunkte = vorbild.font().pointSizeF();
        const double kopfpunkte = vorbild.horizontalHeader()->font().pointSizeF();
        // pointSizeF is -1 for a font whose size is set in pixels. The expected values below would
        // then be meaningless, so the test stops here.
        QVERIFY(zellpunkte > 0);

        ZoomTabelle tabelle(2, 3);
        tabelle.zoom_setzen(zoom);
        QCOMPARE(tabelle.zoom(), zoom);
        QCOMPARE(tabelle.horizontalHeader()->styleSheet(), stil);
        // The overlay must follow every value of the main table, or its rows and header would no
        // longer line up with the ones beneath.
        QCOMPARE(tabelle.fixieransicht->horizontalHeader()->styleSheet(), stil);
        QCOMPARE(tabelle.verticalHeader()->defaultSectionSize(), zeilenhoehe);
        QCOMPARE(tabelle.fixieransicht->verticalHeader()->defaultSectionSize(), zeilenhoehe);
        const double faktor = zoom / 100.0;
        QCOMPARE(tabelle.font().pointSizeF(), std::max(1.0, zellpunkte * faktor));
        QCOMPARE(tabelle.fixieransicht->font().pointSizeF(), std::max(1.0, zellpunkte * faktor));
        // The header font is scaled from the header's own size, not from that of the cells, since
        // a style may give the two different sizes. No font goes below 1 point.
        QCOMPARE(tabelle.horizontalHeader()->font().pointSizeF(), std::max(1.0, kopfpunkte * faktor));
        QCOMPARE(tabelle.fixieransicht->horizontalHeader()->font().pointSizeF(), std::max(1.0, kopfpunkte * faktor));
    }

    void zoom_mit_bruch_data() {
        QTest::addColumn<double>("prozent");
        QTest::addColumn<int>("erwartet");
        // The fraction is cut off, not rounded: 125.7 becomes 125.
        QTest::newRow("bruch faellt weg") << 125.7 << 125;
        QTest::newRow("knapp unter 70") << 69.9 << 70;
        // Converting a double that does not fit into an int is undefined in C++, so such values
        // have to be limited before the conversion. These two rows would expose the opposite
        // order.
        QTest::newRow("riesig") << 1e300 << 160;
        QTest::newRow("riesig negativ") << -1e300 << 70;
    }

    void zoom_mit_bruch() {
        QFETCH(double, prozent);
        QFETCH(int, erwartet);
        ZoomTabelle tabelle;
        tabelle.zoom_setzen(prozent);
        QCOMPARE(tabelle.zoom(), erwartet);
    }

    void hin_und_zurueck_ohne_drift() {
        Gefuellt g(3, 6);
        // Narrower columns than the header's minimum section size cannot exist.
        const QList<int> breiten{41, 33, 47, 125, 201, 301};
        // At zoom 100 each width set here is also the base width the rest of the test relies on.
        for (int s = 0; s < breiten.size(); ++s) g.tabelle.setColumnWidth(s, breiten[s]);
        QSignalSpy gewuenscht(&g.tabelle, &ZoomTabelle::zoomGeaendert);

        // The steps go up and down and end at 100. If each step started from the shown width,
        // rounding would add up: 125 shown at 70 is 88, and 88 / 0.7 gives 126.
        for (int zoom : {160, 70, 130, 110, 90, 100}) g.tabelle.zoom_setzen(zoom);
        for (int s = 0; s < breiten.size(); ++s) {
            QCOMPARE(g.tabelle.columnWidth(s), breiten[s]);
            // A column without a base width would yield -1 and fail, so the check covers presence
            // and value together.
            QCOMPARE(g.tabelle.basisbreite(s).value_or(-1), double(breiten[s]));
        }
        g.tabelle.zoom_setzen(130);
        // Both come from the untouched base: 125 * 1.3 = 162.5 gives 162, and 41 * 1.3 = 53.3
        // gives 53.
        QCOMPARE(g.tabelle.columnWidth(3), 162);
        QCOMPARE(g.tabelle.columnWidth(0), 53);
        // Setting the zoom does not emit the signal, which is a request from the user. If it did,
        // a listener that answers the signal with zoom_setzen would be called again by its own
        // action.
        QCOMPARE(gewuenscht.count(), 0);
    }

    void zoom_behaelt_waagrechte_lage_und_auswahl() {
        Gefuellt g(200, 12);
        g.tabelle.setCurrentCell(40, 3);
        g.tabelle.horizontalScrollBar()->setValue(300);
        g.tabelle.verticalScrollBar()->setValue(500);
        const QModelIndexList auswahl = g.tabelle.selectionModel()->selectedIndexes();

        g.tabelle.zoom_setzen(150);
        // Sideways the offset grows with the widths, 300 * 1.5 = 450, so the same column stays at
        // the left edge. The vertical bar keeps its pixel value of 500, although the rows have
        // become taller.
        QCOMPARE(g.tabelle.horizontalScrollBar()->value(), 450);
        QCOMPARE(g.tabelle.verticalScrollBar()->value(), 500);
        QCOMPARE(g.tabelle.currentIndex(), g.zelle(40, 3));
        QCOMPARE(g.tabelle.selectionModel()->selectedIndexes(), auswahl);
    }

    // A stretching section gets its width from the header, which would override any width the zoom
    // sets. The zoom therefore turns it into an interactive one and scales the width it had on
    // screen.
    void dehnende_spalte_wird_interaktiv() {
        Gefuellt g(3, 4);
        g.tabelle.horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        // Stretching is worked out in the layout, so events are processed before the width is read
        // as the starting value.
        QApplication::processEvents();
        const int vorher = g.tabelle.columnWidth(2);
        QVERIFY(vorher > 0);

        g.tabelle.zoom_setzen(120);
        QCOMPARE(g.tabelle.horizontalHeader()->sectionResizeMode(2), QHeaderView::Interactive);
        QCOMPARE(g.tabelle.columnWidth(2), std::max(20, static_cast<int>(std::nearbyint(vorher * 1.2))));
    }

    void verborgene_spalte_ohne_basis() {
        Gefuellt g(3, 4);
        g.tabelle.setColumnHidden(1, true);
        g.tabelle.zoom_setzen(130);
        // A hidden column reports width 0, and here that becomes its base width. The shown width
        // is then 0 * 1.3 = 0, raised to the lower limit of 20.
        QCOMPARE(g.tabelle.basisbreite(1).value_or(-1), 0.0);
        g.tabelle.setColumnHidden(1, false);
        // Qt keeps no section narrower than the header's minimum, which grows with its font.
        QCOMPARE(g.tabelle.columnWidth(1), std::max(20, g.tabelle.horizontalHeader()->minimumSectionSize()));
    }

    void zoombreiten_sind_gesperrt() {
        Gefuellt g(3, 4);
        QList<bool> gesperrt;
        // A width handler that runs during the zoom: it sees the lock, and taking widths as
        // base widths does nothing while it is set.
        connect(g.tabelle.horizontalHeader(), &QHeaderView::sectionResized, &g.tabelle, [&](int, int, int) {
            gesperrt << g.tabelle.breiten_werden_skaliert();
            // Without the lock this call could spoil the base widths in the middle of the zoom: a
            // column still 100 pixels wide, read at the new factor, would give 100 / 1.5, about
            // 66.7. The check at the end expects 100 for all four.
            g.tabelle.spaltenbasis_aktualisieren();
        });
        g.tabelle.zoom_setzen(150);
        // One change for each of the four columns, from 100 to 150. The count also proves that the
        // handler ran, so the lock check below does not pass on an empty list.
        QCOMPARE(gesperrt.size(), 4);
        QVERIFY(!gesperrt.contains(false));
        // The lock has to be released after the zoom, or later changes by the user would no longer
        // reach the base widths.
        QVERIFY(!g.tabelle.breiten_werden_skaliert());
        for (int s = 0; s < 4; ++s) QCOMPARE(g.tabelle.basisbreite(s).value_or(-1), 100.0);
    }

    void benutzerbreite_wird_basis() {
        Gefuellt g(3, 4);
        g.tabelle.zoom_setzen(150);
        // A width set while zoomed is converted back to zoom 100: 300 / 1.5 = 200.
        g.tabelle.setColumnWidth(2, 300);
        QCOMPARE(g.tabelle.basisbreite(2).value_or(-1), 200.0);
        // Hiding reports width 0, which is no width to remember.
        g.tabelle.setColumnHidden(2, true);
        QCOMPARE(g.tabelle.basisbreite(2).value_or(-1), 200.0);
        // Taking over all widths must skip the hidden column too and leave its known 200 in place.
        g.tabelle.spaltenbasis_aktualisieren();
        QCOMPARE(g.tabelle.basisbreite(2).value_or(-1), 200.0);

        g.tabelle.spaltenbasis_zuruecksetzen();
        QVERIFY(g.tabelle.basisbreiten().empty());
        g.tabelle.spaltenbasis_aktualisieren();
        // After the reset nothing is known about column 2, and while it is hidden there is no
        // width to take, so it has no entry at all rather than 0.
        QVERIFY(!g.tabelle.basisbreite(2));
        // Unrounded: 150 shown pixels at 150 percent.
        QCOMPARE(g.tabelle.basisbreite(0).value_or(-1), 150 / 1.5);
        g.tabelle.setColumnWidth(1, 101);
        // The stored value keeps its fraction, so the width comes back exactly: 67.33 * 1.5 = 101.
        // A rounded 67 would give 100.5 and show 100.
        QCOMPARE(g.tabelle.basisbreite(1).value_or(-1), 101 / 1.5);
    }

    // Column "lage" names how the selection is made, "zeile" and "spalte" the cell that is asked
    // about. In every arrangement but "keine" the current cell lies in row 1.
    void aktive_zeile_data() {
        QTest::addColumn<QString>("lage");
        QTest::addColumn<int>("zeile");
        QTest::addColumn<int>("spalte");
        QTest::addColumn<bool>("markiert");
        QTest::newRow("eine zelle, andere spalte der zeile") << "eine" << 1 << 0 << true;
        QTest::newRow("eine zelle, die zelle selbst") << "eine" << 1 << 2 << true;
        QTest::newRow("eine zelle, andere zeile") << "eine" << 2 << 0 << false;
        QTest::newRow("zwei zellen") << "zwei" << 1 << 0 << false;
        QTest::newRow("ganze zeile") << "zeile" << 1 << 0 << false;
        QTest::newRow("verborgene zweite zelle zaehlt") << "verborgen" << 1 << 0 << false;
        QTest::newRow("keine aktuelle zelle") << "keine" << 0 << 0 << false;
        // The highlight follows the current cell in row 1 and not the single selected cell, which
        // lies in row 3.
        QTest::newRow("auswahl in anderer zeile") << "andere" << 1 << 3 << true;
        QTest::newRow("ungueltiger index") << "eine" << -1 << -1 << false;
    }

    void aktive_zeile() {
        QFETCH(QString, lage);
        QFETCH(int, zeile);
        QFETCH(int, spalte);
        QFETCH(bool, markiert);
        Gefuellt g(4, 4);
        auto* auswahl = g.tabelle.selectionModel();
        if (lage == "eine") {
            g.tabelle.setCurrentCell(1, 2);
        } else if (lage == "zwei") {
            g.tabelle.setCurrentCell(1, 2);
            auswahl->select(g.zelle(1, 3), QItemSelectionModel::Select);
        } else if (lage == "zeile") {
            g.tabelle.setCurrentCell(1, 2);
            g.tabelle.selectRow(1);
        } else if (lage == "verborgen") {
            g.tabelle.setCurrentCell(1, 2);
            g.tabelle.setColumnHidden(3, true);
            auswahl->select(g.zelle(1, 3), QItemSelectionModel::Select);
        } else if (lage == "keine") {
            // clear() on the selection model removes the current index as well as the selection,
            // so no row is active.
            auswahl->clear();
        } else if (lage == "andere") {
            auswahl->select(g.zelle(3, 1), QItemSelectionModel::ClearAndSelect);
            // NoUpdate moves the current cell and leaves the selection alone, which separates the
            // two. The check below confirms that one cell is still selected.
            auswahl->setCurrentIndex(g.zelle(1, 2), QItemSelectionModel::NoUpdate);
            QCOMPARE(auswahl->selectedIndexes().size(), 1);
        }
        const QModelIndex index = zeile < 0 ? QModelIndex() : g.zelle(zeile, spalte);
        QStyleOptionViewItem option;
        // The state starts with the enabled flag alone. The result must keep it and may add the
        // selected flag, while the option passed in has to stay unchanged.
        option.state = QStyle::State_Enabled;
        const QStyleOptionViewItem ergebnis = g.tabelle.aktive_zeile_option(option, index);
        QCOMPARE(bool(ergebnis.state & QStyle::State_Selected), markiert);
        QVERIFY(ergebnis.state & QStyle::State_Enabled);
        QCOMPARE(option.state, QStyle::State_Enabled);
    }

    // The count read from the selection ranges agrees with the list of selected indexes in
    // every shape a selection takes: split and overlapping ranges, cells that cannot be
    // selected or are disabled, hidden columns, deselected and toggled parts.
    void mehrere_zellen_gewaehlt_data() {
        QTest::addColumn<QString>("lage");
        QTest::addColumn<bool>("mehrere");
        QTest::newRow("nichts") << "nichts" << false;
        QTest::newRow("eine zelle") << "eine" << false;
        QTest::newRow("zwei getrennte zellen") << "getrennt" << true;
        QTest::newRow("ganze zeile") << "zeile" << true;
        QTest::newRow("alles") << "alles" << true;
        QTest::newRow("dieselbe zelle zweimal") << "doppelt" << true;
        // The range spans two cells, but one of them does not accept selection, so a single cell
        // counts. Counting by the size of the range would give two.
        QTest::newRow("zweite zelle nicht waehlbar") << "nicht_waehlbar" << false;
        QTest::newRow("block aus gesperrten zellen und eine") << "gesperrt" << false;
        QTest::newRow("verborgene spalte zaehlt") << "verborgen" << true;
        QTest::newRow("zeile bis auf eine abgewaehlt") << "abgewaehlt" << false;
        QTest::newRow("zeile bis auf zwei abgewaehlt") << "abgewaehlt_zwei" << true;
        QTest::newRow("umgeschaltet") << "umgeschaltet" << false;
    }

    void mehrere_zellen_gewaehlt() {
        QFETCH(QString, lage);
        QFETCH(bool, mehrere);
        Gefuellt g(4, 4);
        auto* auswahl = g.tabelle.selectionModel();
        auswahl->clear();
        // Both corners belong to the block, so (0, 0, 2, 3) covers three rows of four cells,
        // twelve in all.
        const auto bereich = [&](int z1, int s1, int z2, int s2) {
            return QItemSelection(g.zelle(z1, s1), g.zelle(z2, s2));
        };
        if (lage == "eine") {
            auswahl->select(g.zelle(2, 2), QItemSelectionModel::Select);
        } else if (lage == "getrennt") {
            auswahl->select(g.zelle(0, 0), QItemSelectionModel::Select);
            auswahl->select(g.zelle(3, 3), QItemSelectionModel::Select);
        } else if (lage == "zeile") {
            g.tabelle.selectRow(1);
        } else if (lage == "alles") {
            g.tabelle.selectAll();
        } else if (lage == "doppelt") {
            // Two equal ranges in one selection stay two, and list the cell twice.
            QItemSelection zweimal;
            zweimal.append(QItemSelectionRange(g.zelle(1, 1)));
            zweimal.append(QItemSelectionRange(g.zelle(1, 1)));
            auswahl->select(zweimal, QItemSelectionModel::Select);
        } else if (lage == "nicht_waehlbar") {
            // Leaving out ItemIsSelectable makes the cell unselectable. The flags are set before
            // the range is selected, so the range includes the cell without it counting.
            g.tabelle.item(1, 3)->setFlags(Qt::ItemIsEnabled);
            auswahl->select(bereich(1, 2, 1, 3), QItemSelectionModel::Select);
        } else if (lage == "gesperrt") {
            // These twelve cells can be selected but are not enabled, and selectedIndexes leaves
            // such cells out. Together with the enabled cell (3, 0) that makes one.
            for (int z = 0; z < 3; ++z)
                for (int s = 0; s < 4; ++s) g.tabelle.item(z, s)->setFlags(Qt::ItemIsSelectable);
            auswahl->select(bereich(0, 0, 2, 3), QItemSelectionModel::Select);
            auswahl->select(g.zelle(3, 0), QItemSelectionModel::Select);
        } else if (lage == "verborgen") {
            g.tabelle.setColumnHidden(3, true);
            auswahl->select(bereich(0, 2, 0, 3), QItemSelectionModel::Select);
        } else if (lage == "abgewaehlt") {
            g.tabelle.selectRow(2);
            // A full row of four less the cells 1 to 3 leaves one. Deselecting just 1 and 2 in the
            // next case leaves two, on either side of the gap.
            auswahl->select(bereich(2, 1, 2, 3), QItemSelectionModel::Deselect);
        } else if (lage == "abgewaehlt_zwei") {
            g.tabelle.selectRow(2);
            auswahl->select(bereich(2, 1, 2, 2), QItemSelectionModel::Deselect);
        } else if (lage == "umgeschaltet") {
            auswahl->select(bereich(0, 0, 0, 1), QItemSelectionModel::Select);
            // Toggling takes the second of two selected cells out again, so one remains.
            auswahl->select(g.zelle(0, 1), QItemSelectionModel::Toggle);
        }
        // Qt's own list is checked against the row first. If this line fails, the arrangement is
        // wrong; if the next one fails, the method under test is.
        QCOMPARE(auswahl->selectedIndexes().size() > 1, mehrere);
        QCOMPARE(g.tabelle.mehrere_zellen_gewaehlt(), mehrere);
    }

    void zeile_und_rahmen_gemalt() {
        // Pure colours, so that a pixel tells selected from plain.
        Gefuellt g(4, 4);
        g.tabelle.setStyleSheet(QStringLiteral("QTableView{background:#ffffff;gridline-color:#ffffff;}"
                                               "QTableView::item{background:#ffffff;color:#ffffff;}"
                                               "QTableView::item:selected{background:#00ff00;color:#00ff00;}"));
        // Grid lines would take up pixels at the edges of the cells, where the frame is looked
        // for.
        g.tabelle.setShowGrid(false);
        g.tabelle.setCurrentCell(1, 2);
        QApplication::processEvents();
        // The viewport is grabbed afresh on each call, so the same function works before and after
        // the selection changes. The offsets count from the top left corner of the cell.
        auto pixel = [&](int z, int s, int dx, int dy) {
            const QImage bild = g.tabelle.viewport()->grab().toImage();
            const QRect zelle = g.tabelle.visualRect(g.zelle(z, s));
            return QColor(bild.pixel(zelle.left() + dx, zelle.top() + dy));
        };
        const QColor gruen(QStringLiteral("#00ff00"));
        const QColor weiss(QStringLiteral("#ffffff"));
        // Cell (1, 0) is not selected itself; it is green because it shares the row with the
        // current cell, the one cell selected. Offset 0 in the checks below hits the left edge,
        // where the current cell has its frame and its neighbour has none.
        QCOMPARE(pixel(1, 0, 10, 10), gruen);
        QCOMPARE(pixel(2, 0, 10, 10), weiss);
        QCOMPARE(pixel(1, 2, 0, 10), g.tabelle.fokusfarbe());
        QCOMPARE(pixel(1, 0, 0, 10), gruen);

        g.tabelle.selectionModel()->select(g.zelle(1, 3), QItemSelectionModel::Select);
        QApplication::processEvents();
        // With a second cell selected the row highlight ends, so (1, 0) turns white while the
        // selected (1, 3) stays green. The frame does not depend on the number of selected cells
        // and stays.
        QCOMPARE(pixel(1, 0, 10, 10), weiss);
        QCOMPARE(pixel(1, 3, 10, 10), gruen);
        QCOMPARE(pixel(1, 2, 0, 10), g.tabelle.fokusfarbe());
    }

    void rahmen_zeichnen() {
        ZoomTabelle tabelle;
        QImage bild(40, 30, QImage::Format_RGB32);
        bild.fill(Qt::white);
        QPainter maler(&bild);
        // Pen and brush are deliberately unlike those of the frame. Finding them unchanged
        // afterwards shows that the method restores the painter, which a delegate shares with the
        // cells drawn after it.
        const QPen stift(QColor(Qt::red), 5);
        maler.setPen(stift);
        maler.setBrush(QColor(Qt::blue));
        tabelle.aktuelle_zelle_umrahmen(&maler, QRect(0, 0, 40, 30));
        QCOMPARE(maler.pen(), stift);
        QCOMPARE(maler.brush().color(), QColor(Qt::blue));
        // Painting is finished before the pixels are read.
        maler.end();

        const QColor farbe(QStringLiteral("#0b62d4"));
        // Line 1 in from the left and top, 2 in from the right and bottom, 2 pixels thick.
        QCOMPARE(QColor(bild.pixel(0, 15)), farbe);
        QCOMPARE(QColor(bild.pixel(1, 15)), farbe);
        // The line on the left takes up columns 0 and 1, so 2 is clear again. On the right 37
        // belongs to the frame and the last column, 39, stays free, as does the last row, 29.
        QCOMPARE(QColor(bild.pixel(2, 15)), QColor(Qt::white));
        QCOMPARE(QColor(bild.pixel(20, 0)), farbe);
        QCOMPARE(QColor(bild.pixel(37, 15)), farbe);
        QCOMPARE(QColor(bild.pixel(39, 15)), QColor(Qt::white));
        QCOMPARE(QColor(bild.pixel(20, 27)), farbe);
        QCOMPARE(QColor(bild.pixel(20, 29)), QColor(Qt::white));
        // The middle has to stay white. A frame drawn with the brush that was set would fill it
        // with blue and cover the cell's content.
        QCOMPARE(QColor(bild.pixel(20, 15)), QColor(Qt::white));
    }

    void farben_wechseln() {
        ZoomTabelle tabelle;
        tabelle.auswahl_farben_setzen(theme::palette(true));
        QCOMPARE(tabelle.fokusfarbe(), QColor(QStringLiteral("#4d9bff")));
        // The new colours have to reach the overlay's tick delegate as well, which keeps a palette
        // of its own.
        auto* haken = qobject_cast<tabellen::HakenDelegate*>(tabelle.fixieransicht->itemDelegateForColumn(0));
        QCOMPARE(haken->farben(), theme::palette(true));
        // A palette without an accent leaves the frame's colour.
        tabelle.auswahl_farben_setzen(theme::Palette{{QStringLiteral("grund"), QStringLiteral("#000000")}});
        QCOMPARE(tabelle.fokusfarbe(), QColor(QStringLiteral("#4d9bff")));
    }

    void knopf_zeigt_richtung() {
        Gefuellt g(200, 3);
        QScrollBar* leiste = g.tabelle.verticalScrollBar();
        g.tabelle.setCurrentCell(0, 0);
        // A change of the current cell updates the button with a delay, so events are processed
        // here. Scrolling updates it at once, which is why the checks below need no such step.
        QApplication::processEvents();
        QVERIFY(g.knopf()->isHidden());

        // The last pixel of the row still counts as in view.
        leiste->setValue(g.tabelle.rowHeight(0) - 1);
        QVERIFY(g.knopf()->isHidden());
        leiste->setValue(g.tabelle.rowHeight(0));
        QVERIFY(g.knopf()->isVisible());
        QCOMPARE(g.knopf()->text(), QStringLiteral("↑ Zum ausgewählten Artikel"));
        const int breite = g.tabelle.viewport()->width();
        // The button sits 12 pixels from the right edge and 10 from the top, but at least 8 from
        // the left. The next check makes sure that the distance to the right edge decided here,
        // not the lower limit.
        QCOMPARE(g.knopf()->pos(), QPoint(std::max(8, breite - g.knopf()->width() - 12), 10));
        QVERIFY(g.knopf()->pos().x() > 8);

        leiste->setValue(0);
        QVERIFY(g.knopf()->isHidden());

        g.tabelle.setCurrentCell(150, 1);
        // Setting the current cell scrolled the view to row 150. Going back to the top puts the
        // row below the view, so the arrow points down.
        leiste->setValue(0);
        QVERIFY(g.knopf()->isVisible());
        QCOMPARE(g.knopf()->text(), QStringLiteral("↓ Zum ausgewählten Artikel"));

        // Narrower than the button: it keeps 8 pixels from the left edge.
        g.tabelle.resize(90, 300);
        QApplication::processEvents();
        QCOMPARE(g.knopf()->pos(), QPoint(8, 10));
    }

    void knopf_ohne_aktuelle_zeile_verborgen() {
        Gefuellt g(200, 3);
        g.tabelle.selectionModel()->clear();
        g.tabelle.verticalScrollBar()->setValue(2000);
        // The slot is called directly, so the result does not rest on the scroll signal alone.
        // With no current row there is nothing to go back to, however far the table is scrolled.
        g.tabelle._ruecksprung_aktualisieren();
        QVERIFY(g.knopf()->isHidden());
    }

    void knopf_bei_verborgener_tabelle() {
        Gefuellt g(200, 3);
        g.tabelle.setCurrentCell(2, 0);
        g.tabelle.hide();
        g.tabelle._ruecksprung_aktualisieren();
        // Set visible: it appears with the table, until the next update.
        QVERIFY(!g.knopf()->isHidden());
        QCOMPARE(g.knopf()->text(), QStringLiteral("↓ Zum ausgewählten Artikel"));
    }

    void zellwechsel_prueft_spaeter() {
        // Declared before the table, the clock is destroyed after it and is there for as long as
        // the table exists.
        basis::TestUhr uhr;
        Gefuellt g(200, 3);
        g.tabelle.selectionModel()->clear();
        g.tabelle.verticalScrollBar()->setValue(2000);
        QVERIFY(g.knopf()->isHidden());
        // Timers requested while the table was set up are cleared from the record, so the list
        // below holds what the change of cell alone has started.
        uhr.zuruecksetzen_protokoll();

        g.aktuell_ohne_rollen(0, 0);
        // One timer with delay 0 is registered, and the button stays hidden until it fires. The
        // view is still at 2000, so once the check runs, row 0 lies above it.
        QCOMPARE(uhr.registrierte(), QList<int>{0});
        QVERIFY(g.knopf()->isHidden());
        uhr.vorspulen(0);
        QVERIFY(g.knopf()->isVisible());
        QCOMPARE(g.knopf()->text(), QStringLiteral("↑ Zum ausgewählten Artikel"));
    }

    void zurueck_zur_auswahl() {
        Gefuellt g(200, 12);
        g.tabelle.activateWindow();
        // A widget has the keyboard focus only in an active window, so the focus check at the end
        // needs this step.
        QVERIFY(QTest::qWaitForWindowActive(&g.tabelle));
        g.tabelle.setCurrentCell(100, 2);
        // A second selected cell far from the current one shows that the button goes to the
        // current row and leaves the whole selection as it was.
        g.tabelle.selectionModel()->select(g.zelle(5, 5), QItemSelectionModel::Select);
        g.tabelle.horizontalScrollBar()->setValue(150);
        g.tabelle.verticalScrollBar()->setValue(0);
        // The table gives up the focus, so that finding it there after the click is the work of
        // the button.
        g.tabelle.clearFocus();
        QVERIFY(g.knopf()->isVisible());
        const QModelIndexList auswahl = g.tabelle.selectionModel()->selectedIndexes();

        g.knopf()->click();
        const int mitte = g.tabelle.rowViewportPosition(100) + g.tabelle.rowHeight(100) / 2;
        // The middle of the row may miss the middle of the viewport by up to one row height, which
        // leaves room for rounding and for the viewport's height.
        QVERIFY(std::abs(mitte - g.tabelle.viewport()->height() / 2) <= g.tabelle.rowHeight(100));
        QCOMPARE(g.tabelle.horizontalScrollBar()->value(), 150);
        QCOMPARE(g.tabelle.selectionModel()->selectedIndexes(), auswahl);
        QCOMPARE(g.tabelle.currentIndex(), g.zelle(100, 2));
        QVERIFY(g.tabelle.hasFocus());
        QVERIFY(g.knopf()->isHidden());
    }

    void zurueck_bei_verborgener_spalte() {
        Gefuellt g(200, 4);
        g.tabelle.setCurrentCell(100, 2);
        g.tabelle.setColumnHidden(2, true);
        // Column 0 is hidden and empty too: the first visible column, 1, is the target.
        g.tabelle.setColumnHidden(0, true);
        // takeItem hands the item over to the caller, who has to delete it.
        delete g.tabelle.takeItem(100, 0);
        g.tabelle.verticalScrollBar()->setValue(0);
        QVERIFY(g.knopf()->isVisible());

        g.tabelle.zur_auswahl_scrollen();
        QVERIFY(g.tabelle.verticalScrollBar()->value() > 0);
        // Another column served as the target for scrolling, but the current cell must stay in the
        // hidden column 2.
        QCOMPARE(g.tabelle.currentIndex(), g.zelle(100, 2));
        QVERIFY(g.knopf()->isHidden());
    }

    void zurueck_ohne_eintrag_tut_nichts() {
        Gefuellt g(200, 4);
        g.tabelle.setCurrentCell(100, 2);
        // The cell keeps its model index and stays current, but it no longer has an item to scroll
        // to. The click then moves nothing, and the button remains because the row is still out of
        // view.
        delete g.tabelle.takeItem(100, 2);
        g.tabelle.verticalScrollBar()->setValue(0);
        QVERIFY(g.knopf()->isVisible());
        g.knopf()->click();
        QCOMPARE(g.tabelle.verticalScrollBar()->value(), 0);
        QVERIFY(g.knopf()->isVisible());
    }

    void zurueck_ohne_zeile_versteckt_knopf() {
        Gefuellt g(20, 4);
        g.tabelle.selectionModel()->clear();
        // Without a current row nothing would show the button, so it is shown by hand. The scroll
        // method then has to hide it and not leave a button without a target.
        g.knopf()->show();
        g.tabelle.zur_auswahl_scrollen();
        QVERIFY(g.knopf()->isHidden());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestZoomtabelle)
#include "test_zoomtabelle.moc"
