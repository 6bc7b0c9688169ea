// Two processes of the program on one data folder: each holds the logins in memory, so a login
// made anew in one reaches the other at that one's next start. Both say so while the other
// runs, and neither once it is alone; the next start's run carries the new login. A mark left by
// a process that was killed counts for nothing; one of a running process always counts.

#include "basis/json.h"
#include "basis/programm.h"
#include "bib/preislauf.h"
#include "bib/webtest.h"
#include "browser/instanzen.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "mainwindow/hauptfenster.h"

#include <QDir>
#include <QFile>
#include <QLabel>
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

// Waits for the other process's word in the data folder: it writes it once it has reached its
// step.
bool abwarten(const QDir& daten, const QString& name) {
    return QTest::qWaitFor([&] { return QFile::exists(daten.filePath(name)); }, 200000);
}

QString fehlzeilen(const QString& text) {
    QStringList zeilen;
    for (const QString& zeile : text.split(u'\n'))
        if (zeile.startsWith(u"FAIL!") || zeile.contains(u"Loc:")) zeilen << zeile;
    return zeilen.isEmpty() ? text.right(1500) : zeilen.join(u'\n');
}

// A child process of this test on `daten`, running the step `schritt` of `kind`. Its output
// goes to a file beside the data: a pipe no one reads while the test waits for another child
// would stop it once full.
std::unique_ptr<QProcess> starten(const QString& schritt, const QString& daten) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert(s("KELVARO_KIND_SCHRITT"), schritt);
    umgebung.insert(s("KELVARO_KIND_DATEN"), daten);
    p->setProcessEnvironment(umgebung);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(QDir(daten).filePath(schritt + s(".txt")));
    p->setObjectName(QDir(daten).filePath(schritt + s(".txt")));
    p->start(QCoreApplication::applicationFilePath(), {s("kind")});
    return p;
}

QString ausgabe(const QProcess& p) {
    QFile datei(p.objectName());
    return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
}

