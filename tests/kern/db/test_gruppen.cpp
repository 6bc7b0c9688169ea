// The grouped main-list model: grouping by own number, the choice of the used price among
// read price and tier prices, conversion onto the gross basis, the group figures, the own
// price's distance and place, tiers completed from history, and the order of the result.
#include "basis/fehler.h"
#include "basis/zahlen.h"
#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "db/gruppen.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>

using db::Benannt;
using db::Datenbank;
using db::Gruppe;
using db::Wert;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// QCOMPARE on doubles is fuzzy; the shortest round-trip text tells every bit apart, and
// a missing value reads as "fehlt".
QString genau(const std::optional<double>& x) { return x ? basis::float_text(*x) : s("fehlt"); }
QString ungefaehr(const std::optional<double>& x) { return x ? basis::float_text(basis::runden(*x, 6)) : s("fehlt"); }

bool gleich(const db::QuellWerte& a, const db::QuellWerte& b) {
    return a.brutto == b.brutto && a.netto == b.netto && a.staffel == b.staffel && a.hat_staffel == b.hat_staffel &&
           a.staffelmenge == b.staffelmenge && a.staffeln == b.staffeln && a.normal_brutto == b.normal_brutto &&
           a.normal_netto == b.normal_netto && a.normal_roh == b.normal_roh && a.normal_basis == b.normal_basis &&
           a.staffel_vorteil_prozent == b.staffel_vorteil_prozent && a.aktion == b.aktion;
}

// Every figure of two groups, the sources by id.
bool gleich(const Gruppe& a, const Gruppe& b) {
    const auto ids = [](const Gruppe& g) {
        std::vector<std::optional<qint64>> ids;
        for (const db::Zeile& z : g.quellen) ids.push_back(db::als_ganz(z[u"id"]));
        return ids;
    };
    const bool werte_gleich = std::equal(a.quell_werte.begin(), a.quell_werte.end(), b.quell_werte.begin(),
                                         b.quell_werte.end(), [](const auto& x, const auto& y) {
                                             return x.first == y.first && gleich(x.second, y.second);
                                         });
    return werte_gleich && ids(a) == ids(b) && a.eigene_nummer == b.eigene_nummer && a.bezeichnung == b.bezeichnung &&
           a.bereich == b.bereich && a.eigener_preis == b.eigener_preis && a.vk_preisbasis == b.vk_preisbasis &&
           a.mwst_satz == b.mwst_satz && a.notiz == b.notiz && a.preise == b.preise &&
           a.preise_letzte == b.preise_letzte && a.geaendert == b.geaendert && a.wichtig == b.wichtig &&
           a.ids == b.ids && a.gebinde == b.gebinde && a.shopnummer == b.shopnummer &&
           a.verfuegbarkeit == b.verfuegbarkeit && a.bester_aktion == b.bester_aktion &&
           a.aktion_irgendwo == b.aktion_irgendwo && a.bester_staffel == b.bester_staffel &&
           a.beste_staffelmenge == b.beste_staffelmenge && a.beste_staffeln == b.beste_staffeln &&
           a.staffel_quelle_normalpreis == b.staffel_quelle_normalpreis &&
           a.staffel_quelle_normalpreis_netto == b.staffel_quelle_normalpreis_netto &&
           a.staffel_quelle_normalpreis_roh == b.staffel_quelle_normalpreis_roh &&
           a.staffel_quelle_preisbasis == b.staffel_quelle_preisbasis &&
           a.staffel_quelle_domain == b.staffel_quelle_domain && a.staffel_vorteil_prozent == b.staffel_vorteil_prozent &&
           a.hoechste_staffelmenge == b.hoechste_staffelmenge && a.bester_netto == b.bester_netto &&
           a.hoechster_netto == b.hoechster_netto && a.anzahl_quellen == b.anzahl_quellen &&
           a.mit_preis == b.mit_preis && a.mit_letztem_preis == b.mit_letztem_preis &&
           a.preis_veraltet == b.preis_veraltet && a.bester_preis == b.bester_preis && a.bester_shop == b.bester_shop &&
           a.hoechster_preis == b.hoechster_preis && a.spanne == b.spanne && a.umgerechnet == b.umgerechnet &&
           a.steuer_umgerechnet == b.steuer_umgerechnet && a.eigener_preis_brutto == b.eigener_preis_brutto &&
           a.abstand == b.abstand && a.abstand_prozent == b.abstand_prozent && a.position == b.position;
}

const Gruppe* gruppe_von(const std::vector<Gruppe>& gruppen, const QString& nummer) {
    for (const Gruppe& g : gruppen)
        if (g.eigene_nummer == nummer) return &g;
    return nullptr;
}

}  // namespace

