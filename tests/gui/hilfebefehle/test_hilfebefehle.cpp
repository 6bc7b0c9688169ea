// The help commands without the main window: the help menu's entries and what they run, the
// help actions, the support package's file choice, name, suffix and errors, and the legal texts
// viewer's info line, links and reading dialogs.
#include "kern/shopregeln/test_shopregeln_signatur.h"

#include "agb/agb.h"
#include "arbeitsfenster/arbeitsfenster.h"
#include "basis/uhr.h"
#include "befehlsmenues/befehlsmenues.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "hilfebefehle/hilfebefehle.h"
#include "sprache/sprache.h"
#include "support/support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>

#include <memory>

namespace {

// Decodes as UTF-8, so umlauts and "…" in the literals below compare equal to the captions of the
// interface.
QString s(const char* text) { return QString::fromUtf8(text); }

// Creates or truncates the file and hands the path back, so a call can stand directly as an
// argument of another. It ends the run with qFatal because QVERIFY returns without a value and
// cannot be used in a function that returns one. The file is closed on return, so a reader finds
// the full content.
QString datei_schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write test file");
    f.write(inhalt);
    return pfad;
}

// A signed terms document of the test key with the given information fields.
basis::Json signiert(const testregeln::Schluesselpaar& paar, qint64 version, const std::string& stand,
                     basis::Json mehr = basis::Json::object()) {
    // The text carries the version in its heading: version 2 displays as "AGB 2". Tests use that
    // to tell a cached copy from the terms file.
    basis::Json d{{"schema", 2}, {"signierer", "agbserver"}, {"produkt", "Kelvaro"}, {"version", version},
                  {"stand", stand}, {"aenderungshinweis", ""}, {"text", "# AGB " + std::to_string(version)},
                  {"erstellt", "2027-03-01"}, {"signatur", ""}};
    // Extra fields are added, or replace a base field of the same name, before the document goes
    // to the signing call. A field set afterwards would not be part of what was signed.
    for (const auto& [k, v] : mehr.items()) d[k] = v;
    return paar.signiert(d);
}

// The text a rich-text label shows.
QString sichtbar(QLabel* l) { return QTextDocumentFragment::fromHtml(l->text()).toPlainText(); }

// What a modal reading dialog showed before the test closed it with its own button.
struct Gelesen {
    // Stays false when no dialog came up. A test that expects an empty text needs this flag, since
    // text is empty in both cases.
    bool gezeigt = false;
    QString titel;
    QString text;
    QString knopf;
    bool modal = false;
    QSize groesse;
};

// Runs `ausloesen`, which opens one modal reading dialog, reads that dialog and closes it.
Gelesen lesen(const std::function<void()>& ausloesen) {
    // The reading dialog blocks `ausloesen` in its own event loop, so the reading has to happen
    // from a timer that fires inside that loop. The lambda fills g by reference; g is declared
    // before the timer and therefore outlives it.
    Gelesen g;
    QTimer takt;
    QObject::connect(&takt, &QTimer::timeout, [&] {
        auto* leser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog is up, or while some other modal widget is active, are passed
        // over and the polling goes on.
        if (!leser || leser->objectName() != s("rechtstext_leser")) return;
        // Stopped before the dialog is read and closed, so that no further tick handles it a
        // second time.
        takt.stop();
        g.gezeigt = true;
        g.titel = leser->windowTitle();
        g.modal = leser->isModal();
        g.groesse = leser->size();
        // Everything is copied out before the click, since nothing here guarantees that the dialog
        // still exists once it has been closed.
        g.text = leser->findChild<QTextBrowser*>(s("rechtstext_leser_ansicht"))->toPlainText();
        auto* zu = leser->findChild<QPushButton*>(s("rechtstext_leser_schliessen"));
        g.knopf = zu->text();
        // Closing the dialog ends its event loop, which lets `ausloesen` return.
        zu->click();
    });
    // Has to start before the trigger: `ausloesen` comes back only after the dialog is closed, and
    // this timer is what closes it.
    takt.start(5);
    ausloesen();
    return g;
}

}  // namespace

