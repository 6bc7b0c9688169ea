// One unit of work over store calls that commit on their own: their commits are held until
// the unit is finished, which commits once; leaving it by an exception rolls everything back.
// Work that waits for the commit (putting a receipt picture in place) runs only after it, and
// its counterpart when the unit rolls back.

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/verbindung.h"
#include "db/zeilen.h"

#include "bib/datenordner.h"
#include "bib/werte.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

using basis::Json;
using db::Arbeitseinheit;
using db::Datenbank;
using db::Wert;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Counts the COMMIT statements run on the connection. A trace, not a commit hook: the
// connection keeps its own commit hook, which must stay in place.
int commit_zaehlen(unsigned art, void* zaehler, void* anweisung, void*) {
    if (art != SQLITE_TRACE_STMT) return 0;
    const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(anweisung));
    if (text && QByteArray(text).trimmed().toUpper() == "COMMIT") ++*static_cast<int*>(zaehler);
    return 0;
}

Json beleg() {
    return Json{{"alter_preis", 10.0}, {"neuer_preis", 12.5}, {"aenderung_prozent", 25.0}, {"waehrung", "EUR"},
                {"titel", "Milch"}, {"url", "https://www.shop.test/p"}, {"text", "12,50 €"}};
}

}  // namespace

class TestArbeitseinheit : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    qint64 a = 0;
    int commits = 0;

    // What another connection to the file sees: only committed data.
    Wert von_aussen(const QString& sql, const std::vector<Wert>& parameter = {}) {
        db::Verbindung leser = db::Verbindung::nur_lesen(db->pfad);
        return leser.wert(sql, parameter);
    }
    QString einstellung_aussen(const char* schluessel) {
        return db::als_text(von_aussen(QStringLiteral("SELECT wert FROM einstellungen WHERE schluessel = ?"), {s(schluessel)}));
    }
    qint64 belege_aussen() { return db::als_ganz(von_aussen(QStringLiteral("SELECT COUNT(*) FROM preisbeleg"))).value_or(-1); }
    QString bildpfad(qint64 id) {
        return QDir(Datenbank::_preisbeleg_ordner()).filePath(QStringLiteral("preisbeleg-%1.jpg").arg(id));
    }
    QStringList dateien() { return QDir(Datenbank::_preisbeleg_ordner()).entryList(QDir::Files); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A1', 'https://www.shop.test/p')");
        a = db->con.letzte_id();
        db->con.commit();
        commits = 0;
        sqlite3_trace_v2(db->con.roh(), SQLITE_TRACE_STMT, commit_zaehlen, &commits);
    }
    void cleanup() {
        if (db && db->con.offen()) sqlite3_trace_v2(db->con.roh(), 0, nullptr, nullptr);
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // Three store calls that each commit: nothing is durable until the unit is finished,
    // then all of it with one commit.
    void abschliessen_committet_einmal() {
        {
            Arbeitseinheit einheit(db->con);
            db->einstellung_setzen(s("warte_ms"), s("1234"));
            db->artikel_variante_merken(a, s("Staffelpreis"), true);
            db->einstellung_setzen(s("timeout_s"), s("17"));
            QVERIFY(db->con.commit_gehalten());
            QCOMPARE(commits, 0);
            QCOMPARE(einstellung_aussen("warte_ms"), s("2500"));
            einheit.abschliessen();
            QCOMPARE(commits, 1);
            QVERIFY(!db->con.commit_gehalten());
            QVERIFY(!db->con.in_transaktion());
        }
        QCOMPARE(commits, 1);
        QCOMPARE(einstellung_aussen("warte_ms"), s("1234"));
        QCOMPARE(einstellung_aussen("timeout_s"), s("17"));
        QCOMPARE(von_aussen(QStringLiteral("SELECT vorlage_name FROM artikel WHERE id = ?"), {a}), Wert(s("Staffelpreis")));
        // After the unit, commits take effect at once again.
        db->einstellung_setzen(s("warte_ms"), s("99"));
        QCOMPARE(commits, 2);
        QCOMPARE(einstellung_aussen("warte_ms"), s("99"));
    }

    // A store call committed inside the unit, then an exception: the commit was only held,
    // so its writes go with the rollback.
    void ausnahme_rollt_zurueck() {
        try {
            Arbeitseinheit einheit(db->con);
            db->einstellung_setzen(s("warte_ms"), s("1234"));
            db->artikel_variante_merken(a, s("Staffelpreis"), true);
            throw std::runtime_error("Abbruch");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(commits, 0);
        QVERIFY(!db->con.in_transaktion());
        QVERIFY(!db->con.commit_gehalten());
        QCOMPARE(db->einstellung(s("warte_ms")), s("2500"));
        QCOMPARE(db->con.wert(u"SELECT vorlage_name FROM artikel WHERE id = ?", {a}), Wert(s("")));
        // A later, unrelated commit does not bring them back.
        db->einstellung_setzen(s("pause_ms"), s("5"));
        QCOMPARE(einstellung_aussen("warte_ms"), s("2500"));
        QCOMPARE(einstellung_aussen("pause_ms"), s("5"));
    }

    // A store call that fails inside the unit undoes only its own writes (its savepoint);
    // the unit goes on and commits the rest.
    void fehlschlag_einer_schreibung_im_unit() {
        {
            Arbeitseinheit einheit(db->con);
            db->einstellung_setzen(s("warte_ms"), s("1234"));
            // A field entry without a name fails the variant save before it writes.
            QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler,
                                     db->variante_speichern(s("shop.test"), s("V"), Json::parse(R"([{"selektor": "x"}])")));
            // A guarded write failing half-way, as the store's writes of several statements are.
            try {
                db::Transaktion t(db->con);
                db->con.ausfuehren(u"UPDATE einstellungen SET wert = '55' WHERE schluessel = 'timeout_s'");
                db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name) VALUES (?, NULL)", {a});
                t.fertig();
                QFAIL("the second statement must fail");
            } catch (const db::SqlFehler&) {
            }
            einheit.abschliessen();
        }
        QCOMPARE(einstellung_aussen("warte_ms"), s("1234"));
        QCOMPARE(einstellung_aussen("timeout_s"), s("45"));
        QCOMPARE(db::als_ganz(von_aussen(QStringLiteral("SELECT COUNT(*) FROM vorlage_variante"))), std::optional<qint64>(0));
    }

    void nach_commit_reihenfolge() {
        QStringList protokoll;
        // Without a unit the work runs at once.
        db->con.nach_commit([&] { protokoll << s("sofort"); }, [&] { protokoll << s("sofort verworfen"); });
        QCOMPARE(protokoll, QStringList{s("sofort")});

        protokoll.clear();
        {
            Arbeitseinheit einheit(db->con);
            db->einstellung_setzen(s("warte_ms"), s("1"));
            db->con.nach_commit(
                [&] {
                    // Runs once the writes are durable.
                    protokoll << s("danach ") + einstellung_aussen("warte_ms");
                },
                [&] { protokoll << s("verworfen"); });
            db->con.nach_commit([&] { protokoll << s("zweites"); });
            QCOMPARE(protokoll, QStringList{});
            einheit.abschliessen();
        }
        QCOMPARE(protokoll, (QStringList{s("danach 1"), s("zweites")}));

        protokoll.clear();
        try {
            Arbeitseinheit einheit(db->con);
            db->con.nach_commit([&] { protokoll << s("danach"); }, [&] { protokoll << s("verworfen"); });
            db->con.nach_commit([&] { protokoll << s("ohne gegenstueck"); });
            throw std::runtime_error("Abbruch");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(protokoll, QStringList{s("verworfen")});
    }

    // A failing follow-up does not keep the later ones from running.
    void nach_commit_fehler_haelt_nicht_auf() {
        QStringList protokoll;
        {
            Arbeitseinheit einheit(db->con);
            db->con.nach_commit([] { throw basis::Laufzeitfehler(QStringLiteral("kaputt")); });
            db->con.nach_commit([&] { protokoll << s("weiter"); });
            einheit.abschliessen();
        }
        QCOMPARE(protokoll, QStringList{s("weiter")});
    }

    // An inner unit joins the outer one: its end commits nothing, the outer decides.
    void innere_einheit() {
        QStringList protokoll;
        try {
            Arbeitseinheit aussen(db->con);
            {
                Arbeitseinheit innen(db->con);
                db->einstellung_setzen(s("warte_ms"), s("7"));
                db->con.nach_commit([&] { protokoll << s("danach"); }, [&] { protokoll << s("verworfen"); });
                innen.abschliessen();
            }
            QCOMPARE(commits, 0);
            QVERIFY(db->con.commit_gehalten());
            QCOMPARE(protokoll, QStringList{});
            throw std::runtime_error("Abbruch");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(db->einstellung(s("warte_ms")), s("2500"));
        QCOMPARE(protokoll, QStringList{s("verworfen")});
    }

    // An inner unit left by an exception that the outer code catches: what the inner one
    // wrote was meant to go with it, not to be committed by the outer unit.
    void innere_einheit_mit_ausnahme() {
        {
            Arbeitseinheit aussen(db->con);
            try {
                Arbeitseinheit innen(db->con);
                db->einstellung_setzen(s("warte_ms"), s("7"));
                throw std::runtime_error("Abbruch");
            } catch (const std::runtime_error&) {
            }
            db->einstellung_setzen(s("timeout_s"), s("17"));
            aussen.abschliessen();
        }
        QCOMPARE(einstellung_aussen("timeout_s"), s("17"));
        QCOMPARE(einstellung_aussen("warte_ms"), s("2500"));
    }

    // A commit that fails at the end rolls back, runs the rollback work and reports it.
    void commit_fehler() {
        QStringList protokoll;
        {
            Arbeitseinheit einheit(db->con);
            db->einstellung_setzen(s("warte_ms"), s("7"));
            // A foreign key checked only at commit time.
            db->con.ausfuehren(u"PRAGMA defer_foreign_keys = ON");
            db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name) VALUES (987654, 'Waise')");
            db->con.nach_commit([&] { protokoll << s("danach"); }, [&] { protokoll << s("verworfen"); });
            QVERIFY_THROWS_EXCEPTION(db::SqlFehler, einheit.abschliessen());
        }
        QCOMPARE(protokoll, QStringList{s("verworfen")});
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(db->einstellung(s("warte_ms")), s("2500"));
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM feld")), std::optional<qint64>(0));
        db->einstellung_setzen(s("warte_ms"), s("8"));
        QCOMPARE(einstellung_aussen("warte_ms"), s("8"));
    }

    // The receipt picture goes in place only after the unit's commit.
    void belegbild_nach_abschluss() {
        const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(2000, 'x');
        qint64 id = 0;
        {
            Arbeitseinheit einheit(db->con);
            id = db->preisbeleg_speichern(a, beleg(), jpeg);
            QVERIFY(!QFile::exists(bildpfad(id)));
            QCOMPARE(belege_aussen(), qint64(0));
            einheit.abschliessen();
            QVERIFY(QFile::exists(bildpfad(id)));
        }
        QCOMPARE(belege_aussen(), qint64(1));
        QFile datei(bildpfad(id));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QCOMPARE(datei.readAll(), jpeg);
        QCOMPARE(dateien(), QStringList{QStringLiteral("preisbeleg-%1.jpg").arg(id)});
        QCOMPARE(db->preisbeleg_bildpfad(db->con.erste(u"SELECT * FROM preisbeleg WHERE id = ?", {id})), bildpfad(id));
    }

    // A unit that rolls back leaves neither the row nor a file, and the next receipt is
    // stored as usual.
    void belegbild_bei_rueckrollen() {
        const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(2000, 'y');
        qint64 id = 0;
        try {
            Arbeitseinheit einheit(db->con);
            id = db->preisbeleg_speichern(a, beleg(), jpeg);
            throw std::runtime_error("Abbruch");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(id > 0);
        QVERIFY(!QFile::exists(bildpfad(id)));
        QCOMPARE(dateien(), QStringList{});
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM preisbeleg")), std::optional<qint64>(0));

        const qint64 neu = db->preisbeleg_speichern(a, beleg(), jpeg);
        QVERIFY(QFile::exists(bildpfad(neu)));
        QCOMPARE(dateien(), QStringList{QStringLiteral("preisbeleg-%1.jpg").arg(neu)});
    }

    // A receipt that the unit's trimming drops is deleted only with the unit's commit; when
    // the unit rolls back, the older receipt and its picture stay.
    void belegkuerzung_im_unit() {
        const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(100, 'z');
        const qint64 alt = db->preisbeleg_speichern(a, beleg(), jpeg, 1);
        QVERIFY(QFile::exists(bildpfad(alt)));
        uhr->vorspulen(1000);
        try {
            Arbeitseinheit einheit(db->con);
            db->preisbeleg_speichern(a, beleg(), jpeg, 1);
            throw std::runtime_error("Abbruch");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(QFile::exists(bildpfad(alt)));
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM preisbeleg")), std::optional<qint64>(1));

        uhr->vorspulen(1000);
        qint64 neu = 0;
        {
            Arbeitseinheit einheit(db->con);
            neu = db->preisbeleg_speichern(a, beleg(), jpeg, 1);
            QVERIFY(QFile::exists(bildpfad(alt)));
            einheit.abschliessen();
        }
        QVERIFY(!QFile::exists(bildpfad(alt)));
        QVERIFY(QFile::exists(bildpfad(neu)));
        QCOMPARE(dateien(), QStringList{QStringLiteral("preisbeleg-%1.jpg").arg(neu)});
    }

    // Writes made before the unit and not committed yet (field values are stored without a
    // commit) are not the unit's: its rollback must not take them along.
    void offene_schreibung_vor_der_einheit() {
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name) VALUES (?, 'Preis')", {a});
        const qint64 feld = db->con.letzte_id();
        db->con.commit();
        db->feldwert_speichern(feld, s("1,99 €"), 1.99, s("ok"));
        QVERIFY(db->con.in_transaktion());
        try {
            Arbeitseinheit einheit(db->con);
            db->einstellung_setzen(s("warte_ms"), s("7"));
            throw std::runtime_error("Abbruch");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(db->einstellung(s("warte_ms")), s("2500"));
        QCOMPARE(db->con.wert(u"SELECT letzter_wert FROM feld WHERE id = ?", {feld}), Wert(s("1,99 €")));
    }
};

QTEST_GUILESS_MAIN(TestArbeitseinheit)
#include "test_arbeitseinheit.moc"
