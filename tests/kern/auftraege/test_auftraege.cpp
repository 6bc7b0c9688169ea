// Background jobs: what each one emits on success and failure, that it emits exactly once and
// on the receiver's thread, that a destroyed receiver gets nothing, the download progress
// arithmetic, and the logo download against the local test web.
#include "auftraege/auftraege.h"
#include "basis/fehler.h"
#include "bib/bilddatei.h"
#include "bib/einfarbig_png.h"
#include "bib/testweb.h"
#include "http/http.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using basis::Json;
using namespace auftraege;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QByteArray png(int breite, int hoehe) {
    QImage bild(breite, hoehe, QImage::Format_ARGB32);
    bild.fill(QColor(200, 30, 40));
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return daten;
}

Json json_von(const QVariant& v) { return v.value<Json>(); }

// Runs one job on the global pool and returns every delivery of `signal` as a list of its
// arguments, as a receiver on the GUI thread got them. Fails the test when a delivery came
// on another thread.
template <typename Auftrag, typename Signal>
QList<QVariantList> ausfuehren(Auftrag* auftrag, Signal signal) {
    QObject empfaenger;
    QList<QVariantList> rufe;
    bool fremder_thread = false;
    const auto halter = auftrag->signale;  // the starter's member
    QObject::connect(halter.get(), signal, &empfaenger, [&](auto... argumente) {
        fremder_thread |= QThread::currentThread() != empfaenger.thread();
        rufe.append(QVariantList{QVariant::fromValue(argumente)...});
    });
    QThreadPool::globalInstance()->start(auftrag);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (fremder_thread) qWarning("Zustellung auf fremdem Thread");
    return fremder_thread ? QList<QVariantList>() : rufe;
}

// A port on 127.0.0.1 where nobody listens.
quint16 freier_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t laenge = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &laenge);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

class TestAuftraege : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Testweb> web;

    QString logo_url(const char* pfad = "/logo") const {
        return s("https://logo.test") + s(pfad);
    }
    QVariantList logo(const QString& url, long zeitlimit_ms = 8000) {
        auto* auftrag = new LogoAuftrag(url);
        auftrag->zeitlimit_ms = zeitlimit_ms;
        // The logo travels over https only: through the test web, trusting its CA, for this
        // job alone (the other jobs' real services must not reach the test web).
        http::netzhaken_setzen(web->proxy_adresse(), web->ca_pem());
        const auto rufe = ausfuehren(auftrag, &LogoSignale::fertig);
        http::netzhaken_setzen(QString(), QByteArray());
        return rufe.size() == 1 ? rufe.first() : QVariantList{};
    }

    // Serves `koerper` as `typ` at `pfad` of the logo host.
    void logo_anbieten(const QString& pfad, const QByteArray& koerper, const QString& typ) {
        web->handler(s("logo.test"), pfad, [koerper, typ](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.koerper = koerper;
            a.kopf.setzen(s("Content-Type"), typ);
            return a;
        });
    }

