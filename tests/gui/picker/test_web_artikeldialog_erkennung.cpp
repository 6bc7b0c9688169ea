// The article dialog's automatic detection on real pages of the test web: a page without
// structured data (price inside a link, lazy images, "Preis auf Anfrage"), a tier table that
// appears late, a price that changes every 500 ms, JSON-LD product data (also with a script
// address as its image, a list price, a struck-through price in the text, quantity tiers), a
// page with nothing but a preview image, the pre-test that needs no search, and a run
// cancelled by a load.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/webtest.h"
#include "picker/artikeldialog.h"
#include "preise/preistext.h"
#include "preise/staffeln.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

using basis::Json;
using picker::ArtikelDialog;

namespace nlohmann {
inline char* toString(const ordered_json& wert) {
    return qstrdup(basis::json_text(wert, basis::JsonStil::kompakt).c_str());
}
}  // namespace nlohmann

namespace {

const QString SHOP = QStringLiteral("https://www.dialog-erkennung.test/");

Json feld(const char* name, const char* selektor, bool ist_preis) {
    return Json{{"name", name}, {"selektor", selektor}, {"selektor_alt", Json::array()}, {"ist_preis", ist_preis},
                {"wert", ""}};
}
Json bild() { return feld("Produktbild", "@image", false); }

}  // namespace

class TestWebArtikeldialogErkennung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Antworten> antworten;
    // The dialog's pauses wait for this clock; a test lets them pass one by one and so
    // counts the attempts exactly.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<ArtikelDialog> d;
    int versuche = 0;

    // Opens `seite` in the dialog's pane and waits until it has loaded.
    bool laden(const QString& seite) {
        QSignalSpy geladen(d->ansicht, &QWebEngineView::loadFinished);
        d->feld_url->setText(SHOP + seite);
        d->seite_laden();
        const bool ok = geladen.wait(20000) && geladen.first().first().toBool();
        // The template offer after the load (nothing to offer without a database).
        uhr->vorspulen(1000);
        return ok;
    }

    // Waits until the run has ended or waits for its next pause; true when it waits.
    bool pause_steht_an() {
        testbib::warten_bis([&] { return !d->_auto_aktiv || uhr->offene() > 0; }, 20000);
        return d->_auto_aktiv && uhr->offene() > 0;
    }

    // Runs the detection on `felder` to its end and counts its recogniser attempts. Between
    // two attempts some real time passes too, as it would on the page.
    bool erkennen(Json felder) {
        d->felder = std::move(felder);
        uhr->zuruecksetzen_protokoll();
        d->auto_suchen();
        while (pause_steht_an()) {
            QTest::qWait(600);
            uhr->vorspulen(5000);
        }
        // One pause between two attempts (none at all when the pre-test sufficed).
        versuche = static_cast<int>(uhr->registrierte().size()) + 1;
        return !d->_auto_aktiv;
    }

    // The text of the element a selector finds, read in the page.
    QString text_an(const Json& selektor) {
        const QString js = QStringLiteral("(function(){var e=document.querySelector(%1);return e?e.textContent.trim():null;})()")
                               .arg(basis::json_qtext(selektor, basis::JsonStil::kompakt));
        return testbib::skript(*d->ansicht->page(), js).toString();
    }

    QString bild_url() const { return QString::fromStdString(d->werte().value("bild_url", std::string())); }

