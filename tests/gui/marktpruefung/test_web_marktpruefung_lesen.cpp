// Reading one market page in the market check, against fixture shop pages: the saved price
// locations, the page recogniser, three attempts on the test clock with the repeats after
// 1100 and 1600 ms, the price decision (stable prices, pack prices, conflicts, unit and tier
// prices), the product identity (redirects, another GTIN), the page states, the access check
// that ends the check, and late answers that must change nothing.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/marktpruefung_umfeld.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QWebEnginePage>

#include <functional>
#include <memory>

using marktpruefung::Eintrag;
using marktpruefung::Marktpruefung;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.lese-markt.test");
const QString EAN = s("4012345678901");
const QString STANDARD = s("Standard");

QString adresse(const QString& pfad) { return s("https://www.lese-markt.test") + pfad; }

// A product page: JSON-LD product data (name, GTIN, optional price) and a body.
QString produktseite(const QString& name, const QString& gtin, const QString& datenpreis, const QString& koerper) {
    basis::Json produkt{{"@context", "https://schema.org"}, {"@type", "Product"}, {"name", name.toStdString()}};
    if (!gtin.isEmpty()) produkt["gtin13"] = gtin.toStdString();
    if (!datenpreis.isEmpty())
        produkt["offers"] = {{"@type", "Offer"}, {"price", datenpreis.toStdString()}, {"priceCurrency", "EUR"}};
    return s("<html><head><meta charset=\"utf-8\"><script type=\"application/ld+json\">") +
           QString::fromStdString(produkt.dump()) + s("</script></head><body><h1>") + name + s("</h1>") + koerper +
           s("</body></html>");
}

struct Umgebung {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    Umgebung() {
        datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/lesen.db")));
        browser::ordnerzuordnung_aus(*datenbank);
    }
};

// The article's price field, read at `selektor`, and a second one at `zweiter` when given.
basis::Json preisfelder(const QString& selektor, const QString& zweiter = QString()) {
    const auto feld = [](const char* name, const QString& stelle) {
        return basis::Json{{"name", name},
                           {"selektor", stelle.toStdString()},
                           {"selektor_alt", basis::Json::array()},
                           {"ist_preis", true},
                           {"wert", ""}};
    };
    basis::Json felder = basis::Json::array({feld("Preis", selektor)});
    if (!zweiter.isNull()) felder.push_back(feld("Aktionspreis", zweiter));
    return felder;
}

std::unique_ptr<ArtikelDialog> neuer_dialog(db::Datenbank* datenbank, const QString& url,
                                            const QString& selektor = s("#preis"), const QString& zweiter = QString()) {
    ArtikelDialog::Vorgaben v;
    v.dunkel = false;
    v.datenbank = datenbank;
    v.felder = preisfelder(selektor, zweiter);
    auto d = std::make_unique<ArtikelDialog>(v);
    d->feld_ean->setText(EAN);
    d->feld_url->setText(url);
    return d;
}

// Drives a run on the test clock until `ziel` holds or the run has ended. Page loads and
// scripts take real time; the load wait and the repeats of a reading run on the clock, each
// repeat exactly when it was asked for. `vor_wiederholung` runs right before a repeat is due.
struct Treiber {
    basis::TestUhr& uhr;
    Marktpruefung& p;
    qsizetype gesehen = 0;
    QList<int> wiederholungen;
    std::function<void(int)> vor_wiederholung;

    Treiber(basis::TestUhr& u, Marktpruefung& pruefung) : uhr(u), p(pruefung) { gesehen = uhr.registrierte().size(); }

    template <typename F>
    bool bis(F ziel, int grenze_ms = 60000) {
        QElapsedTimer dauer;
        dauer.start();
        while (p.laeuft() && !ziel()) {
            if (dauer.elapsed() > grenze_ms) return false;
            const QList<int> r = uhr.registrierte();
            int faellig = 0;
            for (qsizetype i = gesehen; i < r.size(); ++i)
                if (r[i] == 1100 || r[i] == 1600) faellig = r[i];
            gesehen = r.size();
            const QString phase = p.lauf()->phase;
            if (faellig) {
                wiederholungen << faellig;
                if (vor_wiederholung) vor_wiederholung(faellig);
                uhr.vorspulen(faellig);
            } else if (phase == s("warten")) {
                uhr.vorspulen(1200);
            } else if (phase == s("laden")) {
                uhr.vorspulen(20);  // a slot of the account protection may be due
            }
            QTest::qWait(20);
        }
        return true;
    }
    bool bis_fertig() {
        return bis([&] { return p.lauf()->phase == s("fertig"); });
    }
};

