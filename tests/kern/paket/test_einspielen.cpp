// Taking a package over: the one matching rule that import and preview share, which settings
// keys a package may carry in, and the import itself against a small database of two
// retailers, two profiles, repeated sources and history.
#include "paket/einspielen.h"

#include "basis/fehler.h"
#include "basis/text.h"
#include "basis/zahlen.h"
#include "basis/json.h"
#include "db/datenbank.h"

#include "bib/datenordner.h"
#include "bib/fehler_von.h"

#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using paket::Urteil;

// Lets an Urteil travel through a QVariant, which QtTest uses to store data columns; addColumn and
// QFETCH with this type need it. It stands at global scope because the macro specialises a
// template of Qt's.
Q_DECLARE_METATYPE(Urteil)

namespace {

// Reads the literal as UTF-8, so umlauts, the euro sign and the German quotation marks in names
// and expected messages survive.
QString s(const char* t) { return QString::fromUtf8(t); }

}  // namespace

// QtTest calls init and cleanup around each test function and around each data row, so every case
// starts from the same fixture, and what one import writes is gone before the next case. Within
// one function the state carries over, and several tests import twice on purpose to see what a
// repeat does.
class TestEinspielen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after ordner, so it is also destroyed before it if the object goes away without
    // cleanup: the database is released while its folder still exists.
    std::unique_ptr<Datenbank> db;
    // The fixture's sources by role.
    qint64 a_standard = 0, b_standard = 0, a_zweit = 0, a_doppelt = 0;

    // Creates one source and returns its id. The designation is the same for all of them, so the
    // fixture's sources differ only in number, address and profile, the three things the matching
    // looks at.
    qint64 quelle(const char* nummer, const char* url, const char* profil) {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = QStringLiteral("Käse");
        neu.url = s(url);
        neu.browserprofil = s(profil);
        return db->artikel_anlegen(neu);
    }


    // Gives -1 when the query yields no whole number, for instance when no row matches. No count
    // or id expected here is -1, so a missing row shows up as a failed comparison and not as a
    // crash on an empty optional.
    qint64 zahl(QStringView sql, const std::vector<db::Wert>& p = {}) {
        return db::als_ganz(db->con.wert(sql, p)).value_or(-1);
    }
    // For comparisons with an empty text: QCOMPARE treats a null and an empty QString as equal, so
    // an expected QString() covers both.
    QString text(QStringView sql, const std::vector<db::Wert>& p = {}) { return db::als_text(db->con.wert(sql, p)); }
    // Wraps the records in a minimal package and runs one complete import, without a progress
    // callback. Tests that need settings or templates pass them in rest.
    paket::Bericht einspielen(const Json& artikel, const paket::Einspieloptionen& optionen = {},
                              const Json& rest = Json::object()) {
        paket::Paketinhalt inhalt;
        inhalt.daten = {{"art", "kelvaro-artikelpaket"}, {"fassung", 1}, {"artikel", artikel}};
        // The extra sections are laid over the head at the top level, next to "artikel"; a key
        // that already exists there would be replaced.
        for (const auto& [k, v] : rest.items()) inhalt.daten[k] = v;
        return paket::paket_einspielen(*db, inhalt, optionen);
    }
    // The history of a source as "zeitpunkt|preis|status|nachweis" in id order.
    QStringList verlauf(qint64 id) {
        // The price goes through beschreibung instead of als_text so that a missing price reads
        // "NULL" in the line, while missing evidence leaves the last part empty. Because ids grow
        // with insertion, the order of the lines also shows the order in which an import wrote its
        // rows.
        QStringList zeilen;
        for (const db::Zeile& z : db->con.abfrage(u"SELECT zeitpunkt, preis, status, nachweis_json FROM verlauf "
                                                  u"WHERE artikel_id = ? ORDER BY id",
                                                  {id}))
            zeilen << QStringList{db::als_text(z[0]), db::beschreibung(z[1]), db::als_text(z[2]), db::als_text(z[3])}
                          .join(u'|');
        return zeilen;
    }

