// The detail pane of the main window (master card, tabs, fields and history cards, the
// scrolling column in the main splitter with its remembered position) and the run summary
// bar with its chips that filter the list by a category of the last run. Pane and bar are
// built on their own where the window plays no part.
#include "artikelliste/artikelliste.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "laufsteuerung/laufleiste.h"
#include "mainwindow/hauptfenster.h"
#include "tabellen/zoomtabelle.h"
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
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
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

// Null covers a missing layout, a position past the end, and an item that is a spacer, a nested
// layout or another kind of widget. The callers that dereference the result at once rely on a
// label standing at that position, so a changed order in the pane has to be followed here.
QLabel* marke_in(QLayout* aufbau, int stelle) {
    QLayoutItem* teil = aufbau ? aufbau->itemAt(stelle) : nullptr;
    return teil ? qobject_cast<QLabel*>(teil->widget()) : nullptr;
}

// A part by its object name; null when there is none.
template <typename T>
T* teil(const QObject& wurzel, const char* name) {
    // findChild searches the whole tree below `wurzel`, not just the direct children. Name and
    // class must both match: a part that exists under the name but has another class also comes
    // back as null. Layouts and timers are found the same way, since they are QObjects too.
    return wurzel.findChild<T*>(QString::fromLatin1(name));
}

// The detail pane on its own, with its database.
struct Bereich {
    // The database must stay declared before the pane. Members are built in this order and the
    // pane's constructor takes the database; on destruction the order is reversed, so the pane
    // goes first and its database after it.
    db::Datenbank datenbank;
    detailbereich::Detailbereich bereich{datenbank, theme::palette(false)};
};

// The layout of tab page `seite`, counted from 0 as in reiter(). The page must exist, because its
// widget is used without a check. Null means that the page has no vertical box layout.
QVBoxLayout* seitenlayout(const QObject& bereich, int seite) {
    return qobject_cast<QVBoxLayout*>(teil<QTabWidget>(bereich, "detail_reiter")->widget(seite)->layout());
}

// The card frame that is the first widget of a tab page.
QFrame* karte_der_seite(const QObject& bereich, int seite) {
    // Null when the page has no vertical layout or its first widget is no QFrame. A layout without
    // items is not covered: itemAt(0) is dereferenced at once.
    QLayout* aufbau = seitenlayout(bereich, seite);
    return aufbau ? qobject_cast<QFrame*>(aufbau->itemAt(0)->widget()) : nullptr;
}

// The run summary bar inside the window. A reference, since a constructed window is expected to
// hold the bar; the lookup result is not checked. The same holds for liste() and detail_von().
laufsteuerung::Laufleiste& leiste_von(const Hauptfenster& fenster) {
    return *teil<laufsteuerung::Laufleiste>(fenster, "laufzusammenfassung");
}

artikelliste::Artikelliste& liste(const Hauptfenster& fenster) {
    return *teil<artikelliste::Artikelliste>(fenster, "artikelliste");
}

// Goes through the bar's own lookup by category key, not by object name. An unknown key gives
// null, as laufleiste() checks.
QPushButton* chip(const Hauptfenster& fenster, const QString& schluessel) {
    return leiste_von(fenster).chip(schluessel);
}

// Has to run before the window is built, because the window reads the stored splitter position
// while it is being constructed. The database object here is a local one and is gone when the
// function returns.
void stand_vorgeben(const QString& wert) {
    db::Datenbank datenbank;
    datenbank.einstellung_setzen(QStringLiteral("teiler_stand"), wert);
}

// Lower-case digits, two for each byte and no separator: the bytes 00 and ff become "00ff". This
// is the form in which teiler_stand_sichern() expects the stored splitter state.
QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

detailbereich::Detailbereich& detail_von(const Hauptfenster& fenster) {
    return *teil<detailbereich::Detailbereich>(fenster, "detailspalte");
}

// Sources (own number, address) in the test's data folder, before a window opens it.
void artikel_anlegen(std::initializer_list<std::pair<const char*, const char*>> quellen) {
    db::Datenbank datenbank;
    // The designation is derived from the own number, so "A-1" becomes "Artikel A-1". zeile_von()
    // compares whole cell texts and therefore finds "A-1" in a cell with just the number, not in
    // the one with the designation.
    for (const auto& [nummer, url] : quellen) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QString::fromUtf8(nummer);
        neu.bezeichnung = QStringLiteral("Artikel ") + neu.eigene_nummer;
        neu.url = QString::fromUtf8(url);
        datenbank.artikel_anlegen(neu);
    }
}

// The row with a cell showing `text`; -1 for none.
int zeile_von(const QTableWidget& tabelle, const char* text) {
    // Row by row, and the first hit wins. Cells without an item are skipped. Tests look rows up
    // this way so that they do not depend on the order in which the table lists the articles.
    for (int zeile = 0; zeile < tabelle.rowCount(); ++zeile)
        for (int spalte = 0; spalte < tabelle.columnCount(); ++spalte)
            if (const QTableWidgetItem* zelle = tabelle.item(zeile, spalte); zelle && zelle->text() == QString::fromUtf8(text))
                return zeile;
    return -1;
}

// The sizes a splitter keeps (its state), independent of the width a hidden window happens
// to give it: marker, version, then the list of sizes.
QList<int> gemerkte_groessen(const QSplitter* teiler) {
    QByteArray stand = teiler->saveState();
    QDataStream strom(&stand, QIODevice::ReadOnly);
    qint32 marke = 0;
    qint32 fassung = 0;
    QList<int> groessen;
    // The stream is read strictly in sequence, so marker and version have to be taken out to reach
    // the sizes, although neither is used. What follows the list in the state is left unread.
    strom >> marke >> fassung >> groessen;
    return groessen;
}

}  // namespace

