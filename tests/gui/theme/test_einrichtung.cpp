// Control set-up, the palette hand-over, the title bar and the application event filter.
#include "bib/datenordner.h"
#include "plattform/titelleiste.h"
#include "theme/einrichtung.h"
#include "theme/farben.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDial>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

// Paints with theme colours and counts what it received.
class Malfeld : public QWidget, public theme::Farbtraeger {
public:
    using QWidget::QWidget;
    // Keeps the address, not a copy, so the tests can check that the theme's own constant was
    // passed. The palette must therefore outlive the widget.
    void farben_setzen(const theme::Palette& f) override {
        farben = &f;
        ++aufrufe;
        update();
    }
    const theme::Palette* farben = nullptr;
    int aufrufe = 0;
};

// A plain object without a window, implementing both interfaces. The optional tells "never called"
// apart from "set to light".
class Modusobjekt : public QObject, public theme::Farbtraeger, public theme::Modustraeger {
public:
    using QObject::QObject;
    void farben_setzen(const theme::Palette& f) override { farben = &f; }
    void dunkel_setzen(bool d) override { dunkel = d; }
    const theme::Palette* farben = nullptr;
    std::optional<bool> dunkel;
};

// Its palette setter removes a sibling, as a window rebuilding a row would.
class Aufraeumer : public QObject, public theme::Farbtraeger {
public:
    using QObject::QObject;
    // The QPointer becomes null once the sibling is gone, so a second call deletes nothing.
    void farben_setzen(const theme::Palette&) override { delete opfer; }
    QPointer<QObject> opfer;
};

// Counts paint events.
class Zaehlfeld : public QWidget {
public:
    using QWidget::QWidget;
    int gemalt = 0;

protected:
    // Draws nothing; the counter only shows whether a repaint reached the widget.
    void paintEvent(QPaintEvent*) override { ++gemalt; }
};

// Title-bar calls in the order they were made: window handle, attribute number, value. Filled by
// the recorder set in init() and shared by all tests, so a test clears it before counting anew.
std::vector<std::tuple<quintptr, int, int>> aufrufe;

// Sends a wheel turn to `ziel`; returns whether it came back accepted. (An unaccepted
// spontaneous wheel event is what the toolkit then offers to the parents; synthesized events
// are not propagated, so the scrolling of an enclosing area itself cannot be driven here.)
bool rad_drehen(QWidget* ziel, int schritte = -120) {
    const QPointF punkt(ziel->width() / 2.0, ziel->height() / 2.0);
    // Delta 120 is one notch of a common wheel, and a negative value turns downwards. The position
    // is the middle of the widget, given in local and global coordinates.
    QWheelEvent ereignis(punkt, ziel->mapToGlobal(punkt), QPoint(), QPoint(0, schritte), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered synchronously and through the application's event filters, which is what these
    // tests rely on. An event starts out accepted, so a false result means someone ignored it on
    // the way.
    QApplication::sendEvent(ziel, &ereignis);
    return ereignis.isAccepted();
}

// Records whether a wheel event ever reached the widget itself.
class Radzeuge : public QObject {
public:
    using QObject::QObject;
    int gesehen = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Wheel)
            ++gesehen;
        // Returning false passes the event on, so watching does not change what the widget does.
        return false;
    }
};

}  // namespace

class TestEinrichtung : public QObject {
    Q_OBJECT

    // Applying the theme writes glyph files; they go here.
    std::unique_ptr<testbib::Datenordner> ordner;

private slots:
    void initTestCase() {
        // The folder must exist before the rules and themes are applied, because glyph files are
        // written into it.
        ordner = std::make_unique<testbib::Datenordner>();
        // A fixed style makes size hints and wheel behaviour independent of the desktop the tests
        // run on.
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Installs the application-wide rules once for all tests; the wheel, title-bar and
        // button-size tests below depend on them.
        theme::regeln_anwenden(qApp);
    }
    void cleanupTestCase() { ordner.reset(); }
    void init() {
        aufrufe.clear();
        // With a recorder set, title-bar calls end up in the list, so they can be checked on any
        // platform.
        plattform::titelleistenaufruf_setzen(
            [](quintptr f, int a, int w) { aufrufe.emplace_back(f, a, w); });
    }
    void cleanup() {
        // The recorder goes first, so the switch back to light is not recorded. Ending each test
        // in light mode lets the next one start from the same theme.
        plattform::titelleistenaufruf_setzen({});
        theme::anwenden(qApp, false);
    }

