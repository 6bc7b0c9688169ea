// The market-switch scripts against real pages of the test web: the recorder reports real
// clicks and typing through the console bridge, recipes cleaned from them replay on the
// fixture shops, the market list and the check read the chooser and the header, and a
// hostile page can neither forge recorder messages nor plant a result.
#include "bib/webtest.h"
#include "db/datenbank.h"
#include "markttraining/rezepte.h"
#include "shopfenster/shopfenster.h"
#include "webjs/marktwechsel.h"
#include "webjs/produktdaten.h"

#include <QApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QString SHOP = s("https://www.markt-shop.test/");

QString text_von(const basis::Json& j, const char* name) { return QString::fromStdString(j.value(name, std::string())); }

}  // namespace

class TestWebMarktwechsel : public QObject {
    Q_OBJECT

    std::unique_ptr<QWebEngineProfile> profil;
    std::unique_ptr<shopfenster::MarktBrowserSeite> seite;
    std::unique_ptr<QWebEngineView> ansicht;
    std::unique_ptr<QSignalSpy> ereignisse;

    bool laden(const QString& pfad) { return testbib::laden(*seite, QUrl(SHOP + pfad)); }
    QVariant haupt(const QString& js) { return testbib::skript(*seite, js); }
    QVariant welt(const QString& js) { return testbib::skript_in_welt(*seite, js); }
    bool warten(const QString& bedingung) { return testbib::warten_auf(*seite, bedingung, 15000); }