// Tests the commands against a real database, a real menu builder and plain widgets, while the
// rest of the program is replaced by callbacks that write into `gerufen`. Each test gets a new set
// of these from init(), builds its commands with befehle() and answers or inspects questions
// through testbib::Antworten. Settings, the cached terms and file overrides are put in place
// before a dialog is built, because the dialog reads them while it is being built.
class TestHilfebefehle : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<QWidget> fenster;
    // A child of `fenster` that is also owned here. It must be destroyed before its parent, or the
    // parent would delete it first and the pointer would delete it again. The declaration order
    // and cleanup() both keep to this.
    std::unique_ptr<QPushButton> hilfeknopf;
    std::unique_ptr<arbeitsfenster::Register> register_;
    std::unique_ptr<befehlsmenues::Befehlsmenues> menues;
    // Log of the callbacks in the order they ran, emptied by init(). Comparing the whole list also
    // shows calls that should not have happened.
    QStringList gerufen;
    // One key pair for the whole run, as all test functions share this object. init() installs its
    // public half, signiert() signs with the private one.
    testregeln::Schluesselpaar paar;

    // Builds the commands from the fixture as it is now. The result holds raw pointers to the
    // window, database and register, so it must be gone before cleanup(); the tests keep it in a
    // local variable for that reason.
    std::unique_ptr<hilfebefehle::Hilfebefehle> befehle() {
        hilfebefehle::Hilfebefehle::Anbindung a;
        a.fenster = fenster.get();
        a.db = db.get();
        a.arbeitsfenster = register_.get();
        a.hilfeknopf = [this]() -> QWidget* { return hilfeknopf.get(); };
        // Notes which button the menu was opened for and then passes on to the real menu builder,
        // so that a chosen entry really runs its command.
        a.menue_zeigen = [this](QWidget* knopf, const befehlsmenues::Eintraege& e) {
            gerufen << (knopf == hilfeknopf.get() ? s("menü unter hilfe") : s("menü anderswo"));
            menues->_menue_zeigen(knopf, e);
        };
        // Makes a callback that logs a fixed name. The inner lambda copies the pointer, not the
        // text, so `name` has to be a string literal, which lives as long as the program.
        const auto merken = [this](const char* name) { return [this, name] { gerufen << s(name); }; };
        a.artikel_anlegen = merken("artikel_anlegen");
        a.shop_oeffnen = merken("shop_oeffnen");
        a.marktvergleich = merken("marktvergleich");
        a.reiter_waehlen = [this](const QString& seite) { gerufen << s("reiter ") + seite; };
        // The flag goes into the log, so a query of all articles can be told from a query of the
        // marked ones.
        a.abfragen = [this](bool alle) { gerufen << (alle ? s("abfragen alle") : s("abfragen markierte")); };
        a.nach_updates_suchen = merken("updates");
        a.schritte_anzeigen = merken("schritte");
        a.tutorial_hub = merken("tutorials");
        return std::make_unique<hilfebefehle::Hilfebefehle>(std::move(a));
    }

    // The terms dialog's info line; null when the dialog has none.
    static QLabel* kopf(QDialog& d) { return d.findChild<QLabel*>(s("rechtstexte_kopf")); }

