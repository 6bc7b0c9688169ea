// The built-in retailer catalogue, the market country and onboarding state, and the seeding
// of the retailer table on a fresh database.
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "haendler/katalog.h"
#include "haendler/markt.h"

#include <QtTest>

#include <memory>

using namespace haendler;

namespace {

// Decodes the literal as UTF-8, which the umlauts and the euro sign in the tests below need. An
// empty literal gives an empty but non-null string, so tests can pass that and a null QString as
// separate inputs; QCOMPARE treats the two as equal.
QString s(const char* text) { return QString::fromUtf8(text); }

QStringList namen(const std::vector<Haendler>& liste) {
    QStringList n;
    for (const Haendler& h : liste) n << h.name;
    return n;
}

// Resolves a catalogue domain from name and country, both matched case-sensitively, so the tests
// need not spell out most domains. Without a match the result is a null string, so a renamed
// catalogue entry surfaces as an empty domain in the calling test.
QString domain_von(const char* name, const char* land) {
    for (const Haendler& h : als_dicts())
        if (h.name == s(name) && h.land == s(land)) return h.domain;
    return QString();
}

QStringList domains(const std::vector<Haendler>& liste) {
    QStringList d;
    for (const Haendler& h : liste) d << h.domain;
    return d;
}

}  // namespace

// Qt Test runs the private slots one by one and wraps each test, and each data row, in init() and
// cleanup(), so settings and retailer rows never carry over. A slot ending in _data supplies the
// rows for the slot of the same name without that ending.
class TestHaendler : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, so that implicit destruction, which runs in reverse order, also
    // drops the database before the folder.
    std::unique_ptr<db::Datenbank> datenbank;

    // Valid only between init() and cleanup(), since it dereferences the pointer unchecked.
    // Sharing its name with the namespace is harmless: lookup of a name before :: ignores
    // functions, so db::Zeile still finds the namespace.
    db::Datenbank& db() { return *datenbank; }
    // Reads a setting with a marker as default, which tells a setting that was never stored apart
    // from one stored as empty text.
    QString wert(const char* schluessel) { return db().einstellung(s(schluessel), s("<fehlt>")); }
    std::optional<db::Zeile> eintrag(const QString& domain) { return db().suchvorlage_holen(domain); }
    // Sorted, so comparisons do not depend on the order in which the database returns rows.
    // Expected lists must therefore be written in sorted order.
    QStringList tabelle() {
        QStringList d;
        for (const db::Zeile& z : db().haendler_liste()) d << db::als_text(z[u"domain"]);
        d.sort();
        return d;
    }
    // Stores a retailer flagged as the user's own. Only the name and that flag are assigned; the
    // remaining fields keep the defaults of the struct.
    void eigener(const QString& domain, const QString& name = QString()) {
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        a.eigen = 1;
        db().haendler_setzen(domain, a);
    }

