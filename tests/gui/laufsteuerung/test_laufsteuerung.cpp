// The price run control around a run that reads no pages: what a start builds and hands to
// the run, the follow-up query after a market assignment, the schedule label and tick, the
// progress line with its remaining time, the controls, the run summary and the run end with
// its result line, warning box, follow-ups and the quiet run's quit.

#include "ablage/ablage.h"
#include "basis/fehler.h"
#include "basis/json.h"
#include "basis/uhr.h"
#include "basis/zeit.h"
#include "db/datenbank.h"
#include "db/nachholen.h"
#include "importieren/eintraege.h"
#include "importieren/lauf.h"
#include "importieren/leser.h"
#include "lauf/abfragelauf.h"
#include "laufsteuerung/laufleiste.h"
#include "laufsteuerung/laufsteuerung.h"
#include "plattform/aufgabe.h"
#include "plattform/laufsperre.h"
#include "rueckgaengig/schrittverlauf.h"
#include "zeitplan/zeitplan.h"

#include "bib/antworten.h"
#include "bib/datenordner.h"
#include "bib/flushzaehler.h"
#include "bib/kindprozess.h"
#include "bib/werte.h"
#include "sprache/sprache.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

using basis::Json;
using db::Wert;
using laufsteuerung::Anbindung;
using laufsteuerung::Laufsteuerung;
using laufsteuerung::Laufwerte;
using laufsteuerung::Mailstart;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// Whether the next fake run fails inside starten().
bool start_wirft = false;

// A run that reads nothing: the test emits its signals by hand.
class Attrappe : public lauf::Abfragelauf {
public:
    Attrappe(const Laufwerte& w, QObject* eltern)
        : lauf::Abfragelauf(w.vorbereitet ? std::move(*w.vorbereitet) : lauf::Abfragelauf::vorbereiten(w.posten),
                            w.standard_warte_ms, w.timeout_s, w.pause_ms, w.nachfassen_ms, eltern, w.beleg_modus,
                            w.beleg_schwelle.value_or(QVariant(5.0))) {}
    void starten() override {
        ++starts;
        if (start_wirft) throw basis::Laufzeitfehler(QStringLiteral("Seite nicht verfügbar"));
    }
    int starts = 0;
};

// The rows of the import the tests run beside the program's work: 100,000 as users have
// them with KELVARO_IMPORT_ZEILEN=100000; fewer by default, since the test holds the import's
// transaction open itself and does not rely on its length.
int importzeilen() { return qEnvironmentVariableIntValue("KELVARO_IMPORT_ZEILEN") > 0 ? qEnvironmentVariableIntValue("KELVARO_IMPORT_ZEILEN") : 2000; }

// The entries of a file of `anzahl` new sources I-0, I-1, ... for the store at `pfad`, as the
// import window forms them.
std::vector<importieren::Importeintrag> importeintraege(const QString& pfad, int anzahl) {
    db::Datenbank d(pfad);
    QByteArray text = "SAP;URL;Bezeichnung\n";
    for (int i = 0; i < anzahl; ++i)
        text += "I-" + QByteArray::number(i) + ";https://www.shop-i.test/i/" + QByteArray::number(i) + ";Neu\n";
    const auto datei = importieren::datei_annehmen(importieren::csv_lesen(text));
    return importieren::eintraege_bilden(d, datei.datei, true);
}

// An import of this process on a worker thread, held in its one transaction at its middle
// entry until loslassen(): what the program does meanwhile meets an import that writes.
class Haltender_import {
public:
    Haltender_import(const QString& pfad, int zeilen) : eintraege_(importeintraege(pfad, zeilen)) {
        const size_t halt = eintraege_.size() / 2;
        ergebnis_ = std::async(std::launch::async, [this, pfad, halt] {
            return importieren::importieren_nebenher(pfad, eintraege_, {}, nie_, [&](size_t n, size_t) {
                if (n != halt) return;
                gehalten_.release();
                los_.tryAcquire(1, 120000);
            });
        });
    }
    ~Haltender_import() {
        los_.release();
        if (ergebnis_.valid()) ergebnis_.wait();
    }
    bool gehalten() { return gehalten_.tryAcquire(1, 60000); }
    int loslassen() {
        los_.release();
        return ergebnis_.get().angelegt;
    }

private:
    std::vector<importieren::Importeintrag> eintraege_;
    std::atomic<bool> nie_{false};
    QSemaphore gehalten_, los_;
    std::future<importieren::Importergebnis> ergebnis_;
};

// A tray icon that records its messages.
class Ablageattrappe : public ablage::Ablage {
public:
    using ablage::Ablage::Ablage;
    void tooltip_setzen(const QString&) override {}
    void zeigen() override {}
    void verbergen() override {}
    bool sichtbar() const override { return true; }
    void nachricht(const QString& titel, const QString& text, QSystemTrayIcon::MessageIcon, int dauer_ms) override {
        nachrichten.append(titel + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(dauer_ms));
    }
    QStringList nachrichten;

protected:
    void menue_anbinden(QMenu*) override {}
};

// Counts the statements that read a table, through SQLite's trace hook.
// A run's postings as the start built them: each with its retailer's variant list before
// its reference values.
Json wie_gebaut(const lauf::Abfragelauf& l) {
    Json liste = Json::array();
    const Json alle = l.posten();
    for (std::size_t i = 0; i < alle.size(); ++i) {
        Json p = Json::object();
        for (auto it = alle[i].begin(); it != alle[i].end(); ++it) {
            if (it.key() == "referenz") p["vorlagen"] = l.vorlagen(int(i));
            p[it.key()] = it.value();
        }
        liste.push_back(std::move(p));
    }
    return liste;
}

// The number of fields of the first posting of source `id` (-1 without one).
int posten_felder(const Json& posten, qint64 id) {
    for (const Json& p : posten)
        if (p["artikel"]["id"].get<qint64>() == id) return int(p["felder"].size());
    return -1;
}

// What a run's undo step holds of the sources, without its time and key.
Json schrittkern(const rueckgaengig::Eintrag& e) {
    Json kern = Json::object();
    if (!e) return kern;
    for (const char* k : {"beschreibung", "artikel", "vorher_ids", "bestand_vorher", "nur_artikel"})
        kern[k] = e->value(k, Json());
    return kern;
}

struct Lesezaehler {
    sqlite3* roh;
    QString tabelle;
    int anzahl = 0;
    Lesezaehler(sqlite3* r, const QString& t) : roh(r), tabelle(t) {
        sqlite3_trace_v2(roh, SQLITE_TRACE_STMT, &Lesezaehler::rueckruf, this);
    }
    ~Lesezaehler() { sqlite3_trace_v2(roh, 0, nullptr, nullptr); }
    static int rueckruf(unsigned, void* ctx, void* stmt, void*) {
        auto* z = static_cast<Lesezaehler*>(ctx);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        const QString text = QString::fromUtf8(sql ? sql : "");
        if (text.contains(QStringLiteral("FROM ") + z->tabelle, Qt::CaseInsensitive)) ++z->anzahl;
        return 0;
    }
};

}  // namespace

class TestLaufsteuerung : public QObject {
    Q_OBJECT

    std::unique_ptr<testbib::Datenordner> ordner;
    std::unique_ptr<basis::TestUhr> uhr;
    std::unique_ptr<db::Datenbank> db;
    std::unique_ptr<rueckgaengig::Schrittverlauf> schritte;
    std::unique_ptr<testbib::Antworten> antworten;
    std::unique_ptr<QWidget> fenster;
    QLabel* meldung = nullptr;
    QProgressBar* balken = nullptr;
    QLabel* zeitplananzeige = nullptr;
    laufsteuerung::Laufleiste* leiste = nullptr;
    QPushButton* btn_stopp = nullptr;
    QPushButton* btn_einstellungen = nullptr;
    QPushButton* btn_zurueck = nullptr;
    QPushButton* band_a = nullptr;
    QPushButton* band_b = nullptr;
    QPushButton* hilfe = nullptr;
    Ablageattrappe* ablage = nullptr;
    QPointer<QObject> zugangscheck;
    std::unique_ptr<Laufsteuerung> steuerung;

    std::vector<Laufwerte> werte;
    QList<bool> vorbereitet;  // per run made: whether its postings came made ready
    QList<QPointer<Attrappe>> laeufe;
    QStringList protokoll;
    QStringList fehler;
    QList<qint64> markiert;
    QStringList exportdateien;
    bool mail = false;
    // What a mail start that did not start a job says.
    QString mail_meldung;
    bool sicherung = false;
    bool fertig_beenden = false;
    bool still = false;
    bool mit_ablage = false;
    QList<int> beenden_ms;
    QList<int> beenden_codes;
    std::function<void()> vor_dem_fehler;

    qint64 quelle(const QString& nummer, const QString& url, const QString& status = QStringLiteral("ok"),
                  const QString& profil = QStringLiteral("Standard"), const QString& bezeichnung = QString()) {
        db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_status, browserprofil, bezeichnung) "
                           u"VALUES (?, ?, ?, ?, ?)",
                           {nummer, url, status, profil, bezeichnung});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    qint64 feld(qint64 artikel, const QString& name, bool preis, std::optional<double> zahl = std::nullopt,
                const std::optional<QString>& wert = std::nullopt) {
        db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzte_zahl, letzter_wert, "
                           u"letzter_status) VALUES (?, ?, '.p', ?, ?, ?, 'ok')",
                           {artikel, name, qint64(preis ? 1 : 0), zahl ? Wert(*zahl) : Wert(), wert ? Wert(*wert) : Wert()});
        const qint64 id = db->con.letzte_id();
        db->con.commit();
        return id;
    }
    void setzen(const char* sql, std::vector<Wert> werte_ = {}) {
        db->con.ausfuehren(QString::fromUtf8(sql), werte_);
        db->con.commit();
    }
    Attrappe* aktuell() { return dynamic_cast<Attrappe*>(steuerung->lauf()); }
    void ende() {
        Attrappe* l = aktuell();
        QVERIFY(l);
        emit l->fertig();
    }
    // A price field result as the run delivers it.
    static Json feldergebnis(qint64 feld_id, std::optional<double> zahl, const QString& status = QStringLiteral("ok"),
                             const QString& ausweichweg = QString()) {
        Json r = Json::object();
        r["feld_id"] = feld_id;
        r["wert"] = zahl ? QString::number(*zahl).toStdString() : std::string();
        r["zahl"] = zahl ? Json(*zahl) : Json();
        r["waehrung"] = zahl ? Json("EUR") : Json();
        r["status"] = status.toStdString();
        r["ausweichweg"] = ausweichweg.toStdString();
        return r;
    }
    void ergebnis(qint64 artikel_id, const Json& liste) {
        Attrappe* l = aktuell();
        QVERIFY(l);
        emit l->ergebnis(artikel_id, liste);
    }
    QStringList posten_ids(const Json& posten) {
        QStringList ids;
        for (const Json& p : posten) ids.append(QString::number(p["artikel"]["id"].get<qint64>()));
        return ids;
    }

    void neu_anbinden() {
        Anbindung a;
        a.db = db.get();
        a.schritte = schritte.get();
        a.fenster = fenster.get();
        a.zugangscheck_lauf = &zugangscheck;
        a.still = still;
        a.meldung = meldung;
        a.balken = balken;
        a.zeitplananzeige = zeitplananzeige;
        a.laufleiste = leiste;
        a.btn_stopp = btn_stopp;
        a.btn_einstellungen = btn_einstellungen;
        a.btn_zurueck = btn_zurueck;
        a.bandknoepfe = [this] { return std::vector<QPushButton*>{band_a, nullptr, band_b}; };
        a.markierte_ids = [this] { return markiert; };
        a.filterlisten_fuellen = [this] { protokoll.append(QStringLiteral("filter")); };
        a.tabelle_laden = [this] { protokoll.append(QStringLiteral("tabelle")); };
        a.detail_anzeigen = [this] { protokoll.append(QStringLiteral("detail")); };
        a.schritte_anzeigen = [this] { protokoll.append(QStringLiteral("schritte")); };
        a.zurueck_anzeigen = [this] { protokoll.append(QStringLiteral("zurueck")); };
        a.profilstand_verwerfen = [this] { protokoll.append(QStringLiteral("profilstand")); };
        a.lauf_fertig_beenden = [this] { return fertig_beenden; };
        a.ablage = [this]() -> ablage::Ablage* { return mit_ablage ? ablage : nullptr; };
        a.bericht_melden = [this] {
            protokoll.append(QStringLiteral("bericht"));
            if (vor_dem_fehler) vor_dem_fehler();
        };
        a.automatischer_export = [this] {
            protokoll.append(QStringLiteral("export"));
            return exportdateien;
        };
        a.mailbericht_starten = [this] {
            protokoll.append(QStringLiteral("mail"));
            return Mailstart{mail, mail_meldung};
        };
        a.automatische_sicherung_pruefen = [this] {
            protokoll.append(QStringLiteral("sicherung"));
            return sicherung;
        };
        a.still_beenden = [this](int ms, int code) {
            beenden_ms.append(ms);
            beenden_codes.append(code);
        };
        steuerung = std::make_unique<Laufsteuerung>(a);
        steuerung->lauferzeuger_setzen([this](const Laufwerte& w, QObject* eltern) -> lauf::Abfragelauf* {
            Laufwerte gesehen = w;
            gesehen.vorbereitet.reset();
            vorbereitet.append(bool(w.vorbereitet));
            auto* l = new Attrappe(w, eltern);
            // Postings made ready beside come without their variant lists (the run holds them
            // per domain): as built, each posting's list in its place again.
            if (vorbereitet.back()) gesehen.posten = wie_gebaut(*l);
            werte.push_back(std::move(gesehen));
            laeufe.append(l);
            return l;
        });
    }

