#pragma once
// The update road against the local test web: a document service at https://dienste.test that
// offers a manifest signed with the test's own key and the installer file it names, the jobs'
// services pointed there, a database in the test's data folder, scripted prompts, and the
// update component over a plain window with a stand-in for the running price run.
#include "kern/shopregeln/test_shopregeln_signatur.h"

#include "auftraege/auftraege.h"
#include "basis/programm.h"
#include "bib/antworten.h"
#include "bib/netzweb.h"
#include "db/datenbank.h"
#include "plattform/update.h"
#include "serverdienste/aktualisierung.h"
#include "updater/herunterladen.h"
#include "updater/updater.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <mutex>

namespace updatetest {

inline const QString HOST = QStringLiteral("dienste.test");
inline const QString MANIFEST_PFAD = QStringLiteral("/v1/update/manifest");
inline QString datei_name() { return QStringLiteral("Kelvaro-99.0.0") + plattform::update_endung(); }
inline QString datei_pfad() { return QStringLiteral("/v1/update/datei/") + datei_name(); }

inline QByteArray inhalt(qint64 laenge) {
    QByteArray b(laenge, Qt::Uninitialized);
    for (qint64 i = 0; i < laenge; ++i) b[i] = char((i * 13 + i / 97) & 0xff);
    return b;
}

class Umfeld {
public:
    Umfeld() {
        // The test web's proxy only: the build's proxy variables would catch its requests.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) qunsetenv(name);
        auftraege::netz_vorbereiten();
        netz.web.handler(HOST, MANIFEST_PFAD, [this](const testbib::Anfrage&) {
            std::lock_guard<std::mutex> g(sperre_);
            return manifest_antwort_;
        });
        netz.web.handler(HOST, datei_pfad(), [this](const testbib::Anfrage&) {
            std::lock_guard<std::mutex> g(sperre_);
            return datei_antwort_;
        });
        const QString schluessel = paar.oeffentlich_hex();
        auftraege::auftragsdienste().manifest_laden = [schluessel] {
            updater::Quelle q;
            q.url = QStringLiteral("https://") + HOST + MANIFEST_PFAD;
            q.schluessel_hex = schluessel;
            q.zeitlimit_ms = 10000;
            return updater::manifest_laden(q);
        };
        auftraege::auftragsdienste().herunterladen = [schluessel](const basis::Json& m, const std::function<void(qint64, qint64)>& melden) {
            const updater::Manifest g = updater::manifest_lesen(updater::manifest_pruefen(m, schluessel));
            updater::Ladequelle q;
            q.basis = QStringLiteral("https://") + HOST;
            return updater::herunterladen({g.datei, g.url, g.groesse, g.sha256}, melden, q);
        };
        datenbank = std::make_unique<db::Datenbank>();
        fenster = std::make_unique<QWidget>();
        fenster->show();
        serverdienste::Aktualisierung::Anbindung a;
        a.fenster = fenster.get();
        a.db = datenbank.get();
        a.lauf_aktiv = [this] { return lauf_aktiv ? lauf_aktiv() : false; };
        a.erzwungen_beenden = [this] { ++beendet_erzwungen; };
        a.konfig_schluessel = paar.oeffentlich_hex();
        dienst = std::make_unique<serverdienste::Aktualisierung>(std::move(a));
    }
    ~Umfeld() {
        // Jobs still under way finish against this test web, and their reports are dropped.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        dienst.reset();
        auftraege::auftragsdienste() = auftraege::standard_auftragsdienste();
    }

    // Offers a signed manifest for `version` with the notes `hinweise` and the file `datei`
    // (the answer for the file is the file as signed unless datei_antworten changes it).
    void anbieten(const QString& version, const QString& hinweise = QString(), const QByteArray& datei = inhalt(300000)) {
        basis::Json m{{"schema", 1},
                      {"produkt", "Kelvaro"},
                      {"kanal", "stabil"},
                      {"version", version.toStdString()},
                      {"datei", datei_name().toStdString()},
                      {"url", datei_pfad().toStdString()},
                      {"groesse", datei.size()},
                      {"sha256", QCryptographicHash::hash(datei, QCryptographicHash::Sha256).toHex().toStdString()},
                      {"hinweise", hinweise.toStdString()},
                      {"datum", "2026-12-01"},
                      {"signatur", ""}};
        manifest_antworten(testbib::Antwort::json(QByteArray::fromStdString(paar.signiert(m).dump())));
        testbib::Antwort a;
        a.koerper = datei;
        a.kopf.setzen(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream"));
        datei_antworten(a);
    }
    void manifest_antworten(const testbib::Antwort& a) {
        std::lock_guard<std::mutex> g(sperre_);
        manifest_antwort_ = a;
    }
    void datei_antworten(const testbib::Antwort& a) {
        std::lock_guard<std::mutex> g(sperre_);
        datei_antwort_ = a;
    }
    // Holds the next answers of the manifest (or the file) at a gate until the test opens it.
    std::shared_ptr<testbib::Tor> manifest_anhalten() {
        auto tor = std::make_shared<testbib::Tor>();
        std::lock_guard<std::mutex> g(sperre_);
        manifest_antwort_.tor = tor;
        return tor;
    }
    std::shared_ptr<testbib::Tor> datei_anhalten() {
        auto tor = std::make_shared<testbib::Tor>();
        std::lock_guard<std::mutex> g(sperre_);
        datei_antwort_.tor = tor;
        return tor;
    }

    int manifest_abrufe() { return netz.web.anzahl(HOST, MANIFEST_PFAD); }
    int datei_abrufe() { return netz.web.anzahl(HOST, datei_pfad()); }

    // Waits until the road is at rest again (or the installer was started); false on time-out.
    bool ende_abwarten(int ms = 20000) {
        return QTest::qWaitFor([this] { return dienst->zustand() == serverdienste::Aktualisierung::Zustand::bereit; }, ms);
    }

    // The titles of the prompts asked so far.
    QStringList titel() const {
        QStringList t;
        for (const auto& g : antworten.gefragt()) t << g.titel;
        return t;
    }
    bool gefragt(const QString& titel) const { return this->titel().contains(titel); }

    testbib::Netzweb netz;
    testregeln::Schluesselpaar paar;
    testbib::Antworten antworten;
    std::unique_ptr<db::Datenbank> datenbank;
    std::unique_ptr<QWidget> fenster;
    std::unique_ptr<serverdienste::Aktualisierung> dienst;
    // The stand-in for the main window's running price run; none by default.
    std::function<bool()> lauf_aktiv;
    int beendet_erzwungen = 0;

private:
    std::mutex sperre_;
    testbib::Antwort manifest_antwort_ = testbib::Antwort::status_nur(404);
    testbib::Antwort datei_antwort_ = testbib::Antwort::status_nur(404);
};

}  // namespace updatetest
