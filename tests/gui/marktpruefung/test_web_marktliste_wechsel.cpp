// The per-market loop of the market-list pass against a fixture retailer on the test clock:
// each list market switched to by replaying the learned steps on the product page, the page
// reloaded and the market confirmed in its header, the price read; a market whose replay
// fails and one the page never confirms end as failures. Also the page that reloads itself
// after the switch, stale answers of an earlier load, the replay's and the confirmation's
// answers of every shape, the end of the list and a resumed pass.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/marktpruefung_umfeld.h"
#include "bib/uhrantrieb.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpreis/seitenpreis.h"
#include "markttraining/rezepte.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/ergebniswahl.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "theme/statuszeile.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>

#include <algorithm>
#include <memory>

using marktpruefung::Eintrag;
using marktpruefung::Marktlauf;
using marktpruefung::Marktpruefung;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.wechsel-kette.test");
const QString PFAD = s("/produkt/apfelsaft-naturtrueb-1-l");
const QString PRODUKT = s("https://www.wechsel-kette.test/produkt/apfelsaft-naturtrueb-1-l");
const QString NORD = s("Markt Nord");
const QString SUED = s("Markt Süd");
const QString FEHLT = s("Markt Fehlt");
const QString EAN = s("4012345678901");
// What the header shows for a market the shop does not really switch to: longer than the
// 120 characters a failure reason keeps, and without the market's words.
const QString ZENTRALE = s("Mein Markt: Zentrallager Nordwest, Lieferdienst für alle Bestellungen ab 20 Euro, "
                           "geöffnet Montag bis Samstag von 7 bis 22 Uhr, an Feiertagen geschlossen");

// Shop state the fixture reads: how often the product page was asked for, and whether the
// market button reloads the page itself.
int produkt_anfragen = 0;
bool shop_laedt_neu = false;

QString markt_aus_cookie(const testbib::Anfrage& anfrage) {
    for (const QString& teil : anfrage.kopf.wert(s("Cookie")).split(u';')) {
        const QString t = teil.trimmed();
        if (t.startsWith(s("markt="))) return QUrl::fromPercentEncoding(t.mid(6).toUtf8());
    }
    return {};
}

QString html_text(const QString& text) { return text.toHtmlEscaped(); }

// The product page: its header shows the market chosen by the cookie (Süd is never really
// switched to), a market list that is always open, the price and the product data. Page
// code plants replay and list answers in the main world all the time: they must never count.
testbib::Antwort produktseite(const testbib::Anfrage& anfrage) {
    ++produkt_anfragen;
    const QString markt = markt_aus_cookie(anfrage);
    QString kopf = s("Mein Markt: bitte wählen");
    if (markt == NORD) kopf = s("Mein Markt: ") + NORD;
    if (markt == SUED) kopf = ZENTRALE;
    const QString nach_wahl = shop_laedt_neu ? s("location.reload();")
                                             : s("document.getElementById('kopf-markt').textContent = 'Mein Markt: ' + gewaehlt;");
    return testbib::Antwort::html(
        s("<html><head><script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
          "\"@type\":\"Product\",\"name\":\"Apfelsaft naturtrüb 1 l\",\"gtin13\":\"4012345678901\","
          "\"offers\":{\"@type\":\"Offer\",\"price\":\"1.29\",\"priceCurrency\":\"EUR\"}}</script>"
          "<script>setInterval(function () {"
          " window.__kvMarktWiedergabeErgebnis = {ok: true, schritte: 3};"
          " window.__kvMarktlisteErgebnis = {ok: true, maerkte: ['Gefälscht']}; }, 20);</script></head>"
          "<body><header><button type=\"button\" id=\"kopf-markt\" class=\"market-name\">") +
        html_text(kopf) +
        s("</button></header>"
          "<ul role=\"listbox\" id=\"liste\">"
          "<li role=\"option\">Markt Nord</li><li role=\"option\">Markt Süd</li></ul>"
          "<button type=\"button\" id=\"uebernehmen\">Markt übernehmen</button>"
          "<h1>Apfelsaft naturtrüb 1 l</h1><span id=\"preis\">1,29 €</span>"
          "<script>var gewaehlt = '';"
          "document.querySelectorAll('#liste li').forEach(function (li) {"
          " li.addEventListener('click', function () { gewaehlt = li.textContent; }); });"
          "document.getElementById('uebernehmen').addEventListener('click', function () {"
          " if (!gewaehlt) return;"
          " document.cookie = 'markt=' + encodeURIComponent(gewaehlt) + '; path=/';") +
        nach_wahl + s("});</script></body></html>"));
}

// The learned switch: open the chooser, the market entry, the confirm button.
basis::Json rezept() {
    return basis::json_lesen(
        R"({"schritte":[{"aktion":"klick","selektor":"[id=kopf-markt]","text":"Mein Markt"},)"
        R"({"aktion":"treffer","selektor":"","text":"Markt Nord","rolle":"option"},)"
        R"({"aktion":"klick","selektor":"[id=uebernehmen]","text":"Markt übernehmen"}]})");
}

basis::Json preisfelder() {
    return basis::json_lesen(R"([{"name":"Preis","selektor":"#preis","selektor_alt":[],"ist_preis":true,"wert":"1,29"}])");
}

struct Umgebung {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    Umgebung() {
        datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/marktwechsel.db")));
        datenbank->profil_anlegen(s("Wechsel-kette – Nord"));
        browser::ordnerzuordnung_aus(*datenbank);
    }
};

}  // namespace

