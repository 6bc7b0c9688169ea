// The PDF report of the evaluations window, offscreen over the fixture store, read back with
// poppler: page size, title, creator and page count, the slides' texts page by page (title
// suffixes, footers, cards), their colours on a 120-dpi picture (one pixel per canvas unit),
// elided cells that fit their column on the page, the primitives that render charts, the
// writer's answer on paths it cannot write, and an old file kept when a report stops.

#include "auswertungen/animation.h"
#include "auswertungen/auswertungen_fenster.h"
#include "auswertungen/bericht_schreiber.h"
#include "auswertungen/preisindextrend.h"
#include "auswertungen/zahltexte.h"
#include "basis/uhr.h"
#include "bib/auswertungen_fixture.h"
#include "bib/auswertungen_warten.h"
#include "bib/datenordner.h"
#include "sprache/sprache.h"

#include <QScopeGuard>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <QtTest>

#include <cmath>
#include <memory>

using auswertungen::AuswertungenFenster;
using auswertungen::Berichtschreiber;
using namespace testfixture;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

QString ausgabe(const QString& programm, const QStringList& argumente) {
    QProcess prozess;
    prozess.start(programm, argumente);
    if (!prozess.waitForFinished(60000) || prozess.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(programm), prozess.readAllStandardError().constData());
    return QString::fromUtf8(prozess.readAllStandardOutput());
}

// The page's text in the order it was drawn; ligatures ("ﬀ") and no-break spaces in their
// compatibility forms.
QString seitentext(const QString& pdf, int seite) {
    const QString n = QString::number(seite);
    return ausgabe(s("pdftotext"), {s("-raw"), s("-enc"), s("UTF-8"), s("-f"), n, s("-l"), n, pdf, s("-")})
        .normalized(QString::NormalizationForm_KC);
}

QByteArray inhalt(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? datei.readAll() : QByteArray();
}

QString info(const QString& pdf, const char* feld) {
    static const QRegularExpression zeile(QStringLiteral("^([^:]+):\\s*(.*)$"), QRegularExpression::MultilineOption);
    for (auto it = zeile.globalMatch(ausgabe(s("pdfinfo"), {pdf})); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String(feld)) return m.captured(2).trimmed();
    }
    return QString();
}

// The page at 120 dpi: one pixel per canvas unit.
QImage seitenbild(const QString& pdf, int seite) {
    const QString n = QString::number(seite);
    const QString ziel = QFileInfo(pdf).absolutePath() + QStringLiteral("/seite") + n;
    ausgabe(s("pdftoppm"), {s("-r"), s("120"), s("-f"), n, s("-l"), n, s("-png"), s("-singlefile"), pdf, ziel});
    return QImage(ziel + QStringLiteral(".png"));
}

bool nah(const QColor& a, const QColor& b, int toleranz) {
    return std::abs(a.red() - b.red()) <= toleranz && std::abs(a.green() - b.green()) <= toleranz &&
           std::abs(a.blue() - b.blue()) <= toleranz;
}

// Pixels of `rechteck` within `toleranz` of `farbe` in every channel.
int treffer(const QImage& bild, const QRect& rechteck, const QColor& farbe, int toleranz = 24) {
    int n = 0;
    for (int y = rechteck.top(); y <= rechteck.bottom(); ++y)
        for (int x = rechteck.left(); x <= rechteck.right(); ++x)
            if (nah(bild.pixelColor(x, y), farbe, toleranz)) ++n;
    return n;
}