private slots:
    // The folder comes first, so it already exists when the database, which is constructed without
    // a path, is created.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        datenbank = std::make_unique<db::Datenbank>();
    }
    // Reverse order of init(): the database object must be gone before its folder is released.
    void cleanup() {
        datenbank.reset();
        ordner.reset();
    }

    // Pins size, order and shape of the built-in list. Adding, removing or reordering retailers
    // means adjusting the counts here and in the suggestion, onboarding and seeding tests.
    void katalog_aufbau() {
        const std::vector<Haendler> alle = als_dicts();
        QCOMPARE(int(alle.size()), 70);
        QCOMPARE(alle.front().name, s("Metro"));
        QCOMPARE(alle.front().land, s("DE"));
        QCOMPARE(alle.back().name, s("Macy's"));
        QCOMPARE(alle.back().land, s("US"));
        QSet<QString> gesehen;
        int mit_suche = 0;
        for (const Haendler& h : alle) {
            QVERIFY2(!gesehen.contains(h.domain), qPrintable(h.domain));
            gesehen.insert(h.domain);
            // Lookup by domain compares exactly, so an entry with capitals could not be found
            // under its lower-case domain.
            QCOMPARE(h.domain, h.domain.toLower());
            QCOMPARE(h.gross, h.name == s("Metro") || h.name == s("Selgros"));
            // A retailer may lack a search address; the URL rules apply only to the 48 of 70
            // entries that have one.
            if (h.such_url.isEmpty()) continue;
            ++mit_suche;
            // Exactly one placeholder: with none the search term would have nowhere to go.
            QCOMPARE(h.such_url.count(s("{suche}")), 1);
            const QUrl url(h.such_url);
            QCOMPARE(url.scheme(), s("https"));
            if (h.name == s("Globus")) QVERIFY(url.host().endsWith(s(".") + h.domain));
            else QCOMPARE(url.host(), s("www.") + h.domain);
        }
        QCOMPARE(mit_suche, 48);
        for (const QString& d : ABGEZOGEN()) QVERIFY(!gesehen.contains(d));
        // The access-domain list of the start page names these two.
        QCOMPARE(domain_von("Metro", "DE"), s("metro.de"));
        QCOMPARE(domain_von("Selgros", "DE"), s("selgros.de"));
        // Records are copies.
        std::vector<Haendler> erste = als_dicts();
        // Changes only the local vector; the next call must still deliver the untouched name.
        erste.front().name = s("geändert");
        QCOMPARE(als_dicts().front().name, s("Metro"));
        QCOMPARE(AKTIVE_LAENDER(), (QSet<QString>{s("DE"), s("AT"), s("CH")}));
    }

    void nachschlagen() {
        const QString rewe = domain_von("REWE", "DE");
        QCOMPARE(nach_domain(rewe)->name, s("REWE"));
        QVERIFY(!nach_domain(rewe.toUpper()));
        QVERIFY(!nach_domain(s("www.") + rewe));
        QVERIFY(!nach_domain(rewe + s(" ")));
        QCOMPARE(anzeigename(rewe), s("REWE"));
        QCOMPARE(anzeigename(s("unbekannt.example")), s("unbekannt.example"));
        QCOMPARE(anzeigename(QString()), QString());
    }

    void waehrung_data() {
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("zeichen");
        QTest::newRow("ch klein") << s("ch") << s("CHF");
        QTest::newRow("US") << s("US") << s("$");
        QTest::newRow("AT") << s("AT") << s("€");
        QTest::newRow("nichts") << QString() << s("€");
        QTest::newRow("leer") << s("") << s("€");
        QTest::newRow("unbekannt") << s("XX") << s("€");
        // Case is ignored but spaces are not trimmed, so " CH" counts as unknown and gets the
        // euro, while "ch" gets CHF.
        QTest::newRow("Leerzeichen davor") << s(" CH") << s("€");
    }
    void waehrung() {
        QFETCH(QString, land);
        QFETCH(QString, zeichen);
        // The qualification is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(haendler::waehrung(land), zeichen);
    }

    void bereich_und_vorschlag() {
        // The first argument is the retailer's area, the second the wanted one. An empty retailer
        // area fits everything, and "beides" accepts a retailer of either area; otherwise the
        // words must match exactly, including case.
        QVERIFY(bereich_passt(QString(), s("food")));
        QVERIFY(bereich_passt(QString(), s("irgendwas")));
        QVERIFY(bereich_passt(s("food"), s("beides")));
        QVERIFY(!bereich_passt(s("food"), s("nonfood")));
        QVERIFY(!bereich_passt(s("food"), s("Food")));

        const QStringList de_food = namen(vorschlag());
        QCOMPARE(de_food.size(), 17);
        QCOMPARE(de_food.front(), s("Metro"));
        QCOMPARE(de_food.back(), s("NORMA"));
        // Together with the 17 food retailers these 12 make the 29 German entries that the
        // onboarding and seeding tests count with. The country is accepted in lower case.
        QCOMPARE(vorschlag(s("nonfood"), s("de")).size(), size_t(12));
        QCOMPARE(vorschlag(s("beides"), s("AT")).size(), size_t(12));
        const QStringList ch = namen(vorschlag(s("food"), s("CH")));
        QCOMPARE(ch.size(), 7);
        QCOMPARE(ch.back(), s("Manor"));
        QCOMPARE(namen(vorschlag(s("food"), s("US"))),
                 (QStringList{s("Walmart"), s("Target"), s("Costco"), s("Amazon"), s("Kroger"), s("Safeway"),
                              s("Whole Foods"), s("Publix"), s("Albertsons")}));
        QVERIFY(vorschlag(s("food"), s("XX")).empty());
        // "Food" matches no area because of its capital, so what remains is Manor, whose area is
        // empty and fits any request.
        QCOMPARE(namen(vorschlag(s("Food"), s("CH"))), QStringList{s("Manor")});
    }

    // Both settings are trimmed and brought to one case when read. An unknown country such as "fr"
    // is kept as FR, whereas an unknown area word falls back to food.
    void land_und_bereich_data() {
        QTest::addColumn<QString>("land");  // "<fehlt>": not stored
        QTest::addColumn<QString>("bereich");
        QTest::addColumn<QString>("land_aktiv");
        QTest::addColumn<QString>("bereich_aktiv");
        QTest::newRow("nichts gespeichert") << s("<fehlt>") << s("<fehlt>") << s("DE") << s("food");
        QTest::newRow("leer") << s("") << s("") << s("DE") << s("food");
        QTest::newRow("nur Leerzeichen") << s("   ") << s("  ") << s("DE") << s("food");
        QTest::newRow("at klein mit Leerzeichen") << s(" at ") << s(" NonFood ") << s("AT") << s("nonfood");
        QTest::newRow("unbekanntes Land") << s("fr") << s("Beides") << s("FR") << s("beides");
        QTest::newRow("fremdes Wort") << s("CH") << s("getränke") << s("CH") << s("food");
    }
    void land_und_bereich() {
        QFETCH(QString, land);
        QFETCH(QString, bereich);
        if (land != s("<fehlt>")) db().einstellung_setzen(s("markt_land"), land);
        if (bereich != s("<fehlt>")) db().einstellung_setzen(s("markt_bereich"), bereich);
        // QTEST compares with the data column of the given name, so these strings must match the
        // columns declared above.
        QTEST(land_aktiv(db()), "land_aktiv");
        QTEST(bereich_aktiv(db()), "bereich_aktiv");
    }

    void listen_lesen() {
        db().einstellung_setzen(s("markt_abgelehnt"), s("a.de,,b.de,"));
        // Empty parts between and after commas are dropped, leaving two entries from
        // "a.de,,b.de,".
        QCOMPARE(_abgelehnte(db()), (QSet<QString>{s("a.de"), s("b.de")}));
        db().einstellung_setzen(s("markt_abgelehnt"), s(""));
        QVERIFY(_abgelehnte(db()).isEmpty());
        db().einstellung_setzen(s("markt_laender_eingerichtet"), s("de, at"));
        // Country codes are upper-cased but not trimmed: "de, at" yields "DE" and " AT", which is
        // why the query for "AT" below fails.
        QCOMPARE(_eingerichtete_laender(db()), (QSet<QString>{s("DE"), s(" AT")}));
        QVERIFY(land_eingerichtet(db(), QString()));
        QVERIFY(!land_eingerichtet(db(), s("AT")));
        QVERIFY(!land_eingerichtet(db(), s(" DE")));
        db().einstellung_setzen(s("markt_laender_eingerichtet"), s("DE"));
        land_eintragen(db(), s("ch"));
        // The new code is upper-cased and the list is written back sorted, so adding "ch" to "DE"
        // gives "CH,DE".
        QCOMPARE(wert("markt_laender_eingerichtet"), s("CH,DE"));
    }

    // Taking over an installation that had retailers before the onboarding existed.
    void onboarding_noetig_data() {
        QTest::addColumn<QString>("vorher");      // markt_onboarding, "<fehlt>": not stored
        QTest::addColumn<QString>("laender");     // markt_laender_eingerichtet before
        QTest::addColumn<QStringList>("eintraege");
        QTest::addColumn<bool>("noetig");
        QTest::addColumn<QString>("onboarding");  // afterwards
        QTest::addColumn<QString>("laender_danach");
        QTest::newRow("erledigt, leere Tabelle") << s("1") << s("<fehlt>") << QStringList() << false << s("1") << s("<fehlt>");
        // An empty table means onboarding is really due, and asking must not write anything.
        QTest::newRow("leere Tabelle") << s("<fehlt>") << s("<fehlt>") << QStringList() << true << s("<fehlt>") << s("<fehlt>");
        // A domain outside the catalogue reveals no country, so DE is recorded.
        QTest::newRow("eigener fremder Händler")
            << s("<fehlt>") << s("<fehlt>") << QStringList{s("eigen.example")} << false << s("1") << s("DE");
        // The countries come from the catalogue entries of the stored domains. The Swiss one is
        // inserted first, yet the result is sorted. A stored "0" counts as not finished.
        QTest::newRow("Österreich und Schweiz")
            << s("0") << s("<fehlt>") << QStringList{domain_von("Migros", "CH"), domain_von("BILLA", "AT")} << false << s("1")
            << s("AT,CH");
        // A country list that already exists is left alone, even though the table holds an
        // Austrian retailer.
        QTest::newRow("Land schon eingerichtet")
            << s("<fehlt>") << s("CH") << QStringList{domain_von("BILLA", "AT")} << false << s("1") << s("CH");
    }
    void onboarding_noetig() {
        QFETCH(QString, vorher);
        QFETCH(QString, laender);
        QFETCH(QStringList, eintraege);
        if (vorher != s("<fehlt>")) db().einstellung_setzen(s("markt_onboarding"), vorher);
        if (laender != s("<fehlt>")) db().einstellung_setzen(s("markt_laender_eingerichtet"), laender);
        for (const QString& d : eintraege) eigener(d);
        QTEST(haendler::onboarding_noetig(db()), "noetig");
        QTEST(wert("markt_onboarding"), "onboarding");
        QTEST(wert("markt_laender_eingerichtet"), "laender_danach");
        // Asked again after the first call may have written its settings, the answer must stay the
        // same.
        QTEST(haendler::onboarding_noetig(db()), "noetig");
    }

    void onboarding_abschliessen_schweiz() {
        db().einstellung_setzen(s("markt_abgelehnt"), s("alt.de"));
        haendler::onboarding_abschliessen(db(), s(" ch "), s("getränke"), {});
        // The country is stored trimmed but not upper-cased; land_aktiv() does that on reading.
        // The unknown area word is replaced by food before it is stored.
        QCOMPARE(wert("markt_land"), s("ch"));
        QCOMPARE(wert("markt_bereich"), s("food"));
        QSet<QString> erwartet = QSet<QString>{s("alt.de")};
        for (const Haendler& h : vorschlag(s("food"), s("CH"))) erwartet.insert(h.domain);
        // Seven Swiss food suggestions, all declined because nothing was selected, plus the older
        // "alt.de", which must survive.
        QCOMPARE(int(erwartet.size()), 8);
        QCOMPARE(_abgelehnte(db()), erwartet);
        QCOMPARE(wert("markt_abgelehnt"), liste_text(erwartet));
        QCOMPARE(wert("markt_onboarding"), s("1"));
        QVERIFY(land_eingerichtet(db(), s("CH")));
        QVERIFY(tabelle().isEmpty());
    }

    void onboarding_abschliessen_eintraege() {
        const QString rewe = domain_von("REWE", "DE");
        const QString cyberport = domain_von("Cyberport", "DE");
        const QString otto = domain_von("OTTO", "DE");
        db().einstellung_setzen(s("markt_abgelehnt"), rewe);
        eigener(otto, s("Mein OTTO"));
        // One case each: REWE was declined earlier and is now chosen, Cyberport is new, OTTO
        // already exists as the user's own entry, and the last domain is not in the catalogue and
        // must not be created.
        haendler::onboarding_abschliessen(db(), s("DE"), s("beides"), {rewe, cyberport, otto, s("fremd.example")});
        QVERIFY(!_abgelehnte(db()).contains(rewe));
        // Of the 29 German retailers the three chosen ones are not declined, which leaves 26.
        QCOMPARE(int(_abgelehnte(db()).size()), 29 - 3);
        QCOMPARE(tabelle(), (QStringList{cyberport, otto, rewe}));
        const db::Zeile c = *eintrag(cyberport);
        QCOMPARE(db::als_text(c[u"such_url"]), QString());
        QCOMPARE(db::als_text(c[u"anzeige_name"]), s("Cyberport"));
        QCOMPARE(db::als_ganz(c[u"gross"]), 0);
        QCOMPARE(db::als_ganz(c[u"eigen"]), 0);
        QCOMPARE(db::als_ganz(c[u"im_vergleich"]), 1);
        QCOMPARE(db::als_text((*eintrag(rewe))[u"such_url"]), nach_domain(rewe)->such_url);
        const db::Zeile o = *eintrag(otto);
        QCOMPARE(db::als_text(o[u"anzeige_name"]), s("Mein OTTO"));
        QCOMPARE(db::als_ganz(o[u"eigen"]), 1);
    }

    // A failed onboarding stores nothing at all, not the first half of its writes.
    void onboarding_abschliessen_ganz_oder_gar_nicht() {
        // Makes any insert into the retailer table fail, so the onboarding breaks off partway.
        db().con.ausfuehren(u"CREATE TRIGGER kein_eintrag BEFORE INSERT ON shop_suche BEGIN SELECT RAISE(ABORT, 'voll'); END");
        // Committed separately, so the trigger is not part of the pending work that the failing
        // call has to undo.
        db().con.commit();
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 haendler::onboarding_abschliessen(db(), s("AT"), s("food"), {domain_von("BILLA", "AT")}));
        // The exception alone would not prove a rollback; each setting must still be absent, not
        // merely empty.
        QCOMPARE(wert("markt_land"), s("<fehlt>"));
        QCOMPARE(wert("markt_onboarding"), s("<fehlt>"));
        QCOMPARE(wert("markt_abgelehnt"), s("<fehlt>"));
        QCOMPARE(wert("markt_laender_eingerichtet"), s("<fehlt>"));
    }

    void grundstock_nach_onboarding() {
        // Seeding creates nothing until the onboarding is done, so a new installation stays empty.
        QCOMPARE(grundstock_anlegen(db()), 0);
        QVERIFY(aus_datenbank(db()).empty());

        const std::vector<Haendler> food = vorschlag();
        // Five of the 17 food retailers are chosen; the onboarding records the other twelve as
        // declined, and seeding must not bring them back.
        const QStringList gewaehlt = domains(food).mid(0, 5);
        haendler::onboarding_abschliessen(db(), s("DE"), s("food"), gewaehlt);
        QCOMPARE(grundstock_anlegen(db()), 0);
        QCOMPARE(tabelle().size(), 5);

        db().einstellung_setzen(s("markt_bereich"), s("beides"));
        // These twelve are the non-food retailers, not the twelve declined food ones. They were
        // never offered, hence never declined, and become due once the area is widened: 5 + 12 =
        // 17 rows.
        QCOMPARE(grundstock_anlegen(db()), 12);
        QCOMPARE(grundstock_anlegen(db()), 0);
        QCOMPARE(tabelle().size(), 17);

        // Austria is not set up: nothing of it is created, whatever the area.
        db().einstellung_setzen(s("markt_land"), s("AT"));
        QCOMPARE(grundstock_anlegen(db()), 0);
    }

    void grundstock_aktualisiert() {
        // With an empty selection all 29 German retailers are declined, so seeding can only alter
        // rows that exist already. Declining blocks creation, not the refresh of an existing row.
        haendler::onboarding_abschliessen(db(), s("DE"), s("beides"), {});
        const QString metro = domain_von("Metro", "DE");
        const QString cyberport = domain_von("Cyberport", "DE");
        const QString real = ABGEZOGEN().front();
        const QString bringmeister = ABGEZOGEN().back();
        const QString walmart = domain_von("Walmart", "US");
        const QString kaufland = domain_von("Kaufland", "DE");
        db::Datenbank::Haendlerangaben alt;
        alt.name = s("Alter Name");
        alt.such_url = s("https://alt.example/?q={suche}");
        alt.gross = 0;
        alt.im_vergleich = 0;
        db().haendler_setzen(metro, alt);
        db().haendler_setzen(cyberport, alt);
        db().haendler_setzen(walmart, alt);
        db().haendler_setzen(real, alt);
        eigener(bringmeister);
        eigener(kaufland, s("Mein Kaufland"));

        // Refreshes name, search address and wholesale flag from the catalogue but keeps the
        // user's comparison choice. Walmart stays as it was because only DE is set up, and
        // Kaufland because it is the user's own. A withdrawn retailer is deleted unless it is the
        // user's own.
        grundstock_anlegen(db());
        const db::Zeile m = *eintrag(metro);
        QCOMPARE(db::als_text(m[u"anzeige_name"]), s("Metro"));
        QCOMPARE(db::als_text(m[u"such_url"]), nach_domain(metro)->such_url);
        QCOMPARE(db::als_ganz(m[u"gross"]), 1);
        QCOMPARE(db::als_ganz(m[u"im_vergleich"]), 0);
        // The catalogue has no search address for Cyberport, so the outdated one must be cleared
        // and not kept.
        QCOMPARE(db::als_text((*eintrag(cyberport))[u"such_url"]), QString());
        QCOMPARE(db::als_text((*eintrag(walmart))[u"anzeige_name"]), s("Alter Name"));
        QCOMPARE(db::als_text((*eintrag(kaufland))[u"anzeige_name"]), s("Mein Kaufland"));
        QVERIFY(!eintrag(real));
        QVERIFY(eintrag(bringmeister));

        // Once a shop-rule catalogue was applied, existing entries keep what it gave them,
        // while missing retailers are still created.
        db().haendler_setzen(metro, alt);
        db().einstellung_setzen(s("shopregeln_katalog"), s("3"));
        QCOMPARE(grundstock_anlegen(db()), 0);  // every other retailer was declined
        QCOMPARE(db::als_text((*eintrag(metro))[u"anzeige_name"]), s("Alter Name"));
        db().einstellung_setzen(s("markt_abgelehnt"), s(""));
        // Bringmeister and Walmart also have rows but are not among the 29, so they do not reduce
        // the count.
        QCOMPARE(grundstock_anlegen(db()), 29 - 3);  // all but Metro, Cyberport and Kaufland are new

        db().einstellung_setzen(s("shopregeln_katalog"), s("drei"));
        // A catalogue number that is not numeric is reported as an input error instead of being
        // taken as no catalogue.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, grundstock_anlegen(db()));
    }

    void aus_datenbank_ergaenzt() {
        // Written directly to skip the onboarding. Only AT is set up while the active country
        // defaults to DE, and the list must still hold just the two stored rows.
        db().einstellung_setzen(s("markt_onboarding"), s("1"));
        db().einstellung_setzen(s("markt_laender_eingerichtet"), s("AT"));
        const QString metro = domain_von("Metro", "DE");
        db::Datenbank::Haendlerangaben a;
        a.gross = 0;
        a.eigen = 1;
        a.im_vergleich = 0;
        db().haendler_setzen(metro, a);
        eigener(s("fremd.example"));
        const std::vector<Eintrag> liste = aus_datenbank(db());
        QCOMPARE(int(liste.size()), 2);
        // Told apart by domain, so the test does not rely on the order of the list.
        for (const Eintrag& e : liste) {
            if (e.domain == metro) {
                QCOMPARE(e.name, s("Metro"));
                // The stored flag is 0, but for a catalogue retailer the catalogue decides. The
                // comparison flag comes from the row, and the missing name is filled in from the
                // catalogue.
                QVERIFY(e.gross);
                QVERIFY(!e.im_vergleich);
                QCOMPARE(e.hinweis, s("Preise erst nach Anmeldung; netto"));
                QCOMPARE(e.land, s("DE"));
                QCOMPARE(e.bereich, s("food"));
            } else {
                // Without a catalogue entry the domain serves as the name, note, area and country
                // stay empty, and the comparison flag is on by default.
                QCOMPARE(e.name, s("fremd.example"));
                QVERIFY(e.eigen);
                QVERIFY(e.im_vergleich);
                QVERIFY(e.hinweis.isEmpty() && e.bereich.isEmpty() && e.land.isEmpty());
            }
        }
    }
};

// Generates main() with a core application only, so the test runs without a display. The moc file
// is included afterwards because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHaendler)
#include "test_haendler.moc"
