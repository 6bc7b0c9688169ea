// The detail pane walked through twenty articles whose pictures are not cached yet, 0.2 s
// apart, stopping at the last, as a user looks for one article: once with pictures that take
// long to decode (interlaced PNGs of 8000 x 6000, decoded whole) from a quick shop, once with
// small pictures from a shop that answers after 2.5 s. The figure is the time from the last
// click to its picture beside the time one such picture takes alone (fetched, decoded and
// shown); the pictures the user passed must not hold it: at most 2 s more.

#include "bench.h"
#include "lokales_web.h"

#include "basis/fehler.h"
#include "bilder/bilder.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "theme/farben.h"

#include "bib/bilddatei.h"
#include "bib/datenordner.h"
#include "bib/einfarbig_png.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

#include <cstdio>

namespace bench {

namespace {

constexpr int ARTIKEL = 20;
constexpr int ABSTAND_MS = 200;
constexpr double ZIEL_MS = 2000;
const QString HOST = QStringLiteral("www.bildgang.test");

class Gangbereich : public detailbereich::Detailbereich {
public:
    using Detailbereich::Detailbereich;
    using Detailbereich::_bild_zeigen;
};

// Waits for the pane's picture of `adresse`: the time in ms since `uhr` started.
double warten(QLabel& bild, const QString& adresse, QElapsedTimer& uhr) {
    if (!QTest::qWaitFor([&] { return !bild.pixmap().isNull(); }, 60000))
        throw basis::Laufzeitfehler(QStringLiteral("Das Bild %1 kam nicht binnen einer Minute.").arg(adresse));
    return double(uhr.nsecsElapsed()) / 1e6;
}

// One picture alone, then the walk; prints both and throws when the last is held by the rest.
void gang(const char* name, const QByteArray& bytes, int verzoegerung_ms) {
    static int lauf_nr = 0;
    ++lauf_nr;
    testbib::Datenordner ordner;
    db::Datenbank datenbank(ordner.datei(QStringLiteral("roaming/bild.db")));
    Gangbereich bereich(datenbank, theme::palette(false));
    QLabel* bild = bereich.findChild<QLabel*>(QStringLiteral("artikelbild"));
    if (!bild) throw basis::Laufzeitfehler(QStringLiteral("Der Detailbereich hat kein Bildfeld."));
    const auto adresse = [&](int i) {
        const QString pfad = QStringLiteral("/%1-%2-%3.png").arg(QLatin1String(name)).arg(lauf_nr).arg(i);
        bild_bereitstellen(HOST, pfad, bytes, QByteArrayLiteral("image/png"), verzoegerung_ms);
        return QStringLiteral("http://") + HOST + pfad;
    };

    QElapsedTimer uhr;
    const QString einzeln = adresse(-1);
    uhr.start();
    bereich._bild_zeigen(einzeln, QString());
    const double allein_ms = warten(*bild, einzeln, uhr);

    QString letzte;
    for (int i = 0; i < ARTIKEL; ++i) {
        letzte = adresse(i);
        uhr.restart();
        bereich._bild_zeigen(letzte, QString());
        if (i + 1 < ARTIKEL) QTest::qWait(ABSTAND_MS);
    }
    const double letzte_ms = warten(*bild, letzte, uhr);
    if (bilder::vorhanden(letzte).isEmpty()) throw basis::Laufzeitfehler(QStringLiteral("Das letzte Bild liegt nicht im Zwischenspeicher."));
    std::fprintf(stdout, "  bilder_gang %s: ein Bild allein %.0f ms, das letzte von %d nach %.0f ms (+%.0f ms)\n", name, allein_ms,
                 ARTIKEL, letzte_ms, letzte_ms - allein_ms);
    std::fflush(stdout);
    if (letzte_ms > allein_ms + ZIEL_MS)
        throw basis::Laufzeitfehler(QStringLiteral("Das letzte Bild kam %1 ms nach dem Klick, ein Bild allein braucht %2 ms.")
                                        .arg(letzte_ms, 0, 'f', 0)
                                        .arg(allein_ms, 0, 'f', 0));
}

}  // namespace

void bilder_gang(Messlauf&) {
    gang("langsam-dekodiert", testbib::png_flach(8000, 6000, testbib::Pngfarbe::rgb, 8, true), 0);
    gang("langsamer-shop", testbib::bilddatei("PNG", 800, 600), 2500);
}

}  // namespace bench
