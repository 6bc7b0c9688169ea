// Searching a competitor for the marked article: what stops the command before the search,
// which field list the adopted hit's new source gets, the question for a retailer the article
// already has, and the one undo step, taken back for real.
#include "artikelbefehle/artikelbefehle.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/werte.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QTest>

#include <algorithm>
#include <memory>

using basis::Json;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// One entry of a source's field list, in the JSON shape that both articles and shop templates
// store. feldliste tells the origins of a new source's fields apart by the selector alone, so each
// origin there needs a different one.
Json feld(const char* name, const char* selektor, bool ist_preis) {
    return Json{{"name", name}, {"selektor", selektor}, {"ist_preis", ist_preis}};
}

// One test's world: a real database and undo history, with the user-facing services replaced by
// recorders. Member order matters: the database path comes from ordner, verlauf refers to
// *datenbank, and befehle stands last so that it is destroyed before everything its services use.
// The lambdas capture this, so the object must stay where it was constructed.
struct Stand {
    testbib::Datenordner ordner;
    testbib::Antworten antworten;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/suchen.db")));
    rueckgaengig::Schrittverlauf verlauf{*datenbank};
    QStringList meldungen;
    // Steps and refreshes share this one list, so a test can check their order and not just that
    // they happened.
    QStringList ablauf;
    QList<qint64> markiert;
    // What the fake search dialog was opened for, and what it hands back.
    QStringList gesucht;
    // Left empty, the fake dialog ends without a hit, which is what every test gets unless it sets
    // one.
    std::optional<Json> treffer;
    int verworfen = 0;
    std::unique_ptr<artikelbefehle::Artikelbefehle> befehle;

    Stand() {
        artikelbefehle::Artikelbefehle::Dienste d;
        d.melden = [this](const QString& t) { meldungen << t; };
        d.markierte_ids = [this] { return markiert; };
        // The step goes into the real history, so zuruecknehmen can undo it in the database. It is
        // logged before the history is called.
        d.schritt_merken = [this](const QString& beschreibung, const std::optional<QList<qint64>>& ids, bool alle,
                                  bool mit_vorlagen, bool nur_artikel) {
            ablauf << s("schritt");
            return verlauf.merken(beschreibung, ids, alle, mit_vorlagen, nur_artikel);
        };
        d.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) { verlauf.abschliessen(e); };
        // Discarding takes the entry off the real stack, not just counts it; otherwise
        // anlegen_scheitert would still find a step to undo.
        d.schritt_verwerfen = [this](const rueckgaengig::Eintrag& e) {
            ++verworfen;
            auto& stapel = verlauf.stapel;
            stapel.erase(std::remove(stapel.begin(), stapel.end(), e), stapel.end());
        };
        d.filterlisten_fuellen = [this] { ablauf << s("filter"); };
        d.tabelle_laden = [this] { ablauf << s("tabelle"); };
        // The URL is noted before the hit is returned, so gesucht shows that a search began even
        // where nothing was found.
        d.suchdialog = [this](const db::Zeile& zeile) {
            gesucht << db::als_text(zeile[u"url"]);
            return treffer;
        };
        befehle = std::make_unique<artikelbefehle::Artikelbefehle>(*datenbank, d);
    }

    // Brand, browser profile and wait are the same for each source made here. feldliste reads
    // these three back from the adopted source, while the selector ".preis" must not turn up
    // there.
    qint64 quelle(const QString& nummer, const QString& url, const QString& bezeichnung = s("Butter 250 g"),
                  const QString& ean = {}) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = nummer;
        neu.bezeichnung = bezeichnung;
        neu.url = url;
        neu.ean = ean;
        neu.marke = s("Beispielmarke");
        neu.browserprofil = s("browser_markt");
        neu.warte_ms = 1500;
        neu.felder = Json::array({feld("Preis", ".preis", true)});
        return datenbank->artikel_anlegen(neu);
    }

    // URL and domain are passed separately so that a test can make them disagree. The domain is
    // the retailer that was searched, the URL is where the hit really lies.
    static Json hit(const char* url, const char* domain) {
        return Json{{"url", url}, {"titel", "Butter"}, {"punkte", 88}, {"domain", domain}, {"preis", 2.49}};
    }
};

}  // namespace

