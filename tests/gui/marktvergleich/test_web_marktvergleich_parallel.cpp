// The comparison window's browser search with the real market run on the test web: three
// runs side by side, one finding hits, one whose page never finishes (its own time-out
// closes it), one held back by the account protection for longer than the window waits, so
// the window's watchdog ends the search and keeps the hits found so far.
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "basis/uhr.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"
#include "marktlauf/lauf.h"
#include "marktlauf/marktlauf.h"
#include "sprache/sprache.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <mutex>

namespace marktvergleich {

using sprache::t;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

std::mutex tor_sperre;
std::shared_ptr<testbib::Tor> haengt_tor;
std::shared_ptr<testbib::Tor> tor_von() {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    return haengt_tor;
}
void tor_setzen(std::shared_ptr<testbib::Tor> neu) {
    const std::lock_guard<std::mutex> halten(tor_sperre);
    haengt_tor = std::move(neu);
}

}  // namespace

class TestWebMarktvergleichParallel : public QObject {
    Q_OBJECT

    std::unique_ptr<testhilfe::Umgebung> umgebung;
    std::unique_ptr<basis::TestUhr> uhr;

    void haendler(const char* domain) {
        db::Datenbank::Haendlerangaben a;
        a.name = s(domain);
        a.eigen = 1;
        a.im_vergleich = 1;
        a.such_url = s("https://www.") + s(domain) + s("/suche.html?q={suche}");
        umgebung->datenbank.haendler_setzen(s(domain), a);
    }
    // Real page work and the test clock together until `fertig` holds; the clock keeps to
    // real time while a page of the window's runs loads, but for markt-h.test's page while its
    // answer waits at the gate (see testbib::pumpen).
    bool treiben(const MarktvergleichDialog& d, const std::function<bool()>& fertig) {
        testbib::Pumpart art;
        art.zeit_ms = 90000;
        art.schritt = 100;
        for (const auto& l : d._browser_laeufe) art.wurzeln << l.data();
        art.gehalten = [](const QWebEnginePage& seite) {
            const auto tor = tor_von();
            return seite.requestedUrl().host() == s("www.markt-h.test") && (!tor || tor->wartende() > 0);
        };
        return testbib::pumpen(*uhr, fertig, art);
    }

private slots:
    void initTestCase() {
        testbib::testweb().handler(s("www.markt-h.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body><a href=\"/p/spaet.html\">Hafermilch spät 1 l</a> 1,09 €"
                                              "</body></html>"));
            a.tor = tor_von();
            if (!a.tor) a.verzoegerung_ms = 120000;
            return a;
        });
    }
    void init() {
        testbib::testweb().anfragen_leeren();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
        tor_setzen(std::make_shared<testbib::Tor>());
        umgebung = std::make_unique<testhilfe::Umgebung>();
        testhilfe::ohne_grundstock(umgebung->datenbank);
        uhr = std::make_unique<basis::TestUhr>();
        marktlauf::installieren();
    }
    void cleanup() {
        marktlauf::fabrik_setzen({});
        if (auto tor = tor_von()) tor->oeffnen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen({});
        uhr.reset();
        umgebung.reset();
    }

    void waechter_beendet_haengende_suche() {
        haendler("markt-a.test");
        haendler("markt-h.test");
        haendler("markt-w.test");
        // Another part of the program holds markt-w.test's next page start 300 s away: its
        // run waits for the slot, which counts against none of its budgets.
        QCOMPARE(kontoschutz::instanz().reservieren(s("https://www.markt-w.test/"), 300000), qint64(0));

        auto d = std::make_unique<MarktvergleichDialog>(umgebung->datenbank, nullptr, std::nullopt, false,
                                                        MarktvergleichDialog::Beschriftung{}, QString(),
                                                        MarktvergleichDialog::Suchfunktion{}, testhilfe::sofort());
        d->_adresse_geprueft = {s("markt-a.test"), s("markt-h.test"), s("markt-w.test")};
        d->feld_begriff->setText(s("Hafermilch"));
        d->opt_suchmaschine->setChecked(false);
        const qint64 start = uhr->monoton_ms();
        d->browser_suche();
        QVERIFY(d->_browser_aktiv);
        QCOMPARE(int(d->_browser_laeufe.size()), 3);
        std::vector<QPointer<QWebEnginePage>> seiten;
        for (const auto& l : d->_browser_laeufe)
            if (auto* lauf = qobject_cast<marktlauf::Marktlauf*>(l.data())) seiten.emplace_back(lauf->seite());
        QCOMPARE(int(seiten.size()), 3);

        // markt-a.test brings its hits; markt-h.test's page never finishes, so its run closes it
        // after the page time-out and ends by itself.
        QVERIFY(treiben(*d, [&] { return d->_browser_fertig_zahl == 2; }));
        // Its page was asked for once and never answered (the gate stayed shut); once the run
        // gave up, the engine may have closed that connection.
        QCOMPARE(testbib::testweb().anzahl(s("www.markt-h.test"), s("/suche.html")), 1);
        QVERIFY(!tor_von()->offen());
        QVERIFY(d->_browser_aktiv);
        QCOMPARE(d->_filterbasis().size(), std::size_t(2));

        const qint64 bisher = uhr->monoton_ms() - start;
        QVERIFY(bisher < MarktvergleichDialog::BROWSER_WACHE_MS);
        uhr->vorspulen(MarktvergleichDialog::BROWSER_WACHE_MS - bisher - 1);
        QVERIFY(d->_browser_aktiv);
        uhr->vorspulen(1);
        QVERIFY(!d->_browser_aktiv);
        QCOMPARE(d->status->text(), t("Browser-Suche nach Zeitlimit beendet – {n} Treffer.",
                                      {{u"n", QString::number(d->alle_treffer.size())}}));
        QCOMPARE(d->_roh_treffer.size(), std::size_t(2));
        QVERIFY(d->btn_suchen->isEnabled());
        // The cancelled run never reached its retailer, also not once its slot comes.
        uhr->vorspulen(60000);
        // A navigation shows in its page at once; a page already gone loads nothing.
        for (const QPointer<QWebEnginePage>& seite : seiten)
            if (seite) QVERIFY(seite->requestedUrl().host() != s("www.markt-w.test"));
        QCOMPARE(testbib::testweb().anzahl(s("www.markt-w.test"), s("/suche.html")), 0);
    }
};

}  // namespace marktvergleich

KELVARO_WEBTEST_MAIN(marktvergleich::TestWebMarktvergleichParallel)
#include "test_web_marktvergleich_parallel.moc"