// One word of a page as pdftotext -bbox places it, in canvas units (one unit is 0.6 pt).
struct Wort {
    QRectF rahmen;
    QString text;
};
QList<Wort> woerter(const QString& pdf, int seite) {
    const QString n = QString::number(seite);
    const QString html = ausgabe(s("pdftotext"), {s("-bbox"), s("-f"), n, s("-l"), n, pdf, s("-")});
    static const QRegularExpression wort(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Wort> liste;
    for (auto it = wort.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const auto einheit = [&](int i) { return m.captured(i).toDouble() / 0.6; };
        liste.push_back({QRectF(QPointF(einheit(1), einheit(2)), QPointF(einheit(3), einheit(4))), m.captured(5)});
    }
    return liste;
}
// The words whose box starts inside `bereich`, joined by blanks in their compatibility forms,
// and the box around them all.
std::pair<QString, QRectF> woerter_in(const QList<Wort>& liste, const QRectF& bereich) {
    QStringList texte;
    QRectF rahmen;
    for (const Wort& w : liste) {
        if (!bereich.contains(w.rahmen.topLeft())) continue;
        texte << w.text;
        rahmen = rahmen.isNull() ? w.rahmen : rahmen.united(w.rahmen);
    }
    return {texte.join(u' ').normalized(QString::NormalizationForm_KC), rahmen};
}

const QColor TEXT = QColor::fromString(u"#1c2430");
const QColor AKZENT = QColor::fromString(u"#2f6fdb");
const QColor GUT = QColor::fromString(u"#1a7f4b");
const QColor WARN = QColor::fromString(u"#b7791f");
const QColor FEHLER = QColor::fromString(u"#c0392b");

// The colour of a status word in its cell: that colour, and none of the other three.
QString statusfarbe_bei(const QImage& bild, const QRect& zelle) {
    QStringList gefunden;
    for (const auto& [name, farbe] : {std::pair{"gut", GUT}, {"warn", WARN}, {"fehler", FEHLER}, {"akzent", AKZENT}})
        if (treffer(bild, zelle, farbe) >= 8) gefunden << s(name);
    return gefunden.join(u'+');
}

benachrichtigungen::Preisereignis ereignis(int i, double prozent, const QString& name = QString()) {
    benachrichtigungen::Preisereignis e;
    e.artikel_id = 100 + i;
    e.eigene_nummer = QStringLiteral("E-%1").arg(i);
    e.bezeichnung = name.isEmpty() ? QStringLiteral("Artikel %1").arg(i) : name;
    e.shop = s("shop-a.test");
    e.vorher = 10.0;
    e.jetzt = 10.0 * (1.0 + prozent / 100.0);
    e.prozent = prozent;
    return e;
}

db::ZuverlaessigkeitShop shop(int i, double quote) {
    db::ZuverlaessigkeitShop z;
    z.shop = QStringLiteral("haendler-%1.test").arg(i);
    z.quote = quote;
    z.gesamt = 10;
    z.artikel = 3;
    z.letzte = vor_tagen(0, -2);
    return z;
}

}  // namespace

class TestBericht : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<AuswertungenFenster> fenster;
    std::unique_ptr<QTemporaryDir> ablage;

    QString pdf() const { return ablage->filePath(QStringLiteral("bericht.pdf")); }

    // Writes the report and checks the frame every report has.
    void schreiben(int seiten) {
        QVERIFY(fenster->_pdf_schreiben(pdf()));
        QCOMPARE(info(pdf(), "Pages"), QString::number(seiten));
        QCOMPARE(info(pdf(), "Page size"), s("960 x 540 pts"));
        QCOMPARE(info(pdf(), "Creator"), s("Kelvaro"));
    }

