// A profile's cookies are the user's logins, and its network side is made once per process:
// price runs, one after the other, carry the login that an earlier start of the program wrote,
// with a page the user works with open beside them; a login made between two runs and a value
// the shop rotated in a run are the ones sent after a restart; two instances on one data folder
// both stay logged in. A page's own writes (a poll, a tracker) never hold a run.

#include "basis/json.h"
#include "bib/kindprozess.h"
#include "bib/preislauf.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

namespace {

using basis::Json;

QString s(const char* text) { return QString::fromUtf8(text); }

// Two shops with a login of a day: "/anmelden?W" logs in with W (a login cookie and a session
// cookie); each product page rotates "rot" and shows the customer's price only with the login.
const QStringList SHOPS{s("www.konto-shop.test"), s("www.zweit-shop.test")};
QString adresse(int shop, const QString& pfad) { return s("http://") + SHOPS.at(shop) + pfad; }

std::mutex sperre;
QStringList gesendet;   // the Cookie lines of the product pages, in order
QString zuletzt_rotiert;  // the "rot" value the first shop set last
int rotiert = 0;
qint64 erste_anfrage_ms = 0;  // when the first product page was asked for (ms since the epoch)

QStringList gesendet_nehmen() {
    const std::lock_guard<std::mutex> halten(sperre);
    QStringList alle;
    alle.swap(gesendet);
    return alle;
}

QString cookie(const QString& zeile, const QString& name) {
    const QRegularExpression muster(s("(?:^|; )") + QRegularExpression::escape(name) + s("=([^;]*)"));
    const QRegularExpressionMatch m = muster.match(zeile);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Held answers of a page's own write: they never come while the run goes.
const auto haengt = std::make_shared<testbib::Tor>();

void shops_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    for (int i = 0; i < SHOPS.size(); ++i) {
        const QString host = SHOPS.at(i);
        web.handler(host, s("/anmelden"), [](const testbib::Anfrage& a) {
            auto antwort = testbib::Antwort::html(s("<p>Willkommen</p>"));
            antwort.cookies << s("login=%1; Path=/; Max-Age=86400; HttpOnly").arg(a.abfrage)
                            << s("sess=S-%1; Path=/; HttpOnly").arg(a.abfrage);
            return antwort;
        });
        for (const char* pfad : {"/kanne", "/becher"})
            web.handler(host, s(pfad), [i](const testbib::Anfrage& a) {
                const QString zeile = a.kopf.wert(s("Cookie"));
                const bool angemeldet = !cookie(zeile, s("login")).isEmpty() && !cookie(zeile, s("sess")).isEmpty();
                auto antwort = testbib::Antwort::html(s("<h1>Kanne</h1><div class='preis'>%1</div>")
                                                          .arg(angemeldet ? s("1,19 €") : s("9,99 €")));
                const std::lock_guard<std::mutex> halten(sperre);
                if (!erste_anfrage_ms) erste_anfrage_ms = QDateTime::currentMSecsSinceEpoch();
                gesendet << zeile;
                // Unique across processes: every start has its own test web.
                const QString wert = s("R%1-%2").arg(QCoreApplication::applicationPid()).arg(++rotiert);
                if (i == 0) zuletzt_rotiert = wert;
                antwort.cookies << s("rot=%1; Path=/; Max-Age=86400").arg(wert);
                return antwort;
            });
        // A page that writes on its own every 2 s: one answer comes at once and is never read,
        // the other never comes while the test runs. Four writes at most: each one holds a
        // connection to the shop, and past the engine's six a host the page's own next load
        // would wait for them, the longer the slower the machine.
        web.handler(host, s("/schreibt"), [](const testbib::Anfrage& a) {
            return testbib::Antwort::html(
                s("<h1>Konto</h1><script>let geschrieben = 0;"
                  "const senden = () => { if (geschrieben++ < 4) fetch('/%1', {method: 'POST', body: 'x'}); };"
                  "senden(); setInterval(senden, 2000);</script>")
                    .arg(a.abfrage));
        });
        web.handler(host, s("/gelesen"), [](const testbib::Anfrage&) {
            return testbib::Antwort::text(QString(4 * 1024 * 1024, u'x'));
        });
        web.handler(host, s("/gehalten"), [](const testbib::Anfrage&) {
            testbib::Antwort antwort = testbib::Antwort::text(s("ok"));
            antwort.tor = haengt;
            return antwort;
        });
    }
}

// Two sources at each shop, in the default profile.
Json posten() {
    Json p = Json::array();
    qint64 id = 0;
    for (int shop = 0; shop < SHOPS.size(); ++shop)
        for (const char* pfad : {"/kanne", "/becher"}) p.push_back(testbib::preisposten(++id, adresse(shop, s(pfad))));
    return p;
}

// One run over the four sources: whether each read the logged-in price and each request
// carried the login `login` (and, where given, the rotated value `rot` of the first shop on its
// first request); else what went wrong.
QString lauf_angemeldet(const QString& login, const QString& rot = QString()) {
    const std::map<qint64, QString> preise = testbib::preislauf(posten());
    const QStringList zeilen = gesendet_nehmen();
    if (preise.empty()) return s("Der Lauf endete nicht.");
    for (const auto& [id, preis] : preise)
        if (preis != u"ok 1,19 €") return s("Quelle %1: %2 (%3)").arg(id).arg(preis, zeilen.join(s(" | ")));
    if (zeilen.size() != 4) return s("%1 Anfragen: %2").arg(zeilen.size()).arg(zeilen.join(s(" | ")));
    for (const QString& zeile : zeilen)
        if (cookie(zeile, s("login")) != login || cookie(zeile, s("sess")) != s("S-") + login)
            return s("ohne die Anmeldung %1: %2").arg(login, zeile);
    if (!rot.isEmpty() && cookie(zeilen.first(), s("rot")) != rot)
        return s("rot=%1 erwartet: %2").arg(rot, zeilen.first());
    return QString();
}

bool laden_und_warten(QWebEnginePage& seite, const QString& ziel) { return testbib::laden(seite, QUrl(ziel)); }

// The program's own way out: the quit signal's wait, then pages, then profiles.
void beenden() {
    browser::daten_sichern(300);
    browser::profile_abbauen();
}

QString datei_lesen(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
}

void datei_schreiben(const QString& pfad, const QString& text) {
    QFile datei(pfad);
    if (datei.open(QIODevice::WriteOnly)) datei.write(text.toUtf8());
}

// What a child's output says of its failure: its FAIL lines with their places.
QString fehlzeilen(const QString& text) {
    QStringList zeilen;
    bool danach = false;
    for (const QString& zeile : text.split(u'\n')) {
        if (zeile.startsWith(u"FAIL!") || (danach && zeile.contains(u"Loc:"))) zeilen << zeile;
        danach = zeile.startsWith(u"FAIL!");
    }
    return zeilen.isEmpty() ? text.right(1500) : zeilen.join(u'\n');
}

}  // namespace

