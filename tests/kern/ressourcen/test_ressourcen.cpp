// Resource paths, the brand-logo cache and the program icon's order of sources.
#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"
#include "bib/ersatzdekoder.h"
#include "db/datenbank.h"
#include "ressourcen/ressourcen.h"
#include "sprache/sprache.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

const QStringList ALLE{"png", "ico", "jpg", "jpeg", "webp"};

QImage einfarbig(const QColor& farbe, int groesse = 32) {
    QImage bild(groesse, groesse, QImage::Format_ARGB32);
    bild.fill(farbe);
    return bild;
}

QColor mitte(const QIcon& icon) {
    const QImage bild = icon.pixmap(QSize(32, 32)).toImage();
    return bild.pixelColor(bild.width() / 2, bild.height() / 2);
}

}  // namespace

class TestRessourcen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> daten;
    std::unique_ptr<QTemporaryDir> programm;

    QString cache(const QString& endung) const { return QDir(db::data_dir()).filePath("marke_logo." + endung); }

    void schreiben(const QString& pfad, const QByteArray& inhalt) {
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(datei.write(inhalt), inhalt.size());
    }

    QStringList vorhandene() const {
        QStringList liste;
        for (const QString& e : ALLE)
            if (QFile::exists(cache(e))) liste << e;
        return liste;
    }

    void assets(bool ico, bool png) {
        const QString ordner = QDir(programm->path()).filePath(QStringLiteral("assets"));
        QVERIFY(QDir().mkpath(ordner));
        if (ico) QVERIFY(einfarbig(Qt::red).save(QDir(ordner).filePath("kelvaro.ico"), "ICO"));
        if (png) QVERIFY(einfarbig(Qt::blue).save(QDir(ordner).filePath("kelvaro.png"), "PNG"));
    }

    // The icon once the decode of the cached logo has ended.
    static QIcon endgueltiges_icon() {
        ressourcen::programm_icon();
        if (!QTest::qWaitFor([] { return ressourcen::logo_geprueft(); }, 20000)) return QIcon();
        return ressourcen::programm_icon();
    }

    static QByteArray png_von(const QColor& farbe) {
        QByteArray png;
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        einfarbig(farbe).save(&puffer, "PNG");
        return png;
    }

