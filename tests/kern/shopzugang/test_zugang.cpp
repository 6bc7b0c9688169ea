// The per-profile store of retailer-access states: domain normalisation, the stored bytes,
// loading of damaged values, the raw lookup over related domains, the summary per profile
// name, and the recognition of shared access errors.
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "shopzugang/shopzugang.h"

#include <QtTest>

#include <memory>

using db::Datenbank;
using namespace shopzugang;

namespace {
// Checks the shopzugang functions on a real database in a temporary folder, with a clock that
// stands still until a test moves it. The store is one setting holding a JSON object: domain, then
// profile folder, then status and time. Tests either write through _shopzugang_setzen and compare
// the exact text, or put raw text into the setting and read it back through the loading, lookup
// and summary functions. The last parts decide access from stored states together with price
// readings, and recognise access errors by their wording.
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// Each row starts with an empty store, since init() builds folder, clock and database anew.
// Expected texts are compared byte for byte, so key order, spacing and time format are part of
// what is checked.
class TestZugang : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Supplies the time that recordings store; vorspulen() moves it on by milliseconds.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    // The fallback "<fehlt>" keeps a setting that was never written apart from one that holds an
    // empty text.
    QString gespeichert() { return db->einstellung(SHOPZUGANG_EINSTELLUNG, s("<fehlt>")); }
    // Writes the raw text past _shopzugang_setzen, so a test can store damaged content or keys
    // that are not normalised.
    void speichern(const char* text) { db->einstellung_setzen(SHOPZUGANG_EINSTELLUNG, s(text)); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // The 700 ms are there to show that stored times are cut to whole seconds and not rounded:
        // 08:30:15.700 is stored as 08:30:15.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 700)));
        db = std::make_unique<Datenbank>(ordner->datei(s("roaming/test.db")));
        QVERIFY(db->profil_anlegen(s("Markt Köln")).first);  // folder browser_markt_koeln
        QVERIFY(db->profil_anlegen(s("Markt Bonn")).first);  // folder browser_markt_bonn
    }
    void cleanup() {
        // The database goes first, because its file lies in the folder that is released last.
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    void domain_normalisieren_data() {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("kein Wert") << QString() << s("");
        QTest::newRow("leer") << s("") << s("");
        QTest::newRow("aussen Blanks, gross, Punkte, www") << s("  ..WWW.Shop-A.DE \t") << s("shop-a.de");
        // The separator control characters count as whitespace at the ends, just like blanks and
        // tabs.
        QTest::newRow("Leerraum U+001C/U+001F") << s("\x1c" "shop.de" "\x1f") << s("shop.de");
        // Full case folding turns ß into ss, which plain lower-casing would not do. Both spellings
        // of a domain thus share one key.
        QTest::newRow("volle Faltung") << s("Großmarkt.DE") << s("grossmarkt.de");
        QTest::newRow("nur ein www") << s("www.www.shop.de") << s("www.shop.de");
        // Leading dots are dropped before the prefix is removed and not again afterwards, so the
        // second dot stays.
        QTest::newRow("Punkte nach www bleiben") << s("www..shop.de") << s(".shop.de");
        QTest::newRow("www ohne Punkt bleibt") << s("wwwshop.de") << s("wwwshop.de");
        QTest::newRow("Port, Pfad, Endpunkt bleiben") << s("Shop.de:8080/x.") << s("shop.de:8080/x.");
        QTest::newRow("innerer Leerraum bleibt") << s(" a b.de ") << s("a b.de");
        QTest::newRow("nur Punkte") << s(" ... ") << s("");
        // The prefix alone leaves nothing, and an empty domain means that nothing is recorded; see
        // leere_domain_schreibt_nichts().
        QTest::newRow("nur www") << s("www.") << s("");
        // No list of public suffixes is consulted. A branch host keeps its own key and is tied to
        // its parent only through _zugang_verwandt().
        QTest::newRow("kein Schnitt auf registrierbare Domain") << s("filiale.shop.co.uk") << s("filiale.shop.co.uk");
    }
    void domain_normalisieren() {
        QFETCH(QString, eingabe);
        QFETCH(QString, erwartet);
        const QString d = _zugang_domain(eingabe);
        QCOMPARE(d, erwartet);
        // A null QString compares equal to an empty one, so QCOMPARE alone would not notice a null
        // result.
        QVERIFY(!d.isNull());
    }

    // Related domains need a label boundary: a domain that merely ends with the other's
    // letters belongs to another retailer.
    void verwandt_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("verwandt");
        QTest::newRow("gleich") << s("shop.de") << s("shop.de") << true;
        QTest::newRow("www") << s("www.shop.de") << s("shop.de") << true;
        // Any number of labels may stand in front: "konto.filiale." precedes "shop.de", and the
        // dot before the shorter name is what counts.
        QTest::newRow("Unterdomain") << s("konto.filiale.shop.de") << s("shop.de") << true;
        QTest::newRow("ohne Punktgrenze") << s("evilshop.de") << s("shop.de") << false;
        QTest::newRow("Bindestrich ist keine Grenze") << s("evil-shop.de") << s("shop.de") << false;
        QTest::newRow("anderer Haendler") << s("shop.com") << s("shop.de") << false;
    }
    void verwandt() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The same result is expected with the arguments swapped, so callers need not know which
        // of the two domains is the parent.
        QFETCH(bool, verwandt);
        // Either side may be the stored key.
        QCOMPARE(_zugang_verwandt(a, b), verwandt);
        QCOMPARE(_zugang_verwandt(b, a), verwandt);
        // As the window compares them: both in normalised form.
        QCOMPARE(_zugang_verwandt(_zugang_domain(a), _zugang_domain(b)), verwandt);
    }

    void startdomains_sind_normalisiert() {
        QCOMPARE(START_ZUGANGS_DOMAINS.size(), 2);
        // A start domain must already be in the form that _zugang_domain() yields; otherwise it
        // would differ from the key under which its states are stored.
        for (const QString& d : START_ZUGANGS_DOMAINS) QCOMPARE(_zugang_domain(d), d);
    }

    // The stored bytes over a sequence of recordings: order of first recording, replacement in
    // place, removal of the last record of a domain, down to "{}".
    void aufzeichnen_bytes() {
        // The domain is normalised before it becomes the key, and the null profile name leads to
        // the folder "browser". The umlaut is stored as it is, not as an escape.
        _shopzugang_setzen(db.get(), s(" WWW.Müller-Markt.DE "), QString(), s("angemeldet"));
        QCOMPARE(gespeichert(),
                 s(R"({"müller-markt.de":{"browser":{"status":"angemeldet","zeit":"2026-03-01T08:30:15"}}})"));

        // One second on, 08:30:16.700 is stored as 08:30:16, which sets the next two records apart
        // from the first.
        uhr->vorspulen(1000);
        _shopzugang_setzen(db.get(), s("shop-b.de"), s("Markt Köln"), s("problem"));
        // The domain exists already, so the new folder joins its object and the domain stays ahead
        // of shop-b.de, although that one was recorded just before.
        _shopzugang_setzen(db.get(), s("müller-markt.de"), s("Markt Bonn"), s("geprueft"));
        QCOMPARE(gespeichert(),
                 s(R"({"müller-markt.de":{"browser":{"status":"angemeldet","zeit":"2026-03-01T08:30:15"},)"
                   R"("browser_markt_bonn":{"status":"geprueft","zeit":"2026-03-01T08:30:16"}},)"
                   R"("shop-b.de":{"browser_markt_koeln":{"status":"problem","zeit":"2026-03-01T08:30:16"}}})"));

        // Same status again: only the time changes, the pair keeps its place. "" is "Standard".
        uhr->vorspulen(60'000);
        _shopzugang_setzen(db.get(), s("müller-markt.de"), s(""), s("angemeldet"));
        QCOMPARE(gespeichert(),
                 s(R"({"müller-markt.de":{"browser":{"status":"angemeldet","zeit":"2026-03-01T08:31:16"},)"
                   R"("browser_markt_bonn":{"status":"geprueft","zeit":"2026-03-01T08:30:16"}},)"
                   R"("shop-b.de":{"browser_markt_koeln":{"status":"problem","zeit":"2026-03-01T08:30:16"}}})"));

        // Removing: an empty status counts as none; the domain goes with its last record.
        _shopzugang_setzen(db.get(), s("shop-b.de"), s("Markt Köln"), s(""));
        // The status argument is left out here, which removes the record just like an empty text.
        // The domain stays, because the Bonn record remains.
        _shopzugang_setzen(db.get(), s("müller-markt.de"), s("Standard"));
        QCOMPARE(gespeichert(),
                 s(R"({"müller-markt.de":{"browser_markt_bonn":{"status":"geprueft","zeit":"2026-03-01T08:30:16"}}})"));
        // With the last domain gone the setting holds an empty object; the row itself is not
        // deleted.
        _shopzugang_setzen(db.get(), s("müller-markt.de"), s("Markt Bonn"));
        QCOMPARE(gespeichert(), s("{}"));
    }

    // The store accepts any non-empty status text unchanged; an unknown profile name is
    // stored under the default folder, as the database names it.
    void beliebiger_status_und_unbekanntes_profil() {
        // The name is not among the profiles made in init(), and no error is raised for it. The
        // quotation marks come back escaped, while the dash and the umlaut stay readable.
        _shopzugang_setzen(db.get(), s("shop.de"), s("Gibt es nicht"), s("Sitzung \"abgelaufen\" – ü"));
        QCOMPARE(gespeichert(),
                 s("{\"shop.de\":{\"browser\":{\"status\":\"Sitzung \\\"abgelaufen\\\" – ü\",\"zeit\":\"2026-03-01T08:30:15\"}}}"));
    }

    void entfernen_ohne_eintrag_schreibt_unveraendert() {
        // The blanks after colons are deliberate: they disappear from the text compared below,
        // which shows that a removal without a match still writes the setting.
        speichern(R"({"a.de": {"browser": {"status": "geprueft", "zeit": "x"}}})");
        _shopzugang_setzen(db.get(), s("b.de"), s("Standard"));
        // Rewritten in the compact form, content unchanged.
        QCOMPARE(gespeichert(), s(R"({"a.de":{"browser":{"status":"geprueft","zeit":"x"}}})"));
    }

    void leere_domain_schreibt_nichts_data() {
        QTest::addColumn<QString>("domain");
        QTest::newRow("leer") << s("");
        QTest::newRow("Punkte und Blanks") << s(" .. ");
        QTest::newRow("www") << s("WWW.");
    }
    void leere_domain_schreibt_nichts() {
        QFETCH(QString, domain);
        // This text is no JSON, so any recording would replace it with a fresh object. Finding it
        // unchanged proves that an empty domain ends the call before anything is written.
        speichern("kein json");
        _shopzugang_setzen(db.get(), domain, s("Standard"), s("angemeldet"));
        QCOMPARE(gespeichert(), s("kein json"));
    }

    void ohne_datenbank() {
        QCOMPARE(_shopzugaenge_laden(nullptr), basis::Json::object());
        _shopzugang_setzen(nullptr, s("shop.de"), s("Standard"), s("angemeldet"));  // no crash, nothing
        // With both maps passed in, the summary needs no database at all. Without them, a null
        // database gives an empty summary.
        const basis::Json daten = basis::Json::parse(R"({"shop.de":{"browser":{"status":"angemeldet"}}})");
        const QMap<QString, QString> profile{{s("browser"), s("Standard")}};
        QCOMPARE(_shopzugaenge_fuer(nullptr, s("shop.de"), &daten, &profile),
                 (Zugangsstaende{{s("Standard"), s("angemeldet")}}));
        QVERIFY(_shopzugaenge_fuer(nullptr, s("shop.de")).empty());
    }

    // The first four rows are valid JSON of another kind than an object, the last two cannot be
    // parsed. All of them count as an empty store and not as an error.
    void laden_unbrauchbar_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Liste") << s(R"([{"a.de": {}}])");
        QTest::newRow("null") << s("null");
        QTest::newRow("Zahl") << s("5");
        QTest::newRow("Text") << s(R"("a.de")");
        QTest::newRow("kein JSON") << s("{a.de: 1");
        QTest::newRow("leer") << s("");
    }
    void laden_unbrauchbar() {
        QFETCH(QString, text);
        db->einstellung_setzen(SHOPZUGANG_EINSTELLUNG, text);
        QCOMPARE(_shopzugaenge_laden(db.get()), basis::Json::object());
        // The next recording replaces the unusable content.
        _shopzugang_setzen(db.get(), s("a.de"), s("Standard"), s("geprueft"));
        QCOMPARE(gespeichert(), s(R"({"a.de":{"browser":{"status":"geprueft","zeit":"2026-03-01T08:30:15"}}})"));
    }

    void laden_behaelt_reihenfolge() {
        QCOMPARE(_shopzugaenge_laden(db.get()), basis::Json::object());  // no row yet
        // The keys are deliberately out of alphabetical order; a map that sorts them would return
        // a.de first. The order matters because the raw lookup takes the first related key that
        // has a record.
        speichern(R"({"z.de":{"browser":{"status":"x"}},"a.de":7,"m.de":{}})");
        const basis::Json d = _shopzugaenge_laden(db.get());
        QStringList schluessel;
        for (const auto& [k, v] : d.items()) schluessel << QString::fromStdString(k);
        QCOMPARE(schluessel, (QStringList{s("z.de"), s("a.de"), s("m.de")}));
        QCOMPARE(d["a.de"], basis::Json(7));  // inner levels are not checked on loading
    }

    // A stored domain whose value is not an object is replaced in place by a new object.
    void fremder_domainwert_wird_ersetzt() {
        // The wrong value stands first, so the result also shows that the replaced domain keeps
        // its place and that b.de is left alone.
        speichern(R"({"a.de":"kaputt","b.de":{"browser":{"status":"geprueft","zeit":"x"}}})");
        _shopzugang_setzen(db.get(), s("a.de"), s("Markt Köln"), s("angemeldet"));
        QCOMPARE(gespeichert(), s(R"({"a.de":{"browser_markt_koeln":{"status":"angemeldet","zeit":"2026-03-01T08:30:15"}},)"
                                  R"("b.de":{"browser":{"status":"geprueft","zeit":"x"}}})"));
    }

    // The lookup walks the stored keys in their order, skips unrelated ones and those without a
    // record object for the profile's folder, and returns the status of the first that remains. An
    // exact match gets no preference.
    void rohstatus_data() {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<QString>("erwartet");
        const QString eltern = s(R"({"shop.de":{"browser":{"status":"angemeldet"}}})");
        QTest::newRow("gleich") << eltern << s("shop.de") << s("Standard") << s("angemeldet");
        QTest::newRow("gefragt normalisiert") << eltern << s(" WWW.Shop.DE") << QString() << s("angemeldet");
        QTest::newRow("Subdomain fragt Eltern") << eltern << s("filiale.shop.de") << s("") << s("angemeldet");
        QTest::newRow("Eltern fragt Subdomain")
            << s(R"({"filiale.shop.de":{"browser":{"status":"geprueft"}}})") << s("shop.de") << s("") << s("geprueft");
        QTest::newRow("gespeicherter Schluessel normalisiert")
            << s(R"({" .WWW.Shop.de":{"browser":{"status":"geprueft"}}})") << s("shop.de") << s("") << s("geprueft");
        QTest::newRow("ohne Punktgrenze nicht verwandt") << eltern << s("meinshop.de") << s("") << s("");
        QTest::newRow("ohne Punktgrenze umgekehrt")
            << s(R"({"meinshop.de":{"browser":{"status":"geprueft"}}})") << s("shop.de") << s("") << s("");
        // The parent domain has a record, but only under "browser"; the state of one profile is
        // not lent to another.
        QTest::newRow("anderes Profil") << eltern << s("shop.de") << s("Markt Köln") << s("");
        QTest::newRow("Profilordner") << s(R"({"shop.de":{"browser_markt_koeln":{"status":"problem"}}})") << s("shop.de")
                                      << s("Markt Köln") << s("problem");
        // shop.de is related but has no record for "browser", so the search goes on to a.shop.de
        // instead of ending with an empty status.
        QTest::newRow("erster ohne Eintrag, zweiter mit")
            << s(R"({"shop.de":{"browser_markt_bonn":{"status":"x"}},"a.shop.de":{"browser":{"status":"geprueft"}}})")
            << s("shop.de") << s("") << s("geprueft");
        // a.shop.de is stored first, so its "problem" wins over the "angemeldet" of the domain
        // that was asked for.
        QTest::newRow("erster Verwandter entscheidet vor exaktem")
            << s(R"({"a.shop.de":{"browser":{"status":"problem"}},"shop.de":{"browser":{"status":"angemeldet"}}})")
            << s("shop.de") << s("") << s("problem");
        // A record object decides as soon as it exists, even with an empty status; the later
        // "angemeldet" is not reached.
        QTest::newRow("leerer Status beendet die Suche")
            << s(R"({"a.shop.de":{"browser":{"status":""}},"shop.de":{"browser":{"status":"angemeldet"}}})")
            << s("shop.de") << s("") << s("");
        QTest::newRow("fehlender Status beendet die Suche")
            << s(R"({"a.shop.de":{"browser":{"zeit":"x"}},"shop.de":{"browser":{"status":"angemeldet"}}})")
            << s("shop.de") << s("") << s("");
        // A list in place of the domain's object and a text in place of the record are both passed
        // over, so the third key supplies the answer.
        QTest::newRow("falsche Arten werden uebergangen")
            << s(R"({"shop.de":[1],"a.shop.de":{"browser":"angemeldet"},"b.shop.de":{"browser":{"status":"geprueft"}}})")
            << s("shop.de") << s("") << s("geprueft");
        QTest::newRow("unbrauchbarer Speicher") << s("[]") << s("shop.de") << s("") << s("");
    }
    void rohstatus() {
        QFETCH(QString, gespeichert);
        QFETCH(QString, domain);
        QFETCH(QString, profil);
        QFETCH(QString, erwartet);
        db->einstellung_setzen(SHOPZUGANG_EINSTELLUNG, gespeichert);
        const QString status = _shopzugang_rohstatus(*db, domain, profil);
        QCOMPARE(status, erwartet);
        // Null and empty compare equal, so this is checked separately; "no state" has to be an
        // empty text.
        QVERIFY(!status.isNull());
        // A passed map is used as it is, the setting is not read again.
        const basis::Json daten = _shopzugaenge_laden(db.get());
        // The store is emptied so that a second read would show: the row "gleich" would then give
        // an empty text instead of "angemeldet".
        speichern("{}");
        QCOMPARE(_shopzugang_rohstatus(*db, domain, profil, &daten), erwartet);
    }

    void uebersicht() {
        // Traced for shop.de: Standard starts as "angemeldet" and becomes "geprueft" through
        // x.shop.de. Bonn gets "geprueft" from shop.de, and the capitalised "Geprueft" in
        // z.shop.de does not count, as the status must match exactly. Köln has only "problem", a
        // text of the wrong kind and a record at the unrelated meinshop.de, so it is missing.
        speichern(R"({"shop.de":{"browser":{"status":"angemeldet"},"browser_markt_koeln":{"status":"problem"},)"
                  R"("browser_geloescht":{"status":"angemeldet"},"browser_markt_bonn":{"status":"geprueft"}},)"
                  R"("meinshop.de":{"browser_markt_koeln":{"status":"angemeldet"}},)"
                  R"("x.shop.de":{"browser":{"status":"geprueft"},"browser_markt_koeln":"angemeldet"},)"
                  R"("y.shop.de":7,)"
                  R"("z.shop.de":{"browser_markt_bonn":{"status":"Geprueft"}}})");
        // Profile names, not folders; "problem", unknown folders, unrelated keys and wrong kinds
        // are left out; the later key overrides in place (Standard stays first).
        const Zugangsstaende erwartet{{s("Standard"), s("geprueft")}, {s("Markt Bonn"), s("geprueft")}};
        QCOMPARE(_shopzugaenge_fuer(db.get(), s("WWW.shop.de")), erwartet);
        QCOMPARE(zugangsstatus_von(erwartet, s("Markt Bonn")), s("geprueft"));
        // A profile without an entry gives an empty text.
        QCOMPARE(zugangsstatus_von(erwartet, s("Markt Köln")), s(""));

        // Loaded map and profile map passed by the caller: neither is fetched again.
        const basis::Json daten = _shopzugaenge_laden(db.get());
        // The passed map alone decides which folders are known and what they are called.
        // "browser_geloescht" now appears as "Alt", Standard and Bonn drop out, and Köln stays out
        // because its status is "problem".
        const QMap<QString, QString> profile{{s("browser_markt_koeln"), s("Köln")}, {s("browser_geloescht"), s("Alt")}};
        speichern("{}");
        QCOMPARE(_shopzugaenge_fuer(db.get(), s("shop.de"), &daten, &profile), (Zugangsstaende{{s("Alt"), s("angemeldet")}}));
        // Without the maps the emptied store is read, so the summary is empty.
        QVERIFY(_shopzugaenge_fuer(db.get(), s("shop.de")).empty());
    }

    // The one access rule: a stored confirmation counts only for a profile with browser state;
    // otherwise a successful reading above 0 of one of the pair's sources confirms access.
    void zugang_entschieden_data() {
        QTest::addColumn<QString>("gespeichert");  // stored status for (shop.de, Markt Köln), or ""
        QTest::addColumn<bool>("eingerichtet");    // the profile's folder holds browser state
        QTest::addColumn<double>("preis");         // price of the source's reading, < 0: no reading
        QTest::addColumn<QString>("lesestatus");
        QTest::addColumn<QString>("erwartet");
        // A negative price means that no reading is inserted, so the "ok" in this row is not used.
        QTest::newRow("nichts") << s("") << true << -1.0 << s("ok") << s("");
        QTest::newRow("angemeldet eingerichtet") << s("angemeldet") << true << -1.0 << s("ok") << s("angemeldet");
        // When both apply, the stored "angemeldet" is kept and not lowered to the "geprueft" that
        // a price would give.
        QTest::newRow("angemeldet vor preis") << s("angemeldet") << true << 2.5 << s("ok") << s("angemeldet");
        QTest::newRow("geprueft eingerichtet") << s("geprueft") << true << -1.0 << s("ok") << s("geprueft");
        QTest::newRow("angemeldet ohne zustand") << s("angemeldet") << false << -1.0 << s("ok") << s("");
        // The stored state is dropped for lack of browser state, but the reading of 2.5 confirms
        // access by itself. The result is therefore "geprueft" and not the stored "angemeldet".
        QTest::newRow("ohne zustand mit preis") << s("angemeldet") << false << 2.5 << s("ok") << s("geprueft");
        // "problem" is no confirmation and does not block one either; the price decides.
        QTest::newRow("problem mit preis") << s("problem") << true << 2.5 << s("ok") << s("geprueft");
        QTest::newRow("preis 0") << s("") << true << 0.0 << s("ok") << s("");
        // Any price above 0 is enough, with no smallest amount, and browser state is not needed
        // for it.
        QTest::newRow("knapp ueber 0") << s("") << false << 0.01 << s("ok") << s("geprueft");
        QTest::newRow("fehler mit preis") << s("") << true << 4.0 << s("fehler") << s("");
    }
    void zugang_entschieden() {
        QFETCH(QString, gespeichert);
        QFETCH(bool, eingerichtet);
        QFETCH(double, preis);
        QFETCH(QString, lesestatus);
        QFETCH(QString, erwartet);
        if (!gespeichert.isEmpty()) _shopzugang_setzen(db.get(), s("www.shop.de"), s("Markt Köln"), gespeichert);
        // Adds one source and returns its row id, which has to be read before the next insert
        // changes it.
        const auto quelle = [this](const char* url, const char* profil) {
            db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES ('A', ?, ?)",
                               {s(url), s(profil)});
            return db->con.letzte_id();
        };
        const qint64 id = quelle("https://shop.de/1", "Markt Köln");
        if (preis >= 0)
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, ?)",
                               {id, s("2026-03-01T08:00:00"), preis, lesestatus});
        // Another profile's price at the same retailer proves nothing for this one.
        const qint64 bonn = quelle("https://shop.de/2", "Markt Bonn");
        db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, 9.0, 'ok')",
                           {bonn, s("2026-03-01T08:00:00")});
        db->con.commit();

        QMap<QString, QString> profile;
        // The map names only profiles with browser state, from folder to name. Leaving Köln out is
        // how a row says that its profile is not set up.
        if (eingerichtet) profile.insert(db->profil_ordner(s("Markt Köln")), s("Markt Köln"));
        // leer.de is a pair without sources under the empty profile name; it must neither fail nor
        // pick up the state of shop.de.
        const Paarquellen quellen{{s("shop.de"), {{s("Markt Köln"), {id}}}}, {s("leer.de"), {{s(""), {}}}}};
        const auto zugaenge = zugaenge_ermitteln(*db, quellen, profile);
        // Each domain asked for gets an entry, even when its map is empty, so at() does not throw
        // for one without access.
        QCOMPARE(zugaenge.size(), size_t(2));
        QVERIFY(zugaenge.at(s("leer.de")).empty());
        const Zugangskarte karte = zugaenge.at(s("shop.de"));
        const Zugangskarte soll = erwartet.isEmpty() ? Zugangskarte{} : Zugangskarte{{s("Markt Köln"), erwartet}};
        QCOMPARE(karte, soll);
    }

    // One query for many pairs answers each pair by its own sources.
    void zugang_viele_paare() {
        std::vector<qint64> mit_preis, ohne_preis;
        for (int i = 0; i < 40; ++i) {
            db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES ('A', ?, '')",
                               {QStringLiteral("https://h%1.de/p").arg(i)});
            const qint64 id = db->con.letzte_id();
            // Odd numbers get a price of 1.0 and even ones 0.0. Neighbouring pairs thus differ,
            // and an answer assigned to the wrong pair would be noticed.
            db->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, ?, ?, 'ok')",
                               {id, s("2026-03-01T08:00:00"), i % 2 ? 1.0 : 0.0});
            (i % 2 ? mit_preis : ohne_preis).push_back(id);
        }
        db->con.commit();
        Paarquellen quellen;
        // Each list holds every second source, so i / 2 finds the right one: i = 7 takes
        // mit_preis[3] and i = 6 takes ohne_preis[3].
        for (int i = 0; i < 40; ++i)
            quellen[QStringLiteral("h%1.de").arg(i)][s("")] = {i % 2 ? mit_preis[size_t(i / 2)] : ohne_preis[size_t(i / 2)]};
        // The empty profile map rules out stored states, so the readings alone decide.
        const auto zugaenge = zugaenge_ermitteln(*db, quellen, {});
        for (int i = 0; i < 40; ++i) {
            const Zugangskarte& karte = zugaenge.at(QStringLiteral("h%1.de").arg(i));
            // The pairs are asked for with an empty profile name, but the result is listed under
            // "Standard".
            const Zugangskarte soll = i % 2 ? Zugangskarte{{s("Standard"), s("geprueft")}} : Zugangskarte{};
            QCOMPARE(karte, soll);
        }
    }

    // The wording is searched without regard to case and also inside longer words. The rows
    // without a match mark the limits: a product error, or only part of a phrase, must not count
    // as an access error.
    void gemeinsamer_zugriffsfehler_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("kein Wert") << QString() << false;
        QTest::newRow("leer") << s("") << false;
        QTest::newRow("Produktfehler") << s("Preis nicht gefunden") << false;
        QTest::newRow("Anmeldung gross") << s("ANMELDUNG erforderlich") << true;
        QTest::newRow("anmelden") << s("Bitte Anmelden") << true;
        QTest::newRow("Sitzung") << s("Sitzung abgelaufen") << true;
        // "session" is found in the middle of a word; no word boundary is required.
        QTest::newRow("session in Wort") << s("Multisessionfehler") << true;
        QTest::newRow("access denied") << s("HTTP 403: Access Denied") << true;
        QTest::newRow("zugriff verweigert") << s("Zugriff verweigert") << true;
        // Here the words of the refusal stand apart, with the product page between them, and the
        // text still counts.
        QTest::newRow("Produktseite") << s("Zugriff auf die Produktseite verweigert.") << true;
        QTest::newRow("Belieferungsadresse") << s("Keine Belieferungsadresse gewählt") << true;
        QTest::newRow("Cookie-Zustimmung") << s("Cookie-Zustimmung fehlt") << true;
        QTest::newRow("cookie consent") << s("COOKIE CONSENT missing") << true;
        // The hyphen belongs to the phrase; with a blank in its place the text is not recognised.
        QTest::newRow("Cookie Zustimmung ohne Bindestrich") << s("Cookie Zustimmung fehlt") << false;
        QTest::newRow("Faltung") << s("ANMELDUNG") << true;
        // "Zugriff" alone is too general; only together with a refusal does it point to access.
        QTest::newRow("Zugriff allein") << s("Zugriff nicht möglich") << false;
    }
    void gemeinsamer_zugriffsfehler() {
        QFETCH(QString, status);
        QFETCH(bool, erwartet);
        QCOMPARE(_ist_gemeinsamer_zugriffsfehler(status), erwartet);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestZugang)
#include "test_zugang.moc"
