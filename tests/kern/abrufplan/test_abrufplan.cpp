// The fetch plan: copies in fetch order, one pre-test per group once the list is long
// enough, and the interleaving of groups.
#include "abrufplan/abrufplan.h"
#include "basis/json.h"

#include <QtTest>

#include <set>

using basis::Json;

namespace {

Json posten(int id, const char* url, const char* profil = "browser", Json extra = Json::object()) {
    Json artikel{{"id", id}, {"url", url}, {"vorlage_name", ""}, {"letzter_status", "ok"},
                 {"letzte_pruefung", "2026-01-10T08:00:00"}, {"wichtig", 0}};
    for (auto it = extra.begin(); it != extra.end(); ++it) artikel[it.key()] = it.value();
    return Json{{"artikel", artikel}, {"felder", Json::array()}, {"profil", profil}};
}

int id_von(const Json& p) { return p["artikel"]["id"].get<int>(); }

QList<int> ids(const Json& liste) {
    QList<int> aus;
    for (const Json& p : liste) aus << id_von(p);
    return aus;
}

QList<int> vorabtests(const Json& liste) {
    QList<int> aus;
    for (const Json& p : liste)
        if (p.contains("vorabtest")) aus << (p["vorabtest"] == true ? id_von(p) : -id_von(p));
    return aus;
}

// n postings spread over three retailers in turn.
Json drei_gruppen(int n) {
    const char* urls[] = {"https://www.a-shop.de/p", "https://b-shop.de/p", "https://shop.c-shop.de/p"};
    Json liste = Json::array();
    for (int i = 1; i <= n; ++i) liste.push_back(posten(i, urls[(i - 1) % 3]));
    return liste;
}

}  // namespace

class TestAbrufplan : public QObject {
    Q_OBJECT

private slots:
    void keine_liste() {
        QCOMPARE(abrufplan::posten_planen(nullptr), Json::array());
        QCOMPARE(abrufplan::posten_planen(Json::object()), Json::array());
        QCOMPARE(abrufplan::posten_planen(Json::array()), Json::array());
    }

