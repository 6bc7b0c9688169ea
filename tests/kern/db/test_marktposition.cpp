// The market position of the own selling prices: median, band of ±2 %, position and distance
// of one own article, the gaps (no own price, no market price), the three filters, and the
// order and means of the rows and areas.

#include "basis/zahlen.h"
#include "bib/datenordner.h"
#include "bib/zeile_einfuegen.h"
#include "db/datenbank.h"
#include "db/marktposition.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using db::Benannt;
using db::Datenbank;
using db::MarktpositionErgebnis;
using db::Wert;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QString STRICH = QStringLiteral("\u2014");

// The numbers of the rows or areas of a result, in order.
QStringList nummern(const MarktpositionErgebnis& e) {
    QStringList n;
    for (const auto& z : e.details) n << z.eigene_nummer;
    return n;
}
QStringList luecken(const std::vector<db::MarktpositionLuecke>& liste) {
    QStringList n;
    for (const auto& l : liste) n << l.eigene_nummer + u'/' + l.bereich;
    return n;
}

}  // namespace

class TestMarktposition : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;

    // A source with a current good reading at `preis` (gross, factor 1) unless told otherwise;
    // the own price is entered gross, with a fixed VAT rate of 19 %.
    qint64 quelle(const QString& nummer, const QString& url, Benannt werte = {}) {
        werte[s("eigene_nummer")] = nummer;
        werte[s("url")] = url;
        const std::pair<const char*, Wert> vorgaben[] = {
            {"letzter_preis", 10.0},          {"letzter_status", s("ok")}, {"mwst_auto", qint64(0)},
            {"mwst_satz", 19.0},              {"vk_preisbasis", s("brutto")},
            {"quell_preisbasis", s("brutto")}};
        for (const auto& [name, wert] : vorgaben)
            if (!werte.finden(s(name))) werte[s(name)] = wert;
        const qint64 id = testbib::zeile_einfuegen(db->con, QStringLiteral("artikel"), werte);
        db->con.commit();
        return id;
    }
    // An own article at `eigen` with one source per market price, at shop-1.test, shop-2.test, ...
    void artikel(const QString& nummer, const Wert& eigen, const QList<double>& preise, const QString& bereich = {}) {
        for (int i = 0; i < preise.size(); ++i)
            quelle(nummer, QStringLiteral("https://www.shop-%1.test/%2").arg(i + 1).arg(nummer),
                   {{s("eigener_preis"), eigen}, {s("letzter_preis"), preise[i]}, {s("bereich"), bereich}});
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
    }
    void cleanup() {
        db.reset();
        ordner.reset();
    }

    void lage_data() {
        QTest::addColumn<double>("eigen");
        QTest::addColumn<QList<double>>("preise");
        QTest::addColumn<QString>("lage");
        QTest::addColumn<std::optional<double>>("prozent");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<double>("median");
        using O = std::optional<double>;
        // 10.20 against 10.00 lies a hair below 2 % in double arithmetic.
        QTest::newRow("knapp im band") << 10.20 << QList<double>{10.0} << s("marktgleich") << O(2.0) << qint64(2) << 10.0;
        QTest::newRow("ueber dem band") << 10.21 << QList<double>{10.0} << s("darueber") << O(2.1) << qint64(2) << 10.0;
        QTest::newRow("genau plus 2") << 51.0 << QList<double>{50.0} << s("marktgleich") << O(2.0) << qint64(2) << 50.0;
        QTest::newRow("genau minus 2") << 49.0 << QList<double>{50.0} << s("marktgleich") << O(-2.0) << qint64(1) << 50.0;
        QTest::newRow("darunter") << 9.0 << QList<double>{10.0} << s("darunter") << O(-10.0) << qint64(1) << 10.0;
        QTest::newRow("eigener preis null") << 0.0 << QList<double>{8.0} << s("darunter") << O(-100.0) << qint64(1) << 8.0;
        QTest::newRow("median null") << 5.0 << QList<double>{0.0} << s("marktgleich") << O() << qint64(2) << 0.0;
        QTest::newRow("gerade anzahl") << 10.0 << QList<double>{11.0, 9.0} << s("marktgleich") << O(0.0) << qint64(2) << 10.0;
        QTest::newRow("gleicher preis zaehlt nicht") << 10.0 << QList<double>{11.0, 9.0, 10.0} << s("marktgleich") << O(0.0)
                                                     << qint64(2) << 10.0;
        QTest::newRow("ueber allen") << 12.0 << QList<double>{11.0, 9.0, 10.0} << s("darueber") << O(20.0) << qint64(4)
                                     << 10.0;
        QTest::newRow("vier preise") << 10.0 << QList<double>{8.0, 14.0, 9.0, 12.0} << s("darunter") << O(-4.761904761904762)
                                     << qint64(3) << 10.5;
    }
    void lage() {
        QFETCH(double, eigen);
        QFETCH(QList<double>, preise);
        QFETCH(QString, lage);
        QFETCH(std::optional<double>, prozent);
        QFETCH(qint64, position);
        QFETCH(double, median);
        artikel(s("A-1"), eigen, preise, s("Kaffee"));
        const MarktpositionErgebnis e = db->marktposition_auswerten();
        QCOMPARE(e.details.size(), std::size_t(1));
        const db::MarktpositionZeile& z = e.details[0];
        QCOMPARE(z.lage, lage);
        QCOMPARE(z.position, position);
        QCOMPARE(z.markt_median, median);
        QCOMPARE(z.markt_min, *std::min_element(preise.begin(), preise.end()));
        QCOMPARE(z.markt_max, *std::max_element(preise.begin(), preise.end()));
        QCOMPARE(z.marktpreise, qint64(preise.size()));
        QCOMPARE(z.eigener_preis, eigen);
        QCOMPARE(z.abstand, eigen - median);
        QCOMPARE(z.abstand_prozent.has_value(), prozent.has_value());
        if (prozent) QVERIFY2(std::fabs(*z.abstand_prozent - *prozent) < 0.05, qPrintable(QString::number(*z.abstand_prozent)));
        QCOMPARE(z.bereich, s("Kaffee"));
        // Row, area and result agree; a row without percentage counts but is in no mean.
        QCOMPARE(e.vergleichbar, qint64(1));
        QCOMPARE(e.darunter + e.marktgleich + e.darueber, qint64(1));
        QCOMPARE(e.bereiche.size(), std::size_t(1));
        QCOMPARE(e.bereiche[0].vergleichbar, qint64(1));
        QCOMPARE(e.bereiche[0].abstand_prozent.has_value(), prozent.has_value());
        QCOMPARE(e.abstand_prozent.has_value(), prozent.has_value());
        if (prozent) QCOMPARE(*e.abstand_prozent, basis::runden(*z.abstand_prozent, 1));
    }

    // A net own price is compared as gross; the row keeps what was entered.
    void netto_eingabe() {
        quelle(s("N-1"), s("https://shop.test/1"),
               {{s("eigener_preis"), 10.0}, {s("vk_preisbasis"), s("netto")}, {s("letzter_preis"), 11.9}});
        const auto e = db->marktposition_auswerten();
        QCOMPARE(e.details.size(), std::size_t(1));
        const auto& z = e.details[0];
        QCOMPARE(z.eigener_preis_eingabe, 10.0);
        QCOMPARE(z.vk_preisbasis, s("netto"));
        QCOMPARE(z.mwst_satz, 19.0);
        QVERIFY(std::fabs(z.eigener_preis - 11.9) < 1e-9);
        QCOMPARE(z.lage, s("marktgleich"));
    }

    // Own articles without own price or without a current market price are listed, in the
    // overview's order; one without both stands in both lists.
    void luecken_und_zaehlung() {
        artikel(s("c-3"), 10.0, {});  // no source: not an own article at all
        artikel(s("A-1"), 10.0, {9.0, 11.0});
        quelle(s("A-1"), s("https://www.shop-1.test/zweite"), {{s("letzter_preis"), 12.0}});  // same retailer again
        artikel(s("B-2"), Wert(), {8.0}, s("Tee"));
        quelle(s("C-3"), s("https://shop.test/c"), {{s("eigener_preis"), 5.0}, {s("letzter_status"), s("Fehler")}});
        quelle(s("D-4"), s("https://shop.test/d"), {{s("letzter_status"), s("neu")}, {s("bereich"), s("Tee")}});
        quelle(s("E-5"), s("https://shop.test/e"), {{s("eigener_preis"), 5.0}, {s("aktiv"), qint64(0)}});
        quelle(s("F-6"), s("https://shop.test/f"), {{s("eigener_preis"), 5.0}, {s("aktiv"), Wert()}});

        const auto e = db->marktposition_auswerten();
        QCOMPARE(nummern(e), (QStringList{s("F-6"), s("A-1")}));
        const auto& a = e.details[1];
        QCOMPARE(a.marktpreise, qint64(3));
        QCOMPARE(a.markt_median, 11.0);
        QCOMPARE(e.artikel, qint64(5));
        QCOMPARE(e.vergleichbar, qint64(2));
        QCOMPARE(e.ohne_vk, qint64(2));
        QCOMPARE(luecken(e.ohne_vk_details), (QStringList{s("B-2/Tee"), s("D-4/Tee")}));
        QCOMPARE(e.ohne_markt, qint64(2));
        QCOMPARE(luecken(e.ohne_markt_details), (QStringList{s("C-3/") + STRICH, s("D-4/Tee")}));
    }

    // The profile and area filters choose own articles, the retailer filter market prices.
    void filter_data() {
        QTest::addColumn<QString>("bereich");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<qint64>("artikel");
        QTest::addColumn<QStringList>("verglichen");
        QTest::addColumn<qint64>("ohne_markt");
        QTest::newRow("ohne") << QString() << QString() << QString() << qint64(3) << QStringList{s("K-1"), s("T-1"), s("X-1")}
                              << qint64(0);
        QTest::newRow("bereich") << s("Kaffee") << QString() << QString() << qint64(1) << QStringList{s("K-1")} << qint64(0);
        QTest::newRow("bereich schreibung") << s("kaffee") << QString() << QString() << qint64(0) << QStringList{} << qint64(0);
        QTest::newRow("strich ist kein bereich") << STRICH << QString() << QString() << qint64(0) << QStringList{} << qint64(0);
        QTest::newRow("domain") << QString() << s("shop-2.test") << QString() << qint64(3) << QStringList{s("K-1")} << qint64(2);
        QTest::newRow("domain ohne treffer") << s("Tee") << s("anders.test") << QString() << qint64(1) << QStringList{}
                                             << qint64(1);
        QTest::newRow("standard mit leerem") << QString() << QString() << s("Standard") << qint64(2)
                                             << QStringList{s("K-1"), s("T-1")} << qint64(0);
        QTest::newRow("markt") << QString() << QString() << s("Markt Nord") << qint64(2) << QStringList{s("K-1"), s("X-1")}
                               << qint64(0);
    }
    void filter() {
        QFETCH(QString, bereich);
        QFETCH(QString, domain);
        QFETCH(QString, profil);
        QFETCH(qint64, artikel);
        QFETCH(QStringList, verglichen);
        QFETCH(qint64, ohne_markt);
        quelle(s("K-1"), s("https://www.shop-1.test/k"), {{s("eigener_preis"), 10.0}, {s("bereich"), s("Kaffee")}});
        quelle(s("K-1"), s("https://shop-2.test/k"),
               {{s("eigener_preis"), 10.0}, {s("bereich"), s("Kaffee")}, {s("browserprofil"), s("Markt Nord")}});
        quelle(s("T-1"), s("https://shop-1.test/t"),
               {{s("eigener_preis"), 10.0}, {s("bereich"), s("Tee")}, {s("browserprofil"), s("")}});
        quelle(s("X-1"), s("https://shop-3.test/x"), {{s("eigener_preis"), 10.0}, {s("browserprofil"), s("Markt Nord")}});
        const auto e = db->marktposition_auswerten(bereich, domain, profil);
        QCOMPARE(e.artikel, artikel);
        QStringList n = nummern(e);
        n.sort();
        QCOMPARE(n, verglichen);
        QCOMPARE(e.ohne_markt, ohne_markt);
        QCOMPARE(e.vergleichbar + e.ohne_markt, e.artikel);
    }

    void nichts_zu_vergleichen() {
        QCOMPARE(db->marktposition_auswerten(), MarktpositionErgebnis());
        quelle(s("A"), s("https://shop.test/a"), {{s("eigener_preis"), 5.0}, {s("aktiv"), qint64(0)}});
        QCOMPARE(db->marktposition_auswerten(), MarktpositionErgebnis());
        quelle(s("B"), s("https://shop.test/b"), {{s("eigener_preis"), 5.0}});
        QCOMPARE(db->marktposition_auswerten(QString(), QString(), s("Markt Süd")), MarktpositionErgebnis());
    }

    // Rows by the size of their deviation either way, then by the folded own number; areas by
    // their rounded mean, then the folded area text, first appearance for equal keys.
    void reihenfolge_und_mittel() {
        artikel(s("b-none"), 5.0, {0.0}, s("Tee"));      // no percentage
        artikel(s("A-none"), 5.0, {0.0}, s("tee"));      // no percentage
        artikel(s("c-minus3"), 9.7, {10.0}, s("Tee"));
        artikel(s("d-plus12"), 11.2, {10.0}, s("Kaffee"));
        artikel(s("e-minus15"), 8.5, {10.0}, s("Kaffee"));
        artikel(s("f-halb"), 201.0, {200.0});            // exactly 0.5 %
        artikel(s("g-null"), 10.0, {10.0});              // 0 %
        const auto e = db->marktposition_auswerten();
        QCOMPARE(nummern(e), (QStringList{s("e-minus15"), s("d-plus12"), s("c-minus3"), s("f-halb"), s("A-none"),
                                          s("b-none"), s("g-null")}));
        QStringList bereiche;
        for (const auto& b : e.bereiche)
            bereiche << QStringLiteral("%1 %2/%3/%4/%5 %6")
                            .arg(b.bereich)
                            .arg(b.vergleichbar)
                            .arg(b.darunter)
                            .arg(b.marktgleich)
                            .arg(b.darueber)
                            .arg(b.abstand_prozent ? QString::number(*b.abstand_prozent) : s("keiner"));
        // Tee -3 (one row with, one without percentage), Kaffee -1.5, "—" 0.2 (0.25 rounds to
        // the even digit), "tee" without a mean last, as 0.
        QCOMPARE(bereiche, (QStringList{s("Tee 2/1/1/0 -3"), s("Kaffee 2/1/0/1 -1.5"), STRICH + s(" 2/0/2/0 0.2"),
                                        s("tee 1/0/1/0 keiner")}));
        // All rows' percentages: (-15 + 12 - 3 + 0.5 + 0) / 5 = -1.1.
        QCOMPARE(e.abstand_prozent, std::optional<double>(-1.1));
        QCOMPARE(e.darunter, qint64(2));
        QCOMPARE(e.darueber, qint64(1));
        QCOMPARE(e.marktgleich, qint64(4));
    }

    // Area texts that differ in case are two areas; with equal means the one seen first in
    // the overview stays first, although code-point order would put it second.
    void bereiche_gleicher_faltung() {
        artikel(s("A"), 9.0, {10.0}, s("tee"));
        artikel(s("B"), 9.0, {10.0}, s("Tee"));
        artikel(s("C"), 9.5, {10.0}, s("Saft"));
        const auto e = db->marktposition_auswerten();
        QStringList bereiche;
        for (const auto& b : e.bereiche) bereiche << b.bereich;
        QCOMPARE(bereiche, (QStringList{s("tee"), s("Tee"), s("Saft")}));
        QCOMPARE(e.bereiche[0].abstand_prozent, std::optional<double>(-10.0));
    }

    // The means add the percentages with compensation: a plain sum loses the small ones next
    // to large ones (1e16 + 1 - 1e16) or lets rounding errors pile up to the next decimal.
    // The areas add in the overview's order, the overall mean in the rows' order.
    void mittel_ohne_ziffernverlust_data() {
        QTest::addColumn<QList<double>>("eigen");
        QTest::addColumn<QList<double>>("markt");
        QTest::addColumn<double>("mittel");
        // Percentages 1e16, 1 and -1e16: one third.
        QTest::newRow("große Gegenwerte") << QList<double>{1e14 + 1.0, 1.01, 1.0 - 1e14} << QList<double>{1.0, 1.0, 1.0}
                                          << 0.3;
        // Percentages of about 96.5, 47.2, 31.7 and 17.6: exactly a little over 48.25.
        QTest::newRow("Rundungsfehler") << QList<double>{3.93, 7.36, 13.17, 5.88} << QList<double>{2.0, 5.0, 10.0, 5.0}
                                        << 48.3;
    }
    void mittel_ohne_ziffernverlust() {
        QFETCH(QList<double>, eigen);
        QFETCH(QList<double>, markt);
        QFETCH(double, mittel);
        for (int i = 0; i < eigen.size(); ++i)
            artikel(QStringLiteral("m%1").arg(i + 1), eigen[i], {markt[i]}, s("Tee"));
        const auto e = db->marktposition_auswerten();
        QCOMPARE(e.vergleichbar, qint64(eigen.size()));
        QCOMPARE(e.bereiche.size(), size_t(1));
        QCOMPARE(e.bereiche[0].abstand_prozent, std::optional<double>(mittel));
        QCOMPARE(e.abstand_prozent, std::optional<double>(mittel));
    }
};

QTEST_GUILESS_MAIN(TestMarktposition)
#include "test_marktposition.moc"
