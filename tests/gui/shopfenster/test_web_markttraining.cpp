// Market training and the market batch in the shop window against the market fixture shop:
// a training records a real market switch in a throw-away copy and stores the recipe; the
// recipe view shows and deletes it; a batch replays it for target markets, one new profile
// each, and every late step of a cancelled or earlier target falls silent.
#include "bib/testdaten.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/pumpen.h"
#include "bib/shopfenster_warten.h"
#include "bib/uhrantrieb.h"
#include "bib/webtest.h"
#include "browser/cookies.h"
#include "browser/profile.h"
#include "db/datenbank.h"
#include "db/wert.h"
#include "markttraining/rezepte.h"
#include "shopfenster/shopfenster.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <atomic>
#include <memory>

using shopfenster::Marktstapel;
using shopfenster::Marktziel;
using shopfenster::ShopFenster;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString DOMAIN = s("markt-shop.test");
const QString SITZUNG = s("https://www.markt-shop.test/sitzung");
const QString AUSWAHL = s("https://www.markt-shop.test/auswahl.html");

class Pruefenster : public ShopFenster {
public:
    using ShopFenster::ShopFenster;
    using ShopFenster::_browser_melden;
    using ShopFenster::_freier_profilname;
    using ShopFenster::_freier_schulungsprofilname;
    using ShopFenster::_markttraining_abschliessen;
    using ShopFenster::_markttraining_aktiv;
    using ShopFenster::_markttraining_anwenden;
    using ShopFenster::_markttraining_bedienung_sperren;
    using ShopFenster::_markttraining_ereignis;
    using ShopFenster::_markttraining_ereignisse;
    using ShopFenster::_markttraining_starten;
    using ShopFenster::_markttraining_status;
    using ShopFenster::_markttraining_temp_profil;
    using ShopFenster::_markttraining_verwalten;
    using ShopFenster::_marktstapel;
    using ShopFenster::_marktstapel_abbrechen;
    using ShopFenster::_marktstapel_abschliessen;
    using ShopFenster::_marktstapel_ergebnis;
    using ShopFenster::_marktstapel_sperren;
    using ShopFenster::_marktstapel_nummer;
    using ShopFenster::_marktstapel_pruefen;
    using ShopFenster::_marktstapel_wiedergabe_fertig;
    using ShopFenster::_marktstapel_wiedergabe_poll_ergebnis;
    using ShopFenster::_marktstapel_zeitlimit;
    using ShopFenster::_seite_geladen;
};

// A target dialog that accepts `zeilen` at once.
class Zieleingabe : public shopfenster::MarktzieleDialog {
public:
    Zieleingabe(QWidget* eltern, const QString& beispiel, const QString& zeilen, bool annehmen)
        : MarktzieleDialog(eltern, beispiel), annehmen_(annehmen) {
        text->setPlainText(zeilen);
    }
    int exec() override { return annehmen_ ? Accepted : Rejected; }

private:
    bool annehmen_;
};

// Installs a target dialog for the test's life and records the example it was given.
struct Zielfabrik {
    QString beispiel;
    int erzeugt = 0;
    Zielfabrik(const QString& zeilen, bool annehmen = true) {
        shopfenster::marktziele_fabrik_setzen([this, zeilen, annehmen](QWidget* eltern, const QString& b) {
            beispiel = b;
            ++erzeugt;
            return std::make_unique<Zieleingabe>(eltern, b, zeilen, annehmen);
        });
    }
    ~Zielfabrik() { shopfenster::marktziele_fabrik_setzen({}); }
};

struct Umgebung {
    testbib::Datenordner ordner;
    std::unique_ptr<db::Datenbank> datenbank;
    explicit Umgebung(const QStringList& profile = {}) {
        datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/markttraining.db")));
        for (const QString& p : profile) datenbank->profil_anlegen(p);
        browser::ordnerzuordnung_aus(*datenbank);
    }
    QStringList namen() const { return datenbank->profilnamen(true); }
    QString notiz(const QString& profil) const {
        for (const auto& zeile : datenbank->profile(true))
            if (db::als_text(zeile[u"name"]) == profil) return db::als_text(zeile[u"beschreibung"]);
        return QString();
    }
};

// The recipe a user records on the selection page: the branch chosen, then "Übernehmen".
basis::Json auswahlrezept() {
    return basis::json_lesen(R"([
        {"aktion":"eingabe","selektor":"#filiale","text":"Filiale","wert":"{MARKT}","tag":"select","rolle":""},
        {"aktion":"klick","selektor":"#los","text":"Übernehmen","wert":"","tag":"button","rolle":""}])");
}

// Waits until the shown page has loaded and the window reacted, with the recorder in place
// while a training records.
bool geladen(Pruefenster& f, const QString& adresse) { return testbib::shopfenster_geladen(f, adresse); }

// A real mouse click in the middle of the first element matching `selektor`.
bool klicken(Pruefenster& f, const QString& selektor) {
    const QVariantList r =
        testbib::skript(*f.ansicht->page(),
                        s("(function(){var e=document.querySelector(%1); if(!e) return []; "
                          "var r=e.getBoundingClientRect(); return [r.left+r.width/2, r.top+r.height/2];})()")
                            .arg(QString::fromStdString(basis::Json(selektor.toStdString()).dump())))
            .toList();
    if (r.size() != 2) return false;
    // The caller waits for what the click does.
    QTest::mouseClick(f.ansicht->focusProxy(), Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
    return true;
}

// Chooses row `zeile` of `zeilen` in the native selection box `selektor` as a user does: a
// click opens the list the engine shows for it, a click on the row chooses.
bool mit_maus_waehlen(Pruefenster& f, const QString& selektor, int zeile, int zeilen) {
    QWidget* liste = nullptr;
    const auto offen = [&] {
        liste = QApplication::activePopupWidget();
        return liste && liste->isVisible() && liste->height() > 0;
    };
    // On a loaded machine the engine may take a click before the page can hit-test it and
    // drop it; a user clicks again. Only while no list has opened, so none is closed.
    bool gezeigt = false;
    for (int versuch = 0; versuch < 3 && !gezeigt; ++versuch) {
        if (!offen() && !klicken(f, selektor)) return false;
        gezeigt = testbib::warten_bis(offen, 8000);
    }
    if (!gezeigt) return false;
    const int hoehe = liste->height() / zeilen;
    QTest::mouseClick(liste, Qt::LeftButton, {}, QPoint(liste->width() / 2, hoehe * zeile + hoehe / 2));
    return true;
}

// The profile's session cookie of the market shop; empty without one.
QString sitzung(const QString& profil) {
    const auto cookies = browser::cookies_fuer(DOMAIN, profil);
    const auto it = cookies.find(s("sitzung"));
    return it == cookies.end() ? QString() : it->second;
}

QString marktname(Pruefenster& f) {
    return testbib::skript(*f.ansicht->page(), s("document.getElementById('marktname').textContent")).toString();
}

// Opens the shop with a session cookie in the window's current profile, then the selection page.
bool shop_oeffnen(Pruefenster& f) {
    f.adresse->setText(SITZUNG);
    f.btn_oeffnen->click();
    if (!geladen(f, SITZUNG)) return false;
    const QString profil = f.profilwahl->currentData().toString();
    if (!testbib::warten_bis([&] { return !sitzung(profil.isEmpty() ? s("Standard") : profil).isEmpty(); })) return false;
    f.adresse->setText(AUSWAHL);
    f.btn_oeffnen->click();
    return geladen(f, AUSWAHL);
}

}  // namespace

