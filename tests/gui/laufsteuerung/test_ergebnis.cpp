// The result handler of the price run control: the value map and evidence list of a reading,
// the tier rules, the two stops (access failure, product identity), the plausibility check,
// healing and price choice, automatic tier values and learned template variants, promotion,
// access status, receipts, image address and history length, and the rule that one result
// is stored whole or not at all.

#include "basis/json.h"
#include "basis/uhr.h"
#include "bilder/bilder.h"
#include "db/datenbank.h"
#include "http/http.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/laufsteuerung.h"
#include "shopzugang/shopzugang.h"

#include "bib/datenordner.h"
#include "bib/testweb.h"
#include "bib/werte.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using db::Wert;
using laufsteuerung::Laufsteuerung;

namespace {

// Test literals hold umlauts and the euro sign as UTF-8 bytes, so they are decoded explicitly.
// u8() goes the other way, because the Json values take std::string while the handler and the
// store take QString.
QString s(const char* t) { return QString::fromUtf8(t); }
std::string u8(const QString& t) { return t.toUtf8().toStdString(); }

// A run that reads nothing: the test hands its results to the handler.
class Testlauf : public lauf::Abfragelauf {
public:
    using lauf::Abfragelauf::Abfragelauf;
    void starten() override {}
    // The override records the request and does not call the base class, so asking for a halt
    // changes nothing in the run. Calls are kept in order and with repeats, which lets tests check
    // both the first entry and the number of requests.
    void gruppe_anhalten(const QVariant& artikel_id, const QString& grund) override {
        angehalten.emplace_back(artikel_id.toLongLong(), grund);
    }
    std::vector<std::pair<qint64, QString>> angehalten;
};

// Builds one field record as the handler receives it. Text, number and status are independent, so
// a test can pair a text with no number, or a failure status with a text that was still read. A
// non-empty ausweichweg is the selector that delivered the value in place of the field's own;
// after an accepted reading the handler writes it into the field as the new selector.
Json ergebnis(qint64 feld_id, const QString& wert, std::optional<double> zahl = std::nullopt,
              const QString& status = QStringLiteral("ok"), const QString& ausweichweg = QString()) {
    Json r = Json::object();
    r["feld_id"] = feld_id;
    r["wert"] = u8(wert);
    // A missing number stays in the record as JSON null instead of dropping the key, and the
    // currency follows it: EUR with a number, null without one.
    r["zahl"] = zahl ? Json(*zahl) : Json(nullptr);
    r["waehrung"] = zahl ? Json("EUR") : Json(nullptr);
    r["status"] = u8(status);
    r["ausweichweg"] = u8(ausweichweg);
    return r;
}

// The page record with every fact empty but the given ones.
Json seite(std::initializer_list<std::pair<const char*, const char*>> fakten = {}) {
    // The page record travels in the same list as the field records and is told apart by a text in
    // feld_id where a field has its numeric id. All keys are set to empty first, so a test names
    // just the facts it is about.
    Json r = Json::object();
    r["feld_id"] = "__aktion__";
    r["wert"] = "";
    r["zahl"] = nullptr;
    r["waehrung"] = nullptr;
    r["status"] = "ok";
    r["ausweichweg"] = "";
    for (const char* k : {"streichpreis", "aktion_text", "staffel", "staffelpreis", "staffelmenge", "produktname",
                          "marke", "gtin", "haendler_nr", "hersteller_nr", "inhalt", "produktbild", "seitenstatus"})
        r[k] = "";
    r["login_sichtbar"] = false;
    r["konto_angemeldet"] = false;
    // Runs last so that a given fact replaces its empty default. The assignment copies the text
    // into the Json, which is why callers may pass c_str() of a temporary: it lives until the end
    // of the full call expression.
    for (const auto& [k, v] : fakten) r[k] = v;
    return r;
}

// With a name in vorlage the handler takes that template name over as it is (bekannte_variante).
// With an empty one it derives a name from the field layout of the source and stores a variant
// (gelernte_variante).
Json reparatur(const QString& vorlage) {
    Json r = Json::object();
    r["feld_id"] = "__reparatur__";
    r["vorlage"] = u8(vorlage);
    r["felder"] = Json::array();
    r["status"] = "ok";
    r["wert"] = "";
    r["zahl"] = nullptr;
    r["waehrung"] = nullptr;
    r["ausweichweg"] = "";
    return r;
}

// Appending entry by entry gives an array whatever the count, so a single record becomes an array
// of one and is not mistaken for the record itself.
Json liste(std::initializer_list<Json> eintraege) {
    Json l = Json::array();
    for (const Json& e : eintraege) l.push_back(e);
    return l;
}

// A complete receipt record. The percentage fits the two prices: (3.99 - 2.49) / 2.49 = 60.241 %.
// preisbeleg_fehler uses a record without prices as the counterpart.
Json beleg_satz() {
    return Json{{"alter_preis", 2.49}, {"neuer_preis", 3.99}, {"aenderung_prozent", 60.241}, {"waehrung", "EUR"},
                {"url", "https://www.shop.test/p"}, {"titel", "Milch"}, {"text", ""}, {"modus", "bild"}};
}

// Compared as a whole with the stored status, so any change of wording in the handler shows up in
// metro_regel and staffelvorlage_aus_feldern.
const QString METRO = s("Metro-Staffelpreis nicht vollständig bestätigt (Mengen und Preise fehlen oder sind unvollständig)");

}  // namespace

// Each test function, and each row of a data-driven one, gets a new store, clock, message label
// and handler from init(), so no state passes from one to the next; the test web alone is shared.
// Tests feed record lists into _ergebnis() and then check two places: the rows in the store and
// the in-memory sets of the run behind stand(). Both have to agree, also after an error.
class TestErgebnis : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Testweb> web;
    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<QLabel> meldung;
    // The handler receives the address of this pointer, not the run itself. A run set later by
    // lauf_starten() is therefore seen by the handler already built in init(), and a QPointer
    // turns null by itself when its object is destroyed.
    QPointer<QObject> laufzeiger;
    std::unique_ptr<Laufsteuerung> st;
    // Ids of the default source and its two fields, set anew in init(): preis is a price field
    // with the selector .preis, marke a plain field with .marke. A local variable of the same name
    // hides them, as in preiswahl().
    qint64 a = 0;
    qint64 preis = 0;
    qint64 marke = 0;

    // The new source starts with the status 'ok' and no price. A test that expects 'ok' after a
    // rollback thus sees this inserted value, not a result. The commit matters: without it the row
    // would belong to an open transaction, and a rollback in the handler would remove the source
    // as well.
    qint64 quelle(const QString& url, const QString& nummer = QStringLiteral("A1"),
                  const QString& profil = QStringLiteral("Standard")) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, bezeichnung, browserprofil, letzter_status) "
                           u"VALUES (?, ?, 'Milch', ?, 'ok')",
                           {nummer, url, profil});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // The selector is a Wert so that a test can store null, which the layout signature keeps apart
    // from an empty text. The status is left to the column default, and tests recognise an
    // untouched field by 'neu'.
    qint64 feld(qint64 artikel, const QString& name, const Wert& selektor, bool ist_preis) {
        // The number of fields the source already has becomes the sort position, so fields keep
        // the order of creation: preis gets 0, marke 1, the next one 2. The expected layout text
        // in gelernte_variante lists them in this order.
        const qint64 stelle = db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ?", {artikel})).value_or(0);
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung) "
                           u"VALUES (?, ?, ?, '', ?, ?)",
                           {artikel, name, selektor, qint64(ist_preis ? 1 : 0), stelle});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Gives a field an earlier reading, which the plausibility check then uses as its reference.
    // The text 'alt' is a marker: finding it afterwards in letzter_wert shows the field kept its
    // value, finding it in vorheriger_wert shows it was moved on. An absent number is stored as
    // null.
    void feldstand(qint64 id, std::optional<double> letzte, std::optional<double> vorherige = std::nullopt) {
        db->con.ausfuehren(u"UPDATE feld SET letzte_zahl = ?, vorherige_zahl = ?, letzter_wert = 'alt', "
                           u"letzter_status = 'ok' WHERE id = ?",
                           {letzte ? Wert(*letzte) : Wert(), vorherige ? Wert(*vorherige) : Wert(), id});
        db->con.commit();
    }
    // A column name cannot be bound as an SQL parameter, so it is put into the text; the id is
    // bound. An id of 0 stands for the default source, which works because SQLite hands out row
    // ids from 1 upwards.
    Wert spalte(const char* name, qint64 id = 0) {
        return db->con.wert(QStringLiteral("SELECT %1 FROM artikel WHERE id = ?").arg(s(name)), {id ? id : a});
    }
    Wert feldspalte(const char* name, qint64 id) {
        return db->con.wert(QStringLiteral("SELECT %1 FROM feld WHERE id = ?").arg(s(name)), {id});
    }
    // Takes the newest history row by id and not by time, since the test clock need not move
    // between two results. A null column comes back as JSON null.
    Json verlaufsjson(const char* spalte_name, qint64 id = 0) {
        const Wert w = db->con.wert(
            QStringLiteral("SELECT %1 FROM verlauf WHERE artikel_id = ? ORDER BY id DESC LIMIT 1").arg(s(spalte_name)),
            {id ? id : a});
        if (db::ist_null(w)) return nullptr;
        return basis::json_lesen(u8(db::als_text(w)));
    }
    Json werte(qint64 id = 0) { return verlaufsjson("werte_json", id); }
    // The evidence column holds an object, with the list itself under "felder". Entries follow the
    // order of the field records, so tests address them by index.
    Json nachweise(qint64 id = 0) { return verlaufsjson("nachweis_json", id)["felder"]; }
    // Null or a value that is no whole number yields -1, which keeps "nothing there" distinct from
    // a real count of 0.
    qint64 zahl(QStringView sql, const std::vector<Wert>& p = {}) { return db::als_ganz(db->con.wert(sql, p)).value_or(-1); }
    const laufsteuerung::Laufstand& stand() { return st->stand(); }
    QString zugang(const QString& domain) { return shopzugang::_shopzugang_rohstatus(*db, domain, s("Standard")); }

    // A fake run over postings of two retailers, held in the frame's run pointer.
    Testlauf* lauf_starten(const std::vector<std::pair<qint64, QString>>& posten) {
        // The postings keep the order given here, and gelernte_variante addresses them by that
        // index through vorlagen(). Each one carries the profile "Standard" and an empty field
        // list, whatever the stored source says; an id may even have no row in the store.
        Json p = Json::array();
        for (const auto& [id, url] : posten)
            p.push_back(Json{{"artikel", Json{{"id", id}, {"url", u8(url)}, {"eigene_nummer", "X"}}},
                             {"felder", Json::array()},
                             {"profil", "Standard"}});
        auto* l = new Testlauf(p, 2500, 45, 800, 9000, st.get());
        // From here on the handler finds the run, because init() gave it the address of this
        // pointer. A test that never calls lauf_starten() works with a null run.
        laufzeiger = l;
        return l;
    }

