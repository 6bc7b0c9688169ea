// The article editing commands: spreading a source's field layout (the layout signature, the
// variant name it is stored under, the questions for one and for several variants, the transfer
// as one undo step) and overwriting an existing source from the article dialog.
#include "artikelbefehle/artikelbefehle.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"

#include <QTest>

#include <memory>

using basis::Json;

namespace {

// Goes through fromUtf8 because the expected texts contain umlauts, dashes and the euro sign,
// which a Latin-1 conversion would garble.
QString s(const char* t) { return QString::fromUtf8(t); }

// Builds one field the way the article dialog hands it over. The std::string makes the comparison
// go by content instead of by pointer, so ist_preis is true for exactly "Preis" and false for
// names such as "Staffelpreis".
Json feld(const char* name, const char* selektor) {
    Json f = Json::object();
    f["name"] = name;
    f["selektor"] = selektor;
    f["ist_preis"] = std::string(name) == "Preis";
    return f;
}

// Two layouts that share the price selector and differ in their second field, so they count as
// different variants. The default names expected further down are "Einzelpreis" for this one and
// "Staffelpreis" for the next.
const Json EINZEL = Json::array({feld("Preis", ".preis"), feld("Produktbild", "@image")});
const Json STAFFEL = Json::array({feld("Preis", ".preis"), feld("Staffelpreis", ".staffel")});

// One complete environment per test: a database in its own folder, prepared dialog answers, and
// lists recording what the commands call back. Member order matters: ordner must exist before
// datenbank opens its file in it, and destruction runs backwards, so befehle goes first, then the
// database, then the folder. The callbacks capture this, so a Stand must stay where it was built.
struct Stand {
    testbib::Datenordner ordner;
    testbib::Antworten antworten;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/verteilen.db")));
    QStringList meldungen;
    QStringList shoplisten;
    QStringList ablauf;
    QStringList verwaltet;
    QList<QList<qint64>> schritte;
    int abgeschlossen = 0;
    int geladen = 0;
    std::unique_ptr<artikelbefehle::Artikelbefehle> befehle;

    Stand() {
        artikelbefehle::Artikelbefehle::Dienste d;
        d.melden = [this](const QString& t) { meldungen << t; };
        d.vorlagen_verwalten = [this](const QString& domain) { verwaltet << domain; };
        // Records only the article ids of an undo step; a call without ids is kept as an empty
        // list, so the number of steps still adds up. The returned object is non-null and stands
        // for the step's saved state.
        d.schritt_merken = [this](const QString&, const std::optional<QList<qint64>>& ids, bool, bool, bool) {
            schritte << ids.value_or(QList<qint64>{});
            return std::make_shared<Json>(Json::object());
        };
        d.schritt_abschliessen = [this](const rueckgaengig::Eintrag&) { ++abgeschlossen; };
        // The four refresh callbacks write into the shared list ablauf, so a test can check their
        // order as well as that they ran. Loading the table is also counted.
        d.tabelle_laden = [this] {
            ++geladen;
            ablauf << s("tabelle");
        };
        d.filterlisten_fuellen = [this] { ablauf << s("filter"); };
        d.detail_anzeigen = [this] { ablauf << s("detail"); };
        d.schritte_anzeigen = [this] { ablauf << s("schritte"); };
        d.shopliste_nach_artikelaenderung = [this](const QString& url) { shoplisten << url; };
        befehle = std::make_unique<artikelbefehle::Artikelbefehle>(*datenbank, d);
    }
    // Creates a source and returns its id. Numbers run N1, N2 and so on within one Stand, so the
    // first source created is N1. Without felder the source gets a null Json, meaning no fields
    // set up.
    qint64 quelle(const QString& url, const Json& felder = Json()) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = QStringLiteral("N%1").arg(++n);
        neu.url = url;
        neu.felder = felder;
        return datenbank->artikel_anlegen(neu);
    }
    QStringList variantennamen() {
        QStringList namen;
        for (const Json& v : datenbank->varianten(s("shop.test"))) namen << QString::fromStdString(v["name"].get<std::string>());
        return namen;
    }
    int n = 0;
};

}  // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to supply the
// rows for its namesake. Every test that needs state builds its own Stand, so none depends on
// another having run.
class TestArtikelbefehle : public QObject {
    Q_OBJECT

private slots:
    // The signature keeps only fields with a selector and ignores their order: from Preis,
    // Grundpreis (empty) and Aktion two entries remain, with Aktion first, equal to the signature
    // of the list given in the other order. A null Json gives an empty signature.
    void feldaufbau() {
        const Json a = Json::array({feld("Preis", ".b"), feld("Grundpreis", ""), feld("Aktion", ".a")});
        const Json b = Json::array({feld("Aktion", ".a"), feld("Preis", ".b")});
        const auto aufbau = artikelbefehle::Artikelbefehle::_feldaufbau(a);
        // Has to come before the index access: a failed QCOMPARE leaves the test function, so
        // aufbau[0] is not read from an empty result.
        QCOMPARE(aufbau.size(), size_t(2));
        QCOMPARE(aufbau[0].first, s("Aktion"));
        QCOMPARE(aufbau, artikelbefehle::Artikelbefehle::_feldaufbau(b));
        QVERIFY(artikelbefehle::Artikelbefehle::_feldaufbau(Json()).empty());
    }

