// The download of the catalogue. This file alone sees the build's address and key.
#include "shopregeln/shopregeln.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "http/http.h"
#include "sprache/sprache.h"

#include <algorithm>
#include <string_view>

#ifndef KELVARO_UPDATE_PUBKEY_HEX
#error "KELVARO_UPDATE_PUBKEY_HEX must come from the build"
#endif
#ifndef KELVARO_SERVER_URL
#error "KELVARO_SERVER_URL must come from the build"
#endif

namespace shopregeln {

QString SERVER_URL() { return QStringLiteral(KELVARO_SERVER_URL); }

QString UPDATE_PUBKEY_HEX() { return QStringLiteral(KELVARO_UPDATE_PUBKEY_HEX); }

QString url(const QString& basis) {
    QString anfang = basis;
    while (anfang.endsWith(QLatin1Char('/'))) anfang.chop(1);
    return anfang + QStringLiteral("/v1/shop-regeln");
}

std::optional<basis::Json> laden(const Quelle& quelle) {
    http::Anfrage anfrage;
    anfrage.url = url(quelle.basis);
    anfrage.kopf = {{QStringLiteral("Accept"), QStringLiteral("application/json")},
                    {QStringLiteral("Cache-Control"), QStringLiteral("no-cache")},
                    {QStringLiteral("User-Agent"), basis::PROGRAMM + QLatin1Char('/') + basis::VERSION}};
    // One byte beyond the cap tells a body that is too large from one that just fits.
    anfrage.max_bytes = MAX_BYTES + 1;
    anfrage.verbinden_s = std::max(1, (quelle.zeitlimit_ms + 999) / 1000);
    anfrage.gesamt_ms = quelle.zeitlimit_ms;
    anfrage.langsam_s = 0;
    // The catalogue decides what the retailer searches open: it comes over https or not at all.
    anfrage.nur_https = true;

    http::Antwort antwort;
    try {
        antwort = http::abrufen(anfrage);
    } catch (const http::Statusfehler& f) {
        if (f.status == 404) return std::nullopt;  // nothing published
        throw basis::Laufzeitfehler(
            sprache::t("Händler-Regelserver antwortet mit Fehler {status}.", {{u"status", QString::number(f.status)}}));
    } catch (const basis::Laufzeitfehler&) {
        throw basis::Laufzeitfehler(sprache::t("Händler-Regelserver ist nicht erreichbar."));
    }

    if (antwort.gekappt || antwort.koerper.size() > MAX_BYTES)
        throw basis::Eingabefehler(sprache::t("Händler-Regelkatalog ist unerwartet groß."));

    basis::JsonLesen lesen;
    lesen.bom_ablehnen = true;
    const std::optional<basis::Json> daten =
        basis::json_versuchen(std::string_view(antwort.koerper.constData(), size_t(antwort.koerper.size())), lesen);
    if (!daten) throw basis::Eingabefehler(sprache::t("Händler-Regelkatalog ist kein gültiges JSON."));
    return dokument_pruefen(*daten, quelle.schluessel_hex);
}

}  // namespace shopregeln
