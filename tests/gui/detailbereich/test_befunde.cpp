// The plausibility card: its four rules over all sources, the rows it builds, the count it
// reports to the status line's toggle, and the toggle's caption in the window.
#include "basis/anzeige.h"
#include "basis/uhr.h"
#include "basis/zahlen.h"
#include "basis/zeit.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "db/wert.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "mainwindow/hauptfenster.h"
#include "theme/farben.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <ctime>
#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// An empty QVariant is NULL, a number REAL, anything else TEXT.
db::Wert wert(const QVariant& v) {
    if (!v.isValid()) return std::monostate{};
    if (v.typeId() == QMetaType::Double) return v.toDouble();
    return v.toString();
}

// The rows of the card as (title colour style, title, text, time).
struct Zeile {
    QString stil;
    QString titel;
    QString text;
    QString zeit;
};

QList<Zeile> zeilen(const detailbereich::Detailbereich& bereich) {
    QList<Zeile> aus;
    auto* liste = bereich.pruefkarte()->findChild<QVBoxLayout*>(s("pruefliste"));
    for (int i = 0; liste && i < liste->count(); ++i) {
        auto* zeile = qobject_cast<QHBoxLayout*>(liste->itemAt(i)->layout());
        if (!zeile) continue;
        auto* spalte = qobject_cast<QVBoxLayout*>(zeile->itemAt(1)->layout());
        auto* titel = qobject_cast<QLabel*>(spalte->itemAt(0)->widget());
        auto* text = qobject_cast<QLabel*>(spalte->itemAt(1)->widget());
        auto* zeit = zeile->count() > 2 ? qobject_cast<QLabel*>(zeile->itemAt(2)->widget()) : nullptr;
        aus.append({titel->styleSheet(), titel->text(), text->text(), zeit ? zeit->text() : QString()});
    }
    return aus;
}

struct Stand {
    testbib::Datenordner ordner;
    basis::TestUhr uhr{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/befunde.db")));
    std::unique_ptr<detailbereich::Detailbereich> bereich =
        std::make_unique<detailbereich::Detailbereich>(*datenbank, theme::palette(false));

    // A source with a price location unless `selektor` is empty.
    qint64 quelle(const QString& nummer, const QString& name, const QString& url, const QVariant& vorher = {},
                  const QVariant& zuletzt = {}, const QVariant& pruefung = {}, const QString& selektor = s(".preis")) {
        datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, vorheriger_preis, letzter_preis, "
                                  u"letzte_pruefung) VALUES (?, ?, ?, ?, ?, ?)",
                                  {nummer, name, url, wert(vorher), wert(zuletzt), wert(pruefung)});
        const qint64 id = db::als_ganz(datenbank->con.wert(u"SELECT MAX(id) FROM artikel")).value_or(0);
        datenbank->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis) VALUES (?, 'Preis', ?, 1)",
                                  {id, selektor});
        datenbank->con.commit();
        return id;
    }
    void ereignis(qint64 artikel, const QString& schwere, const QString& zeit, const QString& details,
                  const QString& schluessel) {
        datenbank->con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, titel, "
                                  u"details) VALUES (?, ?, 'inhalt', ?, ?, 'x', ?)",
                                  {artikel, zeit, schwere, schluessel, details});
        datenbank->con.commit();
    }
    QList<Zeile> zeigen() {
        bereich->pruefungen_anzeigen();
        return zeilen(*bereich);
    }
};

QString farbstil(const char* rolle) {
    return s("color: ") + theme::palette(false).at(QString::fromLatin1(rolle)) + s("; font-weight: 600;");
}

}  // namespace

class TestBefunde : public QObject {
    Q_OBJECT

private slots:
    void nichts_zu_beanstanden() {
        Stand st;
        QSignalSpy zahl(st.bereich.get(), &detailbereich::Detailbereich::warnungen_gezaehlt);
        const QList<Zeile> z = st.zeigen();
        QCOMPARE(z.size(), 1);
        QCOMPARE(z[0].titel, s("Nichts zu beanstanden"));
        QCOMPARE(z[0].text, s("Alle Werte sind aktuell und unauffällig."));
        QCOMPARE(z[0].stil, farbstil("gut"));
        QCOMPARE(z[0].zeit, QString());
        QCOMPARE(zahl.size(), 1);
        QCOMPARE(zahl[0][0].toInt(), 0);
        // A second refresh replaces the rows instead of adding to them.
        QCOMPARE(st.zeigen().size(), 1);
    }

