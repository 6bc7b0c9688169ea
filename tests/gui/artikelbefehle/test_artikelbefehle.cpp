// The article editing commands: spreading a source's field layout (the layout signature, the
// variant name it is stored under, the questions for one and for several variants, the transfer
// as one undo step), what a finished article dialog leads to (a new article, an edited source,
// an overwritten one, a jump), and editing the marked entry.
#include "artikelbefehle/artikelbefehle.h"
#include "basis/fehler.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/erreichbar.h"
#include "bib/fragehaken.h"
#include "bib/kindprozess.h"
#include "bib/sprache.h"
#include "abgleich/abgleich.h"
#include "artikelbefehle/feldnamen.h"
#include "db/datenbank.h"
#include "db/feldliste.h"
#include "rueckgaengig/schrittverlauf.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using basis::Json;

// Registers the list type with Qt's meta-type system, so that a QTest data table can hold it and
// QFETCH can read it back; the column "markiert" of bearbeiten_auswahl_data is of this type.
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// The literals here hold umlauts, typographic quotes and the euro sign. They are decoded as UTF-8,
// because a Latin-1 conversion would turn each such character into several wrong ones and the
// comparisons with the program's messages would fail.
QString s(const char* t) { return QString::fromUtf8(t); }

// Builds one entry of a source's field list. The price flag depends on the exact name: "Preis"
// gets true, while "Staffelpreis" gets false although it holds a price too. An empty `selektor` is
// how the tests describe a field that has no position on the page yet.
Json feld(const char* name, const char* selektor) {
    Json f = Json::object();
    f["name"] = name;
    f["selektor"] = selektor;
    f["ist_preis"] = std::string(name) == "Preis";
    return f;
}

using Stufen = std::vector<std::pair<int, double>>;

// The two layouts differ in their second field, and that decides the name they are stored under
// when nobody gives one: the tests expect "Einzelpreis" for this one and "Staffelpreis" for the
// next. Changing a selector here changes the layout signature in many tests at once.
const Json EINZEL = Json::array({feld("Preis", ".preis"), feld("Produktbild", "@image")});
const Json STAFFEL = Json::array({feld("Preis", ".preis"), feld("Staffelpreis", ".staffel")});

// The surroundings of one test: a database of its own, prepared answers for the questions, and
// services that write down how they are called instead of driving a main window. The services
// capture `this`, so a Stand has to stay where it was constructed. The database is declared before
// the commands and the undo history, which both get a reference to it, and so it is destroyed
// after them.
struct Stand {
    testbib::Datenordner ordner;
    testbib::Antworten antworten;
    // The initializer uses `ordner`, so that member must stay declared above this one; members are
    // initialized in the order of their declaration.
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/verteilen.db")));
    QStringList meldungen;
    QStringList shoplisten;
    // The refreshing services append their name here in the order they are called. A test can
    // therefore check the sequence as well as the calls, for example filter, table, detail and
    // steps after a source was updated.
    QStringList ablauf;
    QStringList verwaltet;
    // One entry per undo step that was begun, holding the ids the step covers. A step begun
    // without an id list is noted as an empty list, so the two cases look alike here.
    QList<QList<qint64>> schritte;
    int abgeschlossen = 0;
    int verworfen = 0;
    int geladen = 0;
    std::unique_ptr<artikelbefehle::Artikelbefehle> befehle;
    // With `echt` the steps go to a real undo history.
    std::unique_ptr<rueckgaengig::Schrittverlauf> verlauf;

    explicit Stand(bool echt = false) {
        if (echt) verlauf = std::make_unique<rueckgaengig::Schrittverlauf>(*datenbank);
        artikelbefehle::Artikelbefehle::Dienste d;
        d.melden = [this](const QString& t) { meldungen << t; };
        d.vorlagen_verwalten = [this](const QString& domain) { verwaltet << domain; };
        // The step is noted first, then handed to the real history if there is one. Otherwise an
        // empty JSON object serves as the entry, which is enough for the commands to pass on when
        // they complete or drop the step. Both return statements must have the same type, since
        // the lambda's return type is deduced from them.
        d.schritt_merken = [this](const QString& beschreibung, const std::optional<QList<qint64>>& ids, bool alle,
                                  bool mit_vorlagen, bool nur_artikel) {
            schritte << ids.value_or(QList<qint64>{});
            if (verlauf) return verlauf->merken(beschreibung, ids, alle, mit_vorlagen, nur_artikel);
            return std::make_shared<Json>(Json::object());
        };
        d.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) {
            ++abgeschlossen;
            if (verlauf) verlauf->abschliessen(e);
        };
        // Dropped steps are counted and not passed to `verlauf`. The tests that compare
        // `verworfen` work without a real history.
        d.schritt_verwerfen = [this](const rueckgaengig::Eintrag&) { ++verworfen; };
        d.tabelle_laden = [this] {
            ++geladen;
            ablauf << s("tabelle");
        };
        d.filterlisten_fuellen = [this] { ablauf << s("filter"); };
        d.detail_anzeigen = [this] { ablauf << s("detail"); };
        d.schritte_anzeigen = [this] { ablauf << s("schritte"); };
        d.shopliste_nach_artikelaenderung = [this](const QString& url) { shoplisten << url; };
        d.markierte_ids = [this] { return markiert; };
        d.gewaehlte_gruppe = [this] { return gruppe; };
        // Notes which sources are to be read anew and answers whether a run could start. With
        // `lauf_startet` set to false it plays a run that is already going, and the call is still
        // recorded.
        d.abfragen = [this](const QList<qint64>& ids) {
            abfragen << ids;
            return lauf_startet;
        };
        // The jump is reported as successful whatever the id is, so a test can use an id such as
        // 4711 that the database does not hold.
        d.quelle_zeigen = [this](qint64 id) {
            gezeigt << id;
            return true;
        };
        // The market comparison records its term and opens no window.
        d.onboarding = [](const QString&, std::optional<bool>) {};
        d.marktsuche = [this](QWidget*, const std::optional<db::Zeile>&, std::optional<bool>,
                              const QString& begriff) -> QDialog* {
            verglichen << begriff;
            return nullptr;
        };
        befehle = std::make_unique<artikelbefehle::Artikelbefehle>(*datenbank, d);
    }
    // Creates one source with a number of its own: the first call in a Stand gives "N1", the
    // second "N2" and so on. Several tests rely on this count, for instance when they write "N1"
    // or "N3" literally. To put two sources under one article, a test changes the number of one of
    // them afterwards.
    qint64 quelle(const QString& url, const Json& felder = Json()) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("N%1").arg(++n);
        neu.url = url;
        neu.felder = felder;
        return datenbank->artikel_anlegen(neu);
    }
    // The edit window of source `id` as it opened, showing `anfang`.
    artikelbefehle::Quellstand stand(qint64 id, const artikelbefehle::Dialogergebnis& anfang) {
        artikelbefehle::Quellstand q;
        // The row is taken without a check, so the source must exist at this point. Tests about a
        // deleted source therefore call this before they delete it.
        q.zeile = *datenbank->artikel(id);
        for (const db::Zeile& f : datenbank->felder(id)) q.felder.push_back(db::feld_als_json(f));
        q.anfang = anfang;
        // The stored field list replaces the one that came with `anfang`. The window thus starts
        // with what the database holds, and a result copied from `q.anfang` counts as unchanged in
        // its fields until a test alters them.
        q.anfang.felder = q.felder;
        return q;
    }
    // `anzahl` sources of the own number `nummer`, named "Kaffee", at 19 % and 10,49.
    QList<qint64> gruppe_anlegen(const QString& nummer, int anzahl) {
        QList<qint64> ids;
        for (int i = 0; i < anzahl; ++i) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = nummer;
            neu.bezeichnung = QStringLiteral("Kaffee");
            neu.url = QStringLiteral("https://www.shop%1.test/g").arg(i);
            neu.eigener_preis = db::Wert(10.49);
            neu.mwst_satz = db::Wert(19.0);
            neu.felder = EINZEL;
            ids << datenbank->artikel_anlegen(neu);
        }
        return ids;
    }
    // Saves master-data changes over the group as read in `gruppe`.
    bool speichern(const db::Datenbank::Stammdaten& gruppe, const std::vector<std::pair<QString, db::Wert>>& werte,
                   const std::optional<Stufen>& staffel) {
        // The master data come from the caller's earlier read, but the own tiers "as read" are
        // fetched right here, at the moment of saving. A test about tiers that changed while the
        // window was open would have to call _stammdaten_speichern itself with the older tiers.
        return befehle->_stammdaten_speichern(gruppe.eigene_nummer, gruppe,
                                              datenbank->eigene_staffel_holen(gruppe.eigene_nummer), werte, staffel);
    }
    // Lists the variants of shop.test and of no other retailer. A layout stored for another
    // domain, such as anderer.test in weitere_quelle, does not show up here.
    QStringList variantennamen() {
        QStringList namen;
        for (const Json& v : datenbank->varianten(s("shop.test"))) namen << QString::fromStdString(v["name"].get<std::string>());
        return namen;
    }
    int n = 0;
    // The services read this and the values below at the moment they are called, not when the
    // Stand is built. A test can thus change the selection between two commands on the same
    // object.
    QList<qint64> markiert;
    std::optional<std::pair<QString, QList<qint64>>> gruppe;
    QList<QList<qint64>> abfragen;
    QList<qint64> gezeigt;
    QStringList verglichen;
    bool lauf_startet = true;
};

// What the article dialog hands over when it is filled in completely. The values need not match
// the stored row: when an edit is compared with `anfang`, both come from here, so a name "Butter"
// that the row does not have still counts as unchanged, and quelle_gespeichert sees "url" as the
// one value written.
artikelbefehle::Dialogergebnis dialogergebnis(const char* nummer, const char* url) {
    artikelbefehle::Dialogergebnis e;
    e.werte["eigene_nummer"] = nummer;
    e.werte["bezeichnung"] = "Butter";
    e.werte["url"] = url;
    e.werte["browserprofil"] = "Standard";
    e.werte["eigener_preis"] = 2.5;
    e.werte["vk_preisbasis"] = "brutto";
    e.werte["mwst_satz"] = 7.0;
    e.werte["faktor"] = 1.0;
    e.werte["warte_ms"] = 0;
    e.werte["quell_preisbasis"] = "auto";
    e.felder = EINZEL;
    return e;
}

}  // namespace

// Qt Test runs the private slots one after the other and feeds a slot from the slot of the same
// name with `_data` appended, one run per row. The tests build a Stand of their own where they
// need a database, so no state passes from one to the next and their order does not matter.
class TestArtikelbefehle : public QObject {
    Q_OBJECT

private slots:
    // The signature leaves out fields without a position and does not depend on the order of the
    // list. Of the three fields in `a`, "Grundpreis" has an empty selector and drops out, which
    // leaves two, and "Aktion" comes first although it was listed last. `b` lists the same two the
    // other way round and gives an equal result; a null value gives an empty one.
    void feldaufbau() {
        const Json a = Json::array({feld("Preis", ".b"), feld("Grundpreis", ""), feld("Aktion", ".a")});
        const Json b = Json::array({feld("Aktion", ".a"), feld("Preis", ".b")});
        const auto aufbau = artikelbefehle::Artikelbefehle::_feldaufbau(a);
        QCOMPARE(aufbau.size(), size_t(2));
        QCOMPARE(aufbau[0].first, s("Aktion"));
        QCOMPARE(aufbau, artikelbefehle::Artikelbefehle::_feldaufbau(b));
        QVERIFY(artikelbefehle::Artikelbefehle::_feldaufbau(Json()).empty());
    }

