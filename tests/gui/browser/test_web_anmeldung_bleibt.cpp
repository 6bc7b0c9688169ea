// A run's cache step renews a profile's network side, and the new side reads the profile's
// cookie file. The profile's cookies are the user's logins: one written by an earlier start of
// the program, one another instance on the same data holds, one with seconds of life left, all
// go with the loads after any number of steps, and the file still holds the login afterwards.
// The step's own cookie leaves nothing in the file.

#include "bib/kindprozess.h"
#include "bib/webtest.h"
#include "browser/laufcache.h"
#include "browser/profile.h"
#include "browser/seite.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <mutex>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = s("www.konto-shop.test");
QUrl shop(const QString& pfad) { return QUrl(s("http://www.konto-shop.test") + pfad); }

// The Cookie lines "/konto" received, in order.
std::mutex sperre;
QStringList gesendet;

QString zuletzt_gesendet() {
    const std::lock_guard<std::mutex> halten(sperre);
    return gesendet.isEmpty() ? QString() : gesendet.last();
}

// A shop with a login of a day: "/anmelden?WERT" logs in with WERT, "/kurz?S" sets a cookie
// of S seconds, "/konto" says whether the login came along.
void shop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(SHOP, s("/anmelden"), [](const testbib::Anfrage& a) {
        auto antwort = testbib::Antwort::html(s("<p>Willkommen</p>"));
        antwort.cookies << s("sitzung=%1; Path=/; Max-Age=86400; HttpOnly").arg(a.abfrage);
        return antwort;
    });
    web.handler(SHOP, s("/kurz"), [](const testbib::Anfrage& a) {
        auto antwort = testbib::Antwort::html(s("<p>Kurz</p>"));
        antwort.cookies << (a.abfrage == u"sitzung" ? s("kurz=sitzung; Path=/")
                                                    : s("kurz=%1; Path=/; Max-Age=%1").arg(a.abfrage));
        return antwort;
    });
    web.handler(SHOP, s("/konto"), [](const testbib::Anfrage& a) {
        const QString cookies = a.kopf.wert(s("Cookie"));
        {
            const std::lock_guard<std::mutex> halten(sperre);
            gesendet << cookies;
        }
        return testbib::Antwort::html(cookies.contains(s("sitzung=")) ? s("<p>angemeldet</p>") : s("<p>abgemeldet</p>"));
    });
}

QString seitentext(QWebEnginePage& seite) { return testbib::skript(seite, s("document.body.innerText")).toString(); }

// The run's cache step on `name`, waited for; the bounds are the program's own.
bool schritt(const QString& name = QString()) {
    QObject kontext;
    bool fertig = false;
    browser::lauf_cache_leeren({name}, &kontext, [&] { fertig = true; });
    return QTest::qWaitFor([&] { return fertig; }, 30000);
}

// The program's own way out: the quit signal's wait, then pages, then profiles.
void beenden() {
    browser::daten_sichern(300);
    browser::profile_abbauen();
}

// The rows of the default profile's cookie file under `daten` whose host is `host`.
int zeilen_im_cookiefile(const QString& daten, const QString& host) {
    QDirIterator it(daten, {s("Cookies")}, QDir::Files, QDirIterator::Subdirectories);
    int zeilen = 0;
    while (it.hasNext()) {
        const QString pfad = it.next();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(pfad.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        sqlite3_stmt* abfrage = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM cookies WHERE host_key = ?1 OR host_key = '.' || ?1", -1,
                               &abfrage, nullptr) == SQLITE_OK) {
            const QByteArray h = host.toUtf8();
            sqlite3_bind_text(abfrage, 1, h.constData(), int(h.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(abfrage) == SQLITE_ROW) zeilen += sqlite3_column_int(abfrage, 0);
        } else {
            zeilen = -1;
        }
        sqlite3_finalize(abfrage);
        sqlite3_close(db);
        if (zeilen < 0) return -1;
    }
    return zeilen;
}

}  // namespace

