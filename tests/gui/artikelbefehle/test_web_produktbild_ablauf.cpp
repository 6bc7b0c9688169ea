// The product picture that a page's product data names (JSON-LD "image", relative to the
// page), along the user's ways: an article made in the article dialog from such a page, and a
// price run over a source whose picture is not known yet. The shop is the test web itself at
// 127.0.0.1, as a shop on the user's own machine or network would be: its picture comes from
// the page's own server. Each time the picture is requested from the test web, kept in the
// picture cache and shown on the detail pane's master card.
#include "bib/testdaten.h"
#include "artikelbefehle/artikelbefehle.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "bilder/bilder.h"
#include "db/datenbank.h"
#include "detailbereich/detailbereich.h"
#include "http/http.h"
#include "kontoschutz/kontoschutz.h"
#include "laufsteuerung/laufleiste.h"
#include "laufsteuerung/laufsteuerung.h"
#include "picker/artikeldialog.h"
#include "rueckgaengig/schrittverlauf.h"
#include "theme/farben.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <memory>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = QStringLiteral("127.0.0.1");

QString server() { return QStringLiteral("http://127.0.0.1:%1").arg(testbib::testweb().port()); }
QString seite() { return server() + QStringLiteral("/produkt.html"); }
// The picture the page's product data names, as a full address.
QString bild_adresse() { return server() + QStringLiteral("/breit.png"); }

int bildanfragen() { return testbib::testweb().anzahl(HOST, s("/breit.png")); }

QString text(const db::Zeile& z, const char* spalte) { return db::als_text(z[QString::fromLatin1(spalte)]); }

// The master card's picture of the source `id`, as the list's selection shows it.
struct Karte {
    detailbereich::Detailbereich bereich;
    QLabel* bild = nullptr;
    Karte(db::Datenbank& datenbank, qint64 id) : bereich(datenbank, theme::palette(false)) {
        detailbereich::Detailbereich::Anbindung a;
        a.markierte_ids = [id] { return QList<qint64>{id}; };
        a.ansicht = [] { return QStringLiteral("einzeln"); };
        bereich.anbinden(std::move(a));
        bereich.resize(420, 900);
        bild = bereich.findChild<QLabel*>(s("artikelbild"));
        bereich.detail_anzeigen();
    }
};

}  // namespace

class TestWebProduktbildAblauf : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    std::unique_ptr<db::Datenbank> datenbank;

