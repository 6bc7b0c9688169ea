// Browser profile records: listing, folder names, creation, deletion, renaming, notes, the
// profile of each source and the resolved retailer/profile assignments.
#include "basis/fehler.h"
#include "basis/uhr.h"
#include "bib/datenordner.h"
#include "bib/sprache.h"
#include "db/datenbank.h"

#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using db::Datenbank;
using db::als_text;

namespace {

// Source literals are UTF-8, so umlauts, Chinese names and emoji must go through fromUtf8. s("")
// gives an empty but not null string; rows that need a missing value pass QString() instead.
QString s(const char* t) { return QString::fromUtf8(t); }

using Paare = std::set<std::pair<QString, QString>>;

// Runs `f` and tells whether it threw a database error.
template <typename F>
bool wirft_sql(F f) {
    // Other exception types pass through and fail the running test, so an input error cannot be
    // mistaken for a failure in SQL.
    try {
        f();
    } catch (const db::SqlFehler&) {
        return true;
    }
    return false;
}

}  // namespace

// Qt Test calls init and cleanup around each test function and each data row, so each case starts
// with a new database that holds just the Standard profile. The helpers read and write tables
// directly, which keeps the checks independent of the methods under test.
class TestProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // The clock is not passed to the database, yet creation stamps follow it, so it has to exist
    // before the first profile is created and stay alive as long as db does.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;

    // Inserts an article directly, so the profile name may lack a record, be empty or carry a
    // trailing blank. The commit matters: without it the row would still be pending, and the
    // rollback tests would lose the article itself along with the change they want undone.
    qint64 quelle(const QString& profil) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil) VALUES ('A1', 'https://shop.de/a', ?)",
                           {profil});
        db->con.commit();
        return db->con.letzte_id();
    }
    // Reads the stored column as it is, without the fallback to Standard that profil_von applies.
    QString profil_der_quelle(qint64 id) {
        return als_text(db->con.wert(u"SELECT browserprofil FROM artikel WHERE id = ?", {id}));
    }
    // Standard has a record too, so an untouched database counts 1 and one created profile makes
    // it 2.
    qint64 anzahl_profile() { return *db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM browserprofil")); }
    // Bypasses profil_ordner, which checks the stored value and answers "browser" when there is no
    // record.
    QString ordner_von(const QString& name) {
        return als_text(db->con.wert(u"SELECT ordner FROM browserprofil WHERE name = ?", {name}));
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // The 700 milliseconds are there on purpose: the expected stamp is 08:30:15, so fractions
        // are cut off and not rounded up to 16.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 700)));
        db = std::make_unique<Datenbank>(ordner->datei(s("roaming/test.db")));
    }
    // Runs in the reverse order of init, so the database is closed before the folder that holds
    // its file goes away.
    void cleanup() {
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- creation and folder names -------------------------------------------------------

    void ordnername_data() {
        // Each row gives the name as typed, the name as stored and the derived folder. The stored
        // name loses just its outer blanks; lower case, transliteration and underscores affect the
        // folder alone.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("ordner");
        QTest::newRow("Blanks aussen") << s("  Markt Köln-Süd 2  ") << s("Markt Köln-Süd 2") << s("browser_markt_koeln_sued_2");
        // Umlauts become two letters and ß becomes ss: "ÄRGER über Straße" gives
        // aerger_ueber_strasse.
        QTest::newRow("Umlaute gross") << s("ÄRGER über Straße") << s("ÄRGER über Straße") << s("browser_aerger_ueber_strasse");
        // Replaced characters are not merged: é, blank, & and blank give four underscores between
        // "caf" and "bar". Accented letters other than the German ones are not transliterated.
        QTest::newRow("je Zeichen ein _") << s("Café & Bar") << s("Café & Bar") << s("browser_caf____bar");
        QTest::newRow("Schulung") << s("Schulung – Artikelsuche") << s("Schulung – Artikelsuche") << s("browser_schulung___artikelsuche");
        // The part after "browser_" is cut to 40 characters after transliteration, so ß and ü
        // count as two each. The cut falls behind the comma and the blank, whose two underscores
        // stay at the end.
        QTest::newRow("40 Zeichen") << s("Großmarkt Nürnberg (Frischeabteilung, Filiale Nordost 12)")
                                    << s("Großmarkt Nürnberg (Frischeabteilung, Filiale Nordost 12)")
                                    << s("browser_grossmarkt_nuernberg__frischeabteilung__");
        // Nothing usable remains once the characters are replaced, so the stem is empty and the
        // folder falls back to "neu".
        QTest::newRow("nur Chinesisch") << s("北京市场") << s("北京市场") << s("browser_neu");
        // Names are compared by case, so "standard" is a profile of its own beside Standard and
        // must not share the folder "browser".
        QTest::newRow("klein standard") << s("standard") << s("standard") << s("browser_standard");
        // The emoji takes two UTF-16 units but counts as one character; working on single units
        // would give two underscores.
        QTest::newRow("ausserhalb BMP ein _") << s("a😀b") << s("a😀b") << s("browser_a_b");
        // Full lower casing turns İ into an i followed by a combining dot, and that dot becomes
        // the underscore.
        QTest::newRow("volle Kleinschreibung") << s("İzmir") << s("İzmir") << s("browser_i_zmir");
        // The capital ẞ becomes ss because lower casing runs before transliteration.
        QTest::newRow("grosses Eszett") << s("GROẞ") << s("GROẞ") << s("browser_gross");
        // Leading underscores are dropped: the six characters before C vanish, while the colon and
        // slash after it stay as two underscores, giving c__x.
        QTest::newRow("Pfadzeichen") << s("../..\\C:/x") << s("../..\\C:/x") << s("browser_c__x");
    }
    void ordnername() {
        QFETCH(QString, name);
        QFETCH(QString, gespeichert);
        QFETCH(QString, ordner);
        const db::Antwort a = db->profil_anlegen(name, s("Notiz "));
        QCOMPARE(a, std::make_pair(true, s("Profil „") + gespeichert + s("“ angelegt.")));
        // An open transaction here would mean that the new record is not yet durable.
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(ordner_von(gespeichert), ordner);
        QCOMPARE(db->profil_ordner(gespeichert), ordner);
        // Only single safe folder names come out.
        static const QRegularExpression sicher(s("^browser(_[a-z0-9_-]+)?$"));
        QVERIFY(sicher.match(ordner).hasMatch());
        const auto z = db->con.erste(u"SELECT beschreibung, angelegt_am FROM browserprofil WHERE name = ?", {gespeichert});
        // The note keeps its trailing blank, unlike the name.
        QCOMPARE(als_text((*z)[0]), s("Notiz "));
        QCOMPARE(als_text((*z)[1]), s("2026-03-01T08:30:15"));
    }

    // All three names reduce to the stem markt_a, so the second and third get the suffixes _2 and
    // _3. Two profiles sharing a folder would share their browser data.
    void freie_ordnernamen() {
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        QVERIFY(db->profil_anlegen(s("Markt-A")).first);
        QVERIFY(db->profil_anlegen(s("Markt.A")).first);
        QCOMPARE(ordner_von(s("Markt A")), s("browser_markt_a"));
        QCOMPARE(ordner_von(s("Markt-A")), s("browser_markt_a_2"));
        QCOMPARE(ordner_von(s("Markt.A")), s("browser_markt_a_3"));
        // Deleting the record frees its folder name, so the next profile with that stem takes the
        // unnumbered name again although _2 and _3 are still in use.
        QVERIFY(db->profil_loeschen(s("Markt A")).first);
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        QCOMPARE(ordner_von(s("Markt A")), s("browser_markt_a"));

        // Numbered candidates come from the stem, also when it is empty.
        QVERIFY(db->profil_anlegen(s("北京")).first);
        QVERIFY(db->profil_anlegen(s("上海")).first);
        QVERIFY(db->profil_anlegen(s("広州")).first);
        QCOMPARE(ordner_von(s("北京")), s("browser_neu"));
        // The fallback "neu" serves just the first try. The numbered form is "browser_" plus the
        // empty stem plus "_2", hence the double underscore and not browser_neu_2.
        QCOMPARE(ordner_von(s("上海")), s("browser__2"));
        QCOMPARE(ordner_von(s("広州")), s("browser__3"));
    }

    void anlegen_abgelehnt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("vorhanden") << s("Markt A") << s("Ein Profil namens „Markt A“ gibt es bereits.");
        // The no-break space is trimmed like an ordinary blank, so this name collides with the
        // existing "Markt A" instead of creating a lookalike.
        QTest::newRow("vorhanden mit Blanks") << s(" Markt A\u00a0") << s("Ein Profil namens „Markt A“ gibt es bereits.");
        QTest::newRow("Standard") << s("Standard") << s("Ein Profil namens „Standard“ gibt es bereits.");
        QTest::newRow("nur Blanks") << s(" \t ") << s("Bitte einen Namen angeben.");
        QTest::newRow("fehlt") << QString() << s("Bitte einen Namen angeben.");
    }
    void anlegen_abgelehnt() {
        QFETCH(QString, name);
        QFETCH(QString, meldung);
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        QCOMPARE(db->profil_anlegen(name), std::make_pair(false, meldung));
        // Standard and the "Markt A" created above; the refused call added nothing.
        QCOMPARE(anzahl_profile(), 2);
    }

    // --- listing -------------------------------------------------------------------------

    void liste_reihenfolge_und_zahlen() {
        // Created out of order on purpose. Standard comes first, then the names follow by code
        // point: B (U+0042), a (U+0061), b (U+0062), Ä (U+00C4). A locale-aware sort would give
        // another list.
        for (const char* n : {"b", "Ä", "a", "B"}) QVERIFY(db->profil_anlegen(s(n)).first);
        quelle(s("a"));
        quelle(s("a"));
        quelle(s("Standard"));
        quelle(s(""));  // reads as Standard, but counts for no profile
        const std::vector<db::Zeile> zeilen = db->profile();
        QCOMPARE(zeilen.front().spalten(), (QStringList{s("name"), s("ordner"), s("beschreibung"), s("angelegt_am"), s("artikel")}));
        QStringList namen;
        QList<qint64> zahlen;
        for (const db::Zeile& z : zeilen) {
            // The upper-case key shows that columns are found regardless of case.
            namen << als_text(z[u"NAME"]);
            zahlen << *db::als_ganz(z[u"artikel"]);
        }
        QCOMPARE(namen, (QStringList{s("Standard"), s("B"), s("a"), s("b"), s("Ä")}));
        QCOMPARE(zahlen, (QList<qint64>{1, 0, 2, 0, 0}));
        QCOMPARE(db->profilnamen(), namen);
        QCOMPARE(als_text(zeilen.front()[u"ordner"]), s("browser"));
        QCOMPARE(als_text(zeilen.front()[u"beschreibung"]), s("Ursprüngliche Anmeldungen und Marktauswahl"));
    }

    // A profile is left out of the default list if its folder begins with browser_schulung, its
    // name has the en dash and no source uses it. The second profile fails on the name and the
    // third on the folder, so both stay visible. Passing true lists hidden ones as well.
    void schulungsprofile() {
        QVERIFY(db->profil_anlegen(s("Schulung – Artikelsuche")).first);
        QVERIFY(db->profil_anlegen(s("Schulung - Bindestrich")).first);  // folder browser_schulung..., name without en dash
        // Inserted by SQL because profil_anlegen would derive a browser_schulung folder from this
        // name.
        db->con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Schulung – Fremd', 'browser_fremd')");
        db->con.commit();
        const QStringList alle{s("Standard"), s("Schulung - Bindestrich"), s("Schulung – Artikelsuche"), s("Schulung – Fremd")};
        QCOMPARE(db->profilnamen(true), alle);
        QCOMPARE(db->profilnamen(), (QStringList{s("Standard"), s("Schulung - Bindestrich"), s("Schulung – Fremd")}));
        QCOMPARE(int(db->profile().size()), 3);
        QCOMPARE(int(db->profile(true).size()), 4);

        // A training profile that a source uses is listed like every other.
        quelle(s("Schulung – Artikelsuche"));
        QCOMPARE(db->profilnamen(), alle);
        QCOMPARE(db->profilnamen(true), alle);
    }

    void ordner_ohne_datensatz() {
        QCOMPARE(db->profil_ordner(s("Standard")), s("browser"));
        // An unknown name gets the folder of Standard and no error. That differs from a record
        // with an unusable folder, which throws.
        QCOMPARE(db->profil_ordner(s("gibt es nicht")), s("browser"));
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        QCOMPARE(db->profil_ordner(s("Markt A ")), s("browser"));  // the name is not trimmed
    }

    // Restored backups and imported packages fill the table: a stored folder that could name
    // anything but a profile folder below the data folder is never handed out.
    void gespeicherter_ordner_geprueft_data() {
        QTest::addColumn<QString>("ordner");
        QTest::addColumn<bool>("gueltig");
        QTest::newRow("standard") << s("browser") << true;
        // Hyphens are accepted in stored folders although profil_anlegen itself turns them into
        // underscores.
        QTest::newRow("eigener") << s("browser_markt_a-2") << true;
        QTest::newRow("aufwaerts") << s("../x") << false;
        // The prefix alone proves nothing, so the whole value has to match the pattern.
        QTest::newRow("in vorsilbe versteckt") << s("browser_../../x") << false;
        QTest::newRow("sicherungen") << s("sicherungen") << false;
        QTest::newRow("nur vorsilbe") << s("browser_") << false;
        QTest::newRow("absolut") << s("/tmp/browser_x") << false;
        QTest::newRow("gross") << s("browser_Markt") << false;
        QTest::newRow("schraegstrich") << s("browser_a/b") << false;
        QTest::newRow("rueckstrich") << s("browser_a\\b") << false;
        QTest::newRow("leer") << QString() << false;
    }
    void gespeicherter_ordner_geprueft() {
        QFETCH(QString, ordner);
        QFETCH(bool, gueltig);
        // The static check and the lookup have to agree: what the check accepts comes back
        // unchanged, what it refuses makes profil_ordner throw.
        QCOMPARE(Datenbank::profilordner_gueltig(ordner), gueltig);
        db->con.ausfuehren(u"INSERT INTO browserprofil (name, ordner) VALUES ('Fremd', ?)", {ordner});
        db->con.commit();
        if (gueltig) {
            QCOMPARE(db->profil_ordner(s("Fremd")), ordner);
        } else {
            QVERIFY_THROWS_EXCEPTION(basis::Eingabefehler, db->profil_ordner(s("Fremd")));
        }
    }

    // --- deletion ------------------------------------------------------------------------

    void loeschen_verschiebt_quellen() {
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        const qint64 a = quelle(s("Markt A")), b = quelle(s("Markt A")), c = quelle(s("Markt A"));
        // The trailing blank makes this a different name. Sources are matched exactly, so it must
        // neither be moved nor counted in the 3.
        const qint64 andere = quelle(s("Markt A "));
        QCOMPARE(db->profil_loeschen(s("Markt A")),
                 std::make_pair(true, s("Profil gelöscht. 3 Artikel laufen jetzt über „Standard“.")));
        QVERIFY(!db->con.in_transaktion());
        for (qint64 id : {a, b, c}) QCOMPARE(profil_der_quelle(id), s("Standard"));
        QCOMPARE(profil_der_quelle(andere), s("Markt A "));
        QCOMPARE(anzahl_profile(), 1);

        // A name without a record moves its sources all the same.
        QCOMPARE(db->profil_loeschen(s("Markt A ")),
                 std::make_pair(true, s("Profil gelöscht. 1 Artikel laufen jetzt über „Standard“.")));
        QCOMPARE(profil_der_quelle(andere), s("Standard"));
        QCOMPARE(db->profil_loeschen(s("Geist")),
                 std::make_pair(true, s("Profil gelöscht. 0 Artikel laufen jetzt über „Standard“.")));
    }

    // What creating and deleting answer reaches the window as it stands: in English, English.
    void antworten_englisch_data() {
        QTest::addColumn<QString>("schritt");  // "anlegen NAME" or "loeschen NAME"
        QTest::addColumn<bool>("erfolg");
        QTest::addColumn<QString>("englisch");
        // The step ends in two blanks. The first separates command and name, so the name that
        // arrives is a single blank and counts as missing.
        QTest::newRow("ohne namen") << s("anlegen  ") << false << s("Please enter a name.");
        QTest::newRow("vorhanden") << s("anlegen Markt A") << false << s("A profile named “Markt A” already exists.");
        QTest::newRow("angelegt") << s("anlegen Markt B") << true << s("Profile “Markt B” created.");
        QTest::newRow("standard") << s("loeschen Standard") << false << s("The default profile cannot be deleted.");
        // English needs a singular for 1 and the plural for 0, where the German sentence has the
        // same form for both.
        QTest::newRow("eine quelle") << s("loeschen Markt A") << true
                                     << s("Profile deleted. 1 article now runs through “Standard”.");
        QTest::newRow("keine quelle") << s("loeschen Geist") << true
                                      << s("Profile deleted. 0 articles now run through “Standard”.");
    }
    void antworten_englisch() {
        QFETCH(QString, schritt);
        QFETCH(bool, erfolg);
        QFETCH(QString, englisch);
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        quelle(s("Markt A"));
        // The first word is the command; everything after the first blank is the name, including
        // further blanks as in "Markt A".
        const QString befehl = schritt.section(u' ', 0, 0), name = schritt.section(u' ', 1);
        std::pair<bool, QString> antwort;
        // The database call has to run inside the lambda, since the answer's text is put together
        // during the call. The pair is kept outside so that the success flag can be checked
        // afterwards.
        const auto [text, fehlend] = testbib::in(s("en"), [&] {
            antwort = befehl == u"anlegen" ? db->profil_anlegen(name) : db->profil_loeschen(name);
            return antwort.second;
        });
        QCOMPARE(antwort.first, erfolg);
        QCOMPARE(text, englisch);
        QVERIFY2(fehlend.isEmpty(), qPrintable(fehlend.join(u'\n')));
    }

    void standard_bleibt() {
        const qint64 id = quelle(s("Standard"));
        QCOMPARE(db->profil_loeschen(s("Standard")), std::make_pair(false, s("Das Standardprofil lässt sich nicht löschen.")));
        QCOMPARE(anzahl_profile(), 1);
        QCOMPARE(profil_der_quelle(id), s("Standard"));
        // "Haupt" is free, so the refusal comes from the old name alone.
        QVERIFY(!db->profil_umbenennen(s("Standard"), s("Haupt")));
        QCOMPARE(db->profilnamen(), QStringList{s("Standard")});
    }

    void loeschen_fehler_rollt_zurueck() {
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        const qint64 id = quelle(s("Markt A"));
        // ABORT undoes the failing statement and leaves the transaction open. Sources moved
        // earlier in that transaction therefore stay pending until profil_loeschen rolls back. The
        // trigger is temporary and belongs to this connection.
        db->con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE DELETE ON browserprofil BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        QVERIFY(wirft_sql([&] { db->profil_loeschen(s("Markt A")); }));
        // A later unrelated commit must not make the moved sources durable.
        db->einstellung_setzen(s("irgendwas"), s("1"));
        QCOMPARE(profil_der_quelle(id), s("Markt A"));
        QCOMPARE(anzahl_profile(), 2);
    }

    // --- renaming ------------------------------------------------------------------------

    void umbenennen() {
        QVERIFY(db->profil_anlegen(s("Markt A"), s("Notiz")).first);
        const qint64 id = quelle(s("Markt A"));
        // Time moves on before the rename, so an unchanged angelegt_am shows that renaming does
        // not stamp the record anew.
        uhr->vorspulen(60'000);
        QVERIFY(db->profil_umbenennen(s("Markt A"), s("  Markt B \t")));
        QVERIFY(!db->con.in_transaktion());
        const auto z = db->con.erste(u"SELECT * FROM browserprofil WHERE name = 'Markt B'");
        QVERIFY(z);
        // The folder keeps the stem of the old name; deriving it again would cut the profile off
        // from the browser data it already has.
        QCOMPARE(als_text((*z)[u"ordner"]), s("browser_markt_a"));
        QCOMPARE(als_text((*z)[u"beschreibung"]), s("Notiz"));
        QCOMPARE(als_text((*z)[u"angelegt_am"]), s("2026-03-01T08:30:15"));
        QCOMPARE(profil_der_quelle(id), s("Markt B"));
        QCOMPARE(anzahl_profile(), 2);

        // Letter case only is a change.
        QVERIFY(db->profil_umbenennen(s("Markt B"), s("markt b")));
        QCOMPARE(profil_der_quelle(id), s("markt b"));

        // An old name without a record still renames its sources.
        const qint64 verwaist = quelle(s("Alt"));
        QVERIFY(db->profil_umbenennen(s("Alt"), s("Neu")));
        QCOMPARE(profil_der_quelle(verwaist), s("Neu"));
    }

    void umbenennen_abgelehnt_data() {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::newRow("eigener Name") << s("Markt A") << s("Markt A");
        // The new name is trimmed before it is compared, so this is the same as renaming a profile
        // to itself.
        QTest::newRow("eigener Name mit Blanks") << s("Markt A") << s(" Markt A ");
        QTest::newRow("zu Standard") << s("Markt A") << s("Standard");
        QTest::newRow("zu vorhandenem") << s("Markt A") << s("Markt C");
        QTest::newRow("nur Blanks") << s("Markt A") << s("   ");
        QTest::newRow("fehlt") << s("Markt A") << QString();
        QTest::newRow("Standard umbenennen") << s("Standard") << s("Markt D");
    }
    void umbenennen_abgelehnt() {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        QVERIFY(db->profil_anlegen(s("Markt C")).first);
        // The source uses the old name, so a refused rename that still touched the articles would
        // show up below.
        const qint64 id = quelle(alt);
        QVERIFY(!db->profil_umbenennen(alt, neu));
        QCOMPARE(db->profilnamen(), (QStringList{s("Standard"), s("Markt A"), s("Markt C")}));
        QCOMPARE(profil_der_quelle(id), alt);
    }

    void umbenennen_fehler_rollt_zurueck() {
        QVERIFY(db->profil_anlegen(s("Markt A")).first);
        const qint64 id = quelle(s("Markt A"));
        // Blocks the articles here, where the deletion test blocks the profile record. Neither
        // half of a rename may survive alone, or sources would carry a name that no longer matches
        // their profile.
        db->con.ausfuehren(u"CREATE TEMP TRIGGER sperre BEFORE UPDATE ON artikel BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        QVERIFY(wirft_sql([&] { db->profil_umbenennen(s("Markt A"), s("Markt B")); }));
        db->einstellung_setzen(s("irgendwas"), s("1"));
        QCOMPARE(db->profilnamen(), (QStringList{s("Standard"), s("Markt A")}));
        QCOMPARE(profil_der_quelle(id), s("Markt A"));
    }

    // --- note ----------------------------------------------------------------------------

    void notiz() {
        QVERIFY(db->profil_anlegen(s("Markt A"), s("alt")).first);
        // Blanks and the line break of a note are kept as typed.
        db->profil_notiz_setzen(s("Markt A"), s("  Filiale 12\n"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(als_text(db->con.wert(u"SELECT beschreibung FROM browserprofil WHERE name = 'Markt A'")), s("  Filiale 12\n"));
        // A null note is stored as an empty string. QString treats null and empty as equal in
        // comparisons, so the separate ist_null check is what tells them apart.
        db->profil_notiz_setzen(s("Markt A"), QString());
        QCOMPARE(als_text(db->con.wert(u"SELECT beschreibung FROM browserprofil WHERE name = 'Markt A'")), s(""));
        QVERIFY(!db::ist_null(db->con.wert(u"SELECT beschreibung FROM browserprofil WHERE name = 'Markt A'")));
        db->profil_notiz_setzen(s("Gibt es nicht"), s("x"));  // no error
        QCOMPARE(anzahl_profile(), 2);
    }

    // --- assignment ----------------------------------------------------------------------

    void zuweisen() {
        const qint64 a = quelle(s("Standard")), b = quelle(s("Standard"));
        QCOMPARE(db->artikel_profil_setzen({}, s("Markt A")), 0);
        QVERIFY(!db->con.in_transaktion());
        // The result is the length of the list, not the number of changed rows: a appears twice
        // and 999 does not exist, yet the answer is 3 with one article changed.
        QCOMPARE(db->artikel_profil_setzen({a, a, 999}, s("Markt A")), 3);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(profil_der_quelle(a), s("Markt A"));  // the name needs no record
        QCOMPARE(profil_der_quelle(b), s("Standard"));
    }

    void zuweisen_lange_liste() {
        // A tiny limit on host parameters stands for SQLite's real one.
        sqlite3_limit(db->con.roh(), SQLITE_LIMIT_VARIABLE_NUMBER, 4);
        QList<qint64> ids;
        for (int i = 0; i < 11; ++i) ids << quelle(s("Standard"));
        QCOMPARE(db->artikel_profil_setzen(ids, s("Markt A")), 11);
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(*db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM artikel WHERE browserprofil = 'Markt A'")), 11);

        // A failure in a later part leaves the earlier parts undone as well.
        db->con.ausfuehren(QStringLiteral("CREATE TEMP TRIGGER sperre BEFORE UPDATE ON artikel WHEN old.id = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END").arg(ids[9]));
        QVERIFY(wirft_sql([&] { db->artikel_profil_setzen(ids, s("Markt B")); }));
        db->einstellung_setzen(s("irgendwas"), s("1"));
        // All eleven still on "Markt A" means that one transaction spans all the parts.
        QCOMPARE(*db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM artikel WHERE browserprofil = 'Markt A'")), 11);
    }

    void profil_von_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("profil");
        // Each statement yields one row without touching a table, which lets the column be empty,
        // NULL, missing or spelled differently. Empty, NULL and missing read as Standard; blanks
        // count as a real name.
        QTest::newRow("Name") << s("SELECT 'Markt A' AS browserprofil") << s("Markt A");
        QTest::newRow("leer") << s("SELECT '' AS browserprofil") << s("Standard");
        QTest::newRow("NULL") << s("SELECT NULL AS browserprofil") << s("Standard");
        QTest::newRow("Blanks bleiben") << s("SELECT '  ' AS browserprofil") << s("  ");
        QTest::newRow("ohne Spalte") << s("SELECT 1 AS id") << s("Standard");
        QTest::newRow("Spaltenname gross") << s("SELECT 'X' AS BrowserProfil") << s("X");
    }
    void profil_von() {
        QFETCH(QString, sql);
        QFETCH(QString, profil);
        QCOMPARE(Datenbank::profil_von(*db->con.erste(sql)), profil);
        QCOMPARE(Datenbank::profil_von(db::Zeile()), s("Standard"));
    }

    // --- resolved assignments ------------------------------------------------------------

    void geloeste_lesen_data() {
        QTest::addColumn<QString>("gespeichert");  // "<fehlt>" for no row, "<null>" for NULL
        QTest::addColumn<Paare>("paare");
        QTest::newRow("fehlt") << s("<fehlt>") << Paare{};
        QTest::newRow("NULL") << s("<null>") << Paare{};
        QTest::newRow("leer") << s("") << Paare{};
        QTest::newRow("[]") << s("[]") << Paare{};
        QTest::newRow("kein JSON") << s("kaputt[") << Paare{};
        QTest::newRow("Objekt") << s(R"({"ab": 1})") << Paare{};
        // One malformed entry discards the whole list, so the valid pair before it is lost too.
        QTest::newRow("drei Teile verwerfen alles") << s(R"([["a", "b"], ["c", "d", "e"]])") << Paare{};
        // A string of two characters must not be read as a pair of "a" and "b".
        QTest::newRow("Zeichenkette statt Paar") << s(R"(["ab"])") << Paare{};
        QTest::newRow("Paare") << s(R"([["b.de", "Standard"], ["a.de", "K\u00f6ln"], ["a.de", "K\u00f6ln"]])")
                               << Paare{{s("a.de"), s("Köln")}, {s("b.de"), s("Standard")}};
        QTest::newRow("Zahlen als Text") << s(R"([[1, 2.5]])") << Paare{{s("1"), s("2.5")}};
    }
    void geloeste_lesen() {
        QFETCH(QString, gespeichert);
        QFETCH(Paare, paare);
        // NULL has to be written by SQL, as a QString would be stored as text. With "<fehlt>"
        // neither branch runs and the setting stays absent.
        if (gespeichert == u"<null>")
            db->con.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES ('geloeste_shop_profile', NULL)");
        else if (gespeichert != u"<fehlt>")
            db->einstellung_setzen(s("geloeste_shop_profile"), gespeichert);
        db->con.commit();
        QCOMPARE(db->geloeste_zuordnungen(), paare);
    }

    void geloeste_schreiben() {
        const QString schluessel = s("geloeste_shop_profile");
        // Marked out of order and once twice; the stored text is sorted by the first part, then by
        // the second, without duplicates. The comparison also fixes the exact format, including
        // the blank after each comma.
        db->zuordnung_loesen(s("b"), s("Standard"));
        db->zuordnung_loesen(s("a"), s("Z"));
        db->zuordnung_loesen(s("a"), s("M"));
        db->zuordnung_loesen(s("a"), s("M"));
        QVERIFY(!db->con.in_transaktion());
        QCOMPARE(db->einstellung(schluessel), s(R"([["a", "M"], ["a", "Z"], ["b", "Standard"]])"));
        // Unmarking a pair that is not marked writes the same set again.
        db->zuordnung_loesen(s("c"), s("M"), false);
        QCOMPARE(db->einstellung(schluessel), s(R"([["a", "M"], ["a", "Z"], ["b", "Standard"]])"));
        db->zuordnung_loesen(s("a"), s("Z"), false);
        QCOMPARE(db->geloeste_zuordnungen(), (Paare{{s("a"), s("M")}, {s("b"), s("Standard")}}));
        db->zuordnung_loesen(s("a"), s("M"), false);
        db->zuordnung_loesen(s("b"), s("Standard"), false);
        // Removing the last pair leaves an empty list in the setting.
        QCOMPARE(db->einstellung(schluessel), s("[]"));
    }

    void geloeste_schreiben_escapes() {
        const QString schluessel = s("geloeste_shop_profile");
        db->zuordnung_loesen(s("shop.de"), s("Köln \"Süd\""));
        QCOMPARE(db->einstellung(schluessel), s("[[\"shop.de\", \"K\\u00f6ln \\\"S\\u00fcd\\\"\"]]"));
        // Clears the set so that the next comparison sees just the two new pairs.
        db->zuordnung_loesen(s("shop.de"), s("Köln \"Süd\""), false);
        // Code point order: U+FFFD before U+1F600, although its UTF-16 unit is larger.
        db->zuordnung_loesen(s("x"), s("😀"));
        db->zuordnung_loesen(s("x"), s("\uFFFD"));
        // QString's own order, which the Paare set uses, goes by UTF-16 units and would put the
        // emoji (0xD83D) before 0xFFFD. The written list therefore needs a comparison of its own.
        // The emoji is stored as its two surrogates.
        QCOMPARE(db->einstellung(schluessel), s(R"([["x", "\ufffd"], ["x", "\ud83d\ude00"]])"));
    }

    void geloeste_ersetzt_kaputten_wert() {
        // An entry with one part is unreadable and counts as an empty set, so the next marking
        // replaces the broken value instead of failing on it.
        db->einstellung_setzen(s("geloeste_shop_profile"), s("[[\"a\"]]"));
        db->zuordnung_loesen(s("b.de"), s("Markt A"));
        QCOMPARE(db->einstellung(s("geloeste_shop_profile")), s(R"([["b.de", "Markt A"]])"));
    }
};

// No window is needed, so the test runs without a display. The moc file below is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
