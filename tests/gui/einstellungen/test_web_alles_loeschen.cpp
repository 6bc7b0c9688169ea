// Deleting all data clears the cookies of an opened browser profile through the engine: a
// shop cookie set before the deletion is gone in the next process, with a new profile object
// on the same folder, and so are the database's rows; the running process's instance mark stays.
#include "bib/kindprozess.h"
#include "bib/webtest.h"
#include "browser/instanzen.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "einstellungen/alles_loeschen.h"
#include "plattform/geheimnisse_attrappe.h"

#include <memory>

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = s("www.loesch-shop.test");

void shop_einrichten() {
    testbib::Testweb& web = testbib::testweb();
    web.handler(SHOP, s("/markt"), [](const testbib::Anfrage&) {
        auto antwort = testbib::Antwort::html(s("<p id='s'>gewählt</p>"));
        antwort.cookies << s("markt=7; Path=/; Max-Age=86400");
        return antwort;
    });
    web.handler(SHOP, s("/pruefen"), [](const testbib::Anfrage& a) {
        const bool da = a.kopf.wert(s("Cookie")).contains(s("markt=7"));
        return testbib::Antwort::html(da ? s("<p id='s'>noch da</p>") : s("<p id='s'>weg</p>"));
    });
}

QString seitentext(QWebEnginePage& seite) {
    return testbib::skript(seite, s("document.getElementById('s') ? document.getElementById('s').textContent : ''")).toString();
}

}  // namespace

class TestWebAllesLoeschen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { shop_einrichten(); }
    void cleanupTestCase() { browser::profile_abbauen(); }

    void cookie_nach_neustart_weg() {
        QTemporaryDir daten;
        const auto kind = [&](const char* schritt) { return testbib::kindprozess(s("kind"), s(schritt), daten.path()); };
        for (const char* schritt : {"waehlen", "loeschen", "pruefen"}) {
            const auto [code, text] = kind(schritt);
            QVERIFY2(code == 0, qPrintable(s(schritt) + s(": ") + text.right(2000)));
        }
    }

    // The steps of the test above, each in a process of its own: a market cookie is stored
    // and survives a restart; a later process deletes all data; the last one finds nothing.
    void kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        plattform::geheimnisspeicher_setzen(std::make_unique<plattform::Geheimnisattrappe>());
        // As at the program's start: another process on these data sees this one.
        QVERIFY(!browser::andere_instanz_am_datenordner());
        auto datenbank = std::make_unique<db::Datenbank>();
        std::unique_ptr<browser::BrowserSeite> seite(browser::bedienseite());
        if (schritt == u"waehlen") {
            datenbank->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url) VALUES ('A1', 'https://a.test/1')");
            datenbank->con.ausfuehren(u"INSERT INTO eigene_staffel (eigene_nummer, ab_menge, preis) VALUES ('A1', 10, 1.5)");
            datenbank->con.ausfuehren(u"INSERT INTO abruf_ruecksetzung (id, kennung, gestartet, daten) VALUES (1, 'k', 'z', x'00')");
            datenbank->con.commit();
            QVERIFY(testbib::laden(*seite, QUrl(s("http://") + SHOP + s("/markt"))));
        } else if (schritt == u"loeschen") {
            // The cookie came back from disk with the new profile object.
            QVERIFY(testbib::laden(*seite, QUrl(s("http://") + SHOP + s("/pruefen"))));
            QCOMPARE(seitentext(*seite), s("noch da"));
            einstellungen::alles_loeschen_ausfuehren({datenbank.get(), {}, {}, nullptr, {}});
            // The mark of this running process stays with the data folder.
            QVERIFY(QFileInfo::exists(
                QDir(db::data_dir()).filePath(s("instanzen/%1.lock").arg(QCoreApplication::applicationPid()))));
            // The running engine sends it no more either.
            QVERIFY(testbib::warten_bis([&] {
                return testbib::laden(*seite, QUrl(s("http://") + SHOP + s("/pruefen"))) && seitentext(*seite) == s("weg");
            }));
        } else {
            QVERIFY(testbib::laden(*seite, QUrl(s("http://") + SHOP + s("/pruefen"))));
            QCOMPARE(seitentext(*seite), s("weg"));
            for (const char* t : {"artikel", "eigene_staffel", "abruf_ruecksetzung"})
                QCOMPARE(db::als_ganz(datenbank->con.wert(s("SELECT COUNT(*) FROM ") + s(t))).value_or(-1), 0);
        }
        // The program's own way out: the quit signal's wait, then pages, then profiles.
        seite.reset();
        browser::daten_sichern(300);
        browser::profile_abbauen();
    }
};

KELVARO_WEBTEST_MAIN(TestWebAllesLoeschen)
#include "test_web_alles_loeschen.moc"
