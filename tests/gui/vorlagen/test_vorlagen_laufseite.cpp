// The run side of the template manager over a small store (two retailers, the variants
// "einzel" and "staffel", sources open, set up and checked, a stored problem list): what the
// three starters ask and hand to the run, the lock while a run is under way, the live view of
// each finished article, the report at the end, the problem list and its commands, and the
// re-check offered after a template was saved in the article editor. The run's signals are
// sent by the tests; what the run itself does is tested with the run.

#include "basis/json.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "vorlagen/handlungsbedarf.h"
#include "vorlagen/vorlagen_dialog.h"
#include "vorlagenlauf/vorlagenlauf.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

using basis::Json;
using db::Datenbank;
using vorlagen::VorlagenDialog;
using vorlagenlauf::Vorlagenlauf;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
Json j(const char* text) { return basis::json_lesen(text); }
QString kompakt(const Json& w) { return basis::json_qtext(w, basis::JsonStil::kompakt); }

Json preisfeld(const char* selektor) {
    return Json::array({Json{{"name", "Preis"}, {"selektor", selektor}, {"ist_preis", true}}});
}

}  // namespace

class TestVorlagenLaufseite : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<VorlagenDialog> dlg;
    qint64 a1 = 0, a2 = 0, a3 = 0, b1 = 0;

    qint64 quelle(const char* nummer, const char* url, const char* selektor) {
        Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s("Ding ") + s(nummer);
        neu.url = s(url);
        neu.felder = preisfeld(selektor);
        return db->artikel_anlegen(neu);
    }
    Vorlagenlauf* laufobjekt() { return qobject_cast<Vorlagenlauf*>(dlg->lauf.data()); }
    QList<qint64> ids_von(const Vorlagenlauf* l) {
        QList<qint64> ids;
        for (const auto& z : l->artikel) ids << db::ganz_oder(z, u"id");
        return ids;
    }
    QStringList listentexte(QListWidget* liste) {
        QStringList texte;
        for (int i = 0; i < liste->count(); ++i) texte << liste->item(i)->text();
        return texte;
    }
    QString zu_pruefen(const QString& domain) {
        for (int r = 0; r < dlg->tabelle->rowCount(); ++r)
            if (dlg->tabelle->item(r, 0)->data(Qt::UserRole).toString() == domain) return dlg->tabelle->item(r, 2)->text();
        return QString();
    }
    // A started run of the checking transfer over all three sources of shop-a.
    Vorlagenlauf* pruefend_alle() {
        dlg->shop_waehlen(s("shop-a.test"));
        antworten->knopf_nummer(1);
        dlg->pruefend_uebertragen();
        return laufobjekt();
    }
    Json ergebnis(qint64 id, const char* nummer, const char* variante, const char* weiteres = "{}") {
        Json e = Json{{"artikel_id", id},  {"nummer", nummer},       {"bezeichnung", ""},   {"url", ""},
                      {"variante", variante}, {"vollstaendig", true}, {"automatisch", false}, {"preis_fehlt", false},
                      {"gelernt", false},   {"vorgemerkt", false},    {"grund", "gelesen"}};
        const Json mehr = j(weiteres);
        for (auto it = mehr.begin(); it != mehr.end(); ++it) e[it.key()] = *it;
        return e;
    }
    Json summe(const Json& ergebnisse, const char* weiteres = "{}") {
        // The summary the run sends: its counts over the records.
        int zugeordnet = 0, automatisch = 0, ohne_preis = 0, vorgemerkt = 0;
        Json je = Json::object();
        for (const Json& e : ergebnisse) {
            const std::string v = e.value("variante", std::string());
            if (e.value("vorgemerkt", false)) ++vorgemerkt;
            if (v.empty()) continue;
            ++zugeordnet;
            je[v] = je.value(v, 0) + 1;
            if (e.value("automatisch", false)) ++automatisch;
            if (e.value("preis_fehlt", false)) ++ohne_preis;
        }
        const int geprueft = static_cast<int>(ergebnisse.size());
        Json z = Json{{"domain", "shop-a.test"},
                      {"geprueft", geprueft},
                      {"zugeordnet", zugeordnet},
                      {"ohne_treffer", geprueft - zugeordnet},
                      {"je_variante", je},
                      {"automatisch", automatisch},
                      {"layout_ohne_preis", ohne_preis},
                      {"vorgemerkt", vorgemerkt},
                      {"vorlagen_optimiert", Json::array()},
                      {"vorlagen_neu", Json::array()},
                      {"bekannte_treffer", 0},
                      {"freie_suchen", 0},
                      {"abgebrochen", false},
                      {"blockiert", ""},
                      {"ergebnisse", ergebnisse}};
        const Json mehr = j(weiteres);
        for (auto it = mehr.begin(); it != mehr.end(); ++it) z[it.key()] = *it;
        return z;
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<Datenbank>();
        a1 = quelle("A1", "https://www.shop-a.test/1", "");            // open: no price location
        a2 = quelle("A2", "https://www.shop-a.test/2", ".preis");      // set up and checked
        a3 = quelle("A3", "https://www.shop-a.test/3", ".staffel");    // set up, never checked
        b1 = quelle("B1", "https://www.shop-b.test/1", "");
        db->variante_speichern(s("shop-a.test"), s("einzel"), preisfeld(".preis"), s("einzel"));
        db->variante_speichern(s("shop-a.test"), s("staffel"),
                               Json::array({Json{{"name", "Staffelpreis"}, {"selektor", ".staffel"}, {"ist_preis", true}}}),
                               s("staffel"));
        db->artikel_variante_merken(a2, s("einzel"), true);
        db->artikel_variante_merken(a3, s("staffel"), false);
        vorlagen::problem_speichern(
            *db, s("shop-a.test"),
            Json::array({Json{{"artikel_id", a1}, {"grund", "Zeitüberschreitung"}},
                         Json{{"artikel_id", a3}, {"grund", "weder Vorlage noch automatische Preisfindung erfolgreich"}}}));
        antworten = std::make_unique<testbib::Antworten>();
        dlg = std::make_unique<VorlagenDialog>(*db);
    }
    void cleanup() {
        dlg.reset();
        antworten.reset();
        db.reset();
        ordner.reset();
    }

    // --- Starting and controlling runs

    // What each starter asks, and what the run gets for each answer.
    void starten_data() {
        QTest::addColumn<bool>("automatik");
        QTest::addColumn<int>("knopf");
        QTest::addColumn<QStringList>("knoepfe");
        QTest::addColumn<QString>("ziele");  // "offen", "alle" or "" for no run
        QTest::addColumn<int>("pause");
        const QStringList auto_knoepfe{s("Nur die 2 offenen / nicht geprüften"), s("Alle 3 Artikel neu untersuchen"),
                                       s("Abbrechen")};
        const QStringList pruef_knoepfe{s("Nur die 2 noch nicht erfolgreich geprüften"), s("Alle 3 Artikel"),
                                        s("Abbrechen")};
        QTest::newRow("automatik offene") << true << 0 << auto_knoepfe << s("offen") << 300;
        QTest::newRow("automatik alle") << true << 1 << auto_knoepfe << s("alle") << 300;
        QTest::newRow("automatik abgebrochen") << true << 2 << auto_knoepfe << QString() << 0;
        QTest::newRow("automatik geschlossen") << true << -1 << auto_knoepfe << QString() << 0;
        QTest::newRow("pruefend offene") << false << 0 << pruef_knoepfe << s("offen") << 800;
        QTest::newRow("pruefend alle") << false << 1 << pruef_knoepfe << s("alle") << 800;
        QTest::newRow("pruefend abgebrochen") << false << 2 << pruef_knoepfe << QString() << 0;
    }
    void starten() {
        QFETCH(bool, automatik);
        QFETCH(int, knopf);
        QFETCH(QStringList, knoepfe);
        QFETCH(QString, ziele);
        QFETCH(int, pause);
        QVERIFY(dlg->shop_waehlen(s("shop-a.test")));
        antworten->knopf_nummer(knopf);
        if (automatik)
            dlg->automatisch_erkennen();
        else
            dlg->pruefend_uebertragen();
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& frage = antworten->gefragt().first();
        QCOMPARE(frage.knoepfe, knoepfe);
        QCOMPARE(frage.vorgabe_knopf, 0);
        if (automatik) {
            QCOMPARE(frage.titel, s("Vorlagen automatisch erkennen"));
            QCOMPARE(frage.text, s("Kelvaro soll die Seitenaufbauten von shop-a.test selbst erkennen."));
        } else {
            QCOMPARE(frage.titel, s("Prüfend übertragen"));
            QVERIFY2(frage.informativ.startsWith(s("Geprüft wird gegen: „einzel“, „staffel“.\n\nJede Seite wird")),
                     qPrintable(frage.informativ));
        }
        Vorlagenlauf* l = laufobjekt();
        if (ziele.isEmpty()) {
            QVERIFY(!l);
            QVERIFY(dlg->btn_auto->isEnabled());
            QVERIFY(dlg->balken->isHidden());
            return;
        }
        QVERIFY(l);
        QCOMPARE(l->parent(), dlg.get());
        QCOMPARE(ids_von(l), (ziele == u"offen" ? QList<qint64>{a1, a3} : QList<qint64>{a1, a2, a3}));
        QCOMPARE(l->entdecken, automatik);
        QCOMPARE(l->pause_ms, pause);
        QCOMPARE(l->warte_ms, 2500);
        QCOMPARE(l->varianten.size(), std::size_t(2));
        // Locked while it runs: only the stop button is free.
        for (QWidget* w : {static_cast<QWidget*>(dlg->btn_auto), static_cast<QWidget*>(dlg->btn_pruefend),
                           static_cast<QWidget*>(dlg->btn_problem_neu), static_cast<QWidget*>(dlg->btn_artikel_oeffnen),
                           static_cast<QWidget*>(dlg->tabelle), static_cast<QWidget*>(dlg->knoepfe)})
            QVERIFY(!w->isEnabled());
        QVERIFY(dlg->btn_stopp->isEnabled());
        QVERIFY(!dlg->balken->isHidden());
        QCOMPARE(dlg->balken->maximum(), static_cast<int>(l->artikel.size()));
        QCOMPARE(dlg->_lauf_live->value("gesamt", 0), static_cast<int>(l->artikel.size()));
    }

    // The checking transfer names the templates it checks against in the interface language:
    // the names the program gives in its words, each in the language's quotation marks.
    void pruefend_englisch() {
        db->variante_speichern(s("shop-a.test"), s("Staffelpreis 2"), preisfeld(".preis2"), s("staffel"));
        QVERIFY(dlg->shop_waehlen(s("shop-a.test")));
        antworten->knopf_nummer(2);
        const auto [informativ, fehlend] = testbib::in(s("en"), [&] {
            dlg->pruefend_uebertragen();
            return antworten->gefragt().isEmpty() ? QString() : antworten->gefragt().first().informativ;
        });
        QVERIFY2(informativ.startsWith(s("Checked against: “Tier price 2”, “einzel”, “staffel”.\n\nEach page")),
                 qPrintable(informativ));
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'\n')));
        QVERIFY(!laufobjekt());
    }

    // Refusals: no shop, a shop without templates for the transfer, and every start while a
    // run is under way (buttons, problem list, saved template) asks nothing and keeps the run.
    void verweigern() {
        dlg->tabelle->clearSelection();
        dlg->automatisch_erkennen();
        dlg->pruefend_uebertragen();
        QVERIFY(dlg->shop_waehlen(s("shop-b.test")));
        dlg->pruefend_uebertragen();
        QCOMPARE(antworten->gefragt().size(), 0);
        // Templates without sources: the transfer's box offers only "Abbrechen", detection
        // asks nothing.
        db->variante_speichern(s("shop-c.test"), s("einzel"), preisfeld(".preis"), s("einzel"));
        dlg->tabelle_laden();
        QVERIFY(dlg->shop_waehlen(s("shop-c.test")));
        dlg->automatisch_erkennen();
        QCOMPARE(antworten->gefragt().size(), 0);
        dlg->pruefend_uebertragen();
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].knoepfe, QStringList{s("Abbrechen")});
        QCOMPARE(antworten->gefragt()[0].vorgabe_knopf, -1);
        QVERIFY(!laufobjekt());
        QVERIFY(dlg->shop_waehlen(s("shop-b.test")));
        // Automatic detection runs without templates, with discovery.
        antworten->knopf_nummer(0);
        dlg->automatisch_erkennen();
        Vorlagenlauf* l = laufobjekt();
        QVERIFY(l);
        QCOMPARE(l->varianten.size(), std::size_t(0));
        QVERIFY(l->entdecken);

        const int gefragt = antworten->gefragt().size();
        dlg->automatisch_erkennen();
        dlg->pruefend_uebertragen();
        dlg->_automatik_lauf_starten(s("shop-a.test"), db->artikel_mit_domain(s("shop-a.test")));
        dlg->_problem_mit_vorlage_pruefen(s("shop-a.test"), s("einzel"), {a1});
        QCOMPARE(antworten->gefragt().size(), gefragt);
        QCOMPARE(laufobjekt(), l);
        QCOMPARE(ids_von(l), QList<qint64>{b1});
    }

    // The timing settings are read before the lock: an unreadable value takes its default,
    // a stored pause below the cap is passed unchanged.
    void zeiten_unlesbar() {
        db->einstellung_setzen(s("warte_ms"), s("viel"));
        db->einstellung_setzen(s("timeout_s"), s(""));
        db->einstellung_setzen(s("pause_ms"), s("150"));
        db->einstellung_setzen(s("nachfassen_ms"), s("12.5"));
        dlg->shop_waehlen(s("shop-a.test"));
        antworten->knopf_nummer(0);
        dlg->automatisch_erkennen();
        Vorlagenlauf* l = laufobjekt();
        QVERIFY(l);
        QCOMPARE(l->warte_ms, 2500);
        QCOMPARE(l->timeout_ms, 45000);
        QCOMPARE(l->pause_ms, 150);
        QCOMPARE(l->nachfassen_ms, 9000);
    }

    // Re-check with one template: deleted ids dropped, the problem basis keeps every entry
    // not in the run (a deleted article's and void ones included); a template that is gone
    // starts nothing.
    void nachpruefung_mit_vorlage() {
        dlg->shop_waehlen(s("shop-a.test"));
        dlg->_problem_ergebnisse_laden(
            s("shop-a.test"),
            Json::array({Json{{"artikel_id", a1}}, Json{{"artikel_id", 999}}, Json{{"grund", "leer"}},
                         Json{{"artikel_id", a2}}, Json{{"artikel_id", a3}}}),
            false);
        dlg->_problem_mit_vorlage_pruefen(s("shop-a.test"), s("gibt es nicht"), {a1});
        QVERIFY(!laufobjekt());
        dlg->_problem_mit_vorlage_pruefen(s("shop-a.test"), s("staffel"), {a1, 999, a3});
        Vorlagenlauf* l = laufobjekt();
        QVERIFY(l);
        QCOMPARE(ids_von(l), (QList<qint64>{a1, a3}));
        QCOMPARE(l->varianten.size(), std::size_t(1));
        QCOMPARE(basis::json_feld_text(l->varianten[0], "name"), s("staffel"));
        QVERIFY(!l->entdecken);
        QCOMPARE(l->pause_ms, 300);
        QCOMPARE(kompakt(dlg->_lauf_problem_basis),
                 kompakt(Json::array({Json{{"artikel_id", 999}}, Json{{"grund", "leer"}}, Json{{"artikel_id", a2}}})));
    }

    // --- Live results

    void live() {
        Vorlagenlauf* l = pruefend_alle();
        QVERIFY(l);
        emit l->fortschritt(0, 3, s("A1: Seite wird geladen …"));
        QCOMPARE(dlg->status->text(), s("A1: Seite wird geladen …"));

        db->felder_ersetzen(a1, preisfeld(".preis"));
        db->artikel_variante_merken(a1, s("einzel"), true);
        emit l->artikel_fertig(ergebnis(a1, "A1", "einzel"));
        QCOMPARE(dlg->balken->value(), 1);
        QCOMPARE(dlg->status->text(),
                 s("1 von 3 geprüft   ·   1 zugeordnet   ·   0 automatisch angepasst   ·   0 Layout erkannt/Preis fehlt   ·   "
                   "0 neue Vorlage(n)   ·   0 Muster vorgemerkt   ·   0 ohne Treffer\nA1 → einzel: gelesen"));
        QCOMPARE(zu_pruefen(s("shop-a.test")), s("1"));  // only A3 is left to check
        QVERIFY(listentexte(dlg->vorlagenliste).contains(s("einzel   ·   2 Felder   ·   2 Artikel")));
        emit l->fortschritt(1, 3, s("1 von 3 geprüft"));
        QVERIFY(dlg->status->text().startsWith(s("1 von 3 geprüft   ·")));  // the live view keeps the line

        // A template the run learnt: listed at the end and made current.
        db->variante_speichern(s("shop-a.test"), s("neu 1"), preisfeld(".neu"), s("einzel"), std::nullopt, false);
        db->artikel_variante_merken(a3, s("neu 1"), true);
        l->_neue_vorlagen << s("neu 1");
        emit l->artikel_fertig(ergebnis(a3, "A3", "neu 1", R"({"gelernt": true})"));
        const int zeilen = dlg->vorlagenliste->count();
        QCOMPARE(dlg->vorlagenliste->item(zeilen - 1)->text(), s("neu 1   ·   2 Felder   ·   1 Artikel"));
        QCOMPARE(dlg->vorlagenliste->currentRow(), zeilen - 1);
        QCOMPARE(zu_pruefen(s("shop-a.test")), s("—"));
        QVERIFY(dlg->status->text().contains(s("   ·   1 neue Vorlage(n)   ·   ")));
        QVERIFY(dlg->status->text().endsWith(s("\nA3 → neu 1 (Vorlage gelernt): gelesen")));

        // After the end a late record changes nothing.
        emit l->fertig(summe(Json::array()));
        const QString danach = dlg->status->text();
        emit l->artikel_fertig(ergebnis(a2, "A2", "einzel"));
        emit l->fortschritt(3, 3, s("3 von 3 geprüft"));
        QCOMPARE(dlg->status->text(), danach);
    }

    // --- The report

    // The end: idle at once, the run deleted only later, the problem basis first and then
    // the run's problem articles (shown and stored), both boxes one after the other, the
    // first leading to the problem list.
    void bericht() {
        dlg->shop_waehlen(s("shop-a.test"));
        dlg->_problem_ergebnisse_laden(s("shop-a.test"),
                                       Json::array({Json{{"artikel_id", a2}, {"grund", "alt"}}, Json{{"artikel_id", a1}}}));
        dlg->_problem_mit_vorlage_pruefen(s("shop-a.test"), s("einzel"), {a1, a3});
        QPointer<Vorlagenlauf> l = laufobjekt();
        QVERIFY(l);
        const Json ergebnisse = Json::array({ergebnis(a1, "A1", "einzel", R"({"preis_fehlt": true, "grund": "kein Preis"})"),
                                             ergebnis(a3, "A3", "", R"({"grund": "Zeitüberschreitung"})")});
        antworten->knopf_nummer(0);  // "Artikel anzeigen und bearbeiten"
        antworten->knopf_nummer(1);  // "Später"
        emit l->fertig(summe(ergebnisse, R"({"abgebrochen": true})"));

        QVERIFY(!dlg->lauf);
        QVERIFY(l);  // not deleted inside its own ending step
        QVERIFY(dlg->btn_auto->isEnabled());
        QVERIFY(!dlg->btn_stopp->isEnabled());
        QVERIFY(dlg->knoepfe->isEnabled());
        QVERIFY(dlg->balken->isHidden());
        QVERIFY(!dlg->_lauf_live);
        QVERIFY(dlg->geaendert);
        QCOMPARE(dlg->status->text(), s("Bei 1 von 2 Artikeln Preisstellen-Vorlage erkannt: 1× „einzel“ · 1 im aktuellen "
                                        "Markt ohne bestätigten Preis/Verfügbarkeit · 1 ohne passende Vorlage (abgebrochen)"));
        QCOMPARE(dlg->_problem_ids(false), (QList<qint64>{a2, a1, a3}));
        QCOMPARE(dlg->problemliste->item(0)->text(), s("A2  ·  Ding A2  ·  alt"));
        QCOMPARE(dlg->problemliste->item(1)->text(), s("A1  ·  Ding A1  ·  kein Preis"));
        QCOMPARE(vorlagen::problem_fuer_domain(*db, s("shop-a.test")).size(), std::size_t(3));
        QVERIFY(dlg->_lauf_problem_basis.empty());

        QCOMPARE(antworten->gefragt().size(), 2);
        const auto& preis = antworten->gefragt()[0];
        QCOMPARE(preis.titel, s("Im aktuellen Markt nicht bestätigt"));
        QCOMPARE(preis.meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(preis.text, s("Bei 1 Artikel wurde der Seitenaufbau erkannt, aber im aktuell verwendeten Marktprofil "
                               "kein Preis gefunden."));
        QCOMPARE(preis.details, s("  A1  –  kein Preis"));
        // The way to another market names the retailer at hand and a control that exists.
        QVERIFY2(preis.informativ.contains(s("Für einen anderen Markt bei shop-a.test: ")) &&
                     preis.informativ.contains(s("unter „Markt / Anmeldung“ dieses Profil wählen")),
                 qPrintable(preis.informativ));
        QCOMPARE(preis.knoepfe, (QStringList{s("Artikel anzeigen und bearbeiten"), s("Später")}));
        QCOMPARE(antworten->gefragt()[1].titel, s("Nicht überall passte eine Vorlage"));
        QVERIFY(antworten->gefragt()[1].text.contains(s("\n\n  A3  –  Zeitüberschreitung\n\nEinen dieser Artikel")));
        QCOMPARE(dlg->artikel_tabs->currentWidget(), dlg->problem_tab);
        QCOMPARE(dlg->problemliste->currentRow(), 0);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!l);
    }

    // A blocked retailer: the warning only, whatever the records hold.
    void bericht_blockiert() {
        Vorlagenlauf* l = pruefend_alle();
        QVERIFY(l);
        const int vorher = antworten->gefragt().size();
        antworten->knopf(QMessageBox::Ok);
        emit l->fertig(summe(Json::array({ergebnis(a1, "A1", "", R"({"preis_fehlt": true})")}),
                             R"({"blockiert": "Anmeldung erforderlich"})"));
        QCOMPARE(antworten->gefragt().size(), vorher + 1);
        QCOMPARE(antworten->gefragt().last().titel, s("Händler muss erneut eingerichtet werden"));
        QCOMPARE(antworten->gefragt().last().meldungsart, rueckfrage::Art::warnung);
        QVERIFY(antworten->gefragt().last().text.startsWith(s("Anmeldung erforderlich\n\nDer Lauf wurde")));
        QVERIFY(dlg->status->text().endsWith(s(" · angehalten: Anmeldung erforderlich")));
        QCOMPARE(dlg->_problem_ids(false), QList<qint64>{a1});
    }

    // --- The problem list

    // Void, repeated and deleted entries give no item but stay behind the list and in the
    // store; the first entry of an article gives its reason; tooltips show the address.
    void problemliste() {
        dlg->shop_waehlen(s("shop-a.test"));
        const Json eintraege = Json::array({Json{{"artikel_id", a3}, {"grund", ""}}, Json{{"artikel_id", 0}},
                                            Json{{"artikel_id", 999}, {"grund", "gelöscht"}},
                                            Json{{"artikel_id", a3}, {"grund", "zweiter"}},
                                            Json{{"artikel_id", a1}, {"grund", "<b>fett</b>"}}});
        dlg->_problem_ergebnisse_laden(s("shop-a.test"), eintraege);
        QCOMPARE(listentexte(dlg->problemliste),
                 (QStringList{s("A3  ·  Ding A3  ·  Prüfung erforderlich"), s("A1  ·  Ding A1  ·  <b>fett</b>")}));
        QCOMPARE(dlg->problemliste->item(1)->data(Qt::UserRole).toLongLong(), a1);
        QVERIFY(dlg->problemliste->item(1)->toolTip().contains(s("&lt;b&gt;fett&lt;/b&gt;")));
        QVERIFY(dlg->problemliste->item(1)->toolTip().contains(s("shop-a.test")));
        QCOMPARE(dlg->artikel_tabs->tabText(dlg->artikel_tabs->indexOf(dlg->problem_tab)), s("Handlungsbedarf (2)"));
        QVERIFY(dlg->problem_hinweis->text().startsWith(s("2 Artikel benötigen eine Entscheidung.")));
        QCOMPARE(dlg->_problem_ergebnisse.size(), std::size_t(5));
        QCOMPARE(vorlagen::problem_fuer_domain(*db, s("shop-a.test")).size(), std::size_t(4));  // all but the void one
        QVERIFY(!dlg->btn_problem_neu->isEnabled());
        QVERIFY(dlg->btn_problem_alle->isEnabled());

        dlg->problemliste->item(1)->setSelected(true);
        QCOMPARE(dlg->_problem_ids(), QList<qint64>{a1});
        QCOMPARE(dlg->_problem_ids(false), (QList<qint64>{a3, a1}));
        dlg->_problem_alle_auswaehlen();
        QCOMPARE(dlg->_problem_ids().size(), 2);
        QVERIFY(dlg->btn_problem_neu->isEnabled());

        dlg->_problem_ergebnisse_laden(s("shop-a.test"), Json::array());
        QCOMPARE(dlg->artikel_tabs->tabText(dlg->artikel_tabs->indexOf(dlg->problem_tab)), s("Handlungsbedarf (0)"));
        QVERIFY(dlg->problem_hinweis->text().startsWith(s("0 Artikel benötigen")));
        QVERIFY(!dlg->btn_problem_alle->isEnabled());
        QVERIFY(!vorlagen::problem_speicher(*db).contains("shop-a.test"));
    }

    // Profile: nothing selected, a single profile, a cancelled and a made choice.
    void profil_zuweisen() {
        dlg->shop_waehlen(s("shop-a.test"));
        dlg->_problem_profil_zuweisen();
        QCOMPARE(dlg->status->text(), s("Bitte zuerst einen oder mehrere Artikel auswählen."));
        dlg->_problem_alle_auswaehlen();
        dlg->_problem_profil_zuweisen();
        QCOMPARE(antworten->gefragt().size(), 1);
        QCOMPARE(antworten->gefragt()[0].titel, s("Nur ein Profil vorhanden"));
        QVERIFY(!dlg->geaendert);

        QVERIFY(db->profil_anlegen(s("Markt Nord")).first);
        antworten->auswahl(std::nullopt);
        dlg->_problem_profil_zuweisen();
        QVERIFY(!dlg->geaendert);
        antworten->auswahl(s("Markt Nord"));
        dlg->_problem_profil_zuweisen();
        QCOMPARE(antworten->gefragt().last().text, s("Welches Profil sollen die 2 ausgewählten Artikel verwenden?"));
        QVERIFY(dlg->geaendert);
        QCOMPARE(db::text_oder(*db->artikel(a3), u"browserprofil"), s("Markt Nord"));
        QCOMPARE(db::text_oder(*db->artikel(a2), u"browserprofil"), s("Standard"));
        QVERIFY(dlg->status->text().startsWith(s("2 Artikel verwenden jetzt das Profil „Markt Nord“.")));
        // The way on is the list's own button, named by its caption.
        QVERIFY2(dlg->status->text().contains(s("Mit „%1“ werden nur diese Artikel").arg(dlg->btn_problem_neu->text())),
                 qPrintable(dlg->status->text()));
        QCOMPARE(dlg->_problem_ids().size(), 2);  // the selection stays for a re-detection
    }

    // Re-detecting the selection: the run gets the selected rows, the basis keeps the rest.
    void neu_erkennen() {
        dlg->shop_waehlen(s("shop-a.test"));
        dlg->_problem_ergebnisse_laden(s("shop-a.test"),
                                       Json::array({Json{{"artikel_id", a1}}, Json{{"artikel_id", a2}},
                                                    Json{{"artikel_id", a3}}, Json{{"artikel_id", a1}, {"grund", "2"}}}));
        dlg->problemliste->item(0)->setSelected(true);
        dlg->problemliste->item(2)->setSelected(true);
        dlg->_problem_neu_erkennen();
        Vorlagenlauf* l = laufobjekt();
        QVERIFY(l);
        QCOMPARE(ids_von(l), (QList<qint64>{a1, a3}));
        QVERIFY(l->entdecken);
        QCOMPARE(kompakt(dlg->_lauf_problem_basis), kompakt(Json::array({Json{{"artikel_id", a2}}})));
    }

    // --- Re-check after a template saved in the editor

    void neu_gespeicherte_vorlage_data() {
        QTest::addColumn<bool>("preisstelle");   // the edited article A1 now has a price location
        QTest::addColumn<int>("auswahl");        // row selected before (-1: none)
        QTest::addColumn<int>("knopf");
        QTest::addColumn<QStringList>("knoepfe");
        QTest::addColumn<QString>("ziele");      // ids the re-check runs over, "" for none
        const QStringList mit_auswahl{s("Alle 3 Problemartikel prüfen"), s("Nur Auswahl (2) prüfen"), s("Später")};
        QTest::newRow("alle") << false << 1 << 0 << mit_auswahl << s("a1 a2 a3");
        QTest::newRow("auswahl und bearbeiteter") << false << 1 << 1 << mit_auswahl << s("a2 a1");
        QTest::newRow("später") << false << 1 << 2 << mit_auswahl << QString();
        QTest::newRow("escape") << false << 1 << -1 << mit_auswahl << QString();
        // The edited article among the selected ones counts once.
        QTest::newRow("bearbeiteter ausgewählt")
            << false << 0 << 1
            << QStringList{s("Alle 3 Problemartikel prüfen"), s("Nur Auswahl (1) prüfen"), s("Später")} << s("a1");
        QTest::newRow("preisstelle gesetzt")
            << true << 1 << 0 << QStringList{s("Alle 2 Problemartikel prüfen"), s("Später")} << s("a2 a3");
    }
    void neu_gespeicherte_vorlage() {
        QFETCH(bool, preisstelle);
        QFETCH(int, auswahl);
        QFETCH(int, knopf);
        QFETCH(QStringList, knoepfe);
        QFETCH(QString, ziele);
        dlg->shop_waehlen(s("shop-a.test"));
        dlg->_problem_ergebnisse_laden(s("shop-a.test"), Json::array({Json{{"artikel_id", a1}}, Json{{"artikel_id", a2}},
                                                                       Json{{"artikel_id", a3}}}));
        if (auswahl >= 0) dlg->problemliste->item(auswahl)->setSelected(true);
        if (preisstelle) db->felder_ersetzen(a1, preisfeld(".preis"));
        dlg->artikel_tabs->setCurrentIndex(0);
        antworten->knopf_nummer(knopf);
        dlg->vorlage_aus_bearbeitung_uebernommen(s("shop-a.test"), s("staffel"), a1);

        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& frage = antworten->gefragt()[0];
        QCOMPARE(frage.titel, s("Neue Vorlage auf Problemartikel anwenden"));
        QVERIFY(frage.text.startsWith(s("Vorlage „staffel“ wurde gespeichert.\n\nKelvaro kann jetzt")));
        QCOMPARE(frage.knoepfe, knoepfe);
        QCOMPARE(frage.vorgabe_knopf, 0);
        QCOMPARE(basis::json_feld_text(*dlg->_gewaehlte_variante(), "name"), s("staffel"));
        Vorlagenlauf* l = laufobjekt();
        if (ziele.isEmpty()) {
            QVERIFY(!l);
            QCOMPARE(dlg->artikel_tabs->currentWidget(), dlg->problem_tab);
            return;
        }
        QVERIFY(l);
        QList<qint64> erwartet;
        for (const QString& name : ziele.split(u' ')) erwartet << (name == u"a1" ? a1 : name == u"a2" ? a2 : a3);
        QCOMPARE(ids_von(l), erwartet);
        QCOMPARE(l->varianten.size(), std::size_t(1));
        QCOMPARE(basis::json_feld_text(l->varianten[0], "name"), s("staffel"));
    }

    // The edited article was the only problem article and now has a price location: off the
    // list and the store, a status line, no question. Empty names change nothing.
    void neu_gespeicherte_vorlage_ohne_probleme() {
        dlg->shop_waehlen(s("shop-b.test"));
        dlg->vorlage_aus_bearbeitung_uebernommen(QString(), s("staffel"), a1);
        dlg->vorlage_aus_bearbeitung_uebernommen(s("shop-a.test"), QString(), a1);
        QCOMPARE(dlg->_gewaehlte_domain().value_or(QString()), s("shop-b.test"));

        dlg->shop_waehlen(s("shop-a.test"));
        dlg->_problem_ergebnisse_laden(s("shop-a.test"), Json::array({Json{{"artikel_id", a1}}}));
        db->felder_ersetzen(a1, preisfeld(".preis"));
        dlg->vorlage_aus_bearbeitung_uebernommen(s("shop-a.test"), s("einzel"), a1);
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(dlg->status->text(), s("Vorlage „einzel“ gespeichert. Es sind keine Problemartikel mehr vorgemerkt."));
        QCOMPARE(dlg->problemliste->count(), 0);
        QVERIFY(!vorlagen::problem_speicher(*db).contains("shop-a.test"));
    }
};

QTEST_MAIN(TestVorlagenLaufseite)
#include "test_vorlagen_laufseite.moc"
