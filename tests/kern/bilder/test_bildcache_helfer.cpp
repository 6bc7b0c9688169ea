// What the picture cache keeps when the decoder cannot judge: only the decoder's own verdict
// (no picture, over its bounds) deletes a cached file; a helper that is missing, cannot start,
// ends without an answer or is late on a busy (here: stopped) machine leaves it as it is. The
// clean-up reads the program's own small files' sizes from their headers instead of decoding
// them, and stops at the way out, leaving every file not reached yet.
#include "auftraege/ausgang.h"
#include "bilder/bilder.h"
#include "bilder/dekoder.h"

#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"
#include "bib/kindprozess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QByteArray lesen(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void schreiben(const QString& pfad, const QByteArray& bytes) {
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

class TestBildcacheHelfer : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    QTemporaryDir programme;

    // A stand-in for the helper: `art` "fehlt", "nicht ausfuehrbar", "endet sofort",
    // "angehalten" (the real helper, stopped), or "da".
    void helfer_waehlen(const QString& art) {
        if (art == u"fehlt") {
            bilder::dekoder_programm_setzen(programme.filePath(s("gibt-es-nicht")));
        } else if (art == u"nicht ausfuehrbar" || art == u"endet sofort") {
            const QString pfad = programme.filePath(art == u"endet sofort" ? s("endet") : s("ohne-recht"));
            schreiben(pfad, "#!/bin/sh\nexit 0\n");
            QFile::setPermissions(pfad, art == u"endet sofort" ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
            bilder::dekoder_programm_setzen(pfad);
        } else if (art == u"angehalten") {
            QCOMPARE(bilder::dekodieren(testbib::bilddatei("PNG", 20, 20), 320).befund, bilder::Befund::bild);
            QVERIFY(bilder::helfer_pid() > 0);
            QCOMPARE(::kill(pid_t(bilder::helfer_pid()), SIGSTOP), 0);
        }
    }

private slots:
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() {
        bilder::dekoder_programm_setzen(QString());
        ordner.reset();
    }

    // A downloaded file shrunk and re-encoded, as after a fetch: what the decoder says decides.
    void verkleinern_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("helfer");
        QTest::addColumn<bool>("bleibt");
        const QByteArray gueltig = testbib::bilddatei("JPEG", 1000, 500);
        const QByteArray kaputt(5000, 'x');
        const QByteArray luegt = testbib::ico_mit(testbib::png_flach(4096, 4096, testbib::Pngfarbe::rgba, 16), 16, 16);
        QTest::newRow("gueltig") << gueltig << s("da") << true;
        QTest::newRow("kein bild") << kaputt << s("da") << false;
        QTest::newRow("ueber der speichergrenze") << luegt << s("da") << false;
        QTest::newRow("groesser als ein download") << QByteArray(bilder::HOECHSTENS_BYTES + 1, 'x') << s("da") << false;
        for (const char* helfer : {"fehlt", "nicht ausfuehrbar", "endet sofort", "angehalten"}) {
            QTest::addRow("gueltig, helfer %s", helfer) << gueltig << s(helfer) << true;
            QTest::addRow("kein bild, helfer %s", helfer) << kaputt << s(helfer) << true;
        }
    }
    void verkleinern() {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, helfer);
        QFETCH(bool, bleibt);
        const QString pfad = bilder::_dateiname(s("https://x.test/bild.jpg"));
        schreiben(pfad, inhalt);
        helfer_waehlen(helfer);
        const QString ergebnis = bilder::_verkleinern(pfad, true);
        QCOMPARE(ergebnis, bleibt ? pfad : QString());
        QCOMPARE(QFileInfo::exists(pfad), bleibt);
        if (!bleibt) return;
        if (helfer == u"da")
            QCOMPARE(QImage(pfad).size(), QSize(320, 160));
        else
            QCOMPARE(lesen(pfad), inhalt);  // untouched
    }

    // With a missing helper the clean-up still removes what no address names, and keeps every
    // picture in use, whatever it holds.
    void bereinigen_ohne_helfer() {
        const QString gross = s("https://x.test/gross.png");
        const QString breit = s("https://x.test/breit.jpg");
        schreiben(bilder::_dateiname(gross), testbib::bilddatei("PNG", 300, 300) + QByteArray(200000, '\0'));
        schreiben(bilder::_dateiname(breit), testbib::bilddatei("JPEG", 640, 100));
        schreiben(bilder::_ordner() + s("/fremd.jpg"), testbib::bilddatei("JPEG", 10, 10));
        helfer_waehlen(s("fehlt"));
        const QByteArray gross_vorher = lesen(bilder::_dateiname(gross));
        const bilder::Bereinigung b = bilder::bereinigen({gross, breit});
        QVERIFY(b.vollstaendig);
        QCOMPARE(b.verwaist, qint64(1));
        QCOMPARE(lesen(bilder::_dateiname(gross)), gross_vorher);
        QCOMPARE(QImage(bilder::_dateiname(breit)).size(), QSize(640, 100));
    }

    // The sizes the program's own files name in their headers.
    void kopfgroesse_data() {
        QTest::addColumn<QByteArray>("kopf");
        QTest::addColumn<QSize>("groesse");
        const QByteArray png = testbib::bilddatei("PNG", 200, 100);
        const QByteArray jpeg = testbib::bilddatei("JPEG", 320, 90);
        QTest::newRow("png") << png << QSize(200, 100);
        QTest::newRow("jpeg") << jpeg << QSize(320, 90);
        QTest::newRow("jpeg progressiv") << testbib::bilddatei("JPEG", 321, 90, {}, true) << QSize(321, 90);
        QTest::newRow("jpeg mit segment davor") << QByteArray("\xff\xd8\xff\xe1\x00\x10", 6) + QByteArray(14, 'E') + jpeg.mid(2)
                                                << QSize(320, 90);
        QTest::newRow("jpeg mit fuellbytes") << QByteArray("\xff\xd8\xff\xff", 4) + jpeg.mid(2) << QSize(320, 90);
        QTest::newRow("png abgeschnitten") << png.left(20) << QSize();
        QTest::newRow("png, erstes stueck kein kopf") << png.left(12) + "IDAT" + png.mid(16) << QSize();
        QTest::newRow("jpeg abgeschnitten") << jpeg.left(8) << QSize();
        QTest::newRow("jpeg ohne rahmen vor den daten") << QByteArray("\xff\xd8\xff\xda\x00\x08", 6) << QSize();
        QTest::newRow("jpeg, hoehe 0") << QByteArray("\xff\xd8\xff\xc0\x00\x0b\x08\x00\x00\x01\x40\x01", 12) << QSize();
        QTest::newRow("etwas anderes") << QByteArray("GIF89a\x10\x00\x10\x00", 10) << QSize();
    }
    void kopfgroesse() {
        QFETCH(QByteArray, kopf);
        QFETCH(QSize, groesse);
        QCOMPARE(bilder::_kopfgroesse(kopf), groesse);
    }

    // A small kept file whose header names edges that fit is left as it is without being
    // decoded, even when what follows its header is no picture; one that names none is
    // decoded, and deleted when it is none.
    void bereinigen_liest_den_kopf() {
        const QString passt = s("https://x.test/passt.jpg");
        const QString namenlos = s("https://x.test/namenlos.jpg");
        const QByteArray kopf_passt = testbib::bilddatei("JPEG", 100, 100).left(600) + QByteArray(3000, 'x');
        schreiben(bilder::_dateiname(passt), kopf_passt);
        schreiben(bilder::_dateiname(namenlos), QByteArray(3000, 'x'));
        const bilder::Bereinigung b = bilder::bereinigen({passt, namenlos});
        QVERIFY(b.vollstaendig);
        QCOMPARE(lesen(bilder::_dateiname(passt)), kopf_passt);
        QVERIFY(!QFileInfo::exists(bilder::_dateiname(namenlos)));
    }

    // The clean-up's progress: every file told, and the end; a stop leaves the rest.
    void bereinigen_fortschritt() {
        QStringList adressen;
        for (int i = 0; i < 6; ++i) {
            adressen << QStringLiteral("https://x.test/%1.png").arg(i);
            schreiben(bilder::_dateiname(adressen.last()), testbib::bilddatei("PNG", 20, 20));
        }
        QList<int> gemeldet;
        bilder::Bereinigung b = bilder::bereinigen(adressen, bilder::CACHE_MAX_BYTES, [&](int erledigt, int gesamt) {
            gemeldet << erledigt;
            return gesamt == 6;
        });
        QVERIFY(b.vollstaendig);
        QCOMPARE(gemeldet, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
        b = bilder::bereinigen({}, bilder::CACHE_MAX_BYTES, [](int erledigt, int) { return erledigt < 2; });
        QVERIFY(!b.vollstaendig);
        QCOMPARE(b.verwaist, qint64(2));
        QCOMPARE(QDir(bilder::_ordner()).entryList(QDir::Files).size(), qsizetype(4));
    }

    // Last: quitting while the clean-up waits for a helper that gets no processor time ends
    // it within moments; every file it had not reached stays as it was.
    void ausgang_waehrend_bereinigen() {
        QStringList adressen;
        QHash<QString, QByteArray> vorher;
        for (int i = 0; i < 40; ++i) {
            adressen << QStringLiteral("https://x.test/%1.png").arg(i);
            const QString pfad = bilder::_dateiname(adressen.last());
            schreiben(pfad, testbib::bilddatei("PNG", 640, 480));  // too wide: decoded
            vorher.insert(pfad, lesen(pfad));
        }
        helfer_waehlen(s("angehalten"));
        const qint64 pid = bilder::helfer_pid();
        bilder::Bereinigung ergebnis;
        std::thread faden([&] { ergebnis = bilder::bereinigen(adressen); });
        QTRY_COMPARE(bilder::in_arbeit(), 1);
        QElapsedTimer uhr;
        uhr.start();
        auftraege::ausgang();
        faden.join();
        QVERIFY2(uhr.elapsed() < 2000, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(!ergebnis.vollstaendig);
        QCOMPARE(ergebnis.verwaist, qint64(0));
        for (auto it = vorher.cbegin(); it != vorher.cend(); ++it) QCOMPARE(lesen(it.key()), it.value());
        QCOMPARE(bilder::dekodierende(), 0);
        QVERIFY(testbib::prozess_beendet(pid));
    }
};

QTEST_MAIN(TestBildcacheHelfer)
#include "test_bildcache_helfer.moc"