// Each private slot is a test; a slot with the suffix _data supplies the rows for the test of the
// same name. Tests with a `Bereich` look at the pane alone, those with a Hauptfenster at how pane,
// list, splitter and summary bar act together.
class TestFensterDetail : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    // Runs before each test row, so stored settings and articles of one row do not reach the next.
    // Qt Test calls the _data slots before init(), so those must do without the folder and must
    // not open a database.
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    // The old folder object has to go here. Were it left to the assignment in init(), the new one
    // would be constructed while the old one still exists.
    void cleanup() { ordner.reset(); }

    // Walks the pane from the outside in: outer layout, master card, head row, title column. Parts
    // are compared by their position in the layout, so inserting a widget shifts the expected
    // numbers behind it.
    void stammkarte() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        auto* detail = teil<QWidget>(bereich, "detail");
        auto* aktionszeile = teil<QLabel>(bereich, "aktionszeile");
        auto* produkthinweiszeile = teil<QLabel>(bereich, "produkthinweiszeile");
        auto* artikelbild = teil<QLabel>(bereich, "artikelbild");
        auto* artikeltitel = teil<QLabel>(bereich, "artikeltitel");
        auto* artikelshop = teil<QLabel>(bereich, "artikelshop");
        QVERIFY(detail);
        // With the policy Ignored the layout takes no account of the width the content asks for. A
        // long title or address therefore cannot push the column wider than the splitter gives it.
        QCOMPARE(detail->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(detail->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        auto* detail_aufbau = qobject_cast<QVBoxLayout*>(detail->layout());
        QVERIFY(detail_aufbau);
        QCOMPARE(detail_aufbau->contentsMargins(), QMargins(12, 0, 0, 0));
        QCOMPARE(detail_aufbau->spacing(), 4);
        // Card, tabs with stretch 1, then a 6 px gap as the last item.
        QCOMPARE(detail_aufbau->count(), 3);
        QCOMPARE(detail_aufbau->itemAt(1)->widget(), teil<QTabWidget>(bereich, "detail_reiter"));
        // The card has no stretch and keeps the height it needs; the tabs with stretch 1 receive
        // the height left over.
        QCOMPARE(detail_aufbau->stretch(0), 0);
        QCOMPARE(detail_aufbau->stretch(1), 1);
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
        // Position 0 is the title, 1 the head row, 2 to 6 are the master-data rows that
        // stammangaben() checks, and so these two lines stand at 7 and 8.
        QCOMPARE(marke_in(stamm, 7), aktionszeile);
        QCOMPARE(marke_in(stamm, 8), produkthinweiszeile);

        auto* kopfzeile = qobject_cast<QHBoxLayout*>(stamm->itemAt(1)->layout());
        QVERIFY(kopfzeile);
        QCOMPARE(kopfzeile->spacing(), 12);
        QCOMPARE(kopfzeile->itemAt(0)->widget(), artikelbild);
        // Without the top alignment the picture would be centred beside a title that wraps over
        // several lines.
        QCOMPARE(kopfzeile->itemAt(0)->alignment(), Qt::AlignTop);
        QCOMPARE(kopfzeile->stretch(1), 1);
        auto* titelspalte = qobject_cast<QVBoxLayout*>(kopfzeile->itemAt(1)->layout());
        QVERIFY(titelspalte);
        QCOMPARE(titelspalte->spacing(), 2);
        QCOMPARE(marke_in(titelspalte, 0), artikeltitel);
        QCOMPARE(marke_in(titelspalte, 1), artikelshop);
        // The spacer below the two labels takes up spare height, so title and shop stay at the top
        // next to the picture.
        QVERIFY(titelspalte->itemAt(2)->spacerItem());

        // Size, minimum and maximum are equal, which makes the label a fixed square. That is why
        // neither a picture nor a layout pass can change it.
        QCOMPARE(artikelbild->size(), QSize(76, 76));
        QCOMPARE(artikelbild->minimumSize(), QSize(76, 76));
        QCOMPARE(artikelbild->maximumSize(), QSize(76, 76));
        QCOMPARE(artikelbild->alignment(), Qt::AlignCenter);
        QCOMPARE(artikelbild->property("rolle").toString(), QStringLiteral("bild"));
        // The label does not scale by itself, so whoever sets a picture has to bring it to the
        // right size first.
        QVERIFY(!artikelbild->hasScaledContents());
        // A picture larger than the label is not shrunk and does not grow the label.
        QPixmap gross(300, 200);
        gross.fill(Qt::red);
        artikelbild->setPixmap(gross);
        QCOMPARE(artikelbild->size(), QSize(76, 76));
        // No picture yet: a press on it opens no enlarged view.
        bereich.show();
        // The pixmap above went straight to the label, past the pane, so for the pane there is
        // still no picture. topLevelWidgets() lists hidden windows too, so a view that was created
        // without being shown would also change the count. The pane itself is counted both times.
        const int fenster_vorher = int(QApplication::topLevelWidgets().size());
        QTest::mousePress(artikelbild, Qt::LeftButton);
        QCOMPARE(int(QApplication::topLevelWidgets().size()), fenster_vorher);

        QCOMPARE(artikeltitel->property("rolle").toString(), QStringLiteral("kartenname"));
        QVERIFY(artikeltitel->wordWrap());
        // Plain text keeps a title such as "<b>x</b>" literal; the default setting of QLabel would
        // guess and might render it as markup.
        QCOMPARE(artikeltitel->textFormat(), Qt::PlainText);
        QCOMPARE(artikelshop->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(artikelshop->wordWrap());
        QVERIFY(artikelshop->text().isEmpty());
        for (QLabel* zeile : {aktionszeile, produkthinweiszeile}) {
            // isHidden() reports the widget's own state. isVisible() would not do for these
            // checks, as it is also false for each child of a pane that is not on the screen.
            QVERIFY(zeile->isHidden());
            QVERIFY(zeile->wordWrap());
            // An unset property is an invalid QVariant. Comparing with an empty string could not
            // tell "no role" from "an empty role".
            QVERIFY(!zeile->property("rolle").isValid());
            QVERIFY(zeile->text().isEmpty());
        }
    }

    void stammangaben() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        // Keys and captions in the order of display. The key is what the code uses to find a value
        // label, the caption is what the user reads.
        const QList<std::pair<QString, QString>> erwartet = {{"nummer", "Eigene Nr."},
                                                              {"bereich", "Bereich"},
                                                              {"ean", "EAN"},
                                                              {"marke", "Marke"},
                                                              {"prioritaet", "Priorität"}};
        // Item 0 of the pane's layout is the master card, and its inner layout holds the rows.
        QLayout* stamm = teil<QWidget>(bereich, "detail")->layout()->itemAt(0)->widget()->layout();
        for (int i = 0; i < 5; ++i) {
            const auto& [schluessel, name] = erwartet[i];
            // The rows stand between the head row and the promotion line, in this order.
            QLayout* zeile = stamm->itemAt(2 + i)->layout();
            // With i from 0 to 4 these are the items 2 to 6 of the card; "ean" at i = 2, for
            // example, is item 4.
            QVERIFY(zeile);
            QCOMPARE(marke_in(zeile, 0)->text(), name);
            QLabel* wert = marke_in(zeile, 2);
            QVERIFY(wert);
            QVERIFY(wert->text().isEmpty());
            // One and the same label must be reachable in three ways: by its position in the row,
            // by stammwert() with the key, and by the object name made from the key, such as
            // "stammwert_ean".
            QCOMPARE(bereich.stammwert(schluessel), wert);
            QCOMPARE(teil<QLabel>(bereich, qPrintable(QStringLiteral("stammwert_") + schluessel)), wert);
        }
        // An unknown key gives null and no label is created for it, so callers with a key from
        // elsewhere must check.
        QCOMPARE(bereich.stammwert(QStringLiteral("unbekannt")), nullptr);
    }

    void angabe_zeile() {
        // The value contains markup on purpose: it has to come out unchanged, with the tags
        // visible as text.
        auto [zeile, wert] = detailbereich::_angabe(QStringLiteral("Name"), QStringLiteral("<b>42</b>"));
        // The row is returned as a layout without a widget. setLayout() hands it to the holder,
        // which also becomes the parent of both labels, so that one smart pointer frees everything
        // at the end of the test.
        std::unique_ptr<QWidget> halter(new QWidget);
        halter->setLayout(zeile);
        QCOMPARE(zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(zeile->count(), 3);
        QCOMPARE(marke_in(zeile, 0)->text(), QStringLiteral("Name"));
        QCOMPARE(marke_in(zeile, 0)->property("rolle").toString(), QStringLiteral("hinweis"));
        // The stretch between name and value pushes the value to the right edge.
        QVERIFY(zeile->itemAt(1)->spacerItem());
        QCOMPARE(marke_in(zeile, 2), wert);
        QCOMPARE(wert->text(), QStringLiteral("<b>42</b>"));
        QCOMPARE(wert->textFormat(), Qt::PlainText);
        QCOMPARE(wert->property("rolle").toString(), QStringLiteral("angabe"));
        QCOMPARE(wert->alignment(), Qt::AlignRight | Qt::AlignVCenter);
        // The value can be marked with the mouse, for copying, but not edited.
        QCOMPARE(wert->textInteractionFlags(), Qt::TextSelectableByMouse);
    }

    void karte_data() {
        QTest::addColumn<QString>("titel");
        QTest::addColumn<int>("teile");
        QTest::newRow("mit Titel") << QStringLiteral("Karte") << 1;
        // An empty title means no title label at all, not an empty one: the layout starts with 0
        // items instead of 1. The history card relies on this kind of card, as its header row
        // stands in place of the title.
        QTest::newRow("ohne Titel") << QString() << 0;
    }
    void karte() {
        QFETCH(QString, titel);
        QFETCH(int, teile);
        auto [rahmen, aufbau] = detailbereich::_karte(titel);
        // The frame comes without a parent, so the test owns it. The layout belongs to the frame
        // and is freed with it; it must not get a smart pointer of its own.
        std::unique_ptr<QFrame> halter(rahmen);
        QCOMPARE(rahmen->property("rolle").toString(), QStringLiteral("karte"));
        QCOMPARE(rahmen->layout(), aufbau);
        QCOMPARE(aufbau->contentsMargins(), QMargins(14, 11, 14, 12));
        QCOMPARE(aufbau->spacing(), 8);
        QCOMPARE(aufbau->count(), teile);
        if (teile) {
            QCOMPARE(marke_in(aufbau, 0)->text(), titel);
            QCOMPARE(marke_in(aufbau, 0)->property("rolle").toString(), QStringLiteral("kartentitel"));
        }
    }

    void reiter() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        QTabWidget* reiter = teil<QTabWidget>(bereich, "detail_reiter");
        QCOMPARE(reiter->count(), 3);
        QCOMPARE(reiter->tabText(0), QStringLiteral("Details"));
        QCOMPARE(reiter->tabText(1), QStringLiteral("Quellen"));
        QCOMPARE(reiter->tabText(2), QStringLiteral("Verlauf"));
        QCOMPARE(reiter->currentIndex(), 0);
        QCOMPARE(reiter->property("rolle").toString(), QStringLiteral("detailreiter"));
        QCOMPARE(reiter->minimumHeight(), 350);
        QCOMPARE(reiter->minimumWidth(), 0);
        // As in the master card, the width of the content is not to count. Together with the
        // minimum width of 0 the tabs follow the column, however narrow it is.
        QCOMPARE(reiter->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
        QCOMPARE(reiter->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        // Expanding tabs share the full width of the bar, and without scroll buttons no arrows
        // take up room when the column is narrow.
        QVERIFY(reiter->tabBar()->expanding());
        QVERIFY(!reiter->tabBar()->usesScrollButtons());
        for (int i = 0; i < 3; ++i) {
            QLayout* seite = seitenlayout(bereich, i);
            QVERIFY(seite);
            QCOMPARE(seite->contentsMargins(), QMargins(4, 10, 4, 4));
            QCOMPARE(seite->spacing(), 8);
        }
    }

    // By default a QTabBar switches tabs when the wheel turns over it. In a scrolling column that
    // would change the page while the user just wants to scroll past.
    void rad_ueber_reiterleiste_wechselt_nicht() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        auto* detail_reiter = teil<QTabWidget>(bereich, "detail_reiter");
        QTabBar* leiste = detail_reiter->tabBar();
        // The middle tab has a neighbour on both sides, so a switch would be noticed for both
        // wheel directions. From the first or last tab one of the two could not move anyway.
        detail_reiter->setCurrentIndex(1);
        for (int richtung : {120, -120}) {
            // 120 units are one notch of a common wheel, here once up and once down. A fresh event
            // is needed per direction, because its accepted flag is read afterwards.
            QWheelEvent rad(QPointF(5, 5), leiste->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, richtung),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(leiste, &rad);
            QCOMPARE(detail_reiter->currentIndex(), 1);
            // Left ignored, so that Qt hands it on to the scrolling column.
            QVERIFY(!rad.isAccepted());
        }
    }

    void quellentabelle() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        QTableWidget* tabelle = teil<QTableWidget>(bereich, "quellentabelle");
        QLayout* seite = seitenlayout(bereich, 1);
        QCOMPARE(seite->count(), 2);
        QLabel* hinweis = marke_in(seite, 0);
        QCOMPARE(hinweis->text(), QStringLiteral("Preise und Zustand der Händlerquellen dieses Oberartikels."));
        QCOMPARE(hinweis->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(hinweis->wordWrap());
        QCOMPARE(seite->itemAt(1)->widget(), tabelle);
        // The static cast is valid because seitenlayout() has already cast to QVBoxLayout; only
        // the variable has the more general type. Stretch 1 gives the table the height below the
        // hint.
        QCOMPARE(static_cast<QVBoxLayout*>(seite)->stretch(1), 1);

        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 3);
        QCOMPARE(tabelle->horizontalHeaderItem(0)->text(), QStringLiteral("Händler"));
        QCOMPARE(tabelle->horizontalHeaderItem(1)->text(), QStringLiteral("Preis (brutto Vgl.)"));
        QCOMPARE(tabelle->horizontalHeaderItem(2)->text(), QStringLiteral("Zustand"));
        // The table is for reading: no cell can be edited, and a click marks one whole row.
        QCOMPARE(tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(tabelle->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(tabelle->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(tabelle->verticalHeader()->isHidden());
        QVERIFY(!tabelle->showGrid());
        QVERIFY(tabelle->alternatingRowColors());
        // The pane fits the three columns to its width itself (test_detail_quellen).
        for (int spalte = 0; spalte < 3; ++spalte)
            QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(spalte), QHeaderView::Fixed);
    }

    void felderkarte() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        auto* felder_leer = teil<QLabel>(bereich, "felder_leer");
        auto* feldtabelle = teil<QTableWidget>(bereich, "feldtabelle");
        QLayout* seite = seitenlayout(bereich, 0);
        QCOMPARE(seite->count(), 1);
        // The card is the only item of the page and fills it. Inside the card the stretch goes to
        // the table, so spare height ends up there and not between the labels.
        QCOMPARE(static_cast<QVBoxLayout*>(seite)->stretch(0), 1);
        QFrame* karte = karte_der_seite(bereich, 0);
        auto* felder = qobject_cast<QVBoxLayout*>(karte->layout());
        QCOMPARE(felder->count(), 3);
        QCOMPARE(marke_in(felder, 0)->text(), QStringLiteral("Erfasste Felder"));
        QCOMPARE(marke_in(felder, 1), felder_leer);
        QCOMPARE(felder->itemAt(2)->widget(), feldtabelle);
        QCOMPARE(felder->stretch(2), 1);

        QCOMPARE(felder_leer->text(),
                 QStringLiteral("Hier stehen die Werte des ausgewählten Artikels \u2013 Preis, Staffelpreis, was "
                                "immer eingerichtet ist."));
        QCOMPARE(felder_leer->property("rolle").toString(), QStringLiteral("hinweis"));
        // Without values the hint is what the card shows. How hint and table trade places is
        // checked in leerzustand().
        QVERIFY(!felder_leer->isHidden());

        QTableWidget* tabelle = feldtabelle;
        QCOMPARE(tabelle->rowCount(), 0);
        QCOMPARE(tabelle->columnCount(), 2);
        QCOMPARE(tabelle->horizontalHeaderItem(0)->text(), QStringLiteral("Feld"));
        QCOMPARE(tabelle->horizontalHeaderItem(1)->text(), QStringLiteral("Wert"));
        QCOMPARE(tabelle->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(tabelle->verticalHeader()->isHidden());
        QVERIFY(!tabelle->showGrid());
        QVERIFY(tabelle->alternatingRowColors());
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(tabelle->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        // 90 px is the lower limit of the height that the pane works out from the rows;
        // feldtabelle_hoehe() checks the calculation.
        QCOMPARE(tabelle->minimumHeight(), 90);
        // No tier comparison cell yet: widening the value column changes no row.
        tabelle->horizontalHeader()->resizeSection(1, 400);
        QCOMPARE(tabelle->rowCount(), 0);
        QVERIFY(!tabelle->cellWidget(0, 1));
    }

    // The rows cover both branches of the minimum height: the fixed lower limit for little content
    // and the computed sum for much content, the latter also with the horizontal scroll bar.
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
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        QTableWidget* tabelle = teil<QTableWidget>(bereich, "feldtabelle");
        tabelle->setRowCount(zeilen);
        int summe = 0;
        for (int i = 0; i < zeilen; ++i) {
            // Each row gets another height, so a calculation of row count times one height would
            // be noticed. Twelve rows give 20 + 21 + ... + 31 = 306 px.
            tabelle->setRowHeight(i, 20 + i);
            summe += 20 + i;
        }
        // Recomputed on every range change of the horizontal scroll bar.
        tabelle->horizontalScrollBar()->setRange(0, 1);
        // The range is first set to 0..1, because a slider reports a range change only if the
        // values differ. For the rows without a scroll bar the range would otherwise stay at 0..0
        // and no recalculation would be triggered.
        tabelle->horizontalScrollBar()->setRange(0, mit_querleiste ? 60 : 0);
        // Rows, header, the frame at top and bottom, and 4 px of reserve. If this falls short of
        // 90, the lower limit applies.
        int erwartet = summe + tabelle->horizontalHeader()->height() + 2 * tabelle->frameWidth() + 4;
        // A range above 0 means that the columns do not fit and the bar appears; its height has to
        // be added or it would cover the last row.
        if (mit_querleiste) erwartet += tabelle->horizontalScrollBar()->sizeHint().height();
        QCOMPARE(tabelle->minimumHeight(), std::max(90, erwartet));

        // Without a scroll bar policy that can show it, the bar adds nothing.
        tabelle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Back to 0..0 first: in the row with the scroll bar the range is already 0..60, and
        // setting it again would report no change, leaving the old height in place.
        tabelle->horizontalScrollBar()->setRange(0, 0);
        tabelle->horizontalScrollBar()->setRange(0, 60);
        erwartet = summe + tabelle->horizontalHeader()->height() + 2 * tabelle->frameWidth() + 4;
        QCOMPARE(tabelle->minimumHeight(), std::max(90, erwartet));
    }

    void zeitraumwahl_data() {
        QTest::addColumn<int>("stelle");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("tage");
        // The item data are days: 4 x 7 = 28, 8 x 7 = 56, and 26 weeks x 7 = 182 for the half
        // year. The last entry carries an invalid QVariant, which stands for no limit.
        QTest::newRow("4 Wochen") << 0 << QStringLiteral("4 Wochen") << QVariant(28);
        QTest::newRow("8 Wochen") << 1 << QStringLiteral("8 Wochen") << QVariant(56);
        QTest::newRow("6 Monate") << 2 << QStringLiteral("6 Monate") << QVariant(182);
        QTest::newRow("alles") << 3 << QStringLiteral("alles") << QVariant();
    }
    void zeitraumwahl() {
        QFETCH(int, stelle);
        QFETCH(QString, text);
        QFETCH(QVariant, tage);
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        QComboBox* wahl = teil<QComboBox>(bereich, "zeitraumwahl");
        QCOMPARE(wahl->count(), 4);
        // Position 1, eight weeks, is preselected, which agrees with the period named in the
        // tooltip.
        QCOMPARE(wahl->currentIndex(), 1);
        QCOMPARE(wahl->itemText(stelle), text);
        // Validity is compared before the number, since toInt() turns an invalid QVariant into 0
        // and "alles" would then look like a period of 0 days.
        QCOMPARE(wahl->itemData(stelle).isValid(), tage.isValid());
        if (tage.isValid()) QCOMPARE(wahl->itemData(stelle).toInt(), tage.toInt());
        QCOMPARE(wahl->toolTip(), QStringLiteral("Zeitraum für Diagramm und Auswertung.\nAcht Wochen entsprechen der "
                                                 "üblichen Betrachtung."));
        QCOMPARE(wahl->maxVisibleItems(), theme::KLAPPLISTE_ZEILEN);
    }

    void verlaufkarte() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        auto* btn_messnachweise = teil<QPushButton>(bereich, "btn_messnachweise");
        auto* spannenanzeige = teil<QLabel>(bereich, "spannenanzeige");
        auto* verlauf_leer = teil<QLabel>(bereich, "verlauf_leer");
        auto* verlauf_liste = teil<QListWidget>(bereich, "verlauf_liste");
        QLayout* seite = seitenlayout(bereich, 2);
        QCOMPARE(seite->count(), 1);
        QCOMPARE(static_cast<QVBoxLayout*>(seite)->stretch(0), 1);
        QFrame* karte = karte_der_seite(bereich, 2);
        QCOMPARE(karte->property("rolle").toString(), QStringLiteral("karte"));
        auto* verlauf = qobject_cast<QVBoxLayout*>(karte->layout());
        // No title line: the header row comes first.
        QCOMPARE(verlauf->count(), 5);
        // The header row wraps in a narrow column: title, period, evidence button.
        auto* kopfzeile = qobject_cast<Flussbereich*>(verlauf->itemAt(0)->widget());
        QVERIFY(kopfzeile);
        // Flussbereich is the widget around a wrapping layout; `zeile` is that layout, and the
        // parts of the header row are its items.
        QLayout* kopf = kopfzeile->zeile;
        QCOMPARE(kopf->count(), 3);
        QCOMPARE(marke_in(kopf, 0)->text(), QStringLiteral("Preisverlauf"));
        QCOMPARE(marke_in(kopf, 0)->property("rolle").toString(), QStringLiteral("kartentitel"));
        QCOMPARE(kopf->itemAt(1)->widget(), teil<QComboBox>(bereich, "zeitraumwahl"));
        QCOMPARE(kopf->itemAt(2)->widget(), btn_messnachweise);
        QCOMPARE(verlauf->itemAt(1)->widget(), teil<Verlaufsdiagramm>(bereich, "diagramm"));
        // The chart takes the spare height of the card, while the list at the end is limited to 96
        // px and cannot crowd it out.
        QCOMPARE(verlauf->stretch(1), 1);
        QCOMPARE(marke_in(verlauf, 2), spannenanzeige);
        QCOMPARE(marke_in(verlauf, 3), verlauf_leer);
        QCOMPARE(verlauf->itemAt(4)->widget(), verlauf_liste);

        QCOMPARE(btn_messnachweise->text(), QStringLiteral("Nachweise"));
        // Without an article there is no evidence to show, so the button starts out disabled.
        QVERIFY(!btn_messnachweise->isEnabled());
        // Only the beginning and the end of the tooltip are fixed here; the wording between them
        // may change without touching this test.
        QVERIFY(btn_messnachweise->toolTip().startsWith(QStringLiteral("Zeigt für jede Abfrage, welcher Wert")));
        QVERIFY(btn_messnachweise->toolTip().endsWith(QStringLiteral("worauf die Produktzuordnung beruht.")));
        QCOMPARE(spannenanzeige->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(spannenanzeige->wordWrap());
        QVERIFY(spannenanzeige->text().isEmpty());
        QCOMPARE(verlauf_leer->text(), QStringLiteral("Der Verlauf entsteht mit der Zeit: ab der zweiten Abfrage "
                                                              "wird hier sichtbar, wohin sich ein Preis bewegt."));
        QCOMPARE(verlauf_leer->property("rolle").toString(), QStringLiteral("hinweis"));
        QVERIFY(!verlauf_leer->isHidden());
        QCOMPARE(verlauf_liste->count(), 0);
        QCOMPARE(verlauf_liste->maximumHeight(), 96);
    }

    // Three steps: the state of a new chart in both palettes, the picture of an empty chart pixel
    // by pixel, and the chart as the pane sets it up.
    void diagramm() {
        for (bool dunkel : {false, true}) {
            Verlaufsdiagramm diagramm(nullptr, &theme::palette(dunkel));
            QCOMPARE(diagramm.minimumHeight(), 160);
            // Mouse tracking delivers move events without a pressed button; without it nothing
            // could react to mere hovering.
            QVERIFY(diagramm.hasMouseTracking());
            QVERIFY(diagramm.toolTip().isEmpty());
            QVERIFY(diagramm.daten.isEmpty());
            QVERIFY(!diagramm.eigener_preis);
            QVERIFY(diagramm.titel.isEmpty());
            QVERIFY(diagramm.farben == theme::palette(dunkel));
            QVERIFY(diagramm._punkte.isEmpty());
            QVERIFY(!diagramm._hover_kennung);
        }
        Verlaufsdiagramm ohne;
        // Without a palette the colour table stays empty instead of falling back to one of the two
        // themes.
        QVERIFY(ohne.farben.empty());
        QCOMPARE(Verlaufsdiagramm::leertext(),
                 QStringLiteral("Noch kein Verlauf vorhanden.\nNach der zweiten Abfrage entsteht hier eine Kurve."));

        // The empty chart fills its surface and shows its text in the middle, nothing at the edges.
        Verlaufsdiagramm leer(nullptr, &theme::palette(false));
        leer.resize(400, 200);
        QImage bild(leer.size(), QImage::Format_ARGB32);
        // Transparent differs from the surface colour. Any pixel the chart leaves unpainted
        // therefore counts below as deviating, and at the edges it makes the test fail.
        bild.fill(Qt::transparent);
        // The empty flags switch off the drawing of the window background, which render() does by
        // default. The surface colour must therefore come from the chart's own painting.
        leer.render(&bild, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRgb flaeche = QColor::fromString(theme::palette(false).at(QStringLiteral("flaeche"))).rgba();
        int gemalt = 0;
        int am_rand = 0;
        for (int y = 0; y < bild.height(); ++y)
            for (int x = 0; x < bild.width(); ++x)
                if (bild.pixel(x, y) != flaeche) {
                    // Counts whatever is not surface, which after complete painting is the text.
                    // More than 0 proves that text was drawn.
                    ++gemalt;
                    // The frame is 40 px high at top and bottom and 20 px wide at the sides. At
                    // 400 x 200 the text must keep to x from 20 to 380 and y from 40 to 160.
                    if (y < 40 || y > 160 || x < 20 || x > 380) ++am_rand;
                }
        QVERIFY(gemalt > 0);
        QCOMPARE(am_rand, 0);

        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        auto* diagramm = teil<Verlaufsdiagramm>(bereich, "diagramm");
        QVERIFY(diagramm->farben == theme::palette(false));
        QVERIFY(diagramm->daten.isEmpty());
    }

    void leerzustand() {
        Bereich b;
        detailbereich::Detailbereich& bereich = b.bereich;
        auto* feldtabelle = teil<QTableWidget>(bereich, "feldtabelle");
        auto* felder_leer = teil<QLabel>(bereich, "felder_leer");
        auto* diagramm = teil<Verlaufsdiagramm>(bereich, "diagramm");
        auto* verlauf_leer = teil<QLabel>(bereich, "verlauf_leer");
        auto* verlauf_liste = teil<QListWidget>(bereich, "verlauf_liste");
        // The first call meets a pane without content, so both hints show and table, chart and
        // list are hidden.
        bereich._detail_leerzustand();
        QVERIFY(feldtabelle->isHidden());
        QVERIFY(!felder_leer->isHidden());
        QVERIFY(diagramm->isHidden());
        QVERIFY(!verlauf_leer->isHidden());
        QVERIFY(verlauf_liste->isHidden());

        // The widgets are filled directly, with no article and no database entry behind them. The
        // second call still flips the display, so the method goes by what the widgets currently
        // hold.
        feldtabelle->setRowCount(2);
        // One series with a single point is enough here for the chart to show, together with one
        // list entry.
        diagramm->daten.insert(QStringLiteral("Shop A"), {{QDateTime::currentDateTime(), 9.99}});
        verlauf_liste->addItem(QStringLiteral("9,99 €"));
        bereich._detail_leerzustand();
        QVERIFY(!feldtabelle->isHidden());
        QVERIFY(felder_leer->isHidden());
        QVERIFY(!diagramm->isHidden());
        QVERIFY(verlauf_leer->isHidden());
        QVERIFY(!verlauf_liste->isHidden());
        // When the table returns, its minimum height must still respect the lower limit from
        // feldtabelle_hoehe().
        QVERIFY(feldtabelle->minimumHeight() >= 90);
    }

    void pruefkarte() {
        Bereich b;
        auto* karte = b.bereich.pruefkarte();
        QVERIFY(karte);
        QCOMPARE(teil<QFrame>(b.bereich, "pruefkarte"), karte);
        QCOMPARE(karte->property("rolle").toString(), QStringLiteral("karte"));
        QLayout* aufbau = karte->layout();
        QCOMPARE(aufbau->count(), 2);
        QCOMPARE(marke_in(aufbau, 0)->text(), QStringLiteral("Plausibilitätsprüfung"));
        // The list is a layout, not a widget, and is found by name because layouts are QObjects as
        // well. It starts empty; the card's title is outside it.
        auto* pruefliste = teil<QVBoxLayout>(*karte, "pruefliste");
        QVERIFY(pruefliste);
        QCOMPARE(aufbau->itemAt(1)->layout(), pruefliste);
        QCOMPARE(pruefliste->spacing(), 7);
        QCOMPARE(pruefliste->count(), 0);

        // In the window the card stands in the status line's panel, not in the detail column.
        Hauptfenster fenster(false);
        auto* spalte = teil<QScrollArea>(fenster, "detailspalte");
        auto* fenster_karte = teil<QFrame>(fenster, "pruefkarte");
        QVERIFY(fenster_karte);
        // The window's card is found by the same object name, so its place has to be proven by
        // ancestry: not below the detail column, but below the panel's scroll area.
        QVERIFY(!spalte->isAncestorOf(fenster_karte));
        QVERIFY(teil<QScrollArea>(fenster, "pruef_rolle")->isAncestorOf(fenster_karte));
    }

    void detailspalte_im_teiler() {
        {
            // The column shows only over articles.
            db::Datenbank datenbank;
            // The block ends this database object before the window opens its own.
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = QStringLiteral("A-1");
            neu.url = QStringLiteral("https://www.shop-a.test/milch");
            datenbank.artikel_anlegen(neu);
        }
        Hauptfenster fenster(false);
        auto* spalte = teil<QScrollArea>(fenster, "detailspalte");
        QVERIFY(spalte);
        QVERIFY(spalte->widgetResizable());
        QCOMPARE(spalte->frameShape(), QFrame::NoFrame);
        // The column scrolls only vertically. Its content follows the width of the column, so
        // there is nothing to reach sideways.
        QCOMPARE(spalte->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(spalte->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(spalte->minimumWidth(), detailbereich::Detailbereich::MINDESTBREITE);
        QCOMPARE(spalte->widget(), teil<QWidget>(fenster, "detail"));

        auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
        QCOMPARE(teiler->count(), 2);
        // QCOMPARE wants the same type on both sides, hence the cast to QWidget*.
        QCOMPARE(teiler->widget(0), static_cast<QWidget*>(teil<QStackedWidget>(fenster, "stapel")));
        QCOMPARE(teiler->widget(1), static_cast<QWidget*>(spalte));
        // A splitter keeps stretch factors in the size policies of its widgets; 4 to 1 lets the
        // list side take the larger share.
        QCOMPARE(teiler->widget(0)->sizePolicy().horizontalStretch(), 4);
        QCOMPARE(teiler->widget(1)->sizePolicy().horizontalStretch(), 1);
        // Read from the saved state, because the window is not shown yet and its current widths
        // say little about the default of 960 to 400.
        QCOMPARE(gemerkte_groessen(teiler), (QList<int>{960, 400}));

        // Both sides take part in a resize (Qt shares the change in proportion to the current
        // widths of the stretching sides), the wide stack the larger part.
        fenster.resize(1700, 900);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const QList<int> vorher = teiler->sizes();
        fenster.resize(1950, 900);
        // The new widths need not be there right after resize(), so the test waits for the first
        // change instead of reading at once.
        QTRY_VERIFY(teiler->sizes() != vorher);
        const QList<int> nachher = teiler->sizes();
        const int links = nachher[0] - vorher[0];
        const int rechts = nachher[1] - vorher[1];
        // Checks the proportion, not exact pixels. Of the 250 px added, a split of 180 to 70
        // passes because 180 is more than 140, while 160 to 90 fails. The pane has to gain
        // something as well.
        QVERIFY2(rechts > 0 && links > 2 * rechts, qPrintable(QStringLiteral("%1 / %2").arg(links).arg(rechts)));

        // The splitter has the stretch in the main column; the run summary bar follows it.
        auto* aufbau = teil<QVBoxLayout>(fenster, "aufbau");
        const int stelle = aufbau->indexOf(teiler);
        // indexOf() gives -1 if the splitter is not a direct item of the main column, and the
        // positions below would then mean nothing.
        QVERIFY(stelle >= 0);
        QCOMPARE(aufbau->stretch(stelle), 1);
        QCOMPARE(aufbau->indexOf(teil<QFrame>(fenster, "laufzusammenfassung")), stelle + 1);
    }

    // The pane shows the row the table highlights: not the first checked one, also while no
    // cell is selected, also when the highlight moves without a change of the selection.
    void detail_folgt_der_aktuellen_zeile_data() {
        // Both views run through the same steps. The texts are the item data of the view selector,
        // by which findData() picks the entry.
        QTest::addColumn<QString>("ansicht");
        QTest::newRow("gruppe") << "gruppe";
        QTest::newRow("einzeln") << "einzeln";
    }
    void detail_folgt_der_aktuellen_zeile() {
        QFETCH(QString, ansicht);
        artikel_anlegen({{"A-1", "https://www.shop-a.test/a"}, {"B-2", "https://www.shop-b.test/b"},
                         {"C-3", "https://www.shop-c.test/c"}});
        Hauptfenster fenster(false);
        auto* wahl = teil<QComboBox>(fenster, "ansichtswahl");
        wahl->setCurrentIndex(wahl->findData(ansicht));
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        QCOMPARE(tabelle->rowCount(), 3);
        auto* nummer = teil<QLabel>(fenster, "stammwert_nummer");
        auto* titel = teil<QLabel>(fenster, "artikeltitel");

        // A-1 and B-2 are checked while C-3 becomes the current row. The three roles are kept
        // apart so that the number in the pane reveals which of them it follows.
        tabelle->item(zeile_von(*tabelle, "A-1"), 0)->setCheckState(Qt::Checked);
        tabelle->item(zeile_von(*tabelle, "B-2"), 0)->setCheckState(Qt::Checked);
        tabelle->setCurrentCell(zeile_von(*tabelle, "C-3"), 1);
        QCOMPARE(nummer->text(), QStringLiteral("C-3"));

        // No cell selected: the highlighted row is still the one shown.
        tabelle->clearSelection();
        // clearSelection() leaves the current index alone, and the pane goes by that index.
        QCOMPARE(tabelle->currentRow(), zeile_von(*tabelle, "C-3"));
        QCOMPARE(nummer->text(), QStringLiteral("C-3"));
        QVERIFY(titel->text() != QStringLiteral("Kein Artikel ausgewählt"));

        // The highlight moves alone (as the arrow keys move it among checked rows).
        tabelle->selectionModel()->setCurrentIndex(tabelle->model()->index(zeile_von(*tabelle, "B-2"), 1),
                                                   QItemSelectionModel::NoUpdate);
        // NoUpdate moves the current index without touching the selection, so selectionChanged is
        // not sent. The pane must listen to the change of the current row to get from C-3 to B-2.
        QCOMPARE(nummer->text(), QStringLiteral("B-2"));

        // With no row highlighted the checked rows are what the pane shows, the first of them.
        tabelle->setCurrentCell(-1, -1);
        // The position -1, -1 is no valid cell and leaves the table without a current row.
        tabelle->clearSelection();
        // Asked for directly, so the check covers the choice of the article and does not depend on
        // a signal having refreshed the pane before. Of the checked rows A-1 and B-2, the first is
        // shown.
        detail_von(fenster).detail_anzeigen();
        QCOMPARE(nummer->text(), QStringLiteral("A-1"));
    }

    // A command that gives the shown group a further source reloads the list; the pane follows
    // without the row being chosen again.
    void weitere_quelle_erscheint_im_detail() {
        artikel_anlegen({{"A-1", "https://www.shop-a.test/a"}});
        Hauptfenster fenster(false);
        auto* tabelle = teil<tabellen::ZoomTabelle>(fenster, "tabelle");
        auto* quellen = teil<QTableWidget>(fenster, "quellentabelle");
        tabelle->setCurrentCell(0, 1);
        // The starting point: one address, one row of sources.
        QCOMPARE(quellen->rowCount(), 1);

        db::Datenbank::NeuerArtikel neu;
        // The same own number with another address adds a source to the existing group instead of
        // a new row in the list. That is why the current row stays 0 while the sources grow from 1
        // to 2.
        neu.eigene_nummer = QStringLiteral("A-1");
        neu.url = QStringLiteral("https://www.shop-b.test/a");
        fenster.db->artikel_anlegen(neu);
        // The article was written past the window's own commands, so the reload is triggered by
        // hand. The row is not chosen again; the pane has to refresh as part of the reload.
        liste(fenster).tabelle_laden();
        QCOMPARE(tabelle->currentRow(), 0);
        QCOMPARE(quellen->rowCount(), 2);
    }

    void teiler_stand_wiederherstellen_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<bool>("gilt");
        // A state of sizes 500 : 700, in the forms the reader accepts and refuses.
        QSplitter muster;
        // A plain splitter serves as the pattern. It needs no window and no database, which
        // matters because this slot runs before init().
        muster.addWidget(new QWidget);
        muster.addWidget(new QWidget);
        muster.setSizes({500, 700});
        const QString gut = hex(muster.saveState());
        QString mit_leerraum;
        // Puts a space and a tab before each pair of digits: "00ff" becomes " \t00 \tff". White
        // space between pairs is accepted, white space within a pair is not.
        for (qsizetype i = 0; i < gut.size(); i += 2) mit_leerraum += QStringLiteral(" \t") + gut.mid(i, 2);
        QTest::newRow("klein") << gut << true;
        QTest::newRow("gross") << gut.toUpper() << true;
        QTest::newRow("Leerraum zwischen Paaren") << (mit_leerraum + QStringLiteral("\n")) << true;
        QTest::newRow("leer") << QString() << false;
        // One digit is cut off, so the last byte is incomplete.
        QTest::newRow("ungerade") << gut.left(gut.size() - 1) << false;
        // Two digits are replaced, not inserted. The length stays even, and the foreign characters
        // are the sole reason for the refusal.
        QTest::newRow("fremdes Zeichen") << (gut.left(4) + QStringLiteral("zz") + gut.mid(6)) << false;
        QTest::newRow("Leerraum im Paar") << (gut.left(1) + QStringLiteral(" ") + gut.mid(1)) << false;
        QTest::newRow("Präfix 0x") << (QStringLiteral("0x") + gut) << false;
        // Correct hexadecimal, but not the state of a splitter: decoding succeeds and the splitter
        // itself refuses the bytes.
        QTest::newRow("kein Zustand") << QStringLiteral("00ff") << false;
    }
    void teiler_stand_wiederherstellen() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, gilt);
        stand_vorgeben(gespeichert);
        Hauptfenster fenster(false);
        // A refused text leaves the default sizes in force, so the window opens as if nothing had
        // been stored.
        const QList<int> erwartet = gilt ? QList<int>{500, 700} : QList<int>{960, 400};
        QCOMPARE(gemerkte_groessen(teil<QSplitter>(fenster, "hauptteiler")), erwartet);
        // Restoring writes nothing back; the stored text stays until the splitter moves.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("teiler_stand")), gespeichert);
        // An idle timer shows that restoring was not taken for a move by the user; otherwise the
        // position would be written back after the pause.
        QVERIFY(!teil<QTimer>(fenster, "teilertakt")->isActive());
    }

    void teiler_stand_sichern() {
        {
            Hauptfenster fenster(false);
            auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
            teiler->setSizes({600, 400});
            // setSizes() does not send splitterMoved, which is meant for dragging the handle. The
            // test sends it itself, with the position and the number of the handle; the handle
            // between the two sides is number 1.
            emit teiler->splitterMoved(600, 1);
            // The end of the single-shot timer marks the moment of writing. The generous limit
            // allows for slow machines.
            QTRY_VERIFY_WITH_TIMEOUT(!teil<QTimer>(fenster, "teilertakt")->isActive(), 5000);
            const QString text = fenster.db->einstellung(QStringLiteral("teiler_stand"));
            QCOMPARE(text, hex(teiler->saveState()));
            QVERIFY(!text.isEmpty());
            // Writing is stricter than reading: the stored text has lower-case digits only,
            // although capitals and white space between pairs are accepted on restoring.
            for (QChar z : text) QVERIFY2((z >= u'0' && z <= u'9') || (z >= u'a' && z <= u'f'), qPrintable(text));
        }
        // The next start shows the remembered position.
        Hauptfenster wieder(false);
        QCOMPARE(gemerkte_groessen(teil<QSplitter>(wieder, "hauptteiler")), (QList<int>{600, 400}));
    }

    // A move of the last moments before the window closes is stored too, and the next start
    // shows it once the window has its size.
    void teiler_stand_beim_schliessen() {
        artikel_anlegen({{"A-1", "https://www.shop-a.test/a"}});
        QList<int> gezogen;
        {
            // Clock and prepared answer are declared before the window and therefore outlive it,
            // so both are still in place while it closes.
            basis::TestUhr uhr;  // holds the quit that closing queues
            testbib::Antworten antworten;
            antworten.knopf_nummer(0);  // "Beenden"
            Hauptfenster fenster(false);
            fenster.resize(1366, 768);
            fenster.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fenster));
            auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
            // The sum of both sides is the width that can be distributed, without the handle.
            // Giving the pane 560 px of it makes the position differ clearly from the default.
            const int breite = teiler->sizes().at(0) + teiler->sizes().at(1);
            teiler->setSizes({breite - 560, 560});
            emit teiler->splitterMoved(breite - 560, 1);
            // Read back instead of assumed, because the splitter may adjust the requested sizes to
            // the minimum widths of its sides.
            gezogen = teiler->sizes();
            // The pause is still running, so at this point the move has not been stored. Closing
            // has to take care of it.
            QVERIFY(teil<QTimer>(fenster, "teilertakt")->isActive());
            QVERIFY(fenster.close());
        }
        // Read through a database object of its own after the window is gone, so the value was
        // really stored and is not just held by the window.
        QVERIFY(!db::Datenbank().einstellung(QStringLiteral("teiler_stand")).isEmpty());
        Hauptfenster wieder(false);
        wieder.resize(1366, 768);
        wieder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wieder));
        auto* teiler = teil<QSplitter>(wieder, "hauptteiler");
        // The sizes settle only once the window is laid out, hence the waiting. Only the pane's
        // width is compared, with 2 px of tolerance for rounding.
        QTRY_VERIFY2(qAbs(teiler->sizes().at(1) - gezogen.at(1)) <= 2,
                     qPrintable(QStringLiteral("%1 / %2").arg(teiler->sizes().at(1)).arg(gezogen.at(1))));
    }

    void teiler_bewegungen_schreiben_einmal() {
        Hauptfenster fenster(false);
        auto* takt = teil<QTimer>(fenster, "teilertakt");
        auto* teiler = teil<QSplitter>(fenster, "hauptteiler");
        QVERIFY(takt);
        QVERIFY(takt->isSingleShot());
        // The pause of 400 ms gathers the many signals of one drag into a single write.
        QCOMPARE(takt->interval(), 400);
        // As a child of the window the timer is destroyed with it and cannot fire afterwards.
        QCOMPARE(takt->parent(), &fenster);
        QVERIFY(!takt->isActive());

        teiler->setSizes({700, 300});
        // Three signals in direct succession, as when dragging. No event loop runs in between, so
        // the timer cannot expire before the check that nothing has been written.
        for (int i = 0; i < 3; ++i) emit teiler->splitterMoved(700, 1);
        QVERIFY(takt->isActive());
        // Nothing is written before the pause is over.
        QVERIFY(fenster.db->einstellung(QStringLiteral("teiler_stand")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!takt->isActive(), 5000);
        // What is stored is the state at the end of the pause, not that of the first signal.
        QCOMPARE(fenster.db->einstellung(QStringLiteral("teiler_stand")), hex(teiler->saveState()));
    }

    // First the bar on its own, then in the window. On its own it starts hidden and without
    // categories, but with its chips already built.
    void laufleiste() {
        laufsteuerung::Laufleiste leiste;
        QVERIFY(leiste.isHidden());
        QCOMPARE(leiste.property("rolle").toString(), QStringLiteral("statusfeld"));
        auto* lauf = qobject_cast<QHBoxLayout*>(leiste.layout());
        QCOMPARE(lauf->contentsMargins(), QMargins(12, 7, 8, 7));
        QCOMPARE(lauf->spacing(), 8);
        QCOMPARE(lauf->count(), 3);
        auto* titel = teil<QLabel>(leiste, "laufzusammenfassung_titel");
        auto* chips = teil<Flussbereich>(leiste, "laufzusammenfassung_chips");
        auto* weg = teil<QPushButton>(leiste, "btn_laufzusammenfassung_weg");
        QCOMPARE(leiste.titel(), titel);
        QCOMPARE(lauf->itemAt(0)->widget(), titel);
        QCOMPARE(lauf->itemAt(1)->widget(), chips);
        // The chips get the spare width, which keeps the close button at the right edge.
        QCOMPARE(lauf->stretch(1), 1);
        QCOMPARE(lauf->itemAt(2)->widget(), weg);

        QCOMPARE(titel->text(), QStringLiteral("Letzte Abfrage"));
        QCOMPARE(titel->property("rolle").toString(), QStringLiteral("kartentitel"));
        QCOMPARE(chips->zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(chips->zeile->abstand(), 6);

        // Category keys and captions in the order of the chips. The same keys select the
        // categories in kategorien_setzen().
        const QList<std::pair<QString, QString>> erwartet = {{"alle", "Geprüft"},
                                                              {"erfolgreich", "Erfolgreich"},
                                                              {"geaendert", "Preis/Wert geändert"},
                                                              {"auffaellig", "Auffällig"},
                                                              {"probleme", "Mit Problemen"},
                                                              {"bild_fehlt", "Bild fehlt"}};
        QCOMPARE(chips->zeile->count(), 6);
        for (int i = 0; i < 6; ++i) {
            const auto& [schluessel, beschriftung] = erwartet[i];
            QPushButton* knopf = leiste.chip(schluessel);
            QVERIFY(knopf);
            QCOMPARE(knopf->text(), beschriftung);
            QCOMPARE(knopf->property("rolle").toString(), QStringLiteral("filterchip"));
            QVERIFY(knopf->toolTip().isEmpty());
            QVERIFY(knopf->isEnabled());
            // The position in the wrapping layout must match the order of the list above, and
            // chip() must lead to that very button.
            QCOMPARE(chips->zeile->itemAt(i)->widget(), knopf);
        }
        QCOMPARE(leiste.chip(QStringLiteral("unbekannt")), nullptr);

        QCOMPARE(weg->text(), QStringLiteral("\u00D7"));
        QCOMPARE(weg->minimumSize(), QSize(30, 30));
        QCOMPARE(weg->maximumSize(), QSize(30, 30));
        QCOMPARE(weg->toolTip(), QStringLiteral("Zusammenfassung ausblenden"));
        QVERIFY(weg->isEnabled());

        QVERIFY(leiste.kategorien().empty());

        // In the window no last-run filter is active after construction.
        Hauptfenster fenster(false);
        QVERIFY(leiste_von(fenster).kategorien().empty());
        // The ids are optional: no value means no last-run filter, which is something else than a
        // filter with an empty set.
        QVERIFY(!liste(fenster).lauf_filter_ids());
        QVERIFY(liste(fenster).lauf_filter_name().isEmpty());
    }

    void schliessknopf_blendet_aus() {
        Hauptfenster fenster(false);
        fenster.resize(1200, 800);
        fenster.show();
        laufsteuerung::Laufleiste& leiste = leiste_von(fenster);
        // The bar is hidden until there is a run to report, so it is shown by hand; the click
        // needs a visible button.
        leiste.show();
        leiste.kategorien_setzen({{QStringLiteral("alle"), {1, 2}}});
        // The filter is set directly on the list, without a chip, so that only the close button
        // can be responsible for a change.
        liste(fenster).lauf_filter_setzen(QSet<qint64>{1}, QStringLiteral("Geprüft"));
        QTest::mouseClick(teil<QPushButton>(leiste, "btn_laufzusammenfassung_weg"), Qt::LeftButton);
        QVERIFY(leiste.isHidden());
        // Hiding touches neither the categories nor an active filter.
        QCOMPARE(leiste.kategorien().size(), size_t(1));
        QVERIFY(liste(fenster).lauf_filter_ids());
    }

    // Two ways to have nothing to filter by: no categories at all, and a category that is present
    // but holds no ids while another one has some.
    void chip_ohne_quellen_aendert_nichts_data() {
        QTest::addColumn<bool>("mit_leerer_kategorie");
        QTest::newRow("vor jedem Lauf") << false;
        QTest::newRow("leere Kategorie") << true;
    }
    void chip_ohne_quellen_aendert_nichts() {
        QFETCH(bool, mit_leerer_kategorie);
        Hauptfenster fenster(false);
        if (mit_leerer_kategorie)
            leiste_von(fenster).kategorien_setzen({{QStringLiteral("geaendert"), {}}, {QStringLiteral("alle"), {4, 5}}});
        auto* suche = teil<QLineEdit>(fenster, "suche");
        auto* zustand = teil<QComboBox>(fenster, "filter_zustand");
        auto* meldung = teil<QLabel>(fenster, "meldung");
        suche->setText(QStringLiteral("Kaffee"));
        zustand->setCurrentIndex(2);
        meldung->setText(QStringLiteral("vorher"));
        // The spies start after search text and state filter are set, so reloads caused by this
        // preparation are not counted.
        QSignalSpy gewaehlt(&leiste_von(fenster), &laufsteuerung::Laufleiste::lauf_filter_gewaehlt);
        QSignalSpy geladen(&liste(fenster), &artikelliste::Artikelliste::liste_geladen);
        chip(fenster, QStringLiteral("geaendert"))->click();
        QCOMPARE(gewaehlt.count(), 0);
        QCOMPARE(geladen.count(), 0);
        // Filtering by an empty set would leave an empty list. The click is ignored instead, and
        // search, state filter and message stay as they were.
        QVERIFY(!liste(fenster).lauf_filter_ids());
        QVERIFY(liste(fenster).lauf_filter_name().isEmpty());
        QCOMPARE(suche->text(), QStringLiteral("Kaffee"));
        QCOMPARE(zustand->currentIndex(), 2);
        QCOMPARE(meldung->text(), QStringLiteral("vorher"));
        // No reload lock is left behind.
        zustand->setCurrentIndex(0);
        // Changing the state filter from 2 to 0 must load the list exactly once. A lock that had
        // remained set would swallow this reload.
        QCOMPARE(geladen.count(), 1);
    }

    void chip_filtert_nach_seiner_kategorie() {
        Hauptfenster fenster(false);
        auto* filter_zustand = teil<QComboBox>(fenster, "filter_zustand");
        artikelliste::Artikelliste& l = liste(fenster);
        leiste_von(fenster).kategorien_setzen({{QStringLiteral("alle"), {1, 2, 3, 4}},
                                               {QStringLiteral("geaendert"), {2, 3}},
                                               {QStringLiteral("bild_fehlt"), {4}}});
        // Captions with a count as after a run: two blanks separate name and number. The name of
        // the filter must come out without the number.
        chip(fenster, QStringLiteral("alle"))->setText(QStringLiteral("Geprüft  4"));
        chip(fenster, QStringLiteral("geaendert"))->setText(QStringLiteral("Preis/Wert geändert  2"));
        auto* suche = teil<QLineEdit>(fenster, "suche");
        suche->setText(QStringLiteral("Kaffee"));
        filter_zustand->setCurrentIndex(3);
        // Search text, state filter and another page are set first, so the click has something to
        // reset and a page to switch to.
        fenster.reiter_waehlen(QStringLiteral("hilfe"));
        QSignalSpy geladen(&l, &artikelliste::Artikelliste::liste_geladen);

        chip(fenster, QStringLiteral("geaendert"))->click();
        // The ids belong to no stored articles. The filter takes over the category as it is,
        // regardless of what the list can show.
        QCOMPARE(*l.lauf_filter_ids(), (QSet<qint64>{2, 3}));
        QCOMPARE(l.lauf_filter_name(), QStringLiteral("Preis/Wert geändert"));
        QCOMPARE(teil<QLabel>(fenster, "meldung")->text(),
                 QStringLiteral("Ergebnis der letzten Abfrage gefiltert: Preis/Wert geändert"));
        QVERIFY(suche->text().isEmpty());
        for (const char* name : {"filter_shop", "filter_bereich", "filter_profil", "filter_zustand"})
            QCOMPARE(teil<QComboBox>(fenster, name)->currentIndex(), 0);
        // One reload, on the article page; the lock is released again.
        QCOMPARE(geladen.count(), 1);
        QVERIFY(teil<QPushButton>(fenster, "reiter_artikel")->isChecked());
        filter_zustand->setCurrentIndex(1);
        QCOMPARE(geladen.count(), 2);

        // Another chip replaces the filter with its own category.
        chip(fenster, QStringLiteral("alle"))->click();
        // Replaced, not combined: an intersection with the former {2, 3} would have stayed at {2,
        // 3}.
        QCOMPARE(*l.lauf_filter_ids(), (QSet<qint64>{1, 2, 3, 4}));
        QCOMPARE(l.lauf_filter_name(), QStringLiteral("Geprüft"));
        // A caption without a count is taken whole.
        chip(fenster, QStringLiteral("bild_fehlt"))->click();
        QCOMPARE(*l.lauf_filter_ids(), (QSet<qint64>{4}));
        QCOMPARE(l.lauf_filter_name(), QStringLiteral("Bild fehlt"));

        // The list's chip for the last run ends the filter.
        l._filterchips_filter().at(0).aktion();
        // Ending the filter removes the ids and the name together; the list is then back in the
        // state without a last-run filter.
        QVERIFY(!l.lauf_filter_ids());
        QVERIFY(l.lauf_filter_name().isEmpty());
    }

    // Once the last-run filter is gone, the status line no longer says that it filters; a
    // message that came after the filter's own stays.
    void lauf_filter_meldung_endet_mit_dem_filter_data() {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<QString>("meldung");
        const QString aufgehoben = QStringLiteral("Filter „Letzte Abfrage“ aufgehoben.");
        // Of the four ways, two end the filter and announce it, one ends it after another message
        // has appeared, and one changes only the search and leaves the filter in force.
        QTest::newRow("chip") << "chip" << aufgehoben;
        QTest::newRow("filter zuruecksetzen") << "zuruecksetzen" << aufgehoben;
        QTest::newRow("spaetere meldung") << "spaeter" << QStringLiteral("Eine andere Meldung.");
        QTest::newRow("filter bleibt") << "suche" << QStringLiteral("Ergebnis der letzten Abfrage gefiltert: Bild fehlt");
    }
    void lauf_filter_meldung_endet_mit_dem_filter() {
        QFETCH(QString, weg);
        QFETCH(QString, meldung);
        Hauptfenster fenster(false);
        artikelliste::Artikelliste& l = liste(fenster);
        auto* zeile = teil<QLabel>(fenster, "meldung");
        leiste_von(fenster).kategorien_setzen({{QStringLiteral("bild_fehlt"), {4}}});
        chip(fenster, QStringLiteral("bild_fehlt"))->setText(QStringLiteral("Bild fehlt  1"));
        chip(fenster, QStringLiteral("bild_fehlt"))->click();
        QCOMPARE(zeile->text(), QStringLiteral("Ergebnis der letzten Abfrage gefiltert: Bild fehlt"));

        if (weg == u"chip") l._filterchips_filter().at(0).aktion();
        if (weg == u"zuruecksetzen") l.filter_zuruecksetzen();
        // A search text narrows the list further but does not end the last-run filter, so its
        // message remains true and stays.
        if (weg == u"suche") teil<QLineEdit>(fenster, "suche")->setText(QStringLiteral("Milch"));
        if (weg == u"spaeter") {
            // The status line now holds a foreign text. Ending the filter may replace only the
            // filter's own message, so this one has to survive.
            zeile->setText(QStringLiteral("Eine andere Meldung."));
            l._filterchips_filter().at(0).aktion();
        }
        QCOMPARE(zeile->text(), meldung);
        // The message alone could mislead, so the filter itself is checked too: it is still set
        // just for the row with the search text.
        QCOMPARE(l.lauf_filter_ids().has_value(), weg == u"suche");
    }

    void lauf_filter_name_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("beschriftung");
        QTest::addColumn<QString>("name");
        // The caption is cut at the last double blank: "A  B  7" gives "A  B". Cutting at the
        // first one would give "A".
        QTest::newRow("letzte Doppelblanke") << "alle" << "A  B  7" << "A  B";
        // With three blanks, the last pair begins at the second blank. The first blank stays in
        // front of the cut, so the name is "A " and is not trimmed.
        QTest::newRow("drei Blanke") << "alle" << "A   7" << "A ";
        // A category without a chip has no caption to take the name from; the fixed text "Letzte
        // Abfrage" steps in.
        QTest::newRow("ohne Chip") << "unbekannt" << QString() << "Letzte Abfrage";
    }
    void lauf_filter_name() {
        QFETCH(QString, schluessel);
        QFETCH(QString, beschriftung);
        QFETCH(QString, name);
        laufsteuerung::Laufleiste leiste;
        leiste.kategorien_setzen({{schluessel, {9}}});
        // For the unknown key there is no chip and thus no caption to set, hence the check for
        // null.
        if (QPushButton* knopf = leiste.chip(schluessel)) knopf->setText(beschriftung);
        QSignalSpy gewaehlt(&leiste, &laufsteuerung::Laufleiste::lauf_filter_gewaehlt);
        // Called directly instead of by a click, because the row without a chip has nothing to
        // click on.
        leiste._lauf_filter_setzen(schluessel);
        QCOMPARE(gewaehlt.count(), 1);
        // The signal carries the ids of the category first and the derived name second. The bar
        // itself does not filter; the list does so with these two values.
        QCOMPARE(gewaehlt.at(0).at(0).value<QSet<qint64>>(), QSet<qint64>{9});
        QCOMPARE(gewaehlt.at(0).at(1).toString(), name);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestFensterDetail)
#include "test_fenster_detail.moc"