    void unter_der_schwelle_kein_vorabtest() {
        Json liste = drei_gruppen(19);
        liste[4]["vorabtest"] = true;  // a stale flag is taken off
        const Json plan = abrufplan::posten_planen(liste);
        QCOMPARE(plan.size(), std::size_t(19));
        QCOMPARE(vorabtests(plan), QList<int>{});
        // The input stays as it was.
        QVERIFY(liste[4].contains("vorabtest"));
        // Groups interleaved, each in id order (equal ranks otherwise).
        QCOMPARE(ids(plan).mid(0, 6), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    void ab_der_schwelle_vorabtests_zuerst() {
        const Json plan = abrufplan::posten_planen(drei_gruppen(20));
        QCOMPARE(plan.size(), std::size_t(20));
        QCOMPARE(ids(plan).mid(0, 3), (QList<int>{1, 2, 3}));
        QCOMPARE(vorabtests(plan), (QList<int>{1, 2, 3}));
        std::set<int> alle;
        for (int id : ids(plan)) alle.insert(id);
        QCOMPARE(alle.size(), std::size_t(20));
    }

    void schwelle_einstellbar_data() {
        QTest::addColumn<int>("vorab_ab");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("tests");
        QTest::newRow("3-von-3") << 3 << 3 << 3;
        QTest::newRow("2-von-4") << 4 << 2 << 0;
        QTest::newRow("null-heisst-eins") << 0 << 1 << 1;
        QTest::newRow("negativ-heisst-eins") << -7 << 2 << 2;
    }
    void schwelle_einstellbar() {
        QFETCH(int, vorab_ab);
        QFETCH(int, anzahl);
        QFETCH(int, tests);
        QCOMPARE(vorabtests(abrufplan::posten_planen(drei_gruppen(anzahl), vorab_ab)).size(), tests);
    }

    void wahl_des_vorabtests() {
        Json liste = Json::array();
        // Group A: the important posting wins among those last read fine.
        liste.push_back(posten(5, "https://a.de/1"));
        liste.push_back(posten(7, "https://a.de/2", "browser", {{"wichtig", 1}}));
        liste.push_back(posten(2, "https://a.de/3", "browser", {{"letzter_status", "Zeitüberschreitung"}}));
        // Group B: nobody read fine, so the lowest id of all.
        liste.push_back(posten(9, "https://b.de/1", "browser", {{"letzter_status", "neu"}}));
        liste.push_back(posten(8, "https://b.de/2", "browser", {{"letzter_status", "Fehler"}}));
        // Group C (same retailer, another profile): status compared case-folded.
        liste.push_back(posten(4, "https://a.de/4", "browser_zwei", {{"letzter_status", "neu"}}));
        liste.push_back(posten(6, "https://a.de/5", "browser_zwei", {{"letzter_status", "OK"}}));
        const Json plan = abrufplan::posten_planen(liste, 1);
        const QList<int> tests = vorabtests(plan);
        QCOMPARE(std::set<int>(tests.begin(), tests.end()), (std::set<int>{7, 8, 6}));
        QCOMPARE(ids(plan).mid(0, 3), tests);
        QCOMPARE(plan.size(), liste.size());
    }

    void gruppenschluessel_mit_vorlage() {
        Json liste = Json::array();
        liste.push_back(posten(1, "https://www.a.de/1", "browser", {{"vorlage_name", "X"}}));
        liste.push_back(posten(2, "https://a.de/2", "browser", {{"vorlage_name", "Y"}}));
        liste.push_back(posten(3, "https://shop.a.de:8080/3", "browser", {{"vorlage_name", "X"}}));
        const QList<int> tests = vorabtests(abrufplan::posten_planen(liste, 1));
        // www, sub-domain and port fall into one retailer; the template splits the groups.
        QCOMPARE(std::set<int>(tests.begin(), tests.end()), (std::set<int>{1, 2}));
    }

    void rangfolge_beim_verzahnen() {
        Json liste = Json::array();
        liste.push_back(posten(1, "https://a.de/1"));
        liste.push_back(posten(2, "https://a.de/2", "browser", {{"letzte_pruefung", ""}}));
        liste.push_back(posten(3, "https://a.de/3", "browser", {{"letzter_status", "Fehler"}}));
        liste.push_back(posten(4, "https://a.de/4", "browser", {{"letzte_pruefung", "2026-01-01 07:00:00.5"}}));
        liste.push_back(posten(5, "https://a.de/5", "browser", {{"wichtig", true}}));
        liste.push_back(posten(6, "https://a.de/6", "browser", {{"letzte_pruefung", "kaputt"}}));
        liste.push_back(posten(10, "https://b.de/1", "browser", {{"letzter_status", "Fehler"}}));
        // Important first; then never or unreadably checked (by id); then failed ones; then oldest check.
        // The groups take turns, led by the group whose first posting ranks higher.
        QCOMPARE(ids(abrufplan::posten_planen(liste)), (QList<int>{5, 10, 2, 6, 3, 4, 1}));
    }

    void kopien_sind_eigenstaendig() {
        Json liste = drei_gruppen(3);
        Json plan = abrufplan::posten_planen(liste);
        plan[0]["artikel"]["url"] = "geaendert";
        QCOMPARE(liste[0]["artikel"]["url"], Json("https://www.a-shop.de/p"));
        // Keys the plan does not know stay in the copies.
        liste[1]["referenz"] = Json{{"x", 1}};
        QCOMPARE(abrufplan::posten_planen(liste)[1]["referenz"], (Json{{"x", 1}}));
    }
};

QTEST_GUILESS_MAIN(TestAbrufplan)
#include "test_abrufplan.moc"
