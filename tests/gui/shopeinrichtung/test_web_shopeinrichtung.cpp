// The shop set-up wizard with the real market run on the test web: a retailer taught through
// its search address and confirmed by a trial search that finds its hits, and a trial search
// cut short by closing the window.
#include "shopeinrichtung/assistent.h"

#include "bib/antworten.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "kontoschutz/kontoschutz.h"
#include "marktlauf/marktlauf.h"
#include "sprache/sprache.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <memory>

using shopeinrichtung::EinrichtungsAssistent;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString DOMAIN = QStringLiteral("such-shop.test");
const QString SUCHSEITE = QStringLiteral("https://www.such-shop.test/suche.html?q=milch");

}  // namespace

class TestWebShopeinrichtung : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<testbib::Antworten> antworten;

    // The user opens the shop, searches there and lets the wizard take the address over.
    std::unique_ptr<EinrichtungsAssistent> eingerichteter_assistent() {
        auto d = std::make_unique<EinrichtungsAssistent>(*datenbank, QStringList{DOMAIN}, nullptr, s("Standard"),
                                                         s("milch"), false);
        d->show();
        d->btn_oeffnen->click();
        d->ansicht->setUrl(QUrl(SUCHSEITE));
        if (!testbib::warten_bis([&] { return d->adresse->text() == SUCHSEITE; })) return nullptr;
        d->btn_uebernehmen->click();
        return d;
    }

private slots:
    void init() {
        kontoschutz::instanz().vergessen();
        testbib::testweb().anfragen_leeren();
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("k.db")));
        antworten = std::make_unique<testbib::Antworten>();
        marktlauf::installieren();
    }
    void cleanup() {
        marktlauf::fabrik_setzen({});
        antworten.reset();
        datenbank.reset();
        ordner.reset();
    }

    void probesuche_findet_treffer() {
        auto d = eingerichteter_assistent();
        QVERIFY(d);
        const auto satz = datenbank->suchvorlage_holen(DOMAIN);
        QVERIFY(satz);
        QCOMPARE(db::als_text(satz->wert(u"such_url")), s("https://www.such-shop.test/suche.html?q={suche}"));
        QVERIFY(d->btn_pruefen->isEnabled());
        d->btn_pruefen->click();
        QVERIFY(d->pruefung);
        QVERIFY(testbib::warten_bis([&] { return !d->pruefung; }, 120000));
        QCOMPARE(d->stand.value(DOMAIN), shopeinrichtung::FERTIG);
        QCOMPARE(d->eingerichtet, QStringList{DOMAIN});
        QVERIFY2(d->status->text().startsWith(DOMAIN + s(" ")), qPrintable(d->status->text()));
        QVERIFY(antworten->gefragt().isEmpty());
        // The run searched the shop through the learnt address with the test term.
        bool gesucht = false;
        for (const testbib::Anfrage& a : testbib::testweb().anfragen())
            if (a.host == u"www.such-shop.test" && a.pfad == u"/suche.html" && a.abfrage == u"q=milch" && a.tls)
                gesucht = true;
        QVERIFY(gesucht);
    }

    // Closing the window while the real run works cancels it at once; nothing is judged.
    void schliessen_bricht_ab() {
        auto d = eingerichteter_assistent();
        QVERIFY(d);
        d->btn_pruefen->click();
        QPointer<marktlauf::Lauf> lauf = d->pruefung;
        QVERIFY(lauf);
        d->close();
        QVERIFY(!d->pruefung);
        QCOMPARE(d->stand.value(DOMAIN), shopeinrichtung::OFFEN);
        QVERIFY(d->eingerichtet.isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());
        QVERIFY(testbib::warten_bis([&] { return lauf.isNull(); }));
    }
};

KELVARO_WEBTEST_MAIN(TestWebShopeinrichtung)
#include "test_web_shopeinrichtung.moc"
