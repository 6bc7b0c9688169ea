// The market comparison command: the onboarding it runs first where retailers are not set up,
// the compared article from the marked rows, the start term, one comparison window at a time,
// what a finished window refreshes, and that no failure leaves the comparison blocked.
#include "arbeitsfenster/arbeitsfenster.h"
#include "artikelbefehle/artikelbefehle.h"
#include "basis/fehler.h"
#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "db/datenbank.h"
#include "db/zeilen.h"
#include "haendler/markt.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QString AUSWAHL_BITTE =
    s("Für den Vergleich mit den eigenen Angaben bitte genau einen Artikel auswählen – ohne Auswahl wird frei gesucht.");

// Stands in for the market search window: counts what it created like the real one.
class Suchfenster : public QDialog {
public:
    using QDialog::QDialog;
    int uebernommen = 0;
    bool zeigen_scheitert = false;
    void setVisible(bool sichtbar) override {
        if (sichtbar && zeigen_scheitert) throw std::runtime_error("kein Fenster");
        QDialog::setVisible(sichtbar);
    }
};

struct Aufruf {
    std::optional<qint64> artikel;
    std::optional<bool> dunkel;
    QString begriff;
};

struct Stand {
    testbib::Datenordner ordner;
    testbib::Antworten antworten;
    std::unique_ptr<db::Datenbank> datenbank = std::make_unique<db::Datenbank>(ordner.datei(s("roaming/vergleich.db")));
    QWidget fenster;
    QLineEdit* start = new QLineEdit(&fenster);
    QStringList meldungen;
    QStringList ablauf;
    QStringList onboardings;
    QList<Aufruf> aufrufe;
    QList<QPointer<Suchfenster>> fenster_liste;
    QList<qint64> markiert;
    // What the fakes do next.
    bool onboarding_richtet_ein = false;
    bool onboarding_scheitert = false;
    bool suche_scheitert = false;
    bool suche_ohne_fenster = false;
    bool zeigen_scheitert = false;
    bool ohne_sanduhr = false;
    std::unique_ptr<artikelbefehle::Artikelbefehle> befehle;

