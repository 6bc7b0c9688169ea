// The wrapping flow layout and the control area that holds it: placement of items for given
// widths (gaps, margins, wrapping, the right-aligned tail), the size answers, and the area's
// height following on resize; a short row folding its buttons to their icons.
#include "theme/faltknopf.h"
#include "theme/farben.h"
#include "theme/fluss.h"

#include "bib/datenordner.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>
#include <QSpacerItem>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QSize groesse_lesen(const QString& text) {
    const QStringList teile = text.split(u'x');
    return {teile.value(0).toInt(), teile.value(1).toInt()};
}

// A layout item with free preferred, minimum and maximum sizes that records where it was put
// and whether it was released.
class Probe : public QLayoutItem {
public:
    Probe(QSize wunsch, QSize mindestens, QSize hoechstens, int* freigegeben = nullptr)
        : wunsch_(wunsch), mindestens_(mindestens), hoechstens_(hoechstens), freigegeben_(freigegeben) {}
    explicit Probe(QSize alle) : Probe(alle, alle, alle) {}
    ~Probe() override {
        if (freigegeben_) ++*freigegeben_;
    }
    QSize sizeHint() const override { return wunsch_; }
    QSize minimumSize() const override { return mindestens_; }
    QSize maximumSize() const override { return hoechstens_; }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& r) override { geometrie_ = r; }
    QRect geometry() const override { return geometrie_; }
    bool isEmpty() const override { return false; }

private:
    QSize wunsch_, mindestens_, hoechstens_;
    QRect geometrie_;
    int* freigegeben_;
};

// A host widget with a flow layout, filled from a short description:
//   "50x20"  a widget of fixed size 50 x 20        "h10x20"  the same, hidden
//   "|"      addStretch    "|5"  addStretch(5)      "_20"     addSpacing(20)
//   "50x20:40x10:60x30"  a probe item with preferred : minimum : maximum size
struct Aufbau {
    QWidget wirt;
    Flusszeile* zeile;
    QList<QWidget*> sichtbare;  // the visible widgets in order of adding
    QList<QWidget*> alle;

    explicit Aufbau(const QString& beschreibung, int rand = 0, int abstand = 8)
        : zeile(new Flusszeile(&wirt, rand, abstand)) {
        for (const QString& wort : beschreibung.split(u' ', Qt::SkipEmptyParts)) {
            if (wort.startsWith(u'|')) {
                zeile->addStretch(wort.mid(1).toInt());
            } else if (wort.startsWith(u'_')) {
                zeile->addSpacing(wort.mid(1).toInt());
            } else if (wort.contains(u':')) {
                const QStringList s = wort.split(u':');
                zeile->addItem(new Probe(groesse_lesen(s[0]), groesse_lesen(s[1]), groesse_lesen(s[2])));
            } else {
                const bool versteckt = wort.startsWith(u'h');
                auto* w = new QWidget;
                w->setFixedSize(groesse_lesen(versteckt ? wort.mid(1) : wort));
                zeile->addWidget(w);
                // A child of a host that was never shown counts as hidden to the toolkit;
                // make the state explicit either way.
                w->setVisible(!versteckt);
                alle << w;
                if (!versteckt) sichtbare << w;
            }
        }
    }

    QList<QRect> lagen() const {
        QList<QRect> r;
        for (QWidget* w : sichtbare) r << w->geometry();
        return r;
    }
};

QIcon probesymbol() {
    QPixmap bild(16, 16);
    bild.fill(Qt::darkBlue);
    return QIcon(bild);
}

// A shown area of four captioned buttons with icons whose plan folds them from the right,
// and the row widths before and after each fold.
struct Faltzeile {
    QWidget wirt;
    Flussbereich* bereich = new Flussbereich(&wirt, 0, 6);
    QList<Faltknopf*> knoepfe;
    QList<int> breiten;  // [k]: the row's width with the last k buttons folded

