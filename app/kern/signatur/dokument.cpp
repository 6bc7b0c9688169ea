/*
 * Fetches JSON documents over HTTP and checks their form and Ed25519 signature. A caller builds
 * the address and headers with dienst_url and dienst_kopf, and abrufen turns them into a capped
 * body. From that body json_lesen makes a JSON value, which dokument_signiert and the small form
 * checks then examine. Fetch failures leave as exceptions worded by the caller, while the later
 * steps answer with nullopt, false or a null value. The functions share no changing state.
 */
#include "signatur/dokument.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "signatur/signatur.h"

#include <algorithm>
#include <string_view>

namespace signatur {

QByteArray kanonisch(const basis::Json& daten) {
    return QByteArray::fromStdString(basis::json_text(daten, basis::JsonStil::kanonisch));
}

std::optional<QByteArray> b64url_lesen(QStringView text) {
    // Padded and unpadded forms stand for the same bytes.
    while (text.endsWith(QLatin1Char('='))) text.chop(1);
    return base64url_lesen(text);
}

bool dokument_signiert(const basis::Json& daten, QStringView schluessel_hex) {
    if (!daten.is_object()) return false;
    const auto it = daten.find("signatur");
    if (it == daten.end() || !it->is_string()) return false;
    const std::optional<QByteArray> schluessel = schluessel_aus_hex(schluessel_hex);
    if (!schluessel) return false;
    const std::optional<QByteArray> sig = b64url_lesen(QString::fromStdString(it->get<std::string>()));
    if (!sig) return false;
    // The signature cannot cover itself, so it is taken out of a copy; the caller's document keeps
    // it.
    basis::Json ohne = daten;
    ohne.erase("signatur");
    QByteArray bytes;
    try {
        bytes = kanonisch(ohne);
    } catch (const basis::Eingabefehler&) {
        return false;
    }
    return ed25519_gueltig(*schluessel, bytes, *sig);
}

QString dienst_url(const QString& basis, QStringView pfad) {
    // No slash is put back, so the path must bring its own: "a//" with "/b" gives "a/b", with "b"
    // it gives "ab".
    QString anfang = basis;
    while (anfang.endsWith(QLatin1Char('/'))) anfang.chop(1);
    return anfang + pfad.toString();
}

http::Kopfliste dienst_kopf(bool cache_control, bool pragma) {
    http::Kopfliste kopf{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    if (cache_control) kopf.append({QStringLiteral("Cache-Control"), QStringLiteral("no-cache")});
    if (pragma) kopf.append({QStringLiteral("Pragma"), QStringLiteral("no-cache")});
    kopf.append({QStringLiteral("User-Agent"), basis::PROGRAMM + QLatin1Char('/') + basis::VERSION});
    return kopf;
}

std::optional<QByteArray> abrufen(const Abruf& abruf, const Abrufmeldungen& meldungen) {
    http::Anfrage anfrage;
    anfrage.url = abruf.url;
    anfrage.kopf = abruf.kopf;
    // One byte beyond the cap tells a body that is too large from one that just fits.
    anfrage.max_bytes = abruf.max_bytes + 1;
    if (abruf.laenge_pruefen) anfrage.max_angekuendigt = abruf.max_bytes;
    // Rounded up to whole seconds and at least 1: 10000 ms gives 10, 10001 gives 11, 0 gives 1.
    const int sekunden = std::max(1, (abruf.zeitlimit_ms + 999) / 1000);
    anfrage.verbinden_s = sekunden;
    anfrage.gesamt_ms = 0;
    // Each wait for data: a transfer that stalls for the whole time-out ends.
    anfrage.langsam_s = sekunden;
    anfrage.langsam_bytes = 1;
    // The documents steer the program: they come over https or not at all.
    anfrage.nur_https = true;

    http::Antwort antwort;
    try {
        antwort = http::abrufen(anfrage);
    } catch (const http::Statusfehler& f) {
        if (f.status == 404) {
            if (meldungen.nicht_gefunden) throw basis::Laufzeitfehler(*meldungen.nicht_gefunden);
            return std::nullopt;
        }
        throw basis::Laufzeitfehler(meldungen.status ? meldungen.status(f.status)
                                                     : meldungen.status_anfang + QString::number(f.status) + QLatin1Char('.'));
    } catch (const http::Laengenfehler&) {
        throw basis::Eingabefehler(meldungen.zu_gross);
    } catch (const basis::Laufzeitfehler&) {
        // Only failures of the fetch itself arrive here; what the handlers above throw passes this
        // one by. The underlying error text is dropped.
        throw basis::Laufzeitfehler(meldungen.unerreichbar);
    }
    // With a cap of 100, up to 101 bytes are requested: a body of 100 passes, one of 101 is
    // refused.
    if (antwort.gekappt || antwort.koerper.size() > abruf.max_bytes) throw basis::Eingabefehler(meldungen.zu_gross);
    return antwort.koerper;
}

std::optional<basis::Json> json_lesen(const QByteArray& koerper) {
    basis::JsonLesen lesen;
    lesen.bom_ablehnen = true;
    return basis::json_versuchen(std::string_view(koerper.constData(), size_t(koerper.size())), lesen);
}

qsizetype zeichen(const std::string& utf8) {
    qsizetype n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped: "ä" is C3 A4, and only C3 counts,
    // giving 1.
    for (const unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool text_bis(const basis::Json& wert, qsizetype hoechstens) {
    return wert.is_string() && zeichen(wert.get_ref<const std::string&>()) <= hoechstens;
}

bool schluessel_genau(const basis::Json& objekt, std::initializer_list<const char*> schluessel) {
    // Equal size plus every name present means no extra key, provided the names in the list are
    // distinct.
    if (!objekt.is_object() || objekt.size() != schluessel.size()) return false;
    for (const char* s : schluessel)
        if (!objekt.contains(s)) return false;
    return true;
}

bool ist_ganzzahl(const basis::Json& wert) { return wert.is_number_integer(); }

bool zahl_gleich(const basis::Json& wert, double zahl) { return wert.is_number() && wert.get<double>() == zahl; }

const basis::Json& feld(const basis::Json& objekt, const char* schluessel) {
    // Static, so the returned reference stays valid; a found member's lives only as long as
    // `objekt`. Lookups can be nested, since a null passed in gives null again.
    static const basis::Json nichts;
    if (!objekt.is_object()) return nichts;
    const auto it = objekt.find(schluessel);
    return it == objekt.end() ? nichts : *it;
}

}  // namespace signatur
