// The comparison window's search addresses against shops' own search forms on the test web:
// one retailer's check with the user's consent, and the repair run before a browser search
// (three at once from the end of the list, each read once, own host only, stop, guard
// time-out, close mid-run).
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

#include <map>
#include <memory>

namespace marktvergleich {

using sprache::t;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString formularseite(const QString& formular) {
    return QStringLiteral("<!doctype html><html><head><title>Shop</title></head><body><h1>Willkommen</h1>") + formular +
           QStringLiteral("</body></html>");
}

// Notes every hidden view of the window as it is shown (before its page starts loading) and
// every load report it gives, so that a test moves the clock only once pages have answered.
class Ansichtsbeobachter : public QObject {
public:
    QStringList gezeigt;     // object names, in the order the views came
    QSet<QString> geladen;   // names of views that reported a finished load

    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        if (ereignis->type() == QEvent::Show) {
            auto* ansicht = qobject_cast<QWebEngineView*>(objekt);
            if (ansicht && ansicht->objectName().startsWith(QLatin1String("marktvergleich_")) && !bekannt.contains(ansicht)) {
                bekannt.insert(ansicht);
                const QString name = ansicht->objectName();
                gezeigt << name;
                connect(ansicht, &QWebEngineView::loadFinished, this, [this, name](bool) { geladen.insert(name); });
            }
        }
        return false;
    }

private:
    QSet<QObject*> bekannt;
};

QString reparaturname(const QString& domain) { return QStringLiteral("marktvergleich_reparatur:") + domain; }

}  // namespace

class TestWebMarktvergleichAdresse : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Ansichtsbeobachter> beobachter;
    std::shared_ptr<testbib::Tor> tor;  // holds the start page of "haengt.test"

    static QString alte_adresse(const QString& domain) {
        return QStringLiteral("https://www.") + domain + QStringLiteral("/alt?x={suche}");
    }
    void haendler(const QString& domain, const QString& such_url) {
        db::Datenbank::Haendlerangaben a;
        a.name = domain;
        if (!such_url.isEmpty()) a.such_url = such_url;
        a.eigen = 1;
        a.im_vergleich = 0;
        datenbank->haendler_setzen(domain, a);
    }
    QString gespeichert(const QString& domain) {
        const auto z = datenbank->suchvorlage_holen(domain);
        return z ? db::als_text(z->wert(QStringLiteral("such_url"))) : QStringLiteral("<keine Zeile>");
    }
    std::unique_ptr<MarktvergleichDialog> dialog() {
        return std::make_unique<MarktvergleichDialog>(*datenbank, nullptr, std::nullopt, false,
                                                      MarktvergleichDialog::Beschriftung{}, QString(),
                                                      MarktvergleichDialog::Suchfunktion{}, testhilfe::sofort());
    }
    static void ankreuzen(MarktvergleichDialog& d, const QStringList& domains) {
        for (const auto& [domain, kreuz] : d.kreuze) kreuz->setChecked(domains.contains(domain));
    }
    int lesungen() const { return int(uhr->registrierte().count(MarktvergleichDialog::REPARATUR_WACHE_MS)); }

    // Runs the repair run until `fertig` holds. The clock moves only while every active view
    // has answered its load (or `bereit` says it need not) and one of them still waits to be
    // read; with `wache` also while a reading waits for its answer. So a busy machine never
    // makes the run read a page that has not loaded yet.
    template <typename F>
    bool fahren(MarktvergleichDialog& d, F fertig, std::function<bool(const QString&)> bereit = {}, bool wache = false,
                int zeit_ms = 90000) {
        QElapsedTimer echt;
        echt.start();
        while (!fertig()) {
            if (echt.elapsed() > zeit_ms) return false;
            bool alle = true;
            for (const auto& ansicht : d._repair_views) {
                if (!ansicht) continue;
                const QString name = ansicht->objectName();
                if (!beobachter->geladen.contains(name) && !(bereit && bereit(name))) alle = false;
            }
            if (alle && lesungen() < beobachter->gezeigt.size()) uhr->vorspulen(1800);
            else if (alle && wache && !d._repair_views.empty()) uhr->vorspulen(MarktvergleichDialog::REPARATUR_WACHE_MS);
            QTest::qWait(10);
        }
        return true;
    }

    // Five stored retailers reihe-1.test .. reihe-5.test with their old addresses.
    QStringList fuenf_haendler() {
        QStringList domains;
        for (int i = 1; i <= 5; ++i) {
            domains << QStringLiteral("reihe-%1.test").arg(i);
            haendler(domains.back(), alte_adresse(domains.back()));
        }
        return domains;
    }

    // One check of the single ticked retailer up to its first box (or its error message).
    bool pruefen(MarktvergleichDialog& d) {
        d.suchadresse_pruefen();
        if (!d._pruefansicht) return false;
        QSignalSpy geladen(d._pruefansicht.data(), &QWebEngineView::loadFinished);
        if (!geladen.wait(30000) && geladen.isEmpty()) return false;
        if (!geladen.front().front().toBool()) return true;
        uhr->vorspulen(2500);
        return testbib::warten_bis([&] { return !antworten->gefragt().isEmpty(); }, 30000);
    }