    Faltzeile() {
        for (const char* text : {"Anlegen", "Bearbeiten", "Weitere Quelle", "Löschen"}) {
            auto* knopf = new Faltknopf(QString::fromUtf8(text));
            knopf->setIcon(probesymbol());
            bereich->addWidget(knopf);
            knoepfe << knopf;
        }
        std::vector<Flussbereich::Faltschritt> schritte;
        for (qsizetype i = knoepfe.size() - 1; i >= 0; --i)
            schritte.push_back([knopf = knoepfe.at(i)](bool falten) { knopf->falten(falten); });
        bereich->faltschritte_setzen(std::move(schritte));
        for (qsizetype gefaltet = 0; gefaltet <= knoepfe.size(); ++gefaltet) {
            for (qsizetype i = 0; i < knoepfe.size(); ++i) knoepfe.at(i)->falten(i >= knoepfe.size() - gefaltet);
            breiten << bereich->sizeHint().width();
        }
        for (Faltknopf* knopf : std::as_const(knoepfe)) knopf->falten(false);
        wirt.resize(2000, 200);
        wirt.show();
    }
    int gefaltet() const {
        return int(std::count_if(knoepfe.begin(), knoepfe.end(), [](const Faltknopf* k) { return k->gefaltet(); }));
    }
};

}  // namespace

// A window of 120 px whose column holds a flow area of `anzahl` controls of 50×20 px above a
// stretch, shown.
Flussbereich* bereich_in_spalte(QWidget& fenster, int anzahl) {
    auto* spalte = new QVBoxLayout(&fenster);
    spalte->setContentsMargins(0, 0, 0, 0);
    auto* bereich = new Flussbereich;
    for (int i = 0; i < anzahl; ++i) {
        auto* w = new QWidget;
        w->setFixedSize(50, 20);
        bereich->addWidget(w);
    }
    spalte->addWidget(bereich);
    spalte->addStretch();
    fenster.resize(120, 300);
    fenster.show();
    return bereich;
}

class TestFluss : public QObject {
    Q_OBJECT

private slots:
    void neue_zeile() {
        Flusszeile zeile;
        QCOMPARE(zeile.count(), 0);
        QCOMPARE(zeile.abstand(), 8);
        QCOMPARE(zeile.contentsMargins(), QMargins(0, 0, 0, 0));
        QVERIFY(!zeile.rechts_ab().has_value());
        QCOMPARE(zeile.expandingDirections(), Qt::Orientations());
        QVERIFY(zeile.hasHeightForWidth());

        QWidget wirt;
        auto* mit = new Flusszeile(&wirt, 4, 6);
        QCOMPARE(wirt.layout(), mit);
        QCOMPARE(mit->contentsMargins(), QMargins(4, 4, 4, 4));
        QCOMPARE(mit->abstand(), 6);
    }

