// What the picture cache keeps when the decoder cannot judge: only the decoder's own verdict
// (no picture, over its bounds) deletes a cached file; a helper that is missing, cannot start,
// ends without an answer or is late on a busy (here: stopped) machine leaves it as it is. The
// clean-up reads the program's own small files' sizes from their headers instead of decoding
// them, and stops at the way out, leaving every file not reached yet.
#include "auftraege/ausgang.h"
#include "bilder/bilder.h"
#include "bilder/dekoder.h"
#include "bilder/dekoder_protokoll.h"

#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"
#include "bib/ersatzdekoder.h"
#include "bib/kindprozess.h"
#include "bib/webp_flach.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A valid JPEG of `breite` x `hoehe` as a camera or another program stores it, padded by
// application segments (which every reader skips) to `groesse` bytes at least.
QByteArray jpeg_mit_beiwerk(int breite, int hoehe, qsizetype groesse) {
    QImage bild(breite, hoehe, QImage::Format_RGB32);
    for (int y = 0; y < hoehe; ++y) {
        QRgb* zeile = reinterpret_cast<QRgb*>(bild.scanLine(y));
        for (int x = 0; x < breite; ++x) zeile[x] = qRgb(x * 255 / breite, y * 255 / hoehe, 128);
    }
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "JPEG", 90);
    QByteArray beiwerk;
    while (bytes.size() + beiwerk.size() < groesse) {
        QByteArray segment("\xff\xef\xff\xff", 4);
        segment.append(QByteArray(0xffff - 2, char(0x5a)));
        beiwerk += segment;
    }
    return bytes.left(2) + beiwerk + bytes.mid(2);
}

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
    std::unique_ptr<testbib::Ersatzdekoder> ersatz;

    // A stand-in for the helper: `art` "fehlt", "nicht ausfuehrbar", "endet sofort",
    // "angehalten" (the real helper, stopped), "xcpu vor dem lesen" (ended by its processor
    // limit before it takes the picture), "ohne leser" (without the readers beside PNG and
    // BMP), or "da".
    void helfer_waehlen(const QString& art) {
        if (art == u"xcpu vor dem lesen") {
            ersatz = std::make_unique<testbib::Ersatzdekoder>("*=xcpu_vor");
        } else if (art == u"ohne leser") {
            ersatz = std::make_unique<testbib::Ersatzdekoder>("leser=png bmp;*=unlesbar");
        } else if (art == u"fehlt") {
            bilder::dekoder_programm_setzen(programme.filePath(s("gibt-es-nicht")));
        } else if (art == u"nicht ausfuehrbar" || art == u"endet sofort") {
            const QString pfad = programme.filePath(art == u"endet sofort" ? s("endet") : s("ohne-recht"));
            schreiben(pfad, "#!/bin/sh\nexit 0\n");
            QFile::setPermissions(pfad, art == u"endet sofort" ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
            bilder::dekoder_programm_setzen(pfad);
        } else if (art == u"angehalten") {
            // The helper stays between the decode and the stop however slow the machine is.
            bilder::ruhe_setzen(10 * 60 * 1000);
            QCOMPARE(bilder::dekodieren(testbib::bilddatei("PNG", 20, 20), 320).befund, bilder::Befund::bild);
            QVERIFY(bilder::helfer_pid() > 0);
            QCOMPARE(::kill(pid_t(bilder::helfer_pid()), SIGSTOP), 0);
        }
    }

private slots:
    void init() { ordner = std::make_unique<testbib::Datenordner>(); }
    void cleanup() {
        ersatz.reset();
        bilder::ruhe_setzen(0);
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
        // Another program's file: decoded as far as the helper takes files; one beyond that is
        // kept as it is, for the size cap to judge.
        QTest::newRow("so gross wie der dekoder nimmt") << QByteArray(bilder::protokoll::EINGABE_MAX_BYTES, 'x') << s("da") << false;
        QTest::newRow("groesser als der dekoder nimmt") << QByteArray(bilder::protokoll::EINGABE_MAX_BYTES + 1, 'x') << s("da") << true;
        for (const char* helfer : {"fehlt", "nicht ausfuehrbar", "endet sofort", "angehalten", "xcpu vor dem lesen"}) {
            QTest::addRow("gueltig, helfer %s", helfer) << gueltig << s(helfer) << true;
            QTest::addRow("kein bild, helfer %s", helfer) << kaputt << s(helfer) << true;
        }
        // A helper without the JPEG reader says nothing of a JPEG; bytes no reader takes it
        // judges with the readers it has.
        QTest::newRow("gueltig, helfer ohne leser") << gueltig << s("ohne leser") << true;
        QTest::newRow("kein bild, helfer ohne leser") << kaputt << s("ohne leser") << false;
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
        if (helfer == u"da" && inhalt.size() <= bilder::protokoll::EINGABE_MAX_BYTES)
            QCOMPARE(QImage(pfad).size(), QSize(320, 160));
        else
            QCOMPARE(lesen(pfad), inhalt);  // untouched
    }

    // Valid pictures too big for the helper's room, as a user's cache may hold them (put there
    // by another program, or fetched by an older version): the decoder refuses them by their
    // header as too big, never as no picture, and neither the clean-up nor the pane (whose
    // files go when condemned) deletes one. What fits, read scaled or whole with the shrink's
    // copy at the edge asked, is decoded; a JPEG above the download cap is re-encoded by the
    // clean-up. Small on disk, whatever they name.
    void gross_aber_gueltig_data() {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("kante");
        QTest::addColumn<QSize>("gezeigt");    // null: refused as too big
        QTest::addColumn<QSize>("bereinigt");  // null: kept untouched
        using testbib::Pngfarbe;
        const QSize zu_gross;
        QTest::newRow("png 16 bit rgba 9000x9000")
            << testbib::png_flach(9000, 9000, Pngfarbe::rgba, 16) << 320 << zu_gross << zu_gross;
        QTest::newRow("png 16 bit zeilensprung 9000x9000, kante 1024")
            << testbib::png_flach(9000, 9000, Pngfarbe::rgb, 16, true) << 1024 << zu_gross << zu_gross;
        QTest::newRow("png 8 bit zeilensprung 8000x8000, kante 1024")
            << testbib::png_flach(8000, 8000, Pngfarbe::rgb, 8, true) << 1024 << QSize(1024, 1024) << QSize(320, 320);
        QTest::newRow("webp 16000x9000") << testbib::webp_flach(16000, 9000, qRgb(30, 200, 60), false) << 320 << zu_gross << zu_gross;
        QTest::newRow("webp verlustfrei mit alpha 10000x10000")
            << testbib::webp_flach(10000, 10000, qRgba(30, 200, 60, 128), true) << 320 << zu_gross << zu_gross;
        QTest::newRow("webp verlustfrei mit alpha 4000x4000")
            << testbib::webp_flach(4000, 4000, qRgba(30, 200, 60, 128), true) << 320 << QSize(320, 320) << QSize(320, 320);
        QTest::newRow("jpeg 8000x5000 von 3,6 MB")
            << jpeg_mit_beiwerk(8000, 5000, 3600 * 1024) << 320 << QSize(320, 200) << QSize(320, 200);
    }
    void gross_aber_gueltig() {
        QFETCH(QByteArray, inhalt);
        QFETCH(int, kante);
        QFETCH(QSize, gezeigt);
        QFETCH(QSize, bereinigt);
        if (inhalt.startsWith("RIFF") && !QImageReader::supportedImageFormats().contains("webp"))
            QSKIP("Qt hat hier keinen WebP-Leser (Paket qt6-image-formats-plugins).");
        QVERIFY(inhalt.size() <= 4 * 1024 * 1024);
        const QString adresse = s("https://x.test/gross.jpg");
        const QString pfad = bilder::_dateiname(adresse);
        schreiben(pfad, inhalt);

        const bilder::Dekodiert d = bilder::dekodieren(inhalt, kante);
        QCOMPARE(d.befund, gezeigt.isValid() ? bilder::Befund::bild : bilder::Befund::zu_gross);
        QVERIFY(d.beurteilt() && !d.verworfen());
        if (gezeigt.isValid()) QCOMPARE(d.bild.size(), gezeigt);

        // The pane (its own bounds): a file the decoder condemns would go; this one stays.
        QObject kontext;
        bool fertig = false;
        QImage bild;
        bilder::Ansicht ansicht;
        ansicht.kante = kante;
        bilder::zeigen(pfad, &kontext, [&](const QImage& b) { bild = b; fertig = true; }, ansicht);
        QTRY_VERIFY_WITH_TIMEOUT(fertig, 15000);
        QCOMPARE(bild.isNull(), !gezeigt.isValid());
        if (gezeigt.isValid()) QCOMPARE(bild.size(), gezeigt);
        QCOMPARE(lesen(pfad), inhalt);

        // The clean-up: kept as it is, or re-encoded.
        const bilder::Bereinigung b = bilder::bereinigen({adresse});
        QVERIFY(b.vollstaendig);
        QVERIFY(QFileInfo::exists(pfad));
        if (bereinigt.isValid()) {
            QCOMPARE(QImage(pfad).size(), bereinigt);
            QVERIFY(QFileInfo(pfad).size() < bilder::HOECHSTENS_BYTES);
        } else {
            QCOMPARE(lesen(pfad), inhalt);
        }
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
        // Segments before the frame that name sizes where a frame would: a table (a DHT whose
        // counts read as 336 x 336), a stuffed pair whose "length" leads into a comment that
        // names 100 x 100. Only the frame counts.
        QByteArray dht("\xff\xc4\x00\xb5\x03\x01\x50\x01\x50", 9);
        dht += QByteArray(12, '\0') + QByteArray(162, '\x01');
        QTest::newRow("jpeg, tabelle vor dem rahmen") << QByteArray("\xff\xd8", 2) + dht + jpeg.mid(2) << QSize(320, 90);
        QTest::newRow("jpeg, gestopftes paar vor falschem rahmen") << testbib::mit_verdecktem_rahmen(jpeg, 100) << QSize(320, 90);
        QTest::newRow("jpeg, grosser rahmen hinter gestopftem paar")
            << testbib::mit_verdecktem_rahmen(testbib::bilddatei("JPEG", 5000, 5000), 100) << QSize(5000, 5000);
        QTest::newRow("jpeg, fuellbytes und restart vor dem rahmen")
            << QByteArray("\xff\xd8\xff\xff\xff\xd3", 6) + jpeg.mid(2) << QSize(320, 90);
        // What libjpeg refuses, or the program never writes, names no size.
        const qsizetype sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
        const int sof_laenge = qFromBigEndian<quint16>(jpeg.constData() + sof + 2);
        QTest::newRow("jpeg, zweiter rahmen") << jpeg.left(sof + 2 + sof_laenge) + jpeg.mid(sof) << QSize();
        QByteArray verlustfrei = jpeg;
        verlustfrei[sof + 1] = '\xc3';
        QTest::newRow("jpeg, verlustfreier rahmen") << verlustfrei << QSize();
        QTest::newRow("jpeg, tausend scans") << testbib::mit_scans(testbib::bilddatei("JPEG", 64, 64, {}, true), 1000) << QSize();
        QTest::newRow("jpeg, unbekannte marke") << QByteArray("\xff\xd8\xff\xf1\x00\x04\x00\x00", 8) + jpeg.mid(2) << QSize();
        // A PNG with a chunk the writer never makes (text the reader inflates), or without its end.
        QByteArray ztxt("\x00\x00\x00\x05zTXtk\x00\x00xx\x00\x00\x00\x00", 17);
        QTest::newRow("png mit ztxt") << png.left(33) + ztxt + png.mid(33) << QSize();
        QTest::newRow("png ohne ende") << png.left(png.size() - 12) << QSize();
        // Compressed image data up to what even stored blocks make of the rows of 10 x 10 RGB
        // (10 rows of 1 + 30 bytes: 416 bytes at most), and one byte more.
        const auto mit_daten = [](qsizetype n) {
            const QByteArray p = testbib::png_flach(10, 10, testbib::Pngfarbe::rgb, 8);
            const qsizetype i = p.indexOf("IDAT") - 4;
            QByteArray laenge(4, '\0');
            qToBigEndian(quint32(n), laenge.data());
            return p.left(i) + laenge + "IDAT" + QByteArray(n, 'x') + QByteArray(4, '\0') +
                   p.mid(i + 12 + qFromBigEndian<quint32>(p.constData() + i));
        };
        QTest::newRow("png, gepackte daten an der grenze") << mit_daten(416) << QSize(10, 10);
        QTest::newRow("png, gepackte daten ein byte darueber") << mit_daten(417) << QSize();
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
        QCOMPARE(bilder::kopfgroesse(kopf), groesse);
    }

    // A small kept file whose header names edges that fit is left as it is without being
    // decoded, even when what follows its header is no picture; one that names none is
    // decoded, and deleted when it is none.
    void bereinigen_liest_den_kopf() {
        const QString passt = s("https://x.test/passt.jpg");
        const QString namenlos = s("https://x.test/namenlos.jpg");
        // The header up to the scan's own head, then bytes that are no picture.
        const QByteArray jpeg = testbib::bilddatei("JPEG", 100, 100);
        const QByteArray kopf_passt = jpeg.left(jpeg.indexOf(QByteArray("\xff\xda", 2)) + 14) + QByteArray(3000, 'x');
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
        // Stopped: neither trimmed to the cap (here a single byte) nor told its end.
        gemeldet.clear();
        b = bilder::bereinigen({}, 1, [&](int erledigt, int) {
            gemeldet << erledigt;
            return erledigt < 2;
        });
        QVERIFY(!b.vollstaendig);
        QCOMPARE(b.verwaist, qint64(2));
        QCOMPARE(QDir(bilder::_ordner()).entryList(QDir::Files).size(), qsizetype(4));
        QCOMPARE(gemeldet, (QList<int>{0, 1, 2}));
    }

    // A JPEG whose real frame of 1000 x 800 hides behind a stuffed pair before a false one of
    // 100 x 100 is decoded and shrunk, not kept for its false header.
    void bereinigen_verdeckter_rahmen() {
        const QString adresse = s("https://x.test/verdeckt.jpg");
        const QByteArray verdeckt = testbib::mit_verdecktem_rahmen(testbib::bilddatei("JPEG", 1000, 800), 100);
        QVERIFY(verdeckt.size() < 120 * 1024);
        schreiben(bilder::_dateiname(adresse), verdeckt);
        QVERIFY(bilder::bereinigen({adresse}).vollstaendig);
        QCOMPARE(QImage(bilder::_dateiname(adresse)).size(), QSize(320, 256));
    }

    // A helper that fails picture after picture (ended by its processor limit before it read
    // one, without the reader of their format, ended at its start) deletes nothing, and stops
    // the clean-up with a message after a few; a helper that works goes through.
    void bereinigen_helfer_versagt_data() {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<bool>("versagt");
        QTest::addColumn<bool>("verkleinert");
        QTest::newRow("xcpu vor dem lesen") << QByteArray("*=xcpu_vor") << true << false;
        QTest::newRow("xcpu beim start") << QByteArray("start=xcpu") << true << false;
        // A helper without the reader answered for the format: it judged the pictures, which
        // stay as they are, and the clean-up goes on.
        QTest::newRow("ohne jpeg-leser") << QByteArray("leser=png bmp;*=unlesbar") << false << false;
        QTest::newRow("antwort breiter als gefragt") << QByteArray("*=breiter") << true << false;
        QTest::newRow("gut") << QByteArray("") << false << true;
    }
    void bereinigen_helfer_versagt() {
        QFETCH(QByteArray, plan);
        QFETCH(bool, versagt);
        QFETCH(bool, verkleinert);
        QStringList adressen;
        QHash<QString, QByteArray> vorher;
        for (int i = 0; i < 10; ++i) {
            adressen << QStringLiteral("https://x.test/%1.jpg").arg(i);
            const QString pfad = bilder::_dateiname(adressen.last());
            schreiben(pfad, testbib::bilddatei("JPEG", 640, 480));  // too wide: decoded
            vorher.insert(pfad, lesen(pfad));
        }
        testbib::Ersatzdekoder ersatz(plan);
        int erreicht = 0;
        const bilder::Bereinigung b = bilder::bereinigen(adressen, bilder::CACHE_MAX_BYTES, [&](int erledigt, int) {
            erreicht = erledigt;
            return true;
        });
        QCOMPARE(b.vollstaendig, !versagt);
        QCOMPARE(b.meldung.isEmpty(), !versagt);
        QCOMPARE(b.verwaist, qint64(0));
        for (auto it = vorher.cbegin(); it != vorher.cend(); ++it) {
            QVERIFY(QFileInfo::exists(it.key()));
            if (!verkleinert) QCOMPARE(lesen(it.key()), it.value());
        }
        if (!versagt) {
            QCOMPARE(erreicht, 10);
            return;
        }
        QVERIFY2(erreicht < 5, qPrintable(QString::number(erreicht)));
    }

    // A folder as a user's cache holds it after years: AVIFs (listed as allowed, read only
    // where a reader for them is installed), a large lossy WebP that its reader decodes whole
    // within the helper's room, SVGs under a picture's name (one that declares a huge size,
    // one a small), a JPEG too wide, and a file no address names. The clean-up goes through
    // all of them: nothing stops it, the orphan goes, the SVGs go alike, the WebP and the JPEG
    // are shrunk, and the AVIFs stay unless a reader here condemns their bytes.
    void bereinigen_gemischter_ordner() {
        const bool avif_leser = QImageReader::supportedImageFormats().contains("avif");
        const QByteArray avif = QByteArray("\0\0\0\x1c" "ftypavif\0\0\0\0avifmif1miaf", 28) + QByteArray(3000, '\x17');
        QStringList adressen;
        QStringList avifs;
        // Nine of twelve: whatever order the names take, at least three come in a row.
        for (int i = 0; i < 9; ++i) {
            avifs << QStringLiteral("https://x.test/a%1.avif").arg(i);
            schreiben(bilder::_dateiname(avifs.last()), avif);
        }
        adressen << avifs;
        const QString svg_gross = s("https://x.test/riesig.png");
        const QString svg_klein = s("https://x.test/klein.png");
        schreiben(bilder::_dateiname(svg_gross),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200000\" height=\"200000\"><rect width=\"9\" "
                  "height=\"9\"/></svg>");
        schreiben(bilder::_dateiname(svg_klein),
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"><rect width=\"9\" "
                  "height=\"9\"/></svg>");
        const QString breit = s("https://x.test/breit.jpg");
        schreiben(bilder::_dateiname(breit), testbib::bilddatei("JPEG", 1000, 500));
        adressen << svg_gross << svg_klein << breit;
        // Lossy, 7,800 pixels a side: 4 bytes a pixel when decoded, no more than the helper
        // holds, though twice that would not fit.
        QString webp;
        if (QImageWriter::supportedImageFormats().contains("webp")) {
            QImage gross(7800, 7800, QImage::Format_RGB32);
            gross.fill(qRgb(200, 40, 40));
            QByteArray bytes;
            QBuffer puffer(&bytes);
            puffer.open(QIODevice::WriteOnly);
            QImageWriter schreiber(&puffer, "webp");
            schreiber.setQuality(40);
            QVERIFY(schreiber.write(gross));
            QVERIFY(bytes.mid(12, 4) == "VP8 " || bytes.mid(12, 4) == "VP8X");
            webp = s("https://x.test/gross.webp");
            schreiben(bilder::_dateiname(webp), bytes);
            adressen << webp;
        }
        schreiben(bilder::_ordner() + s("/verwaist.jpg"), testbib::bilddatei("JPEG", 10, 10));

        const bilder::Bereinigung b = bilder::bereinigen(adressen);
        QVERIFY2(b.vollstaendig, qPrintable(b.meldung));
        QVERIFY(b.meldung.isEmpty());
        QCOMPARE(b.verwaist, qint64(1));
        for (const QString& a : avifs) {
            QCOMPARE(QFileInfo::exists(bilder::_dateiname(a)), !avif_leser);
            if (!avif_leser) QCOMPARE(lesen(bilder::_dateiname(a)), avif);
        }
        QVERIFY(!QFileInfo::exists(bilder::_dateiname(svg_gross)));
        QVERIFY(!QFileInfo::exists(bilder::_dateiname(svg_klein)));
        QCOMPARE(QImage(bilder::_dateiname(breit)).size(), QSize(320, 160));
        if (!webp.isEmpty()) QCOMPARE(QImage(bilder::_dateiname(webp)).size(), QSize(320, 320));
    }

    // Failures count only in a row: a helper that fails on pictures 1, 3 and 5 of 8 (in the
    // order the clean-up takes them) leaves every file as it is and goes through the rest.
    void bereinigen_verstreute_fehler() {
        QStringList adressen;
        for (int i = 0; i < 8; ++i) adressen << QStringLiteral("https://x.test/%1.jpg").arg(i);
        QStringList dateien;
        for (const QString& a : adressen) dateien << bilder::_dateiname(a);
        // The clean-up goes through the folder by name.
        std::sort(dateien.begin(), dateien.end());
        QHash<QString, QByteArray> vorher;
        for (int i = 0; i < 8; ++i) {
            // Too wide: decoded. The stand-in fails on the pictures that carry the mark.
            const QByteArray bytes = testbib::bilddatei("JPEG", 640, 480) + (i == 0 || i == 2 || i == 4 ? "VERSAGT" : "");
            schreiben(dateien[i], bytes);
            vorher.insert(dateien[i], bytes);
        }
        testbib::Ersatzdekoder ersatz("kennung:VERSAGT=breiter");
        const bilder::Bereinigung b = bilder::bereinigen(adressen);
        QVERIFY2(b.vollstaendig, qPrintable(b.meldung));
        QVERIFY(b.meldung.isEmpty());
        // Every picture was judged (the five good ones answered), none deleted.
        QCOMPARE(ersatz.auftraege().filter(QRegularExpression(QStringLiteral(" bild$"))).size(), qsizetype(5));
        for (const QString& d : dateien) QCOMPARE(lesen(d), vorher.value(d));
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
