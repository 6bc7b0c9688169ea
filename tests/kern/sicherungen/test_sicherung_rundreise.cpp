// Whatever the program writes, its own backup restores and its own package reads back: a store
// of the bench's number of sources, generated, with every writer at its cap (each typed field
// at its limit, a package at the caps of its reader, a run's longest texts, the map of checked
// cases of 100,000 sources, a store an earlier version wrote before the typing caps). The
// restored store holds the same rows as the original, and its package reads back whole.
#include "auswertungen/faelle.h"
#include "basis/json.h"
#include "bib/datenordner.h"
#include "bib/fehler_von.h"
#include "bib/sicherungsbestand.h"
#include "db/datenbank.h"
#include "db/stammdatengrenzen.h"
#include "paket/bauen.h"
#include "paket/einspielen.h"
#include "paket/paket.h"
#include "sicherungen/sicherungen.h"
#include "uebergabe/pruefung.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using testbib::zahl;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The bench's number of sources.
constexpr int QUELLEN = 20'000;

// A text of exactly `n` UTF-16 units from a mix of one- and two-unit characters: ASCII, umlauts,
// the euro sign and characters beyond the basic plane, so that a cap counted in code points or
// bytes would differ.
QString text_aus(int n, quint32 saat) {
    static const QStringList teile = {s("a"), s("ä"), s("€"), s("😀"), s(" "), s("ß"), s("𝄞")};
    QRandomGenerator zufall(saat);
    QString t;
    t.reserve(n);
    while (t.size() < n) {
        const QString& teil = teile[zufall.bounded(int(teile.size()))];
        if (t.size() + teil.size() > n) {
            t += u'x';
            continue;
        }
        t += teil;
    }
    return t;
}

// Each row of each table as one digest, table by table in key order, every value with its kind.
// This machine's own settings stay aside: a restore keeps them by design.
QStringList auszug(db::Verbindung& con) {
    QStringList aus;
    for (const db::Zeile& t : con.abfrage(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name")) {
        const QString tabelle = db::als_text(t[0]);
        QCryptographicHash summe(QCryptographicHash::Sha256);
        qint64 zeilen = 0;
        QString sql = s("SELECT * FROM \"%1\"").arg(tabelle);
        if (tabelle == u"einstellungen") {
            QStringList eigene;
            for (const QString& k : sicherungen::eigene_einstellungen()) eigene << u'\'' + k + u'\'';
            sql += s(" WHERE schluessel NOT IN (%1, 'sicherung_letzte')").arg(eigene.join(u", "));
        }
        sql += s(" ORDER BY rowid");
        for (const db::Zeile& z : con.abfrage(sql)) {
            ++zeilen;
            for (int i = 0; i < z.groesse(); ++i) {
                const db::Wert& w = z.wert(i);
                summe.addData(QByteArray::number(int(w.index())));
                if (const auto* text = std::get_if<QString>(&w)) summe.addData(text->toUtf8());
                else if (const auto* blob = std::get_if<QByteArray>(&w)) summe.addData(*blob);
                else if (const auto* g = std::get_if<qint64>(&w)) summe.addData(QByteArray::number(*g));
                else if (const auto* d = std::get_if<double>(&w)) summe.addData(QByteArray::number(*d, 'g', 17));
                summe.addData("\x1f");
            }
        }
        aus << s("%1: %2 Zeilen %3").arg(tabelle).arg(zeilen).arg(QString::fromLatin1(summe.result().toHex()));
    }
    return aus;
}

}  // namespace