    // Two separate reasons to stop early: a known domain where only the picture has a location,
    // and usable fields without a domain. In both cases nothing is stored, reported or asked.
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
        // Same names and selectors as EINZEL, but in reverse order and with the price flag
        // cleared. Neither difference belongs to the layout, so the call treats it as unchanged
        // and takes the name from the variant noted on the article.
        Json vorher = Json::array({feld("Produktbild", "@image"), feld("Preis", ".preis")});
        vorher[1]["ist_preis"] = false;
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL, QString(), st.datenbank->artikel(id), vorher);
        QCOMPARE(st.variantennamen(), QStringList{s("Hausvorlage")});
        QVERIFY(st.meldungen.isEmpty());
        QVERIFY(st.antworten.gefragt().isEmpty());
        // Without any name nothing is stored.
        Stand leer;
        const qint64 ohne = leer.quelle(s("https://www.shop.test/b"), EINZEL);
        leer.befehle->_vorlage_verteilen(s("https://www.shop.test/b"), EINZEL, QString(), leer.datenbank->artikel(ohne), EINZEL);
        QVERIFY(leer.variantennamen().isEmpty());
    }

    // The default name follows the layout, and a number is appended only when the name is taken:
    // with "Einzelpreis" and "Einzelpreis 2" present the next is "Einzelpreis 3". A taken
    // "Einzelpreis" does not affect "Staffelpreis".
    void vorgabenamen_data() {
        QTest::addColumn<QStringList>("vorhanden");
        QTest::addColumn<bool>("staffel");
        QTest::addColumn<QString>("name");
        QTest::newRow("erste") << QStringList{} << false << s("Einzelpreis");
        QTest::newRow("gezählt") << QStringList{s("Einzelpreis"), s("Einzelpreis 2")} << false << s("Einzelpreis 3");
        QTest::newRow("Staffel") << QStringList{s("Einzelpreis")} << true << s("Staffelpreis");
    }
    void vorgabenamen() {
        QFETCH(QStringList, vorhanden);
        QFETCH(bool, staffel);
        QFETCH(QString, name);
        Stand st;
        // Each existing variant gets its own name as selector, so its layout differs from the new
        // one. With an equal layout the call would reuse that variant's name instead of forming a
        // new one.
        for (const QString& v : vorhanden)
            st.datenbank->variante_speichern(s("shop.test"), v, Json::array({feld("Preis", qPrintable(v))}));
        const qint64 id = st.quelle(s("https://www.shop.test/a"), staffel ? STAFFEL : EINZEL);
        // The answer must be set before the call, because the question is asked inside it. In the
        // first row no question comes up, since the retailer has a single source and a single
        // variant.
        st.antworten.knopf(QMessageBox::No);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), staffel ? STAFFEL : EINZEL, QString(),
                                       st.datenbank->artikel(id));
        QVERIFY(st.variantennamen().contains(name));
        // The name is also noted on the article itself, not only in the list of variants.
        QCOMPARE(db::als_text((*st.datenbank->artikel(id))[u"vorlage_name"]), name);
    }

    // The same fields in the same order as a variant: stored under its name.
    void vorhandene_variante() {
        // No article is passed here, so the name can only come from comparing layouts. Without the
        // match a second variant called "Einzelpreis" would appear in the list.
        Stand st;
        st.datenbank->variante_speichern(s("shop.test"), s("Metro-Seite"), EINZEL);
        st.quelle(s("https://www.shop.test/a"), EINZEL);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL);
        QCOMPARE(st.variantennamen(), QStringList{s("Metro-Seite")});
    }

    void mehrere_varianten_data() {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("verwalten");
        QTest::newRow("ja") << int(QMessageBox::Yes) << true;
        QTest::newRow("nein") << int(QMessageBox::No) << false;
    }
    void mehrere_varianten() {
        QFETCH(int, antwort);
        QFETCH(bool, verwalten);
        Stand st;
        // The stored variant and the different layout passed below make two variants for the
        // retailer. That leads to the question about managing them instead of the transfer
        // question.
        st.datenbank->variante_speichern(s("shop.test"), s("Einzelpreis"), EINZEL);
        st.antworten.knopf(QMessageBox::StandardButton(antwort));
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), STAFFEL);
        QCOMPARE(st.antworten.gefragt().size(), 1);
        QCOMPARE(st.antworten.gefragt()[0].titel, s("Mehrere Vorlagen für diesen Händler"));
        // Yes opens the management for the bare domain and leaves no message; No does the reverse.
        QCOMPARE(st.verwaltet, verwalten ? QStringList{s("shop.test")} : QStringList{});
        QCOMPARE(st.meldungen.isEmpty(), verwalten);
    }

    // One variant: the transfer question offers what applies; the transfer is one undo step
    // over all the retailer's sources.
    void uebertragen_data() {
        // knopf is the position of the button pressed, with -1 for a dialog closed without a
        // choice. geschrieben is the number of articles named in the message, with -1 when nothing
        // is transferred.
        QTest::addColumn<int>("knopf");
        QTest::addColumn<int>("geschrieben");
        QTest::newRow("nur offene") << 0 << 1;
        QTest::newRow("alle") << 1 << 3;
        QTest::newRow("nicht") << 2 << -1;
        QTest::newRow("geschlossen") << -1 << -1;
    }
    void uebertragen() {
        QFETCH(int, knopf);
        QFETCH(int, geschrieben);
        Stand st;
        // One variant already; the second source is bound to it, the third has no price location.
        st.datenbank->variante_speichern(s("shop.test"), s("Einzelpreis"), EINZEL);
        // The layout equals the stored variant, so there is still one variant and the transfer
        // question appears. Of the three sources only the last, without a price selector, counts
        // as not set up: hence 1 open and 3 in all.
        const qint64 id = st.quelle(s("https://www.shop.test/a"), EINZEL);
        const qint64 b = st.quelle(s("https://www.shop.test/b"), Json::array({feld("Preis", ".alt")}));
        st.datenbank->artikel_variante_merken(b, s("Einzelpreis"));
        st.quelle(s("https://www.shop.test/c"), Json::array({feld("Preis", "")}));
        st.antworten.knopf_nummer(knopf);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL, QString(), st.datenbank->artikel(id));
        QCOMPARE(st.antworten.gefragt().size(), 1);
        const auto& frage = st.antworten.gefragt()[0];
        QCOMPARE(frage.titel, s("Auf den ganzen Händler übertragen?"));
        QCOMPARE(frage.knoepfe, (QStringList{s("Nur die 1 noch nicht eingerichteten"),
                                             s("Alle 3 – auch eingerichtete überschreiben"), s("Nicht übertragen")}));
        QVERIFY(frage.informativ.startsWith(s("Felder: Preis, Produktbild\n\nArtikel dieses Händler: 3\ndavon noch nicht eingerichtet: 1\n")));
        // Declining and closing end alike: no undo step has been recorded, and the last message
        // says that nothing was transferred.
        if (geschrieben < 0) {
            QVERIFY(st.schritte.isEmpty());
            QVERIFY(st.meldungen.last().contains(s("aber nicht übertragen")));
            return;
        }
        QCOMPARE(st.schritte.size(), 1);
        // The step covers all three sources even when only the one open source is written, so this
        // holds for both rows that transfer.
        QCOMPARE(st.schritte[0].size(), 3);
        QCOMPARE(st.abgeschlossen, 1);
        QCOMPARE(st.geladen, 1);
        QCOMPARE(st.meldungen.last(), QStringLiteral("Vorlage von shop.test auf %1 Artikel übertragen. Mit „Alle abfragen“ "
                                                     "prüfen, ob überall Werte ankommen.")
                                          .arg(geschrieben));
    }

    // Nothing open and nobody else set up: no question, only the message.
    // The dialog names an existing source: its values and fields are written there, one undo
    // step over that source alone, the same layout stores the variant again without a question.
    void quelle_aktualisieren() {
        Stand st;
        const qint64 ziel = st.quelle(s("https://www.shop.test/alt"), EINZEL);
        st.datenbank->artikel_variante_merken(ziel, s("Einzelpreis"));
        // Gives the retailer a second source, so the missing question below cannot be explained by
        // the target being alone, as it is in allein(). It must also stay out of the undo step.
        const qint64 andere = st.quelle(s("https://www.shop.test/b"));
        artikelbefehle::Dialogergebnis e;
        e.werte["eigene_nummer"] = "N1";
        e.werte["url"] = "https://www.shop.test/neu";
        e.werte["bezeichnung"] = "Butter <b>x</b>";
        e.werte["faktor"] = 0.5;
        // Reversed order and an added value do not change the layout, so this still matches the
        // fields the source had before.
        e.felder = Json::array({feld("Produktbild", "@image"), feld("Preis", ".preis")});
        e.felder[1]["wert"] = "3,99 €";
        e.aktualisiere_id = ziel;
        const qint64 vorher = st.datenbank->anzahl_artikel();
        st.befehle->_quelle_aktualisieren(e);
        // The count stays the same because the existing row is overwritten and no new one is
        // created.
        QCOMPARE(st.datenbank->anzahl_artikel(), vorher);
        const db::Zeile z = *st.datenbank->artikel(ziel);
        QCOMPARE(db::als_text(z[u"url"]), s("https://www.shop.test/neu"));
        QCOMPARE(db::als_text(z[u"bezeichnung"]), s("Butter <b>x</b>"));
        QCOMPARE(db::als_zahl(z[u"faktor"]).value_or(0), 0.5);
        QCOMPARE(st.schritte, (QList<QList<qint64>>{{ziel}}));
        QCOMPARE(st.abgeschlossen, 1);
        // The order is part of the check: filter lists, table, detail view, then the list of undo
        // steps.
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

    // -1 leaves aktualisiere_id unset, while 0 sets an id that no article has, the database being
    // empty. Both must end without an undo step, a refresh or a message.
    void quelle_aktualisieren_ohne_ziel_data() {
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

    // Unlike in unveraendert(), no earlier fields are passed, so the call reports the stored
    // template. With no other source to transfer to, it asks nothing.
    void allein() {
        Stand st;
        const qint64 id = st.quelle(s("https://www.shop.test/a"), EINZEL);
        st.befehle->_vorlage_verteilen(s("https://www.shop.test/a"), EINZEL, QString(), st.datenbank->artikel(id));
        QVERIFY(st.antworten.gefragt().isEmpty());
        QCOMPARE(st.meldungen, QStringList{s("Gespeichert. Vorlage für shop.test aktualisiert – neue Artikel dieses "
                                             "Händler übernehmen sie automatisch.")});
    }
};

// Generates main(). The moc file has to be included after the class, because a Q_OBJECT class
// defined in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestArtikelbefehle)
#include "test_artikelbefehle.moc"