    void preisaenderung_data() {
        QTest::addColumn<QVariant>("vorher");
        QTest::addColumn<QVariant>("zuletzt");
        QTest::addColumn<QString>("text");
        QTest::newRow("Schwelle erreicht") << QVariant(10.0) << QVariant(13.0) << s("Butter: +30,0\u00a0%");
        QTest::newRow("knapp darunter") << QVariant(10.0) << QVariant(12.99) << QString();
        QTest::newRow("Fall") << QVariant(10.0) << QVariant(6.0) << s("Butter: -40,0\u00a0%");
        QTest::newRow("vorher 0") << QVariant(0.0) << QVariant(50.0) << QString();
        QTest::newRow("vorher fehlt") << QVariant() << QVariant(50.0) << QString();
        QTest::newRow("zuletzt 0") << QVariant(10.0) << QVariant(0.0) << QString();
    }
    void preisaenderung() {
        QFETCH(QVariant, vorher);
        QFETCH(QVariant, zuletzt);
        QFETCH(QString, text);
        Stand st;
        st.quelle(s("B-1"), s("Butter"), s("https://www.a.test/b"), vorher, zuletzt, s("2026-03-10T09:15:00"));
        const QList<Zeile> z = st.zeigen();
        if (text.isEmpty()) {
            QCOMPARE(z[0].titel, s("Nichts zu beanstanden"));
            return;
        }
        QCOMPARE(z.size(), 1);
        QCOMPARE(z[0].titel, s("Ungewöhnliche Preisänderung"));
        QCOMPARE(z[0].stil, farbstil("fehler"));
        QCOMPARE(z[0].text, text);
        QCOMPARE(z[0].zeit, s("09:15"));
    }

    // Equal largest changes: the earlier source is named; a name falls back to the number.
    void preisaenderung_gleichstand() {
        Stand st;
        st.quelle(s("A-1"), QString(), s("https://www.a.test/1"), 10.0, 15.0);
        st.quelle(s("A-2"), s("Zweite"), s("https://www.a.test/2"), 10.0, 5.0);
        st.quelle(s("A-3"), s("Dritte"), s("https://www.a.test/3"), 10.0, 13.0);
        const QList<Zeile> z = st.zeigen();
        QCOMPARE(z[0].text, s("A-1: +50,0\u00a0% und 2 weitere"));
        QCOMPARE(z[0].zeit, QString());
    }

    // A previous price beyond every number gives no change at all, and hides none of the
    // others.
    void unendlicher_vorpreis() {
        Stand st;
        st.quelle(s("U-1"), s("Unendlich"), s("https://www.a.test/1"), {}, 10.0);
        st.datenbank->con.ausfuehren(u"UPDATE artikel SET vorheriger_preis = 1e999 WHERE eigene_nummer = 'U-1'");
        st.datenbank->con.commit();
        st.quelle(s("U-2"), s("Zweite"), s("https://www.a.test/2"), 10.0, 15.0);
        const QList<Zeile> z = st.zeigen();
        QCOMPARE(z.value(0).titel, s("Ungewöhnliche Preisänderung"));
        QCOMPARE(z.value(0).text, s("Zweite: +50,0\u00a0%"));
    }

    void schwelle_aus_den_einstellungen_data() {
        QTest::addColumn<QString>("schwelle");
        QTest::addColumn<bool>("befund");
        QTest::newRow("10") << s("10") << true;
        QTest::newRow("leer") << s("") << false;
        QTest::newRow("kein Wert") << s("viel") << false;
    }
    void schwelle_aus_den_einstellungen() {
        QFETCH(QString, schwelle);
        QFETCH(bool, befund);
        Stand st;
        st.datenbank->einstellung_setzen(s("pruefschwelle"), schwelle);
        st.datenbank->con.commit();
        st.quelle(s("A-1"), s("A"), s("https://www.a.test/1"), 10.0, 11.5);
        QCOMPARE(st.zeigen()[0].titel == s("Ungewöhnliche Preisänderung"), befund);
    }

