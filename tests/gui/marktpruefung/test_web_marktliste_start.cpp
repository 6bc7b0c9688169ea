// The start of the market-list pass and the reading of the shop's market list, against a
// fixture retailer whose product page carries a market chooser: the temporary profile (its
// free name, its copy of the base profile, a failed copy leaving nothing behind), the start
// in the temporary profile, the list read from the chooser (also on a page that plants a
// forged answer), the reasons when no list is found, a reader that never answers, and late
// steps that must do nothing.
#include "basis/anzeige.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "bib/sprache.h"
#include "bib/antworten.h"
#include "bib/marktpruefung_umfeld.h"
#include "bib/uhrantrieb.h"
#include "bib/webtest.h"
#include "browser/profile.h"
#include "browser/seite.h"
#include "browser/verwerfen.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "kontoschutz/kontoschutz.h"
#include "marktpruefung/ergebniswahl.h"
#include "marktpruefung/fortschritt.h"
#include "marktpruefung/marktpruefung.h"
#include "markttraining/rezepte.h"
#include "picker/artikeldialog.h"
#include "webjs/marktwechsel.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <memory>

using marktpruefung::Eintrag;
using marktpruefung::Marktlauf;
using marktpruefung::Marktpruefung;
using picker::ArtikelDialog;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString HOST = s("www.liste-kette.test");
const QString NORD = s("Liste-kette – Nord");
const QString TEMP = s("Schulung – Artikelsuche");
const QStringList DREI{s("Liste Nord"), s("Liste Mitte"), s("Liste Süd")};

QString adresse(const char* pfad) { return s("https://www.liste-kette.test") + s(pfad); }

// The learned step that opens the shop's chooser in the header.
basis::Json schritte() {
    return basis::json_lesen(R"([{"aktion":"klick","selektor":"[id=kopf]","text":"Mein Markt","tag":"button","rolle":"","wert":""}])");
}

// The chooser of three markets; `zusatz` goes at the end of the body.
QString auswahlseite(const QString& zusatz = {}) {
    return s("<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Apfelsaft</title></head><body>"
             "<header><button type=\"button\" id=\"kopf\">Mein Markt: <span id=\"marktname\">keiner</span></button>"
             "</header><h1>Apfelsaft 1 l</h1><label for=\"filiale\">Filiale</label><select id=\"filiale\">"
             "<option value=\"n\">Liste Nord</option><option value=\"m\">Liste Mitte</option>"
             "<option value=\"s\">Liste Süd</option></select>") +
           zusatz + s("</body></html>");
}

struct Umgebung {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    explicit Umgebung(const QStringList& profile = {NORD}) {
        datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/marktliste.db")));
        for (const QString& p : profile) datenbank->profil_anlegen(p);
        browser::ordnerzuordnung_aus(*datenbank);
    }
    // A saved session in the profile's folder: a file of its local storage, which the
    // engine leaves alone.
    void sitzung(const QString& profil, const QByteArray& inhalt) {
        const QString ordner = QDir(browser::speicherort(profil)).filePath(s("Local Storage"));
        QVERIFY(QDir().mkpath(ordner));
        QFile datei(QDir(ordner).filePath(s("probe.txt")));
        QVERIFY(datei.open(QIODevice::WriteOnly));
        datei.write(inhalt);
    }
    bool hat_profil(const QString& name) { return datenbank->profilnamen(true).contains(name); }
};

std::unique_ptr<ArtikelDialog> neuer_dialog(db::Datenbank* datenbank, const QString& url) {
    ArtikelDialog::Vorgaben v;
    v.dunkel = false;
    v.datenbank = datenbank;
    v.felder = basis::json_lesen(R"([{"name":"Preis","selektor":"#preis","selektor_alt":[],"ist_preis":true,"wert":""}])");
    auto d = std::make_unique<ArtikelDialog>(v);
    d->feld_url->setText(url);
    return d;
}

QString inhalt(const QString& pfad) {
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()) : QString();
}

using Antrieb = testbib::Uhrantrieb;

int anzahl(const QList<int>& liste, int wert) { return int(std::count(liste.begin(), liste.end(), wert)); }

}  // namespace

