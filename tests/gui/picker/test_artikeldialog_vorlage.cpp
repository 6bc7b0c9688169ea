// Shop templates in the article dialog: saving the field layout as a variant of the
// retailer (refusals, name proposal and numbering, the origin and the article link, the count
// message, spreading the template to the shop's unset articles) and offering the stored
// variants after a page load (when it is tried, how the variants are scored, the question,
// the take-over, and answers that arrive for a list or page that has changed).
#include "picker/artikeldialog.h"

#include "artikeldialog_vorlage_hilfe.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/feldliste.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <functional>
#include <memory>

using basis::Json;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }
Json j(const char* text) { return basis::json_lesen(text); }
QString js(const Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }
QString text(const Json& wert) { return wert.is_string() ? QString::fromStdString(wert.get<std::string>()) : QString(); }
using vorlagetest::Dialog;
using vorlagetest::namen;

const QString DOMAIN = QStringLiteral("vorlagen-shop.test");
const QString ADRESSE = QStringLiteral("https://www.vorlagen-shop.test/artikel/4711");

// Passes every prompt on to the scripted answers and keeps what was asked in full (the
// proposed text of an input, the default button of a box). A hook may act while a prompt is
// open, as the user or the page can while a modal box runs.
class Mitschrift final : public rueckfrage::Dienst {
public:
    explicit Mitschrift(testbib::Antworten& a) : antworten(a) { rueckfrage::dienst_setzen(this); }
    ~Mitschrift() override { rueckfrage::dienst_setzen(&antworten); }

    testbib::Antworten& antworten;
    QList<rueckfrage::Eingabe> eingaben;
    QList<rueckfrage::Meldung> meldungen;
    std::function<void()> waehrend_eingabe;
    std::function<void()> waehrend_meldung;

    QMessageBox::StandardButton meldung(QWidget* e, const rueckfrage::Meldung& m) override {
        meldungen << m;
        if (waehrend_meldung) waehrend_meldung();
        return antworten.meldung(e, m);
    }
    int meldung_wahl(QWidget* e, const rueckfrage::Meldung& m) override {
        meldungen << m;
        return antworten.meldung_wahl(e, m);
    }
    std::optional<QString> text_eingabe(QWidget* e, const rueckfrage::Eingabe& x) override {
        eingaben << x;
        if (waehrend_eingabe) waehrend_eingabe();
        return antworten.text_eingabe(e, x);
    }
    std::optional<QString> auswahl(QWidget* e, const rueckfrage::Auswahl& x) override { return antworten.auswahl(e, x); }
    QString datei_oeffnen(QWidget* e, const rueckfrage::Dateiwahl& d) override { return antworten.datei_oeffnen(e, d); }
    QStringList dateien_oeffnen(QWidget* e, const rueckfrage::Dateiwahl& d) override { return antworten.dateien_oeffnen(e, d); }
    QString datei_speichern(QWidget* e, const rueckfrage::Dateiwahl& d) override { return antworten.datei_speichern(e, d); }
    QString ordner_waehlen(QWidget* e, const rueckfrage::Dateiwahl& d) override { return antworten.ordner_waehlen(e, d); }
    QAction* menue(QMenu* m, const QPoint& p) override { return antworten.menue(m, p); }
    bool desktop_oeffnen(const QUrl& a) override { return antworten.desktop_oeffnen(a); }
};

// A field record as the dialog keeps it.
Json feld(const char* name, const char* selektor, bool preis = false, Json alt = Json::array()) {
    return Json{{"name", name}, {"selektor", selektor}, {"selektor_alt", std::move(alt)}, {"ist_preis", preis}, {"wert", ""}};
}
Json bildfeld() { return feld("Produktbild", "@image"); }


// The headline of the status panel.
#define STATUS_PRUEFEN(dialog, erwartet) QCOMPARE((dialog).status_titel->text(), QString(erwartet))


}  // namespace