private slots:
    void init() {
        daten = std::make_unique<testbib::Datenordner>();
        programm = std::make_unique<QTemporaryDir>();
        QVERIFY(programm->isValid());
        sprache::programmordner_setzen(programm->path());
    }
    void cleanup() {
        sprache::programmordner_setzen(QString());
        programm.reset();
        daten.reset();
    }

    void pfade() {
        QCOMPARE(ressourcen::basis(), QDir(programm->path()).absolutePath());
        QCOMPARE(ressourcen::pfad(), ressourcen::basis());
        QCOMPARE(ressourcen::pfad({"assets", "kelvaro.ico"}), ressourcen::basis() + "/assets/kelvaro.ico");
        QCOMPARE(ressourcen::pfad({"/abs", "x"}), QStringLiteral("/abs/x"));
        // Without a fixed program folder: the folder of the running executable.
        sprache::programmordner_setzen(QString());
        QCOMPARE(ressourcen::basis(), QCoreApplication::applicationDirPath());
    }

    // The build places the shipped icon next to the executable, and it is a real image.
    void geliefertes_icon() {
        sprache::programmordner_setzen(QString());
        const QString png = ressourcen::pfad({"assets", "kelvaro.png"});
        QVERIFY2(QFile::exists(png), qPrintable(png));
        QVERIFY(!QImage(png).isNull());
        const QString ico = ressourcen::pfad({"assets", "kelvaro.ico"});
        if (QFile::exists(ico)) QVERIFY(!QIcon(ico).isNull());
        QVERIFY(!ressourcen::programm_icon().isNull());
    }

    void speichern_data() {
        QTest::addColumn<QString>("typ");
        QTest::addColumn<QString>("endung");  // empty: nothing is saved
        QTest::newRow("png gross mit parameter") << "IMAGE/PNG; charset=binary" << "png";
        QTest::newRow("webp mit blanks") << "  image/webp  " << "webp";
        QTest::newRow("jpeg") << "image/jpeg" << "jpg";
        QTest::newRow("x-icon") << "image/x-icon" << "ico";
        QTest::newRow("ms icon") << "image/vnd.microsoft.icon" << "ico";
        QTest::newRow("jpg") << "image/jpg" << "";
        QTest::newRow("gif") << "image/gif" << "";
        QTest::newRow("svg") << "image/svg+xml" << "";
        QTest::newRow("parameter zuerst") << "charset=x; image/png" << "";
        QTest::newRow("leer") << "" << "";
        QTest::newRow("fehlt") << QString() << "";
    }
    void speichern() {
        QFETCH(QString, typ);
        QFETCH(QString, endung);
        // Old files of every other extension, and an old one of the target extension.
        for (const QString& e : ALLE) schreiben(cache(e), "alt " + e.toLatin1());

        const QString pfad = ressourcen::logo_speichern("neu", typ);
        if (endung.isEmpty()) {
            QVERIFY(pfad.isEmpty());
            QCOMPARE(vorhandene(), ALLE);
            return;
        }
        QCOMPARE(pfad, cache(endung));
        QCOMPARE(vorhandene(), QStringList{endung});
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QCOMPARE(datei.readAll(), QByteArray("neu"));
    }

    void leere_bytes_speichern_nichts() {
        schreiben(cache("webp"), "alt");
        QVERIFY(ressourcen::logo_speichern(QByteArray(), "image/png").isEmpty());
        QCOMPARE(vorhandene(), QStringList{"webp"});
    }

    void speichern_ohne_datenordner() {
        // The data folder cannot be created: its parent is a file.
        const QString datei = daten->datei("keinordner");
        schreiben(datei, "x");
        qputenv("APPDATA", QFile::encodeName(datei));
        QVERIFY(ressourcen::logo_cache_suchen().isEmpty());
        QVERIFY(ressourcen::logo_speichern("neu", "image/png").isEmpty());
    }

    void suchen_data() {
        QTest::addColumn<QStringList>("dateien");  // "ext:groesse"
        QTest::addColumn<QString>("gefunden");
        QTest::newRow("keine") << QStringList{} << "";
        QTest::newRow("leeres png, webp") << QStringList{"png:0", "webp:5"} << "webp";
        QTest::newRow("png vor ico") << QStringList{"ico:5", "png:5"} << "png";
        QTest::newRow("jpeg vor webp") << QStringList{"webp:3", "jpeg:3"} << "jpeg";
        QTest::newRow("jpg vor jpeg") << QStringList{"jpeg:3", "jpg:3"} << "jpg";
        QTest::newRow("nur leere") << QStringList{"png:0", "ico:0"} << "";
    }
    void suchen() {
        QFETCH(QStringList, dateien);
        QFETCH(QString, gefunden);
        for (const QString& d : dateien) {
            const QStringList teile = d.split(':');
            schreiben(cache(teile[0]), QByteArray(teile[1].toInt(), 'x'));
        }
        QCOMPARE(ressourcen::logo_cache_suchen(), gefunden.isEmpty() ? QString() : cache(gefunden));
    }

    void ordner_statt_datei_zaehlt_nicht() {
        QVERIFY(QDir().mkpath(cache("png")));
        schreiben(cache("webp"), "x");
        QCOMPARE(ressourcen::logo_cache_suchen(), cache("webp"));
    }

    void programm_icon_data() {
        QTest::addColumn<QString>("logo");  // "gruen", "kaputt", "luegt", "gross", "" (none)
        QTest::addColumn<bool>("ico");
        QTest::addColumn<bool>("png");
        QTest::addColumn<QString>("farbe");  // "" for an empty icon
        QTest::newRow("gutes logo") << "gruen" << true << true << "#00ff00";
        QTest::newRow("kaputtes logo, ico") << "kaputt" << true << true << "#ff0000";
        QTest::newRow("kein logo, ico") << "" << true << true << "#ff0000";
        QTest::newRow("kein logo, nur png") << "" << false << true << "#0000ff";
        QTest::newRow("kaputtes logo, nur png") << "kaputt" << false << true << "#0000ff";
        QTest::newRow("gar nichts") << "" << false << false << "";
        QTest::newRow("nur kaputtes logo") << "kaputt" << false << false << "";
        // A server's raw bytes cached by an older version: an ICO that names 16 x 16 around a
        // 16-bit PNG of 4096 x 4096 decodes past the picture helper's bounds, so the shipped
        // icon stands in; a GIF that names 1 x 1 on a screen of 4096 x 4096 keeps within them
        // and is the logo, shrunk.
        QTest::newRow("logo ueber den grenzen") << "luegt" << true << true << "#ff0000";
        QTest::newRow("logo gross, in den grenzen") << "gross" << true << true << "#00ff00";
    }
    void programm_icon() {
        QFETCH(QString, logo);
        QFETCH(bool, ico);
        QFETCH(bool, png);
        QFETCH(QString, farbe);
        assets(ico, png);
        if (logo == u"gruen") {
            QVERIFY(einfarbig(Qt::green).save(cache("png"), "PNG"));
        } else if (logo == u"kaputt") {
            schreiben(cache("png"), "kein bild");
        } else if (logo == u"luegt") {
            schreiben(cache("ico"), testbib::ico_mit(testbib::png_flach(4096, 4096, testbib::Pngfarbe::rgba, 16), 16, 16));
        } else if (logo == u"gross") {
            QImage gruen(4096, 4096, QImage::Format_RGB32);
            gruen.fill(Qt::green);
            QVERIFY(gruen.save(cache("png"), "PNG"));
        }
        const QIcon icon = endgueltiges_icon();
        if (farbe.isEmpty()) {
            QVERIFY(icon.isNull());
            return;
        }
        QVERIFY(!icon.isNull());
        QCOMPARE(mitte(icon).name(), farbe);
    }

    // A logo saved a moment ago is used once it is decoded; a logo rewritten under the same
    // name, size and time is another logo; the GUI thread waits for none of them longer than
    // the bound and takes the shipped icon meanwhile.
    void neues_logo() {
        assets(true, false);
        QCOMPARE(mitte(endgueltiges_icon()).name(), QStringLiteral("#ff0000"));
        QByteArray gruen = png_von(Qt::green);
        QByteArray blau = png_von(Qt::blue);
        const qsizetype laenge = std::max(gruen.size(), blau.size());
        // Readers stop at the picture's end: the two files differ in their bytes only.
        gruen.append(QByteArray(laenge - gruen.size(), '\0'));
        blau.append(QByteArray(laenge - blau.size(), '\0'));
        const QString pfad = ressourcen::logo_speichern(gruen, "image/png");
        QVERIFY(!pfad.isEmpty());
        QCOMPARE(mitte(endgueltiges_icon()).name(), QStringLiteral("#00ff00"));

        const QDateTime zeit = QFileInfo(pfad).lastModified();
        schreiben(pfad, blau);
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::ReadWrite));
        QVERIFY(datei.setFileTime(zeit, QFileDevice::FileModificationTime));
        datei.close();
        QCOMPARE(QFileInfo(pfad).size(), laenge);
        QCOMPARE(QFileInfo(pfad).lastModified(), zeit);
        QElapsedTimer uhr;
        uhr.start();
        const QIcon sofort = ressourcen::programm_icon();
        // The wait's bound, with room for a loaded machine's scheduling.
        QVERIFY2(uhr.elapsed() < ressourcen::LOGO_WARTEN_MS + 400, qPrintable(QString::number(uhr.elapsed())));
        QVERIFY(mitte(sofort).name() != QStringLiteral("#00ff00"));
        QCOMPARE(mitte(endgueltiges_icon()).name(), QStringLiteral("#0000ff"));
    }

    // A logo whose decode outlasts the wait (the helper holds it): the GUI thread waits no
    // longer than the bound and takes the shipped icon; the windows get the logo once its
    // decode ends.
    void spaetes_logo() {
        assets(true, false);
        testbib::Ersatzdekoder ersatz("*=halten");
        schreiben(cache("png"), png_von(QColor(10, 20, 30)));
        QObject fenster;
        QStringList bekommen;
        ressourcen::bei_spaetem_logo(&fenster, [&](const QIcon& icon) { bekommen << mitte(icon).name(); });
        QElapsedTimer uhr;
        uhr.start();
        const QIcon sofort = ressourcen::programm_icon();
        // The window's thread waits a tenth of a second at most; here with room for a loaded
        // machine's scheduling.
        QVERIFY2(uhr.elapsed() < 500, qPrintable(QString::number(uhr.elapsed())));
        QCOMPARE(mitte(sofort).name(), QStringLiteral("#ff0000"));
        QVERIFY(!ressourcen::logo_geprueft());
        QVERIFY(bekommen.isEmpty());
        ersatz.freigeben();
        // The stand-in's picture is plain grey.
        QTRY_COMPARE(bekommen, QStringList{QStringLiteral("#808080")});
        QCOMPARE(mitte(ressourcen::programm_icon()).name(), QStringLiteral("#808080"));
    }

    // A logo the decoder refuses stays refused for its bytes: it is not decoded again at
    // every call.
    void abgelehntes_logo_bleibt_abgelehnt() {
        assets(true, false);
        testbib::Ersatzdekoder ersatz("*=unlesbar");
        schreiben(cache("png"), png_von(QColor(30, 20, 10)));
        QCOMPARE(mitte(endgueltiges_icon()).name(), QStringLiteral("#ff0000"));
        for (int i = 0; i < 3; ++i) QCOMPARE(mitte(ressourcen::programm_icon()).name(), QStringLiteral("#ff0000"));
        QVERIFY(QTest::qWaitFor([] { return ressourcen::logo_geprueft(); }, 20000));
        QCOMPARE(ersatz.auftraege().size(), qsizetype(1));
    }

    void rueckgaengig_symbol_data() {
        QTest::addColumn<QString>("farbe");
        QTest::addColumn<int>("groesse");
        QTest::newRow("vorgabe") << "#161a21" << 18;
        QTest::newRow("rot 32") << "#ff0000" << 32;
        QTest::newRow("16") << "#2050a0" << 16;
    }
    void rueckgaengig_symbol() {
        QFETCH(QString, farbe);
        QFETCH(int, groesse);
        const QIcon icon = (farbe == u"#161a21" && groesse == 18) ? ressourcen::rueckgaengig_symbol()
                                                                    : ressourcen::rueckgaengig_symbol(farbe, groesse);
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(groesse, groesse)});
        const QImage bild = icon.pixmap(QSize(groesse, groesse)).toImage();
        QCOMPARE(bild.size(), QSize(groesse, groesse));
        const double g = groesse;
        auto bei = [&](double x, double y) { return bild.pixelColor(int(x), int(y)); };
        // Top of the ring: painted in the colour.
        const QColor oben = bei(g / 2, g * 0.22 * 1.15);
        QVERIFY(oben.alpha() > 100);
        QCOMPARE(QColor(oben.red(), oben.green(), oben.blue()).name(), farbe);
        // Inside the arrow head: filled.
        const double rand = g * 0.22;
        const double x = rand + (g - 2 * rand) * 0.12;
        const double y = rand * 1.15 + (g - 2 * rand) * 0.3;
        const QColor spitze = bei(x - g * 0.26 * 0.1, y + g * 0.26 * 0.4);
        QVERIFY(spitze.alpha() > 200);
        // The ring is open at the bottom (between 200 and 300 degrees), and the middle is empty.
        const double r = (g - 2 * rand) / 2;
        const double cx = rand + r;
        const double cy = rand * 1.15 + r;
        QCOMPARE(bei(cx + r * std::cos(qDegreesToRadians(250.0)), cy - r * std::sin(qDegreesToRadians(250.0))).alpha(), 0);
        QCOMPARE(bei(cx, cy).alpha(), 0);
    }
};

QTEST_MAIN(TestRessourcen)
#include "test_ressourcen.moc"