private slots:
    void initTestCase() {
        // The jobs honour the system proxy; the tests talk to 127.0.0.1 directly.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) qunsetenv(name);
        web = std::make_unique<testbib::Testweb>();
    }
    void cleanupTestCase() { web.reset(); }
    void init() { auftragsdienste() = standard_auftragsdienste(); }
    void cleanup() {
        QThreadPool::globalInstance()->waitForDone();
        auftragsdienste() = standard_auftragsdienste();
    }

    void prozent_data() {
        QTest::addColumn<qint64>("gelesen");
        QTest::addColumn<qint64>("gesamt");
        QTest::addColumn<int>("erwartet");
        QTest::newRow("nichts") << qint64(0) << qint64(3) << 0;
        QTest::newRow("ein Drittel") << qint64(1) << qint64(3) << 33;
        QTest::newRow("zwei Drittel abgeschnitten") << qint64(2) << qint64(3) << 66;
        QTest::newRow("voll") << qint64(3) << qint64(3) << 100;
        QTest::newRow("mehr als angekuendigt") << qint64(7) << qint64(3) << 100;
        QTest::newRow("Groesse 0") << qint64(1) << qint64(0) << 100;
        QTest::newRow("Groesse 0, nichts") << qint64(0) << qint64(0) << 0;
        QTest::newRow("ueber 32 Bit") << qint64(4'999'999'999) << qint64(10'000'000'000) << 49;
    }
    void prozent() {
        QFETCH(qint64, gelesen);
        QFETCH(qint64, gesamt);
        QFETCH(int, erwartet);
        QCOMPARE(melden_prozent(gelesen, gesamt), erwartet);
    }

    // --- service jobs ------------------------------------------------------------------------

    void mail() {
        const Json auftrag = Json::parse(R"({"betreff":"Preise","zeitpunkt":"2026-03-01T08:30:15","ereignisse":[1,2,3]})");
        Json erhalten;
        std::atomic<bool> auf_gui{true};
        auftragsdienste().mail_senden = [&](const Json& a) {
            erhalten = a;
            auf_gui = QThread::currentThread() == qApp->thread();
            return 3;
        };
        auto rufe = ausfuehren(new MailAuftrag(auftrag), &MailSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{true, s(""), 3, s("2026-03-01T08:30:15")}}));
        QCOMPARE(erhalten, auftrag);
        QVERIFY(!auf_gui);

        auftragsdienste().mail_senden = [](const Json&) -> int { throw basis::Laufzeitfehler(s("SMTP-Anmeldung fehlgeschlagen.")); };
        rufe = ausfuehren(new MailAuftrag(auftrag), &MailSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{false, s("SMTP-Anmeldung fehlgeschlagen."), 0, s("")}}));

        // The mail layer's own errors pass unchanged; anything else is an unknown error.
        auftragsdienste().mail_senden = [](const Json&) -> int { throw std::runtime_error("535 5.7.8 Authentication failed"); };
        rufe = ausfuehren(new MailAuftrag(auftrag), &MailSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{false, s("535 5.7.8 Authentication failed"), 0, s("")}}));
        auftragsdienste().mail_senden = [](const Json&) -> int { throw 42; };
        rufe = ausfuehren(new MailAuftrag(auftrag), &MailSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{false, s("Unbekannter Fehler."), 0, s("")}}));
    }

    // The report mail runs on a pool thread with what it was built with; its errors arrive as
    // their text, and a job without a sender says that mail is not available.
    void pdf_bericht() {
        PdfBerichtMail mail{Json::parse(R"({"server":"smtp.test","empfaenger":["a","b"]})"), s("Kelvaro – X"),
                            s("Text"), QByteArray("%PDF-1.4"), s("kelvaro_x_2026-03-05.pdf")};
        QStringList erhalten;
        std::atomic<bool> auf_gui{true};
        const PdfBerichtSenden senden = [&](const Json& k, const QString& betreff, const QString& text,
                                            const QByteArray& pdf, const QString& name) {
            erhalten = {QString::fromStdString(k.dump()), betreff, text, QString::fromLatin1(pdf), name};
            auf_gui = QThread::currentThread() == qApp->thread();
            return 2;
        };
        auto rufe = ausfuehren(new PdfBerichtAuftrag(senden, mail), &PdfBerichtSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{true, s(""), 2}}));
        QCOMPARE(erhalten, (QStringList{s(R"({"server":"smtp.test","empfaenger":["a","b"]})"), s("Kelvaro – X"),
                                        s("Text"), s("%PDF-1.4"), s("kelvaro_x_2026-03-05.pdf")}));
        QVERIFY(!auf_gui);

        const PdfBerichtSenden scheitert = [](const Json&, const QString&, const QString&, const QByteArray&,
                                              const QString&) -> int {
            throw basis::Laufzeitfehler(s("SMTP-Anmeldung fehlgeschlagen."));
        };
        rufe = ausfuehren(new PdfBerichtAuftrag(scheitert, mail), &PdfBerichtSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{false, s("SMTP-Anmeldung fehlgeschlagen."), 0}}));
        rufe = ausfuehren(new PdfBerichtAuftrag({}, mail), &PdfBerichtSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{false, s("Der Mailversand ist in dieser Programmversion nicht verfügbar."), 0}}));
    }

    void update_pruefen() {
        auftragsdienste().manifest_laden = [] { return Json::parse(R"({"version":"2.1.0","groesse":10})"); };
        auto rufe = ausfuehren(new UpdatePruefAuftrag, &UpdatePruefSignale::fertig);
        QCOMPARE(rufe.size(), 1);
        QCOMPARE(rufe[0][0].toBool(), true);
        QCOMPARE(json_von(rufe[0][1].value<QVariant>()), Json::parse(R"({"version":"2.1.0","groesse":10})"));
        QCOMPARE(rufe[0][2].toString(), s(""));

        auftragsdienste().manifest_laden = []() -> Json {
            throw basis::Laufzeitfehler(s("Derzeit ist noch kein Update veröffentlicht."));
        };
        rufe = ausfuehren(new UpdatePruefAuftrag, &UpdatePruefSignale::fertig);
        QCOMPARE(rufe.size(), 1);
        QCOMPARE(rufe[0][0].toBool(), false);
        QVERIFY(!rufe[0][1].value<QVariant>().isValid());
        QCOMPARE(rufe[0][2].toString(), s("Derzeit ist noch kein Update veröffentlicht."));
    }

    void update_herunterladen() {
        const Json manifest = Json::parse(R"({"version":"2.1.0","groesse":3})");
        Json erhalten;
        auftragsdienste().herunterladen = [&](const Json& m, const std::function<void(qint64, qint64)>& melden) {
            erhalten = m;
            for (qint64 n : {0, 1, 3, 4}) melden(n, 3);
            return s("/tmp/kelvaro-setup.bin");
        };
        auto* auftrag = new UpdateDownloadAuftrag(manifest);
        QObject empfaenger;
        QList<int> stufen;
        connect(auftrag->signale.get(), &UpdateDownloadSignale::fortschritt, &empfaenger, [&](int p) { stufen << p; });
        auto rufe = ausfuehren(auftrag, &UpdateDownloadSignale::fertig);
        QCOMPARE(stufen, (QList<int>{0, 33, 100, 100}));
        QCOMPARE(rufe, (QList<QVariantList>{{true, s("/tmp/kelvaro-setup.bin"), s("")}}));
        QCOMPARE(erhalten, manifest);

        auftragsdienste().herunterladen = [](const Json&, const std::function<void(qint64, qint64)>& melden) -> QString {
            melden(1, 3);
            throw basis::Laufzeitfehler(s("Prüfsumme stimmt nicht."));
        };
        rufe = ausfuehren(new UpdateDownloadAuftrag(manifest), &UpdateDownloadSignale::fertig);
        QCOMPARE(rufe, (QList<QVariantList>{{false, s(""), s("Prüfsumme stimmt nicht.")}}));
    }

    void mitteilungen() {
        // Nothing published: success with an empty list, which is not "no value".
        auftragsdienste().mitteilungen_laden = [] { return Json::array(); };
        auto rufe = ausfuehren(new MitteilungsAuftrag, &MitteilungsSignale::fertig);
        QCOMPARE(rufe.size(), 1);
        QCOMPARE(rufe[0][0].toBool(), true);
        QVERIFY(rufe[0][1].value<QVariant>().isValid());
        QCOMPARE(json_von(rufe[0][1].value<QVariant>()), Json::array());
        QCOMPARE(rufe[0][2].toString(), s(""));

        auftragsdienste().mitteilungen_laden = [] { return Json::parse(R"([{"id":"a","titel":"Wartung"}])"); };
        rufe = ausfuehren(new MitteilungsAuftrag, &MitteilungsSignale::fertig);
        QCOMPARE(json_von(rufe.value(0).value(1).value<QVariant>()), Json::parse(R"([{"id":"a","titel":"Wartung"}])"));

        auftragsdienste().mitteilungen_laden = []() -> Json { throw basis::Laufzeitfehler(s("Server nicht erreichbar.")); };
        rufe = ausfuehren(new MitteilungsAuftrag, &MitteilungsSignale::fertig);
        QCOMPARE(rufe.size(), 1);
        QCOMPARE(rufe[0][0].toBool(), false);
        QVERIFY(rufe[0][1].value<QVariant>().isValid());
        QCOMPARE(json_von(rufe[0][1].value<QVariant>()), Json::array());
        QCOMPARE(rufe[0][2].toString(), s("Server nicht erreichbar."));
    }

    void shopregeln_data() {
        QTest::addColumn<int>("steuer");  // 0 applied, 1 false, 2 throws
        QTest::addColumn<int>("regeln");  // 0 catalogue, 1 none published, 2 throws
        QTest::addColumn<bool>("erfolg");
        QTest::addColumn<bool>("mit_dokument");
        QTest::addColumn<QString>("fehler");
        QTest::newRow("alles da") << 0 << 0 << true << true << s("");
        QTest::newRow("Steuer scheitert still") << 2 << 0 << true << true << s("");
        QTest::newRow("Steuer nicht angewandt") << 1 << 0 << true << true << s("");
        QTest::newRow("kein Katalog") << 0 << 1 << true << false << s("");
        QTest::newRow("Katalog scheitert") << 2 << 2 << false << false << s("Katalog ungültig signiert.");
        QTest::newRow("Katalog scheitert, Steuer angewandt") << 0 << 2 << false << false << s("Katalog ungültig signiert.");
    }
    void shopregeln() {
        QFETCH(int, steuer);
        QFETCH(int, regeln);
        QFETCH(bool, erfolg);
        QFETCH(bool, mit_dokument);
        QFETCH(QString, fehler);
        QStringList reihenfolge;  // only touched on the one pool thread, read after waitForDone
        const Json mwst = Json::parse(R"({"katalog":3,"mwst":{"standard":20.0}})");
        auftragsdienste().steuersaetze_aktualisieren = [&]() -> std::optional<Json> {
            reihenfolge << s("steuer");
            if (steuer == 2) throw basis::Laufzeitfehler(s("MwSt-Dokument ungültig."));
            if (steuer == 1) return std::nullopt;
            return mwst;
        };
        auftragsdienste().shopregeln_laden = [&]() -> std::optional<Json> {
            reihenfolge << s("regeln");
            if (regeln == 2) throw basis::Eingabefehler(s("Katalog ungültig signiert."));
            if (regeln == 1) return std::nullopt;
            return Json::parse(R"({"shops":{}})");
        };
        const auto rufe = ausfuehren(new ShopRegelnAuftrag, &ShopRegelnSignale::fertig);
        QCOMPARE(reihenfolge, (QStringList{s("steuer"), s("regeln")}));
        QCOMPARE(rufe.size(), 1);
        QCOMPARE(rufe[0][0].toBool(), erfolg);
        const QVariant dokument = rufe[0][1].value<QVariant>();
        QCOMPARE(dokument.isValid(), mit_dokument);
        if (mit_dokument) QCOMPARE(json_von(dokument), Json::parse(R"({"shops":{}})"));
        QCOMPARE(rufe[0][2].toString(), fehler);
        // The applied VAT document travels back for storing, whatever the shop rules did.
        const QVariant steuerdokument = rufe[0][3].value<QVariant>();
        QCOMPARE(steuerdokument.isValid(), steuer == 0);
        if (steuer == 0) QCOMPARE(json_von(steuerdokument), mwst);
    }

    // Terms and configuration: not published and not reachable look the same.
    void dokumente_data() {
        QTest::addColumn<bool>("konfig");
        QTest::addColumn<int>("fall");  // 0 document, 1 none published, 2 throws, 3 an empty record
        QTest::addColumn<bool>("mit_dokument");
        for (bool konfig : {false, true}) {
            const char* art = konfig ? "Konfig" : "AGB";
            QTest::addRow("%s Dokument", art) << konfig << 0 << true;
            QTest::addRow("%s nicht veroeffentlicht", art) << konfig << 1 << false;
            QTest::addRow("%s nicht erreichbar", art) << konfig << 2 << false;
            QTest::addRow("%s leerer Datensatz", art) << konfig << 3 << true;
        }
    }
    void dokumente() {
        QFETCH(bool, konfig);
        QFETCH(int, fall);
        QFETCH(bool, mit_dokument);
        const Json dokument = fall == 3 ? Json::object() : Json::parse(R"({"version":4,"text":"ä"})");
        const auto laden = [&]() -> std::optional<Json> {
            if (fall == 2) throw basis::Laufzeitfehler(s("Server nicht erreichbar."));
            if (fall == 1) return std::nullopt;
            return dokument;
        };
        QList<QVariantList> rufe;
        if (konfig) {
            auftragsdienste().konfig_laden = laden;
            rufe = ausfuehren(new KonfigAuftrag, &KonfigSignale::fertig);
        } else {
            auftragsdienste().agb_laden = laden;
            rufe = ausfuehren(new AGBAuftrag, &AGBSignale::fertig);
        }
        QCOMPARE(rufe.size(), 1);
        const QVariant erhalten = rufe[0][0].value<QVariant>();
        QCOMPARE(erhalten.isValid(), mit_dokument);
        if (mit_dokument) QCOMPARE(json_von(erhalten), dokument);
    }

    // The document fetchers are the real ones: in the tests no request leaves 127.0.0.1, so
    // each reports its unreachable service. The services still missing end with their message.
    void standarddienste() {
        QVERIFY(!auftragsdienste().steuersaetze_aktualisieren());
        // The mail job sends for real (benachrichtigungen::senden): a job without settings ends
        // with that sender's message before any connection.
        auto mail = ausfuehren(new MailAuftrag(Json::object()), &MailSignale::fertig);
        QCOMPARE(mail, (QList<QVariantList>{{false, s("E-Mail-Server oder Empfänger fehlt."), 0, s("")}}));
        auto pruef = ausfuehren(new UpdatePruefAuftrag, &UpdatePruefSignale::fertig);
        QCOMPARE(pruef.value(0).value(2).toString(),
                 s("Der Updateserver ist momentan nicht erreichbar. Kelvaro funktioniert unverändert weiter."));
        // The download checks the manifest it is handed again before it uses a field of it.
        auto download = ausfuehren(new UpdateDownloadAuftrag(Json::object()), &UpdateDownloadSignale::fertig);
        QCOMPARE(download, (QList<QVariantList>{{false, s(""), s("Die Update-Information hat ein unbekanntes Format.")}}));
        auto notizen = ausfuehren(new MitteilungsAuftrag, &MitteilungsSignale::fertig);
        QCOMPARE(notizen.value(0).value(2).toString(), s("Mitteilungsserver ist nicht erreichbar."));
        auto regeln = ausfuehren(new ShopRegelnAuftrag, &ShopRegelnSignale::fertig);
        // The German interface names retailers "Händler".
        QCOMPARE(regeln.value(0).value(2).toString(), s("Die Händler-Regeln sind in dieser Programmversion nicht verfügbar."));
        QVERIFY(!ausfuehren(new AGBAuftrag, &AGBSignale::fertig).value(0).value(0).value<QVariant>().isValid());
        QVERIFY(!ausfuehren(new KonfigAuftrag, &KonfigSignale::fertig).value(0).value(0).value<QVariant>().isValid());
    }

    // A job works with the services of the moment it was built on the GUI thread: replacing
    // the table afterwards, before the start or while the job runs, does not reach it.
    void dienste_vom_bau() {
        auftragsdienste().konfig_laden = [] { return std::optional<Json>(Json::parse(R"({"von":"bau"})")); };
        auto* konfig = new KonfigAuftrag;
        auftragsdienste().konfig_laden = [] { return std::optional<Json>(Json::parse(R"({"von":"danach"})")); };
        const auto rufe = ausfuehren(konfig, &KonfigSignale::fertig);
        QCOMPARE(rufe.size(), 1);
        QCOMPARE(json_von(rufe[0][0].value<QVariant>()), Json::parse(R"({"von":"bau"})"));

        QSemaphore begonnen, weiter;
        auftragsdienste().mail_senden = [&](const Json&) {
            begonnen.release();
            weiter.acquire();
            return 7;
        };
        auto* mail = new MailAuftrag(Json::object());
        QObject empfaenger;
        QList<int> anzahlen;
        connect(mail->signale.get(), &MailSignale::fertig, &empfaenger,
                [&](bool, const QString&, int anzahl, const QString&) { anzahlen << anzahl; });
        QThreadPool::globalInstance()->start(mail);
        begonnen.acquire();
        auftragsdienste() = standard_auftragsdienste();
        weiter.release();
        QThreadPool::globalInstance()->waitForDone();
        QTRY_COMPARE(anzahlen, QList<int>{7});
    }

    // --- lifetime ----------------------------------------------------------------------------

    void empfaenger_weg_data() {
        QTest::addColumn<bool>("nach_dem_ende");
        QTest::newRow("waehrend der Arbeit") << false;
        QTest::newRow("Zustellung steht noch aus") << true;
    }
    void empfaenger_weg() {
        QFETCH(bool, nach_dem_ende);
        QSemaphore begonnen, weiter;
        auftragsdienste().agb_laden = [&]() -> std::optional<Json> {
            begonnen.release();
            weiter.acquire();
            return Json::object();
        };
        auto* empfaenger = new QObject;
        int rufe = 0;
        auto* auftrag = new AGBAuftrag;
        std::shared_ptr<AGBSignale> mitglied = auftrag->signale;
        QPointer<AGBSignale> halter = mitglied.get();
        connect(mitglied.get(), &AGBSignale::fertig, empfaenger, [&] { ++rufe; });
        QThreadPool::globalInstance()->start(auftrag);
        begonnen.acquire();
        if (nach_dem_ende) {
            weiter.release();
            QThreadPool::globalInstance()->waitForDone();  // the completion is queued now
        }
        delete empfaenger;  // the window closes; its member goes with it
        mitglied.reset();
        weiter.release();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(rufe, 0);
        // The holder does not leak once the job and the starter have dropped it.
        QTRY_VERIFY(halter.isNull());
    }

    // The holder stays usable after the pool has disposed of the job, until the starter drops it.
    void halter_ueberlebt_den_auftrag() {
        auftragsdienste().konfig_laden = [] { return std::optional<Json>(); };
        auto* auftrag = new KonfigAuftrag;
        QVERIFY(auftrag->autoDelete());
        std::shared_ptr<KonfigSignale> mitglied = auftrag->signale;
        QObject empfaenger;
        int rufe = 0;
        connect(mitglied.get(), &KonfigSignale::fertig, &empfaenger, [&](const QVariant& d) {
            ++rufe;
            QVERIFY(!d.isValid());
            mitglied.reset();  // the handler clears the member first
        });
        QPointer<KonfigSignale> halter = mitglied.get();
        QThreadPool::globalInstance()->start(auftrag);
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!halter.isNull());
        QTRY_COMPARE(rufe, 1);
        QTRY_VERIFY(halter.isNull());
    }

    // --- logo --------------------------------------------------------------------------------

    void logo_bild() {
        const QByteArray bild = png(32, 24);
        web->handler(s("logo.test"), s("/logo"), [bild](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.koerper = bild;
            a.kopf.setzen(s("Content-Type"), s("image/png"));
            return a;
        });
        web->anfragen_leeren();
        const QVariantList ruf = logo(logo_url());
        QCOMPARE(ruf.size(), 2);
        QCOMPARE(ruf[0].value<QVariant>().toByteArray(), bild);
        QCOMPARE(ruf[1].toString(), s("image/png"));
        QList<testbib::Anfrage> anfragen;
        for (const auto& a : web->anfragen())
            if (a.methode != s("CONNECT")) anfragen.append(a);  // the tunnel to the https host
        QCOMPARE(anfragen.size(), 1);
        QCOMPARE(anfragen[0].methode, s("GET"));
        QCOMPARE(anfragen[0].kopf.wert(s("User-Agent")), s("Kelvaro-Icon/1.0"));
    }

    // The first MiB is read. A PNG decodes up to its end marker, so a valid image followed by
    // filler still gives the logo after the cut, as the program's own PNG.
    void logo_gekappt() {
        QByteArray koerper = png(8, 8);
        const QByteArray anfang = koerper;
        koerper.append(QByteArray(1'600'000 - koerper.size(), 'x'));
        logo_anbieten(s("/gross"), koerper, s("image/png; x=1"));
        const QVariantList ruf = logo(logo_url("/gross"));
        QCOMPARE(ruf.size(), 2);
        QCOMPARE(ruf[0].value<QVariant>().toByteArray(), anfang);
        QCOMPARE(ruf[1].toString(), s("image/png"));
    }

    // A type the logo cache does not take is not worth decoding: no data, the type as read.
    void logo_ohne_inhaltstyp_data() {
        QTest::addColumn<QString>("typ");
        QTest::newRow("leer") << s("");  // an empty header counts as none
        QTest::newRow("gif") << s("image/gif");
    }
    void logo_ohne_inhaltstyp() {
        QFETCH(QString, typ);
        logo_anbieten(s("/leer"), png(4, 4), typ);
        const QVariantList ruf = logo(logo_url("/leer"));
        QCOMPARE(ruf.size(), 2);
        QVERIFY(!ruf[0].value<QVariant>().isValid());
        QCOMPARE(ruf[1].toString(), typ);
    }

    // A logo whose header names another size than it decodes: decoded in the picture helper,
    // handed on as the program's own small PNG when the decode keeps within the helper's
    // bounds, refused when not. What was handed on never decodes larger than BILD_KANTE.
    void logo_luegt_data() {
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QSize>("erwartet");  // invalid: no data
        // 35 bytes whose frame is 1 x 1 on a screen of 4096 x 4096, which the reader decodes.
        const QByteArray gif = testbib::gif_flaeche(4096, 4096);
        QCOMPARE(gif.size(), qsizetype(35));
        QTest::newRow("gif sagt 1 mal 1") << gif << s("image/png") << QSize(256, 256);
        // The directory names 16 x 16; inside, a 16-bit PNG of 4096 x 4096 (128 MiB decoded).
        QTest::newRow("ico um ein png von 4096 in 16 bit")
            << testbib::ico_mit(testbib::png_flach(4096, 4096, testbib::Pngfarbe::rgba, 16), 16, 16)
            << s("image/x-icon") << QSize();
    }
    void logo_luegt() {
        QFETCH(QByteArray, koerper);
        QFETCH(QString, typ);
        QFETCH(QSize, erwartet);
        logo_anbieten(s("/luegt"), koerper, typ);
        const QVariantList ruf = logo(logo_url("/luegt"));
        QCOMPARE(ruf.size(), 2);
        const QVariant daten = ruf[0].value<QVariant>();
        QCOMPARE(daten.isValid(), erwartet.isValid());
        if (!erwartet.isValid()) return;
        const QByteArray bytes = daten.toByteArray();
        QVERIFY(bytes.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(bytes).size(), erwartet);
        QCOMPARE(ruf[1].toString(), s("image/png"));
    }

    // Failures give no data; the type is kept only where the answer itself was read.
    void logo_fehler_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("koerper");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<int>("verzoegerung_ms");
        QTest::addColumn<QString>("erwarteter_typ");
        const QByteArray bild = png(16, 16);
        QTest::newRow("HTTP 500") << s("/f500") << 500 << bild << s("image/png") << 0 << s("");
        QTest::newRow("HTTP 404") << s("/f404") << 404 << bild << s("image/png") << 0 << s("");
        QTest::newRow("Zeitlimit") << s("/langsam") << 200 << bild << s("image/png") << 3000 << s("");
        QTest::newRow("kein Bild") << s("/text") << 200 << QByteArray("<html>Logo</html>") << s("image/png") << 0
                                   << s("image/png");
        QTest::newRow("leerer Koerper") << s("/nichts") << 200 << QByteArray() << s("image/png") << 0 << s("image/png");
        QTest::newRow("abgeschnittenes Bild") << s("/halb") << 200 << bild.left(bild.size() / 2) << s("image/png") << 0
                                              << s("image/png");
        QTest::newRow("zu breit") << s("/breit") << 200 << png(4097, 1) << s("image/png") << 0 << s("image/png");
        QTest::newRow("zu hoch") << s("/hoch") << 200 << png(1, 5000) << s("image/png") << 0 << s("image/png");
    }
    void logo_fehler() {
        QFETCH(QString, pfad);
        QFETCH(int, status);
        QFETCH(QByteArray, koerper);
        QFETCH(QString, typ);
        QFETCH(int, verzoegerung_ms);
        QFETCH(QString, erwarteter_typ);
        web->handler(s("logo.test"), pfad, [=](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.status = status;
            a.koerper = koerper;
            a.kopf.setzen(s("Content-Type"), typ);
            a.verzoegerung_ms = verzoegerung_ms;
            return a;
        });
        const QVariantList ruf = logo(logo_url(pfad.toUtf8().constData()), 300);
        QCOMPARE(ruf.size(), 2);
        QVERIFY(!ruf[0].value<QVariant>().isValid());
        QCOMPARE(ruf[1].toString(), erwarteter_typ);
    }

    // At the edge bound: kept, and handed on shrunk to BILD_KANTE.
    void logo_gerade_noch_gross_genug() {
        logo_anbieten(s("/rand"), png(4096, 1), s("image/png"));
        const QByteArray daten = logo(logo_url("/rand")).value(0).value<QVariant>().toByteArray();
        QCOMPARE(QImage::fromData(daten, "PNG").size(), QSize(LogoAuftrag::BILD_KANTE, 1));
    }

    // The icon bytes come over https only: a plain-http address, and a redirect that leaves
    // https, give no data even though an image is served there.
    void logo_nur_https_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("geliefert");
        QTest::newRow("https") << s("https://logo.test/bild") << true;
        QTest::newRow("Umleitung https nach https") << s("https://logo.test/nach-https") << true;
        QTest::newRow("http") << s("http://logo.test/bild") << false;
        QTest::newRow("Umleitung https nach http") << s("https://logo.test/nach-http") << false;
    }
    void logo_nur_https() {
        QFETCH(QString, start);
        QFETCH(bool, geliefert);
        const QByteArray bild = png(6, 6);
        web->handler(s("logo.test"), s("/bild"), [bild](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.koerper = bild;
            a.kopf.setzen(s("Content-Type"), s("image/png"));
            return a;
        });
        const auto umleiten = [](const QString& ziel) {
            return [ziel](const testbib::Anfrage&) {
                testbib::Antwort a;
                a.status = 302;
                a.kopf.setzen(s("Location"), ziel);
                return a;
            };
        };
        web->handler(s("logo.test"), s("/nach-https"), umleiten(s("https://logo.test/bild")));
        web->handler(s("logo.test"), s("/nach-http"), umleiten(s("http://logo.test/bild")));
        const QVariantList ruf = logo(start);
        QCOMPARE(ruf.size(), 2);
        QCOMPARE(ruf[0].value<QVariant>().toByteArray(), geliefert ? bild : QByteArray());
        QCOMPARE(ruf[1].toString(), geliefert ? s("image/png") : s(""));
    }

    void logo_nicht_erreichbar_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("kein Dienst am Port") << QStringLiteral("http://127.0.0.1:%1/logo").arg(freier_port());
        QTest::newRow("Dateischema") << s("file:///etc/hostname");
        QTest::newRow("FTP") << QStringLiteral("ftp://127.0.0.1:%1/logo").arg(freier_port());
        QTest::newRow("leer") << s("");
        QTest::newRow("Unsinn") << s("::nicht eine adresse");
    }
    void logo_nicht_erreichbar() {
        QFETCH(QString, url);
        const QVariantList ruf = logo(url);
        QCOMPARE(ruf.size(), 2);
        QVERIFY(!ruf[0].value<QVariant>().isValid());
        QCOMPARE(ruf[1].toString(), s(""));
    }
};

QTEST_MAIN(TestAuftraege)
#include "test_auftraege.moc"