class TestWebAnmeldungBleibt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { shop_einrichten(); }
    void cleanupTestCase() { browser::profile_abbauen(); }

    // Logged in, quit, started again with nothing open, two runs: both carry the login, and
    // the next start is still logged in.
    void anmeldung_nach_neustart() {
        QTemporaryDir daten;
        const auto kind = [&](const char* schritt) { return testbib::kindprozess(s("kind"), s(schritt), daten.path()); };
        for (const char* schritt : {"anmelden", "zwei_laeufe", "pruefen"}) {
            const auto [code, text] = kind(schritt);
            QVERIFY2(code == 0, qPrintable(s("%1: %2").arg(s(schritt), text.right(3000))));
        }
        QCOMPARE(zeilen_im_cookiefile(daten.path(), SHOP), 1);
    }

    // A second instance on the same data runs its steps while the first one holds the
    // profile: both stay logged in, and so does the next start.
    void zweite_instanz() {
        QTemporaryDir daten;
        const auto kind = [&](const char* schritt) { return testbib::kindprozess(s("kind"), s(schritt), daten.path()); };
        const auto [erst, erst_text] = kind("anmelden");
        QVERIFY2(erst == 0, qPrintable(erst_text.right(3000)));
        QProcess erste;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(s("KELVARO_KIND_SCHRITT"), s("halten"));
        umgebung.insert(s("KELVARO_KIND_DATEN"), daten.path());
        erste.setProcessEnvironment(umgebung);
        erste.setProcessChannelMode(QProcess::MergedChannels);
        erste.start(QCoreApplication::applicationFilePath(), {s("kind")});
        const QString bereit = QDir(daten.path()).filePath(s("bereit"));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(bereit) || erste.state() == QProcess::NotRunning; }, 60000),
                 "Die erste Instanz kam nicht zum Stand.");
        QVERIFY2(QFile::exists(bereit), qPrintable(QString::fromUtf8(erste.readAll()).right(3000)));
        const auto [zweite, zweite_text] = kind("zwei_laeufe");
        QFile weiter(QDir(daten.path()).filePath(s("weiter")));
        QVERIFY(weiter.open(QIODevice::WriteOnly));
        weiter.close();
        QVERIFY2(zweite == 0, qPrintable(zweite_text.right(3000)));
        QVERIFY(erste.waitForFinished(90000));
        const QString erste_text = QString::fromUtf8(erste.readAll());
        QVERIFY2(erste.exitStatus() == QProcess::NormalExit && erste.exitCode() == 0, qPrintable(erste_text.right(3000)));
        const auto [dann, dann_text] = kind("pruefen");
        QVERIFY2(dann == 0, qPrintable(dann_text.right(3000)));
    }

    // A cookie with little life left (a bot check, a consent or form token) goes with the
    // first load after the step, as one without an end and one of a day do.
    void kurze_lebenszeit_data() {
        QTest::addColumn<QString>("leben");
        QTest::newRow("30 s") << s("30");
        QTest::newRow("59 s") << s("59");
        QTest::newRow("61 s") << s("61");
        QTest::newRow("ohne Ende") << s("sitzung");
    }
    void kurze_lebenszeit() {
        QFETCH(QString, leben);
        const QString name = s("Kurz %1").arg(leben);
        browser::ordnerzuordnung_setzen({{name, s("browser_kurz_%1").arg(leben)}});
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr, name));
        seite->stumm_setzen(true);
        QVERIFY(testbib::laden(*seite, shop(s("/kurz?") + leben)));
        QVERIFY(schritt(name));
        QVERIFY(testbib::laden(*seite, shop(s("/konto"))));
        QVERIFY2(zuletzt_gesendet().contains(s("kurz=") + leben), qPrintable(zuletzt_gesendet()));
        seite.reset();
        browser::ordnerzuordnung_setzen({});
    }

    // A page the user works with holds the profile through two steps, and the process quits:
    // the step's own cookie is not in the file, the login is.
    void keine_spur_im_cookiefile() {
        QTemporaryDir daten;
        const auto kind = [&](const char* schritt) { return testbib::kindprozess(s("kind"), s(schritt), daten.path()); };
        for (const char* schritt : {"anmelden", "mit_nutzerseite"}) {
            const auto [code, text] = kind(schritt);
            QVERIFY2(code == 0, qPrintable(s("%1: %2").arg(s(schritt), text.right(3000))));
        }
        QCOMPARE(zeilen_im_cookiefile(daten.path(), s("schranke.kelvaro.invalid")), 0);
        QCOMPARE(zeilen_im_cookiefile(daten.path(), SHOP), 1);
    }

    // The steps of the tests above, each in a process of its own on the data folder given.
    void kind() {
        const QString art = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (art.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        const QDir daten(qEnvironmentVariable("KELVARO_KIND_DATEN"));
        // A run's page, as a price run makes it: nothing else is open.
        std::unique_ptr<browser::BrowserSeite> seite(browser::neue_seite(nullptr));
        seite->stumm_setzen(true);
        const auto angemeldet = [&] {
            return testbib::laden(*seite, shop(s("/konto"))) && seitentext(*seite) == u"angemeldet";
        };
        if (art == u"anmelden") {
            QVERIFY(testbib::laden(*seite, shop(s("/anmelden?w%1").arg(QDateTime::currentMSecsSinceEpoch()))));
            QCOMPARE(seitentext(*seite), s("Willkommen"));
        } else if (art == u"zwei_laeufe") {
            for (int lauf = 1; lauf <= 2; ++lauf) {
                QVERIFY(schritt());
                QVERIFY2(angemeldet(), qPrintable(s("Lauf %1: %2").arg(lauf).arg(zuletzt_gesendet())));
            }
        } else if (art == u"pruefen") {
            QVERIFY2(angemeldet(), qPrintable(zuletzt_gesendet()));
        } else if (art == u"halten") {
            QVERIFY(angemeldet());
            QFile bereit(daten.filePath(s("bereit")));
            QVERIFY(bereit.open(QIODevice::WriteOnly));
            bereit.close();
            QVERIFY(QTest::qWaitFor([&] { return QFile::exists(daten.filePath(s("weiter"))); }, 90000));
            QVERIFY(angemeldet());
            QVERIFY(schritt());
            QVERIFY2(angemeldet(), qPrintable(zuletzt_gesendet()));
        } else if (art == u"mit_nutzerseite") {
            std::unique_ptr<browser::BrowserSeite> nutzer(browser::bedienseite());
            QVERIFY(testbib::laden(*nutzer, shop(s("/konto"))));
            for (int lauf = 1; lauf <= 2; ++lauf) {
                QVERIFY(schritt());
                QVERIFY2(angemeldet(), qPrintable(s("Lauf %1: %2").arg(lauf).arg(zuletzt_gesendet())));
            }
        } else {
            QFAIL(qPrintable(art));
        }
        seite.reset();
        beenden();
    }
};

KELVARO_WEBTEST_MAIN(TestWebAnmeldungBleibt)
#include "test_web_anmeldung_bleibt.moc"