class TestWebMarktlisteStart : public QObject {
    Q_OBJECT

    // Made with the first command; a test may need it before.
    static Marktpruefung* pruefung(ArtikelDialog& d) {
        if (!d._marktpruefung) d._marktpruefung = new Marktpruefung(d);
        return d._marktpruefung;
    }
    static Marktlauf& lauf(ArtikelDialog& d) { return *d._marktpruefung->_marktcheck; }
    static QString status(ArtikelDialog& d) { return d.status_titel->text(); }

    // A run that stays in its first load (the page answers late, the clock stands); the
    // saved-profile pass counts as done, so the list pass can be started at once.
    static bool stehender_lauf(ArtikelDialog& d, const char* pfad = "/produkt") {
        d._profile_pruefen();
        Marktpruefung* p = pruefung(d);
        // Its profiles' caches are changed first.
        testbib::warten_bis([p] { return !p->laeuft() || p->lauf()->begonnen; });
        if (!p->laeuft()) return false;
        Marktlauf& l = lauf(d);
        l.index = int(l.profile.size());
        l.adresse = adresse(pfad);
        l.basisprofil.clear();
        l.rezept = basis::Json::object();
        l.rezept["schritte"] = schritte();
        return true;
    }

    // Drives the started list pass on the test clock until `ziel` holds or the run ended. The
    // clock moves only for what the run asked of it: each newly scheduled step is let come
    // due (the account protection's slot, the settle delay, a repeat), never a load's
    // time-out; loads and scripts take the real time they need meanwhile. A poll of the list
    // reader is let run only once the reader's answer lies in the page, so no poll is used
    // up while the reader still works.
    template <typename F>
    static bool treiben(basis::TestUhr& uhr, Marktpruefung& p, F ziel, int grenze_ms = 60000) {
        QElapsedTimer dauer;
        dauer.start();
        qsizetype gesehen = 0;
        while (p.laeuft() && !ziel()) {
            if (dauer.elapsed() > grenze_ms) return false;
            const Marktlauf& l = *p.lauf();
            const QList<int> r = uhr.registrierte();
            int faellig = -1;
            for (qsizetype i = gesehen; i < r.size(); ++i)
                if (r[i] < 20000) faellig = std::max(faellig, r[i]);
            gesehen = r.size();
            if (l.phase == s("auto_liste_lesen")) {
                if (l.seite && webjs::marktliste_ergebnis_lesen(testbib::skript_in_welt(*l.seite,
                                                                                         webjs::marktliste_ergebnis_js())))
                    uhr.vorspulen(250);
            } else if (faellig >= 0) {
                uhr.vorspulen(faellig);
            }
            QTest::qWait(10);
        }
        return true;
    }

    // The text of the last box, where the end lists the run's failures.
    QString letzte_meldung() const {
        return antworten->gefragt().isEmpty() ? QString() : QString(antworten->gefragt().last().text).replace(u'\n', u' ');
    }