private slots:
    void initTestCase() {
        testbib::Testweb& web = testbib::testweb();
        const QString ordner = testbib::testdaten(u"/web/www.bild-shop.test/");
        web.datei(HOST, s("/produkt.html"), ordner + s("produkt.html"));
        web.datei(HOST, s("/breit.png"), ordner + s("breit.png"));
        // The picture cache fetches through the program's HTTP client.
        http::netzhaken_setzen(web.proxy_adresse(), web.ca_pem());
    }
    void cleanupTestCase() { http::netzhaken_setzen(QString(), QByteArray()); }
    void init() {
        testbib::testweb().anfragen_leeren();
        ordner = std::make_unique<QTemporaryDir>();
        datenbank = std::make_unique<db::Datenbank>(ordner->filePath(s("bild.db")));
        bilder::platz_freigeben();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
    }
    void cleanup() {
        kontoschutz::instanz().zufall_setzen({});
        datenbank.reset();
        ordner.reset();
    }

    // A new article from the page: the dialog takes the page's product data over, the saved
    // source keeps the picture's address, the picture is fetched at once and the card shows it.
    void artikel_aus_der_seite() {
        testbib::Antworten antworten;
        QPointer<picker::ArtikelDialog> dialog;
        artikelbefehle::Artikelbefehle::Dienste d;
        d.artikeldialog = [&dialog](const picker::ArtikelDialog::Vorgaben& v) {
            auto* neu = new picker::ArtikelDialog(v);
            dialog = neu;
            return neu;
        };
        QStringList meldungen;
        d.melden = [&meldungen](const QString& t) { meldungen << t; };
        artikelbefehle::Artikelbefehle befehle(*datenbank, std::move(d));

        befehle.artikel_anlegen();
        QVERIFY(dialog);
        dialog->resize(1200, 800);
        dialog->feld_nummer->setText(s("T-40"));
        dialog->feld_bezeichnung->setText(s("Teeschale"));
        dialog->feld_url->setText(seite());
        // The offer of the page's product data is taken.
        antworten.knopf_nummer(0);
        QSignalSpy geladen(dialog->ansicht, &QWebEngineView::loadFinished);
        dialog->seite_laden();
        QVERIFY(geladen.wait(20000));
        QTRY_VERIFY_WITH_TIMEOUT(vorlagetest_gefragt(antworten), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->_auto_aktiv, 30000);
        // The page's data name the picture relative to the page; what was read is its full address.
        QCOMPARE(QString::fromStdString(dialog->_auto_bestes["daten"].value("image", std::string())), bild_adresse());

        dialog->pruefen_und_schliessen();
        QTRY_COMPARE_WITH_TIMEOUT(datenbank->anzahl_artikel(), qint64(1), 5000);
        const db::Zeile quelle = datenbank->alle_artikel().front();
        QCOMPARE(text(quelle, "bild_url"), bild_adresse());
        // Fetched ahead, not only once a card asks for it.
        QTRY_VERIFY_WITH_TIMEOUT(!bilder::vorhanden(bild_adresse()).isEmpty(), 10000);
        QCOMPARE(bildanfragen(), 1);

        Karte karte(*datenbank, *db::als_ganz(quelle[u"id"]));
        QVERIFY(karte.bild);
        QTRY_VERIFY_WITH_TIMEOUT(!karte.bild->pixmap().isNull(), 8000);
        // The cached copy answers: no second request.
        QCOMPARE(bildanfragen(), 1);
    }

    // A price run over a source whose picture is not known: the reading stores the address
    // the page names and the picture comes into the cache; the card shows it.
    void preisabfrage_holt_das_bild() {
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        datenbank->einstellung_setzen(s("warte_ms"), s("300"));
        datenbank->einstellung_setzen(s("nachfassen_ms"), s("1000"));
        datenbank->einstellung_setzen(s("pause_ms"), s("0"));
        rueckgaengig::Schrittverlauf schritte(*datenbank);
        QWidget fenster;
        laufsteuerung::Anbindung a;
        a.db = datenbank.get();
        a.schritte = &schritte;
        a.fenster = &fenster;
        a.meldung = new QLabel(&fenster);
        a.balken = new QProgressBar(&fenster);
        a.laufleiste = new laufsteuerung::Laufleiste(&fenster);
        a.btn_stopp = new QPushButton(&fenster);
        laufsteuerung::Laufsteuerung steuerung(std::move(a));

        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("T-41");
        neu.url = seite();
        neu.felder = Json::array({Json{{"name", "Preis"}, {"selektor", ".preis"}, {"selektor_alt", Json::array()},
                                       {"ist_preis", true}}});
        const qint64 id = datenbank->artikel_anlegen(neu);
        QCOMPARE(text(*datenbank->artikel(id), "bild_url"), QString());

        steuerung.abfragen(true, false, QList<qint64>{id}, true);
        QVERIFY(steuerung.laeuft());
        // The clock ten times as fast as real time, but in real time while the run's page
        // loads (its pages are the window's children).
        QVERIFY(testbib::pumpen(uhr, [&] { return !steuerung.laeuft(); }, 90000, 100));
        QCOMPARE(text(*datenbank->artikel(id), "letzter_status"), s("ok"));
        QCOMPARE(text(*datenbank->artikel(id), "bild_url"), bild_adresse());
        QTRY_VERIFY_WITH_TIMEOUT(!bilder::vorhanden(bild_adresse()).isEmpty(), 10000);
        QCOMPARE(bildanfragen(), 1);

        Karte karte(*datenbank, id);
        QTRY_VERIFY_WITH_TIMEOUT(!karte.bild->pixmap().isNull(), 8000);
        QCOMPARE(bildanfragen(), 1);
    }

    // A source naming a picture the cache lacks (an earlier fetch failed, a clean-up took
    // it): its card fetches it from the source's own server.
    void karte_holt_ein_fehlendes_bild() {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("T-42");
        neu.url = seite();
        neu.bild_url = bild_adresse();
        const qint64 id = datenbank->artikel_anlegen(neu);
        QVERIFY(bilder::vorhanden(bild_adresse()).isEmpty());
        Karte karte(*datenbank, id);
        QTRY_VERIFY_WITH_TIMEOUT(!karte.bild->pixmap().isNull(), 8000);
        QCOMPARE(bildanfragen(), 1);
    }

private:
    static bool vorlagetest_gefragt(const testbib::Antworten& antworten) {
        for (const auto& g : antworten.gefragt())
            if (g.titel == s("Produktdaten gefunden")) return true;
        return false;
    }
};

KELVARO_WEBTEST_MAIN(TestWebProduktbildAblauf)
#include "test_web_produktbild_ablauf.moc"