    // A real mouse click in the middle of the first element matching `selektor`.
    bool klicken(const QString& selektor) {
        const QVariantList r = haupt(s("(function(){var e=document.querySelector(%1); if(!e) return []; e.scrollIntoView({block:'center'});"
                                       "var r=e.getBoundingClientRect(); return [r.left+r.width/2, r.top+r.height/2];})()")
                                         .arg(QString::fromStdString(basis::Json(selektor.toStdString()).dump())))
                                    .toList();
        if (r.size() != 2) return false;
        // A press the view takes before its first frame reaches no document: it is counted in
        // the page and given once more when it did not arrive, so no click is recorded twice.
        haupt(s("if (!window.__gedrueckt) { window.__gedrueckt = 0; document.addEventListener('mousedown', function (e) {"
                " if (e.isTrusted) window.__gedrueckt++; }, true); }"));
        const int vorher = haupt(s("window.__gedrueckt")).toInt();
        for (int versuch = 0; versuch < 3; ++versuch) {
            QTest::mouseClick(ansicht->focusProxy(), Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
            if (testbib::warten_bis([&] { return haupt(s("window.__gedrueckt")).toInt() > vorher; }, 2000)) break;
        }
        QTest::qWait(150);
        return true;
    }
    void tippen(const QString& text) {
        QTest::keyClicks(ansicht->focusProxy(), text);
        QTest::qWait(100);
    }
    void aufnehmen() { QCOMPARE(welt(webjs::training_js()), QVariant(true)); }
    QVariantList gesammelt() {
        QVariantList liste;
        for (const auto& args : *ereignisse) liste << args.at(0);
        return liste;
    }
    std::optional<basis::Json> auf_ergebnis(const QString& ausdruck, bool liste, int zeit_ms = 45000) {
        std::optional<basis::Json> e;
        testbib::warten_bis([&] {
            const QVariant a = welt(ausdruck);
            e = liste ? webjs::marktliste_ergebnis_lesen(a) : webjs::wiedergabe_ergebnis_lesen(a);
            if (!e) QTest::qWait(250);
            return e.has_value();
        }, zeit_ms);
        return e;
    }
    basis::Json pruefen(const QString& ziel) {
        const auto e = webjs::pruefung_lesen(welt(webjs::pruefung_js(ziel)));
        return e ? *e : basis::Json();
    }

private slots:
    void init() {
        profil = std::make_unique<QWebEngineProfile>();  // off the record: fresh storage per test
        seite = std::make_unique<shopfenster::MarktBrowserSeite>(profil.get());
        ansicht = std::make_unique<QWebEngineView>();
        ansicht->setPage(seite.get());
        ansicht->resize(1000, 700);
        ansicht->show();
        QVERIFY(QTest::qWaitForWindowExposed(ansicht.get()));
        ereignisse = std::make_unique<QSignalSpy>(seite.get(), &shopfenster::MarktBrowserSeite::marktTrainingEreignis);
    }
    void cleanup() {
        ereignisse.reset();
        ansicht.reset();
        seite.reset();
        profil.reset();
    }

    // A market chosen from a growing list whose options vanish on press: recorded by real
    // clicks, cleaned, stored, replayed for another market deep in the list, then checked.
    void liste_aufnehmen_und_wiedergeben() {
        QVERIFY(laden(s("liste.html")));
        aufnehmen();
        aufnehmen();  // a second injection installs nothing more
        QVERIFY(klicken(s("#cookie-ok")));
        QVERIFY(klicken(s("#kopf-markt b")));
        QVERIFY(warten(s("document.querySelectorAll('#liste [role=option]').length >= 10")));
        // Scrolling (not recorded) until the wanted market is rendered.
        QVERIFY(warten(s("(function(){var l=document.getElementById('liste'); l.scrollTop=l.scrollHeight; l.dispatchEvent(new Event('scroll'));"
                         "return !!document.getElementById('react-select-3-option-45');})()")));
        QVERIFY(klicken(s("#react-select-3-option-45")));
        QVERIFY(klicken(s("#uebernehmen")));
        QVERIFY(warten(s("document.getElementById('marktname').textContent === 'Berlin-Mitte'")));

        const QVariantList roh = gesammelt();
        int cookie = 0;
        for (const QVariant& e : roh) {
            const QVariantMap m = e.toMap();
            if (m.value(s("text")) == s("Alle akzeptieren")) ++cookie;
            QVERIFY(!m.value(s("selektor")).toString().contains(s("react-select")));
            QCOMPARE(m.value(s("url")).toString(), SHOP + s("liste.html"));
        }
        QCOMPARE(cookie, 1);
        const QVariantMap kopf = roh.at(1).toMap();
        QCOMPARE(kopf.value(s("selektor")).toString(), s("#kopf-markt"));
        QCOMPARE(kopf.value(s("tag")).toString(), s("button"));

        const auto [schritte, beispiel] = markttraining::schritte_bereinigen(roh);
        QCOMPARE(beispiel, s("Berlin-Mitte"));
        QVERIFY(!schritte.empty());
        QCOMPARE(text_von(schritte.back(), "text"), s("Markt übernehmen"));
        bool treffer = false;
        for (const auto& st : schritte) treffer |= text_von(st, "aktion") == u"treffer" && text_von(st, "rolle") == u"option";
        QVERIFY(treffer);

        db::Datenbank db;
        markttraining::rezept_speichern(db, s("markt-shop.test"), schritte, beispiel, SHOP + s("liste.html"));
        const basis::Json rezept = markttraining::rezept_fuer(db, s("markt-shop.test"));

        QVERIFY(laden(s("liste.html")));
        QCOMPARE(haupt(s("document.getElementById('marktname').textContent")).toString(), s("Berlin-Mitte"));
        QCOMPARE(welt(webjs::wiedergabe_js(rezept["schritte"], s("Köln-Ehrenfeld"))).toMap().value(s("gestartet")), QVariant(true));
        QCOMPARE(welt(webjs::wiedergabe_ergebnis_js()).toString(), s("null"));
        const auto ergebnis = auf_ergebnis(webjs::wiedergabe_ergebnis_js(), false);
        QVERIFY(ergebnis);
        QVERIFY2((*ergebnis)["ok"] == basis::Json(true), (ergebnis->dump() + haupt(s("(function(){var l=document.getElementById('liste'); return l.children.length+' '+l.scrollHeight+' '+l.clientHeight+' '+l.scrollTop+' '+document.getElementById('waehler').hidden;})()")).toString().toStdString()).c_str());
        QVERIFY((*ergebnis)["schritte"] == basis::Json(schritte.size()));
        QVERIFY(text_von(*ergebnis, "seitentext").contains(s("Mein Markt: Köln-Ehrenfeld")));

        const basis::Json pruefung = pruefen(s("Köln Ehrenfeld"));
        QVERIFY(pruefung["passt"] == basis::Json(true));
        QCOMPARE(text_von(pruefung, "nachweis"), s("Mein Markt: Köln-Ehrenfeld"));
        QVERIFY(pruefen(s("Berlin Mitte"))["passt"] == basis::Json(false));

        // The market list of the same recipe reads all 60 markets of the growing list.
        QVERIFY(laden(s("liste.html")));
        welt(webjs::marktliste_js(rezept["schritte"]));
        const auto liste = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(liste);
        QVERIFY((*liste)["ok"] == basis::Json(true));
        QCOMPARE((*liste)["maerkte"].size(), size_t(60));
        QVERIFY((*liste)["maerkte"][0] == basis::Json("Aachen 1"));
    }

    // An open chooser names every market and proves nothing.
    void pruefung_nicht_im_dialog() {
        QVERIFY(laden(s("liste.html")));
        haupt(s("document.getElementById('kopf-markt').click()"));
        QVERIFY(warten(s("document.querySelectorAll('#liste [role=option]').length >= 10")));
        const basis::Json p = pruefen(s("Aachen 1"));
        QVERIFY(p["passt"] == basis::Json(false));
        QCOMPARE(text_von(p, "nachweis"), s(""));
        QVERIFY(p["sichtbareMaerkte"].size() >= 1);
        QVERIFY(p["sichtbareMaerkte"][0] == basis::Json("Mein Markt: Hamburg Nord"));
        QVERIFY(pruefen(s("hamburg-nord"))["passt"] == basis::Json(true));
        QVERIFY(pruefen(s(""))["passt"] == basis::Json(false));
    }

    // A typed postcode: credentials typed on the same page never reach the program.
    void plz_aufnehmen_und_wiedergeben() {
        QVERIFY(laden(s("plz.html")));
        aufnehmen();
        QVERIFY(klicken(s("#kundenmail")));
        tippen(s("kunde@beispiel.test"));
        QVERIFY(klicken(s("#geheim")));
        tippen(s("Geheim123"));
        QTest::keyClick(ansicht->focusProxy(), Qt::Key_Return);
        QVERIFY(klicken(s("#nutzer")));
        tippen(s("k42"));
        QVERIFY(klicken(s("#plz")));
        tippen(s("10115"));
        QTest::keyClick(ansicht->focusProxy(), Qt::Key_Return);
        QVERIFY(warten(s("document.querySelectorAll('#treffer li').length === 1")));
        QVERIFY(klicken(s("#treffer li")));
        QVERIFY(warten(s("document.getElementById('marktname').textContent === 'Berlin Mitte (10115)'")));

        const QVariantList roh = gesammelt();
        for (const QVariant& e : roh) {
            const QString text = QString::fromUtf8(QJsonDocument::fromVariant(e).toJson());
            QVERIFY2(!text.contains(s("Geheim123")) && !text.contains(s("kunde@")) && !text.contains(s("k42")) &&
                         !text.contains(s("geheim")) && !text.contains(s("nutzer")),
                     qPrintable(text));
        }
        const auto [schritte, beispiel] = markttraining::schritte_bereinigen(roh);
        QCOMPARE(beispiel, s("10115"));
        QStringList kurz;
        for (const auto& st : schritte) kurz << text_von(st, "aktion") + u':' + text_von(st, "selektor") + u':' + text_von(st, "wert");
        QCOMPARE(kurz.first(), s("klick:#plz:"));
        QVERIFY(kurz.contains(s("enter:#plz:{MARKT}")));
        QCOMPARE(text_von(schritte.back(), "aktion"), s("treffer"));

        QVERIFY(laden(s("plz.html")));
        welt(webjs::wiedergabe_js(schritte, s("50667")));
        const auto ergebnis = auf_ergebnis(webjs::wiedergabe_ergebnis_js(), false);
        QVERIFY(ergebnis);
        QVERIFY((*ergebnis)["ok"] == basis::Json(true));
        QCOMPARE(haupt(s("document.getElementById('marktname').textContent")).toString(), s("Köln Altstadt (50667)"));

        // A recipe that types the market cannot enumerate a list.
        QVERIFY(laden(s("plz.html")));
        welt(webjs::marktliste_js(schritte));
        const auto liste = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(liste);
        QVERIFY((*liste)["ok"] == basis::Json(false));
    }

    // A branch chosen with the mouse in the list the engine shows for a native box: the
    // recorder reports the choice, cleaning leaves the choice and the confirmation (the clicks
    // that open and close the list are no steps), and the recipe replays for another branch.
    void select_mit_maus_aufnehmen_und_wiedergeben() {
        QVERIFY(laden(s("auswahl.html")));
        aufnehmen();
        QWidget* liste = nullptr;
        const auto offen = [&] {
            liste = QApplication::activePopupWidget();
            return liste && liste->isVisible() && liste->height() > 0;
        };
        // Under load the engine now and then opens no list for the first click on the box:
        // clicked again (at most three times) until the list is there.
        bool auf = false;
        for (int versuch = 0; versuch < 3 && !auf; ++versuch) {
            QVERIFY(klicken(s("#filiale")));
            auf = testbib::warten_bis(offen, 4000);
        }
        QVERIFY(auf);
        const int zeile = liste->height() / 5;  // "Bitte wählen" and four branches
        QTest::mouseClick(liste, Qt::LeftButton, {}, QPoint(liste->width() / 2, zeile + zeile / 2));
        QVERIFY(warten(s("document.getElementById('filiale').value === 'f-101'")));
        QVERIFY(klicken(s("#los")));
        QVERIFY(warten(s("document.getElementById('marktname').textContent === 'Berlin-Mitte [f-101]'")));
        QVERIFY(testbib::warten_bis([&] {
            for (const QVariant& e : gesammelt())
                if (e.toMap().value(s("selektor")) == s("#los")) return true;
            return false;
        }));
        bool gewaehlt = false;
        for (const QVariant& e : gesammelt())
            gewaehlt |= e.toMap().value(s("aktion")) == s("eingabe") && e.toMap().value(s("wert")) == s("Berlin-Mitte");
        QVERIFY(gewaehlt);

        const auto [schritte, beispiel] = markttraining::schritte_bereinigen(gesammelt());
        QCOMPARE(beispiel, s("Berlin-Mitte"));
        QCOMPARE(schritte.size(), size_t(2));
        QCOMPARE(text_von(schritte[0], "aktion"), s("eingabe"));
        QCOMPARE(text_von(schritte[0], "tag"), s("select"));
        QCOMPARE(text_von(schritte[0], "wert"), s("{MARKT}"));
        QCOMPARE(text_von(schritte[1], "selektor"), s("#los"));

        QVERIFY(laden(s("auswahl.html")));
        welt(webjs::wiedergabe_js(schritte, s("Köln Altstadt")));
        const auto ergebnis = auf_ergebnis(webjs::wiedergabe_ergebnis_js(), false);
        QVERIFY(ergebnis);
        QVERIFY((*ergebnis)["ok"] == basis::Json(true));
        QCOMPARE(haupt(s("document.getElementById('marktname').textContent")).toString(), s("Köln Altstadt [f-201]"));
    }

    void select_wiedergeben_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("anzeige");
        QTest::newRow("genau-vor-teil") << s("köln altstadt") << s("Köln Altstadt [f-201]");
        QTest::newRow("erste-genaue") << s("Berlin Mitte") << s("Berlin-Mitte [f-101]");
        QTest::newRow("teil") << s("Altstadt-Nord") << s("Köln Altstadt-Nord [f-202]");
    }
    // A native selection box: the recorder reports the option's text; the replay picks by
    // normalised text, exact before partial.
    void select_wiedergeben() {
        QFETCH(QString, ziel);
        QFETCH(QString, anzeige);
        QVERIFY(laden(s("auswahl.html")));
        aufnehmen();
        // The engine now and then drops a key sent right after the focus moved: the box has
        // the focus first, the key is pressed until the page saw it, and the choice is made
        // before the confirmation is clicked.
        haupt(s("document.getElementById('filiale').focus()"));
        QVERIFY(testbib::warten_bis([&] { return haupt(s("document.activeElement.id")).toString() == s("filiale"); }));
        QVERIFY(testbib::taste_an_seite(*seite, ansicht->focusProxy(), Qt::Key_Down));
        QVERIFY(warten(s("document.getElementById('filiale').value === 'f-101'")));
        QVERIFY(klicken(s("#los")));
        QVERIFY(warten(s("document.getElementById('marktname').textContent === 'Berlin-Mitte [f-101]'")));
        const auto [schritte, beispiel] = markttraining::schritte_bereinigen(gesammelt());
        QCOMPARE(beispiel, s("Berlin-Mitte"));
        QCOMPARE(schritte.size(), size_t(2));
        QCOMPARE(text_von(schritte[0], "tag"), s("select"));
        QCOMPARE(text_von(schritte[0], "wert"), s("{MARKT}"));

        QVERIFY(laden(s("auswahl.html")));
        welt(webjs::wiedergabe_js(schritte, ziel));
        const auto ergebnis = auf_ergebnis(webjs::wiedergabe_ergebnis_js(), false);
        QVERIFY(ergebnis);
        QVERIFY((*ergebnis)["ok"] == basis::Json(true));
        QCOMPARE(haupt(s("document.getElementById('marktname').textContent")).toString(), anzeige);
    }

