// The version obligation from a stored, test-signed configuration: which box comes, once per
// version for the recommendation and at every start for the block; the block keeps the window
// disabled, quits on every way out but updating, and comes back when the update ends without
// an installation; its real box takes input over the disabled window.
#include "gui/serverdienste/update_umfeld.h"

#include "konfig/konfig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

using serverdienste::Aktualisierung;
using updatetest::Umfeld;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

const QString SPERRE = s("Aktualisierung erforderlich");
const QString WARNUNG = s("Aktualisierung empfohlen");
const QString GESEHEN = s("konfig_warnung_gesehen");

}  // namespace

class TestVersionspflicht : public QObject {
    Q_OBJECT

    std::unique_ptr<Umfeld> u;

    // Stores a configuration signed with the test's key, or with `fremd` when given.
    void speichern(const char* min, const char* empfohlen, const char* hinweis = "Bitte <i>bald</i> aktualisieren.",
                   const testregeln::Schluesselpaar* fremd = nullptr) {
        const basis::Json d{{"schema", 2},
                            {"signierer", "konfigserver"},
                            {"produkt", "Kelvaro"},
                            {"erstellt", "2026-12-01T10:00:00Z"},
                            {"min_version", min},
                            {"empfohlene_version", empfohlen},
                            {"update_hinweis", hinweis},
                            {"vollpaket_erlaubt", false},
                            {"signatur", ""}};
        konfig::cache_schreiben(*u->datenbank, (fremd ? *fremd : u->paar).signiert(d));
    }

private slots:
    void init() { u = std::make_unique<Umfeld>(); }
    void cleanup() { u.reset(); }

    // Which box the stored configuration brings, and what is recorded as seen.
    void pflicht_data() {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("empfohlen");
        QTest::addColumn<QString>("gesehen");  // stored before the check
        QTest::addColumn<bool>("fremd");       // signed with another key
        QTest::addColumn<QString>("titel");    // the box shown, empty for none
        QTest::addColumn<QString>("gesehen_danach");
        const QString v = basis::VERSION;
        QTest::newRow("nichts gespeichert") << QString() << QString() << QString() << false << QString() << QString();
        QTest::newRow("Mindestversion darüber") << s("99.0.0") << QString() << QString() << false << SPERRE << QString();
        QTest::newRow("beide darüber") << s("99.0.0") << s("99.1.0") << QString() << false << SPERRE << QString();
        QTest::newRow("Mindestversion gleich") << v << QString() << QString() << false << QString() << QString();
        QTest::newRow("Empfehlung erstmals") << QString() << s("99.0.0") << QString() << false << WARNUNG << v;
        QTest::newRow("Empfehlung schon gesehen") << QString() << s("99.0.0") << v << false << QString() << v;
        QTest::newRow("Empfehlung nach Update auf ältere") << QString() << s("99.0.0") << s("0.9.0") << false << WARNUNG << v;
        QTest::newRow("Empfehlung gleich") << QString() << v << QString() << false << QString() << QString();
        QTest::newRow("fremd signiert") << s("99.0.0") << s("99.0.0") << QString() << true << QString() << QString();
    }
    void pflicht() {
        QFETCH(QString, min);
        QFETCH(QString, empfohlen);
        QFETCH(QString, gesehen);
        QFETCH(bool, fremd);
        QFETCH(QString, titel);
        QFETCH(QString, gesehen_danach);
        const testregeln::Schluesselpaar anderes;
        if (!min.isEmpty() || !empfohlen.isEmpty())
            speichern(min.toUtf8().constData(), empfohlen.toUtf8().constData(), "", fremd ? &anderes : nullptr);
        if (!gesehen.isEmpty()) u->datenbank->einstellung_setzen(GESEHEN, gesehen);
        // "Später" / "Beenden": the second button.
        u->antworten.knopf_nummer(1);
        u->dienst->_versionspflicht_pruefen();
        QCOMPARE(u->titel(), titel.isEmpty() ? QStringList() : QStringList{titel});
        QCOMPARE(u->datenbank->einstellung(GESEHEN, QString()), gesehen_danach);
        QCOMPARE(u->fenster->isEnabled(), titel != SPERRE);
        QCOMPARE(u->beendet_erzwungen, titel == SPERRE ? 1 : 0);
        QCOMPARE(u->manifest_abrufe(), 0);
    }

    // The boxes' texts and buttons; the configuration's note comes first, as it was signed.
    void texte_data() {
        QTest::addColumn<bool>("sperre");
        QTest::addColumn<QString>("hinweis");
        QTest::newRow("Sperre mit Hinweis") << true << s("Bitte <i>bald</i> aktualisieren.");
        QTest::newRow("Sperre ohne Hinweis") << true << QString();
        QTest::newRow("Empfehlung mit Hinweis") << false << s("Version 2 bringt\nneue Händler.");
        QTest::newRow("Empfehlung ohne Hinweis") << false << QString();
    }
    void texte() {
        QFETCH(bool, sperre);
        QFETCH(QString, hinweis);
        speichern(sperre ? "99.0.0" : "", sperre ? "" : "99.0.0", hinweis.toUtf8().constData());
        u->dienst->_versionspflicht_pruefen();
        QCOMPARE(u->antworten.gefragt().size(), 1);
        const auto& g = u->antworten.gefragt().first();
        const QString schluss = sperre ? s("Bitte aktualisieren Sie, um Kelvaro weiter zu nutzen.") : s("Bitte aktualisieren Sie bei Gelegenheit.");
        QCOMPARE(g.informativ, hinweis.isEmpty() ? schluss : hinweis + s("\n\n") + schluss);
        if (sperre) {
            QCOMPARE(g.meldungsart, rueckfrage::Art::warnung);
            QCOMPARE(g.text, s("Diese Version von Kelvaro wird nicht mehr unterstützt."));
            QCOMPARE(g.knoepfe, (QStringList{s("Jetzt aktualisieren"), s("Beenden")}));
            QCOMPARE(g.vorgabe_knopf, 0);
        } else {
            QCOMPARE(g.meldungsart, rueckfrage::Art::information);
            QCOMPARE(g.text, s("Für Kelvaro steht eine neuere Version bereit."));
            QCOMPARE(g.knoepfe, (QStringList{s("Jetzt aktualisieren"), s("Später")}));
            QCOMPARE(g.vorgabe_knopf, -1);
        }
    }

