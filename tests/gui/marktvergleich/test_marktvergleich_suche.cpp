// The comparison window's single search with recording fake market runs: what a launch needs
// and what it passes, the run controls (progress, proposals, stop, close), each finished
// retailer's hits and status line, and the run's end with its explanation or set-up offer.
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "basis/uhr.h"
#include "haendler/markt.h"
#include "marktlauf/lauf.h"
#include "sprache/sprache.h"
#include "theme/farben.h"
#include "vokabular/vokabular.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace marktvergleich {

using sprache::t;

namespace {

// A literal "" gives an empty string that is not null, unlike QString(). The data rows of
// laufwerte rely on this: empty means a stored blank, null means no entry at all.
QString s(const char* text) { return QString::fromUtf8(text); }

// Starting it does nothing but set a flag, so a search stays running until the test sends a report
// through melden or beenden. That lets a test look at the window in the middle of a run and choose
// the order of the reports.
class FakeLauf : public marktlauf::Lauf {
public:
    // The options are kept as the window passed them, for the tests to read later. The parent goes
    // on to the base class, so Qt's parent ownership decides how long the run lives.
    FakeLauf(marktlauf::Laufoptionen o, QObject* eltern) : marktlauf::Lauf(eltern), optionen(std::move(o)) {}
    marktlauf::Laufoptionen optionen;
    bool gestartet = false;
    int abbrueche = 0;
    bool werfen = false;  // abbrechen fails
    void starten() override { gestartet = true; }
    // The end report is emitted before this returns, so with a direct connection the window has
    // already dealt with the end when its call to abbrechen comes back. The counter goes up first
    // and therefore also counts an attempt that throws.
    void abbrechen() override {
        ++abbrueche;
        // A throwing run sends no end report either, so the caller gets neither a normal return
        // nor a signal from it.
        if (werfen) throw std::runtime_error("kaputt");
        marktlauf::Zusammenfassung z;
        z.abgebrochen = true;
        emit fertig(z);
    }
    // Neither this nor beenden looks at the run's state, so a test can also send a report too late
    // or twice, as alte_laeufe_zaehlen_nicht and browser_suche_ablauf do.
    void melden(const marktlauf::Shopergebnis& e) { emit shop_fertig(e); }
    void beenden(const marktlauf::Zusammenfassung& z) { emit fertig(z); }
};

marktlauf::Treffer hit(const char* titel, std::optional<double> preis, int fit = 0, basis::Json mehr = basis::Json::object()) {
    basis::Json satz = std::move(mehr);
    satz["titel"] = titel;
    if (preis) satz["preis"] = *preis;
    satz["passgenauigkeit"] = fit;
    return marktlauf::treffer(std::move(satz));
}

// The shop name is the domain up to the first dot: "beta.test" becomes "beta". The expected status
// texts further down depend on this short form.
marktlauf::Shopergebnis ergebnis(const char* domain, const char* zustand, marktlauf::Trefferliste treffer = {},
                                 const char* grund = "") {
    marktlauf::Shopergebnis e;
    e.domain = s(domain);
    e.shop = s(domain).section(u'.', 0, 0);
    e.zustand = s(zustand);
    e.treffer = std::move(treffer);
    e.grund = s(grund);
    return e;
}

}  // namespace

// The window under test asks the market run factory for its runs, and init points that factory at
// FakeLauf. A test builds a window with dialog(), launches a search, finds the run in laeufe and
// then plays the run's part by emitting its signals. Functions ending in _data supply the rows for
// the test of the same name.
class TestMarktvergleichSuche : public QObject {
    Q_OBJECT

    std::unique_ptr<testhilfe::Umgebung> umgebung;
    // Borrowed from umgebung, so it is valid between init and cleanup and must not outlive the
    // environment.
    db::Datenbank* datenbank = nullptr;
    // Runs in the order the factory built them, so an index names the group in a parallel search.
    // The entries are guarded pointers: a run deleted by its parent reads as null here instead of
    // dangling. Runs a test creates itself, as in stoppen, are not listed.
    std::vector<QPointer<FakeLauf>> laeufe;

