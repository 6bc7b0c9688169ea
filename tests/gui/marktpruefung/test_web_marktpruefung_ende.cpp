// The end of a market check and what follows it, against a fixture retailer on the test
// clock: the finds button and the early choice, the outcomes (a recognised product without a
// clear price, one or several price finds, nothing found with the delisting warning or the
// list of reasons), the assignment of a profile to the article, the chosen market set again
// and adopted (a saved profile, or the run's temporary profile kept), the removal of the
// temporary profile, and taking up an interrupted run.
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/marktpruefung_umfeld.h"
#include "bib/pumpen.h"
#include "bib/weiterleitung.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/bericht.h"
#include "marktpruefung/ergebniswahl.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/fortsetzung.h"
#include "marktpruefung/marktpruefung.h"
#include "picker/artikeldialog.h"
#include "rueckfrage/rueckfrage.h"
#include "theme/statuszeile.h"
#include "websuche_fenster/websuche_fenster.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <utility>

using marktpruefung::Eintrag;
using marktpruefung::Marktlauf;
using marktpruefung::Marktpruefung;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.ende-kette.test");
const QString NORD = s("Ende-kette – Nord");
const QString SUED = s("Ende-kette – Süd");
const QString EAN = s("4012345678901");

QString adresse(const char* pfad) { return s("https://www.ende-kette.test") + s(pfad); }

struct Umgebung {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    explicit Umgebung(const QStringList& profile = {NORD, SUED}) {
        datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/marktende.db")));
        for (const QString& p : profile) datenbank->profil_anlegen(p);
        browser::ordnerzuordnung_aus(*datenbank);
    }
    qint64 quelle(const QString& url, const QString& profil = s("Standard")) {
        datenbank->con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, bezeichnung, url, browserprofil) VALUES ('1', 'Apfelsaft', ?, ?)",
            {url, profil});
        datenbank->con.commit();
        return *db::als_ganz(datenbank->con.erste(u"SELECT max(id) FROM artikel")->wert(0));
    }
};

basis::Json preisfelder() {
    return basis::json_lesen(R"([{"name":"Preis","selektor":"#preis","selektor_alt":[],"ist_preis":true,"wert":"9,99"}])");
}

std::unique_ptr<ArtikelDialog> neuer_dialog(db::Datenbank* datenbank, const QString& url,
                                            std::optional<qint64> artikel = std::nullopt) {
    ArtikelDialog::Vorgaben v;
    v.dunkel = false;
    v.datenbank = datenbank;
    v.felder = preisfelder();
    if (artikel) v.artikel = datenbank->artikel(*artikel);
    auto d = std::make_unique<ArtikelDialog>(v);
    d->feld_url->setText(url);
    d->feld_ean->setText(EAN);
    return d;
}

// Drives a run on the test clock until `ziel` holds or the run has ended: loads and scripts
// take real time, the waits between them run on the clock, in steps short against the 25 s
// time-outs; while the run loads a page the clock keeps to real time (see testbib::pumpen).
template <typename F>
bool treiben(basis::TestUhr& uhr, Marktpruefung& p, F ziel, int grenze_ms = 60000) {
    testbib::Pumpart art;
    art.zeit_ms = grenze_ms;
    art.schritt = 100;
    art.laedt = [&p] {
        if (!p.laeuft()) return false;
        const QString phase = p.lauf()->phase;
        return phase == s("laden") || phase == s("final_profil_laden");
    };
    return testbib::pumpen(uhr, [&] { return !p.laeuft() || ziel(); }, art);
}

// The prompts of the script service, but the first box titled `titel` stays open for a turn
// of its own event loop, in which `waehrend` runs (what a user does meanwhile); then it takes
// its answer from the script service's queue, after any box asked inside that turn.
class OffeneFrage final : public testbib::Weiterleitung {
public:
    OffeneFrage(testbib::Antworten& antworten, QString titel, std::function<void()> waehrend)
        : Weiterleitung(antworten, &antworten), titel_(std::move(titel)), waehrend_(std::move(waehrend)) {}

    QMessageBox::StandardButton meldung(QWidget* eltern, const rueckfrage::Meldung& m) override {
        if (m.titel == titel_ && waehrend_) {
            QEventLoop schleife;
            QTimer::singleShot(0, &schleife, [&] {
                std::exchange(waehrend_, {})();
                schleife.quit();
            });
            schleife.exec();
        }
        return Weiterleitung::meldung(eltern, m);
    }

private:
    QString titel_;
    std::function<void()> waehrend_;
};

QList<Eintrag> eintraege(const QStringList& paare) {
    QList<Eintrag> liste;
    for (const QString& paar : paare) liste.append({paar.section(u'|', 0, 0), paar.section(u'|', 1)});
    return liste;
}

}  // namespace

class TestWebMarktpruefungEnde : public QObject {
    Q_OBJECT

    // The check, once its profiles' caches are changed and its first market is under way.
    static Marktpruefung* pruefung(ArtikelDialog& d) {
        Marktpruefung* p = d._marktpruefung;
        if (p && p->laeuft()) testbib::warten_bis([p] { return !p->laeuft() || p->lauf()->begonnen; });
        return p;
    }
    static Marktlauf& lauf(ArtikelDialog& d) { return *d._marktpruefung->_marktcheck; }
    static QString status(ArtikelDialog& d) { return d.status_titel->text(); }
    // The kind of the status line, told by the colour it was given.
    static QString status_art(ArtikelDialog& d) {
        for (const QString& art : {s("gut"), s("warnung"), s("neutral")}) {
            QLabel probe;
            theme::status_melden(nullptr, &probe, d.farben, QString(), art);
            if (probe.styleSheet() == d.status_titel->styleSheet()) return art;
        }
        return {};
    }

    // A run that stays in its first load (the page answers late, the clock stands), so a test
    // can put finds into it and end it.
    static bool stehender_lauf(ArtikelDialog& d) {
        d._profile_pruefen();
        return pruefung(d) && pruefung(d)->laeuft();
    }