    // Placement of the visible widgets after a placing pass over (ursprung, breite), and the
    // height the rows need at that width.
    void platzierung_data() {
        QTest::addColumn<QString>("aufbau");
        QTest::addColumn<int>("rand");
        QTest::addColumn<int>("abstand");
        QTest::addColumn<QPoint>("ursprung");
        QTest::addColumn<int>("breite");
        QTest::addColumn<QList<QRect>>("lagen");
        QTest::addColumn<int>("hoehe");

        const QPoint o(0, 0);
        QTest::newRow("zwei in einer zeile, rechte kante genau auf der grenze")
            << "50x20 50x20" << 0 << 8 << o << 108 << QList<QRect>{{0, 0, 50, 20}, {58, 0, 50, 20}} << 20;
        QTest::newRow("ein pixel zu schmal: zweite zeile")
            << "50x20 50x20" << 0 << 8 << o << 107 << QList<QRect>{{0, 0, 50, 20}, {0, 28, 50, 20}} << 48;
        QTest::newRow("anderer abstand")
            << "50x20 50x20" << 0 << 4 << o << 104 << QList<QRect>{{0, 0, 50, 20}, {54, 0, 50, 20}} << 20;
        QTest::newRow("senkrecht mittig, abgerundet")
            << "50x30 50x25" << 0 << 8 << o << 200 << QList<QRect>{{0, 0, 50, 30}, {58, 2, 50, 25}} << 30;
        QTest::newRow("zu breit: volle breite am linken rand")
            << "200x20" << 0 << 8 << o << 100 << QList<QRect>{{0, 0, 200, 20}} << 20;
        QTest::newRow("nach einem zu breiten folgt eine neue zeile")
            << "200x20 10x20" << 0 << 8 << o << 100 << QList<QRect>{{0, 0, 200, 20}, {0, 28, 10, 20}} << 48;
        QTest::newRow("rand")
            << "20x20" << 4 << 8 << o << 100 << QList<QRect>{{4, 4, 20, 20}} << 28;
        QTest::newRow("rand beim umbruch")
            << "50x20 50x20" << 4 << 8 << o << 115 << QList<QRect>{{4, 4, 50, 20}, {4, 32, 50, 20}} << 56;
        QTest::newRow("flaeche nicht im ursprung")
            << "50x20 50x20" << 0 << 8 << QPoint(10, 5) << 108 << QList<QRect>{{10, 5, 50, 20}, {68, 5, 50, 20}}
            << 20;
        QTest::newRow("feste luecke mit abstand auf beiden seiten")
            << "50x20 _20 50x20" << 0 << 8 << o << 500 << QList<QRect>{{0, 0, 50, 20}, {86, 0, 50, 20}} << 20;
        QTest::newRow("luecke am zeilenanfang rueckt ein")
            << "100x20 _20 50x20" << 0 << 8 << o << 120 << QList<QRect>{{0, 0, 100, 20}, {28, 28, 50, 20}} << 48;
        QTest::newRow("verstecktes element laesst zwei abstaende")
            << "50x20 h10x20 50x20" << 0 << 8 << o << 500 << QList<QRect>{{0, 0, 50, 20}, {66, 0, 50, 20}} << 20;
        QTest::newRow("schwanz buendig rechts in derselben zeile")
            << "60x20 | 40x20 40x20" << 0 << 8 << o << 300
            << QList<QRect>{{0, 0, 60, 20}, {212, 0, 40, 20}, {260, 0, 40, 20}} << 20;
        // 60 + 8 + 40 + 8 + 40 = 156: the tail ends exactly on the limit and stays in the row.
        QTest::newRow("schwanz fuellt den rest der zeile genau")
            << "60x20 | 40x20 40x20" << 0 << 8 << o << 156
            << QList<QRect>{{0, 0, 60, 20}, {68, 0, 40, 20}, {116, 0, 40, 20}} << 20;
        QTest::newRow("schwanz passt nicht dahinter: allein rechts in zeile zwei")
            << "60x20 | 40x20 40x20" << 0 << 8 << o << 150
            << QList<QRect>{{0, 0, 60, 20}, {62, 28, 40, 20}, {110, 28, 40, 20}} << 48;
        // 60 + 8 + 40 + 8 + 50 = 166 in 150: the tail's last item (a text with a shorter form)
        // gives up the 16 px it can spare above its least width, and the tail stays in the row;
        // one that can spare only 10 px leaves the tail to a new row.
        QTest::newRow("schwanz: letztes gibt breite her bis zu seinem minimum")
            << "60x20 | 40x20 50x20:20x20:100x20" << 0 << 8 << o << 150
            << QList<QRect>{{0, 0, 60, 20}, {68, 0, 40, 20}} << 20;
        QTest::newRow("schwanz: letztes kann nicht genug hergeben")
            << "60x20 | 40x20 50x20:40x20:100x20" << 0 << 8 << o << 150
            << QList<QRect>{{0, 0, 60, 20}, {52, 28, 40, 20}} << 48;
        QTest::newRow("schwanz breiter als die zeile: fliesst linksbuendig")
            << "60x20 | 40x20 40x20" << 0 << 8 << o << 80
            << QList<QRect>{{0, 0, 60, 20}, {0, 28, 40, 20}, {0, 56, 40, 20}} << 76;
        QTest::newRow("schwanz mit rand endet am inneren rand")
            << "60x20 | 40x20" << 4 << 8 << o << 300 << QList<QRect>{{4, 4, 60, 20}, {256, 4, 40, 20}} << 28;
        QTest::newRow("gemeinsame zeilenhoehe mit dem schwanz")
            << "60x30 | 40x20" << 0 << 8 << o << 300 << QList<QRect>{{0, 0, 60, 30}, {260, 5, 40, 20}} << 30;
        QTest::newRow("stretch vor allem: alles buendig rechts")
            << "| 40x20 40x20" << 0 << 8 << o << 300 << QList<QRect>{{212, 0, 40, 20}, {260, 0, 40, 20}} << 20;
        QTest::newRow("zweiter stretch aendert nichts")
            << "60x20 | 40x20 | 40x20" << 0 << 8 << o << 300
            << QList<QRect>{{0, 0, 60, 20}, {212, 0, 40, 20}, {260, 0, 40, 20}} << 20;
        QTest::newRow("stretch faktor ohne wirkung")
            << "60x20 |5 40x20 40x20" << 0 << 8 << o << 300
            << QList<QRect>{{0, 0, 60, 20}, {212, 0, 40, 20}, {260, 0, 40, 20}} << 20;
        QTest::newRow("stretch am ende: kein schwanz")
            << "50x20 50x20 |" << 0 << 8 << o << 300 << QList<QRect>{{0, 0, 50, 20}, {58, 0, 50, 20}} << 20;
    }
    void platzierung() {
        QFETCH(QString, aufbau);
        QFETCH(int, rand);
        QFETCH(int, abstand);
        QFETCH(QPoint, ursprung);
        QFETCH(int, breite);
        QFETCH(QList<QRect>, lagen);
        QFETCH(int, hoehe);

        Aufbau a(aufbau, rand, abstand);
        QCOMPARE(a.zeile->heightForWidth(breite), hoehe);
        a.zeile->setGeometry(QRect(ursprung, QSize(breite, 0)));
        QCOMPARE(a.lagen(), lagen);
        QCOMPARE(a.zeile->geometry(), QRect(ursprung, QSize(breite, 0)));
    }

