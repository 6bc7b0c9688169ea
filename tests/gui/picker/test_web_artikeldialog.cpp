// The article dialog from end to end on a real product page: a stored source is opened with
// the database, its page loads in the pane, the shop's stored variant is offered and taken
// over, all fields are test-read, the layout is saved as the shop's template and spread to
// the shop's unset articles, and the owner reads the values and the field list back.

#include "artikeldialog_vorlage_hilfe.h"
#include "bib/werte.h"
#include "db/feldliste.h"

#include <QLabel>
#include <QLineEdit>
#include <QWebEngineView>

#include <memory>

using basis::Json;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }

using vorlagetest::DOMAIN;
using vorlagetest::SHOP;

}  // namespace

class TestWebArtikeldialog : public QObject {
    Q_OBJECT

    std::unique_ptr<vorlagetest::Webumfeld> umfeld;
    db::Datenbank* datenbank = nullptr;
    testbib::Antworten* antworten = nullptr;

    qint64 quelle(const QString& nummer, const QString& adresse) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = s("Akkuschrauber 18V");
        neu.url = adresse;
        return datenbank->artikel_anlegen(neu);
    }
    QString selektoren(qint64 artikel) { return vorlagetest::selektoren(*datenbank, artikel); }

private slots:
    void init() {
        umfeld = std::make_unique<vorlagetest::Webumfeld>();
        datenbank = &umfeld->datenbank;
        antworten = &umfeld->antworten;
    }
    void cleanup() { umfeld.reset(); }

    void ablauf() {
        // The shop's layout, learnt on another of its pages; the number only through its
        // fall-back.
        datenbank->variante_speichern(DOMAIN, s("Einzelpreis"), j(vorlagetest::EINZEL), s("einzel"));
        const qint64 id = quelle(s("W-18"), SHOP + s("schrauber.html"));
        const qint64 offen = quelle(s("W-19"), SHOP + s("bohrer.html"));
        const qint64 fremd = quelle(s("W-20"), s("https://www.anderer-shop.test/x"));

        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = datenbank;
        v.artikel = datenbank->con.erste(u"SELECT * FROM artikel WHERE id = ?", {id});
        Json felder = Json::array();
        for (const db::Zeile& f : datenbank->felder(id)) felder.push_back(db::feld_als_json(f));
        v.felder = felder;
        QVERIFY(v.artikel);

        // Opening: the stored address loads by itself; the offer follows the load.
        antworten->knopf(QMessageBox::Yes);
        vorlagetest::Dialog d(new ArtikelDialog(v));
        QPointer<ArtikelDialog> zeiger(d.get());
        d->resize(1280, 900);
        d->show();
        QCOMPARE(d->artikel_id, std::optional<qint64>(id));
        QTRY_VERIFY_WITH_TIMEOUT(vorlagetest::gefragt(*antworten, s("Passende Vorlage gefunden")), 20000);
        QVERIFY2(antworten->gefragt().last().text.contains(s("Auf dieser Seite gelesen: 2 von 2")),
                 qPrintable(antworten->gefragt().last().text));
        QCOMPARE(d->_vorlage_name, s("Einzelpreis"));

        // The test reading after the take-over fills every field from the page.
        QTRY_COMPARE_WITH_TIMEOUT(vorlagetest::text(d->felder[0], "wert"), s("49,99 EUR"), 15000);
        QCOMPARE(vorlagetest::text(d->felder[1], "wert"), s("100234"));

        // Saving the layout as the shop's template: the remembered name is proposed and kept,
        // the shop's unset articles take it over on request.
        antworten->text(s("Einzelpreis"));
        antworten->knopf(QMessageBox::Yes);
        d->als_vorlage_speichern();
        QCOMPARE(d->_vorlage_name, s("Einzelpreis"));
        QCOMPARE(datenbank->con.wert(u"SELECT vorlage_name FROM artikel WHERE id = ?", {id}), db::Wert(s("Einzelpreis")));
        const QString layout = s("Preis=.preisbereich .preis-aktuell;Artikelnummer des Händlers=.gibt-es-nicht;"
                                 "Produktbild=@image");
        QCOMPARE(selektoren(offen), layout);
        QCOMPARE(selektoren(fremd), s("Preis=;Produktbild=@image"));
        QCOMPARE(d->status_titel->text(), s("Vorlage gespeichert und auf 2 weitere Artikel von dialog-vorlage.test übertragen."));

        // The owner's view after saving the dialog.
        d->pruefen_und_schliessen();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        const Json werte = d->werte();
        QCOMPARE(vorlagetest::text(werte, "eigene_nummer"), s("W-18"));
        QCOMPARE(vorlagetest::text(werte, "url"), SHOP + s("schrauber.html"));
        const Json liste = d->feldliste();
        QCOMPARE(liste.size(), std::size_t(3));
        QCOMPARE(vorlagetest::text(liste[0], "name"), s("Preis"));
        QCOMPARE(vorlagetest::text(liste[0], "selektor"), s(".preisbereich .preis-aktuell"));
        QCOMPARE(vorlagetest::text(liste[0], "wert"), s("49,99 EUR"));
        QCOMPARE(vorlagetest::text(liste[1], "selektor"), s(".gibt-es-nicht"));
        QCOMPARE(liste[1]["selektor_alt"], Json::array({".artikelnummer"}));
        QCOMPARE(vorlagetest::text(liste[2], "name"), s("Produktbild"));
        QVERIFY(zeiger);
    }
};

KELVARO_WEBTEST_MAIN(TestWebArtikeldialog)
#include "test_web_artikeldialog.moc"
