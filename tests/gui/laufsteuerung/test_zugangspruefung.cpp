// Shop access problems of the run control: problems from the sources' last status, the access
// dialog and the shop windows it opens, the report after a run, and the start-up access check
// (pairs and samples, its run, the judgement of each reading, its end, notice and cancel).
#include "ablage/ablage.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "db/datenbank.h"
#include "db/domain.h"
#include "db/feldliste.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/laufsteuerung.h"
#include "shopzugang/shopzugang.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/scheinlauf.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <random>

using basis::Json;
using db::Datenbank;
using db::Wert;
using laufsteuerung::Laufsteuerung;
using laufsteuerung::Zugangsproblem;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
// Returned by value, so u8(x).c_str() stays valid only up to the end of the full expression. The
// calls below use it directly as an argument; a pointer kept from it in a variable would dangle.
std::string u8(const QString& t) { return t.toStdString(); }
// A value that is not a string, such as a number or JSON null, comes back as an empty string. A
// comparison with an empty string therefore cannot tell a null value from an empty one.
QString q(const Json& j) { return j.is_string() ? QString::fromStdString(j.get<std::string>()) : QString(); }

// The dialog texts are compared in full, so any rewording in the run control has to be repeated
// here. This one takes precedence when a call is flagged both as start-up check and as after a
// run; see dialog_arten.
const char* const TEXT_START = "Die Startprüfung hat erkannt, dass eine Anmeldung abgelaufen ist oder eine Marktauswahl fehlt.";
const char* const TEXT_NACH_LAUF =
    "Kelvaro hat eine abgelaufene Anmeldung oder fehlende Marktauswahl erkannt. Die übrigen Artikel dieser Profile "
    "wurden nicht unnötig geladen.";
const char* const TEXT_VORHER =
    "Für diese Profile ist noch ein Zugangsproblem gespeichert. Öffnen Sie die Anmeldung oder prüfen Sie den Zugang "
    "erneut.";
// Expected at the foot of the dialog's informative text, after the bullet lines and one blank
// line.
const char* const HINWEIS_UNTEN =
    "Im Händlerfenster anmelden und danach „Zugang bestätigen“ klicken. Eine Zuweisung anderer Artikel ist dafür "
    "nicht nötig.";
const char* const MELDUNG_OEFFNEN =
    "Bitte anmelden bzw. den Markt wählen, im Händlerfenster „Zugang bestätigen“ klicken und danach die Preise "
    "erneut aktualisieren.";
// The tray text is one string with its heading in the first line; the title of the notice is the
// program name instead.
const char* const ABLAGE_TEXT =
    "Anmeldung erforderlich\nMindestens ein Händlerprofil muss erneut angemeldet oder einem Markt zugeordnet werden.";

// One tray notice with every argument it was given, so that the tests can check the symbol and the
// display time as well as the words.
struct Nachricht {
    QString titel;
    QString text;
    QSystemTrayIcon::MessageIcon symbol;
    int dauer_ms;
};

// Records tray notices instead of showing them. The other overrides do nothing, and the tray
// reports itself as visible, so whether a notice arrives depends on the control and on mit_ablage.
class FalscheAblage final : public ablage::Ablage {
public:
    using Ablage::Ablage;
    QList<Nachricht> nachrichten;
    void tooltip_setzen(const QString&) override {}
    void zeigen() override {}
    void verbergen() override {}
    bool sichtbar() const override { return true; }
    void nachricht(const QString& titel, const QString& text, QSystemTrayIcon::MessageIcon symbol,
                   int dauer_ms) override {
        nachrichten.append({titel, text, symbol, dauer_ms});
    }

protected:
    void menue_anbinden(QMenu*) override {}
};

// Keeps the whole box as asked, with roles and default, and answers from a script.
class Boxaufzeichner final : public rueckfrage::Dienst {
public:
    // Registers itself as the service for all question boxes, and the destructor takes it out
    // again. It has to live on the stack of the test that uses it: while it exists no real box
    // opens, and afterwards no pointer to it is left behind.
    Boxaufzeichner() { rueckfrage::dienst_setzen(this); }
    ~Boxaufzeichner() override { rueckfrage::dienst_setzen(nullptr); }
    QList<rueckfrage::Meldung> boxen;
    QList<QWidget*> eltern;
    // The position of the button to press, counted from 0 in the order of eigene_knoepfe. The
    // preset -1 means the box was closed without a button, which the access dialog takes as
    // "spaeter".
    int antwort = -1;
    // Plain messages are answered with Ok and not recorded, so boxen counts only boxes that offer
    // a choice of their own buttons.
    QMessageBox::StandardButton meldung(QWidget*, const rueckfrage::Meldung&) override { return QMessageBox::Ok; }
    int meldung_wahl(QWidget* e, const rueckfrage::Meldung& m) override {
        boxen.append(m);
        eltern.append(e);
        return antwort;
    }
    // The remaining questions answer as if the user had cancelled: no text, no selection, an empty
    // path or no action.
    std::optional<QString> text_eingabe(QWidget*, const rueckfrage::Eingabe&) override { return std::nullopt; }
    std::optional<QString> auswahl(QWidget*, const rueckfrage::Auswahl&) override { return std::nullopt; }
    QString datei_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QStringList dateien_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString datei_speichern(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QString ordner_waehlen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
    QAction* menue(QMenu*, const QPoint&) override { return nullptr; }
    bool desktop_oeffnen(const QUrl&) override { return false; }
};

// Builds a problem with the four keys domain, profil, url and grund. The preset reason is only
// filler for tests that compare domain, profile or address; those that need an entry without a key
// build the object by hand.
Json problem(const char* domain, const char* profil, const char* url = "", const char* grund = "x") {
    return Json{{"domain", domain}, {"profil", profil}, {"url", url}, {"grund", grund}};
}

// The page record with the given page facts.
Json seitenrecord(const char* seitenstatus, bool login_sichtbar = false, bool konto = false) {
    // This record describes the page and not a field, which its feld_id marks. Its own status is
    // "ok" with a null number, and that must not count as a price read: the row "nur Seitenrecord
    // ok" in auswertung_data relies on it.
    return Json{{"feld_id", "__aktion__"}, {"status", "ok"}, {"wert", ""}, {"zahl", nullptr},
                {"waehrung", nullptr}, {"ausweichweg", ""}, {"seitenstatus", seitenstatus},
                {"login_sichtbar", login_sichtbar}, {"konto_angemeldet", konto}};
}

}  // namespace