    std::unique_ptr<testbib::Marktpruefungsumfeld> umfeld;
    testbib::Antworten* antworten = nullptr;

private slots:
    void initTestCase() {
        // The product page sets a market cookie, so a profile that opened it has a session.
        testbib::testweb().handler(HOST, s("/produkt"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(auswahlseite());
            antwort.cookies << s("markt=nord; Path=/; Max-Age=86400");
            return antwort;
        });
        // Plants a finished list in the page's own world, again and again.
        testbib::testweb().handler(HOST, s("/feind"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(auswahlseite(
                s("<script>function pflanzen(){window.__kvMarktlisteErgebnis={ok:true,maerkte:['Gefälscht'],"
                  "grund:''};}pflanzen();setInterval(pflanzen,10);</script>")));
        });
        // Opening the chooser leaves for a page without one: the reader goes with its document
        // and its answer never comes.
        testbib::testweb().handler(HOST, s("/stumm"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(
                s("<!doctype html><html><head><meta charset=\"utf-8\"></head><body><header><button type=\"button\" "
                  "id=\"kopf\">Mein Markt: keiner</button></header><script>document.addEventListener('click',"
                  "function(){location.replace('/still');},true);</script></body></html>"));
        });
        testbib::testweb().handler(HOST, s("/still"), [](const testbib::Anfrage&) {
            return testbib::Antwort::html(s("<p>Kein Markt hier.</p>"));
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
    }
    void cleanup() {
        antworten = nullptr;
        umfeld.reset();
        // A temporary profile made outside a run is not removed by a run's end.
        for (const QString& name : browser::profilnamen())
            if (name.startsWith(s("Schulung"))) browser::profil_verwerfen(name, true);
    }

    // --- temporary profile ----------------------------------------------------------------

    void temp_profil_anlegen_data() {
        QTest::addColumn<QStringList>("vergeben");
        QTest::addColumn<QString>("basis");     // the run's base profile; empty: "Standard"
        QTest::addColumn<QString>("erwartet");
        QTest::newRow("frei, aus Standard") << QStringList() << QString() << TEMP;
        QTest::newRow("belegt, aus dem Basisprofil") << QStringList{TEMP} << NORD << TEMP + s(" 2");
        QTest::newRow("zweite Nummer in anderer Schreibung")
            << QStringList{TEMP, s("schulung – artikelsuche 2")} << QString() << TEMP + s(" 3");
    }
    void temp_profil_anlegen() {
        QFETCH(QStringList, vergeben);
        QFETCH(QString, basis);
        QFETCH(QString, erwartet);
        basis::TestUhr uhr;
        Umgebung u(QStringList{NORD} + vergeben);
        // Two sessions: only the base profile's may reach the copy.
        u.sitzung(s("Standard"), "standard");
        u.sitzung(NORD, "nord");
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        Marktlauf l;
        l.basisprofil = basis;
        {
            Antrieb antrieb(uhr);
            QVERIFY2(pruefung(*d)->_marktcheck_temp_profil_anlegen(l),
                     qPrintable(l.fehler.isEmpty() ? QString() : l.fehler.first().second));
        }
        QCOMPARE(l.temp_profil, erwartet);
        QVERIFY(l.fehler.isEmpty());
        QVERIFY(u.hat_profil(erwartet));
        // Row and folder map agree: a training folder of its own, not the default one.
        const QString ordner = u.datenbank->profil_ordner(erwartet);
        QVERIFY2(ordner.startsWith(s("browser_schulung")), qPrintable(ordner));
        QCOMPARE(browser::ordnerzuordnung().at(erwartet), ordner);
        bool beschrieben = false;
        for (const db::Zeile& z : u.datenbank->profile(true))
            if (db::als_text(z[u"name"]) == erwartet)
                beschrieben = db::als_text(z[u"beschreibung"]) == s("Temporäre Marktsuche für einen Artikel");
        QVERIFY(beschrieben);
        QCOMPARE(inhalt(QDir(*browser::profilpfad(ordner)).filePath(s("Local Storage/probe.txt"))),
                 basis.isEmpty() ? s("standard") : s("nord"));
    }

    // The base profile has no session: no row, no folder entry, no name, the folder goes,
    // and a started pass ends with the copy's message among the failures, in the interface's
    // language.
    void temp_profil_kopie_fehlgeschlagen_data() {
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("grund");
        QTest::newRow("de") << s("de") << s("Automatische Marktliste") << s("Im bisherigen Profil ist noch keine Sitzung gespeichert.");
        QTest::newRow("en") << s("en") << s("Automatic market list") << s("No session has been saved in the existing profile yet.");
    }
    void temp_profil_kopie_fehlgeschlagen() {
        QFETCH(QString, sprache);
        QFETCH(QString, liste);
        QFETCH(QString, grund);
        const testbib::Sprache gewaehlt(sprache);
        basis::TestUhr uhr;
        const QString leer = s("Liste-kette – Leer");
        Umgebung u({NORD, leer});
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));

        Marktlauf l;
        l.basisprofil = leer;
        {
            Antrieb antrieb(uhr);
            QVERIFY(!pruefung(*d)->_marktcheck_temp_profil_anlegen(l));
        }
        QVERIFY(l.temp_profil.isEmpty());
        QCOMPARE(l.fehler, (QList<Eintrag>{{liste, grund}}));
        QVERIFY(!u.hat_profil(TEMP));
        QVERIFY(!browser::ordnerzuordnung().count(TEMP));
        uhr.vorspulen(5000);
        // Every profile folder lies directly in the data folder.
        const QString daten = QFileInfo(*browser::profilpfad(s("browser"))).absolutePath();
        const QStringList reste = QDir(daten).entryList({s("browser_schulung*")}, QDir::Dirs);
        QVERIFY2(reste.isEmpty(), qPrintable(reste.join(u',')));

        QVERIFY(stehender_lauf(*d));
        lauf(*d).basisprofil = leer;
        {
            Antrieb antrieb(uhr);
            pruefung(*d)->_marktcheck_marktliste_starten(lauf(*d).token);
        }
        QVERIFY(!pruefung(*d)->laeuft());
        QVERIFY(!u.hat_profil(TEMP));
        QVERIFY2(letzte_meldung().contains(s("• ") + liste + s(": ") + grund), qPrintable(letzte_meldung()));
    }

