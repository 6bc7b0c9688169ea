// Assigning a market profile to the marked sources: one undo step over their article rows,
// nothing without a choice, and no step left behind when the write fails.

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"
#include "shopbefehle/shopbefehle.h"

#include <QtTest>

#include <memory>

// Lets the optional pass through QVariant as a test data column, so a row can tell "no answer"
// from "an empty answer".
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

class TestProfilZuweisen : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    // Built from the same database as the history above, so both are created after it and released
    // before it.
    std::unique_ptr<shopbefehle::Shopbefehle> befehle;
    QList<qint64> ids;
    // The command reads this through a callback at call time, so a test can change the marking
    // after init().
    QList<qint64> markiert;
    QStringList gemeldet;
    int geladen = 0;

    // COALESCE turns a NULL column into an empty string, so an article without a profile would
    // fail the comparison with "Standard".
    QString profil(qint64 id) {
        return db::als_text(db->con.wert(u"SELECT COALESCE(browserprofil, '') FROM artikel WHERE id = ?", {id}));
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        // One test object serves every test function and data row, so lists and counter would
        // otherwise carry over from the run before.
        ids.clear();
        for (const char* nummer : {"A-1", "A-2", "A-3", "A-4"}) {
            db::Datenbank::NeuerArtikel neu;
            neu.eigene_nummer = s(nummer);
            neu.url = s("https://www.shop-a.test/") + s(nummer);
            ids << db->artikel_anlegen(neu);
        }
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        markiert.clear();
        gemeldet.clear();
        geladen = 0;
        shopbefehle::Shopbefehle::Anbindung a;
        a.markierte_ids = [this] { return markiert; };
        a.meldung = [this](const QString& text) { gemeldet << text; };
        a.tabelle_laden = [this] { ++geladen; };
        // The entry returned here is the handle the command later passes to one of the two
        // callbacks below, to complete the step or drop it.
        a.artikelschritt_merken = [this](const QString& beschreibung, const QList<qint64>& artikel) {
            return schritte->merken(beschreibung, artikel, false, false, true);
        };
        a.schritt_abschliessen = [this](const rueckgaengig::Eintrag& e) { schritte->abschliessen(e); };
        // Takes the entry off the stack directly, by equality; articles are not touched, unlike
        // with zuruecknehmen().
        a.schritt_verwerfen = [this](const rueckgaengig::Eintrag& e) {
            std::erase(schritte->stapel, e);
        };
        befehle = std::make_unique<shopbefehle::Shopbefehle>(*db, std::move(a));
    }
    void cleanup() {
        befehle.reset();
        schritte.reset();
        db.reset();
        ordner.reset();
    }

    // Nothing marked, or only the one profile: the command explains and changes nothing.
    void nichts_zu_waehlen() {
        testbib::Antworten antworten;
        befehle->profil_zuweisen();
        QCOMPARE(gemeldet, QStringList{s("Bitte zuerst Artikel auswählen – etwa über „Alle angezeigten“.")});
        QVERIFY(antworten.gefragt().isEmpty());
        // With an article marked the command gets past the first message; no profile was added
        // here, so it stops at the box instead.
        markiert = {ids[0]};
        befehle->profil_zuweisen();
        // The count spans both calls: the first asked nothing, so the single prompt belongs to the
        // second.
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().front().titel, s("Nur ein Profil vorhanden"));
        QVERIFY(antworten.gefragt().front().text.contains(s("Sie")));
        QVERIFY(!schritte->moeglich());
    }

    void zuweisen_data() {
        QTest::addColumn<std::optional<QString>>("antwort");
        // No value stands for a closed prompt, an empty string for a confirmed but empty choice;
        // both must leave the articles and the history alone.
        QTest::newRow("abgebrochen") << std::optional<QString>();
        QTest::newRow("leer gewählt") << std::optional<QString>(QString());
        QTest::newRow("Lager gewählt") << std::optional<QString>(s("Lager"));
    }
    void zuweisen() {
        QFETCH(std::optional<QString>, antwort);
        // A second profile is needed, or the command would end at the "Nur ein Profil vorhanden"
        // box before asking.
        QVERIFY(db->profil_anlegen(s("Lager")).first);
        // The fourth article stays unmarked as a control: it must keep "Standard" while the other
        // three change.
        markiert = {ids[0], ids[1], ids[2]};
        testbib::Antworten antworten;
        antworten.auswahl(antwort);
        befehle->profil_zuweisen();
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().front();
        QCOMPARE(frage.titel, s("Markt / Profil zuweisen"));
        QCOMPARE(frage.text, s("Welches Profil sollen die 3 markierten Artikel verwenden?"));
        QCOMPARE(frage.knoepfe, (QStringList{s("Standard"), s("Lager")}));
        QCOMPARE(frage.vorgabe_knopf, 0);
        if (!antwort || antwort->isEmpty()) {
            QVERIFY(!schritte->moeglich());
            QVERIFY(gemeldet.isEmpty());
            QCOMPARE(profil(ids[0]), s("Standard"));
            return;
        }
        for (int i = 0; i < 3; ++i) QCOMPARE(profil(ids[i]), s("Lager"));
        QCOMPARE(profil(ids[3]), s("Standard"));
        QCOMPARE(gemeldet, QStringList{s("3 Artikel laufen jetzt über das Profil „Lager“.")});
        QCOMPARE(geladen, 1);
        QCOMPARE(schritte->naechste_beschreibung(), s("Profil „Lager“ für 3 Artikel gesetzt"));
        // One call must bring back all three articles, which proves the assignment was recorded as
        // a single step.
        QCOMPARE(schritte->zuruecknehmen(), s("Profil „Lager“ für 3 Artikel gesetzt"));
        for (qint64 id : ids) QCOMPARE(profil(id), s("Standard"));
    }

    // A failed write leaves no step that would take back the one before it.
    void schreibfehler() {
        QVERIFY(db->profil_anlegen(s("Lager")).first);
        // A completed earlier step on another article gives the stack something to lose if the
        // failing command removed too much.
        const auto vorher = schritte->merken(s("Vorher"), QList<qint64>{ids[3]});
        schritte->abschliessen(vorher);
        // Only updates of the profile column fail, so other writes still work and the error comes
        // from the assignment itself.
        db->con.ausfuehren(u"CREATE TRIGGER sperre BEFORE UPDATE OF browserprofil ON artikel "
                           u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        // SQLite rolls back schema changes too; once committed, the trigger survives a rollback
        // after the failed write.
        db->con.commit();
        markiert = {ids[0]};
        testbib::Antworten antworten;
        antworten.auswahl(s("Lager"));
        QVERIFY_THROWS_EXCEPTION(std::exception, befehle->profil_zuweisen());
        // Comparing the whole stack catches both faults: a leftover entry of the failed command
        // and a missing earlier one.
        QCOMPARE(schritte->stapel, std::vector<rueckgaengig::Eintrag>{vorher});
        QVERIFY(gemeldet.isEmpty());
        QCOMPARE(profil(ids[0]), s("Standard"));
    }
};

QTEST_MAIN(TestProfilZuweisen)
#include "test_profil_zuweisen.moc"