    // A threshold that is missing or no whole number counts as 30 %: reached at 30 %, not at
    // a change just below.
    void schwelle_ersatzwert_data() {
        QTest::addColumn<QString>("schwelle");  // a null text: no stored setting at all
        QTest::addColumn<double>("zuletzt");
        QTest::addColumn<bool>("befund");
        QTest::newRow("keine Einstellung, erreicht") << QString() << 13.0 << true;
        QTest::newRow("keine Einstellung, darunter") << QString() << 12.99 << false;
        QTest::newRow("leer, erreicht") << s("") << 13.0 << true;
        QTest::newRow("leer, darunter") << s("") << 12.99 << false;
        QTest::newRow("Wort, erreicht") << s("viel") << 13.0 << true;
        QTest::newRow("Wort, darunter") << s("viel") << 12.99 << false;
        QTest::newRow("Bruch, erreicht") << s("12.5") << 7.0 << true;
        QTest::newRow("Bruch, darunter") << s("12.5") << 7.01 << false;
    }
    void schwelle_ersatzwert() {
        QFETCH(QString, schwelle);
        QFETCH(double, zuletzt);
        QFETCH(bool, befund);
        Stand st;
        if (schwelle.isNull())
            st.datenbank->con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel = 'pruefschwelle'");
        else
            st.datenbank->einstellung_setzen(s("pruefschwelle"), schwelle);
        st.datenbank->con.commit();
        st.quelle(s("A-1"), s("A"), s("https://www.a.test/1"), 10.0, zuletzt);
        QCOMPARE(st.zeigen()[0].titel == s("Ungewöhnliche Preisänderung"), befund);
    }

    void datenluecke_data() {
        QTest::addColumn<QStringList>("zeiten");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zeit");
        QTest::newRow("genau 24 Std.") << QStringList{s("2026-03-09T12:00:00")} << QString() << QString() << QString();
        QTest::newRow("eine Sekunde mehr") << QStringList{s("2026-03-09T11:59:59")} << s("Datenlücke bei b.test")
                                           << s("Letzter Preis vor 24 Std.") << s("11:59");
        QTest::newRow("mehrere") << QStringList{s("2026-03-08T10:00:00"), s("2026-03-01T07:30:00"), s("")}
                                 << s("Datenlücke bei 2 Artikeln")
                                 << s("Seit über 24 Std. kein frischer Preis. Älteste: c.test, vor 220 Std.") << s("07:30");
        QTest::newRow("unlesbar") << QStringList{s("gestern")} << QString() << QString() << QString();
        // Equally old to the second, the later one in list order a little older: the earlier
        // is named.
        QTest::newRow("gleich alt") << QStringList{s("2026-03-01T07:30:00.900"), s("2026-03-01T07:30:00.100")}
                                    << s("Datenlücke bei 2 Artikeln")
                                    << s("Seit über 24 Std. kein frischer Preis. Älteste: b.test, vor 220 Std.") << s("07:30");
    }
    void datenluecke() {
        QFETCH(QStringList, zeiten);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        QFETCH(QString, zeit);
        Stand st;
        const char* hosts[] = {"https://www.b.test/x", "https://shop.c.test/y", "https://www.d.test/z"};
        for (int i = 0; i < zeiten.size(); ++i)
            st.quelle(QStringLiteral("N%1").arg(i), s("Ware"), s(hosts[i]), {}, {},
                      zeiten[i].isEmpty() ? QVariant() : QVariant(zeiten[i]));
        const QList<Zeile> z = st.zeigen();
        if (titel.isEmpty()) {
            QCOMPARE(z[0].titel, s("Nichts zu beanstanden"));
            return;
        }
        QCOMPARE(z[0].titel, titel);
        QCOMPARE(z[0].text, text);
        QCOMPARE(z[0].zeit, zeit);
        QCOMPARE(z[0].stil, farbstil("warnung"));
    }