    void zahlfelder() {
        QSpinBox a;
        QDoubleSpinBox b;
        // Both fields start with symbols other than the expected ones, so the result can only come
        // from the call. The null entry in the list has to be skipped.
        a.setButtonSymbols(QAbstractSpinBox::NoButtons);
        b.setButtonSymbols(QAbstractSpinBox::PlusMinus);
        theme::zahlfelder_einrichten({&a, nullptr, &b});
        QCOMPARE(a.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
        QCOMPARE(b.buttonSymbols(), QAbstractSpinBox::UpDownArrows);
    }

    void klappliste_data() {
        QTest::addColumn<int>("mindestbreite");
        QTest::addColumn<int>("listenbreite");
        // The list is as wide as the field's minimum width but at least 180: 250 stays 250, while
        // 0 and 120 both give 180.
        QTest::newRow("breiter als 180") << 250 << 250;
        QTest::newRow("ohne mindestbreite") << 0 << 180;
        QTest::newRow("schmal") << 120 << 180;
    }
    void klappliste() {
        QFETCH(int, mindestbreite);
        QFETCH(int, listenbreite);
        QComboBox feld;
        feld.setMinimumWidth(mindestbreite);
        theme::klappliste_einrichten({nullptr, &feld});
        QCOMPARE(feld.maxVisibleItems(), theme::KLAPPLISTE_ZEILEN);
        // Pins the number itself, so changing the constant also needs a change here.
        QCOMPARE(feld.maxVisibleItems(), 14);
        QCOMPARE(feld.view()->minimumWidth(), listenbreite);
    }

    void beschriftung() {
        QPushButton frei(QStringLiteral("Übernehmen"));
        QPushButton breit(QStringLiteral("Ok"));
        // A minimum of hint + 50 is already above the hint + 10 that the call asks for, so it must
        // stay as it is.
        breit.setMinimumWidth(breit.sizeHint().width() + 50);
        const int vorher = breit.minimumWidth();
        theme::beschriftung_sichern({&frei, nullptr, &breit});
        QCOMPARE(frei.minimumWidth(), frei.sizeHint().width() + 10);
        QCOMPARE(breit.minimumWidth(), vorher);
        theme::beschriftung_sichern(QList<QWidget*>{&frei});  // never grows beyond hint + 10
        QCOMPARE(frei.minimumWidth(), frei.sizeHint().width() + 10);
    }

    void farben_weitergeben() {
        theme::farben_weitergeben(nullptr, true);  // nothing, no crash

        QWidget fenster;
        auto* maler = new Malfeld(&fenster);
        // Two levels below the window and not a widget, so it is only reached if the hand-over
        // walks all child objects and not just widgets.
        auto* modus = new Modusobjekt(maler);  // an object below a widget, not a widget itself
        auto* eigenschaften = new QObject(&fenster);
        // Dynamic properties are the other way to receive the theme: an object that has "farben"
        // or "dunkel" gets the value written without implementing an interface.
        eigenschaften->setProperty("farben", QVariant::fromValue(theme::HELL));
        eigenschaften->setProperty("dunkel", false);
        auto* nur_dunkel = new QObject(&fenster);
        nur_dunkel->setProperty("dunkel", false);
        auto* schlicht = new Zaehlfeld(&fenster);
        fenster.resize(200, 100);
        schlicht->resize(50, 50);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        QCoreApplication::processEvents();
        // Taken after the first paints from showing the window, so a higher count later comes from
        // the hand-over.
        const int vorher = schlicht->gemalt;

        theme::farben_weitergeben(&fenster, true);
        QCOMPARE(maler->farben, &theme::DUNKEL);  // the constant itself
        QCOMPARE(maler->aufrufe, 1);
        QCOMPARE(modus->farben, &theme::DUNKEL);
        QCOMPARE(modus->dunkel, std::optional<bool>(true));
        QCOMPARE(eigenschaften->property("farben").value<theme::Palette>(), theme::DUNKEL);
        QCOMPARE(eigenschaften->property("dunkel"), QVariant(true));
        QCOMPARE(nur_dunkel->property("dunkel"), QVariant(true));
        QVERIFY(!nur_dunkel->property("farben").isValid());  // members it lacks are not added
        // A widget without theme members is repainted all the same.
        QTRY_VERIFY(schlicht->gemalt > vorher);

        // The starting object itself is included, and so is modus below it. nur_dunkel is a
        // sibling outside this sub-tree and keeps the value true from the first call.
        theme::farben_weitergeben(maler, false);  // a sub-tree only
        QCOMPARE(maler->farben, &theme::HELL);
        QCOMPARE(modus->dunkel, std::optional<bool>(false));
        QCOMPARE(nur_dunkel->property("dunkel"), QVariant(true));
    }

    void weitergeben_ueberspringt_geloeschte() {
        QWidget fenster;
        auto* aufraeumer = new Aufraeumer(&fenster);
        auto* spaeter = new Malfeld(&fenster);
        // Children are visited in the order they were created, so spaeter is deleted just before
        // its turn. The walk has to notice this and still reach danach, which comes after it.
        aufraeumer->opfer = spaeter;
        auto* danach = new Malfeld(&fenster);
        theme::farben_weitergeben(&fenster, true);
        QVERIFY(aufraeumer->opfer.isNull());
        QCOMPARE(danach->farben, &theme::DUNKEL);
    }

    void titelleiste_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::addColumn<int>("wert");
        QTest::newRow("hell") << false << 0;
        QTest::newRow("dunkel") << true << 1;
    }
    void titelleiste() {
        QFETCH(bool, dunkel);
        QFETCH(int, wert);
        QWidget fenster;
        theme::titelleiste_faerben(&fenster, dunkel);
        const auto hwnd = quintptr(fenster.winId());
        // One colouring makes two calls with the same value, attribute 20 before 19. The order is
        // part of the check.
        const std::vector<std::tuple<quintptr, int, int>> soll{{hwnd, 20, wert}, {hwnd, 19, wert}};
        QCOMPARE(aufrufe, soll);
        aufrufe.clear();
        theme::titelleiste_faerben(nullptr, dunkel);
        QVERIFY(aufrufe.empty());
    }

