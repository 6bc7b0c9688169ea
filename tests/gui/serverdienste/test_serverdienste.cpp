// The brand logo road of the main window's server services against the test web over https:
// a new image is cached and becomes the icon; an equal one, a non-image type or a bad base
// address change nothing; a report after the component is gone does nothing.

#include "auftraege/auftraege.h"
#include "bib/netzweb.h"
#include "ressourcen/ressourcen.h"
#include "serverdienste/serverdienste.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QByteArray png(int breite, int hoehe, QColor farbe = Qt::red) {
    QImage bild(breite, hoehe, QImage::Format_ARGB32);
    bild.fill(farbe);
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return bytes;
}

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every job has run and its queued report has been delivered.
void jobs_abwarten() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

}  // namespace

class TestServerdienste : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Netzweb> netz;

    void logo_anbieten(const QByteArray& bytes, const QString& typ) {
        netz->web.handler(s("dienste.test"), s("/logo"), [bytes, typ](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.koerper = bytes;
            a.kopf.setzen(s("Content-Type"), typ);
            return a;
        });
    }
    int logo_anfragen() {
        int n = 0;
        for (const auto& a : netz->web.anfragen())
            if (a.methode == s("GET") && a.pfad == s("/logo")) ++n;
        return n;
    }

private slots:
    void init() {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) qunsetenv(name);
        netz = std::make_unique<testbib::Netzweb>();
        QApplication::setWindowIcon(QIcon());
    }
    void cleanup() {
        jobs_abwarten();
        netz.reset();
    }

    void adresse_data() {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("ohne Schraegstrich") << s("https://dienste.test") << s("https://dienste.test/logo");
        QTest::newRow("mehrere Schraegstriche") << s("https://dienste.test///") << s("https://dienste.test/logo");
        QTest::newRow("mit Pfad") << s("https://dienste.test/kelvaro/") << s("https://dienste.test/kelvaro/logo");
        QTest::newRow("leer") << s("") << s("");
        QTest::newRow("nur Schraegstriche") << s("///") << s("");
        QTest::newRow("ohne Host") << s("https://") << s("");
    }
    void adresse() {
        QFETCH(QString, basis);
        QFETCH(QString, erwartet);
        QCOMPARE(serverdienste::logo_adresse(basis), erwartet);
    }

    // A new logo is stored under the extension of its type and set as window and
    // application icon, once.
    void neues_logo_wird_icon() {
        const QByteArray bild = png(24, 24);
        logo_anbieten(bild, s("image/png"));
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, s("https://dienste.test//"));
        QSignalSpy gesetzt(&dienste, &serverdienste::Serverdienste::logo_gesetzt);
        dienste._logo_vom_server_aktualisieren();
        QVERIFY(dienste.logo_gestartet());
        QVERIFY(gesetzt.wait(10000));
        const QString pfad = gesetzt.first().first().toString();
        QCOMPARE(QFileInfo(pfad).fileName(), s("marke_logo.png"));
        QCOMPARE(ressourcen::logo_cache_suchen(), pfad);
        QCOMPARE(lesen(pfad), bild);
        QVERIFY(!fenster.windowIcon().isNull());
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(logo_anfragen(), 1);
        jobs_abwarten();
        QCOMPARE(gesetzt.size(), 1);
    }

    // Nothing is written and no icon set: the same bytes as the cache, or a type the cache
    // does not take (the old logo stays).
    void nichts_aendert_sich_data() {
        QTest::addColumn<QByteArray>("vorher");   // cached before, as marke_logo.png; empty: none
        QTest::addColumn<QByteArray>("geliefert");
        QTest::addColumn<QString>("typ");
        const QByteArray rot = png(16, 16, Qt::red);
        const QByteArray blau = png(16, 16, Qt::blue);
        QTest::newRow("gleich wie im Cache") << rot << rot << s("image/png");
        QTest::newRow("Typ text/html, alter Cache bleibt") << rot << blau << s("text/html");
        QTest::newRow("Typ text/html, kein Cache") << QByteArray() << blau << s("text/html");
        QTest::newRow("kein Typ") << QByteArray() << blau << s("");
    }
    void nichts_aendert_sich() {
        QFETCH(QByteArray, vorher);
        QFETCH(QByteArray, geliefert);
        QFETCH(QString, typ);
        QString alt;
        if (!vorher.isEmpty()) {
            // Stored the way the program stores it, so the test finds the real cache folder.
            alt = ressourcen::logo_speichern(vorher, s("image/png"));
            QVERIFY(!alt.isEmpty());
        }
        const QDateTime alt_zeit = alt.isEmpty() ? QDateTime() : QFileInfo(alt).lastModified();
        logo_anbieten(geliefert, typ);
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, s("https://dienste.test"));
        QSignalSpy gesetzt(&dienste, &serverdienste::Serverdienste::logo_gesetzt);
        dienste._logo_vom_server_aktualisieren();
        jobs_abwarten();
        QCOMPARE(logo_anfragen(), 1);  // the fetch did happen
        QCOMPARE(gesetzt.size(), 0);
        QVERIFY(fenster.windowIcon().isNull());
        QCOMPARE(ressourcen::logo_cache_suchen(), alt);
        if (!alt.isEmpty()) {
            QCOMPARE(lesen(alt), vorher);
            QCOMPARE(QFileInfo(alt).lastModified(), alt_zeit);
        }
    }

    // A changed logo replaces the cached one, also under another extension.
    void anderes_logo_ersetzt_cache() {
        const QString alt = ressourcen::logo_speichern(png(8, 8, Qt::blue), s("image/x-icon"));
        QVERIFY(alt.endsWith(s(".ico")));
        const QByteArray neu = png(8, 8, Qt::green);
        logo_anbieten(neu, s("image/png; charset=binary"));
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, s("https://dienste.test"));
        QSignalSpy gesetzt(&dienste, &serverdienste::Serverdienste::logo_gesetzt);
        dienste._logo_vom_server_aktualisieren();
        QVERIFY(gesetzt.wait(10000));
        QVERIFY(!QFile::exists(alt));
        QCOMPARE(lesen(ressourcen::logo_cache_suchen()), neu);
    }

    void unbrauchbare_basis_startet_nichts() {
        QWidget fenster;
        serverdienste::Serverdienste dienste(&fenster, s(""));
        dienste._logo_vom_server_aktualisieren();
        QVERIFY(!dienste.logo_gestartet());
        jobs_abwarten();
        QCOMPARE(logo_anfragen(), 0);
    }

    // The window closed while the logo was on its way: the late report stores nothing.
    void bericht_nach_dem_ende() {
        auto tor = std::make_shared<testbib::Tor>();
        const QByteArray bild = png(12, 12);
        netz->web.handler(s("dienste.test"), s("/logo"), [tor, bild](const testbib::Anfrage&) {
            testbib::Antwort a;
            a.koerper = bild;
            a.kopf.setzen(s("Content-Type"), s("image/png"));
            a.tor = tor;
            return a;
        });
        auto fenster = std::make_unique<QWidget>();
        auto* dienste = new serverdienste::Serverdienste(fenster.get(), s("https://dienste.test"), fenster.get());
        dienste->_logo_vom_server_aktualisieren();
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0, 10000);
        fenster.reset();
        tor->oeffnen();
        jobs_abwarten();
        QVERIFY(ressourcen::logo_cache_suchen().isEmpty());
        QVERIFY(QApplication::windowIcon().isNull());
    }
};

QTEST_MAIN(TestServerdienste)
#include "test_serverdienste.moc"