// Whether the child ended well; else its failure, for the message.
QString ende(QProcess& p) {
    if (!p.waitForFinished(200000)) {
        p.kill();
        p.waitForFinished(10000);
        return s("hängt: ") + fehlzeilen(ausgabe(p));
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
    return fehlzeilen(ausgabe(p));
}

// Waits until the child wrote `name` into `daten`, or ended; its failure, if it ended first.
QString bis_gemeldet(QProcess& p, const QDir& daten, const QString& name) {
    // The child's own checks bound the time; this one only guards against a hang.
    (void)QTest::qWaitFor([&] { return daten.exists(name) || p.state() == QProcess::NotRunning; }, 200000);
    if (daten.exists(name)) return QString();
    const QString fehler = ende(p);
    return fehler.isEmpty() ? s("endete ohne ") + name : fehler;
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
        fehler = bis_gemeldet(*a, daten, s("a_bereit"));
        QVERIFY2(fehler.isEmpty(), qPrintable(s("erste: ") + fehler));
        // The second one talks with the first through the data folder while the test waits.
        std::unique_ptr<QProcess> b = starten(s("zweite"), ordner.path());
        fehler = ende(*b);
        QVERIFY2(fehler.isEmpty(), qPrintable(s("zweite: ") + fehler));
        fehler = ende(*a);
        QVERIFY2(fehler.isEmpty(), qPrintable(s("erste: ") + fehler));

        std::unique_ptr<QProcess> dann = starten(s("neustart"), ordner.path());
        fehler = ende(*dann);
        QVERIFY2(fehler.isEmpty(), qPrintable(s("neustart: ") + fehler));
    }

    // A process that holds the mark beside a later start: one ended by SIGKILL left its lock
    // file, which the later start removes and says nothing of; a running one is seen, also
    // when its file names another program (as after an update replaced the executable), and
    // its file stays.
    void marke_des_haltenden_data() {
        QTest::addColumn<bool>("toeten");
        QTest::addColumn<bool>("fremder_name");
        QTest::newRow("SIGKILL") << true << false;
        QTest::newRow("läuft") << false << false;
        QTest::newRow("läuft, Datei nennt anderes Programm") << false << true;
    }
    void marke_des_haltenden() {
        QFETCH(bool, toeten);
        QFETCH(bool, fremder_name);
        QTemporaryDir ordner;
        const QDir daten(ordner.path());
        const QDir marken(daten.filePath(basis::PROGRAMM + s("/instanzen")));
        std::unique_ptr<QProcess> halten = starten(s("halten"), ordner.path());
        QString fehler = bis_gemeldet(*halten, daten, s("h_bereit"));
        QVERIFY2(fehler.isEmpty(), qPrintable(s("halten: ") + fehler));
        const QStringList vorher = marken.entryList({s("*.lock")}, QDir::Files);
        QCOMPARE(vorher.size(), 1);
        if (fremder_name) {
            // The lock file's lines: pid, program name, host and what follows.
            QFile datei(marken.filePath(vorher.first()));
            QVERIFY(datei.open(QIODevice::ReadWrite));
            QList<QByteArray> zeilen = datei.readAll().split('\n');
            QVERIFY(zeilen.size() > 2);
            zeilen[1] = "anderes-programm";
            QVERIFY(datei.resize(0));
            QVERIFY(datei.write(zeilen.join('\n')) > 0);
        }
        if (toeten) {
            halten->kill();
            QVERIFY(halten->waitForFinished(30000));
            QCOMPARE(halten->exitStatus(), QProcess::CrashExit);
            QCOMPARE(marken.entryList({s("*.lock")}, QDir::Files), vorher);
        }

        std::unique_ptr<QProcess> danach = starten(toeten ? s("danach_allein") : s("danach_daneben"), ordner.path());
        fehler = ende(*danach);
        QVERIFY2(fehler.isEmpty(), qPrintable(s("danach: ") + fehler));
        QCOMPARE(marken.entryList({s("*.lock")}, QDir::Files), toeten ? QStringList{} : vorher);
        if (toeten) return;
        QCOMPARE(halten->state(), QProcess::Running);
        halten->kill();
        QVERIFY(halten->waitForFinished(30000));
    }

    // The main window shows the line while another process holds its mark, whole at the
    // smallest screen, and hides it once that process is gone, even by SIGKILL.
    void hinweis_im_hauptfenster() {
        const QString daten = qEnvironmentVariable("APPDATA");
        QFile::remove(QDir(daten).filePath(s("h_bereit")));
        std::unique_ptr<QProcess> halten = starten(s("halten"), daten);
        QString fehler = bis_gemeldet(*halten, QDir(daten), s("h_bereit"));
        QVERIFY2(fehler.isEmpty(), qPrintable(s("halten: ") + fehler));

        // Started before: the tutorials' offer of a first start would hold the test in its
        // own modal loop.
        db::Datenbank().einstellung_setzen(s("tour_gemacht"), s("1"));
        Hauptfenster fenster(false);
        fenster.resize(1024, 600);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        auto* zeile = fenster.findChild<QLabel*>(s("instanzhinweis"));
        QVERIFY(zeile);
        QVERIFY(zeile->isVisible());
        QCOMPARE(zeile->text(), browser::instanzhinweis());
        QVERIFY(zeile->text().contains(s("Neustart")));
        // Wrapped, not cut: the label has the height its text needs at its width.
        QVERIFY(QTest::qWaitFor([&] { return zeile->height() >= zeile->heightForWidth(zeile->width()); }));
        QVERIFY(zeile->geometry().bottom() < zeile->parentWidget()->height());

        halten->kill();
        QVERIFY(halten->waitForFinished(30000));
        // Gone at the window's next check.
        QVERIFY(QTest::qWaitFor([&] { return zeile->isHidden(); }, 20000));
    }

    // The steps of the tests above, each in a process of its own on the data folder given.
    void kind() {
        const QString art = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (art.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        // The child's own test web: the flags it inherited name the parent's.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", testbib::webtest_flaggen(testbib::testweb().port()));
        const QDir daten(qEnvironmentVariable("KELVARO_KIND_DATEN"));
        // What the program does at its start.
        const bool anfangs_andere = browser::andere_instanz_am_datenordner();
        if (art == u"halten") {
            QVERIFY(!anfangs_andere);
            melden(daten, s("h_bereit"));
            // Ends by SIGKILL.
            QVERIFY(!abwarten(daten, s("nie")));
            return;
        }
        if (art.startsWith(u"danach_")) {
            const bool allein = art == u"danach_allein";
            QCOMPARE(anfangs_andere, !allein);
            QCOMPARE(browser::instanzhinweis().isEmpty(), allein);
            // Its own lock and the running one's, never the one of a process gone.
            QCOMPARE(QDir(db::data_dir() + s("/instanzen")).entryList({s("*.lock")}, QDir::Files).size(), allein ? 1 : 2);
            QVERIFY(QFile::exists(db::data_dir() + s("/instanzen/%1.lock").arg(QCoreApplication::applicationPid())));
            return;
        }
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
