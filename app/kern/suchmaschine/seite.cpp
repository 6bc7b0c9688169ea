#include "suchmaschine/seite.h"

#include "auftraege/ausgang.h"
#include "basis/fehler.h"
#include "basis/url.h"
#include "http/http.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace suchmaschine {

const QString _UA = QStringLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Safari/537.36");

const Paare _BASIS_KOPF = {
    {QStringLiteral("User-Agent"), _UA},
    {QStringLiteral("Accept"),
     QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8")},
    {QStringLiteral("Accept-Language"), QStringLiteral("de-DE,de;q=0.9,en;q=0.5")},
    {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate")},
    {QStringLiteral("Connection"), QStringLiteral("keep-alive")},
    {QStringLiteral("Upgrade-Insecure-Requests"), QStringLiteral("1")},
    {QStringLiteral("sec-ch-ua"),
     QStringLiteral("\"Chromium\";v=\"122\", \"Not(A:Brand\";v=\"24\", \"Google Chrome\";v=\"122\"")},
    {QStringLiteral("sec-ch-ua-mobile"), QStringLiteral("?0")},
    {QStringLiteral("sec-ch-ua-platform"), QStringLiteral("\"Windows\"")},
    {QStringLiteral("Sec-Fetch-Dest"), QStringLiteral("document")},
    {QStringLiteral("Sec-Fetch-Mode"), QStringLiteral("navigate")},
    {QStringLiteral("Sec-Fetch-Site"), QStringLiteral("none")},
    {QStringLiteral("Sec-Fetch-User"), QStringLiteral("?1")},
};

const Paare ALLGEMEINE_ZUSTIMMUNG = {
    {QStringLiteral("OptanonAlertBoxClosed"), QStringLiteral("2024-01-01T00:00:00.000Z")},
    {QStringLiteral("OptanonConsent"),
     QStringLiteral("isGpcEnabled=0&datestamp=Mon+Jan+01+2024&version=6.0.0&groups=C0001:1,C0002:1,C0003:1,C0004:1")},
    {QStringLiteral("CookieConsent"),
     QStringLiteral("{stamp:'-',necessary:true,preferences:true,statistics:true,marketing:true}")},
    {QStringLiteral("cookie_consent"), QStringLiteral("accepted")},
    {QStringLiteral("cookieconsent_status"), QStringLiteral("allow")},
    {QStringLiteral("consent"), QStringLiteral("true")},
    {QStringLiteral("gdpr"), QStringLiteral("1")},
    {QStringLiteral("eu_cookie"), QStringLiteral("1")},
};

namespace {

// The fetch threads of every holen_viele call; each call keeps at most its own `worker` fetches
// here at once, so the callers' bounds hold while no call has to wait for a pool to wind down.
auftraege::Eigenpool& abrufpool() {
    static auftraege::Eigenpool pool(64);
    return pool;
}

void setzen_oder_anhaengen(Paare& liste, const QString& name, const QString& wert, Qt::CaseSensitivity fall) {
    for (auto& [n, w] : liste) {
        if (n.compare(name, fall) == 0) {
            w = wert;
            return;
        }
    }
    liste.append({name, wert});
}

// Pages of the search come from outside: a redirect to this machine or a bare address is not
// followed, nor is such an address fetched.
bool ziel_erlaubt(const QString& adresse) { return !basis::host_oertlich_oder_ip(basis::url_host(adresse)); }

}  // namespace

QString _cookie_kopf(const Paare& cookies) { return http::cookie_kopf(cookies); }

QByteArray _entpacken(const QByteArray& rohdaten, const QString& kodierung_kopf) {
    try {
        return http::entpacken(rohdaten, kodierung_kopf, _MAX_BYTES);
    } catch (const basis::Laufzeitfehler&) {
        return rohdaten;  // damaged compressed data: the bytes as they came
    }
}

QString _dekodieren(const QByteArray& rohdaten, const QString& ladung_charset) {
    return http::text_dekodieren(rohdaten, ladung_charset);
}

std::optional<QString> holen(const QString& url, double timeout, const Paare& cookies, const Paare& kopf_extra,
                             bool mit_zustimmung, int versuche, const Abrufrahmen& rahmen) {
    std::optional<Abgeholt> seite = abholen(url, timeout, cookies, kopf_extra, mit_zustimmung, versuche, rahmen);
    if (!seite) return std::nullopt;
    return std::move(seite->text);
}

std::optional<Abgeholt> abholen(const QString& url, double timeout, const Paare& cookies, const Paare& kopf_extra,
                                bool mit_zustimmung, int versuche, const Abrufrahmen& rahmen) {
    if (!ziel_erlaubt(url)) return std::nullopt;
    Paare kopf = _BASIS_KOPF;
    for (const auto& [name, wert] : kopf_extra) setzen_oder_anhaengen(kopf, name, wert, Qt::CaseInsensitive);

    Paare keks;
    if (mit_zustimmung) keks = ALLGEMEINE_ZUSTIMMUNG;
    const bool eigene_erlaubt =
        rahmen.cookie_domain.isEmpty() || basis::host_gehoert_zu(basis::url_host(url), rahmen.cookie_domain);
    if (eigene_erlaubt)
        for (const auto& [name, wert] : cookies) setzen_oder_anhaengen(keks, name, wert, Qt::CaseSensitive);
    const QString keks_text = _cookie_kopf(keks);
    if (!keks_text.isEmpty()) {
        kopf.removeIf([](const QPair<QString, QString>& z) {
            return z.first.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0;
        });
        kopf.append({QStringLiteral("Cookie"), keks_text});
    }

    // An hour is far beyond any page; the cap keeps the whole seconds in range.
    const double sekunden = std::isfinite(timeout) && timeout > 0 ? std::min(timeout, 3600.0) : _ZEITSPERRE;
    http::Anfrage anfrage;
    anfrage.url = url;
    anfrage.kopf = kopf;
    anfrage.max_bytes = _MAX_BYTES;
    anfrage.verbinden_s = std::max(1, int(std::ceil(sekunden)));
    anfrage.langsam_s = anfrage.verbinden_s;  // each wait for data
    anfrage.langsam_bytes = 1;
    anfrage.gesamt_ms = int(std::min(2.0 * sekunden + 5.0, 3600.0) * 1000.0);
    anfrage.entpacken = false;  // ours: a damaged body is kept as it came
    anfrage.versuche = std::max(1, versuche);
    anfrage.abbruch = rahmen.abbruch;
    anfrage.ziel_erlaubt = ziel_erlaubt;
    anfrage.nie_oertlich = true;
    try {
        const http::Antwort antwort = http::abrufen(anfrage);
        const QByteArray koerper =
            _entpacken(antwort.koerper, antwort.kopfwert(QStringLiteral("Content-Encoding")).value_or(QString()));
        return Abgeholt{_dekodieren(koerper, http::zeichensatz(antwort.kopfwert(QStringLiteral("Content-Type")))),
                        antwort.url.isEmpty() ? url : antwort.url};
    } catch (const basis::Laufzeitfehler&) {
        return std::nullopt;  // what the caller makes of no page is its own matter
    }
}

void Seiten::setzen(const QString& url, const QString& text, const QString& endadresse) {
    if (endadresse.isEmpty() || endadresse == url)
        endadressen_.remove(url);
    else
        endadressen_.insert(url, endadresse);
    for (auto& [u, t] : eintraege_) {
        if (u == url) {
            t = text;
            return;
        }
    }
    eintraege_.append({url, text});
}

QString Seiten::endadresse(const QString& url) const { return endadressen_.value(url, url); }

std::optional<QString> Seiten::wert(const QString& url) const {
    for (const auto& [u, t] : eintraege_)
        if (u == url) return t;
    return std::nullopt;
}

bool Seiten::enthaelt(const QString& url) const { return wert(url).has_value(); }

QStringList Seiten::adressen() const {
    QStringList liste;
    for (const auto& eintrag : eintraege_) liste << eintrag.first;
    return liste;
}

namespace {

// What the fetches of one call hand back; shared with every fetch, so a fetch that outlives the
// call still has somewhere to put its result.
struct Sammelstelle {
    std::mutex sperre;
    std::condition_variable signal;
    std::deque<std::pair<qsizetype, std::optional<Abgeholt>>> fertig;
    Abbruchflagge aufgegeben = std::make_shared<std::atomic<bool>>(false);

    void abgeben(qsizetype i, std::optional<Abgeholt> text) {
        {
            std::lock_guard<std::mutex> g(sperre);
            fertig.emplace_back(i, std::move(text));
        }
        signal.notify_one();
    }
};

}  // namespace

Seiten holen_viele(const QList<Auftrag>& auftraege, double timeout, int worker, const std::function<bool()>& abbruch,
                   std::optional<double> gesamt) {
    using Uhr = std::chrono::steady_clock;
    Seiten seiten;
    if (auftraege.isEmpty()) return seiten;
    const auto start = Uhr::now();
    double grenze_s = gesamt && *gesamt != 0 ? *gesamt : timeout * 2 + 5;
    if (std::isnan(grenze_s)) grenze_s = _ZEITSPERRE * 2 + 5;
    // A limit of years is no limit: the cap keeps the deadline in the clock's range, as the
    // run's own deadlines are kept.
    grenze_s = std::clamp(grenze_s, 0.1, 1e9);
    const auto frist = start + std::chrono::duration_cast<Uhr::duration>(std::chrono::duration<double>(grenze_s));
    if (worker < 1)
        throw basis::Eingabefehler(sprache::t("Für den Seitenabruf ist mindestens ein gleichzeitiger Abruf nötig."));

    const auto stelle = std::make_shared<Sammelstelle>();
    // However the wait ends, fetches still queued return at once and running ones stop.
    struct Aufgeben {
        Sammelstelle* s;
        ~Aufgeben() { s->aufgegeben->store(true); }
    } aufgeben{stelle.get()};

    qsizetype naechster = 0;
    const auto starten = [&] {
        const qsizetype i = naechster++;
        const Auftrag auftrag = auftraege[i];
        const bool angenommen = abrufpool().starten([stelle, i, auftrag, timeout] {
            if (stelle->aufgegeben->load()) return;
            std::optional<Abgeholt> text;
            try {
                text = abholen(auftrag.url, timeout, auftrag.cookies.value_or(Paare()), {}, true, 2,
                               {stelle->aufgegeben, auftrag.cookie_domain});
            } catch (...) {
                text.reset();  // a fetch that failed counts as no page
            }
            stelle->abgeben(i, std::move(text));
        });
        // The program is quitting: the page counts as not fetched.
        if (!angenommen) stelle->abgeben(i, std::nullopt);
    };
    while (naechster < auftraege.size() && naechster < worker) starten();

    const auto jetzt = Uhr::now();
    const auto warte_bis = std::max(frist, jetzt + std::chrono::milliseconds(100));
    for (qsizetype erhalten = 0; erhalten < auftraege.size();) {
        std::optional<std::pair<qsizetype, std::optional<Abgeholt>>> ergebnis;
        {
            // In short slices: a stop asked for while a server drips its answer ends the wait
            // at once, not at the fetch's own limit.
            std::unique_lock<std::mutex> g(stelle->sperre);
            const auto bis = std::min(warte_bis, Uhr::now() + std::chrono::milliseconds(_ABBRUCH_TAKT_MS));
            stelle->signal.wait_until(g, bis, [&] { return !stelle->fertig.empty(); });
            if (!stelle->fertig.empty()) {
                ergebnis = std::move(stelle->fertig.front());
                stelle->fertig.pop_front();
            }
        }
        if (!ergebnis) {
            if (Uhr::now() >= warte_bis) break;
            if (abbruch && abbruch()) break;
            // On the way out the fetches still queued are dropped and never answer.
            if (http::stopp_gesetzt()) break;
            continue;
        }
        ++erhalten;
        if (abbruch && abbruch()) break;
        const std::optional<Abgeholt>& seite = ergebnis->second;
        if (seite && !seite->text.isEmpty()) seiten.setzen(auftraege[ergebnis->first].url, seite->text, seite->adresse);
        if (naechster < auftraege.size()) starten();
    }
    return seiten;
}

}  // namespace suchmaschine
