// Which browser profile a retailer is searched in, the chain's profile order and the login
// note, on a small store; the snapshot read once per search must choose as a fresh reading
// of all sources per retailer would.
#include "basis/json.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/wert.h"
#include "marktsuche/profilwahl.h"

#include "bib/datenordner.h"

#include <QtTest>

#include <map>
#include <memory>

using marktsuche::Profilbestand;

namespace {

// The umlauts and dashes in the literals below are UTF-8 bytes, so they are decoded as such and
// match what the store gives back.
QString s(const char* t) { return QString::fromUtf8(t); }

// The choice as the store's full source list gives it, retailer by retailer.
QString referenz(db::Datenbank& datenbank, const QString& domain, const QString& profil) {
    QString d = domain;
    d.remove(s("www."));
    // A vector of pairs instead of a map keeps the profiles in the order they are first met in the
    // list; the tie rule below rests on that order.
    std::vector<std::pair<QString, int>> zaehlung;
    for (const db::Zeile& z : datenbank.alle_artikel()) {
        // Both sides are reduced to a domain before the comparison, so a source on a subdomain
        // counts for its retailer and a merely similar name does not.
        if (db::domain_von(db::als_text(z[u"url"])) != d) continue;
        const QString p = db::Datenbank::profil_von(z);
        auto it = std::find_if(zaehlung.begin(), zaehlung.end(), [&](const auto& e) { return e.first == p; });
        if (it == zaehlung.end())
            zaehlung.emplace_back(p, 1);
        else
            ++it->second;
    }
    // Only a strictly higher count replaces the leader, so on a tie the profile met first stays.
    // For B, A, A, B the counts are B 2 and A 2, and B wins. The pointer stays valid because the
    // vector no longer grows.
    const std::pair<QString, int>* bester = nullptr;
    for (const auto& e : zaehlung)
        if (!bester || e.second > bester->second) bester = &e;
    // Without a source at this retailer there is no leader, and the profile passed in comes back
    // unchanged.
    return bester ? bester->first : profil;
}

}  // namespace

// Each test row works on its own empty store in its own folder. The expected values come from a
// table, from the reference count above, or from both, so that the snapshot is checked against an
// independent reading of the same rows.
class TestMarktsucheProfilwahl : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Declared after the folder, and so destroyed before it: the store must let go of its file
    // before the directory under it goes.
    std::unique_ptr<db::Datenbank> db;
    // Number of the last source created. It feeds both the article's own number and its sort
    // position, so sources from several calls within one test would still line up in order of
    // creation.
    int nummer = 0;

    // Sources in the given order: "address|profile;address|profile" (an empty profile stays
    // empty in the store).
    void quellen(const QString& liste) {
        // Empty parts are skipped, so an empty list creates nothing. "|M" is not empty: it becomes
        // an article without an address that has profile M.
        for (const QString& eintrag : liste.split(u';', Qt::SkipEmptyParts)) {
            const QStringList teile = eintrag.split(u'|');
            db::Datenbank::NeuerArtikel neu;
            // Padded to three digits with zeros, so the first source of a test is N001.
            neu.eigene_nummer = QStringLiteral("N%1").arg(++nummer, 3, 10, QLatin1Char('0'));
            neu.bezeichnung = s("Artikel");
            neu.url = teile.value(0);
            const qint64 id = db->artikel_anlegen(neu);
            // The list order of the store: the sort position first.
            db->con.ausfuehren(u"UPDATE artikel SET browserprofil = ?, sortierung = ? WHERE id = ?",
                               {teile.value(1), qint64(nummer), id});
        }
        db->con.commit();
    }

