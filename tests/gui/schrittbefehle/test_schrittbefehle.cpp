// The undo commands: the back button follows the history, and nothing is taken back while a
// price run is going on (the button stays disabled, the command explains itself).

#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"
#include "schrittbefehle/schrittbefehle.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

class TestSchrittbefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    std::unique_ptr<QPushButton> knopf;
    std::unique_ptr<schrittbefehle::Schrittbefehle> befehle;
    bool laeuft = false;
    QStringList gemeldet;
    qint64 id = 0;

    QString bezeichnung() { return db::als_text(db->con.wert(u"SELECT bezeichnung FROM artikel WHERE id = ?", {id})); }
    static void mit_und_ohne_abruf() {
        QTest::addColumn<bool>("lauf");
        QTest::newRow("ohne Abruf") << false;
        QTest::newRow("während eines Abrufs") << true;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.bezeichnung = s("Alt");
        neu.url = s("https://www.shop-a.test/a");
        id = db->artikel_anlegen(neu);
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        knopf = std::make_unique<QPushButton>();
        laeuft = false;
        gemeldet.clear();
        schrittbefehle::Schrittbefehle::Anbindung a;
        a.melden = [this](const QString& text) { gemeldet << text; };
        a.lauf_aktiv = [this] { return laeuft; };
        befehle = std::make_unique<schrittbefehle::Schrittbefehle>(*schritte, knopf.get(), std::move(a));
        befehle->_zurueck_anzeigen();
    }
    void cleanup() {
        befehle.reset();
        knopf.reset();
        schritte.reset();
        db.reset();
        ordner.reset();
    }

    void knopf_folgt_dem_verlauf_data() { mit_und_ohne_abruf(); }
    void knopf_folgt_dem_verlauf() {
        QFETCH(bool, lauf);
        QVERIFY(!knopf->isEnabled());
        QCOMPARE(knopf->toolTip(), s("Es gibt nichts zurückzunehmen."));
        laeuft = lauf;
        // A command that completes its step during a run (acknowledging changes) must not
        // bring the button back.
        const auto e = befehle->_schritt_merken(s("Bezeichnung geändert"), QList<qint64>{id});
        db->artikel_aktualisieren(id, {{s("bezeichnung"), s("Neu")}});
        befehle->_schritt_abschliessen(e);
        QCOMPARE(knopf->isEnabled(), !lauf);
        QCOMPARE(knopf->toolTip(), s("Zurücknehmen: Bezeichnung geändert (Strg+Z)"));
    }

    void zurueck_nur_ohne_abruf_data() { mit_und_ohne_abruf(); }
    void zurueck_nur_ohne_abruf() {
        QFETCH(bool, lauf);
        const auto e = befehle->_schritt_merken(s("Bezeichnung geändert"), QList<qint64>{id});
        db->artikel_aktualisieren(id, {{s("bezeichnung"), s("Neu")}});
        befehle->_schritt_abschliessen(e);
        laeuft = lauf;
        testbib::Antworten antworten;
        antworten.knopf(QMessageBox::Yes);
        befehle->schritt_zurueck();
        QCOMPARE(antworten.gefragt().size(), 1);
        if (lauf) {
            QCOMPARE(antworten.gefragt().front().titel, s("Abruf läuft"));
            QCOMPARE(bezeichnung(), s("Neu"));
            QVERIFY(schritte->moeglich());
            QVERIFY(gemeldet.isEmpty());
        } else {
            QCOMPARE(antworten.gefragt().front().titel, s("Rückgängig"));
            QCOMPARE(bezeichnung(), s("Alt"));
            QVERIFY(!schritte->moeglich());
            QVERIFY(!knopf->isEnabled());
            QCOMPARE(gemeldet, QStringList{s("Zurückgenommen: Bezeichnung geändert")});
        }
    }
};

QTEST_MAIN(TestSchrittbefehle)
#include "test_schrittbefehle.moc"
