// The detail pane of the main window (master card, tabs, fields and history cards, the
// scrolling column in the main splitter with its remembered position) and the run summary
// bar with its chips that filter the list by a category of the last run.
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"
#include "theme/fluss.h"
#include "verlaufsdiagramm/verlaufsdiagramm.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// Gives the label at a position of a layout, or null when the layout is null, the position is past
// the end, or the item is a spacer, a nested layout or another kind of widget. A caller that goes
// straight on to text() or property() relies on a label being there.
QLabel* marke_in(QLayout* aufbau, int stelle) {
    QLayoutItem* teil = aufbau ? aufbau->itemAt(stelle) : nullptr;
    return teil ? qobject_cast<QLabel*>(teil->widget()) : nullptr;
}

// Layout of a tab page: 0 is Details, 1 Quellen, 2 Verlauf. The page must exist; a layout of
// another type comes back as null, which reiter() checks for all three pages.
QVBoxLayout* seitenlayout(Hauptfenster& fenster, int seite) {
    return qobject_cast<QVBoxLayout*>(fenster.detail_reiter->widget(seite)->layout());
}

// The card frame that is the first widget of a tab page.
QFrame* karte_der_seite(Hauptfenster& fenster, int seite) {
    QLayout* aufbau = seitenlayout(fenster, seite);
    return aufbau ? qobject_cast<QFrame*>(aufbau->itemAt(0)->widget()) : nullptr;
}

// The chips are kept as a list of key and button in display order, so the key is searched from the
// front. An unknown key gives null, which lauf_filter_name() uses for its row without a chip.
QPushButton* chip(Hauptfenster& fenster, const QString& schluessel) {
    for (const auto& [schl, knopf] : fenster.laufzusammenfassung_knopfe)
        if (schl == schluessel) return knopf;
    return nullptr;
}

// Stores a splitter position before a window exists. The Datenbank object ends with this function,
// so the value is written by the time the window under test reads it. Needs the data folder that
// init() sets up.
void stand_vorgeben(const QString& wert) {
    db::Datenbank datenbank;
    datenbank.einstellung_setzen(QStringLiteral("teiler_stand"), wert);
}

// Two lower-case digits per byte, the form in which the splitter state is expected in the
// settings.
QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// The sizes a splitter keeps (its state), independent of the width a hidden window happens
// to give it: marker, version, then the list of sizes.
QList<int> gemerkte_groessen(const QSplitter* teiler) {
    // The bytes need a named variable because the stream reads through a pointer to it. Whatever
    // follows the sizes in the state is left unread.
    QByteArray stand = teiler->saveState();
    QDataStream strom(&stand, QIODevice::ReadOnly);
    qint32 marke = 0;
    qint32 fassung = 0;
    QList<int> groessen;
    strom >> marke >> fassung >> groessen;
    return groessen;
}

}  // namespace