// Each test builds its own Stand, so no rows, steps or queued answers carry over from one data row
// to the next.
class TestBeiHaendlerSuchen : public QObject {
    Q_OBJECT

private slots:
    void ohne_markierung() {
        Stand st;
        st.befehle->artikel_suchen();
        QCOMPARE(st.meldungen, QStringList{s("Bitte einen Artikel markieren, der beim Wettbewerber gesucht werden soll.")});
        QVERIFY(st.gesucht.isEmpty());
    }

    // A name or an EAN is enough; a brand alone is not.
    void zu_wenig_angaben_data() {
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QString>("ean");
        QTest::addColumn<bool>("sucht");
        // quelle() fills in the brand by itself, so two empty columns leave the brand as the only
        // thing to search by.
        QTest::newRow("nur Marke") << QString() << QString() << false;
        QTest::newRow("nur EAN") << QString() << s("4006381333931") << true;
        QTest::newRow("nur Bezeichnung") << s("Butter") << QString() << true;
    }
    void zu_wenig_angaben() {
        QFETCH(QString, bezeichnung);
        QFETCH(QString, ean);
        QFETCH(bool, sucht);
        Stand st;
        st.markiert = {st.quelle(s("A1"), s("https://www.eigen.test/a1"), bezeichnung, ean)};
        st.befehle->artikel_suchen();
        QCOMPARE(!st.gesucht.isEmpty(), sucht);
        // A refusal is a message box, a search that goes ahead asks nothing. A failed comparison
        // leaves the function, so first() below is not reached with an empty list.
        QCOMPARE(st.antworten.gefragt().size(), sucht ? 0 : 1);
        if (!sucht) QCOMPARE(st.antworten.gefragt().first().titel, s("Zu wenig Angaben"));
    }