class TestWebMarkttraining : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testbib::testweb().handler(s("www.markt-shop.test"), s("/sitzung"), [](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::html(s("<title>Angemeldet</title><p>Willkommen im Markt-Shop</p>"));
            antwort.cookies << s("sitzung=markt1; Path=/; Max-Age=86400");
            return antwort;
        });
    }

    // --- recording ----------------------------------------------------------------------

    // A whole training: the copy is made with the source's login, takes over the view and
    // locks the other controls; a real switch by keyboard and mouse is recorded; finishing
    // stores the recipe, discards the copy and returns to the source profile and address.
    void schulung_ganz() {
        Umgebung u({s("Nord")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f.resize(1200, 900);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(shop_oeffnen(f));

        f.btn_markttraining_start->click();
        const QString kopie = s("Schulung – Nord");
        QCOMPARE(f._markttraining_temp_profil, kopie);
        QVERIFY(f._markttraining_aktiv);
        QVERIFY(u.namen().contains(kopie));
        QVERIFY(!u.datenbank->profilnamen().contains(kopie));  // internal: not listed
        QCOMPARE(f.profilwahl->currentData().toString(), kopie);
        QCOMPARE(f.profilwahl->currentText(), s("Schulung – Nord (temporär)"));
        QCOMPARE(f.ansicht->page()->profile(), browser::profil(kopie));
        QCOMPARE(sitzung(kopie), s("markt1"));
        for (QWidget* w : {static_cast<QWidget*>(f.profilwahl), static_cast<QWidget*>(f.shopwahl),
                           static_cast<QWidget*>(f.btn_neues_profil), static_cast<QWidget*>(f.btn_sichern),
                           static_cast<QWidget*>(f.btn_markttraining_start)})
            QVERIFY(!w->isEnabled());
        QVERIFY(f.btn_markttraining_fertig->isEnabled());
        QVERIFY(f.btn_fertig->isEnabled());
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].titel, s("Marktwechsel wird in einer Kopie geschult"));
        QVERIFY(antworten.gefragt()[0].text.startsWith(
            s("Kelvaro hat eine temporäre Kopie des Profils „Nord“ angelegt. Der dort gespeicherte Markt bleibt "
              "unverändert.\n\nWechseln Sie den Markt in der Schulungskopie vollständig von Hand:\n1. Marktauswahl "
              "öffnen\n")));
        QVERIFY(antworten.gefragt()[0].text.endsWith(s("Anschließend kehrt Kelvaro automatisch zu „Nord“ zurück.")));

        // The copy's page loads the start address and gets the recorder.
        QVERIFY(geladen(f, AUSWAHL));
        // The recorder is in place in the program's world before anything is done by hand. It
        // goes in as the copy's document is made, before that document is parsed (and the new
        // page's first empty document is complete too): only both in one document say that
        // the selection box is there.
        QVERIFY(testbib::warten_bis([&] {
            return testbib::skript_in_welt(*f.ansicht->page(),
                                           s("window.__kvMarkttrainingAktiv === true && document.readyState === 'complete'"))
                .toBool();
        }));
        QVERIFY(testbib::skript(*f.ansicht->page(), s("document.getElementById('filiale').focus(); true")).toBool());
        QVERIFY(testbib::warten_bis([&] {
            return testbib::skript(*f.ansicht->page(), s("document.activeElement.id")).toString() == s("filiale");
        }));
        QVERIFY(testbib::taste_an_seite(*f.ansicht->page(), f.ansicht->focusProxy(), Qt::Key_Down));
        QVERIFY(testbib::warten_bis([&] {
            return testbib::skript(*f.ansicht->page(), s("document.getElementById('filiale').value")).toString() ==
                   s("f-101");
        }));
        QVERIFY(klicken(f, s("#los")));
        QVERIFY(testbib::warten_bis([&] { return marktname(f) == s("Berlin-Mitte [f-101]"); }));
        QVERIFY(testbib::warten_bis([&] { return f._markttraining_ereignisse.size() >= 2; }));
        QVERIFY2(f.markttraining_info->text().startsWith(s("Schulung läuft · %1 Schritte erfasst")
                                                             .arg(f._markttraining_ereignisse.size())),
                 qPrintable(f.markttraining_info->text()));

        f.btn_markttraining_fertig->click();
        const basis::Json rezept = markttraining::rezept_fuer(*u.datenbank, DOMAIN);
        QCOMPARE(rezept["schritte"].size(), size_t(2));
        QVERIFY(rezept["beispiel"] == basis::Json("Berlin-Mitte"));
        QVERIFY(rezept["start_url"] == basis::Json(AUSWAHL.toStdString()));
        QCOMPARE(antworten.gefragt().last().titel, s("Marktwechsel gelernt"));
        QCOMPARE(antworten.gefragt().last().text,
                 s("Kelvaro hat 2 Schritte gespeichert. Der Beispielwert „Berlin-Mitte“ wird bei der Anwendung durch "
                   "den gewünschten Markt, Ort oder die PLZ ersetzt. Das Ausgangsprofil „Nord“ wurde nicht verändert."));
        // Back on the source, the copy gone from list, records and browser.
        QVERIFY(!f._markttraining_aktiv);
        QVERIFY(f._markttraining_temp_profil.isEmpty());
        QCOMPARE(f.profilwahl->currentData().toString(), s("Nord"));
        QCOMPARE(f.profilwahl->findData(kopie), -1);
        QVERIFY(!u.namen().contains(kopie));
        QVERIFY(browser::ordnerzuordnung().count(kopie) == 0);
        QCOMPARE(f.ansicht->page()->profile(), browser::profil(s("Nord")));
        QCOMPARE(f.adresse->text(), AUSWAHL);
        // The source profile still shows no market: the switch happened in the copy only.
        QVERIFY(testbib::warten_bis([&] { return marktname(f) == s("keiner"); }));
        QVERIFY(f.profilwahl->isEnabled());
        QVERIFY(f.btn_markttraining_start->isEnabled());
        QVERIFY(!f.btn_markttraining_fertig->isEnabled());
        QVERIFY(f.btn_markttraining_verwalten->isEnabled());
        QVERIFY(f.markttraining_info->text().startsWith(s("Händlerschulung vorhanden: 2 Schritte · ")));
        // A late second click does nothing.
        const int gefragt = int(antworten.gefragt().size());
        f._markttraining_abschliessen();
        QCOMPARE(int(antworten.gefragt().size()), gefragt);
    }

    // A branch chosen with the mouse from the page's drop-down list while the page is still
    // loading (a picture held at the gate, as trackers hold real shops): the recorder is in
    // the document from its start, the clicks that open and close the list are no steps, and
    // the recipe is the choice in the box and the confirmation, as when chosen by keyboard.
    void schulung_mit_maus_waehrend_des_ladens() {
        const QString laedt = s("https://www.markt-shop.test/laedt.html");
        auto tor = std::make_shared<testbib::Tor>();
        auto halten = std::make_shared<std::atomic<bool>>(false);
        QFile datei(testbib::testdaten(u"/web/www.markt-shop.test/auswahl.html"));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QString seite = QString::fromUtf8(datei.readAll())
                                  .replace(s("</body>"), s("<img src=\"/haengt.png\" alt=\"\"></body>"));
        testbib::testweb().handler(s("www.markt-shop.test"), s("/laedt.html"),
                                   [seite](const testbib::Anfrage&) { return testbib::Antwort::html(seite); });
        testbib::testweb().handler(s("www.markt-shop.test"), s("/haengt.png"), [tor, halten](const testbib::Anfrage&) {
            auto antwort = testbib::Antwort::status_nur(404);
            if (*halten) antwort.tor = tor;
            return antwort;
        });

        Umgebung u({s("Nord")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f.resize(1200, 900);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(shop_oeffnen(f));
        f.adresse->setText(laedt);
        f.btn_oeffnen->click();
        QVERIFY(geladen(f, laedt));

        *halten = true;
        f.btn_markttraining_start->click();
        QVERIFY(f._markttraining_aktiv);
        QCOMPARE(f.ansicht->page()->profile(), browser::profil(s("Schulung – Nord")));
        // The copy's page is parsed, its picture held: the load does not end while the user works.
        QVERIFY(testbib::warten_bis([&] { return tor->wartende() > 0; }));
        QVERIFY(testbib::warten_bis([&] {
            return testbib::skript(*f.ansicht->page(), s("!!document.getElementById('los')")).toBool();
        }));
        QVERIFY(mit_maus_waehlen(f, s("#filiale"), 1, 5));
        QVERIFY(testbib::warten_bis([&] {
            return testbib::skript(*f.ansicht->page(), s("document.getElementById('filiale').value")).toString() ==
                   s("f-101");
        }));
        QVERIFY(klicken(f, s("#los")));
        QVERIFY(testbib::warten_bis([&] { return marktname(f) == s("Berlin-Mitte [f-101]"); }));
        const auto gemeldet = [&](const QString& aktion, const QString& selektor) {
            for (const QVariant& e : std::as_const(f._markttraining_ereignisse))
                if (e.toMap().value(s("aktion")) == aktion && e.toMap().value(s("selektor")) == selektor) return true;
            return false;
        };
        QVERIFY(testbib::warten_bis([&] { return gemeldet(s("eingabe"), s("#filiale")) && gemeldet(s("klick"), s("#los")); }));
        QVERIFY2(f.markttraining_info->text().startsWith(
                     s("Schulung läuft · %1 Schritte erfasst").arg(f._markttraining_ereignisse.size())),
                 qPrintable(f.markttraining_info->text()));
        QVERIFY(tor->wartende() > 0);  // all of it while the page was still loading

        tor->oeffnen();
        f.btn_markttraining_fertig->click();
        QCOMPARE(antworten.gefragt().last().titel, s("Marktwechsel gelernt"));
        const basis::Json rezept = markttraining::rezept_fuer(*u.datenbank, DOMAIN);
        QCOMPARE(QString::fromStdString(rezept["schritte"].dump()),
                 QString::fromStdString(basis::json_lesen(R"([
                     {"aktion":"eingabe","selektor":"#filiale","text":"Bitte wählen Berlin-Mitte Berlin mitte Köln Altstadt Köln Altstadt-Nord","wert":"{MARKT}","tag":"select","rolle":""},
                     {"aktion":"klick","selektor":"#los","text":"Übernehmen","wert":"","tag":"button","rolle":""}])")
                                            .dump()));
        QVERIFY(rezept["beispiel"] == basis::Json("Berlin-Mitte"));
        QVERIFY(rezept["start_url"] == basis::Json(laedt.toStdString()));
    }

    // Finishing without a market choice stores nothing and keeps the earlier recipe.
    void schulung_ohne_wahl() {
        Umgebung u({s("Nord")});
        markttraining::rezept_speichern(*u.datenbank, DOMAIN, auswahlrezept(), s("Alt"));
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        QVERIFY(shop_oeffnen(f));
        f._markttraining_starten();
        QVERIFY(f._markttraining_aktiv);
        f._markttraining_ereignis(QVariantMap{{s("aktion"), s("klick")}, {s("selektor"), s("#kopf")},
                                              {s("tag"), s("button")}, {s("text"), s("Mein Markt")},
                                              {s("url"), AUSWAHL}});
        f._markttraining_abschliessen();
        QCOMPARE(antworten.gefragt().last().titel, s("Schulung nicht vollständig"));
        QVERIFY(markttraining::rezept_fuer(*u.datenbank, DOMAIN)["beispiel"] == basis::Json("Alt"));
        QCOMPARE(f.profilwahl->currentData().toString(), s("Nord"));
        QVERIFY(!u.namen().contains(s("Schulung – Nord")));
        QCOMPARE(f.adresse->text(), AUSWAHL);
    }

    // A start without an open retailer, or one whose login cannot be copied, leaves nothing:
    // no record, no list entry, no folder.
    void start_abgewiesen_data() {
        QTest::addColumn<bool>("oeffnen");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        QTest::newRow("leere Seite") << false << s("Händler zuerst öffnen")
                                     << s("Bitte zuerst den Händler öffnen und gegebenenfalls anmelden.");
        QTest::newRow("keine Sitzung")
            << true << s("Schulungskopie nicht möglich")
            << s("Die Anmeldung des gewählten Profils konnte nicht in eine sichere Schulungskopie übernommen werden. "
                 "Das bestehende Marktprofil wurde nicht verändert.\n\nIm bisherigen Profil ist noch keine Sitzung "
                 "gespeichert.");
    }
    void start_abgewiesen() {
        QFETCH(bool, oeffnen);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        Umgebung u({s("Leer")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Leer"));
        if (oeffnen) {
            f.adresse->setText(AUSWAHL);
            f.btn_oeffnen->click();
            QVERIFY(geladen(f, AUSWAHL));
            // The source holds no session on disk.
            QDir(browser::speicherort(s("Leer"))).removeRecursively();
        }
        const int eintraege = f.profilwahl->count();
        const QStringList vorher = u.namen();
        f._markttraining_starten();
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].titel, titel);
        QCOMPARE(antworten.gefragt()[0].text, text);
        QCOMPARE(u.namen(), vorher);
        QCOMPARE(f.profilwahl->count(), eintraege);
        QVERIFY(!f._markttraining_aktiv);
        QVERIFY(f.btn_markttraining_start->isEnabled());
        const QString kopie = QFileInfo(browser::speicherort()).dir().filePath(s("browser_schulung_leer"));
        QVERIFY(testbib::warten_bis([&] { return !QDir(kopie).exists(); }));
    }

    // Every way out of the window during a training discards the copy and stores nothing.
    void schliessen_verwirft_kopie_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("Schließen") << s("fertig");
        QTest::newRow("Escape") << s("escape");
        QTest::newRow("Titelleiste") << s("close");
    }
    void schliessen_verwirft_kopie() {
        QFETCH(QString, weg);
        Umgebung u({s("Nord")});
        testbib::Antworten antworten;
        auto* f = new Pruefenster(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Pruefenster> fenster(f);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QVERIFY(shop_oeffnen(*f));
        f->_markttraining_starten();
        const QString kopie = f->_markttraining_temp_profil;
        QVERIFY(u.namen().contains(kopie));
        const QString ordner = browser::speicherort(kopie);
        f->_markttraining_ereignis(QVariantMap{{s("aktion"), s("klick")}, {s("url"), AUSWAHL}});
        if (weg == QLatin1String("fertig"))
            f->btn_fertig->click();
        else if (weg == QLatin1String("close"))
            f->close();
        else
            QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(testbib::warten_bis([&] { return !fenster; }));
        QVERIFY(!u.namen().contains(kopie));
        QVERIFY(browser::ordnerzuordnung().count(kopie) == 0);
        QVERIFY(markttraining::rezept_fuer(*u.datenbank, DOMAIN).empty());
        QVERIFY(testbib::warten_bis([&] { return !QDir(ordner).exists(); }, 15000));
    }

    // The window closed while the copy still waits (it deletes itself on close): neither the
    // copy's row, nor its folder entry, nor its folder stays.
    void schliessen_waehrend_der_kopie() {
        Umgebung u({s("Nord")});
        testbib::Antworten antworten;
        auto* f = new Pruefenster(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Pruefenster> fenster(f);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QVERIFY(shop_oeffnen(*f));
        const QString kopie = f->_freier_schulungsprofilname(s("Nord"));
        // The row is made just before the copy starts waiting.
        QTimer schliessen;
        QObject::connect(&schliessen, &QTimer::timeout, [&] {
            if (fenster && u.namen().contains(kopie)) fenster->close();
        });
        schliessen.start(1);
        f->_markttraining_starten();
        QVERIFY(testbib::warten_bis([&] { return !fenster; }));
        schliessen.stop();
        QVERIFY(!u.namen().contains(kopie));
        QVERIFY(browser::ordnerzuordnung().count(kopie) == 0);
        const QString daten = QFileInfo(*browser::profilpfad(s("browser"))).absolutePath();
        QVERIFY(testbib::warten_bis(
            [&] { return QDir(daten).entryList({s("browser_schulung*")}, QDir::Dirs).isEmpty(); }, 15000));
    }

    // A new copy that is given the very folder name whose deletion is still pending (the
    // folder itself went meanwhile, so the name is free again) keeps its folder when the
    // earlier copy's delayed deletion comes due.
    void neue_kopie_behaelt_ordner() {
        basis::TestUhr uhr;
        Umgebung u({s("Nord")});
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        {
            testbib::Uhrantrieb antrieb(uhr);
            QVERIFY(shop_oeffnen(f));
            f._markttraining_starten();
        }
        QVERIFY(f._markttraining_aktiv);
        const QString erste = browser::speicherort(f._markttraining_temp_profil);
        uhr.zuruecksetzen_protokoll();
        f._markttraining_abschliessen();  // nothing recorded: discarded
        // Once the engine let go of the copy, its folder's deletion waits on the clock, which
        // stands still here.
        QVERIFY(testbib::warten_bis([&] { return uhr.registrierte().contains(700); }));
        // The engine may still be writing its last files there.
        QVERIFY(testbib::warten_bis([&] { return QDir(erste).removeRecursively(); }));
        // A file of the source's local storage, which the copy takes along and the engine
        // never makes again: it tells the copied folder from one the engine made anew.
        {
            const QString ablage = QDir(browser::speicherort(s("Nord"))).filePath(s("Local Storage"));
            QVERIFY(QDir().mkpath(ablage));
            QFile probe(QDir(ablage).filePath(s("probe.txt")));
            QVERIFY(probe.open(QIODevice::WriteOnly));
            probe.write("nord");
        }
        // The clock stands still until the new copy's files are on disk: so the earlier
        // deletion comes due while the new copy owns the folder, not before it exists.
        const QString kopierte_probe = QDir(erste).filePath(s("Local Storage/probe.txt"));
        {
            // Once seen, the clock keeps going: a deletion that takes the files must not stop it.
            bool kopiert = false;
            testbib::Uhrantrieb antrieb(uhr, 50, [&] { return kopiert = kopiert || QFileInfo::exists(kopierte_probe); });
            f._markttraining_starten();
        }
        QVERIFY(f._markttraining_aktiv);
        const QString zweite = browser::speicherort(f._markttraining_temp_profil);
        QCOMPARE(zweite, erste);
        QVERIFY(QFileInfo(zweite).isDir());
        // Every try of the earlier deletion is due by now.
        uhr.vorspulen(10000);
        QVERIFY(QFileInfo(QDir(zweite).filePath(s("Local Storage/probe.txt"))).isFile());
        QCOMPARE(browser::ordnerzuordnung().count(f._markttraining_temp_profil), size_t(1));
    }

    // Free names of a training copy: case-insensitive against all profiles, the number
    // after the base, the base cut to 70 characters.
    void schulungsname_data() {
        QTest::addColumn<QStringList>("vorhanden");
        QTest::addColumn<QString>("quelle");
        QTest::addColumn<QString>("name");
        QTest::newRow("frei") << QStringList{} << s("Standard") << s("Schulung – Standard");
        QTest::newRow("andere Schreibung") << QStringList{s("schulung – STANDARD")} << s("Standard")
                                           << s("Schulung – Standard 2");
        QTest::newRow("auch 2") << QStringList{s("Schulung – Standard"), s("Schulung – Standard 2")} << s("Standard")
                                << s("Schulung – Standard 3");
        const QString lang = QString(80, QLatin1Char('x'));
        QTest::newRow("lang") << QStringList{} << lang << (s("Schulung – ") + lang).left(70);
    }
    void schulungsname() {
        QFETCH(QStringList, vorhanden);
        QFETCH(QString, quelle);
        QFETCH(QString, name);
        Umgebung u(vorhanden);
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        QCOMPARE(f._freier_schulungsprofilname(quelle), name);
    }

    // --- status, lock and recipe view --------------------------------------------------------

    void status_data() {
        QTest::addColumn<QString>("rezept");  // JSON of the stored recipe, empty for none
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("frei");
        const QString kein = s("Noch keine Schulung vorhanden. Danach kann „Märkte prüfen …“ bei Bedarf weitere Märkte "
                               "temporär durchsuchen.");
        QTest::newRow("keins") << QString() << kein << false;
        QTest::newRow("ohne Schritte") << s(R"({"schritte":[]})") << kein << false;
        QTest::newRow("ohne Zeit")
            << s(R"({"schritte":[{},{}]})")
            << s("Händlerschulung vorhanden: 2 Schritte. Sie gilt für markt-shop.test und wird unabhängig vom "
                 "Marktprofil bei „Märkte prüfen …“ im Artikel-Dialog verwendet.")
            << true;
        QTest::newRow("mit Zeit")
            << s(R"({"schritte":[{}],"geaendert":"2026-03-05T14:07:33"})")
            << s("Händlerschulung vorhanden: 1 Schritt · 2026-03-05 14:07. Sie gilt für markt-shop.test und wird "
                 "unabhängig vom Marktprofil bei „Märkte prüfen …“ im Artikel-Dialog verwendet.")
            << true;
    }
    void status() {
        QFETCH(QString, rezept);
        QFETCH(QString, info);
        QFETCH(bool, frei);
        Umgebung u;
        if (!rezept.isEmpty())
            u.datenbank->einstellung_setzen(s("marktwechsel_rezepte"), s(R"({"markt-shop.test":%1})").arg(rezept));
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        f.adresse->setText(AUSWAHL);
        f._markttraining_status();
        QCOMPARE(f.markttraining_info->text(), info);
        QCOMPARE(f.btn_markttraining_verwalten->isEnabled(), frei);
        QCOMPARE(f.btn_markttraining_anwenden->isEnabled(), frei);
        QVERIFY(f.btn_markttraining_anwenden->isHidden());
        // A running training or batch holds both buttons back.
        f._markttraining_aktiv = true;
        f._markttraining_status();
        QVERIFY(!f.btn_markttraining_verwalten->isEnabled());
        QCOMPARE(f.markttraining_info->text(),
                 s("Schulung läuft · 0 Schritte erfasst · jetzt den Markt vollständig von Hand wechseln."));
        f._markttraining_ereignisse = {QVariantMap{{s("aktion"), s("klick")}}};
        f._markttraining_status();
        QCOMPARE(f.markttraining_info->text(),
                 s("Schulung läuft · 1 Schritt erfasst · jetzt den Markt vollständig von Hand wechseln."));
        f._markttraining_ereignisse.clear();
        f._markttraining_aktiv = false;
        f._marktstapel = Marktstapel{};
        f._markttraining_status();
        QVERIFY(!f.btn_markttraining_anwenden->isEnabled());
    }

    // Unlocking leaves "Namen ändern …" off for "Standard" and on for another profile.
    void sperre_data() {
        QTest::addColumn<QString>("profil");
        QTest::addColumn<bool>("umbenennen");
        QTest::newRow("Standard") << s("Standard") << false;
        QTest::newRow("Nord") << s("Nord") << true;
    }
    void sperre() {
        QFETCH(QString, profil);
        QFETCH(bool, umbenennen);
        Umgebung u({s("Nord")});
        Pruefenster f(nullptr, QString(), u.datenbank.get(), profil);
        f._markttraining_bedienung_sperren(true);
        QVERIFY(!f.profilwahl->isEnabled());
        QVERIFY(!f.btn_anmeldedaten->isEnabled());
        QVERIFY(f.adresse->isEnabled());
        QVERIFY(f.btn_fertig->isEnabled());
        f._markttraining_bedienung_sperren(false);
        QVERIFY(f.profilwahl->isEnabled());
        QVERIFY(f.shopwahl->isEnabled());
        QCOMPARE(f.btn_profil_umbenennen->isEnabled(), umbenennen);
    }

    void rezeptzeilen() {
        const basis::Json rezept = basis::json_lesen(R"({"geaendert":"2026-03-05T14:07:33","beispiel":"  Markt Süd ",
            "schritte":[{"aktion":"klick","text":"  Mein Markt "},{"aktion":"treffer","text":"","rolle":"option","tag":"li"},
                        {"aktion":"eingabe","text":"","rolle":"","tag":""},{"aktion":"enter","text":"x"},
                        {"aktion":"wischen","text":"y"},{"text":"z"}]})");
        QCOMPARE(shopfenster::rezept_kopf(DOMAIN, rezept),
                 s("Händlerseite: markt-shop.test\nGeändert: 2026-03-05 14:07\nZuordnung: gesamter Händler\n"
                   "Beispielmarkt: Markt Süd\nGespeicherte Schritte: 6"));
        QCOMPARE(shopfenster::rezept_schrittzeilen(rezept),
                 (QStringList{s("1. Klick: Mein Markt"), s("2. Zielmarkt aus Liste wählen: option"),
                              s("3. Suchwert eingeben: Seitenelement"), s("4. Eingabe bestätigen: x"),
                              s("5. wischen: y"), s("6. Aktion: z")}));
        QCOMPARE(shopfenster::rezept_kopf(DOMAIN, basis::json_lesen(R"({"schritte":[{}]})")),
                 s("Händlerseite: markt-shop.test\nGeändert: —\nZuordnung: gesamter Händler\nBeispielmarkt: —\n"
                   "Gespeicherte Schritte: 1"));
        const QString hundert(100, QLatin1Char('a'));
        const basis::Json lang = {{"schritte", {{{"aktion", "klick"}, {"text", hundert.toStdString()}},
                                                {{"aktion", "klick"}, {"text", (hundert + s("b")).toStdString()}}}}};
        QCOMPARE(shopfenster::rezept_schrittzeilen(lang),
                 (QStringList{s("1. Klick: ") + hundert, s("2. Klick: ") + hundert.left(97) + s("…")}));
    }

    // The view shows the recipe; closing or No keeps it, Yes deletes only this retailer's.
    void verwalten_data() {
        QTest::addColumn<int>("knopf");   // 0 delete, 1 close
        QTest::addColumn<bool>("ja");
        QTest::addColumn<bool>("geloescht");
        QTest::newRow("Schließen") << 1 << false << false;
        QTest::newRow("Löschen, Nein") << 0 << false << false;
        QTest::newRow("Löschen, Ja") << 0 << true << true;
    }
    void verwalten() {
        QFETCH(int, knopf);
        QFETCH(bool, ja);
        QFETCH(bool, geloescht);
        Umgebung u;
        markttraining::rezept_speichern(*u.datenbank, DOMAIN, auswahlrezept(), s("Berlin-Mitte"));
        markttraining::rezept_speichern(*u.datenbank, s("anderer.test"), auswahlrezept(), s("X"));
        testbib::Antworten antworten;
        antworten.knopf_nummer(knopf);
        antworten.knopf(ja ? QMessageBox::Yes : QMessageBox::No);
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        f.adresse->setText(AUSWAHL);
        f._markttraining_verwalten();
        const auto& box = antworten.gefragt().at(0);
        QCOMPARE(box.titel, s("Gespeicherte Schulung"));
        QVERIFY(box.text.startsWith(s("Händlerseite: markt-shop.test\nGeändert: ")));
        QCOMPARE(box.details, s("1. Suchwert eingeben: Filiale\n2. Klick: Übernehmen"));
        QCOMPARE(box.knoepfe, (QStringList{s("Schulung löschen"), s("Schließen")}));
        QCOMPARE(antworten.gefragt().size(), knopf == 0 ? 2 : 1);
        QCOMPARE(markttraining::rezept_fuer(*u.datenbank, DOMAIN).empty(), geloescht);
        QVERIFY(!markttraining::rezept_fuer(*u.datenbank, s("anderer.test")).empty());
        if (geloescht) {
            QCOMPARE(antworten.gefragt()[1].text,
                     s("Soll der gelernte Marktwechsel für „markt-shop.test“ gelöscht werden?\n\nAnmeldungen und Profile "
                       "werden nicht gelöscht."));
            QCOMPARE(f.browsermeldung->text(), s("Die Schulung wurde gelöscht. Anmeldung, Cookies und Marktprofile sind "
                                                 "unverändert geblieben."));
            QVERIFY(!f.btn_markttraining_verwalten->isEnabled());
        }
    }

    // Without a recipe, or while a training records, the view shows nothing.
    void verwalten_nichts() {
        Umgebung u;
        testbib::Antworten antworten;
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        f.adresse->setText(AUSWAHL);
        f._markttraining_verwalten();
        markttraining::rezept_speichern(*u.datenbank, DOMAIN, auswahlrezept());
        f._markttraining_aktiv = true;
        f._markttraining_verwalten();
        QVERIFY(antworten.gefragt().isEmpty());
    }

    // --- batch ------------------------------------------------------------------------------

    // Free profile names of a batch: case-insensitive, numbered after the base.
    void stapelname_data() {
        QTest::addColumn<QStringList>("vorhanden");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("name");
        QTest::newRow("belegt") << QStringList{s("Frischmarkt – Markt Nord"), s("frischmarkt – markt nord 2")}
                                << s("frischmarkt.test") << s("Markt  Nord") << s("Frischmarkt – Markt Nord 3");
        QTest::newRow("Ziffern") << QStringList{} << s("xyz24shop.test") << s("Süd") << s("Xyz24Shop – Süd");
        QTest::newRow("ohne Domain") << QStringList{} << QString() << s("Süd") << s("Markt – Süd");
        // Cut to 80 characters right after a blank: the name is taken without it, so the
        // number follows instead of a refusal.
        const QString lang(66, QLatin1Char('A'));
        QTest::newRow("Schnitt am Leerzeichen") << QStringList{s("Markt-Shop – ") + lang} << DOMAIN << lang + s(" B")
                                                << s("Markt-Shop – ") + lang + s(" 2");
    }
    void stapelname() {
        QFETCH(QStringList, vorhanden);
        QFETCH(QString, domain);
        QFETCH(QString, ziel);
        QFETCH(QString, name);
        Umgebung u(vorhanden);
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        QCOMPARE(f._freier_profilname(domain, ziel), name);
    }

    // A batch over two targets on the fixture shop: one new profile each with the source's
    // login; the first is confirmed, the second fails in the replay; notes, summary and
    // status line say so, and the window is unlocked again.
    void stapel_ganz() {
        // Pages load in real time; the batch's polls and time limits run on the clock, which
        // stands still while a page loads.
        basis::TestUhr uhr;
        Umgebung u({s("Nord")});
        markttraining::rezept_speichern(*u.datenbank, DOMAIN, auswahlrezept(), s("Berlin-Mitte"), AUSWAHL);
        testbib::Antworten antworten;
        Zielfabrik fabrik(s("Köln Altstadt\n\n  Nirgendwo  \nKöln Altstadt"));
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        f.resize(1200, 900);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QString erster = s("Markt-Shop – Köln Altstadt");
        {
            // The first target's copy waits on the clock for the engine to report the session
            // handed to it; the clock stands still until the engine has, however busy the machine.
            testbib::Uhrantrieb antrieb(
                uhr, 50, [&] { return !browser::profilnamen().contains(erster) || !sitzung(erster).isEmpty(); });
            QVERIFY(shop_oeffnen(f));
            QVERIFY(f.btn_markttraining_anwenden->isEnabled());
            f.btn_markttraining_anwenden->click();
        }
        QCOMPARE(fabrik.beispiel, s("Berlin-Mitte"));
        QVERIFY(f._marktstapel);
        QCOMPARE(f._marktstapel->gesamt, 2);
        QVERIFY(f.btn_markttraining_abbrechen->isVisible());
        for (QWidget* w : {static_cast<QWidget*>(f.profilwahl), static_cast<QWidget*>(f.btn_fertig),
                           static_cast<QWidget*>(f.btn_markttraining_start)})
            QVERIFY(!w->isEnabled());
        QCOMPARE(f.profilwahl->currentData().toString(), erster);
        QCOMPARE(f.ansicht->page()->profile(), browser::profil(erster));
        QCOMPARE(sitzung(erster), s("markt1"));

        {
            testbib::Uhrantrieb antrieb(uhr, 10, [&] { return !f.ansicht->page()->isLoading(); });
            QVERIFY(testbib::warten_bis([&] { return !f._marktstapel; }, 120000));
        }
        QCOMPARE(u.notiz(erster), s("Automatisch gewählter Markt: Köln Altstadt"));
        QCOMPARE(u.notiz(s("Markt-Shop – Nirgendwo")), s("Bitte manuell prüfen – gewünschter Markt: Nirgendwo"));
        const auto& box = antworten.gefragt().last();
        QCOMPARE(box.titel, s("Automatische Marktauswahl beendet"));
        QVERIFY2(box.text.startsWith(s("Bestätigt: 1\nManuell zu prüfen: 1\n\n• Nirgendwo: ")), qPrintable(box.text));
        QCOMPARE(f.browsermeldung->text(), s("Bestätigt: 1 · Manuell zu prüfen: 1"));
        QVERIFY(!f.btn_markttraining_abbrechen->isVisible());
        QVERIFY(f.profilwahl->isEnabled());
        QVERIFY(f.btn_fertig->isEnabled());
        QVERIFY(f.btn_markttraining_anwenden->isEnabled());
        QVERIFY(!f.btn_markttraining_fertig->isEnabled());
        // The confirmed profile shows the target market.
        f.profilwahl->setCurrentIndex(f.profilwahl->findData(erster));
        QVERIFY(testbib::warten_bis([&] { return f.ansicht->page()->profile() == browser::profil(erster); }));
    }

    // Nothing starts without a recipe, on a rejected or empty dialog, or while a batch runs.
    void stapel_startet_nicht_data() {
        QTest::addColumn<bool>("rezept");
        QTest::addColumn<QString>("zeilen");
        QTest::addColumn<bool>("annehmen");
        QTest::addColumn<int>("gefragt");
        QTest::newRow("kein Rezept") << false << s("Nord") << true << 1;
        QTest::newRow("abgelehnt") << true << s("Nord") << false << 0;
        QTest::newRow("leer") << true << s(" \n\t\n") << true << 0;
    }
    void stapel_startet_nicht() {
        QFETCH(bool, rezept);
        QFETCH(QString, zeilen);
        QFETCH(bool, annehmen);
        QFETCH(int, gefragt);
        Umgebung u;
        if (rezept) markttraining::rezept_speichern(*u.datenbank, DOMAIN, auswahlrezept());
        testbib::Antworten antworten;
        Zielfabrik fabrik(zeilen, annehmen);
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        f.adresse->setText(AUSWAHL);
        f._browser_melden(s("vorher"));
        const QStringList vorher = u.namen();
        f._markttraining_anwenden();
        QVERIFY(!f._marktstapel);
        QCOMPARE(int(antworten.gefragt().size()), gefragt);
        if (gefragt) QCOMPARE(antworten.gefragt()[0].titel, s("Noch keine Schulung"));
        QCOMPARE(u.namen(), vorher);
        QCOMPARE(f.browsermeldung->text(), s("vorher"));
        QVERIFY(f.profilwahl->isEnabled());
        QCOMPARE(f._marktstapel_nummer, 0);
        // A running batch refuses a second start without asking.
        f._marktstapel = Marktstapel{};
        const int erzeugt = fabrik.erzeugt;
        f._markttraining_anwenden();
        QCOMPARE(fabrik.erzeugt, erzeugt);
    }

    // The summary lists at most 12 failed targets in order, then the rest as a count.
    void zusammenfassung_data() {
        QTest::addColumn<int>("erfolge");
        QTest::addColumn<int>("fehler");
        QTest::addColumn<int>("zeilen");
        QTest::addColumn<QString>("art");
        QTest::newRow("alle bestätigt") << 3 << 0 << 2 << s("gut");
        QTest::newRow("einer offen") << 2 << 1 << 4 << s("warnung");
        QTest::newRow("15 offen") << 0 << 15 << 16 << s("warnung");
    }
    void zusammenfassung() {
        QFETCH(int, erfolge);
        QFETCH(int, fehler);
        QFETCH(int, zeilen);
        QFETCH(QString, art);
        testbib::Antworten antworten;
        Pruefenster f;
        Marktstapel st;
        for (int i = 1; i <= erfolge; ++i) st.erfolge.append({s("Gut %1").arg(i), s("Profil %1").arg(i)});
        for (int i = 1; i <= fehler; ++i) st.fehler.append({s("Markt %1").arg(i), s("Grund %1").arg(i)});
        f._marktstapel = st;
        f._marktstapel_sperren(true);
        f._marktstapel_abschliessen();
        QVERIFY(!f._marktstapel);
        QVERIFY(f.btn_fertig->isEnabled());
        QVERIFY(f.btn_markttraining_abbrechen->isHidden());
        const auto& box = antworten.gefragt().last();
        QCOMPARE(box.titel, s("Automatische Marktauswahl beendet"));
        const QStringList teile = box.text.split(QLatin1Char('\n'));
        QCOMPARE(teile.size(), zeilen);
        QCOMPARE(teile[0], s("Bestätigt: %1").arg(erfolge));
        QCOMPARE(teile[1], s("Manuell zu prüfen: %1").arg(fehler));
        if (fehler) {
            QCOMPARE(teile[2], QString());
            QCOMPARE(teile[3], s("• Markt 1: Grund 1"));
        }
        if (fehler > 12) {
            QCOMPARE(teile[14], s("• Markt 12: Grund 12"));
            QCOMPARE(teile.last(), s("… und 3 weitere"));
        }
        QCOMPARE(f.browsermeldung->text(), teile[0] + s(" · ") + teile[1]);
        QVERIFY(f.browsermeldung->styleSheet().contains(f.farben.at(art)));
    }

    // A failed target whose login copy was refused names the copy's reason first; one whose
    // copy worked, or was refused without a reason, gives the replay's reason alone; a
    // confirmed one does not mention the copy.
    void kopierhinweis_data() {
        QTest::addColumn<bool>("kopiert");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("grund");
        const QString element = s("Element nicht gefunden");
        QTest::newRow("Kopie abgelehnt")
            << false << s("Im bisherigen Profil ist noch keine Sitzung gespeichert.")
            << s("Anmeldung nicht vollständig übernommen: Im bisherigen Profil ist noch keine Sitzung gespeichert. · ") +
                   element;
        QTest::newRow("Kopie gelungen")
            << true << s("Anmeldung und Marktzustand wurden übernommen (1 Cookie, 2 Speicherdateien).") << element;
        QTest::newRow("Kopie abgelehnt ohne Hinweis") << false << QString() << element;
    }
    void kopierhinweis() {
        QFETCH(bool, kopiert);
        QFETCH(QString, hinweis);
        QFETCH(QString, grund);
        basis::TestUhr uhr;  // the next target waits
        Umgebung u;
        Pruefenster f(nullptr, QString(), u.datenbank.get());
        Marktstapel st;
        st.nummer = f._marktstapel_nummer = 1;
        st.phase = s("pruefen");
        st.offen = {s("später")};
        st.aktuell = Marktziel{s("Süd"), s("P"), kopiert, hinweis, 1};
        f._marktstapel = st;
        f._marktstapel_ergebnis(false, s("Element nicht gefunden"));
        QCOMPARE(f._marktstapel->fehler.at(0).second, grund);
        QCOMPARE(f.browsermeldung->text(), s("⚠ Süd: ") + grund);
        QCOMPARE(f._marktstapel->phase, s("zwischen"));
        f._marktstapel->phase = s("pruefen");
        f._marktstapel_ergebnis(true);
        QCOMPARE(f._marktstapel->erfolge.at(0), (std::pair<QString, QString>{s("Süd"), s("P")}));
        QCOMPARE(f.browsermeldung->text(), s("✓ Süd bestätigt"));
    }

    // Cancelling during a replay counts only finished targets, leaves the current profile
    // without a note, and no later step of the old batch changes anything.
    void stapel_abbrechen() {
        basis::TestUhr uhr;
        Umgebung u({s("Nord")});
        markttraining::rezept_speichern(*u.datenbank, DOMAIN, auswahlrezept(), QString(), AUSWAHL);
        testbib::Antworten antworten;
        Zielfabrik fabrik(s("Köln Altstadt\nBerlin Mitte"));
        Pruefenster f(nullptr, QString(), u.datenbank.get(), s("Nord"));
        {
            testbib::Uhrantrieb antrieb(uhr);
            QVERIFY(shop_oeffnen(f));
            f._markttraining_anwenden();
        }
        // The target's page loads in real time; the start of its replay is on the clock.
        QVERIFY(testbib::pumpen(uhr, [&] { return f._marktstapel && f._marktstapel->phase == s("wiedergabe"); }));
        const int nummer = f._marktstapel->nummer;
        f.btn_markttraining_abbrechen->click();
        QVERIFY(!f._marktstapel);
        QCOMPARE(f._marktstapel_nummer, nummer + 1);
        QCOMPARE(f.browsermeldung->text(), s("Automatik abgebrochen · 0 bestätigt · 0 zu prüfen"));
        QVERIFY(f.profilwahl->isEnabled());
        QVERIFY(f.btn_markttraining_abbrechen->isHidden());
        // Every step the old batch had scheduled comes due: its polls, its check, its time
        // limit, the next target. A poll still in the page answers before the test's own script.
        uhr.vorspulen(30000);
        testbib::skript(*f.ansicht->page(), s("1"));
        uhr.vorspulen(30000);
        QCOMPARE(f.browsermeldung->text(), s("Automatik abgebrochen · 0 bestätigt · 0 zu prüfen"));
        QVERIFY(u.namen().contains(s("Markt-Shop – Köln Altstadt")));
        QVERIFY(!u.namen().contains(s("Markt-Shop – Berlin Mitte")));
        QCOMPARE(u.notiz(s("Markt-Shop – Köln Altstadt")), QString());
        QCOMPARE(antworten.gefragt().size(), 0);
    }

    // --- replay and check steps ------------------------------------------------------------

    // How a finished replay's answer is judged; a failure reaches the result without a check.
    void wiedergabe_ergebnis_data() {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QString>("grund");  // empty: the check follows
        QTest::newRow("Schritt 3") << s(R"({"ok":false,"grund":"Element nicht gefunden","schritt":3})")
                                   << s("Element nicht gefunden · Schritt 3");
        QTest::newRow("ohne alles") << s(R"({"ok":false})") << s("Gelernter Schritt konnte nicht ausgeführt werden");
        QTest::newRow("Schritt 0") << s(R"({"ok":false,"schritt":0})")
                                   << s("Gelernter Schritt konnte nicht ausgeführt werden");
        QTest::newRow("Erfolg") << s(R"({"ok":true,"schritte":2})") << QString();
    }
    void wiedergabe_ergebnis() {
        QFETCH(QString, antwort);
        QFETCH(QString, grund);
        basis::TestUhr uhr;
        Pruefenster f;
        f._marktstapel_nummer = 4;
        f._marktstapel = stapel(4, s("wiedergabe"), 1);
        f._marktstapel_wiedergabe_poll_ergebnis(4, 1, 0, antwort);
        if (grund.isEmpty()) {
            QCOMPARE(f._marktstapel->phase, s("wiedergabe"));
            QVERIFY(uhr.registrierte().contains(1100));
            uhr.vorspulen(1100);
            QCOMPARE(f._marktstapel->phase, s("pruefen"));
        } else {
            QCOMPARE(f._marktstapel->phase, s("zwischen"));
            QCOMPARE(f._marktstapel->fehler.size(), 1);
            QCOMPARE(f._marktstapel->fehler[0].second, grund);
            QCOMPARE(f.browsermeldung->text(), s("⚠ Markt 1: ") + grund);
        }
    }

    // Answers that hold no result lead to the next poll, up to attempt 80.
    void poll_ohne_ergebnis_data() {
        QTest::addColumn<QVariant>("antwort");
        QTest::addColumn<int>("versuch");
        QTest::addColumn<bool>("weiter");
        QTest::newRow("null") << QVariant(s("null")) << 0 << true;
        QTest::newRow("leer") << QVariant(s("  ")) << 5 << true;
        QTest::newRow("Liste") << QVariant(s("[1,2]")) << 79 << true;
        QTest::newRow("kein Wert") << QVariant() << 3 << true;
        QTest::newRow("letzter") << QVariant(s("null")) << 80 << false;
    }
    void poll_ohne_ergebnis() {
        QFETCH(QVariant, antwort);
        QFETCH(int, versuch);
        QFETCH(bool, weiter);
        basis::TestUhr uhr;
        Pruefenster f;
        f._marktstapel = stapel(1, s("wiedergabe"), 1);
        uhr.zuruecksetzen_protokoll();
        f._marktstapel_wiedergabe_poll_ergebnis(1, 1, versuch, antwort);
        QCOMPARE(f._marktstapel->phase, s("wiedergabe"));
        QCOMPARE(uhr.registrierte(), weiter ? QList<int>{250} : QList<int>{});
    }

    // Late steps carry batch and target: the first target's time limit, check timer or
    // answers change nothing while the second target replays, nor after a cancel when a new
    // batch runs.
    void spaete_schritte() {
        basis::TestUhr uhr;
        Pruefenster f;
        f._marktstapel = stapel(1, s("wiedergabe"), 1);
        f._seite_geladen(true);  // the 900 ms check of target 1
        f._marktstapel = stapel(1, s("wiedergabe"), 2);
        uhr.vorspulen(1000);
        QCOMPARE(f._marktstapel->phase, s("wiedergabe"));
        f._marktstapel_zeitlimit(1, 1);
        f._marktstapel_pruefen(1, 1);
        f._marktstapel_wiedergabe_poll_ergebnis(1, 1, 0, s(R"({"ok":false})"));
        QCOMPARE(f._marktstapel->phase, s("wiedergabe"));
        QVERIFY(f._marktstapel->fehler.isEmpty());
        // A new batch after a cancel: the old number changes nothing.
        f._marktstapel = stapel(2, s("wiedergabe"), 1);
        f._marktstapel_wiedergabe_poll_ergebnis(1, 1, 0, s(R"({"ok":false})"));
        f._marktstapel_zeitlimit(1, 1);
        QCOMPARE(f._marktstapel->phase, s("wiedergabe"));
        // Its own time limit moves it on.
        f._marktstapel_zeitlimit(2, 1);
        QCOMPARE(f._marktstapel->phase, s("pruefen"));
        // A load in "pruefen" or "zwischen" starts nothing.
        uhr.zuruecksetzen_protokoll();
        f._seite_geladen(true);
        QVERIFY(!uhr.registrierte().contains(550) && !uhr.registrierte().contains(1100));
        QCOMPARE(uhr.registrierte().count(900), 1);  // the stored-login fill only
    }

    // A replay that never answers: polls 0 to 80, then the 20 s limit starts the check.
    void zeitlimit() {
        basis::TestUhr uhr;
        Pruefenster f;
        auto st = stapel(1, s("laden"), 1);
        f._marktstapel = st;
        f._seite_geladen(true);
        uhr.vorspulen(550);
        QCOMPARE(f._marktstapel->phase, s("wiedergabe"));
        QVERIFY(uhr.registrierte().contains(20000));
        uhr.vorspulen(19000);
        QCOMPARE(f._marktstapel->phase, s("wiedergabe"));
        uhr.vorspulen(1000);
        QCOMPARE(f._marktstapel->phase, s("pruefen"));
    }

private:
    static Marktstapel stapel(int nummer, const QString& phase, int fortschritt) {
        Marktstapel st;
        st.nummer = nummer;
        st.phase = phase;
        st.gesamt = 2;
        st.aktuell = Marktziel{s("Markt %1").arg(fortschritt), s("Markt-Shop – Markt %1").arg(fortschritt), true,
                               QString(), fortschritt};
        return st;
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarkttraining)
#include "test_web_markttraining.moc"
