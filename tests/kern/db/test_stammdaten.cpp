// Group master data and the price facts of own articles: reading the record of a group,
// the full, partial and priority writers, the effective VAT rate, the bulk selection and
// bulk write of price basis and VAT, and the own price with its history.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "steuer/steuer.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using db::Datenbank;
using db::Wert;
using Werte = std::vector<std::pair<QString, Wert>>;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The literals carry umlauts and ß, which the tests on number spellings depend on, so they have to
// be decoded as UTF-8.
QString s(const char* t) { return QString::fromUtf8(t); }

// One source row with the given columns; `url` is filled in when not given.
qint64 quelle(Datenbank& d, Werte spalten) {
    // A url given by the test wins; adding the default as well would name the column twice in the
    // statement.
    if (std::none_of(spalten.begin(), spalten.end(), [](const auto& p) { return p.first == u"url"; }))
        spalten.emplace_back(s("url"), s("https://www.shop-a.test/p"));
    QStringList namen, fragen;
    std::vector<Wert> werte;
    for (const auto& [n, w] : spalten) {
        namen << n;
        fragen << s("?");
        werte.push_back(w);
    }
    // Column names cannot be bound as parameters, so they go into the SQL text, while the values
    // are bound in the same order. Names must therefore come from the tests themselves.
    d.con.ausfuehren(QStringLiteral("INSERT INTO artikel (%1) VALUES (%2)").arg(namen.join(u','), fragen.join(u',')),
                     werte);
    // Committed at once, so that later in_transaktion() checks see only what the tested call left
    // open. The last insert id survives the commit.
    d.con.commit();
    return d.con.letzte_id();
}

// Reads from the database each time, so it shows what was stored and not what a writer was given.
// The name is put into the SQL text and has to be a plain column name.
Wert spalte(Datenbank& d, qint64 id, const char* name) {
    return d.con.wert(QStringLiteral("SELECT %1 FROM artikel WHERE id = ?").arg(QString::fromLatin1(name)), {id});
}

// Meant for statements that always give one integer, such as count(*): the result is dereferenced
// without a check.
qint64 anzahl(Datenbank& d, const QString& sql, const std::vector<Wert>& p = {}) {
    return *db::als_ganz(d.con.wert(sql, p));
}

// Every row of `artikel`, for "nothing changed" checks.
QString abbild(Datenbank& d) {
    // Sorted by id and with every column, so two images are equal only if no row and no value
    // differs. Tests take one before a call that should write nothing and compare it afterwards.
    QStringList zeilen;
    for (const db::Zeile& z : d.con.abfrage(u"SELECT * FROM artikel ORDER BY id")) {
        QStringList felder;
        for (const Wert& w : z.werte())
            felder << db::beschreibung(w);
        zeilen << felder.join(u'|');
    }
    return zeilen.join(u'\n');
}

}  // namespace

