// A retailer's sources are told by the domain key of their address, whatever the address
// looks like: no shortcut over the address text may lose one, and they come whole and in
// list order. The overview of a retailer counts them with their fields.
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using db::Zeile;

// The tests share one fixture: init() gives every test, and every data row, an empty database of
// its own, quelle() fills it, and the lookups are then checked against fixed numbers. Where a
// lookup has a slower twin, such as filtering alle_artikel() by domain_von(), both must agree.
class TestQuellenDerDomain : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    // Inserts one source, commits it and returns its id. Left out, vorlage and geprueft are null
    // strings and are stored as empty text, which stands for a source without template or check.
    qint64 quelle(const QString& nummer, const QString& url, const QString& vorlage = QString(),
                  const QString& geprueft = QString()) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, vorlage_name, vorlage_geprueft) "
                           u"VALUES (?, 'Ware', ?, ?, ?)",
                           {nummer, url, vorlage.isNull() ? QStringLiteral("") : vorlage,
                            geprueft.isNull() ? QStringLiteral("") : geprueft});
        // The id belongs to the latest insert on this connection, so it has to be read before
        // another row goes in.
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
    }
    // Takes the fixture down in reverse order of init(), the database before the folder. QtTest
    // calls this after a failed test as well.
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void adresse_gehoert_zum_haendler_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("gross geschrieben") << QStringLiteral("HTTPS://WWW.KOCHHANDEL.DE/p/1");
        QTest::newRow("ohne Schema") << QStringLiteral("kochhandel.de/p/2");
        QTest::newRow("Leerzeichen vorn") << QStringLiteral(" https://kochhandel.de/p/3");
        QTest::newRow("Tabulator im Host") << QStringLiteral("https://koch\thandel.de/p/4");
        // U+212A lowers to a plain k, so the key matches although a text search for
        // "kochhandel.de" finds nothing in this address.
        QTest::newRow("Kelvin-Zeichen") << QStringLiteral("https://\u212Aochhandel.de/p/5");
        QTest::newRow("doppelter Punkt") << QStringLiteral("https://www.kochhandel..de/p/6");
        QTest::newRow("Port und Unterdomain") << QStringLiteral("https://shop.kochhandel.de:8443/p/7");
    }
    // Every address whose key is the retailer's belongs to it, also where the key does not
    // stand in the address as written; the row comes whole.
    void adresse_gehoert_zum_haendler() {
        QFETCH(QString, url);
        // Checks the key by itself first, so a failure further down points to the lookup and not
        // to domain_von().
        QCOMPARE(db::domain_von(url), QStringLiteral("kochhandel.de"));
        const qint64 id = quelle(QStringLiteral("A-1"), url, QStringLiteral("Einzelpreis"));
        quelle(QStringLiteral("A-2"), QStringLiteral("https://www.kochhandel.com/p/1"));
        // This address contains "kochhandel.de" as text but belongs to another domain; a substring
        // search would return two rows here instead of one.
        quelle(QStringLiteral("A-3"), QStringLiteral("https://kochhandel.de.example.org/p/1"));
        const std::vector<Zeile> quellen = db->artikel_mit_domain(QStringLiteral("kochhandel.de"));
        QCOMPARE(quellen.size(), size_t(1));
        QCOMPARE(db::ganz_oder(quellen[0], u"id"), id);
        QCOMPARE(db::text_oder(quellen[0], u"url"), url);
        QCOMPARE(db::text_oder(quellen[0], u"vorlage_name"), QStringLiteral("Einzelpreis"));
        // The fallback of -1 keeps a missing entry from passing as a count.
        QCOMPARE(db->domain_uebersicht(QStringLiteral("kochhandel.de")).value("gesamt", qint64(-1)), qint64(1));
    }

    // The order of the whole list: sort key, own number without case, address, id.
    void listenordnung() {
        // Insertion order is c, a, foreign, b, d, so sorting by id alone would fail. c and d share
        // number and address, which leaves the id to decide between them.
        const qint64 c = quelle(QStringLiteral("b-2"), QStringLiteral("https://kochhandel.de/z"));
        const qint64 a = quelle(QStringLiteral("B-1"), QStringLiteral("https://kochhandel.de/y"));
        quelle(QStringLiteral("A-0"), QStringLiteral("https://anderer.de/x"));
        const qint64 b = quelle(QStringLiteral("b-1"), QStringLiteral("https://KOCHHANDEL.de/a"));
        const qint64 d = quelle(QStringLiteral("b-2"), QStringLiteral("https://kochhandel.de/z"));
        // Without case, B-1 equals b-1 and would stand near the front; the sort key 1 moves it
        // behind the rest.
        db->con.ausfuehren(u"UPDATE artikel SET sortierung = 1 WHERE id = ?", {a});
        db->con.commit();
        QList<qint64> ids;
        for (const Zeile& z : db->artikel_mit_domain(QStringLiteral("kochhandel.de"))) ids << db::ganz_oder(z, u"id");
        QList<qint64> erwartet;
        for (const Zeile& z : db->alle_artikel())
            if (db::domain_von(db::text_oder(z, u"url")) == QStringLiteral("kochhandel.de")) erwartet << db::ganz_oder(z, u"id");
        QCOMPARE(ids, erwartet);
        // The fixed order catches the case where both lists are wrong in the same way.
        QCOMPARE(ids, (QList<qint64>{b, c, d, a}));
        QVERIFY(db->artikel_mit_domain(QStringLiteral("nirgends.de")).empty());
    }

    // Set up means fields with a place, a template and a check; the fields are the
    // source's own, read for all sources at once.
    void uebersicht_zaehlt_mit_feldern() {
        const auto feld = [&](qint64 artikel, const char* name, const char* selektor) {
            db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor) VALUES (?, ?, ?)",
                               {artikel, QString::fromUtf8(name), QString::fromUtf8(selektor)});
            db->con.commit();
        };
        const QString geprueft = QStringLiteral("2026-02-01T10:00:00");
        const qint64 fertig = quelle(QStringLiteral("A-1"), QStringLiteral("https://kochhandel.de/1"), QStringLiteral("E"), geprueft);
        feld(fertig, "Preis", ".preis");
        feld(fertig, "Produktbild", "@image");
        // Template and check are there, but a selector of one blank counts as no place.
        const qint64 ohne_stelle = quelle(QStringLiteral("A-2"), QStringLiteral("https://kochhandel.de/2"), QStringLiteral("E"), geprueft);
        feld(ohne_stelle, "Preis", " ");
        // A picture field alone does not make a source set up, even with a place, a template and a
        // check.
        const qint64 nur_bild = quelle(QStringLiteral("A-3"), QStringLiteral("https://kochhandel.de/3"), QStringLiteral("E"), geprueft);
        feld(nur_bild, "Produktbild", "@image");
        quelle(QStringLiteral("A-4"), QStringLiteral("https://kochhandel.de/4"), QStringLiteral("E"), geprueft);  // no fields
        const qint64 ungeprueft = quelle(QStringLiteral("A-5"), QStringLiteral("https://kochhandel.de/5"), QStringLiteral("E"));
        feld(ungeprueft, "Preis", ".preis");
        // Complete but of another domain: it would raise "eingerichtet" to 2 if sources were mixed
        // up.
        const qint64 fremd = quelle(QStringLiteral("A-6"), QStringLiteral("https://anderer.de/6"), QStringLiteral("E"), geprueft);
        feld(fremd, "Preis", ".preis");

        const basis::Json u = db->domain_uebersicht(QStringLiteral("kochhandel.de"));
        QCOMPARE(u.value("gesamt", qint64(-1)), qint64(5));
        QCOMPARE(u.value("eingerichtet", qint64(-1)), qint64(1));
        // Open is the rest: 5 sources less 1 set up gives 4, the unchecked one included.
        QCOMPARE(u.value("offen", qint64(-1)), qint64(4));

        // The overview of all retailers agrees: one set up, one never checked, three open.
        const basis::Json alle = db->variantenuebersicht();
        bool gefunden = false;
        for (const basis::Json& e : alle) {
            if (e.value("domain", std::string()) != "kochhandel.de") continue;
            gefunden = true;
            QCOMPARE(e.value("artikel", qint64(-1)), qint64(5));
            // Here the unchecked source is counted apart: 1 set up + 1 unchecked + 3 open = 5.
            QCOMPARE(e.value("offen", qint64(-1)), qint64(3));
            QCOMPARE(e.value("ungeprueft", qint64(-1)), qint64(1));
        }
        // Without this the loop could skip every entry and the test would pass with nothing
        // compared.
        QVERIFY(gefunden);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestQuellenDerDomain)
#include "test_quellen_der_domain.moc"