    explicit Stand(arbeitsfenster::Register* register_ = nullptr, bool mit_suche = true) {
        artikelbefehle::Artikelbefehle::Dienste d;
        d.arbeitsfenster = register_;
        d.melden = [this](const QString& t) { meldungen << t; };
        d.filterlisten_fuellen = [this] { ablauf << s("filter"); };
        d.tabelle_laden = [this] { ablauf << s("tabelle"); };
        d.detail_anzeigen = [this] { ablauf << s("detail"); };
        d.schritte_anzeigen = [this] { ablauf << s("schritte"); };
        d.markierte_ids = [this] { return markiert; };
        d.dunkel = [] { return true; };
        d.start_begriff = [this] { return start; };
        d.onboarding = [this](const QString& land, std::optional<bool> dunkel) {
            QVERIFY(dunkel && *dunkel);
            onboardings << land;
            if (onboarding_scheitert) throw basis::Laufzeitfehler(s("Onboarding kaputt"));
            if (onboarding_richtet_ein)
                haendler::onboarding_abschliessen(*datenbank, land.isEmpty() ? s("DE") : land, s("food"), {});
        };
        if (mit_suche) d.marktsuche = [this](QWidget* eltern, const std::optional<db::Zeile>& artikel, std::optional<bool> dunkel,
                              const QString& begriff) -> QDialog* {
            // The wait cursor is up while the window is made.
            if (!QApplication::overrideCursor()) ohne_sanduhr = true;
            Aufruf a;
            if (artikel) a.artikel = db::ganz_oder(*artikel, u"id");
            a.dunkel = dunkel;
            a.begriff = begriff;
            aufrufe << a;
            if (suche_scheitert) throw basis::Laufzeitfehler(s("Dialog kaputt"));
            if (suche_ohne_fenster) return nullptr;
            auto* f = new Suchfenster(eltern);
            f->zeigen_scheitert = zeigen_scheitert;
            fenster_liste << f;
            return f;
        };
        d.marktsuche_uebernommen = [](QDialog* f) { return static_cast<Suchfenster*>(f)->uebernommen; };
        befehle = std::make_unique<artikelbefehle::Artikelbefehle>(*datenbank, d);
    }
    ~Stand() {
        for (const QPointer<Suchfenster>& f : fenster_liste) delete f.data();
    }
    // Retailers of `land` are set up and it is the active country.
    void eingerichtet(const QString& land = s("DE"), const QString& aktiv = s("DE")) {
        haendler::onboarding_abschliessen(*datenbank, land, s("food"), {});
        datenbank->einstellung_setzen(s("markt_land"), aktiv);
    }
    qint64 quelle(const char* nummer) {
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s(nummer);
        neu.bezeichnung = s("Butter");
        neu.url = s("https://shop.test/") + s(nummer);
        return datenbank->artikel_anlegen(neu);
    }
    Suchfenster* letztes() { return fenster_liste.isEmpty() ? nullptr : fenster_liste.last().data(); }
    // The window ends as the user closes it, having created `n` sources.
    void beenden(int n, int ergebnis = QDialog::Rejected) {
        Suchfenster* f = letztes();
        QVERIFY(f);
        f->uebernommen = n;
        f->done(ergebnis);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

class TestArtikelbefehleMarktvergleich : public QObject {
    Q_OBJECT

private slots:
    // Where the first set-up is due, the free onboarding runs; a country never set up gets
    // it fixed to that country; set-up countries go straight to the window.
    void onboarding_data() {
        QTest::addColumn<QString>("eingerichtet");
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QStringList>("onboardings");
        QTest::newRow("erster Start") << QString() << QString() << QStringList{QString()};
        QTest::newRow("eingerichtet") << s("DE") << s("DE") << QStringList{};
        QTest::newRow("anderes Land") << s("DE") << s("AT") << QStringList{s("AT")};
        QTest::newRow("klein geschrieben") << s("AT") << s("at") << QStringList{};
    }
    void onboarding() {
        QFETCH(QString, eingerichtet);
        QFETCH(QString, aktiv);
        QFETCH(QStringList, onboardings);
        Stand st;
        if (!eingerichtet.isEmpty()) st.eingerichtet(eingerichtet, aktiv);
        st.befehle->marktvergleich();
        QCOMPARE(st.onboardings, onboardings);
        // The window opens whatever the onboarding did.
        QCOMPARE(st.aufrufe.size(), 1);
        QVERIFY(st.letztes() && st.letztes()->isVisible());
        QVERIFY(st.befehle->_marktvergleich_offen);
        QCOMPARE(st.aufrufe.first().dunkel, std::optional<bool>(true));
        QVERIFY(!st.ohne_sanduhr);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Closing the onboarding stores nothing, so the next comparison asks again; one that set
    // retailers up is not shown again.
    void onboarding_geschlossen_oder_uebernommen_data() {
        QTest::addColumn<bool>("richtet_ein");
        QTest::addColumn<QStringList>("danach");
        QTest::newRow("geschlossen") << false << QStringList{QString(), QString()};
        QTest::newRow("übernommen") << true << QStringList{QString()};
    }
    void onboarding_geschlossen_oder_uebernommen() {
        QFETCH(bool, richtet_ein);
        QFETCH(QStringList, danach);
        Stand st;
        st.onboarding_richtet_ein = richtet_ein;
        st.befehle->marktvergleich();
        QCOMPARE(st.aufrufe.size(), 1);
        st.beenden(0);
        QVERIFY(!st.befehle->_marktvergleich_offen);
        st.befehle->marktvergleich();
        QCOMPARE(st.onboardings, danach);
        QCOMPARE(st.aufrufe.size(), 2);
    }

    // One marked source is compared; several, or one whose row is gone, ask for exactly one
    // and search freely; nothing marked searches freely without a word.
    // The compared article: one marked source, or marked sources that all belong to one own
    // article (the grouped view's row marks each of its sources); the window gets that
    // article's first marked source. Sources of two articles, or without an own number, or
    // one that no longer exists, have none.
    void vergleichsartikel_data() {
        QTest::addColumn<QStringList>("nummern");  // own numbers of the sources made, in order
        QTest::addColumn<QList<int>>("markiert");  // indices into them; -1: a deleted source
        QTest::addColumn<int>("verglichen");       // index of the source the window gets, -1 none
        QTest::addColumn<QStringList>("meldungen");
        const QStringList zwei{s("A1"), s("B2")};
        QTest::newRow("keiner") << zwei << QList<int>{} << -1 << QStringList{};
        QTest::newRow("einer") << zwei << QList<int>{1} << 1 << QStringList{};
        QTest::newRow("zwei Artikel") << zwei << QList<int>{1, 0} << -1 << QStringList{AUSWAHL_BITTE};
        QTest::newRow("gelöscht") << zwei << QList<int>{-1} << -1 << QStringList{AUSWAHL_BITTE};
        const QStringList gruppe{s("B2"), s("H5"), s("h5 "), s("H5")};
        QTest::newRow("ein Artikel mit drei Quellen") << gruppe << QList<int>{1, 2, 3} << 1 << QStringList{};
        QTest::newRow("in anderer Reihenfolge markiert") << gruppe << QList<int>{3, 2} << 2 << QStringList{};
        QTest::newRow("Quellen zweier Artikel") << gruppe << QList<int>{0, 1, 2, 3} << -1 << QStringList{AUSWAHL_BITTE};
        QTest::newRow("eine davon gelöscht") << gruppe << QList<int>{1, 2, -1} << -1 << QStringList{AUSWAHL_BITTE};
        const QStringList ohne{QString(), QString()};
        QTest::newRow("ohne eigene Nummer") << ohne << QList<int>{0, 1} << -1 << QStringList{AUSWAHL_BITTE};
    }
    void vergleichsartikel() {
        QFETCH(QStringList, nummern);
        QFETCH(QList<int>, markiert);
        QFETCH(int, verglichen);
        QFETCH(QStringList, meldungen);
        Stand st;
        st.eingerichtet();
        QList<qint64> ids;
        for (const QString& nummer : nummern) ids << st.quelle(nummer.toUtf8().constData());
        for (const int i : markiert) st.markiert << (i < 0 ? ids.last() + 100 : ids.at(i));
        st.befehle->marktvergleich();
        QCOMPARE(st.meldungen, meldungen);
        QCOMPARE(st.aufrufe.size(), 1);
        QCOMPARE(st.aufrufe.first().artikel, verglichen < 0 ? std::nullopt : std::optional<qint64>(ids.at(verglichen)));
        QVERIFY(st.aufrufe.first().begriff.isEmpty());
    }

    // The start page's term reaches the window without the blanks around it.
    void startbegriff() {
        Stand st;
        st.eingerichtet();
        st.start->setText(s("  Vollmilch 3,5 % "));
        st.befehle->_start_suche(st.start);
        QCOMPARE(st.aufrufe.size(), 1);
        QCOMPARE(st.aufrufe.first().begriff, s("Vollmilch 3,5 %"));
        QCOMPARE(st.start->text(), s("  Vollmilch 3,5 % "));
    }

    // A second start while the window is open does nothing: no second window, no message, and
    // no onboarding either.
    void zweiter_aufruf_solange_offen() {
        Stand st;
        st.befehle->marktvergleich();
        QCOMPARE(st.onboardings.size(), 1);
        st.start->setText(s("Käse"));
        st.befehle->_start_suche(st.start);
        st.befehle->marktvergleich();
        QCOMPARE(st.aufrufe.size(), 1);
        QCOMPARE(st.onboardings.size(), 1);
        QVERIFY(st.meldungen.isEmpty());
        QCOMPARE(st.antworten.gefragt().size(), 0);
        QVERIFY(st.letztes()->isVisible());
    }

    // The finished window frees the next comparison; only created sources clear the start
    // term, refresh the window and report how many. The window's result does not matter.
    void fenster_beendet_data() {
        QTest::addColumn<int>("uebernommen");
        QTest::addColumn<int>("ergebnis");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("nichts") << 0 << int(QDialog::Rejected) << QString();
        QTest::newRow("nichts, angenommen") << 0 << int(QDialog::Accepted) << QString();
        QTest::newRow("eine") << 1 << int(QDialog::Rejected)
                              << s("1 Wettbewerbsquelle angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.");
        QTest::newRow("drei") << 3 << int(QDialog::Accepted)
                              << s("3 Wettbewerbsquellen angelegt. Mit „Preise aktualisieren“ kommen die Preise herein.");
    }
    void fenster_beendet() {
        QFETCH(int, uebernommen);
        QFETCH(int, ergebnis);
        QFETCH(QString, meldung);
        Stand st;
        st.eingerichtet();
        st.start->setText(s("Butter"));
        st.befehle->_start_suche(st.start);
        QVERIFY(st.befehle->_marktvergleich_offen);
        QVERIFY(st.ablauf.isEmpty());
        QPointer<Suchfenster> fenster = st.letztes();
        st.beenden(uebernommen, ergebnis);
        QVERIFY(!st.befehle->_marktvergleich_offen);
        // Work windows are deleted on close.
        QVERIFY(!fenster);
        if (uebernommen == 0) {
            QVERIFY(st.ablauf.isEmpty());
            QVERIFY(st.meldungen.isEmpty());
            QCOMPARE(st.start->text(), s("Butter"));
        } else {
            QCOMPARE(st.ablauf, (QStringList{s("filter"), s("tabelle"), s("detail"), s("schritte")}));
            QCOMPARE(st.meldungen, QStringList{meldung});
            QVERIFY(st.start->text().isEmpty());
        }
        // The next start opens a new window.
        st.befehle->marktvergleich();
        QCOMPARE(st.aufrufe.size(), 2);
        QVERIFY(st.letztes() && st.letztes()->isVisible());
    }

    // No failure on the way to the window may keep the comparison blocked: the error reaches
    // the caller, the wait cursor is gone, and the next start opens a window.
    void fehler_geben_frei_data() {
        QTest::addColumn<QString>("was");
        QTest::newRow("onboarding") << s("onboarding");
        QTest::newRow("dialog") << s("dialog");
        QTest::newRow("zeigen") << s("zeigen");
    }
    void fehler_geben_frei() {
        QFETCH(QString, was);
        Stand st;
        st.onboarding_scheitert = was == s("onboarding");
        st.suche_scheitert = was == s("dialog");
        st.zeigen_scheitert = was == s("zeigen");
        bool geworfen = false;
        try {
            st.befehle->marktvergleich();
        } catch (const std::exception&) {
            geworfen = true;
        }
        QVERIFY(geworfen);
        QVERIFY(!st.befehle->_marktvergleich_offen);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window that could not be shown is not left behind.
        if (was == s("zeigen")) QVERIFY(!st.letztes());

        st.onboarding_scheitert = st.suche_scheitert = st.zeigen_scheitert = false;
        st.befehle->marktvergleich();
        QVERIFY(st.befehle->_marktvergleich_offen);
        QVERIFY(st.letztes() && st.letztes()->isVisible());
    }

    // A factory that gives no window, and another window already under the key, leave
    // nothing open that would ever free the comparison.
    void kein_eigenes_fenster() {
        arbeitsfenster::Register reg;
        Stand st(&reg);
        st.eingerichtet();
        st.suche_ohne_fenster = true;
        st.befehle->marktvergleich();
        QVERIFY(!st.befehle->_marktvergleich_offen);

        st.suche_ohne_fenster = false;
        auto* fremd = new QDialog;
        reg._arbeitsfenster_zeigen(s("marktvergleich"), fremd);
        QPointer<QDialog> fremd_zeiger(fremd);
        st.befehle->marktvergleich();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!st.befehle->_marktvergleich_offen);
        QVERIFY(!st.letztes());
        QVERIFY(fremd_zeiger && fremd_zeiger->isVisible());
        delete fremd_zeiger.data();
    }

    // Until the market search window is plugged in, the command says so after the onboarding
    // and frees the next start.
    void ohne_suchfenster() {
        Stand st(nullptr, false);
        st.markiert << st.quelle("A1") << st.quelle("B2");
        st.befehle->marktvergleich();
        QCOMPARE(st.onboardings, QStringList{QString()});
        QCOMPARE(st.meldungen, QStringList{AUSWAHL_BITTE});
        QCOMPARE(st.antworten.nicht_gebaut(),
                 QStringList{s("„Marktvergleich“ ist in dieser Programmversion noch nicht verfügbar.")});
        QVERIFY(!st.befehle->_marktvergleich_offen);
    }
};

QTEST_MAIN(TestArtikelbefehleMarktvergleich)
#include "test_artikelbefehle_marktvergleich.moc"
