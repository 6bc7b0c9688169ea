#include "browser/shops.h"

#include "basis/fehler.h"
#include "basis/uhr.h"
#include "basis/url.h"
#include "browser/cookies.h"
#include "browser/warten.h"
#include "db/verbindung.h"
#include "sprache/sprache.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <algorithm>
#include <set>
#include <tuple>

namespace browser {

namespace {

// Counts per domain in the order the domains were first met.
class Zaehler {
public:
    void zaehlen(QStringView host, qint64 anzahl = 1) {
        const QString domain = basis::cookie_ziel(host);
        if (domain.isEmpty() || anzahl <= 0) return;
        for (auto& [d, n] : liste_)
            if (d == domain) {
                n += anzahl;
                return;
            }
        liste_.emplace_back(domain, anzahl);
    }
    bool leer() const { return liste_.empty(); }
    Shopliste ergebnis() const {
        Shopliste sortiert = liste_;
        std::stable_sort(sortiert.begin(), sortiert.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        return sortiert;
    }

private:
    Shopliste liste_;
};

}  // namespace

namespace {

using Gemeldet = Folgekarte<Cookieschluessel, bool>;

// The list from the profile's mirror and what the store reported, each cookie once; the
// profile's cookie file when both are empty.
Shopliste auswerten(const QString& name, const Gemeldet& gemeldet) {
    // The engine answers a load request of a store only once; after that the mirror, which
    // follows every change of the store, holds what the store would report.
    Zaehler zaehler;
    std::set<Cookieschluessel> gezaehlt;
    const auto zaehlen = [&](const Cookieschluessel& schluessel) {
        if (gezaehlt.insert(schluessel).second) zaehler.zaehlen(std::get<0>(schluessel));
    };
    if (const std::shared_ptr<Cookieobjekte> spiegel = cookieobjekte_von(name))
        for (const auto& [schluessel, cookie] : *spiegel) zaehlen(schluessel);
    for (const auto& [schluessel, ja] : gemeldet) zaehlen(schluessel);
    if (!zaehler.leer()) return zaehler.ergebnis();
    return detail::shops_aus_datei(name);
}

// Collects what the store reports into `gemeldet` for as long as `sammler` lives.
void mithoeren(QWebEngineCookieStore* speicher, QObject* sammler, const std::shared_ptr<Gemeldet>& gemeldet) {
    // Each cookie counts once, by the mirror's key: the store reports a cookie again on a
    // load request and once more when a page sets it meanwhile.
    QObject::connect(speicher, &QWebEngineCookieStore::cookieAdded, sammler,
                     [gemeldet](const QNetworkCookie& cookie) { gemeldet->setzen(cookieschluessel(cookie), true); });
    speicher->loadAllCookies();
}

}  // namespace

Shopliste gespeicherte_shops(const QString& name, double wartezeit_ms) {
    QPointer<QWebEngineCookieStore> speicher = profil(name)->cookieStore();
    const auto gemeldet = std::make_shared<Gemeldet>();
    if (speicher) {
        QEventLoop schleife;
        mithoeren(speicher.data(), &schleife, gemeldet);
        basis::einmal(wartezeit(wartezeit_ms, 200), &schleife, [&schleife] { schleife.quit(); });
        schleife.exec();
    }
    return auswerten(name, *gemeldet);
}

void gespeicherte_shops_lesen(const QString& name, QObject* kontext, std::function<void(const Shopliste&)> antwort,
                              double wartezeit_ms) {
    QPointer<QWebEngineCookieStore> speicher = profil(name)->cookieStore();
    const auto gemeldet = std::make_shared<Gemeldet>();
    // The collector dies with `kontext`, and with it the connection and the pending answer.
    auto* sammler = new QObject(kontext);
    if (speicher) mithoeren(speicher.data(), sammler, gemeldet);
    basis::einmal(wartezeit(wartezeit_ms, 200), sammler, [sammler, name, gemeldet, antwort = std::move(antwort)] {
        sammler->deleteLater();
        Shopliste liste;
        try {
            liste = auswerten(name, *gemeldet);
        } catch (const std::exception&) {
            // A cookie file that cannot be read counts as no stored shops.
        }
        antwort(liste);
    });
}

bool shop_eingerichtet(const QString& domain, const QString& name, const std::optional<Shopliste>& shops) {
    const QString gesucht = basis::cookie_ziel(domain);
    if (gesucht.isEmpty()) return false;
    const Shopliste liste = shops ? *shops : gespeicherte_shops(name);
    // Host labels decide, never letters: the shop's own domain, its sub-domains, and a parent
    // domain whose cookies the shop's pages receive.
    qint64 summe = 0;
    for (const auto& [d, n] : liste)
        if (basis::host_gehoert_zu(d, gesucht) || basis::host_gehoert_zu(gesucht, d)) summe += n;
    return summe >= 3;
}

namespace detail {

Shopliste shops_aus_datei(const QString& name) {
    const QString quelle = QDir(speicherort(name)).filePath(QStringLiteral("Cookies"));
    if (!QFileInfo::exists(quelle) && !QFileInfo(quelle).isSymLink()) return {};
    // The engine may be writing its file: only a private copy is ever opened.
    QTemporaryDir kopie(QDir(QDir::tempPath()).filePath(QStringLiteral("hv_cookies_XXXXXX")));
    if (!kopie.isValid())
        throw basis::Laufzeitfehler(sprache::t("Für die Cookie-Datei lässt sich kein temporärer Ordner anlegen: {grund}",
                                               {{u"grund", kopie.errorString()}}));
    const QString ziel = kopie.filePath(QStringLiteral("Cookies"));
    Zaehler zaehler;
    try {
        if (!QFile::copy(quelle, ziel)) return {};
        for (const char* endung : {"-journal", "-wal", "-shm"}) {
            const QString neben = quelle + QLatin1String(endung);
            if (QFileInfo::exists(neben) && !QFile::copy(neben, ziel + QLatin1String(endung))) return {};
        }
        std::vector<db::Zeile> zeilen;
        {
            db::Verbindung verbindung = db::Verbindung::nur_lesen(ziel);
            zeilen = verbindung.abfrage(u"SELECT host_key, COUNT(*) FROM cookies GROUP BY host_key");
            verbindung.schliessen();
        }
        for (const db::Zeile& zeile : zeilen) {
            const db::Wert& host = zeile.wert(0);
            zaehler.zaehlen(db::ist_null(host) ? QString() : db::als_text(host), db::als_ganz(zeile.wert(1)).value_or(0));
        }
    } catch (const std::exception&) {
        // A locked file, a copy that is no database, a missing table: nothing to report.
        return {};
    }
    return zaehler.ergebnis();
}

}  // namespace detail

}  // namespace browser