// Plays the frame around one Laufsteuerung. Each test gets a new data folder, clock, database,
// window and control from init(), and steers the control through the members handed over in
// steuerung_bauen(). Runs come from a factory of fake runs, so a test sends results and the end of
// a run itself by emitting the signals, and moves timers by advancing the clock.
class TestZugangspruefung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    // Stands still unless a test advances it. That makes retry times exact to the millisecond and
    // gives stored entries a known time.
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<Datenbank> db;
    std::unique_ptr<QWidget> fenster;
    std::unique_ptr<QLabel> meldung;
    std::unique_ptr<FalscheAblage> ablage;
    // Holds raw pointers to members of this class, some of them declared further down and so
    // destroyed earlier than this one. cleanup() therefore resets it explicitly before anything
    // else.
    std::unique_ptr<Laufsteuerung> steuerung;
    testbib::Scheinlauffabrik fabrik;

    // What the frame would be.
    QPointer<QObject> preislauf;
    // A QPointer, so it turns null by itself when the run is deleted. The control writes it when a
    // check starts or ends; some tests put an unrelated QObject in to make a check look busy.
    QPointer<QObject> checklauf;
    // Problems whose notice waits for the window to be shown again. The control fills and empties
    // this list through the pointer it got.
    std::vector<Json> ausstehend;
    bool still = false;
    bool mit_ablage = true;
    bool shopfenster = false;
    bool shopseite = false;
    int shopliste_geladen = 0;
    QList<std::pair<QString, QString>> shopfenster_geoeffnet;

    // Can be called again within a test to replace the control. That is needed after changing
    // still, which is handed over as a value, whereas mit_ablage, shopfenster and shopseite are
    // read through lambdas at each call and take effect at once. The factory is replaced too, so
    // its count of runs made starts again at zero.
    void steuerung_bauen() {
        laufsteuerung::Anbindung a;
        a.db = db.get();
        a.fenster = fenster.get();
        // The address of the QPointer is passed, not the run: the control stores its current run
        // there, and a test can read it or overwrite it to pretend that another run is going.
        a.lauf = &preislauf;
        a.zugangscheck_lauf = &checklauf;
        a.ausstehende_zugangsprobleme = &ausstehend;
        a.still = still;
        a.meldung = meldung.get();
        // Asked anew each time a notice is due. With mit_ablage false it gives null, which is the
        // case of a desktop without a tray.
        a.ablage = [this]() -> ablage::Ablage* { return mit_ablage ? ablage.get() : nullptr; };
        a.shop_fenster_zeigen = [this](const QString& profil, const QString& url) {
            shopfenster_geoeffnet.append({profil, url});
        };
        a.shopfenster_offen = [this] { return shopfenster; };
        a.shopseite_gezeigt = [this] { return shopseite; };
        a.shopliste_laden = [this] { ++shopliste_geladen; };
        steuerung = std::make_unique<Laufsteuerung>(a);
        fabrik = testbib::Scheinlauffabrik();
        fabrik.installieren(*steuerung);
    }

    // Writes the row with plain SQL so that a test can choose the last status and reading time
    // freely. An empty profile is stored as it stands and later counts as "Standard". By default
    // the source also gets a price field, because without a field that has a selector it could
    // give no posting.
    qint64 quelle(const char* url, const char* profil, const char* status = "ok", const char* pruefung = "",
                  bool mit_preisfeld = true) {
        db->con.ausfuehren(
            u"INSERT INTO artikel (eigene_nummer, url, browserprofil, letzter_status, letzte_pruefung) "
            u"VALUES (?, ?, ?, ?, ?)",
            {s("N") + QString::number(qrand_++), s(url), s(profil), s(status), s(pruefung)});
        // Read before feld() is called, since that inserts a row of its own and the last id would
        // then be the field's.
        const qint64 id = db->con.letzte_id();
        if (mit_preisfeld) feld(id, "Preis", ".preis", true);
        // A worker reads the store through its own connection and sees only committed rows. An
        // open transaction would also push the choice of postings back onto the window, as
        // nebenher_nicht_bei_offener_schreibarbeit shows.
        db->con.commit();
        return id;
    }
    qint64 feld(qint64 artikel_id, const char* name, const char* selektor, bool ist_preis) {
        // The number of fields already there becomes the sort position, so fields keep the order
        // of the calls: the first gets 0, the second 1. lesefeld depends on that order.
        const qint64 n = db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ?", {artikel_id})).value_or(0);
        db->con.ausfuehren(
            u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung, letzter_status) "
            u"VALUES (?, ?, ?, '', ?, ?, 'neu')",
            {artikel_id, s(name), s(selektor), qint64(ist_preis ? 1 : 0), n});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    // Replaces the whole access store. The JSON is keyed by domain, then by profile folder, with
    // "browser" for the profile "Standard".
    void speichern(const char* json) { db->einstellung_setzen(shopzugang::SHOPZUGANG_EINSTELLUNG, s(json)); }
    Json gespeichert() { return shopzugang::_shopzugaenge_laden(db.get()); }
    QString status_von(const char* domain, const char* profil) {
        return shopzugang::_shopzugang_rohstatus(*db, s(domain), s(profil));
    }
    // The run made last, or null if none was made or it has been deleted. Once a second run is
    // made this no longer reaches the first, so tests that need both keep their own QPointer.
    testbib::Scheinlauf* lauf() { return fabrik.letzter.data(); }
    // The postings of the last run as (address, profile, read field name).
    QStringList posten_kurz() {
        // Only the first field of a posting is shown, which is enough because lauf_und_posten
        // checks that each posting of a check carries exactly one.
        QStringList liste;
        if (!lauf()) return liste;
        for (const Json& p : lauf()->werte.posten)
            liste << q(p["artikel"]["url"]) + u'|' + q(p["profil"]) + u'|' + q(p["felder"][0]["name"]);
        return liste;
    }
    // Starts a check over the stored sources; the fake run is then the check's run.
    void check_starten() {
        // For a choice made directly on the window, since the run must exist as soon as the call
        // returns. Where posten_nebenher_ab sends the choice to a worker, the tests call
        // _zugang_startpruefung() themselves and then antwort_abwarten().
        steuerung->_zugang_startpruefung();
        QVERIFY(lauf());
        QCOMPARE(lauf()->gestartet, 1);
    }
    // Applies the frame's deferred deletions.
    static void loeschungen() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A store as users have it, of a few thousand sources: retailers with and without a stored
    // login, the two wholesalers, three profiles (one named by an empty field), statuses and
    // reading times with ties, sources whose fields have no selector or no price field. The
    // access store knows pairs in every status, one under a related name and one unknown folder.
    // Gives the number of sources written.
    int grosser_bestand() {
        // The entries and the sources overlap only in part. shop-x.de is stored but has no source,
        // and shop-e.de has sources but no entry, so neither may appear in the check. The folder
        // browser_weg belongs to no profile that init() creates.
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"},"browser_markt_nord":{"status":"problem"}},)"
                  R"("www.shop-b.de":{"browser_markt_sued":{"status":"angemeldet"},"browser":{"status":"unterwegs"}},)"
                  R"("shop-c.de":{"browser":{"status":"problem"},"browser_weg":{"status":"geprueft"}},)"
                  R"("shop-d.de":{"browser_markt_nord":{"status":"angemeldet"},"browser":{"status":"geprueft"}},)"
                  R"("shop.metro.de":{"browser":{"status":"angemeldet"}},)"
                  R"("selgros.de":{"browser_markt_sued":{"status":"problem"}},)"
                  R"("shop-x.de":{"browser":{"status":"geprueft"}}})");
        // The lengths of these four arrays are repeated as plain numbers in the wahl() calls
        // below. An entry added here without raising its number would not be picked, and a number
        // too high would read past the end.
        const char* const domains[] = {"https://www.shop-a.de", "https://shop-a.de",  "https://www.shop-b.de",
                                       "https://shop-c.de",     "https://shop-d.de",  "https://www.shop-e.de",
                                       "https://www.metro.de",  "https://selgros.de", "https://www.selgros.de"};
        const char* const profile[] = {"", "Standard", "Markt Nord", "Markt Süd"};
        const char* const status[] = {"ok", " OK ", "Timeout", "Anmeldung/Sitzung abgelaufen", "neu"};
        // One time appears twice so that ties are frequent: two draws out of five give
        // 2026-02-01T08:00:00. Ties are where two ways of choosing would most easily pick
        // different samples.
        const char* const zeiten[] = {"", "2026-02-01T08:00:00", "2026-02-01T08:00:00", "2026-02-20T07:30:00",
                                      "2025-12-24T18:00:00"};
        // A fixed seed gives the same store in every run, so a difference between the two choices
        // can be reproduced.
        std::mt19937 zufall(158);
        // Takes the remainder of the raw generator output instead of a standard distribution. The
        // C++ standard fixes the output of mt19937 but leaves the distributions to the library, so
        // this way each platform draws the same store.
        const auto wahl = [&zufall](int n) { return int(zufall() % unsigned(n)); };
        const int anzahl = 3000;
        for (int i = 0; i < anzahl; ++i) {
            // The draws happen inside a braced list, which C++ evaluates from left to right.
            // Domain, profile, status and time are therefore drawn in a fixed order; moved into
            // ordinary function arguments, that order would be open.
            db->con.ausfuehren(
                u"INSERT INTO artikel (eigene_nummer, url, browserprofil, letzter_status, letzte_pruefung) "
                u"VALUES (?, ?, ?, ?, ?)",
                {QStringLiteral("G%1").arg(i), QStringLiteral("%1/p/%2").arg(s(domains[wahl(9)])).arg(i),
                 s(profile[wahl(4)]), s(status[wahl(5)]), s(zeiten[wahl(5)])});
            const qint64 id = db->con.letzte_id();
            // 0: no field; 1: fields without a selector only; 2: a name field, no price;
            // 3: a price field after a name field; 4: a price field without selector first.
            const int art = wahl(5);
            // Inserts without a commit, unlike feld(). With thousands of sources, one commit after
            // the loop avoids a separate transaction for each row.
            const auto neues_feld = [&](const char* name, const char* selektor, bool preis, int stelle) {
                db->con.ausfuehren(
                    u"INSERT INTO feld (artikel_id, name, selektor, selektor_alt, ist_preis, sortierung, "
                    u"letzter_status) VALUES (?, ?, ?, '', ?, ?, 'neu')",
                    {id, s(name), s(selektor), qint64(preis ? 1 : 0), qint64(stelle)});
            };
            // A selector of one blank counts as no selector, so this source is unusable although
            // it has a price field.
            if (art == 1) neues_feld("Preis", " ", true, 0);
            if (art == 2) neues_feld("Name", "h1", false, 0);
            if (art == 3) {
                neues_feld("Name", "h1", false, 0);
                neues_feld("Preis", ".preis", true, 1);
            }
            // The first price field has no selector, so the choice has to go on to "Aktion"
            // instead of giving the source up.
            if (art == 4) {
                neues_feld("Preis", "", true, 0);
                neues_feld("Aktion", ".aktion", true, 1);
            }
        }
        // Must come before the count is returned: the caller then lets a worker read the same file
        // over another connection.
        db->con.commit();
        return anzahl;
    }

    // Holds the pool's only thread until released, so a worker's task waits where the test wants.
    struct Poolhalt {
        QThreadPool* pool = QThreadPool::globalInstance();
        int vorher = 0;
        // Starts with no permits, so the task that acquires it blocks until freigeben() or the
        // destructor releases one.
        QSemaphore halten;
        // Waits for earlier tasks first, then cuts the pool to one thread and occupies it.
        // Whatever the control hands to the pool afterwards stays in the queue, and the test can
        // act during a choice that has been requested but not yet carried out.
        Poolhalt() {
            pool->waitForDone();
            vorher = pool->maxThreadCount();
            pool->setMaxThreadCount(1);
            pool->start([this] { halten.acquire(); });
        }
        void freigeben() { halten.release(); }
        // Releases once more even if freigeben() was called. After a failed QVERIFY the block is
        // left early, and without this release waitForDone() would hang; a surplus permit does no
        // harm. Waiting also ensures that the blocking task has finished with the semaphore before
        // it is destroyed.
        ~Poolhalt() {
            halten.release();
            pool->waitForDone();
            pool->setMaxThreadCount(vorher);
        }
    };
    // Waits for the worker's answer and takes it.
    void antwort_abwarten() {
        // Ends at once when the control is gone, as in the case "weg". After a cancel the flag may
        // already be down while the task still runs, so the pool is drained as well and the posted
        // events are delivered. Only then would a late answer have had its chance to start
        // something wrongly.
        QVERIFY(QTest::qWaitFor([this] { return !steuerung || !steuerung->startpruefung_waehlt(); }, 30000));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // A running counter and not a random number: it gives the own numbers N1, N2 and so on. It is
    // not set back between tests.
    int qrand_ = 1;

private slots:
    // Runs before each test and before each data row. All flags are set back before
    // steuerung_bauen(), because the control takes the value of still at that moment.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        // Entries written during a check carry this time; auswertung expects it as
        // 2026-03-01T08:00:00.
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
        db = std::make_unique<Datenbank>();
        QVERIFY(db->profil_anlegen(s("Markt Nord")).first);  // folder browser_markt_nord
        // The umlaut is spelled out in the folder name, which is why the stored JSON in these
        // tests uses browser_markt_sued for this profile.
        QVERIFY(db->profil_anlegen(s("Markt Süd")).first);
        fenster = std::make_unique<QWidget>();
        // The starting text is a marker: a test that still finds "Bereit." knows that the control
        // wrote nothing to the status line.
        meldung = std::make_unique<QLabel>(s("Bereit."));
        ablage = std::make_unique<FalscheAblage>();
        still = false;
        mit_ablage = true;
        shopfenster = false;
        shopseite = false;
        shopliste_geladen = 0;
        shopfenster_geoeffnet.clear();
        ausstehend.clear();
        preislauf = nullptr;
        checklauf = nullptr;
        steuerung_bauen();
    }
    // The control goes first because it points to everything else. The window goes next and takes
    // the fake runs with it, as they are its children. Then the pending deletions are carried out,
    // while the tray, the label and the database still exist.
    void cleanup() {
        steuerung.reset();
        fenster.reset();
        loeschungen();
        ablage.reset();
        meldung.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // ---------------------------------------------------------------- problems from sources

    void probleme_aus_artikeln() {
        const qint64 a = quelle("https://www.shop-a.de/p/1", "Markt Nord", "Anmeldung/Sitzung abgelaufen");
        const qint64 b = quelle("https://shop-a.de/p/2", "Markt Nord", "Anmeldung/Sitzung abgelaufen");
        const qint64 c = quelle("https://www.shop-a.de/p/3", "", "Zugriff verweigert (Access Denied)");
        const qint64 d = quelle("https://www.shop-b.de/p/4", "Markt Süd", "ok");
        // A price place that was not found is a reading problem and not an access problem, so this
        // source must give no entry.
        const qint64 e = quelle("https://www.shop-c.de/p/5", "Markt Süd", "Preisstelle nicht gefunden");
        std::vector<std::optional<Json>> artikel;
        // The list holds a missing entry at its start and a JSON null at its end. Both have to be
        // skipped without disturbing the order of the others.
        artikel.push_back(std::nullopt);
        for (qint64 id : {a, b, d, c, e}) artikel.push_back(db::feld_als_json(*db->artikel(id)));
        artikel.push_back(Json(nullptr));

        const std::vector<Zugangsproblem> p = steuerung->_zugangsprobleme_aus_artikeln(artikel);
        QCOMPARE(int(p.size()), 2);
        // The address comes from the first source of the pair in list order, so /p/1 is kept and
        // /p/2 adds nothing.
        QCOMPARE(p[0], (Json{{"domain", "shop-a.de"}, {"profil", "Markt Nord"}, {"url", "https://www.shop-a.de/p/1"},
                             {"grund", "Anmeldung/Sitzung abgelaufen"}}));
        QCOMPARE(q(p[1]["profil"]), s("Standard"));
        QCOMPARE(q(p[1]["grund"]), s("Zugriff verweigert (Access Denied)"));
        QCOMPARE(q(p[1]["url"]), s("https://www.shop-a.de/p/3"));
        QVERIFY(steuerung->_zugangsprobleme_aus_artikeln({}).empty());
    }

    // ---------------------------------------------------------------- the access dialog

    void dialog_leer() {
        testbib::Antworten antworten;
        // With nothing to report the answer is "weiter" whatever the flags, so a caller can go on
        // without checking for an empty list first.
        QCOMPARE(steuerung->_zugangsdialog({}), s("weiter"));
        QCOMPARE(steuerung->_zugangsdialog({}, true, true), s("weiter"));
        QVERIFY(antworten.gefragt().isEmpty());
    }

    void dialog_arten_data() {
        QTest::addColumn<bool>("nach_lauf");
        QTest::addColumn<bool>("startpruefung");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("knoepfe");
        const QStringList drei{s("Anmeldung öffnen"), s("Zugang erneut prüfen"), s("Später")};
        const QStringList zwei{s("Anmeldung öffnen"), s("Später")};
        QTest::newRow("vor dem Lauf") << false << false << s(TEXT_VORHER) << drei;
        QTest::newRow("nach dem Lauf") << true << false << s(TEXT_NACH_LAUF) << zwei;
        QTest::newRow("Startprüfung") << false << true << s(TEXT_START) << drei;
        // The two flags act separately: the start-up flag decides the text, the after-run flag
        // removes the button for checking again. With both set, the start-up text therefore
        // appears with two buttons.
        QTest::newRow("beide") << true << true << s(TEXT_START) << zwei;
    }
    void dialog_arten() {
        QFETCH(bool, nach_lauf);
        QFETCH(bool, startpruefung);
        QFETCH(QString, text);
        QFETCH(QStringList, knoepfe);
        Boxaufzeichner box;
        // The first and third entries differ only in their address, which the dialog does not
        // show, so they would give the same line twice. The second has neither domain nor profile
        // and tests the replacement words.
        const std::vector<Zugangsproblem> liste{problem("shop-a.de", "Markt Nord", "https://shop-a.de/1"),
                                                problem("", "", "https://x.de/2"),
                                                problem("shop-a.de", "Markt Nord", "https://shop-a.de/3"),
                                                problem("shop-b.de", "Standard")};
        QCOMPARE(steuerung->_zugangsdialog(liste, nach_lauf, startpruefung), s("spaeter"));
        QCOMPARE(box.boxen.size(), 1);
        const rueckfrage::Meldung& m = box.boxen[0];
        QCOMPARE(box.eltern[0], fenster.get());
        QCOMPARE(m.art, rueckfrage::Art::warnung);
        QCOMPARE(m.titel, s("Anmeldung erforderlich"));
        QCOMPARE(m.text, text);
        // Duplicate lines once, the empty domain and profile replaced.
        QCOMPARE(m.informativ, s("• shop-a.de · Markt Nord\n• Händler · Standard\n• shop-b.de · Standard\n\n") +
                                   s(HINWEIS_UNTEN));
        QStringList texte;
        for (const rueckfrage::Knopf& k : m.eigene_knoepfe) texte << k.text;
        QCOMPARE(texte, knoepfe);
        // The roles matter beyond the look of the box: the single reject button is the one Escape
        // picks, as dialog_escape checks on a real box.
        QCOMPARE(m.eigene_knoepfe.first().rolle, QMessageBox::AcceptRole);
        QCOMPARE(m.eigene_knoepfe.last().rolle, QMessageBox::RejectRole);
        if (knoepfe.size() == 3) QCOMPARE(m.eigene_knoepfe[1].rolle, QMessageBox::ActionRole);
        // Position 0 is "Anmeldung öffnen", so the Enter key leads to the login.
        QCOMPARE(m.eigene_vorgabe, 0);
        QVERIFY(shopfenster_geoeffnet.isEmpty());
        QCOMPARE(meldung->text(), s("Bereit."));
    }

    // The same position means different things in the two forms. With three buttons, 1 is "Zugang
    // erneut prüfen" and gives "weiter"; after a run there are only two, and 1 is "Später".
    void dialog_antworten_data() {
        QTest::addColumn<bool>("nach_lauf");
        QTest::addColumn<int>("wahl");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("öffnen") << false << 0 << s("oeffnen");
        QTest::newRow("erneut prüfen") << false << 1 << s("weiter");
        QTest::newRow("später") << false << 2 << s("spaeter");
        QTest::newRow("geschlossen") << false << -1 << s("spaeter");
        QTest::newRow("nach Lauf öffnen") << true << 0 << s("oeffnen");
        QTest::newRow("nach Lauf später") << true << 1 << s("spaeter");
        QTest::newRow("nach Lauf geschlossen") << true << -1 << s("spaeter");
    }
    void dialog_antworten() {
        QFETCH(bool, nach_lauf);
        QFETCH(int, wahl);
        QFETCH(QString, antwort);
        testbib::Antworten antworten;
        antworten.knopf_nummer(wahl);
        // Three problems but two profiles. Opening gives one window for each profile with the
        // address of its first problem: "Standard" opens shop-a.de/1 and drops shop-b.de/2, while
        // "Markt Nord" opens shop-b.de/3.
        const std::vector<Zugangsproblem> liste{problem("shop-a.de", "Standard", "https://shop-a.de/1"),
                                                problem("shop-b.de", "Standard", "https://shop-b.de/2"),
                                                problem("shop-b.de", "Markt Nord", "https://shop-b.de/3")};
        QCOMPARE(steuerung->_zugangsdialog(liste, nach_lauf), antwort);
        QCOMPARE(antworten.gefragt().size(), 1);
        if (antwort == s("oeffnen")) {
            QCOMPARE(shopfenster_geoeffnet, (QList<std::pair<QString, QString>>{{s("Standard"), s("https://shop-a.de/1")},
                                                                                  {s("Markt Nord"), s("https://shop-b.de/3")}}));
            QCOMPARE(meldung->text(), s(MELDUNG_OEFFNEN));
        } else {
            QVERIFY(shopfenster_geoeffnet.isEmpty());
            QCOMPARE(meldung->text(), s("Bereit."));
        }
    }

    // Escape on the real box picks the one reject button.
    void dialog_escape() {
        testbib::Antworten antworten;
        // No answer is scripted here, so the box counts as unanswered and is closed by Escape.
        QCOMPARE(steuerung->_zugangsdialog({problem("shop-a.de", "Standard")}, false, true), s("spaeter"));
        QCOMPARE(antworten.unbeantwortet(), 1);
        QVERIFY(shopfenster_geoeffnet.isEmpty());
    }

    void fenster_je_profil() {
        Json ohne_url = Json{{"domain", "shop-c.de"}, {"profil", "Markt Nord"}};
        Json ohne_profil = Json{{"domain", "shop-d.de"}, {"url", "https://shop-d.de/9"}};
        // An empty profile and a missing one both count as "Standard", so the first, second and
        // last entries share one window.
        steuerung->_zugangsfenster_oeffnen({problem("shop-a.de", "", "https://shop-a.de/1"),
                                             problem("shop-b.de", "Standard", "https://shop-b.de/2"), ohne_url,
                                             problem("shop-e.de", "Markt Nord", "https://shop-e.de/4"), ohne_profil});
        // The first entry of a profile decides even when it has no address: "Markt Nord" opens
        // with an empty one although shop-e.de further down could supply it.
        QCOMPARE(shopfenster_geoeffnet, (QList<std::pair<QString, QString>>{{s("Standard"), s("https://shop-a.de/1")},
                                                                              {s("Markt Nord"), s("")}}));
    }

    // ---------------------------------------------------------------- after a run

    void nach_lauf_dialog() {
        testbib::Antworten antworten;
        steuerung->_zugangsprobleme_nach_lauf_anzeigen({});
        QVERIFY(antworten.gefragt().isEmpty());
        // The window has not been shown in this test, and the dialog comes up all the same. In
        // this it differs from the start-up notice, which goes to the tray while the window is
        // hidden.
        steuerung->_zugangsprobleme_nach_lauf_anzeigen({problem("shop-a.de", "Standard")});
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].text, s(TEXT_NACH_LAUF));
        QCOMPARE(antworten.gefragt()[0].knoepfe, (QStringList{s("Anmeldung öffnen"), s("Später")}));
        QVERIFY(ablage->nachrichten.isEmpty());
    }

    void nach_lauf_still() {
        // Set before rebuilding, because the control that init() made has already taken the old
        // value.
        still = true;
        steuerung_bauen();
        testbib::Antworten antworten;
        steuerung->_zugangsprobleme_nach_lauf_anzeigen({problem("shop-a.de", "Standard")});
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(ablage->nachrichten.size(), 1);
        QCOMPARE(ablage->nachrichten[0].titel, basis::PROGRAMM);
        QCOMPARE(ablage->nachrichten[0].text, s(ABLAGE_TEXT));
        QCOMPARE(ablage->nachrichten[0].symbol, QSystemTrayIcon::Warning);
        QCOMPARE(ablage->nachrichten[0].dauer_ms, 10000);
        // Without a tray nothing is shown at all.
        mit_ablage = false;
        // No rebuild is needed here: the control asks for the tray each time, gets null now, and
        // the count of notices stays at 1.
        steuerung->_zugangsprobleme_nach_lauf_anzeigen({problem("shop-a.de", "Standard")});
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(ablage->nachrichten.size(), 1);
    }

    // An automatic run that collected problems: only the tray notice.
    void nach_lauf_automatisch() {
        quelle("https://shop-a.de/1", "Standard");
        steuerung->abfragen(true, true);
        QVERIFY(lauf());
        QVERIFY(!preislauf.isNull());
        QVERIFY(steuerung->stand()._lauf_automatisch);
        testbib::Antworten antworten;
        // The window is visible and the program is not in quiet mode, so only the automatic run
        // can be the reason for the tray notice in place of the dialog.
        fenster->show();
        steuerung->_zugangsprobleme_nach_lauf_anzeigen({problem("shop-a.de", "Standard")});
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(ablage->nachrichten.size(), 1);
        QCOMPARE(ablage->nachrichten[0].text, s(ABLAGE_TEXT));
    }

    // Starting a price run silences a running check: no notice, the states written stay.
    void preislauf_bricht_check_ab() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        const qint64 a = quelle("https://shop-a.de/1", "Standard");
        check_starten();
        // Kept separately because lauf() names the price run as soon as abfragen() has made it.
        QPointer<testbib::Scheinlauf> check = lauf();
        // A result that arrives before the check is cut off is written at once; the state
        // "problem" is still expected after the abort.
        emit check->ergebnis(a, Json::array({seitenrecord("Anmeldung/Sitzung abgelaufen")}));
        fenster->show();
        testbib::Antworten antworten;
        steuerung->abfragen(true, false, QList<qint64>{a}, true);
        QVERIFY(check->abgebrochen());
        QVERIFY(checklauf.isNull());
        QVERIFY(steuerung->zugangscheck_stumm());
        QCOMPARE(fabrik.erzeugt, 2);
        QVERIFY(!preislauf.isNull());
        // The notice at the end of a check hangs on a timer of 0 ms, so advancing the clock by a
        // second would bring it up if the abort had not silenced it.
        uhr->vorspulen(1000);
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(status_von("shop-a.de", "Standard"), s("problem"));
        // With a price run going, the check does not start.
        steuerung->_zugang_startpruefung();
        QCOMPARE(fabrik.erzeugt, 2);
    }

    // ---------------------------------------------------------------- start of the check

    void start_unterbleibt_data() {
        QTest::addColumn<QString>("grund");
        QTest::newRow("still") << s("still");
        QTest::newRow("Preislauf") << s("preislauf");
        QTest::newRow("Check läuft") << s("check");
    }
    void start_unterbleibt() {
        QFETCH(QString, grund);
        // A source at a wholesaler gives a posting even without an entry in the access store. A
        // check would thus have something to do here, and its absence comes from the blocking
        // condition alone.
        quelle("https://www.metro.de/p/1", "Standard");
        // The control only needs to find the pointer set, so a bare QObject is enough to make it
        // believe a run is going. The QPointer clears itself when this object goes out of scope.
        QObject anderer;
        if (grund == s("still")) {
            still = true;
            steuerung_bauen();
        } else if (grund == s("preislauf")) {
            preislauf = &anderer;
        } else {
            checklauf = &anderer;
        }
        shopfenster = true;  // would otherwise schedule a retry
        steuerung->_zugang_startpruefung();
        QCOMPARE(fabrik.erzeugt, 0);
        // The order of the conditions counts: quiet mode or a busy run ends the attempt before the
        // open shop window could register a retry.
        QVERIFY(uhr->registrierte().isEmpty());
        QVERIFY(steuerung->zugangscheck_meta().empty());
    }

    void shopfenster_wartet() {
        quelle("https://www.metro.de/p/1", "Standard");
        shopfenster = true;
        steuerung->_zugang_startpruefung();
        QCOMPARE(fabrik.erzeugt, 0);
        // An open shop window postpones the check by 3000 ms instead of dropping it.
        QCOMPARE(uhr->registrierte(), QList<int>{3000});
        uhr->vorspulen(3000);
        uhr->vorspulen(3000);
        uhr->vorspulen(3000);
        QCOMPARE(fabrik.erzeugt, 0);
        // The first call and three expired timers have each registered one wait, which makes four.
        // The log holds all registrations, not just the pending one.
        QCOMPARE(uhr->registrierte(), (QList<int>{3000, 3000, 3000, 3000}));
        shopfenster = false;
        // One millisecond short of the timer nothing may start; the next millisecond brings the
        // run. This fixes the interval exactly.
        uhr->vorspulen(2999);
        QCOMPARE(fabrik.erzeugt, 0);
        uhr->vorspulen(1);
        QCOMPARE(fabrik.erzeugt, 1);
        QCOMPARE(lauf()->gestartet, 1);
        QCOMPARE(uhr->offene(), 0);
        QCOMPARE(checklauf.data(), static_cast<QObject*>(lauf()));
    }

    void shopfenster_dann_preislauf() {
        quelle("https://www.metro.de/p/1", "Standard");
        shopfenster = true;
        steuerung->_zugang_startpruefung();
        // By the time the retry comes due, the shop window is closed but a price run is going. The
        // retry has to test all conditions again, and a busy run makes it give up without
        // registering another timer.
        QObject anderer;
        preislauf = &anderer;
        shopfenster = false;
        uhr->vorspulen(3000);
        QCOMPARE(fabrik.erzeugt, 0);
        QCOMPARE(uhr->offene(), 0);
    }

    // The run: postings with three keys in store order then wholesale order, fixed settings.
    void lauf_und_posten() {
        // In shop-a.de the folder browser_markt_nord is stored before browser. Sorted by name they
        // would change places, so the expected postings, "Markt Nord" before "Standard", prove
        // that the stored order is kept.
        speichern(R"({"shop-a.de":{"browser_markt_nord":{"status":"geprueft","zeit":"x"},)"
                  R"("browser":{"status":"problem","zeit":"x"}},)"
                  R"("shop-b.de":{"browser":{"status":"angemeldet","zeit":"x"}}})");
        // Created first and so given the lowest id, yet its posting comes fourth: pairs of the
        // wholesalers without an entry follow after those from the store.
        const qint64 m = quelle("https://www.metro.de/p/1", "", "ok", "2026-02-01T10:00:00");
        const qint64 a1 = quelle("https://www.shop-a.de/p/1", "Markt Nord");
        const qint64 a2 = quelle("https://shop-a.de/p/2", "Standard");
        const qint64 b = quelle("https://www.shop-b.de/p/3", "Standard");
        const qint64 sg = quelle("https://www.selgros.de/p/4", "Markt Süd");
        check_starten();
        QCOMPARE(posten_kurz(), (QStringList{s("https://www.shop-a.de/p/1|Markt Nord|Preis"),
                                             s("https://shop-a.de/p/2|Standard|Preis"),
                                             s("https://www.shop-b.de/p/3|Standard|Preis"),
                                             s("https://www.metro.de/p/1|Standard|Preis"),
                                             s("https://www.selgros.de/p/4|Markt Süd|Preis")}));
        const laufsteuerung::Laufwerte& w = lauf()->werte;
        // The keys of a posting are compared as a complete list, so an additional key would fail
        // here too.
        for (const Json& p : w.posten) {
            QStringList schluessel;
            for (const auto& [k, v] : p.items()) schluessel << QString::fromStdString(k);
            QCOMPARE(schluessel, (QStringList{s("artikel"), s("felder"), s("profil")}));
            QCOMPARE(int(p["felder"].size()), 1);
        }
        // The source's whole row and its field row.
        QCOMPARE(w.posten[0]["artikel"], db::feld_als_json(*db->artikel(a1)));
        QCOMPARE(w.posten[0]["felder"][0], db::feld_als_json(db->felder(a1)[0]));
        // This test sets none of these values in the store, so they are what the check itself
        // brings along, in contrast to a price run that works with the user's settings.
        QCOMPARE(w.standard_warte_ms.toInt(), 1400);
        QCOMPARE(w.timeout_s.toInt(), 25);
        QCOMPARE(w.pause_ms.toInt(), 300);
        QCOMPARE(w.nachfassen_ms.toInt(), 0);
        QCOMPARE(w.beleg_modus, s("aus"));
        QVERIFY(!w.beleg_schwelle.has_value());
        // As a child of the window the run cannot outlive it; cleanup() counts on this.
        QCOMPARE(lauf()->parent(), static_cast<QObject*>(fenster.get()));

        const auto& meta = steuerung->zugangscheck_meta();
        QCOMPARE(int(meta.size()), 5);
        // The record remembers the status from before the check under vorher. The later judgement
        // needs it, because writing a result overwrites the stored status.
        QCOMPARE(meta.at(a1), (Json{{"domain", "shop-a.de"}, {"profil", "Markt Nord"},
                                    {"url", "https://www.shop-a.de/p/1"}, {"vorher", "geprueft"}}));
        QCOMPARE(q(meta.at(a2)["vorher"]), s("problem"));
        QCOMPARE(q(meta.at(b)["vorher"]), s("angemeldet"));
        // This pair has no entry in the store and is treated as if it had been "geprueft" before.
        QCOMPARE(q(meta.at(m)["vorher"]), s("geprueft"));
        QCOMPARE(q(meta.at(m)["profil"]), s("Standard"));
        QCOMPARE(q(meta.at(sg)["domain"]), s("selgros.de"));
        QVERIFY(steuerung->zugangscheck_probleme().leer());
        QVERIFY(!steuerung->zugangscheck_stumm());
        // Nothing is written by the start.
        QCOMPARE(q(gespeichert()["shop-a.de"]["browser"]["zeit"]), s("x"));
        // A second call while the check runs does nothing.
        steuerung->_zugang_startpruefung();
        QCOMPARE(fabrik.erzeugt, 1);
    }

    // Which stored entries give a posting.
    void store_eintraege() {
        speichern(R"({"www.shop-a.de":{"browser":{"status":"angemeldet"}},)"
                  R"(".shop-b.de":{"browser":{"status":"geprueft"}},)"
                  R"("shop-c.de":{"browser":{"status":"unterwegs"},"browser_markt_nord":{"zeit":"x"},)"
                  R"("browser_markt_sued":"problem","browser_unbekannt":{"status":"problem"}},)"
                  R"("shop-d.de":"problem",)"
                  R"("Shop-E.de":{"browser":{"status":"problem"}},)"
                  R"("shop-f.de":{"browser":{"status":"geprueft"}}})");
        quelle("https://shop-a.de/p/1", "Standard");
        quelle("https://www.shop-b.de/p/2", "");
        quelle("https://www.shop-c.de/p/3", "Standard");
        quelle("https://www.shop-c.de/p/4", "Markt Nord");
        quelle("https://www.shop-c.de/p/5", "Markt Süd");
        quelle("https://www.shop-d.de/p/6", "Standard");
        quelle("https://www.shop-e.de/p/7", "Standard");
        quelle("https://www.shop-f.de/p/8", "Markt Nord");  // stored for another profile
        check_starten();
        // Three of eight sources remain. A malformed entry is passed over without stopping the
        // walk, since shop-e.de after it is still found.
        QCOMPARE(posten_kurz(), (QStringList{s("https://shop-a.de/p/1|Standard|Preis"),
                                             s("https://www.shop-b.de/p/2|Standard|Preis"),
                                             s("https://www.shop-e.de/p/7|Standard|Preis")}));
    }

    // The sample of a pair: read "ok" first, then the newest reading, then the highest id.
    void probe_data() {
        QTest::addColumn<QString>("status1");
        QTest::addColumn<QString>("zeit1");
        QTest::addColumn<QString>("status2");
        QTest::addColumn<QString>("zeit2");
        QTest::addColumn<int>("erwartet");
        // The rows go down the ranking one level at a time. Here the second source was read more
        // than a year later, but its status is not "ok", so the first one wins.
        QTest::newRow("ok vor neuer") << s("ok") << s("2025-01-01T08:00:00") << s("Anmeldung/Sitzung abgelaufen")
                                      << s("2026-03-01T07:00:00") << 1;
        // The status is trimmed and compared without regard to case, so " OK " counts as "ok" and
        // beats a far newer timeout.
        QTest::newRow("ok mit Blanks und gross") << s("Timeout") << s("2026-03-01T07:00:00") << s(" OK ")
                                                 << s("2020-01-01T00:00:00") << 2;
        QTest::newRow("neuere Prüfung") << s("ok") << s("2026-02-01T08:00:00") << s("ok") << s("2026-01-01T08:00:00")
                                        << 1;
        // An empty time means the source has not been read yet and ranks below any date.
        QTest::newRow("leere Prüfung zuletzt") << s("ok") << s("") << s("ok") << s("2026-01-01T08:00:00") << 2;
        QTest::newRow("gleich: höhere id") << s("neu") << s("") << s("neu") << s("") << 2;
    }
    void probe() {
        QFETCH(QString, status1);
        QFETCH(QString, zeit1);
        QFETCH(QString, status2);
        QFETCH(QString, zeit2);
        QFETCH(int, erwartet);
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        // The sources are created in this order so that the second has the higher id, which the
        // last row needs to break the tie.
        const qint64 eins = quelle("https://shop-a.de/1", "Standard", u8(status1).c_str(), u8(zeit1).c_str());
        const qint64 zwei = quelle("https://shop-a.de/2", "Standard", u8(status2).c_str(), u8(zeit2).c_str());
        check_starten();
        QCOMPARE(int(lauf()->werte.posten.size()), 1);
        QCOMPARE(lauf()->werte.posten[0]["artikel"]["id"].get<qint64>(), erwartet == 1 ? eins : zwei);
    }

    // The field read: the first price field with a selector, else the first field with one.
    void lesefeld_data() {
        QTest::addColumn<QStringList>("felder");  // name:selector:price, in field order
        QTest::addColumn<QString>("erwartet");    // empty: no posting
        QTest::newRow("Preisfeld unter weiteren") << QStringList{s("Name:h1:0"), s("Preis:.p:1"), s("Marke:.m:0")}
                                                  << s("Preis");
        QTest::newRow("ohne Preisfeld") << QStringList{s("Leer: :0"), s("Name:h1:0"), s("Marke:.m:0")} << s("Name");
        // A selector of a blank and a tab counts as empty. The price field "Preis" is passed over
        // and the next price field is taken, not just any field with a selector.
        QTest::newRow("Preisfeld ohne Selektor") << QStringList{s("Name:h1:0"), s("Preis: \t:1"), s("Aktion:.a:1")}
                                                 << s("Aktion");
        QTest::newRow("alle leer") << QStringList{s("Name: :0"), s("Preis::1")} << s("");
    }
    void lesefeld() {
        QFETCH(QStringList, felder);
        QFETCH(QString, erwartet);
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        const qint64 id = quelle("https://shop-a.de/1", "Standard", "ok", "", false);
        for (const QString& f : felder) {
            // The colon separates the three parts, so selectors in this table cannot contain one
            // themselves, as :first-child would. Empty parts are kept by split, which the row with
            // "Preis::1" needs.
            const QStringList teile = f.split(u':');
            feld(id, u8(teile[0]).c_str(), u8(teile[1]).c_str(), teile[2] == s("1"));
        }
        // Called directly and not through check_starten(), because in the last row no run is made
        // and that helper would report a failure.
        steuerung->_zugang_startpruefung();
        if (erwartet.isEmpty()) {
            QCOMPARE(fabrik.erzeugt, 0);
            return;
        }
        QCOMPARE(posten_kurz(), QStringList{s("https://shop-a.de/1|Standard|") + erwartet});
    }

    // A store pair whose best sample has no usable field gets no posting; at a wholesaler the
    // next source of the pair stands in.
    void probe_ohne_feld() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        // Wins the ranking by its newer reading time but has no field. The pair then gives no
        // posting at all, although the older source has a usable price field.
        quelle("https://shop-a.de/1", "Standard", "ok", "2026-02-01T00:00:00", false);
        quelle("https://shop-a.de/2", "Standard", "ok", "2026-01-01T00:00:00");
        // This pair has no entry in the store and comes in by way of the wholesalers, where
        // sources without a usable field are passed over before the choice is made.
        quelle("https://www.metro.de/neu", "Standard", "ok", "2026-02-01T00:00:00", false);
        quelle("https://www.metro.de/alt", "Standard", "ok", "2026-01-01T00:00:00");
        check_starten();
        QCOMPARE(posten_kurz(), QStringList{s("https://www.metro.de/alt|Standard|Preis")});
    }

    // A wholesaler pair that came from the store is not added twice; its `vorher` is the stored
    // one. A related stored domain gives the wholesaler pair its raw status.
    void grosshandel_vorher() {
        speichern(R"({"www.metro.de":{"browser":{"status":"angemeldet"}},)"
                  R"("shop.selgros.de":{"browser_markt_nord":{"status":"problem"}}})");
        const qint64 m1 = quelle("https://www.metro.de/1", "Standard", "ok", "2026-02-01T00:00:00");
        quelle("https://www.metro.de/2", "Standard", "ok", "2026-01-01T00:00:00");
        const qint64 s1 = quelle("https://www.selgros.de/3", "Markt Nord");
        check_starten();
        // Three sources but two pairs: the two sources of the first pair share one posting even
        // though that pair qualifies both by its store entry and as a wholesaler.
        QCOMPARE(int(lauf()->werte.posten.size()), 2);
        QCOMPARE(q(steuerung->zugangscheck_meta().at(m1)["vorher"]), s("angemeldet"));
        QCOMPARE(q(steuerung->zugangscheck_meta().at(s1)["vorher"]), s("problem"));
    }

    // No pair: no run, and the state of the last check stays.
    void kein_paar() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        const qint64 id = quelle("https://shop-a.de/1", "Standard");
        check_starten();
        emit lauf()->ergebnis(id, Json::array({seitenrecord("Anmeldung/Sitzung abgelaufen")}));
        emit lauf()->fertig();
        QVERIFY(checklauf.isNull());
        testbib::Antworten antworten;
        uhr->vorspulen(0);  // the notice: hidden window, no dialog
        // With an empty store and no source at a wholesaler, the second call finds nothing to
        // check.
        speichern("{}");
        steuerung->_zugang_startpruefung();
        QCOMPARE(fabrik.erzeugt, 1);
        // Records and problems are replaced only when a new check really starts, so those of the
        // first one are still there.
        QCOMPARE(int(steuerung->zugangscheck_meta().size()), 1);
        QCOMPARE(steuerung->zugangscheck_probleme().anzahl(), 1);
    }

    // ---------------------------------------------------------------- the choice on a worker

    // The choice made on a worker over the store's file gives the same postings, in the same
    // order, and the same check records as the choice on the window's own connection.
    void nebenher_gleich() {
        const int anzahl = grosser_bestand();
        // Far above the number of sources, so the choice is made on the window and serves as the
        // reference.
        steuerung->posten_nebenher_ab(1000000);
        check_starten();
        // Copied out because the fake run is deleted further down and lauf() then names another
        // one.
        const Json hier = lauf()->werte.posten;
        const std::map<qint64, Json> meta_hier = steuerung->zugangscheck_meta();
        // Guards the comparison below: two empty or nearly empty lists would be equal without
        // proving anything.
        QVERIFY(hier.size() >= 10);
        // A running check blocks a new one, so the reference check is ended and its run deleted
        // before the second choice.
        steuerung->_zugang_startpruefung_abbrechen();
        QVERIFY(checklauf.isNull());
        loeschungen();

        // The limit is inclusive: with 3000 sources and a limit of 3000 the worker already does
        // the reading.
        steuerung->posten_nebenher_ab(anzahl);
        steuerung->_zugang_startpruefung();
        // Nothing chosen on the window: the worker reads.
        QCOMPARE(fabrik.erzeugt, 1);
        QVERIFY(steuerung->startpruefung_waehlt());
        // A second call meanwhile starts no second choice.
        steuerung->_zugang_startpruefung();
        antwort_abwarten();
        QCOMPARE(fabrik.erzeugt, 2);
        QCOMPARE(lauf()->gestartet, 1);
        QCOMPARE(checklauf.data(), static_cast<QObject*>(lauf()));
        QCOMPARE(lauf()->werte.posten, hier);
        QCOMPARE(steuerung->zugangscheck_meta(), meta_hier);
        QCOMPARE(lauf()->werte.timeout_s.toInt(), 25);
        // Both wholesalers and a store pair under a related name are among them.
        QStringList domains;
        for (const auto& [id, eintrag] : meta_hier) domains << q(eintrag["domain"]);
        QVERIFY(domains.contains(s("metro.de")));
        QVERIFY(domains.contains(s("selgros.de")));
        QVERIFY(domains.contains(s("shop-b.de")));
        QVERIFY(!domains.contains(s("shop-e.de")));
        QVERIFY(!steuerung->startpruefung_waehlt());
    }

    // What happens while the worker reads: a run of the user's, one started otherwise, a cancel,
    // the control gone. None of them leaves a check running or starts one behind them.
    void nebenher_unterbrochen_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("Preislauf des Nutzers") << s("preislauf");
        QTest::newRow("Preislauf vorbereitet") << s("vorbereitet");
        QTest::newRow("anderer Lauf") << s("anderer");
        QTest::newRow("anderer Check") << s("anderer_check");
        QTest::newRow("abgebrochen") << s("abgebrochen");
        QTest::newRow("abgebrochen, Antwort wartet schon") << s("abgebrochen_spaet");
        QTest::newRow("Steuerung weg") << s("weg");
    }
    void nebenher_unterbrochen() {
        QFETCH(QString, fall);
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        const qint64 a = quelle("https://shop-a.de/1", "Standard");
        quelle("https://www.metro.de/2", "Markt Nord");
        // With a limit of 1 the two sources are already enough to send the choice to the worker.
        steuerung->posten_nebenher_ab(1);
        // Declared outside the block because its address is compared after the pool has been
        // released.
        QObject anderer;
        {
            Poolhalt halt;
            // Due twice (the start's timer and a retry): one choice, which the cancel reaches.
            steuerung->_zugang_startpruefung();
            steuerung->_zugang_startpruefung();
            QVERIFY(steuerung->startpruefung_waehlt());
            if (fall == s("abgebrochen_spaet")) {
                // The worker has ended; its answer is queued, not yet taken.
                halt.freigeben();
                // Waiting for the pool does not process events in this thread. The worker's answer
                // is therefore still in the queue when the cancel follows, and the cancel must
                // make that answer ineffective too.
                QThreadPool::globalInstance()->waitForDone();
            }
            if (fall == s("preislauf")) {
                // Raised so that the price run is prepared on the window. It then starts
                // immediately, while the check's choice is still waiting in the held pool.
                steuerung->posten_nebenher_ab(1000000);
                steuerung->abfragen(true, false, QList<qint64>{a}, true);
                QCOMPARE(fabrik.erzeugt, 1);
            } else if (fall == s("vorbereitet")) {
                // The run's own preparation waits behind the choice on the pool.
                steuerung->abfragen(true, false, std::nullopt, true);
                // The limit is still 1 here, so the price run has been requested but not made yet;
                // startet() reports this state in between.
                QVERIFY(steuerung->startet());
            } else if (fall == s("anderer")) {
                preislauf = &anderer;
            } else if (fall == s("anderer_check")) {
                checklauf = &anderer;
            } else if (fall.startsWith(s("abgebrochen"))) {
                steuerung->_zugang_startpruefung_abbrechen();
            } else {
                // The control is destroyed while its task is still queued. When the task runs
                // later, its answer must not reach the deleted object.
                steuerung.reset();
            }
            halt.freigeben();
        }
        antwort_abwarten();
        const bool nutzerlauf = fall == s("preislauf") || fall == s("vorbereitet");
        // The preparation runs as a second task and needs the event loop to deliver its answer, so
        // the start can come later than antwort_abwarten().
        if (fall == s("vorbereitet")) QVERIFY(QTest::qWaitFor([this] { return steuerung->laeuft(); }, 30000));
        QCOMPARE(checklauf.data(), fall == s("anderer_check") ? &anderer : nullptr);
        if (nutzerlauf) {
            // The user's run is the one run made, and it runs.
            QCOMPARE(fabrik.erzeugt, 1);
            QCOMPARE(preislauf.data(), static_cast<QObject*>(lauf()));
            QCOMPARE(lauf()->gestartet, 1);
            // The first case asked for the one source a by its id, the second for the whole stock
            // of two.
            QCOMPARE(int(lauf()->werte.posten.size()), fall == s("preislauf") ? 1 : 2);
        } else {
            QCOMPARE(fabrik.erzeugt, 0);
            // No retry is waiting either.
            QVERIFY(uhr->registrierte().isEmpty());
        }
        // The records of a check are written only when it starts, so they must still be empty
        // after each kind of interruption.
        QVERIFY(steuerung == nullptr || steuerung->zugangscheck_meta().empty());
        // Once nothing else runs, the next check starts as before (a new control when it went).
        if (fall == s("weg")) steuerung_bauen();
        // Takes the run going out of the way; as long as either pointer is set, the control
        // refuses to start a check.
        preislauf = nullptr;
        checklauf = nullptr;
        steuerung->posten_nebenher_ab(1000000);
        // Read only after steuerung_bauen(), since that call replaces the factory and sets its
        // count back to zero.
        const int vorher = fabrik.erzeugt;
        steuerung->_zugang_startpruefung();
        QCOMPARE(fabrik.erzeugt, vorher + 1);
        QCOMPARE(checklauf.data(), static_cast<QObject*>(lauf()));
    }

    // While a run's preparation is under way the check chooses nothing, not even on a worker.
    void nebenher_waehrend_vorbereitung() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        quelle("https://shop-a.de/1", "Standard");
        steuerung->posten_nebenher_ab(1);
        {
            Poolhalt halt;
            steuerung->abfragen(true, false, std::nullopt, true);
            QVERIFY(steuerung->startet());
            steuerung->_zugang_startpruefung();
            // The price run's preparation already counts as busy, so the call must return without
            // putting a second task in the pool.
            QVERIFY(!steuerung->startpruefung_waehlt());
            halt.freigeben();
        }
        QVERIFY(QTest::qWaitFor([this] { return steuerung->laeuft(); }, 30000));
        QCOMPARE(fabrik.erzeugt, 1);
        QCOMPARE(preislauf.data(), static_cast<QObject*>(lauf()));
        QVERIFY(checklauf.isNull());
    }

    // What the own connection has not committed is no worker's to see: the choice is made on
    // the window then, and finds the new source.
    void nebenher_nicht_bei_offener_schreibarbeit() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        quelle("https://shop-a.de/alt", "Standard", "ok", "2026-01-01T00:00:00");
        steuerung->posten_nebenher_ab(1);
        // Written without a commit and with a newer reading time than the stored source. It wins
        // the choice only if it is seen at all, and so shows which connection did the reading.
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, browserprofil, letzter_status, letzte_pruefung) "
                           u"VALUES ('NEU', 'https://shop-a.de/neu', 'Standard', 'ok', '2026-02-01T00:00:00')");
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, sortierung) VALUES (?, 'Preis', '.p', 1, 0)",
                           {db->con.letzte_id()});
        QVERIFY(db->con.in_transaktion());
        steuerung->_zugang_startpruefung();
        // The limit of 1 would demand a worker; the open transaction overrides it.
        QVERIFY(!steuerung->startpruefung_waehlt());
        QCOMPARE(posten_kurz(), QStringList{s("https://shop-a.de/neu|Standard|Preis")});
        db->con.commit();
    }

    // The shop window opened while the worker reads (which cancels the choice): the check is
    // tried again after it closes, as one due while it is open.
    void nebenher_shopfenster() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        quelle("https://shop-a.de/1", "Standard");
        steuerung->posten_nebenher_ab(1);
        {
            Poolhalt halt;
            steuerung->_zugang_startpruefung();
            shopfenster = true;
            steuerung->_zugang_startpruefung_abbrechen();
            halt.freigeben();
        }
        antwort_abwarten();
        QCOMPARE(fabrik.erzeugt, 0);
        // The same cancel with the shop window closed registers no timer, as nebenher_unterbrochen
        // checks. The open window alone turns the cancelled choice into a postponed one.
        QCOMPARE(uhr->registrierte(), QList<int>{3000});
        uhr->vorspulen(3000);
        QCOMPARE(fabrik.erzeugt, 0);
        shopfenster = false;
        uhr->vorspulen(3000);
        // The retry goes through the full start again, so the choice is once more made on a worker
        // and needs a second wait.
        QVERIFY(steuerung->startpruefung_waehlt());
        antwort_abwarten();
        QCOMPARE(fabrik.erzeugt, 1);
        QCOMPARE(posten_kurz(), QStringList{s("https://shop-a.de/1|Standard|Preis")});
        QCOMPARE(uhr->offene(), 0);
    }

    // A store the worker cannot read (its file gone meanwhile): the log says so, no box comes
    // up, no error is reported, and the next check works.
    void nebenher_unlesbar() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        quelle("https://shop-a.de/1", "Standard");
        steuerung->posten_nebenher_ab(1);
        QStringList gemeldet;
        // The reporter holds a reference to the local list and has to be taken out again before
        // the function ends.
        basis::fehlermelder_setzen([&gemeldet](const QString& ort, const QString& m) { gemeldet << ort + u':' + m; });
        testbib::Antworten antworten;
        // Shown so that the absence of a box cannot be put down to a hidden window.
        fenster->show();
        const QString pfad = db->pfad;
        // Besides keeping the warning out of the output, ignoreMessage makes the test fail if the
        // warning does not come. It must be set before the worker is released.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(s("^Zugangsprüfung beim Start entfällt: .+")));
        {
            Poolhalt halt;
            steuerung->_zugang_startpruefung();
            // Renamed while the pool is held, so the worker is certain to find no file when it
            // begins to read.
            QVERIFY(QFile::rename(pfad, pfad + s(".weg")));
            halt.freigeben();
        }
        antwort_abwarten();
        // Put back before the second check, which reads the same file on a worker and must
        // succeed.
        QVERIFY(QFile::rename(pfad + s(".weg"), pfad));
        basis::fehlermelder_setzen({});
        QCOMPARE(fabrik.erzeugt, 0);
        QVERIFY(gemeldet.isEmpty());
        QVERIFY(antworten.gefragt().isEmpty());
        QVERIFY(!steuerung->startpruefung_waehlt());
        steuerung->_zugang_startpruefung();
        antwort_abwarten();
        QCOMPARE(fabrik.erzeugt, 1);
    }

    // ---------------------------------------------------------------- judging one reading

    void auswertung_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("ergebnisse");  // JSON list; "F" fields get the field id
        QTest::addColumn<QString>("status");      // stored status afterwards
        QTest::addColumn<bool>("geschrieben");    // the entry's time changed
        QTest::addColumn<QString>("grund");       // the problem recorded, empty for none

        // The number 0 is a price that was read and differs from null. A judgement that only asks
        // whether the number is nonzero would fail the rows that use this record.
        const QString ok0 = s(R"({"feld_id":"F","zahl":0,"status":"ok"})");
        const QString ok = s(R"({"feld_id":"F","zahl":2.5,"status":"ok"})");
        auto seite = [](const char* status, bool login, bool konto) {
            return QString::fromStdString(seitenrecord(status, login, konto).dump());
        };
        auto liste = [](std::initializer_list<QString> r) { return u'[' + QStringList(r).join(u',') + u']'; };

        // An access problem named by the page outweighs everything else, even a price that was
        // read and an account that was seen.
        QTest::newRow("Zugriff verweigert") << s("https://www.shop-a.de/1") << s("geprueft")
                                            << liste({ok, seite("Zugriff auf die Produktseite verweigert", false, true)})
                                            << s("problem") << true << s("Zugriff auf die Produktseite verweigert");
        // The blanks are removed before the status is compared, and the reason is recorded in its
        // trimmed form.
        QTest::newRow("Status mit Blanks") << s("https://www.shop-a.de/1") << s("angemeldet")
                                           << liste({seite("  Anmeldung/Sitzung abgelaufen ", false, false)})
                                           << s("problem") << true << s("Anmeldung/Sitzung abgelaufen");
        // At the wholesalers the account shown on the page decides. A visible login without an
        // account is a problem despite the price, and since the page names no reason itself, the
        // one for an expired login is recorded.
        QTest::newRow("Start: Login sichtbar, kein Konto")
            << s("https://www.metro.de/1") << s("angemeldet") << liste({ok, seite("", true, false)}) << s("problem")
            << true << s("Anmeldung/Sitzung abgelaufen");
        // Neither a login nor an account is visible, so the page proves nothing either way. The
        // price does not count as proof here, and the entry stays untouched with its old time.
        QTest::newRow("Start: kein Konto, kein Login") << s("https://www.metro.de/1") << s("angemeldet")
                                                       << liste({ok, seite("", false, false)}) << s("angemeldet")
                                                       << false << s("");
        // An account that is seen outweighs a login that is also visible, and it lifts the earlier
        // problem to "geprueft".
        QTest::newRow("Start: Konto gesehen") << s("https://www.selgros.de/1") << s("problem")
                                              << liste({ok, seite("", true, true)}) << s("geprueft") << true << s("");
        // "angemeldet" is not changed to "geprueft" by a successful check; only the time is
        // renewed.
        QTest::newRow("Start: Konto, Status bleibt") << s("https://www.metro.de/1") << s("angemeldet")
                                                     << liste({ok, seite("", false, true)}) << s("angemeldet") << true
                                                     << s("");
        QTest::newRow("Zahl 0 zählt") << s("https://www.shop-a.de/1") << s("problem") << liste({ok0, seite("", false, false)})
                                      << s("geprueft") << true << s("");
        QTest::newRow("angemeldet bleibt") << s("https://www.shop-a.de/1") << s("angemeldet") << liste({ok0})
                                           << s("angemeldet") << true << s("");
        // At other retailers a seen account is not enough: without a number the stored problem
        // stays.
        QTest::newRow("nur Seitenrecord ok")
            << s("https://www.shop-a.de/1") << s("problem")
            << liste({s(R"({"feld_id":"F","zahl":null,"status":"ok"})"), seite("", false, true)}) << s("problem")
            << false << s("");
        // A number alone does not suffice either; the field's own status has to be "ok", otherwise
        // an unconfirmed price would clear a problem.
        QTest::newRow("Zahl ohne ok") << s("https://www.shop-a.de/1") << s("problem")
                                      << liste({s(R"({"feld_id":"F","zahl":3.0,"status":"Preisstelle nicht sicher bestätigt"})")})
                                      << s("problem") << false << s("");
        QTest::newRow("Reparaturrecord zählt nicht")
            << s("https://www.shop-a.de/1") << s("problem")
            << liste({s(R"({"feld_id":"__reparatur__","zahl":null,"status":"ok"})")}) << s("problem") << false << s("");
        // A security question of the retailer is not treated as an access problem. With a price
        // the pair is confirmed, and in the next row, without one, nothing is written.
        QTest::newRow("Sicherheitsabfrage mit Preis") << s("https://www.shop-a.de/1") << s("problem")
                                                      << liste({ok, seite("Sicherheitsabfrage des Händlers aktiv", false, false)})
                                                      << s("geprueft") << true << s("");
        QTest::newRow("Sicherheitsabfrage ohne Preis") << s("https://www.shop-a.de/1") << s("geprueft")
                                                       << liste({seite("Sicherheitsabfrage des Händlers aktiv", false, false)})
                                                       << s("geprueft") << false << s("");
        QTest::newRow("leere Liste") << s("https://www.shop-a.de/1") << s("geprueft") << s("[]") << s("geprueft")
                                     << false << s("");
    }
    void auswertung() {
        QFETCH(QString, url);
        QFETCH(QString, vorher);
        QFETCH(QString, ergebnisse);
        QFETCH(QString, status);
        QFETCH(bool, geschrieben);
        QFETCH(QString, grund);
        const QString domain = db::domain_von(url);
        // The stored time is the word "alt", which no real time can equal. Any write shows itself
        // by replacing it, even where the status stays the same.
        speichern(u8(QStringLiteral(R"({"%1":{"browser_markt_nord":{"status":"%2","zeit":"alt"}}})").arg(domain, vorher)).c_str());
        const qint64 id = quelle(u8(url).c_str(), "Markt Nord");
        const qint64 feld_id = db::als_ganz(db->felder(id)[0][u"id"]).value_or(0);
        check_starten();
        QCOMPARE(q(steuerung->zugangscheck_meta().at(id)["vorher"]), vorher);

        Json liste = Json::parse(u8(ergebnisse));
        // The real field id exists only after the source has been created, so the table uses the
        // placeholder "F" and it is replaced here. Page and repair records keep their own ids.
        for (Json& r : liste)
            if (r["feld_id"] == "F") r["feld_id"] = feld_id;
        emit lauf()->ergebnis(id, liste);

        const Json eintrag = gespeichert()[u8(domain)]["browser_markt_nord"];
        QCOMPARE(q(eintrag["status"]), status);
        QCOMPARE(q(eintrag["zeit"]) != s("alt"), geschrieben);
        if (geschrieben) QCOMPARE(q(eintrag["zeit"]), s("2026-03-01T08:00:00"));
        const auto probleme = steuerung->zugangscheck_probleme().werte();
        if (grund.isEmpty()) {
            QVERIFY(probleme.empty());
        } else {
            QCOMPARE(int(probleme.size()), 1);
            // The problem carries the status from before the check in addition to the usual four
            // keys, although the store already says "problem" by now.
            QCOMPARE(probleme[0], (Json{{"domain", u8(domain)}, {"profil", "Markt Nord"}, {"url", u8(url)},
                                        {"grund", u8(grund)}, {"vorher", u8(vorher)}}));
        }
    }

    // Results of sources outside the check change nothing; a later problem of a pair replaces
    // the earlier one at its place.
    void auswertung_reihenfolge() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}},"shop-b.de":{"browser":{"status":"geprueft"}}})");
        const qint64 a = quelle("https://shop-a.de/1", "Standard");
        const qint64 b = quelle("https://shop-b.de/1", "Standard");
        // Exists in the database but has no entry in the access store, so it is not part of the
        // check. The id 4711 further down stands for a source the check does not know at all.
        const qint64 fremd = quelle("https://shop-c.de/1", "Standard");
        check_starten();
        const Json vorher = gespeichert();
        emit lauf()->ergebnis(fremd, Json::array({seitenrecord("Anmeldung/Sitzung abgelaufen")}));
        emit lauf()->ergebnis(4711, Json::array({seitenrecord("Anmeldung/Sitzung abgelaufen")}));
        QCOMPARE(gespeichert(), vorher);
        QVERIFY(steuerung->zugangscheck_probleme().leer());

        emit lauf()->ergebnis(a, Json::array({seitenrecord("Anmeldung/Sitzung abgelaufen")}));
        emit lauf()->ergebnis(b, Json::array({seitenrecord("Keine Belieferungsadresse gewählt")}));
        emit lauf()->ergebnis(a, Json::array({seitenrecord("Cookie-Zustimmung fehlt")}));
        const auto p = steuerung->zugangscheck_probleme().werte();
        QCOMPARE(int(p.size()), 2);
        QCOMPARE(q(p[0]["domain"]), s("shop-a.de"));
        // The second report of shop-a.de replaces the reason but keeps the first place: the order
        // follows the first report of each pair, not the latest.
        QCOMPARE(q(p[0]["grund"]), s("Cookie-Zustimmung fehlt"));
        QCOMPARE(q(p[1]["grund"]), s("Keine Belieferungsadresse gewählt"));
        QCOMPARE(status_von("shop-a.de", "Standard"), s("problem"));
        QCOMPARE(status_von("shop-b.de", "Standard"), s("problem"));
    }

    // ---------------------------------------------------------------- end of the check

    void ende_mit_hinweis_data() {
        QTest::addColumn<bool>("shopseite_an");
        QTest::addColumn<bool>("sichtbar");
        QTest::newRow("Händlerseite gezeigt") << true << true;
        QTest::newRow("andere Seite") << false << true;
        QTest::newRow("in der Ablage") << false << false;
    }
    void ende_mit_hinweis() {
        QFETCH(bool, shopseite_an);
        QFETCH(bool, sichtbar);
        shopseite = shopseite_an;
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        const qint64 a = quelle("https://shop-a.de/1", "Standard");
        check_starten();
        // Kept to observe that the run is deleted after its end.
        QPointer<testbib::Scheinlauf> run = lauf();
        emit run->ergebnis(a, Json::array({seitenrecord("Anmeldung/Sitzung abgelaufen")}));
        if (sichtbar) fenster->show();
        testbib::Antworten antworten;
        // Empties the log so that only timers registered by the end of the check are counted
        // below.
        uhr->zuruecksetzen_protokoll();
        emit run->fertig();
        QVERIFY(checklauf.isNull());
        QVERIFY(steuerung->zugangscheck_lauf() == nullptr);
        // The shop list shows the stored states, so it is loaded again when its page is on display
        // and left alone otherwise.
        QCOMPARE(shopliste_geladen, shopseite_an ? 1 : 0);
        // A timer of 0 ms takes the notice out of the run's signal. A dialog opened there would
        // run its own event loop while the run is still in the middle of emitting.
        QCOMPARE(uhr->registrierte(), QList<int>{0});
        QVERIFY(antworten.gefragt().isEmpty());  // deferred, not inside the signal
        loeschungen();
        // The run is not deleted inside its own signal but through a deferred deletion, which
        // loeschungen() has just carried out.
        QVERIFY(run.isNull());
        uhr->vorspulen(0);
        if (!sichtbar) {
            // The notice waits for the window's return; the tray tells meanwhile.
            QVERIFY(antworten.gefragt().isEmpty());
            QCOMPARE(int(ausstehend.size()), 1);
            QCOMPARE(q(ausstehend[0]["grund"]), s("Anmeldung/Sitzung abgelaufen"));
            QCOMPARE(ablage->nachrichten.size(), 1);
            return;
        }
        QVERIFY(ablage->nachrichten.isEmpty());
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].text, s(TEXT_START));
        QCOMPARE(antworten.gefragt()[0].knoepfe.size(), 3);
        QVERIFY(antworten.gefragt()[0].informativ.startsWith(s("• shop-a.de · Standard\n\n")));
        // The state stays until the next check.
        QCOMPARE(int(steuerung->zugangscheck_meta().size()), 1);
        QCOMPARE(steuerung->zugangscheck_probleme().anzahl(), 1);
    }

    void ende_ohne_probleme() {
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        quelle("https://shop-a.de/1", "Standard");
        check_starten();
        uhr->zuruecksetzen_protokoll();
        emit lauf()->fertig();
        QVERIFY(checklauf.isNull());
        // With no problems collected, not even the timer for the notice is registered.
        QVERIFY(uhr->registrierte().isEmpty());
    }

    // Cancel: silenced, the run ends through its own `fertig`, no notice, states kept.
    void abbrechen() {
        steuerung->_zugang_startpruefung_abbrechen();  // nothing runs: nothing happens
        QVERIFY(!steuerung->zugangscheck_stumm());

        shopseite = true;
        speichern(R"({"shop-a.de":{"browser":{"status":"geprueft"}}})");
        const qint64 a = quelle("https://shop-a.de/1", "Standard");
        check_starten();
        emit lauf()->ergebnis(a, Json::array({seitenrecord("Anmeldung/Sitzung abgelaufen")}));
        // An older waiting notice is put in beforehand to show that a cancel neither replaces nor
        // empties the list.
        ausstehend = {problem("alt.de", "Standard")};
        fenster->show();
        testbib::Antworten antworten;
        uhr->zuruecksetzen_protokoll();
        // Placed before the cancel to count how often the run ends. It has to be exactly once; a
        // second end would do the closing work twice.
        QSignalSpy fertig(lauf(), &lauf::Abfragelauf::fertig);
        steuerung->_zugang_startpruefung_abbrechen();
        QCOMPARE(fertig.size(), 1);
        QVERIFY(steuerung->zugangscheck_stumm());
        QVERIFY(checklauf.isNull());
        // A cancelled check still goes through the normal end and reloads the visible shop list,
        // since results may have been written before the cancel.
        QCOMPARE(shopliste_geladen, 1);
        QVERIFY(uhr->registrierte().isEmpty());
        uhr->vorspulen(1000);
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(int(ausstehend.size()), 1);
        QCOMPARE(q(ausstehend[0]["domain"]), s("alt.de"));
        QCOMPARE(status_von("shop-a.de", "Standard"), s("problem"));
        // Nothing starts the check again by itself.
        QCOMPARE(uhr->offene(), 0);
        QCOMPARE(fabrik.erzeugt, 1);
    }

    // ---------------------------------------------------------------- the notice

    void hinweis_wartet_auf_modal() {
        fenster->show();
        testbib::Antworten antworten;
        QDialog modal;
        // An application-modal dialog is what activeModalWidget() reports. While one is open the
        // notice must not put a second box on top of it.
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QVERIFY(QApplication::activeModalWidget());
        const std::vector<Zugangsproblem> liste{problem("shop-a.de", "Standard")};
        steuerung->_zugang_startpruefung_hinweis(liste);
        QCOMPARE(uhr->registrierte(), QList<int>{750});
        uhr->vorspulen(750);
        uhr->vorspulen(750);
        // The first call and two expired timers make three waits of 750 ms, so the notice keeps
        // asking until the dialog is gone.
        QCOMPARE(uhr->registrierte(), (QList<int>{750, 750, 750}));
        QVERIFY(antworten.gefragt().isEmpty());
        modal.hide();
        QVERIFY(!QApplication::activeModalWidget());
        uhr->vorspulen(749);
        QVERIFY(antworten.gefragt().isEmpty());
        uhr->vorspulen(1);
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt()[0].text, s(TEXT_START));
        QCOMPARE(uhr->offene(), 0);
    }

    void hinweis_versteckt() {
        testbib::Antworten antworten;
        const std::vector<Zugangsproblem> eins{problem("shop-a.de", "Standard")};
        const std::vector<Zugangsproblem> zwei{problem("shop-b.de", "Markt Nord"), problem("shop-c.de", "Standard")};
        // The window has not been shown since init(), which sends the notice to the waiting list
        // and the tray in place of a dialog.
        steuerung->_zugang_startpruefung_hinweis(eins);
        QCOMPARE(ausstehend, eins);
        QCOMPARE(ablage->nachrichten.size(), 1);
        QCOMPARE(ablage->nachrichten[0].titel, basis::PROGRAMM);
        QCOMPARE(ablage->nachrichten[0].text, s(ABLAGE_TEXT));
        QCOMPARE(ablage->nachrichten[0].symbol, QSystemTrayIcon::Warning);
        QCOMPARE(ablage->nachrichten[0].dauer_ms, 10000);
        // A newer hidden notice replaces the waiting list; without a tray only the list waits.
        mit_ablage = false;
        steuerung->_zugang_startpruefung_hinweis(zwei);
        QCOMPARE(ausstehend, zwei);
        QCOMPARE(ablage->nachrichten.size(), 1);
        QVERIFY(antworten.gefragt().isEmpty());
        // Shown again: the dialog, the list emptied.
        fenster->show();
        // The waiting list itself is the argument and is emptied by this call, yet the box still
        // names both entries. The method must therefore not lose its entries when it clears the
        // list.
        steuerung->_zugang_startpruefung_hinweis(ausstehend);
        QVERIFY(ausstehend.empty());
        QCOMPARE(antworten.gefragt().size(), 1);
        QVERIFY(antworten.gefragt()[0].informativ.startsWith(s("• shop-b.de · Markt Nord\n• shop-c.de · Standard\n\n")));
    }

    // "Zugang erneut prüfen" in the start-up notice only closes the box.
    void hinweis_erneut_pruefen() {
        fenster->show();
        testbib::Antworten antworten;
        // Position 1 is the middle one of three buttons. The dialog answers "weiter" to it, and
        // the notice starts no check on that answer: no run is made and no timer is pending.
        antworten.knopf_nummer(1);
        steuerung->_zugang_startpruefung_hinweis({problem("shop-a.de", "Standard")});
        QCOMPARE(antworten.gefragt().size(), 1);
        QVERIFY(shopfenster_geoeffnet.isEmpty());
        QCOMPARE(fabrik.erzeugt, 0);
        QCOMPARE(uhr->offene(), 0);
    }
};

// Creates the QApplication that the widgets and the modal dialog need. The generated moc source is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestZugangspruefung)
#include "test_zugangspruefung.moc"
