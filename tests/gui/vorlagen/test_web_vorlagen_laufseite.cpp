// The template manager's run side with real template runs over the test web: a checking
// transfer that runs to its end and leaves nothing to decide, the stop button and the close
// paths (Escape included) during a run, which end the run and its report before they return,
// and a double click during a run, which opens nothing.

#include "basis/json.h"
#include "basis/uhr.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "kontoschutz/kontoschutz.h"
#include "vorlagen/vorlagen_dialog.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include "bib/antworten.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using basis::Json;
using db::Datenbank;
using vorlagen::VorlagenDialog;
using vorlagenlauf::Vorlagenlauf;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const char* HOST = "https://www.vorlagen-lauf.test/";

}  // namespace

class TestWebVorlagenLaufseite : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<VorlagenDialog> dlg;
    qint64 erster = 0;

    qint64 quelle(const char* nummer, const char* seite) {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s("Becher");
        neu.url = s(HOST) + s(seite);
        neu.felder = Json::array({Json{{"name", "Preis"}, {"selektor", ""}, {"ist_preis", true}}});
        return db->artikel_anlegen(neu);
    }
    // The checking transfer over all sources of the host.
    void starten() {
        QVERIFY(dlg->shop_waehlen(s("vorlagen-lauf.test")));
        antworten->knopf_nummer(0);  // only the open ones: all of them
        dlg->pruefend_uebertragen();
        QVERIFY(dlg->lauf);
    }

