// The picture decoder in its helper process: a picture comes back shrunk to the asked edge
// with its own size; files that lie about their size are refused at the memory bound, or
// decoded as what they are within it; a decode that would run for minutes ends at the time
// bound; a vector drawing and bytes that are no picture are refused; the way out ends a
// running decode at once. (The forms of every format, stored through the cache, are in
// test_web_produktbild.)
#include "auftraege/ausgang.h"
#include "bilder/dekoder.h"

#include "bib/bilddatei.h"
#include "bib/einfarbig_png.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

namespace {

using testbib::bilddatei;
using testbib::Pngfarbe;
using testbib::png_flach;

// An interlaced colour PNG, decoded whole at 4 bytes a pixel: `mib` MiB of pixels, 4096 wide.
QByteArray zeilensprung_mib(int mib) { return png_flach(4096, mib * 64, Pngfarbe::rgb, 8, true); }

}  // namespace

class TestBilddekoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QFileInfo(bilder::dekoder_programm()).isExecutable(), qPrintable(bilder::dekoder_programm())); }

    void dekodiert_data() {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<QSize>("roh");      // the picture's own size; invalid: refused
        QTest::addColumn<QSize>("groesse");  // what comes back at 320 a side
        const QSize nichts;
        QTest::newRow("jpeg, ein scan") << bilddatei("JPEG", 1000, 500) << QSize(1000, 500) << QSize(320, 160);
        QTest::newRow("png klein bleibt") << bilddatei("PNG", 200, 100) << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("kein bild") << QByteArray(500, 'x') << nichts << nichts;
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>") << nichts
                             << nichts;

        // The memory bound, at its edge: pixels decoded whole just under and just over what
        // the helper may hold, its own start included.
        QTest::newRow("speicher knapp unter der grenze") << zeilensprung_mib(95) << QSize(4096, 6080) << QSize(215, 320);
        QTest::newRow("speicher knapp ueber der grenze") << zeilensprung_mib(102) << nichts << nichts;
        // Files whose header tells another size than the decoder decodes.
        QTest::newRow("jpeg, rahmen von 16384 hinter gestopftem byte") << testbib::jpeg_verdeckter_rahmen(16384, 16384)
                                                                       << nichts << nichts;
        QTest::newRow("jpeg, rahmen von 8192 hinter gestopftem byte") << testbib::jpeg_verdeckter_rahmen(8192, 8192)
                                                                      << nichts << nichts;
        QTest::newRow("gif, rahmen hinter leerem steuerblock") << testbib::gif_hinter_leerem_steuerblock(QSize(8192, 4096))
                                                               << nichts << nichts;
        QTest::newRow("ico von 16 mit png von 4096 in 16 bit")
            << testbib::ico_mit(png_flach(4096, 4096, Pngfarbe::rgba, 16), 16, 16) << nichts << nichts;
        // The same lies at a size within the bound are decoded as what they are.
        QTest::newRow("gif, kleiner rahmen hinter leerem steuerblock")
            << testbib::gif_hinter_leerem_steuerblock(QSize(640, 320)) << QSize(640, 320) << QSize(320, 160);
        QTest::newRow("ico von 16 mit png von 1024") << testbib::ico_mit(bilddatei("PNG", 1024, 1024), 16, 16)
                                                     << QSize(1024, 1024) << QSize(320, 320);
    }
    void dekodiert() {
        QFETCH(QByteArray, daten);
        QFETCH(QSize, roh);
        QFETCH(QSize, groesse);
        const bilder::Dekodiert d = bilder::dekodieren(daten, 320);
        QCOMPARE(d.bild.isNull(), !roh.isValid());
        if (!roh.isValid()) return;
        QCOMPARE(d.roh, roh);
        QCOMPARE(d.bild.size(), groesse);
        QVERIFY(d.bild.format() == QImage::Format_RGB32 || d.bild.format() == QImage::Format_ARGB32);
    }

    // A decode that would run for minutes (each scan decoded over the whole frame) is ended at
    // the wall-clock bound, and its helper with it.
    void zeitgrenze() {
        QElapsedTimer uhr;
        uhr.start();
        QVERIFY(bilder::dekodieren(testbib::jpeg_scans_hinter_laenge_null(4096, 4096, 16000), 320).bild.isNull());
        QVERIFY2(uhr.elapsed() < bilder::HOECHSTENS_MS + 1500, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(bilder::dekodierende(), 0);
    }

    // The helper's answer is taken only in the exact form asked for: the edge asked is the most
    // that comes back.
    void kante() {
        const bilder::Dekodiert d = bilder::dekodieren(bilddatei("PNG", 900, 300), 90);
        QCOMPARE(d.bild.size(), QSize(90, 30));
        QVERIFY(bilder::dekodieren(bilddatei("PNG", 10, 10), 0).bild.isNull());
        QVERIFY(bilder::dekodieren(QByteArray(), 320).bild.isNull());
    }

    // Last: the way out ends a decode under way within moments, and no later one starts.
    void ausgang_beendet_dekodierung() {
        const QByteArray lang = testbib::jpeg_scans_hinter_laenge_null(4096, 4096, 16000);
        std::atomic<bool> fertig{false};
        std::atomic<bool> leer{false};
        QThreadPool::globalInstance()->start([&] {
            leer = bilder::dekodieren(lang, 320).bild.isNull();
            fertig = true;
        });
        QTRY_COMPARE_WITH_TIMEOUT(bilder::dekodierende(), 1, 4000);
        QElapsedTimer uhr;
        uhr.start();
        auftraege::ausgang();
        QVERIFY2(uhr.elapsed() < 2000, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(fertig);
        QVERIFY(leer);
        QCOMPARE(bilder::dekodierende(), 0);
        QVERIFY(bilder::dekodieren(bilddatei("PNG", 10, 10), 320).bild.isNull());
    }
};

QTEST_MAIN(TestBilddekoder)
#include "test_bilddekoder.moc"
