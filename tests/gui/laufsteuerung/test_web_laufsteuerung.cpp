// Price runs end to end: the run control starts a real price run over pages of the test web
// and stores what it reads. A price that jumps between two runs is held for review, an
// expired login of a retailer with many sources halts its group after the pre-test, a tier
// table fills the tier fields, a tier marked by click reads back as marked, and a page whose
// GTIN changed stops the reading.

#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/pumpen.h"
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "preise/preistext.h"
#include "laufsteuerung/laufleiste.h"
#include "laufsteuerung/laufsteuerung.h"
#include "rueckgaengig/schrittverlauf.h"
#include "shopzugang/shopzugang.h"
#include "webjs/picker.h"
#include "webjs/produktdaten.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <atomic>
#include <memory>

namespace {

using basis::Json;

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = QStringLiteral("www.laufsteuer-shop.test");

std::atomic<int> preis_cent{249};
std::atomic<int> gtin_wahl{0};

// A product page with structured data, the price in `.preis`, and optionally a tier table.
QString produktseite(const QString& name, const QString& preis, const QString& gtin, bool staffel = false) {
    QString tabelle;
    if (staffel)
        tabelle = QStringLiteral(
            "<table class=\"staffelpreise\"><tr><th>Menge</th><th>Preis je Einheit</th></tr>"
            "<tr><td>1</td><td>6,99 €</td></tr><tr><td>2–3</td><td>6,49 €</td></tr>"
            "<tr><td>4+</td><td>5,99 €</td></tr></table>");
    QString zahl = preis;
    zahl.replace(QLatin1Char(','), QLatin1Char('.'));
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>%1</title>"
               "<script type=\"application/ld+json\">{\"@context\":\"https://schema.org\",\"@type\":\"Product\","
               "\"name\":\"%1\",\"gtin13\":\"%3\",\"brand\":{\"@type\":\"Brand\",\"name\":\"Röstwerk\"},"
               "\"offers\":{\"@type\":\"Offer\",\"price\":\"%4\",\"priceCurrency\":\"EUR\"}}</script>"
               "</head><body><main><div class=\"product-detail\"><h1>%1</h1>"
               "<div class=\"preis\">%2 €</div>%5</div></main></body></html>")
        .arg(name, preis, gtin, zahl, tabelle);
}

const char* SITZUNG =
    "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Anmelden</title></head><body>"
    "<div class=\"hinweis\">Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.</div>"
    "<main><h1>Kaffeebohnen</h1><div class=\"preis\">14,99 €</div></main></body></html>";

// Lets the engine work in real time while the program clock runs ten times as fast, so the
// retailer pacing and the waits after loading pass quickly; while a page of the run loads
// (the run's pages are children of its window), the clock keeps to real time.
template <typename F>
bool pumpen(basis::TestUhr& uhr, F bedingung, int zeit_ms = 90000) {
    return testbib::pumpen(uhr, bedingung, zeit_ms, 100);
}

QString text(const db::Zeile& z, const char* spalte) { return db::als_text(z[QString::fromLatin1(spalte)]); }

// Marks the element `element` (a script expression) with the picker: marking on, a click on
// it, the answer, marking off.
std::optional<webjs::Markierung> markieren(QWebEnginePage& seite, const QString& element) {
    testbib::skript_in_welt(seite, webjs::PICKER_JS);
    testbib::skript_in_welt(seite, webjs::PICKER_START_JS);
    testbib::skript_in_welt(seite, element + QStringLiteral(".dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true})); 1"));
    const auto m = webjs::markierung_pruefen(testbib::skript_in_welt(seite, webjs::POLL_JS));
    testbib::skript_in_welt(seite, webjs::PICKER_STOP_JS);
    return m;
}

// The field entry the article dialog keeps for a marking: selector, alternatives, and the
// value as it shows it (a price in German form with its currency).
Json markiertes_feld(const char* name, bool ist_preis, const webjs::Markierung& m) {
    Json feld = Json::object();
    feld["name"] = name;
    feld["selektor"] = m.selektor.toStdString();
    feld["selektor_alt"] = basis::json_liste(m.varianten);
    feld["ist_preis"] = ist_preis;
    QString wert = m.text;
    if (ist_preis) {
        const preise::Preisfund fund = preise::find_price(m.text);
        wert = preise::format_de(fund.betrag) + QLatin1Char(' ') + fund.waehrung;
    }
    feld["wert"] = wert.trimmed().toStdString();
    return feld;
}