private slots:
    void init() {
        ordner = std::make_unique<testbib::Datenordner>();
        uhr = std::make_unique<basis::TestUhr>(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        db = std::make_unique<db::Datenbank>();
        schritte = std::make_unique<rueckgaengig::Schrittverlauf>(*db);
        antworten = std::make_unique<testbib::Antworten>();
        fenster = std::make_unique<QWidget>();
        meldung = new QLabel(fenster.get());
        balken = new QProgressBar(fenster.get());
        balken->setVisible(false);
        zeitplananzeige = new QLabel(fenster.get());
        leiste = new laufsteuerung::Laufleiste(fenster.get());
        btn_stopp = new QPushButton(QStringLiteral("Abbrechen"), fenster.get());
        btn_stopp->setEnabled(false);
        btn_stopp->setVisible(false);
        btn_einstellungen = new QPushButton(fenster.get());
        btn_zurueck = new QPushButton(fenster.get());
        btn_zurueck->setEnabled(false);
        band_a = new QPushButton(fenster.get());
        band_b = new QPushButton(fenster.get());
        hilfe = new QPushButton(fenster.get());
        ablage = new Ablageattrappe(fenster.get());
        werte.clear();
        vorbereitet.clear();
        laeufe.clear();
        protokoll.clear();
        fehler.clear();
        markiert.clear();
        exportdateien.clear();
        mail = sicherung = fertig_beenden = still = mit_ablage = false;
        mail_meldung.clear();
        beenden_ms.clear();
        beenden_codes.clear();
        vor_dem_fehler = nullptr;
        start_wirft = false;
        basis::fehlermelder_setzen([this](const QString& ort, const QString& text) { fehler.append(ort + QStringLiteral(": ") + text); });
        // No system tool is ever asked: no scheduled task exists unless a test says so.
        plattform::befehlslaeufer_setzen([](const QString&, const QStringList&, int) {
            plattform::Befehlsergebnis e;
            e.gestartet = true;
            e.exitcode = 1;
            return e;
        });
        neu_anbinden();
    }
    void cleanup() {
        steuerung.reset();
        fenster.reset();
        plattform::befehlslaeufer_setzen({});
        basis::fehlermelder_setzen({});
        antworten.reset();
        schritte.reset();
        db.reset();
        uhr.reset();
        ordner.reset();
    }

    // --- Run start

    // One variant list per retailer: the first posting that brings one sets it, every posting
    // of that retailer shares it, and field lists of pairs become objects.
    void vorbereiten_varianten_und_felder() {
        const basis::Json posten = basis::Json::parse("[{\"artikel\":{\"id\":1,\"url\":\"https://www.shop-a.test/1\"},\"felder\":[[[\"id\",11],[\"name\",\"Preis\"]]],\"vorlagen\":[{\"name\":\"erste\"}]},{\"artikel\":{\"id\":2,\"url\":\"https://shop-a.test/2\"},\"felder\":[{\"id\":12}],\"vorlagen\":[{\"name\":\"zweite\"}]},{\"artikel\":{\"id\":3,\"url\":\"https://shop-b.test/3\"},\"felder\":[{\"id\":13}]}]");
        const lauf::Laufposten fertig = lauf::Abfragelauf::vorbereiten(posten);
        QCOMPARE(fertig.vorlagen.size(), std::size_t(3));
        QCOMPARE(fertig.vorlagen[0].get(), fertig.vorlagen[1].get());
        QCOMPARE(*fertig.vorlagen[0], basis::Json::parse("[{\"name\":\"erste\"}]"));
        QVERIFY(fertig.vorlagen[2]->is_array() && fertig.vorlagen[2]->empty());
        for (const basis::Json& p : fertig.posten.als_json()) QVERIFY(!p.contains("vorlagen"));
        QCOMPARE(fertig.posten[0]["felder"], basis::Json::parse("[{\"id\":11,\"name\":\"Preis\"}]"));
    }

    void keine_quellen_data() {
        QTest::addColumn<QString>("fall");
        QTest::newRow("ids leer, obwohl markiert") << s("ids_leer");
        QTest::newRow("nur geloeschte ids") << s("geloescht");
        QTest::newRow("nichts markiert") << s("nichts_markiert");
        QTest::newRow("keine quelle gespeichert") << s("alle_leer");
        // Prepared on a worker: the ids count as sources until the worker finds none of them.
        QTest::newRow("nur geloeschte ids, nebenher") << s("geloescht_nebenher");
    }
    void keine_quellen() {
        QFETCH(QString, fall);
        if (fall != QStringLiteral("alle_leer")) markiert = {quelle(s("A1"), s("https://www.shop-a.test/1"))};
        if (fall == QStringLiteral("ids_leer")) steuerung->abfragen(true, false, QList<qint64>{});
        if (fall == QStringLiteral("geloescht")) steuerung->abfragen(true, true, QList<qint64>{4711});
        if (fall == QStringLiteral("nichts_markiert")) {
            markiert.clear();
            steuerung->abfragen(false);
        }
        if (fall == QStringLiteral("alle_leer")) steuerung->abfragen(true, true);
        if (fall == QStringLiteral("geloescht_nebenher")) {
            steuerung->posten_nebenher_ab(1);
            steuerung->abfragen(true, true, QList<qint64>{4711, 4712});
            QVERIFY(QTest::qWaitFor([&] { return !steuerung->startet(); }, 30000));
            QVERIFY(btn_einstellungen->isEnabled());
        }
        QCOMPARE(meldung->text(), s("Keine Artikel zum Abfragen – bitte erst auswählen."));
        QVERIFY(werte.empty());
        QVERIFY(!steuerung->laeuft());
        QVERIFY(!steuerung->stand()._lauf_schritt);
        // The preparation showed the stop button; it stays as after a run, disabled.
        if (fall == QStringLiteral("geloescht_nebenher"))
            QVERIFY(!btn_stopp->isEnabled());
        else
            QVERIFY(btn_stopp->isHidden());
        QVERIFY(balken->isHidden());
    }

    // Marked rows are the sources when `alle` is false; a deleted id is skipped and the undo
    // description counts only what is read. Postings carry their keys in order, the
    // profile falls back to "Standard", the reference values come from the fields' last values.
    void posten_und_schritt() {
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"), s("ok"), QString(), s("Milch"));
        const qint64 b = quelle(s("B1"), s("https://shop-b.test/2"), s("ok"), s("Markt Nord"));
        feld(a, s("Preis"), true, 1.99, s("1,99"));
        feld(a, s("EAN"), false, std::nullopt, s("4001"));
        feld(a, s("EAN"), false, std::nullopt, s("4002"));  // the later one of a name wins
        feld(a, s("Marke"), false);
        markiert = {b, 4711, a};
        steuerung->abfragen(false);

        QCOMPARE(int(werte.size()), 1);
        const Json& posten = werte[0].posten;
        QCOMPARE(int(posten.size()), 2);
        QCOMPARE(posten_ids(posten), (QStringList{QString::number(a), QString::number(b)}));  // interleaved by id
        for (const Json& p : posten) {
            QStringList schluessel;
            for (auto it = p.begin(); it != p.end(); ++it) schluessel.append(QString::fromStdString(it.key()));
            QCOMPARE(schluessel, (QStringList{"artikel", "felder", "profil", "vorlagen", "referenz"}));
            QVERIFY(!p.contains("vorabtest"));
        }
        const Json& pa = posten[0];
        QCOMPARE(pa["profil"].get<std::string>(), std::string("Standard"));
        QCOMPARE(posten[1]["profil"].get<std::string>(), std::string("Markt Nord"));
        QCOMPARE(pa["artikel"]["eigene_nummer"].get<std::string>(), std::string("A1"));
        QCOMPARE(int(pa["felder"].size()), 4);
        QStringList referenz;
        for (auto it = pa["referenz"].begin(); it != pa["referenz"].end(); ++it)
            referenz.append(QString::fromStdString(it.key()) + QLatin1Char('=') + QString::fromStdString(it->get<std::string>()));
        QCOMPARE(referenz, (QStringList{"ean=4002", "hersteller_nr=", "haendler_nr=", "marke=", "inhalt=",
                                        "bezeichnung=Milch", "bild_url="}));

        const auto& stand = steuerung->stand();
        QVERIFY(stand._lauf_schritt);
        QCOMPARE(stand._lauf_schritt->value("beschreibung", std::string()), std::string("Abfrage von 2 Artikeln"));
        QVERIFY(!stand._lauf_automatisch);
        QCOMPARE(aktuell()->starts, 1);
        QVERIFY(steuerung->laeuft());
        QVERIFY(!btn_stopp->isHidden());
        QVERIFY(btn_stopp->isEnabled());
        QVERIFY(!balken->isHidden());
        QCOMPARE(balken->maximum(), 2);
        QCOMPARE(balken->value(), 0);
        QCOMPARE(balken->toolTip(), s("Vollständige Preisabfrage mit allen eingerichteten Feldern"));
        QCOMPARE(stand._lauf_start_monoton.value_or(0), double(basis::TestUhr::monoton_start) / 1000.0);
        QCOMPARE(stand._lauf_eta_letzte_zeit, *stand._lauf_start_monoton);
        QVERIFY(!stand._lauf_eta_rest && !stand._lauf_eta_sek_pro_artikel);

        // One source: one article.
        ende();
        werte.clear();
        steuerung->abfragen(true, false, QList<qint64>{a});
        QCOMPARE(steuerung->stand()._lauf_schritt->value("beschreibung", std::string()), std::string("Abfrage von 1 Artikel"));

        // Three sources of two articles (the own number compared as the list groups it): two.
        ende();
        werte.clear();
        const qint64 c = quelle(s(" a1"), s("https://shop-c.test/3"));
        steuerung->abfragen(true, false, QList<qint64>{a, b, c});
        QCOMPARE(int(werte.at(0).posten.size()), 3);
        QCOMPARE(steuerung->stand()._lauf_schritt->value("beschreibung", std::string()), std::string("Abfrage von 2 Artikeln"));
    }

    // Over many sources the postings are built on a worker: the same postings in the same
    // order as built here, the fields a source lacks written once (a source chosen twice
    // included), the window free meanwhile with the preparation said, and a second start
    // then doing nothing.
    void posten_nebenher_gleich() {
        setzen("INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('shop-a.test', 'Breit', '[]')");
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"), s("ok"), QString(), s("Milch"));
        const qint64 b = quelle(s("B1"), s("https://shop-b.test/2"), s("ok"), s("Markt Nord"));
        const qint64 c = quelle(s(" a1"), s("https://shop-a.test/3"));
        feld(a, s("Preis"), true, 1.99, s("1,99"));
        feld(a, s("EAN"), false, std::nullopt, s("4001"));
        feld(b, s("Bezeichnung beim Händler"), false, std::nullopt, s("Butter"));
        for (int i = 0; i < 30; ++i) quelle(QStringLiteral("N%1").arg(i), QStringLiteral("https://c.test/%1").arg(i));
        const auto felder_von = [this](qint64 id) {
            return db::als_ganz(db->con.erste(u"SELECT COUNT(*) FROM feld WHERE artikel_id = ?", {id})->wert(0)).value_or(-1);
        };

        steuerung->posten_nebenher_ab(3);
        markiert = {b, c, a, c};
        steuerung->abfragen(false);
        QVERIFY(steuerung->startet());
        QVERIFY(!steuerung->laeuft());
        QCOMPARE(meldung->text(), s("Abfrage wird vorbereitet …"));
        // The window reads nothing yet and has written nothing.
        QCOMPARE(felder_von(c), qint64(0));
        QVERIFY(!schritte->moeglich());
        // A second start meanwhile starts nothing of its own, and says nothing else.
        steuerung->abfragen(true);
        QCOMPARE(meldung->text(), s("Abfrage wird vorbereitet …"));
        QVERIFY(QTest::qWaitFor([&] { return steuerung->laeuft(); }, 30000));
        QVERIFY(!steuerung->startet());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::processEvents();
        QCOMPARE(int(werte.size()), 1);
        QCOMPARE(vorbereitet, QList<bool>{true});
        // Nothing of the postings was copied on the way: the run took them over.
        QVERIFY(werte[0].posten.is_array());
        QCOMPARE(aktuell()->starts, 1);
        QCOMPARE(balken->maximum(), 4);
        const Json nebenher = werte[0].posten;
        // The fields for the read were written before the worker read them: once per source.
        QCOMPARE(felder_von(a), qint64(2));
        QCOMPARE(felder_von(b), qint64(2));
        QCOMPARE(felder_von(c), qint64(2));
        QCOMPARE(posten_felder(nebenher, c), 2);
        const Json schritt_nebenher = schrittkern(steuerung->stand()._lauf_schritt);
        QVERIFY(!steuerung->stand()._lauf_ruecksetzkennung.isEmpty());
        QCOMPARE(QString::fromStdString(steuerung->stand()._lauf_schritt->value("abruf_kennung", std::string())),
                 steuerung->stand()._lauf_ruecksetzkennung);
        const auto punkt = db->con.erste(u"SELECT kennung, length(daten) FROM abruf_ruecksetzung WHERE id = 1");
        QVERIFY(punkt);
        QCOMPARE(db::als_text(punkt->wert(0)), steuerung->stand()._lauf_ruecksetzkennung);
        QVERIFY(db::als_ganz(punkt->wert(1)).value_or(0) > 0);
        ende();

        // The same run built here, on the own connection: the same postings and the same step.
        steuerung->posten_nebenher_ab(1000000);
        steuerung->abfragen(false);
        QVERIFY(!steuerung->startet());
        QCOMPARE(int(werte.size()), 2);
        QCOMPARE(vorbereitet, (QList<bool>{true, false}));
        QCOMPARE(werte[1].posten, nebenher);
        QCOMPARE(schrittkern(steuerung->stand()._lauf_schritt), schritt_nebenher);
        QCOMPARE(posten_ids(nebenher),
                 (QStringList{QString::number(a), QString::number(b), QString::number(c), QString::number(c)}));
        ende();

        // All sources: built beside as here, pre-test postings included.
        steuerung->posten_nebenher_ab(3);
        steuerung->abfragen(true);
        QVERIFY(QTest::qWaitFor([&] { return steuerung->laeuft(); }, 30000));
        ende();
        steuerung->posten_nebenher_ab(1000000);
        steuerung->abfragen(true);
        QCOMPARE(int(werte.size()), 4);
        QCOMPARE(int(werte[3].posten.size()), 33);
        QCOMPARE(werte[3].posten, werte[2].posten);
    }

    // A catalogue as users have it, a few thousand sources: the run built beside holds the same
    // postings in the same order (pre-tests, fields, records, key order, each domain's variant
    // list) and takes the same undo step as the run built on the own connection.
    void posten_nebenher_wie_hier_data() {
        QTest::addColumn<int>("quellen");
        QTest::addColumn<bool>("alle");
        QTest::newRow("2500, alle") << 2500 << true;
        // Chosen by hand: every seventh, some twice, one deleted.
        QTest::newRow("400, gewaehlt") << 400 << false;
    }
    void posten_nebenher_wie_hier() {
        QFETCH(int, quellen);
        QFETCH(bool, alle);
        const QStringList domains = {s("shop-a.test"), s("www.shop-a.test"), s("markt-b.test"), s("c.test"),
                                     s("d-versand.test"), s("e.test"), s("f.test"), s("gross.test")};
        const QStringList profile = {s("Standard"), s("Markt Nord"), s("Zweit")};
        const QStringList status = {s("ok"), s("neu"), s("Fehler: kein Preis"), s("OK"), s("Anmeldung/Sitzung abgelaufen")};
        const QStringList pruefungen = {QString(), s("2026-03-01T08:00:00"), s("2026-02-28T23:59:59"), s("kein Datum"),
                                        s("2026-03-01T08:00:00+01:00")};
        setzen("INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('shop-a.test', 'Breit', "
               "'[{\"name\":\"Preis\",\"selektor\":\".p\"}]')");
        setzen("INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('shop-a.test', 'Schmal', '[]')");
        setzen("INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('c.test', 'Eins', '[]')");
        quint64 zufall = 4711;
        const auto naechste = [&zufall](int bis) {
            zufall = zufall * 6364136223846793005ULL + 1442695040888963407ULL;
            return int((zufall >> 33) % quint64(bis));
        };
        QList<qint64> ids;
        for (int i = 0; i < quellen; ++i) {
            const QString url = QStringLiteral("https://%1/p/%2").arg(domains[naechste(domains.size())]).arg(i);
            db->con.ausfuehren(
                u"INSERT INTO artikel (eigene_nummer, url, letzter_status, browserprofil, bezeichnung, wichtig, "
                u"letzte_pruefung, vorlage_name, ean, letzter_preis, warte_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {QStringLiteral("N-%1").arg(naechste(quellen / 2)), url, status[naechste(status.size())],
                 profile[naechste(profile.size())], i % 5 ? QStringLiteral("Größe %1 – Ä").arg(i) : QString(),
                 qint64(naechste(20) == 0 ? 1 : 0),
                 pruefungen[naechste(pruefungen.size())].isEmpty() ? Wert() : Wert(pruefungen[naechste(pruefungen.size())]),
                 naechste(3) ? QString() : s("Vorlage X"), naechste(2) ? QStringLiteral("40%1").arg(i) : QString(),
                 naechste(4) ? Wert(double(naechste(10000)) / 100.0) : Wert(), qint64(naechste(3) * 500)});
            const qint64 id = db->con.letzte_id();
            ids.append(id);
            // Sources without fields get theirs written at the start; the others keep theirs.
            const int felder = naechste(4);
            for (int f = 0; f < felder; ++f)
                db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzte_zahl, letzter_wert, "
                                   u"letzter_status) VALUES (?, ?, '.p', ?, ?, ?, 'ok')",
                                   {id, f == 0 ? s("Preis") : (f == 1 ? s("EAN") : s("Marke")), qint64(f == 0 ? 1 : 0),
                                    f == 0 ? Wert(1.5 + i) : Wert(), QStringLiteral("w%1").arg(i)});
        }
        db->con.commit();
        QList<qint64> gewaehlt;
        if (!alle) {
            for (int i = 0; i < ids.size(); i += 7) gewaehlt.append(ids[i]);
            gewaehlt.append(ids[3]);
            gewaehlt.append(ids[0]);
            gewaehlt.append(9999999);
        }
        const auto starten = [&](int ab) {
            steuerung->posten_nebenher_ab(ab);
            if (alle) steuerung->abfragen(true, true);
            else steuerung->abfragen(true, true, gewaehlt);
            QVERIFY(QTest::qWaitFor([&] { return steuerung->laeuft(); }, 60000));
        };
        starten(1);
        QCOMPARE(vorbereitet, QList<bool>{true});
        const Json nebenher = werte[0].posten;
        const Json schritt_nebenher = schrittkern(steuerung->stand()._lauf_schritt);
        QCOMPARE(int(nebenher.size()), alle ? quellen : int(gewaehlt.size()) - 1);
        ende();
        starten(1000000);
        QCOMPARE(vorbereitet, (QList<bool>{true, false}));
        QCOMPARE(int(werte[1].posten.size()), int(nebenher.size()));
        for (std::size_t i = 0; i < nebenher.size(); ++i)
            QCOMPARE(QString::fromStdString(nebenher[i].dump()), QString::fromStdString(werte[1].posten[i].dump()));
        QCOMPARE(werte[1].posten, nebenher);
        QCOMPARE(schrittkern(steuerung->stand()._lauf_schritt), schritt_nebenher);
        // The plan put pre-tests first, and the variant lists of a domain came along.
        QVERIFY(basis::json_wahr(nebenher[0].value("vorabtest", Json())));
        int mit_varianten = 0;
        for (const Json& p : nebenher) mit_varianten += p["vorlagen"].size() == 2 ? 1 : 0;
        QVERIFY(mit_varianten > 0);
        ende();
    }

    // A cancel during the preparation starts nothing, writes nothing, takes no undo step and
    // gives the run lock back; a start right after it (before the cancelled worker answered)
    // runs once, with its own postings.
    void abbruch_waehrend_der_vorbereitung_data() {
        QTest::addColumn<bool>("sofort_wieder");
        QTest::addColumn<bool>("nach_der_arbeit");  // the worker's answer already waits
        QTest::newRow("abgebrochen") << false << false;
        QTest::newRow("gleich wieder gestartet") << true << false;
        QTest::newRow("antwort wartet schon") << false << true;
    }
    void abbruch_waehrend_der_vorbereitung() {
        QFETCH(bool, sofort_wieder);
        QFETCH(bool, nach_der_arbeit);
        for (int i = 0; i < 40; ++i) quelle(QStringLiteral("N%1").arg(i), QStringLiteral("https://c.test/%1").arg(i));
        steuerung->posten_nebenher_ab(1);
        steuerung->abfragen(true);
        QVERIFY(steuerung->startet());
        // The worker ends; its answer is queued, not yet taken.
        if (nach_der_arbeit) QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QVERIFY(btn_stopp->isEnabled());
        QVERIFY(!btn_einstellungen->isEnabled());
        steuerung->abfrage_abbrechen();
        QVERIFY(!steuerung->startet());
        QCOMPARE(meldung->text(), s("Abfrage abgebrochen, bevor sie begann: Es wurde nichts gelesen."));
        QVERIFY(!btn_stopp->isEnabled());
        QVERIFY(btn_einstellungen->isEnabled());
        {
            // Another process may take the run lock now.
            plattform::Laufsperre fremd(QFileInfo(db->pfad).absolutePath());
            QVERIFY(fremd.nehmen());
        }
        if (sofort_wieder) {
            steuerung->abfragen(true);
            QVERIFY(steuerung->startet());
            QVERIFY(QTest::qWaitFor([&] { return steuerung->laeuft(); }, 30000));
        }
        // The cancelled worker's answer comes and starts nothing.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(int(werte.size()), sofort_wieder ? 1 : 0);
        QCOMPARE(steuerung->laeuft(), sofort_wieder);
        QCOMPARE(schritte->moeglich(), sofort_wieder);
        QCOMPARE(bool(db->con.erste(u"SELECT 1 FROM abruf_ruecksetzung")), sofort_wieder);
        // The fields the sources lack are written only for a run that starts.
        QCOMPARE(db::als_ganz(db->con.erste(u"SELECT COUNT(*) FROM feld")->wert(0)).value_or(-1), sofort_wieder ? 80 : 0);
        if (sofort_wieder) {
            QCOMPARE(int(werte[0].posten.size()), 40);
            QCOMPARE(aktuell()->starts, 1);
            plattform::Laufsperre fremd(QFileInfo(db->pfad).absolutePath());
            QVERIFY(!fremd.nehmen());
        }
    }

    // A preparation that fails on its worker (the store's file gone before the worker opens it)
    // says so, starts nothing and leaves nothing locked.
    void vorbereitung_scheitert() {
        for (int i = 0; i < 5; ++i) quelle(QStringLiteral("N%1").arg(i), QStringLiteral("https://c.test/%1").arg(i));
        steuerung->posten_nebenher_ab(1);
        // The pool's one thread is held, so the preparation waits until the file is away.
        QThreadPool* pool = QThreadPool::globalInstance();
        const int vorher = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore halten;
        pool->start([&halten] { halten.acquire(); });
        steuerung->abfragen(true);
        QVERIFY(steuerung->startet());
        const QString pfad = db->pfad;
        QVERIFY(QFile::rename(pfad, pfad + s(".weg")));
        halten.release();
        QVERIFY(QTest::qWaitFor([&] { return !steuerung->startet(); }, 30000));
        QVERIFY(QFile::rename(pfad + s(".weg"), pfad));
        pool->setMaxThreadCount(vorher);
        QVERIFY(meldung->text().startsWith(s("Die Abfrage konnte nicht vorbereitet werden: ")));
        QVERIFY(!steuerung->laeuft());
        QCOMPARE(int(werte.size()), 0);
        QVERIFY(btn_einstellungen->isEnabled());
        QVERIFY(!btn_stopp->isEnabled());
        plattform::Laufsperre fremd(QFileInfo(pfad).absolutePath());
        QVERIFY(fremd.nehmen());
    }

    // A preparation whose window goes away meanwhile starts nothing and leaves no lock.
    void posten_nebenher_ohne_steuerung() {
        for (int i = 0; i < 5; ++i) quelle(QStringLiteral("N%1").arg(i), QStringLiteral("https://c.test/%1").arg(i));
        steuerung->posten_nebenher_ab(1);
        steuerung->abfragen(true);
        QVERIFY(steuerung->startet());
        steuerung.reset();
        // The worker has ended and its answer to the gone window is delivered: nothing started.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(int(werte.size()), 0);
        QVERIFY(!schritte->moeglich());
        QVERIFY(!db->con.erste(u"SELECT 1 FROM abruf_ruecksetzung"));
        // A new window starts its run: the lock is free again.
        neu_anbinden();
        steuerung->abfragen(true);
        QCOMPARE(int(werte.size()), 1);
    }

    // Sources of one retailer domain share one variant read and one list.
    void varianten_einmal_je_domain() {
        setzen("INSERT INTO vorlage_variante (domain, name, felder_json) VALUES ('shop-a.test', 'Breit', '[]')");
        const qint64 a1 = quelle(s("A1"), s("https://www.shop-a.test/1"));
        const qint64 a2 = quelle(s("A2"), s("https://shop-a.test/2"));
        const qint64 b = quelle(s("B1"), s("https://www.shop-b.test/3"));
        int je_aufruf = 0;
        {
            Lesezaehler z(db->con.roh(), QStringLiteral("vorlage_variante"));
            db->varianten(QStringLiteral("shop-x.test"));
            je_aufruf = z.anzahl;
        }
        QVERIFY(je_aufruf > 0);
        Lesezaehler z(db->con.roh(), QStringLiteral("vorlage_variante"));
        steuerung->abfragen(true, false, QList<qint64>{a1, a2, b});
        QCOMPARE(z.anzahl, 2 * je_aufruf);
        const Json& posten = werte.at(0).posten;
        Json liste_a, liste_b;
        int gleich_a = 0;
        for (const Json& p : posten) {
            const qint64 id = p["artikel"]["id"].get<qint64>();
            if (id == b) liste_b = p["vorlagen"];
            else if (liste_a.is_null()) liste_a = p["vorlagen"];
            else if (p["vorlagen"] == liste_a) ++gleich_a;
        }
        QCOMPARE(gleich_a, 1);
        QCOMPARE(int(liste_a.size()), 1);
        QCOMPARE(liste_a[0]["name"].get<std::string>(), std::string("Breit"));
        QCOMPARE(int(liste_b.size()), 0);
    }

    // Pre-test postings only from 20 postings on: one per group, first.
    void vorabtest_data() {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("vorab");
        QTest::newRow("19") << 19 << 0;
        QTest::newRow("20 in drei gruppen") << 20 << 3;
    }
    void vorabtest() {
        QFETCH(int, anzahl);
        QFETCH(int, vorab);
        const char* shops[] = {"https://a.test/", "https://b.test/", "https://c.test/"};
        for (int i = 0; i < anzahl; ++i) quelle(QStringLiteral("N%1").arg(i), s(shops[i % 3]) + QString::number(i));
        steuerung->abfragen();
        const Json& posten = werte.at(0).posten;
        QCOMPARE(int(posten.size()), anzahl);
        int markiert_vorab = 0;
        for (int i = 0; i < anzahl; ++i) {
            const bool ist = posten[std::size_t(i)].value("vorabtest", false);
            if (ist) {
                ++markiert_vorab;
                QVERIFY2(i < vorab, "pre-tests come first");
            }
        }
        QCOMPARE(markiert_vorab, vorab);
    }

    // Settings reach the run converted; unreadable ones give the fallbacks.
    void einstellungen_data() {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("erwartet");  // "warte,timeout,pause,nachfassen,schwelle,modus"
        QTest::newRow("vorgaben") << QString() << QString() << s("2500,45,800,9000,5,aus");
        QTest::newRow("warte abc") << s("warte_ms") << s("abc") << s("2500,45,800,9000,5,aus");
        QTest::newRow("timeout 12") << s("timeout_s") << s("12") << s("2500,12,800,9000,5,aus");
        QTest::newRow("pause leer") << s("pause_ms") << QString() << s("2500,45,800,9000,5,aus");
        QTest::newRow("nachfassen 1.5") << s("nachfassen_ms") << s("1.5") << s("2500,45,800,9000,5,aus");
        QTest::newRow("warte mit blanks") << s("warte_ms") << s(" 300 ") << s("300,45,800,9000,5,aus");
        QTest::newRow("schwelle abc") << s("preisbeleg_schwelle") << s("abc") << s("2500,45,800,9000,5,aus");
        QTest::newRow("schwelle leer") << s("preisbeleg_schwelle") << QString() << s("2500,45,800,9000,5,aus");
        QTest::newRow("schwelle komma") << s("preisbeleg_schwelle") << s("7,5") << s("2500,45,800,9000,5,aus");
        QTest::newRow("schwelle 7.5") << s("preisbeleg_schwelle") << s("7.5") << s("2500,45,800,9000,7.5,aus");
        QTest::newRow("modus wie gespeichert") << s("preisbeleg_modus") << s("beides") << s("2500,45,800,9000,5,beides");
    }
    void einstellungen() {
        QFETCH(QString, schluessel);
        QFETCH(QString, wert);
        QFETCH(QString, erwartet);
        if (!schluessel.isEmpty()) db->einstellung_setzen(schluessel, wert);
        quelle(s("A1"), s("https://a.test/1"));
        steuerung->abfragen();
        QCOMPARE(int(werte.size()), 1);
        const Laufwerte& w = werte[0];
        QVERIFY(w.beleg_schwelle);
        const QString ist = QStringList{w.standard_warte_ms.toString(), w.timeout_s.toString(), w.pause_ms.toString(),
                                        w.nachfassen_ms.toString(), QString::number(w.beleg_schwelle->toDouble()),
                                        w.beleg_modus}
                                .join(QLatin1Char(','));
        QCOMPARE(ist, erwartet);
        QVERIFY(steuerung->laeuft());
    }

    // The reset point is written with the run and closed by its end; when it cannot be
    // written the run still starts, and its end still completes.
    void ruecksetzpunkt() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        steuerung->abfragen(true, true, QList<qint64>{a});
        const QString kennung = steuerung->stand()._lauf_ruecksetzkennung;
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(kennung).hasMatch());
        QCOMPARE(db::als_text(db->con.wert(u"SELECT status FROM abruf_ruecksetzung WHERE id = 1")), s("laufend"));
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT automatisch FROM abruf_ruecksetzung WHERE id = 1")), 1);
        aktuell()->abbrechen();
        QCOMPARE(db::als_text(db->con.wert(u"SELECT status FROM abruf_ruecksetzung WHERE id = 1")), s("abgebrochen"));
        QVERIFY(!steuerung->stand()._lauf_schritt);

        steuerung->abfragen(true, false, QList<qint64>{a});
        ende();
        QCOMPARE(db::als_text(db->con.wert(u"SELECT status FROM abruf_ruecksetzung WHERE id = 1")), s("abgeschlossen"));
    }
    void ruecksetzpunkt_fehlt() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        // Written at the start, gone at the end: closing it fails quietly.
        steuerung->abfragen(true, false, QList<qint64>{a});
        QVERIFY(!steuerung->stand()._lauf_ruecksetzkennung.isEmpty());
        setzen("DROP TABLE abruf_ruecksetzung");
        ende();
        QVERIFY(!steuerung->stand()._lauf_schritt);
        QCOMPARE(protokoll.filter(QStringLiteral("tabelle")).size(), 1);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(u'\n')));

        // Not writable at the start: the run goes on without one.
        steuerung->abfragen(true, false, QList<qint64>{a});
        QVERIFY(steuerung->laeuft());
        QVERIFY(steuerung->stand()._lauf_ruecksetzkennung.isEmpty());
        QCOMPARE(aktuell()->starts, 1);
        ende();
        QVERIFY(!steuerung->laeuft());
        QVERIFY(btn_einstellungen->isEnabled());
        QCOMPARE(meldung->text(), s("Abfrage abgeschlossen – keine Änderungen."));
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(u'\n')));
    }

    // Known access problems ask before a hand-started run only.
    void zugangsdialog_data() {
        QTest::addColumn<bool>("automatisch");
        QTest::addColumn<bool>("leise");
        QTest::addColumn<bool>("erneut");
        QTest::addColumn<int>("antwort");  // button index, -1: no dialog expected
        QTest::addColumn<bool>("startet");
        QTest::addColumn<bool>("nebenher");  // prepared on a worker
        for (const bool nebenher : {false, true}) {
            const auto zeile = [nebenher](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(name) + (nebenher ? " (nebenher)" : "")));
            };
            zeile("von hand, erneut pruefen") << false << false << false << 1 << true << nebenher;
            zeile("von hand, spaeter") << false << false << false << 2 << false << nebenher;
            zeile("von hand, anmeldung oeffnen") << false << false << false << 0 << false << nebenher;
            zeile("automatisch") << true << false << false << -1 << true << nebenher;
            zeile("still") << false << true << false << -1 << true << nebenher;
            zeile("nach marktzuordnung") << false << false << true << -1 << true << nebenher;
        }
    }
    void zugangsdialog() {
        QFETCH(bool, automatisch);
        QFETCH(bool, leise);
        QFETCH(bool, erneut);
        QFETCH(int, antwort);
        QFETCH(bool, startet);
        QFETCH(bool, nebenher);
        if (leise) {
            still = true;
            neu_anbinden();
        }
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"), s("Anmeldung/Sitzung abgelaufen"));
        if (antwort >= 0) antworten->knopf_nummer(antwort);
        if (nebenher) steuerung->posten_nebenher_ab(1);
        steuerung->abfragen(true, automatisch, QList<qint64>{a}, erneut);
        if (nebenher) {
            // The dialog comes with the worker's answer, and a second preparation follows it.
            QCOMPARE(antworten->gefragt().size(), 0);
            QVERIFY(QTest::qWaitFor([&] { return !steuerung->startet(); }, 30000));
            QCOMPARE(vorbereitet, startet ? QList<bool>{true} : QList<bool>{});
        }
        QCOMPARE(antworten->gefragt().size(), antwort >= 0 ? 1 : 0);
        QCOMPARE(steuerung->laeuft(), startet);
        QCOMPARE(int(werte.size()), startet ? 1 : 0);
        QCOMPARE(bool(steuerung->stand()._lauf_schritt), startet);
        QCOMPARE(balken->isHidden(), !startet);
        QCOMPARE(btn_einstellungen->isEnabled(), !startet);
    }

    // A run that starts while the access dialog is open (a timer) is not followed by a
    // second one.
    void lauf_waehrend_des_dialogs() {
        struct Dienst : rueckfrage::Dienst {
            std::function<void()> waehrenddessen;
            int gefragt = 0;
            QMessageBox::StandardButton meldung(QWidget*, const rueckfrage::Meldung&) override { return QMessageBox::Ok; }
            int meldung_wahl(QWidget*, const rueckfrage::Meldung& m) override {
                ++gefragt;
                if (waehrenddessen) waehrenddessen();
                for (int i = 0; i < m.eigene_knoepfe.size(); ++i)
                    if (m.eigene_knoepfe[i].text == QStringLiteral("Zugang erneut prüfen")) return i;
                return -1;
            }
            std::optional<QString> text_eingabe(QWidget*, const rueckfrage::Eingabe&) override { return {}; }
            std::optional<QString> auswahl(QWidget*, const rueckfrage::Auswahl&) override { return {}; }
            QString datei_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
            QStringList dateien_oeffnen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
            QString datei_speichern(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
            QString ordner_waehlen(QWidget*, const rueckfrage::Dateiwahl&) override { return {}; }
            QAction* menue(QMenu*, const QPoint&) override { return nullptr; }
            bool desktop_oeffnen(const QUrl&) override { return false; }
        } dienst;
        rueckfrage::dienst_setzen(&dienst);
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"), s("Anmeldung/Sitzung abgelaufen"));
        const qint64 b = quelle(s("B1"), s("https://www.shop-b.test/1"));
        dienst.waehrenddessen = [&] { steuerung->abfragen(true, true, QList<qint64>{b}); };
        steuerung->abfragen(true, false, QList<qint64>{a});
        rueckfrage::dienst_setzen(antworten.get());
        QCOMPARE(dienst.gefragt, 1);
        QCOMPARE(int(werte.size()), 1);
        QCOMPARE(posten_ids(werte[0].posten), QStringList{QString::number(b)});
        QVERIFY(steuerung->stand()._lauf_automatisch);
    }

    // A start while a run is going on changes nothing, but a start-up access check is
    // still cancelled.
    void start_waehrend_eines_laufs() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        steuerung->abfragen(true, false, QList<qint64>{a});
        meldung->setText(QStringLiteral("unberührt"));
        Laufwerte w;
        w.posten = Json::array();
        w.standard_warte_ms = w.timeout_s = w.pause_ms = w.nachfassen_ms = 100;
        auto* check = new Attrappe(w, fenster.get());
        zugangscheck = check;
        steuerung->abfragen(true, false, QList<qint64>{a});
        QCOMPARE(int(werte.size()), 1);
        QCOMPARE(meldung->text(), s("unberührt"));
        QVERIFY(steuerung->zugangscheck_stumm());
    }

    // The run's four signals reach their handlers.
    void signale() {
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"));
        steuerung->abfragen(true, false, QList<qint64>{a});
        Attrappe* l = aktuell();
        emit l->fortschritt(0, 1, s("A1 wird abgefragt …"));
        QCOMPARE(meldung->text(), s("Quelle 1 von 1 · shop-a.test · A1"));
        Json beleg = Json::object();
        beleg["alter_preis"] = 2.0;
        beleg["neuer_preis"] = 3.0;
        emit l->beleg(a, beleg, QByteArray("jpeg"));
        QCOMPARE(int(steuerung->stand()._preisbelege_offen.count(a)), 1);
        emit l->ergebnis(a, Json::array());
        QVERIFY(steuerung->stand()._lauf_bearbeitet_ids.contains(a));
        emit l->fortschritt(1, 1, s("1 von 1 erledigt"));
        QCOMPARE(meldung->text(), s("1 von 1 erledigt"));
        emit l->fertig();
        QVERIFY(!steuerung->laeuft());
    }

    // The progress line names the posting being read, each in its turn.
    void fortschritt_nennt_den_posten() {
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"));
        const qint64 b = quelle(s("B1"), s("https://shop-b.test/2"));
        const qint64 c = quelle(s(""), s("https://shop-c.test/3"), s("ok"), s("Standard"), s("Kanne"));
        steuerung->abfragen(true, false, QList<qint64>{a, b, c});
        Attrappe* l = aktuell();
        QVERIFY(l);
        emit l->fortschritt(1, 3, s("B1 wird abgefragt …"));
        QCOMPARE(meldung->text(), s("Quelle 2 von 3 · shop-b.test · B1"));
        emit l->fortschritt(2, 3, s("wird abgefragt …"));
        QCOMPARE(meldung->text(), s("Quelle 3 von 3 · shop-c.test · Kanne"));
        emit l->fortschritt(0, 3, s("A1 wird abgefragt …"));
        QCOMPARE(meldung->text(), s("Quelle 1 von 3 · shop-a.test · A1"));
        emit l->fertig();
    }

    // Undoing a run's step takes back what its results wrote, together: the history rows it
    // added and those its trimming took, field values, healed selectors, receipts and identity
    // rows; the list's last price and the newest history row agree again. A source the run did
    // not read keeps its rows, and no history is copied before the run.
    void lauf_rueckgaengig() {
        db->einstellung_setzen(s("verlauf_max"), s("2"));
        db->einstellung_setzen(s("preisbeleg_max"), s("1"));
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"));
        const qint64 b = quelle(s("B1"), s("https://www.shop-b.test/1"));
        const qint64 pa = feld(a, s("Preis"), true, 2.0, s("2"));
        feld(b, s("Preis"), true, 5.0, s("5"));
        for (const qint64 id : {a, a, b})
            setzen("INSERT INTO verlauf (artikel_id, zeitpunkt, preis, status) VALUES (?, '2026-02-01T10:00:00', 2.0, 'ok')",
                   {id});
        const Json beleg = {{"alter_preis", 1.9}, {"neuer_preis", 2.0}, {"aenderung_prozent", 5.3}};
        db->preisbeleg_speichern(a, beleg, QByteArray("alt"), 10, 250);
        auto abzug = [this] {
            QStringList zeilen;
            for (const char16_t* sql : {u"SELECT * FROM artikel ORDER BY id", u"SELECT * FROM feld ORDER BY id",
                                        u"SELECT * FROM verlauf ORDER BY id", u"SELECT * FROM preisbeleg ORDER BY id",
                                        u"SELECT * FROM produkt_snapshot ORDER BY id", u"SELECT * FROM produkt_ereignis ORDER BY id"}) {
                zeilen << QString::fromUtf16(sql);
                for (const db::Zeile& z : db->con.abfrage(QString::fromUtf16(sql))) {
                    QStringList werte_;
                    for (const Wert& w : z.werte()) werte_ << db::beschreibung(w);
                    zeilen << werte_.join(u'|');
                }
            }
            return zeilen;
        };
        const QStringList vorher = abzug();

        steuerung->abfragen(true, false, QList<qint64>{a, b});
        const rueckgaengig::Eintrag schritt = schritte->stapel.back();
        QCOMPARE((*schritt)["verlauf"], Json::object());
        uhr->vorspulen(60'000);
        emit aktuell()->beleg(a, Json{{"alter_preis", 2.0}, {"neuer_preis", 2.5}, {"aenderung_prozent", 25.0}},
                              QByteArray("neu"));
        ergebnis(a, Json::array({feldergebnis(pa, 2.5, s("ok"), s(".neu"))}));
        ende();
        QCOMPARE(db::als_text(db->con.wert(u"SELECT selektor FROM feld WHERE id = ?", {pa})), s(".neu"));
        QCOMPARE(db::als_zahl(db->con.wert(u"SELECT preis FROM verlauf WHERE artikel_id = ? ORDER BY id DESC", {a})),
                 std::optional<double>(2.5));
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM preisbeleg WHERE artikel_id = ?", {a})), qint64(1));
        // Only the one history row that trimming took was copied.
        QCOMPARE((*schritt)["abruf"]["verlauf"].size(), std::size_t(1));
        QCOMPARE((*schritt)["abruf"]["verlauf"][std::to_string(a)].size(), std::size_t(1));

        QCOMPARE(schritte->zuruecknehmen(), s("Abfrage von 2 Artikeln (ohne Bild von 1 gelöschten Preisbeleg)"));
        QCOMPARE(abzug(), vorher);
        QCOMPARE(db::als_zahl((*db->artikel(a))["letzter_preis"]), std::nullopt);
    }

    // A run that fails to start is ended at once: nothing stays locked or held.
    void start_scheitert() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        start_wirft = true;
        steuerung->abfragen(true, false, QList<qint64>{a});
        QCOMPARE(int(werte.size()), 1);
        QVERIFY(!steuerung->laeuft());
        QCOMPARE(fehler.size(), 1);
        QVERIFY(fehler[0].contains(s("Seite nicht verfügbar")));
        QVERIFY(btn_einstellungen->isEnabled());
        QVERIFY(!btn_stopp->isEnabled());
        QVERIFY(balken->isHidden());
        QCOMPARE(meldung->text(), s("Abfrage abgebrochen. Bereits gelesene Ergebnisse bleiben erhalten."));
    }

    // --- Follow-up query after a market assignment

    void marktzuordnung() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        const qint64 b = quelle(s("B1"), s("https://b.test/1"), s("Anmeldung/Sitzung abgelaufen"));
        const qint64 c = quelle(s("C1"), s("https://c.test/1"));
        // A run is going on: the queue waits for its end.
        steuerung->abfragen(true, false, QList<qint64>{a});
        steuerung->_marktzuordnung_gespeichert(c);
        steuerung->_marktzuordnung_gespeichert(b);
        steuerung->_marktzuordnung_gespeichert(c);
        QCOMPARE(protokoll, (QStringList{"filter", "tabelle", "detail", "filter", "tabelle", "detail", "filter", "tabelle", "detail"}));
        uhr->vorspulen(0);
        QCOMPARE(int(werte.size()), 1);
        QCOMPARE(steuerung->marktzuordnung_abrufe(), (QSet<qint64>{b, c}));

        ende();
        QCOMPARE(int(werte.size()), 1);  // only after the run end has returned
        uhr->vorspulen(0);
        QCOMPARE(int(werte.size()), 2);
        QVERIFY(steuerung->marktzuordnung_abrufe().isEmpty());
        QCOMPARE(antworten->gefragt().size(), 0);  // no access dialog for the follow-up
        const Json& schritt = *steuerung->stand()._lauf_schritt;
        QCOMPARE(schritt.value("beschreibung", std::string()), std::string("Abfrage von 2 Artikeln"));
        if (schritt.contains("artikel_ids")) QCOMPARE(schritt["artikel_ids"], (Json::array({b, c})));
        QVERIFY(!steuerung->stand()._lauf_automatisch);
        QStringList ids = posten_ids(werte[1].posten);
        ids.sort();
        QStringList soll{QString::number(b), QString::number(c)};
        soll.sort();
        QCOMPARE(ids, soll);

        // A timer that finds the queue empty does nothing.
        ende();
        steuerung->_marktzuordnung_abrufen();
        uhr->vorspulen(0);
        QCOMPARE(int(werte.size()), 2);
        QVERIFY(!steuerung->laeuft());
    }

    // --- Schedule

    void zeitplan_anzeige_data() {
        QTest::addColumn<QString>("aktiv");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("uhrzeit");
        QTest::addColumn<QString>("stunden");
        QTest::addColumn<bool>("aufgabe");
        QTest::addColumn<QString>("text");
        QTest::newRow("aus") << s("0") << s("taeglich") << s("06:00") << s("24") << false << s("Automatik aus");
        QTest::newRow("aus mit aufgabe") << s("0") << s("intervall") << s("06:00") << s("24") << true << s("Automatik aus · systemd");
        QTest::newRow("taeglich wie gespeichert") << s("1") << s("taeglich") << s("6:30") << s("24") << false << s("Täglich 6:30");
        QTest::newRow("intervall 12 mit aufgabe") << s("1") << s("intervall") << s("06:00") << s("12") << true << s("Alle 12 Std. · systemd");
        QTest::newRow("leerer modus") << s("1") << QString() << s("06:00") << s("8") << false << s("Alle 8 Std.");
        // Any rhythm but "taeglich" is the interval.
        QTest::newRow("stündlich") << s("1") << s("stündlich") << s("06:00") << s("8") << false << s("Alle 8 Std.");
        QTest::newRow("xyz") << s("1") << s("xyz") << s("kaputt") << s("1") << true << s("Jede Stunde · systemd");
        QTest::newRow("xyz abstand unlesbar") << s("1") << s("xyz") << s("06:00") << s("acht") << false
                                              << s("Automatik aus: ungültig");
        QTest::newRow("taeglich uhrzeit unlesbar") << s("1") << s("taeglich") << s("6 Uhr") << s("8") << false
                                                   << s("Automatik aus: ungültig");
        // A stored interval the schedule cannot read runs nothing, and the label says so.
        QTest::newRow("abstand 0") << s("1") << s("intervall") << s("06:00") << s("0") << false
                                   << s("Automatik aus: ungültig");
    }
    void zeitplan_anzeige() {
        QFETCH(QString, aktiv);
        QFETCH(QString, modus);
        QFETCH(QString, uhrzeit);
        QFETCH(QString, stunden);
        QFETCH(bool, aufgabe);
        QFETCH(QString, text);
        db->einstellung_setzen(QStringLiteral("zeitplan_aktiv"), aktiv);
        db->einstellung_setzen(QStringLiteral("zeitplan_modus"), modus);
        db->einstellung_setzen(QStringLiteral("zeitplan_uhrzeit"), uhrzeit);
        db->einstellung_setzen(QStringLiteral("zeitplan_stunden"), stunden);
        plattform::befehlslaeufer_setzen([aufgabe](const QString&, const QStringList&, int) {
            plattform::Befehlsergebnis e;
            e.gestartet = true;
            e.exitcode = aufgabe ? 0 : 1;
            return e;
        });
        steuerung->zeitplan_anzeigen();
        // The label names the system's own task component.
        QString erwartet = text;
        erwartet.replace(QStringLiteral(" · systemd"), zeitplan::aufgabe_kurzhinweis());
        QCOMPARE(zeitplananzeige->text(), erwartet);
        QString tipp = zeitplan::beschreibung(*db);
        if (aufgabe) tipp += QStringLiteral("   ·   ") + zeitplan::aufgabe_hinweis();
        QCOMPARE(zeitplananzeige->toolTip(), tipp);
    }

    void zeitplan_pruefen() {
        quelle(s("A1"), s("https://a.test/1"));
        meldung->setText(QStringLiteral("vorher"));
        // Off: not due.
        steuerung->_zeitplan_pruefen();
        QCOMPARE(meldung->text(), s("vorher"));
        QVERIFY(werte.empty());

        db->einstellung_setzen(QStringLiteral("zeitplan_aktiv"), QStringLiteral("1"));
        db->einstellung_setzen(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall"));
        QVERIFY(zeitplan::ist_faellig(*db));
        steuerung->_zeitplan_pruefen();
        QCOMPARE(int(werte.size()), 1);
        QVERIFY(steuerung->stand()._lauf_automatisch);
        QCOMPARE(meldung->text(), s("Zeitplan: Abfrage wird gestartet …"));

        // A tick while the run is going on changes nothing.
        meldung->setText(QStringLiteral("läuft"));
        steuerung->_zeitplan_pruefen();
        QCOMPARE(meldung->text(), s("läuft"));
        QCOMPARE(int(werte.size()), 1);

        // The automatic run's end moves the schedule on.
        ende();
        QVERIFY(!db->einstellung(QStringLiteral("letzter_lauf")).isEmpty());
        QVERIFY(!zeitplan::ist_faellig(*db));
    }

    // Readings of a run that come while an import writes the store, in this process or in a
    // second one (a child process holding its import's transaction): none is tried against the
    // import's lock, each is kept in the order read, the run loads no further page, its end
    // waits, and the status line keeps saying so at every step. Once the import has ended,
    // every reading is stored in order on the program's clock, the counts and words are true,
    // the end stamp is written and the schedule is not due again.
    void lesungen_waehrend_eines_imports_data() {
        QTest::addColumn<QString>("wo");
        QTest::newRow("dieser Prozess") << s("dieser Prozess");
        QTest::newRow("zweiter Prozess") << s("zweiter Prozess");
    }
    void lesungen_waehrend_eines_imports() {
        QFETCH(QString, wo);
        QList<qint64> ids, felder;
        for (int i = 0; i < 4; ++i) {
            ids.append(quelle(QStringLiteral("W%1").arg(i), QStringLiteral("https://a.test/%1").arg(i)));
            felder.append(feld(ids.last(), s("Preis"), true, 2.49, s("2,49")));
        }
        db->einstellung_setzen(QStringLiteral("zeitplan_aktiv"), QStringLiteral("1"));
        db->einstellung_setzen(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall"));
        steuerung->_zeitplan_pruefen();
        QVERIFY(steuerung->laeuft());
        // The first reading before the import.
        ergebnis(ids[0], Json::array({feldergebnis(felder[0], 2.50)}));
        QCOMPARE(steuerung->stand()._lauf_gespeichert, 1);

        std::unique_ptr<Haltender_import> import;
        std::future<std::pair<int, QString>> kind;
        const QString halt = db->pfad + s(".halt"), weiter = db->pfad + s(".weiter");
        if (wo == u"dieser Prozess") {
            import = std::make_unique<Haltender_import>(db->pfad, importzeilen());
            QVERIFY(import->gehalten());
        } else {
            kind = std::async(std::launch::async, [this] {
                return testbib::kindprozess(s("kind_importiert_und_haelt"), QString::number(importzeilen() / 2), db->pfad);
            });
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(halt); }, 60000));
        }
        const auto loslassen = [&] {
            if (import) return import->loslassen();
            QFile(weiter).open(QIODevice::WriteOnly);
            const auto [code, text] = kind.get();
            const auto zahl = QRegularExpression(s("^(\\d+)$"), QRegularExpression::MultilineOption).match(text);
            return code == 0 && zahl.hasMatch() ? zahl.captured(1).toInt() : -1;
        };
        auto notfalls = qScopeGuard([&] {
            if (kind.valid()) QFile(weiter).open(QIODevice::WriteOnly);
        });
        QVERIFY(db::import_schreibt(db->pfad));
        // The run waits before its next page.
        QVERIFY(aktuell()->wartet_vor_seite());
        for (int i = 1; i < 4; ++i) ergebnis(ids[i], Json::array({feldergebnis(felder[i], 2.50 + 0.01 * i)}));
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 3);
        QCOMPARE(steuerung->ungespeicherte_nummern(), (QStringList{s("W1"), s("W2"), s("W3")}));
        QCOMPARE(steuerung->stand()._lauf_gespeichert, 1);
        QCOMPARE(steuerung->stand()._lauf_nicht_gespeichert, 0);
        QVERIFY2(meldung->text().contains(s("wartet, bis die Datenbank frei ist")), qPrintable(meldung->text()));
        emit aktuell()->fortschritt(3, 4, s("3 von 4 erledigt"));
        QVERIFY2(meldung->text().contains(s("3 gelesene Ergebnisse warten, bis die Datenbank frei ist")), qPrintable(meldung->text()));
        // The run ends meanwhile: its words wait for the readings.
        ende();
        QVERIFY(steuerung->laeuft());
        QVERIFY(!meldung->text().contains(s("Abfrage fertig")));
        uhr->vorspulen(3 * db::NACHHOLEN_MS);
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 3);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1), 1);
        QVERIFY(fehler.isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());

        QCOMPARE(loslassen(), importzeilen());
        notfalls.dismiss();
        QVERIFY(!db::import_schreibt(db->pfad));
        uhr->vorspulen(db::NACHHOLEN_MS);
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 0);
        QVERIFY(!steuerung->laeuft());
        QCOMPARE(steuerung->stand()._lauf_gespeichert, 4);
        QCOMPARE(steuerung->stand()._lauf_nicht_gespeichert, 0);
        QCOMPARE(steuerung->stand()._lauf_geaendert_ids.size(), 4);
        QCOMPARE(meldung->text(), s("Abfrage fertig – 4 Artikel mit geändertem Wert"));
        // Stored once each, in the order read.
        QList<qint64> reihe;
        for (const db::Zeile& z : db->con.abfrage(u"SELECT artikel_id FROM verlauf ORDER BY id")) reihe << *db::als_ganz(z[0]);
        QCOMPARE(reihe, ids);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM artikel WHERE eigene_nummer LIKE 'I-%'")).value_or(-1),
                 qint64(importzeilen()));
        QVERIFY(!db->einstellung(QStringLiteral("letzter_lauf")).isEmpty());
        QVERIFY(!zeitplan::ist_faellig(*db));
        QVERIFY(fehler.isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());
    }
    // The child of lesungen_waehrend_eines_imports: an import of new sources into the store,
    // which marks its halt at the given entry and waits for the test's file, counted in rounds.
    void kind_importiert_und_haelt() {
        const QString bei = qEnvironmentVariable("KELVARO_KIND_SCHRITT");
        if (bei.isEmpty()) QSKIP("only as a child process");
        const QString pfad = qEnvironmentVariable("KELVARO_KIND_DATEN");
        const auto e = importeintraege(pfad, importzeilen());
        std::atomic<bool> nie{false};
        const size_t halt = bei.toULongLong();
        const auto r = importieren::importieren_nebenher(pfad, e, {}, nie, [&](size_t n, size_t) {
            if (n != halt) return;
            QFile(pfad + s(".halt")).open(QIODevice::WriteOnly);
            for (int i = 0; i < 1200000 && !QFileInfo::exists(pfad + s(".weiter")); ++i) QThread::usleep(100);
        });
        std::printf("%d\n", r.angelegt);
    }

    // Another program holds the store (no import's mark; a second connection, or a second
    // process in its long write): every try of a reading, its first one included, waits
    // moments only for the lock, not the connection's whole bound, so the window is held that
    // long at most; the reading is kept and stored once the store is free. The end stamp of
    // the run that meets the lock is written later, silently, and meanwhile the schedule
    // starts no run.
    void fremde_sperre_beim_lesen_und_stempel_data() {
        QTest::addColumn<QString>("wo");
        QTest::newRow("zweite Verbindung") << s("zweite Verbindung");
        QTest::newRow("zweiter Prozess") << s("zweiter Prozess");
    }
    void fremde_sperre_beim_lesen_und_stempel() {
        QFETCH(QString, wo);
        const qint64 a = quelle(s("F1"), s("https://a.test/f"));
        const qint64 p = feld(a, s("Preis"), true, 2.49, s("2,49"));
        db->einstellung_setzen(QStringLiteral("zeitplan_aktiv"), QStringLiteral("1"));
        db->einstellung_setzen(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall"));
        steuerung->_zeitplan_pruefen();
        QVERIFY(steuerung->laeuft());
        std::optional<db::Verbindung> halter;
        std::future<std::pair<int, QString>> kind;
        const QString halt = db->pfad + s(".halt"), weiter = db->pfad + s(".weiter");
        auto notfalls = qScopeGuard([&] {
            if (kind.valid()) QFile(weiter).open(QIODevice::WriteOnly);
        });
        if (wo == u"zweite Verbindung") {
            halter.emplace(db->pfad);
            halter->ausfuehren(u"BEGIN IMMEDIATE");
        } else {
            kind = std::async(std::launch::async,
                              [this] { return testbib::kindprozess(s("kind_haelt_schreibsperre"), s("1"), db->pfad); });
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(halt); }, 60000));
        }
        const int bound = db->con.wartezeit();
        QVERIFY(bound > 10 * db::NACHHOLEN_WARTEN_MS);
        int runden = 0, laengste = 0;
        db->con.beim_warten([&] {
            ++runden;
            laengste = std::max(laengste, db->con.wartezeit());
        });
        QVERIFY(!aktuell()->wartet_vor_seite());
        ergebnis(a, Json::array({feldergebnis(p, 2.59)}));
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 1);
        QVERIFY(runden > 0);
        QCOMPARE(laengste, db::NACHHOLEN_WARTEN_MS);
        QCOMPARE(db->con.wartezeit(), bound);
        // No further page while a reading waits for the store.
        QVERIFY(aktuell()->wartet_vor_seite());
        ende();
        QVERIFY(steuerung->laeuft());
        // The queue's tries wait moments too.
        runden = laengste = 0;
        uhr->vorspulen(db::NACHHOLEN_MS);
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 1);
        QVERIFY(runden > 0);
        QCOMPARE(laengste, db::NACHHOLEN_WARTEN_MS);
        QCOMPARE(db->con.wartezeit(), bound);
        db->con.beim_warten({});
        if (halter) {
            halter->rollback();
        } else {
            QFile(weiter).open(QIODevice::WriteOnly);
            const auto [code, text] = kind.get();
            QVERIFY2(code == 0, qPrintable(text.right(2000)));
        }
        notfalls.dismiss();
        uhr->vorspulen(db::NACHHOLEN_MS);
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 0);
        QVERIFY(!steuerung->laeuft());
        QCOMPARE(steuerung->stand()._lauf_gespeichert, 1);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf WHERE artikel_id = ?", {a})).value_or(-1), 1);
        QVERIFY(!db->einstellung(QStringLiteral("letzter_lauf")).isEmpty());
        QVERIFY(fehler.isEmpty());
        QVERIFY2(antworten->gefragt().isEmpty(), qPrintable(antworten->gefragt().value(0).titel + antworten->gefragt().value(0).text));
    }
    // The child of fremde_sperre_beim_lesen_und_stempel: another program's long write, which
    // holds the store's write lock until the test's file comes.
    void kind_haelt_schreibsperre() {
        if (qEnvironmentVariable("KELVARO_KIND_SCHRITT").isEmpty()) QSKIP("only as a child process");
        const QString pfad = qEnvironmentVariable("KELVARO_KIND_DATEN");
        db::Verbindung halter(pfad);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        halter.ausfuehren(u"INSERT INTO einstellungen (schluessel, wert) VALUES ('fremd', '1')");
        QFile(pfad + s(".halt")).open(QIODevice::WriteOnly);
        for (int i = 0; i < 1200000 && !QFileInfo::exists(pfad + s(".weiter")); ++i) QThread::usleep(100);
        halter.rollback();
    }

    // At the quit the readings that wait are stored where the store takes them within the
    // bound; where it stays busy the whole bound, each is named and dropped, none half stored.
    void lesungen_beim_beenden_data() {
        QTest::addColumn<bool>("frei");
        QTest::newRow("Datenbank wieder frei") << true;
        QTest::newRow("Datenbank bleibt belegt") << false;
    }
    void lesungen_beim_beenden() {
        QFETCH(bool, frei);
        QList<qint64> ids, felder;
        for (int i = 0; i < 2; ++i) {
            ids.append(quelle(QStringLiteral("Q%1").arg(i), QStringLiteral("https://a.test/q%1").arg(i)));
            felder.append(feld(ids.last(), s("Preis"), true, 2.49, s("2,49")));
        }
        db->einstellung_setzen(QStringLiteral("zeitplan_aktiv"), QStringLiteral("1"));
        db->einstellung_setzen(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall"));
        steuerung->_zeitplan_pruefen();
        QVERIFY(steuerung->laeuft());
        db::Verbindung halter(db->pfad);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        db->con.wartezeit_setzen(200);
        for (int i = 0; i < 2; ++i) ergebnis(ids[i], Json::array({feldergebnis(felder[i], 2.60 + i)}));
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 2);
        if (frei) halter.rollback();
        const QStringList verloren = steuerung->beim_beenden_speichern(frei ? 60000 : 300);
        QCOMPARE(verloren, frei ? QStringList() : (QStringList{s("Q0"), s("Q1")}));
        QCOMPARE(steuerung->ungespeicherte_nummern(), verloren);
        QCOMPARE(db->con.wartezeit(), 200);
        if (!frei) halter.rollback();
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1), frei ? 2 : 0);
        QVERIFY(fehler.isEmpty());
    }

    // A reading that came after one still waiting goes behind it even when the store has just
    // become free: the order read is the order stored. What still waits at the quit is named
    // in the run's log.
    void reihenfolge_und_quit() {
        const qint64 a = quelle(s("R1"), s("https://a.test/r1"));
        const qint64 b = quelle(s("R2"), s("https://a.test/r2"));
        const qint64 c = quelle(s("R3"), s("https://a.test/r3"));
        const qint64 pa = feld(a, s("Preis"), true, 2.49, s("2,49"));
        const qint64 pb = feld(b, s("Preis"), true, 2.49, s("2,49"));
        const qint64 pc = feld(c, s("Preis"), true, 2.49, s("2,49"));
        steuerung->abfragen();
        db::Verbindung halter(db->pfad);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        db->con.wartezeit_setzen(100);
        ergebnis(a, Json::array({feldergebnis(pa, 2.55)}));
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 1);
        halter.rollback();
        ergebnis(b, Json::array({feldergebnis(pb, 2.56)}));
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 2);
        uhr->vorspulen(db::NACHHOLEN_MS);
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 0);
        QList<qint64> reihe;
        for (const db::Zeile& z : db->con.abfrage(u"SELECT artikel_id FROM verlauf ORDER BY id")) reihe << *db::als_ganz(z[0]);
        QCOMPARE(reihe, (QList<qint64>{a, b}));
        QCOMPARE(meldung->text(), s("Gelesene Ergebnisse gespeichert; die Abfrage geht weiter."));

        halter.ausfuehren(u"BEGIN IMMEDIATE");
        ergebnis(c, Json::array({feldergebnis(pc, 2.57)}));
        QCOMPARE(steuerung->ungespeicherte_nummern(), QStringList{s("R3")});
        QTest::ignoreMessage(QtWarningMsg, "Abfrage: Ergebnis von R3 beim Beenden nicht gespeichert (die Datenbank war belegt).");
        steuerung.reset();
        halter.rollback();
    }

    // Whether an import writes is asked for every reading: it costs no disk flush, whether an
    // import's mark is held beside the store or not, and 1,000 readings stored one after
    // another flush the disk only for the store's own checkpoints, far fewer times than
    // readings were stored. Every reading is stored.
    void tausend_lesungen_ohne_flush() {
        constexpr int N = 1000;
        QList<qint64> ids, felder;
        {
            db::Transaktion t(db->con);
            for (int i = 0; i < N; ++i) {
                db->con.ausfuehren(u"INSERT INTO artikel (eigene_nummer, url, letzter_status, browserprofil) "
                                   u"VALUES (?, ?, 'ok', 'Standard')",
                                   {QStringLiteral("T%1").arg(i), QStringLiteral("https://a.test/t%1").arg(i)});
                ids.append(db->con.letzte_id());
                db->con.ausfuehren(u"INSERT INTO feld (artikel_id, name, selektor, ist_preis, letzte_zahl, letzter_wert, "
                                   u"letzter_status) VALUES (?, 'Preis', '.p', 1, 2.49, '2,49', 'ok')",
                                   {ids.last()});
                felder.append(db->con.letzte_id());
            }
            t.fertig();
        }
        db->con.commit();
        steuerung->abfragen();
        QVERIFY(aktuell());

        qint64 vorher = testbib::flushes();
        for (int i = 0; i < N; ++i) QVERIFY(!db::import_schreibt(db->pfad));
        QCOMPARE(testbib::flushes() - vorher, 0);
        {
            const db::Importmarke marke(db->pfad);
            vorher = testbib::flushes();
            for (int i = 0; i < N; ++i) QVERIFY(db::import_schreibt(db->pfad));
            QCOMPARE(testbib::flushes() - vorher, 0);
        }
        QVERIFY(!db::import_schreibt(db->pfad));

        vorher = testbib::flushes();
        for (int i = 0; i < N; ++i) ergebnis(ids[i], Json::array({feldergebnis(felder[i], 2.50 + 0.01 * (i % 90))}));
        const qint64 flushes = testbib::flushes() - vorher;
        qInfo("%d Lesungen gespeichert, %lld Flushes", N, static_cast<long long>(flushes));
        QCOMPARE(steuerung->stand()._lauf_gespeichert, N);
        QCOMPARE(steuerung->ungespeicherte_lesungen(), 0);
        QCOMPARE(db::als_ganz(db->con.wert(u"SELECT COUNT(*) FROM verlauf")).value_or(-1), qint64(N));
        QVERIFY2(flushes <= N / 10, qPrintable(QString::number(flushes)));
        QVERIFY(fehler.isEmpty());
    }

    // A run's end stamp that meets a busy store: no box, the stamp is written once the store is
    // free (with the run's end time), and until then the schedule does not start the run again.
    void endstempel_spaeter() {
        quelle(s("S1"), s("https://a.test/s"));
        db->einstellung_setzen(QStringLiteral("zeitplan_aktiv"), QStringLiteral("1"));
        db->einstellung_setzen(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall"));
        steuerung->_zeitplan_pruefen();
        QCOMPARE(int(werte.size()), 1);
        db::Verbindung halter(db->pfad);
        halter.ausfuehren(u"BEGIN IMMEDIATE");
        // Every try waits moments only, not the connection's bound: the window stays free.
        db->con.wartezeit_setzen(1000);
        int laengste = 0;
        db->con.beim_warten([&] { laengste = std::max(laengste, db->con.wartezeit()); });
        const QString ende_um = basis::iso_jetzt();
        ende();
        QVERIFY(!steuerung->laeuft());
        QVERIFY(db->einstellung(QStringLiteral("letzter_lauf")).isEmpty());
        QVERIFY(fehler.isEmpty());
        QVERIFY(antworten->gefragt().isEmpty());
        // The stamp's later tries.
        laengste = 0;
        for (int i = 0; i < 3; ++i) {
            uhr->vorspulen(60000);
            steuerung->_zeitplan_pruefen();
        }
        QCOMPARE(int(werte.size()), 1);
        QCOMPARE(laengste, db::NACHHOLEN_WARTEN_MS);
        QCOMPARE(db->con.wartezeit(), 1000);
        db->con.beim_warten({});
        halter.rollback();
        uhr->vorspulen(db::NACHHOLEN_MS);
        QCOMPARE(db->einstellung(QStringLiteral("letzter_lauf")), ende_um);
        QVERIFY(fehler.isEmpty());
        // Once stored, the stamp rules the schedule again: due, the run starts.
        db->einstellung_setzen(QStringLiteral("letzter_lauf"), QStringLiteral("2026-01-01T09:00:00"));
        steuerung->_zeitplan_pruefen();
        QCOMPARE(int(werte.size()), 2);
    }

    // The schedule due while an import of this process writes starts no run; the first check
    // after the import's end does.
    void zeitplan_waehrend_eines_imports() {
        quelle(s("Z1"), s("https://a.test/z"));
        db->einstellung_setzen(QStringLiteral("zeitplan_aktiv"), QStringLiteral("1"));
        db->einstellung_setzen(QStringLiteral("zeitplan_modus"), QStringLiteral("intervall"));
        QVERIFY(zeitplan::ist_faellig(*db));
        auto import = std::make_unique<Haltender_import>(db->pfad, importzeilen());
        QVERIFY(import->gehalten());
        for (int i = 0; i < 3; ++i) {
            steuerung->_zeitplan_pruefen();
            uhr->vorspulen(60000);
        }
        QVERIFY(werte.empty());
        QVERIFY(!steuerung->laeuft());
        QCOMPARE(import->loslassen(), importzeilen());
        steuerung->_zeitplan_pruefen();
        // The import brought enough sources for the postings to be built on a worker: the
        // run starts once they are.
        QTRY_COMPARE_WITH_TIMEOUT(int(werte.size()), 1, 60000);
        QVERIFY(steuerung->laeuft());
        QVERIFY(fehler.isEmpty());
    }

    // --- Progress and remaining time

    // Two postings done after 20 s, then a waiting report 30 s later.
    void restzeit_beispiel() {
        for (int i = 0; i < 20; ++i) quelle(QStringLiteral("N%1").arg(i), QStringLiteral("https://a.test/%1").arg(i));
        steuerung->abfragen();
        const auto& st = steuerung->stand();
        steuerung->_fortschritt(0, 20, s("N0 wird abgefragt …"));
        QVERIFY(!st._lauf_eta_rest);
        QCOMPARE(st._lauf_eta_letzter_erledigt, 0);
        QCOMPARE(balken->toolTip(), s("0 von 20 Quellen"));
        uhr->vorspulen(12000);
        steuerung->_fortschritt(1, 20, s("1 von 20 erledigt"));
        QCOMPARE(meldung->text(), s("1 von 20 erledigt"));
        QCOMPARE(*st._lauf_eta_sek_pro_artikel, 12.0);
        QCOMPARE(*st._lauf_eta_rest, 228.0);
        uhr->vorspulen(8000);
        steuerung->_fortschritt(2, 20, s("2 von 20 erledigt"));
        QVERIFY(qAbs(*st._lauf_eta_sek_pro_artikel - 11.28) < 1e-9);
        QVERIFY(qAbs(*st._lauf_eta_rest - 215.2512) < 1e-9);
        QCOMPARE(meldung->text(), s("2 von 20 erledigt · ca. 4 Min. verbleibend"));
        QCOMPARE(balken->value(), 2);
        uhr->vorspulen(30000);
        steuerung->_fortschritt(2, 20, s("warte auf Händler"));
        QVERIFY(meldung->text().endsWith(s(" · ca. 3 Min. verbleibend")));
        QVERIFY(qAbs(*st._lauf_eta_rest - 215.2512) < 1e-9);
        QCOMPARE(st._lauf_eta_letzter_erledigt, 2);
        // The last report: the run's text, no estimate, fields updated once more.
        uhr->vorspulen(10000);
        steuerung->_fortschritt(20, 20, s("20 von 20 erledigt"));
        QCOMPARE(meldung->text(), s("20 von 20 erledigt"));
        QCOMPARE(st._lauf_eta_letzter_erledigt, 20);
    }

    // The remaining time counted down from 90 s (two postings after 10 s, 5 s each, of
    // `gesamt`), rounded half to even to five seconds or whole minutes.
    void restzeit_rundung_data() {
        QTest::addColumn<int>("gesamt");
        QTest::addColumn<int>("spaeter_ms");  // after the report of two done
        QTest::addColumn<QString>("schaetzung");
        QTest::newRow("0 s") << 20 << 95000 << s("ca. 1 Sek. verbleibend");
        QTest::newRow("2 s") << 20 << 88000 << s("ca. 1 Sek. verbleibend");
        QTest::newRow("2.6 s") << 20 << 87400 << s("ca. 5 Sek. verbleibend");
        QTest::newRow("12.5 s") << 20 << 77500 << s("ca. 10 Sek. verbleibend");
        QTest::newRow("17.5 s") << 20 << 72500 << s("ca. 20 Sek. verbleibend");
        QTest::newRow("87.5 s") << 20 << 2500 << s("ca. 90 Sek. verbleibend");
        QTest::newRow("89.9 s") << 20 << 100 << s("ca. 90 Sek. verbleibend");
        QTest::newRow("90 s") << 20 << 0 << s("ca. 2 Min. verbleibend");
        QTest::newRow("150 s") << 40 << 40000 << s("ca. 2 Min. verbleibend");
        QTest::newRow("151 s") << 40 << 39000 << s("ca. 3 Min. verbleibend");
    }
    void restzeit_rundung() {
        QFETCH(int, gesamt);
        QFETCH(int, spaeter_ms);
        QFETCH(QString, schaetzung);
        quelle(s("A1"), s("https://a.test/1"));
        steuerung->abfragen();
        uhr->vorspulen(10000);
        steuerung->_fortschritt(2, gesamt, s("2 erledigt"));
        uhr->vorspulen(spaeter_ms);
        steuerung->_fortschritt(2, gesamt, s("warte"));
        QCOMPARE(meldung->text(), s("warte · ") + schaetzung);
    }

    void keine_schaetzung_vor_drei_sekunden() {
        quelle(s("A1"), s("https://a.test/1"));
        steuerung->abfragen();
        uhr->vorspulen(2999);
        steuerung->_fortschritt(2, 20, s("2 von 20 erledigt"));
        QCOMPARE(meldung->text(), s("2 von 20 erledigt"));
        QVERIFY(steuerung->stand()._lauf_eta_rest);
        uhr->vorspulen(1);
        steuerung->_fortschritt(2, 20, s("warte"));
        QVERIFY(meldung->text().startsWith(s("warte · ca. ")));
    }

    void artikelzeile_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("erledigt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("normal") << s("https://www.shop-a.test/p/1") << s("A-100") << s("Milch") << 0 << s("A-100 wird abgefragt …")
                                << s("Quelle 1 von 3 · shop-a.test · A-100");
        QTest::newRow("ohne adresse") << QString() << s("A-100") << s("Milch") << 0 << s("x") << s("Quelle 1 von 3 · Händler · A-100");
        QTest::newRow("ohne nummer") << s("https://b.test/") << QString() << s("Milch") << 1 << s("x")
                                     << s("Quelle 2 von 3 · b.test · Milch");
        QTest::newRow("weder noch") << s("https://b.test/") << QString() << QString() << 0 << s("x") << s("Quelle 1 von 3 · b.test · —");
        QTest::newRow("erledigt gross") << s("https://b.test/") << s("A") << QString() << 0 << s("Posten Erledigt") << s("Posten Erledigt");
        QTest::newRow("jenseits der liste") << s("https://b.test/") << s("A") << QString() << 2 << s("x") << s("x");
    }
    void artikelzeile() {
        QFETCH(QString, url);
        QFETCH(QString, nummer);
        QFETCH(QString, name);
        QFETCH(int, erledigt);
        QFETCH(QString, text);
        QFETCH(QString, zeile);
        const qint64 a = quelle(nummer, url, s("ok"), s("Standard"), name);
        const qint64 b = quelle(nummer, url, s("ok"), s("Standard"), name);
        steuerung->abfragen(true, false, QList<qint64>{a, b});
        steuerung->_fortschritt(erledigt, 3, text);
        QCOMPARE(meldung->text(), zeile);
        QCOMPARE(balken->value(), erledigt);
        QCOMPARE(balken->toolTip(), QStringLiteral("%1 von 3 Quellen").arg(erledigt));
    }

    // --- Controls

    void knoepfe() {
        for (const bool laeuft : {true, true, false, false, true}) {
            steuerung->_knoepfe_sperren(laeuft);
            QCOMPARE(band_a->isEnabled(), !laeuft);
            QCOMPARE(band_b->isEnabled(), !laeuft);
            QCOMPARE(btn_einstellungen->isEnabled(), !laeuft);
            QVERIFY(!btn_zurueck->isEnabled());  // nothing to undo
            QVERIFY(!btn_stopp->isHidden());
            QCOMPARE(btn_stopp->isEnabled(), laeuft);
            QVERIFY(hilfe->isEnabled());
        }
    }

    // --- Run summary and run end (results pass the real result handler)

    void zusammenfassung() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));  // successful, image present
        const qint64 b = quelle(s("B1"), s("https://b.test/1"));  // field error, image blank
        const qint64 c = quelle(s("C1"), s("https://c.test/1"));  // never processed
        const qint64 pa = feld(a, s("Preis"), true, 2.0, s("2"));
        const qint64 pb = feld(b, s("Preis"), true, 3.0, s("3"));
        feld(a, s("Produktbild"), false, std::nullopt, s("https://a.test/bild.jpg"));
        feld(a, s("produktbild "), false, std::nullopt, QString());
        feld(b, s("Produktbild"), false, std::nullopt, s("   "));
        feld(c, s("Produktbild"), false);

        steuerung->abfragen();
        ergebnis(a, Json::array({feldergebnis(pa, 2.0)}));
        ergebnis(b, Json::array({feldergebnis(pb, std::nullopt, s("Preisstelle nicht gefunden"))}));
        ende();

        const auto& kat = steuerung->_letzte_lauf_kategorien();
        QCOMPARE(kat.at(s("alle")), (QSet<qint64>{a, b}));
        QCOMPARE(kat.at(s("erfolgreich")), QSet<qint64>{a});
        QCOMPARE(kat.at(s("probleme")), QSet<qint64>{b});
        QCOMPARE(kat.at(s("bild_fehlt")), QSet<qint64>{b});
        QCOMPARE(leiste->kategorien(), kat);
        QVERIFY(!leiste->isHidden());
        QCOMPARE(leiste->titel()->text(), s("Letzte Abfrage"));
        QCOMPARE(leiste->chip(s("alle"))->text(), s("Geprüft  2"));
        QCOMPARE(leiste->chip(s("auffaellig"))->text(), s("Auffällig  0"));
        QVERIFY(!leiste->chip(s("auffaellig"))->isEnabled());
        QVERIFY(leiste->chip(s("bild_fehlt"))->isEnabled());
        QCOMPARE(leiste->chip(s("probleme"))->toolTip(), s("Nur diese Quellen aus der letzten Abfrage anzeigen"));

        // A run that processes nothing hides the bar and keeps the last categories.
        steuerung->abfragen();
        aktuell()->abbrechen();
        QVERIFY(leiste->isHidden());
        QCOMPARE(steuerung->_letzte_lauf_kategorien().at(s("alle")), (QSet<qint64>{a, b}));
    }

    // The result line and its tool tip; causes by count, then by name.
    void ergebniszeile_data() {
        QTest::addColumn<QStringList>("status");  // letzter_status per processed source after the run
        QTest::addColumn<int>("geaendert");       // sources marked changed by earlier runs
        QTest::addColumn<QStringList>("dateien");
        QTest::addColumn<bool>("mail_");
        QTest::addColumn<bool>("sicherung_");
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("tipp");
        QTest::newRow("nichts") << QStringList{"ok", "neu"} << 0 << QStringList{} << false << false
                                << s("Abfrage abgeschlossen – keine Änderungen.") << QString();
        // Marks of earlier runs that are not acknowledged yet are no result of this run.
        QTest::newRow("geaendert aus frueherem lauf") << QStringList{"ok"} << 2 << QStringList{} << false << false
                                                      << s("Abfrage abgeschlossen – keine Änderungen.") << QString();
        QTest::newRow("eine datei") << QStringList{"ok"} << 0 << QStringList{"/x/a.csv"} << false << false
                                    << s("Abfrage fertig – 1 Datei abgelegt") << QString();
        QTest::newRow("zwei dateien, mail, sicherung")
            << QStringList{"ok"} << 0 << QStringList{"/x/a.csv", "/x/b.xlsx"} << true << true
            << s("Abfrage fertig – 2 Dateien abgelegt, E-Mail-Bericht wird versendet, lokale Sicherung erstellt") << QString();
        QTest::newRow("ursachen")
            << QStringList{"Unbekannt", "Markt nicht gewählt", "Timeout beim Laden", "Irgendwas", "Kein Profil"} << 1
            << QStringList{} << false << false
            << s("Abfrage fertig – 5 mit Problemen, Ursachen: Markt/Profil 2, Sonstige 2")
            << s("Probleme der letzten Abfrage nach Ursache:\n• Markt/Profil: 2\n• Sonstige: 2\n• Laden/Netzwerk: 1");
        QTest::newRow("ursachen englisch")
            << QStringList{"Unbekannt", "Markt nicht gewählt", "Timeout beim Laden", "Irgendwas", "Kein Profil"} << 1
            << QStringList{} << false << false << s("Query finished – 5 with problems, Causes: market/profile 2, other 2")
            << QString();
    }
    void ergebniszeile() {
        QFETCH(QStringList, status);
        // The English line: its cause names in lower case mid-sentence.
        const bool englisch = QByteArray(QTest::currentDataTag()).endsWith("englisch");
        if (englisch) sprache::waehlen(s("en"));
        const auto zurueck = qScopeGuard([] { sprache::waehlen(s("de")); });
        QFETCH(int, geaendert);
        QFETCH(QStringList, dateien);
        QFETCH(bool, mail_);
        QFETCH(bool, sicherung_);
        QFETCH(QString, zeile);
        QFETCH(QString, tipp);
        exportdateien = dateien;
        mail = mail_;
        sicherung = sicherung_;
        QList<qint64> ids;
        for (int i = 0; i < status.size(); ++i) ids.append(quelle(QStringLiteral("N%1").arg(i), QStringLiteral("https://a.test/%1").arg(i)));
        const qint64 geloescht = quelle(s("X"), s("https://a.test/x"));
        for (int i = 0; i < geaendert; ++i)
            setzen("UPDATE artikel SET geaendert = 1 WHERE id = ?", {quelle(QStringLiteral("F%1").arg(i), s("https://f.test/"))});
        steuerung->abfragen(true, false, ids + QList<qint64>{geloescht});
        for (const qint64 id : ids) ergebnis(id, Json::array());
        ergebnis(geloescht, Json::array());
        // What the sources show at the run end decides, not how the handler judged them.
        for (int i = 0; i < status.size(); ++i)
            setzen("UPDATE artikel SET letzter_status = ?, geaendert = 0 WHERE id = ?", {status[i], ids[i]});
        setzen("DELETE FROM artikel WHERE id = ?", {geloescht});
        meldung->setToolTip(QStringLiteral("alt"));
        ende();
        QCOMPARE(meldung->text(), zeile);
        if (!englisch) QCOMPARE(meldung->toolTip(), tipp);
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(protokoll.filter(QRegularExpression(QStringLiteral("^(bericht|export|mail|sicherung)$"))),
                 (QStringList{"bericht", "export", "mail", "sicherung"}));
        QVERIFY(fehler.isEmpty());
    }

    // A backup copied in a job reports after the run end: its part joins the result line
    // while that line is still shown, and never overwrites a later message.
    void sicherung_nachgetragen_data() {
        QTest::addColumn<QStringList>("dateien");
        QTest::addColumn<bool>("spaeter_gemeldet");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("ohne andere teile") << QStringList{} << false << s("Abfrage fertig – lokale Sicherung erstellt");
        QTest::newRow("nach den dateien") << QStringList{"/x/a.csv"} << false
                                          << s("Abfrage fertig – 1 Datei abgelegt, lokale Sicherung erstellt");
        QTest::newRow("andere meldung inzwischen") << QStringList{"/x/a.csv"} << true << s("Etwas anderes.");
    }
    void sicherung_nachgetragen() {
        QFETCH(QStringList, dateien);
        QFETCH(bool, spaeter_gemeldet);
        QFETCH(QString, zeile);
        exportdateien = dateien;
        sicherung = false;
        const qint64 id = quelle(s("S1"), s("https://a.test/s"));
        steuerung->abfragen(true, false, QList<qint64>{id});
        ergebnis(id, Json::array());
        ende();
        if (spaeter_gemeldet) meldung->setText(s("Etwas anderes."));
        steuerung->ergebnis_nachtragen(s("lokale Sicherung erstellt"));
        QCOMPARE(meldung->text(), zeile);
    }

    // A mail report that could not be prepared says so in the summary, which would otherwise
    // replace the failure text at once; a quiet run still quits after the run.
    void mailfehler_in_zusammenfassung() {
        mail_meldung = s("E-Mail-Bericht nicht versendet: Absender fehlt.");
        fertig_beenden = true;
        const qint64 id = quelle(s("M1"), s("https://a.test/m"));
        steuerung->abfragen(true, false, QList<qint64>{id});
        ergebnis(id, Json::array());
        ende();
        QCOMPARE(meldung->text(), s("Abfrage fertig – E-Mail-Bericht nicht versendet: Absender fehlt."));
        QCOMPARE(beenden_ms, QList<int>{1500});
    }

    // Fields found at one of their fall-back places are named in words, singular or plural.
    void ausweichwege_in_worten_data() {
        QTest::addColumn<int>("felder");
        QTest::addColumn<QString>("zeile");
        QTest::newRow("einer") << 1 << s("Abfrage fertig – 1 Wert stand an anderer Stelle der Seite (Stelle angepasst)");
        QTest::newRow("zwei") << 2 << s("Abfrage fertig – 2 Werte standen an anderer Stelle der Seite (Stelle angepasst)");
    }
    void ausweichwege_in_worten() {
        QFETCH(int, felder);
        QFETCH(QString, zeile);
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        Json liste = Json::array();
        for (int i = 0; i < felder; ++i)
            liste.push_back(feldergebnis(feld(a, QStringLiteral("Preis %1").arg(i), true, 2.0, s("2")), 2.0, s("ok"), s(".neu")));
        steuerung->abfragen(true, false, QList<qint64>{a});
        ergebnis(a, liste);
        ende();
        QCOMPARE(meldung->text(), zeile);
    }

    // The result line, the chip "Preis/Wert geändert" and its filter name the same sources:
    // those whose reading in this run brought a new price or field value.
    void geaendert_eine_zahl() {
        const qint64 neu = quelle(s("A1"), s("https://a.test/1"));      // field value 2 -> 2.5
        const qint64 gleich = quelle(s("B1"), s("https://b.test/1"));   // reads what it had
        const qint64 preis = quelle(s("C1"), s("https://c.test/1"));    // only the source's price moves
        const qint64 frueher = quelle(s("D1"), s("https://d.test/1"));  // marked by an earlier run
        const qint64 fehler = quelle(s("E1"), s("https://e.test/1"));   // fails this time
        const qint64 fa = feld(neu, s("Preis"), true, 2.0, s("2"));
        const qint64 fb = feld(gleich, s("Preis"), true, 3.0, s("3"));
        const qint64 fc = feld(preis, s("Preis"), true, 4.5, s("4.5"));
        const qint64 fd = feld(frueher, s("Preis"), true, 5.0, s("5"));
        const qint64 fe = feld(fehler, s("Preis"), true, 6.0, s("6"));
        setzen("UPDATE artikel SET letzter_preis = 4.0 WHERE id = ?", {preis});
        setzen("UPDATE artikel SET geaendert = 1 WHERE id = ?", {frueher});
        steuerung->abfragen(true, false, QList<qint64>{neu, gleich, preis, frueher, fehler});
        ergebnis(neu, Json::array({feldergebnis(fa, 2.5)}));
        ergebnis(gleich, Json::array({feldergebnis(fb, 3.0)}));
        ergebnis(preis, Json::array({feldergebnis(fc, 4.5)}));
        ergebnis(frueher, Json::array({feldergebnis(fd, 5.0)}));
        ergebnis(fehler, Json::array({feldergebnis(fe, std::nullopt, s("Zeitüberschreitung"))}));
        ende();

        QCOMPARE(steuerung->_letzte_lauf_kategorien().at(s("geaendert")), (QSet<qint64>{neu, preis}));
        QCOMPARE(leiste->chip(s("geaendert"))->text(), s("Preis/Wert geändert  2"));
        QVERIFY(meldung->text().startsWith(s("Abfrage fertig – 2 Artikel mit geändertem Wert, ")));
        // The sources carry the mark the acknowledge button clears, the earlier one still too.
        QCOMPARE(db->anzahl_geaendert(), 3);
    }

    // After a cancel: the cancel text with the parts, only the backup check of the
    // follow-ups, views refreshed in order, controls back.
    void abbruch() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        const qint64 b = quelle(s("B1"), s("https://b.test/1"));
        setzen("UPDATE artikel SET geaendert = 1");
        exportdateien = {QStringLiteral("/x/a.csv")};
        mail = true;
        steuerung->abfragen(true, false, QList<qint64>{a, b});
        protokoll.clear();
        steuerung->abfrage_abbrechen();
        QCOMPARE(meldung->text(), s("Abfrage abgebrochen. Bereits gelesene Ergebnisse bleiben erhalten."));
        QCOMPARE(protokoll, (QStringList{"profilstand", "zurueck", "filter", "tabelle", "detail", "schritte", "sicherung"}));
        QVERIFY(!steuerung->laeuft());
        QVERIFY(balken->isHidden());
        QVERIFY(btn_einstellungen->isEnabled() && band_a->isEnabled());
        QVERIFY(!btn_stopp->isEnabled());
        QVERIFY(!btn_stopp->isHidden());
        QVERIFY(db->einstellung(QStringLiteral("letzter_lauf")).isEmpty());  // a hand-started run

        // The cancel command without a run changes nothing.
        meldung->setText(QStringLiteral("ruhig"));
        protokoll.clear();
        steuerung->abfrage_abbrechen();
        QCOMPARE(meldung->text(), s("ruhig"));
        QVERIFY(protokoll.isEmpty());
    }

    // The run object goes after its end; the signal comes last.
    void lauf_wird_abgebaut() {
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        steuerung->abfragen(true, false, QList<qint64>{a});
        QPointer<Attrappe> l = aktuell();
        QSignalSpy beendet(steuerung.get(), &Laufsteuerung::lauf_beendet);
        connect(steuerung.get(), &Laufsteuerung::lauf_beendet, this, [&] { QCOMPARE(meldung->text(), s("Abfrage abgeschlossen – keine Änderungen.")); });
        ende();
        QCOMPARE(beendet.count(), 1);
        QVERIFY(l);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!l);
    }

    // Conspicuous prices: a warning box with at most 12 lines, the rest counted.
    void warnung_data() {
        QTest::addColumn<int>("anzahl");
        QTest::newRow("12") << 12;
        QTest::newRow("13") << 13;
    }
    void warnung() {
        QFETCH(int, anzahl);
        QList<qint64> ids;
        QList<qint64> felder;
        for (int i = 0; i < anzahl; ++i) {
            ids.append(quelle(QStringLiteral("N%1").arg(i), QStringLiteral("https://a.test/%1").arg(i)));
            felder.append(feld(ids.last(), s("Preis"), true, 2.49, s("2,49")));
        }
        steuerung->abfragen();
        for (int i = 0; i < anzahl; ++i) ergebnis(ids[i], Json::array({feldergebnis(felder[i], 3.99)}));
        QCOMPARE(int(steuerung->stand()._pruefliste.size()), anzahl);
        setzen("DELETE FROM artikel WHERE id = ?", {ids[1]});
        ende();
        QCOMPARE(antworten->gefragt().size(), 1);
        const auto& box = antworten->gefragt().at(0);
        QCOMPARE(box.meldungsart, rueckfrage::Art::warnung);
        QCOMPARE(box.titel, s("Auffällige Preise"));
        QStringList zeilen;
        for (int i = 0; i < 12; ++i)
            zeilen.append(QStringLiteral("  %1  –  Preis: 2,49 → 3,99 (60 %)").arg(i == 1 ? s("?") : QStringLiteral("N%1").arg(i)));
        QString soll = QStringLiteral("Bei %1 Artikeln hat sich der Preis stärker geändert als eingestellt:\n\n").arg(anzahl) +
                       zeilen.join(u'\n');
        if (anzahl == 13) soll += s("\n  … und 1 weitere");
        soll += s("\n\nHäufigste Ursache: Es wurde ein Grundpreis oder ein Aktionspreis gelesen statt des üblichen Preises.\n"
                  "Diese Artikel stehen als „auffällig“ in der Liste – bitte im Zweifel die Markierung prüfen.");
        QCOMPARE(box.text, soll);
        QVERIFY(meldung->text().contains(QStringLiteral("%1 auffällig").arg(anzahl)));
    }

    // Quiet mode: no box, and the quit is armed unless mail or waiting sources end the run.
    void leiser_lauf_data() {
        QTest::addColumn<bool>("mail_");
        QTest::addColumn<bool>("warteschlange");
        QTest::addColumn<QList<int>>("beenden");
        QTest::newRow("ohne mail") << false << false << QList<int>{1500};
        QTest::newRow("mit mail") << true << false << QList<int>{};
        QTest::newRow("wartende quellen") << false << true << QList<int>{};
    }
    void leiser_lauf() {
        QFETCH(bool, mail_);
        QFETCH(bool, warteschlange);
        QFETCH(QList<int>, beenden);
        still = true;
        fertig_beenden = true;
        mail = mail_;
        neu_anbinden();
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        const qint64 pa = feld(a, s("Preis"), true, 2.49, s("2,49"));
        steuerung->abfragen(true, true);
        ergebnis(a, Json::array({feldergebnis(pa, 3.99)}));
        if (warteschlange) steuerung->_marktzuordnung_gespeichert(a);
        uhr->zuruecksetzen_protokoll();
        ende();
        QCOMPARE(antworten->gefragt().size(), 0);
        QCOMPARE(beenden_ms, beenden);
        QCOMPARE(uhr->registrierte(), warteschlange ? QList<int>{0} : QList<int>{});
        uhr->vorspulen(0);
        QCOMPARE(int(werte.size()), warteschlange ? 2 : 1);
    }

    // The data folder's run lock: a run of another process on the same data (here another
    // holder of the lock) keeps this one from starting, in the window and in a quiet start;
    // a run holds the lock until its end.
    void laufsperre_data() {
        QTest::addColumn<bool>("still_");
        QTest::newRow("fenster") << false;
        QTest::newRow("still") << true;
    }
    void laufsperre() {
        QFETCH(bool, still_);
        still = still_;
        neu_anbinden();
        quelle(s("A1"), s("https://a.test/1"));
        plattform::Laufsperre fremd(QFileInfo(db->pfad).absolutePath());
        QVERIFY(fremd.nehmen());
        steuerung->abfragen(true, still_);
        QVERIFY(werte.empty());
        QVERIFY(!steuerung->laeuft());
        QVERIFY(meldung->text().startsWith(s("Ein anderer Kelvaro-Prozess fragt gerade Preise")));
        QVERIFY(btn_einstellungen->isEnabled());

        fremd.freigeben();
        steuerung->abfragen(true, still_);
        QCOMPARE(int(werte.size()), 1);
        QVERIFY(!fremd.nehmen());
        ende();
        QVERIFY(fremd.nehmen());
        fremd.freigeben();
    }

    // A start that fails after the lock was taken gives it back.
    void laufsperre_nach_fehlstart() {
        quelle(s("A1"), s("https://a.test/1"));
        steuerung->lauferzeuger_setzen([](const Laufwerte&, QObject*) -> lauf::Abfragelauf* { return nullptr; });
        steuerung->abfragen(true, false);
        QVERIFY(!steuerung->laeuft());
        plattform::Laufsperre fremd(QFileInfo(db->pfad).absolutePath());
        QVERIFY(fremd.nehmen());
    }

    // Every reading a quiet run cannot store goes to its log, and a quiet run that stored
    // none of them ends with code 1.
    void leiser_lauf_ohne_speichern_data() {
        QTest::addColumn<int>("scheitern");  // of two sources
        QTest::addColumn<int>("code");
        QTest::newRow("alles gespeichert") << 0 << 0;
        QTest::newRow("eines verloren") << 1 << 0;
        QTest::newRow("nichts gespeichert") << 2 << 1;
    }
    void leiser_lauf_ohne_speichern() {
        QFETCH(int, scheitern);
        QFETCH(int, code);
        still = true;
        fertig_beenden = true;
        neu_anbinden();
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        const qint64 b = quelle(s("B1"), s("https://b.test/1"));
        const qint64 pa = feld(a, s("Preis"), true, 2.49, s("2,49"));
        const qint64 pb = feld(b, s("Preis"), true, 5.49, s("5,49"));
        steuerung->abfragen(true, true);
        // A full disk, as SQLite reports it, for the first `scheitern` sources.
        const qint64 grenze = scheitern == 0 ? 0 : (scheitern == 1 ? std::min(a, b) : std::max(a, b));
        db->con.ausfuehren(QStringLiteral("CREATE TRIGGER voll BEFORE UPDATE ON artikel WHEN OLD.id <= %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                               .arg(grenze));
        db->con.commit();
        ergebnis(a, Json::array({feldergebnis(pa, 3.99)}));
        ergebnis(b, Json::array({feldergebnis(pb, 6.99)}));
        ende();
        QCOMPARE(beenden_ms, QList<int>{1500});
        QCOMPARE(beenden_codes, QList<int>{code});
        const QStringList verloren = fehler.filter(s("nicht gespeichert: "));
        QCOMPARE(verloren.size(), scheitern);
        for (const QString& zeile : verloren) QVERIFY2(zeile.contains(s("disk is full")), qPrintable(zeile));
        QCOMPARE(fehler.filter(s("Kein Ergebnis dieses Laufs wurde gespeichert (2 nicht gespeichert).")).size(),
                 code);
    }

    // A failing step is reported and the others still run; the quiet run still quits.
    void fehler_im_schritt() {
        fertig_beenden = true;
        neu_anbinden();
        const qint64 a = quelle(s("A1"), s("https://a.test/1"));
        vor_dem_fehler = [] { throw basis::Laufzeitfehler(QStringLiteral("Bericht kaputt")); };
        steuerung->abfragen(true, false, QList<qint64>{a});
        ergebnis(a, Json::array());
        setzen("UPDATE artikel SET letzter_status = 'Timeout'");
        ende();
        QCOMPARE(fehler.size(), 1);
        QVERIFY(fehler[0].contains(s("Bericht kaputt")));
        QCOMPARE(protokoll.filter(QRegularExpression(QStringLiteral("^(bericht|export|mail|sicherung)$"))),
                 (QStringList{"bericht", "export", "mail", "sicherung"}));
        QCOMPARE(meldung->text(), s("Abfrage fertig – 1 mit Problemen, Ursachen: Laden/Netzwerk 1"));
        QCOMPARE(beenden_ms, QList<int>{1500});
        QVERIFY(btn_einstellungen->isEnabled());
    }

    // Access problems of the run go to their display after the run end has returned; the
    // tray tells of changes while the window is hidden.
    void zugang_und_ablage() {
        mit_ablage = true;
        const qint64 a = quelle(s("A1"), s("https://www.shop-a.test/1"));
        const qint64 pa = feld(a, s("Preis"), true, 2.0, s("2"));
        // A new price at a second retailer: the change the tray tells of.
        const qint64 b = quelle(s("B1"), s("https://www.shop-b.test/1"));
        const qint64 pb = feld(b, s("Preis"), true, 2.0, s("2"));
        setzen("UPDATE artikel SET geaendert = 1 WHERE id = ?", {a});
        steuerung->abfragen(true, false, QList<qint64>{a, b});
        Json seite = feldergebnis(0, std::nullopt);
        seite["feld_id"] = "__aktion__";
        seite["seitenstatus"] = "Anmeldung/Sitzung abgelaufen";
        ergebnis(a, Json::array({feldergebnis(pa, 2.0), seite}));
        ergebnis(b, Json::array({feldergebnis(pb, 2.5)}));
        QCOMPARE(steuerung->stand()._lauf_zugangsprobleme.anzahl(), 1);
        uhr->zuruecksetzen_protokoll();
        ende();
        QCOMPARE(ablage->nachrichten, QStringList{s("Kelvaro|1 Artikel mit geändertem Wert|8000")});
        QCOMPARE(uhr->registrierte(), QList<int>{0});

        // A visible window gets no tray message.
        ablage->nachrichten.clear();
        fenster->show();
        steuerung->abfragen(true, false, QList<qint64>{a}, true);
        ende();
        QVERIFY(ablage->nachrichten.isEmpty());
        fenster->hide();
    }
};

QTEST_MAIN(TestLaufsteuerung)
#include "test_laufsteuerung.moc"