class TestSicherungRundreise : public QObject {
    Q_OBJECT

private slots:
    void rundreise() {
        testbib::Datenordner ordner;
        const QString quelle = ordner.datei(s("quelle.db"));
        const QString ablage = ordner.datei(s("ablage"));
        QDir().mkpath(ablage);
        qint64 zaehler_typ = 0;
        {
            Datenbank d(quelle);
            // The bulk: sources of everyday length, two readings each.
            d.con.ausfuehren(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, letzter_preis, letzter_status, notiz) "
                             u"SELECT 'N-' || i, 'Sonnenblumenöl 5 l Kanister ' || i, 'https://shop' || (i % 7) || '.test/p/' || i, "
                             u"2.5 + i % 13, 'ok', '' FROM n",
                             {qint64(QUELLEN - 10)});
            d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status) "
                             u"SELECT id, '2026-01-01T10:00:00', letzter_preis, 'EUR', '2,50 €', 'ok' FROM artikel "
                             u"UNION ALL SELECT id, '2026-01-02T10:00:00', letzter_preis + 0.1, 'EUR', '2,60 €', 'ok' FROM artikel");
            d.con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzter_wert, letzter_status) "
                             u"SELECT id, 'Preis', '.preis', 1, '2,50 €', 'ok' FROM artikel");
            d.con.commit();

            // Every typed field of the article dialogs at its limit.
            for (int i = 0; i < 5; ++i) {
                Datenbank::NeuerArtikel neu;
                const auto voll = [&](const char* feld) { return text_aus(db::textgrenze(QString::fromLatin1(feld)), quint32(i * 31 + qHash(QLatin1String(feld)))); };
                neu.eigene_nummer = voll("eigene_nummer");
                neu.bezeichnung = voll("bezeichnung");
                neu.bereich = voll("bereich");
                neu.url = s("https://getippt.test/") + text_aus(db::textgrenze(u"url") - 21, quint32(i));
                neu.notiz = voll("notiz");
                neu.ean = voll("ean");
                neu.marke = voll("marke");
                neu.hersteller_nr = voll("hersteller_nr");
                neu.inhalt = voll("inhalt");
                QCOMPARE(neu.notiz.size(), 5000);
                d.artikel_anlegen(neu);
                ++zaehler_typ;
            }

            // A run's longest texts: a page that answers with two million characters.
            const qint64 gelesen = db::als_ganz(d.con.wert(u"SELECT MIN(id) FROM artikel")).value_or(0);
            Datenbank::Lesung lesung;
            lesung.artikel_id = gelesen;
            lesung.preis = 2.5;
            lesung.waehrung = s("EUR");
            lesung.rohtext = text_aus(2'000'000, 7);
            lesung.status = s("ok");
            lesung.werte = Json::object({{"Preis", text_aus(1'500'000, 8).toStdString()}});
            d.ergebnis_speichern(lesung);
            d.feldwert_speichern(db::als_ganz(d.con.wert(u"SELECT id FROM feld WHERE artikel_id = ?", {gelesen})).value_or(0),
                                 text_aus(2'000'000, 9), std::nullopt, s("ok"));

            // What an earlier version stored before the typing caps.
            d.con.ausfuehren(u"UPDATE artikel SET notiz = ?, bezeichnung = ? WHERE eigene_nummer = 'N-2'",
                             {text_aus(6000, 10), text_aus(db::ZELLTEXT_HOECHSTENS, 11)});
            d.con.commit();

            // The map of checked cases of 100,000 sources, all acknowledged at once.
            QList<auswertungen::Handlungsfall> faelle;
            for (int i = 0; i < 100'000; ++i) {
                auswertungen::Handlungsfall f;
                f.kennung = s("N-%1").arg(i);
                f.fingerabdruck = s("[\"vk:[%1.5,10.0,25.0]\"]").arg(i);
                faelle.append(f);
            }
            auswertungen::fallkarte_schreiben(
                d, auswertungen::QUITTIERUNGEN_SCHLUESSEL,
                auswertungen::quittierungen_setzen(auswertungen::fallkarte(d, auswertungen::QUITTIERUNGEN_SCHLUESSEL), faelle));

            // A package at the caps of its reader, taken over with prices and settings.
            Json satz = {{"eigene_nummer", text_aus(db::ZELLTEXT_HOECHSTENS, 20).toStdString()},
                         {"bezeichnung", text_aus(db::ZELLTEXT_HOECHSTENS, 21).toStdString()},
                         {"notiz", text_aus(db::ZELLTEXT_HOECHSTENS, 22).toStdString()},
                         {"marke", text_aus(db::ZELLTEXT_HOECHSTENS, 23).toStdString()},
                         {"url", (s("https://paket.test/") + text_aus(db::ZELLTEXT_HOECHSTENS - 19, 24)).toStdString()},
                         {"felder", Json::array({{{"name", "Preis"}, {"selektor", text_aus(db::LANGTEXT_HOECHSTENS, 25).toStdString()}, {"ist_preis", true}},
                                                 {{"name", text_aus(40'000, 26).toStdString()}, {"selektor", ".x"}}})},
                         {"letzter_preis", 3.0},
                         {"letzte_waehrung", "EUR"},
                         {"letzter_rohtext", text_aus(db::LANGTEXT_HOECHSTENS, 27).toStdString()},
                         {"letzte_pruefung", "2026-01-03T10:00:00"},
                         {"letzter_status", "ok"},
                         {"feldwerte", {{"Preis", {{"wert", text_aus(db::LANGTEXT_HOECHSTENS, 28).toStdString()}, {"zahl", 3.0}}}}},
                         {"verlauf", Json::array({{{"zeitpunkt", "2026-01-03T10:00:00"},
                                                   {"preis", 3.0},
                                                   {"rohtext", text_aus(db::LANGTEXT_HOECHSTENS, 29).toStdString()},
                                                   {"status", "ok"},
                                                   {"nachweis_json", text_aus(db::LANGTEXT_HOECHSTENS, 30).toStdString()}}})}};
            const Json paket = {{"art", "kelvaro-artikelpaket"},
                                {"fassung", 1},
                                {"artikel", Json::array({satz})},
                                {"einstellungen", {{"paket_lang", text_aus(db::LANGTEXT_HOECHSTENS, 31).toStdString()}}}};
            const QString paketdatei = ordner.datei(s("an-den-grenzen.kvpaket"));
            paket::paket_schreiben(paketdatei, paket);
            paket::Einspieloptionen optionen;
            optionen.einstellungen_uebernehmen = true;
            const paket::Bericht bericht = paket::paket_einspielen(d, paket::paket_einlesen(paketdatei), optionen);
            QCOMPARE(bericht.neu, 1);
            QCOMPARE(bericht.verlauf, 1);
            QCOMPARE(db::als_text(d.con.wert(u"SELECT letzter_rohtext FROM artikel WHERE url LIKE 'https://paket.test/%'")).size(),
                     qsizetype(db::LANGTEXT_HOECHSTENS));
        }

        // The run's texts were cut to the cap, no further.
        {
            db::Verbindung lesen = db::Verbindung::nur_lesen(quelle);
            QCOMPARE(zahl(lesen, s("SELECT COUNT(*) FROM artikel")), qint64(QUELLEN - 10 + zaehler_typ + 1));
            QCOMPARE(db::als_text(lesen.wert(u"SELECT letzter_rohtext FROM artikel WHERE id = (SELECT MIN(id) FROM artikel)")).size(),
                     qsizetype(db::LANGTEXT_HOECHSTENS));
            QCOMPARE(db::als_text(lesen.wert(u"SELECT letzter_wert FROM feld WHERE artikel_id = (SELECT MIN(id) FROM artikel)")).size(),
                     qsizetype(db::LANGTEXT_HOECHSTENS));
            QVERIFY(zahl(lesen, s("SELECT length(wert) FROM einstellungen WHERE schluessel = 'handlungsbedarf_geprueft'")) <=
                    db::LANGTEXT_HOECHSTENS);
        }

        // The program's own backup, restored into another store.
        QString sicherung;
        QStringList vorher;
        {
            Datenbank d(quelle);
            sicherung = sicherungen::erstellen(d, std::nullopt, false, ablage);
            vorher = auszug(d.con);
        }
        const QString ziel = ordner.datei(s("ziel.db"));
        {
            Datenbank d(ziel);
            testbib::quelle_mit_verlauf(d, s("LIVE-1"));
            qint64 ausgelassen = -1;
            QCOMPARE(testbib::fehler_von([&] { sicherungen::wiederherstellen(d, sicherung, std::nullopt, &ausgelassen); }),
                     s("<kein Fehler>"));
            QCOMPARE(ausgelassen, 0);
            QCOMPARE(auszug(d.con), vorher);
        }
        // Its hand-over form passes the receiving side's check.
        const QString uebergabe = ordner.datei(s("uebergabe.db"));
        QVERIFY(QFile::copy(sicherung, uebergabe));
        QCOMPARE(testbib::fehler_von([&] { uebergabe::datenbank_pruefen(uebergabe); }), s("<kein Fehler>"));

        // And the restored store's package, with everything it can carry, reads back whole.
        const QString paketdatei = ordner.datei(s("alles.kvpaket"));
        std::vector<db::Zeile> quellen;
        {
            Datenbank d(ziel);
            quellen = d.alle_artikel();
        }
        paket::Bauoptionen optionen;
        optionen.mit_preisen = true;
        optionen.mit_verlauf = true;
        optionen.mit_einstellungen = true;
        QCOMPARE(paket::paket_bauen_in_datei(ziel, quellen, s("Kasse"), optionen, paketdatei), quellen.size());
        paket::Paketinhalt gelesen;
        QCOMPARE(testbib::fehler_von([&] { gelesen = paket::paket_einlesen(paketdatei); }), s("<kein Fehler>"));
        QCOMPARE(gelesen.daten["artikel"].size(), quellen.size());
        QCOMPARE(qint64(gelesen.verlaufszeilen()), 2 * qint64(QUELLEN - 10) + 2);
    }
};

QTEST_GUILESS_MAIN(TestSicherungRundreise)
#include "test_sicherung_rundreise.moc"