    // Without an article the window works as a free search, with one it starts from that article's
    // row. Every call builds a new window on the same database, so retailers and settings have to
    // be written before the call.
    std::unique_ptr<MarktvergleichDialog> dialog(std::optional<db::Zeile> artikel = std::nullopt) {
        return std::make_unique<MarktvergleichDialog>(*datenbank, nullptr, std::move(artikel), false,
                                                      MarktvergleichDialog::Beschriftung{}, QString(),
                                                      MarktvergleichDialog::Suchfunktion{}, testhilfe::sofort());
    }
    // Enters a retailer that a new window takes into its search: laufwerte ticks nothing and still
    // finds both domains from init in the options. The {suche} in the address is stored literally
    // as a placeholder.
    void haendler(const char* domain) {
        db::Datenbank::Haendlerangaben a;
        a.name = s(domain);
        a.eigen = 1;
        a.im_vergleich = 1;
        a.such_url = s("https://www.") + s(domain) + s("/s?q={suche}");
        datenbank->haendler_setzen(s(domain), a);
    }
    // The creation record is given just number, name and address here, so the remaining columns
    // are set by SQL. The row is read again after the commit; the values from before the update
    // would lack brand, size and browser profile.
    db::Zeile artikel_mit(const char* ean, const char* hersteller_nr) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.bezeichnung = s("Hafermilch");
        neu.url = s("https://www.eigen.test/p/1");
        const qint64 id = datenbank->artikel_anlegen(neu);
        datenbank->con.ausfuehren(u"UPDATE artikel SET ean = ?, hersteller_nr = ?, marke = 'Oatly', inhalt = '1 l', "
                                  u"browserprofil = 'Zweit' WHERE id = ?",
                                  {s(ean), s(hersteller_nr), id});
        datenbank->con.commit();
        return *datenbank->artikel(id);
    }
    // Null both when no run was built and when the last one has been deleted, so tests check it
    // before using it.
    FakeLauf* letzter() { return laeufe.empty() ? nullptr : laeufe.back().data(); }

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // the settings or retailers of another. The environment must exist before datenbank points
    // into it, and haendler() needs datenbank. The list is cleared because one test object serves
    // the whole series.
    void init() {
        umgebung = std::make_unique<testhilfe::Umgebung>();
        datenbank = &umgebung->datenbank;
        testhilfe::ohne_grundstock(*datenbank);
        haendler("alpha.test");
        haendler("beta.test");
        laeufe.clear();
        // The lambda captures this and is held outside the test object, which is why cleanup takes
        // it away again. The run is recorded before it is handed over, so laeufe also holds runs
        // that are never started.
        marktlauf::fabrik_setzen([this](db::Datenbank&, const marktlauf::Laufoptionen& o, QObject* eltern) {
            auto* l = new FakeLauf(o, eltern);
            laeufe.emplace_back(l);
            return l;
        });
    }
    // The factory goes first because it refers to this object, then the borrowed pointer, then the
    // environment that owns the database. The test's window was a local variable and is already
    // destroyed by now.
    void cleanup() {
        marktlauf::fabrik_setzen({});
        datenbank = nullptr;
        umgebung.reset();
    }

    // What a launch needs: a product (words or a model) before any retailer; nothing changes
    // when it is refused.
    void pruefungen_data() {
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("marke");
        QTest::addColumn<QString>("modell");
        QTest::addColumn<bool>("angekreuzt");
        QTest::addColumn<QString>("meldung");
        const QString produkt = t("Bitte ein Produkt eintragen.");
        const QString haendler = t("Kein Händler angekreuzt.");
        // "vegan" fills the term field but counts as a property, so no product is left. A brand
        // alone is refused as well, and that check belongs to suchen(): _baue_marktlauf accepts
        // "Oatly" by itself, as baue_marktlauf shows.
        QTest::newRow("nur eigenschaft") << s("vegan") << QString() << QString() << true << produkt;
        QTest::newRow("nur marke") << QString() << s("Oatly") << QString() << true << produkt;
        // Product and retailer are both missing here, and the expected message is the one about
        // the product. This row fixes the order of the two checks.
        QTest::newRow("beides fehlt") << QString() << QString() << QString() << false << produkt;
        QTest::newRow("kein haendler") << s("Hafermilch") << QString() << QString() << false << haendler;
        // A null message marks the row that must launch.
        QTest::newRow("nur modell") << QString() << QString() << s("7394376616037") << true << QString();
    }
    void pruefungen() {
        QFETCH(QString, begriff);
        QFETCH(QString, marke);
        QFETCH(QString, modell);
        QFETCH(bool, angekreuzt);
        QFETCH(QString, meldung);
        auto d = dialog();
        d->feld_begriff->setText(begriff);
        d->feld_marke->setText(marke);
        d->feld_modell->setText(modell);
        d->_alle_setzen(angekreuzt);
        // A marker value. Building a run overwrites the identity, so finding "vorher" afterwards
        // shows that the refusal came before anything was built.
        d->_such_identitaet = s("vorher");
        d->suchen();
        if (meldung.isEmpty()) {
            QVERIFY(letzter() && letzter()->gestartet);
            // With an empty term field the model number itself becomes the search term.
            QCOMPARE(letzter()->optionen.begriff, modell);
            QCOMPARE(d->lauf.data(), letzter());
            QVERIFY(!d->btn_suchen->isEnabled());
            return;
        }
        QVERIFY(laeufe.empty());
        QCOMPARE(d->status->text(), meldung);
        QCOMPARE(d->_such_identitaet, s("vorher"));
        QVERIFY(d->btn_suchen->isEnabled());
    }

    // The run settings held short for the window; missing keys take the window's defaults.
    void laufwerte_data() {
        QTest::addColumn<QString>("warte");
        QTest::addColumn<QString>("zeit");
        QTest::addColumn<QString>("pause");
        QTest::addColumn<int>("warte_ms");
        QTest::addColumn<int>("timeout_s");
        QTest::addColumn<int>("pause_ms");
        // Waiting time and timeout have an upper limit: 2500 becomes 2000 and 45 becomes 15. The
        // pause has a lower one, visible in the next row, where 300 becomes 600. So 300 ms is kept
        // as a waiting time but raised as a pause.
        QTest::newRow("startwerte") << s("2500") << s("45") << s("800") << 2000 << 15 << 800;
        QTest::newRow("kurz") << s("300") << s("3") << s("300") << 300 << 3 << 600;
        QTest::newRow("grenzen") << s("2000") << s("15") << s("600") << 2000 << 15 << 600;
        // A blank, a missing key and unreadable text all end at 1500, 12 and 800. "1,5" counts as
        // unreadable too and is not cut to 1.
        QTest::newRow("leer") << s("") << s("") << s("") << 1500 << 12 << 800;
        QTest::newRow("fehlt") << QString() << QString() << QString() << 1500 << 12 << 800;
        QTest::newRow("unlesbar") << s("x") << s("1,5") << s("-") << 1500 << 12 << 800;
    }
    void laufwerte() {
        QFETCH(QString, warte);
        QFETCH(QString, zeit);
        QFETCH(QString, pause);
        QFETCH(int, warte_ms);
        QFETCH(int, timeout_s);
        QFETCH(int, pause_ms);
        // Removes whatever a fresh database may already hold for these keys, so that a null column
        // really tests a missing entry.
        datenbank->con.ausfuehren(u"DELETE FROM einstellungen WHERE schluessel IN ('warte_ms', 'timeout_s', 'pause_ms')");
        datenbank->con.commit();
        if (!warte.isNull()) datenbank->einstellung_setzen(s("warte_ms"), warte);
        if (!zeit.isNull()) datenbank->einstellung_setzen(s("timeout_s"), zeit);
        if (!pause.isNull()) datenbank->einstellung_setzen(s("pause_ms"), pause);
        auto d = dialog();
        d->feld_begriff->setText(s("Hafermilch"));
        // The unticked box has to show up twice: as an option of the run and as the stored setting
        // "0".
        d->opt_suchmaschine->setChecked(false);
        d->suchen();
        QVERIFY(letzter());
        const marktlauf::Laufoptionen& o = letzter()->optionen;
        QCOMPARE(o.warte_ms, warte_ms);
        QCOMPARE(o.timeout_s, timeout_s);
        QCOMPARE(o.pause_ms, pause_ms);
        QCOMPARE(o.hoechstens_seiten, 3);
        QVERIFY(!o.ueber_suchmaschine);
        QCOMPARE(o.profil, s("Standard"));
        QCOMPARE(o.domains, (QStringList{s("alpha.test"), s("beta.test")}));
        QCOMPARE(datenbank->einstellung(s("vergleich_suchmaschine")), s("0"));
        QCOMPARE(d->balken->maximum(), 2);
        // A child of a window that is not shown reports itself as not visible, so the bar's own
        // visibility counts only when the window is on screen.
        QVERIFY(d->balken->isVisible() || !d->isVisible());
    }

    // Ticked boxes replace the properties the term names; without either the variants come
    // from the product words, brand and model.
    void begriff_und_eigenschaften() {
        // The article has neither EAN nor manufacturer number, but it carries the browser profile
        // "Zweit". That profile reaches the run, where the free search in laufwerte passes
        // "Standard".
        auto d = dialog(artikel_mit("", ""));
        d->feld_begriff->setText(s("vegane Hafermilch"));
        d->feld_marke->setText(s(" Oatly "));
        d->feld_modell->clear();
        d->suchen();
        QVERIFY(letzter());
        QCOMPARE(letzter()->optionen.eigenschaften, QStringList{s("vegan")});
        QCOMPARE(letzter()->optionen.marke, s("Oatly"));
        QCOMPARE(letzter()->optionen.profil, s("Zweit"));
        QCOMPARE(d->_eigenschaften, QStringList{s("vegan")});
        QVERIFY(!letzter()->optionen.suchvarianten.isEmpty());
        // The term is rebuilt rather than passed on: from "vegane Hafermilch" and " Oatly " the
        // property word is taken out, inflected form included, and the trimmed brand is put at the
        // end.
        QVERIFY(letzter()->optionen.begriff.endsWith(s(" Oatly")));
        QVERIFY(!letzter()->optionen.begriff.contains(s("vegan")));
        // One search at a time.
        d->suchen();
        // The second call met a running search, so the factory was not asked again. The end report
        // that follows frees the window for the next launch.
        QCOMPARE(int(laeufe.size()), 1);
        letzter()->beenden({});

        // A ticked box wins over what the term names.
        d->eig_boxen[5].second->setChecked(true);  // bio
        // The term still says "vegane", yet just the ticked property is passed on. The box is
        // picked by its position in eig_boxen, so a change to the order of the boxes has to be
        // carried over to the index used here.
        d->suchen();
        QCOMPARE(letzter()->optionen.eigenschaften, QStringList{s("bio")});
    }

    void eigenes_dict_data() {
        QTest::addColumn<QString>("modell");
        QTest::addColumn<QString>("ean");
        QTest::addColumn<QString>("hersteller_nr");
        // The form of the model entry decides what it replaces in the article, whose own values
        // are 7394376616037 and H-1. Thirteen or eight digits replace the EAN; nine digits or an
        // entry with letters replace the manufacturer number. An empty field leaves both as they
        // are.
        QTest::newRow("gtin 13") << s("4000000000001") << s("4000000000001") << s("H-1");
        QTest::newRow("gtin 8") << s("40000001") << s("40000001") << s("H-1");
        QTest::newRow("neun ziffern") << s("123456789") << s("7394376616037") << s("123456789");
        QTest::newRow("buchstaben") << s("OT-77") << s("7394376616037") << s("OT-77");
        QTest::newRow("leer") << QString() << s("7394376616037") << s("H-1");
    }
    void eigenes_dict() {
        QFETCH(QString, modell);
        QFETCH(QString, ean);
        QFETCH(QString, hersteller_nr);
        auto d = dialog(artikel_mit("7394376616037", "H-1"));
        d->feld_modell->setText(modell);
        // With the term field cleared, the name "Hafermilch" can only come from the article. The
        // size is the opposite case: the field's " 500 ml " is trimmed and wins over the article's
        // "1 l".
        d->feld_begriff->clear();
        d->feld_menge->setText(s(" 500 ml "));
        const basis::Json satz = d->_eigenes_dict();
        QCOMPARE(satz.size(), std::size_t(6));
        QCOMPARE(QString::fromStdString(satz["ean"].get<std::string>()), ean);
        QCOMPARE(QString::fromStdString(satz["hersteller_nr"].get<std::string>()), hersteller_nr);
        QCOMPARE(QString::fromStdString(satz["bezeichnung"].get<std::string>()), s("Hafermilch"));
        QCOMPARE(QString::fromStdString(satz["inhalt"].get<std::string>()), s("500 ml"));
        QCOMPARE(QString::fromStdString(satz["eigene_nummer"].get<std::string>()), s("A-1"));
        // Without an own article the record is empty, not filled with blank fields.
        QVERIFY(dialog()->_eigenes_dict().empty());
    }

    // _baue_marktlauf prepares a run without launching it: it sets the search identity, but
    // starting the run and storing it in lauf is left to the caller. With no product text it
    // returns null, which a caller has to check.
    void baue_marktlauf() {
        auto d = dialog();
        d->feld_begriff->clear();
        QVERIFY(!d->_baue_marktlauf({s("alpha.test")}));
        d->feld_marke->setText(s("Oatly"));
        marktlauf::Lauf* l = d->_baue_marktlauf({s("beta.test")});
        QVERIFY(l);
        QCOMPARE(letzter()->optionen.begriff, s("Oatly"));
        QVERIFY(letzter()->optionen.produkt.isEmpty());
        QCOMPARE(letzter()->optionen.domains, QStringList{s("beta.test")});
        QVERIFY(!letzter()->gestartet);
        QVERIFY(!d->lauf);
        QCOMPARE(d->_such_identitaet, s("Oatly"));
    }

    // Without a market run in this version the search says so and changes nothing.
    void ohne_marktlauf() {
        // init has installed the fake factory, so it must be removed before the search asks for a
        // run.
        marktlauf::fabrik_setzen({});
        auto d = dialog();
        d->feld_begriff->setText(s("Hafermilch"));
        d->suchen();
        QCOMPARE(d->status->text(), vokabular::noch_nicht_gebaut_text(t("Suchen")));
        QVERIFY(!d->lauf);
        QVERIFY(d->btn_suchen->isEnabled());
    }

    void fortschritt_und_vorschlaege() {
        auto d = dialog(artikel_mit("7394376616037", "H-1"));
        // No search is running here; the progress handler is called directly, with the bar's range
        // set by hand to match the 12 retailers in the call.
        d->balken->setRange(0, 12);
        d->_fortschritt(3, 12, s("Beta wird durchsucht …"));
        QCOMPARE(d->balken->value(), 3);
        QCOMPARE(d->balken->format(), t("{erledigt} von {gesamt} Händlern", {{u"erledigt", s("3")}, {u"gesamt", s("12")}}));
        QCOMPARE(d->status->text(), s("Beta wird durchsucht …"));

        const QStringList begriffe = d->_begriffe;
        // At least two proposals are needed, otherwise wrapping round to the first could not be
        // told from staying on the same one.
        QVERIFY(begriffe.size() >= 2);
        // Set to the last proposal, so the next step wraps to index 0. The status counts from one
        // and therefore reads "Vorschlag 1 von" and the number of proposals.
        d->_begriff_nummer = int(begriffe.size()) - 1;
        d->naechster_begriff();
        QCOMPARE(d->feld_begriff->text(), begriffe.front());
        QCOMPARE(d->status->text(), t("Vorschlag {nummer} von {anzahl}",
                                      {{u"nummer", s("1")}, {u"anzahl", QString::number(begriffe.size())}}));
        // A window without an article has no proposals; the button then leaves even the status
        // text alone.
        auto frei = dialog();
        const QString vorher = frei->status->text();
        frei->naechster_begriff();
        QCOMPARE(frei->status->text(), vorher);
    }

    // Stop and close end the single run through its own end report: unlocked, counted as
    // cancelled, no box; a browser run that fails to stop does not keep the others running.
    void stoppen_data() {
        QTest::addColumn<QString>("weg");
        QTest::newRow("abbrechen") << s("abbrechen");
        QTest::newRow("schliessen") << s("schliessen");
    }
    void stoppen() {
        QFETCH(QString, weg);
        auto d = dialog();
        d->show();
        d->feld_begriff->setText(s("Hafermilch"));
        d->suchen();
        // Kept in a variable because the window lets go of its own pointer as soon as the run
        // reports its end.
        FakeLauf* einzeln = letzter();
        QVERIFY(einzeln);
        // One retailer without hits has already reported. After a normal end such results can open
        // a box, so the empty list of questions at the end of this test means something.
        letzter()->melden(ergebnis("alpha.test", "keine_suche"));
        auto* b1 = new FakeLauf({}, d.get());
        auto* b2 = new FakeLauf({}, d.get());
        // The first browser run is the one that throws. If the exception left the loop, b2 would
        // never be asked to stop.
        b1->werfen = true;
        d->_browser_laeufe = {b1, b2};
        const auto auftrag = EngineAuftrag::neu(basis::Json::object(), {}, basis::Json::object(), {});
        d->_engine_auftrag = auftrag;
        if (weg == s("abbrechen")) d->btn_stopp->click();
        else d->reject();
        // Exactly one abort: the end report arrives while the window is still inside its own call
        // and must not lead to a second one. The same report is why lauf is already empty when the
        // checks below run.
        QCOMPARE(einzeln->abbrueche, 1);
        QCOMPARE(b1->abbrueche, 1);
        QCOMPARE(b2->abbrueche, 1);
        QVERIFY(auftrag->abgebrochen());
        QVERIFY(!d->lauf);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->status->text().endsWith(t(" (abgebrochen)")));
        QVERIFY(umgebung->antworten.gefragt().isEmpty());
    }

    // A report of an earlier search's run is dropped.
    void alte_laeufe_zaehlen_nicht() {
        auto d = dialog();
        d->feld_begriff->setText(s("Hafermilch"));
        d->suchen();
        QPointer<FakeLauf> alt = letzter();
        alt->beenden({});
        d->suchen();
        QVERIFY(letzter() != alt);
        QVERIFY(alt);  // deleted later, not inside its own report
        // The second search is current by now, so the hit of the first run must appear neither in
        // the hits nor in the retailer lines. Its late end report below must not release the
        // current run either.
        alt->melden(ergebnis("alpha.test", "ok", {hit("Alt", 1.0)}));
        QVERIFY(d->alle_treffer.empty());
        QCOMPARE(d->haendlerstand->count(), 0);
        alt->beenden({});
        QCOMPARE(d->lauf.data(), letzter());
    }

    // The nine rows of the status line, first match wins.
    void statuszeile_data() {
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<int>("mit_preis");
        QTest::addColumn<int>("ohne_preis");
        QTest::addColumn<int>("gesperrt");
        QTest::addColumn<bool>("eigenschaften");
        QTest::addColumn<int>("bestaetigt");
        QTest::addColumn<QString>("zeichen");
        QTest::addColumn<QString>("rolle");
        QTest::addColumn<QString>("vorlage");
        // This row and the next share state, role and text; the hits change the mark alone, from
        // an empty circle to a tick.
        QTest::newRow("budget leer") << s("haendler_zeitbudget") << 0 << 0 << 0 << false << 0 << s("○") << s("warnung")
                                     << s("{shop}: Zeitbudget erreicht – nur teilweise geprüft ({zahl} Treffer)");
        QTest::newRow("budget mit") << s("haendler_zeitbudget") << 3 << 0 << 0 << false << 0 << s("✓") << s("warnung")
                                    << s("{shop}: Zeitbudget erreicht – nur teilweise geprüft ({zahl} Treffer)");
        QTest::newRow("nicht erreichbar") << s("nicht_erreichbar") << 0 << 0 << 0 << false << 0 << s("!") << s("fehler")
                                          << s("{shop}: technisch nicht prüfbar – keine Aussage über das Sortiment");
        QTest::newRow("zeit") << s("zeitueberschreitung") << 0 << 0 << 0 << false << 0 << s("!") << s("fehler")
                              << s("{shop}: technisch nicht prüfbar – keine Aussage über das Sortiment");
        QTest::newRow("keine treffer") << s("keine_treffer") << 0 << 0 << 0 << false << 0 << s("–") << s("warnung")
                                       << s("{shop}: meldet keine passenden Produkte");
        QTest::newRow("zugriff") << s("zugriff") << 0 << 0 << 0 << false << 0 << s("–") << s("warnung")
                                 << s("{shop}: erreichbar, aber keine passenden Produktseiten gefunden");
        // Two priced hits, properties asked for and none confirmed. One confirmed hit is enough to
        // leave this case, as the last row shows.
        QTest::newRow("unbestaetigt") << s("ok") << 2 << 0 << 0 << true << 0 << s("?") << s("warnung")
                                      << s("{shop}: Produkte gefunden, Eigenschaft nicht bestätigt");
        // The next three rows each have three hits without a price and differ in how many need a
        // login or location: 3 of 3, 2 of 3 and 0 of 3 give three different texts.
        QTest::newRow("alle gesperrt") << s("ok") << 0 << 3 << 3 << false << 0 << s("✓") << s("gut")
                                       << s("{shop}: passendes Produkt gefunden – Preis erst nach Anmeldung/Standort");
        QTest::newRow("teils gesperrt") << s("ok") << 0 << 3 << 2 << false << 0 << s("✓") << s("gut")
                                        << s("{shop}: passende Produkte gefunden, Preise teilweise nicht verfügbar");
        QTest::newRow("ohne preise") << s("ok") << 0 << 3 << 0 << false << 0 << s("✓") << s("gut")
                                     << s("{shop}: passende Produkte gefunden, Preise nicht verfügbar");
        // Hits with a price outrank the state, even one that says the retailer could not be
        // reached. The number counts priced and unpriced hits together, here 1 + 3 = 4.
        QTest::newRow("mit preis") << s("nicht_erreichbar") << 1 << 3 << 2 << true << 1 << s("✓") << s("gut")
                                   << s("{shop}: {zahl} Treffer");
    }
    void statuszeile() {
        QFETCH(QString, zustand);
        QFETCH(int, mit_preis);
        QFETCH(int, ohne_preis);
        QFETCH(int, gesperrt);
        QFETCH(bool, eigenschaften);
        QFETCH(int, bestaetigt);
        QFETCH(QString, zeichen);
        QFETCH(QString, rolle);
        QFETCH(QString, vorlage);
        marktlauf::Trefferliste treffer;
        // The first hit costs 0.0, so a price of zero has to count as a price: in the last row it
        // is the single priced hit.
        for (int i = 0; i < mit_preis; ++i) treffer.push_back(hit("P", i == 0 ? 0.0 : 2.5, 0, {{"eig_bestaetigt", i < bestaetigt}}));
        for (int i = 0; i < ohne_preis; ++i)
            treffer.push_back(hit("O", std::nullopt, 0, {{i < gesperrt ? "standort_noetig" : "x", true}}));
        marktlauf::Shopergebnis e = ergebnis("alpha.test", zustand.toUtf8().constData(), treffer);
        // A shop name that contains a placeholder itself. The name must be inserted after the
        // count has been filled in, otherwise "Alpha {zahl}" would turn into "Alpha 4" in the last
        // row. The expected text is put together in the same order.
        e.shop = s("Alpha {zahl}");
        const Statuszeile z = marktvergleich::statuszeile(e, eigenschaften);
        QCOMPARE(z.zeichen, zeichen);
        QCOMPARE(z.rolle, rolle);
        QString text = t(vorlage, {{u"zahl", QString::number(treffer.size())}});
        QCOMPARE(z.text, text.replace(s("{shop}"), s("Alpha {zahl}")));
    }

    // Without an own article the six best by fit, size and price, contradictions last; with
    // one the run's first six. The wholesale mark goes into the very records the run holds.
    void shop_fertig_data() {
        QTest::addColumn<bool>("mit_artikel");
        QTest::newRow("frei") << false;
        QTest::newRow("artikel") << true;
    }
    void shop_fertig() {
        QFETCH(bool, mit_artikel);
        auto d = mit_artikel ? dialog(artikel_mit("", "")) : dialog();
        // No search has run to set the wanted size, so it is set here. It decides between the two
        // best hits, which have the same fit and price: 1 l comes before 500 ml.
        d->_menge_ziel = einheiten::inhalt_lesen(u"1 l");
        marktlauf::Trefferliste treffer;
        // Seven hits of equal fit with falling prices, from 2.0 for Milch 0 to 1.4 for Milch 6. In
        // the free search the two hits with fit 90 take the first places and the four cheapest of
        // these fill the rest: 6, 5, 4, 3. The contradiction drops out despite the best fit and
        // the lowest price.
        for (int i = 0; i < 7; ++i) treffer.push_back(hit(QString(s("Milch %1")).arg(i).toUtf8().constData(), 2.0 - i * 0.1, 50));
        treffer.push_back(hit("Widerspruch", 1.0, 99, {{"eig_widerspruch", true}}));
        treffer.push_back(hit("Beste 1 l", 3.0, 90));
        treffer.push_back(hit("Beste 500 ml", 3.0, 90));
        marktlauf::Shopergebnis e = ergebnis("beta.test", "ok", treffer);
        e.gross = true;
        d->_shop_fertig(e);
        QCOMPARE(d->alle_treffer.size(), std::size_t(6));
        QStringList titel;
        for (const marktlauf::Treffer& tr : d->alle_treffer) titel << QString::fromStdString((*tr)["titel"].get<std::string>());
        if (mit_artikel)
            QCOMPARE(titel, (QStringList{s("Milch 0"), s("Milch 1"), s("Milch 2"), s("Milch 3"), s("Milch 4"), s("Milch 5")}));
        else
            QCOMPARE(titel, (QStringList{s("Beste 1 l"), s("Beste 500 ml"), s("Milch 6"), s("Milch 5"), s("Milch 4"), s("Milch 3")}));
        QVERIFY(d->alle_treffer.front() == (mit_artikel ? treffer[0] : treffer[8]));
        // Read through the test's own list, not the window's: the mark is visible here because
        // both hold the same record and not a copy. Index 8 is "Beste 1 l", index 7 the
        // contradiction, which in the free search is not among the six and stays unmarked.
        QVERIFY(basis::json_wahr((*treffer[mit_artikel ? 0 : 8])["gross"]));
        QVERIFY(!treffer[7]->contains("gross") || mit_artikel);
        // The line counts all ten, and moving to it explains.
        QCOMPARE(d->haendlerstand->count(), 1);
        QVERIFY(d->haendlerstand->isVisibleTo(d.get()));
        QListWidgetItem* zeile = d->haendlerstand->item(0);
        QCOMPARE(zeile->text(), s("✓  ") + t("{shop}: {zahl} Treffer", {{u"zahl", s("10")}}).replace(s("{shop}"), s("beta")));
        QCOMPARE(zeile->foreground().color(), QColor(theme::farbtext(d->farben, "gut")));
        // Making the line current is what triggers the explanation in the status field, just as
        // moving there with the keyboard would.
        d->haendlerstand->setCurrentItem(zeile);
        QCOMPARE(d->status->text(), t("{shop}: {zahl} Treffer gefunden.", {{u"zahl", s("10")}}).replace(s("{shop}"), s("beta")));
    }

    void stand_erklaeren_mit_grund() {
        auto d = dialog();
        d->_shop_fertig(ergebnis("alpha.test", "zugriff", {}, "Zugriff <b>blockiert</b>"));
        QListWidgetItem* zeile = d->haendlerstand->item(0);
        // Tool tips interpret markup, so the reason has to be escaped there. The status field is
        // set to plain text and shows the same reason unchanged; escaping it there too would put
        // the entities on screen.
        QVERIFY(zeile->toolTip().contains(s("&lt;b&gt;")));
        d->haendlerstand->setCurrentItem(zeile);
        QCOMPARE(d->status->text(), s("alpha: Zugriff <b>blockiert</b>"));
        QCOMPARE(d->status->textFormat(), Qt::PlainText);
        // Clearing leaves no line and explains nothing.
        d->_stand_leeren();
        QCOMPARE(d->haendlerstand->count(), 0);
        QVERIFY(d->_ampel_items.empty());
    }

    // The groups of a run's end and their fold-out text.
    void nachbereitung_gruppen() {
        marktlauf::Zusammenfassung z;
        // One retailer per case. a has a hit and lands in no group; b and f are open for set-up. c
        // and e both ran out of time, but e is in the set passed along and brings a reason, so it
        // joins d among the settled ones while c stays in the time limit group.
        z.ergebnisse = {ergebnis("a.test", "ok", {hit("x", 1.0)}), ergebnis("b.test", "zugriff"),
                        ergebnis("c.test", "haendler_zeitbudget"), ergebnis("d.test", "keine_treffer", {}, "leer"),
                        ergebnis("e.test", "haendler_zeitbudget", {}, "Zeit um"), ergebnis("f.test", "nicht_erkannt")};
        const Nachbereitung n = nachbereitung(z, QSet<QString>{s("e.test")});
        const auto domains = [](const std::vector<marktlauf::Shopergebnis>& l) {
            QStringList d;
            for (const auto& e : l) d << e.domain;
            return d;
        };
        QCOMPARE(domains(n.offen), (QStringList{s("b.test"), s("f.test")}));
        QCOMPARE(domains(n.erledigt), (QStringList{s("d.test"), s("e.test")}));
        QCOMPARE(domains(n.budget), QStringList{s("c.test")});
        // Retailers with a reason show it in the fold-out text; c has none and gets the general
        // sentence about the time limit.
        QCOMPARE(n.details, t("Bei diesen Händlern liegt es an etwas anderem:") + s("\n\n■  d\n     leer\n\n■  e\n     Zeit um\n\n") +
                                t("Nur wegen des Zeitlimits nicht fertig geprüft (keine Einrichtung nötig):") +
                                s("\n\n⏳  c\n     ") + t("Wegen des Zeitlimits nicht vollständig geprüft."));
    }

    // The end of a run with retailers that delivered nothing: the set-up offer (accepted
    // hands the open ones to the wizard), or the explanation alone.
    void laufende_data() {
        QTest::addColumn<QString>("zustand");
        QTest::addColumn<int>("knopf");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<bool>("assistent");
        QTest::newRow("angebot ja") << s("zugriff") << 0 << t("Diese Händler lassen sich einrichten") << true;
        QTest::newRow("angebot spaeter") << s("zugriff") << 1 << t("Diese Händler lassen sich einrichten") << false;
        // -1 means that no answer is prepared, since this box merely explains and offers no
        // choice.
        QTest::newRow("nur zeitlimit") << s("haendler_zeitbudget") << -1 << t("Nicht überall gab es Treffer") << false;
    }
    void laufende() {
        QFETCH(QString, zustand);
        QFETCH(int, knopf);
        QFETCH(QString, titel);
        QFETCH(bool, assistent);
        auto d = dialog();
        d->feld_begriff->setText(s("Hafermilch"));
        d->suchen();
        letzter()->melden(ergebnis("alpha.test", "ok", {hit("Milch", 1.0)}));
        marktlauf::Zusammenfassung z;
        z.geprueft = 2;
        z.mit_treffern = 1;
        z.ohne_treffer = {s("beta.test")};
        z.ergebnisse = {ergebnis("alpha.test", "ok", {hit("Milch", 1.0)}),
                        ergebnis("beta.test", zustand.toUtf8().constData())};
        // The answer has to be in place before the end report, because the box opens while that
        // report is being handled.
        if (knopf >= 0) umgebung->antworten.knopf_nummer(knopf);
        letzter()->beenden(z);
        QVERIFY(!d->lauf);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(!d->balken->isVisibleTo(d.get()));
        QCOMPARE(umgebung->antworten.gefragt().size(), 1);
        QCOMPARE(umgebung->antworten.gefragt().front().titel, titel);
        // Accepting leads on to the set-up, whose message replaces the summary in the status line.
        // In the other rows the summary remains, with its numbers from one hit, mit_treffern = 1
        // and geprueft = 2.
        QCOMPARE(d->status->text(), assistent ? vokabular::noch_nicht_gebaut_text(t("Händler einrichten"))
                                              : s("1 Artikel bei 1 von 2 geprüften Händlern gefunden"));
    }

    // A single run the user cancelled offers nothing afterwards, even with retailers that had
    // no hits (set-up could help them, or their reasons could be listed).
    void abgebrochen_ohne_nachbereitung_data() {
        QTest::addColumn<QString>("zustand");
        QTest::newRow("einrichtbar") << s("zugriff");
        QTest::newRow("nur zeitlimit") << s("haendler_zeitbudget");
        QTest::newRow("nichts passendes") << s("ok");
    }
    void abgebrochen_ohne_nachbereitung() {
        QFETCH(QString, zustand);
        auto d = dialog();
        d->feld_begriff->setText(s("Hafermilch"));
        d->suchen();
        letzter()->melden(ergebnis("alpha.test", "ok", {hit("Milch", 1.0)}));
        marktlauf::Zusammenfassung z;
        // This flag has to suppress the box: laufende sends a similar summary with the state
        // "zugriff" but without the flag, and there the offer appears. No answer is prepared here
        // because no question may come.
        z.abgebrochen = true;
        z.geprueft = 2;
        z.mit_treffern = 1;
        z.ohne_treffer = {s("beta.test")};
        z.ergebnisse = {ergebnis("alpha.test", "ok", {hit("Milch", 1.0)}),
                        ergebnis("beta.test", zustand.toUtf8().constData(), {}, "kein Treffer")};
        letzter()->beenden(z);
        QVERIFY(!d->lauf);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(umgebung->antworten.gefragt().isEmpty());
    }

    // ---- Parallel browser search -----------------------------------------------------------

    void gruppen_data() {
        // Retailers are dealt out in turn to at most three groups, so position i goes to group i
        // modulo 3. Of seven, 1, 4 and 7 share the first group. The group sizes thus differ by one
        // at most.
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QList<QStringList>>("gruppen");
        QTest::newRow("eins") << QStringList{s("a")} << QList<QStringList>{{s("a")}};
        QTest::newRow("drei") << QStringList{s("a"), s("b"), s("c")} << QList<QStringList>{{s("a")}, {s("b")}, {s("c")}};
        QTest::newRow("vier") << QStringList{s("a"), s("b"), s("c"), s("d")}
                              << QList<QStringList>{{s("a"), s("d")}, {s("b")}, {s("c")}};
        QTest::newRow("sieben") << QStringList{s("1"), s("2"), s("3"), s("4"), s("5"), s("6"), s("7")}
                                << QList<QStringList>{{s("1"), s("4"), s("7")}, {s("2"), s("5")}, {s("3"), s("6")}};
        // Blanks and repeats are dropped before dealing. Were they counted, b would sit at
        // position 3 and end up in the first group together with a.
        QTest::newRow("leer und doppelt") << QStringList{s("a"), QString(), s("a"), s("b")}
                                          << QList<QStringList>{{s("a")}, {s("b")}};
        // Nothing usable gives no group at all rather than one empty group, so no run is built
        // without a retailer.
        QTest::newRow("nichts") << QStringList{QString()} << QList<QStringList>{};
    }
    void gruppen() {
        QFETCH(QStringList, domains);
        QFETCH(QList<QStringList>, gruppen);
        QCOMPARE(browser_gruppen(domains), gruppen);
    }

    // "Suchen": address test first (every retailer here already tested), then one run per
    // group side by side; hits arrive per retailer and are merged into the raw list at the end.
    void browser_suche_ablauf() {
        haendler("gamma.test");
        haendler("delta.test");
        auto d = dialog();
        // Marking the addresses as tested lets the click go straight on to the runs, so they exist
        // as soon as it returns. Four retailers make three runs, the first of them with two
        // domains.
        d->_adresse_geprueft = {s("alpha.test"), s("beta.test"), s("gamma.test"), s("delta.test")};
        d->feld_begriff->setText(s("Hafermilch"));
        d->btn_suchen->click();
        QCOMPARE(int(laeufe.size()), 3);
        QVERIFY(d->_browser_aktiv);
        QCOMPARE(d->status->text(), t("{k} Händler werden im Browser durchsucht (mit Ihrer Sitzung) …", {{u"k", s("4")}}));
        QCOMPARE(laeufe[0]->optionen.domains.size(), 2);
        for (const auto& l : laeufe) QVERIFY(l->gestartet);
        QVERIFY(!d->btn_suchen->isEnabled());
        // A maximum of 0 turns a QProgressBar into a busy indicator.
        QCOMPARE(d->balken->maximum(), 0);
        // A second request while it runs is ignored.
        d->btn_suchen->click();
        QCOMPARE(int(laeufe.size()), 3);

        // Before the first hit the run's message stands alone. Once a hit has arrived the count so
        // far is appended, and it is still there when a run sends an empty message.
        laeufe[1]->fortschritt(0, 1, s("Beta wird durchsucht …"));
        QCOMPARE(d->status->text(), s("Beta wird durchsucht …"));
        laeufe[1]->melden(ergebnis("beta.test", "ok", {hit("Milch A", 1.5, 80, {{"url", "https://www.beta.test/a"}})}));
        laeufe[1]->fortschritt(1, 1, s("1 von 1 Händlern geprüft"));
        QCOMPARE(d->status->text(), s("1 von 1 Händlern geprüft   ·   ") + t("{zahl} Treffer bisher", {{u"zahl", s("1")}}));
        laeufe[1]->fortschritt(1, 1, QString());
        QVERIFY(d->status->text().endsWith(t("{zahl} Treffer bisher", {{u"zahl", s("1")}})));
        // What the filters work on already holds it.
        QCOMPARE(d->_filterbasis().size(), std::size_t(1));

        // Two of three runs have ended, one of them without any hit. The search stays active until
        // the last one reports, and gamma's hit, arriving after that, still counts.
        laeufe[0]->beenden({});
        laeufe[1]->beenden({});
        QVERIFY(d->_browser_aktiv);
        laeufe[2]->melden(ergebnis("gamma.test", "ok", {hit("Milch B", 1.0, 0, {{"url", "https://www.gamma.test/b"}})}));
        laeufe[2]->beenden({});
        QVERIFY(!d->_browser_aktiv);
        QCOMPARE(d->_roh_treffer.size(), std::size_t(2));
        // The merge takes over the shared records themselves. The check allows either position
        // because the displayed list may be sorted differently.
        QVERIFY(d->_roh_treffer[0] == d->alle_treffer[0] || d->_roh_treffer[0] == d->alle_treffer[1]);
        for (const auto& tr : d->_roh_treffer) QVERIFY(tr->contains("passgenauigkeit"));
        QCOMPARE(d->status->text(), t("Fertig – {n} Treffer insgesamt.", {{u"n", s("2")}}));
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->btn_browser->isHidden());
        // A stray end report after the conclusion changes nothing: no second merge, message,
        // unlock or table fill.
        const QString meldung = d->status->text();
        const int zeilen = d->tabelle->rowCount();
        // Locked by hand so that an unlock caused by the stray report would be noticed; the button
        // was already enabled after the regular end.
        d->btn_suchen->setEnabled(false);
        laeufe[2]->beenden({});
        QCOMPARE(d->_roh_treffer.size(), std::size_t(2));
        QCOMPARE(d->status->text(), meldung);
        QCOMPARE(d->tabelle->rowCount(), zeilen);
        QVERIFY(!d->btn_suchen->isEnabled());
        QVERIFY(!d->_browser_aktiv);
    }

    // A hit rejected while the runs still bring hits stays out of every later filtering of
    // that search: a touched threshold before the end, the merge at the end, and after it.
    void abgelehnt_bleibt_draussen() {
        auto d = dialog();
        d->_adresse_geprueft = {s("alpha.test"), s("beta.test")};
        d->feld_begriff->setText(s("Hafermilch"));
        d->feld_mindest->setValue(10);
        d->browser_suche();
        QCOMPARE(int(laeufe.size()), 2);
        laeufe[0]->melden(ergebnis("alpha.test", "ok",
                                   {hit("Hafermilch A 1 l", 1.5, 80, {{"url", "https://www.alpha.test/a"}, {"punkte", 80}}),
                                    hit("Hafermilch B 1 l", 1.2, 70, {{"url", "https://www.alpha.test/b"}, {"punkte", 70}})}));
        // Sorted, because these checks are about which hits are left, not about their order.
        const auto titel = [&d] {
            QStringList aus;
            for (const auto& h : d->alle_treffer) aus << basis::json_feld_text(*h, "titel");
            aus.sort();
            return aus;
        };
        QCOMPARE(titel(), (QStringList{s("Hafermilch A 1 l"), s("Hafermilch B 1 l")}));
        // The row in the table is taken to match the index in alle_treffer, whose order depends on
        // the ranking. The check after selecting the row confirms that it really is hit A.
        const int zeile = basis::json_feld_text(*d->alle_treffer[0], "titel") == s("Hafermilch A 1 l") ? 0 : 1;
        d->tabelle->selectRow(zeile);
        QCOMPARE(basis::json_feld_text(*d->_gewaehlter_treffer(), "titel"), s("Hafermilch A 1 l"));
        d->treffer_ablehnen();
        QCOMPARE(titel(), QStringList{s("Hafermilch B 1 l")});

        // Lowering the threshold from 10 to 5 filters again while both runs are still open. Hit A
        // has 80 points and would pass, so it is the rejection alone that keeps it out.
        d->feld_mindest->setValue(5);
        QCOMPARE(titel(), QStringList{s("Hafermilch B 1 l")});
        laeufe[0]->beenden({});
        laeufe[1]->beenden({});
        QVERIFY(!d->_browser_aktiv);
        // The merge leaves the rejected hit out, so the raw list holds one record. After the
        // automatic search, tested next, the raw list keeps both.
        QCOMPARE(d->_roh_treffer.size(), std::size_t(1));
        d->feld_mindest->setValue(0);
        QCOMPARE(titel(), QStringList{s("Hafermilch B 1 l")});
        QCOMPARE(d->tabelle->rowCount(), 1);
    }

    // The automatic search keeps its hits in the raw list itself: a rejected one does not come
    // back from there when a filter changes.
    void abgelehnt_bleibt_draussen_nach_automatischer_suche() {
        auto d = dialog();
        d->_roh_treffer = {hit("Hafermilch A 1 l", 1.5, 80, {{"url", "https://www.alpha.test/a"}, {"punkte", 80}}),
                           hit("Hafermilch B 1 l", 1.2, 70, {{"url", "https://www.alpha.test/b"}, {"punkte", 70}})};
        d->feld_mindest->setValue(10);
        d->_engine_filtern_anzeigen();
        QCOMPARE(d->alle_treffer.size(), std::size_t(2));
        d->tabelle->selectRow(0);
        // Holding the record makes it possible to compare by identity afterwards, whichever of the
        // two hits was in the first row.
        const marktlauf::Treffer weg = d->_gewaehlter_treffer();
        QVERIFY(weg);
        d->treffer_ablehnen();
        // The word occurs in neither title, so it excludes nothing itself; the change just makes
        // the window filter again. The raw list still has both records, so the rejection has to be
        // remembered apart from it.
        d->feld_ausschluss->setText(s("nichts"));
        QCOMPARE(d->alle_treffer.size(), std::size_t(1));
        QVERIFY(d->alle_treffer[0] != weg);
        QCOMPARE(d->_roh_treffer.size(), std::size_t(2));
    }

    // A run that hangs: the watchdog ends the search at 260 s, the hits so far stay; the
    // watchdog of an earlier search does not end a later one.
    void waechter() {
        // The test clock is created before the window and replaces waiting: vorspulen moves time
        // on and lets due timers fire.
        basis::TestUhr uhr;
        auto d = dialog();
        d->_adresse_geprueft = {s("alpha.test"), s("beta.test")};
        d->feld_begriff->setText(s("Hafermilch"));
        d->browser_suche();
        QCOMPARE(int(laeufe.size()), 2);
        laeufe[0]->melden(ergebnis("alpha.test", "ok", {hit("Milch", 1.0, 0, {{"url", "https://www.alpha.test/m"}})}));
        laeufe[0]->beenden({});
        // One millisecond before the limit the search is still active, one later it is over.
        // Together the two steps pin the limit down exactly.
        uhr.vorspulen(MarktvergleichDialog::BROWSER_WACHE_MS - 1);
        QVERIFY(d->_browser_aktiv);
        uhr.vorspulen(1);
        QVERIFY(!d->_browser_aktiv);
        // Stopping the hanging run makes it send an ordinary cancelled end report. The status must
        // still show the time limit message afterwards, and the hit from the first run must still
        // be merged.
        QCOMPARE(laeufe[1]->abbrueche, 1);
        QCOMPARE(d->status->text(), t("Browser-Suche nach Zeitlimit beendet – {n} Treffer.", {{u"n", s("1")}}));
        QCOMPARE(d->_roh_treffer.size(), std::size_t(1));

        // Second search 100 s later: the first watchdog's time passes without effect.
        uhr.vorspulen(100000);
        d->browser_suche();
        QCOMPARE(int(laeufe.size()), 4);
        // The second search began at 360 s on the test clock, so its own limit falls at 620 s. It
        // counts from its own start, not from that of the first search.
        uhr.vorspulen(MarktvergleichDialog::BROWSER_WACHE_MS - 1);
        QVERIFY(d->_browser_aktiv);
        uhr.vorspulen(1);
        QVERIFY(!d->_browser_aktiv);
    }

    // Without a search text the test's lock is released and the term field gets the focus;
    // "Im Browser laden" keeps the hits and works on the retailers the plain search left.
    void browser_ohne_text_und_nachladen() {
        auto d = dialog();
        d->show();
        d->_adresse_geprueft = {s("alpha.test"), s("beta.test")};
        d->feld_begriff->clear();
        // Puts the window into the locked state in which the address test hands over.
        // browser_suche must undo it when it gives up, or the user could not fill in the missing
        // term.
        d->_sperren(true);
        d->browser_suche();
        QVERIFY(laeufe.empty());
        QCOMPARE(d->status->text(), t("Bitte ein Produkt eintragen."));
        QVERIFY(d->feld_begriff->isEnabled());

        d->feld_begriff->setText(s("Hafermilch"));
        d->alle_treffer = {hit("Alt", 1.0)};
        // The same retailer twice must give one run with one domain.
        d->_browser_offen = {s("beta.test"), s("beta.test")};
        d->btn_browser->show();
        d->browser_nachladen();
        QCOMPARE(int(laeufe.size()), 1);
        QCOMPARE(laeufe[0]->optionen.domains, QStringList{s("beta.test")});
        // The earlier hit is still there, whereas a fresh search starts with an empty list.
        QCOMPARE(d->alle_treffer.size(), std::size_t(1));
        QVERIFY(d->btn_browser->isHidden());
        d->_browser_offen.clear();
        // The run is ended first, so that the refusal that follows comes from the empty list of
        // open retailers and not from a search still in progress.
        laeufe[0]->beenden({});
        d->browser_nachladen();
        QCOMPARE(int(laeufe.size()), 1);
    }
};

}  // namespace marktvergleich

// Supplies main() with a Qt application, which the widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(marktvergleich::TestMarktvergleichSuche)
#include "test_marktvergleich_suche.moc"