    // Entries that differ only in case or punctuation are listed once; a missing control and
    // a typed market stop the list with their reasons.
    void marktliste_select() {
        QVERIFY(laden(s("auswahl.html")));
        welt(webjs::marktliste_js(basis::json_lesen(R"([{"aktion":"klick","selektor":"[id=kopf]","text":""}])")));
        const auto liste = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(liste);
        QCOMPARE(basis::json_qtext((*liste)["maerkte"], basis::JsonStil::kompakt),
                 s(R"(["Bitte wählen","Berlin-Mitte","Köln Altstadt","Köln Altstadt-Nord"])"));

        QVERIFY(laden(s("auswahl.html")));
        welt(webjs::marktliste_js(basis::json_lesen(R"([{"aktion":"klick","selektor":"[id=fehlt]","text":"Nirgends"}])")));
        const auto fehlt = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(fehlt);
        QCOMPARE(text_von(*fehlt, "grund"), s("Bedienelement der Marktliste nicht gefunden"));
        QVERIFY((*fehlt)["schritt"] == basis::Json(1));

        QVERIFY(laden(s("auswahl.html")));
        welt(webjs::marktliste_js(basis::json_lesen(R"([{"aktion":"eingabe","selektor":"[id=filiale]","wert":"{MARKT}"}])")));
        const auto text = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(text);
        QCOMPARE(text_von(*text, "grund"), s("Diese Marktliste benötigt einen Suchtext"));
    }