    // Preferred size (one row, no minimum sizes) and minimum size (widest and tallest minimum).
    void groessen_data() {
        QTest::addColumn<QString>("aufbau");
        QTest::addColumn<int>("rand");
        QTest::addColumn<QSize>("wunsch");
        QTest::addColumn<QSize>("minimum");

        QTest::newRow("leer") << "" << 0 << QSize(0, 0) << QSize(-1, -1);
        QTest::newRow("leer mit rand") << "" << 4 << QSize(8, 8) << QSize(7, 7);
        QTest::newRow("stretch zaehlt nicht") << "50x20 | 30x40" << 0 << QSize(88, 40) << QSize(50, 40);
        QTest::newRow("mit rand") << "50x20 | 30x40" << 4 << QSize(96, 48) << QSize(58, 48);
        QTest::newRow("luecke") << "50x20 _20" << 0 << QSize(78, 20) << QSize(50, 20);
        QTest::newRow("verstecktes element kostet einen abstand")
            << "50x20 h30x40" << 0 << QSize(58, 20) << QSize(50, 20);
        QTest::newRow("wunsch durch maximum gekappt")
            << "60x20:10x10:50x30 5x5:5x5:5x5" << 0 << QSize(63, 20) << QSize(10, 10);
        QTest::newRow("wunsch ohne minimum")
            << "30x10:40x15:100x100" << 0 << QSize(30, 10) << QSize(40, 15);
    }
    void groessen() {
        QFETCH(QString, aufbau);
        QFETCH(int, rand);
        QFETCH(QSize, wunsch);
        QFETCH(QSize, minimum);

        Aufbau a(aufbau, rand);
        QCOMPARE(a.zeile->sizeHint(), wunsch);
        QCOMPARE(a.zeile->minimumSize(), minimum);
    }

    // The placement measure: preferred raised to the minimum, capped at the maximum; the probe
    // is also placed at exactly that size.
    void masse_data() {
        QTest::addColumn<QSize>("wunsch");
        QTest::addColumn<QSize>("mindestens");
        QTest::addColumn<QSize>("hoechstens");
        QTest::addColumn<QSize>("mass");

        QTest::newRow("gleich") << QSize(50, 20) << QSize(50, 20) << QSize(50, 20) << QSize(50, 20);
        QTest::newRow("minimum hebt") << QSize(30, 10) << QSize(40, 15) << QSize(100, 100) << QSize(40, 15);
        QTest::newRow("maximum kappt") << QSize(60, 20) << QSize(10, 10) << QSize(50, 30) << QSize(50, 20);
        QTest::newRow("maximum vor minimum") << QSize(30, 10) << QSize(40, 40) << QSize(35, 20) << QSize(35, 20);
        QTest::newRow("null") << QSize(0, 0) << QSize(0, 0) << QSize(0, 0) << QSize(0, 0);
    }
    void masse() {
        QFETCH(QSize, wunsch);
        QFETCH(QSize, mindestens);
        QFETCH(QSize, hoechstens);
        QFETCH(QSize, mass);

        auto* probe = new Probe(wunsch, mindestens, hoechstens);
        QCOMPARE(Flusszeile::_masse(probe), mass);
        Flusszeile zeile;
        zeile.addItem(probe);
        zeile.setGeometry(QRect(0, 0, 500, 100));
        QCOMPARE(probe->geometry(), QRect(QPoint(0, 0), mass));
    }

