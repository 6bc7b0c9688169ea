// Quitting without a window manager: Ctrl+Q and the header's quit button end the program from
// the main window, from a work window beside it and during a tour, also where closing the
// window only hides it in the tray for the schedule; nothing is asked and nothing is hidden.
#include "ablage/ablage.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"
#include "rundgang/rundgang.h"
#include "theme/farben.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

void vorher_einstellen(const std::map<QString, QString>& werte) {
    db::Datenbank d;
    for (const auto& [schluessel, wert] : werte) d.einstellung_setzen(schluessel, wert);
    d.schliessen();
}

class StilleAblage final : public ablage::Ablage {
public:
    using Ablage::Ablage;
    bool gezeigt = false;
    int nachrichten = 0;
    void tooltip_setzen(const QString&) override {}
    void zeigen() override { gezeigt = true; }
    void verbergen() override { gezeigt = false; }
    bool sichtbar() const override { return gezeigt; }
    void nachricht(const QString&, const QString&, QSystemTrayIcon::MessageIcon, int) override { ++nachrichten; }

protected:
    void menue_anbinden(QMenu*) override {}
};

class Fabrik final : public ablage::Ablagefabrik {
public:
    explicit Fabrik(bool da) : da_(da) { ablage::ablagefabrik_setzen(this); }
    ~Fabrik() override { ablage::ablagefabrik_setzen(nullptr); }
    bool verfuegbar() const override { return da_; }
    ablage::Ablage* erzeugen(const QIcon&, QObject* eltern) override {
        letzte = new StilleAblage(eltern);
        return letzte;
    }
    QPointer<StilleAblage> letzte;

private:
    bool da_;
};

enum class Weg { taste, taste_im_arbeitsfenster, taste_im_rundgang, taste_ohne_aktives_fenster, knopf };

}  // namespace

Q_DECLARE_METATYPE(Weg)

class TestBeendenTaste : public QObject {
    Q_OBJECT

private slots:
    void beendet_data() {
        QTest::addColumn<Weg>("weg");
        QTest::addColumn<bool>("ablage");
        QTest::addColumn<QString>("zeitplan");
        // With the schedule on and the tray there, closing the window would only hide it.
        QTest::newRow("Strg+Q, Ablage und Zeitplan") << Weg::taste << true << s("1");
        QTest::newRow("Strg+Q, ohne Ablage") << Weg::taste << false << s("0");
        QTest::newRow("Strg+Q im Arbeitsfenster") << Weg::taste_im_arbeitsfenster << true << s("1");
        QTest::newRow("Strg+Q im Rundgang") << Weg::taste_im_rundgang << true << s("1");
        // Without a window manager no window is active again once a dialog has closed.
        QTest::newRow("Strg+Q ohne aktives Fenster") << Weg::taste_ohne_aktives_fenster << true << s("1");
        QTest::newRow("Knopf, Ablage und Zeitplan") << Weg::knopf << true << s("1");
    }
    void beendet() {
        QFETCH(Weg, weg);
        QFETCH(bool, ablage);
        QFETCH(QString, zeitplan);
        testbib::Datenordner ordner;
        // Closing asks first; the quit command does not.
        vorher_einstellen({{s("in_ablage_minimieren"), s("1")},
                           {s("zeitplan_aktiv"), zeitplan},
                           {s("schliessen_bestaetigen"), s("1")},
                           {s("tour_gemacht"), s("1")}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        antworten.knopf_nummer(1);  // a question, if one came, would keep the window open
        Fabrik fabrik(ablage);
        Hauptfenster fenster(false);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);

        QWidget arbeitsfenster;
        auto* feld = new QLineEdit(&arbeitsfenster);
        QPointer<rundgang::Rundgang> tour;
        QWidget* ziel = &fenster;
        if (weg == Weg::taste_im_arbeitsfenster) {
            arbeitsfenster.show();
            arbeitsfenster.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&arbeitsfenster));
            feld->setFocus();
            ziel = feld;
        } else if (weg == Weg::taste_ohne_aktives_fenster) {
            arbeitsfenster.show();
            arbeitsfenster.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&arbeitsfenster));
            arbeitsfenster.hide();
            QTRY_VERIFY(!QApplication::activeWindow());
            ziel = fenster.focusWidget() ? fenster.focusWidget() : &fenster;
        } else if (weg == Weg::taste_im_rundgang) {
            tour = new rundgang::Rundgang(&fenster, {{[&fenster] { return fenster.findChild<QWidget*>(QStringLiteral("btn_einstellungen")); }, s("T"), s("X"), {}}},
                                          theme::palette(false));
            tour->starten();
            QVERIFY(tour->isVisible());
            ziel = fenster.focusWidget();
        }
        uhr.zuruecksetzen_protokoll();
        if (weg == Weg::knopf) {
            QPushButton* knopf = fenster.findChild<QPushButton*>(s("btn_beenden"));
            QVERIFY(knopf && knopf->isVisible());
            knopf->click();
        } else {
            QTest::keyClick(ziel, Qt::Key_Q, Qt::ControlModifier);
        }

        QCOMPARE(beenden.count(), 1);
        QVERIFY(!fenster.isVisible());
        QVERIFY(!fenster.db->con.offen());
        QVERIFY(antworten.gefragt().isEmpty());
        if (fabrik.letzte) {
            QCOMPARE(fabrik.letzte->nachrichten, 0);
            QVERIFY(!fabrik.letzte->gezeigt);
        }
        // The other windows go with it; the application's quit follows on the next turn.
        QVERIFY(!arbeitsfenster.isVisible());
        QCOMPARE(uhr.registrierte(), QList<int>{0});
    }
};

QTEST_MAIN(TestBeendenTaste)
#include "test_beenden_taste.moc"