// Each test runs with a new database and a fixed clock. Ids therefore start at 1 in every test,
// which several tests rely on when they name rows by number.
class TestStammdaten : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    // Last member, hence destroyed first: the database must go before the clock and the folder.
    std::unique_ptr<Datenbank> d;

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // The fixed time makes the timestamp of history rows predictable; they are expected with
        // exactly "2026-03-01T08:30:15".
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15)));
        d = std::make_unique<Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    // Takes the objects down in reverse order of init(), the database first.
    void cleanup() {
        d.reset();
        uhr.reset();
        ordner.reset();
        // The tax rules are shared by the whole process. Without this reset, the 20 and 10 percent
        // set by one test would reach the tests that run after it.
        steuer::regeln_setzen(steuer::RegelnZeiger());
    }

    // ---- reading the record

    void lesen_ohne_gruppe() {
        // A source with an empty number exists on purpose: if a blank number were looked up like
        // any other, it would find this row and return a group.
        quelle(*d, {{s("eigene_nummer"), s("")}});
        quelle(*d, {{s("eigene_nummer"), s("A-1")}});
        QVERIFY(!d->gruppen_stammdaten(s("B-1")));
        QVERIFY(!d->gruppen_stammdaten(QString()));
        QVERIFY(!d->gruppen_stammdaten(s("  ")));
    }

    // The sources 3, 7 and 8 form one group, because numbers are compared without outer blanks,
    // tabs and letter case; 5 is a stranger. Each text comes from the first source by id that has
    // one: 3 has an empty bezeichnung, so "Milch 1 l" of 7 wins over "Anders" of 8.
    void lesen_gruppe() {
        quelle(*d, {{s("id"), qint64(3)}, {s("eigene_nummer"), s(" AB-1")}, {s("bezeichnung"), s("")},
                    {s("ean"), Wert()}, {s("wichtig"), qint64(0)}, {s("eigener_preis"), Wert()},
                    {s("marke"), s(" ")}});
        quelle(*d, {{s("id"), qint64(5)}, {s("eigene_nummer"), s("X-9")}, {s("bezeichnung"), s("Fremd")},
                    {s("eigener_preis"), 1.0}});
        quelle(*d, {{s("id"), qint64(7)}, {s("eigene_nummer"), s("ab-1")}, {s("bezeichnung"), s("Milch 1 l")},
                    {s("ean"), s("400")}, {s("wichtig"), Wert()}, {s("eigener_preis"), Wert()},
                    {s("marke"), s("Hof")}});
        quelle(*d, {{s("id"), qint64(8)}, {s("eigene_nummer"), s("AB-1\t")}, {s("bezeichnung"), s("Anders")},
                    {s("wichtig"), qint64(1)}, {s("eigener_preis"), 4.99}, {s("bild_url"), s("https://b/1.png")}});

        const auto r = d->gruppen_stammdaten(s("ab-1"));
        QVERIFY(r);
        // The number is returned as the first source stores it, leading blank included, and not in
        // the form that was asked for.
        QCOMPARE(r->eigene_nummer, s(" AB-1"));
        QCOMPARE(r->ids, (QList<qint64>{3, 7, 8}));
        QCOMPARE(r->bezeichnung, s("Milch 1 l"));
        QCOMPARE(r->ean, s("400"));
        QCOMPARE(r->marke, s(" "));  // blanks count as present
        QCOMPARE(r->bild_url, s("https://b/1.png"));
        QCOMPARE(r->notiz, s(""));
        // The sources 3 and 7 have no price, so the one of 8 is found. A group without any price
        // gives an empty optional, not 0.
        QCOMPARE(r->eigener_preis, std::optional<double>(4.99));
        // One marked source is enough: the group holds 0, NULL and 1.
        QVERIFY(r->wichtig);
        // None of the sources was given price basis, rate or flag, so these three are the
        // defaults.
        QCOMPARE(r->vk_preisbasis, s("brutto"));
        QCOMPARE(r->mwst_satz, 19.0);
        QCOMPARE(r->mwst_auto, qint64(1));

        quelle(*d, {{s("eigene_nummer"), s("P-1")}, {s("wichtig"), qint64(0)}});
        const auto ohne = d->gruppen_stammdaten(s("P-1"));
        QCOMPARE(ohne->eigener_preis, std::optional<double>());
        QVERIFY(!ohne->wichtig);
    }

    void lesen_vorgaben_data() {
        QTest::addColumn<Wert>("basis");
        QTest::addColumn<Wert>("satz");
        QTest::addColumn<Wert>("flag");
        QTest::addColumn<QString>("basis_erwartet");
        QTest::addColumn<double>("satz_erwartet");
        QTest::addColumn<qint64>("flag_erwartet");
        QTest::newRow("NULL") << Wert() << Wert() << Wert() << s("brutto") << 19.0 << qint64(1);
        // Empty text is not treated like NULL throughout: basis and flag fall back to their
        // defaults, but the rate becomes 0.0 and not 19.0.
        QTest::newRow("leer") << Wert(s("")) << Wert(s("")) << Wert(s("")) << s("brutto") << 0.0 << qint64(1);
        // Stored values come back as they are: "Netto" keeps its capital, and the zeros count as
        // values and not as missing.
        QTest::newRow("gespeichert") << Wert(s("Netto")) << Wert(0.0) << Wert(qint64(0)) << s("Netto") << 0.0
                                     << qint64(0);
        QTest::newRow("Zahlentext") << Wert(s("netto")) << Wert(s("7")) << Wert(qint64(1)) << s("netto") << 7.0
                                    << qint64(1);
    }
    void lesen_vorgaben() {
        QFETCH(Wert, basis);
        QFETCH(Wert, satz);
        QFETCH(Wert, flag);
        quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("vk_preisbasis"), basis}, {s("mwst_satz"), satz},
                    {s("mwst_auto"), flag}});
        // A second source with other values must not be read.
        quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("vk_preisbasis"), s("x")}, {s("mwst_satz"), 5.0},
                    {s("mwst_auto"), qint64(0)}});
        // Unlike the texts, these three come from the first source alone, even where it holds
        // NULL: the row "NULL" expects 19.0 and not the 5.0 of the second source.
        const auto r = d->gruppen_stammdaten(s("A-1"));
        QFETCH(QString, basis_erwartet);
        QFETCH(double, satz_erwartet);
        QFETCH(qint64, flag_erwartet);
        QCOMPARE(r->vk_preisbasis, basis_erwartet);
        QCOMPARE(r->mwst_satz, satz_erwartet);
        QCOMPARE(r->mwst_auto, flag_erwartet);
    }

    // ---- full writer

    void setzen_abgelehnt_data() {
        QTest::addColumn<Wert>("neu");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("leer") << Wert(s("")) << s("Die eigene Artikelnummer darf nicht leer sein.");
        QTest::newRow("Blanks") << Wert(s(" \t ")) << s("Die eigene Artikelnummer darf nicht leer sein.");
        QTest::newRow("kein Wert") << Wert() << s("Die eigene Artikelnummer darf nicht leer sein.");
        // "a-2" and " A-2 " both mean the existing group A-2, since the check for a taken number
        // ignores case and outer blanks. Otherwise a rename could merge two groups unnoticed.
        QTest::newRow("fremde Gruppe") << Wert(s("a-2")) << s("Diese Artikelnummer wird bereits verwendet.");
        QTest::newRow("fremde Gruppe mit Blanks") << Wert(s(" A-2 ")) << s("Diese Artikelnummer wird bereits verwendet.");
    }
    void setzen_abgelehnt() {
        QFETCH(Wert, neu);
        QFETCH(QString, meldung);
        quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("bezeichnung"), s("Eins")}});
        quelle(*d, {{s("eigene_nummer"), s("A-2")}, {s("bezeichnung"), s("Zwei")}});
        const QString vorher = abbild(*d);
        // Caught by hand because the message is compared too, not just the type of the exception.
        try {
            // The new bezeichnung is valid by itself; it must not be stored when the number is
            // refused.
            d->gruppen_stammdaten_setzen(s("A-1"), {{s("eigene_nummer"), neu}, {s("bezeichnung"), s("Neu")}});
            QFAIL("keine Ablehnung");
        } catch (const basis::Eingabefehler& e) {
            QCOMPARE(e.meldung(), meldung);
        }
        QVERIFY(!d->con.in_transaktion());
        QCOMPARE(abbild(*d), vorher);
    }

    // The full writer replaces the whole record on every source of the group. The new number
    // differs from the old one only in case and blanks, so it belongs to the same group and is not
    // refused as taken.
    void setzen_umbenennen() {
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("a-1")}, {s("notiz"), s("alt")}, {s("eigener_preis"), 2.0},
                                     {s("url"), s("https://www.shop-a.test/1")}, {s("faktor"), 6.0}});
        const qint64 b = quelle(*d, {{s("eigene_nummer"), s(" A-1")}, {s("notiz"), s("alt")},
                                     {s("url"), s("https://www.shop-b.test/1")}});
        const qint64 fremd = quelle(*d, {{s("eigene_nummer"), s("B-1")}, {s("notiz"), s("bleibt")}});
        // Own tier prices are stored under the number as text. The row shows that a rename of the
        // group leaves them under the old spelling.
        d->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('a-1', 10, 1.5)");
        d->con.commit();

        // The number is stored trimmed, as "A-1". The url is passed as well, although it belongs
        // to the single source, and has to be ignored.
        const Werte werte{{s("eigene_nummer"), s("  A-1 ")}, {s("bezeichnung"), s("Milch")},
                          {s("bereich"), s("Molkerei")}, {s("eigener_preis"), 2.49},
                          {s("vk_preisbasis"), s("netto")}, {s("mwst_satz"), 7.0},
                          {s("ean"), s("")}, {s("marke"), s("Hof")}, {s("hersteller_nr"), s("")},
                          {s("inhalt"), s("")}, {s("wichtig"), qint64(1)}, {s("url"), s("https://x")}};
        QCOMPARE(d->gruppen_stammdaten_setzen(s("a-1"), werte), 2);
        // The writer commits by itself; the caller has nothing left to do.
        QVERIFY(!d->con.in_transaktion());
        for (const qint64 id : {a, b}) {
            QCOMPARE(spalte(*d, id, "eigene_nummer"), Wert(s("A-1")));
            QCOMPARE(spalte(*d, id, "bezeichnung"), Wert(s("Milch")));
            QCOMPARE(spalte(*d, id, "eigener_preis"), Wert(2.49));
            QCOMPARE(spalte(*d, id, "vk_preisbasis"), Wert(s("netto")));
            QCOMPARE(spalte(*d, id, "wichtig"), Wert(qint64(1)));
            QCOMPARE(spalte(*d, id, "notiz"), Wert());  // not passed: NULL
        }
        // Per-source columns stay; other groups stay; nothing else follows the number.
        QCOMPARE(spalte(*d, a, "url"), Wert(s("https://www.shop-a.test/1")));
        QCOMPARE(spalte(*d, a, "faktor"), Wert(6.0));
        QCOMPARE(spalte(*d, fremd, "notiz"), Wert(s("bleibt")));
        // The price went from 2.0 to 2.49 without a history row: this writer does not record price
        // changes, while the partial writer and eigenen_preis_setzen do.
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM vk_verlauf")), qint64(0));
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM eigene_staffel WHERE eigene_nummer = 'a-1'")), qint64(1));
        // The snapshot of a changed identity is not asked for: EAN, number and content stayed empty.
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM produkt_snapshot")), qint64(0));
    }

    void setzen_unbekannte_gruppe() {
        quelle(*d, {{s("eigene_nummer"), s("")}, {s("bezeichnung"), s("ohne Nummer")}});
        const QString vorher = abbild(*d);
        QCOMPARE(d->gruppen_stammdaten_setzen(s("Z-9"), {{s("eigene_nummer"), s("Z-9")}}), 0);
        // An empty number must not select the source without a number, or all such sources would
        // be overwritten together.
        QCOMPARE(d->gruppen_stammdaten_setzen(s(""), {{s("eigene_nummer"), s("Z-9")}}), 0);
        QCOMPARE(abbild(*d), vorher);
    }

    // EAN, manufacturer number and content make up the identity of a product, and a change to one
    // of them confirms a snapshot for each source of the group. A new bezeichnung alone does not.
    void setzen_identitaet_data() {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<qint64>("bestaetigt");
        QTest::newRow("nur Bezeichnung") << s("bezeichnung") << s("Neu") << qint64(0);
        // Equal to the stored "400" after trimming, so the identity has not changed.
        QTest::newRow("EAN mit Blanks") << s("ean") << s(" 400 ") << qint64(0);
        QTest::newRow("EAN anders") << s("ean") << s("401") << qint64(2);
        QTest::newRow("Herstellernummer anders") << s("hersteller_nr") << s("h-2") << qint64(2);
        // Case counts in this comparison: "1 l" and "1 L" are different contents, although article
        // numbers are matched without regard to case.
        QTest::newRow("Inhalt nur Gross") << s("inhalt") << s("1 L") << qint64(2);
    }
    void setzen_identitaet() {
        QFETCH(QString, feld);
        QFETCH(QString, neu);
        QFETCH(qint64, bestaetigt);
        const Werte basis{{s("bezeichnung"), s("Alt")}, {s("ean"), s("400")}, {s("hersteller_nr"), s("h-1")},
                          {s("inhalt"), s("1 l")}};
        for (int i = 0; i < 2; ++i) {
            Werte zeile = basis;
            zeile.emplace_back(s("eigene_nummer"), s("A-1"));
            quelle(*d, zeile);
        }
        Werte werte = basis;
        werte.emplace_back(s("eigene_nummer"), s("A-1"));
        // Swaps the value of the tested field only. The full writer sets missing keys to NULL, so
        // the other identity fields have to be passed unchanged, or they would count as changed
        // themselves.
        for (auto& [n, w] : werte)
            if (n == feld)
                w = neu;
        QCOMPARE(d->gruppen_stammdaten_setzen(s("A-1"), werte), 2);
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM produkt_snapshot")), bestaetigt);
        // Two rows could also belong to one source; the distinct count proves one for each.
        if (bestaetigt)
            QCOMPARE(anzahl(*d, s("SELECT count(DISTINCT artikel_id) FROM produkt_snapshot")), qint64(2));
    }

    // ---- partial writer

    // The change writer writes the keys given and nothing else: two sources whose other
    // columns differ keep them; nothing given writes nothing and counts the group.
    void aendern_nur_gegebenes() {
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("nummer_schluessel"), s("a-1")},
                                     {s("bezeichnung"), s("Erste")}, {s("mwst_satz"), 7.0}, {s("notiz"), s("n1")}});
        const qint64 b = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("nummer_schluessel"), s("a-1")},
                                     {s("bezeichnung"), s("Zweite")}, {s("mwst_satz"), 19.0}, {s("ean"), s("4001")}});
        const QString vorher = abbild(*d);
        // With nothing to write the size of the group is still returned, unlike
        // gruppen_stammdaten_teilsetzen, which gives 0 in that case.
        QCOMPARE(d->gruppen_stammdaten_aendern(s("A-1"), {}), 2);
        QCOMPARE(abbild(*d), vorher);
        // This writer may also change the number, and it moves both sources, so the group stays
        // together under "A-2".
        QCOMPARE(d->gruppen_stammdaten_aendern(s("a-1"), {{s("notiz"), s("neu")}, {s("eigene_nummer"), s("A-2")}}), 2);
        for (const qint64 id : {a, b}) {
            QCOMPARE(spalte(*d, id, "notiz"), Wert(s("neu")));
            QCOMPARE(spalte(*d, id, "eigene_nummer"), Wert(s("A-2")));
        }
        QCOMPARE(spalte(*d, a, "bezeichnung"), Wert(s("Erste")));
        QCOMPARE(spalte(*d, b, "bezeichnung"), Wert(s("Zweite")));
        QCOMPARE(spalte(*d, a, "mwst_satz"), Wert(7.0));
        QCOMPARE(spalte(*d, b, "mwst_satz"), Wert(19.0));
        QCOMPARE(spalte(*d, b, "ean"), Wert(s("4001")));
        // The number may be left out, but if it is given it must not be blank, as in the full
        // writer.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, d->gruppen_stammdaten_aendern(s("A-2"), {{s("eigene_nummer"), s(" ")}}));
    }

    // The compare of a source write is SQLite's IS: NULL is NULL, an integer equals the same
    // real, the empty text is no NULL, letter case counts; columns no editor writes are not
    // compared; a gone source gives nothing.
    void spalten_abweichend_data() {
        QTest::addColumn<QString>("spalte");
        QTest::addColumn<Wert>("gespeichert");
        QTest::addColumn<Wert>("gelesen");
        QTest::addColumn<bool>("abweichend");
        QTest::newRow("NULL und NULL") << s("bezeichnung") << Wert() << Wert() << false;
        QTest::newRow("NULL und leer") << s("bezeichnung") << Wert() << Wert(s("")) << true;
        QTest::newRow("gleicher Text") << s("bezeichnung") << Wert(s("Kaffee")) << Wert(s("Kaffee")) << false;
        QTest::newRow("Großschreibung") << s("bezeichnung") << Wert(s("Kaffee")) << Wert(s("kaffee")) << true;
        QTest::newRow("ganz und Komma") << s("mwst_satz") << Wert(qint64(19)) << Wert(19.0) << false;
        QTest::newRow("anderer Satz") << s("mwst_satz") << Wert(19.0) << Wert(7.0) << true;
        // The values 1.0 and 2.0 do differ, but the last read price is not a column an editor
        // writes, so it is not reported.
        QTest::newRow("nicht bearbeitbar") << s("letzter_preis") << Wert(1.0) << Wert(2.0) << false;
    }
    void spalten_abweichend() {
        QFETCH(QString, spalte);
        QFETCH(Wert, gespeichert);
        QFETCH(Wert, gelesen);
        QFETCH(bool, abweichend);
        const qint64 id = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {spalte, gespeichert}});
        const std::optional<QStringList> ergebnis = d->artikel_spalten_abweichend(id, {{spalte, gelesen}});
        QVERIFY(ergebnis);
        // An existing source without differences gives an empty list, whereas a deleted one gives
        // no list at all. Callers have to keep the two apart.
        QCOMPARE(*ergebnis, abweichend ? QStringList{spalte} : QStringList{});
        d->artikel_loeschen(id);
        QVERIFY(!d->artikel_spalten_abweichend(id, {{spalte, gelesen}}));
    }

    // A rate that cannot be read as a number is dropped silently here. The bulk writer throws for
    // such a value instead.
    void teilsetzen_nichts_zu_tun_data() {
        QTest::addColumn<Wert>("satz");
        QTest::newRow("Text") << Wert(s("sieben"));
        QTest::newRow("kein Wert") << Wert();
    }
    void teilsetzen_nichts_zu_tun() {
        QFETCH(Wert, satz);
        quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("mwst_satz"), 19.0}});
        const QString vorher = abbild(*d);
        // Neither key is one this writer accepts: the url belongs to the single source, and the
        // number cannot be changed this way. Nothing is left to write, hence 0 and no transaction.
        QCOMPARE(d->gruppen_stammdaten_teilsetzen(s("A-1"), {{s("url"), s("https://x")}, {s("eigene_nummer"), s("B")}}), 0);
        QCOMPARE(d->gruppen_stammdaten_teilsetzen(s("A-1"), {{s("mwst_satz"), satz}}), 0);
        QVERIFY(!d->con.in_transaktion());
        QCOMPARE(abbild(*d), vorher);
    }

    void teilsetzen_normiert_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<Wert>("wert");
        QTest::addColumn<Wert>("gespeichert");
        // Rates are limited to the range 0 to 100 before storing: 250 becomes 100 and -5 becomes
        // 0.
        QTest::newRow("Satz 250") << s("mwst_satz") << Wert(250.0) << Wert(100.0);
        QTest::newRow("Satz -5") << s("mwst_satz") << Wert(qint64(-5)) << Wert(0.0);
        QTest::newRow("Satz Text 7") << s("mwst_satz") << Wert(s("7")) << Wert(7.0);
        // NaN compares false with everything, so the outcome depends on how the limits are
        // written; 100 is the expected result. SQLite would turn a bound NaN into NULL.
        QTest::newRow("Satz NaN") << s("mwst_satz") << Wert(std::numeric_limits<double>::quiet_NaN()) << Wert(100.0);
        // Only the exact lower-case "netto" is kept. Anything else, "NETTO" and NULL included, is
        // stored as "brutto".
        QTest::newRow("Basis NETTO") << s("vk_preisbasis") << Wert(s("NETTO")) << Wert(s("brutto"));
        QTest::newRow("Basis kein Wert") << s("vk_preisbasis") << Wert() << Wert(s("brutto"));
        QTest::newRow("Basis netto") << s("vk_preisbasis") << Wert(s("netto")) << Wert(s("netto"));
        // The other columns are stored as given: no reduction to 0 or 1 here, and no trimming of
        // the note in the next row.
        QTest::newRow("wichtig unveraendert") << s("wichtig") << Wert(qint64(5)) << Wert(qint64(5));
        QTest::newRow("Notiz wie gegeben") << s("notiz") << Wert(s(" x ")) << Wert(s(" x "));
    }
    void teilsetzen_normiert() {
        QFETCH(QString, schluessel);
        QFETCH(Wert, wert);
        QFETCH(Wert, gespeichert);
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("A-1")}});
        // Spelled differently from the first source, and the call uses a third spelling; both rows
        // must still be found.
        const qint64 b = quelle(*d, {{s("eigene_nummer"), s("a-1 ")}});
        QCOMPARE(d->gruppen_stammdaten_teilsetzen(s(" A-1"), {{schluessel, wert}, {s("url"), s("https://x")}}), 2);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        QCOMPARE(spalte(*d, a, schluessel.toLatin1().constData()), gespeichert);
        QCOMPARE(spalte(*d, b, schluessel.toLatin1().constData()), gespeichert);
        QCOMPARE(spalte(*d, a, "url"), Wert(s("https://www.shop-a.test/p")));
    }

    void teilsetzen_verlauf_data() {
        QTest::addColumn<Wert>("alt");
        QTest::addColumn<Wert>("neu");
        QTest::addColumn<bool>("zeile");
        // A history row needs an old and a new price that are both numbers and differ by more than
        // a small threshold. A step of 0.01 counts, 0.0001 does not.
        QTest::newRow("geaendert") << Wert(4.99) << Wert(5.0) << true;
        // The text is read as a number before comparing, so it counts like 5.0.
        QTest::newRow("als Text") << Wert(4.99) << Wert(s("5.00")) << true;
        QTest::newRow("winzig") << Wert(5.0) << Wert(5.0001) << false;
        QTest::newRow("gleich") << Wert(5.0) << Wert(5.0) << false;
        QTest::newRow("kein neuer Preis") << Wert(4.99) << Wert() << false;
        QTest::newRow("kein alter Preis") << Wert() << Wert(5.0) << false;
        // The text is no price and leaves no history, but it is still stored as it stands.
        QTest::newRow("keine Zahl") << Wert(4.99) << Wert(s("teuer")) << false;
    }
    void teilsetzen_verlauf() {
        QFETCH(Wert, alt);
        QFETCH(Wert, neu);
        QFETCH(bool, zeile);
        // The first source has no price. The old price has to be found on the second one, together
        // with that source's basis "netto", not the "brutto" of this row.
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("eigener_preis"), Wert()},
                                     {s("vk_preisbasis"), s("brutto")}});
        quelle(*d, {{s("eigene_nummer"), s("a-1")}, {s("eigener_preis"), alt}, {s("vk_preisbasis"), s("netto")}});
        // The stored basis of the old price goes into the history, even when the same call changes it.
        QCOMPARE(d->gruppen_stammdaten_teilsetzen(s("a-1 "), {{s("eigener_preis"), neu}, {s("vk_preisbasis"), s("brutto")}}),
                 2);
        // The REAL column takes a number text as its number.
        const auto zahl = db::als_zahl(neu);
        QCOMPARE(spalte(*d, a, "eigener_preis"), zahl ? Wert(*zahl) : neu);
        const auto reihen = d->con.abfrage(u"SELECT eigene_nummer, zeitpunkt, vk, basis FROM vk_verlauf");
        QCOMPARE(reihen.size(), size_t(zeile ? 1 : 0));
        if (zeile) {
            // The history takes the number as the caller wrote it, trailing blank included; the
            // sources store "A-1" and "a-1".
            QCOMPARE(reihen[0][0], Wert(s("a-1 ")));
            QCOMPARE(reihen[0][1], Wert(s("2026-03-01T08:30:15")));
            // The history keeps the price that was replaced, not the new one.
            QCOMPARE(reihen[0][2], alt);
            QCOMPARE(reihen[0][3], Wert(s("netto")));
        }
    }

    // A failing update takes its history row with it, also past a later unrelated commit.
    void teilsetzen_fehler_rollt_zurueck() {
        quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("eigener_preis"), 4.0}});
        // Makes any update of artikel fail, after the writers have had the chance to insert their
        // history row. TEMP ties the trigger to this connection.
        d->con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE UPDATE ON artikel BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, d->gruppen_stammdaten_teilsetzen(s("A-1"), {{s("eigener_preis"), 5.0}}));
        // The single source of this test has id 1. This writer has to undo its history row in the
        // same way.
        QVERIFY_THROWS_EXCEPTION(db::SqlFehler, d->eigenen_preis_setzen({1}, 6.0));
        d->con.ausfuehren(u"DROP TRIGGER sperre");
        // An unrelated write. If a failed call had left its transaction open, the pending history
        // row would become permanent here.
        d->einstellung_setzen(s("irgendwas"), s("1"));
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM vk_verlauf")), qint64(0));
        QCOMPARE(spalte(*d, 1, "eigener_preis"), Wert(4.0));
    }

    void prioritaet() {
        // The first source is spelled "P-1" and the other two "p-1"; all three form one group.
        for (int i = 0; i < 3; ++i)
            quelle(*d, {{s("eigene_nummer"), i ? s("p-1") : s("P-1")}});
        quelle(*d, {{s("eigene_nummer"), s("P-2")}});
        QCOMPARE(d->gruppen_prioritaet_setzen(s("P-1"), true), 3);
        // Counted over the whole table, so it also proves that P-2 was not marked.
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM artikel WHERE wichtig = 1")), qint64(3));
        QVERIFY(d->gruppen_stammdaten(s("p-1"))->wichtig);
        QCOMPARE(d->gruppen_prioritaet_setzen(s("p-1 "), false), 3);
        // The three that were reset plus P-2, which was never marked.
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM artikel WHERE wichtig = 0")), qint64(4));
        QCOMPARE(d->gruppen_prioritaet_setzen(s("X"), true), 0);
        QVERIFY(!d->con.in_transaktion());
    }

    // ---- effective VAT

    void mwst_effektiv_data() {
        QTest::addColumn<Wert>("flag");
        QTest::addColumn<Wert>("satz");
        QTest::addColumn<Wert>("bereich");
        QTest::addColumn<double>("erwartet");
        // While the flag asks for the automatic rate, the bereich decides and the stored rate is
        // ignored: Molkerei gives 7 although 19 is stored.
        QTest::newRow("auto ermaessigt") << Wert(qint64(1)) << Wert(19.0) << Wert(s("Molkerei")) << 7.0;
        // An empty or missing bereich gets the standard rate, again without regard to the stored
        // 7.
        QTest::newRow("auto leer") << Wert(qint64(1)) << Wert(7.0) << Wert(s("")) << 19.0;
        QTest::newRow("auto Bereich NULL") << Wert(qint64(1)) << Wert(7.0) << Wert() << 19.0;
        QTest::newRow("fest 7") << Wert(qint64(0)) << Wert(7.0) << Wert(s("Haushalt")) << 7.0;
        // A fixed rate that is missing gives the standard 19 and does not fall back to the reduced
        // rate of the bereich. An unreadable text gives the same.
        QTest::newRow("fest NULL") << Wert(qint64(0)) << Wert() << Wert(s("Obst")) << 19.0;
        // Zero is a real rate and must not be taken for a missing one.
        QTest::newRow("fest 0") << Wert(qint64(0)) << Wert(0.0) << Wert(s("Obst")) << 0.0;
        // Empty text counts as 0.0, as it does when the record of a group is read.
        QTest::newRow("fest leer") << Wert(qint64(0)) << Wert(s("")) << Wert(s("Obst")) << 0.0;
        // Reading does not limit the rate; that happens in the partial and the bulk writer. A
        // value stored by other means is used as it is.
        QTest::newRow("fest 150 ungekappt") << Wert(qint64(0)) << Wert(150.0) << Wert() << 150.0;
        QTest::newRow("fest Text") << Wert(qint64(0)) << Wert(s("7.5")) << Wert() << 7.5;
        QTest::newRow("fest unlesbar") << Wert(qint64(0)) << Wert(s("sieben")) << Wert(s("Obst")) << 19.0;
        // Only zero, as a number or as the text "0", makes the rate fixed. NULL, empty text and 2
        // all mean automatic, so Obst gives 7 and the stored 5 is ignored.
        QTest::newRow("Flag NULL") << Wert() << Wert(5.0) << Wert(s("Obst")) << 7.0;
        QTest::newRow("Flag leer") << Wert(s("")) << Wert(5.0) << Wert(s("Obst")) << 7.0;
        QTest::newRow("Flag Text 0") << Wert(s("0")) << Wert(5.0) << Wert(s("Obst")) << 5.0;
        QTest::newRow("Flag 2") << Wert(qint64(2)) << Wert(5.0) << Wert(s("Obst")) << 7.0;
    }
    void mwst_effektiv() {
        QFETCH(Wert, flag);
        QFETCH(Wert, satz);
        QFETCH(Wert, bereich);
        QFETCH(double, erwartet);
        // The three ways in must agree: single values, a database row and a map. The row has
        // passed through SQLite's column types, the other two have not.
        QCOMPARE(Datenbank::_mwst_effektiv(flag, satz, bereich), erwartet);
        // The same through a stored row and through a map.
        const qint64 id = quelle(*d, {{s("eigene_nummer"), s("A")}, {s("mwst_auto"), flag}, {s("mwst_satz"), satz},
                                      {s("bereich"), bereich}});
        const auto zeile = d->con.erste(u"SELECT mwst_auto, mwst_satz, bereich FROM artikel WHERE id = ?", {id});
        QCOMPARE(Datenbank::_mwst_effektiv(*zeile), erwartet);
        QCOMPARE(Datenbank::_mwst_effektiv(std::map<QString, Wert>{{s("mwst_auto"), flag}, {s("mwst_satz"), satz},
                                                                   {s("bereich"), bereich}}),
                 erwartet);
    }

    // A column the query did not select counts as missing and does not raise an error. Without the
    // flag the rate is automatic, so the stored fixed 5.0 is not used, and without a bereich it is
    // the standard rate.
    void mwst_effektiv_fehlende_spalten() {
        quelle(*d, {{s("eigene_nummer"), s("A")}, {s("bereich"), s("Obst")}, {s("mwst_auto"), qint64(0)},
                    {s("mwst_satz"), 5.0}});
        QCOMPARE(Datenbank::_mwst_effektiv(*d->con.erste(u"SELECT id FROM artikel")), 19.0);
        QCOMPARE(Datenbank::_mwst_effektiv(*d->con.erste(u"SELECT bereich FROM artikel")), 7.0);
        QCOMPARE(Datenbank::_mwst_effektiv(std::map<QString, Wert>{}), 19.0);
        // The master-data record stands in for a row.
        QCOMPARE(Datenbank::_mwst_effektiv(*d->gruppen_stammdaten(s("A"))), 5.0);
        // The active rules decide the automatic rate.
        steuer::regeln_setzen(basis::json_lesen(R"({"standard": 20, "ermaessigt": 10, "ermaessigte_bereiche": ["obst"]})"));
        // The rules name "obst" in lower case and the source stores "Obst", so the match ignores
        // case. The same row gave 7.0 a few lines above.
        QCOMPARE(Datenbank::_mwst_effektiv(*d->con.erste(u"SELECT bereich FROM artikel")), 10.0);
    }

    // ---- bulk selection

    void auswahl_leer() {
        quelle(*d, {{s("eigene_nummer"), s("A")}});
        quelle(*d, {{s("eigene_nummer"), s("")}});
        // No ids, only a missing id, ids that do not exist, and source 2, which has no number and
        // so belongs to no group. Each case gives an empty selection without starting values.
        const std::vector<std::vector<std::optional<qint64>>> faelle{{}, {std::nullopt}, {99, 100}, {2}};
        for (const auto& ids : faelle) {
            const auto a = d->preisangaben_auswahl(ids);
            QVERIFY(a.nummern.isEmpty());
            QVERIFY(a.ids.isEmpty());
            QVERIFY(!a.ausgang);
        }
    }

    void auswahl_gruppen() {
        // alle_artikel order: sortierung first.
        const qint64 x = quelle(*d, {{s("eigene_nummer"), s("ab-1")}, {s("sortierung"), qint64(2)},
                                     {s("quell_preisbasis"), Wert()}});
        const qint64 y = quelle(*d, {{s("eigene_nummer"), s(" AB-1")}, {s("sortierung"), qint64(1)},
                                     {s("quell_preisbasis"), s("auto")}, {s("mwst_satz"), qint64(19)}});
        const qint64 z = quelle(*d, {{s("eigene_nummer"), s("Ab-1\t")}, {s("sortierung"), qint64(3)}});
        const qint64 fremd = quelle(*d, {{s("eigene_nummer"), s("C-1")}, {s("sortierung"), qint64(0)},
                                         {s("vk_preisbasis"), s("netto")}});
        // Missing and repeated ids are dropped.
        const auto a = d->preisangaben_auswahl(std::vector<std::optional<qint64>>{x, std::nullopt, y, x});
        // One entry per group, in the spelling of the selected source that comes first by
        // sortierung: y with 1, before x with 2.
        QCOMPARE(a.nummern, QStringList{s(" AB-1")});
        // The selection grows to the whole group: z was not selected but shares the number, and
        // the bulk writer would change it too.
        QCOMPARE(a.ids, (QList<qint64>{y, x, z}));
        QVERIFY(a.ausgang);
        QCOMPARE(a.ausgang->vk_preisbasis, std::optional<QString>(s("brutto")));
        QCOMPARE(a.ausgang->mwst_satz, std::optional<double>(19.0));  // 19 and 19.0 are one value
        QCOMPARE(a.ausgang->quell_preisbasis, std::optional<QString>(s("auto")));  // NULL counts as "auto"

        const auto b = d->preisangaben_auswahl(QList<qint64>{z, fremd});
        // The spelling is that of the selected z, not of y, which comes earlier in the same group.
        // C-1 leads because its sortierung is 0.
        QCOMPARE(b.nummern, (QStringList{s("C-1"), s("Ab-1\t")}));
        QCOMPARE(b.ids, (QList<qint64>{fremd, y, x, z}));
        // The groups disagree, "netto" against "brutto", so there is no common starting value.
        QCOMPARE(b.ausgang->vk_preisbasis, std::optional<QString>());
    }

    void auswahl_gemischt() {
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("A")}, {s("vk_preisbasis"), s("netto")},
                                     {s("mwst_satz"), 7.0}, {s("quell_preisbasis"), s("netto")}});
        quelle(*d, {{s("eigene_nummer"), s("a")}, {s("vk_preisbasis"), s("Netto")}, {s("mwst_satz"), Wert()},
                    {s("quell_preisbasis"), s("netto")}});
        // Only one source is selected, but the starting values are taken over its whole group, so
        // the second source can make them mixed.
        const auto r = d->preisangaben_auswahl(QList<qint64>{a});
        // Compared exactly: "netto" and "Netto" are two values.
        QCOMPARE(r.ausgang->vk_preisbasis, std::optional<QString>());
        QCOMPARE(r.ausgang->mwst_satz, std::optional<double>());
        QCOMPARE(r.ausgang->quell_preisbasis, std::optional<QString>(s("netto")));
    }

    // ---- bulk write

    void gruppen_setzen_nichts_zu_tun() {
        quelle(*d, {{s("eigene_nummer"), s("A")}});
        const QString vorher = abbild(*d);
        // Only the exact lower-case words are accepted; "Netto" is dropped, and then nothing is
        // left to write.
        QCOMPARE(d->preisangaben_gruppen_setzen({s("A")}, s("Netto")), 0);
        // Empty text and a missing rate mean "leave as it is", and "AUTO" is not one of the
        // accepted words.
        QCOMPARE(d->preisangaben_gruppen_setzen({s("A")}, s(""), Wert(), s("AUTO")), 0);
        QCOMPARE(d->preisangaben_gruppen_setzen({}, s("netto"), 7.0, s("auto")), 0);
        // Blank and missing numbers name no group, so sources without a number cannot be changed
        // in bulk.
        QCOMPARE(d->preisangaben_gruppen_setzen({s("  "), QString()}, s("netto")), 0);
        QVERIFY(!d->con.in_transaktion());
        // A decimal comma is not read as a number. The call is refused as a whole, so the valid
        // "netto" is not stored either.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, d->preisangaben_gruppen_setzen({s("A")}, s("netto"), Wert(s("7,5"))));
        QVERIFY(!d->con.in_transaktion());
        QCOMPARE(abbild(*d), vorher);
    }

    void gruppen_setzen_werte_data() {
        QTest::addColumn<QString>("vk");
        QTest::addColumn<Wert>("satz");
        QTest::addColumn<QString>("quell");
        QTest::addColumn<Wert>("vk_erwartet");
        QTest::addColumn<Wert>("satz_erwartet");
        QTest::addColumn<Wert>("quell_erwartet");
        // The two empty texts leave both bases at their defaults, "brutto" and "auto"; only the
        // rate is written.
        QTest::newRow("nur Satz") << s("") << Wert(qint64(7)) << s("") << Wert(s("brutto")) << Wert(7.0)
                                  << Wert(s("auto"));
        // The same limits as in the partial writer: -5 becomes 0, and the text "250" in the next
        // row is read as a number and becomes 100.
        QTest::newRow("Satz negativ") << s("") << Wert(-5.0) << s("") << Wert(s("brutto")) << Wert(0.0)
                                      << Wert(s("auto"));
        QTest::newRow("Satz 250 als Text") << s("") << Wert(s("250")) << s("") << Wert(s("brutto")) << Wert(100.0)
                                           << Wert(s("auto"));
        QTest::newRow("alles") << s("netto") << Wert(16.0) << s("brutto") << Wert(s("netto")) << Wert(16.0)
                               << Wert(s("brutto"));
        // An unknown basis is skipped by itself and does not stop the valid quell_preisbasis from
        // being written.
        QTest::newRow("Basis falsch, Quelle gut") << s("Brutto") << Wert() << s("netto") << Wert(s("brutto"))
                                                  << Wert(19.0) << Wert(s("netto"));
    }
    void gruppen_setzen_werte() {
        QFETCH(QString, vk);
        QFETCH(Wert, satz);
        QFETCH(QString, quell);
        for (const char* n : {"A-1", "a-1 ", " A-1"})
            quelle(*d, {{s("eigene_nummer"), s(n)}, {s("mwst_satz"), 19.0}, {s("mwst_auto"), qint64(1)}});
        const qint64 fremd = quelle(*d, {{s("eigene_nummer"), s("B-1")}, {s("mwst_satz"), 19.0}});
        // Both numbers name the same group of three. The count is of rows, so naming the group
        // twice gives 3 and not 6.
        QCOMPARE(d->preisangaben_gruppen_setzen({s("a-1"), s(" A-1 ")}, vk, satz, quell), 3);
        QVERIFY(!d->con.in_transaktion());
        QFETCH(Wert, vk_erwartet);
        QFETCH(Wert, satz_erwartet);
        QFETCH(Wert, quell_erwartet);
        for (qint64 id = 1; id <= 3; ++id) {
            QCOMPARE(spalte(*d, id, "vk_preisbasis"), vk_erwartet);
            QCOMPARE(spalte(*d, id, "mwst_satz"), satz_erwartet);
            QCOMPARE(spalte(*d, id, "quell_preisbasis"), quell_erwartet);
            // The bulk writer leaves the flag alone. As long as it is 1, _mwst_effektiv keeps
            // using the automatic rate, and the rate just written has no effect yet.
            QCOMPARE(spalte(*d, id, "mwst_auto"), Wert(qint64(1)));
        }
        QCOMPARE(spalte(*d, fremd, "mwst_satz"), Wert(19.0));
    }

    // Selection and write use the one key: forms beyond A-Z and plain blanks (a capital
    // umlaut, a tab) are reached by both, and the count is exactly the rows written.
    void auswahl_und_schreiben_gleiche_zeilen() {
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("äpfel-1")}});
        quelle(*d, {{s("eigene_nummer"), s("ÄPFEL-1")}});
        quelle(*d, {{s("eigene_nummer"), s("Äpfel-1\t")}});
        // "STRASSE" and "straße" are one group only under full case folding, which turns ß into
        // ss; simple lower-casing would keep them apart.
        quelle(*d, {{s("eigene_nummer"), s("STRASSE")}});
        quelle(*d, {{s("eigene_nummer"), s("straße")}});
        quelle(*d, {{s("eigene_nummer"), s("anders")}});
        // Source 4 is "STRASSE". The two ids stand for two groups: three spellings of "äpfel-1"
        // and two of "strasse", five rows in all.
        const auto auswahl = d->preisangaben_auswahl(QList<qint64>{a, 4});
        QCOMPARE(auswahl.ids.size(), 5);
        const int geschrieben = d->preisangaben_gruppen_setzen(auswahl.nummern, s("netto"));
        QCOMPARE(geschrieben, 5);
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM artikel WHERE vk_preisbasis = 'netto'")), qint64(geschrieben));
        // The sixth source belongs to neither group and keeps its default.
        QCOMPARE(spalte(*d, 6, "vk_preisbasis"), Wert(s("brutto")));
    }

    void gruppen_setzen_viele_nummern() {
        // One recursive statement creates all 40000 rows; the quelle() helper would commit once
        // for each of them.
        d->con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, url) WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r "
            u"WHERE n < 40000) SELECT 'N-' || n, 'https://www.shop-a.test/' || n FROM r");
        d->con.commit();
        QStringList nummern;
        for (int i = 1; i <= 40000; ++i)
            nummern << QStringLiteral("n-%1").arg(i);
        // More numbers than SQLite's usual limit of 32766 bound parameters, so a statement with
        // one placeholder per number would fail. The numbers are also passed in lower case, and
        // each must still find its row.
        QCOMPARE(d->preisangaben_gruppen_setzen(nummern, QString(), 7.0), 40000);
    }

    // ---- own price with history

    void eigener_preis() {
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("eigener_preis"), 10.0},
                                     {s("vk_preisbasis"), s("netto")}});
        const qint64 b = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("eigener_preis"), 10.0},
                                     {s("vk_preisbasis"), s("netto")}});
        const qint64 c = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("eigener_preis"), 10.0}});
        // The return value is the number of ids passed, so the repeated a and the unknown 999
        // count too.
        QCOMPARE(d->eigenen_preis_setzen({a, b, a, 999}, 10.01), 4);
        QVERIFY(!d->con.in_transaktion());
        auto reihen = d->con.abfrage(u"SELECT eigene_nummer, zeitpunkt, vk, basis FROM vk_verlauf ORDER BY id");
        // The sources a and b agree in number, old price and basis, so they share one history row
        // instead of writing the same fact twice.
        QCOMPARE(reihen.size(), size_t(1));
        QCOMPARE(reihen[0][0], Wert(s("A-1")));
        QCOMPARE(reihen[0][1], Wert(s("2026-03-01T08:30:15")));
        QCOMPARE(reihen[0][2], Wert(10.0));
        QCOMPARE(reihen[0][3], Wert(s("netto")));
        QCOMPARE(spalte(*d, a, "eigener_preis"), Wert(10.01));
        QCOMPARE(spalte(*d, c, "eigener_preis"), Wert(10.0));  // only the given sources
        QCOMPARE(spalte(*d, a, "vk_preisbasis"), Wert(s("netto")));

        // The same price again writes nothing; a small step under the threshold neither.
        QCOMPARE(d->eigenen_preis_setzen({a, b}, 10.01), 2);
        // The step is far below the threshold for a history row. The return value is still 2,
        // because it does not depend on whether the price changed.
        QCOMPARE(d->eigenen_preis_setzen({a, b}, 10.0100001), 2);
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM vk_verlauf")), qint64(1));
        // Clearing writes no history.
        QCOMPARE(d->eigenen_preis_setzen({a}, std::nullopt), 1);
        // No price is stored as NULL and not as 0, so the next price finds no old one to record.
        QCOMPARE(spalte(*d, a, "eigener_preis"), Wert());
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM vk_verlauf")), qint64(1));
        // A source without own price gets one, without history.
        QCOMPARE(d->eigenen_preis_setzen({a}, 3.0), 1);
        QCOMPARE(anzahl(*d, s("SELECT count(*) FROM vk_verlauf")), qint64(1));
        QCOMPARE(d->eigenen_preis_setzen({}, 3.0), 0);
    }

    void eigener_preis_schreibweisen() {
        // Here the spelling matters: "A-1" and "a-1" are one group elsewhere, but the history
        // keeps a row for each form of the number.
        const qint64 a = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("eigener_preis"), 10.0}});
        const qint64 b = quelle(*d, {{s("eigene_nummer"), s("a-1")}, {s("eigener_preis"), 10.0}});
        // The old price is no number, so there is nothing to record for this source, yet it still
        // gets the new price. That leaves two history rows for three sources.
        const qint64 c = quelle(*d, {{s("eigene_nummer"), s("A-1")}, {s("eigener_preis"), s("zehn")}});
        QCOMPARE(d->eigenen_preis_setzen({a, b, c}, 12.0), 3);
        const auto reihen = d->con.abfrage(u"SELECT eigene_nummer, vk FROM vk_verlauf ORDER BY id");
        QCOMPARE(reihen.size(), size_t(2));
        QCOMPARE(reihen[0][0], Wert(s("A-1")));
        QCOMPARE(reihen[1][0], Wert(s("a-1")));
        QCOMPARE(spalte(*d, c, "eigener_preis"), Wert(12.0));
    }
};

// Needs no display, as it runs on a QCoreApplication. The .moc include has to follow the class,
// since the generated code refers to its full definition.
QTEST_GUILESS_MAIN(TestStammdaten)
#include "test_stammdaten.moc"