    // A chain's list of several thousand markets is read whole; one longer than the list
    // holds, or whose names together run past the characters it holds, is cut at that bound,
    // and the answer says so.
    void lange_marktliste_data() {
        QTest::addColumn<QString>("abfrage");
        QTest::addColumn<int>("gelesen");
        QTest::addColumn<bool>("abgeschnitten");
        const int grenze = int(webjs::MAX_MARKTLISTE);
        QTest::newRow("3.000 Märkte") << s("n=3000") << 3000 << false;
        QTest::newRow("genau die Grenze") << QStringLiteral("n=%1").arg(grenze) << grenze << false;
        QTest::newRow("über der Grenze") << QStringLiteral("n=%1").arg(grenze + 50) << grenze << true;
        // 4,000 names of 150 characters: exactly the characters the list holds, then one more.
        static_assert(webjs::MAX_MARKTZEICHEN == 4000 * 150);
        QTest::newRow("Zeichen genau an der Grenze") << s("n=4000&laenge=150") << 4000 << false;
        QTest::newRow("ein Zeichen über der Grenze") << s("n=4000&laenge=150&letzte=151") << 3999 << true;
    }
    void lange_marktliste() {
        QFETCH(QString, abfrage);
        QFETCH(int, gelesen);
        QFETCH(bool, abgeschnitten);
        QVERIFY(laden(s("kette.html?") + abfrage));
        welt(webjs::marktliste_js(basis::json_lesen(R"([{"aktion":"klick","selektor":"[id=kopf]","text":""}])")));
        const auto liste = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(liste);
        QCOMPARE(int((*liste)["maerkte"].size()), gelesen);
        QCOMPARE(haupt(s("document.getElementById('filiale').options.length")).toInt() > gelesen, abgeschnitten);
        QCOMPARE(QString::fromStdString((*liste)["maerkte"].back().get<std::string>()),
                 haupt(QStringLiteral("document.getElementById('filiale').options[%1].text").arg(gelesen - 1)).toString());
        QVERIFY((*liste)["abgeschnitten"] == basis::Json(abgeschnitten));
    }