private slots:
    void initTestCase() {
        auto& web = testbib::testweb();
        const auto seite = [&web](const QString& host, const QString& html) {
            web.handler(host, QStringLiteral("/"), [html](const testbib::Anfrage&) { return testbib::Antwort::html(html); });
        };
        seite(s("www.f-get.test"), formularseite(s("<form action='/suche' method='get'><input type='search' name='q'></form>")));
        seite(s("www.f-post.test"),
              formularseite(s("<form action='/finden;jsessionid=9?lang=de#oben' method='post'>"
                              "<input type='text' name='query' placeholder='Suche'><input type='hidden' name='t' value='1'></form>")));
        seite(s("www.f-klammer.test"),
              formularseite(s("<form action='/katalog'><input type='text' name='search[term]'></form>")));
        seite(s("www.f-fremd.test"),
              formularseite(s("<form action='https://www.suchdienst-fremd.test/s'><input type='search' name='q'></form>")));
        seite(s("www.f-unter.test"),
              formularseite(s("<form action='https://suche.f-unter.test/s'><input type='search' name='q'></form>")));
        seite(s("www.f-leer.test"), formularseite(s("<p>Kein Formular hier.</p>")));
        // The start page sends the browser to a consent service on another host, whose own
        // form would otherwise look like the shop's search.
        web.handler(s("www.f-zustimmung.test"), s("/"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(s("https://consent.zustimmungsdienst.test/"));
        });
        seite(s("consent.zustimmungsdienst.test"),
              formularseite(s("<form action='/weiter'><input type='search' name='q'></form>")));
        web.handler(s("www.f-kaputt.test"), s("/"), [](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.abbrechen = true;
            return a;
        });
        for (int i = 1; i <= 5; ++i) {
            const QString host = QStringLiteral("www.reihe-%1.test").arg(i);
            seite(host, formularseite(QStringLiteral("<form action='/such-%1'><input type='search' name='q%1'></form>").arg(i)));
        }
        web.handler(s("www.haengt.test"), s("/"), [this](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(formularseite(s("<form action='/s'><input type='search' name='q'></form>")));
            a.tor = tor;
            return a;
        });
        // Loads, then keeps its renderer busy for a while: the form script gets no answer.
        seite(s("www.stumm.test"),
              formularseite(s("<form action='/s'><input type='search' name='q'></form><script>"
                              "addEventListener('load', function () { setTimeout(function () {"
                              " var bis = Date.now() + 20000; while (Date.now() < bis) {} }, 0); });</script>")));
    }
    void cleanupTestCase() {
        if (tor) tor->oeffnen();
    }

    void init() {
        testbib::testweb().anfragen_leeren();
        // Each test gets its own held page; one a test has opened holds nothing any more.
        tor = std::make_shared<testbib::Tor>();
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        antworten = std::make_unique<testbib::Antworten>();
        // A market set up elsewhere: the catalogue adds few retailers of its own.
        datenbank->einstellung_setzen(s("markt_onboarding"), "1");
        datenbank->einstellung_setzen(s("markt_laender_eingerichtet"), "CH");
        uhr = std::make_unique<basis::TestUhr>();
        beobachter = std::make_unique<Ansichtsbeobachter>();
        qApp->installEventFilter(beobachter.get());
    }
    void cleanup() {
        tor->oeffnen();
        qApp->removeEventFilter(beobachter.get());
        // Views released by a test are deleted before the next one starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        beobachter.reset();
        uhr.reset();
        antworten.reset();
        datenbank.reset();
        ordner.reset();
    }

    // ---- One retailer's check ---------------------------------------------------------------

    void pruefung_nicht_genau_einer_data() {
        QTest::addColumn<QStringList>("angekreuzt");
        QTest::newRow("keiner") << QStringList{};
        QTest::newRow("zwei") << QStringList{s("f-get.test"), s("f-post.test")};
    }
    void pruefung_nicht_genau_einer() {
        QFETCH(QStringList, angekreuzt);
        haendler(s("f-get.test"), alte_adresse(s("f-get.test")));
        haendler(s("f-post.test"), alte_adresse(s("f-post.test")));
        auto d = dialog();
        d->_pruef_domain = s("vorher.test");
        ankreuzen(*d, angekreuzt);
        d->suchadresse_pruefen();
        QCOMPARE(d->status->text(), t("Zum Prüfen bitte genau einen Händler ankreuzen – nur diesen einen."));
        QVERIFY(!d->_pruefansicht);
        QCOMPARE(d->_pruef_domain, s("vorher.test"));
        QVERIFY(beobachter->gezeigt.isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());
    }

    void pruefung_ergebnisse_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("vorher");  // "<keine Zeile>": the row goes after the boxes are built
        QTest::addColumn<int>("knopf");       // the answer to a question box
        QTest::addColumn<QString>("titel");   // the box; "" for none
        QTest::addColumn<QString>("im_text");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("nachher");

        const QString neu_get = s("https://www.f-get.test/suche?q={suche}");
        QTest::newRow("kein_formular") << "f-leer.test" << alte_adresse(s("f-leer.test")) << int(QMessageBox::Yes)
                                       << t("Kein Suchformular gefunden") << s("{suche}")
                                       << t("Kein Suchformular gefunden.") << alte_adresse(s("f-leer.test"));
        QTest::newRow("gleich") << "f-get.test" << neu_get << int(QMessageBox::Yes) << t("Adresse ist in Ordnung")
                                << neu_get << t("Suchadresse ist unverändert richtig.") << neu_get;
        // Letter case counts: a stored address that differs only there is asked about.
        QTest::newRow("nur_gross_klein") << "f-get.test" << s("https://www.f-get.test/Suche?q={suche}")
                                         << int(QMessageBox::Yes) << t("Andere Suchadresse gefunden") << neu_get
                                         << t("Suchadresse für {shop} aktualisiert. Jetzt erneut suchen.",
                                              {{u"shop", haendler::anzeigename(s("f-get.test"))}})
                                         << neu_get;
        QTest::newRow("anders_ja_post") << "f-post.test" << alte_adresse(s("f-post.test")) << int(QMessageBox::Yes)
                                        << t("Andere Suchadresse gefunden") << s("https://www.f-post.test/finden?query={suche}")
                                        << t("Suchadresse für {shop} aktualisiert. Jetzt erneut suchen.",
                                             {{u"shop", haendler::anzeigename(s("f-post.test"))}})
                                        << s("https://www.f-post.test/finden?query={suche}");
        QTest::newRow("anders_nein") << "f-klammer.test" << alte_adresse(s("f-klammer.test")) << int(QMessageBox::No)
                                     << t("Andere Suchadresse gefunden")
                                     << s("https://www.f-klammer.test/katalog?search[term]={suche}")
                                     << t("Startseite von {shop} wird geladen …",
                                          {{u"shop", haendler::anzeigename(s("f-klammer.test"))}})
                                     << alte_adresse(s("f-klammer.test"));
        QTest::newRow("ohne_zeile") << "f-get.test" << "<keine Zeile>" << int(QMessageBox::Yes)
                                    << t("Andere Suchadresse gefunden") << s("Hinterlegt ist bisher:\n\n—\n\n")
                                    << t("Suchadresse für {shop} aktualisiert. Jetzt erneut suchen.",
                                         {{u"shop", haendler::anzeigename(s("f-get.test"))}})
                                    << neu_get;
        QTest::newRow("nicht_geladen") << "f-kaputt.test" << alte_adresse(s("f-kaputt.test")) << int(QMessageBox::Yes)
                                       << "" << "" << t("Die Startseite dieses Händlers ließ sich nicht laden.")
                                       << alte_adresse(s("f-kaputt.test"));
    }
    void pruefung_ergebnisse() {
        QFETCH(QString, domain);
        QFETCH(QString, vorher);
        QFETCH(int, knopf);
        QFETCH(QString, titel);
        QFETCH(QString, im_text);
        QFETCH(QString, meldung);
        QFETCH(QString, nachher);

        haendler(domain, vorher == QLatin1String("<keine Zeile>") ? alte_adresse(domain) : vorher);
        haendler(s("f-unter.test"), alte_adresse(s("f-unter.test")));
        auto d = dialog();
        ankreuzen(*d, {domain});
        if (vorher == QLatin1String("<keine Zeile>")) {
            datenbank->con.ausfuehren(u"DELETE FROM shop_suche WHERE domain = ?", {domain});
            datenbank->con.commit();
        }
        antworten->knopf(QMessageBox::StandardButton(knopf));

        QVERIFY(pruefen(*d));
        QCOMPARE(d->_pruef_domain, domain);
        if (titel.isEmpty()) {
            QTRY_VERIFY(!d->_pruefansicht);
            QVERIFY(antworten->gefragt().isEmpty());
        } else {
            QCOMPARE(antworten->gefragt().size(), 1);
            QCOMPARE(antworten->gefragt().front().titel, titel);
            QVERIFY2(antworten->gefragt().front().text.contains(im_text), qPrintable(antworten->gefragt().front().text));
            // The view is gone before the box opens.
            QVERIFY(!d->_pruefansicht);
        }
        QCOMPARE(d->status->text(), meldung);
        QCOMPARE(gespeichert(domain), nachher);
        // Every tick survives the rebuild after storing.
        QCOMPARE(d->_angekreuzt(), QStringList{domain});
        // The check never marks a retailer as repaired.
        QVERIFY(d->_adresse_geprueft.isEmpty());
    }

    // A check replaced while its answer is on its way: the answer must not reach the new
    // retailer, whose page here never finishes.
    void pruefung_ersetzt_verwirft_alte_antwort() {
        haendler(s("f-post.test"), alte_adresse(s("f-post.test")));
        haendler(s("haengt.test"), alte_adresse(s("haengt.test")));
        auto d = dialog();
        ankreuzen(*d, {s("f-post.test")});
        d->suchadresse_pruefen();
        QPointer<QWebEngineView> erste = d->_pruefansicht;
        QSignalSpy geladen(erste.data(), &QWebEngineView::loadFinished);
        QVERIFY(geladen.wait(30000) || !geladen.isEmpty());
        uhr->vorspulen(2500);  // the first check's script is asked now

        ankreuzen(*d, {s("haengt.test")});
        d->suchadresse_pruefen();
        QVERIFY(d->_pruefansicht && d->_pruefansicht != erste);
        QCOMPARE(d->_pruef_domain, s("haengt.test"));
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }, 30000));
        // Once the first view has gone, its page can answer nothing any more.
        QTRY_VERIFY_WITH_TIMEOUT(!erste, 10000);
        QCoreApplication::processEvents();
        uhr->vorspulen(10000);
        QVERIFY(antworten->gefragt().isEmpty());
        QCOMPARE(d->status->text(), t("Startseite von {shop} wird geladen …", {{u"shop", haendler::anzeigename(s("haengt.test"))}}));
        QCOMPARE(gespeichert(s("haengt.test")), alte_adresse(s("haengt.test")));
        QCOMPARE(gespeichert(s("f-post.test")), alte_adresse(s("f-post.test")));

        // Closing drops the running check with its view.
        QPointer<QWebEngineView> zweite = d->_pruefansicht;
        d->done(QDialog::Accepted);
        QVERIFY(!d->_pruefansicht);
        QTRY_VERIFY(!zweite);
    }

    // A check replaced while its reading waits: the pause of the first one must not read the
    // second retailer's page (still loading) on the first one's behalf.
    void pruefung_ersetzt_verwirft_alte_lesung() {
        haendler(s("f-get.test"), alte_adresse(s("f-get.test")));
        haendler(s("haengt.test"), alte_adresse(s("haengt.test")));
        auto d = dialog();
        ankreuzen(*d, {s("f-get.test")});
        d->suchadresse_pruefen();
        QSignalSpy erste_geladen(d->_pruefansicht.data(), &QWebEngineView::loadFinished);
        QVERIFY(erste_geladen.wait(30000) || !erste_geladen.isEmpty());

        ankreuzen(*d, {s("haengt.test")});
        d->suchadresse_pruefen();
        QSignalSpy zweite_geladen(d->_pruefansicht.data(), &QWebEngineView::loadFinished);
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }, 30000));
        uhr->vorspulen(2500);  // the first check's pause ends here

        tor->oeffnen();
        QVERIFY(zweite_geladen.wait(30000) || !zweite_geladen.isEmpty());
        antworten->knopf(QMessageBox::No);
        uhr->vorspulen(2500);
        QVERIFY(testbib::warten_bis([&] { return !antworten->gefragt().isEmpty(); }, 30000));
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().front().titel, t("Andere Suchadresse gefunden"));
        QVERIFY(antworten->gefragt().front().text.contains(s("https://www.haengt.test/s?q={suche}")));
        QCOMPARE(gespeichert(s("haengt.test")), alte_adresse(s("haengt.test")));
    }

    // ---- The repair run ---------------------------------------------------------------------

    // Five open retailers: three pages at once for the last three of the list, then the
    // second, then the first; each page read once; every address stored; then the controls
    // are freed and the follow-up runs once.
    void reparatur_drei_zugleich() {
        const QStringList domains = fuenf_haendler();
        auto d = dialog();
        int danach = 0;
        bool gesperrt_im_danach = true;
        d->_adressen_reparieren(domains, [&] {
            ++danach;
            gesperrt_im_danach = !d->btn_suchen->isEnabled();
        });
        QCOMPARE(d->_repair_aktiv, 3);
        QCOMPARE(d->_repair_todo, (QStringList{domains[0], domains[1]}));
        QCOMPARE(d->_adresse_geprueft, (QSet<QString>{domains[2], domains[3], domains[4]}));
        QCOMPARE(beobachter->gezeigt, (QStringList{reparaturname(domains[4]), reparaturname(domains[3]), reparaturname(domains[2])}));
        QVERIFY(!d->btn_suchen->isEnabled());
        QVERIFY(d->btn_stopp->isEnabled());
        QVERIFY(!d->balken->isHidden());
        QCOMPARE(d->balken->maximum(), 0);
        QCOMPARE(d->status->text(), t("Suchadressen der Händler werden geprüft …"));
        QVERIFY(d->_suche_laeuft());

        QVERIFY(fahren(*d, [&] { return danach > 0; }));
        QCOMPARE(danach, 1);
        QVERIFY(!gesperrt_im_danach);
        QCOMPARE(beobachter->gezeigt.mid(3), (QStringList{reparaturname(domains[1]), reparaturname(domains[0])}));
        QCOMPARE(lesungen(), 5);
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(gespeichert(domains[i - 1]), QStringLiteral("https://www.reihe-%1.test/such-%1?q%1={suche}").arg(i));
        QCOMPARE(d->_repair_aktiv, 0);
        QVERIFY(d->_repair_views.empty());
        QVERIFY(d->balken->isHidden());
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(!d->_suche_laeuft());

        // A second search checks nobody again: the follow-up runs at once, nothing is locked
        // or shown.
        d->_melden(s("vorher"));
        int zweites = 0;
        d->_adressen_reparieren(domains, [&] {
            ++zweites;
            QVERIFY(d->btn_suchen->isEnabled());
        });
        QCOMPARE(zweites, 1);
        QVERIFY(d->_repair_views.empty());
        QCOMPARE(d->_repair_aktiv, 0);
        QVERIFY(d->balken->isHidden());
        QCOMPARE(d->status->text(), s("vorher"));
        QCOMPARE(beobachter->gezeigt.size(), 5);
    }

    // What one retailer's page yields: only a form target on the retailer's own host is stored.
    void reparatur_eine_seite_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("nachher");  // "" = unchanged

        QTest::newRow("get") << "f-get.test" << "https://www.f-get.test/suche?q={suche}";
        QTest::newRow("post_pfadparameter_abfrage") << "f-post.test" << "https://www.f-post.test/finden?query={suche}";
        QTest::newRow("klammer") << "f-klammer.test" << "https://www.f-klammer.test/katalog?search[term]={suche}";
        QTest::newRow("unterdomain") << "f-unter.test" << "https://suche.f-unter.test/s?q={suche}";
        QTest::newRow("fremder_host") << "f-fremd.test" << "";
        QTest::newRow("umleitung_zur_zustimmung") << "f-zustimmung.test" << "";
        QTest::newRow("kein_formular") << "f-leer.test" << "";
        // A failed load is still read, 1800 ms later, and ends without storing.
        QTest::newRow("nicht_geladen") << "f-kaputt.test" << "";
        // Never finishes loading: read at 9000 ms in whatever state it is.
        QTest::newRow("laedt_nie_fertig") << "haengt.test" << "";
    }
    void reparatur_eine_seite() {
        QFETCH(QString, domain);
        QFETCH(QString, nachher);
        haendler(domain, alte_adresse(domain));
        auto d = dialog();
        int danach = 0;
        d->_adressen_reparieren({domain}, [&] { ++danach; });
        QCOMPARE(d->_repair_views.size(), std::size_t(1));
        const auto bereit = [&](const QString&) {
            return domain == QLatin1String("haengt.test") && tor->wartende() > 0;
        };
        // A page that never finishes may not answer its reading either: the guard ends it then.
        QVERIFY(fahren(*d, [&] { return danach > 0; }, bereit, domain == QLatin1String("haengt.test")));
        QCOMPARE(danach, 1);
        QCOMPARE(lesungen(), 1);
        QCOMPARE(gespeichert(domain), nachher.isEmpty() ? alte_adresse(domain) : nachher);
        QCOMPARE(d->_adresse_geprueft, QSet<QString>{domain});
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->balken->isHidden());
    }

    // The stop button mid-run: nobody else starts, the active ones finish and store, then the
    // controls are freed without the follow-up; the retailers left in the queue count as
    // unchecked.
    void reparatur_stopp() {
        const QStringList domains = fuenf_haendler();
        auto d = dialog();
        int danach = 0;
        d->_adressen_reparieren(domains, [&] { ++danach; });
        QVERIFY(d->btn_stopp->isEnabled());
        QTest::mouseClick(d->btn_stopp, Qt::LeftButton);
        QVERIFY(d->_repair_todo.isEmpty());
        QCOMPARE(d->_repair_aktiv, 3);
        QVERIFY(!d->btn_suchen->isEnabled());

        QVERIFY(fahren(*d, [&] { return d->_repair_aktiv == 0; }));
        QCOMPARE(danach, 0);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->balken->isHidden());
        QCOMPARE(beobachter->gezeigt.size(), 3);
        QCOMPARE(d->_adresse_geprueft, (QSet<QString>{domains[2], domains[3], domains[4]}));
        QCOMPARE(gespeichert(domains[4]), s("https://www.reihe-5.test/such-5?q5={suche}"));
        QCOMPARE(gespeichert(domains[0]), alte_adresse(domains[0]));

        // The next search checks those the stop left in the queue.
        d->_adressen_reparieren(domains, [&] { ++danach; });
        QCOMPARE(d->_repair_todo.size() + qsizetype(d->_repair_aktiv), qsizetype(2));
        QVERIFY(fahren(*d, [&] { return danach > 0; }));
        QCOMPARE(danach, 1);
        QCOMPARE(gespeichert(domains[0]), s("https://www.reihe-1.test/such-1?q1={suche}"));
    }

    // A store that refuses one retailer's address: no box, the old address stays, and the run
    // goes on with the others to its follow-up.
    void reparatur_datenbankfehler() {
        haendler(s("reihe-1.test"), alte_adresse(s("reihe-1.test")));
        haendler(s("reihe-2.test"), alte_adresse(s("reihe-2.test")));
        datenbank->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE UPDATE ON shop_suche WHEN OLD.domain = 'reihe-1.test' "
                                  u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        datenbank->con.commit();
        auto d = dialog();
        int danach = 0;
        d->_adressen_reparieren({s("reihe-1.test"), s("reihe-2.test")}, [&] { ++danach; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("reihe-1\\.test")));
        QVERIFY(fahren(*d, [&] { return danach > 0; }));
        QCOMPARE(danach, 1);
        QVERIFY(antworten->gefragt().isEmpty());
        QCOMPARE(gespeichert(s("reihe-1.test")), alte_adresse(s("reihe-1.test")));
        QCOMPARE(gespeichert(s("reihe-2.test")), s("https://www.reihe-2.test/such-2?q2={suche}"));
        QVERIFY(d->btn_suchen->isEnabled());
    }

    // Closing mid-run: the active retailers end at once, their views go, no follow-up, and
    // nothing of the run reaches the window afterwards, not even once it is deleted.
    void reparatur_schliessen() {
        haendler(s("haengt.test"), alte_adresse(s("haengt.test")));
        haendler(s("reihe-1.test"), alte_adresse(s("reihe-1.test")));
        auto d = dialog();
        int danach = 0;
        d->_adressen_reparieren({s("reihe-1.test"), s("haengt.test")}, [&] { ++danach; });
        QCOMPARE(d->_repair_aktiv, 2);
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }, 30000));
        std::vector<QPointer<QWebEngineView>> ansichten = d->_repair_views;

        d->done(QDialog::Rejected);
        QCOMPARE(d->_repair_aktiv, 0);
        QVERIFY(d->_repair_views.empty());
        QVERIFY(d->_repair_todo.isEmpty());
        QCOMPARE(danach, 0);
        for (const auto& ansicht : ansichten) QTRY_VERIFY(!ansicht);

        d.reset();
        // The held start page goes out only now; once it has, nothing of the run is left but
        // its timers, and the clock runs them all.
        tor->oeffnen();
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() == 0; }, 30000));
        uhr->vorspulen(60000);
        QCOMPARE(danach, 0);
        QCOMPARE(gespeichert(s("reihe-1.test")), alte_adresse(s("reihe-1.test")));
    }

    // A page whose script never answers: the guard frees the retailer's place, the run ends
    // exactly once and the controls are freed. Last, as its renderer stays busy a while.
    void reparatur_wache_beendet_stumme_seite() {
        haendler(s("stumm.test"), alte_adresse(s("stumm.test")));
        auto d = dialog();
        int danach = 0;
        d->_adressen_reparieren({s("stumm.test")}, [&] { ++danach; });
        const qint64 start = uhr->monoton_ms();
        QVERIFY(fahren(*d, [&] { return danach > 0; }, {}, true));
        QCOMPARE(danach, 1);
        QCOMPARE(lesungen(), 1);
        // Read at 1800 ms, then the guard's full wait.
        QVERIFY(uhr->monoton_ms() - start >= 1800 + MarktvergleichDialog::REPARATUR_WACHE_MS);
        QCOMPARE(d->_repair_aktiv, 0);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->balken->isHidden());
        QCOMPARE(gespeichert(s("stumm.test")), alte_adresse(s("stumm.test")));
        uhr->vorspulen(60000);
        QCOMPARE(danach, 1);
    }
};

}  // namespace marktvergleich

KELVARO_WEBTEST_MAIN(marktvergleich::TestWebMarktvergleichAdresse)
#include "test_web_marktvergleich_adresse.moc"
