// The main window's shell: its place on screen, the tray icon and the way back from it, and
// the close rules (run question, hiding for the schedule, confirmation, quitting).
#include "ablage/ablage.h"
#include "basis/fehler.h"
#include "basis/programm.h"
#include "basis/uhr.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "laufsteuerung/laufsteuerung.h"
#include "mainwindow/hauptfenster.h"
#include "mainwindow/rahmen.h"
#include "sprache/sprache.h"

#include <QAction>
#include <QLabel>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

// Decodes a literal as UTF-8, which the umlauts and dashes in the expected texts need to compare
// equal.
QString s(const char* text) { return QString::fromUtf8(text); }

// An answer row's stand-in for the Return key, beside the buttons' indexes.
constexpr int EINGABETASTE = -100;

// Stores settings through a database object of its own and closes it, so that a window built
// afterwards finds them at construction. Callers create the Datenordner first and the Hauptfenster
// last; settings written after the window exists would miss what it reads while starting.
void vorher_einstellen(const std::map<QString, QString>& werte) {
    db::Datenbank d;
    for (const auto& [schluessel, wert] : werte) d.einstellung_setzen(schluessel, wert);
    d.schliessen();
}

// Reads a setting back through a fresh database object, which still works after the window has
// closed its own. The fallback "<keiner>" tells a key that was not stored from one stored as an
// empty text.
QString gespeichert(const QString& schluessel) {
    db::Datenbank d;
    const QString wert = d.einstellung(schluessel, QStringLiteral("<keiner>"));
    d.schliessen();
    return wert;
}

// The arguments of one balloon message, kept in call order so that a test can check title, text,
// icon and duration afterwards.
struct Nachricht {
    QString titel;
    QString text;
    QSystemTrayIcon::MessageIcon symbol;
    int dauer_ms;
};

// A tray icon that touches no desktop: each call is only written into the public fields. Signals
// such as aktiviert and nachricht_geklickt come from the base class, and the tests emit them in
// place of the user.
class FalscheAblage final : public ablage::Ablage {
public:
    using Ablage::Ablage;
    QString tooltip;
    // Starts as false, so true proves that zeigen() was called and that no verbergen() followed.
    bool gezeigt = false;
    // Stays null until the base class hands a menu to menue_anbinden(); ablage() compares it with
    // menue() to prove that the menu on offer is the one that was attached.
    QMenu* angebunden = nullptr;
    QList<Nachricht> nachrichten;

    void tooltip_setzen(const QString& text) override { tooltip = text; }
    void zeigen() override { gezeigt = true; }
    void verbergen() override { gezeigt = false; }
    // Answers from the recorded flag, so code that asks whether the icon is visible gets the
    // result of its own last zeigen() or verbergen().
    bool sichtbar() const override { return gezeigt; }
    void nachricht(const QString& titel, const QString& text, QSystemTrayIcon::MessageIcon symbol,
                   int dauer_ms) override {
        nachrichten.append({titel, text, symbol, dauer_ms});
    }

protected:
    void menue_anbinden(QMenu* menue) override { angebunden = menue; }
};

// Puts itself in place as the factory for tray icons for as long as it lives. It must be built
// before the Hauptfenster, which asks for its icon during construction; as locals die in reverse
// order, the window is then gone before the factory is taken back out.
class FalscheFabrik final : public ablage::Ablagefabrik {
public:
    explicit FalscheFabrik(bool da) : da_(da) { ablage::ablagefabrik_setzen(this); }
    // Resets to null and not to an earlier factory, so two of these must not overlap in one test.
    ~FalscheFabrik() override { ablage::ablagefabrik_setzen(nullptr); }
    bool verfuegbar() const override { return da_; }
    // The new icon belongs to `eltern` through Qt's parent tree, so the factory does not delete
    // it. The counter shows whether an icon was requested at all, which looking for a child of the
    // window could not.
    ablage::Ablage* erzeugen(const QIcon&, QObject* eltern) override {
        ++erzeugt;
        auto* a = new FalscheAblage(eltern);
        letzte = a;
        return a;
    }
    int erzeugt = 0;
    // Becomes null by itself when the parent deletes the icon, so it does not dangle after the
    // window is gone.
    QPointer<FalscheAblage> letzte;

private:
    bool da_;
};

// The tray icon the window made: its child; null when it has none.
FalscheAblage* falsche(Hauptfenster& f) { return dynamic_cast<FalscheAblage*>(f.findChild<ablage::Ablage*>()); }

// Finds an entry of the tray menu by its exact German text; null when there is none. The window
// must have a tray icon, because the result of falsche() is dereferenced unchecked, so tests
// without a tray close the window directly.
QAction* aktion(Hauptfenster& f, const QString& text) {
    for (QAction* a : falsche(f)->menue()->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// The two balloons differ by the reason for hiding: this one belongs to a close with the schedule
// on, the next to a close during a run. The line break is part of the comparison.
const QString ZEITPLAN_BALLON =
    s("Läuft im Hintergrund weiter, damit der Zeitplan greift.\nBeenden über das Symbol neben der Uhr.");
const QString LAUF_BALLON = s("Die Preisabfrage läuft im Hintergrund weiter.\nDoppelklicken Sie auf das Symbol, "
                              "um Kelvaro wieder anzuzeigen.");

}  // namespace

// A price run as far as the close handling sees it.
class Laufattrappe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // A count and not a flag, so that a run cancelled twice is noticed as well.
    int abgebrochen = 0;
    // Q_INVOKABLE enters the method in the meta-object, so it can be called by name on a plain
    // QObject pointer. It does not emit fertig(): the test decides when, or whether, the run ends.
    Q_INVOKABLE void abbrechen() { ++abgebrochen; }
signals:
    // Emitted by the tests themselves, also after a cancel, to see whether the end still reaches
    // its listeners.
    void fertig();
};