    // Off Windows, without a recorder, no native window is made just for the title bar.
    void titelleiste_ohne_wirkung() {
        // Takes out the recorder from init(), since with one set the title bar would count as
        // effective on any platform.
        plattform::titelleistenaufruf_setzen({});
        QWidget fenster;
#ifndef Q_OS_WIN
        QVERIFY(!plattform::titelleiste_wirksam());
        theme::titelleiste_faerben(&fenster, true);
        // internalWinId() only reports an existing handle. winId() would create one and defeat the
        // check.
        QCOMPARE(fenster.internalWinId(), WId(0));
#endif
    }

    void regeln_einmal() {
        theme::regeln_anwenden(qApp);
        theme::regeln_anwenden(nullptr);
        // The rules were already applied in initTestCase(), so this is the second call for the
        // application. It must not add another Massregel, and a null application must be ignored.
        QCOMPARE(qApp->findChildren<theme::Massregel*>().size(), 1);
        // Installed once: one pair of title-bar calls per showing.
        QWidget fenster;
        fenster.show();
        // Two calls are one pair, attributes 20 and 19. A filter installed twice would give four.
        QCOMPARE(aufrufe.size(), size_t(2));
    }

    void titelleiste_beim_zeigen() {
        QWidget vorher;
        vorher.show();
        QCOMPARE(aufrufe.size(), size_t(2));
        QCOMPARE(std::get<2>(aufrufe[0]), 0);  // before any theme: light

        theme::anwenden(qApp, true);
        // The window vorher is still open, so anything the theme change recorded is dropped before
        // the next window is shown.
        aufrufe.clear();
        QWidget nachher;
        auto* kind = new QWidget(&nachher);
        nachher.show();
        // The child is no window: only the window's own bar is set.
        QCOMPARE(aufrufe.size(), size_t(2));
        QCOMPARE(std::get<0>(aufrufe[0]), quintptr(nachher.winId()));
        QCOMPARE(std::get<2>(aufrufe[0]), 1);
        QCOMPARE(std::get<2>(aufrufe[1]), 1);
        kind->hide();
        aufrufe.clear();
        // Showing a child widget also sends a show event, but it has no title bar of its own, so
        // nothing may be recorded.
        kind->show();
        QVERIFY(aufrufe.empty());
        nachher.hide();
        nachher.show();  // every showing
        QCOMPARE(aufrufe.size(), size_t(2));
    }

