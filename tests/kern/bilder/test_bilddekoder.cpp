// The picture decoder in its helper process: a picture comes back shrunk to the asked edge
// with its own size and its own rows; files that lie about their size are refused at the
// memory bound, or decoded as what they are within it; a decode that would run for minutes
// ends at its bound; a vector drawing and bytes that are no picture are refused; the reader
// the address names takes what the content's guess fails on. One helper at a time takes the
// pictures, under limits read from the running process, ends when the program is killed and
// at the wall-clock bound of a stopped (busy) helper; a helper that writes without end costs
// nothing; the way out ends a running decode at once. (The forms of every format, stored
// through the cache, are in test_web_produktbild; what the cache keeps when the helper fails,
// in test_bildcache_helfer.)
#include "auftraege/ausgang.h"
#include "bilder/bilder.h"
#include "bilder/dekoder.h"
#include "bilder/dekoder_protokoll.h"

#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/jpeg_scans.h"
#include "bib/einfarbig_png.h"
#include "bib/ersatzdekoder.h"
#include "bib/kindprozess.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

Q_DECLARE_METATYPE(bilder::Befund)

namespace {

using bilder::Befund;
using testbib::bilddatei;
using testbib::Pngfarbe;
using testbib::png_flach;

// A file-type box of `groesse` bytes (16 and more; 0: the brands' own length) with the brand
// `haupt` and the compatible `weitere`, then bytes of no picture: what an AVIF or HEIF file
// begins with.
QByteArray dateityp(const QByteArray& haupt, const QList<QByteArray>& weitere, quint32 groesse = 0) {
    QByteArray box = QByteArray(4, '\0') + "ftyp" + haupt + QByteArray(4, '\0');
    for (const QByteArray& marke : weitere) box += marke;
    qToBigEndian<quint32>(groesse ? groesse : quint32(box.size()), box.data());
    return box + QByteArray(400, 'q');
}

// `png` (as png_flach writes it) whose header names `breite` x `hoehe`, with the rows of its own
// size: a small file that claims a large picture.
QByteArray png_mit_kopf(const QByteArray& png, int breite, int hoehe) {
    QByteArray aus = png;
    qToBigEndian<quint32>(quint32(breite), aus.data() + 16);
    qToBigEndian<quint32>(quint32(hoehe), aus.data() + 20);
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(aus.constData() + 12), 17)), aus.data() + 29);
    return aus;
}

// `jpeg` (baseline, as Qt writes it) whose frame names `breite` x `hoehe` (below 65536 each),
// with the scans of its own size: the decoder fills what is missing with grey.
QByteArray jpeg_mit_kopf(const QByteArray& jpeg, int breite, int hoehe) {
    QByteArray aus = jpeg;
    const qsizetype sof = aus.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian<quint16>(quint16(hoehe), aus.data() + sof + 5);
    qToBigEndian<quint16>(quint16(breite), aus.data() + sof + 7);
    return aus;
}

// `png` whose first data chunk claims `laenge` bytes: a file cut off within its data.
QByteArray idat_laenge(const QByteArray& png, quint32 laenge) {
    QByteArray aus = png;
    qToBigEndian<quint32>(laenge, aus.data() + aus.indexOf("IDAT") - 4);
    return aus;
}

// A picture of one colour in `format` at `breite` x `hoehe`.
QByteArray einfarbig(const char* format, int breite, int hoehe) {
    QImage b(breite, hoehe, QImage::Format_RGB32);
    b.fill(qRgb(240, 240, 240));
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    b.save(&puffer, format, qstrcmp(format, "JPEG") == 0 ? 90 : -1);
    return bytes;
}

// `jpeg` up to the end of its first scan's header: the tables and the frame, no scan data.
QByteArray nur_der_kopf(const QByteArray& jpeg) {
    const qsizetype sos = jpeg.indexOf(QByteArray("\xff\xda", 2));
    return jpeg.left(sos + 2 + qFromBigEndian<quint16>(jpeg.constData() + sos + 2));
}

// An interlaced colour PNG, decoded whole at 4 bytes a pixel: `mib` MiB of pixels, 4096 wide.
QByteArray zeilensprung_mib(int mib) { return png_flach(4096, mib * 64, Pngfarbe::rgb, 8, true); }

// A picture whose upper half is red and lower half blue, in `format`.
QByteArray haelften(const char* format, int breite, int hoehe, QImage::Format art = QImage::Format_RGB32) {
    QImage b(breite, hoehe, QImage::Format_RGB32);
    b.fill(Qt::red);
    for (int y = hoehe / 2; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) b.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    b.convertToFormat(art).save(&puffer, format, 95);
    return bytes;
}

// `jpeg` with an EXIF block right after its start that names `drehung` as its orientation
// (6: turned a quarter clockwise for viewing).
QByteArray mit_drehung(const QByteArray& jpeg, quint16 drehung) {
    QByteArray exif("\xff\xe1\x00\x22"
                    "Exif\x00\x00"
                    "MM\x00\x2a\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    qToBigEndian(drehung, exif.data() + 4 + 6 + 8 + 2 + 8);
    return jpeg.left(2) + exif + jpeg.mid(2);
}

bool rot(QRgb p) { return qRed(p) > 200 && qBlue(p) < 60; }
bool blau(QRgb p) { return qBlue(p) > 200 && qRed(p) < 60; }

// The limit lines of a running process ("Max cpu time" -> soft and hard, as written).
QHash<QString, QStringList> grenzen_von(qint64 pid) {
    QHash<QString, QStringList> grenzen;
    QFile datei(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!datei.open(QIODevice::ReadOnly)) return grenzen;
    for (const QByteArray& zeile : datei.readAll().split('\n')) {
        const QString text = QString::fromLatin1(zeile);
        if (text.size() < 26) continue;
        grenzen.insert(text.left(26).trimmed(), text.mid(26).simplified().split(u' '));
    }
    return grenzen;
}

// The decoder processes this process started, counted in /proc.
int helfer_gezaehlt() {
    int n = 0;
    const QString eigene = QString::number(getpid());
    for (const QString& eintrag : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(eintrag));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const qsizetype ende = text.lastIndexOf(')');
        if (ende < 0 || !text.contains("(kelvaro-bilddek")) continue;
        const QList<QByteArray> felder = text.mid(ende + 2).split(' ');
        if (felder.size() > 1 && felder[0] != "Z" && QString::fromLatin1(felder[1]) == eigene) ++n;
    }
    return n;
}

const char* HALTEN = "KELVARO_TEST_DEKODER_HALTEN";

}  // namespace

class TestBilddekoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The program the test below kills: it starts a long decode, names its helper, and waits.
        if (qEnvironmentVariableIsSet(HALTEN)) {
            std::thread([] { bilder::dekodieren(testbib::jpeg_scans_hinter_laenge_null(4096, 4096, 16000), 320); }).detach();
            while (bilder::helfer_pid() == 0) QThread::msleep(5);
            std::printf("%lld\n", static_cast<long long>(bilder::helfer_pid()));
            std::fflush(stdout);
            for (;;) QThread::sleep(60);
        }
        QVERIFY2(QFileInfo(bilder::dekoder_programm()).isExecutable(), qPrintable(bilder::dekoder_programm()));
    }

    void dekodiert_data() {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<QByteArray>("format");  // the reader the address names
        QTest::addColumn<Befund>("befund");
        QTest::addColumn<QSize>("roh");      // the picture's own size
        QTest::addColumn<QSize>("groesse");  // what comes back at 320 a side
        const QSize nichts;
        const QByteArray ohne;
        QTest::newRow("jpeg, ein scan") << bilddatei("JPEG", 1000, 500) << ohne << Befund::bild << QSize(1000, 500) << QSize(320, 160);
        // The file's orientation is applied: stored 200 x 100, shown upright.
        QTest::newRow("jpeg, gedreht gespeichert") << mit_drehung(bilddatei("JPEG", 200, 100), 6) << ohne
                                                   << Befund::bild << QSize(100, 200) << QSize(100, 200);
        QTest::newRow("png klein bleibt") << bilddatei("PNG", 200, 100) << ohne << Befund::bild << QSize(200, 100) << QSize(200, 100);
        QTest::newRow("kein bild") << QByteArray(500, 'x') << ohne << Befund::unlesbar << nichts << nichts;
        QTest::newRow("kein bild, auch nicht als tga") << QByteArray(500, 'x') << QByteArray("tga") << Befund::unlesbar << nichts << nichts;
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>") << ohne
                             << Befund::unlesbar << nichts << nichts;
        QTest::newRow("svg, auch als svg genannt") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>")
                                                   << QByteArray("svg") << Befund::unlesbar << nichts << nichts;
        // The content's guess takes an uncompressed TGA for another format; the reader the
        // address or the type names reads it.
        QTest::newRow("tga, vom namen") << testbib::tga_bild(640, 320) << QByteArray("tga") << Befund::bild << QSize(640, 320) << QSize(320, 160);
        QTest::newRow("leer") << QByteArray() << ohne << Befund::unlesbar << nichts << nichts;
        QTest::newRow("groesser als jedes bild") << QByteArray(5 * 1024 * 1024, 'x') << ohne << Befund::ueber_grenze << nichts << nichts;

        // The bound a header justifies, at its edge: an icon that names 16 x 16 holds pixels
        // decoded whole just under and just over what any picture may hold, the helper's own
        // start included. Its decode beyond what its header named is the file's lie.
        QTest::newRow("speicher knapp unter der grenze des kopfes")
            << testbib::ico_mit(zeilensprung_mib(95), 16, 16) << ohne << Befund::bild << QSize(4096, 6080) << QSize(215, 320);
        QTest::newRow("speicher knapp ueber der grenze des kopfes")
            << testbib::ico_mit(zeilensprung_mib(102), 16, 16) << ohne << Befund::unlesbar << nichts << nichts;
        // What the helper may hold at all: a picture whose honest header names more is given
        // that much, and one whose decode needs more is refused as too big, not as no picture.
        QTest::newRow("ueber der obersten grenze") << zeilensprung_mib(int(bilder::HELFER_SPEICHER >> 20) + 8) << ohne
                                                   << Befund::zu_gross << nichts << nichts;
        // A grey JPEG whose whole decode, at a byte a pixel, is beyond the bound: shrunk while read.
        QTest::newRow("graues jpeg, beim lesen verkleinert")
            << haelften("JPEG", 12000, 12000, QImage::Format_Grayscale8) << ohne << Befund::bild << QSize(12000, 12000) << QSize(320, 320);
        // Files whose header tells another size than the decoder decodes.
        // Its frame's coefficients alone (2 bytes a pixel) pass what the helper may hold, and the
        // scans of a 64 x 64 picture cannot fill it: no picture, not one too big.
        QTest::newRow("jpeg, rahmen von 16384 hinter gestopftem byte") << testbib::jpeg_verdeckter_rahmen(16384, 16384) << ohne
                                                                       << Befund::unlesbar << nichts << nichts;
        // Where the decoder's own reading names a size its bound holds, the picture is what the
        // decoder reads: a size hidden from another reader is no lie to it. Here the scans of a
        // 64 x 64 picture cannot fill the frame of 8192 it reads (the false one of 640 they
        // could): its decode is the decoder's flat fill, no picture.
        QTest::newRow("jpeg, rahmen von 8192 hinter gestopftem byte") << testbib::jpeg_verdeckter_rahmen(8192, 8192) << ohne
                                                                      << Befund::unlesbar << nichts << nichts;
        QTest::newRow("gif, rahmen hinter leerem steuerblock") << testbib::gif_hinter_leerem_steuerblock(QSize(8192, 4096)) << ohne
                                                               << Befund::bild << QSize(8192, 4096) << QSize(320, 160);
        QTest::newRow("ico von 16 mit png von 4096 in 16 bit")
            << testbib::ico_mit(png_flach(4096, 4096, Pngfarbe::rgba, 16), 16, 16) << ohne << Befund::unlesbar << nichts << nichts;
        // Texts that the reader would inflate to 700 MB and keep say nothing of the picture: it is
        // decoded without them.
        QTest::newRow("png mit aufgeblaehten texten") << testbib::png_mit_texten(bilddatei("PNG", 40, 20), 100, 7000000) << ohne
                                                      << Befund::bild << QSize(40, 20) << QSize(40, 20);
        // The same lies at a size within the bound are decoded as what they are.
        QTest::newRow("gif, kleiner rahmen hinter leerem steuerblock")
            << testbib::gif_hinter_leerem_steuerblock(QSize(640, 320)) << ohne << Befund::bild << QSize(640, 320) << QSize(320, 160);
        QTest::newRow("ico von 16 mit png von 1024") << testbib::ico_mit(bilddatei("PNG", 1024, 1024), 16, 16) << ohne
                                                     << Befund::bild << QSize(1024, 1024) << QSize(320, 320);
        // A file whose header claims more than its bytes can hold is no picture, not one too
        // big (which would keep it and decode it again at every upkeep); one flat colour from
        // such a file is the decoder's fill, not a picture. An honest picture of one colour, or
        // one whose claim its bytes can hold, is what it is.
        const QByteArray png_klein = png_flach(1, 1, Pngfarbe::rgba, 8);
        QTest::newRow("png von 74 bytes nennt 8000 x 8000") << png_mit_kopf(png_klein, 8000, 8000) << ohne << Befund::unlesbar
                                                            << nichts << nichts;
        QTest::newRow("png von 74 bytes nennt 100 x 100") << png_mit_kopf(png_klein, 100, 100) << ohne << Befund::unlesbar
                                                          << nichts << nichts;
        const QByteArray jpeg_klein = bilddatei("JPEG", 16, 16);
        QTest::newRow("jpeg, nur der kopf, nennt 65500 x 65500") << nur_der_kopf(jpeg_mit_kopf(jpeg_klein, 65500, 65500)) << ohne
                                                                 << Befund::unlesbar << nichts << nichts;
        QTest::newRow("jpeg, nur der kopf, nennt 1000 x 1000") << nur_der_kopf(jpeg_mit_kopf(jpeg_klein, 1000, 1000)) << ohne
                                                               << Befund::unlesbar << nichts << nichts;
        QTest::newRow("jpeg ohne scan") << jpeg_klein.left(jpeg_klein.indexOf(QByteArray("\xff\xda", 2))) + QByteArray("\xff\xd9", 2)
                                        << ohne << Befund::unlesbar << nichts << nichts;
        // Too big for the helper by its header, and no scan behind it at all: nothing of the
        // picture is there. A PNG whose data chunk claims more bytes than follow holds only
        // those that do.
        const QByteArray jpeg_gross = jpeg_mit_kopf(jpeg_klein, 65500, 65500);
        QTest::newRow("jpeg ohne scan, nennt 65500 x 65500")
            << jpeg_gross.left(jpeg_gross.indexOf(QByteArray("\xff\xda", 2))) + QByteArray("\xff\xd9", 2) << ohne
            << Befund::unlesbar << nichts << nichts;
        QTest::newRow("png, datenblock laenger als die datei, nennt 60000 x 60000")
            << idat_laenge(png_mit_kopf(png_klein, 60000, 60000), 0x7ffffff0) << ohne << Befund::unlesbar << nichts << nichts;
        QTest::newRow("png, datenblock laenger als die datei, nennt 100 x 100")
            << idat_laenge(png_mit_kopf(png_klein, 100, 100), 0x7ffffff0) << ohne << Befund::unlesbar << nichts << nichts;
        // A field of colour in a frame far larger than its scans: the fill around it, but a picture
        // to see, not one flat colour.
        QTest::newRow("rotes feld in zu grossem rahmen bleibt") << jpeg_mit_kopf(haelften("JPEG", 256, 256), 2400, 2400) << ohne
                                                                << Befund::bild << QSize(2400, 2400) << QSize(320, 320);
        QTest::newRow("einfarbiges jpeg bleibt") << einfarbig("JPEG", 2000, 1000) << ohne << Befund::bild << QSize(2000, 1000)
                                                 << QSize(320, 160);
        // libjpeg passes over a restart or TEM marker before the frame; such a file is a picture.
        for (const char* marke : {"\xff\xd0", "\xff\x01"}) {
            const QByteArray foto = bilddatei("JPEG", 1000, 500);
            QTest::newRow(qPrintable(QStringLiteral("jpeg, alleinstehende marke %1 vor dem rahmen").arg(uchar(marke[1]), 2, 16, QChar('0'))))
                << foto.left(2) + QByteArray(marke, 2) + foto.mid(2) << ohne << Befund::bild << QSize(1000, 500) << QSize(320, 160);
        }
        QTest::newRow("einfarbiges png bleibt") << einfarbig("PNG", 2000, 1000) << ohne << Befund::bild << QSize(2000, 1000)
                                                << QSize(320, 160);
        QTest::newRow("schwarzes png von 8000 x 8000 bleibt") << png_flach(8000, 8000, Pngfarbe::grau, 1) << ohne << Befund::bild
                                                              << QSize(8000, 8000) << QSize(320, 320);
    }
    void dekodiert() {
        QFETCH(QByteArray, daten);
        QFETCH(QByteArray, format);
        QFETCH(Befund, befund);
        QFETCH(QSize, roh);
        QFETCH(QSize, groesse);
        QElapsedTimer uhr;
        uhr.start();
        const bilder::Dekodiert d = bilder::dekodieren(daten, 320, format);
        QCOMPARE(d.befund, befund);
        QCOMPARE(d.bild.isNull(), befund != Befund::bild);
        // The wall-clock bound with room for a loaded machine.
        QVERIFY2(uhr.elapsed() < bilder::HOECHSTENS_MS + 1500, qPrintable(QString::number(uhr.elapsed())));
        if (befund != Befund::bild) return;
        QCOMPARE(d.roh, roh);
        QCOMPARE(d.bild.size(), groesse);
        QVERIFY(d.bild.format() == QImage::Format_RGB32 || d.bild.format() == QImage::Format_ARGB32);
    }

    // A format is known by the brands of its file-type box, the major one and the compatible
    // ones within the box: where this machine has no reader for it, the file is kept as one
    // it cannot read, never condemned; a box of another format is no picture.
    void marken_des_dateikopfs_data() {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<QByteArray>("format");  // empty: no picture format
        QTest::newRow("avif") << dateityp("avif", {"mif1", "miaf"}) << QByteArray("avif");
        QTest::newRow("mif1 mit avif") << dateityp("mif1", {"avif", "mif1", "miaf"}) << QByteArray("avif");
        QTest::newRow("avif-folge") << dateityp("avis", {"msf1"}) << QByteArray("avif");
        QTest::newRow("avif-folge nur aus schluesselbildern") << dateityp("avio", {"avio", "miaf"}) << QByteArray("avif");
        QTest::newRow("heic") << dateityp("heic", {"mif1", "heic"}) << QByteArray("heif");
        QTest::newRow("mif1 mit heic") << dateityp("mif1", {"heic"}) << QByteArray("heif");
        QTest::newRow("mif1 allein") << dateityp("mif1", {}) << QByteArray("heif");
        QTest::newRow("heic vor anderen marken") << dateityp("heic", {"mif1", "heic", "miaf", "MiHB"}) << QByteArray("heif");
        QTest::newRow("mp4-video") << dateityp("isom", {"isom", "mp41"}) << QByteArray();
        // A brand behind the box's end belongs to what follows.
        QTest::newRow("avif hinter dem ende der box") << dateityp("isom", {"avif"}, 16) << QByteArray();
        QTest::newRow("avif am ende der box") << dateityp("isom", {"avif"}, 20) << QByteArray("avif");
        // JPEG XL, as a bare code stream and in its container.
        QTest::newRow("jpeg xl") << QByteArray("\xff\x0a\xfa\x7f", 4) + QByteArray(400, 'q') << QByteArray("jxl");
        QTest::newRow("jpeg xl im behaelter")
            << QByteArray("\0\0\0\x0cJXL \r\n\x87\n\0\0\0\x14ftypjxl \0\0\0\0jxl ", 32) + QByteArray(400, 'q')
            << QByteArray("jxl");
    }
    void marken_des_dateikopfs() {
        QFETCH(QByteArray, daten);
        QFETCH(QByteArray, format);
        const bool leser = !format.isEmpty() && QImageReader::supportedImageFormats().contains(format);
        const Befund erwartet = format.isEmpty() || leser ? Befund::unlesbar : Befund::kein_leser;
        const bilder::Dekodiert d = bilder::dekodieren(daten, 320);
        QCOMPARE(d.befund, erwartet);
        QCOMPARE(d.verworfen(), erwartet == Befund::unlesbar);
        // The name the address gives changes nothing.
        QCOMPARE(bilder::dekodieren(daten, 320, "jpeg").befund, erwartet);
    }

    // With a reader of the one family and not of the other, the verdict follows the family the
    // brands name: a helper that reads AVIF judges an AVIF (here: no picture), and keeps a HEIF
    // it cannot read.
    void marken_mit_einem_leser_data() { marken_des_dateikopfs_data(); }
    void marken_mit_einem_leser() {
        QFETCH(QByteArray, daten);
        QFETCH(QByteArray, format);
        testbib::Ersatzdekoder ersatz("leser=avif png;*=unlesbar");
        const Befund erwartet = format == "heif" || format == "jxl" ? Befund::kein_leser : Befund::unlesbar;
        QCOMPARE(bilder::dekodieren(daten, 320).befund, erwartet);
    }

    // What a picture may hold is the same in a fresh helper as after others: the first
    // picture whose shrink puts a helper thread to work, just under what its header allows,
    // is a picture (its thread takes no heap of its own, whose reserve would pass the bound).
    // Each picture a helper of its own, and again after a small one.
    void erstes_bild_eines_frischen_helfers_data() {
        QTest::addColumn<bool>("klein_davor");
        QTest::addColumn<int>("kante");
        QTest::newRow("als erstes") << false << 320;
        QTest::newRow("nach einem kleinen") << true << 320;
    }
    void erstes_bild_eines_frischen_helfers() {
        QFETCH(bool, klein_davor);
        QFETCH(int, kante);
        const QByteArray knapp = testbib::ico_mit(zeilensprung_mib(95), 16, 16);
        for (int runde = 0; runde < 3; ++runde) {
            bilder::ruhe_setzen(1);
            QVERIFY(QTest::qWaitFor([] { return bilder::helfer_pid() == 0; }, 10000));
            bilder::ruhe_setzen(60 * 1000);
            const auto ruhe_zurueck = qScopeGuard([] { bilder::ruhe_setzen(0); });
            if (klein_davor) QCOMPARE(bilder::dekodieren(bilddatei("PNG", 20, 20), kante).befund, Befund::bild);
            const bilder::Dekodiert d = bilder::dekodieren(knapp, kante);
            // Past the wall-clock bound on a busy machine: that round tells nothing.
            if (d.befund == Befund::verspaetet) continue;
            QCOMPARE(d.befund, Befund::bild);
            QCOMPARE(d.roh, QSize(4096, 6080));
            return;
        }
        QSKIP("every round passed the wall-clock bound: the machine is too busy to tell");
    }

    // The helper's room leaves its own resting size over beside the largest picture it
    // decodes whole: an interlaced RGBA PNG of 8000 x 8000 fits with room for a second
    // resting size as large as this one (readers of further formats on another machine).
    void raum_fuer_die_eigene_ruhe() {
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 8, 8), 320).befund, Befund::bild);
        const qint64 pid = bilder::helfer_pid();
        QVERIFY(pid > 0);
        const auto wert_kb = [&](const char* name) {
            QFile status(QStringLiteral("/proc/%1/status").arg(pid));
            if (!status.open(QIODevice::ReadOnly)) return qint64(-1);
            for (const QByteArray& zeile : status.readAll().split('\n'))
                if (zeile.startsWith(name)) return zeile.mid(qsizetype(std::strlen(name))).trimmed().split(' ').value(0).toLongLong();
            return qint64(-1);
        };
        const qint64 ruhe = wert_kb("VmRSS:");
        QVERIFY(ruhe > 0);
        const bilder::Dekodiert d = bilder::dekodieren(png_flach(8000, 8000, Pngfarbe::rgba, 8, true), 320);
        QCOMPARE(d.befund, Befund::bild);
        QCOMPARE(bilder::helfer_pid(), pid);
        const qint64 spitze = wert_kb("VmHWM:");
        QVERIFY2(spitze + ruhe <= bilder::HELFER_SPEICHER / 1024,
                 qPrintable(QStringLiteral("%1 kB + %2 kB").arg(spitze).arg(ruhe)));
        QVERIFY(ruhe <= bilder::HELFER_RUHESPEICHER / 1024);
    }

    // Every picture a shop's page can reasonably carry, in the forms whose decode holds the
    // most, is decoded within the bound its header justifies, shrunk and kept in the cache.
    void grosse_bilder_bleiben_data() {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<QSize>("roh");
        using testbib::jpeg_foto;
        QTest::newRow("jpeg 6000x4000 progressiv") << jpeg_foto(6000, 4000, true, false) << QSize(6000, 4000);
        QTest::newRow("jpeg 6000x4000 progressiv cmyk") << jpeg_foto(6000, 4000, true, true) << QSize(6000, 4000);
        QTest::newRow("jpeg 8000x6000 progressiv") << jpeg_foto(8000, 6000, true, false) << QSize(8000, 6000);
        QTest::newRow("jpeg 8000x6000 progressiv cmyk") << jpeg_foto(8000, 6000, true, true) << QSize(8000, 6000);
        QTest::newRow("jpeg 8000x6000") << jpeg_foto(8000, 6000, false, false) << QSize(8000, 6000);
        QTest::newRow("png 4000x4000 zeilensprung") << png_flach(4000, 4000, Pngfarbe::rgb, 8, true) << QSize(4000, 4000);
        QTest::newRow("png 4000x4000 16 bit") << png_flach(4000, 4000, Pngfarbe::rgb, 16) << QSize(4000, 4000);
        QTest::newRow("png 8000x6000 16 bit mit alpha") << png_flach(8000, 6000, Pngfarbe::rgba, 16) << QSize(8000, 6000);
        QTest::newRow("png 8000x6000 16 bit mit alpha, zeilensprung") << png_flach(8000, 6000, Pngfarbe::rgba, 16, true)
                                                                   << QSize(8000, 6000);
    }
    void grosse_bilder_bleiben() {
        QFETCH(QByteArray, daten);
        QFETCH(QSize, roh);
        QVERIFY(daten.size() <= bilder::HOECHSTENS_BYTES);
        testbib::Datenordner ordner;
        const QString pfad = bilder::_dateiname(QStringLiteral("https://shop.test/gross.jpg"));
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        QCOMPARE(datei.write(daten), daten.size());
        datei.close();
        QCOMPARE(bilder::_verkleinern(pfad), pfad);
        QCOMPARE(QImage(pfad).size(), bilder::protokoll::eingepasst(roh, bilder::KANTENLAENGE));
    }

    // A decode that would run for minutes (each scan decoded over the whole frame) ends at the
    // wall-clock bound, and its helper with it: as the decode's own cost where it had the
    // processor to itself, as late where a loaded machine gave it less.
    void zeitgrenze() {
        QElapsedTimer uhr;
        uhr.start();
        const bilder::Dekodiert d = bilder::dekodieren(testbib::jpeg_scans_hinter_laenge_null(4096, 4096, 16000), 320);
        QVERIFY2(uhr.elapsed() < bilder::HOECHSTENS_MS + 1500, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(d.befund == Befund::ueber_grenze || d.befund == Befund::verspaetet);
        QCOMPARE(bilder::helfer_pid(), qint64(0));
    }

    // Every row is its own: red above, blue below, whichever way the reader shrinks.
    void zeilen_data() {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg, beim lesen verkleinert") << haelften("JPEG", 1000, 600) << QByteArray();
        QTest::newRow("png farbig, beim lesen verkleinert") << haelften("PNG", 1000, 600) << QByteArray();
        QTest::newRow("png mit palette, ganz gelesen") << haelften("PNG", 1000, 600, QImage::Format_Indexed8) << QByteArray();
        QTest::newRow("bmp, ganz gelesen") << haelften("BMP", 1000, 600) << QByteArray();
        QTest::newRow("tga, ganz gelesen") << testbib::tga_bild(1000, 600) << QByteArray("tga");
        QTest::newRow("klein, nicht verkleinert") << haelften("PNG", 100, 60) << QByteArray();
    }
    void zeilen() {
        QFETCH(QByteArray, daten);
        QFETCH(QByteArray, format);
        const bilder::Dekodiert d = bilder::dekodieren(daten, 320, format);
        QCOMPARE(d.befund, Befund::bild);
        const int x = d.bild.width() / 2;
        QVERIFY(rot(d.bild.pixel(x, 2)));
        QVERIFY(rot(d.bild.pixel(x, d.bild.height() / 2 - 3)));
        QVERIFY(blau(d.bild.pixel(x, d.bild.height() / 2 + 3)));
        QVERIFY(blau(d.bild.pixel(x, d.bild.height() - 2)));
    }

    // The helper's answer is taken only in the exact form asked for: the edge asked is the most
    // that comes back.
    void kante() {
        const bilder::Dekodiert d = bilder::dekodieren(bilddatei("PNG", 900, 300), 90);
        QCOMPARE(d.bild.size(), QSize(90, 30));
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 10, 10), 0).befund, Befund::helferfehler);
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 10, 10), bilder::protokoll::KANTE_MAX + 1).befund, Befund::helferfehler);
    }

    // The names readers go by, from the address's extension or the response's type.
    void format_aus_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("endung") << "https://x.test/b/Bild.TGA?x=1" << "image/png" << QByteArray("tga");
        QTest::newRow("jpg heisst jpeg") << "https://x.test/a.jpg" << "" << QByteArray("jpeg");
        QTest::newRow("typ, wo keine endung") << "https://x.test/bild?id=3" << "image/x-tga; charset=binary" << QByteArray("tga");
        QTest::newRow("targa") << "https://x.test/bild" << "image/x-targa" << QByteArray("tga");
        QTest::newRow("ico") << "https://x.test/bild" << "image/vnd.microsoft.icon" << QByteArray("ico");
        QTest::newRow("svg nie") << "https://x.test/a.svg" << "image/svg+xml" << QByteArray();
        QTest::newRow("kein bildtyp") << "https://x.test/bild" << "text/html" << QByteArray();
        QTest::newRow("zeichen ausserhalb") << "https://x.test/a.p%20g" << "" << QByteArray();
        // An extension that names no picture format leaves the type to speak.
        QTest::newRow("skript, typ nennt tga") << "https://x.test/bild.php?id=4" << "image/x-tga" << QByteArray("tga");
        QTest::newRow("skript, kein bildtyp") << "https://x.test/bild.php" << "text/html" << QByteArray();
        QTest::newRow("endung tif") << "https://x.test/scan.tif" << "image/png" << QByteArray("tiff");
        // Other names of a format go by the reader's name.
        QTest::newRow("endung jfif") << "https://x.test/foto.jfif" << "" << QByteArray("jpeg");
        QTest::newRow("endung jpe") << "https://x.test/foto.JPE" << "" << QByteArray("jpeg");
        QTest::newRow("endung dib") << "https://x.test/bild.dib" << "" << QByteArray("bmp");
        QTest::newRow("typ pjpeg") << "https://x.test/bild" << "image/pjpeg" << QByteArray("jpeg");
    }
    void format_aus() {
        QFETCH(QString, adresse);
        QFETCH(QString, typ);
        QFETCH(QByteArray, format);
        QCOMPARE(bilder::format_aus(adresse, typ), format);
    }

    // Many callers at once: one helper takes their pictures, one after another, and stays for
    // the batch.
    void ein_helfer_fuer_viele() {
        const QByteArray bild = haelften("JPEG", 2000, 1500);
        std::atomic<int> fertig{0};
        std::atomic<int> gelungen{0};
        constexpr int AUFRUFER = 8;
        for (int i = 0; i < AUFRUFER; ++i)
            QThreadPool::globalInstance()->start([&] {
                for (int n = 0; n < 5; ++n) gelungen += bilder::dekodieren(bild, 320).befund == Befund::bild ? 1 : 0;
                ++fertig;
            });
        int hoechstens = 0;
        QSet<qint64> pids;
        while (fertig.load() < AUFRUFER) {
            hoechstens = std::max(hoechstens, helfer_gezaehlt());
            if (bilder::helfer_pid() != 0) pids.insert(bilder::helfer_pid());
            QThread::msleep(2);
        }
        QCOMPARE(gelungen.load(), AUFRUFER * 5);
        QCOMPARE(hoechstens, 1);
        QCOMPARE(pids.size(), 1);
    }

    // The running helper's own limits: memory, processor time per picture within a limit of its
    // life, no core file.
    void grenzen_des_helfers() {
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 50, 50), 320).befund, Befund::bild);
        const qint64 pid = bilder::helfer_pid();
        QVERIFY(pid > 0);
        const QHash<QString, QStringList> g = grenzen_von(pid);
        const QStringList cpu = g.value(QStringLiteral("Max cpu time"));
        const QStringList speicher = g.value(QStringLiteral("Max address space"));
        const QStringList kern = g.value(QStringLiteral("Max core file size"));
        QVERIFY2(cpu.size() >= 2 && speicher.size() >= 2 && kern.size() >= 2, qPrintable(QStringList(g.keys()).join(u',')));
        // A picture gets what the helper had used when it took it, plus its own bound.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray text = stat.readAll();
        const QList<QByteArray> felder = text.mid(text.lastIndexOf(')') + 2).split(' ');
        const double genutzt_s = double(felder.value(11).toLongLong() + felder.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
        bool ok = false;
        const qint64 weich = cpu[0].toLongLong(&ok);
        // Counted from what the helper had used (its start at least, rounded up), never from
        // zero; /proc counts in clock ticks, a little below the helper's own reckoning.
        QVERIFY2(ok && weich > bilder::HOECHSTENS_MS / 1000 && weich >= qint64(std::floor(genutzt_s)) + bilder::HOECHSTENS_MS / 1000 &&
                     weich <= qint64(std::floor(genutzt_s)) + 1 + bilder::HOECHSTENS_MS / 1000,
                 qPrintable(cpu.join(u' ') + u' ' + QString::number(genutzt_s)));
        QCOMPARE(cpu[1].toLongLong(&ok), qint64(bilder::HELFER_CPU_SEKUNDEN) + 1);
        const qint64 adressraum = speicher[0].toLongLong(&ok);
        QVERIFY2(ok && adressraum > 0 && adressraum <= bilder::HELFER_SPEICHER + 256LL * 1024 * 1024, qPrintable(speicher.join(u' ')));
        QCOMPARE(kern.mid(0, 2), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    }

    // A helper that gets no processor time (stopped, as on a machine busy elsewhere) is ended
    // at the wall-clock bound: late, which says nothing of the picture; the next picture gets
    // a fresh helper.
    void zeitgrenze_ohne_rechenzeit() {
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 50, 50), 320).befund, Befund::bild);
        const qint64 pid = bilder::helfer_pid();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        QElapsedTimer uhr;
        uhr.start();
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 50, 50), 320).befund, Befund::verspaetet);
        QVERIFY(uhr.elapsed() >= bilder::HOECHSTENS_MS - 100);
        QVERIFY2(uhr.elapsed() < bilder::HOECHSTENS_MS + 1500, qPrintable(QString::number(uhr.elapsed())));
        QTRY_VERIFY(testbib::prozess_beendet(pid));
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 50, 50), 320).befund, Befund::bild);
        QVERIFY(bilder::helfer_pid() != pid);
    }

    // Only transparency the picture has is passed on.
    void transparenz_data() {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<bool>("alpha");
        QImage durchsichtig(40, 40, QImage::Format_ARGB32);
        durchsichtig.fill(QColor(0, 0, 255, 100));
        QByteArray png;
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        durchsichtig.save(&puffer, "PNG");
        QTest::newRow("jpeg") << bilddatei("JPEG", 40, 40) << false;
        QTest::newRow("png ohne alpha") << bilddatei("PNG", 40, 40) << false;
        QTest::newRow("png mit alpha") << png << true;
    }
    void transparenz() {
        QFETCH(QByteArray, daten);
        QFETCH(bool, alpha);
        const bilder::Dekodiert d = bilder::dekodieren(daten, 320);
        QCOMPARE(d.befund, Befund::bild);
        QCOMPARE(d.bild.hasAlphaChannel(), alpha);
    }

    // What comes of a helper that misbehaves (the stand-in, on cue): only a verdict of a helper
    // that took the picture, could read its format and answered in form counts; a used helper's
    // "no picture" and an exhausted helper's refusal go to a fresh one.
    void ersatz_data() {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("bilder");  // the same picture this many times; the last one counts
        QTest::addColumn<Befund>("befund");
        QTest::addColumn<int>("prozesse");
        const QByteArray png = bilddatei("PNG", 20, 20);
        const QByteArray jpeg = bilddatei("JPEG", 20, 20);
        const QByteArray ohne;
        QTest::newRow("wie es soll") << QByteArray("") << png << ohne << 2 << Befund::bild << 1;
        QTest::newRow("unlesbar nach dem ersten: ein frischer urteilt") << QByteArray("1=bild;*=unlesbar") << png << ohne << 2 << Befund::bild << 2;
        QTest::newRow("unlesbar auch beim frischen") << QByteArray("*=unlesbar") << png << ohne << 2 << Befund::unlesbar << 2;
        QTest::newRow("erschoepft beim zweiten: ein frischer nimmt es") << QByteArray("2=erschoepft") << png << ohne << 2 << Befund::bild << 2;
        QTest::newRow("erschoepft schon beim ersten") << QByteArray("1=erschoepft") << png << ohne << 1 << Befund::helferfehler << 1;
        QTest::newRow("xcpu nach dem lesen: die kosten des bildes") << QByteArray("*=xcpu") << png << ohne << 1 << Befund::ueber_grenze << 1;
        QTest::newRow("xcpu vor dem lesen") << QByteArray("*=xcpu_vor") << png << ohne << 1 << Befund::helferfehler << 0;
        QTest::newRow("xcpu vor dem lesen, gebrauchter helfer") << QByteArray("2=xcpu_vor") << png << ohne << 2 << Befund::bild << 2;
        QTest::newRow("xcpu beim start") << QByteArray("start=xcpu") << png << ohne << 1 << Befund::helferfehler << 0;
        // A helper without the reader answers for its readers: no failure, nothing said against the picture.
        QTest::newRow("ohne leser fuer jpeg") << QByteArray("leser=png bmp;*=unlesbar") << jpeg << ohne << 1 << Befund::kein_leser << 1;
        QTest::newRow("ohne leser, unlesbar wo er ihn hat") << QByteArray("leser=png bmp;*=unlesbar") << png << ohne << 1 << Befund::unlesbar << 1;
        QTest::newRow("ohne den leser, den der name nennt") << QByteArray("leser=png;*=unlesbar") << QByteArray(500, 'x') << QByteArray("tga") << 1
                                                          << Befund::kein_leser << 1;
        QTest::newRow("ohne jeden leser") << QByteArray("leser=;*=unlesbar") << png << ohne << 1 << Befund::kein_leser << 1;
        QTest::newRow("breiter als gefragt") << QByteArray("*=breiter") << png << ohne << 1 << Befund::helferfehler << 1;
        QTest::newRow("bytes nach den pixeln") << QByteArray("*=nachlauf") << png << ohne << 1 << Befund::helferfehler << 1;
        QTest::newRow("bytes nach unlesbar") << QByteArray("*=nachlauf_unlesbar") << png << ohne << 1 << Befund::helferfehler << 1;
    }
    void ersatz() {
        QFETCH(QByteArray, plan);
        QFETCH(QByteArray, daten);
        QFETCH(QByteArray, format);
        QFETCH(int, bilder);
        QFETCH(Befund, befund);
        QFETCH(int, prozesse);
        testbib::Ersatzdekoder ersatz(plan);
        bilder::Dekodiert d;
        for (int i = 0; i < bilder; ++i) d = bilder::dekodieren(daten, 320, format);
        QCOMPARE(d.befund, befund);
        QCOMPARE(d.bild.isNull(), befund != Befund::bild);
        if (befund == Befund::bild) QCOMPARE(d.bild.size(), QSize(16, 16));
        QCOMPARE(ersatz.prozesse(), prozesse);
    }

    // A picture nobody wants any more leaves the helper: the held one (the stand-in answers it
    // only once released, which never happens here) comes back withdrawn within moments, its
    // helper ended; one withdrawn before its turn never reaches a helper; the next picture
    // gets a fresh one.
    void zurueckgezogen() {
        testbib::Ersatzdekoder ersatz("kennung:HALTEN=halten");
        const auto widerruf = std::make_shared<std::atomic<bool>>(false);
        std::atomic<Befund> befund{Befund::bild};
        std::thread faden([&] { befund = bilder::dekodieren(bilddatei("PNG", 20, 20) + "HALTEN", 320, {}, widerruf).befund; });
        QTRY_COMPARE(ersatz.auftraege().size(), qsizetype(1));
        const qint64 pid = bilder::helfer_pid();
        QElapsedTimer uhr;
        uhr.start();
        widerruf->store(true);
        faden.join();
        QCOMPARE(befund.load(), Befund::zurueckgezogen);
        QVERIFY2(uhr.elapsed() < 1000, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(testbib::prozess_beendet(pid));
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 20, 20), 320, {}, widerruf).befund, Befund::zurueckgezogen);
        QCOMPARE(ersatz.auftraege().size(), qsizetype(1));
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 20, 20), 320).befund, Befund::bild);
        QCOMPARE(ersatz.prozesse(), 2);
    }

    // The detail pane's way: each picture a context asks for withdraws the one before, so the
    // picture asked for last is the one shown, without waiting for those before it; a context
    // that goes withdraws its own, so a download never waits behind a picture nobody waits for.
    void anzeige_zieht_zurueck() {
        testbib::Datenordner ordner;
        testbib::Ersatzdekoder ersatz("kennung:HALTEN=halten");
        const auto datei = [](const QString& name, const QByteArray& bytes) {
            const QString pfad = bilder::_ordner() + u'/' + name;
            QFile f(pfad);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return pfad;
        };
        const QByteArray halten = bilddatei("PNG", 20, 20) + "HALTEN";
        const QString schlicht = datei(QStringLiteral("schlicht.png"), bilddatei("PNG", 20, 20));
        auto kontext = std::make_unique<QObject>();
        QStringList gezeigt;
        for (int i = 0; i < 3; ++i) {
            const QString pfad = datei(QStringLiteral("gehalten-%1.png").arg(i), halten);
            bilder::zeigen(pfad, kontext.get(), [&gezeigt, pfad](const QImage&) { gezeigt << pfad; });
        }
        QTRY_VERIFY(bilder::in_arbeit() == 1 && !ersatz.auftraege().isEmpty());
        QElapsedTimer uhr;
        uhr.start();
        bilder::zeigen(schlicht, kontext.get(), [&gezeigt, schlicht](const QImage& bild) {
            if (!bild.isNull()) gezeigt << schlicht;
        });
        QTRY_COMPARE(gezeigt, QStringList{schlicht});
        QVERIFY2(uhr.elapsed() < 1000, qPrintable(QString::number(uhr.elapsed())));

        bilder::zeigen(datei(QStringLiteral("gehalten-4.png"), halten), kontext.get(), [&gezeigt](const QImage&) { gezeigt << QString(); });
        QTRY_VERIFY(bilder::in_arbeit() == 1 && ersatz.auftraege().last().endsWith(u"halten"));
        kontext.reset();
        uhr.restart();
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 20, 20), 320).befund, Befund::bild);
        QVERIFY2(uhr.elapsed() < 1000, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(gezeigt, QStringList{schlicht});
    }

    // A picture's answer is its own, whatever the helper decoded before it: an interlaced RGBA
    // PNG of 8000 x 8000 (decoded whole, the most the helper holds) is shown from a fresh
    // helper and from one that decoded pictures whose work used the helper's other thread
    // (a 16-bit PNG converted, an interlaced 16-bit one decoded whole).
    void antwort_unabhaengig_vom_vorigen() {
        bilder::ruhe_setzen(60 * 1000);
        const auto ruhe_zurueck = qScopeGuard([] { bilder::ruhe_setzen(0); });
        const QByteArray gross = png_flach(8000, 8000, Pngfarbe::rgba, 8, true);
        const QList<QByteArray> vorige{png_flach(4000, 4000, Pngfarbe::rgb, 16), png_flach(8000, 6000, Pngfarbe::rgba, 16, true),
                                       png_flach(4000, 4000, Pngfarbe::rgb, 16)};
        // A decode that passes the wall-clock bound on a busy machine says nothing of the
        // picture and ends its helper: such a round proves nothing and is tried again.
        for (int runde = 0; runde < 3; ++runde) {
            const bilder::Dekodiert frisch = bilder::dekodieren(gross, 320);
            if (frisch.befund == Befund::verspaetet) continue;
            QCOMPARE(frisch.befund, Befund::bild);
            const qint64 pid = bilder::helfer_pid();
            bool spaet = false;
            for (const QByteArray& vorher : vorige) {
                const Befund b = bilder::dekodieren(vorher, 320).befund;
                const bilder::Dekodiert d = b == Befund::verspaetet ? bilder::Dekodiert{} : bilder::dekodieren(gross, 320);
                if (b == Befund::verspaetet || d.befund == Befund::verspaetet) {
                    spaet = true;
                    break;
                }
                QCOMPARE(b, Befund::bild);
                QCOMPARE(d.befund, frisch.befund);
                QCOMPARE(d.bild.size(), frisch.bild.size());
            }
            if (spaet) continue;
            // All in the one helper: what it held from one picture to the next decided nothing.
            QCOMPARE(bilder::helfer_pid(), pid);
            return;
        }
        QSKIP("every round passed the wall-clock bound: the machine is too busy to tell");
    }

    // A fresh helper's first picture may put its other thread to work with room to spare (a
    // progressive photo shrunk after its decode): that thread keeps no heap of its own, whose
    // reserve would stay and leave the largest picture decoded whole too little room for
    // good. Each row a fresh helper: the first picture, then the interlaced RGBA PNG of 8000 x 8000.
    void groesstes_nach_dem_ersten_data() {
        QTest::addColumn<QByteArray>("erstes");
        QTest::newRow("progressives foto") << testbib::jpeg_foto(8000, 6000, true, false);
        QTest::newRow("png in 16 bit") << png_flach(4000, 4000, Pngfarbe::rgb, 16);
    }
    void groesstes_nach_dem_ersten() {
        QFETCH(QByteArray, erstes);
        const QByteArray gross = png_flach(8000, 8000, Pngfarbe::rgba, 8, true);
        for (int runde = 0; runde < 3; ++runde) {
            bilder::ruhe_setzen(1);
            QVERIFY(QTest::qWaitFor([] { return bilder::helfer_pid() == 0; }, 10000));
            bilder::ruhe_setzen(60 * 1000);
            const auto ruhe_zurueck = qScopeGuard([] { bilder::ruhe_setzen(0); });
            const Befund vorher = bilder::dekodieren(erstes, 320).befund;
            const bilder::Dekodiert d = vorher == Befund::verspaetet ? bilder::Dekodiert{} : bilder::dekodieren(gross, 320);
            // Past the wall-clock bound on a busy machine: that round tells nothing.
            if (vorher == Befund::verspaetet || d.befund == Befund::verspaetet) continue;
            QCOMPARE(vorher, Befund::bild);
            QCOMPARE(d.befund, Befund::bild);
            QCOMPARE(d.roh, QSize(8000, 8000));
            return;
        }
        QSKIP("every round passed the wall-clock bound: the machine is too busy to tell");
    }

    // The upkeep's picture under way gives way to the pane's, which comes within moments
    // however long the upkeep's decode would take; the upkeep's is taken again right after
    // it, before the upkeep's next, and answered as if nothing had come between.
    void anzeige_vor_der_pflege() {
        testbib::Datenordner ordner;
        testbib::Ersatzdekoder ersatz("kennung:HALTEN=halten;kennung:ZWEITES=unlesbar");
        std::atomic<Befund> erstes{Befund::helferfehler};
        std::atomic<Befund> zweites{Befund::helferfehler};
        std::thread pflege([&] {
            erstes = bilder::dekodieren(bilddatei("PNG", 20, 20) + "HALTEN", 320, {}, {}, bilder::Vorrang::nebenher).befund;
            zweites = bilder::dekodieren(bilddatei("PNG", 20, 20) + "ZWEITES", 320, {}, {}, bilder::Vorrang::nebenher).befund;
        });
        // A second upkeep waiting beside, as another job's would.
        std::atomic<Befund> daneben{Befund::helferfehler};
        QTRY_VERIFY(bilder::in_arbeit() == 1 && ersatz.auftraege().size() == 1);
        std::thread zweite_pflege(
            [&] { daneben = bilder::dekodieren(bilddatei("PNG", 20, 20) + "ZWEITES", 320, {}, {}, bilder::Vorrang::nebenher).befund; });
        QTRY_COMPARE(bilder::in_schlange(), 1);

        const QString pfad = bilder::_ordner() + QStringLiteral("/schlicht.png");
        {
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bilddatei("PNG", 40, 20));
        }
        // Whatever fails below, the held pictures are let go and the threads end.
        struct Ende {
            testbib::Ersatzdekoder& ersatz;
            std::thread& a;
            std::thread& b;
            ~Ende() {
                ersatz.freigeben();
                if (a.joinable()) a.join();
                if (b.joinable()) b.join();
            }
        } ende{ersatz, pflege, zweite_pflege};
        QObject kontext;
        QImage gezeigt;
        QElapsedTimer uhr;
        uhr.start();
        bilder::zeigen(pfad, &kontext, [&](const QImage& bild) { gezeigt = bild; });
        QTRY_VERIFY(!gezeigt.isNull());
        QVERIFY2(uhr.elapsed() < 1500, qPrintable(QString::number(uhr.elapsed())));
        // The upkeep's held picture is taken again, ahead of the other upkeep's.
        QTRY_COMPARE(ersatz.auftraege().size(), qsizetype(3));
        QVERIFY(ersatz.auftraege()[0].endsWith(u" halten"));
        QVERIFY(ersatz.auftraege()[1].endsWith(u" bild"));
        QVERIFY(ersatz.auftraege()[2].endsWith(u" halten"));
        ersatz.freigeben();
        pflege.join();
        zweite_pflege.join();
        QCOMPARE(erstes.load(), Befund::bild);
        QCOMPARE(zweites.load(), Befund::unlesbar);
        QCOMPARE(daneben.load(), Befund::unlesbar);
    }

    // One helper at a time also while helpers are replaced, after a used one's "no picture"
    // and after a withdrawal: no stand-in starts while another still runs (each notes it).
    void ein_helfer_auch_beim_ersetzen() {
        testbib::Ersatzdekoder ersatz("1=bild;kennung:HALTEN=halten;*=unlesbar");
        std::vector<std::thread> faeden;
        std::atomic<int> fertig{0};
        for (int i = 0; i < 6; ++i)
            faeden.emplace_back([&, i] {
                for (int j = 0; j < 4; ++j) {
                    const bool gehalten = (i + j) % 3 == 0;
                    const auto widerruf = std::make_shared<std::atomic<bool>>(false);
                    // A held picture is withdrawn once a helper holds one.
                    std::thread zieher([&ersatz, widerruf, gehalten] {
                        while (gehalten && !widerruf->load()) {
                            const QStringList a = ersatz.auftraege();
                            if (!a.isEmpty() && a.last().endsWith(u"halten")) widerruf->store(true);
                            std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        }
                    });
                    bilder::dekodieren(bilddatei("PNG", 20, 20) + (gehalten ? "HALTEN" : ""), 320, {}, widerruf);
                    widerruf->store(true);
                    zieher.join();
                }
                ++fertig;
            });
        for (std::thread& f : faeden) f.join();
        QCOMPARE(fertig.load(), 6);
        QVERIFY2(ersatz.auftraege().filter(QStringLiteral(" zweiter")).isEmpty(), qPrintable(ersatz.auftraege().join(u'|')));
        QVERIFY2(ersatz.prozesse() > 3, qPrintable(QString::number(ersatz.prozesse())));
    }

    // A helper that computes past the bound without answering ends there, and the time it
    // used is the decode's own cost.
    void rechnet_ueber_die_grenze() {
        testbib::Ersatzdekoder ersatz("*=rechnen");
        QElapsedTimer uhr;
        uhr.start();
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 20, 20), 320).befund, Befund::ueber_grenze);
        QVERIFY2(uhr.elapsed() < bilder::HOECHSTENS_MS + 1500, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(bilder::helfer_pid(), qint64(0));
    }

    // An idle helper ends soon after its last picture.
    void ruhe_beendet_den_helfer() {
        testbib::Ersatzdekoder ersatz("");
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 20, 20), 320).befund, Befund::bild);
        const qint64 pid = bilder::helfer_pid();
        QVERIFY(pid > 0);
        QElapsedTimer uhr;
        uhr.start();
        // Three seconds, with room for a loaded machine.
        QVERIFY(QTest::qWaitFor([&] { return bilder::helfer_pid() == 0; }, 10000));
        QVERIFY2(uhr.elapsed() < 3000 + 1500, qPrintable(QString::number(uhr.elapsed())));
        QTRY_VERIFY(testbib::prozess_beendet(pid));
    }

    // The program never holds more of an answer than the answer can be: a helper that writes
    // without end after a header for the largest edge costs no more than that.
    void antwort_ohne_ende_bleibt_begrenzt() {
        testbib::Ersatzdekoder ersatz("*=ohne_ende");
        const auto spitze_kb = [] {
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray& zeile : status.readAll().split('\n'))
                if (zeile.startsWith("VmHWM:")) return zeile.mid(6).trimmed().split(' ').value(0).toLongLong();
            return -1LL;
        };
        QFile zuruecksetzen(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(zuruecksetzen.open(QIODevice::WriteOnly));
        QCOMPARE(zuruecksetzen.write("5"), qint64(1));
        zuruecksetzen.close();
        const qint64 vorher = spitze_kb();
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 20, 20), bilder::protokoll::KANTE_MAX).befund, Befund::helferfehler);
        // One answer of the largest edge is 4 MiB; the pixels are copied once.
        QVERIFY2(spitze_kb() - vorher < 12 * 1024, qPrintable(QString::number(spitze_kb() - vorher)));
    }

    // A helper that answers more than its answer holds, or garbage, is ended at once: the
    // program never reads more than the answer can hold, and the picture is not judged.
    void helfer_schreibt_ohne_ende_data() {
        QTest::addColumn<QByteArray>("skript");
        QTest::newRow("nur nullen") << QByteArray("exec cat /dev/zero\n");
        // A header for 320 x 320 pixels, then bytes without end.
        QTest::newRow("kopf, dann ohne ende")
            << QByteArray("printf 'KVB2\\000\\000\\000\\000\\350\\003\\000\\000\\350\\003\\000\\000"
                          "\\100\\001\\000\\000\\100\\001\\000\\000\\000\\000\\000\\000'\nexec cat /dev/zero\n");
    }
    void helfer_schreibt_ohne_ende() {
        QFETCH(QByteArray, skript);
        QTemporaryDir ordner;
        const QString programm = ordner.filePath(QStringLiteral("dekoder"));
        QFile datei(programm);
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write("#!/bin/sh\n" + skript);
        datei.close();
        QVERIFY(datei.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        bilder::dekoder_programm_setzen(programm);
        struct Zurueck {
            ~Zurueck() { bilder::dekoder_programm_setzen(QString()); }
        } zurueck;
        const auto resident_kb = [] {
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray& zeile : status.readAll().split('\n'))
                if (zeile.startsWith("VmRSS:")) return zeile.mid(6).trimmed().split(' ').value(0).toLongLong();
            return -1LL;
        };
        const qint64 vorher = resident_kb();
        QElapsedTimer uhr;
        uhr.start();
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 50, 50), 320).befund, Befund::helferfehler);
        QVERIFY2(uhr.elapsed() < bilder::HOECHSTENS_MS, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY2(resident_kb() - vorher < 32 * 1024, qPrintable(QString::number(resident_kb() - vorher)));
    }

    // The helper ends with the program, also when the program is killed in the middle of a
    // decode: a stopped helper, which its own limits would never end, is gone as well.
    void helfer_endet_mit_dem_programm() {
        QProcess programm;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QString::fromLatin1(HALTEN), QStringLiteral("1"));
        programm.setProcessEnvironment(umgebung);
        programm.setProgram(QCoreApplication::applicationFilePath());
        programm.setArguments({QStringLiteral("kante")});
        programm.start();
        QVERIFY(programm.waitForStarted());
        // The test's own lines first, then the helper's process id.
        qint64 pid = 0;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     while (programm.canReadLine() && pid <= 0)
                                         pid = programm.readLine().trimmed().toLongLong();
                                     return pid > 0;
                                 }()),
                                 20000);
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        programm.kill();
        QVERIFY(programm.waitForFinished());
        const bool weg = QTest::qWaitFor([&] { return testbib::prozess_beendet(pid); }, 10000);
        if (!weg) ::kill(pid_t(pid), SIGKILL);
        QVERIFY(weg);
    }

    // Last: the way out ends a decode under way within moments (here one whose helper is
    // stopped, which only the wall-clock bound would end otherwise), and no later one starts.
    void ausgang_beendet_dekodierung() {
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 50, 50), 320).befund, Befund::bild);
        const qint64 pid = bilder::helfer_pid();
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        std::atomic<bool> fertig{false};
        std::atomic<Befund> befund{Befund::bild};
        std::thread faden([&] {
            befund = bilder::dekodieren(bilddatei("PNG", 50, 50), 320).befund;
            fertig = true;
        });
        QTRY_COMPARE(bilder::in_arbeit(), 1);
        QElapsedTimer uhr;
        uhr.start();
        auftraege::ausgang();
        QVERIFY2(uhr.elapsed() < 2000, qPrintable(QString::number(uhr.elapsed())));
        faden.join();
        QVERIFY(fertig);
        QCOMPARE(befund.load(), Befund::ausgang);
        QCOMPARE(bilder::dekodierende(), 0);
        QVERIFY(testbib::prozess_beendet(pid));
        QCOMPARE(bilder::dekodieren(bilddatei("PNG", 10, 10), 320).befund, Befund::ausgang);
    }
};

QTEST_MAIN(TestBilddekoder)
#include "test_bilddekoder.moc"