// The world around the run control: a database of its own, the status line, the progress
// bar and the summary bar.
struct Umgebung {
    QTemporaryDir ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    QWidget fenster;
    QLabel* meldung = new QLabel(&fenster);
    QProgressBar* balken = new QProgressBar(&fenster);
    laufsteuerung::Laufleiste* leiste = new laufsteuerung::Laufleiste(&fenster);
    QPushButton* stopp = new QPushButton(&fenster);
    std::unique_ptr<laufsteuerung::Laufsteuerung> steuerung;

    Umgebung() {
        db = std::make_unique<db::Datenbank>(ordner.filePath(QStringLiteral("lauf.db")));
        // Short waits: the fixture pages are static.
        db->einstellung_setzen(QStringLiteral("warte_ms"), QStringLiteral("300"));
        db->einstellung_setzen(QStringLiteral("nachfassen_ms"), QStringLiteral("1000"));
        db->einstellung_setzen(QStringLiteral("pause_ms"), QStringLiteral("0"));
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        laufsteuerung::Anbindung a;
        a.db = db.get();
        a.schritte = schritte.get();
        a.fenster = &fenster;
        a.meldung = meldung;
        a.balken = balken;
        a.laufleiste = leiste;
        a.btn_stopp = stopp;
        steuerung = std::make_unique<laufsteuerung::Laufsteuerung>(std::move(a));
    }

    qint64 quelle(const QString& nummer, const QString& pfad) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.url = QStringLiteral("https://") + HOST + pfad;
        Json feld = Json::object();
        feld["name"] = "Preis";
        feld["selektor"] = ".preis";
        feld["selektor_alt"] = Json::array();
        feld["ist_preis"] = true;
        neu.felder = Json::array({feld});
        return db->artikel_anlegen(neu);
    }

    // Starts a run over `ids` and waits for its end.
    bool lauf(const QList<qint64>& ids, basis::TestUhr& uhr) {
        steuerung->abfragen(true, false, ids, true);
        if (!steuerung->laeuft()) return false;
        return pumpen(uhr, [this] { return !steuerung->laeuft(); });
    }

    QString status(qint64 id) { return text(*db->artikel(id), "letzter_status"); }
    std::optional<double> preis(qint64 id) { return db::als_zahl((*db->artikel(id))[u"letzter_preis"]); }
};

}  // namespace