    // "Jetzt aktualisieren" in the recommendation starts the check; the window stays usable.
    void empfehlung_aktualisieren() {
        speichern("", "99.0.0");
        u->antworten.knopf_nummer(0);
        u->dienst->_versionspflicht_pruefen();
        QCOMPARE(u->dienst->zustand(), Aktualisierung::Zustand::pruefen);
        QVERIFY(u->ende_abwarten());
        QCOMPARE(u->titel(), (QStringList{WARNUNG, s("Aktualisierung nicht möglich")}));
        QVERIFY(u->fenster->isEnabled());
        QCOMPARE(u->manifest_abrufe(), 1);
    }

    // "Jetzt aktualisieren" in the block: the window stays disabled while the road runs; when
    // the road ends without an installation the block comes back, and quitting there ends
    // the program.
    void sperre_kommt_zurueck_data() {
        QTest::addColumn<int>("fall");
        QTest::addColumn<QStringList>("dazwischen");  // the road's boxes between the two blocks
        QTest::newRow("nichts veröffentlicht") << 0 << QStringList{s("Aktualisierung nicht möglich")};
        QTest::newRow("schon aktuell") << 1 << QStringList{s("Kelvaro ist aktuell")};
        QTest::newRow("Später") << 2 << QStringList{s("Aktualisierung verfügbar")};
        QTest::newRow("Abfrage läuft") << 3 << QStringList{s("Aktualisierung")};
        QTest::newRow("Download fehlgeschlagen") << 4 << QStringList{s("Aktualisierung verfügbar"), s("Update fehlgeschlagen")};
        if (!plattform::installer_startbar())
            QTest::newRow("der Paketverwaltung überlassen") << 5 << QStringList{s("Aktualisierung verfügbar"), s("Update heruntergeladen")};
    }
    void sperre_kommt_zurueck() {
        QFETCH(int, fall);
        QFETCH(QStringList, dazwischen);
        speichern("99.0.0", "");
        if (fall == 1) u->anbieten(basis::VERSION);
        if (fall >= 2) u->anbieten(s("99.0.0"));
        if (fall == 3) u->lauf_aktiv = [] { return true; };
        if (fall == 4) u->datei_antworten(testbib::Antwort::status_nur(404));
        u->antworten.knopf_nummer(0);                        // the block: update now
        if (fall == 2) u->antworten.knopf_nummer(1);         // the question: later
        if (fall >= 4) u->antworten.knopf_nummer(0);         // the question: download
        u->antworten.knopf_nummer(1);                        // the block again: quit
        if (fall != 2) u->antworten.knopf(QMessageBox::Ok);  // the road's report

        u->dienst->_versionspflicht_pruefen();
        QVERIFY(!u->fenster->isEnabled());
        QStringList erwartet{SPERRE};
        erwartet << dazwischen << SPERRE;
        QVERIFY2(QTest::qWaitFor([&] { return u->titel().size() == erwartet.size(); }, 20000), qPrintable(u->titel().join(u'|')));
        QCOMPARE(u->titel(), erwartet);
        QVERIFY(!u->fenster->isEnabled());
        QCOMPARE(u->beendet_erzwungen, 1);
        QCOMPARE(u->antworten.unbeantwortet(), 0);
    }

    // A block request while a road is already under way waits for that road's end.
    void sperre_wartet_auf_laufende_strasse() {
        speichern("99.0.0", "");
        auto tor = u->manifest_anhalten();
        u->dienst->nach_updates_suchen();
        QVERIFY(QTest::qWaitFor([&] { return tor->wartende() > 0; }, 20000));
        u->antworten.knopf_nummer(0);
        u->antworten.knopf_nummer(1);
        u->dienst->_versionspflicht_pruefen();
        QCOMPARE(u->titel(), (QStringList{SPERRE, s("Aktualisierung")}));
        tor->oeffnen();
        QVERIFY(QTest::qWaitFor([&] { return u->titel().size() == 4; }, 20000));
        QCOMPARE(u->titel(), (QStringList{SPERRE, s("Aktualisierung"), s("Aktualisierung nicht möglich"), SPERRE}));
        QCOMPARE(u->manifest_abrufe(), 1);
        QCOMPARE(u->beendet_erzwungen, 1);
    }

    // The real block box over the disabled window takes input; its quit button ends the program.
    void echte_sperre_ist_bedienbar() {
        speichern("99.0.0", "");
        rueckfrage::dienst_setzen(nullptr);
        bool bedienbar = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            bedienbar = box->isEnabled() && !u->fenster->isEnabled();
            for (QAbstractButton* k : box->buttons())
                if (k->text() == s("Beenden")) k->click();
        });
        u->dienst->_versionspflicht_pruefen();
        rueckfrage::dienst_setzen(&u->antworten);
        QVERIFY(bedienbar);
        QCOMPARE(u->beendet_erzwungen, 1);
    }
};

QTEST_MAIN(TestVersionspflicht)
#include "test_versionspflicht.moc"
