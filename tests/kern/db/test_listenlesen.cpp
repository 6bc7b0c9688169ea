// What every reload of the article list reads from the store: result rows whose texts are
// shared between rows, all sources in list order, the fields of all sources at once, the
// retailers with their numbers of sources, and whether a source's set-up is still open.

#include "db/datenbank.h"
#include "db/gruppen.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"

#include <QtTest>

#include <array>
#include <memory>

using db::Datenbank;
using db::Wert;
using db::Zeile;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A row built by hand, as callers that have their own rows pass them.
Zeile zeile(const QStringList& spalten, std::vector<Wert> werte) {
    return Zeile(std::make_shared<const QStringList>(spalten), std::move(werte));
}

Zeile feldzeile(const char* name, const Wert& selektor) {
    return zeile({s("name"), s("selektor")}, {s(name), selektor});
}

}  // namespace

class TestListenlesen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> d;

    qint64 quelle(const QString& nummer, const QString& url, qint64 sortierung = 0) {
        d->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, sortierung) VALUES (?, ?, ?)",
                          {nummer, url, sortierung});
        return d->con.letzte_id();
    }
    void feld(qint64 id, const QString& name, const QString& selektor, qint64 sortierung) {
        d->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, sortierung) VALUES (?, ?, ?, ?)",
                          {id, name, selektor, sortierung});
    }
    static QList<qint64> ids(const std::vector<Zeile>& zeilen) {
        QList<qint64> liste;
        for (const Zeile& z : zeilen) liste << db::ganz_oder(z, u"id", -1);
        return liste;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        d = std::make_unique<Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    void cleanup() {
        d.reset();
        ordner.reset();
    }

    // Texts that repeat are shared between rows, near or far apart, and a column of unique
    // texts gives up remembering them: every value must still read back exactly as stored,
    // in its stored type, also after the rest of the result is gone.
    void werte_kommen_wie_gespeichert_zurueck() {
        d->con.ausfuehren(u"CREATE TABLE probe (n INTEGER, einzig TEXT, wenige TEXT, gemischt)");
        const int anzahl = 3000;
        const QStringList wenige{s("ok"), s(""), s("prüfen"), s("Ä €"), s("ok "), QString(70, u'ü')};
        const auto gemischt = [](int i) -> Wert {
            switch (i % 6) {
            case 0: return qint64(i);
            case 1: return i + 0.5;
            case 2: return QString::number(i % 3);
            case 3: return Wert();
            case 4: return QByteArray::number((i - 2) % 3);  // the bytes of the text two rows up
            default: return QString();
            }
        };
        std::vector<std::vector<Wert>> saetze;
        for (int i = 0; i < anzahl; ++i)
            saetze.push_back({qint64(i), s("https://händler-%1.de/p/%2").arg(i % 7).arg(i),
                              wenige[(i * 7 / 3) % wenige.size()], gemischt(i)});
        d->con.ausfuehren_viele(u"INSERT INTO probe VALUES (?, ?, ?, ?)", saetze);

        std::optional<Zeile> behalten;
        {
            const std::vector<Zeile> zeilen = d->con.abfrage(u"SELECT einzig, wenige, gemischt, n FROM probe ORDER BY n");
            QCOMPARE(int(zeilen.size()), anzahl);
            for (int i = 0; i < anzahl; ++i) {
                const Zeile& z = zeilen[size_t(i)];
                QCOMPARE(z[0], Wert(saetze[size_t(i)][1]));
                QCOMPARE(z[1], Wert(saetze[size_t(i)][2]));
                // Same value and same storage class: '1' text, x'31' blob and NULL stay apart.
                QCOMPARE(db::typ(z[2]), db::typ(saetze[size_t(i)][3]));
                QCOMPARE(z[2], saetze[size_t(i)][3]);
                QCOMPARE(z[3], Wert(qint64(i)));
            }
            behalten = zeilen[1234];
        }
        QCOMPARE(db::als_text((*behalten)[u"einzig"]), s("https://händler-2.de/p/1234"));
        QCOMPARE((*behalten)[u"n"], Wert(qint64(1234)));
    }

    // List order: `sortierung`, then own number and address with only A to Z folded, then id.
    // The order comes from an index; also on a file that did not have it yet.
    void alle_artikel_in_listenfolge() {
        const qint64 a = quelle(s("b-2"), s("https://x.de/1"));
        const qint64 b = quelle(s("B-1"), s("https://x.de/2"));
        const qint64 c = quelle(s("a-9"), s("https://x.de/3"), 1);
        const qint64 e = quelle(s("b-1"), s("HTTPS://X.de/1"));
        const qint64 f = quelle(s("b-1"), s("https://x.de/1"));
        const qint64 g = quelle(s("Ä"), s("https://x.de/4"));
        const qint64 h = quelle(s("ä"), s("https://x.de/5"));
        const qint64 i = quelle(s("z"), s("https://x.de/6"), -1);
        d->con.commit();
        const QList<qint64> erwartet{i, e, f, b, a, g, h, c};
        QCOMPARE(ids(d->alle_artikel()), erwartet);

        const QString datei = d->pfad;
        d.reset();
        {
            db::Verbindung con(datei);
            for (const char* index : {"idx_artikel_liste", "idx_feld_folge", "idx_feld_name"})
                con.ausfuehren(s("DROP INDEX %1").arg(s(index)));
        }
        d = std::make_unique<Datenbank>(datei);
        for (const char* index : {"idx_artikel_liste", "idx_feld_folge", "idx_feld_name"})
            QVERIFY2(!d->con.abfrage(u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {s(index)}).empty(),
                     index);
        QCOMPARE(ids(d->alle_artikel()), erwartet);
    }

    // The fields of all sources at once are exactly what `felder` gives source by source.
    void felder_je_quelle_wie_einzeln() {
        const qint64 a = quelle(s("1"), s("https://x.de/1"));
        const qint64 b = quelle(s("2"), s("https://x.de/2"));
        const qint64 ohne = quelle(s("3"), s("https://x.de/3"));
        feld(b, s("Preis"), s(".p"), 1);
        feld(a, s("Grundpreis"), s(".g"), 2);
        feld(a, s("Preis"), s(".p"), 0);
        feld(b, s("Produktbild"), s("@image"), 0);
        feld(a, s("Preis"), s(".q"), 0);  // same place: the id decides
        d->con.commit();

        const auto karte = d->felder_je_quelle();
        QCOMPARE(karte.size(), size_t{2});
        QVERIFY(!karte.count(ohne));
        for (const qint64 id : {a, b}) {
            const std::vector<Zeile> einzeln = d->felder(id);
            QVERIFY(karte.count(id));
            const std::vector<Zeile>& zusammen = karte.at(id);
            QCOMPARE(zusammen.size(), einzeln.size());
            for (size_t k = 0; k < einzeln.size(); ++k) QCOMPARE(zusammen[k].werte(), einzeln[k].werte());
        }
        QCOMPARE(db::als_text(karte.at(a)[1][u"selektor"]), s(".q"));
    }

    // Sources of one group that stand apart in the input still form one group with the ids
    // in input order; a number written otherwise joins it too.
    void gruppen_ueber_getrennte_quellen() {
        const qint64 a = quelle(s("A-1"), s("https://x.de/1"));
        const qint64 b = quelle(s("B"), s("https://x.de/2"));
        const qint64 c = quelle(s("A-1"), s("https://x.de/3"));
        const qint64 e = quelle(s(" a-1"), s("https://x.de/4"));
        d->con.commit();
        const auto zeilen = d->con.abfrage(u"SELECT * FROM artikel ORDER BY id");
        const auto gruppen = d->gruppen_uebersicht(zeilen);
        QCOMPARE(gruppen.size(), size_t{2});
        QCOMPARE(gruppen[0].eigene_nummer, s("A-1"));
        QCOMPARE(gruppen[0].ids, (std::vector<qint64>{a, c, e}));
        QCOMPARE(gruppen[1].ids, std::vector<qint64>{b});
    }

    // The VAT rate of a group is worked out once per distinct input; inputs that differ only
    // in their stored type or in the sign of a zero must still each get their own rate.
    void gruppen_mwst_je_eingabe() {
        const QStringList spalten{s("id"), s("eigene_nummer"), s("bezeichnung"), s("url"), s("letzter_preis"),
                                  s("letzter_status"), s("eigener_preis"), s("mwst_auto"), s("mwst_satz"), s("bereich")};
        const std::vector<std::array<Wert, 3>> eingaben{
            {qint64(0), 7.0, s("Obst")},        {qint64(0), qint64(7), s("Obst")}, {qint64(0), s("7"), s("Obst")},
            {qint64(0), Wert(), s("Obst")},      {qint64(0), s(""), s("Obst")},     {qint64(0), -0.0, s("Obst")},
            {qint64(0), 0.0, s("Obst")},         {s("0"), 7.0, s("Obst")},          {qint64(1), 7.0, s("Obst")},
            {qint64(1), 7.0, s("Getränke")},     {Wert(), 7.0, s("Bücher")},        {qint64(0), 7.0, s("Obst")},
            {qint64(0), 16.0, s("Obst")},        {qint64(1), 7.0, s("")},           {qint64(1), 7.0, Wert()},
        };
        std::vector<Zeile> zeilen;
        for (size_t i = 0; i < eingaben.size(); ++i) {
            const auto& [automatisch, satz, bereich] = eingaben[i];
            zeilen.push_back(zeile(spalten, {qint64(i + 1), s("N%1").arg(i, 2, 10, QChar(u'0')), s("x"),
                                             s("https://x.de/%1").arg(i), 10.0, s("ok"), 5.0, automatisch, satz, bereich}));
        }
        const auto gruppen = d->gruppen_uebersicht(zeilen);
        QCOMPARE(gruppen.size(), eingaben.size());
        for (size_t i = 0; i < eingaben.size(); ++i) {
            QCOMPARE(gruppen[i].ids, std::vector<qint64>{qint64(i + 1)});
            QCOMPARE(gruppen[i].mwst_satz, Datenbank::_mwst_effektiv(zeilen[i]));
        }
    }

    void alle_domains_zaehlt_je_haendler() {
        quelle(s("1"), s("https://www.shop.de/a"));
        quelle(s("2"), s("shop.de/b"));
        quelle(s("3"), s("https://B-Markt.de/x"));
        quelle(s("4"), s(""));
        quelle(s("5"), s("http://[::1/"));
        quelle(s("6"), s("https://www.händler.co.uk/p"));
        quelle(s("7"), s("https://zentrale.de"));
        d->con.commit();
        const std::vector<std::pair<QString, qint64>> erwartet{
            {s("b-markt.de"), 1}, {s("händler.co.uk"), 1}, {s("shop.de"), 2}, {s("zentrale.de"), 1}};
        QCOMPARE(d->alle_domains(), erwartet);
    }

    void alle_domains_leer() { QVERIFY(d->alle_domains().empty()); }

    void einrichtung_offen_data() {
        QTest::addColumn<QStringList>("namen");      // field names
        QTest::addColumn<QStringList>("selektoren");  // their selectors, "<null>" for NULL
        QTest::addColumn<QString>("vorlage_name");    // "<fehlt>": no such column
        QTest::addColumn<QString>("vorlage_geprueft");
        QTest::addColumn<bool>("offen");
        const QString fehlt = s("<fehlt>");
        QTest::newRow("eingerichtet") << QStringList{"Preis", "Produktbild"} << QStringList{".p", "@image"}
                                      << s("Standard") << s("2026-01-01T10:00:00") << false;
        QTest::newRow("keine Felder") << QStringList{} << QStringList{} << s("Standard") << s("x") << true;
        QTest::newRow("nur Produktbild") << QStringList{"Produktbild"} << QStringList{"@image"} << s("Standard")
                                         << s("x") << true;
        QTest::newRow("Bildfeld anders geschrieben") << QStringList{" produktBILD "} << QStringList{"@image"}
                                                     << s("Standard") << s("x") << true;
        QTest::newRow("Selektor nur Leerraum") << QStringList{"Preis"} << QStringList{" \t\u00a0"} << s("Standard")
                                               << s("x") << true;
        QTest::newRow("ein Feld ohne Selektor") << QStringList{"Preis", "Grundpreis"} << QStringList{".p", ""}
                                                << s("Standard") << s("x") << true;
        QTest::newRow("Selektor NULL") << QStringList{"Preis"} << QStringList{"<null>"} << s("Standard") << s("x")
                                       << true;
        QTest::newRow("Bildfeld ohne Selektor zaehlt nicht") << QStringList{"Preis", "Produktbild"}
                                                             << QStringList{".p", ""} << s("Standard") << s("x")
                                                             << false;
        QTest::newRow("Vorlage fehlt") << QStringList{"Preis"} << QStringList{".p"} << s("") << s("x") << true;
        QTest::newRow("nicht geprüft") << QStringList{"Preis"} << QStringList{".p"} << s("Standard") << s("")
                                       << true;
        QTest::newRow("Spalten fehlen") << QStringList{"Preis"} << QStringList{".p"} << fehlt << fehlt << true;
        QTest::newRow("Prüfspalte fehlt") << QStringList{"Preis"} << QStringList{".p"} << s("Standard") << fehlt
                                          << true;
    }
    void einrichtung_offen() {
        QFETCH(QStringList, namen);
        QFETCH(QStringList, selektoren);
        QFETCH(QString, vorlage_name);
        QFETCH(QString, vorlage_geprueft);
        QFETCH(bool, offen);
        std::vector<Zeile> felder;
        for (qsizetype i = 0; i < namen.size(); ++i)
            felder.push_back(feldzeile(namen[i].toUtf8().constData(),
                                       selektoren[i] == u"<null>" ? Wert() : Wert(selektoren[i])));
        QStringList spalten{s("id")};
        std::vector<Wert> werte{qint64(999)};
        for (const auto& [name, wert] : {std::pair{s("vorlage_name"), vorlage_name},
                                         std::pair{s("vorlage_geprueft"), vorlage_geprueft}}) {
            if (wert == u"<fehlt>") continue;
            spalten << name;
            werte.emplace_back(wert);
        }
        QCOMPARE(d->artikel_einrichtung_offen(zeile(spalten, werte), &felder), offen);
    }

    // Without a given list the source's fields come from the store; a given list is used
    // instead of them, also an empty one.
    void einrichtung_offen_liest_felder_nur_ohne_liste() {
        const qint64 id = quelle(s("1"), s("https://x.de/1"));
        feld(id, s("Preis"), s(".p"), 0);
        d->con.ausfuehren(u"UPDATE artikel SET vorlage_name = 'Standard', vorlage_geprueft = '2026-01-01' WHERE id = ?",
                          {id});
        d->con.commit();
        const Zeile artikel = *d->artikel(id);
        QVERIFY(!d->artikel_einrichtung_offen(artikel));
        const std::vector<Zeile> keine;
        QVERIFY(d->artikel_einrichtung_offen(artikel, &keine));

        const qint64 ohne = quelle(s("2"), s("https://x.de/2"));
        d->con.ausfuehren(u"UPDATE artikel SET vorlage_name = 'Standard', vorlage_geprueft = '2026-01-01' WHERE id = ?",
                          {ohne});
        d->con.commit();
        QVERIFY(d->artikel_einrichtung_offen(*d->artikel(ohne)));
        const std::vector<Zeile> fremde = d->felder(id);
        QVERIFY(!d->artikel_einrichtung_offen(*d->artikel(ohne), &fremde));
    }
};

QTEST_GUILESS_MAIN(TestListenlesen)
#include "test_listenlesen.moc"
