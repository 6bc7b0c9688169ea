// The run summary bar's category filter, owned by the run control: a chip restricts the list
// before the article page is shown and the list reloaded, and the status line's filter
// message gives way only to the end of that filter.

#include "laufsteuerung/laufleiste.h"
#include "laufsteuerung/laufsteuerung.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using laufsteuerung::Anbindung;
using laufsteuerung::Laufsteuerung;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString GEFILTERT = QStringLiteral("Ergebnis der letzten Abfrage gefiltert: ");

// A window stand-in with the status line and the bar, and a run control that records what
// it asks of the list.
struct Umfeld {
    QWidget fenster;
    QLabel* meldung = new QLabel(&fenster);
    laufsteuerung::Laufleiste* leiste = new laufsteuerung::Laufleiste(&fenster);
    QStringList protokoll;
    bool filter_aktiv = false;
    std::unique_ptr<Laufsteuerung> steuerung;

    Umfeld() {
        Anbindung a;
        a.fenster = &fenster;
        a.meldung = meldung;
        a.laufleiste = leiste;
        a.lauf_filter_setzen = [this](const QSet<qint64>& ids, const QString& name) {
            QList<qint64> liste(ids.begin(), ids.end());
            std::sort(liste.begin(), liste.end());
            QStringList zahlen;
            for (qint64 id : liste) zahlen << QString::number(id);
            protokoll << s("filter ") + zahlen.join(u',') + s(" ") + name;
        };
        a.lauf_filter_aktiv = [this] { return filter_aktiv; };
        a.artikelseite_zeigen = [this] { protokoll << s("artikelseite"); };
        a.tabelle_laden = [this] { protokoll << s("laden"); };
        steuerung = std::make_unique<Laufsteuerung>(std::move(a));
    }
};

}  // namespace

class TestLauffilter : public QObject {
    Q_OBJECT

private slots:
    // The bar needs no other wiring: the run control connects its chips when it is made.
    void chip_filtert_die_liste() {
        Umfeld u;
        u.leiste->kategorien_setzen({{s("geaendert"), {7, 3}}, {s("alle"), {1, 3, 7}}});
        u.leiste->chip(s("geaendert"))->setText(s("Preis/Wert geändert  2"));
        u.leiste->chip(s("geaendert"))->click();
        QCOMPARE(u.protokoll, (QStringList{s("filter 3,7 Preis/Wert geändert"), s("artikelseite"), s("laden")}));
        QCOMPARE(u.meldung->text(), GEFILTERT + s("Preis/Wert geändert"));
    }

    void meldung_nach_dem_laden_data() {
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("nachher");
        const QString eigene = GEFILTERT + s("Bild fehlt");
        QTest::newRow("Filter besteht") << true << eigene << eigene;
        QTest::newRow("Filter aufgehoben") << false << eigene << s("Filter „Letzte Abfrage“ aufgehoben.");
        QTest::newRow("spätere Meldung") << false << s("Eine andere Meldung.") << s("Eine andere Meldung.");
        QTest::newRow("nur enthalten") << false << s("Hinweis: ") + eigene << s("Hinweis: ") + eigene;
        QTest::newRow("schon aufgehoben") << false << s("Filter „Letzte Abfrage“ aufgehoben.")
                                         << s("Filter „Letzte Abfrage“ aufgehoben.");
    }
    void meldung_nach_dem_laden() {
        QFETCH(bool, aktiv);
        QFETCH(QString, vorher);
        QFETCH(QString, nachher);
        Umfeld u;
        u.filter_aktiv = aktiv;
        u.meldung->setText(vorher);
        u.steuerung->_lauf_filter_meldung_pruefen();
        QCOMPARE(u.meldung->text(), nachher);
        // Twice in a row changes nothing more.
        u.steuerung->_lauf_filter_meldung_pruefen();
        QCOMPARE(u.meldung->text(), nachher);
        QVERIFY(u.protokoll.isEmpty());
    }
};

QTEST_MAIN(TestLauffilter)
#include "test_lauffilter.moc"