// Each test sets up its world in a fixed order: data folder first, then stored settings, clock,
// prepared answers and tray factory where it needs them, and the window last. The window reads all
// of these from its construction on, and being declared last it is also destroyed first.
class TestSchale : public QObject {
    Q_OBJECT

private slots:
    // ---- tray icon

    void ablage_data() {
        // Quiet mode outranks the tray: the third row has a tray available and still expects no
        // icon.
        QTest::addColumn<bool>("still");
        QTest::addColumn<bool>("verfuegbar");
        QTest::addColumn<bool>("erwartet");
        QTest::newRow("normal mit Ablage") << false << true << true;
        QTest::newRow("normal ohne Ablage") << false << false << false;
        QTest::newRow("still mit Ablage") << true << true << false;
    }
    void ablage() {
        QFETCH(bool, still);
        QFETCH(bool, verfuegbar);
        QFETCH(bool, erwartet);
        testbib::Datenordner ordner;
        FalscheFabrik fabrik(verfuegbar);
        Hauptfenster fenster(still);
        // In the rows without an icon the factory must not even be asked, which a count of 0
        // proves; otherwise exactly one icon is made.
        QCOMPARE(fabrik.erzeugt, erwartet ? 1 : 0);
        QCOMPARE(falsche(fenster) == nullptr, !erwartet);
        if (!erwartet) return;
        FalscheAblage* a = falsche(fenster);
        QCOMPARE(a->parent(), &fenster);
        QCOMPARE(a->tooltip, basis::PROGRAMM);
        QVERIFY(a->gezeigt);
        QVERIFY(a->menue());
        QCOMPARE(a->angebunden, a->menue());
        // The menu has no QObject parent, so the object tree does not delete it along with the
        // window or the icon.
        QVERIFY(!a->menue()->parent());
        QStringList texte;
        // Separators carry no text, so they are written as "|"; the comparison then covers their
        // number and position too.
        for (QAction* akt : a->menue()->actions()) texte << (akt->isSeparator() ? QStringLiteral("|") : akt->text());
        QCOMPARE(texte, (QStringList{s("Fenster anzeigen"), s("Jetzt alle abfragen"), s("|"), s("Beenden")}));
        // Construction never shows the window.
        QVERIFY(!fenster.isVisible());
    }