    void leere_zeile() {
        Aufbau ohne("");
        QCOMPARE(ohne.zeile->heightForWidth(100), 0);
        ohne.zeile->setGeometry(QRect(0, 0, 100, 50));
        Aufbau mit("", 4);
        QCOMPARE(mit.zeile->heightForWidth(100), 8);
    }

    void item_grenzen() {
        Aufbau a("10x10 10x10 10x10");
        QCOMPARE(a.zeile->itemAt(2)->widget(), a.alle[2]);
        QCOMPARE(a.zeile->itemAt(3), nullptr);
        QCOMPARE(a.zeile->itemAt(-1), nullptr);
        QCOMPARE(a.zeile->takeAt(5), nullptr);
        QCOMPARE(a.zeile->takeAt(-1), nullptr);
        QCOMPARE(a.zeile->count(), 3);

        std::unique_ptr<QLayoutItem> genommen(a.zeile->takeAt(1));
        QCOMPARE(genommen->widget(), a.alle[1]);
        QCOMPARE(a.zeile->count(), 2);
        QCOMPARE(a.zeile->itemAt(1)->widget(), a.alle[2]);
    }

    // The split stays where addStretch put it, whether the owner takes an item out or the
    // toolkit removes the item of a deleted widget.
    void trennung_bleibt_data() {
        QTest::addColumn<bool>("widget_loeschen");
        QTest::newRow("takeAt") << false;
        QTest::newRow("widget geloescht") << true;
    }
    void trennung_bleibt() {
        QFETCH(bool, widget_loeschen);
        Aufbau a("60x20 | 40x20 40x20");
        QCOMPARE(a.zeile->rechts_ab(), std::optional<int>(1));
        if (widget_loeschen) {
            delete a.alle[0];
        } else {
            delete a.zeile->takeAt(0);
            a.alle[0]->hide();
        }
        QCOMPARE(a.zeile->count(), 2);
        QCOMPARE(a.zeile->rechts_ab(), std::optional<int>(1));
        a.zeile->setGeometry(QRect(0, 0, 300, 0));
        QCOMPARE(a.alle[1]->geometry(), QRect(0, 0, 40, 20));
        QCOMPARE(a.alle[2]->geometry(), QRect(260, 0, 40, 20));
    }

    // Emptying the layout keeps the old split; only the owner's reset clears it.
    void leeren_und_neu_fuellen() {
        Aufbau a("60x20 | 40x20");
        while (a.zeile->count() > 0) delete a.zeile->takeAt(0);
        QCOMPARE(a.zeile->rechts_ab(), std::optional<int>(1));

        auto neu = [&] {
            auto* w = new QWidget;
            w->setFixedSize(40, 20);
            a.zeile->addWidget(w);
            w->show();
            return w;
        };
        QWidget* d = neu();
        QWidget* e = neu();
        a.zeile->setGeometry(QRect(0, 0, 300, 0));
        QCOMPARE(e->geometry().x(), 260);  // the stale split still acts

        while (a.zeile->count() > 0) delete a.zeile->takeAt(0);
        a.zeile->rechts_ab_zuruecksetzen();
        a.zeile->addWidget(d);
        a.zeile->addWidget(e);
        a.zeile->setGeometry(QRect(0, 0, 300, 0));
        QCOMPARE(d->geometry(), QRect(0, 0, 40, 20));
        QCOMPARE(e->geometry(), QRect(48, 0, 40, 20));
    }

    void hoehe_fuer_breite_bewegt_nichts() {
        Aufbau a("50x20 50x20");
        a.zeile->setGeometry(QRect(0, 0, 200, 0));
        const QList<QRect> vorher = a.lagen();
        QCOMPARE(a.zeile->heightForWidth(60), 48);
        QCOMPARE(a.lagen(), vorher);
    }

    // Stretch factor and alignment are only accepted, not passed on to the item.
    void dehnung_und_ausrichtung_ohne_wirkung() {
        QWidget wirt;
        auto* zeile = new Flusszeile(&wirt);
        auto* w = new QWidget;
        w->setFixedSize(50, 20);
        zeile->addWidget(w, 3, Qt::AlignRight);
        w->show();
        QCOMPARE(w->parentWidget(), &wirt);
        QCOMPARE(zeile->itemAt(0)->alignment(), Qt::Alignment());
        zeile->setGeometry(QRect(0, 0, 300, 40));
        QCOMPARE(w->geometry(), QRect(0, 0, 50, 20));
    }