// The recogniser's answer for a dialog with the one price field, as the page would give it.
QVariant erkennung(const QString& preistext) {
    basis::Json antwort{{"daten", {{"name", "Apfelsaft naturtrüb 1 l"}, {"gtin", EAN.toStdString()}}},
                        {"seite", basis::Json::array({basis::Json{{"index", 0},
                                                                  {"art", "preis"},
                                                                  {"gefunden", true},
                                                                  {"selektor", "#preis"},
                                                                  {"varianten", basis::Json::array()},
                                                                  {"text", preistext.toStdString()}}})},
                        {"sperre", nullptr},
                        {"zustand", nullptr}};
    return QString::fromStdString(antwort.dump());
}

// The field reader's answer: the one field read, then the page record.
QVariant feldlesung(const QString& text, const QString& seitenstatus = QString()) {
    basis::Json antwort = basis::Json::array(
        {basis::Json{{"id", "artikel:0"}, {"ok", true}, {"text", text.toStdString()}, {"selektor", "#preis"},
                     {"quelle", "seite"}},
         basis::Json{{"id", "__aktion__"}, {"ok", true}, {"seitenstatus", seitenstatus.toStdString()}}});
    return QString::fromStdString(antwort.dump());
}

}  // namespace

class TestWebMarktpruefungLesen : public QObject {
    Q_OBJECT

    // The check, once its profiles' caches are changed and its first market is under way.
    static Marktpruefung* pruefung(ArtikelDialog& d) {
        Marktpruefung* p = d._marktpruefung;
        if (p && p->laeuft()) testbib::warten_bis([p] { return !p->laeuft() || p->lauf()->begonnen; });
        return p;
    }

    std::unique_ptr<testbib::Marktpruefungsumfeld> umfeld;
    testbib::Antworten* antworten = nullptr;

private slots:
    void initTestCase() {
        auto seite = [](const QString& pfad, QString html, int status = 200) {
            testbib::testweb().handler(HOST, pfad, [html, status](const testbib::Anfrage&) {
                return testbib::Antwort::html(html, status);
            });
        };
        const QString saft = s("Apfelsaft naturtrüb 1 l");
        seite(s("/gut"), produktseite(saft, EAN, s("1.29"), s("<p>Preis: <span id=\"preis\">1,29 €</span></p>")));
        seite(s("/pack"), produktseite(s("Mineralwasser still 6 x 1,5 l"), EAN, s("3.90"),
                                       s("<p>Preis: <span id=\"preis\">0,65 €</span></p>")));
        seite(s("/widerspruch"), produktseite(saft, EAN, s("3.99"), s("<p>Preis: <span id=\"preis\">2,49 €</span></p>")));
        seite(s("/grundpreis"), produktseite(saft, EAN, QString(), s("<p><span id=\"preis\">7,96 €/kg</span></p>")));
        // The retailer's template reads another price than the article's own field; it stands
        // first on the page.
        const auto zwei_stellen = [&](const char* vorlage, const char* artikel) {
            return produktseite(saft, EAN, QString(),
                                s("<p>Angebot: <span id=\"vorlage-preis\">") + s(vorlage) +
                                    s("</span></p><p>Preis: <span id=\"preis\">") + s(artikel) + s("</span></p>"));
        };
        seite(s("/zwei-stellen"), zwei_stellen("2,49 €", "2,59 €"));
        seite(s("/zwei-stellen-hoch"), zwei_stellen("4,49 €", "3,99 €"));
        seite(s("/wechselnd"), produktseite(saft, EAN, QString(), s("<p>Preis: <span id=\"preis\">1,99 €</span></p>")));
        seite(s("/ausverkauft"),
              produktseite(saft, EAN, QString(),
                           s("<p>Preis: <span id=\"preis\">1,29 €</span></p><p>Dieser Artikel ist derzeit nicht "
                             "verfügbar.</p>")));
        seite(s("/weg"), s("<html><body><h1>Hoppla</h1><p>Dieses Produkt wurde leider nicht gefunden.</p></body></html>"));
        seite(s("/fehlt"), s("<html><body><h1>404</h1><p>Seite nicht gefunden</p></body></html>"), 404);
        seite(s("/anderes-produkt"),
              produktseite(saft, EAN, s("1.29"), s("<p>Preis: <span id=\"preis\">1,29 €</span></p>")));
        testbib::testweb().handler(HOST, s("/weiter"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(s("/anderes-produkt"));
        });
        seite(s("/fremd-gtin"),
              produktseite(saft, s("4000000000002"), s("1.29"), s("<p>Preis: <span id=\"preis\">1,29 €</span></p>")));
        seite(s("/staffel"),
              produktseite(saft, EAN, QString(),
                           s("<table class=\"staffelpreise\"><tr><th>Menge</th><th>Preis je Stück</th></tr>"
                             "<tr><td>1</td><td>2,99 €</td></tr><tr><td>3+</td><td>2,49 €</td></tr></table>")));
        seite(s("/anmeldung"), produktseite(saft, EAN, QString(),
                                            s("<p>Bitte melden Sie sich an, um Preise zu sehen.</p>")));
        seite(s("/sitzung"), produktseite(saft, EAN, QString(),
                                          s("<p>Ihre Sitzung ist abgelaufen.</p><p>Preis: <span id=\"preis\">1,29 "
                                            "€</span></p>")));
        seite(s("/verkehr"), produktseite(saft, EAN, QString(),
                                          s("<p>We detected unusual traffic from your network.</p><p>Preis: <span "
                                            "id=\"preis\">1,29 €</span></p>")));
        testbib::testweb().handler(HOST, s("/haengt"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>spät</p>"));
            antwort.verzoegerung_ms = 8000;
            return antwort;
        });
    }
    void init() {
        umfeld = std::make_unique<testbib::Marktpruefungsumfeld>();
        antworten = &umfeld->antworten;
    }
    void cleanup() {
        antworten = nullptr;
        umfeld.reset();
    }

