// The guided-tour overlay and the tour button, rendered offscreen.
#include "rundgang/rundgang.h"
#include "rundgang/tour_knopf.h"

#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "sprache/sprache.h"
#include "theme/farben.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>
#include <stdexcept>

using sprache::t;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// A host in one solid colour that counts the presses that reach it.
class Wirt : public QWidget {
public:
    explicit Wirt(QSize groesse = QSize(800, 600)) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        resize(groesse);
    }
    int druecke = 0;

protected:
    void mousePressEvent(QMouseEvent* ereignis) override {
        ++druecke;
        QWidget::mousePressEvent(ereignis);
    }
};

QWidget* flaeche(QWidget* eltern, const QRect& ort, const QColor& farbe = QColor(48, 192, 48)) {
    auto* w = new QWidget(eltern);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, farbe);
    w->setPalette(p);
    w->setGeometry(ort);
    return w;
}

// The frame the overlay is to draw around `ziel`, in the host's (= the overlay's) coordinates.
QRect rahmen_um(QWidget* ziel, QWidget* wirt) {
    return QRect(ziel->mapTo(wirt, QPoint(0, 0)), ziel->size()).adjusted(-6, -6, 6, 6);
}

rundgang::Schritt schritt(QWidget* ziel, const char* titel = "Titel", const char* text = "Text") {
    return {[ziel] { return ziel; }, s(titel), s(text), {}};
}

// The bubble's place for a tour without target: centred, at least 16 px from left and top.
QPoint mittig(const rundgang::Rundgang& tour) {
    const int x = (tour.width() - tour.blase->width()) / 2;
    const int y = (tour.height() - tour.blase->height()) / 2;
    return {std::max(16, x), std::max(16, y)};
}

}  // namespace