    // The age of a reading counts real hours, also across a clock change in between: in spring
    // the night has 23 hours, in autumn 25.
    void datenluecke_ueber_die_zeitumstellung_data() {
        QTest::addColumn<QDateTime>("jetzt");
        QTest::addColumn<QString>("pruefung");
        QTest::addColumn<QString>("text");  // empty: no gap
        const QDateTime nach_fruehjahr(QDate(2026, 3, 30), QTime(2, 0));
        const QDateTime nach_herbst(QDate(2026, 10, 26), QTime(1, 0));
        QTest::newRow("Frühjahr, 23 Std. auf der Uhr") << nach_fruehjahr << s("2026-03-29T01:59:59") << QString();
        QTest::newRow("Frühjahr, 24 Std. und eine Sekunde")
            << nach_fruehjahr << s("2026-03-29T00:59:59") << s("Letzter Preis vor 24 Std.");
        QTest::newRow("Herbst, 23 Std. auf der Uhr")
            << nach_herbst << s("2026-10-25T01:59:59") << s("Letzter Preis vor 24 Std.");
        QTest::newRow("Herbst, 25 Std. und eine halbe") << nach_herbst.addSecs(3600) << s("2026-10-25T01:30:00")
                                                       << s("Letzter Preis vor 25 Std.");
        QTest::newRow("Herbst, genau 24 Std.") << nach_herbst << s("2026-10-25T02:00:00+02:00") << QString();
    }
    void datenluecke_ueber_die_zeitumstellung() {
        QFETCH(QDateTime, jetzt);
        QFETCH(QString, pruefung);
        QFETCH(QString, text);
        const QByteArray vorher = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const auto zurueck = qScopeGuard([&] {
            qputenv("TZ", vorher);
            tzset();
        });
        Stand st;
        // Made again under the zone just set.
        st.uhr.stellen(QDateTime(jetzt.date(), jetzt.time(), Qt::LocalTime));
        st.quelle(s("U-1"), s("Uhr"), s("https://www.u.test/1"), {}, {}, pruefung);
        const QList<Zeile> z = st.zeigen();
        if (text.isEmpty()) {
            QCOMPARE(z[0].titel, s("Nichts zu beanstanden"));
            return;
        }
        QCOMPARE(z[0].titel, s("Datenlücke bei u.test"));
        QCOMPARE(z[0].text, text);
    }

    void ereignisse_data() {
        QTest::addColumn<int>("warnungen");
        QTest::addColumn<bool>("kritisch");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::newRow("ein Hinweis") << 1 << false << s("Packungs-/Inhaltsänderung erkannt")
                                     << s("1 Hinweis; Beispiel E-1: Inhalt 0");
        QTest::newRow("zwei Hinweise") << 2 << false << s("Packungs-/Inhaltsänderung erkannt")
                                       << s("2 Hinweise; Beispiel E-1: Inhalt 1");
        QTest::newRow("kritisch zuerst") << 3 << true << s("Produktidentität prüfen")
                                         << s("4 Hinweise; Beispiel E-1: falsches Produkt");
    }
    void ereignisse() {
        QFETCH(int, warnungen);
        QFETCH(bool, kritisch);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        Stand st;
        const qint64 id = st.quelle(s("E-1"), s("Ei"), s("https://www.e.test/1"));
        // The critical event is the oldest: it is still the example.
        if (kritisch) st.ereignis(id, s("fehler"), s("2026-03-01T08:05:00"), s("falsches Produkt"), s("k"));
        for (int i = 0; i < warnungen; ++i)
            st.ereignis(id, s("warnung"), QStringLiteral("2026-03-0%1T10:00:00").arg(i + 2), QStringLiteral("Inhalt %1").arg(i),
                        QStringLiteral("w%1").arg(i));
        const QList<Zeile> z = st.zeigen();
        QCOMPARE(z[0].titel, titel);
        QCOMPARE(z[0].text, text);
        QCOMPARE(z[0].stil, farbstil(kritisch ? "fehler" : "warnung"));
        QCOMPARE(z[0].zeit, kritisch ? s("08:05") : QStringLiteral("10:00"));
    }

    // The count of events read stops at 200.
    void ereignisse_hoechstens_200() {
        Stand st;
        const qint64 id = st.quelle(s("E-1"), s("Ei"), s("https://www.e.test/1"));
        for (int i = 0; i < 250; ++i)
            st.datenbank->con.ausfuehren(u"INSERT INTO produkt_ereignis (artikel_id, zeitpunkt, art, schwere, schluessel, "
                                         u"titel) VALUES (?, '2026-03-02T10:00:00', 'inhalt', 'warnung', ?, 'x')",
                                         {id, QStringLiteral("k%1").arg(i)});
        st.datenbank->con.commit();
        QVERIFY(st.zeigen()[0].text.startsWith(s("200 Hinweise; ")));
    }