    // Wheel over a value control: value unchanged, the enclosing area scrolls instead.
    void rad_data() {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("mit_fokus");
        // Six kinds of control, each without and with focus, make twelve rows. Focus must make no
        // difference.
        for (const char* art : {"spinbox", "doublespinbox", "datum", "zeit", "combobox", "slider"}) {
            QTest::addRow("%s", art) << QString::fromLatin1(art) << false;
            QTest::addRow("%s mit fokus", art) << QString::fromLatin1(art) << true;
        }
    }
    void rad() {
        QFETCH(QString, art);
        QFETCH(bool, mit_fokus);
        QScrollArea flaeche;
        flaeche.resize(300, 200);
        auto* inhalt = new QWidget;
        auto* spalte = new QVBoxLayout(inhalt);
        // Space above and 1000 pixels below the control make the content taller than the 200 pixel
        // area, so there is a range to scroll.
        spalte->addSpacing(150);
        QWidget* feld = nullptr;
        // Reads the value as a QVariant whatever the control's type, so the comparison at the end
        // is the same for all kinds.
        std::function<QVariant()> wert;
        if (art == "spinbox") {
            auto* f = new QSpinBox;
            f->setRange(0, 100);
            // The starting values lie away from the ends of their ranges, here 50 of 0 to 100 and
            // below index 1 of three entries. A turn in either direction would therefore show if
            // it got through.
            f->setValue(50);
            wert = [f] { return f->value(); };
            feld = f;
        } else if (art == "doublespinbox") {
            auto* f = new QDoubleSpinBox;
            f->setValue(50);
            wert = [f] { return f->value(); };
            feld = f;
        } else if (art == "datum") {
            auto* f = new QDateEdit(QDate(2024, 5, 10));
            wert = [f] { return f->date(); };
            feld = f;
        } else if (art == "zeit") {
            auto* f = new QTimeEdit(QTime(10, 30));
            wert = [f] { return f->time(); };
            feld = f;
        } else if (art == "combobox") {
            auto* f = new QComboBox;
            f->addItems({"a", "b", "c"});
            f->setCurrentIndex(1);
            wert = [f] { return f->currentIndex(); };
            feld = f;
        } else {
            auto* f = new QSlider(Qt::Horizontal);
            f->setRange(0, 100);
            f->setValue(50);
            wert = [f] { return f->value(); };
            feld = f;
        }
        spalte->addWidget(feld);
        spalte->addSpacing(1000);
        // The layout is filled before the content goes into the area, so its size is known. The
        // area then owns the content and with it the control.
        flaeche.setWidget(inhalt);
        flaeche.show();
        QVERIFY(QTest::qWaitForWindowExposed(&flaeche));
        if (mit_fokus) {
            flaeche.activateWindow();
            feld->setFocus();
        }
        const QVariant vorher = wert();
        // An object filter sees the event only after the application filter let it through.
        Radzeuge zeuge;
        feld->installEventFilter(&zeuge);
        QVERIFY2(!rad_drehen(feld), "left accepted: the parents would not get it");
        // The opposite direction, in case only one of them is held back.
        QVERIFY(!rad_drehen(feld, 120));
        QCOMPARE(wert(), vorher);
        // The filter on the control itself never saw the event, so it was stopped at application
        // level and not merely ignored by the control.
        QCOMPARE(zeuge.gesehen, 0);
        // The same turn over the enclosing area still scrolls it.
        rad_drehen(flaeche.viewport());
        QVERIFY(flaeche.verticalScrollBar()->value() > 0);
    }