// Each test row has a data folder of its own, so a setting stored in one row cannot reach the
// next. The tests build their window as a local variable; it is therefore gone before cleanup()
// drops the folder that its database lives in.
class TestFensterDetail : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    // QtTest runs a _data function before init(), so the row tables must not need the folder; only
    // the test bodies may open a database or a window.
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() { ordner.reset(); }

    void stammkarte() {
        Hauptfenster fenster(false);
        QVERIFY(fenster.detail);
        // Ignored means that the pane's own width hint counts for nothing: the column sets the
        // width, and a long article name cannot push it wider.
        QCOMPARE(fenster.detail->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(fenster.detail->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        auto* detail_aufbau = qobject_cast<QVBoxLayout*>(fenster.detail->layout());
        QVERIFY(detail_aufbau);
        QCOMPARE(detail_aufbau->contentsMargins(), QMargins(12, 0, 0, 0));
        QCOMPARE(detail_aufbau->spacing(), 4);
        // Card, tabs with stretch 1, then a 6 px gap as the last item.
        QCOMPARE(detail_aufbau->count(), 3);
        QCOMPARE(detail_aufbau->itemAt(1)->widget(), fenster.detail_reiter);
        QCOMPARE(detail_aufbau->stretch(0), 0);
        QCOMPARE(detail_aufbau->stretch(1), 1);
        // spacerItem() is null for a widget or a nested layout, so this also proves that the last
        // item is a plain gap.
        QSpacerItem* luecke = detail_aufbau->itemAt(2)->spacerItem();
        QVERIFY(luecke);
        QCOMPARE(luecke->sizeHint().height(), 6);

        auto* karte = qobject_cast<QFrame*>(detail_aufbau->itemAt(0)->widget());
        QVERIFY(karte);
        QCOMPARE(karte->property("rolle").toString(), QStringLiteral("karte"));
        QLayout* stamm = karte->layout();
        QCOMPARE(stamm->contentsMargins(), QMargins(14, 11, 14, 12));
        QCOMPARE(stamm->spacing(), 8);
        // Title, head row, five master-data rows, promotion line, product-hint line.
        QCOMPARE(stamm->count(), 9);
        QCOMPARE(marke_in(stamm, 0)->text(), QStringLiteral("Ausgewählter Artikel"));
        QCOMPARE(marke_in(stamm, 0)->property("rolle").toString(), QStringLiteral("kartentitel"));
        // Position 7 follows from the title at 0, the head row at 1 and the five master-data rows
        // at 2 to 6, which stammangaben() checks one by one.
        QCOMPARE(marke_in(stamm, 7), fenster.aktionszeile);
        QCOMPARE(marke_in(stamm, 8), fenster.produkthinweiszeile);

        // The head row is a nested layout, not a widget, hence layout() on the item. It holds the
        // picture and, beside it, a column with title and shop that takes the remaining width.
        auto* kopfzeile = qobject_cast<QHBoxLayout*>(stamm->itemAt(1)->layout());
        QVERIFY(kopfzeile);
        QCOMPARE(kopfzeile->spacing(), 12);
        QCOMPARE(kopfzeile->itemAt(0)->widget(), fenster.artikelbild);
        QCOMPARE(kopfzeile->itemAt(0)->alignment(), Qt::AlignTop);
        QCOMPARE(kopfzeile->stretch(1), 1);
        auto* titelspalte = qobject_cast<QVBoxLayout*>(kopfzeile->itemAt(1)->layout());
        QVERIFY(titelspalte);
        QCOMPARE(titelspalte->spacing(), 2);
        QCOMPARE(marke_in(titelspalte, 0), fenster.artikeltitel);
        QCOMPARE(marke_in(titelspalte, 1), fenster.artikelshop);
        QVERIFY(titelspalte->itemAt(2)->spacerItem());

        // Equal minimum and maximum pin the label to 76 x 76, so neither the layout nor a picture
        // can change it. The size holds even though the window is not shown.
        QCOMPARE(fenster.artikelbild->size(), QSize(76, 76));
        QCOMPARE(fenster.artikelbild->minimumSize(), QSize(76, 76));
        QCOMPARE(fenster.artikelbild->maximumSize(), QSize(76, 76));
        QCOMPARE(fenster.artikelbild->alignment(), Qt::AlignCenter);
        QCOMPARE(fenster.artikelbild->property("rolle").toString(), QStringLiteral("bild"));
        // With scaled contents on, a 300 x 200 picture would be squeezed into the square and
        // distorted.
        QVERIFY(!fenster.artikelbild->hasScaledContents());
        // A picture larger than the label is not shrunk and does not grow the label.
        QPixmap gross(300, 200);
        gross.fill(Qt::red);
        fenster.artikelbild->setPixmap(gross);
        QCOMPARE(fenster.artikelbild->size(), QSize(76, 76));
        QVERIFY(fenster._bild_pfad.isEmpty());
        QVERIFY(!fenster._bildfenster);

        QCOMPARE(fenster.artikeltitel->property("rolle").toString(), QStringLiteral("kartenname"));
        QVERIFY(fenster.artikeltitel->wordWrap());
        // Plain text keeps an article name containing markup characters from being rendered as
        // rich text.
        QCOMPARE(fenster.artikeltitel->textFormat(), Qt::PlainText);
        QCOMPARE(fenster.artikelshop->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(fenster.artikelshop->wordWrap());
        QVERIFY(fenster.artikelshop->text().isEmpty());
        for (QLabel* zeile : {fenster.aktionszeile, fenster.produkthinweiszeile}) {
            // isHidden() asks whether the widget itself was hidden explicitly. isVisible() would
            // be false for every widget here, because the window is never shown.
            QVERIFY(zeile->isHidden());
            QVERIFY(zeile->wordWrap());
            // An invalid variant means that no role has been set at all, which differs from a role
            // with an empty name.
            QVERIFY(!zeile->property("rolle").isValid());
            QVERIFY(zeile->text().isEmpty());
        }
    }

    void stammangaben() {
        Hauptfenster fenster(false);
        const QList<std::pair<QString, QString>> erwartet = {{"nummer", "Eigene Nr."},
                                                              {"bereich", "Bereich"},
                                                              {"ean", "EAN"},
                                                              {"marke", "Marke"},
                                                              {"prioritaet", "Priorität"}};
        // The count is checked before the loop because the loop indexes the list with fixed
        // positions 0 to 4.
        QCOMPARE(fenster.stammangaben.size(), size_t(5));
        QLayout* stamm = fenster.detail->layout()->itemAt(0)->widget()->layout();
        for (int i = 0; i < 5; ++i) {
            // Each entry is a key with a pair: first the layout of the row, second the label with
            // the value.
            const auto& [schluessel, angabe] = fenster.stammangaben[size_t(i)];
            QCOMPARE(schluessel, erwartet[i].first);
            // The rows stand between the head row and the promotion line, in map order.
            QCOMPARE(stamm->itemAt(2 + i)->layout(), angabe.first);
            QCOMPARE(marke_in(angabe.first, 0)->text(), erwartet[i].second);
            QCOMPARE(marke_in(angabe.first, 2), angabe.second);
            QVERIFY(angabe.second->text().isEmpty());
            // The lookup by key must return the very label that stands in the row, not a copy; for
            // an unknown key it returns null, as the last check shows.
            QCOMPARE(fenster.stammwert(schluessel), angabe.second);
        }
        QCOMPARE(fenster.stammwert(QStringLiteral("unbekannt")), nullptr);
    }

    void angabe_zeile() {
        Hauptfenster fenster(false);
        // The value is given with markup on purpose: the text must come back unchanged and,
        // together with the plain-text format below, appear as typed.
        auto [zeile, wert] = fenster._angabe(QStringLiteral("Name"), QStringLiteral("<b>42</b>"));
        std::unique_ptr<QWidget> halter(new QWidget);
        // The row comes back without a parent. Setting it on a widget hands over the layout and
        // its labels, so that they are deleted with the holder at the end of the test.
        halter->setLayout(zeile);
        QCOMPARE(zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(zeile->count(), 3);
        QCOMPARE(marke_in(zeile, 0)->text(), QStringLiteral("Name"));
        QCOMPARE(marke_in(zeile, 0)->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(zeile->itemAt(1)->spacerItem());
        QCOMPARE(marke_in(zeile, 2), wert);
        QCOMPARE(wert->text(), QStringLiteral("<b>42</b>"));
        QCOMPARE(wert->textFormat(), Qt::PlainText);
        QCOMPARE(wert->property("rolle").toString(), QStringLiteral("angabe"));
        // The spacer between name and value pushes the value to the right edge, and the alignment
        // keeps it there when the label is wider than its text.
        QCOMPARE(wert->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(wert->textInteractionFlags(), Qt::TextSelectableByMouse);
    }

    void karte_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<int>("teile");
        QTest::newRow("mit Titel") << QStringLiteral("Karte") << 1;
        QTest::newRow("ohne Titel") << QString() << 0;
    }
    void karte() {
        QFETCH(QString, titel);
        QFETCH(int, teile);
        Hauptfenster fenster(false);
        auto [rahmen, aufbau] = fenster._karte(titel);
        // The frame has no parent yet, so the test owns it; its layout and title label are deleted
        // along with it.
        std::unique_ptr<QFrame> halter(rahmen);
        QCOMPARE(rahmen->property("rolle").toString(), QStringLiteral("karte"));
        QCOMPARE(rahmen->layout(), aufbau);
        QCOMPARE(aufbau->contentsMargins(), QMargins(14, 11, 14, 12));
        QCOMPARE(aufbau->spacing(), 8);
        // An empty title adds no label at all, so the card's content then starts at position 0.
        // The history card, which brings its own header row, depends on this.
        QCOMPARE(aufbau->count(), teile);
        if (teile) {
            QCOMPARE(marke_in(aufbau, 0)->text(), titel);
            QCOMPARE(marke_in(aufbau, 0)->property("rolle").toString(), QStringLiteral("kartentitel"));
        }
    }

    void reiter() {
        Hauptfenster fenster(false);
        QTabWidget* reiter = fenster.detail_reiter;
        QCOMPARE(reiter->count(), 3);
        QCOMPARE(reiter->tabText(0), QStringLiteral("Details"));
        QCOMPARE(reiter->tabText(1), QStringLiteral("Quellen"));
        QCOMPARE(reiter->tabText(2), QStringLiteral("Verlauf"));
        QCOMPARE(reiter->currentIndex(), 0);
        QCOMPARE(reiter->property("rolle").toString(), QStringLiteral("detailreiter"));
        QCOMPARE(reiter->minimumHeight(), 350);
        // No minimum width, together with the ignored width policy, lets the tabs shrink with the
        // column instead of forcing it wider.
        QCOMPARE(reiter->minimumWidth(), 0);
        QCOMPARE(reiter->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(reiter->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QVERIFY(reiter->tabBar()->expanding());
        // Without scroll buttons the three tabs have to share the width of the bar, which is what
        // expanding() sets up.
        QVERIFY(!reiter->tabBar()->usesScrollButtons());
        for (int i = 0; i < 3; ++i) {
            QLayout* seite = seitenlayout(fenster, i);
            QVERIFY(seite);
            QCOMPARE(seite->contentsMargins(), QMargins(4, 10, 4, 4));
            QCOMPARE(seite->spacing(), 8);
        }
    }

    void rad_ueber_reiterleiste_wechselt_nicht() {
        Hauptfenster fenster(false);
        QTabBar* leiste = fenster.detail_reiter->tabBar();
        // The middle tab is the starting point because the wheel could move away from it in both
        // directions; at tab 0 or 2 one of the two turns would hit the end and prove nothing.
        fenster.detail_reiter->setCurrentIndex(1);
        for (int richtung : {120, -120}) {
            // 120 is one notch of an ordinary mouse wheel, the sign gives the direction. The event
            // can live on the stack because sendEvent() delivers it before returning.
            QWheelEvent rad(QPointF(5, 5), leiste->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, richtung),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(leiste, &rad);
            QCOMPARE(fenster.detail_reiter->currentIndex(), 1);
            // Left ignored, so that Qt hands it on to the scrolling column.
            QVERIFY(!rad.isAccepted());
        }
    }

    void quellentabelle() {
        Hauptfenster fenster(false);
        QTableWidget* tabelle = fenster.quellentabelle;
        QLayout* seite = seitenlayout(fenster, 1);
        QCOMPARE(seite->count(), 2);
        QLabel* hinweis = marke_in(seite, 0);
        QCOMPARE(hinweis->text(), QStringLiteral("Preise und Zustand der Händlerquellen dieses Oberartikels."));
        QCOMPARE(hinweis->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(hinweis->wordWrap());
        QCOMPARE(seite->itemAt(1)->widget(), tabelle);
        // stretch() belongs to the box layouts, not to QLayout, so the type is restored here;
        // seitenlayout() has already made sure that it is a QVBoxLayout. The table takes all
        // height that the hint line leaves.
        QCOMPARE(static_cast<QVBoxLayout*>(seite)->stretch(1), 1);

        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 3);
        QCOMPARE(tabelle->horizontalHeaderItem(0)->text(), QStringLiteral("Händler"));
        QCOMPARE(tabelle->horizontalHeaderItem(1)->text(), QStringLiteral("Preis (brutto Vgl.)"));
        QCOMPARE(tabelle->horizontalHeaderItem(2)->text(), QStringLiteral("Zustand"));
        QCOMPARE(tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(tabelle->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(tabelle->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(tabelle->verticalHeader()->isHidden());
        QVERIFY(!tabelle->showGrid());
        QVERIFY(tabelle->alternatingRowColors());
        // The dealer column absorbs the spare width while price and condition stay as wide as
        // their contents.
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(1), QHeaderView::ResizeToContents);
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(2), QHeaderView::ResizeToContents);
    }

    void felderkarte() {
        Hauptfenster fenster(false);
        QLayout* seite = seitenlayout(fenster, 0);
        QCOMPARE(seite->count(), 1);
        QCOMPARE(static_cast<QVBoxLayout*>(seite)->stretch(0), 1);
        QFrame* karte = karte_der_seite(fenster, 0);
        auto* felder = qobject_cast<QVBoxLayout*>(karte->layout());
        QCOMPARE(felder->count(), 3);
        QCOMPARE(marke_in(felder, 0)->text(), QStringLiteral("Erfasste Felder"));
        QCOMPARE(marke_in(felder, 1), fenster.felder_leer);
        QCOMPARE(felder->itemAt(2)->widget(), fenster.feldtabelle);
        QCOMPARE(felder->stretch(2), 1);

        QCOMPARE(fenster.felder_leer->text(),
                 QStringLiteral("Hier stehen die Werte des ausgewählten Artikels \u2013 Preis, Staffelpreis, was "
                                "immer eingerichtet ist."));
        QCOMPARE(fenster.felder_leer->property("rolle").toString(), QStringLiteral("hinweis"));
        // A new window has no article selected, so the hint is on show; leerzustand() covers the
        // switch between hint and table.
        QVERIFY(!fenster.felder_leer->isHidden());

        QTableWidget* tabelle = fenster.feldtabelle;
        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 2);
        QCOMPARE(tabelle->horizontalHeaderItem(0)->text(), QStringLiteral("Feld"));
        QCOMPARE(tabelle->horizontalHeaderItem(1)->text(), QStringLiteral("Wert"));
        QCOMPARE(tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(tabelle->verticalHeader()->isHidden());
        QVERIFY(!tabelle->showGrid());
        QVERIFY(tabelle->alternatingRowColors());
        // The user can drag the width of the name column, and the value column fills the rest.
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        // 90 is the lower limit of the height, which feldtabelle_hoehe() meets again as the floor
        // of its calculation.
        QCOMPARE(tabelle->minimumHeight(), 90);
        // The widget does not exist yet after construction, so code using the pointer has to
        // expect null.
        QVERIFY(!fenster._staffelvergleich_widget);
    }

    void feldtabelle_hoehe_data() {
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<bool>("mit_querleiste");
        QTest::newRow("leer") << 0 << false;
        QTest::newRow("eine Zeile") << 1 << false;
        QTest::newRow("viele Zeilen") << 12 << false;
        QTest::newRow("viele Zeilen, Querleiste") << 12 << true;
    }
    void feldtabelle_hoehe() {
        QFETCH(int, zeilen);
        QFETCH(bool, mit_querleiste);
        Hauptfenster fenster(false);
        QTableWidget* tabelle = fenster.feldtabelle;
        tabelle->setRowCount(zeilen);
        int summe = 0;
        for (int i = 0; i < zeilen; ++i) {
            // Each row gets a different height, so a calculation of row count times one height
            // would fail. Twelve rows run from 20 to 31 and add up to 306, which is above the
            // floor of 90 without any extras.
            tabelle->setRowHeight(i, 20 + i);
            summe += 20 + i;
        }
        // Recomputed on every range change of the horizontal scroll bar.
        tabelle->horizontalScrollBar()->setRange(0, 1);
        tabelle->horizontalScrollBar()->setRange(0, mit_querleiste ? 60 : 0);
        // Expected height: all rows, the header, the frame at top and bottom and 4 px of reserve.
        // A usable horizontal bar comes on top, as it would otherwise cover the last row.
        int erwartet = summe + tabelle->horizontalHeader()->height() + 2 * tabelle->frameWidth() + 4;
        if (mit_querleiste) erwartet += tabelle->horizontalScrollBar()->sizeHint().height();
        QCOMPARE(tabelle->minimumHeight(), std::max(90, erwartet));

        // Without a scroll bar policy that can show it, the bar adds nothing.
        tabelle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Changing the policy is not a change of range, so the calculation is called directly
        // here.
        fenster._detailfeldtabelle_hoehe_aktualisieren();
        // On the last row the range is still 0 to 60, yet the expected value leaves the bar out:
        // the policy decides as well as the range.
        erwartet = summe + tabelle->horizontalHeader()->height() + 2 * tabelle->frameWidth() + 4;
        QCOMPARE(tabelle->minimumHeight(), std::max(90, erwartet));
    }

    void zeitraumwahl_data() {
        QTest::addColumn<int>("stelle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("tage");
        // The stored values are days: 4 x 7 = 28, 8 x 7 = 56, and 26 weeks make 182. The entry for
        // everything carries no value at all, which stands for no limit.
        QTest::newRow("4 Wochen") << 0 << QStringLiteral("4 Wochen") << QVariant(28);
        QTest::newRow("8 Wochen") << 1 << QStringLiteral("8 Wochen") << QVariant(56);
        QTest::newRow("6 Monate") << 2 << QStringLiteral("6 Monate") << QVariant(182);
        QTest::newRow("alles") << 3 << QStringLiteral("alles") << QVariant();
    }
    void zeitraumwahl() {
        QFETCH(int, stelle);
        QFETCH(QString, text);
        QFETCH(QVariant, tage);
        Hauptfenster fenster(false);
        QComboBox* wahl = fenster.zeitraumwahl;
        QCOMPARE(wahl->count(), 4);
        // The preselected entry is the one with eight weeks, the span that the tooltip calls
        // usual.
        QCOMPARE(wahl->currentIndex(), 1);
        QCOMPARE(wahl->itemText(stelle), text);
        // Validity is compared separately because toInt() turns an invalid variant into 0, so a
        // missing value would look like zero days.
        QCOMPARE(wahl->itemData(stelle).isValid(), tage.isValid());
        if (tage.isValid()) QCOMPARE(wahl->itemData(stelle).toInt(), tage.toInt());
        QCOMPARE(wahl->toolTip(), QStringLiteral("Zeitraum für Diagramm und Auswertung.\nAcht Wochen entsprechen der "
                                                 "üblichen Betrachtung."));
        QCOMPARE(wahl->maxVisibleItems(), theme::KLAPPLISTE_ZEILEN);
    }

    void verlaufkarte() {
        Hauptfenster fenster(false);
        QLayout* seite = seitenlayout(fenster, 2);
        QCOMPARE(seite->count(), 1);
        QCOMPARE(static_cast<QVBoxLayout*>(seite)->stretch(0), 1);
        QFrame* karte = karte_der_seite(fenster, 2);
        QCOMPARE(karte->property("rolle").toString(), QStringLiteral("karte"));
        auto* verlauf = qobject_cast<QVBoxLayout*>(karte->layout());
        // No title line: the header row comes first.
        QCOMPARE(verlauf->count(), 5);
        auto* kopf = qobject_cast<QHBoxLayout*>(verlauf->itemAt(0)->layout());
        QVERIFY(kopf);
        QCOMPARE(kopf->count(), 4);
        QCOMPARE(marke_in(kopf, 0)->text(), QStringLiteral("Preisverlauf"));
        QCOMPARE(marke_in(kopf, 0)->property("rolle").toString(), QStringLiteral("kartentitel"));
        QVERIFY(kopf->itemAt(1)->spacerItem());
        QCOMPARE(kopf->itemAt(2)->widget(), fenster.zeitraumwahl);
        QCOMPARE(kopf->itemAt(3)->widget(), fenster.btn_messnachweise);
        QCOMPARE(verlauf->itemAt(1)->widget(), fenster.diagramm);
        // The chart gets the stretch; the list below is capped at 96 px, so additional height goes
        // to the curve.
        QCOMPARE(verlauf->stretch(1), 1);
        QCOMPARE(marke_in(verlauf, 2), fenster.spannenanzeige);
        QCOMPARE(marke_in(verlauf, 3), fenster.verlauf_leer);
        QCOMPARE(verlauf->itemAt(4)->widget(), fenster.verlauf_liste);

        QCOMPARE(fenster.btn_messnachweise->text(), QStringLiteral("Nachweise"));
        QVERIFY(!fenster.btn_messnachweise->isEnabled());
        // Only the start and the end of the tooltip are fixed, so its middle part can be reworded
        // without touching this test.
        QVERIFY(fenster.btn_messnachweise->toolTip().startsWith(QStringLiteral("Zeigt für jede Abfrage, welcher Wert")));
        QVERIFY(fenster.btn_messnachweise->toolTip().endsWith(QStringLiteral("worauf die Produktzuordnung beruht.")));
        QCOMPARE(fenster.spannenanzeige->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(fenster.spannenanzeige->wordWrap());
        QVERIFY(fenster.spannenanzeige->text().isEmpty());
        QCOMPARE(fenster.verlauf_leer->text(), QStringLiteral("Der Verlauf entsteht mit der Zeit: ab der zweiten Abfrage "
                                                              "wird hier sichtbar, wohin sich ein Preis bewegt."));
        QCOMPARE(fenster.verlauf_leer->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(!fenster.verlauf_leer->isHidden());
        QCOMPARE(fenster.verlauf_liste->count(), 0);
        QCOMPARE(fenster.verlauf_liste->maximumHeight(), 96);
    }

    void diagramm() {
        for (bool dunkel : {false, true}) {
            Verlaufsdiagramm diagramm(nullptr, &theme::palette(dunkel));
            QCOMPARE(diagramm.minimumHeight(), 160);
            QVERIFY(diagramm.hasMouseTracking());
            QVERIFY(diagramm.toolTip().isEmpty());
            QVERIFY(diagramm.daten.isEmpty());
            QVERIFY(!diagramm.eigener_preis);
            QVERIFY(diagramm.titel.isEmpty());
            QVERIFY(diagramm.farben == theme::palette(dunkel));
            QVERIFY(diagramm._punkte.isEmpty());
            QVERIFY(!diagramm._hover_kennung);
        }
        // Without a palette the colour table stays empty instead of falling back to a default one.
        Verlaufsdiagramm ohne;
        QVERIFY(ohne.farben.empty());
        QCOMPARE(Verlaufsdiagramm::leertext(),
                 QStringLiteral("Noch kein Verlauf vorhanden.\nNach der zweiten Abfrage entsteht hier eine Kurve."));

        // The empty chart shows its text in the middle, nothing at the edges.
        Verlaufsdiagramm leer(nullptr, &theme::palette(false));
        leer.resize(400, 200);
        QImage bild(leer.size(), QImage::Format_ARGB32);
        // The image starts fully transparent, so that any pixel with alpha above 0 must have been
        // painted by the chart.
        bild.fill(Qt::transparent);
        // The empty render flags matter: the default would also paint the window background, which
        // would make the pixels opaque and the count below meaningless.
        leer.render(&bild, QPoint(), QRegion(), QWidget::RenderFlags());
        int gemalt = 0;
        int am_rand = 0;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x)
                if (qAlpha(bild.pixel(x, y)) > 0) {
                    ++gemalt;
                    // On the 400 x 200 image the text has to stay within x 20 to 380 and y 40 to
                    // 160. A painted pixel at x = 10, for instance, counts as being at the edge.
                    if (y < 40 || y > 160 || x < 20 || x > 380) ++am_rand;
                }
        QVERIFY(gemalt > 0);
        QCOMPARE(am_rand, 0);

        Hauptfenster fenster(false);
        // The chart inside the window must get the palette that matches the window's own light or
        // dark setting.
        QVERIFY(fenster.diagramm->farben == theme::palette(fenster.dunkel()));
        QVERIFY(fenster.diagramm->daten.isEmpty());
    }

    void leerzustand() {
        Hauptfenster fenster(false);
        // First pass with nothing filled in: the hints show, and the table, the chart and the list
        // are hidden.
        fenster._detail_leerzustand();
        QVERIFY(fenster.feldtabelle->isHidden());
        QVERIFY(!fenster.felder_leer->isHidden());
        QVERIFY(fenster.diagramm->isHidden());
        QVERIFY(!fenster.verlauf_leer->isHidden());
        QVERIFY(fenster.verlauf_liste->isHidden());

        // The widgets are filled directly, without an article or a database, because the method
        // decides by their contents. One point in the chart is enough to make it appear.
        fenster.feldtabelle->setRowCount(2);
        fenster.diagramm->daten.insert(QStringLiteral("Shop A"), {{QDateTime::currentDateTime(), 9.99}});
        fenster.verlauf_liste->addItem(QStringLiteral("9,99 €"));
        fenster._detail_leerzustand();
        QVERIFY(!fenster.feldtabelle->isHidden());
        QVERIFY(fenster.felder_leer->isHidden());
        QVERIFY(!fenster.diagramm->isHidden());
        QVERIFY(fenster.verlauf_leer->isHidden());
        QVERIFY(!fenster.verlauf_liste->isHidden());
        QVERIFY(fenster.feldtabelle->minimumHeight() >= 90);
    }

    void pruefkarte() {
        Hauptfenster fenster(false);
        QVERIFY(fenster.pruefkarte);
        QCOMPARE(fenster.pruefkarte->property("rolle").toString(), QStringLiteral("karte"));
        QLayout* aufbau = fenster.pruefkarte->layout();
        QCOMPARE(aufbau->count(), 2);
        QCOMPARE(marke_in(aufbau, 0)->text(), QStringLiteral("Plausibilitätsprüfung"));
        QCOMPARE(aufbau->itemAt(1)->layout(), fenster.pruefliste);
        QCOMPARE(fenster.pruefliste->spacing(), 7);
        QCOMPARE(fenster.pruefliste->count(), 0);
        // The card exists in the window but stands outside the detail column, so hiding or
        // scrolling the column does not affect it.
        QVERIFY(!fenster.detailspalte->isAncestorOf(fenster.pruefkarte));
    }

    void detailspalte_im_teiler() {
        Hauptfenster fenster(false);
        auto* spalte = qobject_cast<QScrollArea*>(fenster.detailspalte);
        QVERIFY(spalte);
        QVERIFY(spalte->widgetResizable());
        QCOMPARE(spalte->frameShape(), QFrame::NoFrame);
        // The content is fitted to the width of the column because the area is resizable and the
        // pane ignores its own hint, so a horizontal bar has nothing to do.
        QCOMPARE(spalte->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(spalte->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(spalte->minimumWidth(), 300);
        QCOMPARE(spalte->widget(), fenster.detail);

        QSplitter* teiler = fenster.hauptteiler;
        QCOMPARE(teiler->count(), 2);
        // The cast gives both sides of the comparison the same pointer type, which QCOMPARE needs.
        QCOMPARE(teiler->widget(0), static_cast<QWidget*>(fenster.stapel));
        QCOMPARE(teiler->widget(1), fenster.detailspalte);
        QCOMPARE(teiler->widget(0)->sizePolicy().horizontalStretch(), 4);
        QCOMPARE(teiler->widget(1)->sizePolicy().horizontalStretch(), 1);
        // These are the starting sizes when nothing is stored; teiler_stand_wiederherstellen()
        // expects the same pair whenever a stored state is refused.
        QCOMPARE(gemerkte_groessen(teiler), (QList<int>{1040, 300}));

        // Both sides take part in a resize (Qt shares the change in proportion to the current
        // widths of the stretching sides), the wide stack the larger part.
        fenster.resize(1700, 900);
        fenster.show();
        // Real widths exist only once the window is on screen, so the sizes must not be read
        // earlier.
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const QList<int> vorher = teiler->sizes();
        fenster.resize(1950, 900);
        // The resize may take effect only later in the event loop, hence the repeated check
        // instead of a single one.
        QTRY_VERIFY(teiler->sizes() != vorher);
        const QList<int> nachher = teiler->sizes();
        const int links = nachher[0] - vorher[0];
        const int rechts = nachher[1] - vorher[1];
        // The window grows by 250 px. A split of 200 and 50 passes, one of 125 and 125 does not,
        // since the left side must gain more than twice as much as the right.
        QVERIFY2(rechts > 0 && links > 2 * rechts, qPrintable(QStringLiteral("%1 / %2").arg(links).arg(rechts)));

        // The splitter has the stretch in the main column; the run summary bar follows it.
        const int stelle = fenster.aufbau->indexOf(teiler);
        // indexOf() gives -1 for a widget that is not in the layout, so this comes before the
        // position is used.
        QVERIFY(stelle >= 0);
        QCOMPARE(fenster.aufbau->stretch(stelle), 1);
        QCOMPARE(fenster.aufbau->indexOf(fenster.laufzusammenfassung), stelle + 1);
    }

    void teiler_stand_wiederherstellen_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("gilt");
        // A state of sizes 500 : 700, in the forms the reader accepts and refuses.
        QSplitter muster;
        muster.addWidget(new QWidget);
        muster.addWidget(new QWidget);
        muster.setSizes({500, 700});
        const QString gut = hex(muster.saveState());
        QString mit_leerraum;
        // Puts a blank and a tab before each pair of digits: 00ff would become blank, tab, 00,
        // blank, tab, ff. Whitespace between pairs is accepted, inside a pair it is not.
        for (qsizetype i = 0; i < gut.size(); i += 2) mit_leerraum += QStringLiteral(" \t") + gut.mid(i, 2);
        QTest::newRow("klein") << gut << true;
        QTest::newRow("gross") << gut.toUpper() << true;
        QTest::newRow("Leerraum zwischen Paaren") << (mit_leerraum + QStringLiteral("\n")) << true;
        QTest::newRow("leer") << QString() << false;
        // One digit is cut off, so the last byte is only half there; the whole text is refused,
        // not just its end.
        QTest::newRow("ungerade") << gut.left(gut.size() - 1) << false;
        // Two digits are replaced by two others, so the length stays even and the foreign
        // characters alone are the reason for the refusal.
        QTest::newRow("fremdes Zeichen") << (gut.left(4) + QStringLiteral("zz") + gut.mid(6)) << false;
        QTest::newRow("Leerraum im Paar") << (gut.left(1) + QStringLiteral(" ") + gut.mid(1)) << false;
        QTest::newRow("Präfix 0x") << (QStringLiteral("0x") + gut) << false;
        // Proper hex, but not a splitter state: the text passes the reader, and the splitter
        // itself turns the bytes down. The starting sizes have to survive this case too.
        QTest::newRow("kein Zustand") << QStringLiteral("00ff") << false;
    }
    void teiler_stand_wiederherstellen() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, gilt);
        // Has to happen before the window is built, because the constructor restores the position.
        stand_vorgeben(gespeichert);
        Hauptfenster fenster(false);
        const QList<int> erwartet = gilt ? QList<int>{500, 700} : QList<int>{1040, 300};
        QCOMPARE(gemerkte_groessen(fenster.hauptteiler), erwartet);
        // Restoring writes nothing back; the stored text stays until the splitter moves.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("teiler_stand")), gespeichert);
        // Restoring must not count as a movement either, otherwise the timer would write the state
        // back a moment later.
        QVERIFY(!fenster._teilertakt->isActive());
    }

    void teiler_stand_sichern() {
        {
            Hauptfenster fenster(false);
            fenster.hauptteiler->setSizes({600, 400});
            // Called directly, so this test depends on neither the signal nor the timer; those are
            // the subject of teiler_bewegungen_schreiben_einmal().
            fenster._teiler_stand_sichern();
            const QString text = fenster.db->einstellung(QStringLiteral("teiler_stand"));
            QCOMPARE(text, hex(fenster.hauptteiler->saveState()));
            QVERIFY(!text.isEmpty());
            // The stored text is limited to 0 to 9 and a to f, although the reader would also take
            // capitals.
            for (QChar z : text) QVERIFY2((z >= u'0' && z <= u'9') || (z >= u'a' && z <= u'f'), qPrintable(text));
        }
        // The next start shows the remembered position.
        Hauptfenster wieder(false);
        QCOMPARE(gemerkte_groessen(wieder.hauptteiler), (QList<int>{600, 400}));
    }

    void teiler_bewegungen_schreiben_einmal() {
        Hauptfenster fenster(false);
        QTimer* takt = fenster._teilertakt;
        QVERIFY(takt);
        QVERIFY(takt->isSingleShot());
        QCOMPARE(takt->interval(), 400);
        QCOMPARE(takt->parent(), &fenster);
        QVERIFY(!takt->isActive());

        // setSizes() does not send splitterMoved, so the signal is sent by hand below, as dragging
        // the handle would do.
        fenster.hauptteiler->setSizes({700, 300});
        // Several movements in a row, as during a drag: the single-shot timer gathers them, and
        // the state is to be written when it runs out.
        for (int i = 0; i < 3; ++i) emit fenster.hauptteiler->splitterMoved(700, 1);
        QVERIFY(takt->isActive());
        // Nothing is written before the pause is over.
        QVERIFY(fenster.db->einstellung(QStringLiteral("teiler_stand")).isEmpty());
        // The timer needs 400 ms; the much longer limit only gives a busy machine room and does
        // not slow a normal run.
        QTRY_VERIFY_WITH_TIMEOUT(!takt->isActive(), 5000);
        QCOMPARE(fenster.db->einstellung(QStringLiteral("teiler_stand")), hex(fenster.hauptteiler->saveState()));
    }

    void laufleiste() {
        Hauptfenster fenster(false);
        QFrame* leiste = fenster.laufzusammenfassung;
        // The bar stays hidden in a new window, as there is no run to sum up yet.
        QVERIFY(leiste->isHidden());
        QCOMPARE(leiste->property("rolle").toString(), QStringLiteral("statusfeld"));
        auto* lauf = qobject_cast<QHBoxLayout*>(leiste->layout());
        QCOMPARE(lauf->contentsMargins(), QMargins(12, 7, 8, 7));
        QCOMPARE(lauf->spacing(), 8);
        QCOMPARE(lauf->count(), 3);
        QCOMPARE(lauf->itemAt(0)->widget(), fenster.laufzusammenfassung_titel);
        QCOMPARE(lauf->itemAt(1)->widget(), fenster.laufzusammenfassung_chips);
        QCOMPARE(lauf->stretch(1), 1);
        QCOMPARE(lauf->itemAt(2)->widget(), fenster.btn_laufzusammenfassung_weg);

        QCOMPARE(fenster.laufzusammenfassung_titel->text(), QStringLiteral("Letzte Abfrage"));
        QCOMPARE(fenster.laufzusammenfassung_titel->property("rolle").toString(), QStringLiteral("kartentitel"));
        QCOMPARE(fenster.laufzusammenfassung_chips->zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(fenster.laufzusammenfassung_chips->zeile->abstand(), 6);

        const QList<std::pair<QString, QString>> erwartet = {{"alle", "Geprüft"},
                                                              {"erfolgreich", "Erfolgreich"},
                                                              {"geaendert", "Preis/Wert geändert"},
                                                              {"auffaellig", "Auffällig"},
                                                              {"probleme", "Mit Problemen"},
                                                              {"bild_fehlt", "Bild fehlt"}};
        QCOMPARE(fenster.laufzusammenfassung_knopfe.size(), size_t(6));
        QCOMPARE(fenster.laufzusammenfassung_chips->zeile->count(), 6);
        // List order and display order must agree, since position i is used for both. The keys are
        // what chip() and the categories of a run go by, so renaming one here means renaming it
        // there too.
        for (int i = 0; i < 6; ++i) {
            const auto& [schluessel, knopf] = fenster.laufzusammenfassung_knopfe[size_t(i)];
            QCOMPARE(schluessel, erwartet[i].first);
            QCOMPARE(knopf->text(), erwartet[i].second);
            QCOMPARE(knopf->property("rolle").toString(), QStringLiteral("filterchip"));
            // Before a run the chips carry the bare caption, without a count or a tooltip, but can
            // already be clicked; chip_ohne_quellen_aendert_nichts() shows what happens then.
            QVERIFY(knopf->toolTip().isEmpty());
            QVERIFY(knopf->isEnabled());
            QCOMPARE(fenster.laufzusammenfassung_chips->zeile->itemAt(i)->widget(), knopf);
        }

        QPushButton* weg = fenster.btn_laufzusammenfassung_weg;
        QCOMPARE(weg->text(), QStringLiteral("\u00D7"));
        QCOMPARE(weg->minimumSize(), QSize(30, 30));
        QCOMPARE(weg->maximumSize(), QSize(30, 30));
        QCOMPARE(weg->toolTip(), QStringLiteral("Zusammenfassung ausblenden"));
        QVERIFY(weg->isEnabled());

        QVERIFY(fenster._letzte_lauf_kategorien.empty());
        // No filter is an unset value, not an empty set; the two must stay apart, as an empty set
        // would mean that nothing matches.
        QVERIFY(!fenster._aktiver_lauffilter_ids);
        QVERIFY(fenster._aktiver_lauffilter_name.isEmpty());
    }

    void schliessknopf_blendet_aus() {
        Hauptfenster fenster(false);
        fenster.resize(1200, 800);
        fenster.show();
        // The bar starts hidden, and showing the window does not change that. It is shown
        // explicitly so that the mouse click below reaches a visible button.
        fenster.laufzusammenfassung->show();
        fenster._letzte_lauf_kategorien[QStringLiteral("alle")] = {1, 2};
        fenster._aktiver_lauffilter_ids = QSet<qint64>{1};
        QTest::mouseClick(fenster.btn_laufzusammenfassung_weg, Qt::LeftButton);
        QVERIFY(fenster.laufzusammenfassung->isHidden());
        // Hiding touches neither the categories nor an active filter.
        QCOMPARE(fenster._letzte_lauf_kategorien.size(), size_t(1));
        QVERIFY(fenster._aktiver_lauffilter_ids);
    }

    void chip_ohne_quellen_aendert_nichts_data() {
        QTest::addColumn<bool>("mit_leerer_kategorie");
        // Two ways of having no sources: the key is missing altogether, or it is there with an
        // empty set while another category has entries. Both must behave alike.
        QTest::newRow("vor jedem Lauf") << false;
        QTest::newRow("leere Kategorie") << true;
    }
    void chip_ohne_quellen_aendert_nichts() {
        QFETCH(bool, mit_leerer_kategorie);
        Hauptfenster fenster(false);
        if (mit_leerer_kategorie) {
            fenster._letzte_lauf_kategorien[QStringLiteral("geaendert")] = {};
            fenster._letzte_lauf_kategorien[QStringLiteral("alle")] = {4, 5};
        }
        // Search, condition filter and message get recognisable values first, so that a click
        // which resets any of them would be noticed.
        fenster.suche->setText(QStringLiteral("Kaffee"));
        fenster.filter_zustand->setCurrentIndex(2);
        fenster.meldung->setText(QStringLiteral("vorher"));
        chip(fenster, QStringLiteral("geaendert"))->click();
        QVERIFY(!fenster._aktiver_lauffilter_ids);
        QVERIFY(fenster._aktiver_lauffilter_name.isEmpty());
        QCOMPARE(fenster.suche->text(), QStringLiteral("Kaffee"));
        QCOMPARE(fenster.filter_zustand->currentIndex(), 2);
        QCOMPARE(fenster.meldung->text(), QStringLiteral("vorher"));
        // The flag must not be left set, even when the click ends without a filter.
        QVERIFY(!fenster._filter_sperre);
    }

    void chip_filtert_nach_seiner_kategorie() {
        Hauptfenster fenster(false);
        fenster._letzte_lauf_kategorien = {{QStringLiteral("alle"), {1, 2, 3, 4}},
                                           {QStringLiteral("geaendert"), {2, 3}},
                                           {QStringLiteral("bild_fehlt"), {4}}};
        // Captions as they look with results: the text, two blanks, the count. The filter name is
        // taken from this caption, so the count has to be cut off again.
        chip(fenster, QStringLiteral("alle"))->setText(QStringLiteral("Geprüft  4"));
        chip(fenster, QStringLiteral("geaendert"))->setText(QStringLiteral("Preis/Wert geändert  2"));
        fenster.suche->setText(QStringLiteral("Kaffee"));
        fenster.filter_zustand->setCurrentIndex(3);

        chip(fenster, QStringLiteral("geaendert"))->click();
        // The filter takes over exactly the ids of its category; the caption with the count 2
        // yields the name without it.
        QCOMPARE(*fenster._aktiver_lauffilter_ids, (QSet<qint64>{2, 3}));
        QCOMPARE(fenster._aktiver_lauffilter_name, QStringLiteral("Preis/Wert geändert"));
        QCOMPARE(fenster.meldung->text(), QStringLiteral("Ergebnis der letzten Abfrage gefiltert: Preis/Wert geändert"));
        QVERIFY(fenster.suche->text().isEmpty());
        // The search text and all four selection boxes go back to their first entry, so that the
        // category alone decides what the list shows.
        for (QComboBox* feld : {fenster.filter_shop, fenster.filter_bereich, fenster.filter_profil, fenster.filter_zustand})
            QCOMPARE(feld->currentIndex(), 0);
        QVERIFY(!fenster._filter_sperre);

        // Another chip replaces the filter with its own category.
        chip(fenster, QStringLiteral("alle"))->click();
        // Replaced, not intersected: an intersection with the earlier filter would leave just 2
        // and 3.
        QCOMPARE(*fenster._aktiver_lauffilter_ids, (QSet<qint64>{1, 2, 3, 4}));
        QCOMPARE(fenster._aktiver_lauffilter_name, QStringLiteral("Geprüft"));
        // A caption without a count is taken whole.
        chip(fenster, QStringLiteral("bild_fehlt"))->click();
        QCOMPARE(*fenster._aktiver_lauffilter_ids, (QSet<qint64>{4}));
        QCOMPARE(fenster._aktiver_lauffilter_name, QStringLiteral("Bild fehlt"));

        // Removing the filter clears the ids and the name together, so no name is left without a
        // filter.
        fenster._lauf_filter_entfernen();
        QVERIFY(!fenster._aktiver_lauffilter_ids);
        QVERIFY(fenster._aktiver_lauffilter_name.isEmpty());
    }

    void lauf_filter_name_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("beschriftung");
        QTest::addColumn<QString>("name");
        // The cut is made at the last pair of blanks: in this caption that is the one before the
        // 7, so the pair between A and B stays in the name.
        QTest::newRow("letzte Doppelblanke") << "alle" << "A  B  7" << "A  B";
        // With three blanks the last pair consists of the second and the third, so one blank
        // remains after the A.
        QTest::newRow("drei Blanke") << "alle" << "A   7" << "A ";
        // A key without a chip has no caption to read, so a fixed name is used and the caption
        // column stays unused.
        QTest::newRow("ohne Chip") << "unbekannt" << QString() << "Letzte Abfrage";
    }
    void lauf_filter_name() {
        QFETCH(QString, schluessel);
        QFETCH(QString, beschriftung);
        QFETCH(QString, name);
        Hauptfenster fenster(false);
        // The category needs at least one id, because an empty one would leave the filter unset
        // and there would be no name to check.
        fenster._letzte_lauf_kategorien[schluessel] = {9};
        if (QPushButton* knopf = chip(fenster, schluessel)) knopf->setText(beschriftung);
        fenster._lauf_filter_setzen(schluessel);
        QCOMPARE(fenster._aktiver_lauffilter_name, name);
        QCOMPARE(*fenster._aktiver_lauffilter_ids, QSet<qint64>{9});
    }
};

// Provides main() with the QApplication that the windows need. The generated moc file is included
// below because the class with Q_OBJECT stands in a source file, not in a header.
QTEST_MAIN(TestFensterDetail)
#include "test_fenster_detail.moc"
