// The mail report after a price run, end to end: the main window's run ends, the due report is
// prepared from the history, sent by the background job over STARTTLS to a real SMTP peer
// (tests/bib/smtp_gegenstelle.py) and arrives with its workbook; the send time is stored after
// the success, and a second run the same day sends nothing.
#include "basis/uhr.h"
#include "benachrichtigungen/smtp_versand.h"
#include "bib/datenordner.h"
#include "bib/mappe_lesen.h"
#include "bib/scheinlauf.h"
#include "bib/smtp_gegenstelle.h"
#include "bib/testzertifikat.h"
#include "db/datenbank.h"
#include "mainwindow/hauptfenster.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using basis::Json;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

QString text(const Json& j, const char* schluessel) {
    const auto it = j.find(schluessel);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// One source whose price went from 10.00 to 12.50 in the last day.
void quelle_mit_aenderung(db::Datenbank& db) {
    db::Datenbank::NeuerArtikel neu;
    neu.eigene_nummer = s("A-1");
    neu.bezeichnung = s("Kaffeebohnen");
    neu.url = s("https://www.shop-a.test/p/1");
    const qint64 id = db.artikel_anlegen(neu);
    db.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES "
                      u"(?, '2024-05-05T18:00:00', 10.0, 'ok'), (?, '2024-05-06T08:30:00', 12.5, 'ok')",
                      {id, id});
    db.con.commit();
}

// The daily report on, sent over STARTTLS to the peer at `port`.
void mail_einrichten(db::Datenbank& db, quint16 port) {
    for (const auto& [name, wert] : std::initializer_list<std::pair<const char*, QString>>{
             {"mail_aktiv", s("1")},
             {"mail_intervall", s("taeglich")},
             {"mail_server", s("127.0.0.1")},
             {"mail_port", QString::number(port)},
             {"mail_sicherheit", s("starttls")},
             {"mail_absender", s("bericht@kelvaro.test")},
             {"mail_empfaenger", s("einkauf@x.test, chef@x.test")}})
        db.einstellung_setzen(s(name), wert);
}

}  // namespace

class TestMailbericht : public QObject {
    Q_OBJECT

    QTemporaryDir ca;

private slots:
    void initTestCase() {
        if (testbib::smtp_python().isEmpty()) QFAIL("python3 mit aiosmtpd fehlt (Debian-Paket python3-aiosmtpd)");
        QFile f(ca.filePath(s("ca.pem")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(testbib::test_ca_pem());
    }
    void init() {
        benachrichtigungen::Versandgrenzen g;
        g.ca_datei = ca.filePath(s("ca.pem"));
        benachrichtigungen::versandgrenzen_setzen(g);
    }
    void cleanup() { benachrichtigungen::versandgrenzen_setzen({}); }

    void nach_dem_lauf_versendet() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr(QDateTime(QDate(2024, 5, 6), QTime(9, 0, 0, 300)));
        testbib::Gegenstelle peer(s("starttls"));
        QVERIFY(peer.port);
        Hauptfenster fenster(false);
        db::Datenbank& db = *fenster.db;
        quelle_mit_aenderung(db);
        mail_einrichten(db, peer.port);

        auto* meldung = fenster.findChild<QLabel*>(s("meldung"));
        QVERIFY(meldung);
        testbib::Scheinlauffabrik fabrik;
        fabrik.installieren(*fenster.laufsteuerung());
        fenster.abfragen();
        QVERIFY(fabrik.letzter);
        emit fabrik.letzter->fertig();

        QTRY_VERIFY_WITH_TIMEOUT(peer.nachricht().has_value(), 30000);
        const Json m = *peer.nachricht();
        QCOMPARE(text(m, "subject"), s("Kelvaro Tagesbericht – 06.05.2024"));
        QCOMPARE(text(m, "from"), s("bericht@kelvaro.test"));
        QCOMPARE(m["rcpt_tos"], (Json{"einkauf@x.test", "chef@x.test"}));
        QCOMPARE(m["tls"], Json(true));
        QVERIFY(text(m, "text").contains(s("Preisänderungen ab 5,0 %: 1")));
        QCOMPARE(m["anhaenge"].size(), std::size_t(1));
        const Json& anhang = m["anhaenge"][0];
        QCOMPARE(text(anhang, "dateiname"), s("kelvaro_aenderungen_2024-05-06.xlsx"));
        QCOMPARE(text(anhang, "typ"), s("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
        const testbib::Gelesen mappe = testbib::mappe_lesen(QByteArray::fromBase64(text(anhang, "daten").toLatin1()));
        QCOMPARE(mappe.fehler, QString());
        const testbib::Gelesenes_blatt& blatt = mappe.blaetter.at(0);
        QCOMPARE(blatt.zeile(7, 5), (QStringList{s("2024-05-06T08:30:00"), s("A-1"), s("Kaffeebohnen"), QString(),
                                                 s("shop-a.test")}));
        QCOMPARE(blatt.zelle(s("I7")).zahl, std::optional<double>(0.25));
        QCOMPARE(blatt.links.at(s("E7")).ziel, s("https://www.shop-a.test/p/1"));
        QCOMPARE(blatt.letzte_zeile, 7);

        // Stored on the GUI thread after the success: the period's end to the second.
        QTRY_COMPARE(db.einstellung(s("mail_letzter_versand")), s("2024-05-06T09:00:00"));
        QTRY_COMPARE(meldung->text(), s("E-Mail-Bericht versendet – 1 Preisänderung."));

        // Sent today: a second run's end starts no report.
        uhr.vorspulen(3600 * 1000);
        fenster.abfragen();
        QVERIFY(fabrik.letzter);
        emit fabrik.letzter->fertig();
        QVERIFY(!meldung->text().contains(s("E-Mail-Bericht")));
        QCOMPARE(peer.protokoll().filter(s("DATA")).size(), 1);
    }

    // A send that fails keeps the time of the last good one: the next report still covers
    // everything since then, and it is due again at the next run's end.
    void fehlgeschlagener_versand_behaelt_den_zeitpunkt() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        testbib::Gegenstelle peer(s("starttls"), {s("--ablehnen"), s("chef@x.test")});
        QVERIFY(peer.port);
        Hauptfenster fenster(false);
        db::Datenbank& db = *fenster.db;
        quelle_mit_aenderung(db);
        mail_einrichten(db, peer.port);
        db.einstellung_setzen(s("mail_letzter_versand"), s("2024-05-04T07:00:00"));
        auto* meldung = fenster.findChild<QLabel*>(s("meldung"));
        QVERIFY(meldung);
        testbib::Scheinlauffabrik fabrik;
        fabrik.installieren(*fenster.laufsteuerung());
        for (int lauf = 0; lauf < 2; ++lauf) {
            meldung->clear();
            fenster.abfragen();
            QVERIFY(fabrik.letzter);
            emit fabrik.letzter->fertig();
            QTRY_VERIFY_WITH_TIMEOUT(meldung->text().startsWith(s("E-Mail-Bericht nicht versendet: ")), 30000);
            QCOMPARE(db.einstellung(s("mail_letzter_versand")), s("2024-05-04T07:00:00"));
            QVERIFY(!peer.nachricht());
            uhr.vorspulen(3600 * 1000);
        }
    }
};

QTEST_MAIN(TestMailbericht)
#include "test_mailbericht.moc"
