// The whole hand-over: a package built on one computer, checked and staged on another, and
// taken over at that one's next start, with its articles, profile folder and evidence pictures
// in place and the previous data kept aside.
#include "db/datenbank.h"
#include "uebergabe/paket.h"
#include "uebergabe/pruefung.h"
#include "uebergabe/uebernahme.h"

#include "bib/dateien.h"
#include "bib/datenordner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }

QStringList nummern(db::Datenbank& db) {
    QStringList liste;
    for (const db::Zeile& z : db.alle_artikel()) liste << db::als_text(z["eigene_nummer"]);
    return liste;
}
}  // namespace

class TestRundreise : public QObject {
    Q_OBJECT

private slots:
    void rundreise() {
        QTemporaryDir ablage;
        const QString paket = ablage.filePath(s("alles.kvvoll"));
        {
            testbib::Datenordner sender;
            db::Datenbank db;
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("A-1");
            neu.url = s("https://www.shop-a.test/a");
            db.artikel_anlegen(neu);
            QVERIFY(db.profil_anlegen(s("Lager")).first);
            const QString ordner = db::data_dir();
            const QString profil = db::als_text(db.con.wert(u"SELECT ordner FROM browserprofil WHERE name = 'Lager'"));
            QVERIFY(!profil.isEmpty());
            testbib::schreiben(ordner + u'/' + profil + s("/Cookies"), "keks");
            testbib::schreiben(ordner + u'/' + profil + s("/cache/alt"), "weg");
            testbib::schreiben(ordner + s("/preisbelege/1.png"), "bild");
            QCOMPARE(uebergabe::paket_bauen(db, paket, s("Kasse 1")), QDir::toNativeSeparators(paket));
        }

        testbib::Datenordner empfaenger;
        const QString ordner = db::data_dir();
        {
            db::Datenbank db;
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("B-9");
            neu.url = s("https://www.shop-b.test/b");
            db.artikel_anlegen(neu);
        }
        const basis::Json manifest = uebergabe::paket_pruefen(paket);
        QCOMPARE(manifest.value("absender", std::string()), std::string("Kasse 1"));
        uebergabe::uebernahme_vormerken(paket);
        QVERIFY(uebergabe::ausstehende_uebernahme());

        const auto [erledigt, sicherung] = uebergabe::uebernahme_anwenden();
        QVERIFY(erledigt);
        QVERIFY(QFileInfo(sicherung + s("/kelvaro.db")).isFile());
        QVERIFY(!QFileInfo::exists(ordner + s("/_uebernahme_offen")));
        QVERIFY(QFileInfo(ordner + s("/preisbelege/1.png")).isFile());
        db::Datenbank db;
        QCOMPARE(nummern(db), QStringList{s("A-1")});
        const QString profil = db::als_text(db.con.wert(u"SELECT ordner FROM browserprofil WHERE name = 'Lager'"));
        QFile keks(ordner + u'/' + profil + s("/Cookies"));
        QVERIFY(keks.open(QIODevice::ReadOnly));
        QCOMPARE(keks.readAll(), QByteArray("keks"));
        // The web engine's cache stays behind on the sending computer.
        QVERIFY(!QFileInfo::exists(ordner + u'/' + profil + s("/cache")));
        const auto bericht = uebergabe::letzte_uebernahme_holen();
        QVERIFY(bericht && !bericht->misslungen());
        QVERIFY(bericht->profile.contains(profil));
    }
};

QTEST_MAIN(TestRundreise)
#include "test_rundreise.moc"