    void ohne_preisstelle() {
        Stand st;
        st.quelle(s("P-1"), s("mit"), s("https://www.p.test/1"));
        const qint64 leer = st.quelle(s("P-2"), s("leer"), s("https://www.p.test/2"), {}, {}, {}, s("   "));
        QList<Zeile> z = st.zeigen();
        QCOMPARE(z[0].titel, s("Ohne Preisstelle"));
        QCOMPARE(z[0].text, s("Ein Artikel weiß nicht, wo der Preis steht."));
        QCOMPARE(z[0].zeit, QString());
        // Only the product picture has a selector, or there is no field at all.
        st.datenbank->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor) VALUES (?, ' produktbild ', '@image')",
                                     {leer});
        st.datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('P-3', 'https://www.p.test/3')");
        st.datenbank->con.commit();
        z = st.zeigen();
        QCOMPARE(z[0].text, s("2 Artikel wissen nicht, wo der Preis steht."));
    }

    // All four rules: four rows in rule order, the count 4; outside texts stay plain text.
    void alle_regeln() {
        Stand st;
        const qint64 id = st.quelle(s("<b>x</b>"), s("<b>Name</b>"), s("https://www.a.test/1"), 10.0, 20.0,
                                    s("2026-03-01T07:00:00"), QString());
        st.ereignis(id, s("warnung"), s("2026-03-02T10:00:00"), s("<i>d</i>"), s("w"));
        QSignalSpy zahl(st.bereich.get(), &detailbereich::Detailbereich::warnungen_gezaehlt);
        const QList<Zeile> z = st.zeigen();
        QCOMPARE(z.size(), 4);
        QCOMPARE(z[0].titel, s("Packungs-/Inhaltsänderung erkannt"));
        QCOMPARE(z[1].titel, s("Ungewöhnliche Preisänderung"));
        QCOMPARE(z[2].titel, s("Datenlücke bei a.test"));
        QCOMPARE(z[3].titel, s("Ohne Preisstelle"));
        QCOMPARE(zahl.last()[0].toInt(), 4);
        auto* liste = st.bereich->pruefkarte()->findChild<QVBoxLayout*>(s("pruefliste"));
        for (int i = 0; i < liste->count(); ++i) {
            auto* spalte = qobject_cast<QVBoxLayout*>(liste->itemAt(i)->layout()->itemAt(1)->layout());
            for (int j = 0; j < 2; ++j)
                QCOMPARE(qobject_cast<QLabel*>(spalte->itemAt(j)->widget())->textFormat(), Qt::PlainText);
        }
        QCOMPARE(z[1].text, s("<b>Name</b>: +100,0\u00a0%"));
    }

    // Many generated sources, with equal changes, equal ages to the second and times the
    // card cannot read: the card says what a walk over every source, in list order, finds.
    void wie_ueber_jede_quelle_data() {
        QTest::addColumn<QString>("schwelle");
        QTest::addColumn<int>("saat");
        QTest::newRow("30") << s("30") << 1;
        QTest::newRow("10") << s("10") << 2;
        QTest::newRow("0") << s("0") << 3;
        QTest::newRow("-5") << s("-5") << 4;
        QTest::newRow("500") << s("500") << 5;
    }
    void wie_ueber_jede_quelle() {
        QFETCH(QString, schwelle);
        QFETCH(int, saat);
        Stand st;
        st.datenbank->einstellung_setzen(s("pruefschwelle"), schwelle);
        QRandomGenerator zufall{quint32(saat)};
        const QStringList zeiten = {s("2026-03-09T11:59:59"), s("2026-03-09T12:00:00"), s("2026-03-01T07:30:00"),
                                    s("2026-03-01T07:30:00.900"), s("2026-03-01T07:30:00.100"),
                                    s("2026-03-01T06:30:00+00:00"), s("2026-03-05T23:00:00"), s("gestern"), s("")};
        const double preise[] = {0.0, 5.0, 10.0, 13.0, 20.0, 7.0};
        for (int i = 0; i < 3000; ++i) {
            const auto preis = [&]() -> QVariant {
                const quint32 w = zufall.bounded(7u);
                return w == 6 ? QVariant() : QVariant(preise[w]);
            };
            const QString zeit = zeiten[int(zufall.bounded(quint32(zeiten.size())))];
            const QVariant vorher = preis(), zuletzt = preis();
            st.datenbank->con.ausfuehren(
                u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, vorheriger_preis, letzter_preis, letzte_pruefung) "
                u"VALUES (?, ?, ?, ?, ?, ?)",
                {QStringLiteral("N-%1").arg(i), i % 3 ? QStringLiteral("Ware %1").arg(i) : QString(),
                 QStringLiteral("https://www.h%1.test/%2").arg(i % 17).arg(i), wert(vorher), wert(zuletzt),
                 zeit.isEmpty() ? db::Wert(std::monostate{}) : db::Wert(zeit)});
            if (zufall.bounded(4u) != 0)
                st.datenbank->con.ausfuehren(
                    u"INSERT INTO feld (artikel_id, name, selektor, ist_preis) VALUES (last_insert_rowid(), 'Preis', ?, 1)",
                    {zufall.bounded(5u) == 0 ? s(" ") : s(".preis")});
        }
        st.datenbank->con.commit();

        // The walk: every source in list order, the first of the largest kept.
        const std::vector<db::Zeile> quellen = st.datenbank->alle_artikel();
        const db::Datenbank::Felderkarte felder = st.datenbank->felder_je_quelle();
        bool gelesen = false;
        const int gelesene = schwelle.toInt(&gelesen);
        const int grenze = gelesen ? gelesene : 30;
        const db::Zeile* groesste = nullptr;
        double groesste_prozent = 0;
        qint64 aenderungen = 0;
        const db::Zeile* aelteste = nullptr;
        qint64 hoechstes_alter = 0, luecken = 0, ohne = 0;
        basis::Zeitpunktleser leser;
        const qint64 jetzt = basis::jetzt().toMSecsSinceEpoch();
        for (const db::Zeile& q : quellen) {
            const double vorher = db::als_zahl(q[u"vorheriger_preis"]).value_or(0.0);
            const std::optional<double> zuletzt = db::als_zahl(q[u"letzter_preis"]);
            if (vorher > 0 && zuletzt && *zuletzt != 0) {
                const double prozent = (*zuletzt - vorher) / vorher * 100.0;
                if (std::abs(prozent) >= grenze) {
                    ++aenderungen;
                    if (!groesste || std::abs(prozent) > std::abs(groesste_prozent)) {
                        groesste = &q;
                        groesste_prozent = prozent;
                    }
                }
            }
            if (const std::optional<qint64> ms = leser.ms_seit_epoche(db::als_text(q[u"letzte_pruefung"]))) {
                const qint64 alter = basis::sekunden_zwischen(*ms, jetzt);
                if (alter > 86400) {
                    ++luecken;
                    if (!aelteste || alter > hoechstes_alter) {
                        aelteste = &q;
                        hoechstes_alter = alter;
                    }
                }
            }
            const auto eintrag = felder.find(db::als_ganz(q[u"id"]).value_or(-1));
            if (eintrag == felder.end() || !db::hat_eingerichtete_nutzfelder(eintrag->second)) ++ohne;
        }

        QList<Zeile> erwartet;
        if (groesste) {
            QString name = db::als_text((*groesste)[u"bezeichnung"]);
            if (name.isEmpty()) name = db::als_text((*groesste)[u"eigene_nummer"]);
            QString text = name + s(": ") + basis::prozent_mit_vorzeichen(groesste_prozent, 1);
            if (aenderungen > 1) text += s(" und %1 weitere").arg(basis::ganz_anzeige(aenderungen - 1));
            erwartet.append({farbstil("fehler"), s("Ungewöhnliche Preisänderung"), text,
                             detailbereich::Detailbereich::_uhrzeit(db::als_text((*groesste)[u"letzte_pruefung"]))});
        }
        if (aelteste) {
            const QString domain = db::domain_von(db::als_text((*aelteste)[u"url"]));
            const QString stunden = basis::ganz_anzeige(hoechstes_alter / 3600);
            erwartet.append(
                {farbstil("warnung"),
                 luecken > 1 ? s("Datenlücke bei %1 Artikeln").arg(basis::ganz_anzeige(luecken)) : s("Datenlücke bei ") + domain,
                 luecken > 1 ? s("Seit über 24 Std. kein frischer Preis. Älteste: %1, vor %2 Std.").arg(domain, stunden)
                             : s("Letzter Preis vor %1 Std.").arg(stunden),
                 detailbereich::Detailbereich::_uhrzeit(db::als_text((*aelteste)[u"letzte_pruefung"]))});
        }
        if (ohne > 0)
            erwartet.append({farbstil("warnung"), s("Ohne Preisstelle"),
                             s("%1 Artikel wissen nicht, wo der Preis steht.").arg(basis::ganz_anzeige(ohne)), QString()});
        QVERIFY(groesste || schwelle == u"500");
        QVERIFY(aelteste && luecken > 1 && ohne > 1);

        const QList<Zeile> z = st.zeigen();
        QCOMPARE(z.size(), erwartet.size());
        for (int i = 0; i < z.size(); ++i) {
            QCOMPARE(z[i].titel, erwartet[i].titel);
            QCOMPARE(z[i].text, erwartet[i].text);
            QCOMPARE(z[i].zeit, erwartet[i].zeit);
            QCOMPARE(z[i].stil, erwartet[i].stil);
        }
    }

    void uhrzeit_data() {
        QTest::addColumn<QString>("zeitpunkt");
        QTest::addColumn<QString>("uhrzeit");
        QTest::newRow("leer") << QString() << QString();
        QTest::newRow("Sekunden") << s("2025-12-31T23:05:59") << s("23:05");
        QTest::newRow("Leerzeichen") << s("2026-01-02 07:08:00") << s("07:08");
        QTest::newRow("nur Datum") << s("2026-01-02") << s("00:00");
        QTest::newRow("kein Datum") << s("heute") << QString();
    }
    void uhrzeit() {
        QFETCH(QString, zeitpunkt);
        QFETCH(QString, uhrzeit);
        QCOMPARE(detailbereich::Detailbereich::_uhrzeit(zeitpunkt), uhrzeit);
    }

    // The window's toggle carries the count and, while closed, the warning colour.
    void umschalter_im_fenster() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(true);
        fenster.db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('Z-1', 'https://www.z.test/1')");
        fenster.db->con.commit();
        fenster.tabelle_laden();
        auto* knopf = fenster.findChild<QPushButton*>(s("btn_plausi"));
        QVERIFY(knopf);
        QCOMPARE(knopf->text(), s("▴ Plausibilität  (1)"));
        QCOMPARE(knopf->styleSheet(), s("color: ") + theme::palette(false).at(s("warnung")) + s("; font-weight: 600;"));
        knopf->setChecked(true);
        QCOMPARE(knopf->text(), s("▾ Plausibilität  (1)"));
        QCOMPARE(knopf->styleSheet(), QString());
    }

    // In the window the card takes the sources and fields the list has read for its reload;
    // a write since that reload still shows, fields and sources alike.
    void im_fenster_nach_einer_aenderung() {
        testbib::Datenordner ordner;
        Hauptfenster fenster(true);
        fenster.db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('Z-1', 'https://www.z.test/1')");
        fenster.db->con.commit();
        fenster.tabelle_laden();
        auto* bereich = fenster.findChild<detailbereich::Detailbereich*>();
        QVERIFY(bereich);
        QCOMPARE(zeilen(*bereich).value(0).titel, s("Ohne Preisstelle"));

        const qint64 id = db::als_ganz(fenster.db->con.wert(u"SELECT MAX(id) FROM artikel")).value_or(0);
        fenster.db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis) VALUES (?, 'Preis', '.preis', 1)",
                                   {id});
        fenster.db->con.commit();
        bereich->pruefungen_anzeigen();
        QCOMPARE(zeilen(*bereich).value(0).titel, s("Nichts zu beanstanden"));

        fenster.db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('Z-2', 'https://www.z.test/2')");
        fenster.db->con.commit();
        bereich->pruefungen_anzeigen();
        QCOMPARE(zeilen(*bereich).value(0).text, s("Ein Artikel weiß nicht, wo der Preis steht."));
    }
};

QTEST_MAIN(TestBefunde)
#include "test_befunde.moc"
