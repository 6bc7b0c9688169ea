// The market search run in a real view against the test web: retailers with a search address
// and one with only a home page (the term typed into its field), hits collected and filtered,
// a login wall noted, a page that never finishes loading, cancelling, late answers, a
// renderer crash and the security-check pause. The program clock runs on a test clock, so
// settle delays, re-reads and deadlines pass in no time.
#include "marktsuche/marktsuche_dialog.h"

#include "basis/fremdhosts.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "http/http.h"
#include "marktsuche/treffer.h"

#include <QCheckBox>
#include <QFrame>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <QFile>

#include <atomic>
#include <memory>

namespace marktsuche {

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
const QString DATEN = QStringLiteral(KELVARO_TESTDATEN "/marktsuche_lauf/");
const QString MASCHINE = basis::fremdhosts::GOOGLE.toString();
// Whether the engine answers with its robot check instead of the result page.
std::atomic<bool> mit_captcha{false};
// How long the chain's product list takes to answer.
std::atomic<int> kette_verzoegerung{0};
QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestWebMarktsucheLauf : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<basis::TestUhr> uhr;
    // The questions at the end of a run (logins to prepare) get their default answers.
    std::unique_ptr<testbib::Antworten> antworten;

    void haendler(const QString& domain, const QString& name, const QString& such_url) {
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        if (!such_url.isEmpty()) a.such_url = such_url;
        a.eigen = 0;
        a.im_vergleich = 1;
        datenbank->haendler_setzen(domain, a);
    }
    std::unique_ptr<MarktSucheDialog> dialog(const QStringList& angekreuzt) {
        auto d = std::make_unique<MarktSucheDialog>(*datenbank, nullptr, std::nullopt, false,
                                                    MarktSucheDialog::Beschriftung{}, s("Hafermilch"));
        for (const auto& [domain, kreuz] : d->kreuze) kreuz->setChecked(angekreuzt.contains(domain));
        return d;
    }
    // Lets real page work and the test clock run together until `fertig` holds: each round
    // delivers what the engine answered, then moves the program clock by `schritt_ms`.
    bool treiben(const std::function<bool()>& fertig, qint64 schritt_ms = 100, int runden = 3000) {
        for (int i = 0; i < runden; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QTest::qWait(5);
            if (fertig()) return true;
            uhr->vorspulen(schritt_ms);
        }
        return fertig();
    }
    static QString zeile(const MarktSucheDialog& d, const QString& domain) {
        const QListWidgetItem* e = d._status_zeilen.value(domain, nullptr);
        return e ? e->text() : QString();
    }
    static bool erledigt(const MarktSucheDialog& d, const QString& domain) {
        const QString z = zeile(d, domain);
        return !z.isEmpty() && !z.startsWith(s("…"));
    }
    static int treffer_bei(const MarktSucheDialog& d, const QString& domain) {
        int n = 0;
        for (const auto& h : d.treffer) n += shop(h) == domain ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase() {
        auto& web = testbib::testweb();
        web.datei(s("www.laden-a.test"), s("/suche.html"), DATEN + s("a_suche.html"));
        web.datei(s("www.laden-b.test"), s("/suche.html"), DATEN + s("b_suche.html"));
        web.datei(s("www.laden-c.test"), s("/"), DATEN + s("c_start.html"));
        web.datei(s("www.laden-c.test"), s("/suche"), DATEN + s("c_ergebnis.html"));
        web.datei(s("www.grosshandel.test"), s("/suche.html"), DATEN + s("g_suche.html"));
        web.datei(s("www.laden-x.test"), s("/p/hafer-x1"), DATEN + s("x_hafer1.html"));
        web.datei(s("www.laden-x.test"), s("/p/hafer-x2"), DATEN + s("x_hafer2.html"));
        static const QByteArray ergebnis = lesen(DATEN + s("x_maschine.html"));
        static const QByteArray captcha = lesen(QStringLiteral(KELVARO_TESTDATEN "/marktsuche/suchmaschine/captcha.html"));
        web.handler(MASCHINE, s("/search"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(QString::fromUtf8(mit_captcha ? captcha : ergebnis));
        });
        // The engine's redirect links lead on to their target, as the real ones do.
        web.handler(MASCHINE, s("/url"), [](const testbib::Anfrage& a) {
            return testbib::Antwort::umleitung(QUrlQuery(a.abfrage).queryItemValue(s("q"), QUrl::FullyDecoded));
        });
        web.datei(s("www.laden-s.test"), s("/suche.html"), DATEN + s("s_spaet.html"));
        static const QByteArray kette = lesen(DATEN + s("kette.html"));
        // The delay holds the browser's fetches only; the plain request is answered at once.
        web.handler(basis::fremdhosts::REWE_SHOP, s("/shop/productList"), [](const testbib::Anfrage& anfrage) {
            auto a = testbib::Antwort::html(QString::fromUtf8(kette));
            if (anfrage.kopf.wert(s("User-Agent")).contains(s("QtWebEngine"))) a.verzoegerung_ms = kette_verzoegerung;
            return a;
        });
        // Sets the cookie given as `c` in the profile that loads it.
        web.handler(basis::fremdhosts::REWE_SHOP, s("/setzen"), [](const testbib::Anfrage& anfrage) {
            auto a = testbib::Antwort::html(s("<p>gesetzt</p>"));
            a.cookies << QUrlQuery(anfrage.abfrage).queryItemValue(s("c"), QUrl::FullyDecoded) + s("; Path=/");
            return a;
        });
        // Plain requests go through the test web too.
        http::netzhaken_setzen(web.proxy_adresse(), web.ca_pem());
        web.handler(s("www.haengt.test"), s("/suche.html"), [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(s("<html><body>spät</body></html>"));
            a.verzoegerung_ms = 120000;
            return a;
        });
    }
    void cleanupTestCase() { http::netzhaken_setzen(QString(), QByteArray()); }
    void init() {
        testbib::testweb().anfragen_leeren();
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        datenbank->einstellung_setzen(s("markt_onboarding"), "1");
        datenbank->einstellung_setzen(s("markt_laender_eingerichtet"), "CH");
        haendler(s("laden-a.test"), s("A Laden"), s("http://www.laden-a.test/suche.html?q={suche}"));
        haendler(s("laden-b.test"), s("B Laden"), s("http://www.laden-b.test/suche.html?q={suche}"));
        haendler(s("laden-c.test"), s("C Laden"), QString());
        haendler(s("grosshandel.test"), s("D Grosshandel"), s("http://www.grosshandel.test/suche.html?q={suche}"));
        haendler(s("laden-x.test"), s("X Laden"), s("http://www.laden-x.test/leer.html?q={suche}"));
        mit_captcha = false;
        kette_verzoegerung = 0;
        haendler(s("rewe.de"), s("REWE"), QString());
        haendler(s("laden-s.test"), s("S Laden"), s("http://www.laden-s.test/suche.html?q={suche}"));
        haendler(s("haengt.test"), s("0 Hängt"), s("http://www.haengt.test/suche.html?q={suche}"));
        uhr = std::make_unique<basis::TestUhr>();
        antworten = std::make_unique<testbib::Antworten>();
    }
    void cleanup() {
        antworten.reset();
        uhr.reset();
        datenbank.reset();
        ordner.reset();
    }

    void eingaben_pruefen() {
        auto d = dialog({s("laden-a.test")});
        d->feld->setText(s("   "));
        d->suchen();
        QVERIFY(!d->_laeuft);
        QVERIFY(d->treffer.empty());
        d->feld->setText(s("Hafermilch"));
        for (const auto& [domain, kreuz] : d->kreuze) kreuz->setChecked(false);
        d->suchen();
        QVERIFY(!d->_laeuft);
        QCOMPARE(testbib::testweb().anfragen().size(), qsizetype(0));
    }

    void lauf_ueber_haendler() {
        auto d = dialog({s("laden-a.test"), s("laden-b.test"), s("laden-c.test"), s("grosshandel.test")});
        const int schritt_vorher = d->_schritt;
        d->suchen();
        QVERIFY(d->_laeuft);
        QVERIFY(!d->btn_suchen->isEnabled());
        QCOMPARE(d->balken->maximum(), 4);
        // Return while running changes nothing.
        d->suchen();
        const QStringList alle{s("laden-a.test"), s("laden-b.test"), s("laden-c.test"), s("grosshandel.test")};
        QVERIFY(treiben([&] {
            for (const auto& dom : alle)
                if (!erledigt(*d, dom)) return false;
            return true;
        }));
        // Kept hits on the retailer only, the off-term one dropped.
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("✓")));
        // Only a home page: the term was typed into its field and the result read.
        QCOMPARE(treffer_bei(*d, s("laden-c.test")), 1);
        QVERIFY(d->_getippt || d->_domain != s("laden-c.test"));
        QVERIFY(testbib::testweb().anzahl(s("www.laden-c.test"), s("/suche")) > 0);
        QVERIFY(d->_gefunden_shops.contains(s("laden-c.test")));
        // The login wall's hits carry no price: noted for the question after the run.
        bool notiert = false;
        for (const auto& [dom, art] : d->_login_noetig)
            notiert = notiert || (dom == s("grosshandel.test") && art == s("Anmeldung"));
        QVERIFY(notiert);
        QCOMPARE(d->_login_noetig.size(), std::size_t(1));
        QCOMPARE(d->balken->value(), 4);
        QVERIFY(d->_schritt > schritt_vorher + 3);
        for (const auto& h : d->treffer) QVERIFY(url(h).startsWith(s("http://www.")));
    }

    void frist_und_spaete_antwort() {
        auto d = dialog({s("haengt.test"), s("laden-a.test")});
        d->suchen();
        QCOMPARE(d->_domain, s("haengt.test"));
        // The fallback read and its read start, then the deadline runs out before the answer.
        uhr->vorspulen(16000);
        QVERIFY(zeile(*d, s("haengt.test")).startsWith(s("!")));
        QCOMPARE(d->_domain, s("laden-a.test"));
        QVERIFY(d->_frist->aktiv());
        // The hanging retailer's answer arrives now: it must not touch the next retailer.
        QTest::qWait(300);
        QCoreApplication::processEvents();
        QVERIFY(d->_frist->aktiv());
        QCOMPARE(treffer_bei(*d, s("haengt.test")), 0);
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-a.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
    }

    void abbrechen_mitten_im_lauf() {
        auto d = dialog({s("laden-a.test"), s("laden-b.test")});
        d->suchen();
        QCOMPARE(d->_domain, s("laden-a.test"));
        // The page is loaded and its read is pending when the user stops.
        QVERIFY(treiben([&] { return d->_verarbeitet; }));
        d->abbrechen();
        QVERIFY(d->_abbruch);
        QVERIFY(!d->_laeuft);
        QVERIFY(!d->_frist->aktiv());
        QVERIFY(d->_queue.isEmpty());
        // Pending timers and answers find a stale stamp.
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(10);
            uhr->vorspulen(1000);
        }
        QVERIFY(d->treffer.empty());
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("…")));
        QCOMPARE(testbib::testweb().anzahl(s("www.laden-b.test"), s("/suche.html")), 0);
        // Safe again, and when nothing runs.
        d->abbrechen();
        // A second run starts clean.
        const int schritt = d->_schritt;
        d->suchen();
        QVERIFY(d->_laeuft && !d->_abbruch);
        QVERIFY(d->_schritt > schritt);
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-b.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
    }

    void renderer_absturz() {
        auto d = dialog({s("laden-a.test"), s("laden-b.test")});
        d->suchen();
        QCOMPARE(d->_domain, s("laden-a.test"));
        QPointer<QWebEnginePage> alt = d->_seite;
        QVERIFY(alt);
        emit alt->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
        QVERIFY(zeile(*d, s("laden-a.test")).startsWith(s("!")));
        QVERIFY(d->_seite && d->_seite != alt);
        QCOMPARE(d->ansicht->page(), d->_seite.data());
        QCOMPARE(d->_domain, s("laden-b.test"));
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-b.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 0);
        // The replaced page goes.
        QVERIFY(treiben([&] { return alt.isNull(); }, 0, 200));
        // Without a run a crash only replaces the page.
        d->_laeuft = false;
        QPointer<QWebEnginePage> zweite = d->_seite;
        const QString vorher = zeile(*d, s("laden-b.test"));
        emit zweite->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 1);
        QVERIFY(d->_seite != zweite);
        QCOMPARE(zeile(*d, s("laden-b.test")), vorher);
    }

    void sicherheitsabfrage() {
        auto d = dialog({s("laden-a.test")});
        d->show();
        d->_laeuft = true;
        d->_abbruch = false;
        d->_phase = s("google");
        d->_domain = s("laden-a.test");
        d->_google_klick_index = 2;
        d->_verarbeitet = true;
        d->_frist->start(16000, d->_stempel.neu());
        d->_captcha_pause();
        QVERIFY(d->btn_captcha->isVisible());
        QVERIFY(d->btn_captcha->isEnabled());
        QVERIFY(!d->_frist->aktiv());
        QVERIFY(!d->_settle->aktiv());
        // No deadline while paused, however long.
        uhr->vorspulen(600000);
        QVERIFY(d->_laeuft);
        QCOMPARE(d->_status_zeilen.size(), qsizetype(0));
        QCOMPARE(d->_google_klick_index, 2);
        // A load while paused starts no second reading.
        d->_geladen(true);
        uhr->vorspulen(2000);
        QVERIFY(d->_verarbeitet);
        d->_captcha_weiter();
        QVERIFY(!d->btn_captcha->isVisible());
        QVERIFY(d->_frist->aktiv());
        QCOMPARE(d->_frist->letzte_ms(), qint64(16000));
        QVERIFY(d->_verarbeitet);
        // Resuming does nothing once the run is over.
        d->btn_captcha->show();
        d->_laeuft = false;
        d->_captcha_weiter();
        QVERIFY(d->btn_captcha->isVisible());
        d->hide();
    }

    void suchmaschine() {
        auto d = dialog({s("laden-a.test"), s("laden-x.test")});
        QVERIFY(d->opt_google->isChecked());
        d->suchen();
        QVERIFY(treiben([&] { return zeile(*d, s("laden-x.test")).startsWith(s("✓")); }, 100, 6000));
        QVERIFY(zeile(*d, s("laden-x.test")).contains(s("2")));
        // Only the retailer without hits went to the engine, restricted to its site.
        bool anfrage = false;
        for (const auto& a : testbib::testweb().anfragen()) {
            if (a.host != MASCHINE || a.pfad != s("/search")) continue;
            QCOMPARE(a.abfrage, s("q=Hafermilch+site%3Aladen-x.test&udm=14&hl=de"));
            anfrage = true;
        }
        QVERIFY(anfrage);
        QCOMPARE(treffer_bei(*d, s("laden-x.test")), 2);
        for (const auto& h : d->treffer)
            QCOMPARE(quelle(h), shop(h) == s("laden-x.test") ? s("google") : QString());
        QVERIFY(d->_gefunden_shops.contains(s("laden-x.test")));
        QCOMPARE(testbib::testweb().anzahl(s("www.fremd.test"), s("/p/hafer")), 0);
        QVERIFY(d->_google_queue.isEmpty());
    }

    void suchmaschine_aus() {
        auto d = dialog({s("laden-x.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-x.test")); }, 100, 6000));
        QVERIFY(zeile(*d, s("laden-x.test")).startsWith(s("–")));
        // The term was typed on the home page after the search address gave nothing.
        QVERIFY(d->_getippt);
        uhr->vorspulen(30000);
        QCOMPARE(testbib::testweb().anzahl(MASCHINE, s("/search")), 0);
    }

    void sicherheitsabfrage_im_lauf() {
        mit_captcha = true;
        auto d = dialog({s("laden-x.test")});
        d->suchen();
        QVERIFY(treiben([&] { return !d->btn_captcha->isHidden(); }, 100, 6000));
        QCOMPARE(d->_phase, s("google"));
        QCOMPARE(d->_google_klick_index, 0);
        QVERIFY(!d->_frist->aktiv());
        QVERIFY(d->ladeschirm->isHidden());
        // However long the user takes, no deadline gives the retailer up.
        uhr->vorspulen(120000);
        QVERIFY(zeile(*d, s("laden-x.test")).startsWith(s("…")));
        // Solved: the engine shows its result page again; that load starts no reading.
        mit_captcha = false;
        d->ansicht->load(QUrl(MarktSucheDialog::_google_such_url(s("Hafermilch"), s("laden-x.test"))));
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        QVERIFY(geladen.wait(15000));
        uhr->vorspulen(3000);
        QCOMPARE(d->_google_klick_index, 0);
        d->_captcha_weiter();
        QVERIFY(d->btn_captcha->isHidden());
        QCOMPARE(d->_frist->letzte_ms(), qint64(16000));
        QVERIFY(treiben([&] { return zeile(*d, s("laden-x.test")).startsWith(s("✓")); }, 100, 6000));
        QCOMPARE(treffer_bei(*d, s("laden-x.test")), 2);
    }
    void kette_als_seitentext() {
        auto d = dialog({s("laden-a.test"), s("rewe.de")});
        d->suchen();
        // The chain comes first, whatever the box order, and is read without the view.
        QVERIFY(treiben([&] { return erledigt(*d, s("rewe.de")) && erledigt(*d, s("laden-a.test")); }));
        QVERIFY(zeile(*d, s("rewe.de")).startsWith(s("✓")));
        QCOMPARE(treffer_bei(*d, s("rewe.de")), 2);
        QVERIFY(d->treffer.size() >= 2);
        QCOMPARE(shop(d->treffer[0]), s("rewe.de"));
        for (const auto& a : testbib::testweb().anfragen())
            if (a.pfad == s("/shop/productList")) QCOMPARE(a.abfrage, s("search=Hafermilch"));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
    }

    void kette_abbrechen_waehrend_abruf() {
        kette_verzoegerung = 1500;
        auto d = dialog({s("laden-a.test"), s("rewe.de")});
        d->suchen();
        // The fetch answers later; the dialog does not wait for it.
        QVERIFY(d->_laeuft);
        QCOMPARE(d->_phase, s("http"));
        QVERIFY(testbib::warten_bis(
            [&] { return testbib::testweb().anzahl(basis::fremdhosts::REWE_SHOP, s("/shop/productList")) > 0; },
            10000));
        QPointer<QWebEnginePage> versteckt = d->_rewe_seite;
        QVERIFY(versteckt);
        d->abbrechen();
        // The late page text is dropped: no line, no hit, no next retailer.
        QTest::qWait(2500);
        uhr->vorspulen(20000);
        QVERIFY(zeile(*d, s("rewe.de")).startsWith(s("…")));
        QVERIFY(d->treffer.empty());
        QCOMPARE(testbib::testweb().anzahl(s("www.laden-a.test"), s("/suche.html")), 0);
        QVERIFY(versteckt.isNull());
    }

    void kette_frist() {
        kette_verzoegerung = 60000;
        auto d = dialog({s("rewe.de"), s("laden-a.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        QVERIFY(testbib::warten_bis(
            [&] { return testbib::testweb().anzahl(basis::fremdhosts::REWE_SHOP, s("/shop/productList")) > 0; },
            10000));
        // Every profile's fetch gives up after its time; one plain request without cookies
        // is the last way, and the run goes on.
        QVERIFY(treiben([&] { return d->_domain == s("laden-a.test"); }, 1000, 200));
        QVERIFY(zeile(*d, s("rewe.de")).startsWith(s("✓")));
        QCOMPARE(treffer_bei(*d, s("rewe.de")), 2);
        int einfach = 0;
        for (const auto& a : testbib::testweb().anfragen()) {
            if (a.pfad != s("/shop/productList") || a.kopf.wert(s("User-Agent")).contains(s("QtWebEngine"))) continue;
            ++einfach;
            QVERIFY(!a.kopf.hat(s("Cookie")));
        }
        QCOMPARE(einfach, 1);
    }

    void spaete_treffer_beim_nachschlagen() {
        auto d = dialog({s("laden-s.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        // The first read finds nothing; then the page shows its hits, as late shops do.
        QVERIFY(treiben([&] { return d->_nachschlag >= 1; }));
        QVERIFY(!erledigt(*d, s("laden-s.test")));
        d->ansicht->page()->runJavaScript(s("zeigen();"));
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-s.test")); }));
        QVERIFY(zeile(*d, s("laden-s.test")).startsWith(s("✓")));
        QVERIFY(d->_nachschlag >= 1);
        QVERIFY(!d->_getippt);
        QCOMPARE(treffer_bei(*d, s("laden-s.test")), 1);
    }

    void profilwechsel() {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("100");
        neu.bezeichnung = s("Hafermilch");
        neu.url = s("https://www.laden-b.test/p/hafer-b");
        const qint64 id = datenbank->artikel_anlegen(neu);
        datenbank->con.ausfuehren(u"UPDATE artikel SET browserprofil = ? WHERE id = ?", {s("Zweit"), id});
        datenbank->con.commit();
        auto d = dialog({s("laden-a.test"), s("laden-b.test")});
        QPointer<QWebEnginePage> erste = d->_seite;
        d->suchen();
        // The first retailer shares the window's profile: no new page.
        QCOMPARE(d->_domain, s("laden-a.test"));
        QCOMPARE(d->_seite.data(), erste.data());
        QVERIFY(treiben([&] { return d->_domain == s("laden-b.test"); }));
        QCOMPARE(d->_seiten_profil, s("Zweit"));
        QVERIFY(d->_seite.data() != erste.data());
        QCOMPARE(d->ansicht->page(), d->_seite.data());
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-b.test")); }));
        QCOMPARE(treffer_bei(*d, s("laden-b.test")), 1);
    }

    // The diagnostic candidates: the chain's profile order (its sources' profile, then
    // "Standard", then the rest), one per `_rdfa` value under the first profile holding it, a
    // profile without `_rdfa` on its own, one without the chain's cookies left out.
    void rewe_cookie_kandidaten() {
        for (const char* p : {"Nord", "Sued", "Leer"}) datenbank->profil_anlegen(s(p));
        browser::ordnerzuordnung_aus(*datenbank);
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("200");
        neu.url = s("https://") + basis::fremdhosts::REWE_SHOP + s("/p/1");
        neu.browserprofil = s("Sued");
        datenbank->artikel_anlegen(neu);
        const std::vector<std::pair<QString, QString>> setzen{
            {s("Sued"), s("_rdfa=abc")}, {s("Standard"), s("_rdfa=abc")}, {s("Nord"), s("markt=7")}};
        for (const auto& [profil, cookie] : setzen) {
            std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, profil));
            QVERIFY(testbib::laden(*seite, QUrl(s("https://") + basis::fremdhosts::REWE_SHOP + s("/setzen?c=") +
                                                QString::fromLatin1(QUrl::toPercentEncoding(cookie)))));
            QVERIFY(testbib::warten_bis([&] { return !browser::cookies_fuer(s("rewe.de"), profil).empty(); }));
        }
        auto d = dialog({});
        const std::vector<Kandidat> kandidaten = d->_rewe_cookie_kandidaten();
        QStringList namen;
        for (const Kandidat& k : kandidaten) namen << k.profil;
        QCOMPARE(namen, (QStringList{s("Sued"), s("Nord")}));
        QVERIFY(kandidaten[0].cookies && kandidaten[0].cookies->contains({s("_rdfa"), s("abc")}));
        QVERIFY(kandidaten[1].cookies && kandidaten[1].cookies->contains({s("markt"), s("7")}));
    }

    void startseite_data() {
        QTest::addColumn<QString>("such_url");
        QTest::addColumn<QString>("start");
        QTest::newRow("pfad und abfrage") << s("https://shop.laden-t.test/a/b?q={suche}&x=1") << s("https://shop.laden-t.test/");
        QTest::newRow("port") << s("http://www.laden-t.test:8080/s?q={suche}") << s("http://www.laden-t.test:8080/");
        QTest::newRow("ohne vorlage") << QString() << s("https://www.laden-t.test/");
        QTest::newRow("ohne schema") << s("www.laden-t.test/s?q={suche}") << s("https://www.laden-t.test/");
    }
    void startseite() {
        QFETCH(QString, such_url);
        QFETCH(QString, start);
        if (!such_url.isEmpty()) haendler(s("laden-t.test"), s("T Laden"), such_url);
        auto d = dialog({});
        QCOMPARE(d->_basis_url(s("laden-t.test")), start);
    }

    void keine_webadresse() {
        haendler(s("laden-t.test"), s("T Laden"), s("file:///etc/passwd?{suche}"));
        auto d = dialog({s("laden-t.test"), s("laden-a.test")});
        d->opt_google->setChecked(false);
        d->suchen();
        // A stored address that is no web address never reaches the view: the retailer is
        // skipped with a failure line and the run goes on.
        QVERIFY(treiben([&] { return erledigt(*d, s("laden-a.test")) && erledigt(*d, s("laden-t.test")); }));
        QVERIFY(zeile(*d, s("laden-t.test")).startsWith(s("!")));
        QVERIFY(d->ansicht->url().scheme() != s("file"));
        QCOMPARE(treffer_bei(*d, s("laden-a.test")), 2);
    }
};

}  // namespace marktsuche

KELVARO_WEBTEST_MAIN(marktsuche::TestWebMarktsucheLauf)
#include "test_web_marktsuche_lauf.moc"
