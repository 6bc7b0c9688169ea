// Two processes of the program on one data folder: each holds the logins in memory, so a login
// made anew in one reaches the other at that one's next start. Both say so while the other
// runs, and neither once it is alone; the next start's run carries the new login.

#include "basis/json.h"
#include "bib/kindprozess.h"
#include "bib/preislauf.h"
#include "bib/webtest.h"
#include "browser/instanzen.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "kontoschutz/kontoschutz.h"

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

const QString SHOP = s("www.ein-konto.test");

std::mutex sperre;
QStringList gesendet;  // the Cookie lines of the product page

void shop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    // A shop that keeps one session an account: each login replaces the one before.
    web.handler(SHOP, s("/anmelden"), [](const testbib::Anfrage& a) {
        auto antwort = testbib::Antwort::html(s("<p>Willkommen</p>"));
        antwort.cookies << s("login=%1; Path=/; Max-Age=86400; HttpOnly").arg(a.abfrage);
        return antwort;
    });
    web.handler(SHOP, s("/kanne"), [](const testbib::Anfrage& a) {
        const std::lock_guard<std::mutex> halten(sperre);
        gesendet << a.kopf.wert(s("Cookie"));
        return testbib::Antwort::html(s("<h1>Kanne</h1><div class='preis'>1,19 €</div>"));
    });
}

// One run over the shop's page: "" when it read the price and its request carried `login`.
QString lauf_mit(const QString& login) {
    {
        const std::lock_guard<std::mutex> halten(sperre);
        gesendet.clear();
    }
    const std::map<qint64, QString> preise =
        testbib::preislauf(Json::array({testbib::preisposten(1, s("http://www.ein-konto.test/kanne"))}));
    const std::lock_guard<std::mutex> halten(sperre);
    if (preise.empty()) return s("Der Lauf endete nicht.");
    if (preise.at(1) != u"ok 1,19 €") return preise.at(1);
    if (gesendet.size() != 1 || !gesendet.first().contains(s("login=") + login))
        return s("Anfragen: ") + gesendet.join(s(" | "));
    return QString();
}

void melden(const QDir& daten, const QString& name) {
    QFile datei(daten.filePath(name));
    QVERIFY(datei.open(QIODevice::WriteOnly));
}

// Waits for the test's word in the data folder: the test writes it once the other process has
// reached its step.
bool abwarten(const QDir& daten, const QString& name) {
    return QTest::qWaitFor([&] { return QFile::exists(daten.filePath(name)); }, 200000);
}

QString fehlzeilen(const QString& text) {
    QStringList zeilen;
    for (const QString& zeile : text.split(u'\n'))
        if (zeile.startsWith(u"FAIL!") || zeile.contains(u"Loc:")) zeilen << zeile;
    return zeilen.isEmpty() ? text.right(1500) : zeilen.join(u'\n');
}

// A child process of this test on `daten`, running the step `schritt` of `kind`.
std::unique_ptr<QProcess> starten(const QString& schritt, const QString& daten) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(s("KELVARO_KIND_SCHRITT"), schritt);
    umgebung.insert(s("KELVARO_KIND_DATEN"), daten);
    p->setProcessEnvironment(umgebung);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {s("kind")});
    return p;
}

// Whether the child ended well; else its failure, for the message.
QString ende(QProcess& p) {
    if (!p.waitForFinished(200000)) {
        p.kill();
        p.waitForFinished(10000);
        return s("hängt: ") + fehlzeilen(QString::fromUtf8(p.readAll()));
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
    return fehlzeilen(QString::fromUtf8(p.readAll()));
}

}  // namespace

class TestWebZweiteAnmeldung : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        shop_einrichten();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
    }
    void cleanupTestCase() {
        kontoschutz::instanz().zufall_setzen({});
        browser::profile_abbauen();
    }

    // Logged in by an earlier start. The first process runs; the second starts beside it, says
    // so and logs in anew; the first says so too before its next run, which still carries the
    // login it started with. The next start carries the new login and says nothing.
    void neue_anmeldung_im_zweiten_prozess() {
        QTemporaryDir ordner;
        const QDir daten(ordner.path());
        std::unique_ptr<QProcess> erst = starten(s("anmelden"), ordner.path());
        QString fehler = ende(*erst);
        QVERIFY2(fehler.isEmpty(), qPrintable(s("anmelden: ") + fehler));

        std::unique_ptr<QProcess> a = starten(s("erste"), ordner.path());
        QVERIFY2(QTest::qWaitFor([&] { return daten.exists(s("a_bereit")) || a->state() == QProcess::NotRunning; }, 200000),
                 "Der erste Prozess kam nicht zum Stand.");
        QVERIFY2(daten.exists(s("a_bereit")), qPrintable(ende(*a)));
        // The second one talks with the first through the data folder while the test waits.
        const auto [zweite, zweite_text] = testbib::kindprozess(s("kind"), s("zweite"), ordner.path(), 240000);
        QVERIFY2(zweite == 0, qPrintable(s("zweite: ") + fehlzeilen(zweite_text)));
        fehler = ende(*a);
        QVERIFY2(fehler.isEmpty(), qPrintable(s("erste: ") + fehler));

        std::unique_ptr<QProcess> dann = starten(s("neustart"), ordner.path());
        fehler = ende(*dann);
        QVERIFY2(fehler.isEmpty(), qPrintable(s("neustart: ") + fehler));
    }

    // The steps of the test above, each in a process of its own on the data folder given.
    void kind() {
        const QString art = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (art.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        // The child's own test web: the flags it inherited name the parent's.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", testbib::webtest_flaggen(testbib::testweb().port()));
        const QDir daten(qEnvironmentVariable("KELVARO_KIND_DATEN"));
        // What the program does at its start.
        const bool anfangs_andere = browser::andere_instanz_am_datenordner();
        std::unique_ptr<browser::BrowserSeite> nutzer(browser::bedienseite());
        if (art == u"anmelden") {
            QVERIFY(!anfangs_andere);
            QVERIFY(testbib::laden(*nutzer, QUrl(s("http://www.ein-konto.test/anmelden?L1"))));
        } else if (art == u"erste") {
            QVERIFY(!anfangs_andere);
            QVERIFY(browser::instanzhinweis().isEmpty());
            QString fehler = lauf_mit(s("L1"));
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
            melden(daten, s("a_bereit"));
            QVERIFY(abwarten(daten, s("b_bereit")));
            // The second process logged in anew meanwhile and still runs.
            QVERIFY(browser::andere_instanz_am_datenordner());
            QVERIFY(browser::instanzhinweis().contains(s("Neustart")));
            fehler = lauf_mit(s("L1"));
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
            melden(daten, s("a_fertig"));
        } else if (art == u"zweite") {
            QVERIFY(anfangs_andere);
            QVERIFY(browser::instanzhinweis().contains(s("Neustart")));
            QVERIFY(testbib::laden(*nutzer, QUrl(s("http://www.ein-konto.test/anmelden?L2"))));
            const QString fehler = lauf_mit(s("L2"));
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
            melden(daten, s("b_bereit"));
            QVERIFY(abwarten(daten, s("a_fertig")));
        } else if (art == u"neustart") {
            QVERIFY(!anfangs_andere);
            QVERIFY(browser::instanzhinweis().isEmpty());
            const QString fehler = lauf_mit(s("L2"));
            QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        } else {
            QFAIL(qPrintable(art));
        }
        nutzer.reset();
        browser::daten_sichern(300);
        browser::profile_abbauen();
    }
};

KELVARO_WEBTEST_MAIN(TestWebZweiteAnmeldung)
#include "test_web_zweite_anmeldung.moc"