    void menue_eintraege() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        FalscheFabrik fabrik(true);
        Hauptfenster fenster(false);
        // Listens from before the trigger on, so a run end signalled directly inside the call
        // would be counted.
        QSignalSpy lauf(&fenster, &Hauptfenster::lauf_beendet);
        auto* meldung = fenster.findChild<QLabel*>(s("meldung"));
        QVERIFY(meldung);
        // Drops whatever the start may have written, so that the text checked below can only come
        // from the menu entry.
        meldung->clear();
        // The entry starts a run over all sources; without any it says so, and no run ends
        // that never started.
        aktion(fenster, s("Jetzt alle abfragen"))->trigger();
        QCOMPARE(lauf.count(), 0);
        QCOMPARE(meldung->text(), sprache::t(s("Keine Artikel zum Abfragen – bitte erst auswählen.")));
        QVERIFY(!fenster.isVisible());
        aktion(fenster, s("Fenster anzeigen"))->trigger();
        QVERIFY(fenster.isVisible());
    }

    // The reason travels as an int and is cast back to the enum in the test. Only the double click
    // brings the window back; a single click, a middle click and the context menu leave it hidden.
    void aktivierung_data() {
        QTest::addColumn<int>("grund");
        QTest::addColumn<bool>("zeigt");
        QTest::newRow("Doppelklick") << int(QSystemTrayIcon::DoubleClick) << true;
        QTest::newRow("Klick") << int(QSystemTrayIcon::Trigger) << false;
        QTest::newRow("Mittelklick") << int(QSystemTrayIcon::MiddleClick) << false;
        QTest::newRow("Kontext") << int(QSystemTrayIcon::Context) << false;
    }
    void aktivierung() {
        QFETCH(int, grund);
        QFETCH(bool, zeigt);
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        FalscheFabrik fabrik(true);
        Hauptfenster fenster(false);
        // The window has not been shown yet, so its visibility afterwards depends on this signal
        // alone.
        emit falsche(fenster)->aktiviert(static_cast<QSystemTrayIcon::ActivationReason>(grund));
        QCOMPARE(fenster.isVisible(), zeigt);
    }

    // A click on a balloon message brings the window back just as the double click on the icon
    // does.
    void ballonklick_holt_zurueck() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        FalscheFabrik fabrik(true);
        Hauptfenster fenster(false);
        emit falsche(fenster)->nachricht_geklickt();
        QVERIFY(fenster.isVisible());
    }

    void minimiert_maximiert_kommt_maximiert_zurueck() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        FalscheFabrik fabrik(true);
        Hauptfenster fenster(false);
        // Both flags are set at once, as when a maximised window is minimised. The return has to
        // clear only the minimised one; a plain showNormal() would lose the maximised state as
        // well.
        fenster.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
        emit falsche(fenster)->aktiviert(QSystemTrayIcon::DoubleClick);
        QVERIFY(fenster.isVisible());
        QVERIFY(fenster.windowState().testFlag(Qt::WindowMaximized));
        QVERIFY(!fenster.windowState().testFlag(Qt::WindowMinimized));
    }

    // Access problems found while the window was hidden wait in _ausstehende_zugangsprobleme.
    // Returning does not report them directly but queues a follow-up with delay 0, which looks at
    // the window again before it hands them on. The test steps the clock by hand to see the state
    // before and after that follow-up.
    void zugangsprobleme_nach_der_rueckkehr() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        FalscheFabrik fabrik(true);
        Hauptfenster fenster(false);
        const std::vector<basis::Json> zwei{basis::Json{{"domain", "a.de"}}, basis::Json{{"domain", "b.de"}}};

        // Hidden again before the follow-up runs: the problems keep waiting.
        fenster._ausstehende_zugangsprobleme = zwei;
        aktion(fenster, s("Fenster anzeigen"))->trigger();
        fenster.hide();
        // Advancing by 0 ms runs what is due at once, here the follow-up, which now meets a hidden
        // window and must leave both entries in place.
        uhr.vorspulen(0);
        QCOMPARE(fenster._ausstehende_zugangsprobleme, zwei);

        // Empties the clock's log, so that registrierte() below lists only delays requested from
        // here on.
        uhr.zuruecksetzen_protokoll();
        aktion(fenster, s("Fenster anzeigen"))->trigger();
        QCOMPARE(fenster._ausstehende_zugangsprobleme, zwei);  // only on the next turn
        QCOMPARE(uhr.registrierte(), QList<int>{0});
        uhr.vorspulen(0);
        QVERIFY(fenster._ausstehende_zugangsprobleme.empty());
        // The follow-up queued the notice for the next turn; the window is visible, so it is
        // the access dialog.
        QCOMPARE(uhr.registrierte(), (QList<int>{0, 0}));
        // The single vorspulen(0) has run both steps, the follow-up and the notice it queued, and
        // the two domains lead to one dialog, not two.
        QCOMPARE(antworten.gefragt().size(), 1);
        QCOMPARE(antworten.gefragt().at(0).titel, s("Anmeldung erforderlich"));

        // Nothing waits: a second return queues only its follow-up.
        uhr.zuruecksetzen_protokoll();
        aktion(fenster, s("Fenster anzeigen"))->trigger();
        uhr.vorspulen(0);
        QCOMPARE(uhr.registrierte(), QList<int>{0});
    }

    // ---- close rules

    void bestaetigung_data() {
        // An answer is the index of the button: 0 is "Beenden", 1 is "Abbrechen", and -1 stands
        // for a box closed without a button. EINGABETASTE lies outside that range and makes the
        // test press Return instead. `haken` is the tick the box is left with.
        QTest::addColumn<int>("antwort");
        QTest::addColumn<bool>("beendet");
        QTest::addColumn<bool>("haken");
        QTest::addColumn<QString>("danach");  // schliessen_bestaetigen afterwards
        QTest::newRow("Beenden") << 0 << true << false << QStringLiteral("1");
        QTest::newRow("Beenden, nicht mehr nachfragen") << 0 << true << true << QStringLiteral("0");
        QTest::newRow("Abbrechen") << 1 << false << false << QStringLiteral("1");
        QTest::newRow("Abbrechen mit Haken") << 1 << false << true << QStringLiteral("1");
        QTest::newRow("Box geschlossen") << -1 << false << false << QStringLiteral("1");
        // Enter chooses the default, "Abbrechen": the program does not quit.
        QTest::newRow("Eingabetaste") << EINGABETASTE << false << false << QStringLiteral("1");
        QTest::newRow("Eingabetaste mit Haken") << EINGABETASTE << false << true << QStringLiteral("1");
    }
    // Goes through each way to answer the closing question. The prepared answer has to be in place
    // before close(), because the box is asked and answered inside that call.
    void bestaetigung() {
        QFETCH(int, antwort);
        QFETCH(bool, beendet);
        QFETCH(bool, haken);
        QFETCH(QString, danach);
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        Hauptfenster fenster(false);
        fenster.show();
        if (antwort == EINGABETASTE)
            antworten.eingabetaste();
        else
            antworten.knopf_nummer(antwort);
        antworten.haken(haken);
        // close() returns false when the window refuses the close event, so this already tells a
        // cancelled close from a real one.
        QCOMPARE(fenster.close(), beendet);
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().at(0);
        QCOMPARE(frage.titel, s("Kelvaro beenden"));
        QCOMPARE(frage.text, s("Möchten Sie Kelvaro wirklich beenden?"));
        QCOMPARE(frage.meldungsart, rueckfrage::Art::frage);
        QCOMPARE(frage.knoepfe, (QStringList{s("Beenden"), s("Abbrechen")}));
        QCOMPARE(frage.kontrollkaestchen, s("Nicht mehr nachfragen"));
        // Only "Beenden" takes the tick over; the database is closed by then, so look again.
        QCOMPARE(db::Datenbank().einstellung(QStringLiteral("schliessen_bestaetigen"), QStringLiteral("1")), danach);
        QCOMPARE(fenster.isVisible(), !beendet);
        QCOMPARE(fenster.beenden_erzwungen, beendet);
        QCOMPARE(fenster.db->con.offen(), !beendet);
        // The geometry is stored first, whatever the answer.
        QCOMPARE(gespeichert(QStringLiteral("fenster_geometrie")), QString::fromLatin1(fenster.saveGeometry().toHex()));
    }

    // Three ways to quit without a box. In the first row the confirmation and the schedule are
    // both off; in the other two both are on, so only the forced or quiet close can explain the
    // missing question.
    void beenden_ohne_frage_data() {
        QTest::addColumn<bool>("still");
        QTest::addColumn<bool>("erzwungen");
        QTest::addColumn<QString>("bestaetigen");
        QTest::addColumn<QString>("zeitplan");
        // Forced and quiet closes also skip the hiding for the schedule.
        QTest::newRow("nicht bestaetigen") << false << false << QStringLiteral("0") << QStringLiteral("0");
        QTest::newRow("erzwungen") << false << true << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("still") << true << false << QStringLiteral("1") << QStringLiteral("1");
    }
    void beenden_ohne_frage() {
        QFETCH(bool, still);
        QFETCH(bool, erzwungen);
        QFETCH(QString, bestaetigen);
        QFETCH(QString, zeitplan);
        testbib::Datenordner ordner;
        // in_ablage_minimieren is on in every row, and a tray is available unless the window is
        // quiet. In the forced row all conditions for hiding are therefore met, and it must quit
        // all the same.
        vorher_einstellen({{QStringLiteral("schliessen_bestaetigen"), bestaetigen},
                           {QStringLiteral("in_ablage_minimieren"), QStringLiteral("1")},
                           {QStringLiteral("zeitplan_aktiv"), zeitplan}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        FalscheFabrik fabrik(true);
        Hauptfenster fenster(still);
        if (still) fenster.lauf = new Laufattrappe(&fenster);  // even a run is not asked about
        fenster.beenden_erzwungen = erzwungen;
        // A second top-level window without a parent: quitting must close this one too, or it
        // would stay behind on the screen.
        QWidget anderes;
        anderes.show();
        // Removes the delays requested during the start from the log, so that the check below sees
        // only what the close registers.
        uhr.zuruecksetzen_protokoll();

        QVERIFY(fenster.close());
        QVERIFY(antworten.gefragt().isEmpty());
        QVERIFY(fenster.beenden_erzwungen);
        QVERIFY(!fenster.db->con.offen());
        QVERIFY(!anderes.isVisible());
        QVERIFY(fenster.lauf.isNull());
        // The quiet window has no icon at all, hence the condition; in the other rows the icon
        // must have left the tray.
        if (falsche(fenster)) QVERIFY(!falsche(fenster)->gezeigt);
        // The quit waits for the next turn of the event loop.
        QCOMPARE(uhr.registrierte(), QList<int>{0});
        // Quiet mode never stores a geometry.
        QCOMPARE(gespeichert(QStringLiteral("fenster_geometrie")) == QLatin1String("<keiner>"), still);
    }

    // A close that quits at any moment of the start-up schedule: no check of the schedule and
    // no recurring timer of the window runs afterwards against the closed store, and the window
    // asks the application to quit before the store closes.
    void beenden_waehrend_des_startplans_data() {
        // The moments lie at the start and between the steps of the start-up schedule; 10999 ms
        // ends one millisecond before its last check at 11 s, which is then still pending when the
        // window closes.
        QTest::addColumn<int>("nach_ms");
        for (int ms : {0, 1200, 1500, 2600, 10999}) QTest::newRow(qPrintable(s("%1 ms").arg(ms))) << ms;
    }
    void beenden_waehrend_des_startplans() {
        QFETCH(int, nach_ms);
        testbib::Datenordner ordner;
        // With the confirmation off, close() quits at once and no answer has to be prepared.
        vorher_einstellen({{QStringLiteral("schliessen_bestaetigen"), QStringLiteral("0")},
                           {QStringLiteral("tour_gemacht"), QStringLiteral("1")}});
        QStringList gemeldet;
        // Collects every reported error in a list. A late timer that touched the closed store
        // would show up here, although it runs outside any call whose result the test could check.
        basis::fehlermelder_setzen([&](const QString& ort, const QString& meldung) { gemeldet << ort + u':' + meldung; });
        // Declared before the window and after the list, so the reporter stays in place while the
        // window is destroyed and is removed before the list it writes to goes away.
        const auto melder_zurueck = qScopeGuard([] { basis::fehlermelder_setzen(nullptr); });
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        FalscheFabrik fabrik(false);
        Hauptfenster fenster(false);
        fenster.show();
        uhr.vorspulen(nach_ms);
        // A zoom of the last moment is stored by the close, not lost with its timer.
        fenster.findChild<QSlider*>(QStringLiteral("listenzoom"))->setValue(130);
        // Snapshot of the reports so far; only what is added after this point counts against the
        // close.
        const QStringList vorher = gemeldet;
        // The start-up access check under way is ended with the window, and no end of it arrives.
        QPointer<Laufattrappe> zugangscheck = new Laufattrappe(&fenster);
        fenster._zugangscheck_lauf = zugangscheck.data();
        // Writes into the same list as the error reporter, so the one comparison at the end covers
        // both. The receiver is the run control, so the line shows up if the check is still
        // connected to it after the close.
        connect(zugangscheck.data(), &Laufattrappe::fertig, fenster.laufsteuerung(),
                [&] { gemeldet << s("Zugangsprüfung beendet"); });
        QSignalSpy beenden(&fenster, &Hauptfenster::beenden_angefordert);
        // The direct connection runs the lambda while the signal is being emitted, and so sees the
        // store at that very moment. A queued one would look only after close() had finished.
        connect(&fenster, &Hauptfenster::beenden_angefordert, this,
                [&] { QVERIFY(fenster.db->con.offen()); }, Qt::DirectConnection);

        QVERIFY(fenster.close());
        QCOMPARE(beenden.count(), 1);
        QCOMPARE(beenden.at(0).at(0).toInt(), 0);
        QVERIFY(fenster._zugangscheck_lauf.isNull());
        QCOMPARE(zugangscheck->abgebrochen, 1);
        // Plays a check that ends late, after its cancel; nothing may be listening any more.
        emit zugangscheck->fertig();
        // Covers the timers created as children of the window; a failure prints the object name of
        // the one still running.
        for (const QTimer* takt : fenster.findChildren<QTimer*>()) QVERIFY2(!takt->isActive(), qPrintable(takt->objectName()));
        // Beyond the schedule's last check (11 s) and a turn of the schedule's minute timer.
        uhr.vorspulen(70000);
        QCOMPARE(gemeldet, vorher);
        QVERIFY(antworten.gefragt().isEmpty());
        QCOMPARE(gespeichert(QStringLiteral("listen_zoom")), QStringLiteral("130"));
    }

    // Hiding needs all three together: a tray, in_ablage_minimieren and zeitplan_aktiv. Each row
    // after the first takes away exactly one of them and must lead to the normal question.
    void zeitplan_versteckt_in_der_ablage_data() {
        QTest::addColumn<bool>("mit_ablage");
        QTest::addColumn<QString>("minimieren");
        QTest::addColumn<QString>("zeitplan");
        QTest::addColumn<bool>("versteckt");
        QTest::newRow("alles da") << true << QStringLiteral("1") << QStringLiteral("1") << true;
        QTest::newRow("ohne Ablage") << false << QStringLiteral("1") << QStringLiteral("1") << false;
        QTest::newRow("nicht minimieren") << true << QStringLiteral("0") << QStringLiteral("1") << false;
        QTest::newRow("kein Zeitplan") << true << QStringLiteral("1") << QStringLiteral("0") << false;
    }
    void zeitplan_versteckt_in_der_ablage() {
        QFETCH(bool, mit_ablage);
        QFETCH(QString, minimieren);
        QFETCH(QString, zeitplan);
        QFETCH(bool, versteckt);
        testbib::Datenordner ordner;
        vorher_einstellen({{QStringLiteral("in_ablage_minimieren"), minimieren},
                           {QStringLiteral("zeitplan_aktiv"), zeitplan}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        FalscheFabrik fabrik(mit_ablage);
        Hauptfenster fenster(false);
        fenster.show();
        antworten.knopf_nummer(1);  // a confirmation, when asked, keeps the window open

        // False in both outcomes, because the window either hides or stays open after "Abbrechen".
        // Which of the two happened is told apart below by the question, the visibility and the
        // balloon.
        QVERIFY(!fenster.close());
        QVERIFY(fenster.db->con.offen());
        QVERIFY(!fenster.beenden_erzwungen);
        if (versteckt) {
            QVERIFY(antworten.gefragt().isEmpty());
            QVERIFY(!fenster.isVisible());
            QCOMPARE(falsche(fenster)->nachrichten.size(), 1);
            const Nachricht& n = falsche(fenster)->nachrichten.at(0);
            QCOMPARE(n.titel, basis::PROGRAMM);
            QCOMPARE(n.text, ZEITPLAN_BALLON);
            QCOMPARE(n.symbol, QSystemTrayIcon::Information);
            QCOMPARE(n.dauer_ms, 6000);
            QVERIFY(falsche(fenster)->gezeigt);
        } else {
            QCOMPARE(antworten.gefragt().size(), 1);
            QCOMPARE(antworten.gefragt().at(0).titel, s("Kelvaro beenden"));
            QVERIFY(fenster.isVisible());
        }
    }

    // "Beenden" in the tray menu is an explicit wish to quit: without a run it forces the close,
    // so neither the confirmation nor the schedule that is switched on holds it back. No balloon
    // appears either, since the program does not go on in the background.
    void ablage_beenden_ohne_lauf_fragt_nichts() {
        testbib::Datenordner ordner;
        vorher_einstellen({{QStringLiteral("zeitplan_aktiv"), QStringLiteral("1")}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        FalscheFabrik fabrik(true);
        Hauptfenster fenster(false);
        // From the tray while the window is hidden.
        aktion(fenster, s("Beenden"))->trigger();
        QVERIFY(antworten.gefragt().isEmpty());
        QVERIFY(fenster.beenden_erzwungen);
        QVERIFY(!fenster.db->con.offen());
        QVERIFY(!falsche(fenster)->gezeigt);
        QVERIFY(falsche(fenster)->nachrichten.isEmpty());
    }

    // Answers are button indexes again: 0 lets the run go on, 1 cancels it and quits, 2 keeps the
    // window open. A box closed without a button (-1) has to act like 2. Both 0 rows are needed
    // because the window goes to a different place with and without a tray.
    void laufende_abfrage_data() {
        QTest::addColumn<bool>("mit_ablage");
        QTest::addColumn<int>("antwort");
        QTest::newRow("weiter mit Ablage") << true << 0;
        QTest::newRow("weiter ohne Ablage") << false << 0;
        QTest::newRow("abbrechen und beenden") << true << 1;
        QTest::newRow("nicht schliessen") << true << 2;
        QTest::newRow("Box geschlossen") << false << -1;
    }
    void laufende_abfrage() {
        QFETCH(bool, mit_ablage);
        QFETCH(int, antwort);
        testbib::Datenordner ordner;
        // Schedule and confirmation are both on: cancelling the run skips them all the same.
        vorher_einstellen({{QStringLiteral("zeitplan_aktiv"), QStringLiteral("1")}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        FalscheFabrik fabrik(mit_ablage);
        Hauptfenster fenster(false);
        fenster.show();
        QPointer<Laufattrappe> lauf = new Laufattrappe(&fenster);
        fenster.lauf = lauf.data();
        // Counts run ends as the window's users see them: none after a cancel, exactly one when
        // the run was left alone.
        QSignalSpy fertig(&fenster, &Hauptfenster::lauf_beendet);
        // Stands for the run control's end handling, which is bound to the window's lifetime.
        connect(lauf.data(), &Laufattrappe::fertig, &fenster, [&fenster] { emit fenster.lauf_beendet(); });
        antworten.knopf_nummer(antwort);

        // The tray's quit command during a run is not forced.
        if (mit_ablage)
            aktion(fenster, s("Beenden"))->trigger();
        else
            fenster.close();

        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().at(0);
        QCOMPARE(frage.titel, s("Abfrage läuft"));
        QCOMPARE(frage.meldungsart, rueckfrage::Art::frage);
        QCOMPARE(frage.text, s("Es läuft noch eine Preisabfrage. Soll sie im Hintergrund weiterlaufen oder wirklich "
                               "abgebrochen und Kelvaro beendet werden?"));
        // The explanation has to match the way back that really exists: the icon beside the clock
        // with a tray, the taskbar without one.
        QCOMPARE(frage.informativ,
                 mit_ablage ? s("Beim Weiterlaufen bleibt der aktuelle Fortschritt erhalten. Sie können Kelvaro über "
                                "das Symbol neben der Uhr wieder anzeigen.")
                            : s("Beim Weiterlaufen bleibt der aktuelle Fortschritt erhalten. Kelvaro wird minimiert "
                                "und bleibt über die Taskleiste erreichbar."));
        QCOMPARE(frage.knoepfe, (QStringList{s("Im Hintergrund weiterlaufen"), s("Abfrage abbrechen und beenden"),
                                             s("Nicht schließen")}));

        if (antwort == 1) {
            QCOMPARE(lauf->abgebrochen, 1);
            QVERIFY(fenster.lauf.isNull());
            QVERIFY(fenster.beenden_erzwungen);
            QVERIFY(!fenster.db->con.offen());
            QVERIFY(!fenster.isVisible());
            // Its end no longer reaches the window.
            emit lauf->fertig();
            QCOMPARE(fertig.count(), 0);
            return;
        }
        // From here on the run was not cancelled: the window must still hold the same run, and the
        // store must be open for its results.
        QCOMPARE(lauf->abgebrochen, 0);
        QCOMPARE(fenster.lauf.data(), lauf.data());
        QVERIFY(!fenster.beenden_erzwungen);
        QVERIFY(fenster.db->con.offen());
        if (antwort == 0 && mit_ablage) {
            QVERIFY(!fenster.isVisible());
            QCOMPARE(falsche(fenster)->nachrichten.size(), 1);
            const Nachricht& n = falsche(fenster)->nachrichten.at(0);
            QCOMPARE(n.titel, basis::PROGRAMM);
            QCOMPARE(n.text, LAUF_BALLON);
            QCOMPARE(n.symbol, QSystemTrayIcon::Information);
            QCOMPARE(n.dauer_ms, 6000);
        } else if (antwort == 0) {
            // Without a tray a hidden window could not be reached again, so it is only minimised.
            QVERIFY(fenster.isMinimized());
        } else {
            QVERIFY(fenster.isVisible());
            // Needed beside isVisible(), because Qt also counts a minimised window as visible.
            QVERIFY(!fenster.isMinimized());
        }
        // The run ends after the decision, with the window hidden, minimised or open, and its end
        // must still arrive once.
        emit lauf->fertig();
        QCOMPARE(fertig.count(), 1);
    }

    // ---- geometry

    void hex_lesen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("gueltig");
        QTest::addColumn<QByteArray>("bytes");
        // Empty text is valid and gives zero bytes; it is not treated as a reading error.
        QTest::newRow("leer") << QString() << true << QByteArray();
        // The length is given because the first byte is 0 and would otherwise end the literal at
        // once, leaving an empty array.
        QTest::newRow("klein") << QStringLiteral("00ff7f") << true << QByteArray("\x00\xff\x7f", 3);
        QTest::newRow("gross") << QStringLiteral("AbCD") << true << QByteArray("\xab\xcd");
        // Whitespace may stand around whole pairs: " ab\tcd\n" reads as ab, cd. In the next row it
        // splits a pair, and the text is rejected.
        QTest::newRow("Leerraum zwischen Paaren") << QStringLiteral(" ab\tcd\n") << true << QByteArray("\xab\xcd");
        QTest::newRow("Leerraum im Paar") << QStringLiteral("a b") << false << QByteArray();
        QTest::newRow("keine Ziffern") << QStringLiteral("zz") << false << QByteArray();
        QTest::newRow("ungerade") << QStringLiteral("abc") << false << QByteArray();
        // QByteArray::fromHex() would skip the dash and return two bytes; this reader has to
        // refuse the whole text instead.
        QTest::newRow("Trenner") << QStringLiteral("ab-cd") << false << QByteArray();
        // Full-width letters look like hex digits but are other characters; only the ASCII ones
        // count.
        QTest::newRow("Vollbreite") << s("ａｂ") << false << QByteArray();
    }
    void hex_lesen() {
        QFETCH(QString, text);
        QFETCH(bool, gueltig);
        QFETCH(QByteArray, bytes);
        const auto ergebnis = mainwindow::_hex_lesen(text);
        QCOMPARE(ergebnis.has_value(), gueltig);
        // The value is read only for valid rows, since an empty optional must not be dereferenced.
        if (gueltig) QCOMPARE(*ergebnis, bytes);
    }

    // The rows fit a width of at most 1380 and otherwise 40 less than the screen, and a height of
    // at most 840 and otherwise 60 less. For 1400 x 2000 that gives 1360 x 840: each direction is
    // limited on its own.
    void vorgabegroesse_data() {
        QTest::addColumn<QRect>("nutzbar");
        QTest::addColumn<QSize>("groesse");
        QTest::newRow("gross") << QRect(0, 0, 1920, 1040) << QSize(1380, 840);
        QTest::newRow("klein") << QRect(0, 0, 1280, 680) << QSize(1240, 620);
        QTest::newRow("gemischt") << QRect(100, 0, 1400, 2000) << QSize(1360, 840);
        // A low screen leaves room for the title bar only.
        QTest::newRow("niedrig") << QRect(0, 0, 1024, 600) << QSize(984, 570);
        // Below a height of 680 only 30 is taken off: 679 gives 649, while 680 gives 620. The two
        // rows pin the exact threshold, where the slightly higher screen gets the lower window.
        QTest::newRow("knapp niedrig") << QRect(0, 0, 1280, 679) << QSize(1240, 649);
        QTest::newRow("nicht niedrig") << QRect(0, 0, 1280, 680) << QSize(1240, 620);
    }
    void vorgabegroesse() {
        QFETCH(QRect, nutzbar);
        QFETCH(QSize, groesse);
        QCOMPARE(mainwindow::_vorgabegroesse(nutzbar), groesse);
    }

    void sichtbar_platzieren_data() {
        QTest::addColumn<QRect>("nutzbar");
        QTest::addColumn<QRect>("rahmen");
        QTest::addColumn<QSize>("groesse");
        QTest::addColumn<QPoint>("ecke");  // (-1, -1): not moved
        QTest::addColumn<QSize>("neu");    // invalid: not resized
        // Stands for "not moved" in the table; no row expects a real move to this point.
        const QPoint bleibt(-1, -1);
        const QRect u(0, 0, 1600, 1000);
        // Nothing of the frame touches the usable area, so the window is centred: (1600 - 800) / 2
        // = 400 and (1000 - 600) / 2 = 200. The next row overlaps in a single pixel, and that is
        // enough to leave it where it is.
        QTest::newRow("ganz draussen") << u << QRect(3000, 100, 800, 600) << QSize(800, 600) << QPoint(400, 200)
                                       << QSize();
        QTest::newRow("ein Pixel drin") << u << QRect(1599, 999, 800, 600) << QSize(800, 600) << bleibt << QSize();
        QTest::newRow("links draussen") << u << QRect(-800, 0, 800, 600) << QSize(800, 600) << QPoint(400, 200)
                                        << QSize();
        QTest::newRow("zu breit") << u << QRect(10, 20, 2000, 900) << QSize(2000, 900) << bleibt << QSize(1560, 900);
        // Once one direction is too large, both are limited: the height of 980 would fit into 1000
        // but is still cut to 1000 - 60 = 940, along with the width to 1600 - 40 = 1560.
        QTest::newRow("zu breit, Hoehe knapp") << u << QRect(10, 20, 2000, 980) << QSize(2000, 980) << bleibt
                                               << QSize(1560, 940);
        QTest::newRow("zu hoch") << u << QRect(0, 0, 800, 1200) << QSize(800, 1200) << bleibt << QSize(800, 940);
        // Exactly as large as the usable area is not too large, so the margins are not applied.
        QTest::newRow("genau so gross") << u << QRect(0, 0, 1600, 1000) << QSize(1600, 1000) << bleibt << QSize();
        // The size test uses the window without its frame.
        QTest::newRow("Rahmen groesser") << u << QRect(0, 0, 1610, 1030) << QSize(1600, 1000) << bleibt << QSize();
        // The corner comes from the old size, not the reduced one: 1920 + (1280 - 1300) / 2 = 1910
        // and (680 - 700) / 2 = -10. With the new size of 1240 x 620 it would be (1940, 30).
        QTest::newRow("draussen und zu gross")
            << QRect(1920, 0, 1280, 680) << QRect(0, 0, 1300, 700) << QSize(1300, 700) << QPoint(1910, -10)
            << QSize(1240, 620);
    }
    void sichtbar_platzieren() {
        QFETCH(QRect, nutzbar);
        QFETCH(QRect, rahmen);
        QFETCH(QSize, groesse);
        QFETCH(QPoint, ecke);
        QFETCH(QSize, neu);
        const mainwindow::Platzierung p = mainwindow::_sichtbar_platzieren(nutzbar, rahmen, groesse);
        // An empty optional means "leave as it is" and is turned into the table's marker; for the
        // size the marker is the invalid QSize(), which no real result equals.
        QCOMPARE(p.ecke.value_or(QPoint(-1, -1)), ecke);
        QCOMPARE(p.groesse.value_or(QSize()), neu);
    }

    void vorgabe_ohne_gueltige_geometrie_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("nichts") << QString();
        QTest::newRow("keine Ziffern") << QStringLiteral("zz");
        QTest::newRow("ungerade") << QStringLiteral("abc");
        // Six bytes of correct hex, so the text gets past the hex reader and has to be refused
        // later, as a geometry.
        QTest::newRow("kein Qt-Format") << QStringLiteral("00ff00ff00ff");
    }
    void vorgabe_ohne_gueltige_geometrie() {
        QFETCH(QString, text);
        testbib::Datenordner ordner;
        // A null text means that no setting is written at all, which is the state of a first
        // start.
        if (!text.isNull()) vorher_einstellen({{QStringLiteral("fenster_geometrie"), text}});
        Hauptfenster fenster(false);
        const QRect u = fenster.screen()->availableGeometry();
        QCOMPARE(fenster.size(), mainwindow::_vorgabegroesse(u));
        QCOMPARE(fenster.frameGeometry().center(), u.center());
        // A bad value stays until the next close overwrites it.
        if (!text.isNull()) QCOMPARE(fenster.db->einstellung(QStringLiteral("fenster_geometrie")), text);
    }

    // A stored place that is off the screens, or shows only a strip, gives the default size
    // centred, not the stored size pulled to an edge or a sliver at the border. A place that
    // is mostly on the screen stays as it was.
    void abseits_gespeicherte_geometrie_data() {
        // The places are named and not given as rectangles, because they depend on the screen and
        // are worked out in the test.
        QTest::addColumn<QString>("lage");
        QTest::addColumn<bool>("vorgabe");
        QTest::newRow("ganz rechts daneben") << "rechts" << true;
        QTest::newRow("weit links oben") << "links_oben" << true;
        QTest::newRow("zehn Pixel am unteren Rand") << "streifen_unten" << true;
        QTest::newRow("zehn Pixel hoch") << "flach" << true;
        QTest::newRow("zu drei Vierteln drin") << "meist_drin" << false;
    }
    void abseits_gespeicherte_geometrie() {
        QFETCH(QString, lage);
        QFETCH(bool, vorgabe);
        testbib::Datenordner ordner;
        const QRect u = QGuiApplication::primaryScreen()->availableGeometry();
        QRect gespeichert;
        if (lage == QLatin1String("rechts")) gespeichert = QRect(u.right() + 500, u.top() + 50, 500, 400);
        if (lage == QLatin1String("links_oben")) gespeichert = QRect(u.left() - 3000, u.top() - 3000, 500, 400);
        // bottom() is the last row inside the area, so a top edge at bottom() - 9 leaves exactly
        // ten rows of the window visible.
        if (lage == QLatin1String("streifen_unten")) gespeichert = QRect(u.left() + 50, u.bottom() - 9, 500, 400);
        // Lies wholly on the screen; here the stored height of 10 alone must lead to the default.
        if (lage == QLatin1String("flach")) gespeichert = QRect(u.left() + 50, u.top() + 50, 500, 10);
        // Starting at bottom() - 299 shows 300 of the 400 rows, the three quarters in the row's
        // name.
        if (lage == QLatin1String("meist_drin")) gespeichert = QRect(u.left() + 50, u.bottom() - 299, 500, 400);
        QByteArray blob;
        {
            // A throwaway widget, never shown, produces a stored value in the real saveGeometry()
            // format for a place the main window itself would not take up.
            QWidget probe;
            probe.setGeometry(gespeichert);
            blob = probe.saveGeometry();
        }
        vorher_einstellen({{QStringLiteral("fenster_geometrie"), QString::fromLatin1(blob.toHex())}});

        Hauptfenster fenster(false);
        if (vorgabe) {
            QCOMPARE(fenster.size(), mainwindow::_vorgabegroesse(u));
            QCOMPARE(fenster.frameGeometry().center(), u.center());
        } else {
            QCOMPARE(fenster.geometry(), gespeichert);
        }
    }

    void geometrie_hin_und_zurueck() {
        testbib::Datenordner ordner;
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        QRect vorher;
        {
            // The inner scope destroys the first window before the second is built, so the place
            // can only travel through the stored setting.
            Hauptfenster fenster(false);
            fenster.show();
            fenster.setGeometry(QRect(30, 40, 500, 400));
            // Read back and not assumed, because Qt enlarges a requested size that is below the
            // window's minimum.
            vorher = fenster.geometry();
            antworten.knopf_nummer(1);  // the confirmation keeps it open; stored all the same
            QVERIFY(!fenster.close());
            const QString hex = fenster.db->einstellung(QStringLiteral("fenster_geometrie"));
            QCOMPARE(hex, QString::fromLatin1(fenster.saveGeometry().toHex()));
            QCOMPARE(hex, hex.toLower());
        }
        Hauptfenster wieder(false);
        QCOMPARE(wieder.geometry(), vorher);
    }

    void merken_nicht_minimiert_oder_still_data() {
        QTest::addColumn<bool>("still");
        QTest::newRow("minimiert") << false;
        QTest::newRow("still") << true;
    }
    void merken_nicht_minimiert_oder_still() {
        QFETCH(bool, still);
        testbib::Datenordner ordner;
        // A value that saveGeometry() would not produce: if it is still there after the close,
        // nothing was written over it.
        vorher_einstellen({{QStringLiteral("fenster_geometrie"), QStringLiteral("0a0b")}});
        basis::TestUhr uhr;
        testbib::Antworten antworten;
        antworten.knopf_nummer(1);  // a confirmation keeps the window open
        Hauptfenster fenster(still);
        // Left out in quiet mode, where the mode alone has to prevent the storing.
        if (!still) fenster.showMinimized();
        QVERIFY(still || fenster.isMinimized());
        // Closing stores the geometry first, unless minimised or quiet.
        fenster.close();
        QCOMPARE(gespeichert(QStringLiteral("fenster_geometrie")), QStringLiteral("0a0b"));
    }

    // A stored window larger than the usable area comes back fitting into it.
    void zu_gross_gespeichert() {
        testbib::Datenordner ordner;
        const QRect u = QGuiApplication::primaryScreen()->availableGeometry();
        QByteArray blob;
        {
            QWidget probe;
            // 100 pixels wider than the usable area but only 300 high, and placed just inside its
            // corner, so the width is the only thing to correct.
            probe.setGeometry(QRect(u.topLeft() + QPoint(5, 5), QSize(u.width() + 100, 300)));
            blob = probe.saveGeometry();
        }
        vorher_einstellen({{QStringLiteral("fenster_geometrie"), QString::fromLatin1(blob.toHex())}});
        Hauptfenster fenster(false);
        // Only the bounds are checked, not an exact size: the window must be no wider than the
        // screen's usable area and must still touch it.
        QVERIFY2(fenster.width() <= u.width(), qPrintable(QString::number(fenster.width())));
        QVERIFY(u.intersects(fenster.frameGeometry()));
    }
};

// Creates the application object the widgets need and runs the private slots, each with the rows
// of its _data slot. The moc output is included below because the classes with Q_OBJECT are
// defined in this source file and not in a header.
QTEST_MAIN(TestSchale)
#include "test_schale.moc"