    std::unique_ptr<testbib::Marktpruefungsumfeld> umfeld;
    testbib::Antworten* antworten = nullptr;

private slots:
    void initTestCase() {
        // The product's page: the price element and the product data the recogniser reads.
        testbib::testweb().handler(HOST, s("/produkt/apfelsaft-naturtrueb-1-l"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<html><head><script type=\"application/ld+json\">{\"@context\":\"https://schema.org\","
                  "\"@type\":\"Product\",\"name\":\"Apfelsaft naturtrüb 1 l\",\"gtin13\":\"4012345678901\","
                  "\"offers\":{\"@type\":\"Offer\",\"price\":\"1.29\",\"priceCurrency\":\"EUR\"}}</script></head>"
                  "<body><h1>Apfelsaft naturtrüb 1 l</h1><span id=\"preis\">1,29 €</span></body></html>"));
        });
        testbib::testweb().handler(HOST, s("/haengt"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<p>spät</p>"));
            antwort.verzoegerung_ms = 8000;
            return antwort;
        });
        testbib::testweb().handler(HOST, s("/kaputt"), [](const testbib::Anfrage&) {
            testbib::Antwort antwort;
            antwort.abbrechen = true;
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
        websuche_fenster::lauf_setzen({});
    }

    // --- finds button and early choice --------------------------------------------------

    void fundknopf_folgt_den_funden_data() {
        QTest::addColumn<QStringList>("treffer");
        QTest::addColumn<int>("auto_treffer");
        QTest::addColumn<QString>("text");  // empty: hidden
        QTest::newRow("keine") << QStringList() << 0 << QString();
        QTest::newRow("einer") << QStringList{NORD + s("|1,29 EUR")} << 0 << s("1 gefundenen Markt jetzt auswählen …");
        QTest::newRow("drei, zwei aus der Marktliste")
            << QStringList{NORD + s("|1,29 EUR")} << 2 << s("3 gefundene Märkte jetzt auswählen …");
    }
    void fundknopf_folgt_den_funden() {
        QFETCH(QStringList, treffer);
        QFETCH(int, auto_treffer);
        QFETCH(QString, text);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.treffer = eintraege(treffer);
        for (int i = 0; i < auto_treffer; ++i)
            l.auto_treffer.push_back({{"markt", "Markt " + std::to_string(i)}, {"preis", "1,00 EUR"}, {"verfuegbar", true}});
        pruefung(*d)->_marktcheck_fundknopf_aktualisieren(l);
        QPushButton* knopf = l.fundknopf;
        QVERIFY(knopf);
        QCOMPARE(knopf->isVisibleTo(l.dialog), !text.isEmpty());
        QCOMPARE(knopf->isEnabled(), !text.isEmpty());
        if (!text.isEmpty()) QCOMPARE(knopf->text(), text);

        // Without a find the early end changes nothing; with one it ends the rest at once. A
        // list pass under way falls silent: the early end raises its run mark, and so does the
        // comparison it offers.
        const int token = l.token;
        const int kennung = l.auto_kennung;
        QPointer<QWebEnginePage> seite = l.seite;
        l.auto_modus = auto_treffer > 0;
        std::optional<int> kennung_beim_vergleich;
        marktpruefung::ergebniswahl_fabrik_setzen([&](QWidget*, const basis::Json&, const Marktlauf& offen) {
            kennung_beim_vergleich = offen.auto_modus ? -1 : offen.auto_kennung;
            return marktpruefung::Ergebniswahl{};
        });
        pruefung(*d)->_marktcheck_funde_jetzt_waehlen();
        if (text.isEmpty()) {
            QVERIFY(pruefung(*d)->laeuft());
            QCOMPARE(lauf(*d).token, token);
            QCOMPARE(lauf(*d).auto_kennung, kennung);
            pruefung(*d)->_marktcheck_beenden(true);
            return;
        }
        QVERIFY(!pruefung(*d)->laeuft());
        QCOMPARE(kennung_beim_vergleich, std::optional<int>(kennung + 2));
        // Raised by the early end, before the comparison is offered, and by the end itself.
        QCOMPARE(pruefung(*d)->_marktcheck_token, token + 3);
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("vorzeitig_beendet"));
        // The page's late load, and the old run's time-out, find nothing to act on.
        uhr.vorspulen(30000);
        QVERIFY(!pruefung(*d)->laeuft());
        QCOMPARE(marktpruefung::marktcheck_berichte_lesen(*u.datenbank).size(), size_t(1));
    }

    // --- outcomes after the run -----------------------------------------------------------

    // Saved profiles only: a recognised product without a clear price is assigned after a
    // question; price finds are assigned (asked when there are several).
    void ergebnis_data() {
        QTest::addColumn<QStringList>("treffer");
        QTest::addColumn<QStringList>("ohne_preis");
        QTest::addColumn<QString>("auswahl");  // answer of a list choice; "-" cancels; "" none asked
        QTest::addColumn<int>("knopf");        // answer of a box with own buttons; -2 none asked
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("profil");   // the profile the dialog uses afterwards
        QTest::addColumn<QStringList>("titel");  // boxes asked, in order

        const QString unklar = s("Produktseite erkannt, aber kein eindeutiger Preis gefunden");
        const QString erkannt = s("Produktseite erkannt – Preis noch unklar");
        QTest::newRow("ein Profil ohne Preis, zugewiesen")
            << QStringList() << QStringList{NORD + u'|' + unklar} << QString() << 0
            << s("Marktprofil zugewiesen: ") + NORD + s(" – Produkt erkannt, Preis derzeit nicht eindeutig lesbar.")
            << s("warnung") << NORD << QStringList{erkannt};
        QTest::newRow("ein Profil ohne Preis, nicht zugewiesen")
            << QStringList() << QStringList{NORD + u'|' + unklar} << QString() << 1
            << s("Marktprüfung beendet; Zuordnung nicht geändert.") << s("neutral") << s("Standard")
            << QStringList{erkannt};
        QTest::newRow("ein Profil ohne Preis, Escape")
            << QStringList() << QStringList{NORD + u'|' + unklar} << QString() << -1
            << s("Marktprüfung beendet; Zuordnung nicht geändert.") << s("neutral") << s("Standard")
            << QStringList{erkannt};
        QTest::newRow("zwei gleich beschriftet: das erste")
            << QStringList() << QStringList{NORD + u'|' + unklar, NORD + u'|' + unklar, SUED + u'|' + unklar}
            << NORD + s("  ·  ") + unklar << -2
            << s("Marktprofil zugewiesen: ") + NORD + s(" – Produkt erkannt, Preis derzeit nicht eindeutig lesbar.")
            << s("warnung") << NORD << QStringList{erkannt};
        QTest::newRow("mehrere ohne Preis, abgebrochen")
            << QStringList() << QStringList{NORD + u'|' + unklar, SUED + u'|' + unklar} << s("-") << -2
            << s("Marktprüfung beendet; Zuordnung nicht geändert.") << s("neutral") << s("Standard")
            << QStringList{erkannt};
        QTest::newRow("ein Preisfund")
            << QStringList{SUED + s("|1,49 EUR")} << QStringList{NORD + u'|' + unklar} << QString() << -2
            << s("1 passendes Marktprofil gefunden. Ausgewählt: ") + SUED << s("gut") << SUED
            << QStringList{s("Passender Markt gefunden")};
        QTest::newRow("zwei Preisfunde, der zweite gewählt")
            << QStringList{NORD + s("|1,29 EUR"), SUED + s("|")} << QStringList() << SUED << -2
            << s("2 passende Marktprofile gefunden. Ausgewählt: ") + SUED << s("gut") << SUED
            << QStringList{s("Passende Märkte gefunden")};
        QTest::newRow("zwei Preisfunde, abgebrochen")
            << QStringList{NORD + s("|1,29 EUR"), SUED + s("|1,49 EUR")} << QStringList() << s("-") << -2
            << s("Marktprüfung beendet; Auswahl nicht geändert.") << s("neutral") << s("Standard")
            << QStringList{s("Passende Märkte gefunden")};
    }
    void ergebnis() {
        QFETCH(QStringList, treffer);
        QFETCH(QStringList, ohne_preis);
        QFETCH(QString, auswahl);
        QFETCH(int, knopf);
        QFETCH(QString, meldung);
        QFETCH(QString, art);
        QFETCH(QString, profil);
        QFETCH(QStringList, titel);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        lauf(*d).treffer = eintraege(treffer);
        lauf(*d).nicht_verfuegbar = eintraege(ohne_preis);
        if (!auswahl.isEmpty()) antworten->auswahl(auswahl == s("-") ? std::nullopt : std::optional<QString>(auswahl));
        if (knopf != -2) antworten->knopf_nummer(knopf);
        QPointer<marktpruefung::MarktPruefDialog> fortschritt = lauf(*d).dialog;

        pruefung(*d)->_marktcheck_beenden(false);
        QVERIFY(!pruefung(*d)->laeuft());
        QCOMPARE(status(*d), meldung);
        QCOMPARE(status_art(*d), art);
        QCOMPARE(d->feld_profil->currentData().toString(), profil);
        QStringList gefragt;
        for (const auto& frage : antworten->gefragt()) gefragt << frage.titel;
        QCOMPARE(gefragt, titel);
        // The run was over before anything was asked: buttons back, progress gone.
        QVERIFY(d->btn_profile_pruefen->isEnabled());
        QVERIFY(testbib::warten_bis([&] { return !fortschritt; }));
    }

    // Nothing found anywhere: with enough markets of the list that showed no product page,
    // the delisting warning; otherwise the reasons of every market.
    void nichts_gefunden_data() {
        QTest::addColumn<int>("maerkte");
        QTest::addColumn<QStringList>("gruende");  // of the list markets, in order
        QTest::addColumn<bool>("gespeichert");     // the article is stored
        QTest::addColumn<QString>("erwartet");     // "warnung" or "bericht"
        QTest::addColumn<QStringList>("knoepfe");

        const QStringList drei{s("Neue Produktadresse suchen …"), s("Artikel deaktivieren"), s("Schließen")};
        const QStringList zwei{s("Neue Produktadresse suchen …"), s("Schließen")};
        const QStringList faelle{s("Produktseite nicht gefunden"), s("PRODUKT NICHT GEFUNDEN (404)"),
                                 s("Shop: product page not found"), s("Product not found"),
                                 s("produktseite nicht gefunden")};
        QTest::newRow("5 von 5, jede Schreibweise") << 5 << faelle << true << s("warnung") << drei;
        QTest::newRow("4 von 5") << 5 << (faelle.mid(0, 4) << s("Zeitüberschreitung")) << true << s("bericht")
                                 << QStringList();
        QTest::newRow("4 von 4") << 4 << faelle.mid(0, 4) << true << s("bericht") << QStringList();
        QStringList acht = faelle + faelle.mid(0, 3);
        QTest::newRow("10 mit 8") << 10 << (acht + QStringList{s("x"), s("y")}) << true << s("warnung") << drei;
        QTest::newRow("10 mit 7") << 10 << (acht.mid(0, 7) + QStringList{s("x"), s("y"), s("z")}) << true
                                  << s("bericht") << QStringList();
        QTest::newRow("8 mit 6, neuer Artikel") << 8 << (acht.mid(0, 6) + QStringList{s("x"), s("y")}) << false
                                               << s("warnung") << zwei;
    }
    void nichts_gefunden() {
        QFETCH(int, maerkte);
        QFETCH(QStringList, gruende);
        QFETCH(bool, gespeichert);
        QFETCH(QString, erwartet);
        QFETCH(QStringList, knoepfe);
        basis::TestUhr uhr;
        Umgebung u;
        std::optional<qint64> id;
        if (gespeichert) id = u.quelle(adresse("/haengt"));
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), id);
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.auto_scan_gestartet = true;
        for (int i = 0; i < maerkte; ++i) l.auto_maerkte << QStringLiteral("Markt %1").arg(i + 1);
        for (int i = 0; i < gruende.size(); ++i) l.auto_fehler.append({l.auto_maerkte.at(i), gruende.at(i)});
        antworten->knopf_nummer(int(knoepfe.size()) - 1);  // "Schließen"

        pruefung(*d)->_marktcheck_beenden(false);
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& frage = antworten->gefragt().first();
        if (erwartet == s("warnung")) {
            QCOMPARE(frage.titel, s("Produkt vermutlich nicht mehr gelistet"));
            QCOMPARE(frage.knoepfe, knoepfe);
            QCOMPARE(frage.vorgabe_knopf, int(knoepfe.size()) - 1);  // Return closes
            QVERIFY(frage.text.startsWith(QStringLiteral("Die Marktprüfung hat funktioniert: %1 Betriebe").arg(maerkte)));
            QVERIFY(!frage.text.contains(s("nicht eindeutig bestätigt")));
            QCOMPARE(status(*d), s("Marktprüfung abgeschlossen: Artikel vermutlich ausgelistet oder Produktadresse "
                                   "geändert."));
        } else {
            QCOMPARE(frage.titel, s("Keine passenden Märkte gefunden"));
            QVERIFY(frage.text.startsWith(s("In keinem gespeicherten oder temporär geprüften Markt")));
            QVERIFY(!status(*d).contains(u'\n'));
        }
        QCOMPARE(status_art(*d), s("warnung"));
        // Nothing of the article changed.
        if (id) QCOMPARE(db::als_ganz(u.datenbank->artikel(*id)->wert(u"aktiv")), std::optional<qint64>(1));
    }

    // The warning's buttons: deactivating writes only `aktiv`; the search opens once the end
    // of the check has returned, and never for a dialog that went meanwhile; a reason that the
    // chosen market was not confirmed adds its count.
    void auslistung_knoepfe_data() {
        QTest::addColumn<int>("knopf");
        QTest::addColumn<bool>("dialog_weg");
        QTest::newRow("deaktivieren") << 1 << false;
        QTest::newRow("suchen") << 0 << false;
        QTest::newRow("suchen, Dialog geschlossen") << 0 << true;
    }
    void auslistung_knoepfe() {
        QFETCH(int, knopf);
        QFETCH(bool, dialog_weg);
        basis::TestUhr uhr;
        Umgebung u;
        const qint64 id = u.quelle(adresse("/haengt"));
        const auto vorher = u.datenbank->artikel(id);
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), id);
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.auto_scan_gestartet = true;
        for (int i = 0; i < 6; ++i) {
            l.auto_maerkte << QStringLiteral("Markt %1").arg(i + 1);
            l.auto_fehler.append({l.auto_maerkte.last(), i < 2 ? s("Produkt nicht gefunden; Markt nicht bestätigt")
                                                                 : s("Produktseite nicht gefunden")});
        }
        int suchen = 0;
        websuche_fenster::lauf_setzen([&](const websuche_fenster::Vorgaben&) {
            ++suchen;
            return websuche_fenster::Ergebnis{};
        });
        antworten->knopf_nummer(knopf);
        pruefung(*d)->_marktcheck_beenden(false);
        QVERIFY(antworten->gefragt().first().text.contains(
            s("\n\nBei 2 Betrieben konnte zusätzlich der gewählte Markt nicht eindeutig bestätigt werden.")));
        QCOMPARE(suchen, 0);
        if (knopf == 1) {
            QCOMPARE(status(*d), s("Artikel deaktiviert. Vorhandene Daten und der Preisverlauf bleiben erhalten."));
            const auto nachher = u.datenbank->artikel(id);
            QCOMPARE(db::als_ganz(nachher->wert(u"aktiv")), std::optional<qint64>(0));
            for (const char* spalte : {"url", "bezeichnung", "browserprofil", "eigene_nummer"})
                QCOMPARE(db::als_text(nachher->wert(QString::fromUtf8(spalte))),
                         db::als_text(vorher->wert(QString::fromUtf8(spalte))));
            return;
        }
        if (dialog_weg) d.reset();
        uhr.vorspulen(0);
        QCOMPARE(suchen, dialog_weg ? 0 : 1);
        if (!dialog_weg) QCOMPARE(db::als_ganz(u.datenbank->artikel(id)->wert(u"aktiv")), std::optional<qint64>(1));
    }

    // The list of reasons: at most 8 lines and a count of the rest; the status line is one line.
    void nichts_gefunden_bericht_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("ende");
        QTest::newRow("keiner") << 0 << s("gefunden.");
        QTest::newRow("acht") << 8 << s("• Profil 8: Grund 8");
        QTest::newRow("zehn") << 10 << s("• Profil 8: Grund 8\n• … und 2 weitere");
    }
    void nichts_gefunden_bericht() {
        QFETCH(int, anzahl);
        QFETCH(QString, ende);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        for (int i = 1; i <= anzahl; ++i)
            lauf(*d).fehler.append({QStringLiteral("Profil %1").arg(i), QStringLiteral("Grund %1").arg(i)});
        pruefung(*d)->_marktcheck_beenden(false);
        const QString text = antworten->gefragt().first().text;
        QVERIFY(text.startsWith(s("In keinem gespeicherten Marktprofil wurde ein eindeutig lesbarer Produktpreis "
                                  "gefunden.")));
        QVERIFY2(text.endsWith(ende), qPrintable(text));
        QCOMPARE(text.count(s("\n• Profil")), std::min(anzahl, 8));
        QString zeile = text;
        QCOMPARE(status(*d), zeile.replace(u'\n', s("  ")));
    }

    // --- assigning a profile ---------------------------------------------------------------

    void profil_zuweisen_data() {
        QTest::addColumn<bool>("gespeichert");
        QTest::addColumn<QString>("gespeicherte_url");
        QTest::addColumn<QString>("profil");
        QTest::addColumn<bool>("ergebnis");
        QTest::addColumn<bool>("geschrieben");
        QTest::newRow("gespeichert, gleiche Adresse") << true << adresse("/haengt") << SUED << true << true;
        QTest::newRow("gespeichert, Adresse im Dialog geändert") << true << adresse("/alt") << SUED << true << false;
        QTest::newRow("neuer Artikel") << false << QString() << SUED << true << false;
        QTest::newRow("Profil nicht in der Liste") << true << adresse("/haengt") << s("Gibt es nicht") << false << false;
    }
    void profil_zuweisen() {
        QFETCH(bool, gespeichert);
        QFETCH(QString, gespeicherte_url);
        QFETCH(QString, profil);
        QFETCH(bool, ergebnis);
        QFETCH(bool, geschrieben);
        basis::TestUhr uhr;
        Umgebung u;
        std::optional<qint64> id;
        if (gespeichert) id = u.quelle(gespeicherte_url, NORD);
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"), id);
        QSignalSpy zugeordnet(d.get(), &ArtikelDialog::marktZugeordnet);
        const QString abbruch_vorher = d->btn_abbruch ? d->btn_abbruch->text() : QString();
        const QString profil_vorher = d->feld_profil->currentData().toString();
        Marktlauf l;
        l.adresse = adresse("/haengt") + s("  ");
        QCOMPARE(pruefung_fuer(*d)->_marktcheck_profil_zuweisen(profil, l), ergebnis);
        if (!ergebnis) {
            QCOMPARE(d->feld_profil->currentData().toString(), profil_vorher);
            QVERIFY(l.ausgewaehlter_markt.isEmpty());
            QCOMPARE(zugeordnet.count(), 0);
            return;
        }
        QCOMPARE(d->feld_profil->currentData().toString(), profil);
        QCOMPARE(l.ausgewaehlter_markt, profil);
        // Values read in another market no longer apply.
        QCOMPARE(d->felder[0]["wert"].get<std::string>(), std::string());
        QCOMPARE(l.zuordnung_gespeichert, geschrieben);
        QCOMPARE(zugeordnet.count(), geschrieben ? 1 : 0);
        if (id)
            QCOMPARE(db::als_text(u.datenbank->artikel(*id)->wert(u"browserprofil")), geschrieben ? profil : NORD);
        if (geschrieben) {
            QCOMPARE(zugeordnet.first().first().toInt(), int(*id));
            QCOMPARE(d->btn_abbruch->text(), s("Schließen"));
        } else if (d->btn_abbruch) {
            QCOMPARE(d->btn_abbruch->text(), abbruch_vorher);
        }
    }

    // --- the temporary profile of the run ---------------------------------------------------

    // Kept: renamed after shop and market with a free number, its folder unchanged, noted,
    // offered in the profile box and assigned. Refused: a box, the reason kept, nothing changed.
    // Only a training copy by name and by folder is kept; either alone is not enough.
    void temp_profil_uebernehmen_data() {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("ordner_vorgabe");  // the row's folder; empty: as made
        QTest::addColumn<bool>("von_artikel_benutzt");
        QTest::addColumn<QString>("neu");  // empty: refused
        QTest::newRow("frei mit Nummer 3") << s("Schulung – Ende-kette") << QString() << false
                                           << s("Ende-Kette – Markt Nord 3");
        QTest::newRow("von einem Artikel benutzt") << s("Schulung – Ende-kette") << QString() << true << QString();
        QTest::newRow("keine Schulungskopie") << s("Ende-kette Kopie") << QString() << false << QString();
        QTest::newRow("Schulungsname, gewöhnlicher Ordner")
            << s("Schulung – Ende-kette") << s("browser_ende_kette") << false << QString();
        QTest::newRow("Schulungsordner, gewöhnlicher Name")
            << s("Ende-kette Kopie") << s("browser_schulung_ende_kette") << false << QString();
        QTest::newRow("Zeile fehlt") << s("Schulung – weg") << QString() << false << QString();
    }
    void temp_profil_uebernehmen() {
        QFETCH(QString, temp);
        QFETCH(QString, ordner_vorgabe);
        QFETCH(bool, von_artikel_benutzt);
        QFETCH(QString, neu);
        basis::TestUhr uhr;
        Umgebung u({NORD, s("ENDE-KETTE – markt nord"), s("ende-kette – Markt Nord 2")});
        if (temp != s("Schulung – weg")) u.datenbank->profil_anlegen(temp);
        if (!ordner_vorgabe.isEmpty()) {
            u.datenbank->con.ausfuehren(u"UPDATE browserprofil SET ordner = ? WHERE name = ?", {ordner_vorgabe, temp});
            u.datenbank->con.commit();
            QCOMPARE(u.datenbank->profil_ordner(temp), ordner_vorgabe);
        }
        if (von_artikel_benutzt) u.quelle(adresse("/anderes"), temp);
        browser::ordnerzuordnung_aus(*u.datenbank);
        const QString ordner = u.datenbank->profil_ordner(temp);
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        Marktlauf l;
        l.adresse = adresse("/haengt");
        l.temp_profil = temp;
        const basis::Json fund{{"markt", "Markt  Nord"}, {"vorhanden", false}, {"verfuegbar", true}};
        const bool ok = pruefung_fuer(*d)->_marktcheck_auto_fund_uebernehmen(l, fund);
        QCOMPARE(ok, !neu.isEmpty());
        if (ok) QCOMPARE(l.ausgewaehlter_markt, neu);
        if (neu.isEmpty()) {
            QCOMPARE(antworten->gefragt().size(), 1);
            QCOMPARE(antworten->gefragt().first().titel, s("Profil nicht angelegt"));
            QCOMPARE(l.zuordnungsfehler,
                     s("Die geprüfte temporäre Sitzung konnte nicht als Marktprofil übernommen werden."));
            QCOMPARE(l.temp_profil, temp);
            QCOMPARE(d->feld_profil->currentData().toString(), s("Standard"));
            // Nothing renamed: the copy stays under its name for the end of the check.
            QCOMPARE(u.datenbank->profilnamen(true).contains(temp), temp != s("Schulung – weg"));
            return;
        }
        QVERIFY(l.temp_profil.isEmpty());
        QVERIFY(!u.datenbank->profilnamen(true).contains(temp));
        QCOMPARE(u.datenbank->profil_ordner(neu), ordner);
        QVERIFY(ordner.startsWith(s("browser_schulung")));
        QCOMPARE(browser::ordnerzuordnung().at(neu), ordner);
        QVERIFY(u.datenbank->profilnamen().contains(neu));  // no longer internal
        QCOMPARE(d->feld_profil->currentData().toString(), neu);
        QCOMPARE(l.ausgewaehlter_markt, neu);
        QCOMPARE(status(*d), s("Gefundenes Marktprofil angelegt und im Artikel ausgewählt: ") + neu +
                                 s(". Den Artikel anschließend speichern."));
        bool notiz = false;
        for (const db::Zeile& z : u.datenbank->profile(true))
            if (db::als_text(z[u"name"]) == neu)
                notiz = db::als_text(z[u"beschreibung"]) == s("Bei der Artikelsuche bestätigt: Markt  Nord");
        QVERIFY(notiz);
    }

    // Removed at the end: its browser state, row and folder entry; nothing without one.
    void temp_profil_aufraeumen() {
        basis::TestUhr uhr;
        Umgebung u;
        const QString temp = s("Schulung – Ende-kette 7");
        u.datenbank->profil_anlegen(temp);
        browser::ordnerzuordnung_aus(*u.datenbank);
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        Marktlauf l;
        pruefung_fuer(*d)->_marktcheck_temp_profil_aufraeumen(&l);
        pruefung_fuer(*d)->_marktcheck_temp_profil_aufraeumen(nullptr);
        QVERIFY(u.datenbank->profilnamen(true).contains(temp));
        l.temp_profil = temp;
        pruefung_fuer(*d)->_marktcheck_temp_profil_aufraeumen(&l);
        QVERIFY(l.temp_profil.isEmpty());
        QVERIFY(!u.datenbank->profilnamen(true).contains(temp));
        QVERIFY(!browser::ordnerzuordnung().count(temp));
        QVERIFY(u.datenbank->profilnamen(true).contains(NORD));
    }

    // --- the chosen market set again -----------------------------------------------------

    // A saved profile's find opens in that profile; cancelling is ignored meanwhile; a page
    // that does not load in time ends the take-over with a warning, the article keeps its
    // profile, and the comparison is not offered again.
    void auswahl_zeitueberschreitung() {
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktpruefung* p = pruefung(*d);
        Marktlauf& l = lauf(*d);
        l.vorzeitig_beendet = true;
        l.treffer = eintraege({SUED + s("|1,49 EUR")});
        const int kennung = l.auto_kennung;
        const basis::Json fund{{"markt", SUED.toStdString()}, {"vorhanden", true}, {"profil", ""}};
        QVERIFY(!p->_marktcheck_auto_auswahl_starten(l, basis::Json::object()));
        QVERIFY(!p->_marktcheck_auto_auswahl_starten(l, basis::Json{{"markt", "Neu"}, {"vorhanden", false}}));
        QVERIFY(p->_marktcheck_auto_auswahl_starten(l, fund));
        QCOMPARE(l.phase, s("final_profil_laden"));
        QCOMPARE(l.auto_kennung, kennung + 1);
        QCOMPARE(l.auto_ziel, SUED);
        QCOMPARE(l.seite->profile(), browser::profil(SUED));
        QVERIFY(!l.dialog->abbruchErlaubt());
        QCOMPARE(l.dialog->labelText(), s("Gewählter Markt wird sicher erneut eingestellt und erst danach übernommen …\n") + SUED);

        p->_marktcheck_beenden(true);
        QVERIFY(p->laeuft());
        // The load waits for the retailer's next slot; its time-out counts from the load.
        uhr.vorspulen(1250);
        uhr.vorspulen(24999);
        QVERIFY(p->laeuft());
        uhr.vorspulen(1);
        QVERIFY(!p->laeuft());
        QCOMPARE(antworten->gefragt().first().titel, s("Gewählten Markt nicht übernommen"));
        QVERIFY(antworten->gefragt().first().text.contains(s(": Zeitüberschreitung. Das bisherige")));
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(status(*d), s("Marktvergleich beendet; Marktzuordnung nicht geändert."));
        QCOMPARE(d->feld_profil->currentData().toString(), s("Standard"));
        QCOMPARE(marktpruefung::marktcheck_berichte_lesen(*u.datenbank).size(), size_t(1));
    }

    // A retailer paused by the account protection (a security page in this run or another):
    // the chosen market cannot be loaded again, so the end goes on at once with a warning and
    // one report, the article keeps its profile, and the dialog closes again.
    void auswahl_bei_pausiertem_haendler() {
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        d->show();
        QVERIFY(stehender_lauf(*d));
        Marktpruefung* p = pruefung(*d);
        Marktlauf& l = lauf(*d);
        l.vorzeitig_beendet = true;
        l.treffer = eintraege({SUED + s("|1,49 EUR")});
        QVERIFY(kontoschutz::instanz().sperre_melden(l.adresse, s("captcha")));
        int gefragt = 0;
        marktpruefung::ergebniswahl_fabrik_setzen([&](QWidget*, const basis::Json& kandidaten, const Marktlauf&) {
            ++gefragt;
            marktpruefung::Ergebniswahl wahl;
            for (const basis::Json& k : kandidaten)
                if (k["markt"] == basis::Json(SUED.toStdString())) wahl.fund = k;
            return wahl;
        });
        p->_marktcheck_beenden(false);
        marktpruefung::ergebniswahl_fabrik_setzen({});
        QCOMPARE(gefragt, 1);
        QVERIFY(!p->laeuft());
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().titel, s("Gewählten Markt nicht übernommen"));
        QVERIFY2(antworten->gefragt().first().text.contains(s("Kontoschutz: Händlerprüfung lokal pausiert")),
                 qPrintable(antworten->gefragt().first().text));
        QCOMPARE(status(*d), s("Marktvergleich beendet; Marktzuordnung nicht geändert."));
        QCOMPARE(d->feld_profil->currentData().toString(), s("Standard"));
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("vorzeitig_beendet"));
        QVERIFY(QString::fromStdString(berichte[0]["zuordnungsfehler"].get<std::string>()).contains(s("Kontoschutz")));
        uhr.vorspulen(60000);
        QCOMPARE(marktpruefung::marktcheck_berichte_lesen(*u.datenbank).size(), size_t(1));
        d->reject();
        QVERIFY(!d->isVisible());
    }

    // The comparison after an early end: the chosen saved profile is loaded again, its price
    // read again and confirmed, then assigned; the one report names it. A stored article gets
    // the profile written at once.
    void uebernahme_bestaetigt_data() {
        QTest::addColumn<bool>("gespeichert");
        QTest::newRow("neuer Artikel") << false;
        QTest::newRow("gespeicherter Artikel") << true;
    }
    void uebernahme_bestaetigt() {
        QFETCH(bool, gespeichert);
        basis::TestUhr uhr;
        Umgebung u;
        const QString url = adresse("/produkt/apfelsaft-naturtrueb-1-l");
        std::optional<qint64> id;
        if (gespeichert) {
            id = u.quelle(url, NORD);
            u.datenbank->felder_ersetzen(*id, preisfelder());
        }
        auto d = neuer_dialog(u.datenbank.get(), url, id);
        d->_profile_pruefen();
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p && p->laeuft());
        QVERIFY(treiben(uhr, *p, [&] { return lauf(*d).treffer.size() >= 2; }));
        QVERIFY(p->laeuft());
        const QString gewaehlt = lauf(*d).treffer.last().first;
        QVERIFY(gewaehlt != d->feld_profil->currentData().toString());

        int gefragt = 0;
        marktpruefung::ergebniswahl_fabrik_setzen(
            [&](QWidget*, const basis::Json& kandidaten, const Marktlauf& l) {
                ++gefragt;
                // The run rests while the user chooses.
                [&] { QCOMPARE(l.phase, s("ergebniswahl")); }();
                marktpruefung::Ergebniswahl wahl;
                for (const basis::Json& k : kandidaten)
                    if (k["markt"] == basis::Json(gewaehlt.toStdString())) wahl.fund = k;
                return wahl;
            });
        QPushButton* knopf = lauf(*d).fundknopf;
        QVERIFY(knopf && knopf->isEnabled());
        knopf->click();
        QCOMPARE(gefragt, 1);
        QVERIFY(p->laeuft());
        QCOMPARE(lauf(*d).phase, s("final_profil_laden"));
        QCOMPARE(lauf(*d).seite->profile(), browser::profil(gewaehlt));
        QVERIFY(lauf(*d).dialog->isVisible());
        QVERIFY(marktpruefung::marktcheck_berichte_lesen(*u.datenbank).empty());
        // Cancelling while the choice is set up again is ignored.
        p->_marktcheck_beenden(true);
        QVERIFY(p->laeuft());

        QVERIFY(treiben(uhr, *p, [] { return false; }));
        QVERIFY(!p->laeuft());
        QCOMPARE(gefragt, 1);
        QCOMPARE(d->feld_profil->currentData().toString(), gewaehlt);
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt().first().titel, s("Passender Markt übernommen"));
        const QString text = antworten->gefragt().first().text;
        if (gespeichert) {
            QVERIFY2(text.startsWith(s("Marktprofil „") + gewaehlt + s("“ ist beim Artikel gespeichert.")), qPrintable(text));
            QCOMPARE(db::als_text(u.datenbank->artikel(*id)->wert(u"browserprofil")), gewaehlt);
        } else {
            QVERIFY2(text.startsWith(s("Das vorhandene Marktprofil „") + gewaehlt + s("“ wurde dem Artikel zugewiesen.")),
                     qPrintable(text));
        }
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("vorzeitig_beendet"));
        QVERIFY(berichte[0]["ausgewaehlter_markt"] == basis::Json(gewaehlt.toStdString()));
    }

    // While the comparison is open, nothing still scheduled for the run acts: the old load's
    // time-out, a cancel from a closing dialog. The end goes on once, with one report.
    void ergebniswahl_laesst_lauf_ruhen() {
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktpruefung* p = pruefung(*d);
        lauf(*d).auto_maerkte = {s("Markt A"), s("Markt B")};
        lauf(*d).auto_index = 2;
        lauf(*d).auto_treffer.push_back({{"markt", "Markt A"}, {"preis", "1,19 EUR"}, {"verfuegbar", true}});
        // The list pass is still under way: its steps carry the run mark of this moment.
        lauf(*d).auto_modus = true;
        const int kennung = lauf(*d).auto_kennung;
        bool ruhig = false;
        marktpruefung::ergebniswahl_fabrik_setzen([&](QWidget*, const basis::Json&, const Marktlauf& l) {
            // Offering the choice raised the run mark and left the list pass.
            [&] {
                QCOMPARE(l.auto_kennung, kennung + 1);
                QVERIFY(!l.auto_modus);
            }();
            uhr.vorspulen(30000);
            p->_marktcheck_beenden(true);
            ruhig = l.fehler.isEmpty() && l.phase == s("ergebniswahl") &&
                    marktpruefung::marktcheck_berichte_lesen(*u.datenbank).empty();
            return marktpruefung::Ergebniswahl{};
        });
        p->_marktcheck_beenden(false);
        QVERIFY(ruhig);
        QVERIFY(!p->laeuft());
        QCOMPARE(status(*d), s("Marktvergleich beendet; Marktzuordnung nicht geändert."));
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("abgeschlossen"));
        uhr.vorspulen(30000);
        QCOMPARE(marktpruefung::marktcheck_berichte_lesen(*u.datenbank).size(), size_t(1));
    }

    // A cancel never offers the comparison: the finds go into the continuation.
    void abbruch_ohne_vergleich() {
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        lauf(*d).auto_maerkte = {s("Markt A"), s("Markt B"), s("Markt C")};
        lauf(*d).auto_index = 1;
        lauf(*d).phase = s("auto_zwischen");
        lauf(*d).auto_treffer.push_back({{"markt", "Markt A"}, {"preis", "1,19 EUR"}, {"verfuegbar", true}});
        int gefragt = 0;
        marktpruefung::ergebniswahl_fabrik_setzen([&](QWidget*, const basis::Json&, const Marktlauf&) {
            ++gefragt;
            return marktpruefung::Ergebniswahl{};
        });
        pruefung(*d)->_marktcheck_beenden(true);
        QCOMPARE(gefragt, 0);
        QVERIFY(!pruefung(*d)->laeuft());
        QCOMPARE(status(*d), s("Marktprüfung abgebrochen."));
        QCOMPARE(status_art(*d), s("warnung"));
        QVERIFY(d->btn_profile_pruefen->isEnabled());
        QVERIFY(marktpruefung::marktcheck_fortsetzung_laden(*u.datenbank, std::nullopt, adresse("/haengt")));
        QVERIFY(marktpruefung::marktcheck_berichte_lesen(*u.datenbank)[0]["status"] == basis::Json("abgebrochen"));
    }

    // --- an interrupted run taken up --------------------------------------------------------

    void fortsetzung_data() {
        QTest::addColumn<bool>("ja");
        QTest::newRow("fortsetzen") << true;
        QTest::newRow("neu beginnen") << false;
    }
    void fortsetzung() {
        QFETCH(bool, ja);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        unterbrochenen_lauf_speichern(*u.datenbank, true);
        QVERIFY(marktpruefung::marktcheck_fortsetzung_laden(*u.datenbank, std::nullopt, adresse("/haengt")));

        antworten->knopf(ja ? QMessageBox::Yes : QMessageBox::No);
        d->_profile_pruefen();
        QCOMPARE(antworten->gefragt().first().titel, s("Unvollständige Marktprüfung fortsetzen?"));
        QVERIFY(antworten->gefragt().first().text.contains(s("(1 von 3 Dropdown-Märkten)")));
        Marktpruefung* p = pruefung(*d);
        if (!ja) {
            QVERIFY(!marktpruefung::marktcheck_fortsetzung_laden(*u.datenbank, std::nullopt, adresse("/haengt")));
            QVERIFY(p->laeuft());
            QVERIFY(!lauf(*d).fortgesetzt);
            QVERIFY(lauf(*d).treffer.isEmpty());
            QCOMPARE(lauf(*d).dialog->maximum(), 3);
            QVERIFY(status(*d).startsWith(s("Prüfe Markt 1 von 3")));
            p->_marktcheck_beenden(true);
            return;
        }
        // Taken up: the saved-profile pass is not repeated and the finds so far are back. The
        // list pass itself is not part of the program yet, so the run ends at once with that
        // reason and offers what it had.
        QVERIFY(!p->laeuft());
        QVERIFY(!marktpruefung::marktcheck_fortsetzung_laden(*u.datenbank, std::nullopt, adresse("/haengt")));
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("abgeschlossen"));
        QVERIFY(berichte[0]["temporare_maerkte"] == basis::Json(3));
        QVERIFY(berichte[0]["preisfunde"].dump().find("1,29 EUR") != std::string::npos);
        QVERIFY(berichte[0]["fehler_beispiele"].dump().find("Zeitüberschreitung") != std::string::npos);
        QCOMPARE(status(*d), s("1 passendes Marktprofil gefunden. Ausgewählt: ") + NORD);
        QCOMPARE(antworten->gefragt().last().titel, s("Passender Markt gefunden"));
    }

    // A second start while the continuation question of the first is still open: the second
    // asks too, is answered and runs. The first's answer, when it comes, starts nothing and
    // leaves the running check's field alone, whatever it says; the running check then ends
    // with its own outcome.
    void zweiter_start_waehrend_der_frage_data() {
        QTest::addColumn<bool>("erster_ja");  // the first start's answer: go on with the stored run
        QTest::newRow("erster fortsetzen") << true;
        QTest::newRow("erster neu beginnen") << false;
    }
    void zweiter_start_waehrend_der_frage() {
        QFETCH(bool, erster_ja);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        unterbrochenen_lauf_speichern(*u.datenbank, false);
        const QString frage = s("Unvollständige Marktprüfung fortsetzen?");

        // The second start's box is answered first (inside the open one), with "begin anew".
        antworten->knopf(QMessageBox::No);
        antworten->knopf(erster_ja ? QMessageBox::Yes : QMessageBox::No);
        int token = 0;
        QPointer<marktpruefung::MarktPruefDialog> fortschritt;
        bool zweiter_laeuft = false;
        OffeneFrage offen(*antworten, frage, [&] {
            QVERIFY(!d->_marktpruefung->laeuft());
            d->_profile_pruefen();
            Marktpruefung* p = pruefung(*d);
            QVERIFY(p->laeuft());
            token = lauf(*d).token;
            fortschritt = lauf(*d).dialog;
            zweiter_laeuft = !lauf(*d).fortgesetzt && lauf(*d).treffer.isEmpty() && fortschritt;
        });
        d->_profile_pruefen();
        QVERIFY(zweiter_laeuft);

        // The first's answer took nothing over: the same run, its progress window the only one.
        Marktpruefung* p = pruefung(*d);
        QVERIFY(p->laeuft());
        QCOMPARE(lauf(*d).token, token);
        QCOMPARE(p->_marktcheck_token, token);
        QCOMPARE(lauf(*d).dialog.data(), fortschritt.data());
        QVERIFY(!lauf(*d).fortgesetzt);
        QVERIFY(lauf(*d).treffer.isEmpty());
        QCOMPARE(lauf(*d).dialog->maximum(), 3);
        int fenster = 0;
        for (auto* f : d->findChildren<marktpruefung::MarktPruefDialog*>()) fenster += f->isVisible() ? 1 : 0;
        QCOMPARE(fenster, 1);
        QVERIFY(status(*d).startsWith(s("Prüfe Markt 1 von 3")));
        // Both starts asked, nothing else did.
        QCOMPARE(antworten->gefragt().size(), 2);
        QCOMPARE(antworten->gefragt().at(0).titel, frage);
        QCOMPARE(antworten->gefragt().at(1).titel, frage);

        // The running check ends as its own: cancelled, one report, nothing stored to go on.
        p->_marktcheck_beenden(true);
        QVERIFY(!p->laeuft());
        QCOMPARE(status(*d), s("Marktprüfung abgebrochen."));
        const basis::Json berichte = marktpruefung::marktcheck_berichte_lesen(*u.datenbank);
        QCOMPARE(berichte.size(), size_t(1));
        QVERIFY(berichte[0]["status"] == basis::Json("abgebrochen"));
        QVERIFY(berichte[0]["preisfunde"].dump().find("1,29 EUR") == std::string::npos);
        QVERIFY(!marktpruefung::marktcheck_fortsetzung_laden(*u.datenbank, std::nullopt, adresse("/haengt")));
        QVERIFY(!fortschritt || !fortschritt->isVisible());
    }

private:
    // A run stopped between the second and third of three drop-down markets, with one find and,
    // `mit_fehler`, one failure, stored for "/haengt".
    void unterbrochenen_lauf_speichern(db::Datenbank& datenbank, bool mit_fehler) {
        Marktlauf alt;
        alt.adresse = adresse("/haengt");
        alt.auto_maerkte = {s("A"), s("B"), s("C")};
        alt.auto_index = 1;
        alt.phase = s("auto_zwischen");
        alt.treffer = eintraege({NORD + s("|1,29 EUR")});
        if (mit_fehler) alt.auto_fehler = eintraege({s("A|Zeitüberschreitung")});
        marktpruefung::marktcheck_fortsetzung_speichern(datenbank, std::nullopt, &alt);
    }

    static Marktpruefung* pruefung_fuer(ArtikelDialog& d) {
        if (!d._marktpruefung) d._marktpruefung = new Marktpruefung(d);
        return d._marktpruefung;
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarktpruefungEnde)
#include "test_web_marktpruefung_ende.moc"