class TestGruppen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> d;

    // A source row written directly, so that the last-reading columns can be set too.
    // Columns not given keep their schema defaults; the reading defaults to 10.0 "ok".
    qint64 quelle(const QString& nummer, const QString& url, Benannt werte = {}) {
        werte[s("eigene_nummer")] = nummer;
        werte[s("url")] = url;
        if (!werte.finden(s("letzter_preis"))) werte[s("letzter_preis")] = 10.0;
        if (!werte.finden(s("letzter_status"))) werte[s("letzter_status")] = s("ok");
        if (!werte.finden(s("mwst_auto"))) werte[s("mwst_auto")] = qint64{0};
        QStringList spalten, platz;
        for (const auto& [name, wert] : werte.werte()) {
            spalten << name;
            platz << u':' + name;
        }
        d->con.ausfuehren(QStringLiteral("INSERT INTO artikel (%1) VALUES (%2)").arg(spalten.join(u','), platz.join(u',')),
                          werte);
        return d->con.letzte_id();
    }

    void feld(qint64 id, const QString& name, const QString& wert) {
        d->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, letzter_wert) VALUES (?, ?, ?)", {id, name, wert});
    }

    void lesung(qint64 id, const QString& zeitpunkt, const QString& werte_json) {
        d->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status, werte_json) VALUES (?, ?, 1.0, 'ok', ?)",
                          {id, zeitpunkt, werte_json});
    }

    std::vector<db::Zeile> zeilen() { return d->con.abfrage(u"SELECT * FROM artikel ORDER BY id"); }

    // The groups of `quellen`; built once more from the fields as the list has read them,
    // which must give the same figures.
    std::vector<Gruppe> gruppen_von(const std::vector<db::Zeile>& quellen) {
        auto gruppen = d->gruppen_uebersicht(quellen);
        const auto aus_karte = d->gruppen_uebersicht(quellen, d->felder_je_quelle());
        if (aus_karte.size() != gruppen.size()) throw basis::Laufzeitfehler(QStringLiteral("andere Gruppenzahl"));
        for (size_t i = 0; i < gruppen.size(); ++i) {
            const Gruppe& a = gruppen[i];
            const Gruppe& b = aus_karte[i];
            if (a.ids != b.ids || a.shopnummer != b.shopnummer || a.verfuegbarkeit != b.verfuegbarkeit ||
                a.bester_preis != b.bester_preis || a.bester_staffel != b.bester_staffel ||
                a.beste_staffelmenge != b.beste_staffelmenge || a.hoechster_preis != b.hoechster_preis ||
                a.preis_veraltet != b.preis_veraltet)
                throw basis::Laufzeitfehler(QStringLiteral("Gruppe %1 weicht ab").arg(a.eigene_nummer));
        }
        // Over all sources only the columns the groups need are read: every figure as over
        // the whole rows.
        const auto schmal = d->gruppen_uebersicht();
        const auto breit = d->gruppen_uebersicht(d->alle_artikel());
        if (!std::equal(schmal.begin(), schmal.end(), breit.begin(), breit.end(),
                        [](const Gruppe& a, const Gruppe& b) { return gleich(a, b); }))
            throw basis::Laufzeitfehler(QStringLiteral("Die Übersicht über alle Quellen weicht ab."));
        return gruppen;
    }

    Gruppe einzig() {
        const auto g = gruppen_von(zeilen());
        if (g.size() != 1) throw basis::Laufzeitfehler(QStringLiteral("%1 Gruppen statt einer").arg(g.size()));
        return g.front();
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

    void leere_liste() {
        quelle(s("A-1"), s("https://www.shop-a.de/1"));
        QVERIFY(d->gruppen_uebersicht(std::vector<db::Zeile>{}).empty());
        QCOMPARE(d->gruppen_uebersicht().size(), size_t{1});
    }

    // Own numbers that differ in surrounding blanks and in case are one group, written as on
    // its first source; the master data come from the first source that has them.
    void gruppierung_und_stammdaten() {
        const qint64 a = quelle(s(" A-1"), s("https://www.shop-a.de/1"),
                                {{s("bezeichnung"), s("")}, {s("notiz"), s("erste Notiz")}, {s("geaendert"), qint64{1}}});
        const qint64 b = quelle(s("B-2"), s("https://www.shop-b.de/2"), {{s("bezeichnung"), s("Anderes")}});
        const qint64 c = quelle(s("a-1 "), s("https://www.shop-c.de/1"),
                                {{s("bezeichnung"), s("Tomaten")}, {s("bereich"), s("Obst")}, {s("notiz"), s("zweite")},
                                 {s("inhalt"), s("500 g")}, {s("wichtig"), qint64{1}}});
        const qint64 e = quelle(s("STRASSE"), s("https://www.shop-a.de/3"));
        const qint64 f = quelle(s("straße"), s("https://www.shop-b.de/3"));
        feld(a, s("Verfügbarkeit"), s(""));
        feld(c, s("Verfügbarkeit"), s("lieferbar"));
        feld(c, s("Artikelnummer des Händlers"), s("X-9"));
        feld(a, s("artikelnummer des händlers"), s("falsch geschrieben"));

        const auto gruppen = gruppen_von(zeilen());
        QCOMPARE(gruppen.size(), size_t{3});
        // Order: own number in lower case, code points; " a-1" sorts before "b-2".
        QCOMPARE(gruppen[0].eigene_nummer, s(" A-1"));
        QCOMPARE(gruppen[1].eigene_nummer, s("B-2"));
        QCOMPARE(gruppen[2].eigene_nummer, s("STRASSE"));

        const Gruppe& g = gruppen[0];
        QCOMPARE(g.ids, (std::vector<qint64>{a, c}));
        QCOMPARE(g.quellen.size(), size_t{2});
        QCOMPARE(db::als_ganz(g.quellen[1][u"id"]), std::optional<qint64>(c));
        QCOMPARE(g.bezeichnung, s("Tomaten"));
        QCOMPARE(g.bereich, s("Obst"));
        QCOMPARE(g.notiz, s("erste Notiz"));
        QCOMPARE(g.gebinde, s("500 g"));
        QCOMPARE(g.verfuegbarkeit, s("lieferbar"));
        QCOMPARE(g.shopnummer, s("X-9"));
        QVERIFY(g.geaendert);
        QVERIFY(g.wichtig);
        QCOMPARE(g.anzahl_quellen, 2);
        QCOMPARE(g.mit_preis, 2);
        QVERIFY(!gruppen[1].geaendert);
        QVERIFY(!gruppen[1].wichtig);
        // Full case folding: "straße" and "STRASSE" are one own article.
        QCOMPARE(gruppen[2].ids, (std::vector<qint64>{e, f}));
        Q_UNUSED(b);
    }

    // Sources without any price count in the group only; a group of them has no figures.
    void ohne_preis() {
        const qint64 a = quelle(s("A"), s("https://www.shop-a.de/1"), {{s("letzter_preis"), Wert()}});
        quelle(s("A"), s("https://www.shop-b.de/1"), {{s("letzter_preis"), Wert()}, {s("eigener_preis"), 9.0}});
        const Gruppe g = einzig();
        QCOMPARE(g.anzahl_quellen, 2);
        QCOMPARE(g.ids.front(), a);
        QCOMPARE(g.mit_preis, 0);
        QCOMPARE(g.mit_letztem_preis, 0);
        QVERIFY(!g.preis_veraltet);
        QVERIFY(g.quell_werte.empty());
        QCOMPARE(genau(g.bester_preis), s("fehlt"));
        QCOMPARE(genau(g.hoechster_preis), s("fehlt"));
        QCOMPARE(genau(g.spanne), s("fehlt"));
        QCOMPARE(g.bester_shop, s(""));
        QCOMPARE(genau(g.eigener_preis_brutto), s("9.0"));
        QCOMPARE(genau(g.abstand), s("fehlt"));
        QCOMPARE(genau(g.abstand_prozent), s("fehlt"));
        QVERIFY(!g.position);
    }

    // A reading that is not "ok" still counts as the last known price.
    void veralteter_preis() {
        quelle(s("A"), s("https://www.shop-a.de/1"), {{s("letzter_status"), s("fehler")}, {s("letzter_preis"), 12.5}});
        quelle(s("A"), s("https://www.shop-b.de/1"), {{s("letzter_status"), s("OK")}, {s("letzter_preis"), 14.0}});
        const Gruppe g = einzig();
        QCOMPARE(g.mit_preis, 0);
        QCOMPARE(g.mit_letztem_preis, 2);
        QVERIFY(g.preis_veraltet);
        QCOMPARE(genau(g.bester_preis), s("12.5"));
        QCOMPARE(g.bester_shop, s("shop-a.de"));
        QCOMPARE(genau(g.hoechster_preis), s("14.0"));
        QCOMPARE(genau(g.spanne), s("1.5"));
    }

    // A current reading wins over a cheaper stale one.
    void aktuelle_preise_vor_letzten() {
        quelle(s("A"), s("https://www.shop-a.de/1"), {{s("letzter_status"), s("fehler")}, {s("letzter_preis"), 5.0}});
        quelle(s("A"), s("https://www.shop-b.de/1"), {{s("letzter_preis"), 8.0}});
        const Gruppe g = einzig();
        QCOMPARE(g.mit_preis, 1);
        QCOMPARE(g.mit_letztem_preis, 2);
        QVERIFY(!g.preis_veraltet);
        QCOMPARE(genau(g.bester_preis), s("8.0"));
        QCOMPARE(g.bester_shop, s("shop-b.de"));
        QCOMPARE(g.preise_letzte.front().shop, s("shop-a.de"));  // input order kept
    }

    // Price basis and quantity factor of a source.
    void umrechnung_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Wert>("quell_preisbasis");
        QTest::addColumn<Wert>("faktor");
        QTest::addColumn<double>("preis");
        QTest::addColumn<QString>("vergleich");
        QTest::addColumn<bool>("umgerechnet");
        QTest::addColumn<bool>("steuer");
        QTest::newRow("brutto") << s("https://www.shop-a.de/1") << Wert(s("auto")) << Wert(1.0) << 10.0 << s("10.0") << false << false;
        QTest::newRow("netto gesetzt") << s("https://www.shop-a.de/1") << Wert(s("netto")) << Wert(1.0) << 10.0 << s("11.9") << false << true;
        QTest::newRow("auto Grossmarkt") << s("https://www.metro.de/p/1") << Wert(s("auto")) << Wert(1.0) << 10.0 << s("11.9") << false << true;
        QTest::newRow("leer Grossmarkt") << s("https://www.selgros.de/p/1") << Wert(s("")) << Wert() << 10.0 << s("11.9") << false << true;
        QTest::newRow("brutto Grossmarkt") << s("https://www.metro.de/p/1") << Wert(s("brutto")) << Wert(1.0) << 10.0 << s("10.0") << false << false;
        QTest::newRow("faktor halb") << s("https://www.shop-a.de/1") << Wert(s("auto")) << Wert(0.5) << 20.0 << s("10.0") << true << false;
        QTest::newRow("faktor knapp 1") << s("https://www.shop-a.de/1") << Wert(s("auto")) << Wert(1.00005) << 20.0 << s("20.001") << false << false;
        QTest::newRow("faktor 0 gilt als 1") << s("https://www.shop-a.de/1") << Wert(s("auto")) << Wert(0.0) << 20.0 << s("20.0") << false << false;
        QTest::newRow("faktor als Text") << s("https://www.shop-a.de/1") << Wert(s("auto")) << Wert(s("2")) << 5.0 << s("10.0") << true << false;
        QTest::newRow("faktor leerer Text") << s("https://www.shop-a.de/1") << Wert(s("auto")) << Wert(s("")) << 5.0 << s("5.0") << false << false;
    }
    void umrechnung() {
        QFETCH(QString, url);
        QFETCH(Wert, quell_preisbasis);
        QFETCH(Wert, faktor);
        QFETCH(double, preis);
        QFETCH(QString, vergleich);
        QFETCH(bool, umgerechnet);
        QFETCH(bool, steuer);
        Benannt werte{{s("letzter_preis"), preis}, {s("quell_preisbasis"), quell_preisbasis}, {s("mwst_satz"), 19.0}};
        if (!db::ist_null(faktor)) werte[s("faktor")] = faktor;
        const qint64 id = quelle(s("A"), url, werte);
        const Gruppe g = einzig();
        QCOMPARE(ungefaehr(g.bester_preis), vergleich);
        QCOMPARE(g.umgerechnet, umgerechnet);
        QCOMPARE(g.steuer_umgerechnet, steuer);
        const auto& w = g.quell_werte.at(id);
        QCOMPARE(ungefaehr(w.brutto), vergleich);
        QCOMPARE(ungefaehr(w.netto), ungefaehr(*g.bester_preis / 1.19));
        QCOMPARE(ungefaehr(g.bester_netto), ungefaehr(*g.bester_preis / 1.19));
        QCOMPARE(g.preise.front().basis, steuer ? s("netto") : s("brutto"));
        QCOMPARE(g.preise.front().preis, preis);
        QVERIFY(!w.staffel);
        QVERIFY(!w.normal_brutto);
    }

    // The own price on the gross basis against the compared prices.
    void eigener_preis_data() {
        QTest::addColumn<double>("eigen");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<double>("mwst");
        QTest::addColumn<QList<double>>("preise");
        QTest::addColumn<QString>("brutto");
        QTest::addColumn<QString>("abstand");
        QTest::addColumn<QString>("prozent");
        QTest::addColumn<int>("position");
        QTest::newRow("netto 7 %") << 10.0 << s("netto") << 7.0 << QList<double>{10.0} << s("10.7") << s("0.7") << s("7.0") << 2;
        QTest::newRow("brutto bleibt") << 10.0 << s("brutto") << 7.0 << QList<double>{10.0} << s("10.0") << s("0.0") << s("0.0") << 1;
        QTest::newRow("Toleranz beim Platz") << 10.0 << s("brutto") << 19.0 << QList<double>{9.996, 9.99, 10.5} << s("10.0")
                                            << s("0.01") << s("0.1001") << 2;
        QTest::newRow("billigster") << 8.0 << s("brutto") << 19.0 << QList<double>{9.0, 10.0} << s("8.0") << s("-1.0")
                                    << s("-11.111111") << 1;
        QTest::newRow("teuerster") << 12.0 << s("brutto") << 19.0 << QList<double>{9.0, 10.0} << s("12.0") << s("3.0")
                                   << s("33.333333") << 3;
        QTest::newRow("bester Preis 0") << 10.0 << s("brutto") << 19.0 << QList<double>{0.0, 4.0} << s("10.0") << s("10.0")
                                        << s("fehlt") << 3;
    }
    void eigener_preis() {
        QFETCH(double, eigen);
        QFETCH(QString, basis);
        QFETCH(double, mwst);
        QFETCH(QList<double>, preise);
        QFETCH(QString, brutto);
        QFETCH(QString, abstand);
        QFETCH(QString, prozent);
        QFETCH(int, position);
        int n = 0;
        for (double p : preise)
            quelle(s("A"), QStringLiteral("https://www.shop-%1.de/1").arg(++n),
                   {{s("letzter_preis"), p}, {s("eigener_preis"), eigen}, {s("vk_preisbasis"), basis}, {s("mwst_satz"), mwst}});
        const Gruppe g = einzig();
        QCOMPARE(genau(g.eigener_preis), basis::float_text(eigen));
        QCOMPARE(g.vk_preisbasis, basis);
        QCOMPARE(g.mwst_satz, mwst);
        QCOMPARE(ungefaehr(g.eigener_preis_brutto), brutto);
        QCOMPARE(ungefaehr(g.abstand), abstand);
        QCOMPARE(ungefaehr(g.abstand_prozent), prozent);
        QCOMPARE(g.position, std::optional<qint64>(position));
    }

    // The own price, its basis and the VAT rate come from the first source that carries an
    // own price; sources before it convert with their own rate.
    void eigener_preis_von_erster_quelle() {
        const qint64 a = quelle(s("A"), s("https://www.shop-a.de/1"),
                                {{s("quell_preisbasis"), s("netto")}, {s("mwst_satz"), 7.0}, {s("vk_preisbasis"), s("")}});
        const qint64 b = quelle(s("A"), s("https://www.shop-b.de/1"),
                                {{s("quell_preisbasis"), s("netto")}, {s("mwst_satz"), 19.0}, {s("eigener_preis"), 10.0},
                                 {s("vk_preisbasis"), s("netto")}});
        quelle(s("A"), s("https://www.shop-c.de/1"),
               {{s("mwst_satz"), 0.0}, {s("eigener_preis"), 99.0}, {s("vk_preisbasis"), s("brutto")}});
        const Gruppe g = einzig();
        QCOMPARE(genau(g.eigener_preis), s("10.0"));
        QCOMPARE(g.vk_preisbasis, s("netto"));
        QCOMPARE(g.mwst_satz, 19.0);
        QCOMPARE(ungefaehr(g.quell_werte.at(a).brutto), s("10.7"));
        QCOMPARE(ungefaehr(g.quell_werte.at(b).brutto), s("11.9"));
        QCOMPARE(ungefaehr(g.eigener_preis_brutto), s("11.9"));
    }

    // Without any own price the last source decides basis and rate; an empty basis reads as
    // gross, and the VAT rate follows the category when the source asks for it.
    void ohne_eigenen_preis() {
        quelle(s("A"), s("https://www.shop-a.de/1"), {{s("mwst_satz"), 7.0}});
        quelle(s("A"), s("https://www.shop-b.de/1"),
               {{s("mwst_auto"), qint64{1}}, {s("bereich"), s("")}, {s("vk_preisbasis"), s("")}});
        const Gruppe g = einzig();
        QVERIFY(!g.eigener_preis);
        QCOMPARE(g.vk_preisbasis, s("brutto"));
        QCOMPARE(g.mwst_satz, 19.0);
        QVERIFY(!g.eigener_preis_brutto);
        QVERIFY(!g.abstand);
        QVERIFY(!g.position);
    }

    // Equal best prices: the retailer key that sorts first wins.
    void gleicher_bester_preis() {
        quelle(s("A"), s("https://www.zeta.de/1"), {{s("letzter_preis"), 7.0}});
        quelle(s("A"), s("https://www.alpha.de/1"), {{s("letzter_preis"), 7.0}});
        quelle(s("A"), s("https://www.beta.de/1"), {{s("letzter_preis"), 9.0}, {s("letzte_aktion"), qint64{1}}});
        const Gruppe g = einzig();
        QCOMPARE(g.bester_shop, s("alpha.de"));
        QVERIFY(!g.bester_aktion);
        QVERIFY(g.aktion_irgendwo);
        QCOMPARE(g.preise.front().shop, s("zeta.de"));
    }

    // The used price between the read price and the tier table, and the regular price.
    void staffeln_data() {
        QTest::addColumn<std::optional<double>>("gelesen");
        QTest::addColumn<QString>("preise");
        QTest::addColumn<QString>("mengen");
        QTest::addColumn<QString>("bester");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QString>("staffelmenge");
        QTest::addColumn<QString>("hoechster");
        QTest::addColumn<QString>("hoechste_menge");
        QTest::addColumn<QString>("normalpreis");
        QTest::addColumn<QString>("vorteil");
        QTest::newRow("Staffel gewinnt") << std::optional<double>(10.0) << s("10,00 €|8,50 €") << s("1-9|ab 10")
                                         << s("8.5") << true << s("10+") << s("10.0") << s("1–9") << s("10.0") << s("15.0");
        QTest::newRow("Staffel teurer als gelesen") << std::optional<double>(10.0) << s("12,00 €|11,00 €") << s("1-9|ab 10")
                                                    << s("10.0") << false << s("") << s("12.0") << s("1–9") << s("fehlt") << s("fehlt");
        QTest::newRow("ohne gelesenen Preis") << std::optional<double>() << s("5,00 €|4,00 €") << s("1-9|ab 10")
                                              << s("4.0") << true << s("10+") << s("5.0") << s("1–9") << s("fehlt") << s("fehlt");
        QTest::newRow("gelesen unter der teuersten Stufe") << std::optional<double>(9.0) << s("10,00 €|8,00 €") << s("1-9|ab 10")
                                                           << s("8.0") << true << s("10+") << s("10.0") << s("1–9") << s("9.0")
                                                           << s("11.111111");
        QTest::newRow("keine Staffel") << std::optional<double>(10.0) << s("") << s("") << s("10.0") << false << s("")
                                       << s("10.0") << s("") << s("fehlt") << s("fehlt");
    }
    void staffeln() {
        QFETCH(std::optional<double>, gelesen);
        QFETCH(QString, preise);
        QFETCH(QString, mengen);
        QFETCH(QString, bester);
        QFETCH(bool, staffel);
        QFETCH(QString, staffelmenge);
        QFETCH(QString, hoechster);
        QFETCH(QString, hoechste_menge);
        QFETCH(QString, normalpreis);
        QFETCH(QString, vorteil);
        const qint64 id = quelle(s("A"), s("https://www.shop-a.de/1"),
                                 {{s("letzter_preis"), gelesen ? Wert(*gelesen) : Wert()}, {s("letzte_aktion"), qint64{1}}});
        if (!preise.isEmpty()) feld(id, s("Staffelpreis"), preise);
        if (!mengen.isEmpty()) feld(id, s("Staffelmenge"), mengen);
        const Gruppe g = einzig();
        QCOMPARE(ungefaehr(g.bester_preis), bester);
        QCOMPARE(g.bester_staffel, staffel);
        QCOMPARE(g.beste_staffelmenge, staffelmenge);
        QCOMPARE(g.beste_staffeln.empty(), !staffel);
        QCOMPARE(ungefaehr(g.hoechster_preis), hoechster);
        QCOMPARE(g.hoechste_staffelmenge, hoechste_menge);
        QCOMPARE(ungefaehr(g.spanne), ungefaehr(*g.hoechster_preis - *g.bester_preis));
        QCOMPARE(ungefaehr(g.staffel_quelle_normalpreis), normalpreis);
        QCOMPARE(ungefaehr(g.staffel_vorteil_prozent), vorteil);
        QCOMPARE(g.staffel_quelle_domain, staffel ? s("shop-a.de") : s(""));
        QCOMPARE(g.staffel_quelle_preisbasis, staffel ? s("brutto") : s(""));
        // A tier price is no promotion price, even when the reading flagged one.
        QCOMPARE(g.bester_aktion, !staffel);
        const auto& w = g.quell_werte.at(id);
        QCOMPARE(w.staffel, staffel);
        QCOMPARE(w.hat_staffel, !preise.isEmpty());
        QCOMPARE(ungefaehr(w.normal_brutto), normalpreis);
        QCOMPARE(w.normal_basis, staffel ? s("brutto") : s(""));
    }

    // Over all sources the field values are read beside the sources on a second connection
    // when everything is committed; what this connection has not committed yet still shows.
    void alle_quellen_mit_feldwerten_data() {
        QTest::addColumn<bool>("gesichert");
        QTest::newRow("gesichert") << true;
        QTest::newRow("nicht gesichert") << false;
    }
    void alle_quellen_mit_feldwerten() {
        QFETCH(bool, gesichert);
        const qint64 a = quelle(s("A"), s("https://www.shop-a.de/p/1"));
        feld(a, s("Verfügbarkeit"), s("lieferbar"));
        feld(a, s("Artikelnummer des Händlers"), s("H-1"));
        quelle(s("B"), s("https://www.shop-b.de/p/2"));
        d->con.commit();
        d->con.ausfuehren(u"UPDATE feld SET letzter_wert = 'ausverkauft' WHERE artikel_id = ? AND name = 'Verfügbarkeit'", {a});
        if (gesichert) d->con.commit();
        QCOMPARE(d->con.in_transaktion(), !gesichert);
        const auto gruppen = d->gruppen_uebersicht();
        QCOMPARE(gruppen.size(), size_t{2});
        QCOMPARE(gruppen[0].verfuegbarkeit, s("ausverkauft"));
        QCOMPARE(gruppen[0].shopnummer, s("H-1"));
        QCOMPARE(gruppen[1].verfuegbarkeit, QString());
    }

    // A tier source of the cash-and-carry market whose current reading lacks a full tier
    // table takes the tiers of its newest reading that has at least two; it then counts as
    // a stale price. Other sources never look at their history.
    void staffeln_aus_dem_verlauf() {
        const QString zwei = s(R"({"Preis": "9,00 €", "Staffelpreis": "9,00 €|7,00 €", "Staffelmenge": "1-4|ab 5"})");
        const qint64 m = quelle(s("A"), s("https://www.metro.de/p/1"),
                                {{s("vorlage_name"), s("Metro STAFFEL-Vorlage")}, {s("letzter_preis"), 8.0},
                                 {s("quell_preisbasis"), s("brutto")}});
        feld(m, s("Staffelpreis"), s("8,00 €"));
        feld(m, s("Staffelmenge"), s("1"));
        lesung(m, s("2024-01-05T10:00:00"), s(R"({"Staffelpreis": "8,00 €", "Staffelmenge": "1"})"));
        lesung(m, s("2024-01-04T10:00:00"), s(R"({"Staffelpreis": "x", "Staffelmenge": )"));
        lesung(m, s("2024-01-03T10:00:00"), s(R"(["Staffelpreis", "Staffelmenge"])"));
        lesung(m, s("2024-01-02T10:00:00"), zwei);
        lesung(m, s("2024-01-01T10:00:00"),
               s(R"({"Staffelpreis": "9,00 €|6,00 €|5,00 €", "Staffelmenge": "1-4|5-9|ab 10"})"));
        // The same history at another retailer, and at the market without a tier template.
        const qint64 a = quelle(s("B"), s("https://www.shop-a.de/p/1"), {{s("vorlage_name"), s("staffel")}});
        lesung(a, s("2024-01-02T10:00:00"), zwei);
        const qint64 n = quelle(s("C"), s("https://www.metro.de/p/2"), {{s("vorlage_name"), s("Standard")}, {s("quell_preisbasis"), s("brutto")}});
        lesung(n, s("2024-01-02T10:00:00"), zwei);

        const auto gruppen = gruppen_von(zeilen());
        QCOMPARE(gruppen.size(), size_t{3});
        const Gruppe& g = *gruppe_von(gruppen, s("A"));
        QCOMPARE(g.mit_preis, 0);
        QCOMPARE(g.mit_letztem_preis, 1);
        QVERIFY(g.preis_veraltet);
        QCOMPARE(ungefaehr(g.bester_preis), s("7.0"));
        QVERIFY(g.bester_staffel);
        QCOMPARE(g.beste_staffelmenge, s("5+"));
        QCOMPARE(g.beste_staffeln.size(), size_t{2});
        QCOMPARE(ungefaehr(g.hoechster_preis), s("9.0"));
        for (const QString& nummer : {s("B"), s("C")}) {
            const Gruppe& h = *gruppe_von(gruppen, nummer);
            QCOMPARE(h.mit_preis, 1);
            QVERIFY(!h.bester_staffel);
            QCOMPARE(ungefaehr(h.bester_preis), s("10.0"));
        }
    }

    // Many tier sources at once: the history is read in blocks of ids, each source still
    // gets its own readings.
    void staffeln_aus_dem_verlauf_viele() {
        constexpr int anzahl = 1203;
        db::Transaktion t(d->con);
        std::vector<qint64> ids;
        for (int i = 0; i < anzahl; ++i) {
            const qint64 id = quelle(QStringLiteral("N%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("https://www.metro.de/p/%1").arg(i),
                                     {{s("vorlage_name"), s("staffel")}, {s("letzter_preis"), Wert()},
                                      {s("quell_preisbasis"), s("brutto")}});
            lesung(id, s("2024-01-01T10:00:00"),
                   QStringLiteral(R"({"Staffelpreis": "5000,00 €|%1,00 €", "Staffelmenge": "1-9|ab 10"})").arg(1 + i));
            ids.push_back(id);
        }
        t.fertig();
        const auto gruppen = gruppen_von(zeilen());
        QCOMPARE(gruppen.size(), size_t{anzahl});
        for (int i = 0; i < anzahl; ++i) {
            const Gruppe& g = gruppen[static_cast<size_t>(i)];
            QCOMPARE(g.ids.front(), ids[static_cast<size_t>(i)]);
            QCOMPARE(ungefaehr(g.bester_preis), basis::float_text(1 + i));
            QVERIFY(g.preis_veraltet);
        }
    }

    // A large list is built on several threads: every group as when its sources are grouped
    // alone, in the same order. The sources of one number are spread over the list, with
    // and without own price (the VAT rate of the first source with one counts), tiers,
    // stale readings, net retailers and tier sources completed from history.
    void viele_quellen_wie_einzeln() {
        constexpr int anzahl = 9000;
        constexpr int nummern = 2600;
        db::Transaktion t(d->con);
        for (int i = 0; i < anzahl; ++i) {
            const int k = (i * 7919) % nummern;
            const QString nummer = (k % 5 ? QStringLiteral("N-%1") : QStringLiteral("n-%1 ")).arg(k);
            const bool markt = i % 11 == 0;
            Benannt werte{{s("letzter_preis"), i % 13 ? Wert(1.0 + (i * 37) % 500 / 10.0) : Wert()},
                          {s("letzter_status"), i % 6 ? s("ok") : s("fehler")},
                          {s("bezeichnung"), i % 3 ? QStringLiteral("Artikel %1").arg(i) : QString()},
                          {s("bereich"), i % 4 ? s("Obst") : s("Getränke")},
                          {s("mwst_auto"), qint64{i % 2}},
                          {s("mwst_satz"), i % 3 ? 7.0 : 19.0},
                          {s("faktor"), i % 9 ? 1.0 : 2.0},
                          {s("letzte_aktion"), qint64{i % 10 == 0}},
                          {s("sortierung"), qint64{(i * 31) % 97}}};
            if (i % 4 == 1) werte[s("eigener_preis")] = 5.0 + i % 40;
            if (markt) werte[s("vorlage_name")] = s("Staffel");
            const qint64 id = quelle(nummer,
                                     (markt ? QStringLiteral("https://www.metro.de/p/%1") : QStringLiteral("https://www.shop-%1.de/p/%2").arg(i % 17)).arg(i),
                                     werte);
            if (i % 8 == 0) {
                feld(id, s("Staffelpreis"), s("9,00 €|7,00 €"));
                feld(id, s("Staffelmenge"), s("1-4|ab 5"));
            }
            if (i % 5 == 0) feld(id, s("Verfügbarkeit"), QStringLiteral("lieferbar %1").arg(i));
            if (markt && i % 8)
                lesung(id, s("2024-01-02T10:00:00"), s(R"({"Staffelpreis": "9,00 €|6,00 €", "Staffelmenge": "1-4|ab 5"})"));
        }
        t.fertig();
        const std::vector<db::Zeile> quellen = zeilen();
        const auto felder = d->felder_je_quelle();
        const auto gruppen = d->gruppen_uebersicht(quellen, felder);
        QCOMPARE(gruppen.size(), size_t{nummern});

        std::map<QString, std::vector<db::Zeile>> je_nummer;
        for (const db::Zeile& z : quellen) je_nummer[db::nummer_schluessel(db::als_text(z[u"eigene_nummer"]))].push_back(z);
        int mit_staffel = 0, aus_verlauf = 0;
        for (const Gruppe& g : gruppen) {
            const auto allein = d->gruppen_uebersicht(je_nummer.at(db::nummer_schluessel(g.eigene_nummer)), felder);
            QCOMPARE(allein.size(), size_t{1});
            if (!gleich(g, allein.front())) QFAIL(qPrintable(s("Gruppe %1 weicht ab").arg(g.eigene_nummer)));
            mit_staffel += g.bester_staffel;
            aus_verlauf += g.mit_letztem_preis > g.mit_preis;
        }
        // The fixture reaches the cases it is meant to.
        QVERIFY(mit_staffel > 0);
        QVERIFY(aus_verlauf > 0);
        // Over all sources the rows are read in parts and put in list order: the same groups
        // as from the rows read in one.
        const auto geteilt = d->gruppen_uebersicht();
        const auto am_stueck = d->gruppen_uebersicht(d->alle_artikel());
        QVERIFY(std::equal(geteilt.begin(), geteilt.end(), am_stueck.begin(), am_stueck.end(),
                           [](const Gruppe& a, const Gruppe& b) { return gleich(a, b); }));
    }

    // A stored text that reads as no number costs only its own figure: a price that is no
    // number counts as no price, a pack factor that is no number as 1. What the call cannot
    // work with at all (a row without a required column) ends it, with no partial result.
    void fehler() {
        quelle(s("A"), s("https://www.shop-a.de/1"), {{s("letzter_preis"), s("12,50")}});
        quelle(s("A"), s("https://www.shop-b.de/1"), {{s("letzter_preis"), 8.0}, {s("faktor"), s("halb")}});
        const auto gruppen = d->gruppen_uebersicht();
        QCOMPARE(gruppen.size(), size_t{1});
        QCOMPARE(gruppen.front().anzahl_quellen, 2);
        QCOMPARE(gruppen.front().mit_preis, 1);
        QCOMPARE(ungefaehr(gruppen.front().bester_preis), s("8.0"));
        QVERIFY(!gruppen.front().umgerechnet);
        // A row without a required column.
        const auto ohne_url = d->con.abfrage(u"SELECT id, eigene_nummer, bezeichnung, letzter_preis, letzter_status FROM artikel");
        QVERIFY_THROWS_EXCEPTION(basis::Laufzeitfehler, d->gruppen_uebersicht(ohne_url));
    }

    // A partial row: columns read with a default may be missing.
    void teilzeilen() {
        quelle(s("A"), s("https://www.metro.de/1"), {{s("letzter_preis"), 10.0}});
        const auto teil = d->con.abfrage(
            u"SELECT id, eigene_nummer, bezeichnung, url, letzter_preis, letzter_status FROM artikel");
        const auto gruppen = gruppen_von(teil);
        QCOMPARE(gruppen.size(), size_t{1});
        const Gruppe& g = gruppen.front();
        QCOMPARE(g.vk_preisbasis, s("brutto"));
        QCOMPARE(g.mwst_satz, 19.0);  // no VAT columns: the category rule of an empty category
        QCOMPARE(ungefaehr(g.bester_preis), s("11.9"));  // "auto" at the wholesale market
        QCOMPARE(g.preise.front().basis_einstellung, s("auto"));
        QCOMPARE(g.preise.front().faktor, 1.0);
    }
};

QTEST_GUILESS_MAIN(TestGruppen)
#include "test_gruppen.moc"