    // --- one market's outcome ------------------------------------------------------------

    void ausgang_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("selektor");  // the saved price location
        QTest::addColumn<int>("liste");         // 0 treffer, 1 nicht_verfuegbar, 2 fehler
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("wiederholungen");
        const QList<int> zwei{1100};
        const QList<int> drei{1100, 1600};
        QTest::newRow("bestaetigt") << s("/gut") << s("#preis") << 0 << s("1,29 EUR") << zwei;
        // 3,90 / 0,65 = 6: the data price is the pack's, the visible one the bottle's. Without a
        // saved price location (no selector), so the two page sources decide alone.
        QTest::newRow("packung") << s("/pack") << QString() << 0 << s("3,90") << zwei;
        QTest::newRow("widerspruch")
            << s("/widerspruch") << s("#preis") << 1
            << s("Preiswiderspruch – manuelle Prüfung erforderlich: Gespeicherte Preisstelle: 2,49 EUR · "
                 "Sichtbarer Hauptpreis: 2,49 EUR · Produktdaten: 3,99")
            << drei;
        QTest::newRow("grundpreis zählt nie")
            << s("/grundpreis") << s("#preis") << 1 << s("Produktseite erkannt, aber kein eindeutiger Preis gefunden")
            << drei;
        // The price of the smallest quantity, not the "3+" tier.
        QTest::newRow("staffel") << s("/staffel") << s("#keins") << 0 << s("2,99 EUR") << zwei;
        QTest::newRow("nicht verfügbar") << s("/ausverkauft") << s("#preis") << 1 << s("Artikel aktuell nicht verfügbar")
                                         << drei;
        QTest::newRow("nicht gefunden") << s("/weg") << s("#preis") << 2 << s("Produktseite nicht gefunden") << drei;
        QTest::newRow("404") << s("/fehlt") << s("#preis") << 2 << s("Seite nicht erreichbar") << QList<int>();
        QTest::newRow("umgeleitet") << s("/weiter") << s("#preis") << 2
                                    << s("Produkt nicht eindeutig erkannt: die Seite zeigt nicht mehr die Produktadresse")
                                    << drei;
        QTest::newRow("andere GTIN")
            << s("/fremd-gtin") << s("#preis") << 2
            << s("Produkt nicht eindeutig erkannt: die EAN der Seite (4000000000002) weicht von der des Artikels "
                 "(4012345678901) ab")
            << drei;
        QTest::newRow("anmeldung") << s("/anmeldung") << s("#preis") << 2
                                   << s("Anmeldung erforderlich, um Preise zu sehen") << drei;
    }
    void ausgang() {
        QFETCH(QString, pfad);
        QFETCH(QString, selektor);
        QFETCH(int, liste);
        QFETCH(QString, text);
        QFETCH(QList<int>, wiederholungen);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse(pfad), selektor);
        d->show();
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p->laeuft());
        QCOMPARE(p->lauf()->profile, QStringList{STANDARD});
        Treiber treiber(uhr, *p);
        QVERIFY(treiber.bis_fertig());
        QVERIFY(p->laeuft());
        const QList<Eintrag> erwartet{{STANDARD, text}};
        QCOMPARE(p->lauf()->treffer, liste == 0 ? erwartet : QList<Eintrag>());
        QCOMPARE(p->lauf()->nicht_verfuegbar, liste == 1 ? erwartet : QList<Eintrag>());
        QCOMPARE(p->lauf()->fehler, liste == 2 ? erwartet : QList<Eintrag>());
        QCOMPARE(treiber.wiederholungen, wiederholungen);
        if (liste == 0) {
            QVERIFY(!p->lauf()->preisnachweis.isEmpty());
            QVERIFY(p->lauf()->bestes.contains("daten"));
        }
        if (!wiederholungen.isEmpty())
            QCOMPARE(p->lauf()->dialog->labelText(),
                     s("Markt 1 von 1: automatische Preisprüfung (%1/3) …\nStandard").arg(wiederholungen.size() + 1));
        p->_marktcheck_beenden(true);
    }

    // The saved price locations as the recogniser gets them: the article's field gives both
    // prices; a unit price or an expired session gives none. The article's own fields come
    // before the retailer's template, and the first reading is the market's price, wherever
    // the fields stand on the page and whichever price is higher; the template's reading
    // counts only where the article's field reads nothing. Of two price fields of the article
    // the first that reads gives the article price, in the fields' order, not the page's.
    void preisstellen_data() {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("selektor");  // the article's price field
        QTest::addColumn<QString>("zweiter");   // the article's second price field; null: none
        QTest::addColumn<QString>("vorlage");   // the template's price field; empty: no template
        QTest::addColumn<QString>("fest");
        QTest::addColumn<QString>("artikel");
        QTest::newRow("gelesen") << s("/gut") << s("#preis") << QString() << QString() << s("1,29 EUR") << s("1,29 EUR");
        QTest::newRow("grundpreis") << s("/grundpreis") << s("#preis") << QString() << QString() << QString() << QString();
        QTest::newRow("sitzung abgelaufen") << s("/sitzung") << s("#preis") << QString() << QString() << QString()
                                            << QString();
        QTest::newRow("Artikel vor Vorlage") << s("/zwei-stellen") << s("#preis") << QString() << s("#vorlage-preis")
                                             << s("2,59 EUR") << s("2,59 EUR");
        QTest::newRow("Artikel vor Vorlage, Artikel billiger") << s("/zwei-stellen-hoch") << s("#preis") << QString()
                                                               << s("#vorlage-preis") << s("3,99 EUR") << s("3,99 EUR");
        QTest::newRow("nur die Vorlage liest") << s("/zwei-stellen") << s("#keins") << QString() << s("#vorlage-preis")
                                               << s("2,49 EUR") << QString();
        QTest::newRow("zwei Artikelfelder, das erste zählt") << s("/zwei-stellen") << s("#preis") << s("#vorlage-preis")
                                                             << QString() << s("2,59 EUR") << s("2,59 EUR");
        QTest::newRow("zwei Artikelfelder, umgekehrt") << s("/zwei-stellen") << s("#vorlage-preis") << s("#preis")
                                                       << QString() << s("2,49 EUR") << s("2,49 EUR");
        QTest::newRow("zwei Artikelfelder, das erste liest nichts") << s("/zwei-stellen") << s("#keins") << s("#preis")
                                                                    << QString() << s("2,59 EUR") << s("2,59 EUR");
        QTest::newRow("zwei Artikelfelder und Vorlage") << s("/zwei-stellen-hoch") << s("#preis") << s("#vorlage-preis")
                                                        << s("#vorlage-preis") << s("3,99 EUR") << s("3,99 EUR");
    }
    void preisstellen() {
        QFETCH(QString, pfad);
        QFETCH(QString, selektor);
        QFETCH(QString, zweiter);
        QFETCH(QString, vorlage);
        QFETCH(QString, fest);
        QFETCH(QString, artikel);
        basis::TestUhr uhr;
        Umgebung u;
        if (!vorlage.isEmpty())
            QVERIFY(!u.datenbank
                         ->variante_speichern(db::domain_von(adresse(pfad)), s("Angebot"),
                                              basis::Json::array({basis::Json{{"name", "Preis"},
                                                                              {"selektor", vorlage.toStdString()},
                                                                              {"selektor_alt", basis::Json::array()},
                                                                              {"ist_preis", true}}}))
                         .isEmpty());
        auto d = neuer_dialog(u.datenbank.get(), adresse(pfad), selektor, zweiter);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        Treiber treiber(uhr, *p);
        QVERIFY(treiber.bis([&] { return p->lauf()->phase == s("automatik"); }));
        QVERIFY(p->laeuft());
        QCOMPARE(p->lauf()->fester_preis, fest);
        QCOMPARE(p->lauf()->artikelpreis, artikel);
        p->_marktcheck_beenden(true);
    }

    // What the page shows changes between attempts (the test plays the shop): a price is
    // taken only once two consecutive attempts give the same price and the same evidence.
    void seite_wechselt_data() {
        QTest::addColumn<QString>("nach_erstem");   // script run before the second attempt
        QTest::addColumn<QString>("nach_zweitem");  // before the third
        QTest::addColumn<int>("liste");             // 0 treffer, 1 nicht_verfuegbar
        QTest::addColumn<QString>("text");
        const QString preis_aendern = s("document.querySelector('#preis').textContent = '2,19 €'; 1");
        const QString preis_weg = s("document.querySelector('#preis').textContent = ''; 1");
        const QString preis_zurueck = s("document.querySelector('#preis').textContent = '1,99 €'; 1");
        const QString name_aendern =
            s("var d = document.querySelector('script[type=\"application/ld+json\"]');"
              "var o = JSON.parse(d.textContent); o.name = 'Apfelsaft naturtrüb 1 l Glasflasche';"
              "d.textContent = JSON.stringify(o); 1");
        QTest::newRow("neuer preis, dann stabil") << preis_aendern << QString() << 0 << s("2,19 EUR");
        // The second attempt saw no price, so the first one's candidate is gone.
        QTest::newRow("lücke im zweiten") << preis_weg << preis_zurueck << 1
                                          << s("Produktseite erkannt, aber kein eindeutiger Preis gefunden");
        QTest::newRow("gleicher preis, anderer nachweis") << name_aendern << QString() << 0 << s("1,99 EUR");
    }
    void seite_wechselt() {
        QFETCH(QString, nach_erstem);
        QFETCH(QString, nach_zweitem);
        QFETCH(int, liste);
        QFETCH(QString, text);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse(s("/wechselnd")));
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        Treiber treiber(uhr, *p);
        treiber.vor_wiederholung = [&](int ms) {
            if (ms == 1100) {
                // The first attempt keeps its candidate and takes nothing.
                QCOMPARE(p->lauf()->preis_kandidat.value_or(basis::Json()).at(0), basis::Json("1,99 EUR"));
                QVERIFY(p->lauf()->treffer.isEmpty());
            }
            const QString js = ms == 1100 ? nach_erstem : nach_zweitem;
            if (!js.isEmpty()) QCOMPARE(testbib::skript(*p->lauf()->seite, js), QVariant(1));
        };
        QVERIFY(treiber.bis_fertig());
        QCOMPARE(treiber.wiederholungen, (QList<int>{1100, 1600}));
        const QList<Eintrag> erwartet{{STANDARD, text}};
        QCOMPARE(p->lauf()->treffer, liste == 0 ? erwartet : QList<Eintrag>());
        QCOMPARE(p->lauf()->nicht_verfuegbar, liste == 1 ? erwartet : QList<Eintrag>());
        p->_marktcheck_beenden(true);
    }

    // The progress line names the step: the saved-profile pass with market and attempt, the
    // market-list pass with its count, the take-over with the chosen market only.
    void fortschritt_data() {
        QTest::addColumn<int>("art");  // 0 saved profiles, 1 market list, 2 take-over
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("preisstellen");
        QTest::addColumn<QString>("automatik");
        QTest::newRow("gespeicherte profile")
            << 0 << QString() << s("Markt 2 von 1: gespeicherte Preisstellen werden geprüft …\nStandard")
            << s("Markt 2 von 1: automatische Preisprüfung (3/3) …\nStandard");
        QTest::newRow("marktliste ohne liste")
            << 1 << QString() << s("Temporärer Markt 2 von 0: gespeicherte Preisstellen werden geprüft …")
            << s("Temporärer Markt 2 von 0: automatische Preisprüfung (3/3) …");
        QTest::newRow("übernahme") << 2 << s("Markt West")
                                   << s("Gewählter Markt wird übernommen: Artikel und Preis werden erneut geprüft …\nMarkt West")
                                   << s("Gewählter Markt wird übernommen: Artikel und Preis werden erneut geprüft …\nMarkt West");
        QTest::newRow("übernahme ohne ziel")
            << 2 << QString() << s("Gewählter Markt wird übernommen: Artikel und Preis werden erneut geprüft …\nStandard")
            << s("Gewählter Markt wird übernommen: Artikel und Preis werden erneut geprüft …\nStandard");
    }
    void fortschritt() {
        QFETCH(int, art);
        QFETCH(QString, ziel);
        QFETCH(QString, preisstellen);
        QFETCH(QString, automatik);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse(s("/haengt")));
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        p->_marktcheck->auto_modus = art == 1;
        if (art == 2) p->_marktcheck->final_auswahl = basis::Json{{"markt", "Markt West"}};
        p->_marktcheck->auto_ziel = ziel;
        p->_marktcheck->phase = s("warten");
        const int token = p->lauf()->token;
        QWebEnginePage* seite = p->lauf()->seite;
        p->_marktcheck_fest_auslesen(token, STANDARD, 1, seite, 2, 0);
        // Every reading first asks the page how its requests stand and whether a worker
        // controls it; answered here as a settled page without a worker.
        QCOMPARE(p->lauf()->phase, s("dienst_fragen"));
        p->_marktcheck_ruhe_geprueft(token, STANDARD, 1, seite, 2, 0, QVariant(s("{\"ruhe\": null, \"dienst\": false}")));
        QCOMPARE(p->lauf()->phase, s("preisstellen"));
        QCOMPARE(p->lauf()->dialog->labelText(), preisstellen);
        p->_marktcheck_auto_auslesen(token, STANDARD, 1, seite, 2);
        QCOMPARE(p->lauf()->phase, s("automatik"));
        QCOMPARE(p->lauf()->dialog->labelText(), automatik);
        p->_marktcheck->final_auswahl.reset();
        p->_marktcheck->phase = s("fertig");
        p->_marktcheck_beenden(true);
    }

    // An access check page seen by the recogniser ends the whole check through the account
    // protection; no outcome is recorded for the market.
    void zugriffspruefung_beendet() {
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse(s("/verkehr")));
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        Treiber treiber(uhr, *p);
        QVERIFY(treiber.bis([] { return false; }));
        QVERIFY(!p->laeuft());
        QVERIFY(treiber.wiederholungen.isEmpty());
        const auto [rest, grund] = kontoschutz::instanz().blockierung(adresse(s("/verkehr")));
        QVERIFY(rest > 0);
        QCOMPARE(grund, s("Zugriffsprüfung des Händlers: Händlerseite verlangt eine Zugriffsprüfung"));
    }

    // --- late and foreign answers --------------------------------------------------------

    void spaete_antworten_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("gilt") << s("gilt");
        QTest::newRow("anderer Lauf") << s("token");
        QTest::newRow("andere Seite") << s("seite");
        QTest::newRow("Marktzähler weiter") << s("kennung");
        QTest::newRow("Markt fertig") << s("fertig");
    }
    void spaete_antworten() {
        QFETCH(QString, fall);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse(s("/haengt")));
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p->laeuft());
        const bool gilt = fall == s("gilt");
        int token = p->lauf()->token;
        QWebEnginePage* seite = p->lauf()->seite;
        std::unique_ptr<QWebEnginePage> fremd(new QWebEnginePage);
        int kennung = 0;
        if (fall == s("token")) ++token;
        if (fall == s("seite")) seite = fremd.get();
        if (fall == s("kennung")) p->_marktcheck->auto_kennung = 1;

        // The saved price locations' answer.
        p->_marktcheck->phase = fall == s("fertig") ? s("fertig") : s("preisstellen");
        uhr.zuruecksetzen_protokoll();
        p->_marktcheck_fest_ergebnis(token, STANDARD, 0, seite, feldlesung(s("1,29 €")), 0, kennung);
        QCOMPARE(p->lauf()->fester_preis, gilt ? s("1,29 EUR") : QString());
        QCOMPARE(p->lauf()->phase, gilt ? s("automatik") : fall == s("fertig") ? s("fertig") : s("preisstellen"));

        // The recogniser's answer.
        p->_marktcheck->phase = fall == s("fertig") ? s("fertig") : s("automatik");
        p->_marktcheck_auto_ergebnis(token, STANDARD, 0, seite, 0, erkennung(s("1,29 €")), kennung);
        QCOMPARE(p->lauf()->bestes.contains("daten"), gilt);
        QCOMPARE(uhr.registrierte().contains(1100), gilt);
        QVERIFY(p->lauf()->treffer.isEmpty());

        // A start for another market counter, or after the market's outcome was recorded (a
        // late repeat), does nothing at all.
        if (fall == s("kennung") || fall == s("fertig")) {
            const QString vorher = p->lauf()->dialog->labelText();
            const QString phase = fall == s("fertig") ? s("fertig") : s("warten");
            p->_marktcheck->phase = phase;
            p->_marktcheck_fest_auslesen(token, STANDARD, 0, seite, 1, 0);
            QCOMPARE(p->lauf()->phase, phase);
            QCOMPARE(p->lauf()->dialog->labelText(), vorher);
        }
        p->_marktcheck->phase = s("fertig");
        p->_marktcheck_beenden(true);
    }

    // A block signal in the page status ends the check; an expired session only discards the
    // readings; an unreadable answer counts as none.
    void seitenstatus_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<bool>("gesperrt");
        QTest::addColumn<QString>("fest");
        QTest::newRow("preis") << feldlesung(s("2,59 €")) << false << s("2,59 EUR");
        QTest::newRow("null preis") << feldlesung(s("0,00 €")) << false << QString();
        QTest::newRow("sitzung") << feldlesung(s("2,59 €"), s("Anmeldung/Sitzung abgelaufen")) << false << QString();
        QTest::newRow("sicherheitsabfrage") << feldlesung(s("2,59 €"), s("Sicherheitsabfrage des Händlers aktiv")) << true
                                            << s("alt");
        QTest::newRow("kaputt") << QVariant(s("[{")) << false << QString();
        QTest::newRow("keine liste") << QVariant(s("{}")) << false << QString();
        QTest::newRow("kein text") << QVariant(42) << false << QString();
        QTest::newRow("fremde id") << QVariant(s(R"([{"id":"artikel:7","ok":true,"text":"2,59 €"}])")) << false
                                   << QString();
    }
    void seitenstatus() {
        QFETCH(QVariant, antwort);
        QFETCH(bool, gesperrt);
        QFETCH(QString, fest);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse(s("/haengt")));
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        p->_marktcheck->phase = s("preisstellen");
        p->_marktcheck->fester_preis = s("alt");
        p->_marktcheck_fest_ergebnis(p->lauf()->token, STANDARD, 0, p->lauf()->seite, antwort, 0, 0);
        QCOMPARE(p->laeuft(), !gesperrt);
        if (gesperrt) {
            QCOMPARE(kontoschutz::instanz().blockierung(adresse(s("/haengt"))).second,
                     s("Sicherheitsabfrage des Händlers aktiv"));
            return;
        }
        QCOMPARE(p->lauf()->fester_preis, fest);
        QCOMPARE(p->lauf()->phase, s("automatik"));
        p->_marktcheck->phase = s("fertig");
        p->_marktcheck_beenden(true);
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarktpruefungLesen)
#include "test_web_marktpruefung_lesen.moc"
