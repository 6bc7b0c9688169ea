// A take-back beside the window that the program's quit interrupts: the command tells of no
// outcome (no message, no reload) and the process ends
// within a bound, the work finishing on its worker. Each case in a child process of its own:
// after the quit no event loop of its thread runs again.
#include "db/datenbank.h"
#include "rueckgaengig/schrittverlauf.h"
#include "schrittbefehle/schrittbefehle.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/kindprozess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

class TestZurueckBeimBeenden : public QObject {
    Q_OBJECT

private slots:
    // The child: a renamed source's step taken back beside the window, the quit coming as the
    // wait under its progress dialog begins. What the command told goes to the standard output.
    void kind() {
        const QString schritt = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (schritt.isEmpty()) QSKIP("Läuft nur als Kindprozess.");
        qputenv("APPDATA", qgetenv("KELVARO_KIND_DATEN"));
        db::Datenbank db;
        db::Datenbank::NeuerArtikel neu;
        neu.eigene_nummer = s("A-1");
        neu.bezeichnung = s("Alt");
        neu.url = s("https://www.shop-a.test/a");
        const qint64 id = db.artikel_anlegen(neu);
        rueckgaengig::Schrittverlauf schritte(db);
        QPushButton knopf;
        QStringList erzaehlt;
        schrittbefehle::Schrittbefehle::Anbindung a;
        a.db = &db;
        a.lauf_aktiv = [] { return false; };
        a.melden = [&](const QString& text) { erzaehlt << text; };
        const auto merken = [&](const char* name) { return [&erzaehlt, name] { erzaehlt << s(name); }; };
        a.filterlisten_fuellen = merken("filterlisten");
        a.tabelle_laden = merken("tabelle");
        a.tabelle_laden_nebenher = [&](std::function<void()>) { erzaehlt << s("tabelle_nebenher"); };
        a.detail_anzeigen = merken("detail");
        a.schritte_anzeigen = merken("schritte");
        schrittbefehle::Schrittbefehle befehle(schritte, &knopf, std::move(a));
        schrittbefehle::Schrittbefehle::nebenher_ab = 1;
        const auto e = befehle._schritt_merken(s("Bezeichnung geändert"), QList<qint64>{id});
        db.artikel_aktualisieren(id, {{s("bezeichnung"), s("Neu")}});
        befehle._schritt_abschliessen(e);
        testbib::Antworten antworten;
        antworten.knopf(QMessageBox::Yes);
        // The program's quit, while the take-back waits for its worker.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        befehle.schritt_zurueck();
        std::printf("erzaehlt=[%s]\n", qPrintable(erzaehlt.join(u',')));
        std::fflush(stdout);
    }

    void quit_waehrend_des_zuruecknehmens() {
        testbib::Datenordner ordner;
        QElapsedTimer uhr;
        uhr.start();
        // A process that hangs at its end is killed at the bound and reports -1.
        const auto [code, text] = testbib::kindprozess(s("kind"), s("zurueck"), ordner.roaming(), 60000);
        QVERIFY2(code == 0, qPrintable(text.right(2000)));
        QVERIFY2(text.contains(s("erzaehlt=[]\n")), qPrintable(text.right(2000)));
    }
};

QTEST_MAIN(TestZurueckBeimBeenden)
#include "test_zurueck_beim_beenden.moc"