private slots:
    void initTestCase() {
        // A product page that answers only after a long while: a run is surely mid-load there.
        testbib::testweb().handler(s("www.vorlagen-lauf.test"), s("/langsam.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><h1>Becher</h1><div class='preis'>9,90 €</div></body></html>"));
            a.verzoegerung_ms = 8000;
            return a;
        });
    }
    void init() {
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
        testbib::testweb().anfragen_leeren();
        ordner = std::make_unique<QTemporaryDir>();
        uhr = std::make_unique<basis::TestUhr>();
        db = std::make_unique<Datenbank>(ordner->filePath(s("test.db")));
        db->einstellung_setzen(s("warte_ms"), s("50"));
        db->einstellung_setzen(s("nachfassen_ms"), s("200"));
        db->einstellung_setzen(s("pause_ms"), s("0"));
        erster = quelle("VL-1", "einzel1.html");
        quelle("VL-2", "einzel2.html");
        db->variante_speichern(s("vorlagen-lauf.test"), s("einzel"),
                               Json::array({Json{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}}}),
                               s("einzel"));
        antworten = std::make_unique<testbib::Antworten>();
        dlg = std::make_unique<VorlagenDialog>(*db);
    }
    void cleanup() {
        dlg.reset();
        antworten.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // Both pages fit the template: the run ends by itself, the dialog is idle, the summary
    // names the template, nothing is left to decide and no box comes up.
    void lauf_bis_zum_ende() {
        starten();
        QPointer<QObject> l = dlg->lauf;
        QVERIFY(testbib::pumpen(*uhr, [&] { return !dlg->lauf; }, 60000));
        QCOMPARE(dlg->status->text(), s("Bei 2 von 2 Artikeln Preisstellen-Vorlage erkannt: 2× „einzel“"));
        QVERIFY(dlg->btn_auto->isEnabled());
        QVERIFY(dlg->balken->isHidden());
        QCOMPARE(dlg->problemliste->count(), 0);
        QCOMPARE(antworten->gefragt().size(), 1);  // only the start question
        QCOMPARE(db::text_oder(*db->artikel(erster), u"vorlage_name"), s("einzel"));
        QVERIFY(dlg->geaendert);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!l);
    }

    // The stop button, closing the window and Escape during a page load: the run has ended
    // and its report is shown by the time the call returns.
    void stoppen_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("stoppknopf") << s("stopp");
        QTest::newRow("schliessen") << s("schliessen");
        QTest::newRow("escape") << s("escape");
    }
    void stoppen() {
        QFETCH(QString, weg);
        quelle("VL-3", "langsam.html");
        dlg->show();
        starten();
        // The first two articles are done, the third one is loading.
        QVERIFY(testbib::pumpen(*uhr, [&] { return dlg->status->text().startsWith(s("2 von 3 geprüft")); }, 60000));
        QVERIFY(dlg->lauf);
        QTest::qWait(300);
        if (weg == u"stopp")
            dlg->btn_stopp->click();
        else if (weg == u"schliessen")
            dlg->close();
        else
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QVERIFY(!dlg->lauf);
        QVERIFY(dlg->status->text().endsWith(s(" (abgebrochen)")));
        QVERIFY(dlg->status->text().startsWith(s("Bei 2 von 2 Artikeln")));
        QVERIFY(dlg->balken->isHidden());
        QVERIFY(dlg->knoepfe->isEnabled());
        QCOMPARE(dlg->isVisible(), weg == u"stopp");
        QCOMPARE(antworten->gefragt().size(), 1);
    }

    // A retailer paused by the account protection: the run stops at the first article, the
    // warning names the reason, and the unvisited article stays where it was.
    void blockierter_haendler() {
        QVERIFY(kontoschutz::instanz().sperre_melden(s(HOST), s("Captcha erkannt")));
        antworten->knopf(QMessageBox::Ok);
        QVERIFY(dlg->shop_waehlen(s("vorlagen-lauf.test")));
        antworten->knopf_nummer(0);
        dlg->pruefend_uebertragen();
        // The pause is known before the first load: the run ends inside its start.
        QVERIFY(!dlg->lauf);
        QCOMPARE(antworten->gefragt().size(), 2);
        const auto& warnung = antworten->gefragt().last();
        QCOMPARE(warnung.titel, s("Händler muss erneut eingerichtet werden"));
        QVERIFY(warnung.text.contains(s("\n\nDer Lauf wurde beim ersten eindeutigen Zugriffsproblem angehalten")));
        QVERIFY2(dlg->status->text().startsWith(s("Bei 0 von 1 Artikel ")), qPrintable(dlg->status->text()));
        QVERIFY2(dlg->status->text().contains(s(" · angehalten: ")) && dlg->status->text().contains(s("Captcha erkannt")),
                 qPrintable(dlg->status->text()));
        QCOMPARE(dlg->_problem_ids(false), QList<qint64>{erster});
        QVERIFY(dlg->btn_auto->isEnabled());
    }

    // Everything the window shows of the shop, as text: shop table, template list, both
    // article lists and the tab captions.
    QStringList bild() const {
        QStringList texte;
        for (int r = 0; r < dlg->tabelle->rowCount(); ++r)
            for (int c = 0; c < dlg->tabelle->columnCount(); ++c)
                texte << (dlg->tabelle->item(r, c) ? dlg->tabelle->item(r, c)->text() : QString());
        for (QListWidget* liste : {dlg->vorlagenliste, dlg->offeneliste, dlg->artikelliste, dlg->problemliste})
            for (int i = 0; i < liste->count(); ++i) texte << liste->item(i)->text();
        for (int i = 0; i < dlg->artikel_tabs->count(); ++i) texte << dlg->artikel_tabs->tabText(i);
        return texte;
    }

    // A run that ends inside its start (paused retailer) on a set-up article marks it open
    // again: what the window shows afterwards is what a fresh refresh reads.
    void angehalten_zeigt_geschriebenes() {
        for (qint64 id : {erster, erster + 1}) {
            db->felder_ersetzen(id, Json::array({Json{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}}}));
            db->artikel_variante_merken(id, s("einzel"), true);
        }
        QVERIFY(dlg->shop_waehlen(s("vorlagen-lauf.test")));
        QCOMPARE(dlg->offeneliste->count(), 0);
        QVERIFY(kontoschutz::instanz().sperre_melden(s(HOST), s("Captcha erkannt")));
        antworten->knopf_nummer(0);  // nothing is open: "Alle 2 Artikel"
        antworten->knopf(QMessageBox::Ok);
        dlg->pruefend_uebertragen();
        QVERIFY(!dlg->lauf);
        QCOMPARE(dlg->offeneliste->count(), 1);
        const QStringList gezeigt = bild();
        dlg->tabelle_laden();
        QCOMPARE(bild(), gezeigt);
    }

    // A double click on a listed article during a run opens nothing and keeps the dialog.
    void doppelklick_im_lauf() {
        dlg->show();
        QVERIFY(dlg->shop_waehlen(s("vorlagen-lauf.test")));
        dlg->artikel_tabs->setCurrentWidget(dlg->offen_tab);
        QVERIFY(dlg->offeneliste->count() > 0);
        starten();
        QListWidgetItem* item = dlg->offeneliste->item(0);
        dlg->offeneliste->setCurrentItem(item);
        emit dlg->offeneliste->itemDoubleClicked(item);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->artikel_oeffnen_id);
        QVERIFY(dlg->lauf);
        dlg->abbrechen();
        QVERIFY(!dlg->lauf);
    }
};

KELVARO_WEBTEST_MAIN(TestWebVorlagenLaufseite)
#include "test_web_vorlagen_laufseite.moc"