    // Of several marked sources the first is searched; a search left without a hit writes
    // nothing and opens no step.
    void abgebrochen() {
        Stand st;
        const qint64 erste = st.quelle(s("A1"), s("https://www.eigen.test/a1"));
        // The order of this list decides: A1 stands first, so only its URL may show up in gesucht.
        st.markiert = {erste, st.quelle(s("A2"), s("https://www.eigen.test/a2"))};
        st.befehle->artikel_suchen();
        QCOMPARE(st.gesucht, QStringList{s("https://www.eigen.test/a1")});
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(2));
        QVERIFY(st.ablauf.isEmpty());
        QVERIFY(st.meldungen.isEmpty());
    }

    // The new source's fields: the shop's template, else a set-up source's layout at that
    // retailer, else one unset price field; the message says which.
    // A hit handed back for another shop than its domain never becomes a source there.
    void treffer_bei_anderem_haendler() {
        Stand st;
        st.markiert = {st.quelle(s("A1"), s("https://www.eigen.test/a1"))};
        st.treffer = Stand::hit("https://www.fremd.test/p/1", "wettbewerb.test");
        st.befehle->artikel_suchen();
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(1));
        QVERIFY(st.ablauf.isEmpty());
        QCOMPARE(st.meldungen, QStringList{s("Der Treffer liegt bei einem anderen Händler (www.fremd.test) als dem "
                                             "gesuchten (wettbewerb.test) und wird nicht als Quelle bei "
                                             "wettbewerb.test übernommen.")});
    }

    void feldliste_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QString>("selektor");
        QTest::addColumn<bool>("aus_vorlage");
        QTest::newRow("Vorlage") << 0 << s(".vorlage-preis") << true;
        QTest::newRow("eingerichtete Quelle") << 1 << s(".quelle-preis") << true;
        QTest::newRow("nichts") << 2 << QString() << false;
    }
    void feldliste() {
        QFETCH(int, fall);
        QFETCH(QString, selektor);
        QFETCH(bool, aus_vorlage);
        Stand st;
        const qint64 id = st.quelle(s("A1"), s("https://www.eigen.test/a1"));
        if (fall == 0) st.datenbank->vorlage_speichern(s("markt.test"), Json::array({feld("Preis", ".vorlage-preis", true)}));
        // The layout comes from another article, X9, on another host of the same domain. Its
        // different number keeps it out of the A1 group, so that group still counts two sources
        // below.
        if (fall == 1) {
            db::Datenbank::NeuerArtikel andere;
            andere.eigene_nummer = s("X9");
            andere.url = s("https://shop.markt.test/x9");
            andere.felder = Json::array({feld("Preis", ".quelle-preis", true)});
            st.datenbank->artikel_anlegen(andere);
        }
        st.markiert = {id};
        st.treffer = Stand::hit("https://www.markt.test/p/butter", "markt.test");
        st.befehle->artikel_suchen();

        const std::vector<db::Zeile> gruppe = st.datenbank->quellen_der_nummer(s("A1"));
        QCOMPARE(gruppe.size(), size_t(2));
        // The searched source comes first in the group and the adopted one second. The size is
        // checked before the index is used.
        const db::Zeile& neu = gruppe[1];
        QCOMPARE(db::als_text(neu[u"url"]), s("https://www.markt.test/p/butter"));
        // The hit carries no profile, wait or brand, so these values can only have come from the
        // searched source.
        QCOMPARE(db::Datenbank::profil_von(neu), s("browser_markt"));
        QCOMPARE(db::ganz_oder(neu, u"warte_ms"), qint64(1500));
        QCOMPARE(db::als_text(neu[u"marke"]), s("Beispielmarke"));
        // Without this flag a new source lacking a field named "Preis" would pass, because the
        // loop would compare nothing.
        bool gefunden = false;
        for (const db::Zeile& f : st.datenbank->felder(db::ganz_oder(neu, u"id")))
            if (db::als_text(f[u"name"]) == s("Preis")) {
                QCOMPARE(db::als_text(f[u"selektor"]), selektor);
                gefunden = true;
            }
        QVERIFY(gefunden);
        // The step has to be opened before the row is written, and the filter lists are refilled
        // before the table is loaded.
        QCOMPARE(st.ablauf, (QStringList{s("schritt"), s("filter"), s("tabelle")}));
        QCOMPARE(st.meldungen.size(), 1);
        // Either wording counts as a template, also where the layout was taken from a set-up
        // source; only the third case may mention neither.
        QCOMPARE(st.meldungen.first().contains(s("Shop-Vorlage")) || st.meldungen.first().contains(s("Händler-Vorlage")),
                 aus_vorlage);
        QVERIFY(st.meldungen.first().contains(s("markt.test")));
    }

    // The new source waits as long as the searched one; an empty or 0 wait stays 0, so the
    // run's standard wait applies to both.
    void wartezeit_der_neuen_quelle_data() {
        // A QVariant column can hold a number, a text or no value at all, which a plain integer
        // column could not tell apart.
        QTest::addColumn<QVariant>("gesucht");
        QTest::addColumn<qint64>("neu");
        QTest::newRow("1500") << QVariant(qint64(1500)) << qint64(1500);
        QTest::newRow("0") << QVariant(qint64(0)) << qint64(0);
        QTest::newRow("leer") << QVariant() << qint64(0);
        QTest::newRow("leerer Text") << QVariant(s("")) << qint64(0);
    }
    void wartezeit_der_neuen_quelle() {
        QFETCH(QVariant, gesucht);
        QFETCH(qint64, neu);
        Stand st;
        const qint64 id = st.quelle(s("A1"), s("https://www.eigen.test/a1"));
        // The invalid case is tested first: toLongLong() on an invalid QVariant gives 0, and the
        // row "leer" would then repeat the row "0".
        const db::Wert wert = !gesucht.isValid() ? db::Wert()
                              : gesucht.typeId() == QMetaType::QString ? db::Wert(gesucht.toString())
                                                                        : db::Wert(gesucht.toLongLong());
        // Written by SQL because quelle() stores 1500 for each source it makes.
        st.datenbank->con.ausfuehren(u"UPDATE artikel SET warte_ms = ? WHERE id = ?", {wert, id});
        st.datenbank->con.commit();
        st.markiert = {id};
        st.treffer = Stand::hit("https://www.markt.test/p/butter", "markt.test");
        st.befehle->artikel_suchen();
        const std::vector<db::Zeile> gruppe = st.datenbank->quellen_der_nummer(s("A1"));
        QCOMPARE(gruppe.size(), size_t(2));
        QCOMPARE(db::als_text(gruppe[1][u"url"]), s("https://www.markt.test/p/butter"));
        QCOMPARE(gruppe[1][u"warte_ms"], db::Wert(neu));
    }

    // The article already has a source at that retailer (another host of the same domain
    // counts): only Yes creates the new one.
    void haendler_bereits_hinterlegt_data() {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<qint64>("quellen");
        QTest::newRow("Nein") << int(QMessageBox::No) << qint64(1);
        QTest::newRow("Escape") << int(QMessageBox::NoButton) << qint64(1);
        QTest::newRow("Ja") << int(QMessageBox::Yes) << qint64(2);
    }
    void haendler_bereits_hinterlegt() {
        QFETCH(int, antwort);
        QFETCH(qint64, quellen);
        Stand st;
        st.markiert = {st.quelle(s("A1"), s("https://filiale.markt.test/a1"))};
        st.treffer = Stand::hit("https://www.markt.test/p/butter", "markt.test");
        // The "Escape" row queues no answer, and a box closed without a button must count as a
        // refusal.
        if (antwort != QMessageBox::NoButton) st.antworten.knopf(QMessageBox::StandardButton(antwort));
        st.befehle->artikel_suchen();
        QCOMPARE(st.antworten.gefragt().size(), 1);
        QCOMPARE(st.antworten.gefragt().first().titel, s("Händler bereits hinterlegt"));
        QVERIFY(st.antworten.gefragt().first().text.contains(s("A1")));
        QCOMPARE(st.datenbank->anzahl_artikel(), quellen);
        // The step is opened only after the question: a refusal leaves one source and no step, Yes
        // leaves two sources and a step.
        QCOMPARE(st.ablauf.contains(s("schritt")), quellen == 2);
    }

    void zuruecknehmen() {
        Stand st;
        st.markiert = {st.quelle(s("A1"), s("https://www.eigen.test/a1"))};
        st.treffer = Stand::hit("https://www.markt.test/p/butter", "markt.test");
        st.befehle->artikel_suchen();
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(2));
        QCOMPARE(st.verlauf.zuruecknehmen(), s("Treffer für A1 übernommen"));
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(1));
        // Counting alone would not show which row went; the one left must be the searched source,
        // not the adopted one.
        QCOMPARE(db::als_text(st.datenbank->quellen_der_nummer(s("A1")).front()[u"url"]), s("https://www.eigen.test/a1"));
    }

    // A store that refuses the new row leaves no step that names it.
    void anlegen_scheitert() {
        Stand st;
        st.markiert = {st.quelle(s("A1"), s("https://www.eigen.test/a1"))};
        // The trigger aborts each insert into artikel, so it has to be created after quelle() has
        // made its row. Being temporary, it belongs to this connection, the one the command writes
        // through.
        st.datenbank->con.ausfuehren(
            u"CREATE TEMP TRIGGER sperre BEFORE INSERT ON artikel BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        st.treffer = Stand::hit("https://www.markt.test/p/butter", "markt.test");
        bool geworfen = false;
        try {
            st.befehle->artikel_suchen();
        } catch (const std::exception&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        // The step is already open when the insert fails, so it must be discarded exactly once
        // before the error reaches the caller.
        QCOMPARE(st.verworfen, 1);
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(1));
        // An empty description means that there was nothing left to take back.
        QVERIFY(st.verlauf.zuruecknehmen().isEmpty());
        QVERIFY(st.meldungen.isEmpty());
    }
};

QTEST_MAIN(TestBeiHaendlerSuchen)
#include "test_bei_haendler_suchen.moc"