class TestWebLaufsteuerung : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        auto& web = testbib::testweb();
        web.handler(HOST, QStringLiteral("/preis.html"), [](const testbib::Anfrage&) {
            const int cent = preis_cent.load();
            return testbib::Antwort::html(
                produktseite(s("Espresso Forte 500 g"), QStringLiteral("%1,%2").arg(cent / 100).arg(cent % 100, 2, 10, QLatin1Char('0')),
                             QStringLiteral("4012345678901")));
        });
        web.handler(HOST, QStringLiteral("/staffel.html"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(produktseite(s("Pappbecher 100 Stück"), s("6,99"), s("4098765432109"), true));
        });
        web.handler(HOST, QStringLiteral("/gtin.html"), [](const testbib::Anfrage&) {
            return gtin_wahl.load() == 0
                       ? testbib::Antwort::html(produktseite(s("Filterkaffee Mild 500 g"), s("5,49"), s("4011111111110")))
                       : testbib::Antwort::html(produktseite(s("Teebeutel Kamille 20 Stück"), s("5,49"), s("4022222222227")));
        });
        for (int i = 0; i < 21; ++i)
            web.handler(HOST, QStringLiteral("/sitzung-%1.html").arg(i),
                        [](const testbib::Anfrage&) { return testbib::Antwort::html(QString::fromUtf8(SITZUNG)); });
    }

    void init() {
        testbib::testweb().anfragen_leeren();
        kontoschutz::instanz().vergessen();
        kontoschutz::instanz().zufall_setzen([](qint64) { return qint64(0); });
    }
    void cleanup() { kontoschutz::instanz().zufall_setzen({}); }

    void preissprung_wird_zur_pruefung_gehalten() {
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Umgebung u;
        const qint64 id = u.quelle(s("K-100"), s("/preis.html"));
        preis_cent = 249;
        QVERIFY(u.lauf({id}, uhr));
        QCOMPARE(u.status(id), s("ok"));
        QCOMPARE(u.preis(id), std::optional<double>(2.49));
        QVERIFY(u.steuerung->stand()._lauf_erfolgreich_ids.contains(id));

        // The shop now asks 3,99: a jump of 60 % is held for review, the last good price stays.
        preis_cent = 399;
        QVERIFY(u.lauf({id}, uhr));
        QCOMPARE(u.preis(id), std::optional<double>(2.49));
        QCOMPARE(text(u.db->felder(id).at(0), "letzter_status"), s("prüfen"));
        const auto& stand = u.steuerung->stand();
        QCOMPARE(stand._pruefliste.size(), std::size_t(1));
        QCOMPARE(stand._pruefliste.at(0).second, s("Preis: 2,49 → 3,99 (60 %)"));
        QVERIFY(stand._lauf_auffaellig_ids.contains(id));
        QVERIFY(!stand._lauf_erfolgreich_ids.contains(id));
        // The run end warned about it.
        bool gewarnt = false;
        for (const auto& frage : antworten.gefragt())
            if (frage.titel == s("Auffällige Preise") && frage.text.contains(s("K-100  –  Preis: 2,49 → 3,99 (60 %)")))
                gewarnt = true;
        QVERIFY(gewarnt);
        QVERIFY(u.meldung->text().startsWith(s("Abfrage fertig – ")));
        QVERIFY(u.meldung->text().contains(s("1 auffällig")));
        // Two readings, two history rows.
        QCOMPARE(db::als_ganz(u.db->con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {id})),
                 std::optional<qint64>(2));
    }

    void abgelaufene_anmeldung_haelt_die_gruppe_an() {
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Umgebung u;
        QList<qint64> ids;
        for (int i = 0; i < 21; ++i) ids << u.quelle(QStringLiteral("S-%1").arg(i), QStringLiteral("/sitzung-%1.html").arg(i));
        QVERIFY(u.lauf(ids, uhr));

        // Only the pre-test page was loaded; the other twenty were reported without a page.
        int geladen = 0;
        for (const auto& anfrage : testbib::testweb().anfragen())
            if (anfrage.host == HOST && anfrage.pfad.startsWith(QStringLiteral("/sitzung-"))) ++geladen;
        QCOMPARE(geladen, 1);
        for (const qint64 id : ids) {
            QVERIFY2(u.status(id).contains(s("Anmeldung/Sitzung abgelaufen")), qPrintable(u.status(id)));
            QVERIFY(u.steuerung->stand()._lauf_problem_ids.contains(id));
        }
        int angehalten = 0;
        for (const qint64 id : ids)
            if (u.status(id).startsWith(s("Vorabtest angehalten: gemeinsamer Zugriffsfehler – "))) ++angehalten;
        QCOMPARE(angehalten, 20);
        // One access problem for the retailer and profile, and the access store says so.
        QCOMPARE(u.steuerung->stand()._lauf_zugangsprobleme.anzahl(), 1);
        QCOMPARE(shopzugang::_shopzugang_rohstatus(*u.db, QStringLiteral("laufsteuer-shop.test"), s("Standard")),
                 s("problem"));
        QVERIFY2(u.meldung->text().contains(s("20 Seiten übersprungen (Zugang zum Händler bereits gescheitert)")),
                 qPrintable(u.meldung->text()));
        QVERIFY2(u.meldung->text().contains(s("21 mit Problemen")), qPrintable(u.meldung->text()));
        // The access dialog after the run comes through a timer.
        uhr.vorspulen(10);
        bool dialog = false;
        for (const auto& frage : antworten.gefragt())
            if (frage.titel == s("Anmeldung erforderlich")) dialog = true;
        QVERIFY(dialog);
    }

    void staffeltabelle_fuellt_die_staffelfelder() {
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Umgebung u;
        const qint64 id = u.quelle(s("B-7"), s("/staffel.html"));
        QVERIFY(u.lauf({id}, uhr));
        QCOMPARE(u.status(id), s("ok"));
        std::map<QString, QString> werte;
        for (const db::Zeile& f : u.db->felder(id)) werte[text(f, "name")] = text(f, "letzter_wert");
        QCOMPARE(werte[s("Staffelpreis")], s("6,99 € | 6,49 € | 5,99 €"));
        QCOMPARE(werte[s("Staffelmenge")], s("1 | 2–3 | 4+"));
        QCOMPARE(werte[s("Preis")], s("6,99 €"));
    }

    // A tier marked by click on a page whose tiers read "ab N Stück": the page's own tier
    // finding knows only the first of them (10,99 from 1 on), yet a run over the unchanged
    // page gives the marked values again, counts no change, and the history shows no rise.
    void markierte_staffel_bleibt_wie_markiert() {
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Umgebung u;
        const QString adresse = s("https://www.feld-shop.test/staffel-ab.html");
        testbib::Webseite w;
        QVERIFY(w.laden(QUrl(adresse)));
        const auto preis = markieren(w.seite(), s("document.querySelector('.product-detail > .preis')"));
        const auto stufe = markieren(w.seite(), s("document.querySelectorAll('td.stueckpreis')[1]"));
        const auto menge = markieren(w.seite(), s("document.querySelectorAll('td.menge')[1]"));
        QVERIFY(preis && stufe && menge);
        QCOMPARE(stufe->text, s("9,49 €"));
        QCOMPARE(menge->text, s("ab 10 Stück"));
        const Json felder = Json::array({markiertes_feld("Preis", true, *preis), markiertes_feld("Staffelpreis", true, *stufe),
                                         markiertes_feld("Staffelmenge", false, *menge)});

        // Saved as the editing commands save a new source.
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("P-10");
        neu.url = adresse;
        neu.felder = felder;
        const qint64 id = u.db->artikel_anlegen(neu);
        u.db->erstwerte_uebernehmen(id, felder);
        auto feldwerte = [&] {
            std::map<QString, std::pair<QString, std::optional<double>>> werte;
            for (const db::Zeile& f : u.db->felder(id))
                werte[text(f, "name")] = {text(f, "letzter_wert"), db::als_zahl(f[u"letzte_zahl"])};
            return werte;
        };
        QCOMPARE(feldwerte()[s("Staffelpreis")].second, std::optional<double>(9.49));

        QVERIFY(u.lauf({id}, uhr));
        QCOMPARE(u.status(id), s("ok"));
        const auto nachher = feldwerte();
        QCOMPARE(nachher.at(s("Staffelpreis")).second, std::optional<double>(9.49));
        QCOMPARE(nachher.at(s("Staffelpreis")).first, s("9,49 €"));
        QCOMPARE(nachher.at(s("Staffelmenge")).first, s("ab 10 Stück"));
        QCOMPARE(nachher.at(s("Preis")).second, std::optional<double>(10.99));
        QVERIFY(!u.steuerung->stand()._lauf_geaendert_ids.contains(id));
        // The marked places stay the fields' own: nothing was healed onto the page data.
        for (const db::Zeile& f : u.db->felder(id)) {
            if (text(f, "name") == u"Staffelpreis") QCOMPARE(text(f, "selektor"), stufe->selektor);
            if (text(f, "name") == u"Staffelmenge") QCOMPARE(text(f, "selektor"), menge->selektor);
        }

        // Both readings carry the marked tier, so the history has no tier price but 9,49.
        const auto zeilen = u.db->verlauf(id, 10);
        QCOMPARE(zeilen.size(), std::size_t(2));
        for (const db::Zeile& z : zeilen) {
            const QString werte = text(z, "werte_json");
            QCOMPARE(db::Datenbank::_staffel_aus_json(werte, 1.0, s("brutto"), 19.0, adresse), std::optional<double>(9.49));
            QVERIFY2(!werte.contains(s("10,99 € |")) && !werte.contains(s("\"1+\"")), qPrintable(werte));
        }
    }

    void geaenderte_gtin_stoppt_die_lesung() {
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Umgebung u;
        const qint64 id = u.quelle(s("F-3"), s("/gtin.html"));
        gtin_wahl = 0;
        QVERIFY(u.lauf({id}, uhr));
        QCOMPARE(u.status(id), s("ok"));
        QCOMPARE(u.preis(id), std::optional<double>(5.49));

        // Another product behind the same address: the reading is stopped for review.
        gtin_wahl = 1;
        QVERIFY(u.lauf({id}, uhr));
        QVERIFY2(u.status(id).startsWith(s("Produktidentität prüfen")), qPrintable(u.status(id)));
        QCOMPARE(u.preis(id), std::optional<double>(5.49));
        const auto& stand = u.steuerung->stand();
        QVERIFY(stand._lauf_problem_ids.contains(id));
        QVERIFY(stand._lauf_auffaellig_ids.contains(id));
        QCOMPARE(stand._pruefliste.size(), std::size_t(1));
        QVERIFY(stand._pruefliste.at(0).second.startsWith(s("Produktidentität prüfen")));
    }
};

KELVARO_WEBTEST_MAIN(TestWebLaufsteuerung)
#include "test_web_laufsteuerung.moc"
