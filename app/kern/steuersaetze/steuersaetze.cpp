/*
 * Brings a signed VAT document from the server or from the stored settings copy into the active
 * VAT rules. Both paths meet in anwenden(), which runs dokument_pruefen() itself before it hands
 * the "mwst" record to steuer::regeln_setzen(). On the network path laden() has checked the
 * document already, so it is verified twice there. Failures travel upwards as exceptions until
 * aktualisieren_dokument() or gespeichert_anwenden() turns them into nullopt or false. The rules
 * are touched only after the last check, so a rejected document leaves them as they were.
 */
#include "steuersaetze/steuersaetze.h"

#include "basis/fehler.h"
#include "basis/programm.h"
#include "db/datenbank.h"
#include "shopregeln/shopregeln.h"
#include "signatur/dokument.h"
#include "sprache/sprache.h"
#include "steuer/steuer.h"

#include <cmath>

namespace steuersaetze {

using sprache::t;

namespace {

[[noreturn]] void ungueltig(const QString& meldung) { throw basis::Eingabefehler(meldung); }

QString s(const char* text) { return QString::fromUtf8(text); }

// Stricter than the rate reading in steuer, which falls back to a default: here a rate given as
// text ("7.0") or out of range (100.5) rejects the whole document. 0 and 100 themselves pass.
bool satz_gut(const basis::Json& wert) {
    if (!wert.is_number()) return false;  // true and false are no numbers here
    const double d = wert.get<double>();
    return d >= 0.0 && d <= 100.0;  // NaN fails both
}

}  // namespace

QString URL() { return signatur::dienst_url(shopregeln::SERVER_URL(), u"/v1/steuersaetze"); }

QString SCHLUESSEL_HEX() { return shopregeln::UPDATE_PUBKEY_HEX(); }

QByteArray _kanonisch(const basis::Json& daten) { return signatur::kanonisch(daten); }

basis::Json dokument_pruefen(const basis::Json& daten, const QString& schluessel_hex) {
    using signatur::feld;
    if (!signatur::schluessel_genau(daten, {"schema", "produkt", "erstellt", "katalog", "mwst", "signatur"}))
        ungueltig(t("MwSt-Dokument hat ein unbekanntes Format."));
    const basis::Json& schema = feld(daten, "schema");
    const basis::Json& produkt = feld(daten, "produkt");
    if (!signatur::ist_ganzzahl(schema) || schema.get<qint64>() != 1 || !produkt.is_string() ||
        QString::fromStdString(produkt.get<std::string>()) != basis::PROGRAMM)
        ungueltig(t("MwSt-Dokument gehört nicht zu Kelvaro."));
    if (!signatur::text_bis(feld(daten, "erstellt"), 40)) ungueltig(t("Erstellungsdatum des MwSt-Dokuments ist ungültig."));
    const basis::Json& katalog = feld(daten, "katalog");
    // The comparison follows the stored kind of the integer. An unsigned value beyond the qint64
    // range would turn negative in get<qint64>() and be refused, so unsigned numbers are compared
    // as uint64. 1 passes and 0 fails on either branch.
    if (!signatur::ist_ganzzahl(katalog) || (!katalog.is_number_unsigned() && katalog.get<qint64>() < 1) ||
        (katalog.is_number_unsigned() && katalog.get<std::uint64_t>() < 1))
        ungueltig(t("MwSt-Katalogversion ist ungültig."));
    const basis::Json& mwst = feld(daten, "mwst");
    if (!signatur::schluessel_genau(mwst, {"standard", "ermaessigt", "ermaessigte_bereiche"}))
        ungueltig(t("MwSt-Angaben haben ein unbekanntes Format."));
    for (const char* name : {"standard", "ermaessigt"})
        if (!satz_gut(feld(mwst, name))) ungueltig(t("MwSt-Satz „{name}“ ist ungültig.", {{u"name", s(name)}}));
    const basis::Json& bereiche = feld(mwst, "ermaessigte_bereiche");
    // An empty list passes; applied, it replaces the category words with none, so that no category
    // takes the reduced rate.
    if (!bereiche.is_array() || bereiche.size() > 300) ungueltig(t("Liste der ermäßigten Bereiche ist ungültig."));
    for (const basis::Json& b : bereiche)
        if (!signatur::text_bis(b, 60)) ungueltig(t("Ein ermäßigter Bereich ist ungültig."));
    if (!signatur::text_bis(feld(daten, "signatur"), 200)) ungueltig(t("MwSt-Signatur fehlt."));
    // Comes after the checks of form, so a malformed document is reported with its own message and
    // not as a bad signature.
    if (!signatur::dokument_signiert(daten, schluessel_hex)) ungueltig(t("MwSt-Signatur ist ungültig."));
    return daten;
}

std::optional<basis::Json> laden(const Quelle& quelle) {
    const std::optional<QByteArray> koerper = signatur::abrufen(
        {.url = quelle.url, .kopf = signatur::dienst_kopf(true, false), .max_bytes = MAX_BYTES, .zeitlimit_ms = quelle.zeitlimit_ms},
        {.status = [](long code) {
             return t("MwSt-Server antwortet mit Fehler {code}.", {{u"code", QString::number(code)}});
         },
         .unerreichbar = t("MwSt-Server ist nicht erreichbar."),
         .zu_gross = t("MwSt-Dokument ist unerwartet groß.")});
    // No body stands for 404: the server offers no document. That is a normal outcome and no
    // error, hence nullopt instead of an exception.
    if (!koerper) return std::nullopt;
    const std::optional<basis::Json> daten = signatur::json_lesen(*koerper);
    if (!daten) ungueltig(t("MwSt-Dokument ist kein gültiges JSON."));
    return dokument_pruefen(*daten, quelle.schluessel_hex);
}

bool anwenden(const std::optional<basis::Json>& dokument, const QString& schluessel_hex) {
    if (!dokument || dokument->is_null() || dokument->empty()) return false;
    const basis::Json geprueft = dokument_pruefen(*dokument, schluessel_hex);
    // at() finds "mwst" because dokument_pruefen() has just insisted on that record; swapping the
    // two steps would also let unverified rates into the rules.
    steuer::regeln_setzen(geprueft.at("mwst"));
    return true;
}

bool aktualisieren(const Quelle& quelle) { return aktualisieren_dokument(quelle).has_value(); }

std::optional<basis::Json> aktualisieren_dokument(const Quelle& quelle) {
    // Catches std::exception and not just the errors of the check, because connection and status
    // errors from laden() must end as nullopt too.
    try {
        std::optional<basis::Json> dokument = laden(quelle);
        if (!anwenden(dokument, quelle.schluessel_hex)) return std::nullopt;
        return dokument;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void cache_schreiben(db::Datenbank& db, const basis::Json& dokument) {
    if (dokument.is_null() || dokument.empty()) return;
    // Compared as serialised text, so fetching the same document again causes no write. A
    // different JSON style here would make the stored text differ and be written once more.
    const QString text = basis::json_qtext(dokument, basis::JsonStil::python_roh);
    if (db.einstellung(CACHE_SCHLUESSEL, QString()) != text) db.einstellung_setzen(CACHE_SCHLUESSEL, text);
}

bool gespeichert_anwenden(db::Datenbank& db, const QString& schluessel_hex) {
    const QByteArray text = db.einstellung(CACHE_SCHLUESSEL, QString()).toUtf8();
    if (text.isEmpty()) return false;
    // The view points into `text`, which therefore has to be a named variable that outlives the
    // parsing.
    const std::optional<basis::Json> daten = basis::json_versuchen(std::string_view(text.constData(), size_t(text.size())));
    if (!daten) return false;
    try {
        return anwenden(*daten, schluessel_hex);
    } catch (const basis::Eingabefehler&) {
        return false;
    }
}

}  // namespace steuersaetze