    // The article window closed while the temporary profile is copied (it deletes itself on
    // close): nothing of the copy stays, and the pass touches nothing of the gone dialog.
    void fenster_waehrend_der_kopie_geschlossen() {
        basis::TestUhr uhr;
        Umgebung u;
        u.sitzung(s("Standard"), "standard");
        std::unique_ptr<ArtikelDialog> besitz = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*besitz));
        QPointer<ArtikelDialog> d(besitz.release());
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        // The row is made just before the copy starts waiting.
        QTimer schliessen;
        QObject::connect(&schliessen, &QTimer::timeout, [&] {
            if (d && u.hat_profil(TEMP)) d->close();
        });
        schliessen.start(1);
        // The clock runs on until the folder is gone: it goes once the engine let go.
        Antrieb antrieb(uhr);
        pruefung(*d)->_marktcheck_marktliste_starten(lauf(*d).token);
        QTRY_VERIFY(!d);
        schliessen.stop();
        QVERIFY(!u.hat_profil(TEMP));
        QVERIFY(!browser::ordnerzuordnung().count(TEMP));
        const QString daten = QFileInfo(*browser::profilpfad(s("browser"))).absolutePath();
        QTRY_VERIFY2_WITH_TIMEOUT(QDir(daten).entryList({s("browser_schulung*")}, QDir::Dirs).isEmpty(),
                                  qPrintable(QDir(daten).entryList({s("browser_schulung*")}, QDir::Dirs).join(u',')),
                                  15000);
    }

    // --- start -----------------------------------------------------------------------------

    void start_mit_altem_token() {
        basis::TestUhr uhr;
        Umgebung u;
        u.sitzung(s("Standard"), "standard");
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        QPointer<QWebEnginePage> seite = l.seite;
        const int kennung = l.auto_kennung;
        pruefung(*d)->_marktcheck_marktliste_starten(l.token - 1);
        QVERIFY(pruefung(*d)->laeuft());
        QVERIFY(!l.auto_scan_gestartet);
        QVERIFY(l.temp_profil.isEmpty());
        QCOMPARE(l.seite, seite);
        QCOMPARE(l.auto_kennung, kennung);
        QCOMPARE(l.phase, s("laden"));
        QVERIFY(!u.hat_profil(TEMP));
    }

    void start_laedt_im_temporaeren_profil() {
        basis::TestUhr uhr;
        Umgebung u;
        u.sitzung(s("Standard"), "standard");
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        QPointer<QWebEnginePage> alt = l.seite;
        const int kennung = l.auto_kennung;
        {
            Antrieb antrieb(uhr);
            pruefung(*d)->_marktcheck_marktliste_starten(l.token);
        }
        QVERIFY(pruefung(*d)->laeuft());
        QVERIFY(l.auto_scan_gestartet);
        QCOMPARE(l.temp_profil, TEMP);
        QCOMPARE(l.phase, s("auto_liste_laden"));
        QCOMPARE(l.auto_kennung, kennung + 1);
        QVERIFY(l.seite && l.seite != alt);
        QCOMPARE(l.seite->profile(), browser::profil(TEMP));
        QVERIFY(l.ansicht);
        QCOMPARE(l.ansicht->objectName(), s("marktcheck_hintergrundansicht"));
        QCOMPARE(l.dialog->windowTitle(), s("Alle Märkte prüfen"));
        QCOMPARE(l.dialog->labelText(),
                 s("Gelernte Marktliste wird geöffnet …\nEs werden noch keine dauerhaften Profile angelegt."));
        QCOMPARE(status(*d), s("Gespeicherte Märkte geprüft. Zusätzlich wird jetzt die gelernte Marktliste "
                               "vollständig und temporär geprüft …"));

        // The saved-profile pass's page is no longer the run's: its load changes nothing.
        if (alt) pruefung(*d)->_marktcheck_auto_seite_geladen(l.token, alt, true);
        QCOMPARE(l.phase, s("auto_liste_laden"));
        // The list page's own load moves on to the settle wait.
        QVERIFY(testbib::warten_bis([&] { uhr.vorspulen(20); return l.phase != s("auto_liste_laden"); }, 20000));
        QCOMPARE(l.phase, s("auto_liste_warten"));
    }

    // --- reading the list ------------------------------------------------------------------

    void liste_aus_der_auswahl_data() {
        QTest::addColumn<QString>("pfad");
        QTest::newRow("Auswahl im Kopf") << s("/produkt");
        QTest::newRow("Seite pflanzt eine Antwort") << s("/feind");
    }
    void liste_aus_der_auswahl() {
        QFETCH(QString, pfad);
        basis::TestUhr uhr;
        Umgebung u;
        u.sitzung(s("Standard"), "standard");
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d, pfad.toUtf8().constData()));
        Marktlauf& l = lauf(*d);
        // The next market's step stands still for a run ended early: the record stays to be read.
        l.vorzeitig_beendet = true;
        {
            Antrieb antrieb(uhr);
            pruefung(*d)->_marktcheck_marktliste_starten(l.token);
        }
        QVERIFY(treiben(uhr, *pruefung(*d), [&] { return l.phase == s("auto_zwischen"); }));
        QVERIFY2(pruefung(*d)->laeuft(), qPrintable(letzte_meldung()));
        QCOMPARE(l.auto_maerkte, DREI);
        QCOMPARE(l.auto_index, 0);
        const int gespeichert = int(l.profile.size());
        QCOMPARE(l.dialog->maximum(), gespeichert + 3);
        QCOMPARE(l.dialog->value(), gespeichert);
        QCOMPARE(status(*d), s("3 Märkte erkannt. Sie werden jetzt nacheinander nur für diesen Artikel geprüft …"));
    }

    // From the command on: the saved profile first, then, with a recipe stored for the shop,
    // the list pass copies the saved profile's session and reads the list.
    void nach_den_gespeicherten_profilen() {
        basis::TestUhr uhr;
        Umgebung u;
        markttraining::rezept_speichern(*u.datenbank, s("liste-kette.test"), schritte());
        // The dialog's profile "Standard" is the base; its engine object may stem from an
        // earlier data folder of this process, so its session is laid down here.
        u.sitzung(s("Standard"), "standard");
        auto d = neuer_dialog(u.datenbank.get(), adresse("/produkt"));
        d->_profile_pruefen();
        QVERIFY(pruefung(*d)->laeuft());
        Marktpruefung& p = *pruefung(*d);
        {
            Antrieb antrieb(uhr);
            QVERIFY(treiben(uhr, p, [&] { return p.lauf()->auto_scan_gestartet; }, 60000));
        }
        QVERIFY2(p.laeuft(), qPrintable(letzte_meldung()));
        Marktlauf& l = lauf(*d);
        QCOMPARE(l.temp_profil, TEMP);
        l.vorzeitig_beendet = true;
        QVERIFY(treiben(uhr, p, [&] { return l.phase == s("auto_zwischen"); }));
        QVERIFY2(p.laeuft(), qPrintable(letzte_meldung()));
        QCOMPARE(l.auto_maerkte, DREI);
    }

    // The reader never answers: 81 polls, none after them, then the list page's time-out.
    void liste_ohne_antwort() {
        basis::TestUhr uhr;
        Umgebung u;
        u.sitzung(s("Standard"), "standard");
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d, "/stumm"));
        Marktlauf& l = lauf(*d);
        Marktpruefung& p = *pruefung(*d);
        {
            Antrieb antrieb(uhr);
            p._marktcheck_marktliste_starten(l.token);
        }
        QVERIFY(treiben(uhr, p, [&] { return l.phase == s("auto_liste_warten"); }));
        uhr.zuruecksetzen_protokoll();
        uhr.vorspulen(1200);
        QCOMPARE(l.phase, s("auto_liste_lesen"));
        // Each poll is let run once its predecessor has answered.
        for (int geplant = 1; geplant <= 81; ++geplant) {
            QVERIFY2(testbib::warten_bis([&] { return anzahl(uhr.registrierte(), 250) >= geplant; }, 5000),
                     qPrintable(QString::number(geplant)));
            uhr.vorspulen(250);
        }
        // The page answers scripts in the order they were sent: once the test's own script has
        // answered, the last poll's answer has come too.
        testbib::skript_in_welt(*l.seite, s("1"));
        uhr.vorspulen(250);
        QCOMPARE(anzahl(uhr.registrierte(), 250), 81);
        QVERIFY(p.laeuft());
        QCOMPARE(l.phase, s("auto_liste_lesen"));
        uhr.vorspulen(5000);
        QVERIFY(!p.laeuft());
        QVERIFY2(letzte_meldung().contains(s("• Automatische Marktliste: Zeitüberschreitung")),
                 qPrintable(letzte_meldung()));
    }

    // --- the list's answer -----------------------------------------------------------------

    void gruende_ohne_markt_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("grund");
        const QString kein = s("Keine aufzählbare Marktliste gefunden");
        QTest::newRow("leer") << s(R"({"maerkte":[],"grund":""})") << kein;
        QTest::newRow("kein Objekt") << s(R"([1,2])") << kein;
        QTest::newRow("nur Leeres") << s(R"({"maerkte":["", "   ", null, false, 0]})") << kein;
        QTest::newRow("eigener Grund") << s(R"({"ok":false,"maerkte":[],"grund":"Diese Marktliste benötigt einen Suchtext"})")
                                       << s("Diese Marktliste benötigt einen Suchtext");
        QTest::newRow("gelernte Schritte ohne Präfix")
            << s(R"({"gelernteSchritte":2})") << kein + s(" · Gelernte Schritte ausgeführt: 2 von 0");
        QTest::newRow("gelernte Schritte mit Präfix")
            << s(R"({"gelernteSchritte":1,"praefixSchritte":3})") << kein + s(" · Gelernte Schritte ausgeführt: 1 von 3");
        QTest::newRow("gelernte Schritte keine ganze Zahl") << s(R"({"gelernteSchritte":1.5,"praefixSchritte":3})") << kein;
        QTest::newRow("gelernte Schritte als Text") << s(R"({"gelernteSchritte":"2"})") << kein;
        QTest::newRow("Diagnose nur Marktschalter")
            << s(R"({"diagnose":{"marktschalter":3}})")
            << kein + s(" · Diagnose: Seite unbekannt/unbekannt, Marktschalter 3, Auswahlfelder 0");
        QTest::newRow("leere Diagnose") << s(R"({"diagnose":{}})") << kein;
        QTest::newRow("alles")
            << s(R"({"grund":"Marktauswahl oder aufzählbare Marktliste nicht gefunden","gelernteSchritte":2,"praefixSchritte":2,)"
                 R"("diagnose":{"bereit":"complete","sichtbarkeit":"visible","marktschalter":0,"auswahlfelder":4}})")
            << s("Marktauswahl oder aufzählbare Marktliste nicht gefunden · Gelernte Schritte ausgeführt: 2 von 2 · "
                 "Diagnose: Seite complete/visible, Marktschalter 0, Auswahlfelder 4");
    }
    void gruende_ohne_markt() {
        QFETCH(QString, antwort);
        QFETCH(QString, grund);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.phase = s("auto_liste_lesen");
        pruefung(*d)->_marktcheck_marktliste_ergebnis(l.token, l.seite, basis::json_lesen(antwort.toStdString()));
        // A regular end: the failures are listed, nothing is cancelled.
        QVERIFY(!pruefung(*d)->laeuft());
        QVERIFY2(letzte_meldung().endsWith(s("• Automatische Marktliste: ") + grund), qPrintable(letzte_meldung()));
    }

    void liste_bereinigt_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QStringList>("maerkte");
        QTest::newRow("Leerraum zusammengefasst, Schreibung bleibt")
            << s(R"({"maerkte":["  Köln   Altstadt ","Köln Altstadt","köln altstadt","","Bonn\tNord"]})")
            << QStringList{s("Köln Altstadt"), s("köln altstadt"), s("Bonn Nord")};
        QTest::newRow("nur Texte") << s(R"({"maerkte":[5,"Nord",{"a":1},["Süd"],true]})") << QStringList{s("Nord")};
        QTest::newRow("ein Markt") << s(R"({"maerkte":["Nord"]})") << QStringList{s("Nord")};
    }
    void liste_bereinigt() {
        QFETCH(QString, antwort);
        QFETCH(QStringList, maerkte);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.phase = s("auto_liste_lesen");
        l.vorzeitig_beendet = true;
        pruefung(*d)->_marktcheck_marktliste_ergebnis(l.token, l.seite, basis::json_lesen(antwort.toStdString()));
        QVERIFY(pruefung(*d)->laeuft());
        QCOMPARE(l.auto_maerkte, maerkte);
        QCOMPARE(l.phase, s("auto_zwischen"));
        const int gespeichert = int(l.profile.size());
        QCOMPARE(l.dialog->maximum(), gespeichert + int(maerkte.size()));
        QCOMPARE(l.dialog->value(), gespeichert);
        QCOMPARE(status(*d), maerkte.size() == 1
                                 ? s("1 Markt erkannt. Er wird jetzt nur für diesen Artikel geprüft …")
                                 : QString::number(maerkte.size()) +
                                       s(" Märkte erkannt. Sie werden jetzt nacheinander nur für diesen Artikel geprüft …"));
    }

    // A chain's list of thousands of markets is taken whole; however many entries a page
    // offers, the work list stays bounded, and a cut list (here or by the page's reader) is
    // named in the status line.
    void liste_begrenzt_data() {
        QTest::addColumn<int>("angeboten");       // entries after a first one of 300 characters
        QTest::addColumn<bool>("leser_schnitt");  // the page's reader reports a cut
        QTest::addColumn<int>("genommen");
        QTest::addColumn<bool>("abgeschnitten");
        const int grenze = int(webjs::MAX_MARKTLISTE);
        QTest::newRow("700 Märkte") << 700 << false << 701 << false;
        QTest::newRow("5.000 Märkte") << 5000 << false << 5001 << false;
        QTest::newRow("bis zur Grenze") << grenze - 1 << false << grenze << false;
        QTest::newRow("über der Grenze") << grenze + 300 << false << grenze << true;
        QTest::newRow("vom Leser gekürzt") << 40 << true << 41 << true;
    }
    void liste_begrenzt() {
        QFETCH(int, angeboten);
        QFETCH(bool, leser_schnitt);
        QFETCH(int, genommen);
        QFETCH(bool, abgeschnitten);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.phase = s("auto_liste_lesen");
        l.vorzeitig_beendet = true;
        basis::Json antwort = basis::Json::object();
        antwort["maerkte"] = basis::Json::array();
        antwort["maerkte"].push_back(std::string(300, 'x'));
        for (int i = 0; i < angeboten; ++i) antwort["maerkte"].push_back("Markt " + std::to_string(i));
        if (leser_schnitt) antwort["abgeschnitten"] = true;
        pruefung(*d)->_marktcheck_marktliste_ergebnis(l.token, l.seite, antwort);
        QCOMPARE(int(l.auto_maerkte.size()), genommen);
        QCOMPARE(l.auto_maerkte.first(), QString(200, u'x'));
        QCOMPARE(l.auto_maerkte.last(), QStringLiteral("Markt %1").arg(genommen - 2));
        const QString zahl = basis::ganz_anzeige(qint64(genommen));
        QVERIFY2(status(*d).startsWith(zahl + s(" Märkte erkannt.")), qPrintable(status(*d)));
        QCOMPARE(status(*d).endsWith(s(" Die Marktliste der Seite wurde nach ") + zahl + s(" Märkten abgeschnitten.")),
                 abgeschnitten);
    }

    // Answers that no longer belong to the reading do nothing: no market, no failure, no poll.
    void spaete_antworten_verworfen_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("altes Token") << s("token");
        QTest::newRow("andere Seite") << s("seite");
        QTest::newRow("alte Ladenummer") << s("kennung");
        QTest::newRow("andere Phase") << s("phase");
    }
    void spaete_antworten_verworfen() {
        QFETCH(QString, fall);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.phase = s("auto_liste_lesen");
        l.vorzeitig_beendet = true;
        std::unique_ptr<QWebEnginePage> fremd(browser::neue_seite(nullptr));
        int token = l.token;
        int kennung = l.auto_kennung;
        QWebEnginePage* seite = l.seite;
        if (fall == s("token")) token -= 1;
        if (fall == s("seite")) seite = fremd.get();
        if (fall == s("kennung")) kennung -= 1;
        if (fall == s("phase")) l.phase = s("auto_zwischen");
        const QString phase = l.phase;
        uhr.zuruecksetzen_protokoll();
        const QVariant liste(s(R"({"ok":true,"maerkte":["Nord","Süd"],"grund":""})"));
        pruefung(*d)->_marktcheck_marktliste_poll_ergebnis(token, seite, kennung, 0, liste);
        pruefung(*d)->_marktcheck_marktliste_poll_ergebnis(token, seite, kennung, 0, QVariant(s("null")));
        pruefung(*d)->_marktcheck_marktliste_poll(token, seite, kennung, 1);
        if (fall != s("kennung"))
            pruefung(*d)->_marktcheck_marktliste_ergebnis(token, seite, basis::json_lesen(R"({"maerkte":[]})"));
        QTest::qWait(100);
        QVERIFY(pruefung(*d)->laeuft());
        QCOMPARE(l.phase, phase);
        QVERIFY(l.auto_maerkte.isEmpty());
        QVERIFY(l.fehler.isEmpty());
        QVERIFY(uhr.registrierte().isEmpty());
    }

    // A poll without an answer record asks again 250 ms later, up to the last attempt.
    void poll_ohne_ergebnis_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<int>("versuch");
        QTest::addColumn<bool>("weiter");
        QTest::newRow("null") << QVariant(s("null")) << 0 << true;
        QTest::newRow("kein JSON") << QVariant(s("{kaputt")) << 3 << true;
        QTest::newRow("keine Antwort") << QVariant() << 10 << true;
        QTest::newRow("Liste statt Objekt") << QVariant(s("[1,2]")) << 79 << true;
        QTest::newRow("letzter Versuch") << QVariant(s("null")) << 80 << false;
    }
    void poll_ohne_ergebnis() {
        QFETCH(QVariant, antwort);
        QFETCH(int, versuch);
        QFETCH(bool, weiter);
        basis::TestUhr uhr;
        Umgebung u;
        auto d = neuer_dialog(u.datenbank.get(), adresse("/haengt"));
        QVERIFY(stehender_lauf(*d));
        Marktlauf& l = lauf(*d);
        l.phase = s("auto_liste_lesen");
        uhr.zuruecksetzen_protokoll();
        pruefung(*d)->_marktcheck_marktliste_poll_ergebnis(l.token, l.seite, l.auto_kennung, versuch, antwort);
        QCOMPARE(l.phase, s("auto_liste_lesen"));
        QCOMPARE(uhr.registrierte(), weiter ? QList<int>{250} : QList<int>());
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarktlisteStart)
#include "test_web_marktliste_start.moc"
