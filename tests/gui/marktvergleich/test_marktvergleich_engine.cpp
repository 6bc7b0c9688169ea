// The comparison window's automatic search: what a start hands the job, the retailer lights the
// job's reports become, the end with its message and reload button, reports that are no longer
// the window's, and the hit filter the three filter controls apply.
#include "marktvergleich/engine_filter.h"
#include "marktvergleich/marktvergleich_dialog.h"
#include "dialoghilfe.h"

#include "basis/json.h"
#include "db/datenbank.h"
#include "haendler/markt.h"
#include "sprache/sprache.h"
#include "vokabular/vokabular.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace marktvergleich {

using sprache::t;

namespace {

// Decodes as UTF-8, so umlauts, quotation marks and the light symbols in the literals below
// compare correctly with the window's texts.
QString s(const char* text) { return QString::fromUtf8(text); }

// The two overloads let a test parse a literal directly or a text from a data column, which
// arrives as QString and goes through UTF-8 first.
basis::Json json(const char* text) { return basis::json_lesen(text); }
basis::Json json(const QString& text) { return basis::json_lesen(text.toStdString()); }
// Records compared by their compact text, which a failing comparison prints.
QString kompakt(const basis::Json& wert) { return basis::json_qtext(wert, basis::JsonStil::kompakt); }

// What the fake search saw, call by call, and a gate a call may wait at.
struct Probe {
    // Guards the three lists below, which the search fills on a pool thread. The tests read them
    // without the lock, but only after the run has ended.
    QMutex sperre;
    QList<basis::Json> anfragen;
    QList<basis::Json> optionen;
    QList<QStringList> domains;
    // Atomic because the tests read it without taking the lock. The value before the increment is
    // the call's number, so the first call is number 0.
    std::atomic<int> aufrufe{0};
    // Set by the running search once its abort question has answered yes. The GUI thread polls it
    // to learn that a close has reached the run.
    std::atomic<bool> abbruch_gesehen{false};
    // Starts without a permit, so an acquire blocks until the other side releases. It works in
    // both directions: a test holds a run back with it, or a run tells the test that it has got
    // this far.
    QSemaphore tor;
};

// One call's behaviour: reports, then the answer (or a throw).
using Verhalten = std::function<basis::Json(int aufruf, const Fortschritt&, const Abbruchfrage&, Probe&)>;

// Wraps a behaviour into a search function that first records what it was given. The probe is
// shared by value with the returned function, so it stays alive for a run that is still going
// after the test has let go of its own pointer.
Suche aufzeichnend(std::shared_ptr<Probe> probe, Verhalten verhalten) {
    return [probe, verhalten](const basis::Json& anfrage, const std::vector<haendler::Haendler>& liste,
                              const basis::Json& optionen, const Fortschritt& fortschritt,
                              const Abbruchfrage& abbruch) {
        int nummer = 0;
        {
            // The lock covers the recording alone and is gone before the behaviour runs. A
            // behaviour may wait at the gate for a long time; holding the lock there would also
            // stop a second call that only wants to record itself.
            QMutexLocker halt(&probe->sperre);
            probe->anfragen << anfrage;
            probe->optionen << optionen;
            QStringList d;
            for (const auto& h : liste) d << h.domain;
            probe->domains << d;
            nummer = probe->aufrufe++;
        }
        // An exception from the behaviour passes through here unchanged to the job, which is how a
        // failed search is played.
        return verhalten(nummer, fortschritt, abbruch, *probe);
    };
}

// The pool has returned from every run and the GUI thread has taken every queued report.
void ausklingen() {
    // The order matters: a run posts its reports until it returns, so delivering events first
    // could miss the last ones. With both steps done, a check that something did not happen means
    // it was dropped and not merely late.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
}

// The light list from top to bottom, so one comparison covers the texts, their order and the
// number of lines.
QStringList zeilen(const MarktvergleichDialog& d) {
    QStringList liste;
    for (int i = 0; i < d.haendlerstand->count(); ++i) liste << d.haendlerstand->item(i)->text();
    return liste;
}

// Keeps the order of the list, so comparing titles also checks the sorting.
QStringList titel(const marktlauf::Trefferliste& liste) {
    QStringList aus;
    for (const auto& h : liste) aus << basis::json_feld_text(*h, "titel");
    return aus;
}

// Builds new records on each call. Lists copied from the result share these records, which is why
// tests can look for marks in the input and compare pointers, while a second call with the same
// text starts unmarked.
marktlauf::Trefferliste hits(const char* text) {
    marktlauf::Trefferliste liste;
    for (const auto& satz : json(text)) liste.push_back(marktlauf::treffer(satz));
    return liste;
}

// The colour kind the status line shows, read back from its style.
QString art(const MarktvergleichDialog& d) {
    // Takes the first kind whose colour occurs in the style sheet, so it tells the kinds apart
    // only while their colours differ. An empty result means that none of the four was found.
    for (const char* k : {"gut", "warnung", "fehler", "neutral"})
        if (d.status->styleSheet().contains(d._farbe_fuer(QString::fromLatin1(k)))) return QString::fromLatin1(k);
    return QString();
}

}  // namespace

// Each test builds its own window around a scripted search function and drives it through its
// fields and members. Qt Test calls init and cleanup around every test and every data row, so no
// row sees the database or the runs of another. A slot whose name ends in _data supplies the rows
// for the slot of the same name.
class TestMarktvergleichEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<testhilfe::Umgebung> umgebung;

    // Valid only between init and cleanup, which create and destroy the environment behind it.
    db::Datenbank& dbk() { return umgebung->datenbank; }

    // Stores a retailer of the user's own. Only the %1 is filled in here; {suche} stays in the
    // address as its placeholder. With im_vergleich false the retailer is stored but not ticked in
    // a new window, so a search leaves it out.
    void haendler(const QString& domain, const QString& name, bool im_vergleich = true) {
        db::Datenbank::Haendlerangaben a;
        a.name = name;
        a.such_url = QStringLiteral("https://www.%1/suche?q={suche}").arg(domain);
        a.eigen = true;
        a.im_vergleich = im_vergleich;
        QVERIFY(dbk().haendler_setzen(domain, a));
    }

    // An empty search function is allowed and gives a window that cannot search, enough for tests
    // that feed reports in by hand. Without an article the window is a free search. The shop
    // reader answers inside the constructor, so the window can be used as soon as this returns.
    std::unique_ptr<MarktvergleichDialog> dialog(Suche suche, std::optional<db::Zeile> artikel = std::nullopt) {
        return std::make_unique<MarktvergleichDialog>(dbk(), nullptr, std::move(artikel), false,
                                                      MarktvergleichDialog::Beschriftung{}, QString(), std::move(suche),
                                                      testhilfe::sofort());
    }

    // Starts a search for "Milch" and waits for its end.
    void bis_zum_ende(MarktvergleichDialog& d) {
        d.feld_begriff->setText(s("Milch"));
        d.engine_suche();
        // Checked before the wait, because a refused start leaves no job either and would pass for
        // a search that has already ended. The wait itself runs the event loop, which delivers the
        // reports queued by the pool thread.
        QVERIFY(d._engine_auftrag);
        QTRY_VERIFY_WITH_TIMEOUT(!d._engine_auftrag, 20000);
    }