private slots:
    // Builds the state the expectations count on: four sources, two history rows, and the profile
    // "Zweit" beside "Standard". The folder comes first, then the database, then the profile,
    // since a_zweit is created in it.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
        QVERIFY(db->profil_anlegen(QStringLiteral("Zweit")).first);
        // All four sources carry the same number, the last one in lower case. A record with A-100
        // can therefore only be told apart by shop and profile.
        a_standard = quelle("A-100", "https://www.shop-a.test/p/1", "Standard");
        b_standard = quelle("A-100", "https://shop-b.test/x", "Standard");
        a_zweit = quelle("A-100", "https://www.shop-a.test/p/1", "Zweit");
        // A second source of the number at the same retailer in the same profile: the lower id wins.
        a_doppelt = quelle("a-100", "https://shop-a.test/p/2", "");
        // History already stored at the source the packages update: one row without evidence,
        // one with.
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status) "
                           u"VALUES (?, '2026-01-01T10:00:00', 9.99, 'EUR', 'alt', 'ok')",
                           {a_standard});
        // This row's evidence must survive an import that brings other evidence for the same
        // reading, while the row above, which has none, may be filled.
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, waehrung, rohtext, status, "
                           u"nachweis_json) VALUES (?, '2026-01-02T10:00:00', 10.49, 'EUR', 'alt', 'ok', '{\"alt\":1}')",
                           {a_standard});
        // Closes the fixture's own work. The failure tests expect a rollback to remove only what
        // the import did, so these rows must not sit in the same open transaction.
        db->con.commit();
    }
    // QtTest also runs this after a failed check. The order is the reverse of init, so the
    // database is let go before its folder is.
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    // QtTest calls the data function before init, so the source ids do not exist yet. The rows
    // therefore name the expected source by its role, and the test translates the role into an id
    // once the fixture stands.
    void zuordnen_data() {
        QTest::addColumn<QByteArray>("satz_json");
        QTest::addColumn<bool>("aktualisieren");
        QTest::addColumn<QString>("profil_ziel");
        QTest::addColumn<bool>("anlegen");
        QTest::addColumn<Urteil>("urteil");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("quelle");  // role of the same-shop source, "" for none

        // Fixes the types of one row in a single place. The values must be streamed in the order
        // of the addColumn calls above and with exactly those types, otherwise QtTest aborts the
        // run.
        auto zeile = [](const char* name, const char* json, bool akt, const char* ziel, bool anlegen, Urteil u,
                        const char* profil, const char* url, const char* quelle) {
            QTest::newRow(name) << QByteArray(json) << akt << s(ziel) << anlegen << u << s(profil) << s(url)
                                << s(quelle);
        };
        // No source has the page /p/9; the shop decides, not the page. Both a_standard and
        // a_doppelt qualify, and the lower id is expected. Without updating, the verdict is only
        // that the source exists.
        zeile("gleicher Shop, andere Seite", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/p/9"})", false,
              "", true, Urteil::vorhanden, "Standard", "https://www.shop-a.test/p/9", "a_standard");
        // The same record as before with updating switched on: source, profile and address stay
        // the same and only the verdict changes.
        zeile("gleicher Shop, aktualisieren", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/p/9"})", true,
              "", true, Urteil::ueberschreiben, "Standard", "https://www.shop-a.test/p/9", "a_standard");
        zeile("Nummer anders geschrieben", R"({"eigene_nummer":"  a-100 ","url":"https://shop-a.test/"})", false, "",
              true, Urteil::vorhanden, "Standard", "https://shop-a.test/", "a_standard");
        zeile("anderer Shop", R"({"eigene_nummer":"A-100","url":"https://shop-b.test/neu"})", false, "", true,
              Urteil::vorhanden, "Standard", "https://shop-b.test/neu", "b_standard");
        // Updating is on, but a known number at a shop without a source is a new source; it must
        // not overwrite the number's source at another shop.
        zeile("unbekannter Shop", R"({"eigene_nummer":"A-100","url":"https://shop-c.test/1"})", true, "", true,
              Urteil::neu, "Standard", "https://shop-c.test/1", "");
        // The profile is part of the match: number and shop also fit a_standard, but the record
        // names "Zweit", so a_zweit is found.
        zeile("eigenes Profil", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Zweit"})",
              false, "", true, Urteil::vorhanden, "Zweit", "https://www.shop-a.test/", "a_zweit");
        // The target profile from the options beats the one the record names, for the search as
        // well as for the reported profile.
        zeile("Zielprofil vor eigenem",
              R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Standard"})", false,
              "Zweit", true, Urteil::vorhanden, "Zweit", "https://www.shop-a.test/", "a_zweit");
        // Two spaces pass the isEmpty check in the test, so the option really is set; a blank
        // target must count as no target and leave the record's own profile in force.
        zeile("leeres Zielprofil", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Zweit"})",
              false, "  ", true, Urteil::vorhanden, "Zweit", "https://www.shop-a.test/", "a_zweit");
        // The name is trimmed to "Neu". Since that profile is yet to be made, it holds no sources,
        // and the record is new although its number and shop exist in "Standard".
        zeile("fehlendes Profil wird angelegt",
              R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":" Neu "})", false, "", true,
              Urteil::neu, "Neu", "https://www.shop-a.test/", "");
        // Nearly the record above, but profiles may not be created: it falls back to "Standard"
        // and now meets a_standard. The option thus decides between a new source and an existing
        // one.
        zeile("fehlendes Profil, kein Anlegen",
              R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":"Neu"})", false, "", false,
              Urteil::vorhanden, "Standard", "https://www.shop-a.test/", "a_standard");
        zeile("leeres Profil im Paket", R"({"eigene_nummer":"A-100","url":"https://www.shop-a.test/","browserprofil":""})",
              false, "", true, Urteil::vorhanden, "Standard", "https://www.shop-a.test/", "a_standard");
        // This is the exact address of a_standard under another number. The address alone never
        // makes a match, so the record is new.
        zeile("neue Nummer", R"({"eigene_nummer":"B-7","url":"https://www.shop-a.test/p/1"})", false, "", true,
              Urteil::neu, "Standard", "https://www.shop-a.test/p/1", "");
        zeile("Adresse ohne Schema", R"({"eigene_nummer":"A-100","url":" www.shop-a.test/p/5 "})", false, "", true,
              Urteil::vorhanden, "Standard", "https://www.shop-a.test/p/5", "a_standard");
        // The scheme is recognised regardless of case, so no second one is put in front, and the
        // spelling of the address is kept.
        zeile("Schema groß", R"({"eigene_nummer":"A-100","url":"HTTP://shop-b.test/"})", false, "", true,
              Urteil::vorhanden, "Standard", "HTTP://shop-b.test/", "b_standard");
        // Number and updating would allow a match, but the scheme is checked first: no profile and
        // no source are reported. The refused address comes back unchanged, so a caller can show
        // it.
        zeile("javascript-Adresse", R"({"eigene_nummer":"A-100","url":"javascript:void 0"})", true, "", true,
              Urteil::adresse_abgelehnt, "", "javascript:void 0", "");
        zeile("Datei-Adresse", R"({"eigene_nummer":"A-100","url":"file:///etc/passwd"})", true, "", true,
              Urteil::adresse_abgelehnt, "", "file:///etc/passwd", "");
        // A blank number makes the record incomplete, and the result stays empty throughout: even
        // the usable address is not handed back, unlike with a refused address.
        zeile("Nummer nur Leerzeichen", R"({"eigene_nummer":"   ","url":"https://shop-a.test/"})", true, "", true,
              Urteil::unvollstaendig, "", "", "");
        // A missing address and an address of null are the same case, incomplete and skipped. An
        // address of another type, such as a list, is an error instead, as the next test shows.
        zeile("ohne Adresse", R"({"eigene_nummer":"A-100"})", true, "", true, Urteil::unvollstaendig, "", "", "");
        zeile("Adresse null", R"({"eigene_nummer":"A-100","url":null})", true, "", true, Urteil::unvollstaendig, "", "",
              "");
    }
    void zuordnen() {
        QFETCH(QByteArray, satz_json);
        QFETCH(bool, aktualisieren);
        QFETCH(QString, profil_ziel);
        QFETCH(bool, anlegen);
        QFETCH(Urteil, urteil);
        QFETCH(QString, profil);
        QFETCH(QString, url);
        QFETCH(QString, quelle);

        paket::Einspieloptionen optionen;
        optionen.aktualisieren = aktualisieren;
        // Rows with an empty text leave the optional unset, which is a different input from a
        // target profile that is set but blank.
        if (!profil_ziel.isEmpty()) optionen.profil_ziel = profil_ziel;
        optionen.fehlende_profile_anlegen = anlegen;
        // The matching gets the known profiles as a set from its caller and judges by that set
        // whether a record's profile is missing; here it holds what the database knows.
        const QStringList namen = db->profilnamen();
        const QSet<QString> profile(namen.begin(), namen.end());

        const auto z = paket::zuordnen(*db, basis::json_lesen(satz_json.toStdString()), optionen, profile);
        QCOMPARE(z.urteil, urteil);
        QCOMPARE(z.profil, profil);
        QCOMPARE(z.url, url);
        // a_doppelt has no role here on purpose: no row may expect it. A misspelt role in the
        // table makes at() throw instead of passing unnoticed.
        const std::map<QString, qint64> rollen{{QStringLiteral("a_standard"), a_standard},
                                               {QStringLiteral("b_standard"), b_standard},
                                               {QStringLiteral("a_zweit"), a_zweit}};
        if (quelle.isEmpty()) QVERIFY(!z.quelle);
        else QCOMPARE(z.quelle, std::optional<qint64>(rollen.at(quelle)));
        // Checks the fixture itself. The rows that expect a_standard prove the rule of the lower
        // id only if the second source really has the higher one.
        QVERIFY(a_doppelt > a_standard);
    }

    // A record that is no object, or a number or address set to something other than text,
    // ends the import (and the preview) with a message instead of being read as something else.
    void zuordnen_falsche_typen_data() {
        QTest::addColumn<QByteArray>("satz_json");
        QTest::addColumn<QString>("meldung");
        // The message quotes the value as JSON, so a reader sees whether the package held 100 or
        // "100".
        QTest::newRow("Zahl als Nummer") << QByteArray("{\"eigene_nummer\":100,\"url\":\"https://shop-a.test/\"}")
                                         << s("Ein Artikel des Pakets hat bei „eigene_nummer“ keinen Text, sondern 100.");
        QTest::newRow("Liste als Adresse") << QByteArray("{\"eigene_nummer\":\"A\",\"url\":[\"x\"]}")
                                           << s("Ein Artikel des Pakets hat bei „url“ keinen Text, sondern [\"x\"].");
        QTest::newRow("kein Datensatz") << QByteArray("\"A-100\"")
                                        << s("Ein Artikel des Pakets ist kein Datensatz: \"A-100\"");
    }
    void zuordnen_falsche_typen() {
        QFETCH(QByteArray, satz_json);
        QFETCH(QString, meldung);
        // The third row is a bare JSON string, valid JSON but no object, so parsing succeeds and
        // the refusal has to come from the matching.
        const Json wert = basis::json_lesen(satz_json.toStdString());
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>(
                     [&] { paket::zuordnen(*db, wert, {}, {QStringLiteral("Standard")}); }),
                 meldung);
    }

    // New, updated, refused and incomplete records side by side: the counts add up to the
    // records, only web addresses become sources, and a missing profile is made once.
    void neu_aktualisiert_uebersprungen() {
        const qint64 quellen_vorher = zahl(u"SELECT COUNT(*) FROM artikel");
        Json artikel = Json::array();
        // Number and shop lead to a_standard, so this record is the one update. It mixes types
        // deliberately: the position comes as text, the active flag as a number, and the picture
        // address has a scheme that may not be stored.
        artikel.push_back({{"eigene_nummer", "A-100"}, {"url", "https://www.shop-a.test/p/neu"},
                           {"bezeichnung", "Käse neu"}, {"bild_url", "javascript:alert(1)"}, {"sortierung", "4"},
                           {"aktiv", 0}, {"vorlage_name", "Hell"}});
        artikel.push_back({{"eigene_nummer", "A-100"}, {"url", "javascript:alert(document.cookie)"}});
        // Incomplete because of its blank number. It names a profile of its own, which must not be
        // created for a record that is not taken.
        artikel.push_back({{"eigene_nummer", "  "}, {"url", "https://shop-a.test/"}, {"browserprofil", "Leer"}});
        // Three records ask for the same missing profile, their addresses lack a scheme and their
        // only field has no name. The checks below expect one profile, completed addresses and a
        // field called "Preis".
        for (int i = 0; i < 3; ++i)
            artikel.push_back({{"eigene_nummer", "B-" + std::to_string(i)}, {"url", "shop-c.test/" + std::to_string(i)},
                               {"browserprofil", "Neu"}, {"bild_url", "https://img.shop-c.test/b.png"},
                               {"felder", Json::array({Json{{"selektor", ".p"}, {"ist_preis", 1}}})}});
        paket::Einspieloptionen optionen;
        optionen.aktualisieren = true;
        size_t zuletzt = 0, aufrufe = 0;
        paket::Paketinhalt inhalt;
        inhalt.daten = {{"art", "kelvaro-artikelpaket"}, {"artikel", artikel}};
        // Calls the import directly because the helper passes no callback. The progress must rise
        // by exactly one per record and name the same total each time; a QCOMPARE that fails in
        // here leaves only the lambda, and the import runs on.
        const auto b = paket::paket_einspielen(*db, inhalt, optionen, [&](size_t erledigt, size_t gesamt) {
            QCOMPARE(gesamt, size_t(6));
            QCOMPARE(erledigt, zuletzt + 1);
            zuletzt = erledigt;
            ++aufrufe;
        });
        // Six calls for six records: refused and incomplete ones are reported as done too, so a
        // progress display reaches its end.
        QCOMPARE(aufrufe, size_t(6));
        QCOMPARE(b.neu, 3);
        QCOMPARE(b.aktualisiert, 1);
        // The refused address is one of the two skipped records and not a third, so 3 new + 1
        // updated + 2 skipped gives the 6 records.
        QCOMPARE(b.uebersprungen, 2);
        QCOMPARE(b.adresse_abgelehnt, 1);
        QCOMPARE(b.profile, QStringList{QStringLiteral("Neu")});
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM artikel"), quellen_vorher + 3);
        QCOMPARE(text(u"SELECT beschreibung FROM browserprofil WHERE name = 'Neu'"),
                 s("Aus einem Artikelpaket übernommen"));
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM browserprofil WHERE name = 'Leer'"), 0);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM artikel WHERE url LIKE 'javascript:%'"), 0);

        // The same-shop source took the record's address; the refused picture address went.
        const auto a = db->artikel(a_standard);
        QCOMPARE(db::als_text((*a)[u"url"]), s("https://www.shop-a.test/p/neu"));
        // A bad picture address costs only the picture. A bad address of the source itself, as in
        // the second record, costs the whole record.
        QCOMPARE(db::als_text((*a)[u"bild_url"]), QString());
        QCOMPARE(db::als_ganz((*a)[u"sortierung"]), std::optional<qint64>(4));
        QCOMPARE(db::als_ganz((*a)[u"aktiv"]), std::optional<qint64>(0));
        // The name of the template is stored although the package brings no template called
        // "Hell".
        QCOMPARE(db::als_text((*a)[u"vorlage_name"]), s("Hell"));
        // The other source of A-100 keeps its address: an update touches the one matched source,
        // not all with the number.
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM artikel WHERE id = ? AND url = 'https://shop-b.test/x'", {b_standard}), 1);

        const qint64 neu = zahl(u"SELECT id FROM artikel WHERE eigene_nummer = 'B-1'");
        QCOMPARE(text(u"SELECT url FROM artikel WHERE id = ?", {neu}), s("https://shop-c.test/1"));
        QCOMPARE(text(u"SELECT browserprofil FROM artikel WHERE id = ?", {neu}), s("Neu"));
        QCOMPARE(text(u"SELECT bild_url FROM artikel WHERE id = ?", {neu}), s("https://img.shop-c.test/b.png"));
        const auto felder = db->felder(neu);
        // Guards the access to the first element below; QVERIFY leaves the test if the list is
        // empty.
        QVERIFY(!felder.empty());
        QCOMPARE(db::als_text(felder[0][u"name"]), s("Preis"));
        QCOMPARE(db::als_text(felder[0][u"selektor"]), s(".p"));
    }

    // History given newest first goes in oldest first; prices as text, number and null; a
    // comma price skips its row; rows present already are not doubled and gain evidence only
    // where they had none.
    void verlauf_uebernehmen() {
        Json zeilen = Json::array();
        zeilen.push_back({{"zeitpunkt", "2026-02-03T10:00:00"}, {"preis", "12.50"}, {"status", "ok"},
                          {"waehrung", "EUR"}, {"werte_json", {{"Preis", "12,50 €"}, {"x", 1}}}});  // C
        // The evidence is valid JSON but a list, not an object. The row goes in without it, as the
        // expected line for B shows.
        zeilen.push_back({{"zeitpunkt", "2026-02-02T10:00:00"}, {"preis", 12.5}, {"status", "ok"},
                          {"waehrung", "EUR"}, {"nachweis_json", "[1, 2]"}});  // B
        // A price of null is a legitimate reading, here of a failed check, and is stored as NULL.
        // Evidence that cannot be parsed is dropped without losing the row.
        zeilen.push_back({{"zeitpunkt", "2026-02-01T10:00:00"}, {"preis", nullptr}, {"status", "fehler"},
                          {"nachweis_json", "kein JSON"}});  // A
        // A row with a blank time, and after it an entry that is no object, are passed over;
        // neither ends the import.
        zeilen.push_back({{"zeitpunkt", "  "}, {"preis", 1}, {"status", "ok"}});
        zeilen.push_back("keine Zeile");
        // The same reading as the stored row that has evidence already; the package's evidence
        // must not replace it.
        zeilen.push_back({{"zeitpunkt", "2026-01-02T10:00:00"}, {"preis", 10.49}, {"status", "ok"}, {"waehrung", "EUR"},
                          {"nachweis_json", {{"neu", 2}}}});
        // The price is text here and a number in the database, and still counts as the same
        // reading. The evidence is a JSON object written as text, which is accepted like a real
        // object.
        zeilen.push_back({{"zeitpunkt", "2026-01-01T10:00:00"}, {"preis", "9.99"}, {"status", "ok"}, {"waehrung", "EUR"},
                          {"nachweis_json", R"({"neu":1})"}});
        // The record carries its history and its last values together. The action text is longer
        // than what is kept, and the action flag is a JSON boolean that ends up as 1.
        Json satz = {{"eigene_nummer", "A-100"}, {"url", "https://www.shop-a.test/p/1"}, {"verlauf", zeilen},
                     {"letzter_preis", "12.50"}, {"letzte_waehrung", "EUR"}, {"letzte_pruefung", "2026-02-03T10:00:00"},
                     {"letzter_aktion_text", std::string(100, 'x')}, {"letzte_aktion", true}};
        paket::Einspieloptionen optionen;
        optionen.aktualisieren = true;
        const auto b = einspielen(Json::array({satz}), optionen);
        // Only A, B and C count. The two readings already present are not counted, although one of
        // them gained evidence.
        QCOMPARE(b.verlauf, 3);
        QCOMPARE(b.preise, 1);
        // The fixture's rows have the lowest ids and stay in front. The package lists C, B, A, and
        // the new rows appear as A, B, C, so they were written oldest first.
        const QStringList erwartet{
            s("2026-01-01T10:00:00|9.99|ok|{\"neu\":1}"),   // present without evidence: gains it
            s("2026-01-02T10:00:00|10.49|ok|{\"alt\":1}"),  // present with evidence: keeps it
            s("2026-02-01T10:00:00|NULL|fehler|"),          // A
            s("2026-02-02T10:00:00|12.5|ok|"),              // B
            s("2026-02-03T10:00:00|12.5|ok|"),              // C
        };
        QCOMPARE(verlauf(a_standard), erwartet);
        // An object in werte_json is stored as compact JSON text with the euro sign as it is, not
        // as an escape sequence.
        QCOMPARE(text(u"SELECT werte_json FROM verlauf WHERE artikel_id = ? AND zeitpunkt = '2026-02-03T10:00:00'",
                      {a_standard}),
                 s("{\"Preis\":\"12,50 €\",\"x\":1}"));
        // The history came along, so the last values are the package's, not a reading made now.
        const auto a = db->artikel(a_standard);
        QCOMPARE(db::als_text((*a)[u"letzte_pruefung"]), s("2026-02-03T10:00:00"));
        QCOMPARE(db::als_zahl((*a)[u"letzter_preis"]), std::optional<double>(12.5));
        // Of the 100 characters, the first 60 are kept.
        QCOMPARE(db::als_text((*a)[u"letzter_aktion_text"]), QString(60, u'x'));
        QCOMPARE(db::als_ganz((*a)[u"letzte_aktion"]), std::optional<qint64>(1));

        // Again: every row is found, nothing is doubled.
        const auto zweimal = einspielen(Json::array({satz}), optionen);
        // The counters measure different things: history counts rows added, so it drops to 0,
        // while sources updated and prices taken count the record again even though nothing
        // changed.
        QCOMPARE(zweimal.verlauf, 0);
        QCOMPARE(zweimal.aktualisiert, 1);
        QCOMPARE(zweimal.preise, 1);
        QCOMPARE(verlauf(a_standard), erwartet);
    }

    // A source the import creates: a row that the record repeats goes in once (a price as
    // text and as number is one price; NULL equals NULL), and the repeat's evidence fills a
    // row without; another currency or status is another row.
    void verlauf_neue_quelle_ohne_doppel() {
        // Six entries make four rows: the first two are one reading, the third lacks the currency,
        // the fourth has another status, and the last two are one reading without a price.
        Json zeilen = Json::array();
        zeilen.push_back({{"zeitpunkt", "2026-03-01T10:00:00"}, {"preis", 12.5}, {"status", "ok"}, {"waehrung", "EUR"},
                          {"nachweis_json", R"({"spaet":1})"}});
        zeilen.push_back({{"zeitpunkt", "2026-03-01T10:00:00"}, {"preis", "12.50"}, {"status", "ok"}, {"waehrung", "EUR"}});
        zeilen.push_back({{"zeitpunkt", "2026-03-01T10:00:00"}, {"preis", 12.5}, {"status", "ok"}});
        zeilen.push_back({{"zeitpunkt", "2026-03-01T10:00:00"}, {"preis", 12.5}, {"status", "alt"}, {"waehrung", "EUR"}});
        // In SQL, NULL = NULL is not true, so a plain comparison of prices would let this pair in
        // twice.
        zeilen.push_back({{"zeitpunkt", "2026-02-01T10:00:00"}, {"preis", nullptr}, {"status", "fehler"}});
        zeilen.push_back({{"zeitpunkt", "2026-02-01T10:00:00"}, {"preis", nullptr}, {"status", "fehler"}});
        const Json satz = {{"eigene_nummer", "N-1"}, {"url", "https://shop-b.test/neu"}, {"verlauf", zeilen}};
        const auto b = einspielen(Json::array({satz}), {});
        QCOMPARE(b.neu, 1);
        QCOMPARE(b.verlauf, 4);
        const qint64 id = db::als_ganz(db->con.wert(u"SELECT id FROM artikel WHERE eigene_nummer = 'N-1'")).value_or(-1);
        const QStringList erwartet{
            s("2026-02-01T10:00:00|NULL|fehler|"),
            s("2026-03-01T10:00:00|12.5|alt|"),
            s("2026-03-01T10:00:00|12.5|ok|"),             // without currency
            s("2026-03-01T10:00:00|12.5|ok|{\"spaet\":1}"),  // EUR: the repeat brought the evidence
        };
        // Three rows share one time, so their order of insertion is not part of the expectation.
        // Sorting by the whole line makes the comparison independent of it: "alt" comes before
        // "ok", and the line without evidence before the one with it.
        QStringList gespeichert = verlauf(id);
        gespeichert.sort();
        QCOMPARE(gespeichert, erwartet);
    }

    // Without history the last price is a reading made now (one new row each time); without
    // prices nothing of the sort is written.
    void preis_ohne_verlauf() {
        // No history, but a last price and the value of a field. The record lists no fields, yet
        // the new source is expected to have a field "Preis" that takes the value "3,50 €".
        const Json satz = {{"eigene_nummer", "P-1"}, {"url", "https://shop-b.test/p"}, {"letzter_preis", 3.5},
                           {"letzte_waehrung", "EUR"}, {"feldwerte", {{"Preis", {{"wert", "3,50 €"}, {"zahl", 3.5}}}}}};
        paket::Einspieloptionen optionen;
        optionen.aktualisieren = true;
        QCOMPARE(einspielen(Json::array({satz}), optionen).preise, 1);
        const qint64 id = zahl(u"SELECT id FROM artikel WHERE eigene_nummer = 'P-1'");
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {id}), 1);
        QCOMPARE(text(u"SELECT letzter_wert FROM feld WHERE artikel_id = ? AND name = 'Preis'", {id}), s("3,50 €"));
        // The second import updates the source and writes another reading. It is not history from
        // the package, so the counter stays at 0 while the table grows from 1 row to 2.
        QCOMPARE(einspielen(Json::array({satz}), optionen).verlauf, 0);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {id}), 2);

        // With prices switched off the source is still updated, but the number of readings has to
        // stay at 2.
        optionen.preise_uebernehmen = false;
        const auto ohne = einspielen(Json::array({satz}), optionen);
        QCOMPARE(ohne.preise, 0);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {id}), 2);
    }

    // Settings: the machine, account and consent keys stay, everything else is written.
    void einstellungen() {
        // Local values are set beforehand so that the test can tell a value left alone from one
        // that was merely never there.
        db->einstellung_setzen(QStringLiteral("mail_server"), QStringLiteral("smtp.hier.test"));
        db->einstellung_setzen(QStringLiteral("sicherung_ordner"), QStringLiteral("/home/ich/sicher"));
        // Nine keys: mail server and user, the two folders, the consent and the last run are left
        // out, which makes 6; the wait, the factor and the picture switch are written, which makes
        // 3.
        const Json rest = {{"einstellungen",
                            {{"mail_server", "smtp.fremd.test"}, {"mail_benutzer", "fremd"},
                             {"sicherung_ordner", "/tmp/fremd"}, {"auto_export_ordner", "/tmp/fremd"},
                             {"agb_zugestimmt_version", "9"}, {"letzter_lauf", "2030-01-01T00:00:00"},
                             {"warte_ms", 4000}, {"mwst_faktor", 1.5}, {"bilder_laden", true}}}};
        paket::Einspieloptionen optionen;
        // Settings are taken only on request. The package is the same in both calls, so the option
        // alone makes the difference.
        QCOMPARE(einspielen(Json::array(), optionen, rest).einstellungen, 0);  // not asked for
        QCOMPARE(db->einstellung(QStringLiteral("warte_ms")) == u"4000", false);
        optionen.einstellungen_uebernehmen = true;
        const auto b = einspielen(Json::array(), optionen, rest);
        QCOMPARE(b.einstellungen, 3);
        QCOMPARE(b.einstellungen_ausgelassen, 6);
        QCOMPARE(db->einstellung(QStringLiteral("mail_server")), s("smtp.hier.test"));
        QCOMPARE(db->einstellung(QStringLiteral("sicherung_ordner")), s("/home/ich/sicher"));
        // Settings are stored as text whatever their JSON type: 4000 becomes "4000", 1.5 becomes
        // "1.5", and true becomes "True" with a capital letter.
        QCOMPARE(db->einstellung(QStringLiteral("warte_ms")), s("4000"));
        QCOMPARE(db->einstellung(QStringLiteral("mwst_faktor")), s("1.5"));
        QCOMPARE(db->einstellung(QStringLiteral("bilder_laden")), s("True"));
    }

    // Variants win over plain shop templates; a variant without fields is not counted;
    // without the option neither is written and assignments are emptied.
    void vorlagen() {
        const Json felder = Json::array({Json{{"name", "Preis"}, {"selektor", ".preis"}, {"ist_preis", true}}});
        // Only "Hell" is a usable variant. "Leer" has no fields, "x" is no object, and the entry
        // of shop-b.test is no list; they are passed over without ending the import.
        const Json rest = {{"shop_varianten",
                            {{"shop-a.test", Json::array({Json{{"name", "Hell"}, {"felder", felder}},
                                                          Json{{"name", "Leer"}, {"felder", Json::array()}}, "x"})},
                             {"shop-b.test", "keine Liste"}}},
                           {"shop_vorlagen", {{"shop-z.test", felder}}}};
        const Json satz = {{"eigene_nummer", "V-1"}, {"url", "https://shop-a.test/v"}, {"vorlage_name", "Hell"}};
        paket::Einspieloptionen optionen;
        optionen.vorlagen_uebernehmen = false;
        // The source itself is created by this call, only without its template name. The second
        // import below therefore meets an existing source.
        QCOMPARE(einspielen(Json::array({satz}), optionen, rest).vorlagen, 0);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM vorlage_variante"), 0);
        QCOMPARE(text(u"SELECT vorlage_name FROM artikel WHERE eigene_nummer = 'V-1'"), QString());

        optionen.vorlagen_uebernehmen = true;
        // Needed for the last check: without updating, V-1 would be skipped as already present and
        // its template name would stay empty.
        optionen.aktualisieren = true;
        QCOMPARE(einspielen(Json::array({satz}), optionen, rest).vorlagen, 1);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM vorlage_variante WHERE domain = 'shop-a.test' AND name = 'Hell'"), 1);
        // The package also has a plain template for shop-z.test, but because it brings variants,
        // that section is not used at all.
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM shop_vorlage WHERE domain = 'shop-z.test'"), 0);
        QCOMPARE(text(u"SELECT vorlage_name FROM artikel WHERE eigene_nummer = 'V-1'"), s("Hell"));

        // Without variants, every shop template counts.
        const Json nur_vorlagen = {{"shop_vorlagen", {{"shop-z.test", felder}, {"shop-y.test", Json::array()}}}};
        // The template of shop-y.test has an empty list of fields and counts nevertheless, unlike
        // a variant without fields.
        QCOMPARE(einspielen(Json::array(), optionen, nur_vorlagen).vorlagen, 2);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM shop_vorlage WHERE domain = 'shop-z.test'"), 1);
    }

    // A record the import cannot take ends it with the message, and nothing of the import
    // stays: not the records before it, not the profile it made, not their history.
    void fehler_laesst_nichts_zurueck_data() {
        // Each row spoils one key of the last record in a different way: a text that is no whole
        // number, an object where a list belongs, and a price in words.
        QTest::addColumn<QByteArray>("schluessel");
        QTest::addColumn<QByteArray>("wert_json");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("Position ohne ganze Zahl")
            << QByteArray("sortierung") << QByteArray("\"abc\"")
            << s("Das Paket hat bei „sortierung“ einen unbrauchbaren Wert: \"abc\"");
        QTest::newRow("Felder ohne Liste") << QByteArray("felder") << QByteArray("{\"a\":1}")
                                           << s("Das Paket hat bei „felder“ einen unbrauchbaren Wert: {\"a\":1}");
        QTest::newRow("letzter Preis ohne Zahl")
            << QByteArray("letzter_preis") << QByteArray("\"zwölf\"")
            << s("Der Artikel „N-2“ des Pakets hat bei „letzter_preis“ keine Zahl, sondern \"zwölf\".");
    }
    void fehler_laesst_nichts_zurueck() {
        QFETCH(QByteArray, schluessel);
        QFETCH(QByteArray, wert_json);
        QFETCH(QString, meldung);
        const qint64 quellen = zahl(u"SELECT COUNT(*) FROM artikel");
        const qint64 zeilen = zahl(u"SELECT COUNT(*) FROM verlauf");
        // The address of an updated source is remembered because the row counts cannot show
        // whether an update was undone.
        const QString url_vorher = text(u"SELECT url FROM artikel WHERE id = ?", {a_standard});
        Json artikel = Json::array();
        // Two good records come first so that there is something to undo: this one creates a
        // profile, a source and a reading, the next changes the address of a_standard and adds
        // history.
        artikel.push_back({{"eigene_nummer", "N-1"}, {"url", "https://shop-c.test/1"}, {"browserprofil", "Neu"},
                           {"letzter_preis", 1.0}});
        artikel.push_back({{"eigene_nummer", "A-100"}, {"url", "https://www.shop-a.test/p/anders"},
                           {"verlauf", Json::array({Json{{"zeitpunkt", "2026-03-01T00:00:00"}, {"preis", 1}}})}});
        // The bad record is last, so the import has already worked on the others when it fails.
        Json schlecht = {{"eigene_nummer", "N-2"}, {"url", "https://shop-c.test/2"}};
        schlecht[schluessel.toStdString()] = basis::json_lesen(wert_json.toStdString());
        artikel.push_back(schlecht);
        paket::Einspieloptionen optionen;
        optionen.aktualisieren = true;
        optionen.einstellungen_uebernehmen = true;
        QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { einspielen(artikel, optionen); }), meldung);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM artikel"), quellen);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM verlauf"), zeilen);
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM browserprofil WHERE name = 'Neu'"), 0);
        QCOMPARE(text(u"SELECT url FROM artikel WHERE id = ?", {a_standard}), url_vorher);
        // The connection is usable and holds no open work of the failed import.
        QVERIFY(!db->con.in_transaktion() || !db->con.commit_gehalten());
        // The first record comes in as new, which it could not if its source had survived the
        // failure; it also shows that the connection can write again.
        QCOMPARE(einspielen(Json::array({artikel[0]}), optionen).neu, 1);
    }

    // A record's numbers hold the ranges of the dialogs and the import: a price finite and from
    // 0 to a trillion, a VAT rate from 0 to 100 %, a factor up to a million (0 is the store's
    // 1), a wait within the setting's range; a text that holds no number is none. Refused with
    // the record and the field named, nothing of the package written; at the bound it comes in.
    void zahlen_eines_satzes_data() {
        // The key names a field of the record, and the JSON value replaces or adds it there. A row
        // with a message must be refused with exactly that text.
        QTest::addColumn<QByteArray>("schluessel");
        QTest::addColumn<QByteArray>("wert_json");
        QTest::addColumn<QString>("meldung");  // empty: comes in
        // Builds the expected message from field, value and range. The value is written as the
        // message quotes it from the JSON, which is not always how it stood in the package: 1e300
        // appears as 1e+300.
        const auto ausserhalb = [](const char* feld, const char* wert, const char* bereich) {
            return s("Der Artikel „N-2“ des Pakets hat bei „%1“ den Wert %2 außerhalb des zulässigen Bereichs (%3).")
                .arg(s(feld), s(wert), s(bereich));
        };
        const auto keine_zahl = [](const char* feld, const char* wert) {
            return s("Der Artikel „N-2“ des Pakets hat bei „%1“ keine Zahl, sondern %2.").arg(s(feld), s(wert));
        };
        const char* preis = "0 bis 1.000.000.000.000";
        QTest::newRow("vk 1e300") << QByteArray("eigener_preis") << QByteArray("1e300") << ausserhalb("eigener_preis", "1e+300", preis);
        // Too large for a double, so it is read as infinity. It has to be refused by the range
        // like any other value, under the name "Infinity".
        QTest::newRow("vk 1e400") << QByteArray("eigener_preis") << QByteArray("1e400") << ausserhalb("eigener_preis", "Infinity", preis);
        QTest::newRow("vk -12,50") << QByteArray("eigener_preis") << QByteArray("-12.50") << ausserhalb("eigener_preis", "-12.5", preis);
        // As a JSON number, -12.50 is outside the range; as text with a comma it is no number at
        // all. The kind of message depends on which check fails first.
        QTest::newRow("vk als text -12,50") << QByteArray("eigener_preis") << QByteArray("\"-12,50\"")
                                            << keine_zahl("eigener_preis", "\"-12,50\"");
        QTest::newRow("vk zwoelf euro") << QByteArray("eigener_preis") << QByteArray("\"zwölf Euro\"")
                                        << keine_zahl("eigener_preis", "\"zwölf Euro\"");
        // The bound itself is allowed. The next row lies just above it: 1.0000000001e12 is
        // 1000000000100, a hundred too many.
        QTest::newRow("vk an der grenze") << QByteArray("eigener_preis") << QByteArray("1e12") << QString();
        QTest::newRow("vk ueber der grenze") << QByteArray("eigener_preis") << QByteArray("1.0000000001e12")
                                             << ausserhalb("eigener_preis", "1000000000100.0", preis);
        QTest::newRow("vk 0") << QByteArray("eigener_preis") << QByteArray("0") << QString();
        // Text is accepted as a price if it holds a number with a decimal point; spaces around it
        // do not matter.
        QTest::newRow("vk als text") << QByteArray("eigener_preis") << QByteArray("\" 12.50 \"") << QString();
        QTest::newRow("mwst 1000") << QByteArray("mwst_satz") << QByteArray("1000") << ausserhalb("mwst_satz", "1000", "0 bis 100");
        QTest::newRow("mwst -50") << QByteArray("mwst_satz") << QByteArray("-50") << ausserhalb("mwst_satz", "-50", "0 bis 100");
        QTest::newRow("mwst 100") << QByteArray("mwst_satz") << QByteArray("100") << QString();
        QTest::newRow("mwst 0") << QByteArray("mwst_satz") << QByteArray("0") << QString();
        QTest::newRow("faktor 1e308") << QByteArray("faktor") << QByteArray("1e308") << ausserhalb("faktor", "1e+308", "0 bis 1.000.000");
        QTest::newRow("faktor -1") << QByteArray("faktor") << QByteArray("-1") << ausserhalb("faktor", "-1", "0 bis 1.000.000");
        QTest::newRow("faktor an der grenze") << QByteArray("faktor") << QByteArray("1000000") << QString();
        // Accepted, but not stored as 0: the test below expects 1 in the database.
        QTest::newRow("faktor 0") << QByteArray("faktor") << QByteArray("0") << QString();
        QTest::newRow("letzter preis 1e300") << QByteArray("letzter_preis") << QByteArray("1e300")
                                             << ausserhalb("letzter_preis", "1e+300", preis);
        QTest::newRow("letzter preis zwoelf euro") << QByteArray("letzter_preis") << QByteArray("\"zwölf Euro\"")
                                                   << keine_zahl("letzter_preis", "\"zwölf Euro\"");
        QTest::newRow("streichpreis -1") << QByteArray("letzter_streichpreis") << QByteArray("-1")
                                         << ausserhalb("letzter_streichpreis", "-1", preis);
        // A price inside the history is held to the same range, and the message names it by its
        // path, verlauf.preis. Such a row is not skipped but ends the import.
        QTest::newRow("verlauf -12,50") << QByteArray("verlauf") << QByteArray(R"([{"zeitpunkt":"2026-01-01T10:00:00","preis":-12.5}])")
                                        << ausserhalb("verlauf.preis", "-12.5", preis);
        QTest::newRow("verlauf zwoelf euro") << QByteArray("verlauf")
                                             << QByteArray(R"([{"zeitpunkt":"2026-01-01T10:00:00","preis":"zwölf Euro"}])")
                                             << keine_zahl("verlauf.preis", "\"zwölf Euro\"");
        QTest::newRow("warte an der grenze") << QByteArray("warte_ms") << QByteArray("60000") << QString();
        QTest::newRow("warte darueber") << QByteArray("warte_ms") << QByteArray("60001") << ausserhalb("warte_ms", "60001", "0 bis 60.000");
        QTest::newRow("warte -1") << QByteArray("warte_ms") << QByteArray("-1") << ausserhalb("warte_ms", "-1", "0 bis 60.000");
    }
    void zahlen_eines_satzes() {
        QFETCH(QByteArray, schluessel);
        QFETCH(QByteArray, wert_json);
        QFETCH(QString, meldung);
        const qint64 quellen = zahl(u"SELECT COUNT(*) FROM artikel");
        Json artikel = Json::array();
        // A good record in front of the tested one, so that a refusal also has to undo a source
        // that was already fine.
        artikel.push_back({{"eigene_nummer", "N-1"}, {"url", "https://shop-c.test/1"}, {"letzter_preis", 1.0}});
        // The last price of 2.0 is a default that the rows for letzter_preis overwrite.
        Json satz = {{"eigene_nummer", "N-2"}, {"url", "https://shop-c.test/2"}, {"letzter_preis", 2.0}};
        satz[schluessel.toStdString()] = basis::json_lesen(wert_json.toStdString());
        artikel.push_back(satz);
        if (!meldung.isEmpty()) {
            QCOMPARE(testbib::fehler_von<basis::Eingabefehler>([&] { einspielen(artikel); }), meldung);
            QCOMPARE(zahl(u"SELECT COUNT(*) FROM artikel"), quellen);
            return;
        }
        QCOMPARE(einspielen(artikel).neu, 2);
        // A column name cannot be bound as a parameter, so it is put into the SQL text. This works
        // because the keys come from the table above and those of the accepted rows are also
        // column names.
        const auto gespeichert = db::als_zahl(db->con.wert(
            QStringLiteral("SELECT %1 FROM artikel WHERE eigene_nummer = 'N-2'").arg(QString::fromLatin1(schluessel))));
        // Takes the expected number from the JSON text itself: for the row with the text price,
        // the quotes are removed, the spaces trimmed, and 12.5 remains. The factor 0 is the one
        // value that is stored differently.
        const double erwartet = schluessel == "faktor" && wert_json == "0" ? 1.0 : basis::float_lesen(basis::trimmen(
            QString::fromUtf8(wert_json).remove(u'"'))).value();
        QCOMPARE(gespeichert, std::optional<double>(erwartet));
    }

    // Settings hold the settings dialog's ranges; refused with the setting named.
    void einstellungen_im_bereich_data() {
        // For a setting with a range the rows sit at a bound and just past it: 300 comes in and
        // 301 does not, 5 comes in and 4 does not. An empty third column means accepted.
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("bereich");  // empty: comes in
        QTest::newRow("timeout 1e9") << s("timeout_s") << s("1e9") << s("5 bis 300");
        QTest::newRow("timeout 300") << s("timeout_s") << s("300") << QString();
        QTest::newRow("timeout 301") << s("timeout_s") << s("301") << s("5 bis 300");
        QTest::newRow("timeout 5") << s("timeout_s") << s("5") << QString();
        QTest::newRow("timeout 4") << s("timeout_s") << s("4") << s("5 bis 300");
        // The spaces do not hinder the range check, and the value is stored as it came, spaces
        // included, because the test compares it with the untrimmed text.
        QTest::newRow("timeout mit leerzeichen") << s("timeout_s") << s(" 45 ") << QString();
        QTest::newRow("verlauf_max -1") << s("verlauf_max") << s("-1") << s("0 bis 100.000");
        QTest::newRow("verlauf_max 0") << s("verlauf_max") << s("0") << QString();
        // A text that is no number gets the same message as a number outside the range.
        QTest::newRow("pruefschwelle als text") << s("pruefschwelle") << s("dreissig") << s("1 bis 500");
        QTest::newRow("preisbeleg_schwelle 0,1") << s("preisbeleg_schwelle") << s("0.1") << QString();
        QTest::newRow("preisbeleg_schwelle 0,05") << s("preisbeleg_schwelle") << s("0.05") << s("0,1 bis 1.000,0");
        // For a text the range is its length. This far too long value is also there for the check
        // that the message stays short.
        QTest::newRow("user agent 40000") << s("user_agent") << QString(40000, u'u') << s("höchstens 1.000 Zeichen");
        QTest::newRow("user agent 1001") << s("user_agent") << QString(1001, u'u') << s("höchstens 1.000 Zeichen");
        QTest::newRow("user agent 1000") << s("user_agent") << QString(1000, u'u') << QString();
        // A setting without a range is taken with any text.
        QTest::newRow("ohne bereich") << s("thema") << s("dunkel") << QString();
    }
    void einstellungen_im_bereich() {
        QFETCH(QString, schluessel);
        QFETCH(QString, wert);
        QFETCH(QString, bereich);
        // The fallback marks a setting that does not exist, so an unset one cannot be confused
        // with one that is set but empty.
        const QString vorher = db->einstellung(schluessel, s("<fehlt>"));
        // A valid setting goes along each time. If the tested one is accepted, both are counted;
        // if it is refused, the valid one must not be written either.
        const Json rest = {{"einstellungen", {{"warte_ms", "1234"}, {schluessel.toStdString(), wert.toStdString()}}}};
        paket::Einspieloptionen optionen;
        optionen.einstellungen_uebernehmen = true;
        if (bereich.isEmpty()) {
            QCOMPARE(einspielen(Json::array(), optionen, rest).einstellungen, 2);
            QCOMPARE(db->einstellung(schluessel), wert);
            return;
        }
        const QString meldung = testbib::fehler_von<basis::Eingabefehler>([&] { einspielen(Json::array(), optionen, rest); });
        // Only the beginning and the end are compared, because a long value such as the 40000
        // characters is not repeated in full between them; the limit of 300 characters below makes
        // sure of that.
        QVERIFY2(meldung.startsWith(s("Die Einstellung „%1“ des Pakets hat den Wert \"").arg(schluessel)), qPrintable(meldung));
        QVERIFY2(meldung.endsWith(s(" außerhalb des zulässigen Bereichs (%1).").arg(bereich)), qPrintable(meldung));
        QVERIFY(meldung.size() < 300);
        QCOMPARE(db->einstellung(schluessel, s("<fehlt>")), vorher);
        // 2500 is what the fresh database gives for this key, so the package's 1234 was not
        // written.
        QCOMPARE(db->einstellung(s("warte_ms")), s("2500"));
    }

    // A package's texts lose their control characters as the import's cells do: a NUL, an
    // escape, DEL and C1; tabs and line breaks stay.
    void steuerzeichen_fallen_weg() {
        // The length of 5 is given because a plain literal would end at the NUL: K, NUL, the two
        // bytes of ä, ESC. The second part adds DEL and U+0085 between "se" and the tab. Once
        // cleaned, "Käse", tab, "fein" and a line break remain.
        const std::string mit = std::string("K\0\xc3\xa4\x1b", 5) + "se\x7f\xc2\x85\tfein\n";
        Json satz = {{"eigene_nummer", "S-1"}, {"url", "https://shop-s.test/1"}, {"bezeichnung", mit}, {"notiz", mit},
                     {"felder", Json::array({Json{{"name", mit}, {"selektor", mit}, {"ist_preis", true}}})}};
        // Here too the length keeps the NUL, followed by ten more control characters; all eleven
        // have to go, leaving "hell".
        const Json rest = {{"einstellungen", {{"thema", std::string("hell\0", 5) + std::string(10, '\x01')}}}};
        paket::Einspieloptionen optionen;
        optionen.einstellungen_uebernehmen = true;
        QCOMPARE(einspielen(Json::array({satz}), optionen, rest).neu, 1);
        const QString sauber = s("Käse\tfein\n");
        // The designation is trimmed as well and loses its final line break, while the note and
        // the selector keep it.
        QCOMPARE(text(u"SELECT bezeichnung FROM artikel WHERE eigene_nummer = 'S-1'"), basis::trimmen(sauber));
        QCOMPARE(text(u"SELECT notiz FROM artikel WHERE eigene_nummer = 'S-1'"), sauber);
        QCOMPARE(text(u"SELECT f.selektor FROM feld f JOIN artikel a ON a.id = f.artikel_id WHERE a.eigene_nummer = 'S-1'"),
                 sauber);
        // Looks for a NUL in the stored text itself. A row with NULL in one of the two columns is
        // not counted, since || then yields NULL; S-1 has both set.
        QCOMPARE(zahl(u"SELECT COUNT(*) FROM artikel WHERE instr(bezeichnung || notiz, char(0)) > 0"), 0);
        QCOMPARE(db->einstellung(s("thema")), s("hell"));
    }

    void einstellung_uebernehmbar_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<bool>("uebernehmbar");
        // Keys are taken unless a rule excludes them, so an unknown key passes. The pairs show
        // where the rules end: "mail_" keys are refused but "mail" alone is not, and the backup
        // interval and the export format may travel while the folders may not.
        const std::pair<const char*, bool> faelle[] = {
            {"warte_ms", true},
            {"timeout_s", true},
            {"sprache", true},
            {"csv_trenner", true},
            {"unbekannter_schluessel", true},
            {"sicherung_intervall", true},
            {"sicherung_ordner", false},
            {"auto_export_ordner", false},
            {"sicherung_max", false},
            {"auto_export_format", true},
            {"mail_server", false},
            {"mail_benutzer", false},
            {"mail_port", false},
            {"mail_letzter_versand", false},
            {"mail_aktiv", false},
            {"mail_empfaenger", false},
            {"mail_sicherheit", false},
            {"mail_absender", false},
            {"mail", true},
            {"agb_zugestimmt_version", false},
            {"agb_zugestimmt_am", false},
            {"agb_dokument", false},
            {"konfig_dokument", false},
            {"steuersaetze_dokument", false},
            {"shopregeln_katalog", false},
            {"letzter_lauf", false},
            {"sicherung_letzte", false},
            {"mitteilungen_letzte_pruefung", false},
            {"konfig_letzte_pruefung", false},
            {"fenster_geometrie", false},
            {"teiler_stand", false},
            {"picker_fenster", false},
            {"websuche_fenster_groesse", false},
            {"websuche_teiler", false},
            {"zeitplan_stunden", true},
        };
        // The key doubles as the name of the row, so a failure names the setting at once.
        for (const auto& [schluessel, ja] : faelle) QTest::newRow(schluessel) << s(schluessel) << ja;
    }
    void einstellung_uebernehmbar() {
        QFETCH(QString, schluessel);
        QFETCH(bool, uebernehmbar);
        // Asks the rule directly, without an import. Its effect on a package, with the counters
        // for taken and omitted keys, is covered by the test einstellungen.
        QCOMPARE(paket::einstellung_uebernehmbar(schluessel), uebernehmbar);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the meta-object code, which has to be compiled here because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestEinspielen)
#include "test_einspielen.moc"