    // Names that the answer writes escaped (of quotes) count as written: the list is cut
    // where the written names reach the bound, so the answer stays readable.
    void marktliste_mit_anfuehrungszeichen() {
        QVERIFY(laden(s("kette.html?n=4000&laenge=150&fuellung=%22")));
        welt(webjs::marktliste_js(basis::json_lesen(R"([{"aktion":"klick","selektor":"[id=kopf]","text":""}])")));
        const auto liste = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(liste);
        QVERIFY((*liste)["abgeschnitten"] == basis::Json(true));
        const auto geschrieben = [](const std::string& name) { return qsizetype(basis::Json(name).dump().size()) - 2; };
        qsizetype zeichen = 0;
        for (const auto& name : (*liste)["maerkte"]) zeichen += geschrieben(name.get<std::string>());
        const int gelesen = int((*liste)["maerkte"].size());
        const QString naechster =
            haupt(QStringLiteral("document.getElementById('filiale').options[%1].text").arg(gelesen)).toString();
        QVERIFY2(zeichen <= webjs::MAX_MARKTZEICHEN, qPrintable(QString::number(zeichen)));
        QVERIFY2(zeichen + geschrieben(naechster.toStdString()) > webjs::MAX_MARKTZEICHEN,
                 qPrintable(QStringLiteral("%1 markets, %2 characters").arg(gelesen).arg(zeichen)));
    }