    void items_werden_freigegeben() {
        int freigegeben = 0;
        {
            Flusszeile zeile;
            zeile.addItem(new Probe({1, 1}, {1, 1}, {1, 1}, &freigegeben));
            zeile.addItem(new Probe({1, 1}, {1, 1}, {1, 1}, &freigegeben));
        }
        QCOMPARE(freigegeben, 2);
    }

    // --- the area ---------------------------------------------------------------------------

    void bereich_neu() {
        Flussbereich bereich;
        QCOMPARE(bereich.parentWidget(), nullptr);
        QCOMPARE(bereich.layout(), bereich.zeile);
        QCOMPARE(bereich.zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(bereich.zeile->abstand(), 8);
        QVERIFY(bereich.hasHeightForWidth());
        QVERIFY(bereich.sizePolicy().hasHeightForWidth());
        QCOMPARE(bereich.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(QByteArray(bereich.metaObject()->className()), QByteArray("Flussbereich"));

        QWidget eltern;
        Flussbereich* mit = new Flussbereich(&eltern, 3, 5);
        QCOMPARE(mit->parentWidget(), &eltern);
        QCOMPARE(mit->zeile->contentsMargins(), QMargins(3, 3, 3, 3));
        QCOMPARE(mit->zeile->abstand(), 5);
    }

    void bereich_fuellen_und_groessen() {
        Flussbereich bereich(nullptr, 4);
        auto* a = new QWidget;
        a->setFixedSize(50, 20);
        auto* b = new QWidget;
        b->setFixedSize(30, 40);
        bereich.addWidget(a, 5, Qt::AlignRight);
        bereich.addStretch(2);
        bereich.addWidget(b);
        bereich.addSpacing(20);
        a->show();
        b->show();

        QCOMPARE(bereich.zeile->count(), 3);
        QCOMPARE(bereich.zeile->itemAt(0)->alignment(), Qt::Alignment());
        QCOMPARE(bereich.zeile->rechts_ab(), std::optional<int>(1));
        QCOMPARE(bereich.zeile->itemAt(2)->spacerItem()->sizeHint(), QSize(20, 1));
        QCOMPARE(bereich.sizeHint(), bereich.zeile->sizeHint());
        QCOMPARE(bereich.sizeHint(), QSize(50 + 30 + 20 + 16 + 8, 48));
        QCOMPARE(bereich.minimumSizeHint(), bereich.zeile->minimumSize());
        QCOMPARE(bereich.minimumSizeHint(), QSize(58, 48));
        for (int breite : {40, 120, 400}) QCOMPARE(bereich.heightForWidth(breite), bereich.zeile->heightForWidth(breite));
    }

    void knopfzeile_data() {
        QTest::addColumn<int>("leere_dazwischen");
        QTest::addColumn<int>("abstand");
        QTest::newRow("ohne leere, abstand 8") << 0 << 8;
        QTest::newRow("mit leerer, abstand 4") << 1 << 4;
    }
    void knopfzeile() {
        QFETCH(int, leere_dazwischen);
        QFETCH(int, abstand);

        auto* a = new QPushButton("a");
        auto* b = new QPushButton("b");
        std::unique_ptr<Flussbereich> bereich(
            leere_dazwischen ? theme::knopfzeile({a, nullptr, b}, abstand) : theme::knopfzeile({a, b}, abstand));
        QCOMPARE(bereich->parentWidget(), nullptr);
        QCOMPARE(bereich->zeile->abstand(), abstand);
        QCOMPARE(bereich->zeile->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(bereich->zeile->count(), 2);
        QCOMPARE(bereich->zeile->itemAt(0)->widget(), a);
        QCOMPARE(bereich->zeile->itemAt(1)->widget(), b);
        QCOMPARE(a->parentWidget(), bereich.get());
    }

    void knopfzeile_leer() {
        std::unique_ptr<Flussbereich> bereich(theme::knopfzeile({}));
        QCOMPARE(bereich->zeile->count(), 0);
        QCOMPARE(bereich->zeile->abstand(), 8);
        QVERIFY(bereich->hasHeightForWidth());
    }

    // The minimum height follows the rows at the current width, up and down again.
    void hoehe_folgt_der_breite() {
        QWidget wirt;
        wirt.resize(400, 200);
        auto* bereich = new Flussbereich(&wirt);
        for (int i = 0; i < 2; ++i) {
            auto* w = new QWidget;
            w->setFixedSize(50, 20);
            bereich->addWidget(w);
        }
        wirt.show();
        bereich->resize(108, 60);
        QCOMPARE(bereich->minimumHeight(), 20);
        bereich->resize(107, 60);
        QCOMPARE(bereich->minimumHeight(), 48);
        bereich->resize(108, 60);
        QCOMPARE(bereich->minimumHeight(), 20);
    }

    // A control that goes, hides or narrows leaves the width as it was: the area gives back
    // the row it no longer needs all the same, inside a parent layout as on its own.
    void hoehe_folgt_dem_inhalt_data() {
        QTest::addColumn<QString>("wie");
        QTest::newRow("versteckt") << "versteckt";
        QTest::newRow("entfernt") << "entfernt";
        QTest::newRow("schmaler") << "schmaler";
    }
    void hoehe_folgt_dem_inhalt() {
        QFETCH(QString, wie);
        QWidget fenster;
        Flussbereich* bereich = bereich_in_spalte(fenster, 2);
        QTRY_COMPARE(bereich->height(), 20);
        auto* breit = new QWidget;
        breit->setFixedSize(100, 20);
        bereich->addWidget(breit);
        QTRY_COMPARE(bereich->height(), 48);
        QTRY_COMPARE(bereich->minimumHeight(), 48);
        if (wie == u"versteckt") breit->hide();
        else if (wie == u"entfernt") delete breit;
        else breit->setFixedSize(2, 20);
        QTRY_COMPARE(bereich->minimumHeight(), 20);
        QTRY_COMPARE(bereich->height(), 20);
        QCOMPARE(bereich->width(), 120);
    }

    void hoehe_null_aendert_nichts() {
        QWidget wirt;
        wirt.resize(400, 200);
        auto* bereich = new Flussbereich(&wirt);
        bereich->setMinimumHeight(7);
        wirt.show();
        bereich->resize(100, 30);
        bereich->resize(150, 30);
        QCOMPARE(bereich->minimumHeight(), 7);
    }

    // Inside a parent layout the area gets the height its rows need at its width.
    void in_elternlayout() {
        QWidget fenster;
        Flussbereich* bereich = bereich_in_spalte(fenster, 3);
        QTRY_COMPARE(bereich->width(), 120);
        QTRY_COMPARE(bereich->height(), 48);
        QCOMPARE(bereich->zeile->itemAt(2)->geometry(), QRect(0, 28, 50, 20));
    }

    // A short row folds as few buttons as it needs, from the right, and unfolds them again on
    // a wider row; only while folding is allowed. Widths given as the row's full width with k
    // buttons folded, minus a few pixels.
    void falten_data() {
        QTest::addColumn<int>("stufe");
        QTest::addColumn<int>("weniger");
        QTest::addColumn<bool>("erlaubt");
        QTest::addColumn<int>("gefaltet");
        QTest::addColumn<bool>("einzeilig");
        QTest::newRow("passt genau") << 0 << 0 << true << 0 << true;
        QTest::newRow("ein pixel zu wenig") << 0 << 1 << true << 1 << true;
        QTest::newRow("zwei gefaltet passen genau") << 2 << 0 << true << 2 << true;
        QTest::newRow("zwei gefaltet und ein pixel zu wenig") << 2 << 1 << true << 3 << true;
        QTest::newRow("zu schmal auch gefaltet") << 4 << 30 << true << 4 << false;
        QTest::newRow("nicht erlaubt") << 4 << 30 << false << 0 << false;
    }
    void falten() {
        QFETCH(int, stufe);
        QFETCH(int, weniger);
        QFETCH(bool, erlaubt);
        QFETCH(int, gefaltet);
        QFETCH(bool, einzeilig);
        Faltzeile z;
        QVERIFY(z.breiten.at(4) < z.breiten.at(0));
        z.bereich->falten_erlauben(erlaubt);
        z.bereich->resize(z.breiten.at(stufe) - weniger, 60);
        QCOMPARE(z.gefaltet(), gefaltet);
        for (int i = 0; i < 4; ++i) QCOMPARE(z.knoepfe.at(i)->gefaltet(), i >= 4 - gefaltet);
        const int eine_zeile = z.knoepfe.first()->sizeHint().height();
        QCOMPARE(z.bereich->minimumHeight() == eine_zeile, einzeilig);
        // The captions stay the buttons' texts.
        QCOMPARE(z.knoepfe.at(3)->text(), QStringLiteral("Löschen"));

        z.bereich->resize(z.breiten.at(0), 60);
        QCOMPARE(z.gefaltet(), 0);
        QCOMPARE(z.bereich->minimumHeight(), eine_zeile);
        // Withdrawing the permission unfolds at once.
        z.bereich->resize(z.breiten.at(4), 60);
        QCOMPARE(z.gefaltet(), erlaubt ? 4 : 0);
        z.bereich->falten_erlauben(false);
        QCOMPARE(z.gefaltet(), 0);
    }

    // Folded, the button is as narrow as its icon and mark, gives up its caption's reserve and
    // takes it back when it unfolds; its tool tip names the caption before its own text.
    void faltknopf() {
        QWidget wirt;
        auto* knopf = new Faltknopf(QStringLiteral("Ansichten  \u25BE"), &wirt);
        knopf->setToolTip(QStringLiteral("Gespeicherte Ansichten öffnen"));
        knopf->setMinimumWidth(180);
        wirt.show();
        const int voll = knopf->sizeHint().width();

        // Without an icon for the folded form the button keeps its caption.
        knopf->falten(true);
        QCOMPARE(knopf->sizeHint().width(), voll);
        knopf->falten(false);

        knopf->faltform_setzen(probesymbol(), QStringLiteral("\u25BE"));
        knopf->falten(true);
        const int schmal = knopf->sizeHint().width();
        QVERIFY2(schmal < voll && schmal >= 16, qPrintable(QStringLiteral("%1 of %2").arg(schmal).arg(voll)));
        QCOMPARE(knopf->minimumWidth(), 0);
        QCOMPARE(knopf->text(), QStringLiteral("Ansichten  \u25BE"));

        QHelpEvent frage(QEvent::ToolTip, QPoint(2, 2), knopf->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(knopf, &frage);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Ansichten\nGespeicherte Ansichten öffnen"));
        QToolTip::hideText();

        knopf->falten(false);
        QCOMPARE(knopf->minimumWidth(), 180);
        QCOMPARE(knopf->sizeHint().width(), voll);
    }

    void lesbare_beschriftung_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lesbar");
        QTest::newRow("menü") << QStringLiteral("Preise aktualisieren  \u25BE") << QStringLiteral("Preise aktualisieren");
        QTest::newRow("doppeltes und") << QStringLiteral("AGB && Datenschutz") << QStringLiteral("AGB & Datenschutz");
        QTest::newRow("kürzel") << QStringLiteral("&Datei") << QStringLiteral("Datei");
        QTest::newRow("und am ende") << QStringLiteral("A &") << QStringLiteral("A");
        QTest::newRow("schlicht") << QStringLiteral("Löschen") << QStringLiteral("Löschen");
    }
    void lesbare_beschriftung() {
        QFETCH(QString, text);
        QFETCH(QString, lesbar);
        QCOMPARE(Faltknopf::lesbare_beschriftung(text), lesbar);
    }

    // Under either theme's sheet the area paints no surface: the bar behind it shows through.
    void hintergrund_durchsichtig_data() {
        QTest::addColumn<bool>("dunkel");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }
    void hintergrund_durchsichtig() {
        QFETCH(bool, dunkel);
        const testbib::Datenordner ordner;  // the sheet writes its glyph files
        qApp->setStyleSheet(theme::stylesheet(dunkel));
        QWidget leiste;
        leiste.setObjectName("leiste");
        leiste.setAttribute(Qt::WA_StyledBackground);
        leiste.setStyleSheet("#leiste { background-color: #ff00ff; }");
        auto* bereich = new Flussbereich(&leiste);
        bereich->addWidget(new QLabel("Text"));
        leiste.resize(300, 60);
        bereich->setGeometry(0, 0, 300, 60);
        const QImage bild = leiste.grab().toImage();
        qApp->setStyleSheet(QString());
        // Right of the label, inside the area.
        QCOMPARE(bild.pixelColor(250, 30).name(), QString("#ff00ff"));
        QCOMPARE(bild.pixelColor(2, 55).name(), QString("#ff00ff"));
    }
};

QTEST_MAIN(TestFluss)
#include "test_fluss.moc"