class TestWebAnmeldungBleibt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        shops_einrichten();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
    }
    void init() {
        gesendet_nehmen();
        const std::lock_guard<std::mutex> halten(sperre);
        erste_anfrage_ms = 0;
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        haengt->oeffnen();
        browser::profile_abbauen();
    }

    // Logged in by an earlier start, then ten runs in a row beside the shop's page the user
    // has open, each carrying the login and the value the shop rotated last; a new login made
    // between two runs goes with the next run and, after a quit, with the next start, as does
    // the value the shop rotated last.
    void zehn_laeufe_und_neustart() {
        QTemporaryDir daten;
        for (const char* schritt : {"anmelden", "zehn_laeufe", "nach_dem_neustart"}) {
            const auto [code, text] = testbib::kindprozess(s("kind"), s(schritt), daten.path(), 240000);
            QVERIFY2(code == 0, qPrintable(s("%1: %2").arg(s(schritt), fehlzeilen(text))));
        }
    }

    // A second instance on the same data runs while the first one holds the profile and runs
    // too: both stay logged in, and so does the next start.
    void zweite_instanz() {
        QTemporaryDir daten;
        const auto kind = [&](const char* schritt) { return testbib::kindprozess(s("kind"), s(schritt), daten.path(), 240000); };
        const auto [erst, erst_text] = kind("anmelden");
        QVERIFY2(erst == 0, qPrintable(fehlzeilen(erst_text)));
        QProcess erste;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(s("KELVARO_KIND_SCHRITT"), s("halten"));
        umgebung.insert(s("KELVARO_KIND_DATEN"), daten.path());
        erste.setProcessEnvironment(umgebung);
        erste.setProcessChannelMode(QProcess::MergedChannels);
        erste.start(QCoreApplication::applicationFilePath(), {s("kind")});
        const QString bereit = QDir(daten.path()).filePath(s("bereit"));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(bereit) || erste.state() == QProcess::NotRunning; }, 120000),
                 "Die erste Instanz kam nicht zum Stand.");
        QVERIFY2(QFile::exists(bereit), qPrintable(fehlzeilen(QString::fromUtf8(erste.readAll()))));
        const auto [zweite, zweite_text] = kind("zwei_laeufe");
        datei_schreiben(QDir(daten.path()).filePath(s("weiter")), QString());
        QVERIFY2(zweite == 0, qPrintable(fehlzeilen(zweite_text)));
        QVERIFY(erste.waitForFinished(120000));
        const QString erste_text = QString::fromUtf8(erste.readAll());
        QVERIFY2(erste.exitStatus() == QProcess::NormalExit && erste.exitCode() == 0, qPrintable(fehlzeilen(erste_text)));
        const auto [dann, dann_text] = kind("pruefen");
        QVERIFY2(dann == 0, qPrintable(fehlzeilen(dann_text)));
    }

    // A page of the user that writes to its shop on its own every 2 s (a poll whose answer it
    // never reads, a write whose answer never comes) leaves every run free: the run asks for
    // its first page within 2 s and reads its sources while the write is still under way, with
    // the login.
    void eigene_schreibvorgaenge_halten_nicht_auf_data() {
        QTest::addColumn<QString>("ziel");
        QTest::newRow("Antwort ungelesen") << s("gelesen");
        QTest::newRow("Antwort bleibt aus") << s("gehalten");
    }
    void eigene_schreibvorgaenge_halten_nicht_auf() {
        QFETCH(QString, ziel);
        std::unique_ptr<browser::BrowserSeite> anmeldung(browser::bedienseite());
        for (int shop = 0; shop < SHOPS.size(); ++shop)
            QVERIFY(laden_und_warten(*anmeldung, adresse(shop, s("/anmelden?P"))));
        std::unique_ptr<browser::BrowserSeite> nutzer(browser::bedienseite());
        const int vorher = testbib::testweb().anzahl(SHOPS.at(0), u'/' + ziel);
        QVERIFY(laden_und_warten(*nutzer, adresse(0, s("/schreibt?") + ziel)));
        QVERIFY(testbib::warten_bis([&] { return testbib::testweb().anzahl(SHOPS.at(0), u'/' + ziel) > vorher; }));
        const int gehalten = haengt->wartende();
        const qint64 beginn = QDateTime::currentMSecsSinceEpoch();
        const QString fehler = lauf_angemeldet(s("P"));
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        {
            const std::lock_guard<std::mutex> halten(sperre);
            QVERIFY2(erste_anfrage_ms - beginn < 2000, qPrintable(s("%1 ms").arg(erste_anfrage_ms - beginn)));
        }
        // The held write is still under way: the run did not wait for it.
        if (ziel == u"gehalten") QVERIFY(haengt->wartende() >= gehalten && gehalten > 0);
    }

    // The steps of the tests above, each in a process of its own on the data folder given.
    void kind() {
        const QString art = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (art.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        // The child's own test web, whose shops see its requests: the flags it inherited name
        // the parent's, and the engine takes the last proxy it is given.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", testbib::webtest_flaggen(testbib::testweb().port()));
        const QDir daten(qEnvironmentVariable("KELVARO_KIND_DATEN"));
        const QString rot_datei = daten.filePath(s("rot"));
        // The shop's page the user works with, as in the shop window.
        std::unique_ptr<browser::BrowserSeite> nutzer(browser::bedienseite());
        if (art == u"anmelden") {
            for (int shop = 0; shop < SHOPS.size(); ++shop)
                QVERIFY(laden_und_warten(*nutzer, adresse(shop, s("/anmelden?L1"))));
        } else if (art == u"zehn_laeufe") {
            QVERIFY(laden_und_warten(*nutzer, adresse(0, s("/schreibt?gelesen"))));
            QString rot;
            for (int lauf = 1; lauf <= 10; ++lauf) {
                const QString fehler = lauf_angemeldet(s("L1"), rot);
                QVERIFY2(fehler.isEmpty(), qPrintable(s("Lauf %1: %2").arg(lauf).arg(fehler)));
                const std::lock_guard<std::mutex> halten(sperre);
                rot = zuletzt_rotiert;
            }
            // A new login in the user's page between two runs.
            QVERIFY(laden_und_warten(*nutzer, adresse(0, s("/anmelden?L2"))));
            QVERIFY(laden_und_warten(*nutzer, adresse(1, s("/anmelden?L2"))));
            const QString fehler = lauf_angemeldet(s("L2"), rot);
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
            const std::lock_guard<std::mutex> halten(sperre);
            datei_schreiben(rot_datei, zuletzt_rotiert);
        } else if (art == u"nach_dem_neustart") {
            const QString rot = datei_lesen(rot_datei);
            QVERIFY(!rot.isEmpty());
            const QString fehler = lauf_angemeldet(s("L2"), rot);
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        } else if (art == u"halten") {
            QVERIFY(laden_und_warten(*nutzer, adresse(0, s("/schreibt?gelesen"))));
            const QString vorher = lauf_angemeldet(s("L1"));
            QVERIFY2(vorher.isEmpty(), qPrintable(vorher));
            datei_schreiben(daten.filePath(s("bereit")), QString());
            QVERIFY(QTest::qWaitFor([&] { return QFile::exists(daten.filePath(s("weiter"))); }, 200000));
            const QString danach = lauf_angemeldet(s("L1"));
            QVERIFY2(danach.isEmpty(), qPrintable(danach));
        } else if (art == u"zwei_laeufe") {
            for (int lauf = 1; lauf <= 2; ++lauf) {
                const QString fehler = lauf_angemeldet(s("L1"));
                QVERIFY2(fehler.isEmpty(), qPrintable(s("Lauf %1: %2").arg(lauf).arg(fehler)));
            }
        } else if (art == u"pruefen") {
            const QString fehler = lauf_angemeldet(s("L1"));
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        } else {
            QFAIL(qPrintable(art));
        }
        nutzer.reset();
        beenden();
    }
};

KELVARO_WEBTEST_MAIN(TestWebAnmeldungBleibt)
#include "test_web_anmeldung_bleibt.moc"