    // A list that grows while it is scrolled is read to its end; one the reader's scroll
    // steps do not reach the end of is answered as cut, with what the steps saw.
    void scrollliste_data() {
        QTest::addColumn<int>("angeboten");
        QTest::addColumn<bool>("abgeschnitten");
        QTest::newRow("Ende erreicht") << 60 << false;
        QTest::newRow("Schritte enden vorher") << 2000 << true;
    }
    void scrollliste() {
        QFETCH(int, angeboten);
        QFETCH(bool, abgeschnitten);
        QVERIFY(laden(QStringLiteral("liste.html?maerkte=%1").arg(angeboten)));
        const basis::Json rezept = basis::json_lesen(
            R"([{"aktion":"klick","selektor":"[id=kopf-markt]","text":"Mein Markt"},{"aktion":"treffer","selektor":"","text":"Aachen 1","rolle":"option"},)"
            R"({"aktion":"klick","selektor":"[id=uebernehmen]","text":"Markt übernehmen"}])");
        welt(webjs::marktliste_js(rezept));
        const auto liste = auf_ergebnis(webjs::marktliste_ergebnis_js(), true);
        QVERIFY(liste);
        QVERIFY((*liste)["ok"] == basis::Json(true));
        const int gelesen = int((*liste)["maerkte"].size());
        QVERIFY2(abgeschnitten ? gelesen > 60 && gelesen < angeboten : gelesen == angeboten,
                 qPrintable(QString::number(gelesen)));
        QVERIFY2((*liste)["abgeschnitten"] == basis::Json(abgeschnitten), liste->dump().substr(0, 300).c_str());
    }