class TestWebMarktlisteWechsel : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Marktpruefungsumfeld> umfeld;
    testbib::Antworten* antworten = nullptr;
    // The run as the end of the check offered it for the result choice.
    std::optional<Marktlauf> angeboten;
    int temp_nummer = 0;

    // The check, once its profiles' caches are changed and its first market is under way.
    static Marktpruefung* pruefung(ArtikelDialog& d) {
        Marktpruefung* p = d._marktpruefung;
        if (p && p->laeuft()) testbib::warten_bis([p] { return !p->laeuft() || p->lauf()->begonnen; });
        return p;
    }
    static Marktlauf& lauf(ArtikelDialog& d) { return *d._marktpruefung->_marktcheck; }
    static QString status(ArtikelDialog& d) { return d.status_titel->text(); }

    std::unique_ptr<ArtikelDialog> neuer_dialog(db::Datenbank* datenbank) {
        ArtikelDialog::Vorgaben v;
        v.dunkel = false;
        v.datenbank = datenbank;
        v.felder = preisfelder();
        auto d = std::make_unique<ArtikelDialog>(v);
        // The saved-profile pass waits on a page that answers late; the list pass gets the
        // product address by hand.
        d->feld_url->setText(s("https://www.wechsel-kette.test/haengt"));
        d->feld_ean->setText(EAN);
        return d;
    }

    // A run put straight into the market-list pass: its own temporary profile, one page with
    // the load dispatcher connected, the list and the recipe, between two markets.
    bool listenpass(ArtikelDialog& d, Umgebung& u, const QStringList& maerkte, int index) {
        d._profile_pruefen();
        Marktpruefung* p = pruefung(d);
        if (!p || !p->laeuft()) return false;
        const QString temp = s("Schulung – Wechsel-kette %1").arg(++temp_nummer);
        if (!u.datenbank->profil_anlegen(temp).first) return false;
        browser::ordnerzuordnung_aus(*u.datenbank);
        Marktlauf& l = lauf(d);
        p->_marktcheck_seite_entsorgen(l);
        l.temp_profil = temp;
        l.auto_scan_gestartet = true;
        l.adresse = PRODUKT;
        QWebEnginePage* seite = browser::neue_seite(&d, temp, false);
        l.seite = seite;
        l.ansicht = p->_marktcheck_renderansicht(seite);
        seite->setVisible(true);
        const int token = l.token;
        QPointer<QWebEnginePage> page(seite);
        connect(seite, &QWebEnginePage::loadFinished, p, [p, token, page](bool erfolg) {
            p->_marktcheck_auto_seite_geladen(token, page, erfolg);
        });
        l.auto_maerkte = maerkte;
        l.auto_index = index;
        l.rezept = rezept();
        l.phase = s("auto_zwischen");
        l.dialog->setMaximum(int(l.profile.size() + maerkte.size()));
        return true;
    }

    // Whether the run's page works in real time: it loads (also before the engine reports the
    // start, as a new profile's first page does), or a page script whose pauses are real time
    // runs in it (the market list read, the switch replayed). A load's 25 s time-out covers
    // that work.
    static bool seite_arbeitet(const Marktpruefung& p) {
        if (!p._marktcheck) return false;
        const Marktlauf& l = *p._marktcheck;
        return (l.seite && l.seite->isLoading()) || l.phase == s("laden") || l.phase.endsWith(s("_laden")) ||
               l.phase == s("auto_liste_warten") || l.phase == s("auto_wiedergabe");
    }

    // When `treiben` last moved the clock; invalid outside it.
    static inline QElapsedTimer letzter_schritt;

    // Drives the run on the test clock until it ends or `bei` says stop. While the page works
    // in real time the clock keeps to real time, so a slow load or replay on a busy machine
    // never runs out a 25 s time-out; in between (settle delays, polls) it runs at twice real
    // time at most. `bei` sees the run after every step.
    template <typename F>
    static bool treiben(basis::TestUhr& uhr, Marktpruefung& p, F bei, int grenze_ms = 90000) {
        QElapsedTimer dauer;
        dauer.start();
        letzter_schritt.start();
        const auto ende = qScopeGuard([] { letzter_schritt.invalidate(); });
        while (p.laeuft()) {
            if (bei(*p._marktcheck)) return true;
            if (dauer.elapsed() > grenze_ms) return false;
            const qint64 echt = letzter_schritt.restart();
            uhr.vorspulen(seite_arbeitet(p) ? std::min<qint64>(20, echt) : 20);
            QTest::qWait(10);
        }
        return true;
    }

