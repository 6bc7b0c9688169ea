#include "produktsuche/produktsuche.h"

#include "basis/fehler.h"
#include "basis/fremdhosts.h"
#include "basis/text.h"
#include "basis/url.h"
#include "http/http.h"
#include "matcher/passung.h"
#include "produktsuche/strukturdaten.h"
#include "sprache/sprache.h"
#include "websuche/websuche.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace produktsuche {

namespace {

const QString UA = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Safari/537.36");

constexpr int SUCHMASCHINE_S = 10;

QString text_von(const basis::Json& satz, const char* schluessel) {
    const auto it = satz.find(schluessel);
    return it != satz.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<double> preis_von(const basis::Json& satz) {
    const auto it = satz.find("preis");
    if (it == satz.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// Candidates come from an outside page: a page on this machine or an address by number is
// never a retailer's product page.
bool oertlich(const QString& url) {
    const QString host = QUrl(url).host().toLower();
    QHostAddress adresse;
    return basis::host_oertlich_oder_ip(host) || adresse.setAddress(host);
}

}  // namespace

const QList<QPair<QString, QString>> KOPF = {
    {QStringLiteral("User-Agent"), UA},
    {QStringLiteral("Accept-Language"), QStringLiteral("de-DE,de;q=0.9,en;q=0.5")},
    {QStringLiteral("Accept"), QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8")},
    {QStringLiteral("sec-ch-ua"),
     QStringLiteral("\"Chromium\";v=\"122\", \"Not(A:Brand\";v=\"24\", \"Google Chrome\";v=\"122\"")},
    {QStringLiteral("sec-ch-ua-mobile"), QStringLiteral("?0")},
    {QStringLiteral("sec-ch-ua-platform"), QStringLiteral("\"Windows\"")},
    {QStringLiteral("Sec-Fetch-Dest"), QStringLiteral("document")},
    {QStringLiteral("Sec-Fetch-Mode"), QStringLiteral("navigate")},
    {QStringLiteral("Sec-Fetch-Site"), QStringLiteral("none")},
    {QStringLiteral("Sec-Fetch-User"), QStringLiteral("?1")},
};

QString _host_schluessel(const QString& url) {
    return QUrl(url).host().toLower().remove(QStringLiteral("www."));
}

QString _holen(const QString& url, int timeout) {
    http::Anfrage anfrage;
    anfrage.url = url;
    anfrage.kopf = KOPF;
    anfrage.max_bytes = MAX_BYTES;
    anfrage.entpacken = false;
    // The time-out bounds each step; the whole transfer gets a generous cap of its own, so a
    // server sending a byte now and then cannot hold a worker for ever.
    anfrage.verbinden_s = timeout;
    anfrage.langsam_s = timeout;
    anfrage.gesamt_ms = 5 * timeout * 1000;
    // An outside page may redirect anywhere: each hop is held to the rule of the first address.
    anfrage.ziel_erlaubt = [](const QString& ziel) { return !oertlich(ziel); };
    // ... and so is every name that leads to this machine or the local network.
    anfrage.nie_oertlich = true;
    return http::abrufen(anfrage).text();
}

QStringList kandidaten(const QString& begriff, const QString& shop, int limit, int je_haendler) {
    QString anfrage = basis::trimmen(begriff);
    if (!shop.isEmpty()) anfrage += QStringLiteral(" site:") + shop;
    const QString adresse = QStringLiteral("https://") + basis::fremdhosts::DUCKDUCKGO_HTML.toString() +
                            QStringLiteral("/html/?q=") + basis::form_kodieren(anfrage) + QStringLiteral("&kl=de-de");
    QString seite;
    try {
        seite = _holen(adresse, SUCHMASCHINE_S);
    } catch (const basis::Laufzeitfehler&) {
        return {};
    }
    static const QRegularExpression UDDG(QStringLiteral("uddg=([^&\"']+)"));
    QStringList liste;
    std::map<QString, int> je_host;
    for (auto it = UDDG.globalMatch(seite); it.hasNext() && liste.size() < limit;) {
        // Percent-decoding only: a "+" stays as it stands.
        QString ziel = it.next().captured(1);
        ziel.replace(QLatin1Char('+'), QStringLiteral("%2B"));
        ziel = basis::form_dekodieren(ziel);
        if (!websuche::brauchbar(ziel) || oertlich(ziel) || liste.contains(ziel)) continue;
        int& zahl = je_host[_host_schluessel(ziel)];
        if (zahl >= je_haendler) continue;
        ++zahl;
        liste << ziel;
    }
    return liste;
}

std::optional<basis::Json> _einen_holen(const QString& url, int timeout) {
    QString seite;
    try {
        seite = _holen(url, timeout);
    } catch (const basis::Laufzeitfehler&) {
        return std::nullopt;
    }
    std::optional<basis::Json> satz = produkt_aus_jsonld(seite);
    if (!satz) satz = produkt_aus_meta(seite);
    if (!satz) return std::nullopt;
    (*satz)["url"] = url.toStdString();
    (*satz)["shop"] = _host_schluessel(url).toStdString();
    return satz;
}

namespace {

// Reads the candidate pages with `worker` threads, in candidate order, and gives back the
// records with a title as they finished, until `abbruch` says stop.
std::vector<basis::Json> _seiten_holen(const QStringList& adressen, int timeout, int worker,
                                       const std::function<bool()>& abbruch) {
    std::vector<basis::Json> gesammelt;
    // A small pool: jobs start in candidate order, results are handed back as they finish.
    std::mutex sperre;
    std::condition_variable fertig_signal;
    std::deque<std::optional<basis::Json>> fertig;
    qsizetype naechster = 0;
    std::vector<std::thread> faeden;
    // However this function is left (a stop, a throwing stop check), no further page is started
    // and every worker is joined: a joinable thread left behind would end the program.
    struct Abschluss {
        std::mutex& sperre;
        qsizetype& naechster;
        const qsizetype ende;
        std::vector<std::thread>& faeden;
        ~Abschluss() {
            {
                std::lock_guard halten(sperre);
                naechster = ende;
            }
            for (std::thread& faden : faeden)
                if (faden.joinable()) faden.join();
        }
    } abschluss{sperre, naechster, adressen.size(), faeden};
    const int anzahl = std::min<qsizetype>(worker, adressen.size());
    for (int i = 0; i < anzahl; ++i)
        faeden.emplace_back([&] {
            for (;;) {
                qsizetype nummer;
                {
                    std::lock_guard halten(sperre);
                    if (naechster >= adressen.size()) return;
                    nummer = naechster++;
                }
                std::optional<basis::Json> satz;
                try {
                    satz = _einen_holen(adressen[nummer], timeout);
                } catch (...) {
                    // Whatever goes wrong inside one page costs that page its record only.
                }
                std::lock_guard halten(sperre);
                fertig.push_back(std::move(satz));
                fertig_signal.notify_one();
            }
        });

    for (qsizetype abgeholt = 0; abgeholt < adressen.size(); ++abgeholt) {
        std::optional<basis::Json> satz;
        {
            std::unique_lock warten(sperre);
            fertig_signal.wait(warten, [&] { return !fertig.empty(); });
            satz = std::move(fertig.front());
            fertig.pop_front();
        }
        if (abbruch && abbruch()) break;
        if (satz && !text_von(*satz, "titel").isEmpty()) gesammelt.push_back(std::move(*satz));
    }
    return gesammelt;
}

}  // namespace

basis::Json suche(const QString& begriff, const QString& shop, int max_treffer, int timeout, int worker,
                  int mindest_pg, const std::function<bool()>& abbruch) {
    if (worker < 1) throw basis::Eingabefehler(sprache::t("Die Produktsuche braucht mindestens einen Arbeitsfaden."));
    const QString term = basis::trimmen(begriff);
    basis::Json ergebnis = basis::Json::array();
    if (term.isEmpty()) return ergebnis;
    const QStringList adressen = kandidaten(term, shop, max_treffer + 12);
    if (adressen.isEmpty()) return ergebnis;

    std::vector<basis::Json> gesammelt = _seiten_holen(adressen, timeout, worker, abbruch);

    std::vector<basis::Json> passend;
    for (basis::Json& satz : gesammelt) {
        const QString titel = text_von(satz, "titel");
        const int pg = matcher::passgenauigkeit_text(term, titel, titel);
        if (pg < mindest_pg) continue;
        satz["passgenauigkeit"] = pg;
        passend.push_back(std::move(satz));
    }
    std::stable_sort(passend.begin(), passend.end(), [](const basis::Json& a, const basis::Json& b) {
        const int pa = a["passgenauigkeit"].get<int>();
        const int pb = b["passgenauigkeit"].get<int>();
        if (pa != pb) return pa > pb;
        const std::optional<double> ka = preis_von(a);
        const std::optional<double> kb = preis_von(b);
        if (ka.has_value() != kb.has_value()) return ka.has_value();
        return ka && kb && *ka < *kb;
    });
    for (qsizetype i = 0; i < std::min<qsizetype>(max_treffer, qsizetype(passend.size())); ++i)
        ergebnis.push_back(std::move(passend[size_t(i)]));
    return ergebnis;
}

}  // namespace produktsuche
