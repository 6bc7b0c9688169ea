// The notices of the main window's server services without the main window: a check's
// result on the button, the bar and the critical box, marking read with 500 stored ids, the
// list after a manual check, failed checks, and the button while a check runs.

#include "auftraege/auftraege.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/pumpen.h"
#include "db/datenbank.h"
#include "mitteilungen/mitteilungsleiste.h"
#include "serverdienste/serverdienste.h"
#include "symbole/symbole.h"
#include "theme/farben.h"

#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>

using basis::Json;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

Json mitteilung(const char* id, const char* wichtigkeit, const char* titel, const char* link = "") {
    return Json{{"id", id},       {"titel", titel}, {"text", std::string("Text zu ") + titel}, {"wichtigkeit", wichtigkeit},
                {"von", "2026-01-01"}, {"bis", "2026-01-31"}, {"link", link}};
}

// Three active notices in delivery order, one of them critical.
Json drei() {
    return Json::array({mitteilung("k1", "kritisch", "Sicherheitslücke", "https://example.org/k1"),
                        mitteilung("w1", "warnung", "Wartung"), mitteilung("i1", "info", "Neu: Ansicht")});
}

QImage bild(const QIcon& icon) { return icon.pixmap(17, 17).toImage(); }

}  // namespace

class TestServerdiensteMitteilungen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<QWidget> fenster;
    QPushButton* knopf = nullptr;
    mitteilungen::Mitteilungsleiste* leiste = nullptr;
    std::unique_ptr<serverdienste::Serverdienste> dienste;

    db::Datenbank& db() { return *datenbank; }
    QLabel* leistentext() { return leiste->findChild<QLabel*>(s("mitteilungs_text")); }
    QPushButton* gelesen_knopf() { return leiste->findChild<QPushButton*>(s("btn_mitteilung_schliessen")); }
    Json gelesene() { return mitteilungen::gelesene_ids(db()); }

    // The service answers with `liste`, or fails with `fehler` when that is not empty.
    void dienst(const Json& liste, const QString& fehler = QString()) {
        auftraege::auftragsdienste().mitteilungen_laden = [liste, fehler] {
            if (!fehler.isEmpty()) throw basis::Laufzeitfehler(fehler);
            return liste;
        };
    }
    bool abwarten() {
        return testbib::pumpen(*uhr, [&] { return !dienste->mitteilungen_laufen(); });
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        antworten = std::make_unique<testbib::Antworten>();
        fenster = std::make_unique<QWidget>();
        auto* aufbau = new QVBoxLayout(fenster.get());
        knopf = new QPushButton(fenster.get());
        aufbau->addWidget(knopf);
        dienste = std::make_unique<serverdienste::Serverdienste>(fenster.get(), db(), s("https://dienste.test"));
        leiste = dienste->mitteilungen_einrichten(fenster.get(), knopf, []() -> const theme::Palette& { return theme::HELL; });
        QVERIFY(leiste);
        aufbau->addWidget(leiste);
        fenster->show();
    }
    void cleanup() {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
        dienste.reset();
        fenster.reset();
        antworten.reset();
        uhr.reset();
        datenbank.reset();
        ordner.reset();
    }

    // A manual check without active notices: button enabled again, plain tooltip and quiet
    // icon, the bar hidden, and the list says that there are none.
    void manuell_ohne_mitteilungen() {
        dienst(Json::array());
        dienste->mitteilungen_anzeigen();
        QVERIFY(!knopf->isEnabled());
        QCOMPARE(knopf->toolTip(), s("Mitteilungen werden aktualisiert …"));
        // A theme change meanwhile repaints the button without ending that state.
        dienste->_mitteilungsknopf_zeichnen();
        QCOMPARE(knopf->toolTip(), s("Mitteilungen werden aktualisiert …"));
        QVERIFY(abwarten());
        QVERIFY(knopf->isEnabled());
        QCOMPARE(knopf->toolTip(), s("Mitteilungen"));
        QCOMPARE(bild(knopf->icon()), bild(symbole::symbol(s("mitteilungen"), theme::HELL.at(s("schrift_leise")), 17)));
        QVERIFY(leiste->isHidden());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().at(0).titel, s("Mitteilungen"));
        QCOMPARE(antworten->gefragt().at(0).text, s("Derzeit gibt es keine aktiven Mitteilungen."));
        QVERIFY(db().einstellung(s("mitteilungen_letzte_pruefung")).startsWith(s("2026-01-15T10:0")));
    }

    // Three notices, the critical one first, the warning read earlier among 500 stored ids:
    // the count is 3, the critical notice takes the bar and asks once, then the list shows
    // all three, the read one included. Marking the critical one read drops the oldest id.
    void drei_mitteilungen_und_500_gelesene() {
        Json alt = Json::array();
        for (int i = 0; i < 499; ++i) alt.push_back("alt" + std::to_string(i));
        alt.push_back("w1");
        db().einstellung_setzen(s("mitteilungen_gelesen"), basis::json_qtext(alt, basis::JsonStil::python));
        dienst(drei());
        antworten->knopf_nummer(1);  // the critical box: OK
        dienste->mitteilungen_anzeigen();
        QVERIFY(abwarten());
        QCOMPARE(dienste->mitteilungen_anzahl(), 3);
        QCOMPARE(knopf->toolTip(), s("Mitteilungen (3)"));
        QCOMPARE(bild(knopf->icon()), bild(symbole::symbol(s("mitteilungen"), theme::HELL.at(s("akzent")), 17)));
        QCOMPARE(dienste->mitteilungen_offen().size(), std::size_t(2));
        QVERIFY(leiste->isVisible());
        QCOMPARE(leistentext()->text(), s("●  Sicherheitslücke\nText zu Sicherheitslücke"));

        // The critical box first, then the list of all three.
        QCOMPARE(antworten->gefragt().size(), 2);
        QCOMPARE(antworten->gefragt().at(0).titel, s("Wichtige Mitteilung"));
        QCOMPARE(antworten->gefragt().at(0).knoepfe, (QStringList{s("Weitere Informationen"), s("OK")}));
        QVERIFY(antworten->geoeffnet().isEmpty());
        const QString trenner = s("\n\n") + QString(12, QChar(0x2014)) + s("\n\n");
        QCOMPARE(antworten->gefragt().at(1).titel, s("Mitteilungen"));
        QCOMPARE(antworten->gefragt().at(1).text,
                 s("Sicherheitslücke\nText zu Sicherheitslücke\n2026-01-01 – 2026-01-31\nhttps://example.org/k1") + trenner +
                     s("Wartung\nText zu Wartung\n2026-01-01 – 2026-01-31") + trenner +
                     s("Neu: Ansicht\nText zu Neu: Ansicht\n2026-01-01 – 2026-01-31"));

        // A theme change redraws the same notice without a second box.
        dienste->_mitteilung_anzeigen();
        QCOMPARE(antworten->gefragt().size(), 2);

        gelesen_knopf()->click();
        const Json neu = gelesene();
        QCOMPARE(neu.size(), std::size_t(500));
        QVERIFY(neu.front() == Json("alt1"));
        QVERIFY(neu.back() == Json("k1"));
        QCOMPARE(leistentext()->text(), s("ℹ  Neu: Ansicht\nText zu Neu: Ansicht"));
        // Marking read changes neither the count nor the button.
        QCOMPARE(dienste->mitteilungen_anzahl(), 3);
        QCOMPARE(knopf->toolTip(), s("Mitteilungen (3)"));
        // Standard separators, non-ASCII escaped.
        QVERIFY(db().einstellung(s("mitteilungen_gelesen")).startsWith(s(R"(["alt1", "alt2", )")));
    }

    // An unread critical notice asks again after every successful check; of two, only the
    // first asks at once, the second when the first was read.
    void kritische_kaesten() {
        dienst(Json::array({mitteilung("k1", "kritisch", "Eins"), mitteilung("k2", "kritisch", "Zwei")}));
        dienste->_mitteilungen_pruefen();
        QVERIFY(abwarten());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().at(0).text, s("Eins"));
        QCOMPARE(antworten->gefragt().at(0).informativ, s("Text zu Eins"));
        dienste->_mitteilungen_pruefen(true);
        QVERIFY(abwarten());
        QCOMPARE(antworten->gefragt().size(), 2);
        QCOMPARE(antworten->gefragt().at(1).text, s("Eins"));
        gelesen_knopf()->click();
        QCOMPARE(antworten->gefragt().size(), 3);
        QCOMPARE(antworten->gefragt().at(2).text, s("Zwei"));
        // Automatic checks show no list.
        for (const auto& g : antworten->gefragt()) QCOMPARE(g.titel, s("Wichtige Mitteilung"));
    }

    // A read list that is no JSON list counts as nothing read; marking read then stores a
    // valid list with just that id (escaped).
    void unlesbare_gelesen_liste_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("Objekt") << s("{}");
        QTest::newRow("kein JSON") << s("gelesen: a");
        QTest::newRow("leer") << s("");
    }
    void unlesbare_gelesen_liste() {
        QFETCH(QString, gespeichert);
        db().einstellung_setzen(s("mitteilungen_gelesen"), gespeichert);
        dienst(Json::array({mitteilung("ü1", "info", "Eins"), mitteilung("a", "info", "Zwei")}));
        dienste->_mitteilungen_pruefen();
        QVERIFY(abwarten());
        QCOMPARE(dienste->mitteilungen_offen().size(), std::size_t(2));
        gelesen_knopf()->click();
        QCOMPARE(db().einstellung(s("mitteilungen_gelesen")), s(R"(["\u00fc1"])"));
    }

    // A failed check keeps count, icon, bar and stamp, the tool tip without the count; only a
    // manual one warns, with the error's own text.
    void fehlgeschlagen_data() {
        QTest::addColumn<bool>("manuell");
        QTest::newRow("automatisch") << false;
        QTest::newRow("manuell") << true;
    }
    void fehlgeschlagen() {
        QFETCH(bool, manuell);
        dienst(drei());
        antworten->knopf_nummer(1);
        dienste->_mitteilungen_pruefen();
        QVERIFY(abwarten());
        const QString stempel = db().einstellung(s("mitteilungen_letzte_pruefung"));
        const int vorher = antworten->gefragt().size();
        uhr->vorspulen(31 * 60 * 1000);
        dienst(Json::array(), s("Mitteilungsserver ist nicht erreichbar. <b>x</b>"));
        if (manuell) dienste->mitteilungen_anzeigen();
        else dienste->_mitteilungen_pruefen();
        QVERIFY(dienste->mitteilungen_laufen());
        QVERIFY(abwarten());
        QVERIFY(knopf->isEnabled());
        QCOMPARE(dienste->mitteilungen_anzahl(), 3);
        QCOMPARE(knopf->toolTip(), s("Mitteilungen"));
        QCOMPARE(bild(knopf->icon()), bild(symbole::symbol(s("mitteilungen"), theme::HELL.at(s("akzent")), 17)));
        QVERIFY(leiste->isVisible());
        QVERIFY(leistentext()->text().startsWith(s("●  Sicherheitslücke")));
        QCOMPARE(db().einstellung(s("mitteilungen_letzte_pruefung")), stempel);
        QCOMPARE(antworten->gefragt().size(), vorher + (manuell ? 1 : 0));
        if (manuell) {
            QCOMPARE(antworten->gefragt().last().titel, s("Mitteilungen nicht abrufbar"));
            QCOMPARE(antworten->gefragt().last().text, s("Mitteilungsserver ist nicht erreichbar. <b>x</b>"));
            QCOMPARE(antworten->gefragt().last().meldungsart, rueckfrage::Art::warnung);
        }
    }

    // The button pressed while an automatic check runs: a box, no second job, and when that
    // check ends neither a warning nor a list.
    void knopf_waehrend_automatischer_pruefung() {
        auto halt = std::make_shared<QSemaphore>();
        std::atomic<int> abrufe{0};
        auftraege::auftragsdienste().mitteilungen_laden = [halt, &abrufe] {
            ++abrufe;
            halt->acquire();
            return Json::array({mitteilung("i1", "info", "Eins")});
        };
        dienste->_mitteilungen_pruefen();
        QVERIFY(dienste->mitteilungen_laufen());
        dienste->mitteilungen_anzeigen();
        QVERIFY(knopf->isEnabled());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().at(0).text, s("Mitteilungen werden bereits abgerufen."));
        halt->release();
        QVERIFY(abwarten());
        QCOMPARE(abrufe.load(), 1);
        QCOMPARE(antworten->gefragt().size(), 1);
        QVERIFY(leistentext()->text().startsWith(s("ℹ  Eins")));
    }

    // Before any check a theme change leaves the bar hidden.
    void thema_vor_der_ersten_pruefung() {
        dienste->_mitteilung_anzeigen();
        QVERIFY(leiste->isHidden());
        dienste->_mitteilungsknopf_zeichnen();
        QCOMPARE(knopf->toolTip(), s("Mitteilungen"));
    }
};

QTEST_MAIN(TestServerdiensteMitteilungen)
#include "test_serverdienste_mitteilungen.moc"