private slots:
    // The retailers go into the database before a test builds its window. A and B are ticked and C
    // is not, so a normal start searches exactly two.
    void init() {
        umgebung = std::make_unique<testhilfe::Umgebung>();
        testhilfe::ohne_grundstock(dbk());
        haendler(s("laden-a.test"), s("Laden A"));
        haendler(s("laden-b.test"), s("Laden B"));
        haendler(s("laden-c.test"), s("Laden C"), false);
    }
    void cleanup() {
        // Waits first, so that no run of this test is still going while the database is taken down
        // or the next test sets up its own.
        QThreadPool::globalInstance()->waitForDone(30000);
        umgebung.reset();
    }

    // ---- Start ----------------------------------------------------------------------------

    void start_lichter_und_ende() {
        auto probe = std::make_shared<Probe>();
        // Reports two lights and then stops at the gate, which gives the test a stable running
        // state to look at. After the release, the second report for laden-a.test must change the
        // line already there from 7 to 2 hits.
        auto d = dialog(aufzeichnend(probe, [](int, const Fortschritt& f, const Abbruchfrage&, Probe& p) {
            f(s("laden-a.test"), s("ok"), 7);
            f(s("laden-b.test"), s("braucht_browser"), 0);
            p.tor.acquire();
            f(s("laden-a.test"), s("ok"), 2);
            // With 80 and 60 points both hits pass the window's starting threshold of 45. The
            // status record names laden-b.test as not ok, which is what brings up the reload
            // button at the end.
            return json(R"({"treffer": [
                {"titel": "Milch 1 l", "url": "https:\/\/www.laden-a.test/p/1", "preis": 1.19, "punkte": 80},
                {"titel": "Milch 0,5 l", "url": "https:\/\/www.laden-a.test/p/2", "preis": 0.79, "punkte": 60}],
              "haendler_status": {"laden-a.test": ["ok", 2], "laden-b.test": ["braucht_browser", 0]},
              "browser_offen": ["laden-b.test"], "begriff": "Milch"})");
        }));
        // Leftovers of an earlier search: all of them go at the start.
        d->_roh_treffer = hits(R"([{"titel": "alt"}])");
        // All three lists are filled with the same old record, so each one that a start forgets to
        // empty shows up below.
        d->alle_treffer = d->_roh_treffer;
        d->_abgelehnte = d->_roh_treffer;
        d->_browser_offen = QStringList{s("alt.test")};
        d->btn_browser->setVisible(true);
        d->haendlerstand->addItem(s("alte Zeile"));

        // The surrounding spaces must vanish: term and brand are joined by a single space, both in
        // the window's search identity and in the request.
        d->feld_begriff->setText(s("  Milch "));
        d->feld_marke->setText(s("Weihenstephan"));
        // The ticked property has to appear in the window's own list. The request compared further
        // down holds the term alone, so the property is not sent with it.
        d->eig_boxen.front().second->setChecked(true);
        const quint64 stempel_vorher = d->_such_stempel.stand();
        d->engine_suche();

        QVERIFY(d->_engine_auftrag);
        // A start opens a new generation. Reports carry the one they belong to, and this is how
        // the window later tells its current search from an older one.
        QVERIFY(d->_such_stempel.stand() > stempel_vorher);
        QVERIFY(d->alle_treffer.empty() && d->_roh_treffer.empty() && d->_abgelehnte.empty());
        QVERIFY(d->_browser_offen.isEmpty());
        // The tests ask isHidden, which reads the widget's own flag. The window is never shown
        // here, so isVisible would be false for every control, whatever its flag.
        QVERIFY(d->btn_browser->isHidden());
        QVERIFY(!d->haendlerstand->isHidden());
        QVERIFY(!d->btn_suchen->isEnabled());
        QVERIFY(d->btn_stopp->isEnabled());
        QVERIFY(!d->balken->isHidden());
        // A maximum of 0, equal to the minimum, puts a QProgressBar into its busy state without a
        // percentage, as the length of the search is not known.
        QCOMPARE(d->balken->maximum(), 0);
        QCOMPARE(d->status->text(), t("Suche läuft – Produktseiten werden gelesen …"));
        QCOMPARE(d->_such_identitaet, s("Milch Weihenstephan"));
        QCOMPARE(d->_eigenschaften, QStringList{d->eig_boxen.front().first});

        // The lights of the running search, one line per retailer.
        QTRY_COMPARE(d->haendlerstand->count(), 2);
        // The run is waiting at the gate, so these are the lights of the first two reports and the
        // count of 7 cannot change yet.
        QCOMPARE(zeilen(*d), (QStringList{s("●  Laden A: durchsucht  (7)"),
                                          s("◐  Laden B: braucht Anmeldung – „Im Browser laden“")}));
        // Only one search at a time: a second start changes nothing.
        const QString laufend = d->status->text();
        // Called directly, since the disabled button would not start anything. The unchanged
        // status shows that the call was turned away, and the call counter, read after the end,
        // shows that no second run was queued.
        d->engine_suche();
        QCOMPARE(d->status->text(), laufend);

        probe->tor.release();
        QTRY_VERIFY_WITH_TIMEOUT(!d->_engine_auftrag, 20000);
        QCOMPARE(probe->aufrufe.load(), 1);
        // Compares the whole record, so a field added to a free search's request fails here too.
        QCOMPARE(kompakt(probe->anfragen.front()), kompakt(json(R"({"begriff": "Milch Weihenstephan"})")));
        // Only the ticked retailers are searched.
        QCOMPARE(probe->domains.front(), (QStringList{s("laden-a.test"), s("laden-b.test")}));

        QCOMPARE(zeilen(*d), (QStringList{s("●  Laden A: durchsucht  (2)"),
                                          s("◐  Laden B: braucht Anmeldung – „Im Browser laden“")}));
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(!d->btn_stopp->isEnabled());
        QVERIFY(d->balken->isHidden());
        // Both hits are shown; their order is the table's.
        QStringList gezeigt = titel(d->alle_treffer);
        gezeigt.sort();
        QCOMPARE(gezeigt, (QStringList{s("Milch 0,5 l"), s("Milch 1 l")}));
        // Collected from the retailers whose final state is not ok. The number on the button and
        // the second sentence of the message come from this same list.
        QCOMPARE(d->_browser_offen, QStringList{s("laden-b.test")});
        QVERIFY(!d->btn_browser->isHidden());
        QCOMPARE(d->btn_browser->text(), t("Im Browser laden ({n})", {{u"n", s("1")}}));
        QCOMPARE(d->status->text(),
                 t("{n} Treffer gefunden.", {{u"n", s("2")}}) +
                     t("  {k} Händler ohne Treffer – über „Im Browser laden“ gründlich (mit Ihrer Sitzung) nachladen.",
                       {{u"k", s("1")}}));
        QCOMPARE(art(*d), s("gut"));
    }

    void fehlschlag() {
        auto probe = std::make_shared<Probe>();
        // The return type is spelled out because a body that only throws would be deduced as void,
        // and such a lambda does not convert to Verhalten.
        auto d = dialog(aufzeichnend(probe, [](int, const Fortschritt& f, const Abbruchfrage&, Probe&) -> basis::Json {
            f(s("laden-a.test"), s("nicht_erreichbar"), 0);
            throw std::runtime_error("kein Netz");
        }));
        bis_zum_ende(*d);
        QCOMPARE(d->status->text(), t("Die Suche ist fehlgeschlagen (kein Netz?)."));
        QCOMPARE(art(*d), s("fehler"));
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->balken->isHidden());
        // Back from 0 to 1, so the bar has left its busy state and does not come up animated when
        // it is next shown.
        QCOMPARE(d->balken->maximum(), 1);
        QVERIFY(d->btn_browser->isHidden());
        // The lights of the run stay as they were.
        QCOMPARE(zeilen(*d), QStringList{s("!  Laden A: nicht erreichbar")});
    }

    void verweigert_data() {
        QTest::addColumn<bool>("ticks");
        QTest::addColumn<QString>("begriff");
        QTest::addColumn<QString>("meldung");
        // Each row breaks one condition and meets the other, so the message can have only one
        // cause. The column holds the untranslated text; the test passes it through t() before
        // comparing.
        QTest::newRow("kein haken") << false << s("Milch") << s("Kein Händler angekreuzt.");
        QTest::newRow("kein produkt") << true << s("   ") << s("Bitte ein Produkt eintragen.");
    }
    void verweigert() {
        QFETCH(bool, ticks);
        QFETCH(QString, begriff);
        QFETCH(QString, meldung);
        auto probe = std::make_shared<Probe>();
        auto d = dialog(aufzeichnend(probe, [](int, const Fortschritt&, const Abbruchfrage&, Probe&) { return json("{}"); }));
        if (!ticks)
            for (auto& [domain, kreuz] : d->kreuze) kreuz->setChecked(false);
        d->feld_begriff->setText(begriff);
        // The same kind of leftovers that a successful start clears. A refused start must keep
        // them, so the user does not lose the last result over an empty field.
        d->_roh_treffer = hits(R"([{"titel": "bleibt"}])");
        d->alle_treffer = d->_roh_treffer;
        d->haendlerstand->addItem(s("bleibt"));
        const quint64 stempel = d->_such_stempel.stand();

        d->engine_suche();

        QCOMPARE(d->status->text(), t(meldung.toUtf8().constData()));
        QCOMPARE(art(*d), s("warnung"));
        QVERIFY(!d->_engine_auftrag);
        // An unchanged generation means that a refused start does not make the reports of another
        // search count as outdated.
        QCOMPARE(d->_such_stempel.stand(), stempel);
        QCOMPARE(titel(d->alle_treffer), QStringList{s("bleibt")});
        QCOMPARE(zeilen(*d), QStringList{s("bleibt")});
        QVERIFY(d->btn_suchen->isEnabled());
        // Reading the counter at once would prove little, as a queued run might not have begun.
        // After this wait, zero means that no run was ever started.
        ausklingen();
        QCOMPARE(probe->aufrufe.load(), 0);
    }

    void ohne_suchfunktion() {
        auto d = dialog({});
        // The term is valid and two retailers are ticked, so only the empty search function can
        // keep the start from going through.
        d->feld_begriff->setText(s("Milch"));
        d->engine_suche();
        QVERIFY(!d->_engine_auftrag);
        QCOMPARE(d->status->text(), vokabular::noch_nicht_gebaut_text(t("Automatische Suche")));
        QVERIFY(d->btn_suchen->isEnabled());
    }

    // The request and the options the job gets.
    void anfrage_und_optionen_data() {
        QTest::addColumn<QString>("timeout_s");  // "-" leaves the setting unset
        QTest::addColumn<QString>("plz_feld");
        QTest::addColumn<QString>("plz_gespeichert");
        QTest::addColumn<QString>("artikel");  // empty: free search; else typed product ("-" none)
        QTest::addColumn<QString>("anfrage");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("haendler_timeout");
        QTest::addColumn<QString>("plz");

        // Term, brand and model joined by single spaces. The brand is typed as " Marke " with
        // spaces around it, so this text also shows the trimming.
        const QString frei = s(R"({"begriff": "Milch Marke M-1"})");
        // One setting gives both limits: the page timeout is the setting but at most 10, the
        // retailer timeout is the setting but at least 8. So 45 becomes 10 and 45, 5 becomes 5 and
        // 8, and 12 becomes 10 and 12.
        QTest::newRow("timeout 45") << s("45") << s("31134") << QString() << QString() << frei << 10 << 45 << s("31134");
        QTest::newRow("timeout 5") << s("5") << QString() << s("10115") << QString() << frei << 5 << 8 << s("10115");
        QTest::newRow("timeout leer") << QString() << QString() << QString() << QString() << frei << 8 << 8 << QString();
        // Both postcodes are set here and the typed one wins. It is passed on with its four
        // digits, neither padded nor replaced by the stored one.
        QTest::newRow("timeout 12") << s("12") << s("8080") << s("10115") << QString() << frei << 10 << 12 << s("8080");
        // A fresh database stores 45 seconds.
        QTest::newRow("timeout ungesetzt") << s("-") << QString() << QString() << QString() << frei << 10 << 45 << QString();
        // A text that is not a number counts like an empty setting: both limits become 8.
        QTest::newRow("timeout keine zahl") << s("zehn") << QString() << QString() << QString() << frei << 8 << 8
                                            << QString();
        // Only digits are kept and then cut to five: D-101155 becomes 101155 and then 10115.
        QTest::newRow("plz gespeichert mit zeichen")
            << s("8") << QString() << s("D-101155") << QString() << frei << 8 << 8 << s("10115");
        // An own article: its record; one whose fields give no term sends an empty term.
        QTest::newRow("artikel") << s("8") << QString() << QString() << s("Vollmilch")
                                 << s(R"({"eigene_nummer": "A-1", "bezeichnung": "Vollmilch", "marke": "", "ean": "",
                                         "hersteller_nr": "", "inhalt": ""})")
                                 << 8 << 8 << QString();
        // The article still has its number A-1, but without a typed name there is nothing to
        // search for, so the request falls back to an empty term and the record is not sent.
        QTest::newRow("artikel ohne angaben") << s("8") << QString() << QString() << s("-") << s(R"({"begriff": ""})")
                                              << 8 << 8 << QString();
    }
    void anfrage_und_optionen() {
        QFETCH(QString, timeout_s);
        QFETCH(QString, plz_feld);
        QFETCH(QString, plz_gespeichert);
        QFETCH(QString, artikel);
        QFETCH(QString, anfrage);
        QFETCH(int, timeout);
        QFETCH(int, haendler_timeout);
        QFETCH(QString, plz);

        // The "-" row writes nothing and so reads what the fresh database holds. An empty text is
        // written and is a different case: it gives 8 seconds and not 45.
        if (timeout_s != s("-")) dbk().einstellung_setzen(s("timeout_s"), timeout_s);
        dbk().einstellung_setzen(s("standort_plz"), plz_gespeichert);
        auto probe = std::make_shared<Probe>();
        std::optional<db::Zeile> zeile;
        if (!artikel.isEmpty())
            zeile = db::Zeile(std::make_shared<const QStringList>(QStringList{s("id"), s("eigene_nummer")}),
                              std::vector<db::Wert>{db::Wert(qint64(1)), db::Wert(s("A-1"))});
        auto d = dialog(aufzeichnend(probe, [](int, const Fortschritt&, const Abbruchfrage&, Probe&) { return json("{}"); }),
                        zeile);
        // Set after construction, so the typed value, even an empty one, replaces whatever the
        // window has put into the field.
        d->feld_plz->setText(plz_feld);
        if (!artikel.isEmpty()) {
            d->feld_begriff->setText(artikel == s("-") ? QString() : artikel);
        } else {
            d->feld_begriff->setText(s("Milch"));
            d->feld_marke->setText(s(" Marke "));
            d->feld_modell->setText(s("M-1"));
        }
        d->engine_suche();
        QTRY_VERIFY_WITH_TIMEOUT(!d->_engine_auftrag, 20000);

        QCOMPARE(probe->anfragen.size(), 1);
        QCOMPARE(kompakt(probe->anfragen.front()), kompakt(json(anfrage)));
        const basis::Json& o = probe->optionen.front();
        // The job is asked for everything: no threshold, accessories and foreign offers included,
        // up to 60 hits. The window filters the raw list itself, so a changed control needs no new
        // search. The fallback values given here differ from the expected ones, so an absent
        // option fails the comparison.
        QCOMPARE(o.value("mindest_punkte", -1), 0);
        QCOMPARE(o.value("merch_zeigen", false), true);
        QCOMPARE(o.value("fremde_zeigen", false), true);
        QCOMPARE(o.value("max_treffer", -1), 60);
        QCOMPARE(o.value("timeout", -1), timeout);
        QCOMPARE(o.value("haendler_timeout", -1), haendler_timeout);
        QCOMPARE(basis::json_feld_text(o, "plz"), plz);
        // The empty result of a search without term reads as nothing found.
        QCOMPARE(d->status->text(), t("Bei der automatischen Suche nichts gefunden.") +
                                        t(" Kürzeren Begriff versuchen oder die Schwelle senken."));
    }

    // ---- Lights ---------------------------------------------------------------------------

    void licht_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("art");

        // The count is shown only for the state ok and only above zero. The rows with a number in
        // another state check that it stays out of the line, though the record behind the line
        // keeps it.
        QTest::newRow("ok ohne zahl") << s("laden-a.test") << s("ok") << 0 << s("●  Laden A: durchsucht") << s("gut");
        QTest::newRow("ok mit zahl") << s("laden-a.test") << s("ok") << 12 << s("●  Laden A: durchsucht  (12)") << s("gut");
        QTest::newRow("leer") << s("laden-a.test") << s("leer") << 0 << s("○  Laden A: erreichbar, nichts Passendes")
                              << s("warnung");
        QTest::newRow("leer mit zahl") << s("laden-a.test") << s("leer") << 3
                                       << s("○  Laden A: erreichbar, nichts Passendes") << s("warnung");
        QTest::newRow("braucht browser") << s("laden-a.test") << s("braucht_browser") << 0
                                         << s("◐  Laden A: braucht Anmeldung – „Im Browser laden“") << s("warnung");
        QTest::newRow("keine suche") << s("laden-a.test") << s("keine_suche") << 0
                                     << s("–  Laden A: keine Suchadresse hinterlegt") << s("warnung");
        QTest::newRow("nicht erreichbar") << s("laden-a.test") << s("nicht_erreichbar") << 0
                                          << s("!  Laden A: nicht erreichbar") << s("fehler");
        QTest::newRow("nicht erreichbar mit zahl") << s("laden-a.test") << s("nicht_erreichbar") << 4
                                                   << s("!  Laden A: nicht erreichbar") << s("fehler");
        // A state the window does not know is shown by its raw name in the neutral colour, and a
        // domain that is not stored stands in for the shop's name.
        QTest::newRow("unbekannter zustand, unbekannte domain")
            << s("fremd.example") << s("zeitueberschreitung") << 5 << s("·  fremd.example: zeitueberschreitung")
            << s("neutral");
    }
    void licht() {
        QFETCH(QString, domain);
        QFETCH(QString, status);
        QFETCH(int, anzahl);
        QFETCH(QString, zeile);
        QFETCH(QString, art);
        auto d = dialog({});
        // Hidden first, so the check further down proves that a report brings the list into view
        // by itself.
        d->haendlerstand->setVisible(false);
        d->_engine_haendler(domain, status, anzahl);
        QCOMPARE(zeilen(*d), QStringList{zeile});
        QListWidgetItem* eintrag = d->haendlerstand->item(0);
        QCOMPARE(eintrag->foreground().color(), QColor(d->_farbe_fuer(art)));
        // The record every light keeps, read as the explanation and the double click read it.
        const Standangabe satz = standangabe(eintrag);
        QCOMPARE(satz.domain, domain);
        QCOMPARE(satz.zustand, status);
        // Cuts the expected shop name out of the expected line: mid(3) drops the symbol and the
        // two spaces, section keeps what stands before the first colon. "●  Laden A: durchsucht
        // (12)" gives "Laden A".
        QCOMPARE(satz.shop, zeile.mid(3).section(u':', 0, 0));
        QCOMPARE(satz.treffer, anzahl);
        QVERIFY(satz.grund.isEmpty());
        QVERIFY(!d->haendlerstand->isHidden());
        // The explanation of the line names the retailer.
        d->_stand_erklaeren(eintrag);
        // The sentence depends on the count alone, so an unreachable retailer with 0 is explained
        // as 0 hits. The shop's name is put in after t(), which leaves the unfilled {shop} in
        // place.
        QCOMPARE(d->status->text(), t("{shop}: {zahl} Treffer gefunden.", {{u"zahl", QString::number(anzahl)}})
                                        .replace(s("{shop}"), satz.shop));
        // A double click hands the retailer to the shop window.
        QStringList geoeffnet;
        // A recorder takes the place of the shop window, so the double click opens nothing and the
        // address it would have started with can be checked.
        d->shopfenster_setzen([&](const QString& start, const QString&) { geoeffnet << start; });
        emit d->haendlerstand->itemDoubleClicked(eintrag);
        QCOMPARE(geoeffnet.size(), 1);
        QVERIFY2(geoeffnet.front().contains(domain), qPrintable(geoeffnet.front()));
    }

    void licht_bleibt_an_seinem_ort() {
        auto d = dialog({});
        // Four reports give three lines. The exact domain text is the key, so the last report
        // rewrites the first line, colour included, and does not move it to the end.
        d->_engine_haendler(s("laden-a.test"), s("ok"), 4);
        d->_engine_haendler(s("laden-b.test"), s("ok"), 1);
        d->_engine_haendler(s("www.laden-a.test"), s("ok"), 1);  // another text: another line
        d->_engine_haendler(s("laden-a.test"), s("leer"), 0);
        QCOMPARE(zeilen(*d), (QStringList{s("○  Laden A: erreichbar, nichts Passendes"), s("●  Laden B: durchsucht  (1)"),
                                          s("●  www.laden-a.test: durchsucht  (1)")}));
        QCOMPARE(d->_ampel_items.size(), std::size_t(3));
        QCOMPARE(d->haendlerstand->item(0)->foreground().color(), QColor(d->_farbe_fuer(s("warnung"))));

        // A clearing elsewhere deleted the lines while the map still names them: a later report
        // adds a fresh line instead of touching a deleted one.
        d->haendlerstand->clear();
        d->haendlerstand->addItem(s("Zeile eines anderen Laufs"));
        d->_engine_haendler(s("laden-b.test"), s("leer"), 0);
        QCOMPARE(zeilen(*d), (QStringList{s("Zeile eines anderen Laufs"), s("○  Laden B: erreichbar, nichts Passendes")}));
    }

    // ---- End ------------------------------------------------------------------------------

    void ende_data() {
        // The column meldung names which sentences to expect: nothing found or n hits, then either
        // a hint to change the search, a note on the retailers without hits, or neither. The test
        // puts the translated text together from that.
        QTest::addColumn<QString>("ergebnis");
        QTest::addColumn<QString>("meldung");  // with {n}/{k} filled in below
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("offen");
        QTest::addColumn<QString>("art");

        // Every entry lies below the window's starting threshold of 45, the closest with 44. The
        // last one carries its points as passgenauigkeit and must be judged like the others.
        const char* zehn_schwache = R"([{"titel": "A", "punkte": 10}, {"titel": "B", "punkte": 10},
            {"titel": "C", "punkte": 10}, {"titel": "D", "punkte": 10}, {"titel": "E", "punkte": 10},
            {"titel": "F", "punkte": 10}, {"titel": "G", "punkte": 10}, {"titel": "H", "punkte": 10},
            {"titel": "I", "punkte": 44}, {"titel": "J", "passgenauigkeit": 44}])";
        // The retailer answered ok, so it is not offered for reloading even though the filter
        // drops all of its hits. What counts is the reported state, not what remains in the table.
        QTest::newRow("alle unter der schwelle, alle ok")
            << s(R"({"treffer": %1, "haendler_status": {"laden-a.test": ["ok", 10]}})").arg(s(zehn_schwache))
            << s("nichts+hinweis") << 0 << QStringList() << s("warnung");
        // The open retailers keep the order of the status record, z before b. A sorted container
        // on the way would turn them round.
        QTest::newRow("nichts, zwei leer (reihenfolge der meldung)")
            << s(R"({"treffer": %1, "haendler_status": {"laden-z.test": ["leer", 0], "laden-a.test": ["ok", 3],
                   "laden-b.test": ["leer", 0]}})").arg(s(zehn_schwache))
            << s("nichts+zusatz") << 0 << QStringList{s("laden-z.test"), s("laden-b.test")} << s("warnung");
        // Five of six remain: 45 points meet the threshold and 10 do not.
        QTest::newRow("fuenf treffer, einer braucht browser")
            << s(R"({"treffer": [{"titel": "A", "punkte": 90}, {"titel": "B", "punkte": 80}, {"titel": "C", "punkte": 70},
                   {"titel": "D", "punkte": 60}, {"titel": "E", "punkte": 45}, {"titel": "F", "punkte": 10}],
                   "haendler_status": {"laden-a.test": ["ok", 5], "laden-b.test": ["braucht_browser", 0]}})")
            << s("treffer+zusatz") << 5 << QStringList{s("laden-b.test")} << s("gut");
        QTest::newRow("treffer, alle ok")
            << s(R"({"treffer": [{"titel": "A", "punkte": 90}], "haendler_status": {"laden-a.test": ["ok", 1]}})")
            << s("treffer") << 1 << QStringList() << s("gut");
        // Only ok counts as searched. Any other state puts the retailer on the reload list,
        // including one the window does not know.
        QTest::newRow("jeder andere zustand ist ohne treffer")
            << s(R"({"treffer": [], "haendler_status": {"a.test": ["keine_suche", 0], "b.test": ["nicht_erreichbar", 0],
                   "c.test": ["zeitueberschreitung", 0]}})")
            << s("nichts+zusatz") << 0 << QStringList{s("a.test"), s("b.test"), s("c.test")} << s("warnung");
        // An answer without hits and without states is read as an empty result and still ends the
        // search in the normal way.
        QTest::newRow("ohne felder") << s("{}") << s("nichts+hinweis") << 0 << QStringList() << s("warnung");
    }
    void ende() {
        QFETCH(QString, ergebnis);
        QFETCH(QString, meldung);
        QFETCH(int, n);
        QFETCH(QStringList, offen);
        QFETCH(QString, art);
        auto d = dialog({});
        // Puts the controls into their running state without a search, so the checks at the end
        // show that the finish itself releases them.
        d->_sperren(true);
        // A marker text: with no open retailer the hidden button must keep it, as its label is
        // rewritten only when there is something to reload.
        d->btn_browser->setText(s("unverändert"));
        d->_engine_fertig(json(ergebnis));

        QCOMPARE(int(d->alle_treffer.size()), n);
        QCOMPARE(d->_browser_offen, offen);
        QCOMPARE(d->btn_browser->isHidden(), offen.isEmpty());
        QCOMPARE(d->btn_browser->text(), offen.isEmpty() ? s("unverändert")
                                                         : t("Im Browser laden ({n})", {{u"n", QString::number(offen.size())}}));
        const QString zusatz = t("  {k} Händler ohne Treffer – über „Im Browser laden“ gründlich (mit Ihrer Sitzung) nachladen.",
                                 {{u"k", QString::number(offen.size())}});
        const QString gefunden = t("{n} Treffer gefunden.", {{u"n", QString::number(n)}});
        const QString nichts = t("Bei der automatischen Suche nichts gefunden.");
        const QString hinweis = t(" Kürzeren Begriff versuchen oder die Schwelle senken.");
        const QString erwartet = meldung == s("nichts+hinweis") ? nichts + hinweis
                                 : meldung == s("nichts+zusatz") ? nichts + zusatz
                                 : meldung == s("treffer+zusatz") ? gefunden + zusatz
                                                                  : gefunden;
        QCOMPARE(d->status->text(), erwartet);
        // Needs the full name, because the local column variable art hides the helper function.
        QCOMPARE(::marktvergleich::art(*d), art);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->balken->isHidden());
    }

    void ende_vervollstaendigt_treffer() {
        auto d = dialog({});
        // The first hit lacks reasons and level and carries a source that must be replaced because
        // it is foreign. The second is complete, so its level has to survive and no source may be
        // added.
        d->_engine_fertig(json(R"({"treffer": [
            {"titel": "Fremd", "punkte": 90, "fremd": true, "quelle_merkmale": "Shop"},
            {"titel": "Eigen", "punkte": 80, "gruende": ["EAN stimmt überein"], "stufe": "hoch", "fremd": false}]})"));
        QCOMPARE(d->_roh_treffer.size(), std::size_t(2));
        // The raw list keeps the order of the answer, with the foreign hit first. In the table the
        // own hit leads despite 80 against 90 points, because foreign offers come after own ones.
        const basis::Json& fremd = *d->_roh_treffer[0];
        QCOMPARE(basis::json_feld_text(fremd, "quelle_merkmale"), s("Suchmaschine"));
        QCOMPARE(kompakt(fremd.value("gruende", basis::Json())), s("[]"));
        QCOMPARE(basis::json_feld_text(fremd, "stufe"), QString());
        QCOMPARE(basis::json_feld_text(*d->_roh_treffer[1], "stufe"), s("hoch"));
        QVERIFY(!d->_roh_treffer[1]->contains("quelle_merkmale"));
        // The shown hits are the raw ones themselves, sorted by the filter.
        QCOMPARE(titel(d->alle_treffer), (QStringList{s("Eigen"), s("Fremd")}));
        // Compares addresses: the table's list points to the raw records, so a mark set on one is
        // seen through both lists.
        QCOMPARE(d->alle_treffer[0].get(), d->_roh_treffer[1].get());
    }

    // ---- Reports that are no longer the window's -------------------------------------------

    void schliessen_mitten_im_lauf() {
        auto probe = std::make_shared<Probe>();
        // The first call plays a run that outlives its window session: it notices the abort,
        // waits, and then still sends a light and a result. The second call is the new search,
        // with different names, so any mixture of the two shows in the titles or the lines.
        auto d = dialog(aufzeichnend(probe, [](int aufruf, const Fortschritt& f, const Abbruchfrage& abbruch, Probe& p) {
            if (aufruf == 0) {
                f(s("laden-a.test"), s("ok"), 1);
                p.tor.release();  // the first light is out
                // Runs until asked to stop, then still reports and answers.
                while (!abbruch()) QThread::msleep(2);
                p.abbruch_gesehen = true;
                p.tor.acquire();  // held until the test lets the late reports go
                f(s("alt.test"), s("ok"), 9);
                return json(R"({"treffer": [{"titel": "Alt", "punkte": 99}],
                                "haendler_status": {"alt.test": ["ok", 1]}})");
            }
            f(s("laden-b.test"), s("ok"), 1);
            return json(R"({"treffer": [{"titel": "Neu", "punkte": 99}], "haendler_status": {"laden-b.test": ["ok", 1]}})");
        }));
        d->feld_begriff->setText(s("Milch"));
        d->engine_suche();
        // Takes the permit the run has just released, so the gate is empty again. Left there, it
        // would let the run straight through its own acquire, and its late reports would arrive
        // too early.
        QVERIFY(probe->tor.tryAcquire(1, 20000));
        QTRY_COMPARE(d->haendlerstand->count(), 1);

        d->done(QDialog::Rejected);
        QTRY_VERIFY(probe->abbruch_gesehen.load());
        // The window gives up its job at once and does not wait for the run, which is still held
        // at the gate here.
        QVERIFY(!d->_engine_auftrag);
        QVERIFY(d->btn_suchen->isEnabled());
        QVERIFY(d->balken->isHidden());
        const QString nach_schliessen = d->status->text();

        // Opened again: a new search; the closed one's late reports come in meanwhile.
        d->engine_suche();
        QVERIFY(d->_engine_auftrag);
        // Released only after the new search has started. The late reports then arrive while a job
        // is active, so the window must recognise whose they are; checking merely that some search
        // is running would accept them.
        probe->tor.release();
        QTRY_VERIFY_WITH_TIMEOUT(!d->_engine_auftrag, 20000);
        // The new search may end before the old run has delivered everything. This waits for both,
        // so the old hit and light are known to have been refused.
        ausklingen();
        QCOMPARE(probe->aufrufe.load(), 2);
        QVERIFY(d->status->text() != nach_schliessen);
        QCOMPARE(titel(d->alle_treffer), QStringList{s("Neu")});
        QCOMPARE(zeilen(*d), QStringList{s("●  Laden B: durchsucht  (1)")});
    }

    void geschlossen_ohne_neue_suche() {
        auto probe = std::make_shared<Probe>();
        // Says that it has started and then sends nothing until it is told to stop, so a line or
        // hit in the window could only come from after the close.
        auto d = dialog(aufzeichnend(probe, [](int, const Fortschritt& f, const Abbruchfrage& abbruch, Probe& p) {
            p.tor.release();
            while (!abbruch()) QThread::msleep(2);
            f(s("laden-a.test"), s("ok"), 3);
            return json(R"({"treffer": [{"titel": "Spät", "punkte": 99}], "haendler_status": {"laden-a.test": ["ok", 1]}})");
        }));
        d->feld_begriff->setText(s("Milch"));
        d->engine_suche();
        // Makes sure that the run is under way before the window closes; otherwise the close might
        // come before a run that never began, and nothing late would be tested.
        QVERIFY(probe->tor.tryAcquire(1, 20000));
        d->done(QDialog::Rejected);
        const QString nach_schliessen = d->status->text();
        ausklingen();
        QVERIFY(d->alle_treffer.empty() && d->_roh_treffer.empty());
        QCOMPARE(d->haendlerstand->count(), 0);
        QCOMPARE(d->status->text(), nach_schliessen);
    }

    void veraltete_generation() {
        auto probe = std::make_shared<Probe>();
        auto d = dialog(aufzeichnend(probe, [](int, const Fortschritt& f, const Abbruchfrage&, Probe& p) {
            // Held until the generation has moved on, so both the light and the result belong to
            // an outdated one when they are sent.
            p.tor.acquire();
            f(s("laden-a.test"), s("ok"), 3);
            return json(R"({"treffer": [{"titel": "Alt", "punkte": 99}]})");
        }));
        d->feld_begriff->setText(s("Milch"));
        d->engine_suche();
        // Another search of the window began a generation meanwhile.
        d->_such_stempel.neu();
        probe->tor.release();
        ausklingen();
        QCOMPARE(d->haendlerstand->count(), 0);
        QVERIFY(d->alle_treffer.empty());
        QCOMPARE(d->status->text(), t("Suche läuft – Produktseiten werden gelesen …"));
    }

    // ---- Filter controls ------------------------------------------------------------------

    void filter_steuerung() {
        auto d = dialog({});
        // The raw list is filled directly, as after a search. At threshold 45 the second hit just
        // passes, the fourth misses by one point, and the third is hidden as an accessory despite
        // its 80 points.
        d->_roh_treffer = hits(R"([
            {"titel": "Bio Vollmilch", "punkte": 70, "preis": 1.0},
            {"titel": "Vollmilch laktosefrei", "punkte": 45, "preis": 1.0},
            {"titel": "Milchaufschäumer", "punkte": 80, "merch": true, "preis": 1.0},
            {"titel": "Schwach", "punkte": 44, "preis": 1.0},
            {"titel": "Teuer", "punkte": 30, "preis": 100.0}])");
        // Copies the list but not the records, so it sees marks set later and still has the
        // original order to compare with.
        const auto roh = d->_roh_treffer;
        d->_engine_filtern_anzeigen();
        QCOMPARE(titel(d->alle_treffer), (QStringList{s("Bio Vollmilch"), s("Vollmilch laktosefrei")}));
        // The outlier mark went into the shared record.
        QCOMPARE(roh[4]->value("preis_ausreisser", false), true);

        // From here on the changed controls themselves run the filter. The accessory comes last
        // although it has the most points.
        d->opt_merch->setChecked(true);
        QCOMPARE(titel(d->alle_treffer), (QStringList{s("Bio Vollmilch"), s("Vollmilch laktosefrei"), s("Milchaufschäumer")}));
        // Gives the two words BIO and laktose: empty pieces are dropped and case is ignored.
        // laktose also removes "laktosefrei", since the start of a word is enough.
        d->feld_ausschluss->setText(s("  BIO,, laktose  "));
        QCOMPARE(titel(d->alle_treffer), QStringList{s("Milchaufschäumer")});
        // Only separators, so no word is left and nothing may be excluded.
        d->feld_ausschluss->setText(s(" ,, , "));
        d->feld_mindest->setValue(44);
        QCOMPARE(titel(d->alle_treffer),
                 (QStringList{s("Bio Vollmilch"), s("Vollmilch laktosefrei"), s("Schwach"), s("Milchaufschäumer")}));
        // The raw list itself is never reordered or cut.
        QCOMPARE(titel(d->_roh_treffer), titel(roh));
        QCOMPARE(d->_roh_treffer[0].get(), roh[0].get());

        // No raw hits: a change empties the table.
        d->_roh_treffer.clear();
        // The value has to differ from the current 44, because a spin box reports nothing when it
        // is set to the value it already has.
        d->feld_mindest->setValue(50);
        QVERIFY(d->alle_treffer.empty());
        QCOMPARE(d->tabelle->rowCount(), 0);
    }

    void filter_ersetzbar() {
        auto d = dialog({});
        QList<int> mindest;
        QStringList woerter;
        // Passes the list on only when the price check is requested, so the one hit that remains
        // at the end also shows that the window asks for it.
        d->filter_setzen([&](const marktlauf::Trefferliste& liste, int m, const QStringList& w, bool, bool preis) {
            mindest << m;
            woerter = w;
            return preis ? liste : marktlauf::Trefferliste{};
        });
        d->_roh_treffer = hits(R"([{"titel": "x"}])");
        // Spaces and commas both separate words, and a double space gives no empty word in
        // between.
        d->feld_ausschluss->setText(s("a  b,c"));
        QCOMPARE(woerter, (QStringList{s("a"), s("b"), s("c")}));
        // Looks at the last call alone, so it does not matter how often the window runs the
        // filter. 45 is the threshold a new window starts with.
        QCOMPARE(mindest.back(), 45);
        QCOMPARE(d->alle_treffer.size(), std::size_t(1));
    }

    // ---- The filter itself ----------------------------------------------------------------

    void filtern_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<int>("mindest");
        QTest::addColumn<QStringList>("ausschluss");
        QTest::addColumn<bool>("merch");
        QTest::addColumn<QStringList>("erwartet");

        // The threshold is inclusive: 45 stays and 44.9 goes. passgenauigkeit is used only where
        // punkte is absent, so D with punkte 0 is dropped despite its 90. E has neither and counts
        // as 0.
        QTest::newRow("schwelle an der grenze")
            << s(R"([{"titel": "A", "punkte": 45}, {"titel": "B", "punkte": 44.9}, {"titel": "C", "passgenauigkeit": 45},
                   {"titel": "D", "punkte": 0, "passgenauigkeit": 90}, {"titel": "E"}])")
            << 45 << QStringList() << false << QStringList{s("A"), s("C")};
        // A threshold of 0 does not let everything through. Entries without a title and those
        // whose title is that of a result or error page are no products and go. For merch, 0 means
        // the same as false.
        QTest::newRow("schwelle 0 behaelt alle produkte")
            << s(R"([{"titel": "A"}, {"titel": ""}, {"url": "x"}, {"titel": "Suchergebnisse für Milch"},
                   {"titel": "Fehler 404"}, {"titel": "Keine Ergebnisse"}, {"titel": "Seite nicht gefunden"},
                   {"titel": "Zubehör", "merch": true}, {"titel": "B", "merch": 0}])")
            << 0 << QStringList() << false << QStringList{s("A"), s("B")};
        // Words match at the start of a word, with ü read as ue: Mues removes "Müsli", and milch
        // removes "Bio-Milch" but not "Hafermilch". Blank or purely punctuated words must be
        // ignored, or they could match every title.
        QTest::newRow("ausschluss wortweise, anfang des worts")
            << s(R"([{"titel": "Bio-Milch", "punkte": 50}, {"titel": "Müsli Crunchy", "punkte": 50},
                   {"titel": "Hafermilch", "punkte": 50}, {"titel": "Kaffee", "punkte": 50}])")
            << 0 << QStringList{s("BIO"), s("Mues"), s("milch"), s("  "), s("!")} << false
            << QStringList{s("Hafermilch"), s("Kaffee")};
        QTest::newRow("zubehoer gezeigt, nach den produkten")
            << s(R"([{"titel": "Tasse", "punkte": 90, "merch": true}, {"titel": "Milch", "punkte": 50}])")
            << 0 << QStringList() << true << QStringList{s("Milch"), s("Tasse")};
        // An EAN match leads even for a foreign hit; other foreign hits come last in spite of 99
        // points. Between them points are compared without decimals, then price: 60.2 and 60.9 tie
        // at 60, so the cheaper goes first. Rounding would lift 60.9 to 61 and put it before the
        // dearer "besser". A price given as text counts as none, and equals keep their input
        // order.
        QTest::newRow("sortierung")
            << s(R"([{"titel": "ohne preis", "punkte": 60},
                   {"titel": "teuer", "punkte": 60.9, "preis": 3},
                   {"titel": "billig", "punkte": 60.2, "preis": 1},
                   {"titel": "fremd", "punkte": 99, "fremd": true, "preis": 1},
                   {"titel": "besser", "punkte": 61, "preis": 9},
                   {"titel": "ean", "punkte": 50, "gruende": ["EAN stimmt überein"], "fremd": true},
                   {"titel": "preis als text", "punkte": 60, "preis": "0.5"}])")
            << 0 << QStringList() << false
            << QStringList{s("ean"), s("besser"), s("billig"), s("teuer"), s("ohne preis"), s("preis als text"),
                           s("fremd")};
    }
    void filtern() {
        QFETCH(QString, liste);
        QFETCH(int, mindest);
        QFETCH(QStringList, ausschluss);
        QFETCH(bool, merch);
        QFETCH(QStringList, erwartet);
        const marktlauf::Trefferliste eingang = hits(liste.toUtf8().constData());
        // The qualified name is needed because the test slot of the same name hides the function.
        const auto aus = ::marktvergleich::filtern(eingang, mindest, ausschluss, merch);
        QCOMPARE(titel(aus), erwartet);
        for (const auto& h : aus)
            QVERIFY(std::any_of(eingang.begin(), eingang.end(), [&](const auto& e) { return e.get() == h.get(); }));
    }

    void ausreisser_data() {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QList<bool>>("markiert");
        // The reference is the third of the sorted prices, 2, so the limit is 8 and 8.01 lies just
        // above it.
        QTest::newRow("ueber dem vierfachen") << s(R"([{"preis": 1}, {"preis": 1}, {"preis": 2}, {"preis": 2}, {"preis": 8.01}])")
                                              << QList<bool>{false, false, false, false, true};
        // Reference: the element at count div 2 of the sorted prices (2 here).
        QTest::newRow("genau das vierfache") << s(R"([{"preis": 1}, {"preis": 1}, {"preis": 2}, {"preis": 2}, {"preis": 8}])")
                                             << QList<bool>{false, false, false, false, false};
        // Zero and text are not counted as prices, which leaves 1, 1 and 100. The 100 would be far
        // above the limit, but three prices are too few for a comparison.
        QTest::newRow("nur drei preise") << s(R"([{"preis": 1}, {"preis": 1}, {"preis": 0}, {"preis": "x"}, {"preis": 100}])")
                                         << QList<bool>{false, false, false, false, false};
    }
    void ausreisser() {
        QFETCH(QString, liste);
        QFETCH(QList<bool>, markiert);
        // The records have no title and drop out of the result, so the marks are read from the
        // input, where the filter sets them in place and the index still fits.
        const auto eingang = hits(liste.toUtf8().constData());
        ::marktvergleich::filtern(eingang, 0);
        for (int i = 0; i < markiert.size(); ++i)
            QCOMPARE(eingang[std::size_t(i)]->value("preis_ausreisser", false), markiert[i]);
        // Needs new records, since the first call has already marked the others. With the price
        // check switched off the field must not appear at all, not even as false.
        const auto ohne = hits(liste.toUtf8().constData());
        ::marktvergleich::filtern(ohne, 0, {}, false, false);
        for (const auto& h : ohne) QVERIFY(!h->contains("preis_ausreisser"));
    }

    void ausreisser_einmal_gekappt() {
        // The reference price is 1, so both 50 and 60 are outliers. A marked hit is capped at 40
        // points and gets a reason: 90 falls to 40, while 30 is already below the cap and keeps
        // its points without a note.
        const auto eingang = hits(R"([{"titel": "a", "preis": 1, "punkte": 90}, {"titel": "b", "preis": 1},
            {"titel": "c", "preis": 1}, {"titel": "d", "preis": 1},
            {"titel": "teuer", "preis": 50, "punkte": 90, "gruende": ["Marke stimmt"]},
            {"titel": "teuer schwach", "preis": 60, "punkte": 30}])");
        const auto erst = ::marktvergleich::filtern(eingang, 0);
        // The window filters the same records again after each change of a control. The second
        // call must therefore leave a marked hit alone; otherwise the reason would be added once
        // more each time.
        const auto dann = ::marktvergleich::filtern(eingang, 0);
        QCOMPARE(titel(erst), titel(dann));
        const basis::Json& teuer = *eingang[4];
        QCOMPARE(teuer.value("punkte", 0), 40);
        QCOMPARE(kompakt(teuer["gruende"]), kompakt(json(R"(["Marke stimmt", "Preis stark über dem Übrigen – prüfen"])")));
        const basis::Json& schwach = *eingang[5];
        QCOMPARE(schwach.value("preis_ausreisser", false), true);
        QCOMPARE(schwach.value("punkte", 0), 30);
        QVERIFY(!schwach.contains("gruende"));
        // At 40 points the threshold 41 drops the capped hit.
        QCOMPARE(titel(::marktvergleich::filtern(eingang, 41)), QStringList{s("a")});
    }
};

}  // namespace marktvergleich

// Creates the application object that widgets need and then runs the private slots as tests. As
// the Q_OBJECT class is defined in this source file, its generated code has to be included at the
// end.
QTEST_MAIN(marktvergleich::TestMarktvergleichEngine)
#include "test_marktvergleich_engine.moc"