private slots:
    void initTestCase() {
        for (const char* werkzeug : {"pdfinfo", "pdftotext", "pdftoppm"})
            QVERIFY2(!QStandardPaths::findExecutable(s(werkzeug)).isEmpty(),
                     qPrintable(s("%1 fehlt (poppler-utils)").arg(s(werkzeug))));
    }
    void init() {
        sprache::waehlen(QStringLiteral("de"));
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(JETZT);
        db = std::make_unique<db::Datenbank>();
        fuellen(*db);
        fenster = std::make_unique<AuswertungenFenster>(*db, false);
        QVERIFY(testbib::geladen(*fenster));
        ablage = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        fenster.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
        ablage.reset();
        sprache::waehlen(QStringLiteral("de"));
    }

    // 3 + ⌈rows ÷ 11⌉ pages; the top-cases slides' title suffixes, footers and cards, which
    // count the slide's own rows by status.
    void top_folien_data() {
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<QStringList>("zusaetze");
        QTest::addColumn<QStringList>("karten");  // "kritisch/warnung/beobachten" or "" for none
        QTest::newRow("sieben") << 7 << QStringList{""} << QStringList{"3/2/2"};
        QTest::newRow("acht") << 8 << QStringList{""} << QStringList{""};
        QTest::newRow("elf") << 11 << QStringList{""} << QStringList{""};
        QTest::newRow("zwoelf") << 12 << QStringList{" · 1/2", " · 2/2"} << QStringList{"", "0/0/1"};
        QTest::newRow("zweiundzwanzig") << 22 << QStringList{" · 1/2", " · 2/2"} << QStringList{"", ""};
        QTest::newRow("dreiundzwanzig") << 23 << QStringList{" · 1/3", " · 2/3", " · 3/3"}
                                        << QStringList{"", "", "0/1/0"};
    }
    void top_folien() {
        QFETCH(int, zeilen);
        QFETCH(QStringList, zusaetze);
        QFETCH(QStringList, karten);
        // Critical, warning, observe in turn; no market rows besides.
        fenster->_mp = {};
        fenster->_ev.clear();
        for (int i = 0; i < zeilen; ++i)
            fenster->_ev.push_back(ereignis(i, i % 3 == 0 ? 25.0 : i % 3 == 1 ? 12.0 : 5.0));
        schreiben(3 + int(zusaetze.size()));
        QCOMPARE(info(pdf(), "Title"), s("Kelvaro Preis-Monitoring"));

        for (int k = 0; k < zusaetze.size(); ++k) {
            const int seite = 4 + k;
            const QString text = seitentext(pdf(), seite);
            // Header and footer come first: title, subtitle, date line, brand mark, page number.
            QVERIFY2(text.startsWith(s("Top Auffälligkeiten") + zusaetze[k] +
                                     s("\nKonkrete Datensätze mit dem größten Prüfbedarf\nStand: 30.06.2026 12:00\n"
                                       "KELVARO %1\n")
                                         .arg(seite)),
                     qPrintable(text));
            const int erste = 11 * k;
            const int letzte = std::min(zeilen, erste + 11) - 1;
            QVERIFY(text.contains(QStringLiteral("Artikel %1 ").arg(erste)));
            QVERIFY(text.contains(QStringLiteral("Artikel %1 ").arg(letzte)));
            QVERIFY(!text.contains(QStringLiteral("Artikel %1 ").arg(letzte + 1)));
            if (karten[k].isEmpty()) {
                QVERIFY(!text.contains(s("Fälle auf dieser Seite")));
            } else {
                const QStringList n = karten[k].split(u'/');
                const QString erwartet = QStringLiteral(
                                             "KRITISCH\n%1\nFälle auf dieser Seite\nWARNUNG\n%2\nFälle auf "
                                             "dieser Seite\nBEOBACHTEN\n%3\nFälle auf dieser Seite\n")
                                             .arg(n[0], n[1], n[2]);
                QVERIFY2(text.contains(erwartet), qPrintable(text));
            }
        }
    }

    // Nothing conspicuous: one slide without suffix, the placeholder row with "Normal" in the
    // success colour, cards of 0.
    void nichts_auffaellig() {
        fenster->_mp = {};
        fenster->_ev.clear();
        schreiben(4);
        const QString text = seitentext(pdf(), 4);
        QVERIFY(text.startsWith(s("Top Auffälligkeiten\n")));
        QVERIFY(text.contains(s("Keine Auffälligkeiten im Zeitraum — — — — — — — Normal")));
        QVERIFY(text.contains(
            s("KRITISCH\n0\nFälle auf dieser Seite\nWARNUNG\n0\nFälle auf dieser Seite\nBEOBACHTEN\n0\n")));
        // Row 0 of the table at (70, 154): header 38, rows 43 high; the status column from 1340.
        const QImage bild = seitenbild(pdf(), 4);
        QCOMPARE(bild.size(), QSize(1600, 900));
        QCOMPARE(statusfarbe_bei(bild, QRect(1341, 193, 188, 41)), s("gut"));
    }

    // Status words of the top-cases table in their colours, whatever their case.
    void statuswoerter_oben() {
        fenster->_mp = {};
        fenster->_ev = {ereignis(0, 25.0), ereignis(1, 12.0), ereignis(2, 5.0)};
        schreiben(4);
        const QImage bild = seitenbild(pdf(), 4);
        for (const auto& [zeile, erwartet] : {std::pair{0, "fehler"}, {1, "warn"}, {2, "akzent"}})
            QCOMPARE(statusfarbe_bei(bild, QRect(1341, 193 + 43 * zeile, 188, 41)), s(erwartet));
    }

    // The coverage bar: 1120 units for 100 %, in the accent colour from 95 % on.
    void abdeckung_data() {
        QTest::addColumn<int>("ohne");
        QTest::addColumn<int>("ende");
        QTest::addColumn<QColor>("fuellung");
        QTest::addColumn<QString>("text");
        QTest::newRow("95") << 5 << 1364 << AKZENT << s("95,0 %");
        QTest::newRow("50") << 50 << 860 << WARN << s("50,0 %");
        QTest::newRow("0") << 100 << 300 << WARN << s("0,0 %");
    }
    void abdeckung() {
        QFETCH(int, ohne);
        QFETCH(int, ende);
        QFETCH(QColor, fuellung);
        QFETCH(QString, text);
        fenster->_health.artikel = 100;
        fenster->_health.ohne_pruefung = ohne;
        schreiben(4);
        QVERIFY(seitentext(pdf(), 2).contains(text));
        const QImage bild = seitenbild(pdf(), 2);
        const QColor spur = QColor::fromString(u"#e4eaf2");
        if (ende > 300) {
            QVERIFY(nah(bild.pixelColor(305, 293), fuellung, 3));
            QVERIFY(nah(bild.pixelColor(ende - 5, 293), fuellung, 3));
        }
        QVERIFY(nah(bild.pixelColor(ende + 5, 293), spur, 3));
        QVERIFY(nah(bild.pixelColor(1414, 293), spur, 3));
        // The key figures and the overview's coverage value: a warning below 95 %.
        QVERIFY(seitentext(pdf(), 1).contains(s("DATENABDECKUNG\n") + text + u'\n'));
    }

    // The retailer table: the first nine records in their order, the status words graded and
    // coloured by their rate.
    void quellen() {
        fenster->_health.shops.clear();
        const QList<double> quoten{74.9, 75.0, 94.9, 95.0, 96, 97, 98, 99, 99.5, 100, 100, 100};
        for (int i = 0; i < quoten.size(); ++i) fenster->_health.shops.push_back(shop(i, quoten[i]));
        schreiben(4);
        const QString text = seitentext(pdf(), 2);
        QVERIFY2(text.contains(s("haendler-0.test vor 2 Std. 74,9 % 3 10 Fehler\n")), qPrintable(text));
        QVERIFY(text.contains(s("haendler-1.test vor 2 Std. 75,0 % 3 10 Verzögert\n")));
        QVERIFY(text.contains(s("haendler-3.test vor 2 Std. 95,0 % 3 10 OK\n")));
        QVERIFY(text.contains(s("haendler-8.test")));
        QVERIFY(!text.contains(s("haendler-9.test")));
        // Nine rows of (366 - 38) / 9 units below the header at 448.
        const QImage bild = seitenbild(pdf(), 2);
        const double h = 328.0 / 9.0;
        for (const auto& [zeile, erwartet] : {std::pair{0, "fehler"}, {1, "warn"}, {2, "warn"}, {3, "gut"}}) {
            const int oben = int(std::ceil(448 + h * zeile)) + 1;
            QCOMPARE(statusfarbe_bei(bild, QRect(1341, oben, 188, int(h) - 3)), s(erwartet));
        }
    }

    void keine_quellen() {
        fenster->_health.shops.clear();
        schreiben(4);
        const QString text = seitentext(pdf(), 2);
        QVERIFY(text.contains(s("Noch keine Quellen im Zeitraum geprüft.")));
        QVERIFY(!text.contains(s("Versuche")));
    }

    // The fixture: one failed reading and A-1 25 % above the market give the notice bar with
    // both notices; without either the sections move up to 276.
    void uebersicht() {
        schreiben(4);
        const QString text = seitentext(pdf(), 1);
        QVERIFY2(text.startsWith(s("Preis-Monitoring\nPreisentwicklung, Datenqualität und Marktauffälligkeiten im "
                                   "Überblick\nStand: 30.06.2026 12:00\nKELVARO 1\n")),
                 qPrintable(text));
        QVERIFY(text.contains(s("ÜBERWACHTE PRODUKTE\n3\n")));
        QVERIFY(text.contains(s("AKTIVE QUELLEN\n2 / 3\nim Zeitraum geprüft\n")));
        QVERIFY(text.contains(s("LETZTE ABFRAGE\nvor ")));
        QVERIFY(QRegularExpression(s("1 Produkt weicht mehr als 20 % vom Markt ab\\s+·\\s+1 Abfrage war nicht "
                                     "erfolgreich"))
                    .match(text)
                    .hasMatch());
        QVERIFY(text.contains(s("1 Artikel über der Marktmitte")));
        QVERIFY(text.contains(s("1 Artikel ohne Marktpreis")));
        QVERIFY(text.contains(s("1 fehlgeschlagene Abfrage")));
        const QImage mit = seitenbild(pdf(), 1);
        QVERIFY(nah(mit.pixelColor(60, 290), QColor::fromString(u"#fff8ed"), 2));
        QVERIFY(treffer(mit, QRect(70, 270, 700, 42), FEHLER) > 30);

        fenster->_health.fehler = 0;
        fenster->_mp = {};
        schreiben(4);
        const QString ohne = seitentext(pdf(), 1);
        QVERIFY(!ohne.contains(s("Abfragen waren nicht erfolgreich")));
        QVERIFY(ohne.contains(s("Keine dringenden Aufgaben")));
        const QImage bild = seitenbild(pdf(), 1);
        QVERIFY(nah(bild.pixelColor(60, 290), QColor::fromString(u"#ffffff"), 2));
        // The to-do list's single dot, in the success colour, at 276 + 62 + 10.
        QVERIFY(nah(bild.pixelColor(1089, 353), GUT, 8));
    }

    // The six largest deviations with their bars, the position cards and the mean distance.
    void markt() {
        db::MarktpositionErgebnis mp;
        db::MarktpositionZeile oben;
        oben.eigene_nummer = s("X-1");
        oben.bezeichnung = s("Teuer");
        oben.abstand_prozent = 25.0;
        db::MarktpositionZeile unten = oben;
        unten.eigene_nummer = s("X-2");
        unten.bezeichnung = s("Günstig");
        unten.abstand_prozent = -12.5;
        mp.details = {oben, unten};
        mp.darueber = 1;
        mp.darunter = 1;
        mp.vergleichbar = 2;
        mp.abstand_prozent = 6.3;
        fenster->_mp = mp;
        fenster->_ev.clear();
        schreiben(4);
        const QString text = seitentext(pdf(), 3);
        QVERIFY2(QRegularExpression(s("Teuer\\s+↑ \\+25,0 %\\s+Günstig\\s+↓ -12,5 %\\s")).match(text).hasMatch(),
                 qPrintable(text));
        QVERIFY(
            text.contains(s("UNTER MARKT\n1\nArtikel\nAUF MARKTNIVEAU\n0\nArtikel\nÜBER MARKT\n1\nArtikel\n"
                            "VERGLEICHBAR\n2\nArtikel\n")));
        QVERIFY(text.contains(s("Durchschnittlicher Abstand zur Marktmitte: +6,3 %")));
        const QImage bild = seitenbild(pdf(), 3);
        const QColor spur = QColor::fromString(u"#e6ebf2");
        // The larger deviation fills the track, which ends before its marker; the other one
        // fills half of it.
        int ende = 1275;
        while (nah(bild.pixelColor(ende + 1, 200), FEHLER, 3)) ++ende;
        const double marke = woerter_in(woerter(pdf(), 3), QRectF(1270, 186, 280, 28)).second.left();
        QVERIFY2(ende > 1400 && ende < marke, qPrintable(QStringLiteral("%1 .. %2").arg(ende).arg(marke)));
        const int mitte = (1270 + ende) / 2;
        QVERIFY(nah(bild.pixelColor(mitte - 6, 256), GUT, 3));
        QVERIFY(nah(bild.pixelColor(mitte + 6, 256), spur, 3));
        // Without events both articles are market-only rows.
        const QString top = seitentext(pdf(), 4);
        QVERIFY(top.contains(s("Teuer Marktvergleich — 0,00 € — 0,00 € — +25,0 % Kritisch")));
        QVERIFY(top.contains(s("Günstig Marktvergleich — 0,00 € — 0,00 € — -12,5 % Warnung")));
    }

    // Each marker stands whole right of its bar and its track, inside the section, also the
    // widest one ("↑ +1717,4 %") and when a three-digit one fills the track; in both languages.
    void marken_neben_balken_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QList<double>>("abstaende");
        const QList<double> gross{1717.4, 102.3, -45.0, 8.0};
        const QList<double> dreistellig{102.3, -12.5};
        QTest::newRow("de vierstellig") << s("de") << gross;
        QTest::newRow("de dreistellig") << s("de") << dreistellig;
        QTest::newRow("en vierstellig") << s("en") << gross;
        QTest::newRow("en dreistellig") << s("en") << dreistellig;
    }
    void marken_neben_balken() {
        QFETCH(QString, sprache);
        QFETCH(QList<double>, abstaende);
        sprache::waehlen(sprache);
        db::MarktpositionErgebnis mp;
        for (int i = 0; i < abstaende.size(); ++i) {
            db::MarktpositionZeile z;
            z.eigene_nummer = QStringLiteral("X-%1").arg(i);
            z.bezeichnung = QStringLiteral("Artikel %1").arg(i);
            z.abstand_prozent = abstaende[i];
            mp.details.push_back(z);
        }
        fenster->_mp = mp;
        schreiben(4);
        const QList<Wort> liste = woerter(pdf(), 3);
        const QImage bild = seitenbild(pdf(), 3);
        const QColor spur = QColor::fromString(u"#e6ebf2");
        for (int i = 0; i < abstaende.size(); ++i) {
            const double y = 190 + 56 * i;
            const auto [marke, rahmen] = woerter_in(liste, QRectF(1270, y - 4, 280, 28));
            const QString erwartet =
                auswertungen::_abweichungsmarke(abstaende[i]).normalized(QString::NormalizationForm_KC);
            QCOMPARE(marke, erwartet);
            QVERIFY2(rahmen.right() <= 1530.5, qPrintable(QString::number(rahmen.right())));
            // Nothing of a bar or its track from two units before the marker to the section's edge.
            const QRect neben(int(rahmen.left()) - 2, int(y) + 3, 1530 - int(rahmen.left()) + 2, 14);
            // The track's pale colour at a tighter tolerance: the text's antialiased edges come near it.
            for (const auto& [farbe, toleranz] : {std::pair{FEHLER, 6}, {GUT, 6}, {WARN, 6}, {spur, 2}})
                QVERIFY2(treffer(bild, neben, farbe, toleranz) == 0,
                         qPrintable(QStringLiteral("„%1“ from %2: %3").arg(marke).arg(rahmen.left()).arg(farbe.name())));
            // The bar itself is still drawn, left of the marker.
            QVERIFY(treffer(bild, QRect(1270, int(y) + 3, 8, 14), abstaende[i] > 2 ? FEHLER : GUT) > 0);
        }
    }

    // A key-figure value stands whole inside its box, in smaller type when it is long: the age
    // of the last reading, 30 days, on the fourth box (806, 238 wide, text 16 in from either side).
    void kennzahl_wert_ganz_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("wert");
        QTest::newRow("de") << s("de") << s("vor 30 Tagen");
        QTest::newRow("en") << s("en") << s("30 days ago");
    }
    void kennzahl_wert_ganz() {
        QFETCH(QString, sprache);
        QFETCH(QString, wert);
        sprache::waehlen(sprache);
        fenster->_health.letzte = vor_tagen(30);
        schreiben(4);
        const auto [text, rahmen] = woerter_in(woerter(pdf(), 1), QRectF(806, 160, 238, 56));
        QCOMPARE(text, wert);
        QVERIFY2(rahmen.left() >= 822 - 0.5 && rahmen.right() <= 1028 + 0.5,
                 qPrintable(QStringLiteral("%1 .. %2").arg(rahmen.left()).arg(rahmen.right())));
    }

    void keine_vergleichbaren() {
        fenster->_mp = {};
        schreiben(4);
        const QString text = seitentext(pdf(), 3);
        QVERIFY(text.contains(s("Noch keine vergleichbaren Artikel vorhanden.")));
        QVERIFY(text.contains(s("Durchschnittlicher Abstand zur Marktmitte: —")));
    }

    // The tiles' captions stand whole inside their tile, in both languages: a long one takes a
    // second line. The third tile starts at 554 and is 238 wide, its text 16 in from either side.
    void kachel_unterzeilen_ganz_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QStringList>("woerter");
        QTest::newRow("de") << s("de") << QStringList{s("Produktquellen"), s("mit"), s("Abfrageversuch")};
        QTest::newRow("en") << s("en") << QStringList{s("Product"), s("sources"), s("with"), s("a"), s("check"), s("attempt")};
    }
    void kachel_unterzeilen_ganz() {
        QFETCH(QString, sprache);
        QFETCH(QStringList, woerter);
        fenster.reset();
        sprache::waehlen(sprache);
        const auto zurueck = qScopeGuard([] { sprache::waehlen(QStringLiteral("de")); });
        fenster = std::make_unique<AuswertungenFenster>(*db, false);
        QVERIFY(testbib::geladen(*fenster));
        schreiben(4);
        // Half a point of slack on either side: 0.5 / 0.6 units.
        const double spiel = 0.5 / 0.6;
        QStringList gefunden;
        for (const Wort& w : ::woerter(pdf(), 1)) {
            if (w.rahmen.left() < 554 + 16 - spiel || w.rahmen.left() > 554 + 238) continue;
            if (!woerter.contains(w.text)) continue;
            gefunden << w.text;
            QVERIFY2(w.rahmen.right() <= 554 + 238 - 16 + spiel, qPrintable(w.text + u' ' + QString::number(w.rahmen.right())));
        }
        for (const QString& w : woerter) QVERIFY2(gefunden.contains(w), qPrintable(w + s(" fehlt: ") + gefunden.join(u' ')));
    }

    // A long name is cut with an ellipsis to its column as the page measures it: the product
    // column starts at 70 and is 306.6 wide, its text 9 in from either side (1 unit is 0.6 pt).
    void elidiert_passend() {
        fenster->_mp = {};
        fenster->_ev = {ereignis(0, 25.0,
                                 s("Bio Vollkornbrot mit Sonnenblumenkernen und Kürbiskernen aus regionalem Anbau, "
                                   "geschnitten, Packung zu 750 g"))};
        schreiben(4);
        const double spiel = 0.5 / 0.6;  // half a point in units
        QStringList woerter;
        std::optional<double> zeile;
        double rechts = 0.0;
        for (const Wort& w : ::woerter(pdf(), 4)) {
            if (!zeile && w.text == u"Bio") zeile = w.rahmen.top();
            if (!zeile || std::abs(w.rahmen.top() - *zeile) > 1.0 / 0.6 || w.rahmen.left() > 70 + 306.6) continue;
            QVERIFY(w.rahmen.left() >= 70 + 9 - spiel);
            woerter << w.text;
            rechts = std::max(rechts, w.rahmen.right());
        }
        QVERIFY2(woerter.size() > 3 && woerter.last().endsWith(u'…'), qPrintable(woerter.join(u' ')));
        QVERIFY2(rechts <= 70 + 306.6 - 9 + spiel, qPrintable(QString::number(rechts)));
        QVERIFY2(rechts > 70 + 306.6 - 9 - 20 / 0.6, qPrintable(QString::number(rechts)));
    }

    void englisch() {
        fenster.reset();
        sprache::waehlen(QStringLiteral("en"));
        fenster = std::make_unique<AuswertungenFenster>(*db, false);
        QVERIFY(testbib::geladen(*fenster));
        schreiben(4);
        QCOMPARE(info(pdf(), "Title"), s("Kelvaro price monitoring"));
        const QString text = seitentext(pdf(), 1);
        QVERIFY2(text.contains(s("Price monitoring\n")), qPrintable(text));
        QVERIFY(text.contains(s("As of: 2026-06-30 12:00\n")));
        QVERIFY(text.contains(s("MONITORED PRODUCTS\n3\n")));
        QVERIFY2(text.contains(s("LAST CHECK\n")), qPrintable(text));
        QVERIFY(seitentext(pdf(), 4).contains(s("Top anomalies")));
    }

    void nicht_schreibbar_data() {
        QTest::addColumn<QString>("pfad");
        QTest::newRow("ordner fehlt") << s("fehlt/bericht.pdf");
        QTest::newRow("ist ein ordner") << s("ordner");
    }
    void nicht_schreibbar() {
        QFETCH(QString, pfad);
        QVERIFY(QDir(ablage->path()).mkdir(s("ordner")));
        const QString ziel = ablage->filePath(pfad);
        QVERIFY(!fenster->_pdf_schreiben(ziel));
        QVERIFY(!QFileInfo(ziel).isFile());
    }

    // A complete report replaces the old file; one that stops half-way leaves it as it was.
    void alte_datei() {
        const QString pfad = ablage->filePath(s("bericht.pdf"));
        {
            QFile alt(pfad);
            QVERIFY(alt.open(QIODevice::WriteOnly));
            alt.write("alt");
        }
        {
            Berichtschreiber schreiber(*fenster, pfad);
            QVERIFY(schreiber.oeffnen());
            schreiber.folie_uebersicht();
            // Gone without its end, as when a slide throws.
        }
        QCOMPARE(inhalt(pfad), QByteArray("alt"));
        QCOMPARE(QDir(ablage->path()).entryList(QDir::Files | QDir::Hidden), QStringList{s("bericht.pdf")});
        QVERIFY(fenster->_pdf_schreiben(pfad));
        QVERIFY(inhalt(pfad).startsWith("%PDF"));
    }

    // A chart becomes a picture in its final state at the rectangle's size, at least 20 x 20;
    // the report's own charts go with it.
    void bilder() {
        Berichtschreiber schreiber(*fenster, pdf());
        QVERIFY(schreiber.oeffnen());
        auswertungen::PreisindexTrend chart(theme::HELL);
        chart.setzen({{s("Einzelhandel"), {{s("2026-06-01"), 100.0}, {s("2026-06-02"), 103.0}}}});
        QCOMPARE(chart._p, 0.0);
        QCoreApplication::processEvents();
        QVariantAnimation* animation = auswertungen::anim_ref(&chart);
        QVERIFY(animation);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        schreiber.bild(chart, QRectF(10, 10, 300.6, 10.2));
        // The picture is 300 x 20; the chart keeps its minimum height of 190.
        QCOMPARE(chart.width(), 300);
        QCOMPARE(chart._p, 1.0);
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);

        auswertungen::PreisindexTrend still(theme::HELL);
        still._p = 0.25;
        QCOMPARE(Berichtschreiber::_chart_bild(still, 300, 20).size(), QSize(300, 20));
        still._p = 0.25;
        const QImage bild = Berichtschreiber::_chart_bild(still, 120, 200);
        QCOMPARE(bild.size(), QSize(120, 200));
        QCOMPARE(bild.format(), QImage::Format_ARGB32);
        QCOMPARE(still._p, 1.0);
        QCOMPARE(bild.pixelColor(0, 0), QColor(Qt::white));

        schreiber.kpi(QRectF(50, 130, 300, 116), s("Straße"), s("1"));
        QCOMPARE(schreiber.elide(s("kurz"), 400), s("kurz"));
        QCOMPARE(schreiber.elide(s("Ein viel zu langer Text"), 4), schreiber.elide(s("Ein viel zu langer Text"), 10.9));
        QVERIFY(schreiber.beenden());
        QVERIFY(seitentext(pdf(), 1).contains(s("STRASSE\n1\n")));

        const qsizetype widgets = QApplication::allWidgets().size();
        QVERIFY(fenster->_pdf_schreiben(pdf()));
        QCOMPARE(QApplication::allWidgets().size(), widgets);
    }
};

QTEST_MAIN(TestBericht)
#include "test_bericht.moc"