class TestArtikeldialogVorlage : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<Mitschrift> mitschrift;

    Dialog dialog(bool mit_db = true) {
        picker::ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = mit_db ? datenbank.get() : nullptr;
        Dialog d(new picker::ArtikelDialog(v));
        d->feld_url->setText(ADRESSE);
        d->feld_nummer->setText(s(" A-100 "));
        d->felder = Json::array({feld("Preis", ".preis", true), feld("Grundpreis", ""), bildfeld()});
        uhr->zuruecksetzen_protokoll();
        return d;
    }
    qint64 quelle(const QString& url, const Json& felder = nullptr) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-100");
        neu.url = url;
        neu.felder = felder;
        return datenbank->artikel_anlegen(neu);
    }
    Json variantenfelder(const QString& name) {
        for (const Json& v : datenbank->varianten(DOMAIN))
            if (text(v["name"]) == name) return v["felder"];
        return nullptr;
    }
    QStringList variantennamen() {
        QStringList n;
        for (const Json& v : datenbank->varianten(DOMAIN)) n << text(v["name"]);
        return n;
    }
    QString selektoren(qint64 artikel) { return vorlagetest::selektoren(*datenbank, artikel); }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)));
        datenbank = std::make_unique<db::Datenbank>(ordner->datei(s("roaming/test.db")));
        antworten = std::make_unique<testbib::Antworten>();
        mitschrift = std::make_unique<Mitschrift>(*antworten);
    }
    void cleanup() {
        mitschrift.reset();
        antworten.reset();
        datenbank.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- Saving the layout as a template

    // Every refusal writes nothing, asks nothing and keeps the remembered name.
    void speichern_abgelehnt_data() {
        QTest::addColumn<bool>("mit_db");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("meldung");
        const QString gesetzt = s(R"([{"name": "Preis", "selektor": ".p", "ist_preis": true}])");
        const QString leer = s("Es ist noch kein Feld eingerichtet – eine leere Vorlage bringt nichts.");
        QTest::newRow("ohne datenbank") << false << ADRESSE << gesetzt << s("Vorlagen brauchen eine geöffnete Datenbank.");
        QTest::newRow("leere adresse") << true << s("   ") << gesetzt << s("Erst eine gültige Adresse eintragen.");
        QTest::newRow("adresse ohne host") << true << s("https://") << gesetzt << s("Erst eine gültige Adresse eintragen.");
        QTest::newRow("nur das bild") << true << ADRESSE
                                       << s(R"([{"name": "Preis", "selektor": "", "ist_preis": true},
                                               {"name": "Produktbild", "selektor": "@image"}])")
                                       << leer;
        QTest::newRow("bild klein mit blanks") << true << ADRESSE
                                                << s(R"([{"name": "Preis", "selektor": ""},
                                                        {"name": "  produktbild ", "selektor": ".foto"}])")
                                                << leer;
    }
    void speichern_abgelehnt() {
        QFETCH(bool, mit_db);
        QFETCH(QString, adresse);
        QFETCH(QString, felder);
        QFETCH(QString, meldung);
        auto d = dialog(mit_db);
        d->feld_url->setText(adresse);
        d->felder = basis::json_lesen(felder.toStdString());
        d->_vorlage_name = s("vorher");
        d->als_vorlage_speichern();
        QVERIFY(antworten->gefragt().isEmpty());
        QVERIFY(variantennamen().isEmpty());
        QCOMPARE(d->_vorlage_name, s("vorher"));
        STATUS_PRUEFEN(*d, meldung);
    }

    // The proposed name: the remembered one as it is, else by the page kind, numbered past
    // the names the shop has (compared exactly). Cancelling saves nothing.
    void vorschlag_data() {
        QTest::addColumn<QStringList>("vorhanden");
        QTest::addColumn<QString>("felder");
        QTest::addColumn<QString>("gemerkt");
        QTest::addColumn<QString>("erwartet");
        const QString einzel = s(R"([{"name": "Preis", "selektor": ".p", "ist_preis": true}])");
        const QString staffel = s(R"([{"name": "Preis", "selektor": ".p", "ist_preis": true},
                                      {"name": "Staffelpreis ab 10", "selektor": "", "ist_preis": true}])");
        QTest::newRow("erste") << QStringList() << einzel << QString() << s("Einzelpreis");
        QTest::newRow("weiter gezaehlt") << QStringList{s("Einzelpreis"), s("Einzelpreis 2")} << einzel << QString()
                                         << s("Einzelpreis 3");
        QTest::newRow("luecke bei eins") << QStringList{s("Einzelpreis 2")} << einzel << QString() << s("Einzelpreis");
        QTest::newRow("staffelseite") << QStringList() << staffel << QString() << s("Staffelpreis");
        QTest::newRow("gemerkt bleibt") << QStringList{s("Staffelpreis")} << einzel << s("Staffelpreis") << s("Staffelpreis");
        QTest::newRow("gross klein zaehlt") << QStringList{s("einzelpreis")} << einzel << QString() << s("Einzelpreis");
        QTest::newRow("leerer name gesetzt") << QStringList() << s(R"([{"name": "", "selektor": ".x"}])") << QString()
                                             << s("Einzelpreis");
    }
    void vorschlag() {
        QFETCH(QStringList, vorhanden);
        QFETCH(QString, felder);
        QFETCH(QString, gemerkt);
        QFETCH(QString, erwartet);
        for (const QString& name : vorhanden)
            datenbank->variante_speichern(DOMAIN, name, Json::array({feld("Preis", ".alt", true)}), s("einzel"));
        auto d = dialog();
        d->felder = db::produktbild_ergaenzen(basis::json_lesen(felder.toStdString()));
        d->_vorlage_name = gemerkt;
        antworten->text(std::nullopt);
        d->als_vorlage_speichern();
        QCOMPARE(mitschrift->eingaben.size(), 1);
        QCOMPARE(mitschrift->eingaben[0].vorgabe, erwartet);
        QCOMPARE(variantennamen().size(), vorhanden.size());
        QCOMPARE(d->_vorlage_name, gemerkt);
    }

    // The first variant of a shop: the prompt lists every entry, the name is trimmed, the
    // origin is stored, the article is linked, and the question whether to spread the
    // template defaults to No, which changes no other article.
    void speichern_erste_variante() {
        const qint64 leer_quelle = quelle(s("https://www.vorlagen-shop.test/artikel/1"));
        const qint64 id = quelle(ADRESSE);
        auto d = dialog();
        d->artikel_id = id;
        antworten->text(s("  Einzelpreis  "));
        d->als_vorlage_speichern();

        QCOMPARE(mitschrift->eingaben.size(), 1);
        QCOMPARE(mitschrift->eingaben[0].titel, s("Vorlage speichern"));
        QCOMPARE(mitschrift->eingaben[0].beschriftung,
                 s("Diese Felder werden als Vorlage für „vorlagen-shop.test“ gemerkt:\n  Preis, Grundpreis, Produktbild\n\n"
                   "Ein Händler kann mehrere Vorlagen haben – etwa eine für Staffel- und\neine für Einzelpreisartikel. "
                   "Wie soll diese heißen?"));
        QCOMPARE(variantennamen(), QStringList{s("Einzelpreis")});
        QCOMPARE(namen(variantenfelder(s("Einzelpreis"))), (QStringList{s("Preis"), s("Grundpreis"), s("Produktbild")}));
        const db::Zeile zeile = *datenbank->con.erste(
            u"SELECT art, herkunft_id, herkunft_nr, herkunft_url FROM vorlage_variante WHERE domain = ?", {DOMAIN});
        QCOMPARE(db::als_text(zeile[u"art"]), s("einzel"));
        QCOMPARE(db::als_ganz(zeile[u"herkunft_id"]), std::optional<qint64>(id));
        QCOMPARE(db::als_text(zeile[u"herkunft_nr"]), s("A-100"));
        QCOMPARE(db::als_text(zeile[u"herkunft_url"]), ADRESSE);
        QCOMPARE(d->_vorlage_name, s("Einzelpreis"));
        QCOMPARE(datenbank->con.wert(u"SELECT vorlage_name FROM artikel WHERE id = ?", {id}), db::Wert(s("Einzelpreis")));
        QCOMPARE(datenbank->con.wert(u"SELECT vorlage_geprueft FROM artikel WHERE id = ?", {id}),
                 db::Wert(s("2026-03-01T08:00:05")));

        QCOMPARE(mitschrift->meldungen.size(), 1);
        const rueckfrage::Meldung& frage = mitschrift->meldungen[0];
        QCOMPARE(frage.titel, s("Vorlage gespeichert"));
        QCOMPARE(frage.text, s("Die Vorlage „Einzelpreis“ für „vorlagen-shop.test“ wurde gespeichert.\n\nSoll sie auch auf "
                               "bereits vorhandene Artikel dieses Händlers angewendet werden, bei denen noch nichts "
                               "markiert ist?"));
        QCOMPARE(frage.knoepfe, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(frage.vorgabe, QMessageBox::No);
        QCOMPARE(selektoren(leer_quelle), s("Preis=;Produktbild=@image"));
        STATUS_PRUEFEN(*d, s("Vorlage für vorlagen-shop.test gespeichert. Neue Artikel dieses Händlers übernehmen sie "
                             "automatisch."));
    }

    // Yes spreads the template to the shop's articles on which nothing is placed, the
    // edited one included; an article with a placed price keeps its fields.
    void speichern_und_anwenden() {
        const qint64 gesetzt = quelle(s("https://www.vorlagen-shop.test/a"), Json::array({feld("Preis", ".eigen", true)}));
        const qint64 offen = quelle(s("https://vorlagen-shop.test/b"));
        const qint64 id = quelle(ADRESSE);
        const qint64 fremd = quelle(s("https://www.anderer-shop.test/c"));
        auto d = dialog();
        d->artikel_id = id;
        antworten->text(s("Einzelpreis"));
        antworten->knopf(QMessageBox::Yes);
        d->als_vorlage_speichern();
        QCOMPARE(selektoren(gesetzt), s("Preis=.eigen;Produktbild=@image"));
        QCOMPARE(selektoren(offen), s("Preis=.preis;Grundpreis=;Produktbild=@image"));
        QCOMPARE(selektoren(id), s("Preis=.preis;Grundpreis=;Produktbild=@image"));
        QCOMPARE(selektoren(fremd), s("Preis=;Produktbild=@image"));
        STATUS_PRUEFEN(*d, s("Vorlage gespeichert und auf 2 weitere Artikel von vorlagen-shop.test übertragen."));
    }

    // A shop with another variant already: the count message, no question, nothing spread;
    // a new article is not linked.
    void speichern_zweite_variante() {
        datenbank->variante_speichern(DOMAIN, s("Staffelpreis"), Json::array({feld("Staffelpreis", ".st", true)}));
        const qint64 offen = quelle(s("https://www.vorlagen-shop.test/b"));
        auto d = dialog();
        antworten->text(s("Einzelpreis"));
        d->als_vorlage_speichern();
        QCOMPARE(variantennamen(), (QStringList{s("Einzelpreis"), s("Staffelpreis")}));
        QVERIFY(mitschrift->meldungen.isEmpty());
        QCOMPARE(selektoren(offen), s("Preis=;Produktbild=@image"));
        QCOMPARE(datenbank->con.wert(u"SELECT herkunft_id FROM vorlage_variante WHERE name = 'Einzelpreis'"), db::Wert());
        QCOMPARE(datenbank->con.wert(u"SELECT vorlage_name FROM artikel WHERE id = ?", {offen}), db::Wert(s("")));
        QCOMPARE(d->_vorlage_name, s("Einzelpreis"));
        // The place that sorts templates out is named, now that the template manager is built.
        STATUS_PRUEFEN(*d, s("Vorlage „Einzelpreis“ gespeichert. Für vorlagen-shop.test gibt es jetzt 2 Vorlagen – "
                             "welche zu welchem Artikel passt, ermittelt „Händler → Preisstelle → Prüfend übertragen“."));
    }

    // Saving the remembered name again replaces that variant; being the shop's only one,
    // the question follows.
    void speichern_ersetzt_gemerkte() {
        datenbank->variante_speichern(DOMAIN, s("Staffelpreis"), Json::array({feld("Staffelpreis", ".alt", true)}));
        auto d = dialog();
        d->_vorlage_name = s("Staffelpreis");
        antworten->text(s("Staffelpreis"));
        antworten->knopf(QMessageBox::No);
        d->als_vorlage_speichern();
        QCOMPARE(variantennamen(), QStringList{s("Staffelpreis")});
        QCOMPARE(text(variantenfelder(s("Staffelpreis"))[0]["selektor"]), s(".preis"));
        QCOMPARE(mitschrift->meldungen.size(), 1);
    }

    // The dialog closed while the name input was open: nothing is saved, nothing crashes.
    void dialog_weg_waehrend_eingabe() {
        auto d = dialog();
        mitschrift->waehrend_eingabe = [&] { d.reset(); };
        antworten->text(s("Einzelpreis"));
        QPointer<picker::ArtikelDialog> zeiger(d.get());
        zeiger->als_vorlage_speichern();
        QVERIFY(!zeiger);
        QVERIFY(variantennamen().isEmpty());
    }

    // The dialog closed while the spreading question was open: a Yes no longer spreads.
    void dialog_weg_waehrend_frage() {
        const qint64 offen = quelle(s("https://www.vorlagen-shop.test/b"));
        auto d = dialog();
        mitschrift->waehrend_meldung = [&] { d.reset(); };
        antworten->text(s("Einzelpreis"));
        antworten->knopf(QMessageBox::Yes);
        QPointer<picker::ArtikelDialog> zeiger(d.get());
        zeiger->als_vorlage_speichern();
        QVERIFY(!zeiger);
        QCOMPARE(variantennamen(), QStringList{s("Einzelpreis")});
        QCOMPARE(selektoren(offen), s("Preis=;Produktbild=@image"));
    }

    // --- Offering the stored variants

    // When no trial starts: no database, already looked at, a source already set up (then
    // marked as looked at, without detection), or an address without a domain (flag stays).
    void anbieten_nicht_data() {
        QTest::addColumn<bool>("mit_db");
        QTest::addColumn<bool>("schon");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("preis_selektor");
        QTest::addColumn<bool>("geprueft");
        QTest::newRow("ohne datenbank") << false << false << ADRESSE << s("") << false;
        QTest::newRow("schon angeschaut") << true << true << ADRESSE << s("") << true;
        QTest::newRow("eingerichtet") << true << false << ADRESSE << s(".preis") << true;
        QTest::newRow("ohne domain") << true << false << s("  ") << s("") << false;
    }
    void anbieten_nicht() {
        QFETCH(bool, mit_db);
        QFETCH(bool, schon);
        QFETCH(QString, adresse);
        QFETCH(QString, preis_selektor);
        QFETCH(bool, geprueft);
        datenbank->variante_speichern(DOMAIN, s("Einzelpreis"), Json::array({feld("Preis", ".p", true)}));
        auto d = dialog(mit_db);
        d->feld_url->setText(adresse);
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        d->felder[0]["selektor"] = preis_selektor.toStdString();
        d->_vorlage_geprueft = schon;
        QVERIFY(!d->_vorlage_anbieten());
        QCOMPARE(d->_vorlage_geprueft, geprueft);
        QVERIFY(d->_vorlagen_kandidaten.empty());
        QVERIFY(uhr->registrierte().isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());
    }

    // A shop without variants starts the detection 200 ms later, once per profile.
    void anbieten_ohne_varianten() {
        auto d = dialog();
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        QVERIFY(!d->_vorlage_anbieten());
        QVERIFY(d->_vorlage_geprueft);
        QCOMPARE(uhr->registrierte(), QList<int>{200});
        QVERIFY(!d->_vorlage_anbieten());
        QCOMPARE(uhr->registrierte(), QList<int>{200});
    }

    // An older single shop template becomes the first variant and is tried.
    void anbieten_nachgezogen() {
        datenbank->vorlage_speichern(DOMAIN, Json::array({feld("Preis", ".p", true)}));
        auto d = dialog();
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        QVERIFY(d->_vorlage_anbieten());
        QVERIFY(d->_vorlage_geprueft);
        QCOMPARE(d->_vorlagen_kandidaten.size(), std::size_t(1));
        QCOMPARE(text(d->_vorlagen_kandidaten[0]["name"]), s("Einzelpreis"));
        STATUS_PRUEFEN(*d, s("1 Vorlage von vorlagen-shop.test wird auf dieser Seite ausprobiert …"));
    }

    // Scoring: a read price with an amount 3 points, without one 1, any other field 2; the
    // image field never counts; ties go to more hits, more fields, the later variant. The
    // variants are listed by name, so "A" has the position 0 and "B" the position 1.
    void bewerten_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("frage");  // start of the question, empty: no variant fits
        QTest::addColumn<bool>("vollstaendig");
        const QString preis = s(R"([{"name": "Preis", "selektor": ".a", "ist_preis": true}])");
        const QString name = s(R"([{"name": "Name", "selektor": ".b"}])");
        const QString zwei = s(R"([{"name": "X", "selektor": ".x"}, {"name": "Y", "selektor": ".y"}])");
        const QString drei = s(R"([{"name": "X", "selektor": ".x"}, {"name": "Y", "selektor": ".y"},
                                   {"name": "Z", "selektor": ".z"}])");
        QTest::newRow("preis mit betrag vor text")
            << preis << name << s(R"([{"id": "0:0", "ok": true, "text": "4,99 €"}, {"id": "1:0", "ok": true, "text": "Hammer"}])")
            << s("Diese Seite passt zur Vorlage „A“.\n\nFelder: Preis\nAuf dieser Seite gelesen: 1 von 1") << true;
        QTest::newRow("preis ohne betrag nach text")
            << preis << name << s(R"([{"id": "0:0", "ok": true, "text": "ab Lager"}, {"id": "1:0", "ok": true, "text": "Hammer"}])")
            << s("Diese Seite passt zur Vorlage „B“.") << true;
        QTest::newRow("gleichstand mehr felder")
            << zwei << drei
            << s(R"([{"id": "0:0", "ok": true, "text": "x"}, {"id": "0:1", "ok": true, "text": "y"},
                     {"id": "1:0", "ok": true, "text": "x"}, {"id": "1:1", "ok": true, "text": "y"},
                     {"id": "1:2", "ok": false, "text": ""}, {"id": "__aktion__", "ok": true}])")
            << s("Diese Seite passt zur Vorlage „B“.\n\nFelder: X, Y, Z\nAuf dieser Seite gelesen: 2 von 3")
            << false;
        // Six fields with the image among them: the question names the five it counts.
        QTest::newRow("bild mitten unter sechs")
            << s(R"([{"name": "Preis", "selektor": ".a", "ist_preis": true}, {"name": "EAN", "selektor": ".e"},
                     {"name": "Produktbild", "selektor": ".foto"}, {"name": "Marke", "selektor": ".m"},
                     {"name": "Grundpreis", "selektor": ".g", "ist_preis": true}, {"name": "Verfügbarkeit", "selektor": ".v"}])")
            << name
            << s(R"([{"id": "0:0", "ok": true, "text": "4,99 €"}, {"id": "0:1", "ok": false, "text": ""},
                     {"id": "0:2", "ok": true, "text": "bild.jpg"}, {"id": "0:3", "ok": true, "text": "Acme"},
                     {"id": "0:4", "ok": true, "text": "9,98 €/kg"}, {"id": "0:5", "ok": true, "text": "lieferbar"}])")
            << s("Diese Seite passt zur Vorlage „A“.\n\nFelder: Preis, EAN, Marke, Grundpreis, Verfügbarkeit\n"
                 "Auf dieser Seite gelesen: 4 von 5")
            << false;
        QTest::newRow("voller gleichstand spaetere") << name << name
                                                    << s(R"([{"id": "0:0", "ok": true, "text": "a"}, {"id": "1:0", "ok": true, "text": "b"}])")
                                                    << s("Diese Seite passt zur Vorlage „B“.") << true;
        QTest::newRow("spaeterer satz gilt")
            << name << name << s(R"([{"id": "0:0", "ok": true, "text": ""}, {"id": "0:0", "ok": true, "text": "a"}])")
            << s("Diese Seite passt zur Vorlage „A“.") << true;
        // The image field of each variant (last position) was read: still no hit.
        QTest::newRow("nur bild gelesen") << name << preis
                                         << s("[{\"id\": \"0:1\", \"ok\": true, \"text\": \"https://x/b.jpg\"}, "
                                              "{\"id\": \"1:1\", \"ok\": true, \"text\": \"https://x/b.jpg\"}]")
                                         << QString() << false;
        QTest::newRow("nicht ok leer fremd") << name << preis
                                            << s(R"([{"id": "0:0", "ok": false, "text": "a"}, {"id": "1:0", "ok": true, "text": ""},
                                                     {"id": "7:0", "ok": true, "text": "a"}, {"id": 0, "ok": true, "text": "a"},
                                                     {"id": "1:0", "ok": "ja", "text": "a"}])")
                                            << QString() << false;
        QTest::newRow("leere antwort") << name << preis << QString() << QString() << false;
        QTest::newRow("kein json") << name << preis << s("[{\"id\": ") << QString() << false;
        QTest::newRow("kein feld") << name << preis << s(R"({"id": "0:0", "ok": true, "text": "a"})") << QString() << false;
    }
    void bewerten() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, antwort);
        QFETCH(QString, frage);
        QFETCH(bool, vollstaendig);
        datenbank->variante_speichern(DOMAIN, s("A"), basis::json_lesen(a.toStdString()));
        datenbank->variante_speichern(DOMAIN, s("B"), basis::json_lesen(b.toStdString()));
        auto d = dialog();
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        const Json vorher = d->felder;
        QVERIFY(d->_vorlage_anbieten());
        STATUS_PRUEFEN(*d, s("2 Vorlagen von vorlagen-shop.test werden auf dieser Seite ausprobiert …"));
        antworten->knopf(QMessageBox::No);
        d->_vorlage_bewerten(antwort.isNull() ? QVariant() : QVariant(antwort));
        QCOMPARE(js(d->felder), js(vorher));
        QCOMPARE(d->_vorlage_name, QString());
        if (frage.isEmpty()) {
            QVERIFY(mitschrift->meldungen.isEmpty());
            STATUS_PRUEFEN(*d, s("Für diesen Händler gibt es zwar Vorlagen, aber keine passt auf diese Seite. Das ist "
                                 "offenbar ein weiterer Seitentyp – bitte die Felder markieren und als neue Vorlage "
                                 "speichern."));
            return;
        }
        QCOMPARE(mitschrift->meldungen.size(), 1);
        const rueckfrage::Meldung& m = mitschrift->meldungen[0];
        QCOMPARE(m.titel, s("Passende Vorlage gefunden"));
        QVERIFY2(m.text.startsWith(frage), qPrintable(m.text));
        // One list, one count: the fields named are the fields counted.
        const QRegularExpression aufbau(QStringLiteral("\nFelder: (.*)\nAuf dieser Seite gelesen: (\\d+) von (\\d+)\n"));
        const QRegularExpressionMatch teile = aufbau.match(m.text);
        QVERIFY2(teile.hasMatch(), qPrintable(m.text));
        QCOMPARE(teile.captured(1).split(s(", ")).size(), teile.captured(3).toInt());
        QVERIFY(m.text.endsWith(vollstaendig ? s("\n\nSoll sie für diesen Artikel übernommen werden?")
                                             : s("\n\nNicht alle Felder wurden gefunden – möglicherweise ist es doch "
                                                 "ein anderer Seitentyp. Trotzdem übernehmen?")));
        QCOMPARE(m.vorgabe, QMessageBox::Yes);
        STATUS_PRUEFEN(*d, s("Vorlage nicht übernommen – Felder von Hand markieren."));
    }

    // Yes: the variant's fields replace the list (empty values, fall-backs kept or empty,
    // the image field ensured), the name is remembered, the list's generation moves on and
    // the test reading follows 400 ms later.
    void uebernahme() {
        datenbank->variante_speichern(
            DOMAIN, s("Einzelpreis"),
            j(R"([{"name": "Preis", "selektor": ".p", "selektor_alt": [".p2", ".p3"], "ist_preis": true},
                  {"name": "Marke", "selektor": ".m"}])"));
        auto d = dialog();
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        d->felder[0]["wert"] = "alt";
        QVERIFY(d->_vorlage_anbieten());
        const quint64 stand = d->_felder_stand;
        antworten->knopf(QMessageBox::Yes);
        uhr->zuruecksetzen_protokoll();
        d->_vorlage_bewerten(s(R"([{"id": "0:0", "ok": true, "text": "9,99 €"}, {"id": "0:1", "ok": true, "text": "Acme"}])"));
        QCOMPARE(js(d->felder),
                 js(j(R"([{"name": "Preis", "selektor": ".p", "selektor_alt": [".p2", ".p3"], "ist_preis": true, "wert": ""},
                       {"name": "Marke", "selektor": ".m", "selektor_alt": [], "ist_preis": false, "wert": ""},
                       {"name": "Produktbild", "selektor": "@image", "selektor_alt": [], "ist_preis": false, "wert": ""}])")));
        QCOMPARE(d->_vorlage_name, s("Einzelpreis"));
        QCOMPARE(d->tabelle->rowCount(), 3);
        for (int zeile = 0; zeile < 3; ++zeile) QCOMPARE(d->tabelle->item(zeile, 3)->text(), s("—"));
        QVERIFY(d->_felder_stand > stand);
        QVERIFY(uhr->registrierte().contains(400));
        QVERIFY(mitschrift->meldungen[0].text.contains(s("gelesen: 2 von 2")));
        STATUS_PRUEFEN(*d, s("Vorlage „Einzelpreis“ von vorlagen-shop.test übernommen – die Werte werden gleich getestet."));
    }

    // An answer counts only for the trial it belongs to, and only while the list and the
    // page work are as they were: afterwards nothing is asked, and the next load decides
    // again.
    void veraltete_antwort_data() {
        QTest::addColumn<int>("aenderung");
        QTest::newRow("feldliste geaendert") << 0;
        QTest::newRow("seitenarbeit neu") << 1;
        QTest::newRow("zweite antwort") << 2;
        QTest::newRow("ohne probe") << 3;
        QTest::newRow("seite neu geladen") << 4;
        QTest::newRow("andere seite") << 5;
    }
    void veraltete_antwort() {
        QFETCH(int, aenderung);
        datenbank->variante_speichern(DOMAIN, s("Einzelpreis"), Json::array({feld("Preis", ".p", true)}));
        auto d = dialog();
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        const QString antwort = s(R"([{"id": "0:0", "ok": true, "text": "9,99 €"}])");
        if (aenderung != 3) QVERIFY(d->_vorlage_anbieten());
        if (aenderung == 0) d->_felder_geaendert();
        if (aenderung == 1) ++d->_auto_lauf;
        if (aenderung == 4) emit d->ansicht->loadStarted();
        // The old page stays alive (its answer is still on its way) but no longer shown.
        std::unique_ptr<QWebEnginePage> alte_seite;
        if (aenderung == 5) {
            alte_seite.reset(d->ansicht->page());
            alte_seite->setParent(nullptr);
            d->ansicht->setPage(new QWebEnginePage(d->ansicht));
        }
        if (aenderung == 2) {
            antworten->knopf(QMessageBox::No);
            d->_vorlage_bewerten(antwort);
            QCOMPARE(mitschrift->meldungen.size(), 1);
            mitschrift->meldungen.clear();
        }
        const Json vorher = d->felder;
        d->_vorlage_bewerten(antwort);
        QVERIFY(mitschrift->meldungen.isEmpty());
        QCOMPARE(js(d->felder), js(vorher));
        if (aenderung != 2 && aenderung != 3) QVERIFY(!d->_vorlage_geprueft);
    }

    // The list changed while the question was open: a Yes takes nothing over.
    void geaendert_waehrend_frage() {
        datenbank->variante_speichern(DOMAIN, s("Einzelpreis"), Json::array({feld("Preis", ".p", true)}));
        auto d = dialog();
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        QVERIFY(d->_vorlage_anbieten());
        mitschrift->waehrend_meldung = [&] {
            d->felder.push_back(feld("Marke", ""));
            d->_felder_geaendert();
        };
        antworten->knopf(QMessageBox::Yes);
        uhr->zuruecksetzen_protokoll();
        d->_vorlage_bewerten(s(R"([{"id": "0:0", "ok": true, "text": "9,99 €"}])"));
        QCOMPARE(namen(d->felder), (QStringList{s("Preis"), s("Produktbild"), s("Marke")}));
        QCOMPARE(d->_vorlage_name, QString());
        QVERIFY(!uhr->registrierte().contains(400));
        STATUS_PRUEFEN(*d, s("Die Seite oder die Feldliste hat sich inzwischen geändert – Vorlage nicht übernommen."));
    }

    // The dialog closed while the question was open: nothing crashes.
    void dialog_weg_waehrend_angebot() {
        datenbank->variante_speichern(DOMAIN, s("Einzelpreis"), Json::array({feld("Preis", ".p", true)}));
        auto d = dialog();
        d->felder = Json::array({feld("Preis", "", true), bildfeld()});
        QVERIFY(d->_vorlage_anbieten());
        mitschrift->waehrend_meldung = [&] { d.reset(); };
        antworten->knopf(QMessageBox::Yes);
        QPointer<picker::ArtikelDialog> zeiger(d.get());
        zeiger->_vorlage_bewerten(s(R"([{"id": "0:0", "ok": true, "text": "9,99 €"}])"));
        QVERIFY(!zeiger);
        QCOMPARE(uhr->offene(), 0);
    }
};

KELVARO_WEBTEST_MAIN(TestArtikeldialogVorlage)
#include "test_artikeldialog_vorlage.moc"
