// The undo history's step entries (no snapshot yet, so nothing can be taken back) and the
// persistent reset point of the last price run: a fresh unguessable identifier, the stored
// row with its compressed entry, replacement by the next run, and closing it by identifier.

#include "basis/json.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "rueckgaengig/schrittverlauf.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <zlib.h>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The stored stream unpacked by zlib itself.
QByteArray entpacken(const QByteArray& strom) {
    QByteArray aus(1 << 20, '\0');
    uLongf laenge = static_cast<uLongf>(aus.size());
    const int rc = uncompress(reinterpret_cast<Bytef*>(aus.data()), &laenge,
                              reinterpret_cast<const Bytef*>(strom.constData()), static_cast<uLong>(strom.size()));
    if (rc != Z_OK) return QByteArray();
    aus.resize(static_cast<qsizetype>(laenge));
    return aus;
}

}  // namespace

class TestSchrittverlauf : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;

    std::optional<db::Zeile> punkt() { return db->con.erste(u"SELECT * FROM abruf_ruecksetzung"); }
    qint64 anzahl() { return db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM abruf_ruecksetzung")).value_or(-1); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
    }
    void cleanup() {
        schritte.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void merken_ohne_schritt() {
        const Json eintrag = schritte->merken(s("Preisabfrage (3 Artikel)"), QList<qint64>{4, 2, 9});
        QCOMPARE(eintrag["beschreibung"], Json("Preisabfrage (3 Artikel)"));
        QCOMPARE(eintrag["artikel_ids"], Json::array({4, 2, 9}));
        QCOMPARE(schritte->merken(s("Alles"), std::nullopt, true)["artikel_ids"], Json(nullptr));
        schritte->abschliessen(eintrag);
        // Nothing was pushed: there is no snapshot to take back.
        QVERIFY(!schritte->moeglich());
        QCOMPARE(schritte->naechste_beschreibung(), QString());
    }

    void vormerken_speichert_ruecksetzpunkt_data() {
        QTest::addColumn<bool>("automatisch");
        QTest::newRow("von hand") << false;
        QTest::newRow("automatisch") << true;
    }
    void vormerken_speichert_ruecksetzpunkt() {
        QFETCH(bool, automatisch);
        Json eintrag = schritte->merken(s("Preisabfrage – „Milch“ (2 Artikel)"), QList<qint64>{1, 2});
        const QString kennung = schritte->abruf_vormerken(eintrag, 2, automatisch);
        QVERIFY(!db->con.in_transaktion());

        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(kennung).hasMatch(), qPrintable(kennung));
        QCOMPARE(eintrag["abruf_kennung"], Json(kennung.toStdString()));

        const auto z = punkt();
        QVERIFY(z);
        QCOMPARE((*z)["id"], Wert(qint64(1)));
        QCOMPARE((*z)["kennung"], Wert(kennung));
        QCOMPARE((*z)["gestartet"], Wert(s("2026-03-01T08:00:05")));
        QCOMPARE((*z)["beendet"], Wert(s("")));
        QCOMPARE((*z)["status"], Wert(s("laufend")));
        QCOMPARE((*z)["beschreibung"], Wert(s("Preisabfrage – „Milch“ (2 Artikel)")));
        QCOMPARE((*z)["artikel_anzahl"], Wert(qint64(2)));
        QCOMPARE((*z)["automatisch"], Wert(qint64(automatisch ? 1 : 0)));

        // A plain zlib stream of the entry as compact UTF-8 JSON, identifier included.
        const QByteArray daten = db::als_blob((*z)["daten"]);
        QVERIFY(db::ist_blob((*z)["daten"]));
        QCOMPARE(quint8(daten.at(0)), quint8(0x78));
        const QByteArray json = basis::json_text(eintrag, basis::JsonStil::kompakt).c_str();
        QVERIFY(json.contains("\xe2\x80\x9e"));  // the quote mark stays UTF-8, not \u escaped
        QVERIFY(!json.contains(", "));
        QCOMPARE(entpacken(daten), json);
        // qUncompress reads the same stream behind its big-endian length prefix.
        QByteArray mit_laenge(4, '\0');
        const quint32 n = quint32(json.size());
        for (int i = 0; i < 4; ++i) mit_laenge[i] = char((n >> (24 - 8 * i)) & 0xff);
        QCOMPARE(qUncompress(mit_laenge + daten), json);
        QCOMPARE(basis::json_lesen(entpacken(daten).toStdString()), eintrag);
    }

    void vormerken_ersetzt_frueheren_punkt() {
        Json erster = schritte->merken(s("Erster Lauf"));
        const QString alt = schritte->abruf_vormerken(erster, 5, false);
        uhr->vorspulen(2000);
        Json zweiter = schritte->merken(s("Zweiter Lauf"));
        const QString neu = schritte->abruf_vormerken(zweiter, 7, true);
        QVERIFY(alt != neu);
        QCOMPARE(anzahl(), qint64(1));
        QCOMPARE((*punkt())["kennung"], Wert(neu));
        QCOMPARE((*punkt())["beschreibung"], Wert(s("Zweiter Lauf")));
        QCOMPARE((*punkt())["gestartet"], Wert(s("2026-03-01T08:00:07")));
        // The earlier run's identifier no longer names the reset point.
        QVERIFY(!schritte->abruf_abschliessen(alt, s("abgeschlossen")));
        QCOMPARE((*punkt())["status"], Wert(s("laufend")));
    }

    void kennungen_sind_neu() {
        QSet<QString> gesehen;
        for (int i = 0; i < 200; ++i) {
            Json e = Json::object();
            gesehen.insert(schritte->abruf_vormerken(e, 0, false));
        }
        QCOMPARE(gesehen.size(), qsizetype(200));
    }

    void abschliessen_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("gespeichert");
        QTest::newRow("ohne status") << QString() << s("abgeschlossen");
        QTest::newRow("leerer status") << s("") << s("abgeschlossen");
        QTest::newRow("abgebrochen") << s("abgebrochen") << s("abgebrochen");
    }
    void abschliessen() {
        QFETCH(QString, status);
        QFETCH(QString, gespeichert);
        Json e = schritte->merken(s("Lauf"));
        const QString kennung = schritte->abruf_vormerken(e, 1, false);
        uhr->vorspulen(65'000);
        QVERIFY(schritte->abruf_abschliessen(kennung, status));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE((*punkt())["status"], Wert(gespeichert));
        QCOMPARE((*punkt())["beendet"], Wert(s("2026-03-01T08:01:10")));
        QCOMPARE((*punkt())["gestartet"], Wert(s("2026-03-01T08:00:05")));
    }

    void abschliessen_ohne_passenden_punkt() {
        // No reset point at all.
        QVERIFY(!schritte->abruf_abschliessen(s("0123456789abcdef0123456789abcdef"), QString()));
        Json e = schritte->merken(s("Lauf"));
        const QString kennung = schritte->abruf_vormerken(e, 1, false);
        QVERIFY(!schritte->abruf_abschliessen(QString(), s("abgeschlossen")));
        QVERIFY(!schritte->abruf_abschliessen(kennung.toUpper(), s("abgeschlossen")));
        QVERIFY(!schritte->abruf_abschliessen(s("0123456789abcdef0123456789abcdef"), s("abgeschlossen")));
        QCOMPARE((*punkt())["status"], Wert(s("laufend")));
        QCOMPARE((*punkt())["beendet"], Wert(s("")));
    }

    // A storing error reaches the caller and leaves the earlier reset point as it was.
    void vormerken_fehler_erreicht_aufrufer() {
        Json e = schritte->merken(s("Lauf"));
        const QString kennung = schritte->abruf_vormerken(e, 1, false);
        db->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE INSERT ON abruf_ruecksetzung BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        db->con.commit();
        Json f = schritte->merken(s("Neu"));
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, schritte->abruf_vormerken(f, 1, false));
        db->con.rollback();
        QCOMPARE((*punkt())["kennung"], Wert(kennung));
    }
};

QTEST_GUILESS_MAIN(TestSchrittverlauf)
#include "test_schrittverlauf.moc"
