// The shared corpus of price texts with the reading a person gives them (tests/daten/preistexte,
// see its README), through every reader of amounts: the import's cell, the price field's check
// (which the run's field result is), the clear-reading test and the hit reader, with the text as
// the price element's and as the whole tile's. No reader gives another number than a person
// reads, and no text that a reader read right before reads worse now: `stand.txt` holds each
// text's earlier outcome per reader. A price per piece alone is the one reading taken apart from
// the corpus (see `stueck`).
//
// KELVARO_KORPUS_STAND=<file> writes the outcome of this build to that file instead of checking
// it against the earlier one (for the reviewer who accepts a change of readings).
#include "basis/json.h"
#include "importieren/eintraege.h"
#include "preise/preistext.h"
#include "preise/seitentext.h"
#include "preise/verifiziert.h"
#include "bib/testdaten.h"

#include <QFile>
#include <QtTest>

#include <cmath>

namespace {

std::optional<double> import_zelle(const QString& zelle) {
    const importieren::Zuordnung karte = {{QStringLiteral("eigener_preis"), 0}};
    return importieren::betrag(importieren::Zeile{importieren::Zellwert(zelle)}, karte,
                               QStringLiteral("eigener_preis"));
}

// The readers, in the order of the outcome strings of `stand.txt`.
enum Leser { IMPORT, FELD, KLAR, TREFFER, KACHEL, LESER };
const char* const LESERNAME[LESER] = {"import", "field", "clear", "hit", "tile"};

std::optional<double> lesen(int leser, const QString& text) {
    switch (leser) {
    case IMPORT: return import_zelle(text);
    case FELD: return preise::find_verified_price(text, u"span.price").betrag;
    case KLAR: {
        const preise::Einzelpreis e = preise::einziger_preis(text);
        return e.eindeutig ? e.fund.betrag : std::nullopt;
    }
    case TREFFER: return preise::trefferpreis(text).betrag;
    default: return preise::trefferpreis({}, text).betrag;
    }
}

// 'r' right, 'a' another number, 'k' none, 'u' a number where a person cannot tell; `soll` is
// "U" (a person cannot tell), "R" (the check refuses) or amounts separated by "|".
char ergebnis(const std::optional<double>& ist, const QString& soll) {
    if (!ist) return 'k';
    if (soll == u"U") return 'u';
    if (soll == u"R") return 'a';
    for (const QString& teil : soll.split(u'|'))
        if (std::abs(teil.toDouble() - *ist) < 0.00005) return 'r';
    return 'a';
}

struct Eintrag {
    int id = 0;
    QString familie, text, soll, soll_feld;
};

std::vector<Eintrag> korpus() {
    QFile f(testbib::testdaten(u"/preistexte/texte.jsonl"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("corpus missing: %s", qPrintable(f.fileName()));
    std::vector<Eintrag> aus;
    while (!f.atEnd()) {
        const QByteArray zeile = f.readLine().trimmed();
        if (zeile.isEmpty()) continue;
        const basis::Json j = basis::json_lesen(std::string_view(zeile.constData(), std::size_t(zeile.size())));
        auto text = [&](const char* k) { return QString::fromStdString(j.at(k).get<std::string>()); };
        aus.push_back({j.at("id").get<int>(), text("cat"), text("text"), text("want"), text("want_v")});
    }
    return aus;
}

// A price per piece ("21,31 €/Stk.", "53 € / Stk. ab 5 Stk.") is the plain price of one piece,
// which the field check takes; the corpus refuses it there as a base price.
bool stueck(const Eintrag& e) {
    static const QRegularExpression muster(QStringLiteral("/\\s*(?:1\\s*)?(?:stk|stück|st)(?![\\p{L}])"),
                                           QRegularExpression::CaseInsensitiveOption);
    return e.soll_feld == u"R" && muster.match(e.text).hasMatch();
}

}  // namespace

class TestPreiskorpus : public QObject {
    Q_OBJECT

private slots:
    void jeder_leser() {
        const std::vector<Eintrag> texte = korpus();
        QCOMPARE(int(texte.size()), 14620);

        QMap<int, QByteArray> vorher;
        const QByteArray ausgabe = qgetenv("KELVARO_KORPUS_STAND");
        if (ausgabe.isEmpty()) {
            QFile f(testbib::testdaten(u"/preistexte/stand.txt"));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
            while (!f.atEnd()) {
                const QList<QByteArray> teile = f.readLine().trimmed().split(' ');
                if (teile.size() == 2) vorher[teile[0].toInt()] = teile[1];
            }
            QCOMPARE(vorher.size(), int(texte.size()));
        }

        QStringList fehler;
        QByteArray stand;
        int zahl[LESER][4] = {};  // right, another number, none, a number where a person cannot tell
        int besser = 0, je_stueck = 0;
        for (const Eintrag& e : texte) {
            QByteArray jetzt;
            je_stueck += stueck(e);
            for (int r = 0; r < LESER; ++r) {
                // The hit reader takes a price element's text and a tile as a price field's.
                const QString& soll = r == IMPORT || r == KLAR || stueck(e) ? e.soll : e.soll_feld;
                const char c = ergebnis(lesen(r, e.text), soll);
                jetzt += c;
                ++zahl[r][c == 'r' ? 0 : c == 'a' ? 1 : c == 'k' ? 2 : 3];
                const char alt = vorher.value(e.id, QByteArray(LESER, 'k')).at(r);
                const bool schlechter = (alt == 'r' && c != 'r') || (alt == 'k' && (c == 'a' || c == 'u'));
                if (!ausgabe.isEmpty()) continue;
                if (c == 'r' && alt != 'r') ++besser;
                // Another number only where this reader gave it before (a range such as
                // "313–2 413 €", counted above); the import never.
                if (((c == 'a' && (r == IMPORT || alt != 'a')) || schlechter) && fehler.size() < 40)
                    fehler << QStringLiteral("%1 [%2 %3] %4 -> %5 (was %6, person %7)")
                                  .arg(QString::number(e.id), e.familie, QLatin1String(LESERNAME[r]),
                                       QString(e.text).replace(u'\n', QLatin1String("⏎")), QChar(c), QChar(alt), soll);
            }
            stand += QByteArray::number(e.id) + ' ' + jetzt + '\n';
        }
        for (int r = 0; r < LESER; ++r)
            qInfo("%s: %d right, %d another number, %d none, %d read where a person cannot tell", LESERNAME[r],
                  zahl[r][0], zahl[r][1], zahl[r][2], zahl[r][3]);
        if (!ausgabe.isEmpty()) {
            QFile f(QString::fromLocal8Bit(ausgabe));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(stand);
            return;
        }
        qInfo("%d readings right now that were not before; %d prices per piece read as the price", besser, je_stueck);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPreiskorpus)
#include "test_preiskorpus.moc"