private slots:
    // Runs once before all tests. Of the two pictures served, bild_wird_geholt expects /a.png to
    // be fetched and /b.png never to be asked for.
    void initTestCase() {
        // Picture fetches of adopted image addresses go to the local test web only.
        web = std::make_unique<testbib::Testweb>();
        http::netzhaken_setzen(web->proxy_adresse(), web->ca_pem());
        QImage bild(20, 20, QImage::Format_RGB32);
        // A QImage created from a size has undefined pixels, so it is filled before it is written
        // as PNG into the buffer.
        bild.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer puffer(&bytes);
        puffer.open(QIODevice::WriteOnly);
        bild.save(&puffer, "PNG");
        // The handlers run long after this function has returned, so they capture the picture
        // bytes by value. A reference to the local array would dangle at the first request.
        for (const char* pfad : {"/a.png", "/b.png"})
            web->handler(s("www.bild.test"), s(pfad), [bytes](const testbib::Anfrage&) {
                testbib::Antwort a;
                a.koerper = bytes;
                a.kopf.setzen(QStringLiteral("Content-Type"), QStringLiteral("image/png"));
                return a;
            });
    }
    void cleanupTestCase() {
        // The hook is cleared before the test web goes away, so that no request can still be sent
        // to a proxy that has stopped.
        http::netzhaken_setzen(QString(), QByteArray());
        web.reset();
    }
    // The order follows the dependencies: data folder and clock come first, then the store, then
    // the label and the run pointer, and last the handler that is given pointers to them. The
    // source and its fields are inserted through the finished store. The start time of the clock
    // returns as the expected vorlage_geprueft in bekannte_variante.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        db = std::make_unique<Datenbank>();
        meldung = std::make_unique<QLabel>();
        laufzeiger = nullptr;
        laufsteuerung::Anbindung an;
        an.db = db.get();
        an.meldung = meldung.get();
        // Passes the address of the member, so the handler looks up the current run each time
        // instead of holding a copy of the null set above.
        an.lauf = &laufzeiger;
        st = std::make_unique<Laufsteuerung>(an);
        a = quelle(s("https://www.shop.test/p/1"));
        preis = feld(a, s("Preis"), s(".preis"), true);
        marke = feld(a, s("Marke"), s(".marke"), false);
    }
    // Reverse order of init(). The handler goes first because it holds raw pointers to the label
    // and the store, and the store goes before the folder that was set up ahead of it.
    void cleanup() {
        st.reset();
        meldung.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- Value map and evidence list

    void wertekarte_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("feldwert");
        QTest::addColumn<bool>("mit_feld");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("feld ok gewinnt") << s("ok") << s("Feldmarke") << true << s("Feldmarke");
        // What counts is that a field record is present, not that it has content: an empty field
        // value still displaces the "Seitenmarke" of the page.
        QTest::newRow("feld ok leer gewinnt") << s("ok") << s("") << true << s("");
        // A failed field still enters the stored values with what it read.
        QTest::newRow("feld fehlgeschlagen") << s("Element nicht gefunden") << s("") << true << s("");
        // Only without a record for the field does the page fact get in, and then with its outer
        // blanks removed: "  Seitenmarke " is stored as "Seitenmarke".
        QTest::newRow("feld nicht gelesen") << s("ok") << s("") << false << s("Seitenmarke");
    }
    void wertekarte() {
        QFETCH(QString, status);
        QFETCH(QString, feldwert);
        QFETCH(bool, mit_feld);
        QFETCH(QString, erwartet);
        // The gtin has no field here, so it enters the map from the page in every row, under the
        // key "EAN". This shows that the field's precedence applies per name and not to the page
        // record as a whole.
        Json e = liste({ergebnis(preis, s("3,99 €"), 3.99), seite({{"marke", "  Seitenmarke "}, {"gtin", "4001234567890"}})});
        if (mit_feld) e.push_back(ergebnis(marke, feldwert, std::nullopt, status));
        st->_ergebnis(a, e);
        const Json w = werte();
        QCOMPARE(s(w["Marke"].get<std::string>().c_str()), erwartet);
        QCOMPARE(w["EAN"], Json("4001234567890"));
        QVERIFY(stand()._lauf_bearbeitet_ids.contains(a));
    }

    void marktzuordnung_wartet() {
        // A source waiting for its own query after a market assignment is left alone.
        lauf_starten({{a, s("https://www.shop.test/p/1")}});
        // Marks the source before its result comes in. The handler then returns without touching
        // anything, so even a good price of 3,99 € leaves no history row and no entry in the run's
        // sets.
        st->_marktzuordnung_gespeichert(a);
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray());
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99)}));
        QVERIFY(!stand()._lauf_bearbeitet_ids.contains(a));
        QVERIFY(stand()._lauf_erfolgreich_ids.isEmpty());
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf"), qint64(0));
        QCOMPARE(feldspalte("letzter_status", preis), Wert(s("neu")));
        // The receipt stays queued here, unlike in the tests where a result is handled and the
        // queue is empty afterwards.
        QCOMPARE(stand()._preisbelege_offen.size(), std::size_t(1));
    }

    // A result without any field record. The status text of blanks is trimmed to nothing and so
    // does not stop the reading. The lone tier price has no quantity beside it: it is kept as
    // evidence, trimmed to "5,99 €", but does not reach the value map.
    void nur_seitenfakten() {
        st->_ergebnis(a, liste({seite({{"produktname", "Milch 1 l"}, {"seitenstatus", "   "}, {"staffelpreis", " 5,99 € "}})}));
        QCOMPARE(spalte("letzter_status"), Wert(s("ok")));  // blanks are a normal page
        const Json w = werte();
        // Compares the whole map, so an additional key, such as a tier price, would fail as well.
        QCOMPARE(w, (Json{{"Bezeichnung beim Händler", "Milch 1 l"}}));
        QCOMPARE(nachweise(), liste({Json{{"name", "Automatischer Staffelpreis"}, {"preisstelle", "@produktdaten"},
                                          {"status", "ok"}, {"wert", "5,99 €"}}}));
    }

    // The repair record leaves no evidence entry, while a field read twice gets one entry per
    // record. Five field records and three non-empty page facts make eight entries.
    void nachweisliste() {
        const qint64 ohne = feld(a, s("Notiz"), s(""), false);
        const qint64 zweit = feld(a, s("Marke"), s(".marke2"), false);
        st->_ergebnis(a, liste({reparatur(s("X")), ergebnis(preis, s("3,99 €"), 3.99, s("ok"), s(".alt")),
                                ergebnis(marke, s("Bio"), std::nullopt, s("Element nicht gefunden")),
                                ergebnis(ohne, s("n")), ergebnis(marke, s("Erste")), ergebnis(zweit, s("Zweite")),
                                seite({{"seitenstatus", ""}, {"staffelpreis", "5,99 €"}, {"staffelmenge", "10"},
                                       {"aktion_text", "Aktion"}})}));
        const Json n = nachweise();
        QCOMPARE(n.size(), std::size_t(8));
        auto e = [](const char* name, const char* wert, const char* status, const char* stelle) {
            return Json{{"name", name}, {"preisstelle", stelle}, {"status", status}, {"wert", wert}};
        };
        // The place shown is the selector that delivered the value: ".alt" from the record, not
        // the field's own ".preis". Entries without a fallback show the field's selector, and
        // Notiz shows an empty one.
        QCOMPARE(n[0], e("Preis", "3,99 €", "ok", ".alt"));
        QCOMPARE(n[1], e("Marke", "Bio", "Element nicht gefunden", ".marke"));
        QCOMPARE(n[2], e("Notiz", "n", "ok", ""));
        QCOMPARE(n[3], e("Marke", "Erste", "ok", ".marke"));
        QCOMPARE(n[4], e("Marke", "Zweite", "ok", ".marke2"));
        // Page facts follow after the fields in an order of their own. aktion_text was given last
        // in the call and still comes first.
        QCOMPARE(n[5], e("Aktionshinweis", "Aktion", "ok", "@produktdaten"));
        QCOMPARE(n[6], e("Automatischer Staffelpreis", "5,99 €", "ok", "@produktdaten"));
        QCOMPARE(n[7], e("Automatische Staffelmenge", "10", "ok", "@produktdaten"));
        // The later of two fields of one name holds the value.
        QCOMPARE(werte()["Marke"], Json("Zweite"));
    }

    // --- Tier rules

    void markierte_staffelmenge() {
        // The price selector points at the second table row, while the quantity selector reads the
        // whole column. The handler picks the matching part: from "1 Stück | 10 Stück | 50 Stück"
        // the second, "10 Stück", is stored.
        const qint64 sp = feld(a, s("Staffelpreis"), s("table tr.bulk_tier_row:nth-of-type(2) td.preis"), true);
        const qint64 sm = feld(a, s("Staffelmenge"), s("table td.menge"), false);
        const qint64 klein = feld(a, s("staffelmenge"), s(".m2"), false);
        st->_ergebnis(a, liste({ergebnis(preis, s("5,99 €"), 5.99), ergebnis(sp, s("4,99 €"), 4.99),
                                ergebnis(sm, s("1 Stück | 10 Stück | 50 Stück")), ergebnis(klein, s("x"))}));
        QCOMPARE(feldspalte("letzter_wert", sm), Wert(s("10 Stück")));
        // The field name is matched regardless of case, and its own reading "x" is replaced by the
        // quantity of the marked row.
        QCOMPARE(feldspalte("letzter_wert", klein), Wert(s("10 Stück")));
        QCOMPARE(werte()["Staffelmenge"], Json("10 Stück"));
        QCOMPARE(nachweise()[2]["wert"], Json("10 Stück"));
    }

    void markierte_staffelmenge_abgelehnt() {
        // On the rejection path the evidence shows the quantity as read.
        const qint64 sp = feld(a, s("Staffelpreis"), s("table tr.bulk_tier_row:nth-of-type(2) td.preis"), true);
        const qint64 sm = feld(a, s("Staffelmenge"), s("table td.menge"), false);
        // The page status rejects the reading, so the quantity keeps all its parts in the evidence
        // instead of being cut down to "10 Stück". The field itself takes over the page status.
        st->_ergebnis(a, liste({ergebnis(sp, s("4,99 €"), 4.99), ergebnis(sm, s("1 Stück | 10 Stück")),
                                seite({{"seitenstatus", "Sicherheitsabfrage des Händlers aktiv"}})}));
        QCOMPARE(nachweise()[1]["wert"], Json("1 Stück | 10 Stück"));
        QCOMPARE(feldspalte("letzter_status", sm), Wert(s("Sicherheitsabfrage des Händlers aktiv")));
    }

    void metro_regel_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("seitenstatus");
        QTest::addColumn<QString>("auto_preise");
        QTest::addColumn<QString>("auto_mengen");
        QTest::addColumn<bool>("feldstaffel");
        QTest::addColumn<bool>("preis_ok");
        QTest::addColumn<QString>("erwartet");
        const QString m = s("https://www.metro.de/p/1");
        // Two page tiers, 5,99 € from 1 and 4,99 € from 10, satisfy the tier rule even without a
        // price. The status is then the price field's own failure and not the tier message.
        QTest::newRow("seite zwei stufen") << m << s("Staffelpreis") << s("") << s("5,99 €|4,99 €") << s("1|10") << false
                                           << false << s("Preis nicht gefunden");
        // A single tier, here from the fields with 8,99 € from 10 pieces, is enough only together
        // with a price that was read. The next row takes the price away and gets the tier message.
        QTest::newRow("eine stufe mit preis") << m << s("Staffelpreis") << s("") << s("") << s("") << true << true << s("ok");
        QTest::newRow("eine stufe ohne preis") << m << s("Staffelpreis") << s("") << s("") << s("") << true << false << METRO;
        QTest::newRow("keine stufe") << m << s("Staffelpreis") << s("") << s("") << s("") << false << true << METRO;
        // A page status is decided before the tier rule, so the missing tiers are not reported on
        // top of it.
        QTest::newRow("seitenstatus zuerst") << m << s("Staffelpreis") << s("Sicherheitsabfrage des Händlers aktiv") << s("")
                                             << s("") << false << true << s("Sicherheitsabfrage des Händlers aktiv");
        // The rule depends on the domain and on a template that expects tiers. This row changes
        // the first condition, the next one the second, and both accept a page without tiers.
        QTest::newRow("andere domain") << s("https://www.makro.de/p/1") << s("Staffelpreis") << s("") << s("") << s("")
                                       << false << true << s("ok");
        QTest::newRow("keine staffelvorlage") << m << s("") << s("") << s("") << s("") << false << true << s("ok");
    }
    void metro_regel() {
        QFETCH(QString, url);
        QFETCH(QString, vorlage);
        QFETCH(QString, seitenstatus);
        QFETCH(QString, auto_preise);
        QFETCH(QString, auto_mengen);
        QFETCH(bool, feldstaffel);
        QFETCH(bool, preis_ok);
        QFETCH(QString, erwartet);
        db->con.ausfuehren(u"UPDATE artikel SET url = ?, vorlage_name = ? WHERE id = ?", {url, vorlage, a});
        db->con.commit();
        Json e = liste({preis_ok ? ergebnis(preis, s("9,99 €"), 9.99)
                                 : ergebnis(preis, s(""), std::nullopt, s("Preis nicht gefunden"))});
        if (feldstaffel) {
            // Both tier fields are created as non-price fields, so the field preis stays the only
            // one that supplies the status and price of the source.
            const qint64 sp = feld(a, s("Staffelpreis"), s(".sp"), false);
            const qint64 sm = feld(a, s("Staffelmenge"), s(".sm"), false);
            e.push_back(ergebnis(sp, s("8,99 €")));
            e.push_back(ergebnis(sm, s("ab 10 Stück")));
        }
        // The texts from u8() are temporaries. They last until the end of this statement, and by
        // then seite() has copied them into the record.
        e.push_back(seite({{"seitenstatus", u8(seitenstatus).c_str()},
                           {"staffelpreis", u8(auto_preise).c_str()},
                           {"staffelmenge", u8(auto_mengen).c_str()}}));
        st->_ergebnis(a, e);
        QCOMPARE(spalte("letzter_status"), Wert(erwartet));
    }

    void staffelvorlage_aus_feldern() {
        // Without a template name a price field "Staffelpreis" expects a tier page, a
        // non-price field "Staffelmenge" does not.
        db->con.ausfuehren(u"UPDATE artikel SET url = 'https://www.metro.de/p/2' WHERE id = ?", {a});
        db->con.commit();
        const qint64 sm = feld(a, s("Staffelmenge"), s(".sm"), false);
        st->_ergebnis(a, liste({ergebnis(preis, s("9,99 €"), 9.99), ergebnis(sm, s(""))}));
        QCOMPARE(spalte("letzter_status"), Wert(s("ok")));
        // The same result list is handed over a second time; only this field is new, and it has no
        // record of its own in the list. So it is the stored fields of the source that decide
        // whether a tier page is expected, not the fields that were read.
        feld(a, s("Staffelpreis"), s(".sp"), true);
        st->_ergebnis(a, liste({ergebnis(preis, s("9,99 €"), 9.99), ergebnis(sm, s(""))}));
        QCOMPARE(spalte("letzter_status"), Wert(METRO));
    }

    // --- Stops

    void gemeinsamer_zugriffsfehler() {
        const qint64 b = quelle(s("https://shop.test/p/2"), s("B1"));
        const qint64 c = quelle(s("https://www.shop.test/p/3"), s("C1"), s("Markt"));
        const qint64 anders = quelle(s("https://www.anders.test/p/4"), s("D1"));
        Testlauf* l = lauf_starten({{a, s("https://www.shop.test/p/1")}, {b, s("https://shop.test/p/2")}});
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray("jpeg"));
        const QString grund = s("Anmeldung/Sitzung abgelaufen");
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), seite({{"seitenstatus", "Anmeldung/Sitzung abgelaufen"}})}));
        st->_ergebnis(b, liste({seite({{"seitenstatus", "Vorabtest angehalten: gemeinsamer Zugriffsfehler – Anmeldung"}})}));
        // Recognised in capitals too: the second access problem below belongs to the profile
        // "Markt", which only this source has.
        st->_ergebnis(c, liste({seite({{"seitenstatus", "ZUGRIFF VERWEIGERT"}})}));
        st->_ergebnis(anders, liste({seite({{"seitenstatus", "Sicherheitsabfrage des Händlers aktiv"}})}));

        // Three of the four results ask the run for a halt. The request carries the source id and
        // the page status as reason, and is made even for a source that is not among the run's
        // postings.
        QCOMPARE(l->angehalten.size(), std::size_t(3));
        QCOMPARE(l->angehalten[0], std::make_pair(a, grund));
        const auto probleme = stand()._lauf_zugangsprobleme.werte();
        QCOMPARE(probleme.size(), std::size_t(2));  // one per (domain, profile)
        QCOMPARE(probleme[0], (Json{{"domain", "shop.test"}, {"profil", "Standard"}, {"url", "https://www.shop.test/p/1"},
                                    {"grund", u8(grund)}}));
        QCOMPARE(probleme[1]["profil"], Json("Markt"));
        QCOMPARE(zugang(s("shop.test")), s("problem"));
        // The security query of this shop makes its source a problem, but records no access
        // problem for the domain.
        QCOMPARE(zugang(s("anders.test")), s(""));
        for (qint64 id : {a, b, c, anders}) QVERIFY(stand()._lauf_problem_ids.contains(id));
        QVERIFY(stand()._lauf_auffaellig_ids.isEmpty());
        QVERIFY(stand()._lauf_erfolgreich_ids.isEmpty());

        QCOMPARE(spalte("letzter_status"), Wert(grund));
        // The price of 3,99 € that was read beside the page status is not taken over, and the
        // value map holds nothing but the status.
        QCOMPARE(spalte("letzter_preis"), Wert());
        QCOMPARE(werte(), (Json{{"Seitenstatus", u8(grund)}}));
        QCOMPARE(feldspalte("letzter_status", preis), Wert(grund));
        // This field had no record in the result. The page status is nevertheless written to all
        // fields of the source, while their values stay as they were.
        QCOMPARE(feldspalte("letzter_status", marke), Wert(grund));
        QCOMPARE(feldspalte("letzter_wert", preis), Wert());
        // The evidence shows the fields as read.
        QCOMPARE(nachweise()[0]["status"], Json("ok"));
        QCOMPARE(nachweise()[0]["wert"], Json("3,99 €"));
        // The queued receipt is dropped together with the rejected reading and not stored, so it
        // cannot attach itself to a later result of the same source.
        QVERIFY(stand()._preisbelege_offen.empty());
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM preisbeleg"), qint64(0));
        QVERIFY(!db->con.in_transaktion());
    }

    void zugriffsfehler_ohne_quelle() {
        Testlauf* l = lauf_starten({{a, s("https://www.shop.test/p/1")}});
        // The source disappears while the run still carries it. The halt is still asked for, but
        // with no stored source no access problem is recorded, neither for the run nor for the
        // domain.
        db->con.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {a});
        db->con.commit();
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray());
        st->_ergebnis(a, liste({seite({{"seitenstatus", "Anmeldung erforderlich"}})}));
        QCOMPARE(l->angehalten.size(), std::size_t(1));
        QVERIFY(stand()._lauf_zugangsprobleme.leer());
        QCOMPARE(zugang(s("shop.test")), s(""));
        QVERIFY(stand()._lauf_problem_ids.contains(a));
        // Nothing is left to store it for, and that is no error.
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf"), qint64(0));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM preisbeleg"), qint64(0));
        QVERIFY(stand()._preisbelege_offen.empty());
        QCOMPARE(meldung->text(), s(""));

        const qint64 b = quelle(s("https://www.shop.test/p/2"), s("B1"));
        db->con.ausfuehren(u"DELETE FROM artikel WHERE id = ?", {b});
        db->con.commit();
        // The same case for an ordinary result; the field id 4711 has no row either. The source
        // counts as processed, but neither as a success nor as a problem, and no message appears.
        st->_ergebnis(b, liste({ergebnis(4711, s("3,99 €"), 3.99), seite({{"produktname", "Milch"}})}));
        QVERIFY(stand()._lauf_bearbeitet_ids.contains(b));
        QVERIFY(!stand()._lauf_erfolgreich_ids.contains(b));
        QVERIFY(!stand()._lauf_problem_ids.contains(b));
        QCOMPARE(meldung->text(), s(""));
        QVERIFY(!db->con.in_transaktion());
    }

    // The second page differs in number, name and brand alike. The reading is then blocked
    // although its price was read without error.
    void produktidentitaet() {
        // The first reading confirms the product; a page of another product blocks.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99),
                                seite({{"gtin", "4001234567890"}, {"produktname", "Vollmilch 1 l"}, {"marke", "Hof"}})}));
        QCOMPARE(spalte("letzter_status"), Wert(s("ok")));
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray());
        st->_ergebnis(a, liste({ergebnis(preis, s("1,99 €"), 1.99),
                                seite({{"gtin", "4009876543217"}, {"produktname", "Schraubenset 200 Teile"}, {"marke", "Werk"}})}));
        const QString status = db::als_text(spalte("letzter_status"));
        QVERIFY2(status.startsWith(s("Produktidentität prüfen: ")), qPrintable(status));
        // The price and the field's number remain at 3.99 from the confirmed product; the 1.99 of
        // the other page leaves no trace in them.
        QCOMPARE(spalte("letzter_preis"), Wert(3.99));
        QCOMPARE(werte(), (Json{{"Produktprüfung", u8(status)}}));
        QCOMPARE(feldspalte("letzter_status", preis), Wert(status));
        QCOMPARE(feldspalte("letzte_zahl", preis), Wert(3.99));
        QVERIFY(stand()._lauf_problem_ids.contains(a));
        // Unlike an access failure, an identity stop also marks the source as conspicuous and puts
        // it on the review list, with the full status text as the reason.
        QVERIFY(stand()._lauf_auffaellig_ids.contains(a));
        QCOMPARE(stand()._pruefliste.size(), std::size_t(1));
        QCOMPARE(stand()._pruefliste[0], std::make_pair(a, status));
        QVERIFY(stand()._preisbelege_offen.empty());
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM preisbeleg"), qint64(0));
        // The stop does not take the product snapshots away. The count is a lower bound, so the
        // number written per reading is left open.
        QVERIFY(zahl(u"SELECT COUNT(*) FROM produkt_snapshot WHERE artikel_id = ?", {a}) >= 2);
    }

    void produktwechsel_ohne_sperre() {
        // A changed pack size is reported for review but does not stop the reading.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99),
                                seite({{"produktname", "Vollmilch"}, {"inhalt", "1 l"}})}));
        // Only the pack size changes, from 1 l to 0,75 l, under the same product name. Success and
        // conspicuous are therefore both set here, whereas a price held for review excludes
        // success.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99),
                                seite({{"produktname", "Vollmilch"}, {"inhalt", "0,75 l"}})}));
        QCOMPARE(spalte("letzter_status"), Wert(s("ok")));
        QVERIFY(stand()._lauf_erfolgreich_ids.contains(a));
        QVERIFY(stand()._lauf_auffaellig_ids.contains(a));
        QCOMPARE(stand()._pruefliste.size(), std::size_t(1));
        QVERIFY2(stand()._pruefliste[0].second.contains(s("Inhalt")), qPrintable(stand()._pruefliste[0].second));
        QVERIFY(!stand()._lauf_problem_ids.contains(a));
    }

    // --- Plausibility, healing, price choice

    void plausibilitaet_data() {
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QString>("schwelle");
        QTest::addColumn<double>("letzte");
        QTest::addColumn<double>("vorherige");  // 0: none
        QTest::addColumn<double>("artikel_vorher");  // 0: none
        QTest::addColumn<QString>("staffelpreise");
        QTest::addColumn<double>("neu");
        QTest::addColumn<bool>("geprueft");
        // From 2.49 to 3.99 is a change of 60 %, above the threshold of 30, and no other reference
        // explains the new price, so it is held.
        QTest::newRow("sprung") << s("1") << s("30") << 2.49 << 0.0 << 0.0 << s("") << 3.99 << true;
        QTest::newRow("pruefung aus") << s("0") << s("30") << 2.49 << 0.0 << 0.0 << s("") << 3.99 << false;
        // Just "1" switches the check on; a text such as "True" counts as off.
        QTest::newRow("pruefung True") << s("True") << s("30") << 2.49 << 0.0 << 0.0 << s("") << 3.99 << false;
        // A threshold of 0 turns the check off instead of holding every change.
        QTest::newRow("schwelle 0") << s("1") << s("0") << 2.49 << 0.0 << 0.0 << s("") << 3.99 << false;
        // The comma makes the text unreadable as a number, so 30 applies and the rise from 10.0 to
        // 12.5, which is 25 %, passes. With the point in the next row the threshold is 12.5 and
        // the same rise is held.
        QTest::newRow("schwelle komma gilt als 30") << s("1") << s("12,5") << 10.0 << 0.0 << 0.0 << s("") << 12.5 << false;
        QTest::newRow("schwelle 12.5") << s("1") << s("12.5") << 10.0 << 0.0 << 0.0 << s("") << 12.5 << true;
        // 8.0 to 10.0 is exactly 25 %. The change has to exceed the threshold, so equality passes,
        // while 24.9 in the next row holds it.
        QTest::newRow("genau gleich") << s("1") << s("25") << 8.0 << 0.0 << 0.0 << s("") << 10.0 << false;
        QTest::newRow("knapp darueber") << s("1") << s("24.9") << 8.0 << 0.0 << 0.0 << s("") << 10.0 << true;
        // A price close to the one before the last counts as a return and passes: 3.98 and 3.99
        // differ by about 0.3 %. In the next row 3.90 is about 2 % away, which is too far.
        QTest::newRow("vorherige zahl") << s("1") << s("30") << 2.49 << 3.98 << 0.0 << s("") << 3.99 << false;
        QTest::newRow("vorherige zu weit") << s("1") << s("30") << 2.49 << 3.90 << 0.0 << s("") << 3.99 << true;
        // The previous price of the source serves as a further reference besides the numbers of
        // the field; 4.0 and 3.99 are close enough.
        QTest::newRow("artikel vorher") << s("1") << s("30") << 2.49 << 0.0 << 4.0 << s("") << 3.99 << false;
        // The new price is one of the tier prices shown on the page, which explains the jump from
        // 2.49 without a review.
        QTest::newRow("staffelpreis") << s("1") << s("30") << 2.49 << 0.0 << 0.0 << s("3,99 €|3,50 €") << 3.99 << false;
        // The amount matches, but a negative number is not accepted as a reference, so the jump
        // stays unexplained.
        QTest::newRow("negative referenz") << s("1") << s("30") << 2.49 << -3.99 << 0.0 << s("") << 3.99 << true;
        // Here feldstand() stores a last number of 0 and not null. Zero gives no base for a
        // percentage, and the price is accepted like a first one.
        QTest::newRow("erste lesung") << s("1") << s("30") << 0.0 << 0.0 << 0.0 << s("") << 3.99 << false;
    }
    void plausibilitaet() {
        QFETCH(QString, aktiv);
        QFETCH(QString, schwelle);
        QFETCH(double, letzte);
        QFETCH(double, vorherige);
        QFETCH(double, artikel_vorher);
        QFETCH(QString, staffelpreise);
        QFETCH(double, neu);
        QFETCH(bool, geprueft);
        db->einstellung_setzen(s("pruefung_aktiv"), aktiv);
        db->einstellung_setzen(s("pruefschwelle"), schwelle);
        // 0.0 is the table's sign for "none" in the two earlier prices and becomes an absent
        // value. The last number is passed on even when it is 0.
        feldstand(preis, letzte, vorherige != 0.0 ? std::optional<double>(vorherige) : std::nullopt);
        if (artikel_vorher != 0.0) {
            db->con.ausfuehren(u"UPDATE artikel SET vorheriger_preis = ? WHERE id = ?", {artikel_vorher, a});
            db->con.commit();
        }
        // Every row carries the fallback selector ".weg", so each of them also shows whether
        // healing took place: accepted prices adopt it, held ones keep ".preis".
        Json e = liste({ergebnis(preis, s("neu"), neu, s("ok"), s(".weg"))});
        if (!staffelpreise.isEmpty())
            e.push_back(seite({{"staffelpreis", u8(staffelpreise).c_str()}, {"staffelmenge", "1|10"}}));
        st->_ergebnis(a, e);
        QCOMPARE(feldspalte("letzter_status", preis), Wert(geprueft ? s("prüfen") : s("ok")));
        QCOMPARE(spalte("letzter_status"), Wert(geprueft ? s("prüfen") : s("ok")));
        QCOMPARE(stand()._lauf_auffaellig_ids.contains(a), geprueft);
        QCOMPARE(stand()._lauf_erfolgreich_ids.contains(a), !geprueft);
        QVERIFY(!stand()._lauf_problem_ids.contains(a));
        // A price held for review is not healed and keeps the field's value.
        QCOMPARE(feldspalte("selektor", preis), Wert(geprueft ? s(".preis") : s(".weg")));
        QCOMPARE(stand()._ausweichwege, geprueft ? 0 : 1);
        QCOMPARE(feldspalte("letzter_wert", preis), Wert(geprueft ? s("alt") : s("neu")));
        // A held price does not reach the source. Its price column is still null, because quelle()
        // sets none.
        QCOMPARE(spalte("letzter_preis"), geprueft ? Wert() : Wert(neu));
        QCOMPARE(nachweise()[0]["status"], Json(geprueft ? "prüfen" : "ok"));
    }

    void pruefliste_zwei_preise() {
        const qint64 zweit = feld(a, s("Grundpreis"), s(".gp"), true);
        feldstand(preis, 2.49);
        feldstand(zweit, 10.0);
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), ergebnis(zweit, s("20,00 €"), 20.0)}));
        QCOMPARE(stand()._pruefliste.size(), std::size_t(1));
        // A source gets one review entry however many of its prices are held; the parts are joined
        // by semicolons. Percentages are rounded to whole numbers: 1.50 / 2.49 is 60.2 and is
        // shown as 60.
        QCOMPARE(stand()._pruefliste[0].second, s("Preis: 2,49 → 3,99 (60 %); Grundpreis: 10,00 → 20,00 (100 %)"));
        QVERIFY(stand()._lauf_auffaellig_ids.contains(a));
        QVERIFY(!stand()._lauf_erfolgreich_ids.contains(a));
        QVERIFY(!stand()._lauf_problem_ids.contains(a));
        QCOMPARE(spalte("letzter_status"), Wert(s("prüfen")));
    }

    void preiswahl_data() {
        QTest::addColumn<QString>("erst_status");
        QTest::addColumn<double>("erst_zahl");  // -1: none
        QTest::addColumn<QString>("zweit_status");
        QTest::addColumn<double>("zweit_zahl");
        QTest::addColumn<double>("preis");  // -1: none
        QTest::addColumn<QString>("status");
        // The first price field with status ok supplies price, raw text and status of the source,
        // even if a later one is ok as well.
        QTest::newRow("erster gewinnt") << s("ok") << 3.0 << s("ok") << 4.0 << 3.0 << s("ok");
        // Status ok decides, not the number: an ok reading without a number leaves the price
        // empty, and the failure of the second field does not show.
        QTest::newRow("ok ohne zahl zuerst") << s("ok") << -1.0 << s("Preis nicht gefunden") << -1.0 << -1.0 << s("ok");
        QTest::newRow("fehler dann ok") << s("Preis nicht gefunden") << -1.0 << s("ok") << 4.0 << 4.0 << s("ok");
        // If no price field is ok, the failure of the first one becomes the status of the source.
        QTest::newRow("nur fehler") << s("Preis nicht gefunden") << -1.0 << s("Timeout") << -1.0 << -1.0
                                    << s("Preis nicht gefunden");
    }
    void preiswahl() {
        QFETCH(QString, erst_status);
        QFETCH(double, erst_zahl);
        QFETCH(QString, zweit_status);
        QFETCH(double, zweit_zahl);
        QFETCH(double, preis);
        QFETCH(QString, status);
        const qint64 zweit = feld(a, s("Preis 2"), s(".p2"), true);
        // Turns the table's -1 into a missing number, so the record carries null instead of a
        // negative price.
        auto z = [](double x) { return x < 0 ? std::optional<double>() : std::optional<double>(x); };
        // The fetched column named preis hides the field id of the same name, hence the this->.
        st->_ergebnis(a, liste({ergebnis(this->preis, s("eins"), z(erst_zahl), erst_status),
                                ergebnis(zweit, s("zwei"), z(zweit_zahl), zweit_status)}));
        QCOMPARE(spalte("letzter_status"), Wert(status));
        QCOMPARE(spalte("letzter_preis"), preis < 0 ? Wert() : Wert(preis));
        if (preis >= 0) QCOMPARE(spalte("letzter_rohtext"), Wert(preis == 3.0 ? s("eins") : s("zwei")));
    }

    // The rise from 2.49 to 2.50 is about 0.4 %, too small for a review. It still counts as a
    // change: the old number moves to vorherige_zahl and the source is flagged.
    void feldaenderung() {
        feldstand(preis, 2.49);
        st->_ergebnis(a, liste({ergebnis(preis, s("2,50 €"), 2.50)}));
        QVERIFY(stand()._lauf_geaendert_ids.contains(a));
        QCOMPARE(spalte("geaendert"), Wert(qint64(1)));
        QCOMPARE(feldspalte("vorherige_zahl", preis), Wert(2.49));
        QCOMPARE(spalte("letzte_waehrung"), Wert(s("EUR")));
        QCOMPARE(spalte("letzter_rohtext"), Wert(s("2,50 €")));
    }

    // A result that arrives while another connection holds the store's write lock (a worker
    // of the program) waits for it and is stored, the reading not lost; the test lets the lock
    // go at the first round of the wait.
    void ergebnis_waehrend_fremder_schreibsperre() {
        feldstand(preis, 2.49);
        db::Verbindung halter(db->pfad);
        // IMMEDIATE takes the write lock at once instead of at the first write, so the handler is
        // sure to meet it.
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        halter.ausfuehren(u"UPDATE einstellungen SET wert = wert WHERE schluessel = 'sprache'");
        int runden = 0;
        // Everything runs in one thread, so the lock can only be released from inside the wait
        // itself. The counter makes sure the other connection commits once, however many rounds
        // follow.
        db->con.beim_warten([&] {
            if (runden++ == 0) halter.commit();
        });
        // The callback refers to local variables, and a failing check leaves the function early.
        // The guard removes it on every way out, and as it is declared after those variables it
        // runs before they are destroyed.
        const auto ende = qScopeGuard([&] { db->con.beim_warten({}); });
        st->_ergebnis(a, liste({ergebnis(preis, s("2,50 €"), 2.50)}));
        // Proves that the handler really had to wait. Without this check the test would also pass
        // if the two connections never met.
        QVERIFY(runden > 0);
        QVERIFY2(!meldung->text().contains(s("nicht gespeichert")), qPrintable(meldung->text()));
        QCOMPARE(feldspalte("letzte_zahl", preis), Wert(2.50));
        QCOMPARE(feldspalte("vorherige_zahl", preis), Wert(2.49));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {a}), 1);
    }

    void ohne_preisfeld() {
        // No price field among the results: the first failure of any record decides.
        st->_ergebnis(a, liste({ergebnis(marke, s("Bio")), seite()}));
        QCOMPARE(spalte("letzter_status"), Wert(s("ok")));
        st->_ergebnis(a, liste({ergebnis(marke, s(""), std::nullopt, s("Element nicht gefunden")), seite()}));
        QCOMPARE(spalte("letzter_status"), Wert(s("Element nicht gefunden")));
        QVERIFY(stand()._lauf_problem_ids.contains(a));
    }

    // --- Tier values and template variants

    void automatische_staffelwerte() {
        // Two prices and two quantities fit together, so the page's tiers enter the value map and
        // the source gains the fields Staffelpreis and Staffelmenge, which it did not have before.
        // This also flags the source as changed.
        st->_ergebnis(a, liste({ergebnis(preis, s("5,99 €"), 5.99), seite({{"staffelpreis", "5,99 €|4,99 €"}, {"staffelmenge", "1|10"}})}));
        QCOMPARE(werte()["Staffelpreis"], Json("5,99 €|4,99 €"));
        QCOMPARE(werte()["Staffelmenge"], Json("1|10"));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ? AND name IN ('Staffelpreis', 'Staffelmenge')", {a}),
                 qint64(2));
        QVERIFY(stand()._lauf_geaendert_ids.contains(a));

        const qint64 b = quelle(s("https://www.shop.test/p/2"), s("B1"));
        // A single tier with its quantity is kept as a value but creates no fields, and the source
        // is not flagged as changed.
        st->_ergebnis(b, liste({seite({{"staffelpreis", "5,99 €"}, {"staffelmenge", "1"}})}));
        QCOMPARE(werte(b)["Staffelpreis"], Json("5,99 €"));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ?", {b}), qint64(0));
        QVERIFY(!stand()._lauf_geaendert_ids.contains(b));

        const qint64 c = quelle(s("https://www.shop.test/p/3"), s("C1"));
        // Two prices without quantities cannot be paired, so nothing of them enters the value map.
        st->_ergebnis(c, liste({seite({{"staffelpreis", "5,99 €|4,99 €"}, {"staffelmenge", ""}})}));
        QVERIFY(!werte(c).contains("Staffelpreis"));
    }

    void bekannte_variante() {
        // A named template is only noted on the source, together with the time of the check.
        // Nothing is learned, so the table of variants stays empty.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), reparatur(s("Staffelpreis"))}));
        QCOMPARE(spalte("vorlage_name"), Wert(s("Staffelpreis")));
        QCOMPARE(spalte("vorlage_geprueft"), Wert(s("2026-03-01T08:00:05")));
        QCOMPARE(werte()["__preisstellen_reparatur__"], Json("Staffelpreis"));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM vorlage_variante"), qint64(0));
    }

    void gelernte_variante() {
        // Null instead of a selector is deliberate: it appears as null in the layout text below
        // and so takes part in the hash.
        const qint64 ohne = feld(a, s("Notiz"), Wert(), false);
        Q_UNUSED(ohne);
        Testlauf* l = lauf_starten({{a, s("https://www.shop.test/p/1")},
                                    {999, s("https://www.anders.test/p/9")},
                                    {998, s("https://shop.test/p/8")}});
        // The fallback ".neu" replaces the selector of the price field before the layout is taken;
        // otherwise the text below would contain ".preis" and give another name.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99, s("ok"), s(".neu")), reparatur(s(""))}));
        // The layout text after healing, and its hash as the name.
        const QByteArray signatur =
            QByteArray(R"([["Preis", ".neu", true], ["Marke", ".marke", false], ["Notiz", null, false]])");
        // The name ends in the first ten hex digits of the SHA-256 of this text. Every byte
        // counts, including the blank after each comma and the order of the fields, so a different
        // notation would give existing layouts new names.
        QCOMPARE(QCryptographicHash::hash(signatur, QCryptographicHash::Sha256).toHex().left(10), QByteArray("f33ff12ba8"));
        const QString name = s("Automatisch erkannt f33ff12ba8");
        QCOMPARE(spalte("vorlage_name"), Wert(name));
        QCOMPARE(werte()["__preisstellen_reparatur__"], Json(u8(name)));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM vorlage_variante WHERE domain = 'shop.test' AND name = ?", {name}), qint64(1));
        QCOMPARE(zahl(u"SELECT herkunft_id FROM vorlage_variante WHERE name = ?", {name}), a);
        // The shop's own template is left alone.
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM shop_vorlage"), qint64(0));
        // The new variant reaches the running postings of the same domain at once, the posting of
        // its own source included, while the other shop at index 1 gets nothing.
        QCOMPARE(l->vorlagen(0).size(), std::size_t(1));
        QCOMPARE(l->vorlagen(0)[0]["name"], Json(u8(name)));
        QCOMPARE(l->vorlagen(2).size(), std::size_t(1));
        QCOMPARE(l->vorlagen(1).size(), std::size_t(0));

        // A second source of the same layout gets the same name and becomes the origin; the
        // run's list holds the variant once.
        const qint64 b = quelle(s("https://www.shop.test/p/2"), s("B1"));
        feld(b, s("Preis"), s(".neu"), true);
        feld(b, s("Marke"), s(".marke"), false);
        feld(b, s("Notiz"), Wert(), false);
        // Older selectors are no part of the layout, so this difference must not change the name.
        db->con.ausfuehren(u"UPDATE feld SET selektor_alt = '[\".x\"]' WHERE artikel_id = ?", {b});
        db->con.commit();
        st->_ergebnis(b, liste({reparatur(s(""))}));
        QCOMPARE(spalte("vorlage_name", b), Wert(name));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM vorlage_variante"), qint64(1));
        // The stored variant is updated instead of added a second time: still one row, now with b
        // as its origin.
        QCOMPARE(zahl(u"SELECT herkunft_id FROM vorlage_variante WHERE name = ?", {name}), b);
        QCOMPARE(l->vorlagen(0).size(), std::size_t(1));

        // An empty selector is another layout than none.
        const qint64 c = quelle(s("https://www.shop.test/p/3"), s("C1"));
        feld(c, s("Preis"), s(".neu"), true);
        feld(c, s("Marke"), s(".marke"), false);
        // Differs from the layout above only in "" instead of null, which is enough for a second
        // variant under another name.
        feld(c, s("Notiz"), s(""), false);
        st->_ergebnis(c, liste({reparatur(s(""))}));
        QVERIFY(spalte("vorlage_name", c) != Wert(name));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM vorlage_variante"), qint64(2));
    }

    // The jump from 2.49 to 3.99 holds the price for review. Until it is confirmed the reading
    // proves nothing about the selectors, so the layout is neither learned nor entered at the
    // source.
    void keine_variante_bei_pruefen() {
        feldstand(preis, 2.49);
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), reparatur(s(""))}));
        QCOMPARE(spalte("letzter_status"), Wert(s("prüfen")));
        QCOMPARE(spalte("vorlage_name"), Wert(s("")));
        QVERIFY(!werte().contains("__preisstellen_reparatur__"));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM vorlage_variante"), qint64(0));
    }

    // --- Promotion, access status, receipt, image, history

    void aktion_data() {
        QTest::addColumn<bool>("mit_seite");
        QTest::addColumn<QString>("streichpreis");
        QTest::addColumn<QString>("aktion_text");
        QTest::addColumn<QString>("staffel");
        QTest::addColumn<qint64>("aktion");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("pruefung");
        QTest::newRow("keine seite") << false << s("") << s("") << s("") << qint64(0) << s("regulaer") << s("");
        // A crossed-out price alone makes a promotion. It cannot be checked yet, because the
        // source has just its first observation, and the check text says so.
        QTest::newRow("streichpreis") << true << s("4,99 €") << s("") << s("") << qint64(1) << s("aktion")
                                      << s("Zu wenige eigene 30-Tage-Beobachtungen");
        // The wording of the hint picks the kind: "Gutschein" leads to coupon. Without a
        // crossed-out price there is nothing to check, so the check text stays empty.
        QTest::newRow("nur aktionstext") << true << s("") << s("Gutschein-Aktion") << s("") << qint64(1) << s("coupon")
                                         << s("");
        // A tier hint of the page makes the crossed-out price a tier price, no promotion.
        QTest::newRow("staffelhinweis") << true << s("4,99 €") << s("") << s("ab 10 Stück") << qint64(0) << s("staffel")
                                        << s("");
    }
    void aktion() {
        QFETCH(bool, mit_seite);
        QFETCH(QString, streichpreis);
        QFETCH(QString, aktion_text);
        QFETCH(QString, staffel);
        QFETCH(qint64, aktion);
        QFETCH(QString, art);
        QFETCH(QString, pruefung);
        Json e = liste({ergebnis(preis, s("3,99 €"), 3.99)});
        if (mit_seite)
            e.push_back(seite({{"streichpreis", u8(streichpreis).c_str()},
                               {"aktion_text", u8(aktion_text).c_str()},
                               {"staffel", u8(staffel).c_str()}}));
        st->_ergebnis(a, e);
        QCOMPARE(spalte("letzte_aktion"), Wert(aktion));
        QCOMPARE(spalte("letzte_staffel"), Wert(qint64(art == u"staffel" ? 1 : 0)));
        QCOMPARE(spalte("letzte_aktionsart"), Wert(art));
        QCOMPARE(spalte("letzte_aktionspruefung"), Wert(pruefung));
        const Json w = werte();
        // The value map carries the two marker keys only when they say something: a regular price
        // has no kind, and an empty check text is left out.
        QCOMPARE(w.contains("__aktionsart__"), art != u"regulaer");
        if (art != u"regulaer") QCOMPARE(w["__aktionsart__"], Json(u8(art)));
        QCOMPARE(w.contains("__aktionspruefung__"), !pruefung.isEmpty());
    }

    // The steps build on one another. A failed price leaves "problem" in place, a successful one
    // lifts it to "geprueft", and "angemeldet" is not lowered to "geprueft" by a further success.
    void zugangsstatus() {
        shopzugang::_shopzugang_setzen(db.get(), s("shop.test"), s("Standard"), s("problem"));
        st->_ergebnis(a, liste({ergebnis(preis, s(""), std::nullopt, s("Preis nicht gefunden"))}));
        QCOMPARE(zugang(s("shop.test")), s("problem"));
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99)}));
        QCOMPARE(zugang(s("shop.test")), s("geprueft"));
        shopzugang::_shopzugang_setzen(db.get(), s("shop.test"), s("Standard"), s("angemeldet"));
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99)}));
        QCOMPARE(zugang(s("shop.test")), s("angemeldet"));
    }

    void preisbeleg() {
        // The bytes are no valid UTF-8, so the comparison at the end would also reveal a picture
        // that had been passed through a text conversion.
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray("\xff\xd8jpeg"));
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray("\xff\xd8jpeg2"));  // the later one replaces
        QCOMPARE(stand()._preisbelege_offen.size(), std::size_t(1));
        // Stored also after a reading that failed.
        st->_ergebnis(a, liste({ergebnis(preis, s(""), std::nullopt, s("Preis nicht gefunden"))}));
        QVERIFY(stand()._preisbelege_offen.empty());
        const auto belege = db->preisbelege(a);
        QCOMPARE(belege.size(), std::size_t(1));
        const QString pfad = db->preisbeleg_bildpfad(belege[0]);
        QVERIFY(!pfad.isEmpty());
        QFile datei(pfad);
        QVERIFY(datei.open(QIODevice::ReadOnly));
        QCOMPARE(datei.readAll(), QByteArray("\xff\xd8jpeg2"));
    }

    void preisbeleg_fehler_data() {
        QTest::addColumn<bool>("kaputt");
        QTest::addColumn<QString>("max");
        // Three ways for a receipt to fail: a record without prices, a limit that is no number,
        // and an insert refused by the store.
        QTest::newRow("ohne preise") << true << s("10");
        QTest::newRow("max abc") << false << s("abc");
        QTest::newRow("sql fehler") << false << s("10");
    }
    void preisbeleg_fehler() {
        QFETCH(bool, kaputt);
        QFETCH(QString, max);
        db->einstellung_setzen(s("preisbeleg_max"), max);
        // The trigger is temporary and belongs to this connection, so it disappears with the store
        // that is rebuilt for the next row.
        if (QByteArray(QTest::currentDataTag()) == "sql fehler")
            db->con.ausfuehren(u"CREATE TEMP TRIGGER kaputt BEFORE INSERT ON preisbeleg BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        st->_preisbeleg_merken(a, kaputt ? Json{{"titel", "x"}} : beleg_satz(), QByteArray("jpeg"));
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99)}));
        // A failing receipt costs only the receipt. Price, history row and success remain, and no
        // message appears, in contrast to an error while writing the history, which undoes the
        // entire result.
        QCOMPARE(spalte("letzter_preis"), Wert(3.99));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM preisbeleg"), qint64(0));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf"), qint64(1));
        QVERIFY(stand()._lauf_erfolgreich_ids.contains(a));
        QCOMPARE(meldung->text(), s(""));
        QVERIFY(!db->con.in_transaktion());
    }

    // Empty limits are not treated like "abc" in the test before: the receipt is stored.
    void preisbeleg_leere_grenzen() {
        db->einstellung_setzen(s("preisbeleg_max"), s(""));
        db->einstellung_setzen(s("preisbeleg_speicher_mb"), s(""));
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray());
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99)}));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM preisbeleg"), qint64(1));
    }

    void bildadresse_data() {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("erwartet");
        QTest::addColumn<int>("schreibvorgaenge");
        // Blanks and the line break around the address are removed before it is stored.
        QTest::newRow("neu") << s("") << s("  https://bild.test/a.jpg \n") << s("https://bild.test/a.jpg") << 1;
        // The scheme is recognised regardless of case, but the address is stored as it was
        // written.
        QTest::newRow("gross") << s("") << s("HTTP://bild.test/a.jpg") << s("HTTP://bild.test/a.jpg") << 1;
        QTest::newRow("gleich") << s("https://bild.test/a.jpg") << s("https://bild.test/a.jpg") << s("https://bild.test/a.jpg") << 0;
        // Only http and https addresses are taken. Another scheme, an empty text or an address
        // without a scheme leaves the old one as it is and causes no write.
        QTest::newRow("ftp") << s("https://bild.test/a.jpg") << s("ftp://bild.test/b.jpg") << s("https://bild.test/a.jpg") << 0;
        QTest::newRow("leer") << s("https://bild.test/a.jpg") << s("") << s("https://bild.test/a.jpg") << 0;
        QTest::newRow("ohne schema") << s("") << s("bild.test/a.jpg") << s("") << 0;
        // Longer than the 500 characters that are kept; the rest is cut off and the address is
        // still stored.
        const QString lang = s("https://bild.test/") + QString(600, u'x');
        QTest::newRow("600 zeichen") << s("") << lang << lang.left(500) << 1;
    }
    void bildadresse() {
        QFETCH(QString, vorher);
        QFETCH(QString, adresse);
        QFETCH(QString, erwartet);
        QFETCH(int, schreibvorgaenge);
        db->con.ausfuehren(u"UPDATE artikel SET bild_url = ? WHERE id = ?", {vorher, a});
        db->con.commit();
        // Created after the preparing update, so that one is not counted. The trigger fires for
        // every UPDATE that names bild_url, even with an unchanged value; a count of 0 therefore
        // means that no statement was sent at all.
        db->con.ausfuehren(u"CREATE TEMP TABLE bildlog (x INTEGER)");
        db->con.ausfuehren(u"CREATE TEMP TRIGGER bildlog_t AFTER UPDATE OF bild_url ON artikel BEGIN "
                           u"INSERT INTO bildlog VALUES (1); END");
        st->_bild_uebernehmen(a, adresse);
        QCOMPARE(spalte("bild_url"), Wert(erwartet));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM bildlog"), qint64(schreibvorgaenge));
        QVERIFY(!db->con.in_transaktion());
    }

    void bild_aus_ergebnis() {
        const qint64 bild = feld(a, s("Produktbild"), s("@image"), false);
        // A field read empty keeps its empty entry: the page's address is not taken.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), ergebnis(bild, s("")),
                                seite({{"produktbild", "https://bild.test/seite.jpg"}})}));
        QCOMPARE(spalte("bild_url"), Wert(s("")));
        // Without a record for the picture field the address of the page is taken, although the
        // field itself still exists.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), seite({{"produktbild", "https://bild.test/seite.jpg"}})}));
        QCOMPARE(spalte("bild_url"), Wert(s("https://bild.test/seite.jpg")));
    }

    void bild_wird_geholt() {
        const qint64 bild = feld(a, s("Produktbild"), s("@image"), false);
        const QString url = s("http://www.bild.test/a.png");
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), ergebnis(bild, url)}));
        QCOMPARE(spalte("bild_url"), Wert(url));
        // The fetch starts from the event loop, after the result.
        QCOMPARE(stand()._bilder_angefragt, 0);
        // The loop keeps the events running, which the fetch needs, and ends as soon as the
        // picture is there; the limit of 8 seconds only matters on failure.
        QElapsedTimer zeit;
        zeit.start();
        while (bilder::pfad(url).isEmpty() && zeit.elapsed() < 8000) QTest::qWait(20);
        QVERIFY(!bilder::pfad(url).isEmpty());
        QCOMPARE(stand()._bilder_angefragt, 1);

        // An address whose result is rolled back is not fetched.
        db->con.ausfuehren(u"CREATE TEMP TRIGGER kaputt BEFORE INSERT ON verlauf BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99), ergebnis(bild, s("http://www.bild.test/b.png"))}));
        // Gives an unwanted fetch time to reach the test web. Checking at once would prove
        // nothing, as fetches start only from the event loop.
        QTest::qWait(300);
        QCOMPARE(web->anzahl(s("www.bild.test"), s("/b.png")), 0);
        QCOMPARE(stand()._bilder_angefragt, 1);
        QCOMPARE(spalte("bild_url"), Wert(url));
    }

    // A field the page record names twice is stored twice; the second store sees the first,
    // so the value it replaced stays the previous one.
    void feld_doppelt_im_ergebnis() {
        // From 2.49 to 3.10 is 24.5 %, which passes the check. If the second store moved the
        // values on again, 3.1 would stand as its own predecessor and the old 2.49 would be lost.
        feldstand(preis, 2.49);
        st->_ergebnis(a, liste({ergebnis(preis, s("3,10 €"), 3.1), ergebnis(preis, s("3,10 €"), 3.1)}));
        QCOMPARE(feldspalte("letzter_wert", preis), Wert(s("3,10 €")));
        QCOMPARE(feldspalte("letzte_zahl", preis), Wert(3.1));
        QCOMPARE(feldspalte("vorheriger_wert", preis), Wert(s("alt")));
        QCOMPARE(feldspalte("vorherige_zahl", preis), Wert(2.49));
    }

    void verlaufslaenge_data() {
        QTest::addColumn<QString>("verlauf_max");
        QTest::addColumn<int>("vorher");  // older history rows of the source
        QTest::addColumn<qint64>("zeilen");
        // Four readings follow in each row: a limit of 2 keeps two of them, while 0 means no
        // limit.
        QTest::newRow("2") << s("2") << 0 << qint64(2);
        QTest::newRow("0 behaelt alle") << s("0") << 0 << qint64(4);
        QTest::newRow("abc wie 200") << s("abc") << 0 << qint64(4);
        // A value that is no whole number keeps the default of 200 rows, not more, not fewer.
        QTest::newRow("abc kuerzt auf 200") << s("abc") << 250 << qint64(200);
        QTest::newRow("Komma wie 200") << s("3,5") << 250 << qint64(200);
        // 199 older rows plus four new ones make 203, of which 200 remain.
        QTest::newRow("leer wie 200") << s("") << 199 << qint64(200);
    }
    void verlaufslaenge() {
        QFETCH(QString, verlauf_max);
        QFETCH(int, vorher);
        QFETCH(qint64, zeilen);
        db->einstellung_setzen(s("verlauf_max"), verlauf_max);
        // Each older row gets its own second, written as minutes and seconds with leading zeros,
        // and all of them lie before the test clock. For i = 249 the time part ends in 04:09.
        for (int i = 0; i < vorher; ++i)
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, 3.5, 'ok')",
                               {a, QStringLiteral("2020-01-01T00:%1:%2").arg(i / 60, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'))});
        db->con.commit();
        for (int i = 0; i < 4; ++i) {
            // Moves the clock on before each reading, so the four history rows differ in time.
            uhr->vorspulen(1000);
            st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99)}));
        }
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {a}), zeilen);
        QCOMPARE(meldung->text(), s(""));
    }

    // --- One result, one unit of work

    void fehler_rollt_alles_zurueck() {
        const qint64 bild = feld(a, s("Produktbild"), s("@image"), false);
        // The prepared "problem" is what a successful reading would turn into "geprueft"; finding
        // it unchanged afterwards shows that the access status is rolled back too.
        shopzugang::_shopzugang_setzen(db.get(), s("shop.test"), s("Standard"), s("problem"));
        st->_preisbeleg_merken(a, beleg_satz(), QByteArray("jpeg"));
        db->con.ausfuehren(u"CREATE TEMP TRIGGER kaputt BEFORE INSERT ON verlauf BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        // One result that touches every part at once: healing, field values, picture address, tier
        // fields and receipt. Whatever was written before the refused history row has to be undone
        // with it.
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99, s("ok"), s(".weg")), ergebnis(marke, s("Bio")),
                                ergebnis(bild, s("https://bild.test/a.jpg")),
                                seite({{"staffelpreis", "5,99 €|4,99 €"}, {"staffelmenge", "1|10"}})}));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(feldspalte("letzter_wert", preis), Wert());
        QCOMPARE(feldspalte("letzter_status", marke), Wert(s("neu")));
        QCOMPARE(feldspalte("selektor", preis), Wert(s(".preis")));
        QCOMPARE(spalte("bild_url"), Wert(s("")));
        QCOMPARE(spalte("letzter_status"), Wert(s("ok")));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ? AND name = 'Staffelpreis'", {a}), qint64(0));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM preisbeleg"), qint64(0));
        QCOMPARE(zugang(s("shop.test")), s("problem"));
        // The message names the source by its own number and passes on the error text of the
        // store.
        QVERIFY(meldung->text().contains(s("A1")));
        QVERIFY2(meldung->text().contains(s("kaputt")), qPrintable(meldung->text()));
        QVERIFY(stand()._lauf_problem_ids.contains(a));
        QVERIFY(!stand()._lauf_erfolgreich_ids.contains(a));
        QVERIFY(!stand()._lauf_geaendert_ids.contains(a));
        // The counters and sets in memory are not covered by a database rollback, so they are
        // checked separately: the undone healing must not be counted.
        QCOMPARE(stand()._ausweichwege, 0);
        // The receipt is used up by the failed attempt and is not kept for the next result.
        QVERIFY(stand()._preisbelege_offen.empty());

        // With the trigger gone the next source goes through normally, which shows that the error
        // left neither an open transaction nor blocked state behind.
        db->con.ausfuehren(u"DROP TRIGGER kaputt");
        const qint64 b = quelle(s("https://www.shop.test/p/2"), s("B1"));
        const qint64 bp = feld(b, s("Preis"), s(".preis"), true);
        st->_ergebnis(b, liste({ergebnis(bp, s("1,99 €"), 1.99, s("ok"), s(".weg"))}));
        QCOMPARE(spalte("letzter_preis", b), Wert(1.99));
        QCOMPARE(feldspalte("selektor", bp), Wert(s(".weg")));
        QCOMPARE(stand()._ausweichwege, 1);
        QCOMPARE(zugang(s("shop.test")), s("geprueft"));
        QVERIFY(stand()._lauf_erfolgreich_ids.contains(b));
    }

    void fehler_beim_anhalten_der_seite() {
        Testlauf* l = lauf_starten({{a, s("https://www.shop.test/p/1")}});
        db->con.ausfuehren(u"CREATE TEMP TRIGGER kaputt BEFORE INSERT ON verlauf BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
        st->_ergebnis(a, liste({seite({{"seitenstatus", "Anmeldung/Sitzung abgelaufen"}})}));
        // The halt is asked for first; what would be stored is not.
        QCOMPARE(l->angehalten.size(), std::size_t(1));
        // Neither the store nor the run's list of access problems has an entry. The list in memory
        // must not claim a problem that was not saved, even though the halt has already been
        // requested.
        QCOMPARE(zugang(s("shop.test")), s(""));
        QVERIFY(stand()._lauf_zugangsprobleme.leer());
        QCOMPARE(feldspalte("letzter_status", preis), Wert(s("neu")));
        QVERIFY(stand()._lauf_problem_ids.contains(a));
        QVERIFY(meldung->text().contains(s("kaputt")));
    }

    void fehler_in_feldschreibung() {
        // Refuses just the ok status of marke, which follows preis in the result list, so the
        // error strikes after the first field was processed. The id is put into the text because
        // SQLite allows no bound parameters in a trigger.
        db->con.ausfuehren(QStringLiteral("CREATE TEMP TRIGGER kaputt BEFORE UPDATE OF letzter_status ON feld "
                                          "WHEN NEW.letzter_status = 'ok' AND OLD.id = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'feld kaputt'); END")
                               .arg(marke));
        st->_ergebnis(a, liste({ergebnis(preis, s("3,99 €"), 3.99, s("ok"), s(".weg")), ergebnis(marke, s("Bio"))}));
        QCOMPARE(feldspalte("selektor", preis), Wert(s(".preis")));  // the healing is undone too
        QCOMPARE(feldspalte("letzter_wert", preis), Wert());
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf"), qint64(0));
        QVERIFY(meldung->text().contains(s("feld kaputt")));
    }
};

// Supplies main() with the application object that the QLabel needs. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestErgebnis)
#include "test_ergebnis.moc"