    // The page forges recorder messages, marks the recorder installed and plants results in
    // its own world: none of it reaches the program.
    void feindliche_seite() {
        QVERIFY(laden(s("feind.html")));
        aufnehmen();
        QVERIFY(klicken(s("#knopf")));
        QTRY_VERIFY_WITH_TIMEOUT(ereignisse->count() >= 1, 5000);
        QTest::qWait(300);
        QCOMPARE(ereignisse->count(), 1);
        QCOMPARE(ereignisse->at(0).at(0).toMap().value(s("text")).toString(), s("Weiter"));

        QCOMPARE(welt(webjs::wiedergabe_ergebnis_js()).toString(), s("null"));
        QCOMPARE(welt(webjs::marktliste_ergebnis_js()).toString(), s("null"));
        welt(webjs::wiedergabe_js(basis::json_lesen(R"([{"aktion":"klick","selektor":"[id=fehlt]","text":"Nirgends"}])"), s("X")));
        const auto ergebnis = auf_ergebnis(webjs::wiedergabe_ergebnis_js(), false);
        QVERIFY(ergebnis);
        QCOMPARE(basis::json_qtext(*ergebnis, basis::JsonStil::kompakt),
                 s(R"({"ok":false,"schritt":1,"grund":"Element nicht gefunden","text":"Nirgends"})"));
    }

    // A shop that reloads after the switch ends the replay with the page; the check on the
    // new page shows the market.
    void neuladen_nach_wechsel() {
        QVERIFY(laden(s("liste.html?neuladen=1")));
        const basis::Json rezept = basis::json_lesen(
            R"([{"aktion":"klick","selektor":"[id=kopf-markt]","text":"Mein Markt"},{"aktion":"treffer","selektor":"","text":"Aachen 1","rolle":"option"},)"
            R"({"aktion":"klick","selektor":"[id=uebernehmen]","text":"Markt übernehmen"}])");
        QSignalSpy geladen(seite.get(), &QWebEnginePage::loadFinished);
        welt(webjs::wiedergabe_js(rezept, s("Berlin-Mitte")));
        QVERIFY(geladen.wait(45000));
        QVERIFY(warten(s("window.seitenLadungen === 2")));
        QCOMPARE(welt(webjs::wiedergabe_ergebnis_js()).toString(), s("null"));
        QVERIFY(pruefen(s("Berlin-Mitte"))["passt"] == basis::Json(true));
    }

    // What the readers make of answers of the wrong shape.
    void leser_pruefen() {
        QVERIFY(!webjs::wiedergabe_ergebnis_lesen(s("null")));
        QCOMPARE(basis::json_qtext(*webjs::wiedergabe_ergebnis_lesen(s(R"({"ok":"ja","schritte":-1,"url":5,"grund":"x","fremd":1})")),
                                   basis::JsonStil::kompakt),
                 s(R"({"ok":false,"grund":"x"})"));
        const auto liste = webjs::marktliste_ergebnis_lesen(s(R"({"ok":true,"maerkte":[1,"",null],"diagnose":{"bereit":7,"marktschalter":2.5}})"));
        QCOMPARE(basis::json_qtext(*liste, basis::JsonStil::kompakt), s(R"({"ok":false,"maerkte":[],"abgeschnitten":false,"grund":"","diagnose":{}})"));
        // More entries than a list holds: the first ones, and the list says it was cut.
        basis::Json lang = basis::Json::object();
        lang["ok"] = true;
        lang["maerkte"] = basis::Json::array();
        for (int i = 0; i <= webjs::MAX_MARKTLISTE; ++i) lang["maerkte"].push_back("M" + std::to_string(i));
        const auto gekuerzt = webjs::marktliste_ergebnis_lesen(QString::fromStdString(lang.dump()));
        QCOMPARE((*gekuerzt)["maerkte"].size(), size_t(webjs::MAX_MARKTLISTE));
        QVERIFY((*gekuerzt)["abgeschnitten"] == basis::Json(true));
        const auto gemeldet = webjs::marktliste_ergebnis_lesen(s(R"({"ok":true,"maerkte":["a"],"abgeschnitten":true})"));
        QVERIFY((*gemeldet)["abgeschnitten"] == basis::Json(true));
        const auto p = webjs::pruefung_lesen(s(R"({"passt":true,"nachweis":"","sichtbareMaerkte":["a","b","c","d","e","f","g","h","i"]})"));
        QVERIFY((*p)["passt"] == basis::Json(false));
        QCOMPARE((*p)["sichtbareMaerkte"].size(), size_t(8));
    }
};

KELVARO_WEBTEST_MAIN(TestWebMarktwechsel)
#include "test_web_marktwechsel.moc"

