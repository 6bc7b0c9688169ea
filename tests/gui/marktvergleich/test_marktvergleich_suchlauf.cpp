// The comparison window with the program's own automatic search over the local test web: the
// job on the global pool, its queued reports, the retailer stored under a sub-domain keeping
// its light, and the stop button reaching the running search.
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "basis/json.h"
#include "bib/testweb.h"
#include "db/datenbank.h"
#include "http/http.h"
#include "matcher/tabellen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThreadPool>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace marktvergleich {

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SHOP = QStringLiteral("shop.laden-x.test");

QString produktseite(const QString& name, const QString& preis) {
    return QStringLiteral("<html><head><title>%1</title><script type=\"application/ld+json\">"
                          "{\"@type\":\"Product\",\"name\":\"%1\",\"offers\":{\"@type\":\"Offer\",\"price\":\"%2\","
                          "\"priceCurrency\":\"EUR\"}}</script></head><body></body></html>")
        .arg(name, preis);
}

QStringList zeilen(const MarktvergleichDialog& d) {
    QStringList liste;
    for (int i = 0; i < d.haendlerstand->count(); ++i) liste << d.haendlerstand->item(i)->text();
    return liste;
}

}  // namespace

class TestMarktvergleichSuchlauf : public QObject {
    Q_OBJECT

    std::unique_ptr<testhilfe::Umgebung> umgebung;
    std::unique_ptr<testbib::Testweb> web;

    db::Datenbank& dbk() { return umgebung->datenbank; }

    std::unique_ptr<MarktvergleichDialog> dialog() {
        return std::make_unique<MarktvergleichDialog>(dbk(), nullptr, std::nullopt, false,
                                                      MarktvergleichDialog::Beschriftung{}, QString(),
                                                      automatische_suche(), testhilfe::sofort());
    }

private slots:
    void initTestCase() { matcher::woerterbuch_setzen(matcher::ABKUERZUNGEN(), matcher::SYNONYME()); }
    void init() {
        umgebung = std::make_unique<testhilfe::Umgebung>();
        web = std::make_unique<testbib::Testweb>();
        http::netzhaken_setzen(web->proxy_adresse(), web->ca_pem());
        testhilfe::ohne_grundstock(dbk());
        db::Datenbank::Haendlerangaben a;
        a.name = s("Laden X");
        a.such_url = QStringLiteral("http://%1/suche?q={suche}").arg(SHOP);
        a.eigen = true;
        a.im_vergleich = true;
        QVERIFY(dbk().haendler_setzen(SHOP, a));
        web->handler(SHOP, QStringLiteral("/p/vollmilch-1"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(produktseite(s("Hofgut Vollmilch 1 l"), QStringLiteral("1.19")));
        });
        // Both engines answer, with nothing.
        web->handler(QStringLiteral("html.duckduckgo.com"), QStringLiteral("/html/"),
                     [](const testbib::Anfrage&) { return testbib::Antwort::html(QStringLiteral("<html></html>")); });
        web->handler(QStringLiteral("www.bing.com"), QStringLiteral("/search"),
                     [](const testbib::Anfrage&) { return testbib::Antwort::html(QStringLiteral("<html></html>")); });
    }
    void cleanup() {
        QThreadPool::globalInstance()->waitForDone(30000);
        QCoreApplication::sendPostedEvents();
        http::netzhaken_setzen(QString(), QByteArray());
        web.reset();
        umgebung.reset();
    }

    void sucht_und_zeigt() {
        web->handler(SHOP, QStringLiteral("/suche"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(QStringLiteral("<a href=\"/p/vollmilch-1\">Vollmilch</a>"));
        });
        auto d = dialog();
        d->feld_begriff->setText(s("Vollmilch"));
        d->engine_suche();
        QVERIFY(d->_engine_auftrag);
        QTRY_VERIFY_WITH_TIMEOUT(!d->_engine_auftrag, 30000);

        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/suche")), 1);
        QCOMPARE(d->_roh_treffer.size(), size_t(1));
        QCOMPARE(basis::json_feld_text(*d->_roh_treffer.front(), "titel"), s("Hofgut Vollmilch 1 l"));
        // The search names the retailer by its registrable domain; the window keeps the line of
        // the entry it ticked, under its own name, and has nothing left for the browser.
        QCOMPARE(d->haendlerstand->count(), 1);
        QVERIFY2(zeilen(*d).front().contains(s("Laden X")), qPrintable(zeilen(*d).join(u'|')));
        QVERIFY(d->_browser_offen.isEmpty());
        // The light answers: it names the retailer it stands for, and its explanation says so.
        QListWidgetItem* licht = d->haendlerstand->item(0);
        QCOMPARE(standangabe(licht).domain, SHOP);
        d->_stand_erklaeren(licht);
        QVERIFY2(d->status->text().startsWith(s("Laden X: ")), qPrintable(d->status->text()));
    }

    // "Abbrechen" while the web-search engines drip their answers ends the search at once,
    // not at the engines' own time-outs.
    void stopp_waehrend_die_maschinen_tropfen() {
        web->handler(SHOP, QStringLiteral("/suche"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(QStringLiteral("<a href=\"/p/vollmilch-1\">Vollmilch</a>"));
        });
        const auto tropfend = [](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(QString(100'000, QLatin1Char(' ')));
            a.tropfen_ms = 100;
            return a;
        };
        web->handler(QStringLiteral("html.duckduckgo.com"), QStringLiteral("/html/"), tropfend);
        web->handler(QStringLiteral("www.bing.com"), QStringLiteral("/search"), tropfend);
        auto d = dialog();
        d->feld_begriff->setText(s("Vollmilch"));
        d->engine_suche();
        QTRY_VERIFY_WITH_TIMEOUT(web->anzahl(QStringLiteral("html.duckduckgo.com"), QStringLiteral("/html/")) > 0, 20000);
        d->abbrechen();
        QTRY_VERIFY_WITH_TIMEOUT(!d->_engine_auftrag, 5000);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->_roh_treffer.empty());
    }

    // The stop button sets the job's flag, which the running search reads: it ends while the
    // shop's page is still held, with no hits.
    void stopp_erreicht_die_suche() {
        auto tor = std::make_shared<testbib::Tor>();
        web->handler(SHOP, QStringLiteral("/suche"), [tor](const testbib::Anfrage&) {
            auto a = testbib::Antwort::html(QStringLiteral("<a href=\"/p/vollmilch-1\">Vollmilch</a>"));
            a.tor = tor;
            return a;
        });
        auto d = dialog();
        d->feld_begriff->setText(s("Vollmilch"));
        d->engine_suche();
        QTRY_VERIFY_WITH_TIMEOUT(tor->wartende() > 0, 20000);
        d->abbrechen();
        QTRY_VERIFY_WITH_TIMEOUT(!d->_engine_auftrag, 20000);
        tor->oeffnen();
        QVERIFY(d->_roh_treffer.empty());
        QCOMPARE(web->anzahl(SHOP, QStringLiteral("/p/vollmilch-1")), 0);
        QCOMPARE(web->anzahl(QStringLiteral("html.duckduckgo.com"), QStringLiteral("/html/")), 0);
    }
};

}  // namespace marktvergleich

QTEST_MAIN(marktvergleich::TestMarktvergleichSuchlauf)
#include "test_marktvergleich_suchlauf.moc"