class TestRundgang : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(QStringLiteral("roaming/test.db")));
    }
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    void leere_liste_zeigt_nichts() {
        Wirt wirt;
        wirt.show();
        int fertig = 0;
        QPointer<rundgang::Rundgang> tour = new rundgang::Rundgang(&wirt, {}, theme::palette(false), [&] { ++fertig; });
        tour->starten();
        QVERIFY(!tour->isVisible());
        QCOMPARE(fertig, 0);
        QVERIFY(tour);
    }

    // Counter, back and forward over three steps; the buttons stand as end, back, forward.
    void blaettern() {
        Wirt wirt;
        auto* a = flaeche(&wirt, QRect(40, 40, 80, 30));
        auto* b = flaeche(&wirt, QRect(200, 200, 80, 30));
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(a, "Eins"), schritt(b, "Zwei"), schritt(nullptr, "Drei")},
                                            theme::palette(false));
        tour->starten();
        QVERIFY(tour->isVisible());
        QCOMPARE(tour->geometry(), wirt.rect());
        QCOMPARE(tour->zaehler->text(), s("1 von 3"));
        QCOMPARE(tour->titel_label->text(), s("Eins"));
        QVERIFY(!tour->btn_zurueck->isEnabled());
        QCOMPARE(tour->btn_weiter->text(), t("Weiter ▸"));
        QVERIFY(tour->btn_beenden->x() < tour->btn_zurueck->x());
        QVERIFY(tour->btn_zurueck->x() < tour->btn_weiter->x());
        QCOMPARE(tour->btn_beenden->text(), t("Beenden"));

        QTest::keyClick(tour, Qt::Key_Left);
        QCOMPARE(tour->schritt(), 0);
        QTest::mouseClick(tour->btn_weiter, Qt::LeftButton);
        QCOMPARE(tour->zaehler->text(), s("2 von 3"));
        QVERIFY(tour->btn_zurueck->isEnabled());
        QCOMPARE(tour->loch(), rahmen_um(b, &wirt));
        QTest::keyClick(tour, Qt::Key_Right);
        QCOMPARE(tour->zaehler->text(), s("3 von 3"));
        QCOMPARE(tour->btn_weiter->text(), t("Fertig"));
        QTest::mouseClick(tour->btn_zurueck, Qt::LeftButton);
        QCOMPARE(tour->schritt(), 1);
        QCOMPARE(tour->btn_weiter->text(), t("Weiter ▸"));
        tour->beenden();
    }

    // Every way out ends the tour at once: hidden first, then `fertig`, exactly once.
    void enden_data() {
        QTest::addColumn<int>("schritte");
        QTest::addColumn<int>("auf");
        QTest::addColumn<QString>("wie");
        QTest::newRow("Escape mitten drin") << 3 << 1 << "escape";
        QTest::newRow("Beenden auf dem ersten") << 3 << 0 << "beenden";
        QTest::newRow("Fertig-Knopf am Ende") << 3 << 2 << "knopf";
        QTest::newRow("Right am Ende") << 2 << 1 << "right";
        QTest::newRow("Return bei einem Schritt") << 1 << 0 << "return";
        QTest::newRow("Enter bei einem Schritt") << 1 << 0 << "enter";
    }
    void enden() {
        QFETCH(int, schritte);
        QFETCH(int, auf);
        QFETCH(QString, wie);
        Wirt wirt;
        wirt.show();
        std::vector<rundgang::Schritt> liste;
        for (int i = 0; i < schritte; ++i) liste.push_back(schritt(nullptr));
        int fertig = 0;
        std::optional<bool> sichtbar_bei_fertig;
        QPointer<rundgang::Rundgang> tour;
        tour = new rundgang::Rundgang(&wirt, std::move(liste), theme::palette(false), [&] {
            ++fertig;
            sichtbar_bei_fertig = tour && tour->isVisible();
        });
        tour->starten();
        if (schritte == 1) {
            QCOMPARE(tour->zaehler->text(), s("1 von 1"));
            QVERIFY(!tour->btn_zurueck->isEnabled());
            QCOMPARE(tour->btn_weiter->text(), t("Fertig"));
        }
        for (int i = 0; i < auf; ++i) tour->weiter();
        QCOMPARE(tour->schritt(), auf);
        if (wie == u"escape") QTest::keyClick(tour, Qt::Key_Escape);
        if (wie == u"beenden") QTest::mouseClick(tour->btn_beenden, Qt::LeftButton);
        if (wie == u"knopf") QTest::mouseClick(tour->btn_weiter, Qt::LeftButton);
        if (wie == u"right") QTest::keyClick(tour, Qt::Key_Right);
        if (wie == u"return") QTest::keyClick(tour, Qt::Key_Return);
        if (wie == u"enter") QTest::keyClick(tour, Qt::Key_Enter);
        QCOMPARE(fertig, 1);
        QCOMPARE(sichtbar_bei_fertig, std::optional<bool>(false));
        QVERIFY(tour->beendet());
        tour->beenden();
        tour->weiter();
        QCOMPARE(fertig, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tour);
    }

    // The keyboard after the tour: to the control the tour names, whoever had it before; where
    // that one cannot take it (hidden, disabled, gone, a lookup that throws) back to where it was.
    void eingabe_danach_data() {
        QTest::addColumn<QString>("danach");
        QTest::addColumn<bool>("im_feld");
        QTest::newRow("ungesetzt") << s("") << false;
        QTest::newRow("das Feld") << s("feld") << true;
        QTest::newRow("verstecktes Feld") << s("versteckt") << false;
        QTest::newRow("gesperrtes Feld") << s("gesperrt") << false;
        QTest::newRow("null") << s("null") << false;
        QTest::newRow("wirft") << s("wirft") << false;
    }
    void eingabe_danach() {
        QFETCH(QString, danach);
        QFETCH(bool, im_feld);
        Wirt wirt;
        auto* knopf = new QPushButton(s("?"), &wirt);
        knopf->setGeometry(10, 10, 30, 30);
        auto* feld = new QLineEdit(&wirt);
        feld->setGeometry(10, 60, 200, 30);
        wirt.show();
        QVERIFY(QTest::qWaitForWindowActive(&wirt));
        knopf->setFocus();
        if (danach == u"versteckt") feld->hide();
        if (danach == u"gesperrt") feld->setEnabled(false);
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(feld)}, theme::palette(false));
        if (danach == u"null") tour->eingabe_danach = [] { return nullptr; };
        if (danach == u"wirft") tour->eingabe_danach = []() -> QWidget* { throw std::runtime_error("weg"); };
        if (danach == u"feld" || danach == u"versteckt" || danach == u"gesperrt") tour->eingabe_danach = [feld] { return feld; };
        tour->starten();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tour));
        QTest::keyClick(tour, Qt::Key_Return);
        QVERIFY(tour->beendet());
        QCOMPARE(QApplication::focusWidget(), im_feld ? static_cast<QWidget*>(feld) : static_cast<QWidget*>(knopf));
    }

    // The hole lies on the target's geometry plus 6 px, unclipped; the bubble stands 16 px
    // below the frame, else above it, else beside it on the right or the left, else (at its
    // widest) at the bottom centred, and never closer than 16 px to the left and top edges or
    // (where it fits) the right edge.
    void loch_und_blase_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QRect>("ziel");
        QTest::addColumn<QString>("lage");
        QTest::newRow("Mitte") << QSize(800, 600) << QRect(100, 100, 80, 30) << "unten";
        QTest::newRow("am unteren Rand") << QSize(800, 600) << QRect(100, 540, 80, 30) << "oben";
        QTest::newRow("am rechten Rand") << QSize(800, 600) << QRect(700, 100, 80, 30) << "unten";
        QTest::newRow("links oben in der Ecke") << QSize(800, 600) << QRect(0, 0, 50, 20) << "unten";
        QTest::newRow("kein Platz oben und unten") << QSize(800, 200) << QRect(100, 80, 80, 40) << "rechts";
        QTest::newRow("kein Platz oben, unten und rechts") << QSize(800, 200) << QRect(600, 80, 80, 40) << "links";
        QTest::newRow("kein Platz um den Rahmen") << QSize(500, 200) << QRect(100, 80, 300, 40) << "boden";
        QTest::newRow("schmaler als die Blase") << QSize(300, 400) << QRect(10, 10, 50, 20) << "unten";
        QTest::newRow("ragt rechts hinaus") << QSize(400, 400) << QRect(360, 100, 80, 30) << "unten";
    }
    void loch_und_blase() {
        QFETCH(QSize, groesse);
        QFETCH(QRect, ziel);
        QFETCH(QString, lage);
        Wirt wirt(groesse);
        auto* z = flaeche(&wirt, ziel);
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(z)}, theme::palette(false));
        tour->starten();
        const QRect r = tour->loch();
        QCOMPARE(r, ziel.adjusted(-6, -6, 6, 6));
        const int W = groesse.width();
        const int H = groesse.height();
        const int bw = tour->blase->width();
        const int bh = tour->blase->height();
        QCOMPARE(bw, lage == u"boden" ? 460 : 360);
        QPoint soll;
        if (lage == u"unten") soll = QPoint(std::min(std::max(16, r.left()), W - bw - 16), r.bottom() + 16);
        if (lage == u"oben") soll = QPoint(std::min(std::max(16, r.left()), W - bw - 16), r.top() - 16 - bh);
        if (lage == u"boden") soll = QPoint((W - bw) / 2, H - bh - 16);
        const int y_daneben = std::min(std::max(16, r.top()), H - bh - 16);
        if (lage == u"rechts") soll = QPoint(r.right() + 16, y_daneben);
        if (lage == u"links") soll = QPoint(r.left() - 16 - bw, y_daneben);
        soll = QPoint(std::max(16, soll.x()), std::max(16, soll.y()));
        QCOMPARE(tour->blase->pos(), soll);
        if (lage == u"unten") QVERIFY(r.bottom() + 16 + bh <= H);
        if (lage == u"oben") QVERIFY(r.bottom() + 16 + bh > H && r.top() - 16 - bh >= 0);
        if (lage == u"boden") QVERIFY(r.bottom() + 16 + bh > H && r.top() - 16 - bh < 0);
        // Wherever it fits beside the frame, the bubble leaves it free.
        if (lage != u"boden") QVERIFY(!tour->blase->geometry().intersects(r));
        tour->beenden();
    }

    // The bubble goes below the frame also when it just fits, its bottom on the host's lower
    // edge; one pixel more and it goes above.
    void blase_an_der_unteren_grenze_data() {
        QTest::addColumn<int>("ueberstand");  // how far the bubble below the frame would reach past the edge
        QTest::addColumn<bool>("unten");
        QTest::newRow("passt genau") << 0 << true;
        QTest::newRow("ein Pixel zu viel") << 1 << false;
    }
    void blase_an_der_unteren_grenze() {
        QFETCH(int, ueberstand);
        QFETCH(bool, unten);
        const QSize groesse(800, 600);
        Wirt wirt(groesse);
        auto* z = flaeche(&wirt, QRect(100, 100, 80, 30));
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        int bh = 0;
        {
            auto* messung = new rundgang::Rundgang(&wirt, {schritt(z)}, theme::palette(false));
            messung->starten();
            bh = messung->blase->height();
            messung->beenden();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(bh > 0);
        // The frame's bottom row is the target's last row plus 6; the bubble stands 16 below it.
        z->move(100, groesse.height() + ueberstand - bh - 16 - 5 - z->height());
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(z)}, theme::palette(false));
        tour->starten();
        const QRect r = tour->loch();
        QCOMPARE(tour->blase->height(), bh);
        QCOMPARE(r.bottom() + 16 + bh - groesse.height(), ueberstand);
        const int y = unten ? r.bottom() + 16 : r.top() - 16 - bh;
        QCOMPARE(tour->blase->pos(), QPoint(std::max(16, r.left()), y));
        if (unten) QCOMPARE(tour->blase->geometry().bottom() + 1, groesse.height());
        tour->beenden();
    }

    // Rendered offscreen: the target shows through the hole unchanged, the rest is veiled,
    // and the frame is drawn in the accent colour.
    void bild_mit_loch() {
        // The application's own style sheet, whose base rule gives plain widgets the window colour.
        qApp->setStyleSheet(theme::stylesheet(false));
        auto zurueck = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        Wirt wirt(QSize(600, 400));
        auto* z = new QPushButton(s("Ziel"), &wirt);
        z->setGeometry(100, 60, 120, 50);
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        const QImage vorher = wirt.grab().toImage();
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(z)}, theme::palette(false));
        tour->starten();
        const QImage bild = wirt.grab().toImage();
        const QRect r = tour->loch();
        QCOMPARE(r, rahmen_um(z, &wirt));
        const qreal dpr = bild.devicePixelRatio();
        auto pixel = [&](const QImage& aus, int x, int y) { return QColor(aus.pixel(int(x * dpr), int(y * dpr))); };
        auto pixel_jetzt = [&](int x, int y) { return pixel(bild, x, y); };
        // Through the hole the target and the host beside it look as without the tour.
        const QPoint mitte = z->geometry().center();
        QCOMPARE(pixel_jetzt(mitte.x(), mitte.y()), pixel(vorher, mitte.x(), mitte.y()));
        QCOMPARE(pixel_jetzt(r.center().x(), r.top() + 4), pixel(vorher, r.center().x(), r.top() + 4));
        // Elsewhere black at alpha 150 lies over the host.
        const QColor frei = pixel(vorher, 560, 20);
        const QColor schleier = pixel_jetzt(560, 20);
        for (auto [ist, war] : {std::pair{schleier.red(), frei.red()}, {schleier.green(), frei.green()}, {schleier.blue(), frei.blue()}})
            QVERIFY2(qAbs(ist - war * 105 / 255) <= 2, qPrintable(schleier.name() + u' ' + frei.name()));
        const QColor akzent(theme::palette(false).at(QStringLiteral("akzent")));
        const QColor linie = pixel_jetzt(r.center().x(), r.top());
        QVERIFY2(qAbs(linie.red() - akzent.red()) <= 12 && qAbs(linie.blue() - akzent.blue()) <= 12, qPrintable(linie.name()));
        // The bubble's text area shows the bubble's surface, not the window colour.
        const QPoint text_mitte = tour->text_rolle->viewport()->mapTo(&wirt, QPoint(tour->text_rolle->viewport()->width() - 3, 2));
        QCOMPARE(pixel_jetzt(text_mitte.x(), text_mitte.y()), QColor(theme::palette(false).at(QStringLiteral("flaeche"))));
        tour->beenden();
    }

    // No usable target: the whole host is veiled, no frame, the bubble centred.
    void ohne_ziel_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("kein ziel") << "kein";
        QTest::newRow("ziel gibt null") << "null";
        QTest::newRow("ziel wirft") << "wirft";
        QTest::newRow("verstecktes ziel") << "versteckt";
        QTest::newRow("auf verdecktem reiter") << "reiter";
        QTest::newRow("ohne flaeche") << "leer";
        QTest::newRow("in einem anderen fenster") << "fremd";
    }
    void ohne_ziel() {
        QFETCH(QString, fall);
        Wirt wirt(QSize(700, 500));
        auto* reiter = new QTabWidget(&wirt);
        reiter->setGeometry(10, 10, 400, 300);
        reiter->addTab(new QWidget, s("Eins"));
        auto* zwei = new QWidget;
        auto* auf_zwei = new QPushButton(s("Ziel"), zwei);
        reiter->addTab(zwei, s("Zwei"));
        auto* versteckt = flaeche(&wirt, QRect(450, 50, 60, 30));
        versteckt->hide();
        auto* leer = flaeche(&wirt, QRect(450, 100, 0, 30));
        QWidget fremd;
        auto* im_fremden = flaeche(&fremd, QRect(5, 5, 40, 40));
        fremd.show();
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        rundgang::Schritt schr{{}, s("T"), s("X"), {}};
        if (fall == u"null") schr.ziel = [] { return static_cast<QWidget*>(nullptr); };
        if (fall == u"wirft") schr.ziel = []() -> QWidget* { throw std::runtime_error("weg"); };
        if (fall == u"versteckt") schr.ziel = [versteckt] { return versteckt; };
        if (fall == u"reiter") schr.ziel = [auf_zwei] { return static_cast<QWidget*>(auf_zwei); };
        if (fall == u"leer") schr.ziel = [leer] { return leer; };
        if (fall == u"fremd") schr.ziel = [im_fremden] { return im_fremden; };
        auto* tour = new rundgang::Rundgang(&wirt, {schr}, theme::palette(false));
        tour->starten();
        QVERIFY(tour->loch().isNull());
        QCOMPARE(tour->blase->pos(), mittig(*tour));
        QVERIFY(tour->blase->isVisible());
        tour->beenden();
    }

    // `vor` runs before the target is looked up; targets that appear or move afterwards are
    // found by the measurements 0 and 80 ms later, on the program's clock.
    void vor_und_nachmessen() {
        basis::TestUhr uhr;
        Wirt wirt(QSize(700, 500));
        auto* reiter = new QTabWidget(&wirt);
        reiter->setGeometry(10, 10, 500, 400);
        reiter->addTab(new QWidget, s("Eins"));
        auto* zwei = new QWidget;
        auto* knopf = new QPushButton(s("Ziel"), zwei);
        knopf->setGeometry(30, 40, 100, 30);
        reiter->addTab(zwei, s("Zwei"));
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        int vor = 0;
        QPointer<QWidget> spaet;
        std::vector<rundgang::Schritt> liste{
            {{}, s("Start"), s(""), {}},
            {[knopf] { return static_cast<QWidget*>(knopf); }, s("Reiter"), s(""),
             [&] {
                 ++vor;
                 reiter->setCurrentIndex(1);
             }},
            {[&] { return spaet.data(); }, s("Spät"), s(""), [&] { throw std::runtime_error("egal"); }},
        };
        auto* tour = new rundgang::Rundgang(&wirt, std::move(liste), theme::palette(false));
        tour->starten();
        QVERIFY(tour->loch().isNull());
        uhr.zuruecksetzen_protokoll();
        tour->weiter();
        QCOMPARE(vor, 1);
        QCOMPARE(tour->loch(), rahmen_um(knopf, &wirt));
        QVERIFY(uhr.registrierte().contains(0));
        QVERIFY(uhr.registrierte().contains(80));

        tour->weiter();
        QCOMPARE(tour->titel_label->text(), s("Spät"));
        QVERIFY(tour->loch().isNull());
        spaet = flaeche(&wirt, QRect(520, 60, 60, 40));
        spaet->show();
        uhr.vorspulen(0);
        QCOMPARE(tour->loch(), QRect(520, 60, 60, 40).adjusted(-6, -6, 6, 6));
        spaet->move(540, 300);
        uhr.vorspulen(79);
        QCOMPARE(tour->loch(), QRect(520, 60, 60, 40).adjusted(-6, -6, 6, 6));
        uhr.vorspulen(1);
        QCOMPARE(tour->loch(), QRect(540, 300, 60, 40).adjusted(-6, -6, 6, 6));

        // Going back runs the step's `vor` again; re-measures after the end do nothing.
        reiter->setCurrentIndex(0);
        tour->zurueck();
        QCOMPARE(vor, 2);
        QCOMPARE(tour->loch(), rahmen_um(knopf, &wirt));
        QPointer<rundgang::Rundgang> weg(tour);
        tour->beenden();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!weg);
        uhr.vorspulen(100);
    }

    // The overlay follows the host's size; the frame follows a target the host's layout moves.
    void wirt_groesse() {
        basis::TestUhr uhr;
        Wirt wirt(QSize(500, 400));
        auto* spalte = new QVBoxLayout(&wirt);
        spalte->addStretch(1);
        auto* unten = new QPushButton(s("Unten"), &wirt);
        spalte->addWidget(unten);
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(unten)}, theme::palette(false));
        tour->starten();
        uhr.vorspulen(100);
        QCOMPARE(tour->loch(), rahmen_um(unten, &wirt));
        wirt.resize(640, 520);
        uhr.vorspulen(0);
        QCOMPARE(tour->geometry(), wirt.rect());
        QCOMPARE(tour->loch(), rahmen_um(unten, &wirt));
        QVERIFY(tour->loch().bottom() > 480);
        tour->beenden();
    }

    // A target out of view in a scroll area is scrolled in (40/60 px margins) before it is framed.
    void ziel_im_rollbereich() {
        Wirt wirt(QSize(400, 300));
        auto* rolle = new QScrollArea(&wirt);
        rolle->setGeometry(0, 0, 400, 300);
        auto* inhalt = new QWidget;
        inhalt->resize(360, 2000);
        auto* ziel = new QPushButton(s("Tief unten"), inhalt);
        ziel->setGeometry(20, 1800, 120, 30);
        rolle->setWidget(inhalt);
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        QCOMPARE(rolle->verticalScrollBar()->value(), 0);
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(ziel)}, theme::palette(false));
        tour->starten();
        QVERIFY(rolle->verticalScrollBar()->value() > 0);
        const QRect im_fenster = QRect(ziel->mapTo(rolle->viewport(), QPoint(0, 0)), ziel->size());
        QVERIFY(rolle->viewport()->rect().contains(im_fenster));
        QVERIFY(im_fenster.bottom() + 60 <= rolle->viewport()->height());
        QCOMPARE(tour->loch(), rahmen_um(ziel, &wirt));
        tour->beenden();
    }

    // An explanation longer than the host holds scrolls inside the bubble, which stays within
    // the host at its widest; each step starts at the top of its text.
    void langer_text() {
        Wirt wirt(QSize(800, 700));
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        QString lang;
        for (int i = 0; i < 120; ++i) lang += s("Ein recht langer Satz, der erklärt, was hier zu tun ist. ");
        std::vector<rundgang::Schritt> liste{{{}, s("Kurz"), s("Ein Satz."), {}},
                                             {{}, s("Lang"), lang, {}},
                                             {{}, s("Noch lang"), lang, {}}};
        auto* tour = new rundgang::Rundgang(&wirt, std::move(liste), theme::palette(false));
        tour->starten();
        // A one-line explanation leaves no empty band below it.
        QVERIFY(tour->text_rolle->height() < 2 * tour->text_label->fontMetrics().lineSpacing());
        QCOMPARE(tour->text_rolle->verticalScrollBar()->maximum(), 0);
        QCOMPARE(tour->blase->width(), 360);
        tour->weiter();
        QCOMPARE(tour->blase->width(), 560);
        QVERIFY(tour->blase->geometry().top() >= 16);
        QVERIFY(tour->blase->geometry().bottom() < 700 - 16 + 1);
        QVERIFY(tour->text_rolle->verticalScrollBar()->maximum() > 0);
        tour->text_rolle->verticalScrollBar()->setValue(tour->text_rolle->verticalScrollBar()->maximum());
        tour->weiter();
        QCOMPARE(tour->text_rolle->verticalScrollBar()->value(), 0);
        tour->beenden();
    }

    // Beside a target too, a text longer than the host holds keeps the bubble within the host.
    void langer_text_neben_dem_ziel() {
        Wirt wirt(QSize(800, 600));
        auto* z = flaeche(&wirt, QRect(20, 280, 100, 30));
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        QString lang;
        for (int i = 0; i < 120; ++i) lang += s("Ein recht langer Satz, der erklärt, was hier zu tun ist. ");
        auto* tour = new rundgang::Rundgang(&wirt, {{[z] { return z; }, s("Lang"), lang, {}}}, theme::palette(false));
        tour->starten();
        QVERIFY(QRect(0, 0, 800, 600).contains(tour->blase->geometry()));
        QVERIFY(tour->text_rolle->verticalScrollBar()->maximum() > 0);
        tour->beenden();
    }

    // A text that the host holds is shown whole, never scrolled or cut: the bubble goes beside
    // the frame or grows wider where below and above are too low, and leaves the frame free.
    void ganzer_text_data() {
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QRect>("ziel");
        QTest::addColumn<int>("saetze");
        QTest::newRow("kurz, Mitte") << QSize(1024, 600) << QRect(100, 100, 120, 30) << 1;
        QTest::newRow("lang, links in der Mitte") << QSize(1024, 600) << QRect(40, 280, 300, 30) << 12;
        QTest::newRow("lang, rechts in der Mitte") << QSize(1024, 600) << QRect(700, 280, 300, 30) << 12;
        QTest::newRow("lang, breites Ziel in der Mitte") << QSize(1024, 600) << QRect(20, 260, 980, 40) << 12;
        QTest::newRow("sehr lang, kein Ziel") << QSize(1024, 600) << QRect() << 24;
        QTest::newRow("lang, 1366") << QSize(1366, 768) << QRect(40, 350, 300, 30) << 16;
    }
    void ganzer_text() {
        QFETCH(QSize, groesse);
        QFETCH(QRect, ziel);
        QFETCH(int, saetze);
        Wirt wirt(groesse);
        QWidget* z = ziel.isNull() ? nullptr : flaeche(&wirt, ziel);
        wirt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wirt));
        QString text;
        for (int i = 0; i < saetze; ++i) text += s("Dieser Knopf prüft zuerst Ihre gespeicherten Profile und danach alle Betriebe. ");
        auto* tour = new rundgang::Rundgang(&wirt, {{[z] { return z; }, s("Märkte prüfen"), text.trimmed(), {}}},
                                            theme::palette(false));
        tour->starten();
        QCOMPARE(tour->text_rolle->verticalScrollBar()->maximum(), 0);
        QVERIFY(tour->text_label->height() >= tour->text_label->heightForWidth(tour->text_label->width()));
        QVERIFY(tour->text_rolle->viewport()->height() >= tour->text_label->height());
        const QRect blase = tour->blase->geometry();
        QVERIFY(QRect(QPoint(0, 0), groesse).contains(blase));
        if (z) QVERIFY2(!blase.intersects(tour->loch()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(blase.x()).arg(blase.y()).arg(blase.width()).arg(blase.height())));
        tour->beenden();
    }

    // Clicks on the veil and into the hole reach neither the target nor the host; Tab does
    // not hand the keyboard to a control behind the veil.
    void klicks_und_tab() {
        Wirt wirt(QSize(500, 400));
        auto* ziel = new QPushButton(s("Ziel"), &wirt);
        ziel->setGeometry(50, 50, 120, 30);
        auto* feld = new QLineEdit(&wirt);
        feld->setGeometry(50, 300, 200, 30);
        int geklickt = 0;
        connect(ziel, &QPushButton::clicked, [&] { ++geklickt; });
        wirt.show();
        QVERIFY(QTest::qWaitForWindowActive(&wirt));
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(ziel)}, theme::palette(false));
        tour->starten();
        QTest::mouseClick(tour, Qt::LeftButton, {}, ziel->geometry().center());
        QTest::mouseClick(tour, Qt::LeftButton, {}, QPoint(450, 20));
        QCOMPARE(geklickt, 0);
        QCOMPARE(wirt.druecke, 0);
        QVERIFY(tour->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tour));
        for (Qt::Key taste : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
            QTest::keyClick(QApplication::focusWidget(), taste);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tour));
        }
        QTest::keyClicks(QApplication::focusWidget(), s("abc"));
        QVERIFY(feld->text().isEmpty());
        tour->beenden();
    }

    // A control behind the veil that holds the focus anyway (a window not active when the tour
    // began gives it back to its last focus widget) still hands every key to the tour: Return
    // pages on, letters type nothing, the host's shortcut does not fire, Escape ends the tour.
    void tasten_hinter_dem_schleier() {
        Wirt wirt(QSize(500, 400));
        auto* feld = new QLineEdit(&wirt);
        feld->setGeometry(50, 300, 200, 30);
        int ausgeloest = 0;
        auto* kurz = new QAction(&wirt);
        kurz->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        wirt.addAction(kurz);
        connect(kurz, &QAction::triggered, [&] { ++ausgeloest; });
        wirt.show();
        QVERIFY(QTest::qWaitForWindowActive(&wirt));
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(nullptr), schritt(nullptr), schritt(nullptr)},
                                            theme::palette(false));
        tour->starten();
        feld->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(feld));
        QTest::keyClick(feld, Qt::Key_Return);
        QCOMPARE(tour->schritt(), 1);
        QTest::keyClicks(feld, s("abc"));
        QTest::keyClick(feld, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(feld->text().isEmpty());
        QCOMPARE(ausgeloest, 0);
        QTest::keyClick(feld, Qt::Key_Escape);
        QVERIFY(tour->beendet());
        // After the tour the window has its keys back.
        QTest::keyClicks(feld, s("abc"));
        QCOMPARE(feld->text(), s("abc"));
        QTest::keyClick(feld, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ausgeloest, 1);
    }

    // The tour holds the keys of the window it covers only: in another window of the program
    // (a box it opens meanwhile, or a window of its own) letters type, Return and Escape act
    // there, and the tour stays on its step.
    void tasten_in_anderem_fenster_data() {
        QTest::addColumn<QString>("taste");
        QTest::addColumn<bool>("vom_wirt");  // the other window is a dialog of the covered one
        for (const bool vom_wirt : {true, false}) {
            const char* art = vom_wirt ? "dialog des wirts" : "eigenes fenster";
            for (const char* taste : {"buchstaben", "return", "escape"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(art), QLatin1String(taste))))
                    << QString::fromLatin1(taste) << vom_wirt;
        }
    }
    void tasten_in_anderem_fenster() {
        QFETCH(QString, taste);
        QFETCH(bool, vom_wirt);
        Wirt wirt(QSize(500, 400));
        wirt.show();
        QVERIFY(QTest::qWaitForWindowActive(&wirt));
        auto* tour = new rundgang::Rundgang(&wirt, {schritt(nullptr), schritt(nullptr), schritt(nullptr)},
                                            theme::palette(false));
        tour->starten();
        QVERIFY(tour->isVisible());

        QDialog anderes(vom_wirt ? &wirt : nullptr);
        anderes.resize(300, 120);
        auto* feld = new QLineEdit(&anderes);
        int eingegeben = 0;
        connect(feld, &QLineEdit::returnPressed, [&] { ++eingegeben; });
        anderes.show();
        QVERIFY(QTest::qWaitForWindowActive(&anderes));
        feld->setFocus();

        if (taste == u"buchstaben") {
            QTest::keyClicks(feld, s("abc"));
            QCOMPARE(feld->text(), s("abc"));
        } else if (taste == u"return") {
            QTest::keyClick(feld, Qt::Key_Return);
            QCOMPARE(eingegeben, 1);
        } else {
            QTest::keyClick(feld, Qt::Key_Escape);
            QVERIFY(!anderes.isVisible());
            QCOMPARE(anderes.result(), int(QDialog::Rejected));
        }
        QCOMPARE(tour->schritt(), 0);
        QVERIFY(!tour->beendet());
        QVERIFY(tour->isVisible());
        tour->beenden();
    }

    // The tour button: palette from the setting "thema" (light without a database), one tour at
    // a time, fresh steps at every start; a list without steps starts nothing and blocks nothing.
    void knopf_farben_data() {
        QTest::addColumn<bool>("mit_db");
        QTest::addColumn<QString>("thema");
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("ohne datenbank") << false << QString() << false;
        QTest::newRow("hell") << true << "hell" << false;
        QTest::newRow("dunkel") << true << "dunkel" << true;
        QTest::newRow("unbekannt") << true << "bunt" << false;
    }
    void knopf_farben() {
        QFETCH(bool, mit_db);
        QFETCH(QString, thema);
        QFETCH(bool, dunkel);
        if (!thema.isEmpty()) datenbank->einstellung_setzen(QStringLiteral("thema"), thema);
        QDialog dialog;
        dialog.resize(500, 400);
        auto* ziel = new QPushButton(s("Ziel"), &dialog);
        int gebaut = 0;
        QPushButton* knopf = rundgang::tour_knopf(&dialog, mit_db ? datenbank.get() : nullptr, [&] {
            ++gebaut;
            return std::vector<rundgang::Schritt>{schritt(ziel)};
        });
        QVERIFY(!knopf->isHidden());
        dialog.show();
        knopf->click();
        auto* tour = qobject_cast<rundgang::Rundgang*>(dialog.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        QVERIFY(tour);
        const theme::Palette& farben = theme::palette(dunkel);
        QVERIFY(tour->blase->styleSheet().contains(farben.at(QStringLiteral("flaeche"))));
        QVERIFY(tour->blase->styleSheet().contains(farben.at(QStringLiteral("schrift"))));
        knopf->click();
        QCOMPARE(gebaut, 1);
        QTest::keyClick(tour, Qt::Key_Escape);
        QVERIFY(!dialog.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        QVERIFY(dialog.isVisible());
        knopf->click();
        QCOMPARE(gebaut, 2);
    }

    void knopf_ohne_schritte() {
        QDialog dialog;
        dialog.resize(400, 300);
        auto* ziel = new QPushButton(s("Ziel"), &dialog);
        bool mit = false;
        QPushButton* knopf = rundgang::tour_knopf(&dialog, datenbank.get(), [&] {
            return mit ? std::vector<rundgang::Schritt>{schritt(ziel)} : std::vector<rundgang::Schritt>{};
        });
        dialog.show();
        knopf->click();
        QVERIFY(!dialog.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
        QVERIFY(dialog.findChildren<rundgang::Rundgang*>().isEmpty());
        mit = true;
        knopf->click();
        QVERIFY(dialog.property(rundgang::TOUR_EIGENSCHAFT).value<QObject*>());
    }

    void knopf_versteckt_data() {
        QTest::addColumn<QString>("wert");
        QTest::addColumn<bool>("versteckt");
        QTest::newRow("nicht gesetzt") << QString() << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("anderes") << "ja" << true;
    }
    void knopf_versteckt() {
        QFETCH(QString, wert);
        QFETCH(bool, versteckt);
        if (!wert.isNull()) datenbank->einstellung_setzen(QStringLiteral("hilfe_knoepfe"), wert);
        QDialog dialog;
        auto leer = [] { return std::vector<rundgang::Schritt>{}; };
        QCOMPARE(rundgang::tour_knopf(&dialog, datenbank.get(), leer)->isHidden(), versteckt);
        QVERIFY(!rundgang::tour_knopf(&dialog, nullptr, leer)->isHidden());
    }
};

QTEST_MAIN(TestRundgang)
#include "test_rundgang.moc"