private slots:
    // Runs before every test function and again for each data row. The data folder is set up
    // before the database is opened, and cleanup() takes both down in the opposite order.
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        db = std::make_unique<db::Datenbank>();
        fenster = std::make_unique<QWidget>();
        hilfeknopf = std::make_unique<QPushButton>(fenster.get());
        register_ = std::make_unique<arbeitsfenster::Register>();
        befehlsmenues::Befehlsmenues::Anbindung m;
        m.fenster = fenster.get();
        menues = std::make_unique<befehlsmenues::Befehlsmenues>(std::move(m));
        gerufen.clear();
        // Puts the test key in place of the one that terms are checked with, so that copies signed
        // by `paar` are accepted as server terms.
        agb::detail::schluessel_ersetzen(paar.oeffentlich_hex());
    }
    // Qt Test calls this after a failed test too, which is why the overrides are undone here and
    // not at the end of the tests that set them. Key, terms file and program folder lie outside
    // the fixture and would otherwise carry over into the next test.
    void cleanup() {
        agb::detail::schluessel_ersetzen(QString());
        agb::detail::datei_ersetzen(QString());
        sprache::programmordner_setzen(QString());
        // The menu builder holds a raw pointer to `fenster`, so it goes before the window does.
        menues.reset();
        register_.reset();
        hilfeknopf.reset();
        fenster.reset();
        db.reset();
        ordner.reset();
    }

    // --- Menu and actions.

    void menue_eintraege() {
        auto hb = befehle();
        // The built menu belongs to the caller; the smart pointer deletes it at the end of the
        // test.
        std::unique_ptr<QMenu> menue(menues->_menue_bauen(hb->_eintraege_hilfe()));
        QStringList texte;
        for (QAction* a : menue->actions()) {
            // Separators have no text of their own and are written as a dash, so the one list
            // checks captions, order and grouping.
            texte << (a->isSeparator() ? s("—") : a->text());
            QVERIFY(a->isEnabled());
        }
        QCOMPARE(texte, (QStringList{s("Benutzerhandbuch …"), s("Erste Schritte …"), s("—"), s("Nach Updates suchen …"),
                                     s("—"), s("Datenschutzarmes Supportpaket erstellen …")}));
        // "…" after a blank, as one character.
        QVERIFY(texte.first().endsWith(QStringLiteral(" \u2026")));
    }

    void menue_unter_dem_hilfeknopf() {
        testbib::Antworten antworten;
        auto hb = befehle();
        // The answer is laid down before the menu opens: the menu takes it at once and no user is
        // there to choose.
        antworten.menue(s("Nach Updates suchen …"));
        hb->hilfe_menue();
        // Two entries in this order: the menu came up at the help button, then the chosen command
        // ran.
        QCOMPARE(gerufen, (QStringList{s("menü unter hilfe"), s("updates")}));
        QCOMPARE(antworten.gefragt().size(), 1);
        // The recorded question lists the entries joined by "|", with the separators left out.
        QCOMPARE(antworten.gefragt().first().text,
                 s("Benutzerhandbuch …|Erste Schritte …|Nach Updates suchen …|Datenschutzarmes Supportpaket erstellen …"));

        // The support package entry asks for its file.
        antworten.menue(s("Datenschutzarmes Supportpaket erstellen …"));
        hb->hilfe_menue();
        // No file answer was given, so the save question is the last one recorded and the command
        // ends as if cancelled.
        QCOMPARE(antworten.gefragt().last().art, s("datei_speichern"));
    }

    // Each row pairs an action key with the log entry it must leave. "haendler" has no callback of
    // its own but selects the tab "shops", and "aktualisieren" must pass true, which logs
    // "abfragen alle".
    void aktionen_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("befehl");
        QTest::newRow("artikel_anlegen") << s("artikel_anlegen") << s("artikel_anlegen");
        QTest::newRow("shop_oeffnen") << s("shop_oeffnen") << s("shop_oeffnen");
        QTest::newRow("marktvergleich") << s("marktvergleich") << s("marktvergleich");
        QTest::newRow("haendler") << s("haendler") << s("reiter shops");
        QTest::newRow("aktualisieren: alle, nicht nur markierte") << s("aktualisieren") << s("abfragen alle");
    }
    void aktionen() {
        QFETCH(QString, schluessel);
        QFETCH(QString, befehl);
        auto hb = befehle();
        hilfe::Aktionen a = hb->_hilfe_aktionen();
        // The keys are compared as a complete list in every row, so an added, dropped or renamed
        // action fails here even if the row's own key still works.
        QStringList schluessel_alle;
        for (const auto& [k, f] : a) schluessel_alle << k;
        QCOMPARE(schluessel_alle, (QStringList{s("aktualisieren"), s("artikel_anlegen"), s("haendler"),
                                               s("marktvergleich"), s("shop_oeffnen")}));
        a.at(schluessel)();
        QCOMPARE(gerufen, QStringList{befehl});
        // A window may keep its map longer than the commands live: then it runs nothing.
        hb.reset();
        // The map still holds its functions after the commands are destroyed. Calling one must
        // neither touch the destroyed object nor add a second log entry.
        a.at(schluessel)();
        QCOMPARE(gerufen, QStringList{befehl});
    }

    // --- Support package.

    void supportpaket_abbrechen() {
        // Fixes the time at 09:05:42 on 7 March 2027. The suggested name uses date, hour and
        // minute, giving 20270307-0905; the seconds are dropped.
        basis::TestUhr uhr(QDateTime(QDate(2027, 3, 7), QTime(9, 5, 42)));
        testbib::Antworten antworten;
        auto hb = befehle();
        hb->supportpaket_erstellen();
        // Just the file question: cancelling must not be followed by a message.
        QCOMPARE(antworten.gefragt().size(), 1);
        const auto& frage = antworten.gefragt().first();
        QCOMPARE(frage.art, s("datei_speichern"));
        QCOMPARE(frage.titel, s("Supportpaket speichern"));
        QCOMPARE(frage.filter, s("Kelvaro-Supportpaket (*.kvsupport)"));
        QCOMPARE(frage.endung, s("kvsupport"));
        const QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // With an empty location QDir would mean the current folder, and the path expected next
        // would no longer test the documents folder.
        QVERIFY(!dokumente.isEmpty());
        QCOMPARE(frage.text, QDir(dokumente).filePath(s("Kelvaro-Support-20270307-0905.kvsupport")));
        // Cancelled: nothing written, nothing said.
        QVERIFY(!QFileInfo::exists(frage.text));
        // The file question found no prepared answer, and that is what counts as cancelling here.
        QCOMPARE(antworten.unbeantwortet(), 1);
    }

    // The suffix is recognised in any letter case and then kept as typed. Another extension does
    // not count as the suffix and is not replaced: "paket.zip" becomes "paket.zip.kvsupport".
    void supportpaket_name_data() {
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("ohne Endung") << s("paket") << s("paket.kvsupport");
        QTest::newRow("mit Endung") << s("paket.kvsupport") << s("paket.kvsupport");
        QTest::newRow("Endung groß") << s("paket.KVSUPPORT") << s("paket.KVSUPPORT");
        QTest::newRow("Endung gemischt") << s("paket.KvSupport") << s("paket.KvSupport");
        QTest::newRow("andere Endung") << s("paket.zip") << s("paket.zip.kvsupport");
    }
    void supportpaket_name() {
        QFETCH(QString, gewaehlt);
        QFETCH(QString, ergebnis);
        QTemporaryDir ziel;
        testbib::Antworten antworten;
        // Must be given before the command runs, since the command asks for the file straight
        // away.
        antworten.datei(ziel.filePath(gewaehlt));
        auto hb = befehle();
        hb->supportpaket_erstellen();
        const QString pfad = ziel.filePath(ergebnis);
        QVERIFY(QFileInfo(pfad).isFile());
        // Compares the whole folder, so a second file under the name without the suffix would be
        // noticed as well.
        QCOMPARE(QDir(ziel.path()).entryList(QDir::Files), QStringList{ergebnis});
        // Reads the package back through the support module, which shows that the file has usable
        // content and not just the right name.
        QVERIFY(support::paket_lesen(pfad)["produkt"] == basis::Json("Kelvaro"));

        QCOMPARE(antworten.gefragt().size(), 2);
        const auto& meldung = antworten.gefragt().last();
        QCOMPARE(meldung.meldungsart, rueckfrage::Art::information);
        QCOMPARE(meldung.titel, s("Supportpaket erstellt"));
        // The message has three paragraphs parted by blank lines: an introduction, the path, and
        // what the package contains.
        const QStringList absaetze = meldung.text.split(s("\n\n"));
        QCOMPARE(absaetze.size(), 3);
        QCOMPARE(absaetze.at(0), s("Das Paket wurde lokal gespeichert:"));
        // The path is shown in the notation of the platform, on Windows with backslashes, so the
        // expected value is converted too.
        QCOMPARE(absaetze.at(1), QDir::toNativeSeparators(pfad));
        // Only the beginning and the end of the paragraph are fixed; the wording in between may
        // change without breaking the test.
        QVERIFY(absaetze.at(2).startsWith(
            s("Es enthält technische Summen, aber keine Artikel, Preise, Adressen, Anmeldungen, E-Mail-Daten")));
        QVERIFY(absaetze.at(2).endsWith(s("Versendet wird es nur, wenn Sie es selbst weitergeben.")));
    }

    void supportpaket_fehler() {
        QTemporaryDir ziel;
        // A neighbouring file whose content is compared at the end, to show that failed attempts
        // leave existing files alone.
        const QString vorhanden = datei_schreiben(ziel.filePath(s("alt.kvsupport")), "bleibt");
        // A folder that does not exist, and a name that is a folder.
        QDir(ziel.path()).mkdir(s("ordner.kvsupport"));
        // Neither name has the suffix yet. "fehlt/paket" fails because its folder is missing;
        // "ordner" becomes "ordner.kvsupport", which is the folder just made, so no file can be
        // written there.
        for (const QString& gewaehlt : {ziel.filePath(s("fehlt/paket")), ziel.filePath(s("ordner"))}) {
            // New for each pass, so that the count of two questions, file choice and warning,
            // starts from zero.
            testbib::Antworten antworten;
            antworten.datei(gewaehlt);
            auto hb = befehle();
            hb->supportpaket_erstellen();
            QCOMPARE(antworten.gefragt().size(), 2);
            const auto& meldung = antworten.gefragt().last();
            QCOMPARE(meldung.meldungsart, rueckfrage::Art::warnung);
            QCOMPARE(meldung.titel, s("Supportpaket nicht erstellt"));
            // The service's own message.
            QVERIFY2(meldung.text.startsWith(s("Das Supportpaket konnte nicht gespeichert werden")), qPrintable(meldung.text));
        }
        // QDir::Files leaves out the folder made above, so the old package must be the sole entry:
        // no attempt left a file behind.
        QCOMPARE(QDir(ziel.path()).entryList(QDir::Files), QStringList{s("alt.kvsupport")});
        QFile alt(vorhanden);
        QVERIFY(alt.open(QIODevice::ReadOnly));
        QCOMPARE(alt.readAll(), QByteArray("bleibt"));
    }

    // --- Legal texts.

    void rechtstexte_kopfzeile_data() {
        QTest::addColumn<QString>("datei");     // the shipped terms
        QTest::addColumn<bool>("server");       // a cached signed copy (version 2, Stand 01.03.2027)
        QTest::addColumn<QVariant>("version");  // agb_zugestimmt_version; invalid: no row
        QTest::addColumn<QVariant>("zeit");     // agb_zugestimmt_am; invalid: no row, "NULL": a null value
        QTest::addColumn<QString>("zeile");     // null: no info line
        const QByteArray ohne = "# AGB\n\nText ohne Datum.";
        const QByteArray mit = "# AGB\n\n**Stand: 21.12.2026**\n\nText.";
        // An invalid QVariant stands for a setting that has no row at all, as opposed to a row
        // with an empty text.
        const QVariant keine;
        QTest::newRow("nichts") << QString::fromUtf8(ohne) << false << keine << keine << QString();
        QTest::newRow("Zustimmung leer") << QString::fromUtf8(ohne) << false << QVariant(s("")) << QVariant(s("2026-12-21T10:00:00"))
                                         << QString();
        // The agreed version decides whether an agreement is mentioned; a time on its own yields
        // no line.
        QTest::newRow("Zeit ohne Zustimmung") << QString::fromUtf8(ohne) << false << keine << QVariant(s("2026-12-21T10:00:00"))
                                              << QString();
        QTest::newRow("Zustimmung ohne Zeit") << QString::fromUtf8(ohne) << false << QVariant(s("1")) << keine << s("Zugestimmt");
        QTest::newRow("Zustimmung, Zeit leer") << QString::fromUtf8(ohne) << false << QVariant(s("1")) << QVariant(s(""))
                                               << s("Zugestimmt");
        // "NULL" is a marker of this table, not a value to be stored; the test turns it into a
        // real null in the database.
        QTest::newRow("Zustimmung, Zeit NULL") << QString::fromUtf8(ohne) << false << QVariant(s("1")) << QVariant(s("NULL"))
                                               << s("Zugestimmt");
        QTest::newRow("nur Stand") << QString::fromUtf8(mit) << false << keine << keine << s("Stand: 21.12.2026");
        // The date is taken from the front of the timestamp and turned round: 2026-12-21T10:11:12
        // reads 21.12.2026. Three blanks part the two statements.
        QTest::newRow("Stand und Zustimmung mit Zeit")
            << QString::fromUtf8(mit) << false << QVariant(s("1")) << QVariant(s("2026-12-21T10:11:12"))
            << s("Stand: 21.12.2026   Zugestimmt am 21.12.2026");
        // A value too short to hold a full date is shown unchanged.
        QTest::newRow("kurze Zeit ganz") << QString::fromUtf8(ohne) << false << QVariant(s("1")) << QVariant(s("2026-12"))
                                         << s("Zugestimmt am 2026-12");
        // An older agreed version than the terms shown reads the same.
        QTest::newRow("Server-Stand, ältere Zustimmung")
            << QString::fromUtf8(mit) << true << QVariant(s("1")) << QVariant(s("2026-12-21T10:11:12"))
            << s("Stand: 01.03.2027   Zugestimmt am 21.12.2026");
    }
    void rechtstexte_kopfzeile() {
        QFETCH(QString, datei);
        QFETCH(bool, server);
        QFETCH(QVariant, version);
        QFETCH(QVariant, zeit);
        QFETCH(QString, zeile);
        QTemporaryDir tmp;
        agb::detail::datei_ersetzen(datei_schreiben(tmp.filePath(s("agb.md")), datei.toUtf8()));
        // The cached copy takes precedence over the terms file. In the server row the file says
        // 21.12.2026, yet the line must show 01.03.2027 from the signed copy.
        if (server) agb::cache_schreiben(*db, signiert(paar, 2, "01.03.2027"));
        if (version.isValid()) db->einstellung_setzen(QString::fromLatin1(agb::ZUGESTIMMT_VERSION), version.toString());
        // The null value is written by SQL, past the settings function that the other rows use.
        // The statement names the key literally, so it has to match agb::ZUGESTIMMT_ZEIT.
        if (zeit.isValid() && zeit.toString() == s("NULL"))
            db->con.ausfuehren(u"INSERT OR REPLACE INTO einstellungen (schluessel, wert) VALUES ('agb_zugestimmt_am', NULL)");
        else if (zeit.isValid())
            db->einstellung_setzen(QString::fromLatin1(agb::ZUGESTIMMT_ZEIT), zeit.toString());

        auto hb = befehle();
        // Owned here although it has `fenster` as parent. It is destroyed at the end of the test,
        // before cleanup() deletes the window, and thereby leaves the parent's list of children.
        const std::unique_ptr<QDialog> d = hb->_rechtstexte_dialog();
        QCOMPARE(d->windowTitle(), s("AGB & Datenschutz"));
        QVERIFY(d->isModal());
        QVERIFY(!d->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(d->parentWidget(), fenster.get());
        auto* ueberschrift = d->findChild<QLabel*>(s("rechtstexte_ueberschrift"));
        QCOMPARE(ueberschrift->text(), s("Allgemeine Geschäftsbedingungen"));
        auto* ansicht = d->findChild<QTextBrowser*>(s("rechtstexte_ansicht"));
        QCOMPARE(d->layout()->indexOf(ueberschrift), 0);
        QLabel* k = kopf(*d);
        // A null text in the table means that the label must be missing altogether, not merely be
        // empty.
        if (zeile.isNull()) {
            QVERIFY(!k);
            // The text view follows the heading directly.
            QCOMPARE(d->layout()->indexOf(ansicht), 1);
        } else {
            QVERIFY(k);
            QCOMPARE(k->text(), zeile);
            // The date line comes from the terms document: never markup.
            QCOMPARE(k->textFormat(), Qt::PlainText);
            QCOMPARE(k->property("rolle").toString(), s("hinweis"));
            QCOMPARE(d->layout()->indexOf(k), 1);
            QCOMPARE(d->layout()->indexOf(ansicht), 2);
        }
        // The heading tells which source was read: "AGB 2" comes from signiert(), a plain "AGB"
        // from the file.
        QVERIFY(ansicht->toPlainText().startsWith(server ? s("AGB 2") : s("AGB")));
    }

    void rechtstexte_stand_ist_text() {
        QTemporaryDir tmp;
        // Puts tags inside the date line. They must appear literally in the label, which a
        // rich-text label would have rendered as bold text and a link.
        agb::detail::datei_ersetzen(
            datei_schreiben(tmp.filePath(s("agb.md")), "# AGB\n\n**Stand: <b>1.1.2027</b> <a href='x'>y</a>**\n"));
        auto hb = befehle();
        const std::unique_ptr<QDialog> d = hb->_rechtstexte_dialog();
        QCOMPARE(kopf(*d)->text(), s("Stand: <b>1.1.2027</b> <a href='x'>y</a>"));
        QCOMPARE(kopf(*d)->textFormat(), Qt::PlainText);
    }

    // An English text gets a link if it has visible content, from the shipped files or from the
    // cached copy. Line breaks, tabs and the no-break space U+00A0 count as blank. The German
    // privacy link is expected in every row.
    void englische_links_data() {
        QTest::addColumn<bool>("mitgeliefert");  // the shipped files are there
        QTest::addColumn<QString>("agb_en");     // field of the cached copy; null: absent
        QTest::addColumn<QString>("ds_en");
        QTest::addColumn<QStringList>("links");
        const QStringList alle{s("link_ds"), s("link_agb_en"), s("link_ds_en")};
        QTest::newRow("mitgeliefert") << true << QString() << QString() << alle;
        QTest::newRow("nichts") << false << QString() << QString() << QStringList{s("link_ds")};
        QTest::newRow("nur Leerraum") << false << s(" \n\t ") << s("\u00a0 ") << QStringList{s("link_ds")};
        QTest::newRow("nur englische AGB") << false << s("# Terms") << QString() << QStringList{s("link_ds"), s("link_agb_en")};
        QTest::newRow("nur englischer Datenschutz") << false << QString() << s("# Privacy")
                                                    << QStringList{s("link_ds"), s("link_ds_en")};
        QTest::newRow("beide aus dem Server") << false << s("# Terms") << s("# Privacy") << alle;
    }
    void englische_links() {
        QFETCH(bool, mitgeliefert);
        QFETCH(QString, agb_en);
        QFETCH(QString, ds_en);
        QFETCH(QStringList, links);
        QTemporaryDir leer;
        // Points the program folder at an empty directory, so that no shipped text is found and
        // only the cached copy can supply the English ones.
        if (!mitgeliefert) sprache::programmordner_setzen(leer.path());
        basis::Json mehr = basis::Json::object();
        // A null value leaves the field out of the document. An absent field and one filled with
        // blanks are separate cases.
        if (!agb_en.isNull()) mehr["agb_en"] = agb_en.toStdString();
        if (!ds_en.isNull()) mehr["datenschutz_en"] = ds_en.toStdString();
        agb::cache_schreiben(*db, signiert(paar, 2, "", mehr));
        auto hb = befehle();
        const std::unique_ptr<QDialog> d = hb->_rechtstexte_dialog();
        QStringList gefunden;
        const QStringList namen{s("link_ds"), s("link_agb_en"), s("link_ds_en")};
        // Gathers the labels that exist; a link without a text must not be created at all.
        for (const QString& name : namen)
            if (d->findChild<QLabel*>(name)) gefunden << name;
        QCOMPARE(gefunden, links);
        // The links stand in one row in this order, left-aligned.
        auto* erster = d->findChild<QLabel*>(s("link_ds"));
        QCOMPARE(sichtbar(erster), s("Datenschutzerklärung ansehen"));
        // A missing label is fine at this point, since the comparison above has already settled
        // which ones must exist.
        if (auto* en = d->findChild<QLabel*>(s("link_agb_en"))) QCOMPARE(sichtbar(en), s("Terms in English"));
        if (auto* en = d->findChild<QLabel*>(s("link_ds_en"))) QCOMPARE(sichtbar(en), s("Privacy Policy (English)"));
        for (const QString& name : gefunden) {
            auto* l = d->findChild<QLabel*>(name);
            // The target "#" leads nowhere. What opens the text is the label's linkActivated
            // signal, which the test emits itself further down.
            QVERIFY(l->text().startsWith(s("<a href='#'")));
            QCOMPARE(l->textFormat(), Qt::RichText);
        }

        // The privacy link is always there and opens a text, also when none is shipped.
        const Gelesen g = lesen([&] { emit erster->linkActivated(s("#")); });
        QVERIFY(g.gezeigt);
        QCOMPARE(g.titel, s("Datenschutzerklärung"));
        QCOMPARE(g.knopf, s("Schließen"));
        QVERIFY(g.modal);
        QVERIFY(!g.text.trimmed().isEmpty());
        // Without a shipped privacy text a note takes its place and refers the reader to the
        // provider's website.
        if (!mitgeliefert) QVERIFY(g.text.contains(s("Bitte sehen Sie die aktuelle Fassung auf der Website des Anbieters ein.")));
    }

    void link_zeigt_den_text_beim_klick() {
        QTemporaryDir leer;
        sprache::programmordner_setzen(leer.path());
        agb::cache_schreiben(*db, signiert(paar, 2, "", {{"agb_en", "# Terms one"}, {"datenschutz_en", "# Privacy one"}}));
        auto hb = befehle();
        const std::unique_ptr<QDialog> d = hb->_rechtstexte_dialog();
        // Replaced while the dialog is open; then the English privacy text goes away.
        agb::cache_schreiben(*db, signiert(paar, 3, "", {{"agb_en", "# Terms two"}}));
        auto* agb_en = d->findChild<QLabel*>(s("link_agb_en"));
        auto* ds_en = d->findChild<QLabel*>(s("link_ds_en"));
        // Checked first because both pointers are used below to emit their signal.
        QVERIFY(agb_en && ds_en);
        Gelesen g = lesen([&] { emit agb_en->linkActivated(s("#")); });
        QCOMPARE(g.titel, s("Terms and Conditions (English)"));
        // Version 3 was cached after the dialog was built, so this text proves that the link reads
        // at the click and not when the dialog opens.
        QCOMPARE(g.text, s("Terms two"));
        // The reader of an English text has an English button although the interface is German,
        // where the same button of a German text says "Schließen".
        QCOMPARE(g.knopf, s("Close"));
        QCOMPARE(g.groesse, QSize(700, 620));
        // The link stays as built and shows what there is now.
        g = lesen([&] { emit ds_en->linkActivated(s("#")); });
        // The text is expected to be empty here, so only this flag shows that the dialog did open.
        QVERIFY(g.gezeigt);
        QCOMPARE(g.titel, s("Privacy Policy (English)"));
        QCOMPARE(g.text, QString());
        // The terms view keeps what it read at opening.
        QCOMPARE(d->findChild<QTextBrowser*>(s("rechtstexte_ansicht"))->toPlainText(), s("AGB 2"));
    }

    // In the English interface every German caption is translated, the fixed English ones stay.
    void englische_oberflaeche() {
        QTemporaryDir tmp;
        agb::detail::datei_ersetzen(datei_schreiben(tmp.filePath(s("agb.md")), "# AGB\n\n**Stand: 21.12.2026**\n"));
        db->einstellung_setzen(QString::fromLatin1(agb::ZUGESTIMMT_VERSION), s("1"));
        db->einstellung_setzen(QString::fromLatin1(agb::ZUGESTIMMT_ZEIT), s("2026-12-21T10:11:12"));
        // Switched before the commands and the dialog are built, since the captions are read right
        // afterwards.
        sprache::waehlen(s("en"));
        auto hb = befehle();
        QStringList texte;
        // A separator is an entry without a value and must not be dereferenced.
        for (const auto& e : hb->_eintraege_hilfe()) texte << (e ? e->text : s("—"));
        const std::unique_ptr<QDialog> d = hb->_rechtstexte_dialog();
        const QString titel = d->windowTitle();
        const QString zeile = kopf(*d)->text();
        const QString link_ds = sichtbar(d->findChild<QLabel*>(s("link_ds")));
        const QString link_en = sichtbar(d->findChild<QLabel*>(s("link_agb_en")));
        // Back to German before the first comparison. A failed QCOMPARE leaves the function at
        // once, and cleanup() does not reset the language, so later tests would otherwise run in
        // English.
        sprache::waehlen(s("de"));
        QCOMPARE(texte, (QStringList{s("User manual …"), s("First steps …"), s("—"), s("Check for updates …"), s("—"),
                                     s("Create a privacy-friendly support package …")}));
        QCOMPARE(titel, s("Terms & privacy"));
        // The English line writes both dates in ISO form: 21.12.2026 from the terms becomes
        // 2026-12-21, and the timestamp is cut to its date.
        QCOMPARE(zeile, s("As of: 2026-12-21   Agreed on 2026-12-21"));
        QCOMPARE(link_ds, s("View privacy policy"));
        QCOMPARE(link_en, s("Terms in English"));
    }

    void schliessen_knopf() {
        auto hb = befehle();
        const std::unique_ptr<QDialog> d = hb->_rechtstexte_dialog();
        auto* knoepfe = d->findChild<QDialogButtonBox*>(s("rechtstexte_knoepfe"));
        QCOMPARE(knoepfe->buttons().size(), 1);
        QPushButton* zu = knoepfe->button(QDialogButtonBox::Close);
        QCOMPARE(zu->text(), s("Schließen"));
        d->show();
        zu->click();
        QVERIFY(!d->isVisible());
        // A standard Close button has the reject role in Qt, yet this dialog must end as accepted.
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }

    // Only http and https leave the program, whatever a text links to; nothing is followed
    // inside the view.
    void textlinks_data() {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<bool>("geoeffnet");
        QTest::newRow("https") << s("https://www.kelvaro.test/datenschutz") << true;
        // The scheme counts in any letter case, so "HTTP" is opened like "http".
        QTest::newRow("HTTP groß") << s("HTTP://www.kelvaro.test/x") << true;
        QTest::newRow("file") << s("file:///etc/passwd") << false;
        QTest::newRow("javascript") << s("javascript:alert(1)") << false;
        QTest::newRow("mailto") << s("mailto:info@kelvaro.test") << false;
        // A relative target has no scheme. It must neither be opened outside nor load a file into
        // the view.
        QTest::newRow("relativ") << s("agb_en.md") << false;
    }
    void textlinks() {
        QFETCH(QString, ziel);
        QFETCH(bool, geoeffnet);
        QTemporaryDir tmp;
        // Places the target in a Markdown link that is the sole link of the document, so a single
        // Tab reaches it.
        agb::detail::datei_ersetzen(
            datei_schreiben(tmp.filePath(s("agb.md")), (s("# AGB\n\nSiehe [hier](") + ziel + s(").\n")).toUtf8()));
        testbib::Antworten antworten;
        auto hb = befehle();
        const std::unique_ptr<QDialog> d = hb->_rechtstexte_dialog();
        auto* ansicht = d->findChild<QTextBrowser*>(s("rechtstexte_ansicht"));
        // With both properties off, the browser merely reports an activated link and leaves it to
        // the dialog what to do with it.
        QVERIFY(!ansicht->openLinks());
        QVERIFY(!ansicht->openExternalLinks());
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Through the keyboard, as a user reaches the link: Tab selects it, Enter follows it.
        ansicht->setFocus();
        QTest::keyClick(ansicht, Qt::Key_Tab);
        QTest::keyClick(ansicht, Qt::Key_Return);
        // `antworten` records addresses instead of passing them to the system, so the rejected
        // rows must leave the list empty.
        QCOMPARE(antworten.geoeffnet().size(), geoeffnet ? 1 : 0);
        if (geoeffnet) QCOMPARE(antworten.geoeffnet().first().toString().toLower(), ziel.toLower());
        // An empty source and an unchanged text show that the view did not navigate, whether or
        // not the link was opened outside.
        QVERIFY(ansicht->source().isEmpty());
        QVERIFY(ansicht->toPlainText().startsWith(s("AGB")));
    }
};

// Supplies main() with a QApplication, which the widgets need. As the Q_OBJECT class stands in a
// .cpp file, the output of moc has to be included after it.
QTEST_MAIN(TestHilfebefehle)
#include "test_hilfebefehle.moc"