    // Scroll bars and dials are sliders of another class: not filtered.
    void rad_ungefiltert() {
        QScrollBar leiste(Qt::Vertical);
        leiste.setRange(0, 100);
        leiste.resize(20, 200);
        leiste.show();
        rad_drehen(&leiste);
        // The bar starts at 0, so a downward turn must raise the value.
        QVERIFY(leiste.value() > 0);

        QComboBox feld;
        feld.addItems({"a", "b", "c"});
        feld.show();
        Radzeuge zeuge;
        feld.view()->viewport()->installEventFilter(&zeuge);
        rad_drehen(feld.view()->viewport());  // the drop-down list is no value control
        // Exactly one event arrived at the list's viewport, so the filter for the closed field
        // does not extend to its list.
        QCOMPARE(zeuge.gesehen, 1);

        QDial drehknopf;
        drehknopf.setRange(0, 100);
        drehknopf.setValue(50);
        drehknopf.resize(80, 80);
        drehknopf.show();
        rad_drehen(&drehknopf);
        QVERIFY(drehknopf.value() != 50);
    }

    void platz_fuer_beschriftung() {
        QWidget fenster;
        auto* fest = new QPushButton(QStringLiteral("Alle Händler prüfen"), &fenster);
        // A fixed width sets minimum and maximum to 40, too narrow for the caption. Showing the
        // window must lift both to the width of the size hint.
        fest->setFixedWidth(40);
        auto* weit = new QPushButton(QStringLiteral("Ok"), &fenster);
        weit->setMinimumWidth(200);
        // A button with an icon and no caption keeps its fixed size, as there is no text that
        // could be cut off.
        auto* symbol = new QPushButton(&fenster);
        symbol->setIcon(QIcon(QPixmap(16, 16)));
        symbol->setFixedSize(20, 20);
        fenster.show();
        const QSize hinweis = fest->sizeHint();
        QVERIFY(hinweis.width() > 40);
        QCOMPARE(fest->minimumWidth(), hinweis.width());
        QCOMPARE(fest->maximumWidth(), hinweis.width());
        QVERIFY(fest->minimumHeight() >= hinweis.height());
        QCOMPARE(weit->minimumWidth(), 200);
        QCOMPARE(symbol->minimumSize(), QSize(20, 20));
        QCOMPARE(symbol->maximumSize(), QSize(20, 20));

        // A caption set later is measured again when the style changes; limits only grow.
        fest->setText(QStringLiteral("Alle Händler und alle Vorlagen jetzt prüfen"));
        // Changing the caption is not what is tested here; the theme change triggers the new
        // measurement, and the event loop gets a turn before the result is read.
        theme::anwenden(qApp, true);
        QCoreApplication::processEvents();
        QVERIFY(fest->minimumWidth() >= fest->sizeHint().width());
        const int breit = fest->minimumWidth();
        fest->setText(QStringLiteral("Kurz"));
        theme::anwenden(qApp, false);
        QCoreApplication::processEvents();
        // The shorter caption would fit in less, but the width reached for the long one stays.
        QCOMPARE(fest->minimumWidth(), breit);
    }

    void platz_sichern_direkt() {
        QPushButton knopf(QStringLiteral("Speichern und schließen"));
        // Both dimensions are below the hint, so minimum and maximum size must each become exactly
        // the size hint. No showing is needed for this direct call, and null is accepted.
        knopf.setFixedSize(30, 10);
        theme::Massregel::platz_sichern(&knopf);
        QCOMPARE(knopf.minimumSize(), knopf.sizeHint());
        QCOMPARE(knopf.maximumSize(), knopf.sizeHint());
        theme::Massregel::platz_sichern(nullptr);
    }
};

QTEST_MAIN(TestEinrichtung)
#include "test_einrichtung.moc"