    // Two reasons to stop before anything is stored, asked or reported: a layout in which nothing
    // but the product picture has a position, and an address from which no retailer can be taken.
    void nichts_zu_verteilen_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("nur_bild");
        QTest::newRow("nur Produktbild") << s("https://www.shop.test/a") << true;
        QTest::newRow("keine Domain") << QString() << false;
    }
    void nichts_zu_verteilen() {
        QFETCH(QString, url);
        QFETCH(bool, nur_bild);
        Stand st;
        // The price is in the list but has an empty selector, so the picture is the one field with
        // a position. That alone does not make a layout worth spreading.
        const Json felder = nur_bild ? Json::array({feld("Preis", ""), feld("Produktbild", "@image")}) : EINZEL;
        st.befehle->_vorlage_verteilen(url, felder);
        QVERIFY(st.variantennamen().isEmpty());
        QVERIFY(st.meldungen.isEmpty());
        QVERIFY(st.antworten.gefragt().isEmpty());
    }

    // Only reordered, with a changed price flag: stored again under the source's variant.
    void unveraendert() {
        Stand st;
        const qint64 id = st.quelle(s("https://www.shop.test/a"), EINZEL);
        st.datenbank->artikel_variante_merken(id, s("Hausvorlage"));
        // Differs from EINZEL in the order of its fields and, one line further on, in the price
        // flag. Neither is part of the signature, so the layout counts as unchanged.
        Json vorher = Json::array({feld("Produktbild", "@image"), feld("Preis", ".preis")});
        vorher[1]["ist_preis"] = false;
        // No name is passed and the layout equals the earlier one, so the name comes from the
        // variant the source's row is bound to. Only the binding existed before this call; that
        // "Hausvorlage" is listed afterwards shows that the call stored the layout. A default name
        // would have been "Einzelpreis".
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL, QString(), st.datenbank->artikel(id), vorher);
        QCOMPARE(st.variantennamen(), QStringList{s("Hausvorlage")});
        QVERIFY(st.meldungen.isEmpty());
        QVERIFY(st.antworten.gefragt().isEmpty());
        // Without any name nothing is stored.
        Stand leer;
        // The same unchanged layout, but this row is bound to no variant and no name is passed.
        // The store stays empty, so an unchanged layout does not get a default name.
        const qint64 ohne = leer.quelle(s("https://www.shop.test/b"), EINZEL);
        leer.befehle->_vorlage_verteilen(s("https://www.shop.test/b"), EINZEL, QString(), leer.datenbank->artikel(ohne), EINZEL);
        QVERIFY(leer.variantennamen().isEmpty());
    }

    void vorgabenamen_data() {
        QTest::addColumn<QStringList>("vorhanden");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QString>("name");
        // The default name follows the layout, and a number is added when the name is taken: with
        // "Einzelpreis" and "Einzelpreis 2" present the next one is "Einzelpreis 3". A layout with
        // tier prices starts a series of its own, so "Einzelpreis" does not count against
        // "Staffelpreis".
        QTest::newRow("erste") << QStringList{} << false << s("Einzelpreis");
        QTest::newRow("gezählt") << QStringList{s("Einzelpreis"), s("Einzelpreis 2")} << false << s("Einzelpreis 3");
        QTest::newRow("Staffel") << QStringList{s("Einzelpreis")} << true << s("Staffelpreis");
    }
    void vorgabenamen() {
        QFETCH(QStringList, vorhanden);
        QFETCH(bool, staffel);
        QFETCH(QString, name);
        Stand st;
        // Each existing variant gets its own name as selector. Its layout therefore differs from
        // the one being saved; with an equal layout the existing name would be used again and no
        // new name would be formed.
        for (const QString& v : vorhanden)
            st.datenbank->variante_speichern(s("shop.test"), v, Json::array({feld("Preis", qPrintable(v))}));
        const qint64 id = st.quelle(s("https://www.shop.test/a"), staffel ? STAFFEL : EINZEL);
        // Meant for the question that can follow when the retailer gets a second variant.
        // Declining it leaves the stored name and the source's binding in place, and these are
        // what the test looks at.
        st.antworten.knopf(QMessageBox::No);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), staffel ? STAFFEL : EINZEL, QString(),
                                       st.datenbank->artikel(id));
        QVERIFY(st.variantennamen().contains(name));
        // The name is also written to the source's row, which binds the source to the variant just
        // stored.
        QCOMPARE(db::als_text((*st.datenbank->artikel(id))[u"vorlage_name"]), name);
    }

    // The same fields in the same order as a variant: stored under its name.
    void vorhandene_variante() {
        // No row and no name are passed, so the match with the stored variant is the one way to
        // "Metro-Seite". If the match failed, a second variant with a default name would appear in
        // the list.
        Stand st;
        st.datenbank->variante_speichern(s("shop.test"), s("Metro-Seite"), EINZEL);
        st.quelle(s("https://www.shop.test/a"), EINZEL);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL);
        QCOMPARE(st.variantennamen(), QStringList{s("Metro-Seite")});
    }

    // A second variant: the template manager is offered only where it can be opened; without
    // it there is no question, and the message names no way there.
    void mehrere_varianten_data() {
        // An `antwort` of -1 means that no answer is prepared because no question is expected. An
        // empty `meldung` means that the status line stays silent, as it does when the user goes
        // on to the template manager.
        QTest::addColumn<bool>("erreichbar");
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("verwalten");
        QTest::addColumn<QString>("meldung");
        const QString spaeter = s("Vorlage „Staffelpreis“ gespeichert. Zuordnen lässt sich das später über Händler → Preisstelle.");
        QTest::newRow("ja") << true << int(QMessageBox::Yes) << true << QString();
        QTest::newRow("nein") << true << int(QMessageBox::No) << false << spaeter;
        QTest::newRow("nicht gebaut") << false << -1 << false
                                      << s("Vorlage „Staffelpreis“ gespeichert. Für shop.test gibt es jetzt mehrere "
                                           "Vorlagen; die übrigen Artikel behalten ihre eingerichteten Felder.");
    }
    void mehrere_varianten() {
        QFETCH(bool, erreichbar);
        QFETCH(int, antwort);
        QFETCH(bool, verwalten);
        QFETCH(QString, meldung);
        // Sets whether the place for assigning templates can be opened. It is declared before
        // `st`, so it lasts longer than the commands that ask about it.
        const testbib::Erreichbar weg(wege::Ziel::preisstelle, erreichbar);
        Stand st;
        st.datenbank->variante_speichern(s("shop.test"), s("Einzelpreis"), EINZEL);
        if (antwort >= 0) st.antworten.knopf(QMessageBox::StandardButton(antwort));
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), STAFFEL);
        QCOMPARE(st.antworten.gefragt().size(), erreichbar ? 1 : 0);
        if (erreichbar) QCOMPARE(st.antworten.gefragt()[0].titel, s("Mehrere Vorlagen für diesen Händler"));
        QCOMPARE(st.verwaltet, verwalten ? QStringList{s("shop.test")} : QStringList{});
        QCOMPARE(st.meldungen, meldung.isEmpty() ? QStringList{} : QStringList{meldung});
        // The new layout is stored in all three rows. The question is about assigning it to
        // articles, and declining does not take the stored variant back.
        QCOMPARE(st.variantennamen(), (QStringList{s("Einzelpreis"), s("Staffelpreis")}));
    }

    // One variant: the transfer question offers what applies; the transfer is one undo step
    // over all the retailer's sources.
    void uebertragen_data() {
        // `knopf` is the position of the button in the question, counted from 0, and -1 closes the
        // question without a choice. `geschrieben` is the number of sources that receive the
        // layout, with -1 for no transfer at all. There are two other sources, one set up and one
        // open, so "only the open ones" writes 1 and "all" writes 2.
        QTest::addColumn<int>("knopf");
        QTest::addColumn<int>("geschrieben");
        QTest::newRow("nur offene") << 0 << 1;
        QTest::newRow("alle") << 1 << 2;
        QTest::newRow("nicht") << 2 << -1;
        QTest::newRow("geschlossen") << -1 << -1;
    }
    void uebertragen() {
        QFETCH(int, knopf);
        QFETCH(int, geschrieben);
        const testbib::Erreichbar weg(wege::Ziel::preisstelle, false);
        Stand st;
        // One variant already; the second source is bound to it, the third has no price location.
        st.datenbank->variante_speichern(s("shop.test"), s("Einzelpreis"), EINZEL);
        const qint64 id = st.quelle(s("https://www.shop.test/a"), EINZEL);
        const qint64 b = st.quelle(s("https://www.shop.test/b"), Json::array({feld("Preis", ".alt")}));
        st.datenbank->artikel_variante_merken(b, s("Einzelpreis"));
        st.quelle(s("https://www.shop.test/c"), Json::array({feld("Preis", "")}));
        st.antworten.knopf_nummer(knopf);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL, QString(), st.datenbank->artikel(id));
        QCOMPARE(st.antworten.gefragt().size(), 1);
        const auto& frage = st.antworten.gefragt()[0];
        QCOMPARE(frage.titel, s("Auf den ganzen Händler übertragen?"));
        QCOMPARE(frage.knoepfe, (QStringList{s("Nur den noch nicht eingerichteten"),
                                             s("Alle 2 – auch eingerichtete überschreiben"), s("Nicht übertragen")}));
        QVERIFY(frage.informativ.startsWith(s("Felder: Preis, Produktbild\n\nArtikel dieses Händlers: 2\ndavon noch nicht eingerichtet: 1\n"
                                              "bereits eingerichtet: 1\n")));
        if (geschrieben < 0) {
            QVERIFY(st.schritte.isEmpty());
            // No way to catch up is named while it cannot be opened.
            QCOMPARE(st.meldungen.last(), s("Vorlage für shop.test gespeichert, aber nicht übertragen."));
            return;
        }
        QCOMPARE(st.schritte.size(), 1);
        // The step covers three sources although one or two are written: the saved source and the
        // ones left alone belong to the retailer as well. Undo can therefore restore the retailer
        // as a whole.
        QCOMPARE(st.schritte[0].size(), 3);
        QCOMPARE(st.abgeschlossen, 1);
        QCOMPARE(st.geladen, 1);
        QCOMPARE(st.meldungen.last(), QStringLiteral("Vorlage von shop.test auf %1 Artikel übertragen. Mit „Preise aktualisieren“ "
                                                     "prüfen, ob überall Werte ankommen.")
                                          .arg(geschrieben));
    }

    // The question counts the other sources, the saved one left out whether it is set up or
    // not: the transfer goes to them. Its parts add up to its total, and a source counts as
    // set up when it knows where its price stands, as the transfer of the open ones judges
    // it, bound to a template or not. Enter never overwrites set-up sources.
    void uebertragen_zaehlt_gespeichertes_data() {
        QTest::addColumn<bool>("selbst_offen");  // the saved source keeps a field without a position
        QTest::addColumn<QString>("andere");     // per other source: o = open, e = set up, u = set up, unbound
        QTest::addColumn<QString>("zahlen");     // total / open / set up, "" for no question
        QTest::addColumn<QStringList>("knoepfe");
        // The button that Enter would press, counted from 0. Where open sources exist it is the
        // first one, which fills just those. Where the only possible transfer would overwrite, it
        // is the second one, which does not transfer. The value -1 belongs to the rows without a
        // question.
        QTest::addColumn<int>("vorgabe");
        const QString nur = s("Nur den noch nicht eingerichteten"), nicht = s("Nicht übertragen");
        QTest::newRow("allein eingerichtet") << false << s("") << s("") << QStringList{} << -1;
        // The saved source has a field without a position, yet there is nobody else to transfer
        // to. Its own gap must not bring up a question about itself.
        QTest::newRow("allein offen") << true << s("") << s("") << QStringList{} << -1;
        const QString einer = s("Den eingerichteten Artikel überschreiben");
        QTest::newRow("ein anderer eingerichtet") << false << s("e") << s("1/0/1") << QStringList{einer, nicht} << 1;
        QTest::newRow("offen, anderer eingerichtet") << true << s("e") << s("1/0/1") << QStringList{einer, nicht} << 1;
        QTest::newRow("offen, anderer offen") << true << s("o") << s("1/1/0") << QStringList{nur, nicht} << 0;
        QTest::newRow("anderer eingerichtet ohne Vorlage") << false << s("u") << s("1/0/1") << QStringList{einer, nicht} << 1;
        QTest::newRow("gemischt")
            << false << s("oe") << s("2/1/1")
            << QStringList{nur, s("Alle 2 – auch eingerichtete überschreiben"), nicht} << 0;
        // Traced through: the letters create one open source and two set up ones, one of these
        // bound to no template. That gives a total of 3 with 1 open and 2 set up. The saved source
        // has an open field too, but it is left out, otherwise the total would be 4.
        QTest::newRow("gemischt, einer ohne Vorlage")
            << true << s("oue") << s("3/1/2")
            << QStringList{nur, s("Alle 3 – auch eingerichtete überschreiben"), nicht} << 0;
    }
    void uebertragen_zaehlt_gespeichertes() {
        QFETCH(bool, selbst_offen);
        QFETCH(QString, andere);
        QFETCH(QString, zahlen);
        QFETCH(QStringList, knoepfe);
        QFETCH(int, vorgabe);
        const testbib::Erreichbar weg(wege::Ziel::preisstelle, false);
        Stand st;
        st.datenbank->variante_speichern(s("shop.test"), s("Einzelpreis"), EINZEL);
        for (int i = 0; i < andere.size(); ++i) {
            // An open source is one whose price has an empty selector. The letters e and u both
            // get a price position; they differ in the binding to the template, which the line
            // after next adds for e alone. So u proves that the position decides and not the
            // binding.
            const bool eingerichtet = andere[i] != u'o';
            const qint64 b = st.quelle(QStringLiteral("https://www.shop.test/b%1").arg(i),
                                       Json::array({feld("Preis", eingerichtet ? ".alt" : "")}));
            if (andere[i] == u'e') st.datenbank->artikel_variante_merken(b, s("Einzelpreis"));
        }
        // A field carried over from another retailer's source, never given a position here.
        Json felder = EINZEL;
        if (selbst_offen) felder.push_back(feld("Marke", ""));
        const qint64 id = st.quelle(s("https://www.shop.test/a"), felder);
        st.antworten.knopf_nummer(-1);
        // Here the name is passed along and equals the variant stored above. The retailer keeps a
        // single variant, which leads to the transfer question and not to the one about several
        // templates.
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), felder, s("Einzelpreis"), st.datenbank->artikel(id));
        if (zahlen.isEmpty()) {
            QVERIFY(st.antworten.gefragt().isEmpty());
            QVERIFY(st.meldungen.last().startsWith(s("Gespeichert. Vorlage für shop.test aktualisiert")));
            return;
        }
        QCOMPARE(st.antworten.gefragt().size(), 1);
        const auto& frage = st.antworten.gefragt()[0];
        const QStringList z = zahlen.split(u'/');
        QVERIFY2(frage.informativ.contains(QStringLiteral(": %1\ndavon noch nicht eingerichtet: %2\nbereits eingerichtet: %3\n")
                                               .arg(z[0], z[1], z[2])),
                 qPrintable(frage.informativ));
        // The parts as the question shows them add up to its total.
        const QRegularExpressionMatch zahl = QRegularExpression(
            s("Artikel dieses Händlers: (\\d+)\ndavon noch nicht eingerichtet: (\\d+)\nbereits eingerichtet: (\\d+)\n"))
                                                 .match(frage.informativ);
        QVERIFY(zahl.hasMatch());
        // Reads the numbers back from the text shown and adds them up, independently of the
        // expected values in the table. For "3/1/2" this is 1 + 2 = 3.
        QCOMPARE(zahl.captured(2).toInt() + zahl.captured(3).toInt(), zahl.captured(1).toInt());
        QCOMPARE(frage.knoepfe, knoepfe);
        QCOMPARE(frage.vorgabe_knopf, vorgabe);
        // Closed without a choice: nothing is written.
        QVERIFY(st.schritte.isEmpty());
    }

    // Nothing open and nobody else set up: no question, only the message.
    // The dialog names an existing source: its values and fields are written there, one undo
    // step over that source alone, the same layout stores the variant again without a question.
    void quelle_aktualisieren() {
        Stand st;
        const qint64 ziel = st.quelle(s("https://www.shop.test/alt"), EINZEL);
        st.datenbank->artikel_variante_merken(ziel, s("Einzelpreis"));
        const qint64 andere = st.quelle(s("https://www.shop.test/b"));
        artikelbefehle::Dialogergebnis e;
        // "N1" is the number the first source of this Stand already has, so the update keeps the
        // source in its article. A second source exists beside it to show that the step and the
        // writes stay with the target.
        e.werte["eigene_nummer"] = "N1";
        e.werte["url"] = "https://www.shop.test/neu";
        e.werte["bezeichnung"] = "Butter <b>x</b>";
        e.werte["faktor"] = 0.5;
        // The same two fields as before in reverse order. The signature is equal, so the layout
        // goes back under "Einzelpreis" and no second variant appears. The value added to the
        // price in the next line is the text read during set-up, and it becomes the one entry in
        // the history that is checked below.
        e.felder = Json::array({feld("Produktbild", "@image"), feld("Preis", ".preis")});
        e.felder[1]["wert"] = "3,99 €";
        e.aktualisiere_id = ziel;
        const qint64 vorher = st.datenbank->anzahl_artikel();
        st.befehle->_quelle_aktualisieren(e);
        QCOMPARE(st.datenbank->anzahl_artikel(), vorher);
        const db::Zeile z = *st.datenbank->artikel(ziel);
        QCOMPARE(db::als_text(z[u"url"]), s("https://www.shop.test/neu"));
        QCOMPARE(db::als_text(z[u"bezeichnung"]), s("Butter <b>x</b>"));
        QCOMPARE(db::als_zahl(z[u"faktor"]).value_or(0), 0.5);
        // One step with one id. Updating a source does not copy the retailer's other sources,
        // unlike a transfer.
        QCOMPARE(st.schritte, (QList<QList<qint64>>{{ziel}}));
        QCOMPARE(st.abgeschlossen, 1);
        // The order matters to the window: the filter lists and the table are renewed before the
        // detail view and the list of steps are shown again.
        QCOMPARE(st.ablauf, (QStringList{s("filter"), s("tabelle"), s("detail"), s("schritte")}));
        QCOMPARE(st.meldungen.first(), s("Quelle aktualisiert."));
        QCOMPARE(st.shoplisten, QStringList{s("https://www.shop.test/neu")});
        // The value read during set-up became the first reading.
        QCOMPARE(st.datenbank->verlauf(ziel, 10).size(), size_t(1));
        // Same layout as before: stored again, no question.
        QVERIFY(st.antworten.gefragt().isEmpty());
        QCOMPARE(st.variantennamen(), QStringList{s("Einzelpreis")});
        QVERIFY(st.datenbank->artikel(andere));
    }

    void quelle_aktualisieren_ohne_ziel_data() {
        // The value -1 leaves the optional target empty, while 0 sets it to an id of 0. Both count
        // as no target: no step is begun, no view is refreshed and no message appears.
        QTest::addColumn<qint64>("ziel");
        QTest::newRow("keins") << qint64(-1);
        QTest::newRow("null") << qint64(0);
    }
    void quelle_aktualisieren_ohne_ziel() {
        QFETCH(qint64, ziel);
        Stand st;
        artikelbefehle::Dialogergebnis e;
        e.werte["url"] = "https://www.shop.test/neu";
        if (ziel >= 0) e.aktualisiere_id = ziel;
        st.befehle->_quelle_aktualisieren(e);
        QVERIFY(st.schritte.isEmpty());
        QVERIFY(st.ablauf.isEmpty());
        QVERIFY(st.meldungen.isEmpty());
    }

    // A saved new article: one undo step over all sources, its first values and own tiers.
    void artikel_speichern() {
        Stand st;
        // The number already holds a tier from 5 pieces before an article with it exists. Saving
        // the new article with a tier from 10 pieces must leave that one alone in the list, not
        // add it to the old one.
        st.datenbank->eigene_staffel_setzen(s("B-1"), {{db::Wert(qint64(5)), db::Wert(1.0)}});
        artikelbefehle::Dialogergebnis e = dialogergebnis("B-1", "https://www.shop.test/b1");
        e.felder[0]["wert"] = "2,19 €";
        e.staffel = {{10, 1.99}};
        st.befehle->_anlegen_beendet(QDialog::Accepted, e);
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(1));
        const qint64 id = db::als_ganz(st.datenbank->alle_artikel().front()[u"id"]).value_or(0);
        QCOMPARE(st.schritte.size(), 1);
        QCOMPARE(st.abgeschlossen, 1);
        QCOMPARE(st.datenbank->verlauf(id, 10).size(), size_t(1));
        // The tiers of the number are replaced.
        QCOMPARE(st.datenbank->eigene_staffel_holen(s("b-1")), (std::vector<std::pair<int, double>>{{10, 1.99}}));
        // A new article refreshes the filter lists, the table and the steps, but not the detail
        // view, which quelle_aktualisieren does refresh.
        QCOMPARE(st.ablauf, (QStringList{s("filter"), s("tabelle"), s("schritte")}));
        QCOMPARE(st.meldungen.first(), s("Artikel angelegt."));
        QCOMPARE(st.shoplisten, QStringList{s("https://www.shop.test/b1")});
        QVERIFY(st.variantennamen().contains(s("Einzelpreis")));
    }

    void anlegen_ergebnisse_data() {
        // The outcome code and the target are separate. The third row returns the code for a jump
        // without setting `springe_zu`, and this has to end like a cancelled dialog: nothing shown
        // and no message.
        QTest::addColumn<int>("ausgang");
        QTest::addColumn<bool>("springen");
        QTest::newRow("abgebrochen") << int(QDialog::Rejected) << false;
        QTest::newRow("springen") << picker::ArtikelDialog::ERGEBNIS_SPRINGEN << true;
        QTest::newRow("springen ohne Ziel") << picker::ArtikelDialog::ERGEBNIS_SPRINGEN << false;
    }
    void anlegen_ergebnisse() {
        QFETCH(int, ausgang);
        QFETCH(bool, springen);
        Stand st;
        artikelbefehle::Dialogergebnis e = dialogergebnis("C-1", "https://www.shop.test/c1");
        if (springen) e.springe_zu = 4711;
        st.befehle->_anlegen_beendet(ausgang, e);
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(0));
        QVERIFY(st.schritte.isEmpty());
        QCOMPARE(st.gezeigt, springen ? QList<qint64>{4711} : QList<qint64>{});
        QCOMPARE(st.meldungen, springen ? QStringList{s("Vorhandener Artikel geöffnet.")} : QStringList{});
        // Cancelling the opened source takes the line back, once; a later cancel leaves the line alone.
        st.befehle->_quelle_gespeichert(4711, QDialog::Rejected, e, {}, {});
        // The first cancel answers the jump by sending an empty text, which clears the status
        // line. The commands remember this once, so the second cancel must not add a further empty
        // text. Without a jump before, neither of the two calls reports anything.
        st.befehle->_quelle_gespeichert(4711, QDialog::Rejected, e, {}, {});
        QCOMPARE(st.meldungen, (springen ? QStringList{s("Vorhandener Artikel geöffnet."), QString()} : QStringList{}));
    }

    void bearbeiten_auswahl_data() {
        // The rows "zwei" and "Gruppe ohne Quellen" mark the same two ids. Without a chosen group
        // this is a wrong selection; with one the marked ids no longer matter and the group's
        // number is looked up. The database is empty in all rows, so an id that passes the check
        // leads to the message about a deleted article.
        QTest::addColumn<QList<qint64>>("markiert");
        QTest::addColumn<bool>("gruppe");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("nichts") << QList<qint64>{} << false << s("Bitte genau einen Artikel auswählen.");
        QTest::newRow("zwei") << QList<qint64>{1, 2} << false << s("Bitte genau einen Artikel auswählen.");
        // A chosen group goes to its master data, a single source to its dialog; a row whose
        // article another window has deleted meanwhile says so rather than opening nothing.
        const QString weg = s("Dieser Artikel ist nicht mehr vorhanden – er wurde inzwischen gelöscht. Die Liste wird neu "
                              "geladen.");
        QTest::newRow("Gruppe ohne Quellen") << QList<qint64>{1, 2} << true << weg;
        QTest::newRow("Quelle gelöscht") << QList<qint64>{999} << false << weg;
    }
    void bearbeiten_auswahl() {
        QFETCH(QList<qint64>, markiert);
        QFETCH(bool, gruppe);
        QFETCH(QString, meldung);
        Stand st;
        st.markiert = markiert;
        if (gruppe) st.gruppe = std::make_pair(s("G-1"), markiert);
        st.befehle->artikel_bearbeiten();
        QCOMPARE(st.meldungen, meldung.isEmpty() ? QStringList{} : QStringList{meldung});
        // The list that still showed the deleted article is reloaded.
        QCOMPARE(st.geladen, meldung.startsWith(s("Dieser Artikel")) ? 1 : 0);
        // An unknown source opens nothing.
        QVERIFY(!st.befehle->haendlerquelle_bearbeiten(999));
    }

    // An edited source: same address keeps its readings; another address clears them and reads
    // the source anew, or says it will be read with the next run when one is going.
    void quelle_gespeichert_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("lauf");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("gleich mit Leerzeichen") << s("  https://www.shop.test/d1 ") << true << s("Händlerquelle gespeichert.");
        QTest::newRow("gleich bis auf schreibweise und port") << s("HTTPS://WWW.Shop.test:443/d1") << true
                                                            << s("Händlerquelle gespeichert.");
        QTest::newRow("pfad anders geschrieben") << s("https://www.shop.test/D1") << true
                                                 << s("Adresse geändert – wird neu abgefragt …");
        QTest::newRow("neu, Lauf startet") << s("https://www.shop.test/d2") << true << s("Adresse geändert – wird neu abgefragt …");
        QTest::newRow("neu, Lauf läuft schon")
            << s("https://www.shop.test/d2") << false
            << s("Adresse geändert – die Quelle wird mit der nächsten Abfrage neu gelesen.");
    }
    void quelle_gespeichert() {
        QFETCH(QString, url);
        QFETCH(bool, lauf);
        QFETCH(QString, meldung);
        Stand st;
        const qint64 id = st.quelle(s("https://www.shop.test/d1"), EINZEL);
        // A reading from before the edit. Whether it is still there afterwards shows if the
        // address was taken for the same page or for another.
        st.datenbank->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-03-01T10:00:00', 2.0)",
                                     {id});
        st.datenbank->con.commit();
        st.lauf_startet = lauf;
        const artikelbefehle::Quellstand stand = st.stand(id, dialogergebnis("N1", "https://www.shop.test/d1"));
        // The result starts as a copy of the opening state, so the address set next is the one
        // value the user changed.
        artikelbefehle::Dialogergebnis e = stand.anfang;
        e.werte["url"] = url.toStdString();
        const std::optional<QStringList> geschrieben = st.befehle->_quelle_schreiben(id, stand, e);
        // The address counts as written in all rows, also where it names the same page, since its
        // text differs. Writing the value and clearing the readings are separate decisions; the
        // second one is made when the result is passed on below.
        QCOMPARE(geschrieben, std::optional<QStringList>(QStringList{s("url")}));
        QVERIFY(st.befehle->_quelle_gespeichert(id, QDialog::Accepted, e, stand, *geschrieben));
        QCOMPARE(st.meldungen.last(), meldung);
        const bool neu = meldung != s("Händlerquelle gespeichert.");
        QCOMPARE(st.datenbank->verlauf(id, 10).empty(), neu);
        // A new address asks for exactly this source to be read, also when `lauf` is false and the
        // run cannot start. The refusal changes the message, not the request.
        QCOMPARE(st.abfragen, neu ? QList<QList<qint64>>{{id}} : QList<QList<qint64>>{});
        QCOMPARE(st.schritte, (QList<QList<qint64>>{{id}}));
        // Cancelled: nothing.
        QVERIFY(!st.befehle->_quelle_gespeichert(id, QDialog::Rejected, e, stand, {}));
    }

    // Undo of an edit that moved the source to another page gives back the readings the move
    // cleared, unchanged: the edit's step copies the source with all its rows.
    void quelle_neue_adresse_zuruecknehmen() {
        // A real history is needed here, since the test takes the step back. The source gets rows
        // in each table an address change could touch: a field value, a reading, a price record
        // and a product snapshot.
        Stand st(true);
        db::Datenbank& db = *st.datenbank;
        const qint64 id = st.quelle(s("https://www.shop.test/d1"), EINZEL);
        const qint64 feld = db::als_ganz(db.felder(id).front()["id"]).value_or(0);
        db.feldwert_speichern(feld, s("2,00"), 2.0, s("ok"));
        db.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-03-01T10:00:00', 2.0)",
                          {id});
        db.con.ausfuehren(
            u"INSERT INTO produkt_snapshot (artikel_id, zeitpunkt, zuletzt_gesehen, ean) VALUES (?, 'a', 'b', '4001')", {id});
        db.con.commit();
        const Json beleg = {{"alter_preis", 1.0}, {"neuer_preis", 2.0}, {"aenderung_prozent", 100.0}, {"titel", "Ware"}};
        db.preisbeleg_speichern(id, beleg, QByteArray(), 100, 250);
        // Writes each row of the five tables with all its columns as one line of JSON, in the
        // order of the ids. Comparing two such lists shows a lost row, a new id or a single
        // changed column, without naming the columns here. A column added later is covered by
        // itself.
        auto abzug = [&] {
            QStringList zeilen;
            for (const char* tabelle : {"artikel", "feld", "verlauf", "preisbeleg", "produkt_snapshot"})
                for (const db::Zeile& z :
                     db.con.abfrage(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(tabelle))))
                    zeilen << QString::fromStdString(
                        basis::json_text(rueckgaengig::_zeile_zu_dict(z), basis::JsonStil::kompakt));
            return zeilen;
        };
        const QStringList vorher = abzug();

        const artikelbefehle::Quellstand stand = st.stand(id, dialogergebnis("N1", "https://www.shop.test/d1"));
        artikelbefehle::Dialogergebnis e = stand.anfang;
        e.werte["url"] = "https://www.shop.test/d2";
        const std::optional<QStringList> geschrieben = st.befehle->_quelle_schreiben(id, stand, e);
        QVERIFY(geschrieben);
        QVERIFY(st.befehle->_quelle_gespeichert(id, QDialog::Accepted, e, stand, *geschrieben));
        // Checks that the edit really cleared the readings. Without this the comparison after the
        // undo would also pass if nothing had been deleted.
        QVERIFY(db.verlauf(id, 10).empty());
        QCOMPARE(st.verlauf->zuruecknehmen(), s("Quelle N1 geändert"));
        QCOMPARE(abzug(), vorher);
    }

    // One more retailer: one undo step over all sources, linked to its variant, the group's
    // master data kept.
    void weitere_quelle() {
        Stand st;
        const qint64 erste = st.quelle(s("https://www.shop.test/e1"), EINZEL);
        // Gives the group a name that differs from both names in the dialog result. The new source
        // must take over this one, since master data belong to the article and the dialog's
        // "anders" is not a wish to rename it.
        st.datenbank->artikel_aktualisieren(erste, {{s("bezeichnung"), db::Wert(s("Gruppenname"))}});
        const QString nummer = db::als_text((*st.datenbank->artikel(erste))[u"eigene_nummer"]);
        artikelbefehle::Dialogergebnis e = dialogergebnis(qPrintable(nummer), "https://www.anderer.test/e2");
        e.werte["bezeichnung"] = "anders";
        st.befehle->_weitere_quelle_beendet(QDialog::Accepted, e);
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(2));
        const std::vector<db::Zeile> gruppe = st.datenbank->quellen_der_nummer(nummer);
        QCOMPARE(gruppe.size(), size_t(2));
        QCOMPARE(db::als_text(gruppe[1][u"bezeichnung"]), s("Gruppenname"));
        // Linked to the variant of its retailer (issue note: name and row are passed on).
        QCOMPARE(db::als_text(gruppe[1][u"vorlage_name"]), s("Einzelpreis"));
        // No detail view and no step list in this sequence, in contrast to quelle_aktualisieren.
        QCOMPARE(st.ablauf, (QStringList{s("filter"), s("tabelle")}));
        QCOMPARE(st.meldungen.first(), QStringLiteral("Weitere Quelle für %1 angelegt.").arg(nummer));
        QCOMPARE(st.shoplisten, QStringList{s("https://www.anderer.test/e2")});
        // Cancelled: nothing.
        st.befehle->_weitere_quelle_beendet(QDialog::Rejected, e);
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(2));
    }

    // The template the user took over in the dialog is the one the new source is linked to,
    // also where the layout alone would name another.
    void weitere_quelle_mit_vorlage() {
        Stand st;
        const qint64 erste = st.quelle(s("https://www.shop.test/e1"), EINZEL);
        const QString nummer = db::als_text((*st.datenbank->artikel(erste))[u"eigene_nummer"]);
        artikelbefehle::Dialogergebnis e = dialogergebnis(qPrintable(nummer), "https://www.shop.test/e2");
        // The fields are still EINZEL, for which the default name would be "Einzelpreis". The name
        // from the dialog goes first, and the layout is stored under it although no such variant
        // existed before.
        e.vorlage_name = s("Kühlregal");
        st.befehle->_weitere_quelle_beendet(QDialog::Accepted, e);
        const std::vector<db::Zeile> gruppe = st.datenbank->quellen_der_nummer(nummer);
        QCOMPARE(gruppe.size(), size_t(2));
        QCOMPARE(db::als_text(gruppe[1][u"vorlage_name"]), s("Kühlregal"));
        QVERIFY(st.variantennamen().contains(s("Kühlregal")));
    }

    // Undo gives own tiers back also where the step's sources do not carry the number: a new
    // article of a number whose last source was deleted, a new number, and a group renamed
    // onto a number that still holds tiers.
    void staffel_rueckgaengig_data() {
        // In each case the tiers hang on a number that the sources in the step did not carry when
        // it began. A step that copied tiers by the numbers of its sources alone would miss them.
        QTest::addColumn<QString>("fall");
        QTest::newRow("letzte quelle geloescht") << s("verwaist");
        QTest::newRow("neue nummer") << s("neu");
        QTest::newRow("umbenannt auf nummer mit staffel") << s("umbenannt");
    }
    void staffel_rueckgaengig() {
        QFETCH(QString, fall);
        Stand st(true);
        db::Datenbank& d = *st.datenbank;
        // The row id is part of the line, so undo has to bring back the same rows and not just
        // tiers with equal values.
        auto staffeln = [&] {
            QStringList zeilen;
            for (const db::Zeile& z : d.con.abfrage(u"SELECT id, eigene_nummer, ab_menge, preis FROM eigene_staffel ORDER BY id"))
                zeilen << db::als_text(z[0]) + u'|' + db::als_text(z[1]) + u'|' + db::als_text(z[2]) + u'|' + db::als_text(z[3]);
            return zeilen;
        };
        QStringList nummern_vorher;
        if (fall == u"verwaist") {
            const qint64 alt = st.quelle(s("https://www.shop.test/x"));
            d.con.ausfuehren(u"UPDATE artikel SET eigene_nummer = 'X-1' WHERE id = ?", {alt});
            d.con.commit();
            d.eigene_staffel_setzen(s("X-1"), {{db::Wert(qint64(5)), db::Wert(1.0)}});
            d.artikel_loeschen(alt);
        } else if (fall == u"umbenannt") {
            const qint64 a1 = st.quelle(s("https://www.shop.test/a1"));
            const qint64 a2 = st.quelle(s("https://www.b.test/a2"));
            d.con.ausfuehren(u"UPDATE artikel SET eigene_nummer = 'A-1' WHERE id IN (?, ?)", {a1, a2});
            d.con.commit();
            d.eigene_staffel_setzen(s("A-1"), {{db::Wert(qint64(3)), db::Wert(4.0)}});
            // The number that the group is renamed to holds two tiers of its own, from 7 and from
            // 20 pieces. The save replaces them with the one from 5 pieces, so undo has to restore
            // these two and the tier of "A-1".
            d.eigene_staffel_setzen(s("B-1"), {{db::Wert(qint64(7)), db::Wert(2.0)}, {db::Wert(qint64(20)), db::Wert(1.5)}});
        }
        // Taken after the set-up and before the save. The list of numbers next to it shows whether
        // undo also removes the new article or gives the renamed sources their old number.
        const QStringList vorher = staffeln();
        for (const db::Zeile& z : d.con.abfrage(u"SELECT eigene_nummer FROM artikel ORDER BY id")) nummern_vorher << db::als_text(z[0]);

        if (fall == u"umbenannt") {
            const db::Datenbank::Stammdaten gruppe = *d.gruppen_stammdaten(s("A-1"));
            // The new number is typed in lower case, and yet it has to meet the tiers stored for
            // "B-1".
            QVERIFY(st.speichern(gruppe, {{s("eigene_nummer"), db::Wert(s("b-1"))}}, Stufen{{5, 3.5}}));
            QCOMPARE(d.eigene_staffel_holen(s("B-1")), (std::vector<std::pair<int, double>>{{5, 3.5}}));
        } else {
            // " x-1" has a blank in front and a small letter, and it still stands for the article
            // number "X-1", under which the tiers are read back below.
            artikelbefehle::Dialogergebnis e = dialogergebnis(fall == u"verwaist" ? " x-1" : "N-9", "https://www.shop.test/n");
            e.staffel = {{10, 1.99}};
            st.befehle->_anlegen_beendet(QDialog::Accepted, e);
            QCOMPARE(d.eigene_staffel_holen(fall == u"verwaist" ? s("X-1") : s("N-9")),
                     (std::vector<std::pair<int, double>>{{10, 1.99}}));
        }
        QVERIFY(st.verlauf->moeglich());
        st.verlauf->zuruecknehmen();
        QCOMPARE(staffeln(), vorher);
        QStringList nummern;
        for (const db::Zeile& z : d.con.abfrage(u"SELECT eigene_nummer FROM artikel ORDER BY id")) nummern << db::als_text(z[0]);
        QCOMPARE(nummern, nummern_vorher);
    }

    // Renaming the own number moves every source and the own tiers; a refused number writes
    // nothing and takes its undo step back off the history.
    void stammdaten() {
        Stand st;
        const qint64 a = st.quelle(s("https://www.shop.test/s1"));
        const QString alt = db::als_text((*st.datenbank->artikel(a))[u"eigene_nummer"]);
        // The inner call creates the second source as "N2", and the statement then moves it to the
        // number of the first. The counter has gone on, so the next source becomes "N3".
        st.datenbank->con.ausfuehren(u"UPDATE artikel SET eigene_nummer = ? WHERE id = ?", {alt, st.quelle(s("https://www.b.test/s2"))});
        st.datenbank->con.commit();
        st.quelle(s("https://www.c.test/s3"));  // another own article: N3
        st.datenbank->eigene_staffel_setzen(alt, {{db::Wert(qint64(3)), db::Wert(4.0)}});
        const db::Datenbank::Stammdaten gruppe = *st.datenbank->gruppen_stammdaten(alt);
        QCOMPARE(gruppe.ids.size(), 2);

        std::vector<std::pair<QString, db::Wert>> werte{{s("eigene_nummer"), db::Wert(s("N3"))},
                                                         {s("bezeichnung"), db::Wert(s("neu"))}};
        // "N3" belongs to another article, so the new number is refused. The step had already
        // begun at that point, hence one dropped and none completed. The call also passes an empty
        // tier list, which would have removed the old tier if anything had been written.
        QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, st.speichern(gruppe, werte, Stufen{}));
        QCOMPARE(st.verworfen, 1);
        QCOMPARE(st.abgeschlossen, 0);
        QCOMPARE(st.datenbank->quellen_der_nummer(alt).size(), size_t(2));
        QCOMPARE(st.datenbank->eigene_staffel_holen(alt).size(), size_t(1));

        werte[0].second = db::Wert(s("A-2"));
        // Uses the same `gruppe` as the refused save. It is still current, because that save left
        // the sources as they were.
        QVERIFY(st.speichern(gruppe, werte, Stufen{{5, 3.5}}));
        QCOMPARE(st.datenbank->quellen_der_nummer(s("A-2")).size(), size_t(2));
        QVERIFY(st.datenbank->quellen_der_nummer(alt).empty());
        QVERIFY(st.datenbank->eigene_staffel_holen(alt).empty());
        QCOMPARE(st.datenbank->eigene_staffel_holen(s("a-2")), (std::vector<std::pair<int, double>>{{5, 3.5}}));
        // The step covers the group's sources.
        QCOMPARE(st.schritte.last(), gruppe.ids);
        QCOMPARE(st.abgeschlossen, 1);
        QCOMPARE(st.meldungen.last(), s("Stammdaten für 2 Händlerquellen gespeichert."));
    }

    // A save while another connection holds the store's write lock (a worker of the program, an
    // import or the compaction) waits for the lock and is stored; the lock ends when the test
    // lets it go, at the save's first round of waiting.
    void stammdaten_waehrend_fremder_schreibsperre() {
        Stand st;
        db::Datenbank& d = *st.datenbank;
        const qint64 a = st.quelle(s("https://www.shop.test/s1"));
        const QString alt = db::als_text((*d.artikel(a))[u"eigene_nummer"]);
        const db::Datenbank::Stammdaten gruppe = *d.gruppen_stammdaten(alt);
        db::Verbindung halter(d.pfad);
        // Takes the write lock at once and not at the first write, so the save below is sure to
        // find the store locked.
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        halter.ausfuehren(u"UPDATE einstellungen SET wert = wert WHERE schluessel = 'sprache'");
        int runden = 0;
        // Called while the connection of the save waits for the lock. The first round ends the
        // other transaction, so the test needs neither a second thread nor a fixed delay, and the
        // save succeeds on a later attempt.
        d.con.beim_warten([&] {
            if (runden++ == 0) halter.commit();
        });
        // The callback refers to the locals `runden` and `halter`. The guard is declared after
        // them and so runs before they are destroyed, also when a check fails and leaves the test
        // early.
        const auto ende = qScopeGuard([&] { d.con.beim_warten({}); });
        QVERIFY(st.speichern(gruppe, {{s("bezeichnung"), db::Wert(s("neu"))}}, Stufen{{5, 3.5}}));
        // Proves that the save met the lock. Without it the test would also pass if the lock had
        // been released too soon.
        QVERIFY(runden > 0);
        QCOMPARE(db::als_text((*d.artikel(a))[u"bezeichnung"]), s("neu"));
        QCOMPARE(d.eigene_staffel_holen(alt), (std::vector<std::pair<int, double>>{{5, 3.5}}));
        QCOMPARE(st.abgeschlossen, 1);
        QCOMPARE(st.meldungen.last(), s("Stammdaten für 1 Händlerquelle gespeichert."));
    }

    // The save is one unit: when the last write (the tiers under the new number) fails, the
    // sources keep their number and master data and the old number keeps its tiers.
    void stammdaten_scheitert_ganz() {
        Stand st;
        db::Datenbank& d = *st.datenbank;
        const qint64 a = st.quelle(s("https://www.shop.test/s1"));
        const QString alt = db::als_text((*d.artikel(a))[u"eigene_nummer"]);
        d.eigene_staffel_setzen(alt, {{db::Wert(qint64(3)), db::Wert(4.0)}});
        const db::Datenbank::Stammdaten gruppe = *d.gruppen_stammdaten(alt);
        // Makes writing tiers fail without changing the program. A temporary trigger exists for
        // this connection alone, and it is created after the old tier was stored, because it
        // refuses each insert into that table.
        d.con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE INSERT ON eigene_staffel "
                         u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        d.con.commit();

        const std::vector<std::pair<QString, db::Wert>> werte{{s("eigene_nummer"), db::Wert(s("A-2"))},
                                                              {s("bezeichnung"), db::Wert(s("neu"))}};
        QVERIFY_THROWS_EXCEPTION(std::exception, st.speichern(gruppe, werte, Stufen{{5, 3.5}}));
        // The failed save must have ended its own transaction. Left open, it would keep the write
        // lock and take in whatever is written next.
        QVERIFY(!d.con.in_transaktion());
        QCOMPARE(st.verworfen, 1);
        QCOMPARE(st.abgeschlossen, 0);
        QCOMPARE(db::als_text((*d.artikel(a))[u"eigene_nummer"]), alt);
        QVERIFY(db::als_text((*d.artikel(a))[u"bezeichnung"]) != s("neu"));
        QVERIFY(d.quellen_der_nummer(s("A-2")).empty());
        QCOMPARE(d.eigene_staffel_holen(alt), (std::vector<std::pair<int, double>>{{3, 4.0}}));
    }

    // ---- an open edit window against what was stored meanwhile

    // A master-data save writes what the user changed there and nothing else: a bulk change of
    // VAT, a second connection's own price and another process's write, all made while the
    // dialog was open, stay; nothing is asked, and undo takes back the save only.
    void stammdaten_fremdes_bleibt_data() {
        QTest::addColumn<QString>("wer");
        QTest::newRow("Sammeländerung") << s("sammel");
        QTest::newRow("zweite Verbindung") << s("verbindung");
        QTest::newRow("anderer Prozess") << s("prozess");
    }
    void stammdaten_fremdes_bleibt() {
        QFETCH(QString, wer);
        Stand st(true);
        db::Datenbank& d = *st.datenbank;
        const QList<qint64> ids = st.gruppe_anlegen(s("G-1"), 2);
        // The state as the window read it, taken before the other write. The save compares it with
        // what is stored by then; reading it later would hide the very difference the test is
        // about.
        const db::Datenbank::Stammdaten gelesen = *d.gruppen_stammdaten(s("G-1"));
        // The expected values begin with those of gruppe_anlegen, and each branch changes the ones
        // that its foreign write touches.
        double mwst = 19.0, preis = 10.49;
        if (wer == u"sammel") {
            d.preisangaben_gruppen_setzen({s("G-1")}, QString(), db::Wert(7.0));
            mwst = 7.0;
        } else if (wer == u"verbindung") {
            db::Datenbank zweite(d.pfad);
            zweite.eigenen_preis_setzen(ids, 11.99);
            preis = 11.99;
        } else {
            // Starts a second process that runs the slot `kind` with this step name on the same
            // database file. Its last output is shown if it fails.
            const auto [code, text] = testbib::kindprozess(s("kind"), s("preis_mwst"), d.pfad);
            QVERIFY2(code == 0, qPrintable(text.right(2000)));
            mwst = 7.0;
            preis = 11.99;
        }
        // The user changed the name alone. The last argument without a value says that the tiers
        // were not edited, which differs from an empty list: that one would mean no tiers.
        QVERIFY(st.befehle->_stammdaten_speichern(s("G-1"), gelesen, {}, {{s("bezeichnung"), db::Wert(s("Kaffee extra"))}},
                                                  std::nullopt));
        QCOMPARE(st.antworten.gefragt().size(), 0);
        for (const qint64 id : ids) {
            const db::Zeile z = *d.artikel(id);
            QCOMPARE(db::als_text(z[u"bezeichnung"]), s("Kaffee extra"));
            QCOMPARE(db::als_zahl(z[u"mwst_satz"]), std::optional<double>(mwst));
            QCOMPARE(db::als_zahl(z[u"eigener_preis"]), std::optional<double>(preis));
        }
        QCOMPARE(st.meldungen.last(), s("Stammdaten für 2 Händlerquellen gespeichert."));
        QVERIFY(st.verlauf->moeglich());
        // Undo returns to the state just before the save, not to the one the window had read. The
        // name goes back to "Kaffee", while the VAT rate and the price written by others in
        // between stay.
        st.verlauf->zuruecknehmen();
        const db::Zeile z = *d.artikel(ids.first());
        QCOMPARE(db::als_text(z[u"bezeichnung"]), s("Kaffee"));
        QCOMPARE(db::als_zahl(z[u"mwst_satz"]), std::optional<double>(mwst));
        QCOMPARE(db::als_zahl(z[u"eigener_preis"]), std::optional<double>(preis));
    }

    // The writes of another process for the tests above and below.
    void kind() {
        // This slot is also run in an ordinary pass over the tests. Without a step in the
        // environment it skips itself, so it writes nothing there.
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        db::Datenbank d(qEnvironmentVariable("KELVARO_KIND_DATEN"));
        if (schritt == u"preis_mwst") {
            d.gruppen_stammdaten_aendern(s("G-1"), {{s("eigener_preis"), db::Wert(11.99)}, {s("mwst_satz"), db::Wert(7.0)}});
        } else if (schritt == u"adresse_mwst") {
            // Works on the fixed id 1, since the child process gets no id from the test.
            // quelle_fremdes_bleibt checks that its source has this id.
            d.artikel_aktualisieren(1, {{s("url"), db::Wert(s("https://www.shop.test/d9"))}, {s("mwst_satz"), db::Wert(7.0)}});
        }
    }

    // Both changed the same value: one question names it with both values before anything is
    // written; the answer decides it, the user's other change is written either way. Going back
    // writes nothing and opens no undo step; a value changed elsewhere to what the user typed
    // is no contradiction. In both languages.
    void stammdaten_beide_geaendert_data() {
        // `antwort` is the button counted from 0, -1 closes the question, and -2 stands for no
        // question at all. The note is changed by the user alone, so it shows whether anything was
        // saved: it is "Hinweis" whether the user keeps the own value or the stored one, and empty
        // after going back.
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("fremd");
        QTest::addColumn<int>("antwort");
        QTest::addColumn<QString>("bezeichnung");
        QTest::addColumn<QString>("notiz");
        QTest::newRow("meine") << s("de") << s("Fremd") << 0 << s("Meins") << s("Hinweis");
        QTest::newRow("gespeicherte") << s("de") << s("Fremd") << 1 << s("Fremd") << s("Hinweis");
        QTest::newRow("zurück") << s("de") << s("Fremd") << 2 << s("Fremd") << s("");
        QTest::newRow("Frage geschlossen") << s("de") << s("Fremd") << -1 << s("Fremd") << s("");
        QTest::newRow("englisch meine") << s("en") << s("Fremd") << 0 << s("Meins") << s("Hinweis");
        QTest::newRow("gleich geändert") << s("de") << s("Meins") << -2 << s("Meins") << s("Hinweis");
    }
    void stammdaten_beide_geaendert() {
        QFETCH(QString, sprache);
        QFETCH(QString, fremd);
        QFETCH(int, antwort);
        QFETCH(QString, bezeichnung);
        QFETCH(QString, notiz);
        const testbib::Sprache gewaehlt(sprache);
        Stand st;
        db::Datenbank& d = *st.datenbank;
        st.gruppe_anlegen(s("G-1"), 1);
        const db::Datenbank::Stammdaten gelesen = *d.gruppen_stammdaten(s("G-1"));
        // A second connection for the length of this statement. It is closed before the save
        // begins, so it holds no lock.
        db::Datenbank(d.pfad).gruppen_stammdaten_aendern(s("G-1"), {{s("bezeichnung"), db::Wert(fremd)}});
        if (antwort >= -1) st.antworten.knopf_nummer(antwort);
        const bool gespeichert = st.befehle->_stammdaten_speichern(
            s("G-1"), gelesen, {}, {{s("bezeichnung"), db::Wert(s("Meins"))}, {s("notiz"), db::Wert(s("Hinweis"))}},
            std::nullopt);
        // Closing the question has the same effect as going back to the window: nothing is saved
        // and the call returns false.
        QCOMPARE(gespeichert, antwort == 0 || antwort == 1 || antwort == -2);
        QCOMPARE(st.antworten.gefragt().size(), antwort == -2 ? 0 : 1);
        if (antwort != -2) {
            const auto& frage = st.antworten.gefragt().first();
            const bool en = sprache == u"en";
            QCOMPARE(frage.titel, en ? s("Saved differently meanwhile") : s("Inzwischen anders gespeichert"));
            QVERIFY2(frage.text.contains(en ? s("• Description: here “Meins”, saved “Fremd”")
                                            : s("• Bezeichnung: hier „Meins“, gespeichert „Fremd“")),
                     qPrintable(frage.text));
            // Only the value changed on both sides is named.
            QVERIFY(!frage.text.contains(en ? s("Note") : s("Notiz")));
            QCOMPARE(frage.knoepfe, en ? (QStringList{s("Save my entries"), s("Keep the saved values"), s("Back to the window")})
                                       : (QStringList{s("Meine Eingaben speichern"), s("Gespeicherte Werte behalten"),
                                                      s("Zurück zum Fenster")}));
        }
        const db::Datenbank::Stammdaten jetzt = *d.gruppen_stammdaten(s("G-1"));
        QCOMPARE(jetzt.bezeichnung, bezeichnung);
        QCOMPARE(jetzt.notiz, notiz);
        // The question comes before the step. Going back therefore leaves no step that would have
        // to be dropped, which the next line confirms.
        QCOMPARE(st.schritte.size(), gespeichert ? 1 : 0);
        QCOMPARE(st.verworfen, 0);
    }

    // Generated rounds as users make them: the user changes some master-data values, another
    // window some others (a few the same, a few to the same value), the user answers the
    // question either way. After each save every value is the user's where the user changed it
    // and kept it, else what the other window stored, else what was read; exactly the values
    // changed on both sides to different values are asked about.
    void stammdaten_erzeugt() {
        const QStringList schluessel{s("bezeichnung"), s("bereich"), s("eigener_preis"), s("vk_preisbasis"),
                                     s("mwst_satz"), s("ean"), s("marke"), s("hersteller_nr"), s("inhalt"),
                                     s("wichtig"), s("notiz")};
        // A value of `k` for the variant `n` (0 is the starting value).
        const auto wert = [](const QString& k, int n) -> db::Wert {
            // Columns with free values get a new one for each number. The VAT rate repeats after
            // four and the price basis and the flag after two, so for these the caller has to see
            // to it that a new value differs from the stored one.
            if (k == u"eigener_preis") return 10.49 + n;
            if (k == u"vk_preisbasis") return n % 2 ? s("netto") : s("brutto");
            if (k == u"mwst_satz") return std::vector<double>{19.0, 7.0, 10.7, 0.0}[n % 4];
            if (k == u"wichtig") return qint64(n % 2);
            return n == 0 ? QString() : QStringLiteral("%1-%2").arg(k).arg(n);
        };
        // A fixed seed gives the same rounds in each run, so a failure reported as "Runde 12" can
        // be repeated.
        QRandomGenerator zufall(168);
        Stand st;
        db::Datenbank& d = *st.datenbank;
        st.gruppe_anlegen(s("G-1"), 2);
        db::Datenbank zweite(d.pfad);
        int runden = 0, geaendert = 0, fremd = 0, gefragt = 0;
        for (int runde = 1; runde <= 150; ++runde) {
            const db::Datenbank::Stammdaten gelesen = *d.gruppen_stammdaten(s("G-1"));
            std::vector<std::pair<QString, db::Wert>> meine, andere;
            QStringList widersprueche;
            for (const QString& k : schluessel) {
                // User and other window change a value independently, each with a chance of one in
                // three. Both change the same one in about one case of nine, which is enough for
                // questions to turn up regularly.
                const bool ich = zufall.bounded(3) == 0, er = zufall.bounded(3) == 0;
                const db::Wert alt = db::Datenbank::stammdaten_wert(gelesen, k);
                // New values that differ from what was read; the other window's, now and then,
                // the same as the user's.
                db::Wert mein = wert(k, 2 * runde + 1), sein = wert(k, 2 * runde + 2);
                // These two know just two values, so the only new value is the one not stored:
                // "netto" leads to number 0 and thus to "brutto". Both sides then get the same
                // one, and no contradiction can arise here.
                if (k == u"vk_preisbasis" || k == u"wichtig") {
                    mein = sein = wert(k, db::als_text(alt) == u"netto" || db::als_text(alt) == u"1" ? 0 : 1);
                } else if (zufall.bounded(4) == 0) {
                    sein = mein;
                }
                if (k == u"mwst_satz") {
                    // Rates other than the one read.
                    std::vector<db::Wert> andere_saetze;
                    for (int n = 0; n < 4; ++n)
                        if (!abgleich::wert_gleich(wert(k, n), alt)) andere_saetze.push_back(wert(k, n));
                    // Both rates are drawn from the three that differ from the one read. The draws
                    // are independent, so the two sides may hit the same rate, which is then no
                    // contradiction. The numbers of the round would not do, since they could give
                    // the old rate again.
                    mein = andere_saetze[zufall.bounded(int(andere_saetze.size()))];
                    sein = andere_saetze[zufall.bounded(int(andere_saetze.size()))];
                }
                if (ich) meine.emplace_back(k, mein);
                if (er) andere.emplace_back(k, sein);
                // What the program should ask about: changed on both sides and to different
                // values. A value that one side left alone, or that both set alike, does not
                // belong here.
                if (ich && er && !abgleich::wert_gleich(mein, sein)) widersprueche << k;
            }
            if (!andere.empty()) zweite.gruppen_stammdaten_aendern(s("G-1"), andere);
            const db::Datenbank::Stammdaten dazwischen = *d.gruppen_stammdaten(s("G-1"));
            const int antwort = zufall.bounded(2);
            // An answer is prepared only when a question is expected, so none is left over for a
            // later round, where it would decide the wrong question.
            if (!widersprueche.isEmpty()) st.antworten.knopf_nummer(antwort);
            const int fragen_vorher = int(st.antworten.gefragt().size());
            QVERIFY(st.befehle->_stammdaten_speichern(s("G-1"), gelesen, {}, meine, std::nullopt));
            QCOMPARE(int(st.antworten.gefragt().size()) - fragen_vorher, widersprueche.isEmpty() ? 0 : 1);
            if (!widersprueche.isEmpty())
                for (const QString& k : widersprueche)
                    QVERIFY2(st.antworten.gefragt().last().text.contains(artikelbefehle::feldname(k)), qPrintable(k));
            const db::Datenbank::Stammdaten jetzt = *d.gruppen_stammdaten(s("G-1"));
            for (const QString& k : schluessel) {
                // The expected value starts as what the other window left. The user's value
                // replaces it if it was not in dispute, or if the user chose the own entries. With
                // answer 1 the disputed values stay as stored and the undisputed ones are still
                // written.
                db::Wert erwartet = db::Datenbank::stammdaten_wert(dazwischen, k);
                for (const auto& [name, w] : meine)
                    if (name == k && (!widersprueche.contains(k) || antwort == 0)) erwartet = w;
                QVERIFY2(abgleich::wert_gleich(db::Datenbank::stammdaten_wert(jetzt, k), erwartet),
                         qPrintable(QStringLiteral("Runde %1, %2").arg(runde).arg(k)));
            }
            ++runden;
            geaendert += int(meine.size());
            fremd += int(andere.size());
            gefragt += widersprueche.isEmpty() ? 0 : 1;
        }
        QCOMPARE(st.antworten.unbeantwortet(), 0);
        qInfo("%d Runden, %d eigene und %d fremde Änderungen, %d Fragen", runden, geaendert, fremd, gefragt);
        // Guards the test itself. If a change to the generator made contradictions rare, the
        // rounds would pass without checking the question.
        QVERIFY(gefragt > 10);
    }

    // A write that comes between the question and the save is caught by the save's compare
    // under the write lock: the step is dropped, the user is asked again over the new value,
    // and the first answer is not written over it.
    void stammdaten_schreiben_waehrend_der_frage() {
        Stand st;
        db::Datenbank& d = *st.datenbank;
        st.gruppe_anlegen(s("G-1"), 1);
        const db::Datenbank::Stammdaten gelesen = *d.gruppen_stammdaten(s("G-1"));
        db::Datenbank zweite(d.pfad);
        zweite.gruppen_stammdaten_aendern(s("G-1"), {{s("bezeichnung"), db::Wert(s("Fremd"))}});
        testbib::Fragehaken haken(st.antworten);
        int fragen = 0;
        // Runs when a question comes up and before it is answered. The first time it stores a
        // third value, so the answer given right after refers to "Fremd", which is no longer
        // stored.
        haken.vorher = [&](QWidget*, const rueckfrage::Meldung&) {
            if (fragen++ == 0) zweite.gruppen_stammdaten_aendern(s("G-1"), {{s("bezeichnung"), db::Wert(s("Später"))}});
        };
        // Mine over "Fremd", then the stored "Später" once asked about it.
        st.antworten.knopf_nummer(0);
        st.antworten.knopf_nummer(1);
        // Traced through: the first question shows "Fremd" and gets "mine", but the compare under
        // the lock finds "Später" and drops the step. The second question shows "Später" and gets
        // "keep the saved". The name ends as "Später", the undisputed note is written, and one
        // step is dropped and one completed.
        QVERIFY(st.befehle->_stammdaten_speichern(s("G-1"), gelesen, {}, {{s("bezeichnung"), db::Wert(s("Meins"))},
                                                  {s("notiz"), db::Wert(s("Hinweis"))}}, std::nullopt));
        QCOMPARE(fragen, 2);
        QVERIFY(st.antworten.gefragt()[0].text.contains(s("„Fremd“")));
        QVERIFY(st.antworten.gefragt()[1].text.contains(s("„Später“")));
        QCOMPARE(d.gruppen_stammdaten(s("G-1"))->bezeichnung, s("Später"));
        QCOMPARE(d.gruppen_stammdaten(s("G-1"))->notiz, s("Hinweis"));
        QCOMPARE(st.verworfen, 1);
        QCOMPARE(st.abgeschlossen, 1);
    }

    // Saving an article another connection deleted says so in words and writes nothing: no
    // tiers under the gone number, no step, no "0 sources" line; the list is reloaded.
    void stammdaten_geloescht_data() {
        QTest::addColumn<QString>("sprache");
        QTest::newRow("deutsch") << s("de");
        QTest::newRow("englisch") << s("en");
    }
    void stammdaten_geloescht() {
        QFETCH(QString, sprache);
        const testbib::Sprache gewaehlt(sprache);
        Stand st;
        db::Datenbank& d = *st.datenbank;
        const QList<qint64> ids = st.gruppe_anlegen(s("G-1"), 2);
        const db::Datenbank::Stammdaten gelesen = *d.gruppen_stammdaten(s("G-1"));
        {
            db::Datenbank zweite(d.pfad);
            for (const qint64 id : ids) zweite.artikel_loeschen(id);
        }
        // Tiers are passed on purpose. They hang on the number and not on a source, so they could
        // be written even though no source is left to carry them.
        QVERIFY(!st.befehle->_stammdaten_speichern(s("G-1"), gelesen, {}, {{s("bezeichnung"), db::Wert(s("neu"))}},
                                                   Stufen{{5, 3.5}}));
        QCOMPARE(st.antworten.gefragt().size(), 1);
        const auto& gefragt = st.antworten.gefragt().first();
        QCOMPARE(gefragt.meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(gefragt.text, sprache == u"en"
                                   ? s("The article “G-1” no longer exists – it has been deleted or renumbered in another "
                                       "window meanwhile. Nothing was saved; your entries stay in this window.")
                                   : s("Der Artikel „G-1“ ist nicht mehr vorhanden – er wurde inzwischen in einem anderen "
                                       "Fenster gelöscht oder umbenannt. Gespeichert wurde nichts; Ihre Eingaben bleiben "
                                       "in diesem Fenster stehen."));
        QVERIFY(d.eigene_staffel_holen(s("G-1")).empty());
        QVERIFY(st.schritte.isEmpty());
        // The user learns of it through the warning. A line in the status bar as well would look
        // like the result of a save.
        QVERIFY(st.meldungen.isEmpty());
        QCOMPARE(st.geladen, 1);
    }

    // A source window's save writes the values the user changed (here the conversion factor)
    // and nothing else: a bulk change of VAT, an address or a field list stored by a second
    // connection, another process's address and VAT stay; nothing is asked, no reading is
    // reset.
    void quelle_fremdes_bleibt_data() {
        QTest::addColumn<QString>("wer");
        QTest::newRow("Sammeländerung") << s("sammel");
        QTest::newRow("Adresse, zweite Verbindung") << s("adresse");
        QTest::newRow("Feldliste, zweite Verbindung") << s("felder");
        QTest::newRow("anderer Prozess") << s("prozess");
    }
    void quelle_fremdes_bleibt() {
        QFETCH(QString, wer);
        Stand st;
        db::Datenbank& d = *st.datenbank;
        const qint64 id = st.quelle(s("https://www.shop.test/d1"), EINZEL);
        // The child process in the last row writes to id 1, so the source must have it.
        QCOMPARE(id, qint64(1));
        d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-03-01T10:00:00', 2.0)", {id});
        d.con.commit();
        const artikelbefehle::Quellstand stand = st.stand(id, dialogergebnis("N1", "https://www.shop.test/d1"));
        QString url = s("https://www.shop.test/d1");
        // The rate is read from the row, since the source was created without one and the dialog
        // result shows 7.0. The expectation is thus the stored rate and not the one in the window.
        std::optional<double> mwst = db::als_zahl((*d.artikel(id))[u"mwst_satz"]);
        if (wer == u"sammel") {
            d.preisangaben_gruppen_setzen({s("N1")}, QString(), db::Wert(7.0));
            mwst = 7.0;
        } else if (wer == u"adresse") {
            db::Datenbank(d.pfad).artikel_aktualisieren(id, {{s("url"), db::Wert(s("https://www.shop.test/d9"))}});
            url = s("https://www.shop.test/d9");
        } else if (wer == u"felder") {
            db::Datenbank(d.pfad).felder_ersetzen(id, STAFFEL);
        } else {
            const auto [code, text] = testbib::kindprozess(s("kind"), s("adresse_mwst"), d.pfad);
            QVERIFY2(code == 0, qPrintable(text.right(2000)));
            url = s("https://www.shop.test/d9");
            mwst = 7.0;
        }
        artikelbefehle::Dialogergebnis e = stand.anfang;
        e.werte["faktor"] = 2.5;
        const std::optional<QStringList> geschrieben = st.befehle->_quelle_schreiben(id, stand, e);
        // The address, the VAT rate and the fields in the result are those the window opened with.
        // They count as unchanged, although by now they may differ from the database, and so they
        // are not written.
        QCOMPARE(geschrieben, std::optional<QStringList>(QStringList{s("faktor")}));
        QVERIFY(st.befehle->_quelle_gespeichert(id, QDialog::Accepted, e, stand, *geschrieben));
        QCOMPARE(st.antworten.gefragt().size(), 0);
        const db::Zeile z = *d.artikel(id);
        QCOMPARE(db::als_zahl(z[u"faktor"]), std::optional<double>(2.5));
        QCOMPARE(db::als_text(z[u"url"]), url);
        QCOMPARE(db::als_zahl(z[u"mwst_satz"]), mwst);
        QStringList namen;
        for (const db::Zeile& f : d.felder(id)) namen << db::als_text(f[u"name"]);
        // The tier field is there exactly when the second connection stored that list. This covers
        // both directions: the window's older list does not replace the new one, and no other row
        // changes the fields.
        QCOMPARE(namen.contains(s("Staffelpreis")), wer == u"felder");
        // The address may have changed, but not in this window. The readings are cleared when the
        // user moves the source, so the one entry stays and no new query is started.
        QCOMPARE(d.verlauf(id, 10).size(), size_t(1));
        QVERIFY(st.abfragen.isEmpty());
        QCOMPARE(st.meldungen.last(), s("Händlerquelle gespeichert."));
    }

    // The address changed in the window and by a second connection: asked; the user's address
    // clears the readings and reads anew, the stored one keeps them; going back writes nothing.
    void quelle_beide_geaendert_data() {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<QString>("url");
        QTest::newRow("meine") << 0 << s("https://www.shop.test/d2");
        QTest::newRow("gespeicherte") << 1 << s("https://www.shop.test/d9");
        QTest::newRow("zurück") << 2 << s("https://www.shop.test/d9");
    }
    void quelle_beide_geaendert() {
        QFETCH(int, antwort);
        QFETCH(QString, url);
        Stand st;
        db::Datenbank& d = *st.datenbank;
        const qint64 id = st.quelle(s("https://www.shop.test/d1"), EINZEL);
        d.con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis) VALUES (?, '2026-03-01T10:00:00', 2.0)", {id});
        d.con.commit();
        const artikelbefehle::Quellstand stand = st.stand(id, dialogergebnis("N1", "https://www.shop.test/d1"));
        db::Datenbank(d.pfad).artikel_aktualisieren(id, {{s("url"), db::Wert(s("https://www.shop.test/d9"))}});
        artikelbefehle::Dialogergebnis e = stand.anfang;
        e.werte["url"] = "https://www.shop.test/d2";
        // A change that nobody disputes. It is written with either of the first two answers and
        // shows that keeping the stored address does not cancel the whole save.
        e.werte["faktor"] = 2.5;
        st.antworten.knopf_nummer(antwort);
        const std::optional<QStringList> geschrieben = st.befehle->_quelle_schreiben(id, stand, e);
        QCOMPARE(st.antworten.gefragt().size(), 1);
        QVERIFY2(st.antworten.gefragt()[0].text.contains(
                     s("• Adresse: hier „https://www.shop.test/d2“, gespeichert „https://www.shop.test/d9“")),
                 qPrintable(st.antworten.gefragt()[0].text));
        // Going back gives no list of written values, which differs from an empty list. Without it
        // there is nothing to pass on to _quelle_gespeichert.
        QCOMPARE(geschrieben.has_value(), antwort != 2);
        if (geschrieben) QVERIFY(st.befehle->_quelle_gespeichert(id, QDialog::Accepted, e, stand, *geschrieben));
        const db::Zeile z = *d.artikel(id);
        QCOMPARE(db::als_text(z[u"url"]), url);
        QCOMPARE(db::als_zahl(z[u"faktor"]), std::optional<double>(antwort == 2 ? 1.0 : 2.5));
        // The readings go only when the user's address wins. With the stored one they stay,
        // although the user had typed another address into the window.
        QCOMPARE(d.verlauf(id, 10).empty(), antwort == 0);
        QCOMPARE(st.abfragen, antwort == 0 ? QList<QList<qint64>>{{id}} : QList<QList<qint64>>{});
    }

    // Saving a source another connection deleted: said in words, nothing written, no step, no
    // database error; the window's hook reports "not saved", so the window stays open.
    void quelle_geloescht() {
        Stand st;
        db::Datenbank& d = *st.datenbank;
        const qint64 id = st.quelle(s("https://www.shop.test/d1"), EINZEL);
        const artikelbefehle::Quellstand stand = st.stand(id, dialogergebnis("N1", "https://www.shop.test/d1"));
        db::Datenbank(d.pfad).artikel_loeschen(id);
        artikelbefehle::Dialogergebnis e = stand.anfang;
        e.werte["faktor"] = 2.5;
        // A changed field list as well, since fields are rows of their own. A save that did not
        // notice the deletion could leave them behind without an article, and the last check looks
        // for such rows.
        e.felder = STAFFEL;
        QVERIFY(!st.befehle->_quelle_schreiben(id, stand, e));
        QCOMPARE(st.antworten.gefragt().size(), 1);
        QCOMPARE(st.antworten.gefragt()[0].text,
                 s("Diese Händlerquelle ist nicht mehr vorhanden – sie wurde inzwischen in einem anderen Fenster gelöscht. "
                   "Gespeichert wurde nichts; Ihre Eingaben bleiben in diesem Fenster stehen."));
        QVERIFY(st.schritte.isEmpty());
        QCOMPARE(d.anzahl_artikel(), qint64(0));
        QVERIFY(d.con.abfrage(u"SELECT id FROM feld").empty());
    }

    // The bulk price basis: every source of the marked own articles, one undo step over their
    // rows only; cancelling writes nothing.
    void preisangaben_data() {
        QTest::addColumn<bool>("annehmen");
        QTest::newRow("angewandt") << true;
        QTest::newRow("abgebrochen") << false;
    }
    void preisangaben() {
        QFETCH(bool, annehmen);
        Stand st;
        const qint64 a = st.quelle(s("https://www.shop.test/p1"));
        const qint64 b = st.quelle(s("https://www.b.test/p2"));
        // Moves the second source to the number of the first, which makes one own article with two
        // sources. The third source keeps its own number and is not part of the change.
        st.datenbank->con.ausfuehren(u"UPDATE artikel SET eigene_nummer = (SELECT eigene_nummer FROM artikel WHERE id = ?) WHERE id = ?",
                                     {a, b});
        st.quelle(s("https://www.c.test/p3"));  // not marked
        st.datenbank->con.commit();
        // The same source twice, as when several marked rows lead to one article. The message
        // below still counts one article, and its second source is included although it was not
        // marked.
        st.markiert = {a, a};
        // The commands get services of their own here, with just the few this test needs and with
        // one that answers the dialog. The ones not set stay empty, so the bulk change has to work
        // without them.
        artikelbefehle::Artikelbefehle::Dienste d;
        QStringList meldungen;
        d.melden = [&](const QString& t) { meldungen << t; };
        d.markierte_ids = [&] { return st.markiert; };
        QList<QList<qint64>> schritte;
        d.schritt_merken = [&](const QString&, const std::optional<QList<qint64>>& ids, bool, bool, bool nur_artikel) {
            // Steps are noted only if they are limited to the article rows. A step that also
            // copied fields and readings would leave the list empty, and the size check below
            // would fail.
            if (nur_artikel) schritte << ids.value_or(QList<qint64>{});
            return std::make_shared<Json>(Json::object());
        };
        // The dialog answers as a user who ticks the VAT rate, sets 7 % and applies.
        d.modal_ausfuehren = [&](QDialog& dialog) {
            // Cancels before touching the dialog. Otherwise the rate is set and its box ticked;
            // the widgets are found by their object names, so these names are part of what the
            // test depends on.
            if (!annehmen) return int(QDialog::Rejected);
            dialog.findChild<QDoubleSpinBox*>(s("mwst"))->setValue(7.0);
            dialog.findChild<QCheckBox*>(s("mwst_aendern"))->setChecked(true);
            return int(QDialog::Accepted);
        };
        auto befehle = std::make_unique<artikelbefehle::Artikelbefehle>(*st.datenbank, d);
        befehle->preisangaben_sammelbearbeiten();
        const double satz = db::als_zahl((*st.datenbank->artikel(b))[u"mwst_satz"]).value_or(-1);
        if (!annehmen) {
            QVERIFY(schritte.isEmpty());
            QCOMPARE(satz, 19.0);
            return;
        }
        QCOMPARE(satz, 7.0);
        QCOMPARE(schritte.size(), 1);
        QCOMPARE(schritte[0].size(), 2);
        QCOMPARE(meldungen.last(), s("Preisbasis/MwSt. für 1 Oberartikel und 2 Händlerquellen gespeichert."));
        // Nothing marked: the message only.
        st.markiert.clear();
        befehle->preisangaben_sammelbearbeiten();
        QCOMPARE(meldungen.last(), s("Bitte mindestens einen Artikel auswählen."));
    }

    // The question and the result name articles and sources; numbers count through their key.
    // An article that keeps sources is not asked about: the question names the sources that go.
    void loeschen_data() {
        // `nummern` gives one source per entry, and the first `markiert` of them are selected. "
        // l-1" and "L-1" are the same article, so three entries can be one article. The wording
        // follows from that: whole articles are counted as articles, while a part of an article is
        // counted as sources.
        QTest::addColumn<QStringList>("nummern");
        QTest::addColumn<int>("markiert");
        QTest::addColumn<QString>("frage");
        QTest::addColumn<QString>("informativ");
        QTest::addColumn<QString>("ergebnis");
        // Whole articles are named by number and name (the test articles "L-2" carries one).
        QTest::newRow("eine") << QStringList{s("L-1")} << 1 << s("Diesen Artikel samt Preisverlauf löschen?")
                              << s("• L-1") << s("1 Artikel gelöscht.");
        QTest::newRow("drei Artikel") << QStringList{s("L-1"), s("L-2"), s("L-3")} << 3
                                      << s("3 Artikel samt Preisverlauf löschen?") << s("• L-1\n• L-2 – Zwei\n• L-3")
                                      << s("3 Artikel gelöscht.");
        QTest::newRow("ganze Gruppe") << QStringList{s("L-1"), s(" l-1"), s("L-1")} << 3
                                      << s("1 Artikel mit 3 Händlerquellen samt Preisverlauf löschen?") << s("• L-1")
                                      << s("1 Artikel mit 3 Quellen gelöscht.");
        QTest::newRow("eine von zwei Quellen")
            << QStringList{s("L-1"), s(" l-1")} << 1 << s("Diese Quelle bei shop.test samt Preisverlauf löschen?")
            << s("https://www.shop.test/0\n\nDer Artikel L-1 behält seine andere Quelle.")
            << s("Quelle bei shop.test samt Preisverlauf gelöscht.");
        QTest::newRow("eine von drei Quellen")
            << QStringList{s("L-1"), s("L-1"), s("l-1 ")} << 1 << s("Diese Quelle bei shop.test samt Preisverlauf löschen?")
            << s("https://www.shop.test/0\n\nDer Artikel L-1 behält seine 2 anderen Quellen.")
            << s("Quelle bei shop.test samt Preisverlauf gelöscht.");
        // Sources 0 and 1 go and source 2 stays, all of one article. The question therefore lists
        // the addresses and not the number, and it says that the article keeps its other sources.
        QTest::newRow("zwei von drei Quellen")
            << QStringList{s("L-1"), s(" l-1"), s("L-1")} << 2 << s("Diese 2 Quellen samt Preisverlauf löschen?")
            << s("• shop.test – https://www.shop.test/0\n• shop.test – https://www.shop.test/1\n\n"
                 "Die Artikel behalten ihre übrigen Quellen.")
            << s("2 Quellen samt Preisverlauf gelöscht.");
        // The second article's only source goes with the first's first source.
        QTest::newRow("ganz und teils")
            << QStringList{s("L-1"), s("L-2"), s("L-1")} << 2 << s("Diese 2 Quellen samt Preisverlauf löschen?")
            << s("• shop.test – https://www.shop.test/0\n• shop.test – https://www.shop.test/1\n\n"
                 "1 Artikel verliert damit seine letzte Quelle und wird ganz gelöscht; die übrigen behalten weitere "
                 "Quellen.")
            << s("2 Quellen samt Preisverlauf gelöscht, 1 Artikel damit ganz.");
    }
    void loeschen() {
        QFETCH(QStringList, nummern);
        QFETCH(int, markiert);
        QFETCH(QString, frage);
        QFETCH(QString, informativ);
        QFETCH(QString, ergebnis);
        Stand st;
        QList<qint64> ids;
        for (const QString& n : nummern) {
            // The address ends in the position of the source, 0 for the first, so the expected
            // texts in the table can name the sources that go.
            const qint64 id = st.quelle(QStringLiteral("https://www.shop.test/%1").arg(ids.size()));
            st.datenbank->con.ausfuehren(u"UPDATE artikel SET eigene_nummer = ?, bezeichnung = ? WHERE id = ?",
                                         {n, n == u"L-2" ? s("Zwei") : QString(), id});
            ids << id;
        }
        st.datenbank->con.commit();
        st.markiert = ids.mid(0, markiert);
        // No: nothing deleted, no step.
        st.antworten.knopf(QMessageBox::No);
        st.befehle->artikel_loeschen();
        QCOMPARE(st.antworten.gefragt().last().titel, s("Löschen"));
        QCOMPARE(st.antworten.gefragt().last().text, frage);
        QCOMPARE(st.antworten.gefragt().last().informativ, informativ);
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(nummern.size()));
        QVERIFY(st.schritte.isEmpty());
        // The same command on the same selection with the other answer. That it finds the sources
        // again confirms that declining changed nothing.
        st.antworten.knopf(QMessageBox::Yes);
        st.befehle->artikel_loeschen();
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(nummern.size() - markiert));
        QCOMPARE(st.schritte, (QList<QList<qint64>>{ids.mid(0, markiert)}));
        QCOMPARE(st.meldungen.last(), ergebnis);
        QCOMPARE(st.ablauf.last(), s("detail"));
    }

    // Taking the deletion back brings the source with its fields and its history again, also
    // when it was one of several sources of its article.
    void loeschen_zuruecknehmen_data() {
        QTest::addColumn<bool>("weitere_quelle");
        QTest::addColumn<QString>("schritt");
        QTest::newRow("ganzer Artikel") << false << s("1 Artikel gelöscht");
        QTest::newRow("eine von zwei Quellen") << true << s("Quelle bei shop.test gelöscht");
    }
    void loeschen_zuruecknehmen() {
        QFETCH(bool, weitere_quelle);
        QFETCH(QString, schritt);
        Stand st;
        // This test connects a history and a second set of commands to the database of `st`. Both
        // are declared after it and are destroyed before it.
        rueckgaengig::Schrittverlauf verlauf(*st.datenbank);
        artikelbefehle::Artikelbefehle::Dienste d;
        d.markierte_ids = [&st] { return st.markiert; };
        d.schritt_merken = [&verlauf](const QString& beschreibung, const std::optional<QList<qint64>>& ids, bool alle,
                                      bool mit_vorlagen, bool nur_artikel) {
            return verlauf.merken(beschreibung, ids, alle, mit_vorlagen, nur_artikel);
        };
        d.schritt_abschliessen = [&verlauf](const rueckgaengig::Eintrag& e) { verlauf.abschliessen(e); };
        artikelbefehle::Artikelbefehle befehle(*st.datenbank, d);

        const qint64 id = st.quelle(s("https://www.shop.test/z1"), STAFFEL);
        std::optional<qint64> andere;
        if (weitere_quelle) {
            andere = st.quelle(s("https://www.andere.test/z1"), EINZEL);
            // "N1" is the number of the source created first, so the second one becomes another
            // source of the same article and survives the deletion.
            st.datenbank->con.ausfuehren(u"UPDATE artikel SET eigene_nummer = 'N1' WHERE id = ?", {*andere});
        }
        st.datenbank->con.ausfuehren(u"UPDATE feld SET letzter_wert = '4,99 €', letzte_zahl = 4.99, letzter_status = 'ok' "
                                     u"WHERE artikel_id = ? AND name = 'Preis'",
                                     {id});
        for (const char* zeit : {"2026-05-01T10:00:00", "2026-05-02T10:00:00"})
            st.datenbank->con.ausfuehren(u"INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status, werte_json) "
                                         u"VALUES (?, ?, 4.99, 'ok', '{\"Preis\": \"4,99 €\"}')",
                                         {id, s(zeit)});
        st.datenbank->con.commit();
        auto zeilen = [&](const std::vector<db::Zeile>& liste) {
            QStringList aus;
            for (const db::Zeile& z : liste) {
                QStringList werte;
                // Each column goes in with its name, so the comparison after the undo also covers
                // ids, time stamps and status values that the test does not name.
                for (int i = 0; i < z.groesse(); ++i) werte << z.spalten().at(i) + u'=' + db::als_text(z.wert(i));
                aus << werte.join(u';');
            }
            return aus;
        };
        const QStringList felder_vorher = zeilen(st.datenbank->felder(id));
        const QStringList verlauf_vorher = zeilen(st.datenbank->verlauf(id, 10));
        QCOMPARE(verlauf_vorher.size(), 2);

        st.markiert = {id};
        st.antworten.knopf(QMessageBox::Yes);
        befehle.artikel_loeschen();
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(weitere_quelle ? 1 : 0));
        // Fields and readings have to be gone before the undo. Otherwise the equal lists at the
        // end could come from rows that were never deleted.
        QVERIFY(st.datenbank->felder(id).empty());
        QVERIFY(st.datenbank->verlauf(id, 10).empty());
        if (andere) QVERIFY(st.datenbank->artikel(*andere));

        // Taking back returns the description of the step. It names the retailer when the article
        // keeps a source and counts articles when it goes as a whole.
        QCOMPARE(verlauf.zuruecknehmen(), schritt);
        QVERIFY(st.datenbank->artikel(id));
        QCOMPARE(st.datenbank->anzahl_artikel(), qint64(weitere_quelle ? 2 : 1));
        QCOMPARE(zeilen(st.datenbank->felder(id)), felder_vorher);
        QCOMPARE(zeilen(st.datenbank->verlauf(id, 10)), verlauf_vorher);
    }

    void loeschen_ohne_markierung() {
        Stand st;
        st.befehle->artikel_loeschen();
        QCOMPARE(st.meldungen, QStringList{s("Bitte mindestens einen Artikel markieren.")});
        QVERIFY(st.antworten.gefragt().isEmpty());
    }

    // The saved source is the retailer's only one and its layout the first variant. So there is
    // neither a source to transfer to nor a second template to choose between, and the message
    // alone tells what was stored.
    void allein() {
        Stand st;
        const qint64 id = st.quelle(s("https://www.shop.test/a"), EINZEL);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL, QString(), st.datenbank->artikel(id));
        QVERIFY(st.antworten.gefragt().isEmpty());
        QCOMPARE(st.meldungen, QStringList{s("Gespeichert. Vorlage für shop.test aktualisiert – neue Artikel dieses "
                                             "Händlers übernehmen sie automatisch.")});
    }

    // The start page's term: blanks count as empty, the term goes on trimmed with its inner
    // spaces as typed.
    void start_suche_data() {
        // The last row has blanks at both ends and two blanks inside. The term goes on without the
        // outer ones, but the two inner ones stay and are not reduced to one.
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QStringList>("verglichen");
        QTest::addColumn<QStringList>("meldungen");
        const QStringList bitte{s("Bitte zuerst eintippen, wonach gesucht werden soll – eine Bezeichnung genügt.")};
        QTest::newRow("leer") << QString() << QStringList{} << bitte;
        QTest::newRow("nur Leerzeichen") << s("   \t ") << QStringList{} << bitte;
        QTest::newRow("getrimmt") << s("  Vollmilch  3,5 %  ") << QStringList{s("Vollmilch  3,5 %")} << QStringList{};
    }
    void start_suche() {
        QFETCH(QString, eingabe);
        QFETCH(QStringList, verglichen);
        QFETCH(QStringList, meldungen);
        Stand st;
        QWidget fenster;
        auto* anderes = new QLineEdit(&fenster);
        auto* feld = new QLineEdit(&fenster);
        feld->setText(eingabe);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        // The focus starts in the other field. If the term is empty it must have moved to the
        // search field, where the user is to type; with a usable term it stays where it was.
        anderes->setFocus();
        st.befehle->_start_suche(feld);
        QCOMPARE(st.verglichen, verglichen);
        QCOMPARE(st.meldungen, meldungen);
        QCOMPARE(feld->hasFocus(), verglichen.isEmpty());
        // The trimming applies to the term that is passed on. What the user typed stays in the
        // field.
        QCOMPARE(feld->text(), eingabe);
    }

    // A closed comparison always frees the next one; only created sources refresh the window.
    void marktvergleich_beendet_data() {
        QTest::addColumn<int>("uebernommen");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("nichts") << 0 << QString();
        QTest::newRow("eine") << 1 << s("1 Wettbewerbsquelle angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.");
        QTest::newRow("zwei") << 2 << s("2 Wettbewerbsquellen angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.");
        QTest::newRow("zwölf") << 12
                                << s("12 Wettbewerbsquellen angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.");
    }
    void marktvergleich_beendet() {
        QFETCH(int, uebernommen);
        QFETCH(QString, meldung);
        Stand st;
        QLineEdit feld(s("Butter"));
        // Set by hand, as the search service of this Stand opens no window. It must be cleared
        // also when nothing was created, or the next comparison could not open.
        st.befehle->_marktvergleich_offen = true;
        // The field is emptied only when sources were created. After a comparison without a result
        // the term stays for another try.
        st.befehle->_marktvergleich_beendet(uebernommen, &feld);
        QVERIFY(!st.befehle->_marktvergleich_offen);
        if (uebernommen == 0) {
            QVERIFY(st.ablauf.isEmpty());
            QVERIFY(st.meldungen.isEmpty());
            QCOMPARE(feld.text(), s("Butter"));
            return;
        }
        QCOMPARE(st.ablauf, (QStringList{s("filter"), s("tabelle"), s("detail"), s("schritte")}));
        QCOMPARE(st.meldungen, QStringList{meldung});
        QVERIFY(feld.text().isEmpty());
        // Without a start page the rest happens all the same.
        st.befehle->_marktvergleich_beendet(uebernommen);
        QCOMPARE(st.meldungen.size(), 2);
    }

    // Retailer domains decide, not addresses; other own numbers do not count.
    void haendler_schon_hinterlegt_data() {
        QTest::addColumn<QStringList>("adressen");
        QTest::addColumn<QString>("treffer");
        QTest::addColumn<bool>("hinterlegt");
        QTest::newRow("keine Quellen") << QStringList{} << s("shop.test") << false;
        QTest::newRow("andere Seite") << QStringList{s("https://www.shop.test/a")} << s("shop.test") << true;
        // A host below the same domain counts as the same retailer: filiale.shop.test belongs to
        // shop.test. One match among the sources is enough, here the second.
        QTest::newRow("anderer Host")
            << QStringList{s("https://www.markt.test/x"), s("https://filiale.shop.test/b?c=1")} << s("shop.test")
            << true;
        QTest::newRow("anderer Händler") << QStringList{s("https://www.markt.test/x")} << s("shop.test") << false;
        // "meinshop.test" ends in the same letters as "shop.test" but is another domain. A plain
        // comparison of the end of the text would take the two for one.
        QTest::newRow("ähnlicher Name") << QStringList{s("https://www.meinshop.test/x")} << s("shop.test") << false;
    }
    void haendler_schon_hinterlegt() {
        QFETCH(QStringList, adressen);
        QFETCH(QString, treffer);
        QFETCH(bool, hinterlegt);
        Stand st;
        for (const QString& adresse : adressen) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s("4711");
            neu.url = adresse;
            st.datenbank->artikel_anlegen(neu);
        }
        st.quelle(s("https://www.shop.test/fremd"));  // another own number at the same retailer
        // The sources are chosen by their number before they are compared. The extra source above
        // belongs to shop.test but has another number, so the rows that expect false would fail if
        // it were counted.
        QCOMPARE(artikelbefehle::haendler_schon_hinterlegt(st.datenbank->quellen_der_nummer(s("4711")), treffer),
                 hinterlegt);
    }

    // Fields with a page position decide which message a new source from the search gets.
    void positionierte_felder_data() {
        QTest::addColumn<QString>("felder");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<bool>("vorlage");
        // A position counts when the selector is a text that is not empty. A missing key, null and
        // an empty text count as none, and a value that is not a list gives 0. In the row from the
        // template, price and picture count and the note does not, which makes 2.
        QTest::newRow("nur Preis ohne Selektor") << s(R"([{"name":"Preis","selektor":""}])") << 0 << false;
        QTest::newRow("Selektor fehlt oder null") << s(R"([{"name":"Preis"},{"name":"A","selektor":null}])") << 0
                                                  << false;
        QTest::newRow("aus der Vorlage")
            << s(R"([{"name":"Preis","selektor":".preis"},{"name":"Produktbild","selektor":"@image"},)"
                 R"({"name":"Notiz","selektor":""}])")
            << 2 << true;
        QTest::newRow("keine Liste") << s("{}") << 0 << false;
    }
    void positionierte_felder() {
        QFETCH(QString, felder);
        QFETCH(int, anzahl);
        QFETCH(bool, vorlage);
        const Json liste = Json::parse(felder.toStdString());
        QCOMPARE(artikelbefehle::positionierte_felder(liste), anzahl);
        // The host contains markup to show that the message passes it on as plain text, unchanged.
        const QString meldung = artikelbefehle::Artikelbefehle::_suchquelle_meldung(s("<b>x</b>.test"), liste);
        QVERIFY(meldung.startsWith(s("Quelle bei <b>x</b>.test angelegt")));
        QCOMPARE(meldung.contains(s("Felder aus der")), vorlage);
        QCOMPARE(meldung.contains(s("bitte den Preis einmal markieren")), !vorlage);
    }
};

// Supplies main() with a QApplication, which the widgets and dialogs in these tests need.
QTEST_MAIN(TestArtikelbefehle)
#include "test_artikelbefehle.moc"