private slots:
    // QtTest calls this before every data row, not just once per test function, so no row sees the
    // sources or profiles of another.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        nummer = 0;
    }
    // The store goes first, while its file and folder still exist.
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void profil_fuer_domain_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("erwartet");
        const QString a = s("https://www.shop-a.de/p");
        // Two against two: A leads because its sources come first in the list.
        QTest::newRow("zwei A, dann zwei B") << a + "|A;" + a + "|A;" + a + "|B;" + a + "|B" << "shop-a.de" << "A";
        QTest::newRow("eins A, drei B") << a + "|A;" + a + "|B;" + a + "|B;" + a + "|B" << "shop-a.de" << "B";
        // The same tie with B first and A in between. Taking the profile that is first to reach
        // two would give A, so this row tells that rule apart from "first counted wins".
        QTest::newRow("Gleichstand: zuerst gezählt") << a + "|B;" + a + "|A;" + a + "|A;" + a + "|B" << "shop-a.de" << "B";
        QTest::newRow("www-Host zählt für die Domain") << s("https://www.shop-a.de/x|M") << "shop-a.de" << "M";
        QTest::newRow("Domain mit www.") << s("https://shop-a.de/x|M") << "www.shop-a.de" << "M";
        QTest::newRow("Unterdomain zählt") << s("https://bestellen.shop-a.de/x|M") << "shop-a.de" << "M";
        // The two sources without a profile are counted together as "Standard" and beat the single
        // M.
        QTest::newRow("leeres Profil ist Standard") << a + "|;" + a + "|;" + a + "|M" << "shop-a.de" << "Standard";
        QTest::newRow("keine Quelle dort: Dialogprofil") << s("https://www.shop-b.de/x|M") << "shop-a.de" << "Dialog";
        // Neither host belongs to shop-a.de: one only ends in the same letters, the other only
        // begins with the name. Neither M nor N may be chosen.
        QTest::newRow("ähnlicher Name zählt nicht") << s("https://www.notshop-a.de/x|M;https://shop-a.de.example.com/|N")
                                                    << "shop-a.de" << "Dialog";
        QTest::newRow("andere Händler stören nicht")
            << s("https://www.shop-b.de/1|C;https://www.shop-b.de/2|C;https://www.shop-a.de/3|A") << "shop-a.de" << "A";
        // With an ending such as co.uk the last two labels alone would not name the retailer, so
        // three have to be kept.
        QTest::newRow("zweiteilige Endung") << s("https://www.laden.co.uk/p|U") << "laden.co.uk" << "U";
        QTest::newRow("Quelle ohne Adresse") << s("|M") << "shop-a.de" << "Dialog";
        // An empty domain must not pick up the source that has no address, though both are empty.
        QTest::newRow("leere Domain") << s("|M") << "" << "Dialog";
    }
    void profil_fuer_domain() {
        QFETCH(QString, liste);
        QFETCH(QString, domain);
        QFETCH(QString, erwartet);
        quellen(liste);
        const Profilbestand bestand = marktsuche::profilbestand_lesen(*db);
        // Without this check a failed reading would go unnoticed in the rows that expect the
        // dialog's profile anyway.
        QVERIFY(bestand.quellen_gelesen);
        QCOMPARE(marktsuche::_profil_fuer_domain(bestand, domain, s("Dialog")), erwartet);
        // The table is held against the reference too, so a wrong expectation shows up. The empty
        // domain is left out because the reference has no special case for it and would count any
        // source whose domain reads as empty.
        if (!domain.isEmpty()) QCOMPARE(erwartet, referenz(*db, domain, s("Dialog")));
    }

    // The store's list order decides ties, not the order of creation.
    void listenreihenfolge_entscheidet() {
        // One source each, so the counts tie at 1 and only the order can decide. A starts at
        // position 1 and B at 2; the update moves A to 5, and B is read first.
        quellen(s("https://shop-a.de/1|A;https://shop-a.de/2|B"));
        db->con.ausfuehren(u"UPDATE artikel SET sortierung = 5 WHERE browserprofil = 'A'");
        db->con.commit();
        QCOMPARE(marktsuche::_profil_fuer_domain(marktsuche::profilbestand_lesen(*db), s("shop-a.de"), s("D")), s("B"));
        QCOMPARE(referenz(*db, s("shop-a.de"), s("D")), s("B"));
    }

    // One snapshot answers every retailer as a reading per retailer would.
    void schnappschuss_wie_einzeln() {
        QStringList liste;
        const QStringList shops{s("a.de"), s("b.de"), s("c.co.uk"), s("d.de")};
        const QStringList profile{s("P1"), s("P2"), s("P3"), s("")};
        for (int i = 0; i < 60; ++i)
            liste << QStringLiteral("https://%1%2/p/%3|%4")
                         .arg(i % 3 ? s("www.") : s(""), shops[(i * 7) % 4], QString::number(i), profile[(i * i + i / 3) % 4]);
        quellen(liste.join(u';'));
        const Profilbestand bestand = marktsuche::profilbestand_lesen(*db);
        for (const QString& d : shops + QStringList{s("www.b.de"), s("fehlt.de")})
            QCOMPARE(marktsuche::_profil_fuer_domain(bestand, d, s("Dialog")), referenz(*db, d, s("Dialog")));
    }

    // An unreadable store: every retailer in the dialog's profile, the chain in "Standard".
    void lesefehler() {
        // The store does hold a profile for the shop and one for the chain, so the fallbacks
        // asserted below cannot have come from its rows.
        quellen(s("https://shop-a.de/1|A;https://www.rewe.de/p|R"));
        db->con.schliessen();
        const Profilbestand bestand = marktsuche::profilbestand_lesen(*db);
        QVERIFY(!bestand.quellen_gelesen);
        QCOMPARE(marktsuche::_profil_fuer_domain(bestand, s("shop-a.de"), s("Dialog")), s("Dialog"));
        QCOMPARE(marktsuche::_rewe_profil_reihenfolge(bestand), QStringList{s("Standard")});
    }

    void kettenreihenfolge_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QStringList>("erwartet");
        // With no source of the chain to go by, "Standard" leads and the user's profiles follow by
        // name.
        QTest::newRow("ohne Quellen der Kette") << s("https://shop-a.de/1|Zeta")
                                                << QStringList{s("Standard"), s("Alpha"), s("Markt Köln"), s("Zeta")};
        // Markt Köln has two of the chain's sources, Standard (the empty profile) and Zeta one
        // each, with Standard met first. The Google address carries the chain's name only in its
        // query, so Gamma does not count and is missing from the result.
        QTest::newRow("Quellen der Kette zuerst")
            << s("https://www.rewe.de/p/1|Markt Köln;https://shop.rewe.de/p/2|;https://www.google.com/search?q=rewe.de|Gamma;"
                 "https://www.rewe.de/p/3|Markt Köln;https://www.rewe.de/p/4|Zeta")
            << QStringList{s("Markt Köln"), s("Standard"), s("Zeta"), s("Alpha")};
        // Verwaist is never created as a profile, only named by a source. It still leads, since a
        // source of the chain uses it.
        QTest::newRow("Profil ohne Eintrag bleibt vorn")
            << s("https://www.rewe.de/p/1|Verwaist") << QStringList{s("Verwaist"), s("Standard"), s("Alpha"), s("Markt Köln"), s("Zeta")};
        QTest::newRow("fremder Host mit dem Namen der Kette")
            << s("https://rewe.de.example.com/|Zeta;https://www.nichtrewe.de/|Alpha")
            << QStringList{s("Standard"), s("Alpha"), s("Markt Köln"), s("Zeta")};
    }
    void kettenreihenfolge() {
        QFETCH(QString, liste);
        QFETCH(QStringList, erwartet);
        // Created out of alphabetical order on purpose of the check: the expected Alpha, Markt
        // Köln, Zeta cannot simply be the order of creation.
        for (const char* name : {"Zeta", "Alpha", "Markt Köln"}) QVERIFY(db->profil_anlegen(s(name)).first);
        // A training copy nobody uses is no profile of the user's.
        QVERIFY(db->profil_anlegen(s("Schulung – Test")).first);
        quellen(liste);
        QCOMPARE(marktsuche::_rewe_profil_reihenfolge(marktsuche::profilbestand_lesen(*db)), erwartet);
    }

    void login_merken_data() {
        QTest::addColumn<QString>("treffer");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("erwartet");  // empty: no note
        QTest::newRow("keine Treffer") << "[]" << "shop.de" << "";
        // A single usable price among the hits is enough to suppress the note, whatever the others
        // say.
        QTest::newRow("ein Preis, sonst Anmeldung")
            << R"([{"preis":2.5},{"preis_hinweis":"Anmeldung"},{"preis":null,"preis_hinweis":"Anmeldung"}])" << "shop.de" << "";
        QTest::newRow("nur ohne Onlinepreis oder leer")
            << R"([{"preis_hinweis":"ohne Onlinepreis"},{"preis_hinweis":""},{"titel":"x"}])" << "shop.de" << "";
        QTest::newRow("Standort/Anmeldung") << R"([{"preis_hinweis":"ohne Onlinepreis"},{"preis_hinweis":"Standort/Anmeldung"}])"
                                            << "shop.de" << "markt";
        // "Anmeldung" outranks "Standort/Anmeldung" even when it comes later in the list.
        QTest::newRow("Anmeldung") << R"([{"preis_hinweis":"Standort/Anmeldung"},{"preis":null,"preis_hinweis":"Anmeldung"}])"
                                   << "shop.de" << "Anmeldung";
        QTest::newRow("Großhändler, gleich welche Hinweise") << R"([{"preis_hinweis":"ohne Onlinepreis"}])"
                                                             << "www.grosshandel.de" << "Anmeldung";
        QTest::newRow("Großhändler mit Preis") << R"([{"preis":9.99}])" << "grosshandel.de" << "";
        // The price is a string, so it does not suppress the note, and the lower-case "standort"
        // leads to the market note.
        QTest::newRow("Preis als Text ist kein Preis") << R"([{"preis":"1,99","preis_hinweis":"standort"}])" << "shop.de"
                                                       << "markt";
    }
    void login_merken() {
        QFETCH(QString, treffer);
        QFETCH(QString, domain);
        QFETCH(QString, erwartet);
        std::vector<basis::Json> liste;
        for (const basis::Json& t : basis::Json::parse(treffer.toStdString())) liste.push_back(t);
        const std::optional<QString> notiz = marktsuche::_login_merken(liste, domain, {s("grosshandel.de")});
        // No note turns into an empty string here, which is how the table writes it.
        QCOMPARE(notiz.value_or(QString()), erwartet);
    }
};

// Runs on a QCoreApplication, so no display is needed. The class with Q_OBJECT is declared in this
// source, which is why the moc output is included right after it.
QTEST_GUILESS_MAIN(TestMarktsucheProfilwahl)
#include "test_marktsuche_profilwahl.moc"