private slots:
    void init() {
        antworten = std::make_unique<testbib::Antworten>();
        uhr = std::make_unique<basis::TestUhr>();
        d = std::make_unique<ArtikelDialog>(ArtikelDialog::Vorgaben{});
        d->resize(1200, 800);
        d->show();
        versuche = 0;
    }
    void cleanup() {
        // Pending script answers must not reach the dialog while it goes.
        d.reset();
        uhr.reset();
        antworten.reset();
    }

    void preis_im_link_ohne_produktdaten() {
        QVERIFY(laden(QStringLiteral("ohne_daten.html")));
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        const Json& preis = d->felder[0];
        QVERIFY(!preis["selektor"].get<std::string>().empty());
        QCOMPARE(preis["wert"], Json("24,90 EUR"));
        QCOMPARE(text_an(preis["selektor"]), QStringLiteral("24,90 €"));
        // No structured data, only a picture of the page: nothing to ask about.
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(d->felder.size(), 2u);
    }

    // A page whose only machine-readable part is its preview image has no product data to
    // offer: no question; the price comes from the page, the image is taken over.
    void vorschaubild_ist_keine_produktdaten() {
        QVERIFY(laden(QStringLiteral("vorschaubild.html")));
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(d->felder[0]["wert"], Json("7,99 EUR"));
        QCOMPARE(bild_url(), SHOP + QStringLiteral("bilder/kanne.jpg"));
        QCOMPARE(d->felder.size(), 2u);
    }

    void spaete_staffeltabelle_wird_gesehen() {
        QVERIFY(laden(QStringLiteral("staffel_spaet.html")));
        antworten->knopf_nummer(0);
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), feld("Staffelpreis", "", true),
                                      feld("Staffelmenge", "", false), bild()})));
        // Not complete before the table came, so the run went on until it was there.
        QVERIFY(versuche >= 3);
        const Json& daten = d->_auto_bestes["daten"];
        QCOMPARE(d->_auto_listenlaenge(daten.value("staffelpreis", Json(""))), 3);
        QCOMPARE(d->_auto_listenlaenge(daten.value("staffelmenge", Json(""))), 3);
        QCOMPARE(antworten->gefragt().size(), 1);
        // The page has no structured data: the offer does not claim any, and lists all tiers.
        const auto& f = antworten->gefragt()[0];
        QCOMPARE(f.titel, QStringLiteral("Werte auf der Seite erkannt"));
        QVERIFY(!f.text.contains(QStringLiteral("maschinenlesbar mit")));
        QVERIFY2(f.informativ.contains(
                     QStringLiteral("    Staffelpreis:  5,49 EUR | 4,99 EUR | 4,49 EUR  (auf der Seite erkannt)")),
                 qPrintable(f.informativ));
        QVERIFY(f.informativ.contains(QStringLiteral("    Staffelmenge:  1 | 10+ | 50+  (auf der Seite erkannt)")));
        QVERIFY(!f.informativ.contains(QStringLiteral("Produktdaten")));
        QCOMPARE(d->felder[1]["selektor"], Json("@staffelpreis"));
        QCOMPARE(d->felder[2]["selektor"], Json("@staffelmenge"));
        QCOMPARE(d->tabelle->item(1, 2)->text(), QStringLiteral("auf der Seite erkannt"));
    }

    // Each offered value is named by where it came from; a sale price comes first as the
    // price, a list price after it as such, and tiers in the structured data come whole.
    void angebot_nennt_herkunft_data() {
        QTest::addColumn<QString>("seite");
        QTest::addColumn<QStringList>("zeilen");
        QTest::addColumn<QString>("originalquelle");
        const QString daten = QStringLiteral("  (aus den Produktdaten)");
        QTest::newRow("Listenpreis in den Produktdaten")
            << QStringLiteral("jsonld_listenpreis.html")
            << QStringList{QStringLiteral("    Preis:  29,99 EUR") + daten,
                           QStringLiteral("    Originalpreis:  39,99 EUR  (Listen- bzw. Streichpreis, aus den Produktdaten)")}
            << QStringLiteral("aus Produktdaten");
        QTest::newRow("Streichpreis im Seitentext")
            << QStringLiteral("jsonld_streichpreis_text.html")
            << QStringList{QStringLiteral("    Preis:  24,99 EUR") + daten,
                           QStringLiteral("    Originalpreis:  34,99 EUR  (Listen- bzw. Streichpreis, auf der Seite erkannt)")}
            << QStringLiteral("auf der Seite erkannt");
        QTest::newRow("Staffel in den Produktdaten")
            << QStringLiteral("jsonld_staffel.html")
            << QStringList{QStringLiteral("    Preis:  5,49 EUR") + daten,
                           QStringLiteral("    Staffelpreis:  5,49 EUR | 4,99 EUR | 4,50 EUR") + daten,
                           QStringLiteral("    Staffelmenge:  1–9 | 10–49 | 50+") + daten}
            << QString();
    }
    void angebot_nennt_herkunft() {
        QFETCH(QString, seite);
        QFETCH(QStringList, zeilen);
        QFETCH(QString, originalquelle);
        QVERIFY(laden(seite));
        antworten->knopf_nummer(0);
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& f = antworten->gefragt()[0];
        QCOMPARE(f.titel, QStringLiteral("Produktdaten gefunden"));
        qsizetype vorher = -1;
        for (const QString& zeile : zeilen) {
            const qsizetype stelle = f.informativ.indexOf(QLatin1Char('\n') + zeile + QLatin1Char('\n'));
            QVERIFY2(stelle > vorher, qPrintable(zeile + QStringLiteral("\n---\n") + f.informativ));
            vorher = stelle;
        }
        QCOMPARE(d->felder[0]["selektor"], Json("@price"));
        QCOMPARE(d->tabelle->item(0, 2)->text(), QStringLiteral("aus Produktdaten"));
        if (!originalquelle.isEmpty()) {
            const auto original = std::find_if(d->felder.begin(), d->felder.end(),
                                               [](const Json& x) { return x["name"] == Json("Originalpreis"); });
            QVERIFY(original != d->felder.end());
            const int zeile = static_cast<int>(original - d->felder.begin());
            QCOMPARE(d->tabelle->item(zeile, 2)->text(), originalquelle);
        } else {
            // The tiers read as three tiers, as tiers from a page's tier table do.
            QString preise, mengen;
            for (const Json& x : d->felder) {
                if (x["name"] == Json("Staffelpreis")) preise = QString::fromStdString(x["wert"].get<std::string>());
                if (x["name"] == Json("Staffelmenge")) mengen = QString::fromStdString(x["wert"].get<std::string>());
            }
            const auto stufen = preise::staffeln_aus_text(preise, mengen);
            QCOMPARE(stufen.size(), 3u);
            QCOMPARE(stufen[0].menge, QStringLiteral("1–9"));
            QCOMPARE(stufen[2].menge, QStringLiteral("50+"));
            QCOMPARE(stufen[2].preis, 4.5);
        }
    }

    // A price element whose data attribute holds the struck price: the dialog shows the price a
    // person reads beside it, as the run reads the place.
    void streichpreis_im_attribut_wird_nicht_gezeigt() {
        QVERIFY(laden(QStringLiteral("altpreis_markup.html")));
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        const Json& preis = d->felder[0];
        QVERIFY(!preis["selektor"].get<std::string>().empty());
        const QString wert = QString::fromStdString(preis["wert"].get<std::string>());
        QCOMPARE(preise::find_price(wert).betrag, std::optional<double>(99.0));
    }

    // Product data that name the old price (the page shows it after "statt", struck by a line a
    // style draws, below a saving set large): the data's price is not offered; the dialog
    // proposes the page's price place with the price a person reads.
    void altpreis_der_produktdaten_wird_nicht_angeboten() {
        QVERIFY(laden(QStringLiteral("altpreis_daten.html")));
        antworten->knopf_nummer(0);
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        for (const auto& f : antworten->gefragt()) {
            QVERIFY2(!f.informativ.contains(QStringLiteral("1.299")), qPrintable(f.informativ));
            QVERIFY2(!f.informativ.contains(QStringLiteral("300,00")), qPrintable(f.informativ));
        }
        const Json& preis = d->felder[0];
        QVERIFY(preis["selektor"] != Json("@price"));
        const QString wert = QString::fromStdString(preis["wert"].get<std::string>());
        QCOMPARE(preise::find_price(wert).betrag, std::optional<double>(999.0));
    }

    void wechselnder_preis_braucht_alle_versuche() {
        QVERIFY(laden(QStringLiteral("wechselnd.html")));
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        QCOMPARE(versuche, 4);
        QVERIFY(!d->felder[0]["selektor"].get<std::string>().empty());
    }

    void produktdaten_werden_angeboten_und_uebernommen() {
        QVERIFY(laden(QStringLiteral("jsonld.html")));
        antworten->knopf_nummer(0);
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        // A stable page ends after the second attempt.
        QCOMPARE(versuche, 2);
        QCOMPARE(antworten->gefragt().size(), 1);
        const QString liste = antworten->gefragt()[0].informativ;
        QVERIFY2(liste.contains(QStringLiteral("\n    Preis:  19,99 EUR  (aus den Produktdaten)\n")), qPrintable(liste));
        QVERIFY(liste.contains(QStringLiteral("    Marke:  Röstwerk  (aus den Produktdaten)")));
        QCOMPARE(d->felder[0]["selektor"], Json("@price"));
        QCOMPARE(d->felder[0]["wert"], Json("19.99"));
        QCOMPARE(d->felder[1]["selektor"], Json("@image"));
        QCOMPARE(bild_url(), SHOP + QStringLiteral("bilder/barista.jpg"));
    }

    void skriptadresse_als_bild_bleibt_draussen() {
        QVERIFY(laden(QStringLiteral("jsonld_bild_skript.html")));
        QVERIFY(erkennen(Json::array({feld("Preis", "", true), bild()})));
        QCOMPARE(antworten->gefragt().size(), 1);
        QVERIFY(!antworten->gefragt()[0].informativ.contains(QStringLiteral("Produktbild")));
        QVERIFY(!antworten->gefragt()[0].informativ.contains(QStringLiteral("javascript")));
        QCOMPARE(bild_url(), QString());
    }

    void vortest_genuegt_ohne_suche() {
        QVERIFY(laden(QStringLiteral("jsonld.html")));
        QVERIFY(erkennen(Json::array({feld("Preis", ".product-price", true), bild()})));
        QCOMPARE(uhr->registrierte().size(), 0);
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(d->felder[0]["wert"], Json("19,99 EUR"));
        QCOMPARE(d->status_titel->text(), QStringLiteral("Test erfolgreich – alle vorhandenen Felder einschließlich "
                                                          "der Preisstelle wurden zuverlässig gelesen."));
    }

    void vortest_liest_nach_position_in_der_liste() {
        QVERIFY(laden(QStringLiteral("jsonld.html")));
        d->felder = Json::array({feld("Preis", ".product-price", true), feld("Marke", "", false),
                                 feld("Bezeichnung", "h1", false), bild()});
        uhr->zuruecksetzen_protokoll();
        d->auto_suchen();
        // At the first pause the pre-test has written its readings; nothing found is applied yet.
        QVERIFY(pause_steht_an());
        QCOMPARE(d->felder[0]["wert"], Json("19,99 EUR"));
        QCOMPARE(d->felder[1]["wert"], Json(""));
        QCOMPARE(d->felder[2]["wert"], Json("Espressomaschine Barista Pro"));
        QCOMPARE(d->felder[3]["wert"], Json(SHOP.toStdString() + "bilder/barista.jpg"));
        QCOMPARE(d->status_titel->text(), QStringLiteral("Vorhandene Stellen geprüft; automatische Suche läuft weiter "
                                                          "– noch nicht eingerichtet: Marke"));
    }

    void neues_laden_bricht_den_lauf_ab() {
        QVERIFY(laden(QStringLiteral("wechselnd.html")));
        d->felder = Json::array({feld("Preis", "", true), bild()});
        uhr->zuruecksetzen_protokoll();
        d->auto_suchen();
        // The first attempt has answered; its pause is due.
        QVERIFY(pause_steht_an());
        const Json vorher = d->felder;
        QVERIFY(laden(QStringLiteral("wechselnd.html")));
        QVERIFY(!d->_auto_aktiv);
        // The old run's pause comes due: it must start nothing.
        uhr->vorspulen(5000);
        QVERIFY(!testbib::warten_bis([&] { return uhr->offene() > 0 || d->felder != vorher; }, 1500));
        QCOMPARE(d->felder[0]["selektor"], Json(""));
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(d->btn_auto->text(), QStringLiteral("Felder erkennen und testen"));
    }
};

KELVARO_WEBTEST_MAIN(TestWebArtikeldialogErkennung)
#include "test_web_artikeldialog_erkennung.moc"