private slots:
    void initTestCase() {
        testbib::testweb().handler(HOST, PFAD, produktseite);
        testbib::testweb().handler(HOST, s("/"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<h1>Wechsel-Kette</h1>"));
        });
        // The shop sends the product address on to its start page.
        testbib::testweb().handler(HOST, s("/umzug"), [](const testbib::Anfrage&) {
            return testbib::Antwort::umleitung(s("/"));
        });
        testbib::testweb().handler(HOST, s("/haengt"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>spät</p>"));
            antwort.verzoegerung_ms = 8000;
            return antwort;
        });
    }
    void init() {
        umfeld = std::make_unique<testbib::Marktpruefungsumfeld>();
        antworten = &umfeld->antworten;
        angeboten.reset();
        produkt_anfragen = 0;
        shop_laedt_neu = false;
        marktpruefung::ergebniswahl_fabrik_setzen([this](QWidget*, const basis::Json&, const Marktlauf& l) {
            angeboten = l;
            return marktpruefung::Ergebniswahl{};
        });
    }
    void cleanup() {
        antworten = nullptr;
        umfeld.reset();
    }

    // Three markets end to end: Nord switched, confirmed and read; Fehlt not in the shop's
    // list (the page's planted answers change nothing); Süd switched but never shown in the
    // header: three confirmations, the labels 2/3 and 3/3, the page's market text cut.
    void drei_maerkte() {
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {NORD, FEHLT, SUED}, 0));
        Marktpruefung* p = pruefung(*d);
        const int token = lauf(*d).token;
        const int start = lauf(*d).auto_kennung;
        p->_marktcheck_auto_markt_naechster(token);
        QCOMPARE(lauf(*d).auto_index, 1);
        QCOMPARE(lauf(*d).auto_ziel, NORD);
        QCOMPARE(lauf(*d).phase, s("auto_laden"));
        QCOMPARE(lauf(*d).auto_kennung, start + 1);
        QVERIFY(lauf(*d).dialog->labelText().startsWith(s("Markt 1 von 3 wird temporär geprüft …\nVerstrichen: ")));

        QStringList labels;
        bool nord_bestaetigt = false;
        int nord_kennung = 0;
        int nord_anfragen = 0;
        bool alte_antworten_geprueft = false;
        QVERIFY(treiben(uhr, *p, [&](Marktlauf& l) {
            if (!labels.contains(l.dialog->labelText())) labels << l.dialog->labelText();
            // Confirmed: the price reading runs with the outcome going to the list pass.
            if (l.auto_ziel == NORD && (l.phase == s("preisstellen") || l.phase == s("automatik")))
                nord_bestaetigt |= l.auto_modus;
            if (l.auto_ziel == NORD) nord_kennung = l.auto_kennung;
            if (l.auto_ziel == NORD && l.phase == s("auto_zwischen")) nord_anfragen = produkt_anfragen;
            // Once the second market runs, answers of the first market's loads come too late.
            if (l.auto_ziel == FEHLT && l.phase == s("auto_wiedergabe") && !alte_antworten_geprueft) {
                alte_antworten_geprueft = true;
                const int kennung = l.auto_kennung;
                for (int alt : {nord_kennung, nord_kennung - 1}) {
                    p->_marktcheck_auto_wiedergabe_poll_ergebnis(token, l.seite, alt, 0, s(R"({"ok":false,"grund":"alt"})"));
                    p->_marktcheck_auto_timeout(token, l.seite, alt);
                    p->_marktcheck_auto_artikel_neu_laden(token, l.seite, alt);
                }
                if (l.phase != s("auto_wiedergabe") || l.auto_kennung != kennung || !l.auto_fehler.isEmpty())
                    return true;
            }
            return false;
        }));
        QVERIFY(alte_antworten_geprueft);
        QVERIFY(!p->laeuft());
        QVERIFY(angeboten);
        const Marktlauf& l = *angeboten;

        QCOMPARE(l.auto_treffer.size(), size_t(1));
        QCOMPARE(basis::json_feld_text(l.auto_treffer[0], "markt"), NORD);
        QVERIFY(basis::json_feld_text(l.auto_treffer[0], "preis").startsWith(s("1,29")));
        QVERIFY(nord_bestaetigt);
        // First load and the one reload after the switch; each raised the load generation once.
        QCOMPARE(nord_anfragen, 2);
        QCOMPARE(nord_kennung, start + 2);

        QCOMPARE(l.auto_fehler.size(), 2);
        QCOMPARE(l.auto_fehler[0], Eintrag(FEHLT, s("Zielmarkt nicht in der geöffneten Liste gefunden")));
        QCOMPARE(l.auto_fehler[1].first, SUED);
        QCOMPARE(l.auto_fehler[1].second,
                 s("Gewählter Markt wurde auf der Seite nicht bestätigt · Seite zeigt: ") + ZENTRALE.left(120));
        QVERIFY(ZENTRALE.size() > 120);
        QVERIFY(l.auto_nicht_verfuegbar.isEmpty());
        // Fehlt was loaded once and never reloaded; Süd loaded and reloaded.
        QCOMPARE(produkt_anfragen, 5);

        QVERIFY(labels.contains(s("Marktwechsel wird sicher bestätigt (2/3) …\n") + SUED));
        QVERIFY(labels.contains(s("Marktwechsel wird sicher bestätigt (3/3) …\n") + SUED));
        QVERIFY(!labels.contains(s("Marktwechsel wird sicher bestätigt (4/3) …\n") + SUED));
        QVERIFY(!labels.contains(s("Marktwechsel wird sicher bestätigt (2/3) …\n") + NORD));
        bool zweiter = false, dritter = false;
        for (const QString& label : labels) {
            zweiter |= label.startsWith(s("Markt 2 von 3 wird temporär geprüft …\n"));
            dritter |= label.startsWith(s("Markt 3 von 3 wird temporär geprüft …\n"));
        }
        QVERIFY(zweiter && dritter);
        QVERIFY(labels.contains(s("Markt Markt Süd wurde gewählt. Die ursprüngliche Produktseite wird erneut geladen …")));
    }

    // The shop reloads the page itself when the market is taken: the replay's answer is lost
    // with the document, the dispatcher asks for the reload, which happens once.
    void seite_laedt_nach_wechsel_neu() {
        shop_laedt_neu = true;
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {NORD}, 0));
        Marktpruefung* p = pruefung(*d);
        const int start = lauf(*d).auto_kennung;
        p->_marktcheck_auto_markt_naechster(lauf(*d).token);
        int kennung = 0;
        int vor_unserem = 0;
        bool spaet_geprueft = false;
        QVERIFY(treiben(uhr, *p, [&](Marktlauf& l) {
            kennung = l.auto_kennung;
            if (l.phase == s("auto_wiedergabe") || l.phase == s("auto_markt_gesetzt")) vor_unserem = produkt_anfragen;
            if (l.phase == s("auto_artikel_laden") && !spaet_geprueft) {
                spaet_geprueft = true;
                // A second request for the reload of the switch load comes too late.
                p->_marktcheck_auto_artikel_neu_laden(l.token, l.seite, start + 1);
                if (l.auto_kennung != start + 2 || l.phase != s("auto_artikel_laden")) return true;
            }
            return false;
        }));
        QVERIFY(spaet_geprueft);
        QVERIFY(angeboten);
        QCOMPARE(angeboten->auto_treffer.size(), size_t(1));
        QVERIFY(angeboten->auto_fehler.isEmpty());
        QCOMPARE(kennung, start + 2);
        // First load and the shop's own reload before ours, then ours.
        QCOMPARE(vor_unserem, 2);
        QCOMPARE(produkt_anfragen, 3);
    }

    // Where the next market starts: the first, the second of a resumed pass, none after the
    // last (no load, no failure, the run ends).
    void naechster_markt_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");  // empty: the run ends
        QTest::addColumn<QString>("ziel");
        QTest::newRow("erster") << 0 << s("Markt 1 von 3 wird temporär geprüft …") << s("A");
        QTest::newRow("fortgesetzt beim zweiten") << 1 << s("Markt 2 von 3 wird temporär geprüft …") << s("B");
        QTest::newRow("hinter dem letzten") << 3 << QString() << QString();
    }
    void naechster_markt() {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, ziel);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {s("A"), s("B"), s("C")}, index));
        Marktpruefung* p = pruefung(*d);
        const int kennung = lauf(*d).auto_kennung;
        const int fehler = int(lauf(*d).fehler.size());
        {
            // What the previous market left behind: none of it may be read as this market's.
            Marktlauf& vorher = lauf(*d);
            vorher.artikelpreis = s("2,59 EUR");
            vorher.fester_preis = s("2,49 EUR");
            vorher.preisnachweis = s("Gespeicherte Preisstelle: 2,59 EUR");
            vorher.preis_kandidat = basis::Json::array({"2,59 EUR", "alt"});
            vorher.bestes = basis::Json{{"daten", {{"name", "Alt"}}}};
            vorher.auto_bestaetigungsversuch = 2;
            vorher.auto_artikel_neu_geladen = true;
        }
        p->_marktcheck_auto_markt_naechster(lauf(*d).token);
        if (label.isEmpty()) {
            QVERIFY(!p->laeuft());
            uhr.vorspulen(30000);
            QTest::qWait(200);
            QCOMPARE(produkt_anfragen, 0);
            QVERIFY(!angeboten);
            Q_UNUSED(fehler);
            return;
        }
        Marktlauf& l = lauf(*d);
        QCOMPARE(l.auto_index, index + 1);
        QCOMPARE(l.auto_ziel, ziel);
        QCOMPARE(l.phase, s("auto_laden"));
        QCOMPARE(l.auto_kennung, kennung + 1);
        QCOMPARE(int(l.fehler.size()), fehler);
        QCOMPARE(l.dialog->labelText().section(u'\n', 0, 0), label);
        QVERIFY(l.dialog->labelText().section(u'\n', 1).startsWith(s("Verstrichen: ")));
        QCOMPARE(l.artikelpreis, QString());
        QCOMPARE(l.fester_preis, QString());
        QCOMPARE(l.preisnachweis, QString());
        QVERIFY(!l.preis_kandidat);
        QVERIFY(l.bestes == basis::Json::object());
        QCOMPARE(l.auto_bestaetigungsversuch, 0);
        QVERIFY(!l.auto_artikel_neu_geladen);
        // A run ended early to choose among its finds starts no further market.
        l.vorzeitig_beendet = true;
        l.phase = s("auto_zwischen");
        p->_marktcheck_auto_markt_naechster(l.token);
        QCOMPARE(l.auto_index, index + 1);
        QCOMPARE(l.phase, s("auto_zwischen"));
        p->_marktcheck_beenden(true);
    }

    // Replay answers of every shape, as a poll brings them: no object is no answer yet and
    // polling goes on; a failure without reason gets the general one; success waits for
    // the reload. Answers for another page, load or phase change nothing.
    void wiedergabe_antwort_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("phase");   // phase afterwards
        QTest::addColumn<QString>("grund");   // failure reason, empty: none
        QTest::newRow("null: läuft noch") << s("null") << s("auto_wiedergabe") << QString();
        QTest::newRow("kein JSON") << s("{ok: true") << s("auto_wiedergabe") << QString();
        QTest::newRow("JSON-Liste") << s(R"([{"ok":true}])") << s("auto_wiedergabe") << QString();
        QTest::newRow("leer") << QString() << s("auto_wiedergabe") << QString();
        QTest::newRow("ok false, grund leer")
            << s(R"({"ok":false,"grund":""})") << s("auto_zwischen") << s("Gelernte Marktauswahl nicht ausführbar");
        QTest::newRow("ok false, grund fehlt")
            << s(R"({"ok":false})") << s("auto_zwischen") << s("Gelernte Marktauswahl nicht ausführbar");
        QTest::newRow("ok als Text") << s(R"({"ok":"true"})") << s("auto_zwischen") << s("Gelernte Marktauswahl nicht ausführbar");
        QTest::newRow("eigener grund")
            << s(R"({"ok":false,"grund":"Element nicht gefunden"})") << s("auto_zwischen") << s("Element nicht gefunden");
        QTest::newRow("ok") << s(R"({"ok":true,"schritte":3})") << s("auto_markt_gesetzt") << QString();
    }
    void wiedergabe_antwort() {
        QFETCH(QString, antwort);
        QFETCH(QString, phase);
        QFETCH(QString, grund);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {s("A"), s("B")}, 1));
        Marktpruefung* p = pruefung(*d);
        Marktlauf& l = lauf(*d);
        l.auto_ziel = s("B");
        l.phase = s("auto_wiedergabe");
        const int kennung = ++l.auto_kennung;
        const QVariant roh = antwort.isNull() ? QVariant() : QVariant(antwort);

        // Stale: another load, another phase, another page.
        p->_marktcheck_auto_wiedergabe_poll_ergebnis(l.token, l.seite, kennung - 1, 0, roh);
        l.phase = s("auto_artikel_laden");
        p->_marktcheck_auto_wiedergabe_poll_ergebnis(l.token, l.seite, kennung, 0, roh);
        l.phase = s("auto_wiedergabe");
        QWebEnginePage fremd;
        p->_marktcheck_auto_wiedergabe_poll_ergebnis(l.token, &fremd, kennung, 0, roh);
        p->_marktcheck_auto_wiedergabe_poll_ergebnis(l.token + 1, l.seite, kennung, 0, roh);
        QCOMPARE(l.phase, s("auto_wiedergabe"));
        QVERIFY(l.auto_fehler.isEmpty());

        p->_marktcheck_auto_wiedergabe_poll_ergebnis(l.token, l.seite, kennung, 0, roh);
        QCOMPARE(l.phase, phase);
        if (grund.isEmpty()) {
            QVERIFY(l.auto_fehler.isEmpty());
        } else {
            QCOMPARE(l.auto_fehler.size(), 1);
            QCOMPARE(l.auto_fehler[0], Eintrag(s("B"), grund));
            QVERIFY(!l.auto_modus);
        }
        p->_marktcheck_beenden(true);
    }

    // Confirmation answers: confirmed starts the price reading (a list market as one, a final
    // choice not), which first asks whether a service worker controls the page; unconfirmed repeats after 1000 and 1300 ms, then fails with what the page
    // showed, cut to 120 characters, or without that part.
    void bestaetigung_antwort_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<int>("versuche");   // attempts before this answer
        QTest::addColumn<bool>("final");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("grund");  // failure reason, empty: none
        const QString nicht = s("Gewählter Markt wurde auf der Seite nicht bestätigt");
        const QString lang = QString(130, u'x');
        QTest::newRow("bestätigt") << s(R"({"passt":true,"nachweis":"Mein Markt: B"})") << 0 << false
                                   << s("dienst_fragen") << QString();
        QTest::newRow("bestätigt, letzter Versuch") << s(R"({"passt":true,"nachweis":"Mein Markt: B"})") << 2 << false
                                                    << s("dienst_fragen") << QString();
        QTest::newRow("bestätigt ohne Nachweis") << s(R"({"passt":true,"nachweis":""})") << 0 << false
                                                 << s("auto_markt_pruefen") << QString();
        QTest::newRow("erster Fehlschlag") << s(R"({"passt":false,"sichtbareMaerkte":["X"]})") << 0 << false
                                           << s("auto_markt_pruefen") << QString();
        QTest::newRow("dritter, nichts sichtbar") << s(R"({"passt":false,"sichtbareMaerkte":[]})") << 2 << false
                                                  << s("auto_zwischen") << nicht;
        QTest::newRow("dritter, kein JSON") << s("kaputt") << 2 << false << s("auto_zwischen") << nicht;
        QTest::newRow("dritter, erster Markttext")
            << s(R"({"passt":false,"sichtbareMaerkte":["Markt A","Markt C"]})") << 2 << false << s("auto_zwischen")
            << nicht + s(" · Seite zeigt: Markt A");
        QTest::newRow("dritter, lang")
            << s(R"({"passt":false,"sichtbareMaerkte":[")") + lang + s(R"("]})") << 2 << false << s("auto_zwischen")
            << nicht + s(" · Seite zeigt: ") + lang.left(120);
        QTest::newRow("bestätigt in der endgültigen Wahl") << s(R"({"passt":true,"nachweis":"Mein Markt: B"})") << 0
                                                           << true << s("dienst_fragen") << QString();
    }
    void bestaetigung_antwort() {
        QFETCH(QString, antwort);
        QFETCH(int, versuche);
        QFETCH(bool, final);
        QFETCH(QString, phase);
        QFETCH(QString, grund);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {s("A"), s("B")}, 2));
        Marktpruefung* p = pruefung(*d);
        Marktlauf& l = lauf(*d);
        l.auto_ziel = s("B");
        l.phase = s("auto_markt_pruefen");
        l.auto_bestaetigungsversuch = versuche;
        if (final) l.final_auswahl = basis::Json{{"markt", "B"}, {"vorhanden", false}};
        const int kennung = ++l.auto_kennung;

        p->_marktcheck_auto_markt_bestaetigt(l.token, l.seite, kennung - 1, antwort);
        QCOMPARE(l.phase, s("auto_markt_pruefen"));
        QCOMPARE(l.auto_bestaetigungsversuch, versuche);

        p->_marktcheck_auto_markt_bestaetigt(l.token, l.seite, kennung, antwort);
        QCOMPARE(l.phase, phase);
        if (phase == s("dienst_fragen")) {
            QCOMPARE(l.auto_modus, !final);
            // The reading counts the market from 0: the second of two.
            // No worker controls the page: the price locations are read (the page's own answer
            // to the question then comes too late).
            p->_marktcheck_dienst_geprueft(l.token, l.auto_ziel, std::max(0, l.auto_index - 1), l.seite, l.auto_kennung, false);
            QCOMPARE(l.phase, s("preisstellen"));
            if (!final)
                QCOMPARE(l.dialog->labelText(), s("Temporärer Markt 2 von 2: gespeicherte Preisstellen werden geprüft …"));
        } else if (grund.isEmpty()) {
            QCOMPARE(l.auto_bestaetigungsversuch, versuche + 1);
            // The repeat comes 700 + 300 × attempts ms later and says which attempt it is.
            const int warten = 700 + 300 * (versuche + 1);
            uhr.vorspulen(warten - 1);
            QVERIFY(l.dialog->labelText() != s("Marktwechsel wird sicher bestätigt (2/3) …\nB"));
            uhr.vorspulen(1);
            QCOMPARE(l.dialog->labelText(), s("Marktwechsel wird sicher bestätigt (2/3) …\nB"));
        } else {
            QCOMPARE(l.auto_fehler.size(), 1);
            QCOMPARE(l.auto_fehler[0], Eintrag(s("B"), grund));
            QCOMPARE(l.dialog->value(), int(l.profile.size()) + 2);
        }
        l.final_auswahl.reset();
        p->_marktcheck_beenden(true);
    }

    // One list market's outcome is filed once, in the list pass's own lists: a find with the
    // recogniser's evidence and, when the price decision gave one, its own; the progress bar
    // counts the saved profiles and the list markets done so far.
    void markt_ausgang_data() {
        QTest::addColumn<QString>("preis");
        QTest::addColumn<QString>("preisnachweis");
        QTest::addColumn<bool>("nicht_verfuegbar");
        QTest::addColumn<int>("liste");  // 0 find, 1 not available, 2 failure
        QTest::newRow("Preis mit Nachweis") << s("1,29 EUR") << s("Gespeicherte Preisstelle: 1,29 EUR") << false << 0;
        QTest::newRow("Preis ohne eigenen Nachweis") << s("1,29 EUR") << QString() << false << 0;
        QTest::newRow("nicht verfügbar") << QString() << QString() << true << 1;
        QTest::newRow("kein Preis") << QString() << QString() << false << 2;
    }
    void markt_ausgang() {
        QFETCH(QString, preis);
        QFETCH(QString, preisnachweis);
        QFETCH(bool, nicht_verfuegbar);
        QFETCH(int, liste);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {s("A"), s("B"), s("C")}, 2));
        Marktpruefung* p = pruefung(*d);
        Marktlauf& l = lauf(*d);
        const int profile = int(l.profile.size());
        QVERIFY(profile >= 1);
        l.auto_ziel = s("B");
        l.auto_modus = true;
        l.phase = s("automatik");
        l.bestes = basis::Json{{"daten", {{"name", "Apfelsaft naturtrüb 1 l"}, {"gtin", EAN.toStdString()}}}};
        l.preisnachweis = preisnachweis;
        l.dialog->setValue(0);
        uhr.zuruecksetzen_protokoll();
        p->_marktcheck_abschliessen_profil(l.token, s("Wechsel-kette – Nord"), l.seite, preis, QString(), nicht_verfuegbar);

        QCOMPARE(l.phase, s("auto_zwischen"));
        QVERIFY(!l.auto_modus);
        // The second of three list markets is done.
        QCOMPARE(l.dialog->value(), profile + 2);
        QCOMPARE(uhr.registrierte(), QList<int>{600});
        QVERIFY(l.treffer.isEmpty() && l.fehler.isEmpty() && l.nicht_verfuegbar.isEmpty());
        QCOMPARE(l.auto_treffer.size(), size_t(liste == 0 ? 1 : 0));
        QCOMPARE(l.auto_nicht_verfuegbar,
                 (liste == 1 ? QList<Eintrag>{{s("B"), s("Produkt gefunden, derzeit nicht verfügbar")}} : QList<Eintrag>()));
        QCOMPARE(l.auto_fehler, (liste == 2 ? QList<Eintrag>{{s("B"), s("kein Preis gefunden")}} : QList<Eintrag>()));
        if (liste == 0) {
            const basis::Json& fund = l.auto_treffer[0];
            QCOMPARE(basis::json_feld_text(fund, "markt"), s("B"));
            QCOMPARE(basis::json_feld_text(fund, "preis"), preis);
            const QString erkannt = marktpreis::_marktcheck_nachweis(l.bestes);
            QVERIFY(!erkannt.isEmpty());
            QCOMPARE(basis::json_feld_text(fund, "nachweis"),
                     preisnachweis.isEmpty() ? erkannt : erkannt + s(" · ") + preisnachweis);
        }
        // A second decision for the same page comes too late.
        p->_marktcheck_abschliessen_profil(l.token, s("Wechsel-kette – Nord"), l.seite, preis, QString(), nicht_verfuegbar);
        QCOMPARE(l.auto_treffer.size() + size_t(l.auto_fehler.size() + l.auto_nicht_verfuegbar.size()), size_t(1));
        p->_marktcheck_beenden(true);
    }

    // A load's time-out ends the list market that is still at work, under its name or, without
    // one, as "Unbekannter Markt"; once the market's outcome is filed (between two markets, or
    // while a chosen market is saved) it files nothing and starts no further market.
    void zeitlimit_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("modus");  // the outcome belongs to the list pass
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("markt");  // the failure filed; empty: none
        QTest::newRow("Markt lädt") << s("auto_laden") << false << s("B") << s("B");
        QTest::newRow("Markt lädt, ohne Namen") << s("auto_laden") << false << QString() << s("Unbekannter Markt");
        QTest::newRow("Wiedergabe") << s("auto_wiedergabe") << false << s("B") << s("B");
        QTest::newRow("Preisstellen") << s("preisstellen") << true << s("B") << s("B");
        QTest::newRow("zwischen zwei Märkten") << s("auto_zwischen") << false << s("B") << QString();
        QTest::newRow("Ergebnis notiert") << s("fertig") << true << s("B") << QString();
        QTest::newRow("Wahl wird gesichert") << s("auto_final_sichern") << true << s("B") << QString();
        QTest::newRow("Zuordnung wird gesichert") << s("zuordnung_sichern") << true << s("B") << QString();
    }
    void zeitlimit() {
        QFETCH(QString, phase);
        QFETCH(bool, modus);
        QFETCH(QString, ziel);
        QFETCH(QString, markt);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {s("A"), s("B"), s("C")}, 2));
        Marktpruefung* p = pruefung(*d);
        Marktlauf& l = lauf(*d);
        const int profile = int(l.profile.size());
        l.auto_ziel = ziel;
        l.auto_modus = modus;
        l.phase = phase;
        const int kennung = ++l.auto_kennung;
        l.dialog->setValue(0);
        uhr.zuruecksetzen_protokoll();
        p->_marktcheck_auto_timeout(l.token, l.seite, kennung);
        QVERIFY(p->laeuft());
        QCOMPARE(l.auto_index, 2);
        if (markt.isEmpty()) {
            QCOMPARE(l.phase, phase);
            QVERIFY(l.auto_fehler.isEmpty());
            QCOMPARE(l.dialog->value(), 0);
            QVERIFY(uhr.registrierte().isEmpty());
        } else {
            QCOMPARE(l.auto_fehler, (QList<Eintrag>{{markt, s("Zeitüberschreitung")}}));
            QCOMPARE(l.phase, s("auto_zwischen"));
            QVERIFY(!l.auto_modus);
            QCOMPARE(l.dialog->value(), profile + 2);
            // The next market follows from a timer of its own.
            QCOMPARE(uhr.registrierte(), QList<int>{0});
        }
        QVERIFY(l.fehler.isEmpty());
        l.phase = s("fertig");
        p->_marktcheck_beenden(true);
    }

    // The article page loaded once more after the switch goes on to the market's confirmation
    // only when it is still the product page; a shop that sends it elsewhere leaves the market
    // waiting for a later load or its time-out.
    void artikel_neu_geladen_data() {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("weiter");
        QTest::newRow("Produktseite") << PRODUKT << true;
        QTest::newRow("zur Startseite umgeleitet") << s("https://www.wechsel-kette.test/umzug") << false;
    }
    void artikel_neu_geladen() {
        QFETCH(QString, adresse);
        QFETCH(bool, weiter);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {s("A"), NORD, s("C")}, 2));
        Marktpruefung* p = pruefung(*d);
        Marktlauf& l = lauf(*d);
        l.adresse = adresse;
        l.auto_ziel = NORD;
        l.phase = s("auto_markt_gesetzt");
        const int kennung = ++l.auto_kennung;
        QSignalSpy geladen(l.seite.data(), &QWebEnginePage::loadFinished);
        uhr.zuruecksetzen_protokoll();
        p->_marktcheck_auto_artikel_neu_laden(l.token, l.seite, kennung);
        QCOMPARE(l.phase, s("auto_artikel_laden"));
        // The clock moves only until the load has started (its time-out is armed with it).
        QVERIFY(testbib::warten_bis([&] {
            if (!uhr.registrierte().contains(25000)) uhr.vorspulen(20);
            return geladen.count() > 0;
        }, 30000));
        QCOMPARE(geladen.first().first().toBool(), true);
        QCOMPARE(Marktpruefung::_marktcheck_ist_produktseite(l, l.seite), weiter);
        QCOMPARE(l.phase, weiter ? s("auto_artikel_warten") : s("auto_artikel_laden"));
        QCOMPARE(uhr.registrierte().contains(1100), weiter);
        QVERIFY(l.auto_fehler.isEmpty());
        if (!weiter) {
            // The reload's own time-out ends the market.
            uhr.vorspulen(25000);
            QCOMPARE(l.auto_fehler, (QList<Eintrag>{{NORD, s("Zeitüberschreitung")}}));
        }
        p->_marktcheck_beenden(true);
    }

    // The product-page test on a real page: the product address counts, the shop's start
    // page does not, and a page that is gone never does.
    // The whole check from its command: the saved profiles, then the shop's list read in a
    // temporary copy of the base profile, each list market switched to, confirmed and read;
    // the user chooses a list market, which is set once more, confirmed and kept as a lasting
    // profile assigned to the article; no training copy is left behind.
    void ganzer_durchgang() {
        basis::TestUhr uhr;
        Umgebung u;
        // A saved profile whose name shares nothing with the list's markets.
        QVERIFY(u.datenbank->profil_umbenennen(s("Wechsel-kette – Nord"), s("Wechsel-kette – Zentrale")));
        browser::ordnerzuordnung_aus(*u.datenbank);
        markttraining::rezept_speichern(*u.datenbank, s("wechsel-kette.test"), rezept()["schritte"], NORD);
        // The base profile needs a saved session to be copied from.
        const QString ablage = QDir(browser::speicherort(s("Standard"))).filePath(s("Local Storage"));
        QVERIFY(QDir().mkpath(ablage));
        {
            QFile probe(QDir(ablage).filePath(s("probe.txt")));
            QVERIFY(probe.open(QIODevice::WriteOnly));
            probe.write("standard");
        }
        auto d = neuer_dialog(u.datenbank.get());
        d->feld_url->setText(PRODUKT);
        marktpruefung::ergebniswahl_fabrik_setzen([this](QWidget*, const basis::Json& kandidaten, const Marktlauf& l) {
            angeboten = l;
            marktpruefung::Ergebniswahl wahl;
            for (const basis::Json& k : kandidaten)
                if (k["markt"] == basis::Json(NORD.toStdString())) wahl.fund = k;
            return wahl;
        });
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p && p->laeuft());
        QString temp;
        bool endauswahl = false;
        {
            // For the nested waits of the profile copy, which hold `treiben` up: quiet while
            // `treiben` itself moves the clock.
            testbib::Uhrantrieb antrieb(uhr, 20, [] { return !letzter_schritt.isValid() || letzter_schritt.elapsed() > 50; });
            QVERIFY(treiben(uhr, *p, [&](Marktlauf& l) {
                if (!l.temp_profil.isEmpty()) temp = l.temp_profil;
                endauswahl |= l.final_auswahl.has_value() && l.phase == s("auto_laden");
                return false;
            }, 150000));
        }
        QVERIFY2(!p->laeuft(), qPrintable(status(*d)));
        QVERIFY(angeboten);
        QCOMPARE(angeboten->auto_maerkte, (QStringList{NORD, SUED}));
        QCOMPARE(angeboten->auto_treffer.size(), size_t(1));
        QCOMPARE(angeboten->auto_fehler.size(), 1);
        QVERIFY(endauswahl);
        QCOMPARE(temp, s("Schulung – Artikelsuche"));

        const QString neu = s("Wechsel-Kette – Markt Nord");
        QVERIFY2(u.datenbank->profilnamen().contains(neu), qPrintable(u.datenbank->profilnamen(true).join(u'|')));
        for (const QString& name : u.datenbank->profilnamen(true)) QVERIFY(!name.startsWith(s("Schulung – ")));
        QCOMPARE(d->feld_profil->currentData().toString(), neu);
        QVERIFY(u.datenbank->profil_ordner(neu).startsWith(s("browser_schulung")));
        QCOMPARE(antworten->gefragt().last().titel, s("Passender Markt übernommen"));
        QVERIFY(antworten->gefragt().last().text.startsWith(s("Der gewählte Dropdown-Markt „Markt Nord“")));
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["ausgewaehlter_markt"] == basis::Json(NORD.toStdString()));
    }

    void produktseite_echt() {
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get());
        QVERIFY(listenpass(*d, u, {s("A")}, 0));
        Marktlauf& l = lauf(*d);
        QPointer<QWebEnginePage> seite = l.seite;
        QVERIFY(testbib::laden(*seite, QUrl(PRODUKT + s("?markt=1#oben"))));
        QVERIFY(Marktpruefung::_marktcheck_ist_produktseite(l, seite));
        QVERIFY(testbib::laden(*seite, QUrl(s("https://www.wechsel-kette.test/"))));
        QVERIFY(!Marktpruefung::_marktcheck_ist_produktseite(l, seite));
        pruefung(*d)->_marktcheck_seite_entsorgen(l);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!seite);
        QVERIFY(!Marktpruefung::_marktcheck_ist_produktseite(l, seite));
        pruefung(*d)->_marktcheck_beenden(true);
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarktlisteWechsel)
#include "test_web_marktliste_wechsel.moc"
